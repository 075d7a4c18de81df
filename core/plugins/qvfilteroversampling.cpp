/*
 * Over-samples a line filter: lends it a 1-bit layer 2, 4 or 8 times finer each way, then turns
 * what was drawn there into coverage from 0 to 255 and applies that to the real layer. The
 * constructor swaps the layers, the caller draws, and Composite swaps them back and calls Reduce.
 * If Composite is never reached, the destructor swaps them back. Reduce compares coverage with a
 * halftone mask on 1- and 2-bit layers and blends by it on 8- and 32-bit ones.
 */
#include "core/plugins/qvfilteroversampling.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/plugins/qvfilter.h"
#include "core/plugins/qvfpraster.h"

namespace {

constexpr int kBlock = UCVOffscreen::kBlockSize;

// What a 1- or 2-bit pixel becomes where it is "on" (covered at least to the mask) or "off"; -1 keeps it.
struct BitRule {
  int on, off;
};

// Indices 3 and 4 also change what the lines leave free: on a 2-bit layer index 3 makes covered
// pixels transparent and the others black. At 1 bit, 0 and 1 act alike. An unknown index changes
// nothing.
BitRule RuleFor(int bits, int index) {
  if (bits == 1) {
    switch (index) {
      case 0: case 1: return {UCVOffscreen::cbNotTransmit1Bit, -1};
      case 2: return {UCVOffscreen::cbTransmit1Bit, -1};
      case 3: case 4: return {UCVOffscreen::cbTransmit1Bit, UCVOffscreen::cbNotTransmit1Bit};
      default: return {-1, -1};
    }
  }
  switch (index) {
    case 0: return {UCVOffscreen::cbBlack2Bit, -1};
    case 1: return {UCVOffscreen::cbWhite2Bit, -1};
    case 2: return {UCVOffscreen::cbTransmit2Bit, -1};
    case 3: return {UCVOffscreen::cbTransmit2Bit, UCVOffscreen::cbBlack2Bit};
    case 4: return {UCVOffscreen::cbTransmit2Bit, UCVOffscreen::cbWhite2Bit};
    default: return {-1, -1};
  }
}

// Mode 0 adds the lines, 1 erases along them and 2 fills around them.
int ModeFor(int index) { return index == 2 ? 1 : index == 3 || index == 4 ? 2 : 0; }

}  // namespace

// With d = 100 and c = 128, mode 0 gives 100 + 77 = 177 and mode 1 gives 100 - 50 = 50. Mode 2
// ignores d and gives 127.
uint8_t qvOverSample8(uint8_t d, int c, int mode) {
  switch (mode) {
    case 0: return static_cast<uint8_t>(d + (255 - d) * c / 255);
    case 1: return static_cast<uint8_t>(d - d * c / 255);
    default: return static_cast<uint8_t>(255 - c);
  }
}

void qvOverSample32(uint8_t *px, int c, int mode, uint32_t fullColour) {
  const int A = static_cast<int>(fullColour >> 24);
  if (mode == 1 || A == 0) {
    // Erasing lowers only the alpha; the colour channels stay. A colour with alpha 0 erases in
    // whatever mode.
    px[3] = static_cast<uint8_t>(std::max(0, px[3] - c));
    return;
  }
  const int s = mode == 0 ? c : 255 - c;
  const int a = s * A / 255;
  const int D = px[3];
  // The alpha of one layer over another: D = 128 and a = 128 give 255 - 63 = 192.
  const int O = 255 - (255 - D) * (255 - a) / 255;
  // The colour's channels in pixel byte order: blue, green, red.
  const int colour[3] = {static_cast<int>(fullColour >> 16 & 0xFF), static_cast<int>(fullColour >> 8 & 0xFF),
                         static_cast<int>(fullColour & 0xFF)};
  for (int ch = 0; ch < 3; ++ch) {
    const int k = (255 - colour[ch]) * a / 255;
    const int w = D * (255 - a) / 255;
    // The pixel as it would look over white. Dividing by O below takes the white out again: opaque
    // black at c = 128 on an empty pixel gives p = 127, then 255 - 128 * 255 / 128 = 0, black with
    // alpha 128.
    const int p = std::max(0, 255 - k - (255 - px[ch]) * w / 255);
    // O = 0 would divide by zero, and at 255 the division changes nothing.
    if (O == 0 || O == 255)
      px[ch] = static_cast<uint8_t>(p);
    else
      px[ch] = static_cast<uint8_t>(std::trunc(std::max(0.0, 255 - (255 - p) * 255.0 / O)));
  }
  px[3] = static_cast<uint8_t>(O);
}

