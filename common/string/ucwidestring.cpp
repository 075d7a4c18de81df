/*
 * Implements a UTF-16 string that owns one heap block and its length. Assignments go through
 * Assign and additions through Append; narrow text is first converted by AssignAnsi and then takes
 * the same two routes. The methods rely on one invariant: length 0 goes with a null block, and any
 * other length with a block of length + 1 units ending in zero. A failed allocation throws before
 * the fields change, so the old text survives.
 */
#include "common/string/ucwidestring.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "common/string/uccodepage.h"
#include "common/string/ucmbstring.h"
#include "common/string/ucwideformat.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulmem.h"

namespace {

const char16_t kEmpty[1] = {0};

// The count must include the terminator. If the allocator gives no error code, the platform's last
// error is thrown instead.
char16_t *AllocUnits(int units) {
  DWORD error = 0;
  auto p = static_cast<char16_t *>(ulAllocPtr(static_cast<size_t>(units) * sizeof(char16_t), 0, &error));
  if (!p) ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  return p;
}

}  // namespace

UCWideString::UCWideString() : m_pStr(nullptr), m_nLength(0) {}

// The fields must be set before the assignment, which reads and frees the old block. A null text
// is ignored there, so it leaves an empty string.
UCWideString::UCWideString(const char16_t *text) : m_pStr(nullptr), m_nLength(0) { *this = text; }

UCWideString::UCWideString(const UCWideString &src) : m_pStr(nullptr), m_nLength(0) {
  Assign(src.GetStr(), src.m_nLength);
}

UCWideString::UCWideString(const char *text) : m_pStr(nullptr), m_nLength(0) { *this = text; }

UCWideString::UCWideString(const UCString &text) : m_pStr(nullptr), m_nLength(0) { *this = text; }

UCWideString::~UCWideString() { ulFreePtr(m_pStr); }

// n units of text; the units kept are the old ones as far as both go.
void UCWideString::AllocStr(int n) {
  if (n < 0) n = 0;
  if (n == m_nLength && (m_pStr || n == 0)) return;
  if (n == 0) {
    Empty();
    return;
  }
  size_t bytes = (static_cast<size_t>(n) + 1) * sizeof(char16_t);
  DWORD error = 0;
  void *block = m_pStr ? ulReAllocPtr(m_pStr, bytes, 0, &error) : ulAllocPtr(bytes, 0, &error);
  if (!block) ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  m_pStr = static_cast<char16_t *>(block);
  // Only the terminator is written; when the text grows, the caller must fill the units between
  // the old length and n.
  m_pStr[n] = 0;
  m_nLength = n;
}

// text may point into this string's own block.
void UCWideString::Assign(const char16_t *text, int n) {
  if (n <= 0) {
    Empty();
    return;
  }
  // Equal lengths reuse the block, which cannot be null since n is above 0 here. An overlapping
  // source is why this is memmove.
  if (n == m_nLength) {
    std::memmove(m_pStr, text, static_cast<size_t>(n) * sizeof(char16_t));
  } else {
    char16_t *block = AllocUnits(n + 1);
    std::memcpy(block, text, static_cast<size_t>(n) * sizeof(char16_t));
    // Freed only after the copy, as text may lie in the old block.
    ulFreePtr(m_pStr);
    m_pStr = block;
    m_nLength = n;
  }
  m_pStr[n] = 0;
}

void UCWideString::Append(const char16_t *text, int n) {
  if (n <= 0) return;
  // Resizing may move the block and leave text dangling, so a piece of the string itself, as in w
  // += w, is copied out first. The nested call then sees a foreign pointer and goes straight on.
  if (m_pStr && text >= m_pStr && text <= m_pStr + m_nLength) {
    std::u16string own(text, static_cast<size_t>(n));
    Append(own.data(), n);
    return;
  }
  int length = m_nLength;
  AllocStr(length + n);
  std::memcpy(m_pStr + length, text, static_cast<size_t>(n) * sizeof(char16_t));
}

void UCWideString::AssignAnsi(const char *text, int n, bool append) {
  std::u16string wide;
  // A failed conversion counts as empty text: assigning it clears the string, appending it changes
  // nothing.
  if (n > 0 && !ucAnsiToUTF16(text, static_cast<size_t>(n), wide)) wide.clear();
  if (append)
    Append(wide.data(), static_cast<int>(wide.size()));
  else
    Assign(wide.data(), static_cast<int>(wide.size()));
}

