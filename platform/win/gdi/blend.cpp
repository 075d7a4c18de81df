// Transparent and alpha blits, gradient fills and 3-D edges.
#include <algorithm>
#include <initializer_list>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"

namespace qvw {

namespace {

// Source pixels with their top byte, for blends that read alpha.
struct Pixels {
  // Stored row by row without padding: pixel (i, j) is at j * w + i.
  std::vector<uint32_t> px;
  int w = 0, h = 0;
};

// Copies a rectangle, given in logical coordinates, out of the bitmap selected into a memory DC.
// It returns false for other kinds of DC or without a bitmap, and the callers then report failure.
// Width and height must be positive, which both callers check first.
bool readArgb(DC *dc, int x, int y, int w, int h, Pixels &out) {
  out.w = w;
  out.h = h;
  out.px.assign(static_cast<size_t>(w) * h, 0);
  if (dc->kind != DC::Memory) return false;
  Bitmap *b = objectAs<Bitmap>(dc->s.bitmap, ObjKind::Bitmap);
  if (!b) return false;
  x += dc->s.viewportOrg.x;
  y += dc->s.viewportOrg.y;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int px = x + i, py = y + j;
      // Positions outside the bitmap keep the 0 set above: black, and fully transparent to a
      // per-pixel blend.
      if (px < 0 || py < 0 || px >= b->width || py >= b->height) continue;
      uint32_t v = readPixel(*b, px, py);
      // At 32 bits the stored word is taken whole, so the alpha in its top byte reaches
      // AlphaBlend.
      if (b->bpp == 32) v = reinterpret_cast<const uint32_t *>(b->row(py))[px];
      out.px[static_cast<size_t>(j) * w + i] = v;
    }
  return true;
}

// Visits every destination pixel of the rectangle with its nearest source pixel.
template <class F>
bool eachStretched(DC *dst, int x, int y, int w, int h, const Pixels &src, F &&f) {
  // An empty destination succeeds without drawing; a negative size fails, as there is no mirroring
  // here.
  if (w <= 0 || h <= 0 || src.w <= 0 || src.h <= 0) return w >= 0 && h >= 0;
  Target t;
  if (!beginTarget(dst, t)) return true;
  x += dst->s.viewportOrg.x;
  y += dst->s.viewportOrg.y;
  QRect area(x, y, w, h);
  for (const QRect &c : t.clip) {
    QRect r = c & area;
    for (int py = r.top(); py <= r.bottom(); ++py) {
      // Samples at pixel centres, measured from the unclipped origin so that clipping does not
      // shift the image. Stretching 2 rows to 4 gives (1, 3, 5, 7) * 2 / 8 = 0, 0, 1, 1. As 2 *
      // offset + 1 stays below 2 * h, the index stays below src.h.
      int sy = static_cast<int>((static_cast<int64_t>(2 * (py - y) + 1) * src.h) / (2 * h));
      for (int px = r.left(); px <= r.right(); ++px) {
        int sx = static_cast<int>((static_cast<int64_t>(2 * (px - x) + 1) * src.w) / (2 * w));
        uint32_t &d = *t.at(px, py);
        // The callback sees and returns plain colour; the target's alpha bits are put back here.
        d = f(src.px[static_cast<size_t>(sy) * src.w + sx], d & 0xFFFFFF) | t.alpha;
      }
    }
    t.touched |= r;
  }
  endTarget(t);
  return true;
}

inline uint32_t channel(uint32_t v, int shift) { return (v >> shift) & 0xFF; }

}  // namespace

}  // namespace qvw

using namespace qvw;

BOOL TransparentBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, UINT key) {
  DC *dst = findDC(hdst), *src = findDC(hsrc);
  if (!dst || !src || sw <= 0 || sh <= 0) return FALSE;
  Pixels s;
  if (!readArgb(src, sx, sy, sw, sh, s)) {
    notBuilt("TransparentBlt from a window");
    return FALSE;
  }
  // The key arrives as a COLORREF and has to be in the pixel layout before it can be compared.
  const uint32_t k = toPixel(key & 0xFFFFFF);
  return eachStretched(dst, x, y, w, h, s, [k](uint32_t sp, uint32_t d) { return (sp & 0xFFFFFF) == k ? d : sp & 0xFFFFFF; });
}

BOOL AlphaBlend(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, BLENDFUNCTION bf) {
  DC *dst = findDC(hdst), *src = findDC(hsrc);
  if (!dst || !src || bf.BlendOp != AC_SRC_OVER || sw <= 0 || sh <= 0) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Pixels s;
  if (!readArgb(src, sx, sy, sw, sh, s)) {
    notBuilt("AlphaBlend from a window");
    return FALSE;
  }
  const uint32_t sca = bf.SourceConstantAlpha;
  const bool perPixel = bf.AlphaFormat & AC_SRC_ALPHA;
  return eachStretched(dst, x, y, w, h, s, [&](uint32_t sp, uint32_t d) {
    // Premultiplied source over the destination, divisions by 255 exact floor.
    uint32_t a = perPixel ? channel(sp, 24) * sca / 255 : sca;
    uint32_t out = 0;
    for (int shift : {0, 8, 16}) {
      uint32_t sc = channel(sp, shift) * sca / 255;
      uint32_t dc = channel(d, shift) * (255 - a) / 255;
      // A source that is not premultiplied can exceed 255, such as red 255 with alpha 0 over red
      // 255. The clamp keeps the sum from carrying into the next channel.
      out |= std::min<uint32_t>(sc + dc, 255) << shift;
    }
    return out;
  });
}

