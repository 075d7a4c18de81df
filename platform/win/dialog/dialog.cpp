// The dialog manager: dialogs built from templates, their modal loop, keyboard navigation, default and
// cancel buttons, and dialog units from the template font.
#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/ulw/uldialog.h"
#include "platform/ulw/ultext.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/dialog/dialog_p.h"
#include "platform/win/dialog/dlgtemplate_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// Byte offset in the window's extra bytes of the DialogState pointer; it must not overlap the
// slots of DWLP_MSGRESULT, DWLP_DLGPROC and DWLP_USER.
constexpr int kStateIndex = 24;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// One per live dialog, allocated by createDialog and freed at WM_NCDESTROY. baseX and baseY are
// the pixels in 4 horizontal and 8 vertical dialog units; ownFont tells whether the font is
// deleted with the dialog.
struct DialogState {
  HFONT font = nullptr;
  bool ownFont = false;
  int baseX = 8;
  int baseY = 16;
  WORD defId = IDOK;
  bool modal = false;
  bool ended = false;
  INT_PTR result = 0;
  HWND lastFocus = nullptr;
};

// The states of live dialogs, so that a window of another class with as many extra bytes is never
// taken for one.
std::mutex g_statesLock;
std::set<const DialogState *> g_states;

void keepState(const DialogState *s, bool live) {
  std::lock_guard<std::mutex> lock(g_statesLock);
  if (live) g_states.insert(s);
  else g_states.erase(s);
}

// The pointer read from the window is only compared with the registered ones, and not followed
// until it is found. Callers ask again after sending messages, because a handler may have
// destroyed the dialog and its state.
DialogState *stateOf(HWND dlg) {
  Window *w = findWindow(dlg);
  if (!w || w->extra.size() < static_cast<size_t>(DLGWINDOWEXTRA)) return nullptr;
  auto *s = reinterpret_cast<DialogState *>(GetWindowLongPtrA(dlg, kStateIndex));
  std::lock_guard<std::mutex> lock(g_statesLock);
  return g_states.count(s) ? s : nullptr;
}

// Rounds to the nearest, halves away from zero, with a 64-bit product: 6 * 7 / 4 = 10.5 gives 11
// and -5 * 6 / 4 = -7.5 gives -8. The divisor must be positive.
int mulDiv(int a, int b, int c) {
  long long p = static_cast<long long>(a) * b;
  return static_cast<int>((p >= 0 ? p + c / 2 : p - c / 2) / c);
}

std::map<std::string, std::function<void(HWND)>> &scripts() {
  static std::map<std::string, std::function<void(HWND)>> s;
  return s;
}

}  // namespace

// Tells whether runScript would find a script, by key or else by caption.
bool hasDialogScript(HWND dlg, const std::string &key) {
  char caption[256];
  GetWindowTextA(dlg, caption, sizeof caption);
  return scripts().count(key) || scripts().count(caption);
}

namespace {

void runScript(HWND dlg, const std::string &key) {
  auto &s = scripts();
  auto it = s.find(key);
  // The key goes before the caption. Dialogs from indirect templates have an empty key and are
  // normally found by caption.
  if (it == s.end()) {
    char caption[256];
    GetWindowTextA(dlg, caption, sizeof caption);
    it = s.find(caption);
  }
  if (it == s.end()) return;
  auto script = it->second;  // the script may register others
  script(dlg);
}

void measureFont(HFONT font, int &cx, int &cy) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font ? font : GetStockObject(DEFAULT_GUI_FONT));
  TEXTMETRICA tm{};
  SIZE size{};
  static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  bool ok = GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, letters, 52, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  if (ok && size.cx > 0 && tm.tmHeight > 0) {
    // Average width of the 52 letters, rounded: an extent of 338 gives 338 / 26 = 13, then (13 +
    // 1) / 2 = 7 for a true average of 6.5.
    cx = (size.cx / 26 + 1) / 2;
    cy = tm.tmHeight;
  } else {
    cx = 8;
    cy = 16;
  }
}

// Compares whole class names without regard to case; the loop ends with a match only when both
// names end together.
bool classIs(HWND hwnd, const char *name) {
  char cls[64];
  if (!GetClassNameA(hwnd, cls, sizeof cls)) return false;
  for (const char *a = cls, *b = name;; ++a, ++b) {
    if (std::tolower(static_cast<unsigned char>(*a)) != std::tolower(static_cast<unsigned char>(*b))) return false;
    if (!*a) return true;
  }
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

LRESULT dlgCode(HWND hwnd, const MSG *msg) {
  LRESULT code = SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg));
  // A non-zero answer of the control stands. The window is checked because its handler may have
  // destroyed it.
  if (code || !IsWindow(hwnd)) return code;
  // Controls that leave the question to the default answer still count as what they are.
  if (classIs(hwnd, "Button")) {
    DWORD kind = styleOf(hwnd) & BS_TYPEMASK;
    if (kind == BS_DEFPUSHBUTTON) return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    if (kind == BS_PUSHBUTTON) return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    if (kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON) return DLGC_BUTTON | DLGC_RADIOBUTTON;
    return DLGC_BUTTON;
  }
  if (classIs(hwnd, "Static")) return DLGC_STATIC;
  return 0;
}

