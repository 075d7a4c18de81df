/*
 * Runs the cloud texture and its filtering against a fake host and checks seeds, painted area,
 * pixels per depth, pasting over existing drawing, scaling and parameter blocks. The fixture owns
 * the host record, the process and the layer image that the filterings reach through the host.
 * Tests that need a layer call MakeLayer before building a filtering, because its constructor
 * reads the layer, page and frame.
 */
#include "core/plugins/qvfpcloud.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/plugins/testsupport/qvfpfakehost.h"

namespace {

using namespace qvfptest;

// A 96 x 80 page area of a 300 x 300 layer at 300 ppi, in the layer's depth.
struct CloudTest : ::testing::Test {
  qvfptest::Host host;
  QVFPFilterRecord current{host.record};
  Process process;
  QVFPOffscreen image;

  void MakeLayer(int32_t bits, double resolution = 300.0) {
    image.CreateOffscreen(300, 300, bits, resolution);
    host.layer = {&image, 2};
    host.page.frameCloseup = 1;
    // The frame is 192 x 160 in page pixels and lands on the layer at half that size, 96 x 80 from
    // (20, 30).
    host.page.frame = {40, 60, 232, 220};
  }
  std::vector<uint32_t> Pixels() { return qvfptest::Pixels(image); }
  void Set(int32_t x, int32_t y, uint32_t v) {
    QVFPOffscreenLocker lock(&image, 1);
    image.MoveCursor(x, y);
    switch (image.GetBitCount()) {
      case 1: image.Set1BitColor(static_cast<unsigned char>(v)); break;
      case 8: image.Set8BitColor(static_cast<unsigned char>(v)); break;
      default: image.Set32BitColor(v); break;
    }
  }
  std::vector<uint32_t> Filtered(int32_t argument) {
    QVFPCloudFiltering cloud(argument);
    EXPECT_EQ(cloud.Filtering(), 1);
    cloud.FixFiltering();
    // The pixels are read before Restore puts the backup back, so the next run in the same test
    // starts from the unfiltered layer.
    std::vector<uint32_t> out = Pixels();
    cloud.Restore();
    return out;
  }
};

TEST_F(CloudTest, SeedsFromTheArgumentAndTheSameSeedTheSameTexture) {
  MakeLayer(8);
  {
    // 1008 % 1001 is 7, so this argument and a plain 7 must agree in seed and in pixels.
    QVFPCloudFiltering cloud(1008);
    EXPECT_EQ(cloud.GetPaste().GetRandomSeed(), 7);
    EXPECT_EQ(cloud.GetForeColor(), 1);
    EXPECT_EQ(cloud.GetBackColor(), 0);
    EXPECT_EQ(cloud.IsPosition(), 1);
    POINT p{12, 34};
    cloud.GetPosition(p);  // it keeps no centre: the point stays
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 34);
    cloud.FixFiltering();
  }
  const std::vector<uint32_t> seven = Filtered(7);
  EXPECT_EQ(Filtered(1008), seven);
  EXPECT_NE(Filtered(-5), seven);
  QVFPCloudFiltering minus(-5);
  EXPECT_EQ(minus.GetPaste().GetRandomSeed(), -5);
  minus.FixFiltering();
  // Only the area is painted.
  int32_t outside = 0, inside = 0;
  for (int32_t y = 0; y < 300; ++y)
    for (int32_t x = 0; x < 300; ++x) {
      const bool in = x >= 20 && x < 116 && y >= 30 && y < 110;
      (in ? inside : outside) += seven[size_t(y * 300 + x)] != 0;
    }
  EXPECT_EQ(outside, 0);
  // 96 x 80 is 7680 pixels, of which more than 3840 have to be painted.
  EXPECT_GT(inside, 96 * 80 / 2);
}

// The filtered area per depth, as a hash of its pixels: a change to the texture or the pasting shows.
TEST_F(CloudTest, GoldenTexturePerDepth) {
  struct Case {
    int32_t bits;
    uint32_t hash;
  };
  // The hashes pin the random draws, the interpolation, the dot pattern and the colour tables
  // together; a wanted change in any of them needs new values, which the failure message prints in
  // hex.
  const Case cases[] = {{1, 0x479ed580u}, {2, 0x0663e982u}, {8, 0x4d8a872eu}, {32, 0x6372ad05u}};
  for (const Case &c : cases) {
    MakeLayer(c.bits);
    const uint32_t h = Fnv(Filtered(7));
    EXPECT_EQ(h, c.hash) << c.bits << " bits: 0x" << std::hex << h;
  }
}

