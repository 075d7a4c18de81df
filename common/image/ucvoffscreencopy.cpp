// Copies between tiled images: the converting copy with its empty-block, merge and skip modes, the 8-bit
// union copy, the mixer-driven copy and composite, the whole-image copy, and merging a pixel under
// another.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/uccomplexcolor.h"
#include "common/mixer/ucmixertables.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace ucvdraw {

namespace {

inline unsigned Div(unsigned x) { return ucDiv255(x); }

// Steps 4-6 of the merge: s under d, both four-byte records (three channels, then alpha).
void MergeGeneral(const unsigned char *s, unsigned char *d) {
  const unsigned sA = s[3], dA = d[3];
  // The part of s that shows through d. With sA = 102 and dA = 85 it is 102 * 170 / 255 = 68.
  const unsigned h = Div(sA * (255 - dA));
  int W[3];
  for (int i = 0; i < 3; ++i) {
    // Both colours count as distance from white, weighted by their share, so W is the merged pixel
    // as seen on white paper. Black under black with the alphas above gives 255 - 85 - 68 = 102.
    const int v = 255 - int(Div((255u - d[i]) * dA)) - int(Div((255u - s[i]) * h));
    // Rounding in the two terms can carry the sum past 255, which would wrap in the byte.
    W[i] = v > 0 ? v : 0;
  }
  // Combined coverage: for 102 and 85 it is 255 - 153 * 170 / 255 = 153, the same as dA + h.
  const unsigned Ar = sA == 255 ? 255 : 255 - Div((255 - sA) * (255 - dA));
  for (int i = 0; i < 3; ++i) {
    // At full coverage W already is the colour, and at zero coverage the division below would
    // fail.
    if (sA == 255 || Ar == 0 || Ar == 255) {
      d[i] = static_cast<unsigned char>(W[i]);
    } else {
      // Takes the white paper out again: W = 102 with Ar = 153 gives 255 - 153 * 255 / 153 = 0,
      // the black that went in.
      const double c = 255.0 - (255.0 - W[i]) * 255.0 / Ar;
      d[i] = static_cast<unsigned char>(c < 0 ? 0 : int(c));
    }
  }
  d[3] = static_cast<unsigned char>(Ar);
}

// Shifts fix the byte order whatever the machine's own: low byte first and alpha last, where
// MergeGeneral expects it.
void ToRecord(uint32_t c, unsigned char *r) {
  r[0] = static_cast<unsigned char>(c);
  r[1] = static_cast<unsigned char>(c >> 8);
  r[2] = static_cast<unsigned char>(c >> 16);
  r[3] = static_cast<unsigned char>(c >> 24);
}
uint32_t FromRecord(const unsigned char *r) {
  return uint32_t(r[0]) | uint32_t(r[1]) << 8 | uint32_t(r[2]) << 16 | uint32_t(r[3]) << 24;
}

// The source rectangle whose shifted image lies inside both images; empty when nothing is to copy.
UCRect CopyArea(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy) {
  // Clipping happens on both sides. Copying 100 pixels from x = 0 to x = 10 of an image 50 wide
  // leaves 10 to 50 there, so the result is 0 to 40 in source coordinates; callers add the offset
  // for the destination.
  const UCRect D = UCRect(dx, dy, dx + w, dy + h) & dst->GetRect();
  const UCRect S = UCRect(sx, sy, sx + w, sy + h) & src->GetRect();
  UCRect R;
  if (D.IsRectEmpty() || S.IsRectEmpty() || !R.IntersectWithOffset(S, D, dx - sx, dy - sy)) return UCRect();
  return R;
}

// Writes under over top at the cursor by the general merge.
void WriteMerged(UCVOffscreen *img, uint32_t under, uint32_t over) {
  unsigned char s[4], d[4];
  ToRecord(under, s);
  // The upper colour goes into d because MergeGeneral leaves its result in the upper record.
  ToRecord(over, d);
  MergeGeneral(s, d);
  img->Set32BitColor(FromRecord(d));
}

// The alpha rule of MergeGeneral for a single coverage value: 102 under 85 gives 85 + 102 * 170 /
// 255 = 153. Where one side is 0 or the destination is full, the answer is one of the inputs and
// needs no rounding.
inline uint8_t Merge8(unsigned v, unsigned d) {
  if (v == 0 || d == 255) return static_cast<uint8_t>(d);
  if (d == 0) return static_cast<uint8_t>(v);
  return static_cast<uint8_t>(d + Div(v * (255 - d)));
}

}  // namespace

