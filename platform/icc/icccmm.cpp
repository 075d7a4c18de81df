#include "platform/icc/icccmm.h"

#include <lcms2.h>

namespace {

// lcms carries float CMYK as 0..100 and float RGB and gray as 0..1.
constexpr float kInkScale = 100.0f;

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

}  // namespace

CIccCmm::CIccCmm(uint32_t, uint32_t, bool) {}

CIccCmm::~CIccCmm() { Release(); }

void CIccCmm::Release() {
  if (m_transform) cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_transform));
  m_transform = nullptr;
  for (void *p : m_profiles) cmsCloseProfile(static_cast<cmsHPROFILE>(p));
  m_profiles.clear();
  m_intents.clear();
}

int32_t CIccCmm::AddXform(const char *profilePath, icRenderingIntent intent, int interpolation, int lutType) {
  if (!profilePath || interpolation != 0 || lutType != 0 || m_transform) return kBadProfile;
  cmsHPROFILE profile = cmsOpenProfileFromFile(profilePath, "r");
  if (!profile) return kBadProfile;
  if (intent == kIccUnknownIntent) intent = cmsGetHeaderRenderingIntent(profile);
  if (intent > kIccAbsoluteColorimetric) {
    cmsCloseProfile(profile);
    return kBadProfile;
  }
  m_profiles.push_back(profile);
  m_intents.push_back(intent);
  return kOk;
}

int32_t CIccCmm::Begin() {
  if (m_transform) return kOk;
  if (m_profiles.size() < 2) return kBadChain;
  auto first = static_cast<cmsHPROFILE>(m_profiles.front());
  auto last = static_cast<cmsHPROFILE>(m_profiles.back());
  const cmsUInt32Number in = FloatFormat(cmsGetColorSpace(first), m_inChannels, m_inCmyk);
  // A device link's far end is its PCS field; any other profile's is its device space.
  const cmsColorSpaceSignature outSpace =
      cmsGetDeviceClass(last) == cmsSigLinkClass ? cmsGetPCS(last) : cmsGetColorSpace(last);
  const cmsUInt32Number out = FloatFormat(outSpace, m_outChannels, m_outCmyk);
  if (!in || !out) return kBadChain;
  std::vector<cmsHPROFILE> profiles;
  std::vector<cmsBool> bpc(m_profiles.size(), FALSE);
  std::vector<cmsFloat64Number> adaptation(m_profiles.size(), 1.0);
  for (void *p : m_profiles) profiles.push_back(static_cast<cmsHPROFILE>(p));
  cmsHTRANSFORM t = cmsCreateExtendedTransform(nullptr, static_cast<cmsUInt32Number>(profiles.size()), profiles.data(),
                                               bpc.data(), m_intents.data(), adaptation.data(), nullptr, 0, in, out,
                                               0);
  if (!t) return kBadChain;
  m_transform = t;
  return kOk;
}

int32_t CIccCmm::Apply(float *destination, const float *source) const {
  if (!m_transform) return kNotBegun;
  float in[4] = {0, 0, 0, 0}, out[4] = {0, 0, 0, 0};
  for (int i = 0; i < m_inChannels; ++i) in[i] = m_inCmyk ? source[i] * kInkScale : source[i];
  cmsDoTransform(static_cast<cmsHTRANSFORM>(m_transform), in, out, 1);
  for (int i = 0; i < m_outChannels; ++i) destination[i] = m_outCmyk ? out[i] / kInkScale : out[i];
  return kOk;
}