// Keeps the finer layer at 1440 ppi or less: 150, 300 and 600 ppi all become 1200. Above 720 ppi
// nothing is over-sampled.
int QVFilterOverSampling::FactorFor(double r) { return r <= 180 ? 8 : r <= 360 ? 4 : r <= 720 ? 2 : 1; }

QVFilterOverSampling::QVFilterOverSampling(QVFilter *filter, int colourIndex, int enable, uint32_t fullColour)
    : m_filter(filter), m_colorIndex(colourIndex), m_fullColor(fullColour) {
  QVBitmapLayer *real = filter ? filter->GetLayer() : nullptr;
  if (!enable || !real) return;
  const double r = real->GetResolution();
  m_factor = FactorFor(r);
  if (m_factor < 2) return;
  // Size and resolution grow by the same factor, so a place on the page stays the same place on
  // the finer layer.
  m_tempLayer.Create(real->GetWidth() * m_factor, real->GetHeight() * m_factor, 1, r * m_factor, UCString(""));
  m_tempLayer.SetPageDocument(real->GetPageDocument());
  m_tempLayer.SetOffsetResolution(real->GetOffsetResolution());
  m_tempLayer.SetOffset(real->GetOffset());
  m_savedLayer = real;
  filter->SetLayer(&m_tempLayer);
  m_active = 1;
}

QVFilterOverSampling::~QVFilterOverSampling() {
  // Must come before Destroy, or the filter would keep pointing at a layer that is gone.
  if (m_active && m_filter) m_filter->SetLayer(m_savedLayer);
  m_active = 0;
  m_tempLayer.Destroy();
}

void QVFilterOverSampling::Composite() {
  // The real layer goes back first, so that PageToLayer converts the page rectangle to its pixels
  // and not to the finer ones. Call this once, after drawing has ended.
  if (m_active) m_filter->SetLayer(m_savedLayer);
  m_active = 0;
  if (m_factor < 2 || !m_savedLayer) return;
  Reduce(m_filter->PageToLayer(m_filter->GetPageRect()));
}

