// Finished shapes: strokes on vector layers and their curves, ink on raster layers, selections in the
// four combine modes, ruler objects on ruler-carrying layers, and face shapes in perspective.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/canvas/textframecontrol.h"
#include "app/tools/brushparam.h"
#include "app/tools/shapeop.h"
#include "app/tools/testsupport/areagesture.h"
#include "app/tools/testsupport/layerpicture.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"
#include "core/frames/qvrulerlayer.h"
#include "core/frames/qvrulerobject.h"
#include "core/frames/qvrulerguide.h"
#include "app/tools/snap.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvrecords.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

// Common ground for the tests: a page with its view, and draw settings for opaque black ink one
// pixel wide. Tests change info before they commit.
struct CommitFixture {
  AreaGesture g;
  CBrushShapeParam head;
  SHAPE_DRAW_INFO info;
  CommitFixture() {
    info.width = UCLength(1, 0, 600);
    // info points at this fixture's own head, so a copied fixture would still refer to the first
    // one's brush settings.
    info.head = &head;
    info.colour = 0xFF000000u;
    info.opacity = 100;
  }
  CPageView &View() { return g.page.view; }
  CSelectArea &Area() { return *g.page.handler->GetSelectArea(); }
  // Lists the strokes in the order they were committed, so the newest is last. A layer of another
  // kind gives an empty list. The pointers belong to the layer's database and are not freed here.
  std::vector<QVVStroke *> Strokes(QVLayer *layer) {
    std::vector<QVVStroke *> out;
    auto *v = dynamic_cast<QVVectorV4Layer *>(layer);
    if (v)
      for (QVVStroke *s = v->GetDataBase()->GetStroke().GetHead(); s; s = s->Next()) out.push_back(s);
    return out;
  }
  // Passes on the operation's own answer, 1 for success. Tests that don't care about the changed
  // area leave out the last argument.
  int Commit(CShapeOp &op, QVLayer *layer, UCRect *out = nullptr) {
    UCRect r;
    return op.Commit(out ? out : &r, layer, &View(), info);
  }
};

// The first point goes to both Begin and AddPoint, as Begin alone does not store it as a vertex.
// Points are handed over as copies, so the caller's list stays as written.
void MakeLine(CShapeLineOp &line, CPageView *view, QVLayer *layer, std::initializer_list<UCPoint> points) {
  int first = 1;
  for (UCPoint p : points) {
    if (first) line.Begin(view, p, 0, layer, 0, 0);
    first = 0;
    line.AddPoint(p, 0);
  }
}

// Draws a face over the box from a to b. Kind 0 is a rectangle, 1 an ellipse and 2 a polygon with
// vertexCount corners. The kind is set before Begin.
void MakeFace(CShapeFaceOp &face, CPageView *view, QVLayer *layer, UCPoint a, UCPoint b, int kind) {
  face.kind = kind;
  face.windowAligned = 0;
  face.Begin(view, a, 0, layer, 0, 0);
  face.SetEndPoint(b, view);
}

std::vector<QVVCurve *> CurvesOf(QVVStroke *s) {
  std::vector<QVVCurve *> out;
  for (QVVCurve *c = s->GetCurve().GetHead(); c; c = c->Next()) out.push_back(c);
  return out;
}

TEST(ShapeCommit, PagePointsBecomeStrokeUnits) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_VECTOR_V4, 8);
  CShapeLineOp line;
  MakeLine(line, &f.View(), layer, {UCPoint(10, 10), UCPoint(50, 10)});
  ASSERT_EQ(1, f.Commit(line, layer));
  auto strokes = f.Strokes(layer);
  ASSERT_EQ(1u, strokes.size());
  // Strokes count 16 units to a page pixel, so 10 becomes 160, and the quarter pixel adds 4.
  EXPECT_EQ(UCPoint(164, 164), CurvesOf(strokes[0])[0]->GetVertexPoint()) << "lines sit a quarter pixel in";

  CShapeFaceOp face;
  MakeFace(face, &f.View(), layer, UCPoint(10, 10), UCPoint(50, 40), 0);
  ASSERT_EQ(1, f.Commit(face, layer));
  // The list is a snapshot and has to be fetched again after each commit. The layer keeps the
  // line, so the rectangle is stroke 1.
  strokes = f.Strokes(layer);
  ASSERT_EQ(2u, strokes.size());
  // Faces get no quarter-pixel shift: 10 * 16 is exactly 160.
  EXPECT_EQ(UCPoint(160, 160), CurvesOf(strokes[1])[0]->GetVertexPoint());
  EXPECT_EQ(4u, CurvesOf(strokes[1]).size());
}

TEST(ShapeCommit, SymmetricShapesCommitOneStrokePerCopy) {
  CommitFixture f;
  QVLayer *rulers = qvAddLayer(*f.g.page.page, QVKIND_RULER, 0, "symmetry");
  auto *symmetry = new QVRulerSymmetry;
  symmetry->ResetPosition(&f.View(), 1, 4);  // four turned copies about a point
  symmetry->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(symmetry);
  QVLayer *layer = f.g.AddLayer(QVKIND_VECTOR_V4, 8);
  // The ruler's own snap switch is not enough; the view must snap as well before the shape begins.
  f.View().SetSnap(1);
  CShapeLineOp line;
  line.symmetric = 1;
  MakeLine(line, &f.View(), layer, {UCPoint(20, 20), UCPoint(60, 30)});
  // Checked before the commit, so that a wrong stroke count below points to the commit and not to
  // the ruler.
  ASSERT_EQ(4, CSnapSymmetry::Get().GetCopyCount());
  ASSERT_EQ(1, f.Commit(line, layer));
  EXPECT_EQ(4u, f.Strokes(layer).size());
  CShapeFaceOp face;
  face.symmetric = 1;
  MakeFace(face, &f.View(), layer, UCPoint(20, 20), UCPoint(60, 50), 1);
  ASSERT_EQ(1, f.Commit(face, layer));
  // Four from the line and four from the ellipse.
  EXPECT_EQ(8u, f.Strokes(layer).size());
  // The symmetry state is shared by the whole process, so it is cleared for the tests that follow.
  CSnapSymmetry::Get().Reset();
}

