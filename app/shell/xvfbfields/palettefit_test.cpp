// The palettes of a first start seen from outside on a virtual X server, without a window manager and
// under openbox: the property palette's tab row ends in its layer tab drawn whole inside the palette,
// no palette covers the main window's status bar, and the labels of the material tree's first two levels
// read whole without a sideways scroll. On a page whose current layer is a tone layer the tone tab sizes
// the palette to the tone's dialog on the screen, also on a small one, and the mode it begins gives way
// to File > Quit. On a story page a tab of the property palette cut to share the row tells its title in a
// tool tip.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

#include "app/shell/testsupport/journeypage.h"
#include "app/shell/testsupport/storypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/materialpalettescreen.h"
#include "app/shell/testsupport/propertypalettescreen.h"

namespace palettefit_test {

class PaletteFit : public QvProgramJourney {
 protected:
  PaletteFit() : QvProgramJourney("palettefit") {}
  // With changed, a stroke on the page first, and the whole road of Quit's question.
  void TheToneTabJourney(bool changed);
  // The story page of the layout written and the program started on it: its paper, empty on a failure.
  QvBox StartOnAStoryPage(QvProgram &program, QvXWindow &frame, const QvStoryPageLayout &layout) {
    const std::string start = Home().Tmp() + "/story/page.qpg";
    if (!QvWriteStoryPage(start, layout)) {
      ADD_FAILURE() << "the story page was not written";
      return {};
    }
    return StartOnStoryPaper(program, frame, {start});
  }
};

// The same journeys on a small screen, 1024 x 768: a server of its own beside the one the other journeys
// share, which the program, the window manager and the input then take; the others' display comes back
// after the test.
class SmallScreenPaletteFit : public PaletteFit {
 protected:
  void SetUp() override {
    static QvTestXServer small;
    static std::string smallDisplay;
    if (smallDisplay.empty()) {
      // The shared server first, so that it is started and stays the others' display.
      PaletteFit::SetUp();
      if (HasFatalFailure() || IsSkipped()) return;
      kept_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
      if (!small.Start("1024x768x24")) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();
      smallDisplay = std::getenv("DISPLAY");
    } else {
      kept_ = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
      setenv("DISPLAY", smallDisplay.c_str(), 1);
    }
    PaletteFit::SetUp();
  }
  void TearDown() override {
    if (!kept_.empty()) setenv("DISPLAY", kept_.c_str(), 1);
  }