void QVFilterOverSampling::Reduce(const UCRect &clipRect) {
  UCVOffscreen *real = m_savedLayer->GetOffscreenImage();
  UCVOffscreen *temp = m_tempLayer.GetOffscreenImage();
  if (!real || !temp) return;
  const int bits = real->GetBitCount();
  if (bits != 1 && bits != 2 && bits != 8 && bits != 32) return;
  UCRect clip;
  const UCRect bounds = real->GetRect();
  clip.IntersectRect(&clipRect, &bounds);
  if (clip.IsRectEmpty()) return;
  const int f = m_factor;
  // The power of two that divides by f * f: 4 for the 16 samples of f = 4.
  const int shift = f == 2 ? 2 : f == 4 ? 4 : 6;
  const BitRule rule = bits <= 2 ? RuleFor(bits, m_colorIndex) : BitRule{-1, -1};
  const int mode = ModeFor(m_colorIndex);
  QVFPHalfToneSel screen;
  if (bits <= 2) screen.SetParam(HALFTONE_ROUND_DOT, real->GetResolution(), 85, 45);

  std::vector<uint8_t> coverage(kBlock * kBlock), mask(kBlock * kBlock), lines(kBlock * kBlock),
      packed(kBlock * kBlock);
  UCVOffscreenAutoLock readLock(temp, 0), writeLock(real, 1);
  int across = 0, down = 0;
  temp->GetBlockCount(&across, &down);
  // The right and bottom edges are exclusive, hence the - 1. The clip lies within the layer and is
  // not empty, so no index is negative.
  const int firstColumn = clip.left / kBlock, lastColumn = (clip.right - 1) / kBlock;
  const int firstRow = clip.top / kBlock, lastRow = (clip.bottom - 1) / kBlock;
  for (int by = firstRow; by <= lastRow; ++by) {
    for (int bx = firstColumn; bx <= lastColumn; ++bx) {
      const int left = bx * kBlock, top = by * kBlock;
      std::fill(coverage.begin(), coverage.end(), 0);
      bool covered = false;
      // One real block corresponds to f by f finer blocks, and each of them fills a tile of kBlock
      // / f pixels a side in coverage. Absent blocks leave their tile at 0.
      for (int h = 0; h < f; ++h) {
        for (int m = 0; m < f; ++m) {
          const int tx = f * left + m * kBlock, ty = f * top + h * kBlock;
          if (tx >= temp->GetWidth() || ty >= temp->GetHeight()) continue;
          if (!temp->GetBlockExist(tx, ty)) continue;
          temp->MoveCursor(tx, ty);
          const unsigned char *base = temp->GetBaseAddress();
          if (!base) continue;
          covered = true;
          const int rowBytes = temp->GetBlockRowBytes();
          for (int y = 0; y < kBlock; ++y) QVFPRaster::Expand1Bit(&lines[y * kBlock], base + y * rowBytes, kBlock / 8);
          const int step = kBlock / f;
          uint8_t *out = &coverage[(h * step) * kBlock + m * step];
          for (int oy = 0; oy < step; ++oy) {
            for (int ox = 0; ox < step; ++ox) {
              int sum = 0;
              for (int sy = 0; sy < f; ++sy) {
                const uint8_t *row = &lines[(oy * f + sy) * kBlock + ox * f];
                for (int sx = 0; sx < f; ++sx) sum += row[sx];
              }
              // With f = 4, 8 set samples of 16 give 8 * 255 >> 4 = 127 and all 16 give 255. This
              // relies on one byte of 0 or 1 per sample.
              out[oy * kBlock + ox] = static_cast<uint8_t>((sum * 255) >> shift);
            }
          }
        }
      }
      // The clip within this block, since the rows below are addressed from the block's start.
      const int x0 = std::max(clip.left, left) - left, x1 = std::min(clip.right, left + kBlock) - left;
      const int y0 = std::max(clip.top, top) - top, y1 = std::min(clip.bottom, top + kBlock) - top;
      // Without lines and without a fill an absent block stays absent.
      const bool fills = bits <= 2 ? rule.off >= 0 : mode == 2;
      if (!covered && !fills && !real->GetBlockExist(left, top)) continue;
      real->MoveCursor(left, top);
      unsigned char *base = real->GetBaseAddress();
      if (!base) continue;
      const int rowBytes = real->GetBlockRowBytes();
      if (bits <= 2) {
        // Taken at the block's place on the layer, so the dot pattern runs on across block
        // borders.
        screen.GetMask(mask.data(), kBlock, left, top, kBlock, kBlock);
        for (int y = y0; y < y1; ++y) {
          unsigned char *row = base + y * rowBytes;
          uint8_t *px = &packed[y * kBlock];
          // Whole rows are unpacked and packed again, so pixels outside x0 to x1 come back
          // unchanged.
          if (bits == 1)
            QVFPRaster::Expand1Bit(px, row, kBlock / 8);
          else
            QVFPRaster::Expand2Bit(px, row, kBlock / 4);
          for (int x = x0; x < x1; ++x) {
            // A tie counts as covered.
            const int v = coverage[y * kBlock + x] >= mask[y * kBlock + x] ? rule.on : rule.off;
            if (v >= 0) px[x] = static_cast<uint8_t>(v);
          }
          if (bits == 1)
            QVFPRaster::Compress1Bit(row, px, kBlock / 8);
          else
            QVFPRaster::Compress2Bit(row, px, kBlock / 4);
        }
      } else if (bits == 8) {
        for (int y = y0; y < y1; ++y) {
          unsigned char *row = base + y * rowBytes;
          for (int x = x0; x < x1; ++x) row[x] = qvOverSample8(row[x], coverage[y * kBlock + x], mode);
        }
      } else {
        for (int y = y0; y < y1; ++y) {
          unsigned char *row = base + y * rowBytes;
          for (int x = x0; x < x1; ++x) qvOverSample32(row + 4 * x, coverage[y * kBlock + x], mode, m_fullColor);
        }
      }
    }
  }
}
