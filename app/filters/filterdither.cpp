// The two dithering conversions of the layer filter application into 1- and 2-bit codes.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/filters/filterraster.h"
#include "app/filters/layerfilterapply.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "common/thread/ucprogressbar.h"

namespace {

constexpr int kThresholdText = 5362;

// Lets a unique_ptr free a mask that SelectionMask hands over through its last argument; the plain
// pointer beside it may refer to the same image, so the owner has to outlive its use.
struct OffscreenDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

// Rows x mod 4, columns y mod 4.
constexpr uint8_t kOrder[4][4] = {{1, 9, 3, 11}, {13, 5, 15, 7}, {4, 12, 2, 10}, {16, 8, 14, 6}};

inline int dither(int v, int x, int y) {
  // Rounds 0-255 to a level of 0 to 16. Since the cells hold 1 to 16, values below 8 set nothing,
  // 128 gives level 8 and sets 8 of the 16 cells, and 255 gives level 16 and sets them all.
  const int level = static_cast<int>(v / 16.0 + 0.5);
  return level >= kOrder[x & 3][y & 3];
}

void openBar(UCProgressBar &bar, int steps) {
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, kThresholdText);
  caption += "...";
  bar.Create(steps, caption.GetStr());
}

inline bool selected(UCVOffscreen *mask, int x, int y) {
  // Without a mask the whole image counts as selected, while a point outside an existing mask does
  // not. The call moves the mask's cursor, so the mask must be locked by then.
  if (!mask) return true;
  if (x < 0 || y < 0 || x >= mask->GetWidth() || y >= mask->GetHeight()) return false;
  mask->MoveCursor(x, y);
  return mask->Get1BitColor() == UCVOffscreen::cbNotTransmit1Bit;
}

// Brightness 0-255 (255 white) of n pixels of a row from x, any depth; missing blocks read white.
void readBrightness(UCVOffscreen *image, int x, int y, int n, int32_t *out) {
  // The 8-bit depth stores density, so a whole row is fetched and turned round; other depths go
  // pixel by pixel through their 8-bit density.
  if (image->GetBitCount() == 8) {
    std::vector<unsigned char> row(static_cast<size_t>(n));
    ReadRow8(image, x, y, n, row.data());
    for (int i = 0; i < n; ++i) out[i] = 255 - row[size_t(i)];
    return;
  }
  for (int i = 0; i < n; ++i) {
    image->MoveCursor(x + i, y);
    out[i] = 255 - image->Get8BitColor();
  }
}

}  // namespace

// Turns tones into ink or nothing and hands each pixel's rounding error to twelve neighbours that
// are still to be decided. A null destination means the source is rewritten in place; this works
// because rows are read two ahead of the row being written.
void CLayerFilterApply::ErrorDiffuse(UCVOffscreen *source, UCVOffscreen *destination) {
  if (!source) return;
  UCVOffscreen *target = destination ? destination : source;
  tagRECT extent;
  if (!source->GetExtentRect(extent, nullptr)) return;
  UCRect work(extent);
  UCVOffscreen *owned = nullptr;
  UCVOffscreen *mask = SelectionMask(work, 1, owned);
  std::unique_ptr<UCVOffscreen, OffscreenDeleter> ownedMask(owned);
  work = work & source->GetRect() & target->GetRect();
  if (work.IsRectEmpty()) return;
  const int width = source->GetWidth(), height = source->GetHeight();
  std::vector<int32_t> rows[3];
  try {
    // Two spare cells on either side take the error that falls past the image's edges, so the
    // inner loop needs no edge tests: x - 2 to x + 2 map to cells 0 to width + 3.
    for (auto &r : rows) r.assign(static_cast<size_t>(width) + 4, 0);
  } catch (const std::bad_alloc &) {
    ucThrowError(8);
  }
  int32_t *cur = rows[0].data(), *next = rows[1].data(), *after = rows[2].data();
  UCProgressBar bar;
  if (showProgress) openBar(bar, work.Height());
  UCVOffscreenAutoLock in, out(target, 1), maskLock;
  // In place, the write lock on the target already covers the source.
  if (target != source) in.Lock(source, 0);
  if (mask) maskLock.Lock(mask, 0);
  const int left = work.left, n = work.Width();
  auto load = [&](int32_t *row, int y) { readBrightness(source, left, y, n, row + left + 2); };
  std::vector<uint8_t> codes(static_cast<size_t>(n));
  for (int y = work.top; y < work.bottom; ++y) {
    if (y == work.top) {
      load(cur, y);
      if (y + 1 < height) load(next, y + 1);
    } else {
      // The three buffers rotate instead of being copied; the oldest one becomes the row two
      // below.
      int32_t *old = cur;
      cur = next;
      next = after;
      after = old;
    }
    // Must come before the row's errors are spread, since loading overwrites the cells. For the
    // last two rows nothing is loaded, and the errors land in old cells that do not become the
    // current row.
    if (y < height - 2) load(after, y + 2);
    for (int x = left; x < work.right; ++x) {
      int32_t *c = cur + x + 2, *nx = next + x + 2, *af = after + x + 2;
      // A brightness of 100 becomes ink with an error of 100; the next pixel gets 100 * 7 / 48 =
      // 14 and the one after it 10. The twelve weights add up to 48, and division toward zero
      // loses a little: here 96 of the 100 are passed on.
      const int32_t d = *c < 128 ? 0 : 255;
      const int32_t e = *c - d;
      c[1] += e * 7 / 48;
      c[2] += e * 5 / 48;
      nx[-2] += e * 3 / 48, nx[-1] += e * 5 / 48, nx[0] += e * 7 / 48, nx[1] += e * 5 / 48, nx[2] += e * 3 / 48;
      af[-2] += e / 48, af[-1] += e * 3 / 48, af[0] += e * 5 / 48, af[1] += e * 3 / 48, af[2] += e / 48;
      // Unselected pixels are left alone but still pass on their error, so the pattern inside a
      // selection is the same as without one.
      codes[size_t(x - left)] = !selected(mask, x, y) ? kCodeLeave : d == 0 ? kCodeInk : kCodeNone;
    }
    WriteCodeRow(target, left, y, n, codes.data());
    if (showProgress) bar.Step();
  }
}

