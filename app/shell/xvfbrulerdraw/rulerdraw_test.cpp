// A ruler layer rasterized from the Layer menu, driven from outside on a virtual X server as a person
// would: a page with one closed square ruler opened, Layer, Rasterize, the drawing dialog answered with
// the fill checked; the page saved and read back with the square drawn filled on a raster layer and the
// ruler layer kept, hidden.
#include <gtest/gtest.h>

#include <string>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerlayer.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace rulerdraw_test {

constexpr int kWidth = 1200, kHeight = 1600;
constexpr int kRasterizeRowY = 0;  // found on the menu screenshot
constexpr int kLeft = 400, kTop = 500, kSide = 400;  // the square, in page pixels

bool WriteRulerPage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, kWidth, kHeight);
  auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0xFFFFFFFFu, &page, 0));
  ruler->SetPageDocument(&page);
  ruler->Create("square");
  QVRulerObject *square = QVRuler::CreateRulerObject(0);
  for (const UCPointD p : {UCPointD(kLeft, kTop), UCPointD(kLeft, kTop + kSide), UCPointD(kLeft + kSide, kTop + kSide),
                           UCPointD(kLeft + kSide, kTop)})
    square->AddVertex(UCPointD(p.x * 16, p.y * 16));
  square->SetClosed(1);
  ruler->AddRulerObject(square);
  page.GetLayerArray()->SimpleInsert(ruler, -1);
  page.GetLayerArray()->SetCurrentLayer(ruler, 0, 0);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

class RulerDraw : public QvProgramJourney {
 protected:
  RulerDraw() : QvProgramJourney("rulerdraw") {}
};

TEST_P(RulerDraw, ARulerLayerRasterizedWithTheFillCheckedIsDrawnFilled) {
  const std::string page = Home().Tmp() + "/rulers.qpg", saved = Home().Tmp() + "/drawn/drawn.qpg";
  ASSERT_TRUE(WriteRulerPage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    // Layer, Rasterize: the twelfth row of the menu.
    s.OpenMenu(f, QvPageScreen::kLayerTitleX, "layer_menu");
    x.Click(f.x + QvPageScreen::kLayerTitleX + 40, f.y + kRasterizeRowY);
    static const QvStartupQuestion kFill{"Draw Rulers", "", 170, 128, RECT{7, 21, 107, 33}};
    static const QvStartupQuestion kOk{"Draw Rulers", "OK", 170, 128, RECT{58, 107, 108, 121}};
    const Window dialog = x.AwaitByName(kFill.name, 10000);
    ASSERT_TRUE(dialog) << "Rasterize asked nothing";
    s.Shot("draw_rulers");
    const POINT fill = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kFill});
    x.Click(fill.x - 40, fill.y);
    QvXInput::Pause(300);
    s.Shot("fill_checked");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kOk})) << "OK did not take";
    QvXInput::Pause(1500);
    s.Shot("rasterized");
    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    s.Quit(f);
    EXPECT_TRUE(s.DeclineKeepingTheStory());
    EXPECT_EQ(program.WaitExit(20), 0);
  }
  // The drawn square: ink in its middle (the fill) on a visible layer; the ruler layer stays, hidden.
  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  ASSERT_FALSE(layers.empty());
  const QvSavedLayer *drawn = nullptr;
  for (const QvSavedLayer &l : layers)
    if (l.visible && (!drawn || l.drawn > drawn->drawn)) drawn = &l;
  ASSERT_NE(drawn, nullptr);
  EXPECT_GT(drawn->Ink(kLeft + kSide / 2, kTop + kSide / 2), 128) << "the square is not filled";
  EXPECT_EQ(drawn->Ink(kLeft / 2, kTop / 2), 0);
  int hidden = 0;
  for (const QvSavedLayer &l : layers) hidden += !l.visible;
  EXPECT_GE(hidden, 1) << "the ruler layer was not kept";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RulerDraw, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace rulerdraw_test
