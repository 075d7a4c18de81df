/*
 * Tests the guide rulers through their public calls: snap directions, stored records, layout and
 * dragging, and what they paint. Records are written by Framed and read back by ReadFramed, in
 * both byte orders where that matters. The layout and drawing tests share a fixture whose page has
 * 16 ruler units to the pixel, so expected positions can be worked out by hand. Circle handles
 * exist only after a draw, so those tests draw before they drag.
 */
#include "core/frames/qvrulerguide.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/layers/qvrulerlayer.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/testsupport/bitmaptest.h"

namespace qvrulerguide_test {

// Writes through the ruler database rather than calling Write directly, so the bytes include what
// ReadRulerObject needs to pick the class.
QVBytes Framed(const QVRulerObject &r, uint32_t order) {
  auto ar = qvStoringArchive(order);
  QVRulerDataBase::WriteRulerObject(*ar, r);
  return qvStoredBytes(*ar);
}

// Takes ownership of the object that the database returns. Exceptions from a bad record pass
// through to the caller.
std::unique_ptr<QVRulerObject> ReadFramed(const QVBytes &bytes, uint32_t order) {
  auto ar = qvLoadingArchive(bytes, order);
  return std::unique_ptr<QVRulerObject>(QVRulerDataBase::ReadRulerObject(*ar));
}

// Degrees with y down, so straight up is -90. The result lies within -180 to 180, and callers must
// wrap it before comparing it with larger angles.
double Angle(const UCPointD &from, const UCPointD &to) {
  return std::atan2(to.y - from.y, to.x - from.x) * 180 / 3.14159265358979323846;
}

// A 1000 x 1000 pixel page at 600 dpi, shown at scale 1.
class Guides : public testing::Test {
 protected:
  // The view is built from the page's address, so page must stay declared before it. The page
  // measures 16000 ruler units each way, with its middle at 8000.
  Guides() { qvTestGeometry(page, 1000, 1000); }
  QVTestMain main;
  QVPageDocument page;
  QVFakePageView view{&page};
};

// Each row gives a ruler kind, an angle that only kind 5 uses, a point in pixels and the two
// directions expected. From the focus, (500, 700) lies 100 left and 100 down, which is 135
// degrees, with 315 opposite.
TEST(GuideSnap, DirectionsOfFocusAndParallelRulers) {
  struct Case {
    int kind;
    double angle;
    UCPoint p;
    double want0, want1;
  } cases[] = {
      // The focus at pixel (600, 600) at 600 dpi.
      {4, 0, {700, 600}, 0, 180},
      {4, 0, {600, 500}, 270, 90},
      {4, 0, {500, 700}, 135, 315},
      {5, 370, {0, 0}, 10, 190},
      {5, -90, {5, 5}, 270, 90},
      {5, 180, {5, 5}, 180, 0},
  };
  for (const Case &c : cases) {
    // No normalised angle is negative, so a value left unwritten shows up as a failure.
    double out[2] = {-1, -1};
    if (c.kind == 4) {
      QVRulerConcentrateV3 r;
      // Index 3 is deliberate: the focus ruler ignores the index and moves its only point.
      r.SetPoint(3, UCPointD(9600, 9600));
      r.GetSnapDegree(c.p, out, 600);
    } else {
      QVRulerParallelV3 r;
      r.SetAngle(c.angle);
      r.GetSnapDegree(c.p, out, 600);
    }
    EXPECT_NEAR(out[0], c.want0, 1e-9) << c.kind << " " << c.angle;
    EXPECT_NEAR(out[1], c.want1, 1e-9) << c.kind << " " << c.angle;
  }
  QVRulerSymmetry s;
  double untouched[2] = {7, 8};
  // The symmetry ruler must leave the caller's array alone, which the two distinct starting values
  // reveal.
  s.GetSnapDegree(UCPoint(1, 1), untouched, 600);
  EXPECT_EQ(untouched[0], 7);
  EXPECT_EQ(untouched[1], 8);
}

// Gives each kind values that differ from its defaults where it can, so that a field lost in the
// record shows after reading.
TEST(GuideRecord, EveryGuideKindRoundTripsInBothByteOrders) {
  auto focus = std::make_unique<QVRulerConcentrateV3>();
  focus->SetPoint(0, UCPointD(12.5, -3));
  focus->SelectVertex(0, 1);
  auto parallel = std::make_unique<QVRulerParallelV3>();
  parallel->SetAngle(33.25);
  auto emitter = std::make_unique<QVRulerFreeEmit>();
  for (int i = 0; i < 3; ++i) emitter->AddVertex(UCPointD(10 * i, 5 + i));
  auto circles = std::make_unique<QVRulerCircles>();
  circles->SetPoint(0, UCPointD(900, 800));
  circles->SetFlatness(0.5);
  circles->SetScale(1.5);
  circles->SetRadius(3200);
  circles->SetRotation(30);
  circles->SetCirclesType(1);
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 1000, 1000);
  QVFakePageView view(&page);
  auto symmetry = std::make_unique<QVRulerSymmetry>();
  // The rays can be laid out only with a view, which is why this test builds a page as well.
  symmetry->ResetPosition(&view, 1, 5);
  symmetry->SelectVertex(2, 1);
  const QVRulerObject *rulers[] = {focus.get(), parallel.get(), emitter.get(), circles.get(), symmetry.get()};
  for (const QVRulerObject *r : rulers)
    for (uint32_t order : {4u, 8u}) {
      SCOPED_TRACE(testing::Message() << "kind " << r->GetType() << " order " << order);
      const QVBytes bytes = Framed(*r, order);
      auto back = ReadFramed(bytes, order);
      ASSERT_TRUE(back);
      EXPECT_EQ(back->GetType(), r->GetType());
      // Stops here on a mismatch, because the loop below uses the original's count to index the
      // copy.
      ASSERT_EQ(back->GetVertexCount(), r->GetVertexCount());
      for (int i = 0; i < r->GetVertexCount(); ++i) {
        EXPECT_EQ(back->GetPoint(i), r->GetPoint(i));
        EXPECT_EQ(back->IsVertexSelected(i), r->IsVertexSelected(i));
      }
      // Writing the copy again and comparing bytes also covers stored fields that the checks above
      // do not read. The parallel ruler has no vertices, so for it the loop above checks nothing.
      EXPECT_EQ(Framed(*back, order), bytes);
    }
  // The values particular to a kind are not reachable through the base class, so they are read
  // back after a cast.
  auto back = ReadFramed(Framed(*circles, 8), 8);
  auto *c = dynamic_cast<QVRulerCircles *>(back.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetFlatness(), 0.5);
  EXPECT_EQ(c->GetScale(), 1.5);
  EXPECT_EQ(c->GetRadius(), 3200);
  EXPECT_EQ(c->GetRotation(), 30);
  EXPECT_EQ(c->GetCirclesType(), 1u);
  auto backParallel = ReadFramed(Framed(*parallel, 4), 4);
  EXPECT_EQ(dynamic_cast<QVRulerParallelV3 &>(*backParallel).GetAngle(), 33.25);
  auto backSymmetry = ReadFramed(Framed(*symmetry, 4), 4);
  EXPECT_EQ(dynamic_cast<QVRulerSymmetry &>(*backSymmetry).GetSymmetryMode(), 1);
}

