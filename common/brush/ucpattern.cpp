/*
 * Turns a centre, a size and the stored scales and angle into the pixels of one dab. Circles,
 * rectangles and polygons become spans through the fast mixer and answer 0 without one; image tips
 * are texture-mapped through the node mixer and an optional mask. Their Draw methods pass the
 * touched area through GrowAndClip, while DrawGDI bypasses the tiled image and fills an outline on
 * a drawing surface. An image tip needs SetPattern or SetPatternOffscreen first, since its Draw
 * answers 0 while it holds no image.
 */
#include "common/brush/ucpattern.h"

#include <algorithm>
#include <cmath>

#include "common/brush/ucpolygon.h"
#include "common/brush/uctexturemap.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmask.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

UCRect ToRect(const tagRECT &r) { return UCRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

// ---- UCPattern

int UCPattern::Draw(tagRECT *, UCVOffscreen *, UCVOffPixelMixer *, UCFastPixelMixer *, UCVOffPixelMask *,
                    const UCPointD &, float) {
  return 1;
}

// Image tips inherit this version, so asking one for its outline succeeds and leaves the surface
// as it was.
int UCPattern::DrawGDI(UCGdi &, int, const tagPOINT &, float, uint32_t) { return 1; }

void UCPattern::PolygonFill(UCGdi *gdi, const tagPOINT *points, int count, int mode, uint32_t outline, uint32_t fill,
                            int) {
  gdi->PolygonFill(points, count, 1, outline, fill, mode, 0, 0);
}

// Scales act before the turn, so they stretch the tip along its own axes and not along the
// surface's. Each offset is rounded before the integer centre is added, which keeps the shape
// identical wherever it is placed.
void UCPattern::PolygonFill(UCGdi *gdi, const tagPOINT &centre, float size, float xScale, float yScale, float angle,
                            const tagPOINTD *unit, int count, int mode, uint32_t colour, int reserved) {
  // The half size is cut to whole pixels: sizes 20 and 21 both give 10.
  const int r = static_cast<int>(size / 2);
  const double a = ulRotNormal(angle);
  const double c = std::cos(a), s = std::sin(a);
  // Halves go away from zero, so the outline stays symmetric about the centre.
  auto away = [](double v) { return static_cast<LONG>(v < 0 ? v - 0.5 : v + 0.5); };
  // Truncation after the shift gives -2.5 as -3 and 2.5 as 3; a plain floor(v + 0.5) would give -2
  // and 3 and tilt the shape to one side.
  UCTArray<tagPOINT> points;
  points.SetSize(count);
  for (int i = 0; i < count; ++i) {
    const double k = r * unit[i].x * xScale, l = r * unit[i].y * yScale;
    points[i] = tagPOINT{away(k * c - l * s) + centre.x, away(l * c + k * s) + centre.y};
  }
  PolygonFill(gdi, points.GetData(), count, mode, colour, colour, reserved);
}

int UCPattern::UseOverSampling(const UCVOffscreen *dst) const { return m_bOverSampling && dst->GetBitCount() >= 8; }

// The extra pixel on each side covers rounding and soft rims. A touched area of (40, 40, 60, 60)
// in a 100 x 100 image is reported as (39, 39, 61, 61), and one ending at the right border is cut
// back to the image.
void UCPattern::GrowAndClip(tagRECT *out, const UCVOffscreen *dst, const UCRect &touched) {
  if (!out) return;
  UCRect r(touched.left - 1, touched.top - 1, touched.right + 1, touched.bottom + 1);
  const UCRect whole = dst->GetRect();
  // Without an overlap the result is set empty explicitly, so callers get an empty rectangle and
  // not leftover coordinates.
  if (!r.IntersectRect(&r, &whole)) r.SetRectEmpty();
  *out = r;
}

// ---- circle, rectangle, polygon

int UCCirclePattern::Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *, UCFastPixelMixer *fast,
                          UCVOffPixelMask *, const UCPointD &centre, float size) {
  if (!fast) return 0;
  const int aa = UseOverSampling(dst);
  // An exact comparison: the slightest difference between the scales takes the ellipse path, where
  // the angle matters. A disc looks the same at any angle, so the path below ignores it.
  if (m_fYScale != m_fXScale) {
    tagRECT r{};
    const int drew = UCPolygon(fast).DrawEllipse(&r, dst, centre.x, centre.y, double(size * m_fXScale),
                                                 double(size * m_fYScale), m_fAngle, aa);
    if (drew) GrowAndClip(out, dst, ToRect(r));
    return drew;
  }
  const double r = size / 2.0;
  if (aa)
    dst->CircleFillAA(centre.x, centre.y, r, fast, nullptr);
  else
    dst->CircleFill(centre.x, centre.y, r, fast, nullptr);
  DiscRect(out, dst, centre, r);
  return 1;
}

