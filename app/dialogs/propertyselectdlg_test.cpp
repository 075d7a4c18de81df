/*
 * Drives the selection-area property dialog through its window messages and checks what reaches
 * the mask image of the selection. One test walks a single dialog through a fixed sequence, 1 bit,
 * 8 bit and back to 1 bit, so each step starts from the state the one before it left. The helpers
 * read the controls by id, while the image is read directly from the CSelectArea.
 */
#include "app/dialogs/propertyselectdlg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/palettes/propertyselectviews.h"
#include "app/palettes/testsupport/propertypage.h"
#include "app/view/selectarea.h"
#include "app/windows/testsupport/storytest.h"
#include "common/image/ucvoffscreen.h"

namespace propertyselectdlg_test {

int Enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

std::string Text(HWND d, int id) {
  char buffer[64] = {};
  GetDlgItemTextA(d, id, buffer, sizeof buffer);
  return buffer;
}

// CB_SETCURSEL moves the selection without notifying the parent, so the CBN_SELCHANGE that a
// user's pick would bring is sent by hand.
void Choose(HWND d, int index) {
  SendDlgItemMessageA(d, CWPropertySelectAreaDlg::kDepth, CB_SETCURSEL, index, 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(CWPropertySelectAreaDlg::kDepth, CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(GetDlgItem(d, CWPropertySelectAreaDlg::kDepth)));
}

TEST_F(PropertyTest, TheSelectionSwitchesDepthAndKeepsItsThreshold) {
  qvTestProgramTexts();
  Run([](PropertyPage &p) {
    p.MakeCurrent(p.Add(QVKIND_RASTER_V3));
    CSelectArea &area = *p.handler->GetSelectArea();
    ASSERT_TRUE(area.CreateMaskLayers(1));
    area.SelectRect(p.window->GetPageView(), UCRect(10, 10, 40, 30), SELECT_NEW, 0, 0);
    ASSERT_NE(area.GetState(), 0u);
    ASSERT_TRUE(p.Click(PROPERTY_SELECTAREA));
    CPropertySelectAreaView &v = *p.palette->GetSelectAreaView();
    v.Update();
    auto *d = static_cast<CWPropertySelectAreaDlg *>(v.GetDialog());
    ASSERT_TRUE(d && d->IsValid());
    EXPECT_EQ(d->GetTarget(), p.handler);
    const char *depths[] = {"1bit", "8bit"};
    const auto shownDepth = [&] {
      const int i = static_cast<int>(SendDlgItemMessageA(*d, CWPropertySelectAreaDlg::kDepth, CB_GETCURSEL, 0, 0));
      // No selection (CB_ERR, -1) gives an empty string, which fails the comparison with either
      // depth instead of indexing outside the table.
      return i == 0 || i == 1 ? std::string(depths[i]) : std::string();
    };
    EXPECT_EQ(shownDepth(), "1bit");
    EXPECT_EQ(Enabled(*d, CWPropertySelectAreaDlg::kThreshold), 0);
    EXPECT_EQ(Enabled(*d, CWPropertySelectAreaDlg::kThresholdButton), 0);
    EXPECT_FALSE(Text(*d, CWPropertySelectAreaDlg::kWidth).empty());

    // The depth already held converts nothing.
    UCVOffscreen *image = area.GetOffscreen(0);
    Choose(*d, 0);
    EXPECT_EQ(area.GetOffscreen(0), image);

    Choose(*d, 1);
    ASSERT_EQ(area.GetOffscreen(0)->GetBitCount(), 8);
    EXPECT_EQ(Enabled(*d, CWPropertySelectAreaDlg::kThreshold), 1);
    EXPECT_EQ(Enabled(*d, CWPropertySelectAreaDlg::kThresholdButton), 1);
    // A conversion may replace the image, so the pointer is taken afresh before 8 bit is chosen a
    // second time.
    image = area.GetOffscreen(0);
    Choose(*d, 1);
    EXPECT_EQ(area.GetOffscreen(0), image);

    // The field counts from 1 and the image from 0: 128 is stored as 127. Values outside 1 to 255
    // end at the nearer limit, so 300 gives 254 and 0 gives 0.
    struct Case {
      const char *typed;
      int stored;
    } cases[] = {{"1", 0}, {"255", 254}, {"128", 127}, {"300", 254}, {"0", 0}};
    for (const Case &c : cases) {
      SetDlgItemTextA(*d, CWPropertySelectAreaDlg::kThreshold, c.typed);
      SendMessageA(*d, WM_COMMAND, MAKEWPARAM(CWPropertySelectAreaDlg::kThreshold, EN_CHANGE),
                   reinterpret_cast<LPARAM>(GetDlgItem(*d, CWPropertySelectAreaDlg::kThreshold)));
      EXPECT_EQ(area.GetOffscreen(0)->GetMonoTransThreshold(), c.stored) << c.typed;
    }
    v.Update();
    EXPECT_EQ(shownDepth(), "8bit");
    Choose(*d, 0);
    EXPECT_EQ(area.GetOffscreen(0)->GetBitCount(), 1);
    EXPECT_EQ(Enabled(*d, CWPropertySelectAreaDlg::kThreshold), 0);
  });
}

}  // namespace propertyselectdlg_test
