/*
 * Checks the coordinate arithmetic of a page view: page to canvas, window and layer and back, the
 * margins around the page, the area that a target layer stands for, and the zoom steps. Scales are
 * integers in which 4096 means one canvas pixel per page pixel, so 2048 is half size. The tests
 * that turn, scale or resize the view set the state first, call RecalcLayout, and only then read
 * offsets, extents or converted points. Most expectations are literal numbers worked out by hand
 * for a 300 by 400 page, while the first test compares independent conversion paths with one
 * another.
 */
#include "app/view/pageview.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/view/testsupport/pageviewtest.h"
#include "core/layers/qvbitmaplayer.h"

namespace {

// Height of a horizontal scroll bar, which depends on the system settings, so the margin tests
// compute their expected values from it instead of fixing them.
int SB() { return GetSystemMetrics(SM_CYHSCROLL); }

TEST(PageViewGeometry, ConversionsAgreeOverRotationsMirrorsAndScales) {
  TestPage t(300, 400, 1, 1);
  CPageView &v = t.view;
  // 33 is the one angle here that is not a multiple of 90, so it alone gets the loose tolerance
  // below.
  const int rotations[] = {0, 90, 180, 270, 33};
  const int mirrors[][2] = {{0, 0}, {1, 0}, {0, 1}};
  const int scales[] = {32, 2048, 4096, 6144, 32768};
  // The last two points lie off the page, because conversions must extend past its edges instead
  // of clamping; the extent check below skips them.
  const UCPoint points[] = {{0, 0}, {150, 200}, {299, 399}, {-40, 17}, {350, -9}};
  for (int rot : rotations)
    for (const auto &mirror : mirrors)
      for (int s : scales) {
        v.SetRotationValue(rot);
        v.SetReverse(mirror[0], mirror[1]);
        v.SetScaleValue(s);
        v.RecalcLayout();
        const UCSize extent = v.GetExtentSize();
        const UCPoint off = v.GetPageOffset();
        UCMatrix2D m;
        // Appended to a freshly constructed matrix, so the result must hold the whole page to
        // canvas mapping, page offset included, to agree with PageToCanvasD.
        v.AppendPageToCanvas(m);
        for (const UCPoint &p : points) {
          SCOPED_TRACE(::testing::Message() << "rot " << rot << " mirror " << mirror[0] << mirror[1] << " scale "
                                            << s << " point " << p.x << "," << p.y);
          UCPointD c, back;
          v.PageToCanvasD(c, p.x, p.y);
          v.CanvasToPageD(back, c.x, c.y);
          // A rotation off the right angles is a matrix of rounded sines, inverted by its transpose.
          const double tolerance = rot % 90 ? 0.25 : 1e-6;
          EXPECT_NEAR(back.x, p.x, tolerance);
          EXPECT_NEAR(back.y, p.y, tolerance);
          const UCPointD viaMatrix = m.MultiplyPoint(UCPointD(p.x, p.y));
          EXPECT_NEAR(viaMatrix.x, c.x, 1e-6);
          EXPECT_NEAR(viaMatrix.y, c.y, 1e-6);
          // The integer path truncates twice; it stays within two canvas pixels of the exact one.
          UCPoint ci;
          v.PageToCanvas(ci, p.x, p.y);
          EXPECT_LE(std::fabs(ci.x - c.x), 2.0);
          EXPECT_LE(std::fabs(ci.y - c.y), 2.0);
          // The page's own points land inside the extent.
          if (p.x >= 0 && p.y >= 0 && p.x < 300 && p.y < 400) {
            EXPECT_GE(c.x, off.x - 1.0);
            EXPECT_LE(c.x, off.x + extent.cx + 1.0);
            EXPECT_GE(c.y, off.y - 1.0);
            EXPECT_LE(c.y, off.y + extent.cy + 1.0);
          }
          UCPoint w, page;
          v.PageToWindowPoint(w, p.x, p.y);
          v.WindowToPagePoint(page, w.x, w.y);
          // One window pixel spans 4096 / s page pixels, so the round trip can lose about that
          // many, plus one for rounding. At scale 32 this allows 129, at 2048 it allows 3, and at
          // 6144 the division gives 0 and leaves 1.
          const int slack = 4096 / s + 1;
          EXPECT_LE(std::abs(page.x - p.x), slack);
          EXPECT_LE(std::abs(page.y - p.y), slack);
        }
      }
}

TEST(PageViewGeometry, RotationMatrixRoundTripsAndPointsLeftOfThePage) {
  TestPage t(300, 400, 1, 1);
  CPageView &v = t.view;
  v.SetRotationValue(90);
  v.RecalcLayout();
  // The entries are fixed point with 4096 as 1.0: the cosine of 90 degrees gives the zeros and the
  // sine gives plus and minus 4096.
  const int32_t *m = v.GetToViewMatrix();
  EXPECT_EQ(m[0], 0);
  EXPECT_EQ(m[1], 4096);
  EXPECT_EQ(m[2], -4096);
  EXPECT_EQ(m[3], 0);
  EXPECT_TRUE(v.IsTransformed());
  UCPoint a, b;
  v.PageToCanvas(a, 0, 0);
  v.PageToCanvas(b, 10, 0);
  EXPECT_EQ(b.x, a.x);
  EXPECT_EQ(b.y, a.y + 10);  // right on the page is down on screen
  EXPECT_EQ(v.GetExtentSize().cx, 400);
  EXPECT_EQ(v.GetExtentSize().cy, 300);
  // Bounds of a turned rectangle hold all four corners; back on the page they give the rectangle.
  UCRect w, back, plain;
  v.PageToWindowBounds(w, UCRect(10, 20, 110, 70));
  // Converts the corners without sorting them. Under this turn window x falls as page y grows, so
  // top 20 lands to the right of bottom 70 and the rectangle comes out with right below left.
  v.PageToWindowRect(plain, UCRect(10, 20, 110, 70));
  EXPECT_EQ(w.Width(), 50) << w.left << " " << w.top << " " << w.right << " " << w.bottom;
  EXPECT_EQ(w.Height(), 100);
  EXPECT_LT(plain.right, plain.left);  // the plain corners cross over
  v.WindowToPageBounds(back, w);
  EXPECT_EQ(back, UCRect(10, 20, 110, 70)) << back.left << " " << back.top << " " << back.right << " " << back.bottom;

  v.SetRotationValue(0);
  v.SetScaleValue(4096);
  v.RecalcLayout();
  EXPECT_FALSE(v.IsTransformed());
  // At 2048 the halves are cut toward zero before doubling back: 7 becomes 3 and returns as 6,
  // while -3 becomes -1 and returns as -2. Rounding down would have given -4 there.
  struct Case {
    int scale, x, y, wantX, wantY;
  } cases[] = {
      {4096, 7, 13, 7, 13},   {4096, 0, 399, 0, 399}, {2048, 7, 13, 6, 12},
      {2048, 8, 1, 8, 0},     {2048, -3, -5, -2, -4}, {4096, -1, -1, -1, -1},
  };
  for (const Case &c : cases) {
    v.SetScaleValue(c.scale);
    v.RecalcLayout();
    UCPoint canvas, back;
    v.PageToCanvas(canvas, c.x, c.y);
    v.CanvasToPage(back, canvas.x, canvas.y);
    EXPECT_EQ(back.x, c.wantX) << c.scale << " " << c.x;
    EXPECT_EQ(back.y, c.wantY) << c.scale << " " << c.y;
  }
  v.SetScaleValue(4096);
  v.RecalcLayout();
  UCPoint left;
  v.PageToCanvas(left, -1, 0);
  // A point left of the page keeps its distance from the page offset, so it falls inside the
  // margin.
  EXPECT_EQ(left.x, v.GetPageOffset().x - 1);
}

TEST(PageViewGeometry, MarginsFollowTheViewRectangle) {
  TestPage t(300, 400, 1, 1);
  CPageView &v = t.view;
  v.RecalcLayout();
  // The margin is three quarters of the view's side less the scroll bar, rounded. With a 17 pixel
  // bar, a 400 pixel width gives 0.75 * 383 = 287.25, so 287.
  EXPECT_EQ(v.GetScrollMargin().cx, std::lround(0.75 * (400 - SB())));
  EXPECT_EQ(v.GetScrollMargin().cy, std::lround(0.75 * (300 - SB())));
  EXPECT_EQ(v.GetPageOffset().x, v.GetScrollMargin().cx);
  // Resizing the window changes the margins, and the layout has to be recalculated before they are
  // read again.
  MoveWindow(v, 0, 0, 800, 600, FALSE);
  v.RecalcLayout();
  EXPECT_EQ(v.GetScrollMargin().cx, std::lround(0.75 * (800 - SB())));
  EXPECT_EQ(v.GetScrollMargin().cy, std::lround(0.75 * (600 - SB())));
  // The page has a full margin on both sides, hence twice the margin at this 1:1 scale.
  EXPECT_EQ(v.GetCanvasWidth(), 300 + 2 * v.GetScrollMargin().cx);
  EXPECT_EQ(v.GetCanvasHeight(), 400 + 2 * v.GetScrollMargin().cy);
}

TEST(PageViewGeometry, TargetFrameStandsForThePageWhileOutsideIsHidden) {
  TestPage t;
  QVLayer *frame = t.Add(QVKIND_RASTER_V3);
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(frame);
  // Stops the test here if the layer is not a bitmap layer, since the pointer is used on the next
  // line.
  ASSERT_TRUE(bitmap);
  bitmap->SetFrameArea(UCRect(250, 350, 400, 500));
  CPageView &v = t.view;
  UCPoint o;
  UCSize s;
  v.GetPageSize(s);
  EXPECT_EQ(s, UCSize(300, 400));

  v.SetTargetLayer(frame);
  EXPECT_EQ(v.IsShowOutside(), 0);
  v.GetPageOriginAt(o, 600, 0);
  v.GetPageSize(s);
  EXPECT_EQ(o, UCPoint(250, 350));
  EXPECT_EQ(s, UCSize(50, 50));  // clipped to the page
  // The second argument is the resolution of the answer: half of 600 halves the origin, 250 to 125
  // and 350 to 175.
  v.GetPageOriginAt(o, 300, 0);
  EXPECT_EQ(o, UCPoint(125, 175));

  v.SetShowOutside(1, 0);
  v.GetPageOriginAt(o, 600, 0);
  v.GetPageSize(s);
  EXPECT_EQ(o, UCPoint(0, 0));
  EXPECT_EQ(s, UCSize(300, 400));
  // A last argument of 1 asks for the target's frame even while the outside is shown; with 0 the
  // same call gave the whole page above.
  v.GetPageOriginAt(o, 600, 1);
  v.GetPageSizeAt(s, 600, 1);
  EXPECT_EQ(o, UCPoint(250, 350));
  EXPECT_EQ(s, UCSize(50, 50));

  // A frame of a coarser layer is scaled by the exact ratio of the resolutions.
  frame->SetResolution(400);
  bitmap->SetFrameArea(UCRect(10, 20, 50, 60));
  // Frame areas are in the layer's own pixels, so at 600 over 400 the origin 10, 20 becomes 15, 30
  // and the 40 pixel sides become 60.
  v.GetPageOriginAt(o, 600, 1);
  v.GetPageSizeAt(s, 600, 1);
  EXPECT_EQ(o, UCPoint(15, 30));
  EXPECT_EQ(s, UCSize(60, 60));
  v.SetShowOutside(0, 0);
  UCRect r;
  v.GetPageRect(r);
  EXPECT_EQ(r, UCRect(15, 30, 75, 90));
}

TEST(PageViewGeometry, TheTargetAreaIsTheFrameCutToThePageElseTheWholePage) {
  TestPage t;
  QVLayer *frame = t.Add(QVKIND_RASTER_V3);
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(frame);
  ASSERT_TRUE(bitmap);
  // Past the page's left and bottom edges.
  bitmap->SetFrameArea(UCRect(-40, 350, 400, 500));
  CPageView &v = t.view;
  // The whole page answers when there is no target, or when the outside is shown and flag is 0.
  // Otherwise the frame is cut to 0..300 by 350..400, and at resolution 300 that gives origin 0,
  // 175 and size 150 by 25.
  struct Case {
    bool target;
    int outside, flag;
    double resolution;
    UCPoint origin;
    UCSize size;
  } cases[] = {
      {false, 0, 1, 600, {0, 0}, {300, 400}}, {true, 0, 0, 600, {0, 350}, {300, 50}},
      {true, 0, 1, 300, {0, 175}, {150, 25}}, {true, 1, 0, 600, {0, 0}, {300, 400}},
      {true, 1, 1, 600, {0, 350}, {300, 50}},
  };
  for (const Case &c : cases) {
    v.SetTargetLayer(c.target ? frame : nullptr);
    v.SetShowOutside(c.outside, 0);
    EXPECT_EQ(v.GetTargetOrigin(c.resolution, c.flag), c.origin) << c.target << c.outside << c.flag << c.resolution;
    EXPECT_EQ(v.GetTargetSize(c.resolution, c.flag), c.size) << c.target << c.outside << c.flag << c.resolution;
  }
  v.SetShowOutside(0, 0);
  v.SetTargetLayer(nullptr);
}

TEST(PageViewGeometry, LayerConversionsUseResolutionAndOffset) {
  TestPage t;
  QVLayer *l = t.Add(QVKIND_RASTER_V3);
  l->SetResolution(300);
  // Layer offsets are counted in their own units per inch. A sixtieth of an inch is o / 60 of
  // those units and 10 pixels at 600 per inch.
  const double o = t.page->GetPageInfo()->GetOffsetResolution();
  l->SetOffset(UCPoint(static_cast<int32_t>(o / 60), static_cast<int32_t>(o / 30)));  // 10, 20 page pixels
  CPageView &v = t.view;
  UCPoint p;
  // The offset comes off first, then the resolutions scale: (110 - 10) * 300 / 600 = 50 and (220 -
  // 20) * 300 / 600 = 100.
  v.PageToLayerPoint(p, 110, 220, l);
  EXPECT_EQ(p, UCPoint(50, 100));
  v.LayerToPagePoint(p, 50, 100, l);
  EXPECT_EQ(p, UCPoint(110, 220));
  UCPointD d;
  v.PageToLayerPointD(d, 111, 220, l);
  EXPECT_DOUBLE_EQ(d.x, 50.5);
  // A length has no position, so the offset plays no part: 101 halves to 50.5 and is cut to 50,
  // where the double version above keeps its half.
  EXPECT_EQ(v.PageToLayerLength(101, l), 50);
  UCMatrix2D m;
  v.GetLayerToPageMatrix(m, l);
  const UCPointD q = m.MultiplyPoint(UCPointD(50, 100));
  EXPECT_DOUBLE_EQ(q.x, 110);
  EXPECT_DOUBLE_EQ(q.y, 220);
  UCMatrix2D back;
  v.GetPageToLayerMatrix(back, l);
  const UCPointD r = back.MultiplyPoint(q);
  EXPECT_DOUBLE_EQ(r.x, 50);
  EXPECT_DOUBLE_EQ(r.y, 100);
}

TEST(PageViewGeometry, AnUnboundViewAnswersNothing) {
  TestPageView v;
  EXPECT_EQ(v.GetPageDocument(), nullptr);
  EXPECT_EQ(v.GetLayerArray(), nullptr);
  EXPECT_EQ(v.GetCurrentLayer(), nullptr);
  EXPECT_EQ(v.GetSelectArea(), nullptr);
  EXPECT_EQ(v.GetFloatingLayer(), nullptr);
  EXPECT_EQ(v.GetPreviewLayer(), nullptr);
  EXPECT_EQ(v.HasSelection(), 0);
  EXPECT_EQ(v.IsTransforming(), 0);
  // Starts away from zero so that the checks prove the calls write their output even without a
  // page.
  UCPoint o(5, 5);
  UCSize s(5, 5);
  v.GetPageOrigin(o);
  v.GetPageSize(s);
  EXPECT_EQ(o, UCPoint(0, 0));
  EXPECT_EQ(s, UCSize(0, 0));
  UCRect r(1, 2, 3, 4);
  v.GetPageRect(r);
  EXPECT_TRUE(r.IsRectEmpty());
  QVLayer *none = nullptr;
  UCPoint p;
  // Without a layer the integer conversions hand the point back unchanged, whereas
  // PageToLayerPointD below yields 0, 0.
  v.PageToLayerPoint(p, 7, 9, none);
  EXPECT_EQ(p, UCPoint(7, 9));
  v.LayerToPagePoint(p, 7, 9, none);
  EXPECT_EQ(p, UCPoint(7, 9));
  UCPointD d(3, 3);
  v.PageToLayerPointD(d, 7, 9, none);
  EXPECT_DOUBLE_EQ(d.x, 0);
  EXPECT_DOUBLE_EQ(d.y, 0);
  EXPECT_EQ(v.PageToLayerLength(12, none), 12);
  EXPECT_DOUBLE_EQ(v.LengthToPagePixels(2), 0);
  UCString name("x");
  EXPECT_EQ(v.GetUniqueLayerName(name), 0);
  EXPECT_EQ(v.PickFrameAt(UCPoint(1, 1), nullptr, 0), nullptr);
}

TEST(PageViewScale, ZoomLadderAndRenderScale) {
  const int32_t *none = nullptr;
  const int32_t defaults[PAGEVIEW_ZOOM_STEPS] = {32768, 16384, 8192, 6144, 4096, 2730, 2048,
                                                 1365,  1024,  512,  256,  128,  64,   32};
  // A zero ends a list shorter than PAGEVIEW_ZOOM_STEPS; it is not a scale to step to.
  const int32_t shortList[PAGEVIEW_ZOOM_STEPS] = {8192, 4096, 2048, 0};
  // A nonzero in steps to the next larger entry, zero to the next smaller, and a scale between
  // entries goes to its neighbour, so 5000 gives 6144 or 4096. The ends of a list hold: 2048 stays
  // when stepping down shortList. A scale already outside the list moves as on the default ladder,
  // 1024 down to 512 and 9000 up to 16384. A null list also gives the default steps.
  struct Case {
    const int32_t *list;
    int s, in, want;
  } cases[] = {
      {defaults, 4096, 1, 6144},   {defaults, 4096, 0, 2730},  {defaults, 32768, 1, 32768},
      {defaults, 32, 0, 32},       {defaults, 5000, 1, 6144},  {defaults, 5000, 0, 4096},
      {shortList, 1024, 1, 2048},  {shortList, 1024, 0, 512},  {shortList, 3000, 0, 2048},
      {shortList, 2048, 0, 2048},  {shortList, 9000, 1, 16384},  {shortList, 8192, 1, 8192},
      {none, 4096, 1, 6144},       {none, 16384, 1, 32768},    {none, 40000, 0, 32768},
      {none, 64, 0, 32},           {none, 1500, 0, 1365},
  };
  for (const Case &c : cases)
    EXPECT_EQ(CPageView::NextZoomScale(c.s, c.in, c.list), c.want) << c.s << " in " << c.in;
  EXPECT_EQ(CPageView::NextZoomScale(4096, 1), 6144);

  // Results are powers of two from 256 to 32768. Up to 4096 the scale rounds up, 2049 to 4096 and
  // 257 to 512; above it the scale rounds down, 8191 to 4096.
  const int quantised[][2] = {{4096, 4096}, {4095, 4096}, {2048, 2048}, {100, 256},   {40000, 32768},
                              {2049, 4096}, {8191, 4096}, {16384, 16384}, {257, 512}, {256, 256}};
  for (const auto &q : quantised) EXPECT_EQ(CPageView::QuantiseRenderScale(q[0]), q[1]) << q[0];
}

}  // namespace
