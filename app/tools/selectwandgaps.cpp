// The selection wand's gap closing: the soaked region, its contacts and pockets, and the segments that seal the gaps.
#include "app/tools/selectwand.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "app/tools/selectwand_p.h"
#include "core/vector/qvfilterthining.h"
#include "core/vector/qvmath.h"

using namespace selectwand;

// ---- gap closing

namespace {

// Steps from p to q with integer error terms, both ends included, setting or clearing pixels by
// on. From (0,0) to (3,1), err starts at 2 and the pixels are (0,0), (1,0), (2,1), (3,1). p is a
// copy that serves as the moving pen. Pixels outside the bitmap are skipped one by one, so an end
// may lie beyond the border.
void drawSegment(CSelectWand::Bitmap &bm, UCPoint p, const UCPoint &q, bool on) {
  const int dx = std::abs(q.x - p.x), dy = -std::abs(q.y - p.y);
  const int sx = p.x < q.x ? 1 : -1, sy = p.y < q.y ? 1 : -1;
  for (int err = dx + dy;;) {
    if (p.x >= 0 && p.y >= 0 && p.x < bm.width && p.y < bm.height) bm.Set(p.x, p.y, on);
    if (p.x == q.x && p.y == q.y) break;
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      p.x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      p.y += sy;
    }
  }
}

}  // namespace

// Turns m_walls into a thickened wall map of the opposite sense: a set bit in m_walls is a pixel
// that may be filled, a set bit in gap is one that blocks. Two wall pixels facing each other
// across g or fewer open pixels get touching squares. With g = 5 the square spans x - 2 to x + 3,
// so walls at 10 and 16 reach 13 and 14 and leave no way between them.
void CSelectWand::BuildGapMap(Bitmap &gap, const UCRect &rect) {
  const int g = m_closeGap, h = g >> 1, odd = g & 1;
  gap.ClearBytes(rect);
  // The rectangle test comes first, so neighbours outside it are never read and count as not
  // fillable.
  const auto fillable = [&](int x, int y) { return rect.PtInRect(UCPoint(x, y)) && m_walls.Get(x, y); };
  for (int y = rect.top; y < rect.bottom; ++y) {
    const uint8_t *row = m_walls.Row(y);
    for (int x = rect.left; x < rect.right; ++x) {
      // A full byte holds eight fillable pixels and no wall. x moves on by 7 because the loop adds
      // the eighth.
      if (!(x & 7) && row[x >> 3] == 0xFF && x + 8 <= rect.right) {
        x += 7;
        continue;
      }
      if (m_walls.Get(x, y)) continue;
      gap.Set(x, y, true);
      // A wall pixel with no fillable edge neighbour blocks only itself; the squares come from the
      // wall's rim, which saves drawing them for the inside of thick walls.
      if (!fillable(x - 1, y) && !fillable(x + 1, y) && !fillable(x, y - 1) && !fillable(x, y + 1)) continue;
      // The outline of a square of side g + 1 about the wall pixel.
      const int l = std::max(x - h, rect.left), r = std::min(x + h + odd, rect.right - 1);
      const int t = std::max(y - h, rect.top), b = std::min(y + h + odd, rect.bottom - 1);
      for (int i = l; i <= r; ++i) {
        gap.Set(i, t, true);
        gap.Set(i, b, true);
      }
      for (int j = t; j <= b; ++j) {
        gap.Set(l, j, true);
        gap.Set(r, j, true);
      }
    }
  }
}

