// The pixel mixers' formulas per kind and depth, and the tables behind them.
#include "common/mixer/ucpixelmixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/testsupport/mixertestenv.h"
#include "common/mixer/ucmixertables.h"

namespace {

// Runs check once for each wide blend kernel the processor runs (once where it runs none), so that every
// kernel the dispatch may choose is held to the rule, not only the one chosen here.
template <typename Check>
void ForEachBlendKernel(Check check) {
  const int count = std::max(1, UCBlend32::KernelCount());
  // ASSERT_* inside check returns only from the check's own lambda, so the loop asks for a fatal
  // failure itself and stops there instead of running the remaining kernels.
  for (int k = 0; k < count && !::testing::Test::HasFatalFailure(); ++k) {
    // A mismatch message from check names only pixel and colour; the trace adds which kernel was
    // in use.
    SCOPED_TRACE(UCBlend32::KernelName(k));
    UCBlend32::UseKernel(k);
    check();
    // The choice of kernel is static and outlives this test, so it is handed back after each
    // round. A failed ASSERT_* in check still reaches this line, because it leaves the lambda and
    // not this function.
    UCBlend32::UseKernel(-1);
  }
}

TEST(MixerTables, FastDivisionBy255IsExactFloorDivision) {
  const unsigned char *table = ucMixerDivTable();
  // 65025 is 255 * 255, the largest product of two bytes, so the loop covers each product of a
  // weight and a channel. The table is read at that index too and therefore needs at least 65026
  // entries.
  for (unsigned x = 0; x <= 65025; ++x) {
    ASSERT_EQ(ucDiv255(x), x / 255) << x;
    ASSERT_EQ(table[x], x / 255) << x;
  }
}

TEST(MixerTables, BayerMatrixRowsColumnsAndTheImageStoresTable) {
  // The row and the column differ, which pins the argument order: cell (1, 0) is 128 while cell
  // (0, 1) is 192. Swapped coordinates would fail at the second entry.
  const unsigned char row0[] = {0, 128, 32, 160, 8, 136, 40, 168, 2, 130, 34, 162, 10, 138, 42, 170};
  const unsigned char col0[] = {0, 192, 48, 240, 12, 204, 60, 252, 3, 195, 51, 243, 15, 207, 63, 255};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(ucMixerBayer(i, 0), row0[i]);
    EXPECT_EQ(ucMixerBayer(0, i), col0[i]);
  }
  // Both tables are compared by flat index, so they must agree in layout as well as in values.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(ucMixerBayerMatrix()[i], UCVOffscreen::cbDitherTable256[i]);
}

TEST(MixerTables, GaussianTables) {
  // The integer table is in fixed point with 4096 standing for 1.0, the same peak the float table
  // holds as 1.0f.
  EXPECT_EQ(ucMixerGaussTable()[0], 4096u);
  // The product is about 45.502, so 45 shows that entries are truncated; rounding to nearest would
  // give 46.
  EXPECT_EQ(ucMixerGaussTable()[384], 45u);  // 4096 e^-4.5 = 45.5
  EXPECT_FLOAT_EQ(ucMixerGaussFloatTable()[0], 1.0f);
  EXPECT_NEAR(ucMixerGaussFloatTable()[384], 0.011109, 1e-6);
}

// One row of the 8-bit table: d is the pixel before the call, v the new value, alpha the weight.
// The mixer is only pointed to, so it has to outlive the table.
struct Case8 {
  const char *name;
  UCPixelMixer *mixer;
  int d, v, alpha, expected;
};

