#include "common/cipher/fealnx_p.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string hex(const uint8_t *b, int n) {
  std::string s;
  char t[3];
  for (int i = 0; i < n; ++i) {
    std::snprintf(t, sizeof t, "%02X", b[i]);
    s += t;
  }
  return s;
}

}  // namespace

// The published reference vectors of the cipher family: 8 rounds with the right key half zero, and 32
// rounds with both halves equal. The 128-round form used for files shares every step with them.
TEST(Feal, MatchesTheReferenceVectors) {
  struct Case {
    int rounds;
    bool repeatKey;
    const char *cipher;
  } cases[] = {{8, false, "CEEF2C86F2490752"}, {32, true, "9C9B54973DF685F8"}};
  for (const Case &c : cases) {
    uint8_t key[16] = {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF};
    if (c.repeatKey)
      for (int i = 0; i < 8; ++i) key[8 + i] = key[i];
    uint16_t subkeys[UC_FEAL_MAX_ROUNDS + 8];
    ucFealExpandKey(key, c.rounds, subkeys);
    UCFealSchedule enc, dec;
    ucFealPrepare(subkeys, c.rounds, 1, enc);
    ucFealPrepare(subkeys, c.rounds, 0, dec);
    uint8_t block[8] = {};
    ucFealBlock(enc, block, block);
    EXPECT_EQ(hex(block, 8), c.cipher) << c.rounds << " rounds";
    ucFealBlock(dec, block, block);
    EXPECT_EQ(hex(block, 8), "0000000000000000");
  }
}

TEST(Feal, DecipheringInvertsEveryBlockAt128Rounds) {
  uint8_t key[16];
  for (int i = 0; i < 16; ++i) key[i] = static_cast<uint8_t>(0xF0 - 13 * i);
  uint16_t subkeys[UC_FEAL_MAX_ROUNDS + 8];
  ucFealExpandKey(key, 128, subkeys);
  UCFealSchedule enc, dec;
  ucFealPrepare(subkeys, 128, 1, enc);
  ucFealPrepare(subkeys, 128, 0, dec);
  for (int v = 0; v < 64; ++v) {
    uint8_t plain[8], c[8], back[8];
    for (int i = 0; i < 8; ++i) plain[i] = static_cast<uint8_t>(v * 37 + i * 11);
    ucFealBlock(enc, plain, c);
    EXPECT_NE(hex(c, 8), hex(plain, 8));
    ucFealBlock(dec, c, back);
    EXPECT_EQ(hex(back, 8), hex(plain, 8));
  }
}