// A commit draws just the new stroke over the existing picture. The result must equal a full
// redraw of the layer, also where two strokes overlap.
TEST(ShapeCommit, VectorStrokeDrawnAloneMatchesTheLayerRedrawn) {
  CommitFixture f;
  auto *layer = dynamic_cast<QVVectorV4Layer *>(f.g.AddLayer(QVKIND_VECTOR_V4, 8));
  ASSERT_TRUE(layer);
  f.info.width = UCLength(5, 0, 600);
  CShapeLineOp first, second;
  MakeLine(first, &f.View(), layer, {UCPoint(20, 20), UCPoint(200, 120)});
  MakeLine(second, &f.View(), layer, {UCPoint(20, 120), UCPoint(200, 20)});
  UCRect changed;
  ASSERT_EQ(1, f.Commit(first, layer));
  ASSERT_EQ(1, f.Commit(second, layer, &changed));
  const UCRect area(0, 0, 240, 160);
  // This picture has to be taken before DrawOffscreen, which replaces what the commits drew.
  const QImage alone = LayerPicture(layer, area);
  const int aa = 0;
  layer->DrawOffscreen(area, &aa);
  EXPECT_EQ(alone, LayerPicture(layer, area));
  // Both lines have their middle at (110, 70). The check keeps two blank pictures from passing as
  // equal.
  EXPECT_NE(0xFFFFFFFFu, alone.pixel(110, 70)) << "the crossing is inked";
}

TEST(ShapeCommit, CurveLayouts) {
  CommitFixture f;
  auto *layer = dynamic_cast<QVVectorV4Layer *>(f.g.AddLayer(QVKIND_VECTOR_V4, 8));
  ASSERT_TRUE(layer);
  PEN_HEAD_STRUCT head{};
  head.ratio = 1;
  // Square corners for polylines; curves that turn less than 30 degrees per piece, which the engine
  // keeps whole.
  const std::vector<POINT> square = {{1600, 1600}, {3200, 1600}, {3200, 3200}, {1600, 3200}};
  // Each bend turns by atan(400 / 1600), about 14 degrees. The ring below turns 22.5 degrees per
  // point.
  const std::vector<POINT> bend = {{1600, 1600}, {3200, 1600}, {4800, 2000}, {6400, 2000}};
  std::vector<POINT> ring;
  for (int i = 0; i < 16; ++i) {
    const double t = i * 3.1415926535897932 / 8;
    ring.push_back(POINT{20000 + static_cast<int>(std::lround(16000 * std::cos(t))),
                         20000 + static_cast<int>(std::lround(16000 * std::sin(t)))});
  }
  // The expected control points and joints are midpoints in whole stroke units, halved by a shift.
  auto mid = [](const POINT &a, const POINT &b) { return UCPoint((a.x + b.x) >> 1, (a.y + b.y) >> 1); };
  // An open smooth shape of n points makes n - 2 curves with the inner points as controls, while
  // two points make one curve controlled at their middle. A closed one makes n curves and ends
  // midway between its first two points. Polylines make one curve per side, controlled at the
  // side's middle.
  struct Case {
    const char *name;
    std::vector<POINT> points;
    int count, smooth, closed;
    size_t curves;
    UCPoint firstControl, tail;
    // The first curve's start is not counted, even in a closed shape: four sides give three
    // corners.
    int corners;  // curves with a corner at their start
  } cases[] = {
      {"two-point curve", bend, 2, 1, 0, 1, mid(bend[0], bend[1]), {3200, 1600}, 0},
      {"open curve", bend, 4, 1, 0, 2, {3200, 1600}, {6400, 2000}, 0},
      {"closed curve", ring, 16, 1, 1, 16, UCPoint(ring[1].x, ring[1].y), mid(ring[0], ring[1]), 0},
      {"open polyline", square, 4, 0, 0, 3, {2400, 1600}, {1600, 3200}, 2},
      {"closed polyline", square, 4, 0, 1, 4, {2400, 1600}, {1600, 1600}, 3},
  };
  for (const Case &c : cases) {
    UCRect changed;
    // The strokes of all cases gather in one layer, so the checks use the returned stroke and not
    // the layer's list.
    QVVStroke *s = CreateShapeStroke(layer->GetSearch(), c.points.data(), c.count, c.smooth, 0xFF000000u, 16, &head,
                                     c.closed, 0, 0, 0, 0, 0, changed);
    // The checks below read through s, so the test has to stop here if nothing was made.
    ASSERT_TRUE(s) << c.name;
    const auto curves = CurvesOf(s);
    EXPECT_EQ(c.curves, curves.size()) << c.name;
    EXPECT_EQ(c.firstControl, curves[0]->GetControlPoint()) << c.name;
    EXPECT_EQ(c.tail, s->GetTailPoint()) << c.name;
    int corners = 0;
    for (QVVCurve *k : curves) corners += k->GetCorner() != nullptr;
    EXPECT_EQ(c.corners, corners) << c.name;
    EXPECT_EQ(c.smooth ? 0 : 1, s->GetTypeFlag(QVV_STRAIGHT)) << c.name;
    EXPECT_FALSE(changed.IsRectEmpty()) << c.name;
  }
}

