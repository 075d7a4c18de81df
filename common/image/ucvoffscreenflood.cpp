// Seed fill by row segments on a stack. The region is found in a reference image and written into a
// target; the workers differ only in how they read, write and compare pixels.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreen_p.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/vmem/ucvmhandle.h"

namespace {

// 16- and 32-bit values of exactly 0 compare as transparent white.
inline uint32_t Norm(uint32_t c) { return c == 0 ? 0x00FFFFFFu : c; }

enum class Kind { Bit1, Bit2, Bit8, Bit16, Bit32, Generic };

struct Rules {
  Kind kind;
  int margin = 0;
  bool noMargin = false;
  uint32_t fill = 0;  // what is written
  uint32_t seed = 0, seed2 = 0;

  // Target and reference pixels are read alike. The common pairs of rule and depth are read here on the
  // cursor's pixel, as the getters read it.
  uint32_t Read(const UCVOffscreen *t) const {
    const int bits = t->GetBitCount();
    if (kind == Kind::Bit8 && bits == 8) {
      const unsigned char *p = t->GetCurrentAddress();
      return p ? *p : 0;
    }
    if (kind == Kind::Bit32 && bits == 32) {
      const unsigned char *p = t->GetCurrentAddress();
      return Norm(p ? uint32_t(p[3]) << 24 | ucvoffscreen_p::ColourP(p) : 0);
    }
    switch (kind) {
      case Kind::Bit1: return t->Get1BitColor();
      case Kind::Bit2: return t->Get2BitColor();
      case Kind::Bit8: return t->Get8BitColor();
      case Kind::Bit16: return Norm(t->Get16BitColor());
      case Kind::Bit32: return Norm(t->Get32BitColor());
      case Kind::Generic: return t->Get24BitColor();
    }
    return 0;
  }
  void WriteTarget(UCVOffscreen *t) const {
    const int bits = t->GetBitCount();
    if (kind == Kind::Bit8 && bits == 8) {
      *t->GetCurrentAddress() = static_cast<unsigned char>(fill);
      return;
    }
    if ((kind == Kind::Bit16 || kind == Kind::Bit32) && bits == 32) {
      ucvoffscreen_p::PutBGRA(t->GetCurrentAddress(), fill);
      return;
    }
    switch (kind) {
      case Kind::Bit1: t->Set1BitColor(static_cast<unsigned char>(fill)); break;
      case Kind::Bit2: t->Set2BitColor(static_cast<unsigned char>(fill)); break;
      case Kind::Bit8: t->Set8BitColor(static_cast<unsigned char>(fill)); break;
      case Kind::Bit16:
      case Kind::Bit32: t->Set32BitColor(fill); break;
      case Kind::Generic: t->Set24BitColor(fill); break;
    }
  }
  uint32_t ReadReference2(const UCVOffscreen *r) const {
    return kind == Kind::Bit1 ? r->Get1BitColor() : r->Get8BitColor();
  }
  bool Match(uint32_t v) const {
    switch (kind) {
      case Kind::Bit1:
      case Kind::Bit2: return v == seed;
      case Kind::Bit8: return noMargin ? v == seed : std::abs(int(v) - int(seed)) <= margin;
      case Kind::Bit16:
      case Kind::Bit32: return noMargin ? v == seed : UCVOffscreen::IsEqualRGBA(seed, v, margin) != 0;
      case Kind::Generic: return UCVOffscreen::IsEqualRGB(seed, v, margin) != 0;
    }
    return false;
  }
  bool Match2(uint32_t v) const {
    return kind == Kind::Bit1 ? v == seed2 : std::abs(int(v) - int(seed2)) <= margin;
  }
};

struct Segment {
  int row, x1, x2, dir;
};

// The segments still to look at. Pushing is on the hot path: growing stays out of line.
class SegmentStack {
 public:
  bool Empty() const { return m_size == 0; }
  Segment Pop() { return m_data[--m_size]; }
  void Push(const Segment &s) {
    if (m_size == m_data.size()) Grow();
    m_data[m_size++] = s;
  }

