#include "core/plugins/qvfptransform.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "core/plugins/testsupport/qvfpfakehost.h"

namespace {

using namespace qvfptest;

// A 300 x 300 layer at 300 ppi filled from a pattern, filtered as a whole.
struct TransformTest : ::testing::Test {
  qvfptest::Host host;
  QVFPFilterRecord current{host.record};
  Process process;
  QVFPOffscreen image;

  void MakeLayer(int32_t bits, const std::function<uint32_t(int32_t, int32_t)> &pattern) {
    image.CreateOffscreen(300, 300, bits, 300.0);
    host.layer = {&image, 2};
    QVFPOffscreenLocker lock(&image, 1);
    for (int32_t y = 0; y < 300; ++y)
      for (int32_t x = 0; x < 300; ++x) {
        image.MoveCursor(x, y);
        const uint32_t v = pattern(x, y);
        switch (bits) {
          case 1: image.Set1BitColor(v & 1); break;
          case 2: image.Set2BitColor(v & 3); break;
          case 8: image.Set8BitColor(static_cast<unsigned char>(v)); break;
          default: image.Set32BitColor(v); break;
        }
      }
  }
  std::vector<uint32_t> Pixels() { return qvfptest::Pixels(image); }
  // Runs the filtering, returns the result and puts the layer back.
  std::vector<uint32_t> Run(QVFPFiltering &filtering) {
    EXPECT_EQ(filtering.Filtering(), 1);
    std::vector<uint32_t> out = Pixels();
    filtering.Restore();
    filtering.FixFiltering();
    return out;
  }
  static uint32_t At(const std::vector<uint32_t> &p, int32_t x, int32_t y) { return p[size_t(y * 300 + x)]; }
};

uint32_t Mixed(int32_t x, int32_t y) { return uint32_t(((x * 7 + y * 13) % 250) + 1); }
uint32_t Columns(int32_t x, int32_t) { return uint32_t(x % 250 + 1); }

TEST_F(TransformTest, ZeroSettingsLeaveTheImage) {
  MakeLayer(8, Mixed);
  const std::vector<uint32_t> original = Pixels();
  {
    QVFPSimpleWaveFiltering wave;
    wave.SetFixedParam(2, 0);
    EXPECT_EQ(Run(wave), original);
  }
  {
    QVFPSpiralFiltering spiral;
    spiral.SetIntParam(1, 0);
    EXPECT_EQ(Run(spiral), original);
  }
  {
    QVFPZigzagFiltering zigzag;
    zigzag.SetIntParam(1, 0);
    EXPECT_EQ(Run(zigzag), original);
  }
}

TEST_F(TransformTest, SpiralTurnsTheCentreAndLeavesTheCorners) {
  MakeLayer(8, Mixed);
  const std::vector<uint32_t> original = Pixels();
  QVFPSpiralFiltering spiral;  // twist 180, power 2
  const std::vector<uint32_t> turned = Run(spiral);
  EXPECT_NE(turned, original);
  for (auto [x, y] : {std::pair{0, 0}, {299, 0}, {0, 299}, {299, 299}, {5, 10}})
    EXPECT_EQ(At(turned, x, y), At(original, x, y)) << x << "," << y;
  // Half a turn at the centre: a pixel shows the one mirrored through it.
  EXPECT_EQ(At(turned, 152, 150), At(original, 148, 150));
}

TEST_F(TransformTest, SimpleWaveDirectionAndTheLimit) {
  MakeLayer(8, Columns);
  const std::vector<uint32_t> original = Pixels();
  QVFPSimpleWaveFiltering across;  // direction 0: pixels move sideways
  EXPECT_NE(Run(across), original);
  QVFPSimpleWaveFiltering down;
  down.SetIntParam(1, 90);  // along columns: the columns keep their values
  const std::vector<uint32_t> waved = Run(down);
  int32_t emptied = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      if (y >= 40 && y < 260) {
        EXPECT_EQ(At(waved, x, y), At(original, x, y));
      }
      emptied += At(waved, x, y) == 0;
    }
  EXPECT_GT(emptied, 0);  // sources above the top or below the bottom
  // A barely moving wave.
  QVFPSimpleWaveFiltering slight;
  slight.SetFloatParam(2, 0.1);
  slight.SetIntParam(3, 1);
  int32_t moved = 0;
  const std::vector<uint32_t> little = Run(slight);
  for (size_t i = 0; i < little.size(); ++i) moved += little[i] != original[i];
  EXPECT_LT(moved, 300 * 300 / 10);
}

TEST_F(TransformTest, WaveformSeedsAndRatios) {
  MakeLayer(8, Columns);
  const std::vector<uint32_t> original = Pixels();
  auto warp = [&](int32_t seed, int32_t horizontal, int32_t count) {
    QVFPWaveformFiltering waveform;
    waveform.SetIntParam(10, seed);
    waveform.SetIntParam(8, horizontal);
    waveform.SetIntParam(3, count);
    return Run(waveform);
  };
  const std::vector<uint32_t> three = warp(3, 100, 2);
  EXPECT_EQ(warp(3, 100, 2), three);
  EXPECT_NE(warp(4, 100, 2), three);
  EXPECT_NE(three, original);
  // No horizontal part: only vertical moves, which columns do not show.
  EXPECT_EQ(warp(3, 0, 2), original);
}

