// The program's side of a plug-in's read and write sequences.
#include "core/plugins/qvfpihost.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvlayerkind.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

// The layer name of an export whose option flag is set.
constexpr uint32_t kBackgroundText = 10109;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// Throws rather than returning null; the smart pointer frees the image if Create throws.
Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(QVFPI_RESULT_FAILED);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

void Check(int32_t result) {
  if (result != 0) ucThrowError(result);
}

// Clamps and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128, and 1.2 gives 255.
unsigned char Byte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// Inks read without a profile, inverted into the image the caller asked for. A 32-bit CMYK pixel holds
// black, yellow, magenta, cyan in memory; a 24- or 32-bit target blue, green, red (and alpha, made opaque).
void InvertInks(UCVOffscreen *target, UCVOffscreen *cmyk) {
  UCVOffscreenAutoLock readLock(cmyk, 0);
  UCVOffscreenAutoLock writeLock(target, 1);
  const int bits = target->GetBitCount(), tb = bits / 8;
  for (int y = 0; y < cmyk->GetHeight(); ++y)
    for (int x = 0; x < cmyk->GetWidth();) {
      int count = 0;
      const unsigned char *s = cmyk->GetSpan(x, y, count);
      if (count <= 0) break;
      int room = 0;
      unsigned char *t = target->GetSpan(x, y, room);
      if (t)
        for (int i = 0; i < count; ++i, t += tb) {
          static const unsigned char blank[4] = {0, 0, 0, 0};
          // A null span counts as no ink, which comes out as white.
          const unsigned char *p = s ? s + i * 4 : blank;
          unsigned char c[3];
          // p[3 - k] takes cyan, magenta and yellow in turn, giving red, green and blue, each
          // darkened by the black in p[0]. Full cyan with no black gives 0, 255, 255.
          for (int k = 0; k < 3; ++k) c[k] = Byte((1 - p[3 - k] / 255.0f) * (1 - p[0] / 255.0f));
          if (bits >= 24) {
            t[0] = c[2], t[1] = c[1], t[2] = c[0];
            if (bits == 32) t[3] = 255;
          } else if (bits == 8) {
            // Grey is stored inverted, 0 for white: c of 255, 255, 255 gives 255 - 1785 / 7 = 0,
            // and full cyan gives 255 - 1530 / 7 = 37.
            t[0] = static_cast<unsigned char>(255 - (c[0] + 4 * c[1] + 2 * c[2]) / 7);
          }
        }
      x += count;
    }
}

void CopyText(char *out, size_t size, const char *text) {
  std::snprintf(out, size, "%s", text ? text : "");
}

// The written file in the place of the old one. The plug-in wrote it under its native name: a path in the
// program's text is not one the file system knows as soon as it holds a Japanese letter.
void MoveIntoPlace(const UCFilePath &written, const UCFilePath &path) {
  // The exception reaches the catch in WriteImage, which deletes the written file.
  if (!ulRenameFile(written, path)) ucThrowError(ERROR_WRITE_FAULT);
}

}  // namespace

// ---- host objects ---------------------------------------------------------------------------------

HWND QVFPIHostApp::GetMainWnd() { return ucwGetMainWnd(); }
HWND QVFPIHostApp::GetClientWnd() { return ucwGetClientWnd(); }
HWND QVFPIHostApp::GetActiveWnd() { return GetActiveWindow(); }
// Answers 1 only when the main object exists and its locale code is not 0.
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

namespace {

// At most limit bytes of the text, never half of a double-byte character.
size_t WholeCharacters(const char *text, size_t limit) {
  size_t n = 0;
  for (const unsigned char *p = reinterpret_cast<const unsigned char *>(text); p[n];) {
    // The test of the second byte keeps a lone lead byte at the end of the text from stepping over
    // the terminator. With a limit of 2, a single-byte letter followed by a double-byte one gives
    // 1.
    const size_t step = ulIsCP932LeadByte(p[n]) && p[n + 1] ? 2 : 1;
    if (n + step > limit) break;
    n += step;
  }
  return n;
}

constexpr size_t kLayerNameBytes = 64;

}  // namespace

void QVFPIHostLayer::GetName(char *buffer, int32_t size) {
  if (!buffer || size <= 0) return;
  // One byte is kept for the terminator, so a size of 1 gives an empty string.
  const size_t n = WholeCharacters(m_name.c_str(), static_cast<size_t>(size) - 1);
  std::memcpy(buffer, m_name.data(), n);
  buffer[n] = '\0';
}

// Null gives an empty name. The limit of 64 bytes leaves out the terminator, so GetName needs a
// buffer of 65 to return a full name.
void QVFPIHostLayer::SetName(const char *name) {
  const std::string text = name ? name : "";
  m_name = text.substr(0, WholeCharacters(text.c_str(), kLayerNameBytes));
}

// ---- the sequences --------------------------------------------------------------------------------

int32_t QVFPIChooseBitCount(int32_t requested, int32_t imageBits, int32_t colorMode) {
  // A request of -1 keeps the image's own depth, 0 lets the image decide, and another value is
  // taken as it stands. Under 0, a 16-bit image becomes 24, and a 32-bit one stays 32 unless its
  // colour mode is 6 (CMYK), which gives 24.
  if (requested == -1) return imageBits;
  if (requested != 0) return requested;
  if (imageBits == 1 || imageBits == 8) return imageBits;
  if (imageBits == 32) return colorMode == 6 ? 24 : 32;
  return 24;
}

