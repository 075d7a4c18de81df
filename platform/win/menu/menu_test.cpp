#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// File (10 Open, 11 Save, separator, Recent > (20 a, 21 b > (30 deep))), 12 Quit.
struct Tree {
  HMENU root = CreatePopupMenu(), recent = CreatePopupMenu(), deeper = CreatePopupMenu();
  Tree() {
    AppendMenuA(deeper, MF_STRING, 30, "Deep");
    AppendMenuA(recent, MF_STRING, 20, "a.qv");
    AppendMenuA(recent, MF_POPUP, reinterpret_cast<UINT_PTR>(deeper), "More");
    AppendMenuA(root, MF_STRING, 10, "&Open");
    AppendMenuA(root, MF_STRING, 11, "&Save");
    AppendMenuA(root, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(root, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent");
    AppendMenuA(root, MF_STRING, 12, "&Quit");
  }
  ~Tree() { DestroyMenu(root); }
};

TEST(Menu, ItemsByPositionAndByCommandThroughPopups) {
  Tree t;
  EXPECT_EQ(GetMenuItemCount(t.root), 5);
  EXPECT_EQ(GetSubMenu(t.root, 3), t.recent);
  EXPECT_EQ(GetMenuItemID(t.root, 3), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemID(t.root, 4), 12u);
  char buf[32];
  EXPECT_EQ(GetMenuStringA(t.root, 30, buf, sizeof buf, MF_BYCOMMAND), 4);
  EXPECT_STREQ(buf, "Deep");
  EXPECT_EQ(CheckMenuItem(t.root, 1, MF_BYPOSITION | MF_CHECKED), 0u);
  EXPECT_EQ(GetMenuState(t.root, 11, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(EnableMenuItem(t.root, 30, MF_BYCOMMAND | MF_GRAYED), FALSE);
  EXPECT_EQ(GetMenuState(t.deeper, 0, MF_BYPOSITION) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(t.root, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(CheckMenuItem(t.root, 99, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));

  InsertMenuA(t.root, 11, MF_BYCOMMAND | MF_STRING, 13, "Save &as");
  EXPECT_EQ(GetMenuItemID(t.root, 1), 13u);
  ModifyMenuA(t.root, 0, MF_BYPOSITION | MF_STRING, 14, "Open again");
  EXPECT_EQ(GetMenuItemID(t.root, 0), 14u);

  MENUITEMINFOA mi{};
  mi.cbSize = sizeof mi;
  mi.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_BITMAP;
  mi.wID = 15;
  mi.dwItemData = 0xBEEF;
  mi.hbmpItem = HBMMENU_MBAR_CLOSE;
  mi.dwTypeData = const_cast<char *>("Close");
  ASSERT_TRUE(InsertMenuItemA(t.root, 0, TRUE, &mi));
  MENUITEMINFOA got{};
  got.cbSize = sizeof got;
  got.fMask = MIIM_STRING | MIIM_ID | MIIM_DATA | MIIM_BITMAP | MIIM_SUBMENU;
  got.dwTypeData = buf;
  got.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfoA(t.root, 15, FALSE, &got));
  EXPECT_STREQ(buf, "Close");
  EXPECT_EQ(got.dwItemData, 0xBEEFu);
  EXPECT_EQ(got.hbmpItem, HBMMENU_MBAR_CLOSE);
  EXPECT_EQ(got.hSubMenu, nullptr);
  got.cbSize = 12;
  EXPECT_FALSE(GetMenuItemInfoA(t.root, 15, FALSE, &got));
}

TEST(Menu, RemoveKeepsThePopupAndDeleteDestroysIt) {
  Tree t;
  ASSERT_TRUE(RemoveMenu(t.root, 3, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(t.recent));
  EXPECT_EQ(GetMenuItemCount(t.root), 4);
  AppendMenuA(t.root, MF_POPUP, reinterpret_cast<UINT_PTR>(t.recent), "Recent");
  ASSERT_TRUE(DeleteMenu(t.root, 4, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(t.recent));
  EXPECT_FALSE(IsMenu(t.deeper));
  EXPECT_EQ(GetMenuItemCount(t.recent), -1);
  EXPECT_FALSE(DeleteMenu(t.root, 77, MF_BYCOMMAND));
  HMENU lone = CreateMenu();
  EXPECT_TRUE(DestroyMenu(lone));
  EXPECT_FALSE(DestroyMenu(lone));
}

int g_menuNotes = 0;

LRESULT recordCommand(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_ENTERMENULOOP || m == WM_INITMENUPOPUP || m == WM_EXITMENULOOP) ++g_menuNotes;
  if (m == WM_COMMAND) SetWindowLongPtrA(h, GWLP_USERDATA, static_cast<LONG_PTR>(w));
  return DefWindowProcA(h, m, w, l);
}

TEST(Menu, TrackingReturnsTheChoosersItemOrPostsIt) {
  Tree t;
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recordCommand;
  wc.lpszClassName = "QvMenuTestOwner";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowExA(0, "QvMenuTestOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  POINT seen{};
  winDriverSetMenuChooser([&](HMENU m, POINT p, UINT) {
    seen = p;
    EXPECT_EQ(m, t.root);
    return 30u;
  });
  g_menuNotes = 0;
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD | TPM_RIGHTBUTTON, 40, 50, owner, nullptr), 30);
  EXPECT_EQ(seen.x, 40);
  EXPECT_EQ(g_menuNotes, 3);  // enter, the popup's initialisation, exit
  g_menuNotes = 0;
  TrackPopupMenuEx(t.root, TPM_RETURNCMD | TPM_NONOTIFY, 40, 50, owner, nullptr);
  EXPECT_EQ(g_menuNotes, 0);
  EXPECT_EQ(GetWindowLongPtrA(owner, GWLP_USERDATA), 0);
  EXPECT_TRUE(TrackPopupMenu(t.root, 0, 1, 2, 0, owner, nullptr));
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(GetWindowLongPtrA(owner, GWLP_USERDATA), 30);
  winDriverSetMenuChooser([](HMENU, POINT, UINT) { return 0u; });
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 0, 0, owner, nullptr), 0);
  winDriverSetMenuChooser(nullptr);
  DestroyWindow(owner);
}

int popupsOf(HWND sameThread) {
  int n = 0;
  EnumThreadWindows(
      GetWindowThreadProcessId(sameThread, nullptr),
      [](HWND h, LPARAM count) {
        char cls[16];
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) == "#32768") ++*reinterpret_cast<int *>(count);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&n));
  return n;
}

TEST(Menu, TheTrackingLoopTakesKeysAndLeavesNoPopupBehind) {
  Tree t;
  EnableMenuItem(t.root, 11, MF_BYCOMMAND | MF_GRAYED);
  HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  if (!winDriverHasNativeWindow(owner)) {
    DestroyWindow(owner);
    GTEST_SKIP() << "no native windows";
  }
  // Keys as they reach the loop: messages of the thread, whichever window has the focus.
  auto keys = [&](std::initializer_list<int> vks) {
    for (int vk : vks) {
      PostMessageA(owner, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
      PostMessageA(owner, WM_KEYUP, static_cast<WPARAM>(vk), 0);
    }
  };
  // Down reaches Open; a greyed item cannot be chosen, so Return on Save does nothing and Escape leaves.
  keys({VK_DOWN, VK_RETURN});
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 10, 10, owner, nullptr), 10);
  keys({VK_DOWN, VK_DOWN, VK_RETURN, VK_ESCAPE});
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 10, 10, owner, nullptr), 0);
  // Up from the top wraps to Quit; Right enters Recent, then More, down to Deep.
  keys({VK_UP, VK_RETURN});
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 10, 10, owner, nullptr), 12);
  keys({VK_UP, VK_UP, VK_RIGHT, VK_DOWN, VK_DOWN, VK_RIGHT, VK_DOWN, VK_RETURN});
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 10, 10, owner, nullptr), 30);
  // Left closes the submenu only.
  keys({VK_UP, VK_UP, VK_RIGHT, VK_LEFT, VK_DOWN, VK_RETURN});
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 10, 10, owner, nullptr), 12);
  EXPECT_EQ(popupsOf(owner), 0);
  DestroyWindow(owner);
}

}  // namespace