// The line runs from 20 to 280 but only 100..200 is selected, so what remains must lie within
// 1600..3200 stroke units, give or take one for rounding.
TEST(ShapeCommit, VectorStrokeIsCutByTheSelection) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_VECTOR_V4, 8);
  ASSERT_TRUE(f.Area().CreateMaskLayers(1));
  f.Area().SelectRect(&f.View(), f.Area().GetLayer(0)->PageToLayer(UCRect(100, 0, 200, 400)), 0, 0, 0);
  ASSERT_NE(0u, f.Area().GetState());
  CShapeLineOp line;
  MakeLine(line, &f.View(), layer, {UCPoint(20, 50), UCPoint(280, 50)});
  ASSERT_EQ(1, f.Commit(line, layer));
  auto strokes = f.Strokes(layer);
  // Without any stroke the loop below would check nothing and pass.
  ASSERT_FALSE(strokes.empty());
  for (QVVStroke *s : strokes) {
    for (QVVCurve *c : CurvesOf(s)) {
      EXPECT_GE(c->GetVertexPoint().x, 100 * 16 - 1);
      EXPECT_LE(c->GetVertexPoint().x, 200 * 16 + 1);
    }
    EXPECT_LE(s->GetTailPoint().x, 200 * 16 + 1);
  }
}

// Draws an ellipse and a bent line at each layer depth on a fresh page and compares the picture
// with a stored one for that depth.
TEST(ShapeCommit, RasterInkMatchesGoldenPictures) {
  struct Case {
    int bits;
    const char *golden;
  } cases[] = {{1, "shapeink1.png"}, {8, "shapeink8.png"}, {32, "shapeink32.png"}};
  for (const Case &c : cases) {
    CommitFixture f;
    QVLayer *layer = f.g.AddLayer(QVKIND_RASTER_V3, c.bits);
    f.head.m_antiAlias = 1;
    f.info.width = UCLength(4, 0, 600);
    CShapeFaceOp ellipse;
    MakeFace(ellipse, &f.View(), layer, UCPoint(20, 20), UCPoint(120, 80), 1);
    ASSERT_EQ(1, f.Commit(ellipse, layer)) << c.bits;
    // The argument makes the line a smooth curve, and the point inserted later pulls its middle
    // down from row 100 towards row 150.
    CShapeLineOp curve(1);
    MakeLine(curve, &f.View(), layer, {UCPoint(20, 100), UCPoint(140, 100)});
    curve.InsertControlPoint(UCPoint(80, 150));
    ASSERT_EQ(1, f.Commit(curve, layer)) << c.bits;
    qvExpectGoldenImage(LayerPicture(layer, UCRect(0, 0, 160, 160)), c.golden);
  }
}

TEST(ShapeCommit, ThinBlackRectangleIsAnExactOutline) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  // Smoothing is off, so pixels are either full ink or empty and can be compared exactly.
  f.head.m_antiAlias = 0;
  CShapeFaceOp rect;
  MakeFace(rect, &f.View(), layer, UCPoint(20, 30), UCPoint(60, 50), 0);
  UCRect changed;
  ASSERT_EQ(1, f.Commit(rect, layer, &changed));
  EXPECT_TRUE(changed.PtInRect(UCPoint(40, 30)));
  // Both ends are included: the outline covers columns 20 and 60 and rows 30 and 50 themselves.
  for (int x = 20; x <= 60; x += 5) {
    EXPECT_EQ(255u, LayerColor(layer, x, 30) & 0xFF) << x;
    EXPECT_EQ(255u, LayerColor(layer, x, 50) & 0xFF) << x;
  }
  for (int y = 30; y <= 50; y += 5) EXPECT_EQ(255u, LayerColor(layer, 20, y) & 0xFF) << y;
  EXPECT_EQ(0u, LayerColor(layer, 40, 40) & 0xFF);
  EXPECT_EQ(0u, LayerColor(layer, 40, 32) & 0xFF) << "one pixel wide";
}

TEST(ShapeCommit, OpacityAndColourWithoutAlpha) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  f.info.width = UCLength(8, 0, 600);
  f.info.opacity = 50;
  CShapeLineOp line;
  MakeLine(line, &f.View(), layer, {UCPoint(20, 50), UCPoint(200, 50)});
  ASSERT_EQ(1, f.Commit(line, layer));
  // Half of 255 is 127.5, rounded down. The stroke is eight pixels wide, so the probe lies well
  // inside its edges.
  EXPECT_EQ(127u, LayerColor(layer, 100, 50) & 0xFF);

  // Red without an alpha byte draws black.
  QVLayer *colour = f.g.AddLayer(QVKIND_RASTER_V3, 32);
  f.info.opacity = 100;
  f.info.colour = 0x00FF0000u;
  CShapeLineOp red;
  MakeLine(red, &f.View(), colour, {UCPoint(20, 50), UCPoint(200, 50)});
  ASSERT_EQ(1, f.Commit(red, colour));
  const uint32_t c = LayerColor(colour, 100, 50);
  EXPECT_EQ(0xFFu, c >> 24);
  EXPECT_EQ(0u, c & 0xFFFFFFu);
}

