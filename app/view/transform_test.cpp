/*
 * Checks the corner arithmetic of CTransform on one 100 by 50 frame, then checks how such a frame
 * is painted into a bitmap. The geometry tests build the transform on a null view and compare four
 * corners after each drag, turn or scale; drags are measured from a start state that
 * SaveStartState moves on, so repeated drags replace one another until it is called. The drawing
 * tests lay out a test page, turn a frame on it, and look at single pixels and at a hash of the
 * whole target.
 */
#include "app/view/transform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/view/testsupport/pageviewtest.h"
#include "core/render/qvbitmap.h"

namespace {

// Holds the four x values first and then the four y values, both in corner order 0 to 3. So {{0,
// 0, 120, 120}, {0, 70, 70, 0}} reads as (0,0), (0,70), (120,70), (120,0).
struct Quad {
  double x[4], y[4];
};

// The tolerance takes up rounding in doubles from ratios and rotations; the printed index tells
// which corner of the four is off.
void ExpectCorners(const CTransform &t, const Quad &q) {
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(t.GetCorners()[i].x, q.x[i], 1e-9) << "corner " << i;
    EXPECT_NEAR(t.GetCorners()[i].y, q.y[i], 1e-9) << "corner " << i;
  }
}

// A frame over (0, 0)-(100, 50): corners (0,0) (0,50) (100,50) (100,0), centre (50, 25).
struct Frame {
  CTransform t{nullptr};
  Frame() { t.SetFrameFromRect(UCRect(0, 0, 100, 50)); }
};

TEST(TransformFrame, FromRectSetsAllCornerSetsCentreAndInitialState) {
  Frame f;
  const Quad q{{0, 0, 100, 100}, {0, 50, 50, 0}};
  ExpectCorners(f.t, q);
  // Exact comparison works here because small whole numbers pass into doubles without rounding.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.t.GetBeginCorners()[i].x, q.x[i]);
    EXPECT_EQ(f.t.GetStartCorners()[i].y, q.y[i]);
  }
  EXPECT_EQ(f.t.GetCentre().x, 50);
  EXPECT_EQ(f.t.GetCentre().y, 25);
  // Setting the frame writes the first history item itself, so the history starts at one entry and
  // not at zero.
  ASSERT_EQ(f.t.GetHistory().GetSize(), 1);
  const CTransform::TRANSFORM_ITEM item = f.t.GetHistory().GetAt(0);
  EXPECT_EQ(item.kind, 10);
  EXPECT_EQ(item.scaleX, 100);
  EXPECT_EQ(item.centreMode, 2);
  EXPECT_EQ(f.t.GetBeginRect(), UCRect(0, 0, 100, 50));
}

struct ScaleCase {
  const char *name;
  // Handles 3 to 6 are corners 0 to 3; 8 is the bottom edge, 9 the right edge and 10 the top edge.
  int x, y, keepRatio, handle, aboutCentre;
  Quad expect;
};

