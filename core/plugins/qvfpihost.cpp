// The program's side of a plug-in's read and write sequences.
#include "core/plugins/qvfpihost.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "platform/icc/icccmm.h"

namespace {

// The layer name of an export whose option flag is set.
constexpr uint32_t kBackgroundText = 10109;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(QVFPI_RESULT_FAILED);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

void Check(int32_t result) {
  if (result != 0) ucThrowError(result);
}

// The chain from the first profile to the second, or null when either cannot be used.
std::unique_ptr<CIccCmm> Chain(const UCFilePath &from, const UCFilePath &to) {
  if (from.IsEmpty() || to.IsEmpty() || from.IsExistence() != 1 || to.IsExistence() != 1) return nullptr;
  auto cmm = std::make_unique<CIccCmm>();
  QVMain *main = QVMain::GetMain();
  const int32_t intent = main ? main->m_renderingIntent : 0;
  UCString a, b;
  from.GetFullPath(a);
  to.GetFullPath(b);
  if (cmm->AddXform(a.GetStr(), intent >= 0 && intent <= 3 ? static_cast<icRenderingIntent>(intent) : 0) != 0 ||
      cmm->AddXform(b.GetStr()) != 0 || cmm->Begin() != 0)
    return nullptr;
  return cmm;
}

unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Converts every pixel of source into target (same size) by rows of blocks. A 32-bit CMYK pixel holds
// black, yellow, magenta, cyan in memory; a 24-bit one blue, green, red.
template <class Pixel>
void ConvertRows(UCVOffscreen *target, UCVOffscreen *source, Pixel pixel) {
  UCVOffscreenAutoLock readLock(source, 0);
  UCVOffscreenAutoLock writeLock(target, 1);
  const int tb = target->GetBitCount() / 8, sb = source->GetBitCount() / 8;
  for (int y = 0; y < source->GetHeight(); ++y)
    for (int x = 0; x < source->GetWidth();) {
      int count = 0;
      const unsigned char *s = source->GetSpan(x, y, count);
      if (count <= 0) break;
      int room = 0;
      unsigned char *t = target->GetSpan(x, y, room);
      if (t)
        for (int i = 0; i < count; ++i) {
          static const unsigned char blank[4] = {0, 0, 0, 0};
          pixel(t + i * tb, s ? s + i * sb : blank);
        }
      x += count;
    }
}

// CMYK read from a file into the image the caller asked for: through the file's profile (or the
// program's CMYK profile) into the program's RGB profile; without profiles the inks are simply inverted.
void CMYKToTarget(UCVOffscreen *target, UCVOffscreen *cmyk, const char *fileProfile) {
  QVMain *main = QVMain::GetMain();
  UCFilePath from = fileProfile && *fileProfile ? UCFilePath(fileProfile) : UCFilePath();
  if (from.IsEmpty() && main) from = main->m_cmykProfile;
  std::unique_ptr<CIccCmm> cmm = main ? Chain(from, main->m_rgbProfile) : nullptr;
  auto rgb = [&cmm](const unsigned char *s, unsigned char out[3]) {
    const float ink[4] = {s[3] / 255.0f, s[2] / 255.0f, s[1] / 255.0f, s[0] / 255.0f};
    if (cmm) {
      float v[4] = {ink[0], ink[1], ink[2], ink[3]};
      cmm->Apply(v, v);
      for (int i = 0; i < 3; ++i) out[i] = Byte(v[i]);
    } else {
      for (int i = 0; i < 3; ++i) out[i] = Byte((1 - ink[i]) * (1 - ink[3]));
    }
  };
  const int bits = target->GetBitCount();
  ConvertRows(target, cmyk, [&](unsigned char *t, const unsigned char *s) {
    unsigned char c[3];
    rgb(s, c);
    if (bits == 24) {
      t[0] = c[2], t[1] = c[1], t[2] = c[0];
    } else if (bits == 8) {
      t[0] = static_cast<unsigned char>(255 - (c[0] + 4 * c[1] + 2 * c[2]) / 7);
    }
  });
}

// A 24-bit image as CMYK through the program's RGB profile and the given CMYK profile.
Image RGBToCMYK(UCVOffscreen *rgb, const UCFilePath &profile) {
  QVMain *main = QVMain::GetMain();
  std::unique_ptr<CIccCmm> cmm = main ? Chain(main->m_rgbProfile, profile) : nullptr;
  if (!cmm) ucThrowError(QVFPI_RESULT_FAILED);
  Image cmyk = NewImage(32, rgb->GetWidth(), rgb->GetHeight(), rgb->GetResolution());
  ConvertRows(cmyk.get(), rgb, [&cmm](unsigned char *t, const unsigned char *s) {
    float v[4] = {s[2] / 255.0f, s[1] / 255.0f, s[0] / 255.0f, 0};
    cmm->Apply(v, v);
    t[0] = Byte(v[3]), t[1] = Byte(v[2]), t[2] = Byte(v[1]), t[3] = Byte(v[0]);
  });
  return cmyk;
}

void CopyText(char *out, size_t size, const char *text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

}  // namespace

// ---- host objects ---------------------------------------------------------------------------------

HWND QVFPIHostApp::GetMainWnd() { return ucwGetMainWnd(); }
HWND QVFPIHostApp::GetClientWnd() { return ucwGetClientWnd(); }
HWND QVFPIHostApp::GetActiveWnd() { return GetActiveWindow(); }
int32_t QVFPIHostApp::GetHostFlag() {
  QVMain *main = QVMain::GetMain();
  return main && main->m_localeCode ? 1 : 0;
}
void QVFPIHostApp::GetMonitorRect(RECT *rect) {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  ucGetMonitorRect(*rect, 0, 1);
}
uint32_t QVFPIHostApp::GetProductCode() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_productCode : 0;
}