// Centre 50 with radius 10 gives 40 to 60, reported as 39 to 61 after GrowAndClip.
void UCCirclePattern::DiscRect(tagRECT *out, const UCVOffscreen *dst, const UCPointD &centre, double r) {
  GrowAndClip(out, dst,
              UCRect(ulDouble2Int(centre.x - r), ulDouble2Int(centre.y - r), ulDouble2Int(centre.x + r),
                     ulDouble2Int(centre.y + r)));
}

// Points lie on the unit circle, and PolygonFill applies size and scales later. The sine is
// negated because y grows downwards, so the points run counter-clockwise on screen: with 20
// segments, index 5 is the top, (0, -1).
void UCCirclePattern::MakeOutline(float size, UCTArray<tagPOINTD> &points) {
  const int n = size > 14 ? 20 : 8;
  points.SetSize(0);
  // The inclusive bound adds the closing point, so there are n + 1 points: 9 or 21.
  for (int k = 0; k <= n; ++k) {
    const double t = 2 * kPi * k / n;
    points.Add(tagPOINTD{std::cos(t), -std::sin(t)});
  }
}

// PolygonFill multiplies by both scales, so here a common scale does enlarge the outline.
int UCCirclePattern::DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) {
  UCTArray<tagPOINTD> unit;
  MakeOutline(size, unit);
  PolygonFill(&gdi, centre, size, m_fXScale, m_fYScale, m_fAngle, unit.GetData(), unit.GetSize(), mode, colour, 0);
  return 1;
}

int UCRectPattern::DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) {
  // Corners at -1 and 1 are multiplied by half the size, so each side comes out as size times its
  // scale.
  static const tagPOINTD kUnit[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
  PolygonFill(&gdi, centre, size, m_fXScale, m_fYScale, m_fAngle, kUnit, 4, mode, colour, 0);
  return 1;
}

int UCPolygonPattern::DrawGDI(UCGdi &gdi, int mode, const tagPOINT &centre, float size, uint32_t colour) {
  PolygonFill(&gdi, centre, size, m_fXScale, m_fYScale, m_fAngle, m_points.GetData(), m_points.GetSize(), mode, colour,
              0);
  return 1;
}

int UCRectPattern::Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *, UCFastPixelMixer *fast,
                        UCVOffPixelMask *, const UCPointD &centre, float size) {
  if (!fast) return 0;
  tagRECT r{};
  const int drew = UCPolygon(fast).DrawRect(&r, dst, centre.x, centre.y, double(size * m_fXScale),
                                            double(size * m_fYScale), m_fAngle, UseOverSampling(dst));
  if (drew) GrowAndClip(out, dst, ToRect(r));
  return drew;
}

// The default tip is a triangle with its corner at the top, as y grows downwards.
UCPolygonPattern::UCPolygonPattern() : UCPattern(TYPE_POLYGON) {
  m_points.Add(tagPOINTD{0, -1});
  m_points.Add(tagPOINTD{1, 1});
  m_points.Add(tagPOINTD{-1, 1});
}

UCPolygonPattern::UCPolygonPattern(const UCTArray<tagPOINTD> &points) : UCPattern(TYPE_POLYGON), m_points(points) {}

UCPolygonPattern::UCPolygonPattern(const tagPOINT *points, int count, float scale) : UCPattern(TYPE_POLYGON) {
  SetPolygon(points, count, scale);
}

void UCPolygonPattern::SetPolygon(const tagPOINT *points, int count, float scale) {
  m_points.SetSize(0);
  for (int i = 0; i < count; ++i) m_points.Add(tagPOINTD{points[i].x * double(scale), points[i].y * double(scale)});
}

