// Every stretch-copy kernel against a reference that maps each destination pixel to its source pixel
// with the closed form of the error-term walk, over random sizes, starting errors and clipped starts.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "core/render/qvstretchkernels.h"

namespace {

// Names the stepping rule a kernel follows. SourceStep turns it into a source offset, and the main
// test uses it to choose legal sizes. kSame and kOverlay both step one source pixel per
// destination pixel; the DDA families differ from the plain ones in taking their denominator and
// starting error from the caller.
enum Family { kSame, kReduce, kReduceDDA, kEnlarge, kEnlargeDDA, kOverlay };

// One argument bundle for every kernel signature, so that the table can hold a single function
// pointer type. w and h count the destination pixels written, while sw and sh are the full source
// extent of the scaling. den_x, den_y, ex and ey matter only to the DDA rows, threshold only to
// the 8-to-1 rows, and ov, ox, oy and orb only to the overlay rows.
struct Args {
  uint8_t *dst;
  int dx, dy, w, h, drb;
  const uint8_t *src;
  int sx, sy, sw, sh, srb;
  int den_x, den_y, ex, ey;
  uint32_t threshold;
  const uint8_t *ov;
  int ox, oy, orb;
};

// One table row. s and d are source and destination bits per pixel, from which the reference
// derives its buffer sizes and conversion. name doubles as the symbol looked up with dlsym, so it
// must match the exported name exactly. The lambdas capture nothing, which is what lets them
// convert to a plain function pointer.
struct Member {
  const char *name;
  Family family;
  int s, d;
  void (*call)(const Args &);
};

// clang-format off
const Member kMembers[] = {
    {"Copy1x1", kSame, 1, 1, [](const Args &a) { Copy1x1(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy1x8", kSame, 1, 8, [](const Args &a) { Copy1x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy1x16", kSame, 1, 16, [](const Args &a) { Copy1x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy1x24", kSame, 1, 24, [](const Args &a) { Copy1x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy1x32", kSame, 1, 32, [](const Args &a) { Copy1x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy8x1", kSame, 8, 1, [](const Args &a) { Copy8x1(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb, a.threshold); }},
    {"Copy8x8", kSame, 8, 8, [](const Args &a) { Copy8x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy8x16", kSame, 8, 16, [](const Args &a) { Copy8x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy8x24", kSame, 8, 24, [](const Args &a) { Copy8x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy8x32", kSame, 8, 32, [](const Args &a) { Copy8x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy16x16", kSame, 16, 16, [](const Args &a) { Copy16x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy16x24", kSame, 16, 24, [](const Args &a) { Copy16x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy16x32", kSame, 16, 32, [](const Args &a) { Copy16x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy24x24", kSame, 24, 24, [](const Args &a) { Copy24x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy24x32", kSame, 24, 32, [](const Args &a) { Copy24x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy32x24", kSame, 32, 24, [](const Args &a) { Copy32x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"Copy32x32", kSame, 32, 32, [](const Args &a) { Copy32x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb); }},
    {"MinimizeCopy1x1", kReduce, 1, 1, [](const Args &a) { MinimizeCopy1x1(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy1x8", kReduce, 1, 8, [](const Args &a) { MinimizeCopy1x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy1x16", kReduce, 1, 16, [](const Args &a) { MinimizeCopy1x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy1x24", kReduce, 1, 24, [](const Args &a) { MinimizeCopy1x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy1x32", kReduce, 1, 32, [](const Args &a) { MinimizeCopy1x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy8x1", kReduce, 8, 1, [](const Args &a) { MinimizeCopy8x1(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb, a.threshold); }},
    {"MinimizeCopy8x8", kReduce, 8, 8, [](const Args &a) { MinimizeCopy8x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy8x16", kReduce, 8, 16, [](const Args &a) { MinimizeCopy8x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy8x24", kReduce, 8, 24, [](const Args &a) { MinimizeCopy8x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy8x32", kReduce, 8, 32, [](const Args &a) { MinimizeCopy8x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy16x16", kReduce, 16, 16, [](const Args &a) { MinimizeCopy16x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy16x24", kReduce, 16, 24, [](const Args &a) { MinimizeCopy16x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy16x32", kReduce, 16, 32, [](const Args &a) { MinimizeCopy16x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy24x24", kReduce, 24, 24, [](const Args &a) { MinimizeCopy24x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy24x32", kReduce, 24, 32, [](const Args &a) { MinimizeCopy24x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy32x24", kReduce, 32, 24, [](const Args &a) { MinimizeCopy32x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopy32x32", kReduce, 32, 32, [](const Args &a) { MinimizeCopy32x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MinimizeCopyDDA1x32", kReduceDDA, 1, 32, [](const Args &a) { MinimizeCopyDDA1x32(a.dst, a.dx, a.dy, a.w, a.h, a.sw / a.den_x, a.sh / a.den_y, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw % a.den_x, a.sh % a.den_y, a.srb); }},
    {"MinimizeCopyDDA16x24", kReduceDDA, 16, 24, [](const Args &a) { MinimizeCopyDDA16x24(a.dst, a.dx, a.dy, a.w, a.h, a.sw / a.den_x, a.sh / a.den_y, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw % a.den_x, a.sh % a.den_y, a.srb); }},
    {"MinimizeCopyDDA32x24", kReduceDDA, 32, 24, [](const Args &a) { MinimizeCopyDDA32x24(a.dst, a.dx, a.dy, a.w, a.h, a.sw / a.den_x, a.sh / a.den_y, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw % a.den_x, a.sh % a.den_y, a.srb); }},
    {"MaximizeCopy1x1", kEnlarge, 1, 1, [](const Args &a) { MaximizeCopy1x1(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy1x8", kEnlarge, 1, 8, [](const Args &a) { MaximizeCopy1x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy1x24", kEnlarge, 1, 24, [](const Args &a) { MaximizeCopy1x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy1x32", kEnlarge, 1, 32, [](const Args &a) { MaximizeCopy1x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy8x8", kEnlarge, 8, 8, [](const Args &a) { MaximizeCopy8x8(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy8x24", kEnlarge, 8, 24, [](const Args &a) { MaximizeCopy8x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy8x32", kEnlarge, 8, 32, [](const Args &a) { MaximizeCopy8x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy16x16", kEnlarge, 16, 16, [](const Args &a) { MaximizeCopy16x16(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy16x24", kEnlarge, 16, 24, [](const Args &a) { MaximizeCopy16x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy16x32", kEnlarge, 16, 32, [](const Args &a) { MaximizeCopy16x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy24x24", kEnlarge, 24, 24, [](const Args &a) { MaximizeCopy24x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy24x32", kEnlarge, 24, 32, [](const Args &a) { MaximizeCopy24x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy32x24", kEnlarge, 32, 24, [](const Args &a) { MaximizeCopy32x24(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopy32x32", kEnlarge, 32, 32, [](const Args &a) { MaximizeCopy32x32(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA1x1", kEnlargeDDA, 1, 1, [](const Args &a) { MaximizeCopyDDA1x1(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA1x8", kEnlargeDDA, 1, 8, [](const Args &a) { MaximizeCopyDDA1x8(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA1x16", kEnlargeDDA, 1, 16, [](const Args &a) { MaximizeCopyDDA1x16(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA1x24", kEnlargeDDA, 1, 24, [](const Args &a) { MaximizeCopyDDA1x24(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA1x32", kEnlargeDDA, 1, 32, [](const Args &a) { MaximizeCopyDDA1x32(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA8x1", kEnlargeDDA, 8, 1, [](const Args &a) { MaximizeCopyDDA8x1(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb, a.threshold); }},
    {"MaximizeCopyDDA8x8", kEnlargeDDA, 8, 8, [](const Args &a) { MaximizeCopyDDA8x8(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA8x16", kEnlargeDDA, 8, 16, [](const Args &a) { MaximizeCopyDDA8x16(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA8x24", kEnlargeDDA, 8, 24, [](const Args &a) { MaximizeCopyDDA8x24(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA8x32", kEnlargeDDA, 8, 32, [](const Args &a) { MaximizeCopyDDA8x32(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA16x16", kEnlargeDDA, 16, 16, [](const Args &a) { MaximizeCopyDDA16x16(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA16x24", kEnlargeDDA, 16, 24, [](const Args &a) { MaximizeCopyDDA16x24(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA16x32", kEnlargeDDA, 16, 32, [](const Args &a) { MaximizeCopyDDA16x32(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA24x24", kEnlargeDDA, 24, 24, [](const Args &a) { MaximizeCopyDDA24x24(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA24x32", kEnlargeDDA, 24, 32, [](const Args &a) { MaximizeCopyDDA24x32(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA32x24", kEnlargeDDA, 32, 24, [](const Args &a) { MaximizeCopyDDA32x24(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"MaximizeCopyDDA32x32", kEnlargeDDA, 32, 32, [](const Args &a) { MaximizeCopyDDA32x32(a.dst, a.dx, a.dy, a.w, a.h, a.den_x, a.den_y, a.ex, a.ey, a.drb, a.src, a.sx, a.sy, a.sw, a.sh, a.srb); }},
    {"Copy16x24_2", kOverlay, 16, 24, [](const Args &a) { Copy16x24_2(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb, a.ov, a.ox, a.oy, a.orb); }},
    {"Copy32x24_2", kOverlay, 32, 24, [](const Args &a) { Copy32x24_2(a.dst, a.dx, a.dy, a.w, a.h, a.drb, a.src, a.sx, a.sy, a.srb, a.ov, a.ox, a.oy, a.orb); }},
};
// clang-format on

int CeilDiv(int64_t a, int64_t b) { return int(a >= 0 ? (a + b - 1) / b : -((-a) / b)); }

// Source offset of destination pixel i along one axis.
int SourceStep(Family f, int i, int full, int count, int den, int e0) {
  // The walk being modelled starts with error e, subtracts a step for each destination pixel, and
  // moves one source pixel on and adds d back when the error drops below zero. After i pixels the
  // number of moves is the smallest k with e - i*step + k*d >= 0, which is the ceiling of (i*step
  // - e) / d.
  switch (f) {
    case kReduce:
    case kReduceDDA: {
      // Plain kernels use the pixel count both as denominator and as starting error; DDA kernels
      // use the values passed in. Since e equals d in the plain case, the first extra move comes
      // later than it would from a smaller starting error.
      const int d = f == kReduce ? count : den, e = f == kReduce ? count : e0;
      // Reduction splits the step: each destination pixel advances q whole source pixels, and only
      // the remainder r goes through the error term. The DDA rows of the table pass the same
      // quotient and remainder to their kernels.
      const int q = full / d, r = full % d;
      // The clamp matters when r is 0. For 4 to 2, q is 2 and pixel 1 gives ceil(-2/2) = -1, which
      // would turn the right offset 2 into 1. For 3 to 2, q and r are 1, so pixel 1 gives 1 +
      // ceil(-1/2) = 1. The product is widened to 64 bits before the subtraction.
      return i * q + std::max(0, CeilDiv(int64_t(i) * r - e, d));
    }
    case kEnlarge:
    case kEnlargeDDA: {
      const int d = f == kEnlarge ? count : den, e = f == kEnlarge ? count : e0;
      // Enlarging has no whole step, as full is at most d, so the error term alone decides. The
      // clamp covers pixel 0 when e equals d, where the ceiling is -1.
      return std::max(0, CeilDiv(int64_t(i) * full - e, d));
    }
    default:
      return i;
  }
}

// Rounds a row up to a multiple of four bytes. Five 24-bit pixels are 120 bits, which round to 128
// and give 16 bytes; thirteen 1-bit pixels give 4 bytes.
int RowBytes(int w, int bits) { return ((w * bits + 31) & ~31) / 8; }

// The destination pixel the conversion tables give for source pixel x of srow.
void Expect(const Member &m, uint8_t *drow, int dx, const uint8_t *srow, int sx, uint32_t threshold) {
  // A 1-bit destination needs a read-modify-write because eight pixels share a byte, and the
  // neighbours must keep their value. It returns early since the byte copy at the end works only
  // for whole-byte pixels.
  if (m.d == 1) {
    // The leftmost pixel is the highest bit of its byte. For an 8-bit source the comparison is
    // inclusive, so a value equal to the threshold sets the bit.
    const bool on = m.s == 1 ? (srow[sx >> 3] >> (7 - (sx & 7))) & 1 : srow[sx] >= threshold;
    // For dx = 10 the mask is 0x80 >> 2 = 0x20, applied to byte 1.
    const uint8_t bit = uint8_t(0x80 >> (dx & 7));
    drow[dx >> 3] = on ? uint8_t(drow[dx >> 3] | bit) : uint8_t(drow[dx >> 3] & ~bit);
    return;
  }
  // Room for the widest pixel. The branches below may fill more bytes than the destination has,
  // because the final copy takes only m.d / 8 of them.
  uint8_t px[4] = {0, 0, 0, 0};
  if (m.s == 1) {
    const bool on = (srow[sx >> 3] >> (7 - (sx & 7))) & 1;
    const uint8_t v = on ? 0xFF : 0x00;
    if (m.d == 8) px[0] = v;
    // The two bytes are complementary: a set bit becomes FF 00 and a clear bit 00 FF.
    if (m.d == 16) px[0] = v, px[1] = uint8_t(~v);
    if (m.d == 24) px[0] = px[1] = px[2] = v;
    if (m.d == 32) px[0] = px[1] = px[2] = v, px[3] = 0xFF;
  } else if (m.s == 8) {
    const uint8_t v = srow[sx];
    px[0] = px[1] = px[2] = v;
    px[3] = 0xFF;
    // The first byte stays v, but the second depends on the family. A source value of 5 gives FF
    // for the same-size copy, 0 for the plain reduction and 0 for the enlargement; a source value
    // of 0 gives 0, 0 and FF. The last case is reached only by MaximizeCopyDDA8x16, so folding the
    // three into one rule would break the comparison.
    if (m.d == 16) px[1] = m.family == kSame ? (v ? 0xFF : 0) : m.family == kReduce ? 0 : (v ? 0 : 0xFF);
  } else if (m.s == 16) {
    // The second source byte is the gray level and is spread over three channels. The first goes
    // to the fourth byte, which survives only in a 32-bit destination.
    const uint8_t *s = srow + 2 * sx;
    if (m.d == 16)
      px[0] = s[0], px[1] = s[1];
    else
      px[0] = px[1] = px[2] = s[1], px[3] = s[0];
  } else {
    const uint8_t *s = srow + (m.s / 8) * sx;
    // A 24-bit source has no fourth byte, so 0xFF stands in for it when widening to 32 bits. Going
    // from 32 to 24 bits, the fourth byte is dropped by the copy length.
    px[0] = s[0], px[1] = s[1], px[2] = s[2], px[3] = m.s == 32 ? s[3] : 0xFF;
  }
  std::memcpy(drow + (m.d / 8) * dx, px, size_t(m.d / 8));
}

// Random content is also put in the destination, so that a write outside the requested rectangle
// is likely to change a byte and show up in the comparison.
void Fill(std::vector<uint8_t> &v, std::mt19937 &rng) {
  for (uint8_t &b : v) b = uint8_t(rng());
}

// For each kernel, builds random buffers, paints the expected result pixel by pixel with
// SourceStep and Expect, runs the kernel once and compares the whole destination buffer.
TEST(StretchKernels, SeventyMembersMatchTheReferenceWalk) {
  // Catches a row dropped from or added to the table; the number has to change together with
  // kMembers.
  ASSERT_EQ(sizeof kMembers / sizeof kMembers[0], 70u);
  // The fixed seed makes a failure repeatable with the same standard library. All rows draw from
  // this one generator, so adding a row or an extra draw changes the inputs of everything that
  // follows.
  std::mt19937 rng(31);
  // Both ends are inclusive, and lo must not exceed hi; the bounds used below are chosen to keep
  // that true.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (const Member &m : kMembers) {
    for (int trial = 0; trial < 40; ++trial) {
      // Full sizes of the scaling, the pixels written and the starting errors.
      int fullW = pick(1, 40), fullH = pick(1, 12), denX = 1, denY = 1, w, h, ex = 0, ey = 0;
      // Each family gets only sizes its walk is defined for: reductions never write more pixels
      // than the source extent, and enlargements never fewer than the source extent or, for DDA,
      // never use a denominator below it.
      switch (m.family) {
        case kReduce:
          w = pick(1, fullW), h = pick(1, fullH);
          break;
        case kEnlarge:
          w = pick(fullW, 60), h = pick(fullH, 20);
          break;
        case kReduceDDA:
          // A denominator no larger than the full size keeps the quotient passed to the kernel at
          // 1 or more.
          denX = pick(1, fullW), denY = pick(1, fullH);
          // Writing fewer pixels than the denominator and starting from any error between 1 and
          // the denominator imitates a stretch whose beginning or end was clipped away.
          w = pick(1, denX), h = pick(1, denY), ex = pick(1, denX), ey = pick(1, denY);
          break;
        case kEnlargeDDA:
          // Source sizes stop at 40 by 12, so the upper bounds 60 and 20 always leave a valid
          // range.
          denX = pick(fullW, 60), denY = pick(fullH, 20);
          w = pick(1, denX), h = pick(1, denY), ex = pick(1, denX), ey = pick(1, denY);
          break;
        default:
          w = fullW, h = fullH;
      }
      Args a{};
      // Offsets up to 13 make 1-bit rows start at varying bit positions and in either the first or
      // the second byte.
      a.dx = pick(0, 13), a.dy = pick(0, 3), a.w = w, a.h = h;
      a.sx = pick(0, 13), a.sy = pick(0, 3), a.sw = fullW, a.sh = fullH;
      a.den_x = denX, a.den_y = denY, a.ex = ex, a.ey = ey;
      // Every fourth trial, starting with the first, uses 128. The others cover the full byte
      // range, including 0, where every pixel of an 8-to-1 copy is set.
      a.threshold = trial % 4 ? uint32_t(pick(0, 255)) : 128;
      // An enlarging DDA walk with a small starting error can reach the pixel just past the source
      // extent. With fullW 1, denominator 3 and error 1, pixel 2 maps to ceil((2 - 1) / 3) = 1.
      // Sizing by the larger of source and destination, plus one, keeps such reads inside the
      // buffer.
      const int srcW = a.sx + std::max(fullW, w) + 1, srcH = a.sy + std::max(fullH, h) + 1;
      // The spare columns and the extra row leave space after the rectangle where an overrun can
      // be detected.
      const int dstW = a.dx + w + pick(0, 9), dstH = a.dy + h + 1;
      // The overlay has 32-bit pixels and the same width in pixels as the destination, so its row
      // size is computed separately.
      a.srb = RowBytes(srcW, m.s), a.drb = RowBytes(dstW, m.d), a.orb = RowBytes(dstW, 32);
      std::vector<uint8_t> src(size_t(a.srb) * srcH), dst(size_t(a.drb) * dstH), ov(size_t(a.orb) * dstH);
      Fill(src, rng);
      Fill(dst, rng);
      Fill(ov, rng);
      // About half of the overlay pixels get a fourth byte of exactly 0xFF and the rest 0 to 254,
      // so both overlay outcomes occur often. Purely random bytes would hit 0xFF only once in 256.
      for (size_t i = 3; i < ov.size(); i += 4) ov[i] = rng() % 2 ? 0xFF : uint8_t(rng() % 255);
      a.src = src.data(), a.dst = dst.data(), a.ov = ov.data(), a.ox = a.dx, a.oy = a.dy;
      // Copied after the random fill and before the kernel runs, so that untouched pixels, row
      // padding and spare rows are expected to keep their old bytes.
      std::vector<uint8_t> want = dst;
      for (int y = 0; y < h; ++y) {
        // Rows follow the same walk as columns, with their own denominator and starting error.
        const int sy = a.sy + SourceStep(m.family, y, fullH, h, denY, ey);
        uint8_t *drow = want.data() + size_t(a.dy + y) * a.drb;
        for (int x = 0; x < w; ++x) {
          const int sx = a.sx + SourceStep(m.family, x, fullW, w, denX, ex);
          const uint8_t *o = ov.data() + size_t(a.oy + y) * a.orb + 4 * (a.ox + x);
          // Only a fourth byte of 0xFF lets the overlay pixel replace the result, by its first
          // three bytes. Any other value, even 254, means the base image shows; nothing is
          // blended.
          if (m.family == kOverlay && o[3] == 0xFF)
            std::memcpy(drow + 3 * (a.dx + x), o, 3);
          else
            Expect(m, drow, a.dx + x, src.data() + size_t(sy) * a.srb, sx, a.threshold);
        }
      }
      m.call(a);
      // Compares every byte of the buffer, not just the rectangle. The first mismatch ends the
      // test, and the message gives the kernel and the geometry of the failing trial.
      ASSERT_EQ(dst, want) << m.name << " trial " << trial << ": " << w << "x" << h << " from " << fullW << "x" << fullH
                           << " at " << a.dx << "," << a.dy;
    }
  }
}

// Checks that each kernel can be found at run time under its plain, unmangled name, which a
// function with C++ linkage would not offer.
TEST(StretchKernels, EveryMemberHasItsCName) {
  // A null path yields a handle for the running program and the libraries loaded with it. Kernels
  // linked straight into the executable are found only if its dynamic symbol table lists them.
  void *self = dlopen(nullptr, RTLD_NOW);
  ASSERT_NE(self, nullptr);
  // EXPECT rather than ASSERT, so one run reports every missing name.
  for (const Member &m : kMembers) EXPECT_NE(dlsym(self, m.name), nullptr) << m.name;
  dlclose(self);
}

// Source columns that one 8-bit row of a few pixels lands on.
std::vector<int> Picks(void (*run)(uint8_t *dst, const uint8_t *src), int n) {
  // Each source byte holds its own column number, so the output bytes read directly as the columns
  // picked. Both rows are 8 bytes long, which limits n to 8.
  uint8_t src[8] = {0, 1, 2, 3, 4, 5, 6, 7}, dst[8] = {};
  // 0xEE is not a column number, so a destination pixel the kernel skipped stands out in the
  // result.
  std::memset(dst, 0xEE, sizeof dst);
  run(dst, src);
  return std::vector<int>(dst, dst + n);
}

// Small worked cases with literal answers, which check the kernels independently of SourceStep.
TEST(StretchKernels, TheWalksPickTheirSourcePixels) {
  // 4 to 2 has no remainder, so each pixel advances exactly two columns.
  EXPECT_EQ(Picks([](uint8_t *d, const uint8_t *s) { MinimizeCopy8x8(d, 0, 0, 2, 1, 8, s, 0, 0, 4, 1, 8); }, 2),
            (std::vector<int>{0, 2}));
  // 3 to 2 advances one column and leaves remainder 1. The error goes from 2 to 1, still not
  // negative, so the extra column is not taken.
  EXPECT_EQ(Picks([](uint8_t *d, const uint8_t *s) { MinimizeCopy8x8(d, 0, 0, 2, 1, 8, s, 0, 0, 3, 1, 8); }, 2),
            (std::vector<int>{0, 1}));
  // Source extent 2, denominator 4, starting error 4: the error runs 4, 2, 0, -2, and only the
  // negative value at pixel 3 moves to column 1.
  EXPECT_EQ(
      Picks([](uint8_t *d, const uint8_t *s) { MaximizeCopyDDA8x8(d, 0, 0, 4, 1, 4, 1, 4, 1, 8, s, 0, 0, 2, 1, 8); },
            4),
      (std::vector<int>{0, 0, 0, 1}));
  // An exact multiple repeats the first source pixel once more and the last once less.
  EXPECT_EQ(Picks([](uint8_t *d, const uint8_t *s) { MaximizeCopy8x8(d, 0, 0, 6, 1, 8, s, 0, 0, 3, 1, 8); }, 6),
            (std::vector<int>{0, 0, 0, 1, 1, 2}));
}

TEST(StretchKernels, ThresholdAndGrayBytes) {
  const uint8_t src[4] = {127, 128, 255, 0};
  // The low four bits start set so that a kernel clearing pixels beyond the requested four would
  // be noticed.
  uint8_t bits[4] = {0x0F, 0, 0, 0};
  Copy8x1(bits, 0, 0, 4, 1, 4, src, 0, 0, 4, 128);
  EXPECT_EQ(bits[0], 0x6F);  // 127 clears, 128 and 255 set, pixels 4-7 untouched
  // 16-bit pixels are (alpha, gray): reducing 3 to 2 reads the gray bytes of pixels 0 and 1.
  const uint8_t gray[6] = {1, 10, 2, 20, 3, 30};
  uint8_t rgb[8] = {};
  // Two 24-bit pixels fill 6 of the 8 row bytes. The alpha values 1 and 2 must not appear in the
  // output.
  MinimizeCopy16x24(rgb, 0, 0, 2, 1, 8, gray, 0, 0, 3, 1, 8);
  EXPECT_EQ(std::vector<int>(rgb, rgb + 6), (std::vector<int>{10, 10, 10, 20, 20, 20}));
}

}  // namespace
