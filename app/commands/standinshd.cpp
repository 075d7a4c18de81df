/*
 * Turns a layer into a new 1- or 2-bit raster layer by comparing lightness with a threshold.
 * Execute picks a source whose pixels it can read, drawing other layers flat first, then creates
 * the target and locks both images. Equal pixel sizes go block by block through convertDirect;
 * differing sizes go row by row through readRow, codeRow and writeRow. Both routes decide a pixel
 * in codeOf and report finished rows to the bar held in g_bar and g_total, so BeginProgress has to
 * come before Execute for steps to show.
 */
#include "app/commands/standinshd.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "app/commands/layermerge.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucprogressbar.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

namespace {

constexpr int kInvalidParameter = 87;

// Null means no progress is wanted, and Execute then skips the stepping. Being shared by the whole
// file, it serves one progress run at a time.
std::unique_ptr<UCProgressBar> g_bar;
int g_total = 0;

// One source row as lightness over white (255 paper) and as opacity; opacity stays 0 for ink-only
// kinds (1 and 8 bits), which hold no white.
struct LightRow {
  // -1 matches no source row, so a fresh slot is never taken for a loaded one.
  int y = -1;
  // True once a pixel is darker than 255 or has opacity; Execute passes over target rows whose
  // source rows both lack it.
  bool any = false;
  std::vector<uint8_t> light, opaque;
};

// Pixel i of a block row span starting at x: its lightness and opacity.
template <int Bits>
inline void pixelAt(const uint8_t *p, int x, int i, unsigned &l, unsigned &a) {
  // Paper without opacity is the starting value, so a clear bit or a 2-bit code other than black
  // and white needs no branch of its own.
  l = 255;
  a = 0;
  if constexpr (Bits == 1) {
    // p points at the byte that holds x, so the offset of x inside that byte is added. With x = 10
    // and i = 7 the bit is 2 + 7 = 9: byte 1, shifted right by 6.
    const int bit = (x & 7) + i;
    if ((p[bit >> 3] >> (7 - (bit & 7))) & 1) l = 0;
  } else if constexpr (Bits == 2) {
    const int pos = (x & 3) + i;
    const unsigned code = (p[pos >> 2] >> (6 - 2 * (pos & 3))) & 3;
    if (code == UCVOffscreen::cbBlack2Bit) l = 0, a = 255;
    if (code == UCVOffscreen::cbWhite2Bit) a = 255;
  } else if constexpr (Bits == 8) {
    // The stored value is an amount of ink: 200 becomes lightness 55.
    l = 255u - p[i];
  } else {
    // Copying the word avoids assuming that p is aligned for 32-bit reads.
    uint32_t w;
    std::memcpy(&w, p + 4 * i, 4);
    // Stored blue, green, red, coverage from the low byte up.
    const unsigned alpha = w >> 24;
    // Red, green and blue weigh 1, 4 and 2 of 7, so white stays exactly 255 while pure red comes
    // to 255 / 7 = 36.
    const unsigned gray = (((w >> 16) & 255) + 4 * ((w >> 8) & 255) + 2 * (w & 255)) / 7;
    // Lays the gray over white by its coverage: black at coverage 128 gives 255 - 128 = 127.
    l = 255 - alpha * (255 - gray) / 255;
    a = alpha;
  }
}

// The comparison is strict, so threshold 0 inks nothing and 256 accepts even lightness 255. Ink is
// tested first; in a 2-bit target a pixel that is not ink becomes white from opacity 128 up, and
// none below that.
inline uint8_t codeOf(unsigned l, unsigned a, unsigned threshold, int twoBit) {
  if (l < threshold) return twoBit ? UCVOffscreen::cbBlack2Bit : 1;
  return twoBit && a >= 128 ? UCVOffscreen::cbWhite2Bit : 0;
}

// Unpacks a span to one byte per pixel for the resampling route. The answer, whether anything but
// bare paper was met, feeds LightRow::any.
template <int Bits>
bool readSpan(const uint8_t *p, int x, int n, uint8_t *light, uint8_t *opaque) {
  bool any = false;
  for (int i = 0; i < n; ++i) {
    unsigned l, a;
    pixelAt<Bits>(p, x, i, l, a);
    light[i] = static_cast<uint8_t>(l);
    opaque[i] = static_cast<uint8_t>(a);
    any = any || l != 255 || a != 0;
  }
  return any;
}

// At the source's own resolution the grids match: one source span straight into packed target bytes.
template <int Bits, int TwoBit>
bool directSpan(const uint8_t *p, int x, int n, unsigned threshold, uint8_t *out) {
  constexpr int perByte = TwoBit ? 4 : 8, shift = TwoBit ? 2 : 1;
  unsigned any = 0;
  for (int i = 0; i < n; i += perByte) {
    unsigned byte = 0;
    // The last byte may be partly filled: 10 pixels at 1 bit leave 2 for the second byte, whose
    // low six bits stay 0.
    const int m = std::min(perByte, n - i);
    for (int k = 0; k < m; ++k) {
      unsigned l, a;
      pixelAt<Bits>(p, x, i + k, l, a);
      byte |= static_cast<unsigned>(codeOf(l, a, threshold, TwoBit)) << (8 - shift * (k + 1));
    }
    out[i / perByte] = static_cast<uint8_t>(byte);
    // Collects the bits of the whole span; a zero result lets convertDirect leave the target block
    // untouched.
    any |= byte;
  }
  return any != 0;
}

// Block by block, one cursor move per block and image; the target block is given memory only when
// ink reaches it. rowDone follows each band of block rows.
template <int Bits, int TwoBit>
void convertDirect(UCVOffscreen *src, UCVOffscreen *dst, unsigned threshold, const std::function<void(int)> &rowDone) {
  constexpr int size = UCVOffscreen::kBlockSize;
  // Large enough for one block row at 2 bits per pixel; 1 bit uses half of it.
  uint8_t packed[size / 4];
  const int width = src->GetWidth(), height = src->GetHeight();
  const size_t srcStride = static_cast<size_t>(src->GetBlockRowBytes());
  const size_t dstStride = static_cast<size_t>(dst->GetBlockRowBytes());
  for (int top = 0; top < height; top += size) {
    const int rows = std::min(size, height - top);
    for (int left = 0; left < width; left += size) {
      int count = 0;
      // This pointer serves the whole block: lower rows are reached by adding srcStride. Without a
      // pointer or pixels there is nothing to convert, and the target block stays empty.
      const uint8_t *p = src->GetSpan(left, top, count);
      if (!p || count <= 0) continue;
      // Rounded up to whole bytes: 10 pixels take 2 bytes at 1 bit and 3 at 2 bits.
      const size_t bytes = static_cast<size_t>((count * (TwoBit ? 2 : 1) + 7) / 8);
      uint8_t *d = nullptr;
      for (int r = 0; r < rows; ++r) {
        // Blank rows are not written, which counts on a new target block reading as none.
        if (!directSpan<Bits, TwoBit>(p + r * srcStride, left, count, threshold, packed)) continue;
        if (!d) {
          int spanCount = 0;
          d = dst->GetSpan(left, top, spanCount);
          if (!d) break;
          // The target's cursor now holds its block; the source's stays on its own.
        }
        std::memcpy(d + r * dstStride, packed, bytes);
      }
    }
    rowDone(top + rows - 1);
  }
}

// Fills the row with paper first, so spans without memory need no writing. The vectors of the row
// must already have the source's width.
void readRow(UCVOffscreen *src, int y, LightRow &row) {
  const int width = src->GetWidth();
  std::fill(row.light.begin(), row.light.end(), uint8_t{255});
  std::fill(row.opaque.begin(), row.opaque.end(), uint8_t{0});
  row.y = y;
  row.any = false;
  const int bits = src->GetBitCount();
  for (int x = 0; x < width;) {
    int count = 0;
    const uint8_t *p = src->GetSpan(x, y, count);
    // A count of zero would never move x forward, so the loop has to end here.
    if (count <= 0) break;
    if (p) {
      uint8_t *l = row.light.data() + x, *a = row.opaque.data() + x;
      bool any = false;
      switch (bits) {
        case 1: any = readSpan<1>(p, x, count, l, a); break;
        case 2: any = readSpan<2>(p, x, count, l, a); break;
        case 8: any = readSpan<8>(p, x, count, l, a); break;
        default: any = readSpan<32>(p, x, count, l, a); break;
      }
      row.any = row.any || any;
    }
    x += count;
  }
}

// Where a target column or row samples the source: the lower source index and the weight (0-255)
// of the next one, pixel centres matched, clamped at the edges.
struct Sample {
  int index;
  int weight;
};

std::vector<Sample> samples(int targetCount, int sourceCount, double scale) {
  std::vector<Sample> out(static_cast<size_t>(targetCount));
  for (int t = 0; t < targetCount; ++t) {
    // Enlarging 2 source pixels by 2 gives s = -0.25, 0.25, 0.75 and 1.25. In 256ths that is index
    // 0 with weights 64 and 192 for the middle two; the outer two are clamped to pixels 0 and 1
    // with weight 0.
    const double s = (t + 0.5) / scale - 0.5;
    const long fixed = std::lround(std::floor(s * 256.0));
    int index = static_cast<int>(fixed >> 8), weight = static_cast<int>(fixed & 255);
    if (index < 0) index = 0, weight = 0;
    // The last source pixel has no successor, so its weight must be 0: codeRow and Execute read
    // index + 1 whenever the weight is not.
    if (index >= sourceCount - 1) index = sourceCount - 1, weight = 0;
    out[static_cast<size_t>(t)] = {index, weight};
  }
  return out;
}

// Target codes of one row, bilinear between two source rows (1 bit: 1 ink; 2 bits: 3 black, 2 white,
// 0 none); answers whether any is set.
bool codeRow(const LightRow &r0, const LightRow &r1, int fy, const std::vector<Sample> &columns, unsigned threshold,
             int twoBit, uint8_t *codes) {
  bool any = false;
  const int n = static_cast<int>(columns.size());
  for (int t = 0; t < n; ++t) {
    const Sample c = columns[static_cast<size_t>(t)];
    const size_t x0 = static_cast<size_t>(c.index), x1 = x0 + (c.weight ? 1 : 0);
    const int fx = c.weight;
    // Each direction's weights add up to 256, so the sum is scaled by 65536 and 1 << 15 rounds it
    // to nearest. With one black corner among three white pixels and both weights 64, the result
    // is 112.
    auto mix = [&](const std::vector<uint8_t> &top, const std::vector<uint8_t> &bottom) {
      const int upper = top[x0] * (256 - fx) + top[x1] * fx;
      const int lower = bottom[x0] * (256 - fx) + bottom[x1] * fx;
      return static_cast<unsigned>((upper * (256 - fy) + lower * fy + (1 << 15)) >> 16);
    };
    const uint8_t code = codeOf(mix(r0.light, r1.light), mix(r0.opaque, r1.opaque), threshold, twoBit);
    codes[t] = code;
    any = any || code != 0;
  }
  return any;
}

// Packs codes [x, x + n) into the target's block row at d; x starts a block, so at a byte.
void packSpan(uint8_t *d, const uint8_t *codes, int n, int twoBit) {
  const int perByte = twoBit ? 4 : 8, shift = twoBit ? 2 : 1;
  for (int i = 0; i < n; i += perByte) {
    unsigned byte = 0;
    const int m = std::min(perByte, n - i);
    // The first pixel takes the highest bits: 2-bit codes 3, 2, 0, 3 pack to 0xE3.
    for (int k = 0; k < m; ++k) byte |= static_cast<unsigned>(codes[i + k]) << (8 - shift * (k + 1));
    d[i / perByte] = static_cast<uint8_t>(byte);
  }
}

void writeRow(UCVOffscreen *dst, int y, const uint8_t *codes, int twoBit) {
  const int width = dst->GetWidth();
  for (int x = 0; x < width;) {
    // Setting the low bits of x finds the last pixel of its block, which needs a power-of-two
    // block size. With blocks of 256 and a width of 600, x = 512 gives 600 - 512 = 88 pixels.
    const int count = std::min(width, (x | (UCVOffscreen::kBlockSize - 1)) + 1) - x;
    // Only blocks that get ink are given memory.
    if (std::any_of(codes + x, codes + x + count, [](uint8_t c) { return c != 0; })) {
      int spanCount = 0;
      if (uint8_t *d = dst->GetSpan(x, y, spanCount)) packSpan(d, codes + x, std::min(count, spanCount), twoBit);
    }
    x += count;
  }
}

// Frees a layer that has not been released yet, so a throw inside Execute leaves none behind.
struct LayerDeleter {
  void operator()(QVLayer *l) const { delete l; }
};
using LayerPtr = std::unique_ptr<QVLayer, LayerDeleter>;

// Throws when no layer can be made, so callers use the result without a null test.
QVLayer *newRaster(QVPageDocument *page, uint32_t printability) {
  QVLayer *l = QVLayer::CreateLayer(QVKIND_RASTER_V3, printability, page, 0);
  if (!l) ucThrowError(8, static_cast<unsigned>(-1));
  return l;
}

// Kind and depth must both fit. A depth added here also needs its own case in readRow and Execute,
// whose switches treat everything else as 32 bits.
bool readsDirectly(QVLayer *source) {
  const uint32_t kind = source->GetLayerType();
  const UCVOffscreen *image = source->GetOffscreenImage();
  if (!image || (kind != QVKIND_BITMAP && kind != QVKIND_RASTER_V3)) return false;
  const int bits = image->GetBitCount();
  return bits == 1 || bits == 2 || bits == 8 || bits == 32;
}

}  // namespace