int UCPolygonPattern::PresetPolygon(int count, double a, double b, double c, double d) {
  // Tested before the points are cleared, so a refused count leaves the old shape usable.
  if (count < 3 || count > 16) return 0;
  m_points.SetSize(0);
  if (count == 3) {
    m_points.Add(tagPOINTD{0, c});
    m_points.Add(tagPOINTD{a, d});
    m_points.Add(tagPOINTD{b, d});
  } else if (count == 4) {
    m_points.Add(tagPOINTD{a, c});
    m_points.Add(tagPOINTD{a, d});
    m_points.Add(tagPOINTD{b, d});
    m_points.Add(tagPOINTD{b, c});
  } else {
    // The bounds c and d play no part from five corners on. Corner k starts at (radius, 0) and is
    // turned by 90 + k * 360 / count degrees, so a hexagon has its corners at 90, 150, 210 and so
    // on, the first at the top.
    const double radius = (b - a) / 2;
    const ULDPOINT origin{0, 0};
    for (int k = 0; k < count; ++k) {
      ULDPOINT p{radius, 0};
      ulRotatePointD(&p, 90.0 + k * 360.0 / count, &origin);
      m_points.Add(tagPOINTD{p.x, p.y});
    }
  }
  return 1;
}

// Each point is scaled, turned and then moved to the centre. The half size keeps its fraction
// here, unlike in PolygonFill, so dabs follow sub-pixel sizes and positions.
int UCPolygonPattern::Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *, UCFastPixelMixer *fast,
                           UCVOffPixelMask *, const UCPointD &centre, float size) {
  if (!fast) return 0;
  const double h = size / 2.0;
  const double c = std::cos(m_fAngle), s = std::sin(m_fAngle);
  UCPolyVertex v;
  for (int i = 0; i < m_points.GetSize(); ++i) {
    const double x = m_fXScale * (h * m_points[i].x), y = h * m_points[i].y * m_fYScale;
    v.Add(x * c - y * s + centre.x, x * s + y * c + centre.y);
  }
  tagRECT r{};
  UCPolygon polygon(fast);
  const int drew = UseOverSampling(dst) ? polygon.DrawPolygonAA(&r, dst, &v) : polygon.DrawPolygon(&r, dst, &v);
  if (drew) GrowAndClip(out, dst, ToRect(r));
  return drew;
}

// ---- image

void UCImagePattern::Cleanup() {
  // The loop variable refers to the array element, so the null lands in the member and a second
  // Cleanup, such as the destructor's, deletes nothing twice.
  for (UCVOffscreen *&image : m_pImage) {
    if (image) UCVOffscreen::DeleteOffscreen(image);
    image = nullptr;
  }
}

// Old images, reduced levels included, are dropped before the copy is made. The copy enters
// m_pImage only when complete, so an exception leaves the pattern empty and not half filled.
int UCImagePattern::SetPattern(UCVOffscreen *image) {
  if (!image) return 0;
  Cleanup();
  const int bits = image->GetBitCount();
  UCVOffscreen *copy = UCVOffscreen::CreateOffscreen(bits);
  try {
    copy->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
    // The locks live inside the try block, so unwinding releases them before the handler deletes
    // the copy.
    UCVOffscreenAutoLock to(copy, 1), from(image, 0);
    for (int y = 0; y < image->GetHeight(); ++y)
      for (int x = 0; x < image->GetWidth(); ++x) {
        image->MoveCursor(x, y);
        copy->MoveCursor(x, y);
        // The accessors must match the depth: 8-bit pixels are copied as values, shallower ones as
        // 2-bit colours and deeper ones as 32-bit colours.
        if (bits == 8)
          copy->Set8BitColor(image->Get8BitColor());
        else if (bits < 8)
          copy->Set2BitColor(image->Get2BitColor());
        else
          copy->Set32BitColor(image->Get32BitColor());
      }
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(copy);
    throw;
  }
  m_pImage[0] = copy;
  return 1;
}

void UCImagePattern::SetPatternOffscreen(UCVOffscreen *image) {
  // Handing in the image already held must not delete it, since the same pointer is stored again.
  // Null deletes the held image and leaves the pattern without one.
  if (m_pImage[0] && m_pImage[0] != image) UCVOffscreen::DeleteOffscreen(m_pImage[0]);
  m_pImage[0] = image;
}

void UCImagePattern::GetPatternOffscreenSize(int *width, int *height) const {
  *width = m_pImage[0] ? m_pImage[0]->GetWidth() : 0;
  *height = m_pImage[0] ? m_pImage[0]->GetHeight() : 0;
}