TEST(PixelMixer, EightBitFormulas) {
  UCPixelMixer plain;
  UCPixelMixerBlend blend;
  UCPixelMixerWeightCopy copy;
  UCPixelMixerAddAndSubtract add, sub;
  sub.SetMode(1);
  UCPixelMixerAddAndSubtract addLimited;
  // The range bounds the result and not the operands: 150 + 100 stops at 200 for the adder, and
  // the subtracter below with the same range takes 50 - 100 to 10 instead of 0.
  addLimited.SetChannelRange(10, 200);
  UCPixelMixerAddAndSubtract subLimited;
  subLimited.SetMode(1);
  subLimited.SetChannelRange(10, 200);
  UCPixelMixerDarkenAndLighten larger, smaller;
  smaller.SetMode(1);
  UCPixelMixerCorrect erase, darker, lighter;
  darker.SetMode(1);
  lighter.SetMode(2);
  // alphaSub is used without SetMode because this mixer starts in mode 1, subtract, whereas the
  // other mixers with modes start in mode 0. That is why alphaAdd is the one that needs a call.
  UCPixelMixerAlphaEdit alphaAdd, alphaSub;
  alphaAdd.SetMode(0);
  // Expected values follow integer division, which truncates toward zero. "copy toward" is 100 +
  // 128 * -80 / 255 = 100 - 40 = 60, where flooring would give 59. "blend union" fills the
  // remaining room: 155 * 200 / 255 = 121, so 221. The darker and lighter cases at full value and
  // weight move the pixel by 51, to 151 and 49, and darker leaves a pixel of 0 alone.
  const Case8 cases[] = {
      {"plain stores", &plain, 40, 90, 0, 90},
      {"blend v 0", &blend, 40, 0, 255, 40},
      {"blend alpha 0", &blend, 40, 200, 0, 40},
      {"blend full pixel", &blend, 255, 200, 100, 255},
      {"blend onto empty", &blend, 0, 200, 128, 200 * 128 / 255},
      {"blend full ink", &blend, 3, 255, 255, 255},
      {"blend union", &blend, 100, 200, 255, 100 + 155 * 200 / 255},
      {"copy full", &copy, 100, 20, 255, 20},
      {"copy toward", &copy, 100, 20, 128, 100 + 128 * (20 - 100) / 255},
      {"add", &add, 250, 100, 255, 255},
      {"add limit", &addLimited, 150, 100, 255, 200},
      {"add alpha 0", &add, 150, 100, 0, 150},
      {"subtract", &sub, 50, 100, 255, 0},
      {"subtract limit", &subLimited, 50, 100, 255, 10},
      {"larger keeps", &larger, 200, 100, 255, 200},
      {"larger raises", &larger, 50, 100, 255, 100},
      {"smaller alpha 0 clears", &smaller, 50, 100, 0, 0},
      {"erase", &erase, 100, 255, 255, 0},
      {"erase part", &erase, 100, 255, 50, 50},
      {"darker", &darker, 100, 255, 255, 151},
      {"darker never on empty", &darker, 0, 255, 255, 0},
      {"lighter", &lighter, 100, 255, 255, 49},
      {"lighter v 0", &lighter, 100, 0, 255, 100},
      {"alpha add", &alphaAdd, 200, 0, 100, 255},
      {"alpha subtract", &alphaSub, 200, 0, 100, 100},
  };
  for (const Case8 &c : cases) {
    unsigned char p = static_cast<unsigned char>(c.d);
    c.mixer->Do8Bit(&p, static_cast<unsigned char>(c.v), static_cast<unsigned char>(c.alpha));
    // EXPECT_EQ rather than ASSERT_EQ, so one wrong formula does not hide the results of the cases
    // after it.
    EXPECT_EQ(p, c.expected) << c.name;
  }
}

// As Case8 for packed pixels: d is the pixel before, c the new colour with its own alpha in the
// top byte, and alpha the separate weight of the call.
struct Case32 {
  const char *name;
  UCPixelMixer *mixer;
  uint32_t d, c;
  int alpha;
  uint32_t expected;
};