void AlphaMergePixelCore(unsigned char *src, unsigned char *dst) {
  if (src[3] == 0 || dst[3] == 255) return;
  // A transparent destination may still hold colour bytes; copying the whole record drops them and
  // keeps the source exact.
  if (dst[3] == 0) {
    std::memcpy(dst, src, 4);
    return;
  }
  MergeGeneral(src, dst);
}

// dst is the upper colour and is passed in, not read from the image. When src adds nothing the
// function returns without writing, so the pixel at the cursor must already hold dst.
void AlphaMergePixel(UCVOffscreen *img, uint32_t src, uint32_t dst) {
  if ((src >> 24) == 0 || (dst >> 24) == 255 || !img->GetCurrentAddress()) return;
  if ((dst >> 24) == 0) {
    img->Set32BitColor(src);
    return;
  }
  WriteMerged(img, src, dst);
}

// Here the lower colour is the one expected at the cursor: a transparent top leaves the pixel
// alone, while an opaque top has to be written. AlphaMergePixel treats these two cases the other
// way round.
void AlphaMergeColorPixel(UCVOffscreen *img, uint32_t bottom, uint32_t top) {
  if ((top >> 24) == 0 || !img->GetCurrentAddress()) return;
  if ((top >> 24) == 255) {
    img->Set32BitColor(top);
    return;
  }
  WriteMerged(img, bottom, top);
}

void CopyAll(UCVOffscreen *dst, UCVOffscreen *src) {
  if (!src || !dst || src == dst) return;
  // Loading comes before the comparison and the walk over blocks, which both ask the source about
  // its contents.
  if (!src->IsLoadImage()) src->LoadImageA(1);
  if (src->GetWidth() != dst->GetWidth() || src->GetHeight() != dst->GetHeight() ||
      src->GetBitCount() != dst->GetBitCount())
    return;
  // Blocks to drop from the destination are only noted during the walk and destroyed once the
  // scope below has released both locks.
  std::vector<int> empty;
  {
    UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
    // Declared after the locks so that it is destroyed before them: its destructor issues the
    // fence for streamed stores, which must come before the unlock. The total size decides whether
    // rows are streamed.
    const RowCopier rows(size_t(src->GetWidth()) * size_t(src->GetHeight()) * size_t(src->GetBitCount()) / 8);
    int across = 0, down = 0;
    src->GetBlockCount(&across, &down);
    // A block is copied as one run, which needs the equal depth checked above.
    const size_t bytes = size_t(src->GetBlockBytes());
    for (int by = 0; by < down; ++by)
      for (int bx = 0; bx < across; ++bx) {
        const int x = bx * UCVOffscreen::kBlockSize, y = by * UCVOffscreen::kBlockSize;
        if (!src->GetBlockExist(x, y)) {
          // Row by row: with 3 blocks across, the second block of the second row is 1 * 3 + 1 = 4.
          empty.push_back(by * across + bx);
          continue;
        }
        src->MoveCursor(x, y);
        dst->MoveCursor(x, y);
        if (src->GetBaseAddress() && dst->GetBaseAddress()) rows.Row(dst->GetBaseAddress(), src->GetBaseAddress(), bytes);
      }
  }
  for (int index : empty) dst->DestroyBlock(index);
}

