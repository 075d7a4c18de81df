// Menus: a tree of items under generational handles, the menu bar of a top-level window, and popup
// tracking in a loop of its own with the keyboard and the mouse.
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// Keeps menus as item lists in a process-wide table keyed by handle and implements the Win32 menu
// calls on top of it. Callers build menus through the insert and append calls, and items hold the
// handles of their submenus, so a menu tree is a chain of table lookups. Calls that address one
// item mostly find it through locate, by position or by command id. Tracking goes from
// trackMenuBar or TrackPopupMenu to TrackPopupMenuEx, which asks an installed chooser or runs
// trackLevel, one nested message loop per open popup. The owner window gets messages during
// tracking and may change or destroy menus then, so handles are looked up again afterwards.
struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU sub = nullptr;
  HBITMAP checked = nullptr, unchecked = nullptr, bitmap = nullptr;
  ULONG_PTR data = 0;
  std::string text;
};

// Held by unique_ptr in the table, so a Menu keeps its address while other menus come and go.
// Pointers and references into items last only until that vector is changed.
struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
};

// Handles count up from 0x10000 in steps of 4 and are not handed out again, so the handle of a
// destroyed menu fails the lookup instead of reaching a newer menu.
struct Menus {
  std::map<uintptr_t, std::unique_ptr<Menu>> live;
  uintptr_t next = 0x10000;
  // When set, this picks the command in place of the popup windows; see TrackPopupMenuEx.
  std::function<UINT(HMENU, POINT, UINT)> chooser;
};

// Built on first use, so menu calls made during static initialisation find a ready table.
Menus &menus() {
  static Menus m;
  return m;
}

// Resolves a handle, or sets ERROR_INVALID_MENU_HANDLE and returns null. The table still owns the
// result, which dies with the menu, so look it up again after anything that may run other code.
Menu *menuOf(HMENU h) {
  auto it = menus().live.find(reinterpret_cast<uintptr_t>(h));
  if (it == menus().live.end()) {
    setLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second.get();
}

HMENU newMenu(bool popup) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  auto m = std::make_unique<Menu>();
  m->popup = popup;
  uintptr_t h = menus().next;
  menus().next += 4;
  menus().live[h] = std::move(m);
  return reinterpret_cast<HMENU>(h);
}

// The menu and index of an item; by command the search enters the popups.
bool locate(HMENU h, UINT item, bool byPosition, Menu *&owner, size_t &index) {
  // By position only this menu is searched. By command the order is: the menu's own plain items,
  // then each popup's contents, then that popup's own id. If id 5 is both in a submenu at row 0
  // and on a plain item at row 3, row 3 wins. owner and index are written only on success.
  Menu *m = menuOf(h);
  if (!m) return false;
  if (byPosition) {
    if (item >= m->items.size()) return false;
    owner = m;
    index = item;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    if (!m->items[i].sub && m->items[i].id == item) {
      owner = m;
      index = i;
      return true;
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (it.sub && locate(it.sub, item, false, owner, index)) return true;
    // A popup item is found by its own id too, after its contents.
    if (it.sub && it.id == item) {
      owner = m;
      index = i;
      return true;
    }
  }
  return false;
}

// Translates the flag style of AppendMenuA, where idOrPopup and text change meaning with the
// flags. Bits outside the two masks, such as MF_BYPOSITION, are dropped. MF_POPUP is not stored
// either: a non-null sub stands for it, and stateFlags adds it back.
MenuItem fromFlags(UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  MenuItem it;
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  it.type = flags & (MF_SEPARATOR | MF_OWNERDRAW | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY | MF_BITMAP);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(idOrPopup);
    // The submenu's handle doubles as the item's id, so a search by command can find the popup
    // item itself: the item for submenu 0x10004 answers to id 0x10004.
    it.id = static_cast<UINT>(idOrPopup);
  } else {
    it.id = static_cast<UINT>(idOrPopup);
  }
  // text is a bitmap handle under MF_BITMAP, a string to copy for a plain item, and an opaque
  // value kept in data for an owner-drawn one. Only the plain case reads it as characters.
  if (flags & MF_BITMAP)
    it.bitmap = reinterpret_cast<HBITMAP>(const_cast<char *>(text));
  else if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && text)
    it.text = text;
  else if (flags & MF_OWNERDRAW)
    it.data = reinterpret_cast<ULONG_PTR>(text);
  return it;
}

// Inserts before the item found, in whichever menu holds it: by command that may be a nested popup
// rather than h. Position 1 puts the new item between the first and the second.
bool insertAt(HMENU h, UINT item, bool byPosition, MenuItem it) {
  Menu *m = menuOf(h);
  if (!m) return false;
  // A dead submenu handle is refused before anything changes.
  if (it.sub && !menuOf(it.sub)) return false;
  if (it.sub) menuOf(it.sub)->popup = true;
  Menu *owner = m;
  size_t index = m->items.size();
  // Position -1 means append and skips the search. By command, -1 is looked up like any other id.
  if (item != static_cast<UINT>(-1) || !byPosition) {
    if (!locate(h, item, byPosition, owner, index)) {
      // Past the end by position, or an unknown command: appended.
      owner = m;
      index = m->items.size();
    }
  }
  owner->items.insert(owner->items.begin() + static_cast<ptrdiff_t>(index), std::move(it));
  return true;
}