TEST(PixelMixer, ThirtyTwoBitFormulas) {
  UCPixelMixerBlend blend, keep;
  keep.SetNotChangeAlpha(1);
  UCPixelMixerWeightCopy copy;
  UCPixelMixerAddAndSubtract add, sub;
  sub.SetMode(1);
  UCPixelMixerDarkenAndLighten larger;
  UCPixelMixerCorrect erase, darker, lighter;
  darker.SetMode(1);
  lighter.SetMode(2);
  UCPixelMixerAlphaEdit alphaSub;
  // Literals read alpha, blue, green, red from the left, so 0xFF0000FF is opaque red. Darker and
  // lighter run opposite to the 8-bit cases, since these channels are light and not ink: darker
  // takes 0x64 (100) down by 51 to 0x31, lighter raises it to 0x97. "alpha subtract" is 0xC0 - 100
  // = 192 - 100 = 92 = 0x5C with the colour bits untouched.
  const Case32 cases[] = {
      {"blend transparent colour", &blend, 0x80102030, 0x00FFFFFF, 255, 0x80102030},
      {"blend opaque", &blend, 0x80102030, 0xFF0000FF, 255, 0xFF0000FF},
      {"blend opaque keeps alpha", &keep, 0x80102030, 0xFF0000FF, 255, 0x800000FF},
      {"blend onto transparent", &blend, 0x00000000, 0xFF0000FF, 100, 0x640000FF},
      {"blend onto transparent keeps alpha 0", &keep, 0x00000000, 0xFF0000FF, 100, 0x000000FF},
      // ink blend: 255 - ((255)*a + 0) / 255 for red, ... on an opaque white pixel with a = 128
      {"blend onto opaque", &blend, 0xFFFFFFFF, 0xFF000000, 128, 0xFF7F7F7F},
      // real path: h = 127 * 128 / 255, new alpha 192, ink 255 * 128 / (128 + h) = 170
      {"blend onto half transparent", &blend, 0x80FFFFFF, 0xFF000000, 128, 0xC0555555},
      {"copy half", &copy, 0x00000000, 0xFFFFFFFF, 128, 0x80808080},
      {"add keeps alpha", &add, 0x40F01010, 0xFF202020, 255, 0x40FF3030},
      {"subtract keeps alpha", &sub, 0x40F01010, 0xFF202020, 255, 0x40D00000},
      {"larger wins", &larger, 0x20000000, 0xFF112233, 255, 0xFF112233},
      {"erase alpha", &erase, 0xFF123456, 0xFF000000, 255, 0x00123456},
      {"darker channels", &darker, 0x80646464, 0xFF000000, 255, 0x80313131},
      {"lighter channels", &lighter, 0x80646464, 0xFF000000, 255, 0x80979797},
      {"darker never on transparent", &darker, 0x00646464, 0xFF000000, 255, 0x00646464},
      {"alpha subtract", &alphaSub, 0xC0112233, 0, 100, 0x5C112233},
  };
  for (const Case32 &c : cases) {
    uint32_t p = c.d;
    c.mixer->Do32Bit(&p, c.c, static_cast<unsigned char>(c.alpha));
    EXPECT_EQ(p, c.expected) << c.name << std::hex << " got " << p;
  }
}

// The row form of the blend against Do32Bit: every colour alpha class, runs of one weight and pixel
// alpha (the table path) and single pixels (the direct path), with and without the alpha kept.
TEST(PixelMixer, BlendRowsEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    // The generator is seeded inside the lambda, so each kernel is given the same rows and a
    // failure can be repeated.
    std::mt19937 rng(5);
    // The alphas are full, half, none, the smallest above zero and one short of full, so both the
    // early return for a transparent colour and weights that fall to 0 after scaling come up.
    const uint32_t colours[] = {0xFF204060, 0x80336699, 0x00FFFFFF, 0x01000000, 0xFE0A0B0C};
    for (int keep = 0; keep < 2; ++keep)
      for (uint32_t colour : colours) {
        UCPixelMixerBlend blend;
        blend.SetNotChangeAlpha(keep);
        // One blender serves the whole row, so the table it keeps for a pair of alphas is built,
        // reused and replaced as the runs change.
        UCBlend32 rows(colour, keep);
        const int n = 4000;
        // The fill 0x5A marks pixels that DoRow must not write; the check below expects it
        // wherever the mask is 0.
        std::vector<unsigned char> in(4 * n), out(4 * n, 0x5A), mask(n);
        for (int i = 0; i < n;) {
          // Two draws in three give a single pixel, the rest a run of 0 to 79. A run of 0 leaves i
          // where it is, and the outer loop simply draws again.
          const int run = rng() % 3 ? 1 : int(rng() % 80);
          // Weight and pixel alpha are drawn once per run, while the channels below change per
          // pixel. Zero weights and alphas of exactly 0 or 255 are made frequent because they take
          // branches of their own.
          const unsigned m = rng() % 5 == 0 ? 0 : rng() % 256, a = rng() % 4 == 0 ? (rng() % 2) * 255 : rng() % 256;
          for (int k = 0; k < run && i < n; ++k, ++i) {
            mask[size_t(i)] = static_cast<unsigned char>(m);
            for (int c = 0; c < 3; ++c) in[size_t(4 * i + c)] = static_cast<unsigned char>(rng());
            in[size_t(4 * i + 3)] = static_cast<unsigned char>(a);
          }
        }
        const unsigned scale = 200;
        rows.DoRow(in.data(), out.data(), mask.data(), scale, n);
        for (int i = 0; i < n; ++i) {
          const unsigned char *p = &in[size_t(4 * i)];
          uint32_t want = 0x5A5A5A5A;
          if (mask[size_t(i)]) {
            // Rows store blue first, but Do32Bit wants red in the low bits, so bytes 0 and 2
            // change places here and again when the result is read back.
            want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
            // The test for leaving a pixel alone is on the mask byte and not on the scaled weight.
            // A mask of 1 at scale 200 scales to 200 / 255 = 0, yet the pixel is still blended
            // from in, at weight 0, and the 0x5A fill is overwritten.
            blend.Do32Bit(&want, colour, static_cast<unsigned char>(ucDiv255(mask[size_t(i)] * scale)));
          }
          const unsigned char *q = &out[size_t(4 * i)];
          const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
          ASSERT_EQ(got, want) << std::hex << "colour " << colour << " pixel " << std::dec << i << " keep " << keep;
        }
      }
  });
}

