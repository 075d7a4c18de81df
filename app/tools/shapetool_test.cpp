/*
 * Drives the shape tools through pointer events on a test page and judges them by the undo
 * history, the layers, the pixels or rulers left behind and the release of the mouse capture.
 * Armed joins a tool to a parameter block for the length of a test, while SelectPage supplies the
 * view, the layers and the history. The first tests cover parameter files, setting panes, pictures
 * and the magnet; the later ones draw real shapes. A gesture that is given up must leave no undo
 * step, a finished one exactly one.
 */
#include "app/tools/shapetool.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/controls/bitmapbutton.h"
#include "app/dialogs/headshapepanes.h"
#include "app/history/doitem.h"
#include "app/history/doitembitmap.h"
#include "app/tools/buckettool.h"
#include "app/tools/selecttool.h"
#include "app/tools/testsupport/filltest.h"
#include "app/tools/testsupport/paramfile.h"
#include "app/tools/testsupport/selectpage.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "common/window/ucbuttonicon.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"
#include "platform/win/winmsg.h"

namespace shapetool_test {

// A tool ready for use. The block is created by the tool itself, so tool has to be declared ahead
// of param. The constructor sets the block before Initialize, and the destructor body calls
// Terminate while the block still exists, since members are destroyed only after that body ends.
template <class Tool>
struct Armed {
  Tool tool;
  std::unique_ptr<CToolParam> param{tool.CreateParam()};
  Armed() {
    tool.SetParam(param.get());
    tool.Initialize();
  }
  ~Armed() { tool.Terminate(); }
  // Reads the block back through the tool rather than through param, so edits land in what the
  // tool itself reports.
  CShapeDrawToolParamBase &P() { return *tool.GetShapeParam(); }
};

// Pixels of the layer's image holding ink (non-zero) within the rectangle.
int Ink(QVLayer *layer, const UCRect &r) {
  // Right and bottom lie outside: UCRect(90, 90, 110, 110) covers 20 by 20 pixels. A pixel counts
  // once whatever its density, so the result is an area.
  UCVOffscreen *image = layer->GetOffscreenImage();
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += filltest::Native(image, x, y) > 0;
  return n;
}

// An absent item gives an empty string, so a comparison fails as a mismatch instead of reading
// through a null pointer.
std::string NameOf(const CDoItem *item) { return item ? static_cast<const char *>(item->GetName()) : ""; }
std::string Text(int id) {
  UCString s;
  s.LoadStringA(static_cast<unsigned>(id));
  return static_cast<const char *>(s);
}

// Rulers are reached by a cast from the layer to its ruler interface. A null layer, or one of a
// kind without rulers, counts 0, so callers can take a count before the drag whatever the target
// is.
int RulerCount(QVLayer *layer) {
  auto *f = dynamic_cast<QVRulerFunction *>(layer);
  return f ? f->GetRulerCount() : 0;
}

TEST(ShapeTool, ParameterFilesRoundTripWithTheirClamps) {
  ParamFolder folder;
  // One block is written and the other read, so a value that matches must have come through the
  // file.
  Armed<CShapePolygonTool> polygon, back;
  polygon.P().m_createType = 2;
  polygon.P().m_fillClose = 1;
  polygon.P().m_magnetOn = 1;
  polygon.P().m_magnetPower = 3;
  polygon.P().m_shapeOp.m_enableRotate = 1;
  static_cast<CShapePolygonToolParam &>(polygon.P()).m_polyPoints = 40;
  folder.Read(folder.Write(polygon.P()), back.P());
  auto &b = static_cast<CShapePolygonToolParam &>(back.P());
  EXPECT_EQ(b.m_createType, 2);
  EXPECT_EQ(b.m_fillClose, 1);
  EXPECT_EQ(b.m_magnetOn, 1);
  EXPECT_EQ(b.m_magnetPower, 3);
  EXPECT_EQ(b.m_shapeOp.m_enableRotate, 1);
  EXPECT_EQ(b.m_polyPoints, 40) << "kept until the values are corrected";
  // Reading leaves values as they stand in the file. The limits apply only in this call, which
  // brings 40 points down to 32.
  EXPECT_EQ(b.CorrectWrongValue(), 1);
  EXPECT_EQ(b.m_polyPoints, 32);
  EXPECT_EQ(b.m_magnetOn, 0) << "the correction switches the magnet off";

  // A file with two keys, both out of range. The block still holds 32 points from above, so the 5
  // found after reading can only be the default for a missing key. The correction then takes the
  // two keys from 7 to 3 and from 5 to 1.
  const UCFilePath bare = folder.Write([](UCPreferenceFile &f) {
    f.SetPreferenceFile("ShapeCreateType", int32_t{7});
    f.SetPreferenceFile("FillClose", int32_t{5});
  });
  folder.Read(bare, b);
  EXPECT_EQ(b.m_polyPoints, 5) << "missing reads 5";
  EXPECT_EQ(b.m_magnetPower, 2) << "missing reads 2";
  b.CorrectWrongValue();
  EXPECT_EQ(b.m_createType, 3);
  EXPECT_EQ(b.m_fillClose, 1);

  Armed<CShapePolylineTool> poly, polyBack;
  static_cast<CShapePolylineToolParam &>(poly.P()).m_polySpline = 1;
  folder.Read(folder.Write(poly.P()), polyBack.P());
  EXPECT_EQ(static_cast<CShapePolylineToolParam &>(polyBack.P()).m_polySpline, 1);
  EXPECT_EQ(polyBack.P().m_shapeOp.GetFlags() & 1u, 0u) << "point tools hold no ratio keys";
  EXPECT_EQ(polygon.P().GetPaneCount(), 4);
}

// The pen-head pane edits the block's own head; the others are bound to the block.
TEST(ShapeTool, PanesByIndexWithTheirTitles) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(host);
  UCWindow parent(host);
  // The resource module serves as the instance while the panes are made. The former handle is put
  // back at the end, so later tests find the process as it was.
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  Armed<CShapeRectTool> rect;
  Armed<CShapeRectTool> other;
  PANEINFO info{};
  // Index 2 is the pen-head pane and 3 the last one; 4 is past the end and must report 0.
  ASSERT_EQ(rect.P().GetPaneInfo(info, 2), 1);
  EXPECT_EQ(info.kind, ToolFourCC("HDSH"));
  EXPECT_STREQ(info.title, "Brush shape");
  ASSERT_EQ(rect.P().GetPaneInfo(info, 3), 1);
  EXPECT_EQ(info.kind, ToolFourCC("OPFC"));
  EXPECT_EQ(rect.P().GetPaneInfo(info, 4), 0);
  UCWindow *head = rect.P().CreatePane(&parent, 2);
  UCWindow *op = rect.P().CreatePane(&parent, 3);
  auto *headPane = dynamic_cast<CWHeadShapeToolDlg *>(head);
  ASSERT_TRUE(headPane && op);
  EXPECT_EQ(headPane->Shape(), &rect.P().m_shape);
  // Attaching an existing pane to another block must point it at that block's head. A pane that
  // kept the first pointer would go on editing the other tool's shape.
  other.P().AttachPane(head, 2);
  EXPECT_EQ(headPane->Shape(), &other.P().m_shape);
  for (UCWindow *w : {head, op}) {
    // The window goes first and its object after it, and both before the host window that is their
    // parent.
    DestroyWindow(*w);
    delete w;
  }
  ucwSetInstanceHandle(before);
  DestroyWindow(host);
}