 private:
  std::string kept_;
};

bool Dark(QRgb c) { return qGray(c) < 128; }

// The palettes the first start shows, by their titles, with their places.
std::vector<std::pair<std::string, QvXWindow>> ShownPalettes(QvXInput &x) {
  std::vector<std::pair<std::string, QvXWindow>> out;
  for (const char *name : {"Properties", "Material", "Colour", "Layers", "Navigator", "History", "Pen options"}) {
    const Window w = x.FindByName(name);
    if (w && x.StackIndex(w) >= 0) out.emplace_back(name, x.Geometry(w));
  }
  return out;
}

// The top row of the status bar: above it, up the frame's left column, the document area's grey.
int StatusBarTop(const QImage &shot, const QvXWindow &frame) {
  const int x = frame.x + 40;
  int y = frame.y + frame.height - 3;
  while (y > frame.y && qGray(shot.pixel(x, y)) > 200) --y;
  return y + 1;
}

TEST_P(PaletteFit, TheFirstLayoutShowsWholeTabsAndLeavesTheStatusBarUncovered) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartOnPaper(program, f).Width(), 0);
  const QImage &first = s.Shot("first");

  // The layer tab, the lower strip's last, ends 6 pixels inside the palette's client: its right side
  // is a dark upright line a few pixels left of the palette's border, down the tab row.
  const Window properties = x.AwaitByName("Properties");
  ASSERT_TRUE(properties) << "no property palette";
  const QvXWindow p = x.Geometry(properties);
  int side = 0;
  for (int px = p.x + p.width - 16; px < p.x + p.width - 6; ++px) {
    int longest = 0, now = 0;
    for (int y = p.y + 20; y < p.y + 44; ++y) {
      now = Dark(first.pixel(px, y)) ? now + 1 : 0;
      longest = std::max(longest, now);
    }
    side = std::max(side, longest);
  }
  EXPECT_GE(side, 10) << "the layer tab runs past the property palette's edge";

  const int status = StatusBarTop(first, f);
  EXPECT_GT(status, f.y + f.height - 40) << "no status bar at the frame's bottom";
  for (const auto &[name, g] : ShownPalettes(x))
    EXPECT_LE(g.y + g.height, status) << name << " covers the status bar";

  // The material tree's first two levels read whole at first sight, with no sideways scroll: beside the
  // tree's upright bar (the first column right of the labels that is grey all down the tree) no label
  // reaches into the two columns its margin keeps.
  const Window material = x.AwaitByName("Material");
  ASSERT_TRUE(material) << "no material palette";
  QvXWindow m;
  int cx = 0, cy = 0;
  ASSERT_TRUE(QvRaiseMaterialPalette(x, s, material, GetParam() == QvTestWm::kNone, m, cx, cy, "material_first"));
  const QImage tree = s.Last();
  const int top = cy + 26, bottom = cy + 122;
  const auto greyDown = [&](int col) {
    for (int y = top; y < bottom; ++y)
      if (QvWhite(tree.pixel(col, y))) return false;
    return true;
  };
  int bar = cx + 60;
  while (bar < cx + 260 && !greyDown(bar)) ++bar;
  ASSERT_LT(bar, cx + 260) << "no upright bar beside the material tree; palette at " << cx << "," << cy;
  int inked = 0;
  for (int y = top; y < bottom; ++y)
    for (int col = bar - 2; col < bar; ++col) inked += !QvWhite(tree.pixel(col, y));
  EXPECT_EQ(inked, 0) << "a label of the material tree runs under its bar, " << bar - cx << " px into the palette";
  QuitProgram(program, f);
}

// A page whose current layer is a tone layer over a raster layer.
bool WriteTonePage(const std::string &path) {
  return QvWriteJourneyPage(path, 1200, 1600, [](QVPageDocument &page) {
    qvAddLayer(page, QVKIND_RASTER_V3, 1, "Ink");
    return qvAddLayer(page, QVKIND_TONE, 8, "Tone");
  });
}

// The palettes shown besides the property palette and the navigator, which the tone's mode keeps, by
// window: the tool option palette's title follows the tool, which the mode changes.
std::vector<Window> OtherPalettes(QvXInput &x) {
  std::vector<Window> out;
  for (const auto &[name, at] : ShownPalettes(x))
    if (name != "Properties" && name != "Navigator") out.push_back(at.id);
  return out;
}
int ShownOf(QvXInput &x, const std::vector<Window> &palettes) {
  int shown = 0;
  for (Window w : palettes) shown += x.StackIndex(w) >= 0;
  return shown;
}

// The tone tab, the lower strip's last, at the palette's right end, clicked and the palette grown to the
// tone's dialog; its place after, or a zero width when it did not grow.
QvXWindow ClickToneTab(QvXInput &x, Window properties) {
  const QvXWindow before = x.Geometry(properties);
  x.Click(before.x + before.width - 24, before.y + 26);
  QvXWait::Poll([&] { return x.Geometry(properties).width > before.width; }, 8000);
  QvSettle(x);
  const QvXWindow after = x.Geometry(properties);
  return after.width > before.width ? after : QvXWindow{};
}

