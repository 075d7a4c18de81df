/*
 * Checks ruler collections and frame drawing with small polygons whose results can be worked out
 * by hand. Poly builds a loose ruler, and Mixin supplies a function object with a ruler layer;
 * tests pass rulers in with release() and then ask for counts, extents and widths. The drawing
 * tests send outlines either to a stroke sampler, whose store is then inspected, or to a 2-bit
 * image, which is read back or compared with a golden picture. Ruler vertices are in units of 9600
 * to the inch, while the line drawing calls take points in pixels.
 */
#include "core/frames/qvrulerfunction.h"

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/vector/qvvectorizev4.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "platform/win/testsupport/goldenimage.h"

namespace qvrulerfunction_test {

// The caller owns the result until release() passes it to AddRulerObject. An empty point list
// gives a ruler that carries just its kind, closing and line settings, which suits the drawing
// calls that receive their outline as a separate array.
std::unique_ptr<QVRulerObject> Poly(std::vector<UCPointD> points, int closed = 1, int kind = 0) {
  auto o = std::make_unique<QVRulerObject>(kind);
  for (const UCPointD &p : points) o->AddVertex(p);
  o->SetClosed(closed);
  return o;
}

// Creates the ruler layer up front, so tests can add objects at once. A plain QVRulerFunction is
// used where the layer has to come from ReadSelf or stay absent.
struct Mixin : QVRulerFunction {
  Mixin() { CreateRulerObject(600); }
};

TEST(RulerFunction, ConvexFrames) {
  struct Case {
    const char *name;
    std::vector<UCPointD> points;
    int convex;
    UCPointD crossing;
  } cases[] = {
      {"square", {{0, 0}, {100, 0}, {100, 100}, {0, 100}}, 1, {}},
      {"triangle", {{0, 0}, {100, 0}, {50, 80}}, 1, {}},
      // The line through the edge from (100, 50) to (50, 50) meets the last edge at (0, 50).
      {"L", {{0, 0}, {100, 0}, {100, 50}, {50, 50}, {50, 100}, {0, 100}}, 0, {0, 50}},
      // Only the last vertex is reflex: the line through edge 2-3 crosses edge 0-1.
      {"last reflex", {{0, 0}, {100, 0}, {100, 100}, {60, 40}}, 0, {100.0 / 3, 0}},
  };
  for (const Case &c : cases) {
    auto o = Poly(c.points);
    // (-1, -1) is none of the expected crossings, so a concave case passes only if the call writes
    // x. In the last case edge 2-3 has slope 60 / 40, so from (60, 40) it reaches y = 0 at 60 - 40
    // / 1.5 = 100 / 3.
    UCPointD x(-1, -1);
    EXPECT_EQ(QVRulerFunction::IsRulerConvex(o.get(), &x), c.convex) << c.name;
    if (!c.convex) {
      EXPECT_NEAR(x.x, c.crossing.x, 1e-9) << c.name;
      EXPECT_NEAR(x.y, c.crossing.y, 1e-9) << c.name;
    }
  }
}

TEST(RulerFunction, KindsCountAndWidthsAverage) {
  Mixin m;
  // The mode defaults to 1 because the average width depends on it, as the mode 2 ruler further
  // down shows.
  auto add = [&](int kind, double mm, int tail = 0, uint32_t mode = 1) {
    auto o = std::make_unique<QVRulerObject>(kind);
    o->AddVertex(UCPointD(0, 0));
    o->AddVertex(UCPointD(10, 0));
    o->SetLineWidth(UCLength(mm, 2, 600));
    o->SetTail(tail);
    o->SetDrawMode(mode);
    return m.AddRulerObject(o.release());
  };
  add(0, 1);
  add(1, 3);
  add(0, 9, 1);  // a tail counts for neither
  // Both queries give 3: kinds 0 and 1 are counted together, tail included, whereas GetTypeRuler
  // below separates them and returns the single kind 1 object.
  EXPECT_EQ(m.GetTypeRulerCount(1), 3);
  EXPECT_EQ(m.GetTypeRulerCount(0), 3);
  UCTArray<QVRulerObject *> ones;
  m.GetTypeRuler(ones, 1);
  ASSERT_EQ(ones.GetSize(), 1);
  EXPECT_EQ(ones[0]->GetType(), 1);
  // The tail's 9 is left out of both figures, so the maximum is 3 and the average (1 + 3) / 2 = 2.
  EXPECT_DOUBLE_EQ(m.GetLineWidthMax().GetAs(2), 3);
  EXPECT_DOUBLE_EQ(m.GetLineWidthAverage().GetAs(2), 2);
  QVRulerObject *vanish = QVRuler::CreateRulerObject(6);
  vanish->SetLineWidth(UCLength(5, 2, 600));
  vanish->SetDrawMode(1);
  m.AddRulerObject2(vanish);
  EXPECT_DOUBLE_EQ(m.GetLineWidthMax().GetAs(2), 5);
  // Had the 5 entered the average, it would be (1 + 3 + 5) / 3 = 3.
  EXPECT_DOUBLE_EQ(m.GetLineWidthAverage().GetAs(2), 2) << "a perspective ruler counts for the maximum only";
  add(10, 7, 0, 2);  // fill only
  EXPECT_DOUBLE_EQ(m.GetLineWidthAverage().GetAs(2), 2);

  // A collection holding nothing but a tail has no width to report, so the maximum falls back to
  // 0.
  Mixin tails;
  auto *t = new QVRulerObject(0);
  t->SetTail(1);
  tails.AddRulerObject2(t);
  EXPECT_EQ(tails.GetLineWidthMax().GetAs(2), 0);
}

TEST(RulerFunction, InsidePageCountsTheRightEdge) {
  // Declared before the page, so it is destroyed after it.
  QVTestMain main;
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  page.GetPageInfo()->SetWidth(UCLength(1, 3, 600));
  page.GetPageInfo()->SetHeight(UCLength(1, 3, 600));
  // The page is 9600 ruler units a side. A vertex at 9601 still passes the strict form, and 9601.5
  // no longer does.
  auto o = Poly({{0, 0}, {9600, 9600}, {9601, 0}});
  EXPECT_EQ(QVRulerFunction::IsInsidePage(&page, o.get(), 1), 1) << "the edge lies one unit beyond the page";
  o->GetPointDirect(2)->x = 9601.5;
  EXPECT_EQ(QVRulerFunction::IsInsidePage(&page, o.get(), 1), 0);
  // With 0 as the last argument the same triangle is accepted although vertex 2 lies outside, so
  // one stray vertex does not decide the answer here.
  EXPECT_EQ(QVRulerFunction::IsInsidePage(&page, o.get(), 0), 1);
  // With no vertices there is nothing that could lie outside, so even the strict form answers 1.
  QVRulerObject empty(0);
  EXPECT_EQ(QVRulerFunction::IsInsidePage(&page, &empty, 1), 1);
}

TEST(RulerFunction, AddingNormalisesClosedFramesAndKeepsTheSelection) {
  Mixin m;
  // Clockwise on the page with the top-left corner as vertex 2.
  QVRulerObject *given = Poly({{100, 100}, {0, 100}, {0, 0}, {100, 0}}).release();
  // The selection is set before the ruler is added, because whatever object ends up in the layer
  // has to take this state over.
  m.GetRuler()->GetDataBase()->SelectObject(given, 1);
  // The layer may keep an adjusted copy instead of the given object, so the test goes on with the
  // returned pointer and does not touch given again.
  QVRulerObject *stored = m.AddRulerObject(given);
  ASSERT_EQ(m.GetRulerCount(), 1);
  EXPECT_EQ(m.GetRulerObject(0), stored);
  EXPECT_EQ(stored->GetPoint(0), UCPointD(0, 0));
  EXPECT_EQ(stored->GetPoint(1), UCPointD(100, 0));
  EXPECT_TRUE(stored->IsSelected());
  // The corners reach 100, and the extent ends at 101 because the right and bottom of the
  // rectangle are exclusive.
  EXPECT_EQ(m.GetRulerExtent(), UCRect(0, 0, 101, 101));
  // Anticlockwise runs are turned round; open rulers stay as given.
  QVRulerObject *ccw = m.AddRulerObject(Poly({{0, 0}, {0, 50}, {50, 50}, {50, 0}}).release());
  // The given order went down the left side first. Once turned round, vertex 1 is the corner's
  // neighbour along the top.
  EXPECT_EQ(ccw->GetPoint(1), UCPointD(50, 0));
  QVRulerObject *open = Poly({{9, 9}, {1, 1}}, 0).release();
  EXPECT_EQ(m.AddRulerObject(open), open);
  EXPECT_EQ(m.GetCloseRulerCount(), 2);
  EXPECT_EQ(m.GetNonCloseRulerCount(), 1);
  EXPECT_EQ(m.DeleteRulerObject(open), 1);
  EXPECT_EQ(m.IsContainThisRuler(open), 0);
}

TEST(RulerFunction, TheSectionReadsBackAtAnotherResolution) {
  Mixin m;
  m.GetRuler()->SetColor(0x123456);
  m.AddRulerObject(Poly({{0, 0}, {960, 0}, {960, 960}}).release());
  m.AddRulerObject(Poly({{5, 5}, {50, 5}}, 0, 1).release());
  auto ar = qvStoringArchive(8);
  m.WriteSelf(*ar);
  QVRulerFunction back;
  // The object read into starts without a ruler layer and gets it here. The resolution comes from
  // the argument, 350 instead of the writer's 600, while the vertices keep their stored units, so
  // the extents agree.
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar), 8), 350);
  ASSERT_EQ(back.GetRulerCount(), 2);
  EXPECT_EQ(back.GetRuler()->GetPageResolution(), 350);
  EXPECT_EQ(back.GetRuler()->GetColor(), 0x123456u);
  EXPECT_EQ(back.GetRulerObject(1)->GetType(), 1);
  EXPECT_EQ(back.GetRulerExtent(), m.GetRulerExtent());
  UCRect page;
  back.GetExtentRect(page);
  // The extent of 961 units shrinks to pixels at the new resolution: 961 * 350 / 9600 is just over
  // 35.
  EXPECT_EQ(page, UCRect(0, 0, 35, 35));
  QVRulerFunction none;
  auto empty = qvStoringArchive(4);
  none.WriteSelf(*empty);
  EXPECT_TRUE(qvStoredBytes(*empty).empty());
}