// Grows the region by up to run pixels, first up and down from a border pixel, then sideways from
// each row of that stretch, so the growth also turns corners. Each run stops at the first wall
// pixel. It reads m_region and writes output, which the caller starts as a copy; writing to
// m_region itself would let fresh pixels soak further.
void CSelectWand::SoakRuns(Bitmap &output, int run, const UCRect &a) {
  const int stride = m_region.stride;
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    const uint8_t *row = m_region.Row(y);
    const bool inner = y > a.top && y + 1 < a.bottom;
    for (int x = a.left; x < a.right; ++x) {
      const int b = x >> 3;
      if (!(x & 7) && x + 8 <= a.right) {
        if (!row[b]) {
          x += 7;
          continue;
        }
        // Eight pixels inside the region all round soak nothing.
        if (inner && row[b] == 0xFF && row[b - stride] == 0xFF && row[b + stride] == 0xFF && x > a.left &&
            x + 8 < a.right && (row[b - 1] & 1) && (row[b + 1] & 0x80)) {
          x += 7;
          continue;
        }
      }
      if (!m_region.Get(x, y)) continue;
      // top and bottom follow the vertical runs, so the sideways runs below start from the new
      // pixels too, not just from row y.
      int top = y, bottom = y;
      if (y + 1 < a.bottom && !m_region.Get(x, y + 1))
        for (int j = y + 1; j < a.bottom && j <= y + run && m_walls.Get(x, j); ++j) {
          output.Set(x, j, true);
          bottom = j;
        }
      if (y - 1 >= a.top && !m_region.Get(x, y - 1))
        for (int j = y - 1; j >= a.top && j >= y - run && m_walls.Get(x, j); --j) {
          output.Set(x, j, true);
          top = j;
        }
      // Both sides are judged at row y alone and then apply to the whole stretch from top to
      // bottom.
      const bool right = x + 1 < a.right && !m_region.Get(x + 1, y), left = x - 1 >= a.left && !m_region.Get(x - 1, y);
      for (int j = top; j <= bottom; ++j) {
        if (right)
          for (int i = x + 1; i < a.right && i <= x + run && m_walls.Get(i, j); ++i) output.Set(i, j, true);
        if (left)
          for (int i = x - 1; i >= a.left && i >= x - run && m_walls.Get(i, j); --i) output.Set(i, j, true);
      }
    }
  }
}

// Peels the grown region back where it borders fillable pixels it did not reach. Each such contact
// gets a square in which up to rounds layers are removed, one per round. Borders against real
// walls stay, since only unreached fillable pixels eat into the region.
void CSelectWand::ErodeNearContacts(int rounds, int radius, const UCRect &a) {
  // Contacts and squares are read from this untouched copy. If they were read from m_region,
  // overlapping squares would peel each other's results again and go deeper than rounds layers.
  const Bitmap grown = m_region;
  Bitmap handled;  // in a's own pixels
  handled.Create(a.Width(), a.Height());
  std::vector<uint8_t> cur, next;
  for (int y = a.top; y < a.bottom; ++y) {
    pollAbort();
    for (int x = a.left; x < a.right; ++x) {
      if (!m_walls.Get(x, y) || grown.Get(x, y) || handled.Get(x - a.left, y - a.top)) continue;
      const bool contact = (x > a.left && grown.Get(x - 1, y)) || (x + 1 < a.right && grown.Get(x + 1, y)) ||
                           (y > a.top && grown.Get(x, y - 1)) || (y + 1 < a.bottom && grown.Get(x, y + 1));
      if (!contact) continue;
      const UCRect sq = byteWide(UCRect(x - radius, y - radius, x + radius + 1, y + radius), a.right) & a;
      // The rounds run on a copy of the square and a one-pixel frame round it.
      const UCRect lr = UCRect(sq.left - 1, sq.top - 1, sq.right + 1, sq.bottom + 1) & a;
      const int lw = lr.Width();
      cur.assign(size_t(lw) * size_t(lr.Height()), 0);
      for (int j = lr.top; j < lr.bottom; ++j)
        for (int i = lr.left; i < lr.right; ++i) cur[size_t(j - lr.top) * lw + size_t(i - lr.left)] = grown.Get(i, j);
      const auto at = [&](const std::vector<uint8_t> &v, int i, int j) {
        return v[size_t(j - lr.top) * lw + size_t(i - lr.left)];
      };
      const auto open = [&](int i, int j) { return lr.PtInRect(UCPoint(i, j)) && m_walls.Get(i, j) && !at(cur, i, j); };
      for (int round = 0; round < rounds; ++round) {
        // Removals go into a second buffer, so a pixel dropped in this round exposes its
        // neighbours only in the next one.
        next = cur;
        for (int j = sq.top; j < sq.bottom; ++j)
          for (int i = sq.left; i < sq.right; ++i)
            if (at(cur, i, j) && (open(i - 1, j) || open(i + 1, j) || open(i, j - 1) || open(i, j + 1)))
              next[size_t(j - lr.top) * lw + size_t(i - lr.left)] = 0;
        cur.swap(next);
      }
      for (int j = sq.top; j < sq.bottom; ++j)
        for (int i = sq.left; i < sq.right; ++i) {
          if (!at(cur, i, j)) m_region.Set(i, j, false);
          // Marks the whole square, so other contacts inside it do not start squares of their own.
          handled.Set(i - a.left, j - a.top, true);
        }
    }
  }
}