// The scale is in thousandths of the full size. A level that was not built, or was too small to
// exist, also gives null.
UCVOffscreen *UCImagePattern::GetPatternSample(int scale) const {
  switch (scale) {
    case 1000: return m_pImage[0];
    case 500: return m_pImage[1];
    case 250: return m_pImage[2];
    case 125: return m_pImage[3];
    default: return nullptr;
  }
}

namespace {

// A new image of the source's depth and resolution; deleted again when Create throws.
UCVOffscreen *NewLike(const UCVOffscreen *source, int width, int height) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(source->GetBitCount());
  try {
    image->Create(ucGetVirtualMemory(), width, height, source->GetResolution());
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  return image;
}

}  // namespace

int UCImagePattern::CreateMipMapPattern() {
  UCVOffscreen *full = m_pImage[0];
  if (!full) return 0;
  // All old levels go first; otherwise a smaller tip that stops early would keep levels of the
  // previous one.
  for (int i = 1; i < 4; ++i) {
    if (m_pImage[i]) UCVOffscreen::DeleteOffscreen(m_pImage[i]);
    m_pImage[i] = nullptr;
  }
  // Each level is filtered from the one above, so the order matters. A 40 x 20 tip gives 20 x 10,
  // 10 x 5 and 5 x 2; a 4 x 40 tip stops after 1 x 10, because 4 >> 3 is 0.
  for (int i = 1; i < 4; ++i) {
    UCVOffscreen *upper = m_pImage[i - 1];
    // A tip too small for a level has none (and none below it).
    if ((full->GetWidth() >> i) == 0 || (full->GetHeight() >> i) == 0) break;
    UCVOffscreen *level = NewLike(full, full->GetWidth() >> i, full->GetHeight() >> i);
    // Stored before it is filled, so the pattern already owns the level if the reduction throws
    // and Cleanup will delete it.
    m_pImage[i] = level;
    UCVOffscreenAutoLock to(level, 1), from(upper, 0);
    level->ChangeResolutionHalf(0, 0, level->GetWidth(), level->GetHeight(), upper, 0, 0, 0);
  }
  return 1;
}

int UCImagePattern::GetPattern(PATTERNINFO &info, int width, int height, int resize) {
  // Cleared first, so a call that answers 0 leaves a null image that ReleasePattern accepts. An
  // earlier owned result must be released before info is used again, as its pointer is lost here.
  info = PATTERNINFO();
  UCVOffscreen *full = m_pImage[0];
  if (!full) return 0;
  const float fx = float(width) / float(full->GetWidth()), fy = float(height) / float(full->GetHeight());
  if (resize && (fx != 1.0f || fy != 1.0f)) {
    UCVOffscreen *sized = NewLike(full, width, height);
    try {
      UCVOffscreenAutoLock to(sized, 1), from(full, 0);
      sized->ChangeResolutionLow(0, 0, width, height, full, 0, 0, full->GetWidth(), full->GetHeight(), 0);
    } catch (...) {
      UCVOffscreen::DeleteOffscreen(sized);
      throw;
    }
    info.image = sized;
    info.owned = 1;
    return 1;
  }
  // Borrowed: owned stays 0, ReleasePattern does not delete it, and the pointer is good only while
  // the pattern keeps this image.
  info.image = full;
  return 1;
}

void UCImagePattern::ReleasePattern(PATTERNINFO &info) {
  if (info.owned && info.image) UCVOffscreen::DeleteOffscreen(info.image);
  info = PATTERNINFO();
}

// Goes through the ordinary Draw, so the pattern's current scales and angle show in the picture. A
// size of 64 enlarges a 10 x 10 tip 6.4 times, to fill the picture at scale 1.
UCVOffscreen *UCImagePattern::CreateThumbnail() {
  UCVOffscreen *thumb = UCVOffscreen::CreateOffscreen(24);
  try {
    thumb->Create(ucGetVirtualMemory(), 64, 64, 600);
    UCVOffPixelMixer mixer;
    mixer.SetDstOffscreen(thumb);
    mixer.SetColor(UCComplexColor(0xFF000000u));
    UCPixelMixerBlend blend;
    mixer.PushNode(&blend);
    const float side = static_cast<float>(std::max(thumb->GetWidth(), thumb->GetHeight()));
    Draw(nullptr, thumb, &mixer, nullptr, nullptr, UCPointD(thumb->GetWidth() / 2, thumb->GetHeight() / 2), side);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(thumb);
    throw;
  }
  return thumb;
}

