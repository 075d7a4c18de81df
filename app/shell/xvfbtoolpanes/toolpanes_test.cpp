// The option panes of the shape, selection, fill and view tools in the running program's tool option
// palette, driven from outside on a virtual X server, without a window manager and under openbox: a
// page with a vector layer opened, the polygon tool's corner count typed as 6 and a shape dragged, its
// head and drag panes worked through their tabs; the selection mode and the fill reference switched by
// clicks, the fill tolerance and the bucket's opacity typed; the zoom typed into the view pane (out of
// range once, which leaves the view) and stepped by the zoom slider's arrow buttons; the other tools'
// panes shown in turn, the line's angle snap and the wand's growth clicked; the page saved. Read back, the vector layer holds one closed stroke with six corners. Each
// step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "platform/win/testsupport/goldenimage.h"

#include "app/shell/testsupport/journeypage.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/optionpalettescreen.h"
#include "app/shell/testsupport/programjourney.h"

namespace toolpanes_test {

bool WritePage(const std::string &path) {
  return QvWriteJourneyPage(path, 800, 1100, [](QVPageDocument &page) { return qvAddLayer(page, QVKIND_VECTOR_V4, 8, "Vectors"); });
}

struct SavedStroke {
  int curves = 0, corners = 0;
  bool closed = false;
  std::string ends;
};

// The strokes of the page's vector layers.
std::vector<SavedStroke> SavedStrokes(const std::string &path) {
  QvSavedPage saved(path);
  std::vector<SavedStroke> out;
  QVLayerArray *layers = saved.opened ? saved.page.GetLayerArray() : nullptr;
  for (int i = 0; layers && i < layers->GetCount(); ++i) {
    auto *vector = dynamic_cast<QVVectorV4Layer *>(layers->GetLayer(i));
    if (!vector || !vector->GetDataBase()) continue;
    for (QVVStroke *s = vector->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) {
      SavedStroke one;
      for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next()) {
        ++one.curves;
        if (c->GetCorner()) ++one.corners;
      }
      one.closed = one.curves > 0 && s->GetTailPoint().x == s->GetHeadPoint().x &&
                   s->GetTailPoint().y == s->GetHeadPoint().y;
      one.ends = std::to_string(s->GetHeadPoint().x) + "," + std::to_string(s->GetHeadPoint().y) + " " +
                 std::to_string(s->GetTailPoint().x) + "," + std::to_string(s->GetTailPoint().y);
      for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next())
        one.ends += " v" + std::to_string(c->GetVertexPoint().x) + "," + std::to_string(c->GetVertexPoint().y);
      out.push_back(one);
    }
  }
  return out;
}

// The white boxes of the palette's left part from the given height down that are as high as an edit
// and narrower than the variant button: its edits, top first. The panes of a tool with several start
// below the palette's tabs.
std::vector<QvBox> EditBoxes(const QImage &shot, const QvXWindow &palette, int fromTop) {
  return QvEditBoxes(shot, QvBox{palette.x + 20, palette.y + fromTop, palette.x + palette.width - 60,
                                 palette.y + palette.height - 4});
}

int TabEdge(const QImage &shot, const QvXWindow &palette) { return FindTabs(shot, palette).edge; }
// The middles of the tabs of the shape tools' panes and of the fill tools' second tab, from the
// palette's left.
constexpr int kFirstTab = 46, kSecondTab = 113, kThirdTab = 205, kFillTab = 109;
// The middle of the first check box of the pane below the row, at the palette's left; (-1, -1) without.
POINT FirstBox(const QImage &shot, const QvXWindow &palette, int below) {
  const std::vector<QvField> boxes =
      QvWhiteBoxes(shot, palette.x + 8, palette.x + 30, below, palette.y + palette.height - 4, 8);
  if (boxes.empty()) return POINT{-1, -1};
  return POINT{(boxes[0].left + boxes[0].right) / 2, boxes[0].y};
}
// The panel frame pane's resolution list from the palette's left, and its right part, white beside
// the value, where it is sought.
constexpr int kFrameListX = 150, kFrameListLeft = 170, kFrameListRight = 225;
// The colour pick button from the tool palette's corner.
constexpr int kPipetteX = 14, kPipetteY = 295;

