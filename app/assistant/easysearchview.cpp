/*
 * Drives a tab that either browses material folders or lists the finds of a keyword search, with
 * one list for each. The keyword entries choose between them: entry 0 browses, the last opens the
 * keyword editor, and those between are joined into the search text. SelectKeyword has BuildSearch
 * fill in the folders and the condition, then runs the search thread behind a modal dialog. Folder
 * changes go through ShowFolderOf so that the folder box follows the browse list. LoadSettings has
 * to come before BuildSearchControls, which uses the loaded keywords and mode.
 */
#include "app/assistant/easysearchview.h"

#include <new>

#include "app/assistant/keywordlistview.h"
#include "app/controls/basecontrol.h"
#include "app/controls/bitmapbutton.h"
#include "app/controls/dropdownbox.h"
#include "app/controls/resourceid.h"
#include "app/controls/staticctrl.h"
#include "app/dialogs/easykeyworddlg.h"
#include "app/dialogs/materialfinddlg.h"
#include "app/materials/browseitem.h"
#include "app/materials/materialview.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/pref/ucregkey.h"
#include "platform/win/wincommctl.h"

namespace {

// View mode for each row of the box, in step with kModeTexts. Both arrays must change together, as
// the row number is the link between them.
constexpr int kModes[4] = {2, 0, 1, 3};
constexpr UINT kModeTexts[4] = {4720, 4721, 4722, 4723};
constexpr int kComboListRoom = 400;
// Information, OK: "Nothing was found for %s."
constexpr unsigned kNothingFoundAlert = 0x82800036u;

BUTTONRESINFO buttonImage(int id) {
  BUTTONRESINFO d;
  d.flags = BBR_NORMAL | BBR_ICON;
  d.normal = CResourceID(id, 1);
  return d;
}

// The main window is preferred as owner, so that a modal dialog blocks the whole frame and not the
// tab alone.
HWND ownerWindow(HWND fallback) {
  CBaseApp *app = GetApp();
  return app && app->GetMainWindow() ? app->GetMainWindow() : fallback;
}

// A folder the browse list may go into.
bool isEnterable(CBrowseItem *item) { return item && (item->IsVirtual() || (item->IsFolder() && !item->IsMaterial())); }

}  // namespace

// Searches just the first three rows; mode 3 and any unknown mode both give row 3. Since
// ModeOfBoxIndex turns row 3 into mode 3, a stored 7 does not survive the round trip.
int CEasySearchView::BoxIndexOfMode(int mode) {
  for (int i = 0; i < 3; ++i)
    if (kModes[i] == mode) return i;
  return 3;
}

int CEasySearchView::ModeOfBoxIndex(int index) { return index >= 0 && index < 4 ? kModes[index] : 3; }

SEARCHCONDITION CEasySearchView::EmptyCondition() {
  SEARCHCONDITION c;
  c.useName = c.useKeyword = c.useKind = c.useLineRange = 0;
  c.wholeName = c.matchCase = c.subFolders = c.allKeywords = 0;
  c.toneType1 = c.toneType2 = c.toneType3 = c.toneType45 = 0;
  c.lineLower = c.lineUpper = 0.0;
  c.materialKinds = 0;
  c.carried = c.textMaterialsOnly = c.combineWithOr = 0;
  return c;
}

CEasySearchView::CEasySearchView(const EASYSEARCHTABINFO &info)
    : m_info(info), m_thread(std::make_unique<CSearchMaterialThread>()) {
  // The application calls the view by pointer when idle, so the destructor has to take it out
  // again.
  if (CBaseApp *app = GetApp()) app->AddIdleHandler(this);
}

CEasySearchView::~CEasySearchView() {
  if (CBaseApp *app = GetApp()) app->RemoveIdleHandler(this);
}

// ---- settings