TEST(TransformFrame, DragScaleCases) {
  // With the ratio kept, the larger factor wins by size, whatever its sign. (120, 70) gives 1.2
  // across and 1.4 down, so the frame becomes 140 by 70; (-50, -20) gives -0.5 and -0.4, so corner
  // 2 lands on (-50, -25). An edge handle spreads the other direction evenly: 1.3 makes the height
  // 65, from -7.5 to 57.5 around 25.
  const ScaleCase cases[] = {
      {"corner 2 free ratio", 120, 70, 0, 5, 0, {{0, 0, 120, 120}, {0, 70, 70, 0}}},
      {"corner 2 keep ratio, the taller one wins", 120, 70, 1, 5, 0, {{0, 0, 140, 140}, {0, 70, 70, 0}}},
      {"corner 2 crossing the fixed corner", -50, -20, 1, 5, 0, {{0, 0, -50, -50}, {0, -25, -25, 0}}},
      {"corner 0 free ratio", -10, -20, 0, 3, 0, {{-10, -10, 100, 100}, {-20, 50, 50, -20}}},
      {"vertical right edge", 130, 10, 0, 9, 0, {{0, 0, 130, 130}, {0, 50, 50, 0}}},
      {"right edge keep ratio", 130, 10, 1, 9, 0, {{0, 0, 130, 130}, {-7.5, 57.5, 57.5, -7.5}}},
      {"bottom edge", 40, 80, 0, 8, 0, {{0, 0, 100, 100}, {0, 80, 80, 0}}},
      {"corner 2 about the centre", 120, 70, 0, 5, 1, {{-10, -10, 110, 110}, {-10, 60, 60, -10}}},
  };
  for (const ScaleCase &c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    // The press point is also an output. Scaling about the centre moves corner 2 from (100, 50) to
    // (110, 60), and the press point shifts by the same (10, 10), to (60, 35).
    UCPointD press(50, 25);
    f.t.DragScale(UCPoint(c.x, c.y), c.keepRatio, c.handle, c.aboutCentre, press);
    ExpectCorners(f.t, c.expect);
    if (c.aboutCentre) {
      EXPECT_NEAR(press.x, 60, 1e-9);
      EXPECT_NEAR(press.y, 35, 1e-9);
    }
  }
}

TEST(TransformFrame, DragScaleOnASkewedFrameKeepsEdgeDirections) {
  Frame f;
  // Corner 3 slides along the top edge in the same way: from (140, 100) back along the 0-1
  // direction to y = 0 gives x = 140 - 100 / 2.5 = 100, so it ends where it was.
  const UCPointD skew[4] = {UCPointD(0, 0), UCPointD(20, 50), UCPointD(120, 50), UCPointD(100, 0)};
  f.t.SetCorners(skew);
  UCPointD press;
  // Corner 2 to (140, 100): corner 1 slides along edge 0-1 (slope 2.5) onto the row of the cursor.
  f.t.DragScale(UCPoint(140, 100), 0, 5, 0, press);
  ExpectCorners(f.t, Quad{{0, 40, 140, 100}, {0, 100, 100, 0}});
}

TEST(TransformFrame, DragScaleThatChangesNothingDoesNotRedraw) {
  Frame f;
  UCPointD press;
  f.t.DragScale(UCPoint(120, 70), 0, 5, 0, press);
  const int redraws = f.t.GetRedrawCount();
  f.t.DragScale(UCPoint(120, 70), 0, 5, 0, press);
  EXPECT_EQ(f.t.GetRedrawCount(), redraws);
  // Evaluated again from scratch: a drag back to the start corner restores the frame.
  f.t.DragScale(UCPoint(100, 50), 0, 5, 0, press);
  ExpectCorners(f.t, Quad{{0, 0, 100, 100}, {0, 50, 50, 0}});
}

struct DragCase {
  const char *name;
  int mode, handle, x, y;
  Quad expect;
};

TEST(TransformFrame, ShearAndPerspectiveCases) {
  // A sheared edge follows only the cursor's movement along its own line: the top middle dragged
  // from x = 50 to 30 shifts corners 0 and 3 by -20, and the -40 in y is ignored. A sheared corner
  // takes the edge closer to the cursor: (-10, 30) is 10 from the left edge and 30 from the top
  // one, so corner 0 slides down to y = 30.
  const DragCase cases[] = {
      {"shear top edge slides along its line", 4, 10, 30, -40, {{-20, 0, 100, 80}, {0, 50, 50, 0}}},
      {"shear corner 0 to the nearer left edge", 4, 3, -10, 30, {{0, 0, 100, 100}, {30, 50, 50, 0}}},
      {"shear corner 0 tie goes toward corner 3", 4, 3, -20, -20, {{-20, 0, 100, 100}, {0, 50, 50, 0}}},
      {"shear corner 1 tie goes toward corner 2", 4, 4, -20, 70, {{0, -20, 100, 100}, {0, 50, 50, 0}}},
      {"shear corner 2 tie goes toward corner 3", 4, 5, 120, 70, {{0, 0, 100, 100}, {0, 50, 70, 0}}},
      {"shear corner 3 tie goes toward corner 0", 4, 6, 120, -20, {{0, 0, 100, 120}, {0, 50, 50, 0}}},
      {"perspective corner 0: corner 3 moves opposite", 6, 3, 20, -5, {{20, 0, 100, 80}, {0, 50, 50, 0}}},
      {"perspective edge behaves as shear", 6, 8, 60, 90, {{0, 10, 110, 100}, {0, 50, 50, 0}}},
  };
  for (const DragCase &c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    if (c.mode == 4)
      f.t.DragShear(UCPoint(c.x, c.y), c.handle);
    else
      f.t.DragPerspective(UCPoint(c.x, c.y), c.handle);
    ExpectCorners(f.t, c.expect);
  }
}

