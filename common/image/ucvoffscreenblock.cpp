// The same-depth block copy: whole block rows where the shift is a multiple of the block size, missing
// source blocks left missing in the destination.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreendraw_p.h"
#include "common/image/ucvoffscreenlock.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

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

// The largest cache the system lists for the first processor: a virtual machine may report a made-up
// size through the processor's own cache query, which the C library's answer comes from.
size_t LastLevelCache() {
  size_t largest = 0;
  for (int index = 0; index < 8; ++index) {
    std::ifstream f("/sys/devices/system/cpu/cpu0/cache/index" + std::to_string(index) + "/size");
    size_t size = 0;
    char unit = 0;
    if (!(f >> size)) break;
    f >> unit;
    largest = std::max(largest, size << (unit == 'M' ? 20 : unit == 'K' ? 10 : 0));
  }
  if (!largest) {
    const long l3 = sysconf(_SC_LEVEL3_CACHE_SIZE);
    largest = l3 > 0 ? size_t(l3) : size_t(8) << 20;
  }
  return largest;
}

std::atomic<long long> g_streamBytesForTest{-1};

size_t StreamBytes() {
  static const size_t half = LastLevelCache() / 2;
  const long long forced = g_streamBytesForTest.load(std::memory_order_relaxed);
  return forced >= 0 ? size_t(forced) : half;
}

#if defined(__x86_64__)
// Whole 64-byte steps from i on, stores aligned. Each step's loads go ahead of the stores of the step
// before: with the destination a few bytes past its source, a load would otherwise wait on the store it
// matches in the low twelve address bits.
template <bool kStream>
__attribute__((target("avx2"), always_inline)) inline size_t CopySteps(unsigned char *d, const unsigned char *s,
                                                                       size_t i, size_t n) {
  if (i + 64 > n) return i;
  auto load = [s](size_t k) __attribute__((always_inline, target("avx2"))) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + k));
  };
  auto put = [d](size_t k, __m256i v) __attribute__((always_inline, target("avx2"))) {
    if (kStream)
      _mm256_stream_si256(reinterpret_cast<__m256i *>(d + k), v);
    else
      _mm256_store_si256(reinterpret_cast<__m256i *>(d + k), v);
  };
  __m256i a = load(i), b = load(i + 32);
  for (; i + 128 <= n; i += 64) {
    const __m256i nextA = load(i + 64), nextB = load(i + 96);
    put(i, a);
    put(i + 32, b);
    a = nextA;
    b = nextB;
  }
  put(i, a);
  put(i + 32, b);
  return i + 64;
}

__attribute__((target("avx2"), always_inline)) inline void MoveAligned32(unsigned char *d, const unsigned char *s) {
  _mm256_store_si256(reinterpret_cast<__m256i *>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)));
}

// Stores aligned to the destination, loads as they fall: a load across two lines costs less than a store
// across two, and the streamed stores fill whole lines so that none is read in.
__attribute__((target("avx2"))) void CopyRowAvx2(unsigned char *d, const unsigned char *s, size_t n, bool stream) {
  if (n < 64) {
    std::memcpy(d, s, n);
    return;
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i *>(d), _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s)));
  size_t i = (32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31;
  if (stream) {
    if ((reinterpret_cast<uintptr_t>(d + i) & 63) && i + 32 <= n) {
      MoveAligned32(d + i, s + i);
      i += 32;
    }
    i = CopySteps<true>(d, s, i, n);
  }
  i = CopySteps<false>(d, s, i, n);
  if (i + 32 <= n) {
    MoveAligned32(d + i, s + i);
    i += 32;
  }
  std::memcpy(d + i, s + i, n - i);
}

bool HasAvx2() {
  static const bool avx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return avx2;
}
#endif

}  // namespace

RowCopier::RowCopier(size_t total) : m_bStream(total > StreamBytes()) {
#if defined(__x86_64__)
  m_bStream = m_bStream && HasAvx2();
#else
  m_bStream = false;
#endif
}

RowCopier::~RowCopier() {
#if defined(__x86_64__)
  // Streamed stores are not ordered with the unlock that hands the image to another thread.
  if (m_bStream) _mm_sfence();
#endif
}

void RowCopier::Row(unsigned char *dst, const unsigned char *src, size_t bytes) const {
#if defined(__x86_64__)
  if (HasAvx2()) {
    CopyRowAvx2(dst, src, bytes, m_bStream);
    return;
  }
#endif
  std::memcpy(dst, src, bytes);
}

void RowCopier::SetStreamBytesForTest(long long bytes) { g_streamBytesForTest.store(bytes, std::memory_order_relaxed); }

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
    const RowCopier rows(size_t(R.Width()) * size_t(R.Height()) * size_t(bits) / 8);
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
          rows.Row(dst->GetCurrentAddress(), src->GetCurrentAddress(), size_t(p.Height()) * rowBytes);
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
                rows.Row(q + size_t(y) * size_t(rowBytes), sp + size_t(y) * size_t(rowBytes), size_t(tx1 - tx) * bpp);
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
            rows.Row(dp, sp, size_t(p.Width()) * bpp);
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
