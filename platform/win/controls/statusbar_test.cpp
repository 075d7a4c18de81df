/*
 * Status bars and progress bars are created inside a plain popup and driven by their messages; the
 * results are read back from replies, rectangles and, for the filled progress bar, surface pixels.
 * The popup destroys its children with itself, so the tests clean up no controls. The marquee test
 * turns the test clock on before it creates its windows and off again at the end.
 */
#include <gtest/gtest.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace qvw {
// Gives access to the marquee's position, for which the tests use no message. They expect -1 while
// no marquee is running.
int progressMarqueeOffset(HWND h);
}

namespace {

// A 400 x 200 parent, so a child's expected edges can be read straight from those numbers.
struct Frame {
  HWND hwnd;
  Frame() {
    hwnd = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 400, 200, nullptr, nullptr, nullptr,
                           nullptr);
  }
  ~Frame() { DestroyWindow(hwnd); }
};

RECT rectOf(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  // A null source window means screen coordinates. The RECT is passed as two points, its top left
  // and bottom right corners.
  MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

TEST(StatusBar, SitsAlongTheBottomAndFollowsItsParent) {
  Frame f;
  // The bar is created with no size at all; it measures its parent and places itself during
  // WM_CREATE.
  HWND sb = CreateWindowExA(0, STATUSCLASSNAMEA, "ready", WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, 0, 0, 0, 0,
                            f.hwnd, nullptr, nullptr, nullptr);
  ASSERT_TRUE(sb);
  RECT r = rectOf(sb);
  EXPECT_EQ(r.bottom, 200);
  EXPECT_EQ(r.right, 400);
  EXPECT_GT(r.bottom - r.top, 10);
  char text[64] = {};
  EXPECT_EQ(LOWORD(SendMessageA(sb, SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text))), 5);
  EXPECT_STREQ(text, "ready");

  SetWindowPos(f.hwnd, nullptr, 0, 0, 300, 150, SWP_NOMOVE | SWP_NOZORDER);
  // The Static parent doesn't pass its size change on, so the test sends WM_SIZE itself. The zero
  // arguments don't matter, since the bar measures the parent again.
  SendMessageA(sb, WM_SIZE, 0, 0);
  r = rectOf(sb);
  EXPECT_EQ(r.bottom, 150);
  EXPECT_EQ(r.right, 300);
}

TEST(StatusBar, PartsEndAtTheirRightEdgesAndKeepTheirTexts) {
  Frame f;
  HWND sb = CreateWindowExA(0, STATUSCLASSNAMEA, "", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, f.hwnd, nullptr, nullptr,
                            nullptr);
  const int rights[2] = {130, -1};
  ASSERT_TRUE(SendMessageA(sb, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights)));
  // Refusing zero parts must leave the two existing ones in place; the rectangles below depend on
  // them.
  EXPECT_FALSE(SendMessageA(sb, SB_SETPARTS, 0, reinterpret_cast<LPARAM>(rights)));
  RECT p0{}, p1{};
  ASSERT_TRUE(SendMessageA(sb, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&p0)));
  ASSERT_TRUE(SendMessageA(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&p1)));
  EXPECT_FALSE(SendMessageA(sb, SB_GETRECT, 2, reinterpret_cast<LPARAM>(&p1)));
  EXPECT_EQ(p0.left, 0);
  EXPECT_EQ(p0.right, 130);
  EXPECT_EQ(p1.left, 130);
  EXPECT_EQ(p1.right, 400);

  // The grip takes its corner from the last part.
  SetWindowLongA(sb, GWL_STYLE, GetWindowLongA(sb, GWL_STYLE) | SBARS_SIZEGRIP);
  // No new layout is needed: part rectangles are computed from the current style on each request,
  // so the added grip moves this edge from 400 to 386.
  SendMessageA(sb, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&p1));
  EXPECT_LT(p1.right, 400);

  // The index and the flag share wParam: part 1 in the low byte, SBT_NOBORDERS in the byte above.
  EXPECT_TRUE(SendMessageA(sb, SB_SETTEXTA, 1 | SBT_NOBORDERS, reinterpret_cast<LPARAM>("saved")));
  EXPECT_FALSE(SendMessageA(sb, SB_SETTEXTA, 2, reinterpret_cast<LPARAM>("none")));
  char text[64] = {};
  const LRESULT got = SendMessageA(sb, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
  EXPECT_EQ(LOWORD(got), 5);
  EXPECT_EQ(HIWORD(got), SBT_NOBORDERS);
  EXPECT_STREQ(text, "saved");
  int back[4] = {};
  // There is room for four edges but two exist, so the rest stay 0. The -1 comes back as it was
  // set, not as the 400 it stands for.
  EXPECT_EQ(SendMessageA(sb, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(back)), 2);
  EXPECT_EQ(back[0], 130);
  EXPECT_EQ(back[1], -1);
  UpdateWindow(f.hwnd);
}

