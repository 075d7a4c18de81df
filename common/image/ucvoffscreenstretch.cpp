// Copies in other shapes than a plain rectangle: nearest-pixel stretching, cutting pixels out of one image
// into another, and the inside of a polygon.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "platform/ulw/ulmath.h"

// Picks the source pixel by truncating i * sw / dw: ten columns onto four give a step of 2.5 and
// read 0, 2, 5 and 7. Source coordinates go to MoveCursor as computed; just the target is clipped
// here.
void UCVOffscreen::StretchCopy(int dx, int dy, int dw, int dh, UCVOffscreen *source, int sx, int sy, int sw, int sh) {
  if (!source || dw <= 0 || dh <= 0) return;
  const double stepX = double(sw) / dw, stepY = double(sh) / dh;
  // Native values mean different things at different depths: colours cross through 24 bits.
  const bool native = source->GetBitCount() == m_nBitCount;
  UCVOffscreenAutoLock ls(source, 0), ld(this, 1);
  std::vector<int> columns(static_cast<size_t>(dw));
  for (int i = 0; i < dw; ++i) columns[size_t(i)] = sx + static_cast<int>(i * stepX);
  for (int j = 0; j < dh; ++j) {
    const int y = dy + j;
    if (y < 0 || y >= m_nHeight) continue;
    const int row = sy + static_cast<int>(j * stepY);
    for (int i = 0; i < dw; ++i) {
      const int x = dx + i;
      // Skipping pixels instead of shrinking the rectangle keeps the mapping: a column cut off at
      // the left does not shift the source of the rest.
      if (x < 0 || x >= m_nWidth) continue;
      source->MoveCursor(columns[size_t(i)], row);
      MoveCursor(x, y);
      if (native)
        SetColor(source->GetColor());
      else
        Set24BitColor(source->Get24BitColor());
    }
  }
}

namespace {

// Moves one block part. Both images are locked for writing by the caller and the source block exists.
void MovePart(UCVOffscreen *dst, UCVOffscreen *src, const UCRect &part, bool revise) {
  // Equal depths of 16 bits and up move raw bytes and leave pixels of alpha 0 where they are.
  // Other pairs go through native values and move each pixel, transparent or not.
  const int bits = dst->GetBitCount();
  const bool bytes = bits >= 16 && src->GetBitCount() == bits;
  if (!bytes) {
    unsigned char clear = 0;
    src->GetClearColor(&clear);
    for (int y = part.top; y < part.bottom; ++y)
      for (int x = part.left; x < part.right; ++x) {
        src->MoveCursor(x, y);
        dst->MoveCursor(x, y);
        dst->SetColor(src->GetColor());
        src->SetColor(clear);
      }
    return;
  }
  uint32_t clear = 0;
  dst->GetClearColor(&clear);
  src->MoveCursor(part.left, part.top);
  dst->MoveCursor(part.left, part.top);
  unsigned char *sp = src->GetCurrentAddress(), *dp = dst->GetCurrentAddress();
  if (!sp || !dp) return;
  const int pb = bits >> 3, srow = src->GetBlockRowBytes(), drow = dst->GetBlockRowBytes();
  unsigned char cleared[4];
  // A 16-bit pixel is an alpha byte followed by a value byte, so 0x80404040 is stored as 80 40.
  if (bits == 16) {
    cleared[0] = static_cast<unsigned char>(clear >> 24);
    cleared[1] = static_cast<unsigned char>(clear);
  } else {
    ucvoffscreen_p::PutBGRA(cleared, clear);
  }
  for (int y = part.top; y < part.bottom; ++y, sp += srow, dp += drow) {
    for (int i = 0; i < part.Width(); ++i) {
      unsigned char *s = sp + i * pb, *d = dp + i * pb;
      // 24-bit pixels have no alpha and count as opaque. Skipping alpha 0 also keeps the division
      // below from dividing by zero.
      const int alpha = bits == 16 ? s[0] : bits == 24 ? 255 : s[3];
      if (!alpha) continue;
      std::memcpy(d, s, size_t(pb));
      std::memcpy(s, cleared, size_t(pb));
      if (!revise || alpha == 255 || bits == 24) continue;
      // Undo the white that a half-transparent pixel was laid over.
      auto back = [alpha](unsigned char &c) {
        // Solves c = 255 - (255 - v) * alpha / 255 for v. With alpha 128 and c 200, 255 * 55 / 128
        // is 109.6, which leaves 145. A channel darker than its alpha allows, such as 100 at alpha
        // 64, comes out negative and becomes 0.
        const double v = 255.0 - 255.0 * (255 - c) / alpha;
        c = static_cast<unsigned char>(v < 0 ? 0 : static_cast<int>(v));
      };
      if (bits == 16) {
        back(d[1]);
      } else {
        back(d[0]);
        back(d[1]);
        back(d[2]);
      }
    }
  }
}

void MoveRect(UCVOffscreen *dst, int left, int top, int width, int height, UCVOffscreen *src, bool revise) {
  if (!src || width <= 0 || height <= 0) return;
  UCBlockGetter blocks(dst, UCRect(left, top, left + width, top + height), 1);
  UCRect part;
  while (blocks.GetNextBlock(part)) {
    // Source and target use the same coordinates. A missing source block leaves the target part as
    // it was, even at low depths.
    if (!src->GetBlockExist(part.left, part.top)) continue;
    UCVOffscreenAutoLock ls(src, 1), ld(dst, 1);
    MovePart(dst, src, part, revise);
  }
}

}  // namespace

