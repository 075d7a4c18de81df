// Edge smoothing. A row pass and a column pass split every line into runs of similar colour and compare
// each run with the runs of the lines before and after it; where a run steps out under a neighbouring
// run of its own colour, its pixels along the step are ramped toward the colour beside it. Blends are
// collected in two 32-bit work images (alpha 0 and white means untouched) and merged at the end, so that
// both passes read the original pixels.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "common/offscreen/ucoffscreen.h"
#include "common/offscreen/ucoffscreen_p.h"

// The untouched value of the work images, as alpha, red, green, blue. Untouched tests for the same
// four numbers, so the two must change together.
const tagULRGBCOLOR UCOffscreen::crtclTransparencyColor = {0, 255, 255, 255};

namespace {

bool Untouched(const tagULRGBCOLOR &c) { return c.alpha == 0 && c.red == 255 && c.green == 255 && c.blue == 255; }

// The factor t is the share of the pixel's own colour: with t = 0.75, own 0 and other 200 give 50.
tagULRGBCOLOR Ramp(const tagULRGBCOLOR &own, const tagULRGBCOLOR &other, double t) {
  auto ch = [t](int a, int b) { return static_cast<int>(t * a + (1 - t) * b); };
  return tagULRGBCOLOR{ch(own.alpha, other.alpha), ch(own.red, other.red), ch(own.green, other.green),
                       ch(own.blue, other.blue)};
}

// The colour of a work pixel for a blend of own toward other: opaque blends keep alpha 0 as their mark;
// with a transparent side the blended alpha (never 0) and the colour of the opaque side.
tagULRGBCOLOR WorkValue(const tagULRGBCOLOR &blend, const tagULRGBCOLOR &own, const tagULRGBCOLOR &other) {
  if (own.alpha != 0 && other.alpha != 0) return tagULRGBCOLOR{0, blend.red, blend.green, blend.blue};
  const tagULRGBCOLOR &solid = own.alpha != 0 ? own : other;
  // An alpha of 0 would read as the mark of an opaque blend, so it is raised to 1.
  return tagULRGBCOLOR{blend.alpha == 0 ? 1 : blend.alpha, solid.red, solid.green, solid.blue};
}

}  // namespace

// Alpha sits in the top byte and red in the lowest: 0x80302010 gives alpha 128, red 16, green 32
// and blue 48. PutPixelValue packs in the same order.
tagULRGBCOLOR UCOffscreen::GetPixelValue(UCOffscreen *image, int x, int y) const {
  const DWORD v = image->Get32BitPixel(x, y);
  return tagULRGBCOLOR{static_cast<int32_t>(v >> 24), static_cast<int32_t>(v & 255), static_cast<int32_t>((v >> 8) & 255),
                       static_cast<int32_t>((v >> 16) & 255)};
}

void UCOffscreen::PutPixelValue(UCOffscreen *image, int x, int y, const tagULRGBCOLOR &c) const {
  const DWORD v = static_cast<DWORD>(c.alpha & 255) << 24 | static_cast<DWORD>(c.blue & 255) << 16 |
                  static_cast<DWORD>(c.green & 255) << 8 | static_cast<DWORD>(c.red & 255);
  image->Set32BitPixel(v, x, y);
}

tagULRGBCOLOR UCOffscreen::AveragePixel(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b) const {
  return tagULRGBCOLOR{(a.alpha + b.alpha) / 2, (a.red + b.red) / 2, (a.green + b.green) / 2, (a.blue + b.blue) / 2};
}

// Gives a the weight q - p and b the weight p, so the result carries the total weight q and not 1.
// With q = 0.25 it is a quarter part meant to be added to others.
tagULRGBCOLOR UCOffscreen::CalcRGBValue(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b, double p, double q) const {
  auto ch = [p, q](int x, int y) { return static_cast<int>((q - p) * x + p * y); };
  tagULRGBCOLOR out = {ch(a.alpha, b.alpha), ch(a.red, b.red), ch(a.green, b.green), ch(a.blue, b.blue)};
  if (out.alpha == 0) out.alpha = 1;
  return out;
}

