/*
 * Decodes little-endian values from a byte buffer through a cursor that the caller owns. A reader
 * first hands its full size to Take, which checks the bytes left and moves the cursor, and then
 * builds the value from the address returned. Values of several fields are taken in one step, so a
 * failed read leaves the cursor where it was.
 */
#include "core/layers/qvvectorfileconv.h"

#include <cstring>

#include "common/base/ucexception.h"

namespace {
const unsigned char *Take(const unsigned char *&cursor, const unsigned char *end, uint32_t n) {
  // The bytes left are compared with n, since forming cursor + n first could overflow for a large
  // n. With exactly n left the read succeeds and the cursor lands on end.
  if (!cursor || !end || end < cursor || static_cast<size_t>(end - cursor) < n) ucThrowError(0x2001000B);
  const unsigned char *at = cursor;
  cursor += n;
  return at;
}

uint32_t Le32(const unsigned char *p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

float LeFloat(const unsigned char *p) {
  const uint32_t bits = Le32(p);
  float v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}
}  // namespace

int16_t QVVectorFileConv::ReadINT16(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 2);
  // The bytes FF FF give 65535, which the cast turns into -1.
  return static_cast<int16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

uint16_t QVVectorFileConv::ReadUINT16(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 2);
  return static_cast<uint16_t>(uint16_t(p[0]) | uint16_t(p[1]) << 8);
}

char QVVectorFileConv::ReadCHAR(const unsigned char *&cursor, const unsigned char *end) {
  return static_cast<char>(*Take(cursor, end, 1));
}

uint32_t QVVectorFileConv::ReadUINT32(const unsigned char *&cursor, const unsigned char *end) {
  return Le32(Take(cursor, end, 4));
}

float QVVectorFileConv::ReadFLOAT(const unsigned char *&cursor, const unsigned char *end) {
  return LeFloat(Take(cursor, end, 4));
}

tagPOINTF QVVectorFileConv::ReadPointF(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 8);
  return {LeFloat(p), LeFloat(p + 4)};
}

tagRECTF QVVectorFileConv::ReadRectF(const unsigned char *&cursor, const unsigned char *end) {
  const unsigned char *p = Take(cursor, end, 16);
  return {LeFloat(p), LeFloat(p + 4), LeFloat(p + 8), LeFloat(p + 12)};
}

void QVVectorFileConv::ReadBlk(const unsigned char *&cursor, const unsigned char *end, void *to, uint32_t n) {
  const unsigned char *p = Take(cursor, end, n);
  // An empty block skips the copy, so its destination may be null.
  if (n) std::memcpy(to, p, n);
}
