/*
 * Checks the plain value ranges first, then the length range: how its three sub-ranges are filled,
 * how a bound is read in different units, and how a length is corrected. Most length cases use 1
 * to 10 mm with a default of 5 mm at 600 pixels per inch, which makes the pixel bounds 23, 236 and
 * 118.
 */
#include "core/documents/qvlengthrange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "common/length/uclength.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace {

TEST(QVValueRange, CorrectionOfThePlainRanges) {
  const IntRange r(10, 0, 5);
  const struct {
    int32_t in;
    int useDefault;
    int32_t out;
    int corrected;
  } cases[] = {{11, 0, 10, 1}, {11, 1, 5, 1}, {-1, 0, 0, 1}, {-1, 1, 5, 1}, {10, 1, 10, 0}, {0, 1, 0, 0}};
  for (const auto &c : cases) {
    int32_t v = c.in;
    EXPECT_EQ(r.CorrectWrongValue(v, c.useDefault), c.corrected) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
  // With two arguments the minimum doubles as the default.
  const IntRange twoValues(8, 2);
  EXPECT_EQ(twoValues.defaultValue, 2);

  const UIntRange u(100, 0, 50);
  // As an unsigned number this is far above 100, so it must be caught by the maximum and not taken
  // for a negative value.
  uint32_t big = 0xFFFFFFF0u, zero = 0;
  EXPECT_EQ(u.CorrectWrongValue(big, 0), 1);
  EXPECT_EQ(big, 100u);
  EXPECT_EQ(u.CorrectWrongValue(zero, 1), 0);

  const DoubleRange d(1.0, -1.0, 0.2);
  double values[] = {1.0, -1.0, 1.5, std::numeric_limits<double>::quiet_NaN()};
  EXPECT_EQ(d.CorrectWrongValue(values[0], 1), 0);
  EXPECT_EQ(d.CorrectWrongValue(values[1], 1), 0);
  EXPECT_EQ(d.CorrectWrongValue(values[2], 0), 1);
  EXPECT_EQ(values[2], 1.0);
  // Comparisons with a value that is not a number are false, so it counts as inside the range and
  // is not replaced.
  EXPECT_EQ(d.CorrectWrongValue(values[3], 1), 0);
  EXPECT_TRUE(std::isnan(values[3]));
}

TEST(QVLengthRange, SetRangeAllFromOneUnit) {
  const QVLengthRange r(600, 2, 10, 1, 5);
  EXPECT_EQ(r.GetMMRange().maximum, 10);
  EXPECT_EQ(r.GetMMRange().minimum, 1);
  EXPECT_EQ(r.GetMMRange().defaultValue, 5);
  // 10 mm is 236.2 pixels, 1 mm is 23.6 and 5 mm is 118.1; the 23 shows truncation, as rounding
  // would give 24.
  EXPECT_EQ(r.GetPixelRange().maximum, 236);
  EXPECT_EQ(r.GetPixelRange().minimum, 23);
  EXPECT_EQ(r.GetPixelRange().defaultValue, 118);
  EXPECT_NEAR(r.GetInchRange().maximum, 10 / 25.4, 1e-12);
  EXPECT_NEAR(r.GetInchRange().minimum, 1 / 25.4, 1e-12);
  EXPECT_NEAR(r.GetInchRange().defaultValue, 5 / 25.4, 1e-12);
}

TEST(QVLengthRange, MissingRangesFollowTheOthers) {
  const DoubleRange mm(10, 1, 5);
  const QVLengthRange r(600, &mm, nullptr, nullptr);
  EXPECT_EQ(r.GetPixelRange().maximum, 236);
  EXPECT_EQ(r.GetPixelRange().defaultValue, 118);
  // The inches follow the truncated pixels here, 0.39333 instead of the 0.39370 that 10 mm would
  // give directly; the tolerance is tight enough to tell them apart.
  EXPECT_NEAR(r.GetInchRange().maximum, 236 / 600.0, 1e-12);
  const IntRange px(600, 60, 300);
  const QVLengthRange flags(300, 0, DoubleRange(), 1, px, 0, DoubleRange());
  EXPECT_EQ(flags.GetMMRange().maximum, 0);  // no millimetre range was given
  EXPECT_EQ(flags.GetPixelRange().minimum, 60);
  // 600 pixels at 300 per inch make 2 inches.
  EXPECT_NEAR(flags.GetInchRange().maximum, 2, 1e-12);
  QVLengthRange some = r;
  // Clearing one sub-range leaves the others alone; nothing is derived again.
  some.SetPixelRange(nullptr);
  EXPECT_EQ(some.GetPixelRange().maximum, 0);
  EXPECT_EQ(some.GetMMRange().maximum, 10);
}

TEST(QVLengthRange, LengthsInEveryUnit) {
  const QVLengthRange r(600, 2, 10, 1, 5);
  UCLength l;
  r.GetLengthMax(l, 0, 0);  // resolution 0: the range's own
  EXPECT_EQ(l.GetData(), 236);
  EXPECT_EQ(l.GetUnit(), 0);
  EXPECT_EQ(l.GetResolution(), 600);
  r.GetLengthMin(l, 2, 300);
  EXPECT_EQ(l.GetData(), 1);
  EXPECT_EQ(l.GetResolution(), 300);
  r.GetLengthDef(l, 1, 0);
  // The 5 mm default read in centimetres.
  EXPECT_NEAR(l.GetData(), 0.5, 1e-12);
  EXPECT_EQ(l.GetUnit(), 1);
  r.GetLengthMax(l, 5, 0);
  EXPECT_EQ(l.GetUnit(), 5);
  // Unit 5 has 72 to the inch and is reached from the 236 whole pixels, not from 10 mm.
  EXPECT_NEAR(l.GetData(), 236 / 600.0 * 72, 1e-9);
  {
    QVTestMain main;
    main->m_globalLengthUnit = 3;
    r.GetPrefUnitLengthMax(l, 0);
    EXPECT_EQ(l.GetUnit(), 3);
    EXPECT_NEAR(l.GetData(), 10 / 25.4, 1e-12);
  }
  // The test main was local to the block above, so this call expects the fallback unit,
  // millimetres.
  r.GetPrefUnitLengthMin(l, 0);
  EXPECT_EQ(l.GetUnit(), 2);
}

TEST(QVLengthRange, CorrectsInTheValuesUnit) {
  const QVLengthRange r(600, 2, 10, 1, 5);
  const struct {
    UCLength in;
    int useDefault;
    int corrected;
    double out;
    int unit;
  } cases[] = {
      {UCLength(12, 2, 600), 0, 1, 10, 2},  {UCLength(12, 2, 600), 1, 1, 5, 2},
      {UCLength(0.5, 2, 600), 0, 1, 1, 2},  {UCLength(10, 2, 600), 0, 0, 10, 2},
      {UCLength(300, 0, 600), 0, 1, 236, 0}, {UCLength(100, 0, 600), 1, 0, 100, 0},
      {UCLength(2, 1, 600), 0, 1, 1, 1},     {UCLength(0.01, 3, 600), 1, 1, 5 / 25.4, 3},
  };
  for (const auto &c : cases) {
    UCLength v = c.in;
    EXPECT_EQ(r.CorrectWrongValue(v, c.useDefault), c.corrected) << c.in.GetData() << " unit " << c.in.GetUnit();
    EXPECT_NEAR(v.GetData(), c.out, 1e-12);
    EXPECT_EQ(v.GetUnit(), c.unit);
  }
}

}  // namespace