int UCOffscreen::FindBorder(const tagULRGBCOLOR &a, const tagULRGBCOLOR &b, int threshold) const {
  if (a.alpha == b.alpha && a.red == b.red && a.green == b.green && a.blue == b.blue) return 0;
  // Compares colours as they would look on white paper: at alpha 0 any colour becomes white,
  // whatever its channels hold.
  auto overWhite = [](tagULRGBCOLOR c) {
    if (c.alpha == 255) return c;
    const double f = c.alpha / 255.0;
    c.red = static_cast<int>(c.red * f + (1 - f) * 255);
    c.green = static_cast<int>(c.green * f + (1 - f) * 255);
    c.blue = static_cast<int>(c.blue * f + (1 - f) * 255);
    return c;
  };
  const tagULRGBCOLOR x = overWhite(a), y = overWhite(b);
  // The three differences are summed, so at a threshold of 42 greys 100 and 114 belong together
  // (42), while 100 and 115 (45) form a border.
  if (std::abs(x.red - y.red) + std::abs(x.green - y.green) + std::abs(x.blue - y.blue) > threshold) return 1;
  // Catches a transparent pixel beside opaque white, which look alike over white but differ by 255
  // in alpha.
  return std::abs(a.alpha - b.alpha) > 200 ? 1 : 0;
}

// Fills one slot with the runs of a line between first and end, and notes for each position the
// index of its run. Black, black, white, white, white gives runs 0..2 and 2..5 with exclusive
// ends, and positions 0, 0, 1, 1, 1. The range must not be empty, since the first pixel is read
// without a test.
void UCOffscreen::ReadyLineData(_LData (*lineBuffer)[3], int (*positions)[3], int column, int line, int slot,
                                int first, int end) {
  const int H = GetHeight();
  // In a column, positions count upward from the bottom row.
  auto pixel = [&](int p) { return column ? GetPixelValue(this, line, H - 1 - p) : GetPixelValue(this, p, line); };
  int run = 0;
  int start = first;
  tagULRGBCOLOR startColour = pixel(first), before = startColour;
  positions[first][slot] = 0;
  // The extra step at end closes the last run without reading a pixel. That run's end equals end,
  // which is how ExeSmoothing recognises the last run.
  for (int p = first + 1; p <= end; ++p) {
    const bool last = p == end;
    tagULRGBCOLOR here = {};
    if (!last) here = pixel(p);
    // Neighbouring pixels are compared, not the run's start, so a gentle gradient stays one run;
    // its colour is then the average of the first and last pixel.
    if (last || FindBorder(before, here, m_smoothPixelThreshold)) {
      const tagULRGBCOLOR colour = AveragePixel(startColour, before);
      lineBuffer[run][slot] = _LData{start, p, colour.alpha, colour.red, colour.green, colour.blue};
      if (last) break;
      ++run;
      start = p;
      startColour = here;
    }
    positions[p][slot] = run;
    before = here;
  }
}

namespace {

tagULRGBCOLOR RunColour(const _LData &r) { return tagULRGBCOLOR{r.alpha, r.red, r.green, r.blue}; }

}  // namespace