// Adds to the region the small enclosed patches of fillable pixels that it left out, and widens
// out by each patch taken in. The search area is out plus 4 * g on each side, because a patch that
// reaches the area's edge cannot be told from open ground.
void CSelectWand::AbsorbPockets(UCRect &out) {
  const int g = m_closeGap;
  UCRect r = out;
  r.InflateRect(4 * g, 4 * g);
  r = byteWide(r & UCRect(0, 0, m_region.width, m_region.height), m_region.width);
  if (r.IsRectEmpty()) return;
  // The leftover and each part are kept in the rectangle's own pixels.
  Bitmap leftover, part;
  leftover.Create(r.Width(), r.Height());
  part.Create(r.Width(), r.Height());
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x)
      if (m_walls.Get(x, y) && !m_region.Get(x, y)) leftover.Set(x - r.left, y - r.top, true);
  // The size limit grows with the square of the gap: for g = 5 a pocket may hold up to 200 pixels.
  // The 64-bit type keeps the product from overflowing.
  const int64_t largest = int64_t(8) * g * g;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (!leftover.Get(x - r.left, y - r.top)) continue;
      const bool touches = (x > 0 && m_region.Get(x - 1, y)) || (x + 1 < m_region.width && m_region.Get(x + 1, y)) ||
                           (y > 0 && m_region.Get(x, y - 1)) || (y + 1 < m_region.height && m_region.Get(x, y + 1));
      if (!touches) continue;
      UCRect box;
      int64_t count = 0;
      SeedFill(part, leftover, UCPoint(x - r.left, y - r.top), 1, 0, box, &count);
      // box is in r's own pixels, so touching 0 or the full width or height means the patch may
      // continue outside. This also rules out patches on the bitmap's own border.
      const bool enclosed = box.left > 0 && box.top > 0 && box.right < r.Width() && box.bottom < r.Height();
      const bool small = enclosed && count <= largest;
      for (int j = box.top; j < box.bottom; ++j)
        for (int i = box.left; i < box.right; ++i) {
          if (!part.Get(i, j)) continue;
          // Clearing part readies it for the next fill, and clearing leftover keeps this patch
          // from being found again, whether it was absorbed or not.
          part.Set(i, j, false);
          leftover.Set(i, j, false);
          if (small) m_region.Set(i + r.left, j + r.top, true);
        }
      if (small) out |= moved(box, r.left, r.top);
      pollAbort();
    }
}

// Moves point one step along the open pixels that border the region and returns 0, leaving point
// and direction alone, when no neighbour can be entered. The scan starts three codes off the
// incoming direction, close to where the walk came from, and so hugs the region. touch is set when
// a wall or the bitmap border was met on the way; it is never cleared here, so callers zero it
// first.
int CSelectWand::TraceContourStep(UCPoint &point, int &direction, int clockwise, int &touch) const {
  const int w = m_region.width, h = m_region.height;
  const int turn = clockwise ? 7 : 1;
  int d = (direction + (clockwise ? 3 : 5)) & 7;
  for (int i = 0; i < 8; ++i, d = (d + turn) & 7) {
    const UCPoint q = QVFilterThining::Code2Coord(d, point.x, point.y);
    if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h) {
      touch = 1;
      continue;
    }
    if (m_region.Get(q.x, q.y)) continue;
    if (!m_walls.Get(q.x, q.y)) {
      touch = 1;
      continue;
    }
    if (d & 1) {
      // No slipping past a corner: the edge neighbour towards the incoming direction must be open too.
      const UCPoint e = QVFilterThining::Code2Coord((d + turn) & 7, point.x, point.y);
      // Odd codes are diagonals. Once the diagonal pixel is inside the bitmap, both edge
      // neighbours beside it are too, so e needs no range check.
      if (!m_walls.Get(e.x, e.y)) {
        touch = 1;
        continue;
      }
      if (m_region.Get(e.x, e.y)) continue;
    }
    point = q;
    direction = d;
    return 1;
  }
  return 0;
}

