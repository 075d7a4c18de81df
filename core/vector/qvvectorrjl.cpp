#include "core/vector/qvvectorrjl.h"

#include <algorithm>
#include <cmath>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"

namespace {

// The layer's background in every depth: no ink, or no alpha.
bool isLine(const unsigned char *p, int bits, int x) {
  if (!p) return false;
  switch (bits) {
    case 1: return (p[x >> 3] >> (7 - (x & 7)) & 1) != 0;
    case 8: return p[x] != UCVOffscreen::cbTransmit8Bit;
    case 32: return p[x * 4 + 3] != 0;
    default: {
      const int bytes = bits / 8;
      for (int i = 0; i < bytes; ++i)
        if (p[x * bytes + i] != 0) return true;
      return false;
    }
  }
}

}  // namespace

void QVVectorRJL::Init() {
  m_area.SetRectEmpty();
  m_ends.clear();
  m_pairs.clear();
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
  const unsigned char *p = mask->GetSpan(x - (x & 7), y, count);
  if (!p) return 0;
  if (mask->GetBitCount() == 1) return ((p[0] >> (7 - (x & 7))) & 1) != UCVOffscreen::cbTransmit1Bit;
  return isLine(p, mask->GetBitCount(), x & 7);
}

int QVVectorRJL::Classify(QVLayer *layer, const UCRect &rect, int /*colorKind*/, std::vector<uint8_t> &line) {
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image) return 0;
  UCRect r(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1);
  r.left = std::max(r.left, 0);
  r.top = std::max(r.top, 0);
  r.right = std::min(r.right, image->GetWidth());
  r.bottom = std::min(r.bottom, image->GetHeight());
  if (r.left >= r.right || r.top >= r.bottom) return 0;
  m_area = r;
  const int w = r.Width(), h = r.Height(), bits = image->GetBitCount();
  line.assign(static_cast<size_t>(w) * h, 0);
  UCVOffscreenAutoLock lock(image, 0);
  // One span per row and block: the row's pixels of the block are contiguous.
  for (int y = 0; y < h; ++y) {
    int x = 0;
    while (x < w) {
      const int lx = r.left + x;
      const int blockStart = lx - (lx % UCVOffscreen::kBlockSize);
      int count = 0;
      const unsigned char *p = image->GetSpan(blockStart, r.top + y, count);
      const int blockEnd = std::min(blockStart + UCVOffscreen::kBlockSize, r.right);
      for (; r.left + x < blockEnd; ++x)
        line[static_cast<size_t>(y) * w + x] = isLine(p, bits, r.left + x - blockStart) ? 1 : 0;
    }
  }
  return 1;
}

void QVVectorRJL::Trace(const std::vector<uint8_t> &line) {
  const int w = m_area.Width(), h = m_area.Height();
  std::vector<int> group(line.size(), -1);
  std::vector<int> stack;
  auto at = [&](int x, int y) { return line[static_cast<size_t>(y) * w + x] != 0; };
  for (int y0 = 0; y0 < h; ++y0)
    for (int x0 = 0; x0 < w; ++x0) {
      const size_t start = static_cast<size_t>(y0) * w + x0;
      if (!line[start] || group[start] >= 0) continue;
      const int id = static_cast<int>(m_ends.size());
      m_ends.emplace_back();
      group[start] = id;
      stack.assign(1, static_cast<int>(start));
      std::vector<int> members;
      while (!stack.empty()) {
        const int i = stack.back();
        stack.pop_back();
        members.push_back(i);
        const int x = i % w, y = i / w;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            if ((dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && at(nx, ny)) {
              const size_t n = static_cast<size_t>(ny) * w + nx;
              if (group[n] < 0) {
                group[n] = id;
                stack.push_back(static_cast<int>(n));
              }
            }
          }
      }
      std::sort(members.begin(), members.end());
      for (int i : members) {
        const int x = i % w, y = i / w;
        int neighbours = 0;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            const int nx = x + dx, ny = y + dy;
            neighbours += (dx || dy) && nx >= 0 && ny >= 0 && nx < w && ny < h && at(nx, ny);
          }
        if (neighbours == 1) m_ends[static_cast<size_t>(id)].push_back(UCPoint(x, y));
      }
    }
}

void QVVectorRJL::Pair(int gapLimit) {
  const int n = GetGroupCount();
  std::vector<uint8_t> paired(static_cast<size_t>(n), 0);
  for (int g = 0; g < n; ++g) {
    if (paired[static_cast<size_t>(g)]) continue;
    double best = gapLimit;
    JOINT_PAIR pair{-1, -1, -1, -1};
    const auto &own = m_ends[static_cast<size_t>(g)];
    for (int i = 0; i < static_cast<int>(own.size()); ++i)
      for (int o = 0; o < n; ++o) {
        if (o == g) continue;
        const auto &other = m_ends[static_cast<size_t>(o)];
        for (int j = 0; j < static_cast<int>(other.size()); ++j) {
          const double d = std::hypot(double(own[static_cast<size_t>(i)].x - other[static_cast<size_t>(j)].x),
                                      double(own[static_cast<size_t>(i)].y - other[static_cast<size_t>(j)].y));
          if (d < best) {
            best = d;
            pair = JOINT_PAIR{g, i, o, j};
          }
        }
      }
    if (pair.group1 < 0) continue;
    m_pairs.push_back(pair);
    paired[static_cast<size_t>(g)] = 1;
    paired[static_cast<size_t>(pair.group2)] = 1;
  }
}

UCPoint QVVectorRJL::GetGroupJoint(int group, int index) const {
  return m_ends[static_cast<size_t>(group)][static_cast<size_t>(index)];
}

int QVVectorRJL::JointLine(QVLayer *layer, const UCRect &rect, int colorKind, uint32_t color, int lineWidth,
                           int gapLimit, UCRect &out, UCVOffscreen *mask) {
  out.SetRectEmpty();
  Init();
  SetLayerObject(layer);
  std::vector<uint8_t> line;
  if (!Classify(layer, rect, colorKind, line)) return 0;
  Trace(line);
  Pair(gapLimit);
  if (m_pairs.empty()) return 0;
  return DrawConnectLine(layer, m_area, color, lineWidth, out, mask);
}

int QVVectorRJL::DrawConnectLine(QVLayer *layer, const UCRect &rect, uint32_t color, int lineWidth, UCRect &out,
                                 UCVOffscreen *mask) {
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image) return 0;
  int drawn = 0;
  for (const JOINT_PAIR &p : m_pairs) {
    const UCPoint a = GetGroupJoint(p.group1, p.index1) + UCPoint(rect.left, rect.top);
    const UCPoint b = GetGroupJoint(p.group2, p.index2) + UCPoint(rect.left, rect.top);
    if (!IsInsideMask(mask, a.x, a.y) || !IsInsideMask(mask, b.x, b.y)) continue;
    image->DrawSegment2(a.x, a.y, b.x, b.y, lineWidth, color, 0, 0);
    const int h = lineWidth / 2 + 1;
    const UCRect r(std::min(a.x, b.x) - h, std::min(a.y, b.y) - h, std::max(a.x, b.x) + h + 1,
                   std::max(a.y, b.y) + h + 1);
    if (out.IsRectEmpty())
      out = r;
    else
      out = UCRect(std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                   std::max(out.bottom, r.bottom));
    drawn = 1;
  }
  return drawn;
}