TEST(TransformFrame, SecondPerspectiveDragStartsFromTheFirstShape) {
  Frame f;
  // Leaves the top edge from 20 to 80. With that saved as the start, pulling corner 1 to x = 10
  // brings corner 2 in to 90 while the top stays narrowed; without the save the top would spring
  // back to 0 and 100.
  f.t.DragPerspective(UCPoint(20, -5), 3);
  f.t.SaveStartState();
  f.t.DragPerspective(UCPoint(10, 52), 4);
  ExpectCorners(f.t, Quad{{20, 10, 90, 80}, {0, 50, 50, 0}});
}

TEST(TransformFrame, FreeDragsMoveAndReferencePoint) {
  Frame f;
  // A corner handle goes to the cursor itself, whatever the press point, and the centre follows as
  // the mean of the four corners. An edge handle moves by cursor minus press: (55, 60) less (50,
  // 50) shifts corners 1 and 2 by (5, 10).
  f.t.DragFree(UCPointD(110.5, 60.25), UCPointD(0, 0), 5);
  ExpectCorners(f.t, Quad{{0, 0, 110.5, 100}, {0, 50, 60.25, 0}});
  EXPECT_NEAR(f.t.GetCentre().x, 210.5 / 4, 1e-9);
  // A second evaluation from the same start replaces the first.
  f.t.DragFree(UCPointD(55, 60), UCPointD(50, 50), 8);
  ExpectCorners(f.t, Quad{{0, 5, 105, 100}, {0, 60, 60, 0}});
  f.t.SaveStartState();
  f.t.MoveBy(5, -3);
  ExpectCorners(f.t, Quad{{5, 10, 110, 105}, {-3, 57, 57, -3}});
  // A point set by hand drops the centre mode to 0. It still travels with the frame, from (7, 8)
  // to (8, 9) under a move by (1, 1).
  f.t.SetCentre(7, 8);
  EXPECT_EQ(f.t.GetCentreMode(), 0);
  f.t.SaveStartState();
  f.t.MoveBy(1, 1);
  EXPECT_EQ(f.t.GetCentre().x, 8);
  EXPECT_EQ(f.t.GetCentre().y, 9);
}

TEST(TransformFrame, RotateAboutTheReferencePoint) {
  Frame f;
  // Mode 3 pins corner 0 as the pivot. With y pointing down, a quarter turn maps (x, y) to (-y,
  // x), so corner 2 goes from (100, 50) to (-50, 100).
  f.t.SetCentreMode(3);
  f.t.RotateBy(90);
  // A positive angle turns clockwise on screen about corner 0.
  ExpectCorners(f.t, Quad{{0, -50, -50, 0}, {0, 0, 100, 100}});
}

