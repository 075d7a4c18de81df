/*
 * Keeps CP932 text in one heap block and edits it by whole characters. Changes of size go through
 * AllocStr, Assign or Append, which fill a new block before freeing the old one, so a failed
 * allocation leaves the text as it was. The length is not stored: GetLength counts up to the first
 * NUL, while m_nBlock holds the block size, which can exceed what the text needs after SetLength.
 * Searches, replacements and case changes step with ucMbsCharBytes from the start of the text.
 * Formatted output is built in a separate buffer and then assigned or appended.
 */
#include "common/string/ucstring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "common/string/uccodepage.h"
#include "common/string/ucmbstring.h"
#include "common/string/ucnumlocale_p.h"
#include "common/string/ucwidestring.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmem.h"
#include "platform/ulw/ultext.h"

namespace {

// The result has to go back through ulFreePtr. Failure throws instead of returning null, so
// callers allocate before they change any member.
char *AllocText(int bytes) {
  DWORD error = 0;
  auto p = static_cast<char *>(ulAllocPtr(static_cast<size_t>(bytes), 0, &error));
  if (!p) ucThrowError(ERROR_NOT_ENOUGH_MEMORY);
  return p;
}

// strchr also finds the terminator, hence the test for 0. The dot is in the set, so "b.txt"
// becomes "btxt".
bool IsFileNameBreaker(char c) { return c != 0 && std::strchr("\\/:*?\"<>|.", c) != nullptr; }

}  // namespace

// The members start as null and 0 because AllocStr and Assign look at m_pStr to see whether a
// block exists. Even an empty string owns a block of 2 bytes.
UCString::UCString() : m_pStr(nullptr), m_nBlock(0), m_pMid(nullptr) { AllocStr(0); }

UCString::UCString(const char *text) : m_pStr(nullptr), m_nBlock(0), m_pMid(nullptr) {
  if (text)
    Assign(text, static_cast<int>(std::strlen(text)));
  else
    AllocStr(0);
}

UCString::UCString(const UCString &src) : m_pStr(nullptr), m_nBlock(0), m_pMid(nullptr) {
  Assign(src.GetStr(), src.GetLength());
}

UCString::~UCString() {
  ulFreePtr(m_pStr);
  ulFreePtr(m_pMid);
}

// Room for exactly n bytes of text: the old bytes are kept as far as both blocks go.
void UCString::AllocStr(int n) {
  if (n < 0) n = 0;
  if (m_pStr && m_nBlock == n + 2) return;
  char *block = AllocText(n + 2);
  // Growing "abc" to n = 5 copies its old NUL too, so the length stays 3. Shrinking it to n = 2
  // copies 4 bytes, and the next line puts the NUL over the 'c'.
  if (m_pStr) std::memcpy(block, m_pStr, static_cast<size_t>(std::min(m_nBlock, n + 2)));
  block[n + 1] = 0;
  ulFreePtr(m_pStr);
  m_pStr = block;
  m_nBlock = n + 2;
}

// text may point into this string's own block.
void UCString::Assign(const char *text, int n) {
  // A block of the right size is reused, with memmove because text may overlap it. Otherwise the
  // old block is freed only after the copy, for the same reason.
  if (m_pStr && m_nBlock == n + 2) {
    std::memmove(m_pStr + 1, text, static_cast<size_t>(n));
  } else {
    char *block = AllocText(n + 2);
    std::memcpy(block + 1, text, static_cast<size_t>(n));
    ulFreePtr(m_pStr);
    m_pStr = block;
    m_nBlock = n + 2;
  }
  // Clears a length byte that GetPascal may have left.
  m_pStr[0] = 0;
  m_pStr[n + 1] = 0;
}

void UCString::Append(const char *text, int n) {
  int length = GetLength();
  int total = length + n;
  // True, for example, when n is 0 or SetLength has made exactly the room needed.
  if (m_nBlock == total + 2) {
    std::memmove(m_pStr + 1 + length, text, static_cast<size_t>(n));
  } else {
    char *block = AllocText(total + 2);
    std::memcpy(block, m_pStr, static_cast<size_t>(length + 1));
    std::memcpy(block + 1 + length, text, static_cast<size_t>(n));
    ulFreePtr(m_pStr);
    m_pStr = block;
    m_nBlock = total + 2;
  }
  m_pStr[total + 1] = 0;
}