// Every pair of weight and pixel alpha once per pixel, random channels, rows whose length is no multiple
// of the wide kernel's: each pixel as Do32Bit gives it, ties of the real-number rounding included.
TEST(PixelMixer, BlendRowsOfEveryWeightAndAlphaEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    std::mt19937 rng(9);
    // 256 * 256 pairs, and five pixels more so that the row ends in a remainder.
    const int n = 65536 + 5;
    const size_t pixels = n;
    std::vector<unsigned char> in(4 * pixels), out(4 * pixels), mask(pixels);
    for (int i = 0; i < n; ++i) {
      // The low byte of i is the weight and the next byte the pixel alpha: i = 0x8040 gives weight
      // 0x40 on alpha 0x80. The five extra pixels start over at weight 0 and alpha 0.
      mask[size_t(i)] = static_cast<unsigned char>(i & 255);
      in[size_t(4 * i + 3)] = static_cast<unsigned char>((i >> 8) & 255);
      for (int c = 0; c < 3; ++c) in[size_t(4 * i + c)] = static_cast<unsigned char>(rng());
    }
    const uint32_t colours[] = {0xFF204060, 0x80336699, 0x7F000000, 0x01FFFFFF, 0xFFFFFFFF};
    for (int keep = 0; keep < 2; ++keep)
      for (uint32_t colour : colours)
        for (unsigned scale : {255u, 131u}) {
          UCPixelMixerBlend blend;
          blend.SetNotChangeAlpha(keep);
          UCBlend32 rows(colour, keep);
          // The destination gets fresh noise for each combination, so a result left by the
          // previous one cannot pass for a correct write.
          for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<unsigned char>(rng());
          const std::vector<unsigned char> before = out;
          rows.DoRow(in.data(), out.data(), mask.data(), scale, n);
          for (int i = 0; i < n; ++i) {
            const unsigned char *p = &in[size_t(4 * i)], *o = &before[size_t(4 * i)];
            uint32_t want = uint32_t(o[2]) | uint32_t(o[1]) << 8 | uint32_t(o[0]) << 16 | uint32_t(o[3]) << 24;
            if (mask[size_t(i)]) {
              want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
              blend.Do32Bit(&want, colour, static_cast<unsigned char>(ucDiv255(mask[size_t(i)] * scale)));
            }
            const unsigned char *q = &out[size_t(4 * i)];
            const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
            ASSERT_EQ(got, want) << std::hex << "colour " << colour << std::dec << " scale " << scale
                                 << " keep " << keep
                                 << " weight " << int(mask[size_t(i)]) << " alpha " << int(p[3]);
          }
        }
  });
}

