/*
 * Exercises the ruler arranger on a small page whose numbers can be worked out by hand. A test
 * builds a ruler function with one rectangle, hands it to an arranger through Initialize, loads a
 * table of known random values with SetData and then calls ArrangeRuler, which rewrites the
 * outline inside that same ruler function. The results are read back from the ruler function as
 * vertex counts, positions and draw modes. The later tests leave the geometry aside and compare
 * the stored settings as archive bytes, including blocks crafted with a table count that does not
 * fit.
 */
#include "core/frames/qvrulerarranger.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "platform/win/windriver.h"

namespace qvrulerarranger_test {

// Object 0 is the outline in each test that uses this type, because the constructor adds it first;
// a tail or generated rays come after it.
struct Balloon : QVRulerFunction {
  // A 600 dpi page with a rectangular outline 3000 x 2000 units from (1600, 1600).
  Balloon() {
    CreateRulerObject(600);
    auto *o = new QVRulerObject(1);
    for (UCPointD p : {UCPointD(1600, 1600), UCPointD(4600, 1600), UCPointD(4600, 3600), UCPointD(1600, 3600)})
      o->AddVertex(p);
    o->SetClosed(1);
    AddRulerObject2(o);
  }
  QVRulerObject *Tail() {
    // The tail's two base points lie on the bottom edge of the rectangle at y 3600 and its tip
    // hangs below at y 5000, so an extent that included the tail would differ clearly from the
    // outline's own.
    auto *t = new QVRulerObject(0);
    t->AddVertex(UCPointD(3000, 3600));
    t->AddVertex(UCPointD(3400, 5000));
    t->AddVertex(UCPointD(3200, 3600));
    t->SetTail(1);
    return AddRulerObject2(t);
  }
  QVRulerObject *Outline() { return GetRulerObject(0); }
};

struct Arrange : ::testing::Test {
  // The reset is a static call, so what it clears is not tied to one arranger; doing it before
  // each test keeps an earlier test from influencing the next.
  void SetUp() override { QVRulerArranger::ResetEllipseMeasure(); }
  // A table of known values, so that the shapes do not depend on the clock.
  static QVRulerArrangeData Data(double value = 16383.5) {
    QVRulerArrangeData d;
    for (double &v : d.randomTable) v = value;
    return d;
  }
};

TEST_F(Arrange, PatternZeroTakesDensityThirtyAndRepeatsOnlyWhenForced) {
  Balloon b;
  QVRulerArranger a;
  a.Initialize(&b);
  a.SetData(Data());
  EXPECT_EQ(a.ArrangeRuler(0, 1, 0, 0, 0, 15, 5, 15, 4, 0), 1);
  // Each of the four sides yields 30 + 1 points, 124 in all. The density argument of 5 would have
  // given (5 + 1) * 4 = 24, so the count shows which density was used.
  EXPECT_EQ(b.Outline()->GetVertexCount(), (30 + 1) * 4) << "density 30, and no spacing randomness for pattern 0";
  QVRulerArrangeData stored;
  // The settings keep the density that was passed in, although the points were laid out with 30.
  a.GetData(stored);
  EXPECT_DOUBLE_EQ(stored.density, 5);
  // A call with unchanged arguments returns 0 and does no work; the next three calls show what
  // counts as a change: a difference of 1e-9 does not, the force flag and another base shape do.
  EXPECT_EQ(a.ArrangeRuler(0, 1, 0, 0, 0, 15, 5, 15, 4, 0), 0);
  EXPECT_EQ(a.ArrangeRuler(0, 1, 0, 0, 0, 15, 5 + 1e-9, 15, 4, 0), 0) << "within 1e-8";
  EXPECT_EQ(a.ArrangeRuler(1, 1, 0, 0, 0, 15, 5, 15, 4, 0), 1);
  EXPECT_EQ(a.ArrangeRuler(0, 2, 0, 0, 0, 15, 5, 15, 4, 0), 1);
  EXPECT_EQ(b.Outline()->GetType(), 0) << "the rectangle is a polygon";
}

TEST_F(Arrange, RefusalsLeaveTheOutlineAlone) {
  Balloon b;
  QVRulerArranger a;
  a.Initialize(&b);
  // Both calls set the force flag, so the 0 comes from the base shape being outside the accepted
  // values and not from repeated settings.
  EXPECT_EQ(a.ArrangeRuler(1, 4, 1, 0, 3, 15, 5, 15, 4, 0), 0) << "no such base shape";
  EXPECT_EQ(a.ArrangeRuler(1, -1, 1, 0, 3, 15, 5, 15, 4, 0), 0);
  EXPECT_EQ(b.Outline()->GetVertexCount(), 4);
  // An arranger with settings but a null ruler function has to return 0 rather than touch an
  // outline.
  QVRulerArranger bare;
  bare.SetData(Data());
  bare.Initialize(nullptr);
  EXPECT_EQ(bare.ArrangeRuler(1, 1, 6, 0, 3, 15, 5, 15, 4, 0), 0);
  // Without objects there are no backups to draw rays from; other patterns start a new outline.
  QVRulerFunction empty;
  // The page exists here but holds no objects, which separates this case from the null ruler
  // function above.
  empty.CreateRulerObject(600);
  QVRulerArranger unbacked;
  unbacked.Initialize(&empty);
  EXPECT_EQ(unbacked.ArrangeRuler(1, 1, 5, 0, 3, 15, 5, 15, 4, 0), 0);
  EXPECT_EQ(empty.GetRulerCount(), 0);
  // The same arranger succeeds right after its refusal, so a refused call must not leave it in a
  // state that blocks the next one.
  EXPECT_EQ(unbacked.ArrangeRuler(1, 1, 1, 0, 3, 15, 5, 15, 4, 0), 1);
  ASSERT_EQ(empty.GetRulerCount(), 1);
  EXPECT_EQ(empty.GetRulerObject(0)->GetType(), 1);
}

TEST_F(Arrange, RaysBecomeLineObjectsAndTheOutlineOnlyFills) {
  Balloon b;
  QVRulerArranger a;
  a.Initialize(&b);
  a.SetData(Data());
  ASSERT_EQ(a.ArrangeRuler(1, 1, 6, 1, 3, 0, 1, 0, 4, 0), 1);
  // Density 1 gives (1 + 1) * 16 = 32 outline points, and one ray object per point, so 33 objects
  // are expected with the outline.
  const int points = (1 + 1) * 16;
  EXPECT_EQ(b.Outline()->GetVertexCount(), points);
  EXPECT_EQ(b.GetRulerCount(), 1 + points);
  EXPECT_EQ(b.Outline()->GetDrawMode(), 2u);
  const QVRulerObject *ray = b.GetRulerObject(1);
  EXPECT_EQ(ray->GetVertexCount(), 2);
  EXPECT_EQ(ray->IsClosed(), 0);
  EXPECT_EQ(ray->GetDrawMode(), 1u);
  EXPECT_EQ(ray->IsIn(), 0);
  EXPECT_EQ(ray->IsOut(), 1);
  // Arranging again replaces the rays rather than adding to them.
  ASSERT_EQ(a.ArrangeRuler(1, 1, 6, 1, 3, 0, 1, 0, 4, 0), 1);
  EXPECT_EQ(b.GetRulerCount(), 1 + points);
  // Rejecting undoes both arrangements at once: the rays go and the outline is back to its four
  // corners, so the second arrangement must not have replaced the backup with the already arranged
  // shape.
  a.BackupRulerReject();
  EXPECT_EQ(b.GetRulerCount(), 1);
  EXPECT_EQ(b.Outline()->GetVertexCount(), 4);
}

TEST_F(Arrange, TailsSurviveAndFollowTheRecentring) {
  QVRulerArrangeData d = Data(0);
  // Twelve entries at 32767 followed by zeros make the roughness lopsided. A table of equal values
  // would shrink all sides alike and leave nothing to recentre.
  for (int i = 0; i < 12; ++i) d.randomTable[i] = 32767;  // the first elements shortened most
  auto arranged = [&](bool tail, UCPointD *tailStart) {
    auto b = std::make_unique<Balloon>();
    QVRulerObject *t = tail ? b->Tail() : nullptr;
    UCRect before;
    // The tail is left out of both measurements, so the centres compared below are those of the
    // outline alone.
    b->GetExtentRectExcludeTail(before);
    QVRulerArranger a;
    a.Initialize(b.get());
    a.SetData(d);
    EXPECT_EQ(a.ArrangeRuler(1, 1, 1, 0, 6, 30, 5, 0, 4, 0), 1);
    UCRect after;
    b->GetExtentRectExcludeTail(after);
    // The tolerance of 16 units is one page pixel at 600 dpi, the step in which the outline is
    // moved back.
    EXPECT_NEAR((after.left + after.right) / 2.0, (before.left + before.right) / 2.0, 16);
    EXPECT_NEAR((after.top + after.bottom) / 2.0, (before.top + before.bottom) / 2.0, 16);
    if (t) {
      EXPECT_EQ(b->GetRulerCount(), 2);
      EXPECT_EQ(t->IsTail(), 1);
      *tailStart = t->GetPoint(0);
    }
    return b;
  };
  UCPointD start;
  auto with = arranged(true, &start);
  auto without = arranged(false, nullptr);
  // The tail's first point started at (3000, 3600), so the difference from it is exactly the shift
  // the arranger applied.
  const UCPointD moved(start.x - 3000, start.y - 3600);
  EXPECT_TRUE(moved.x != 0 || moved.y != 0) << "the uneven rough edge moves the outline back to its centre";
  EXPECT_DOUBLE_EQ(std::fmod(moved.x, 16), 0) << "by whole page pixels";
  EXPECT_DOUBLE_EQ(std::fmod(moved.y, 16), 0);
  // A tail must not change how the outline is arranged: the run with one and the run without one
  // have to give the same points.
  ASSERT_EQ(with->Outline()->GetVertexCount(), without->Outline()->GetVertexCount());
  for (int i = 0; i < with->Outline()->GetVertexCount(); ++i)
    EXPECT_DOUBLE_EQ(with->Outline()->GetPoint(i).x, without->Outline()->GetPoint(i).x) << i;
}

TEST_F(Arrange, HeightZeroLeavesEveryPatternOnTheBaseShape) {
  for (int pattern : {1, 2, 3, 4}) {
    Balloon b;
    QVRulerArranger a;
    a.Initialize(&b);
    QVRulerArrangeData d = Data(20000);
    d.baseShape = 2;
    d.pattern = pattern;
    a.SetData(d);
    ASSERT_EQ(a.ArrangeRuler(1, 2, pattern, 1, 0, 15, 3, 0, 4, 0), 1) << pattern;
    // ArrangeRuler stores the arguments it was given, so the settings are loaded again before the
    // base shape is built for comparison.
    a.SetData(d);
    // With density 3 the base count is (3 + 1) * 4 = 16; for patterns 2 and 3 the 28 equals (6 +
    // 1) * 4, the count for twice that density.
    const std::unique_ptr<QVRulerObject> base(a.CreateBasePattern(pattern == 2 || pattern == 3 ? 28 : 16, 0));
    const QVRulerObject *o = b.Outline();
    const int n = base->GetVertexCount();
    // The arranged outline may have been recentred, so the offset between the two bounding boxes
    // is taken out before points are compared.
    const UCPointD shift(o->GetBoundingBox().left - base->GetBoundingBox().left,
                         o->GetBoundingBox().top - base->GetBoundingBox().top);
    auto near = [&](const UCPointD &p, const UCPointD &q) {
      return std::fabs(p.x - q.x - shift.x) < 1e-6 && std::fabs(p.y - q.y - shift.y) < 1e-6;
    };
    // The index wraps, so the midpoint after the last base vertex uses vertex 0 again.
    auto B = [&](int i) { return base->GetPoint(i % n); };
    for (int i = 0; i < n; ++i) {
      if (pattern == 1) {
        EXPECT_TRUE(near(o->GetPoint(i), B(i))) << pattern << " " << i;
      } else if (pattern == 2) {
        // Pattern 2 writes three points per base vertex: number 3i is the vertex itself and 3i + 1
        // the middle of the side that follows. Base vertex 4 is therefore found at 12 and its
        // midpoint at 13.
        const UCPointD m((B(i).x + B(i + 1).x) / 2, (B(i).y + B(i + 1).y) / 2);
        EXPECT_TRUE(near(o->GetPoint(3 * i), B(i))) << pattern << " " << i;
        EXPECT_TRUE(near(o->GetPoint(3 * i + 1), m)) << pattern << " " << i;
      } else if (pattern == 4) {
        // Pattern 4 writes four points per base vertex, and with no height the second and third of
        // them fall together on that vertex.
        EXPECT_TRUE(near(o->GetPoint(4 * i + 1), B(i))) << pattern << " " << i;
        EXPECT_TRUE(near(o->GetPoint(4 * i + 2), B(i))) << pattern << " " << i;
      }
    }
  }
}

TEST_F(Arrange, BaseShapes) {
  Balloon b;
  QVRulerArranger a;
  a.Initialize(&b);
  QVRulerArrangeData d = Data();
  d.pattern = 1;
  d.baseShape = 2;
  a.SetData(d);
  ASSERT_EQ(a.ArrangeRuler(1, 2, 1, 1, 0, 15, 5, 0, 4, 0), 1);  // sets the arrangement rectangle
  std::unique_ptr<QVRulerObject> odd(a.CreateBasePattern(7, 0));
  EXPECT_EQ(odd->GetVertexCount(), 8) << "an odd rectangle count is raised";

  d.baseShape = 3;
  a.SetData(d);
  std::unique_ptr<QVRulerObject> plain(a.CreateBasePattern(24, 0)), random(a.CreateBasePattern(24, 30));
  ASSERT_EQ(plain->GetVertexCount(), random->GetVertexCount());
  for (int i = 0; i < plain->GetVertexCount(); ++i)
    EXPECT_DOUBLE_EQ(plain->GetPoint(i).x, random->GetPoint(i).x) << "the rounded rectangle ignores randomness";

  d.baseShape = 1;
  // As 7919 is odd, the products modulo 32768 do not repeat within the table: 0, 7919, 15838,
  // 23757, 31676, 6827 and so on. That gives uneven but reproducible steps.
  for (int i = 0; i < QVRulerArrangeData::kTableSize; ++i) d.randomTable[i] = (i * 7919) % 32768;
  a.SetData(d);
  std::unique_ptr<QVRulerObject> even(a.CreateBasePattern(40, 0)), uneven(a.CreateBasePattern(40, 15));
  EXPECT_EQ(even->GetVertexCount(), 40);
  const UCRectD &r = a.GetRect();
  const double cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const int n = uneven->GetVertexCount();
  EXPECT_NEAR(n, 40, 4);
  // The last vertex lies short of the top, where the walk started.
  const UCPointD lastPoint = uneven->GetPoint(n - 1);
  // The arguments are ordered so that 0 degrees is straight up and angles grow clockwise with y
  // pointing down; a point left of the top is negative.
  const double angle = std::atan2(lastPoint.x - cx, cy - lastPoint.y) * 180 / M_PI;
  EXPECT_LT(angle, 0) << "still left of the top";
  // An even step is 360 / 40 = 9 degrees, so the last vertex may lie up to 18 degrees short of the
  // start.
  EXPECT_GT(angle, -360.0 / 40 * 2);
}

TEST_F(Arrange, PatternsZeroAndAboveSixAddNoPoints) {
  for (int pattern : {0, 7}) {
    Balloon b;
    QVRulerArranger a;
    a.Initialize(&b);
    QVRulerArrangeData d = Data();
    d.baseShape = 2;
    d.pattern = pattern;
    a.SetData(d);
    std::unique_ptr<QVRulerObject> base(a.CreateBasePattern(8, 0));
    ASSERT_TRUE(base);
    // A fresh target makes the count of 0 show that nothing was appended, which the reused outline
    // of a ruler function could not.
    QVRulerObject target(0);
    a.ArrangeRulerMain(&target, base.get(), nullptr);
    EXPECT_EQ(target.GetVertexCount(), 0) << pattern;
  }
}

// Two settings blocks are treated as equal when their stored bytes are equal, which covers the
// whole random table without a loop over it.
QVBytes Written(const QVRulerArrangeData &d) {
  auto ar = qvStoringArchive(4);
  d.WriteSelf(*ar);
  return qvStoredBytes(*ar);
}

// The block by hand, with the table count and values as given.
QVBytes Crafted(int32_t count, int values) {
  auto ar = qvStoringArchive(4);
  ar->BeginSection();
  *ar << int32_t{2} << int32_t{3};
  for (double v : {1.5, 2.5, 3.5, 4.5, 5.5}) *ar << v;
  *ar << int32_t{1};
  // The table sits in a section nested inside the settings section, so a reader can skip surplus
  // entries by closing the inner one.
  ar->BeginSection();
  *ar << count;
  // Each entry equals its own index, so a value read into the wrong place shows at once.
  for (int i = 0; i < values; ++i) *ar << static_cast<double>(i);
  ar->EndSection();
  ar->EndSection();
  *ar << int32_t{0x5157};  // what follows the block
  return qvStoredBytes(*ar);
}

TEST_F(Arrange, TheSettingsAndTableReadBack) {
  // A default settings object fills its table from the clock; the test clock holds the tick still
  // so that a different table can come only from the explicit advance below.
  winDriverUseTestClock(true);
  QVRulerArrangeData d;
  d.baseShape = 3;
  d.pattern = 4;
  d.height = 2.25;
  d.cornerDivisor = 6;
  d.straight = 1;
  // The target starts with a table of ones, so matching bytes afterwards must have come from the
  // read.
  QVRulerArrangeData back = Data(1);
  back.ReadSelf(*qvLoadingArchive(Written(d)));
  EXPECT_EQ(Written(back), Written(d));
  EXPECT_EQ(back.pattern, 4);
  EXPECT_DOUBLE_EQ(back.randomTable[1023], d.randomTable[1023]);
  winDriverAdvanceClock(17);
  QVRulerArrangeData later;
  EXPECT_NE(Written(later), Written(d)) << "another tick, another table";
  winDriverUseTestClock(false);

  QVRulerArranger a, b;
  a.SetData(d);
  auto ar = qvStoringArchive(4);
  a.WriteSelf(*ar);
  b.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  QVRulerArrangeData out;
  b.GetData(out);
  EXPECT_EQ(Written(out), Written(d));
}

TEST_F(Arrange, StoredTableCounts) {
  struct Case {
    const char *name;
    int32_t count;
    int values;
    int error;
  } cases[] = {{"longer table", 1500, 1500, 0}, {"shorter", 10, 10, 0}, {"negative", -1, 0, UC_ERR_FILE_FORMAT},
               {"beyond the section", 1024, 100, UC_ERR_FILE_FORMAT}};
  for (const Case &c : cases) {
    // The table is filled with 9, a value that tells entries left untouched from those read: 5 at
    // index 5 was read, 9 at index 1023 was not.
    QVRulerArrangeData d = Data(9);
    const QVBytes bytes = Crafted(c.count, c.values);
    auto ar = qvLoadingArchive(bytes);
    EXPECT_EQ(qvErrorOf([&] { d.ReadSelf(*ar); }), c.error) << c.name;
    if (c.error) {
      // The crafted block stores a base shape of 2 ahead of the bad count, so finding 0 here means
      // that nothing is taken over until the whole block has been checked.
      EXPECT_EQ(d.baseShape, 0) << c.name << ": left as it was";
      EXPECT_DOUBLE_EQ(d.randomTable[5], 9) << c.name;
      continue;
    }
    EXPECT_EQ(d.baseShape, 2) << c.name;
    EXPECT_EQ(d.straight, 1) << c.name;
    EXPECT_DOUBLE_EQ(d.randomTable[5], 5) << c.name;
    EXPECT_DOUBLE_EQ(d.randomTable[1023], c.count > 1023 ? 1023 : 9) << c.name;
    int32_t next = 0;
    *ar >> next;
    EXPECT_EQ(next, 0x5157) << c.name << ": the rest of the section skipped";
  }
}

}  // namespace qvrulerarranger_test
