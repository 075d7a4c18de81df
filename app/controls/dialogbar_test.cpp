#include "app/controls/dialogbar.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/shell/ucwmessageloop.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "platform/res/qvres.h"
#include "platform/win/windriver.h"

namespace {

class HostedPage : public UCWModelessDialogImplT<UCWindow> {
 public:
  HostedPage() { SetModule(qvResGetModule()); }
  int GetTemplateID() override { return 64002; }
};

// A frame whose dock area leaves a strip at the top and ends short of its right edge.
struct Frame {
  static inline RECT area{0, 30, 500, 400};
  static inline std::vector<UINT> codes;
  static inline LRESULT takeOver = 0;
  HWND hwnd;
  Frame() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvBarFrame";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m != WM_NOTIFY) return DefWindowProcA(h, m, w, l);
      auto *n = reinterpret_cast<UCWDIALOGBARNOTIFY *>(l);
      codes.push_back(n->hdr.code);
      if (n->hdr.code == UCW_DIALOGBAR_DOCKAREA) n->rect = area;
      return n->hdr.code == UCW_DIALOGBAR_SLIDING ? takeOver : 0;
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvBarFrame", "", WS_POPUP | WS_VISIBLE, 100, 100, 600, 400, nullptr, nullptr, nullptr,
                           nullptr);
    codes.clear();
    takeOver = 0;
  }
  ~Frame() {
    DestroyWindow(hwnd);
    UnregisterClassA("QvBarFrame", nullptr);
  }
};

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}
void press(POINT p, bool down) {
  winInjectMouseButton(VK_LBUTTON, down, p);
  pump();
}
void move(POINT p) {
  winInjectMouseMove(p);
  pump();
}
RECT screenRect(HWND h) {
  RECT r;
  GetWindowRect(h, &r);
  return r;
}
POINT clientToScreen(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return p;
}

class DialogBar : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(bars.AddBar(&bar, &page, &loop, frame.hwnd, 100, 0, style(), "Tools"), 1); }
  void TearDown() override {
    winInjectMouseButton(VK_LBUTTON, false, POINT{0, 0});
    pump();
  }
  virtual int style() const { return 0; }
  void dock() { bar.SetPlacement(UCWDialogBarPlacement{{}, 1, 1, 0}); }
  Frame frame;
  UCWMessageLoop loop;
  HostedPage page;
  UCWDialogBar bar;
  UCWDialogBarBase bars;
};

TEST_F(DialogBar, ANewBarIsAnUndecoratedPopupUntilPlaced) {
  EXPECT_EQ(bars.GetBarCount(), 1);
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_FALSE(bar.IsDocked());
  dock();
  UCWDialogBarPlacement p{};
  bar.GetPlacement(p);
  EXPECT_EQ(p.docked, 1);
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.rect.left, 0);
  EXPECT_EQ(p.rect.top, Frame::area.top);
  const RECT dlg = screenRect(page);
  EXPECT_EQ(p.rect.right - p.rect.left, dlg.right - dlg.left + UCWDialogBar::kGripper);
  EXPECT_EQ(GetParent(bar), frame.hwnd);
  EXPECT_EQ(GetDlgCtrlID(bar), 100);
  const POINT at = clientToScreen(bar, UCWDialogBar::kGripper, 0);
  EXPECT_EQ(dlg.left, at.x);  // beside the gripper
}

TEST_F(DialogBar, ADockedBarSlidesWithinTheAreaAndFloatsBeyondItsHeight) {
  dock();
  const RECT start = screenRect(bar);
  const int width = start.right - start.left, height = start.bottom - start.top;
  POINT p = clientToScreen(bar, 3, 5);
  press(p, true);
  // The pointer stays beside the area; the bar stops at either end.
  struct Step {
    int pointerX;  // screen
    int expectedLeft;  // frame client coordinates
  } steps[] = {{p.x + 40, 40}, {100 + 530, 500 - width}, {100 - 30, 0}};
  for (const Step &s : steps) {
    p.x = s.pointerX;
    move(p);
    UCWDialogBarPlacement pl{};
    bar.GetPlacement(pl);
    EXPECT_TRUE(pl.docked) << s.pointerX;
    EXPECT_EQ(pl.rect.left, s.expectedLeft) << s.pointerX;
    EXPECT_EQ(pl.rect.top, Frame::area.top);
  }
  const RECT stopped = screenRect(bar);
  Frame::takeOver = 1;  // the frame moves the bar itself
  p.x += 30;
  move(p);
  EXPECT_EQ(screenRect(bar).left, stopped.left);
  Frame::takeOver = 0;

  const int edge = 100 + Frame::area.top;
  p.y = edge + height + 5;
  move(p);
  EXPECT_TRUE(bar.IsFloating());
  EXPECT_EQ(screenRect(bar).left, p.x);
  EXPECT_EQ(screenRect(bar).top, p.y);

  // Back up: the top within half its height above the edge, beside the area, docks at the pointer's x.
  const int floatingHeight = screenRect(bar).bottom - screenRect(bar).top;
  p.y = edge - floatingHeight / 4;
  move(p);
  EXPECT_TRUE(bar.IsFloating());
  p.x = 100 + 520;  // beyond the area's right end, within 40 pixels
  move(p);
  EXPECT_TRUE(bar.IsDocked());
  UCWDialogBarPlacement pl{};
  bar.GetPlacement(pl);
  EXPECT_EQ(pl.rect.left, 520);
  press(p, false);
}

