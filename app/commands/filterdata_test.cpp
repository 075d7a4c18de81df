/*
 * Checks that both filter records come back from their stored form unchanged in either byte order,
 * that a shortened record is refused without harm to the target, and that copying respects the
 * record's class. The two sample builders feed one shared template, which gets the data member to
 * compare as a member pointer.
 */
#include "app/commands/filterdata.h"

#include <gtest/gtest.h>

#include "app/commands/testsupport/recordbytes.h"
#include "common/base/ucexception.h"

namespace {

// The sample mixes lengths, reals and flags, so a swapped pair in the stored order is likely to
// show.
CCommandFilterConcentrateLineData Focus() {
  CCommandFilterConcentrateLineData r;
  r.clData.LineLength = UCLength(12.5, 2);
  r.clData.IntervalDist = UCLength(0.25, 3);
  r.clData.DisturbCurve = 0.75;
  r.clData.UseDCurve = 1;
  r.clData.Color = 3;
  r.clData.ClearLayer = 1;
  return r;
}

CCommandFilterStreamLineData Speed() {
  CCommandFilterStreamLineData r;
  r.slData.LineCount = 321;
  r.slData.LineLag = UCLength(4, 2);
  r.slData.Angle = 30.0;
  r.slData.UseDAngle = 1;
  r.slData.DisturbAngle = 5.5;
  return r;
}

template <class Record, class Data>
void RoundTripAndDamage(Record sample, Data Record::*data) {
  for (uint32_t order : {UCARCHIVE_BIGENDIAN, UCARCHIVE_LITTLEENDIAN}) {
    const RecordBytes bytes = WriteRecord(sample, order);
    Record back;
    ReadRecord(back, bytes, order);
    EXPECT_TRUE(back.*data == sample.*data);
    // Writing the read record again also covers members outside the compared data, such as
    // afterClearLayer.
    EXPECT_EQ(WriteRecord(back, order), bytes);
    // Cut short anywhere: the read fails and the record keeps what it had.
    for (size_t keep : {size_t{0}, size_t{5}, bytes.size() / 2, bytes.size() - 1}) {
      Record kept;
      const RecordBytes before = WriteRecord(kept, order);
      EXPECT_THROW(ReadRecord(kept, RecordBytes(bytes.begin(), bytes.begin() + static_cast<long>(keep)), order),
                   UCException)
          << keep;
      EXPECT_EQ(WriteRecord(kept, order), before) << keep;
    }
  }
}

TEST(FilterData, RecordsRoundTripAndSurviveDamage) {
  RoundTripAndDamage(Focus(), &CCommandFilterConcentrateLineData::clData);
  RoundTripAndDamage(Speed(), &CCommandFilterStreamLineData::slData);
}

TEST(FilterData, CopyTakesOnlyTheSameKindOfRecord) {
  CCommandFilterConcentrateLineData focus;
  focus.CopyFrom(Focus());
  EXPECT_TRUE(focus.clData == Focus().clData);
  CCommandFilterStreamLineData speed;
  // A record of the other class must leave the target at its default values here, and at its
  // earlier copied values in the reverse case below.
  speed.CopyFrom(Focus());
  EXPECT_TRUE(speed.slData == CCommandFilterStreamLineData().slData);
  focus.CopyFrom(Speed());
  EXPECT_TRUE(focus.clData == Focus().clData);
  EXPECT_EQ(focus.GetTextCount(), 11);
  EXPECT_EQ(speed.GetTextCount(), 12);
  EXPECT_EQ(focus.IsEmpty(), 0);
}

}  // namespace
