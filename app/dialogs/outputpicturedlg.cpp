#include "app/dialogs/outputpicturedlg.h"

#include "app/shell/baseapp.h"
#include "common/pref/ucregkey.h"
#include "platform/win/dialog/windialog.h"

CWOutputPictureBaseDlg::CWOutputPictureBaseDlg() : CWModalLoopDlg(UCString("OutputPicture")) {}

void CWOutputPictureBaseDlg::SetData(const QVWriteSettings &settings, CPageView *view, int32_t mode) {
  m_settings = settings;
  m_initial = settings;
  m_view = view;
  m_mode = mode;
  m_preview = 0;
}

CWOutputPictureDlg::CWOutputPictureDlg(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view,
                                       int32_t mode, int32_t load) {
  SetData(settings, job, view, mode);
  if (load == 1) LoadSettings();
}

void CWOutputPictureDlg::SetData(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view,
                                 int32_t mode) {
  CWOutputPictureBaseDlg::SetData(settings, view, mode);
  m_job = job;
}

int CWOutputPictureDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, QV_OUTPUT_BASENAME, m_job.baseName.GetStr());
  SetDlgItemTextA(m_hWnd, QV_OUTPUT_FOLDER, static_cast<const char *>(m_job.outputFolder));
  SetDlgItemTextA(m_hWnd, QV_OUTPUT_FORMAT, m_job.formatName.GetStr());
  return 1;
}

int CWOutputPictureDlg::ControlsToData() {
  char text[1024] = "";
  GetDlgItemTextA(m_hWnd, QV_OUTPUT_BASENAME, text, sizeof text);
  m_job.baseName = text;
  GetDlgItemTextA(m_hWnd, QV_OUTPUT_FOLDER, text, sizeof text);
  m_job.outputFolder = UCFilePath(text);
  GetDlgItemTextA(m_hWnd, QV_OUTPUT_FORMAT, text, sizeof text);
  m_job.formatName = text;
  SaveSettings();
  return 1;
}

namespace {

constexpr const char *kDialogKey = "Data\\WriteSettingsForDlg";

}  // namespace

void CWOutputPictureDlg::LoadSettings() {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kDialogKey, UCRegKey::kRead)) return;
  if (!reg.GetValue(m_preview, "WriteSettingsPreview")) m_preview = 0;
  // A change between pixels and lengths is the command's to make, not the remembered one's.
  const uint32_t unit = m_settings.m_globalUnit;
  m_settings.RegQueryValueA(reg);
  if ((unit == 0) != (m_settings.m_globalUnit == 0)) m_settings.m_globalUnit = unit;
  m_initial = m_settings;
  UCString name;
  if (reg.GetValue(name, "_WriteBaseFileName") && m_job.baseName.GetLength() == 0) m_job.baseName = name;
  reg.GetValue(m_job.outputFolder, "_WriteOutputPath");
  reg.GetValue(m_job.formatName, "_WriteExtension");
}

void CWOutputPictureDlg::SaveSettings() const {
  const UCFilePath *root = GetAppSettingsFolder();
  UCRegKey reg;
  if (!root || !reg.Open(*root, kDialogKey, UCRegKey::kWrite)) return;
  reg.SetValue(m_preview, "WriteSettingsPreview");
  m_settings.RegSetValueA(reg);
  reg.SetValue(m_job.baseName.GetStr(), "_WriteBaseFileName");
  reg.SetValue(m_job.outputFolder, "_WriteOutputPath");
  reg.SetValue(m_job.formatName.GetStr(), "_WriteExtension");
  reg.Close();
}

void CWOutputPictureDlg::GetResult(QVWriteSettings &settings, EXPORTFILE_INFO &job) const {
  settings = m_settings;
  job.baseName = m_job.baseName;
  job.outputFolder = m_job.outputFolder;
  job.allPages = m_job.allPages;
  job.fromPage = m_job.fromPage;
  job.toPage = m_job.toPage;
  job.firstPage = m_job.firstPage;
  job.lastPage = m_job.lastPage;
  job.formatName = m_job.formatName;
  job.openFolderFlag = m_job.openFolderFlag;
  job.optionFlag = m_job.optionFlag;
}
