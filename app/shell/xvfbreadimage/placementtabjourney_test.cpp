// The property palette's Template tab over one picture placement after another, driven from outside on a
// virtual X server. A first picture is imported, its Template tab shown and a setting ticked, and the
// picture dragged aside and put down with a double-click on the page, which the tab never hears of. The
// next import's Template tab then asks nothing and shows its form; with a setting ticked, leaving it for
// the layer tab asks: Cancel keeps the placement, No drops it, first after a Cancel and then at once.
// The last import is put down on the page and the page saved: it holds the first and the last picture,
// nothing of the two dropped, and the program still runs.
#include <gtest/gtest.h>

#include <QImage>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/propertypalettescreen.h"
#include "app/shell/xvfbreadimage/readimagejourney.h"

namespace placementtabjourney_test {

// The tab row's lower strip keeps the palette's right edge: its last tab (the placement's transform)
// ends at the edge, the Template tab lies left of it and the layer tab ("...") left of that. On the
// layer form the row has no room for all its titles and cuts them alike. The Template form widens the
// palette, whose row then shows all its titles whole.
constexpr int kTemplateTabFromRight = 98, kLayerTabFromRight = 222, kTabRowY = 32;
// The template form's check box "White becomes transparent", from the palette's top-left corner.
constexpr int kWhiteCheckX = 16, kWhiteCheckY = 247;

class PlacementTabJourney : public QvReadImageJourney {
 protected:
  PlacementTabJourney() : QvReadImageJourney("placementtabjourney") {}

