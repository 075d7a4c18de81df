// Thick segments, discs (plain, through the fast mixer, anti-aliased), circle outlines, and clearing
// that gives wholly cleared blocks back to memory.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucvoffpixelmask.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace ucvdraw {

// ---- segments

namespace {

// Side of the pen square after the angle correction; the first form keeps the pen centred.
int PenSide(int dx, int dy, int width, bool second) {
  // Finds the larger of the sine and cosine of the line's angle, between 0.707 and 1, and scales
  // the width by it, so that a sloping line does not look thicker than a straight one. At 45
  // degrees with width 10 the first form gives int(7.07 + 0.99) = 8 and the second int(0.707 *
  // 10.99) = 7.
  const double theta = std::atan2(double(-dy), double(dx)) * 180.0 / M_PI;
  const double at = std::fabs(theta);
  const double f = (at >= 45 && at <= 135) ? std::fabs(std::sin(theta * M_PI / 180.0)) : std::fabs(std::cos(theta * M_PI / 180.0));
  int e = second ? int(f * (width + 0.99)) : int(f * width + 0.99);
  // The upper bound is raised to 1 for widths of 0 or less, since std::clamp requires its bounds
  // in order.
  return std::clamp(e, 1, std::max(width, 1));
}

// Draws in one of two ways: by stamping the pen square at every step of the line, or by filling
// the six-sided outline the square sweeps. SetColor needs the native colour; BehindPixel and
// FillPolygon are given the original one.
void Segment(UCVOffscreen *img, int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle,
             bool second) {
  UCVOffscreenAutoLock lock(img, 1);
  const uint32_t native = img->MakeNativeColor(colour);
  const int dx = x1 - x0, dy = y1 - y0;
  int e = width, p = 0;
  if (angle == 1 && dx != 0 && dy != 0) {
    e = PenSide(dx, dy, width, second);
    if (!second) {
      // Leaves equal margins on both sides of the full pen. For width 10 and a corrected side of
      // 7, p is 1 and the side becomes 8, so the remainder is always even.
      p = (width - e) / 2;
      e = width - 2 * p;
    }
  }
  // Drawing behind needs a decision for each pixel, and a pen of one pixel has no area to outline,
  // so both are stamped.
  if (behind || e < 2) {
    const UCRect image = img->GetRect();
    auto stamp = [&](int px, int py) {
      // Clipping to the image comes first, so the cursor is never moved outside it.
      const UCRect sq = UCRect(px, py, px + e, py + e) & image;
      if (sq.IsRectEmpty()) return;
      for (int y = sq.top; y < sq.bottom; ++y) {
        img->MoveCursor(sq.left, y);
        for (int x = sq.left; x < sq.right; ++x, img->NextCursorX()) {
          if (!img->GetCurrentAddress()) continue;
          if (behind)
            BehindPixel(img, colour);
          else
            img->SetColor(native);
        }
      }
    };
    const int adx = std::abs(dx), ady = std::abs(dy);
    const bool yMajor = adx < ady;
    const int major = yMajor ? ady : adx, minor = yMajor ? adx : ady;
    const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    int err = 2 * minor - major;
    // A segment of no length takes two steps. Its err is 0, so the first step moves y down by one
    // and the second stamp lands a row lower: a pen of 3 covers 3 by 4 pixels.
    const int steps = major == 0 ? 2 : major + 1;
    int x = x0 + p, y = y0 + p;
    for (int i = 0; i < steps; ++i) {
      stamp(x, y);
      // Integer line stepping. For dx = 4, dy = 2 err starts at 0 and the stamps fall at (0,0),
      // (1,1), (2,1), (3,2) and (4,2).
      if (err < 0) {
        err += 2 * minor;
      } else {
        if (yMajor)
          x += sx;
        else
          y += sy;
        err += 2 * minor - 2 * major;
      }
      if (major == 0) continue;
      if (yMajor)
        y += sy;
      else
        x += sx;
    }
    return;
  }
  // The second form treats the end points as the middle of the pen; the first takes them as its
  // top left corner.
  if (second) {
    x0 -= e / 2;
    y0 -= e / 2;
    x1 -= e / 2;
    y1 -= e / 2;
  }
  // Offset of the last pixel of the pen square, as the corners are pixel positions: a side of 4
  // spans 0 to 3.
  const int s = e - 1;
  UCPoint pts[6];
  // The outline around the pen squares at both ends. Of their eight corners the two facing inwards
  // are dropped, and the direction of the line decides which; the four cases keep the same turning
  // order. For level or upright lines some corners lie on a straight edge, which does no harm to
  // the shape.
  if (dy >= 0 && dx >= 0) {
    pts[0] = UCPoint(x0, y0), pts[1] = UCPoint(x0 + s, y0), pts[2] = UCPoint(x1 + s, y1);
    pts[3] = UCPoint(x1 + s, y1 + s), pts[4] = UCPoint(x1, y1 + s), pts[5] = UCPoint(x0, y0 + s);
  } else if (dy >= 0) {
    pts[0] = UCPoint(x1, y1), pts[1] = UCPoint(x0, y0), pts[2] = UCPoint(x0 + s, y0);
    pts[3] = UCPoint(x0 + s, y0 + s), pts[4] = UCPoint(x1 + s, y1 + s), pts[5] = UCPoint(x1, y1 + s);
  } else if (dx <= 0) {
    pts[0] = UCPoint(x1, y1), pts[1] = UCPoint(x1 + s, y1), pts[2] = UCPoint(x0 + s, y0);
    pts[3] = UCPoint(x0 + s, y0 + s), pts[4] = UCPoint(x0, y0 + s), pts[5] = UCPoint(x1, y1 + s);
  } else {
    pts[0] = UCPoint(x0, y0), pts[1] = UCPoint(x1, y1), pts[2] = UCPoint(x1 + s, y1);
    pts[3] = UCPoint(x1 + s, y1 + s), pts[4] = UCPoint(x0 + s, y0 + s), pts[5] = UCPoint(x0, y0 + s);
  }
  FillPolygon(img, pts, 6, nullptr, colour, 0, 255);
}

}  // namespace

