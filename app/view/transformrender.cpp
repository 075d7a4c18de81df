/*
 * Resamples layer images, distortion maps, selection masks and vector strokes from the frame's
 * starting corners to its current ones. TransformLayer puts back what stays behind, fills a
 * request and hands it to RenderRaster, which tries a block copy in RenderFast and falls back to
 * per-pixel inverse mapping in RenderGeneral. The floating preview renders in time slices:
 * ContinuePreview runs one, keeps the block reached in the progressive state and sets a timer for
 * the next. Pixels and page coordinates relate as page = (pixel + offset) * scale.
 * TransformSelection writes mask 1, which TransformLayer reads to limit its writes.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "app/view/pageview.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "app/view/transformmesh.h"
#include "app/windows/pagedochandler.h"
#include "common/geometry/ulgeometry.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/uccursor.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvec4operation.h"
#include "core/vector/qvvec4transform.h"
#include "platform/win/winuser.h"

namespace {

// Absorbs floating-point error before a truncation: a solved coordinate of 2.999995 plus the nudge
// truncates to 3, where the bare value would give 2 and pick the pixel beside the right one.
constexpr double kNudge = 0.00001;
constexpr double kNearest = 0.50001;
// Milliseconds a timed RenderGeneral call may run before it stops between two blocks and leaves
// the rest to the next call.
constexpr uint32_t kSliceMs = 100;

// Lets a unique_ptr free an offscreen through DeleteOffscreen, so the image RenderFast sets aside
// is released even if a copy throws.
struct ImageDeleter {
  void operator()(UCVOffscreen *i) const { UCVOffscreen::DeleteOffscreen(i); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// Integer position and fraction of one axis; the edges and beyond take the edge pixel.
[[gnu::always_inline]] inline void AxisPosition(double v, int lo, int hi, int &i, double &f) {
  if (v <= lo) {
    i = lo, f = 0;
  } else if (v >= hi - 1) {
    i = hi - 1, f = 0;
  } else {
    // 4.25 gives i = 4 and f = 0.25. Just below an integer f comes out slightly negative: 4.999995
    // gives i = 5 and f = -0.000005, so callers that test f != 0 still fetch the next neighbour,
    // with a negligible weight.
    i = static_cast<int>(v + kNudge);
    f = v - i;
  }
}

// The raw bytes of a source pixel, or null where its block has no storage.
inline const unsigned char *At(UCVOffscreen *image, int x, int y) {
  image->MoveCursor(x, y);
  return image->GetCurrentAddress();
}

// A pixel without storage reads as 0, which has alpha 0 and so counts as transparent.
inline uint32_t Load32(const unsigned char *p) {
  uint32_t v = 0;
  if (p) std::memcpy(&v, p, 4);
  return v;
}

// The four neighbours (ix, iy), (ix + 1, iy), (ix, iy + 1), (ix + 1, iy + 1) as native values, those not
// needed left 0. Neighbours in the same block are read beside the first (even past the image's edge, in
// the block's margin), so one block lookup serves most pixels; at give a pixel's bytes or null.
template <int Bytes, class At>
void FetchQuad(At &&at, int rb, int ix, int iy, bool needX, bool needY, uint32_t v[4]) {
  auto load = [](const unsigned char *p) {
    uint32_t x = 0;
    // With Bytes = 1 the byte lands in the low end of the zeroed word, which is its numeric value
    // on a little-endian machine only.
    if (p) std::memcpy(&x, p, Bytes);
    return x;
  };
  v[1] = v[2] = v[3] = 0;
  const unsigned char *p = at(ix, iy);
  // The mask gives the place inside the block because kBlockSize is a power of two. In the last
  // column or row of a block the next pixel lies in another block and can't be reached by pointer
  // arithmetic from p.
  const bool inX = (ix & (UCVOffscreen::kBlockSize - 1)) != UCVOffscreen::kBlockSize - 1;
  const bool inY = (iy & (UCVOffscreen::kBlockSize - 1)) != UCVOffscreen::kBlockSize - 1;
  v[0] = load(p);
  // A null p means the whole block has no storage, so its other pixels read as 0 without a lookup.
  if (needX && inX) v[1] = load(p ? p + Bytes : nullptr);
  if (needY && inY) v[2] = load(p ? p + rb : nullptr);
  if (needX && needY && inX && inY) v[3] = load(p ? p + rb + Bytes : nullptr);
  // The reads through p are finished before at is called again, so p need not stay valid once the
  // source moves to another block. The diagonal neighbour needs its own lookup if it leaves the
  // block on either axis.
  if (needX && !inX) v[1] = load(at(ix + 1, iy));
  if (needY && !inY) v[2] = load(at(ix, iy + 1));
  if (needX && needY && !(inX && inY)) v[3] = load(at(ix + 1, iy + 1));
}

// Source pixels read straight from the blocks' memory: a block is locked when first read and held
// until Release, not once per pixel.
class SourceBlocks {
 public:
  explicit SourceBlocks(UCVOffscreen *image)
      : pins_(image), width_(image->GetWidth()), height_(image->GetHeight()), rowBytes_(image->GetBlockRowBytes()),
        bytes_(image->GetBitCount() / 8) {}
  // Answers the address of a pixel, or null outside the image or in a block without storage. The
  // last block's base is cached, null included, so a run of pixels in one block costs one lookup.
  // The starting index -1 can't match, since negative coordinates are turned away first.
  const unsigned char *operator()(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return nullptr;
    const int bx = x >> UCVOffscreen::kBlockShift, by = y >> UCVOffscreen::kBlockShift;
    if (bx != blockX_ || by != blockY_) {
      base_ = pins_.Address(bx << UCVOffscreen::kBlockShift, by << UCVOffscreen::kBlockShift);
      blockX_ = bx, blockY_ = by;
    }
    if (!base_) return nullptr;
    constexpr int m = UCVOffscreen::kBlockSize - 1;
    return base_ + ptrdiff_t(y & m) * rowBytes_ + ptrdiff_t(x & m) * bytes_;
  }
  int RowBytes() const { return rowBytes_; }
  // The cached index has to go together with the pins: if it stayed, the next read in the same
  // block would use a base address that is no longer held.
  void Release() {
    pins_.Release();
    blockX_ = blockY_ = -1;
    base_ = nullptr;
  }

 private:
  UCVOffscreenBlockPins pins_;
  int width_, height_, rowBytes_, bytes_;
  int blockX_ = -1, blockY_ = -1;
  const unsigned char *base_ = nullptr;
};

// The source read through its cursor.
struct SourceCursor {
  UCVOffscreen *image;
  const unsigned char *operator()(int x, int y) const { return At(image, x, y); }
  int RowBytes() const { return image->GetBlockRowBytes(); }
};

// Source-over of a 32-bit result on the destination, on inverted channels so that transparent white
// adds no colour.
uint32_t Over32(uint32_t s, uint32_t d) {
  const int sa = int(s >> 24), da = int(d >> 24);
  // Full cover: the sums below come back to the source's own channels.
  if (sa == 255) return s;
  // Combined cover of both alphas. Half-opaque black (sa 128) on opaque white (da 255) gives a =
  // 128 + 255 - 128 = 255; each channel has sc = 255 and dc = 0, so num = 128, c = 128 and the
  // stored value is 255 - 128 = 127.
  const int a = sa + da - sa * da / 255;
  // The sum is 0 only when both alphas are 0; leaving here also avoids the division by a below.
  if (a <= 0) return d;
  uint32_t out = uint32_t(std::min(a, 255)) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const int sc = 255 - int((s >> shift) & 255), dc = 255 - int((d >> shift) & 255);
    // The three products are divided by 255 one at a time in integers, so rounding can push the
    // sum slightly off; hence the check for a negative num here and the clamp after the division
    // by a.
    int num = sc * sa / 255 + dc * da / 255 - dc * da / 255 * sa / 255;
    if (num < 0) num = 0;
    int c = num * 255 / a;
    c = std::clamp(c, 0, 255);
    out |= uint32_t(255 - c) << shift;
  }
  return out;
}

// Joins two coverages so that the result is no less than either and stays within 255: 128 over 128
// leaves 127 * 127 / 255 = 63 uncovered and gives 192. The nudge keeps a whole-number quotient
// from truncating one too low.
int Merge8Exact(int d, int v) {
  return 255 - static_cast<int>((255.0 - d) * (255.0 - v) / 255.0 + kNudge);
}

// Integer form of the same union, which Put8 takes when antialiasing is off. The two early answers
// equal what the formula gives for d = 0 and d = 255 and just save the division.
int Merge8Nearest(int d, int v) {
  if (d == 0) return v;
  if (d == 255) return 255;
  return 255 - (255 - d) * (255 - v) / 255;
}

// Where a source point falls: the bilinear corner and fractions, and the nearest pixel.
struct SamplePoint {
  int ix, iy, nx, ny;
  double fx, fy;
};

// Turns a source point into both forms the samplers need. The nearest pixel stays inside the
// range, because AxisPosition gives fraction 0 at the last pixel and a fraction above one half
// only before it. For example 4.5 stays at 4 and 4.6 goes to 5.
[[gnu::always_inline]] inline SamplePoint Locate(double x, double y, int left, int top, int right, int bottom) {
  SamplePoint p;
  AxisPosition(x, left, right, p.ix, p.fx);
  AxisPosition(y, top, bottom, p.iy, p.fy);
  p.nx = p.fx > kNearest ? p.ix + 1 : p.ix;
  p.ny = p.fy > kNearest ? p.iy + 1 : p.iy;
  return p;
}

template <class Source>
uint32_t Sample32(Source &src, const SamplePoint &p, int aa) {
  if (!aa) return Load32(src(p.nx, p.ny));
  const double fx = p.fx, fy = p.fy;
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  uint32_t quad[4];
  // Neighbours with a zero fraction are not fetched: at the image's last column or row the next
  // one does not exist, and on whole coordinates its weight would be 0.
  FetchQuad<4>(src, src.RowBytes(), p.ix, p.iy, fx != 0, fy != 0, quad);
  // Clear neighbours lend no colour; the channels are summed apart, in the neighbours' order.
  double alpha = 0, sumW = 0, c0 = 0, c1 = 0, c2 = 0;
  // Alpha is summed over the full weights, while colour is later divided by sumW, the weight of
  // the non-clear neighbours. Halfway between opaque red and a clear pixel, alpha becomes 127 and
  // the colour stays pure red; dividing by the full weight would darken the rim.
  auto add = [&](uint32_t v, double wk) {
    if (!(v >> 24)) return;
    alpha += double(v >> 24) * wk;
    sumW += wk;
    c0 += double(v & 255) * wk;
    c1 += double((v >> 8) & 255) * wk;
    c2 += double((v >> 16) & 255) * wk;
  };
  add(quad[0], w[0]);
  if (fx != 0) add(quad[1], w[1]);
  if (fy != 0) add(quad[2], w[2]);
  if (fx != 0 && fy != 0) add(quad[3], w[3]);
  // With no visible neighbour the answer is transparent white, which adds no colour to later sums
  // on inverted channels.
  if (sumW == 0) return 0x00FFFFFFu;
  return uint32_t(static_cast<int>(alpha + kNudge)) << 24 | uint32_t(static_cast<int>(c0 / sumW + kNudge)) |
         uint32_t(static_cast<int>(c1 / sumW + kNudge)) << 8 | uint32_t(static_cast<int>(c2 / sumW + kNudge)) << 16;
}

// Unlike Sample32, a neighbour that is empty or has no storage takes part with value 0, so
// coverage fades at a border: 200 beside 0 at fx = 0.25 gives 150.
template <class Source>
int Sample8(Source &src, const SamplePoint &p, int aa) {
  if (!aa) {
    const unsigned char *q = src(p.nx, p.ny);
    return q ? *q : 0;
  }
  const double fx = p.fx, fy = p.fy;
  const double w[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
  uint32_t quad[4];
  FetchQuad<1>(src, src.RowBytes(), p.ix, p.iy, fx != 0, fy != 0, quad);
  double sum = 0;
  sum += double(quad[0]) * w[0];
  if (fx != 0) sum += double(quad[1]) * w[1];
  if (fy != 0) sum += double(quad[2]) * w[2];
  if (fx != 0 && fy != 0) sum += double(quad[3]) * w[3];
  return static_cast<int>(sum + kNudge);
}

// Stores one 32-bit result at q, which must point at four writable bytes; with merge the old pixel
// is read first and lies under the new one.
void Put32(unsigned char *q, uint32_t result, int merge) {
  const uint32_t v = merge ? Over32(result, Load32(q)) : result;
  std::memcpy(q, &v, 4);
}

void Put8(unsigned char *q, int v, int aa, int merge) {
  *q = static_cast<unsigned char>(!merge ? v : aa ? Merge8Exact(*q, v) : Merge8Nearest(*q, v));
}

// One destination block written in its memory; the block is taken on the first write, as a cursor
// write would take it.
class DestinationBlock {
 public:
  explicit DestinationBlock(UCVOffscreen *image) : image_(image) {}
  unsigned char *At(int x, int y) {
    if (!taken_) {
      image_->MoveCursor(x, y);
      base_ = image_->GetBaseAddress();
      left_ = x & ~(UCVOffscreen::kBlockSize - 1), top_ = y & ~(UCVOffscreen::kBlockSize - 1);
      taken_ = true;
    }
    if (!base_) return nullptr;
    return base_ + ptrdiff_t(y - top_) * image_->GetBlockRowBytes() + ptrdiff_t(x - left_) * (image_->GetBitCount() / 8);
  }

 private:
  UCVOffscreen *image_;
  unsigned char *base_ = nullptr;
  int left_ = 0, top_ = 0;
  bool taken_ = false;
};

// Writes a native value over a step x step block from (x, y), cut to the image.
template <class Put>
void ForBlock(UCVOffscreen *dst, int x, int y, int step, Put put) {
  const int r = std::min(x + step, dst->GetWidth()), b = std::min(y + step, dst->GetHeight());
  for (int j = std::max(y, 0); j < b; ++j)
    for (int i = std::max(x, 0); i < r; ++i) {
      dst->MoveCursor(i, j);
      if (unsigned char *p = dst->GetCurrentAddress()) put(p);
    }
}

// Whether four points are an upright rectangle in the frame's corner order.
int IsAxisAligned(const UCPointD *c) {
  const double minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  const double minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  return c[0].x == minX && c[0].y == minY && c[1].x == minX && c[1].y == maxY && c[2].x == maxX && c[2].y == maxY &&
         c[3].x == maxX && c[3].y == minY;
}

// An empty rectangle adds nothing, which is why the changed areas can start as 0, 0, 0, 0 without
// pulling the result towards the origin.
UCRect Union(const UCRect &a, const UCRect &b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return UCRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom));
}

// Each empty outcome becomes the same 0, 0, 0, 0 rectangle, so callers need only IsRectEmpty and
// don't meet negative sizes.
UCRect Intersect(const UCRect &a, const UCRect &b) {
  UCRect r(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom));
  if (r.right <= r.left || r.bottom <= r.top) return UCRect(0, 0, 0, 0);
  return r;
}

uint32_t SystemClock() { return timeGetTime(); }

}  // namespace

// Narrows each row of the area to the part between the frame's edges, so RenderGeneral need not
// solve pixels outside it. With scale 1 and offset 0, a square from 10 to 20 in an area from 0 to
// 30 is crossed at x = 10 and x = 20 on row 12, giving the span 10 to 20 with the right end
// excluded.
void CTransform::RowSpans(const TRANSFORM_RENDER_REQUEST &r, const UCRect &area, std::vector<int> &spanL,
                          std::vector<int> &spanR) {
  const int s = std::max(1, r.scale);
  const int rows = std::max(0, area.bottom - area.top);
  spanL.assign(size_t(rows), area.left);
  spanR.assign(size_t(rows), area.right);
  for (int j = 0; j < rows; ++j) {
    // The edges are in page coordinates, so the row is taken there for the crossing and the result
    // is divided by the scale and moved back by the offset below.
    const double py = double(s) * (area.top + j + r.offset.y);
    const double x0 = double(s) * (area.left + r.offset.x), x1 = double(s) * (area.right + r.offset.x);
    int n = 0;
    double lo = 0, hi = 0;
    for (int e = 0; e < 4; ++e) {
      const UCPointD &a = r.dstCorners[e], &b = r.dstCorners[(e + 1) & 3];
      double out[2];
      if (!ulCrossLinePoint(x0, py, x1, py, a.x, a.y, b.x, b.y, out)) continue;
      const double x = std::trunc(out[0]);
      lo = n ? std::min(lo, x) : x;
      hi = n ? std::max(hi, x) : x;
      ++n;
    }
    // With fewer than two distinct crossings, as on a row touching a corner, the full width set at
    // the start stays in force and the solver decides pixel by pixel.
    if (n >= 2 && lo < hi) {
      spanL[size_t(j)] = std::max(area.left, static_cast<int>(lo) / s - r.offset.x);
      spanR[size_t(j)] = std::min(area.right, static_cast<int>(hi) / s - r.offset.x);
    }
  }
}

int CTransform::IsAxisAlignedFrame() const { return IsAxisAligned(corners); }

// Samples src at (x, y) and writes a step x step square at (dx, dy). Returns 1 if it wrote and 0
// if it left the destination alone, which callers use to grow the changed area. left, top, right
// and bottom bound the source pixels, right and bottom excluded.
int CTransform::SamplePixel(UCVOffscreen *src, UCVOffscreen *dst, double x, double y, int dx, int dy, int left,
                            int top, int right, int bottom, int aa, int merge, int step, int distortion) {
  if (dx < 0 || dy < 0 || dx >= dst->GetWidth() || dy >= dst->GetHeight()) return 0;
  const SamplePoint p = Locate(x, y, left, top, right, bottom);
  const int nx = p.nx, ny = p.ny;
  const int bits = src->GetBitCount();

  if (distortion) {
    src->MoveCursor(nx, ny);
    int16_t sx, sy;
    static_cast<QVDistortionOffscreen *>(src)->GetDistortPixel(sx, sy);
    // The source's vector is added to the one the destination holds, so a zero vector would change
    // nothing. This branch writes a single pixel whatever the step, and looks at neither aa nor
    // merge.
    if (!sx && !sy) return 0;
    dst->MoveCursor(dx, dy);
    auto *d = static_cast<QVDistortionOffscreen *>(dst);
    int16_t ox, oy;
    d->GetDistortPixel(ox, oy);
    d->SetDistortPixelRangeCheck(ox + sx, oy + sy);
    return 1;
  }

  if (!aa && !merge) {
    // Pixels of 1 or 2 bits share a byte, so they go through the colour accessors and not through
    // a byte copy.
    if (bits == 1 || bits == 2) {
      src->MoveCursor(nx, ny);
      if (!src->GetCurrentAddress()) return 0;
      const unsigned char v = bits == 1 ? src->Get1BitColor() : src->Get2BitColor();
      const int r = std::min(dx + step, dst->GetWidth()), b = std::min(dy + step, dst->GetHeight());
      for (int j = dy; j < b; ++j)
        for (int i = dx; i < r; ++i) {
          dst->MoveCursor(i, j);
          if (bits == 1)
            dst->Set1BitColor(v);
          else
            dst->Set2BitColor(v);
        }
      return 1;
    }
    const unsigned char *q = At(src, nx, ny);
    if (!q) return 0;
    const int bytes = bits / 8;
    // The value is held in a local while ForBlock moves the destination cursor and writes, so
    // nothing done there can change it halfway through the square. Four bytes are enough up to 32
    // bits per pixel.
    unsigned char value[4];
    std::memcpy(value, q, size_t(bytes));
    ForBlock(dst, dx, dy, step, [&](unsigned char *q) { std::memcpy(q, value, size_t(bytes)); });
    return 1;
  }

  SourceCursor at{src};
  if (bits == 32) {
    const uint32_t result = Sample32(at, p, aa);
    // A transparent sample would add nothing when merged; returning 0 also keeps it out of the
    // changed area.
    if (merge && !(result >> 24)) return 0;
    ForBlock(dst, dx, dy, step, [&](unsigned char *q) { Put32(q, result, merge); });
    return 1;
  }

  if (bits == 8) {
    const int v = Sample8(at, p, aa);
    if (merge && v == 0) return 0;
    ForBlock(dst, dx, dy, step, [&](unsigned char *q) { Put8(q, v, aa, merge); });
    return 1;
  }

  // These depths have no partial cover to blend, so antialiasing still takes the nearest pixel,
  // and merging means that a zero sample leaves the old pixel while any other value replaces it.
  if (bits == 1 || bits == 2) {
    src->MoveCursor(nx, ny);
    if (!src->GetCurrentAddress()) return 0;
    const unsigned char v = bits == 1 ? src->Get1BitColor() : src->Get2BitColor();
    if (merge && v == 0) return 0;
    const int r = std::min(dx + step, dst->GetWidth()), b = std::min(dy + step, dst->GetHeight());
    for (int j = dy; j < b; ++j)
      for (int i = dx; i < r; ++i) {
        dst->MoveCursor(i, j);
        if (bits == 1)
          dst->Set1BitColor(v);
        else
          dst->Set2BitColor(v);
      }
    return 1;
  }
  return 0;
}

// The solver is set up from the current corners to the starting ones, because rendering walks the
// destination and asks where each pixel came from. The corner order must match in both arrays.
void CTransform::InitSolver(_RESOLVETRANSFORMINFO &info) const {
  tagPOINTD dst[4], src[4];
  for (int i = 0; i < 4; ++i) {
    dst[i] = tagPOINTD{corners[i].x, corners[i].y};
    src[i] = tagPOINTD{beginCorners[i].x, beginCorners[i].y};
  }
  qvInitResolveTransform(&info, dst, src);
}

// Sets the geometry only: source offset, merging, mask, distortion and block progress are left for
// the caller to set. box is in page coordinates, while offset is in destination pixels; with scale
// 2 and offset 10, pixel 5 stands at page 30.
void CTransform::FillRequest(TRANSFORM_RENDER_REQUEST &r, UCVOffscreen *source, UCVOffscreen *destination, int scale,
                             const UCPoint &offset, const UCRect &box) const {
  r.source = source;
  r.destination = destination;
  for (int i = 0; i < 4; ++i) {
    r.dstCorners[i] = corners[i];
    r.srcCorners[i] = beginCorners[i];
  }
  r.left = box.left, r.top = box.top, r.right = box.right, r.bottom = box.bottom;
  r.scale = scale;
  r.srcLeft = beginRect.left, r.srcTop = beginRect.top, r.srcRight = beginRect.right, r.srcBottom = beginRect.bottom;
  r.offset = offset;
  InitSolver(r.solver);
  r.perspective = perspectiveMode;
  r.antiAlias = antiAlias;
}

void CTransform::RenderRaster(TRANSFORM_RENDER_REQUEST &r) {
  if (!r.source || !r.destination) return;
  // A block index other than -1 asks for time slices, which RenderFast can't do since it draws
  // everything in one go.
  const int immediate = !r.blockIndex || *r.blockIndex == -1;
  // RenderFast does not look at r.mask, hence the condition that the selection is rectangular.
  // Where it answers 0 it has written nothing, so RenderGeneral starts from an untouched
  // destination.
  if (selectionRectangular && IsAxisAligned(r.dstCorners) && immediate && !r.reducedResolution && RenderFast(r)) return;
  RenderGeneral(r);
}

// Handles an upright frame with whole-block operations: a plain copy at unchanged size, or an area
// reduction when strongly shrunk. Returns 0 for the cases it declines, and 1 when the request is
// done, including when nothing falls inside the destination.
int CTransform::RenderFast(TRANSFORM_RENDER_REQUEST &r) {
  const int s = std::max(1, r.scale);
  UCVOffscreen *dst = r.destination, *src = r.source;
  // The frame's own extent: the box reaches one pixel past it, which must neither count in the ratios nor
  // take a column or row beyond the source.
  const UCPointD *dc = r.dstCorners;
  const UCRect frame(static_cast<int>(dc[0].x), static_cast<int>(dc[0].y), static_cast<int>(dc[2].x),
                     static_cast<int>(dc[2].y));
  const UCRect box(std::max(r.left, frame.left), std::max(r.top, frame.top), std::min(r.right, frame.right),
                   std::min(r.bottom, frame.bottom));
  const UCRect area = Intersect(UCRect(box.left / s - r.offset.x, box.top / s - r.offset.y,
                                       box.right / s - r.offset.x, box.bottom / s - r.offset.y),
                                dst->GetRect());
  const double sw = r.srcCorners[3].x - r.srcCorners[0].x, sh = r.srcCorners[1].y - r.srcCorners[0].y;
  // A source without width or height gives no ratio to divide by; the general path takes it.
  if (sw == 0 || sh == 0) return 0;
  const double rx = (dc[3].x - dc[0].x) / sw, ry = (dc[1].y - dc[0].y) / sh;
  const UCRect srcRect(r.srcLeft, r.srcTop, r.srcRight, r.srcBottom);
  if (area.IsRectEmpty()) return 1;
  const int dw = area.right - area.left, dh = area.bottom - area.top;

  // Puts back what the destination held under the new content.
  auto withMerge = [&](auto write) {
    if (!r.merge) {
      write();
      return;
    }
    // Sets aside just the area to be written, clears it, lets write fill it as if no merge were
    // asked for, then copies the old content back. The area is known not to be empty here, so the
    // temporary image has a real size.
    ImagePtr aside(UCVOffscreen::CreateOffscreen(dst->GetBitCount()));
    aside->Create(dst->GetVirtualMemory(), dw, dh, dst->GetResolution());
    aside->CommonCopy(0, 0, dw, dh, dst, area.left, area.top, 1, 0, 0);
    dst->ClrRect(area);
    write();
    dst->CommonCopy(area.left, area.top, dw, dh, aside.get(), 0, 0, 0, 1, 0);
  };

  if (rx != 1 || ry != 1) {
    // 400 source pixels on 100 give a ratio of 0.25 and are averaged by area, since four bilinear
    // neighbours would skip most of them. At 300 pixels the ratio is 0.75 and the general path
    // does the sampling.
    if (r.distortion || !r.antiAlias || !(rx < 0.5 || ry < 0.5) || dst->GetBitCount() <= 7) return 0;
    double u0, v0, u1, v1;
    // The solver answers here as fractions of the source rectangle, scaled by its width and height
    // below. If a corner can't be solved, 0 or 1 stands in, which means that end of the source.
    if (!qvResolveTransformEquation(&r.solver, (area.left + r.offset.x) * s, (area.top + r.offset.y) * s, &u0, &v0, 1))
      u0 = v0 = 0;
    if (!qvResolveTransformEquation(&r.solver, (area.right + r.offset.x) * s, (area.bottom + r.offset.y) * s, &u1, &v1,
                                    1))
      u1 = v1 = 1;
    const double x0 = srcRect.left + u0 * srcRect.Width(), y0 = srcRect.top + v0 * srcRect.Height();
    const double x1 = srcRect.left + u1 * srcRect.Width(), y1 = srcRect.top + v1 * srcRect.Height();
    const UCPoint so = r.srcOffset;
    const int sx = static_cast<int>(x0) / s - so.x, sy = static_cast<int>(y0) / s - so.y;
    const int ex = static_cast<int>(x1) / s - so.x, ey = static_cast<int>(y1) / s - so.y;
    withMerge([&] {
      dst->ChangeResolution2(area.left, area.top, dw, dh, src, sx, sy, ex - sx, ey - sy,
                             UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    });
  } else {
    double px, py;
    const tagRECTD bounds{srcRect.left - kNudge, srcRect.top - kNudge, srcRect.right + kNudge, srcRect.bottom + kNudge};
    if (!qvResolveTransformEquation3(&r.solver, nullptr, (area.left + r.offset.x) * s, (area.top + r.offset.y) * s,
                                     &px, &py, &srcRect, &bounds))
      return 0;
    // At unchanged size one solved corner places the whole copy, so an error there would shift
    // every pixel. A result of 39.999999 is nudged over 40 before the floor and gives 40, not 39.
    const int sx = static_cast<int>(std::floor(px + kNudge)) / s - r.srcOffset.x;
    const int sy = static_cast<int>(std::floor(py + kNudge)) / s - r.srcOffset.y;
    if (r.distortion) {
      static_cast<QVDistortionOffscreen *>(dst)->MergeCopy(area.left, area.top, dw, dh,
                                                           static_cast<QVDistortionOffscreen *>(src), sx, sy);
    } else {
      withMerge([&] { dst->CommonCopy(area.left, area.top, dw, dh, src, sx, sy, r.merge ? 0 : 1, 0, 0); });
    }
  }
  if (r.changed) *r.changed = Union(*r.changed, area);
  return 1;
}

// Visits the destination block by block, solves each pixel back into the source and samples there.
// A request with a block index may return early, leaving in blockIndex and passFlag where to go
// on; otherwise the call finishes the area.
void CTransform::RenderGeneral(TRANSFORM_RENDER_REQUEST &r) {
  const int s = std::max(1, r.scale);
  UCVOffscreen *dst = r.destination, *src = r.source;
  _PERSINFO pers{};
  _PERSINFO *persPtr = nullptr;
  if (!r.solver.projective) {
    tagPOINTD q[4];
    for (int i = 0; i < 4; ++i) q[i] = tagPOINTD{r.dstCorners[i].x, r.dstCorners[i].y};
    qvInitPersInfo(&pers, q, r.perspective);
    persPtr = &pers;
  }
  const UCRect srcRect(r.srcLeft, r.srcTop, r.srcRight, r.srcBottom);
  // Wider than the source by the nudge on each side, so that a pixel on the frame's border is not
  // dropped because rounding put it a hair outside.
  const tagRECTD bounds{srcRect.left - kNudge, srcRect.top - kNudge, srcRect.right + kNudge, srcRect.bottom + kNudge};
  const UCRect area = Intersect(UCRect(r.left / s - r.offset.x, r.top / s - r.offset.y, r.right / s - r.offset.x,
                                       r.bottom / s - r.offset.y),
                                dst->GetRect());
  if (r.reducedResolution > 0 && r.reducedResolution < dst->GetResolution() && (!r.blockIndex || *r.blockIndex == -1)) {
    RenderReducedCopy(r, area, persPtr, bounds);
    return;
  }
  auto finish = [&] {
    // -1 is the sign of completion that ContinuePreview looks for. It must also be set when there
    // is nothing to draw, or the preview would stay pending.
    if (r.blockIndex) *r.blockIndex = -1;
    if (r.passFlag) *r.passFlag = 0;
  };
  if (area.IsRectEmpty()) {
    finish();
    return;
  }

  std::vector<int> spanL, spanR;
  RowSpans(r, area, spanL, spanR);

  int step = 1;
  if (view && r.passFlag && *r.passFlag == 1) {
    const double zoom = view->GetScale();
    // The coarse pass draws squares about as large as one screen pixel. At zoom 0.25 that is 4
    // page pixels, and with scale 2 it is 2 destination pixels; at zoom above 0.5 the step is 1
    // and there is no separate coarse pass.
    step = zoom <= 0.125 ? 8 : zoom <= 0.25 ? 4 : zoom <= 0.5 ? 2 : 1;
    step = std::max(1, step / s);
  }

  UCTArray<tagRECT> blocks;
  dst->GetBlockArea(area, blocks, 1);
  const int count = blocks.GetSize();
  int first = r.blockIndex ? *r.blockIndex : -1;
  // Resumes at the stored block; an index outside the list, such as one past its end, starts again
  // from the first block.
  if (first < 0 || first >= count) first = 0;
  const int timed = r.blockIndex && *r.blockIndex != -1 && view;
  uint32_t (*clock)() = clockProc ? clockProc : SystemClock;
  const uint32_t start = clock();
  // The frame is mirrored when its bottom edge runs leftwards from corner 1 to corner 2, or its
  // left edge upwards from corner 0 to corner 1.
  const int mirrorX = r.dstCorners[2].x - r.dstCorners[1].x <= 0, mirrorY = r.dstCorners[1].y - r.dstCorners[0].y <= 0;
  const int srcW = src->GetWidth(), srcH = src->GetHeight();

  UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
  UCVOffscreenAutoLock ml;
  if (r.mask) ml.Lock(r.mask, 0);
  // Full-step 8- and 32-bit sampling reads and writes the blocks' memory instead of moving the cursors.
  const int bits = src->GetBitCount();
  // The sampling through memory needs equal depths of whole bytes and two separate images, because
  // source blocks stay pinned while the destination is written.
  const int direct = !r.distortion && src != dst && (bits == 8 || bits == 32) && dst->GetBitCount() == bits;
  const int aa = r.antiAlias, merge = r.merge;
  SourceBlocks in(src);
  DestinationBlock out(dst);
  // Counterpart of SamplePixel for step 1. Both must give the same pixel for the same input, since
  // the coarse pass and other formats still go through SamplePixel.
  auto sampleDirect = [&](double px, double py, int x, int y) {
    const SamplePoint p = Locate(px, py, 0, 0, srcW, srcH);
    if (!aa && !merge) {
      const unsigned char *v = in(p.nx, p.ny);
      if (!v) return 0;
      if (unsigned char *q = out.At(x, y)) std::memcpy(q, v, size_t(bits / 8));
      return 1;
    }
    if (bits == 32) {
      const uint32_t v = Sample32(in, p, aa);
      if (merge && !(v >> 24)) return 0;
      if (unsigned char *q = out.At(x, y)) Put32(q, v, merge);
      return 1;
    }
    const int v = Sample8(in, p, aa);
    if (merge && v == 0) return 0;
    if (unsigned char *q = out.At(x, y)) Put8(q, v, aa, merge);
    return 1;
  };
  for (;;) {
    for (int b = first; b < count; ++b) {
      // Unsigned subtraction stays right when the millisecond counter wraps: from 0xFFFFFFF0 to
      // 0x20 is 48. Block b is not drawn yet, so it is the one to resume at, and passFlag records
      // which pass it belongs to. The last block is exempt, since stopping just before it would
      // cost another timer round.
      if (timed && b != count - 1 && clock() - start > kSliceMs) {
        *r.blockIndex = b;
        if (r.passFlag) *r.passFlag = step > 1;
        return;
      }
      const tagRECT piece = blocks.GetAt(b);
      int written = 0;
      for (int y = piece.top; y < piece.bottom; y += step) {
        const int j = y - area.top;
        int x0 = std::max<int>(piece.left, spanL[size_t(j)]);
        const int x1 = std::min<int>(piece.right, spanR[size_t(j)]);
        // Rounds the start up to the grid counted from the block's left edge, so squares of
        // successive rows line up. With piece.left 0, x0 5 and step 4 the first square starts at
        // 8.
        if (step > 1) x0 = piece.left + (x0 - piece.left + step - 1) / step * step;
        int my = 0;
        if (r.mask) {
          my = (y + r.offset.y) * s - r.maskOffset.y;
          if (my < 0 || my >= r.mask->GetHeight()) continue;
        }
        for (int x = x0; x < x1; x += step) {
          if (r.mask) {
            const int mx = (x + r.offset.x) * s - r.maskOffset.x;
            if (mx < 0 || mx >= r.mask->GetWidth()) break;
            r.mask->MoveCursor(mx, my);
            // A mask pixel that is zero or has no storage lies outside the selection, and the
            // destination keeps what it had.
            if (!r.mask->GetCurrentAddress() || r.mask->GetColor() == 0) continue;
          }
          double sx, sy;
          if (!qvResolveTransformEquation3(&r.solver, persPtr, (x + r.offset.x) * s, (y + r.offset.y) * s, &sx, &sy,
                                           &srcRect, &bounds))
            continue;
          // A pixel is named by its left edge, which a mirror maps to the right edge of its source
          // pixel. For a source from 0 to 10 mirrored in place, pixel 0 solves to 10 and must read
          // 9, and pixel 9 solves to 1 and must read 0. The same holds for rows.
          if (mirrorX) sx -= 1;
          if (mirrorY) sy -= 1;
          // Dividing by 1 gives the same double.
          if (s != 1) sx /= s, sy /= s;
          if (step == 1 && direct)
            written |= sampleDirect(sx - r.srcOffset.x, sy - r.srcOffset.y, x, y);
          else
            written |= SamplePixel(src, dst, sx - r.srcOffset.x, sy - r.srcOffset.y, x, y, 0, 0, srcW, srcH,
                                   r.antiAlias, r.merge, step, r.distortion);
        }
      }
      // The next piece lies in another destination block, so the old base address must not be used
      // again. Releasing the source pins here limits how many blocks are held at one time.
      if (step == 1 && direct) {
        in.Release();
        out = DestinationBlock(dst);
      }
      // Counts the whole block once any pixel in it was written, which may report more than
      // changed but not less.
      if (written && r.changed)
        *r.changed = Union(*r.changed, UCRect(piece.left, piece.top, piece.right, piece.bottom));
    }
    if (step < 2) break;
    // The fine pass writes every pixel again; merged results must not land twice.
    if (r.merge) dst->ClrRect(area);
    step = 1;
    first = 0;
  }
  finish();
}

// Renders into a new, smaller image and leaves the destination untouched. It is not freed here but
// handed over through r.reduced, and r.changed counts in its pixels, not in the destination's.
void CTransform::RenderReducedCopy(TRANSFORM_RENDER_REQUEST &r, const UCRect &area, _PERSINFO *pers,
                                   const tagRECTD &bounds) {
  const int s = std::max(1, r.scale);
  UCVOffscreen *dst = r.destination, *src = r.source;
  const double res = dst->GetResolution(), f = r.reducedResolution / res;
  UCVOffscreen *out = UCVOffscreen::CreateOffscreen(dst->GetBitCount());
  out->Create(dst->GetVirtualMemory(), std::max(1, static_cast<int>(std::lround(dst->GetWidth() * f))),
              std::max(1, static_cast<int>(std::lround(dst->GetHeight() * f))), r.reducedResolution);
  const UCRect srcRect(r.srcLeft, r.srcTop, r.srcRight, r.srcBottom);
  const int mirrorX = r.dstCorners[2].x - r.dstCorners[1].x <= 0, mirrorY = r.dstCorners[1].y - r.dstCorners[0].y <= 0;
  UCVOffscreenAutoLock ol(out, 1), sl(src, 0);
  int lastRow = INT32_MIN;
  const int top = (area.top + r.offset.y) * s, bottom = (area.bottom - 1 + r.offset.y) * s;
  const int left = (area.left + r.offset.x) * s, right = (area.right - 1 + r.offset.x) * s;
  for (int py = top; py <= bottom; py += s) {
    const int row = static_cast<int>(std::lround((py / s - r.offset.y) * f));
    // Several destination rows round to one output row, and the first of them supplies it. From
    // 600 to 150 dpi f is 0.25: rows 0 and 1 round to 0, rows 2 to 5 to 1, so output row 1 is read
    // from row 2. Columns work the same way.
    if (row == lastRow || row < 0 || row >= out->GetHeight()) continue;
    lastRow = row;
    int lastCol = INT32_MIN;
    for (int px = left; px <= right; px += s) {
      const int col = static_cast<int>(std::lround((px / s - r.offset.x) * f));
      if (col == lastCol || col < 0 || col >= out->GetWidth()) continue;
      lastCol = col;
      if (r.mask) {
        r.mask->MoveCursor(px - r.maskOffset.x, py - r.maskOffset.y);
        if (!r.mask->GetCurrentAddress() || r.mask->GetColor() == 0) continue;
      }
      double sx, sy;
      if (!qvResolveTransformEquation3(&r.solver, pers, px, py, &sx, &sy, &srcRect, &bounds)) continue;
      if (mirrorX) sx -= 1;
      if (mirrorY) sy -= 1;
      if (SamplePixel(src, out, sx / s - r.srcOffset.x, sy / s - r.srcOffset.y, col, row, 0, 0, src->GetWidth(),
                      src->GetHeight(), r.antiAlias, r.merge, 1, r.distortion) &&
          r.changed)
        *r.changed = Union(*r.changed, UCRect(col, row, col + 1, row + 1));
    }
  }
  if (r.blockIndex) *r.blockIndex = -1;
  r.reduced = out;
}

// Runs one slice of the preview and asks for a redraw of what it changed. Returns 0 if there is no
// image to render, else 1, whether or not work remains.
int CTransform::ContinuePreview(PROGRESSIVE_STATE &state) {
  TRANSFORM_RENDER_REQUEST &r = state.request;
  if (!r.source || !r.destination) return 0;
  // The pointers lead into the state itself, so they are set again on each call; a state that was
  // copied or reset would otherwise keep pointers to another object or to nothing.
  r.blockIndex = &state.blockIndex;
  r.passFlag = &state.passFlag;
  state.changed = UCRect(0, 0, 0, 0);
  r.changed = &state.changed;
  RenderRaster(r);
  // r refers into state, which is reset below once the render is complete, so what the redraw
  // needs is copied out first.
  const UCRect changed = state.changed;
  const UCPoint offset = r.offset;
  const int s = std::max(1, r.scale);
  if (state.blockIndex == -1) {
    state = PROGRESSIVE_STATE();
    if (handler) handler->UpdateAllViews(10, 0x30000, nullptr);
  } else {
    state.pending = 1;
  }
  if (!changed.IsRectEmpty() && view) {
    UCRect area((changed.left + offset.x) * s, (changed.top + offset.y) * s, (changed.right + offset.x) * s,
                (changed.bottom + offset.y) * s);
    // Takes in the frame's corners as they were at the start as well, so that the view also
    // redraws the place the content came from.
    for (const UCPointD &c : startCorners) {
      const int x = static_cast<int>(c.x), y = static_cast<int>(c.y);
      area = Union(area, UCRect(x, y, x + 1, y + 1));
    }
    area.InflateRect(10, 10);
    view->Update(PAGEVIEW_RENDER | PAGEVIEW_OVERLAY, &area);
  }
  // Setting a timer with the same window and id replaces the earlier one, so repeated calls do not
  // pile up timers.
  if (view && view->IsCreated() && state.pending) SetTimer(static_cast<HWND>(*view), 16004, 30, nullptr);
  return 1;
}

// A layer the view shows as its preview is deleted through the view, so that the view doesn't keep
// a pointer to it; otherwise it is deleted here. Both pointers are then cleared, so a second call
// does nothing.
void CTransform::DeleteFloating() {
  if (floatingLayer) {
    if (view && view->GetPreviewLayer() == floatingLayer)
      view->DeletePreviewLayer();
    else
      delete floatingLayer;
  }
  delete floatingCopy;
  floatingLayer = floatingCopy = nullptr;
}

// Draws the moving layers into one 32-bit image for the preview and keeps a second copy of it. The
// copy remains as the source of each render, while the shown layer is cleared and drawn anew. rect
// is in the page's base resolution; an empty one means the whole page.
int CTransform::CreateFloatingImage(const UCRect &rect) {
  DeleteFloating();
  QVPageDocument *page = handler ? handler->GetPageDocument() : nullptr;
  if (!page) return 0;
  try {
    const QVPageInfo *info = page->GetPageInfo();
    const double base = info->GetBaseResolution(), res = page->GetContainLayerResolution();
    UCSize pageSize;
    if (view) view->GetPageSize(pageSize);
    // Sizes the layer for the rectangle but no smaller than the page size, leaving room for
    // content to move within the image.
    const int w = std::max(static_cast<int>(rect.Width() * res / base), pageSize.cx);
    const int h = std::max(static_cast<int>(rect.Height() * res / base), pageSize.cy);
    std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(QVKIND_BITMAP, 0, page, 0));
    if (!layer) return 0;
    layer->Create(w, h, 32, res, UCString(""));
    if (!rect.IsRectEmpty()) {
      const double o = page->GetOffsetResolution();
      layer->SetOffset(UCPoint(static_cast<int>(rect.left * o / base), static_cast<int>(rect.top * o / base)));
    }
    QVLayerArray array(0);
    // Once begun, the targets no longer hold what moves: their source copies do.
    const UCTArray<QVLayer *> &from = sourceCopies.GetSize() ? sourceCopies : targets;
    for (int i = 0; i < from.GetSize(); ++i) array.SimpleInsert(from.GetAt(i), array.GetCount());
    // The image starts at the rectangle's top-left, where the layer is placed.
    page->RenderPreview(layer->GetOffscreenImage(), &array, rect.IsRectEmpty() ? nullptr : &rect, 0);
    QVBitmapLayer::RevisionImageColor(layer->GetOffscreenImage());
    std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, page, 0, 0));
    if (!copy) return 0;
    // Ownership passes to the members only after both layers exist; until then an early return
    // frees them. The view is told last, so it is not given a layer that might still be dropped.
    floatingCopy = copy.release();
    floatingLayer = layer.release();
    if (view) view->SetPreviewLayer(floatingLayer);
    return 1;
  } catch (...) {
    DeleteFloating();
    return 0;
  }
}

namespace {

// Grows the layer's image over the page box; answers the change of its real offset.
UCPoint GrowLayer(QVLayer *layer, const UCRect &box) {
  const UCPoint tl = layer->PageToLayer(UCPoint(box.left, box.top));
  const UCPoint br = layer->PageToLayer(UCPoint(box.right, box.bottom));
  const UCRect need(tl.x, tl.y, br.x, br.y);
  const UCRect have(0, 0, layer->GetWidth(), layer->GetHeight());
  // Nothing happens while the box fits. Otherwise the image grows to the union of both, so
  // existing pixels are not cut off.
  if (need.left >= 0 && need.top >= 0 && need.right <= have.right && need.bottom <= have.bottom) return UCPoint(0, 0);
  auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer);
  if (!bitmap) return UCPoint(0, 0);
  const UCPoint before = layer->GetRealOffset();
  bitmap->ExtensionOffscr(Union(have, need), UCPoint(0, 0));
  const UCPoint after = layer->GetRealOffset();
  return UCPoint(after.x - before.x, after.y - before.y);
}

// The position at counts only when the sizes differ, as after growth; then the target is cleared
// first, because the smaller source does not cover all of it.
void CopyImage(UCVOffscreen *to, UCVOffscreen *from, const UCPoint &at) {
  if (!to || !from) return;
  if (to->GetWidth() == from->GetWidth() && to->GetHeight() == from->GetHeight()) {
    to->CopyAll(from);
    return;
  }
  to->ClrRect(to->GetRect());
  to->CommonCopy(at.x, at.y, from->GetWidth(), from->GetHeight(), from, 0, 0, 0, 0, 0);
}

}  // namespace

// Vector layers get their strokes rebuilt, a floating preview starts a sliced render, and other
// layers are rendered to the end in one go. Returns 1 where raster rendering was started or done
// and 0 otherwise, which includes a finished vector layer. offset carries the sum of the image's
// growth over repeated calls.
int CTransform::TransformLayer(QVLayer *layer, QVLayer *source, QVLayer *remain, RECT *extent, int floating,
                               UCPoint *offset) {
  if (!layer) return 0;
  if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
    auto *target = dynamic_cast<QVVectorV4Layer *>(layer);
    auto *from = dynamic_cast<QVVectorV4Layer *>(source);
    if (!target) return 0;
    UCRect changed(0, 0, 0, 0);
    if (from) {
      // The target is emptied and refilled from the source strokes with the full transform, so
      // repeated calls don't add up rounding errors.
      target->DeleteAllData(0);
      UCPointD src[4], dst[4];
      for (int i = 0; i < 4; ++i) {
        const UCPointD b = layer->PageToLayer(beginCorners[i]), c = layer->PageToLayer(corners[i]);
        // Vector data counts in sixteenths of a pixel, so the corners are scaled up here and the
        // changed area is divided by 16 below, with a margin for the truncation: 35 to 50 becomes
        // 1 to 5.
        src[i] = UCPointD(b.x * 16, b.y * 16);
        dst[i] = UCPointD(c.x * 16, c.y * 16);
      }
      QVVec4Transform transform;
      transform.ApplyTransform(from->GetDataBase(), target->GetSearch(), src, dst, 1, changed);
    }
    UCRect redraw(0, 0, 0, 0);
    if (!changed.IsRectEmpty())
      redraw = UCRect(changed.left / 16 - 1, changed.top / 16 - 1, changed.right / 16 + 2, changed.bottom / 16 + 2);
    if (extent) {
      // extent goes both ways: it brings in the area drawn last time, so that the old strokes are
      // erased, and takes out the joined area for the next call.
      redraw = Union(redraw, UCRect(extent->left, extent->top, extent->right, extent->bottom));
      *extent = RECT{redraw.left, redraw.top, redraw.right, redraw.bottom};
    }
    if (!redraw.IsRectEmpty()) target->DrawOffscreen(redraw, nullptr);
    return 0;
  }

  _RESOLVETRANSFORMINFO solver{};
  InitSolver(solver);
  UCRect box(solver.left, solver.top, solver.right, solver.bottom);
  const double maskRes = PageResolution();
  const int meshed = mode == TRANSFORM_MODE_MESH && mesh;
  if (meshed) {
    UCRect r;
    mesh->GetBounds(r);
    // The starting rectangle is included along with the mesh's present bounds.
    box = Union(r, beginRect);
  }

  if (floatingPreview && floating == 1) {
    if (!floatingLayer || !floatingCopy) return 0;
    UCSize pageSize(box.right, box.bottom);
    if (view) view->GetPageSize(pageSize);
    box = Intersect(box, UCRect(0, 0, pageSize.cx, pageSize.cy));
    UCVOffscreen *image = floatingLayer->GetOffscreenImage();
    const int s = std::max(1, static_cast<int>(std::lround(maskRes / image->GetResolution())));
    const UCPoint off = floatingLayer->GetRealOffset();
    const UCRect extentPage((off.x) * s, (off.y) * s, (off.x + image->GetWidth()) * s,
                            (off.y + image->GetHeight()) * s);
    if (Intersect(box, extentPage).IsRectEmpty()) return 0;
    image->ClrRect(image->GetRect());
    if (meshed) {
      const UCPoint from = floatingCopy->GetRealOffset();
      mesh->BeginRender(image, floatingCopy->GetOffscreenImage(), s, off, nullptr, UCPoint(off.x - from.x, off.y - from.y), 0);
      mesh->ContinueRender();
      return 1;
    }
    // A new position drops whatever was left of the previous render. The request is built inside
    // the member because later timer calls read it after this method has returned.
    progressiveState = PROGRESSIVE_STATE();
    TRANSFORM_RENDER_REQUEST &r = progressiveState.request;
    FillRequest(r, floatingCopy->GetOffscreenImage(), image, s, off, box);
    r.srcOffset = floatingCopy->GetRealOffset();
    r.merge = 1;
    // An index of 0 instead of -1 makes the render timed, and the pass flag of 1 asks for the
    // coarse pass first, so a rough picture appears quickly.
    progressiveState.blockIndex = 0;
    progressiveState.passFlag = 1;
    progressiveState.pending = 1;
    // The first slice runs at once; the timer goes on with the rest.
    ContinuePreview(progressiveState);
    return 1;
  }

  UCWaitCursor wait;
  // Growth changes the image's size and real offset, so it has to come before both are read below.
  const UCPoint grown = GrowLayer(layer, box);
  if (offset) *offset = UCPoint(offset->x + grown.x, offset->y + grown.y);
  UCVOffscreen *image = layer->GetOffscreenImage();
  if (!image || !source || !source->GetOffscreenImage()) return 0;
  int s;
  // The scale is the number of page pixels per layer pixel: a page at 600 and a layer at 150 give
  // 4. A layer finer than the page has no such whole factor and is refused.
  if (image->GetResolution() < maskRes)
    s = std::max(1, static_cast<int>(std::lround(maskRes / image->GetResolution())));
  else if (image->GetResolution() == maskRes)
    s = 1;
  else
    return 0;
  const UCPoint off = layer->GetRealOffset();
  const UCRect extentPage(off.x * s, off.y * s, (off.x + image->GetWidth()) * s, (off.y + image->GetHeight()) * s);
  if (s == 1) box = UCRect(box.left, box.top, box.right + 1, box.bottom + 1);
  if (Intersect(box, extentPage).IsRectEmpty()) return 0;
  // Remaining content was stored before the growth. If the real offset went from 0 to -20, offset
  // holds -20 and the old pixels must be copied to x = 20 to stay in place on the page.
  const UCPoint shift = offset ? UCPoint(-offset->x, -offset->y) : UCPoint(0, 0);
  if (remain) CopyImage(image, remain->GetOffscreenImage(), shift);
  TRANSFORM_RENDER_REQUEST r;
  FillRequest(r, source->GetOffscreenImage(), image, s, off, box);
  r.srcOffset = source->GetRealOffset();
  // The image now holds what stays behind, and the moved content must lie over it instead of
  // replacing it.
  r.merge = 1;
  // Only what the carried selection covers is written.
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  if (!wholeLayer && selection && selection->GetState() != SELECTAREA_NONE) {
    QVLayer *mask1 = selection->GetLayer(1);
    UCRect bounds;
    if (mask1 && mask1->GetOffscreenImage() && selection->GetRect(bounds, 1) && !bounds.IsRectEmpty()) {
      // Mask 1 is the one TransformSelection writes, so it has to match the present corners before
      // this render for the right pixels to be let through.
      r.mask = mask1->GetOffscreenImage();
      r.maskOffset = mask1->GetRealOffset();
    }
  }
  int32_t immediate = -1;
  r.blockIndex = &immediate;
  UCRect changed(0, 0, 0, 0);
  r.changed = &changed;
  TRANSFORM_MESH_RENDER_REQUEST m;
  if (meshed) {
    m.destination = image;
    m.source = r.source;
    m.columns = mesh->GetColumns(), m.rows = mesh->GetRows();
    m.points = mesh->GetPoints().GetData();
    m.begin = beginRect;
    m.scale = s;
    m.offset = off;
    m.sourceOrigin = UCPoint(off.x - r.srcOffset.x, off.y - r.srcOffset.y);
    m.mask = r.mask;
    m.maskOrigin = r.maskOffset;
    m.merge = 1;
    m.changed = &changed;
    m.blockIndex = &immediate;
    mesh->Render(m);
  } else {
    RenderRaster(r);
  }

  auto *tone = dynamic_cast<QVToneLayer *>(layer);
  auto *toneSource = dynamic_cast<QVToneLayer *>(source);
  if (tone && tone->GetDistortionOffscreen() && toneSource && toneSource->GetDistortionOffscreen()) {
    auto *toneRemain = dynamic_cast<QVToneLayer *>(remain);
    if (toneRemain && toneRemain->GetDistortionOffscreen()) CopyImage(tone->GetDistortionOffscreen(), toneRemain->GetDistortionOffscreen(), shift);
    // The copy keeps geometry, mask and offsets, so the distortion map moves exactly as the image
    // did. Merging is off because the distortion branches add vectors to the target by themselves.
    TRANSFORM_RENDER_REQUEST d = r;
    d.source = toneSource->GetDistortionOffscreen();
    d.destination = tone->GetDistortionOffscreen();
    d.distortion = 1;
    d.merge = 0;
    immediate = -1;
    if (meshed) {
      m.source = d.source, m.destination = d.destination;
      m.distortion = 1, m.merge = 0;
      mesh->Render(m);
    } else {
      RenderRaster(d);
    }
  }
  return 1;
}

// Accepts either pairing of sides, so frames turned by 90 degrees or mirrored pass too, unlike in
// IsAxisAligned. The tolerance of 1e-8 allows for error from the conversion into mask coordinates.
int CTransform::IsUprightInMask(QVLayer *mask) const {
  UCPointD c[4];
  for (int i = 0; i < 4; ++i) c[i] = mask->PageToLayer(corners[i]);
  auto vertical = [](const UCPointD &p, const UCPointD &q) { return std::fabs(p.x - q.x) <= 1e-8; };
  auto horizontal = [](const UCPointD &p, const UCPointD &q) { return std::fabs(p.y - q.y) <= 1e-8; };
  return (vertical(c[0], c[1]) && vertical(c[2], c[3]) && horizontal(c[1], c[2]) && horizontal(c[3], c[0])) ||
         (horizontal(c[0], c[1]) && horizontal(c[2], c[3]) && vertical(c[1], c[2]) && vertical(c[3], c[0]));
}

// Writes mask 0, carried along with the frame, into mask 1 and returns the bounds of what was set,
// in mask pixels. Mask 0 is enlarged if needed but its selection isn't altered, so each call
// starts from the untouched selection.
UCRect CTransform::TransformMask(QVLayer *mask0, QVLayer *mask1, int rectangular, UCPoint *shift) {
  if (shift) *shift = UCPoint(0, 0);
  UCVOffscreen *src = mask0 ? mask0->GetOffscreenImage() : nullptr;
  UCVOffscreen *dst = mask1 ? mask1->GetOffscreenImage() : nullptr;
  if (!src || !dst) return UCRect(0, 0, 0, 0);
  UCPointD c[4], b[4];
  for (int i = 0; i < 4; ++i) {
    c[i] = mask0->PageToLayer(corners[i]);
    b[i] = mask0->PageToLayer(beginCorners[i]);
  }
  double l = c[0].x, t = c[0].y, rr = c[0].x, bb = c[0].y;
  for (const UCPointD &p : c) l = std::min(l, p.x), t = std::min(t, p.y), rr = std::max(rr, p.x), bb = std::max(bb, p.y);
  const UCRect need(static_cast<int>(l), static_cast<int>(t), static_cast<int>(rr) + 1, static_cast<int>(bb) + 1);
  if (need.left < 0 || need.top < 0 || need.right > src->GetWidth() || need.bottom > src->GetHeight()) {
    const UCRect grow = Union(src->GetRect(), need);
    // Both masks grow by the same rectangle, so their pixels keep matching. shift reports how far
    // the existing content moved right or down: an offset change of -20 gives 20, a positive one
    // gives 0.
    for (QVLayer *m : {mask0, mask1})
      if (auto *bm = dynamic_cast<QVBitmapLayer *>(m)) {
        const UCPoint moved = bm->ExtensionOffscr(grow, UCPoint(0, 0));
        if (shift && m == mask0) *shift = UCPoint(-std::min(moved.x, 0), -std::min(moved.y, 0));
      }
    src = mask0->GetOffscreenImage();
    dst = mask1->GetOffscreenImage();
    // Growth moves the origin of the mask's coordinates, so the corners taken before it no longer
    // fit.
    for (int i = 0; i < 4; ++i) {
      c[i] = mask0->PageToLayer(corners[i]);
      b[i] = mask0->PageToLayer(beginCorners[i]);
    }
  }
  dst->ClrRect(dst->GetRect());
  // An upright rectangle stays a rectangle and is filled directly, which gives straight edges and
  // skips the sampling.
  if (rectangular && IsUprightInMask(mask0)) {
    double minX = c[0].x, minY = c[0].y, maxX = c[0].x, maxY = c[0].y;
    for (const UCPointD &p : c)
      minX = std::min(minX, p.x), minY = std::min(minY, p.y), maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y);
    const UCRect fill(static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX), static_cast<int>(maxY));
    dst->RectFill(fill, 0, 0xff000000u);
    return Intersect(fill, dst->GetRect());
  }
  tagPOINTD dq[4], sq[4];
  for (int i = 0; i < 4; ++i) dq[i] = tagPOINTD{c[i].x, c[i].y}, sq[i] = tagPOINTD{b[i].x, b[i].y};
  _RESOLVETRANSFORMINFO solver{};
  qvInitResolveTransform(&solver, dq, sq);
  _PERSINFO pers{};
  qvInitPersInfo(&pers, dq, perspectiveMode);
  double sl = b[0].x, st = b[0].y, sr = b[0].x, sb = b[0].y;
  for (const UCPointD &p : b) sl = std::min(sl, p.x), st = std::min(st, p.y), sr = std::max(sr, p.x), sb = std::max(sb, p.y);
  const UCRect srcRect(static_cast<int>(sl), static_cast<int>(st), static_cast<int>(sr), static_cast<int>(sb));
  const tagRECTD bounds{srcRect.left - kNudge, srcRect.top - kNudge, srcRect.right + kNudge, srcRect.bottom + kNudge};
  const UCRect box = Intersect(UCRect(solver.left, solver.top, solver.right + 1, solver.bottom + 1), dst->GetRect());
  UCRect set(0, 0, 0, 0);
  UCVOffscreenAutoLock dl(dst, 1), sl2(src, 0);
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x) {
      double sx, sy;
      if (!qvResolveTransformEquation3(&solver, solver.projective ? nullptr : &pers, x, y, &sx, &sy, &srcRect, &bounds))
        continue;
      // Takes the nearest source pixel: 4.3 reads 4 and 4.5 reads 5. The mask is not interpolated,
      // so each value set is one the source holds.
      const int ix = static_cast<int>(sx + kNearest), iy = static_cast<int>(sy + kNearest);
      if (ix < 0 || iy < 0 || ix >= src->GetWidth() || iy >= src->GetHeight()) continue;
      src->MoveCursor(ix, iy);
      if (!src->GetCurrentAddress()) continue;
      const uint32_t v = src->GetColor();
      if (!v) continue;
      dst->MoveCursor(x, y);
      dst->SetColor(v);
      set = Union(set, UCRect(x, y, x + 1, y + 1));
    }
  return set;
}

// Brings mask 1 in line with the present frame, by the mesh where one is in use and by the corners
// otherwise. Both ways read mask 0, so repeated calls don't degrade the selection.
void CTransform::TransformSelection() {
  CSelectArea *selection = handler ? handler->GetSelectArea() : nullptr;
  QVLayer *mask0 = selection ? selection->GetLayer(0) : nullptr, *mask1 = selection ? selection->GetLayer(1) : nullptr;
  if (!mask0 || !mask1) return;
  if (mode == TRANSFORM_MODE_MESH && mesh) {
    UCVOffscreen *from = mask0->GetOffscreenImage(), *to = mask1->GetOffscreenImage();
    if (!from || !to) return;
    to->DestroyAllBlock();
    const UCPoint o0 = mask0->GetRealOffset(), o1 = mask1->GetRealOffset();
    TRANSFORM_MESH_RENDER_REQUEST m;
    m.destination = to;
    m.source = from;
    m.columns = mesh->GetColumns(), m.rows = mesh->GetRows();
    m.points = mesh->GetPoints().GetData();
    m.begin = beginRect;
    m.offset = o1;
    // The difference of the two real offsets leads from a pixel of mask 1 to the same page
    // position in mask 0.
    m.sourceOrigin = UCPoint(o1.x - o0.x, o1.y - o0.y);
    int32_t immediate = -1;
    m.blockIndex = &immediate;
    mesh->Render(m);
    selection->UpdateBounds(nullptr, 1);
    return;
  }
  const int rectangular = selection->CheckRectangular() || selection->GetState() == SELECTAREA_ALL;
  UCPoint shift;
  TransformMask(mask0, mask1, rectangular, &shift);
  // The stored rectangles count in mask pixels, so once growth has moved the content both must
  // follow, mask 0's as well as mask 1's.
  if (shift.x || shift.y)
    for (int i = 0; i < 2; ++i) {
      UCRect r;
      selection->GetRect(r, i);
      r.OffsetRect(shift.x, shift.y);
      selection->SetRect(r, i);
    }
  if (rectangular && IsUprightInMask(mask0)) {
    selection->SetRect(UCRect(0, 0, 0, 0), 1);
    selection->UpdateBounds(nullptr, 1);
  }
}

// Puts a saved copy's content back into the layer. When the sizes differ, keepOffset decides how:
// set, the layer takes over the copy's offset and the content starts at its corner; clear, the
// layer stays where it is and the content is shifted to keep its place on the page.
void CTransform::RestoreLayerFromCopy(QVLayer *copy, QVLayer *layer, int keepOffset) {
  if (!copy || !layer) return;
  const bool sameSize = copy->GetWidth() == layer->GetWidth() && copy->GetHeight() == layer->GetHeight();
  const UCPoint co = copy->GetRealOffset(), lo = layer->GetRealOffset();
  // The copy's place inside the layer: a copy at 100 and a layer at 80 give 20, so the pixels go
  // to x = 20, or by 320 sixteenths for strokes. It is taken before SetOffset can change the
  // layer's offset.
  const UCPoint d(co.x - lo.x, co.y - lo.y);
  if (layer->GetLayerType() == QVKIND_VECTOR_V4) {
    auto *to = dynamic_cast<QVVectorV4Layer *>(layer);
    auto *from = dynamic_cast<QVVectorV4Layer *>(copy);
    if (!to || !from) return;
    to->DeleteAllData(0);
    UCMatrix2D move;
    UCMatrix2D *matrix = nullptr;
    if (!sameSize && keepOffset) {
      to->ResetSize(copy->GetWidth(), copy->GetHeight(), UCPoint(0, 0), copy->GetOffset());
    } else if (!sameSize) {
      move.Transfer(16.0 * d.x, 16.0 * d.y);
      matrix = &move;
    }
    QVVEC4OPERATION::CopyAllStroke(from->GetDataBase(), to->GetSearch(), matrix, 1, 0);
    to->DrawOffscreen(UCRect(0, 0, to->GetWidth(), to->GetHeight()), nullptr);
    return;
  }
  UCVOffscreen *from = copy->GetOffscreenImage(), *to = layer->GetOffscreenImage();
  if (!from || !to) return;
  // Shared by the image and the distortion map, so both are placed by the same rule and stay
  // aligned. Equal sizes are copied whole, without regard to either offset.
  auto restore = [&](UCVOffscreen *dst, UCVOffscreen *src) {
    if (sameSize) {
      dst->CopyAll(src);
      return;
    }
    dst->ClrRect(dst->GetRect());
    if (keepOffset)
      dst->CommonCopy(0, 0, src->GetWidth(), src->GetHeight(), src, 0, 0, 0, 0, 0);
    else
      dst->CommonCopy(d.x, d.y, src->GetWidth(), src->GetHeight(), src, 0, 0, 0, 0, 0);
  };
  if (!sameSize && keepOffset) layer->SetOffset(copy->GetOffset());
  restore(to, from);
  auto *tone = dynamic_cast<QVToneLayer *>(layer);
  auto *toneCopy = dynamic_cast<QVToneLayer *>(copy);
  if (tone && toneCopy && tone->GetDistortionOffscreen() && toneCopy->GetDistortionOffscreen())
    restore(tone->GetDistortionOffscreen(), toneCopy->GetDistortionOffscreen());
}
