// Rotated copies: any whole angle (nearest pixel in 12-bit fixed point, or four-pixel interpolation) and
// the quarter turn, which keeps empty blocks empty.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/image/ucvoffscreenrotate_p.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr uint32_t kWhite = 0x00FFFFFF;

UCVirtualMemory *MemoryFor(const UCVOffscreen &dst, const UCVOffscreen &src) {
  if (dst.GetVirtualMemory()) return dst.GetVirtualMemory();
  return src.GetVirtualMemory() ? src.GetVirtualMemory() : ucGetVirtualMemory();
}

void RotateNearest(UCVOffscreen &dst, UCVOffscreen &src, double s, double c) {
  const int W = src.GetWidth(), H = src.GetHeight();
  int minX = 0, maxX = 0, minY = 0, maxY = 0;
  const int corners[3][2] = {{W, 0}, {0, H}, {W, H}};
  for (const auto &p : corners) {
    const int x = static_cast<int>(p[0] * c + p[1] * s), y = static_cast<int>(p[1] * c - p[0] * s);
    minX = std::min(minX, x), maxX = std::max(maxX, x);
    minY = std::min(minY, y), maxY = std::max(maxY, y);
  }
  const int width = maxX - minX, height = maxY - minY;
  dst.Create(MemoryFor(dst, src), width, height,
             src.GetResolution());
  const int64_t S = static_cast<int64_t>(4096 * s), C = static_cast<int64_t>(4096 * c);
  const int64_t Cx = width / 2, Cy = height / 2, cx = W / 2, cy = H / 2;
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  for (int Y = 0; Y < height; ++Y) {
    for (int X = 0; X < width; ++X) {
      const int64_t nx = 4096 * cx + C * (X - Cx) - S * (Y - Cy);
      const int64_t ny = 4096 * cy + S * (X - Cx) + C * (Y - Cy);
      if (nx < 0 || ny < 0 || (nx >> 12) >= W || (ny >> 12) >= H) continue;
      src.MoveCursor(int(nx >> 12), int(ny >> 12));
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(src.Get24BitColor());
    }
  }
}

