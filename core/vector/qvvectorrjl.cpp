/*
 * Turns a rectangle of layer pixels into a byte map, walks the background cells bordering the ink,
 * and draws segments between outlines that lie close together. JointLine runs the stages in a
 * fixed order, because each reads what the one before left in the members: map cells, then
 * direction marks, joints and group counts, then links. A stage that returns 0 ends the run, and
 * drawing comes last, so an abort during mapping, tracing or linking leaves the pixels untouched.
 * Joints stay in map coordinates until ConnectionEnds shifts them to layer pixels.
 */
#include "core/vector/qvvectorrjl.h"

#include <algorithm>
#include <cmath>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrow.h"
#include "core/layers/qvlayer.h"
#include "platform/ulw/ulhooks.h"

namespace {

// Alpha is the top byte of c, so test 2 accepts alpha 0 whatever the colour and test 3 accepts the
// rest. An unknown test finds no ink.
bool PassesTest(uint32_t c, int test) {
  switch (test) {
    case 0: return c == 0xFF000000u;
    case 1: return c == 0xFFFFFFFFu;
    case 2: return c <= 0x00FFFFFFu;
    case 3: return c >= 0x01000000u;
    default: return false;
  }
}

// Classifies the image's pixels of one map row, block row by block row; 0 on an abort.
template <int Bits>
int ClassifyRow(UCVOffscreen *image, int left, int y, int test, uint8_t *cells, int count) {
  for (int x = 0; x < count;) {
    const UCVOffscreenRow<Bits> row(image, left + x, y);
    // A row object may cover fewer pixels than are needed, so the loop opens another where it
    // ended. If it has none, the run is forced to 1 to keep x moving, and that cell is classed as
    // colour 0: ink under test 2, background otherwise.
    const int run = std::max(1, std::min(row.Count(), count - x));
    for (int i = 0; i < run; ++i) {
      if (ulAbort()) return 0;
      cells[x + i] = PassesTest(row.Count() ? row.Get32(i) : 0u, test) ? QVVectorRJL::kInk : QVVectorRJL::kBackground;
    }
    x += run;
  }
  return 1;
}

}  // namespace

// A repeated call does nothing; RgbToIndex, ScanTrace and ConnectJointPoint reset their own
// results on a new run.
void QVVectorRJL::Init() {
  if (m_init) return;
  m_index.clear();
  m_joints.clear();
  m_connections.clear();
  m_groupCount = 0;
  m_init = 1;
}

void QVVectorRJL::Release() {
  if (!m_init) return;
  m_index = {};
  m_joints = {};
  m_groupCount = 0;
  m_init = 0;
}

void QVVectorRJL::Cleanup() {
  if (m_init) m_groupCount = 0;
}

void QVVectorRJL::AllocIndex(int bytes) { m_index.assign(static_cast<size_t>(std::max(bytes, 0)), 0); }
void QVVectorRJL::AllocJoint(int points) { m_joints.assign(static_cast<size_t>(std::max(points, 0)), tagPOINT{}); }

// With y growing downward the codes turn counterclockwise on screen: 0 right, 2 up, 4 left, 6
// down. Any other code leaves offset as it was.
void QVVectorRJL::DirectCode2Offset(int code, tagPOINT &offset) {
  static const tagPOINT kSteps[8] = {{1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}};
  if (code >= 0 && code < 8) offset = kSteps[code];
}

void QVVectorRJL::SetIndex(int x, int y, uint8_t value, const tagPOINT *offset) {
  if (offset) x += offset->x, y += offset->y;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return;
  m_index[static_cast<size_t>(y) * m_width + x] = value;
}

// The 0 outside the map lets TraceOutline look at all eight neighbours of a border cell; those
// beyond read as background.
uint8_t QVVectorRJL::GetIndex(int x, int y, const tagPOINT *offset) const {
  if (offset) x += offset->x, y += offset->y;
  if (x < 0 || y < 0 || x >= m_width || y >= m_height) return 0;
  return m_index[static_cast<size_t>(y) * m_width + x];
}

int QVVectorRJL::AdjustJointColor(int colorKind, int bitCount) {
  if (bitCount == 8) return colorKind == 2 ? 2 : 3;
  if (bitCount == 32 && colorKind == 1) return 3;
  return colorKind;
}