namespace {

// Whether a row of the window's surface holds pixels of another colour than its first, between x0 and x1.
bool rowHasInk(HWND top, int y, int x0, int x1) {
  WinSurfacePixels s{};
  if (!winDriverSurface(top, &s) || y < 0 || y >= s.height) return false;
  const uint32_t *row = s.pixels + static_cast<ptrdiff_t>(y) * s.stride;
  for (int x = x0; x < x1 && x < s.width; ++x)
    if ((row[x] & 0xFFFFFF) != (row[x0] & 0xFFFFFF)) return true;
  return false;
}

}  // namespace

TEST(Menu, TheMenuBarLiesBelowTheCaptionAndOpensItsPopups) {
  Tree t;
  HMENU bar = CreateMenu();
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(t.root), "&File");
  AppendMenuA(bar, MF_STRING, 77, "&Help");
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recordCommand;
  wc.lpszClassName = "QvMenuBarTestFrame";
  RegisterClassExA(&wc);
  HWND frame = CreateWindowExA(0, "QvMenuBarTestFrame", "Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 300, 200,
                               nullptr, bar, nullptr, nullptr);
  ASSERT_TRUE(frame);
  UpdateWindow(frame);
  RECT window, client;
  GetWindowRect(frame, &window);
  GetClientRect(frame, &client);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  const int menuHeight = GetSystemMetrics(SM_CYMENU);
  const int barY = origin.y - menuHeight / 2, captionY = origin.y - menuHeight - GetSystemMetrics(SM_CYCAPTION) / 2;
  const auto hit = [&](int x, int y) { return SendMessageA(frame, WM_NCHITTEST, 0, MAKELPARAM(x, y)); };
  EXPECT_EQ(hit(origin.x + 10, barY), HTMENU);
  EXPECT_EQ(hit(origin.x + 60, captionY), HTCAPTION);
  EXPECT_EQ(hit(origin.x + 10, origin.y + 5), HTCLIENT);
  // The titles are drawn in the bar; the caption keeps its place above it.
  RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_TRUE(rowHasInk(frame, barY - window.top, origin.x - window.left, origin.x - window.left + 60));
  EXPECT_TRUE(rowHasInk(frame, captionY - window.top, origin.x - window.left, origin.x - window.left + 60));

  // A press on "File" tracks its popup under the title; the choice arrives as a command.
  HMENU opened = nullptr;
  POINT at{};
  winDriverSetMenuChooser([&](HMENU m, POINT p, UINT) {
    opened = m;
    at = p;
    return 11u;
  });
  SendMessageA(frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(origin.x + 10, barY));
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(opened, t.root);
  EXPECT_EQ(at.y, origin.y);
  EXPECT_LE(at.x, origin.x + 10);
  EXPECT_EQ(GetWindowLongPtrA(frame, GWLP_USERDATA), 11);
  winDriverSetMenuChooser(nullptr);

  // A title without a popup sends its own command; a press right of the titles sends nothing.
  RECT help;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 1, &help));
  SendMessageA(frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(help.left + 2, barY));
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(GetWindowLongPtrA(frame, GWLP_USERDATA), 77);
  SetWindowLongPtrA(frame, GWLP_USERDATA, 0);
  SendMessageA(frame, WM_NCLBUTTONDOWN, HTMENU, MAKELPARAM(origin.x + client.right - 3, barY));
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(GetWindowLongPtrA(frame, GWLP_USERDATA), 0);
  RemoveMenu(bar, 0, MF_BYPOSITION);  // the tree frees the File popup itself
  DestroyWindow(frame);
}