// Runs a whole read: Open describes the file, the images are made to that description, and four
// steps fill them. The caller owns the returned image. Null means the read was cancelled or only
// the description was wanted; other failures throw.
UCVOffscreen *QVFPIModule::ReadImage(const QVFPIREADREQUEST &request) {
  QVFPIHostApp app;
  IUCProgressBarImplT noProgress(0);
  IUCAbortImplT noAbort(0);
  // A named copy, because the record points into this text until the plug-in is done.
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
  // Must come before the description is handed out, so that the caller sees the resolution the
  // read will use.
  if (record.imageResolution <= 0 && record.fileResolution > 0) record.imageResolution = record.fileResolution;
  // The copy's pointers lead to locals of this call, so only its plain values may be used after
  // the return.
  if (request.opened) *request.opened = record;
  // A file the plug-in could not describe has no size: no description is given for it either.
  if (record.width <= 0 || record.height <= 0) ucThrowError(QVFPI_RESULT_FAILED);
  if (request.openOnly) return nullptr;

  const int bits = QVFPIChooseBitCount(request.bitCount, record.bitCount, record.colorMode);
  double resolution = record.imageResolution;
  // Exactly -1 means the file leaves the choice to the caller; 0 or another negative value falls
  // back to 96.
  if (resolution == -1.0)
    resolution = request.resolution;
  else if (resolution <= 0)
    resolution = 96.0;

  Image target = NewImage(bits, record.width, record.height, resolution);
  Image cmyk(nullptr, UCVOffscreen::DeleteOffscreen);
  // Inks need an image of their own when the target isn't 32-bit or a converter is given. A 32-bit
  // target without a converter receives the inks as they are.
  if (record.colorMode == 6 && (bits != 32 || request.cmyk)) cmyk = NewImage(32, record.width, record.height, resolution);
  UCVOffscreen *readInto = cmyk ? cmyk.get() : target.get();
  IUCVOffscreenImplT offscreen(readInto);
  UCString name, extension;
  request.path.GetNameAndExtension(name, extension);
  // The plug-in sees the target as one opaque layer covering the whole picture and named after the
  // file.
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, record.width, record.height}, name.GetStr(), 255);
  record.layer = &layer;

  for (auto step : {&IQVFPIObject::BeginRead, &IQVFPIObject::PrepareRead, &IQVFPIObject::ReadImage,
                    &IQVFPIObject::EndRead}) {
    const int32_t result = (plugin->*step)(&record);
    // A cancel is no error here: the images free themselves and the caller gets null.
    if (result == QVFPI_RESULT_CANCELLED) return nullptr;
    Check(result);
  }
  // A profile the plug-in handed over lives only as long as the plug-in's object.
  if (cmyk) {
    // An answer of 2 selects the plain inversion, as does having no converter; 0 means the target
    // is filled, and anything else fails the read.
    const int32_t converted =
        request.cmyk ? request.cmyk->ConvertCMYKToRGB(target.get(), cmyk.get(), record.profilePath) : 2;
    if (converted == 2)
      InvertInks(target.get(), cmyk.get());
    else if (converted != 0)
      ucThrowError(QVFPI_RESULT_FAILED);
  }
  holder.Unload();
  return target.release();
}

// Runs a whole write and returns normally only when the finished file is in place. Failures and
// cancels both leave by exception.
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
  // Here only -1 selects the image's own resolution, while the file resolution below falls back to
  // it for 0 and negative values.
  record.imageResolution = request.resolution2 == -1 ? image->GetResolution() : request.resolution2;
  record.fileResolution = request.resolution > 0 ? request.resolution : image->GetResolution();
  record.exportOption = request.exportOption;
  record.imageCount = request.exportOption ? 0 : 1;
  record.quality = request.quality;
  record.option = request.option;
  record.compression = request.compression;
  record.colorMode = record.bitCount == 24 || record.bitCount == 32 ? 3 : 0;
  record.progress = request.progress ? request.progress : &noProgress;
  record.abort = request.abort ? request.abort : &noAbort;

  // Overrides the mode just derived from the depth, since 32 bits alone would pass for 3.
  if (request.cmykImage) {
    record.colorMode = 6;
    UCString full;
    if (!request.cmykProfile.IsEmpty()) request.cmykProfile.GetFullPath(full);
    // With no profile given the field ends up as an empty string; CopyText also accepts null and
    // cuts a path that is too long.
    CopyText(record.profilePath, sizeof record.profilePath, full.GetStr());
  }
  IUCVOffscreenImplT offscreen(image);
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
      // Reading answers a cancel with null; this method returns nothing, so the cancel becomes an
      // error code of its own.
      Check(result == QVFPI_RESULT_CANCELLED ? QVFPI_USER_CANCEL : result);
    }
    // The plug-in's object is let go before the rename, so that it no longer works on the file
    // being moved.
    holder.Unload();
    MoveIntoPlace(temp, request.path);
  } catch (...) {
    // Runs a second time when the rename itself failed, so Unload must bear being called twice.
    holder.Unload();
    ulDeleteFile(static_cast<const char *>(temp), nullptr);
    throw;
  }
}
