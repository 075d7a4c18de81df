/*
 * Checks the value edits on real child windows: a parent, a label and an edit at fixed places, so
 * that the expected rectangles can be worked out by hand. Each test places its edit, runs an Init
 * method and then reads the result from the windows, the hosted button and the popup slider. The
 * slider works in whole numbers, so limits with decimals are compared after scaling by a power of
 * ten.
 */
#include "app/controls/valueedit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/popupwindow.h"
#include "app/controls/testsupport/buttonparent.h"
#include "common/length/uclength.h"
#include "common/resource/ucstringresource.h"
#include "platform/res/qvres.h"

namespace {

// Opens a fresh parent and label for each test. The text table is loaded through a static, once
// per process, and a failed load stops every test in SetUp.
class ValueEdit : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unit texts come from the program's text table.
    static const bool loaded = [] {
      HMODULE m = qvResGetModule();
      HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033);
      return r && ucGetStringResource()->AddResource(m, r) == 1;
    }();
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(parent.Open(100, 100, 400, 300));
    // Id 77 is what a test passes to SetCompanionId; without that call the label stays independent
    // of the edit.
    label = CreateWindowExA(0, "STATIC", "Size", WS_CHILD | WS_VISIBLE, 10, 40, 60, 20, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(77)), nullptr, nullptr);
  }
  // Puts the edit at 80, 40 with a size of 100 by 22, the numbers behind the rectangles expected
  // below.
  template <class Edit>
  void Place(Edit &edit, int id = 1001) {
    HWND e = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 80, 40, 100, 22, parent,
                             reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
    edit.Attach(e);
  }
  // The place of a window in its parent's coordinates, the same system SetTop works in.
  static RECT InParent(HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    MapWindowPoints(nullptr, GetParent(w), reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
  QvButtonParent parent;
  HWND label = nullptr;
};

TEST_F(ValueEdit, TheSliderButtonIsASquareBesideTheEditLinkedToItsRange) {
  CValueEdit edit;
  Place(edit);
  edit.InitInt(parent, 501, 200, 5, 50, 0, VALUE_UNIT_PERCENT);
  ASSERT_NE(edit.GetSlider(), nullptr);
  EXPECT_EQ(edit.GetSliderButtonId(), 501);
  // The edit ends at 80 + 100 = 180, so the button runs from 181 to 181 + 22 = 203 and shares the
  // edit's top and bottom.
  EXPECT_EQ(InParent(*edit.GetSliderHost()), (RECT{181, 40, 203, 62}));
  EXPECT_EQ(GetWindow(edit, GW_HWNDNEXT), static_cast<HWND>(*edit.GetSliderHost()));
  EXPECT_EQ(edit.GetSlider()->GetHigh(), 200);
  EXPECT_EQ(edit.GetSlider()->GetLow(), 5);
  edit.SetSliderPageStep(25);
  edit.SetSliderLineStep(5);
  EXPECT_EQ(edit.GetSlider()->m_pageStep, 25);
  EXPECT_EQ(edit.GetSlider()->m_lineStep, 5);
  // A second initialisation replaces the button instead of adding one.
  edit.InitDoubleRange(parent, 502, DoubleRange(10.0, 0.5, 1.0), 0, VALUE_UNIT_NONE, "%.1f", 1);
  EXPECT_EQ(edit.GetSliderButtonId(), 502);
  // With one digit the slider counts tenths: 10.0 becomes 100 and 0.5 becomes 5.
  EXPECT_EQ(edit.GetSlider()->GetHigh(), 100);
  EXPECT_EQ(edit.GetSlider()->GetLow(), 5);
  // The first button's window must be gone from the parent, not merely hidden.
  EXPECT_EQ(GetDlgItem(parent, 501), nullptr);
  // Without a parent or with id -1 there is no button.
  CValueEdit bare;
  Place(bare, 1002);
  bare.InitInt(parent, -1, 10, 0, 1, 0, VALUE_UNIT_NONE);
  EXPECT_EQ(bare.GetSlider(), nullptr);
  EXPECT_EQ(bare.GetSliderButtonId(), 0);
}

TEST_F(ValueEdit, UnitKindsNameTheirUnits) {
  UCString mm;
  // The expected text is asked from the same function, so the test does not fix its wording.
  UCLength::GetUnitStr(mm, 2, 0);
  struct Case {
    int kind;
    std::string text;
  } cases[] = {{VALUE_UNIT_PERCENT, "%"}, {VALUE_UNIT_MM, std::string(mm)}, {VALUE_UNIT_TEXT1, "\x81\x8B"},
               {VALUE_UNIT_TEXT2, "deg"},  {0, ""},                          {9, ""}};
  // The kinds 0 and 9 show that none and an unknown kind both give an empty text. The kind is
  // printed when a case fails.
  for (const Case &c : cases) EXPECT_EQ(std::string(ValueEditUnitText(c.kind)), c.text) << c.kind;
}

TEST_F(ValueEdit, EnableShowAndSetTopActOnAllThree) {
  CValueEdit edit;
  Place(edit);
  // The label is found by this id at each call, so it could equally be set after InitInt.
  edit.SetCompanionId(77);
  edit.InitInt(parent, 501, 100, 0, 10, 0, VALUE_UNIT_NONE);
  HWND host = *edit.GetSliderHost();
  edit.Enable(0);
  EXPECT_FALSE(IsWindowEnabled(edit));
  EXPECT_FALSE(IsWindowEnabled(label));
  // Asks the hosted control for its own state, which is separate from that of the host window.
  EXPECT_FALSE(static_cast<CBaseControl *>(edit.GetSliderHost()->GetHostedControl())->IsEnabled());
  edit.Enable(1);
  EXPECT_TRUE(IsWindowEnabled(edit) && IsWindowEnabled(label));
  EXPECT_TRUE(static_cast<CBaseControl *>(edit.GetSliderHost()->GetHostedControl())->IsEnabled());
  edit.Show(0);
  EXPECT_FALSE(IsWindowVisible(edit) || IsWindowVisible(host) || IsWindowVisible(label));
  edit.Show(1);
  EXPECT_TRUE(IsWindowVisible(edit) && IsWindowVisible(host) && IsWindowVisible(label));
  const RECT all = edit.SetTop(100);
  // All three move down by 60. The label gives the left edge 10, the button the right edge 203,
  // and the 22 high edit the bottom 122, since the label ends at 120.
  EXPECT_EQ(all, (RECT{10, 100, 203, 122}));
  EXPECT_EQ(InParent(label).top, 100);
  EXPECT_EQ(InParent(host).top, 100);
  EXPECT_EQ(InParent(edit).bottom, 122);
}

TEST_F(ValueEdit, ALengthEditTakesItsLimitsFromARange) {
  CLengthValueEdit edit;
  Place(edit);
  const QVLengthRange range(600.0, 2, 100.0, 1.0, 10.0);
  edit.InitFromLengthRange(parent, 503, range, 0);
  ASSERT_NE(edit.GetSlider(), nullptr);
  EXPECT_EQ(edit.GetUnit(), 2);
  EXPECT_DOUBLE_EQ(edit.GetMaximum(), 100.0);
  EXPECT_DOUBLE_EQ(edit.GetMinimum(), 1.0);
  EXPECT_EQ(edit.GetSlider()->m_pageStep, edit.GetSliderPageStep());
  EXPECT_EQ(edit.GetSlider()->GetDigits(), edit.GetSliderDecimals());
  // The maximum is scaled by the edit's decimals; two decimals, for example, would turn 100.0 into
  // 10000.
  EXPECT_EQ(edit.GetSlider()->GetHigh(), static_cast<int>(100.0 * std::pow(10.0, edit.GetSliderDecimals())));
  // A new unit links the slider again with the new range.
  edit.SetUnit(0);
  // Both sides are read after the change, so the check holds for whatever maximum and decimals the
  // new unit brings.
  EXPECT_EQ(edit.GetSlider()->GetHigh(), static_cast<int>(edit.GetMaximum() * std::pow(10.0, edit.GetSliderDecimals())));
  EXPECT_EQ(edit.GetSlider()->m_pageStep, edit.GetSliderPageStep());
}

}  // namespace