 private:
  [[gnu::noinline]] void Grow() { m_data.resize(std::max<size_t>(1024, 2 * m_data.size())); }
  std::vector<Segment> m_data;
  size_t m_size = 0;
};

#ifdef __SSE2__
// Sixteen pixels of the bytes path at once: a bit for each pixel whose reference byte matches, and for
// each whose target byte reads as the fill.
struct Lanes {
  Lanes(unsigned lo, unsigned range, unsigned char fillRead)
      : lo(_mm_set1_epi8(char(lo))), span(_mm_set1_epi8(char(std::min(range, 255 - lo)))),
        fillRead(_mm_set1_epi8(char(fillRead))) {}
  // v - lo <= range, unsigned, as bytes: below lo wraps past the span.
  unsigned Match(const unsigned char *r) const {
    const __m128i d = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(r)), lo);
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(d, span), d)));
  }
  unsigned Shut(const unsigned char *t) const {
    return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i *>(t)), fillRead)));
  }
  __m128i lo, span, fillRead;
};

// Writes fill over lanes first to last of the sixteen pixels at t, the others as they were.
inline void PutLanes(unsigned char *t, int first, int last, unsigned char fill) {
  __m128i *p = reinterpret_cast<__m128i *>(t);
  if (first == 0 && last == 15) {
    _mm_storeu_si128(p, _mm_set1_epi8(char(fill)));
    return;
  }
  const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m128i sel = _mm_andnot_si128(_mm_or_si128(_mm_cmplt_epi8(lane, _mm_set1_epi8(char(first))),
                                                    _mm_cmpgt_epi8(lane, _mm_set1_epi8(char(last)))),
                                       _mm_set1_epi8(char(-1)));
  const __m128i old = _mm_loadu_si128(p);
  _mm_storeu_si128(p, _mm_or_si128(_mm_and_si128(sel, _mm_set1_epi8(char(fill))), _mm_andnot_si128(sel, old)));
}
#endif

// The block rows of an 8-bit image, reached by block index without moving its cursor, so that a fill
// going to and fro over a block edge locks nothing. A bounded number of blocks stay held: past that all
// are given back and asked for again when next met.
class ByteBlocks {
 public:
  explicit ByteBlocks(UCVOffscreen *image)
      : m_image(image), m_pins(image), m_w(image->GetWidth()), m_h(image->GetHeight()),
        m_rowBytes(image->GetBlockRowBytes()) {
    // A held block keeps the whole memory chunk it lies in from being handed out again: a sixteenth of
    // the memory at most, so that the other image and new blocks still find room.
    const UCVirtualMemory *vm = image->GetVirtualMemory();
    const size_t chunks = vm ? vm->GetPhysicalMemorySize() / (16 * size_t(UCVMPoolChunk::kChunkBytes)) : 0;
    m_held = std::clamp<size_t>(chunks, 1, 48) * size_t(std::max(image->GetBlockBytes(), 1));
    int across = 0, down = 0;
    image->GetBlockCount(&across, &down);
    m_blocks.assign(size_t(std::max(across, 0)) * size_t(std::max(down, 0)), Entry{});
  }
  // The pixels from lo to hi of the rows from top to bottom, in the caller's coordinates (the image's
  // shifted by dx, dy), that lie in one block, or together outside the image or in a block without data
  // (then base is null: they read 0). Row(y)[x - lo] is pixel (x, y). Each image keeps one view: asking
  // for the next may give back the block of the last.
  struct View {
    unsigned char *base = nullptr;
    int lo = 1, hi = 0, top = 1, bottom = 0, rowBytes = 0;
    bool Has(int x, int y) const { return x >= lo && x <= hi && y >= top && y <= bottom; }
    unsigned char *Row(int y) const { return base + ptrdiff_t(y - top) * rowBytes; }
  };
  View At(int x, int y, int dx, int dy) {
    View v;
    const int ix = x - dx, iy = y - dy;
    v.rowBytes = m_rowBytes;
    if (iy < 0) {
      v.lo = INT_MIN, v.hi = INT_MAX, v.top = INT_MIN, v.bottom = dy - 1;
    } else if (iy >= m_h) {
      v.lo = INT_MIN, v.hi = INT_MAX, v.top = m_h + dy, v.bottom = INT_MAX;
    } else {
      v.top = dy, v.bottom = m_h - 1 + dy;
      if (ix < 0) {
        v.lo = INT_MIN, v.hi = dx - 1;
      } else if (ix >= m_w) {
        v.lo = m_w + dx, v.hi = INT_MAX;
      } else {
        const int left = ix & ~(UCVOffscreen::kBlockSize - 1), top = iy & ~(UCVOffscreen::kBlockSize - 1);
        v.lo = left + dx, v.hi = std::min(m_w, left + UCVOffscreen::kBlockSize) - 1 + dx;
        v.top = top + dy, v.bottom = std::min(m_h, top + UCVOffscreen::kBlockSize) - 1 + dy;
        v.base = Block(ix, iy);
      }
    }
    return v;
  }

