/*
 * Turns an image into line art or flat tones, working on densities where 0 is blank and 255 solid.
 * Execute checks the record, finds the drawn extent and works on a private copy of the record.
 * Modes 1, 3 and 4 build a level table and look the pixels up in place. Modes 0 and 2 clear the
 * target and draw lines into it, by four 3 x 3 masks or by gradients, thinning and two-threshold
 * edge following. Both line methods work in layers with the extent's corner at 0, 0, then move the
 * result into place and merge it by maximum.
 */
#include "app/filters/filter2dlt.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "app/filters/edgesmoother.h"
#include "app/filters/filtergaussblur.h"
#include "app/filters/filterraster.h"
#include "app/filters/layerfilterapply.h"
#include "app/view/pageview.h"
#include "common/base/ucexception.h"
#include "common/color/uclookuptable.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/resource/ucstringresource.h"
#include "common/string/ucstring.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvlayoutinfo.h"

// Gives the record's fields the names used below. Execute changes its work record through these
// members, and the passes, which build their own C2DLTFields from that record, see the changes;
// the record must therefore outlive the object.
C2DLTFields::C2DLTFields(_IMPORT2DLTINFO &i)
    : sourceImage(i.sourceImage), smoothLines(i.Smooth), toneCount(i.DensityCount), tonePercent(i.Density),
      toneBorderCount(i.ToneCount), toneBorder(i.Tone), grayStepCount(i.FakeCount), grayStep(i.Fake),
      blackFill(i.Black), blackLevel(i.BlackPos), lineMethod(i.UseAlgorithm1), maskThreshold(i.LineThreshold),
      useMask{&i.LineLeft, &i.LineTop, &i.LineRight, &i.LineBottom}, gapLength(i.LineWidth),
      edgeLowRatio(i.LowThreshold), edgeHighRatio(i.HighThreshold), edgeBlurRadius(i.ShadeArea),
      convertMode(i.LayersType), edgeSkipEmpty(i.Noise), preposterize(i.PosterizedLine),
      preposterizeLevels(i.PosterizedLineCnt) {}

namespace {

constexpr int kTitle = 5357;
constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr int kListLimit = 255;

// Rows top to bottom; each mask's divisor is 1.
constexpr int kMasks[4][3][3] = {
    {{-1, -1, -1}, {-1, 2, -1}, {1, 1, 1}},
    {{1, 1, 1}, {-1, 2, -1}, {-1, -1, -1}},
    {{-1, -1, 1}, {-1, 2, 1}, {-1, -1, 1}},
    {{1, -1, -1}, {1, 2, -1}, {1, -1, -1}},
};

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;
using LayerPtr = std::unique_ptr<QVBitmapLayer>;

// An 8-bit work layer at the source's resolution; 8 when it cannot be had.
LayerPtr workLayer(int width, int height, double resolution) {
  try {
    auto l = std::make_unique<QVBitmapLayer>();
    l->Create(std::max(width, 1), std::max(height, 1), 8, resolution, "");
    return l;
  } catch (const std::bad_alloc &) {
    ucThrowError(8);
  }
}

inline int clampCount(int32_t n) { return std::clamp<int32_t>(n, 0, kListLimit); }

// 255 - level on the density scale, kept to what a density comparison can tell apart.
inline int darkestFrom(int32_t level) { return static_cast<int>(std::clamp<int64_t>(255 - int64_t(level), -1, 256)); }

// A ratio or radius as a finite value within [0, limit].
inline double finite(double v, double limit) { return std::isfinite(v) ? std::clamp(v, 0.0, limit) : 0.0; }

// Densities of n pixels of row y from x: 8-bit rows as they lie, other depths through their density
// (transparent pixels and missing blocks read 0).
void readDensity(UCVOffscreen *image, int x, int y, int n, uint8_t *out) {
  if (image->GetBitCount() == 8) {
    ReadRow8(image, x, y, n, out);
    return;
  }
  for (int i = 0; i < n; ++i) {
    image->MoveCursor(x + i, y);
    out[i] = image->GetCurrentAddress() ? image->Get8BitImage() : 0;
  }
}

// Densities into row y from x; 8-bit blocks get memory only for ink, other depths take opaque grey.
void writeDensity(UCVOffscreen *image, int x, int y, int n, const uint8_t *in) {
  if (image->GetBitCount() == 8) {
    for (int i = 0; i < n;) {
      const int px = x + i;
      // The part of the row up to the end of its block: with blocks of 256, x 250 gives (250 |
      // 255) + 1 - 250 = 6 pixels. The formula needs a block size that is a power of two.
      const int count = std::min(n - i, ((px | (kBlock - 1)) + 1) - px);
      const bool any = std::any_of(in + i, in + i + count, [](uint8_t v) { return v != 0; });
      // A blank stretch is still written where the block exists, since it must erase what an
      // earlier use of the image left there; without a block the pixels already read 0.
      if (any || image->GetBlockExist(px, y)) {
        int span = 0;
        if (unsigned char *p = image->GetSpan(px, y, span)) std::memcpy(p, in + i, size_t(count));
      }
      i += count;
    }
    return;
  }
  for (int i = 0; i < n; ++i) {
    image->MoveCursor(x + i, y);
    // Density runs against brightness: 200 gives g 55 and the opaque grey 0xFF373737.
    const uint32_t g = 255u - in[i];
    image->Set32BitColor(0xFF000000u | g * 0x010101u);
  }
}

// Densities of the source rectangle into the destination at (dx, dy).
void copyDensity(UCVOffscreen *destination, int dx, int dy, UCVOffscreen *source, const UCRect &from) {
  UCVOffscreenAutoLock in(source, 0), out(destination, 1);
  std::vector<uint8_t> row(static_cast<size_t>(from.Width()));
  for (int y = from.top; y < from.bottom; ++y) {
    readDensity(source, from.left, y, from.Width(), row.data());
    writeDensity(destination, dx, dy + (y - from.top), from.Width(), row.data());
  }
}

UCRect drawnExtent(UCVOffscreen *image) {
  tagRECT r;
  return image->GetExtentRect(r, nullptr) ? UCRect(r) : UCRect();
}

void readPlane(UCVOffscreen *image, int w, int h, std::vector<uint8_t> &plane) {
  plane.assign(size_t(w) * size_t(h), 0);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y) readDensity(image, 0, y, w, plane.data() + size_t(y) * size_t(w));
}

