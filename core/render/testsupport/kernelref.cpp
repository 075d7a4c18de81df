/*
 * Recomputes the display kernels one destination pixel at a time, as a reference that tests can
 * compare with. Render walks the destination, Sources names the source pixels behind each
 * destination pixel, and the branch for the kind turns them into a colour and a strength. Most
 * branches finish in Put or PutE, which write the pixel, while the others do their own arithmetic
 * on a Pix. Stored channels are already composited over white, so a partly covered pixel goes
 * through Uncomp before its true colour is used and through Comp afterwards. The order of the
 * truncating divisions is part of the result, so regrouping them changes values.
 */
#include "core/render/testsupport/kernelref.h"

#include <algorithm>
#include <cmath>

#include "core/render/qvclut.h"

namespace kref {
namespace {

// Rounds up to the next power: 4 gives 2, 1 gives 0, and a count that is no power of two, such as
// 9, gives 4.
int Log2(int n) {
  int k = 0;
  while ((1 << k) < n) ++k;
  return k;
}

// Threshold 0 to 255 for a position; the masks repeat the matrix every 16 pixels and also fold
// negative coordinates into it.
int Bayer(int row, int col) {
  // M(2n) = [[4M, 4M + 2], [4M + 3, 4M + 1]], built up to 16 x 16.
  static const std::vector<int> m = [] {
    std::vector<int> a{0};
    // Each pass doubles the side, the first turning {0} into the rows 0 2 and 3 1.
    for (int n = 1; n < 16; n *= 2) {
      std::vector<int> b(size_t(4 * n * n));
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          int v = 4 * a[size_t(y * n + x)];
          b[size_t(y * 2 * n + x)] = v;
          b[size_t(y * 2 * n + x + n)] = v + 2;
          b[size_t((y + n) * 2 * n + x)] = v + 3;
          b[size_t((y + n) * 2 * n + x + n)] = v + 1;
        }
      a = b;
    }
    return a;
  }();
  return m[size_t((row & 15) * 16 + (col & 15))];
}

// View of one destination pixel. Gray pixels hold coverage, then the gray value; colour pixels
// hold blue, green, red, coverage. The view owns nothing, so passing it by value still writes the
// same bytes.
struct Pix {
  uint8_t *p;
  bool gray;
  int Cov() const { return gray ? p[0] : p[3]; }
  void SetCov(int v) { (gray ? p[0] : p[3]) = uint8_t(v); }
  int Channels() const { return gray ? 1 : 3; }
  // A gray pixel has one channel, and the index is ignored for it.
  uint8_t &Ch(int i) { return gray ? p[1] : p[i]; }
};

struct Col {
  int c[3];
};

// The word carries red in its low byte, while the result is in channel order, blue first. 0x0000FF
// gives {0, 0, 255} in colour and 255 / 7 = 36 in gray. The top byte is left to the callers.
Col FromWord(uint32_t w, bool gray) {
  int r = int(w & 255), g = int((w >> 8) & 255), b = int((w >> 16) & 255);
  if (gray) return {{(r + 4 * g + 2 * b) / 7, 0, 0}};
  return {{b, g, r}};
}

// Takes the white back out of a stored channel. With a = 128 a stored 127 becomes 255 - 128 * 255
// / 128 = 0, and Comp(0, 128) gives 127 again. The round trip is exact for stored values from 255
// - a upward; lower ones clamp to 0. a must not be 0.
int Uncomp(int c, int a) { return int(std::max(0.0, 255.0 - (255.0 - c) * 255.0 / a)); }
int Comp(int c, int a) { return 255 - (255 - c) * a / 255; }
// At 255 both conversions change nothing, and at 0 there is no colour to recover and Uncomp would
// divide by zero, so callers convert only between the two.
bool Partial(int a) { return a >= 1 && a <= 254; }

// Mixes k into the pixel at strength f. Without keep the stored channels are blended directly and
// coverage moves toward 255 by the same share. With keep coverage stays as it is, so the blend
// happens on the true colour, which is then composited again.
void Put(Pix px, const Col &k, int f, bool keep) {
  if (!keep) {
    if (f >= 255) {
      for (int i = 0; i < px.Channels(); ++i) px.Ch(i) = uint8_t(k.c[i]);
      px.SetCov(255);
    } else {
      for (int i = 0; i < px.Channels(); ++i) px.Ch(i) = uint8_t((px.Ch(i) * (255 - f) + k.c[i] * f) / 255);
      px.SetCov((px.Cov() * (255 - f) + 255 * f) / 255);
    }
    return;
  }
  int a = px.Cov();
  for (int i = 0; i < px.Channels(); ++i) {
    int v = px.Ch(i);
    if (Partial(a)) v = Uncomp(v, a);
    v = f >= 255 ? k.c[i] : (v * (255 - f) + k.c[i] * f) / 255;
    if (Partial(a)) v = Comp(v, a);
    px.Ch(i) = uint8_t(v);
  }
}

// Here e is a 0 to 255 value times an opacity that is full at 256, so 65280 = 255 * 256 is solid.
// 128 at full opacity gives 32768 / 256 = 128, and a product below 256 draws nothing.
void PutE(Pix px, const Col &k, int e, bool keep) {
  if (e <= 255) return;
  Put(px, k, e >= 65280 ? 255 : e / 256, keep);
}

// Source pixels (column from the src pointer, row) of destination pixel (i, j).
template <class F>
void Sources(const Geo &g, int i, int j, F &&f) {
  const RECT &r = g.r;
  if (g.zoom == 0) {
    // Both terms are divided before subtracting, because the rectangle may begin inside an
    // enlarged pixel. With m = 3 and left = 4, i = 0 and 1 give column 0 and i = 2 already gives
    // column 1.
    f((r.left + i) / g.m - r.left / g.m, (r.top + j) / g.m - r.top / g.m);
  } else if (g.zoom == 1) {
    f(i, j);
  } else {
    int w = r.right - r.left, h = r.bottom - r.top;
    for (int v = 0; v < g.zoom; ++v)
      for (int u = 0; u < g.zoom; ++u)
        if (i * g.zoom + u < w && j * g.zoom + v < h) f(i * g.zoom + u, j * g.zoom + v);
  }
}

// The leftmost pixel sits in the highest bits of the byte, here and in Pair.
int Bit(const uint8_t *row, int n) { return (row[n / 8] >> (7 - n % 8)) & 1; }
int Pair(const uint8_t *row, int n) { return (row[n / 4] >> (6 - 2 * (n % 4))) & 3; }

// Position of the rectangle's first pixel inside its source byte, where per is the number of
// pixels in a byte. The second remainder keeps it non-negative: -3 with 8 per byte gives 5.
int FirstBit(const Geo &g, int per) {
  int v = g.zoom == 0 ? g.srcX : int(g.r.left);
  return ((v % per) + per) % per;
}

// s is in channel order, blue first, and sa already includes the opacity. A mode that is not
// handled below leaves the pixel untouched.
void BlendRgb32(int mode, const int s[3], int sa, Pix px, bool keep) {
  int dc = px.Cov();
  if (mode == 0) {
    if (sa) Put(px, {{s[0], s[1], s[2]}}, sa, keep);
    return;
  }
  if (mode == 0x101) {
    for (int i = 0; i < 3; ++i) {
      // The source is first faded toward white by sa, so sa = 0 gives the factor 255 and leaves
      // the channel alone.
      int m = (65025 - (255 - s[i]) * sa) / 255;
      px.Ch(i) = uint8_t(m * px.Ch(i) / 255);
    }
    if (!keep) px.SetCov((dc * (255 - sa) + sa * 255) / 255);
    return;
  }
  if (mode != 0x203 && mode != 0x204 && mode != 0x301 && mode != 0x302 && mode != 0x303) return;
  int out[3];
  for (int i = 0; i < 3; ++i) {
    int d = Partial(dc) ? Uncomp(px.Ch(i), dc) : px.Ch(i), b = 0, sv = s[i];
    switch (mode) {
      case 0x203:
        b = 255 - (255 - d) * (255 - sv) / 255;
        break;
      case 0x204:
        // The order of the tests guards the division: with sv = 255, d > 0 is caught by the sum
        // and d = 0 by the second test, so the divisor is never 0.
        b = d + sv > 255 ? 255 : d == 0 ? 0 : d * 255 / (255 - sv);
        break;
      case 0x301:
        b = d < 128 ? 2 * d * sv / 255 : 2 * (d + sv - d * sv / 255) - 255;
        break;
      case 0x302:
        // The exponent falls from about 2 at sv = 0 through 1 at 127 and 128 to about 0.5 at 255,
        // so a dark source darkens and a light one lightens.
        b = int(255.0 * std::pow(d / 255.0, sv < 128 ? (255.0 - sv) / 128.0 : 128.0 / sv));
        break;
      default:
        b = sv < 128 ? 2 * d * sv / 255 : 255 - 2 * (255 - d) * (255 - sv) / 255;
        break;
    }
    // Moves d toward b by sa / 255, taking the difference as positive: d = 200, b = 100, sa = 128
    // gives 200 - 50 = 150.
    int rr = b >= d ? d + (b - d) * sa / 255 : d - (d - b) * sa / 255;
    // The blend counts only as far as there was something to blend with; at dc = 0 the plain
    // source colour comes out.
    out[i] = (dc * rr + (255 - dc) * sv) / 255;
  }
  int cov = std::min(255, sa + dc);
  // Nothing over nothing becomes white with zero coverage, whatever colour the source pixel held.
  if (sa + dc == 0) out[0] = out[1] = out[2] = 255;
  if (keep) cov = dc;
  for (int i = 0; i < 3; ++i) px.Ch(i) = uint8_t(Partial(cov) ? Comp(out[i], cov) : out[i]);
  px.SetCov(cov);
}

}  // namespace

