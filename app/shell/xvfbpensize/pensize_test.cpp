// The pen's size set through its option pane, driven from outside on a virtual X server, without a
// window manager and under openbox: the pen chosen by its key, 2 mm typed into the size edit of the
// tool option palette, a stroke dragged across the page, the page saved through the save dialog and the
// program quit. The saved layer's stroke is as wide as the size says, and the pen's preset file keeps
// the size. On a story page, the pen's key held down keeps the pencil it chose while the keyboard
// repeats it, and the pencil then draws in the panel. On a story page with a vector layer, the pen's brush
// shape set flat and turned by 45 degrees draws a line as wide as that tip reaches across it. Two pen
// strokes a few pixels apart are joined by the joint line tool dragged over their gap, and the saved
// layer holds one line. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "app/tools/pentool.h"
#include "core/layers/qvlayerkind.h"
#include "app/shell/testsupport/storypage.h"
#include "platform/ulw/ulfile.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/optionpalettescreen.h"
#include "app/shell/testsupport/programjourney.h"

namespace pensize_test {

class PenSize : public QvProgramJourney {
 protected:
  PenSize() : QvProgramJourney("pensize") {}

  // The program started on a story page whose 8-bit vector layer "Lines" lies over the panels; the pen
  // chosen over the third panel and prepared on its option palette, a level line dragged across the
  // panel, the page saved (with older, as a copy in the older version) and the program quit. The saved
  // layer of that name read back into lines.
  void PenLineOnVectorLayer(const std::string &saved, bool older, const std::function<void(const QvXWindow &)> &prepare,
                            QvSavedLayer &lines) {
    const std::string start = Home().Tmp() + "/story/page.qpg";
    const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2);
    {
      QvSystemFontCore core;
      QVPageDocument page;
      qvTestGeometry(page, layout.width, layout.height);
      std::filesystem::create_directories(std::filesystem::path(start).parent_path());
      ASSERT_TRUE(QvSaveStoryPage(page, UCFilePath(start.c_str()), layout, [&page](QvStoryPageLayers &) {
        return qvAddLayer(page, QVKIND_VECTOR_V4, 8, "Lines");
      }));
    }
    QvXInput &x = X();
    QvPageScreen &s = Screen();
    {
      QV_START_ON_STORY_PAPER(program, f, paper, {start});
      Window options = 0;
      int px = 0, py = 0;
      ASSERT_TRUE(ChoosePenOverThirdPanel(paper, layout, options, px, py))
          << (options ? x.Name(options) : "no tool option palette");
      if (prepare) prepare(x.Geometry(options));
      const QImage before = s.Shot("before_line");
      DragLine(px - 70, py - 40, px + 70, py - 40);
      EXPECT_TRUE(s.AwaitChange(before, QvBox{px - 80, py - 60, px + 80, py - 20}, 40)) << "the line did not show";
      s.Shot("line");
      ASSERT_TRUE(s.SaveAs(saved, false, older)) << "the page was not saved through the save dialog";
      s.QuitProgram(program, f);
    }
    for (const QvSavedLayer &l : QvSavedLayers(saved, true))
      if (l.name == "Lines") lines = l;
    ASSERT_EQ(lines.name, "Lines") << "the saved page has no layer of the vector layer's name";
  }

  // The pen chosen by its key over the middle of the story page's third panel, that middle on the screen.
  bool ChoosePenOverThirdPanel(const QvBox &paper, const QvStoryPageLayout &layout, Window &options, int &px, int &py) {
    const QvPaperMap screen(paper, layout.width);
    const UCRect &panel = layout.panels[2];
    std::tie(px, py) = screen((panel.left + panel.right) / 2.0, (panel.top + panel.bottom) / 2.0);
    options = X().AwaitByName("options");
    return options && ChooseTool(options, "p", "Pen ", px, py);
  }
};

// The middle of the pen's brush shape tab, from the option palette's left.
constexpr int kShapeTab = 107;

