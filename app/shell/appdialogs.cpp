/*
 * Implements four resource-based dialogs: preferences, keyboard shortcuts, a name and path entry,
 * and version text. Each constructor selects the resource module, DataToControls fills the
 * controls, and ControlsToData carries the result back where there is one. The preference dialog
 * edits a private copy and writes it to the caller's object only in ControlsToData. The shortcut
 * dialog changes the edited set as the user works and relies on Apply or Restore at the end. Its
 * tree items carry their target in lParam, which links the displayed list to the key lookups and
 * to Assign and Clear.
 */
#include "app/shell/appdialogs.h"

#include <cstdio>

#include "app/dialogs/layerpropertydlg.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/controls/menu.h"
#include "app/controls/ucwcontrol.h"
#include "app/shell/appcolorset.h"
#include "app/shell/shellhooks.h"
#include "app/shell/shortcutdlgdata.h"
#include "app/shell/toolmanager.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvlayerutility.h"
#include "platform/res/qvres.h"

namespace {
// The pages that have settings to show, with the texts that name them; the others are not listed.
struct PrefPage {
  int page;
  UINT name;
};
// The constructor falls back to the first entry, so this table must keep at least one.
constexpr PrefPage kPrefPages[] = {{PREF_PAGE_LAYER, 4300}};

bool HasPrefPage(int page) {
  for (const PrefPage &p : kPrefPages)
    if (p.page == page) return true;
  return false;
}
}  // namespace

// Works on a copy of the preferences, so edits stay out of the caller's object until
// ControlsToData. A fixed page that is not in kPrefPages becomes 0, which means no restriction,
// and an unlisted start page becomes the first listed one.
CWPrefDlg::CWPrefDlg(CAppPreference &preferences, int page, int fixedPage)
    : m_preferences(preferences), m_edited(new CAppPreference(preferences)), m_page(page), m_fixedPage(fixedPage) {
  SetModule(qvResGetModule());
  if (m_fixedPage && !HasPrefPage(m_fixedPage)) m_fixedPage = 0;
  if (!HasPrefPage(m_page)) m_page = kPrefPages[0].page;
}

CWPrefDlg::~CWPrefDlg() { delete m_edited; }

int CWPrefDlg::DataToControls() {
  HWND list = GetDlgItem(m_hWnd, 1000);
  for (const PrefPage &p : kPrefPages) {
    if (m_fixedPage && p.page != m_fixedPage) continue;
    UCString name;
    name.LoadStringA(p.name);
    // The page number is stored as item data at the index the list box returns, so later code
    // never has to derive a page from a row position.
    const LRESULT at = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), p.page);
    if (p.page == m_page) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  HWND kinds = GetDlgItem(m_hWnd, 1001);
  // The array of kinds ends with -1, which must stay its last element because no count is kept.
  for (int i = 0; kQVPresetLayerKinds[i] != -1; ++i) {
    UCString name;
    // A kind without a name makes no layers, so its preset has nothing to edit.
    if (!QVLayerUtility::GetLayerKindName(name, static_cast<LayerKind>(kQVPresetLayerKinds[i]))) continue;
    const LRESULT at = SendMessageA(kinds, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
    SendMessageA(kinds, LB_SETITEMDATA, static_cast<WPARAM>(at), kQVPresetLayerKinds[i]);
  }
  ShowPageControls();
  return 1;
}

void CWPrefDlg::ShowPageControls() {
  ::ShowWindow(GetDlgItem(m_hWnd, 1001), m_page == PREF_PAGE_LAYER ? SW_SHOW : SW_HIDE);
}

// Reads from and writes to m_edited, so opening the same kind again shows the earlier edit. The
// set of editable properties is worked out from the preset's bit count before the dialog opens,
// and leaving with anything but IDOK keeps the preset as it was.
void CWPrefDlg::EditLayerPreset(int layerKind) {
  _LAYER_PROP prop;
  m_edited->GetLayerProperty(prop, layerKind);
  // A preset names no lock: a new layer always starts unlocked.
  const uint32_t properties = QVLayerUtility::GetUsePropertyForLayerKind(layerKind, prop.bitCount) & ~LAYERPROP_LOCK;
  CWLayerPropertyDlg dialog(1200, properties);
  dialog.m_kind = layerKind;
  dialog.m_prop = prop;
  if (dialog.DoModal(m_hWnd) == IDOK) m_edited->SetLayerProperty(dialog.m_prop, layerKind);
}