// At zoom 0 and 1 the rectangle is already in destination pixels. Reduction rounds up, so a cut
// cell still gets its pixel: 5 at zoom 2 gives 3.
void DestSize(const Geo &g, int &w, int &h) {
  w = g.r.right - g.r.left;
  h = g.r.bottom - g.r.top;
  if (g.zoom >= 2) w = (w + g.zoom - 1) / g.zoom, h = (h + g.zoom - 1) / g.zoom;
}

// Opacity is full at 256. Strides are in bytes, and src points at the byte that holds the first
// pixel, so 1-bit and 2-bit rows also need FirstBit. Mask, reverse and mosaic do not consult keep.
void Render(Kind kind, bool gray, const Geo &g, int op, uint8_t *dst, int ds, const uint8_t *src, int ss,
            const Extra &x, bool keep) {
  int w, h;
  DestSize(g, w, h);
  const int bpp = gray ? 2 : 4;
  const bool red = g.zoom >= 2;
  const int N = red ? g.zoom * g.zoom : 1, lg = Log2(N);
  // Mosaic reads the cells from the destination as it was.
  std::vector<uint8_t> before;
  const int margin = 64 * ds;
  // The copy takes in 64 rows above and below and 64 pixels to the left, since a cell may start
  // outside the rectangle. For this kind that memory around dst must be readable, and the cell
  // size and phases must stay within the margin.
  if (kind == Kind::kMosaic) before.assign(dst - margin - 64 * bpp, dst + (h + 64) * ds);
  const uint8_t *orig = before.data() + margin + 64 * bpp;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      Pix px{dst + j * ds + i * bpp, gray};
      switch (kind) {
        case Kind::k1bit: {
          int b0 = FirstBit(g, 8), n = 0;
          Sources(g, i, j, [&](int c, int r) { n += Bit(src + r * ss, b0 + c); });
          Col k = FromWord(x.color1, gray);
          if (!red) {
            if (!n) break;
            int ka = int(x.color1 >> 24), f;
            if (gray) {
              // Gray skips the colour's top byte only when enlarged at full opacity; in colour,
              // full opacity skips it at 1:1 too.
              f = (g.zoom == 0 && op == 256) ? 255 : (op * ka) >> 8;
              if (!f) break;
            } else {
              f = op == 256 ? 255 : (op * ka) >> 8;
            }
            Put(px, k, std::min(f, 255), keep);
          } else if (n) {
            // Reduced, the share of set bits replaces the top byte of the colour: one bit of four
            // at zoom 2 gives 255 / 4 = 63.
            PutE(px, k, op * (255 * n / N), keep);
          }
          break;
        }
        case Kind::k2bit: {
          // Value 3 takes color1, 2 takes color2, and 0 and 1 draw nothing. Unreduced there is a
          // single source pixel, so v0 is its value.
          int b0 = FirstBit(g, 4), nv = 0, nc = 0, v0 = 0;
          Sources(g, i, j, [&](int c, int r) {
            int v = Pair(src + r * ss, b0 + c);
            v0 = v;
            nv += v >= 2;
            nc += v == 3;
          });
          Col k1 = FromWord(x.color1, gray), k2 = FromWord(x.color2, gray);
          int a1 = (op * int(x.color1 >> 24)) >> 8, a2 = (op * int(x.color2 >> 24)) >> 8;
          if (!red) {
            if (v0 == 3 && a1) Put(px, k1, a1, keep);
            if (v0 == 2 && a2) Put(px, k2, a2, keep);
            break;
          }
          if (!nv) break;
          // A completely filled cell at the strong reductions is drawn solid when one of the two
          // colours is at full strength.
          bool fast = g.zoom >= 8 && nv == N && (a1 == 255 || a2 == 255);
          Col col{};
          int alpha;
          if (gray) {
            // H is how much of the cell is filled and q how much of that is color1. At zoom 2,
            // three filled pixels with one of value 3 give H = 191 and q = 85.
            int H = 255 * nv / N, q = 255 * nc / nv, g1 = k1.c[0], g2 = k2.c[0];
            if (q == 0) {
              if (!a2) break;
              col.c[0] = g2, alpha = a2 * H / 255;
            } else if (q == 255) {
              if (!a1) break;
              col.c[0] = g1, alpha = a1 * H / 255;
            } else if (!a2) {
              col.c[0] = g1 * q / 255, alpha = a1 * H / 255;
            } else if (!a1) {
              col.c[0] = g2 * (255 - q) / 255, alpha = a2 * H / 255;
            } else {
              col.c[0] = g1 * q / 255 + g2 * (255 - q) / 255, alpha = a1 * a2 * H / 65535;
            }
            if (fast) alpha = 255;
          } else {
            int C = 255 * nv / N, wv = 255 * nc / nv;
            for (int c = 0; c < 3; ++c) {
              if (wv == 255)
                col.c[c] = k1.c[c];
              else if (wv == 0)
                col.c[c] = k2.c[c];
              else if (a1 && a2)
                col.c[c] = (k1.c[c] * wv + k2.c[c] * (255 - wv)) / 255;
              else if (!a2)
                col.c[c] = k1.c[c] * wv / 255;
              else
                col.c[c] = k2.c[c] * (255 - wv) / 255;
            }
            if (wv == 255)
              alpha = C * a1 / 255;
            else if (wv == 0)
              alpha = C * a2 / 255;
            else if (a1 && a2)
              alpha = a1 * a2 * C / 65025;
            else if (!a2)
              alpha = C * a1 / 255;
            else
              alpha = C * a2 / 255;
            if (fast && alpha) alpha = 255;
          }
          if (alpha) Put(px, col, std::min(alpha, 255), keep);
          break;
        }
        case Kind::k8bit: {
          int sum = 0, cnt = 0;
          // Only colour rendering reads param; gray takes color1, so param may be null there.
          bool table = !gray && (x.param->kind & 2);
          const uint32_t *e = table ? x.param->colorLUT->entries : nullptr;
          int bytes[4] = {0, 0, 0, 0};
          Sources(g, i, j, [&](int c, int r) {
            int v = src[r * ss + c];
            sum += v, ++cnt;
            if (table)
              for (int b = 0; b < 4; ++b) bytes[b] += int((e[v] >> (8 * b)) & 255);
          });
          if (!table) {
            // Pixels cut off at the edge count as 0 because the sum is still divided by the full
            // cell.
            PutE(px, FromWord(gray ? x.color1 : x.param->color1, gray), op * (sum / N), keep);
            break;
          }
          // With a table the cut-off pixels count as entry 0, which need not be transparent.
          for (int b = 0; b < 4; ++b) bytes[b] += int((e[0] >> (8 * b)) & 255) * (N - cnt);
          int ea = bytes[3] / N, al = x.param->alpha;
          // The table path takes its opacity from param, not from op.
          int f = g.zoom == 2 ? ea * al / 255 : (ea * al) >> 8;
          // Entries keep red in the low byte, so the bytes are swapped into channel order.
          if (f) Put(px, {{bytes[2] / N, bytes[1] / N, bytes[0] / N}}, std::min(f, 255), keep);
          break;
        }
        case Kind::kThreshold: {
          int ink = 0;
          Sources(g, i, j, [&](int c, int r) { ink += src[r * ss + c] > x.threshold; });
          Col k = FromWord(x.color1, gray);
          if (!red) {
            if (!ink) break;
            // With op - 1, an opacity of 1 draws nothing and 256 draws solid.
            int f = (!gray && g.zoom == 0) ? op : op - 1;
            if (f > 0) Put(px, k, std::min(f, 255), keep);
            break;
          }
          if (!ink) break;
          int s = 255 * ink / N;
          // This reduction alone also drops weakly inked cells: at threshold 127, 128 of 256
          // pixels give 127 and are skipped, 129 give 128 and are drawn.
          if (g.zoom == 16 && s <= x.threshold) break;
          PutE(px, k, op * s, keep);
          break;
        }
        case Kind::kDither: {
          int sum = 0;
          Sources(g, i, j, [&](int c, int r) { sum += src[r * ss + c]; });
          Col k = FromWord(x.color1, gray);
          if (!red) {
            // The pattern is tied to the rectangle's coordinates, not to its corner, so
            // neighbouring rectangles continue it.
            int v = sum, X = int(g.r.left) + i, Y = int(g.r.top) + j;
            bool on = v == 255 || (v != 0 && v >= Bayer(Y, X));
            if (on && op > 1) Put(px, k, std::min(op - 1, 255), keep);
            break;
          }
          int m = sum / N;
          if (!m) break;
          // Reduced rows are counted from the bottom, so the pattern depends on the rectangle's
          // height. Opacity thins the dots instead of fading them: m = 128 at op = 128 gives 64,
          // which sets 65 of the 256 positions.
          int d = m * op, rows = h, rr = rows - j, cc = gray ? i : int(g.r.left) / g.zoom + i;
          if (d >= 65280 || (d >= 256 && d / 256 >= Bayer(rr, cc))) Put(px, k, 255, keep);
          break;
        }
        case Kind::k16bit: {
          int n = 0, sa = 0, sg = 0;
          Sources(g, i, j, [&](int c, int r) {
            const uint8_t *s = src + r * ss + 2 * c;
            // Transparent pixels stay out of the gray mean, but the strength below still averages
            // over the whole cell.
            if (s[0]) ++n, sa += s[0], sg += s[1];
          });
          auto colour = [&](int gv) -> Col {
            if (gray || !x.ramp) return {{gv, gv, gv}};
            return FromWord(x.ramp[gv], false);
          };
          if (!red) {
            PutE(px, colour(sg), op * sa, keep);
            break;
          }
          if (!n) break;
          int f = (op * sa) >> (8 + lg);
          if (gray && !f) break;
          Put(px, colour(sg / n), std::min(f, 255), keep);
          break;
        }
        case Kind::k24bit: {
          int sum[3] = {0, 0, 0}, cnt = 0;
          Sources(g, i, j, [&](int c, int r) {
            for (int b = 0; b < 3; ++b) sum[b] += src[r * ss + 3 * c + b];
            ++cnt;
          });
          // This source has no coverage of its own; pixels beyond the edge count as white.
          for (int b = 0; b < 3; ++b) sum[b] += 255 * (N - cnt);
          int A = px.Cov();
          bool all = (g.zoom == 1 && op == 256) || (gray && red);
          if (!A && !all) break;
          int d = (op * 255) >> 8;
          Col s;
          if (gray)
            s.c[0] = (sum[2] + 4 * sum[1] + 2 * sum[0]) / (7 * N);
          else
            for (int b = 0; b < 3; ++b) s.c[b] = sum[b] / N;
          // The image goes beneath what is already there: it gets only the part the pixel leaves
          // uncovered, so a fully covered pixel keeps its colour.
          int k = (255 - A) * d / 255;
          for (int c = 0; c < px.Channels(); ++c) {
            int v = px.Ch(c);
            if (keep && Partial(A)) v = Uncomp(v, A);
            v = std::max(0, v - (255 - s.c[c]) * k / 255);
            if (keep && Partial(A)) v = Comp(v, A);
            px.Ch(c) = uint8_t(v);
          }
          if (!keep) px.SetCov(255 - (255 - d) * A / 255);
          break;
        }
        case Kind::k32bit: {
          int n = 0, sum[4] = {0, 0, 0, 0};
          Sources(g, i, j, [&](int c, int r) {
            const uint8_t *s = src + r * ss + 4 * c;
            if (!s[3]) return;
            ++n;
            for (int b = 0; b < 4; ++b) sum[b] += s[b];
          });
          if (!red && !gray) {
            // Colour blend modes act on transparent pixels too.
            Sources(g, i, j, [&](int c, int r) {
              const uint8_t *s = src + r * ss + 4 * c;
              for (int b = 0; b < 4; ++b) sum[b] = s[b];
              n = 1;
            });
          }
          if (!n) break;
          // Colour is averaged over the visible pixels and strength over the whole cell, so
          // transparent neighbours weaken the result without tinting it.
          int mean[3] = {sum[0] / n, sum[1] / n, sum[2] / n};
          int sa = red ? (op * sum[3]) >> (8 + lg) : (sum[3] * op) >> 8;
          if (gray) {
            Col k{{(mean[2] + 4 * mean[1] + 2 * mean[0]) / 7, 0, 0}};
            if (!red)
              PutE(px, k, op * sum[3], keep);
            else if (sa)
              Put(px, k, std::min(sa, 255), keep);
          } else {
            BlendRgb32(x.blendMode, mean, sa, px, keep);
          }
          break;
        }
        case Kind::kLookup: {
          bool table = !gray && (x.param->kind & 2);
          const uint32_t *e = table ? x.param->colorLUT->entries : nullptr;
          int sum = 0, cnt = 0;
          Sources(g, i, j, [&](int c, int r) {
            int v = src[r * ss + c];
            sum += table ? int(e[v] >> 24) : v;
            ++cnt;
          });
          if (table) sum += int(e[0] >> 24) * (N - cnt);
          int v = sum / N, f;
          if (table) {
            f = g.zoom == 2 ? v * x.param->alpha / 255 : (v * x.param->alpha) >> 8;
          } else {
            int ev = v * op;
            f = ev <= 255 ? 0 : ev >= 65280 ? 255 : ev / 256;
          }
          f = std::min(f, 255);
          int a = px.Cov();
          // Only existing content is remapped; an empty pixel stays empty.
          if (!f || !a) break;
          if (gray) {
            int u = Partial(a) ? Uncomp(px.Ch(0), a) : px.Ch(0);
            int gv = (x.tables[0][u] + 4 * x.tables[1][u] + 2 * x.tables[2][u]) / 7;
            Put(px, {{gv, 0, 0}}, f, keep);
            break;
          }
          int plain[3], nw[3];
          for (int c = 0; c < 3; ++c) plain[c] = Partial(a) ? Uncomp(px.Ch(c), a) : px.Ch(c);
          // The tables run red, green, blue and the channels the other way round.
          nw[0] = x.tables[2][plain[0]], nw[1] = x.tables[1][plain[1]], nw[2] = x.tables[0][plain[2]];
          for (int c = 0; c < 3; ++c) {
            int out;
            if (f >= 255)
              out = keep && Partial(a) ? 255 - (255 - nw[c]) * a / 255 : nw[c];
            else if (!keep)
              out = (nw[c] * f + px.Ch(c) * (255 - f)) / 255;
            else {
              out = (nw[c] * f + plain[c] * (255 - f)) / 255;
              if (Partial(a)) out = 255 - (255 - out) * a / 255;
            }
            px.Ch(c) = uint8_t(out);
          }
          if (!keep) px.SetCov(f >= 255 ? 255 : (a * (255 - f) + f * 255) / 255);
          break;
        }
        case Kind::kReverse:
        case Kind::kMask: {
          int e = int(x.strength >> 24), b0 = FirstBit(g, 8), n = 0;
          Sources(g, i, j, [&](int c, int r) { n += Bit(src + r * ss, b0 + c); });
          // The top byte of strength scales the selected share: two of four bits at 128 give 64.
          int s = red ? n * e / N : n ? e : 0;
          if (!s) break;
          int a = px.Cov();
          if (kind == Kind::kMask) {
            if (s == 255) {
              for (int c = 0; c < px.Channels(); ++c) px.Ch(c) = 255;
              px.SetCov(0);
            } else {
              px.SetCov((255 - s) * a / 255);
            }
            break;
          }
          if (gray) {
            if (a != 255) px.SetCov(255 - (((255 - s) * (255 - a)) >> 8));
          } else if (a == 0) {
            // An empty pixel counts as white, whatever bytes it held, so that full strength turns
            // it black.
            for (int c = 0; c < 3; ++c) px.Ch(c) = 255;
            px.SetCov(s);
          } else if (a != 255) {
            px.SetCov(255 - (255 - s) * (255 - a) / 255);
          }
          for (int c = 0; c < px.Channels(); ++c) {
            int v = px.Ch(c);
            // Full strength is the exact inverse; below it the result lies nearer the middle: at s
            // = 128, 255 becomes 128 - 64 = 64.
            px.Ch(c) = uint8_t(s == 255 ? 255 - v : std::min(255, 128 + (127 - v) * s / 255));
          }
          break;
        }
        case Kind::kMosaic: {
          int b0 = FirstBit(g, 8), n = 0;
          Sources(g, i, j, [&](int c, int r) { n += Bit(src + r * ss, b0 + c); });
          int s = red ? (n * 255) >> lg : n ? 255 : 0;
          if (!s) break;
          // The phase says how far into a cell the rectangle starts. With cell 8 and phaseX 3,
          // columns 0 to 4 belong to the first cell, which begins at column -3.
          int cx = (i + x.phaseX) / x.cell, cy = (j + x.phaseY) / x.cell;
          int cnt = 0, sum[3] = {0, 0, 0};
          for (int v = 0; v < x.cell; ++v)
            for (int u = 0; u < x.cell; ++u) {
              // Reading the saved copy keeps pixels already written by this loop out of the mean.
              const uint8_t *q = orig + (cy * x.cell - x.phaseY + v) * ds + (cx * x.cell - x.phaseX + u) * bpp;
              if (!q[gray ? 0 : 3]) continue;
              ++cnt;
              for (int c = 0; c < px.Channels(); ++c) sum[c] += q[gray ? 1 : c];
            }
          if (!cnt) break;
          int dc = px.Cov();
          if (gray) {
            int v = sum[0] / cnt, d = Partial(dc) ? Uncomp(px.Ch(0), dc) : px.Ch(0), M, wv, cov;
            M = 255 - s * (255 - v) / 255;
            if (g.zoom >= 8) {
              int w1 = ((255 - s) * 255) >> 8;
              wv = dc * w1 / 255;
              cov = 255 - (((255 - dc) * w1) >> 8);
            } else {
              wv = (255 - s) * dc / 255;
              cov = 255 - (255 - dc) * (255 - s) / 255;
            }
            px.Ch(0) = uint8_t(std::max(0, M - wv * (255 - d) / 255));
            px.SetCov(cov);
          } else {
            // wv is the weight left to the old pixel. With s = 128, v = 100 and an opaque d = 200,
            // M = 178 and the old darkness takes off 27, giving 151.
            int wv = (255 - s) * dc / 255;
            for (int c = 0; c < 3; ++c) {
              int v = sum[c] / cnt, d = Partial(dc) ? Uncomp(px.Ch(c), dc) : px.Ch(c);
              int M = s == 255 ? v : 255 - (255 - v) * s / 255;
              px.Ch(c) = uint8_t(std::max(0, M - (255 - d) * wv / 255));
            }
            px.SetCov(255 - (255 - dc) * (255 - s) / 255);
          }
          break;
        }
      }
    }
}

}  // namespace kref