 private:
  struct Entry {
    unsigned char *base = nullptr;
    bool known = false;
  };
  unsigned char *Block(int x, int y) {
    Entry &e = m_blocks[size_t(m_image->GetBlockIndexFast(x, y))];
    if (e.known) return e.base;
    if (m_pins.GetHeldBytes() >= m_held) {
      m_pins.Release();
      for (size_t i : m_known) m_blocks[i] = Entry{};
      m_known.clear();
    }
    e.base = m_pins.Address(x & ~(UCVOffscreen::kBlockSize - 1), y & ~(UCVOffscreen::kBlockSize - 1));
    e.known = true;
    m_known.push_back(size_t(&e - m_blocks.data()));
    return e.base;
  }

  UCVOffscreen *m_image;
  UCVOffscreenBlockPins m_pins;
  int m_w, m_h, m_rowBytes;
  size_t m_held;  // bytes
  std::vector<Entry> m_blocks;
  std::vector<size_t> m_known;
};

class Flood {
 public:
  Flood(UCVOffscreen *t, UCVOffscreen *r, UCVOffscreen *r2, const UCPoint &off, const UCRect &bounds, Rules &rules)
      : m_t(t), m_r(r), m_r2(r2), m_ox(off.x), m_oy(off.y), m_rules(rules) {
    m_left = bounds.left, m_right = bounds.right - 1, m_top = bounds.top, m_bottom = bounds.bottom - 1;
    m_w = t->GetWidth(), m_h = t->GetHeight();
  }

  int Run(UCRect &result, const UCPoint &seed, int *count, int abort) {
    const int sx = seed.x, sy = seed.y;
    if (sx < 0 || sx >= m_w || sy < 0 || sy >= m_h) return 0;
    UCVOffscreenAutoLock lt(m_t, sx, sy, 1), lr(m_r, sx - m_ox, sy - m_oy, 0);
    // Held for the whole fill: its cursor is moved and read on every pixel.
    UCVOffscreenAutoLock lr2;
    if (m_r2) lr2.Lock(m_r2, sx - m_ox, sy - m_oy, 0);
    m_t->MoveCursor(sx, sy);
    m_fillRead = ReadBack();
    if (m_rules.Read(m_t) == m_fillRead) return 0;
    Place(sx, sy);
    m_rules.seed = m_rules.Read(m_r);
    if (m_r2) m_rules.seed2 = m_rules.ReadReference2(m_r2);
    if ((m_rules.kind == Kind::Bit16 || m_rules.kind == Kind::Bit32) && (m_rules.seed >> 24) == 0)
      m_rules.seed = 0x00FFFFFF;
    m_bytes = m_rules.kind == Kind::Bit8 && !m_r2 && m_r != m_t && m_r->GetBitCount() == 8 && m_t->GetBitCount() == 8;
    // On bytes a filled pixel reads as the fill and so is never open again: no marks needed.
    if (!m_bytes) m_visited.assign((size_t(m_w) * size_t(m_h) + 63) / 64, 0);
    std::optional<ByteBlocks> refBytes, targetBytes;  // given back before the images are unlocked
    if (m_bytes) {
      // The cursors let go of their blocks: only the blocks held for the fill stay locked.
      m_t->MoveCursor(-1, -1);
      m_r->MoveCursor(-1, -1);
      m_refBytes = &refBytes.emplace(m_r), m_targetBytes = &targetBytes.emplace(m_t);
      // The reference bytes that match: v - lo <= range, unsigned; with a margin below 0 none does.
      m_none = !m_rules.noMargin && m_rules.margin < 0;
      m_lo = m_rules.noMargin ? m_rules.seed : unsigned(std::max(int(m_rules.seed) - m_rules.margin, 0));
      m_range = m_rules.noMargin || m_none ? 0 : m_rules.seed + unsigned(m_rules.margin) - m_lo;
#ifdef __SSE2__
      m_lanes = Lanes(m_lo, m_range, static_cast<unsigned char>(m_fillRead));
#endif
    }

    result = UCRect(sx, sy, sx, sy);
    m_count = 0;
    if (RowIn(sy + 1)) m_stack.Push({sy, sx, sx, +1});
    m_stack.Push({sy + 1, sx, sx, -1});
    try {
      try {
        if (m_bytes)
          Loop<true>(result, abort);
        else
          Loop<false>(result, abort);
      } catch (const std::bad_alloc &) {
        ucThrowError(static_cast<int>(ERROR_NOT_ENOUGH_MEMORY));  // the stack outgrew the memory
      }
    } catch (const UCException &e) {
      result.right += 1;
      result.bottom += 1;
      if (count) *count = m_count;
      if (e.GetErrorCode() == UC_ERR_CANCEL) ucThrowError(UC_ERR_CANCEL, UC_ALERT_SYSTEM_ERROR);
      throw;
    }
    result.right += 1;
    result.bottom += 1;
    if (count) *count = m_count;
    return 1;
  }

