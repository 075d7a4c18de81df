/*
 * Keeps a time as 32-bit seconds and caches its local and UTC records. The assignments and GetTime
 * set m_time and then let Recompute refill both records; a value that cannot be converted goes to
 * Fail, which clears the object and raises an error. Reading from an archive is the exception, as
 * it keeps such a value without raising. Formatting, splitting and comparing work on the cached
 * local record, so they show the zone in force when it was filled.
 */
#include "common/time/uctime.h"

#include <cstdint>
#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/base/ucexception.h"
#include "common/string/ucstring.h"

namespace {

// Indexed by the kind argument of FormatTime, whose range check must match the number of entries.
const char *const kFormats[] = {"%X", "%y/%m/%d", "%Y/%m/%d", "%y/%m/%d %X", "%Y/%m/%d %X"};

bool IsLeapYear(int year) { return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Counts from 0: 1 March 2000 gives 31 + 29 + 1 - 1 = 60, and 59 in 2001.
int DayOfYear(int year, int month, int day) {
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int total = 0;
  for (int m = 1; m < month && m <= 12; ++m) total += (m == 2 && IsLeapYear(year)) ? 29 : kDays[m - 1];
  return total + day - 1;
}

}  // namespace

UCTime::UCTime() { Clear(); }

UCTime::UCTime(const UCTime &src) : m_time(src.m_time), m_local(src.m_local), m_utc(src.m_utc) {}

UCTime::~UCTime() = default;

void UCTime::Clear() {
  m_time = -1;
  std::memset(&m_local, 0, sizeof m_local);
  std::memset(&m_utc, 0, sizeof m_utc);
}

int UCTime::IsValid() const { return m_time != -1 ? 1 : 0; }

bool UCTime::Recompute() {
  // Times before 1970 have no form here, as with the run time the stored values come from.
  if (m_time < 0) return false;
  time_t t = m_time;
  // Filled apart from the members, so a failed conversion leaves the old records whole.
  tm local, utc;
  if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc)) return false;
  m_local = local;
  m_utc = utc;
  return true;
}

void UCTime::Fail() {
  // Cleared before the error is raised, so a caller that catches it finds no time rather than half
  // of one.
  Clear();
  ucThrowError(UC_ERR_TIME, UC_ALERT_SYSTEM_ERROR, "", "", "", "", "");
}

LONG UCTime::operator=(const LONG &t) {
  // -1 means no time and is accepted; other negative values, such as -5, fail in Recompute.
  if (t == -1) {
    Clear();
    return m_time;
  }
  m_time = t;
  if (!Recompute()) Fail();
  return m_time;
}

UCTime UCTime::operator=(const UCTime &src) {
  // Goes through the seconds, so the records are computed anew in the current zone; the copy
  // constructor takes them over as they are.
  if (this != &src) *this = src.m_time;
  return *this;
}

void UCTime::MakeTime(const tm &local) {
  // mktime normalises the record it is given, so it gets a copy.
  tm record = local;
  time_t t = mktime(&record);
  // A local date before 1970 is refused even where the zone's offset keeps its seconds positive.
  if (t < 0 || t > INT32_MAX || record.tm_year < 70) Fail();
  m_time = static_cast<LONG>(t);
  if (!Recompute()) Fail();
}

tm UCTime::operator=(const tm &local) {
  MakeTime(local);
  return m_local;
}

SYSTEMTIME UCTime::operator=(const SYSTEMTIME &st) {
  tm local;
  std::memset(&local, 0, sizeof local);
  local.tm_sec = st.wSecond;
  local.tm_min = st.wMinute;
  local.tm_hour = st.wHour;
  local.tm_mday = st.wDay;
  // tm counts months from 0 and years from 1900: March 2000 becomes 2 and 100.
  local.tm_mon = st.wMonth - 1;
  local.tm_year = st.wYear - 1900;
  local.tm_wday = st.wDayOfWeek;
  local.tm_yday = DayOfYear(st.wYear, st.wMonth, st.wDay);
  // Tells mktime that the fields are standard time.
  local.tm_isdst = 0;
  MakeTime(local);
  return st;
}

void UCTime::GetUTCTime(tm &out) const { out = m_utc; }

