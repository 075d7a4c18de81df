/*
 * Softens the staircase edges of 8-bit and 32-bit images by blending pixels along a step with the
 * colour outside it. A row pass and then a column pass cut lines into runs of like pixels, compare
 * them with the runs of the neighbouring lines, and write blend ramps into two sparse work planes.
 * The image stays untouched until the merge combines it with the planes, through a mask if there
 * is one, so an abort during a pass changes nothing. The column pass must come second, because it
 * completes corner pixels that the row pass split over both planes. The layer and image entry
 * points share all this and differ in pixel kinds, area handling and progress service.
 */
#include "app/filters/edgesmoother.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "app/filters/filterraster.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/thread/ucabort.h"
#include "common/thread/ucprogressbar.h"
#include "common/window/uccursor.h"
#include "core/layers/qvlayer.h"
#include "platform/win/winuser.h"

namespace {

// Must be a power of two equal to 1 << kShift, as block positions are found with masks and shifts.
constexpr int kBlock = UCVOffscreen::kBlockSize;
constexpr int kShift = UCVOffscreen::kBlockShift;
// Lines held in memory at a time, which bounds the strip buffers however large the area is.
constexpr int kStrip = 256;
// Adjacent pixels that differ by more than this begin a new run.
constexpr int kSplit = 42;
// The wider tolerance for taking two runs, or two pixels of a neighbouring line, as the same
// colour.
constexpr int kMatch = 64;
constexpr int kLayerLimit = 40000;
// Background of the colour planes, where it also means that nothing was written at this pixel.
constexpr uint32_t kTransparentWhite = 0x00FFFFFF;

inline uint8_t clamp255(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }
// Channels 0 to 2 are colour, 3 is alpha.
inline int channel(uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
inline int alphaOf(uint32_t p) { return static_cast<int>(p >> 24); }

// ---- pixel kinds

// The layer form: 8-bit densities compared by their difference.
struct LayerGray {
  using Pixel = uint8_t;
  // In the planes 0 also means that nothing was written, which is why a ramp value that comes out
  // as 0 is raised to 1.
  static constexpr Pixel kBackground = 0;
  static bool Differ(Pixel a, Pixel b, int threshold) { return std::abs(int(a) - int(b)) > threshold; }
  static bool IsZero(Pixel p) { return p == 0; }
  static Pixel Average(Pixel a, Pixel b) { return static_cast<Pixel>((int(a) + int(b)) / 2); }
};

// The image form of 8-bit images: any step against 0 splits, others only past 200.
struct ImageGray : LayerGray {
  // Hides the base version and ignores the threshold, so kSplit and kMatch make no difference for
  // this kind.
  static bool Differ(Pixel a, Pixel b, int) { return COffscreenEdgeSmoother::ColorsDiffer8(a, b) != 0; }
};

struct ImageColor {
  using Pixel = uint32_t;
  static constexpr Pixel kBackground = kTransparentWhite;
  static bool Differ(Pixel a, Pixel b, int threshold) {
    return COffscreenEdgeSmoother::ColorsDiffer32(a, b, threshold) != 0;
  }
  static bool IsZero(Pixel p) { return alphaOf(p) == 0; }
  // Averages alpha as well as colour, rounding down: 10 and 13 give 11.
  static Pixel Average(Pixel a, Pixel b) {
    uint32_t out = 0;
    for (int c = 0; c < 4; ++c) out |= static_cast<uint32_t>((channel(a, c) + channel(b, c)) / 2) << (8 * c);
    return out;
  }
};

// Ramp arithmetic on one channel is the same for every kind; a colour pixel applies it to its alpha (the
// zero flag set) or to its colour channels (the flag clear), as the 8-bit form writes 0 then.
template <class T>
struct Ops;

template <>
struct Ops<LayerGray> {
  template <class F>
  static uint8_t Apply(uint8_t, uint8_t, bool flag, F f) {
    // Eight-bit pixels get a ramp only when a 0 is involved; a step between two nonzero densities
    // writes 0, that is, nothing.
    return flag ? static_cast<uint8_t>(f(0, true)) : 0;
  }
};
template <>
struct Ops<ImageGray> : Ops<LayerGray> {};

template <>
struct Ops<ImageColor> {
  // f(channel, isAlpha) answers the channel's value; colour channels of an inked pixel are its own (the
  // outside pixel's where its own alpha is 0).
  template <class F>
  static uint32_t Apply(uint32_t o, uint32_t v, bool flag, F f) {
    if (flag) {
      // The ramp goes into alpha alone; the colour comes from whichever pixel has ink, so a
      // transparent pixel's colour does not bleed in.
      const uint32_t colour = (alphaOf(v) ? v : o) & 0x00FFFFFF;
      return colour | static_cast<uint32_t>(f(3, true)) << 24;
    }
    // Alpha stays 0, by which MergeColor recognises a pure colour ramp and keeps the source's
    // alpha.
    uint32_t out = 0;
    for (int c = 0; c < 3; ++c) out |= static_cast<uint32_t>(f(c, false)) << (8 * c);
    return out;
  }
};

template <class P>
inline int part(P p, int c) {
  if constexpr (sizeof(P) == 1)
    return p;
  else
    return channel(p, c);
}

// ---- work planes: the image's block grid, blocks made on first write

template <class P>
class WorkPlane {
 public:
  WorkPlane(int width, int height, P background)
      : m_across((width + kBlock - 1) >> kShift), m_background(background),
        m_blocks(static_cast<size_t>(m_across) * static_cast<size_t>((height + kBlock - 1) >> kShift)) {}
  // Row y from x to the block's edge; null where no block exists and create is 0.
  P *Span(int x, int y, int create) {
    // The index is not checked; x and y must lie inside the plane.
    std::unique_ptr<P[]> &b = m_blocks[static_cast<size_t>((y >> kShift) * m_across + (x >> kShift))];
    if (!b) {
      if (!create) return nullptr;
      b.reset(new P[kBlock * kBlock]);
      std::fill(b.get(), b.get() + kBlock * kBlock, m_background);
    }
    return b.get() + (y & (kBlock - 1)) * kBlock + (x & (kBlock - 1));
  }
  bool Exists(int x, int y) const {
    return m_blocks[static_cast<size_t>((y >> kShift) * m_across + (x >> kShift))] != nullptr;
  }

 private:
  // Declared before m_blocks because the size of that vector is computed from it.
  int m_across;
  P m_background;
  std::vector<std::unique_ptr<P[]>> m_blocks;
};

// Row y of the image from x to the block's edge (or limit), copied into out; missing blocks give bg.
template <class P>
void readImageSpan(UCVOffscreen *image, int x, int y, int count, P background, P *out) {
  for (int i = 0; i < count;) {
    int n = 0;
    const unsigned char *p = image->GetSpan(x + i, y, n);
    n = std::min(n, count - i);
    // No more pixels to be had: the rest becomes background. Without this exit the loop would not
    // advance.
    if (n <= 0) {
      std::fill(out + i, out + count, background);
      return;
    }
    if (p)
      std::memcpy(out + i, p, static_cast<size_t>(n) * sizeof(P));
    else
      std::fill(out + i, out + i + n, background);
    i += n;
  }
}

template <class P>
void readPlaneSpan(WorkPlane<P> &plane, int x, int y, int count, P background, P *out) {
  for (int i = 0; i < count;) {
    const int n = std::min(count - i, kBlock - ((x + i) & (kBlock - 1)));
    // Asks with create 0, so reading makes no blocks.
    if (const P *p = plane.Span(x + i, y, 0))
      std::copy(p, p + n, out + i);
    else
      std::fill(out + i, out + i + n, background);
    i += n;
  }
}

// ---- the passes

struct Options {
  int rowPass = 1;
  UCProgressBar *progress = nullptr;
  UCAbort *abort = nullptr;
  // Set by the image form; the layer form leaves it 0 and dispatches no messages.
  int pump = 0;
};

// Dispatches paint and erase messages alone, so windows redraw during long work while mouse and
// keyboard input waits in the queue.
void pumpPaint() {
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageA(&msg);
  while (PeekMessageA(&msg, nullptr, WM_ERASEBKGND, WM_ERASEBKGND, PM_REMOVE)) DispatchMessageA(&msg);
}

// 1 to go on, 0 when the abort object fired.
int service(const Options &o) {
  if (o.progress) o.progress->Step();
  if (o.abort && o.abort->CheckAbort()) return 0;
  if (o.pump) pumpPaint();
  return 1;
}

// Works on one area of one image: Pass for rows, Pass for columns, then Merge. Plane A holds
// finished ramp values; plane B is set only at a corner pixel whose value is still shared between
// the two planes.
template <class T>
class Smoother {
 public:
  using P = typename T::Pixel;
  static constexpr P kBg = T::kBackground;

  Smoother(UCVOffscreen *image, const UCRect &area)
      : m_image(image), m_area(area), m_a(image->GetWidth(), image->GetHeight(), kBg),
        m_b(image->GetWidth(), image->GetHeight(), kBg) {
    // One more than the longest line, because the map also has an entry at the line's end.
    const size_t most = static_cast<size_t>(std::max(area.Width(), area.Height())) + 1;
    for (int s = 0; s < 3; ++s) {
      m_runs[s].resize(most);
      m_map[s].resize(most);
    }
  }

  // 1 when done, 0 when aborted.
  int Pass(const Options &o) {
    m_row = o.rowPass;
    m_n = m_row ? m_area.Width() : m_area.Height();
    m_lines = m_row ? m_area.Height() : m_area.Width();
    const int first = m_row ? m_area.top : m_area.left;
    UCVOffscreenAutoLock lock(m_image, 0);
    int served = 0;
    for (int s = 0; s < m_lines;) {
      const int e = std::min(m_lines, ((first + s) / kStrip + 1) * kStrip - first);
      Load(s, e);
      for (int l = s; l < e; ++l) {
        Line(l, s);
        if (++served == 64) {
          served = 0;
          // Leaves without storing the strip, which costs nothing as the planes are thrown away
          // after an abort.
          if (!service(o)) return 0;
        }
      }
      Store(s, e);
      s = e;
    }
    return 1;
  }

  // Merges the planes into the image, through the mask when one is given; 0 when aborted part way.
  int Merge(UCVOffscreen *mask, const Options &o) {
    UCVOffscreenAutoLock lock(m_image, 1), maskLock(mask, 0);
    const int maskBits = mask ? mask->GetBitCount() : 0;
    std::vector<uint8_t> coverage(kBlock);
    for (int by = m_area.top & ~(kBlock - 1); by < m_area.bottom; by += kBlock)
      for (int bx = m_area.left & ~(kBlock - 1); bx < m_area.right; bx += kBlock) {
        // Neither plane was written here, so the image's block stays as it is.
        if (!m_a.Exists(bx, by) && !m_b.Exists(bx, by)) continue;
        // A block the image lacks is not created for the sake of a ramp.
        if (!m_image->GetBlockExist(bx, by)) continue;
        const int x0 = std::max(bx, m_area.left), x1 = std::min(bx + kBlock, m_area.right);
        const int y0 = std::max(by, m_area.top), y1 = std::min(by + kBlock, m_area.bottom);
        const int count = x1 - x0;
        std::vector<P> a(static_cast<size_t>(count)), b(static_cast<size_t>(count));
        for (int y = y0; y < y1; ++y) {
          readPlaneSpan(m_a, x0, y, count, kBg, a.data());
          readPlaneSpan(m_b, x0, y, count, kBg, b.data());
          int n = 0;
          unsigned char *row = m_image->GetSpan(x0, y, n);
          if (!row) continue;
          if (mask) maskRow(mask, maskBits, x0, y, count, coverage.data());
          for (int i = 0; i < count; ++i) {
            if (a[size_t(i)] == kBg && b[size_t(i)] == kBg) continue;
            const int m = mask ? coverage[size_t(i)] : 255;
            if (!m) continue;
            P s;
            // Copied through memcpy because the row is addressed as bytes.
            std::memcpy(&s, row + i * int(sizeof(P)), sizeof(P));
            const P merged = MergePixel(s, a[size_t(i)], b[size_t(i)]);
            const P out = m == 255 ? merged : Weigh(s, merged, m);
            std::memcpy(row + i * int(sizeof(P)), &out, sizeof(P));
          }
        }
        if (!service(o)) return 0;
      }
    return 1;
  }

 private:
  struct Run {
    int32_t start, end;
    P value;
  };

  static P MergePixel(P s, P a, P b) {
    if constexpr (sizeof(P) == 1) {
      // Byte arithmetic, as the planes' quarters and the halved source sum back to the ramp's value.
      if (b) return static_cast<P>(a + b + s / 2);
      return a;
    } else {
      return COffscreenEdgeSmoother::MergeColor(s, a, b);
    }
  }

  static P Weigh(P s, P merged, int m) {
    // Must come before the table is read. The index is negative where the merged value is lower
    // than the source, so the table pointer has to allow both signs.
    InitProductDiv255();
    const int32_t *div = ProductDiv255Table();
    if constexpr (sizeof(P) == 1) {
      return static_cast<P>(s + div[(int(merged) - int(s)) * m]);
    } else {
      const int alpha = alphaOf(s) + div[(alphaOf(merged) - alphaOf(s)) * m];
      // A pixel that ends up fully transparent is written as transparent white, the background of
      // the colour form.
      if (!alpha) return 0x00FFFFFF;
      uint32_t out = static_cast<uint32_t>(alpha) << 24;
      for (int c = 0; c < 3; ++c)
        out |= static_cast<uint32_t>(channel(s, c) + div[(channel(merged, c) - channel(s, c)) * m]) << (8 * c);
      return out;
    }
  }

  static void maskRow(UCVOffscreen *mask, int bits, int x0, int y, int count, uint8_t *out) {
    // Whatever the mask does not cover, including everything beyond its edges, stays 0 and so
    // keeps its source pixels.
    std::fill(out, out + count, uint8_t{0});
    if (y < 0 || y >= mask->GetHeight()) return;
    for (int i = 0; i < count;) {
      int n = 0;
      const int x = x0 + i;
      if (x >= mask->GetWidth()) return;
      const unsigned char *p = mask->GetSpan(x, y, n);
      n = std::min(n, count - i);
      if (n <= 0) return;
      if (p) {
        if (bits == 8) {
          std::copy(p, p + n, out + i);
        } else if (bits == 1) {
          // The row's first byte is entered at the pixel's own bit.
          const int bit0 = x & 7;
          for (int k = 0; k < n; ++k) {
            // The leftmost pixel is the highest bit. For x = 10, bit0 is 2; k = 0 reads bit 5 of
            // the first byte and k = 6 moves on to the second byte.
            const int bit = bit0 + k;
            out[i + k] = (p[bit >> 3] >> (7 - (bit & 7))) & 1 ? 255 : 0;
          }
        }
      }
      i += n;
    }
  }

  // Buffer of line l of the loaded strip.
  P *SrcLine(int l) { return m_src.data() + static_cast<size_t>(l - m_loaded) * size_t(m_n); }
  P *ALine(int l) { return m_bufA.data() + static_cast<size_t>(l - m_loaded) * size_t(m_n); }
  P *BLine(int l) { return m_bufB.data() + static_cast<size_t>(l - m_loaded) * size_t(m_n); }

  // Lines s-1 .. e (those inside the area) of the source and both planes into the strip buffers.
  void Load(int s, int e) {
    // Takes one line more on either side, because Line compares with both neighbours. At the edges
    // of the area there is none, and hasPrev or hasNext is false.
    m_loaded = std::max(0, s - 1);
    const int last = std::min(m_lines, e + 1);
    const size_t size = static_cast<size_t>(last - m_loaded) * size_t(m_n);
    m_src.assign(size, kBg);
    m_bufA.assign(size, kBg);
    m_bufB.assign(size, kBg);
    std::vector<P> row;
    if (m_row) {
      for (int l = m_loaded; l < last; ++l) {
        const int y = m_area.top + l;
        readImageSpan(m_image, m_area.left, y, m_n, kBg, SrcLine(l));
        readPlaneSpan(m_a, m_area.left, y, m_n, kBg, ALine(l));
        readPlaneSpan(m_b, m_area.left, y, m_n, kBg, BLine(l));
      }
      return;
    }
    // Columns: position p of line l is the pixel (left + l, bottom - 1 - p).
    const int x0 = m_area.left + m_loaded, count = last - m_loaded;
    row.resize(static_cast<size_t>(count) * 3);
    P *r0 = row.data(), *r1 = r0 + count, *r2 = r1 + count;
    for (int y = m_area.top; y < m_area.bottom; ++y) {
      // Columns run from the bottom up, so the bottom row is position 0. Store has to use the same
      // mapping.
      const size_t p = static_cast<size_t>(m_area.bottom - 1 - y);
      readImageSpan(m_image, x0, y, count, kBg, r0);
      readPlaneSpan(m_a, x0, y, count, kBg, r1);
      readPlaneSpan(m_b, x0, y, count, kBg, r2);
      for (int k = 0; k < count; ++k) {
        const size_t at = static_cast<size_t>(k) * size_t(m_n) + p;
        m_src[at] = r0[k];
        m_bufA[at] = r1[k];
        m_bufB[at] = r2[k];
      }
    }
  }

  // Lines s .. e-1 of both planes back; blocks are made only where a value is not the background.
  void Store(int s, int e) {
    auto put = [&](WorkPlane<P> &plane, int x, int y, const P *from, int count) {
      for (int i = 0; i < count;) {
        const int n = std::min(count - i, kBlock - ((x + i) & (kBlock - 1)));
        const bool any = std::any_of(from + i, from + i + n, [](P v) { return v != kBg; });
        // An existing block is written even when all values are background. The column pass clears
        // corners in B this way; skipping it would leave the old quarter in the plane.
        if (P *d = plane.Span(x + i, y, any ? 1 : 0)) std::copy(from + i, from + i + n, d);
        i += n;
      }
    };
    if (m_row) {
      for (int l = s; l < e; ++l) {
        put(m_a, m_area.left, m_area.top + l, ALine(l), m_n);
        put(m_b, m_area.left, m_area.top + l, BLine(l), m_n);
      }
      return;
    }
    const int count = e - s;
    std::vector<P> ra(static_cast<size_t>(count)), rb(static_cast<size_t>(count));
    for (int y = m_area.top; y < m_area.bottom; ++y) {
      const size_t p = static_cast<size_t>(m_area.bottom - 1 - y);
      for (int k = 0; k < count; ++k) {
        ra[size_t(k)] = ALine(s + k)[p];
        rb[size_t(k)] = BLine(s + k)[p];
      }
      put(m_a, m_area.left + s, y, ra.data(), count);
      put(m_b, m_area.left + s, y, rb.data(), count);
    }
  }

  // Runs of a line into a slot; the map holds, for each position after the first, the run current
  // before it was examined, and at the line's end the last run.
  void Split(const P *line, int slot) {
    Run *runs = m_runs[slot].data();
    int32_t *map = m_map[slot].data();
    int k = 0;
    runs[0].start = 0;
    P first = line[0];
    map[0] = 0;
    for (int p = 1; p < m_n; ++p) {
      map[p] = k;
      // Compares neighbours and not the run's first pixel, so a slow gradient stays one run.
      if (T::Differ(line[p - 1], line[p], kSplit)) {
        runs[k].end = p;
        // Average of the run's first and last pixel; those in between do not count.
        runs[k].value = T::Average(first, line[p - 1]);
        ++k;
        runs[k].start = p;
        first = line[p];
      }
    }
    runs[k].end = m_n;
    runs[k].value = T::Average(first, line[m_n - 1]);
    map[m_n] = k;
    m_count[slot] = k + 1;
  }

  static bool Similar(P a, P b) { return a == b || !T::Differ(a, b, kMatch); }

  // Where the neighbouring line has a like-coloured run beginning or ending within the current
  // run. The pointers lead into m_runs and hold until the slots are rotated or split again.
  struct Found {
    const Run *start = nullptr;
    const Run *end = nullptr;
  };

  Found Search(int slot, int U, int V, P X) const {
    Found f;
    const Run *runs = m_runs[slot].data();
    const int count = m_count[slot];
    // Starts at the run that may end exactly at U. For a current run 10-20 and a neighbour whose
    // like-coloured run is 14-30, start is that run and the step is 4 long.
    for (int k = U == 0 ? 0 : m_map[slot][size_t(U)]; k < count; ++k) {
      const Run &r = runs[k];
      if (r.start > V) break;
      if (!f.start && r.start > U && r.start <= V && Similar(r.value, X)) f.start = &r;
      if (!f.end && r.end >= U && r.end < V && Similar(r.value, X)) f.end = &r;
      if ((f.start && f.end) || r.end == m_n) break;
    }
    return f;
  }

  // Every position of the walk (first, first + dir, ...) over h positions passes against the neighbour.
  static bool Valid(const P *cur, const P *nb, int first, int dir, int h, P o) {
    // Starts from the outside colour, so the neighbouring line has to look like the outside at the
    // very first position and may drift only gradually from there.
    P L = o;
    for (int k = 0; k < h; ++k) {
      const int j = first + dir * k;
      const P c = cur[j], n = nb[j];
      // Also refuses where the neighbour does not stand out from the current line, since there is
      // no edge to soften.
      if (n == c || !T::Differ(c, n, kSplit) || (n != L && T::Differ(L, n, kMatch))) return false;
      L = n;
    }
    return true;
  }

  static P Blend(P o, P v, double w, bool flag) {
    return Ops<T>::Apply(o, v, flag, [&](int c, bool alphaLike) {
      const int r = static_cast<int>((1 - w) * part(o, c) + w * part(v, c));
      // A 0 would read as nothing written in an 8-bit plane, and as a colour ramp in a colour
      // plane.
      return alphaLike && r == 0 ? 1 : r;
    });
  }

  // The ramp of a step of length d over h positions from first, outside colour o.
  void Ramp(const P *cur, P *A, P *B, int first, int dir, int h, int d, P o, bool nextSide) {
    // The weight of the pixel's own colour starts just above one half and rises by 1/d: for d = 4
    // it is 0.625, then 0.875.
    const double J = 1.0 / d, I = J / 2;
    double w = I + 0.5;
    // Once set, the flag stays on for the rest of the ramp, so a ramp does not switch back from
    // alpha to colour.
    bool flag = T::IsZero(o);
    for (int k = 0; k < h; ++k, w += J) {
      const int p = first + dir * k;
      const P v = cur[p];
      if (T::IsZero(v)) flag = true;
      // The corner pixel may also be the corner of a vertical step. The row pass therefore leaves
      // its value as two parts, which merge with half the source into the plain blend if the
      // column pass finds nothing here.
      if (k == 0 && d > 1) {
        auto q1 = [&](int c, bool alphaLike) {
          const int r = static_cast<int>(part(o, c) * (0.25 - I / 4) + part(v, c) * (I / 4));
          return alphaLike && r == 0 ? 1 : r;
        };
        auto q2 = [&](int c, bool alphaLike) {
          const int r = static_cast<int>(part(o, c) * (0.25 - I / 4 - J / 4) + part(v, c) * (I / 4 + J / 4));
          return alphaLike && r == 0 ? 1 : r;
        };
        if (m_row) {
          A[p] = Ops<T>::Apply(o, v, flag, q1);
          B[p] = Ops<T>::Apply(o, v, flag, q2);
        } else if (B[p] == kBg) {
          A[p] = Blend(o, v, w, flag);
        } else {
          const P a = A[p], b = B[p];
          // Joins both corners into one final value. With o = 0, v = 200 and d = 2 in both
          // directions it is (12 + 12) / 2 + 37 + 50 + 37 = 136, darker by 13 than the 149 of a
          // row corner alone.
          A[p] = Ops<T>::Apply(o, v, flag, [&](int c, bool alphaLike) {
            return int(clamp255((part(a, c) + q1(c, alphaLike)) / 2 + q2(c, alphaLike) + part(v, c) / 4 + part(b, c)));
          });
          // The value in A is now complete; if B kept its part, the merge would add it and half
          // the source again.
          B[p] = kBg;
        }
      } else if (nextSide && d == 1) {
        // Does not overwrite A where B holds a corner part, as the two belong together.
        if (m_row && B[p] == kBg) A[p] = Blend(o, v, 1 - I / 4, flag);
      } else {
        // The middle pixel of an odd step is kept nearly whole: for d = 5 the weights are 0.6, 0.8
        // and 0.975.
        const double weight = k == h - 1 && (d & 1) ? 1 - I / 4 : w;
        A[p] = Blend(o, v, weight, flag);
      }
    }
  }

  void StartStep(int l, int slot, const Found &f, int U) {
    if (!f.start) return;
    const int d = f.start->start - U;
    // Steps one pixel long are left to the row pass, so the column pass does not treat them a
    // second time.
    if (!m_row && d == 1) return;
    const P *cur = SrcLine(l);
    // At the line's start there is no outside pixel, so the run's own first pixel stands in.
    const P o = U > 0 ? cur[U - 1] : cur[U];
    // The ramp covers half the step, rounded up: 2 positions for d = 4, 3 for d = 5.
    const int h = (d + 1) / 2;
    if (!Valid(cur, SrcLine(slot == 0 ? l - 1 : l + 1), U, 1, h, o)) return;
    Ramp(cur, ALine(l), BLine(l), U, 1, h, d, o, slot == 2);
  }

  // Mirror image of StartStep: the ramp begins at the run's last pixel and walks backwards.
  void EndStep(int l, int slot, const Found &f, int V) {
    if (!f.end) return;
    const int d = V - f.end->end;
    if (!m_row && d == 1) return;
    const P *cur = SrcLine(l);
    const P o = V < m_n ? cur[V] : cur[V - 1];
    const int h = (d + 1) / 2;
    if (!Valid(cur, SrcLine(slot == 0 ? l - 1 : l + 1), V - 1, -1, h, o)) return;
    Ramp(cur, ALine(l), BLine(l), V - 1, -1, h, d, o, slot == 2);
  }

  // How one neighbouring line lies beside the whole run: flat if it shows the outside colour all
  // along, early or late if its run reaches beyond the start or the end.
  struct Marks {
    bool flat = false, early = false, late = false;
  };

  Marks Slope(int l, int slot, const Found &f, int U, int V, P s, P r) {
    Marks m;
    const P *cur = SrcLine(l);
    const P *nb = SrcLine(slot == 0 ? l - 1 : l + 1);
    P L = s;
    int j = U;
    // Uses the thresholds the other way round from Valid: the neighbour must stand out by more
    // than kMatch and may change by no more than kSplit from pixel to pixel.
    for (; j < V; ++j) {
      const P c = cur[j], n = nb[j];
      if (n == c || !T::Differ(c, n, kMatch) || (n != L && T::Differ(L, n, kSplit))) break;
      L = n;
    }
    if (j == V && (L == r || !T::Differ(L, r, kSplit))) {
      m.flat = true;
      return m;
    }
    const Run *runs = m_runs[slot].data();
    int k = m_map[slot][size_t(U)];
    // The map names the run before when U is a boundary; the one wanted here is the run that
    // contains U.
    if (runs[k].end == U && k + 1 < m_count[slot]) ++k;
    const Run &cover = runs[k];
    // When no single run spans the current one, the runs found by Search show whether the
    // neighbour reaches past either end.
    if (!(cover.start <= U && cover.end >= V)) {
      m.late = f.start && f.start->end > V;
      m.early = f.end && f.end->start < U;
    } else {
      m.early = cover.start < U;
      m.late = cover.end > V;
    }
    return m;
  }

  void SlopeRamp(const P *cur, P *A, P *B, int first, int dir, int c2, P outside) {
    // Spreads the blend over half the run, with weights from just above 0.5: for c2 = 5 they are
    // 0.525, 0.625, 0.725, 0.825 and 0.925.
    const double J = 0.5 / c2, I = J / 4;
    double w = I + 0.5;
    bool flag = T::IsZero(outside);
    for (int k = 0; k < c2; ++k, w += J) {
      const int p = first + dir * k;
      if (T::IsZero(cur[p])) flag = true;
      A[p] = Blend(outside, cur[p], w, flag);
      // This ramp replaces whatever was written here before, so a corner part left in B has to go
      // with it.
      B[p] = kBg;
    }
  }

  // Line l, whose strip starts at s: its runs against the neighbouring lines.
  void Line(int l, int s) {
    const bool hasPrev = l > 0, hasNext = l + 1 < m_lines;
    if (l == s) {
      if (hasPrev) Split(SrcLine(l - 1), 0);
      Split(SrcLine(l), 1);
    } else {
      // The two swaps move current to previous and next to current; the old previous slot ends up
      // in slot 2, where the next line is split over it. Just one line is split anew this way.
      std::swap(m_runs[0], m_runs[1]);
      std::swap(m_map[0], m_map[1]);
      std::swap(m_count[0], m_count[1]);
      std::swap(m_runs[1], m_runs[2]);
      std::swap(m_map[1], m_map[2]);
      std::swap(m_count[1], m_count[2]);
    }
    if (hasNext) Split(SrcLine(l + 1), 2);
    const P *cur = SrcLine(l);
    P *A = ALine(l), *B = BLine(l);
    for (int k = 0; k < m_count[1]; ++k) {
      const Run run = m_runs[1][size_t(k)];
      const int U = run.start, V = run.end;
      const Found prev = hasPrev ? Search(0, U, V, run.value) : Found{};
      const Found next = hasNext ? Search(2, U, V, run.value) : Found{};
      // Later ramps overwrite earlier ones, and the one-pixel case looks at what is already in B,
      // so the order of these four calls affects the result.
      StartStep(l, 0, prev, U);
      StartStep(l, 2, next, U);
      EndStep(l, 0, prev, V);
      EndStep(l, 2, next, V);
      if (V - U > 1 && U > 0) {
        const P sv = cur[U - 1], rv = V < m_n ? cur[V] : cur[V - 1];
        const Marks pm = hasPrev ? Slope(l, 0, prev, U, V, sv, rv) : Marks{};
        const Marks nm = hasNext ? Slope(l, 2, next, U, V, sv, rv) : Marks{};
        // One side is open along the whole run and the other reaches beyond it: a shallow slope,
        // where the run is one tread of a long staircase.
        if ((pm.flat && (nm.early || nm.late)) || (nm.flat && (pm.early || pm.late))) {
          // At least 1, since the run is longer than one pixel; SlopeRamp divides by it.
          const int c2 = (V - U) / 2;
          if (pm.early || nm.early) SlopeRamp(cur, A, B, U, 1, c2, sv);
          if ((pm.late || nm.late) && V < m_n - 1) SlopeRamp(cur, A, B, V - 1, -1, c2, rv);
        }
      }
      if (V == m_n) break;
    }
  }

  UCVOffscreen *m_image;
  UCRect m_area;
  WorkPlane<P> m_a, m_b;
  std::vector<Run> m_runs[3];
  std::vector<int32_t> m_map[3];
  int m_count[3] = {0, 0, 0};
  std::vector<P> m_src, m_bufA, m_bufB;
  // m_n is the number of positions in a line, m_lines the number of lines, and m_loaded the line
  // at the start of the strip buffers; all are set anew for the pass or strip.
  int m_row = 1, m_n = 0, m_lines = 0, m_loaded = 0;
};

// Both passes and, when they complete, the merge: 1 done, 0 aborted in a pass, -1 out of memory.
template <class T>
int runSmoother(UCVOffscreen *image, const UCRect &area, UCVOffscreen *mask, Options o) {
  try {
    Smoother<T> smoother(image, area);
    o.rowPass = 1;
    if (!smoother.Pass(o)) return 0;
    o.rowPass = 0;
    if (!smoother.Pass(o)) return 0;
    // The result is not looked at: an abort during the merge still counts as done, as some blocks
    // may already have changed.
    smoother.Merge(mask, o);
    return 1;
  } catch (const std::bad_alloc &) {
    return -1;
  }
}

}  // namespace

// ---- layer form

CLayerEdgeSmoother::CLayerEdgeSmoother() = default;

int CLayerEdgeSmoother::Smooth(QVLayer *layer, const UCRect &rect) {
  UCVOffscreen *image = layer ? layer->GetOffscreenImage() : nullptr;
  if (!image || image->GetBitCount() != 8) return 0;
  const int width = image->GetWidth(), height = image->GetHeight();
  if (width >= kLayerLimit || height >= kLayerLimit || width < 1 || height < 1) return 0;
  UCRect area(0, 0, width, height);
  // An empty rectangle means the whole layer. Another grows by one pixel on every side, so the
  // edge pixels have neighbours to compare with: 10-20 becomes 9-21, clipped to the layer.
  if (!rect.IsRectEmpty()) area = UCRect(rect.left - 1, rect.top - 1, rect.right + 1, rect.bottom + 1) & area;
  if (area.IsRectEmpty()) return 1;
  UCWaitCursor wait;
  splitThreshold = kSplit;
  matchThreshold = kMatch;
  passKind = 1;
  const int done = runSmoother<LayerGray>(image, area, nullptr, Options{});
  passKind = 2;
  return done == 1 ? 1 : 0;
}

// ---- image form

COffscreenEdgeSmoother::COffscreenEdgeSmoother() = default;
COffscreenEdgeSmoother::~COffscreenEdgeSmoother() = default;

// Any step between 0 and ink differs, even 0 against 1; two inked values must be more than 200
// apart, so 40 and 240 still count as alike.
int COffscreenEdgeSmoother::ColorsDiffer8(uint8_t a, uint8_t b) {
  if (a == b) return 0;
  if (!a || !b) return 1;
  return std::abs(int(a) - int(b)) > 200;
}

int COffscreenEdgeSmoother::ColorsDiffer32(uint32_t a, uint32_t b, int threshold) {
  const int aa = alphaOf(a), ba = alphaOf(b);
  // Two fully transparent pixels are equal whatever colour they carry.
  if (aa == ba && (aa == 0 || (a & 0x00FFFFFF) == (b & 0x00FFFFFF))) return 0;
  int sum = 0;
  for (int c = 0; c < 3; ++c) sum += std::abs(channel(a, c) - channel(b, c));
  // The threshold applies to the sum over the three colour channels. Alpha has its own limit, so
  // opaque white against transparent white differs although the sum is 0.
  return sum > threshold || std::abs(aa - ba) > 200;
}

uint32_t COffscreenEdgeSmoother::MergeColor(uint32_t s, uint32_t a, uint32_t b) {
  if (a == kTransparentWhite && b == kTransparentWhite) return s;
  // An alpha ramp. With a part in B it is an unfinished corner, completed by half the source's
  // alpha; otherwise A already holds the final alpha.
  if (alphaOf(a) || alphaOf(b)) {
    const int alpha = alphaOf(b) ? std::min(255, alphaOf(s) / 2 + alphaOf(b) + alphaOf(a)) : alphaOf(a);
    return (a & 0x00FFFFFF) | static_cast<uint32_t>(alpha) << 24;
  }
  // A finished colour ramp: the colours come from A and the alpha from the source.
  if (a == kTransparentWhite || b == kTransparentWhite) return (a & 0x00FFFFFF) | (s & 0xFF000000);
  // A colour corner in two parts. With o = 100, v = 200 and d = 2 a channel gives 100 + 31 + 43 =
  // 174, against 175 for the exact blend.
  uint32_t out = s & 0xFF000000;
  for (int c = 0; c < 3; ++c)
    out |= static_cast<uint32_t>(clamp255(channel(s, c) / 2 + channel(a, c) + channel(b, c))) << (8 * c);
  return out;
}

int COffscreenEdgeSmoother::Smooth(UCVOffscreen *image, const UCRect &rect, UCVOffscreen *mask) {
  if (!image) return 0;
  bitCount = image->GetBitCount();
  if (bitCount < 8) return 0;
  // Unlike the layer form, the rectangle is not widened, and an empty one leaves nothing to do.
  area = rect & image->GetRect();
  if (area.Width() < 2 || area.Height() < 2) return 1;
  UCWaitCursor wait;
  Options o;
  o.progress = progressBar;
  o.abort = abort;
  o.pump = 1;
  int done = 0;
  if (bitCount == 8)
    done = runSmoother<ImageGray>(image, area, mask, o);
  else if (bitCount == 32)
    done = runSmoother<ImageColor>(image, area, mask, o);
  // An abort in a pass, lack of memory and an unsupported depth all answer 0.
  return done == 1 ? 1 : 0;
}