void UCVOffscreen::Move(int left, int top, int width, int height, UCVOffscreen *source) {
  MoveRect(this, left, top, width, height, source, false);
}

void UCVOffscreen::MoveAndRevision(int left, int top, int width, int height, UCVOffscreen *source) {
  // Lower depths have no alpha to undo.
  MoveRect(this, left, top, width, height, source, m_nBitCount >= 16);
}

UCVOffscreen *UCVOffscreen::CopyPolygon(const UCPoint *points, int count, const tagRECT *clipRect, int mode,
                                        int exclusive) {
  // Fills the polygon row by row between pairs of edge crossings. Mode 1 returns a full copy with
  // the inside made transparent, other modes an image of the same size holding just the inside.
  // The caller owns the result; null means no points or no memory.
  if (!points || count <= 0) return nullptr;
  UCRect clip = clipRect ? UCRect(*clipRect) : GetRect();
  // Writing outside the image has no pixel to go to.
  clip &= GetRect();
  struct Edge {
    int x, top, bottom;
    double slope, cur;
  };
  std::vector<Edge> edges;
  std::vector<double> active;
  // Each side adds at most one edge and one crossing, so with this reserve the later inserts do
  // not allocate.
  try {
    edges.reserve(size_t(count));
    active.reserve(size_t(count));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  struct Deleter {
    void operator()(UCVOffscreen *p) const { UCVOffscreen::DeleteOffscreen(p); }
  };
  std::unique_ptr<UCVOffscreen, Deleter> out(mode == 1 ? CreateAndCopyAll() : CreateSameSizeOffscr());
  if (!out) return nullptr;
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = points[i], &b = points[(i + 1) % count];
    // A horizontal side has no slope, as the division would be by zero; the last loop draws it.
    if (a.y == b.y) continue;
    const UCPoint &up = a.y < b.y ? a : b, &down = a.y < b.y ? b : a;
    edges.push_back({up.x, up.y, down.y, double(a.x - b.x) / double(a.y - b.y), double(up.x)});
  }
  std::stable_sort(edges.begin(), edges.end(), [](const Edge &p, const Edge &q) { return p.top < q.top; });

  UCVOffscreenAutoLock ls(this, 0), ld(out.get(), 1);
  auto span = [&](int y, int l, int r) {
    l = std::max(l, int(clip.left));
    r = std::min(r, int(clip.right) - 1);
    if (exclusive == 1) --r;
    for (int x = l; x <= r; ++x) {
      out->MoveCursor(x, y);
      if (mode == 1) {
        out->Set32BitColor(0x00FFFFFF);
      } else {
        MoveCursor(x, y);
        out->SetColor(GetColor());
      }
    }
  };
  if (!edges.empty() && !clip.IsRectEmpty()) {
    for (int y = edges.front().top;; ++y) {
      active.clear();
      for (Edge &e : edges) {
        // The bottom row is excluded, so a corner where one edge ends and the next begins counts
        // once and crossings stay paired.
        if (e.top > y || y >= e.bottom) continue;
        // Sorted insertion makes neighbours i and i + 1 the two ends of one inside span.
        active.insert(std::upper_bound(active.begin(), active.end(), e.cur), e.cur);
        e.cur += e.slope;
      }
      // A closed outline covers an unbroken range of rows, so the first row without edges is the
      // end. Rows above the clip still run, because cur must advance down to it.
      if (active.empty() || y >= clip.bottom) break;
      if (y < clip.top) continue;
      for (size_t i = 0; i + 1 < active.size(); i += 2) span(y, ulDouble2Int(active[i]), ulDouble2Int(active[i + 1]));
    }
  }
  // Adds the flat sides, including a flat bottom that the half-open edges leave out. span clips
  // columns, so the row is tested here.
  for (int i = 0; i < count; ++i) {
    const UCPoint &a = points[i], &b = points[(i + 1) % count];
    if (a.y != b.y || a.y < clip.top || a.y >= clip.bottom) continue;
    span(a.y, std::min(a.x, b.x), std::max(a.x, b.x));
  }
  ld.Unlock();
  return out.release();
}
