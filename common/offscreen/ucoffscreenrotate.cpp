/*
 * Turns images by whole degrees and extracts the pixels of one colour into new images or 1-bit
 * masks. Both rotations walk over destination pixels and turn them back into the source, so the
 * result has no holes where forward mapping would skip a pixel. CreateRotationImage turns about
 * the image centre, either with the nearest pixel or bilinearly, while RotationImage redraws a
 * turned part of the source into an object that exists already. The extraction methods share one
 * loop and differ in their test, fill and mark. The source must be ready for access before any of
 * them is called.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

#include "common/color/uccolor.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr DWORD kWhite = 0xFFFFFF;

// The bilinear blend of four 24-bit colours, each channel cut to 0..255: a weight outside 0..1 (a sample
// just left of or above the source) may carry a channel past either end.
DWORD Blend(DWORD p00, DWORD p10, DWORD p01, DWORD p11, double fx, double fy) {
  DWORD out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    auto ch = [shift](DWORD v) { return static_cast<double>((v >> shift) & 0xFF); };
    // With fx = -0.5 the left pixel weighs 1.5 and the right one -0.5, so 200 beside 0 gives 300,
    // which the clamp cuts to 255.
    const double v = (ch(p00) * (1 - fx) + ch(p10) * fx) * (1 - fy) + (ch(p01) * (1 - fx) + ch(p11) * fx) * fy;
    const int c = std::clamp(static_cast<int>(v), 0, 255);
    out |= static_cast<DWORD>(c) << shift;
  }
  return out;
}

struct TurnedBox {
  int minX, minY, maxX, maxY;
};

// The corners of a rectangle turned forward by the angle and truncated toward zero, with their extremes.
TurnedBox TurnBox(double x0, double y0, double x1, double y1, double c, double s) {
  // For 4 by 2 at 90 degrees the corners span x 0..2 and y -4..0, a box 2 wide and 4 high. Callers
  // treat the maxima as exclusive.
  TurnedBox box = {0, 0, 0, 0};
  bool first = true;
  for (const ULDPOINT p : {ULDPOINT{x0, y0}, ULDPOINT{x1, y0}, ULDPOINT{x1, y1}, ULDPOINT{x0, y1}}) {
    const int x = static_cast<int>(p.x * c + p.y * s);
    const int y = static_cast<int>(-p.x * s + p.y * c);
    box.minX = first ? x : std::min(box.minX, x);
    box.maxX = first ? x : std::max(box.maxX, x);
    box.minY = first ? y : std::min(box.minY, y);
    box.maxY = first ? y : std::max(box.maxY, y);
    first = false;
  }
  return box;
}

}  // namespace

void UCOffscreen::CreateRotationImage(UCOffscreen &src, int angle, int mode) {
  // Leaving before Create means that an empty destination stays invalid when the source is not
  // ready.
  if (!ucOffscreenReady(&src)) return;
  const int W = src.GetWidth(), H = src.GetHeight();
  const double theta = angle * std::numbers::pi / 180;
  const double c = std::cos(theta), s = std::sin(theta);
  if (mode == 0) {
    const TurnedBox box = TurnBox(0, 0, W, H, c, s);
    const int nw = box.maxX - box.minX, nh = box.maxY - box.minY;
    // An object that is valid already keeps its size and depth. Create must come before the lock,
    // as there is nothing to lock until then.
    if (!IsValid()) Create(nw, nh, src.GetBitCount(), 0xFFFFFFFF, 1);
    UCStLockOff lock(this);
    const int hw = nw / 2, hh = nh / 2, cx = W / 2, cy = H / 2;
    // Sine and cosine in fixed point with 12 fraction bits, so 4096 stands for 1. The 64-bit type
    // leaves room for the products with the coordinates.
    const int64_t C = static_cast<int64_t>(c * 4096), S = static_cast<int64_t>(s * 4096);
    // An object made before may be smaller than the turned image.
    const int rows = std::min(nh, GetHeight()), cols = std::min(nw, GetWidth());
    for (int j = 0; j < rows; ++j) {
      UCOffscreenCursor d(this, 0, j);
      for (int i = 0; i < cols; ++i, d.NextCursorX()) {
        // The offset from the destination centre, turned back and added to the source centre. For
        // 4 by 2 at 90 degrees, destination (0, 1) gives u = (2 + 1) x 4096 and v = (1 - 1) x
        // 4096, which is source pixel (3, 0).
        const int64_t u = int64_t{cx} * 4096 + (i - hw) * C - (j - hh) * S;
        const int64_t v = int64_t{cy} * 4096 + (i - hw) * S + (j - hh) * C;
        // The shift rounds down, so a position just left of the source becomes -1 and fails the
        // range test; a division would round it to 0 and smear the edge. Pixels that fail keep
        // what the destination held.
        const int64_t sx = u >> 12, sy = v >> 12;
        if (sx >= 0 && sx < W && sy >= 0 && sy < H)
          d.Set24BitPixel(src.Get24BitPixel(static_cast<int>(sx), static_cast<int>(sy)));
      }
    }
    return;
  }
  // This mode turns pixel centres, which span W - 1 by H - 1. At 0 degrees a 5 by 4 image
  // therefore gives 4 by 3.
  const ULDPOINT centre = {(W - 1) * 0.5, (H - 1) * 0.5};
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  bool first = true;
  for (ULDPOINT p : {ULDPOINT{0, 0}, ULDPOINT{W - 1.0, 0}, ULDPOINT{W - 1.0, H - 1.0}, ULDPOINT{0, H - 1.0}}) {
    ulRotatePointD(&p, angle, &centre);
    minX = first ? p.x : std::min(minX, p.x);
    maxX = first ? p.x : std::max(maxX, p.x);
    minY = first ? p.y : std::min(minY, p.y);
    maxY = first ? p.y : std::max(maxY, p.y);
    first = false;
  }
  const double nw = maxX - minX, nh = maxY - minY;
  if (!IsValid()) Create(static_cast<int>(nw), static_cast<int>(nh), src.GetBitCount(), 0xFFFFFFFF, 1);
  UCStLockOff lock(this);
  const int rows = std::min(static_cast<int>(nh), GetHeight()), cols = std::min(static_cast<int>(nw), GetWidth());
  for (int j = 0; j < rows; ++j) {
    UCOffscreenCursor d(this, 0, j);
    for (int i = 0; i < cols; ++i, d.NextCursorX()) {
      // The offset uses the untruncated extent, so the centres of both images coincide: at 0
      // degrees with W = 5, i - 2 + 2 gives back column i.
      const double dx = i - nw * 0.5, dy = j - nh * 0.5;
      const double sx = dx * c - dy * s + (W - 1) * 0.5, sy = dx * s + dy * c + (H - 1) * 0.5;
      // The cast rounds toward zero, so positions between -1 and 0 pass the test below with index
      // 0 and a negative fraction. Blend's clamp takes care of these.
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      if (ix < 0 || ix >= W || iy < 0 || iy >= H) continue;
      const double fx = sx - ix, fy = sy - iy;
      const DWORD p00 = src.Get24BitPixel(ix, iy);
      const DWORD p10 = ix + 1 < W ? src.Get24BitPixel(ix + 1, iy) : kWhite;
      const DWORD p01 = iy + 1 < H ? src.Get24BitPixel(ix, iy + 1) : kWhite;
      const DWORD p11 = ix + 1 < W && iy + 1 < H ? src.Get24BitPixel(ix + 1, iy + 1) : kWhite;
      // Four equal colours bypass Blend and its truncation. Four white ones are not written at
      // all, so white source areas leave an older destination's content standing.
      if (p00 == p10 && p00 == p01 && p00 == p11) {
        if (p00 != kWhite) d.Set24BitPixel(p00);
        continue;
      }
      d.Set24BitPixel(Blend(p00, p10, p01, p11, fx, fy));
    }
  }
}

void UCOffscreen::RotationImage(UCOffscreen &src, int angle, int x, int y, int width, int height, DWORD background) {
  if (!ucOffscreenReady(&src) || !IsValid()) return;
  const int W = src.GetWidth(), H = src.GetHeight();
  const double theta = angle * 0.017453292519943295;
  const double c = std::cos(theta), s = std::sin(theta);
  // The rectangle is given in source coordinates and may reach outside the source. Both boxes are
  // turned about the source's origin, not its centre, and the box of the whole source fixes where
  // destination (0, 0) lies.
  const TurnedBox area = TurnBox(x, y, x + width, y + height, c, s);
  const TurnedBox whole = TurnBox(0, 0, W, H, c, s);
  UCStLockOff lock(this);
  for (int Y = area.minY; Y < area.maxY; ++Y) {
    for (int X = area.minX; X < area.maxX; ++X) {
      const int dx = X - whole.minX, dy = Y - whole.minY;
      if (!PointInOffscreen(dx, dy)) continue;
      const double sx = X * c - Y * s, sy = X * s + Y * c;
      // Rounding down keeps the fractions within 0..1. Exactly 0 becomes index -1 with fraction 1,
      // which still gives column 0 the full weight.
      const int ix = sx > 0 ? static_cast<int>(sx) : static_cast<int>(sx) - 1;
      const int iy = sy > 0 ? static_cast<int>(sy) : static_cast<int>(sy) - 1;
      // Index -1 is let through because its right or lower neighbour may lie in the source; such
      // edge pixels blend with white, not with the background.
      if (ix < -1 || ix >= W || iy < -1 || iy >= H) {
        Set24BitPixel(background, dx, dy);
        continue;
      }
      const double fx = sx - ix, fy = sy - iy;
      const DWORD p00 = ix >= 0 && iy >= 0 ? src.Get24BitPixel(ix, iy) : kWhite;
      const DWORD p10 = ix + 1 < W && iy >= 0 ? src.Get24BitPixel(ix + 1, iy) : kWhite;
      const DWORD p01 = ix >= 0 && iy + 1 < H ? src.Get24BitPixel(ix, iy + 1) : kWhite;
      const DWORD p11 = ix + 1 < W && iy + 1 < H ? src.Get24BitPixel(ix + 1, iy + 1) : kWhite;
      const DWORD out = p00 == p10 && p00 == p01 && p00 == p11 ? p00 : Blend(p00, p10, p01, p11, fx, fy);
      Set24BitPixel(out, dx, dy);
    }
  }
}

namespace {

// A new image of the source's size, made and locked; the caller unlocks it and owns it.
std::unique_ptr<UCOffscreen> NewLike(const UCOffscreen &src, int bits, DWORD color) {
  auto image = std::make_unique<UCOffscreen>();
  image->Create(src.GetWidth(), src.GetHeight(), bits, color, 1);
  image->Lock();
  return image;
}

// Calls mark for every pixel of src whose test holds, then hands the unlocked result over.
template <class Test, class Mark>
UCOffscreen *Extract(UCOffscreen *src, int bits, DWORD fill, Test test, Mark mark) {
  // All four extraction methods return null here if the source is not ready; otherwise the caller
  // owns the returned image.
  if (!ucOffscreenReady(src)) return nullptr;
  std::unique_ptr<UCOffscreen> out = NewLike(*src, bits, fill);
  for (int y = 0; y < src->GetHeight(); ++y) {
    UCOffscreenCursor s(src, 0, y), d(out.get(), 0, y);
    for (int x = 0; x < src->GetWidth(); ++x, s.NextCursorX(), d.NextCursorX())
      if (test(s)) mark(d);
  }
  out->Unlock();
  return out.release();
}

}  // namespace

UCOffscreen *UCOffscreen::ExtractionColor(const tagULRGBCOLOR16 *sought, const tagULRGBCOLOR16 *written) {
  if (!sought || !written) return nullptr;
  // The comparison covers all 32 bits, so the sought colour's top byte must match as well. Pixels
  // that do not match come out white.
  const DWORD want = UCRgbColor(*sought), put = UCRgbColor(*written);
  return Extract(
      this, GetBitCount(), 0xFFFFFFFF, [want](const UCOffscreenCursor &c) { return c.Get32BitPixel() == want; },
      [put](UCOffscreenCursor &c) { c.Set32BitPixel(put); });
}

UCOffscreen *UCOffscreen::CreateMask() {
  const bool alpha = GetBitCount() == 32;
  return Extract(
      this, 1, 0xFFFFFFFF,
      [alpha](const UCOffscreenCursor &c) {
        // With 32 bits the alpha alone decides: 0x01FFFFFF is marked although it is white, and
        // 0x00FFFFFF is not. At other depths whatever is not pure white is marked.
        return alpha ? c.GetAConstReference() != 0 : c.Get24BitPixel() != 0xFFFFFF;
      },
      [](UCOffscreenCursor &c) { c.Set1BitPixel(cbBlack1Bit); });
}

UCOffscreen *UCOffscreen::ExtractionColorMask(const tagULRGBCOLOR16 *color) {
  if (!color) return nullptr;
  const DWORD want = UCRgbColor(*color);
  return Extract(
      this, 1, 0xFFFFFFFF, [want](const UCOffscreenCursor &c) { return c.Get32BitPixel() == want; },
      [](UCOffscreenCursor &c) { c.Set1BitPixel(cbBlack1Bit); });
}

// The complement of ExtractionColorMask: the fill is black and the matching pixels are set to
// white.
UCOffscreen *UCOffscreen::ExtractionColorMaskEx(const tagULRGBCOLOR16 *color) {
  if (!color) return nullptr;
  const DWORD want = UCRgbColor(*color);
  return Extract(
      this, 1, 0, [want](const UCOffscreenCursor &c) { return c.Get32BitPixel() == want; },
      [](UCOffscreenCursor &c) { c.Set1BitPixel(cbWhite1Bit); });
}
