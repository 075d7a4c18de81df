// Feeds arbitrary bytes to a page's text import as the text file: whatever the bytes, the import either
// adds text layers as one undo step, which undoes to the page it started from, or adds nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/history/domanager.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/file/ucfile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "platform/ulw/ulfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string path = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return std::string("/tmp/qv_fuzz_text_") + std::to_string(getpid()) + ".txt";
  }();
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return 0;
  if (size) fwrite(data, 1, size, f);
  fclose(f);

  auto *handler = new CPageDocHandler;
  auto *page = new QVPageDocument;
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(300, 0, 600), UCLength(400, 0, 600));
  page->CreateNewPage(info, 0);
  handler->SetDocument(page);
  const int before = page->GetLayerCount();
  try {
    UCFile file;
    file.Open(UCFilePath(path.c_str()), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    const int read = handler->ImportTextFile(nullptr, file);
    file.Close();
    if (!read && page->GetLayerCount() != before) abort();
    if (read) {
      handler->GetDoManager()->Undo(nullptr, 0);
      if (page->GetLayerCount() != before) abort();
    }
  } catch (const UCException &) {
    if (page->GetLayerCount() != before) abort();
  }
  handler->Release();
  return 0;
}