TEST(ShapeTool, TheSelectionShapeAndBucketToolsHaveTheirPictures) {
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  CSelectRectTool a;
  CSelectEllipseTool b;
  CSelectLassoTool c;
  CSelectPolylineTool d;
  CSelectWandTool e;
  CBucketTool f;
  CShapeLineTool g;
  CShapeCurveTool h;
  CShapePolylineTool i;
  CShapeRectTool j;
  CShapeEllipseTool k;
  CShapePolygonTool l;
  for (CTool *t : std::initializer_list<CTool *>{&a, &b, &c, &d, &e, &f, &g, &h, &i, &j, &k, &l}) {
    CResourceID icon;
    t->GetIconID(icon);
    CBitmapButtonRes picture;
    // A zero id fails before any load is tried. The id is printed to tell which of the twelve
    // tools it was.
    EXPECT_TRUE(icon.GetID() && picture.Load(icon)) << icon.GetID();
  }
  ucwSetInstanceHandle(before);
}

// The rectangle and the ellipse have small second pictures of their own, icons the tool setting pane's
// small button loads; the polygon's second picture is its first.
TEST(ShapeTool, TheRectangleAndEllipseHaveSecondPicturesThePolygonItsFirst) {
  CShapeRectTool rect;
  CShapeEllipseTool ellipse;
  CShapePolygonTool polygon;
  const struct {
    CTool *tool;
    int id;
  } cases[] = {{&rect, 1011}, {&ellipse, 1032}, {&polygon, 20127}};
  for (const auto &c : cases) {
    CResourceID second;
    c.tool->GetSubIconID(second);
    // The id is checked as well as the load, since a wrong id could still name a picture that
    // loads.
    EXPECT_EQ(second.GetID(), c.id);
    HICON icon = ulLoadButtonIconResource(qvResGetModule(), second.GetID());
    EXPECT_NE(icon, nullptr) << c.id;
    if (icon) DestroyIcon(icon);
  }
}