int CEasySearchView::OpenSettings(UCRegKey &key, uint16_t mode) const {
  // Answers 0 when there is no settings folder or the key does not open; loading then keeps the
  // defaults and saving writes nothing.
  const UCFilePath *root = GetAppSettingsFolder();
  return root ? key.Open(*root, MakeRegKeyPath("Data", m_info.settingsKey), mode) : 0;
}

void CEasySearchView::LoadSettings() {
  UCRegKey key;
  if (!OpenSettings(key, UCRegKey::kRead)) return;
  m_ownKeywords.Load(key);
  int32_t mode = 0;
  if (key.GetValue(mode, "ViewMode")) m_viewMode = mode;
}

void CEasySearchView::SaveSettings() {
  UCRegKey key;
  if (!OpenSettings(key, UCRegKey::kWrite)) return;
  m_ownKeywords.Save(key);
  key.SetValue(static_cast<int32_t>(m_browse ? m_browse->GetViewMode() : m_viewMode), "ViewMode");
}

// Saving comes first because SaveSettings asks the browse list for its mode, which it cannot do
// once the pointer is cleared.
void CEasySearchView::OnDestroy() {
  SaveSettings();
  // The lists go with the children; what they send while going must not find them.
  m_browse = nullptr;
  m_result = nullptr;
  m_keywords = nullptr;
  CEasyChildView::OnDestroy();
}

// ---- building

void CEasySearchView::BuildSearchControls() {
  const RECT &s = m_info.staticRect;
  AddStaticText(m_info.staticId, s.left, s.top, s.right - s.left, s.bottom - s.top, m_info.staticText);
  if (!m_folderWindow) {
    m_folderWindow = CreateWindowExA(0, WC_COMBOBOXEXA, "", 0x50200003, 0, 0, 200, 400, m_hWnd,
                                     reinterpret_cast<HMENU>(static_cast<intptr_t>(m_info.comboId)), nullptr, nullptr);
    m_folderBox.Attach(m_folderWindow);
    ::SendMessageA(m_folderWindow, WM_SETFONT, reinterpret_cast<WPARAM>(GetSharedUIFont(0)), 1);
  }
  // m_keywords is set ahead of FillKeywordList, which does nothing while it is null. The browse
  // entry is switched on afterwards, because filling deletes the entries and their states with
  // them.
  auto *keywords = new CKeywordListViewObject;
  m_keywords = keywords;
  AddChildView(keywords, m_info.keywordId);
  keywords->m_columns = 3;
  keywords->Refresh();
  FillKeywordList();
  keywords->SetItemState(0, 1, 1);

  m_browse = static_cast<CMaterialView *>(AddChildView(new CMaterialView, m_info.browseId));
  m_browse->SetViewMode(m_viewMode);
  CBrowseItem start;
  start.SetVirtual(m_info.startFolder);
  m_browse->ShowFolder(&start);
  m_result = static_cast<CMaterialView *>(AddChildView(new CMaterialView, m_info.resultId));
  m_result->SetViewMode(m_viewMode);
  ::ShowWindow(*m_result, SW_HIDE);
}

// Needs BuildSearchControls to have run, since it asks m_browse for its folder. The layout comes
// last, when the buttons, created at 0, 0, exist to be moved into place.
void CEasySearchView::FinishControls() {
  CBrowseItem start;
  start.SetVirtual(m_info.startFolder);
  m_folderBox.AddItem(start);
  m_folderBox.SetPath(m_browse->GetShownFolder());
  AddBitmapButton(m_info.upId, 0, 0, 20, 20, 4750, buttonImage(20320), 0);
  AddBitmapButton(m_info.openId, 0, 0, 20, 20, 4751, buttonImage(20304), 0);
  auto *box = new CDropDownBox(0);
  box->SetBoxStyle(DROPDOWN_NO_ARROWS, 1);
  box->Create(this, m_info.modeId, m_info.modeRect);
  for (UINT id : kModeTexts) box->AddStringFromResource(id, 0xFFFF);
  box->SetCurSel(BoxIndexOfMode(m_viewMode), 1);
  AddControl(box);
  CBaseWindow::ResetControls();
  LayOutChildren();
}