void RotateSmooth(UCVOffscreen &dst, UCVOffscreen &src, int angle, double s, double c) {
  const int W = src.GetWidth(), H = src.GetHeight();
  const double cx = (W - 1) / 2.0, cy = (H - 1) / 2.0;
  double ew = 0, eh = 0;
  ucvrotate::RotatedExtent(W, H, angle, ew, eh);
  const int width = static_cast<int>(ew) + 1, height = static_cast<int>(eh) + 1;
  dst.Create(MemoryFor(dst, src), width, height,
             src.GetResolution());
  const double Cx = ew / 2, Cy = eh / 2;
  UCVOffscreenAutoLock ls(&src, 0), ld(&dst, 1);
  const int sbits = src.GetBitCount(), dbits = dst.GetBitCount();
  // 24- and 32-bit sources are read on the block under the cursor, the way Get24BitColor reads them.
  const bool direct = sbits == 24 || sbits == 32;
  const int spb = sbits / 8, srow = src.GetBlockRowBytes();
  const unsigned char *base = nullptr;
  int blockLeft = 0, blockTop = 0;
  bool haveBlock = false;
  auto locate = [&](int x, int y) {
    if (!haveBlock || unsigned(x - blockLeft) >= unsigned(UCVOffscreen::kBlockSize) ||
        unsigned(y - blockTop) >= unsigned(UCVOffscreen::kBlockSize)) {
      src.MoveCursor(x, y);
      base = src.GetBaseAddress();
      blockLeft = x & ~(UCVOffscreen::kBlockSize - 1);
      blockTop = y & ~(UCVOffscreen::kBlockSize - 1);
      haveBlock = true;
    }
  };
  auto colour = [sbits](const unsigned char *p) {
    return (sbits == 32 ? ucvoffscreen_p::Premultiplied24(p) : ucvoffscreen_p::ColourP(p)) & kWhite;
  };
  auto read = [&](int x, int y) -> uint32_t {
    if (x < 0 || y < 0 || x >= W || y >= H) return kWhite;
    if (!direct) {
      src.MoveCursor(x, y);
      return src.Get24BitColor() & kWhite;
    }
    locate(x, y);
    if (!base) return kWhite;  // a missing block reads white
    return colour(base + ptrdiff_t(y - blockTop) * srow + ptrdiff_t(x - blockLeft) * spb);
  };
  // 24- and 32-bit destinations are written on their block rows, as Set24BitColor stores.
  unsigned char *span = nullptr;
  int spanY = -1, spanLeft = 0, spanEnd = 0;
  auto write = [&](int X, int Y, uint32_t v) {
    if (dbits != 24 && dbits != 32) {
      dst.MoveCursor(X, Y);
      dst.Set24BitColor(v);
      return;
    }
    if (Y != spanY || X < spanLeft || X >= spanEnd) {
      int count = 0;
      span = dst.GetSpan(X, Y, count);
      spanY = Y, spanLeft = X, spanEnd = X + count;
    }
    if (!span) return;
    unsigned char *q = span + ptrdiff_t(X - spanLeft) * (dbits / 8);
    if (dbits == 32)
      ucvoffscreen_p::PutBGRA(q, 0xFF000000u | (v & 0x00FFFFFFu));
    else
      ucvoffscreen_p::PutBGR(q, v);
  };
  // The products of the mapping by column and by row, the same values the per-pixel expression makes.
  std::vector<double> colC(size_t(std::max(width, 0))), colS(colC.size());
  for (int X = 0; X < width; ++X) {
    colC[size_t(X)] = (X - Cx) * c;
    colS[size_t(X)] = (X - Cx) * s;
  }
  constexpr int kLast = UCVOffscreen::kBlockSize - 1;
  for (int Y = 0; Y < height; ++Y) {
    const double rowS = (Y - Cy) * s, rowC = (Y - Cy) * c;
    for (int X = 0; X < width; ++X) {
      const double sx = cx + colC[size_t(X)] - rowS;
      const double sy = cy + colS[size_t(X)] + rowC;
      if (sx < 0 || sy < 0 || sx >= W || sy >= H) continue;
      // Not negative here, so truncation is the floor.
      const int ix = static_cast<int>(sx), iy = static_cast<int>(sy);
      const double fx = sx - ix, fy = sy - iy;
      uint32_t c00, c10, c01, c11;
      if (direct && ix + 1 < W && iy + 1 < H && (ix & kLast) != kLast && (iy & kLast) != kLast) {
        // All four in one block: read on its rows.
        locate(ix, iy);
        if (!base) {
          c00 = c10 = c01 = c11 = kWhite;
        } else {
          const unsigned char *p = base + ptrdiff_t(iy - blockTop) * srow + ptrdiff_t(ix - blockLeft) * spb;
          c00 = colour(p), c10 = colour(p + spb), c01 = colour(p + srow), c11 = colour(p + srow + spb);
        }
      } else {
        c00 = read(ix, iy), c10 = read(ix + 1, iy), c01 = read(ix, iy + 1), c11 = read(ix + 1, iy + 1);
      }
      uint32_t out = c00;
      if (c00 == c10 && c00 == c01 && c00 == c11) {
        if (c00 == kWhite) continue;
      } else {
        out = 0;
        for (int shift = 0; shift < 24; shift += 8) {
          auto ch = [shift](uint32_t v) { return double((v >> shift) & 0xFF); };
          const double v = fy * (fx * ch(c11) + (1 - fx) * ch(c01)) + (1 - fy) * (fx * ch(c10) + (1 - fx) * ch(c00));
          out |= uint32_t(static_cast<int>(v)) << shift;
        }
      }
      write(X, Y, out);
    }
  }
}

}  // namespace

void UCVOffscreen::CreateRotationImage(UCVOffscreen &source, int angle, int interpolate) {
  const double theta = angle * kPi / 180.0;
  const double s = std::sin(theta), c = std::cos(theta);
  try {
    if (interpolate)
      RotateSmooth(*this, source, angle, s, c);
    else
      RotateNearest(*this, source, s, c);
  } catch (...) {
    Destroy();
    throw;
  }
}

UCVOffscreen *UCVOffscreen::CreateAndRotate90() {
  UCVOffscreen *out = CreateOffscreen(m_nBitCount);
  if (!out) return nullptr;
  try {
    out->Create(m_pVirtualMemory ? m_pVirtualMemory : ucGetVirtualMemory(), m_nHeight, m_nWidth,
                m_dResolution);
    UCVOffscreenAutoLock ls(this, 0), ld(out, 1);
    UCBlockGetter blocks(this, GetRect(), 1);
    UCRect part;
    const int W = m_nWidth;
    while (blocks.GetNextBlock(part)) {
      if (!GetBlockExist(part.left, part.top)) continue;
      for (int y = part.top; y < part.bottom; ++y) {
        MoveCursor(part.left, y);
        for (int x = part.left; x < part.right; ++x, NextCursorX()) {
          out->MoveCursor(y, W - 1 - x);
          out->SetColor(GetColor());
        }
      }
    }
  } catch (...) {
    DeleteOffscreen(out);
    return nullptr;
  }
  return out;
}
