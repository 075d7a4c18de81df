// A balloon fitted to its words from outside on a virtual X server, on a story page of panels, ink and a
// tone: in the third panel the text tool's click makes a text and "abc" is typed, the balloon tab's
// material list gives it the factory oval, and "Fit the frame to the text" fits the frame; "de" typed
// then grows it with the words. A second text, in the fifth panel, is turned horizontal on the word page
// before its oval is fitted. The saved page holds two ovals, each fit area holding its words and centred
// on them: the standing words' oval takes their proportions, not a frame many times their width; the
// lying words' keeps the material's. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "core/frames/qvrulerobject.h"
#include "core/text/qvtextframev4layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"
#include "app/shell/testsupport/balloontab.h"
#include "app/shell/testsupport/renderedpage.h"
#include "app/shell/testsupport/storypage.h"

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
    // The story page's own balloons are boxes.
    if (s.oval) out.push_back(s);
  }
  return out;
}

class BalloonFit : public QvProgramJourney {
 protected:
  BalloonFit() : QvProgramJourney("balloonfit") {}

  // A text made by the text tool's click at the screen point with "abc" typed, turned horizontal when
  // asked, given the oval (the material list's first entry) and fitted; more typed after the fit; a click
  // at the away point ends the editing. False, recorded, when a step did not come.
  bool FittedOval(const QvBox &paper, int px, int py, bool horizontal, const char *more, const std::string &step,
                  std::pair<int, int> away) {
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
    // The popup menus shown besides the list, the newest last.
    const auto menus = [&] {
      std::vector<QvXWindow> out;
      for (const QvXWindow &t : x.TopLevels()) {
        const Window c = x.Client(t.id);
        if (c == list) continue;
        for (const std::string &type : x.WindowTypes(c))
          if (type == "_NET_WM_WINDOW_TYPE_POPUP_MENU") out.push_back(x.Geometry(c));
      }
      return out;
    };
    if (!QvXWait::Poll([&] { return !menus().empty(); }, 3000)) {
      ADD_FAILURE() << step << ": the list's menu did not open";
      return false;
    }
    QvSettle(x);
    s.Shot(step + "_list_menu");
    // Sort, the menu's first row, opens its submenu beside it; By Name is the submenu's first row.
    const QvXWindow menu = menus().front();
    x.Move(menu.x + menu.width / 2, menu.y + 10);
    if (!QvXWait::Poll([&] { return menus().size() >= 2; }, 3000)) {
      ADD_FAILURE() << step << ": the sort submenu did not open";
      return false;
    }
    QvSettle(x);
    const QvXWindow sortMenu = menus().back();
    x.Move(sortMenu.x + sortMenu.width / 2, sortMenu.y + 10);
    QvSettle(x);
    s.Shot(step + "_sort_menu");
    x.Click(sortMenu.x + sortMenu.width / 2, sortMenu.y + 10);
    QvXWait::Poll([&] { return menus().empty(); }, 3000);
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
    x.Click(away.first, away.second);
    s.Settle();
    s.Shot(step + "_ended");
    return true;
  }
};

TEST_P(BalloonFit, OnAStoryPageTheFitBoxFitsAnOvalToVerticalAndHorizontalWords) {
  const QvStoryPageLayout layout = QvStoryLayout(2400, 3200);
  const std::string start = Home().Tmp() + "/story/page.qpg", saved = Home().Tmp() + "/fitted/fitted.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) { return l.inks[2]; }));
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnStoryPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  const QvPaperMap at(paper, layout.width);
  const UCRect &third = layout.panels[2], &fifth = layout.panels[4];
  const auto standing = at((third.left + third.right) / 2, third.top + third.Height() / 3);
  const auto lying = at((fifth.left + fifth.right) / 2, (fifth.top + fifth.bottom) / 2);
  // The page's left margin, beside the panels and away from both texts, ends the editing.
  const auto away = at(layout.panels[0].left / 2, (third.top + third.bottom) / 2);
  ASSERT_TRUE(FittedOval(paper, standing.first, standing.second, false, "de", "vertical", away));
  ASSERT_TRUE(FittedOval(paper, lying.first, lying.second, true, nullptr, "horizontal", away));
  ASSERT_TRUE(Screen().SaveAs(saved)) << "the page was not saved";
  QuitProgram(program, f);

  std::vector<SavedBalloon> balloons = ReadBalloons(saved);
  ASSERT_EQ(balloons.size(), 2u) << "ovals on the saved page";
  std::sort(balloons.begin(), balloons.end(), [](const SavedBalloon &a, const SavedBalloon &b) { return a.frame.top < b.frame.top; });
  // Each oval's words, measured with the system's fonts: those whose middle lies in its frame.
  const QvReopenedPage rendered = QvRenderedPage(saved);
  UCRect words[2];
  for (int i = 0; i < 2; ++i)
    for (const UCRect &w : rendered.words) {
      const double cx = (w.left + w.right) / 2.0, cy = (w.top + w.bottom) / 2.0;
      const UCRectD &b = balloons[static_cast<size_t>(i)].frame;
      if (!w.IsRectEmpty() && cx > b.left && cx < b.right && cy > b.top && cy < b.bottom) words[i].UnionRect(&words[i], &w);
    }
  const char *names[2] = {"vertical", "horizontal"};
  for (int i = 0; i < 2; ++i) {
    const SavedBalloon &b = balloons[static_cast<size_t>(i)];
    const UCRect &t = words[i];
    ASSERT_FALSE(t.IsRectEmpty()) << names[i];
    SCOPED_TRACE(std::string(names[i]) + ": frame " + std::to_string(b.frame.Width()) + " x " + std::to_string(b.frame.Height()) +
                 ", fit area " + std::to_string(b.fit.Width()) + " x " + std::to_string(b.fit.Height()) + ", words " +
                 std::to_string(t.Width()) + " x " + std::to_string(t.Height()));
    EXPECT_TRUE(b.oval) << "the material chosen was not the oval";
    // The fit area holds the words both ways, with little to spare in the direction that decides.
    const double across = t.Width() / b.fit.Width(), down = t.Height() / b.fit.Height();
    EXPECT_LE(std::max(across, down), 1.03);
    EXPECT_GE(std::max(across, down), 0.85);
    EXPECT_LT(b.frame.Width(), 4 * t.Width()) << "a frame many times the words' width";
    EXPECT_LT(b.frame.Height(), 4 * t.Height());
    EXPECT_NEAR((t.left + t.right) / 2.0, (b.fit.left + b.fit.right) / 2, 3) << "the words centred in the fit area";
    EXPECT_NEAR((t.top + t.bottom) / 2.0, (b.fit.top + b.fit.bottom) / 2, 3);
  }
  EXPECT_GT(words[0].Height(), words[0].Width()) << "the first text stands";
  EXPECT_GT(balloons[0].frame.Height(), balloons[0].frame.Width()) << "the standing words' oval stands with them";
  EXPECT_GT(words[1].Width(), words[1].Height()) << "the second lies";
  // The factory oval is 40 x 30 mm: words of about its proportions leave them as they are.
  EXPECT_NEAR(balloons[1].frame.Width() / balloons[1].frame.Height(), 4.0 / 3, 0.02);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, BalloonFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace balloonfit_test