// Edits a valid record in place, so that the count is the only thing wrong with it.
TEST(GuideRecord, SymmetryCountsBeyondTheTwelveGuidesAreRefused) {
  QVRulerSymmetry r;
  const QVBytes good = Framed(r, 4);
  // The symmetry section's count follows its mode, 248 bytes before the end of the record.
  const size_t count = good.size() - (12 * 20 + 4);
  // One more than the table holds, a negative count, and the largest signed value.
  for (int32_t bad : {13, -1, 0x7FFFFFFF}) {
    QVBytes bytes = good;
    std::memcpy(&bytes[count], &bad, 4);
    try {
      ReadFramed(bytes, 4);
      // Reached only if reading did not throw. A try block is used instead of EXPECT_THROW so that
      // the error code can be checked too.
      ADD_FAILURE() << bad;
    } catch (const UCException &e) {
      EXPECT_EQ(e.GetErrorCode(), UC_ERR_FILE_FORMAT) << bad;
    }
  }
  // Cut inside the guides.
  QVBytes cut(good.begin(), good.end() - 40);
  // Forty bytes are two guides, so the count is still valid but the data runs out while the guides
  // are being read.
  EXPECT_THROW(ReadFramed(cut, 4), UCException);
}

// Covers the starting layouts and the limits on the number of rays.
TEST_F(Guides, FirstLayoutsOfFreeEmitAndSymmetryRulers) {
  QVRulerFreeEmit emitter;
  emitter.ResetPosition(&view);
  // The page's middle in ruler space, and a guide going down from it by quarters of its height.
  ASSERT_EQ(emitter.GetVertexCount(), 3);
  // The quarter is 16000 / 4 = 4000, so the vertices lie at y 8000, 12000 and 16000.
  EXPECT_EQ(emitter.GetPoint(0), UCPointD(8000, 8000));
  EXPECT_EQ(emitter.GetPoint(1), UCPointD(8000, 12000));
  EXPECT_EQ(emitter.GetPoint(2), UCPointD(8000, 16000));

  QVRulerSymmetry fresh;
  EXPECT_EQ(fresh.GetVertexCount(), 0);
  fresh.ResetPosition(&view);
  ASSERT_EQ(fresh.GetVertexCount(), 3);
  EXPECT_NEAR(fresh.GetPoint(1).x, 8000, 1e-9);
  EXPECT_NEAR(fresh.GetPoint(1).y, 7000, 1e-9);  // straight up

  // Mode 1 clamps to 2..12, so 20 becomes 12 and 1 becomes 2. Mode 0 allows 2 or 4, and 3 falls
  // back to 2.
  struct Case {
    int mode, count, rays;
  } cases[] = {{1, 20, 12}, {1, 1, 2}, {1, 7, 7}, {0, 3, 2}, {0, 4, 4}};
  for (const Case &c : cases) {
    QVRulerSymmetry r;
    r.ResetPosition(&view, c.mode, c.count);
    EXPECT_EQ(r.GetSymmetricCount(), c.rays) << c.mode << " " << c.count;
    // Evenly spaced, at 1000 units from the centre.
    for (int i = 0; i < c.rays; ++i) {
      // Expected angles start straight up and can pass 180, while Angle cannot. For ray 11 of 12
      // the target is 240 and Angle gives -120, so the loop adds one turn.
      const double want = -90 + 360.0 * i / c.rays;
      double got = Angle(r.GetPoint(0), r.GetPoint(i + 1));
      while (got < want - 180) got += 360;
      EXPECT_NEAR(got, want, 1e-6) << c.count << " ray " << i;
      EXPECT_NEAR(std::hypot(r.GetPoint(i + 1).x - 8000, r.GetPoint(i + 1).y - 8000), 1000, 1e-6);
    }
  }
}