void destroyTree(HMENU h) {
  auto it = menus().live.find(reinterpret_cast<uintptr_t>(h));
  if (it == menus().live.end()) return;
  // The menu leaves the table before its submenus are visited, so a handle met a second time in
  // the tree is no longer found and the recursion ends.
  std::unique_ptr<Menu> m = std::move(it->second);
  menus().live.erase(it);
  for (const MenuItem &i : m->items)
    if (i.sub) destroyTree(i.sub);
}

// Joins state and type into the single word the flag-style calls report, adding MF_POPUP when
// there is a submenu.
UINT stateFlags(const MenuItem &it) {
  UINT f = it.state | it.type;
  if (it.sub) f |= MF_POPUP;
  return f;
}

// Decides what can be chosen, opened or drawn as enabled. The arrow keys do not ask it: moveHot
// skips separators but stops on grayed rows.
bool selectable(const MenuItem &it) { return !(it.type & MFT_SEPARATOR) && !(it.state & (MF_GRAYED | MF_DISABLED)); }

// --- Tracking --------------------------------------------------------------------------------------

constexpr int kRowHeight = 20;
constexpr int kMinWidth = 180;
constexpr int kLabelLeft = 20;   // the check mark's room before the label
constexpr int kAccelGap = 24;    // between the longest label and the shortcut column
constexpr int kArrowRoom = 16;   // after the shortcuts: a submenu's arrow
const char *const kPopupClass = "#32768";

// A label before its tab, and the shortcut text after it.
std::pair<std::string, std::string> splitText(const std::string &text) {
  // Only the first tab splits: "Open\tCtrl+O" gives "Open" and "Ctrl+O". Without a tab the
  // shortcut is empty.
  const size_t tab = text.find('\t');
  if (tab == std::string::npos) return {text, std::string()};
  return {text.substr(0, tab), text.substr(tab + 1)};
}

// Measures the label as drawn, without mnemonic markers: "&File" is measured as "File" and "A&&B"
// as "A&B". The caller must have selected the font into dc.
int textWidth(HDC dc, const std::string &text) {
  std::string shown;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] != '&') continue;  // a mnemonic's marker
    shown += text[i];
  }
  SIZE size{0, 0};
  GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &size);
  return size.cx;
}

// How wide a popup is and where its shortcut column starts, from its items' texts.
struct PopupMeasure {
  int width = kMinWidth;
  int accelLeft = 0;
};

PopupMeasure measurePopup(const Menu &m) {
  HDC screen = GetDC(nullptr);
  // The same font popupProc draws with; a different one here would make the columns miss the text.
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  int label = 0, accel = 0;
  for (const MenuItem &it : m.items) {
    if (it.type & MFT_SEPARATOR) continue;
    auto [l, a] = splitText(it.text);
    label = std::max(label, textWidth(screen, l));
    if (!a.empty()) accel = std::max(accel, textWidth(screen, a));
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  PopupMeasure out;
  // The leading 1 is the frame. A longest label of 100 and a longest shortcut of 50 give accelLeft
  // 1 + 20 + 100 + 24 = 145 and width 145 + 50 + 16 + 1 = 212. Short menus are widened to
  // kMinWidth.
  out.accelLeft = 1 + kLabelLeft + label + kAccelGap;
  out.width = std::max(kMinWidth, out.accelLeft + accel + kArrowRoom + 1);
  return out;
}

// Lives on the stack of trackLevel, and the popup window keeps a pointer to it in its user data.
// It therefore has to outlast the window. hot is the highlighted row, -1 for none.
struct PopupState {
  HMENU menu;
  int hot = -1;
  int accelLeft = 0;
};

// Null until trackLevel stores the pointer, which happens after the window's creation messages.
PopupState *popupOf(HWND hwnd) { return reinterpret_cast<PopupState *>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)); }

