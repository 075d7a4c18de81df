/*
 * Compares, copies and changes the case of CP932 and UTF-16 strings. The narrow comparisons walk
 * both strings by whole characters through NextChar, so a trail byte is never compared or folded
 * as a letter, while the wide ones go unit by unit. The unbounded forms pass SIZE_MAX as their
 * limit and stop at the terminator.
 */
#include "common/string/ucmbstring.h"

#include <cstring>

namespace {

// The code of the next character within `left` bytes, advancing past it; 0 at the end of either.
unsigned NextChar(const char *&p, size_t &left) {
  if (left == 0 || *p == 0) return 0;
  int n = ucMbsCharBytes(p);
  // A character cut by the limit counts as the end: with n of 1, two strings that both start with
  // a double-byte character compare equal.
  if (static_cast<size_t>(n) > left) return 0;
  auto b = reinterpret_cast<const unsigned char *>(p);
  // The first byte goes on top, so any double-byte character sorts after every single-byte one.
  unsigned code = n == 2 ? (b[0] << 8) | b[1] : b[0];
  p += n;
  left -= n;
  return code;
}

unsigned FoldChar(unsigned c) {
  if (c >= 'A' && c <= 'Z') return c + ('a' - 'A');
  // 0x8260 becomes 0x8281 and 0x8279 becomes 0x829A.
  if (c >= 0x8260 && c <= 0x8279) return c + 0x21;  // full-width A-Z to a-z
  return c;
}

int CompareChars(const char *a, const char *b, size_t n, bool fold) {
  // Each string has its own byte budget, because the characters compared may differ in width.
  size_t la = n, lb = n;
  for (;;) {
    unsigned ca = NextChar(a, la), cb = NextChar(b, lb);
    if (fold) {
      ca = FoldChar(ca);
      cb = FoldChar(cb);
    }
    // An ended string yields 0, so "ab" sorts before "abc".
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
}

// Folds ASCII letters only; full-width letters, which FoldChar folds, stay distinct here.
char16_t FoldUnit(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

int CompareUnits(const char16_t *a, const char16_t *b, size_t n, bool fold) {
  for (size_t i = 0; i < n; ++i) {
    char16_t ca = fold ? FoldUnit(a[i]) : a[i];
    char16_t cb = fold ? FoldUnit(b[i]) : b[i];
    if (ca != cb) return ca < cb ? -1 : 1;
    if (ca == 0) return 0;
  }
  return 0;
}

}  // namespace

int ucMbsCmp(const char *a, const char *b) { return CompareChars(a, b, SIZE_MAX, false); }
int ucMbsICmp(const char *a, const char *b) { return CompareChars(a, b, SIZE_MAX, true); }
int ucMbsNbCmp(const char *a, const char *b, size_t n) { return CompareChars(a, b, n, false); }
int ucMbsNbICmp(const char *a, const char *b, size_t n) { return CompareChars(a, b, n, true); }

char *ucMbsNbCpy(char *dst, const char *src, size_t n) {
  size_t i = 0;
  while (i < n) {
    int bytes = ucMbsCharBytes(src + i);
    // Stops rather than split a character: with n of 3 and two double-byte characters, one is
    // copied and the third byte is zeroed.
    if (bytes == 0 || i + bytes > n) break;
    std::memcpy(dst + i, src + i, bytes);
    i += bytes;
  }
  // Text that fills all n bytes gets no terminator, so a caller that needs one must keep room for
  // it.
  if (i < n) std::memset(dst + i, 0, n - i);
  return dst;
}

size_t ucWcsLen(const char16_t *s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

int ucWcsCmp(const char16_t *a, const char16_t *b) { return CompareUnits(a, b, SIZE_MAX, false); }
int ucWcsNCmp(const char16_t *a, const char16_t *b, size_t n) { return CompareUnits(a, b, n, false); }
int ucWcsICmp(const char16_t *a, const char16_t *b) { return CompareUnits(a, b, SIZE_MAX, true); }
int ucWcsNICmp(const char16_t *a, const char16_t *b, size_t n) { return CompareUnits(a, b, n, true); }

char16_t *ucWcsLwr(char16_t *s) {
  for (char16_t *p = s; *p; ++p) *p = FoldUnit(*p);
  return s;
}

char16_t *ucWcsUpr(char16_t *s) {
  for (char16_t *p = s; *p; ++p)
    if (*p >= u'a' && *p <= u'z') *p = static_cast<char16_t>(*p - 32);
  return s;
}
