#include "app/commands/exportdialogs.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/fileio/exportworkers.h"
#include "app/fileio/fileexportrender.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "app/view/pageview.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"

namespace {

constexpr const char *kNoncomKey = "Data\\WriteSettingsNCP";
// The plug-in is missing for the job's format.
constexpr int kNoWriter = 0x0080013C;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The job's settings stand in the core's write settings while a page renders: the layers read their
// output details there.
class WriteSettingsScope {
 public:
  explicit WriteSettingsScope(QVWriteSettings *settings) : m_main(QVMain::GetMain()) {
    if (!m_main) return;
    m_kept = m_main->m_writeSettings;
    m_main->m_writeSettings = settings;
  }
  ~WriteSettingsScope() {
    if (m_main) m_main->m_writeSettings = m_kept;
  }
  WriteSettingsScope(const WriteSettingsScope &) = delete;
  WriteSettingsScope &operator=(const WriteSettingsScope &) = delete;

 private:
  QVMain *m_main;
  QVWriteSettings *m_kept = nullptr;
};

// Gray is stored as ink density for these formats.
int IsInvertGrayFormat(const char *format) {
  return strcasecmp(format, "PNG") == 0 || strcasecmp(format, "Targa") == 0 || strcasecmp(format, "TIFF") == 0 ||
         strcasecmp(format, "TIF") == 0;
}

// The page (both pages of a spread) rendered at the resolution into a new image of the depth.
Image ExportImage(QVPageDocument &page, CPageView *view, QVWriteSettings &settings, double resolution, int bits,
                  int pageNumber, int invertGray) {
  const QVPageInfo &info = *page.GetPageInfo();
  const double base = info.GetBaseResolution() > 0 ? info.GetBaseResolution() : resolution;
  const double zoom = resolution * 100 / base;
  const int workWidth = info.GetWidth().GetAsPixel(resolution), workHeight = info.GetHeight().GetAsPixel(resolution);
  CPageDocHandler *handler = view ? view->GetDocHandler() : nullptr;
  int width = 0, height = 0, oneSide = 1;
  CalcExportSize(&page, handler, view, settings, EXPORTSPREAD_BOTH, workWidth, workHeight, zoom, width, height,
                 oneSide);
  if (width <= 0 || height <= 0) ucThrowError(87);
  Image out(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!out) ucThrowError(8);
  out->Create(ucGetVirtualMemory(), width, height, resolution);
  UCVOffscreen *image = out.get();
  _EXPORT_RENDERINFO request;
  request.outputWidth = width;
  request.outputHeight = height;
  request.workWidth = workWidth;
  request.workHeight = workHeight;
  request.zoom = zoom;
  request.memory = ucGetVirtualMemory();
  SetupExportRenderInfo(request, &page, handler, view, settings, pageNumber, &image, nullptr, zoom, oneSide);
  WriteSettingsScope scope(&settings);
  CFileExportRender render;
  render.Init(&page, view, nullptr, 0);
  render.RenderToImage(request, invertGray);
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
    QVPRINTJOB job;
    job.dc = m_printer;
    job.copies = m_copies;
    job.hasDeviceMode = m_hasDeviceMode;
    job.fromPage = m_job.fromPage;
    job.toPage = m_job.toPage;
    CFileExportRender render;
    render.Init(nullptr, m_view, m_story, -1);
    // Printed layers read the job's output details from the core's print settings.
    QVMain *main = QVMain::GetMain();
    QVPrintSettings *kept = main ? main->m_printSettings : nullptr;
    if (main) main->m_printSettings = &m_printSettings;
    int done = 0;
    try {
      const uint32_t size = m_printSettings.m_outputSize;
      done = size == 2 || size == 4 || size == 5
                 ? render.PrintMultiPages(job, m_printSettings, nullptr)
                 : render.PrintPages(job, m_job.fromPage, m_job.toPage, m_printSettings, nullptr);
    } catch (...) {
      if (main) main->m_printSettings = kept;
      throw;
    }
    if (main) main->m_printSettings = kept;
    m_completed = done ? 1 : 0;
    return m_completed;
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
    Image image = ExportImage(*document, m_view, m_settings, resolution, bits, page,
                              IsInvertGrayFormat(m_job.formatName.GetStr()));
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
