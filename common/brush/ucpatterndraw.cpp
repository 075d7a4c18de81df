/*
 * Turns stroke segments into round, image or bent-image dabs and collects the rectangle they
 * touch. DrawStroke asks the path for its vertices and gives each pair to DrawStrokeSegment, which
 * either steps along it and plots through DrawStrokePattern and PlotPattern, or hands it whole to
 * DrawBendSegment. SetOffscreen has to come before BeginDraw, which locks the mask images and
 * starts the method set up there. Distance, direction and bend row stay in members, so spacing
 * runs on across calls. A cancel travels as an exception from CheckAbort up to DrawStroke.
 */
#include "common/brush/ucpatterndraw.h"

#include <cmath>
#include <new>
#include <typeinfo>

#include "common/base/ucexception.h"
#include "common/brush/ucbrushdebug.h"
#include "common/brush/ucpattern.h"
#include "common/brush/ucpatterndrawmethod.h"
#include "common/brush/ucrounddab.h"
#include "common/image/ucvoffscreen.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/thread/ucabort.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kCancelled = 0x20010004;

// Asks the host only every eighth dab: a stroke must not pay for a message check per dab. One counter
// for the process: one stroke at a time.
int BuiltInAbortProc() {
  // The first eight calls pass unasked and the ninth asks the host. The counter then restarts at
  // 1, not 0, so seven free calls lie between two questions.
  static int counter = 0;
  if (counter <= 7) {
    ++counter;
    return 1;
  }
  counter = 1;
  return ulAbort() == 0 ? 1 : 0;
}

UCRect TagToRect(const tagRECT &r) { return UCRect(r.left, r.top, r.right, r.bottom); }

// Empty rectangles take no part on either side, so the zero corner of an unset one does not
// stretch the result to the origin.
void Unite(UCRect &into, const UCRect &r) {
  if (r.IsRectEmpty()) return;
  if (into.IsRectEmpty())
    into = r;
  else
    into.UnionRect(&into, &r);
}

}  // namespace

UCPatternDraw::UCPatternDraw() : m_pfnAbort(&BuiltInAbortProc) {}

UCPatternDraw::~UCPatternDraw() {
  UnlockMasks();
  delete m_pMethod;
  delete m_pParam;
}

void UCPatternDraw::UnlockMasks() {
  for (UCVOffscreenAutoLock &lock : m_maskLocks) lock.Unlock();
}

// ---- images and strokes

int UCPatternDraw::SetOffscreen(const PDOFFSCREENINFO &info, int dither) {
  m_info = info;
  if (m_info.dScale == 0) m_info.dScale = 1.0;
  m_dLogToOffscr = 1.0 / m_info.dScale;
  m_nCurveDivision = 1;
  m_bDither = dither;
  int method = info.nMethod;
  // The switch to replace comes before the comparison below, so an existing object is judged by
  // the method really used.
  if (method == UCPatternDrawMethod::METHOD_NORMAL && !info.bUseComposite) method = UCPatternDrawMethod::METHOD_REPLACE;
  if (m_pMethod && m_pMethod->GetMethod() != method) {
    delete m_pMethod;
    m_pMethod = nullptr;
  }
  if (!m_pMethod) m_pMethod = new UCPatternDrawMethod(method, info.nCacheMethod);
  m_pMethod->SetOffscreen(info.pDst, info.bUseComposite, info.pComposite, dither);
  m_pMethod->SetCloneSrcOffscreen(info.pCloneSrc, info.ptCloneOrigin);
  return 1;
}

void UCPatternDraw::ReleaseOffscreen() {
  UnlockMasks();
  m_info.mask.Initialize();
  if (m_pMethod) m_pMethod->ReleaseOffscreen();
  m_info = PDOFFSCREENINFO();
}

