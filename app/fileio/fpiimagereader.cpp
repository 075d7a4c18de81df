/*
 * Reads and writes image files through a file plug-in module and converts images between CMYK and
 * RGB with ICC profiles. Each call builds a request on the stack, pointing at progress and abort
 * objects that live until the module returns. On reading, the module gets a converter that leads
 * back to the CMYK to RGB conversion here; on writing, the CMYK image is made first and handed
 * over in place of the RGB one. Both conversions set up their engine in one place and go block by
 * block, row by row, through a small colour cache. A cancelled read gives a null image, while a
 * cancelled write throws a user cancel.
 */
#include "app/fileio/fpiimagereader.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "app/commands/layerrecords.h"
#include "app/fileio/exportprogress.h"
#include "common/base/ucexception.h"
#include "common/base/ucreadfailure.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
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

// The image is owned before its pixels are allocated, so an error thrown by Create still frees it
// through DeleteOffscreen.
Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  if (!image) ucThrowError(QVFPI_RESULT_FAILED);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// The engine from one profile to the other; the CMYK end takes the preferred rendering intent, the RGB
// end its profile's own. The result code of the conversions.
int MakeChain(CIccCmm &cmm, const UCFilePath &from, const UCFilePath &to, int cmykFirst) {
  // An unset profile and one whose file is gone give different codes, so a caller can tell them
  // apart.
  if (from.IsEmpty() || to.IsEmpty()) return FPICONVERT_NO_PROFILE;
  if (from.IsExistence() != 1 || to.IsExistence() != 1) return FPICONVERT_PROFILE_MISSING;
  QVMain *main = QVMain::GetMain();
  const int32_t preferred = main ? main->m_renderingIntent : 0;
  // The ICC intents run from 0 to 3; anything else would make the cast below meaningless.
  if (preferred < 0 || preferred > 3) return FPICONVERT_REFUSED;
  const auto intent = static_cast<icRenderingIntent>(preferred);
  UCString a, b;
  from.GetFullPath(a);
  to.GetFullPath(b);
  // The order of the two calls sets the direction, source profile first, and Begin comes after
  // both. The first failure ends the chain.
  if (cmm.AddXform(a.GetStr(), cmykFirst ? intent : kIccUnknownIntent) != 0 ||
      cmm.AddXform(b.GetStr(), cmykFirst ? kIccUnknownIntent : intent) != 0 || cmm.Begin() != 0)
    return FPICONVERT_REFUSED;
  // A profile of another colour space in either place would make rows of the wrong width.
  const int inks = cmykFirst ? cmm.GetInputChannels() : cmm.GetOutputChannels();
  const int rgb = cmykFirst ? cmm.GetOutputChannels() : cmm.GetInputChannels();
  // The empty ApplyBytes call is a trial: an engine that refuses it is turned down here, before a
  // target pixel has been written.
  if (inks != 4 || rgb != 3 || cmm.ApplyBytes(nullptr, nullptr, 0) != 0) return FPICONVERT_REFUSED;
  return FPICONVERT_DONE;
}

// Without a main object the path is empty, which MakeChain answers with FPICONVERT_NO_PROFILE.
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
  // A length of MAX_PATH or more means that the buffer was too small and holds no usable path.
  if (n == 0 || n >= MAX_PATH || !ulPathToNative(temp, tempNative)) return;
  std::error_code error;
  // Links and ".." are resolved first, so the file is judged by where it really lies and not by
  // how its path is spelled.
  const fs::path file = fs::weakly_canonical(native, error);
  if (error) return;
  const fs::path folder = fs::canonical(tempNative, error);
  if (error) return;
  const fs::path relative = file.lexically_relative(folder);
  // With the folder /tmp, the file /tmp/a/p.icc gives "a/p.icc" and goes on, while /home/p.icc
  // gives "../home/p.icc" and is kept. "." is the folder itself, and an empty result means that
  // the two paths have no common root.
  if (relative.empty() || *relative.begin() == ".." || relative == ".") return;
  // A configured profile may itself lie in the temporary folder, so being there is not enough to
  // remove a file.
  for (const UCFilePath &kept : {CMYKProfile(), RGBProfile()}) {
    std::string k;
    if (!kept.IsEmpty() && ulPathToNative(static_cast<const char *>(kept), k) &&
        fs::weakly_canonical(k, error) == file)
      return;
  }
  // Only a regular file is removed, never a folder or a link. A failed removal is ignored, since
  // the conversion has already succeeded.
  if (fs::is_regular_file(fs::symlink_status(file, error))) fs::remove(file, error);
}