// On a page whose current layer is a tone layer, with a stroke on it: the tone tab sizes the palette to
// the tone's dialog on the screen and its mode hides the other palettes; File > Quit ends the mode and
// asks about the changed page, where Cancel keeps the program, the tab and the mode; the layer tab
// brings every palette back; and on the tone tab again Quit, No ends the program.
void PaletteFit::TheToneTabJourney(bool changed) {
  const std::string page = Home().Tmp() + "/tone/tone.qpg";
  ASSERT_TRUE(WriteTonePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartProgram(program, {page}, 40000).width, 0);
  f = x.Geometry(QvAwaitProgramFrame(x));
  const Window properties = x.AwaitByName("Properties");
  ASSERT_TRUE(properties) << "no property palette";
  const std::vector<Window> shown = OtherPalettes(x);
  ASSERT_FALSE(shown.empty()) << "no palette but the property palette and the navigator";
  if (changed) {
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    const int cy = (paper.top + paper.bottom) / 2;
    DragLine(paper.left + paper.Width() / 4, cy, paper.right - paper.Width() / 4, cy + 20);
  }
  s.Shot("layer_tab");

  const QvXWindow p = ClickToneTab(x, properties);
  const QImage &shot = s.Shot("tone_tab");
  ASSERT_GT(p.width, 0) << "the tone tab did not size the palette";
  // The tone's dialog (330 dialog units wide) and its tab row, not the bare frame, on the screen.
  EXPECT_GT(p.height, 150) << p.width << " x " << p.height;
  EXPECT_GE(p.x, 0);
  EXPECT_GE(p.y, 0);
  EXPECT_LE(p.x + p.width, shot.width()) << "the palette runs off the screen's right";
  EXPECT_LE(p.y + p.height, shot.height()) << "the palette runs off the screen's bottom";
  EXPECT_EQ(ShownOf(x, shown), 0) << "the tone's mode left palettes shown";
  if (!changed) {
    // The page opened from the file counts as changed: its question is answered No.
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
    return;
  }

  // Quit ends the mode and asks about the changed page; Cancel keeps all as it was, the mode included.
  s.Quit(f);
  const QvShownQuestion asked = QvAwaitStartupQuestion(x, 15000);
  ASSERT_TRUE(asked.window) << "File > Quit did not ask about the changed page on the tone tab";
  s.Shot("quit_asks");
  static const QvStartupQuestion kCancel{QvProgramName(), "Cancel", 0, 0, RECT{}, 2, 3};
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{asked.window, &kCancel}));
  s.Settle();
  s.Shot("quit_cancelled");
  ASSERT_TRUE(program.Running()) << "Cancel did not keep the program";
  EXPECT_EQ(x.Geometry(properties).width, p.width) << "the tone tab did not stay";
  EXPECT_TRUE(QvXWait::Poll([&] { return ShownOf(x, shown) == 0; }, 5000)) << "the mode did not come back";

  // The layer tab, left of the tone tab, ends the mode: every palette shown before comes back.
  x.Click(p.x + p.width - 80, p.y + 26);
  QvXWait::Poll([&] { return ShownOf(x, shown) == static_cast<int>(shown.size()); }, 8000);
  s.Shot("layer_tab_again");
  EXPECT_EQ(ShownOf(x, shown), static_cast<int>(shown.size())) << "leaving the tone tab did not bring the palettes back";

  // On the tone tab again, Quit with No to saving ends the program.
  ASSERT_GT(ClickToneTab(x, properties).width, 0);
  s.Quit(f);
  const QvShownQuestion again = QvAwaitStartupQuestion(x, 15000);
  ASSERT_TRUE(again.window) << "the second Quit did not ask";
  static const QvStartupQuestion kNo{QvProgramName(), "No", 0, 0, RECT{}, 1, 3};
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{again.window, &kNo}));
  EXPECT_EQ(program.WaitExit(20), 0) << "File > Quit on the tone tab did not end the program";
}

TEST_P(PaletteFit, TheToneTabFitsTheScreenAndItsModeGivesWayToQuit) { TheToneTabJourney(true); }

// The palettes cover the small screen's page: the journey quits from the tone tab without a stroke.
TEST_P(SmallScreenPaletteFit, OnASmallScreenTheToneTabFitsAndItsModeGivesWayToQuit) {
  ASSERT_EQ(Screen().Shot("screen").width(), 1024);
  TheToneTabJourney(false);
}