// Works on its own copy of the parameters. A null param is allowed: DrawStroke then plots nothing,
// but single dabs through PlotPattern still work.
int UCPatternDraw::BeginDraw(const UCPatternDrawParam *param) {
  for (int i = 0; i < 4; ++i)
    if (UCVOffscreen *image = m_info.mask.GetMaskInfo(i).m_pImage) m_maskLocks[i].Lock(image, 0);
  if (m_pMethod) m_pMethod->BeginMethod();
  m_dBendRow = 0;
  m_pBendPattern = nullptr;
  delete m_pParam;
  m_pParam = nullptr;
  if (param) {
    m_pParam = new UCPatternDrawParam(*param);
    if (m_pParam->IsBendPattern()) m_pBendPattern = NextBendPattern(m_pParam);
  }
  StartStroke();
  return 1;
}

// Common start for BeginDraw and ReStartDraw. A dab count of 0 tells DrawStrokeSegment that there
// is no earlier dab to measure from. The bend row is reset by the callers.
void UCPatternDraw::StartStroke() {
  m_dStrokeLength = 0;
  m_dLastDab = 0;
  m_dInterval = 0;
  m_dDirection = 0;
  m_nDabCount = 0;
  m_rcTouched.SetRectEmpty();
  m_bDrawing = 1;
  m_bStopped = 0;
}

void UCPatternDraw::EndDraw(UCRect *out) {
  // A second call, or one without BeginDraw, ends here and leaves out unwritten.
  if (!m_bDrawing) return;
  if (m_bStopped) ucBrushDebugOutput("A stroke was stopped.\n");
  m_bDrawing = 0;
  m_bStopped = 0;
  delete m_pParam;
  m_pParam = nullptr;
  if (m_pMethod) m_pMethod->EndMethod();
  UnlockMasks();
  if (out) *out = m_rcTouched;
}

void UCPatternDraw::ReStartDraw(UCRect *out) {
  // Must come before StartStroke, which empties m_rcTouched.
  if (out) *out = m_rcTouched;
  m_dBendRow = 0;
  StartStroke();
  if (m_pParam) m_pParam->ResetPatternState();
}

bool UCPatternDraw::IsAbort() const {
  if (m_bStopped) return true;
  if (m_pfnAbort && !m_pfnAbort()) return true;
  if (m_pAbortFlag && *m_pAbortFlag) return true;
  return m_pAbort && m_pAbort->IsAbort();
}

void UCPatternDraw::CheckAbort() const {
  if (IsAbort()) ucThrowError(kCancelled);
}

int UCPatternDraw::DrawStroke(UCRect *out, UCStroke *path, int finish) {
  if (out) out->SetRectEmpty();
  if (!m_bDrawing || m_bStopped || !path) return 0;
  UCStrokePointArray vertices;
  double length = 0;
  path->CreateVertex(vertices, &length, finish);
  UCRect call;
  // Declared outside the try so that the handlers can still read what the interrupted segment
  // touched.
  UCRect segment;
  try {
    for (int i = 0; i + 1 < vertices.GetSize(); ++i) {
      CheckAbort();
      segment.SetRectEmpty();
      DrawStrokeSegment(segment, m_pParam, vertices[i], vertices[i + 1]);
      Unite(call, RectOffscrToLog(segment));
    }
  } catch (const UCException &) {
    // A stopped stroke keeps every dab drawn so far, those of the interrupted segment included.
    Unite(call, RectOffscrToLog(segment));
    // Any UCException ends the stroke like a cancel, as does running out of memory below. Later
    // calls return 0 until the next start.
    m_bStopped = 1;
  } catch (const std::bad_alloc &) {
    Unite(call, RectOffscrToLog(segment));
    m_bStopped = 1;
  }
  if (out) *out = call;
  Unite(m_rcTouched, call);
  return call.IsRectNull() ? 0 : 1;
}

