/*
 * Turns the pen events of one gesture into calls on a stroke sampler that draws into the scratch
 * layer. Start settles the snap mode, the flicker filter and the sampling values, and these hold
 * for the gesture unless Track leaves a snapping aid on the way. Track passes each position
 * through the snap object, converts it to scratch units and sends it, while Finish sends the
 * closing point and keeps the end for the next Shift line. While a vanishing ruler has no
 * direction yet, points wait in the snap's cache, and ReplayCachedPoints later feeds them back
 * through Track. Start must therefore come before Track, and Finish last.
 */
#include "app/tools/penop.h"

#include <cmath>
#include <utility>
#include <vector>

#include "app/tools/brushcurve.h"
#include "app/tools/toolevent.h"
#include "app/view/pageview.h"
#include "common/geometry/ulnumber.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvvectorv4layer.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winmsg.h"

namespace {
// The upper 16 bits of a selector's flags tell what drives it; a selector with none of them set
// counts as absent.
constexpr uint32_t kKinds = 0xFFFF0000u;
CPenOp *const *g_pens = nullptr;

int IsSet(const CBrushControlParam *s) { return s && (s->m_flags & kKinds) != 0; }
int Has(const CBrushControlParam *s, uint32_t kind) { return s && (s->m_flags & kind) != 0; }
}  // namespace

void SetPenOps(CPenOp *const *pens) { g_pens = pens; }
// Gives null before SetPenOps has been called and for a copy outside 0 to 11, so callers must test
// the result.
CPenOp *GetPenOp(int copy) {
  return g_pens && copy >= 0 && copy < CPenOp::kCopies ? g_pens[copy] : nullptr;
}
CSnap *GetSharedSnap() {
  CPenOp *first = GetPenOp(0);
  return first ? &first->GetSnap() : nullptr;
}

CPenOp::CPenOp() = default;
CPenOp::~CPenOp() = default;

// Within a selector the first matching kind wins. A width selector driven by some other kind
// leaves size at 1 and does not fall back to the raw pressure, which counts only when no kind is
// set. Random kinds draw anew on each call, so two calls for one packet can differ.
void CPenOp::Inputs(const QVDPacket &packet, float &size, float &angle, float &rate) const {
  size = 1;
  if (IsSet(m_width)) {
    if (Has(m_width, CBrushControlParam::kPressure))
      size = float(MapPressure(packet));
    else if (Has(m_width, CBrushControlParam::kTilt))
      size = float(MapTilt(packet));
    else if (Has(m_width, CBrushControlParam::kRandom))
      size = float(ulGetRand());
  } else if (m_pressureWidth) {
    size = float(packet.pressure);
  }
  angle = 0;
  if (Has(m_angle, CBrushControlParam::kAzimuth))
    angle = float(packet.tiltDirection);
  else if (Has(m_angle, CBrushControlParam::kRotation))
    angle = float(packet.rotation);
  else if (Has(m_angle, CBrushControlParam::kRandom))
    angle = float(ulGetRand() * 360.0);
  rate = 1;
  if (Has(m_rate, CBrushControlParam::kTilt))
    rate = float(MapTilt(packet));
  else if (Has(m_rate, CBrushControlParam::kRandom))
    rate = float(ulGetRand());
}

// The symmetry transform works on page positions, so it must come before the conversion to layer
// pixels. The factor 16 comes last: 100.5 layer pixels become 1608. Without a view, page and layer
// pixels are taken as equal.
UCPoint CPenOp::ToScratch(const UCPointD &page, int copy) const {
  const UCPointD p = copy >= 1 ? CSnapSymmetry::Get().TransformPointD(page, copy) : page;
  UCPointD l = p;
  if (m_view && m_scratch) m_view->PageToLayerPointD(l, p.x, p.y, m_scratch);
  return UCPoint(int32_t(std::lround(l.x * 16)), int32_t(std::lround(l.y * 16)));
}

