// A factory balloon put on a story page from outside on a virtual X server, as a letterer does: the
// oval found in the material palette's balloon folder is dragged onto the middle of the third panel,
// words are typed into it with the text tool, and it is edited again and fitted to them. The page saved
// first holds it with its middle where it was let go, inside that panel, and its words drawn within its
// fit area; the page saved after the fit holds an oval standing with the words, not many times their
// width, whose fit area holds them with little to spare the way that decides, with its outline drawn.
// Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/text/qvtextframev4layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/balloontab.h"
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/renderedpage.h"
#include "app/shell/testsupport/storypage.h"

namespace balloondrop_test {

namespace {

const char kWords[] = "WAIT";

struct SavedBalloon {
  std::string name;
  UCRect drawn, fit, outline;  // page pixels
  std::string words;
};

std::vector<SavedBalloon> ReadBalloons(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedBalloon> out;
  for (int i = 0; saved.opened && i < saved.page.GetLayerCount(); ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    if (!b) continue;
    RECT r{};
    b->GetExtentRect(r);
    const UCRectD f = b->QVLayer::LayerToPage(b->GetFitRect());
    out.push_back(SavedBalloon{b->GetName().GetStr(), UCRect(r.left, r.top, r.right, r.bottom),
                               UCRect(int(f.left), int(f.top), int(f.right), int(f.bottom)), UCRect(),
                               b->GetFrameTextLayer() ? b->GetFrameTextLayer()->GetString().GetStr() : ""});
    RECT o{};
    b->GetExtentRectWithoutTail(o);
    out.back().outline = UCRect(o.left, o.top, o.right, o.bottom);
  }
  return out;
}

class BalloonDrop : public QvProgramJourney {
 protected:
  BalloonDrop() : QvProgramJourney("balloondrop") {}

  // The material palette raised and its balloon folder listed: Home, the tone root; Left folds it;
  // Down, the material root; Right opens it; Down, the factory's store; Right opens it; Down, its first
  // folder, the balloons. The cells once their pictures are drawn; no columns, recorded, otherwise.
  QvMaterialCells ListBalloons(QvXWindow &palette, int &cx, int &cy) {
    const Window shown = X().AwaitByName("Material", 8000);
    if (!shown) {
      ADD_FAILURE() << "no material palette at the first start";
      return {};
    }
    if (!QvRaiseMaterialPalette(X(), Screen(), shown, GetParam() == QvTestWm::kNone, palette, cx, cy)) return {};
    if (!QvWalkMaterialTree(X(), Screen(), cx, cy, {XK_Home, XK_Left, XK_Down, XK_Right, XK_Down, XK_Right, XK_Down},
                            "balloon_folder"))
      return {};
    const QImage listed = Screen().AwaitShot("balloons_listed", [&](const QImage &shot) {
      return QvCountMaterialColumns(shot, cx, cy, palette).columns >= 2;
    });
    const QvMaterialCells cells = QvCountMaterialColumns(listed, cx, cy, palette);
    if (cells.columns < 2) ADD_FAILURE() << "the balloon folder lists no balloons";
    return cells;
  }