// Performs one pass over the area, along rows or, with column set, along columns. It reads the
// image and writes blends only into the work images. The row pass has to run first, because the
// column pass merges with the parts the row pass left in work2.
void UCOffscreen::ExeSmoothing(UCOffscreen *work1, UCOffscreen *work2, _LData (*lineBuffer)[3], int (*positions)[3],
                               int column, int first, int firstLine, int end, int endLine) {
  if (first >= end || firstLine >= endLine) return;
  const int H = GetHeight();
  const int pixelT = m_smoothPixelThreshold, runT = m_smoothRunThreshold;
  // Image coordinates of position p on line l.
  auto at = [&](int l, int p, int &x, int &y) {
    x = column ? l : p;
    y = column ? H - 1 - p : l;
  };
  auto pixel = [&](int l, int p) {
    int x, y;
    at(l, p, x, y);
    return GetPixelValue(this, x, y);
  };
  auto work = [&](UCOffscreen *w, int l, int p) {
    int x, y;
    at(l, p, x, y);
    return GetPixelValue(w, x, y);
  };
  auto put = [&](UCOffscreen *w, int l, int p, const tagULRGBCOLOR &c) {
    int x, y;
    at(l, p, x, y);
    PutPixelValue(w, x, y, c);
  };
  auto blendInto = [&](int l, int p, const tagULRGBCOLOR &other, double t) {
    const tagULRGBCOLOR own = pixel(l, p);
    put(work1, l, p, WorkValue(Ramp(own, other, t), own, other));
  };
  // The first pixel of a step, shared between the passes through two quarter-weight parts.
  auto shared = [&](int l, int p, const tagULRGBCOLOR &other, int diff) {
    const tagULRGBCOLOR own = pixel(l, p);
    // The row pass splits a blend in two. For diff = 2 the parts hold 0.0625 and 0.1875 of the own
    // colour and 0.1875 and 0.0625 of the other; with the half of the own colour that
    // FinishSmoothing adds, own weighs 0.75, which equals 0.5 + 0.5 / diff.
    const tagULRGBCOLOR k1 = CalcRGBValue(other, own, 0.125 / diff, 0.25);
    const tagULRGBCOLOR k2 = CalcRGBValue(other, own, 0.375 / diff, 0.25);
    if (!column) {
      put(work1, l, p, WorkValue(k1, own, other));
      put(work2, l, p, WorkValue(k2, own, other));
      return;
    }
    const tagULRGBCOLOR w2 = work(work2, l, p);
    // The row pass left no part here, so the column pass can blend directly with the full weight.
    if (Untouched(w2)) {
      blendInto(l, p, other, 0.5 + 0.5 / diff);
    } else {
      tagULRGBCOLOR w1 = work(work1, l, p);
      // Both passes touched the pixel. The mean of the first parts, the two second parts and a
      // quarter of the own colour weigh 0.25 each and add up to 1.
      auto mix = [](int a, int b, int c, int d, int e) { return std::min(255, (a + b) / 2 + c + d + e / 4); };
      w1.red = mix(w1.red, k1.red, w2.red, k2.red, own.red);
      w1.green = mix(w1.green, k1.green, w2.green, k2.green, own.green);
      w1.blue = mix(w1.blue, k1.blue, w2.blue, k2.blue, own.blue);
      put(work1, l, p, w1);
    }
    // The pixel is complete in work1 now; a part left in work2 would make FinishSmoothing add to
    // it again.
    put(work2, l, p, crtclTransparencyColor);
  };

  // Three slots hold the previous, current and next line. At the end of a line they rotate, and
  // just the line after next is read into the freed slot.
  int slotPrev = 0, slotCur = 1, slotNext = 2;
  ReadyLineData(lineBuffer, positions, column, firstLine, slotCur, first, end);
  if (firstLine + 1 < endLine) ReadyLineData(lineBuffer, positions, column, firstLine + 1, slotNext, first, end);
  for (int line = firstLine; line < endLine; ++line) {
    const bool hasPrev = line > firstLine, hasNext = line + 1 < endLine;
    for (int r = 0;; ++r) {
      const _LData R = lineBuffer[r][slotCur];
      const int S = R.start, U = R.end;
      const tagULRGBCOLOR colour = RunColour(R);
      struct Side {
        bool exists;
        int line, slot;
        bool hasP, hasQ;
        _LData P, Q;
      } sides[2] = {{hasPrev, line - 1, slotPrev, false, false, {}, {}},
                    {hasNext, line + 1, slotNext, false, false, {}, {}}};
      // 1. Runs of the neighbouring lines that match this one and begin or end inside it.
      for (Side &side : sides) {
        if (!side.exists) continue;
        // The search starts at the neighbour's run above or below position S - 1, so a run that
        // ends exactly at S is still seen.
        for (int i = S == first ? 0 : positions[S - 1][side.slot];; ++i) {
          const _LData &n = lineBuffer[i][side.slot];
          if (n.start > U) break;
          if (!FindBorder(RunColour(n), colour, runT)) {
            // P begins after this run's start and Q ends before its end. If this run covers 10..20
            // and a matching neighbour begins at 14, the step at the start is 4 pixels long.
            if (!side.hasP && n.start > S && n.start <= U) {
              side.hasP = true;
              side.P = n;
            }
            if (!side.hasQ && n.end >= S && n.end < U) {
              side.hasQ = true;
              side.Q = n;
            }
          }
          if ((side.hasP && side.hasQ) || n.end >= end) break;
        }
      }
      // 2 and 3. Steps at the start and the end of the run.
      for (int sideIndex = 0; sideIndex < 2; ++sideIndex) {
        const Side &side = sides[sideIndex];
        for (int atEnd = 0; atEnd < 2; ++atEnd) {
          if (!(atEnd ? side.hasQ : side.hasP)) continue;
          const int diff = atEnd ? U - side.Q.end : side.P.start - S;
          // Steps of a single pixel are left to the row pass; otherwise the column pass would
          // blend the same corner once more.
          if (diff <= 0 || (column && diff == 1)) continue;
          const int half = (diff + 1) / 2;
          const int dir = atEnd ? -1 : 1;
          // The ramp starts at the outer end of the run and goes inward over half the step,
          // rounded up.
          const int from = atEnd ? U - 1 : S;
          // O is the pixel just beyond the run. At the edge of the area there is none, so the
          // run's own end pixel stands in and nothing outside the area is read.
          const tagULRGBCOLOR O = atEnd ? pixel(line, U < end ? U : U - 1) : pixel(line, S > first ? S - 1 : S);
          tagULRGBCOLOR check = O;
          bool ok = true;
          for (int k = 0; k < half && ok; ++k) {
            const int p = from + dir * k;
            const tagULRGBCOLOR n = pixel(side.line, p);
            // Along the ramp the neighbouring line must differ from this run and carry on the
            // colour of O without a jump; otherwise the step is no plain edge between two colours
            // and is left alone.
            ok = FindBorder(pixel(line, p), n, pixelT) && !FindBorder(n, check, runT);
            check = n;
          }
          if (!ok) continue;
          for (int k = 0; k < half; ++k) {
            const int p = from + dir * k;
            // The own share grows inward: a step of 4 gives 0.625 and 0.875.
            double t = 0.5 + 0.5 / diff + static_cast<double>(k) / diff;
            // For an odd step the formula above reaches exactly 1 at the last pixel, which would
            // blend nothing. A step of 3 gets 1 - 0.125 / 3, about 0.96, instead.
            if (diff % 2 == 1 && k == half - 1) t = 1 - 0.125 / diff;
            if (k == 0 && diff >= 2) {
              shared(line, p, O, diff);
              continue;
            }
            // The previous line's side may have left a shared pair at this pixel; overwriting its
            // half in work1 would break the sum.
            if (!column && sideIndex == 1 && diff == 1 && !Untouched(work(work2, line, p))) continue;
            blendInto(line, p, O, t);
          }
        }
      }
      // 4. Runs that lie along a neighbouring line like a band of one pixel's height.
      if (U - S >= 2 && S != first) {
        const tagULRGBCOLOR L = pixel(line, S - 1);
        const tagULRGBCOLOR Rt = pixel(line, U < end ? U : U - 1);
        bool band[2] = {false, false}, startsBefore[2] = {false, false}, endsAfter[2] = {false, false};
        for (int s = 0; s < 2; ++s) {
          const Side &side = sides[s];
          if (!side.exists) continue;
          tagULRGBCOLOR carried = L;
          int p = S;
          for (; p < U; ++p) {
            const tagULRGBCOLOR n = pixel(side.line, p);
            // A side counts as band if its pixels differ from the run all along and lead smoothly
            // from the colour left of the run to the colour right of it.
            if (!FindBorder(pixel(line, p), n, runT) || FindBorder(n, carried, pixelT)) break;
            carried = n;
          }
          if (p == U) {
            band[s] = !FindBorder(carried, Rt, pixelT);
            continue;
          }
          // This side is no band. If a single run of it spans the whole of this one, note where it
          // sticks out; otherwise the matching runs P and Q tell whether it goes on past an end.
          const _LData &holder = lineBuffer[positions[S][side.slot]][side.slot];
          if (holder.start <= S && holder.end >= U) {
            startsBefore[s] = holder.start < S;
            endsAfter[s] = holder.end > U;
          } else {
            endsAfter[s] = side.hasP && side.P.end > U;
            startsBefore[s] = side.hasQ && side.Q.start < S;
          }
        }
        for (int s = 0; s < 2; ++s) {
          if (!band[s]) continue;
          const int other = 1 - s;
          const int o = (U - S) / 2;
          auto ramp = [&](int from, int dir, const tagULRGBCOLOR &toward) {
            for (int k = 0; k < o; ++k) {
              const int p = from + dir * k;
              // With o = 2 the own share is 0.5625 at the end of the run and 0.8125 one pixel
              // further in.
              blendInto(line, p, toward, 0.5 + 0.125 / o + 0.5 * k / o);
              // This blend replaces whatever the step code stored, so a second part from there
              // must not be added to it.
              put(work2, line, p, crtclTransparencyColor);
            }
          };
          // A run 10..20 with background above and a matching run 5..25 below is a bump, and both
          // of its ends fade into the background.
          if (startsBefore[other]) ramp(S, 1, L);
          if (endsAfter[other] && U < end) ramp(U - 1, -1, Rt);
        }
      }
      if (U >= end) break;
    }
    const int freed = slotPrev;
    slotPrev = slotCur;
    slotCur = slotNext;
    slotNext = freed;
    if (line + 2 < endLine) ReadyLineData(lineBuffer, positions, column, line + 2, slotNext, first, end);
  }
}

