/*
 * Holds, stores and draws the three older ruler kinds in one class, with the layer type choosing
 * what is drawn. Create fills the records in ruler units, and WriteSelf and ReadSelf carry them in
 * one section after the base layer's data. BitmapRender works out the colours, leaves them in
 * m_colours and either draws the focus or parallel lines itself or passes on to RenderPerspective.
 * Stored points go through ToView to become window positions, while the parallel kind uses the
 * angle alone and is centred on the view.
 */
#include "core/frames/qvrulervanishlayer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerguide_p.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/render/qvbitmap.h"

namespace {
constexpr double kRad = std::numbers::pi / 180.0;

// The constructor makes the layer modifiable, so the factory has to take that back. A layer built
// directly, without the factory, stays modifiable.
QVLayer *MakeOlderRulerLayer() {
  auto *layer = new QVRulerVanishLayer;
  layer->SetModifiable(0);
  return layer;
}

// Initialising this array is what registers the kinds. One factory serves all three and is not
// told the kind, so a new layer is of the perspective type until something sets another.
const QVLayerMaker kOlder[] = {qvRegisterLayerClass(QVRulerVanishLayer::kPerspective, MakeOlderRulerLayer),
                               qvRegisterLayerClass(QVRulerVanishLayer::kConcentrate, MakeOlderRulerLayer),
                               qvRegisterLayerClass(QVRulerVanishLayer::kParallel, MakeOlderRulerLayer)};

double Ang(const UCPointD &v) { return std::atan2(v.y, v.x) / kRad; }

void Segment(QVBitmap *bitmap, double x0, double y0, double x1, double y1, uint32_t colour) {
  bitmap->DrawSegment(static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1), 1, colour,
                      1);
}
}  // namespace

QVRulerVanishLayer::QVRulerVanishLayer() {
  SetLayerType(kPerspective);
  SetDrawable(1);
  SetVisibility(1);
  SetPrintability(3);
  Colorize(1);
  SetModifiable(1);
  SetCommonLayer(1);
  SetSpecialAttribute(0);
  SetSpecialLanguage(0);
  SetSpecialLanguageIndex(0);
  SetSpecialTextLinkIndex(0);
  SetLumoraAttribute(0xFFFFFFFFu);
}

QVRulerVanishLayer::~QVRulerVanishLayer() = default;

void QVRulerVanishLayer::GetVanishPointInfo(_VANISHPOINTINFO &out, int i) const {
  const _VANISHPOINTINFO &p = m_points[i];
  out.position = p.position;
  out.vanishType = p.vanishType;
  out.selected = p.selected;
  out.snap = p.snap;
  out.throughPoints = p.throughPoints;
}

int32_t QVRulerVanishLayer::GetSnapPointCount() const {
  int32_t n = 0;
  for (const _VANISHPOINTINFO &p : m_points) n += p.snap == 1;
  return n;
}

// Without page information the size counts as 0 and the points gather round the origin. An unknown
// kind leaves the perspective type with its records unfilled. Through points are appended, so a
// second call on the same perspective layer would double them.
void QVRulerVanishLayer::Create(uint32_t kind, UCString name) {
  SetResolution(qvguide::kRulerResolution);
  SetLayerType(kPerspective);
  SetName(name);
  SetOffset(UCPoint(0, 0));
  const QVPageInfo *page = GetPageInfo();
  const double w = page ? page->GetWidth().GetAsPixel(qvguide::kRulerResolution) : 0;
  const double h = page ? page->GetHeight().GetAsPixel(qvguide::kRulerResolution) : 0;
  m_centre.point = UCPointD(w * 0.5, h * 0.5);
  m_centre.selected = 0;
  const double cx = m_centre.point.x, cy = m_centre.point.y;
  if (kind == kPerspective) {
    const UCPointD positions[3] = {UCPointD(cx, 0), UCPointD(0, cy), UCPointD(w, cy)};
    const UCPointD through[3][2] = {{UCPointD(cx - 9600, cy), UCPointD(cx + 9600, cy)},
                                    {UCPointD(cx, cy + 9600), UCPointD(cx, cy + 19200)},
                                    {UCPointD(cx, cy + 9600), UCPointD(cx, cy + 19200)}};
    for (int i = 0; i < 3; ++i) {
      _VANISHPOINTINFO &p = m_points[i];
      p.position = positions[i];
      p.vanishType = 0;
      p.selected = 0;
      p.snap = 1;
      for (const UCPointD &t : through[i]) p.throughPoints.push_back({t, 0});
    }
    m_angle = 0;
  } else if (kind == kConcentrate || kind == kParallel) {
    SetLayerType(kind);
    m_angle = 0;
  }
}