TEST(ShapeCommit, RasterInkStaysInsideTheSelection) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  ASSERT_TRUE(f.Area().CreateMaskLayers(1));
  // The selected ellipse is centred on (150, 50), and the line crosses it along its widest row.
  // The probes lie before, inside and beyond it.
  f.Area().SelectEllipse(&f.View(), f.Area().GetLayer(0)->PageToLayer(UCRect(100, 0, 200, 100)), 0, 0, 0);
  f.info.width = UCLength(6, 0, 600);
  CShapeLineOp line;
  MakeLine(line, &f.View(), layer, {UCPoint(20, 50), UCPoint(280, 50)});
  ASSERT_EQ(1, f.Commit(line, layer));
  EXPECT_EQ(0u, LayerColor(layer, 50, 50) & 0xFF);
  EXPECT_EQ(255u, LayerColor(layer, 150, 50) & 0xFF);
  EXPECT_EQ(0u, LayerColor(layer, 250, 50) & 0xFF);
}

TEST(ShapeCommit, FilledEllipseFillsItsInside) {
  CommitFixture f;
  QVLayer *layer = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  f.info.fill = 1;
  CShapeFaceOp ellipse;
  MakeFace(ellipse, &f.View(), layer, UCPoint(20, 20), UCPoint(120, 80), 1);
  ASSERT_EQ(1, f.Commit(ellipse, layer));
  EXPECT_EQ(255u, LayerColor(layer, 70, 50) & 0xFF);
  EXPECT_EQ(0u, LayerColor(layer, 10, 10) & 0xFF);
  // The half axes are 50 and 30 about (70, 50). For (22, 22) that gives 0.96² + 0.93², about 1.8,
  // and more than 1 is outside.
  EXPECT_EQ(0u, LayerColor(layer, 22, 22) & 0xFF) << "the corner of the box lies outside";
}

TEST(ShapeSelection, LinesAndFacesInTheFourModes) {
  // A rectangle selection (40..120) combined with a shape over 80..160; probes at 60, 100 and 140.
  struct Case {
    // Mode 0 replaces the selection, 1 adds to it, 2 subtracts from it and 3 keeps the overlap.
    // Column 60 lies only in the old selection, 100 in both and 140 only in the new shape.
    int mode;
    int want[3];
  } cases[] = {{0, {0, 1, 1}}, {1, {1, 1, 1}}, {2, {1, 0, 0}}, {3, {0, 1, 0}}};
  for (int lineShape = 0; lineShape < 2; ++lineShape)
    for (const Case &c : cases) {
      CommitFixture f;
      f.g.AddLayer(QVKIND_RASTER_V3, 8);
      ASSERT_TRUE(f.Area().CreateMaskLayers(1));
      QVLayer *mask = f.Area().GetLayer(0);
      f.Area().SelectRect(&f.View(), mask->PageToLayer(UCRect(40, 40, 120, 120)), 0, 0, 0);
      UCRect out;
      int done;
      if (lineShape) {
        CShapeLineOp line;
        // Four points without a closing one are enough, since a selection takes the area they
        // enclose. No layer is needed either.
        MakeLine(line, &f.View(), nullptr,
                 {UCPoint(80, 40), UCPoint(160, 40), UCPoint(160, 120), UCPoint(80, 120)});
        done = line.ApplyToSelection(&out, &f.View(), c.mode, 0, nullptr, 0);
      } else {
        CShapeFaceOp face;
        MakeFace(face, &f.View(), nullptr, UCPoint(80, 40), UCPoint(160, 120), 0);
        done = face.ApplyToSelection(&out, &f.View(), c.mode, 0, nullptr, 0);
      }
      ASSERT_EQ(1, done);
      EXPECT_FALSE(out.IsRectEmpty());
      const int xs[3] = {60, 100, 140};
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c.want[i], f.Area().IsSelectedAt(&f.View(), xs[i], 80) ? 1 : 0)
            << (lineShape ? "line" : "face") << " mode " << c.mode << " at " << xs[i];
    }
}

TEST(ShapeSelection, AViewWorkingInAFrameSelectsOnlyInsideIt) {
  CommitFixture f;
  QVLayer *frame = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  // The frame covers columns 20..120 and the shape 100..200, so only 100..120 can be selected.
  // Column 110 is in both, and 150 is in the shape alone.
  dynamic_cast<QVBitmapLayer *>(frame)->SetFrameArea(UCRect(20, 40, 120, 290));
  f.View().SetTargetLayer(frame);
  CShapeFaceOp face;
  MakeFace(face, &f.View(), nullptr, UCPoint(100, 50), UCPoint(200, 100), 0);
  UCRect out;
  ASSERT_EQ(1, face.ApplyToSelection(&out, &f.View(), 0, 0, nullptr, 0));
  EXPECT_TRUE(f.Area().IsSelectedAt(&f.View(), 110, 60));
  EXPECT_FALSE(f.Area().IsSelectedAt(&f.View(), 150, 60)) << "outside the frame's area";
  f.View().SetTargetLayer(nullptr);
}

