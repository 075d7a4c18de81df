// A named 1-bit layer made through Layer, New and filled black through the selection's paint command,
// driven from outside on a virtual X server: the new-layer dialog answered with a typed name and a
// chosen bit count, everything selected, the mono paint dialog answered with black, the page saved and
// read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace layerpaint_test {

// The new-layer dialog (240 x 160 dialog units, the pane at 7, 20): its name field, bit-count box, OK.
const QvStartupQuestion kName{"New Layer", "", 240, 160, RECT{61, 36, 221, 48}};
const QvStartupQuestion kBits{"New Layer", "", 240, 160, RECT{145, 52, 221, 64}};
const QvStartupQuestion kNewOk{"New Layer", "OK", 240, 160, RECT{130, 140, 180, 154}};
// The mono paint dialog (180 x 64): its black button and OK.
const QvStartupQuestion kBlack{"Fill Selection", "", 180, 64, RECT{7, 7, 27, 27}};
const QvStartupQuestion kPaintOk{"Fill Selection", "OK", 180, 64, RECT{68, 43, 118, 57}};

class LayerPaint : public QvProgramJourney {
 protected:
  LayerPaint() : QvProgramJourney("layerpaint") {}
};

TEST_P(LayerPaint, NamedMonoLayerFilledBlackThroughTheDialogsIsSavedSo) {
  const std::string saved = Home().Tmp() + "/painted/painted.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  POINT centre{};
  {
    QV_START_ON_PAPER(program, f, paper);
    centre = POINT{(paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2};

    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(kName.name);
    ASSERT_TRUE(dialog) << "no new-layer dialog";
    TypeInto(dialog, kName, "Inks", 16);
    // The box opens its list on a click; Home takes its first count, 1 bit.
    QvClickControl(x, dialog, kBits);
    x.Key(XK_Home);
    x.Key(XK_Return);
    QvSettle(x);
    s.Shot("new_layer");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kNewOk})) << "the new-layer dialog stayed";

    x.Move((paper.left + paper.right) / 2, (paper.top + paper.bottom) / 2);
    x.Key(XK_a, {XK_Control_L});
    QvSettle(x);
    s.Shot("all_selected");
    x.Key(XK_u, {XK_Control_L, XK_Shift_L});
    const Window paint = x.AwaitByName(kBlack.name);
    ASSERT_TRUE(paint) << "no paint dialog";
    QvClickControl(x, paint, kBlack);
    s.Shot("paint_black");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{paint, &kPaintOk})) << "the paint dialog stayed";
    const QvBox inside{paper.left + 20, paper.top + 20, paper.right - 20, paper.bottom - 20};
    const int most = inside.Width() * inside.Height() * 9 / 10;
    // The view paints the page black in time slices.
    s.AwaitShot("painted", [&](const QImage &shot) { return QvBlack(shot, inside) > most; });
    EXPECT_GT(QvBlack(s.Last(), inside), most) << "the page did not turn black";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved);
  const QvSavedLayer *inks = nullptr;
  for (const QvSavedLayer &layer : layers)
    if (layer.name == "Inks") inks = &layer;
  ASSERT_TRUE(inks) << "the saved page has no layer named Inks";
  EXPECT_EQ(inks->bits, 1);

  // Read back by the program: the page, where it was before, shows black.
  QvProgram again;
  const QvXWindow f = StartProgram(again, {saved}, 8000);
  ASSERT_GT(f.width, 0);
  const QvBox middle{centre.x - 100, centre.y - 100, centre.x + 100, centre.y + 100};
  s.AwaitShot("reopened", [&](const QImage &shot) { return QvBlack(shot, middle) > 200 * 200 * 9 / 10; });
  EXPECT_GT(QvBlack(s.Last(), middle), 200 * 200 * 9 / 10) << "the reopened page is not black";
  s.QuitProgram(again, f, QvPageScreen::AtQuit::kNothing, "the program started on the saved page");
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LayerPaint, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace layerpaint_test