TEST_P(PenSize, TwoMillimetresTypedIntoThePaneDrawATwoMillimetreStrokeAndStayInThePreset) {
  const std::string saved = Home().Tmp() + "/pensize/pensize.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);

    const int cy = (paper.top + paper.bottom) / 2;
    const Window options = ChooseToolOnPaper(paper, "p", "Pen ");
    ASSERT_TRUE(options);
    const QvXWindow palette = x.Geometry(options);

    // The size edit takes the keyboard by a click; its text is cleared and the size typed. The palette
    // shows the pen's panes some time after its title names the pen.
    s.AwaitShot("pen_options", [&](const QImage &shot) { return !QvPenFields(shot, palette).empty(); });
    const std::vector<QvField> fields = QvPenFields(s.Last(), palette);
    ASSERT_FALSE(fields.empty()) << "no size edit in the palette";
    x.Click((fields[0].left + fields[0].right) / 2, fields[0].y);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type("2");
    QvSettle(x);
    s.Shot("size_typed");

    const QImage blank = s.Shot("before_stroke");
    const int x0 = paper.left + paper.Width() / 5, x1 = paper.right - paper.Width() / 5;
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= 40; ++i) points.emplace_back(x0 + (x1 - x0) * i / 40, cy);
    const QvBox stroke{x0 - 8, cy - 40, x1 + 8, cy + 40};
    x.Drag(points, 20);
    EXPECT_TRUE(s.AwaitChange(blank, stroke, 40)) << "the stroke did not show";
    s.Shot("stroke");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }

  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *drawn = QvMostDrawn(layers);
  ASSERT_TRUE(drawn) << "the saved page's layers hold no stroke";
  ASSERT_GT(drawn->resolution, 0);
  const double expected = 2.0 * drawn->resolution / 25.4;
  EXPECT_NEAR(QvStrokeWidth(*drawn), expected, 1.0) << "at " << drawn->resolution << " pixels per inch";

  // Written when the program closed: the pen's preset holds the size.
  std::vector<std::string> files;
  QvFilesBelow(Home().Root(), files);
  std::vector<double> sizes;
  for (const std::string &path : files) {
    if (path.find("/PenTool/") == std::string::npos || path.size() < 4 || path.substr(path.size() - 4) != ".tpf") continue;
    CPenToolParam pen;
    // The program's paths are in its own code page; the folder names are not all ASCII.
    std::string own;
    ASSERT_TRUE(ulPathFromNative(path.c_str(), own)) << path;
    UCFilePath file(own.c_str());
    if (pen.LoadFile(file) == 1) sizes.push_back(pen.m_general.m_size.GetAs(2));
  }
  ASSERT_FALSE(sizes.empty()) << "no pen preset after closing";
  EXPECT_NE(std::find_if(sizes.begin(), sizes.end(), [](double mm) { return std::abs(mm - 2.0) < 1e-6; }), sizes.end())
      << "no pen preset holds 2 mm";
}

// The base line of the option palette's tab strip: the first dark row across the palette's right part
// with the palette's face colour for ten rows above it and the row below it (a framed box has its white
// inside on one side); -1 without one.
int TabBaseLine(const QImage &shot, const QvXWindow &palette) {
  const int from = palette.x + palette.width * 95 / 100, to = palette.x + palette.width * 97 / 100;
  const auto all = [&](int row, auto test) {
    for (int col = from; col <= to; ++col)
      if (!test(shot.pixel(col, row))) return false;
    return true;
  };
  const auto dark = [](QRgb c) { return qGray(c) < 200; };
  const auto face = [](QRgb c) { return qGray(c) >= 225 && qGray(c) < 250; };
  for (int row = palette.y + 34; row < palette.y + palette.height - 4; ++row) {
    if (!all(row, dark)) continue;
    bool faced = all(row + 1, face);
    for (int above = row - 10; above < row && faced; ++above) faced = all(above, face);
    if (faced) return row;
  }
  return -1;
}

