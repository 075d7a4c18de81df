// Read-only tables of the pixel mixers, built once on first use (thread-safe static initialisation).
#pragma once

#include <cstdint>

// Exact floor(x / 255) for 0 <= x <= 65535 without a division.
inline unsigned ucDiv255(unsigned x) { return (x + 1 + (x >> 8)) >> 8; }

// floor(x / 255) for every product of two 8-bit values, x = 0..65025.
const unsigned char *ucMixerDivTable();
// The 16 x 16 ordered-dither thresholds 0-255, row y & 15, column x & 15.
const unsigned char *ucMixerBayerMatrix();
inline unsigned char ucMixerBayer(int x, int y) { return ucMixerBayerMatrix()[((y & 15) << 4) | (x & 15)]; }
// floor(4096 * exp(-i^2 / 32768)), i = 0..384.
const uint32_t *ucMixerGaussTable();
// (float)exp((float)(-i^2 / 32768)), i = 0..384; its last entry is the floor value of the profile.
const float *ucMixerGaussFloatTable();
inline constexpr int kMixerGaussLast = 384;
