/*
 * Checks window management through the Win32 calls themselves: message order during creation,
 * activation and destruction, handle lifetime, z-order, ownership, window data, geometry, monitor
 * setup and rectangle arithmetic. Tests that need windows make them through a MsgLog, which
 * records their messages under the name given at creation. A test then compares a filtered trace
 * with the expected sequence, usually clearing the log first so that only the next call is
 * measured. Setting the log's hook lets a test answer a message or edit its data before normal
 * handling. The monitor test changes driver-wide settings, so it ends by setting up a plain single
 * monitor.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

using Trace = std::vector<std::string>;

// Selects which messages a trace keeps, not their order. The show sequence below proves it:
// WM_WINDOWPOSCHANGED comes after WM_SETFOCUS there, though it stands earlier in this list.
const std::vector<UINT> kLifeCycle = {WM_GETMINMAXINFO, WM_NCCREATE,       WM_NCCALCSIZE,        WM_CREATE,
                                      WM_SIZE,          WM_MOVE,           WM_PARENTNOTIFY,      WM_SHOWWINDOW,
                                      WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_NCACTIVATE, WM_ACTIVATE,
                                      WM_SETFOCUS,      WM_KILLFOCUS,      WM_DESTROY,           WM_NCDESTROY};

TEST(Window, CreationShowAndDestroyArriveInOrder) {
  MsgLog log;
  HWND top = log.create("top", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200);
  ASSERT_TRUE(top);
  EXPECT_EQ(log.trace(kLifeCycle), (Trace{"top:GETMINMAXINFO", "top:NCCREATE", "top:NCCALCSIZE", "top:CREATE",
                                          "top:SIZE", "top:MOVE"}));
  log.clear();
  ShowWindow(top, SW_SHOW);
  // Activation and focus are nested inside the position change: WM_WINDOWPOSCHANGED arrives only
  // after the window has become active and taken the focus.
  EXPECT_EQ(log.trace(kLifeCycle), (Trace{"top:SHOWWINDOW", "top:WINDOWPOSCHANGING", "top:NCACTIVATE", "top:ACTIVATE",
                                          "top:SETFOCUS", "top:WINDOWPOSCHANGED"}));
  EXPECT_EQ(GetActiveWindow(), top);
  EXPECT_EQ(GetFocus(), top);

  log.clear();
  HWND child = log.create("child", WS_CHILD | WS_VISIBLE, 5, 5, 50, 40, top, 7);
  ASSERT_TRUE(child);
  // One log covers both windows, so the parent's WM_PARENTNOTIFY can be placed exactly: after the
  // child has its size and position, but before it is shown. A child gets no WM_GETMINMAXINFO
  // here, unlike the overlapped window above.
  EXPECT_EQ(log.trace(kLifeCycle),
            (Trace{"child:NCCREATE", "child:NCCALCSIZE", "child:CREATE", "child:SIZE", "child:MOVE", "top:PARENTNOTIFY",
                   "child:SHOWWINDOW", "child:WINDOWPOSCHANGING", "child:WINDOWPOSCHANGED"}));
  HWND grand = log.create("grand", WS_CHILD | WS_VISIBLE, 1, 1, 10, 10, child, 8);
  ASSERT_TRUE(grand);

  log.clear();
  EXPECT_TRUE(DestroyWindow(top));
  // WM_DESTROY goes parent first, WM_NCDESTROY children first.
  EXPECT_EQ(log.trace({WM_DESTROY, WM_NCDESTROY}), (Trace{"top:DESTROY", "child:DESTROY", "grand:DESTROY",
                                                          "grand:NCDESTROY", "child:NCDESTROY", "top:NCDESTROY"}));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(child));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST(Window, CreateFailsCleanlyWhenCreateAnswersMinusOne) {
  MsgLog log;
  // Returning true makes *r the message's result; returning false leaves the message to normal
  // handling. The message is logged either way, so CREATE still shows in the trace below.
  log.hook = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT *r) {
    if (msg != WM_CREATE) return false;
    *r = -1;
    return true;
  };
  HWND h = log.create("bad", WS_POPUP, 0, 0, 10, 10);
  EXPECT_EQ(h, nullptr);
  // A refused WM_CREATE still runs the full teardown, so a window procedure can free in
  // WM_NCDESTROY what it allocated in WM_NCCREATE, even though the caller gets a null handle.
  EXPECT_EQ(log.trace({WM_CREATE, WM_DESTROY, WM_NCDESTROY}), (Trace{"bad:CREATE", "bad:DESTROY", "bad:NCDESTROY"}));
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST(Window, HandlesAreNeverReusedAndDeadHandlesFail) {
  MsgLog log;
  HWND a = log.create("a", WS_POPUP, 0, 0, 10, 10);
  DestroyWindow(a);
  // Created straight after the destroy, when a recycled handle would be most likely to turn up.
  HWND b = log.create("b", WS_POPUP, 0, 0, 10, 10);
  EXPECT_NE(a, b);
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
  // Zero is also a valid answer for a live window, so for these two calls the result alone does
  // not reveal a dead handle.
  EXPECT_EQ(SendMessageA(a, WM_GETTEXTLENGTH, 0, 0), 0);
  EXPECT_EQ(GetWindowLongPtrA(a, GWLP_USERDATA), 0);
}

TEST(Window, TreeZOrderAndLookups) {
  MsgLog log;
  HWND top = log.create("top", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200);
  HWND c1 = log.create("c1", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, top, 1);
  HWND c2 = log.create("c2", WS_CHILD | WS_VISIBLE, 20, 20, 50, 50, top, 2);
  // The newest child is on top.
  EXPECT_EQ(GetWindow(top, GW_CHILD), c2);
  EXPECT_EQ(GetWindow(c2, GW_HWNDNEXT), c1);
  EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetParent(c1), top);
  EXPECT_TRUE(IsChild(top, c1));
  EXPECT_FALSE(IsChild(c1, top));
  EXPECT_EQ(GetDlgItem(top, 2), c2);
  EXPECT_EQ(GetDlgCtrlID(c1), 1);
  // On screen c1 covers 100 to 150 and c2 covers 120 to 170 on both axes. So 125 lies in both and
  // goes to the upper one, 105 lies in c1 only, and 250 lies in neither and falls to the parent.
  EXPECT_EQ(WindowFromPoint(POINT{125, 125}), c2);
  EXPECT_EQ(WindowFromPoint(POINT{105, 105}), c1);
  EXPECT_EQ(WindowFromPoint(POINT{250, 250}), top);
  SetWindowPos(c1, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  EXPECT_EQ(GetWindow(top, GW_CHILD), c1);
  EXPECT_EQ(WindowFromPoint(POINT{125, 125}), c1);
  EnableWindow(c1, FALSE);
  // The disabled c1 is skipped, but the search does not go on to c2, which also covers this point:
  // the parent gets it.
  EXPECT_EQ(WindowFromPoint(POINT{125, 125}), top);

  HWND owned = log.create("owned", WS_POPUP, 0, 0, 10, 10, c1);
  EXPECT_EQ(GetWindow(owned, GW_OWNER), top);  // the owner is always a top-level
  EXPECT_EQ(GetParent(owned), top);
  // Destroying an owner takes its owned windows along, although they are not its children.
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(owned));

  int count = 0;
  HWND t2 = log.create("t2", WS_POPUP, 0, 0, 10, 10);
  log.create("k", WS_CHILD, 0, 0, 1, 1, t2, 1);
  HWND k2 = log.create("k2", WS_CHILD, 0, 0, 1, 1, t2, 2);
  log.create("kk", WS_CHILD, 0, 0, 1, 1, k2, 3);
  // The callback has no captures, as it must convert to a plain function pointer, so the counter
  // travels through the LPARAM. Returning TRUE keeps the enumeration going. The count of 3
  // includes the grandchild kk, so the walk goes below direct children.
  EnumChildWindows(t2, [](HWND, LPARAM p) -> BOOL { ++*reinterpret_cast<int *>(p); return TRUE; },
                   reinterpret_cast<LPARAM>(&count));
  EXPECT_EQ(count, 3);
}

TEST(Window, OwnedWindowsStayAboveTheirOwner) {
  MsgLog log;
  // A dialog of a topmost window (a splash) opens above it, and takes the clicks where they overlap.
  HWND splash = log.create("splash", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, 0, WS_EX_TOPMOST);
  HWND dialog = log.create("dialog", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150, 100, 100, splash);
  SetActiveWindow(dialog);
  EXPECT_EQ(WindowFromPoint(POINT{200, 200}), dialog);
  // The owner brought to the front keeps what it owns in front of it.
  HWND frame = log.create("frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 400, 100, 300, 300);
  HWND palette =
      log.create("palette", WS_POPUP | WS_CAPTION | WS_VISIBLE, 450, 150, 80, 80, frame, 0, WS_EX_TOOLWINDOW);
  HWND other = log.create("other", WS_POPUP | WS_VISIBLE, 420, 120, 200, 200);
  SetActiveWindow(other);
  // The point lies inside frame, palette and other alike, so the answer depends on z-order alone.
  EXPECT_EQ(WindowFromPoint(POINT{480, 180}), other);
  SetActiveWindow(frame);
  EXPECT_EQ(WindowFromPoint(POINT{480, 180}), palette);
  // This point is in frame and other but outside palette, which shows that frame itself rose above
  // other, not just the window it owns.
  EXPECT_EQ(WindowFromPoint(POINT{600, 300}), frame);
  // Owned windows go before their owners; in the opposite order the owner would already have
  // destroyed them and the later calls would get dead handles.
  for (HWND h : {dialog, splash, palette, other, frame}) DestroyWindow(h);
}

TEST(Window, LongsTextAndClass) {
  MsgLog log;
  HWND h = log.create("named", WS_POPUP, 0, 0, 10, 10);
  char buf[64];
  EXPECT_EQ(GetWindowTextA(h, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "named");
  SetWindowTextA(h, "renamed");
  EXPECT_EQ(GetWindowTextLengthA(h), 7);
  // The size counts the terminator: a buffer of 4 holds three characters and the null, and the
  // return value leaves the null out.
  EXPECT_EQ(GetWindowTextA(h, buf, 4), 3);
  EXPECT_STREQ(buf, "ren");

  int object = 0;
  SetWindowLongPtrA(h, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&object));
  // The class asked for a pointer's worth of extra bytes.
  SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(GetWindowLongPtrA(h, 0), reinterpret_cast<LONG_PTR>(&object));
  // Index 8 lies past the extra bytes. The returned 0 could also be stored data, so the last error
  // is what tells the failure apart.
  EXPECT_EQ(GetWindowLongPtrA(h, 8), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_INDEX));
  // WS_POPUP is the top bit, so the signed LONG comes back negative; both sides are compared as
  // DWORD.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)), static_cast<DWORD>(WS_POPUP));

  GetClassNameA(h, buf, sizeof buf);
  EXPECT_STREQ(buf, MsgLog::className());
  WNDCLASSEXA wc{};
  EXPECT_TRUE(GetClassInfoExA(nullptr, "qvtestlog", &wc));  // names are matched without case
  EXPECT_EQ(wc.cbWndExtra, static_cast<int>(sizeof(void *)));
  EXPECT_FALSE(UnregisterClassA(MsgLog::className(), nullptr));  // it has windows
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));

  // Subclassing through the window procedure slot, and restoring it.
  static WNDPROC old;
  static int seen;
  // Statics, because a lambda used as a window procedure cannot capture. They outlive the test
  // body, so the counter is reset in case the test runs again in the same process.
  seen = 0;
  old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(+[](HWND w, UINT m, WPARAM a, LPARAM b) -> LRESULT {
        if (m == WM_USER) ++seen;
        return CallWindowProcA(old, w, m, a, b);
      })));
  SendMessageA(h, WM_USER, 0, 0);
  SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(old));
  SendMessageA(h, WM_USER, 0, 0);
  // Two messages were sent, but the second came after the old procedure was restored, so only the
  // first is counted.
  EXPECT_EQ(seen, 1);
}

TEST(Window, GeometryAndNonClientArea) {
  MsgLog log;
  const int cap = GetSystemMetrics(SM_CYCAPTION), frame = GetSystemMetrics(SM_CXFRAME);
  HWND top = log.create("top", WS_OVERLAPPEDWINDOW, 100, 50, 400, 300);
  RECT wr, cr;
  GetWindowRect(top, &wr);
  GetClientRect(top, &cr);
  EXPECT_EQ(wr, (RECT{100, 50, 500, 350}));
  EXPECT_EQ(cr, (RECT{0, 0, 400 - 2 * frame, 300 - 2 * frame - cap}));
  // Round trip: growing the client rectangle by the same styles must give back the 400 by 300
  // outer size.
  RECT adj = cr;
  AdjustWindowRectEx(&adj, WS_OVERLAPPEDWINDOW, FALSE, 0);
  EXPECT_EQ(adj.right - adj.left, 400);
  EXPECT_EQ(adj.bottom - adj.top, 300);

  HWND child = log.create("child", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 20, 100, 80, top, 1);
  POINT p{0, 0};
  ClientToScreen(child, &p);
  // The child's client origin in screen coordinates: window left, the parent's frame, the child's
  // offset, then its own one-pixel border. Vertically the caption is added as well.
  EXPECT_EQ(p.x, 100 + frame + 10 + 1);
  EXPECT_EQ(p.y, 50 + frame + cap + 20 + 1);
  POINT q = p;
  MapWindowPoints(nullptr, top, &q, 1);
  // Relative to the parent's client area only the offset and the border remain: 10 + 1 and 20 + 1.
  EXPECT_EQ(q.x, 11);
  EXPECT_EQ(q.y, 21);
  // Hit testing takes screen coordinates: two pixels below the top frame is caption, one pixel in
  // from the left edge at 100 is the sizing border.
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(300, 50 + frame + 2)), HTCAPTION);
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(101, 200)), HTLEFT);
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(300, 200)), HTCLIENT);

  log.clear();
  MoveWindow(child, 30, 40, 120, 90, TRUE);
  EXPECT_EQ(log.trace({WM_WINDOWPOSCHANGING, WM_NCCALCSIZE, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
            (Trace{"child:WINDOWPOSCHANGING", "child:NCCALCSIZE", "child:WINDOWPOSCHANGED", "child:MOVE", "child:SIZE"}));
  // The trace above ends with WM_SIZE, so the last logged message is the one to read. It carries
  // the client size, not the window size: 120 and 90 less a one-pixel border on both sides give
  // 118 and 88.
  const LoggedMessage &size = log.messages.back();
  EXPECT_EQ(LOWORD(static_cast<uintptr_t>(size.lParam)), 118);
  EXPECT_EQ(HIWORD(static_cast<uintptr_t>(size.lParam)), 88);

  // A window may refuse a size in WM_WINDOWPOSCHANGING.
  log.hook = [](HWND, UINT msg, WPARAM, LPARAM lp, LRESULT *) {
    if (msg == WM_WINDOWPOSCHANGING) reinterpret_cast<WINDOWPOS *>(lp)->cx = 60;
    return false;
  };
  // Asks for a width of 500, but the hook has written 60 into the WINDOWPOS and returned false, so
  // normal handling goes on with the edited value.
  MoveWindow(child, 30, 40, 500, 90, TRUE);
  GetWindowRect(child, &wr);
  EXPECT_EQ(wr.right - wr.left, 60);
}

TEST(Window, MonitorsAndDpiAreConfigured) {
  // Each entry holds the full monitor rectangle, then its work area. The first loses 40 rows at
  // the bottom; the second starts at x 1280, where the first ends.
  WinDriverMonitor two[2] = {{{0, 0, 1280, 1024}, {0, 0, 1280, 984}}, {{1280, 0, 3200, 1080}, {1280, 0, 3200, 1080}}};
  winDriverSetMonitors(two, 2);
  winDriverSetDpi(144);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 3200);
  // Scaled with the DPI: 16 * 144 / 96 = 24.
  EXPECT_EQ(GetSystemMetrics(SM_CXSMICON), 24);
  MONITORINFO mi{sizeof mi, {}, {}, 0};
  GetMonitorInfoA(MonitorFromPoint(POINT{2000, 10}, MONITOR_DEFAULTTONULL), &mi);
  EXPECT_EQ(mi.rcMonitor.left, 1280);
  EXPECT_EQ(mi.dwFlags, 0u);
  EXPECT_EQ(MonitorFromPoint(POINT{5000, 5000}, MONITOR_DEFAULTTONULL), nullptr);
  // 80 columns fall on the first monitor and 120 on the second.
  RECT r{1200, 0, 1400, 100};  // more of it lies on the second monitor
  GetMonitorInfoA(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &mi);
  EXPECT_EQ(mi.rcMonitor.left, 1280);
  HDC screen = GetDC(nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 144);
  ReleaseDC(nullptr, screen);
  // The work area is the primary monitor's; the non-client fonts follow the DPI.
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  EXPECT_EQ(work, (RECT{0, 0, 1280, 984}));
  NONCLIENTMETRICSA ncm{};
  ncm.cbSize = sizeof ncm;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0));
  // Negative heights give the character height rather than the cell height. 12 at 96 DPI becomes
  // 12 * 144 / 96 = 18 here.
  EXPECT_EQ(ncm.lfStatusFont.lfHeight, -18);
  EXPECT_EQ(ncm.lfCaptionFont.lfWeight, FW_BOLD);
  EXPECT_EQ(ncm.iScrollWidth, GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_STREQ(ncm.lfMessageFont.lfFaceName, "MS UI Gothic");
  NONCLIENTMETRICSA bad{};
  // A cbSize that does not match the structure makes the call fail.
  bad.cbSize = 12;
  EXPECT_FALSE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, 12, &bad, 0));
  winDriverSetDpi(96);
  SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
  EXPECT_EQ(ncm.lfMenuFont.lfHeight, -12);
  // Monitors and DPI belong to the driver, so without this, tests run later in the same process
  // would see two monitors.
  WinDriverMonitor one = {{0, 0, 1920, 1080}, {0, 0, 1920, 1040}};
  winDriverSetMonitors(&one, 1);
  winDriverSetDpi(96);
}

TEST(Window, RectangleHelpersKeepRightAndBottomOut) {
  RECT r{0, 0, 10, 10};
  EXPECT_TRUE(PtInRect(&r, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&r, POINT{10, 5}));
  RECT a{0, 0, 10, 10}, b{5, 5, 20, 20}, out;
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_EQ(out, (RECT{5, 5, 10, 10}));
  RECT c{20, 20, 30, 30};
  // With no overlap the call returns FALSE and also empties the output, so no stale result from
  // the previous call remains.
  EXPECT_FALSE(IntersectRect(&out, &a, &c));
  EXPECT_EQ(out, (RECT{0, 0, 0, 0}));
  UnionRect(&out, &a, &c);
  // The union is the bounding box, including the gap between the two rectangles.
  EXPECT_EQ(out, (RECT{0, 0, 30, 30}));
  RECT cut{0, 0, 4, 10};
  // The cut spans the full height of a, so what remains, x from 4 to 10, is still a rectangle.
  SubtractRect(&out, &a, &cut);
  EXPECT_EQ(out, (RECT{4, 0, 10, 10}));
  RECT hole{2, 2, 4, 4};
  // A hole in the middle would leave a shape that is no rectangle, so a comes back whole.
  SubtractRect(&out, &a, &hole);
  EXPECT_EQ(out, a);
}

}  // namespace