TEST(TransformFrame, ReferencePointModesAndButtons) {
  Frame f;
  const struct {
    int mode;
    double x, y;
  } modes[] = {{2, 50, 25}, {3, 0, 0}, {4, 0, 50}, {5, 100, 50}, {6, 100, 0},
               {7, 0, 25},  {8, 50, 50}, {9, 100, 25}, {10, 50, 0}};
  for (const auto &m : modes) {
    f.t.SetCentreMode(m.mode);
    EXPECT_EQ(f.t.GetCentre().x, m.x) << m.mode;
    EXPECT_EQ(f.t.GetCentre().y, m.y) << m.mode;
  }
  f.t.SetCentre(3, 4);
  // Modes outside 2 to 10 must leave the reference point as it was, here at (3, 4).
  for (int m : {1, 11, -1}) {
    f.t.SetCentreMode(m);
    EXPECT_EQ(f.t.GetCentre().x, 3) << m;
    EXPECT_EQ(f.t.GetCentre().y, 4) << m;
  }
  // The button ids run down the columns of a three by three grid: left top, left middle, left
  // bottom, then the middle column, then the right one. Ids just outside the range give 0.
  const int expect[] = {3, 7, 4, 10, 2, 8, 6, 9, 5};
  for (int id = 1396; id <= 1404; ++id) EXPECT_EQ(CTransform::CentreModeForButton(id), expect[id - 1396]);
  EXPECT_EQ(CTransform::CentreModeForButton(1395), 0);
  EXPECT_EQ(CTransform::CentreModeForButton(1405), 0);
}

TEST(TransformFrame, SetScaleAndAngleIsAbsoluteFromTheBeginFrame) {
  Frame f;
  f.t.SetScaleAndAngle(200, 100, 0);
  ExpectCorners(f.t, Quad{{-50, -50, 150, 150}, {0, 50, 50, 0}});
  f.t.SaveStartState();
  // Entered again: the same frame, not twice the width.
  f.t.SetScaleAndAngle(200, 100, 0);
  ExpectCorners(f.t, Quad{{-50, -50, 150, 150}, {0, 50, 50, 0}});
  // The sign is opposite to RotateBy: -90 here turns clockwise on screen. About (50, 25), corner 0
  // goes from (0, 0) to (75, -25).
  f.t.SetScaleAndAngle(100, 100, -90);
  ExpectCorners(f.t, Quad{{75, 25, 25, 75}, {-25, -25, 75, 75}});
}

TEST(TransformFrame, FlipKeepsCornerNumbersAndMirrorsTheVerticalPercentage) {
  Frame f;
  // A horizontal flip equals a vertical flip plus a half turn. Setting the angle to 0 afterwards
  // therefore gives the vertically mirrored frame, with corner 0 at (0, 50).
  f.t.FlipHorizontal();
  ExpectCorners(f.t, Quad{{100, 100, 0, 0}, {0, 50, 50, 0}});
  // The start frame is mirrored now: 100 % keeps it mirrored instead of undoing the flip.
  f.t.SetScaleAndAngle(100, 100, 0);
  ExpectCorners(f.t, Quad{{0, 0, 100, 100}, {50, 0, 0, 50}});
  Frame v;
  v.t.FlipVertical();
  ExpectCorners(v.t, Quad{{0, 0, 100, 100}, {50, 0, 0, 50}});
}

TEST(TransformFrame, ZeroLengthStartEdgePutsTheReferenceAtBeginCorner0) {
  Frame f;
  // Corners 0 and 1 coincide, so edge 0-1 has no length and gives no direction to measure an angle
  // or a height from.
  const UCPointD thin[4] = {UCPointD(10, 10), UCPointD(10, 10), UCPointD(60, 10), UCPointD(60, 10)};
  f.t.SetCorners(thin);
  f.t.SetScaleAndAngle(100, 100, 0);
  // The reference (35, 10) takes the place of begin corner 0.
  ExpectCorners(f.t, Quad{{35, 35, 135, 135}, {10, 60, 60, 10}});
}

struct PercentCase {
  const char *name;
  double cx, cy;
  int doH, doV;
  double h, v;
  Quad expect;
};