// The field order must match ReadSelf. The centre takes 20 bytes, each record 32 plus 20 for each
// through point, and the angle 8.
void QVRulerVanishLayer::WriteSelf(UCArchive &ar) {
  QVRulerLayer::WriteSelf(ar);
  ar.BeginSection();
  ar << m_centre.selected << m_centre.point.x << m_centre.point.y;
  for (const _VANISHPOINTINFO &p : m_points) {
    ar << p.selected << p.snap << p.position.x << p.position.y << p.vanishType
       << static_cast<int32_t>(p.throughPoints.size());
    for (const _THROUGHPOINTINFO &t : p.throughPoints) ar << t.selected << t.point.x << t.point.y;
  }
  ar << m_angle;
  ar.EndSection();
}

void QVRulerVanishLayer::ReadSelf(UCArchive &ar) {
  QVRulerLayer::ReadSelf(ar);
  ar.BeginSection();
  _THROUGHPOINTINFO centre;
  ar >> centre.selected >> centre.point.x >> centre.point.y;
  _VANISHPOINTINFO points[3];
  // The new records start with the through points the layer already has, so those read from the
  // archive are appended to them.
  for (int i = 0; i < 3; ++i) points[i].throughPoints = m_points[i].throughPoints;
  constexpr uint32_t kThroughBytes = 4 + 8 + 8;
  for (_VANISHPOINTINFO &p : points) {
    int32_t n = 0;
    ar >> p.selected >> p.snap >> p.position.x >> p.position.y >> p.vanishType >> n;
    // The count is checked against the bytes left before anything is read, so a damaged file
    // cannot drive a huge loop. The product is taken in 64 bits because 20 times a large count
    // would wrap in 32.
    if (n < 0 || static_cast<uint64_t>(n) * kThroughBytes > ar.GetRemainingSectionSize())
      ucThrowError(UC_ERR_FILE_FORMAT);
    for (int32_t k = 0; k < n; ++k) {
      _THROUGHPOINTINFO t;
      ar >> t.selected >> t.point.x >> t.point.y;
      p.throughPoints.push_back(t);
    }
  }
  double angle = 0;
  ar >> angle;
  ar.EndSection();
  // The members are set only once the whole section has been read, so an error thrown earlier
  // leaves the centre, records and angle as they were.
  m_centre = centre;
  for (int i = 0; i < 3; ++i) m_points[i] = std::move(points[i]);
  m_angle = angle;
}

// Goes from the layer's resolution to the page's base resolution before the view maps the point:
// 38400 at 9600 becomes 2400 on a 600 dpi page. Either resolution falls back on the ruler's when
// it is not available.
UCPointD QVRulerVanishLayer::ToView(QVPageView *view, const UCPointD &p) const {
  const QVPageDocument *page = view->GetPageDocument();
  const double r = page ? page->GetBaseResolution() : qvguide::kRulerResolution;
  const double q = GetResolution() > 0 ? GetResolution() : qvguide::kRulerResolution;
  UCPointD out;
  view->PageToWindowPointD(out, p.x * r / q, p.y * r / q);
  return out;
}

// Draws a cross reaching 5 pixels each way. The offsets are added after the mapping to the view,
// so its size does not follow the zoom.
void QVRulerVanishLayer::DrawPoint(QVBitmap *bitmap, QVPageView *view, const UCPointD &p, uint32_t colour) {
  const UCPointD v = ToView(view, p);
  bitmap->DrawSegment(static_cast<int>(v.x), static_cast<int>(v.y - 5), static_cast<int>(v.x),
                      static_cast<int>(v.y + 5), 2, colour, 1);
  bitmap->DrawSegment(static_cast<int>(v.x - 5), static_cast<int>(v.y), static_cast<int>(v.x + 5),
                      static_cast<int>(v.y), 2, colour, 1);
}

