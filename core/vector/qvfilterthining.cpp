/*
 * Reduces one-colour line art to a one-pixel skeleton on a grid that holds two bytes per pixel,
 * status then thickness, inside a one-pixel frame. A setup call fills the grid, SetupMask may then
 * exclude pixels, and Thinning turns line pixels into core or background while it stores their
 * depth. MarkEdgeAndCross sorts the core pixels into ends and crossings, and SetupNearCrossStatus
 * needs both those crossings and the stored depth, so it follows them. Walks, fills and drawing
 * read the same status bytes, so their result depends on the steps already run. Corners set by the
 * outline trace are core pixels, which a later Thinning does not peel.
 */
#include "core/vector/qvfilterthining.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "core/vector/qvmath.h"

namespace {

// Direction codes run counter-clockwise on screen, with y growing downwards: 0 is right, 2 up, 4
// left, 6 down. Even codes are side neighbours, odd ones diagonals, and the opposite of a code is
// code + 4 modulo 8. The neighbourhood tests and the walks depend on this order.
constexpr int kDx[8] = {1, 1, 0, -1, -1, -1, 0, 1};
constexpr int kDy[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// Status 4, a hollowed interior, counts as empty just as 0 does, so the ring around it is judged
// as a free-standing line. Status 3, a pixel marked for removal, still counts as present.
inline bool Exists(unsigned char s) { return s != 0 && s != 4; }

// A ring of at most 63 entries that drops its oldest.
template <class T>
class Ring {
 public:
  void Push(const T &v) {
    // The counters keep running and are masked on access. Back(i) needs i below Count(); the
    // corner trace goes back 2 * 30 = 60 at most, which takes 61 entries.
    m_items[m_end & 63] = v;
    ++m_end;
    if (m_end - m_first > 63) ++m_first;
  }
  // i entries before the newest.
  const T &Back(int i) const { return m_items[(m_end - 1 - i) & 63]; }
  int Count() const { return m_end - m_first; }

 private:
  T m_items[64];
  int m_first = 0, m_end = 0;
};

// One row of source pixels into statuses; the 1- and 2-bit match value is m.
template <int Bits>
void ClassifyRow(const unsigned char *src, int x0, int n, unsigned char *dst, uint32_t colour, int m, int invert,
                 int thicknessFromImage) {
  for (int i = 0; i < n; ++i, dst += 2) {
    const int x = x0 + i;
    unsigned char s = 0, t = 0;
    if constexpr (Bits == 1) {
      s = ((src[x >> 3] >> (7 - (x & 7))) & 1) == m;
    } else if constexpr (Bits == 2) {
      // Pixels are packed from the high bits down: x = 5 lies in byte 1 at shift 6 - 2 * 1 = 4.
      // Value 1 is folded into 0 before the comparison, so the two match alike.
      int v = (src[x >> 2] >> (6 - 2 * (x & 3))) & 3;
      if (v == 1) v = 0;
      s = invert ? v != m : v == m;
    } else if constexpr (Bits == 8) {
      s = src[x] != 0;
      if (thicknessFromImage) t = static_cast<unsigned char>(src[x] * 2);
    } else {
      const unsigned char *p = src + 4 * x;
      if (p[3] != 0) {
        const uint32_t c = uint32_t(p[2]) | uint32_t(p[1]) << 8 | uint32_t(p[0]) << 16;
        // With a zero top byte in the colour, inverting takes in each pixel of non-zero alpha,
        // even one whose other three bytes equal the colour.
        if (invert && (colour >> 24) == 0)
          s = 1;
        else
          s = invert ? c != (colour & 0xFFFFFF) : c == (colour & 0xFFFFFF);
      }
    }
    dst[0] = s;
    dst[1] = s ? t : 0;
  }
}

}  // namespace

void QVFilterThining::PollAbort() const {
  if (!m_escAbort) return;
  UCAbort abort(1, 0);
  abort.CheckAbort();
}

void QVFilterThining::ClearImage() {
  // Gives up this object's share of the grid; copies keep theirs, along with their own width and
  // height.
  m_rows.reset();
  m_width = m_height = 0;
}

void QVFilterThining::AllocateGrid(int width, int height) {
  ClearImage();
  auto grid = std::make_shared<Grid>();
  // For width 5 and height 3 a row takes (5 + 2) * 2 = 14 bytes and there are 5 rows. Pixel (0, 0)
  // is then at rows[1] + 2, and index -1 reaches the frame.
  const size_t rowBytes = static_cast<size_t>(width + 2) * 2;
  grid->data.reset(new unsigned char[rowBytes * static_cast<size_t>(height + 2)]());
  grid->rows.reset(new unsigned char *[static_cast<size_t>(height + 2)]);
  for (int r = 0; r < height + 2; ++r) grid->rows[r] = grid->data.get() + rowBytes * r;
  m_rows = std::move(grid);
  m_width = width;
  m_height = height;
}

// The earlier grid is replaced even when this returns 0, and the frame then stays background.
int QVFilterThining::SetupImage(UCVOffscreen *source, uint32_t colour, const UCRect &area,
                                int thicknessFromImage, int invert) {
  AllocateGrid(area.Width(), area.Height());
  m_drawColor = static_cast<uint32_t>(colour);
  const int bits = source->GetBitCount();
  const uint32_t c32 = static_cast<uint32_t>(colour);
  // The value that 1- and 2-bit pixels are compared with. For 1 bit the inversion is folded in
  // here, because ClassifyRow<1> ignores invert: a non-transparent colour with invert gives m = 0,
  // so clear bits match. For 2 bits ClassifyRow applies invert itself.
  int m = 0;
  if (bits == 2)
    m = c32 == UCVOffscreen::ccrWhite32Bit ? 2 : c32 == UCVOffscreen::ccrTransmit32Bit ? 0 : 3;
  else if (bits == 1)
    m = (c32 != UCVOffscreen::ccrTransmit32Bit) != (invert != 0) ? 1 : 0;
  // Only these depths carry line art; pixels of others stay background.
  if (bits != 1 && bits != 2 && bits != 8 && bits != 32) return 0;

  UCVOffscreenAutoLock lock(source, 0);
  UCTArray<tagRECT> pieces;
  source->GetBlockArea(area, pieces, 1);
  int found = 0;
  for (int p = 0; p < pieces.GetSize(); ++p) {
    const UCRect piece(pieces[p]);
    const int n = piece.Width();
    for (int y = piece.top; y < piece.bottom; ++y) {
      source->MoveCursor(piece.left, y);
      unsigned char *row = source->GetCurrentAddress();
      unsigned char *dst = Pixel(piece.left - area.left, y - area.top);
      if (!row) {
        // No pixel memory: transparent pixels.
        const unsigned char s = bits == 1 ? (m == 0) : bits == 2 ? (invert ? m != 0 : m == 0) : 0;
        for (int i = 0; i < n; ++i) dst[2 * i] = s, dst[2 * i + 1] = 0;
        found |= s;
        continue;
      }
      // The row as from the block's first column.
      const int bx = piece.left & (UCVOffscreen::kBlockSize - 1);
      // ClassifyRow indexes from the block's start so that its shifts come from the true column.
      // With 2 bits and bx = 5 this steps back 1 byte, and x0 = 5 then selects byte 1, shift 4.
      unsigned char *start = row - (bits >= 8 ? bx * (bits / 8) : bits == 2 ? (bx >> 2) : (bx >> 3));
      switch (bits) {
        case 1:
          ClassifyRow<1>(start, bx, n, dst, c32, m, invert, thicknessFromImage);
          break;
        case 2:
          ClassifyRow<2>(start, bx, n, dst, c32, m, invert, thicknessFromImage);
          break;
        case 8:
          ClassifyRow<8>(start, bx, n, dst, c32, m, invert, thicknessFromImage);
          break;
        default:
          ClassifyRow<32>(start, bx, n, dst, c32, m, invert, thicknessFromImage);
      }
      for (int i = 0; i < n && !found; ++i) found = dst[2 * i];
    }
  }
  if (!found) return 0;
  // The frame repeats the outermost pixels, so a line reaching the border of the area seems to
  // continue beyond it and is not peeled from that side.
  SetupFrameStatus(1);
  return 1;
}

int QVFilterThining::SetupImageByThreshold(UCVOffscreen *source, UCVOffscreen *mask, const UCRect &area,
                                           unsigned char threshold) {
  AllocateGrid(area.Width(), area.Height());
  const int bits = source->GetBitCount();
  UCVOffscreenAutoLock lockS(source, 0), lockM(mask, 0);
  UCBlockGetter blocks(source, area, 1);
  UCRect piece;
  int found = 0;
  while (blocks.GetNextBlock(piece)) {
    for (int y = piece.top; y < piece.bottom; ++y) {
      for (int x = piece.left; x < piece.right; ++x) {
        source->MoveCursor(x, y);
        mask->MoveCursor(x, y);
        int pass = 0;
        // A pixel passes only where both images have memory and the mask bit is set. The threshold
        // applies to 8-bit values and to the fourth byte of 32-bit pixels, and must be exceeded:
        // with 128, a value of 128 fails and 129 passes.
        if (source->GetCurrentAddress() && mask->GetCurrentAddress() && mask->Get1BitColor()) {
          switch (bits) {
            case 1:
              pass = source->Get1BitColorFast() != 0;
              break;
            case 2:
              pass = source->Get2BitColorFast() != 0;
              break;
            case 8:
              pass = source->GetCurrentAddress()[0] > threshold;
              break;
            case 32:
              pass = source->GetCurrentAddress()[3] > threshold;
              break;
            default:
              break;
          }
        }
        unsigned char *px = Pixel(x - area.left, y - area.top);
        px[0] = static_cast<unsigned char>(pass);
        px[1] = 0;
        found |= pass;
      }
    }
  }
  if (!found) return 0;
  // Here the frame is background, so lines ending at the border are peeled from outside as well.
  SetupFrameStatus(0);
  return 1;
}

void QVFilterThining::SetupMask(UCVOffscreen *mask, const UCRect &area) {
  UCVOffscreenAutoLock lock(mask, 0);
  const int w = std::min(m_width, area.Width()), h = std::min(m_height, area.Height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      mask->MoveCursor(x + area.left, y + area.top);
      // Status 7 is not peeled itself, and Thinning does not take it for an exposed side, so a
      // line is not worn down where the mask cuts it. The frame keeps its old values.
      if (!mask->GetCurrentAddress() || mask->Get1BitColorFast() == UCVOffscreen::cbTransmit1Bit) SetStatus(x, y, kOutside);
    }
}

void QVFilterThining::SetupFrameStatus(int copyEdge) {
  const int w = m_width, h = m_height;
  for (int x = 0; x < w; ++x) {
    SetStatus(x, -1, copyEdge ? GetStatus(x, 0) : 0);
    SetStatus(x, h, copyEdge ? GetStatus(x, h - 1) : 0);
    SetThickness(x, -1, 0);
    SetThickness(x, h, 0);
  }
  // The columns come after the rows and include y = -1 and y = h, so the corners copy frame pixels
  // that are already set: (-1, -1) takes (0, -1), which holds the value of (0, 0).
  for (int y = -1; y <= h; ++y) {
    SetStatus(-1, y, copyEdge ? GetStatus(0, y) : 0);
    SetStatus(w, y, copyEdge ? GetStatus(w - 1, y) : 0);
    SetThickness(-1, y, 0);
    SetThickness(w, y, 0);
  }
}

void QVFilterThining::Remove1DotHole() {
  for (int y = 0; y < m_height; ++y) {
    unsigned char left = 0;  // the left neighbour as it was before this pass
    for (int x = 0; x < m_width; ++x) {
      const unsigned char s = GetStatus(x, y);
      // A fill requires the pixels to the right and below to be line already, so filling one hole
      // cannot make the next one qualify.
      if (s == 0 && left == 1 && GetStatus(x + 1, y) == 1 && GetStatus(x, y - 1) == 1 && GetStatus(x, y + 1) == 1)
        SetStatus(x, y, 1);
      left = s;
    }
  }
}

void QVFilterThining::GetSurroundingStatus(int x, int y, unsigned char out[8]) const {
  for (int i = 0; i < 8; ++i) out[i] = GetStatus(x + kDx[i], y + kDy[i]);
}

// Tells whether the centre holds its neighbours together, so that removing it would break the
// line. Expects the eight statuses in direction order, as GetSurroundingStatus delivers them.
int QVFilterThining::JudgeCorePixel(const unsigned char n[8]) {
  bool e[8];
  for (int i = 0; i < 8; ++i) e[i] = Exists(n[i]);
  // Something above and something below with both sides empty; the next test is the same turned by
  // 90 degrees.
  if ((e[1] || e[2] || e[3]) && (e[5] || e[6] || e[7]) && !e[0] && !e[4]) return 1;
  if ((e[3] || e[4] || e[5]) && (e[7] || e[0] || e[1]) && !e[2] && !e[6]) return 1;
  // A diagonal neighbour whose two adjacent side neighbours are empty hangs on the centre alone if
  // there is another neighbour elsewhere. Directions {0, 3, 6} pass by code 3, since 2 and 4 are
  // empty.
  if (e[7] && !e[6] && !e[0] && (e[1] || e[2] || e[3] || e[4] || e[5])) return 1;
  if (e[1] && !e[0] && !e[2] && (e[3] || e[4] || e[5] || e[6] || e[7])) return 1;
  if (e[3] && !e[2] && !e[4] && (e[5] || e[6] || e[7] || e[0] || e[1])) return 1;
  if (e[5] && !e[4] && !e[6] && (e[7] || e[0] || e[1] || e[2] || e[3])) return 1;
  return 0;
}

// Counts the neighbours and the separate runs they form around the circle. Two touching neighbours
// such as {0, 1} still mean a line end, while {0, 2} means a line passing through. Three make a
// crossing only when no two touch, as in {0, 2, 4}; four or more always do.
unsigned char QVFilterThining::JudgeEdgeAndCross(const unsigned char n[8]) {
  int count = 0, runs = 0;
  for (int i = 0; i < 8; ++i) {
    const bool here = Exists(n[i]);
    count += here;
    if (here && !Exists(n[(i + 7) & 7])) ++runs;
  }
  if (count <= 1) return kEdge;
  if (count == 2) return runs == 1 ? kEdge : kCore;
  if (count == 3) return runs == 3 ? kCross : kCore;
  return kCross;
}

void QVFilterThining::Thinning(int maxIterations, int recordThickness, int hollowLast) {
  // Depth grows by 2 per pass, so 127 passes reach 254, which still fits the thickness byte.
  maxIterations = std::min(maxIterations, 127);
  if (maxIterations <= 0) return;
  // Only pixels of status 1 or 9 are ever peeled: keep them in scan order and walk only those.
  std::vector<UCPoint> live, removed;
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const unsigned char st = GetStatus(x, y);
      if (st == kLine || st == kOutline) live.push_back(UCPoint(x, y));
    }
  int v = 2;
  for (int i = 0; i < maxIterations; ++i) {
    // Before the last pass, line pixels with all four sides occupied become status 4. The peeling
    // below treats that as empty, so wide areas end up as a thin ring around a hollow.
    if (hollowLast && i == maxIterations - 1) {
      for (const UCPoint &p : live)
        if (GetStatus(p.x, p.y) == kLine && GetStatus(p.x + 1, p.y) && GetStatus(p.x, p.y - 1) &&
            GetStatus(p.x - 1, p.y) && GetStatus(p.x, p.y + 1)) {
          SetStatus(p.x, p.y, kThick);
          if (recordThickness) SetThickness(p.x, p.y, 2 * (i + 1));
        }
    }
    bool changed = false;
    // One side at a time: right, up, left, down. Peeling opposite sides together could erase a
    // line two pixels wide.
    for (int d = 0; d < 8; d += 2) {
      removed.clear();
      size_t keep = 0;
      for (size_t k = 0; k < live.size(); ++k) {
        const UCPoint p = live[k];
        unsigned char *px = Pixel(p.x, p.y);
        if (px[0] != kLine && px[0] != kOutline) continue;
        const unsigned char *side = Pixel(p.x + kDx[d], p.y + kDy[d]);
        // Pixels removed in this sub-pass have status 3, which does not expose their neighbours
        // yet, so a sub-pass takes one layer at most. Covered pixels stay in the list, in scan
        // order.
        if (side[0] != kBackground && side[0] != kThick) {
          live[keep++] = p;
          continue;
        }
        changed = true;
        // The depth builds on the empty neighbour's own depth: in the second pass v is 4, and a
        // neighbour peeled at 2 gives 4, whereas one that already holds 5 gives 6.
        const int t = side[1];
        if (recordThickness)
          px[1] = static_cast<unsigned char>(t < v ? v : t + 1);
        else if (t > px[1])
          px[1] = static_cast<unsigned char>(t);
        unsigned char n[8];
        GetSurroundingStatus(p.x, p.y, n);
        int count = 0;
        // Pixels awaiting removal are left out of this count though JudgeCorePixel sees them as
        // present. One remaining neighbour or none means a line end or a dot, which is kept as
        // core and leaves the list for good.
        for (unsigned char st : n) count += st == kLine || st == kCore || st == kOutline;
        if (count <= 1 || JudgeCorePixel(n)) {
          px[0] = kCore;
        } else {
          px[0] = kRemove;
          removed.push_back(p);
        }
      }
      live.resize(keep);
      for (const UCPoint &p : removed) SetStatus(p.x, p.y, kBackground);
      PollAbort();
    }
    // No pixel was exposed on any of the four sides, so further peeling would find the same.
    if (!changed) break;
    v += 2;
  }
}