LRESULT popupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    PopupState *p = popupOf(hwnd);
    // Looked up at each paint, as the menu may have been destroyed while its popup is up. Then
    // only the background and the frame are drawn.
    Menu *m = p ? menuOf(p->menu) : nullptr;
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (size_t i = 0; m && i < m->items.size(); ++i) {
      const MenuItem &it = m->items[i];
      // Rows start one pixel inside the frame and are kRowHeight apart, so row 2 spans y 41 to 61.
      // rowAt and rowRect use the same arithmetic and must change together with this.
      RECT row{1, 1 + static_cast<int>(i) * kRowHeight, r.right - 1, 1 + static_cast<int>(i + 1) * kRowHeight};
      if (it.type & MFT_SEPARATOR) {
        RECT line{row.left + 2, (row.top + row.bottom) / 2, row.right - 2, (row.top + row.bottom) / 2 + 1};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        continue;
      }
      const bool hot = static_cast<int>(i) == p->hot;
      if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(!selectable(it) ? COLOR_GRAYTEXT : hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      // The check mark is a 6 by 6 filled square in the space left of the label.
      if (it.state & MF_CHECKED) {
        RECT mark{row.left + 6, row.top + 7, row.left + 12, row.top + 13};
        FillRect(dc, &mark, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      }
      auto [label, accel] = splitText(it.text);
      RECT t{row.left + kLabelLeft - 1, row.top, p->accelLeft, row.bottom};
      DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &t, DT_SINGLELINE | DT_VCENTER);
      if (!accel.empty()) {
        // The shortcut is drawn with DT_NOPREFIX, so an ampersand in it shows as itself, while in
        // the label it marks a mnemonic.
        RECT a{p->accelLeft, row.top, row.right - kArrowRoom, row.bottom};
        DrawTextA(dc, accel.c_str(), static_cast<int>(accel.size()), &a, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      }
      if (it.sub) {
        RECT a{row.right - 10, row.top + 7, row.right - 6, row.bottom - 7};
        FillRect(dc, &a, GetSysColorBrush(hot ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
      }
    }
    SelectObject(dc, old);
    EndPaint(hwnd, &ps);
    return 0;
  }
  // A click on the popup must not take activation away from the owner's window.
  if (msg == WM_MOUSEACTIVATE) return MA_NOACTIVATE;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

void registerPopupClass() {
  static std::once_flag once;
  // Runs once per process however many popups open.
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_SAVEBITS | CS_DBLCLKS | CS_GLOBALCLASS;
    wc.lpfnWndProc = popupProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClassExA(&wc);
  });
}

// Returns the row under a screen point, or -2 outside the window. The result can be one past the
// last row: with 3 rows the window is 62 high, and its bottom pixel gives (61 - 1) / 20 = 3.
// Callers check the range before using it as an index.
int rowAt(HWND popup, POINT screen) {
  RECT r;
  GetWindowRect(popup, &r);
  if (!PtInRect(&r, screen)) return -2;  // outside
  return (screen.y - r.top - 1) / kRowHeight;
}

// The reverse of rowAt, in screen coordinates and over the popup's full width.
RECT rowRect(HWND popup, int row) {
  RECT r;
  GetWindowRect(popup, &r);
  return RECT{r.left, r.top + 1 + row * kRowHeight, r.right, r.top + 1 + (row + 1) * kRowHeight};
}

// The owner learns which row is hot: a command row by its id, a submenu's by its place, with the row's
// flags, as the menu bar's own tracking tells it.
void notifySelect(HWND owner, HMENU menu, int row) {
  Menu *m = menuOf(menu);
  if (!m || row < 0 || row >= static_cast<int>(m->items.size())) return;
  const MenuItem &it = m->items[static_cast<size_t>(row)];
  // MF_HILITE is added because the row is hot. The mask keeps what fits in the high word of
  // wParam.
  const UINT itemFlags = (it.state | it.type | MF_HILITE | (it.sub ? UINT(MF_POPUP) : 0u)) & 0xFFFFu;
  const UINT item = it.sub ? static_cast<UINT>(row) : it.id;
  SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(itemFlags)),
               reinterpret_cast<LPARAM>(menu));
}

// Moves the highlight by one row, wrapping at both ends and passing over separators. At most n
// steps are tried, so a menu of nothing but separators ends the loop too.
void moveHot(HWND popup, PopupState &p, int step) {
  Menu *m = menuOf(p.menu);
  if (!m || m->items.empty()) return;
  const int n = static_cast<int>(m->items.size());
  int i = p.hot;
  for (int k = 0; k < n; ++k) {
    // With no hot row, Up starts from n so that it lands on the last row: for 3 rows, (3 - 1 + 3)
    // % 3 = 2. Down from -1 gives (-1 + 1 + 3) % 3 = 0, the first.
    i = ((i < 0 && step < 0 ? n : i) + step + n) % n;
    if (!(m->items[static_cast<size_t>(i)].type & MFT_SEPARATOR)) break;
  }
  p.hot = i;
  InvalidateRect(popup, nullptr, TRUE);
}

// Where a popup of the size opens: at the point by the alignment flags, turned to the other side of
// what it comes from (the point, the title of a menu bar, the row of its parent menu) where it would
// leave the monitor, and kept on it.
POINT placePopup(int width, int height, POINT at, UINT flags, const RECT *from) {
  // at and from are in screen coordinates, and from may be null. If the monitor can't be queried,
  // the aligned point is used unadjusted.
  int x = at.x, y = at.y;
  if (flags & TPM_RIGHTALIGN) x -= width;
  else if (flags & TPM_CENTERALIGN) x -= width / 2;
  if (flags & TPM_BOTTOMALIGN) y -= height;
  else if (flags & TPM_VCENTERALIGN) y -= height / 2;
  MONITORINFO mi{sizeof(mi), {}, {}, 0};
  if (!GetMonitorInfoA(MonitorFromPoint(at, MONITOR_DEFAULTTONEAREST), &mi)) return POINT{x, y};
  const RECT &screen = mi.rcMonitor;
  // For a menu bar title, from->left equals at.x, so this is false and the popup flips above the
  // title instead of beside it.
  const bool submenu = from && from->left < at.x;  // a parent's row lies to the left of its submenu
  if (x + width > screen.right) x = (submenu ? from->left : at.x) - width;
  if (x < screen.left) x = screen.left;
  // Example: a title from y 1000 to 1020 on a monitor ending at 1080, with a popup 200 high. 1020
  // + 200 is too far, so it opens at 1000 - 200 = 800. A submenu instead lines its bottom up with
  // the bottom of its parent row.
  if (y + height > screen.bottom) y = submenu ? from->bottom - height : (from ? from->top : at.y) - height;
  // The left and top limits come after the flips, so a popup too large for the monitor keeps its
  // first rows and left edge in view.
  if (y < screen.top) y = screen.top;
  return POINT{x, y};
}