// The buttons are 20 wide and stand to the right of the box with gaps of 2: a box ending at 200
// puts them at 202 and 224. Both lists get the same rectangle, so changing between them takes no
// new layout.
void CEasySearchView::PlaceSearchControls(const RECT &combo, const RECT &keywords, const RECT &lists, int buttonDy) {
  if (m_folderWindow)
    ::SetWindowPos(m_folderWindow, nullptr, combo.left, combo.top, combo.right - combo.left,
                   combo.bottom - combo.top + kComboListRoom, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  if (m_keywords) MoveChildWindow(m_keywords, keywords);
  if (m_browse && m_result) {
    MoveChildWindow(m_browse, lists);
    MoveChildWindow(m_result, lists);
  }
  MoveControl(m_info.upId, combo.right + 2, combo.top + buttonDy, 1);
  MoveControl(m_info.openId, combo.right + 24, combo.top + buttonDy, 1);
}

// The order is a rule the other methods rely on: browse first, then fixed keywords, own keywords,
// and edit last. With 7 fixed and 2 own the answer is 11, and SelectKeyword takes index 10 as
// edit.
int CEasySearchView::FillKeywordList() {
  if (!m_keywords) return 0;
  m_keywords->DeleteAllItems();
  m_keywords->AddItemFromResource(m_info.browseEntry);
  for (int i = 0; i < m_info.keywordCount; ++i) m_keywords->AddItemFromResource(m_info.keywords[i]);
  for (int i = 0; i < m_ownKeywords.GetCount(); ++i) m_keywords->AddItem(m_ownKeywords.GetAt(i).GetStr());
  m_keywords->AddItemFromResource(kEditEntry);
  const int count = m_keywords->GetItemCount();
  m_keywords->GetItem(0)->flags = CKeywordListView::ITEM::kExclusive;
  m_keywords->GetItem(count - 1)->flags = CKeywordListView::ITEM::kAction;
  m_keywords->Refresh();
  return count;
}

// ---- the keywords and the search

UCString CEasySearchView::GetSearchText() const {
  UCString text;
  if (!m_keywords) return text;
  for (int i = 1; i < m_keywords->GetItemCount() - 1; ++i) {
    if (!m_keywords->GetItem(i)->state) continue;
    if (!text.IsEmpty()) text += " ";
    text += m_keywords->GetItemText(i);
  }
  return text;
}

// The array receives a new path object, which SelectKeyword later frees with AllDelete. An empty
// path adds nothing.
void CEasySearchView::AddFolder(UCTPtrArray<UCFilePath *> &folders, const UCFilePath &path) {
  if (!path.IsEmpty()) folders.Add(new UCFilePath(path));
}

void CEasySearchView::BuildMaterialSearch(const UCFilePath &folder, uint16_t kinds, int32_t textOnly,
                                          const UCString &text, UCTPtrArray<UCFilePath *> &folders,
                                          SEARCHCONDITION &c) {
  // Name and keyword get the same text, and combineWithOr is set so that either may match. Fields
  // not set here keep what the caller put in, so c should come from EmptyCondition.
  AddFolder(folders, folder);
  c.useKeyword = c.useName = c.useKind = 1;
  c.keyword = c.name = text;
  c.subFolders = c.allKeywords = 1;
  c.materialKinds = kinds;
  c.textMaterialsOnly = textOnly;
  c.combineWithOr = 1;
}

void CEasySearchView::SelectKeyword(int index) {
  if (!m_keywords) return;
  // The edit entry is an action and leaves the choice of list as it is. The own keywords are
  // replaced only on IDOK, and the entries are then built anew.
  if (index == m_keywords->GetItemCount() - 1) {
    CWEasyKeywordDlg dialog(m_ownKeywords);
    if (dialog.DoModal(ownerWindow(m_hWnd)) == IDOK) {
      m_ownKeywords = dialog.m_list;
      FillKeywordList();
    }
    return;
  }
  const bool browsing = index == 0;
  EnableControl(m_info.upId, browsing, 1);
  EnableControl(m_info.openId, browsing, 1);
  // The folder box stays open to the person while a search is listed: a folder chosen there browses it
  // again, and the keys typed at it stay in it rather than passing to the tools.
  if (m_folderWindow) ::EnableWindow(m_folderWindow, TRUE);
  ::ShowWindow(*m_browse, browsing ? SW_SHOW : SW_HIDE);
  ::ShowWindow(*m_result, browsing ? SW_HIDE : SW_SHOW);
  if (browsing) return;
  const UCString text = GetSearchText();
  if (text.IsEmpty()) return;
  UCTPtrArray<UCFilePath *> folders;
  SEARCHCONDITION condition = EmptyCondition();
  BuildSearch(text, folders, condition);
  const HWND owner = ownerWindow(m_hWnd);
  m_thread->SetCondition(owner, m_info.searchMode, condition);
  m_thread->SetFolders(m_info.searchMode, folders);
  folders.AllDelete();
  m_result->BeginListing(0);
  try {
    CMaterialView *results = m_result;
    CWFindDlg dialog(m_thread.get(), [results](CBrowseItem *item) { results->AddItem(item); });
    dialog.DoModal(owner);
  } catch (UCException &e) {
    if (e.GetErrorCode()) e.doAlert(owner);
  } catch (std::bad_alloc &) {
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, 8);
    a.doAlert(owner);
  } catch (...) {
    // GetLastError is read before anything else here, as later calls may overwrite it.
    if (const DWORD error = GetLastError()) {
      UCAlert a;
      a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(error));
      a.doAlert(owner);
    }
  }
  // Stands after the handlers so that BeginListing is matched when the search fails too.
  m_result->EndListing();
  if (m_result->GetItemCount() == 0) {
    UCAlert a;
    a.SetAlertID(kNothingFoundAlert, 0, text.GetStr());
    a.doAlert(owner);
  }
}

