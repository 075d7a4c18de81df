// Reads arbitrary bytes as the stored section of each page filter (first byte 0-2: focus lines,
// vanishing point, speed lines) or as the preference keys of the two line filters (3), then draws the
// filter on a small layer at a resolution the second byte picks, so that over-sampling runs too.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/pref/ucpreferencefile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilterlines.h"
#include "core/plugins/qvfiltervanishingpoint.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmem.h"

namespace {

// Scales a 48 by 40 area at 600 to the layer's resolution: 150 gives 13 by 11 pixels, 1200 gives
// 97 by 81. The rectangle handed to the filter stays in units of 600. Exceptions are left to the
// caller, and one thrown by DoFilter skips Finalize.
void Draw(QVFilter &filter, int bits, double resolution) {
  QVBitmapLayer layer;
  layer.Create(static_cast<int>(48 * resolution / 600) + 1, static_cast<int>(40 * resolution / 600) + 1, bits,
               resolution, UCString(""));
  filter.Initialize(&layer, nullptr, nullptr, UCRect(0, 0, 48, 40), 600, nullptr, 0);
  filter.DoFilter(0);
  filter.Finalize();
}

bool ReadSection(QVFilter &filter, const uint8_t *data, size_t size) {
  UCArchiveMem ar(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // Empty input still gets a one-byte block, while Attach is told the true size of 0.
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (size) std::memcpy(h, data, size);
  ar.Attach(h, static_cast<uint32_t>(size));
  try {
    filter.Serialize(ar);
  } catch (const UCException &) {
    // Tells the caller not to draw a filter whose section was read only in part.
    return false;
  }
  return true;
}

template <class Filter>
void ReadKeys(const std::string &path) {
  Filter filter;
  UCPreferenceFile file;
  std::string program;
  ulPathFromNative(path.c_str(), program);
  if (!file.OpenPreferenceFile(0, UCFilePath(program.c_str()))) return;
  try {
    // The branch not taken is discarded at compile time, so Filter needs only the data member its
    // own branch names.
    if constexpr (std::is_same_v<Filter, QVFilterConcentrateLine>)
      filter.m_clData.RegQueryValueA(file, 0);
    else
      filter.m_slData.RegQueryValueA(file, 0);
  } catch (const UCException &) {
    return;
  }
  file.ClosePreferenceFile();
  Draw(filter, 8, 150);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  const int mode = data[0] % 4;
  static const int kBits[] = {1, 2, 8, 32};
  static const double kResolutions[] = {150, 300, 600, 1200};
  // The low two bits pick the depth and the next two the resolution: 0x0E gives 8 bits at 1200.
  // Mode 3 ignores both and draws at 8 bits and 150.
  const int bits = kBits[data[1] & 3];
  const double resolution = kResolutions[(data[1] >> 2) & 3];
  data += 2, size -= 2;
  if (mode < 3) {
    // Modes 0 to 2 become filter numbers 1 to 3.
    std::unique_ptr<QVFilter> filter(QVFilter::CreateFilter(static_cast<uint32_t>(mode + 1)));
    if (!ReadSection(*filter, data, size)) return 0;
    try {
      Draw(*filter, bits, resolution);
    } catch (const UCException &) {
    }
    return 0;
  }
  // The process id keeps parallel runs off each other's file; each input overwrites it.
  static const std::string path = "/tmp/fuzz_pagefilters_" + std::to_string(getpid()) + ".pff";
  if (FILE *f = std::fopen(path.c_str(), "wb")) {
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  // ReadKeys draws outside its own try, so an exception from drawing ends up here, and one from
  // the first filter skips the second.
  try {
    ReadKeys<QVFilterConcentrateLine>(path);
    ReadKeys<QVFilterStreamLine>(path);
  } catch (const UCException &) {
  }
  return 0;
}