void QVFPIHostLayer::GetName(char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  CopyText(buffer, static_cast<size_t>(std::min(size, 64)), m_name.c_str());
}

void QVFPIHostLayer::SetName(const char *name) { m_name = std::string(name ? name : "").substr(0, 63); }

// ---- the sequences --------------------------------------------------------------------------------

int32_t QVFPIChooseBitCount(int32_t requested, int32_t imageBits, int32_t colorMode) {
  if (requested == -1) return imageBits;
  if (requested != 0) return requested;
  if (imageBits == 1 || imageBits == 8) return imageBits;
  if (imageBits == 32) return colorMode == 6 ? 24 : 32;
  return 24;
}

UCVOffscreen *QVFPIModule::ReadImage(const QVFPIREADREQUEST &request) {
  QVFPIHostApp app;
  IUCProgressBarImplT noProgress(0);
  IUCAbortImplT noAbort(0);
  const UCString path = static_cast<const char *>(request.path);
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.app = &app;
  record.filePath = path.GetStr();
  record.progress = request.progress ? request.progress : &noProgress;
  record.abort = request.abort ? request.abort : &noAbort;

  QVFPIModuleHolder holder;
  if (!Open(holder)) ucThrowError(QVFPI_RESULT_FAILED);
  IQVFPIObject *plugin = holder.GetObject();
  const int32_t opened = plugin->Open(&record);
  if (opened == QVFPI_RESULT_CANCELLED) return nullptr;
  Check(opened);
  if (record.imageResolution <= 0 && record.fileResolution > 0) record.imageResolution = record.fileResolution;
  // A file the plug-in could not describe has no size.
  if (record.width <= 0 || record.height <= 0) ucThrowError(QVFPI_RESULT_FAILED);

  const int bits = QVFPIChooseBitCount(request.bitCount, record.bitCount, record.colorMode);
  double resolution = record.imageResolution;
  if (resolution == -1.0)
    resolution = request.resolution;
  else if (resolution <= 0)
    resolution = 96.0;

  Image target = NewImage(bits, record.width, record.height, resolution);
  Image cmyk(nullptr, UCVOffscreen::DeleteOffscreen);
  if (record.colorMode == 6 && bits != 32) cmyk = NewImage(32, record.width, record.height, resolution);
  UCVOffscreen *readInto = cmyk ? cmyk.get() : target.get();
  IUCVOffscreenImplT offscreen(readInto);
  UCString name, extension;
  request.path.GetNameAndExtension(name, extension);
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, record.width, record.height}, name.GetStr(), 255);
  record.layer = &layer;

  for (auto step : {&IQVFPIObject::BeginRead, &IQVFPIObject::PrepareRead, &IQVFPIObject::ReadImage,
                    &IQVFPIObject::EndRead}) {
    const int32_t result = (plugin->*step)(&record);
    if (result == QVFPI_RESULT_CANCELLED) return nullptr;
    Check(result);
  }
  // A profile the plug-in handed over lives only as long as the plug-in's object.
  if (cmyk) CMYKToTarget(target.get(), cmyk.get(), record.profilePath);
  holder.Unload();
  return target.release();
}