// A negative total counts as 0: the bar still exists but receives no steps.
void CFilterSHD::BeginProgress(int total) {
  g_total = std::max(total, 0);
  g_bar = std::make_unique<UCProgressBar>(g_total, "");
}

void CFilterSHD::EndProgress() {
  g_bar.reset();
  g_total = 0;
}

// Throws on a null source, a depth other than 1 or 2, or a resolution that is not above zero; the
// negated test also catches NaN. The caller owns the returned layer.
QVLayer *CFilterSHD::Execute(QVLayer *source, double resolution, int depth, int, int thresholdSize) {
  if (!source || (depth != 1 && depth != 2) || !(resolution > 0)) ucThrowError(kInvalidParameter);
  QVPageDocument *page = source->GetPageDocument();
  // Kinds that draw more than their stored pixels (tones, vectors, text) and depths not read here
  // are drawn into a plain 32-bit layer first.
  LayerPtr flat;
  QVLayer *from = source;
  if (!readsDirectly(source)) {
    flat.reset(newRaster(page, static_cast<uint32_t>(-1)));
    QVLayerPtrArray one;
    one.Add(source);
    // Drawn at the layer's own resolution, else the page's, else the target's, so that any scaling
    // is left to the sampling below.
    const double own = source->GetResolution() > 0 ? source->GetResolution()
                       : page                      ? page->GetBaseResolution()
                                                   : resolution;
    MergeLayersToBitmap(static_cast<QVBitmapLayer *>(flat.get()), one, 32, own, "", 0, 0, 0);
    from = flat.get();
  }
  UCVOffscreen *src = from->GetOffscreenImage();
  LayerPtr made(newRaster(page, 1));
  const double sourceResolution = from->GetResolution() > 0 ? from->GetResolution() : resolution;
  const double scale = resolution / sourceResolution;
  const int srcWidth = src ? src->GetWidth() : 0, srcHeight = src ? src->GetHeight() : 0;
  // Rounded to nearest but at least 1, so a very small or empty source still gives a valid target
  // size.
  const int width = std::max(1, static_cast<int>(std::lround(srcWidth * scale)));
  const int height = std::max(1, static_cast<int>(std::lround(srcHeight * scale)));
  made->Create(width, height, depth, resolution, source->GetName());
  // The offset resolution is settled before the offset, so the copied numbers are set in the units
  // they came in.
  if (made->GetOffsetResolution() != from->GetOffsetResolution())
    made->SetOffsetResolution(from->GetOffsetResolution());
  made->SetOffset(from->GetOffset());
  UCVOffscreen *dst = made->GetOffscreenImage();
  if (!dst) ucThrowError(8, static_cast<unsigned>(-1));
  if (!src || srcWidth == 0 || srcHeight == 0) return made.release();

  const unsigned threshold = static_cast<unsigned>(std::clamp(thresholdSize, 0, 256));
  const int twoBit = depth == 2;
  int stepped = 0;
  auto rowDone = [&](int y) {
    if (!g_bar) return;
    // Steps are spread over the rows by proportion: 7 rows and a total of 10 have 1, 2 and 4 due
    // after the first three rows and 10 after the last. stepped persists between calls, so no step
    // is issued twice, and the 64-bit product cannot overflow.
    for (const int due = static_cast<int>(static_cast<int64_t>(y + 1) * g_total / height); stepped < due; ++stepped)
      g_bar->Step();
  };
  {
    // The enclosing braces end both locks before Optimize runs.
    UCVOffscreenAutoLock srcLock(src, 0), dstLock(dst, 1);
    // Sizes are compared, not scales: 10 by 10 pixels at scale 1.01 still round to 10 by 10 and
    // are copied one to one.
    if (width == srcWidth && height == srcHeight) {
      using Direct = void (*)(UCVOffscreen *, UCVOffscreen *, unsigned, const std::function<void(int)> &);
      Direct direct = nullptr;
      switch (src->GetBitCount()) {
        case 1: direct = twoBit ? convertDirect<1, 1> : convertDirect<1, 0>; break;
        case 2: direct = twoBit ? convertDirect<2, 1> : convertDirect<2, 0>; break;
        case 8: direct = twoBit ? convertDirect<8, 1> : convertDirect<8, 0>; break;
        default: direct = twoBit ? convertDirect<32, 1> : convertDirect<32, 0>; break;
      }
      direct(src, dst, threshold, rowDone);
    } else {
      const std::vector<Sample> columns = samples(width, srcWidth, scale), rows = samples(height, srcHeight, scale);
      LightRow slot[2];
      for (LightRow &r : slot) {
        r.light.resize(static_cast<size_t>(srcWidth));
        r.opaque.resize(static_cast<size_t>(srcWidth));
      }
      // The row of y from the two slots, read into the slot that does not hold row keep.
      auto row = [&](int y, int keep) -> const LightRow & {
        for (LightRow &r : slot)
          if (r.y == y) return r;
        // The slot holding the kept row must survive, since r0 may refer to it. With rows 4 and 5
        // loaded and 5 and 6 wanted, row 5 is found and row 6 replaces row 4.
        LightRow &free = slot[0].y == keep ? slot[1] : slot[0];
        readRow(src, y, free);
        return free;
      };
      std::vector<uint8_t> codes(static_cast<size_t>(width));
      for (int y = 0; y < height; ++y) {
        const Sample r = rows[static_cast<size_t>(y)];
        const LightRow &r0 = row(r.index, r.weight ? r.index + 1 : r.index);
        const LightRow &r1 = r.weight ? row(r.index + 1, r.index) : r0;
        if ((r0.any || r1.any) && codeRow(r0, r1, r.weight, columns, threshold, twoBit, codes.data()))
          writeRow(dst, y, codes.data(), twoBit);
        rowDone(y);
      }
    }
  }
  dst->Optimize();
  return made.release();
}