int QVVectorRJL::IsInsideMask(UCVOffscreen *mask, int x, int y) {
  if (!mask) return 1;
  if (x < 0 || y < 0 || x >= mask->GetWidth() || y >= mask->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(mask, 0);
  int count = 0;
  const unsigned char *p = mask->GetSpan(x, y, count);
  if (!p) return 0;
  // Pixels are packed from the high bit down: x = 10 gives x & 7 = 2, so the shift is 5.
  if (mask->GetBitCount() == 1) return ((p[0] >> (7 - (x & 7))) & 1) != UCVOffscreen::cbTransmit1Bit;
  return (mask->Get32BitColor() >> 24) != 0;
}

int QVVectorRJL::RgbToIndex(UCVOffscreen *image, const UCRect &rect, int colorTest) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0 || !image) return 0;
  AllocIndex(w * h);
  m_width = w;
  m_height = h;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y) {
    uint8_t *cells = &m_index[static_cast<size_t>(y) * w];
    // The outer ring of cells keeps the 0 from AllocIndex, which leaves the trace a background
    // path around ink touching the rectangle.
    if (y == 0 || y == h - 1 || w < 3) {
      for (int x = 0; x < w; ++x)
        if (ulAbort()) return 0;
      continue;
    }
    if (ulAbort()) return 0;
    int ok = 0;
    const int iy = rect.top + y, inner = w - 2;
    switch (image->GetBitCount()) {
      case 1: ok = ClassifyRow<1>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      case 2: ok = ClassifyRow<2>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      case 8: ok = ClassifyRow<8>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      case 16: ok = ClassifyRow<16>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      case 24: ok = ClassifyRow<24>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      case 32: ok = ClassifyRow<32>(image, rect.left + 1, iy, colorTest, cells + 1, inner); break;
      default: ok = 1; break;
    }
    if (!ok || ulAbort()) return 0;
  }
  return 1;
}

// Starts on a background cell whose left neighbour is ink, hence b = 4. Each cell left is marked
// with the direction taken, the trail SelectJointPoint follows. length ends one higher than the
// number of moves.
int QVVectorRJL::TraceOutline(int x0, int y0, UCRect &bounds, int &length) {
  int x = x0, y = y0, b = 4, steps = 1;
  bounds = UCRect(x, y, x, y);
  // A path that never comes back cannot take more steps than the map has cells and directions.
  const int64_t limit = static_cast<int64_t>(m_width) * m_height * 8 + 8;
  for (int64_t n = 0;; ++n) {
    if (ulAbort() || n > limit) return 0;
    int e = -1;
    bool prevInk = false;
    // Turns counterclockwise until an ink neighbour is followed by one that is not. The ninth look
    // repeats the first, so ink in the eighth position is still noticed. Just right of a
    // horizontal run, 3 is background, 4 ink and 5 background, so e = 5 leads below the run.
    for (int i = 0; i < 9; ++i) {
      const int d = (b - 1 + i + 16) % 8;
      tagPOINT o{};
      DirectCode2Offset(d, o);
      const bool ink = GetIndex(x + o.x, y + o.y) == kInk;
      if (i > 0 && prevInk && !ink) {
        e = d;
        break;
      }
      prevInk = ink;
    }
    // Neighbours that are all ink, or all background, offer no such change.
    if (e < 0) return 0;
    SetIndex(x, y, static_cast<uint8_t>(kPassed + e));
    bounds.left = std::min<int>(bounds.left, x), bounds.top = std::min<int>(bounds.top, y);
    bounds.right = std::max<int>(bounds.right, x), bounds.bottom = std::max<int>(bounds.bottom, y);
    ++steps;
    tagPOINT o{};
    DirectCode2Offset(e, o);
    x += o.x;
    y += o.y;
    if (x == x0 && y == y0) break;
    // The next scan begins at b - 1, the direction back to the cell just left, which is known
    // background. After e = 5, b is 2 and the scan starts at 1.
    b = (e - 3 + 8) % 8;
  }
  length = steps;
  return 1;
}

int QVVectorRJL::SelectJointPoint(const tagPOINT &start, int length) {
  // Spacing between joints in steps: 1 for lengths up to 511, 2 from 512, 3 from 768.
  const int k = length <= 0 ? 1 : length / std::min(length, kMaxJoints);
  int count = 0, due = 0;
  tagPOINT p = start;
  // The trace marked every cell it left, so the walk comes back to the start within the trace's length.
  for (int n = 0; n <= length && count < kMaxJoints; ++n) {
    // Ring cells lie outside the caller's rectangle and get no joint. due stays at or below 0
    // there, so the first cell off the ring takes the postponed one.
    if (due <= 0 && !OnRing(p.x, p.y)) {
      SetGroupJoint(m_groupCount, count++, p);
      due = k;
    }
    --due;
    const uint8_t cell = GetIndex(p.x, p.y);
    if (!(cell & kPassed)) break;
    tagPOINT o{};
    DirectCode2Offset(cell & 7, o);
    p.x += o.x;
    p.y += o.y;
    if (p.x == start.x && p.y == start.y) break;
  }
  return count;
}

