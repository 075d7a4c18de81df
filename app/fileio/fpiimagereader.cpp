#include "app/fileio/fpiimagereader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "app/commands/layerrecords.h"
#include "app/fileio/exportprogress.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/plugins/qvfpimanager.h"
#include "platform/icc/icccmm.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/winbase.h"

namespace {

// The export progress text of a CMYK conversion.
constexpr int kConvertMessage = 6;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(QVFPI_RESULT_FAILED);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

unsigned char ToByte(float v) { return static_cast<unsigned char>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

// The engine from one profile to the other; the CMYK end takes the preferred rendering intent, the RGB
// end its profile's own. The result code of the conversions.
int MakeChain(CIccCmm &cmm, const UCFilePath &from, const UCFilePath &to, int cmykFirst) {
  if (from.IsEmpty() || to.IsEmpty()) return FPICONVERT_NO_PROFILE;
  if (from.IsExistence() != 1 || to.IsExistence() != 1) return FPICONVERT_PROFILE_MISSING;
  QVMain *main = QVMain::GetMain();
  const int32_t preferred = main ? main->m_renderingIntent : 0;
  if (preferred < 0 || preferred > 3) return FPICONVERT_REFUSED;
  const auto intent = static_cast<icRenderingIntent>(preferred);
  UCString a, b;
  from.GetFullPath(a);
  to.GetFullPath(b);
  if (cmm.AddXform(a.GetStr(), cmykFirst ? intent : kIccUnknownIntent) != 0 ||
      cmm.AddXform(b.GetStr(), cmykFirst ? kIccUnknownIntent : intent) != 0 || cmm.Begin() != 0)
    return FPICONVERT_REFUSED;
  return FPICONVERT_DONE;
}

UCFilePath CMYKProfile() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_cmykProfile : UCFilePath();
}

UCFilePath RGBProfile() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_rgbProfile : UCFilePath();
}

// The plug-in's own copy of a file's profile lies in the temporary folder; anything elsewhere (a
// configured profile given back by a plug-in) is never removed.
void DeleteHandedProfile(const char *profile) {
  namespace fs = std::filesystem;
  std::string native;
  if (!ulPathToNative(profile, native)) return;
  char temp[MAX_PATH] = "";
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  std::string tempNative;
  if (n == 0 || n >= MAX_PATH || !ulPathToNative(temp, tempNative)) return;
  std::error_code error;
  const fs::path file = fs::weakly_canonical(native, error);
  if (error) return;
  const fs::path folder = fs::canonical(tempNative, error);
  if (error) return;
  const fs::path relative = file.lexically_relative(folder);
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return;
  for (const UCFilePath &kept : {CMYKProfile(), RGBProfile()}) {
    std::string k;
    if (!kept.IsEmpty() && ulPathToNative(static_cast<const char *>(kept), k) &&
        fs::weakly_canonical(k, error) == file)
      return;
  }
  if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
}

// The last colours converted, so that runs of one colour ask the engine once.
class ColourCache {
 public:
  // The RGB bytes of the CMYK key, from the cache or the engine.
  const unsigned char *Lookup(const CIccCmm &cmm, uint32_t key) {
    int empty = -1;
    for (int n = 0; n < kSize; ++n) {
      const int i = (m_last - n + kSize) % kSize;
      if (!m_entries[i].used) {
        empty = i;
        continue;
      }
      if (m_entries[i].key == key) return m_entries[m_last = i].rgb;
    }
    const int slot = empty >= 0 ? empty : (m_last + 1) % kSize;
    float v[4] = {static_cast<float>(key >> 24) / 255.0f, static_cast<float>(key & 0xFF) / 255.0f,
                  static_cast<float>((key >> 8) & 0xFF) / 255.0f, static_cast<float>((key >> 16) & 0xFF) / 255.0f};
    cmm.Apply(v, v);
    Entry &e = m_entries[slot];
    for (int k = 0; k < 3; ++k) e.rgb[k] = ToByte(v[k]);
    e.key = key;
    e.used = true;
    m_last = slot;
    return e.rgb;
  }