// The selected tab leaves a gap in the base line: its left edge (the first column of the line's colour
// left of the gap, walking left from the strip's right part; the tab's caption may reach into the gap),
// or -1.
int SelectedTabLeft(const QImage &shot, const QvXWindow &palette, int baseLine) {
  int col = palette.x + palette.width * 95 / 100;
  const QRgb line = shot.pixel(col, baseLine);
  while (col > palette.x && shot.pixel(col, baseLine) == line) --col;
  if (col <= palette.x) return -1;
  while (col > palette.x && shot.pixel(col, baseLine) != line) --col;
  return col > palette.x ? col : -1;
}

// On a story page with the third panel's ink current: P held down past the keyboard's repeat delay
// chooses the pencil once, and the repeats choose nothing more; let go after that long, it gives the
// pen back, while P tapped keeps the pencil. The pencil then inks the panel, and a tool key pressed
// during a stroke leaves the stroke and the tool.
// The pencil's second option tab, once chosen, stays chosen by a click at its lower left corner, and
// the list of the selection tools, opened on the tool palette by a right click, closes on Escape.
TEST_P(PenSize, AToolKeyHeldDownKeepsTheToolItChoseOnAStoryPage) {
  const std::string start = Home().Tmp() + "/story/page.qpg";
  const QvStoryPageLayout layout = QvStoryLayout(kQvA4Width / 2, kQvA4Height / 2);
  ASSERT_TRUE(QvWriteStoryPage(start, layout, [](QvStoryPageLayers &l) -> QVLayer * { return l.inks[2]; }));
  QV_START_ON_STORY_PAPER(program, f, paper, {start});
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  Window options = 0;
  int px = 0, py = 0;
  ASSERT_TRUE(ChoosePenOverThirdPanel(paper, layout, options, px, py))
      << (options ? x.Name(options) : "no tool option palette");

  Display *d = x.display();
  const KeyCode p = XKeysymToKeycode(d, XK_p);
  XTestFakeKeyEvent(d, p, True, CurrentTime);
  XFlush(d);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Name(options).rfind("Pencil", 0) == 0; }, 5000)) << x.Name(options);
  // Held for two seconds, three times the keyboard's repeat delay: the title is read all along.
  std::string named;
  for (int i = 0; i < 40 && named.empty(); ++i) {
    QvXInput::Pause(50);
    if (x.Name(options).rfind("Pencil", 0) != 0) named = x.Name(options);
  }
  s.Shot("key_held");
  XTestFakeKeyEvent(d, p, False, CurrentTime);
  XFlush(d);
  QvSettle(x);
  EXPECT_EQ(named, "") << "the held key went on to another tool";
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Name(options).rfind("Pen ", 0) == 0; }, 5000))
      << "the held key let go kept " << x.Name(options);
  x.Key(XK_p);
  ASSERT_TRUE(QvXWait::Poll([&] { return x.Name(options).rfind("Pencil", 0) == 0; }, 5000)) << x.Name(options);
  QvSettle(x);
  ASSERT_EQ(x.Name(options).rfind("Pencil", 0), 0u) << "the tapped key did not keep " << x.Name(options);

  const QImage before = s.Shot("before_stroke");
  // Across the panel's upper half, clear of its ground line.
  DragLine(px - 60, py - 45, px + 60, py - 45);
  EXPECT_TRUE(s.AwaitChange(before, QvBox{px - 70, py - 55, px + 70, py - 35}, 40)) << "the pencil drew nothing";
  const QImage penciled = s.Shot("pencil_stroke");

  // E pressed half way through a stroke: the stroke is the pencil's to its end, and the pencil stays.
  x.Move(px - 60, py - 15);
  QvXInput::Pause(30);
  x.Button(1, true);
  for (int i = 1; i <= 24; ++i) {
    QvXInput::Pause(15);
    x.Move(px - 60 + 5 * i, py - 15);
    if (i == 12) {
      x.Key(XK_e);
      s.Taken();
    }
  }
  x.Button(1, false);
  s.Settle();
  EXPECT_TRUE(s.AwaitChange(penciled, QvBox{px + 40, py - 25, px + 70, py - 5}, 10)) << "the stroke's second half is missing";
  s.Shot("key_in_stroke");
  EXPECT_EQ(x.Name(options).rfind("Pencil", 0), 0u) << "a key during the stroke chose " << x.Name(options);

  // The pane's second tab chosen; a click low at its left edge, where the first tab's slanted side runs
  // under it, keeps the second tab, which is drawn there.
  const QvXWindow pane = x.Geometry(options);
  const int base = TabBaseLine(s.Shot("pencil_tabs"), pane);
  ASSERT_GT(base, pane.y) << "no tab strip in the pencil's options";
  const int first = SelectedTabLeft(s.Last(), pane, base);
  ASSERT_GT(first, pane.x) << "no selected tab";
  int second = -1;
  x.Click(first + 60, base - 7);
  s.AwaitShot("second_tab", [&](const QImage &shot) { return (second = SelectedTabLeft(shot, pane, base)) > first + 20; });
  ASSERT_GT(second, first + 20) << "a click on the second tab did not choose it";
  s.Settle();
  second = SelectedTabLeft(s.Shot("second_tab_settled"), pane, base);
  QvXInput::OutlastDoubleClick();
  x.Click(second + 2, base - 4);
  // The pane may draw itself again for the click; what counts is the tab chosen once it rests.
  s.Settle();
  EXPECT_EQ(SelectedTabLeft(s.Shot("second_tab_corner"), pane, base), second)
      << "a click on the second tab's lower left corner chose another tab";

  // The selection tools' button, the tool palette's first, holds two tools: a right click lists them
  // over it, and Escape closes the list without a choice; the pencil stays.
  QvXWindow tools{};
  for (const QvXWindow &w : x.TopLevels())
    if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
  ASSERT_TRUE(tools.id) << "no tool palette";
  const auto shown = [&x] {
    std::vector<Window> ids;
    for (const QvXWindow &w : x.TopLevels()) ids.push_back(w.id);
    return ids;
  };
  const std::vector<Window> earlier = shown();
  const auto opened = [&] {
    for (Window w : shown())
      if (std::find(earlier.begin(), earlier.end(), w) == earlier.end()) return w;
    return Window{0};
  };
  x.Click(tools.x + 14, tools.y + 36, 3);
  ASSERT_TRUE(QvXWait::Poll([&] { return opened() != 0; }, 5000)) << "a right click listed no selection tools";
  // The current tool's item lies over the button and shows its icon there.
  const auto iconInk = [&](const QImage &shot) {
    int ink = 0;
    for (int py = tools.y + 28; py < tools.y + 46; ++py)
      for (int px = tools.x + 6; px < tools.x + 28; ++px) ink += qGray(shot.pixel(px, py)) < 100;
    return ink;
  };
  EXPECT_GT(iconInk(s.AwaitShot("selection_tools", [&](const QImage &shot) { return iconInk(shot) > 8; }, 3000)), 8)
      << "the list's item shows no icon";
  // The ellipse selection's item, under the current one, names its tool as the first does: its text
  // runs where only the item's centred icon would be otherwise.
  const auto secondLabelInk = [&](const QImage &shot) {
    int ink = 0;
    for (int py = tools.y + 54; py < tools.y + 70; ++py)
      for (int px = tools.x + 100; px < tools.x + 140; ++px) ink += qGray(shot.pixel(px, py)) < 100;
    return ink;
  };
  EXPECT_GT(secondLabelInk(s.Last()), 8) << "the ellipse selection's item shows no name";
  x.Key(XK_Escape);
  EXPECT_TRUE(QvXWait::Poll([&] { return opened() == 0; }, 5000)) << "Escape left the list of tools open";
  s.Shot("selection_tools_escaped");
  EXPECT_EQ(x.Name(options).rfind("Pencil", 0), 0u) << "Escape chose " << x.Name(options);

  // The pencil's button, of one tool, lists the pencil's variants on a right click; Escape closes
  // that list too without a choice, and the pencil draws on.
  x.Click(tools.x + 40, tools.y + 143, 3);
  ASSERT_TRUE(QvXWait::Poll([&] { return opened() != 0; }, 5000)) << "a right click listed no pencil variants";
  s.Shot("pencil_variants");
  x.Key(XK_Escape);
  EXPECT_TRUE(QvXWait::Poll([&] { return opened() == 0; }, 5000)) << "Escape left the pencil's variant list open";
  s.Shot("pencil_variants_escaped");
  EXPECT_EQ(x.Name(options).rfind("Pencil", 0), 0u) << "Escape chose " << x.Name(options);
  const QImage escaped = s.Last();
  // Between the two strokes above.
  DragLine(px - 60, py - 30, px + 60, py - 30);
  EXPECT_TRUE(s.AwaitChange(escaped, QvBox{px - 70, py - 36, px + 70, py - 24}, 40)) << "the page took no stroke after Escape";
  s.Shot("pencil_after_escape");
  QuitProgram(program, f);
}