// Differs from DrawSegment2 only in how the corrected pen side is rounded and where the pen sits
// on the end points.
void DrawSegment(UCVOffscreen *img, int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle) {
  Segment(img, x0, y0, x1, y1, width, colour, behind, angle, false);
}

void DrawSegment2(UCVOffscreen *img, int x0, int y0, int x1, int y1, int width, uint32_t colour, int behind, int angle) {
  Segment(img, x0, y0, x1, y1, width, colour, behind, angle, true);
}

// ---- discs through the fast mixer

void CircleFill(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip) {
  if (r <= 0 || !mixer) return;
  UCRect c = clip ? UCRect(*clip) : img->GetRect();
  // A caller's clip may reach past the image, so it is cut to it before any row is handed to the
  // mixer.
  c &= img->GetRect();
  const UCRect box = UCRect(int(cx - r), int(cy - r), int(cx + r) + 1, int(cy + r) + 1) & c;
  if (box.IsRectEmpty()) return;
  UCBlockGetter blocks(img, box, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      // The squared half-width of the disc on this row; rows at or beyond the radius have none.
      // For a centre of (10,10), r = 5 and y = 7 it is 16, so h = 4 and pixels 6 to 13 are drawn.
      const double g = r * r - (y - cy) * (y - cy);
      if (g <= 0) continue;
      const double h = std::sqrt(g);
      if (piece.right <= cx - h || cx + h - 1 < piece.left) continue;
      int first = piece.left;
      if (cx - h > piece.left) first = int(cx - h);
      const int last = std::min(int(cx + h - 1), int(piece.right) - 1);
      if (last >= first) mixer->DoLineRow(first, last, y, nullptr);
    }
  }
}

