// Profiles made at test time: sRGB, and a CMYK printer profile whose inks follow the plain
// K = 1 - max(R, G, B) separation, so that a round trip comes back close to where it started.
#pragma once

#include <lcms2.h>

#include <algorithm>
#include <string>

namespace icctest {

// Carries both transforms through the single cargo pointer that lcms passes to a sampler.
// WriteCmyk creates them and deletes them after both tables are filled.
struct LabLink {
  cmsHTRANSFORM toLab;
  cmsHTRANSFORM fromLab;
};

inline cmsInt32Number SampleCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo) {
  auto *link = static_cast<LabLink *>(cargo);
  const double c = in[0] / 65535.0, m = in[1] / 65535.0, y = in[2] / 65535.0, k = in[3] / 65535.0;
  // Each ink removes its own primary and K darkens all three: c = 0, m = y = 1, k = 0 gives pure
  // red, and k = 1 gives black whatever the other inks are.
  double rgb[3] = {(1 - c) * (1 - k), (1 - m) * (1 - k), (1 - y) * (1 - k)};
  cmsCIELab lab;
  cmsDoTransform(link->toLab, rgb, &lab, 1);
  cmsFloat2LabEncoded(out, &lab);
  return TRUE;
}

inline cmsInt32Number SampleLabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void *cargo) {
  auto *link = static_cast<LabLink *>(cargo);
  cmsCIELab lab;
  cmsLabEncoded2Float(&lab, in);
  double rgb[3];
  cmsDoTransform(link->fromLab, &lab, rgb, 1);
  // Many Lab grid points lie outside sRGB; clamping keeps k and the ink fractions within 0..1.
  for (double &v : rgb) v = std::clamp(v, 0.0, 1.0);
  const double k = 1 - std::max({rgb[0], rgb[1], rgb[2]});
  const double rest = 1 - k;
  // For RGB 0.2, 0.6, 0.4, k is 0.4 and rest 0.6, so the inks are 0.667, 0, 0.333 and 0.4. Black
  // makes rest 0; the test avoids dividing by it and leaves K alone.
  const double ink[4] = {rest > 0 ? (rest - rgb[0]) / rest : 0, rest > 0 ? (rest - rgb[1]) / rest : 0,
                         rest > 0 ? (rest - rgb[2]) / rest : 0, k};
  // Adding 0.5 before the cast rounds to the nearest step.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<cmsUInt16Number>(std::clamp(ink[i], 0.0, 1.0) * 65535 + 0.5);
  return TRUE;
}

inline bool WriteSrgb(const std::string &path) {
  cmsHPROFILE p = cmsCreate_sRGBProfile();
  const bool ok = p && cmsSaveProfileToFile(p, path.c_str());
  if (p) cmsCloseProfile(p);
  return ok;
}

inline bool WriteCmyk(const std::string &path) {
  cmsHPROFILE srgb = cmsCreate_sRGBProfile(), lab = cmsCreateLab4Profile(nullptr);
  LabLink link{cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_PERCEPTUAL, 0),
               cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_PERCEPTUAL, 0)};
  cmsHPROFILE p = cmsCreateProfilePlaceholder(nullptr);
  cmsSetDeviceClass(p, cmsSigOutputClass);
  cmsSetColorSpace(p, cmsSigCmykData);
  cmsSetPCS(p, cmsSigLabData);
  cmsSetProfileVersion(p, 2.1);
  cmsWriteTag(p, cmsSigMediaWhitePointTag, cmsD50_XYZ());
  cmsPipeline *a2b = cmsPipelineAlloc(nullptr, 4, 3);
  // 17 grid points on each of four inputs make 83521 nodes to sample; the three-input table below
  // can afford 33.
  cmsStage *clut = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
  cmsStageSampleCLut16bit(clut, SampleCmykToLab, &link, 0);
  // The pipeline owns the stage once it is inserted, so freeing the pipeline below frees the table
  // too.
  cmsPipelineInsertStage(a2b, cmsAT_END, clut);
  cmsPipeline *b2a = cmsPipelineAlloc(nullptr, 3, 4);
  cmsStage *clut2 = cmsStageAllocCLut16bit(nullptr, 33, 3, 4, nullptr);
  cmsStageSampleCLut16bit(clut2, SampleLabToCmyk, &link, 0);
  cmsPipelineInsertStage(b2a, cmsAT_END, clut2);
  bool ok = cmsWriteTag(p, cmsSigAToB0Tag, a2b) && cmsWriteTag(p, cmsSigBToA0Tag, b2a) &&
            cmsSaveProfileToFile(p, path.c_str());
  cmsPipelineFree(a2b);
  cmsPipelineFree(b2a);
  cmsCloseProfile(p);
  cmsDeleteTransform(link.toLab);
  cmsDeleteTransform(link.fromLab);
  cmsCloseProfile(srgb);
  cmsCloseProfile(lab);
  return ok;
}

}  // namespace icctest
