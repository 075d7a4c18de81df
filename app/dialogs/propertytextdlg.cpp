/*
 * Builds the text dialog's strip, pages and input palette, keeps them in step with the view, and
 * steers keyboard input to the word page's edit. DataToControls makes the parts and LayOut sizes
 * the dialog around them; UpdateControls then refills them from the view and decides m_singleTab,
 * which makes PreTranslateMessage leave input alone. SetView has to come before Create, or the
 * dialog takes a text of its own. OnDestroy gives back the input-method state and releases the
 * palette, and may run twice.
 */
#include "app/dialogs/propertytextdlg.h"

#include <cstring>
#include <strings.h>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/tabctrl.h"
#include "app/dialogs/textundosnapshot.h"
#include "app/shell/accelerator.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/textsetting.h"
#include "app/view/pageeditview.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtext.h"

namespace {

constexpr int kTabTop = 5, kPageTop = 23, kOptionHeight = 16;

CAppPreference *prefs() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

// The document area of the main window: its MDI client, else its whole client area.
RECT documentArea(HWND main) {
  RECT area{0, 0, 0, 0};
  HWND inside = ucwGetClientWnd() ? ucwGetClientWnd() : main;
  if (!inside) return area;
  ::GetClientRect(inside, &area);
  ::MapWindowPoints(inside, nullptr, reinterpret_cast<POINT *>(&area), 2);
  return area;
}

bool isEditClass(HWND hwnd) {
  char name[16] = {0};
  return hwnd && ::GetClassNameA(hwnd, name, sizeof name) > 0 && strcasecmp(name, "Edit") == 0;
}

// These go to the edit as they are and stop there. Key presses are left out because
// PreTranslateMessage must first look for shortcuts among them.
bool isRoutedInput(UINT msg) {
  switch (msg) {
    case WM_CHAR:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
    case WM_IME_CHAR:
    case WM_IME_REQUEST: return true;
    default: return false;
  }
}

// The press itself does the work for these keys: PreTranslateMessage ends with it, so no WM_CHAR
// is made from Backspace or Return and the page does not see the arrows.
bool isEditingKey(WPARAM key) {
  switch (key) {
    case VK_BACK: case VK_RETURN: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_DELETE: return true;
    default: return false;
  }
}

// The edit commands whose shortcut works on the edited text rather than on the page, and what the text
// input edit is sent for each.
bool textEditCommand(WPARAM key, UINT &message, WPARAM &wParam, LPARAM &lParam) {
  CBaseApp *app = GetApp();
  CAccelerator *shortcuts = app ? app->GetShortcuts() : nullptr;
  // The key is looked up in the application's shortcut table rather than compared with fixed
  // letters, so a command moved to another key still finds its message.
  const CAccelItem *item = shortcuts ? shortcuts->FindVirtualKey(static_cast<UINT>(key)) : nullptr;
  wParam = 0, lParam = 0;
  switch (item ? item->commandId : 0) {
    // Undo and redo are the text's own while it is edited: the page under it stays as it is.
    case 40100: message = WM_UNDO; return true;
    case 40101: message = EM_REDO; return true;
    case 40102: message = WM_CUT; return true;
    case 40103: message = WM_COPY; return true;
    case 40104: message = WM_PASTE; return true;
    // In EM_SETSEL terms 0 to -1 is the whole text, and 0 to 0 in the next case selects nothing.
    case 40400: message = EM_SETSEL, lParam = -1; return true;
    case 40401: message = EM_SETSEL; return true;
    default: return false;
  }
}

}  // namespace

// The conversion mode comes by value, so a caller may pass the same variable as the slot for the
// previous mode, as OnDestroy does. The old mode and status are written out before anything is
// changed.
int SetImeState(HWND hwnd, uint32_t conversion, int open, uint32_t *previousConversion, int32_t *previousOpen) {
  HIMC context = ImmGetContext(hwnd);
  if (!context) return 0;
  DWORD mode = 0, sentence = 0;
  ImmGetConversionStatus(context, &mode, &sentence);
  const BOOL wasOpen = ImmGetOpenStatus(context);
  if (previousOpen) *previousOpen = wasOpen ? 1 : 0;
  if (previousConversion) *previousConversion = mode;
  ImmSetConversionStatus(context, conversion, sentence);
  // Both sides are brought to 0 or 1 first, since any non-zero value means open; the status is set
  // only when it really changes.
  if ((wasOpen ? 1 : 0) != (open ? 1 : 0)) ImmSetOpenStatus(context, open ? TRUE : FALSE);
  ImmReleaseContext(hwnd, context);
  return 1;
}