std::vector<QVRulerObject *> g_deleted;
// The callback has no context argument, so it records into a global that the test clears
// beforehand. The stored pointers are merely counted.
void OnDel(QVRulerObject *o) { g_deleted.push_back(o); }

TEST(RulerFunction, SyncingLeavesOnlyCopiesOfTheSource) {
  Mixin source, target;
  source.AddRulerObject(Poly({{0, 0}, {10, 0}}, 0).release());
  for (int i = 0; i < 3; ++i) target.AddRulerObject(Poly({{0, 0}, {5.0 + i, 0}}, 0).release());
  g_deleted.clear();
  // Installed after the three additions, so what it records comes from SyncRuler dropping the
  // target's old rulers.
  target.GetRuler()->GetDataBase()->SetDelCallback(OnDel);
  source.SyncRuler(target);
  EXPECT_EQ(g_deleted.size(), 3u);
  ASSERT_EQ(target.GetRulerCount(), 1);
  // Equal vertices at a different address show that the target got a copy and does not share the
  // source's object.
  EXPECT_NE(target.GetRulerObject(0), source.GetRulerObject(0));
  EXPECT_EQ(target.GetRulerObject(0)->GetPoint(1).x, 10);
}

TEST(RulerFunction, ClosedFramesContainPointsByTheWindingRule) {
  Mixin m;
  m.AddRulerObject(Poly({{0, 0}, {100, 0}, {100, 100}, {0, 100}}).release());
  m.AddRulerObject(Poly({{200, 0}, {300, 0}, {300, 100}}, 0).release());  // open: ignored
  EXPECT_EQ(m.IsInsideClosedRuler(UCPoint(50, 50)), 1);
  EXPECT_EQ(m.IsInsideClosedRuler(UCPoint(150, 50)), 0);
  // If the open ruler were treated as closed, this point would be inside it: the slanted side runs
  // along y = x - 200 and is at 80 for x = 280.
  EXPECT_EQ(m.IsInsideClosedRuler(UCPoint(280, 50)), 0);
}

