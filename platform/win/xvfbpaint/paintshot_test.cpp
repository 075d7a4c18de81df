// Painting and menus of real windows on a virtual X server, read back from the screen, with every click,
// wheel turn and pointer move sent from outside through XTEST: once with no window manager and once
// under openbox. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/win/testsupport/pumploop.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"
#include "platform/win/testsupport/xsession.h"

namespace {

// The static server is started by the first call and kept for the whole process, so every test
// shares one display. A failed start is remembered too: later calls return false without trying
// again.
bool startDisplay() {
  static QvTestXServer server;
  static const bool started = server.Start("900x700x24");
  return started;
}


// The screen once two reads a little apart agree, the program running between them.
QImage settled(QvXInput &x) {
  QImage last = x.Screen();
  // At most 70 rounds of 50 ms, about 3.5 seconds. A picture that keeps changing is not reported:
  // the caller gets the latest read.
  for (int i = 0; i < 70; ++i) {
    QvPumpFor(50);
    QImage next = x.Screen();
    if (next == last) return next;
    last = std::move(next);
  }
  return last;
}

// The two types order their bytes differently: kBlue is 0x00DC0000 as a COLORREF but 0xFF0000DC as
// a QRgb, so a screen pixel can only be compared after this conversion.
QRgb rgb(COLORREF c) { return qRgb(GetRValue(c), GetGValue(c), GetBValue(c)); }

// A window filled with the colour in its user data; a click closes it when its id is 1.
LRESULT solidProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      // The colour is read at each paint, so the tests set the user data before show() makes the
      // window visible.
      HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(GetWindowLongPtrA(h, GWLP_USERDATA)));
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      // For a child window the id is what CreateWindowExA got in its menu argument.
      if (GetDlgCtrlID(h) == 1) DestroyWindow(h);
      return 0;
  }
  return DefWindowProcA(h, m, w, l);
}

// Bands of colour that move with the scroll offset; a wheel turn scrolls the picture by copying what is
// shown and painting what the copy leaves.
int g_offset = 0;
LRESULT bandsProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  switch (m) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      // Starts on the band that the top edge cuts, so y + g_offset is a multiple of 12. With an
      // offset of 40 the first row is at -4 and is band 3.
      for (int y = r.top - (g_offset % 12); y < r.bottom; y += 12) {
        const int band = (y + g_offset) / 12;
        // The multipliers give neighbouring bands clearly different colours, so a strip left at
        // the wrong height shows. Band 3 is RGB(111, 17, 186).
        HBRUSH b = CreateSolidBrush(RGB(band * 37 % 256, band * 91 % 256, 255 - band * 23 % 256));
        RECT row{r.left, y, r.right, y + 12};
        FillRect(dc, &row, b);
        DeleteObject(b);
      }
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_MOUSEWHEEL: {
      const int dy = GET_WHEEL_DELTA_WPARAM(w) > 0 ? 36 : -36;
      // Turning down gives dy = -36, which moves the picture up and the offset forward by 36. The
      // offset changes before anything is drawn, because the WM_PAINT sent below already has to
      // use the new one.
      g_offset -= dy;
      RECT r;
      GetClientRect(h, &r);
      HDC dc = GetDC(h);
      HRGN update = CreateRectRgn(0, 0, 0, 0);
      // The update region receives what the copy could not fill. In the wheel test that is more
      // than the bottom edge: rows 144 to 180 would come from beneath the bar that starts at 180,
      // so they must be painted afresh.
      ScrollDC(dc, 0, dy, &r, &r, update, nullptr);
      ReleaseDC(h, dc);
      InvalidateRgn(h, update, FALSE);
      DeleteObject(update);
      // Paints the uncovered part before the wheel message returns, so the picture is whole again
      // after each turn.
      UpdateWindow(h);
      return 0;
    }
  }
  return DefWindowProcA(h, m, w, l);
}

// DefFrameProcA needs the client's handle with each message, and the client can only be made after
// the frame that is its parent. Hence a global that the test fills in.
HWND g_client = nullptr;
LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_client, m, w, l); }
LRESULT docProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefMDIChildProcA(h, m, w, l); }

