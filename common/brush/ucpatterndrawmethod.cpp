/*
 * Decides how a brush dab reaches the pixels: straight into the destination, or as coverage in an
 * 8-bit cache that Composit later merges. SetOffscreen makes that choice, BeginMethod then locks
 * whichever images are set, and GetDrawPixelMixer prepares one mixer per dab until EndMethod
 * unlocks. The pixel mixers are members that are reused, so a later request for the same kind
 * reconfigures the object handed out before.
 */
#include "common/brush/ucpatterndrawmethod.h"

#include "common/image/ucvoffscreen.h"
#include "common/mixer/uccomplexcolor.h"
#include "common/mixer/ucfastpixelmixer.h"
#include "common/mixer/ucvoffpixelmixer.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulmath.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kNoSmudge = 0x00FFFFFFu;
// Must stay equal to what MethodToComposit yields for the smudge method, since ConvertMethodColor
// compares against it.
constexpr int kSmudgeComposite = 12;

// Two values mean that nothing was picked up; another colour with zero alpha, such as 0x00123456,
// still counts as paint.
bool IsSmudgeEmpty(uint32_t c) { return c == 0 || c == kNoSmudge; }

}  // namespace

UCPatternDrawMethod::UCPatternDrawMethod(int method, int cacheMethod) : m_nMethod(method), m_nCacheMethod(cacheMethod) {}

UCPatternDrawMethod::~UCPatternDrawMethod() {
  EndMethod();
  DeleteCache();
}

void UCPatternDrawMethod::DeleteCache() {
  if (!m_pCache) return;
  // The lock refers to the cache, so it has to let go before the image is destroyed.
  m_cacheLock.Unlock();
  UCVOffscreen::DeleteOffscreen(m_pCache);
  m_pCache = nullptr;
}

// Method 8 (add) gives composite 5, for instance; a method outside 0 to 12 falls back to 0, the
// plain mixer.
int UCPatternDrawMethod::MethodToComposit(int method) {
  static const int kComposite[] = {1, 0, 2, 9, 10, 11, 3, 4, 5, 6, 7, 8, 12};
  return method >= 0 && method <= 12 ? kComposite[method] : 0;
}

// Paired composites share one mixer and differ by mode: composite 10 selects m_correct with mode
// 10 - 9 = 1. The result stays owned by this object and must not be deleted.
UCPixelMixer *UCPatternDrawMethod::CompositToPixelMixer(int composite, int lower, int upper, int, int notChangeAlpha) {
  UCPixelMixer *m;
  switch (composite) {
    case 1: m = &m_blend; break;
    case 2: m = &m_weightCopy; break;
    case 3:
    case 4:
      m_darkenLighten.SetMode(composite - 3);
      m = &m_darkenLighten;
      break;
    case 5:
    case 6:
      m_addSubtract.SetMode(composite - 5);
      m = &m_addSubtract;
      break;
    case 7:
    case 8:
      m_alphaEdit.SetMode(composite - 7);
      m = &m_alphaEdit;
      break;
    case 9:
    case 10:
    case 11:
      m_correct.SetMode(composite - 9);
      m = &m_correct;
      break;
    case 12:
      m_smudge.SetMode(0);
      m = &m_smudge;
      break;
    default: m = &m_plain; break;
  }
  m->SetChannelRange(lower, upper);
  m->SetNotChangeAlpha(notChangeAlpha);
  // A reused mixer may still be linked into an earlier chain.
  m->SetNext(nullptr);
  return m;
}

void UCPatternDrawMethod::GetOffscreenFixColor(uint32_t &colour, int &opacity, float &) const {
  // Only the low byte counts, so 256 wraps to 0 instead of being clamped to 255.
  opacity &= 0xFF;
  // Weighted copy and erase work on coverage alone.
  if (m_nMethod == METHOD_WEIGHT_COPY || m_nMethod == METHOD_ERASE) colour = kOpaqueBlack;
}

void UCPatternDrawMethod::SetOffscreen(UCVOffscreen *dst, int useComposite, UCVOffscreen *composite, int dither) {
  m_pDst = dst;
  m_bDither = dither;
  if (!useComposite || !composite) {
    m_pComposite = nullptr;
    DeleteCache();
    return;
  }
  m_pComposite = composite;
  if (m_pCache && (m_pCache->GetWidth() != composite->GetWidth() || m_pCache->GetHeight() != composite->GetHeight() ||
                   m_pCache->GetResolution() != composite->GetResolution()))
    DeleteCache();
  // A cache of matching size and resolution is kept between strokes and only emptied.
  if (m_pCache) {
    m_pCache->DestroyAllBlock();
    return;
  }
  UCVOffscreen *cache = UCVOffscreen::CreateOffscreen(8);
  try {
    cache->Create(ucGetVirtualMemory(), composite->GetWidth(), composite->GetHeight(), composite->GetResolution());
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(cache);
    throw;
  }
  // Assigned only after Create has succeeded, so m_pCache never points to a half-made image.
  m_pCache = cache;
}