TEST(TransformFrame, ScaleByPercentCases) {
  // The percentage is added to the present size, and each coordinate follows c + (x - c) * (1 + p
  // / 100). With the reference at -50 and 50 percent, the left edge 0 goes to 25 and the right
  // edge 100 to 175. The reference itself stays put, even outside the frame.
  const PercentCase cases[] = {
      {"about the middle", 50, 25, 1, 0, 50, 0, {{-25, -25, 125, 125}, {0, 50, 50, 0}}},
      {"left edge on the reference", 0, 0, 1, 0, 50, 0, {{0, 0, 150, 150}, {0, 50, 50, 0}}},
      {"right edge on the reference", 100, 25, 1, 0, 50, 0, {{-50, -50, 100, 100}, {0, 50, 50, 0}}},
      {"reference left of the frame", -50, 25, 1, 0, 50, 0, {{25, 25, 175, 175}, {0, 50, 50, 0}}},
      {"reference right of the frame", 150, 25, 1, 0, 100, 0, {{-150, -150, 50, 50}, {0, 50, 50, 0}}},
      {"vertical only", 50, 25, 0, 1, 0, 100, {{0, 0, 100, 100}, {-25, 75, 75, -25}}},
      {"both equal", 50, 25, 1, 1, 100, 100, {{-50, -50, 150, 150}, {-25, 75, 75, -25}}},
      {"both apart", 0, 0, 1, 1, 100, 50, {{0, 0, 200, 200}, {0, 75, 75, 0}}},
  };
  for (const PercentCase &c : cases) {
    SCOPED_TRACE(c.name);
    Frame f;
    f.t.SetCentre(c.cx, c.cy);
    f.t.ScaleByPercent(c.doH, c.doV, c.h, c.v, 2);
    ExpectCorners(f.t, c.expect);
    EXPECT_EQ(f.t.GetCentre().x, c.cx);
  }
}

}  // namespace

namespace {

// Copying the four bytes avoids reading a byte buffer through a pointer of another type; rows are
// found by GetRowBytes, which may exceed the pixel width.
uint32_t PixelAt(const QVBitmap &b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.GetBaseAddress() + y * b.GetRowBytes() + 4 * x, 4);
  return v;
}

// Folds in the pixel bytes of each row and skips row padding, whose content is not part of the
// picture. It counts four bytes per pixel, so it fits 32-bit bitmaps only.
uint64_t HashBitmap(const QVBitmap &b) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < 4 * b.GetWidth(); ++x) h = (h ^ b.GetBaseAddress()[y * b.GetRowBytes() + x]) * 1099511628211ull;
  return h;
}

struct DrawnFrame {
  // Must be declared before the transform, which takes the address of its view; members are built
  // in declaration order.
  TestPage page{300, 400, 1, 1};
  CTransform t{&page.view};
  QVBitmap target, display;
  UCPoint corner[4], centre;
  DrawnFrame() {
    page.view.SetScaleValue(2048);
    page.view.RecalcLayout();
    t.SetFrameFromRect(UCRect(40, 60, 240, 300));
    t.RotateBy(10);
    target.Create(640, 480, 32);
    display.Create(640, 480, 32);
    std::memset(target.GetBaseAddress(), 0, size_t(target.GetRowBytes()) * 480);
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x) {
        // Half-transparent, with red following x and green following y, so that a wrong position
        // or a forgotten blend with the paper changes the expected colour.
        const uint32_t v = 0x80000000u | uint32_t(x & 255) << 16 | uint32_t(y & 255) << 8 | 0x30;
        std::memcpy(display.GetBaseAddress() + y * display.GetRowBytes() + 4 * x, &v, 4);
      }
    for (int i = 0; i < 4; ++i) {
      UCPointD p;
      page.view.PageToWindowPointD(p, t.GetCorners()[i].x, t.GetCorners()[i].y);
      // Truncates as DrawFrame does, so these points match the pixels it draws around.
      corner[i] = UCPoint(int(p.x), int(p.y));
    }
    UCPointD c;
    page.view.PageToWindowPointD(c, t.GetCentre().x, t.GetCentre().y);
    centre = UCPoint(int(c.x), int(c.y));
  }
  // Whether a pixel near p passes the test.
  template <class Test>
  bool Near(const UCPoint &p, Test test) const {
    // Looks at the 3 by 3 pixels around p, since a slanted line may pass a pixel beside the
    // computed point.
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (test(PixelAt(target, p.x + dx, p.y + dy), PixelAt(display, p.x + dx, p.y + dy))) return true;
    return false;
  }
  // A point on edge 0-1 between its corner handle and its middle handle.
  UCPoint OnEdge() const {
    return UCPoint((3 * corner[0].x + corner[1].x) / 4, (3 * corner[0].y + corner[1].y) / 4);
  }
};