void UCPatternDraw::DrawStrokeSegment(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &a,
                                      const UCStrokePoint &b) {
  if (!param) return;
  const double len = UCStroke::GetPointLength(a, b);
  // t places the next dab as a fraction of this segment. With an interval of 3 and a first segment
  // of 10, dabs fall at 0, 3, 6 and 9. A second segment of 10 then begins at t = (3 - (10 - 9)) /
  // 10 = 0.2, position 12.
  double t = m_nDabCount == 0 ? 0 : (m_dInterval - (m_dStrokeLength - m_dLastDab)) / len;
  const bool bend = param->IsBendPattern() != 0;
  if (bend || param->IsUseParamControl(UCPatternDrawParam::CONTROL_DIRECTION)) {
    // The direction needs a step to measure: the first segment only starts it.
    if (m_nDabCount == 0) {
      // m_dStrokeLength stays at 0, so distances count from the second vertex and the next segment
      // begins with t = 0.
      m_nDabCount = 1;
      return;
    }
    const double previous = m_dDirection;
    m_dDirection = UCStroke::GetStrokeDirection(a, b, m_dDirection, m_nDabCount < 2);
    if (bend) {
      CheckAbort();
      // The first bent segment has no earlier direction and starts with its own; later ones start
      // at the angle where the last one ended, so the bends join.
      const double start = m_nDabCount == 1 ? m_dDirection : previous;
      ++m_nDabCount;
      DrawBendSegment(rect, param, a, b, start, m_dDirection);
      m_dStrokeLength += len;
      return;
    }
  }
  // A dab due exactly at the end vertex has t = 1 and is left to open the next segment, so a
  // shared vertex gets it once.
  while (t < 1) {
    CheckAbort();
    UCStrokePoint p;
    UCStroke::GetInterlatePoint(p, t, a, b);
    p.x = ValueLogToOffscrD(p.x);
    p.y = ValueLogToOffscrD(p.y);
    UCRect dab;
    DrawStrokePattern(dab, param, p);
    Unite(rect, dab);
    const double next = param->GetNextInterval(p, m_info.dScale);
    ++m_nDabCount;
    // m_dInterval still holds the gap that led to this dab (0 for the first), so it must be added
    // before the new one replaces it.
    m_dLastDab += m_dInterval;
    m_dInterval = next;
    t += next / len;
  }
  m_dStrokeLength += len;
}

void UCPatternDraw::DrawStrokePattern(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &p) {
  rect.SetRectEmpty();
  param->BeginPlotParam(m_info.pDst, m_pMethod ? m_pMethod->GetMethod() : 0, p);
  UCPatternDrawParam::PLOTPATTERNPARAM dab;
  while (param->NextPlotParam(dab, p, m_dDirection)) {
    tagRECT r{};
    if (PlotPattern(&r, dab)) Unite(rect, TagToRect(r));
  }
  param->EndPlotParam();
}

