// Tone conversions: ordered-dither reduction to 1 or 2 bits, grey densities, grounds for partly
// transparent pixels, and inversion of 8-bit images.
#include <algorithm>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"

using namespace ucvoffscreen_p;

namespace ucvdraw {

namespace {

// The 4 x 4 dither of v at (x, y), the matrix row chosen by x and the column by y.
inline int Dither(int v, int x, int y) {
  // Rounds 0..255 to one of 17 levels: 7 gives 0, 8 gives 1, 128 gives 8 and 255 gives 16. The
  // masks repeat the matrix every 4 pixels.
  const int level = int(v * 0.0625 + 0.5);
  return UCVOffscreen::cbDitherTable[level][x & 3][y & 3];
}

// Visits the pixels of the source rectangle that have a destination pixel, block by block over the
// source's existing blocks; pixel(x, y) runs with both cursors on the pixel.
template <class Pixel>
void WalkPairs(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, Pixel pixel) {
  // Only the source rectangle is clipped here; the offsets below come from the unclipped origins,
  // so a pixel keeps its partner when the left or top is cut off.
  const UCRect S = UCRect(sx, sy, sx + w, sy + h) & src->GetRect();
  if (S.IsRectEmpty()) return;
  const int ox = dx - sx, oy = dy - sy;
  UCBlockGetter blocks(src, S, 1);
  UCRect p;
  while (blocks.GetNextBlock(p)) {
    // A missing source block is passed over, leaving the destination as it was there.
    if (!src->GetBlockExist(p.left, p.top)) continue;
    for (int y = p.top; y < p.bottom; ++y) {
      const int ty = y + oy;
      if (ty < 0 || ty >= dst->GetHeight()) continue;
      for (int x = p.left; x < p.right; ++x) {
        const int tx = x + ox;
        if (tx < 0 || tx >= dst->GetWidth()) continue;
        src->MoveCursor(x, y);
        dst->MoveCursor(tx, ty);
        if (dst->GetCurrentAddress()) pixel(x, y);
      }
    }
  }
}

}  // namespace

// The 2-bit value is built as opaque * 2 + black: 3 is opaque black, 2 opaque white, 0
// transparent. Reversing turns 0 and 2 into 3 and the rest into 0, so transparent ground becomes
// black too. The dither uses source coordinates, so the pattern does not move with dx and dy.
void Monochromic(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int reverse,
                 int plain) {
  if (!dst || !src) return;
  UCVOffscreenAutoLock sl(src, 0), dl(dst, 1);
  const int sbits = src->GetBitCount(), dbits = dst->GetBitCount();
  const bool lowDst = dbits != 2 && dbits != 16 && dbits != 32;
  WalkPairs(dst, dx, dy, w, h, src, sx, sy, [&](int x, int y) {
    if (sbits == 1) {
      const unsigned char b = src->Get1BitColor();
      dst->Set1BitColor(reverse ? (b == 1 ? 0 : 1) : b);
      return;
    }
    int v;
    if (sbits == 2) {
      v = src->Get2BitColor();
      if (dbits != 2 && v == 2) v = 0;
      if (reverse) v = (v == 0 || v == 2) ? 3 : 0;
      dst->Set2BitColor(static_cast<unsigned char>(v));
      return;
    }
    const uint32_t g = src->Get16BitColor();
    const int a = int(g >> 24), grey = int(g & 0xFF), d = 255 - grey;
    int opaque, black;
    if (!plain && (sbits == 16 || sbits == 32)) {
      // Values under 15 and over 207 are settled without dithering, which keeps nearly clear and
      // nearly solid areas free of dots. Alpha 220 with grey 255 gives opaque 1 and d 0, hence 2.
      // Black is forced to 0 where the pixel is not opaque.
      opaque = a < 15 ? 0 : (a > 207 ? 1 : Dither(a, x, y));
      black = !opaque ? 0 : (d < 15 ? 0 : (d > 207 ? 1 : Dither(d, x, y)));
    } else {
      // Here only grey 255 and alpha 0 bypass the dither, and black does not depend on opaque, so
      // v can be 1.
      black = grey == 255 ? 0 : Dither(d, x, y);
      opaque = a == 0 ? 0 : Dither(a, x, y);
    }
    v = opaque * 2 + black;
    // For these destinations only opaque black counts as ink. This must precede the reversal,
    // which then sees white as 0.
    if (lowDst && (v == 1 || v == 2)) v = 0;
    if (reverse) v = (v == 0 || v == 2) ? 3 : 0;
    dst->Set2BitColor(static_cast<unsigned char>(v));
  });
}

void Grayish(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int grey) {
  if (!dst || !src) return;
  if (dst->GetBitCount() == 16) {
    CommonCopy(dst, dx, dy, w, h, src, sx, sy, 1, 0, 0);
    return;
  }
  UCVOffscreenAutoLock sl(src, 0), dl(dst, 1);
  const int sbits = src->GetBitCount();
  // With grey 0 the result is a density: white 255 becomes 0 and black 0 becomes 255.
  auto value = [&](int g) { return static_cast<unsigned char>(grey ? g : 255 - g); };
  // With equal origins the bytes are read and written directly instead of through the colour
  // accessors. A 16-bit pixel has its grey in byte 1, after the alpha.
  if (dx == sx && dy == sy && dst->GetBitCount() == 8 && sbits >= 16) {
    WalkPairs(dst, dx, dy, w, h, src, sx, sy, [&](int, int) {
      const unsigned char *p = src->GetCurrentAddress();
      *dst->GetCurrentAddress() = value(sbits == 16 ? p[1] : LumP(p));
    });
    return;
  }
  WalkPairs(dst, dx, dy, w, h, src, sx, sy, [&](int, int) {
    dst->Set8BitColor(value(LumC(src->Get24BitColor())));
  });
}

// Gives transparent pixels a ground chosen by the mask: 0 leaves the pixel alone, an odd value
// means black and any other even value white. Image depths other than 2, 16 and 32 are left
// unchanged.
void ReverseImage(UCVOffscreen *img, UCVOffscreen *mask, int left, int top, int width, int height) {
  if (!img || !mask) return;
  const int bits = img->GetBitCount();
  if (bits != 2 && bits != 16 && bits != 32) return;
  const UCRect r = UCRect(left, top, left + width, top + height) & img->GetRect();
  if (r.IsRectEmpty()) return;
  UCVOffscreenAutoLock ml(mask, 0), il(img, 1);
  UCBlockGetter blocks(img, r, 1);
  UCRect p;
  while (blocks.GetNextBlock(p)) {
    mask->MoveCursor(p.left, p.top);
    if (!mask->GetCurrentAddress()) continue;
    for (int y = p.top; y < p.bottom; ++y)
      for (int x = p.left; x < p.right; ++x) {
        mask->MoveCursor(x, y);
        img->MoveCursor(x, y);
        unsigned char *q = img->GetCurrentAddress();
        if (!q || !mask->GetCurrentAddress()) continue;
        const int m = bits == 2 ? mask->Get8BitColor() : *mask->GetCurrentAddress();
        if (m == 0) continue;
        const bool blackGround = (m & 1) != 0;
        if (bits == 2) {
          // A 2-bit pixel has no partial coverage, so only the value 0 receives a ground; the
          // others stay.
          if (img->Get2BitColor() == 0) img->Set2BitColor(blackGround ? 3 : 2);
          continue;
        }
        unsigned char &a = bits == 16 ? q[0] : q[3];
        if (a == 255) continue;
        if (blackGround) {
          // A partly transparent pixel on black is darkened by its missing alpha and stops at 0:
          // 100 at alpha 200 loses 55 and becomes 45. On white it keeps its colour and only the
          // alpha changes.
          const int loss = 255 - a;
          if (a == 0) {
            if (bits == 16)
              q[1] = 0;
            else
              q[0] = q[1] = q[2] = 0;
          } else if (bits == 16) {
            q[1] = static_cast<unsigned char>(std::max(q[1] - loss, 0));
          } else {
            for (int i = 0; i < 3; ++i) q[i] = static_cast<unsigned char>(std::max(q[i] - loss, 0));
          }
        } else if (a == 0) {
          if (bits == 16)
            q[1] = 255;
          else
            q[0] = q[1] = q[2] = 255;
        }
        // Written last, because a refers to the pixel's own byte and the branches above still need
        // the old alpha.
        a = 255;
      }
  }
}

void ReversePixel(UCVOffscreen *img) {
  if (!img || img->GetBitCount() != 8) return;
  UCVOffscreenAutoLock lock(img, 1);
  int across = 0, down = 0;
  img->GetBlockCount(&across, &down);
  const int bytes = img->GetBlockBytes();
  for (int by = 0; by < down; ++by)
    for (int bx = 0; bx < across; ++bx) {
      img->MoveCursor(bx * UCVOffscreen::kBlockSize, by * UCVOffscreen::kBlockSize);
      unsigned char *b = img->GetBaseAddress();
      if (!b) continue;
      // Inverts all bytes of the block, including any that lie past the image's edge. Each byte v
      // becomes 255 - v, so a second call restores it.
      for (int i = 0; i < bytes; ++i) b[i] = static_cast<unsigned char>(255 - b[i]);
    }
}

}  // namespace ucvdraw