// Finds the openings where the region borders unreached fillable pixels and appends to segments
// the two end points of each line that should close one, always in pairs. rect gives the area to
// scan and returns the area the walks visited. The result tells whether an open contour was
// walked, even if no segment came of it.
int CSelectWand::FindGapSegments(UCRect &rect, std::vector<UCPoint> &segments) {
  const int w = m_region.width, h = m_region.height;
  const int g = m_closeGap;
  // Limit on squared distances, the diagonal of a square of side g + 1. With g = 4 it is 50, so
  // points 7 apart in one row (49) can still pair, while points 5 apart both ways (50) cannot.
  const int d2 = 2 * (g + 1) * (g + 1);
  // A contour round the region stays within its rectangle and a pixel more.
  const int64_t cap = 4 * (int64_t(rect.Width()) + 2) * (int64_t(rect.Height()) + 2);
  Bitmap passed;
  passed.Create(w, h);
  UCRect visited = rect;
  const auto visit = [&](const UCPoint &p) { visited |= UCRect(p.x, p.y, p.x + 1, p.y + 1); };
  int walked = 0;
  std::vector<UCPoint> listA, listB;
  for (int y = rect.top; y < rect.bottom; ++y)
    for (int x = rect.left; x < rect.right; ++x) {
      if (!m_walls.Get(x, y) || m_region.Get(x, y) || passed.Get(x, y)) continue;
      int start = -1;
      // The start direction points away from the region pixel that was found, which makes the
      // first scan of a step begin right beside that pixel in either sense.
      if (x > 0 && m_region.Get(x - 1, y)) start = 0;
      else if (x + 1 < w && m_region.Get(x + 1, y)) start = 4;
      else if (y > 0 && m_region.Get(x, y - 1)) start = 6;
      else if (y + 1 < h && m_region.Get(x, y + 1)) start = 2;
      if (start < 0) continue;
      const UCPoint contact(x, y);
      passed.Set(x, y, true);
      UCPoint ends[2];
      int dirs[2];
      bool dropped = false;
      // Walks the contour from the contact both ways until the next step would brush a wall; the
      // last point before that is the end for that sense. If the first step is blocked, the
      // contact itself is the end.
      for (int sense = 1; sense >= 0 && !dropped; --sense) {
        ends[sense] = contact;
        dirs[sense] = start;
        const UCPoint first = QVFilterThining::Code2Coord((start + (sense ? 2 : 6)) & 7, x, y);
        if (first.x < 0 || first.y < 0 || first.x >= w || first.y >= h || !m_walls.Get(first.x, first.y)) continue;
        UCPoint p = contact;
        int dir = start, touch = 0;
        if (!TraceContourStep(p, dir, sense, touch)) continue;
        for (int64_t steps = 0;; ++steps) {
          passed.Set(p.x, p.y, true);
          visit(p);
          UCPoint q = p;
          int qd = dir;
          touch = 0;
          if (!TraceContourStep(q, qd, sense, touch) || steps > cap) break;
          if (q == contact) {
            // Coming back to the contact clockwise without touching a wall means a closed loop in
            // open ground. There is nothing to anchor a segment to, so the contour is dropped.
            if (sense) dropped = true;
            else p = contact, dir = qd;
            break;
          }
          if (touch) break;
          p = q;
          dir = qd;
        }
        ends[sense] = p;
        dirs[sense] = dir;
      }
      if (dropped) continue;
      ++walked;
      // Walk on from both ends; the nearest pair of points next to a wall closes the opening.
      UCPoint a = ends[1], b = ends[0];
      int da = dirs[1], db = dirs[0];
      bool joinA = true, joinB = true;
      UCPoint bestA = a, bestB = b;
      int best = d2;
      bool chosen = false;
      listA.clear();
      listB.clear();
      const auto nearest = [](const std::vector<UCPoint> &list, const UCPoint &p, UCPoint &at) {
        int dist = INT32_MAX;
        for (const UCPoint &q : list) {
          const int d = QVMATH::PointSquareDist(p, q);
          // With <= a tie goes to the later point in the list, the one farther along the walk.
          if (d <= dist) {
            dist = d;
            at = q;
          }
        }
        return dist;
      };
      for (int64_t steps = 0; steps <= cap; ++steps) {
        if (joinA) listA.push_back(a);
        if (joinB) listB.push_back(b);
        UCPoint nearA, nearB;
        const int q = nearest(listA, b, nearA), o = nearest(listB, a, nearB);
        // The two walks have moved too far apart, so the narrowest place is behind them and the
        // best pair is stored. This is the only exit that stores one: a stuck walk, two walks that
        // reach each other's starting ends, or the step cap leave without a segment.
        if (q >= d2 || o >= d2) {
          if (chosen) {
            segments.push_back(bestA);
            segments.push_back(bestB);
          }
          break;
        }
        if (joinB && q <= best) {
          bestA = nearA, bestB = b, best = q, chosen = true;
        }
        if (joinA && o <= best) {
          bestA = a, bestB = nearB, best = o, chosen = true;
        }
        int ta = 0, tb = 0;
        if (!TraceContourStep(a, da, 1, ta) || !TraceContourStep(b, db, 0, tb)) break;
        visit(a);
        visit(b);
        if (a == ends[0] && b == ends[1]) break;
        // A point enters its list only if the step that led to it met a wall or the border, so
        // segments end next to something solid.
        joinA = ta;
        joinB = tb;
      }
      pollAbort();
    }
  rect = visited & UCRect(0, 0, w, h);
  return walked > 0;
}