 private:
  template <bool Bytes>
  void Loop(UCRect &result, int abort) {
    UCAbort check(1, 0);
    SegmentStack &stack = m_stack;
    while (!stack.Empty()) {
      if (abort == 1) check.CheckAbort();
      Segment s = stack.Pop();
      if constexpr (Bytes) {
        if (s.dir == 2 || s.dir == -2) {
          // A run of empty segments, the last pushed on top: most open nothing. The first that does is
          // taken on its own, the rest go back beneath what it pushes.
          s.dir /= 2;
          const int at = FirstOpening(s.x1, s.x2, s.row + s.dir, result);
          if (at < s.x1) continue;
          if (at > s.x1) stack.Push({s.row, s.x1, at - 1, 2 * s.dir});
          s.x1 = at, s.x2 = at - 1;
        }
      }
      const int y = s.row + s.dir;
      Grow(result, s.x1, y);
      Grow(result, s.x2, y);
      if (s.x1 < 0 || s.x1 >= m_w || y < 0 || y >= m_h) continue;
      int x = s.x1;
      if constexpr (Bytes) {
        x = ScanBytes<-1>(x, y);
      } else {
        while (x >= m_left && x >= 0 && Open(x, y)) {
          Write(x, y);
          --x;
        }
      }
      int l = x + 1;
      if (x == s.x1) goto skip;
      if (l < s.x1 && RowIn(y - s.dir)) stack.Push({y, l, s.x1 - 1, -s.dir});
      x = s.x1 + 1;
      for (;;) {
        if (abort == 1) check.CheckAbort();
        if constexpr (Bytes) {
          x = ScanBytes<+1>(x, y);
          if (x == l) {
            // Nothing opens here: each pixel of the run that matches and stays shut would push an empty
            // segment and be skipped to the next. They go on the stack as one run.
            const int last = ShutRun(x, y, s.x2);
            if (RowIn(y + s.dir)) stack.Push({y, x, last, 2 * s.dir});
            x = last;
            goto skip;
          }
        } else {
          while (x <= m_right && x < m_w && Open(x, y)) {
            Write(x, y);
            ++x;
          }
        }
        if (RowIn(y + s.dir)) stack.Push({y, l, x - 1, s.dir});
        if (x > s.x2 + 1 && RowIn(y - s.dir)) stack.Push({y, s.x2 + 1, x - 1, -s.dir});
      skip:
        if constexpr (Bytes)
          x = SkipBytes(x + 1, y, s.x2);
        else
          for (++x; x <= s.x2 && !Matches(x, y); ++x) {
          }
        l = x;
        if (x > s.x2) break;
      }
    }
  }
  bool RowIn(int y) const { return y >= m_top && y <= m_bottom; }
  static void Grow(UCRect &r, int x, int y) {
    if (x < r.left) r.left = x;
    if (x > r.right) r.right = x;
    if (y < r.top) r.top = y;
    if (y > r.bottom) r.bottom = y;
  }
  void Place(int x, int y) {
    m_t->MoveCursor(x, y);
    m_r->MoveCursor(x - m_ox, y - m_oy);
    if (m_r2) m_r2->MoveCursor(x - m_ox, y - m_oy);
  }
  bool Matches(int x, int y) {
    Place(x, y);
    if (!m_rules.Match(m_rules.Read(m_r))) return false;
    return !m_r2 || m_rules.Match2(m_rules.ReadReference2(m_r2));
  }
  // Not filled yet and inside the region.
  bool Open(int x, int y) {
    const size_t i = size_t(y) * size_t(m_w) + size_t(x);
    if (m_visited[i >> 6] >> (i & 63) & 1) return false;
    if (!Matches(x, y)) return false;
    return m_rules.Read(m_t) != m_fillRead;
  }
  // Fills open pixels from x in direction Dir on the bytes of block rows, as Open and Write one by one
  // would, and answers the first pixel not filled.
  template <int Dir>
  int ScanBytes(int x, int y) {
    if (m_none) return x;
    const int limit = Dir > 0 ? std::min(m_right, m_w - 1) : std::max(m_left, 0);
    const unsigned lo = m_lo, range = m_range;
    const unsigned char fill = static_cast<unsigned char>(m_rules.fill), fillRead = static_cast<unsigned char>(m_fillRead);
    while (Dir > 0 ? x <= limit : x >= limit) {
      if (!m_tv.Has(x, y)) m_tv = m_targetBytes->At(x, y, 0, 0);
      if (!m_tv.base) return x;  // no memory for the target: nothing can be written there
      if (!m_rv.Has(x, y)) m_rv = m_refBytes->At(x, y, m_ox, m_oy);
      const int stop = Dir > 0 ? std::min({limit, m_tv.hi, m_rv.hi}) : std::max({limit, m_tv.lo, m_rv.lo});
      unsigned char *t = m_tv.Row(y) - m_tv.lo;  // t[x] is pixel x
      const unsigned char *r = m_rv.base ? m_rv.Row(y) - m_rv.lo : nullptr;
      const int start = x;
      if (!r && lo != 0) return x;  // no reference data: reads 0, which does not match
#ifdef __SSE2__
      // Sixteen at a time while they lie inside the piece; a run ending among them ends the scan.
      while (Dir > 0 ? x + 15 <= stop : x - 15 >= stop) {
        const int at = Dir > 0 ? x : x - 15;
        unsigned open = ~m_lanes.Shut(t + at) & 0xFFFF;
        if (r) open &= m_lanes.Match(r + at);
        if (open == 0xFFFF) {
          PutLanes(t + at, 0, 15, fill);
          x += 16 * Dir;
          continue;
        }
        if (Dir > 0) {
          const int n = __builtin_ctz(~open);
          if (n) PutLanes(t + at, 0, n - 1, fill);
          x += n;
        } else {
          const int h = 31 - __builtin_clz(~open & 0xFFFF);
          if (h < 15) PutLanes(t + at, h + 1, 15, fill);
          x -= 15 - h;
        }
        m_count += Dir * (x - start);
        return x;
      }
#endif
      if (r) {
        while ((Dir > 0 ? x <= stop : x >= stop) && unsigned(r[x]) - lo <= range && t[x] != fillRead) {
          t[x] = fill;
          x += Dir;
        }
      } else {
        while ((Dir > 0 ? x <= stop : x >= stop) && t[x] != fillRead) {
          t[x] = fill;
          x += Dir;
        }
      }
      m_count += Dir * (x - start);
      if (x != stop + Dir) return x;
    }
    return x;
  }
  bool RefMatch(const unsigned char *r, int x) const { return r ? unsigned(r[x]) - m_lo <= m_range : m_lo == 0; }
  // The last p from x to last such that each pixel after x up to p matches and ScanBytes<+1> would fill
  // nothing there: the pixels the loop pushes an empty segment for one by one. Blocks are taken as the
  // loop takes them: the target's only where the reference matches.
  int ShutRun(int x, int y, int last) {
    if (m_none) return x;
    const int limit = std::min(m_right, m_w - 1);
    const unsigned char fillRead = static_cast<unsigned char>(m_fillRead);
    int p = x + 1;
    while (p <= last) {
      if (!m_rv.Has(p, y)) m_rv = m_refBytes->At(p, y, m_ox, m_oy);
      const unsigned char *r = m_rv.base ? m_rv.Row(y) - m_rv.lo : nullptr;
      if (!RefMatch(r, p)) return p - 1;
      // Past the limit or without target memory nothing is filled: the reference alone decides.
      int stop = std::min(last, m_rv.hi);
      const unsigned char *t = nullptr;
      if (p <= limit) {
        if (!m_tv.Has(p, y)) m_tv = m_targetBytes->At(p, y, 0, 0);
        stop = std::min({stop, limit, m_tv.hi});
        if (m_tv.base) t = m_tv.Row(y) - m_tv.lo;
      }
      if (t && t[p] != fillRead) return p - 1;
      if (!r && !t) {
        p = stop + 1;
        continue;
      }
      ++p;
#ifdef __SSE2__
      // Sixteen at a time while they lie in the blocks, also past stop: lanes past it are not looked at.
      const int room = std::min(r ? m_rv.hi : INT_MAX, t ? m_tv.hi : INT_MAX);
      for (; p <= stop && p <= room - 15; p += 16) {
        unsigned shut = r ? m_lanes.Match(r + p) : 0xFFFF;
        if (t) shut &= m_lanes.Shut(t + p);
        if (shut != 0xFFFF) {
          const int end = p + __builtin_ctz(~shut);
          if (end <= stop) return end - 1;
          p = stop + 1;
        }
      }
      p = std::min(p, stop + 1);
#endif
      for (; p <= stop; ++p)
        if (!RefMatch(r, p) || (t && t[p] != fillRead)) return p - 1;
    }
    return last;
  }
  // A run of empty segments on row y, from b down to a as they come off the stack: grows the result by
  // them and answers the first whose pixel ScanBytes<-1> would fill, or a - 1 where none does.
  int FirstOpening(int a, int b, int y, UCRect &result) {
    Grow(result, b, y);
    const int at = OpeningFrom(a, b, y);
    Grow(result, (at < a ? a : at) - 1, y);
    return at;
  }
  int OpeningFrom(int a, int b, int y) {
    if (m_none || y < 0 || y >= m_h) return a - 1;
    const int limit = std::max({m_left, 0, a});
    const unsigned char fillRead = static_cast<unsigned char>(m_fillRead);
    int x = std::min(b, m_w - 1);
    while (x >= limit) {
      if (!m_tv.Has(x, y)) m_tv = m_targetBytes->At(x, y, 0, 0);
      if (!m_tv.base) {
        x = std::max(limit, m_tv.lo) - 1;
        continue;
      }
      if (!m_rv.Has(x, y)) m_rv = m_refBytes->At(x, y, m_ox, m_oy);
      const int stop = std::max({limit, m_tv.lo, m_rv.lo});
      const unsigned char *t = m_tv.Row(y) - m_tv.lo;
      const unsigned char *r = m_rv.base ? m_rv.Row(y) - m_rv.lo : nullptr;
      if (!r && m_lo != 0) {
        x = stop - 1;
        continue;
      }
#ifdef __SSE2__
      const int floor = std::max(m_tv.lo, r ? m_rv.lo : INT_MIN);
      for (; x >= stop && x >= floor + 15; x -= 16) {
        unsigned open = ~m_lanes.Shut(t + x - 15) & 0xFFFF;
        if (r) open &= m_lanes.Match(r + x - 15);
        if (open) {
          const int at = x - 15 + 31 - __builtin_clz(open);
          if (at >= stop) return at;
          x = stop - 1;
        }
      }
      x = std::max(x, stop - 1);
#endif
      for (; x >= stop; --x)
        if (RefMatch(r, x) && t[x] != fillRead) return x;
    }
    return a - 1;
  }
  // The first x from x to last whose reference byte matches, or last + 1: Matches pixel by pixel.
  int SkipBytes(int x, int y, int last) {
    if (m_none) return last + 1;
    while (x <= last) {
      if (!m_rv.Has(x, y)) m_rv = m_refBytes->At(x, y, m_ox, m_oy);
      const int stop = std::min(last, m_rv.hi);
      if (!m_rv.base) {
        if (m_lo == 0) return x;
        x = stop + 1;
        continue;
      }
      const unsigned char *r = m_rv.Row(y) - m_rv.lo;
#ifdef __SSE2__
      for (; x <= stop && x <= m_rv.hi - 15; x += 16)
        if (const unsigned match = m_lanes.Match(r + x)) {
          const int at = x + __builtin_ctz(match);
          if (at <= stop) return at;
          x = stop + 1;
        }
      x = std::min(x, stop + 1);
#endif
      for (; x <= stop; ++x)
        if (unsigned(r[x]) - m_lo <= m_range) return x;
    }
    return x;
  }
  void Write(int x, int y) {
    const size_t i = size_t(y) * size_t(m_w) + size_t(x);
    m_visited[i >> 6] |= uint64_t(1) << (i & 63);
    m_rules.WriteTarget(m_t);
    ++m_count;
  }
  // What the target reads after one write of the fill value; the pixel under the cursor is restored.
  uint32_t ReadBack() {
    unsigned char *p = m_t->GetCurrentAddress();
    const int bytes = m_t->GetBitCount() >= 8 ? m_t->GetBitCount() / 8 : 1;
    unsigned char saved[4] = {};
    if (p) std::memcpy(saved, p, size_t(bytes));
    m_rules.WriteTarget(m_t);
    const uint32_t v = m_rules.Read(m_t);
    if (p) std::memcpy(p, saved, size_t(bytes));
    return v;
  }