// Frame lines.

TEST(FrameLine, OffsetPolygons) {
  const UCPointD square[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  UCPointD out[4];
  UCRect box;
  // A mitred right angle moves by the distance on both axes, about 14.1 in a straight line. A
  // positive distance grows this clockwise square.
  QVRulerFunction::GetDoubleLinePoint(square, 4, 10, 1, out, box);
  const UCPointD want[4] = {{-10, -10}, {110, -10}, {110, 110}, {-10, 110}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(out[i].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(out[i].y, want[i].y, 1e-9) << i;
  }
  EXPECT_EQ(box, UCRect(-10, -10, 111, 111));
  // Unmitred, a corner moves by the distance itself.
  QVRulerFunction::GetDoubleLinePoint(square, 4, 10, 0, out, box);
  EXPECT_NEAR(std::hypot(out[0].x, out[0].y), 10, 1e-9);
  // A spike of under 3 degrees is held to 20 times the distance.
  const UCPointD spike[3] = {{0, 0}, {1000, 10}, {0, 20}};
  // The half angle at the tip has a sine of about 0.01, so a full mitre would reach 2 / 0.01 =
  // 200. The limit holds it to 20 * 2 = 40.
  QVRulerFunction::GetDoubleLinePoint(spike, 3, 2, 1, out, box);
  EXPECT_NEAR(std::hypot(out[1].x - 1000, out[1].y - 10), 40, 1e-9);
  const UCPoint ints[4] = {{0, 0}, {100, 0}, {100, 100}, {0, 100}};
  UCPoint iout[4];
  QVRulerFunction::GetDoubleLinePoint(ints, 4, 10, 1, iout, box);
  EXPECT_EQ(iout[2], UCPoint(110, 110));
}

// A vector layer's stroke store at 600 dpi.
struct Sampled {
  // Member order matters: the search points at the store and the layer at both, so they are built
  // after what they refer to and destroyed before it.
  QVVec4DataBase store{nullptr};
  QVVec4Search search{&store};
  QVVectorizeLayer layer{&store, &search, 600, 32};
  QVVectorizeV4 sampler;
  Sampled() {
    store.InitList();
    // Strokes are kept in sixteenths of a pixel, so the search covers 64 by 64 pixels.
    search.Init(64 * 16, 64 * 16);
    sampler.InitDrawRuler(&layer, 0xFF000000);
  }
  int Strokes() { return store.GetStroke().GetCount(); }
  const QVVStroke *First() { return store.GetStroke().GetHead(); }
};

TEST(FrameLine, StrokesOfPolygonsAndDoubleLines) {
  Mixin m;
  {
    Sampled s;
    auto line = Poly({}, 0);
    const UCPointD two[2] = {{10, 10}, {50, 10}};
    UCRect touched;
    m.DrawSingleLine(line.get(), two, 2, 0, &s.sampler, touched);
    ASSERT_EQ(s.Strokes(), 1);
    EXPECT_EQ(s.First()->GetCurve().GetCount(), 100) << "one vertex a sample, the last at the end";
    // The end point (50, 10) in sixteenths: 50 * 16 = 800 and 10 * 16 = 160.
    EXPECT_EQ(s.First()->GetTailPoint(), UCPoint(800, 160));
  }
  {
    Sampled s;
    auto frame = Poly({});
    frame->SetLineDitch(1, UCLength(1, 2, 600));
    const UCPointD square[4] = {{10, 10}, {40, 10}, {40, 40}, {10, 40}};
    UCRect touched;
    // No image is passed, so the result goes to the sampler alone, one stroke for each of the two
    // lines, and touched collects the area they cover.
    m.DrawDoubleLine(nullptr, frame.get(), square, 4, nullptr, 0, 0xFF000000, 0, &s.sampler, touched);
    EXPECT_EQ(s.Strokes(), 2);
    EXPECT_FALSE(touched.IsRectEmpty());
  }
  UCRect untouched;
  const UCPointD one[1] = {{1, 1}};
  m.DrawPolygonLine(Poly({}).get(), one, 1, 0, nullptr, untouched, 1);  // no sampler: nothing
  EXPECT_TRUE(untouched.IsRectEmpty());
}

// The caller releases the image with UCVOffscreen::DeleteOffscreen, which is why the tests give
// their unique_ptr that deleter.
UCVOffscreen *TwoBit(int w, int h) {
  // The static initialiser runs once per process, because the virtual memory is shared by the
  // images of these tests.
  static const bool made = [] {
    ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)made;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(2);
  image->Create(ucGetVirtualMemory(), w, h, 600);
  return image;
}

QImage Picture(UCVOffscreen *image) {
  QImage out(image->GetWidth(), image->GetHeight(), QImage::Format_RGB32);
  // Held for the whole walk over the pixels and released when the function returns.
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // Without an address there is no pixel data to read at this place, so Get2BitColor is
      // skipped and 0 stands in.
      const int c = image->GetCurrentAddress() ? image->Get2BitColor() : 0;
      // Values other than black and white turn pale blue, which keeps them apart from white in the
      // golden picture.
      out.setPixel(x, y, c == UCVOffscreen::cbBlack2Bit ? qRgb(0, 0, 0)
                         : c == UCVOffscreen::cbWhite2Bit ? qRgb(255, 255, 255)
                                                          : qRgb(160, 200, 255));
    }
  return out;
}

TEST(FrameLine, FramesIntoTwoBitImages) {
  QVTestMain main;
  Mixin m;
  struct Case {
    const char *golden;
    int kind, doubleLine;
  } cases[] = {{"frame_single.png", 0, 0}, {"frame_double.png", 0, 1}, {"frame_curve.png", 1, 0}};
  const UCPointD square[4] = {{20, 20}, {100, 20}, {100, 70}, {20, 70}};
  for (const Case &c : cases) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(TwoBit(120, 90), UCVOffscreen::DeleteOffscreen);
    // The kind decides how the same four points are joined: straight sides for 0, a curve for 1.
    auto frame = Poly({}, 1, c.kind);
    frame->SetLineWidth(UCLength(3, 0, 600));
    frame->SetLineDitch(c.doubleLine, UCLength(6, 0, 600));
    // Converted at the resolution the image was created with, so the width is in the image's own
    // pixels.
    const int width = frame->GetLineWidth().GetAsPixel(600);
    if (c.doubleLine) {
      UCRect touched;
      m.DrawDoubleLine(nullptr, frame.get(), square, 4, image.get(), width, 0xFF000000, 0, nullptr, touched);
    } else {
      m.DrawSingleLine(nullptr, frame.get(), square, 4, image.get(), width, 0xFF000000, 0, 0);
    }
    qvExpectGoldenImage(Picture(image.get()), c.golden);
  }
}

TEST(FrameLine, FillingNeedsAnOpaqueColour) {
  QVTestMain main;
  Mixin m;
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(TwoBit(64, 64), UCVOffscreen::DeleteOffscreen);
  auto frame = Poly({{96, 96}, {480, 96}, {480, 480}, {96, 480}});
  // The last colour has a top byte of 0, so the fill is skipped and the image does not even get a
  // block.
  m.FillRulerObject(nullptr, frame.get(), image.get(), UCPoint(0, 0), 0xFF000000, 0x00FFFFFF);
  EXPECT_EQ(image->IsBlockExist(), 0);
  m.FillRulerObject(nullptr, frame.get(), image.get(), UCPoint(0, 0), 0xFF000000, 0xFF000000);
  UCVOffscreenAutoLock lock(image.get(), 0);
  // The corners at 96 and 480 come to pixels 6 and 30 at 600 dpi, so (20, 20) lies well inside.
  image->MoveCursor(20, 20);
  EXPECT_EQ(image->Get2BitColor(), UCVOffscreen::cbBlack2Bit);
}

}  // namespace qvrulerfunction_test
