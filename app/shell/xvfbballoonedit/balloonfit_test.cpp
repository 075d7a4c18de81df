// A balloon fitted to its words from outside on a virtual X server: on the first page the text tool's
// click makes a text and "abc" is typed, the balloon tab's material list gives it the factory oval, and
// "Fit the frame to the text" fits the frame; "de" typed then grows it with the words. A second text is
// turned horizontal on the word page before its oval is fitted. The saved page holds two ovals of the
// material's proportions, each fit area just holding its words in the direction that decides and
// centred on them. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/frames/qvrulerobject.h"
#include "core/text/qvtextframev4layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/balloontab.h"
#include "app/shell/testsupport/renderedpage.h"

namespace balloonfit_test {

namespace {

// The palette's tabs, from its corner: the text dialog's word and balloon pages.
constexpr int kTextTabX = 24, kBalloonTabX = 80, kTabsY = 52, kBelowTabs = 62;

// A saved balloon, page pixels: its frame's vertices and its fit area; whether the frame is a curve
// through eight points, none given twice, as the factory oval is.
struct SavedBalloon {
  UCRectD frame, fit;
  bool oval = false;
};

std::vector<SavedBalloon> ReadBalloons(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedBalloon> out;
  for (int i = 0; saved.opened && i < saved.page.GetLayerCount(); ++i) {
    auto *b = dynamic_cast<QVTextFrameV4Layer *>(saved.page.GetLayer(i));
    if (!b || b->GetRulerCount() != 1) continue;
    const QVRulerObject *o = b->GetRulerObject(0);
    SavedBalloon s{UCRectD(1e9, 1e9, -1e9, -1e9), b->QVLayer::LayerToPage(b->GetFitRect()), o->GetVertexCount() == 8};
    for (int v = 0; v < o->GetVertexCount(); ++v) {
      const double x = o->GetPoint(v).x / 16, y = o->GetPoint(v).y / 16;
      const UCPointD next = o->GetPoint((v + 1) % o->GetVertexCount());
      if (next.x == o->GetPoint(v).x && next.y == o->GetPoint(v).y) s.oval = false;
      s.frame = UCRectD(std::min(s.frame.left, x), std::min(s.frame.top, y), std::max(s.frame.right, x),
                        std::max(s.frame.bottom, y));
    }
    out.push_back(s);
  }
  return out;
}

class BalloonFit : public QvProgramJourney {
 protected:
  BalloonFit() : QvProgramJourney("balloonfit") {}

