#include "app/canvas/launchercontrol.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/render/qvbitmap.h"

namespace launchercontrol_test {

// The application's answers as the test sets them.
class TestLauncher : public CLauncherControl {
 public:
  using CLauncherControl::CLauncherControl;
  int activeWindow = 1;
  int modal = 0;
  std::map<unsigned, int> states;
  std::vector<unsigned> ran;
  UCPoint cursorAt{-100, -100};
  CSelectArea *deselect = nullptr;  // the deselect command clears this selection
  unsigned bringsAnotherForward = 0;  // the command after which another page is in front

 protected:
  int IsActiveWindow(CPageView *) override { return activeWindow; }
  int IsModal() override { return modal; }
  int GetCommandState(unsigned command) override { return states.count(command) ? states[command] : 1; }
  void DispatchCommand(unsigned command) override {
    ran.push_back(command);
    if (command == 40401 && deselect) deselect->SetState(0, 0);
    if (command == bringsAnotherForward) activeWindow = 0;
  }
  void GetCursorPoint(CPageView *, UCPoint &window) override { window = cursorAt; }
};

struct Fixture {
  TestPage t{300, 400, 1, 1};
  TestLauncher launcher{t.page};
  CSelectArea *area = t.handler->GetSelectArea();
  explicit Fixture(const UCRect &selectionInWindow = UCRect(100, 50, 200, 120)) {
    t.view.SetScaleAt(1.0, nullptr, 1);
    UCRect page;
    t.view.WindowToPageRect(page, selectionInWindow);
    area->SetRect(page, 0);
    area->SetState(1, 0);
    launcher.deselect = area;
    launcher.BuildItems(&t.view);
  }
  CPageView *view() { return &t.view; }
  // Button i's centre as a page point.
  UCPoint On(int i) {
    UCPoint p;
    t.view.WindowToPagePoint(p, launcher.GetButton(i).x, launcher.GetButton(i).y);
    return p;
  }
  UCPoint Away() {
    UCPoint p;
    t.view.WindowToPagePoint(p, 5, 5);
    return p;
  }
};

TEST(CLauncherControl, TenButtonsCentredUnderTheSelectionOrAboveTheViewsEdge) {
  Fixture f;
  ASSERT_EQ(f.launcher.GetCount(), 10);
  ASSERT_EQ(f.launcher.IsActive(f.view()), 1);
  const UCRect sel = CLauncherControl::SelectionWindowRect(f.view());
  const int cx = (sel.left + sel.right) / 2;
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(f.launcher.GetButton(i).x, cx - 135 + 30 * i) << i;
    EXPECT_EQ(f.launcher.GetButton(i).y, sel.bottom + 20) << i;
  }
  UCRect viewRect;
  f.view()->GetViewRect(viewRect, 1);
  Fixture low(UCRect(100, 50, 200, viewRect.bottom + 40));  // the selection reaches past the view
  EXPECT_EQ(low.launcher.GetButton(0).y, viewRect.bottom - 10);
  // An odd count centres the middle button on the selection.
  UCTArray<CLauncherControl::_ITEMDATA> three;
  for (int i = 0; i < 3; ++i) three.Add(CLauncherControl::_ITEMDATA{});
  f.launcher.SetItems(f.view(), three);
  EXPECT_EQ(f.launcher.GetButton(1).x, cx);
  EXPECT_EQ(f.launcher.GetButton(3).inUse, 0);
}

TEST(CLauncherControl, APressReleasedOnTheButtonRunsItsEnabledCommandsInOrder) {
  struct Case {
    int cutState, pasteState;
    std::vector<unsigned> ran;
  } cases[] = {{1, 1, {40102, 40104}}, {1, 0, {40102}}, {0, 1, {40104}}, {2, 2, {}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.cutState << c.pasteState);
    Fixture f;
    f.launcher.states = {{40102, c.cutState}, {40104, c.pasteState}};
    ASSERT_EQ(f.launcher.OnPress(f.On(5), f.view()), 1);
    EXPECT_EQ(f.launcher.GetButton(5).state, CLauncherControl::STATE_PRESSED);
    EXPECT_EQ(f.launcher.OnRelease(f.On(5), f.view()), 1);
    EXPECT_EQ(f.launcher.ran, c.ran);
    EXPECT_EQ(f.launcher.GetButton(5).state, CLauncherControl::STATE_NORMAL);  // the pointer went away
  }
}

TEST(CLauncherControl, ReleasingOffTheButtonRunsNothing) {
  Fixture f;
  ASSERT_EQ(f.launcher.OnPress(f.On(2), f.view()), 1);
  EXPECT_EQ(f.launcher.OnDrag(f.Away(), f.view()), 1);
  EXPECT_EQ(f.launcher.GetButton(2).state, CLauncherControl::STATE_PRESSED_OFF);
  EXPECT_EQ(f.launcher.OnDrag(f.On(2), f.view()), 1);
  EXPECT_EQ(f.launcher.GetButton(2).state, CLauncherControl::STATE_PRESSED);
  EXPECT_EQ(f.launcher.OnRelease(f.Away(), f.view()), 0);
  EXPECT_TRUE(f.launcher.ran.empty());
  EXPECT_EQ(f.launcher.GetButton(2).state, CLauncherControl::STATE_NORMAL);
  EXPECT_EQ(f.launcher.OnPress(f.Away(), f.view()), 0);  // between buttons the press reaches the tool
}

