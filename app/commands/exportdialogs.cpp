#include "app/commands/exportdialogs.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "app/fileio/exportworkers.h"
#include "app/shell/baseapp.h"
#include "app/tools/qvfpimanager.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/pref/ucregkey.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

constexpr const char *kNoncomKey = "Data\\WriteSettingsNCP";
// The plug-in is missing for the job's format.
constexpr int kNoWriter = 0x0080013C;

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
  const int width = std::max(1, m_settings.m_dstWidth.GetAsPixel(resolution));
  const int height = std::max(1, m_settings.m_dstHeight.GetAsPixel(resolution));
  for (int page = first; page <= last; ++page) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(8),
                                                                  UCVOffscreen::DeleteOffscreen);
    if (!image) ucThrowError(8);
    image->Create(ucGetVirtualMemory(), width, height, resolution);
    char number[16];
    snprintf(number, sizeof number, "%04d", page);
    UCFilePath file(m_job.outputFolder);
    file.CatSubPath((std::string(m_job.baseName.GetStr()) + number + "." + m_job.formatName.GetStr()).c_str());
    if (!writer->WriteImage(file, image.get())) return 0;
    // The noncom list reads what each page was written at.
    if (m_job.isNoncom && m_story && page >= 1 && page <= m_story->noncomResolutions.GetSize()) {
      m_story->noncomResolutions[page - 1] = m_job.ncpMonoResolution;
      m_story->noncomColorModes[page - 1] = 0;
      ++m_story->noncomResolutionCount;
      ++m_story->noncomColorCount;
    }
  }
  (void)m_view;
  m_completed = 1;
  return 1;
}
