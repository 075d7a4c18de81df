#include "core/legacy/qvvectorscanconv.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "common/image/ucvoffscreen.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr size_t kGrowth = 256;
constexpr int kShiftKey = 16;

int TruncRow(double y) {
  if (!(y == y)) return 0;
  if (y >= 2147483647.0) return 2147483647;
  if (y <= -2147483648.0) return std::numeric_limits<int>::min();
  return static_cast<int>(y);
}

template <class T>
int NewItem(std::vector<T> &items, int &freeHead) {
  int i = freeHead;
  if (i) {
    const int next = items[static_cast<size_t>(i)].recycle;
    freeHead = next == i ? 0 : next;
    items[static_cast<size_t>(i)] = T{};
    return i;
  }
  if (items.empty()) items.reserve(kGrowth);
  if (items.size() == items.capacity()) items.reserve(items.capacity() + kGrowth);
  if (items.empty()) items.push_back(T{});  // index 0 is never handed out
  items.push_back(T{});
  return static_cast<int>(items.size()) - 1;
}

template <class T>
void DelItem(std::vector<T> &items, int &freeHead, int i) {
  items[static_cast<size_t>(i)].recycle = freeHead ? freeHead : i;
  freeHead = i;
}
}  // namespace

void QVVectorScanConv::Release() {
  std::vector<_VSCANNODE>().swap(m_nodes);
  std::vector<_VSCANEDGE>().swap(m_edges);
  m_nodeFree = m_edgeFree = m_first = m_active = 0;
  m_init = 0;
}

void QVVectorScanConv::Cleanup() {
  if (!m_nodes.empty()) m_nodes.resize(1);
  if (!m_edges.empty()) m_edges.resize(1);
  m_nodeFree = m_edgeFree = m_first = m_active = 0;
}

int QVVectorScanConv::NewScanNode() { return NewItem(m_nodes, m_nodeFree); }
void QVVectorScanConv::DelScanNode(int i) { DelItem(m_nodes, m_nodeFree, i); }
int QVVectorScanConv::NewScanEdge() { return NewItem(m_edges, m_edgeFree); }
void QVVectorScanConv::DelScanEdge(int i) { DelItem(m_edges, m_edgeFree, i); }

int QVVectorScanConv::LevelHead(int n) const {
  while (m_nodes[static_cast<size_t>(n)].left != n) n = m_nodes[static_cast<size_t>(n)].left;
  return n;
}

void QVVectorScanConv::InsertLevelNode(int n, int *hint) {
  auto N = [this](int i) -> _VSCANNODE & { return m_nodes[static_cast<size_t>(i)]; };
  N(n).left = N(n).right = N(n).upper = N(n).lower = N(n).over = n;
  const float x = N(n).x, y = N(n).y;
  if (!m_first) {
    m_first = n;
    if (hint) *hint = n;
    return;
  }
  const bool hinted = hint && *hint > 0 && *hint < static_cast<int>(m_nodes.size());
  int h = hinted ? LevelHead(*hint) : m_first;
  while (N(h).y > y && N(h).upper != h) h = N(h).upper;
  while (N(h).y < y && N(h).lower != h && N(N(h).lower).y <= y) h = N(h).lower;
  int listed = n;  // the node of the level list next to which n went
  if (N(h).y == y) {
    if (x < N(h).x) {
      // n becomes the level's head and takes over its links to the levels around.
      N(n).upper = N(h).upper == h ? n : N(h).upper;
      N(n).lower = N(h).lower == h ? n : N(h).lower;
      if (N(h).upper != h) N(N(h).upper).lower = n;
      if (N(h).lower != h) N(N(h).lower).upper = n;
      if (m_first == h) m_first = n;
      N(h).upper = N(h).lower = h;
      N(n).right = h;
      N(h).left = n;
    } else {
      for (int k = h;; k = N(k).right) {
        if (N(k).x == x) {
          int last = k;
          while (N(last).over != last) last = N(last).over;
          N(last).over = n;
          listed = k;
          break;
        }
        if (N(k).right == k || N(N(k).right).x > x) {
          N(n).left = k;
          N(n).right = N(k).right == k ? n : N(k).right;
          if (N(k).right != k) N(N(k).right).left = n;
          N(k).right = n;
          break;
        }
      }
    }
  } else if (N(h).y < y) {
    N(n).upper = h;
    N(n).lower = N(h).lower == h ? n : N(h).lower;
    if (N(h).lower != h) N(N(h).lower).upper = n;
    N(h).lower = n;
  } else {
    N(n).lower = h;
    N(h).upper = n;
    m_first = n;
  }
  if (hint) *hint = listed;
}