void writePlane(UCVOffscreen *image, int w, int h, const std::vector<uint8_t> &plane) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < h; ++y) writeDensity(image, 0, y, w, plane.data() + size_t(y) * size_t(w));
}

}  // namespace

CFilter2DLT::CFilter2DLT() = default;
CFilter2DLT::~CFilter2DLT() = default;

void CFilter2DLT::Step(int count) {
  for (int i = 0; i < count; ++i) progress.Step();
}

// ---- per-pixel operations

void CFilter2DLT::ApplyPixelOp(UCVOffscreen *destination, UCVOffscreen *source, const UCRect &rect, PixelOp op,
                               int threshold, const ToneLevelRange *levels, int levelCount) {
  if (!destination || !source) return;
  const UCRect area = rect & source->GetRect() & destination->GetRect();
  if (area.IsRectEmpty()) return;
  uint8_t map[256];
  bool mapped[256];
  // The table settles the 256 densities beforehand. A threshold maps them all, to 0 below it and
  // to 255 from it on; a lookup takes the first range with low < v <= high, so neighbouring ranges
  // may share a border, and a first low of -1 takes in density 0.
  for (int v = 0; v < 256; ++v) {
    mapped[v] = true;
    if (op == kThreshold) {
      map[v] = v < threshold ? 0 : 255;
      continue;
    }
    mapped[v] = false;
    map[v] = static_cast<uint8_t>(v);
    for (int k = 0; k < levelCount; ++k)
      if (levels[k].low < v && v <= levels[k].high) {
        map[v] = static_cast<uint8_t>(levels[k].density);
        mapped[v] = true;
        break;
      }
  }
  UCVOffscreenAutoLock in, out(destination, 1);
  if (source != destination) in.Lock(source, 0);
  const int sBits = source->GetBitCount(), dBits = destination->GetBitCount();
  for (int by = area.top & ~(kBlock - 1); by < area.bottom; by += kBlock)
    for (int bx = area.left & ~(kBlock - 1); bx < area.right; bx += kBlock) {
      // Blocks without memory are passed over, so the destination keeps its pixels there whatever
      // the table holds for density 0.
      if (!source->GetBlockExist(bx, by)) continue;
      const int x0 = std::max(bx, area.left), x1 = std::min(bx + kBlock, area.right);
      const int y0 = std::max(by, area.top), y1 = std::min(by + kBlock, area.bottom);
      if (sBits == 8 && dBits == 8) {
        // Block rows straight through the table.
        for (int y = y0; y < y1; ++y) {
          int n = 0;
          const unsigned char *s = source->GetSpan(x0, y, n);
          if (!s) continue;
          if (source == destination) {
            unsigned char *d = const_cast<unsigned char *>(s);
            for (int x = 0; x < x1 - x0; ++x) d[x] = map[d[x]];
          } else {
            std::vector<uint8_t> row(s, s + (x1 - x0));
            for (auto &v : row) v = map[v];
            writeDensity(destination, x0, y, x1 - x0, row.data());
          }
        }
        continue;
      }
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
          source->MoveCursor(x, y);
          // A transparent pixel reads as density 0 and would come out as opaque grey; it is kept
          // transparent instead, with white as its colour.
          if ((sBits == 16 || sBits == 32) && op == kLevelLookup && !(source->Get32BitColor() >> 24)) {
            destination->MoveCursor(x, y);
            destination->Set32BitColor(0x00FFFFFF);
            continue;
          }
          const uint8_t v = source->Get8BitImage();
          // Outside all ranges the destination pixel stays untouched. In RenderToneLevels source
          // and target are the same image by now, so such a pixel keeps its own value.
          if (!mapped[v]) continue;
          destination->MoveCursor(x, y);
          if (dBits == 8) {
            destination->Set8BitColor(map[v]);
          } else {
            const uint32_t g = 255u - map[v];
            destination->Set32BitColor(0xFF000000u | g * 0x010101u);
          }
        }
    }
}