void UCOffscreen::FinishSmoothing(UCOffscreen *work1, UCOffscreen *work2, int x0, int y0, int x1, int y1) {
  const bool alpha = GetBitCount() == 32;
  for (int y = y0; y < y1; ++y) {
    for (int x = x0; x < x1; ++x) {
      const tagULRGBCOLOR w1 = GetPixelValue(work1, x, y), w2 = GetPixelValue(work2, x, y);
      const bool t1 = !Untouched(w1), t2 = !Untouched(w2);
      if (!t1 && !t2) continue;
      tagULRGBCOLOR own = GetPixelValue(this, x, y);
      // Depths without alpha are treated as opaque.
      const int A = alpha ? own.alpha : 255;
      tagULRGBCOLOR out;
      if (w1.alpha == 0 && w2.alpha == 0) {
        if (t1 && t2)
          out = tagULRGBCOLOR{255, std::min(255, own.red / 2 + w1.red + w2.red),
                              std::min(255, own.green / 2 + w1.green + w2.green),
                              std::min(255, own.blue / 2 + w1.blue + w2.blue)};
        else
          out = tagULRGBCOLOR{255, w1.red, w1.green, w1.blue};
      } else {
        // A second part means that the alpha was split as well, so half of the old alpha is added
        // back. The colour needs no sum, as WorkValue stored the opaque side's colour undiluted.
        const int a = w2.alpha != 0 ? std::min(255, A / 2 + w2.alpha + w1.alpha) : w1.alpha;
        out = tagULRGBCOLOR{a, w1.red, w1.green, w1.blue};
      }
      if (!alpha) out.alpha = own.alpha;
      PutPixelValue(this, x, y, out);
    }
  }
}