// Where the source has no block, mode 0 leaves the destination as it is and mode 1 clears it
// unless merge is set. Merge puts source pixels under what the destination holds; skip leaves the
// destination alone where the source pixel is empty. Merge wins when both are set.
void CommonCopy(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode, int merge,
                int skip) {
  if (!src || !dst) return;
  // Only mode 1 may take this way, because CopyAll drops destination blocks that the source lacks.
  if (dx == 0 && dy == 0 && sx == 0 && sy == 0 && w == dst->GetWidth() && h == dst->GetHeight() &&
      w == src->GetWidth() && h == src->GetHeight() && src->GetBitCount() == dst->GetBitCount() && mode == 1 &&
      !merge && !skip) {
    CopyAll(dst, src);
    return;
  }
  const UCRect R = CopyArea(dst, dx, dy, w, h, src, sx, sy);
  if (R.IsRectEmpty()) return;
  const int ox = dx - sx, oy = dy - sy;
  UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
  const int bits = dst->GetBitCount();
  const bool sameDepth = bits == src->GetBitCount();
  // Decides what skip takes as empty. In place, 16 and 32 bits look at alpha alone; shifted, all
  // bytes must be zero, so a transparent pixel with leftover colour is skipped in place but copied
  // when shifted. In place, 24-bit pixels are all copied.
  const bool samePos = ox == 0 && oy == 0;
  const int bpp = bits / 8;
  UCBlockGetter blocks(src, R, 1);
  UCRect r;
  while (blocks.GetNextBlock(r)) {
    src->MoveCursor(r.left, r.top);
    // Each rectangle lies within one source block, so one test answers for all its pixels.
    const bool exists = src->GetBlockExist(r.left, r.top) != 0;
    if (!exists && mode == 0) continue;
    // With merge and a mode other than 0, a missing block goes on to the pixel loop, where its
    // address is null.
    if (!exists && !merge) {
      if (mode == 1) RectFill(dst, UCRect(r.left + ox, r.top + oy, r.right + ox, r.bottom + oy), 1, 0);
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      src->MoveCursor(r.left, y);
      dst->MoveCursor(r.left + ox, y + oy);
      if (sameDepth && !merge && !skip && bits >= 8) {
        // Bytes as they are: one run on each side of the destination's block edge.
        const unsigned char *sp = src->GetCurrentAddress();
        for (int x = r.left; x < r.right;) {
          const int tx = x + ox;
          // The source row needs no such split. With an offset of 200, a row from 0 to 256 goes
          // out as 56 pixels up to the destination's edge at 256, then as the other 200.
          const int run = std::min(int(r.right) - x, UCVOffscreen::kBlockSize - (tx & (UCVOffscreen::kBlockSize - 1)));
          dst->MoveCursor(tx, y + oy);
          if (unsigned char *dp = dst->GetCurrentAddress()) {
            if (sp)
              std::memcpy(dp, sp + size_t(x - r.left) * bpp, size_t(run) * bpp);
          }
          x += run;
        }
        continue;
      }
      for (int x = r.left; x < r.right; ++x, src->NextCursorX(), dst->NextCursorX()) {
        unsigned char *dp = dst->GetCurrentAddress();
        if (!dp) continue;
        const unsigned char *sp = src->GetCurrentAddress();
        // Merge and skip play no part once the depths differ: each pixel with a destination
        // address is converted and written.
        if (!sameDepth) {
          if (src->GetBitCount() == 8 && bits == 24) {
            const unsigned v = src->Get8BitColor();
            // Coverage turns into black ink on white: 0 becomes 255 in each channel, 255 becomes
            // 0.
            dst->Set24BitColor(0xFF000000u + (255 - v) * 0x010101u);
          } else {
            dst->Set32BitColor(src->Get32BitColor());
          }
          continue;
        }
        switch (bits) {
          case 1:
          case 2: {
            const uint32_t v = src->GetColor();
            if (merge) {
              // Under an existing mark nothing shows, so merge fills only pixels that are still 0.
              if (v != 0 && dst->GetColor() == 0) dst->SetColor(v);
            } else if (!skip || v != 0) {
              dst->SetColor(v);
            }
            break;
          }
          case 8: {
            const unsigned v = sp ? *sp : 0;
            if (merge)
              *dp = Merge8(v, *dp);
            else if (!skip || v != 0)
              *dp = static_cast<unsigned char>(v);
            break;
          }
          case 16: {
            if (merge) {
              if (!sp) break;
              // A 16-bit pixel is alpha, then one grey value. Spread over three equal channels it
              // can use the four-byte merge, and any one of them gives the grey back.
              unsigned char s[4] = {sp[1], sp[1], sp[1], sp[0]}, d[4] = {dp[1], dp[1], dp[1], dp[0]};
              AlphaMergePixelCore(s, d);
              dp[0] = d[3];
              dp[1] = d[0];
            } else if (!skip || (sp && (samePos ? sp[0] != 0 : (sp[0] | sp[1]) != 0))) {
              dp[0] = sp ? sp[0] : 0;
              dp[1] = sp ? sp[1] : 0;
            }
            break;
          }
          case 24:
            if (merge) break;  // every 24-bit pixel is opaque: the destination stays on top
            if (!skip || samePos || (sp && (sp[0] | sp[1] | sp[2]) != 0)) {
              // Without source data a 24-bit pixel turns white, while 16 and 32 bits are filled
              // with zeros, which are transparent there.
              if (sp)
                std::memcpy(dp, sp, 3);
              else
                dp[0] = dp[1] = dp[2] = 255;
            }
            break;
          default: {
            if (merge) {
              if (!sp) break;
              // The merge takes a writable source, so it gets a copy; the destination is changed
              // in place.
              unsigned char s[4] = {sp[0], sp[1], sp[2], sp[3]};
              AlphaMergePixelCore(s, dp);
            } else if (!skip || (sp && (samePos ? sp[3] != 0 : (sp[0] | sp[1] | sp[2] | sp[3]) != 0))) {
              if (sp)
                std::memcpy(dp, sp, 4);
              else
                std::memset(dp, 0, 4);
            }
            break;
          }
        }
      }
    }
  }
}