// Octets whose weights are only 0 and 255, only 0 and one weight, or a 0 among full weights, repeated
// and not, plain and scaled: the whole-weight and left-alone tests on the mask bytes give what Do32Bit
// gives, and a weight of 0 keeps the destination's pixel.
TEST(PixelMixer, BlendRowsOfWholeAndEmptyWeightsEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    std::mt19937 rng(21);
    const int n = 8 * 600 + 3;
    std::vector<unsigned char> in(4 * n), out(4 * n), mask(n);
    for (int i = 0; i < n; ++i) {
      // The kind changes with each group of eight pixels, and the three pixels past the last full
      // group are left for the single-pixel code.
      const int octet = i / 8, kind = octet % 4;
      const uint32_t r = rng();
      // Kind 0 mixes 0 and 255, kind 1 mixes 0 with one weight of 1 to 254, kind 2 has a single 0
      // among 255s, and kind 3 is mostly 255 with random bytes between. In kind 2 the place of the
      // 0 moves with the group: pixel 2 in group 2, pixel 6 in group 6.
      mask[size_t(i)] = static_cast<unsigned char>(kind == 0 ? (r & 1) * 255
                                                   : kind == 1 ? (r & 1) * (1 + octet % 254)
                                                   : kind == 2 ? (i % 8 == octet % 8 ? 0 : 255)
                                                               : (r % 3 ? 255 : r >> 24));
      // Every other run of the four kinds repeats the run before it, as flat content does.
      const bool again = (octet / 4) % 2 == 1;
      // 32 pixels back is the group of the same kind in the previous four. Repeats begin at group
      // 4, that is i = 32, so the index never falls below 0.
      for (int c = 0; c < 4; ++c)
        in[size_t(4 * i + c)] = again ? in[size_t(4 * (i - 32) + c)] : static_cast<unsigned char>(rng() >> (8 * c));
      // The weight has to be copied as well, because the formula above depends on the group: group
      // 5 would get weight 6 where group 1 has 2, and the pair would not be a repeat.
      if (again) mask[size_t(i)] = mask[size_t(i - 32)];
    }
    for (int keep = 0; keep < 2; ++keep)
      for (uint32_t colour : {0xFF204060u, 0x80336699u})
        for (unsigned scale : {255u, 200u}) {
          UCPixelMixerBlend blend;
          blend.SetNotChangeAlpha(keep);
          UCBlend32 rows(colour, keep);
          for (unsigned char &b : out) b = static_cast<unsigned char>(rng());
          const std::vector<unsigned char> before = out;
          rows.DoRow(in.data(), out.data(), mask.data(), scale, n);
          for (int i = 0; i < n; ++i) {
            const unsigned char *p = &in[size_t(4 * i)], *o = &before[size_t(4 * i)], *q = &out[size_t(4 * i)];
            uint32_t want = uint32_t(o[2]) | uint32_t(o[1]) << 8 | uint32_t(o[0]) << 16 | uint32_t(o[3]) << 24;
            if (mask[size_t(i)]) {
              want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
              blend.Do32Bit(&want, colour, static_cast<unsigned char>(ucDiv255(mask[size_t(i)] * scale)));
            }
            const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
            ASSERT_EQ(got, want) << std::hex << "colour " << colour << std::dec << " scale " << scale
                                 << " keep " << keep
                                 << " pixel " << i << " weight " << int(mask[size_t(i)]);
          }
        }
  });
}

// Every weight, pixel alpha and channel value: the wide kernel's integer quotient and its ties, where the
// real-number rounding decides, give what Do32Bit gives.
TEST(PixelMixer, BlendRowsOfEveryChannelValueEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    const int n = 256;
    std::vector<unsigned char> in(4 * n), out(4 * n), mask(n);
    for (uint32_t colour : {0xFF204060u, 0x80F3A617u}) {
      UCPixelMixerBlend blend;
      // The blender lives through all weights and alphas of its colour, so a table kept from one
      // row must not be applied to the next row's different pair.
      UCBlend32 rows(colour, 0);
      // Weight 0 is left out because it blends nothing; with every mask byte nonzero, out is fully
      // rewritten by each row and needs no refill.
      for (int w = 1; w < 256; ++w)
        for (int dA = 0; dA < 256; ++dA) {
          for (int i = 0; i < n; ++i) {
            mask[size_t(i)] = static_cast<unsigned char>(w);
            // Each channel meets all 256 values in one row: blue rising, green falling, and red as
            // i * 7 modulo 256, which hits each value once because 7 is odd.
            in[size_t(4 * i)] = static_cast<unsigned char>(i);
            in[size_t(4 * i + 1)] = static_cast<unsigned char>(255 - i);
            in[size_t(4 * i + 2)] = static_cast<unsigned char>(i * 7);
            in[size_t(4 * i + 3)] = static_cast<unsigned char>(dA);
          }
          rows.DoRow(in.data(), out.data(), mask.data(), 255, n);
          for (int i = 0; i < n; ++i) {
            const unsigned char *p = &in[size_t(4 * i)], *q = &out[size_t(4 * i)];
            uint32_t want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
            blend.Do32Bit(&want, colour, static_cast<unsigned char>(ucDiv255(unsigned(w) * 255)));
            const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
            ASSERT_EQ(got, want) << std::hex << "colour " << colour << std::dec << " weight " << w << " alpha " << dA
                                 << " pixel " << i;
          }
        }
    }
  });
}

