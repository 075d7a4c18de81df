/*
 * Checks UCTime's conversions, limits, text and archive bytes in a pinned time zone, so that the
 * expected hours and seconds are constants. Errors are observed through ErrorOf, which turns a
 * thrown UCException into its code. The elapsed-time test needs no zone and stands outside the
 * fixture.
 */
#include "common/time/uctime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"

namespace {

class UCTimeTest : public ::testing::Test {
 protected:
  // POSIX writes the offset west of Greenwich as positive, so JST-9 is nine hours ahead of UTC,
  // without summer time.
  void SetUp() override { SetZone("JST-9"); }
  static void SetZone(const char *zone) {
    setenv("TZ", zone, 1);
    // localtime_r need not look at TZ again by itself, so the change is applied here.
    tzset();
  }
};

SYSTEMTIME MakeSystemTime(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0) {
  SYSTEMTIME st{};
  st.wYear = year;
  st.wMonth = month;
  st.wDay = day;
  st.wHour = hour;
  st.wMinute = minute;
  st.wSecond = second;
  return st;
}

// Takes a plain function pointer, so the lambdas passed in cannot capture. 0 means that nothing
// was thrown.
int ErrorOf(void (*action)(UCTime &), UCTime &t) {
  try {
    action(t);
  } catch (UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST_F(UCTimeTest, ADefaultTimeIsInvalidAndAllZero) {
  UCTime t;
  EXPECT_EQ(0, t.IsValid());
  EXPECT_TRUE(t == -1);
  UCString text;
  UCTime::GetTimeFormatedString(t, text);
  // The zeroed record read back: year 0 + 1900, month 0 + 1, day 0.
  EXPECT_STREQ("1900/01/00 00:00", text);
}

TEST_F(UCTimeTest, SystemTimeGivesDayOfYearAndBothRecords) {
  struct Case {
    WORD year, month, day;
    // Days before the date, from 0: 31 + 29 = 60 for 1 March in the leap year 2000, 59 in 2001,
    // and 365 for the last day of 2024.
    int yday;
  } cases[] = {{2000, 3, 1, 60}, {2001, 3, 1, 59}, {2024, 12, 31, 365}, {1999, 1, 1, 0}};
  for (const Case &c : cases) {
    UCTime t;
    t = MakeSystemTime(c.year, c.month, c.day, 10, 20, 30);
    tm local = t;
    EXPECT_EQ(c.yday, local.tm_yday) << c.year;
    EXPECT_EQ(c.year - 1900, local.tm_year);
    EXPECT_EQ(10, local.tm_hour);
    tm utc;
    t.GetUTCTime(utc);
    EXPECT_EQ(1, utc.tm_hour);  // nine hours behind the pinned zone
  }
  UCTime t;
  t = MakeSystemTime(2000, 3, 1);
  // Midnight in the pinned zone is 15:00 UTC on 29 February: 11017 days * 86400 - 32400.
  EXPECT_EQ(951836400, static_cast<LONG>(t));
  SYSTEMTIME back = t;
  EXPECT_EQ(2000, back.wYear);
  EXPECT_EQ(3, back.wMonth);
  EXPECT_EQ(1, back.wDay);
  EXPECT_EQ(3, back.wDayOfWeek);  // a Wednesday
}

TEST_F(UCTimeTest, TimesOutsideThe32BitRangeAreRefusedAndClear) {
  auto systemTime1900 = [](UCTime &t) { t = MakeSystemTime(1900, 3, 1); };
  // One second before local midnight, which itself lies at -32400, so mktime yields -32401.
  auto systemTime1969 = [](UCTime &t) { t = MakeSystemTime(1969, 12, 31, 23, 59, 59); };
  // Signed 32-bit seconds end in January 2038.
  auto beyond32Bits = [](UCTime &t) { t = MakeSystemTime(2100, 3, 1); };
  auto negativeSeconds = [](UCTime &t) { t = static_cast<LONG>(-5); };
  auto record1960 = [](UCTime &t) {
    tm local{};
    local.tm_year = 60;
    local.tm_mday = 1;
    t = local;
  };
  // The unary plus turns each lambda into a function pointer, giving the list one element type.
  for (auto action : {+systemTime1900, +systemTime1969, +beyond32Bits, +negativeSeconds, +record1960}) {
    UCTime t;
    // Starts from a valid time, so the check below shows that the failure cleared it.
    t = static_cast<LONG>(1000000);
    EXPECT_EQ(0x20010009, ErrorOf(action, t));
    EXPECT_EQ(0, t.IsValid());
  }
  // A zone west of Greenwich: 1969-12-31 20:00 there is after the epoch in seconds, but still refused.
  SetZone("EST5");
  // That local time is 01:00 UTC on 1 January 1970, or 3600 seconds; the refusal comes from the
  // local year.
  UCTime t;
  EXPECT_EQ(0x20010009, ErrorOf([](UCTime &u) { u = MakeSystemTime(1969, 12, 31, 20); }, t));
}

TEST_F(UCTimeTest, AssignmentOfSecondsAndNoTime) {
  UCTime t;
  // Zero is a real time, the epoch itself, which the pinned zone shows as 09:00.
  t = static_cast<LONG>(0);
  EXPECT_EQ(1, t.IsValid());
  SYSTEMTIME st = t;
  EXPECT_EQ(1970, st.wYear);
  EXPECT_EQ(9, st.wHour);
  t = static_cast<LONG>(-1);
  EXPECT_EQ(0, t.IsValid());
  tm local = t;
  EXPECT_EQ(0, local.tm_mday);

  UCTime a;
  a = static_cast<LONG>(86400);
  UCTime b;
  b = a;
  EXPECT_TRUE(b == 86400);
  UCTime c(b);
  EXPECT_FALSE(c != 86400);
}

TEST_F(UCTimeTest, CompareCountsSecondsTheDisplayHides) {
  UCTime a, b;
  a = MakeSystemTime(2020, 5, 6, 7, 8, 9);
  b = MakeSystemTime(2020, 5, 6, 7, 8, 10);
  EXPECT_EQ(-1, UCTime::CompareTime(a, b));
  EXPECT_EQ(1, UCTime::CompareTime(b, a));
  EXPECT_EQ(0, UCTime::CompareTime(a, a));
  UCString ta, tb;
  UCTime::GetTimeFormatedString(a, ta);
  UCTime::GetTimeFormatedString(b, tb);
  EXPECT_STREQ("2020/05/06 07:08", ta);
  EXPECT_STREQ(ta, tb);
  // Starts at 1 so that the 0 found below must have been written.
  WORD year = 0, ms = 1;
  UCTime::GetTimeElements(a, &year, nullptr, nullptr, nullptr, nullptr, nullptr, &ms);
  EXPECT_EQ(2020, year);
  EXPECT_EQ(0, ms);
}

TEST_F(UCTimeTest, FormatKinds) {
  UCTime t;
  t = MakeSystemTime(2007, 8, 9, 13, 4, 5);
  const char *expected[] = {"13:04:05", "07/08/09", "2007/08/09", "07/08/09 13:04:05", "2007/08/09 13:04:05"};
  char buffer[64];
  for (int kind = 0; kind < 5; ++kind) {
    // The answer counts the characters without the terminator.
    EXPECT_EQ(static_cast<int>(strlen(expected[kind])), t.FormatTime(buffer, sizeof buffer, kind));
    EXPECT_STREQ(expected[kind], buffer);
  }
  EXPECT_EQ(0, t.FormatTime(buffer, sizeof buffer, 5));
  EXPECT_EQ(0, t.FormatTime(buffer, sizeof buffer, -1));
  // Kind 4 needs 19 characters and a terminator, far more than 5 bytes.
  EXPECT_EQ(0, t.FormatTime(buffer, 5, 4));  // does not fit
}

TEST_F(UCTimeTest, NowIsValid) {
  UCTime t;
  t.GetTime();
  EXPECT_EQ(1, t.IsValid());
  EXPECT_GT(static_cast<LONG>(t), 1600000000);
}

TEST_F(UCTimeTest, ArchiveFormIsTheFourByteTime) {
  UCArchiveMem out(UCARCHIVE_STORE, 0);
  UCTime none, some;
  some = static_cast<LONG>(0x12345678);
  out << none << some << int32_t{-5};  // the last one as a damaged file would hold it
  // Four bytes each, most significant first: -1, 0x12345678, and -5 as 0xFFFFFFFB.
  const std::vector<unsigned char> expected = {0xFF, 0xFF, 0xFF, 0xFF, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFB};
  EXPECT_EQ(expected, std::vector<unsigned char>(out.GetData(), out.GetData() + out.GetDataSize()));

  out.SetMode(UCARCHIVE_LOAD | UCARCHIVE_BIGENDIAN);
  struct Case {
    LONG time;
    int valid, dayOfMonth;
  } cases[] = {{-1, 0, 0}, {0x12345678, 1, 6}, {-5, 1, 2}};  // a bad time keeps the records it had
  for (const Case &c : cases) {
    UCTime back;
    // Gives the records a known day, 2 January 1970, which the -5 case must still show after
    // reading.
    back = static_cast<LONG>(86400);
    out >> back;
    EXPECT_TRUE(back == c.time);
    EXPECT_EQ(c.valid, back.IsValid());
    tm local = back;
    EXPECT_EQ(c.dayOfMonth, local.tm_mday) << c.time;
  }
}

TEST(UCTimeElapsed, DifferencesHoldAcrossTheWrap) {
  unsigned int now = UCTime::StartElapsedTime();
  // A start 16 ms before the counter wrapped, seen 0xFFFFFFF0 ms later.
  unsigned int start = now + 16u;
  unsigned int elapsed = UCTime::GetElapsedTime(start);
  EXPECT_GE(elapsed, 0xFFFFFFF0u);
  EXPECT_LT(elapsed - 0xFFFFFFF0u, 1000u);
  unsigned int t = 5;
  // Only the low 32 bits are kept, so 0x100000007 becomes 7.
  UCTime::SetElapsedTime(t, 0x100000007ull);
  EXPECT_EQ(7u, t);
  EXPECT_EQ(1, UCTime::IsZeroElapsedTime(0));
  EXPECT_EQ(0, UCTime::IsZeroElapsedTime(t));
}

}  // namespace