void QVFPIModule::WriteImage(const QVFPIWRITEREQUEST &request) {
  UCVOffscreen *image = request.image;
  if (!image) ucThrowError(QVFPI_RESULT_FAILED);
  QVFPIHostApp app;
  IUCProgressBarImplT noProgress(0);
  IUCAbortImplT noAbort(0);
  // The plug-in writes beside the file and the result takes its place whole, so that a failed or
  // cancelled export leaves what was there.
  UCFilePath temp(request.path);
  if (!temp.MakeTempPath("qvx", 1)) ucThrowError(ERROR_WRITE_FAULT);
  const UCString path = static_cast<const char *>(temp);
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.app = &app;
  record.filePath = path.GetStr();
  record.width = image->GetWidth();
  record.height = image->GetHeight();
  record.bitCount = image->GetBitCount();
  record.imageResolution = image->GetResolution();
  record.fileResolution = request.resolution > 0 ? request.resolution : image->GetResolution();
  record.exportOption = request.exportOption;
  record.imageCount = request.exportOption ? 0 : 1;
  record.quality = request.quality;
  record.option = request.option;
  record.compression = request.compression;
  record.colorMode = record.bitCount == 24 || record.bitCount == 32 ? 3 : 0;
  record.progress = request.progress ? request.progress : &noProgress;
  record.abort = request.abort ? request.abort : &noAbort;

  Image cmyk(nullptr, UCVOffscreen::DeleteOffscreen);
  if (request.cmyk && record.bitCount == 24 && request.path.IsExtensionFile("tif")) {
    QVMain *main = QVMain::GetMain();
    const UCFilePath profile = !request.cmykProfile.IsEmpty() ? request.cmykProfile
                               : main                         ? main->m_cmykProfile
                                                              : UCFilePath();
    cmyk = RGBToCMYK(image, profile);
    record.colorMode = 6;
    record.bitCount = 32;
    UCString full;
    profile.GetFullPath(full);
    CopyText(record.profilePath, sizeof record.profilePath, full.GetStr());
  }
  IUCVOffscreenImplT offscreen(cmyk ? cmyk.get() : image);
  UCString name, extension;
  request.path.GetNameAndExtension(name, extension);
  if (request.exportOption) qvLoadCoreText(name, kBackgroundText);
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, record.width, record.height}, name.GetStr(), 255);
  record.layer = &layer;

  QVFPIModuleHolder holder;
  if (!Open(holder)) ucThrowError(QVFPI_RESULT_FAILED);
  IQVFPIObject *plugin = holder.GetObject();
  try {
    for (auto step : {&IQVFPIObject::BeginWrite, &IQVFPIObject::PrepareWrite, &IQVFPIObject::WriteImage,
                      &IQVFPIObject::EndWrite}) {
      const int32_t result = (plugin->*step)(&record);
      Check(result == QVFPI_RESULT_CANCELLED ? QVFPI_USER_CANCEL : result);
    }
    holder.Unload();
    if (std::rename(static_cast<const char *>(temp), static_cast<const char *>(request.path)) != 0)
      ucThrowError(ERROR_WRITE_FAULT);
  } catch (...) {
    holder.Unload();
    std::remove(static_cast<const char *>(temp));
    throw;
  }
}