UCString &UCString::operator=(const char *text) {
  if (text)
    Assign(text, static_cast<int>(std::strlen(text)));
  else
    Assign("", 0);
  return *this;
}

UCString &UCString::operator=(const UCString &src) {
  if (this != &src) Assign(src.GetStr(), src.GetLength());
  return *this;
}

UCString &UCString::operator=(char c) {
  Assign(&c, c ? 1 : 0);
  return *this;
}

int UCString::GetLength() const { return static_cast<int>(std::strlen(m_pStr + 1)); }

void UCString::GetStr(char *dst, int n) const {
  if (!dst || n <= 0) return;
  // With n = 4 and "ab" followed by 0x955C, 3 bytes are allowed: the lead byte would be the third,
  // so a NUL takes its place.
  ucMbsNbCpy(dst, GetStr(), static_cast<size_t>(n - 1));
  dst[n - 1] = 0;
}

char &UCString::At(int i) {
  if (i < 0 || i > GetLength()) ucThrowError(UC_ERR_PARAMETER);
  return m_pStr[i + 1];
}

const char &UCString::At(int i) const {
  if (i < 0 || i > GetLength()) ucThrowError(UC_ERR_PARAMETER);
  return m_pStr[i + 1];
}

int UCString::IsEmpty() const { return !m_pStr || m_pStr[1] == 0; }

void UCString::SetLength(int n) { AllocStr(n); }

int UCString::IsDoubleByte(int i) const {
  if (i < 0 || i >= GetLength()) return 0;
  return ulIsDoubleByteCheckEx(GetStr(), i);
}

void UCString::Empty() { Assign("", 0); }

UCString &UCString::operator+=(const char *text) {
  if (text) Append(text, static_cast<int>(std::strlen(text)));
  return *this;
}

UCString &UCString::operator+=(const UCString &src) {
  Append(src.GetStr(), src.GetLength());
  return *this;
}

UCString &UCString::operator+=(char c) {
  if (c) Append(&c, 1);
  return *this;
}

// Positions are bytes and are clamped: on 12 bytes, Mid(10, 5) gives the last 2 and Mid(20, 5)
// gives "". Comparing count with length - start avoids the sum start + count, which could
// overflow.
char *UCString::Mid(int start, int count) const {
  int length = GetLength();
  if (start < 0) start = 0;
  if (start > length) start = length;
  if (count < 0) count = 0;
  if (count > length - start) count = length - start;
  char *scratch = AllocText(count + 1);
  std::memcpy(scratch, GetStr() + start, static_cast<size_t>(count));
  ulFreePtr(m_pMid);
  m_pMid = scratch;
  return m_pMid;
}

// Writes into the spare byte before the text, so the result is the string's own block and lasts
// only as long as it. Later edits do not update the byte: Append carries it over and Assign zeroes
// it.
char *UCString::GetPascal() {
  int length = GetLength();
  m_pStr[0] = static_cast<char>(length > 255 ? 255 : length);
  return m_pStr;
}

void UCString::GetPascal(char *dst) const {
  int length = GetLength();
  if (length > 255) length = 255;
  dst[0] = static_cast<char>(length);
  std::memcpy(dst + 1, GetStr(), static_cast<size_t>(length));
}

void UCString::SetPascal(char *src) {
  if (!src) {
    Empty();
    return;
  }
  // The length byte is read as unsigned, or a length over 127 could turn negative.
  Assign(src + 1, static_cast<unsigned char>(src[0]));
}

int UCString::Find(const char *s, int start, int exact) const {
  if (!s || IsEmpty()) return -1;
  if (start < 0) start = 0;
  const char *text = GetStr();
  int length = GetLength();
  int m = static_cast<int>(std::strlen(s));
  // The walk begins at 0 even for a later start, since character boundaries can only be told from
  // the beginning of the text.
  for (int p = 0; p <= length - m; p += ucMbsCharBytes(text + p)) {
    if (p >= start && (exact ? ucMbsNbCmp(text + p, s, m) : ucMbsNbICmp(text + p, s, m)) == 0) return p;
    // ucMbsCharBytes gives 0 at the NUL. An empty s lets p get that far, and the loop would then
    // not end without this.
    if (p == length) break;
  }
  return -1;
}

