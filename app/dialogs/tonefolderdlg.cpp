#include "app/dialogs/tonefolderdlg.h"

#include "app/materials/browseitem.h"
#include "app/materials/tonefolder.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "platform/res/qvres.h"

namespace {

constexpr unsigned kAlertNameTaken = 0x82800166u;
constexpr unsigned kAlertPathTooLong = 0x808001DAu;
constexpr int kTextNewFolder = 4006;
constexpr int kTextToneRoot = 4788;
constexpr int kTextProposedTone = 10180;
constexpr int kTextLockedFolder = 10181;
constexpr int kTextNoToneFolder = 10182;
constexpr int kTitleNewFolder = 10183;
constexpr int kTitleRename = 10184;
constexpr int kIconSide = 30;
constexpr int kIconSpacing = 50;
constexpr WPARAM kIconSmall = 0;

UCString Text(int id) {
  UCString text;
  text.LoadStringA(id);
  return text;
}

UCString LastComponent(const UCFilePath &path) {
  UCString name;
  path.GetFileName(name);
  return name;
}

int SelectedItem(const UCWListViewCtrl &list) { return list.GetNextItem(-1, LVNI_SELECTED); }

// The user's tone folder, made when it is missing.
UCFilePath UserToneRoot() {
  UCFilePath root;
  if (CBaseApp *app = GetApp())
    if (CUserEnvironment *env = app->GetUserEnvironment()) env->GetUserDataPath(root, UE_TONE, 1);
  return root;
}

}  // namespace

CWToneFolderDlg::CWToneFolderDlg(const UCFilePath &path, int32_t mode) : m_mode(mode) {
  SetModule(qvResGetModule());
  if (mode == MODE_NEW) {
    m_parentFolder = path;
  } else {
    m_resultPath = path;
    path.GetFolderPath(m_parentFolder);
    m_name = LastComponent(path);
  }
}

void CWToneFolderDlg::AttachControls() {
  AttachControl(ID_NAME, m_nameEdit);
  m_icons.Attach(FindDlgItem(ID_ICONS));
}

