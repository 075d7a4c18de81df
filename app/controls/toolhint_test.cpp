#include "app/controls/toolhint.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/window/ucwenv.h"
#include "platform/win/windriver.h"

namespace {

// A window that answers the tool tip through the container, as a host window does.
struct Owner {
  static inline UCWToolHintContainer *hints = nullptr;
  static inline std::vector<std::pair<HWND, HWND>> cleared;  // who got 2024, for which window
  HWND hwnd, main, status;
  static LRESULT proc(HWND h, UINT m, WPARAM w, LPARAM l) {
    LRESULT r = 0;
    if (hints && hints->ProcessWindowMessage(h, m, w, l, r, 0)) return r;
    if (m == QV_STATUS_CLEARHELP) cleared.emplace_back(h, reinterpret_cast<HWND>(w));
    return DefWindowProcA(h, m, w, l);
  }
  Owner() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvHintOwner";
    wc.lpfnWndProc = proc;
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvHintOwner", "", WS_POPUP | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    main = CreateWindowExA(0, "QvHintOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    status = CreateWindowExA(0, "QvHintOwner", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    cleared.clear();
    winDriverUseTestClock(true);
  }
  ~Owner() {
    hints = nullptr;
    DestroyWindow(hwnd);
    DestroyWindow(main);
    DestroyWindow(status);
    UnregisterClassA("QvHintOwner", nullptr);
    winDriverUseTestClock(false);
  }
};

std::string ask(UCWToolHintContainer &c, UINT_PTR id, UINT flags = 0) {
  NMTTDISPINFOA di{};
  di.hdr.hwndFrom = c.GetToolTip();
  di.hdr.idFrom = id;
  di.hdr.code = TTN_GETDISPINFOA;
  di.uFlags = flags;
  if (!c.OnToolTipNeedText(&di)) return "<none>";
  return di.lpszText;
}

void pump(UCWMessageLoop &loop) {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!loop.PreTranslateMessage(&m)) DispatchMessageA(&m);
}

TEST(ToolHints, TextsAreSplitIntoATitleAndADescription) {
  Owner o;
  UCWToolHintContainer c;
  c.Initialize(nullptr, o.hwnd);
  struct Case {
    const char *text;
    int plain;
    const char *shown;
  } cases[] = {
      {"Draws a line\nPen", 0, "[Pen]\r\nDraws a line"},
      {"Pen", 0, "Pen"},
      {"\x81\nab", 0, "\x81\nab"},                          // the line feed is the second byte of a character
      {"\x82\xa0\nX", 0, "[X]\r\n\x82\xa0"},                // after a whole character it splits
      {"Draws\nPen", 1, "Draws\nPen"},                      // plain: unchanged
      {"", 0, "<none>"},
  };
  int id = 1;
  for (const Case &k : cases) {
    c.SetHint(id, k.text, nullptr, k.plain);
    EXPECT_EQ(ask(c, id), k.shown) << k.text;
    ++id;
  }
  EXPECT_EQ(ask(c, 77), "<none>");
  // An update rebuilds the shown text; the plain mark stays once given.
  c.SetHint(1, "Erases\nEraser", nullptr, 0);
  EXPECT_EQ(ask(c, 1), "[Eraser]\r\nErases");
  c.SetHint(5, "A\nB", nullptr, 0);
  EXPECT_EQ(ask(c, 5), "A\nB");
  EXPECT_EQ(c.GetToolTip().GetToolCount(), 6);
  // The tip is as wide as the wider line.
  c.SetHint(1, "A much longer description\nT", nullptr, 0);
  ask(c, 1);
  EXPECT_EQ(SendMessageA(c.GetToolTip(), TTM_SETMAXTIPWIDTH, 0, -1),
            c.GetToolTip().GetTextWidth("A much longer description"));
}