// The dialog on its own: a text of its own stands for the view's working copy.
class CWPropertyTextDlg::CAlone : public CTextEditView {
 public:
  CAlone() {
    m_text.SetStyle(0);
    m_undo.Start(m_text);
  }
  // With no working layer PreTranslateMessage routes nothing, and with no source layer both tabs
  // stay.
  QVLayer *GetWorkingLayer() override { return nullptr; }
  QVLayer *GetSourceLayer() override { return nullptr; }
  QVText *GetWorkingText() override { return &m_text; }
  CPageView *GetPageView() override { return nullptr; }
  CPageDocHandler *GetDocHandler() override { return nullptr; }
  void RefreshText(int push) override {
    if (push) PushUndoSnapshot();
  }
  void RedrawText() override {}
  void PushUndoSnapshot() override { m_undo.Push(m_text); }
  void SwapUndoSnapshot() override { m_undo.Swap(m_text); }
  int IsUndoSnapshotUndone() override { return m_undo.IsUndone() ? 1 : 0; }
  void OnDialogOK() override {}
  void OnDialogCancel() override {}
  void SetOtherLayersVisible(int visible) override { m_othersVisible = visible; }
  int GetOtherLayersVisible() override { return m_othersVisible; }
  CTextStyleList *GetTextStyles() override { return nullptr; }

 private:
  QVText m_text;
  CTextUndoSnapshot m_undo;
  int m_othersVisible = 1;
};

CWPropertyTextDlg::CWPropertyTextDlg() {}

// Destroying the window sends WM_DESTROY, which runs OnDestroy while this class still answers
// virtual calls. The second call serves a dialog whose window is already gone or was never made,
// and finds nothing left to release after the first.
CWPropertyTextDlg::~CWPropertyTextDlg() {
  if (IsValid()) ::DestroyWindow(m_hWnd);
  OnDestroy();
  delete m_tabHost;
}

void CWPropertyTextDlg::SetView(CTextEditView *view) {
  m_view = view;
  m_wordPage.SetView(view);
  m_framePage.SetView(view);
}

int CWPropertyTextDlg::Create(HWND parent, const RECT &rect) {
  if (!m_view) {
    m_alone = std::make_unique<CAlone>();
    SetView(m_alone.get());
  }
  if (!CreateInPalette(parent)) return 0;
  MoveTo(rect);
  SetShown(1);
  UpdateControls();
  return IsValid();
}