// Cuts the soaked region along the openings' segments, makes what lies beyond them walls for one fill over
// the real walls, and keeps that fill when it stays inside a.
void CSelectWand::SealGaps(const UCPoint &seed, UCRect &a) {
  const int w = m_region.width, h = m_region.height, g = m_closeGap;
  const UCRect bitmap(0, 0, w, h);
  Bitmap joined;
  joined.Create(w, h);
  UCRect box;
  // Keeps only the part of the region connected to the seed, since the erosion may have split it.
  // If the fill cannot start, the region stays as it was.
  if (!SeedFill(joined, m_region, seed, 1, 0, box, nullptr)) return;
  m_region.ClearBytes(a);
  m_region.CopyBytes(joined, a);
  std::vector<UCPoint> segments;
  UCRect r = a;
  if (!FindGapSegments(r, segments)) return;
  const Bitmap kept = m_region;
  m_region.ClearBytes(a);
  Bitmap &cut = joined;
  for (size_t i = 0; i + 1 < segments.size(); i += 2) drawSegment(cut, segments[i], segments[i + 1], false);
  a.InflateRect(g + 2, g + 2);
  a = byteWide(a & bitmap, w);
  SeedFill(m_region, cut, seed, 1, 0, box, nullptr);
  const int b0 = a.left >> 3, b1 = (a.right + 7) >> 3;
  for (int y = a.top; y < a.bottom; ++y) {
    uint8_t *c = cut.Row(y);
    const uint8_t *reached = m_region.Row(y);
    // What remains in cut is the part of the region the segments separated from the seed; the
    // segments themselves are drawn back in below, so that they act as walls too.
    for (int b = b0; b < b1; ++b) c[b] &= static_cast<uint8_t>(~reached[b]);
  }
  for (size_t i = 0; i + 1 < segments.size(); i += 2) drawSegment(cut, segments[i], segments[i + 1], true);
  Bitmap sealed;
  sealed.Create(w, h);
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t *c = cut.Row(y);
    uint8_t *s = sealed.Row(y), *wl = m_walls.Row(y);
    for (int b = b0; b < b1; ++b) {
      // Records just the fillable bits about to be taken out of m_walls. Segment pixels that lie
      // on a real wall are left out, so putting the bits back cannot open that wall.
      s[b] = c[b] & wl[b];
      wl[b] &= static_cast<uint8_t>(~c[b]);
    }
  }
  m_region.ClearBytes(a);
  const int inside = SeedFill(m_region, m_walls, seed, 1, 0, box, nullptr, &a);
  // The fill did not succeed within a, so the region from before the cut is put back.
  if (!inside) m_region = kept;
  for (int y = a.top; y < a.bottom; ++y) {
    const uint8_t *s = sealed.Row(y);
    uint8_t *wl = m_walls.Row(y), *rg = m_region.Row(y);
    for (int b = b0; b < b1; ++b) {
      wl[b] |= s[b];
      // The sealed pixels were hidden from the fill but belong to the selection, so they join the
      // region when the fill is kept.
      if (inside) rg[b] |= s[b];
    }
  }
}

