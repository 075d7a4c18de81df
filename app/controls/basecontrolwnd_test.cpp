#include "app/controls/basecontrolwnd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/controls/sliderbutton.h"
#include "app/controls/testsupport/testhost.h"
#include "common/base/ucexception.h"

namespace basecontrolwnd_test {

namespace {

struct Fixture {
  std::vector<std::string> log;  // outlives the probes
  QvTestHost parent;
  CBaseControlWndObject host;
  Fixture() {
    const RECT r{40, 40, 340, 240};
    parent.Create(nullptr, &r);
  }
};

TEST(ControlHostWindow, NotificationsReachTheParentAsSentMessages) {
  Fixture f;
  auto *probe = new QvProbe(f.log, "p");
  f.host.Create(f.parent, 7, probe, RECT{10, 20, 110, 60}, 1);
  EXPECT_EQ(f.host.GetHostedControl(), probe);
  EXPECT_EQ(f.host.GetParentWindow(), HWND(f.parent));
  EXPECT_EQ(GetWindowLongA(f.host, GWL_ID), 7);
  EXPECT_EQ(probe->GetID(), 7);
  EXPECT_EQ(probe->GetRect(), UCRect(0, 0, 100, 40));
  EXPECT_TRUE(IsWindowVisible(f.host));
  EXPECT_EQ(GetWindowLongA(f.host, GWL_STYLE) & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN),
            static_cast<LONG>(WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN));
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  ASSERT_TRUE(GetClassInfoExA(ucwWindowModule(f.host, nullptr), "CBaseControlWnd", &wc));
  EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
  EXPECT_EQ(wc.cbWndExtra, 4);

  probe->PostNotify(5);
  // Only the host's own queue runs: the parent hears of it during that dispatch, not from its queue.
  MSG m;
  while (PeekMessageA(&m, f.host, QV_CONTROL_POSTNOTIFY, QV_CONTROL_POSTNOTIFY, PM_REMOVE)) DispatchMessageA(&m);
  ASSERT_EQ(f.parent.notices.size(), 1u);
  EXPECT_EQ(f.parent.notices[0].control, probe);
  EXPECT_EQ(f.parent.notices[0].code, 5);
  CONTROLNOTIFY record{};
  record.code = 9;
  probe->SendNotify(&record);
  ASSERT_EQ(f.parent.notices.size(), 2u);
  EXPECT_EQ(f.parent.notices[1].sent, 1);
  EXPECT_EQ(f.parent.notices[1].code, 9);
  EXPECT_EQ(record.value, 99);  // the parent wrote the record the control sent

  // The control keeps its rectangle when the host is resized.
  MoveWindow(f.host, 0, 0, 300, 100, TRUE);
  EXPECT_EQ(probe->GetRect(), UCRect(0, 0, 100, 40));

  f.log.clear();
  f.host.Destroy();
  EXPECT_EQ(f.log, (std::vector<std::string>{"p.hostdestroy", "p.deleted"}));
}

TEST(ControlHostWindow, HiddenCreationStillUpdatesTheWindow) {
  Fixture f;
  auto *probe = new QvProbe(f.log, "p");
  f.host.Create(f.parent, 3, probe, RECT{0, 0, 50, 20}, 0);
  EXPECT_FALSE(IsWindowVisible(f.host));
  RECT dirty;
  EXPECT_FALSE(GetUpdateRect(f.host, &dirty, FALSE));
  ShowWindow(f.host, SW_SHOW);
  UpdateWindow(f.host);
  EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "p.draw"), 1);
}

class CountedButton : public CSliderButton {
 public:
  CountedButton() : CSliderButton(0, BB_HORIZONTAL | BB_ARROW) {}
  ~CountedButton() override { ++deleted; }
  static inline int deleted = 0;
};

class CountingHost : public CBaseControlWndObject {
 protected:
  CSliderButton *NewSliderButton() override { return new CountedButton; }
};

TEST(ControlHostWindow, SliderButtonsFillTheirHostAndGoWhenCreationFails) {
  Fixture f;
  CSliderButton *button = f.host.CreateSliderButton(f.parent, 9, 10, 10, 12, 20, 0);
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(f.host.GetHostedControl(), button);
  EXPECT_EQ(button->GetButtonFlags(), static_cast<uint32_t>(BB_HORIZONTAL | BB_ARROW));
  EXPECT_EQ(button->GetSlider()->GetStyle(), POPUPSLIDER_BUTTONS);
  EXPECT_EQ(button->GetRect(), UCRect(0, 0, 12, 20));
  EXPECT_TRUE(IsWindowVisible(f.host));

  CountedButton::deleted = 0;
  CountingHost failing;
  HWND gone = CreateWindowExA(0, "Static", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  DestroyWindow(gone);
  EXPECT_THROW(failing.CreateSliderButton(gone, 9, 0, 0, 12, 20, 0), UCException);
  EXPECT_EQ(CountedButton::deleted, 1);
  EXPECT_EQ(failing.GetHostedControl(), nullptr);
  EXPECT_EQ(failing.GetControlCount(), 0);
}

}  // namespace

}  // namespace basecontrolwnd_test
