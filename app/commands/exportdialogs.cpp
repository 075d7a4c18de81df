#include "app/commands/exportdialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/fileio/exportworkers.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageview.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"

namespace {

constexpr const char *kNoncomKey = "Data\\WriteSettingsNCP";
// The plug-in is missing for the job's format.
constexpr int kNoWriter = 0x0080013C;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The page as the export writes it: rendered over white at the resolution, then 24-bit colour, 8-bit ink
// density or 1-bit ink (half density and above), walked a block row at a time.
Image ExportImage(QVPageDocument &page, double resolution, int bits) {
  Image rendered(page.RenderPreview(resolution, nullptr, nullptr, 0), UCVOffscreen::DeleteOffscreen);
  if (!rendered) ucThrowError(8);
  if (bits == 32) return rendered;
  Image out(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!out) ucThrowError(8);
  const int w = rendered->GetWidth(), h = rendered->GetHeight();
  out->Create(ucGetVirtualMemory(), w, h, resolution);
  UCVOffscreenAutoLock readLock(rendered.get(), 0);
  UCVOffscreenAutoLock writeLock(out.get(), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w;) {
      int count = 0;
      const unsigned char *s = rendered->GetSpan(x, y, count);
      if (count <= 0) break;
      int room = 0;
      unsigned char *t = out->GetSpan(x, y, room);
      for (int i = 0; t && i < count; ++i) {
        const unsigned char *p = s ? s + 4 * i : nullptr;
        const int b = p ? p[0] : 255, g = p ? p[1] : 255, r = p ? p[2] : 255;
        if (bits == 24) {
          t[3 * i] = static_cast<unsigned char>(b);
          t[3 * i + 1] = static_cast<unsigned char>(g);
          t[3 * i + 2] = static_cast<unsigned char>(r);
          continue;
        }
        const int density = 255 - (r + 4 * g + 2 * b) / 7;
        if (bits == 8) {
          t[i] = static_cast<unsigned char>(density);
        } else {
          const int bit = (x + i) & 7;
          const unsigned char mask = static_cast<unsigned char>(0x80 >> bit);
          unsigned char &byte = t[(((x + i) & 255) >> 3) - ((x & 255) >> 3)];
          byte = static_cast<unsigned char>(density >= 128 ? byte | mask : byte & ~mask);
        }
      }
      x += count;
    }
  return out;
}

}  // namespace

void CWOutputNCPDlg::Load(NONCOMEXPORT_INFO &o, QVOutputDetails &details) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNoncomKey, UCRegKey::kRead)) return;
  reg.GetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.GetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.GetValue(o.baseFileName, "WriteNCPSettingsBaseFileName");
  reg.GetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.GetValue(o.fileType, "WriteNCPSettingsFileType");
  reg.GetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.GetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.GetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.GetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.GetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
  details.RegQueryValueA(reg);
}

void CWOutputNCPDlg::Save(const NONCOMEXPORT_INFO &o, const QVOutputDetails &details) {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kNoncomKey, UCRegKey::kWrite)) return;
  reg.SetValue(o.sampleMode, "WriteNCPSettingsSample");
  reg.SetValue(o.checkOther, "WriteNCPSettingsCheckOther");
  reg.SetValue(o.baseFileName.GetStr(), "WriteNCPSettingsBaseFileName");
  reg.SetValue(o.selectFolder, "WriteNCPSettingsSelectFolder");
  reg.SetValue(o.fileType.GetStr(), "WriteNCPSettingsFileType");
  reg.SetValue(o.colorMode, "WriteNCPSettingsColorMode");
  reg.SetValue(o.ditch, "WriteNCPSettingsDstDitch");
  reg.SetValue(o.outputTombow, "WriteNCPSettingsOutputTombow");
  reg.SetValue(o.monoResolution, "WriteNCPSettingsMonoResolution");
  reg.SetValue(o.colorResolution, "WriteNCPSettingsColorResolution");
  details.RegSetValueA(reg);
  reg.Close();
}

int CWFileExportDlg::DoModal() {
  CExportWorkerScope running;
  m_completed = 0;
  if (m_printer) {
    for (int page = m_job.fromPage; page <= m_job.toPage; ++page) {
      if (StartPage(m_printer) <= 0) return 0;
      if (EndPage(m_printer) <= 0) return 0;
    }
    m_completed = 1;
    return 1;
  }
  QVFPIManager *plugins = GetFilePlugIns();
  const std::string probe = std::string("x.") + m_job.formatName.GetStr();
  QVFPIModule *writer = plugins ? plugins->GetFPIModule(UCFilePath(probe.c_str()), QVFPI_TYPE_WRITE) : nullptr;
  if (!writer) ucThrowError(kNoWriter);
  const int first = m_job.allPages ? m_job.firstPage : m_job.fromPage;
  const int last = m_job.allPages ? m_job.lastPage : m_job.toPage;
  if (!m_job.outputFolder.IsExistence()) m_job.outputFolder.CreateFolder();
  const double resolution = m_settings.m_dstResolution > 0 ? m_settings.m_dstResolution : 600.0;
  const uint32_t mode = m_settings.m_details.m_colorMode;
  const int bits = mode == 2 ? 24 : mode == 1 ? 8 : 1;
  IUCAbortImplT person;
  IUCProgressBarImplT progress;
  for (int page = first; page <= last; ++page) {
    int opened = 0;
    QVPageDocument *document = GetOutputPageDocument(m_story, m_view, page, 0, opened);
    std::unique_ptr<QVPageDocument> own(opened ? document : nullptr);
    // A page of a spread without a file of its own (a blank partner) has nothing to write.
    if (!document) continue;
    Image image = ExportImage(*document, resolution, bits);
    char number[16];
    snprintf(number, sizeof number, "%04d", page);
    UCFilePath file(m_job.outputFolder);
    file.CatSubPath((std::string(m_job.baseName.GetStr()) + number + "." + m_job.formatName.GetStr()).c_str());
    QVFPIWRITEREQUEST request;
    request.path = file;
    request.image = image.get();
    request.resolution = resolution;
    request.exportOption = m_job.optionFlag;
    request.progress = &progress;
    request.abort = &person;
    writer->WriteImage(request);
    // The noncom list reads what each page was written at.
    if (m_job.isNoncom && m_story && page >= 1 && page <= m_story->noncomResolutions.GetSize()) {
      m_story->noncomResolutions[page - 1] = m_job.ncpMonoResolution;
      m_story->noncomColorModes[page - 1] = 0;
      ++m_story->noncomResolutionCount;
      ++m_story->noncomColorCount;
    }
  }
  m_completed = 1;
  return 1;
}