 private:
  static constexpr int kSize = 4;
  struct Entry {
    uint32_t key = 0;
    unsigned char rgb[3] = {0, 0, 0};
    bool used = false;
  };
  Entry m_entries[kSize];
  int m_last = 0;
};

// RGB (composed over white by its coverage) to the four inks as bytes C, M, Y, K.
void InksOf(const CIccCmm &cmm, unsigned alpha, unsigned red, unsigned green, unsigned blue, unsigned char out[4]) {
  if (alpha == 0) {
    red = green = blue = 255;
  } else if (alpha < 255) {
    red = 255 - (255 - red) * alpha / 255;
    green = 255 - (255 - green) * alpha / 255;
    blue = 255 - (255 - blue) * alpha / 255;
  }
  float v[4] = {static_cast<float>(red) / 255.0f, static_cast<float>(green) / 255.0f,
                static_cast<float>(blue) / 255.0f, 0.0f};
  cmm.Apply(v, v);
  for (int k = 0; k < 4; ++k) out[k] = ToByte(v[k]);
}

// The rows of one block: the source's and the target's bytes of each, cut to the block's rectangle.
template <class Row>
void ForRows(UCVOffscreen *source, UCVOffscreen *target, const tagRECT &block, Row row) {
  const int width = block.right - block.left;
  for (int y = block.top; y < block.bottom; ++y) {
    int count = 0, room = 0;
    const unsigned char *s = source ? source->GetSpan(block.left, y, count) : nullptr;
    unsigned char *t = target->GetSpan(block.left, y, room);
    if (t) row(s, t, std::min(width, room));
  }
}

class ReadConverter final : public IQVFPICMYKConverter {
 public:
  int32_t ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile) override {
    return CFPIImageReader::ConvertCMYKToRGB(target, cmyk, profile);
  }
};

// A caller's word for a host object: 0 the disabled one, -1 the enabled one, else the caller's own.
template <class T, class Own>
T *Chosen(intptr_t word, Own &own) {
  own.Enable(word != 0);
  return word != 0 && word != -1 ? reinterpret_cast<T *>(word) : &own;
}

}  // namespace

// ---- reading --------------------------------------------------------------------------------------

UCVOffscreen *CFPIImageReader::Read(READFILE_INFO &request) {
  if (!m_module) ucThrowError(QVFPI_RESULT_FAILED);
  IUCProgressBarImplT ownProgress;
  IUCAbortImplT ownAbort;
  ReadConverter converter;
  FILEPLUGINRECORD opened{};
  QVFPIREADREQUEST read;
  read.path = request.path;
  read.bitCount = request.bitCount;
  read.resolution = request.resolution;
  read.progress = Chosen<IUCProgressBar>(request.progress, ownProgress);
  read.abort = Chosen<IUCAbort>(request.abort, ownAbort);
  read.opened = &opened;
  read.cmyk = &converter;
  UCVOffscreen *image = nullptr;
  try {
    image = m_module->ReadImage(read);
  } catch (const UCException &e) {
    // Cancelled in the plug-in: no image, and nothing to tell.
    if (e.GetErrorCode() == 0 || e.GetErrorCode() == QVFPI_RESULT_CANCELLED) return nullptr;
    throw;
  }
  if (opened.size != 0) {
    request.resolutionRead = opened.imageResolution;
    request.colorModeRead = opened.colorMode;
  }
  return image;
}

UCVOffscreen *CFPIImageReader::Read(const UCFilePath &path, double defaultResolution, IUCAbort *abort) {
  READFILE_INFO request;
  request.path = path;
  request.resolution = defaultResolution;
  request.progress = 0;
  request.abort = reinterpret_cast<intptr_t>(abort);
  return Read(request);
}

int CFPIImageReader::ReadInfo(const UCFilePath &path, double &resolution, int &width, int &height, int &bitCount) {
  if (!m_module) return 0;
  try {
    IUCProgressBarImplT progress;
    IUCAbortImplT abort;
    FILEPLUGINRECORD opened{};
    QVFPIREADREQUEST read;
    read.path = path;
    read.progress = &progress;
    read.abort = &abort;
    read.opened = &opened;
    read.openOnly = 1;
    m_module->ReadImage(read);
    if (opened.size == 0) return 0;
    resolution = opened.fileResolution;
    width = opened.width;
    height = opened.height;
    bitCount = opened.bitCount;
    return 1;
  } catch (const UCException &) {
    return 0;
  } catch (const std::exception &) {
    return 0;
  }
}

