/*
 * Checks the reductions by 2, 4 and 8 and the enlargements by 2 and 4 against values worked out
 * one pixel at a time. RunReduction fills a source and a destination, takes snapshots of both,
 * runs the reduction and compares each destination pixel with what Reference computes from the
 * snapshots, or with the old value where Reference writes nothing. Scratch sends an expected
 * colour through the image class's own setters, so both sides share the same depth conversion. The
 * last test uses boxes small enough to add up by hand.
 */
#include <gtest/gtest.h>

#include "common/image/testsupport/transformtestutil.h"

namespace {

// Applies one expected write to a pixel holding `before`, through a scratch pixel of the same depth.
class Scratch {
 public:
  explicit Scratch(UCVOffscreen *like) : m_image(NewImage(like->GetBitCount(), 1, 1)), m_lock(m_image.get(), 0, 0, 1) {
    // The threshold is copied from the destination, so that a setter which consults it decides
    // here as it would there.
    m_image->SetMonoTransThreshold(like->GetMonoTransThreshold());
  }
  // The old value goes in first because a merging op reads the pixel before it writes. The result
  // comes back in the native form that the snapshots of the destination hold.
  uint32_t Apply(uint32_t before, const std::function<void(UCVOffscreen *)> &op) {
    m_image->MoveCursor(0, 0);
    m_image->SetColor(before);
    op(m_image.get());
    return m_image->GetColor();
  }