void QVFilterThining::MarkEdgeAndCross() {
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      if (GetStatus(x, y) != kCore) continue;
      unsigned char n[8];
      GetSurroundingStatus(x, y, n);
      // Writing in place does not disturb later judgements, because ends and crossings count as
      // present just as core does.
      SetStatus(x, y, JudgeEdgeAndCross(n));
    }
    PollAbort();
  }
}

void QVFilterThining::SetupNearCrossStatus() {
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      if (GetStatus(x, y) != kCross) continue;
      // Half the depth less one is the reach in pixels: thickness 6 gives 2, a 5 x 5 square, and
      // thickness 2 or 3 gives 0 and is skipped.
      const int q = (GetThickness(x, y) >> 1) - 1;
      if (q < 1) continue;
      for (int yy = std::max(y - q, 0); yy <= std::min(y + q, m_height); ++yy)
        for (int xx = std::max(x - q, 0); xx <= std::min(x + q, m_width); ++xx)
          if (GetStatus(xx, yy) == kCore) SetStatus(xx, yy, kNearCross);
    }
}

void QVFilterThining::TraceAllOutlineToMarkCorner(int window) {
  // The upper limit of 30 keeps the 2 * window look-back within the 63 entries of the rings.
  window = std::clamp(window, 3, 30);
  for (int x = 0; x < m_width; ++x) {
    unsigned char p = GetStatus(x - 1, 0);
    for (int y = 0; y < m_height; ++y) {
      const unsigned char s = GetStatus(x, y);
      // Pixels that an earlier trace turned into outline or corner are no longer line, so they
      // start no new trace.
      if (p == 0 && s == kLine) {
        TraceOutlineToMarkCorner(x, y, window);
        PollAbort();
      }
      p = s;
    }
  }
}