TEST(ToolHints, ChildWindowHintsAreFoundByTheirControlId) {
  Owner o;
  UCWToolHintContainer c;
  c.Initialize(nullptr, o.hwnd);
  HWND child = CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 0, 0, 20, 20, o.hwnd,
                               reinterpret_cast<HMENU>(static_cast<UINT_PTR>(33)), nullptr, nullptr);
  c.SetWindowHint(child, "Opens\nOpen");
  c.SetWindowHint(child, "Closes\nClose");  // the same window: updated
  EXPECT_EQ(c.GetHintCount(), 1);
  EXPECT_EQ(ask(c, reinterpret_cast<UINT_PTR>(child), TTF_IDISHWND), "[Close]\r\nCloses");
  EXPECT_EQ(c.RemoveHint(33), 0);  // not an area hint
  EXPECT_EQ(c.RemoveHint(33, 1), 1);
  EXPECT_EQ(c.GetToolTip().GetToolCount(), 0);
}

TEST(ToolHints, RemovingKeepsTheOrderAndTheFilterRelaysToTheTip) {
  Owner o;
  UCWMessageLoop loop;
  UCWToolHintContainer c;
  Owner::hints = &c;
  EXPECT_EQ(c.RemoveHint(1), 0);  // no tip yet
  c.Initialize(&loop, o.hwnd);
  ucwSetMainWnd(o.main, nullptr);
  const RECT a{0, 0, 50, 50};
  c.SetHint(1, "one", &a, 0);
  c.SetHint(2, "two", nullptr, 0);
  c.SetHint(3, "three", nullptr, 0);
  EXPECT_EQ(c.RemoveHint(2), 1);
  ASSERT_EQ(c.GetHintCount(), 2);
  EXPECT_EQ(c.GetHint(0)->id, 1);
  EXPECT_EQ(c.GetHint(1)->id, 3);
  EXPECT_EQ(c.GetToolTip().GetToolCount(), 2);

  // The pointer comes through the loop; the tip shows over the area, and moves with it.
  const RECT moved{100, 100, 150, 150};
  c.SetHint(1, "one", &moved, 0);
  PostMessageA(o.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(10, 10));
  pump(loop);
  winDriverAdvanceClock(600);
  pump(loop);
  EXPECT_FALSE(IsWindowVisible(c.GetToolTip()));
  PostMessageA(o.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(110, 110));
  pump(loop);
  winDriverAdvanceClock(600);
  pump(loop);
  EXPECT_TRUE(IsWindowVisible(c.GetToolTip()));
  // The tip goes: the main window is told to clear the status help, for the owner.
  PostMessageA(o.hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(110, 110));
  pump(loop);
  EXPECT_FALSE(IsWindowVisible(c.GetToolTip()));
  ASSERT_EQ(Owner::cleared.size(), 1u);
  EXPECT_EQ(Owner::cleared[0].first, o.main);
  EXPECT_EQ(Owner::cleared[0].second, o.hwnd);
  // With a status window set, it is told instead.
  c.SetStatusWindow(o.status);
  PostMessageA(o.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(120, 120));
  PostMessageA(o.hwnd, WM_MOUSELEAVE, 0, 0);
  pump(loop);
  winDriverAdvanceClock(600);
  pump(loop);
  PostMessageA(o.hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(121, 120));
  pump(loop);
  winDriverAdvanceClock(600);
  pump(loop);
  ASSERT_TRUE(IsWindowVisible(c.GetToolTip()));
  SendMessageA(c.GetToolTip(), TTM_POP, 0, 0);
  ASSERT_EQ(Owner::cleared.size(), 2u);
  EXPECT_EQ(Owner::cleared[1].first, o.status);

  c.RemoveAll();
  EXPECT_EQ(c.GetHintCount(), 0);
  EXPECT_FALSE(loop.PreTranslateMessage(nullptr));  // the filter is gone from the loop
  ucwSetMainWnd(nullptr, nullptr);
}

}  // namespace