// The popups open at once, outermost first, each with the row its submenu came from.
struct OpenLevel {
  HWND popup;
  RECT opener{};
};
// Shared by the nested trackLevel calls. Each pushes one entry and pops it before returning, so
// back() is the entry of the loop now running.
std::vector<OpenLevel> &openLevels() {
  static std::vector<OpenLevel> levels;
  return levels;
}

// Whether a point lies on an outer popup, off the row whose submenu is open: the pointer went back.
bool onOuterLevel(POINT pt) {
  const auto &levels = openLevels();
  // The last level is left out: it is the popup being tracked, not an outer one.
  for (size_t i = 0; i + 1 < levels.size(); ++i) {
    RECT r;
    GetWindowRect(levels[i].popup, &r);
    if (PtInRect(&r, pt) && !PtInRect(&levels[i].opener, pt)) return true;
  }
  return false;
}

// Whether a point lies on the row an open submenu came from.
bool onOpenerRow(POINT pt) {
  const auto &levels = openLevels();
  for (size_t i = 0; i + 1 < levels.size(); ++i)
    if (PtInRect(&levels[i].opener, pt)) return true;
  return false;
}

// Differs from the -1 for going back one level and from the -2 rowAt gives outside a popup.
constexpr int kBackOut = -3;  // the pointer went to an outer popup, which takes it from there