void QVFilterThining::TraceOutlineToMarkCorner(int x, int y, int K) {
  const UCPoint S(x, y);
  UCPoint c = S;
  int d = 7, previous = 7, n = 0, closing = 0;
  bool closed = false;
  Ring<UCPoint> points;
  Ring<float> angles;
  auto upward = [](int dir) { return dir >= 1 && dir <= 4; };
  for (;;) {
    // Walks the outline clockwise on screen. The search begins just past the pixel it came from
    // and tries that one last, so the walk can turn round at the tip of a thin line. After a step
    // right (0) it tries 3, 2, 1, 0, 7, 6, 5, 4.
    d = (d + 3) & 7;
    int found = -1;
    for (int k = 0; k < 8; ++k) {
      const int dir = (d - k + 8) & 7;
      if (GetStatus(c.x + kDx[dir], c.y + kDy[dir]) != 0) {
        found = dir;
        break;
      }
    }
    if (found < 0) return;
    d = found;
    const UCPoint q(c.x + kDx[d], c.y + kDy[d]);
    if (upward(d)) {
      if (GetStatus(q.x, q.y) == kLine) SetStatus(q.x, q.y, kOutline);
      if (!upward(previous) && GetStatus(c.x, c.y) == kLine) SetStatus(c.x, c.y, kOutline);
    }
    previous = d;
    if (q == S) {
      // An outline this short has no room for the full comparison window and is left without
      // corners.
      if (n <= 4 * K) return;
      if (!closed) closing = n;
      closed = true;
    }
    if (!IsInImage(q.x, q.y)) return;
    points.Push(q);
    ++n;
    if (n > 2 * K) {
      const UCPoint &N = points.Back(0), &M = points.Back(K), &B = points.Back(2 * K);
      // The angle at M between the points K steps ahead and K steps behind, brought into 0 to 360.
      // A straight run gives 180.
      float a = QVMATH::CalcDirectionDegree(M, N) - QVMATH::CalcDirectionDegree(M, B);
      if (a < 0) a += 360.0f;
      angles.Push(a);
      if (n > 4 * K) {
        // This angle belongs to the point 2 * K steps back, so K angles on each side of it are
        // known. It has to exceed 240 and be strictly above the newer ones but only equal to the
        // older ones, so a plateau of equal angles yields one corner, its last point.
        const float corner = angles.Back(K);
        bool peak = corner > 240.0f;
        for (int i = 0; peak && i < K; ++i) peak = corner > angles.Back(i);
        for (int i = K + 1; peak && i <= 2 * K; ++i) peak = corner >= angles.Back(i);
        if (peak) {
          const UCPoint &at = points.Back(2 * K);
          SetStatus(at.x, at.y, kCore);
          SetThickness(at.x, at.y, 1);
        }
      }
    }
    // The walk goes 4 * K steps past the first return to the start, so that points near the start
    // are also judged with full windows.
    if (closed && n > closing + 4 * K) return;
    c = q;
  }
}