// A pixel whose real-number rounding is an exact tie, at each place of a row of 27 (a run of sixteen, an
// octet, three single pixels) among random pixels, some under no weight, kept alpha or not: the wide kernels
// hand the tie on wherever it falls and the rest of its run comes out as Do32Bit gives it.
TEST(PixelMixer, BlendRowsWithATieAtEachPlaceEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    const uint32_t colour = 0xFF204060;
    // Bits 16 to 23 hold blue, here 0x20 = 32. The search below works on this one channel; green
    // and red stay random.
    const unsigned blue = (colour >> 16) & 0xFF;
    // Weight, pixel alpha and blue value whose blend lies halfway between two integers.
    struct Tie {
      int w, dA, p;
    };
    std::vector<Tie> ties;
    for (int w = 1; w < 255 && ties.size() < 24; w += 7)
      for (int dA = 1; dA < 255 && ties.size() < 24; ++dA)
        for (int p = 0; p < 256; ++p) {
          // The blended channel is num / den, the over formula with both sides multiplied by 255
          // to stay in integers. It relies on the colour being opaque, so that w alone is the
          // source alpha.
          const int64_t s = int64_t(255 - w) * dA, den = 255 * int64_t(w) + s, num = 255 * int64_t(blue) * w + p * s;
          // num / den lies at k + 1/2 exactly when 2 * num + den is a multiple of 2 * den. Weight
          // 8, alpha 24 and blue 198 give s = 5928, den = 7968 and num = 1239024, which is 155.5.
          if ((2 * num + den) % (2 * den) == 0) {
            // One blue value per pair of weight and alpha is enough; the break moves on to the
            // next alpha so that the ties differ in their pair.
            ties.push_back({w, dA, p});
            break;
          }
        }
    // Without this the loops below could run over an empty or short list and pass having tested
    // few ties or none.
    ASSERT_GE(ties.size(), 24u);
    std::mt19937 rng(31);
    const int n = 27;
    std::vector<unsigned char> in(4 * n), out(4 * n), mask(n);
    for (int keep = 0; keep < 2; ++keep)
      for (const Tie &tie : ties)
        for (int at = 0; at < n; ++at) {
          for (int i = 0; i < n; ++i) {
            // About one pixel in six has no weight, and the others lie in 1 to 254, so the
            // neighbours of the tie never have full weight.
            mask[size_t(i)] = static_cast<unsigned char>(rng() % 6 ? 1 + rng() % 254 : 0);
            for (int c = 0; c < 4; ++c) in[size_t(4 * i + c)] = static_cast<unsigned char>(rng());
          }
          // The tie is written after the random fill, which would otherwise overwrite it.
          mask[size_t(at)] = static_cast<unsigned char>(tie.w);
          in[size_t(4 * at)] = static_cast<unsigned char>(tie.p);
          in[size_t(4 * at + 3)] = static_cast<unsigned char>(tie.dA);
          for (unsigned char &b : out) b = static_cast<unsigned char>(rng());
          const std::vector<unsigned char> before = out;
          UCPixelMixerBlend blend;
          blend.SetNotChangeAlpha(keep);
          UCBlend32 rows(colour, keep);
          rows.DoRow(in.data(), out.data(), mask.data(), 255, n);
          for (int i = 0; i < n; ++i) {
            const unsigned char *p = &in[size_t(4 * i)], *o = &before[size_t(4 * i)], *q = &out[size_t(4 * i)];
            uint32_t want = uint32_t(o[2]) | uint32_t(o[1]) << 8 | uint32_t(o[0]) << 16 | uint32_t(o[3]) << 24;
            if (mask[size_t(i)]) {
              want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
              // DoRow was given scale 255, and mask * 255 / 255 is the mask value, so it is passed
              // on without ucDiv255.
              blend.Do32Bit(&want, colour, mask[size_t(i)]);
            }
            const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
            ASSERT_EQ(got, want) << std::hex << "pixel " << std::dec << i << " tie at " << at << " weight " << tie.w
                                 << " alpha " << tie.dA << " blue " << tie.p << " keep " << keep;
          }
        }
  });
}