void CommonCopy2(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode,
                 int merge) {
  if (!src || !dst) return;
  // Only an unshifted 8-bit merge uses the union below; all other calls take the general copy.
  if (dst->GetBitCount() != 8 || src->GetBitCount() != 8 || dx != sx || dy != sy || !merge) {
    CommonCopy(dst, dx, dy, w, h, src, sx, sy, mode, merge, 0);
    return;
  }
  const UCRect R = CopyArea(dst, dx, dy, w, h, src, sx, sy);
  if (R.IsRectEmpty()) return;
  UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
  UCBlockGetter blocks(src, R, 1);
  UCRect r;
  while (blocks.GetNextBlock(r)) {
    // Mode has no effect on this path: a missing source block leaves the destination as it is.
    if (!src->GetBlockExist(r.left, r.top)) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      src->MoveCursor(r.left, y);
      dst->MoveCursor(r.left, y);
      const unsigned char *sp = src->GetCurrentAddress();
      unsigned char *dp = dst->GetCurrentAddress();
      if (!sp || !dp) continue;
      // Both images are at the same position, so neither row crosses a block edge and plain
      // indexing serves for both.
      for (int i = 0; i < r.Width(); ++i) {
        const unsigned S = sp[i], D = dp[i];
        // The shift divides by 256, not 255, so an empty destination needs its own case: 0 with 0
        // would come to 255 - 254 = 1. For 128 with 128 the result is 255 - (127 * 127 >> 8) =
        // 192.
        dp[i] = static_cast<unsigned char>(D == 0 ? S : 255 - (((255 - S) * (255 - D)) >> 8));
      }
    }
  }
}

