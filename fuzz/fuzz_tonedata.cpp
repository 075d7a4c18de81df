// An older tone-data file: its size, name and image as the installer's import reads them.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "swatchloader/engine/mttonedata.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // Input over 65536 bytes is dropped before a file is written.
  if (size > 1 << 16) return 0;
  // A static initializer runs once per process, so the first accepted input sets up the image
  // memory and later ones reuse it.
  static const bool memory = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)memory;
  const char *tmp = std::getenv("TMPDIR");
  static const std::string path =
      std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_tonedata_" + std::to_string(getpid()) + ".ton";
  // Opening with "wb" truncates, so a shorter input keeps no tail of the one before it.
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  const UCFilePath file(path.c_str());
  int64_t bytes = 0;
  int units = 0;
  MTGetToneDataSize(file, bytes, units);
  UCString name;
  MTGetToneDataName(name, file);
  // The image belongs to this caller, which must delete it.
  if (UCVOffscreen *image = MTReadToneDataImage(file, nullptr)) UCVOffscreen::DeleteOffscreen(image);
  return 0;
}
