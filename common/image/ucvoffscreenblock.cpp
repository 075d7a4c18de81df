// The same-depth block copy: whole block rows where the shift is a multiple of the block size, missing
// source blocks left missing in the destination.
#include <algorithm>
#include <cstring>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"

namespace ucvdraw {

namespace {

// The raw bits of a 1- or 2-bit pixel, so that a 2-bit value 1 survives an aligned copy.
inline unsigned GetBits(const unsigned char *row, int x, int bits) {
  return bits == 1 ? (row[x >> 3] >> (7 - (x & 7))) & 1 : (row[x >> 2] >> (6 - 2 * (x & 3))) & 3;
}
inline void PutBits(unsigned char *row, int x, int bits, unsigned v) {
  if (bits == 1) {
    const int s = 7 - (x & 7);
    row[x >> 3] = static_cast<unsigned char>((row[x >> 3] & ~(1 << s)) | (v << s));
  } else {
    const int s = 6 - 2 * (x & 3);
    row[x >> 2] = static_cast<unsigned char>((row[x >> 2] & ~(3 << s)) | (v << s));
  }
}

// Clears the destination piece where the source has no block.
void ClearPiece(UCVOffscreen *dst, const UCRect &piece) {
  const int bits = dst->GetBitCount();
  if (bits == 16 || bits == 32) {
    RectFill(dst, piece, 1, 0);
    return;
  }
  unsigned char clearByte = 0;
  dst->GetClearColor(&clearByte);
  for (int y = piece.top; y < piece.bottom; ++y) {
    dst->MoveCursor(piece.left, y);
    for (int x = piece.left; x < piece.right; ++x, dst->NextCursorX()) {
      if (!dst->GetCurrentAddress()) continue;
      if (bits == 8)
        dst->Set8BitColor(clearByte);
      else if (bits == 1)
        dst->Set1BitColor(0);
      else
        dst->Set2BitColor(0);
    }
  }
}

}  // namespace

void Copy(UCVOffscreen *dst, int dx, int dy, int w, int h, UCVOffscreen *src, int sx, int sy, int mode) {
  if (!src || !dst || src == dst) return;
  const int bits = dst->GetBitCount();
  if (src->GetBitCount() != bits || bits == 24) {
    CommonCopy(dst, dx, dy, w, h, src, sx, sy, mode, 0, 0);
    return;
  }
  if (bits == 1 && (dst->GetSpecialtyOffscr() || src->GetSpecialtyOffscr())) {
    // Whole 4 x 2 cells.
    const int lead = dx & 3;
    w += lead;
    dx -= lead;
    sx -= lead;
    w = (w + 3) & ~3;
    if (dy & 1) {
      --dy;
      --sy;
      ++h;
    }
    h = (h + 1) & ~1;
  }
  if (dx == 0 && dy == 0 && sx == 0 && sy == 0 && w == dst->GetWidth() && h == dst->GetHeight() &&
      w == src->GetWidth() && h == src->GetHeight()) {
    CopyAll(dst, src);
    return;
  }
  const int ox = dx - sx, oy = dy - sy;
  const bool columns = (ox & 0xFF) == 0, full = columns && (oy & 0xFF) == 0;
  const UCRect D = UCRect(dx, dy, dx + w, dy + h) & dst->GetRect();
  const UCRect S = UCRect(sx, sy, sx + w, sy + h) & src->GetRect();
  UCRect R;
  if (D.IsRectEmpty() || S.IsRectEmpty() || !R.IntersectWithOffset(S, D, ox, oy)) return;
  const int bs = UCVOffscreen::kBlockSize;
  const int rowBytes = dst->GetBlockRowBytes();
  const int bpp = bits / 8;
  std::vector<int> remove;
  {
    UCVOffscreenAutoLock sl(src, R.left, R.top, 0);
    UCVOffscreenAutoLock dl(dst, 1);
    UCBlockGetter blocks(src, R, 1);
    UCRect p;
    while (blocks.GetNextBlock(p)) {
      src->MoveCursor(p.left, p.top);
      const bool data = src->GetCurrentAddress() != nullptr;
      const UCRect shifted(p.left + ox, p.top + oy, p.right + ox, p.bottom + oy);
      if (!data) {
        if (full && p.Width() == bs && p.Height() == bs) {
          int across = 0;
          dst->GetBlockCount(&across, nullptr);
          remove.push_back((shifted.top >> 8) * across + (shifted.left >> 8));
        } else if (mode == 1) {
          ClearPiece(dst, shifted);
        }
        continue;
      }
      if (full && p.Width() == bs) {
        dst->MoveCursor(shifted.left, shifted.top);
        if (dst->GetCurrentAddress())
          std::memcpy(dst->GetCurrentAddress(), src->GetCurrentAddress(), size_t(p.Height()) * rowBytes);
        continue;
      }
      if (!columns && bits >= 8) {
        // Parts that lie in one block on both sides, so that neither cursor changes blocks inside one.
        for (int ty = shifted.top; ty < shifted.bottom;) {
          const int ty1 = std::min(int(shifted.bottom), (ty | (bs - 1)) + 1);
          for (int tx = shifted.left; tx < shifted.right;) {
            const int tx1 = std::min(int(shifted.right), (tx | (bs - 1)) + 1);
            int count = 0;
            const unsigned char *sp = src->GetSpan(tx - ox, ty - oy, count);
            unsigned char *q = dst->GetSpan(tx, ty, count);
            if (sp && q)
              for (int y = 0; y < ty1 - ty; ++y)
                std::memcpy(q + size_t(y) * size_t(rowBytes), sp + size_t(y) * size_t(rowBytes), size_t(tx1 - tx) * bpp);
            tx = tx1;
          }
          ty = ty1;
        }
        continue;
      }
      for (int y = p.top; y < p.bottom; ++y) {
        src->MoveCursor(p.left, y);
        dst->MoveCursor(shifted.left, y + oy);
        const unsigned char *sp = src->GetCurrentAddress();
        unsigned char *dp = dst->GetCurrentAddress();
        if (!sp) continue;
        if (columns) {
          if (!dp) continue;
          if (bits >= 8) {
            std::memcpy(dp, sp, size_t(p.Width()) * bpp);
          } else {
            // Bit-exact inside the row: both rows start at the same pixel of their bytes.
            const int bx = p.left & (bs - 1);
            const unsigned char *srow = sp - (bits == 1 ? bx >> 3 : bx >> 2);
            unsigned char *drow = dp - (bits == 1 ? bx >> 3 : bx >> 2);
            for (int x = bx; x < bx + p.Width(); ++x) PutBits(drow, x, bits, GetBits(srow, x, bits));
          }
          continue;
        }
        for (int x = p.left; x < p.right; ++x, src->NextCursorX()) {
          dst->MoveCursor(x + ox, y + oy);
          unsigned char *q = dst->GetCurrentAddress();
          if (!q) continue;
          if (bits == 1)
            dst->Set1BitColor(src->Get1BitColorFast());
          else
            dst->Set2BitColor(src->Get2BitColorFast());
        }
      }
    }
  }
  for (int index : remove) dst->DestroyBlock(index);
}

}  // namespace ucvdraw