int CWToneFolderDlg::DataToControls() {
  const COLORREF ground = GetSysColor(COLOR_BTNHIGHLIGHT);
  m_images.Create(kIconSide, kIconSide, ILC_COLOR24, TONEFOLDER_ICON_COUNT, 0);
  for (int i = 0; i < TONEFOLDER_ICON_COUNT; ++i) {
    HBITMAP icon = CreateToneFolderIconBitmap(i, ground);
    if (!icon) continue;
    m_images.Add(icon, nullptr);
    DeleteObject(icon);
  }
  SendMessageA(m_icons, LVM_SETBKCOLOR, 0, static_cast<LPARAM>(ground));
  SetWindowLongA(m_icons, GWL_STYLE, GetWindowLongA(m_icons, GWL_STYLE) | LVS_SHAREIMAGELISTS);
  m_icons.SetImageList(m_images.GetHandle(), LVSIL_NORMAL);
  m_icons.SetIconSpacing(kIconSpacing, kIconSpacing);
  for (int i = 0; i < TONEFOLDER_ICON_COUNT; ++i) m_icons.InsertItem(i, "", i, 0);
  if (m_iconIndex >= 0 && m_iconIndex < TONEFOLDER_ICON_COUNT) {
    m_icons.SetItemState(m_iconIndex, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    m_icons.EnsureVisible(m_iconIndex);
  }

  if (m_mode == MODE_NEW) {
    UCFilePath proposal(m_parentFolder);
    proposal.CatSubPath(Text(kTextNewFolder).GetStr());
    MakeNumberedCopyPath(proposal);
    m_name = LastComponent(proposal);
  }
  SendMessageA(m_nameEdit, EM_LIMITTEXT, kNameLimit, 0);
  m_nameEdit.SetText(m_name.GetStr());
  ::SetWindowTextA(m_hWnd, Text(m_mode == MODE_NEW ? kTitleNewFolder : kTitleRename).GetStr());
  return 1;
}

int CWToneFolderDlg::ControlsToData() {
  UCString name;
  m_nameEdit.GetText(name);
  name.ConvertFileName();
  if (name.IsEmpty()) {
    m_nameEdit.SetText(name.GetStr());
    return 0;
  }
  UCFilePath candidate(m_parentFolder);
  candidate.CatSubPath(name.GetStr());
  const bool taken = candidate.IsExistence() && (m_mode == MODE_NEW || candidate != m_resultPath);
  if (taken) {
    m_nameEdit.SetText(name.GetStr());
    UCAlert alert;
    alert.SetAlertID(kAlertNameTaken, 0, name.GetStr());
    alert.doAlert(m_hWnd);
    return 0;
  }
  m_resultPath = candidate;
  m_name = name;
  const int selected = SelectedItem(m_icons);
  m_iconIndex = selected >= 0 ? selected : kFallbackIcon;
  return 1;
}

CWRegistPatternToneDlg::CWRegistPatternToneDlg() { SetModule(qvResGetModule()); }

CWRegistPatternToneDlg::~CWRegistPatternToneDlg() {
  delete m_toneFolder;
  if (m_smallIcon) DestroyIcon(m_smallIcon);
}

const RESIZEANCHOR *CWRegistPatternToneDlg::GetResizeAnchors(int &count) const {
  static const RESIZEANCHOR kAnchors[] = {
      {ID_TREE, 15}, {ID_NAME, 7}, {ID_STATUS, 13}, {ID_NEW_FOLDER, 9}, {IDOK, 12}, {IDCANCEL, 12},
  };
  count = static_cast<int>(sizeof kAnchors / sizeof kAnchors[0]);
  return kAnchors;
}

void CWRegistPatternToneDlg::AttachControls() {
  m_tree.Attach(FindDlgItem(ID_TREE));
  AttachControl(ID_NAME, m_nameEdit);
}

int CWRegistPatternToneDlg::DataToControls() {
  InitResize();
  const int small = GetSystemMetrics(SM_CXSMICON);
  m_smallIcon = static_cast<HICON>(LoadImageA(qvResGetModule(), MAKEINTRESOURCEA(126), IMAGE_ICON, small, small, 0));
  if (m_smallIcon) SendMessageA(m_hWnd, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(m_smallIcon));

  SendMessageA(m_nameEdit, EM_LIMITTEXT, kNameLimit, 0);
  if (m_name.IsEmpty()) m_name = Text(kTextProposedTone);
  m_nameEdit.SetText(m_name.GetStr());

  const UCFilePath root = UserToneRoot();
  if (!root.IsEmpty() && !root.IsExistence()) root.CreateFolder();
  m_tree.AddRoot(root, Text(kTextToneRoot).GetStr());
  HTREEITEM top = m_tree.GetChildItem(TVI_ROOT);
  if (m_folder.IsEmpty()) {
    if (top) m_tree.SelectItem(top);
  } else if (top) {
    m_tree.Expand(top, TVE_EXPAND);
    HTREEITEM found = m_tree.FindItem(m_folder, TVI_ROOT, 1);
    m_tree.SelectItem(found);
  }
  OnSelectionChanged();
  return 1;
}

void CWRegistPatternToneDlg::OnSelectionChanged() {
  delete m_toneFolder;
  m_toneFolder = nullptr;
  if (UCFilePath *path = m_tree.GetSelectedPathData()) {
    m_toneFolder = new CToneFolder(*path);
    bool found = false;
    try {
      found = m_toneFolder->FindDescriptor();
    } catch (...) {
      // A damaged descriptor marks no tone folder.
    }
    if (!found) {
      delete m_toneFolder;
      m_toneFolder = nullptr;
    }
  }
  const bool usable = m_toneFolder && !m_toneFolder->IsLocked();
  const int status = usable ? 0 : m_toneFolder ? kTextLockedFolder : kTextNoToneFolder;
  SetDlgItemTextA(m_hWnd, ID_STATUS, status ? Text(status).GetStr() : "");
  ::EnableWindow(FindDlgItem(IDOK), usable ? TRUE : FALSE);
}

int CWRegistPatternToneDlg::MakeFolderBelowSelection() {
  UCFilePath selected;
  if (!m_tree.GetSelectedPath(selected)) return 0;
  CWToneFolderDlg dialog(selected, CWToneFolderDlg::MODE_NEW);
  if (dialog.DoModal(m_hWnd) != IDOK) return 0;
  if (dialog.m_resultPath.GetFullPathLength() > kPathLimit) {
    UCAlert alert;
    alert.SetAlertID(kAlertPathTooLong, 0);
    alert.doAlert(nullptr);
    return 0;
  }
  bool made = false;
  try {
    CToneFolder folder;
    made = folder.Create(dialog.m_resultPath, dialog.m_iconIndex);
  } catch (...) {
    // A folder that cannot be made is simply not listed.
  }
  if (made) m_tree.Refresh(m_tree.GetSelectedItem());
  return made ? 1 : 0;
}

int CWRegistPatternToneDlg::ControlsToData() {
  UCFilePath selected;
  if (!m_tree.GetSelectedPath(selected)) return 0;
  m_folder = selected;
  m_nameEdit.GetText(m_name);
  return 1;
}

BOOL CWRegistPatternToneDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                  DWORD map) {
  if (hwnd == m_hWnd) {
    if (msg == WM_NOTIFY) {
      const auto *hdr = reinterpret_cast<const NMHDR *>(lParam);
      if (hdr && hdr->hwndFrom == m_tree && hdr->code == TVN_SELCHANGEDA) OnSelectionChanged();
      // The tree reads a folder's children when it opens, from its reflected notification.
      BOOL handled = FALSE;
      result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
      if (handled) return TRUE;
    } else if (msg == WM_COMMAND && LOWORD(wParam) == ID_NEW_FOLDER && HIWORD(wParam) == BN_CLICKED) {
      MakeFolderBelowSelection();
      result = 0;
      return TRUE;
    }
  }
  return UCWResizeDlgBaseT<UCWDialogImplT<UCWindow>>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
