// The system's date and time: 32-bit seconds since 1970-01-01 00:00 UTC with its local and UTC forms.
#pragma once

#include <ctime>

#include "platform/ulw/ulwtypes.h"

class UCArchive;
class UCString;

class UCTime {
 public:
  UCTime();
  UCTime(const UCTime &src);
  virtual ~UCTime();

  void Clear();
  int IsValid() const;

  operator LONG() const { return m_time; }
  LONG operator=(const LONG &t);
  UCTime operator=(const UCTime &src);
  tm operator=(const tm &local);
  SYSTEMTIME operator=(const SYSTEMTIME &st);
  void MakeTime(const tm &local);

  operator tm() const { return m_local; }
  void GetUTCTime(tm &out) const;
  operator SYSTEMTIME() const;

  bool operator==(const LONG &t) const { return m_time == t; }
  bool operator!=(const LONG &t) const { return m_time != t; }

  void GetTime();

  // kind 0 "%X", 1 "%y/%m/%d", 2 "%Y/%m/%d", 3 "%y/%m/%d %X", 4 "%Y/%m/%d %X"; answers the bytes written.
  int FormatTime(char *buffer, int size, int kind) const;
  int FormatTime(char *buffer, int size, const tm &record, int kind) const;

  static void GetTimeElements(const UCTime &t, WORD *year, WORD *month, WORD *day, WORD *hour, WORD *minute,
                              WORD *second, WORD *millisecond);
  static void GetTimeFormatedString(const UCTime &t, UCString &out);
  // 1 when a is later, -1 when earlier, 0 when equal to the second.
  static int CompareTime(const UCTime &a, const UCTime &b);

  // A millisecond stopwatch in 32 bits; it wraps after about 49.7 days and differences still hold.
  static unsigned int StartElapsedTime();
  static unsigned int GetElapsedTime(unsigned int start);
  static int IsZeroElapsedTime(unsigned int t);
  static void SetElapsedTime(unsigned int &t, uint64_t value);

 private:
  // Stored as the 4-byte time alone, -1 for no time. Reading never raises for a bad time: the value is
  // kept so that it is written back as it came, and only a convertible one renews the records.
  friend UCArchive &operator<<(UCArchive &ar, const UCTime &t);
  friend UCArchive &operator>>(UCArchive &ar, UCTime &t);

  // Fills both records from m_time; false when the time has no broken-down form.
  bool Recompute();
  [[noreturn]] void Fail();

  LONG m_time;
  tm m_local;
  tm m_utc;
};

UCArchive &operator<<(UCArchive &ar, const UCTime &t);
UCArchive &operator>>(UCArchive &ar, UCTime &t);