int UCImagePattern::Draw(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCFastPixelMixer *,
                         UCVOffPixelMask *mask, const UCPointD &centre, float size) {
  if (!m_pImage[0]) return 0;
  PLOTPATTERN dab;
  dab.image = m_pImage[0];
  dab.x = centre.x;
  dab.y = centre.y;
  dab.xScale = m_fXScale;
  dab.yScale = m_fYScale;
  dab.angle = m_fAngle;
  // A colour image stamps 8-bit destinations by its ink density.
  if (mixer) mixer->Use8BitColorBrightness(m_pImage[0]->GetBitCount() > 8);
  // A mask object whose first entry has no image counts as no mask.
  if (mask && !mask->GetMaskInfo(0).m_pImage) mask = nullptr;
  tagRECT r{};
  // The limit is kept at 1 or more because 0 would mean the image's own size: a dab of size 0.4
  // would otherwise stamp the whole tip unreduced.
  PlotPattern(&r, dst, mixer, mask, std::max(static_cast<int>(size), 1), dab, UCRect());
  // A dab that missed comes back as (-1, -1, -1, -1), which grows to (-2, -2, 0, 0) and is clipped
  // to empty; the answer is still 1.
  GrowAndClip(out, dst, ToRect(r));
  return 1;
}

// Computes the scales, half extents and bounding box of a turned dab without drawing. A 10 x 10
// tip with limit 20 at (30, 30), scale 1 and angle 0 gets k = 2, half extents of 10 and the box
// (20, 20, 40, 40).
UCImagePattern::MAPPING UCImagePattern::GetPlotMappingParam(const PLOTPATTERN &dab, int limit) {
  MAPPING m;
  const int w = dab.image->GetWidth(), h = dab.image->GetHeight();
  m.sx = dab.xScale;
  m.sy = dab.yScale;
  if (limit >= 1) {
    // One factor for both axes keeps the proportions: a 40 x 20 tip with limit 80 gets k = 2 and
    // becomes 80 x 40.
    const double k = h >= w ? double(limit) / h : double(limit) / w;
    m.sx *= k;
    m.sy *= k;
  }
  m.u = w * m.sx / 2;
  m.v = h * m.sy / 2;
  const double c = std::cos(dab.angle), s = std::sin(dab.angle);
  // Starting from 0 keeps the centre inside the box, whatever the corners truncate to.
  int l = 0, t = 0, r = 0, b = 0;
  const double corners[4][2] = {{-m.u, -m.v}, {m.u, -m.v}, {m.u, m.v}, {-m.u, m.v}};
  for (const auto &p : corners) {
    const int x = static_cast<int>(p[0] * c - p[1] * s), y = static_cast<int>(p[0] * s + p[1] * c);
    l = std::min(l, x);
    r = std::max(r, x);
    t = std::min(t, y);
    b = std::max(b, y);
  }
  // A tiny dab can have all its corners truncate to 0; widening by one keeps the box from being
  // empty, which would count as not drawn.
  if (r == l) ++r;
  if (b == t) ++b;
  const int cx = static_cast<int>(dab.x), cy = static_cast<int>(dab.y);
  m.box = UCRect(l + cx, t + cy, r + cx, b + cy);
  m.sinA = std::sin(2 * kPi - dab.angle);
  m.cosA = std::cos(2 * kPi - dab.angle);
  return m;
}

int UCImagePattern::PlotPattern(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask,
                                int limit, const PLOTPATTERN &dab, const UCRect &clip) {
  *out = tagRECT{-1, -1, -1, -1};
  const MAPPING m = GetPlotMappingParam(dab, limit);
  UCRect box = m.box;
  const UCRect whole = dst->GetRect();
  if (!box.IntersectRect(&box, &whole)) return 0;
  // An empty clip means no clip, as Draw passes it.
  if (!clip.IsRectEmpty() && !box.IntersectRect(&box, &clip)) return 0;
  {
    UCVOffscreenAutoLock to(dst, 1), from(dab.image, 0);
    const bool mono = dst->GetBitCount() < 8;
    // Any weight sets a pixel of a bilevel image while the dab is mapped.
    if (mono) dst->SetMonoTransThreshold(0);
    try {
      UCTextureMap(mixer, mask).Texmap(dst, static_cast<int>(dab.x), static_cast<int>(dab.y), dab.angle, m.sx, m.sy,
                                       dab.image);
    } catch (...) {
      // A failed dab keeps what it drew; the stroke goes on.
    }
    // Reached after a failed dab too, since the handler above swallows the exception; otherwise
    // later drawing would run with a threshold of 0.
    if (mono) dst->SetMonoTransThreshold(127);
  }
  *out = box;
  return box.IsRectEmpty() ? 0 : 1;
}