void CFilter2DLT::CombineMax(UCVOffscreen *destination, UCVOffscreen *first, UCVOffscreen *second,
                             const UCRect &rect) {
  if (!destination || !first || !second) return;
  for (UCVOffscreen *s : {first, second})
    if (s != destination && s->GetLockCount() == 0) s->Optimize();
  // The area is clipped to the destination alone; exists guards the inputs, which may be smaller.
  // Where neither input has a block the destination is left as it is.
  const UCRect area = rect & destination->GetRect();
  if (area.IsRectEmpty()) return;
  UCVOffscreenAutoLock out(destination, 1), a, b;
  if (first != destination) a.Lock(first, 0);
  if (second != destination && second != first) b.Lock(second, 0);
  std::vector<uint8_t> r1(static_cast<size_t>(kBlock)), r2(static_cast<size_t>(kBlock));
  auto exists = [](UCVOffscreen *i, int x, int y) {
    return x < i->GetWidth() && y < i->GetHeight() && i->GetBlockExist(x, y);
  };
  for (int by = area.top & ~(kBlock - 1); by < area.bottom; by += kBlock)
    for (int bx = area.left & ~(kBlock - 1); bx < area.right; bx += kBlock) {
      const bool in1 = exists(first, bx, by), in2 = exists(second, bx, by);
      if (!in1 && !in2) continue;
      const int x0 = std::max(bx, area.left), x1 = std::min(bx + kBlock, area.right), n = x1 - x0;
      for (int y = std::max(by, area.top); y < std::min(by + kBlock, area.bottom); ++y) {
        readDensity(first, x0, y, n, r1.data());
        readDensity(second, x0, y, n, r2.data());
        for (int i = 0; i < n; ++i) r1[size_t(i)] = std::max(r1[size_t(i)], r2[size_t(i)]);
        writeDensity(destination, x0, y, n, r1.data());
      }
    }
}

void CFilter2DLT::ConvolveThreshold(UCVOffscreen *output, UCVOffscreen *bordered, int mask, int threshold) {
  // Masks are numbered from 1. The weights of each add up to 0, so an even area gives 0 at
  // whatever density, while under mask 1 a bottom row of 100 below blank rows gives 300, cut to
  // 255.
  const int (*m)[3] = kMasks[std::clamp(mask, 1, 4) - 1];
  const UCRect extent = drawnExtent(bordered);
  if (extent.IsRectEmpty()) return;
  UCVOffscreenAutoLock in(bordered, 0), out(output, 1);
  const int w = output->GetWidth(), h = output->GetHeight();
  // Output (x, y) reads bordered (x .. x + 2, y .. y + 2): blocks of the output touching the extent.
  const UCRect work = UCRect(extent.left - 2, extent.top - 2, extent.right, extent.bottom) & UCRect(0, 0, w, h);
  std::vector<int32_t> rows[3];
  std::vector<uint8_t> raw(static_cast<size_t>(kBlock) + 2), result(static_cast<size_t>(kBlock));
  for (int by = work.top & ~(kBlock - 1); by < work.bottom; by += kBlock)
    for (int bx = work.left & ~(kBlock - 1); bx < work.right; bx += kBlock) {
      const int x1 = std::min(bx + kBlock, w), n = x1 - bx, y1 = std::min(by + kBlock, h);
      auto load = [&](std::vector<int32_t> &row, int y) {
        readDensity(bordered, bx, y, n + 2, raw.data());
        row.assign(raw.begin(), raw.begin() + n + 2);
      };
      for (int y = by; y < y1; ++y) {
        if (y == by) {
          load(rows[0], y), load(rows[1], y + 1), load(rows[2], y + 2);
        } else {
          // The two swaps turn rows 0, 1, 2 into 1, 2, 0, so a single new row is read per line;
          // the first line of a block has nothing to carry over and loads all three.
          std::swap(rows[0], rows[1]);
          std::swap(rows[1], rows[2]);
          load(rows[2], y + 2);
        }
        for (int x = 0; x < n; ++x) {
          int r = 0;
          for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r += m[i][j] * rows[i][size_t(x + j)];
          r = std::clamp(r, 0, 255);
          result[size_t(x)] = r >= threshold ? 255 : 0;
        }
        writeDensity(output, bx, y, n, result.data());
      }
    }
}