// On a story page with a vector layer over its panels: the pen's size typed as 2 mm, its brush shape's
// roundness as 25 % and its angle as 45 degrees, a level line dragged across the third panel. The
// saved line is as wide as the tip turned by 45 degrees reaches across it, 2 mm x sqrt((0.25^2 + 1) / 2)
// (and the 0.2 pixel the drawer adds each side): the tip turned twice reached a quarter of the size.
TEST_P(PenSize, AFlatTipSetAtAnAngleDrawsAVectorLineAsWideAsItReachesAcrossIt) {
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const auto typeInto = [&](int ex, int ey, const std::string &keys) {
    x.Click(ex, ey);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type(keys);
    x.Key(XK_Return);
    QvSettle(x);
  };
  QvSavedLayer lines;
  ASSERT_NO_FATAL_FAILURE(PenLineOnVectorLayer(Home().Tmp() + "/flat/flat.qpg", false, [&](const QvXWindow &palette) {
    s.AwaitShot("pen_options", [&](const QImage &shot) { return !QvPenFields(shot, palette).empty(); });
    const std::vector<QvField> fields = QvPenFields(s.Last(), palette);
    ASSERT_FALSE(fields.empty()) << "no size edit in the palette";
    typeInto((fields[0].left + fields[0].right) / 2, fields[0].y, "2");
    s.Shot("size_typed");

    // The brush shape's tab, the second of the strip above the size edit; its pane's first edit is the
    // roundness, the next the angle.
    QvXWindow strip = palette;
    strip.y = fields[0].y - 44;
    const int tabs = FindTabs(s.Last(), strip).Middle();
    ASSERT_GT(tabs, strip.y) << "no tabs above the size edit";
    x.Click(palette.x + kShapeTab, tabs);
    const QvBox column{palette.x + 90, tabs + 8, palette.x + 215, palette.y + palette.height - 4};
    const std::vector<QvBox> edits = QvEditBoxes(
        s.AwaitShot("shape_pane", [&](const QImage &shot) { return QvEditBoxes(shot, column).size() >= 2; }), column);
    ASSERT_GE(edits.size(), 2u) << "the brush shape pane shows no roundness and angle edits";
    typeInto(edits[0].right - 4, (edits[0].top + edits[0].bottom) / 2, "25");
    typeInto(edits[1].right - 4, (edits[1].top + edits[1].bottom) / 2, "45");
    s.Shot("shape_typed");
  }, lines));
  ASSERT_GT(lines.resolution, 0);
  const double size = 2.0 * lines.resolution / 25.4;
  EXPECT_NEAR(QvStrokeWidth(lines), size * std::sqrt((0.0625 + 1) / 2) + 0.4, 2.0)
      << "at " << lines.resolution << " pixels per inch";
}

