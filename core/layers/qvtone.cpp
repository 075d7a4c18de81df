/*
 * Stores a tone as one big-endian memory archive: the settings first, then the pattern, then the
 * mask, each image as width, height and one 32-bit word per pixel, row by row. The bytes are
 * complete in memory before the disk is touched, and the file at the tone's path changes only
 * through the final rename.
 */
#include "core/layers/qvtone.h"

#include <cstdio>
#include <fstream>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"

namespace {

// Runs with null too: a shared_ptr reset with a null pointer and a deleter still calls that
// deleter.
void deleteImage(UCVOffscreen *image) {
  if (image) UCVOffscreen::DeleteOffscreen(image);
}

void writeImage(UCArchive &ar, UCVOffscreen *image) {
  const int32_t w = image ? image->GetWidth() : 0, h = image ? image->GetHeight() : 0;
  // Written for a missing image as well, as 0 and 0, which keeps the mask's place in the stream.
  ar << w << h;
  if (!image) return;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      image->MoveCursor(x, y);
      ar << static_cast<uint32_t>(image->GetBlockExist(x, y) ? image->GetColor() : 0u);
    }
}

}  // namespace

void QVTone::SetPatternOffscreen(UCVOffscreen *pattern, UCVOffscreen *mask) {
  m_pattern.reset(pattern, deleteImage);
  m_mask.reset(mask, deleteImage);
}

void QVTone::Save() {
  UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
  Serialize(ar);
  writeImage(ar, m_pattern.get());
  writeImage(ar, m_mask.get());
  UCString path;
  m_path.GetFullPath(path);
  const std::string target = path.GetStr(), temporary = target + ".part";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(ar.GetData()), static_cast<std::streamsize>(ar.GetDataSize()));
    if (!out) {
      out.close();
      std::remove(temporary.c_str());
      ucThrowError(29);  // the system's write fault
    }
  }
  if (std::rename(temporary.c_str(), target.c_str()) != 0) {
    std::remove(temporary.c_str());
    ucThrowError(29);  // the system's write fault
  }
}
