// Rectangle, polygon and ellipse fills, the polygon searches and the row classifier of mask images.
#include <algorithm>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "platform/ulw/ulmath.h"

using namespace ucvoffscreen_p;

namespace ucvdraw {

// ---- rectangles

void RectFill(UCVOffscreen *img, const UCRect &rect, int clear, uint32_t colour) {
  // Clipping comes before the lock, so a rectangle wholly outside the image returns without
  // touching it.
  const UCRect r = rect & img->GetRect();
  if (r.IsRectEmpty()) return;
  UCVOffscreenAutoLock lock(img, 1);
  const int bits = img->GetBitCount();
  uint32_t clearColour = 0;
  img->GetClearColor(&clearColour);
  unsigned char byte = 0;  // 1-, 2- and 8-bit
  uint32_t c = colour;     // 16-, 24- and 32-bit
  // When clearing, colour is ignored. Byte stays 0 for the 1-, 2- and 8-bit depths, so those are
  // cleared to 0 whatever the image's clear colour is; the deeper ones take the clear colour.
  if (clear) {
    c = clearColour;
  } else if (bits == 1) {
    // Two conditions must hold for a set bit: the alpha has to be strictly above the image's
    // threshold, and the colour has to convert to a nonzero bit.
    byte = (int(colour >> 24) > img->GetMonoTransThreshold() && UCVOffscreen::ULCOLORREFtoBYTE1(colour)) ? 1 : 0;
  } else if (bits == 2) {
    byte = UCVOffscreen::ULCOLORREFtoBYTE2(colour);
  } else if (bits == 8) {
    // An 8-bit pixel stores ink, the inverse of the colour's low byte, and the alpha plays no
    // part: 0xFF000040 gives 255 - 64 = 191.
    byte = static_cast<unsigned char>(255 - (colour & 0xFF));
  }
  uint32_t v = byte;
  // FillNative takes the value in the depth's own layout. For 16 bits that is alpha in the top
  // byte and the grey from LumC in bits 16 to 23, so three colour channels collapse into one.
  if (bits == 16)
    v = (c & 0xFF000000u) | uint32_t(LumC(c)) << 16;
  else if (bits == 24)
    v = c & 0x00FFFFFFu;
  else if (bits == 32)
    v = c;
  UCBlockGetter blocks(img, r, 1);
  UCRect piece;
  // Each piece lies in one block. The rectangles are half-open while FillNative takes an inclusive
  // last pixel, hence the right - 1.
  while (blocks.GetNextBlock(piece))
    for (int y = piece.top; y < piece.bottom; ++y) FillNative(img, piece.left, piece.right - 1, y, v);
}

namespace {

// Composites colour behind channels ch of opacity ea; returns the new alpha.
unsigned BehindMix(uint32_t colour, unsigned ea, unsigned *ch, const unsigned *fill, int n) {
  const unsigned A = colour >> 24;
  const unsigned I = A * (255 - ea) / 255;
  for (int i = 0; i < n; ++i) {
    // The fill darkens by its distance from white, scaled by I, so a white fill changes no channel
    // and can raise the alpha alone.
    const int v = int(ch[i]) - int((255 - fill[i]) * I / 255);
    // A channel may be smaller than the amount taken off it. The clamp in signed arithmetic keeps
    // the result from wrapping to a huge unsigned value.
    ch[i] = unsigned(std::max(v, 0));
  }
  return 255 - (255 - A) * (255 - ea) / 255;
}

}  // namespace

// Behind the pixel under the cursor through its colour value, so that the depth's own thresholds apply.
void BehindPixel(UCVOffscreen *img, uint32_t colour) {
  const unsigned fc[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // B, G, R
  const uint32_t e = img->Get32BitColor();
  const unsigned ea = e >> 24;
  unsigned ch[3] = {(e >> 16) & 0xFF, (e >> 8) & 0xFF, e & 0xFF};
  // A fully transparent pixel has no visible colour, so the mix starts from white; otherwise
  // whatever its channels hold would tint the result.
  if (ea == 0) ch[0] = ch[1] = ch[2] = 255;
  const unsigned na = BehindMix(colour, ea, ch, fc, 3);
  img->Set32BitColor(na << 24 | ch[0] << 16 | ch[1] << 8 | ch[2]);
}

void RectFill(UCVOffscreen *img, const UCRect &rect, int clear, uint32_t colour, int behind) {
  // The clear flag counts in this branch alone; a fill behind existing pixels ignores it.
  if (!behind) {
    RectFill(img, rect, clear, colour);
    return;
  }
  const UCRect r = rect & img->GetRect();
  if (r.IsRectEmpty()) return;
  UCVOffscreenAutoLock lock(img, 1);
  const int bits = img->GetBitCount();
  // 8-bit images are left unchanged by a fill behind.
  if (bits == 8) return;
  const unsigned fc[3] = {(colour >> 16) & 0xFF, (colour >> 8) & 0xFF, colour & 0xFF};  // B, G, R
  const unsigned fillGrey = unsigned(LumC(colour));
  auto behindMix = [colour](unsigned ea, unsigned *ch, const unsigned *fill, int n) {
    return BehindMix(colour, ea, ch, fill, n);
  };
  for (int y = r.top; y < r.bottom; ++y) {
    img->MoveCursor(r.left, y);
    for (int x = r.left; x < r.right; ++x, img->NextCursorX()) {
      unsigned char *p = img->GetCurrentAddress();
      // The continue still runs the loop's NextCursorX, so the cursor and x stay in step over
      // pixels that have no memory.
      if (!p) continue;
      if (bits == 1 || bits == 2) {
        BehindPixel(img, colour);
      } else if (bits == 16) {
        // A 16-bit pixel is alpha in byte 0 and grey in byte 1, so the mix runs on a single
        // channel against the fill's grey.
        const unsigned ea = p[0];
        unsigned g = ea == 0 ? 255 : p[1];
        const unsigned na = behindMix(ea, &g, &fillGrey, 1);
        p[0] = static_cast<unsigned char>(na);
        p[1] = static_cast<unsigned char>(g);
      } else if (bits == 24) {
        // A 24-bit pixel has no alpha byte. Its opacity is derived from LumP instead, and the
        // alpha that behindMix returns is dropped because there is nowhere to store it.
        const unsigned ea = 255 - unsigned(LumP(p));
        unsigned ch[3] = {p[0], p[1], p[2]};
        behindMix(ea, ch, fc, 3);
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(ch[i]);
      } else {
        const unsigned ea = p[3];
        unsigned ch[3];
        // The stored colour is first laid over white at its own alpha, since BehindMix subtracts
        // from channels that already include the white ground. Black at alpha 128 becomes 255 -
        // 255 * 128 / 255 = 127.
        for (int i = 0; i < 3; ++i)
          ch[i] = ea == 0 ? 255 : (ea == 255 ? p[i] : 255 - (255 - p[i]) * ea / 255);
        const unsigned na = behindMix(ea, ch, fc, 3);
        for (int i = 0; i < 3; ++i) p[i] = static_cast<unsigned char>(ch[i]);
        p[3] = static_cast<unsigned char>(na);
      }
    }
  }
}

void RectFill(UCVOffscreen *img, const UCRect &rect, UCFastPixelMixer *mixer, const tagRECT *clip) {
  // The image supplies the bounds and the block pieces here; the pixels go wherever the mixer was
  // set to draw. Unlike the colour fills, this overload takes no lock itself.
  UCRect c = clip ? UCRect(*clip) : img->GetRect();
  c &= img->GetRect();
  // A rectangle with neither width nor height stands for one pixel at its top left corner. It
  // needs its own branch because the intersection below would be empty, as it is for a rectangle
  // with just one zero side, which draws nothing.
  if (rect.Width() == 0 && rect.Height() == 0) {
    if (c.PtInRect(rect.TopLeft())) mixer->DoLineRow(rect.left, rect.left, rect.top, nullptr);
    return;
  }
  const UCRect r = rect & c;
  if (r.IsRectEmpty()) return;
  UCBlockGetter blocks(img, r, 1);
  UCRect piece;
  while (blocks.GetNextBlock(piece))
    for (int y = piece.top; y < piece.bottom; ++y) mixer->DoLineRow(piece.left, piece.right - 1, y, nullptr);
}

// ---- polygons

namespace {

// Parallel arrays: index i is the same edge in x, top, bottom, slope and run. An edge covers the
// rows from top up to but not including bottom. The cross array is scratch space for one row.
struct EdgeList {
  std::vector<int> x, top, bottom;
  std::vector<double> slope, run;
  std::vector<double> cross;

  void Build(const UCPoint *pts, int count) {
    for (int i = 0; i < count; ++i) {
      const UCPoint &a = pts[i], &b = pts[(i + 1) % count];
      // A horizontal edge would divide by zero in the slope and crosses no row; ScanPolygon draws
      // these in a pass of its own.
      if (a.y == b.y) continue;
      const UCPoint &up = a.y < b.y ? a : b, &down = a.y < b.y ? b : a;
      // The edge is stored from its upper end whichever way the outline runs, so that Row can walk
      // it downwards by adding the slope.
      x.push_back(up.x);
      top.push_back(up.y);
      bottom.push_back(down.y);
      slope.push_back(double(a.x - b.x) / double(a.y - b.y));
    }
    // Bubble sort by upper y; equal keys keep their order.
    const size_t n = x.size();
    // After the sort top[0] is the polygon's first row, where ScanPolygon starts. Writing pass + 1
    // < n instead of pass < n - 1 avoids unsigned wrap-around when there are no edges.
    for (size_t pass = 0; pass + 1 < n; ++pass)
      for (size_t i = 0; i + 1 < n - pass; ++i)
        if (top[i + 1] < top[i]) {
          std::swap(x[i], x[i + 1]);
          std::swap(top[i], top[i + 1]);
          std::swap(bottom[i], bottom[i + 1]);
          std::swap(slope[i], slope[i + 1]);
        }
    // The running positions are copied after the sort, so they need no swapping above.
    run.assign(x.begin(), x.end());
    cross.reserve(n);
  }

  // The crossings of row y, sorted; advances the running x of every crossing edge.
  bool Row(int y) {
    cross.clear();
    for (size_t i = 0; i < x.size(); ++i) {
      // Because the bottom row is excluded, a vertex where one edge ends and the next goes on
      // downwards counts once, which keeps the crossings paired.
      if (top[i] > y || y >= bottom[i]) continue;
      auto at = std::upper_bound(cross.begin(), cross.end(), run[i]);
      cross.insert(at, run[i]);
      // Each call moves the crossing edges on by one row, so rows must be asked for once each and
      // in order from top[0]; a skipped row would leave the later crossings displaced.
      run[i] += slope[i];
    }
    return !cross.empty();
  }
};

// Walks the even-odd spans of a polygon row by row, then its horizontal edges; span(y, xs, xe) returns
// true to stop.
template <class Span>
void ScanPolygon(UCVOffscreen *img, const UCPoint *pts, int count, const UCRect &clip, int e, Span span) {
  if (count <= 0) return;
  EdgeList edges;
  edges.Build(pts, count);
  if (!edges.x.empty()) {
    // The loop needs no end row: a closed outline crosses each row from its top to the one above
    // its bottom, so the first row without crossings lies below it.
    for (int y = edges.top[0];; ++y) {
      if (!edges.Row(y)) break;
      // This test has to follow Row, which must also run for rows above the clip to keep the
      // running positions right.
      if (y < clip.top) continue;
      if (y >= clip.bottom) break;
      for (size_t i = 0; i + 1 < edges.cross.size(); i += 2) {
        const int xs = std::max(ulDouble2Int(edges.cross[i]), int(clip.left));
        // The span's last pixel is inclusive, and e = 1 takes one pixel off it. A span left empty
        // by the clip or by e is not reported.
        const int xe = std::min(ulDouble2Int(edges.cross[i + 1]), int(clip.right) - 1) - e;
        if (xe >= xs && span(y, xs, xe)) return;
      }
    }
  }
  // This pass supplies a flat bottom, which the half-open edges leave out. It also handles a
  // single point, whose next point is itself. A flat top was already covered by the crossings, so
  // span can be called twice for the same pixels.
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = pts[i], &b = pts[(i + 1) % count];
    if (a.y != b.y || a.y < 0 || a.y >= img->GetHeight() || a.y < clip.top || a.y >= clip.bottom) continue;
    const int xs = std::max({std::min(a.x, b.x), 0, int(clip.left)});
    const int xe = std::min({std::max(a.x, b.x), img->GetWidth() - 1, int(clip.right) - 1}) - e;
    if (xe >= xs && span(a.y, xs, xe)) return;
  }
}

}  // namespace

// Errors (out of memory, a block that cannot be locked) reach the caller; the lock is released.
void FillPolygon(UCVOffscreen *img, const UCPoint *points, int count, const tagRECT *clip, uint32_t colour, int endFlag,
                 int level) {
  UCRect c = img->GetRect();
  if (clip) c &= UCRect(*clip);
  if (c.IsRectEmpty() || !points || count <= 0) return;
  const int e = endFlag == 1 ? 1 : 0;
  // From level 255 up no threshold table is passed and the spans are filled solid.
  const bool dither = level < 255;
  UCVOffscreenAutoLock lock(img, 1);
  ScanPolygon(img, points, count, c, e, [&](int y, int xs, int xe) {
    // The row primitive has no y argument; it works on the row of the cursor. The table offset
    // picks 16 thresholds by y & 15, so the pattern repeats every 16 rows: row 17 uses offset 16.
    img->MoveCursor(xs, y);
    FillLineRowForPolygon(img, xs, xe, colour, 0, nullptr, 0,
                          dither ? UCVOffscreen::cbDitherTable256 + ((y & 15) << 4) : nullptr, level);
    return false;
  });
}

namespace {

// With threshold 0 the answer is the highest value found, from 0 to 255; with a positive threshold
// it is 1 or 0 for whether some row reaches it.
int SearchPolygonCore(UCVOffscreen *img, const UCPoint *points, int count, int threshold) {
  if (!points || count <= 0) return 0;
  UCRect box;
  box.PolygonBox(points, count);
  // The scan includes the far vertices, so the box grows by one on both far sides. Otherwise a
  // flat polygon or a single point would give an empty box and be rejected below.
  box.right += 1;
  box.bottom += 1;
  tagRECT extent;
  if (!img->GetExtentBlock(extent)) return 0;
  if ((box & UCRect(extent)).IsRectEmpty()) return 0;
  UCVOffscreenAutoLock lock(img, 0);
  int best = 0;
  bool reached = false;
  ScanPolygon(img, points, count, img->GetRect(), 0, [&](int y, int xs, int xe) {
    img->MoveCursor(xs, y);
    const int v = SearchLineRowForPolygon(img, xs, xe);
    best = std::max(best, v);
    // With a threshold the first row that reaches it ends the scan. Without one, just 255 does,
    // since no later row could raise the result.
    if (threshold > 0 ? v >= threshold : best > 254) {
      reached = true;
      return true;
    }
    return false;
  });
  if (threshold > 0) return reached ? 1 : 0;
  return reached ? 255 : best;
}

}  // namespace

int SearchPolygon(UCVOffscreen *img, const UCPoint *points, int count) { return SearchPolygonCore(img, points, count, 0); }

int SearchPolygon(UCVOffscreen *img, const UCPoint *points, int count, int threshold) {
  // Raising the threshold to at least 1 keeps 0 or a negative value from selecting the maximum
  // search, so this overload answers 0 or 1.
  return SearchPolygonCore(img, points, count, std::max(threshold, 1));
}

// ---- ellipses

void ArcFill(UCVOffscreen *img, int left, int top, int right, int bottom, uint32_t colour, const tagRECT *clip) {
  UCRect box(std::min(left, right), std::min(top, bottom), std::max(left, right) + 1, std::max(top, bottom) + 1);
  if (!box.IsIntersectRect(img->GetRect())) return;
  const int rx = std::abs(right - left) / 2, ry = std::abs(bottom - top) / 2;
  const int cx = left + rx, cy = top + ry;
  // Halving rounds down, so a box whose sides differ by 1 or less has no radius and draws nothing.
  if (rx == 0 && ry == 0) return;
  UCVOffscreenAutoLock lock(img, cx, cy, 1);
  // The steps follow a circle of the larger radius R, and the other axis is scaled down by its
  // radius over R. One eighth of the circle is walked, and symmetry gives four rows for each step.
  const int R = std::max(rx, ry);
  int x = 0, y = R, err = R;
  while (x <= y) {
    if (ry < rx) {
      FillLineRow(img, cx - y, cx + y, cy - x * ry / R, colour, clip);
      FillLineRow(img, cx - y, cx + y, cy + x * ry / R, colour, clip);
      FillLineRow(img, cx - x, cx + x, cy - y * ry / R, colour, clip);
      FillLineRow(img, cx - x, cx + x, cy + y * ry / R, colour, clip);
    } else {
      FillLineRow(img, cx - y * rx / R, cx + y * rx / R, cy - x, colour, clip);
      FillLineRow(img, cx - y * rx / R, cx + y * rx / R, cy + x, colour, clip);
      FillLineRow(img, cx - x * rx / R, cx + x * rx / R, cy - y, colour, clip);
      FillLineRow(img, cx - x * rx / R, cx + x * rx / R, cy + y, colour, clip);
    }
    // The error term decides when y drops. With R = 5 it runs 5, 6, 5, 2, -3; the negative value
    // lowers y to 4 as x goes to 4, and adding 2 * 5 - 2 brings it back to 5.
    err += 1 - 2 * x;
    if (err < 0) {
      err += 2 * y - 2;
      --y;
    }
    ++x;
  }
}

// ---- the row classifier

int CheckLinePixel(UCVOffscreen *img, int row, int &x0, int &x1) {
  // Answers 1 when the whole range is set, 0 when nothing is, and -1 when it is mixed or was not
  // decided. With -1 the range may have been narrowed, so callers must reread x0 and x1.
  const int bits = img->GetBitCount();
  if (bits != 1 && bits != 8) return -1;
  if (row < 0 || row >= img->GetHeight()) return 0;
  const int first = std::max(x0, 0), last = std::min(x1, img->GetWidth() - 1);
  if (last < first) return 0;
  UCVOffscreenAutoLock lock(img, 0);
  if (bits == 8) {
    // A range over a 256-pixel block edge is left undecided, so the single memory check below
    // holds for all the pixels read.
    if ((first >> 8) != (last >> 8)) return -1;
    img->MoveCursor(first, row);
    if (!img->GetCurrentAddress()) return 0;
    const int trans = img->GetMonoTransThreshold();
    const bool allSet = img->Get8BitColor() > trans;
    for (int x = first + 1; x <= last; ++x) {
      img->NextCursorX();
      const bool set = img->Get8BitColor() > trans;
      if (allSet && !set) return -1;
      // The run began clear, so x0 can move up to this first set pixel. A run that began set
      // returns above with x0 untouched.
      if (!allSet && set) {
        x0 = x;
        return -1;
      }
    }
    return allSet ? 1 : 0;
  }
  // 1-bit: whole bytes.
  const int bf = first >> 3, bl = last >> 3;
  auto byteAt = [&](int b) -> int {
    img->MoveCursor(b << 3, row);
    const unsigned char *p = img->GetCurrentAddress();
    return p ? *p : -1;  // -1: no memory
  };
  // Within one block the first byte decides the course: 0xFF looks for a full run, 0 looks for
  // where ink begins, and a partly set byte is mixed at once.
  if ((first >> 8) == (last >> 8)) {
    const int b0 = byteAt(bf);
    if (b0 < 0) return 0;
    if (b0 == 0xFF) {
      for (int b = bf + 1; b <= bl; ++b)
        if (byteAt(b) != 0xFF) return -1;
      return 1;
    }
    if (b0 != 0) return -1;
    int firstSet = -1;
    for (int b = bf + 1; b <= bl; ++b)
      if (byteAt(b) > 0) {
        firstSet = b;
        break;
      }
    if (firstSet < 0) return 0;
    // Narrowing works in bytes. For 0 to 40 with bytes 1 and 2 set, firstSet is 1 and x0 becomes
    // 8; the search from the right then stops at byte 2.
    x0 = firstSet * 8;
    for (int b = bl; b > firstSet; --b)
      if (byteAt(b) > 0) {
        x1 = std::min(x1, b * 8 + 8);
        break;
      }
    return -1;
  }
  // Over several blocks a byte without memory counts as clear and a set one ends the search, so
  // this path answers 0 or -1, never 1, and does not narrow the range.
  for (int b = bf; b <= bl; ++b) {
    const int v = byteAt(b);
    if (v > 0) return -1;
  }
  return 0;
}

}  // namespace ucvdraw