// A pen line across the third panel of a story page's 8-bit vector layer, the page then saved as a copy
// in the older version: the older vector layer it becomes shows the line in its image, as the older
// version's reader takes it from the file (it was saved empty).
TEST_P(PenSize, AVectorLineSavedInTheOlderVersionShowsInTheOlderLayersImage) {
  QvSavedLayer lines;
  ASSERT_NO_FATAL_FAILURE(PenLineOnVectorLayer(Home().Tmp() + "/older/older.qpg", true, nullptr, lines));
  EXPECT_GT(lines.drawn, 500) << "the older vector layer's image is empty";
}

// The longest run of ink along any row of the layer, and the width of the columns holding ink.
std::pair<int, int> LongestRunAndExtent(const QvSavedLayer &layer) {
  int longest = 0, left = layer.width, right = -1;
  for (int y = 0; y < layer.height; ++y) {
    int run = 0;
    for (int x = 0; x < layer.width; ++x) {
      if (layer.Ink(x, y) > 64) {
        longest = std::max(longest, ++run);
        left = std::min(left, x);
        right = std::max(right, x);
      } else {
        run = 0;
      }
    }
  }
  return {longest, right - left + 1};
}

TEST_P(PenSize, TwoStrokesAFewPixelsApartAreJoinedByTheJointLineDraggedOverTheirGap) {
  const std::string saved = Home().Tmp() + "/joined/joined.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QV_START_ON_PAPER(program, f, paper);
    // Window, Actual Pixels (Ctrl+Alt+0): a pixel of the screen is one of the layer.
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    x.Move(cx, cy);
    x.Key(XK_0, {XK_Control_L, XK_Alt_L});
    QvSettle(x);
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";
    ASSERT_TRUE(ChooseTool(options, "p", "Pen ", cx, cy - 80)) << x.Name(options);
    // Two strokes of the pen whose ends lie 10 pixels apart: a few pixels of paper between their inks,
    // fewer than the joint line's 0.2 mm (5 pixels).
    const QImage blank = s.Shot("actual_pixels");
    DragLine(cx - 150, cy, cx - 5, cy);
    DragLine(cx + 5, cy, cx + 150, cy);
    EXPECT_TRUE(s.AwaitChange(blank, QvBox{cx - 160, cy - 30, cx + 160, cy + 30}, 40)) << "the strokes did not show";
    const QImage apart = s.Shot("two_strokes");

    // The joint line tool's button on the tool palette (its key is one a US keyboard has no plain key
    // for); its rectangle area, chosen on the option palette's area tab, dragged over the gap.
    QvXWindow tools{};
    for (const QvXWindow &w : x.TopLevels())
      if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
    ASSERT_TRUE(tools.id) << "no tool palette";
    x.Click(tools.x + 14, tools.y + 214);
    QvXWait::Poll([&] { return x.Name(options).rfind("Joint Line", 0) == 0; }, 5000);
    s.Shot("joint_line_tool");
    ASSERT_EQ(x.Name(options).rfind("Joint Line", 0), 0u) << x.Name(options);
    const QvXWindow pane = x.Geometry(options);
    // The area shapes' row lies below the tab strip; the rectangle is its third button.
    const int areaTop = FindTabs(s.Shot("joint_line_pane"), pane).edge + 2;
    const int shapes = FirstButtonY(s.Last(), pane.x + 68, pane.x + 82, areaTop, areaTop + 40);
    ASSERT_GT(shapes, areaTop) << "no area shapes below the tabs";
    x.Click(pane.x + 75, shapes);
    QvSettle(x);
    s.Shot("rectangle_area");
    DragLine(cx - 30, cy - 20, cx + 30, cy + 20);
    EXPECT_TRUE(s.AwaitChange(apart, QvBox{cx - 6, cy - 10, cx + 6, cy + 10}, 2)) << "no joint showed";
    s.Shot("joined");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<QvSavedLayer> layers = QvSavedLayers(saved, true);
  const QvSavedLayer *drawn = QvMostDrawn(layers);
  ASSERT_TRUE(drawn) << "the saved page's layers hold no stroke";
  // Apart, no row runs unbroken across both strokes; joined, one does.
  const auto [longest, extent] = LongestRunAndExtent(*drawn);
  EXPECT_GT(longest, extent * 9 / 10) << "longest run " << longest << " of " << extent << " inked columns";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PenSize, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace pensize_test