  // The material dragged from its cell over the page to the point, and on, the button held, onto the
  // property palette where it lies over the page window: the pointer there shows another shape than over
  // the page, where a drop is taken. Let go over the palette, nothing lands: the page, the layer palette
  // and the History look as before the drag.
  void RefusedOverAPalette(POINT from, std::pair<int, int> page, const QImage &before) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    const Window properties = x.AwaitByName("Properties"), layers = x.AwaitByName("Layers"), history = x.AwaitByName("History");
    ASSERT_TRUE(properties && layers && history) << "no property, layer or history palette";
    const auto boxOf = [&](Window w) {
      const QvXWindow g = x.Geometry(w);
      return QvBox{g.x, g.y, g.x + g.width - 1, g.y + g.height - 1};
    };
    const QvBox layerList = boxOf(layers), steps = boxOf(history), palette = boxOf(properties);
    const QvBox frame = boxOf(QvProgramFrame(x));
    // The palette's left part, over the page window: the cell of its layer view's first line.
    const std::pair<int, int> over{palette.left + 40, palette.top + 60};
    ASSERT_LT(over.first, frame.right) << "the property palette does not lie over the page window";
    const auto moveTo = [&](std::pair<int, int> a, std::pair<int, int> b) {
      for (int i = 1; i <= 20; ++i) {
        QvXInput::Pause(30);
        x.Move(a.first + (b.first - a.first) * i / 20, a.second + (b.second - a.second) * i / 20);
      }
    };
    const auto settledCursor = [&] {
      QvXInput::Cursor last = x.CursorShown();
      QvXWait::Poll([&] {
        const QvXInput::Cursor now = x.CursorShown();
        const bool same = now.width > 0 && now == last;
        last = now;
        return same;
      }, 3000);
      return last;
    };
    x.Move(from.x, from.y);
    QvXInput::Pause(30);
    x.Button(1, true);
    moveTo({from.x, from.y}, page);
    s.Settle();
    const QvXInput::Cursor overPage = settledCursor();
    s.Shot("oval_over_the_page");
    moveTo(page, over);
    EXPECT_TRUE(QvXWait::Poll([&] { const QvXInput::Cursor c = x.CursorShown(); return c.width > 0 && !(c == overPage); }, 3000))
        << "over the palette the pointer looks as over the page, where a drop is taken";
    s.Shot("oval_over_the_palette");
    x.Button(1, false);
    s.Settle();
    const QImage after = s.Shot("oval_let_go_over_the_palette");
    const QvBox pageArea{frame.left, frame.top + 60, palette.left - 1, frame.bottom - 30};
    EXPECT_EQ(QvChanged(before, after, layerList), 0) << "a layer came from the drop on the palette";
    EXPECT_EQ(QvChanged(before, after, steps), 0) << "the History took a step from the drop on the palette";
    EXPECT_EQ(QvChanged(before, after, pageArea), 0) << "the page changed under the drop on the palette";
  }
};

TEST_P(BalloonDrop, AnOvalDroppedOntoAPanelLandsWhereItIsLetGoHoldsItsWordsAndFitsThem) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/dropped/dropped.qpg";
  const std::string fitted = Home().Tmp() + "/fitted/fitted.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStoryPage(start, layout));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {start}, 40000);
  ASSERT_GT(f.width, 0);
  QvSettle(x);
  // An A4 page fits the view narrower than the frame's middle column reaches, and its guides cross
  // some rows: the largest paper found from points left of the middle.
  QvBox paper;
  const QImage opened = s.Shot("opened");
  for (int k = 5; k <= 8; ++k)
    for (int row = 6; row <= 10; ++row) {
      const QvBox found = QvPaperOfPanels(opened, f.x + f.width * k / 16, f.y + f.height * row / 16);
      if (found.Width() * found.Height() > paper.Width() * paper.Height()) paper = found;
    }
  ASSERT_GT(paper.Width(), 200) << "no paper in the middle of the frame";
  const QvPaperMap screen(paper, layout.width);
  QvXWindow palette;
  int cx = 0, cy = 0;
  const QvMaterialCells cells = ListBalloons(palette, cx, cy);
  ASSERT_GE(cells.columns, 2);
  // By name: Cloud, Flash, Oval.
  constexpr int kOval = 2;
  x.Click(cells.Centre(kOval).x, cells.Centre(kOval).y);
  QvSettle(x);
  const QImage chosen = s.Shot("oval_chosen");

  const UCRect &panel = layout.panels[2];
  const auto drop = screen((panel.left + panel.right) / 2.0, (panel.top + panel.bottom) / 2.0);
  RefusedOverAPalette(cells.Centre(kOval), drop, chosen);
  QvDragMaterialOnto(x, cells.Centre(kOval), drop.first, drop.second);
  EXPECT_TRUE(s.AwaitChange(chosen, QvBox{drop.first - 40, drop.second - 40, drop.first + 40, drop.second + 40}, 100))
      << "the dropped balloon did not show";
  QvSettle(x);
  const QImage dropped = s.Shot("oval_dropped");

  // T: the text tool; a double click into the balloon edits its words, and a click on the paper's lower
  // left, away from every balloon, ends the editing.
  const auto editBalloon = [&] {
    x.Move(drop.first, drop.second);
    x.Key(XK_t);
    QvSettle(x);
    x.Click(drop.first, drop.second);
    QvXInput::Pause(40);
    x.Click(drop.first, drop.second);
  };
  editBalloon();
  const Window properties = x.AwaitByName("Properties", 8000);
  ASSERT_TRUE(properties) << "no property palette";
  QvSettle(x);
  s.Shot("editing");
  x.Type(kWords);
  const QvBox around{drop.first - 80, drop.second - 80, drop.first + 80, drop.second + 80};
  EXPECT_TRUE(s.AwaitChange(dropped, around, 20)) << "the words did not show";
  QvSettle(x);
  s.Shot("typed");
  const auto endEditing = [&](const std::string &step) {
    x.Click(paper.left + paper.Width() / 10, paper.bottom - paper.Height() / 40);
    QvSettle(x);
    s.Shot(step);
  };
  endEditing("ended");
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";

