/*
 * Asks the questions around closing, pasting into and saving documents, and works out the corners
 * of a restored image placement. The save dialog holds most of the logic: DataToControls fills the
 * template picked by the option bits, command messages keep the shown result and the enabled boxes
 * in step with the input, and ValidateControls reads the controls back and may refuse. Its getters
 * then give the accepted name, kind and version. The restore functions at the end share no state
 * with the dialogs.
 */
#include "app/dialogs/docdialogs.h"

#include <string>

#include "app/controls/menumap.h"
#include "app/controls/ucwbrowsefolder.h"
#include "app/dialogs/dialogitems.h"
#include "app/dialogs/folderquestion.h"
#include "app/fileio/readimagepos.h"
#include "common/length/uclength.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storydochandler.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/string/ucmbstring.h"
#include "common/window/ucwcombobox.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/res/qvres.h"

namespace {

constexpr unsigned kAlertPathTooLong = 0x808001DAu;
constexpr unsigned kAlertNameExists = 0x8080012Fu;
constexpr unsigned kAlertOlderResolution = 0x80800130u;
constexpr unsigned kAlertMixedPages = 0x808001B1u;
constexpr unsigned kAlertDeepLayers = 0xD0800045u;
constexpr unsigned kAlertNoFolder = 0x8080016Au;
constexpr int kStoryIcon = 724, kPageIcon = 723, kBrowseIcon = 20006;
constexpr int kStoryText = 4002, kPageText = 4003, kBrowseTitle = 4004;
constexpr int kDefaultStoryName = 2001, kDefaultPageName = 3100;

UCString resText(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return s;
}

// Hands back the alert's own answer, so the same helper serves plain refusals, which ignore it,
// and the deep-layer question, which compares it with IDYES.
int refuse(HWND owner, unsigned alert, const char *argument = "") {
  UCAlert a;
  a.SetAlertID(alert, 0, argument);
  return a.doAlert(owner);
}

// Loaded without LR_SHARED, so the handle belongs to the dialog and has to reach destroyOwnedIcon.
HICON loadIcon(int id) {
  return static_cast<HICON>(LoadImageA(qvResGetModule(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
}

void destroyOwnedIcon(HICON &icon) {
  if (icon) DestroyIcon(icon);
  icon = nullptr;
}

}  // namespace

// ---- close action -----------------------------------------------------------------------------------

CWActionFileCloseDlg::CWActionFileCloseDlg() { SetModule(qvResGetModule()); }

int CWActionFileCloseDlg::DataToControls() {
  CheckRadioButton(m_hWnd, 2565, 2566, m_answer == 6 ? 2565 : 2566);
  return 1;
}

int CWActionFileCloseDlg::ControlsToData() {
  // Whatever m_answer held before, it leaves here as 6 or 7; a start value other than 6 ticks the
  // second button and so reads back as 7.
  m_answer = DlgItemChecked(m_hWnd, 2565) ? 6 : 7;
  return 1;
}

// ---- frame change -----------------------------------------------------------------------------------

CWChangePageFrameDlg::CWChangePageFrameDlg() { SetModule(qvResGetModule()); }

BOOL CWChangePageFrameDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                                DWORD map) {
  // These three buttons store their answer in m_choice and end the run with the same number. Other
  // commands, OK and Cancel among them, go on to the base class.
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    switch (LOWORD(wParam)) {
      case 2321: m_choice = 0; EndDialog(0); return TRUE;
      case 3: m_choice = 1; EndDialog(1); return TRUE;
      case 2570: m_choice = 2; EndDialog(2); return TRUE;
      default: break;
    }
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- save as ----------------------------------------------------------------------------------------

CWDocSaveAsDlg::CWDocSaveAsDlg(uint16_t options, double resolution, CStoryDocHandler *story)
    : m_options(options), m_kind((options & SAVEAS_PAGE) ? KIND_PAGE : KIND_STORY), m_resolution(resolution),
      m_story(story), m_browse(UCWFB_IMAGELEFT) {
  SetModule(qvResGetModule());
}

CWDocSaveAsDlg::CWDocSaveAsDlg(uint16_t options, CStoryDocHandler *story, CPageDocHandler *page)
    : m_options(options), m_kind((options & SAVEAS_PAGE) ? KIND_PAGE : KIND_STORY), m_story(story), m_page(page),
      m_browse(UCWFB_IMAGELEFT) {
  SetModule(qvResGetModule());
  // Without a page document the resolution stays 0, which the 0x300 check in ValidateControls
  // refuses, as it is neither 600 nor 1200.
  if (page && page->GetPageDocument()) m_resolution = page->GetPageDocument()->GetBaseResolution();
}

CWDocSaveAsDlg::~CWDocSaveAsDlg() {
  destroyOwnedIcon(m_storyIcon);
  destroyOwnedIcon(m_pageIcon);
  destroyOwnedIcon(m_browseIcon);
}

UCString CWDocSaveAsDlg::WithoutTrailingDigits(const char *name) {
  const std::string s = name ? name : "";
  // Only single-byte characters may end the run: the second byte of a double-byte one can look like a digit.
  size_t lastSingle = std::string::npos;
  for (const char *p = s.c_str(); *p;) {
    const int n = ucMbsCharBytes(p);
    const size_t at = static_cast<size_t>(p - s.c_str());
    // lastSingle marks where the current run of digits began, and any other character clears it,
    // so at the end it is set only for a run that reaches the end. In "a1b22" the run at 1 is
    // dropped at the b, a new one starts at 3, and "a1b" remains.
    if (n == 1 && *p >= '0' && *p <= '9') {
      if (lastSingle == std::string::npos) lastSingle = at;
    } else {
      lastSingle = std::string::npos;
    }
    p += n;
  }
  // A run starting at 0 means the name is digits only, and cutting it would leave nothing.
  if (lastSingle == std::string::npos || lastSingle == 0) return UCString(s.c_str());
  return UCString(s.substr(0, lastSingle).c_str());
}

int CWDocSaveAsDlg::CountOldFormatDeepLayers(QVLayerArray *layers) {
  int n = 0;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    if (!layer) continue;
    // The recursion adds what the group holds; the group layer itself still goes through the test
    // below. A null array ends the loop at once and counts 0.
    if (layer->IsGroupLayer()) n += CountOldFormatDeepLayers(layer->GetLayerArray());
    if (layer->GetBitCount() == 32 && (layer->GetLayerType() == 5 || layer->GetLayerType() == 0x80001)) ++n;
  }
  return n;
}

UCFilePath CWDocSaveAsDlg::GetDocumentPath() const {
  UCFilePath path = m_folder;
  path.CatSubPath(m_name.GetStr());
  path.CatSubPath(m_name.GetStr());
  path.ChangeExtension(m_kind == KIND_STORY ? "qst" : "qpg");
  return path;
}

void CWDocSaveAsDlg::AttachControls() {
  AttachControl(1011, m_folderEdit);
  m_folderEdit.SetKind(UCWEdit::KIND_EXISTING_PATH, 0);
  // A folder that is not there yet is asked about on OK, after every other check, not refused by a beep.
  m_folderEdit.SetValidateEnabled(0);
  AttachControl(1013, m_nameEdit);
  m_nameEdit.SetKind(UCWEdit::KIND_FILE_NAME, 0);
  m_browse.Attach(FindDlgItem(1012));
}

void CWDocSaveAsDlg::ShowKindIcon() {
  HICON icon = m_kind == KIND_STORY ? m_storyIcon : m_pageIcon;
  SendMessageA(FindDlgItem(1023), STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
}

int CWDocSaveAsDlg::DataToControls() {
  UCString title = resText((m_options & SAVEAS_COPY_AND_VERSION) ? 30012 : 30010);
  StripMenuText(title, true);
  SetWindowTextA(m_hWnd, title.GetStr());
  // The kind list is offered only when both kinds are allowed in the larger template; otherwise
  // the fixed text 1024 names the single kind.
  const int both = (m_options & SAVEAS_STORY) && (m_options & SAVEAS_PAGE);
  if ((m_options & SAVEAS_COPY_AND_VERSION) && both) {
    UCWComboBox kinds(FindDlgItem(2488));
    kinds.ResetContent();
    kinds.SetItemData(kinds.AddString(resText(kStoryText).GetStr()), KIND_STORY);
    kinds.SetItemData(kinds.AddString(resText(kPageText).GetStr()), KIND_PAGE);
    m_storyIcon = loadIcon(kStoryIcon);
    m_pageIcon = loadIcon(kPageIcon);
    // The index follows the order in which the two kinds were added, while OnKindChosen reads the
    // kind from the item data.
    kinds.SetCurSel(m_kind == KIND_STORY ? 0 : 1);
    ShowKindIcon();
    ::ShowWindow(FindDlgItem(2488), SW_SHOW);
    ::ShowWindow(FindDlgItem(1024), SW_HIDE);
  } else {
    if (HWND box = FindDlgItem(2488)) ::ShowWindow(box, SW_HIDE);
    if (m_options & SAVEAS_STORY) {
      SetDlgItemTextA(m_hWnd, 1024, resText(kStoryText).GetStr());
      m_storyIcon = loadIcon(kStoryIcon);
    } else if (m_options & SAVEAS_PAGE) {
      SetDlgItemTextA(m_hWnd, 1024, resText(kPageText).GetStr());
      m_pageIcon = loadIcon(kPageIcon);
    } else {
      // With neither kind allowed there is nothing to save, so the folder, name and version
      // controls are left unfilled.
      return 1;
    }
    ShowKindIcon();
  }
  m_folderEdit.SetFilePath(m_folder);
  m_nameEdit.SetText(m_name.GetStr());
  m_browseIcon = loadIcon(kBrowseIcon);
  m_browse.SetIcon(m_browseIcon, 0);
  if (m_options & SAVEAS_COPY_AND_VERSION) {
    CheckDlgItem(m_hWnd, 1561, m_copy);
    CheckDlgItem(m_hWnd, 1563, m_older);
    UCWComboBox versions(FindDlgItem(2487));
    versions.ResetContent();
    versions.SetItemData(versions.AddString("Ver.3"), 0x400);
    versions.SetItemData(versions.AddString("Ver.2"), 0x300);
    versions.SetCurSel(m_version == 0x400 ? 0 : 1);
    // Has to come after the two boxes are ticked, because it reads their state from the controls
    // and not from m_copy and m_older.
    EnableVersionChoices();
  }
  UpdateResult();
  return 1;
}

void CWDocSaveAsDlg::EnableVersionChoices() {
  // The older-version box needs the copy box, and the version list needs both. Unticking the copy
  // box leaves the other tick standing but disabled, which is why ValidateControls looks at the
  // copy box first.
  const int copy = DlgItemChecked(m_hWnd, 1561);
  ::EnableWindow(FindDlgItem(1563), copy);
  if (m_options & SAVEAS_COPY_AND_VERSION) ::EnableWindow(FindDlgItem(2487), copy && DlgItemChecked(m_hWnd, 1563));
}

void CWDocSaveAsDlg::UpdateResult() {
  // Read from the edit, since m_name changes only when OK is accepted. "Taken" as a page shows
  // "Taken/Taken.qpg", the part of GetDocumentPath below the folder.
  const UCString name = DlgItemText(m_hWnd, 1013);
  std::string result = name.GetStr();
  result += "/";
  result += name.GetStr();
  result += m_kind == KIND_STORY ? ".qst" : ".qpg";
  SetDlgItemTextA(m_hWnd, 1014, result.c_str());
}

void CWDocSaveAsDlg::OnBrowse() {
  char path[1024] = {};
  // The browser opens at the folder the field names, typed or chosen; the last good one if it names none.
  UCFilePath typed;
  m_folderEdit.GetFilePath(typed, 0);
  UCString start;
  (typed.IsExistence() ? typed : m_folder).GetFullPath(start);
  snprintf(path, sizeof path, "%s", start.GetStr());
  // Any result but 1 leaves both the field and m_folder as they were.
  if (ucwBrowseForFolder(m_hWnd, path, 0, resText(kBrowseTitle).GetStr(), 1, nullptr) != 1) return;
  m_folder = UCFilePath(path);
  m_folderEdit.SetFilePath(m_folder);
}

void CWDocSaveAsDlg::OnKindChosen() {
  UCWComboBox kinds(FindDlgItem(2488));
  const int at = kinds.GetCurSel();
  // GetCurSel is negative when nothing is selected, and there is no item data to read then.
  if (at < 0) return;
  m_kind = static_cast<int32_t>(kinds.GetItemData(at));
  ShowKindIcon();
  const UCString typed = DlgItemText(m_hWnd, 1013);
  // Digits are dropped before comparing so that a numbered default still counts as a default: with
  // the default "Page", "Page07" is renamed, while "Pages" or "My page" is kept as the person's
  // own name.
  const UCString base = WithoutTrailingDigits(typed.GetStr());
  const UCString storyName = resText(kDefaultStoryName), pageName = resText(kDefaultPageName);
  UCString renamed;
  if (m_kind == KIND_STORY && base == pageName) renamed = storyName;
  if (m_kind == KIND_PAGE && base == storyName) renamed = pageName;
  if (!renamed.IsEmpty()) {
    UCFilePath folder;
    m_folderEdit.GetFilePath(folder, 0);
    UCFilePath taken = folder;
    taken.CatSubPath(renamed.GetStr());
    // A default name already present in the folder would be refused on OK, so a numbered one is
    // looked for: with "Story" there, the name becomes "Story01". A folder that does not exist
    // holds no names, and the plain default stays.
    if (folder.IsExistence() && taken.IsExistence()) {
      UCFilePath numbered;
      if (numbered.GetSequencialFilePath(folder, 2, nullptr, renamed.GetStr())) numbered.GetFileName(renamed);
    }
    m_nameEdit.SetText(renamed.GetStr());
  }
  UpdateResult();
}

// Runs the checks that only read first and leaves the folder question for last, since that one may
// create a directory; a refused name or version thus leaves nothing behind on disk. Returning 0
// refuses the input, and 1 accepts it.
int CWDocSaveAsDlg::ValidateControls() {
  if (!UCWDialogImplT<UCWindow>::ValidateControls()) return 0;
  UCFilePath folder;
  m_folderEdit.GetFilePath(folder, 0);
  // Stored before the checks, so m_folder can change even on a refused OK, while m_name waits
  // until everything has passed.
  m_folder = folder;
  UCString name = DlgItemText(m_hWnd, 1013);
  if (name.IsEmpty()) {
    MessageBeep(MB_OK);
    return 0;
  }
  const UCString typed = name;
  name.ConvertFileName();
  // The converted name is written back so the person sees what will be used. If anything is left
  // of it, the checks go on with it without a second OK.
  if (!(name == typed)) {
    m_nameEdit.SetText(name.GetStr());
    if (name.IsEmpty()) return 0;
  }
  // The 6 covers two separators and the four characters of ".qst" or ".qpg"; the name counts twice
  // because folder and file share it. A total of exactly 200 still passes.
  if (folder.GetFullPathLength() + 2 * name.GetLength() + 6 > 200) {
    refuse(m_hWnd, kAlertPathTooLong);
    return 0;
  }
  UCFilePath entry = folder;
  entry.CatSubPath(name.GetStr());
  if (entry.IsExistence()) {
    refuse(m_hWnd, kAlertNameExists);
    return 0;
  }
  if (m_options & SAVEAS_COPY_AND_VERSION) {
    m_copy = DlgItemChecked(m_hWnd, 1561);
    // A tick left on the disabled older-version box counts for nothing without the copy box.
    m_older = m_copy ? DlgItemChecked(m_hWnd, 1563) : 0;
    if (m_older) {
      if (m_kind == KIND_STORY && m_story && !m_story->HasUniformPages()) {
        refuse(m_hWnd, kAlertMixedPages);
        return 0;
      }
      UCWComboBox versions(FindDlgItem(2487));
      const int at = versions.GetCurSel();
      if (at >= 0) m_version = static_cast<uint16_t>(versions.GetItemData(at));
      // Only 0x300 is tied to a resolution; 350 is refused for it but passes with 0x400.
      if (m_version == 0x300 && m_resolution != 600 && m_resolution != 1200) {
        refuse(m_hWnd, kAlertOlderResolution);
        return 0;
      }
      QVPageDocument *page = m_page ? m_page->GetPageDocument() : nullptr;
      // The question appears only when such layers were found, and any answer but Yes keeps the
      // dialog.
      if (m_kind == KIND_PAGE && page && CountOldFormatDeepLayers(page->GetLayerArray()) > 0 &&
          refuse(m_hWnd, kAlertDeepLayers) != IDYES)
        return 0;
    }
  }
  if (!FolderReady(folder)) return 0;
  m_name = name;
  return 1;
}

int CWDocSaveAsDlg::FolderReady(const UCFilePath &folder) {
  if (folder.IsEmpty()) {
    refuse(m_hWnd, kAlertNoFolder);
    ::SetFocus(FindDlgItem(1011));
    return 0;
  }
  // Focus returns to the folder field after either refusal, as that is the entry to correct.
  if (AskToMakeFolder(m_hWnd, folder)) return 1;
  ::SetFocus(FindDlgItem(1011));
  return 0;
}

BOOL CWDocSaveAsDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                          DWORD map) {
  // Offered to the child controls first so that owner-drawn buttons paint themselves; what they
  // leave unhandled goes on to the base class.
  if (msg == WM_DRAWITEM) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == 1012 && code == BN_CLICKED) return OnBrowse(), TRUE;
    if ((id == 1561 || id == 1563) && code == BN_CLICKED) return EnableVersionChoices(), TRUE;
    if (id == 1013 && code == EN_CHANGE) return UpdateResult(), TRUE;
    if (id == 2488 && code == CBN_SELCHANGE) return OnKindChosen(), TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// ---- image placement restore ------------------------------------------------------------------------

namespace {

// Four equal corners span no area and stand for a placement that was not kept; the comparison is
// exact, which suits values that were never set apart.
int allSame(const UCPointD p[4]) {
  for (int i = 1; i < 4; ++i)
    if (p[i].x != p[0].x || p[i].y != p[0].y) return 0;
  return 1;
}

}  // namespace

int qvReadImageRestoreCorners(const UCPointD image[4], const UCPointD layout[4], double resolution, UCPoint out[4]) {
  const UCPointD *kept = !allSame(image) ? image : !allSame(layout) ? layout : nullptr;
  if (!kept) return 0;
  // The kept corners are in millimetres: 25.4 at 600 dpi gives 600 pixels, at 300 dpi 300. When
  // neither placement was kept, out has not been touched.
  for (int i = 0; i < 4; ++i)
    out[i] = UCPoint(UCLength(kept[i].x, 2).GetAsPixel(resolution), UCLength(kept[i].y, 2).GetAsPixel(resolution));
  return 1;
}

int RestoreReadImagePlacement(int placing, double resolution) {
  if (!placing) return 0;
  UCPointD image[4], layout[4];
  LoadReadImageImagePos(image);
  LoadReadImageTemplatePos(layout);
  UCPoint corners[4];
  // The loaded corners are checked before the placement in progress is changed, so having nothing
  // to restore leaves it as it is.
  if (!qvReadImageRestoreCorners(image, layout, resolution, corners)) return 0;
  return SetReadImageCornerPoints(corners, 1);
}