TEST(ShapeTool, TheMagnetAtPowerThreeAndScaleTwoIsTenPixelsOnAVectorLayer) {
  SelectPage page;
  QVLayer *vector = page.Add(QVKIND_VECTOR_V4, 8, "vector");
  Armed<CShapeLineTool> line;
  line.P().m_magnetOn = 1;
  line.P().m_magnetPower = 3;
  page.view.SetScale(2.0, 0, nullptr, 1);
  ASSERT_NEAR(page.view.GetScale(), 2.0, 1e-9);
  // Starts at a value that is no distance, so a call that wrote nothing would show.
  int distance = -1;
  uint32_t flags = 0;
  page.MakeCurrent(vector);
  line.tool.MagnetOf(&page.view, distance, flags);
  EXPECT_EQ(distance, 10);
  EXPECT_EQ(flags, 0x2001u);
  // Tool, settings and scale stay the same and only the current layer differs, so the drop from 10
  // to 0 and the loss of the 0x2000 bit come from the kind of layer.
  page.MakeCurrent(page.ink);
  line.tool.MagnetOf(&page.view, distance, flags);
  EXPECT_EQ(distance, 0) << "no magnet on raster layers";
  EXPECT_EQ(flags, 1u);
}

TEST(ShapeTool, EveryCreateTypeLandsAsItsUndoSteps) {
  struct Case {
    const char *name;
    uint32_t kind;  // of the current layer; 0: the raster layer
    int type;
    int items;      // new undo items
    // A negative number asks for at least one new layer instead of an exact count, as in the panel
    // folder row.
    int layers;     // new layers
    int nameId;
  } cases[] = {
      {"a stroke into raster", 0, 0, 1, 0, 6005},
      {"a stroke into vector", QVKIND_VECTOR_V4, 0, 1, 0, 6005},
      {"a ruler on a ruler layer", QVKIND_RULER, 1, 1, 0, 6005},
      {"a frame ruler on a frame-line layer", QVKIND_FRAME_LINE, 2, 1, 0, 6005},
      {"a stroke into a ruler layer becomes a ruler", QVKIND_RULER, 0, 1, 0, 6005},
      {"a ruler on a vector folder without one adds its ruler layer", QVKIND_VECTOR_V4, 1, 1, 1, 6005},
      {"a ruler on a raster layer without one adds its ruler layer", 0, 1, 1, 1, 6005},
      {"a panel folder", 0, 3, 1, -1, 5250},
  };
  // Each row gets a page of its own, so the history count can be compared outright and the layers
  // of one row cannot affect the next.
  for (const Case &c : cases) {
    SelectPage page;
    QVLayer *target = page.ink;
    if (c.kind) target = page.Add(c.kind, 8, "target");
    page.MakeCurrent(target);
    Armed<CShapeEllipseTool> ellipse;
    ellipse.P().m_createType = c.type;
    // A refusal is recorded and the loop goes on, so one failing row does not hide the others.
    if (!ellipse.tool.CanStart(&page.view)) {
      ADD_FAILURE() << c.name << ": cannot start";
      continue;
    }
    const int layersBefore = page.page->GetLayerArray()->GetCount();
    const int modifyBefore = target->GetModifyCount();
    const int rulersBefore = RulerCount(target);
    page.Drag(ellipse.tool, {{60, 80}, {120, 140}, {200, 240}});
    EXPECT_EQ(page.History().GetCount(), c.items) << c.name;
    // With an empty history the index below would be -1.
    if (page.History().GetCount() > 0) {
      EXPECT_EQ(NameOf(page.History().GetItem(page.History().GetCount() - 1)), Text(c.nameId)) << c.name;
    }
    const int layersAdded = page.page->GetLayerArray()->GetCount() - layersBefore;
    if (c.layers >= 0) {
      EXPECT_EQ(layersAdded, c.layers) << c.name;
    } else {
      EXPECT_GE(layersAdded, 1) << c.name;
    }
    EXPECT_FALSE(page.view.IsCaptured(nullptr)) << c.name;
    if (c.kind == QVKIND_RULER || c.kind == QVKIND_FRAME_LINE) {
      EXPECT_EQ(RulerCount(target), rulersBefore + 1) << c.name;
      EXPECT_EQ(target->GetModifyCount() - modifyBefore, 2) << c.name << ": a ruler commit counts twice";
    }
    if (c.kind == 0 && c.type == 0) {
      EXPECT_GT(Ink(target, UCRect(50, 70, 210, 250)), 100) << c.name;
    }
    if (c.kind == QVKIND_VECTOR_V4 && c.type == 0) {
      auto *v = dynamic_cast<QVVectorV4Layer *>(target);
      EXPECT_NE(v->GetDataBase()->GetStroke().GetHead(), nullptr) << c.name;
    }
    if (c.kind == 0 && c.type == 1) {
      EXPECT_EQ(Ink(target, UCRect(50, 70, 210, 250)), 0) << c.name << ": the ruler was drawn as ink";
    }
    if ((c.kind == QVKIND_VECTOR_V4 || c.kind == 0) && c.type == 1) {
      // The added layer is looked up from the target and not from the whole page, so a ruler layer
      // placed elsewhere would fail here.
      QVLayerPtrArray lower;
      page.page->GetLayerArray()->GetLowerIndentLayer(target, 0, lower);
      ASSERT_EQ(lower.GetSize(), 1) << c.name;
      EXPECT_EQ(RulerCount(lower[0]), 1) << c.name;
      // Undone as one step, the ruler layer goes with its ruler.
      page.History().Undo(&page.view, 0);
      EXPECT_EQ(page.page->GetLayerArray()->GetCount(), layersBefore) << c.name;
    }
  }
}