// Moves one pixel along the skeleton and sets backDirection to point back. Returns 0 when there is
// nowhere to go. A crossing or the start pixel is taken at once; otherwise the last match in code
// order wins. stop is set but not cleared, so the caller has to begin with 0.
int QVFilterThining::TraceOnePixel(UCPoint &position, int &backDirection, int &stop, unsigned char &status,
                                   const UCPoint &start, int avoidBack) const {
  int candidate = -1;
  for (int i = 0; i < 8; ++i) {
    const int qx = position.x + kDx[i], qy = position.y + kDy[i];
    const unsigned char s = GetStatus(qx, qy);
    if (!Exists(s)) continue;
    if (avoidBack) {
      const int diff = std::abs(i - backDirection);
      // Skips the way back and the directions on either side of it: for 0 these are 7, 0 and 1.
      // Otherwise the walk could slip back past its previous pixel.
      if (diff <= 1 || diff >= 7) continue;
    }
    // The line leaves the grid. Position, status and backDirection keep their values, so the
    // caller ends on the last pixel inside.
    if (!IsInImage(qx, qy)) {
      stop = 1;
      return 1;
    }
    candidate = i;
    if (s == kCross || (qx == start.x && qy == start.y)) break;
  }
  if (candidate < 0) return 0;
  const UCPoint q(position.x + kDx[candidate], position.y + kDy[candidate]);
  status = GetStatus(q.x, q.y);
  if ((status != kCore && status != kNearCross) || q == start) stop = 1;
  position = q;
  backDirection = candidate + 4 >= 8 ? candidate - 4 : candidate + 4;
  return 1;
}

