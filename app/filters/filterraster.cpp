/*
 * Moves rows of pixels between tiled images and plain buffers, and holds the arithmetic the
 * filters share on top of that. The row helpers walk an image span by span, because a row is
 * contiguous only within a block, and they rely on locks taken by the caller. The cubic resize
 * locks both images itself, works out its taps and weights once per column and reuses them on
 * every row. The division table is empty until its initialiser has run.
 */
#include "app/filters/filterraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

#include "app/view/filtersmartdraw.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

namespace {
// One entry for each product from -64770 to 64770, with zero in the middle.
int32_t g_productDiv255[2 * kProductDiv255Limit + 1];
std::once_flag g_productDiv255Once;
}  // namespace

void ReadRow8(UCVOffscreen *image, int x, int y, int width, unsigned char *out) {
  for (int i = 0; i < width;) {
    int n = 0;
    const unsigned char *p = image->GetSpan(x + i, y, n);
    if (n <= 0) {
      // No span left means the row ran off the image; the rest is zeroed so the caller never sees
      // stale bytes.
      std::fill(out + i, out + width, 0);
      return;
    }
    n = std::min(n, width - i);
    if (p)
      std::copy(p, p + n, out + i);
    else
      std::fill(out + i, out + i + n, 0);
    i += n;
  }
}

void WriteRow8(UCVOffscreen *image, int x, int y, int width, const unsigned char *from) {
  for (int i = 0; i < width;) {
    int n = 0;
    unsigned char *p = image->GetSpan(x + i, y, n);
    if (n <= 0 || !p) return;
    // A span may reach past the requested width, so it is cut to what is left.
    n = std::min(n, width - i);
    std::copy(from + i, from + i + n, p);
    i += n;
  }
}

void InitProductDiv255() {
  std::call_once(g_productDiv255Once, [] {
    // Integer division truncates toward zero: -300 gives -1, not -2.
    for (int p = -kProductDiv255Limit; p <= kProductDiv255Limit; ++p) g_productDiv255[p + kProductDiv255Limit] = p / 255;
  });
}

const int32_t *ProductDiv255Table() { return g_productDiv255 + kProductDiv255Limit; }

void CubicWeights(double u, int32_t weights[4]) {
  const double one = 1 << 20;
  // At u = 1.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, which add up to 1.
  const double w[4] = {-(u - 1) * (u - 2) * (u - 3) / 6, u * (u - 2) * (u - 3) / 2, -u * (u - 1) * (u - 3) / 2,
                       u * (u - 1) * (u - 2) / 6};
  for (int k = 0; k < 4; ++k) weights[k] = static_cast<int32_t>(std::floor(w[k] * one + 0.5));
}

void ResampleRowsCubic(UCVOffscreen *destination, int dx, int dy, int dw, UCVOffscreen *source, int sx, int sy, int sw,
                       int h) {
  if (!destination || !source || dw < 1 || sw < 1 || h < 1) return;
  // Maps the last column onto the last: sw = 3 and dw = 5 give a step of 0.5.
  const double s = dw > 1 ? double(sw - 1) / double(dw - 1) : 0.0;
  std::vector<int32_t> taps(static_cast<size_t>(dw) * 4), weights(static_cast<size_t>(dw) * 4);
  for (int i = 0; i < dw; ++i) {
    const double u = i * s;
    const int m = static_cast<int>(std::floor(u));
    // Adding 1 puts the position between the middle two of the four nodes, where the weights are
    // meant to be used.
    CubicWeights(u - m + 1, &weights[size_t(i) * 4]);
    // Taps beyond either end repeat the edge pixel: for m = 0 the columns are 0, 0, 1, 2 when sw
    // is 3.
    for (int k = 0; k < 4; ++k) taps[size_t(i) * 4 + k] = std::clamp(m - 1 + k, 0, sw - 1);
  }
  UCVOffscreenAutoLock in(source, 0), out(destination, 1);
  std::vector<unsigned char> row(static_cast<size_t>(sw)), result(static_cast<size_t>(dw));
  for (int k = 0; k < h; ++k) {
    ReadRow8(source, sx, sy + k, sw, row.data());
    for (int i = 0; i < dw; ++i) {
      const int32_t *w = &weights[size_t(i) * 4];
      const int32_t *t = &taps[size_t(i) * 4];
      // Starts at half a unit of the 20-bit fraction, so the shift below rounds.
      int64_t sum = 1 << 19;
      for (int j = 0; j < 4; ++j) sum += int64_t(w[j]) * row[size_t(t[j])];
      // Negative weights can push the sum below 0 or above 255, so it is clamped before the cast;
      // 0xFF00000 is 255 shifted up by 20.
      result[size_t(i)] = static_cast<unsigned char>(std::clamp<int64_t>(sum, 0, 0xFF00000) >> 20);
    }
    WriteRow8(destination, dx, dy + k, dw, result.data());
  }
}