BOOL GradientFill(HDC hdc, TRIVERTEX *v, ULONG count, void *mesh, ULONG meshCount, ULONG mode) {
  DC *dc = findDC(hdc);
  if (!dc || !v || !mesh) return FALSE;
  if (mode == GRADIENT_FILL_TRIANGLE) {
    notBuilt("GradientFill of triangles");
    return FALSE;
  }
  Target t;
  if (!beginTarget(dc, t)) return TRUE;
  auto *rects = static_cast<const GRADIENT_RECT *>(mesh);
  for (ULONG m = 0; m < meshCount; ++m) {
    // A rectangle naming a vertex outside the array is skipped, and the call still succeeds.
    if (rects[m].UpperLeft >= count || rects[m].LowerRight >= count) continue;
    const TRIVERTEX &a = v[rects[m].UpperLeft], &b = v[rects[m].LowerRight];
    int l = std::min(a.x, b.x), r = std::max(a.x, b.x), tp = std::min(a.y, b.y), bt = std::max(a.y, b.y);
    const bool vertical = mode == GRADIENT_FILL_RECT_V;
    const int span = vertical ? bt - tp : r - l;
    for (int y = tp; y < bt; ++y) {
      for (int x = l; x < r; ++x) {
        int pos = vertical ? y - tp : x - l;
        auto mix = [&](USHORT ca, USHORT cb) {
          // Widened to signed 64 bits because the difference is negative when a channel falls from
          // a to b.
          int64_t c = span > 0 ? ca + (static_cast<int64_t>(cb) - ca) * pos / span : ca;
          return static_cast<uint32_t>(c >> 8) & 0xFF;
        };
        Paint p;
        p.colour = (mix(a.Red, b.Red) << 16) | (mix(a.Green, b.Green) << 8) | mix(a.Blue, b.Blue);
        // Vertices are logical while fillSpan gets device coordinates, hence the viewport shift.
        POINT d{x + dc->s.viewportOrg.x, y + dc->s.viewportOrg.y};
        fillSpan(t, d.y, d.x, d.x + 1, p, R2_COPYPEN);
      }
    }
  }
  endTarget(t);
  return TRUE;
}

BOOL DrawEdge(HDC hdc, LPRECT rect, UINT edge, UINT flags) {
  if (!findDC(hdc) || !rect) return FALSE;
  // The rings shrink this copy; the caller's rectangle changes only with BF_ADJUST.
  RECT r = *rect;
  // Outer ring first, then the inner one, each lit at the top left and shaded at the bottom right.
  struct Ring {
    UINT raised, sunken;
    int raisedLight, raisedDark, sunkenLight, sunkenDark;
  } rings[2] = {{BDR_RAISEDOUTER, BDR_SUNKENOUTER, COLOR_3DLIGHT, COLOR_3DDKSHADOW, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                {BDR_RAISEDINNER, BDR_SUNKENINNER, COLOR_BTNHIGHLIGHT, COLOR_BTNSHADOW, COLOR_3DDKSHADOW, COLOR_3DLIGHT}};
  for (const Ring &g : rings) {
    // A ring missing from the edge takes no space either, so the next one moves outwards.
    if (!(edge & (g.raised | g.sunken))) continue;
    bool raised = edge & g.raised;
    // System brushes belong to the system and are not deleted here.
    HBRUSH light = GetSysColorBrush(raised ? g.raisedLight : g.sunkenLight);
    HBRUSH dark = GetSysColorBrush(raised ? g.raisedDark : g.sunkenDark);
    if (flags & BF_TOP) {
      RECT t{r.left, r.top, r.right, r.top + 1};
      FillRect(hdc, &t, light);
    }
    if (flags & BF_LEFT) {
      RECT t{r.left, r.top, r.left + 1, r.bottom};
      FillRect(hdc, &t, light);
    }
    // Bottom and right come after top and left, so the two corners they share end up dark.
    if (flags & BF_BOTTOM) {
      RECT t{r.left, r.bottom - 1, r.right, r.bottom};
      FillRect(hdc, &t, dark);
    }
    if (flags & BF_RIGHT) {
      RECT t{r.right - 1, r.top, r.right, r.bottom};
      FillRect(hdc, &t, dark);
    }
    // Only the requested sides move in, so the next ring and the middle reach the border on the
    // others.
    if (flags & BF_LEFT) ++r.left;
    if (flags & BF_TOP) ++r.top;
    if (flags & BF_RIGHT) --r.right;
    if (flags & BF_BOTTOM) --r.bottom;
  }
  if (flags & BF_MIDDLE) FillRect(hdc, &r, GetSysColorBrush(COLOR_BTNFACE));
  if (flags & BF_ADJUST) *rect = r;
  return TRUE;
}