void registerClasses() {
  // The initializer of the static runs once per process. The classes outlive a test, and
  // registering a name a second time would fail.
  static bool once = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    const std::pair<const char *, WNDPROC> classes[] = {
        {"QvShotSolid", solidProc}, {"QvShotBands", bandsProc}, {"QvShotFrame", frameProc}, {"QvShotDoc", docProc}};
    for (const auto &[name, proc] : classes) {
      wc.lpszClassName = name;
      wc.lpfnWndProc = proc;
      RegisterClassExA(&wc);
    }
    return true;
  }();
  (void)once;
}

// Each test gets a new fixture, and so its own window manager and its own connection for sending
// input, while the display and the window classes carry over from test to test.
class PaintShot : public testing::TestWithParam<QvTestWm> {
 protected:
  void SetUp() override {
    if (!startDisplay()) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
    if (!QvTestWindowManager::Available(GetParam())) QV_SCREEN_UNAVAILABLE() << "no openbox on PATH (scripts/setup installs it)";
    ASSERT_TRUE(wm_.Start(GetParam())) << "the window manager frames no window";
    person_ = std::make_unique<QvXInput>();
    ASSERT_TRUE(*person_);
    registerClasses();
  }
  void TearDown() override {
    if (top_) {
      // Gone from the server before the window manager goes.
      const Window shown = shownId_;
      // This also runs after a failed assertion, so a test that stops early still has its window
      // closed.
      DestroyWindow(top_);
      // An id of 0 means show() never found the window on the server, so there is nothing to wait
      // for.
      QvPumpUntil([&] { return !shown || x().StackIndex(shown) < 0; }, 5000);
    }
    wm_.Stop();
  }
  // Shows a top-level and waits until the X server maps it where the layer has it: a window manager's
  // placement reaches the layer through the native window's moves.
  void show(HWND top) {
    // Recorded first, so that TearDown closes the window even if the wait below fails.
    top_ = top;
    // The new window is recognised by its absence from this list.
    std::vector<Window> before;
    for (const QvXWindow &t : x().TopLevels()) before.push_back(t.id);
    ShowWindow(top, SW_SHOW);
    UpdateWindow(top);
    RECT r{};
    const bool mapped = QvPumpUntil([&] {
      // Read again on every pass, since a window manager may move the window while the wait runs.
      GetWindowRect(top, &r);
      for (const QvXWindow &t : x().TopLevels()) {
        if (std::find(before.begin(), before.end(), t.id) != before.end()) continue;
        // Under a window manager the top-level may be its frame, so the client inside it is what
        // gets compared.
        const QvXWindow g = x().Geometry(x().Client(t.id));
        if (g.x == r.left && g.y == r.top && g.width == r.right - r.left && g.height == r.bottom - r.top)
          return (shownId_ = x().Client(t.id)) != 0;
      }
      return false;
    }, 8000);
    std::string seen;
    for (const QvXWindow &t : x().TopLevels()) {
      const QvXWindow g = x().Geometry(x().Client(t.id));
      seen += " " + std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.width) + "x" + std::to_string(g.height);
    }
    EXPECT_TRUE(mapped) << "the native window is not where the layer has it: " << r.left << "," << r.top << " " << r.right - r.left << "x" << r.bottom - r.top << " on the screen:" << seen;
    settled(x());
  }
  QvXInput &x() { return *person_; }
  // A point of a window's client area on the screen.
  static POINT at(HWND hwnd, int x, int y) {
    // With no manager moving the window and a border of one pixel, at(pane, 60, 40) in the first
    // test is 120+1+10+80+60 = 271 across and 100+1+10+60+40 = 211 down.
    POINT p{x, y};
    ClientToScreen(hwnd, &p);
    return p;
  }
  void save(const QImage &shot, const std::string &what) {
    // The manager's name in the file name keeps the second run from overwriting the first one's
    // pictures.
    shot.save(QString::fromStdString(what + "_" + QvTestWmName(GetParam()) + ".png"));
  }

  QvTestWindowManager wm_;
  std::unique_ptr<QvXInput> person_;  // opened once the display runs
  HWND top_ = nullptr;
  Window shownId_ = 0;  // top_ on the server
};

constexpr COLORREF kBlue = RGB(0, 0, 220), kRed = RGB(230, 0, 0);