// Builds a quadrilateral whose ends are centred on start and end, each as wide as the X scale
// times that end's scale and lying along its angle, then maps a band of the image onto it.
// Neighbouring segments join without a gap when they share the end point, scale, angle and row.
int UCImagePattern::DrawBendedPattern(tagRECT *out, UCVOffscreen *dst, UCVOffPixelMixer *mixer, UCVOffPixelMask *mask,
                                      const UCPointD &start, float startScale, double startAngle, const UCPointD &end,
                                      float endScale, double endAngle, int orientation, double startRow,
                                      double endRow) {
  UCVOffscreen *image = m_pImage[0];
  if (!image) return 0;
  const double g = m_fXScale;
  const double h1 = g / 2 * startScale, h2 = g / 2 * endScale;
  const double c1 = std::cos(startAngle) * h1, s1 = std::sin(startAngle) * h1;
  const double c2 = std::cos(endAngle) * h2, s2 = std::sin(endAngle) * h2;
  // Corners go round the shape: both at the start, then both at the end in reverse, so the edges
  // do not cross. Each row of T below belongs to the corner with the same index.
  const double P[4][2] = {
      {start.x + c1, start.y + s1}, {start.x - c1, start.y - s1}, {end.x - c2, end.y - s2}, {end.x + c2, end.y + s2}};
  const double W = image->GetWidth(), H = image->GetHeight(), e = startRow, f = endRow;
  double T[4][2];
  // The orientation picks which image side leads along the stroke. Cases 1 and 3 run along
  // columns, from the left and from the right; 2 runs up from the bottom row, and any other value
  // down from the top. With H = 20, rows 0 to 5 in case 2 read from 20 to 15.
  switch (orientation) {
    case 1: {
      const double t[4][2] = {{e, H}, {e, 0}, {f, 0}, {f, H}};
      std::copy(&t[0][0], &t[0][0] + 8, &T[0][0]);
      break;
    }
    case 2: {
      const double t[4][2] = {{W, H - e}, {0, H - e}, {0, H - f}, {W, H - f}};
      std::copy(&t[0][0], &t[0][0] + 8, &T[0][0]);
      break;
    }
    case 3: {
      const double t[4][2] = {{W - e, 0}, {W - e, H}, {W - f, H}, {W - f, 0}};
      std::copy(&t[0][0], &t[0][0] + 8, &T[0][0]);
      break;
    }
    default: {
      const double t[4][2] = {{0, e}, {W, e}, {W, f}, {0, f}};
      std::copy(&t[0][0], &t[0][0] + 8, &T[0][0]);
      break;
    }
  }
  UCTexMapVertex v;
  for (int i = 0; i < 4; ++i) v.Add(P[i][0], P[i][1], T[i][0], T[i][1]);
  {
    UCVOffscreenAutoLock to(dst, 1), from(image, 0);
    const bool mono = dst->GetBitCount() < 8;
    if (mono) dst->SetMonoTransThreshold(0);
    try {
      UCTextureMap(mixer, mask).Texmap(dst, image, &v, 1);
    } catch (...) {
      // This exception travels on to the caller, unlike in PlotPattern, so the threshold has to be
      // put back here as well.
      if (mono) dst->SetMonoTransThreshold(127);
      throw;
    }
    if (mono) dst->SetMonoTransThreshold(127);
  }
  double l = P[0][0], t = P[0][1], r = l, b = t;
  for (const auto &p : P) {
    l = std::min(l, p[0]);
    r = std::max(r, p[0]);
    t = std::min(t, p[1]);
    b = std::max(b, p[1]);
  }
  // Adding 2 after truncation puts the exclusive edge past the last touched pixel: 20.7 becomes
  // 22. The rectangle is not clipped to the destination.
  if (out) *out = tagRECT{static_cast<LONG>(l), static_cast<LONG>(t), static_cast<LONG>(r) + 2, static_cast<LONG>(b) + 2};
  return 1;
}