// ---- folders and items

void CEasySearchView::UpdateButtons() {
  // Idle calls may still arrive between OnDestroy and the destructor, when the pointers are
  // already null.
  if (!m_keywords || !m_browse) return;
  int up = 0, open = 0;
  const CKeywordListView::ITEM *first = m_keywords->GetItem(0);
  if (first && first->state) {
    up = m_folderWindow && m_folderBox.GetParentItem() ? 1 : 0;
    open = isEnterable(m_browse->GetFirstSelected()) ? 1 : 0;
  }
  for (const auto &[id, on] : {std::pair{m_info.upId, up}, std::pair{m_info.openId, open}}) {
    CBaseControl *button = FindControl(id);
    if (button && button->IsEnabled() != on) button->Enable(on, 1);
  }
}

BOOL CEasySearchView::OnIdle() {
  UpdateButtons();
  return FALSE;
}

// The box is set from the folder the list ends up showing, and a folder opened in the result list
// leaves it alone.
void CEasySearchView::ShowFolderOf(CMaterialView *list, CBrowseItem *folder) {
  list->ShowFolder(folder);
  if (list == m_browse) m_folderBox.SetPath(m_browse->GetShownFolder());
}

int CEasySearchView::GoToParentFolder() {
  if (!m_browse) return 0;
  if (CBrowseItem *parent = m_folderBox.GetParentItem()) {
    // The parent belongs to the folder box, whose entries SetPath may replace, so a copy is passed
    // on.
    CBrowseItem copy(*parent);
    ShowFolderOf(m_browse, &copy);
  }
  return 0;
}

void CEasySearchView::OpenSelectedFolder() {
  if (!m_browse) return;
  CBrowseItem *item = m_browse->GetFirstSelected();
  if (!isEnterable(item)) return;
  OpenMaterialItem(m_browse, 2, item);
}