// Converts a row of pixels with one engine call. The last four colours converted are kept, so that runs
// of one colour ask the engine once: the row is first walked with the keys alone to learn which pixels
// miss, the misses go through the engine together, and a second walk hands every pixel its bytes.
template <int In, int Out>
class RowConverter {
 public:
  // Only a reference is kept: the engine must outlive the converter.
  explicit RowConverter(const CIccCmm &cmm) : m_cmm(cmm) {}

  // key(i): pixel i's colour; fill(key, bytes): the engine's In inputs for a key; put(i, bytes): pixel
  // i's Out result bytes.
  template <class Key, class Fill, class Put>
  void Row(int count, Key key, Fill fill, Put put) {
    if (count <= 0) return;
    // The table holds the kept entries first, then this row's misses.
    m_table.resize(size_t(kSize + count) * Out);
    // The buffers are sized for the worst case, in which every pixel of the row misses.
    m_ref.resize(size_t(count));
    m_in.resize(size_t(count) * In);
    // The kept colours take the first four table slots, so a hit on one of them needs no engine
    // call.
    for (int e = 0; e < kSize; ++e) {
      std::copy(m_entries[e].bytes, m_entries[e].bytes + Out, &m_table[size_t(e) * Out]);
      m_entries[e].ref = e;
    }
    int misses = 0;
    for (int i = 0; i < count; ++i) {
      const uint32_t k = key(i);
      int empty = -1, found = -1;
      // The search starts at the entry used last, so a run of one colour matches on the first
      // compare. It then goes backwards round the ring, and the last empty entry it passes is the
      // one nearest after the last used: from entry 1 the order is 1, 0, 3, 2, and an empty 2
      // wins.
      for (int n = 0; n < kSize; ++n) {
        const int e = (m_last - n + kSize) % kSize;
        if (!m_entries[e].used) {
          empty = e;
        } else if (m_entries[e].key == k) {
          found = e;
          break;
        }
      }
      if (found < 0) {
        // With no empty entry left, the one after the last used is given up, so the colour just
        // used is never the one thrown out.
        found = empty >= 0 ? empty : (m_last + 1) % kSize;
        fill(k, &m_in[size_t(misses) * In]);
        m_entries[found].key = k;
        m_entries[found].used = true;
        // Misses are numbered behind the four kept slots: the row's third miss gets 4 + 2 = 6.
        m_entries[found].ref = kSize + misses++;
      }
      m_last = found;
      // The pixel remembers its table slot, not the entry. The entry may pass to another colour
      // later in the row, but the slot is not reused within the row, so the pixel still finds its
      // own bytes.
      m_ref[size_t(i)] = m_entries[found].ref;
    }
    // The results land right behind the kept slots, where the numbers given to the misses point.
    if (misses > 0) m_cmm.ApplyBytes(&m_table[kSize * Out], m_in.data(), uint32_t(misses));
    for (int i = 0; i < count; ++i) put(i, &m_table[size_t(m_ref[size_t(i)]) * Out]);
    // Brings the results back into the entries, because the table is refilled for the next row.
    // Without this a hit there would return the bytes of an older colour.
    for (Entry &e : m_entries) std::copy_n(&m_table[size_t(e.ref) * Out], Out, e.bytes);
  }

 private:
  static constexpr int kSize = 4;
  struct Entry {
    uint32_t key = 0;
    int ref = 0;
    unsigned char bytes[Out] = {};
    bool used = false;
  };
  const CIccCmm &m_cmm;
  Entry m_entries[kSize];
  int m_last = 0;
  std::vector<unsigned char> m_table;
  std::vector<int> m_ref;
  std::vector<unsigned char> m_in;
};