UCWideString &UCWideString::operator=(const char16_t *text) {
  if (text) Assign(text, static_cast<int>(ucWcsLen(text)));
  return *this;
}

UCWideString &UCWideString::operator=(const UCWideString &src) {
  if (this != &src) Assign(src.GetStr(), src.m_nLength);
  return *this;
}

UCWideString &UCWideString::operator=(char16_t c) {
  // A zero unit gives the empty string, not a text of length 1.
  Assign(&c, c ? 1 : 0);
  return *this;
}

UCWideString &UCWideString::operator=(const char *text) {
  // A null pointer empties the string here, unlike in the char16_t overload.
  AssignAnsi(text, text ? static_cast<int>(std::strlen(text)) : 0, false);
  return *this;
}

UCWideString &UCWideString::operator=(const UCString &text) {
  AssignAnsi(text.GetStr(), text.GetLength(), false);
  return *this;
}

UCWideString &UCWideString::operator=(char c) {
  AssignAnsi(&c, c ? 1 : 0, false);
  return *this;
}

UCWideString &UCWideString::operator+=(const char16_t *text) {
  if (text) Append(text, static_cast<int>(ucWcsLen(text)));
  return *this;
}

UCWideString &UCWideString::operator+=(const UCWideString &src) {
  Append(src.GetStr(), src.m_nLength);
  return *this;
}

UCWideString &UCWideString::operator+=(char16_t c) {
  if (c) Append(&c, 1);
  return *this;
}

UCWideString &UCWideString::operator+=(const char *text) {
  AssignAnsi(text, text ? static_cast<int>(std::strlen(text)) : 0, true);
  return *this;
}

UCWideString &UCWideString::operator+=(const UCString &text) {
  AssignAnsi(text.GetStr(), text.GetLength(), true);
  return *this;
}

UCWideString &UCWideString::operator+=(char c) {
  AssignAnsi(&c, c ? 1 : 0, true);
  return *this;
}

UCWideString UCWideString::operator+(const char16_t *text) const {
  UCWideString r(*this);
  r += text;
  return r;
}

UCWideString UCWideString::operator+(const UCWideString &src) const {
  UCWideString r(*this);
  r += src;
  return r;
}

const char16_t *UCWideString::GetStr() const { return m_pStr ? m_pStr : kEmpty; }

char16_t UCWideString::GetAt(int i) const { return i >= 0 && i < m_nLength ? m_pStr[i] : 0; }

void UCWideString::SetAt(char16_t c, int i) {
  if (i >= 0 && i < m_nLength) m_pStr[i] = c;
}

char16_t &UCWideString::At(int i) {
  if (i < 0 || i > m_nLength) ucThrowError(UC_ERR_PARAMETER);
  if (!m_pStr) {
    // The empty string has no block; its terminator is a per-thread zero.
    thread_local char16_t terminator;
    // Reset on each call, so a value written through an earlier reference does not show up as the
    // terminator.
    terminator = 0;
    return terminator;
  }
  return m_pStr[i];
}

int UCWideString::Compare(const char16_t *s) const { return ucWcsCmp(GetStr(), s ? s : kEmpty); }
int UCWideString::Compare(const UCWideString &s) const { return ucWcsCmp(GetStr(), s.GetStr()); }
int UCWideString::CompareNoCase(const char16_t *s) const { return ucWcsICmp(GetStr(), s ? s : kEmpty); }
int UCWideString::CompareNoCase(const UCWideString &s) const { return ucWcsICmp(GetStr(), s.GetStr()); }

int UCWideString::Find(const char16_t *s, int start, int exact) const {
  if (!s || IsEmpty()) return -1;
  if (start < 0) start = 0;
  int m = static_cast<int>(ucWcsLen(s));
  // The last start tried is the last place s fits: length 9 and m = 4 give 5. A longer s makes the
  // bound negative, so the loop does not run.
  for (int p = start; p <= m_nLength - m; ++p)
    if ((exact ? ucWcsNCmp(m_pStr + p, s, m) : ucWcsNICmp(m_pStr + p, s, m)) == 0) return p;
  return -1;
}

int UCWideString::ReverseFind(const char16_t *s, int exact) const {
  if (!s || IsEmpty()) return -1;
  int m = static_cast<int>(ucWcsLen(s));
  for (int p = m_nLength - m; p >= 0; --p)
    if ((exact ? ucWcsNCmp(m_pStr + p, s, m) : ucWcsNICmp(m_pStr + p, s, m)) == 0) return p;
  return -1;
}

