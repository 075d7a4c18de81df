/*
 * Joins the installer engine to its window. Clicks and disc changes come in through
 * ProcessWindowMessage, the methods inherited from MTInstaller do the work, and the overrides here
 * supply the drives, the labels, a chosen folder and the progress display. The list box and the
 * engine's packs share their indexes, so RefreshPackList rebuilds both together. Rights change on
 * the way: an installation runs in an MTRootScope, the folder browser in an MTUserScope.
 */
#include "swatchloader/installer/mtwinstallerdlg.h"

#include <string>

#include "app/controls/ucwbrowsefolder.h"
#include "common/base/ucalert.h"
#include "common/window/ucwenv.h"
#include "common/base/ucexception.h"
#include "swatchloader/shared/mtprivilege.h"
#include "swatchloader/shared/mtprogram.h"
#include "swatchloader/shared/mttexts.h"

namespace {

constexpr DWORD kDriveBuffer = 256;

// A root without its trailing separator, as the list shows it.
std::string ShownRoot(const UCFilePath &root) {
  // For example, /media/ALPHA/ becomes /media/ALPHA, while a bare / keeps its one character.
  std::string text = static_cast<const char *>(root);
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

MTWInstallerDlg::MTWInstallerDlg(HMODULE module) : m_progress(module) {
  SetModule(module);
  MTLoadTextTable(m_messages, module);
  // If the documents folder cannot be found, m_lastFolder stays empty and the first browse starts
  // with an empty path.
  char documents[MAX_PATH] = "";
  if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL, nullptr, 0, documents) == 0) m_lastFolder = documents;
}

MTWInstallerDlg::~MTWInstallerDlg() = default;

void MTWInstallerDlg::AttachControls() {
  AttachControl(IDC_PROMPT, m_prompt);
  m_packList = FindDlgItem(IDC_PACKS);
  AttachControl(IDC_IMPORT_TONES, m_toneButton);
}

// Runs once the controls are attached, as it hides the tone button and fills the list.
// OnFinalMessage takes back the main window and the alert owner set here.
int MTWInstallerDlg::DataToControls() {
  ucwSetMainWnd(m_hWnd, nullptr);
  m_alertOwner = m_hWnd;
  UCString caption;
  GetTitleText(caption);
  UCAlert::SetTitleText(caption);
  if (!CanImportTones()) m_toneButton.ShowWindow(SW_HIDE);
  RefreshPackList();
  CenterWindow();
  return 1;
}

// The progress is a window of its own, so it has to be destroyed when the installer is closed.
int MTWInstallerDlg::OnCancel() {
  m_progress.Destroy();
  return 1;
}

void MTWInstallerDlg::OnFinalMessage(HWND hwnd) {
  // A main window that was set after this one is left alone.
  if (ucwGetMainWnd() == hwnd) ucwSetMainWnd(nullptr, nullptr);
  m_alertOwner = nullptr;
}

BOOL MTWInstallerDlg::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  if (msg == WM_DEVICECHANGE) {
    // lParam may be null for other device events, so it is tested before use. dbcv_flags belongs
    // to the volume form of the structure, so the type is tested before the flags.
    const auto *volume = reinterpret_cast<const DEV_BROADCAST_VOLUME *>(lParam);
    if ((wParam == DBT_DEVICEARRIVAL || wParam == DBT_DEVICEREMOVECOMPLETE) && volume &&
        volume->dbcv_devicetype == DBT_DEVTYP_VOLUME && (volume->dbcv_flags & DBTF_MEDIA))
      RefreshPackList();
    result = TRUE;
    return TRUE;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
  const int id = LOWORD(wParam);
  if (id != IDC_FROM_DISC && id != IDC_FROM_FOLDER && id != IDC_IMPORT_TONES) return FALSE;
  try {
    if (id == IDC_FROM_DISC) {
      // An empty list brings an alert; a filled list without a selection does nothing.
      if (m_packList.GetCount() <= 0) {
        ShowAlert(nullptr, MTALERT_NO_DISC);
      } else if (m_packList.GetCurSel() >= 0) {
        MTRootScope root;
        InstallListedPack(m_packList.GetCurSel());
      }
    } else if (id == IDC_FROM_FOLDER) {
      MTRootScope root;
      InstallFromFolder();
    } else {
      // The tones go to the person's own data folder: no root for them.
      ImportTones();
    }
  } catch (const UCException &e) {
    // Unwinding has already ended any MTRootScope opened above. The progress is hidden first, so
    // that this dialog is enabled again when it owns the message.
    ShowProgress(0);
    MTShowException(e, m_hWnd, &m_messages);
  }
  result = 0;
  return TRUE;
}

