/*
 * Fills horizontal spans between the left and right marks of the edge table in the shared
 * RasterState. PrepareSpan clips a row's marks to the target's columns, and the fraction t then
 * runs across the row so that pixel writers can interpolate colour or texture coordinates.
 * FillRows drives those writers and does the depth test, while plain flat fills write whole runs
 * instead. The edge table must be filled beforehand, and the row range must lie inside the target,
 * because rows are not clipped here.
 */
#include "app/3d/raster.h"
#include "app/3d/rasterpixel.h"

namespace {

// One row's span: the marks L and R, the clipped columns L' and R', and t at L'.
struct Span {
  int32_t left, right, first, last;
  float t, dt;
};

// Marks are inclusive, and t is measured from the unclipped ones, so clipping does not shift the
// gradient. With marks -10 and 30 and lastColumn 19, dt is 0.025, t starts at 0.25 and columns 0
// to 19 are drawn. On false, span is left unwritten.
bool PrepareSpan(const RasterEdgeRow &row, int32_t lastColumn, Span &span) {
  const int32_t l = row.left.x, r = row.right.x;
  if (l > lastColumn || r < 0 || l > r) return false;
  span.left = l;
  span.right = r;
  // A span of one pixel takes the left values.
  span.dt = r > l ? 1.0f / float(r - l) : 0.0f;
  span.t = l < 0 ? float(-l) * span.dt : 0.0f;
  span.first = l > 0 ? l : 0;
  span.last = r < lastColumn ? r : lastColumn;
  return true;
}

// The depth at L' and its step per pixel, from the depths at the marks.
void SpanDepth(const RasterEdgeRow &row, const Span &span, int32_t lastColumn, float &z, float &dz) {
  float zl = row.left.z, zr = row.right.z;
  z = span.left < 0 ? zl - (zr - zl) * float(span.left) / float(span.right - span.left) : zl;
  // z already belongs to the first drawn column, so the right end is interpolated from span.first,
  // not from the left mark. Marks -10 and 30 with depths 0 and 40 give z = 10, then zr = 29 at
  // column 19, and dz = 1.
  if (span.right > lastColumn) zr = zr + (z - zr) * float(lastColumn - span.right) / float(span.first - span.right);
  dz = span.first < span.last ? (zr - z) / float(span.last - span.first) : 0.0f;
}

// Fills the rows first to last; pixel(row pixels, x, t, edge row) writes one pixel. With DEPTH a pixel is
// written only where it is strictly nearer than the depth cell.
template <bool DEPTH, typename Pixel>
void FillRows(int32_t first, int32_t last, Pixel pixel) {
  const RasterState &s = RasterGetState();
  uint8_t *rowPixels = s.pixels + size_t(first) * size_t(s.pitch);
  float *cells = DEPTH ? s.depth + size_t(first) * size_t(s.width) : nullptr;
  for (int32_t y = first; y <= last; ++y, rowPixels += s.pitch) {
    const RasterEdgeRow &row = s.edges.rows[y];
    Span span;
    if (PrepareSpan(row, s.lastColumn, span)) {
      float t = span.t;
      if constexpr (DEPTH) {
        float z, dz;
        SpanDepth(row, span, s.lastColumn, z, dz);
        for (int32_t x = span.first; x <= span.last; ++x) {
          // Equal depth fails here, unlike in the rectangle and line code, so the first surface
          // drawn at a given depth stays.
          if (z < cells[x]) {
            cells[x] = z;
            pixel(rowPixels, x, t, row);
          }
          // Depth and t advance on hidden pixels too; otherwise the rest of the row would use
          // lagging values.
          z += dz;
          t += span.dt;
        }
      } else {
        for (int32_t x = span.first; x <= span.last; ++x) {
          pixel(rowPixels, x, t, row);
          t += span.dt;
        }
      }
    }
    // Runs for skipped rows as well, keeping the depth row in step with rowPixels.
    if constexpr (DEPTH) cells += s.width;
  }
}

// Runs FILL<BITS> for the target's depth.
template <template <int> class FILL>
void ForTargetDepth(int32_t first, int32_t last) {
  switch (RasterGetState().bits) {
    case 8: FILL<8>::Run(first, last); break;
    case 16: FILL<16>::Run(first, last); break;
    case 24: FILL<24>::Run(first, last); break;
    default: FILL<32>::Run(first, last); break;
  }
}

struct Interpolated {
  float b, g, r;
};

inline Interpolated Colour(const RasterEdgeRow &row, float t) {
  const float it = 1.0f - t;
  return {it * row.left.b + t * row.right.b, it * row.left.g + t * row.right.g, it * row.left.r + t * row.right.r};
}

template <int BITS, bool DEPTH>
struct ShadedFill {
  static void Run(int32_t first, int32_t last) {
    FillRows<DEPTH>(first, last, [](uint8_t *p, int32_t x, float t, const RasterEdgeRow &row) {
      const Interpolated c = Colour(row, t);
      const uint32_t b = uint32_t(RasterNearest(c.b));
      RasterPutColor<BITS>(p, x, b, b, uint32_t(RasterNearest(c.g)), uint32_t(RasterNearest(c.r)));
    });
  }
};
// ForTargetDepth takes templates with a single int parameter, so the aliases fix the other one.
template <int BITS>
using ShadedNoDepth = ShadedFill<BITS, false>;
template <int BITS>
using ShadedDepth = ShadedFill<BITS, true>;

// Texture coordinates wrap: the texture repeats in both directions.
inline int32_t Wrap(int32_t c, int32_t size) {
  // The result lies in 0 to size - 1 for a positive size. With size 8, 8 gives 0, -3 gives 5 and
  // -8 gives 0; without the m == 0 case, -8 would give 8, one past the end.
  if (c >= size) return c % size;
  if (c < 0) {
    const int32_t m = (-c) % size;
    return m == 0 ? 0 : size - m;
  }
  return c;
}

inline const uint8_t *Texel(const RasterState &s, const RasterEdgeRow &row, float t) {
  const float it = 1.0f - t;
  // Rounding can reach the texture size itself, so Wrap has to follow it: with 64 columns, u =
  // 0.999 rounds to 64 and reads column 0.
  const int32_t iu = RasterNearest((t * row.right.u + it * row.left.u) * float(s.textureWidth));
  const int32_t iv = RasterNearest((t * row.right.v + it * row.left.v) * float(s.textureHeight));
  return s.texture + size_t(Wrap(iv, s.textureHeight)) * size_t(s.texturePitch) +
         size_t(Wrap(iu, s.textureWidth)) * size_t(s.textureBits / 8);
}

// Depth-tested textured fill: floating-point modulation, rounded; TABLE maps every texel value used first.
template <int BITS, bool TABLE>
struct TexturedDepthFill {
  static void Run(int32_t first, int32_t last) {
    const RasterState &s = RasterGetState();
    const uint8_t *table = s.texelTable;
    const bool colour = s.textureBits / 8 >= 3;
    const auto map = [table](uint32_t v) -> uint32_t {
      // v stays within 0 to 255, so the table needs 256 entries; without TABLE it is not read.
      if constexpr (TABLE) return table[v];
      return v;
    };
    FillRows<true>(first, last, [&](uint8_t *p, int32_t x, float t, const RasterEdgeRow &row) {
      const uint8_t *texel = Texel(s, row, t);
      const Interpolated c = Colour(row, t);
      if (colour) {
        if constexpr (BITS == 8) {
          // The weights add up to 256, so white stays 255 after the shift. The table maps the grey
          // result, not the three bytes.
          const uint32_t y = map((37u * texel[0] + 146u * texel[1] + 73u * texel[2]) >> 8);
          p[x] = uint8_t(RasterNearest(c.b * float(y) / 255.0f));
        } else {
          const uint32_t b = uint32_t(RasterNearest(c.b * float(map(texel[0])) / 255.0f));
          const uint32_t g = uint32_t(RasterNearest(c.g * float(map(texel[1])) / 255.0f));
          const uint32_t r = uint32_t(RasterNearest(c.r * float(map(texel[2])) / 255.0f));
          RasterPutColor<BITS>(p, x, b, b, g, r);
        }
      } else {
        // Texels under three bytes supply one value, which is scaled by the blue component and
        // written to all the colour channels.
        const uint32_t v = uint32_t(RasterNearest(c.b * float(map(texel[0])) / 255.0f));
        RasterPutColor<BITS>(p, x, v, v, v, v);
      }
    });
  }
};
template <int BITS>
using TexturedDepth = TexturedDepthFill<BITS, false>;
template <int BITS>
using TexturedDepthTable = TexturedDepthFill<BITS, true>;

// Textured fill without depth: integer, truncating modulation; grey texels give one byte for all three.
template <int BITS>
struct TexturedNoDepth {
  static void Run(int32_t first, int32_t last) {
    const RasterState &s = RasterGetState();
    const bool colour = s.textureBits / 8 >= 3;
    FillRows<false>(first, last, [&](uint8_t *p, int32_t x, float t, const RasterEdgeRow &row) {
      const uint8_t *texel = Texel(s, row, t);
      const Interpolated c = Colour(row, t);
      const uint32_t tb = texel[0], tg = colour ? texel[1] : tb, tr = colour ? texel[2] : tb;
      // The colour is rounded before the product and the division drops the fraction: 200 * 200 /
      // 255 gives 156, where the depth-tested fill gives 157. An 8-bit target takes this blue
      // product as its grey.
      const uint32_t b = uint32_t(RasterNearest(c.b)) * tb / 255;
      RasterPutColor<BITS>(p, x, b, b, uint32_t(RasterNearest(c.g)) * tg / 255,
                           uint32_t(RasterNearest(c.r)) * tr / 255);
    });
  }
};

template <int BITS>
struct FlatDepth {
  static void Run(int32_t first, int32_t last) {
    RasterPen pen(RasterGetState());
    // The pen holds its own copy of the colour, so the state keeps its top byte. The change shows
    // only on 32-bit targets, whose fourth byte becomes 255.
    pen.color |= 0xff000000u;
    FillRows<true>(first, last, [&pen](uint8_t *p, int32_t x, float, const RasterEdgeRow &) {
      if constexpr (BITS == 8)
        p[x] = pen.value8;
      else if constexpr (BITS == 16)
        std::memcpy(p + 2 * x, &pen.value16, 2);
      else if constexpr (BITS == 24)
        pen.PutBGR(p + 3 * x);
      else
        std::memcpy(p + 4 * x, &pen.color, 4);
    });
  }
};

// Blends the colour by its top byte over the pixel; 16-bit targets take the colour as it is.
void BlendRun(const RasterState &s, uint8_t *row, int32_t first, int32_t last) {
  // Adding 1 turns 255 into a weight of 256, which the shift by 8 cancels exactly. A top byte of
  // 127 gives 128, so 200 over 100 becomes 150.
  const uint32_t a = (s.color >> 24) + 1;
  const auto mix = [a](uint32_t c, uint8_t old) { return uint8_t((a * c + (256 - a) * old) >> 8); };
  const uint32_t b = s.color & 0xff, g = (s.color >> 8) & 0xff, r = (s.color >> 16) & 0xff;
  for (int32_t x = first; x <= last; ++x) {
    switch (s.bits) {
      case 8: row[x] = mix(b, row[x]); break;
      case 16: std::memcpy(row + 2 * x, &s.value16, 2); break;
      default: {
        // Serves 24 and 32 bits; the fourth byte of a 32-bit pixel stays as it was.
        uint8_t *p = row + (s.bits / 8) * x;
        p[0] = mix(b, p[0]);
        p[1] = mix(g, p[1]);
        p[2] = mix(r, p[2]);
        break;
      }
    }
  }
}

}  // namespace