// A snapshot of the direct children in z-order, which createDialog makes the template order.
std::vector<HWND> childrenOf(HWND dlg) {
  std::vector<HWND> out;
  for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) out.push_back(c);
  return out;
}

bool canFocus(HWND c) { return IsWindowVisible(c) && IsWindowEnabled(c); }

bool isControlParent(HWND hwnd) {
  return (styleOf(hwnd) & WS_CHILD) && (GetWindowLongA(hwnd, GWL_EXSTYLE) & WS_EX_CONTROLPARENT);
}

// The dialog's controls in tab order. A nested dialog or other control parent is no control itself:
// its own controls stand in its place, so that the keyboard walks through it.
void collectItems(HWND parent, std::vector<HWND> &out) {
  for (HWND c = GetWindow(parent, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    // A hidden or disabled control parent drops out with all it holds, while a plain control is
    // listed in any state and left for the callers to filter.
    if (!isControlParent(c)) out.push_back(c);
    else if (canFocus(c)) collectItems(c, out);
  }
}

std::vector<HWND> itemsOf(HWND dlg) {
  std::vector<HWND> out;
  collectItems(dlg, out);
  return out;
}

// The control that holds or contains the focus: the focus window or its ancestor that is one of the
// dialog's controls.
HWND focusChild(HWND dlg) {
  HWND f = GetFocus();
  if (!f || !IsChild(dlg, f)) return nullptr;
  for (;;) {
    HWND p = GetParent(f);
    if (!p) return nullptr;
    // Climbs from an inner window to the control it belongs to, such as from the edit field inside
    // a combo box to the combo box.
    if (p == dlg || isControlParent(p)) return f;
    f = p;
  }
}

// Keys in a nested dialog are the outermost dialog's to navigate.
HWND rootDialog(HWND dlg) {
  HWND root = dlg;
  for (HWND w = dlg; isControlParent(w);) {
    w = GetParent(w);
    if (!w) break;
    // A control parent that is no dialog is passed through but not taken as the root.
    if (stateOf(w)) root = w;
  }
  return root;
}

void setButtonKind(HWND b, DWORD kind) {
  DWORD s = styleOf(b);
  // Leaving early spares a repaint each time the focus moves.
  if ((s & BS_TYPEMASK) == kind) return;
  SetWindowLongA(b, GWL_STYLE, static_cast<LONG>((s & ~BS_TYPEMASK) | kind));
  InvalidateRect(b, nullptr, TRUE);
}

// A focused push button is the default while it has the focus; otherwise the dialog's default id is.
void showDefault(HWND dlg, HWND focus) {
  DialogState *s = stateOf(dlg);
  if (!s) return;
  // With the focus on Cancel and a default id of IDOK, Cancel gets the default frame; once an edit
  // field has the focus, OK gets it back. defId itself does not change.
  HWND def = focus && isPushButton(focus) ? focus : GetDlgItem(dlg, s->defId);
  for (HWND c : itemsOf(dlg))
    if (isPushButton(c)) setButtonKind(c, c == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void focusControl(HWND dlg, HWND c, bool selectAll) {
  if (!c) return;
  SetFocus(c);
  if (selectAll && (dlgCode(c, nullptr) & DLGC_HASSETSEL)) SendMessageA(c, EM_SETSEL, 0, -1);
  showDefault(dlg, c);
  // The state is looked up afresh, since the focus and selection messages sent above may have
  // destroyed the dialog.
  if (DialogState *s = stateOf(dlg)) s->lastFocus = c;
}

void pressDefault(HWND dlg) {
  DialogState *s = stateOf(dlg);
  if (!s) return;
  HWND f = focusChild(dlg);
  HWND b = f && isPushButton(f) ? f : GetDlgItem(dlg, s->defId);
  // Without such a button the id is still sent, with a null control: as defId starts at IDOK,
  // Enter reaches a dialog that has no OK button.
  WORD id = b ? static_cast<WORD>(GetDlgCtrlID(b)) : s->defId;
  if (b && !IsWindowEnabled(b)) {
    MessageBeep(0);
    return;
  }
  // A focused button of a nested dialog is that dialog's to answer, as a click would be.
  HWND to = b && GetParent(b) ? GetParent(b) : dlg;
  SendMessageA(to, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

// Serves both Escape and WM_CLOSE. The dialog procedure gets IDCANCEL even when there is no such
// button, and it decides whether the dialog ends; a disabled button blocks both ways out.
void pressCancel(HWND dlg) {
  HWND b = GetDlgItem(dlg, IDCANCEL);
  if (b && !IsWindowEnabled(b)) {
    MessageBeep(0);
    return;
  }
  SendMessageA(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(b));
}

// The control whose text marks the character with '&'. A static's mnemonic leads to the next control.
bool pressMnemonic(HWND dlg, unsigned char ch) {
  auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c; };
  // Only visible ASCII characters can be mnemonics; space, control characters and bytes of
  // two-byte characters are refused.
  if (ch < 0x21 || ch >= 0x80) return false;
  std::vector<HWND> kids = itemsOf(dlg);
  for (size_t i = 0; i < kids.size(); ++i) {
    HWND c = kids[i];
    if (!canFocus(c) && !classIs(c, "Static")) continue;
    char text[256];
    GetWindowTextA(c, text, sizeof text);
    bool hit = false;
    for (const char *p = text; *p && !hit; ++p) {
      // A two-byte character is stepped over whole, so that its second byte is not read as a
      // character of its own.
      if (ulIsCP932LeadByte(static_cast<unsigned char>(*p)) && p[1]) {
        ++p;
        continue;
      }
      if (*p == '&' && p[1] && p[1] != '&') hit = lower(static_cast<unsigned char>(p[1])) == lower(ch);
      else if (*p == '&') ++p;
    }
    if (!hit) continue;
    if (classIs(c, "Static")) {
      if ((styleOf(c) & 0x80) || i + 1 >= kids.size()) return false;  // SS_NOPREFIX
      // The label cannot take the focus itself, so it goes to the tab stop after it, typically the
      // edit field the label names.
      HWND next = GetNextDlgTabItem(dlg, c, FALSE);
      focusControl(dlg, next, true);
      return true;
    }
    if (!IsWindowEnabled(c)) return false;
    focusControl(dlg, c, true);
    if (classIs(c, "Button")) {
      const DWORD kind = styleOf(c) & BS_TYPEMASK;
      if (kind != BS_GROUPBOX) {
        // A press and a release take the button through its own click handling, so a mnemonic acts
        // as the mouse does.
        SendMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(c, WM_LBUTTONUP, 0, 0);
      }
    }
    return true;
  }
  return false;
}

LRESULT defaultDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  DialogState *s = stateOf(dlg);
  switch (msg) {
    case WM_ERASEBKGND: {
      RECT r;
      GetClientRect(dlg, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, GetSysColorBrush(COLOR_BTNFACE));
      return 1;
    }
    case WM_CLOSE: pressCancel(dlg); return 0;
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return -1;  // the list box handles the key itself
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_SETFONT:
      // createDialog sends its own font through here, and the comparison keeps that font owned. A
      // different font stays the sender's: the owned one is deleted and ownFont cleared.
      if (s && reinterpret_cast<HFONT>(wParam) != s->font) {
        if (s->ownFont) DeleteObject(s->font);
        s->font = reinterpret_cast<HFONT>(wParam);
        s->ownFont = false;
      }
      return 0;
    // The high word DC_HASDEFID tells an id from no answer; a default id of 0 counts as none.
    case DM_GETDEFID: return s && s->defId ? MAKELONG(s->defId, DC_HASDEFID) : 0;
    case DM_SETDEFID:
      if (s) {
        s->defId = static_cast<WORD>(wParam);
        showDefault(dlg, focusChild(dlg));
      }
      return TRUE;
    case WM_NEXTDLGCTL: {
      // A non-zero low word of lParam makes wParam the control's handle; otherwise wParam is a
      // direction, non-zero for backwards. Text is selected only when moving by direction, as with
      // Tab.
      HWND target = LOWORD(static_cast<uintptr_t>(lParam)) ? reinterpret_cast<HWND>(wParam)
                                                          : GetNextDlgTabItem(dlg, focusChild(dlg), wParam != 0);
      focusControl(dlg, target, LOWORD(static_cast<uintptr_t>(lParam)) == 0);
      return 0;
    }
    case WM_SETFOCUS: {
      // Returns to the control that had the focus last, if it still exists inside the dialog, and
      // else to the first tab stop. The text selection is left alone.
      HWND c = s && IsWindow(s->lastFocus) && IsChild(dlg, s->lastFocus) ? s->lastFocus : GetNextDlgTabItem(dlg, nullptr, FALSE);
      if (c) focusControl(dlg, c, false);
      return 0;
    }
    case WM_NCDESTROY:
      if (s) {
        if (s->ownFont) DeleteObject(s->font);
        // Taken out of the set before it is deleted, so that stateOf cannot hand out a freed
        // state.
        keepState(s, false);
        delete s;
        SetWindowLongPtrA(dlg, kStateIndex, 0);
      }
      break;
  }
  return DefWindowProcA(dlg, msg, wParam, lParam);
}

void registerDialogClass() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
    wc.lpfnWndProc = DefDlgProcA;
    // stateOf takes no window with fewer extra bytes than this for a dialog.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = QV_DIALOG_CLASS;
    RegisterClassExA(&wc);
  });
}

