// Reads arbitrary bytes as a tone: the first byte picks a material file (either layout) or a tone inside
// a layer file, and that file's byte order; the rest is the file. A tone that reads fetches its images
// from the file as the program would, and is written again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "common/archive/ucarchivefile.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/memory/uchandle.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/tones/qvtone.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"

namespace {

const std::string &FilePath() {
  static const std::string path = "/tmp/fuzz_tonefile_" + std::to_string(getpid()) + ".tne";
  return path;
}

QVMain *Main() {
  static QVMain *main = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    std::atexit([] { std::remove(FilePath().c_str()); });
    return new QVMain;
  }();
  return main;
}

void Fetch(QVTone &tone) {
  tone.ReadJPEG();
  tone.ReadJPEGThumbnail();
  tone.GetJPEGThumbnail();
  tone.ReadPatternImageAndMask(nullptr);
  UCHandle stored;
  tone.ReadThumbnail(stored);
  if (HBITMAP bitmap = tone.CreateThumbnailBitmap(30, 30, nullptr)) DeleteObject(bitmap);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  QVMain *main = Main();
  if (size < 1) return 0;
  const bool inLayer = data[0] & 1;
  const uint32_t order = (data[0] & 2) ? 8 : 4;
  main->m_readEndianMode = main->m_writeEndianMode = order;
  main->m_fullLoad = (data[0] >> 2) & 1;
  const std::string &path = FilePath();
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size > 1) std::fwrite(data + 1, 1, size - 1, f);
    std::fclose(f);
  } else {
    return 0;
  }
  UCFilePath file(path.c_str());
  QVTone tone;
  try {
    if (inLayer) {
      tone.SetUseToneLayer(1);
      UCArchiveFile ar(UCARCHIVE_LOAD | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                       UCARCHIVE_CACHESIZE);
      ar.FileOpen(file, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
      tone.Serialize(ar);
      ar.FileClose();
    } else {
      tone.OnOpenDocument(file);
    }
    tone.SetDocumentFilePath(file);
  } catch (const UCException &) {
    return 0;
  }
  try {
    Fetch(tone);
  } catch (const UCException &) {
  }
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  try {
    tone.Write(out);
  } catch (const UCException &) {
  }
  return 0;
}