class ToolPanes : public QvProgramJourney {
 protected:
  ToolPanes() : QvProgramJourney("toolpanes") {}

  // A click into the edit, its text cleared and the keys typed.
  void TypeInto(const QvBox &edit, const std::string &keys) {
    QvXInput &x = X();
    x.Click(edit.right - 4, (edit.top + edit.bottom) / 2);
    QvSettle(x);
    x.Key(XK_End);
    for (int i = 0; i < 12; ++i) x.Key(XK_BackSpace);
    x.Type(keys);
    QvSettle(x);
  }
  // A click that the screen shows in the box around the point.
  bool ClickSeen(int px, int py, const std::string &step) {
    const QImage before = Screen().Shot(step + "_before");
    X().Click(px, py);
    const bool seen = Screen().AwaitChange(before, QvBox{px - 10, py - 10, px + 10, py + 10}, 3, 3000);
    Screen().Shot(step);
    return seen;
  }
  // The paper's width on the screen: the widest white run of the rows about the frame's middle (the
  // polygon covers some of them). With `until`, once the width passes that test (a loaded machine zooms
  // late) or the time is up; without, once the view has settled.
  int PaperWidth(const QvXWindow &frame, const std::string &step, const std::function<bool(int)> &until = {}) {
    const auto width = [&](const QImage &shot) {
      int widest = 0;
      for (int row = frame.y + frame.height / 2 - 150; row <= frame.y + frame.height / 2 + 150; row += 5) {
        int run = 0;
        for (int col = frame.x + 80; col < frame.x + frame.width * 2 / 3; ++col) {
          run = QvWhite(shot.pixel(col, row)) ? run + 1 : 0;
          widest = std::max(widest, run);
        }
      }
      return widest;
    };
    if (until) return width(Screen().AwaitShot(step, [&](const QImage &shot) { return until(width(shot)); }));
    QvSettle(X());
    return width(Screen().Shot(step));
  }
  // Where a pane below the palette's tabs begins, from the palette's top.
  static int BelowTabs(const QImage &shot, const QvXWindow &palette) {
    const int edge = TabEdge(shot, palette);
    return edge < 0 ? palette.height : edge - palette.y + 2;
  }
  // The pane's edits (below the tabs: fromTop -1) once the palette shows at least that many: it paints a tool's panes some time
  // after its title names the tool.
  std::vector<QvBox> AwaitEdits(const QvXWindow &palette, int fromTop, size_t atLeast, const std::string &step) {
    const auto edits = [&](const QImage &shot) {
      return EditBoxes(shot, palette, fromTop >= 0 ? fromTop : BelowTabs(shot, palette));
    };
    return edits(Screen().AwaitShot(step, [&](const QImage &shot) { return edits(shot).size() >= atLeast; }));
  }
};