// ---- the tone pass

int CFilter2DLT::BuildLevelTable(const _IMPORT2DLTINFO &record, ToneLevelRange *table) {
  // The cast serves the C2DLTFields constructor; the record is only read here. The lists must
  // already ascend on the density scale and end in 255, as Execute leaves them.
  _IMPORT2DLTINFO &info = const_cast<_IMPORT2DLTINFO &>(record);
  C2DLTFields f(info);
  const int borders = std::clamp<int32_t>(f.toneBorderCount, 1, kLevelTableSize);
  const int steps = std::clamp<int32_t>(f.grayStepCount, 1, kLevelTableSize);
  const int32_t *B = f.toneBorder, *P = f.tonePercent, *G = f.grayStep;
  int count = 0;
  auto add = [&](int32_t low, int32_t high, int32_t span, uint32_t density) {
    if (count < kLevelTableSize) table[count++] = ToneLevelRange{low, high, span, density};
  };
  if (f.convertMode == 4) {
    // Bands between tone borders are cut at the grey steps inside them. Borders 50, 150, 255 with
    // 40 and 80 percent and steps 100, 200, 255 give (-1, 50] at 0, (50, 100] and (100, 150] at
    // 102, and (150, 200] and (200, 255] at 204.
    const int n = borders - 1, m = steps - 1;
    add(-1, std::min(B[0], G[0]), 0, 0);
    int j = 0;
    for (int i = 1; i <= n; ++i) {
      int32_t lo = B[i - 1];
      const int32_t hi = B[i];
      const uint32_t density = static_cast<uint32_t>(std::clamp(P[i - 1], 0, 100) * 255 / 100);
      while (j < m + 1) {
        const int32_t g = G[j];
        if (g <= lo) {
          ++j;
          continue;
        }
        if (g >= hi) {
          if (g == hi) ++j;
          break;
        }
        add(lo, g, g - lo, density);
        lo = g;
        ++j;
      }
      add(lo, hi, 100, density);
    }
    // A piece ending on a border keeps the band's full density; one cut short by a step gets the
    // share span / band width. In the example (50, 100] falls to 50 * 102 / 100 = 51 and (150,
    // 200] to 50 * 204 / 105 = 97.
    int32_t prev = 0, cur = B[0];
    int k = 1;
    for (int e = 0; e < count; ++e) {
      if (table[e].high == cur) {
        prev = cur;
        if (k < borders) cur = B[k];
        ++k;
      } else if (cur != prev) {
        table[e].density = static_cast<uint32_t>(std::clamp(table[e].span * int32_t(table[e].density) / (cur - prev), 0, 255));
      }
    }
  } else {
    const int m = steps - 1;
    add(-1, G[0], 0, 0);
    // Without tone borders, a range between two steps takes their mean: steps 100, 200, 255 give
    // 150 for (100, 200] and 227 for (200, 255].
    for (int k = 1; k <= m; ++k) add(G[k - 1], G[k], 0, static_cast<uint32_t>((G[k - 1] + G[k]) >> 1));
  }
  if (f.blackFill == 1) {
    // Solid black cuts the table at c and drops the ranges above it. A level of 55 makes c 200:
    // the range that reaches 200 ends there and (200, 255] becomes 255.
    const int32_t c = darkestFrom(f.blackLevel);
    for (int e = 0; e < count; ++e)
      if (table[e].high >= c) {
        table[e].high = c;
        count = e + 1;
        add(c, 255, 255, 255);
        break;
      }
  }
  return count;
}

