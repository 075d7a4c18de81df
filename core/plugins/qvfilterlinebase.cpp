// What the focus-line and speed-line filters share: colour, random generator, runs, pointer handling,
// the width profile and the drawing pen.
#include <algorithm>
#include <cmath>

#include "common/image/ucvoffscreen.h"
#include "common/window/uccursor.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/legacy/qvvectordraw.h"
#include "core/plugins/qvfilterlines.h"
#include "core/plugins/qvfilteroversampling.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

// ---- colour and random values

int QVFilterLineBase::GetColor() const {
  // A layer with a bit count of 2 takes the index as it stands. Otherwise 1 and 4, the white
  // choices, fold into 0 and 3, 2 stays, and an unknown index becomes 0.
  const int32_t index = const_cast<QVFilterLineBase *>(this)->ColorIndex();
  const QVBitmapLayer *layer = GetLayer();
  if (layer && layer->GetBitCount() == 2) return index;
  return index == 2 ? 2 : index == 3 || index == 4 ? 3 : 0;
}

void QVFilterLineBase::SetColor(int32_t index) {
  ColorIndex() = index;
  SetModify(1);
}

int QVFilterLineBase::CanUseWhite() const {
  const QVBitmapLayer *layer = GetLayer();
  return layer && layer->GetBitCount() == 2 ? 1 : 0;
}

void QVFilterLineBase::DefaultRandomize() {
  SetRandomBase(m_random);
  SetModify(1);
}

int32_t QVFilterLineBase::ScalarMMToVector(double mm) {
  const double v = std::trunc(mm / 25.4 * QVVECTOR_UNITS_PER_INCH);
  return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
}

int32_t QVFilterLineBase::ScalarPXToVector(double pixels, double resolution) {
  if (resolution <= 0) return 0;
  const double v = std::trunc(pixels / resolution * QVVECTOR_UNITS_PER_INCH);
  return std::isfinite(v) ? static_cast<int32_t>(std::clamp(v, -2e9, 2e9)) : 0;
}

// The offset counts in new pixels and is added after scaling: going from 300 to 600, x 100 with
// offset 10 becomes 210.
void QVFilterLineBase::ChangeResolution(double newResolution, double oldResolution, UCPoint offset) {
  if (oldResolution == 0) return;
  UCPoint &c = Centre();
  c = UCPoint(static_cast<int>(std::trunc(newResolution / oldResolution * c.x + offset.x)),
              static_cast<int>(std::trunc(newResolution / oldResolution * c.y + offset.y)));
}

void QVFilterLineBase::DoFilter(int quick) {
  CountRender();
  SetClearLayerFlag(ClearLayerParameter());
  RecoverLayer();
  // A quick run at render level 3 stops after RecoverLayer and draws no lines.
  if (quick && GetRenderLevel() == 3) return;
  Render(quick);
}

// ---- the lag tools' pointer

int QVFilterLineBase::LButtonDown(const UCPoint &pt, QVPageView *view) {
  if (!TakesPointer()) return 0;
  if (!MayDrag()) return 1;
  // A second press during a drag counts as a move, so the anchor and the saved table survive it.
  if (m_dragging) return LButtonMove(pt, view);
  m_anchor = m_last = pt;
  m_dragging = 1;
  m_shift = ulGetKeyState(VK_SHIFT);
  // Must come before DoLineLagTool changes the table; a tool 4 drag computes from this copy on
  // each move.
  m_savedLag = LagTable();
  // Drag ignores a pointer that hasn't moved, so a plain click has to set its entry here.
  if (m_tool == 3) DoLineLagTool(pt, pt, view);
  return 1;
}

int QVFilterLineBase::LButtonMove(const UCPoint &pt, QVPageView *view) {
  if (!TakesPointer()) return 0;
  if (m_dragging) Drag(pt, view);
  return 1;
}

int QVFilterLineBase::LButtonUp(const UCPoint &pt, QVPageView *view) {
  if (!TakesPointer()) return 0;
  if (m_dragging) {
    // Moves change only the table; the filter runs on release, once the final position is applied.
    Drag(pt, view);
    m_dragging = 0;
    SetModify(1);
    UCWaitCursor wait;
    DoFilter(1);
  }
  return 1;
}

void QVFilterLineBase::Drag(const UCPoint &pt, QVPageView *view) {
  if (pt.x == m_last.x && pt.y == m_last.y) return;
  if (m_tool == 3) {
    const int shift = ulGetKeyState(VK_SHIFT);
    // Shift pressed in mid-stroke starts a straight edge at the last position. The freehand part
    // so far is saved as the base that each further move returns to.
    if (shift != m_shift && shift) {
      m_savedLag = LagTable();
      m_anchor = m_last;
    }
    m_shift = shift;
    if (shift) {
      // A straight edge from where Shift went down.
      LagTable() = m_savedLag;
      DoLineLagTool(m_anchor, pt, view);
    } else {
      DoLineLagTool(m_last, pt, view);
    }
  } else if (m_tool == 4) {
    DoTransLineLagTool(m_anchor, pt, view);
  }
  m_last = pt;
}

