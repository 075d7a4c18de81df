/*
 * Mirrors images and scales rectangles from one image to another. CreateFlipImage swaps pixels in
 * place, while FlipImage writes the mirrored copy into a second image. ChangeResolution is the
 * entry to scaling: it copies equal sizes, passes the two low levels to their own methods, and
 * otherwise averages source pixels by covered area through CalcPixelValue, with CalcPixValueHalf
 * as a short way for exact halving. Scaled colours are read and written as 24-bit values, with red
 * in the lowest byte.
 */
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"
#include "common/offscreen/ucoffscreencursor.h"
#include "platform/ulw/ulmath.h"

namespace {

DWORD ReadAtDepth(const UCOffscreenCursor &c, int bits) {
  switch (bits) {
    case 1:
      return c.Get1BitPixel();
    case 8:
      return c.Get8BitPixel();
    case 24:
      return c.Get24BitPixel();
    default:
      return c.Get32BitPixel();
  }
}

void WriteAtDepth(UCOffscreenCursor &c, int bits, DWORD v) {
  switch (bits) {
    case 1: {
      const BYTE b = static_cast<BYTE>(v);
      c.Set1BitPixel(b);
      break;
    }
    case 8: {
      const BYTE b = static_cast<BYTE>(v);
      c.Set8BitPixel(b);
      break;
    }
    case 24:
      c.Set24BitPixel(v);
      break;
    default:
      c.Set32BitPixel(v);
      break;
  }
}

// Each channel must already be within 0 to 255; a larger value would run into the channel above
// it.
DWORD Pack(int r, int g, int b) {
  return static_cast<DWORD>(b) << 16 | static_cast<DWORD>(g) << 8 | static_cast<DWORD>(r);
}

// Coverage weights of the cells that [a0, a1) touches, first cell trunc(a0).
int CellWeights(double a0, double a1, std::vector<double> &heap, double *stack, int stackSize, double *&out) {
  const int first = static_cast<int>(a0);
  const int cells = std::max(1, static_cast<int>(std::ceil(a1)) - first);
  out = cells <= stackSize ? stack : (heap.resize(static_cast<size_t>(cells)), heap.data());
  int n = 0;
  // The range stays inside one cell, as happens when enlarging; its length is the whole weight.
  if (a1 <= first + 1) {
    out[n++] = a1 - a0;
    return n;
  }
  // For a whole a0, ceil(a0) - a0 would be 0 although the cell is fully covered.
  out[n++] = a0 == first ? 1.0 : std::ceil(a0) - a0;
  int cell = first + 1;
  while (cell + 1 <= a1) {
    out[n++] = 1.0;
    ++cell;
  }
  if (a1 > cell) out[n++] = a1 - cell;
  return n;
}

}  // namespace

void UCOffscreen::CreateFlipImage(int vertical) {
  if (!ucOffscreenReady(this)) return;
  const int bits = GetBitCount();
  const int w = GetWidth(), h = GetHeight();
  if (vertical) {
    // Only half the rows are visited, as each pass swaps two; the middle row of an odd height
    // stays where it is.
    for (int i = 0; i < h / 2; ++i) {
      BYTE *a = GetBaseAddress() + static_cast<intptr_t>(i) * GetRowBytes();
      BYTE *b = GetBaseAddress() + static_cast<intptr_t>(h - 1 - i) * GetRowBytes();
      if (bits == 1 || bits == 8) {
        // Rows of 1-bit pixels are swapped as whole bytes, rounded up so that a last, partly used
        // byte moves too: a width of 10 takes 2 bytes.
        const int n = bits == 1 ? (w + 7) / 8 : w;
        std::swap_ranges(a, a + n, b);
        continue;
      }
      UCOffscreenCursor ca(this, 0, i), cb(this, 0, h - 1 - i);
      for (int x = 0; x < w; ++x, ca.NextCursorX(), cb.NextCursorX()) {
        const DWORD va = ReadAtDepth(ca, bits), vb = ReadAtDepth(cb, bits);
        WriteAtDepth(ca, bits, vb);
        WriteAtDepth(cb, bits, va);
      }
    }
    return;
  }
  for (int y = 0; y < h; ++y) {
    UCOffscreenCursor ca(this, 0, y), cb(this, w - 1, y);
    for (int i = 0; i < w / 2; ++i, ca.NextCursorX(), cb.PrevCursorX()) {
      // Both pixels are read before either is written, since the swap happens within one image.
      const DWORD va = ReadAtDepth(ca, bits), vb = ReadAtDepth(cb, bits);
      WriteAtDepth(ca, bits, vb);
      WriteAtDepth(cb, bits, va);
    }
  }
}