void TakeSelection(const CFilterSmartDraw &filter, QVLayer *layer, UCRect &work, UCVOffscreen *&mask, int32_t &owned,
                   int rectangularToo) {
  CPageDocHandler *handler = filter.GetDocHandler();
  // Without a handler work, mask and owned stay as the caller set them.
  if (!handler) return;
  CSelectArea *area = handler->GetSelectArea();
  area->GetLayerRect(work, layer);
  const uint32_t state = area->GetState();
  if (state == SELECTAREA_SHAPE || (rectangularToo && state == SELECTAREA_RECT)) {
    int took = 0;
    mask = area->GetMaskForLayer(&took, layer);
    owned = took;
  }
}

void WriteCodeRow(UCVOffscreen *image, int x, int y, int n, const uint8_t *codes) {
  const int bits = image->GetBitCount();
  for (int i = 0; i < n;) {
    const int px = x + i;
    // Runs to the end of the block or of the row; the bit trick needs a block size that is a power
    // of two.
    const int count = std::min(n - i, ((px | (UCVOffscreen::kBlockSize - 1)) + 1) - px);
    const bool any = std::any_of(codes + i, codes + i + count, [](uint8_t c) { return c != kCodeNone && c != kCodeLeave; });
    // In a block that does exist, codes for nothing are still written, as they clear old pixels.
    if (!any && !image->GetBlockExist(px, y)) {
      i += count;
      continue;
    }
    int spanCount = 0;
    unsigned char *p = image->GetSpan(px, y, spanCount);
    if (!p || spanCount <= 0) return;
    for (int k = 0; k < count; ++k) {
      const uint8_t c = codes[i + k];
      if (c == kCodeLeave) continue;
      switch (bits) {
        case 1: {
          // Counts from the top bit of the first byte: px = 13 and k = 4 give bit 9, the mask 0x40
          // in p[1].
          const int bit = (px & 7) + k;
          const unsigned char m = static_cast<unsigned char>(0x80 >> (bit & 7));
          if (c == kCodeInk)
            p[bit >> 3] |= m;
          else
            p[bit >> 3] &= static_cast<unsigned char>(~m);
          break;
        }
        case 2: {
          const int pos = (px & 3) + k;
          const int shift = 6 - 2 * (pos & 3);
          p[pos >> 2] = static_cast<unsigned char>((p[pos >> 2] & ~(3 << shift)) | ((c & 3) << shift));
          break;
        }
        case 8: p[k] = c == kCodeInk ? 255 : 0; break;
        case 32: {
          // Neither ink nor white becomes white with zero alpha.
          const uint32_t v = c == kCodeInk ? 0xFF000000u : c == kCodeWhite ? 0xFFFFFFFFu : 0x00FFFFFFu;
          std::memcpy(p + 4 * k, &v, 4);
          break;
        }
        default: break;
      }
    }
    i += count;
  }
}