void RasterSpansFlat(int32_t first, int32_t last) {
  const RasterState &s = RasterGetState();
  const RasterPen pen(s);
  // A top byte of 255 would blend to the plain colour, so it takes the pen's run, which need not
  // read the target.
  const bool blend = s.blendOn && (s.color >> 24) < 255;
  for (int32_t y = first; y <= last; ++y) {
    Span span;
    if (!PrepareSpan(s.edges.rows[y], s.lastColumn, span)) continue;
    uint8_t *row = s.pixels + size_t(y) * size_t(s.pitch);
    if (blend)
      BlendRun(s, row, span.first, span.last);
    else
      pen.Run(row, span.first, span.last);
  }
}

// The depth variants index s.depth without a null test, so a depth buffer must be set before they
// are called.
void RasterSpansFlatDepth(int32_t first, int32_t last) { ForTargetDepth<FlatDepth>(first, last); }
void RasterSpansShaded(int32_t first, int32_t last) { ForTargetDepth<ShadedNoDepth>(first, last); }
void RasterSpansShadedDepth(int32_t first, int32_t last) { ForTargetDepth<ShadedDepth>(first, last); }
void RasterSpansTextured(int32_t first, int32_t last) { ForTargetDepth<TexturedNoDepth>(first, last); }
void RasterSpansTexturedDepth(int32_t first, int32_t last) { ForTargetDepth<TexturedDepth>(first, last); }
void RasterSpansTexturedDepthTable(int32_t first, int32_t last) { ForTargetDepth<TexturedDepthTable>(first, last); }