// One popup level: answers a command id, 0 when dismissed, or -1 when the level was left to its parent.
int trackLevel(HMENU menu, POINT at, UINT flags, HWND owner, bool notify, const RECT *from) {
  Menu *m = menuOf(menu);
  if (!m) return 0;
  registerPopupClass();
  // The owner may fill, change or destroy the menu here. So the menu is looked up again and
  // measured only afterwards.
  if (notify) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  if (!(m = menuOf(menu))) return 0;
  const PopupMeasure size = measurePopup(*m);
  const int height = static_cast<int>(m->items.size()) * kRowHeight + 2;
  const POINT place = placePopup(size.width, height, at, flags, from);
  HWND popup = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kPopupClass, "", WS_POPUP, place.x,
                               place.y, size.width, height, owner, nullptr, nullptr, nullptr);
  if (!popup) return 0;
  PopupState state{menu, -1, size.accelLeft};
  SetWindowLongPtrA(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&state));
  openLevels().push_back(OpenLevel{popup});
  ShowWindow(popup, SW_SHOWNA);
  // With capture, mouse messages reach this loop even when the pointer is off the popup, which is
  // how a press outside is noticed.
  SetCapture(popup);
  int result = 0;
  bool done = false;
  // Alignment applies to the outermost popup only; submenus open at the right edge of their
  // parent.
  const UINT subFlags = flags & ~(TPM_RIGHTALIGN | TPM_CENTERALIGN | TPM_BOTTOMALIGN | TPM_VCENTERALIGN);
  // Opens the row's submenu; true when the row has one.
  std::function<bool(int)> openSub = [&](int row) {
    Menu *mm = menuOf(menu);
    if (!mm || row < 0 || row >= static_cast<int>(mm->items.size())) return false;
    // A copy, because nested tracking sends messages to the owner, which may change the item list.
    const MenuItem it = mm->items[static_cast<size_t>(row)];
    if (!it.sub || !selectable(it)) return false;
    const RECT opener = rowRect(popup, row);
    // Recorded before the nested loop starts: that loop's onOuterLevel and onOpenerRow read it to
    // tell the opening row from the rest of this popup.
    openLevels().back().opener = opener;
    RECT r;
    GetWindowRect(popup, &r);
    // One pixel above the row, to make up for the submenu's frame: its first row then sits level
    // with the row that opened it.
    int sub = trackLevel(it.sub, POINT{r.right, opener.top - 1}, subFlags, owner, notify, &opener);
    openLevels().back().opener = RECT{};
    // The popup can be destroyed while the submenu is up, for example along with its owner. The
    // main loop then ends by its own IsWindow test.
    if (!IsWindow(popup)) return true;
    // The nested level released the capture on its way out, so this level has to take it again.
    SetCapture(popup);
    if (sub == kBackOut) {
      // The pointer is on this popup or one further out: this one follows it as a move.
      POINT p;
      GetCursorPos(&p);
      // Still on a popup further out: pass kBackOut up, closing one level per return until the
      // pointer's own popup is reached.
      if (onOuterLevel(p)) {
        result = kBackOut;
        done = true;
      } else if (int again = rowAt(popup, p); again >= 0 && again != row) {
        // Clearing hot makes the posted move count as a change of row, so the row under the
        // pointer is highlighted and its submenu opened.
        state.hot = -1;
        PostMessageA(popup, WM_MOUSEMOVE, 0, 0);  // a posted message carries the pointer's place
      }
    } else if (sub >= 0) {
      result = sub;
      done = true;
    }
    return true;
  };
  // Acts on a row as a click does: a command row ends tracking with its id, a submenu row opens.
  // Rows out of range, such as -1 or -2, and rows that can't be selected do nothing.
  auto choose = [&](int row) {
    Menu *mm = menuOf(menu);
    if (!mm || row < 0 || row >= static_cast<int>(mm->items.size())) return false;
    const MenuItem it = mm->items[static_cast<size_t>(row)];
    if (!selectable(it)) return false;
    if (it.sub) return openSub(row);
    result = static_cast<int>(it.id);
    done = true;
    return true;
  };
  while (!done && IsWindow(popup)) {
    MSG msg;
    // WM_QUIT is posted again so that the application's own loop still sees it. result stays 0,
    // which closes the outer levels too.
    if (!GetMessageA(&msg, nullptr, 0, 0)) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    // GetMessageA takes messages for any window of the thread. The input cases use continue and so
    // never reach the focused window; other messages, such as paints and timers, are dispatched
    // and the program keeps running behind the menu.
    switch (msg.message) {
      case WM_KEYDOWN:
        switch (msg.wParam) {
          case VK_UP:
          case VK_DOWN:
            moveHot(popup, state, msg.wParam == VK_UP ? -1 : 1);
            if (notify) notifySelect(owner, menu, state.hot);
            break;
          case VK_RIGHT:
          case VK_RETURN: choose(state.hot); break;
          case VK_LEFT:
          case VK_ESCAPE:
            // Only this level ends: a parent popup takes -1 as a sign to resume its own loop.
            result = -1;
            done = true;
            break;
        }
        continue;
      case WM_CHAR:
      case WM_KEYUP:
        continue;
      case WM_MOUSEMOVE: {
        int row = rowAt(popup, msg.pt);
        if (row == -2 && onOuterLevel(msg.pt)) {
          result = kBackOut;
          done = true;
          continue;
        }
        // Only a change of row counts. After Escape closes a submenu, small moves on the same row
        // don't open it again.
        if (row >= 0 && row != state.hot) {
          state.hot = row;
          InvalidateRect(popup, nullptr, TRUE);
          // Paints the highlight now, before the owner is notified and a submenu's loop takes
          // over.
          UpdateWindow(popup);
          if (notify) notifySelect(owner, menu, row);
          // Resting on a submenu's row opens it, as a click would.
          if (IsWindow(popup)) openSub(row);
        }
        continue;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
        // A press on the row this submenu came from keeps it open, as the pointer resting there opened it.
        if (rowAt(popup, msg.pt) == -2 && !onOpenerRow(msg.pt)) {
          // On an outer popup the press hands over to that level; anywhere else 0 dismisses all of
          // them. The press is not passed on to the window under it.
          result = onOuterLevel(msg.pt) ? kBackOut : 0;
          done = true;
        }
        continue;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
        if (msg.message == WM_RBUTTONUP && !(flags & TPM_RIGHTBUTTON)) continue;
        // A release outside the popup gives row -2, which choose ignores. So letting go of the
        // button that opened the menu leaves it up.
        choose(rowAt(popup, msg.pt));
        continue;
    }
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  // Popped first, so back() is the parent's entry again when openSub resumes. The window must be
  // gone before the return, since it points at state on this stack.
  openLevels().pop_back();
  ReleaseCapture();
  DestroyWindow(popup);
  // Escape or Left at the top level dismisses; at a deeper one it goes back one level.
  return result;
}

}  // namespace

namespace {

constexpr int kTitlePadding = 6;

// The titles left to right, each its text's width and the padding on both sides.
std::vector<RECT> barTitles(const Menu &m, const RECT &bar) {
  // One rectangle per item, separators included, so an index here is also an index into m.items.
  // With bar.left 0 and a first text 25 wide, that title spans 0 to 25 + 2 * 6 = 37 and the next
  // starts at 37.
  std::vector<RECT> out;
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  int x = bar.left;
  for (const MenuItem &it : m.items) {
    SIZE size{0, 0};
    std::string shown;
    for (char c : it.text)
      if (c != '&') shown += c;
    if (!(it.type & MFT_SEPARATOR)) GetTextExtentPoint32A(screen, shown.c_str(), static_cast<int>(shown.size()), &size);
    const int width = (it.type & MFT_SEPARATOR) ? kTitlePadding : size.cx + 2 * kTitlePadding;
    out.push_back(RECT{x, bar.top, x + width, bar.bottom});
    x += width;
  }
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  return out;
}

}  // namespace