int QVFilterThining::FindStrokeEdge(UCPoint &start, UCPoint &end, int &backDirection) {
  UCPoint position = start;
  int back = 0, stop = 0;
  unsigned char status = 0;
  // The first step has no way back to avoid. The step limit ends walks caught in a loop that does
  // not contain the start.
  for (int step = 0; step < 1000000; ++step) {
    if (!TraceOnePixel(position, back, stop, status, start, step == 0 ? 0 : 1)) {
      end = start;
      return 0;
    }
    if (stop) {
      end = position;
      backDirection = back;
      return 1;
    }
  }
  return 0;
}

// Returns 1 if the line reaches an end, a crossing or the border within maxSteps. The end pixel is
// added to points, a crossing is not. On 0 the pixels walked so far remain in points.
int QVFilterThining::FindShortLine(const UCPoint &previous, const UCPoint &start, int maxSteps,
                                   UCTArray<UCPoint, 0> &points) const {
  points.Add(start);
  UCPoint prev = previous, current = start;
  for (int step = 0; step < maxSteps; ++step) {
    int candidate = -1;
    for (int i = 0; i < 8; ++i) {
      const UCPoint q(current.x + kDx[i], current.y + kDy[i]);
      if (q == prev) continue;
      const unsigned char s = GetStatus(q.x, q.y);
      if (!Exists(s)) continue;
      if (!IsInImage(q.x, q.y) || s == kCross) return 1;
      if (s == kEdge) {
        points.Add(q);
        return 1;
      }
      candidate = i;
    }
    if (candidate < 0) return 0;
    const UCPoint q(current.x + kDx[candidate], current.y + kDy[candidate]);
    points.Add(q);
    prev = current;
    current = q;
  }
  return 0;
}

