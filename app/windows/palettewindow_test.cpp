#include "app/windows/palettewindow.h"

#include <gtest/gtest.h>

#include "common/fileop/testsupport/uctempfolder.h"
#include "common/pref/ucregkey.h"

namespace {

class TestPalette : public CPaletteWindow {
 public:
  TestPalette() : CPaletteWindow(PALETTE_LAYER) {}
  void GetWndClassName(UCString &name) override { name = "QvTestPalette"; }
  int canShade = 1;
  int CanShade() const override { return canShade; }
};

TEST(PaletteWindow, PlacementRoundTripsAndAShadedPaletteSavesItsFullRect) {
  UCTempFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette palette;
  CPaletteWindow::_PLACEMENT p{};
  EXPECT_EQ(palette.LoadPlacementFrom(root, p), 0);  // no key yet

  const RECT r{40, 50, 240, 350};
  palette.Create(nullptr, &r);
  palette.SetPlacement(CPaletteWindow::_PLACEMENT{1, 1, 40, 50, 240, 350});
  RECT now;
  GetWindowRect(palette, &now);
  EXPECT_LT(now.bottom - now.top, 300);  // only the frame and caption
  palette.SavePlacementTo(root);

  TestPalette again;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.shaded, 1);
  EXPECT_EQ(p.top, 50);
  EXPECT_EQ(p.bottom, 350);  // the unrolled rectangle
  again.canShade = 0;
  ASSERT_EQ(again.LoadPlacementFrom(root, p), 1);
  EXPECT_EQ(p.shaded, 0);
}

TEST(PaletteWindow, APaletteThatCannotShadeWritesNoShade) {
  UCTempFolder dir;
  const UCFilePath root(dir.Path().c_str());
  TestPalette palette;
  palette.canShade = 0;
  const RECT r{0, 0, 100, 100};
  palette.Create(nullptr, &r);
  palette.SavePlacementTo(root);
  UCRegKey reg;
  ASSERT_TRUE(reg.Open(root, "WindowPlacement\\PaletteLYER", UCRegKey::kRead));
  int32_t shade = 7, visible = 0;
  EXPECT_FALSE(reg.GetValue(shade, "Shade"));
  EXPECT_TRUE(reg.GetValue(visible, "Visible"));
}

}  // namespace
