/*
 * Parses, compares, counts on and archives numbers that carry a short letter suffix. Text passes
 * through GetNumberFromString, which upper-cases the letters and fills its result only once the
 * whole text has been accepted. Setting or adding a suffix goes through CopySuffix, which keeps
 * the four-byte field zero-terminated. Suffix counting works on a string and stores the result
 * back the same way.
 */
#include "common/length/ucnumber.h"

#include <cstring>

#include "common/archive/ucarchive.h"
#include "common/string/ucmbstring.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ultext.h"

namespace {

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The digits' value, held at 10000 once beyond the range so that long texts cannot overflow.
int DigitsValue(const char *begin, const char *end) {
  int n = 0;
  // The check comes before the multiplication, so n never exceeds 99999: 9999 followed by another
  // 9 gives 99999, and a further digit brings it to 10000. Both lie above the accepted range.
  for (const char *p = begin; p < end; ++p) n = n >= 10000 ? 10000 : n * 10 + (*p - '0');
  return n;
}

void CopySuffix(char *dst, const char *text) {
  // Clearing all four bytes first makes a null text an empty suffix and leaves no old bytes behind
  // a shorter one.
  std::memset(dst, 0, 4);
  // A double-byte character that would not fit whole is dropped rather than cut.
  if (text) ucMbsNbCpy(dst, text, 3);
  dst[3] = 0;
}

}  // namespace

void UCNumber::SetNumber(int n, const char *text) {
  number = n;
  CopySuffix(suffix, text);
}

void UCNumber::SetNumber(const char *text) {
  _ULNUMBER parsed;
  // Parsing goes into a local because GetNumberFromString empties its result before it looks at
  // the text.
  if (GetNumberFromString(parsed, text)) *this = parsed;
}

void UCNumber::GetNumber(UCString &out, const char *format) const {
  out.SetNumber(static_cast<int>(number), format);
  out += suffix;
}

void UCNumber::AddSuffix(const char *text) { CopySuffix(suffix, text); }

void UCNumber::GetSuffix(UCString &out) const { out = suffix; }

int UCNumber::GetNumberFromString(_ULNUMBER &out, const char *text) {
  out = _ULNUMBER{0, {0, 0, 0, 0}};
  if (!text) return 0;
  int n;
  char letters[4] = {0, 0, 0, 0};
  if (ulIsOnlyNumberString(text)) {
    n = DigitsValue(text, text + std::strlen(text));
    // Leading zeros do no harm: "007" has the value 7, while "0" is refused.
    if (n < 1) return 0;
  } else {
    const char *p = text;
    while (*p >= '0' && *p <= '9') ++p;
    if (*p && !IsAsciiLetter(*p)) return 0;
    n = DigitsValue(text, p);
    // Also refuses a text that starts with a letter, since no digits give the value 0.
    if (n == 0) return 0;
    int count = 0;
    for (; *p; ++p, ++count) {
      // Once letters have begun a digit ends the parse with failure, as does a fourth letter.
      if (!IsAsciiLetter(*p) || count >= 3) return 0;
      letters[count] = (*p >= 'a' && *p <= 'z') ? static_cast<char>(*p - 'a' + 'A') : *p;
    }
  }
  // Covers both branches, and out is still empty here, so "10000A" fails without leaving a partial
  // result.
  if (n > 9999) return 0;
  out.number = n;
  std::memcpy(out.suffix, letters, 4);
  return 1;
}

int UCNumber::IsValid(const char *text) {
  _ULNUMBER parsed;
  return GetNumberFromString(parsed, text);
}

int UCNumber::Compare(const _ULNUMBER &o) const {
  // The suffix matters only between equal numbers: 11 sorts before 12A, and 12 before 12A.
  if (number != o.number) return number < o.number ? -1 : 1;
  return ucMbsCmp(suffix, o.suffix);
}

void UCNumber::IncrementSuffix(int step) {
  UCString s(suffix);
  IncrementSuffix(s, step);
  CopySuffix(suffix, s);
}

void UCNumber::IncrementSuffix(UCString &s, int step) {
  // With at most 26 steps, one subtraction of 26 is enough to bring a letter back into A to Z.
  if (step < 1 || step > 26) return;
  const int len = s.GetLength();
  char c[4] = {0, 0, 0, 0};
  // The fourth byte stays zero, so c is terminated even with three letters.
  for (int i = 0; i < len && i < 3; ++i) c[i] = s[i];
  for (int i = 0; i < len && i < 3; ++i) {
    if (c[i] < 'A' || c[i] > 'Z') return;  // only letter suffixes count
  }
  switch (len) {
    case 1:
      // Z + 1 lies one past Z; taking off 26 gives A as the second letter, hence AA. Y + 3 gives
      // AB in the same way.
      if (c[0] + step > 'Z') {
        c[1] = static_cast<char>(c[0] + step - 26);
        c[0] = 'A';
      } else {
        c[0] = static_cast<char>(c[0] + step);
      }
      break;
    case 2:
      c[1] = static_cast<char>(c[1] + step);
      if (c[1] > 'Z') {
        c[1] = static_cast<char>(c[1] - 26);
        // The carry turns AZ into BA. When the first letter passes Z too, as in ZZ + 1, both
        // become A and a third A is added.
        if (++c[0] > 'Z') {
          c[0] = 'A';
          c[2] = 'A';
        }
      }
      break;
    case 3:
      c[2] = static_cast<char>(c[2] + step);
      if (c[2] > 'Z') {
        c[2] = static_cast<char>(c[2] - 26);
        if (++c[1] > 'Z') c[1] = 'A';
      }
      break;
    default:
      // Empty suffixes and those longer than three letters leave s as it was.
      return;
  }
  s = c;
}

void UCNumber::ReadArchive(UCArchive &ar) {
  _ULNUMBER in;
  ar >> in;
  *this = in;
}

void UCNumber::WriteArchive(UCArchive &ar) const { ar << *this; }

UCArchive &operator<<(UCArchive &ar, const _ULNUMBER &number) {
  ar << number.number;
  // The suffix is written as raw bytes because its order must not depend on the archive's byte
  // order.
  ar.Write(number.suffix, 4);
  return ar;
}

UCArchive &operator>>(UCArchive &ar, _ULNUMBER &number) {
  int32_t n;
  char s[4];
  ar >> n;
  ar.Read(s, 4);
  number.number = n;
  std::memcpy(number.suffix, s, 4);
  // A damaged record must not leave the suffix unterminated.
  number.suffix[3] = 0;
  return ar;
}
