/*
 * Steps a per-thread linear congruential state modulo 2^32, returning bits 16 to 30.
 */
#include "platform/ulw/ulrand.h"

namespace {
thread_local uint32_t t_state = 1;
}

void ulSRand(uint32_t seed) { t_state = seed; }

int32_t ulRand() {
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int32_t>((t_state >> 16) & 0x7FFF);
}