int UCString::ReverseFind(const char *s, int exact) const {
  if (!s || IsEmpty()) return -1;
  const char *text = GetStr();
  int length = GetLength();
  int m = static_cast<int>(std::strlen(s));
  int found = -1;
  // Goes forward and keeps the last hit: a byte seen from behind does not tell whether it is a
  // trail.
  for (int p = 0; p <= length - m; p += ucMbsCharBytes(text + p)) {
    if ((exact ? ucMbsNbCmp(text + p, s, m) : ucMbsNbICmp(text + p, s, m)) == 0) found = p;
    if (p == length) break;
  }
  return found;
}

void UCString::Replace(char from, char to) {
  // The end is fixed first: a character replaced by NUL must not end the walk.
  char *p = GetStr();
  char *end = p + GetLength();
  while (p < end) {
    const int n = ucMbsCharBytes(p);
    if (n == 1 && *p == from) *p = to;
    p += n > 0 ? n : 1;
  }
}

int UCString::Replace(const char *find, const char *with) {
  if (!find || !*find) return 0;
  if (!with) with = "";
  const char *text = GetStr();
  size_t m = std::strlen(find);
  // Collected apart from the block, so find and with may point into this string's own text.
  std::string out;
  bool replaced = false;
  for (const char *p = text; *p;) {
    if (ucMbsNbCmp(p, find, m) == 0) {
      out += with;
      // Skips the whole match, so matches do not overlap: replacing "aa" by "b" in "aaa" gives
      // "ba".
      p += m;
      replaced = true;
    } else {
      int n = ucMbsCharBytes(p);
      out.append(p, static_cast<size_t>(n));
      p += n;
    }
  }
  if (!replaced) return 0;
  Assign(out.data(), static_cast<int>(out.size()));
  return 1;
}

// Only ASCII letters change. Full-width letters are stepped over, although CompareNoCase treats
// their two cases as equal.
void UCString::MakeLower() {
  for (char *p = GetStr(); *p; p += ucMbsCharBytes(p))
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + ('a' - 'A'));
}

void UCString::MakeUpper() {
  for (char *p = GetStr(); *p; p += ucMbsCharBytes(p))
    if (*p >= 'a' && *p <= 'z') *p = static_cast<char>(*p - ('a' - 'A'));
}

int UCString::Compare(const char *s) const { return ucMbsCmp(GetStr(), s ? s : ""); }
int UCString::Compare(const UCString &s) const { return ucMbsCmp(GetStr(), s.GetStr()); }
int UCString::CompareNoCase(const char *s) const { return ucMbsICmp(GetStr(), s ? s : ""); }
int UCString::CompareNoCase(const UCString &s) const { return ucMbsICmp(GetStr(), s.GetStr()); }

// Checks characters, not syntax: the empty text and "1.2.3" pass, while "1-2" fails because '-' is
// accepted only at the front.
int UCString::IsNumber() const {
  const char *text = GetStr();
  for (const char *p = text; *p; p += ucMbsCharBytes(p)) {
    if (ucMbsCharBytes(p) == 2) return 0;
    if (!((*p >= '0' && *p <= '9') || *p == '.' || (*p == '-' && p == text))) return 0;
  }
  return 1;
}

int32_t UCString::GetINT32() const {
  // Parsed in a wider type so that 99999999999 can be seen as too large and cut to INT32_MAX. Text
  // without leading digits gives 0.
  long long v = std::strtoll(GetStr(), nullptr, 10);
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(v);
}

double UCString::GetDOUBLE() const { return strtod_l(GetStr(), nullptr, ucCLocale()); }

namespace {

// format must suit T, as the compiler's check is off here. Output is cut at 255 bytes, and a null
// format or a printing error gives "".
template <class T>
std::string PrintNumber(T value, const char *format) {
  char buffer[256];
  UCScopedCLocale c;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::snprintf(buffer, sizeof(buffer), format ? format : "", value);
#pragma GCC diagnostic pop
  return n < 0 ? std::string() : std::string(buffer);
}

}  // namespace

