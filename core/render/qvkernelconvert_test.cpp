// The depth conversions, the 25 % pair and the copy and merge kernels against per-pixel references on
// random 256 x 256 blocks, dense and sparse, at several bit phases.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "core/render/qvdisplaykernels.h"

namespace qvkernelconvert_test {

namespace {

constexpr int kSide = 256, kStride = 272;  // bytes a row, enough for 8-bit rows of a block and a phase

std::vector<uint8_t> Random(bool sparse, std::mt19937 &rng) {
  std::vector<uint8_t> v(size_t(kStride) * (kSide + 8));
  for (auto &b : v) b = (sparse && rng() % 8 != 0) ? 0 : uint8_t(rng());
  return v;
}

int Get(const uint8_t *row, int bits, int x) {
  if (bits == 8) return row[x];
  int per = 8 / bits, shift = 8 - bits * (x % per + 1);
  return (row[x / per] >> shift) & ((1 << bits) - 1);
}

void Set(uint8_t *row, int bits, int x, int v) {
  if (bits == 8) {
    row[x] = uint8_t(v);
    return;
  }
  int per = 8 / bits, shift = 8 - bits * (x % per + 1), mask = ((1 << bits) - 1) << shift;
  row[x / per] = uint8_t((row[x / per] & ~mask) | (v << shift));
}

struct Conversion {
  const char *name;
  int srcBits, dstBits;
  bool hasDstX;
  std::function<void(const RECT *, int, uint8_t *, const uint8_t *, int, int)> kernel;
  // New destination value for source value s over destination value d, or -1 to leave it.
  int (*rule)(int s, int d);
};

TEST(Conversions, AgainstReference) {
  auto withX = [](auto fn) {
    return [fn](const RECT *r, int dx, uint8_t *d, const uint8_t *s, int ds, int ss) { fn(r, dx, d, s, ds, ss); };
  };
  auto noX = [](auto fn) {
    return [fn](const RECT *r, int, uint8_t *d, const uint8_t *s, int ds, int ss) { fn(r, d, s, ds, ss); };
  };
  const Conversion cases[] = {
      {"1to1", 1, 1, true, withX(Render100_1bit_To1bit), [](int s, int) { return s ? 1 : -1; }},
      {"1to2", 1, 2, true, withX(Render100_1bit_To2bit), [](int s, int) { return s ? 3 : -1; }},
      {"1to8", 1, 8, false, noX(Render100_1bit_To8bit), [](int s, int) { return s ? 0 : -1; }},
      {"2to1", 2, 1, true, withX(Render100_2bit_To1bit), [](int s, int) { return s ? (s & 1) : -1; }},
      {"2to2", 2, 2, true, withX(Render100_2bit_To2bit),
       [](int s, int d) { return s && !(d & 2) ? ((s & 1) ? 3 : 2) : -1; }},
      {"2to8", 2, 8, false, noX(Render100_2bit_To8bit), [](int s, int) { return s ? ((s & 1) ? 255 : 0) : -1; }},
      {"8to1", 8, 1, true, withX(Render100_8bit_To1bit), [](int s, int) { return s < 127 ? 1 : -1; }},
      {"8to2", 8, 2, true, withX(Render100_8bit_To2bit), [](int s, int) { return s < 127 ? 3 : -1; }},
      {"8to8", 8, 8, false, noX(Render100_8bit_To8bit), [](int s, int d) { return std::min(255, s + d); }},
  };
  const RECT rects[] = {{0, 0, kSide, kSide}, {3, 1, 250, 255}, {5, 0, 6, 1}};
  std::mt19937 rng(21);
  for (const Conversion &c : cases)
    for (bool sparse : {false, true})
      for (const RECT &r : rects)
        for (int dstX : {0, 3, 6}) {
          if (!c.hasDstX && dstX) continue;
          std::vector<uint8_t> src = Random(sparse, rng), dst = Random(false, rng), want = dst;
          const int srcPer = 8 / c.srcBits, dstPer = 8 / c.dstBits;
          const uint8_t *s0 = src.data() + r.left / srcPer;
          const size_t d0 = size_t((r.left + dstX) / dstPer);
          for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x) {
              int sv = Get(s0 + y * kStride, c.srcBits, r.left % srcPer + x);
              uint8_t *row = want.data() + d0 + size_t(y) * kStride;
              int dx = (r.left + dstX) % dstPer + x, v = c.rule(sv, Get(row, c.dstBits, dx));
              if (v >= 0) Set(row, c.dstBits, dx, v);
            }
          c.kernel(&r, dstX, dst.data() + d0, s0, kStride, kStride);
          ASSERT_EQ(dst, want) << c.name << " sparse " << sparse << " left " << r.left << " dstX " << dstX;
        }
}

TEST(Conversions, QuarterSizeAgainstReference) {
  std::mt19937 rng(22);
  for (bool erase : {false, true})
    for (bool sparse : {false, true})
      for (int opacity : {256, 100}) {
        std::vector<uint8_t> src = Random(sparse, rng), dst = Random(false, rng), want = dst;
        const RECT r{4, 0, 4 + 248, 252};
        const uint8_t *s0 = src.data();  // holds pixel 4 at bit 3
        for (int j = 0; j < 63; ++j)
          for (int i = 0; i < 62; ++i) {
            int m = 0;
            for (int v = 0; v < 4; ++v)
              for (int u = 0; u < 4; ++u) m += Get(s0 + (4 * j + v) * kStride, 1, 4 + 4 * i + u);
            int c = (opacity * (m * 255 / 16)) >> 8;
            uint8_t &d = want[size_t(j) * kStride + size_t(i)];
            if (erase && c > 0 && d)
              d = uint8_t(std::max(0, d - c));
            else if (!erase && c > d)
              d = uint8_t(c);
          }
        (erase ? Erase8Bit025_1bit : Render8Bit025_1bit)(opacity, &r, dst.data(), s0, kStride, kStride);
        ASSERT_EQ(dst, want) << erase << sparse << opacity;
      }
}

TEST(CopyAndMerge, AgainstReference) {
  std::mt19937 rng(23);
  const int stride = 256 * 4;
  // Random pixels; a third of the coverages 0 and a third 255, which take their own branches.
  auto block = [&](int bpp) {
    std::vector<uint8_t> v(size_t(stride) * 64);
    for (auto &b : v) b = uint8_t(rng());
    for (size_t i = 0; i < v.size(); i += size_t(bpp)) {
      uint8_t &c = v[i + (bpp == 2 ? 0 : 3)];
      unsigned k = rng() % 3;
      c = k == 0 ? 0 : k == 1 ? 255 : c;
    }
    return v;
  };
  for (const RECT &r : {RECT{0, 0, 256, 64}, RECT{0, 0, 128, 64}, RECT{3, 2, 99, 60}}) {
    for (int bpp : {2, 4}) {
      std::vector<uint8_t> src = block(bpp), other = block(bpp), dst = block(bpp);
      // Coverage byte and colour bytes of pixel (x, y) of a buffer.
      auto at = [&](std::vector<uint8_t> &v, int x, int y) { return v.data() + y * stride + x * bpp; };
      const int cov = bpp == 2 ? 0 : 3;
      std::vector<int> colours = bpp == 2 ? std::vector<int>{1} : std::vector<int>{0, 1, 2};
      const size_t o = size_t(r.top * stride + r.left * bpp);

      std::vector<uint8_t> got = dst, want = dst;
      (bpp == 2 ? Merge100_16bit : Merge100_32bit)(&r, got.data() + o, src.data() + o, stride);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          uint8_t *d = at(want, x, y), *s = at(src, x, y);
          int a = d[cov];
          if (!a) continue;
          for (int c : colours) d[c] = uint8_t(std::max(0, d[c] - (255 - s[c]) * a / 255));
          d[cov] = uint8_t(s[cov] * a / 255);
        }
      ASSERT_EQ(got, want) << "merge " << bpp;

      got = dst, want = dst;
      if (bpp == 2)
        MergeCopy100_16bit(&r, got.data() + o, src.data() + o, other.data() + o, stride);
      else
        MergeCopy100_32bit(&r, got.data() + o, src.data() + o, other.data() + o, stride);
      for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) {
          uint8_t *d = at(want, x, y), *s = at(src, x, y), *b = at(other, x, y);
          if (s[cov] == 255) {
            for (int k = 0; k < bpp; ++k) d[k] = b[cov] == 255 ? 255 : b[k];
          } else {
            for (int k = 0; k < bpp; ++k) d[k] = s[k];
            if (!s[cov]) continue;
            for (int c : colours) d[c] = uint8_t(std::max(0, s[c] - (255 - b[c]) * s[cov] / 255));
            d[cov] = uint8_t(s[cov] * b[cov] / 255);
          }
        }
      ASSERT_EQ(got, want) << "merge copy " << bpp;

      got = dst, want = dst;
      (bpp == 2 ? Copy100_16bit : Copy100_32bit)(&r, got.data() + o, src.data() + o, stride);
      for (int y = r.top; y < r.bottom; ++y) std::copy(at(src, r.left, y), at(src, r.right, y), at(want, r.left, y));
      ASSERT_EQ(got, want) << "copy " << bpp;
    }
  }
}

}  // namespace

}  // namespace qvkernelconvert_test
