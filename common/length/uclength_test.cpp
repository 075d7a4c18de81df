/*
 * Checks how lengths are set, converted, printed and archived. The archive tests write into one
 * memory archive, take its bytes with StoredBytes and load them into a second one, so nothing but
 * the bytes links writer and reader. ucErrorOf turns a throw into its code, after which a test can
 * check that the target kept its old value. The expected pixel counts of unit 9 rest on the shared
 * static resolution of 600, which no test here changes.
 */
#include "common/length/uclength.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/length/testsupport/archivebytes.h"
#include "common/string/ucstring.h"

namespace {

TEST(UCLength, NewAndSet) {
  const UCLength none;
  EXPECT_EQ(none.GetData(), 0);
  EXPECT_EQ(none.GetUnit(), -1);
  EXPECT_EQ(none.GetResolution(), 0);
  UCLength l(3, 2, 300);
  l.Set(5, -2, 0);  // only the data changes
  EXPECT_TRUE(l == UCLength(5, 2, 300));
  l = UCLength(7, 3);  // a source without resolution keeps the target's
  EXPECT_EQ(l.GetResolution(), 300);
  EXPECT_EQ(l.GetUnit(), 3);
  // SetUnit relabels without converting: 7 inches become 7 points.
  l.SetUnit(5);
  EXPECT_TRUE(l == UCLength(7, 5, 300));
  EXPECT_EQ((l * 2).GetData(), 14);
  EXPECT_TRUE(l != l / 2);
}

// Two picas are 2 * 72 / 6 = 24 points. A pixel length without a resolution gives 0 in other
// units, and so does the unknown unit 12 as source or target. The tolerance absorbs the rounding
// of the factors.
TEST(UCLength, Conversions) {
  struct Case {
    double data;
    int unit;
    double resolution;
    int target;
    double want;
  } cases[] = {
      {25.4, 2, 600, 0, 600}, {25.4, 2, 600, 3, 1},  {25.4, 2, 600, 5, 72},  {2, 4, 0, 5, 24},
      {2, 4, 0, 3, 1 / 3.0},  {1, 3, 0, 4, 6},       {1.5, 1, 0, 2, 15},     {3, 2, 0, 6, 12},
      {8, 6, 0, 1, 0.2},      {600, 9, 0, 3, 1},     {1, 3, 0, 9, 600},      {300, 0, 300, 2, 25.4},
      {10, 0, 0, 7, 0},       {10, 0, 0, 3, 0},      {3.514, 2, 0, 7, 10},   {10, 8, 0, 2, 3.759},
      {12, 12, 72, 3, 0},     {1, 3, 72, 12, 0},     {4, 2, 0, 2, 4},
  };
  for (const Case &c : cases) {
    EXPECT_NEAR(UCLength(c.data, c.unit, c.resolution).GetAs(c.target), c.want, 1e-12)
        << c.data << " unit " << c.unit << " to " << c.target;
  }
  EXPECT_EQ(UCLength(25.4, 2, 600).GetAsPixel(300), 300);
  EXPECT_EQ(UCLength(10, 0, 0).GetAsPixel(300), 0);
  // The length's own resolution says how big its pixels are and the argument says what to measure
  // in: 10 pixels at 100 per inch are 30 at 300.
  EXPECT_EQ(UCLength(10, 0, 100).GetAsPixel(300), 30);
  EXPECT_EQ(UCLength(12, 12, 72).GetAsPixel(300), 0);
  EXPECT_DOUBLE_EQ(UCLength(1, 2, 0).GetAsPixelD(600), 600 / 25.4);
  EXPECT_EQ(UCLength(1, 2, 0).GetAsPixel(600), 24);
}

TEST(UCLength, FixedResolutionPixels) {
  // The resolution is a writable static, so the test stops here if it is not the 600 its numbers
  // assume.
  ASSERT_EQ(UCLength::s_dPixelFixResolution, 600);
  const UCLength fixed(600, 9);
  EXPECT_EQ(fixed.GetAsPixelUsingPref(9, 72), 600);
  // 600 pixels of unit 9 are one inch, so any preference other than 9 follows the dpi and gives
  // 72.
  EXPECT_EQ(fixed.GetAsPixelUsingPref(0, 72), 72);
  EXPECT_EQ(UCLength(1, 3).GetAsPixelUsingPref(9, 72), 600);
  EXPECT_DOUBLE_EQ(UCLength(0.5, 2).GetAsPixelDUsingPref(9, 72), 600 * 0.5 / 25.4);
  EXPECT_EQ(fixed.GetAsPixel(300), 300);
}

TEST(UCLength, NamesAndText) {
  UCString s;
  UCLength::GetUnitStr(s, 3, 1);
  EXPECT_STREQ(s, "inch");
  UCLength::GetUnitStr(s, 9, 0);
  EXPECT_STREQ(s, "px");
  UCLength::GetUnitStr(s, 12, 0);
  EXPECT_STREQ(s, "");
  UCLength(1, 7).GetUnitStr(s, 1);
  EXPECT_STREQ(s, "pt");
  EXPECT_EQ(UCLength::GetUnitSmall(3), 3);
  EXPECT_EQ(UCLength::GetUnitSmall(9), 1);
  EXPECT_EQ(UCLength::GetUnitSmall(-1), 0);

  const UCLength l(12.5, 2, 600);
  l.GetLengthStr(s, 2, 0, 1, 0);
  EXPECT_STREQ(s, "12.50mm");
  l.GetLengthStr(s, 3, 0, 1, 1);
  EXPECT_STREQ(s, "0.492inch");
  l.GetLengthStr(s, 2, 1, 0, 0);
  EXPECT_STREQ(s, "13");
  // Target 0 prints whole pixels even without asInteger: 12.5 * 600 / 25.4 is about 295.28.
  l.GetLengthStr(s, 0, 0, 1, 0);
  EXPECT_STREQ(s, "295px");
}

TEST(UCLength, ArchiveForm) {
  UCArchiveMem out(1, 0);
  out << UCLength(12.5, 2, 600);
  // Eight bytes of data, four of unit and eight of resolution, high byte first; 0x4029 begins the
  // double 12.5 and 0x4082C0 begins 600.
  const ArchiveBytes want = {0x40, 0x29, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0x40, 0x82, 0xC0, 0, 0, 0, 0, 0};
  ASSERT_EQ(StoredBytes(out), want);

  UCArchiveMem in(2, 0);
  LoadBytes(in, want);
  UCLength back;
  in >> back;
  EXPECT_TRUE(back == UCLength(12.5, 2, 600));

  // A stored unit of -2 and a resolution of 0 leave the object's own.
  UCArchiveMem keep(1, 0);
  keep << 3.0 << int32_t{-2} << 0.0;
  UCArchiveMem again(2, 0);
  LoadBytes(again, StoredBytes(keep));
  UCLength mine(1, 5, 72);
  mine.ReadArchive(again);
  EXPECT_TRUE(mine == UCLength(3, 5, 72));

  // A length that reaches no number in millimetres is damage: it could not be written back.
  UCArchiveMem huge(1, 0);
  huge << 1e308 << int32_t{0} << 1e-10;
  UCArchiveMem hugeIn(2, 0);
  LoadBytes(hugeIn, StoredBytes(huge));
  EXPECT_EQ(ucErrorOf([&] { mine.ReadArchive(hugeIn); }), UC_ERR_FILE_FORMAT);
  // ReadArchive fills a copy and assigns it only after the check, so the refused read leaves the
  // length as it was.
  EXPECT_TRUE(mine == UCLength(3, 5, 72));
}

// Reads a stored data, unit and resolution into the length; answers the error, 0 when none.
int ReadStored(UCLength &into, double data, int32_t unit, double resolution) {
  // The three fields are written raw and not through a UCLength, whose Set would replace a unit of
  // -2 or drop a resolution of 0 before the reader saw it.
  UCArchiveMem out(1, 0);
  out << data << unit << resolution;
  UCArchiveMem in(2, 0);
  LoadBytes(in, StoredBytes(out));
  return ucErrorOf([&] { into.ReadArchive(in); });
}

TEST(UCLength, WhatIsWrittenReadsBack) {
  // Huge lengths whose millimetres are a number, though data x 25.4 passes the doubles; and a length read
  // without a resolution of its own, then written with the one it was assigned over.
  const UCLength cases[] = {{-1.7e308, 0, 600}, {1.7e308, 0, 600}, {-1.7e308, 9, 600}, {-1.7e308, 7, 600},
                            {-1.7e308, 2, 600}, {-1.7e308, 8, 600},    {1e-300, 0, 1e-300}};
  // For -1.7e308 pixels at 600, data * 25.4 overflows, but data * (25.4 / 600) is about -7.2e306,
  // so the length is accepted.
  for (const UCLength &c : cases) {
    UCArchiveMem out(1, 0);
    out << c;
    UCArchiveMem in(2, 0);
    LoadBytes(in, StoredBytes(out));
    UCLength back(1, 2, 600);
    EXPECT_EQ(ucErrorOf([&] { in >> back; }), 0) << c.data << " " << c.unit;
    EXPECT_TRUE(back == c) << c.data << " " << c.unit;
    if (c.data < -1e300) {
      // A value far below the int range must come out as the lowest int.
      EXPECT_EQ(back.GetAsPixel(600), INT32_MIN);
    }
  }
  UCLength noResolution;
  // Without a resolution the pixel length measures 0 mm, a finite number, so reading succeeds. The
  // assignment then keeps the target's 600, and the combined length has to be readable as well.
  ASSERT_EQ(ReadStored(noResolution, -1.7e308, 0, 0), 0);
  UCLength assigned(1, 2, 600);
  assigned = noResolution;
  UCLength again;
  UCArchiveMem out(1, 0);
  out << assigned;
  UCArchiveMem in(2, 0);
  LoadBytes(in, StoredBytes(out));
  EXPECT_EQ(ucErrorOf([&] { in >> again; }), 0);
  EXPECT_TRUE(again == UCLength(-1.7e308, 0, 600));
}

// These overflow whichever way the factors are grouped: 1.7e308 pixels at 10 per inch would be
// about 4.3e308 mm, past the largest double of about 1.8e308.
TEST(UCLength, LengthsPastTheDoublesInMillimetresAreRefused) {
  const struct {
    double data;
    int32_t unit;
    double resolution;
  } cases[] = {{1e308, 0, 1e-10}, {-1e308, 3, 600}, {-1e308, 1, 600}, {1.7e308, 0, 10}};
  for (const auto &c : cases) {
    UCLength mine(3, 5, 72);
    EXPECT_EQ(ReadStored(mine, c.data, c.unit, c.resolution), UC_ERR_FILE_FORMAT) << c.data << " " << c.unit;
    EXPECT_TRUE(mine == UCLength(3, 5, 72));
  }
}

}  // namespace