void UCOffscreen::FlipImage(UCOffscreen *src, int vertical, int x, int y, int width, int height) {
  if (!ucOffscreenReady(src) || !IsValid()) return;
  UCStLockOff lock(this);
  const int bits = GetBitCount();
  const int W = GetWidth(), H = GetHeight();
  for (int i = 0; i < height; ++i) {
    UCOffscreenCursor s(src, x, y + i);
    for (int j = 0; j < width; ++j, s.NextCursorX()) {
      // Mirrors across the full size of the destination, not within the copied rectangle: on a
      // width of 10, source column 2 goes to column 7.
      UCOffscreenCursor d(this, vertical ? x + j : W - 1 - (x + j), vertical ? H - 1 - (y + i) : y + i);
      if (bits == 1)
        WriteAtDepth(d, 1, s.Get1BitPixel());
      else if (bits == 8)
        WriteAtDepth(d, 8, s.Get8BitPixel());
      else if (bits == 24)
        d.Set24BitPixel(s.Get24BitPixel());
      else if (bits == 32)
        d.Set32BitPixel(s.Get32BitPixel());
    }
  }
}

void UCOffscreen::ChangeResolution(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int sw,
                                   int sh, int level) {
  if (!ucOffscreenReady(this) || !ucOffscreenReady(src)) return;
  if (width <= 0 || height <= 0 || sw <= 0 || sh <= 0) return;
  // Tested before the level, so equal sizes are copied at any level.
  if (width == sw && height == sh) {
    Copy(x, y, width, height, src, sx, sy, 0);
    return;
  }
  if (level == cnLowLevelRes) {
    ChangeResolutionLow(x, y, width, height, src, sx, sy, sw, sh);
    return;
  }
  if (level == cnMostLowLevelRes) {
    ChangeResolutionMostLow(x, y, width, height, src, sx, sy, sw, sh);
    return;
  }
  const double fx = static_cast<double>(sw) / width;
  const double fy = static_cast<double>(sh) / height;
  DWORD color = 0;
  // At exactly two to one from both origins, each result pixel covers four whole source pixels, so
  // no fractional weights are needed.
  if (fx == 2.0 && fy == 2.0 && x == 0 && y == 0 && sx == 0 && sy == 0) {
    for (int i = 0; i < height; ++i) {
      UCOffscreenCursor d(this, 0, i);
      for (int j = 0; j < width; ++j, d.NextCursorX()) {
        CalcPixValueHalf(src, 2 * j, 2 * i, color);
        d.Set24BitPixel(color);
      }
    }
    return;
  }
  double y0 = 0, y1 = fy;
  for (int i = 0; i < height; ++i) {
    UCOffscreenCursor d(this, x, y + i);
    double x0 = 0, x1 = fx;
    for (int j = 0; j < width; ++j, d.NextCursorX()) {
      CalcPixelValue(src, sx, sy, x0, x1, y0, y1, color);
      d.Set24BitPixel(color);
      // The next range starts exactly where this one ended, so neighbouring pixels share the
      // source between them without gap or overlap. The ranges are relative to the source
      // rectangle; CalcPixelValue adds sx and sy.
      x0 = x1;
      x1 = x0 + fx;
    }
    y0 = y1;
    y1 = y0 + fy;
  }
}

