/*
 * Draws small pictures in memory, runs the vectoriser on them and checks the strokes that come out
 * by number, end points and width. The image tests go through one helper that owns both a work
 * layer and a destination, since a run fills the first and copies into the second. Other tests
 * call single stages directly: joining facing ends, ruler lines, area and offset set-up, and
 * colour collection. Image pixels and stroke units meet throughout, at 16 units to a pixel. The
 * abort test installs a callback and has to take it out again.
 */
#include "core/vector/qvvectorizev4.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/thread/ucabort.h"
#include "core/layers/qvlayer.h"
#include "core/vector/testsupport/imagefixture.h"
#include "core/vector/testsupport/vectorfixture.h"

namespace qvvectorizev4_test {

namespace {

constexpr uint32_t kBlack = 0xFF000000;

// The two QVVectorizeLayer members hold pointers into work and dest, so they must stay declared
// after them. A copied VecRun would still write to the layers of the one it was copied from.
struct VecRun {
  QVVecTestLayer work{64, 64}, dest{64, 64};
  QVVectorizeLayer workLayer = QVVectorizeLayer::Of(&work, 600, 32);
  QVVectorizeLayer destLayer = QVVectorizeLayer::Of(&dest, 600, 32);
  UCRect changed;

  // The vectoriser is new on each call, so only the layers carry anything from one call to the
  // next.
  int Go(UCVOffscreen *image, int lineWidth = 4, int tolerance = 1) {
    QVVectorizeV4 v;
    v.SetWorkLayer(&workLayer);
    QVVectorizeV4::VECTORIZE_INFO info;
    info.targetColor = kBlack;
    info.strokeColor = kBlack;
    info.lineWidth = lineWidth;
    info.tolerance = tolerance;
    info.area = UCRect(0, 0, image->GetWidth(), image->GetHeight());
    return v.Vectorize(image, &destLayer, info, changed, nullptr);
  }
  int Count() { return dest.GetDataBase()->GetStroke().GetCount(); }
  // Head then tail of each stroke in list order, in stroke units: stroke n has entries 2n and 2n +
  // 1.
  std::vector<UCPoint> Ends() {
    std::vector<UCPoint> ends;
    for (QVVStroke *s = dest.GetDataBase()->GetStroke().GetHead(); s; s = s->Next())
      ends.push_back(s->GetHeadPoint()), ends.push_back(s->GetTailPoint());
    return ends;
  }
};

// A line of the given thickness in pixels from a to b on a 1-bit image.
void Line(UCVOffscreen *im, UCPointD a, UCPointD b, double thickness) {
  for (int y = 0; y < im->GetHeight(); ++y)
    for (int x = 0; x < im->GetWidth(); ++x) {
      const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
      // t is the foot of the perpendicular from the pixel, 0 at a and 1 at b, so a and b must
      // differ. The clamp below gives round caps: at thickness 3 a bar from (10, 32) to (54, 32)
      // covers rows 31 to 33 and columns 9 to 55.
      double t = ((x - a.x) * dx + (y - a.y) * dy) / len2;
      t = t < 0 ? 0 : t > 1 ? 1 : t;
      const double px = a.x + t * dx - x, py = a.y + t * dy - y;
      if (px * px + py * py <= thickness * thickness / 4) QvPutRaw(im, x, y, 1);
    }
}

// True when some end lies within tolerance pixels of pixel p. A pixel's stroke position is one pixel
// to its right.
bool HasEndNear(const std::vector<UCPoint> &ends, UCPointD p, double tolerance) {
  // An end stored at (176, 512) reads as 11 - 1 = 10 and 32, an exact match for pixel (10, 32).
  for (const UCPoint &e : ends)
    if (std::hypot(e.x / 16.0 - 1 - p.x, e.y / 16.0 - p.y) <= tolerance) return true;
  return false;
}

TEST(Vectorize, RefusedOrEmptyRunsMakeNoStroke) {
  QvTestImage im = QvNewTestImage(1, 64, 64);
  Line(im.get(), {10, 32}, {54, 32}, 4);
  // A width below one is refused with 0, while the later runs succeed with 1 and just have nothing
  // to draw. The stroke count alone could not tell the two apart.
  for (int width : {-1, 0}) {
    VecRun r;
    EXPECT_EQ(r.Go(im.get(), width), 0);
    EXPECT_EQ(r.Count(), 0);
  }
  VecRun one;
  EXPECT_EQ(one.Go(im.get(), 1), 1);  // no thinning iteration: no skeleton
  EXPECT_EQ(one.Count(), 0);
  QvTestImage blank = QvNewTestImage(1, 64, 64);
  VecRun none;
  EXPECT_EQ(none.Go(blank.get()), 1);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_EQ(none.work.GetDataBase()->GetStroke().GetCount(), 0);
}

TEST(Vectorize, ShapesGiveTheirStrokes) {
  // The stroke count must match exactly, but ends may list only some of the ends: the 7 px case
  // leaves out the two at the gap.
  struct Shape {
    const char *name;
    std::vector<std::pair<UCPointD, UCPointD>> lines;
    int strokes;
    std::vector<UCPointD> ends;
  };
  // Two strokes for the X mean that opposite arms were joined straight across the crossing. The
  // round caps narrow the gaps between dashes: ends at 29 and 33 leave only column 31 blank, ends
  // at 27 and 35 leave columns 29 to 33.
  const Shape shapes[] = {
      {"bar", {{{10, 32}, {54, 32}}}, 1, {{10, 32}, {54, 32}}},
      {"X", {{{10, 10}, {54, 54}}, {{54, 10}, {10, 54}}}, 2, {{10, 10}, {54, 54}, {54, 10}, {10, 54}}},
      {"facing dashes 3 px apart", {{{6, 32}, {29, 32}}, {{33, 32}, {58, 32}}}, 1, {{6, 32}, {58, 32}}},
      {"facing dashes 7 px apart", {{{6, 32}, {27, 32}}, {{35, 32}, {58, 32}}}, 2, {{6, 32}, {58, 32}}},
  };
  for (const Shape &shape : shapes) {
    QvTestImage im = QvNewTestImage(1, 64, 64);
    for (const auto &l : shape.lines) Line(im.get(), l.first, l.second, 3);
    VecRun r;
    ASSERT_EQ(r.Go(im.get()), 1) << shape.name;
    EXPECT_EQ(r.Count(), shape.strokes) << shape.name;
    const std::vector<UCPoint> ends = r.Ends();
    for (const UCPointD &p : shape.ends) EXPECT_TRUE(HasEndNear(ends, p, 1.0)) << shape.name << " " << p.x << "," << p.y;
    EXPECT_EQ(r.work.GetDataBase()->GetStroke().GetCount(), 0) << shape.name;
    EXPECT_FALSE(r.changed.IsRectEmpty()) << shape.name;
  }
}

// A dash that thins to a stroke of one short curve between two line ends keeps its width: tapered to
// nothing at both ends it would draw nothing at all.
TEST(Vectorize, AShortDashBecomesAStrokeThatDraws) {
  QvTestImage im = QvNewTestImage(1, 64, 64);
  Line(im.get(), {30, 32}, {31, 32}, 3);
  VecRun r;
  ASSERT_EQ(r.Go(im.get()), 1);
  // ASSERT, because without a stroke the head taken below would be null.
  ASSERT_EQ(r.Count(), 1);
  QVVStroke *s = r.dest.GetDataBase()->GetStroke().GetHead();
  ASSERT_EQ(s->GetCurve().GetCount(), 1);
  float widest = 0;
  for (QVVLineScale *w = s->GetCurve().GetHead()->GetLineScale().GetHead(); w; w = w->Next())
    widest = std::max(widest, w->scale);
  // Scale times pen radius is the drawn radius in stroke units, so 8 is half a pixel.
  EXPECT_GT(widest * s->GetPenRadius(), 8);
}

TEST(Vectorize, CircleBecomesOneClosedStroke) {
  QvTestImage im = QvNewTestImage(1, 64, 64);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      // A ring three pixels thick with its middle at radius 20. It offers no line end or crossing
      // from which a walk could start.
      const double d = std::hypot(x - 32.0, y - 32.0);
      if (d >= 18.5 && d <= 21.5) QvPutRaw(im.get(), x, y, 1);
    }
  VecRun r;
  ASSERT_EQ(r.Go(im.get()), 1);
  ASSERT_EQ(r.Count(), 1);
  const std::vector<UCPoint> ends = r.Ends();
  EXPECT_LE(std::hypot(ends[0].x - ends[1].x, ends[0].y - ends[1].y) / 16.0, 2.0);
  // The one-pixel shift of x is not taken off here; the tolerance of 1.5 leaves room for it.
  EXPECT_NEAR(std::hypot(ends[0].x / 16.0 - 32, ends[0].y / 16.0 - 32), 20, 1.5);
}

// Opens the protected joining step, so that it can run on strokes placed by hand, with no image or
// thinning before it. The work layer is all the test sets up.
class Joiner : public QVVectorizeV4 {
 public:
  using QVVectorizeV4::ConnectLineAtCross;
};

// A straight stroke of three curves from a to b in stroke units, entered into the layer.
void Straight(QVVecTestLayer &layer, UCPoint a, UCPoint b) {
  QVVec4DataBase *store = layer.GetDataBase();
  QVVStroke *s = store->AddStroke(QVV_SCALE_RADIUS, store->AddPenHead(QVVectorizeV4::DefaultTip()), 16, kBlack, nullptr);
  // Multiplying before dividing makes the last piece end exactly at b. From 160 to 480 the joints
  // fall at 266 and 373.
  for (int k = 0; k < 3; ++k) {
    const UCPoint v = a + UCPoint((b.x - a.x) * k / 3, (b.y - a.y) * k / 3);
    const UCPoint w = a + UCPoint((b.x - a.x) * (k + 1) / 3, (b.y - a.y) * (k + 1) / 3);
    QVVCurve *c = s->AddCurve(v, (v + w) / 2);
    c->AddLineScale(1, 0), c->AddLineScale(1, 1);
  }
  // The curves were given only a start and a control point, so the far end is set here, before the
  // box is computed and the stroke enters the index.
  s->SetTailPoint(b);
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
}

TEST(Vectorize, FacingEndsJoinOnlyWhenCloseAndHeadOn) {
  struct Pair {
    UCPoint a0, a1, b0, b1;
    int strokes;
  };
  // Each later row changes one thing from the first: the distance, the direction, or which end
  // faces the gap. The last shows that joining does not depend on a tail meeting a head.
  const Pair pairs[] = {
      {{160, 400}, {480, 400}, {528, 400}, {848, 400}, 1},  // 3 px apart, head-on
      {{160, 400}, {480, 400}, {576, 400}, {896, 400}, 2},  // 6 px apart
      {{160, 400}, {480, 400}, {528, 400}, {528, 720}, 2},  // 3 px apart at a right angle
      {{160, 400}, {480, 400}, {848, 400}, {528, 400}, 1},  // facing tail to tail
  };
  for (const Pair &p : pairs) {
    QVVecTestLayer work(64, 64);
    QVVectorizeLayer layer = QVVectorizeLayer::Of(&work, 600, 32);
    Straight(work, p.a0, p.a1);
    Straight(work, p.b0, p.b1);
    Joiner j;
    j.SetWorkLayer(&layer);
    j.ConnectLineAtCross();
    EXPECT_EQ(work.GetDataBase()->GetStroke().GetCount(), p.strokes) << p.b0.x << "," << p.b0.y;
  }
}

TEST(Vectorize, RulerLinesBecomeStrokes) {
  for (int straight : {1, 0}) {
    QVVecTestLayer dest(64, 64);
    QVVectorizeLayer layer = QVVectorizeLayer::Of(&dest, 600, 32);
    QVVectorizeV4 v;
    // Layer and colour are set once; each line then takes its own start, points and end or cancel.
    v.InitDrawRuler(&layer, kBlack);
    UCRect changed;
    v.InitSamplingForRuler(2.0, 0, 0, straight, 0, UCPointD(10, 10));
    v.DoSamplingForRuler(UCPointD(30, 10), 0);
    v.EndSamplingForRuler(UCPointD(50, 10), 0, 0, 0, changed);
    ASSERT_EQ(dest.GetDataBase()->GetStroke().GetCount(), 1) << straight;
    const QVVStroke *s = dest.GetDataBase()->GetStroke().GetHead();
    EXPECT_EQ(s->GetTypeFlag(QVV_STRAIGHT), straight);
    // Width 2 is a radius of one pixel, 16 units. Ruler points are not shifted as image pixels
    // are: x = 50 becomes 800.
    EXPECT_EQ(s->GetPenRadius(), 16.0f);
    EXPECT_EQ(s->GetHeadPoint(), UCPoint(160, 160));
    EXPECT_EQ(s->GetTailPoint(), UCPoint(800, 160));
    EXPECT_FALSE(changed.IsRectEmpty());
    v.InitSamplingForRuler(2.0, 0, 0, straight, 0, UCPointD(10, 20));
    v.DoSamplingForRuler(UCPointD(30, 20), 0);
    v.CancelSamplingForRuler();
    EXPECT_EQ(dest.GetDataBase()->GetStroke().GetCount(), 1) << straight;
  }
}

class PlainLayer : public QVLayer {};

TEST(Vectorize, BoundAndOffsetFromTheLayers) {
  PlainLayer source, destination;
  QvTestImage im = QvNewTestImage(1, 200, 200);
  // The layer receives the image here, so it is reached through the layer from now on.
  source.SetOffscreenImage(im.release());
  source.SetWidth(200);
  source.SetHeight(200);
  source.SetResolution(600);
  source.SetOffsetResolution(1200);
  source.SetOffset(UCPoint(240, 120));
  destination.SetOffset(UCPoint(40, 0));
  QVVectorizeV4::VECTORIZE_INFO info;
  EXPECT_EQ(QVVectorizeV4::SetupBoundAndOffset(info, &source, &destination, nullptr), 0);  // nothing drawn
  source.GetOffscreenImage()->RectFill(UCRect(10, 10, 21, 21), 0, kBlack);
  ASSERT_EQ(QVVectorizeV4::SetupBoundAndOffset(info, &source, &destination, nullptr), 1);
  // The source offset of (240, 120) at 1200 is (120, 60) pixels at 600, and the destination's (40,
  // 0) counts as (20, 0).
  EXPECT_EQ(info.offset, UCPoint(100, 60));
  // The filled square grown by one pixel on each side.
  EXPECT_EQ(info.area, UCRect(9, 9, 22, 22));
  // The page seen from the layer starts at minus its offset: (-120, -60) to (80, 140).
  UCRect given(70, 130, 300, 300);
  // A given rectangle is cut to the page and need not touch anything drawn: this result lies clear
  // of the filled square.
  ASSERT_EQ(QVVectorizeV4::SetupBoundAndOffset(info, &source, &destination, &given), 1);
  EXPECT_EQ(info.area, UCRect(70, 130, 80, 140));
  UCRect outside(100, 0, 150, 50);
  // Its left edge of 100 is past the page's right edge of 80, so nothing remains.
  EXPECT_EQ(QVVectorizeV4::SetupBoundAndOffset(info, &source, &destination, &outside), 0);
}

int g_polls = 0;
int g_abortAt = 0;
// Answers stop at poll g_abortAt and at each later one. g_polls must be reset before every run.
int CountingAbort() { return ++g_polls >= g_abortAt ? UCAbort::kStop : UCAbort::kContinue; }

TEST(Vectorize, AbortLeavesNoStroke) {
  QvTestImage im = QvNewTestImage(1, 64, 64);
  Line(im.get(), {10, 10}, {54, 54}, 3);
  Line(im.get(), {54, 10}, {10, 54}, 3);
  UCAbort::SetCallback(&CountingAbort);
  // These stop the run at different depths. None may exceed the number of polls a full run makes,
  // or Go would return 1.
  for (int at : {1, 5, 40, 70}) {
    g_polls = 0;
    g_abortAt = at;
    VecRun r;
    EXPECT_EQ(r.Go(im.get()), 0) << at;
    EXPECT_EQ(r.Count(), 0) << at;
    EXPECT_EQ(r.work.GetDataBase()->GetStroke().GetCount(), 0) << at;
  }
  // EXPECT in the loop does not leave the test on failure, so this is still reached and later
  // tests run without the callback.
  UCAbort::SetCallback(nullptr);
}

TEST(Vectorize, ColoursUpToTheLimit) {
  QvTestImage im = QvNewTestImage(32, 64, 64);
  // Seventeen distinct opaque colours, one more than the first limit. For i = 0 it is opaque
  // black, which counts although its colour bits are zero.
  for (int i = 0; i < 17; ++i) QvPutRaw(im.get(), i, 0, 0xFF000000u | uint32_t(i * 10));
  QvPutRaw(im.get(), 30, 0, 0x00123456);  // transparent: never counted
  UCTArray<uint32_t, 0> colours;
  EXPECT_EQ(QVVectorizeV4::CollectUsedColor(im.get(), colours, 16), 0);
  EXPECT_EQ(colours.GetSize(), 16);
  UCTArray<uint32_t, 0> all;
  EXPECT_EQ(QVVectorizeV4::CollectUsedColor(im.get(), all, 17), 1);
  EXPECT_EQ(all.GetSize(), 17);
  EXPECT_EQ(all[1], 10u << 16);  // stored blue first: the colour word has it in bits 16-23
}

}  // namespace

}  // namespace qvvectorizev4_test