// ---- width profile

namespace {

// Quarter sine from 0 at k 0 to 1 at k 8. The integer division works in whole degrees: k 1 is 11
// degrees, about 0.19; k 4 is 45, about 0.71.
float RisingScale(int k) { return static_cast<float>(std::sin((k * 90 / 8) * M_PI / 180.0)); }

}  // namespace

// Fixes the number and scale of the samples; Place later fills in the distances. A tapered end has
// nine samples and a plain end one, so the list holds at least two and callers may use front().
QVFilterLineProfile::QVFilterLineProfile(int useIn, int useOut, int32_t inRate, int32_t outRate)
    : m_in(useIn ? 1 : 0), m_out(useOut ? 1 : 0), m_inRate(inRate / 100.0), m_outRate(outRate / 100.0) {
  const auto sample = [](float scale) { return _VVPRESSURE{scale, 1.0f, 0, 0}; };
  if (m_in) {
    for (int k = 0; k <= 8; ++k) m_samples.push_back(sample(RisingScale(k)));
  } else if (m_out) {
    m_samples.push_back(sample(1.0f));
  }
  if (m_out) {
    for (int k = 8; k >= 0; --k) m_samples.push_back(sample(RisingScale(k)));
  } else if (m_in) {
    m_samples.push_back(sample(1.0f));
  }
  if (!m_in && !m_out) m_samples = {sample(1.0f), sample(1.0f)};
}

// Walks the samples in the constructor's order, so the two must change together. Length 200 with
// both rates at 25 puts the rise at 0 to 50 in steps of 6.25 and the fall at 150 to 200.
const std::vector<_VVPRESSURE> &QVFilterLineProfile::Place(double L) {
  size_t i = 0;
  if (m_in) {
    for (int k = 0; k <= 8; ++k) m_samples[i++].distance = static_cast<float>(m_inRate * L * k / 8);
  } else if (m_out) {
    m_samples[i++].distance = 0;
  }
  if (m_out) {
    for (int k = 0; k <= 8; ++k) m_samples[i++].distance = static_cast<float>(L - m_outRate * L + m_outRate * L * k / 8);
  } else if (m_in) {
    m_samples[i++].distance = static_cast<float>(L);
  }
  if (!m_in && !m_out) {
    m_samples[0].distance = 0;
    m_samples[1].distance = static_cast<float>(L);
  }
  return m_samples;
}

// Both halves get a sample at the cut with the interpolated scale, so the width matches at the
// join; after is measured from the cut. Scale 1 at 0 and 0 at 100, cut at 25, gives 0.75.
void QVFilterLineProfile::Split(const std::vector<_VVPRESSURE> &samples, double at, std::vector<_VVPRESSURE> &before,
                                std::vector<_VVPRESSURE> &after) {
  before.clear();
  after.clear();
  size_t i = 0;
  while (i < samples.size() && samples[i].distance < at) before.push_back(samples[i++]);
  _VVPRESSURE cut = i < samples.size() ? samples[i] : samples.empty() ? _VVPRESSURE{1, 1, 0, 0} : samples.back();
  if (i > 0 && i < samples.size()) {
    const _VVPRESSURE &a = samples[i - 1], &b = samples[i];
    const double span = b.distance - a.distance;
    const double t = span > 0 ? (at - a.distance) / span : 0;
    cut.scale = static_cast<float>(a.scale + t * (b.scale - a.scale));
  }
  cut.distance = static_cast<float>(at);
  before.push_back(cut);
  cut.distance = 0;
  after.push_back(cut);
  for (; i < samples.size(); ++i) {
    _VVPRESSURE s = samples[i];
    s.distance = static_cast<float>(s.distance - at);
    // A sample exactly on the cut is dropped, as the cut sample already stands for it.
    if (s.distance > 0) after.push_back(s);
  }
}

// ---- the pen

struct QVFilterLinePen::Impl {
  Impl(QVFilterLineBase &f, int colourIndex, int enable, uint32_t fullColour)
      : filter(f), over(&f, colourIndex, enable, fullColour) {}
  // Held by reference, so the filter must outlive the pen.
  QVFilterLineBase &filter;
  QVFilterOverSampling over;
  QVVectorDataBase db;
  QVVectorDraw draw;
  tagRECT clip{};
};