int CWPrefDlg::ControlsToData() {
  // Every page the user could reach is taken over; the others stay as they were.
  if (m_fixedPage)
    m_preferences.CopyFrom(*m_edited, m_fixedPage);
  else
    m_preferences.CopyFrom(*m_edited, 0);
  return 1;
}

BOOL CWPrefDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  if (msg == WM_COMMAND && LOWORD(wParam) == 1000 && HIWORD(wParam) == LBN_SELCHANGE) {
    HWND list = GetDlgItem(hwnd, 1000);
    const LRESULT at = SendMessageA(list, LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected; the current page is then kept.
    if (at >= 0) m_page = static_cast<int>(SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(at), 0));
    ShowPageControls();
    result = 0;
    return TRUE;
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == 1001 && HIWORD(wParam) == LBN_DBLCLK) {
    HWND kinds = GetDlgItem(hwnd, 1001);
    const LRESULT at = SendMessageA(kinds, LB_GETCURSEL, 0, 0);
    if (at >= 0) EditLayerPreset(static_cast<int>(SendMessageA(kinds, LB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

namespace {
constexpr int kShortcutReset = 1000, kShortcutPage = 1001, kShortcutTree = 1002, kShortcutField = 1003,
              kShortcutAssign = 1004, kShortcutClear = 1005, kShortcutUsers = 1006, kShortcutHint = 1008;
// The names enter the combo box in this order, and ShowPage and the selection handler use the
// box's index as the page number. The order must therefore agree with the PAGE_ constants.
constexpr UINT kPageNames[] = {10017, 10018, 10019};
constexpr UINT kMaterialMenuText = 4700, kShortcutHintText = 10020;

// Pressing Ctrl on the way to a combination sends its own key-down message. KeyField uses this
// test to pass over it in silence, without a beep and without offering it as a key.
bool IsModifierKey(UINT vk) {
  return vk == VK_SHIFT || vk == VK_CONTROL || vk == VK_MENU || vk == VK_LSHIFT || vk == VK_RSHIFT ||
         vk == VK_LCONTROL || vk == VK_RCONTROL || vk == VK_LMENU || vk == VK_RMENU;
}

// GetKeyState sets the high bit while a key is down, which makes the result negative; the low
// toggle bit is ignored. With Ctrl and Shift held the result is ACCEL_CTRL | ACCEL_SHIFT.
uint16_t HeldModifiers() {
  uint16_t m = 0;
  if (GetKeyState(VK_CONTROL) < 0) m |= ACCEL_CTRL;
  if (GetKeyState(VK_SHIFT) < 0) m |= ACCEL_SHIFT;
  if (GetKeyState(VK_MENU) < 0) m |= ACCEL_ALT;
  return m;
}
}  // namespace

// The key field: a key pressed in it (with the modifiers held) becomes its text and stays; characters,
// releases and the edit's own editing never change it. Enter and Esc stay the dialog's.
class CWShortcutDlg::KeyField : public UCWControl {
 public:
  explicit KeyField(CWShortcutDlg &dialog) : m_dialog(dialog) {}
  BOOL ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) override {
    switch (msg) {
      case WM_GETDLGCODE: {
        // lParam is null when the system asks in general and not about one message, hence the
        // check. Claiming all keys brings Tab and the arrows here instead of letting them move the
        // focus; Enter and Esc are left unclaimed so that the dialog manager still acts on them.
        const MSG *m = reinterpret_cast<const MSG *>(lParam);
        const bool dialogKey = m && m->message == WM_KEYDOWN && (m->wParam == VK_RETURN || m->wParam == VK_ESCAPE);
        result = dialogKey ? DLGC_WANTCHARS : DLGC_WANTALLKEYS | DLGC_WANTCHARS;
        return TRUE;
      }
      case WM_KEYDOWN:
      // Combinations with Alt, and F10, arrive as WM_SYSKEYDOWN. They are answered here so that
      // they can be taken as shortcuts instead of starting the system's menu handling.
      case WM_SYSKEYDOWN:
        if (!IsModifierKey(static_cast<UINT>(wParam)) &&
            !m_dialog.TakeFieldKey(static_cast<UINT>(wParam), HeldModifiers()))
          MessageBeep(MB_OK);
        result = 0;
        return TRUE;
      // A key-down is normally followed by a character message, which would type the letter into
      // the text that TakeFieldKey has just set.
      case WM_KEYUP:
      case WM_SYSKEYUP:
      case WM_CHAR:
      case WM_SYSCHAR:
      case WM_DEADCHAR:
      case WM_PASTE:
      case WM_CUT:
      case WM_CLEAR:
      case WM_UNDO:
      case WM_CONTEXTMENU:
        result = 0;
        return TRUE;
      default:
        return FALSE;
    }
  }

 private:
  CWShortcutDlg &m_dialog;
};

CWShortcutDlg::CWShortcutDlg(CAccelerator *edited) : CShortcutDlgData(edited) { SetModule(qvResGetModule()); }

CWShortcutDlg::~CWShortcutDlg() { delete m_field; }

int CWShortcutDlg::DataToControls() {
  HWND pages = GetDlgItem(m_hWnd, kShortcutPage);
  for (UINT id : kPageNames) {
    UCString name;
    name.LoadStringA(id);
    SendMessageA(pages, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.GetStr()));
  }
  UCString hint;
  hint.LoadStringA(kShortcutHintText);
  SetDlgItemTextA(m_hWnd, kShortcutHint, hint);
  // The old field object goes first, so filling the controls again does not leak it. The
  // remembered key is cleared before ShowPage, because that call ends in ShowKeyUsers, which reads
  // it.
  delete m_field;
  m_field = new KeyField(*this);
  m_keyCode = m_modifiers = 0;
  m_field->Attach(GetDlgItem(m_hWnd, kShortcutField));
  ShowPage(PAGE_MENU);
  return 1;
}

int CWShortcutDlg::ControlsToData() { return Apply(); }

// Assign and Clear alter the edited set at once, as RefreshItems reads the new keys straight from
// it. Cancelling therefore has to go through Restore and not merely close the window.
int CWShortcutDlg::OnCancel() {
  Restore();
  return 1;
}

// A target of 0 marks a heading: it gets no key text, and GetSelectedTarget later returns 0 for
// it, so it can't be given a key. For other items the target is a command id on the menu pages and
// a kind number on the tool page.
HTREEITEM CWShortcutDlg::AddItem(HTREEITEM parent, const char *text, LPARAM target) {
  UCString label(text);
  if (target) ItemText(label, target);
  TVINSERTSTRUCTA insert{};
  insert.hParent = parent;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_PARAM;
  insert.item.pszText = const_cast<char *>(label.GetStr());
  insert.item.lParam = target;
  return reinterpret_cast<HTREEITEM>(
      SendMessageA(GetDlgItem(m_hWnd, kShortcutTree), TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
}

// The item's own name, then its key in brackets when it has one.
void CWShortcutDlg::ItemText(UCString &text, LPARAM target) const {
  // RefreshItems passes in the text on display, which may already end in a key, so the old key is
  // cut off first. "Pen  [p]" is cut at 3 to "Pen", and the current key is then appended; without
  // the cut, keys would pile up.
  const int cut = text.Find("  [");
  if (cut >= 0) {
    UCString name(text.Mid(0, cut));
    text = name;
  }
  UCString key;
  if (m_page == PAGE_TOOL) {
    // Tools and colour slots share this lookup by kind number, and a code of 0 means that no key
    // is set.
    const uint16_t code = GetEditedSet()->GetToolKeyCode(static_cast<uint32_t>(target));
    if (code) key = static_cast<char>(code);
  } else if (const CAccelItem *item = GetEditedSet()->FindCommand(static_cast<int32_t>(target))) {
    item->GetKeyText(key);
  }
  if (key.IsEmpty()) return;
  text += "  [";
  text += key;
  text += "]";
}

// Only the commands the stored set can name are offered: a key given to any other would not outlive
// the program.
void CWShortcutDlg::FillMenu(HTREEITEM parent, const CMenuItem *node, bool materialTitle) {
  // The title becomes the parent for the rest of this call, so the material commands sit under one
  // heading. Recursive calls pass false and add no further title.
  if (materialTitle) {
    UCString title;
    title.LoadStringA(kMaterialMenuText);
    parent = AddItem(parent, title, 0);
  }
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const CMenuItem *child = node->GetChild(i);
    if (child->GetKind() & CMenuItem::SEPARATOR) continue;
    UCString text;
    child->GetMenuText(text);
    if (text.IsEmpty()) continue;
    StripMenuText(text, false);
    if (child->GetKind() & CMenuItem::SUBMENU) {
      if (child->GetChildCount() == 0) continue;
      // The submenu must be inserted before its contents, since the children need its handle as
      // their parent. Inner levels are pruned before control returns here, so a chain of submenus
      // without a usable command disappears from the bottom up.
      HTREEITEM sub = AddItem(parent, text, 0);
      FillMenu(sub, child, false);
      // A submenu of nothing that can take a key goes again.
      if (!SendMessageA(GetDlgItem(m_hWnd, kShortcutTree), TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(sub)))
        SendMessageA(GetDlgItem(m_hWnd, kShortcutTree), TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(sub));
      continue;
    }
    UCString name;
    // Id 0 can't be offered, because a target of 0 stands for a heading in the tree.
    if (!(child->GetKind() & CMenuItem::COMMAND) || child->GetCommandId() == 0) continue;
    // All three maps are asked whichever page is being filled; one that knows the command is
    // enough. Only the success of the lookup counts, and the name itself is not used.
    if (!GetAppMenuMap().GetCommandName(name, child->GetCommandId()) &&
        !GetShortcutMenuMap().GetCommandName(name, child->GetCommandId()) &&
        !GetMaterialMenuMap().GetCommandName(name, child->GetCommandId()))
      continue;
    AddItem(parent, text, child->GetCommandId());
  }
}

void CWShortcutDlg::FillTools() {
  // Either hook may return null, in which case its part of the list is left out.
  if (CToolManager *tools = shellHooks().GetToolManager())
    for (int g = 0; g < tools->GetGroupCount(); ++g) {
      CToolGroup *group = tools->GetGroup(g);
      for (int i = 0; i < group->GetCount(); ++i) {
        CTool *tool = group->GetAt(i);
        // A group can hold empty positions, so the pointer is checked before the tool is asked
        // anything.
        if (!tool || tool->IsHidden()) continue;
        UCString name;
        name.LoadStringA(static_cast<unsigned>(tool->GetNameId()));
        if (!name.IsEmpty()) AddItem(TVI_ROOT, name, static_cast<LPARAM>(tool->GetKindId()));
      }
    }
  if (CAppColorSet *slots = shellHooks().GetColorSlots())
    for (int slot = 0; slot < slots->GetItemCount(); ++slot) {
      // A slot whose kind is 0 has no target to store, and one without a label has nothing to
      // show; both are skipped.
      const uint32_t kind = ColorSlotKindOfSlot(slot);
      UCString label;
      if (kind && ColorSlotKindLabel(label, kind)) AddItem(TVI_ROOT, label, static_cast<LPARAM>(kind));
    }
}

void CWShortcutDlg::ShowPage(int page) {
  // Set before the tree is filled, because ItemText chooses between tool keys and command keys by
  // m_page. ShowKeyUsers at the end reads it as well, so a key still in the field is described for
  // the new page.
  m_page = page;
  // CB_SETCURSEL sends no CBN_SELCHANGE, so this does not call back into ShowPage.
  SendMessageA(GetDlgItem(m_hWnd, kShortcutPage), CB_SETCURSEL, static_cast<WPARAM>(page), 0);
  HWND tree = GetDlgItem(m_hWnd, kShortcutTree);
  SendMessageA(tree, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
  if (page == PAGE_MENU) {
    FillMenu(TVI_ROOT, GetAppMenuMap().GetRoot(), false);
    FillMenu(TVI_ROOT, GetMaterialMenuMap().GetRoot(), true);
  } else if (page == PAGE_SHORTCUT) {
    FillMenu(TVI_ROOT, GetShortcutMenuMap().GetRoot(), false);
  } else {
    FillTools();
  }
  ShowKeyUsers();
}

// Returns 0 both when nothing is selected and when a heading is; Assign and Clear refuse either
// case with the same test.
uint32_t CWShortcutDlg::GetSelectedTarget() const {
  HWND tree = GetDlgItem(m_hWnd, kShortcutTree);
  TVITEMA item{};
  item.hItem = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  if (!item.hItem) return 0;
  item.mask = TVIF_PARAM | TVIF_HANDLE;
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
  return static_cast<uint32_t>(item.lParam);
}

bool CWShortcutDlg::TakeFieldKey(UINT virtualKey, uint16_t modifiers) {
  const uint16_t code = VirtualKeyToKeyCode(virtualKey);
  // Checked before any member changes, so a refused key leaves the previous key and its text in
  // place, and KeyField beeps.
  if (!IsAssignableShortcut(code, modifiers)) return false;
  CAccelItem shown;
  shown.keyCode = code;
  shown.modifiers = modifiers;
  // Stored as a shortcut stores it: a letter with Ctrl or Shift is its capital.
  if ((modifiers & (ACCEL_CTRL | ACCEL_SHIFT | ACCEL_EXTRA)) && code >= 'a' && code <= 'z') shown.keyCode = code - 32;
  // The code kept is the converted one, so that lookups compare like with like. For code 's' (115)
  // with Ctrl, 115 - 32 = 83 is stored, which is 'S'; with Alt alone or no modifier it stays 115.
  m_keyCode = shown.keyCode;
  m_modifiers = modifiers;
  UCString text;
  shown.GetKeyText(text);
  SetDlgItemTextA(m_hWnd, kShortcutField, text);
  ShowKeyUsers();
  return true;
}

// What the key in the field is used by now, as the conflict question would list it.
void CWShortcutDlg::ShowKeyUsers() {
  // With no key taken yet the text stays empty, which also wipes what an earlier call displayed.
  UCString text;
  if (m_keyCode) DescribeKeyUsers(text, m_page, m_keyCode, m_modifiers);
  SetDlgItemTextA(m_hWnd, kShortcutUsers, text);
}

// Walks the siblings from the given item and recurses into their children; a null handle ends each
// branch. Texts are replaced in place instead of rebuilding the page, so the selection and the
// opened branches survive. The whole tree is covered because an assignment can affect more than
// the selected item.
void CWShortcutDlg::RefreshItems(HTREEITEM first) {
  HWND tree = GetDlgItem(m_hWnd, kShortcutTree);
  for (HTREEITEM at = first; at;
       at = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
    char buffer[260] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
    item.hItem = at;
    item.pszText = buffer;
    item.cchTextMax = sizeof buffer;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    // Headings keep their text, but their children are still visited below.
    if (item.lParam) {
      UCString text(buffer);
      ItemText(text, item.lParam);
      item.mask = TVIF_TEXT | TVIF_HANDLE;
      item.pszText = const_cast<char *>(text.GetStr());
      SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    RefreshItems(
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(at))));
  }
}

// Needs both a selected target and a key in the field. False tells the caller to beep, and in that
// case the tree is not refreshed.
bool CWShortcutDlg::Assign() {
  const uint32_t target = GetSelectedTarget();
  if (!target || !m_keyCode) return false;
  bool done;
  // The modifiers must be zero here, so Shift with 'a' is refused on this page even though
  // TakeFieldKey accepted it and stored 65 with ACCEL_SHIFT.
  if (m_page == PAGE_TOOL) {
    // A tool or a colour slot takes one character key alone.
    if (m_modifiers || m_keyCode >= 256) return false;
    done = SetToolKey(target, m_keyCode);
  } else {
    // The first argument tells the shortcut page (1) from the menu page (0); both hold command ids
    // as targets.
    done = SetCommandKey(m_page == PAGE_SHORTCUT ? 1 : 0, static_cast<int32_t>(target), m_keyCode, m_modifiers);
  }
  if (!done) return false;
  RefreshItems(reinterpret_cast<HTREEITEM>(
      SendMessageA(GetDlgItem(m_hWnd, kShortcutTree), TVM_GETNEXTITEM, TVGN_ROOT, 0)));
  ShowKeyUsers();
  return true;
}

// Acts on the selected item alone and ignores the key in the field, which stays there.
// ShowKeyUsers runs afterwards because that key may just have lost its user.
bool CWShortcutDlg::Clear() {
  const uint32_t target = GetSelectedTarget();
  if (!target) return false;
  const int done = m_page == PAGE_TOOL ? RemoveToolKey(target) : RemoveCommandKey(static_cast<int32_t>(target));
  if (!done) return false;
  RefreshItems(reinterpret_cast<HTREEITEM>(
      SendMessageA(GetDlgItem(m_hWnd, kShortcutTree), TVM_GETNEXTITEM, TVGN_ROOT, 0)));
  ShowKeyUsers();
  return true;
}

BOOL CWShortcutDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  if (msg == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
    const int id = LOWORD(wParam);
    if (id == kShortcutReset || id == kShortcutAssign || id == kShortcutClear) {
      bool changed = false;
      // A reset can touch any item, so the page is rebuilt when ResetToDefault reports a change.
      // Assign and Clear refresh the tree themselves and leave changed false; their failure is
      // answered with a beep.
      if (id == kShortcutReset)
        changed = ResetToDefault() != 0;
      else if (id == kShortcutAssign ? !Assign() : !Clear())
        MessageBeep(MB_OK);
      if (changed) ShowPage(m_page);
      result = 0;
      return TRUE;
    }
  }
  if (msg == WM_COMMAND && LOWORD(wParam) == kShortcutPage && HIWORD(wParam) == CBN_SELCHANGE) {
    const LRESULT at = SendMessageA(GetDlgItem(hwnd, kShortcutPage), CB_GETCURSEL, 0, 0);
    // Picking the page already shown does nothing, which keeps the tree's selection; a negative
    // index means no choice was made.
    if (at >= 0 && at != m_page) ShowPage(static_cast<int>(at));
    result = 0;
    return TRUE;
  }
  return UCWDialogImplT<UCWindow>::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

// Null arguments become empty strings, so the controls can be filled without further checks.
CWCustomizeDlg::CWCustomizeDlg(const char *n, const char *p) : name(n ? n : ""), path(p ? p : "") {
  SetModule(qvResGetModule());
}

int CWCustomizeDlg::DataToControls() {
  SetDlgItemTextA(m_hWnd, 1000, name);
  SetDlgItemTextA(m_hWnd, 1001, path);
  return 1;
}

int CWCustomizeDlg::ControlsToData() {
  // Serves both fields in turn. GetDlgItemTextA ends the text with a null within the given size,
  // so at most 519 characters of each are read.
  char text[520];
  GetDlgItemTextA(m_hWnd, 1000, text, sizeof text);
  name = text;
  GetDlgItemTextA(m_hWnd, 1001, text, sizeof text);
  path = text;
  return 1;
}

CWVersionDlg::CWVersionDlg() { SetModule(qvResGetModule()); }

int CWVersionDlg::DataToControls() {
  // The application name takes the first line, and AppendVersionText adds its part after the line
  // break.
  UCString text = CBaseApp::GetAppName();
  text += "\n";
  AppendVersionText(text);
  SetDlgItemTextA(m_hWnd, 1000, text);
  return 1;
}