// Random colours, weights, scales and rows, on noise and on rows whose pixels and weights repeat (a
// flat run, with now and then one pixel or weight changed), in place and not: each pixel as Do32Bit gives
// it. The noise rows hold millions of channel values, so a rounding that misses near a tie shows here.
TEST(PixelMixer, BlendRowsOfRandomAndRepeatedContentEqualTheThirtyTwoBitRule) {
  ForEachBlendKernel([&] {
    std::mt19937 rng(17);
    for (int trial = 0; trial < 400; ++trial) {
      const uint32_t alphas[] = {255, 254, 128, 1, uint32_t(rng() % 256)};
      const uint32_t colour = alphas[rng() % 5] << 24 | (rng() & 0x00FFFFFF);
      // The kind cycles through noise (0), short rows without a pattern (1) and short rows that
      // repeat (2).
      const int keep = int(rng() % 2), inPlace = int(rng() % 2), kind = trial % 3;
      const unsigned scale = rng() % 2 ? 255u : rng() % 256;
      // 134 of the 400 trials are noise rows, which comes to 2.68 million pixels; the others take
      // 1 to 300 pixels, so lengths below one wide step occur too.
      const int n = kind == 0 ? 20000 : 1 + int(rng() % 300);
      std::vector<unsigned char> in(4 * size_t(n)), out(4 * size_t(n)), mask(static_cast<size_t>(n));
      const int period = 1 + int(rng() % 40);
      for (int i = 0; i < n; ++i) {
        // For kind 2 pixels i and i + period share j. The generator below is seeded from j, so
        // both get the same weight and channels without looking back into the row.
        const int j = kind == 2 ? i % period : i;
        std::minstd_rand cell(uint32_t(j + 1 + 977 * trial));
        // Outside the noise rows about a quarter of the weights are forced to 0. For kind 0 the
        // first draw is skipped by the short circuit, and zeros come only by chance.
        mask[size_t(i)] = static_cast<unsigned char>(kind != 0 && cell() % 4 == 0 ? 0 : cell());
        for (int c = 0; c < 4; ++c) in[4 * size_t(i) + size_t(c)] = static_cast<unsigned char>(cell());
        // This draws from rng and not from cell, so the change hits one pixel and not its repeats.
        // Flipping the lowest bit of one byte, perhaps the alpha, gives a near match that must not
        // be taken for a repeat.
        if (kind != 0 && rng() % 50 == 0) in[4 * size_t(i) + rng() % 4] ^= 1;
        if (kind != 0 && rng() % 50 == 0) mask[size_t(i)] = static_cast<unsigned char>(rng());
      }
      for (unsigned char &b : out) b = static_cast<unsigned char>(rng());
      // In place, a pixel without weight must keep its input, so the snapshot is of in; otherwise
      // it is of the noise in out.
      const std::vector<unsigned char> before = inPlace ? in : out;
      UCPixelMixerBlend blend;
      blend.SetNotChangeAlpha(keep);
      UCBlend32 rows(colour, keep);
      unsigned char *target = inPlace ? in.data() : out.data();
      rows.DoRow(in.data(), target, mask.data(), scale, n);
      for (int i = 0; i < n; ++i) {
        // After an in-place run in already holds results, so the source is read from the snapshot.
        const unsigned char *p = &before[4 * size_t(i)], *src = inPlace ? p : &in[4 * size_t(i)];
        uint32_t want = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16 | uint32_t(p[3]) << 24;
        if (mask[size_t(i)]) {
          want = uint32_t(src[2]) | uint32_t(src[1]) << 8 | uint32_t(src[0]) << 16 | uint32_t(src[3]) << 24;
          blend.Do32Bit(&want, colour, static_cast<unsigned char>(ucDiv255(mask[size_t(i)] * scale)));
        }
        const unsigned char *q = &target[4 * size_t(i)];
        const uint32_t got = uint32_t(q[2]) | uint32_t(q[1]) << 8 | uint32_t(q[0]) << 16 | uint32_t(q[3]) << 24;
        ASSERT_EQ(got, want) << std::hex << "colour " << colour << std::dec << " trial " << trial << " pixel " << i
                             << " scale " << scale << " keep " << keep << " in place " << inPlace;
      }
    }
  });
}

TEST(PixelMixer, BlendTwentyFourBitLeavesNoAlpha) {
  UCPixelMixerBlend blend;
  uint32_t p = 0x00FFFFFF;
  // Opaque black at full weight replaces the white, and the top byte stays 0 although the colour
  // carries alpha 0xFF.
  blend.Do24Bit(&p, 0xFF000000, 255);
  EXPECT_EQ(p, 0u);
  p = 0x00FFFFFF;
  blend.Do24Bit(&p, 0x80000000, 255);
  EXPECT_EQ(p >> 24, 0u);
  // The colour's own alpha 0x80 weights the blend even though none is stored: 255 - 128 = 127 in
  // the red byte.
  EXPECT_EQ(p & 0xFF, uint32_t(255 + 128 * (0 - 255) / 255));
}