// Image tips run through a scan-line mixer and are merged by Composit; other tips use the fast
// pixel mixer, with a shortcut for plain discs. A return of 1 means the dab was tried, not that it
// touched anything.
int UCPatternDraw::PlotPattern(tagRECT *out, UCPatternDrawParam::PLOTPATTERNPARAM &dab) {
  if (out) *out = tagRECT{0, 0, 0, 0};
  UCPattern *pattern = dab.pPattern;
  if (!pattern || !m_pMethod || !m_pMethod->GetDstOffscreen()) return 0;
  UCVOffscreen *dst = m_pMethod->GetDstOffscreen();
  const bool low = dst->GetBitCount() < 8;
  const double h = dab.nHardness * double(dab.fHardnessScale);
  double s = dab.fSize * double(dab.fSizeScale);
  const UCVOffPixelMask *maskInfo = &m_info.mask;
  UCVOffPixelMask *mask = &m_info.mask;

  if (pattern->GetType() == UCPattern::TYPE_IMAGE) {
    UCVOffPixelMixer mixer;
    UCPixelMixerDither ditherNode;
    if (!ImageMixer(mixer, ditherNode, dab)) return 0;
    const bool dither = low && m_bDither;
    if (low && !m_bDither) dab.crColor |= 0xFF000000u;
    if (low) pattern->OverSampling(0);
    m_pMethod->GetCloneSrcInfo(mixer, dab.ptCenter, s);
    tagRECT r{};
    // The mixer's destination can be the stroke cache instead of the image, so Composit has to
    // follow, for just the rectangle drawn.
    if (pattern->Draw(&r, mixer.GetDstOffscreen(), &mixer, nullptr, mask, dab.ptCenter, static_cast<float>(s))) {
      m_pMethod->Composit(TagToRect(r), dab.crColor, dab.nOpacity, dither);
      if (out) *out = r;
    }
    return 1;
  }

  if (dab.nOpacity == 0) return 0;
  const bool soft = pattern->GetType() == UCPattern::TYPE_CIRCLE && h < 255 && (!low || m_bDither);
  UCFastPixelMixer fast;
  fast.SetDstOffscreen(dst);
  if (UCVOffscreen *m = maskInfo->GetMaskInfo(0).m_pImage) fast.SetMask(m, maskInfo->GetMaskInfo(0).m_ptOffset);
  UCVOffscreen *cache = m_pMethod->GetOpacityOffscreen();
  fast.SetCacheOffscreen(cache);
  const int method = m_pMethod->GetMethod();
  const uint32_t colour = (method == UCPatternDrawMethod::METHOD_WEIGHT_COPY || method == UCPatternDrawMethod::METHOD_ERASE)
                              ? 0xFF000000u
                              : dab.crColor;
  fast.SetColor(colour);
  fast.SetSubColor(dab.crSubColor);
  fast.SetDrawCompositioin(m_pMethod->GetDrawComposition());
  uint32_t style = 0;
  // With a cache the opacity and its scale stay apart, a scale of 0.5 becoming 127. Without one
  // they are multiplied: 160 at 0.5 gives 80.
  if (cache) {
    fast.SetMixAlpha(static_cast<unsigned char>(dab.nOpacity));
    fast.SetCacheAlpha(static_cast<unsigned char>(static_cast<int>(dab.fOpacityScale * 255)));
    fast.SetCompositeOffscreen(m_pMethod->GetCompositeOffscreen());
    const int cacheMethod = m_pMethod->GetCacheMethod();
    // Soft dabs join by union whatever the cache method says. For the others, a number besides 0,
    // 6 and 8 leaves the style at 0.
    if (soft || cacheMethod == 0)
      style = UCFastPixelMixer::STYLE_CACHE_UNION;
    else if (cacheMethod == 6)
      style = UCFastPixelMixer::STYLE_CACHE_MAX;
    else if (cacheMethod == 8)
      style = UCFastPixelMixer::STYLE_CACHE_ADD;
  } else {
    fast.SetMixAlpha(static_cast<unsigned char>(static_cast<int>(dab.nOpacity * dab.fOpacityScale)));
  }
  fast.SetNotChangeAlpha(dab.bNotChangeAlpha);
  if (low && m_bDither) {
    if (soft || dab.nOpacity < 255 || dab.fOpacityScale < 1 || (colour >> 24) < 255) style |= UCFastPixelMixer::STYLE_DITHER;
    pattern->OverSampling(0);
  }
  if (soft) {
    style |= UCFastPixelMixer::STYLE_GAUSS;
    // Softer dabs are drawn wider: the factor runs from 1 near hardness 255 to 1.75 at 0. Size 6
    // at hardness 100 becomes about 8.74, and side is 9.
    s *= (255 - h) * 0.75 / 255 + 1;
    const double side = static_cast<int>(s + 1);
    fast.SetGaussInfo(static_cast<unsigned char>(static_cast<int>(255 - h)), dab.ptCenter, side, side);
  }
  fast.SetStyle(style);
  UCVOffscreen *clone = m_pMethod->GetCloneSrcOffscreen();
  if (clone) fast.SetCloneOffscreen(clone, m_pMethod->GetCloneSrcOrigin());
  // The plain round dab through the cache skips the disc fill's per-row set-up and the mixer's per-pixel
  // dispatch.
  if (typeid(*pattern) == typeid(UCCirclePattern) && pattern->GetXScale() == pattern->GetYScale() &&
      pattern->IsOverSampling() && style == UCFastPixelMixer::STYLE_CACHE_MAX && !clone &&
      !maskInfo->GetMaskInfo(0).m_pImage && m_pMethod->GetDrawComposition() == 1) {
    // The exact type test keeps out classes derived from UCCirclePattern, which may draw
    // differently. A target that does not fit falls through to the general Draw.
    UCRoundDab::Target target;
    target.dst = dst;
    target.cache = cache;
    target.composite = m_pMethod->GetCompositeOffscreen();
    target.fast = &fast;
    target.colour = colour;
    target.notChangeAlpha = dab.bNotChangeAlpha;
    // Rounded through float like the size given to pattern->Draw below, so both paths use the same
    // radius.
    const double r = static_cast<float>(s) / 2.0;
    if (UCRoundDab::Fits(target, r)) {
      m_roundDab.Draw(target, dab.ptCenter.x, dab.ptCenter.y, r);
      UCCirclePattern::DiscRect(out, dst, dab.ptCenter, r);
      return 1;
    }
  }
  pattern->Draw(out, dst, nullptr, &fast, mask, dab.ptCenter, static_cast<float>(s));
  return 1;
}