TEST(ProgressBar, KeepsItsPositionInsideTheRangeAndWrapsOnStep) {
  Frame f;
  HWND pb = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 4, 4, 120, 16, f.hwnd, nullptr,
                            nullptr, nullptr);
  ASSERT_TRUE(pb);
  // The reply is the previous range, low end in the low word, so this also checks the default of 0
  // to 100. The step's reply likewise shows its default of 10.
  EXPECT_EQ(SendMessageA(pb, PBM_SETRANGE, 0, MAKELPARAM(0, 10)), MAKELONG(0, 100));
  EXPECT_EQ(SendMessageA(pb, PBM_SETSTEP, 1, 0), 10);
  // The cases run in order on one bar, each starting from the position the last one left; the
  // reply is the position before the change. Setting 99 stops at 10 and -3 stops at 0, but a step
  // from 10 wraps round to 1.
  struct Case {
    UINT msg;
    WPARAM w;
    int before, after;
  } cases[] = {
      {PBM_SETPOS, 4, 0, 4},    {PBM_STEPIT, 0, 4, 5},    {PBM_SETPOS, 99, 5, 10}, {PBM_STEPIT, 0, 10, 1},
      {PBM_DELTAPOS, 3, 1, 4},  {PBM_SETPOS, static_cast<WPARAM>(-3), 4, 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(SendMessageA(pb, c.msg, c.w, 0), c.before) << c.msg;
    EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), c.after) << c.msg;
  }
  // 70000 does not fit the 16-bit halves of PBM_SETRANGE. The position was 0 and is pulled up to
  // the new minimum of 100.
  SendMessageA(pb, PBM_SETRANGE32, 100, 70000);
  PBRANGE range{};
  EXPECT_EQ(SendMessageA(pb, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range)), 70000);
  EXPECT_EQ(range.iLow, 100);
  EXPECT_EQ(SendMessageA(pb, PBM_GETPOS, 0, 0), 100);
  // The middle of the range: (100 + 70000) / 2 = 35050.
  SendMessageA(pb, PBM_SETPOS, 35050, 0);
  UpdateWindow(f.hwnd);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(f.hwnd, &s));
  const uint32_t highlight = GetSysColor(COLOR_HIGHLIGHT);
  // GetSysColor has red in the low byte while the surface has blue there, so the two are swapped:
  // 0x112233 becomes 0x332211.
  auto rgb = [](uint32_t bgr) { return ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF); };
  // Half of the bar is filled: blocks near its start, none near its end.
  EXPECT_EQ(s.pixels[12 * s.stride + 8] & 0xFFFFFF, rgb(highlight));
  EXPECT_NE(s.pixels[12 * s.stride + 110] & 0xFFFFFF, rgb(highlight));
}

TEST(ProgressBar, MarqueeMovesOnTheClockOnlyWithItsStyle) {
  winDriverUseTestClock(true);
  Frame f;
  HWND plain = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD, 0, 0, 100, 10, f.hwnd, nullptr, nullptr, nullptr);
  EXPECT_FALSE(SendMessageA(plain, PBM_SETMARQUEE, TRUE, 50));
  HWND pb = CreateWindowExA(0, PROGRESS_CLASSA, "", DWORD{WS_CHILD} | PBS_MARQUEE, 0, 0, 100, 10, f.hwnd, nullptr, nullptr,
                            nullptr);
  EXPECT_EQ(qvw::progressMarqueeOffset(pb), -1);
  ASSERT_TRUE(SendMessageA(pb, PBM_SETMARQUEE, TRUE, 50));
  const int start = qvw::progressMarqueeOffset(pb);
  // 120 ms span two full intervals of 50 ms, and the pump then dispatches what became due.
  winDriverAdvanceClock(120);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_GT(qvw::progressMarqueeOffset(pb), start);
  SendMessageA(pb, PBM_SETMARQUEE, FALSE, 0);
  EXPECT_EQ(qvw::progressMarqueeOffset(pb), -1);
  winDriverUseTestClock(false);
}

}  // namespace
