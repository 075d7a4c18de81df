#include <algorithm>
#include <cstring>

#include "app/3d/raster.h"
#include "app/3d/z3drender.h"
#include "common/image/ucvoffscreen.h"

namespace {

constexpr int32_t kBlock = 256;

struct ColorTable {
  uint8_t entry[256][4];
};

uint32_t Channel(uint32_t c, int shift) { return (c >> shift) & 0xFFu; }

void BuildTable(ColorTable &t, uint32_t c0, uint32_t c255) {
  static const int kShift[4] = {16, 8, 0, 24};
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 4; ++k) {
      const int a = static_cast<int>(Channel(c0, kShift[k])), b = static_cast<int>(Channel(c255, kShift[k]));
      t.entry[i][k] = static_cast<uint8_t>(a + i * (b - a) / 255);
    }
}

// One row part of a block: n pixels from src (pixel bytes apart) with their depth cells to dst.
struct RowPart {
  uint8_t *dst;
  const uint8_t *src;
  const float *depth;
  int32_t n;
  int32_t pixel;
};

struct GreyRows {
  const ColorTable *table;
  void Row8(const RowPart &r) const {
    if (r.pixel == 1) {
      std::memcpy(r.dst, r.src, static_cast<size_t>(r.n));
      return;
    }
    for (int32_t x = 0; x < r.n; ++x) r.dst[x] = r.src[x * r.pixel];
  }
  void Row16(const RowPart &r) const {
    for (int32_t x = 0; x < r.n; ++x) {
      uint8_t *d = r.dst + x * 2;
      if (r.depth[x] == 1.0f) {
        d[0] = 0x00, d[1] = 0xFF;
      } else {
        d[0] = 0xFF, d[1] = r.src[x * r.pixel];
      }
    }
  }
  void Row32(const RowPart &r) const {
    static const uint8_t kBackground[4] = {0xFF, 0xFF, 0xFF, 0x00};
    for (int32_t x = 0; x < r.n; ++x)
      std::memcpy(r.dst + x * 4, r.depth[x] == 1.0f ? kBackground : table->entry[r.src[x * r.pixel]], 4);
  }
};

struct ColorRows {
  const ColorTable *table;
  // Older 8-bit layers have no colour: the pixel's grey.
  void Row8(const RowPart &r) const {
    for (int32_t x = 0; x < r.n; ++x) {
      const uint8_t *s = r.src + x * r.pixel;
      r.dst[x] = static_cast<uint8_t>((s[2] + 4 * s[1] + 2 * s[0]) / 7);
    }
  }
  void Row16(const RowPart &r) const { GreyRows{table}.Row16(r); }
  void Row32(const RowPart &r) const {
    for (int32_t x = 0; x < r.n; ++x) {
      uint8_t *d = r.dst + x * 4;
      if (r.depth[x] == 1.0f) {
        d[0] = d[1] = d[2] = 0xFF, d[3] = 0x00;
        continue;
      }
      const uint8_t *s = r.src + x * r.pixel;
      for (int k = 0; k < 3; ++k) d[k] = table->entry[s[k]][k];
      d[3] = 0xFF;
    }
  }
};

template <class Rows>
void CopyBlocks(UCVOffscreen &image, int32_t depthRow, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                int32_t w, int32_t h, uint32_t color0, uint32_t color255) {
  BITMAPINFO *header = nullptr;
  uint8_t *pixels = nullptr;
  const float *depth = RasterGetDepthBuffer();
  if (w <= 0 || h <= 0 || !RasterGetBitmap(&header, &pixels) || !pixels || !depth) return;
  // Never past the target, whatever the caller asks.
  const RasterState &s = RasterGetState();
  if (srcX < 0 || srcY < 0) return;
  w = std::min(w, std::min(s.width, depthRow) - srcX);
  h = std::min(h, s.height - srcY);
  if (w <= 0 || h <= 0) return;
  const int32_t bits = image.GetBitCount();
  if (bits != 8 && bits != 16 && bits != 32) return;
  const int32_t pixel = header->bmiHeader.biBitCount / 8;
  const int32_t pitch = s.pitch;
  const int32_t dstPixel = bits / 8;
  ColorTable table;
  if (bits == 32) BuildTable(table, color0, color255);
  const Rows rows{&table};

  image.Lock(-1, -1, 1);
  const auto floorBlock = [](int32_t v) { return (v >= 0 ? v : v - (kBlock - 1)) / kBlock * kBlock; };
  for (int32_t by = floorBlock(dstY); by < dstY + h; by += kBlock)
    for (int32_t bx = floorBlock(dstX); bx < dstX + w; bx += kBlock) {
      image.MoveCursor(bx, by);
      uint8_t *base = image.GetBaseAddress();
      if (!base) continue;
      const int32_t x0 = std::max(bx, dstX), x1 = std::min(bx + kBlock, dstX + w);
      const int32_t y0 = std::max(by, dstY), y1 = std::min(by + kBlock, dstY + h);
      for (int32_t y = y0; y < y1; ++y) {
        const int32_t sx = x0 - dstX + srcX, sy = y - dstY + srcY;
        const RowPart r{base + (y - by) * image.GetBlockRowBytes() + (x0 - bx) * dstPixel,
                        pixels + static_cast<size_t>(sy) * static_cast<size_t>(pitch) + sx * pixel,
                        depth + static_cast<size_t>(sy) * static_cast<size_t>(depthRow) + sx, x1 - x0, pixel};
        if (bits == 8)
          rows.Row8(r);
        else if (bits == 16)
          rows.Row16(r);
        else
          rows.Row32(r);
      }
    }
  image.Unlock();
}

}  // namespace

void C3DPreviewRender::CopyGrayToOffscreen(UCVOffscreen &image, int32_t dstX, int32_t dstY, int32_t srcX,
                                           int32_t srcY, int32_t w, int32_t h, uint32_t color0, uint32_t color255) {
  CopyBlocks<GreyRows>(image, width, dstX, dstY, srcX, srcY, w, h, color0, color255);
}

void C3DPreviewRender::CopyColorToOffscreen(UCVOffscreen &image, int32_t dstX, int32_t dstY, int32_t srcX,
                                            int32_t srcY, int32_t w, int32_t h, uint32_t color0, uint32_t color255) {
  CopyBlocks<ColorRows>(image, width, dstX, dstY, srcX, srcY, w, h, color0, color255);
}