  UCVOffscreen *m_t, *m_r, *m_r2;
  int m_ox, m_oy;
  Rules &m_rules;
  int m_left, m_right, m_top, m_bottom, m_w, m_h;
  uint32_t m_fillRead = 0;
  int m_count = 0;
  std::vector<uint64_t> m_visited;
  bool m_bytes = false;
  // The bytes path: both images' blocks and the range of matching reference values.
  ByteBlocks *m_refBytes = nullptr, *m_targetBytes = nullptr;
  ByteBlocks::View m_tv, m_rv;  // kept from segment to segment: most stay in the block of the last
  bool m_none = false;
  unsigned m_lo = 0, m_range = 0;
#ifdef __SSE2__
  Lanes m_lanes{0, 0, 0};
#endif
  SegmentStack m_stack;
};

int RunFlood(UCVOffscreen *target, UCRect &result, const UCPoint &seed, UCVOffscreen *reference,
             UCVOffscreen *reference2, const UCPoint &offset, const UCRect &bounds, Rules rules, int *count, int abort) {
  if (!target || !reference) return 0;
  Flood flood(target, reference, reference2, offset, bounds, rules);
  return flood.Run(result, seed, count, abort);
}

Rules MakeRules(Kind kind, uint32_t colour, int margin, bool noMargin) {
  Rules r;
  r.kind = kind;
  r.margin = margin;
  r.noMargin = noMargin;
  switch (kind) {
    case Kind::Bit1: r.fill = UCVOffscreen::ULCOLORREFtoBYTE1(colour) == 1 ? 1 : 0; break;
    case Kind::Bit2: r.fill = UCVOffscreen::ULCOLORREFtoBYTE2(colour); break;
    case Kind::Bit8: r.fill = uint32_t(ucvoffscreen_p::InkC(colour)); break;
    case Kind::Bit16:
    case Kind::Bit32: r.fill = Norm(colour); break;
    case Kind::Generic: r.fill = colour; break;
  }
  return r;
}

}  // namespace