  // The palette's question about settings not applied (Yes, No, Cancel), once it shows.
  static const QvStartupQuestion &Answer(int answer) {
    static const QvStartupQuestion no{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
    static const QvStartupQuestion cancel{QvProgramName(), "Cancel", 0, 0, RECT{}, 2, 3};
    return answer == IDNO ? no : cancel;
  }

  // A click on a tab of the palette's lower strip, the given distance from its right edge (the Template
  // tab's once the strip is scrolled to it); then whatever came first of a question and the palette's
  // form changing its height. Whether it asked.
  bool ClickTab(Window palette, int fromRight, const std::string &step) {
    QvXInput &x = X();
    const QvXWindow before = x.Geometry(palette);
    x.Click(before.x + before.width - fromRight, before.y + kTabRowY);
    QvShownQuestion asked;
    QvXWait::Poll([&] {
      asked = QvFindStartupQuestion(x);
      return asked.window || x.Geometry(palette).height != before.height;
    }, 10000);
    Screen().Shot(step);
    question_ = asked;
    return asked.window != 0;
  }
  // The question shown by the last ClickTab answered; false, with the failure recorded, when it stayed.
  bool AnswerQuestion(int answer) {
    if (!question_.window) return false;
    const bool gone = QvAnswerStartupQuestion(X(), QvShownQuestion{question_.window, &Answer(answer)});
    EXPECT_TRUE(gone) << "the question stayed";
    question_ = {};
    QvSettle(X());
    return gone;
  }

  // The form's check box clicked; the screen once its box changed.
  void TickWhite(Window palette, const std::string &step) {
    QvXInput &x = X();
    const QvXWindow g = x.Geometry(palette);
    const int cx = g.x + kWhiteCheckX, cy = g.y + kWhiteCheckY;
    const QImage before = Screen().Shot(step + "_before");
    x.Click(cx, cy);
    Screen().AwaitShot(step, [&](const QImage &s) {
      for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
          if (s.pixel(cx + dx, cy + dy) != before.pixel(cx + dx, cy + dy)) return true;
      return false;
    });
  }

  // A double-click inside the placement's frame puts the picture down from the page.
  void PutDown(const QvBox &picture) {
    const int px = picture.left + picture.Width() / 4, py = picture.top + picture.Height() / 4;
    X().Click(px, py);
    X().Click(px, py);
  }

  QvShownQuestion question_;
};

TEST_P(PlacementTabJourney, TheNextPlacementsTemplateTabAsksNothingAndEachAnswerKeepsTheProgram) {
  const std::string picture = BlackPicture(), saved = Home().Tmp() + "/placed/placed.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const Window palette = QvShowPropertyPalette(x);
  ASSERT_TRUE(palette);

  // The first picture: its Template tab shown and a setting ticked, then dragged aside and put down on
  // the page.
  ASSERT_TRUE(ImportImage(f, picture));
  const QvBox first = AwaitPicture(paper);
  ASSERT_GT(first.Width(), 60) << "the first picture did not come in";
  const int layerFormHeight = x.Geometry(palette).height;
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "first_template")) << "a new placement's tab asked";
  ASSERT_NE(x.Geometry(palette).height, layerFormHeight) << "the Template tab showed no form";
  TickWhite(palette, "first_ticked");
  const int dx = -first.Width() - 20;
  const QvBox aside = DragDarkBox(first, dx, 0, "first_aside");
  ASSERT_NEAR(aside.left, first.left + dx, 2) << "the drag did not move the first picture";
  PutDown(aside);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerFormHeight; }, 10000))
      << "the double-click did not put the first picture down";
  const int cx = first.left + first.Width() / 4, cy = first.top + first.Height() / 4;
  s.AwaitShot("first_down", [&](const QImage &shot) { return !QvDark(shot.pixel(cx, cy)); });

  // The second: its Template tab shows at once. Then, with a setting ticked, the layer tab asks; Cancel
  // keeps the placement, No drops it.
  ASSERT_TRUE(ImportImage(f, picture));
  ASSERT_GT(AwaitPicture(paper).Width(), 60) << "the second picture did not come in";
  if (ClickTab(palette, kTemplateTabFromRight, "second_template")) {
    ADD_FAILURE() << "the Template tab asked although nothing was changed";
    // As the person who met it answered: Cancel, the tab again, No.
    AnswerQuestion(IDCANCEL);
    if (ClickTab(palette, kTemplateTabFromRight, "second_template_again")) AnswerQuestion(IDNO);
    ASSERT_TRUE(program.Running()) << "the program ended";
  }
  ASSERT_NE(x.Geometry(palette).height, layerFormHeight) << "the Template tab showed no form";
  const int templateFormHeight = x.Geometry(palette).height;
  TickWhite(palette, "second_ticked");
  ASSERT_TRUE(ClickTab(palette, kLayerTabFromRight, "second_leave")) << "leaving a changed placement did not ask";
  AnswerQuestion(IDCANCEL);
  const QImage kept = s.Shot("second_cancelled");
  EXPECT_EQ(x.Geometry(palette).height, templateFormHeight) << "Cancel left the Template tab";
  EXPECT_TRUE(QvDark(kept.pixel(cx, cy))) << "Cancel dropped the placement";
  ASSERT_TRUE(ClickTab(palette, kLayerTabFromRight, "second_leave_again")) << "leaving again did not ask";
  AnswerQuestion(IDNO);
  EXPECT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerFormHeight; }, 10000))
      << "No did not leave the Template tab";
  s.AwaitShot("second_dropped", [&](const QImage &shot) { return !QvDark(shot.pixel(cx, cy)); });
  EXPECT_FALSE(QvDark(s.Last().pixel(cx, cy))) << "No kept the placement";
  ASSERT_TRUE(program.Running()) << "the program ended";

  // The third: No at once.
  ASSERT_TRUE(ImportImage(f, picture));
  ASSERT_GT(AwaitPicture(paper).Width(), 60) << "the third picture did not come in";
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "third_template")) << "a new placement's tab asked";
  TickWhite(palette, "third_ticked");
  ASSERT_TRUE(ClickTab(palette, kLayerTabFromRight, "third_leave")) << "leaving a changed placement did not ask";
  AnswerQuestion(IDNO);
  s.AwaitShot("third_dropped", [&](const QImage &shot) { return !QvDark(shot.pixel(cx, cy)); });
  EXPECT_FALSE(QvDark(s.Last().pixel(cx, cy))) << "No kept the placement";
  ASSERT_TRUE(program.Running()) << "the program ended";

  // The last: through its Template tab, put down on the page, and the page saved.
  ASSERT_TRUE(ImportImage(f, picture));
  const QvBox last = AwaitPicture(paper);
  ASSERT_GT(last.Width(), 60) << "the last picture did not come in";
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "last_template")) << "a new placement's tab asked";
  PutDown(last);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerFormHeight; }, 10000))
      << "the double-click did not put the last picture down";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  s.QuitProgram(program, f);

  int pictures = 0;
  for (const QvSavedLayer &layer : QvSavedLayers(saved)) {
    if (layer.name != "black") continue;
    ++pictures;
    EXPECT_GT(layer.drawn, 0) << "a picture's layer holds nothing";
  }
  EXPECT_EQ(pictures, 2) << "the saved page holds the first and the last picture, nothing of the dropped ones";
}