int CWPropertyTextDlg::DataToControls() {
  RECT place{};
  ::GetClientRect(FindDlgItem(kPlaceholder), &place);
  const int width = place.right - place.left;
  ::ShowWindow(FindDlgItem(kPlaceholder), SW_HIDE);
  m_tabs = new CTabCtrl(1);
  if (!m_tabHost) m_tabHost = new CBaseControlWndObject;
  m_tabHost->Create(m_hWnd, kTabs, m_tabs, RECT{0, kTabTop, width, kPageTop}, 1);
  m_tabs->EnableToolTips(1);
  m_tabs->AddTabFromResource(kTabStringWord, 0);
  m_tabs->AddTabFromResource(kTabStringFrame, 1);
  m_tabs->SetCurSel(0, 0);

  CBaseApp *app = GetApp();
  m_wordPage.Create(m_hWnd, 0);
  m_framePage.Create(m_hWnd, 0);
  for (UCWDialogImplT<UCWindow> *page : {static_cast<UCWDialogImplT<UCWindow> *>(&m_wordPage),
                                         static_cast<UCWDialogImplT<UCWindow> *>(&m_framePage)}) {
    if (!page->IsValid()) continue;
    RECT r{};
    ::GetWindowRect(*page, &r);
    ::MoveWindow(*page, 0, kPageTop, r.right - r.left, r.bottom - r.top, TRUE);
    ::ShowWindow(*page, SW_SHOW);
  }
  LayOut();

  HWND main = ucwGetMainWnd();
  m_inputPalette = new CTextInputPalette;
  m_inputPalette->Create(main ? main : m_hWnd, nullptr);
  CPaletteWindow::_PLACEMENT placement{};
  if (m_inputPalette->LoadPlacement(placement) && placement.right > placement.left &&
      placement.bottom > placement.top) {
    // A placement saved while the palette was showing must not bring it up here: UpdateControls
    // shows it when the option asks for it. A saved rectangle without width or height is passed
    // over, and the palette goes to the corner of the document area.
    placement.visible = 0;
    m_inputPalette->SetPlacement(placement);
  } else if (app) {
    const RECT area = documentArea(main);
    app->PlacePaletteAt(m_inputPalette, area.right, area.bottom, 3, 0);
  }
  ::ShowWindow(*m_inputPalette, SW_HIDE);
  m_inputPalette->SetInsertTarget(this);

  if (CAppPreference *p = prefs(); p && p->m_otherAutoIMEON) {
    HWND edit = GetEdit();
    // The mode the edit already has is kept and only the open status is raised; 25 is used when
    // there is no context or the query fails.
    DWORD mode = 25;
    if (HIMC context = ImmGetContext(edit)) {
      DWORD sentence = 0;
      if (!ImmGetConversionStatus(context, &mode, &sentence)) mode = 25;
      ImmReleaseContext(edit, context);
    }
    SetImeState(edit, mode, 1, &m_savedImeConversion, &m_savedImeOpen);
  }
  return CWPropertyDlg::DataToControls();
}

// The options under the taller page, the dialog around them.
void CWPropertyTextDlg::LayOut() {
  int width = 0, height = 0;
  for (HWND page : {static_cast<HWND>(m_wordPage), static_cast<HWND>(m_framePage)}) {
    if (!page) continue;
    RECT r{};
    ::GetWindowRect(page, &r);
    width = std::max<int>(width, r.right - r.left);
    height = std::max<int>(height, r.bottom - r.top);
  }
  // With a taller page of 200 the options stand at 225, 241 and 257 and the client area ends at
  // 275: 23 + 200 + 2, three rows of 16, and 2 below.
  int y = kPageTop + height + 2;
  for (int id : {kOthersVisible, kCtrlSpace, kShowInputField}) {
    ::MoveWindow(FindDlgItem(id), 4, y, width - 8, kOptionHeight - 2, TRUE);
    y += kOptionHeight;
  }
  RECT frame{0, 0, width, y + 2};
  ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)));
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (m_tabHost && m_tabHost->IsValid()) ::MoveWindow(*m_tabHost, 0, kTabTop, width, kPageTop - kTabTop, TRUE);
}

int CWPropertyTextDlg::ControlsToData() {
  // An OK that arrives while a field of the pages has the keyboard does not finish the text.
  if (m_wordPage.IsEditFocused() || m_framePage.IsEditFocused()) return 0;
  if (!CanLeave()) return 0;
  m_wordPage.GetInputEdit().EndInput();
  if (m_view) m_view->OnDialogOK();
  return 0;
}

int CWPropertyTextDlg::OnCancel() {
  m_wordPage.GetInputEdit().EndInput();
  if (m_view) m_view->OnDialogCancel();
  return 0;
}

void CWPropertyTextDlg::ShowPage(int frame) {
  if (m_wordPage.IsValid()) ::ShowWindow(m_wordPage, frame ? SW_HIDE : SW_SHOW);
  if (m_framePage.IsValid()) ::ShowWindow(m_framePage, frame ? SW_SHOW : SW_HIDE);
}