// RGB composed over white by its coverage, as the key red | green << 8 | blue << 16.
uint32_t OverWhite(unsigned alpha, unsigned red, unsigned green, unsigned blue) {
  // A fully clear pixel is white whatever colour bytes it holds, so all such pixels share one key.
  if (alpha == 0) return 0xFFFFFF;
  if (alpha < 255) {
    // Scales the distance from white, rounding that distance down: red 100 at alpha 128 gives 255
    // - 155 * 128 / 255 = 255 - 77 = 178.
    red = 255 - (255 - red) * alpha / 255;
    green = 255 - (255 - green) * alpha / 255;
    blue = 255 - (255 - blue) * alpha / 255;
  }
  return red | green << 8 | blue << 16;
}

void RgbInputs(uint32_t key, unsigned char *in) {
  // Red is the lowest byte of the key, so 0x0000FF becomes 255, 0, 0.
  for (int c = 0; c < 3; ++c) in[c] = static_cast<unsigned char>(key >> (8 * c));
}

// The CMYK key C << 24 | K << 16 | Y << 8 | M as the engine's C, M, Y, K.
void InkInputs(uint32_t key, unsigned char *in) {
  // The key 0x40102030 becomes C 0x40, M 0x30, Y 0x20, K 0x10.
  in[0] = static_cast<unsigned char>(key >> 24);
  in[1] = static_cast<unsigned char>(key);
  in[2] = static_cast<unsigned char>(key >> 8);
  in[3] = static_cast<unsigned char>(key >> 16);
}

// The rows of one block: the source's and the target's bytes of each, cut to the block's rectangle.
template <class Row>
void ForRows(UCVOffscreen *source, UCVOffscreen *target, const tagRECT &block, Row row) {
  const int width = block.right - block.left;
  for (int y = block.top; y < block.bottom; ++y) {
    int count = 0, room = 0;
    // Without a source the callback gets null and has to supply the colour itself.
    const unsigned char *s = source ? source->GetSpan(block.left, y, count) : nullptr;
    unsigned char *t = target->GetSpan(block.left, y, room);
    // A row the target cannot give is skipped, and the callback is never told to write more pixels
    // than the target's span holds.
    if (t) row(s, t, std::min(width, room));
  }
}

// Gives the module an object through which it can reach the static conversion while it reads.
class ReadConverter final : public IQVFPICMYKConverter {
 public:
  int32_t ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile) override {
    return CFPIImageReader::ConvertCMYKToRGB(target, cmyk, profile);
  }
};

// A caller's word for a host object: 0 the disabled one, -1 the enabled one, else the caller's own.
template <class T, class Own>
T *Chosen(intptr_t word, Own &own) {
  // The own object is switched even when the caller's is returned. It must outlive the request,
  // which may point at it.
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
  // Zeroed, so that a size other than 0 later shows that the record was filled in.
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
    // Other failures go on to the caller with the file's name added.
    UCString name;
    request.path.GetFileName(name);
    ucThrowReadFailure(e, name.GetStr());
  }
  // If the record was not filled in, the caller's fields keep the values they came with.
  if (opened.size != 0) {
    request.resolutionRead = opened.imageResolution;
    request.colorModeRead = opened.colorMode;
  }
  return image;
}

// Reads without progress. A null abort becomes the word 0, which selects a disabled abort object.
UCVOffscreen *CFPIImageReader::Read(const UCFilePath &path, double defaultResolution, IUCAbort *abort) {
  READFILE_INFO request;
  request.path = path;
  request.resolution = defaultResolution;
  request.progress = 0;
  request.abort = reinterpret_cast<intptr_t>(abort);
  return Read(request);
}

// Turns every failure, a thrown one included, into 0, and writes the four results only when the
// record was filled in.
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
    // Only the opening is wanted: the answers come from the record, not from an image.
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