// A line drawn as ink must undo as ink, and the copy the next raster step takes its before pixels from
// must hold the line, or that step's undo would wipe the line (a 1-bit layer's records widen to whole
// bytes, where a stale copy showed first).
TEST(ShapeTool, ALineOnARasterLayerUndoesAsInkAndKeepsTheBackup) {
  for (int bits : {1, 8}) {
    SelectPage page(bits);
    Armed<CShapeLineTool> line;
    line.P().m_createType = CShapeDrawToolParamBase::kStroke;
    ASSERT_TRUE(line.tool.CanStart(&page.view)) << bits;
    page.Drag(line.tool, {{40, 100}, {120, 110}, {200, 120}});
    ASSERT_EQ(page.History().GetCount(), 1) << bits;
    const UCRect all(0, 0, 300, 400);
    EXPECT_GT(Ink(page.ink, all), 100) << bits;
    EXPECT_EQ(DoBackupMatchesLayer(page.handler, page.ink, all), 1) << bits;

    // The next step on the layer: a mark crossing the line, recorded as the pen records its stroke.
    const UCRect mark(101, 90, 140, 130);
    {
      // The pixels are changed directly, without the history knowing. The lock ends with this
      // block, before the step is recorded.
      UCVOffscreen *image = page.ink->GetOffscreenImage();
      UCVOffscreenAutoLock lock(image, 1);
      for (int y = mark.top; y < mark.bottom; ++y)
        for (int x = mark.left; x < mark.right; ++x) {
          image->MoveCursor(x, y);
          image->SetColor(1);
        }
    }
    // Recorded after the pixels have changed, so the before pixels have to come from the backup.
    // On the 1-bit layer, columns 101 to 139 widen to the whole bytes 96 to 143, which takes in
    // pieces of the line outside the mark.
    CDoItemBitmapLayer::Record(&page.view, page.ink, mark, 6005);
    ASSERT_EQ(page.History().GetCount(), 2) << bits;
    EXPECT_EQ(DoBackupMatchesLayer(page.handler, page.ink, all), 1) << bits;
    page.History().Undo(&page.view, 0);
    // Ends just short of the mark, so it counts pixels of the line alone. Columns 96 to 100 are
    // inside the widened record, and a stale copy would clear them.
    EXPECT_GT(Ink(page.ink, UCRect(40, 90, 101, 130)), 30) << bits << ": the mark's undo kept the line";
    page.History().Undo(&page.view, 0);
    EXPECT_EQ(Ink(page.ink, all), 0) << bits << ": the line undoes";
  }
}