void MTWInstallerDlg::EnumerateSourceDrives(MTFilePathArray &roots) {
  char drives[kDriveBuffer + 1] = "";
  const DWORD length = GetLogicalDriveStringsA(kDriveBuffer, drives);
  // The call gives 0 on failure and more than the buffer size when the list does not fit; in
  // neither case is there a list to read.
  if (length == 0 || length > kDriveBuffer) return;
  // The roots stand one after another, closed by an empty string. With /a/ and /b/ the step is 3 +
  // 1 = 4 characters, past the terminator to the second root.
  for (const char *drive = drives; *drive; drive += std::char_traits<char>::length(drive) + 1)
    if (GetDriveTypeA(drive) == DRIVE_CDROM) roots.Append(UCFilePath(drive));
}

void MTWInstallerDlg::GetVolumeLabel(UCString &label, const UCFilePath &root) {
  char name[kDriveBuffer] = "";
  UCString path;
  root.GetFullPath(path);
  // A volume that cannot be read gives an empty label, not an error.
  if (!GetVolumeInformationA(path, name, sizeof name, nullptr, nullptr, nullptr, nullptr, 0)) name[0] = '\0';
  label = name;
}

void MTWInstallerDlg::RefreshPackList() {
  // The selection is kept by root, not by index, because a new disc can shift the entries. The
  // root is copied before the engine rebuilds its packs.
  UCFilePath remembered;
  const int count = m_packList.GetCount();
  const int selected = m_packList.GetCurSel();
  if (count > 0 && selected >= 0 && selected < count && selected < GetPackCount())
    remembered = GetPack(selected)->root;
  // Named with its class, since a plain call would come back to this override without end.
  MTInstaller::RefreshPackList();
  m_packList.ResetContent();
  UCString mark;
  m_messages.LoadStringA(mark, MTTEXT_INSTALLED_MARK);
  // Stays 0, the first entry, when the remembered disc is gone or nothing was selected.
  int select = 0;
  for (int i = 0; i < GetPackCount(); ++i) {
    const MATERIALINFO *pack = GetPack(i);
    // For example: ALPHA (/media/ALPHA) Alpha tones.
    std::string entry = std::string(pack->volumeLabel.GetStr()) + " (" + ShownRoot(pack->root) + ") " + pack->title.GetStr();
    if (pack->installed) entry += std::string(" ") + mark.GetStr();
    m_packList.AddString(entry.c_str());
    if (!remembered.IsEmpty() && pack->root == remembered) select = i;
  }
  const int any = GetPackCount() > 0;
  if (any) m_packList.SetCurSel(select);
  ::EnableWindow(m_packList, any ? TRUE : FALSE);
  UCString prompt;
  m_messages.LoadStringA(prompt, any ? MTTEXT_PROMPT_CHOOSE_DISC : MTTEXT_PROMPT_INSERT_DISC);
  m_prompt.SetTitleText(prompt);
}

int MTWInstallerDlg::ChooseFolder(UCFilePath &folder, const char *prompt) {
  char path[MAX_PATH] = "";
  UCString start;
  if (!m_lastFolder.IsEmpty()) m_lastFolder.GetFullPath(start);
  // At most MAX_PATH - 1 characters go into the zeroed array, so a longer path is cut but still
  // terminated.
  std::char_traits<char>::copy(path, start.GetStr(), std::min<size_t>(start.GetLength(), MAX_PATH - 1));
  int chosen;
  {
    // The person browses with their own rights.
    MTUserScope user;
    chosen = ucwBrowseForFolder(m_hWnd, path, CSIDL_DESKTOP, prompt, 1, nullptr);
  }
  // A cancelled browse leaves folder and m_lastFolder as they were.
  if (chosen != 1) return 0;
  folder = path;
  m_lastFolder = path;
  return 1;
}

// The progress calls go straight on to the progress host. ShowProgress also passes this dialog,
// which is disabled while the progress is up.
void MTWInstallerDlg::EnableCancel(int enable) { m_progress.EnableCancel(enable); }
int MTWInstallerDlg::IsCancelled() { return m_progress.IsCancelled(); }
void MTWInstallerDlg::ShowProgress(int show) { m_progress.Show(show, *this); }
void MTWInstallerDlg::SetProgressText(const char *text) { m_progress.SetText(text); }
void MTWInstallerDlg::SetProgressItemText(const char *text) { m_progress.SetItemText(text); }
void MTWInstallerDlg::StartProgress(int items, int64_t units) { m_progress.Start(items, units); }
void MTWInstallerDlg::StepProgress(int items, int64_t units) { m_progress.Step(items, units); }