int QVFilterThining::SearchStatus(int x, int y, unsigned char status, int r) const {
  for (int yy = std::max(y - r, 0); yy <= std::min(y + r, m_height); ++yy)
    for (int xx = std::max(x - r, 0); xx <= std::min(x + r, m_width); ++xx)
      if (GetStatus(xx, yy) == status) return 1;
  return 0;
}

void QVFilterThining::LimitedFloodFill(int x, int y, unsigned char status) {
  if (!IsInImage(x, y)) return;
  const unsigned char old = GetStatus(x, y);
  // Needed for termination as well: filled pixels would still look unfilled and be queued again
  // and again.
  if (old == status) return;
  UCTArray<SeedScanLine, 0> stack;
  // Each entry names a finished row and the side to look at next. The second seed is popped first
  // and fills row y itself, and the first then goes on to y + 1.
  stack.Add(SeedScanLine{y, x, x, 1});
  stack.Add(SeedScanLine{y + 1, x, x, -1});
  while (stack.GetSize() > 0) {
    const SeedScanLine s = stack[stack.GetSize() - 1];
    stack.SetSize(stack.GetSize() - 1);
    PollAbort();
    const int row = s.row + s.step;
    if (row < 0 || row >= m_height) continue;
    int cx = s.left;
    if (GetStatus(cx, row) == old) {
      while (cx - 1 >= 0 && GetStatus(cx - 1, row) == old) --cx;
    } else {
      while (cx <= s.right && GetStatus(cx, row) != old) ++cx;
      if (cx > s.right) continue;
    }
    while (cx <= s.right) {
      const int left = cx;
      while (cx < m_width && GetStatus(cx, row) == old) SetStatus(cx++, row, status);
      const int right = cx - 1;
      auto push = [&](int l, int r, int step) {
        const int next = row + step;
        if (l <= r && next >= 0 && next < m_height) stack.Add(SeedScanLine{row, l, r, step});
      };
      // The run continues in the same direction, and parts wider than the parent run must also be
      // searched backwards. A run 3..10 below a parent 5..8 queues 3..10 onwards and 3..4 and
      // 9..10 back.
      push(left, right, s.step);
      if (left < s.left) push(left, s.left - 1, -s.step);
      if (right > s.right) push(s.right + 1, right, -s.step);
      ++cx;
      while (cx <= s.right && GetStatus(cx, row) != old) ++cx;
    }
  }
}