TEST(ShapeSelection, TurnedEllipseAndTooSmallShapes) {
  CommitFixture f;
  f.g.AddLayer(QVKIND_RASTER_V3, 8);
  CShapeFaceOp ellipse;
  MakeFace(ellipse, &f.View(), nullptr, UCPoint(100, 50), UCPoint(200, 70), 1);
  // The box is 100 wide and 20 high. After the turn the ellipse spans about 140..160 across and
  // 10..110 down, so the two probes swap their answers.
  ellipse.SetRotation(3.1415926535897932 / 2);
  UCRect out;
  ASSERT_EQ(1, ellipse.ApplyToSelection(&out, &f.View(), 0, 0, nullptr, 0));
  // Turned a quarter, the long axis stands upright about the centre (150, 60).
  EXPECT_TRUE(f.Area().IsSelectedAt(&f.View(), 150, 100));
  EXPECT_FALSE(f.Area().IsSelectedAt(&f.View(), 190, 60));
  CShapeFaceOp flat;
  // A box without height encloses nothing. The answer is 0, as it is for the single point below.
  MakeFace(flat, &f.View(), nullptr, UCPoint(10, 10), UCPoint(90, 10), 0);
  EXPECT_EQ(0, flat.ApplyToSelection(&out, &f.View(), 0, 0, nullptr, 0));
  CShapeLineOp dot;
  MakeLine(dot, &f.View(), nullptr, {UCPoint(10, 10)});
  EXPECT_EQ(0, dot.ApplyToSelection(&out, &f.View(), 0, 0, nullptr, 0));
}

// Fills each shape straight into a raster layer and probes one pixel inside and one outside. The
// rectangle handed back must contain the inner probe.
TEST(ShapeSelection, MasksOfLinesAndFaces) {
  CommitFixture f;
  QVLayer *target = f.g.AddLayer(QVKIND_RASTER_V3, 8);
  struct Case {
    const char *name;
    int kind;
    double rotation;
    UCPoint inside, outside;
  } cases[] = {
      {"upright rectangle", 0, 0, {25, 25}, {10, 10}},
      {"turned rectangle", 0, 0.3, {70, 50}, {21, 21}},
      {"ellipse", 1, 0.1, {70, 50}, {22, 22}},
  };
  for (const Case &c : cases) {
    CShapeFaceOp face;
    MakeFace(face, &f.View(), target, UCPoint(20, 20), UCPoint(120, 80), c.kind);
    face.SetRotation(c.rotation);
    UCRect r;
    ASSERT_EQ(1, face.FillMask(&f.View(), target, r)) << c.name;
    EXPECT_TRUE(r.PtInRect(c.inside)) << c.name;
    EXPECT_EQ(255u, LayerColor(target, c.inside.x, c.inside.y) & 0xFF) << c.name;
    EXPECT_EQ(0u, LayerColor(target, c.outside.x, c.outside.y) & 0xFF) << c.name;
    // The cases share one layer, so it is blanked after each. The first mask would otherwise still
    // cover the second case's outer probe at (21, 21). The lock ends with the loop body, before
    // the next mask is drawn.
    UCVOffscreenAutoLock lock(target->GetOffscreenImage(), 1);
    target->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 1, 0);
  }
  CShapeLineOp lasso;
  // The triangle narrows downwards: row 180 spans columns 165..235 and row 240 only 195..205. The
  // second probe is thus inside the bounding box but outside the shape.
  MakeLine(lasso, &f.View(), target, {UCPoint(150, 150), UCPoint(250, 150), UCPoint(200, 250)});
  UCRect r;
  ASSERT_EQ(1, lasso.FillPolygonMask(&f.View(), target, r));
  EXPECT_EQ(255u, LayerColor(target, 200, 180) & 0xFF);
  EXPECT_EQ(0u, LayerColor(target, 160, 240) & 0xFF);
}

// ---- rulers

QVRulerObject *noRuler(int32_t) { return nullptr; }

// A ruler layer made by the page, or a panel frame-line layer made here.
QVLayer *AddRulerLayer(QVPageDocument &page, uint32_t kind) {
  // Frame-line layers are put together by hand: the layer gets its ID and page, then a ruler at
  // the page's resolution if it has none yet, and is inserted last.
  if (kind != QVKIND_FRAME_LINE) return qvAddLayer(page, kind, 0, "rulers");
  auto *frame = new QVFrameLineLayer;
  frame->Create(UCString("frame"), 0, 0);
  frame->SetLayerID(QVLayer::NextLayerID());
  frame->SetPageDocument(&page);
  if (!frame->GetRuler()) frame->CreateRulerObject(page.GetBaseResolution());
  frame->SetDrawable(1);
  page.GetLayerArray()->SimpleInsert(frame, -1);
  return frame;
}

