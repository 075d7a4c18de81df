/*
 * Sets up the image file dialog with a filter taken from the file-format plug-ins, or a filter for
 * all files when they supply none.
 */
#include "app/commands/importreaders.h"

#include <string>

#include "app/tools/qvfpimanager.h"

namespace {

std::string ReadFilter() {
  UCString text;
  QVFPIManager *plugins = GetFilePlugIns();
  if (!plugins || !plugins->CreateFilter(text, QVFPI_TYPE_READ, 1, '|')) return "*.*|*.*|";
  return text.GetStr();
}

}  // namespace

CWFPIDialog::CWFPIDialog(int open, HWND owner, double resolution) : m_resolution(resolution) {
  Init(open, ReadFilter().c_str(), OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY, nullptr, 1, owner);
}