// On a story page, the property palette dragged by its title follows the pointer while the button is held
// and stays where it is let go: the pointer moving on after the release takes nothing with it.
TEST_P(PaletteFit, APaletteDraggedByItsTitleStaysWhereItIsLetGo) {
  const std::string start = Home().Tmp() + "/story/page.qpg";
  ASSERT_TRUE(QvWriteStoryPage(start, QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2)));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {start}, 40000);
  ASSERT_GT(FindStoryPaper(f).Width(), 0);
  const Window properties = x.AwaitByName("Properties");
  ASSERT_TRUE(properties) << "no property palette";
  const QvXWindow before = x.Geometry(properties);
  // The title: the palette's own caption row, left of its buttons.
  const int fromX = before.x + before.width / 3, fromY = before.y + 10;
  constexpr int kDx = -160, kDy = 120;
  std::vector<std::pair<int, int>> path;
  for (int i = 0; i <= 16; ++i) path.emplace_back(fromX + kDx * i / 16, fromY + kDy * i / 16);
  x.Drag(path, 30);
  const auto near = [](const QvXWindow &g, int left, int top) { return std::abs(g.x - left) <= 8 && std::abs(g.y - top) <= 8; };
  EXPECT_TRUE(QvXWait::Poll([&] { return near(x.Geometry(properties), before.x + kDx, before.y + kDy); }, 5000))
      << "the palette did not follow the drag";
  const QvXWindow dropped = x.Geometry(properties);
  s.Shot("dropped");
  // The pointer goes on, far to the page's left: a palette still on it would follow within the wait.
  for (int i = 1; i <= 12; ++i) {
    QvXInput::Pause(25);
    x.Move(fromX + kDx - (fromX + kDx - 200) * i / 12, fromY + kDy + 20 * i);
  }
  const bool followed = QvXWait::Poll([&] { return !near(x.Geometry(properties), dropped.x, dropped.y); }, 1500);
  s.Shot("pointer_moved_on");
  EXPECT_FALSE(followed) << "the palette followed the pointer after the release";
  // A click on the palette's title moves nothing either.
  x.Click(dropped.x + dropped.width / 3, dropped.y + 10);
  QvSettle(x);
  x.Move(200, f.y + f.height / 2);
  EXPECT_FALSE(QvXWait::Poll([&] { return !near(x.Geometry(properties), dropped.x, dropped.y); }, 1500))
      << "after a click on its title the palette follows the pointer";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kNothing);
}

// The tool palette: the program's tall narrow window of its own name (its tool tips are short ones).
Window ToolPalette(QvXInput &x) {
  for (const QvXWindow &t : x.TopLevels()) {
    const Window client = x.Client(t.id);
    const QvXWindow g = x.Geometry(client);
    if (x.Name(client) == "quillvessel" && g.height > 150 && g.width < 150 && x.StackIndex(client) >= 0) return client;
  }
  return 0;
}

// A tool tip shown inside the box: a short window of the program's that is mapped.
bool TipShownIn(QvXInput &x, const QvBox &box) {
  for (const QvXWindow &t : x.TopLevels()) {
    const Window client = x.Client(t.id);
    const QvXWindow g = x.Geometry(client);
    if (g.height <= 24 && g.width > 10 && x.StackIndex(client) >= 0 && g.x >= box.left && g.x <= box.right &&
        g.y >= box.top && g.y <= box.bottom)
      return true;
  }
  return false;
}

// On a story page with a panel's ink current, the property palette's five tabs share its row cut alike,
// and the first tells its title in a tool tip.
TEST_P(PaletteFit, ACutTabTellsItsTitleInATip) {
  QvProgram program;
  QvXWindow f;
  ASSERT_GT(StartOnAStoryPage(program, f, QvStoryLayout(kQvA4Width, kQvA4Height)).Width(), 0);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const Window properties = x.AwaitByName("Properties"), tools = ToolPalette(x);
  ASSERT_TRUE(properties && tools) << "no property or tool palette";
  const QvXWindow t = x.Geometry(tools);

  // A tool button's tip shows within the wait; the Selection tab, the row's first and cut to share the
  // row, then tells its title in one too.
  x.Move(t.x + 19, t.y + 37);
  ASSERT_TRUE(QvXWait::Poll([&] { return TipShownIn(x, QvBox{t.x, t.y, t.x + 300, t.y + 120}); }, 8000))
      << "no tool tip over the tool palette";
  const QvXWindow p = x.Geometry(properties);
  s.Shot("ink_tabs");
  x.Move(p.x + 30, p.y + 32);
  const QvBox belowTabs{p.x - 20, p.y + 32, p.x + p.width, p.y + 90};
  EXPECT_TRUE(QvXWait::Poll([&] { return TipShownIn(x, belowTabs); }, 8000)) << "the cut Selection tab tells no title";
  s.Shot("selection_tab_hovered");
  QuitProgram(program, f);
}