void UCString::SetNumber(int value, const char *format) { *this = PrintNumber(value, format).c_str(); }
void UCString::SetNumber(unsigned int value, const char *format) { *this = PrintNumber(value, format).c_str(); }
void UCString::SetNumber(float value, const char *format) {
  *this = PrintNumber(static_cast<double>(value), format).c_str();
}
void UCString::SetNumber(double value, const char *format) { *this = PrintNumber(value, format).c_str(); }
void UCString::AddNumber(int value, const char *format) { *this += PrintNumber(value, format).c_str(); }
void UCString::AddNumber(unsigned int value, const char *format) { *this += PrintNumber(value, format).c_str(); }
void UCString::AddNumber(float value, const char *format) {
  *this += PrintNumber(static_cast<double>(value), format).c_str();
}
void UCString::AddNumber(double value, const char *format) { *this += PrintNumber(value, format).c_str(); }

void UCString::Format(const char *format, ...) {
  if (!format) {
    Empty();
    return;
  }
  UCScopedCLocale c;
  va_list args;
  va_start(args, format);
  va_list counting;
  // The measuring pass uses up its va_list, so it gets a copy.
  va_copy(counting, args);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  int n = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  if (n < 0) {
    va_end(args);
    Empty();
    return;
  }
  // Printed outside the block because an argument may be this string's own text, which Assign
  // overwrites or frees.
  DWORD error = 0;
  auto buffer = static_cast<char *>(ulAllocPtr(static_cast<size_t>(n) + 1, 0, &error));
  if (!buffer) {
    va_end(args);
    ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  }
  std::vsnprintf(buffer, static_cast<size_t>(n) + 1, format, args);
#pragma GCC diagnostic pop
  va_end(args);
  try {
    Assign(buffer, n);
  } catch (...) {
    // No object owns the buffer, so it is freed by hand when Assign throws.
    ulFreePtr(buffer);
    throw;
  }
  ulFreePtr(buffer);
}

void UCString::ByteToString(int64_t bytes) {
  // The unit is chosen from the exact value, not the rounded one, so 1048575 prints as "1024.0
  // KB".
  double v = static_cast<double>(bytes);
  const double kb = 1024.0, mb = kb * 1024.0, gb = mb * 1024.0, tb = gb * 1024.0;
  if (v < kb)
    Format("%lld byte", static_cast<long long>(bytes));
  else if (v < mb)
    Format("%4.1f KB", v / kb);
  else if (v < gb)
    Format("%4.1f MB", v / mb);
  else if (v < tb)
    Format("%4.1f GB", v / gb);
  else
    Format("%4.1f TB", v / tb);
}

int UCString::ConvertAnsiToWide(UCWideString &out) const {
  // Emptied first, so a failed conversion does not leave old text in out.
  out.Empty();
  if (IsEmpty()) return 1;
  std::u16string wide;
  if (!ucAnsiToUTF16(GetStr(), static_cast<size_t>(GetLength()), wide)) return 0;
  out = wide.c_str();
  return 1;
}

int UCString::ConvertFileName() {
  std::string copy;
  for (const char *p = GetStr(); *p;) {
    int n = ucMbsCharBytes(p);
    if (n == 2 || !IsFileNameBreaker(*p)) copy.append(p, static_cast<size_t>(n));
    p += n;
  }
  // Trimming follows the removal, so spaces laid bare by a removed character go too: "a :" becomes
  // "a".
  size_t first = copy.find_first_not_of(' ');
  if (first == std::string::npos) {
    copy.clear();
  } else {
    copy.erase(copy.find_last_not_of(' ') + 1);
    copy.erase(0, first);
  }
  if (ucMbsCmp(copy.c_str(), GetStr()) == 0) return 0;
  *this = copy.c_str();
  return 1;
}

UCString operator+(const UCString &a, const UCString &b) {
  UCString r(a);
  r += b;
  return r;
}

UCString operator+(const UCString &a, const char *b) {
  UCString r(a);
  r += b;
  return r;
}

UCString operator+(const char *a, const UCString &b) {
  UCString r(a);
  r += b;
  return r;
}

UCString operator+(const UCString &a, char b) {
  UCString r(a);
  r += b;
  return r;
}

UCString operator+(char a, const UCString &b) {
  UCString r;
  r = a;
  r += b;
  return r;
}

// Offsets are bytes, clamped to the text: Remove("abcdef", 2, 4) joins "ab" and "ef", and b = 99
// drops everything from a on.
UCString Remove(const UCString &s, int a, int b) {
  int length = s.GetLength();
  a = std::clamp(a, 0, length);
  b = std::clamp(b, 0, length);
  std::string r(s.GetStr(), static_cast<size_t>(a));
  r += s.GetStr() + b;
  return UCString(r.c_str());
}
