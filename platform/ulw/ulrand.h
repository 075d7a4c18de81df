// The run-time random generator the program's drawing relies on: a fixed sequence per thread, so that a
// seeded airbrush stroke or pattern order is the same on every run. Never used for anything secret.
#pragma once

#include <cstdint>

inline constexpr int32_t UL_RAND_MAX = 32767;

// Restarts this thread's sequence; every thread starts as if seeded with 1.
void ulSRand(uint32_t seed);
// The next value of this thread's sequence, 0 to UL_RAND_MAX.
int32_t ulRand();