TEST_F(DialogBar, AFloatingBarFarFromTheEdgeOnlyMoves) {
  dock();
  bar.SetPlacement(UCWDialogBarPlacement{{300, 300, 400, 350}, 1, 0, 0});
  ASSERT_TRUE(bar.IsFloating());
  EXPECT_EQ(screenRect(bar).left, 300);
  POINT p = clientToScreen(bar, 10, 5);
  press(p, true);
  p.x += 15;
  p.y += 20;
  move(p);
  EXPECT_TRUE(bar.IsFloating());
  EXPECT_EQ(screenRect(bar).left, 315);
  EXPECT_EQ(screenRect(bar).top, 320);
  press(p, false);
  // A double click on the caption docks at x 0.
  SendMessageA(bar, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(10, 5));
  EXPECT_TRUE(bar.IsDocked());
}

TEST_F(DialogBar, TheCloseBoxHidesOnlyWhenReleasedInside) {
  dock();
  bar.SetPlacement(UCWDialogBarPlacement{{300, 300, 400, 350}, 1, 0, 0});
  RECT c;
  GetClientRect(bar, &c);
  const POINT inBox = clientToScreen(bar, c.right - 12, 2);
  move(inBox);
  press(inBox, true);
  move(POINT{inBox.x - 60, inBox.y + 40});
  press(POINT{inBox.x - 60, inBox.y + 40}, false);
  EXPECT_TRUE(IsWindowVisible(bar));
  const POINT again = clientToScreen(bar, c.right - 2, 12);  // not taken for a double click
  move(again);
  press(again, true);
  press(again, false);
  EXPECT_FALSE(IsWindowVisible(bar));
}

TEST_F(DialogBar, PlacementsGoThroughTheSettingsStore) {
  UCTestFolder dir;
  const UCWDialogBarPlacement saved{{-20, 35, 180, 95}, 1, 0, 1};
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(UCFilePath(dir.Path().c_str()), "WindowPlacement\\MainFrm", UCRegKey::kWrite), 1);
    ucwWriteDialogBarPlacement(key, "dlgpl", saved);
    key.SetValue(int32_t{5}, "short");
  }
  UCRegKey key;
  ASSERT_EQ(key.Open(UCFilePath(dir.Path().c_str()), "WindowPlacement\\MainFrm", UCRegKey::kRead), 1);
  UCWDialogBarPlacement back{};
  ASSERT_EQ(ucwReadDialogBarPlacement(key, "dlgpl", back), 1);
  EXPECT_TRUE(EqualRect(&back.rect, &saved.rect));
  EXPECT_EQ(back.visible, 1);
  EXPECT_EQ(back.docked, 0);
  EXPECT_EQ(back.dockAtBottom, 1);
  EXPECT_EQ(ucwReadDialogBarPlacement(key, "missing", back), 0);
  EXPECT_EQ(ucwReadDialogBarPlacement(key, "short", back), 0);
  EXPECT_EQ(sizeof(UCWDialogBarPlacement), size_t{kDialogBarPlacementSize});
}

class DockedOnlyBar : public DialogBar {
  int style() const override { return UCWDialogBar::STYLE_DOCKED_ONLY; }
};

TEST_F(DockedOnlyBar, HasNoGripperAndIgnoresFloatingPlacements) {
  EXPECT_TRUE(bar.IsDocked());
  EXPECT_EQ(screenRect(page).left, clientToScreen(bar, 0, 0).x);
  bar.SetPlacement(UCWDialogBarPlacement{{40, 30, 0, 0}, 1, 0, 0});
  EXPECT_TRUE(bar.IsDocked());
  const RECT before = screenRect(bar);
  POINT p = clientToScreen(bar, 3, 5);
  press(p, true);
  move(POINT{p.x + 50, p.y + 200});
  press(POINT{p.x + 50, p.y + 200}, false);
  EXPECT_TRUE(bar.IsDocked());
  const RECT after = screenRect(bar);
  EXPECT_TRUE(EqualRect(&before, &after));
}

}  // namespace