// Makes the key scripts are found by: a numbered template 100 becomes "#100" and a name like
// "about" becomes "ABOUT".
std::string keyOf(LPCSTR name) {
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<uintptr_t>(name));
  std::string k = name;
  for (char &c : k) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return k;
}

// A null instance means the module qvResGetModule gives. On failure the last error tells a missing
// template from one whose data could not be loaded; size is set only when the resource was found.
const void *findTemplate(HINSTANCE instance, LPCSTR name, size_t &size) {
  HMODULE module = instance ? instance : qvResGetModule();
  HRSRC r = name ? qvResFind(module, name, qvResIntResource(QVRES_TYPE_DIALOG)) : nullptr;
  if (!r) {
    setLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  size = qvResSize(module, r);
  const void *p = qvResLock(qvResLoad(module, r));
  if (!p) setLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
  return p;
}

// Takes in each window it is given, enabled or not; runModalDialog sorts out the disabled ones.
BOOL collectEnabled(HWND hwnd, LPARAM data) {
  auto *v = reinterpret_cast<std::vector<HWND> *>(data);
  v->push_back(hwnd);
  return TRUE;
}

}  // namespace

bool isPushButton(HWND hwnd) {
  if (!classIs(hwnd, "Button")) return false;
  DWORD kind = styleOf(hwnd) & BS_TYPEMASK;
  return kind == BS_PUSHBUTTON || kind == BS_DEFPUSHBUTTON;
}