int QVVectorScanConv::RegScanNode(const tagPOINTF segment[2], int *hint) {
  tagPOINTF a = segment[0], b = segment[1];
  const bool horizontal = a.y == b.y;
  if (b.y < a.y || (horizontal && b.x < a.x)) std::swap(a, b);
  const int u = NewScanNode(), l = NewScanNode();
  _VSCANNODE &up = m_nodes[static_cast<size_t>(u)];
  up.atr = horizontal ? 2u : 0u;
  up.x = a.x, up.y = a.y, up.pair = l;
  _VSCANNODE &lo = m_nodes[static_cast<size_t>(l)];
  lo.atr = horizontal ? 3u : 1u;
  lo.x = b.x, lo.y = b.y, lo.pair = u;
  InsertLevelNode(u, hint);
  InsertLevelNode(l, hint);
  return 1;
}

int QVVectorScanConv::ScanConvPoint(UCVOffscreen *target, const tagPOINTF *const *polygons, const int *counts,
                                    int polygonCount, uint32_t colour, uint32_t flags, tagRECT &rect,
                                    UCVOffscreen *mask, const tagPOINT &maskOffset, const tagRECT *clip) {
  if (!m_init || !target) return 0;
  Cleanup();
  int hint = 0;
  for (int p = 0; p < polygonCount; ++p) {
    const tagPOINTF *pts = polygons[p];
    if (counts[p] <= 2) continue;
    for (int k = 0; k + 1 < counts[p]; ++k) {
      if (pts[k].x == pts[k + 1].x && pts[k].y == pts[k + 1].y) continue;
      RegScanNode(pts + k, &hint);
    }
  }
  return CovertScanLine(target, colour, flags, rect, mask, maskOffset, clip);
}

int QVVectorScanConv::ScanConvPoint(UCVOffscreen *target, const tagPOINTF *polygon, int count, uint32_t colour,
                                    uint32_t flags, tagRECT &rect, UCVOffscreen *mask, const tagPOINT &maskOffset,
                                    const tagRECT *clip) {
  return ScanConvPoint(target, &polygon, &count, 1, colour, flags, rect, mask, maskOffset, clip);
}

void QVVectorScanConv::EdgesAt(float yTop, float yBottom) {
  auto E = [this](int i) -> _VSCANEDGE & { return m_edges[static_cast<size_t>(i)]; };
  auto at = [](const _VSCANEDGE &e, double y) {
    return static_cast<float>(e.upperX + (static_cast<double>(e.lowerX) - e.upperX) * (y - e.upperY) /
                                             (static_cast<double>(e.lowerY) - e.upperY));
  };
  for (int e = m_active; e;) {
    _VSCANEDGE &v = E(e);
    v.x = at(v, yTop);
    v.lx = at(v, yBottom);
    v.y = yTop;
    e = v.right == e ? 0 : v.right;
  }
  // Insertion sort by x: moves are local, since edges swap only where they cross.
  for (int e = m_active; e;) {
    const int next = E(e).right == e ? 0 : E(e).right;
    while (E(e).left != e && E(E(e).left).x > E(e).x) {
      const int p = E(e).left;
      // Unlink e, then put it before p.
      const int after = E(e).right == e ? 0 : E(e).right;
      E(p).right = after ? after : p;
      if (after) E(after).left = p;
      const int before = E(p).left == p ? 0 : E(p).left;
      E(e).left = before ? before : e;
      if (before)
        E(before).right = e;
      else
        m_active = e;
      E(e).right = p;
      E(p).left = e;
    }
    e = next;
  }
}