TEST(PixelMixer, DitherPassesTheCellsAtOrBelowTheWeight) {
  MixerImage map = NewMixerImage(8, 16, 16);
  UCVOffscreenAutoLock lock(map.get(), 0);
  UCPixelMixer plain;
  UCPixelMixerDither dither;
  dither.SetMapInfo(map.get());
  // The plain mixer stores the value whatever the weight, so a pixel of 255 means the dither let
  // the call through and 0 means it did not.
  dither.SetNext(&plain);
  for (int weight : {0, 128, 255}) {
    int passed = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        // The dither takes its cell from the map's cursor and not from the pixel pointer, so the
        // cursor has to be moved before each call.
        map->MoveCursor(x, y);
        unsigned char p = 0;
        // c = (alpha (v + 1)) >> 8 with v = 255 is the weight itself
        dither.Do8Bit(&p, 255, static_cast<unsigned char>(weight));
        passed += p == 255;
      }
    // Weight 128 passes cells 0 to 128, both ends included, hence 129. Weight 0 passes none,
    // although one cell holds 0.
    EXPECT_EQ(passed, weight == 0 ? 0 : (weight == 128 ? 129 : 256)) << weight;
  }
  UCPixelMixerDither alone;
  unsigned char p = 7;
  // This mixer has neither a next mixer nor a map, and the pixel keeps its 7.
  alone.Do8Bit(&p, 255, 255);
  EXPECT_EQ(p, 7) << "without a next mixer nothing happens";
}

TEST(PixelMixer, GaussianFallOff) {
  MixerImage map = NewMixerImage(8, 64, 64);
  UCVOffscreenAutoLock lock(map.get(), 0);
  UCPixelMixerGaussian gauss;
  // With a width of 32 about centre 32 the fall-off reaches 16 pixels each way, so the offsets
  // tried below, 17 and 10, lie just outside and well inside.
  gauss.SetMapInfo(map.get(), UCPointD(32, 32), 32, 32);
  map->MoveCursor(32, 32);
  EXPECT_EQ(gauss.GetGaussValue(200), 200) << "base-up 0 passes the weight";
  gauss.SetBaseup(127);
  EXPECT_EQ(gauss.GetGaussValue(200), 200) << "the centre passes the weight";
  map->MoveCursor(32 + 17, 32);
  EXPECT_EQ(gauss.GetGaussValue(200), 0) << "beyond half the width";
  map->MoveCursor(32 + 10, 32);
  const int mid = gauss.GetGaussValue(200);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, 200);
  UCPixelMixer plain;
  gauss.SetNext(&plain);
  unsigned char p = 0;
  // The plain mixer ignores the weight, so 9 shows that softening touches only the weight and
  // leaves the value as it was.
  gauss.Do8Bit(&p, 9, 200);
  EXPECT_EQ(p, 9) << "the value passes unchanged to the next mixer";
}

TEST(PixelMixer, SmudgeAverages) {
  UCPixelMixerSmudge smudge;
  uint32_t avg = 1;
  // Nothing has been sampled yet, which the return value reports; a colour of 0 alone could not,
  // since empty pixels average to 0 as well.
  EXPECT_EQ(smudge.GetAverageColor(avg), 0);
  uint32_t p = 0;
  smudge.Do32Bit(&p, 0, 255);
  // White with alpha 0 is as empty as 0: its channels must not show in the average.
  p = 0x00FFFFFF;
  smudge.Do32Bit(&p, 0, 255);
  ASSERT_EQ(smudge.GetAverageColor(avg), 1);
  EXPECT_EQ(avg, 0u) << "only empty pixels";
  // The two empty samples would otherwise count in the next average and lower its alpha.
  smudge.ClearAverageColor();
  p = 0xFF0000FF;
  smudge.Do32Bit(&p, 0, 0);
  p = 0;
  smudge.Do32Bit(&p, 0, 0);
  ASSERT_EQ(smudge.GetAverageColor(avg), 1);
  // Alpha is averaged over both samples, 255 / 2 = 127 = 0x7F, while red comes from the one
  // visible pixel and stays 0xFF.
  EXPECT_EQ(avg, 0x7F0000FFu) << "empty pixels dilute the alpha, not the colour";
  // mixing: a colour onto an empty pixel takes the colour with the weighted alpha
  p = 0;
  smudge.Do32Bit(&p, 0xFF00FF00, 128);
  EXPECT_EQ(p, 0x8000FF00u);
}

}  // namespace