bool Overlap(const QvXWindow &a, const QvXWindow &b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// On a story page the text tool grows the property palette for the text settings beside the tool
// palette: grown, it leaves the tools and the paper uncovered, so the Rectangle button of the tool
// palette's right column takes a plain click and a rectangle drawn with it lands in the first panel; back on
// another tool the palette stands where the first start put it.
TEST_P(PaletteFit, TheTextSettingsLeaveTheToolsAndThePaperUncovered) {
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width, kQvA4Height);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnAStoryPage(program, f, layout);
  ASSERT_GT(paper.Width(), 0);
  const Window properties = x.AwaitByName("Properties"), tools = ToolPalette(x), options = x.AwaitByName("options");
  ASSERT_TRUE(properties && tools && options) << "no property, tool or tool option palette";
  const QvXWindow first = x.Geometry(properties), t = x.Geometry(tools);
  const QvPaperMap screen(paper, layout.width);
  const UCRect &panel = layout.panels[2];
  const auto inPanel = [&](double across, double down) {
    return screen(panel.left + panel.Width() * across, panel.top + panel.Height() * down);
  };

  // T over the page, and a click in the third panel opens a text: the palette grows for its settings.
  const auto [ax, ay] = inPanel(0.5, 0.2);
  x.Move(ax, ay);
  x.Key(XK_t);
  QvXWait::Poll([&] { return x.Name(options).rfind("Text", 0) == 0; }, 5000);
  const auto grown = [&] { return x.Geometry(properties).width > first.width; };
  if (!QvXWait::Poll(grown, 3000)) {
    x.Click(ax, ay);
    QvXWait::Poll(grown, 8000);
  }
  QvSettle(x);
  const QImage shown = s.Shot("text_settings");
  const QvXWindow p = x.Geometry(properties);
  ASSERT_GT(p.width, first.width) << "the text settings did not grow the palette";
  EXPECT_FALSE(Overlap(p, t)) << "the grown palette at " << p.x << "," << p.y << " " << p.width << " x " << p.height
                              << " covers the tool palette at " << t.x << "," << t.y << " " << t.width << " x " << t.height;
  EXPECT_FALSE(Overlap(p, QvXWindow{0, paper.left, paper.top, paper.Width(), paper.Height()})) << "it covers the paper";
  EXPECT_GE(p.x, 0);
  EXPECT_LE(p.x + p.width, shown.width()) << "the palette runs off the screen";

  // The Rectangle button: the right column's, beside the Line tool's, the ninth row down.
  x.Click(t.x + 43, t.y + 241);
  EXPECT_TRUE(QvXWait::Poll([&] { return x.Name(options) == "Rectangle options"; }, 5000))
      << "the click on the Rectangle button was not taken: " << x.Name(options);
  QvSettle(x);
  const QImage chosen = s.Shot("rectangle_chosen");
  // In the first panel, whose ink is the current layer again once the empty text went.
  const UCRect &top = layout.panels[0];
  const auto [bx, by] = screen(top.left + top.Width() * 0.1, top.top + top.Height() * 0.1);
  const auto [ex, ey] = screen(top.left + top.Width() * 0.3, top.top + top.Height() * 0.5);
  DragLine(bx, by, ex, ey);
  EXPECT_TRUE(s.AwaitChange(chosen, QvBox{bx - 3, by - 3, ex + 3, ey + 3}, 20)) << "no rectangle landed in the panel";
  s.Shot("rectangle_drawn");
  EXPECT_TRUE(QvXWait::Poll([&] {
    const QvXWindow now = x.Geometry(properties);
    return now.x == first.x && now.y == first.y && now.width == first.width;
  }, 5000)) << "back on a tool of its own the palette left its first place";
  QuitProgram(program, f);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, SmallScreenPaletteFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);
INSTANTIATE_TEST_SUITE_P(WindowManagers, PaletteFit, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace palettefit_test