// On layers that carry rulers, a finished shape becomes a ruler object instead of ink. The table
// pairs shapes with layer kinds and lists what the new ruler must report.
TEST(ShapeRuler, ShapesBecomeRulersByShapeAndLayerKind) {
  struct Case {
    const char *name;
    uint32_t layerKind;
    int face, kind;  // face shape kind, or the line's point count
    int closed;
    int wantAnswer;
    int wantRulers;
    RulerObjectType wantType;
    // Ellipses are kept as 16 vertices plus a flag. The ellipse and the pentagon carry a bounding
    // handle; the rectangle and the lines do not.
    int wantVertices, wantEllipse, wantHandles;
  } cases[] = {
      {"ellipse on a panel frame", QVKIND_FRAME_LINE, 1, 1, 1, 1, 1, 1, 16, 1, 1},
      {"rectangle on a ruler layer", QVKIND_RULER, 1, 0, 1, 1, 1, 0, 4, 0, 0},
      {"pentagon on a ruler layer", QVKIND_RULER, 1, 2, 1, 1, 1, 0, 5, 0, 1},
      {"closed five-point polyline", QVKIND_RULER, 0, 5, 1, 1, 1, 0, 5, 0, 0},
      {"two points on a panel frame", QVKIND_FRAME_LINE, 0, 2, 0, 0, 0, 0, 0, 0, 0},
      {"two points on a ruler layer", QVKIND_RULER, 0, 2, 0, 1, 1, 0, 2, 0, 0},
  };
  for (const Case &c : cases) {
    CommitFixture f;
    QVLayer *layer = AddRulerLayer(*f.g.page.page, c.layerKind);
    ASSERT_TRUE(layer) << c.name;
    ASSERT_TRUE(layer->IsDrawable()) << c.name;
    f.g.page.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    auto *function = dynamic_cast<QVRulerFunction *>(layer);
    ASSERT_TRUE(function) << c.name;
    int answer;
    if (c.face) {
      CShapeFaceOp face;
      // Only the polygon kind uses this count: the rectangle still has 4 vertices and the ellipse
      // 16.
      face.vertexCount = 5;
      MakeFace(face, &f.View(), layer, UCPoint(20, 20), UCPoint(120, 80), c.kind);
      face.SetRotation(0.25);
      answer = f.Commit(face, layer);
    } else {
      CShapeLineOp line;
      const UCPoint pts[5] = {{20, 20}, {120, 20}, {140, 60}, {80, 100}, {20, 60}};
      line.Begin(&f.View(), const_cast<UCPoint &>(pts[0]), 0, layer, 0, 0);
      // For lines the kind column is the number of points taken from the list.
      for (int i = 0; i < c.kind; ++i) {
        UCPoint p = pts[i];
        line.AddPoint(p, 0);
      }
      line.SetClosed(c.closed);
      answer = f.Commit(line, layer);
    }
    EXPECT_EQ(c.wantAnswer, answer) << c.name;
    ASSERT_EQ(c.wantRulers, function->GetRulerCount()) << c.name;
    // A refused shape leaves no object to inspect. Two points on a panel frame enclose nothing,
    // while a plain ruler layer accepts them as an open ruler.
    if (!c.wantRulers) continue;
    QVRulerObject *r = function->GetRulerObject(0);
    EXPECT_EQ(c.wantType, r->GetType()) << c.name;
    EXPECT_EQ(c.wantVertices, r->GetVertexCount()) << c.name;
    EXPECT_EQ(c.closed, r->IsClosed()) << c.name;
    EXPECT_EQ(c.wantEllipse, r->IsEllipse() ? 1 : 0) << c.name;
    EXPECT_EQ(c.wantHandles, r->GetBoundHandle() ? 1 : 0) << c.name;
    if (c.face) {
      // The shape is turned in radians but the handle reports degrees: 0.25 becomes about 14.32.
      EXPECT_NEAR(0.25 * 180 / 3.1415926535897932, r->GetHandleAngle(), 1e-9) << c.name;
    }
    if (c.layerKind == QVKIND_FRAME_LINE) {
      // On a panel frame the width comes from the application's frame-line setting and not from
      // info.width.
      EXPECT_DOUBLE_EQ(QVMain::GetMain()->m_frameLineWidth.GetAs(2), r->GetLineWidth().GetAs(2)) << c.name;
    }
  }
  // A kind the factory cannot make leaves the layer alone and still succeeds.
  CommitFixture f;
  QVLayer *layer = qvAddLayer(*f.g.page.page, QVKIND_RULER, 0, "rulers");
  ShapeRulerFactory keep = g_shapeRulerFactory;
  // The factory is a global hook. It is put back right after the commit, before the last check,
  // and nothing in between can leave the test early.
  g_shapeRulerFactory = &noRuler;
  CShapeLineOp line;
  MakeLine(line, &f.View(), layer, {UCPoint(20, 20), UCPoint(120, 20)});
  EXPECT_EQ(1, f.Commit(line, layer));
  g_shapeRulerFactory = keep;
  EXPECT_EQ(0, dynamic_cast<QVRulerFunction *>(layer)->GetRulerCount());
}

TEST(ShapeRuler, FilledFrameShapeDrawsFillOnly) {
  CommitFixture f;
  QVLayer *layer = qvAddLayer(*f.g.page.page, QVKIND_RULER, 0, "rulers");
  f.info.frame = 1;
  f.info.fill = 1;
  CShapeFaceOp rect;
  MakeFace(rect, &f.View(), layer, UCPoint(20, 20), UCPoint(120, 80), 0);
  UCRect out;
  ASSERT_EQ(1, f.Commit(rect, layer, &out));
  QVRulerObject *r = dynamic_cast<QVRulerFunction *>(layer)->GetRulerObject(0);
  // The expected draw mode depends on the layer: 2 if it reports that its rulers are in the layer,
  // otherwise 0.
  EXPECT_EQ(layer->IsRulerInLayer() ? 2u : 0u, r->GetDrawMode());
}