UCTime::operator SYSTEMTIME() const {
  SYSTEMTIME st;
  st.wYear = static_cast<WORD>(m_local.tm_year + 1900);
  st.wMonth = static_cast<WORD>(m_local.tm_mon + 1);
  st.wDayOfWeek = static_cast<WORD>(m_local.tm_wday);
  st.wDay = static_cast<WORD>(m_local.tm_mday);
  st.wHour = static_cast<WORD>(m_local.tm_hour);
  st.wMinute = static_cast<WORD>(m_local.tm_min);
  st.wSecond = static_cast<WORD>(m_local.tm_sec);
  st.wMilliseconds = 0;
  return st;
}

void UCTime::GetTime() {
  time_t now = time(nullptr);
  if (now < 0 || now > INT32_MAX) Fail();
  m_time = static_cast<LONG>(now);
  if (!Recompute()) Fail();
}

int UCTime::FormatTime(char *buffer, int size, int kind) const { return FormatTime(buffer, size, m_local, kind); }

int UCTime::FormatTime(char *buffer, int size, const tm &record, int kind) const {
  // strftime also answers 0 when the text and its terminator do not fit; the buffer's contents are
  // then unspecified.
  if (kind < 0 || kind > 4 || !buffer || size <= 0) return 0;
  return static_cast<int>(strftime(buffer, static_cast<size_t>(size), kFormats[kind], &record));
}

void UCTime::GetTimeElements(const UCTime &t, WORD *year, WORD *month, WORD *day, WORD *hour, WORD *minute,
                             WORD *second, WORD *millisecond) {
  if (year) *year = static_cast<WORD>(t.m_local.tm_year + 1900);
  if (month) *month = static_cast<WORD>(t.m_local.tm_mon + 1);
  if (day) *day = static_cast<WORD>(t.m_local.tm_mday);
  if (hour) *hour = static_cast<WORD>(t.m_local.tm_hour);
  if (minute) *minute = static_cast<WORD>(t.m_local.tm_min);
  if (second) *second = static_cast<WORD>(t.m_local.tm_sec);
  if (millisecond) *millisecond = 0;
}

void UCTime::GetTimeFormatedString(const UCTime &t, UCString &out) {
  WORD year, month, day, hour, minute;
  GetTimeElements(t, &year, &month, &day, &hour, &minute, nullptr, nullptr);
  out.Format("%04d/%02d/%02d %02d:%02d", year, month, day, hour, minute);
}

int UCTime::CompareTime(const UCTime &a, const UCTime &b) {
  WORD ea[7], eb[7];
  GetTimeElements(a, &ea[0], &ea[1], &ea[2], &ea[3], &ea[4], &ea[5], &ea[6]);
  GetTimeElements(b, &eb[0], &eb[1], &eb[2], &eb[3], &eb[4], &eb[5], &eb[6]);
  // Runs from year down to millisecond, so the first difference decides.
  for (int i = 0; i < 7; ++i) {
    if (ea[i] > eb[i]) return 1;
    if (ea[i] < eb[i]) return -1;
  }
  return 0;
}

unsigned int UCTime::StartElapsedTime() {
  timespec ts;
  // The monotonic clock does not jump when the system's date is set.
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<unsigned int>(ms);
}

// Unsigned subtraction wraps with the counter: from 0xFFFFFFF0 to 0x10 gives 0x20, or 32 ms.
unsigned int UCTime::GetElapsedTime(unsigned int start) { return StartElapsedTime() - start; }

int UCTime::IsZeroElapsedTime(unsigned int t) { return t == 0 ? 1 : 0; }

void UCTime::SetElapsedTime(unsigned int &t, uint64_t value) { t = static_cast<unsigned int>(value); }

UCArchive &operator<<(UCArchive &ar, const UCTime &t) { return ar << static_cast<int32_t>(t.m_time); }

UCArchive &operator>>(UCArchive &ar, UCTime &t) {
  int32_t value = 0;
  ar >> value;
  if (value == -1) {
    t.Clear();
    return ar;
  }
  t.m_time = value;
  // The result is ignored on purpose: after -5, m_time holds -5 and the records stay as they were.
  t.Recompute();
  return ar;
}