TEST(CLauncherControl, ItsCommandsRunOnlyWhileItsPageIsInFront) {
  // Another page came forward between the press and the release, or after the first of two commands:
  // what the front page would be given is not run.
  struct Case {
    const char *what;
    bool forwardBeforeRelease;
    unsigned forwardAfter;
    std::vector<unsigned> ran;
  } cases[] = {{"before the release", true, 0, {}},
               {"after the cut", false, 40102, {40102}},
               {"in front throughout", false, 0, {40102, 40104}}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f;
    f.launcher.bringsAnotherForward = c.forwardAfter;
    ASSERT_EQ(f.launcher.OnPress(f.On(5), f.view()), 1);
    if (c.forwardBeforeRelease) f.launcher.activeWindow = 0;
    EXPECT_EQ(f.launcher.OnRelease(f.On(5), f.view()), 1);
    EXPECT_EQ(f.launcher.ran, c.ran);
    EXPECT_EQ(f.launcher.GetButton(5).state, CLauncherControl::STATE_NORMAL);
  }
}

TEST(CLauncherControl, TheBackPagesDeselectButtonLeavesThePageInFrontAlone) {
  ShellHome home;
  HostApp app;
  app.body = [&](HostApp &a) {
    CPageWindowObject *pages[2];
    const auto forward = [](CPageWindowObject *w) {
      SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*w)), 0);
    };
    for (auto *&p : pages) {
      p = NewTestPageWindow(300, 400, 600);
      ASSERT_TRUE(p);
      p->PresetCloseAnswer(0);
      forward(p);
      a.DispatchCommand(40400);  // Selection, Select All
      ASSERT_TRUE(p->GetPageView()->HasSelection());
    }
    CPageView *view = pages[1]->GetPageView();
    auto *launcher = dynamic_cast<CLauncherControl *>(view->GetControlLayer(8));
    ASSERT_TRUE(launcher);
    ASSERT_EQ(launcher->IsActive(view), 1);
    launcher->BuildItems(view);
    UCPoint deselect;
    view->WindowToPagePoint(deselect, launcher->GetButton(0).x, launcher->GetButton(0).y);
    ASSERT_EQ(launcher->OnPress(deselect, view), 1);
    // The other page comes forward before the release: its selection is not the one the button was for.
    forward(pages[0]);
    launcher->OnRelease(deselect, view);
    EXPECT_TRUE(pages[0]->GetPageView()->HasSelection());
    EXPECT_TRUE(pages[1]->GetPageView()->HasSelection());
    for (CPageWindowObject *p : pages) p->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(CLauncherControl, DeselectingEndsTheRowAndHoverLightsTheButtonUnderThePointer) {
  Fixture f;
  CResourceID cursor;
  EXPECT_EQ(f.launcher.OnHover(f.On(0), 0, &cursor, f.view()), 1);
  EXPECT_EQ(cursor.GetID(), QVCURSOR_LAUNCHER);
  EXPECT_EQ(f.launcher.GetButton(0).state, CLauncherControl::STATE_HOT);
  EXPECT_EQ(f.launcher.OnHover(f.Away(), 0, &cursor, f.view()), 0);
  EXPECT_EQ(f.launcher.GetButton(0).state, CLauncherControl::STATE_NORMAL);

  f.launcher.cursorAt = UCPoint(f.launcher.GetButton(0).x, f.launcher.GetButton(0).y);
  ASSERT_EQ(f.launcher.OnPress(f.On(0), f.view()), 1);
  EXPECT_EQ(f.launcher.OnRelease(f.On(0), f.view()), 1);
  EXPECT_EQ(f.launcher.ran, std::vector<unsigned>{40401});
  EXPECT_EQ(f.launcher.IsActive(f.view()), 0);
  EXPECT_EQ(f.launcher.GetButton(0).state, CLauncherControl::STATE_NORMAL);
}

TEST(CLauncherControl, NothingShowsWithoutASelectionInAnInactiveWindowOrUnderADialog) {
  struct Case {
    int selection, activeWindow, modal, preview;
    int drawn;
  } cases[] = {{1, 1, 0, 0, 1}, {0, 1, 0, 0, 0}, {1, 0, 0, 0, 0}, {1, 1, 1, 0, 0}, {1, 1, 0, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.selection << c.activeWindow << c.modal << c.preview);
    Fixture f;
    f.area->SetState(c.selection, 0);
    f.launcher.activeWindow = c.activeWindow;
    f.launcher.modal = c.modal;
    f.t.view.SetOutputPreviewMode(c.preview);
    QVBitmap overlay;
    overlay.Create(400, 300, 32);
    overlay.ClearRect(UCRect(0, 0, 400, 300), 1);
    const CLauncherControl::Button &b = f.launcher.GetButton(0);
    f.launcher.BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));
    const int alpha = overlay.GetBaseAddress()[b.y * overlay.GetRowBytes() + b.x * 4 + 3];
    EXPECT_EQ(alpha != 0, c.drawn != 0);
    if (!c.preview) {
      EXPECT_EQ(f.launcher.OnPress(f.On(0), f.view()), c.drawn);
    }
  }
}

}  // namespace launchercontrol_test