 private:
  // Must stay declared before the lock: members are built in this order and the lock takes this
  // image. Destruction runs backwards, so the lock goes first.
  ImagePtr m_image;
  UCVOffscreenAutoLock m_lock;
};

// Union of two coverages, which never falls below either of them: 100 and 100 give 255 - 155 * 155
// / 255 = 161.
unsigned Merge8(unsigned d, unsigned v) { return v ? 255 - (255 - d) * (255 - v) / 255 : d; }

struct Case {
  // f is the side of the source box that becomes one destination pixel; RunReduction has calls for
  // 2, 4 and 8 only.
  int dstBits, srcBits, f;
  bool whole, merge;
  // dx, dy count destination pixels and sx, sy source pixels. Cases with whole set place
  // everything at 0 and leave these four out of the arithmetic.
  int srcW, srcH, dx, dy, sx, sy;
};

// The brute-force value of destination pixel (X, Y) of the reduction; false when nothing is written.
bool Reference(const Case &c, const Snapshot &s8, const Snapshot &s32, const Snapshot &s1, const Snapshot &s2,
               UCVOffscreen *src, int bx, int by, Scratch &scratch, uint32_t before, uint32_t &out, int threshold) {
  const int f = c.f, cells = f * f;
  // Only the box's first pixel is asked about, so a box starting where there is no block writes
  // nothing, whatever its other pixels hold.
  if (!s8.blockAt(bx, by)) return false;
  if (c.dstBits == 8 && c.srcBits == 8) {
    unsigned sum = 0;
    for (int j = 0; j < f; ++j)
      for (int i = 0; i < f; ++i) sum += s8.at(bx + i, by + j, 0);
    // A plain mean in which zeros count too: 10, 20, 30 and 41 give 101 / 4 = 25.
    const unsigned v = sum / unsigned(cells);
    out = c.merge ? Merge8(before, v) : v;
    return true;
  }
  if (c.whole && c.dstBits == 1 && c.srcBits == 1 && f < 8) {
    int set = 0;
    for (int j = 0; j < f; ++j)
      for (int i = 0; i < f; ++i) set += int(s1.at(bx + i, by + j, 0));
    // The divisor brings a threshold on a scale of 256 down to the number of cells. A threshold of
    // 100 becomes 1 at f 2, so two of four pixels set the result, and 6 at f 4, so seven of
    // sixteen do.
    out = set > threshold / (f == 2 ? 64 : 16) ? 1 : 0;
    return true;
  }
  if (c.whole && c.srcBits == 1 && f >= 4 && (c.dstBits == 8 || c.dstBits == 16 || c.dstBits == 32)) {
    int set = 0;
    for (int j = 0; j < f; ++j)
      for (int i = 0; i < f; ++i) set += int(s1.at(bx + i, by + j, 0));
    if (!set) return false;
    // Four set pixels of sixteen give 255 * 4 / 16 = 63. A box with none set has already returned,
    // which keeps the old pixel instead of storing 0.
    const uint32_t cover = 255u * unsigned(set) / unsigned(cells);
    out = scratch.Apply(before, [&](UCVOffscreen *p) {
      if (c.dstBits == 8)
        p->Set8BitColor(static_cast<unsigned char>(cover));
      else
        p->Set32BitColor(cover << 24);
    });
    return true;
  }
  unsigned a = 0, r = 0, g = 0, b = 0, kept = 0;
  for (int j = 0; j < f; ++j)
    for (int i = 0; i < f; ++i) {
      uint32_t v = s32.at(bx + i, by + j, 0);
      if (c.whole && c.srcBits == 2 && c.dstBits >= 16) {
        const uint32_t index = s2.at(bx + i, by + j, 0);
        // Index 0 becomes fully transparent and drops out of the sums below; the other indices
        // take their table colour with alpha forced to 255.
        v = index ? 0xFF000000u | (uint32_t(src->GetIndexColor(int(index))) & 0xFFFFFF) : 0;
      }
      if (!(v >> 24)) continue;
      a += v >> 24, r += v & 0xFF, g += (v >> 8) & 0xFF, b += (v >> 16) & 0xFF, ++kept;
    }
  if (!kept) return false;
  // Alpha is spread over the whole box but the channels only over the pixels kept, so transparent
  // neighbours thin a colour without darkening it. Two opaque reds in a box of four give alpha 510
  // / 4 = 127 and red still 255.
  const uint32_t col = (a / unsigned(cells)) << 24 | (b / kept) << 16 | (g / kept) << 8 | (r / kept);
  out = scratch.Apply(before, [&](UCVOffscreen *p) {
    if (c.merge)
      p->AlphaMergePixel(col, p->Get32BitColor());
    else
      p->Set32BitColor(col);
  });
  return true;
}

void RunReduction(const Case &c) {
  SCOPED_TRACE(testing::Message() << c.dstBits << " <- " << c.srcBits << " f " << c.f << " whole " << c.whole
                                  << " merge " << c.merge << " src " << c.srcW << "x" << c.srcH << " at " << c.sx
                                  << "," << c.sy << " to " << c.dx << "," << c.dy);
  ImagePtr src(NewImage(c.srcBits, c.srcW, c.srcH));
  FillRandom(src.get(), uint32_t(c.srcW * 7 + c.f));
  // A whole image drops the source pixels that fill no box: 300 / 8 = 37 leaves four columns out.
  // A rectangle asks for one box more than the division gives, so its last box can cross the
  // source edge: from 7 at f 2 there are 147 boxes, the last on columns 299 and 300.
  const int dw = c.whole ? c.srcW / c.f : (c.srcW - c.sx) / c.f + 1, dh = c.whole ? c.srcH / c.f : (c.srcH - c.sy) / c.f + 1;
  // The extra columns and rows around a rectangle hold random pixels that must survive, which
  // exposes writes outside it.
  ImagePtr dst(NewImage(c.dstBits, c.whole ? dw : dw + c.dx + 3, c.whole ? dh : dh + c.dy + 2));
  FillRandom(dst.get(), 99);
  const Snapshot before = Snap(dst.get(), Native);
  const Snapshot s8 = Snap(src.get(), [](UCVOffscreen *i) { return uint32_t(i->Get8BitColor()); });
  const Snapshot s32 = Snap(src.get(), Colour32);
  const Snapshot s1 = Snap(src.get(), [](UCVOffscreen *i) { return uint32_t(i->Get1BitColor()); });
  const Snapshot s2 = Snap(src.get(), [](UCVOffscreen *i) { return uint32_t(i->Get2BitColor()); });
  if (c.whole) {
    if (c.f == 2) dst->ChangeResolutionHalfAll(src.get());
    if (c.f == 4) dst->ChangeResolutionQuarterAll(src.get());
    if (c.f == 8) dst->ChangeResolutionOctantalAll(src.get());
  } else {
    if (c.f == 2) dst->ChangeResolutionHalf(c.dx, c.dy, dw, dh, src.get(), c.sx, c.sy, c.merge);
    if (c.f == 4) dst->ChangeResolutionQuarter(c.dx, c.dy, dw, dh, src.get(), c.sx, c.sy, c.merge);
    if (c.f == 8) dst->ChangeResolutionOctantal(c.dx, c.dy, dw, dh, src.get(), c.sx, c.sy, c.merge);
  }
  const Snapshot after = Snap(dst.get(), Native);
  Scratch scratch(dst.get());
  int bad = 0;
  for (int Y = 0; Y < after.h && bad < 5; ++Y)
    for (int X = 0; X < after.w && bad < 5; ++X) {
      const int rx = X - (c.whole ? 0 : c.dx), ry = Y - (c.whole ? 0 : c.dy);
      uint32_t want = before.at(X, Y, 0);
      const bool inRect = rx >= 0 && ry >= 0 && rx < dw && ry < dh;
      if (inRect) {
        uint32_t v = 0;
        // Maps the destination pixel to the corner of its source box: with dx 5, sx 7 and f 2, X 6
        // is box 1 and starts at source column 9.
        const int bx = (c.whole ? 0 : c.sx) + c.f * rx, by = (c.whole ? 0 : c.sy) + c.f * ry;
        if (Reference(c, s8, s32, s1, s2, src.get(), bx, by, scratch, want, v, dst->GetMonoTransThreshold())) want = v;
      }
      // A block that the walk gave storage reads its clear colour where a missing one read 0.
      const bool bothClear = c.dstBits >= 16 && (after.at(X, Y, 0) >> 24) == 0 && (want >> 24) == 0;
      if (after.at(X, Y, 0) != want && !bothClear) {
        ++bad;
        ADD_FAILURE() << "pixel " << X << "," << Y << " is " << std::hex << after.at(X, Y, 0) << " want " << want;
      }
    }
}

TEST(ScaleKernels, ReductionsEqualABruteForceReference) {
  // Sizes are chosen against the block side of 256: 1030 x 520 at f 4 gives 257 x 130, so the
  // destination passes a block edge by a single column.
  const Case cases[] = {
      // Aligned whole images of one to eight blocks: the block-byte walk.
      {8, 8, 2, true, false, 300, 300, 0, 0, 0, 0},
      {8, 8, 4, true, false, 1030, 520, 0, 0, 0, 0},
      {8, 8, 8, true, false, 520, 1030, 0, 0, 0, 0},
      {8, 8, 2, true, false, 549, 263, 0, 0, 0, 0},  // sixteen-box runs and their odd tails
      {8, 8, 4, true, false, 613, 270, 0, 0, 0, 0},
      {32, 32, 2, true, false, 581, 517, 0, 0, 0, 0},  // rows stored past the caches, odd tails
      {32, 32, 2, true, false, 513, 260, 0, 0, 0, 0},
      {32, 32, 2, true, false, 300, 300, 0, 0, 0, 0},  // a last block of 22 boxes: the narrow tail
      {32, 32, 4, true, false, 300, 300, 0, 0, 0, 0},
      {32, 32, 8, true, false, 1030, 260, 0, 0, 0, 0},
      {16, 16, 8, true, false, 300, 300, 0, 0, 0, 0},
      {24, 24, 8, true, false, 520, 300, 0, 0, 0, 0},
      {16, 16, 2, true, false, 300, 257, 0, 0, 0, 0},
      // The whole-image depth pairs of their own.
      {1, 1, 2, true, false, 300, 300, 0, 0, 0, 0},
      {1, 1, 4, true, false, 300, 300, 0, 0, 0, 0},
      {1, 1, 8, true, false, 300, 300, 0, 0, 0, 0},
      {32, 2, 2, true, false, 300, 300, 0, 0, 0, 0},
      {16, 2, 4, true, false, 300, 300, 0, 0, 0, 0},
      {8, 1, 4, true, false, 300, 300, 0, 0, 0, 0},
      {32, 1, 8, true, false, 300, 300, 0, 0, 0, 0},
      {8, 32, 2, true, false, 300, 300, 0, 0, 0, 0},
      // Rectangles at odd places, with and without the merge: the per-pixel walk.
      {8, 8, 2, false, false, 300, 300, 5, 3, 7, 1},
      {8, 8, 4, false, true, 300, 300, 0, 2, 3, 250},
      {8, 8, 4, false, false, 700, 300, 3, 1, 5, 2},
      {8, 8, 2, false, false, 600, 300, 17, 0, 259, 3},
      {32, 32, 2, false, true, 300, 300, 1, 1, 255, 9},
      {32, 8, 4, false, false, 300, 300, 129, 0, 1, 1},
      {24, 32, 8, false, false, 520, 300, 2, 2, 11, 3},
      {32, 32, 2, false, false, 520, 300, 128, 128, 256, 0},
  };
  for (const Case &c : cases) RunReduction(c);
}

TEST(ScaleKernels, EnlargementsRepeatPixelsAndCutAtTheImageEdge) {
  for (int f : {2, 4})
    for (int bits : {8, 32}) {
      SCOPED_TRACE(testing::Message() << "f " << f << " bits " << bits);
      ImagePtr src(NewImage(bits, 300, 40));
      FillRandom(src.get(), 5);
      const int dw = 2 * 300 / f * f / 2 - 1;  // odd: the last square is cut
      ImagePtr dst(NewImage(bits, dw + 1 + 3, 40 * f));
      FillRandom(dst.get(), 6);
      const Snapshot before = Snap(dst.get(), Native), s = Snap(src.get(), Native);
      if (f == 2)
        dst->ChangeResolutionDouble(3, 0, dw, 40 * f, src.get(), 0, 0, 0);
      else
        dst->ChangeResolutionFourfold(3, 0, dw, 40 * f, src.get(), 0, 0, 0);
      const Snapshot after = Snap(dst.get(), Native);
      // Rounded up, so a started square counts in full. Both factors ask for 299 columns but
      // expect 300, as 150 squares of 2 or 75 of 4, and these end exactly at the image's right
      // edge.
      const int cols = (dw + f - 1) / f;
      for (int y = 0; y < after.h; ++y)
        for (int x = 0; x < after.w; ++x) {
          const int sx = (x - 3) / f;
          // The test on x is needed because division truncates towards zero: x 2 would give source
          // column 0 and pass for covered.
          const bool covered = x >= 3 && sx < cols && s.blockAt(sx, y / f);
          ASSERT_EQ(after.at(x, y, 0), covered ? s.at(sx, y / f, 0) : before.at(x, y, 0)) << x << "," << y;
        }
    }
}

TEST(ScaleKernels, NamedCases) {
  ImagePtr mono(NewImage(1, 4, 2));
  {
    UCVOffscreenAutoLock l(mono.get(), 1);
    mono->MoveCursor(0, 0);
    mono->Set1BitColor(1);  // one of four in the first box
    mono->MoveCursor(2, 0);
    mono->Set1BitColor(1);
    mono->MoveCursor(3, 1);
    mono->Set1BitColor(1);  // two of four in the second
  }
  ImagePtr half(NewImage(1, 2, 1));
  // By the rule in Reference, one set pixel fails and two pass only when the image's threshold /
  // 64 is 1.
  half->ChangeResolutionHalfAll(mono.get());
  {
    UCVOffscreenAutoLock l(half.get(), 0);
    half->MoveCursor(0, 0);
    EXPECT_EQ(half->Get1BitColor(), 0);
    half->MoveCursor(1, 0);
    EXPECT_EQ(half->Get1BitColor(), 1);
  }
  ImagePtr rgba(NewImage(32, 4, 4));
  {
    UCVOffscreenAutoLock l(rgba.get(), 1);
    for (int i = 0; i < 4; ++i) {
      rgba->MoveCursor(i, i);
      rgba->Set32BitColor(0xFF0000FF);
    }
  }
  ImagePtr quarter(NewImage(32, 1, 1));
  quarter->ChangeResolutionQuarterAll(rgba.get());
  UCVOffscreenAutoLock l(quarter.get(), 0, 0, 0);
  // Red stays 255 because its sum of 1020 is divided by the four kept pixels, not by sixteen.
  EXPECT_EQ(quarter->Get32BitColor(), 0x3F0000FFu) << "red with alpha 4 * 255 / 16";
}

}  // namespace