void CPenOp::Start(TOOL_EVENT &event, const PEN_STROKE_PARAM &param, int copy, int shiftLine, int strokeBegin,
                   UCRect *straightRect, QVVStroke **straightStroke) {
  // Kept before m_target is overwritten, because the Shift line below is drawn only when both
  // strokes have the same target.
  QVLayer *previous = m_target;
  m_view = event.view;
  m_target = param.targetLayer;
  m_scratch = param.scratch ? param.scratch->GetLineLayer(copy) : nullptr;
  // A missing view or a scale of zero counts as 1, which keeps the divisions below valid.
  const double scale = m_view && m_view->GetScale() > 0 ? m_view->GetScale() : 1.0;

  m_width = param.widthSelector;
  m_rate = param.rateSelector;
  m_angle = param.angleSelector;
  m_pressureWidth = param.pressureWidth;
  float size, angle, rate;
  Inputs(event.packet, size, angle, rate);

  // noSnap drops only these base flags. The vector magnet is added afterwards and so survives it;
  // its distance goes from screen to page pixels, 12 at scale 2 giving 6.
  int flags = param.noSnap ? 0 : 0x31;
  int magnet = 0;
  if (param.magnetDistance && m_target && m_target->GetLayerType() == 0x80001) {
    flags |= QVSNAPF_VECTOR;
    magnet = int(std::lround(param.magnetDistance / scale));
  }
  m_press = event.page;
  m_snapMode = m_snap.Begin(m_view, flags, m_press, m_target, magnet, strokeBegin);

  // Direct drawing is possible only without an aid; a snapped stroke goes through Sampling.
  m_direct = m_snapMode == 0 ? param.direct : 0;
  m_flickerStrength = param.flickerStrength;
  m_flickerOn = m_flickerStrength != 0;

  // Level 2 gives e = 4 and g = 13. With samplingViewScale at scale 2, e is divided by 4, giving e
  // = 1 and g = 4. Below scale 1, g grows again: at 0.5 it doubles.
  double e = param.samplingLevel * param.samplingLevel;
  if (param.samplingViewScale) e /= 2 * scale;
  double g = 1 + 3 * e;
  if (scale < 1) g /= scale;
  double h = param.radius > 0 ? std::min(0.2, 8.0 / param.radius) : 0.2;
  // The vector magnet is not counted as ruled, so it keeps the flicker filter and the free
  // sampling values.
  const int ruled = m_snapMode != 0 && m_snapMode != CSnap::kVector;
  if (ruled) {
    m_flickerOn = 0;
    e = 1;
    g = 1;
    h *= 0.2;
  }
  // Applied after the ruled reduction, so the lower bound holds in both cases: radius 240 gives
  // 0.0333 freely and 0.0067 when ruled, while radius 4000 ends at 0.005 either way.
  h = std::max(h, 0.005);
  m_values = {float(e), float(g), float(h)};

  m_sampler.SetLayer(m_scratch, !m_direct, param.sharpCorner);
  m_sampler.InitFlicker(m_flickerStrength);

  const UCPointD press(m_press.x, m_press.y);
  if (shiftLine && ulGetKeyState(VK_SHIFT) && m_target && m_target == previous) {
    // Bit 0x2 is dropped, 0x1 is added when neither 0x4 nor 0x8 is set, and 0x400 is always added:
    // head flags of 0x2 become 0x401.
    unsigned type = param.headFlags & ~0x2u;
    if (!(param.headFlags & 0xC)) type |= 0x1;
    type |= 0x400;
    UCRect rect;
    // m_lastEnd already has this copy's symmetry applied by Finish, so ToScratch would transform
    // it a second time.
    UCPointD startLayer = m_lastEnd;
    if (m_view && m_scratch) m_view->PageToLayerPointD(startLayer, m_lastEnd.x, m_lastEnd.y, m_scratch);
    const UCPoint start(int32_t(std::lround(startLayer.x * 16)), int32_t(std::lround(startLayer.y * 16)));
    QVVStroke *stroke = m_sampler.DrawStraightLine(type, param.penHead, param.radius, param.color, start, m_lastEndAngle,
                                                   m_lastEndRate, ToScratch(press, copy), angle, rate, rect);
    if (straightRect) *straightRect = rect;
    if (straightStroke) *straightStroke = stroke;
  }

  const double layerRes = m_scratch ? m_scratch->GetResolution() : 0;
  m_sampler.StartSampling(float(e), param.inLength, param.outLength, float(h), float(g), param.headFlags, param.penHead,
                          param.radius, param.color, param.samplingBySpeed, param.inOutBySpeed,
                          int(layerRes / scale));
  // A full-pressure press is not fed to the filter here, and Track leaves the filter out for its
  // first sample too. Any other press primes the filter with its position.
  if (m_pressureWidth && event.packet.pressure >= 1.0) {
    event.packet.pressure = 1.0;
  } else if (m_flickerOn) {
    UCPoint p = ToScratch(press, copy);
    m_sampler.FlickerReduction(p, size);
  }
  // kNone in both coordinates tells Track that nothing has been tracked since the press.
  m_lastPoint = UCPoint(kNone, kNone);
  // With the filter on, the first tracked position only counts down from 2 to 1 and the second one
  // is sent; without it the first goes out at once.
  m_countdown = m_flickerOn ? 2 : 1;
  m_lastSize = size;
  m_samples = 0;
}