// Smudge state is cleared first so that a stroke doesn't start with paint from the previous one.
// The lock argument is 1 for the images that are drawn into and 0 for the two that are read.
int UCPatternDrawMethod::BeginMethod() {
  m_crLastSmudge = kNoSmudge;
  m_smudge.ClearAverageColor();
  UCFastPixelMixer::ClearAverageColor();
  if (m_pDst) m_dstLock.Lock(m_pDst, 1);
  if (m_pComposite) m_compositeLock.Lock(m_pComposite, 0);
  if (m_pCache) m_cacheLock.Lock(m_pCache, 1);
  if (m_pClone) m_cloneLock.Lock(m_pClone, 0);
  return 1;
}

// Also reached from the destructor and ReleaseOffscreen, so it can run when nothing is locked.
void UCPatternDrawMethod::EndMethod() {
  m_dstLock.Unlock();
  m_compositeLock.Unlock();
  m_cacheLock.Unlock();
  m_cloneLock.Unlock();
}

void UCPatternDrawMethod::ReleaseOffscreen() {
  EndMethod();
  m_pDst = nullptr;
  m_pComposite = nullptr;
  m_pClone = nullptr;
  m_ptCloneOrigin = UCPoint(0, 0);
  if (m_pCache) m_pCache->DestroyAllBlock();
  DeleteCache();
}

int UCPatternDrawMethod::GetDrawPixelMixer(UCVOffPixelMixer &mixer, int forceBlend, uint32_t colour,
                                           uint32_t subColour, int opacity, float opacityScale, int notChangeAlpha) {
  GetOffscreenFixColor(colour, opacity, opacityScale);
  // The mixer has not been touched at this point, so the caller has to skip the dab.
  if (opacity == 0) return 0;
  int composite;
  if (m_pComposite) {
    // Into the cache: the value written is the coverage.
    mixer.SetDstOffscreen(m_pCache);
    mixer.SetColor(UCComplexColor(kOpaqueBlack));
    // The stroke opacity is left out here and applied once in Composit, so overlapping dabs don't
    // multiply it. With scale 0.5 this gives 127, while the direct branch with opacity 200 gives
    // 100.
    mixer.SetAlpha(static_cast<int>(opacityScale * 255));
    composite = forceBlend ? 1 : MethodToComposit(m_nCacheMethod);
  } else {
    mixer.SetDstOffscreen(m_pDst);
    mixer.SetColor(UCComplexColor(colour));
    mixer.SetSubColor(UCComplexColor(subColour));
    mixer.SetAlpha(static_cast<int>(opacity * opacityScale));
    composite = MethodToComposit(m_nMethod);
  }
  mixer.PushNode(CompositToPixelMixer(composite, 0, 255, m_nReserved, notChangeAlpha));
  return 1;
}

int UCPatternDrawMethod::Composit(const UCRect &rect, uint32_t colour, int opacity, int dither) {
  if (!m_pComposite) return 0;
  float scale = 1.0f;
  GetOffscreenFixColor(colour, opacity, scale);
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(m_pDst);
  mixer.SetColor(UCComplexColor(colour));
  mixer.SetAlpha(opacity);
  mixer.SetNode(CompositToPixelMixer(MethodToComposit(m_nMethod), 0, 255, m_nReserved, 0));
  // Low-depth destinations are dithered on request, and also without one when partial opacity
  // needs in-between tones.
  if (m_pDst->GetBitCount() < 8 && (dither || opacity < 255)) {
    m_dither.SetNext(nullptr);
    m_dither.SetMapInfo(m_pDst);
    mixer.FrontNode(&m_dither);
  }
  m_pDst->CompositAlpha(rect.left, rect.top, rect.Width(), rect.Height(), m_pComposite, m_pCache, rect.left, rect.top,
                        &mixer);
  return 1;
}

int UCPatternDrawMethod::GetCloneSrcInfo(UCVOffPixelMixer &mixer, const UCPointD &centre, double size) const {
  if (!m_pClone) return 0;
  mixer.SetCloneOffscreen(m_pClone, UCPoint(ulDouble2Int(m_ptCloneOrigin.x + centre.x),
                                            ulDouble2Int(m_ptCloneOrigin.y + centre.y)));
  // The offset is half the dab size, so size 6 gives (3, 3).
  const int r = ulDouble2Int(size / 2);
  mixer.SetCloneLeftTopOffset(UCPoint(r, r));
  return 1;
}

uint32_t UCPatternDrawMethod::ConvertMethodColor(uint32_t colour, const UCPointD &, int) {
  if (GetDrawComposition() != kSmudgeComposite) return colour;
  uint32_t average = 0;
  if (!m_smudge.GetAverageColor(average)) return m_crLastSmudge;
  // Each average is consumed once, so the next call sees only what was picked up since.
  m_smudge.ClearAverageColor();
  const bool haveLast = !IsSmudgeEmpty(m_crLastSmudge), haveAverage = !IsSmudgeEmpty(average);
  // Old and new paint are mixed about half and half, with the result kept for the next dab.
  if (haveLast && haveAverage) {
    UCPixelMixerWeightCopy half;
    half.Do32Bit(&m_crLastSmudge, average, 128);
  } else if (haveLast || haveAverage) {
    const uint32_t c = haveLast ? m_crLastSmudge : average;
    const uint32_t a = c >> 24;
    // With paint on one side only, its alpha is roughly halved and the colour bits are kept: 200
    // becomes 200 - 100 = 100, so the smear fades out over clear areas.
    m_crLastSmudge = (c & 0x00FFFFFFu) | ((a - a * 128 / 255) << 24);
  }
  return m_crLastSmudge;
}