TEST(ShapeTool, AZeroLengthLineDrawsNothing) {
  SelectPage page;
  Armed<CShapeLineTool> line;
  page.Drag(line.tool, {{100, 100}, {100, 100}});
  EXPECT_EQ(page.History().GetCount(), 0);
  EXPECT_EQ(Ink(page.ink, UCRect(90, 90, 110, 110)), 0);
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
  // The same armed tool is used again, to show that the empty gesture left it ready for an
  // ordinary one.
  page.Drag(line.tool, {{40, 100}, {120, 110}, {200, 120}});
  EXPECT_EQ(page.History().GetCount(), 1);
  EXPECT_GT(Ink(page.ink, UCRect(40, 90, 200, 130)), 100);
  EXPECT_EQ(NameOf(page.History().GetItem(0)), Text(6003));
}

TEST(ShapeTool, TheCurvesSecondClickSetsItsControlPoint) {
  SelectPage page;
  Armed<CShapeCurveTool> curve;
  // Without a first line of length, the second click has nothing to bend.
  page.Drag(curve.tool, {{100, 100}, {100, 100}});
  EXPECT_FALSE(curve.tool.IsBending());
  EXPECT_EQ(curve.tool.IsIdle(), 1);
  EXPECT_FALSE(page.view.IsCaptured(nullptr));

  // The first drag only fixes the two ends, 40 and 260 on row 200. The tool then stays in its
  // bending state, and nothing enters the history before the second click.
  page.Drag(curve.tool, {{40, 200}, {150, 200}, {260, 200}});
  ASSERT_TRUE(curve.tool.IsBending());
  EXPECT_EQ(page.History().GetCount(), 0);
  curve.tool.OnPointerMove(page.At(150, 80));
  page.Drag(curve.tool, {{150, 80}, {150, 80}});
  EXPECT_FALSE(curve.tool.IsBending());
  EXPECT_EQ(curve.tool.IsIdle(), 1);
  EXPECT_EQ(page.History().GetCount(), 1);
  EXPECT_GT(Ink(page.ink, UCRect(120, 100, 180, 170)), 5) << "the curve bends up towards the control point";
  EXPECT_EQ(Ink(page.ink, UCRect(140, 195, 160, 205)), 0) << "not along the straight line";
  EXPECT_FALSE(page.view.IsCaptured(nullptr));

  // Escape while bending draws nothing.
  page.Drag(curve.tool, {{40, 300}, {260, 300}});
  ASSERT_TRUE(curve.tool.IsBending());
  curve.tool.OnKeyDown(page.At(150, 250, VK_ESCAPE));
  EXPECT_FALSE(curve.tool.IsBending());
  // Still the one step of the curve above, so the curve given up added nothing.
  EXPECT_EQ(page.History().GetCount(), 1);
  EXPECT_FALSE(page.view.IsCaptured(nullptr));
}