// Converts a rectangle by comparing each pixel with a fixed 4 by 4 pattern, so unlike ErrorDiffuse
// no pixel depends on its neighbours and blocks can be handled one at a time.
void CLayerFilterApply::OrderedDither(UCVOffscreen *destination, int x, int y, int width, int height,
                                      UCVOffscreen *source, int sx, int sy, int invert, int alwaysDither) {
  if (!destination || !source || width <= 0 || height <= 0) return;
  UCRect work = UCRect(sx, sy, sx + width, sy + height) & source->GetRect();
  UCVOffscreen *owned = nullptr;
  UCVOffscreen *mask = SelectionMask(work, 1, owned);
  std::unique_ptr<UCVOffscreen, OffscreenDeleter> ownedMask(owned);
  if (work.IsRectEmpty()) return;
  const int sBits = source->GetBitCount(), dBits = destination->GetBitCount();
  const bool twoBitTarget = dBits == 2;
  // Depths 16 and 32 are dithered on request; otherwise they are cut hard: any brightness but 255
  // is black and any alpha but 0 is opaque.
  const bool ditherAll = alwaysDither || (sBits != 16 && sBits != 32);
  UCTArray<tagRECT> pieces;
  source->GetBlockArea(work, pieces, 1);
  UCProgressBar bar;
  if (showProgress) openBar(bar, pieces.GetSize());
  UCVOffscreenAutoLock in(source, 0), out(destination, 1), maskLock;
  if (mask) maskLock.Lock(mask, 0);
  std::vector<uint8_t> codes(UCVOffscreen::kBlockSize);
  for (int i = 0; i < pieces.GetSize(); ++i) {
    // Stepped before the skips below, so the bar reaches its end even when blocks are missing.
    if (showProgress) bar.Step();
    const UCRect r(pieces[i]);
    // A missing source block leaves the destination as it was, with invert too.
    if (r.IsRectEmpty() || !source->GetBlockExist(r.left, r.top)) continue;
    const int n = r.Width();
    for (int py = r.top; py < r.bottom; ++py) {
      int count = 0;
      const unsigned char *p = source->GetSpan(r.left, py, count);
      if (!p) continue;
      for (int k = 0; k < n; ++k) {
        const int px = r.left + k;
        uint8_t code = kCodeNone;
        if (sBits == 1) {
          // The span starts at the byte that holds r.left, so the bits before it are skipped: for
          // r.left = 10 the first pixel is bit 2, read with a shift of 5.
          const int bit = (r.left & 7) + k;
          const int v = (p[bit >> 3] >> (7 - (bit & 7))) & 1;
          code = (invert ? !v : v) ? kCodeInk : kCodeNone;
        } else if (sBits == 2) {
          const int pos = (r.left & 3) + k;
          uint8_t v = static_cast<uint8_t>((p[pos >> 2] >> (6 - 2 * (pos & 3))) & 3);
          if (!twoBitTarget && v == kCodeWhite) v = kCodeNone;
          if (invert) v = v == kCodeInk ? kCodeNone : kCodeInk;
          code = v;
        } else {
          int alpha = 255, bright = 255;
          // At 8 bits the density takes the place of alpha over solid black, and at 24 bits alpha
          // stays 255. The colour weights 1, 4 and 2 add up to 7, so white gives exactly 255 and
          // counts as no ink.
          switch (sBits) {
            case 8: alpha = p[k], bright = 0; break;
            case 16: alpha = p[2 * k], bright = p[2 * k + 1]; break;
            case 24: bright = (p[3 * k + 2] + 4 * p[3 * k + 1] + 2 * p[3 * k]) / 7; break;
            default: alpha = p[4 * k + 3], bright = (p[4 * k + 2] + 4 * p[4 * k + 1] + 2 * p[4 * k]) / 7; break;
          }
          int black, opaque;
          if (ditherAll) {
            // Both comparisons use the same cell, so half-covered black (alpha 128) sets ink in 8
            // of 16 cells and leaves the rest empty instead of white.
            const int ink = 255 - bright;
            black = ink ? dither(ink, px, py) : 0;
            opaque = alpha ? dither(alpha, px, py) : 0;
          } else {
            black = bright != 255;
            opaque = alpha != 0;
          }
          code = static_cast<uint8_t>((opaque << 1) | black);
          // Ink without the opaque bit shows nothing.
          if (!opaque) code = kCodeNone;
          if (!twoBitTarget && code != kCodeInk) code = kCodeNone;
          if (invert) code = code == kCodeInk ? kCodeNone : kCodeInk;
        }
        // The mask is looked up in source coordinates; the shift by x - sx and y - sy applies to
        // the write alone.
        if (!selected(mask, px, py)) code = kCodeLeave;
        codes[size_t(k)] = code;
      }
      WriteCodeRow(destination, r.left + x - sx, py + y - sy, n, codes.data());
    }
  }
}