int CFPIImageReader::GetFileInfo(const UCFilePath &path, _FILEPLUGINRECORD *out, intptr_t abort) {
  if (!out) return 0;
  if (!m_module) ucThrowError(QVFPI_RESULT_FAILED);
  IUCProgressBarImplT progress;
  IUCAbortImplT ownAbort;
  FILEPLUGINRECORD opened{};
  QVFPIREADREQUEST read;
  read.path = path;
  read.progress = &progress;
  read.abort = Chosen<IUCAbort>(abort, ownAbort);
  read.opened = &opened;
  read.openOnly = 1;
  m_module->ReadImage(read);
  if (opened.size == 0) return 0;
  // The host objects and the path lived for the one call: the copy keeps no pointer to them.
  opened.filePath = nullptr;
  opened.app = nullptr;
  opened.progress = nullptr;
  opened.abort = nullptr;
  opened.layer = nullptr;
  *out = opened;
  return 1;
}

// ---- writing --------------------------------------------------------------------------------------

int CFPIImageReader::Write(UCVOffscreen *image, const UCFilePath &path, double resolution, int layerFlag, int quality,
                           int compression, double resolution2, int cmykOutput, CFileExportProgress *progress) {
  if (!m_module || !image) ucThrowError(QVFPI_RESULT_FAILED);
  CFileExportAbort abort(progress);
  CFileExportProgressAdapter adapter(progress);
  QVFPIWRITEREQUEST write;
  write.path = path;
  write.image = image;
  write.resolution = resolution;
  write.resolution2 = resolution2;
  write.exportOption = layerFlag;
  write.quality = quality;
  write.compression = compression;
  if (progress) {
    write.progress = &adapter;
    write.abort = &abort;
  }
  Image cmyk(nullptr, UCVOffscreen::DeleteOffscreen);
  if (cmykOutput && image->GetBitCount() == 24 && path.IsExtensionFile("tif")) {
    FILEPLUGINRECORD record{};
    record.width = image->GetWidth();
    record.height = image->GetHeight();
    UCVOffscreen *made = nullptr;
    PrepareCMYKOutput(image, made, record, resolution > 0 ? resolution : image->GetResolution(), progress);
    cmyk.reset(made);
    write.image = made;
    write.cmykImage = 1;
    write.cmykProfile = record.profilePath;
  }
  try {
    m_module->WriteImage(write);
  } catch (const UCException &e) {
    if (e.GetErrorCode() == 0) return 0;
    if (e.GetErrorCode() == QVFPI_RESULT_CANCELLED) ucThrowError(QVFPI_USER_CANCEL, static_cast<unsigned>(-1));
    throw;
  }
  if (progress) progress->CompleteSteps();
  return 1;
}

int CFPIImageReader::PrepareCMYKOutput(UCVOffscreen *rgb, UCVOffscreen *&cmyk, _FILEPLUGINRECORD &record,
                                       double resolution, IConvertProgress *progress) {
  Image made = NewImage(32, record.width, record.height, resolution);
  if (ConvertRGBToCMYK(made.get(), rgb, progress) != FPICONVERT_DONE) ucThrowError(QVFPI_RESULT_FAILED);
  record.bitCount = 32;
  record.colorMode = 6;
  std::memset(record.profilePath, 0, sizeof record.profilePath);
  UCString full;
  const UCFilePath profile = CMYKProfile();
  if (!profile.IsEmpty()) profile.GetFullPath(full);
  std::snprintf(record.profilePath, sizeof record.profilePath, "%s", full.GetStr());
  cmyk = made.release();
  return 1;
}

// ---- the conversions ------------------------------------------------------------------------------

