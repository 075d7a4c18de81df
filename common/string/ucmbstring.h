// CP932-aware comparison and copying of multibyte texts, and the wide (UTF-16) counterparts.
// A double-byte character is a lead byte (0x81-0x9F, 0xE0-0xFC) and the byte after it; these
// functions walk texts character by character, so a trail byte (which may be 0x5C or a letter)
// is never taken for a character of its own.
#pragma once

#include <cstddef>

#include "platform/ulw/ultext.h"

// Bytes of the character at p: 2 for a lead byte followed by a trail, 1 otherwise, 0 at the NUL.
inline int ucMbsCharBytes(const char *p) {
  if (*p == 0) return 0;
  return ulIsCP932LeadByte(static_cast<unsigned char>(*p)) && p[1] != 0 ? 2 : 1;
}

// Compare characters by code (a double-byte character is lead * 256 + trail): negative, 0 or positive.
// The I forms fold ASCII and full-width Latin letters to lower case first.
int ucMbsCmp(const char *a, const char *b);
int ucMbsICmp(const char *a, const char *b);
// As above over at most n bytes of each text; a character that the count would cut is compared
// as the NUL, so the cut half never decides the answer.
int ucMbsNbCmp(const char *a, const char *b, size_t n);
int ucMbsNbICmp(const char *a, const char *b, size_t n);
// Copies at most n bytes, stopping after the NUL; a double-byte character that would not fit
// whole is replaced by the NUL. Like strncpy, dst is unterminated when the text fills n.
char *ucMbsNbCpy(char *dst, const char *src, size_t n);

size_t ucWcsLen(const char16_t *s);
// Ordinal comparisons of code units; the I forms fold ASCII letters to lower case.
int ucWcsCmp(const char16_t *a, const char16_t *b);
int ucWcsNCmp(const char16_t *a, const char16_t *b, size_t n);
int ucWcsICmp(const char16_t *a, const char16_t *b);
int ucWcsNICmp(const char16_t *a, const char16_t *b, size_t n);
char16_t *ucWcsLwr(char16_t *s);
char16_t *ucWcsUpr(char16_t *s);