void QVFilterThining::DrawStatus(UCVOffscreen *image, const UCRect &area, int mask) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      const unsigned char s = GetStatus(x, y);
      const int bit = s == kCore ? 1 : s == kEdge ? 2 : s == kCross ? 4 : 0;
      if (!(bit & mask)) continue;
      image->MoveCursor(x + area.left, y + area.top);
      if (image->GetCurrentAddress()) image->Set32BitColor(m_drawColor);
    }
}

void QVFilterThining::DrawCore(UCVOffscreen *image, UCRect area) { DrawStatus(image, area, 1); }
void QVFilterThining::DrawEdge(UCVOffscreen *image, UCRect area) { DrawStatus(image, area, 2); }
void QVFilterThining::DrawCross(UCVOffscreen *image, UCRect area) { DrawStatus(image, area, 4); }
void QVFilterThining::DrawLine(UCVOffscreen *image, UCRect area) { DrawStatus(image, area, 7); }

void QVFilterThining::DrawThinResult(UCVOffscreen *image, const UCRect &area) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < m_height; ++y)
    for (int x = 0; x < m_width; ++x) {
      if (GetStatus(x, y) != kBackground) continue;
      image->MoveCursor(x + area.left, y + area.top);
      if (image->GetCurrentAddress()) image->Set2BitColor(UCVOffscreen::cbTransmit2Bit);
    }
}