int UCVOffscreen::FloodFill(UCRect &result, const UCPoint &seed, uint32_t colour, UCVOffscreen *reference,
                            UCVOffscreen *reference2, const UCPoint &offset, const UCRect &bounds, int margin,
                            int *count, int abort) {
  if (!reference) {
    reference = reference2;
    reference2 = nullptr;
  }
  if (!reference) return 0;
  switch (reference->GetBitCount()) {
    case 1: return FloodFillFrom1Bit(this, result, seed, colour, reference, reference2, offset, bounds, count, abort);
    case 2: return FloodFillFrom2Bit(this, result, seed, colour, reference, offset, bounds, count, abort);
    case 8:
      return margin ? FloodFillFrom8Bit(this, result, seed, colour, reference, offset, bounds, margin, count, abort)
                    : FloodFillFrom8BitNoMargin(this, result, seed, colour, reference, offset, bounds, count, abort);
    case 16:
      return margin ? FloodFillFrom16Bit(this, result, seed, colour, reference, offset, bounds, margin, count, abort)
                    : FloodFillFrom16BitNoMargin(this, result, seed, colour, reference, offset, bounds, count, abort);
    case 32:
      return margin ? FloodFillFrom32Bit(this, result, seed, colour, reference, offset, bounds, margin, count, abort)
                    : FloodFillFrom32BitNoMargin(this, result, seed, colour, reference, offset, bounds, count, abort);
    default:
      return FloodFillFromGeneric(this, result, seed, colour, reference, reference2, offset, margin, count, abort);
  }
}