int CFilter2DLT::RenderToneLevels(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target) {
  try {
    ToneLevelRange table[kLevelTableSize];
    const int count = BuildLevelTable(info, table);
    UCVOffscreen *source = info.sourceImage;
    // Different images are copied first, so that the lookup can run in place and pixels outside
    // the extent also arrive in the target. The locks end with this block, before ApplyPixelOp
    // takes its own.
    if (source != target) {
      UCVOffscreenAutoLock in(source, 0), out(target, 1);
      target->Copy(0, 0, source->GetWidth(), source->GetHeight(), source, 0, 0, 1);
    }
    ApplyPixelOp(target, target, extent, kLevelLookup, 0, table, count);
    return 1;
  } catch (const UCException &) {
    return 0;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

// ---- the mask method

int CFilter2DLT::ExtractMaskLines(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target) {
  C2DLTFields f(info);
  UCVOffscreen *source = f.sourceImage;
  const int w = extent.Width(), h = extent.Height(), l = extent.left, t = extent.top;
  const double resolution = source->GetResolution();
  // A gathers the result, B holds the mask at work and D the bordered input. E is larger by l and
  // t so that the result can be placed at the extent's own position before the merge.
  LayerPtr A = workLayer(w, h, resolution), B = workLayer(w, h, resolution), C = workLayer(w, h, resolution);
  LayerPtr D = workLayer(w + 2, h + 2, resolution), E = workLayer(w + l, h + t, resolution);
  UCVOffscreen *a = A->GetOffscreenImage(), *b = B->GetOffscreenImage(), *d = D->GetOffscreenImage();
  // The extent with its edge rows and columns repeated around it; the corners stay 0.
  copyDensity(d, 1, 1, source, extent);
  // Without the repeated edges, an even area of 200 touching the top edge would give 3 * 200 under
  // mask 1 and could draw a line along it.
  copyDensity(d, 1, 0, source, UCRect(l, t, l + w, t + 1));
  copyDensity(d, 1, h + 1, source, UCRect(l, t + h - 1, l + w, t + h));
  copyDensity(d, 0, 1, source, UCRect(l, t, l + 1, t + h));
  copyDensity(d, w + 1, 1, source, UCRect(l + w - 1, t, l + w, t + h));
  Step();
  const UCRect all(0, 0, w, h);
  for (int mask = 1; mask <= 4; ++mask) {
    // A mask that is switched off still takes the four progress steps of one that runs.
    if (!*f.useMask[mask - 1]) {
      Step(4);
      continue;
    }
    ConvolveThreshold(b, d, mask, f.maskThreshold);
    Step();
    QVBitmapLayer *smoothed = B.get();
    if (f.gapLength >= 1) {
      // The gap closing works on C and stays there: the combination below takes B.
      UCVOffscreen *c = C->GetOffscreenImage();
      c->DestroyAllBlock();
      copyDensity(c, 0, 0, b, all);
      smoothed = C.get();
    }
    Step();
    // Smooth takes an empty rectangle as the whole layer, hence the test for something drawn.
    if (f.smoothLines)
      if (const UCRect drawn = drawnExtent(smoothed->GetOffscreenImage()); !drawn.IsRectEmpty())
        CLayerEdgeSmoother().Smooth(smoothed, drawn);
    Step();
    CombineMax(a, a, b, all);
    Step();
  }
  if (f.blackFill) {
    b->DestroyAllBlock();
    copyDensity(b, 0, 0, source, extent);
    Step();
    // A black level of 55 turns densities from 200 up into 255 and the rest into 0, so B now holds
    // the solid areas to merge with the lines.
    ApplyPixelOp(b, b, all, kThreshold, darkestFrom(f.blackLevel));
    Step();
    if (f.smoothLines) CLayerEdgeSmoother().Smooth(B.get(), all);
    Step();
    CombineMax(a, a, b, all);
    Step(2);
  } else {
    Step(4);
  }
  // Smoothing leaves values in between; this makes the result two-valued again, for example 223 to
  // 255 and 31 to 0.
  ApplyPixelOp(a, a, all, kThreshold, 128);
  // CombineMax reads its images at the same coordinates, so the result is first moved from 0, 0 to
  // the extent's corner.
  copyDensity(E->GetOffscreenImage(), l, t, a, all);
  Step(2);
  CombineMax(target, target, E->GetOffscreenImage(), extent);
  Step(3);
  return 1;
}

// ---- the edge method

void CFilter2DLT::Gradients(std::vector<int16_t> &gx, std::vector<int16_t> &gy, UCVOffscreen *input, int w, int h,
                            int skipEmpty) {
  gx.assign(size_t(w) * size_t(h), 0);
  gy.assign(size_t(w) * size_t(h), 0);
  std::vector<uint8_t> plane;
  readPlane(input, w, h, plane);
  // Differences are taken on brightness, so densities 0, 100, 200 in a row give -200 at the middle
  // pixel and, with one neighbour, -100 at the first.
  auto b = [&](int x, int y) { return 255 - int(plane[size_t(y) * size_t(w) + size_t(x)]); };
  UCVOffscreenAutoLock lock(input, 0);
  for (int by = 0; by < h; by += kBlock)
    for (int bx = 0; bx < w; bx += kBlock) {
      if (skipEmpty && !input->GetBlockExist(bx, by)) continue;
      const int x1 = std::min(bx + kBlock, w), y1 = std::min(by + kBlock, h);
      for (int y = by; y < y1; ++y)
        for (int x = bx; x < x1; ++x) {
          const size_t at = size_t(y) * size_t(w) + size_t(x);
          if (w > 1)
            gx[at] = static_cast<int16_t>(x == 0 ? b(x + 1, y) - b(x, y)
                                          : x == w - 1 ? b(x, y) - b(x - 1, y)
                                                       : b(x + 1, y) - b(x - 1, y));
          if (h > 1)
            gy[at] = static_cast<int16_t>(y == 0 ? b(x, y + 1) - b(x, y)
                                          : y == h - 1 ? b(x, y) - b(x, y - 1)
                                                       : b(x, y + 1) - b(x, y - 1));
        }
    }
}

void CFilter2DLT::GradientMagnitude(std::vector<int16_t> &magnitude, const std::vector<int16_t> &gx,
                                    const std::vector<int16_t> &gy) {
  magnitude.resize(gx.size());
  for (size_t i = 0; i < gx.size(); ++i) {
    const double x = gx[i], y = gy[i];
    // Rounded to the nearest whole number. Both parts stay within 255 either way, so the largest
    // magnitude is 361 and fits 16 bits.
    magnitude[i] = static_cast<int16_t>(std::floor(std::sqrt(x * x + y * y) + 0.5));
  }
}

void CFilter2DLT::SuppressNonMaxima(std::vector<uint8_t> &out, const std::vector<int16_t> &E,
                                    const std::vector<int16_t> &C, const std::vector<int16_t> &D, int w, int h) {
  out.assign(size_t(w) * size_t(h), 0);
  auto e = [&](int x, int y) { return double(E[size_t(y) * size_t(w) + size_t(x)]); };
  // Column and row 0 and the last two columns and rows stay 0, which keeps the neighbour reads
  // inside and gives MarkPromoted the blank border it needs.
  for (int y = 1; y <= h - 3; ++y)
    for (int x = 1; x <= w - 3; ++x) {
      const size_t at = size_t(y) * size_t(w) + size_t(x);
      const double m = E[at];
      if (m == 0) continue;
      const int gx = C[at], gy = D[at];
      const double X = -gx / m, Y = gy / m;
      double M1 = 0, M2 = 0;
      // One formula per case, the second neighbour pair taken opposite the first.
      auto both = [&](auto formula, double z1, double z2, double z1b, double z2b) {
        M1 = formula(z1, z2);
        M2 = formula(z1b, z2b);
      };
      // The signs and the larger part of the gradient choose the neighbours on its line. With gx
      // 100, gy 0, m 100 and neighbours 60 and 80, M1 is -40 and M2 -20: a peak. A left neighbour
      // of 120 makes M1 +20 and drops the pixel.
      if (gx >= 0 && gy >= 0) {
        if (gx >= gy)
          both([&](double z1, double z2) { return (m - z1) * X + (z2 - z1) * Y; }, e(x - 1, y), e(x - 1, y - 1),
               e(x + 1, y), e(x + 1, y + 1));
        else
          both([&](double z1, double z2) { return (z1 - z2) * X + (z1 - m) * Y; }, e(x, y - 1), e(x - 1, y - 1),
               e(x, y + 1), e(x + 1, y + 1));
      } else if (gx >= 0) {
        if (gx >= -gy)
          both([&](double z1, double z2) { return (m - z1) * X + (z1 - z2) * Y; }, e(x - 1, y), e(x - 1, y + 1),
               e(x + 1, y), e(x + 1, y - 1));
        else
          both([&](double z1, double z2) { return (z1 - z2) * X + (m - z1) * Y; }, e(x, y + 1), e(x - 1, y + 1),
               e(x, y - 1), e(x + 1, y - 1));
      } else if (gy >= 0) {
        if (-gx >= gy)
          both([&](double z1, double z2) { return (z1 - m) * X + (z2 - z1) * Y; }, e(x + 1, y), e(x + 1, y - 1),
               e(x - 1, y), e(x - 1, y + 1));
        else
          both([&](double z1, double z2) { return (z2 - z1) * X + (z1 - m) * Y; }, e(x, y - 1), e(x + 1, y - 1),
               e(x, y + 1), e(x - 1, y + 1));
      } else {
        if (-gy < -gx)
          both([&](double z1, double z2) { return (z1 - m) * X + (z1 - z2) * Y; }, e(x + 1, y), e(x + 1, y + 1),
               e(x - 1, y), e(x - 1, y - 1));
        else
          both([&](double z1, double z2) { return (z2 - z1) * X + (m - z1) * Y; }, e(x, y + 1), e(x + 1, y + 1),
               e(x, y - 1), e(x - 1, y - 1));
      }
      // The tie rule is one-sided: M2 at 0 drops the pixel while M1 at 0 keeps it, so of two equal
      // neighbours across an edge one remains and the line stays thin.
      out[at] = (M1 > 0 || M2 > 0 || M2 == 0) ? 0 : 128;
    }
}

// An explicit stack replaces recursion; y is pushed last and so popped first. A pixel turns 255
// before it is pushed, so it enters once. Neighbours are read without a range check, which relies
// on Hysteresis having blanked the border of B.
void CFilter2DLT::FollowEdges(std::vector<uint8_t> &B, const std::vector<int16_t> &E, int w, int x0, int y0, int low,
                              std::vector<int32_t> &stack) {
  static constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1}, kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};
  stack.clear();
  stack.push_back(x0), stack.push_back(y0);
  while (!stack.empty()) {
    const int y = stack.back();
    stack.pop_back();
    const int x = stack.back();
    stack.pop_back();
    for (int k = 0; k < 8; ++k) {
      const size_t at = size_t(y + kDy[k]) * size_t(w) + size_t(x + kDx[k]);
      if (B[at] == 128 && E[at] > low) {
        B[at] = 255;
        stack.push_back(x + kDx[k]), stack.push_back(y + kDy[k]);
      }
    }
  }
}