TEST_F(TransformTest, SphericityOutsideTheEllipseIsEmpty) {
  MakeLayer(8, Mixed);
  QVFPPolarCdFiltering polar;
  polar.SetEnumParam(1, 1, QVFP_POLAR_SPHERICITY);
  polar.SetEnumParam(1, 2, QVFP_POLAR_DIRECT_TO_POLAR);  // another number: not taken
  EXPECT_EQ(polar.GetPolar().GetType(), QVFP_POLAR_SPHERICITY);
  const std::vector<uint32_t> out = Run(polar);
  EXPECT_EQ(At(out, 3, 3), 0u);
  EXPECT_EQ(At(out, 296, 296), 0u);
  EXPECT_NE(At(out, 150, 150), 0u);
  EXPECT_NE(At(out, 150, 2), 0u);  // the top of the circle
}

TEST_F(TransformTest, ParametersUnderThePlugInsIdAndIgnoredOtherwise) {
  MakeLayer(8, Mixed);
  QVFPParam block;
  {
    QVFPWaveformFiltering waveform;
    waveform.SetEnumParam(1, 1, 3);
    waveform.SetIntParam(10, 1234);
    waveform.GetParam(block);
    waveform.FixFiltering();
  }
  QVFPGetParam reader(block);
  EXPECT_EQ(reader.GetHeaderID(), 777u);
  QVFPWaveformFiltering again;
  again.SetParam(block, 0);
  EXPECT_EQ(again.GetEffect().GetFormType(), 3);
  EXPECT_EQ(again.GetEffect().GetRandomSeed(), 1234);
  EXPECT_EQ(again.GetEffect().GetMaxWidth(), 40 << 16);
  QVFPParam foreign;
  QVFPSetParam(foreign, 5).AddEnum(1, 1, 2);
  again.SetParam(foreign, 0);
  EXPECT_EQ(again.GetEffect().GetFormType(), 3);
  QVFPParam minmax;
  again.GetMinMax(minmax);
  QVFPGetParam range(minmax);
  ASSERT_TRUE(range.FindParam(10, QVFP_PARAM_INT_MINMAX));
  SIntMinMax seed{};
  range.GetIntMinMax(seed);
  EXPECT_EQ(seed.upper, 10000);
  ASSERT_TRUE(range.FindParam(8, QVFP_PARAM_FLOAT_MINMAX));
  again.FixFiltering();
}

// Each effect per depth, as a hash of the layer: a change to a mapping or to the pixel reads shows.
TEST_F(TransformTest, GoldenPerDepth) {
  struct Case {
    int32_t bits;
    uint32_t spiral, zigzag, wave, waveform, polar;
  };
  const Case cases[] = {
      {1, 0x4903d96bu, 0xe40a32afu, 0x30627265u, 0x39b24492u, 0xf1f45c05u},
      {2, 0x456144d5u, 0x65cf5918u, 0x842408feu, 0x2eeccc1du, 0x04e73175u},
      {8, 0xb028f871u, 0x0f768cf5u, 0x0f07155fu, 0xfa5e93ebu, 0x6f7781a6u},
      {32, 0xcdc27271u, 0xb0e3c0f5u, 0x8b11cb5fu, 0xfd3d03ebu, 0x06f6c0a6u},
  };
  for (const Case &c : cases) {
    MakeLayer(c.bits, [&](int32_t x, int32_t y) {
      const uint32_t v = Mixed(x, y);
      return c.bits == 32 ? 0xFF000000u | v * 0x010101u : c.bits == 8 ? v : (x / 7 + y / 5) & 3;
    });
    QVFPSpiralFiltering spiral;
    const uint32_t s = Fnv(Run(spiral));
    QVFPZigzagFiltering zigzag;
    const uint32_t z = Fnv(Run(zigzag));
    QVFPSimpleWaveFiltering wave;
    const uint32_t w = Fnv(Run(wave));
    QVFPWaveformFiltering waveform;
    const uint32_t f = Fnv(Run(waveform));
    QVFPPolarCdFiltering polar;
    const uint32_t p = Fnv(Run(polar));
    EXPECT_EQ(s, c.spiral) << c.bits << " {" << std::hex << "0x" << s << "u, 0x" << z << "u, 0x" << w
                           << "u, 0x" << f << "u, 0x" << p << "u}";
    EXPECT_EQ(z, c.zigzag);
    EXPECT_EQ(w, c.wave);
    EXPECT_EQ(f, c.waveform);
    EXPECT_EQ(p, c.polar);
  }
}

}  // namespace