  // A text made by the text tool's click at the screen point with "abc" typed, turned horizontal when
  // asked, given the oval (the material list's first entry) and fitted; more typed after the fit. False,
  // recorded, when a step did not come.
  bool FittedOval(const QvBox &paper, int px, int py, bool horizontal, const char *more, const std::string &step) {
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    x.Move(px, py);
    x.Key(XK_t);
    s.Settle();
    x.Click(px, py);
    s.Settle();
    x.Type("abc");
    s.Settle();
    const Window palette = x.AwaitByName("Properties", 8000);
    if (!palette) {
      ADD_FAILURE() << "no property palette";
      return false;
    }
    const QvXWindow p = x.Geometry(palette);
    const QvBox pageArea{p.x + 4, p.y + kBelowTabs, p.x + p.width - 4, p.y + p.height - 4};
    const auto showTab = [&](int tabX, const std::string &shot) {
      const QImage before = s.Shot(shot + "_before");
      x.Click(p.x + tabX, p.y + kTabsY);
      s.AwaitChange(before, pageArea, 50, 3000);
      s.Settle();
      return s.Shot(shot);
    };
    QvBalloonPage tab = QvFindBalloonPage(QvEditBoxes(showTab(kBalloonTabX, step + "_balloon_tab"), pageArea));
    if (tab.sx <= 0) {
      ADD_FAILURE() << "no line and tail width on the balloon page";
      return false;
    }
    if (horizontal) {
      // The word page's Vertical box at (128, 30), where the balloon page lies.
      const QImage words = showTab(kTextTabX, step + "_word_tab");
      const auto box = tab.At(133, 35);
      x.Click(box.first, box.second);
      EXPECT_TRUE(s.AwaitChange(words, paper, 5)) << step << ": the text did not turn";
      s.Settle();
      showTab(kBalloonTabX, step + "_turned");
    }
    // Balloon materials, at (2, 84) to (98, 100); the list opens below it.
    const auto materials = tab.At(50, 92);
    x.Click(materials.first, materials.second);
    const Window list = x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU");
    if (!list) {
      ADD_FAILURE() << step << ": no balloon material list";
      return false;
    }
    s.Settle();
    QvXInput::Pause(600);
    s.Settle();
    // The list comes sorted by date, and the factory balloons may have been made a second apart: its menu
    // button, right of the view buttons, sorts it by name (Sort > By Name): Cloud, Flash, Oval... It
    // shows three of its six rows, and may open at its end: three clicks at the top of its scroll bar
    // bring its top row into view; the oval is the third row.
    const QvXWindow l = x.Geometry(list);
    x.Click(l.x + 145, l.y + l.height - 36);
    const auto menuShown = [&] {
      for (const QvXWindow &t : x.TopLevels()) {
        const Window c = x.Client(t.id);
        if (c == list) continue;
        for (const std::string &type : x.WindowTypes(c))
          if (type == "_NET_WM_WINDOW_TYPE_POPUP_MENU") return true;
      }
      return false;
    };
    if (!QvXWait::Poll(menuShown, 3000)) {
      ADD_FAILURE() << step << ": the list's menu did not open";
      return false;
    }
    QvSettle(x);
    s.Shot(step + "_list_menu");
    x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    x.Key(XK_Return);
    s.Settle();
    for (int i = 0; i < 3; ++i) {
      x.Click(l.x + l.width - 16, l.y + 4);
      s.Settle();
    }
    const QImage listed = s.Shot(step + "_materials");
    x.Click(l.x + 95, l.y + 120);
    EXPECT_TRUE(s.AwaitChange(listed, paper, 50)) << step << ": the oval did not show";
    s.Settle();
    const QImage oval = s.Shot(step + "_oval");
    // "Fit the frame to the text", at (2, 70) to (112, 80).
    const auto fit = tab.At(8, 75);
    x.Click(fit.first, fit.second);
    EXPECT_TRUE(s.AwaitChange(oval, paper, 50)) << step << ": the frame did not follow the box";
    s.Settle();
    const QImage fitted = s.Shot(step + "_fitted");
    if (more) {
      x.Type(more);
      EXPECT_TRUE(s.AwaitChange(fitted, paper, 50)) << step << ": the frame did not follow the typing";
      s.Settle();
      s.Shot(step + "_typed");
    }
    // A click on the paper's lower left, away from both texts, ends the editing.
    x.Click(paper.left + paper.Width() / 10, paper.bottom - paper.Height() / 10);
    s.Settle();
    s.Shot(step + "_ended");
    return true;
  }
};

TEST_P(BalloonFit, TheFitBoxFitsAnOvalToVerticalAndHorizontalWords) {
  const std::string saved = Home().Tmp() + "/fitted/fitted.qpg";
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnPaper(program, f);
  ASSERT_GT(paper.Width(), 0);
  const int cx = (paper.left + paper.right) / 2;
  ASSERT_TRUE(FittedOval(paper, cx, paper.top + paper.Height() / 4, false, "de", "vertical"));
  ASSERT_TRUE(FittedOval(paper, cx, paper.top + paper.Height() * 5 / 8, true, nullptr, "horizontal"));
  ASSERT_TRUE(Screen().SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  std::vector<SavedBalloon> balloons = ReadBalloons(saved);
  ASSERT_EQ(balloons.size(), 2u) << "balloons on the saved page";
  std::sort(balloons.begin(), balloons.end(), [](const SavedBalloon &a, const SavedBalloon &b) { return a.frame.top < b.frame.top; });
  // Each balloon's words, measured with the system's fonts: those above the page's middle are the first's.
  const QvReopenedPage rendered = QvRenderedPage(saved);
  const double middle = (balloons[0].frame.bottom + balloons[1].frame.top) / 2;
  UCRect words[2];
  for (const UCRect &w : rendered.words)
    if (!w.IsRectEmpty()) words[w.top > middle].UnionRect(&words[w.top > middle], &w);
  const char *names[2] = {"vertical", "horizontal"};
  for (int i = 0; i < 2; ++i) {
    const SavedBalloon &b = balloons[i];
    const UCRect &t = words[i];
    ASSERT_FALSE(t.IsRectEmpty()) << names[i];
    SCOPED_TRACE(std::string(names[i]) + ": frame " + std::to_string(b.frame.Width()) + " x " + std::to_string(b.frame.Height()) +
                 ", fit area " + std::to_string(b.fit.Width()) + " x " + std::to_string(b.fit.Height()) + ", words " +
                 std::to_string(t.Width()) + " x " + std::to_string(t.Height()));
    EXPECT_TRUE(b.oval) << "the material chosen was not the oval";
    // The factory oval is 40 x 30 mm: fitting keeps its proportions.
    EXPECT_NEAR(b.frame.Width() / b.frame.Height(), 4.0 / 3, 0.02);
    // The fit area holds the words in the direction that decides, to within what one fit leaves (the
    // area found again in the new frame is not quite in proportion), and the other way round with room.
    const double across = t.Width() / b.fit.Width(), down = t.Height() / b.fit.Height();
    EXPECT_NEAR(std::max(across, down), 1, 0.03);
    EXPECT_LT(std::min(across, down), 0.9);
    EXPECT_NEAR((t.left + t.right) / 2.0, (b.fit.left + b.fit.right) / 2, 3) << "the words centred in the fit area";
    EXPECT_NEAR((t.top + t.bottom) / 2.0, (b.fit.top + b.fit.bottom) / 2, 3);
  }
  EXPECT_GT(words[0].Height(), words[0].Width()) << "the first text stands";
  EXPECT_GT(words[1].Width(), words[1].Height()) << "the second lies";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloonfit_test