void CircleFillAA(UCVOffscreen *img, double cx, double cy, double r, UCFastPixelMixer *mixer, const tagRECT *clip) {
  if (r <= 0 || !mixer) return;
  UCRect c = clip ? UCRect(*clip) : img->GetRect();
  if (cx + r < c.left || cy + r < c.top || cx - r > c.right || cy - r > c.bottom) return;
  c &= img->GetRect();
  const bool cache = mixer->IsUseCache();
  const int A = cache ? mixer->GetCacheAlpha() : mixer->GetMixAlpha();
  // The weight of one of the 25 samples in a pixel. With A = 255 it is 10, so 24 samples give 240;
  // below 25 it is 0 and partly covered pixels vanish.
  const int q = A / 25;
  auto setAlpha = [&](int a) {
    if (cache)
      mixer->SetCacheAlpha(static_cast<unsigned char>(a));
    else
      mixer->SetMixAlpha(static_cast<unsigned char>(a));
  };
  // Fixed-point copies of the disc: 32 units a pixel for the corner test, 5 for the samples. The
  // squares are long long because a radius of 2000 already gives 64000 squared, more than an int
  // holds.
  const int cx32 = int(cx * 32), cy32 = int(cy * 32);
  const long long r32 = (long long)int(r * 32) * int(r * 32);
  const int cx5 = int(cx * 5), cy5 = int(cy * 5);
  const long long r5 = (long long)((r * 5) * (r * 5));
  // Small discs skip the corner test. One of radius 0.4 in the middle of a pixel touches no
  // corner, yet its samples still find it.
  const bool small = r <= 3;
  const UCRect box = UCRect(int(cx - r), int(cy - r), int(cx + r) + 1, int(cy + r) + 1) & c;
  if (box.IsRectEmpty()) return;
  // The largest u >= 0 with u * u <= limit (strict: < limit), or -1 where there is none: the half-width of
  // the disc on one line of corners or samples, so that a point is inside when |offset| <= u.
  auto halfWidth = [](long long limit, bool strict) {
    if (strict) --limit;
    if (limit < 0) return -1LL;
    // The floating-point root may be off by one for large limits; the two loops settle it exactly.
    long long u = (long long)std::sqrt(double(limit));
    while (u > 0 && u * u > limit) --u;
    while ((u + 1) * (u + 1) <= limit) ++u;
    return u;
  };
  // Per row: the corner lines above and below, and the five sample lines. A row's top corner line is the
  // bottom one of the row above.
  long long cornerTop = 0, cornerBottom = 0, sample[5] = {0, 0, 0, 0, 0};
  int rowSet = INT_MIN;
  auto setRow = [&](int y) {
    const long long top = (long long)y * 32 - cy32, bottom = top + 32;
    // The reuse depends on y alone, so it also holds when the next row belongs to another piece;
    // any jump in y computes the line anew.
    cornerTop = rowSet != INT_MIN && y == rowSet + 1 ? cornerBottom : halfWidth(r32 - top * top, false);
    cornerBottom = halfWidth(r32 - bottom * bottom, false);
    rowSet = y;
    for (int l = 0; l < 5; ++l) {
      const long long ddy = (long long)y * 5 - cy5 + l;
      sample[l] = halfWidth(r5 - ddy * ddy, true);
    }
  };
  // A half-width of -1 can never satisfy both comparisons, so a line that misses the disc needs no
  // special case.
  auto inside = [](long long offset, long long u) { return int(offset <= u) & int(-offset <= u); };
  // Coverage of pixel x of the row set last: -1 full, else the weight.
  auto coverageAt = [&](int x) {
    int corners = 4;
    if (!small) {
      const long long left = (long long)x * 32 - cx32, right = left + 32;
      corners = inside(left, cornerTop) + inside(right, cornerTop) + inside(left, cornerBottom) +
                inside(right, cornerBottom);
      if (corners == 4) return -1;
      if (corners == 0) return 0;
    }
    // The samples 5x - cx5 + k, k = 0..4, that lie within each line's half-width.
    const long long first = (long long)x * 5 - cx5, last = first + 4;
    int n = 0;
    for (int l = 0; l < 5; ++l) {
      // Overlap of the pixel's five samples with the line. For cx = 10, x = 10 and a half-width of
      // 2 the samples are 0 to 4 and three count; a half-width of -1 yields a negative length, cut
      // to 0.
      const long long from = std::max(first, -sample[l]), to = std::min(last, sample[l]);
      n += int(std::max(to - from + 1, 0LL));
    }
    return n * q;
  };
  // One block piece of a row at a time: never wider than a block. Each pixel is mixed at the alpha of
  // its coverage, a full one at A; those of no weight are left out at either end of the row.
  unsigned char alphas[UCVOffscreen::kBlockSize];
  int lastAlpha = -1;
  UCBlockGetter blocks(img, box, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      setRow(y);
      const int x0 = piece.left, x1 = piece.right;
      int from = x0, to = x1 - 1;        // the pixels that may weigh
      int fullFrom = x1, fullTo = x1 - 1;
      if (!small && A != 0) {
        // left = 32x - cx32. Some corner in the disc: -U - 32 <= left <= U; all four: -u <= left <= u - 32.
        // Outside the first range a pixel weighs nothing.
        const long long U = std::max(cornerTop, cornerBottom), u = std::min(cornerTop, cornerBottom);
        if (U < 0) continue;
        // Adding 31 before the shift rounds up to the first pixel. With cx32 = 320 and U = 100 the
        // range is 6 to 13; with u = 60 the full run is 9 to 10.
        from = int(std::max<long long>(x0, (cx32 - U - 32 + 31) >> 5));
        to = int(std::min<long long>(x1 - 1, (cx32 + U) >> 5));
        if (from > to) continue;
        if (u >= 0) {
          fullFrom = int(std::max<long long>(from, (cx32 - u + 31) >> 5));
          fullTo = int(std::min<long long>(to, (cx32 + u - 32) >> 5));
        }
        // An empty run is placed just after the last pixel, where the loop below never meets it.
        if (fullFrom > fullTo) fullFrom = to + 1, fullTo = to;
      }
      // Without a full run every pixel is weighed; A of 0 mixes each pixel, at 0.
      int first = -1, last = -1;
      for (int x = from; x <= to; ++x) {
        if (x == fullFrom) {
          std::memset(alphas + (fullFrom - x0), A, size_t(fullTo - fullFrom + 1));
          if (first < 0) first = fullFrom;
          // Jumps to the end of the full run; the loop's own increment then moves past it.
          last = x = fullTo;
          continue;
        }
        const int coverage = coverageAt(x);
        alphas[x - x0] = static_cast<unsigned char>(coverage < 0 ? A : coverage);
        // Only the ends are trimmed: a weightless pixel between two weighted ones is still passed
        // on, with alpha 0.
        if (coverage != 0 || A == 0) {
          if (first < 0) first = x;
          last = x;
        }
      }
      if (first < 0) continue;
      lastAlpha = alphas[last - x0];
      mixer->DoLineRowAlphas(first, last, y, alphas + (first - x0));
    }
  }
  // The mixer is given the alpha of the last pixel drawn, not A, so a caller that relies on its
  // alpha must set it again. If no row was drawn this is skipped.
  if (lastAlpha >= 0) setAlpha(lastAlpha);
}