QVFilterLinePen::QVFilterLinePen(QVFilterLineBase &filter, int colourIndex, int overSampling, int quick,
                                 uint32_t fullColour)
    : m_impl(new Impl(filter, colourIndex, overSampling && !quick, fullColour)) {
  QVBitmapLayer *layer = filter.GetLayer();
  if (!layer || !layer->GetOffscreenImage()) return;
  const int bits = layer->GetBitCount();
  uint32_t fill = 0;
  bool fills = false;
  // Oversampled lines are drawn black whatever the colour; the colour choice went to over, which
  // Finish composites.
  if (m_impl->over.GetFactor() >= 2) {
    m_colour = 0xFF000000u;
  } else {
    switch (filter.GetColor()) {
      case 0: m_colour = bits == 32 ? fullColour : 0xFF000000u; break;
      case 1: m_colour = 0xFFFFFFFFu; break;
      case 2: m_colour = 0; break;
      // Cases 3 and 4 invert the picture: the page is filled and the lines are erased out of it.
      case 3: m_colour = 0, fills = true, fill = bits == 32 ? fullColour : 0xFF000000u; break;
      case 4: m_colour = 0, fills = true, fill = 0xFFFFFFFFu; break;
      default: m_colour = 0xFF000000u; break;
    }
  }
  // The colour word 0 draws transparent lines: the engine erases.
  m_flags = QVVDRAW_PRES_SIZE | (m_colour == 0 ? QVVDRAW_ERASE : 0);
  const UCRect clip = filter.PageToLayer(filter.GetPageRect());
  const tagRECT r{clip.left, clip.top, clip.right, clip.bottom};
  m_impl->clip = r;
  // The fill waits until drawing has begun, so a failed start doesn't leave a filled page without
  // lines. It must also precede the first Draw, or it would cover the erased lines.
  if (!m_impl->draw.BeginDraw(layer, &m_impl->db, filter.GetSelectArea(), &r)) return;
  m_began = 1;
  if (fills) layer->GetOffscreenImage()->RectFill(clip, 0, fill);
}

// Doesn't end the drawing; the pen's user has to call Finish, as RenderConcentrateLine does after
// its loop.
QVFilterLinePen::~QVFilterLinePen() { delete m_impl; }

QVBitmapLayer *QVFilterLinePen::GetLayer() const { return m_impl->filter.GetLayer(); }

bool QVFilterLinePen::Draw(const tagPOINT &p0, const tagPOINT &p1, const tagPOINT &p2, float length,
                           const std::vector<_VVPRESSURE> &samples, const _VPENHEAD &head) {
  if (!m_began) return false;
  // The curve stays inside the box of its three points; a line whose box, grown by the pen head, misses
  // the layer is not traced at all: a dense fan reaches far past a small layer with most of its lines.
  tagPOINT a{}, b{}, c{}, origin{}, reach{};
  m_impl->draw.PosVectorToLayer(p0, a);
  m_impl->draw.PosVectorToLayer(p1, b);
  m_impl->draw.PosVectorToLayer(p2, c);
  const float size = std::isfinite(head.GetSize()) ? std::fabs(head.GetSize()) : 0;
  m_impl->draw.PosVectorToLayer(tagPOINT{0, 0}, origin);
  // Subtracting the mapped origin cancels any shift in the mapping and leaves the head size in
  // layer pixels. The 1e9 limit keeps the cast in range.
  m_impl->draw.PosVectorToLayer(tagPOINT{static_cast<LONG>(std::min(size, 1e9f)) + 1, 0}, reach);
  float scale = 1;
  for (const _VVPRESSURE &s : samples) scale = std::max(scale, std::fabs(s.scale));
  // A head mapped to 10 pixels at scale 1 gives a margin of (10 + 2) * 2 + 2 = 26 pixels.
  const double grow = (std::fabs(double(reach.x) - origin.x) + 2) * 2 * std::min(scale, 16.0f) + 2;
  const tagRECT &clip = m_impl->clip;
  if (std::max({a.x, b.x, c.x}) + grow < clip.left || std::min({a.x, b.x, c.x}) - grow >= clip.right ||
      std::max({a.y, b.y, c.y}) + grow < clip.top || std::min({a.y, b.y, c.y}) - grow >= clip.bottom)
    return false;
  _VCURVE curve{};
  curve.start = p0;
  curve.control = p1;
  curve.end = p2;
  curve.length = length;
  curve.firstPres = 0;
  curve.presCount = static_cast<int32_t>(samples.size());
  curve.endIndex = curve.presCount - 1;
  tagRECT changed{};
  m_impl->draw.DrawPenHeadCurve(curve, samples.data(), head, m_colour, m_flags, changed);
  return true;
}

// Drawing ends before the composite step, which runs even if drawing never began. A second call
// skips EndDraw but still reaches Composite.
void QVFilterLinePen::Finish() {
  if (m_began) m_impl->draw.EndDraw();
  m_began = 0;
  m_impl->over.Composite();
}