// Fills from seed over the thickened walls, then soaks back towards the real walls, trims at the
// openings and absorbs pockets. The order matters, as each step works on the region the one before
// left. Returns 0 when the fill cannot start or nothing remains. soak switches only the sealing
// step; SoakRuns runs either way.
int CSelectWand::FillClosingGaps(const UCPoint &seed, int soak, UCRect &out) {
  out = UCRect();
  const int g = m_closeGap, h = g >> 1;
  const int w = m_region.width, hh = m_region.height;
  const UCRect bitmap(0, 0, w, hh);
  // Built for the whole work at once: the thickened walls reach across block borders.
  PrepareAll();
  if (!m_gapReady) {
    m_gap.Create(w, hh);
    BuildGapMap(m_gap, bitmap);
    m_gapReady = 1;
  }
  // Near the seed the thickening is undone for this start only, so that a seed next to a line starts.
  const UCRect square = UCRect(seed.x - (h + 2), seed.y - (h + 2), seed.x + h + 3, seed.y + h + 3) & bitmap;
  const int b0 = square.left >> 3, nb = ((square.right + 7) >> 3) - b0;
  // m_gap is reused by later calls, so the bytes changed around the seed are saved here and must
  // be restored, also when the fill throws. Whole bytes are kept, which may cover a few pixels
  // beside the square.
  std::vector<uint8_t> saved(size_t(nb) * size_t(square.Height()));
  for (int y = square.top; y < square.bottom; ++y) {
    std::memcpy(&saved[size_t(y - square.top) * nb], m_gap.Row(y) + b0, size_t(nb));
    for (int x = square.left; x < square.right; ++x)
      if (m_walls.Get(x, y)) m_gap.Set(x, y, false);
  }
  const auto restore = [&] {
    for (int y = square.top; y < square.bottom; ++y)
      std::memcpy(m_gap.Row(y) + b0, &saved[size_t(y - square.top) * nb], size_t(nb));
  };
  UCRect found;
  int ok = 0;
  try {
    ok = SeedFill(m_region, m_gap, seed, 0, 0, found, nullptr);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  if (!ok) return 0;
  UCRect a = found;
  // Leaves room for the soak, which reaches up to g pixels past the filled area.
  a.InflateRect(g + 2, g + 2);
  a = byteWide(a & bitmap, w);
  Bitmap soaked = m_region;
  SoakRuns(soaked, g, a);
  m_region = std::move(soaked);
  // For g = 4 this is 2 rounds in squares of radius 8. With g = 1, h is 0 and the trimming is
  // skipped.
  if (h) ErodeNearContacts((h >> 1) + 1, 2 * g, a);
  if (soak) SealGaps(seed, a);
  out = m_region.Bounds(a);
  if (out.IsRectEmpty()) return 0;
  AbsorbPockets(out);
  return 1;
}
