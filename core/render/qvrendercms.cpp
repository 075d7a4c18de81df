// The soft proof: RGB -> CMYK -> RGB per pixel, the inks quantised to bytes in between.
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvmain.h"
#include "core/render/qvrender.h"
#include "platform/icc/icccmm.h"

// Fills both transform chains for the soft proof and returns 1 only when both have begun. On 0 a
// chain may already hold a profile, so the caller must not apply either one.
int QVRender::InitCMM(CIccCmm *toCmyk, CIccCmm *toRgb) {
  QVMain *main = QVMain::GetMain();
  if (!main || !toCmyk || !toRgb) return 0;
  const UCFilePath cmykPath = main->m_cmykProfile, rgbPath = main->m_rgbProfile;
  if (cmykPath.IsEmpty() || !cmykPath.IsExistence() || rgbPath.IsEmpty() || !rgbPath.IsExistence()) return 0;
  const int32_t intent = main->m_renderingIntent;
  if (intent < 0 || intent > 3) return 0;
  UCString cmyk, rgb;
  cmykPath.GetFullPath(cmyk);
  rgbPath.GetFullPath(rgb);
  const auto chosen = static_cast<icRenderingIntent>(intent);
  // The order of the profiles sets the direction: CMYK then RGB here, the reverse for toCmyk. The
  // chosen intent goes with the CMYK profile in both.
  if (toRgb->AddXform(static_cast<const char *>(cmyk), chosen, 0, 0) != 0) return 0;
  if (toRgb->AddXform(static_cast<const char *>(rgb), kIccUnknownIntent, 0, 0) != 0) return 0;
  if (toCmyk->AddXform(static_cast<const char *>(rgb), kIccUnknownIntent, 0, 0) != 0) return 0;
  if (toCmyk->AddXform(static_cast<const char *>(cmyk), chosen, 0, 0) != 0) return 0;
  if (toRgb->Begin() != 0) return 0;
  if (toCmyk->Begin() != 0) return 0;
  return 1;
}

// Takes coverage in c0 and colour in c1 to c3, and returns the four inks in c0 to c3. Black at
// coverage 128 becomes 255 - 255 * 128 / 255 = 127 before the transform.
void QVRender::RGBtoCMYK(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3) {
  const unsigned a = c0;
  if (a == 0) {
    c1 = c2 = c3 = 255;
  } else if (a < 255) {
    // The bytes are composed over white already; the proof composes them once more.
    for (unsigned char *x : {&c1, &c2, &c3}) *x = static_cast<unsigned char>(255 - (255 - *x) * a / 255);
  }
  // Three values go in but four inks come back into the same buffer, hence the fourth element.
  float buf[4] = {c1 / 255.0f, c2 / 255.0f, c3 / 255.0f, 0.0f};
  cmm->Apply(buf, buf);
  c0 = qvProofByte(buf[0]);
  c1 = qvProofByte(buf[1]);
  c2 = qvProofByte(buf[2]);
  c3 = qvProofByte(buf[3]);
}

void QVRender::CMYKtoRGB(CIccCmm *cmm, unsigned char &c0, unsigned char &c1, unsigned char &c2, unsigned char &c3) {
  float buf[4] = {c0 / 255.0f, c1 / 255.0f, c2 / 255.0f, c3 / 255.0f};
  cmm->Apply(buf, buf);
  c1 = qvProofByte(buf[0]);
  c2 = qvProofByte(buf[1]);
  c3 = qvProofByte(buf[2]);
  c0 = 255;
}
