// The pen-pressure curve as the tool settings store it: up to a given number of points on an input and
// an output range, with the point count and both ranges beside them.
#pragma once

#include <cstdint>

#include "platform/ulw/ulwtypes.h"

class UCRegKey;

inline constexpr int PRESSURE_CURVE_MAX_POINTS = 8;
inline constexpr int32_t PRESSURE_CURVE_RANGE = 4096;

// The straight curve from (0, 0) to (inRange, outRange): two points.
int DefaultPressureCurve(POINT *points, int32_t inRange, int32_t outRange);

// Answers the number of points in points (at most maxPoints) and sets found. A curve that is missing or
// damaged (a count outside 2..maxPoints, a block of the wrong size, x not rising, a range of 0 or less)
// gives the default curve and found 0. A curve stored on other ranges is scaled onto the asked ones.
int ReadPressureCurve(UCRegKey &key, POINT *points, int maxPoints, int32_t inRange, int32_t outRange,
                      const char *pointsName, const char *countName, const char *inName, const char *outName,
                      int *found);
void WritePressureCurve(UCRegKey &key, const POINT *points, int count, int32_t inRange, int32_t outRange,
                        const char *pointsName, const char *countName, const char *inName, const char *outName);