TEST_F(Guides, SymmetryRaysTurnTogetherAndFollowTheCentre) {
  QVRulerSymmetry r;
  // Before ResetPosition there are no rays to turn, so the call reports that nothing was done.
  EXPECT_EQ(r.HorzRulerLine(&view), 0);
  r.ResetPosition(&view, 1, 4);
  // Guide 0 is straight above the centre, so the centre is seen at 90 degrees from it, and the
  // method adds another 90.
  EXPECT_NEAR(r.GetSymmetryAngle(), 180, 1e-9);
  // Guide 1 (pointing right) dragged down to the right by 45 degrees.
  r.SelectVertex(2, 1);
  // The drag takes the ray's end from (9000, 8000) to (9000, 9000), which is 45 degrees; the
  // others follow at quarter turns, putting guide 0 at -45.
  r.SelectOffset(&view, UCPointD(0, 1000), 0, nullptr, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(std::fmod(Angle(r.GetPoint(0), r.GetPoint(i + 1)) + 720, 360), std::fmod(-45 + 90 * i + 720, 360), 1e-6);
  // The ray is deselected first, so that the next drag acts on the centre alone.
  r.SelectVertex(2, 0);
  r.SelectVertex(0, 1);
  const UCPointD before = r.GetPoint(3);
  // Moving the centre carries the rays along by the same offset, so their directions do not
  // change.
  r.SelectOffset(&view, UCPointD(100, -50), 0, nullptr, 0);
  EXPECT_EQ(r.GetPoint(0), UCPointD(8100, 7950));
  EXPECT_EQ(r.GetPoint(3), UCPointD(before.x + 100, before.y - 50));
  r.SelectVertex(0, 0);
  // Guide 0 now points right, back at 1000 units from the centre.
  EXPECT_EQ(r.HorzRulerLine(&view), 1);
  EXPECT_NEAR(r.GetPoint(1).y, r.GetPoint(0).y, 1e-9);
  EXPECT_NEAR(r.GetPoint(1).x, r.GetPoint(0).x + 1000, 1e-9);
}

TEST_F(Guides, DeletingGuidesKeepsTheUnselectedRaysDirection) {
  QVRulerSymmetry r;
  r.ResetPosition(&view, 1, 4);
  // Guide 3 (pointing left) deleted: the twelve-slot table's unused slots must not decide.
  r.SelectVertex(4, 1);
  // The four rays point up, right, down and left. With the left one selected, guide 0 is free to
  // keep its direction, so the new layout still starts straight up at (8000, 7000).
  r.SetSymmetricCount(&view, 3);
  EXPECT_EQ(r.GetSymmetricCount(), 3);
  EXPECT_NEAR(r.GetPoint(1).x, 8000, 1e-6);
  EXPECT_NEAR(r.GetPoint(1).y, 7000, 1e-6);
  // Runs past the new count of 3 to cover the centre and all twelve slots.
  for (int i = 0; i <= 12; ++i) EXPECT_EQ(r.IsVertexSelected(i), 0) << i;
}

TEST_F(Guides, CirclesHaveHandlesOnceDrawn) {
  QVRulerCircles r;
  r.ResetPosition(&view);
  // Only the centre exists so far; the four handles are added by the first draw.
  EXPECT_EQ(r.GetVertexCount(), 1);
  QVRuler ruler;
  ruler.SetPageResolution(600);
  QVBitmap b = qvFilledBitmap(1000, 1000, 32, 0xFF);
  ruler.DrawObject(&view, &b, &r, 255, 0, 0);
  ASSERT_EQ(r.GetVertexCount(), 5);
  // Handles at 0, 90, 180 and 270 degrees of the reference ellipse (radius 6400, y down).
  const UCPointD want[4] = {{14400, 8000}, {8000, 1600}, {1600, 8000}, {8000, 14400}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(r.GetPoint(i + 1).x, want[i].x, 1e-6) << i;
    EXPECT_NEAR(r.GetPoint(i + 1).y, want[i].y, 1e-6) << i;
  }

  // Handle 1 (second axis, 4800 from the centre after the drag) becomes handle 0.
  r.SelectVertex(2, 1);
  // The handle moves from y 1600 to 3200, so its distance from the centre at 8000 shrinks from
  // 6400 to 4800.
  r.SelectOffset(&view, UCPointD(0, 1600), 0, nullptr, 0);
  EXPECT_EQ(r.GetScale(), 1.0);  // distance of the former handle 0 over the radius
  EXPECT_EQ(r.IsVertexSelected(1), 1);
  EXPECT_EQ(r.IsVertexSelected(2), 0);
  EXPECT_NEAR(r.GetPoint(1).y, 3200, 1e-6);
  EXPECT_NEAR(r.GetPoint(3).y, 12800, 1e-6);  // the opposite handle mirrors the drag
  // The new first axis points straight up, which is 270 degrees with y down.
  EXPECT_NEAR(r.GetRotation(), 270, 1e-6);
  EXPECT_NEAR(r.GetFlatness(), 4800.0 / 6400, 1e-9);
}

// Each row makes one divisor zero: the radius, the flatness, or the distance from a handle to the
// centre.
TEST_F(Guides, ZeroDivisorsKeepTheirValues) {
  struct Case {
    const char *name;
    double radius, flatness;
    UCPointD drag;
    int handle, secondOnCentre;
  } cases[] = {
      {"radius 0", 0, 1, {0, 10}, 2, 0},
      {"flatness 0", 6400, 0, {0, 10}, 2, 0},
      {"handle on the centre", 6400, 1, {10, 0}, 1, 1},
  };
  for (const Case &c : cases) {
    QVRulerCircles r;
    r.ResetPosition(&view);
    QVRuler ruler;
    ruler.SetPageResolution(600);
    QVBitmap b = qvFilledBitmap(1000, 1000, 32, 0xFF);
    // Drawn with a normal radius first, so that the handles exist at distinct places before the
    // zero values are set.
    r.SetRadius(6400);
    ruler.DrawObject(&view, &b, &r, 255, 0, 0);
    r.SetRadius(c.radius);
    r.SetFlatness(c.flatness);
    if (c.secondOnCentre) r.SetPoint(2, r.GetPoint(0));
    r.SelectVertex(c.handle, 1);
    r.SelectOffset(&view, c.drag, 0, nullptr, 0);
    // The second drag starts from whatever the first left behind, so a bad value stored then would
    // spread here.
    r.SelectOffset(&view, c.drag, 0, nullptr, 0);
    EXPECT_TRUE(std::isfinite(r.GetScale())) << c.name;
    EXPECT_TRUE(std::isfinite(r.GetFlatness())) << c.name;
    EXPECT_TRUE(std::isfinite(r.GetRotation())) << c.name;
  }
}

// Mode 1 must give a closed curve ruler, mode 0 a straight-line ruler with more vertices.
TEST_F(Guides, SampleCircleIsAClosedCurveOfThirtyTwoVertices) {
  QVRulerCircles r;
  r.SetPoint(0, UCPointD(1000, 1000));
  r.SetRadius(100);
  // The caller owns the returned ruler, hence the smart pointer.
  std::unique_ptr<QVRulerObject> curve(r.CreateSampleCircle(&view, 1));
  ASSERT_TRUE(curve);
  EXPECT_EQ(curve->GetType(), 1);
  EXPECT_EQ(curve->IsClosed(), 1);
  ASSERT_EQ(curve->GetVertexCount(), 32);
  // Walked from the far end of the first axis, by truncated 11.25 degree steps.
  EXPECT_NEAR(curve->GetPoint(0).x, 900, 1e-9);
  // 360 / 32 is 11.25, truncated to 11 degrees, which puts the second vertex at about x 901.8.
  EXPECT_NEAR(curve->GetPoint(1).x, 1000 - 100 * std::cos(11 * 3.14159265358979323846 / 180), 1e-9);
  std::unique_ptr<QVRulerObject> line(r.CreateSampleCircle(&view, 0));
  ASSERT_TRUE(line);
  EXPECT_EQ(line->GetType(), 0);
  EXPECT_GT(line->GetVertexCount(), 32);
}

TEST_F(Guides, GuidesFadeWhileTheViewSnapsToAnotherOfTheirKind) {
  QVLayer *layer = qvAddLayer(page, QVKIND_RULER, 0, "rulers");
  ASSERT_TRUE(layer);
  auto *target = new QVRulerConcentrateV3;
  target->SetSnapThis(1);
  // Multiplying by 16 turns pixels into ruler units, so the two focuses are at pixels (200, 200)
  // and (600, 600).
  target->SetPoint(0, UCPointD(200 * 16, 200 * 16));
  auto *other = new QVRulerConcentrateV3;
  other->SetPoint(0, UCPointD(600 * 16, 600 * 16));
  static_cast<QVRulerLayer *>(layer)->AddRulerObject(target);
  static_cast<QVRulerLayer *>(layer)->AddRulerObject(other);
  page.GetLayerArray()->SetCurrentLayer(layer, 0, 1);
  QVRuler ruler;
  ruler.SetPageResolution(600);
  ruler.SetColor(0x000000);
  // The opacity the focus star is drawn with, read from an empty overlay bitmap.
  auto opacity = [&](QVRulerObject *r) {
    // Starting from zero alpha, the highest alpha found after drawing is that of the star itself.
    QVBitmap b = qvFilledBitmap(1000, 1000, 32, 0);
    ruler.DrawObject(&view, &b, r, 255, 0, 0);
    int most = 0;
    for (int y = 0; y < 1000; ++y)
      for (int x = 0; x < 1000; ++x) most = std::max(most, int(qvPixelAt(b, x, y)[3]));
    return most;
  };
  EXPECT_EQ(opacity(other), 255);
  view.SetSnap(1);
  view.SetSnapMode(QVSNAP_RULER_PARALLEL);
  EXPECT_EQ(opacity(other), 255) << "another kind's bit";
  view.SetSnapMode(QVSNAP_RULER_CONCENTRATE);
  // The snap mode now matches this kind and the other ruler is the target, so 255 is halved to
  // 127.
  EXPECT_EQ(opacity(other), 127);
  EXPECT_EQ(opacity(target), 255) << "the target itself";
}

// One bitmap serves several draws, so the helper clears it each time and each check sees a single
// ruler.
TEST_F(Guides, ViewDrawingOfParallelSymmetryAndFreeEmitRulers) {
  QVRuler ruler;
  ruler.SetPageResolution(600);
  ruler.SetSelectColor(0xFF0000FFu);
  QVBitmap b = qvFilledBitmap(800, 600, 32, 0);
  auto draw = [&](QVRulerObject &r, uint32_t alpha) {
    std::memset(b.GetBaseAddress(), 0, size_t(b.GetRowBytes()) * 600);
    ruler.DrawObject(&view, &b, &r, alpha, 0, 0);
  };

  // Three lines 10 view pixels apart through the middle of the 800 x 600 view, kept for hit tests.
  QVRulerParallelV3 parallel;
  draw(parallel, 255);
  ASSERT_EQ(parallel.GetDrawLineCount(), 3);
  for (int i = 0; i < 3; ++i) {
    UCPointD a, b;
    ASSERT_TRUE(parallel.GetDrawLine(i, a, b));
    // The view's middle row is 300, so the lines lie at 310, 300 and 290 pixels, times 16 in ruler
    // units. At angle 0 the arithmetic is exact, which allows an exact comparison.
    EXPECT_EQ(a.y, (310 - 10 * i) * 16.0) << i;
    EXPECT_EQ(b.y, a.y);
  }

  QVRulerSymmetry symmetry;
  symmetry.ResetPosition(&view, 1, 4);
  symmetry.SelectVertex(2, 1);  // the ray to the right
  draw(symmetry, 100);
  EXPECT_EQ(symmetry.GetDrawLineCount(), 4);

  // The selected ray keeps its own colour word; the others take the layer's opacity.
  auto across = [&](int x) {
    // The centre is at pixel row 500, and the six rows around it catch the horizontal rays
    // whichever rows their width covers.
    int most = 0;
    for (int y = 498; y <= 503; ++y) most = std::max(most, int(qvPixelAt(b, x, y)[3]));
    return most;
  };
  // Column 700 crosses the selected right-hand ray and column 300 the unselected left-hand one,
  // which shows the layer's alpha of 100.
  EXPECT_EQ(across(700), 255);
  EXPECT_EQ(across(300), 100);

  QVRulerFreeEmit emitter;
  // Two vertices are one short of what the ruler needs, so nothing may be painted.
  emitter.AddVertex(UCPointD(1600, 1600));
  emitter.AddVertex(UCPointD(3200, 1600));
  draw(emitter, 255);
  for (int y = 0; y < 600; y += 2)
    for (int x = 0; x < 800; x += 2) ASSERT_EQ(qvPixelAt(b, x, y)[3], 0) << "fewer than three vertices";
}

// Compares the page's white width with the focus at its middle and far to the right.
TEST_F(Guides, AFocusOffThePageShrinksItsThumbnail) {
  // The white page's width along the thumbnail's middle row.
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  // Row 60 stays clear of the focus cross, whose arms reach 20 pixels either side of row 100 when
  // the focus is at the middle.
  auto pageWidth = [&](const UCPointD &focus) {
    QVRulerConcentrateV3 r;
    r.SetPoint(0, focus);
    QVTestImage image = qvTestImage(32, 200, 200, 72);
    r.RenderThisThumbnail(image.get(), page.GetPageInfo(), 0xFF000000u, 1);
    int white = 0;
    for (int x = 0; x < 200; ++x) white += (qvTestPixel(image.get(), x, 60) & 0xFFFFFF) == 0xFFFFFF;
    return white;
  };
  // 60000 units is pixel 3750, far beyond the 1000-pixel page, so the scale must drop to bring it
  // into the image.
  const int inside = pageWidth(UCPointD(8000, 8000)), outside = pageWidth(UCPointD(60000, 8000));
  EXPECT_GT(inside, 150);
  EXPECT_LT(outside, inside / 2);
}

}  // namespace qvrulerguide_test
