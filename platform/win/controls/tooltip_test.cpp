/*
 * Tests the tool-tip control with invented pointer messages and a clock moved by hand, so delays
 * are checked to the millisecond without waiting. The Owner window is built first: it turns the
 * test clock on, receives the tip's notifications and answers its requests for text. A test relays
 * a message to the tip, advances the clock, which also dispatches what has come due, and then
 * looks at the tip's visibility and the recorded codes. The codes and the answer are static,
 * shared with the window procedure and reset by each Owner.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace tooltip_test {

namespace {

struct Owner {
  HWND hwnd;
  static inline std::vector<UINT> codes;
  // What the owner answers when asked for a text. The pointer itself is handed over, so the string
  // has to outlive the request; the tests use literals.
  static inline const char *answer = "Pen";
  Owner() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvTipOwner";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_NOTIFY) {
        auto *hdr = reinterpret_cast<NMHDR *>(l);
        codes.push_back(hdr->code);
        if (hdr->code == TTN_GETDISPINFOA) reinterpret_cast<NMTTDISPINFOA *>(l)->lpszText = const_cast<char *>(answer);
        return 0;
      }
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvTipOwner", "", WS_POPUP | WS_VISIBLE, 50, 40, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    // Creation is over by here, so the list starts with what the test itself causes.
    codes.clear();
    answer = "Pen";
    winDriverUseTestClock(true);
  }
  ~Owner() {
    DestroyWindow(hwnd);
    UnregisterClassA("QvTipOwner", nullptr);
    winDriverUseTestClock(false);
  }
};

// Timers reach a window as WM_TIMER from the queue, so nothing happens on a delay until this loop
// dispatches them.
void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The coordinates are client coordinates of the window named by to, as in a message the tip's
// owner would pass on.
void relay(HWND tip, HWND to, UINT message, int x, int y) {
  MSG m{};
  m.hwnd = to;
  m.message = message;
  m.lParam = MAKELPARAM(x, y);
  SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&m));
}

void advance(DWORD ms) {
  winDriverAdvanceClock(ms);
  pump();
}

// TTS_ALWAYSTIP lifts the condition on the active window, so the tests need not care which window
// is active.
HWND makeTip(HWND owner) {
  return CreateWindowExA(0, TOOLTIPS_CLASSA, "", TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, owner, nullptr, nullptr, nullptr);
}

// Gives FALSE when the control refuses the tool, for example when window and id are already
// registered.
BOOL addArea(HWND tip, HWND owner, UINT_PTR id, RECT rect, LPSTR text) {
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.hwnd = owner;
  ti.uId = id;
  ti.rect = rect;
  ti.lpszText = text;
  return static_cast<BOOL>(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
}

TEST(ToolTip, ShowsAfterTheInitialDelayAndHidesOnThePopDelay) {
  Owner o;
  HWND tip = makeTip(o.hwnd);
  ASSERT_TRUE(tip);
  EXPECT_TRUE(GetWindowLongA(tip, GWL_EXSTYLE) & WS_EX_TOPMOST);
  ASSERT_TRUE(addArea(tip, o.hwnd, 7, RECT{10, 10, 60, 40}, LPSTR_TEXTCALLBACKA));
  EXPECT_FALSE(addArea(tip, o.hwnd, 7, RECT{0, 0, 1, 1}, nullptr));  // the same tool twice
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  SetActiveWindow(o.hwnd);

  relay(tip, o.hwnd, WM_MOUSEMOVE, 20, 20);
  // One millisecond short of the default initial delay of 500, so the two steps pin the limit from
  // both sides.
  advance(499);
  EXPECT_FALSE(IsWindowVisible(tip));
  advance(1);
  EXPECT_TRUE(IsWindowVisible(tip));
  // The text is asked for before the tip is announced.
  EXPECT_EQ(Owner::codes, (std::vector<UINT>{TTN_GETDISPINFOA, TTN_SHOW}));
  EXPECT_EQ(GetActiveWindow(), o.hwnd);  // the tip never takes the activation
  RECT where;
  GetWindowRect(tip, &where);
  EXPECT_GT(where.right - where.left, 10);

  // The move must not restart the pop delay either: 4999 and 1 ms still add up to the 5000 counted
  // from the showing.
  relay(tip, o.hwnd, WM_MOUSEMOVE, 21, 20);  // moving within the tool keeps it
  advance(4999);
  EXPECT_TRUE(IsWindowVisible(tip));
  advance(1);
  EXPECT_FALSE(IsWindowVisible(tip));
  EXPECT_EQ(Owner::codes.back(), TTN_POP);
  advance(2000);  // no second showing while the pointer stays
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

TEST(ToolTip, LeavingOrPressingHidesAndAnEmptyTextShowsNothing) {
  Owner o;
  HWND tip = makeTip(o.hwnd);
  ASSERT_TRUE(addArea(tip, o.hwnd, 1, RECT{0, 0, 50, 50}, const_cast<char *>("Fixed")));
  ASSERT_TRUE(addArea(tip, o.hwnd, 2, RECT{100, 0, 150, 50}, LPSTR_TEXTCALLBACKA));
  // Four ways to end a tip: moving off every tool, pressing, leaving the window, and moving
  // straight on to the second tool.
  struct Case {
    UINT message;
    int x, y;
  } cases[] = {{WM_MOUSEMOVE, 200, 100}, {WM_LBUTTONDOWN, 10, 10}, {WM_MOUSELEAVE, 0, 0}, {WM_MOUSEMOVE, 120, 10}};
  for (const Case &c : cases) {
    relay(tip, o.hwnd, WM_MOUSEMOVE, 10, 10);
    advance(500);
    ASSERT_TRUE(IsWindowVisible(tip)) << c.message;
    // Cleared after the showing, so what follows is the hiding alone.
    Owner::codes.clear();
    relay(tip, o.hwnd, c.message, c.x, c.y);
    EXPECT_FALSE(IsWindowVisible(tip)) << c.message;
    EXPECT_EQ(Owner::codes, std::vector<UINT>{TTN_POP}) << c.message;  // no text asked of a fixed tool
    // Resting on no tool lifts the suppression left by the press and cancels the delay that the
    // last case started for the second tool; otherwise the next round would begin in a different
    // state.
    relay(tip, o.hwnd, WM_MOUSEMOVE, 200, 100);
    advance(500);
  }
  // The second tool answers with nothing: no tip.
  Owner::answer = "";
  relay(tip, o.hwnd, WM_MOUSEMOVE, 120, 10);
  advance(500);
  EXPECT_FALSE(IsWindowVisible(tip));
  // Switched off, nothing shows.
  SendMessageA(tip, TTM_ACTIVATE, FALSE, 0);
  relay(tip, o.hwnd, WM_MOUSEMOVE, 11, 11);
  advance(500);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
}

TEST(ToolTip, ToolsMoveAreRemovedAndWindowToolsFollowTheirWindow) {
  Owner o;
  HWND tip = makeTip(o.hwnd);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 200, 100, 40, 40, o.hwnd, nullptr, nullptr,
                               nullptr);
  ASSERT_TRUE(addArea(tip, o.hwnd, 1, RECT{0, 0, 50, 50}, const_cast<char *>("A")));
  TOOLINFOA ti{};
  ti.cbSize = sizeof ti;
  ti.uFlags = TTF_IDISHWND;
  ti.hwnd = o.hwnd;
  ti.uId = reinterpret_cast<UINT_PTR>(child);
  ti.lpszText = LPSTR_TEXTCALLBACKA;
  ASSERT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));

  // The message names the child as its window, and that alone selects the tool; the point plays no
  // part.
  relay(tip, child, WM_MOUSEMOVE, 5, 5);
  advance(500);
  EXPECT_TRUE(IsWindowVisible(tip));
  ASSERT_FALSE(Owner::codes.empty());
  EXPECT_EQ(Owner::codes.front(), TTN_GETDISPINFOA);
  // Outside the first tool's area, and relayed for the owner rather than the child, so it hits
  // nothing.
  relay(tip, o.hwnd, WM_MOUSEMOVE, 280, 180);
  EXPECT_FALSE(IsWindowVisible(tip));

  TOOLINFOA moved{};
  moved.cbSize = sizeof moved;
  moved.hwnd = o.hwnd;
  moved.uId = 1;
  moved.rect = RECT{250, 150, 300, 200};
  SendMessageA(tip, TTM_NEWTOOLRECTA, 0, reinterpret_cast<LPARAM>(&moved));
  relay(tip, o.hwnd, WM_MOUSEMOVE, 10, 10);  // the old place is no tool any more
  advance(500);
  EXPECT_FALSE(IsWindowVisible(tip));
  relay(tip, o.hwnd, WM_MOUSEMOVE, 260, 160);
  advance(500);
  EXPECT_TRUE(IsWindowVisible(tip));

  // Removal looks at window and id in the record, so the one used for moving the tool serves as
  // the key.
  SendMessageA(tip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&moved));  // the shown tool goes
  EXPECT_FALSE(IsWindowVisible(tip));
  // The tool bound to the child window is left.
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  TOOLINFOA shortRecord = moved;
  // Too short to hold the fields a tool needs, so the control must refuse it although the rest is
  // filled in.
  shortRecord.cbSize = 8;
  EXPECT_FALSE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&shortRecord)));
  DestroyWindow(tip);
}

TEST(ToolTip, LinesWrapWithinTheMaximumWidthAndUpdatesResize) {
  Owner o;
  HWND tip = makeTip(o.hwnd);
  ASSERT_TRUE(addArea(tip, o.hwnd, 1, RECT{0, 0, 50, 50}, LPSTR_TEXTCALLBACKA));
  Owner::answer = "Pen";
  relay(tip, o.hwnd, WM_MOUSEMOVE, 10, 10);
  advance(500);
  RECT one;
  GetWindowRect(tip, &one);
  // Answers the previous limit, where -1 means none. The shown tip does not change until
  // TTM_UPDATE measures it again.
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 300), -1);
  Owner::answer = "[Pen]\r\nDraws a line";
  SendMessageA(tip, TTM_UPDATE, 0, 0);
  RECT two;
  GetWindowRect(tip, &two);
  // Compared by ratio because the font's height is not fixed; the factor of one and a half allows
  // for the margins, which do not double.
  EXPECT_GT(two.bottom - two.top, (one.bottom - one.top) * 3 / 2);  // two lines
  EXPECT_GT(two.right - two.left, one.right - one.left);
  EXPECT_EQ(SendMessageA(tip, TTM_SETMAXTIPWIDTH, 0, 20), 300);
  SendMessageA(tip, TTM_UPDATE, 0, 0);
  RECT narrow;
  GetWindowRect(tip, &narrow);
  EXPECT_GT(narrow.bottom - narrow.top, two.bottom - two.top);  // words wrap inside 20 pixels
  DestroyWindow(tip);
}

}  // namespace

}  // namespace tooltip_test
