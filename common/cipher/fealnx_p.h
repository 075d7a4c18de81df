// The 64-bit block cipher behind UCEncryption, kept apart so that its round count can be checked against
// the published reference vectors of shorter variants.
#pragma once

#include <cstdint>

inline constexpr int UC_FEAL_MAX_ROUNDS = 128;

// A schedule prepared for one direction: the round subkeys in the order they are applied, then the
// input and the output whitening.
struct UCFealSchedule {
  int rounds = 0;
  uint16_t round[UC_FEAL_MAX_ROUNDS] = {};
  uint16_t pre[4] = {};
  uint16_t post[4] = {};
};

// Expands a 128-bit key into rounds + 8 subkeys of 16 bits; rounds is even and at most 128.
void ucFealExpandKey(const uint8_t key[16], int rounds, uint16_t *subkeys);
// Arranges expanded subkeys for enciphering (in order) or deciphering (reversed, whitening swapped).
void ucFealPrepare(const uint16_t *subkeys, int rounds, int encipher, UCFealSchedule &schedule);
// One block; in and out may be the same bytes.
void ucFealBlock(const UCFealSchedule &schedule, const uint8_t in[8], uint8_t out[8]);