// ---- disc with mode, mask and dither

void CircleFill(UCVOffscreen *img, int left, int top, int diameter, uint32_t colour, int mode, UCVOffscreen *mask,
                const tagPOINT &maskOffset, const tagRECT *clip, const unsigned char *dither, int level) {
  if (diameter < 0) return;
  UCRect c = img->GetRect();
  if (clip) c &= UCRect(*clip);
  if (c.IsRectEmpty()) return;
  // First and last column of each row, both included, for diameters 0 to 3. These discs are one
  // row taller than their diameter: 0 is a single pixel, 2 a plus of three rows.
  static const int kSmall[4][4][2] = {
      {{0, 0}},
      {{0, 1}, {0, 1}},
      {{1, 1}, {0, 2}, {1, 1}},
      {{1, 2}, {0, 3}, {0, 3}, {1, 2}},
  };
  UCVOffscreenAutoLock lock(img, 1);
  const int rows = diameter <= 3 ? diameter + 1 : diameter;
  const double half = diameter / 2.0, cxd = left + half;
  bool first = true;
  for (int f = 0; f < rows; ++f) {
    int xs, xe;
    if (diameter <= 3) {
      xs = left + kSmall[diameter][f][0];
      xe = left + kSmall[diameter][f][1];
    } else {
      // Distance from the centre to the middle of the row. For left 0, diameter 10 and row 0 it is
      // 4.5, so m = 2.18, xs = 2 and xe = 7. The right end is mirrored from the left, so rounding
      // cannot make the disc lopsided.
      const double l = half - 0.5 - f;
      const double m = std::sqrt(half * half - l * l);
      xs = int(cxd - m);
      xe = (diameter & 1) ? 2 * int(cxd) - xs : 2 * int(cxd) - xs - 1;
    }
    const int y = top + f;
    if (y < c.top || y >= c.bottom) continue;
    if (first) {
      img->MoveCursor(c.left, y);
      first = false;
    } else {
      img->MoveCursor(img->GetCursorPosX(), y);
    }
    // The mask's cursor is put on the matching row before FillLineRowForPolygon receives the mask.
    if (mask) mask->MoveCursor(mask->GetCursorPosX(), mask->ConvertPointY(img, maskOffset.y + y));
    const int a = std::max(xs, int(c.left)), b = std::min(xe, int(c.right) - 1);
    if (b < a) continue;
    img->MoveCursor(a, y);
    // The dither table has 16 rows of 16 bytes, chosen by the image's y and not the disc's, so
    // neighbouring shapes share one pattern: y = 18 uses row 2.
    FillLineRowForPolygon(img, a, b, colour, mode, mask, maskOffset.x, dither ? dither + ((y & 15) << 4) : nullptr, level);
  }
}