TEST(ShapeRuler, BalloonsTakeTheLineColourAndTheMeanWidth) {
  CommitFixture f;
  auto *balloon = new QVTextFrameV4Layer;
  balloon->SetLayerID(QVLayer::NextLayerID());
  balloon->SetPageDocument(f.g.page.page);
  balloon->Create("balloon", 1, 0);
  balloon->SetDrawable(1);
  // A colour other than the ink's, so that a change by the first commit shows.
  balloon->SetLineColor(0xFF00FF00u);
  f.g.page.page->GetLayerArray()->SimpleInsert(balloon, -1);
  f.info.width = UCLength(0.5, 2);
  CShapeFaceOp first;
  auto *control = static_cast<CTextFrameControl *>(f.View().GetControlLayer(PAGEVIEW_CONTROL_TEXT_FRAME));
  ASSERT_NE(nullptr, control);
  // A non-zero mode to start from, so the last check can tell that committing sets it back to 0.
  control->SetMode(3);
  MakeFace(first, &f.View(), balloon, UCPoint(20, 20), UCPoint(120, 80), 1);
  ASSERT_EQ(1, f.Commit(first, balloon));
  EXPECT_EQ(0xFF000000u, balloon->GetLineColor()) << "the first balloon sets opaque black";
  ASSERT_EQ(1, balloon->GetRulerData()->GetObjectCount());
  EXPECT_EQ(1, balloon->GetRulerData()->GetObjectA(0)->IsTail());
  f.info.width = UCLength(2, 2);
  // Changed again between the commits: the second shape must leave the colour of a balloon that
  // already has an object alone.
  balloon->SetLineColor(0xFF0000FFu);
  CShapeLineOp second;
  MakeLine(second, &f.View(), balloon, {UCPoint(150, 20), UCPoint(200, 60)});
  ASSERT_EQ(1, f.Commit(second, balloon));
  EXPECT_EQ(0xFF0000FFu, balloon->GetLineColor());
  // The second shape joins the same balloon as another object.
  ASSERT_EQ(2, balloon->GetRulerData()->GetObjectCount());
  // Averaging in the first shape's 0.5 would give (0.5 + 2) / 2 = 1.25 instead of 2.
  EXPECT_NEAR(2, balloon->GetRulerData()->GetObjectA(1)->GetLineWidth().GetAs(2), 1e-9)
      << "a tail has no line width to average: the tool's width stands";
  EXPECT_EQ(balloon, control->GetBalloon()) << "the view's text-frame control edits the balloon";
  EXPECT_EQ(0, control->GetMode());
}

// ---- perspective

struct PerspectiveFixture : CommitFixture {
  QVRulerVanishV3 *ruler = new QVRulerVanishV3;
  explicit PerspectiveFixture(std::initializer_list<UCPointD> points) {
    while (ruler->GetVanishCount() > 0) ruler->DeleteVanishPoint(0);
    // Points are given in page pixels and stored in units of a sixteenth.
    for (UCPointD p : points) ruler->AddVanishPoint(UCPointD(p.x * 16, p.y * 16), UCPointD(0, 0), 0, 5.0, 0xFFC0C0C0u);
    QVLayer *layer = qvAddLayer(*g.page.page, QVKIND_RULER, 0, "ruler");
    ruler->SetSnapThis(1);
    static_cast<QVRulerLayer *>(layer)->AddRulerObject(ruler);
    g.page.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    View().SetSnap(1);
    View().SetSnapMode(QVSNAP_RULER_VANISH);
  }
};

// 1 when the line a-b passes within tol of p.
bool Through(const UCPointD &a, const UCPointD &b, const UCPointD &p, double tol) {
  // The cross product divided by the length of a-b is the distance from p to the endless line, so
  // p may lie far beyond both ends. For a = (0, 0), b = (10, 0) and p = (50, 0.5) it is 5 / 10 =
  // 0.5. If a equals b the division gives no number and the answer is false.
  const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  return std::fabs(cross) / std::hypot(b.x - a.x, b.y - a.y) < tol;
}

TEST(ShapePerspective, TwoPointsOnOneHorizonGiveOneQuad) {
  const UCPointD left(-2000, 150), right(2300, 150);
  PerspectiveFixture f({left, right});
  CShapeFaceOp face;
  // Both corners on the ground below the horizon.
  UCPoint s(100, 200), e(200, 350);
  face.Begin(&f.View(), s, 0, nullptr, 0, 1);
  ASSERT_TRUE(face.GetPerspectiveRuler());
  // Snapping works out the candidate corners and has to come before the end point is set.
  face.SnapPoint(e);
  face.SetEndPoint(e, &f.View());
  // One quad has two free corners, because the other two are the start and the pointer. Going
  // round, the order is start, corner 0, end, corner 1.
  ASSERT_EQ(2, face.GetCandidateCount());
  const UCPointD S(100, 200), E(200, 350), c0 = face.GetCorner(0), c1 = face.GetCorner(1);
  // Each side points at one of the two vanishing points.
  for (auto [a, b] : {std::pair{S, c0}, std::pair{c0, E}, std::pair{E, c1}, std::pair{c1, S}})
    EXPECT_TRUE(Through(a, b, left, 1) || Through(a, b, right, 1));
  // Exactly one of the two sides at the start may point left. The loop above would also accept
  // both sides aiming at the same vanishing point.
  EXPECT_TRUE(Through(S, c0, left, 1) != Through(S, c1, left, 1));

  // A drag under 3 window pixels is an upright rectangle without candidates.
  UCPoint tiny(101, 201);
  // The pointer is about 1.4 pixels from the start. The candidates of the longer drag must be
  // gone, and corner 0 takes the start's x and the pointer's y.
  face.SnapPoint(tiny);
  EXPECT_EQ(0, face.GetCandidateCount());
  EXPECT_DOUBLE_EQ(100, face.GetCorner(0).x);
  EXPECT_DOUBLE_EQ(201, face.GetCorner(0).y);
}