  // Edited again: the balloon tab's "Fit the frame to the text" (at (2, 70) to (112, 80) of its page) fits
  // the oval to the standing words, and the editing ends.
  editBalloon();
  QvSettle(x);
  const QvXWindow pp = x.Geometry(properties);
  const QvBox pageArea{pp.x + 4, pp.y + 62, pp.x + pp.width - 4, pp.y + pp.height - 4};
  const QImage again = s.Shot("editing_again");
  x.Click(pp.x + 80, pp.y + 52);
  EXPECT_TRUE(s.AwaitChange(again, pageArea, 50)) << "the balloon tab did not show";
  QvSettle(x);
  const QvBalloonPage tab = QvFindBalloonPage(QvEditBoxes(s.Shot("balloon_tab"), pageArea));
  ASSERT_GT(tab.sx, 0) << "no line and tail width on the balloon page";
  const QImage before = s.Last();
  const auto fit = tab.At(8, 75);
  x.Click(fit.first, fit.second);
  EXPECT_TRUE(s.AwaitChange(before, around, 50)) << "the frame did not follow the box";
  QvSettle(x);
  s.Shot("fitted");
  endEditing("fit_ended");
  ASSERT_TRUE(s.SaveAs(fitted)) << "the fitted page was not saved";
  QuitProgram(program, f);

  const std::vector<SavedBalloon> balloons = ReadBalloons(saved);
  ASSERT_EQ(balloons.size(), layout.balloons.size() + 1) << "balloons on the saved page";
  // Named after its words once they were typed.
  const auto named = std::find_if(balloons.begin(), balloons.end(), [](const SavedBalloon &b) { return b.words == kWords; });
  ASSERT_NE(named, balloons.end()) << "no balloon holds the words typed";
  const SavedBalloon &oval = *named;
  // Where it was let go, to within what a screen pixel holds of the page.
  const double pixel = 1 / screen.scale;
  const double lx = (drop.first - paper.left) * pixel, ly = (drop.second - paper.top) * pixel;
  EXPECT_NEAR((oval.drawn.left + oval.drawn.right) / 2.0, lx, 2 * pixel);
  EXPECT_NEAR((oval.drawn.top + oval.drawn.bottom) / 2.0, ly, 2 * pixel);
  EXPECT_TRUE(oval.drawn.left > panel.left && oval.drawn.right < panel.right && oval.drawn.top > panel.top &&
              oval.drawn.bottom < panel.bottom)
      << "the balloon " << oval.drawn.left << ", " << oval.drawn.top << " - " << oval.drawn.right << ", "
      << oval.drawn.bottom << " outside its panel";

  // The words drawn, measured as the program measures them: each within the balloon's fit area.
  const QvReopenedPage rendered = QvRenderedPage(saved);
  UCRect words;
  for (const UCRect &w : rendered.words)
    if (!w.IsRectEmpty() && w.left >= panel.left && w.right <= panel.right && w.top >= panel.top && w.bottom <= panel.bottom)
      words.UnionRect(&words, &w);
  ASSERT_FALSE(oval.fit.IsRectEmpty()) << "the balloon keeps no fit area";
  ASSERT_FALSE(words.IsRectEmpty()) << "no words drawn in the panel";
  UCRect within = oval.fit;
  within.InflateRect(2, 2);
  EXPECT_TRUE(words.left >= within.left && words.right <= within.right && words.top >= within.top &&
              words.bottom <= within.bottom)
      << "the words " << words.left << ", " << words.top << " - " << words.right << ", " << words.bottom
      << " outside the fit area " << oval.fit.left << ", " << oval.fit.top << " - " << oval.fit.right << ", " << oval.fit.bottom;