// ---- circle outline through a raster mixer

void Circle(UCVOffscreen *img, int cx, int cy, int r, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask, const tagRECT *clip) {
  if (!mixer) return;
  UCRect c = img->GetRect();
  if (clip) c &= UCRect(*clip);
  const bool useMask = mask && mask->IsEnableMask();
  auto visit = [&](int px, int py) {
    if (!c.PtInRect(UCPoint(px, py))) return;
    if (useMask) {
      // A normal mask blocks a point where its free value is 0; other masks give a plain yes or
      // no. The clip test stands first, so no mask is asked about points outside.
      if (mask->IsNormalMask() ? mask->GetMaskFreeValue(img, px, py) == 0 : !mask->IsMaskFreeEx(img, px, py)) return;
    }
    img->MoveCursor(px, py);
    mixer->Do();
  };
  auto eight = [&](int x, int y) {
    visit(cx + x, cy + y), visit(cx - x, cy + y), visit(cx + x, cy - y), visit(cx - x, cy - y);
    visit(cx + y, cy + x), visit(cx - y, cy + x), visit(cx + y, cy - x), visit(cx - y, cy - x);
  };
  int x = 0, y = r, d = 3 - 2 * r;
  // Walks one eighth of the circle and mirrors it. For r = 5 without a mask it visits (0,5),
  // (1,5), (2,5) and (3,4). With a mask the diagonal point is included here.
  while (useMask ? x <= y : x < y) {
    eight(x, y);
    if (d < 0) {
      d += 4 * x + 6;
    } else {
      d += 4 * (x - y) + 10;
      --y;
    }
    ++x;
  }
  // On the diagonal the eight mirrored points fold into four, so they are drawn separately.
  if (!useMask && x == y) {
    visit(cx + x, cy + x), visit(cx - x, cy + x), visit(cx + x, cy - x), visit(cx - x, cy - x);
  }
}

// ---- clearing

void ClrRect(UCVOffscreen *img, const tagRECT &rect) {
  const UCRect r = UCRect(rect) & img->GetRect();
  if (r.IsRectEmpty()) return;
  // Blocks covered entirely are only noted during the scan and destroyed after it; the others are
  // filled in place. A block that does not exist holds nothing to clear.
  std::vector<int> whole;
  const int bs = UCVOffscreen::kBlockSize;
  int across = 0, down = 0;
  img->GetBlockCount(&across, &down);
  for (int by = r.top / bs; by <= (r.bottom - 1) / bs; ++by)
    for (int bx = r.left / bs; bx <= (r.right - 1) / bs; ++bx) {
      const int index = by * across + bx;
      if (!img->GetBlockExist(index)) continue;
      const UCRect square(bx * bs, by * bs, bx * bs + bs, by * bs + bs);
      // Compared with the caller's rect, not the clipped one: a block hanging over the image's
      // edge counts as whole only if rect covers the overhang as well.
      const UCRect part = square & UCRect(rect);
      if (part == square)
        whole.push_back(index);
      else
        RectFill(img, part, 1, 0, 0);
    }
  for (int index : whole) img->DestroyBlock(index);
}

}  // namespace ucvdraw
