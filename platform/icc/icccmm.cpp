/*
 * Gathers ICC profiles into a chain and runs pixels through it with lcms2, as floats or as bytes.
 * AddXform opens the profiles and stores an intent beside each, Begin links them and fixes the
 * channel counts, and Apply and ApplyBytes then convert. A non-null m_transform marks the chain as
 * begun: it bars further profiles and lets pixels through. The byte transform is linked from the
 * same handles at the first ApplyBytes call, so the profiles stay open until Release.
 */
#include "platform/icc/icccmm.h"

#include <lcms2.h>

#include <algorithm>

namespace {

// lcms carries float CMYK as 0..100 and float RGB and gray as 0..1.
constexpr float kInkScale = 100.0f;

// A return of 0 means the space cannot be carried, and Begin turns that into kBadChain. No case
// goes above four channels, which the kPiece * 4 buffers in Apply rely on.
cmsUInt32Number FloatFormat(cmsColorSpaceSignature space, int &channels, bool &cmyk) {
  cmyk = false;
  switch (space) {
    case cmsSigRgbData:
      channels = 3;
      return TYPE_RGB_FLT;
    case cmsSigCmykData:
      channels = 4;
      cmyk = true;
      return TYPE_CMYK_FLT;
    case cmsSigGrayData:
      channels = 1;
      return TYPE_GRAY_FLT;
    case cmsSigLabData:
      channels = 3;
      return TYPE_Lab_FLT;
    case cmsSigXYZData:
      channels = 3;
      return TYPE_XYZ_FLT;
    default:
      channels = 0;
      return 0;
  }
}

cmsUInt32Number ByteFormat(cmsColorSpaceSignature space) {
  // A 0 here does not stop Begin: a chain with a gray end still works on floats, and only
  // ApplyBytes refuses it.
  return space == cmsSigRgbData ? TYPE_RGB_8 : space == cmsSigCmykData ? TYPE_CMYK_8 : 0;
}

}  // namespace

CIccCmm::CIccCmm(uint32_t, uint32_t, bool) {}

CIccCmm::~CIccCmm() { Release(); }

void CIccCmm::Release() {
  if (m_transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
  if (m_byteTransform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_byteTransform));
  m_transform = m_byteTransform = nullptr;
  for (void *p : m_profiles) cmsCloseProfile(static_cast<cmsHPROFILE>(p));
  m_profiles.clear();
  m_intents.clear();
}

int32_t CIccCmm::AddXform(const char *profilePath, icRenderingIntent intent, int interpolation, int lutType) {
  if (!profilePath || interpolation != 0 || lutType != 0 || m_transform) return kBadProfile;
  cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath, "r");
  if (!profile) return kBadProfile;
  // The profile's own default has to be filled in before the range check, because
  // kIccUnknownIntent is itself far above kIccAbsoluteColorimetric and would be rejected.
  if (intent == kIccUnknownIntent) intent = cmsGetHeaderRenderingIntent(profile);
  if (intent > kIccAbsoluteColorimetric) {
    cmsCloseProfile(profile);
    return kBadProfile;
  }
  // From here Release closes the handle. The two vectors grow together, since Link hands them to
  // lcms as parallel arrays.
  m_profiles.push_back(profile);
  m_intents.push_back(intent);
  return kOk;
}

void *CIccCmm::Link(uint32_t inFormat, uint32_t outFormat) const {
  std::vector<cmsHPROFILE> profiles;
  // lcms reads one entry per profile from each array, so all are sized by the chain. Black point
  // compensation is not requested, and 1.0 stands for a fully adapted observer.
  std::vector<cmsBool> bpc(m_profiles.size(), FALSE);
  std::vector<cmsFloat64Number> adaptation(m_profiles.size(), 1.0);
  std::vector<cmsUInt32Number> intents(m_intents.begin(), m_intents.end());
  for (void *p : m_profiles) profiles.push_back(static_cast<cmsHPROFILE>(p));
  return cmsCreateExtendedTransform(nullptr, static_cast<cmsUInt32Number>(profiles.size()), profiles.data(),
                                    bpc.data(), intents.data(), adaptation.data(), nullptr, 0, inFormat, outFormat,
                                    0);
}

int32_t CIccCmm::Begin() {
  if (m_transform) return kOk;
  // A failure leaves the profiles in place, so the caller can add another and call Begin again.
  if (m_profiles.size() < 2) return kBadChain;
  auto first = static_cast<cmsHPROFILE>(m_profiles.front());
  auto last = static_cast<cmsHPROFILE>(m_profiles.back());
  const cmsUInt32Number in = FloatFormat(cmsGetColorSpace(first), m_inChannels, m_inCmyk);
  // A device link's far end is its PCS field; any other profile's is its device space.
  const cmsColorSpaceSignature outSpace =
      cmsGetDeviceClass(last) == cmsSigLinkClass ? cmsGetPCS(last) : cmsGetColorSpace(last);
  const cmsUInt32Number out = FloatFormat(outSpace, m_outChannels, m_outCmyk);
  if (!in || !out) return kBadChain;
  m_byteIn = ByteFormat(cmsGetColorSpace(first));
  m_byteOut = ByteFormat(outSpace);
  cmsHTRANSFORM t = Link(in, out);
  if (!t) return kBadChain;
  m_transform = t;
  return kOk;
}

int32_t CIccCmm::Apply(float *destination, const float *source, uint32_t pixels) const {
  if (!m_transform) return kNotBegun;
  // Through stack buffers in pieces: the ink scale needs a copy. In place, a widening chain goes from the
  // far end so that no piece overwrites a source still to come.
  constexpr uint32_t kPiece = 512;
  float in[kPiece * 4], out[kPiece * 4];
  const auto transform = static_cast<cmsHTRANSFORM>(m_transform);
  const int ni = m_inChannels, no = m_outChannels;
  const bool backwards = no > ni;
  // Rounds up: 1300 pixels make 3 pieces. Going from RGB to CMYK they start at 1024, 512 and 0;
  // the piece at 512 writes floats 2048 to 4095, clear of the source of piece 0, which ends at
  // 1535.
  const uint32_t pieces = (pixels + kPiece - 1) / kPiece;
  for (uint32_t k = 0; k < pieces; ++k) {
    const uint32_t first = (backwards ? pieces - 1 - k : k) * kPiece;
    const uint32_t n = std::min(kPiece, pixels - first);
    const float *s = source + size_t(first) * ni;
    const uint32_t values = n * uint32_t(ni);
    if (m_inCmyk)
      for (uint32_t i = 0; i < values; ++i) in[i] = s[i] * kInkScale;
    else
      std::copy(s, s + values, in);
    cmsDoTransform(transform, in, out, n);
    float *d = destination + size_t(first) * no;
    const uint32_t outs = n * uint32_t(no);
    if (m_outCmyk)
      for (uint32_t i = 0; i < outs; ++i) d[i] = out[i] / kInkScale;
    else
      std::copy(out, out + outs, d);
  }
  return kOk;
}

int32_t CIccCmm::ApplyBytes(uint8_t *destination, const uint8_t *source, uint32_t pixels) const {
  // This check must come before call_once, or an early call would use up the flag while the byte
  // formats are still 0. A link that fails is not tried again either.
  if (!m_transform) return kNotBegun;
  std::call_once(m_byteOnce, [this] {
    if (m_byteIn && m_byteOut) m_byteTransform = Link(m_byteIn, m_byteOut);
  });
  if (!m_byteTransform) return kBadChain;
  if (pixels) cmsDoTransform(static_cast<cmsHTRANSFORM>(m_byteTransform), source, destination, pixels);
  return kOk;
}