// Direct drawing fills only a, leaving b and c as the caller passed them.
int CPenOp::Send(const UCPoint &p, float size, float angle, float rate, int flag, UCRect &a, UCRect &b, UCRect &c) {
  if (m_direct) return m_sampler.AddDirect(p.x, p.y, size, angle, rate, flag, a, 1);
  return m_sampler.Sampling(p.x, p.y, size, angle, rate, flag, m_samples, a, c, &b);
}

int CPenOp::Track(TOOL_EVENT &event, UCRect &a, UCRect &b, UCRect &c, int copy, int skipRepeats, int replay,
                  int *restarted) {
  (void)restarted;
  ++m_samples;
  const int first = m_lastPoint.x == kNone && m_lastPoint.y == kNone;
  const int fullStart = first && m_pressureWidth && event.packet.pressure >= 1.0;
  // A first sample at full pressure is lowered to 1/256 for this call. The Restore object puts 1.0
  // back on every return path, so the caller's event still shows full pressure.
  if (fullStart) event.packet.pressure *= 0.00390625;
  struct Restore {
    TOOL_EVENT &event;
    int on;
    ~Restore() {
      if (on) event.packet.pressure = 1.0;
    }
  } restore{event, fullStart};

  float size, angle, rate;
  // Cached points carry values that Inputs has already mapped, packed into these packet fields by
  // ReplayCachedPoints. Mapping them again would apply the selectors twice.
  if (replay) {
    size = float(event.packet.pressure);
    angle = float(event.packet.rotation);
    rate = float(event.packet.tiltAngle);
  } else {
    Inputs(event.packet, size, angle, rate);
  }
  const UCPoint position = event.page;

  // The first sample goes out once the flicker filter has seen enough positions.
  auto sendOne = [&](const UCPoint &page, float s, int breakMark) {
    UCPoint p = ToScratch(UCPointD(page.x, page.y), copy);
    // Points on a ruler are shifted by 4/16, a quarter of a layer pixel; Finish adds the same
    // shift so that the end matches.
    if (m_snapMode != 0 && m_snapMode != CSnap::kVector) p += UCPoint(4, 4);
    // The flag is 5 at a break, 1 for the first sample sent and 0 in between; Finish uses 2. A
    // break keeps its 5 even when it is the first sample.
    int flag = breakMark ? 5 : 0;
    if (m_flickerOn) {
      if (!fullStart) m_sampler.FlickerReduction(p, s);
      if (m_countdown > 0) {
        if (--m_countdown > 0) return 0;
        if (!breakMark) flag = 1;
      }
    } else if (m_countdown > 0) {
      m_countdown = 0;
      if (!breakMark) flag = 1;
    }
    return Send(p, s, angle, rate, flag, a, b, c);
  };

  int result = 0;
  if (m_snapMode != 0) {
    if (fullStart && !skipRepeats) return 0;
    const int waiting = m_snap.GetSubState();
    // In sub-states 2 and 3 the direction is still open, so points are only cached. Once
    // CachePoint reports a decision, they are replayed, and sub-state 3 keeps the provisional
    // stroke.
    if (m_snapMode == CSnap::kVanish && (waiting == 2 || waiting == 3)) {
      if (m_snap.CachePoint(position, size, angle, rate, 0)) {
        ReplayCachedPoints(event, a, b, copy, waiting == 3);
        return 1;
      }
      QVVStroke *pre = m_sampler.GetPreSampleStroke();
      if (waiting != 2 || !pre) return 0;
      // A provisional straight piece shows the stroke while its direction is not known yet.
      const UCPoint from = ToScratch(first ? UCPointD(m_press.x, m_press.y) : UCPointD(m_lastPoint.x, m_lastPoint.y), copy);
      const UCPoint to = ToScratch(UCPointD(position.x, position.y), copy);
      // The middle point lies halfway between the ends, which keeps the piece straight: x from
      // 1600 to 1664 gives 1632.
      QVVCurve *curve = pre->AddCurve(from, UCPoint((from.x + to.x) / 2, (from.y + to.y) / 2));
      if (curve && !pre->GetTypeFlag(1)) {
        curve->AddLineScale(m_lastSize, 0);
        curve->AddLineScale(size, 1);
      }
      pre->SetTailPoint(to);
      b = pre->RecalcTailRect();
      m_lastPoint = position;
      m_lastSize = size;
      return 1;
    }
    if (m_snap.Track(position)) {
      const int n = m_snap.GetOutputCount();
      // Each point may finish curves of its own: the areas of all of them are drawn, not the last one's.
      UCRect ua, ub, uc;
      for (int i = 0; i < n; ++i) {
        const UCPoint q = m_snap.GetOutput(i);
        const int mark = m_snap.GetOutputBreak(i);
        if (q == m_lastPoint && !mark) continue;
        // One move can yield several points, so the size is spread over them: from 0.2 to 0.8 over
        // three points gives 0.4, 0.6 and 0.8. m_lastSize must stay unchanged until the loop ends,
        // or the steps would compound.
        const float s = (i < n - 1 && size != m_lastSize) ? m_lastSize + float(i + 1) / float(n) * (size - m_lastSize) : size;
        a = b = c = UCRect();
        result |= sendOne(q, s, mark);
        ua.UnionRect(&a);
        ub.UnionRect(&b);
        uc.UnionRect(&c);
        m_lastPoint = q;
      }
      a = ua;
      b = ub;
      c = uc;
      m_lastSize = size;
      return result;
    }
    if (m_snapMode == CSnap::kVanish) {
      // Turned back: the stroke starts again from its start and waits for a direction.
      m_sampler.RestartSampling(b);
      m_countdown = 1;
      if (restarted) *restarted = 1;
      const UCPoint start = m_snap.GetOutputCount() ? m_snap.GetOutput(0) : m_snap.GetStartPoint();
      m_snap.CachePoint(start, size, angle, rate, 0);
      m_lastPoint = UCPoint(kNone, kNone);
      return 1;
    }
    // The aid is left for the rest of the stroke.
    m_snapMode = 0;
    // A ruled stroke had its filter off; it starts afresh here. m_direct stays 0 from Start, so
    // the rest of the stroke still goes through Sampling.
    if (m_flickerStrength) {
      m_flickerOn = 1;
      m_sampler.InitFlicker(m_flickerStrength);
    }
    m_snap.Reset();
  }
  if (!first && position == m_lastPoint && skipRepeats && position != m_press) return 0;
  // Without flicker reduction nothing else carries the press: it is sent first, so that the stroke
  // starts where the pen went down and its start cap is whole.
  if (m_countdown > 0 && !m_flickerOn && position != m_press) {
    UCRect pa, pb, pc;
    // The swaps give the press empty rectangles and then set its areas aside, because the second
    // send may overwrite a, b and c. The unions afterwards cover both sends.
    std::swap(pa, a);
    std::swap(pb, b);
    std::swap(pc, c);
    result = sendOne(m_press, fullStart ? size : m_lastSize, 0);
    std::swap(pa, a);
    std::swap(pb, b);
    std::swap(pc, c);
    result |= sendOne(position, size, 0);
    a.UnionRect(&pa);
    b.UnionRect(&pb);
    c.UnionRect(&pc);
    m_lastPoint = position;
    m_lastSize = size;
    return result;
  }
  result = sendOne(position, size, 0);
  m_lastPoint = position;
  m_lastSize = size;
  return result;
}