void CommonCopy3(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy,
                 UCVOffPixelMixer *mixer, uint32_t colour, int mode) {
  if (!src || !dst || !mixer) return;
  const UCRect R = CopyArea(dst, dx, dy, w, h, src, sx, sy);
  if (R.IsRectEmpty()) return;
  const int ox = dx - sx, oy = dy - sy;
  UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
  const int sbits = src->GetBitCount();
  const int a = int(colour >> 24);
  const UCComplexColor own(colour);
  // Deeper sources bring their own colours, so the mixer gets the given colour once, and keeps it
  // after the return. Shallower ones pass it with each pixel instead.
  if (sbits > 8) mixer->SetColor(own);
  uint32_t clearColour = 0;
  dst->GetClearColor(&clearColour);
  UCBlockGetter blocks(src, R, 1);
  UCRect r;
  while (blocks.GetNextBlock(r)) {
    const bool exists = src->GetBlockExist(r.left, r.top) != 0;
    if (!exists && mode == 0) continue;
    for (int y = r.top; y < r.bottom; ++y) {
      src->MoveCursor(r.left, y);
      dst->MoveCursor(r.left + ox, y + oy);
      for (int x = r.left; x < r.right; ++x, src->NextCursorX(), dst->NextCursorX()) {
        // Skipping with continue still advances both cursors, since the loop header moves them.
        if (!dst->GetCurrentAddress()) continue;
        if (!exists) {
          // Any mode but 0 comes here for a missing block: the clear colour is written directly,
          // without the mixer.
          dst->Set32BitColor(clearColour);
        } else if (sbits <= 8) {
          const unsigned v = src->Get8BitColor();
          if (!v) continue;
          UCComplexColor c;
          // The source value is coverage and scales the colour's alpha: 51 with alpha 200 gives 51
          // * 200 / 255 = 40.
          c.SetColor(int(Div(v * unsigned(a))), own.GetR(), own.GetG(), own.GetB());
          mixer->Do(c);
        } else {
          const uint32_t c = src->Get32BitColor();
          if (c >> 24) mixer->Do(UCComplexColor(c));
        }
      }
    }
  }
}