// Smooths the given rectangle, or the whole image if rect is null. Buffers passed as null are made
// for this call; work images passed in are used as they come, so they must hold the untouched
// colour throughout the area.
void UCOffscreen::DoSmoothing(const RECT *rect, UCOffscreen *work1, UCOffscreen *work2, _LData (*lineBuffer)[3],
                              int (*positions)[3]) {
  if (!IsValid()) return;
  UCStLockOff lock(this);
  const int W = GetWidth(), H = GetHeight();
  const RECT area = rect ? *rect : RECT{0, 0, W, H};
  std::unique_ptr<UCOffscreen> own1, own2;
  if (!work1) {
    own1 = std::make_unique<UCOffscreen>();
    own1->Create(W, H, 32, 0x00FFFFFF, 1);
    work1 = own1.get();
  }
  if (!work2) {
    own2 = std::make_unique<UCOffscreen>();
    own2->Create(W, H, 32, 0x00FFFFFF, 1);
    work2 = own2.get();
  }
  // Work images must cover the image: a smaller one would be written past its end.
  if (work1->GetWidth() < W || work1->GetHeight() < H || work2->GetWidth() < W || work2->GetHeight() < H) return;
  // A line of n pixels has at most n runs, and the buffers serve both rows and columns, so the
  // longer side is enough.
  const int rows = std::max(W, H);
  std::unique_ptr<_LData[][3]> ownLines;
  std::unique_ptr<int[][3]> ownPositions;
  if (!lineBuffer) {
    ownLines.reset(new _LData[rows][3]);
    lineBuffer = ownLines.get();
  }
  if (!positions) {
    ownPositions.reset(new int[rows][3]);
    positions = ownPositions.get();
  }
  UCStLockOff lock1(work1);
  UCStLockOff lock2(work2);
  // The area grows by one pixel on each side, so that runs at its border can be compared with
  // their neighbours, and is then cut to the image.
  const int x0 = std::max<int>(area.left - 1, 0), x1 = std::min<int>(area.right + 1, W);
  const int y0 = std::max<int>(area.top - 1, 0), y1 = std::min<int>(area.bottom + 1, H);
  if (x0 >= x1 || y0 >= y1) return;
  m_smoothPixelThreshold = 42;
  m_smoothRunThreshold = 64;
  ExeSmoothing(work1, work2, lineBuffer, positions, 0, x0, y0, x1, y1);
  // Rows turn into positions counted from the bottom: with H = 100, rows 10 up to 30 become
  // positions 70 up to 90.
  ExeSmoothing(work1, work2, lineBuffer, positions, 1, H - y1, x0, H - y0, x1);
  // Merging comes last, since blends written into the image earlier would be read as original
  // pixels by the column pass.
  FinishSmoothing(work1, work2, x0, y0, x1, y1);
}