void UCWideString::MakeLower() {
  if (m_pStr) ucWcsLwr(m_pStr);
}

void UCWideString::MakeUpper() {
  if (m_pStr) ucWcsUpr(m_pStr);
}

void UCWideString::Replace(char16_t from, char16_t to) {
  for (int i = 0; i < m_nLength; ++i)
    if (m_pStr[i] == from) m_pStr[i] = to;
}

// Negative arguments count as 0. The count is compared with what remains instead of being added to
// start, so a huge count cannot overflow: length 9, start 7 and count 99 give 2 units.
UCWideString UCWideString::Mid(int start, int count) const {
  UCWideString r;
  if (start < 0) start = 0;
  if (count < 0) count = 0;
  if (start >= m_nLength) return r;
  if (count > m_nLength - start) count = m_nLength - start;
  r.Assign(m_pStr + start, count);
  return r;
}

UCWideString UCWideString::Mid(int start) const { return Mid(start, m_nLength); }

void UCWideString::Empty() {
  ulFreePtr(m_pStr);
  m_pStr = nullptr;
  m_nLength = 0;
}

void UCWideString::Format(const char16_t *format, ...) {
  if (!format) {
    Empty();
    return;
  }
  va_list args;
  va_start(args, format);
  // The result is built apart from this string, so an argument may point to the string's own text.
  std::u16string text;
  try {
    text = ucWideFormatV(format, args);
  } catch (...) {
    va_end(args);
    throw;
  }
  va_end(args);
  Assign(text.data(), static_cast<int>(text.size()));
}

void UCWideString::SwapEndian() { SwapWideCharEndian(m_pStr); }

int UCWideString::ConvertWideToAnsi(UCString &out) const {
  // Cleared first, so out is empty if the conversion fails.
  out.Empty();
  if (IsEmpty()) return 1;
  std::string bytes;
  bool usedDefault = false;
  if (!ucUTF16ToAnsi(m_pStr, static_cast<size_t>(m_nLength), bytes, &usedDefault)) return 0;
  out = bytes.c_str();
  return usedDefault ? 0 : 1;
}

void UCWideString::ConvertToUTF8(UCString &out) const {
  std::string utf8;
  // Zero units are skipped, because one would end the text at c_str() and drop the rest.
  for (int i = 0; i < m_nLength; ++i)
    if (m_pStr[i]) ucAppendUTF8(m_pStr[i], utf8);
  out += utf8.c_str();
}

// Once the size is accepted, dst starts as an empty text and stays so on failure. An empty source
// returns 1 for the terminator alone. Four characters need 5 units, so with units = 4 the result
// is 0.
int UCWideString::ConvertAnsiToWide(char16_t *dst, const char *src, int units) {
  if (!dst || units <= 0) return 0;
  dst[0] = 0;
  if (!src || !*src) return 1;
  std::u16string wide;
  if (!ucAnsiToUTF16(src, std::strlen(src), wide)) return 0;
  int needed = static_cast<int>(wide.size()) + 1;
  if (needed > units) return 0;
  std::memcpy(dst, wide.c_str(), static_cast<size_t>(needed) * sizeof(char16_t));
  return needed;
}

// A result of 0 has two outcomes: if the text did not fit or convert, dst is empty; if a character
// was replaced, dst holds the whole text. Two two-byte characters need 5 bytes with the terminator
// and fail in a buffer of 4.
int UCWideString::ConvertWideToAnsi(char *dst, const char16_t *src, int bytes) {
  if (!dst || bytes <= 0) return 0;
  dst[0] = 0;
  if (!src || !*src) return 1;
  std::string ansi;
  bool usedDefault = false;
  if (!ucUTF16ToAnsi(src, ucWcsLen(src), ansi, &usedDefault)) return 0;
  if (ansi.size() + 1 > static_cast<size_t>(bytes)) return 0;
  std::memcpy(dst, ansi.c_str(), ansi.size() + 1);
  return usedDefault ? 0 : 1;
}

// Stops at the first zero unit. Swapping cannot turn a non-zero unit into zero, so the length
// stays valid: 0x1234 becomes 0x3412, and a second call restores it.
void UCWideString::SwapWideCharEndian(char16_t *text) {
  if (!text) return;
  for (char16_t *p = text; *p; ++p) *p = static_cast<char16_t>((*p >> 8) | (*p << 8));
}
