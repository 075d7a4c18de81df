/*
 * Runs CLengthEdit on a real EDIT window and compares the text it shows, the slider settings it
 * derives and the lengths it gives back. The fixture makes a new parent, edit and slider for each
 * test, and a test begins with Init to set the unit and limits before any length is shown.
 */
#include "app/controls/lengthedit.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/popupslider.h"
#include "app/controls/testsupport/buttonparent.h"

namespace {

class LengthEdit : public ::testing::Test {
 protected:
  // A failed assertion here ends the setup and the test body is skipped, so the tests can count on
  // an attached window.
  void SetUp() override {
    ASSERT_TRUE(parent.Open());
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 120, 20, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(1001)), nullptr, nullptr);
    ASSERT_TRUE(e);
    edit.Attach(e);
  }
  std::string text() {
    char buffer[64] = "";
    GetWindowTextA(edit, buffer, sizeof buffer);
    return buffer;
  }
  // Members are destroyed in reverse order, so the slider and the edit go before the parent
  // window.
  QvButtonParent parent;
  CLengthEdit edit;
  UCWPopupSlider slider;
};

TEST_F(LengthEdit, DefaultsAndDigitsByUnit) {
  // Read before Init, these are the values a new edit starts with.
  EXPECT_EQ(edit.GetUnit(), 1);
  EXPECT_EQ(edit.GetResolution(), 600.0);
  edit.Init(1, UCLength(10, 1), UCLength(0, 1), UCLength(1, 1), nullptr, 0, 0);
  edit.SetLength(UCLength(2.5, 1));
  EXPECT_EQ(text(), "2.50 cm");
  EXPECT_EQ(edit.GetResolution(), 600.0);  // a zero resolution keeps it
  edit.Init(3, UCLength(10, 3), UCLength(0, 3), UCLength(1, 3), nullptr, 300, 0);
  edit.SetLength(UCLength(1.25, 3));
  EXPECT_EQ(text(), "1.250 in");
  EXPECT_EQ(edit.GetResolution(), 300.0);
  edit.SetShowUnit(0);
  edit.SetLength(UCLength(1.25, 3));
  EXPECT_EQ(text(), "1.250");
}

TEST_F(LengthEdit, SliderDecimalsAndPageStepFollowTheRange) {
  // Several rows sit exactly on a threshold: a span of 2 cm still gets two decimals, 0.2 in still
  // gets three, and 20 px still gets the page step of 5. The last row is in millimetres but
  // integer only, so it follows the integer rule.
  struct Case {
    int unit;
    double high, low;
    int integerOnly;
    int decimals, page;
  } cases[] = {
      {1, 10, 0, 0, 1, 10}, {1, 2, 0, 0, 2, 10},   {3, 10, 0, 0, 2, 10}, {3, 0.2, 0, 0, 3, 10},
      {0, 20, 0, 0, 0, 5},  {0, 100, 0, 0, 0, 10}, {2, 15, 0, 1, 0, 5},
  };
  for (const Case &c : cases) {
    edit.Init(c.unit, UCLength(c.high, c.unit, 600), UCLength(c.low, c.unit, 600), UCLength(c.low, c.unit, 600),
              &slider, 600, c.integerOnly);
    EXPECT_EQ(edit.GetSliderDecimals(), c.decimals) << c.unit << " " << c.high;
    EXPECT_EQ(edit.GetSliderPageStep(), c.page) << c.unit << " " << c.high;
    EXPECT_EQ(slider.m_pageStep, c.page);
    EXPECT_EQ(slider.GetEdit(), &edit);
  }
  // Linked: 0.0 to 10.0 with one decimal is 0 to 100 on the slider.
  edit.Init(1, UCLength(10, 1), UCLength(0, 1), UCLength(0, 1), &slider, 0, 0);
  EXPECT_EQ(slider.GetMaximum(), 100);
  EXPECT_EQ(slider.GetMinimum(), 0);
  // A step set by hand reaches the linked slider at once.
  edit.SetSliderPageStep(7);
  EXPECT_EQ(slider.m_pageStep, 7);
}

TEST_F(LengthEdit, ValuesNearTheLimitsAreComparedInThousandths) {
  edit.Init(1, UCLength(10, 1), UCLength(1, 1), UCLength(5, 1), nullptr, 0, 0);
  // With limits 1 and 10, 10.002 is 10002 thousandths against 10000 and is cut to the limit.
  // 10.0004 equals the limit in thousandths and is merely rounded by the two-decimal format, as is
  // 7.126. 0.5 is raised to 1.
  struct Case {
    double value;
    const char *shown;
  } cases[] = {{10.002, "10.00 cm"}, {10.0004, "10.00 cm"}, {0.5, "1.00 cm"}, {7.126, "7.13 cm"}};
  for (const Case &c : cases) {
    edit.SetLength(UCLength(c.value, 1));
    EXPECT_EQ(text(), c.shown) << c.value;
  }
}

TEST_F(LengthEdit, UnitChangesKeepTheLength) {
  edit.Init(2, UCLength(100, 2), UCLength(0, 2), UCLength(0, 2), nullptr, 0, 0);
  edit.SetLength(UCLength(25.4, 2));
  EXPECT_EQ(text(), "25.40 mm");
  edit.SetUnit(1);
  EXPECT_EQ(text(), "2.54 cm");
  edit.SetUnit(0);
  EXPECT_EQ(text(), "600 px");  // 1 inch at 600 dpi
  edit.SetResolution(300);
  EXPECT_EQ(text(), "300 px");  // the same inch at the new resolution
  double cm = 0;
  EXPECT_TRUE(edit.GetValueInUnit(1, cm, 0));
  // 300 px at 300 dpi is still one inch, so nothing was lost on the way through two units and two
  // resolutions.
  EXPECT_NEAR(cm, 2.54, 1e-9);
}

TEST_F(LengthEdit, IntegerOnlyAndTheFallbackOfAnEmptyText) {
  edit.Init(2, UCLength(10, 2), UCLength(0, 2), UCLength(8, 2), nullptr, 0, 1);
  edit.SetLength(UCLength(2.6, 2));
  EXPECT_EQ(text(), "3 mm");
  UCLength back;
  EXPECT_TRUE(edit.GetLength(back, 0));
  // The value read back is the rounded 3, not the 2.6 that was set.
  EXPECT_EQ(back.GetData(), 3.0);
  EXPECT_EQ(back.GetUnit(), 2);
  SetWindowTextA(edit, "");
  // Starting from -1 shows that the number is written although the call answers 0. The default 8
  // mm is 2 away from the high limit and 8 from the low one.
  double number = -1;
  EXPECT_EQ(edit.GetValueInUnit(1, number, 0), 0);
  EXPECT_NEAR(number, 1.0, 1e-9);  // the high limit, nearer the default 8 mm, in cm
}

}  // namespace