TEST_P(PaintShot, AClosedChildShowsWhatLayBelowIt) {
  HWND top = CreateWindowExA(0, "QvShotSolid", "paint-closed", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 120, 100, 320,
                             220, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(255, 255, 255));
  HWND holder = CreateWindowExA(0, "QvShotSolid", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 300, 200, top,
                                nullptr, nullptr, nullptr);
  SetWindowLongPtrA(holder, GWLP_USERDATA, RGB(255, 255, 255));
  HWND below = CreateWindowExA(0, "QvShotSolid", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 20, 20, 200, 150, holder,
                               reinterpret_cast<HMENU>(2), nullptr, nullptr);
  SetWindowLongPtrA(below, GWLP_USERDATA, kBlue);
  // The pane lies wholly inside the blue window (80 to 200 within 20 to 220 across, 60 to 140
  // within 20 to 170 down), so closing it must uncover blue everywhere. White would mean that only
  // the holder was repainted.
  HWND pane = CreateWindowExA(0, "QvShotSolid", "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 80, 60, 120, 80, holder,
                              reinterpret_cast<HMENU>(1), nullptr, nullptr);
  SetWindowLongPtrA(pane, GWLP_USERDATA, kRed);
  show(top);
  // Worked out now because the pane's handle is no longer valid after the click.
  const POINT middle = at(pane, 60, 40), edge = at(pane, 5, 5);
  QImage before = settled(x());
  ASSERT_EQ(before.pixel(middle.x, middle.y), rgb(kRed));
  x().Click(middle.x, middle.y);
  ASSERT_TRUE(QvPumpUntil([&] { return !IsWindow(pane); }));
  const QImage after = settled(x());
  save(after, "closed_child");
  EXPECT_EQ(after.pixel(middle.x, middle.y), rgb(kBlue));
  EXPECT_EQ(after.pixel(edge.x, edge.y), rgb(kBlue));
}

TEST_P(PaintShot, AWheelScrollLeavesNoStaleStrip) {
  HWND top = CreateWindowExA(0, "QvShotSolid", "paint-wheel", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 150, 120, 300,
                             240, nullptr, nullptr, nullptr, nullptr);
  SetWindowLongPtrA(top, GWLP_USERDATA, RGB(255, 255, 255));
  HWND view = CreateWindowExA(0, "QvShotBands", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 298, 238, top,
                              nullptr, nullptr, nullptr);
  // A bar over the lower part of the view, as rulers and scroll bars lie over a page view.
  HWND bar = CreateWindowExA(0, "QvShotSolid", "", WS_CHILD | WS_VISIBLE, 0, 180, 298, 58, view, nullptr, nullptr,
                             nullptr);
  SetWindowLongPtrA(bar, GWLP_USERDATA, RGB(90, 90, 90));
  // The global keeps its value from the run under the other window manager.
  g_offset = 0;
  show(top);
  // Row 60 is above the bar at 180, so the click reaches the view and gives it the focus that the
  // wheel messages follow.
  const POINT inside = at(view, 150, 60);
  x().Click(inside.x, inside.y);
  ASSERT_TRUE(QvPumpUntil([&] { return GetFocus() == view; }));
  for (int turn = 0; turn < 3; ++turn) {
    // Button 5 is a wheel turn down in X; a press and a release make one turn.
    x().Button(5, true);
    x().Button(5, false);
    // The offsets are 36, 72 and 108. Waiting for each keeps the turns separate, so three copies
    // build on one another.
    const int want = 36 * (turn + 1);
    ASSERT_TRUE(QvPumpUntil([&] { return g_offset == want; })) << "turn " << turn;
  }
  RECT r;
  GetWindowRect(top, &r);
  const QRect area(r.left, r.top, r.right - r.left, r.bottom - r.top);
  const QImage scrolled = settled(x()).copy(area);
  // Repaints every window without copying, which gives the reference picture. The scrolled picture
  // has to be taken before this.
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  const QImage fresh = settled(x()).copy(area);
  save(scrolled, "wheel_scrolled");
  ASSERT_FALSE(fresh.isNull());
  int stale = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x) stale += scrolled.pixel(x, y) != fresh.pixel(x, y);
  EXPECT_EQ(stale, 0) << "pixels that differ from a fresh redraw";
}