  // Fitted: the fit area holds the words with little to spare the way that decides, the frame stands with
  // the words, and its outline is drawn where the frame's left end crosses its middle row.
  const std::vector<SavedBalloon> after = ReadBalloons(fitted);
  const auto found = std::find_if(after.begin(), after.end(), [](const SavedBalloon &b) { return b.words == kWords; });
  ASSERT_NE(found, after.end()) << "no balloon holds the words on the fitted page";
  const QvReopenedPage shown = QvRenderedPage(fitted);
  UCRect t;
  for (const UCRect &w : shown.words)
    if (!w.IsRectEmpty() && w.left >= panel.left && w.right <= panel.right && w.top >= panel.top && w.bottom <= panel.bottom)
      t.UnionRect(&t, &w);
  ASSERT_FALSE(t.IsRectEmpty());
  const UCRect &b = found->outline, &ff = found->fit;
  SCOPED_TRACE("frame " + std::to_string(b.Width()) + " x " + std::to_string(b.Height()) + ", fit area " +
               std::to_string(ff.Width()) + " x " + std::to_string(ff.Height()) + ", words " + std::to_string(t.Width()) +
               " x " + std::to_string(t.Height()));
  EXPECT_GT(b.Height(), b.Width()) << "the oval stands with the words";
  EXPECT_LT(b.Width(), 4 * t.Width()) << "a frame many times the words' width";
  const double across = double(t.Width()) / ff.Width(), down = double(t.Height()) / ff.Height();
  EXPECT_LE(std::max(across, down), 1.03);
  EXPECT_GE(std::max(across, down), 0.85);
  EXPECT_NEAR((t.top + t.bottom) / 2.0, (ff.top + ff.bottom) / 2.0, 3) << "the words centred in the fit area";
  int outline = 0;
  for (int px = b.left - 8; px < b.left + 8; ++px) outline += shown.render.Ink(px, (b.top + b.bottom) / 2) > 128;
  EXPECT_GT(outline, 0) << "the outline";
}

// The first panel's balloon, current when the page opens, narrowed from outside by its lower right frame
// handle: while the button is held the page no longer shows the frame as it was at the press beside the
// handles of its new width; once let go the outline stands at the new width, which the saved page keeps.
TEST_P(BalloonDrop, AFrameHandleDraggedInLeavesNoOldOutlineBesideTheNewWidthAndKeepsIt) {
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/narrowed/narrowed.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) -> QVLayer * { return l.balloons.front(); }));
  QV_START_ON_STORY_PAPER(program, f, paper, {start});
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const QvPaperMap screen(paper, layout.width);
  const UCRectD &frame = layout.balloons.front();
  // A frame side on the screen: the column band about its page x, along the middle half of its height.
  const auto side = [&](double pageX) {
    const auto top = screen(pageX, frame.top + frame.Height() / 4), bottom = screen(pageX, frame.bottom - frame.Height() / 4);
    return QvBox{top.first - 2, top.second, top.first + 2, bottom.second};
  };
  const QvBox oldRight = side(frame.right);
  const QImage opened = s.AwaitShot("balloon_current", [&](const QImage &shot) { return QvBlack(shot, oldRight) > 0; });
  ASSERT_GT(QvBlack(opened, oldRight), 0) << "the balloon's right side is not on the screen";

  // The handle stands five screen pixels outside the frame's corner; the hand moves it a third of the
  // frame's width to the left and holds it there.
  const auto corner = screen(frame.right, frame.bottom);
  const int hx = corner.first + 5, hy = corner.second + 5;
  const int shift = std::max(6, (oldRight.left - side(frame.left).left) / 3);
  x.Move(hx, hy);
  s.Taken();
  x.Button(1, true);
  s.Taken();
  for (int dx = 2; dx <= shift; dx += 2) {
    x.Move(hx - dx, hy);
    s.Taken();
  }
  const double moved = -(shift / 2 * 2) / screen.scale;  // page pixels, to the left
  const QvBox newRight = side(frame.right + moved);
  const QImage held = s.AwaitShot("handle_held", [&](const QImage &shot) { return QvBlack(shot, oldRight) == 0; }, 8000);
  EXPECT_EQ(QvBlack(held, oldRight), 0) << "the frame as it was at the press still shows beside the handles";
  x.Button(1, false);
  const QImage released = s.AwaitShot("handle_released", [&](const QImage &shot) { return QvBlack(shot, newRight) > 0; });
  EXPECT_GT(QvBlack(released, newRight), 0) << "no outline at the new width";
  EXPECT_EQ(QvBlack(released, oldRight), 0) << "the old outline came back";
  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  const std::vector<SavedBalloon> balloons = ReadBalloons(saved);
  const auto first = std::find_if(balloons.begin(), balloons.end(), [&](const SavedBalloon &b) { return b.words == layout.words[0]; });
  ASSERT_NE(first, balloons.end()) << "no balloon holds the first panel's words";
  const double pixel = 1 / screen.scale;
  EXPECT_NEAR(first->outline.right, frame.right + moved, 3 * pixel) << "the saved width";
  EXPECT_NEAR(first->outline.left, frame.left, 3 * pixel) << "the left side stays";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonDrop, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloondrop_test