TEST(ShapeTool, ThePolylineFinishesOpenOnItsLastPointAndClosesOnItsFirst) {
  enum End { kLast, kFirst, kEnter, kEscape, kBackspace };
  struct Case {
    const char *name;
    End end;
    int items;
    int closedInk;  // ink on the closing segment from the last corner back to the first
  } cases[] = {
      {"a click on the last point ends it open", kLast, 1, 0},
      {"a click on the first point closes it", kFirst, 1, 1},
      {"Enter adds the pointer and ends it", kEnter, 1, 0},
      {"Escape takes the last point back", kEscape, 0, 0},
      {"Backspace too", kBackspace, 0, 0},
  };
  for (const Case &c : cases) {
    SelectPage page;
    Armed<CShapePolylineTool> poly;
    // Four window pixels turned into page pixels, so the ending clicks land beside a point and not
    // on it: at a scale of 0.5 they are 8 pixels off.
    const int near = static_cast<int>(4 / page.view.GetScale());
    auto click = [&](int x, int y) {
      poly.tool.OnLButtonDown(page.At(x, y));
      poly.tool.OnLButtonUp(page.At(x, y));
    };
    // Two sides of a square. A closing side from (250, 250) back to (50, 50) passes through (150,
    // 150), where the ink check at the end looks; none of the open endings crosses that spot.
    click(50, 50);
    click(250, 50);
    click(250, 250);
    ASSERT_TRUE(poly.tool.IsCollecting()) << c.name;
    switch (c.end) {
      case kLast: click(250 + near, 250); break;
      case kFirst: click(50 + near, 50 + near); break;
      case kEnter: poly.tool.OnKeyDown(page.At(150, 300, VK_RETURN)); break;
      case kEscape:
      case kBackspace:
        // Three points need three presses. The last one leaves no point and must end the gesture.
        for (int i = 0; i < 3; ++i) poly.tool.OnKeyDown(page.At(150, 300, c.end == kEscape ? VK_ESCAPE : VK_BACK));
        break;
    }
    EXPECT_FALSE(poly.tool.IsCollecting()) << c.name;
    EXPECT_EQ(page.History().GetCount(), c.items) << c.name;
    EXPECT_FALSE(page.view.IsCaptured(nullptr)) << c.name;
    if (c.items) {
      // Looks at the middle of the first side, on row 50, which each finished polyline has drawn.
      EXPECT_GT(Ink(page.ink, UCRect(100, 45, 200, 56)), 50) << c.name;
      EXPECT_EQ(Ink(page.ink, UCRect(140, 140, 160, 160)) > 0, c.closedInk == 1) << c.name;
    }
  }
}

TEST(ShapeTool, BoxToolsStartOnTheLayersOfTheirCreateType) {
  SelectPage page;
  Armed<CShapeRectTool> rect;
  Armed<CShapeLineTool> line;
  // The polyline starts where the box tools do.
  Armed<CShapePolylineTool> poly;
  struct Case {
    uint32_t kind;
    int type, rect, line;
  } cases[] = {
      {QVKIND_RASTER_V3, 0, 1, 1}, {QVKIND_VECTOR_V4, 0, 1, 1}, {QVKIND_RULER, 1, 1, 1},
      {QVKIND_FRAME_LINE, 0, 1, 0}, {QVKIND_TEXT, 0, 0, 0},   {QVKIND_TEXT, 3, 1, 0},
  };
  for (const Case &c : cases) {
    // The layers pile up on one page, so the new one has to be made current. All three tools take
    // the row's create type before they are asked, because the answer depends on the layer and the
    // type together.
    QVLayer *layer = page.Add(c.kind, 8, "l");
    page.MakeCurrent(layer);
    rect.P().m_createType = c.type;
    line.P().m_createType = c.type;
    poly.P().m_createType = c.type;
    EXPECT_EQ(rect.tool.CanStart(&page.view), c.rect) << std::hex << c.kind << " type " << c.type;
    EXPECT_EQ(line.tool.CanStart(&page.view), c.line) << std::hex << c.kind << " type " << c.type;
    EXPECT_EQ(poly.tool.CanStart(&page.view), c.rect) << std::hex << c.kind << " type " << c.type;
  }
}

}  // namespace shapetool_test