// Unlike ReadInfo, this lets the module's errors pass to the caller; 0 means no place for the
// result or a record that was not filled in.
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
  // Both objects are built even without a progress, but the request points at them only when there
  // is one. They stand outside the if so that they last through WriteImage.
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
  // CMYK is written only from a 24-bit image into a tif file; for anything else the wish is passed
  // over and the RGB image goes out.
  if (cmykOutput && image->GetBitCount() == 24 && path.IsExtensionFile("tif")) {
    FILEPLUGINRECORD record{};
    record.width = image->GetWidth();
    record.height = image->GetHeight();
    UCVOffscreen *made = nullptr;
    PrepareCMYKOutput(image, made, record, resolution > 0 ? resolution : image->GetResolution(), progress);
    // Owned from here on, so the converted image lasts through WriteImage and is freed on every
    // way out.
    cmyk.reset(made);
    write.image = made;
    write.cmykImage = 1;
    write.cmykProfile = record.profilePath;
  }
  try {
    m_module->WriteImage(write);
  } catch (const UCException &e) {
    // Code 0 is a quiet stop: the caller gets 0 and no error.
    if (e.GetErrorCode() == 0) return 0;
    // The plug-in's own cancel code is changed into the program's user cancel; other errors pass
    // on unchanged.
    if (e.GetErrorCode() == QVFPI_RESULT_CANCELLED) ucThrowError(QVFPI_USER_CANCEL, static_cast<unsigned>(-1));
    throw;
  }
  // Reached only after a successful write, so a cancelled or failed one does not show as complete.
  if (progress) progress->CompleteSteps();
  return 1;
}

// The record's width and height must be set on entry; the other fields written here describe the
// converted image. The output pointer is set only at the very end, so on an error it stays as it
// was and the half-made image is freed.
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
  // A path too long for the field is cut, and the field always ends with a zero.
  std::snprintf(record.profilePath, sizeof record.profilePath, "%s", full.GetStr());
  // The caller now owns the image and must free it with DeleteOffscreen.
  cmyk = made.release();
  return 1;
}

// ---- the conversions ------------------------------------------------------------------------------

int CFPIImageReader::ConvertCMYKToRGB(UCVOffscreen *target, UCVOffscreen *cmyk, const char *profile) {
  const UCFilePath given = profile && *profile ? UCFilePath(profile) : UCFilePath();
  // The file's own profile is preferred; if none is given or its file is gone, the configured CMYK
  // profile takes its place.
  const int givenExists = !given.IsEmpty() && given.IsExistence() == 1;
  CIccCmm cmm;
  const int chain = MakeChain(cmm, givenExists ? given : CMYKProfile(), RGBProfile(), 1);
  // Leaves before the target is touched.
  if (chain != FPICONVERT_DONE) return chain;

  const int bits = target->GetBitCount();
  const int step = bits / 8;
  {
    // The locks last for this inner block only and are released before the handed profile is
    // removed.
    UCVOffscreenAutoLock writeLock(target, 1);
    UCVOffscreenAutoLock readLock(cmyk, 0);
    UCTArray<tagRECT> blocks;
    cmyk->GetBlockArea(cmyk->GetRect(), blocks, 1);
    // One converter serves all blocks, so the kept colours carry over from row to row and block to
    // block.
    RowConverter<4, 3> convert(cmm);
    for (int b = 0; b < blocks.GetSize(); ++b) {
      const tagRECT &block = blocks[b];
      if (cmyk->GetBlockExist(block.left, block.top)) {
        ForRows(cmyk, target, block, [&](const unsigned char *s, unsigned char *t, int count) {
          // A row the source cannot give reads as zero in all four inks.
          static const unsigned char blank[4] = {0, 0, 0, 0};
          convert.Row(
              count,
              [&](int i) {
                const unsigned char *p = s ? s + i * 4 : blank;
                // The image holds its bytes as K, Y, M, C; this packs them in the order InkInputs
                // takes apart.
                return uint32_t(p[3]) << 24 | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
              },
              InkInputs,
              [&](int i, const unsigned char *rgb) {
                unsigned char *q = t + i * step;
                if (step >= 3) {
                  // The engine gives R, G, B and the image stores B, G, R.
                  q[2] = rgb[0], q[1] = rgb[1], q[0] = rgb[2];
                  if (step == 4) q[3] = 255;
                } else if (bits == 8) {
                  // An 8-bit target holds inverted grey with the weights 1, 4 and 2 out of 7:
                  // white gives 0, black 255, and pure red 255 - 255 / 7 = 219.
                  q[0] = static_cast<unsigned char>(255 - (rgb[0] + 4 * rgb[1] + 2 * rgb[2]) / 7);
                }
              });
        });
      } else if (bits == 24 || bits == 32) {
        // Nothing was drawn there: white, and clear in a 32-bit image.
        ForRows(nullptr, target, block, [&](const unsigned char *, unsigned char *t, int count) {
          // An 8-bit target does not get here: its part under a missing block stays as it was.
          for (int i = 0; i < count; ++i, t += step) {
            t[0] = t[1] = t[2] = 255;
            if (step == 4) t[3] = 0;
          }
        });
      }
    }
  }
  // Comes last because the engine was built from this file; a given profile that did not exist
  // leaves nothing to remove.
  if (givenExists) DeleteHandedProfile(profile);
  return FPICONVERT_DONE;
}