TEST(TransformFrameDrawing, PlainGuideColourWithoutADisplayBitmap) {
  DrawnFrame f;
  f.t.DrawFrame(nullptr, f.target);
  // Guide colour 0xff0000ff: red in memory's third byte, opaque.
  EXPECT_TRUE(f.Near(f.OnEdge(), [](uint32_t t, uint32_t) { return t == 0xFFFF0000u; }));
  // Corner 2 lies inside its handle box, which is filled white. The next two checks sit on the
  // vertical arm of the centre cross and between its arms, where nothing is painted.
  EXPECT_EQ(PixelAt(f.target, f.corner[2].x, f.corner[2].y), 0xFFFFFFFFu);
  EXPECT_EQ(PixelAt(f.target, f.centre.x, f.centre.y + 4), 0xFFFF0000u);
  EXPECT_EQ(PixelAt(f.target, f.centre.x + 3, f.centre.y + 3), 0u);
  EXPECT_EQ(HashBitmap(f.target), 0x1ed66f73aeb5590bull);
}

TEST(TransformFrameDrawing, InvertedOverADisplayBitmap) {
  DrawnFrame f;
  f.t.DrawFrame(&f.display, f.target);
  // Opaque; the colour seen (the display pixel over white paper) exclusive-or the complement of the
  // guide colour (0x00FFFF in RGB).
  EXPECT_TRUE(f.Near(f.OnEdge(), [](uint32_t t, uint32_t under) {
    // For the blue value 0x30 at alpha 128 the paper shows through as 151, and the exclusive-or
    // with 0xFF turns it into 104.
    const uint32_t a = under >> 24;
    auto seen = [a](uint32_t c) { return (c * a + 255u * (255u - a) + 127u) / 255u; };
    const uint32_t rgb = seen((under >> 16) & 0xFF) << 16 | seen((under >> 8) & 0xFF) << 8 | seen(under & 0xFF);
    return t == (0xFF000000u | ((rgb ^ 0x0000FFFFu) & 0x00FFFFFFu));
  }));
  EXPECT_EQ(PixelAt(f.target, f.corner[2].x, f.corner[2].y), 0xFFFFFFFFu);
  EXPECT_EQ(HashBitmap(f.target), 0x343f4d3fde7b3d1bull);
}

// Over white paper (the display bitmap clear there) the frame shows, opaque, in the guide colour.
TEST(TransformFrameDrawing, TheFrameShowsOverClearDisplayPixels) {
  DrawnFrame f;
  std::memset(f.display.GetBaseAddress(), 0, size_t(f.display.GetRowBytes()) * f.display.GetHeight());
  f.t.DrawFrame(&f.display, f.target);
  EXPECT_TRUE(f.Near(f.OnEdge(), [](uint32_t t, uint32_t) { return t == 0xFFFF0000u; }));
}

TEST(TransformFrameDrawing, HandlesOffDrawsNothing) {
  DrawnFrame f;
  const uint64_t blank = HashBitmap(f.target);
  f.t.ToggleHandles();
  EXPECT_FALSE(f.t.IsHandlesEnabled());
  f.t.DrawFrame(nullptr, f.target);
  EXPECT_EQ(HashBitmap(f.target), blank);
}

}  // namespace