void paintMenuBar(HDC dc, HMENU menu, const RECT &bar) {
  HBRUSH face = CreateSolidBrush(GetSysColor(COLOR_MENU));
  // Filled before the lookup, so the strip is cleared even when the menu handle is dead.
  FillRect(dc, &bar, face);
  DeleteObject(face);
  Menu *m = menuOf(menu);
  if (!m) return;
  const std::vector<RECT> titles = barTitles(*m, bar);
  SetBkMode(dc, TRANSPARENT);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  for (size_t i = 0; i < titles.size(); ++i) {
    const MenuItem &it = m->items[i];
    if (it.type & MFT_SEPARATOR) continue;
    RECT r = titles[i];
    SetTextColor(dc, GetSysColor(selectable(it) ? COLOR_MENUTEXT : COLOR_GRAYTEXT));
    DrawTextA(dc, it.text.c_str(), -1, &r, DT_SINGLELINE | DT_VCENTER | DT_CENTER);
  }
  SelectObject(dc, old);
}

// x is in the same coordinates as bar. title is written only on a hit; separators and disabled
// titles count as misses and give -1.
int menuBarItemAt(HMENU menu, const RECT &bar, int x, RECT &title) {
  Menu *m = menuOf(menu);
  if (!m) return -1;
  const std::vector<RECT> titles = barTitles(*m, bar);
  for (size_t i = 0; i < titles.size(); ++i)
    if (x >= titles[i].left && x < titles[i].right && selectable(m->items[i])) {
      title = titles[i];
      return static_cast<int>(i);
    }
  return -1;
}

// Takes a press in screen coordinates, while bar is relative to the window's top left corner,
// hence the conversions both ways.
void trackMenuBar(HWND hwnd, HMENU menu, const RECT &bar, POINT screen) {
  RECT window;
  GetWindowRect(hwnd, &window);
  RECT title;
  const int i = menuBarItemAt(menu, bar, screen.x - window.left, title);
  Menu *m = menuOf(menu);
  if (i < 0 || !m) return;
  SendMessageA(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  // WM_INITMENU lets the owner rebuild the menu, so both the handle and the index are checked
  // again, and the item is copied for the nested tracking.
  if (!(m = menuOf(menu)) || static_cast<size_t>(i) >= m->items.size()) return;
  const MenuItem it = m->items[static_cast<size_t>(i)];
  if (!it.sub) {
    PostMessageA(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(it.id), 0), 0);
    return;
  }
  TPMPARAMS params{sizeof params, title};
  // The title's rectangle, now in screen coordinates, becomes the area placePopup flips around, so
  // the popup doesn't cover its title.
  OffsetRect(&params.rcExclude, window.left, window.top);
  TrackPopupMenuEx(it.sub, TPM_LEFTALIGN | TPM_TOPALIGN, window.left + title.left, window.top + title.bottom, hwnd, &params);
}

}  // namespace qvw

using namespace qvw;

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

// Destroys the submenus along with the menu. Menus attached to a window are not detached here.
BOOL DestroyMenu(HMENU menu) {
  std::lock_guard<std::recursive_mutex> g(registryLock());
  if (!menuOf(menu)) return FALSE;
  destroyTree(menu);
  return TRUE;
}

// Asks the table directly because menuOf would set the last error for a handle that is merely
// being tested.
BOOL IsMenu(HMENU menu) { return menus().live.count(reinterpret_cast<uintptr_t>(menu)) != 0; }

HMENU LoadMenuA(HINSTANCE, LPCSTR) {
  // No menu resources are carried: every menu is built in code.
  notBuilt("LoadMenuA");
  return nullptr;
}

HMENU GetMenu(HWND hwnd) {
  Window *w = liveWindow(hwnd);
  return w && !w->parent ? w->menu : nullptr;
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  Window *w = liveWindow(hwnd);
  // Child windows can't have a menu bar. A null menu is allowed and removes the bar.
  if (!w || w->parent || (menu && !menuOf(menu))) return FALSE;
  w->menu = menu;
  // SWP_FRAMECHANGED has the frame worked out again, as the bar's coming or going changes the room
  // left for the client area. The previous menu is not destroyed.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

HMENU GetSystemMenu(HWND hwnd, BOOL revert) {
  static std::map<HWND, HMENU> systemMenus;
  if (!liveWindow(hwnd)) return nullptr;
  // One menu per window, made on first request. revert destroys it and returns null, and the next
  // plain call builds a fresh one.
  HMENU &menu = systemMenus[hwnd];
  // Also drops a handle whose menu the caller has destroyed in the meantime.
  if (menu && (revert || !menuOf(menu))) {
    if (menuOf(menu)) DestroyMenu(menu);
    menu = nullptr;
  }
  if (revert) return nullptr;
  if (!menu) {
    menu = CreatePopupMenu();
    AppendMenuA(menu, MF_STRING, SC_CLOSE, "Close");
  }
  return menu;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!liveWindow(hwnd)) return FALSE;
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
  return TRUE;
}