// Each pixel combines the colour image's pixel with the mixer's colour, weighted by the alpha
// image's value times the mixer's alpha. Rows go through UCBlend32 where the conditions below
// allow it, otherwise each pixel goes through the mixer.
void CompositAlpha(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *colourSrc, UCVOffscreen *alphaSrc,
                   int sx, int sy, UCVOffPixelMixer *mixer) {
  if (!dst || !colourSrc || !alphaSrc || !mixer) return;
  // Both sources are read at the same coordinates, so one clipped rectangle must fit both; on a
  // mismatch nothing is drawn.
  if (colourSrc->GetWidth() != alphaSrc->GetWidth() || colourSrc->GetHeight() != alphaSrc->GetHeight() ||
      colourSrc->GetResolution() != alphaSrc->GetResolution() || alphaSrc->GetBitCount() != 8)
    return;
  const UCRect R = CopyArea(dst, dx, dy, w, h, alphaSrc, sx, sy);
  if (R.IsRectEmpty()) return;
  const int ox = dx - sx, oy = dy - sy;
  UCVOffscreenAutoLock dl(dst, 1), cl(colourSrc, 0), al(alphaSrc, 0);
  UCComplexColor mix;
  mixer->GetColor(mix);
  // Keeps the high byte of 16-bit channels, so 65535 becomes 255.
  if (mix.Is16Bit()) mix.SetColor(mix.GetA() >> 8, mix.GetR() >> 8, mix.GetG() >> 8, mix.GetB() >> 8);
  const unsigned m = unsigned(mixer->GetAlpha());
  const int colourBits = colourSrc->GetBitCount();
  // Stands for the colour image where it has no block; the row path passes a null row instead.
  UCComplexColor transparentWhite;
  transparentWhite.SetColor(0, 255, 255, 255);
  const UCPixelMixer *blendHead = mixer->GetBlend32Head();
  // The row path writes to dst without going through the mixer, so the mixer must offer a 32-bit
  // blend and be set to this same image. Rows are read while others are written, so dst may not be
  // one of the sources.
  const bool rows = blendHead && mixer->GetDstOffscreen() == dst && colourBits == 32 && dst != colourSrc &&
                    dst != alphaSrc;
  UCBlend32 blend(mix.GetColor(), blendHead ? blendHead->IsNotChangeAlpha() : 0);
  UCBlockGetter blocks(alphaSrc, R, 1);
  const ptrdiff_t alphaRow = alphaSrc->GetBlockRowBytes(), colourRow = colourSrc->GetBlockRowBytes();
  const ptrdiff_t dstRow = dst->GetBlockRowBytes();
  // Offsets by whole blocks keep each source block row inside one destination block row.
  const bool alignedDst = ((ox | oy) & (UCVOffscreen::kBlockSize - 1)) == 0;
  UCRect r;
  while (blocks.GetNextBlock(r)) {
    // No alpha block means zero weight, so nothing is drawn; a missing colour block still lets the
    // mixer's colour through.
    if (!alphaSrc->GetBlockExist(r.left, r.top)) continue;
    const bool colourExists = colourSrc->GetBlockExist(r.left, r.top) != 0;
    if (rows) {
      // One address a block and image, its rows a block row apart: a block's rows are one run of memory,
      // which the hardware's read-ahead follows without help (prefetching rows ahead measured slower).
      int count = 0;
      const unsigned char *ap = alphaSrc->GetSpan(r.left, r.top, count);
      if (!ap) continue;
      const unsigned char *cp = colourExists ? colourSrc->GetSpan(r.left, r.top, count) : nullptr;
      unsigned char *dp = alignedDst ? dst->GetSpan(r.left + ox, r.top + oy, count) : nullptr;
      // A null dp has two meanings: with an aligned offset the destination has no address here and
      // the block is skipped, otherwise it sends each row to the run loop below.
      if (alignedDst && !dp) continue;
      const int w = r.Width();
      for (int y = r.top; y < r.bottom; ++y, ap += alphaRow, cp = cp ? cp + colourRow : nullptr) {
        if (dp) {
          blend.DoRow(cp, dp, ap, m, w);
          dp += dstRow;
          continue;
        }
        // The destination row may cross one block edge.
        for (int x = r.left; x < r.right;) {
          unsigned char *q = dst->GetSpan(x + ox, y + oy, count);
          const int run = std::min(count, int(r.right) - x);
          // A run without progress would repeat for ever.
          if (run <= 0) break;
          if (q) {
            const int i0 = x - r.left;
            blend.DoRow(cp ? cp + 4 * i0 : nullptr, q, ap + i0, m, run);
          }
          // Advances even when the destination has no address, so the part beyond the block edge
          // is still drawn.
          x += run;
        }
      }
      continue;
    }
    for (int y = r.top; y < r.bottom; ++y) {
      int count = 0;
      const unsigned char *ap = alphaSrc->GetSpan(r.left, y, count);
      const unsigned char *cp = colourSrc->GetSpan(r.left, y, count);
      dst->MoveCursor(r.left + ox, y + oy);
      for (int i = 0; i < r.Width(); ++i, dst->NextCursorX()) {
        const unsigned wv = ap ? ap[i] : 0;
        if (!wv || !dst->GetCurrentAddress()) continue;
        UCComplexColor first = transparentWhite;
        if (colourExists && cp) {
          if (colourBits == 32) {
            const unsigned char *p = cp + 4 * i;
            // Bytes lie blue, green, red, alpha, while SetColor takes alpha first.
            first.SetColor(p[3], p[2], p[1], p[0]);
          } else {
            colourSrc->MoveCursor(r.left + i, y);
            first = UCComplexColor(colourSrc->Get32BitColor());
          }
        }
        // The two weights multiply: 51 in the alpha image with a mixer alpha of 100 gives 20.
        mixer->Do(first, mix, int(Div(wv * m)));
      }
    }
  }
}

}  // namespace ucvdraw
