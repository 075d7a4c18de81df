// A scale typed into the property palette's transform dialog, driven from outside on a virtual X
// server as a person would: a new page, a square drawn with the pen, Select All and Free Transform, the
// keep-ratio box and 150 typed into the step width, Enter applying it; the page saved and read back with
// the square grown by half about the frame's centre.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"

namespace typedscale_test {

constexpr int kEditTitleX = 52;

// The ink's box, in page pixels, on the layer with the most ink.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
  double CentreX() const { return (left + right + 1) / 2.0; }
  double CentreY() const { return (top + bottom + 1) / 2.0; }
};

InkBox MainInk(const std::string &path, UCPoint &pageCentre) {
  InkBox best;
  int bestCount = 0;
  QvSavedPage saved(path);
  if (!saved.opened) return best;
  const double resolution = saved.page.GetBaseResolution();
  pageCentre = UCPoint(saved.page.GetPageInfo()->GetWidth().GetAsPixel(resolution) / 2,
                       saved.page.GetPageInfo()->GetHeight().GetAsPixel(resolution) / 2);
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    QVLayer *layer = layers->GetLayer(i);
    if (layer->DecodeStoredImage() != 0) continue;
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (!image || image->GetWidth() <= 0) continue;
    QvSavedLayer one;
    QvReadLayerInk(image, one);
    const UCPoint at = layer->GetRealOffset();
    InkBox box;
    int count = 0;
    for (int y = 0; y < one.height; ++y)
      for (int x = 0; x < one.width; ++x)
        if (one.Ink(x, y) > 128) {
          ++count;
          box.left = std::min(box.left, x + at.x);
          box.right = std::max(box.right, x + at.x);
          box.top = std::min(box.top, y + at.y);
          box.bottom = std::max(box.bottom, y + at.y);
        }
    if (count > bestCount) {
      bestCount = count;
      best = box;
    }
  }
  return best;
}

class TypedScale : public QvProgramJourney {
 protected:
  TypedScale() : QvProgramJourney("typedscale") {}
};

TEST_P(TypedScale, AScaleTypedWithTheRatioKeptGrowsTheSquareByHalf) {
  const std::string before = Home().Tmp() + "/before/before.qpg", after = Home().Tmp() + "/after/after.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    const int half = paper.Width() / 8;
    x.Move(cx, cy);
    x.Key(XK_p);
    const QImage blank = s.Shot("pen");
    DragLine(cx - half, cy - half, cx + half, cy - half);
    DragLine(cx + half, cy - half, cx + half, cy + half);
    DragLine(cx + half, cy + half, cx - half, cy + half);
    DragLine(cx - half, cy + half, cx - half, cy - half);
    const QvBox squareBox{cx - half - 6, cy - half - 6, cx + half + 6, cy + half + 6};
    s.AwaitChange(blank, squareBox, 40);

    // Select All, Free Transform: the property palette offers the transform's values.
    x.Key(XK_a, {XK_Control_L});
    QvSettle(x);
    x.Key(XK_t, {XK_Control_L});
    QvSettle(x);
    s.Shot("transform");
    const Window palette = x.AwaitByName("Properties", 10000);
    ASSERT_TRUE(palette) << "no property palette";
    // The history and colour palettes may lie over it: Window, History and Window, Colour.
    s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
    x.Click(f.x + 384, f.y + 553);
    QvSettle(x);
    s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
    x.Click(f.x + 381, f.y + 472);
    QvSettle(x);
    // The palette offers the transform on the last tab of its lower strip, at its right.
    const QvXWindow strip = x.Geometry(palette);
    s.Shot("transform_tab");
    x.Click(strip.x + strip.width - 25, strip.y + 36);
    // The palette grows to hold the transform dialog.
    QvXWait::Poll([&] { return x.Geometry(palette).height > strip.height; }, 8000);
    const QvXWindow p = x.Geometry(palette);
    ASSERT_GT(p.height, strip.height) << "the palette does not show the transform dialog";
    const QImage shown = s.Shot("transform_dialog");

    // 150 typed into the step width with the ratio kept (the box is checked from the start): the
    // step height follows and the frame grows on the page; Enter applies the transform.
    // The dialog is 156 dialog units across; the step width's edit spans 36 to 78 of them. Its value
    // stands at its left, so the field is sought by the white of its right part.
    const auto across = [&](int units) { return p.x + units * p.width / 156; };
    const std::vector<QvField> steps =
        QvWhiteBoxes(shown, across(60), across(77), p.y + 60, p.y + p.height - 40, across(12) - p.x);
    ASSERT_FALSE(steps.empty()) << "no step width field in the transform dialog";
    const int editX = (steps[0].left + steps[0].right) / 2, editY = steps[0].y;
    x.Click(editX, editY);
    QvSettle(x);
    x.Key(XK_End);
    for (int k = 0; k < 8; ++k) x.Key(XK_BackSpace);
    x.Type("150");
    // The frame lies over the page's edges; grown, it stands left of the page.
    const QvBox leftOfPage{paper.left - paper.Width() / 3, paper.top + 10, paper.left - 4, paper.bottom - 10};
    EXPECT_TRUE(s.AwaitChange(shown, leftOfPage, 40)) << "the frame did not grow on the page";
    s.Shot("typed");
    // Enter confirms the edit, one step of the transform, and leaves the edit; the dialog's OK applies
    // the transform.
    x.Key(XK_Return);
    QvSettle(x);
    s.Shot("confirmed");
    // OK, at the dialog's lower right.
    x.Click(p.x + 224, p.y + p.height - 26);
    QvXWait::Poll([&] { return x.Geometry(palette).height < p.height; }, 8000);
    QvSettle(x);
    s.Shot("applied");
    // Ended, the transform leaves the palette to the layer's view again.
    EXPECT_LT(x.Geometry(palette).height, p.height) << "the transform did not end with OK";
    ASSERT_TRUE(s.SaveAs(after)) << "the page was not saved after the transform";

    // Edit, Undo (the menu's first item) gives the square back, saved as the page before.
    s.OpenMenu(f, kEditTitleX, "edit_menu");
    x.Key(XK_Down);
    x.Key(XK_Return);
    QvSettle(x);
    s.Shot("undone");
    ASSERT_TRUE(s.SaveAs(before)) << "the page was not saved after the undo";
    s.QuitProgram(program, f);
  }

  // The square grew by half about the frame's centre, the page's centre: its outer box too.
  UCPoint centre;
  const InkBox was = MainInk(before, centre), now = MainInk(after, centre);
  ASSERT_GT(was.Width(), 10) << "no square before";
  ASSERT_GT(now.Width(), 10) << "no square after";
  EXPECT_NEAR(now.Width(), 1.5 * was.Width(), 2.0);
  EXPECT_NEAR(now.Height(), 1.5 * was.Height(), 2.0);
  EXPECT_NEAR(now.CentreX(), centre.x + 1.5 * (was.CentreX() - centre.x), 1.5);
  EXPECT_NEAR(now.CentreY(), centre.y + 1.5 * (was.CentreY() - centre.y), 1.5);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TypedScale, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace typedscale_test