namespace {

DWORD g_menuThread = 0;  // the thread the menus are tracked on
HWND g_menuOwner = nullptr;

// A hand on the menus while one is tracked: each timer tick runs the next step. Once the steps are
// done it presses Escape, so that a menu that did not do as told closes and the test fails.
struct Hand {
  static inline std::vector<std::function<void()>> steps;
  static inline size_t next = 0;
  static void tick(HWND, UINT, UINT_PTR, DWORD) {
    if (next < steps.size())
      steps[next++]();
    else
      PostMessageA(g_menuOwner, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  explicit Hand(std::vector<std::function<void()>> s) {
    steps = std::move(s);
    next = 0;
    timer = SetTimer(nullptr, 0, 10, tick);
  }
  ~Hand() {
    KillTimer(nullptr, timer);
    MSG m;
    while (PeekMessageA(&m, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE)) {
    }
  }
  UINT_PTR timer = 0;
};

// The open popups, outermost first.
std::vector<RECT> openPopups() {
  std::vector<HWND> found;
  EnumThreadWindows(
      g_menuThread,
      [](HWND h, LPARAM out) {
        char cls[16];
        GetClassNameA(h, cls, sizeof cls);
        if (std::string(cls) == "#32768" && IsWindowVisible(h)) reinterpret_cast<std::vector<HWND> *>(out)->push_back(h);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&found));
  std::sort(found.begin(), found.end());  // handles grow: the first made is the outermost
  std::vector<RECT> out;
  for (HWND h : found) {
    RECT r;
    GetWindowRect(h, &r);
    out.push_back(r);
  }
  return out;
}

// The middle of a row of an open popup of the given item count.
POINT rowPoint(const RECT &popup, int row, int items) {
  const int h = (popup.bottom - popup.top - 2) / items;
  return POINT{popup.left + 30, popup.top + 1 + row * h + h / 2};
}

struct NativeOwner {
  HWND hwnd = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  NativeOwner() {
    g_menuThread = GetWindowThreadProcessId(hwnd, nullptr);
    g_menuOwner = hwnd;
  }
  ~NativeOwner() { DestroyWindow(hwnd); }
  bool native() const { return winDriverHasNativeWindow(hwnd); }
};

TEST(Menu, SubmenusOpenOnHoverAndCloseWhenThePointerGoesBack) {
  Tree t;
  NativeOwner owner;
  if (!owner.native()) GTEST_SKIP() << "no native windows";
  std::vector<size_t> open;
  auto at = [](size_t level, int row, int items) {
    std::vector<RECT> p = openPopups();
    if (level < p.size()) winInjectMouseMove(rowPoint(p[level], row, items));
  };
  Hand hand({
      [&] { at(0, 3, 5); },  // rest on Recent
      [&] { open.push_back(openPopups().size()), at(1, 1, 2); },  // then on More inside it
      [&] { open.push_back(openPopups().size()), at(0, 0, 5); },  // back up to Open
      [&] { open.push_back(openPopups().size()), at(0, 3, 5); },
      [&] { open.push_back(openPopups().size()), at(1, 0, 2); },
      [&] {
        POINT p;
        GetCursorPos(&p);
        winInjectMouseButton(VK_LBUTTON, true, p);
        winInjectMouseButton(VK_LBUTTON, false, p);
      },
  });
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 200, 200, owner.hwnd, nullptr), 20);
  EXPECT_EQ(open, (std::vector<size_t>{2, 3, 1, 2}));
  EXPECT_TRUE(openPopups().empty());
}

// A click on the row whose submenu the pointer already opened keeps that submenu open, and
// clicking into the submenu then chooses from it.
TEST(Menu, AClickOnAnOpenSubmenusRowKeepsItOpen) {
  Tree t;
  NativeOwner owner;
  if (!owner.native()) GTEST_SKIP() << "no native windows";
  std::vector<size_t> open;
  auto click = [] {
    POINT p;
    GetCursorPos(&p);
    winInjectMouseButton(VK_LBUTTON, true, p);
    winInjectMouseButton(VK_LBUTTON, false, p);
  };
  auto at = [](size_t level, int row, int items) {
    std::vector<RECT> p = openPopups();
    if (level < p.size()) winInjectMouseMove(rowPoint(p[level], row, items));
  };
  Hand hand({
      [&] { at(0, 3, 5); },                             // rest on Recent: it opens
      [&] { open.push_back(openPopups().size()), click(); },  // then click it
      [&] { open.push_back(openPopups().size()), at(1, 1, 2); },  // More inside it, opened
      [&] { open.push_back(openPopups().size()), at(1, 1, 2), click(); },  // and clicked too
      [&] { open.push_back(openPopups().size()), at(1, 0, 2); },
      click,
  });
  EXPECT_EQ(TrackPopupMenuEx(t.root, TPM_RETURNCMD, 200, 200, owner.hwnd, nullptr), 20);
  EXPECT_EQ(open, (std::vector<size_t>{2, 2, 3, 3}));
  EXPECT_TRUE(openPopups().empty());
}

std::vector<WPARAM> g_selected;

LRESULT recordSelect(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_MENUSELECT) g_selected.push_back(w);
  return DefWindowProcA(h, m, w, l);
}

