// A ruler layer rasterized from outside on a virtual X server: a page with one straight ruler on a
// ruler layer of its own opened, Layer, Rasterize chosen from the menu, the drawing dialog answered
// with the lines' in and out turned off and a width of 2 mm typed, OK; the page saved and read back
// holds a new raster layer with the ruler drawn 2 mm thick along it, and the ruler layer kept hidden.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/shell/testsupport/rulerpage.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace rulerraster_test {

constexpr int kWidth = 800, kHeight = 1100;
// The ruler in page pixels: left of the page's middle line and off its centre row, where the paper is
// looked for.
constexpr double kLeft = 100, kRight = 350, kRow = 300;

struct Rasterized {
  int rasters = 0, rulersShown = -1;
  double rulerWidthMm = 0;
  // The ink of the raster layer: its box in page pixels and its thickness at the ruler's middle.
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1, middleThickness = 0;
};

Rasterized ReadBack(const std::string &path) {
  Rasterized out;
  QvSavedPage saved(path);
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->GetLayerType() == QVKIND_RULER) {
      // The new raster layer's own empty ruler below it is not the rasterized one.
      if (l->IsRulerInLayer()) continue;
      out.rulersShown = l->IsVisibility();
      if (l->GetRulerCount() > 0) out.rulerWidthMm = l->GetRulerObject(0)->GetLineWidth().GetAs(2);
      continue;
    }
    if (l->GetLayerType() != QVKIND_RASTER_V3 || l->DecodeStoredImage() != 0) continue;
    UCVOffscreen *image = l->GetOffscreenImage();
    if (!image || image->GetWidth() <= 0) continue;
    ++out.rasters;
    QvSavedLayer ink;
    QvReadLayerInk(image, ink);
    const UCPoint at = l->GetRealOffset();
    const int middle = static_cast<int>((kLeft + kRight) / 2) - at.x;
    for (int y = 0; y < ink.height; ++y)
      for (int x = 0; x < ink.width; ++x) {
        if (ink.Ink(x, y) <= 128) continue;
        out.left = std::min(out.left, x + at.x);
        out.right = std::max(out.right, x + at.x);
        out.top = std::min(out.top, y + at.y);
        out.bottom = std::max(out.bottom, y + at.y);
        if (x == middle) ++out.middleThickness;
      }
  }
  return out;
}

class RulerRasterJourney : public QvProgramJourney {
 protected:
  RulerRasterJourney() : QvProgramJourney("rulerraster") {}
};

// The drawing dialog (170 x 128 dialog units): its in and out boxes, width edit and OK button.
const QvStartupQuestion kIn{"Draw Rulers", "In", 170, 128, RECT{7, 52, 61, 64}};
const QvStartupQuestion kOut{"Draw Rulers", "Out", 170, 128, RECT{7, 68, 61, 80}};
const QvStartupQuestion kWidthEdit{"Draw Rulers", "", 170, 128, RECT{64, 36, 134, 48}};
const QvStartupQuestion kOk{"Draw Rulers", "OK", 170, 128, RECT{58, 107, 108, 121}};

TEST_P(RulerRasterJourney, RasterizeDrawsTheRulerAtTheTypedWidthAndKeepsItsLayerHidden) {
  const std::string page = Home().Tmp() + "/ruler.qpg", drawn = Home().Tmp() + "/drawn/drawn.qpg";
  ASSERT_TRUE(QvWriteRulerPage(page, kWidth, kHeight, {{UCPointD(kLeft, kRow), UCPointD(kRight, kRow)}},
                               UCLength(0.5, 2, 600)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    ASSERT_GT(FindPaper(f).Width(), 0);

    // Layer, Rasterize: the tenth item (New, Copy, Delete, the four folder and frame items, the two
    // frame visibility items, Change Kind, Rasterize).
    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    for (int i = 0; i < 10; ++i) x.Key(XK_Down);
    s.Shot("rasterize_item");
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName("Draw Rulers", 10000);
    ASSERT_TRUE(dialog) << "Layer, Rasterize did not ask how to draw the ruler";
    QvSettle(x);
    s.Shot("dialog");
    for (const QvStartupQuestion *box : {&kIn, &kOut}) {
      const POINT at = QvQuestionButtonCentre(x, QvShownQuestion{dialog, box});
      x.Click(at.x, at.y);
      QvSettle(x);
    }
    TypeInto(dialog, kWidthEdit, "2");
    s.Shot("typed");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kOk})) << "the drawing dialog stayed";
    QvSettle(x);
    s.Shot("rasterized");
    ASSERT_TRUE(s.SaveAs(drawn)) << "the page was not saved";
    s.QuitProgram(program, f);
  }

  const Rasterized r = ReadBack(drawn);
  ASSERT_EQ(r.rasters, 1) << "no raster layer was made";
  EXPECT_EQ(r.rulersShown, 0) << "the ruler layer was not kept hidden";
  EXPECT_NEAR(r.rulerWidthMm, 2, 1e-6);
  // 2 mm at 600 pixels per inch is 47 pixels, centred on the ruler's row, from end to end.
  const double thick = 2 / 25.4 * 600;
  EXPECT_NEAR(r.middleThickness, thick, 3);
  EXPECT_NEAR((r.top + r.bottom + 1) / 2.0, kRow, 2);
  EXPECT_NEAR(r.left, kLeft, thick / 2 + 2);
  EXPECT_NEAR(r.right, kRight, thick / 2 + 2);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerRasterJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulerraster_test