int QVVectorScanConv::CovertScanLine(UCVOffscreen *target, uint32_t colour, uint32_t flags, tagRECT &rect,
                                     UCVOffscreen *mask, const tagPOINT &maskOffset, const tagRECT *clip) {
  if (!m_first || !target) return 0;
  auto N = [this](int i) -> _VSCANNODE & { return m_nodes[static_cast<size_t>(i)]; };
  auto E = [this](int i) -> _VSCANEDGE & { return m_edges[static_cast<size_t>(i)]; };
  uint32_t density = colour >> 24;
  const unsigned char *dither = nullptr;
  if (flags & 0x10) {
    dither = &UCVOffscreen::cbDitherTable[(density * 17) >> 8][0][0];
    density = 255;
  }
  const uint32_t fill = (flags & 0x20) ? 0u : ((colour & 0x00FFFFFFu) | (density << 24));
  const int mode = (flags & 0x08) ? 1 : (flags & 0x40) ? 3 : (flags & 0x80) ? 2 : 0;
  tagRECT bounds = target->GetRect();
  tagRECT both;
  if (clip && IntersectRect(both, bounds, *clip)) bounds = both;
  const bool clipBlack = ulGetKeyState(kShiftKey) && target->GetBitCount() == 2;

  int filled = 0;
  m_active = 0;
  for (int h = m_first;;) {
    const float yl = N(h).y;
    for (int e = m_active; e;) {
      const int next = E(e).right == e ? 0 : E(e).right;
      if (E(e).lowerY <= yl) {
        const int l = E(e).left == e ? 0 : E(e).left;
        if (l)
          E(l).right = next ? next : l;
        else
          m_active = next;
        if (next) E(next).left = l ? l : next;
        DelScanEdge(e);
      }
      e = next;
    }
    for (int k = h;; k = N(k).right) {
      for (int o = k;; o = N(o).over) {
        if (!(N(o).atr & 3u)) {
          const int e = NewScanEdge();
          _VSCANEDGE &v = E(e);
          const _VSCANNODE &low = N(N(o).pair);
          v.upperX = N(o).x, v.upperY = N(o).y, v.lowerX = low.x, v.lowerY = low.y;
          v.x = v.lx = N(o).x;
          v.y = yl;
          v.node = o;
          // Before the first edge lying further right.
          int before = m_active, last = 0;
          while (before && !(E(before).x > v.x)) {
            last = before;
            before = E(before).right == before ? 0 : E(before).right;
          }
          v.left = last ? last : e;
          v.right = before ? before : e;
          if (last)
            E(last).right = e;
          else
            m_active = e;
          if (before) E(before).left = e;
        }
        if (N(o).over == o) break;
      }
      if (N(k).right == k) break;
    }
    if (N(h).lower == h) break;
    const float yn = N(N(h).lower).y;
    // Rows above the clip draw nothing: a shape reaching far above it starts at its top.
    for (int r = std::max<int>(TruncRow(yl), bounds.top), end = TruncRow(yn); r < end; ++r) {
      if (r >= bounds.bottom) break;
      target->MoveCursor(bounds.left, r);
      if (mask) mask->MoveCursor(0, mask->ConvertPointY(target, r + maskOffset.y));
      const unsigned char *ditherRow = dither ? dither + (r & 3) * 4 : nullptr;
      EdgesAt(std::max(static_cast<float>(r), yl), std::min(static_cast<float>(r + 1), yn));
      for (int e1 = m_active; e1;) {
        const int e2 = E(e1).right == e1 ? 0 : E(e1).right;
        if (!e2) break;
        const int following = E(e2).right == e2 ? 0 : E(e2).right;
        _VSCANEDGE &a = E(e1), &b = E(e2);
        e1 = following;
        if (b.x < a.x) continue;
        if (b.x == a.x && b.lx < a.lx) std::swap(a.lx, b.lx);
        if (b.lx < a.lx) continue;
        double J = a.lx, I = b.lx;
        if (J >= bounds.right || I < bounds.left) continue;
        const bool leftClipped = J < bounds.left, rightClipped = I >= bounds.right;
        if (leftClipped) J = bounds.left;
        if (rightClipped) I = bounds.right - 1;
        if (J < I) {
          if (leftClipped) {
            I -= 0.9;
          } else if (rightClipped) {
            J += 0.9;
          } else {
            const double inward = std::min(0.5, (I - J) / 2);
            J += inward;
            I -= inward;
          }
        }
        const int ia = ulDouble2Int(J), ib = ulDouble2Int(I);
        if ((ia < 0 && ib < 0) || (ia >= bounds.right && ib >= bounds.right)) continue;
        int x0 = 0, x1 = 0;
        if (ia > ib) {
          x0 = x1 = std::min(ia, static_cast<int>(bounds.right) - 1);
        } else {
          x0 = std::max(ia, 0);
          x1 = std::min(ib, static_cast<int>(bounds.right) - 1);
        }
        if (clipBlack)
          target->FillLineRowForPolygonClipBlack(x0, x1, fill, mode, mask, maskOffset.x, ditherRow, 255);
        else
          target->FillLineRowForPolygon(x0, x1, fill, mode, mask, maskOffset.x, ditherRow, 255);
        if (!filled) {
          rect = {x0, r, x1, r};
          filled = 1;
        } else {
          rect.left = std::min<LONG>(rect.left, x0);
          rect.right = std::max<LONG>(rect.right, x1);
          rect.top = std::min<LONG>(rect.top, r);
          rect.bottom = std::max<LONG>(rect.bottom, r);
        }
      }
    }
    h = N(h).lower;
  }
  for (int e = m_active; e;) {
    const int next = E(e).right == e ? 0 : E(e).right;
    DelScanEdge(e);
    e = next;
  }
  m_active = 0;
  return filled;
}