int CPenOp::Finish(TOOL_EVENT &event, UCRect &a, UCRect &b, int copy) {
  float size, angle, rate;
  Inputs(event.packet, size, angle, rate);
  UCRect c;
  const int waiting = m_snapMode == CSnap::kVanish && (m_snap.GetSubState() == 2 || m_snap.GetSubState() == 3);
  if (m_countdown > 0 && !waiting) {
    // A copy of the event goes to Track, so the release position in the original is kept for the
    // closing point.
    TOOL_EVENT at = event;
    at.page = m_press;
    Track(at, a, b, c, copy, 0, 0, nullptr);
  }
  UCPoint position = event.page;
  // A release on the press position would leave a stroke without length, so the end moves one
  // pixel: (100, 100) becomes (101, 100), with the last size.
  if (position == m_press) {
    position.x += 1;
    size = m_lastSize;
  }
  // Asked again because the Track call above can change the snap state. If the direction is still
  // open at release, the cached points are replayed now, or they would never be drawn.
  if (m_snapMode == CSnap::kVanish && (m_snap.GetSubState() == 2 || m_snap.GetSubState() == 3)) {
    const int keep = m_snap.GetSubState() == 3;
    m_snap.CachePoint(position, size, angle, rate, 1);
    ReplayCachedPoints(event, a, b, copy, keep);
  }
  if (m_snapMode != 0) m_snap.End(position);
  const UCPointD page(position.x, position.y);
  UCPoint p = ToScratch(page, copy);
  if (m_snapMode != 0 && m_snapMode != CSnap::kVector) p += UCPoint(4, 4);
  if (m_flickerOn) m_sampler.FlickerReduction(p, size);
  int result = 1;
  if (m_direct) {
    m_sampler.AddDirect(p.x, p.y, size, angle, rate, 2, a, 1);
  } else {
    m_sampler.Sampling(p.x, p.y, size, angle, rate, 2, m_samples, a, c, &b);
    result = m_sampler.EndSampling(a);
  }
  // Taken before the flicker filter and the quarter-pixel shift, so the next Shift line starts
  // from the snapped page position.
  m_lastEnd = copy >= 1 ? CSnapSymmetry::Get().TransformPointD(page, copy) : page;
  m_lastEndAngle = angle;
  m_lastEndRate = rate;
  m_lastEndExtra = 0;
  m_samples = 0;
  return result;
}