int CFPIImageReader::ConvertRGBToCMYK(UCVOffscreen *target, UCVOffscreen *rgb, IConvertProgress *progress) {
  CIccCmm cmm;
  const int chain = MakeChain(cmm, RGBProfile(), CMYKProfile(), 0);
  if (chain != FPICONVERT_DONE) return chain;
  // Done before the lock is taken and the blocks are listed, so that both go by the image as
  // Optimize leaves it.
  rgb->Optimize();
  UCVOffscreenAutoLock readLock(rgb, 0);
  UCVOffscreenAutoLock writeLock(target, 1);
  UCTArray<tagRECT> blocks;
  rgb->GetBlockArea(rgb->GetRect(), blocks, 1);
  if (progress) {
    progress->ReportMessage(kConvertMessage);
    // One step for each block, matched by the StepDone at the end of the loop.
    progress->BeginSteps(blocks.GetSize());
  }
  const int step = rgb->GetBitCount() / 8;
  RowConverter<3, 4> convert(cmm);
  // Where a 24-bit image has no block it reads as white, so that is what it prints as.
  unsigned char white[4];
  // White goes through the same engine as the pixels, so empty areas get the same inks as white
  // that was drawn.
  convert.Row(
      1, [](int) { return OverWhite(255, 255, 255, 255); }, RgbInputs,
      [&](int, const unsigned char *inks) { std::copy_n(inks, 4, white); });
  for (int b = 0; b < blocks.GetSize(); ++b) {
    const tagRECT &block = blocks[b];
    if (rgb->GetBlockExist(block.left, block.top)) {
      ForRows(rgb, target, block, [&](const unsigned char *s, unsigned char *t, int count) {
        // Once per block row rather than per pixel: a pause still takes hold within a few hundred pixels.
        if (progress) progress->CheckPause();
        // Comes after the pause check, so a row without source bytes can still be paused on.
        if (!s) return;
        convert.Row(
            count,
            [&](int i) {
              const unsigned char *p = s + i * step;
              // The bytes lie as B, G, R and, in a 32-bit image, coverage; a 24-bit pixel counts
              // as fully covered.
              return OverWhite(step == 4 ? p[3] : 255, p[2], p[1], p[0]);
            },
            RgbInputs,
            [&](int i, const unsigned char *inks) {
              unsigned char *q = t + i * 4;
              // Stored as K, Y, M, C, the layout ConvertCMYKToRGB reads.
              q[3] = inks[0], q[2] = inks[1], q[1] = inks[2], q[0] = inks[3];
            });
      });
    } else if (step == 3) {
      // Only for 24-bit images: under a missing block of a 32-bit one the target is left as it was
      // created.
      ForRows(nullptr, target, block, [&](const unsigned char *, unsigned char *t, int count) {
        for (int i = 0; i < count; ++i, t += 4) t[3] = white[0], t[2] = white[1], t[1] = white[2], t[0] = white[3];
      });
    }
    // Counted for blocks that wrote nothing too, or the progress would end short of its total.
    if (progress) progress->StepDone();
  }
  return FPICONVERT_DONE;
}
