/*
 * Moves a pressure curve between an array of points and four named values of a key: the points,
 * their count and the two ranges. Reading checks and rescales everything in local buffers first,
 * so the caller's array receives either a complete stored curve or the default one. Writing keeps
 * the ranges beside the points, which is what lets a later read map them onto other ranges.
 */
#include "app/tools/pressurecurve.h"

#include <algorithm>
#include <vector>

#include "common/pref/ucregkey.h"

// The array needs room for two points, whatever maxPoints a reader was given.
int DefaultPressureCurve(POINT *points, int32_t inRange, int32_t outRange) {
  points[0] = POINT{0, 0};
  points[1] = POINT{inRange, outRange};
  return 2;
}

int ReadPressureCurve(UCRegKey &key, POINT *points, int maxPoints, int32_t inRange, int32_t outRange,
                      const char *pointsName, const char *countName, const char *inName, const char *outName,
                      int *found) {
  if (found) *found = 0;
  int32_t count = 0;
  // Preset to the asked ranges for a key that holds none; the results of these two reads are not
  // tested.
  int32_t storedIn = inRange, storedOut = outRange;
  key.GetValue(storedIn, inName);
  key.GetValue(storedOut, outName);
  // The count is bounded before it sizes the buffers below.
  if (!key.GetValue(count, countName) || count < 2 || count > maxPoints || storedIn <= 0 || storedOut <= 0)
    return DefaultPressureCurve(points, inRange, outRange);
  std::vector<unsigned char> bytes(static_cast<size_t>(count) * 8);
  if (!key.GetValue(bytes.data(), static_cast<int>(bytes.size()), pointsName))
    return DefaultPressureCurve(points, inRange, outRange);
  std::vector<int32_t> raw(static_cast<size_t>(count) * 2);
  // Assembled low byte first, so the result does not depend on the machine's byte order: 00 08 00
  // 00 gives 2048.
  for (size_t i = 0; i < raw.size(); ++i)
    raw[i] = static_cast<int32_t>(uint32_t(bytes[4 * i]) | uint32_t(bytes[4 * i + 1]) << 8 |
                                  uint32_t(bytes[4 * i + 2]) << 16 | uint32_t(bytes[4 * i + 3]) << 24);
  std::vector<POINT> read(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    // 64-bit values keep the multiplication below from overflowing.
    const int64_t x = std::clamp<int64_t>(raw[2 * i], 0, storedIn);
    const int64_t y = std::clamp<int64_t>(raw[2 * i + 1], 0, storedOut);
    read[i].x = static_cast<LONG>(x * inRange / storedIn);
    read[i].y = static_cast<LONG>(y * outRange / storedOut);
    // Tested after scaling, because distinct points can merge: x 4 and 5 on a range of 4096 both
    // become 1 on a range of 1024, and the default curve is used.
    if (i > 0 && read[i].x <= read[i - 1].x) return DefaultPressureCurve(points, inRange, outRange);
  }
  std::copy(read.begin(), read.end(), points);
  if (found) *found = 1;
  return count;
}

void WritePressureCurve(UCRegKey &key, const POINT *points, int count, int32_t inRange, int32_t outRange,
                        const char *pointsName, const char *countName, const char *inName, const char *outName) {
  // x, y of each point as 32-bit little-endian words, never the memory image of the points.
  std::vector<unsigned char> bytes;
  // The unsigned cast makes the shifts well defined; 3000 goes out as B8 0B 00 00.
  for (int i = 0; i < count; ++i)
    for (LONG v : {points[i].x, points[i].y})
      for (int b = 0; b < 4; ++b) bytes.push_back(static_cast<unsigned char>(static_cast<uint32_t>(v) >> (8 * b)));
  key.SetValue(static_cast<int32_t>(count), countName);
  key.SetValue(bytes.data(), static_cast<int>(bytes.size()), pointsName);
  key.SetValue(inRange, inName);
  key.SetValue(outRange, outName);
}
