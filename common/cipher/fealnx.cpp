/*
 * Runs a Feistel cipher on 8-byte blocks with 16-bit subkeys. A key is expanded once, the subkeys
 * are arranged for one direction, and the resulting schedule then serves any number of blocks.
 * Enciphering and deciphering share the same block routine; only the order of the subkeys differs.
 * Both the rounds and the key expansion draw their nonlinearity from a byte addition followed by a
 * rotation, read from one table.
 */
#include "common/cipher/fealnx_p.h"

#include <cstring>

namespace {

// rot2 of every byte value, with one more entry so that the carry-in of S1 needs no second mask.
struct RotTable {
  uint8_t v[257];
  constexpr RotTable() : v() {
    for (int i = 0; i < 257; ++i) {
      const unsigned b = static_cast<unsigned>(i & 0xFF);
      // Rotates left by two bits: 0x81 becomes 0x06. Entry 256 repeats entry 0.
      v[i] = static_cast<uint8_t>(((b << 2) | (b >> 6)) & 0xFF);
    }
  }
};
constexpr RotTable kRot;

inline uint8_t s0(uint8_t a, uint8_t b) { return kRot.v[(a + b) & 0xFF]; }
// Indexing one further adds the 1 after the sum is reduced: a sum of 255 reads entry 256, the same
// as rotating 0.
inline uint8_t s1(uint8_t a, uint8_t b) { return kRot.v[((a + b) & 0xFF) + 1]; }

// Round function: a is 4 bytes, the subkey's high byte is b0.
void roundF(const uint8_t a[4], uint16_t k, uint8_t out[4]) {
  uint8_t f1 = static_cast<uint8_t>(a[1] ^ (k >> 8) ^ a[0]);
  uint8_t f2 = static_cast<uint8_t>(a[2] ^ (k & 0xFF) ^ a[3]);
  // The order matters: f2 takes in the new f1, and the outer bytes then use both finished values.
  f1 = s1(f1, f2);
  f2 = s0(f2, f1);
  out[0] = s0(a[0], f1);
  out[1] = f1;
  out[2] = f2;
  out[3] = s1(a[3], f2);
}

// Key-processing function.
void keyF(const uint8_t a[4], const uint8_t b[4], uint8_t out[4]) {
  uint8_t f1 = static_cast<uint8_t>(a[1] ^ a[0]);
  uint8_t f2 = static_cast<uint8_t>(a[2] ^ a[3]);
  // Same shape as roundF, but the second input enters one byte per step instead of being mixed in
  // at the start.
  f1 = s1(f1, static_cast<uint8_t>(f2 ^ b[0]));
  f2 = s0(f2, static_cast<uint8_t>(f1 ^ b[1]));
  out[0] = s0(a[0], static_cast<uint8_t>(f1 ^ b[2]));
  out[1] = f1;
  out[2] = f2;
  out[3] = s1(a[3], static_cast<uint8_t>(f2 ^ b[3]));
}

inline void xorWhitening(uint8_t block[8], const uint16_t w[4]) {
  for (int i = 0; i < 4; ++i) {
    block[2 * i] ^= static_cast<uint8_t>(w[i] >> 8);
    block[2 * i + 1] ^= static_cast<uint8_t>(w[i] & 0xFF);
  }
}

}  // namespace

void ucFealExpandKey(const uint8_t key[16], int rounds, uint16_t *subkeys) {
  uint8_t a[4], b[4], d[4] = {0, 0, 0, 0};
  std::memcpy(a, key, 4);
  std::memcpy(b, key + 4, 4);
  const uint8_t *kr1 = key + 8;
  const uint8_t *kr2 = key + 12;
  // Each step yields two subkeys, so 32 rounds take 20 steps and fill 40 entries, which subkeys
  // must have room for.
  const int steps = rounds / 2 + 4;
  for (int r = 1; r <= steps; ++r) {
    uint8_t q[4];
    for (int i = 0; i < 4; ++i) {
      // The right half of the key enters in a cycle of three: both words XORed, then the first,
      // then the second.
      switch (r % 3) {
        case 1: q[i] = static_cast<uint8_t>(kr1[i] ^ kr2[i]); break;
        case 2: q[i] = kr1[i]; break;
        default: q[i] = kr2[i]; break;
      }
    }
    uint8_t mix[4], nb[4];
    for (int i = 0; i < 4; ++i) mix[i] = static_cast<uint8_t>(b[i] ^ d[i] ^ q[i]);
    keyF(a, mix, nb);
    // The shift must run in this order, after keyF has read the old values; d then holds the a of
    // the step just done for the next mix.
    std::memcpy(d, a, 4);
    std::memcpy(a, b, 4);
    std::memcpy(b, nb, 4);
    subkeys[2 * (r - 1)] = static_cast<uint16_t>((nb[0] << 8) | nb[1]);
    subkeys[2 * (r - 1) + 1] = static_cast<uint16_t>((nb[2] << 8) | nb[3]);
  }
}

void ucFealPrepare(const uint16_t *subkeys, int rounds, int encipher, UCFealSchedule &schedule) {
  schedule.rounds = rounds;
  for (int i = 0; i < rounds; ++i) schedule.round[i] = encipher ? subkeys[i] : subkeys[rounds - 1 - i];
  for (int i = 0; i < 4; ++i) {
    // The eight subkeys after the round keys are whitening: with 32 rounds, enciphering uses 32 to
    // 35 on input and 36 to 39 on output, and deciphering the reverse.
    schedule.pre[i] = subkeys[rounds + (encipher ? 0 : 4) + i];
    schedule.post[i] = subkeys[rounds + (encipher ? 4 : 0) + i];
  }
}

void ucFealBlock(const UCFealSchedule &schedule, const uint8_t in[8], uint8_t out[8]) {
  uint8_t blk[8];
  // Working on a copy lets out overlap in.
  std::memcpy(blk, in, 8);
  xorWhitening(blk, schedule.pre);
  uint8_t *l = blk, *r = blk + 4;
  for (int i = 0; i < 4; ++i) r[i] ^= l[i];
  uint8_t lb[4], rb[4];
  std::memcpy(lb, l, 4);
  std::memcpy(rb, r, 4);
  for (int n = 0; n < schedule.rounds; ++n) {
    uint8_t f[4];
    roundF(rb, schedule.round[n], f);
    for (int i = 0; i < 4; ++i) {
      const uint8_t t = rb[i];
      rb[i] = static_cast<uint8_t>(lb[i] ^ f[i]);
      lb[i] = t;
    }
  }
  // Mirrors the XOR at entry. Deciphering receives R and L ^ R, its entry XOR restores L, and the
  // reversed subkeys then undo the rounds one by one.
  for (int i = 0; i < 4; ++i) lb[i] ^= rb[i];
  // The halves leave swapped.
  std::memcpy(blk, rb, 4);
  std::memcpy(blk + 4, lb, 4);
  xorWhitening(blk, schedule.post);
  std::memcpy(out, blk, 8);
}