void CWPropertyTextDlg::UpdateControls() {
  if (!IsValid()) return;
  m_wordPage.UpdateControls();
  m_framePage.UpdateControls();
  m_singleTab = 0;
  QVLayer *source = m_view ? m_view->GetSourceLayer() : nullptr;
  // Any non-zero attribute on a text layer, 9 for instance, leaves only the word page; without a
  // source layer both pages are offered.
  if (source && source->GetLayerType() == QVKIND_TEXT && source->GetTextAttribute() != 0) m_singleTab = 1;
  // The chosen tab is read before the strip is emptied below, otherwise each update would lose the
  // choice of the balloon page.
  const int frame = m_tabs && m_tabs->GetCurSel() != 0 && !m_singleTab;
  ShowPage(frame);
  if (m_tabs) {
    // The tab of the page shown stays chosen, without telling anyone.
    m_tabs->DeleteAllTabs();
    m_tabs->AddTabFromResource(kTabStringWord, 0);
    if (!m_singleTab) m_tabs->AddTabFromResource(kTabStringFrame, 1);
    m_tabs->SetCurSel(frame ? 1 : 0, 0);
  }
  ::CheckDlgButton(m_hWnd, kOthersVisible, m_view && m_view->GetOtherLayersVisible() ? BST_CHECKED : BST_UNCHECKED);
  CTextSettingInfo settings;
  settings.Load();
  ::CheckDlgButton(m_hWnd, kCtrlSpace, settings.m_ctrlSpace ? BST_CHECKED : BST_UNCHECKED);
  if (!m_singleTab && settings.m_showInputField) {
    ::CheckDlgButton(m_hWnd, kShowInputField, BST_CHECKED);
    ::EnableWindow(FindDlgItem(kShowInputField), TRUE);
    ShowTextInput(1);
  } else {
    ::CheckDlgButton(m_hWnd, kShowInputField, BST_UNCHECKED);
    ::EnableWindow(FindDlgItem(kShowInputField), m_singleTab ? FALSE : TRUE);
  }
}

void CWPropertyTextDlg::RefreshWordPage() { m_wordPage.RefreshWordControls(); }

// The palette is hidden but the stored option is left alone, so the next UpdateControls can show
// it again.
void CWPropertyTextDlg::EndEditing(int kept) {
  m_wordPage.EndEditing(kept);
  ShowTextInput(0);
}

void CWPropertyTextDlg::ShowTextInput(int show) {
  if (m_inputPalette && m_inputPalette->IsValid()) ::ShowWindow(*m_inputPalette, show ? SW_SHOWNOACTIVATE : SW_HIDE);
}

int CWPropertyTextDlg::InsertCharacter(uint16_t code, const char *fontName) {
  QVText *text = m_view ? m_view->GetWorkingText() : nullptr;
  // A text of 2046 characters takes one more, one of 2047 is refused. Having no text to insert
  // into gives the same answer as a full one.
  if (!text || text->GetTextLength() + 1 >= 2048) return 1;
  m_wordPage.GetInputEdit().InsertCharacter(code, fontName);
  return 0;
}

std::u16string CWPropertyTextDlg::GetPlainText() {
  std::u16string out;
  QVText *text = m_view ? m_view->GetWorkingText() : nullptr;
  for (int i = 0; text && i < text->GetWordCount(); ++i) {
    const QVTextWord *w = text->GetWord(i);
    // A break word's own characters are not copied: a, a break and b give four code units, a, CR,
    // LF and b.
    out += w->IsReturnCode() ? std::u16string(u"\r\n") : std::u16string(w->GetText().GetStr());
  }
  return out;
}

void CWPropertyTextDlg::OnTabChosen() {
  const int frame = m_tabs && m_tabs->GetCurSel() != 0;
  ShowPage(frame);
  if (frame)
    m_framePage.Activate();
  else
    m_wordPage.Activate();
}

void CWPropertyTextDlg::OnOption(int id) {
  const int on = ::IsDlgButtonChecked(m_hWnd, id) == BST_CHECKED;
  if (id == kOthersVisible) {
    if (m_view) m_view->SetOtherLayersVisible(on);
  } else {
    // The settings are loaded afresh before one value is changed, so saving does not write back
    // stale values for the others.
    CTextSettingInfo settings;
    settings.Load();
    (id == kCtrlSpace ? settings.m_ctrlSpace : settings.m_showInputField) = on;
    settings.Save();
    if (id == kShowInputField) ShowTextInput(on);
  }
  // Typing goes on into the text.
  if (::GetFocus() == FindDlgItem(id)) m_wordPage.GetInputEdit().FocusPageView();
}