void CFilter2DLT::Hysteresis(std::vector<uint8_t> &B, const std::vector<uint8_t> &A, const std::vector<int16_t> &E,
                             int w, int h, double lowRatio, double highRatio, int *lowOut, int *highOut) {
  B = A;
  for (int y = 0; y < h; ++y) B[size_t(y) * size_t(w)] = B[size_t(y) * size_t(w) + size_t(w - 1)] = 0;
  for (int x = 0; x < w; ++x) B[size_t(x)] = B[size_t(h - 1) * size_t(w) + size_t(x)] = 0;
  // Histogram of candidate magnitudes, from which the high threshold is taken as a share of the
  // candidates. With magnitude 20 five times, 40 three times and 90 twice and a ratio of 0.7,
  // seven are wanted: 5 at 20, 8 at 40, so high is 40; a low ratio of 0.4 gives low 16.
  std::vector<int32_t> counter(32768, 0);
  for (size_t i = 0; i < B.size(); ++i)
    if (B[i] == 128) ++counter[size_t(std::clamp<int>(E[i], 0, 32767))];
  int64_t n = 0;
  int top = 0;
  for (int i = 1; i < 32768; ++i) {
    n += counter[size_t(i)];
    if (counter[size_t(i)]) top = i;
  }
  const int64_t highCount = static_cast<int64_t>(std::min(double(n) * highRatio + 0.5, 1e15));
  int r = 1;
  int64_t s = counter[1];
  while (r < top - 1 && s < highCount) s += counter[size_t(++r)];
  const int high = r;
  const int low = static_cast<int>(std::min(high * lowRatio + 0.5, 1e9));
  if (lowOut) *lowOut = low;
  if (highOut) *highOut = high;
  std::vector<int32_t> stack;
  stack.reserve(512);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const size_t at = size_t(y) * size_t(w) + size_t(x);
      // Seeds need high or more, followed pixels more than low: in the example the 40s and 90s
      // start lines, and a 20 joins if it touches one.
      if (B[at] == 128 && E[at] >= high) {
        B[at] = 255;
        FollowEdges(B, E, w, x, y, low, stack);
      }
    }
  // Promoted pixels become 0, different from their 128 in A, while weak ones keep 128;
  // MarkPromoted tells them apart by that.
  for (auto &v : B)
    if (v == 255) v = 0;
}