void QVRulerVanishLayer::BitmapRender(QVBitmap *bitmap, QVPageView *view, const UCRect &) {
  if (!bitmap || !view || IsVisibility() == 0 || view->IsRulerSuppressed()) return;
  uint32_t alpha = static_cast<uint32_t>(std::clamp(GetTransparency(0), 0, 255));
  const uint32_t kind = GetLayerType();
  const int snapping = GetSnapPointCount();
  // Points that do not snap are drawn at half strength in either case. With alpha 255 and some
  // point snapping, noSnap halves it to 127; with none snapping, it is halved here and noSnap
  // takes it as it is.
  if (kind == kPerspective && snapping == 0) alpha /= 2;
  const uint32_t main = qvguide::Word(alpha, GetMainColor());
  const uint32_t selected = qvguide::Word(alpha, 0x0000FFu);
  const uint32_t noSnap = qvguide::Word(snapping > 0 ? alpha / 2 : alpha, 0xC00000u);
  m_colours[0] = main;
  m_colours[1] = selected;
  m_colours[2] = noSnap;
  UCPoint o;
  view->GetPageOriginAt(o, GetResolution(), 0);
  const UCPointD origin(o.x, o.y);
  if (kind == kPerspective) {
    RenderPerspective(bitmap, view, origin);
  } else if (kind == kConcentrate) {
    const UCPointD c = ToView(view, m_centre.point - origin);
    for (int k = 0; k < 16; ++k) {
      // The division is in whole numbers, so the spokes stand at 0, 22, 45, 67 and so on rather
      // than at exact steps of 22.5.
      const double a = static_cast<int>(360 * k / 16) * kRad;
      const double len = k % 2 == 0 ? 25 : 20;
      Segment(bitmap, c.x + 10 * std::sin(a), c.y + 10 * std::cos(a), c.x + len * std::sin(a), c.y + len * std::cos(a),
              main);
    }
  } else if (kind == kParallel) {
    UCRect rv;
    view->GetViewRect(rv, 1);
    const UCPoint pc = rv.CenterPoint();
    const double m = std::max(rv.Width(), rv.Height()) / 2;
    const double r = view->GetRotate();
    const int h = view->GetReverseH(), v = view->GetReverseV();
    // Mirroring the view turns the lines as well. For an angle of 30 and no rotation, a horizontal
    // flip gives 150, a vertical one -30, and both together 210.
    double a = r + m_angle;
    if (h && !v) a = r + (180 - m_angle);
    if (!h && v) a = r - m_angle;
    if (h && v) a = r + m_angle + 180;
    const double c = std::cos(a * kRad), s = std::sin(a * kRad);
    const UCPointD through[3] = {UCPointD(pc.x - 10 * s, pc.y + 10 * c), UCPointD(pc.x, pc.y),
                                 UCPointD(pc.x + 10 * s, pc.y - 10 * c)};
    for (const UCPointD &p : through) {
      // Steps along the axis the line follows more closely, so the divisor is never near zero: a
      // level line would divide by s = 0 in the second form, an upright one by c = 0 in the first.
      if (std::fabs(s) < std::fabs(c))
        Segment(bitmap, p.x - m, p.y - s * m / c, p.x + m, p.y + s * m / c, main);
      else
        Segment(bitmap, p.x - c * m / s, p.y - m, p.x + c * m / s, p.y + m, main);
    }
  }
}

void QVRulerVanishLayer::RenderPerspective(QVBitmap *bitmap, QVPageView *view, const UCPointD &origin) {
  const uint32_t main = m_colours[0], selected = m_colours[1], noSnap = m_colours[2];
  UCRect rv;
  view->GetViewRect(rv, 1);
  const double longest = 2.0 * std::max(rv.Width(), rv.Height());
  for (const _VANISHPOINTINFO &p : m_points) {
    const uint32_t own = p.snap == 0 ? noSnap : main;
    const UCPointD v = ToView(view, p.position - origin);
    auto colourOf = [&](const _THROUGHPOINTINFO &t) { return t.selected == 1 ? selected : own; };
    if (p.vanishType == 0) {
      for (const _THROUGHPOINTINFO &t : p.throughPoints) {
        UCPointD a = v, b = ToView(view, t.point - origin);
        QVRulerObject::ThroughSegmentPoint(a, b, rv);
        Segment(bitmap, a.x, a.y, b.x, b.y, colourOf(t));
      }
    } else if (!p.throughPoints.empty()) {
      // The first through point fixes the direction for the whole record; the others only shift
      // that line sideways.
      const UCPointD t0 = ToView(view, p.throughPoints[0].point - origin);
      const double theta = qvguide::Normalised(Ang(v - t0));
      const double c = std::cos(theta * kRad), s = std::sin(theta * kRad);
      Segment(bitmap, v.x, v.y, v.x - longest * c, v.y - longest * s, colourOf(p.throughPoints[0]));
      for (size_t j = 1; j < p.throughPoints.size(); ++j) {
        const UCPointD tj = ToView(view, p.throughPoints[j].point - origin);
        // Here e is the signed distance of the through point from the first line. With v at (0,
        // 0), the first point at (-100, 0) and this one at (-50, 30), theta is 0, phi about 121
        // and e = 58.3 * cos(phi) = -30, so the shift (e * s, -e * c) is (0, 30) and the line
        // passes through the point.
        const double phi = qvguide::Normalised(90 - (Ang(v - tj) - theta));
        const int whole = static_cast<int>(phi);
        // Near 90 or 270 the cosine is close to 0: the point lies on the first line, which is
        // already drawn.
        if (whole == 90 || whole == 270) continue;
        const double e = std::hypot(tj.x - v.x, tj.y - v.y) * std::cos(phi * kRad);
        Segment(bitmap, v.x + e * s, v.y - e * c, v.x - longest * c + e * s, v.y - longest * s - e * c,
                colourOf(p.throughPoints[j]));
      }
    }
  }
  // The crosses get a loop of their own so that they are drawn after the lines of all three
  // records.
  for (const _VANISHPOINTINFO &p : m_points) {
    const uint32_t own = p.snap == 0 ? noSnap : main;
    DrawPoint(bitmap, view, p.position - origin, p.selected == 1 ? selected : own);
    for (const _THROUGHPOINTINFO &t : p.throughPoints)
      DrawPoint(bitmap, view, t.point - origin, t.selected == 1 ? selected : own);
  }
}