TEST_P(ToolPanes, ThePanesChangeWhatTheToolsDoAndAPolygonOfSixCornersIsSaved) {
  const std::string page = Home().Tmp() + "/vectors.qpg", saved = Home().Tmp() + "/polygon/polygon.qpg";
  ASSERT_TRUE(WritePage(page));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    ASSERT_GT(f.width, 0);
    QvSettle(x);
    const QvBox paper = FindPaper(f);
    ASSERT_GT(paper.Width(), 0);
    const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;
    const Window options = x.AwaitByName("options");
    ASSERT_TRUE(options) << "no tool option palette";

    // The polygon's corners: the lowest edit of its shape pane in line with the width edit, below the
    // opacity edit (disabled on a vector layer).
    ASSERT_TRUE(ChooseTool(options, "u", "Polygon", cx, cy)) << x.Name(options);
    const QvXWindow palette = x.Geometry(options);
    std::vector<QvBox> edits = AwaitEdits(palette, -1, 3, "polygon_pane");
    const int tabs = FindTabs(s.Last(), palette).Middle();
    ASSERT_GE(edits.size(), 3u) << "the shape pane shows no corner edit";
    QvBox corners = edits[2];
    for (const QvBox &b : edits)
      if (std::abs(b.left - edits[0].left) <= 3 && b.top > corners.top) corners = b;
    TypeInto(corners, "6");
    s.Shot("corners_typed");
    x.Key(XK_Return);

    const QImage blank = s.Shot("before_polygon");
    std::vector<std::pair<int, int>> drag;
    for (int i = 0; i <= 20; ++i) drag.emplace_back(cx - 90 + 9 * i, cy - 90 + 9 * i);
    x.Drag(drag, 25);
    EXPECT_TRUE(s.AwaitChange(blank, QvBox{cx - 120, cy - 120, cx + 120, cy + 120}, 40)) << "no polygon showed";
    QvSettle(x);
    s.Shot("polygon_drawn");

    // The polygon's other tabs: the head pane's roundness typed, the drag pane's centre start clicked.
    EXPECT_TRUE(ClickSeen(palette.x + kSecondTab, tabs, "head_tab")) << "no head pane";
    edits = EditBoxes(s.Last(), palette, BelowTabs(s.Last(), palette));
    ASSERT_FALSE(edits.empty()) << "the head pane shows no roundness edit";
    TypeInto(edits[0], "60");
    x.Key(XK_Return);
    s.Shot("roundness_typed");
    EXPECT_TRUE(ClickSeen(palette.x + kThirdTab, tabs, "operation_tab")) << "no drag pane";
    const POINT centreStart = FirstBox(s.Last(), palette, TabEdge(s.Last(), palette) + 2);
    EXPECT_TRUE(ClickSeen(centreStart.x, centreStart.y, "centre_start")) << "the box did not show";
    ClickSeen(palette.x + kFirstTab, tabs, "shape_tab");

    // The selection's mode buttons: the fourth, intersecting, pressed by a click.
    ASSERT_TRUE(ChooseTool(options, "m", "Rectangle Selection", cx, cy)) << x.Name(options);
    const QvXWindow selection = x.Geometry(options);
    QvSettle(x);
    const int modesTop = TabEdge(s.Shot("selection_pane"), selection) + 2;
    const int modes = FirstButtonY(s.Last(), selection.x + 98, selection.x + 114, modesTop, modesTop + 40);
    EXPECT_TRUE(ClickSeen(selection.x + 106, modes, "intersect_mode")) << "the mode button did not show";

    // The fill reference: several layers switched on enables the layer list; the tolerance typed.
    ASSERT_TRUE(ChooseTool(options, "g", "Fill", cx, cy)) << x.Name(options);
    const QvXWindow fill = x.Geometry(options);
    QvSettle(x);
    const int fillTabs = FindTabs(s.Shot("fill_pane"), fill).Middle();
    const POINT several = FirstBox(s.Last(), fill, TabEdge(s.Last(), fill) + 2);
    EXPECT_TRUE(ClickSeen(several.x, several.y, "several_layers")) << "the box did not show checked";
    edits = EditBoxes(s.Last(), fill, BelowTabs(s.Last(), fill));
    ASSERT_GE(edits.size(), 2u) << "no tolerance edit";
    TypeInto(edits.back(), "25");
    s.Shot("tolerance_typed");
    // Enter hands the keyboard back to the program's keys.
    x.Key(XK_Return);
    // The bucket's own tab: its opacity typed.
    EXPECT_TRUE(ClickSeen(fill.x + kFillTab, fillTabs, "bucket_tab")) << "no bucket pane";
    edits = EditBoxes(s.Last(), fill, BelowTabs(s.Last(), fill));
    ASSERT_FALSE(edits.empty()) << "the bucket pane shows no opacity edit";
    TypeInto(edits[0], "50");
    x.Key(XK_Return);
    s.Shot("opacity_typed");
    ClickSeen(fill.x + kFirstTab, fillTabs, "reference_tab");

    // The view pane: the zoom typed and entered, once out of range; then the slider's arrows.
    ASSERT_TRUE(ChooseTool(options, "/", "Zoom", cx, cy)) << x.Name(options);
    const QvXWindow view = x.Geometry(options);
    edits = AwaitEdits(view, 40, 2, "zoom_pane");
    ASSERT_GE(edits.size(), 2u) << "no zoom edit";
    const QvBox zoom = edits[0];
    const int fitted = PaperWidth(f, "fitted");
    ASSERT_GT(fitted, 0);
    // The small page opens fitted to the window, at some zoom above forty percent.
    TypeInto(zoom, "40");
    x.Key(XK_Return);
    const int at40 = PaperWidth(f, "zoom_40", [&](int w) { return w < fitted - 10; });
    EXPECT_LT(at40, fitted - 10) << "Enter did not zoom the view";
    TypeInto(zoom, "900");
    x.Key(XK_Return);
    EXPECT_NEAR(PaperWidth(f, "zoom_900_refused"), at40, 2) << "a zoom out of range changed the view";

    // The slider opens by a click on the button beside the edit; its arrows step the view's zoom:
    // page up from 40 % to 50 %, page down back to 40 %, line up to 41 %.
    std::vector<QvXWindow> before = x.TopLevels();
    x.Click(zoom.right + 16, (zoom.top + zoom.bottom) / 2);
    QvXWindow slider{};
    QvXWait::Poll([&] {
      for (const QvXWindow &w : x.TopLevels()) {
        bool old = false;
        for (const QvXWindow &b : before) old = old || b.id == w.id;
        if (!old && w.width == 44 && w.height == 84) slider = w;
      }
      return slider.id != 0;
    }, 3000);
    ASSERT_TRUE(slider.id) << "the zoom slider did not open";
    s.Shot("zoom_slider");
    // Its arrow column from the top: page up, line up, line down, page down.
    const double pixelsPerPercent = at40 / 40.0;
    const auto near = [&](int percent) {
      return [&, percent](int w) { return std::abs(w - percent * pixelsPerPercent) <= 3; };
    };
    x.Click(slider.x + 30, slider.y + 16);
    EXPECT_NEAR(PaperWidth(f, "page_up", near(50)), 50 * pixelsPerPercent, 3);
    x.Click(slider.x + 30, slider.y + 16 + 17 * 3);
    EXPECT_NEAR(PaperWidth(f, "page_down", near(40)), 40 * pixelsPerPercent, 3);
    x.Click(slider.x + 30, slider.y + 16 + 17);
    EXPECT_NEAR(PaperWidth(f, "line_up", near(41)), 41 * pixelsPerPercent, 3);
    x.Key(XK_Escape);
    x.Move(cx, cy);
    QvSettle(x);

    // The other tools' panes in turn, each palette's face seen to change.
    const struct {
      const char *key;
      const char *name;
    } others[] = {{"u", "Line"},         {"w", "Magic Wand"},    {"o", "Object Selection"},
                  {"d", "Layer Selection"}, {"f", "Panel Frame"}, {"f", "Ruler Cut"},
                  {"k", "Layer Move"},   {"t", "Text"},
                  {"h", "Hand"}};
    for (const auto &tool : others) {
      const QImage previous = s.Last();
      ASSERT_TRUE(ChooseTool(options, tool.key, tool.name, cx, cy)) << tool.name << ": " << x.Name(options);
      const QvXWindow at = x.Geometry(options);
      std::string step = std::string(tool.name) + "_pane";
      std::replace(step.begin(), step.end(), ' ', '_');
      EXPECT_TRUE(s.AwaitChange(previous, QvBox{at.x + 4, at.y + 40, at.x + at.width - 4, at.y + at.height - 4}, 20))
          << tool.name << "'s pane did not show";
      // The pane as a person meets it, below the palette's caption (whose colour tells only whether the
      // palette is active), against its stored picture; it can show in parts as its controls paint.
      const QRect pane(at.x + 2, at.y + 22, at.width - 4, at.height - 24);
      const QImage golden = QImage(QString::fromStdString(qvGoldenPath((step + "_golden.png").c_str())))
                                .convertToFormat(QImage::Format_RGB32);
      const QImage shown = s.AwaitShot(step, [&](const QImage &shot) {
        return golden.isNull() || std::getenv("QV_WRITE_GOLDEN") ||
               shot.copy(pane) == golden;
      });
      qvExpectGoldenImage(shown.copy(pane), (step + "_golden.png").c_str());
      if (std::string(tool.name) == "Panel Frame") {
        // Its resolution list opened by a click and the second entry picked by keys.
        const QImage unpicked = s.Last();
        const std::vector<QvField> lists = QvWhiteBoxes(unpicked, at.x + kFrameListLeft, at.x + kFrameListRight, at.y + 24,
                                                        at.y + at.height - 4, 30);
        ASSERT_FALSE(lists.empty()) << "no resolution list";
        const int kFrameListY = lists[0].y - at.y;
        x.Click(at.x + kFrameListX, at.y + kFrameListY);
        QvSettle(x);
        s.Shot("resolution_list");
        x.Key(XK_Home);
        x.Key(XK_Down);
        x.Key(XK_Return);
        EXPECT_TRUE(s.AwaitChange(unpicked, QvBox{at.x + kFrameListX - 50, at.y + kFrameListY - 8, at.x + kFrameListX + 40,
                                                  at.y + kFrameListY + 8},
                                  10))
            << "the resolution list showed no new entry";
        s.Shot("resolution_picked");
      }
      if (std::string(tool.name) == "Line" || std::string(tool.name) == "Magic Wand") {
        // The line's drag pane, angle snapping switched on by its box; the wand's own pane, its growth.
        const int paneTabs = FindTabs(s.Last(), at).Middle();
        EXPECT_TRUE(ClickSeen(at.x + kThirdTab, paneTabs, step + "_third_tab")) << tool.name << ": no third pane";
        const POINT box = FirstBox(s.Last(), at, TabEdge(s.Last(), at) + 2);
        EXPECT_TRUE(ClickSeen(box.x, box.y, step + "_first_box")) << tool.name << ": no box";
      }
    }

    // The colour pick tool by its button in the tool palette (its key is not one XTEST can type): the
    // one tall narrow palette, its pipette the last button of the view tools' row.
    QvXWindow tools{};
    for (const QvXWindow &w : x.TopLevels())
      if (w.width >= 40 && w.width <= 100 && w.height >= 250) tools = w;
    ASSERT_TRUE(tools.id) << "no tool palette";
    const std::string beforePick = x.Name(options);
    x.Click(tools.x + kPipetteX, tools.y + kPipetteY);
    QvXWait::Poll([&] { return x.Name(options) != beforePick; }, 3000);
    EXPECT_EQ(x.Name(options).rfind("Colour Pick", 0), 0u) << x.Name(options);
    s.Shot("Colour_Pick_pane");

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f);
  }
  const std::vector<SavedStroke> strokes = SavedStrokes(saved);
  ASSERT_EQ(strokes.size(), 1u) << "the vector layer should hold the one polygon";
  EXPECT_TRUE(strokes[0].closed) << strokes[0].ends;
  EXPECT_EQ(strokes[0].curves, 6);
  EXPECT_EQ(strokes[0].corners, 5) << "every curve but the first meets its predecessor at a corner";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, ToolPanes, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace toolpanes_test