TEST(Menu, ThePointerOnARowTellsTheOwnerTheItemsIdOrItsSubmenusRowWithItsFlags) {
  Tree t;
  EnableMenuItem(t.root, 11, MF_BYCOMMAND | MF_GRAYED);
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = recordSelect;
  wc.lpszClassName = "QvMenuSelectOwner";
  RegisterClassExA(&wc);
  HWND owner = CreateWindowExA(0, "QvMenuSelectOwner", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  if (!winDriverHasNativeWindow(owner)) {
    DestroyWindow(owner);
    GTEST_SKIP() << "no native windows";
  }
  g_menuThread = GetWindowThreadProcessId(owner, nullptr);
  g_menuOwner = owner;
  g_selected.clear();
  auto at = [](int row) {
    std::vector<RECT> p = openPopups();
    if (!p.empty()) winInjectMouseMove(rowPoint(p[0], row, 5));
  };
  {
    Hand hand({[&] { at(0); }, [&] { at(1); }, [&] { at(3); }});
    TrackPopupMenuEx(t.root, TPM_RETURNCMD, 200, 200, owner, nullptr);
  }
  DestroyWindow(owner);
  ASSERT_GE(g_selected.size(), 3u);
  EXPECT_EQ(g_selected[0], MAKEWPARAM(10, MF_HILITE)) << "a command: its id";
  EXPECT_EQ(g_selected[1], MAKEWPARAM(11, MF_GRAYED | MF_HILITE)) << "a greyed command says so";
  EXPECT_EQ(g_selected[2], MAKEWPARAM(3, MF_POPUP | MF_HILITE)) << "a submenu: its row";
}

// A popup that would leave the monitor opens to the other side of its point, and a submenu to the
// other side of its parent.
TEST(Menu, PopupsTurnToStayOnTheMonitor) {
  Tree t;
  NativeOwner owner;
  if (!owner.native()) GTEST_SKIP() << "no native windows";
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &mi));
  const RECT m = mi.rcMonitor;
  const struct {
    const char *where;
    POINT at;
    bool left, up;  // expected to open leftwards of the point, upwards of it
  } cases[] = {
      {"open space", {m.left + 100, m.top + 100}, false, false},
      {"near the bottom", {m.left + 100, m.bottom - 20}, false, true},
      {"near the right", {m.right - 20, m.top + 100}, true, false},
      {"in the corner", {m.right - 5, m.bottom - 5}, true, true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where);
    std::vector<RECT> seen;
    Hand hand({
        [&] { seen = openPopups(); PostMessageA(owner.hwnd, WM_KEYDOWN, VK_ESCAPE, 0); },
    });
    TrackPopupMenuEx(t.root, TPM_RETURNCMD, c.at.x, c.at.y, owner.hwnd, nullptr);
    ASSERT_EQ(seen.size(), 1u);
    const RECT &r = seen[0];
    EXPECT_EQ(c.left ? r.right : r.left, c.at.x);
    EXPECT_EQ(c.up ? r.bottom : r.top, c.at.y);
    EXPECT_GE(r.left, m.left);
    EXPECT_LE(r.bottom, m.bottom);
  }
  // Near the right edge the submenu opens on the left of its parent, along the row it came from.
  std::vector<RECT> seen;
  Hand hand({
      [&] { winInjectMouseMove(rowPoint(openPopups()[0], 3, 5)); },
      [&] { seen = openPopups(); PostMessageA(owner.hwnd, WM_KEYDOWN, VK_ESCAPE, 0); },
      [&] { PostMessageA(owner.hwnd, WM_KEYDOWN, VK_ESCAPE, 0); },
  });
  TrackPopupMenuEx(t.root, TPM_RETURNCMD, m.right - 250, m.top + 100, owner.hwnd, nullptr);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].right, seen[0].left);
  EXPECT_EQ(seen[1].top, seen[0].top + 3 * ((seen[0].bottom - seen[0].top - 2) / 5));
}