// Answers only for the menu bar of a top-level window, in screen coordinates; popups have no
// rectangle here.
BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT item, LPRECT rect) {
  Window *w = liveWindow(hwnd);
  Menu *m = menuOf(menu);
  if (!w || w->parent || w->menu != menu || !m || !rect || item >= m->items.size()) return FALSE;
  // The bar is the strip directly above the client area: with a client top of 50 and a menu height
  // of 20 it runs from y 30 to 50.
  const RECT bar{w->client.left, w->client.top - metric(SM_CYMENU), w->client.right, w->client.top};
  RECT r = barTitles(*m, bar)[item];
  RECT window;
  GetWindowRect(hwnd, &window);
  OffsetRect(&r, window.left, window.top);
  *rect = r;
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  Menu *m = menuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
  Menu *m = menuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

UINT GetMenuItemID(HMENU menu, int position) {
  Menu *m = menuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem &it = m->items[static_cast<size_t>(position)];
  // Popup items report -1 although their id field holds the submenu's handle value.
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  Menu *owner;
  size_t i;
  if (!locate(menu, item, flags & MF_BYPOSITION, owner, i)) return static_cast<UINT>(-1);
  const MenuItem &it = owner->items[i];
  UINT f = stateFlags(it);
  // A popup item carries its submenu's item count from bit 8 up: three items and no other flags
  // give 0x300 | 0x10 = 0x310.
  if (it.sub) f |= static_cast<UINT>(GetMenuItemCount(it.sub)) << 8;
  return f;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  // Position -1 takes the append path of insertAt.
  return insertAt(menu, static_cast<UINT>(-1), true, fromFlags(flags, idOrPopup, text));
}

BOOL InsertMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  return insertAt(menu, item, flags & MF_BYPOSITION, fromFlags(flags, idOrPopup, text));
}

BOOL ModifyMenuA(HMENU menu, UINT item, UINT flags, UINT_PTR idOrPopup, LPCSTR text) {
  Menu *owner;
  size_t i;
  if (!locate(menu, item, flags & MF_BYPOSITION, owner, i)) return FALSE;
  // The item is rebuilt from scratch, so earlier check mark bitmaps, data and state don't survive
  // the change.
  MenuItem it = fromFlags(flags, idOrPopup, text);
  // A popup replaced by something else is destroyed, as the menu owned it.
  HMENU old = owner->items[i].sub;
  owner->items[i] = std::move(it);
  // Passing the same submenu again, say to change only its text, must not destroy it.
  if (old && old != owner->items[i].sub) destroyTree(old);
  return TRUE;
}

namespace {

// Copies just the fields named in fMask. A dead submenu handle fails after earlier fields were
// already written, so callers pass a temporary item and discard it on failure.
bool applyInfo(MenuItem &it, const MENUITEMINFOA &mi) {
  // MIIM_TYPE sets type and content together, while MIIM_FTYPE, MIIM_STRING and MIIM_BITMAP set
  // them one by one. The single ones run later and win if both are given.
  if (mi.fMask & MIIM_TYPE) {
    it.type = mi.fType;
    if (mi.fType & MFT_BITMAP)
      it.bitmap = reinterpret_cast<HBITMAP>(mi.dwTypeData);
    else if (!(mi.fType & (MFT_SEPARATOR | MFT_OWNERDRAW)))
      it.text = mi.dwTypeData ? mi.dwTypeData : "";
  }
  if (mi.fMask & MIIM_FTYPE) it.type = mi.fType;
  if (mi.fMask & MIIM_STRING) it.text = mi.dwTypeData ? mi.dwTypeData : "";
  if (mi.fMask & MIIM_BITMAP) it.bitmap = mi.hbmpItem;
  if (mi.fMask & MIIM_STATE) it.state = mi.fState;
  if (mi.fMask & MIIM_ID) it.id = mi.wID;
  if (mi.fMask & MIIM_SUBMENU) {
    if (mi.hSubMenu && !menuOf(mi.hSubMenu)) return false;
    it.sub = mi.hSubMenu;
  }
  if (mi.fMask & MIIM_CHECKMARKS) {
    it.checked = mi.hbmpChecked;
    it.unchecked = mi.hbmpUnchecked;
  }
  if (mi.fMask & MIIM_DATA) it.data = mi.dwItemData;
  return true;
}

// Only the full structure size is accepted; a null pointer or another cbSize sets
// ERROR_INVALID_PARAMETER.
bool infoSizeOk(const MENUITEMINFOA *info) {
  if (info && info->cbSize == sizeof(MENUITEMINFOA)) return true;
  setLastError(ERROR_INVALID_PARAMETER);
  return false;
}

}  // namespace

BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  if (!infoSizeOk(info)) return FALSE;
  MenuItem it;
  if (!applyInfo(it, *info)) return FALSE;
  return insertAt(menu, item, byPosition, std::move(it));
}

BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  if (!infoSizeOk(info)) return FALSE;
  Menu *owner;
  size_t i;
  if (!locate(menu, item, byPosition, owner, i)) return FALSE;
  // Edited as a copy, so a failing applyInfo leaves the item as it was. A submenu replaced this
  // way stays alive, unlike in ModifyMenuA.
  MenuItem copy = owner->items[i];
  if (!applyInfo(copy, *info)) return FALSE;
  owner->items[i] = std::move(copy);
  return TRUE;
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  if (!infoSizeOk(info)) return FALSE;
  Menu *owner;
  size_t i;
  if (!locate(menu, item, byPosition, owner, i)) return FALSE;
  const MenuItem &it = owner->items[i];
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_CHECKMARKS) {
    info->hbmpChecked = it.checked;
    info->hbmpUnchecked = it.unchecked;
  }
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    // cch is the buffer size on entry, terminator included, and the full text length on return.
    // "Save As" with cch 5 gives "Save" and cch 7. A null dwTypeData asks for the length alone.
    if (info->dwTypeData && info->cch > 0) {
      size_t n = std::min<size_t>(it.text.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, it.text.data(), n);
      info->dwTypeData[n] = 0;
    }
    info->cch = static_cast<UINT>(it.text.size());
  }
  return TRUE;
}

namespace {

BOOL removeItem(HMENU menu, UINT item, UINT flags, bool destroy) {
  Menu *owner;
  size_t i;
  if (!locate(menu, item, flags & MF_BYPOSITION, owner, i)) return FALSE;
  // Read before the erase, which invalidates the item. Without destroy the submenu stays valid and
  // can be inserted elsewhere.
  HMENU sub = owner->items[i].sub;
  owner->items.erase(owner->items.begin() + static_cast<ptrdiff_t>(i));
  if (destroy && sub) destroyTree(sub);
  return TRUE;
}

}  // namespace

BOOL DeleteMenu(HMENU menu, UINT item, UINT flags) { return removeItem(menu, item, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT item, UINT flags) { return removeItem(menu, item, flags, false); }

// Returns the previous check state, MF_CHECKED or 0, and -1 when the item is not found.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  Menu *owner;
  size_t i;
  if (!locate(menu, item, check & MF_BYPOSITION, owner, i)) return static_cast<DWORD>(-1);
  UINT &s = owner->items[i].state;
  DWORD old = s & MF_CHECKED;
  s = (s & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  Menu *owner;
  size_t i;
  // Not FALSE, because 0 already means the item was enabled before.
  if (!locate(menu, item, enable & MF_BYPOSITION, owner, i)) return -1;
  UINT &s = owner->items[i].state;
  BOOL old = static_cast<BOOL>(s & (MF_GRAYED | MF_DISABLED));
  // MF_ENABLED is 0, so passing it clears both bits.
  s = (s & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

// Looks at this menu's own items only, not into popups. With first 100, last 102 and check 101,
// item 101 gets the mark and 100 and 102 lose theirs; items outside the range are untouched.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  Menu *m = menuOf(menu);
  if (!m) return FALSE;
  bool found = false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    UINT key = (flags & MF_BYPOSITION) ? static_cast<UINT>(i) : m->items[i].id;
    if (key < first || key > last) continue;
    MenuItem &it = m->items[i];
    if (key == check) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MF_CHECKED;
    }
  }
  return found;
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  Menu *owner;
  size_t i;
  if (!locate(menu, item, flags & MF_BYPOSITION, owner, i)) return 0;
  const std::string &t = owner->items[i].text;
  // Without a buffer the full length is returned; with one, the number of characters copied. "Save
  // As" into a size of 5 gives "Save" and 4.
  if (!buffer || size <= 0) return static_cast<int>(t.size());
  size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS *params) {
  // menuOf has already set the error for a bad menu, so only a bad owner needs its own.
  if (!menuOf(menu) || !IsWindow(owner)) {
    if (IsMenu(menu)) setLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const bool notify = !(flags & TPM_NONOTIFY);
  int cmd = 0;
  if (notify) SendMessageA(owner, WM_ENTERMENULOOP, TRUE, 0);
  if (menus().chooser) {
    if (notify && IsWindow(owner)) SendMessageA(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    // Copied before the call, so a chooser that installs another one doesn't destroy itself while
    // running.
    auto chooser = menus().chooser;
    cmd = static_cast<int>(chooser(menu, POINT{x, y}, flags));
  } else {
    // A headless process has nobody to choose: the menu is dismissed.
    HWND top = GetAncestor(owner, GA_ROOT);
    if (IsWindow(owner) && winDriverHasNativeWindow(top ? top : owner))
      cmd = std::max(0, trackLevel(menu, POINT{x, y}, flags, owner, notify, params ? &params->rcExclude : nullptr));
  }
  if (notify && IsWindow(owner)) {
    // The menu closed: no row is hot any more.
    SendMessageA(owner, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
    SendMessageA(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  // With TPM_RETURNCMD the caller gets the id and no WM_COMMAND is sent. Otherwise the command is
  // posted, so the owner handles it after this call has returned.
  if (flags & TPM_RETURNCMD) return cmd;
  if (cmd && IsWindow(owner)) PostMessageA(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(cmd), 0), 0);
  return cmd != 0;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT *) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

// An empty function brings back the built-in popup tracking.
void winDriverSetMenuChooser(std::function<UINT(HMENU, POINT, UINT)> chooser) { menus().chooser = std::move(chooser); }