TEST(ShapePerspective, ThreePointsOfferQuadsToPickFrom) {
  PerspectiveFixture f({UCPointD(-2000, 150), UCPointD(2300, 150), UCPointD(150, 5000)});
  CShapeFaceOp face;
  UCPoint s(100, 100), e(200, 300);
  face.Begin(&f.View(), s, 0, nullptr, 0, 1);
  face.SnapPoint(e);
  face.SetEndPoint(e, &f.View());
  ASSERT_GT(face.GetCandidateCount(), 2);
  // Three vanishing points form three pairs, and each pair gives at most one quad with two free
  // corners.
  ASSERT_LE(face.GetCandidateCount(), 6);
  // The pointer next to another quad's corner picks that quad.
  const UCPointD chosen0 = face.GetCorner(0);
  int other = -1;
  // Looks for a candidate more than 5 pixels from both current corners, so that picking it must
  // really change the quad.
  for (int i = 0; i < face.GetCandidateCount(); ++i)
    if (std::hypot(face.GetCandidate(i).x - chosen0.x, face.GetCandidate(i).y - chosen0.y) > 5 &&
        std::hypot(face.GetCandidate(i).x - face.GetCorner(1).x, face.GetCandidate(i).y - face.GetCorner(1).y) > 5)
      other = i;
  ASSERT_GE(other, 0);
  const UCPointD target = face.GetCandidate(other);
  face.PickPerspectiveQuad(&f.View(), static_cast<int>(target.x), static_cast<int>(target.y));
  // The picked candidate may come back as either corner.
  EXPECT_TRUE(std::hypot(face.GetCorner(0).x - target.x, face.GetCorner(0).y - target.y) < 1 ||
              std::hypot(face.GetCorner(1).x - target.x, face.GetCorner(1).y - target.y) < 1);
  // The commit follows the chosen quad.
  QVLayer *ink = f.g.AddLayer(QVKIND_VECTOR_V4, 8);
  // The fixture made the ruler layer current, so the ink layer has to take its place before the
  // commit.
  f.g.page.page->SetCurrentLayer(ink);
  ASSERT_EQ(1, f.Commit(face, ink));
  auto strokes = f.Strokes(ink);
  ASSERT_EQ(1u, strokes.size());
  const auto curves = CurvesOf(strokes[0]);
  ASSERT_EQ(4u, curves.size());
  // Curve 0 starts at the drag's start, so curve 1 starts at corner 0. One stroke unit is allowed
  // for rounding.
  EXPECT_NEAR(face.GetCorner(0).x * 16, curves[1]->GetVertexPoint().x, 1);
}

TEST(ShapePerspective, LineSegmentsFollowVanishingPointsAndLines) {
  // A vanishing point far left on the line y = 100 and one far below.
  PerspectiveFixture f({UCPointD(-5000, 100), UCPointD(150, 8000)});
  CShapeLineOp line;
  UCPoint a(100, 100);
  line.Begin(&f.View(), a, 0, nullptr, 0, 1);
  ASSERT_TRUE(line.GetPerspectiveRuler());
  line.AddPoint(a, 0);
  UCPoint b(200, 103);
  ASSERT_EQ(1, line.AddPoint(b, 0));
  // The pointer was at row 103, but the left vanishing point and the first point both lie on row
  // 100.
  EXPECT_EQ(100, line.GetPoint(1).y) << "a nearly level segment follows the left vanishing point";

  // A steep segment follows the lower point; a pointer near the level line from the first point then
  // lands on its crossing with the segment's line.
  CShapeLineOp chain;
  UCPoint p0(100, 100);
  chain.Begin(&f.View(), p0, 0, nullptr, 0, 1);
  chain.AddPoint(p0, 0);
  UCPoint p1(110, 400);
  ASSERT_EQ(1, chain.AddPoint(p1, 0));
  const POINT last = chain.GetPoint(1);
  ASSERT_GT(last.y, 300);
  const double scale = f.View().GetScale();
  for (auto [off, lands] : {std::pair{5.5, true}, std::pair{6.5, false}}) {
    // The distance is meant in window pixels, so it is divided by the view's scale to get page
    // units. The catch range ends between 5.5 and 6.5.
    UCPointD p(last.x, 100 + off / scale);
    chain.SnapToVanishingLines(p, 1);
    EXPECT_EQ(lands, std::fabs(p.y - 100) < 1e-6) << off;
    // The segment is almost upright, so landing on the crossing barely moves x.
    EXPECT_NEAR(last.x, p.x, 1e-6);
  }
}

TEST(ShapePerspective, TenSnappingPointsAreAllGathered) {
  std::initializer_list<UCPointD> ten = {UCPointD(0, 0),   UCPointD(10, 0),  UCPointD(20, 0),  UCPointD(30, 0),
                                          UCPointD(40, 0),  UCPointD(50, 0),  UCPointD(60, 0),  UCPointD(70, 0),
                                          UCPointD(80, 0),  UCPointD(90, 0)};
  PerspectiveFixture f(ten);
  ASSERT_EQ(10, f.ruler->GetVanishCount());
  UCTArray<ShapeVanishPoint> points;
  // The third argument is the index of a point to leave out, and -1 keeps them all. Each call
  // refills the array instead of adding to it, as the sizes below show.
  GatherVanishPoints(f.ruler, 600, -1, points);
  ASSERT_EQ(10, points.GetSize());
  EXPECT_DOUBLE_EQ(90, points[9].position.x);
  GatherVanishPoints(f.ruler, 600, 3, points);
  EXPECT_EQ(9, points.GetSize());
  // Switching off a single point's snap drops it from the list and moves the later ones up by one.
  f.ruler->GetVanishPointInfoDirect(5)->snap = 0;
  GatherVanishPoints(f.ruler, 300, -1, points);
  ASSERT_EQ(9, points.GetSize());
  // Entry 5 is now the point at 60, and 300 is half of the 600 used before, so it reads 30.
  EXPECT_DOUBLE_EQ(30, points[5].position.x) << "positions follow the page resolution";
}

}  // namespace