void CWPropertyTextDlg::OnDestroy() {
  // A palette still in place marks the first run, so a second one does not put the saved state
  // back again. This comes before the pages are destroyed, because the edit lives in the word
  // page.
  if (CAppPreference *p = prefs(); p && p->m_otherAutoIMEON && m_inputPalette && GetEdit())
    SetImeState(GetEdit(), m_savedImeConversion, m_savedImeOpen, &m_savedImeConversion, nullptr);
  // The shared inline window must not go on naming an edit that is about to be destroyed; a
  // different window held there is left alone.
  if (CPageEditView::GetInlineTextWindow() == GetEdit() && GetEdit()) CPageEditView::SetInlineTextWindow(nullptr);
  if (m_wordPage.IsValid()) m_wordPage.Destroy();
  if (m_framePage.IsValid()) m_framePage.Destroy();
  if (m_inputPalette) {
    if (m_inputPalette->IsValid()) {
      m_inputPalette->SavePlacement();
      ::DestroyWindow(*m_inputPalette);
    }
    delete m_inputPalette;
    m_inputPalette = nullptr;
  }
}

BOOL CWPropertyTextDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                             DWORD map) {
  switch (msg) {
    case WM_DESTROY:
      OnDestroy();
      result = 0;
      return TRUE;
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (code == BN_CLICKED && (id == kOthersVisible || id == kCtrlSpace || id == kShowInputField)) {
        OnOption(id);
        result = 0;
        return TRUE;
      }
      break;
    }
    case QV_CONTROL_SENDNOTIFY: {
      const auto *record = reinterpret_cast<const CONTROLNOTIFY *>(lParam);
      if (record && record->id == kTabs && record->code == 1) OnTabChosen();
      break;
    }
    default: break;
  }
  return CWPropertyDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// Where the keyboard is does not matter while a text is edited: what is typed goes into the text, but for
// the program's own edit fields.
BOOL CWPropertyTextDlg::PreTranslateMessage(MSG *msg) {
  if (!msg || !m_view || !m_view->GetWorkingLayer()) return CWPropertyDlg::PreTranslateMessage(msg);
  // FALSE sends the message on its ordinary way, without the base class's filter either.
  if (m_singleTab) return FALSE;
  CWTextInputEdit &edit = m_wordPage.GetInputEdit();
  HWND e = GetEdit();
  if (!e) return CWPropertyDlg::PreTranslateMessage(msg);
  // The size field is asked first, since it is an edit field itself and the next check would let
  // its Return or Tab through.
  if (m_wordPage.TakeSizeFieldKey(*msg)) return TRUE;
  // While a composition is open even another field's input goes to the text, where the composition
  // was begun; otherwise that field keeps its own.
  if (isEditClass(msg->hwnd) && !edit.IsComposing() && msg->hwnd != e) return FALSE;
  if (isRoutedInput(msg->message)) {
    ::SendMessageA(e, msg->message, msg->wParam, msg->lParam);
    return TRUE;
  }
  switch (msg->message) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The click is only copied to the edit, so that the composition can react, and still goes on
      // to its own window.
      if (edit.IsComposing()) ::SendMessageA(e, msg->message, msg->wParam, msg->lParam);
      break;
    case WM_KEYDOWN: {
      UINT command = 0;
      WPARAM commandW = 0;
      LPARAM commandL = 0;
      if (textEditCommand(msg->wParam, command, commandW, commandL)) {
        ::SendMessageA(e, command, commandW, commandL);
        return TRUE;
      }
      ::SendMessageA(e, msg->message, msg->wParam, msg->lParam);
      if (isEditingKey(msg->wParam)) return TRUE;
      // A key that types is the text's, not a shortcut of the page; with Ctrl or Alt it stays a shortcut.
      const bool modified = (::GetKeyState(VK_CONTROL) & 0x8000) || (::GetKeyState(VK_MENU) & 0x8000);
      // TranslateMessage posts the character as WM_CHAR, which comes back through this filter and
      // is routed then. Escape is left out so that the base class still sees it.
      if (!modified && msg->wParam != VK_ESCAPE && ::TranslateMessage(msg)) return TRUE;
      break;
    }
    case WM_KEYUP:
      ::SendMessageA(e, msg->message, msg->wParam, msg->lParam);
      return TRUE;
    default: break;
  }
  return CWPropertyDlg::PreTranslateMessage(msg);
}