TEST_F(CloudTest, OneBitDotsSetPixelsAndLeaveTheRest) {
  MakeLayer(1);
  // Presets 32 pixels of one row inside the area, so that the dots have existing drawing to meet.
  for (int32_t x = 20; x < 116; x += 3) Set(x, 50, 1);
  const std::vector<uint32_t> before = Pixels();
  const std::vector<uint32_t> after = Filtered(7);
  int32_t set = 0;
  for (size_t i = 0; i < after.size(); ++i) {
    if (before[i]) {
      EXPECT_EQ(after[i], 1u) << i;
    }
    set += after[i] && !before[i];
  }
  EXPECT_GT(set, 100);
}

TEST_F(CloudTest, OpaqueDrawingStaysOnTop) {
  MakeLayer(32);
  Set(30, 40, 0xFF123456);
  // Alpha 0x80 leaves room for the texture below it, unlike the opaque neighbour.
  Set(31, 40, 0x80FFFFFF);
  const std::vector<uint32_t> after = Filtered(7);
  EXPECT_EQ(after[40 * 300 + 30], 0xFF123456u);
  // Where transparent, the texture shows as black ink of its density.
  int32_t inked = 0;
  for (int32_t x = 40; x < 116; ++x) inked += (after[size_t(35 * 300 + x)] >> 24) != 0;
  EXPECT_GT(inked, 0);
  EXPECT_NE(after[40 * 300 + 31], 0x80FFFFFFu);  // half-covered: darkened or more opaque
}

TEST(QVFPCloud, TwiceAsLargeAtTwiceTheResolution) {
  QVFPCloud low, high;
  low.SetRandomSeed(3);
  high.SetRandomSeed(3);
  // Pixel x lies x - 50 cells from the centre here, and pixel 2x of the larger raster lies (2x -
  // 100) * 0.5, the same distance; both therefore sample the same spot.
  low.SetFilterImageInfo(SFilterImageInfo{100, 100, 8, 75 << 16, 0, 0, 0, 0, 100, 100});
  high.SetFilterImageInfo(SFilterImageInfo{200, 200, 8, 150 << 16, 0, 0, 0, 0, 200, 200});
  QVFPRasterImage a, b;
  a.SetSize(100, 100, 8);
  b.SetSize(200, 200, 8);
  low.GetImage(a, RECT{0, 0, 100, 100});
  high.GetImage(b, RECT{0, 0, 200, 200});
  int32_t off = 0, differ = 0;
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 100; ++x) {
      const int d = std::abs(int(a.Get8BitColor(x, y)) - int(b.Get8BitColor(2 * x, 2 * y)));
      // One level of difference is allowed, since the samples are truncated to whole numbers.
      off += d > 1;
      differ += a.Get8BitColor(x, y) != a.Get8BitColor(0, 0);
    }
  EXPECT_EQ(off, 0);
  EXPECT_GT(differ, 1000);  // a texture, not a flat tone
}

TEST_F(CloudTest, ParametersUnderItsOwnHeader) {
  MakeLayer(8);
  QVFPCloudFiltering cloud(7);
  QVFPParam block;
  cloud.GetParam(block);
  QVFPGetParam reader(block);
  EXPECT_EQ(reader.GetHeaderID(), 20190u);
  ASSERT_TRUE(reader.FindParam(1, QVFP_PARAM_INT));
  EXPECT_EQ(reader.GetInt(), 7);
  // One finished block makes a restart visible: the step count falls from 1 to 0 only if
  // ChangeParam runs.
  cloud.IdleFiltering();
  ASSERT_EQ(cloud.GetFilterStep(), 1);
  QVFPParam foreign;
  QVFPSetParam(foreign, 777).AddInt(1, 99);
  cloud.SetParam(foreign);
  EXPECT_EQ(cloud.GetPaste().GetRandomSeed(), 7);
  EXPECT_EQ(cloud.GetFilterStep(), 1);  // no restart
  QVFPSetParam(foreign, 20190).AddInt(1, 99);
  cloud.SetParam(foreign);
  EXPECT_EQ(cloud.GetPaste().GetRandomSeed(), 99);
  EXPECT_EQ(cloud.GetFilterStep(), 0);
  QVFPParam minmax;
  cloud.GetMinMax(minmax);
  QVFPGetParam range(minmax);
  // Limits travel under header 0, which keeps them apart from a value block; SetParam would ignore
  // them.
  EXPECT_EQ(range.GetHeaderID(), 0u);
  ASSERT_TRUE(range.FindParam(1, QVFP_PARAM_INT_MINMAX));
  SIntMinMax r{};
  range.GetIntMinMax(r);
  EXPECT_EQ(r.upper, 65536);
  EXPECT_EQ(r.third, 50);
  EXPECT_EQ(r.first16, 10);
}

}  // namespace
