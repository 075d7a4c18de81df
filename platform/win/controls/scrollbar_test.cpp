/*
 * Injected mouse input drives frame scroll bars, a SCROLLBAR control and size grips, and the
 * results are read back as logged messages, surface pixels and window sizes. The window procedure
 * appends every scroll message to one shared log, which the fixture empties after setup and the
 * tests empty between presses. A press can be tracked in a loop that runs inside message dispatch,
 * so moves, waits and the release are queued as polled input before the messages are pumped. The
 * fixture switches the driver to its test clock, and the repeat test then advances time itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace scrollbar_test {

namespace {

// One logged scroll message. The defaulted equality lets a test compare a whole sequence with a
// single EXPECT_EQ, so a missing, extra or misplaced message fails it.
struct Scroll {
  UINT msg;
  int code, pos;
  LPARAM control;
  bool operator==(const Scroll &) const = default;
};
std::vector<Scroll> g_scrolls;

LRESULT logProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_VSCROLL || m == WM_HSCROLL) {
    // The position travels in the high word as 16 bits; the cast to SHORT keeps a negative one
    // negative.
    g_scrolls.push_back(Scroll{m, LOWORD(w), static_cast<SHORT>(HIWORD(w)), l});
    // The window moves its own bar while the thumb is dragged. The drag test relies on this when
    // it expects nPos to equal the tracked position.
    if (LOWORD(w) == SB_THUMBTRACK) SetScrollPos(h, SB_VERT, static_cast<SHORT>(HIWORD(w)), TRUE);
    return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// Rows are stride pixels apart, which need not equal the window's width. The mask drops the top
// byte, so the result compares with plain 0xRRGGBB values.
uint32_t pixelAt(HWND top, int x, int y) {
  WinSurfacePixels s{};
  EXPECT_TRUE(winDriverSurface(top, &s));
  return s.pixels[y * s.stride + x] & 0xFFFFFF;
}

// A 100 x 80 child at (10, 10) with both frame bars: the vertical one covers x 93-109 and y 10-72 on
// the screen, its arrows y 10-26 and 56-72, its trough between.
struct FrameScroll : ::testing::Test {
  HWND top = nullptr, view = nullptr;
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = logProc;
    wc.lpszClassName = "QvScrollLog";
    RegisterClassExA(&wc);
    top = CreateWindowExA(0, "QvScrollLog", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    view = CreateWindowExA(0, "QvScrollLog", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, 10, 10, 100, 80, top,
                           nullptr, nullptr, nullptr);
    // The range 0 to 99 with a page of 10 makes 99 - 10 + 1 = 90 the last position.
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
    SetScrollInfo(view, SB_VERT, &si, TRUE);
    UpdateWindow(top);
    // Whatever creation and the first paint logged is dropped, so a test sees just what its own
    // input causes.
    g_scrolls.clear();
    winDriverUseTestClock(true);
  }
  void TearDown() override {
    winDriverClearPolledInput();
    winDriverUseTestClock(false);
    // Destroying the top window takes its child with it. This has to come before UnregisterClassA,
    // which fails while a window of the class exists.
    DestroyWindow(top);
    UnregisterClassA("QvScrollLog", nullptr);
  }
  // A press at a point, the polled input that follows it, then the release.
  void press(POINT at, const std::vector<std::function<void()>> &during = {}) {
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    // These steps are queued ahead of the release, so they run while the button is still held.
    for (auto &f : during) winDriverQueuePolledInput(f);
    winDriverQueuePolledInput([at] { winInjectMouseButton(VK_LBUTTON, false, at); });
    pump();
    // Queued input that nothing polled for is dropped here, so it can't leak into the next press.
    // The second pump then dispatches what is still in the message queue.
    winDriverClearPolledInput();
    pump();
  }
  // The expected entry for a frame bar: Windows passes 0 as lParam for a window's own bar and the
  // control's handle for a scroll bar control.
  static Scroll v(int code, int pos = 0) { return Scroll{WM_VSCROLL, code, pos, 0}; }
};

TEST_F(FrameScroll, TheFrameMakesRoomAndPaintsTheBars) {
  RECT c;
  GetClientRect(view, &c);
  EXPECT_EQ(c.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(c.bottom, 80 - GetSystemMetrics(SM_CYHSCROLL));
  // WM_NCHITTEST takes screen coordinates. The top window sits at (0, 0), so the points are read
  // off the same layout as the pixels.
  EXPECT_EQ(SendMessageA(view, WM_NCHITTEST, 0, MAKELPARAM(100, 40)), HTVSCROLL);
  EXPECT_EQ(SendMessageA(view, WM_NCHITTEST, 0, MAKELPARAM(50, 80)), HTHSCROLL);
  EXPECT_EQ(SendMessageA(view, WM_NCHITTEST, 0, MAKELPARAM(50, 40)), HTCLIENT);
  EXPECT_EQ(pixelAt(top, 100, 45), 0xC8C8C8u);  // the trough
  EXPECT_EQ(pixelAt(top, 100, 30), 0xF0F0F0u);  // the thumb at the top of the trough
  // The last position puts the 8 px thumb at the end of the trough, y 48 to 55, so y 30 turns to
  // trough and y 52 to thumb.
  SetScrollPos(view, SB_VERT, 90, TRUE);
  UpdateWindow(top);
  EXPECT_EQ(pixelAt(top, 100, 30), 0xC8C8C8u);
  EXPECT_EQ(pixelAt(top, 100, 52), 0xF0F0F0u);  // now at the bottom
  // A client edge runs round the bar as well as the client area.
  HWND edged = CreateWindowExA(WS_EX_CLIENTEDGE, "QvScrollLog", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, 120, 10, 60, 50,
                               top, nullptr, nullptr, nullptr);
  UpdateWindow(top);
  RECT e;
  GetClientRect(edged, &e);
  // The client edge takes 2 px on each side, 4 in all; with a 17 px bar that leaves 60 - 4 - 17 =
  // 39.
  EXPECT_EQ(e.right, 60 - 4 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_EQ(pixelAt(top, 179, 30), 0xA0A0A0u);
  // With e.right at 39 this reads x 162, one pixel inside the bar, which starts at 161.
  EXPECT_EQ(pixelAt(top, 120 + 2 + e.right + 1, 30), 0xF0F0F0u);  // the thumb, not an edge
}

TEST_F(FrameScroll, ClicksSendLineAndPageCodesAndRepeatWhileHeld) {
  press(POINT{100, 60});
  EXPECT_EQ(g_scrolls, (std::vector<Scroll>{v(SB_LINEDOWN), v(SB_ENDSCROLL)}));
  g_scrolls.clear();
  // The line message did not move the bar, since the window procedure sets a position for
  // SB_THUMBTRACK alone. The thumb is still at y 27 to 34, and y 45 lies in the trough below it.
  press(POINT{100, 45});
  EXPECT_EQ(g_scrolls, (std::vector<Scroll>{v(SB_PAGEDOWN), v(SB_ENDSCROLL)}));
  g_scrolls.clear();
  // Held on the up arrow: again after 500 ms, then every 100 ms.
  auto wait = [](DWORD ms) { return [ms] { winDriverAdvanceClock(ms); }; };
  // The press itself sends the first line up. 499 ms add nothing, the next 1 ms reaches 500 and
  // sends the second, and 50 + 50 ms send the third.
  press(POINT{100, 15}, {wait(499), wait(1), wait(50), wait(50)});
  EXPECT_EQ(g_scrolls, (std::vector<Scroll>{v(SB_LINEUP), v(SB_LINEUP), v(SB_LINEUP), v(SB_ENDSCROLL)}));
  g_scrolls.clear();
  // A disabled bar sends nothing at all, not even SB_ENDSCROLL.
  EnableScrollBar(view, SB_VERT, ESB_DISABLE_BOTH);
  press(POINT{100, 60});
  EXPECT_TRUE(g_scrolls.empty());
}

TEST_F(FrameScroll, DraggingTheThumbTracksAndEndsAtItsPosition) {
  // The thumb is 8 px in a 29 px trough starting at y 27; grabbed 3 px in, moved 10 px down.
  press(POINT{100, 30}, {[] { winInjectMouseMove(POINT{100, 40}); }, [] { winInjectMouseMove(POINT{100, 40}); }});
  // The thumb can travel 29 - 8 = 21 px over 90 positions, so 10 px give 90 * 10 / 21 = 42.9,
  // rounded to 43. The second move goes to the same point and adds no message. The release is
  // injected back at the press point, yet the final position stays 43.
  EXPECT_EQ(g_scrolls, (std::vector<Scroll>{v(SB_THUMBTRACK, 43), v(SB_THUMBPOSITION, 43), v(SB_ENDSCROLL)}));
  SCROLLINFO si{sizeof si, SIF_POS | SIF_TRACKPOS, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(view, SB_VERT, &si));
  EXPECT_EQ(si.nTrackPos, 43);
  EXPECT_EQ(si.nPos, 43);  // the window moved it while tracking
}

TEST_F(FrameScroll, ABarWithNothingToScrollGoesOrStaysDisabled) {
  // An empty range removes the bar: its style bit goes and the client area gets the full width
  // back.
  EXPECT_TRUE(SetScrollRange(view, SB_VERT, 0, 0, TRUE));
  RECT c;
  GetClientRect(view, &c);
  EXPECT_EQ(c.right, 100);
  EXPECT_FALSE(GetWindowLongA(view, GWL_STYLE) & WS_VSCROLL);
  // A page of 50 covers all of 0 to 49, so there is nothing to scroll. SIF_DISABLENOSCROLL keeps
  // the bar in place, disabled, instead of removing it.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_DISABLENOSCROLL, 0, 49, 50, 0, 0};
  SetScrollInfo(view, SB_VERT, &si, TRUE);
  EXPECT_TRUE(GetWindowLongA(view, GWL_STYLE) & WS_VSCROLL);  // shown, disabled
  g_scrolls.clear();
  press(POINT{100, 60});
  EXPECT_TRUE(g_scrolls.empty());
  si.nMax = 199;
  SetScrollInfo(view, SB_VERT, &si, TRUE);
  GetClientRect(view, &c);
  EXPECT_EQ(c.right, 100 - GetSystemMetrics(SM_CXVSCROLL));
  EXPECT_TRUE(ShowScrollBar(view, SB_BOTH, FALSE));
  GetClientRect(view, &c);
  EXPECT_EQ(c.bottom, 80);
  EXPECT_EQ(GetScrollPos(view, SB_VERT), 0);
  EXPECT_EQ(SetScrollPos(view, 7, 1, FALSE), 0);  // no such bar
}

TEST_F(FrameScroll, TheControlTracksTheSameWayForItsParent) {
  // The control spans y 0 to 79, so the press at y 70 lands on its lower arrow. Its messages go to
  // the parent, whose procedure logs them with the control's handle.
  HWND sb = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 150, 0, 17, 80, top,
                            reinterpret_cast<HMENU>(5), nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 99, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  press(POINT{158, 70});
  const LPARAM control = reinterpret_cast<LPARAM>(sb);
  EXPECT_EQ(g_scrolls, (std::vector<Scroll>{{WM_VSCROLL, SB_LINEDOWN, 0, control}, {WM_VSCROLL, SB_ENDSCROLL, 0, control}}));
}

}  // namespace

// A press on either grip sizes the top-level window by the drag; the frame never shrinks below the grip.
TEST(SizeGrip, DraggingTheGripSizesTheTopLevelWindow) {
  // The target is given as where the corner of the 200 x 100 window would end up, so it equals the
  // wanted size except where the minimum applies.
  struct Case {
    const char *cls;
    DWORD style;
    POINT to;
    SIZE want;
  } cases[] = {
      {"SCROLLBAR", SBS_SIZEGRIP, POINT{250, 140}, SIZE{250, 140}},
      {STATUSCLASSNAMEA, SBARS_SIZEGRIP, POINT{170, 120}, SIZE{170, 120}},
      {"SCROLLBAR", SBS_SIZEGRIP, POINT{-400, -400}, SIZE{14, 14}},
  };
  winDriverUseTestClock(true);
  for (const Case &c : cases) {
    HWND top = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                               nullptr);
    HWND grip = CreateWindowExA(0, c.cls, "", WS_CHILD | WS_VISIBLE | c.style, 186, 86, 14, 14, top, nullptr, nullptr,
                                nullptr);
    ASSERT_TRUE(grip);
    RECT g;
    GetWindowRect(grip, &g);
    // Both kinds of grip end at (200, 100), the status bar because it aligns itself to its
    // parent's bottom. The press is therefore at (196, 96), inside the 14 px grip.
    const POINT at{g.right - 4, g.bottom - 4};
    winInjectMouseMove(at);
    winInjectMouseButton(VK_LBUTTON, true, at);
    // The drag is the difference from the starting size: a target of 250 x 140 moves the mouse by
    // (50, 40). The last case moves by -600 and -500, which would make the size negative, and ends
    // at 14 x 14.
    const POINT to{at.x + c.to.x - 200, at.y + c.to.y - 100};
    // The tracking loop runs until the button reads as up, so the move and the release must be
    // queued before the pump.
    winDriverQueuePolledInput([to] { winInjectMouseMove(to); });
    winDriverQueuePolledInput([to] { winInjectMouseButton(VK_LBUTTON, false, to); });
    pump();
    winDriverClearPolledInput();
    RECT r;
    GetWindowRect(top, &r);
    EXPECT_EQ(r.right - r.left, c.want.cx) << c.cls;
    EXPECT_EQ(r.bottom - r.top, c.want.cy) << c.cls;
    DestroyWindow(top);
  }
  winDriverUseTestClock(false);
}

}  // namespace scrollbar_test