// A placement whose frame was pulled larger by a handle on the page, its own transform tab never shown:
// leaving its Template tab asks, and Cancel keeps it to be put down at its new size. A placement left
// unchanged is not asked about and runs on from the layer tab: its Template tab shows it again, and it
// is put down from the page. The saved page holds both pictures.
TEST_P(PlacementTabJourney, LeavingTheTabAsksAboutADraggedPlacementAndKeepsAnUnchangedOne) {
  const std::string picture = BlackPicture(), saved = Home().Tmp() + "/kept/kept.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QV_START_ON_PAPER(program, f, paper);
  const Window palette = QvShowPropertyPalette(x);
  ASSERT_TRUE(palette);
  const int layerFormHeight = x.Geometry(palette).height;

  ASSERT_TRUE(ImportImage(f, picture));
  const QvBox placed = AwaitPicture(paper);
  ASSERT_GT(placed.Width(), 60) << "the picture did not come in";
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "template")) << "a new placement's tab asked";
  const int templateFormHeight = x.Geometry(palette).height;
  ASSERT_NE(templateFormHeight, layerFormHeight) << "the Template tab showed no form";
  // The lower right handle pulled out by 40 pixels each way.
  DragLine(placed.right, placed.bottom, placed.right + 40, placed.bottom + 40, 80);
  const int gx = placed.right + 20, gy = placed.bottom + 20;
  s.AwaitShot("pulled", [&](const QImage &shot) { return QvDark(shot.pixel(gx, gy)); });
  ASSERT_TRUE(QvDark(s.Last().pixel(gx, gy))) << "the handle drag did not enlarge the picture";

  ASSERT_TRUE(ClickTab(palette, kLayerTabFromRight, "leave_pulled")) << "leaving a pulled placement did not ask";
  AnswerQuestion(IDCANCEL);
  s.Shot("pulled_kept");
  EXPECT_EQ(x.Geometry(palette).height, templateFormHeight) << "Cancel left the Template tab";
  EXPECT_TRUE(QvDark(s.Last().pixel(gx, gy))) << "Cancel dropped the placement";
  PutDown(QvBox{placed.left, placed.top, placed.right + 40, placed.bottom + 40});
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerFormHeight; }, 10000))
      << "the double-click did not put the pulled picture down";
  s.AwaitShot("pulled_down", [&](const QImage &shot) { return QvDark(shot.pixel(gx, gy)); });
  EXPECT_TRUE(QvDark(s.Last().pixel(gx, gy))) << "the picture was not put down at the size it was pulled to";

  // The next one, unchanged: the layer tab asks nothing and the placement runs on.
  ASSERT_TRUE(ImportImage(f, picture));
  s.Shot("second_placing");
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "second_template")) << "a new placement's tab asked";
  EXPECT_FALSE(ClickTab(palette, kLayerTabFromRight, "second_leave")) << "leaving an unchanged placement asked";
  EXPECT_EQ(x.Geometry(palette).height, layerFormHeight) << "the layer tab did not show";
  EXPECT_FALSE(ClickTab(palette, kTemplateTabFromRight, "second_back")) << "coming back asked";
  EXPECT_EQ(x.Geometry(palette).height, templateFormHeight) << "the placement's Template tab was gone";
  PutDown(placed);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Geometry(palette).height == layerFormHeight; }, 10000))
      << "the double-click did not put the second picture down";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  ASSERT_TRUE(program.Running()) << "the program ended";
  s.QuitProgram(program, f);

  int pictures = 0;
  for (const QvSavedLayer &layer : QvSavedLayers(saved))
    if (layer.name == "black" && layer.drawn > 0) ++pictures;
  EXPECT_EQ(pictures, 2) << "the saved page holds both pictures";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PlacementTabJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace placementtabjourney_test