int QVVectorRJL::ScanTrace() {
  m_groupCount = 0;
  for (int y = 0; y < m_height; ++y) {
    uint8_t prev = 0;
    for (int x = 0; x < m_width; ++x) {
      if (ulAbort()) return 0;
      const uint8_t cell = GetIndex(x, y);
      // Traced cells no longer equal kBackground, so an outline already walked is not started
      // again. Holes inside ink are traced too.
      if (cell == kBackground && prev == kInk) {
        UCRect bounds;
        int length = 0;
        if (!TraceOutline(x, y, bounds, length)) return 0;
        // Outlines beyond the limit are still traced, which marks their cells, but not stored.
        if (m_groupCount < kMaxGroups) {
          const int n = SelectJointPoint(tagPOINT{x, y}, length);
          // An outline lying wholly on the ring yields no joints and takes no group number; the
          // next outline reuses its slot.
          if (n > 0) m_groupJointCount[static_cast<size_t>(m_groupCount++)] = n;
        }
      }
      prev = GetIndex(x, y);
    }
  }
  return m_groupCount;
}

int QVVectorRJL::ConnectJointPoint(double maxDistance) {
  m_connections.clear();
  for (int g = 0; g < m_groupCount; ++g) {
    if (ulAbort()) return 0;
    const bool linked = std::any_of(m_connections.begin(), m_connections.end(),
                                    [g](const JointConnection &c) { return c.groupA == g || c.groupB == g; });
    // A group that is already the target of a link starts none of its own: after 0 links to 1,
    // group 1 is skipped, while 2 may still link to 1.
    if (linked) continue;
    double best = maxDistance;
    JointConnection found{-1, -1, -1, -1};
    for (int j = 0; j < m_groupCount; ++j) {
      if (j == g) continue;
      for (int l = 0; l < m_groupJointCount[static_cast<size_t>(g)]; ++l) {
        const tagPOINT &a = GetGroupJoint(g, l);
        for (int m = 0; m < m_groupJointCount[static_cast<size_t>(j)]; ++m) {
          const tagPOINT &b = GetGroupJoint(j, m);
          const double d = std::hypot(static_cast<double>(a.x) - b.x, static_cast<double>(a.y) - b.y);
          // Strictly less, so a gap equal to maxDistance stays open and the first of equally near
          // pairs wins.
          if (d < best) {
            best = d;
            found = JointConnection{g, l, j, m};
          }
        }
      }
    }
    if (found.groupA >= 0) m_connections.push_back(found);
  }
  return GetConnectionCount();
}

void QVVectorRJL::ConnectionEnds(const JointConnection &c, const UCRect &mapRect, UCPoint &a, UCPoint &b) const {
  const tagPOINT &p = GetGroupJoint(c.groupA, c.jointA), &q = GetGroupJoint(c.groupB, c.jointB);
  a = UCPoint(p.x + mapRect.left, p.y + mapRect.top);
  b = UCPoint(q.x + mapRect.left, q.y + mapRect.top);
}

int QVVectorRJL::JointLine(QVLayer *layer, const UCRect &rect, int colorTest, uint32_t color, int lineWidth,
                           double maxDistance, UCRect &out, UCVOffscreen *mask) {
  out.SetRectEmpty();
  Init();
  SetLayerObject(layer);
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  // One pixel more on each side makes room for the ring; map cell 1 is therefore the pixel at
  // rect.left.
  const UCRect map(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
  if (!RgbToIndex(image, map, colorTest)) return 0;
  // Must precede ScanTrace, since SetGroupJoint writes at group * kMaxJoints + joint without a
  // bounds check.
  AllocJoint(kMaxGroups * kMaxJoints);
  if (!ScanTrace() || !ConnectJointPoint(maxDistance)) return 0;
  return DrawConnectLine(layer, map, color, lineWidth, out, mask) ? 1 : 0;
}

int QVVectorRJL::DrawConnectLine(QVLayer *layer, const UCRect &mapRect, uint32_t color, int lineWidth, UCRect &out,
                                 UCVOffscreen *mask) {
  out.SetRectEmpty();
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image) return 0;
  UCVOffscreenAutoLock lock(image, 1);
  int drawn = 0;
  for (const JointConnection &c : m_connections) {
    UCPoint a, b;
    ConnectionEnds(c, mapRect, a, b);
    // Only the two ends are tested against the mask, not the pixels between them.
    if (!IsInsideMask(mask, a.x, a.y) || !IsInsideMask(mask, b.x, b.y)) continue;
    image->DrawSegment(a.x, a.y, b.x, b.y, lineWidth, color, 0, 0);
    // Margin for the line's thickness: width 1 from (21, 30) to (23, 30) reports 19 to 25 across
    // and 28 to 32 down.
    const int g = lineWidth + 1;
    const UCRect r(std::min(a.x, b.x) - g, std::min(a.y, b.y) - g, std::max(a.x, b.x) + g, std::max(a.y, b.y) + g);
    out = out.IsRectEmpty() ? r
                            : UCRect(std::min(out.left, r.left), std::min(out.top, r.top),
                                     std::max(out.right, r.right), std::max(out.bottom, r.bottom));
    drawn = 1;
  }
  return drawn;
}
