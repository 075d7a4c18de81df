#include "app/dialogs/framelinedlg.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/popupwindow.h"
#include "app/controls/sliderbutton.h"
#include "platform/win/windriver.h"

namespace {

// The count sliders move the counts and preview at once; OK applies the last choice with the folders split.
TEST(FrameLineSeparateDialog, CountSlidersPreviewAndOkApplies) {
  std::vector<std::array<int, 4>> previews;
  int undos = 0;
  CWFrameLineSeparateDlg dialog(
      [&](int v, int h, int mode, int split) {
        previews.push_back({v, h, mode, split});
        return 1;
      },
      [&] { ++undos; }, 0, 0);
  dialog.m_settingsRoot = nullptr;
  int high = 0, low = 0;
  winDriverOnDialog("#337", [&](HWND d) {
    CPopupSlider *slider = dialog.m_vertEdit.GetSlider();
    ASSERT_NE(slider, nullptr);
    high = slider->GetHigh();
    low = slider->GetLow();
    ASSERT_NE(dialog.m_horzEdit.GetSlider(), nullptr);
    // The user opens the slider and steps it up three times.
    auto *button = static_cast<CSliderButton *>(dialog.m_vertEdit.GetSliderHost()->GetHostedControl());
    ASSERT_NE(button, nullptr);
    button->OnClick();
    for (int i = 0; i < 3; ++i) slider->Step(POPUPSLIDER_LINEUP, POPUPNOTIFY_CHANGED, 0);
    slider->Close();
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  const INT_PTR answer = dialog.DoModalLoop(1);
  winDriverClearDialogScripts();
  EXPECT_EQ(answer, IDOK);
  EXPECT_EQ(high, 10);
  EXPECT_EQ(low, 2);
  EXPECT_EQ(dialog.m_values.vertCount, 5);
  ASSERT_GE(previews.size(), 3u);
  EXPECT_EQ(previews.front(), (std::array<int, 4>{2, 2, 0, 0}));
  EXPECT_EQ(previews[previews.size() - 2], (std::array<int, 4>{5, 2, 0, 0}));
  EXPECT_EQ(previews.back(), (std::array<int, 4>{5, 2, 0, 1}));
  // Each preview but the final one was taken back before the next.
  EXPECT_EQ(undos, static_cast<int>(previews.size()) - 1);
}

}  // namespace