// Lines are where B and A differ. The border cleared in B counts as unchanged because A is 0 there
// too.
void CFilter2DLT::MarkPromoted(std::vector<uint8_t> &B, const std::vector<uint8_t> &A) {
  for (size_t i = 0; i < B.size(); ++i) B[i] = B[i] == A[i] ? 0 : 255;
}

int CFilter2DLT::ExtractEdgeLines(_IMPORT2DLTINFO &info, const UCRect &extent, UCVOffscreen *target) {
  C2DLTFields f(info);
  UCVOffscreen *source = f.sourceImage;
  const int w = extent.Width(), h = extent.Height(), l = extent.left, t = extent.top;
  const double resolution = source->GetResolution();
  LayerPtr A = workLayer(w, h, resolution), B = workLayer(w, h, resolution);
  std::vector<int16_t> gx, gy, magnitude;
  std::vector<uint8_t> candidates, edges;
  LayerPtr F = workLayer(w + l, h + t, resolution);
  UCVOffscreen *a = A->GetOffscreenImage(), *b = B->GetOffscreenImage();
  Step();
  const UCRect all(0, 0, w, h);
  copyDensity(a, 0, 0, source, extent);
  Step();
  CFilterGaussBlur().BlurImage(all, a, a, nullptr, all, finite(f.edgeBlurRadius, 60));
  Step();
  Gradients(gx, gy, a, w, h, f.edgeSkipEmpty);
  Step();
  GradientMagnitude(magnitude, gx, gy);
  Step();
  SuppressNonMaxima(candidates, magnitude, gx, gy, w, h);
  Step();
  Hysteresis(edges, candidates, magnitude, w, h, finite(f.edgeLowRatio, 1e6), finite(f.edgeHighRatio, 1e6));
  Step();
  MarkPromoted(edges, candidates);
  writePlane(b, w, h, edges);
  // Black areas join the edges before smoothing here, so both are smoothed as one drawing. The
  // skipped branches step as often as the run ones, which makes 17 in all, the number Execute
  // announces.
  if (f.blackFill) {
    a->DestroyAllBlock();
    copyDensity(a, 0, 0, source, extent);
    Step();
    ApplyPixelOp(a, a, all, kThreshold, darkestFrom(f.blackLevel));
    Step();
    CombineMax(b, b, a, all);
    Step();
  } else {
    Step(3);
  }
  if (f.smoothLines) {
    ApplyPixelOp(b, b, all, kThreshold, 128);
    Step();
    CLayerEdgeSmoother().Smooth(B.get(), all);
    Step();
  } else {
    Step(2);
  }
  ApplyPixelOp(b, b, all, kThreshold, 128);
  copyDensity(F->GetOffscreenImage(), l, t, b, all);
  Step(2);
  CombineMax(target, target, F->GetOffscreenImage(), extent);
  Step(3);
  return 1;
}