// ---- bent patterns

bool UCPatternDraw::ImageMixer(UCVOffPixelMixer &mixer, UCPixelMixerDither &ditherNode,
                               const UCPatternDrawParam::PLOTPATTERNPARAM &dab) const {
  if (!m_pMethod->GetDrawPixelMixer(mixer, 0, dab.crColor, dab.crSubColor, dab.nOpacity, dab.fOpacityScale,
                                    dab.bNotChangeAlpha))
    return false;
  // Straight into a bilevel image, partial weights become a dither; through the cache the merge does it.
  if (m_pMethod->GetDstOffscreen()->GetBitCount() < 8 && m_bDither && !m_pMethod->IsNeedComposit()) {
    ditherNode.SetMapInfo(mixer.GetDstOffscreen());
    mixer.FrontNode(&ditherNode);
  }
  return true;
}

UCImagePattern *UCPatternDraw::NextBendPattern(UCPatternDrawParam *param) {
  UCPattern *p = param->ConvertPattern();
  return p && p->GetType() == UCPattern::TYPE_IMAGE ? static_cast<UCImagePattern *>(p) : nullptr;
}

// Lays the tip image along the segment like a ribbon, its width going from w1 to w2 and its angle
// from startAngle to endAngle. m_dBendRow is the image row the last segment reached, so the
// picture runs on.
void UCPatternDraw::DrawBendSegment(UCRect &rect, UCPatternDrawParam *param, const UCStrokePoint &a,
                                    const UCStrokePoint &b, double startAngle, double endAngle) {
  UCImagePattern *pattern = m_pBendPattern;
  if (!pattern || !pattern->GetPatternOffscreen()) return;
  UCPointD p1 = PosLogToOffscrD(UCPointD(a.x, a.y));
  const UCPointD p2 = PosLogToOffscrD(UCPointD(b.x, b.y));
  UCPatternDrawParam::PLOTPATTERNPARAM dab;
  float endScale = 1.0f;
  int orientation = 0;
  param->ParamForBendPattern(a, b, dab, &endScale, &orientation);
  UCVOffPixelMixer mixer;
  UCPixelMixerDither ditherNode;
  if (!ImageMixer(mixer, ditherNode, dab)) return;
  const bool low = m_pMethod->GetDstOffscreen()->GetBitCount() < 8;
  const bool dither = low && m_bDither;
  double w1 = dab.fSize * double(dab.fSizeScale);
  const double w2 = dab.fSize * double(endScale);
  if ((w1 + w2) / 2 < 0.01) return;
  if (low) pattern->OverSampling(0);
  m_pMethod->GetCloneSrcInfo(mixer, p1, w1);
  UCVOffPixelMask *mask = m_info.mask.GetMaskInfo(0).m_pImage ? &m_info.mask : nullptr;
  UCVOffscreen *target = mixer.GetDstOffscreen();

  auto lengths = [&](const UCImagePattern *p, double &K, double &J) {
    const UCVOffscreen *img = p->GetPatternOffscreen();
    const bool along = orientation == 0 || orientation == 2;
    K = along ? img->GetHeight() : img->GetWidth();
    J = along ? img->GetWidth() : img->GetHeight();
  };
  double K, J;
  lengths(pattern, K, J);
  double remaining = std::hypot(p2.x - p1.x, p2.y - p1.y);
  // P is the number of image rows the segment uses up, with the image scaled by mean width over J
  // to keep its proportions. With K 10, J 6 and both widths 6, 80 pixels need 80 rows: eight
  // pieces of 9, then one of 8.
  double P = remaining * J / ((w1 + w2) / 2);
  double endRow = m_dBendRow + P;
  UCRect touched;
  double a1 = startAngle;
  while (endRow >= K && P > 0) {
    // The image runs out inside the segment: finish it, then go on with the next image.
    const double R = K - static_cast<int>(m_dBendRow) - 1;
    // An image one row long gives R = 0 from row 0 every time, and the loop would never move on.
    if (R <= 0 && static_cast<int>(m_dBendRow) == 0) break;
    const double f = R / P;
    const UCPointD m(p1.x + (p2.x - p1.x) * f, p1.y + (p2.y - p1.y) * f);
    const double wm = w1 + (w2 - w1) * f;
    double s = a1, e = endAngle;
    // Turns the short way round: from 350 to 10 degrees the smaller angle becomes 370, so halfway
    // is 360, not 180.
    if (std::fabs(s - e) > kPi) (s < e ? s : e) += 2 * kPi;
    double am = s + (e - s) * f;
    if (am > 2 * kPi) am -= 2 * kPi;
    tagRECT r{};
    pattern->DrawBendedPattern(&r, target, &mixer, mask, p1, static_cast<float>(w1), a1, m, static_cast<float>(wm), am,
                               orientation, static_cast<int>(m_dBendRow), K - 1);
    Unite(touched, TagToRect(r));
    UCImagePattern *next = NextBendPattern(param);
    if (!next || !next->GetPatternOffscreen()) {
      // With no further image the rest of the segment stays undrawn and later segments return at
      // once, but the finished pieces still need their merge.
      m_pBendPattern = next;
      m_dBendRow = 0;
      Unite(rect, touched);
      m_pMethod->Composit(touched, dab.crColor, dab.nOpacity, dither);
      return;
    }
    pattern = m_pBendPattern = next;
    // The next image may have another size, so the row count is worked out again for the remaining
    // distance.
    lengths(pattern, K, J);
    p1 = m;
    w1 = wm;
    a1 = am;
    remaining = std::hypot(p2.x - p1.x, p2.y - p1.y);
    P = remaining * J / ((w1 + w2) / 2);
    m_dBendRow = 0;
    endRow = P;
  }
  tagRECT r{};
  pattern->DrawBendedPattern(&r, target, &mixer, mask, p1, static_cast<float>(w1), a1, p2, static_cast<float>(w2),
                             endAngle, orientation, static_cast<int>(m_dBendRow), static_cast<int>(endRow));
  Unite(touched, TagToRect(r));
  // Keeps the fraction, though drawing uses whole rows, so rounding does not add up over short
  // segments.
  m_dBendRow = endRow;
  Unite(rect, touched);
  m_pMethod->Composit(touched, dab.crColor, dab.nOpacity, dither);
}

// ---- units

UCRect UCPatternDraw::RectLogToOffscr(const UCRect &r) const {
  // Each edge is cut toward zero, so a round trip can lose units: at scale 2, log 7 becomes pixel
  // 3 and returns as 6.
  return UCRect(ValueLogToOffscr(r.left), ValueLogToOffscr(r.top), ValueLogToOffscr(r.right), ValueLogToOffscr(r.bottom));
}

UCRectD UCPatternDraw::RectLogToOffscrD(const UCRectD &r) const {
  return UCRectD(ValueLogToOffscrD(r.left), ValueLogToOffscrD(r.top), ValueLogToOffscrD(r.right),
                 ValueLogToOffscrD(r.bottom));
}

UCRect UCPatternDraw::RectOffscrToLog(const UCRect &r) const {
  return UCRect(ValueOffscrToLog(r.left), ValueOffscrToLog(r.top), ValueOffscrToLog(r.right), ValueOffscrToLog(r.bottom));
}

UCRectD UCPatternDraw::RectOffscrToLogD(const UCRectD &r) const {
  return UCRectD(ValueOffscrToLogD(r.left), ValueOffscrToLogD(r.top), ValueOffscrToLogD(r.right),
                 ValueOffscrToLogD(r.bottom));
}