int CFPIImageReader::ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile) {
  const UCFilePath given = profile && *profile ? UCFilePath(profile) : UCFilePath();
  const int givenExists = !given.IsEmpty() && given.IsExistence() == 1;
  CIccCmm cmm;
  const int chain = MakeChain(cmm, givenExists ? given : CMYKProfile(), RGBProfile(), 1);
  if (chain != FPICONVERT_DONE) return chain;

  const int bits = target->GetBitCount();
  const int step = bits / 8;
  {
    UCVOffscreenAutoLock writeLock(target, 1);
    UCVOffscreenAutoLock readLock(cmyk, 0);
    UCTArray<tagRECT> blocks;
    cmyk->GetBlockArea(cmyk->GetRect(), blocks, 1);
    ColourCache cache;
    for (int b = 0; b < blocks.GetSize(); ++b) {
      const tagRECT &block = blocks[b];
      if (cmyk->GetBlockExist(block.left, block.top)) {
        ForRows(cmyk, target, block, [&](const unsigned char *s, unsigned char *t, int count) {
          static const unsigned char blank[4] = {0, 0, 0, 0};
          for (int i = 0; i < count; ++i, t += step) {
            const unsigned char *p = s ? s + i * 4 : blank;
            const uint32_t key = uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
            const unsigned char *rgb = cache.Lookup(cmm, key);
            if (step >= 3) {
              t[2] = rgb[0], t[1] = rgb[1], t[0] = rgb[2];
              if (step == 4) t[3] = 255;
            } else if (bits == 8) {
              t[0] = static_cast<unsigned char>(255 - (rgb[0] + 4 * rgb[1] + 2 * rgb[2]) / 7);
            }
          }
        });
      } else if (bits == 24 || bits == 32) {
        // Nothing was drawn there: white, and clear in a 32-bit image.
        ForRows(nullptr, target, block, [&](const unsigned char *, unsigned char *t, int count) {
          for (int i = 0; i < count; ++i, t += step) {
            t[0] = t[1] = t[2] = 255;
            if (step == 4) t[3] = 0;
          }
        });
      }
    }
  }
  if (givenExists) DeleteHandedProfile(profile);
  return FPICONVERT_DONE;
}

int CFPIImageReader::ConvertRGBToCMYK(UCVOffscreen *target, UCVOffscreen *rgb, IConvertProgress *progress) {
  CIccCmm cmm;
  const int chain = MakeChain(cmm, RGBProfile(), CMYKProfile(), 0);
  if (chain != FPICONVERT_DONE) return chain;
  rgb->Optimize();
  UCVOffscreenAutoLock readLock(rgb, 0);
  UCVOffscreenAutoLock writeLock(target, 1);
  UCTArray<tagRECT> blocks;
  rgb->GetBlockArea(rgb->GetRect(), blocks, 1);
  if (progress) {
    progress->ReportMessage(kConvertMessage);
    progress->BeginSteps(blocks.GetSize());
  }
  const int step = rgb->GetBitCount() / 8;
  // Where a 24-bit image has no block it reads as white, so that is what it prints as.
  unsigned char white[4];
  InksOf(cmm, 255, 255, 255, 255, white);
  for (int b = 0; b < blocks.GetSize(); ++b) {
    const tagRECT &block = blocks[b];
    if (rgb->GetBlockExist(block.left, block.top)) {
      ForRows(rgb, target, block, [&](const unsigned char *s, unsigned char *t, int count) {
        // Once per block row rather than per pixel: a pause still takes hold within a few hundred pixels.
        if (progress) progress->CheckPause();
        if (!s) return;
        for (int i = 0; i < count; ++i, s += step, t += 4) {
          unsigned char inks[4];
          InksOf(cmm, step == 4 ? s[3] : 255, s[2], s[1], s[0], inks);
          t[3] = inks[0], t[2] = inks[1], t[1] = inks[2], t[0] = inks[3];
        }
      });
    } else if (step == 3) {
      ForRows(nullptr, target, block, [&](const unsigned char *, unsigned char *t, int count) {
        for (int i = 0; i < count; ++i, t += 4) t[3] = white[0], t[2] = white[1], t[1] = white[2], t[0] = white[3];
      });
    }
    if (progress) progress->StepDone();
  }
  return FPICONVERT_DONE;
}