TEST_P(PaintShot, TheWindowMenuListsTheDocumentsAndActivatesTheChosenOne) {
  HMENU bar = CreateMenu(), windows = CreatePopupMenu();
  AppendMenuA(windows, MF_STRING, 100, "&Cascade");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windows), "&Window");
  HWND frame = CreateWindowExA(0, "QvShotFrame", "paint-mdi", WS_POPUP | WS_BORDER | WS_CLIPCHILDREN, 100, 80, 500, 380,
                               nullptr, bar, nullptr, nullptr);
  // The client adds its list of documents to this menu and numbers their commands from 64000.
  CLIENTCREATESTRUCT ccs{windows, 64000};
  RECT inside;
  GetClientRect(frame, &inside);
  g_client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, inside.right,
                             inside.bottom, frame, nullptr, nullptr, &ccs);
  MDICREATESTRUCTA mc{"QvShotDoc", "alpha", nullptr, 10, 10, 260, 200, WS_OVERLAPPEDWINDOW, 0};
  HWND alpha = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  mc = MDICREATESTRUCTA{"QvShotDoc", "beta", nullptr, 60, 50, 260, 200, WS_OVERLAPPEDWINDOW, 0};
  HWND beta = reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  ASSERT_TRUE(alpha && beta);
  show(frame);
  auto active = [] { return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)); };
  // The document created last is active, so choosing alpha makes a change that can be seen.
  ASSERT_EQ(active(), beta);

  // The title of the menu bar, just above the client area.
  POINT title{0, 0};
  ClientToScreen(frame, &title);
  title.x += 12;
  title.y -= GetSystemMetrics(SM_CYMENU) / 2;
  // Taken before the menu opens; the popup is then the top-level that is not in this list.
  const std::vector<QvXWindow> shown = x().TopLevels();
  // The person opens the menu and chooses the first document while the program tracks the menu.
  std::atomic<bool> chose{false};
  QImage menuShot;
  // A thread of its own, as the main one is held in the menu's message loop once the menu is open.
  // It uses its own connection and leaves the window calls to the main thread.
  std::thread person([&] {
    QvXInput hand;
    hand.Click(title.x, title.y);
    QvXWindow popup{};
    for (int i = 0; i < 200 && !popup.id; ++i) {
      QvXInput::Pause(20);
      for (const QvXWindow &t : hand.TopLevels()) {
        bool known = false;
        for (const QvXWindow &s : shown) known = known || s.id == t.id;
        if (!known) popup = hand.Geometry(hand.Client(t.id));
      }
    }
    // The picture stays null and chose stays false, so the main thread waits out its time and then
    // reports that the menu did not open.
    if (!popup.id) return;
    menuShot = hand.SettledScreen();
    // Rows: Cascade, the separator, "1 alpha", "2 beta".
    const int row = (popup.height - 2) / 4;
    const int y = popup.y + 1 + 2 * row + row / 2;
    hand.Move(popup.x + 40, y - 3);
    // The row lights up under the pointer before the click.
    const QvXWindow rowArea{0, popup.x, y - row / 2, popup.width, row};
    const QImage unlit = menuShot.copy(rowArea.x, rowArea.y, rowArea.width, rowArea.height);
    // If the row never lights up, the wait runs out and the click is sent all the same.
    for (int waited = 0; waited < QvWaitMs(3000) && hand.Screen(rowArea) == unlit; waited += 20) QvXInput::Pause(20);
    hand.Click(popup.x + 40, y);
    chose = true;
  });
  const bool activated = QvPumpUntil([&] { return chose && active() == alpha; }, 15000);
  // Joined before any assertion can leave the test, since destroying a running thread object ends
  // the process. The join also makes menuShot ready to read here.
  person.join();
  ASSERT_FALSE(menuShot.isNull()) << "the menu did not open";
  save(menuShot, "window_menu");
  EXPECT_TRUE(activated);
  // The first child is the topmost one, so the activated document must also have been raised.
  EXPECT_EQ(GetWindow(g_client, GW_CHILD), alpha);
  char text[32] = "";
  GetMenuStringA(windows, 2, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&1 alpha");
  EXPECT_EQ(GetMenuState(windows, 2, MF_BYPOSITION) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  // Cascade, the separator and the two documents.
  EXPECT_EQ(GetMenuItemCount(windows), 4);
  DestroyWindow(frame);
  // The frame is already gone, so TearDown must not destroy it again.
  top_ = nullptr;
  DestroyMenu(bar);
}

INSTANTIATE_TEST_SUITE_P(Wm, PaintShot, testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         [](const testing::TestParamInfo<QvTestWm> &i) { return std::string(QvTestWmName(i.param)); });

}  // namespace
