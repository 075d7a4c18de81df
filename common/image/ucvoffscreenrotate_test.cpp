/*
 * Checks image rotation at several depths on random pixels. The interpolating turn is compared
 * with TurnByPixels, a slow reference that takes its result size from the same RotatedExtent and
 * maps each result pixel back into the source. Both results are then read as snapshots and must
 * agree in pixels and in which blocks exist. The remaining tests need no reference: they use turns
 * whose outcome is known, by 0 or 90 degrees and four quarter turns in a row.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "common/image/testsupport/transformtestutil.h"
#include "common/image/ucvoffscreenrotate_p.h"

namespace {

// The interpolating turn one pixel at a time through the colour getter and setter.
void TurnByPixels(UCVOffscreen &dst, UCVOffscreen &src, int angle) {
  const double theta = angle * 3.141592653589793 / 180.0, s = std::sin(theta), c = std::cos(theta);
  const int W = src.GetWidth(), H = src.GetHeight();
  double ew = 0, eh = 0;
  ucvrotate::RotatedExtent(W, H, angle, ew, eh);
  dst.Create(src.GetVirtualMemory(), int(ew) + 1, int(eh) + 1, src.GetResolution());
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  // Callers pass no negative coordinates, so only the far edges need a test. A sample at sx =
  // 299.4 in a 300 wide image blends column 299 at weight 0.6 with white at 0.4.
  auto at = [&](int x, int y) -> uint32_t {
    if (x >= W || y >= H) return 0x00FFFFFF;
    src.MoveCursor(x, y);
    return src.Get24BitColor() & 0x00FFFFFF;
  };
  for (int Y = 0; Y < dst.GetHeight(); ++Y)
    for (int X = 0; X < dst.GetWidth(); ++X) {
      // The inverse turn, taking the middle of the extents to the source's centre. For 260 x 300
      // by 90 degrees, ew is 299 and eh 259, so result pixel (0, 0) samples about (259, 0), the
      // source's top right.
      const double sx = (W - 1) / 2.0 + (X - ew / 2) * c - (Y - eh / 2) * s;
      const double sy = (H - 1) / 2.0 + (X - ew / 2) * s + (Y - eh / 2) * c;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      const int ix = int(sx), iy = int(sy);
      const double fx = sx - ix, fy = sy - iy;
      const uint32_t q[4] = {at(ix, iy), at(ix + 1, iy), at(ix, iy + 1), at(ix + 1, iy + 1)};
      uint32_t out = q[0];
      // Equal samples are copied, since weights rounded in floating point could sum to just under
      // the value and truncate one lower. White ones are skipped before the cursor moves, because
      // the test also compares which blocks exist.
      if (q[0] == q[1] && q[0] == q[2] && q[0] == q[3]) {
        if (q[0] == 0x00FFFFFF) continue;
      } else {
        out = 0;
        for (int k = 0; k < 24; k += 8) {
          auto v = [k](uint32_t p) { return double((p >> k) & 0xFF); };
          const double gx = 1 - fx, gy = 1 - fy;
          // Truncated, not rounded: 10 and 20 at fx = 0.25, fy = 0 give 12.5 and store 12.
          // Regrouping the terms may change the last bit and so the stored value.
          const double mixed = fy * (fx * v(q[3]) + gx * v(q[2])) + gy * (fx * v(q[1]) + gx * v(q[0]));
          out |= uint32_t(int(mixed)) << k;
        }
      }
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(out);
    }
}

// Noise with empty pixels and missing blocks, turned by angles whose samples meet block edges in every way:
// the result, and which of its blocks exist, equal the pixel-by-pixel turn's.
TEST(Rotation, InterpolatingTurnOfNoiseEqualsTheTurnByPixels) {
  struct Case {
    int sbits, dbits, w, h, angle;
  };
  // The angles cover every sign pair of sine and cosine; sizes 257 and 513 leave a last block one
  // pixel wide.
  const Case cases[] = {
      {32, 32, 600, 520, 30}, {32, 32, 513, 300, -30}, {32, 32, 257, 257, 1},  {32, 32, 300, 280, 359},
      {32, 24, 300, 600, 77}, {24, 32, 520, 260, 200}, {24, 24, 300, 300, -135}, {32, 32, 260, 300, 90},
      {8, 8, 600, 520, 30},   {8, 32, 300, 513, -61},  {32, 8, 520, 300, 150},   {24, 8, 257, 300, 45},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.sbits << " -> " << c.dbits << " " << c.w << "x" << c.h << " by " << c.angle);
    ImagePtr src(NewImage(c.sbits, c.w, c.h)), got(UCVOffscreen::CreateOffscreen(c.dbits)),
        want(UCVOffscreen::CreateOffscreen(c.dbits));
    FillRandom(src.get(), uint32_t(c.w + c.angle));
    got->CreateRotationImage(*src, c.angle, 1);
    TurnByPixels(*want, *src, c.angle);
    // Unequal sizes must stop the test here, as the loop below indexes both snapshots by the first
    // one's length.
    ASSERT_EQ(got->GetWidth(), want->GetWidth());
    ASSERT_EQ(got->GetHeight(), want->GetHeight());
    const Snapshot a = Snap(got.get(), Native), b = Snap(want.get(), Native);
    EXPECT_EQ(a.exists, b.exists);
    size_t differ = 0;
    for (size_t i = 0; i < a.v.size(); ++i) differ += a.v[i] != b.v[i];
    EXPECT_EQ(differ, 0u);
  }
}

TEST(Rotation, NearestByZeroCopiesAndByNinetySwapsTheSize) {
  ImagePtr src(NewImage(24, 300, 260));
  FillRandom(src.get(), 3);
  ImagePtr same(NewImage(24, 1, 1));
  same->CreateRotationImage(*src, 0, 0);
  EXPECT_TRUE(UCVOffscreen::IsEqual(same.get(), src.get()));
  ImagePtr turned(NewImage(24, 1, 1));
  turned->CreateRotationImage(*src, 90, 0);
  EXPECT_EQ(turned->GetWidth(), 260);
  EXPECT_EQ(turned->GetHeight(), 300);
}

TEST(Rotation, InterpolatingByZeroCopiesExceptWhiteCornersItLeaves) {
  ImagePtr src(NewImage(24, 40, 30));
  FillRandom(src.get(), 4);
  ImagePtr out(NewImage(24, 1, 1));
  // The extents are 39 and 29, giving 40 x 30, and by the reference's formula the samples fall on
  // whole pixels.
  out->CreateRotationImage(*src, 0, 1);
  ASSERT_EQ(out->GetWidth(), 40);
  ASSERT_EQ(out->GetHeight(), 30);
  EXPECT_TRUE(UCVOffscreen::IsEqual(out.get(), src.get()));
}

TEST(Rotation, FourQuarterTurnsAreTheIdentity) {
  for (int bits : kAllDepths) {
    ImagePtr src(NewImage(bits, 520, 300));
    FillRandom(src.get(), uint32_t(bits));
    ImagePtr a(src->CreateAndRotate90());
    ASSERT_TRUE(a);
    EXPECT_EQ(a->GetWidth(), 300);
    EXPECT_EQ(a->GetHeight(), 520);
    {
      const Snapshot s = Snap(src.get(), Native), r = Snap(a.get(), Native);
      // Four turns in either direction would restore the image, so these two pixels pin the
      // direction: source (x, y) lands at (y, 519 - x), taking (511, 0) to (0, 8).
      EXPECT_EQ(r.at(0, 8, 1), s.at(511, 0, 2)) << bits;
      EXPECT_EQ(r.at(0, 519, 1), s.at(0, 0, 2)) << bits;
    }
    ImagePtr b(a->CreateAndRotate90()), c(b->CreateAndRotate90()), d(c->CreateAndRotate90());
    EXPECT_TRUE(UCVOffscreen::IsEqual(d.get(), src.get())) << bits;
    EXPECT_FALSE(d->GetBlockExist(2, 0) && !src->GetBlockExist(2, 0)) << "empty blocks stay empty";
  }
}

}  // namespace
