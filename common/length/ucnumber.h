// A numbering value: a whole number from 1 to 9999 with an optional suffix of up to three letters
// (12A), as pages and panels are numbered. Number 0 with no suffix is the empty value.
#pragma once

#include <cstdint>

class UCArchive;
class UCString;

struct _ULNUMBER {
  int32_t number;
  char suffix[4];  // at most 3 bytes, then a zero byte
};

class UCNumber : public _ULNUMBER {
 public:
  UCNumber() : _ULNUMBER{0, {0, 0, 0, 0}} {}
  UCNumber(int n) : _ULNUMBER{n, {0, 0, 0, 0}} {}
  UCNumber(const _ULNUMBER &src) : _ULNUMBER(src) {}
  UCNumber(const UCNumber &src) = default;
  UCNumber &operator=(const UCNumber &src) = default;
  UCNumber &operator=(const _ULNUMBER &src) {
    static_cast<_ULNUMBER &>(*this) = src;
    return *this;
  }
  UCNumber &operator=(int n) {
    SetNumber(n, nullptr);
    return *this;
  }

  void Empty() { SetNumber(0, nullptr); }
  void SetNumber(const _ULNUMBER &src) { *this = src; }
  void SetNumber(int n, const char *suffix);
  // Takes the parsed text; a text that does not parse changes nothing.
  void SetNumber(const char *text);
  void GetNumber(_ULNUMBER &out) const { out = *this; }
  // The number printed with format, followed by the suffix.
  void GetNumber(UCString &out, const char *format = "%d") const;
  void AddSuffix(const char *text);
  void GetSuffix(UCString &out) const;
  int IsEmptySuffix() const { return suffix[0] == 0; }
  int IsEmpty() const { return number == 0 && IsEmptySuffix(); }

  // "12a" is 12 with suffix A; digits then up to 3 ASCII letters, 1 to 9999. On failure out is empty.
  static int GetNumberFromString(_ULNUMBER &out, const char *text);
  static int IsValid(const char *text);

  // Ordered by number, then by suffix; an int is that number without a suffix.
  int Compare(const _ULNUMBER &o) const;
  bool operator==(const UCNumber &o) const { return Compare(o) == 0; }
  bool operator!=(const UCNumber &o) const { return Compare(o) != 0; }
  bool operator<(const UCNumber &o) const { return Compare(o) < 0; }
  bool operator<=(const UCNumber &o) const { return Compare(o) <= 0; }
  bool operator>(const UCNumber &o) const { return Compare(o) > 0; }
  bool operator>=(const UCNumber &o) const { return Compare(o) >= 0; }
  bool operator==(int n) const { return Compare(UCNumber(n)) == 0; }
  bool operator!=(int n) const { return Compare(UCNumber(n)) != 0; }
  bool operator<(int n) const { return Compare(UCNumber(n)) < 0; }
  bool operator<=(int n) const { return Compare(UCNumber(n)) <= 0; }
  bool operator>(int n) const { return Compare(UCNumber(n)) > 0; }
  bool operator>=(int n) const { return Compare(UCNumber(n)) >= 0; }
  _ULNUMBER operator+(int n) const { return _ULNUMBER{number + n, {suffix[0], suffix[1], suffix[2], suffix[3]}}; }
  _ULNUMBER operator-(int n) const { return _ULNUMBER{number - n, {suffix[0], suffix[1], suffix[2], suffix[3]}}; }

  void IncrementSuffix(int step);
  // Counts a letter suffix on by step (1 to 26): Z + 1 is AA, AZ + 1 is BA, ZZ + 1 is AAA, and a third
  // letter wraps the second without carrying into the first (AZZ + 1 is AAA).
  static void IncrementSuffix(UCString &suffix, int step);

  // 8 bytes: the number in the archive's byte order, then the 4 suffix bytes as they are.
  void ReadArchive(UCArchive &ar);
  void WriteArchive(UCArchive &ar) const;
};

UCArchive &operator<<(UCArchive &ar, const _ULNUMBER &number);
UCArchive &operator>>(UCArchive &ar, _ULNUMBER &number);