int UCVOffscreen::FloodFillFrom1Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                    UCVOffscreen *reference, UCVOffscreen *reference2, const UCPoint &offset,
                                    const UCRect &bounds, int *count, int abort) {
  return RunFlood(target, result, seed, reference, reference2, offset, bounds, MakeRules(Kind::Bit1, colour, 0, true),
                  count, abort);
}
int UCVOffscreen::FloodFillFrom2Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                    UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int *count,
                                    int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds, MakeRules(Kind::Bit2, colour, 0, true),
                  count, abort);
}
int UCVOffscreen::FloodFillFrom8Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                    UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                                    int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds,
                  MakeRules(Kind::Bit8, colour, margin, false), count, abort);
}
int UCVOffscreen::FloodFillFrom16Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                     UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                                     int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds,
                  MakeRules(Kind::Bit16, colour, margin, false), count, abort);
}
int UCVOffscreen::FloodFillFrom32Bit(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                     UCVOffscreen *reference, const UCPoint &offset, const UCRect &bounds, int margin,
                                     int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds,
                  MakeRules(Kind::Bit32, colour, margin, false), count, abort);
}
int UCVOffscreen::FloodFillFrom8BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed,
                                            uint32_t colour, UCVOffscreen *reference, const UCPoint &offset,
                                            const UCRect &bounds, int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds, MakeRules(Kind::Bit8, colour, 0, true),
                  count, abort);
}
int UCVOffscreen::FloodFillFrom16BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed,
                                             uint32_t colour, UCVOffscreen *reference, const UCPoint &offset,
                                             const UCRect &bounds, int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds, MakeRules(Kind::Bit16, colour, 0, true),
                  count, abort);
}
int UCVOffscreen::FloodFillFrom32BitNoMargin(UCVOffscreen *target, UCRect &result, const UCPoint &seed,
                                             uint32_t colour, UCVOffscreen *reference, const UCPoint &offset,
                                             const UCRect &bounds, int *count, int abort) {
  return RunFlood(target, result, seed, reference, nullptr, offset, bounds, MakeRules(Kind::Bit32, colour, 0, true),
                  count, abort);
}
int UCVOffscreen::FloodFillFromGeneric(UCVOffscreen *target, UCRect &result, const UCPoint &seed, uint32_t colour,
                                       UCVOffscreen *reference, UCVOffscreen *reference2, const UCPoint &offset,
                                       int margin, int *count, int abort) {
  if (!target) return 0;
  return RunFlood(target, result, seed, reference, reference2, offset, target->GetRect(),
                  MakeRules(Kind::Generic, colour, margin, false), count, abort);
}