// ---- the conversion

int CFilter2DLT::Execute(_IMPORT2DLTINFO &record, CPageView *view, UCVOffscreen *target) {
  C2DLTFields in(record);
  if (!target || !in.sourceImage) return 0;
  const uint32_t mode = in.convertMode;
  if (mode > 4) return 0;
  const bool lines = mode == 0 || mode == 2;
  int extra = 0;
  if (lines) {
    // The target is cleared over its full size, outside the extent too, since the methods merge by
    // maximum and older ink would win.
    UCVOffscreenAutoLock lock(target, 1);
    target->RectFill(target->GetRect(), 0, 0xFFFFFFFFu);
  } else if (mode == 4) {
    if (clampCount(in.toneBorderCount) == 0) return 0;
    extra = 3 * clampCount(in.toneBorderCount) + 4;
  } else {
    if (clampCount(in.grayStepCount) == 0) return 0;
    extra = 6;
  }
  UCString caption;
  ucGetStringResource()->LoadStringA(caption, kTitle);
  caption += "...";
  progress.Create(extra + (in.lineMethod ? 26 : 17), caption.GetStr());
  pageView = view;
  pageDocument = view ? view->GetPageDocument() : nullptr;

  UCVOffscreen *source = in.sourceImage;
  tagRECT r;
  if (source->GetLockCount() > 0)
    source->GetExtentBlock(r);
  else
    source->GetExtentRect(r, nullptr);
  const UCRect extent = UCRect(r) & source->GetRect();
  if (extent.Width() <= 0 || extent.Height() <= 0) return 0;

  // The lists are reversed and the ratios divided on this copy, so the caller's record keeps its
  // values and can be run again.
  auto work = std::make_unique<_IMPORT2DLTINFO>();
  QV2DLTLayerInfo::CopyMembers(*work, record, 0);
  C2DLTFields f(*work);

  if (!lines) {
    // On the density scale, densest last, each list closed by 255.
    const int n = clampCount(in.toneBorderCount), m = clampCount(in.grayStepCount);
    // Reading from the caller's record while writing the copy lets the reversal go without a
    // buffer. Borders 100, 200 become 55, 155 and the closing 255, and the percentages are
    // reversed with them.
    for (int i = 0; i < n; ++i) {
      f.toneBorder[i] = 255 - in.toneBorder[n - 1 - i];
      f.tonePercent[i] = in.tonePercent[n - 1 - i];
    }
    f.toneBorder[n] = 255, f.tonePercent[n] = 0;
    f.toneBorderCount = f.toneCount = n + 1;
    for (int j = 0; j < m; ++j) f.grayStep[j] = 255 - in.grayStep[m - 1 - j];
    f.grayStep[m] = 255;
    f.grayStepCount = m + 1;
    return RenderToneLevels(*work, extent, target);
  }

  // Declared out here because the work record points at this image until the chosen method has
  // finished.
  ImagePtr posterized;
  if (f.preposterize) {
    CLayerFilterApply apply(1);
    apply.ignoreSelection = 1;
    apply.filterData.Init();
    apply.filterData.posterize = f.preposterizeLevels;
    UCLookUpTable table;
    table.Create(1);
    apply.MakePosterizeTable(table);
    posterized.reset(target->CreateSameSizeOffscr());
    if (!posterized) ucThrowError(8);
    apply.ApplyLookUpTable(posterized.get(), 0, 0, target->GetWidth(), target->GetHeight(), source, 0, 0, table, 0);
    f.sourceImage = posterized.get();
  }
  int done;
  if (f.lineMethod) {
    done = ExtractMaskLines(*work, extent, target);
  } else {
    // The edge ratios are held in tenths: 7 becomes the 0.7 that Hysteresis works with.
    f.edgeLowRatio /= 10;
    f.edgeHighRatio /= 10;
    done = ExtractEdgeLines(*work, extent, target);
  }
  return done ? 1 : 0;
}