// The ranges are half open, so the circle lacks its right and bottom extremes: centre 10 with
// radius 2 covers 8 to 11. Radius 0 draws nothing. The caller holds the lock.
void QVFilterThining::FillCircle(UCVOffscreen *image, int cx, int cy, int r, uint32_t colour) {
  const int x1 = std::min(cx + r, image->GetWidth()), y1 = std::min(cy + r, image->GetHeight());
  for (int y = std::max(cy - r, 0); y < y1; ++y)
    for (int x = std::max(cx - r, 0); x < x1; ++x) {
      if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > r * r) continue;
      image->MoveCursor(x, y);
      if (image->GetCurrentAddress()) image->Set32BitColor(static_cast<uint32_t>(colour));
    }
}

void QVFilterThining::ThickenLine(UCVOffscreen *image, const UCPoint &offset) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < m_height; ++y) {
    for (int x = 0; x < m_width; ++x) {
      const unsigned char s = GetStatus(x, y);
      if (s == kCore || s == kEdge || s == kCross) {
        // The stored depth serves as the radius, so core pixels without recorded thickness draw
        // nothing. Hollowed pixels are put back one by one below.
        FillCircle(image, x + offset.x, y + offset.y, GetThickness(x, y), m_drawColor);
      } else if (s == kThick) {
        image->MoveCursor(x + offset.x, y + offset.y);
        if (image->GetCurrentAddress()) image->Set32BitColor(m_drawColor);
      }
    }
    PollAbort();
  }
}

UCPoint QVFilterThining::Code2Coord(int code, int x, int y) {
  if (code < 0 || code > 7) return UCPoint(x, y);
  return UCPoint(x + kDx[code], y + kDy[code]);
}

int QVFilterThining::Coord2Code(const UCPoint &p, const UCPoint &q) {
  // Only the signs of the differences count, so distant points work too: (5, 5) to (9, 6) gives 7.
  // Equal points give 2.
  if (p.x < q.x) return p.y < q.y ? 7 : p.y > q.y ? 1 : 0;
  if (p.x == q.x) return p.y < q.y ? 6 : 2;
  return p.y < q.y ? 5 : p.y > q.y ? 3 : 4;
}