// Returns 0 when the code was dealt with, and otherwise the code itself or what Open answered. For
// code 2 a folder is entered, a tone is shown in the property view, and a material is opened first
// and shown there just when Open gives 0.
int CEasySearchView::OpenMaterialItem(CMaterialView *list, int code, CBrowseItem *item) {
  if (!item || !list) return code;
  if (code == 2) {
    if (isEnterable(item)) {
      // Copied because the item belongs to the list that is about to be refilled.
      CBrowseItem folder(*item);
      ShowFolderOf(list, &folder);
      return 0;
    }
    if (!item->IsTone() && !item->IsMaterial()) return item->Open();
    if (item->IsMaterial())
      if (const int opened = item->Open()) return opened;
    item->ShowInProperty(0);
    return 0;
  }
  if (code == 1 && (item->IsTone() || item->IsMaterial())) {
    item->ShowInProperty(1);
    return 0;
  }
  return code;
}

// Row 2 gives mode 1, for example. Both lists take it, so the view stays the same when a search
// replaces browsing.
void CEasySearchView::SetViewModeFromBox() {
  auto *box = static_cast<CDropDownBox *>(FindControl(m_info.modeId));
  if (!box) return;
  m_viewMode = ModeOfBoxIndex(box->GetCurSel());
  if (m_browse) m_browse->SetViewMode(m_viewMode);
  if (m_result) m_result->SetViewMode(m_viewMode);
}

// ---- messages

int CEasySearchView::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  const int id = control ? control->GetID() : 0;
  if (!sent && code == 0 && id == m_info.upId) return GoToParentFolder();
  if (!sent && code == 0 && id == m_info.openId) {
    OpenSelectedFolder();
    return 0;
  }
  if (!sent && code == 1 && id == m_info.modeId) {
    SetViewModeFromBox();
    return 0;
  }
  return CEasyChildView::OnControlNotify(control, sent, code, record);
}

int CEasySearchView::DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) {
  if (msg == WM_NOTIFY && lParam) {
    const HWND from = *reinterpret_cast<const HWND *>(lParam);
    CMaterialView *list = m_browse && from == HWND(*m_browse) ? m_browse : m_result && from == HWND(*m_result) ? m_result : nullptr;
    if (list) {
      const auto *n = reinterpret_cast<const MATERIALVIEWNOTIFY *>(lParam);
      OpenMaterialItem(list, static_cast<int>(n->header.code), n->item);
      result = 0;
      return 1;
    }
    if (m_keywords && from == HWND(*m_keywords)) {
      SelectKeyword(reinterpret_cast<const KEYWORDLISTNOTIFY *>(lParam)->index);
      result = 0;
      return 1;
    }
    const auto *header = reinterpret_cast<const NMHDR *>(lParam);
    // Each box entry carries data of its own in lParam, which is handed to m_folderBox as the
    // entry goes.
    if (from == m_folderWindow && header->code == CBEN_DELETEITEM) {
      m_folderBox.OnDeleteItem(reinterpret_cast<const NMCOMBOBOXEXA *>(lParam)->ceItem.lParam);
      result = 0;
      return 1;
    }
  }
  if (msg == WM_COMMAND) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == m_info.browseId || id == m_info.resultId) {
      result = 0;
      return 1;
    }
    if (id == m_info.comboId && code == CBN_SELCHANGE) {
      if (CBrowseItem *chosen = m_folderBox.GetSelectedItem()) {
        // The copy is taken first, since ShowFolderOf updates the box that owns the chosen entry.
        // Browsing is switched on before the folder is shown, and SelectKeyword runs just when
        // SetItemState answers nonzero.
        CBrowseItem folder(*chosen);
        if (m_keywords && m_keywords->SetItemState(0, 1, 1)) SelectKeyword(0);
        ShowFolderOf(m_browse, &folder);
      }
      result = 0;
      return 1;
    }
  }
  return CEasyChildView::DefProc(msg, wParam, lParam, result);
}