// Shortcut texts after a tab stand in a column of their own, and the popup is wide enough for them.
TEST(Menu, PopupsAreMeasuredToHoldTheirShortcuts) {
  HMENU menu = CreatePopupMenu();
  AppendMenuA(menu, MF_STRING, 1, "&Save a copy of the page as\tCtrl+Alt+Shift+PageDown");
  AppendMenuA(menu, MF_STRING, 2, "Quit\tCtrl+Q");
  NativeOwner owner;
  if (!owner.native()) {
    DestroyMenu(menu);
    GTEST_SKIP() << "no native windows";
  }
  HDC screen = GetDC(nullptr);
  HGDIOBJ old = SelectObject(screen, GetStockObject(DEFAULT_GUI_FONT));
  SIZE label{}, keys{};
  GetTextExtentPoint32A(screen, "Save a copy of the page as", 26, &label);
  GetTextExtentPoint32A(screen, "Ctrl+Alt+Shift+PageDown", 23, &keys);
  SelectObject(screen, old);
  ReleaseDC(nullptr, screen);
  RECT r{};
  int lastInk = -1;
  Hand hand({
      [&] {
        std::vector<RECT> p = openPopups();
        if (p.empty()) return;
        r = p[0];
        // The rightmost dark pixel of the first row.
        HWND popup = WindowFromPoint(POINT{r.left + 5, r.top + 5});
        WinSurfacePixels s{};
        if (popup && winDriverSurface(popup, &s))
          for (int y = 1; y < 21 && y < s.height; ++y)
            for (int x = 0; x < s.width - 1; ++x)
              if ((s.pixels[static_cast<ptrdiff_t>(y) * s.stride + x] & 0xFF) < 0x60) lastInk = std::max(lastInk, x);
        PostMessageA(owner.hwnd, WM_KEYDOWN, VK_ESCAPE, 0);
      },
  });
  TrackPopupMenuEx(menu, TPM_RETURNCMD, 50, 50, owner.hwnd, nullptr);
  DestroyMenu(menu);
  EXPECT_GE(r.right - r.left, label.cx + keys.cx + 20);
  EXPECT_GT(lastInk, label.cx + 20);                // the shortcut stands right of the label
  EXPECT_LT(lastInk, r.right - r.left - 2);         // and ends inside the popup
}

}  // namespace