void CPenOp::ReplayCachedPoints(TOOL_EVENT &event, UCRect &a, UCRect &b, int copy, int keep) {
  if (!keep) {
    // The provisional stroke is about to be replaced. Its bounds go into b before its curves are
    // deleted, since afterwards the area to redraw could no longer be read from it.
    if (QVVStroke *pre = m_sampler.GetPreSampleStroke()) {
      pre->RecalcRect();
      const UCRect r = pre->GetBound();
      b.UnionRect(&r);
      pre->DeleteAllCurve();
    }
  }
  m_snap.SetReplaying(1);
  const int n = m_snap.GetCacheCount();
  // The points are copied first because Track may itself call CachePoint while they are being
  // replayed.
  std::vector<CSnap::POINT_CACHE> cached;
  for (int i = 0; i < n; ++i) cached.push_back(m_snap.GetCache(i));
  for (const CSnap::POINT_CACHE &p : cached) {
    TOOL_EVENT e = event;
    e.page = UCPoint(p.x, p.y);
    e.packet.pressure = p.size;
    e.packet.rotation = p.angle;
    e.packet.tiltAngle = p.rate;
    UCRect ra, rb, rc;
    Track(e, ra, rb, rc, copy, 1, 1, nullptr);
    a.UnionRect(&ra);
    b.UnionRect(&rb);
    // There is no third rectangle to return here, so the third area is merged into a.
    a.UnionRect(&rc);
  }
  m_snap.SetReplaying(0);
}