void UCOffscreen::CalcPixelValue(UCOffscreen *src, int sx, int sy, double x0, double x1, double y0, double y1,
                                 DWORD &color) {
  // Most reductions fit the stack tables; a larger one takes its tables from the heap.
  constexpr int kCells = 1024;
  double xStack[kCells], yStack[kCells];
  std::vector<double> xHeap, yHeap;
  double *wx = nullptr, *wy = nullptr;
  const int nx = CellWeights(x0, x1, xHeap, xStack, kCells, wx);
  const int ny = CellWeights(y0, y1, yHeap, yStack, kCells, wy);
  const int cx = sx + static_cast<int>(x0), cy = sy + static_cast<int>(y0);
  double r = 0, g = 0, b = 0;
  // The size checks stop at the source's edge, since fractions added up over a row can carry the
  // last range slightly past it.
  for (int m = 0; m < ny && cy + m < src->GetHeight(); ++m) {
    UCOffscreenCursor c(src, cx, cy + m);
    for (int k = 0; k < nx && cx + k < src->GetWidth(); ++k, c.NextCursorX()) {
      const DWORD v = c.Get24BitPixel();
      const double weight = wx[k] * wy[m];
      r += (v & 0xFF) * weight;
      g += ((v >> 8) & 0xFF) * weight;
      b += ((v >> 16) & 0xFF) * weight;
    }
  }
  // The weights of a full range add up to this area, so dividing gives the mean. Shrinking a row
  // of 0, 100, 200 to two pixels gives 50 / 1.5, about 33, and 250 / 1.5, about 167.
  const double area = (x1 - x0) * (y1 - y0);
  if (area != 0) {
    r /= area;
    g /= area;
    b /= area;
  }
  // Rounding in the sums may lift a white channel just above 255, which must not reach Pack.
  color = Pack(ulDouble2Short(std::min(r, 255.0)), ulDouble2Short(std::min(g, 255.0)),
               ulDouble2Short(std::min(b, 255.0)));
}

void UCOffscreen::CalcPixValueHalf(UCOffscreen *src, int x, int y, DWORD &color) {
  int r = 0, g = 0, b = 0;
  for (const POINT p : {POINT{x, y}, POINT{x + 1, y}, POINT{x, y + 1}, POINT{x + 1, y + 1}}) {
    const DWORD v = src->Get24BitPixel(p.x, p.y);
    r += static_cast<int>(v & 0xFF);
    g += static_cast<int>((v >> 8) & 0xFF);
    b += static_cast<int>((v >> 16) & 0xFF);
  }
  // Integer division drops the remainder: three black pixels and one of 255 give 63.
  color = Pack(r / 4, g / 4, b / 4);
}

// Takes one source pixel for each result pixel, without averaging. Multiplying before dividing
// keeps the spacing even: 5 columns shrunk to 2 use columns 0 and 2.
void UCOffscreen::ChangeResolutionMostLow(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy,
                                          int sw, int sh) {
  for (int i = 0; i < height; ++i) {
    const int row = sy + i * sh / height;
    UCOffscreenCursor d(this, x, y + i);
    for (int j = 0; j < width; ++j, d.NextCursorX()) d.Set24BitPixel(src->Get24BitPixel(sx + j * sw / width, row));
  }
}

void UCOffscreen::ChangeResolutionLow(int x, int y, int width, int height, UCOffscreen *src, int sx, int sy, int sw,
                                      int sh) {
  for (int i = 0; i < height; ++i) {
    const int r0 = sy + i * sh / height;
    const int n = height < sh ? (i + 1) * sh / height - i * sh / height : 0;
    UCOffscreenCursor d(this, x, y + i);
    for (int j = 0; j < width; ++j, d.NextCursorX()) {
      const int c0 = sx + j * sw / width;
      // Taking the difference of two rounded-down positions makes the runs join up: 5 columns
      // shrunk to 2 give runs of 2 and 3. When enlarging, a run can be 0.
      const int k = (j + 1) * sw / width - j * sw / width;
      const bool inRow = (j + 1) * sw / width + sx <= sw;
      int r = 0, g = 0, b = 0, count = 0;
      auto add = [&](int px, int py) {
        const DWORD v = src->Get24BitPixel(px, py);
        r += static_cast<int>(v & 0xFF);
        g += static_cast<int>((v >> 8) & 0xFF);
        b += static_cast<int>((v >> 16) & 0xFF);
        ++count;
      };
      // This first sample keeps count above 0 for the division below, and it is the only one when
      // both directions enlarge.
      add(c0, r0);
      if (width < sw && k > 0 && inRow)
        for (int q = 0; q < k; ++q) add(c0 + q, r0);
      if (height < sh && r0 + n <= sh) {
        if (inRow) {
          // The block includes the first row again, so the average leans towards the top left.
          // Halving both ways takes 1 + 2 + 4 = 7 samples: the corner counts three times, its
          // right neighbour twice and the two pixels below once each.
          for (int m = 0; m < n; ++m)
            for (int q = 0; q < k; ++q) add(c0 + q, r0 + m);
        } else {
          for (int m = 0; m < n; ++m) add(c0, r0 + m);
        }
      }
      d.Set24BitPixel(Pack(r / count, g / count, b / count));
    }
  }
}