// Builds the dialog hidden, attaches its state and procedure, creates the controls and sends
// WM_INITDIALOG. Program code may run at many of these steps and destroy the dialog, hence the
// IsWindow checks; the result is then null. Indirect templates come with a size of 0 because their
// length is not known.
HWND createDialog(HINSTANCE instance, const void *bytes, size_t size, HWND owner, DLGPROC proc, LPARAM param,
                  bool modal, const std::string &key) {
  DlgTemplate t;
  if (!parseDialogTemplate(bytes, size, t)) {
    setLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  registerDialogClass();
  winRegisterControlClasses();

  HFONT font = nullptr;
  if (t.hasFont) {
    LOGFONTA lf{};
    // Points to pixels: 9 points at 96 dpi is 9 * 96 / 72 = 12. The negative sign asks for the
    // character height rather than the cell height.
    lf.lfHeight = -mulDiv(t.pointSize, winDriverDpi(), 72);
    lf.lfWeight = t.weight ? static_cast<LONG>(t.weight) : static_cast<LONG>(FW_NORMAL);
    lf.lfItalic = t.italic;
    lf.lfCharSet = t.charset;
    t.face.copy(lf.lfFaceName, sizeof lf.lfFaceName - 1);
    font = CreateFontIndirectA(&lf);
  }
  int bx, by;
  // Comes before any conversion, since all positions and sizes depend on the font. Without a
  // template font the default GUI font is measured.
  measureFont(font, bx, by);
  auto toPx = [&](short x, short y, short cx, short cy) {
    // The right edge is converted from x + cx, not from the width, so that neighbours still meet
    // after rounding. With a base of 7, x = 3 and cx = 3 give 5 to 11; a width converted alone
    // would be 5 and leave a gap before a control at x = 6.
    return RECT{mulDiv(x, bx, 4), mulDiv(y, by, 8), mulDiv(x + cx, bx, 4), mulDiv(y + cy, by, 8)};
  };

  // Created hidden, so that the controls do not appear one by one. A modal dialog is shown by
  // runModalDialog, a modeless one below if its template has WS_VISIBLE.
  DWORD style = t.style & ~WS_VISIBLE;
  DWORD exStyle = t.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    // Lets collectItems put the nested dialog's controls in the tab order of the outer one.
    exStyle |= WS_EX_CONTROLPARENT;
  }
  RECT client = toPx(t.x, t.y, t.cx, t.cy);
  // The template gives the client area. The frame is added around it, and its negative left and
  // top move the window so that the client area keeps its place.
  RECT frame{0, 0, client.right - client.left, client.bottom - client.top};
  AdjustWindowRectEx(&frame, style, FALSE, exStyle);
  int x = client.left + frame.left, y = client.top + frame.top;
  int w = frame.right - frame.left, h = frame.bottom - frame.top;
  // A child's position is already relative to its parent; the others are centred in the monitor's
  // work area or moved by the owner's client origin, unless DS_ABSALIGN makes them screen
  // positions.
  if (!(style & WS_CHILD)) {
    if (style & DS_CENTER) {
      HMONITOR m = owner ? MonitorFromWindow(owner, MONITOR_DEFAULTTONEAREST) : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
      MONITORINFO mi{sizeof mi, {}, {}, 0};
      GetMonitorInfoA(m, &mi);
      x = (mi.rcWork.left + mi.rcWork.right - w) / 2;
      y = (mi.rcWork.top + mi.rcWork.bottom - h) / 2;
    } else if (owner && !(style & DS_ABSALIGN)) {
      POINT o{0, 0};
      ClientToScreen(owner, &o);
      x += o.x;
      y += o.y;
    }
  }
  // No class, or a number without a known name, means the standard dialog class.
  const char *cls = t.cls.isNumber ? dialogAtomClass(t.cls.number) : t.cls.text.empty() ? QV_DIALOG_CLASS : t.cls.text.c_str();
  if (!cls) cls = QV_DIALOG_CLASS;
  HWND dlg = CreateWindowExA(exStyle, cls, t.title.c_str(), style, x, y, w, h, owner, nullptr, instance, nullptr);
  if (!dlg) return nullptr;
  auto *s = new DialogState;
  keepState(s, true);
  s->font = font;
  s->ownFont = font != nullptr;
  s->baseX = bx;
  s->baseY = by;
  s->modal = modal;
  if (!SetWindowLongPtrA(dlg, kStateIndex, reinterpret_cast<LONG_PTR>(s)) && lastError() == ERROR_INVALID_INDEX) {
    // A class of the program's own without room for the manager.
    if (font) DeleteObject(font);
    keepState(s, false);
    delete s;
    DestroyWindow(dlg);
    return nullptr;
  }
  // Stored only after CreateWindowExA, so the messages sent during creation do not reach the
  // program's procedure.
  SetWindowLongPtrA(dlg, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
  if (font) SendMessageA(dlg, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

  bool haveDefault = false;
  for (const DlgItem &it : t.items) {
    const char *ccls = it.cls.isNumber ? dialogAtomClass(it.cls.number) : it.cls.text.c_str();
    if (!ccls) continue;
    LPCSTR text = it.title.isNumber ? MAKEINTRESOURCEA(it.title.number) : it.title.text.c_str();
    RECT r = toPx(it.x, it.y, it.cx, it.cy);
    // The id travels in the menu argument, cut to 16 bits: -1 becomes 65535. WS_EX_NOPARENTNOTIFY
    // keeps the dialog from being told of each control created.
    HWND c = CreateWindowExA(it.exStyle | WS_EX_NOPARENTNOTIFY, ccls, text, it.style | WS_CHILD, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, dlg,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(static_cast<WORD>(it.id))), instance,
                             it.extra.empty() ? nullptr : const_cast<BYTE *>(it.extra.data()));
    // If creating the control led to the dialog's destruction, its state is already freed, so s
    // must not be touched any more.
    if (!IsWindow(dlg)) return nullptr;
    if (!c) {
      // With DS_NOFAILCREATE the dialog goes on without the control; otherwise the whole dialog
      // fails.
      if (t.style & DS_NOFAILCREATE) continue;
      DestroyWindow(dlg);
      return nullptr;
    }
    // Siblings keep template order, which is the tab order.
    SetWindowPos(c, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (font) SendMessageA(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    // The first default push button in the template sets the default id; without one it stays
    // IDOK.
    if (!haveDefault && classIs(c, "Button") && (styleOf(c) & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
      s->defId = static_cast<WORD>(it.id);
      haveDefault = true;
    }
  }
  HWND first = GetNextDlgTabItem(dlg, nullptr, FALSE);
  // A non-zero answer lets the manager focus the first tab stop; zero means the procedure has
  // placed the focus itself.
  LRESULT focus = SendMessageA(dlg, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  if (!IsWindow(dlg)) return nullptr;
  // A nested dialog leaves the focus to the dialog it sits in.
  const bool nested = (t.style & DS_CONTROL) && (t.style & WS_CHILD);
  if (focus && first && IsWindow(first) && !nested) focusControl(dlg, first, true);
  if (!modal) {
    if (t.style & WS_VISIBLE) ShowWindow(dlg, SW_SHOWNORMAL);
    // Modeless dialogs run their script here, modal ones only in runModalDialog, when the other
    // windows are disabled and the dialog is shown.
    runScript(dlg, key);
  }
  return IsWindow(dlg) ? dlg : nullptr;
}

// Answers the value given to EndDialog, or -1 when there is no dialog, when it was destroyed
// without being ended, or when the program quits.
INT_PTR runModalDialog(HWND dlg, const std::string &key) {
  if (!dlg) return -1;
  // The other windows of the thread wait while the dialog is up.
  std::vector<HWND> tops, disabled;
  EnumThreadWindows(currentThreadId(), collectEnabled, reinterpret_cast<LPARAM>(&tops));
  for (HWND t : tops) {
    // Windows that were already disabled are not recorded, so an inner modal dialog does not
    // enable what an outer one disabled.
    if (t == dlg || GetWindow(t, GW_OWNER) == dlg || !IsWindowEnabled(t)) continue;
    EnableWindow(t, FALSE);
    disabled.push_back(t);
  }
  DialogState *s = stateOf(dlg);
  // EndDialog may have been called during WM_INITDIALOG; the dialog is then neither shown nor
  // scripted, and the loop below does not run.
  if (s && !s->ended) {
    ShowWindow(dlg, SW_SHOWNORMAL);
    if (!GetFocus() || !IsChild(dlg, GetFocus())) SetFocus(dlg);
    runScript(dlg, key);
  }
  // Looked up on each turn because a dispatched message may destroy the dialog; s is then null.
  while ((s = stateOf(dlg)) && !s->ended) {
    MSG m;
    if (!GetMessageA(&m, nullptr, 0, 0)) {
      // WM_QUIT is posted again so that the program's outer loop sees it too.
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    if (!IsDialogMessageA(dlg, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // Read before DestroyWindow, which frees the state.
  INT_PTR result = s && s->ended ? s->result : -1;
  // Enabled before the dialog goes away, so that the activation can pass back to the owner; a
  // disabled window cannot take it.
  for (auto it = disabled.rbegin(); it != disabled.rend(); ++it)
    if (IsWindow(*it)) EnableWindow(*it, TRUE);
  if (IsWindow(dlg)) DestroyWindow(dlg);
  return result;
}

}  // namespace qvw

using namespace qvw;

LRESULT DefDlgProcA(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dlg, DWLP_DLGPROC));
  if (proc) {
    // Cleared first, so that a procedure that only answers TRUE does not return the result of an
    // earlier message.
    SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
    INT_PTR r = proc(dlg, msg, wParam, lParam);
    if (!IsWindow(dlg)) return r;
    if (r) {
      // For these messages the procedure's return value is itself the answer, such as the brush
      // for WM_CTLCOLORSTATIC. For the others it only says "handled", and the answer is in
      // DWLP_MSGRESULT.
      switch (msg) {
        case WM_INITDIALOG:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_COMPAREITEM:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM:
        case WM_QUERYDRAGICON: return r;
        default: return GetWindowLongPtrA(dlg, DWLP_MSGRESULT);
      }
    }
  }
  // Zero from the procedure is passed on, so the focus stays where it is; without a procedure the
  // default focus is asked for.
  if (msg == WM_INITDIALOG) return proc ? 0 : TRUE;
  return defaultDialogProc(dlg, msg, wParam, lParam);
}

INT_PTR DialogBoxParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void *t = findTemplate(instance, name, size);
  if (!t) return -1;
  std::string key = keyOf(name);
  HWND dlg = createDialog(instance, t, size, owner, proc, param, true, key);
  return dlg ? runModalDialog(dlg, key) : -1;
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  // An indirect template has no length and no name, hence the size 0 and the empty key.
  HWND dlg = createDialog(instance, tmpl, 0, owner, proc, param, true, std::string());
  return dlg ? runModalDialog(dlg, std::string()) : -1;
}

HWND CreateDialogParamA(HINSTANCE instance, LPCSTR name, HWND owner, DLGPROC proc, LPARAM param) {
  size_t size = 0;
  const void *t = findTemplate(instance, name, size);
  return t ? createDialog(instance, t, size, owner, proc, param, false, keyOf(name)) : nullptr;
}

HWND CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA tmpl, HWND owner, DLGPROC proc, LPARAM param) {
  return createDialog(instance, tmpl, 0, owner, proc, param, false, std::string());
}

BOOL EndDialog(HWND dlg, INT_PTR result) {
  DialogState *s = stateOf(dlg);
  if (!s) {
    if (!IsWindow(dlg)) setLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Only marks the dialog as ended. A modal one is destroyed by runModalDialog when its loop sees
  // the mark; a modeless one is hidden and stays until the program destroys it.
  s->ended = true;
  s->result = result;
  if (!s->modal) ShowWindow(dlg, SW_HIDE);
  // Wakes a modal loop waiting for its next message.
  PostMessageA(dlg, WM_NULL, 0, 0);
  return TRUE;
}

// TRUE means the message has been dealt with, dispatching included, so the caller must not
// dispatch it again. Messages for windows outside the dialog answer FALSE.
BOOL IsDialogMessageA(HWND dlg, LPMSG msg) {
  if (!msg || !dlg || !stateOf(dlg)) return FALSE;
  if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
  dlg = rootDialog(dlg);
  const bool key = msg->message == WM_KEYDOWN, chr = msg->message == WM_CHAR;
  // Alt with a letter, or the letter alone where the focused control takes no characters.
  if (msg->message == WM_SYSCHAR && pressMnemonic(dlg, static_cast<unsigned char>(msg->wParam))) return TRUE;
  if (chr && !(dlgCode(msg->hwnd, msg) & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) &&
      pressMnemonic(dlg, static_cast<unsigned char>(msg->wParam)))
    return TRUE;
  if (key || chr) {
    // The control is asked about this very message, so it can claim some keys and leave others to
    // navigation.
    LRESULT code = dlgCode(msg->hwnd, msg);
    if (!(code & DLGC_WANTALLKEYS)) {
      switch (msg->wParam) {
        case VK_TAB:
          if (code & DLGC_WANTTAB) break;
          // Only the key press moves the focus, but the WM_CHAR that follows is swallowed too, so
          // the newly focused control does not receive a tab character. Enter and Escape work the
          // same way.
          if (key) focusControl(dlg, GetNextDlgTabItem(dlg, focusChild(dlg), GetKeyState(VK_SHIFT) < 0), true);
          return TRUE;
        case VK_RETURN:
          if (key) pressDefault(dlg);
          return TRUE;
        case VK_ESCAPE:
          if (key) pressCancel(dlg);
          return TRUE;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
          // The key test matters: the codes of the arrow keys, 0x25 to 0x28, are as characters
          // '%', '&', an apostrophe and '(', which must reach the control.
          if (!key || (code & DLGC_WANTARROWS)) break;
          {
            HWND from = focusChild(dlg);
            HWND to = GetNextDlgGroupItem(dlg, from, msg->wParam == VK_LEFT || msg->wParam == VK_UP);
            if (to && to != from) {
              focusControl(dlg, to, false);
              // In a group of automatic radio buttons the choice follows the arrows; other
              // controls only get the focus.
              if ((styleOf(to) & BS_TYPEMASK) == BS_AUTORADIOBUTTON && classIs(to, "Button")) {
                SendMessageA(to, WM_LBUTTONDOWN, MK_LBUTTON, 0);
                SendMessageA(to, WM_LBUTTONUP, 0, 0);
              }
            }
          }
          return TRUE;
      }
    }
  }
  TranslateMessage(msg);
  DispatchMessageA(msg);
  return TRUE;
}

// Walks the tab order once around, ending at the control itself, and answers the first visible,
// enabled tab stop. From A in A, B, C with B hidden it gives C, and from C it wraps to A. If
// nothing fits, the given control comes back.
HWND GetNextDlgTabItem(HWND dlg, HWND control, BOOL previous) {
  std::vector<HWND> kids = itemsOf(dlg);
  if (kids.empty()) return nullptr;
  if (previous) std::reverse(kids.begin(), kids.end());
  auto at = std::find(kids.begin(), kids.end(), control);
  // A null or unknown control starts the walk at the first item, or at the last when going
  // backwards.
  size_t start = at == kids.end() ? 0 : static_cast<size_t>(at - kids.begin()) + 1;
  for (size_t i = 0; i < kids.size(); ++i) {
    HWND c = kids[(start + i) % kids.size()];
    if ((styleOf(c) & WS_TABSTOP) && canFocus(c)) return c;
  }
  return control;
}

HWND GetNextDlgGroupItem(HWND dlg, HWND control, BOOL previous) {
  // A group lies within one parent, the dialog or a dialog nested in it.
  std::vector<HWND> kids = childrenOf(control && IsChild(dlg, control) ? GetParent(control) : dlg);
  auto at = std::find(kids.begin(), kids.end(), control);
  if (at == kids.end()) return kids.empty() ? nullptr : kids.front();
  size_t i = static_cast<size_t>(at - kids.begin());
  // The group runs from the nearest WS_GROUP control at or before this one up to, but without, the
  // next one that has the style.
  size_t first = i;
  while (first > 0 && !(styleOf(kids[first]) & WS_GROUP)) --first;
  size_t last = i + 1;
  while (last < kids.size() && !(styleOf(kids[last]) & WS_GROUP)) ++last;
  const size_t n = last - first;
  for (size_t k = 1; k < n; ++k) {
    // Wraps within the group; adding n keeps the unsigned difference from going below zero. With
    // first = 2, n = 3 and i = 4, one step forward gives 2 and one back gives 3.
    size_t j = previous ? first + (i - first + n - k) % n : first + (i - first + k) % n;
    if (canFocus(kids[j])) return kids[j];
  }
  return control;
}

BOOL MapDialogRect(HWND dlg, LPRECT rect) {
  DialogState *s = stateOf(dlg);
  if (!s || !rect) {
    setLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // With a base of 7 by 13 pixels, 100 by 50 units become 175 by 81.
  rect->left = mulDiv(rect->left, s->baseX, 4);
  rect->right = mulDiv(rect->right, s->baseX, 4);
  rect->top = mulDiv(rect->top, s->baseY, 8);
  rect->bottom = mulDiv(rect->bottom, s->baseY, 8);
  return TRUE;
}

// Measures the default GUI font; a dialog with a font of its own may have other units, which
// MapDialogRect uses.
LONG GetDialogBaseUnits() {
  int cx, cy;
  measureFont(nullptr, cx, cy);
  return MAKELONG(cx, cy);
}

LRESULT SendDlgItemMessageA(HWND dlg, int id, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SendMessageA(c, msg, wParam, lParam) : 0;
}

BOOL SetDlgItemTextA(HWND dlg, int id, LPCSTR text) {
  HWND c = GetDlgItem(dlg, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dlg, int id, LPSTR buffer, int size) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) {
    // Leaves an empty string for callers that read the buffer without looking at the result, as
    // GetDlgItemInt does.
    if (buffer && size > 0) buffer[0] = 0;
    return 0;
  }
  return static_cast<UINT>(GetWindowTextA(c, buffer, size));
}

namespace {
// The libraries below the window system read and correct dialog items through their own hooks.
[[maybe_unused]] const bool kDialogTextHooked = [] {
  // Runs while the program's static objects are initialised; the constant exists only to make the
  // call happen.
  ulSetDialogTextProcs(
      [](HWND dlg, int id, char *buffer, int size) { return static_cast<int>(GetDlgItemTextA(dlg, id, buffer, size)); },
      [](HWND dlg, int id, const char *text) { SetDlgItemTextA(dlg, id, text); });
  return true;
}();
}  // namespace

BOOL SetDlgItemInt(HWND dlg, int id, UINT value, BOOL isSigned) {
  std::string s = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
  return SetDlgItemTextA(dlg, id, s.c_str());
}

UINT GetDlgItemInt(HWND dlg, int id, BOOL *translated, BOOL isSigned) {
  char buf[64];
  GetDlgItemTextA(dlg, id, buf, sizeof buf);
  const char *p = buf;
  while (*p == ' ') ++p;
  bool neg = isSigned && *p == '-';
  if (neg) ++p;
  unsigned long long v = 0;
  bool digits = false, ok = true;
  for (; *p >= '0' && *p <= '9'; ++p) {
    digits = true;
    v = v * 10 + static_cast<unsigned>(*p - '0');
    // The signed limit is one above the largest positive value, so that -2147483648 passes; the
    // check after the loop refuses 2147483648 without the minus sign. Once ok is false, further
    // digits cannot restore it.
    if (v > (isSigned ? 0x80000000ull : 0xFFFFFFFFull)) ok = false;
  }
  while (*p == ' ') ++p;
  ok = ok && digits && *p == 0 && (neg || !isSigned || v <= 0x7FFFFFFFull);
  if (translated) *translated = ok;
  // Failure also reads as 0, so only translated tells "12a" from a typed 0. Spaces around the
  // number are accepted.
  if (!ok) return 0;
  return neg ? static_cast<UINT>(-static_cast<long long>(v)) : static_cast<UINT>(v);
}

BOOL CheckDlgButton(HWND dlg, int id, UINT check) {
  HWND c = GetDlgItem(dlg, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

UINT IsDlgButtonChecked(HWND dlg, int id) { return static_cast<UINT>(SendDlgItemMessageA(dlg, id, BM_GETCHECK, 0, 0)); }

BOOL CheckRadioButton(HWND dlg, int first, int last, int check) {
  for (HWND c : childrenOf(dlg)) {
    int id = GetDlgCtrlID(c);
    // Both ends of the range count. A check id outside it clears the whole range.
    if (id >= first && id <= last) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  }
  return TRUE;
}

// Names must be given in upper case and numbers as "#100" to match keyOf; captions are compared as
// they are. An empty function removes the entry.
void winDriverOnDialog(const char *key, std::function<void(HWND)> script) {
  if (!key) return;
  if (script)
    scripts()[key] = std::move(script);
  else
    scripts().erase(key);
}

void winDriverAnswerDialog(const char *key, int controlId) {
  winDriverOnDialog(key, [controlId](HWND dlg) {
    // Posted rather than sent: the script runs before the modal loop starts, and the loop then
    // handles the command like a click.
    PostMessageA(dlg, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(controlId), BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dlg, controlId)));
  });
}

void winDriverClearDialogScripts() { scripts().clear(); }
