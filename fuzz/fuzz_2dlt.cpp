// Runs the photo conversion on a small image with a conversion record filled from arbitrary bytes:
// mode, line method and switches, list counts and entries, thresholds, ratios and radius.
#include <cstdint>
#include <cstring>
#include <memory>

#include "app/filters/filter2dlt.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayoutinfo.h"

namespace {

// Hands out the input piece by piece. Past the end it yields zeros, so an input of any length
// fills the whole record and the image.
class Bytes {
 public:
  Bytes(const uint8_t *data, size_t size) : m_data(data), m_size(size) {}
  // Copies raw bytes in the machine's own order. A value cut off by the end keeps the bytes it
  // got: with 05 01 left, a little-endian int32_t becomes 0x0105.
  template <class T>
  T Take() {
    T v{};
    unsigned char raw[sizeof(T)] = {};
    for (size_t i = 0; i < sizeof(T); ++i) raw[i] = m_at < m_size ? m_data[m_at++] : 0;
    std::memcpy(&v, raw, sizeof(T));
    return v;
  }
  // A small count most of the time, any value now and then.
  int32_t Count() {
    const uint8_t kind = Take<uint8_t>();
    // 0x23 gives 3, within the 16 entries filled below; 0x95 takes the next four bytes instead,
    // which may give a negative or huge count.
    return kind & 0x80 ? Take<int32_t>() : kind & 0x0F;
  }

 private:
  const uint8_t *m_data;
  size_t m_size;
  size_t m_at = 0;
};

struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  Bytes in(data, size);
  QV2DLTLayerInfo holder;
  _IMPORT2DLTINFO &info = holder.Info();
  // f works on the fields of info: what is set through f is what Execute sees, as it is passed
  // only info.
  C2DLTFields f(info);
  // With the top bit of the first byte set, the mode is any 32-bit value; otherwise the next byte
  // gives 0 to 5.
  f.convertMode = in.Take<uint8_t>() & 0x80 ? in.Take<uint32_t>() : in.Take<uint8_t>() % 6;
  f.lineMethod = in.Take<uint8_t>() & 1;
  f.smoothLines = in.Take<uint8_t>() & 1;
  f.blackFill = in.Take<int8_t>();
  f.blackLevel = in.Take<int32_t>();
  f.maskThreshold = in.Take<int32_t>();
  for (int32_t *m : f.useMask) *m = in.Take<uint8_t>() & 1;
  f.gapLength = in.Take<int8_t>();
  f.edgeLowRatio = in.Take<double>();
  f.edgeHighRatio = in.Take<double>();
  f.edgeBlurRadius = in.Take<double>();
  f.edgeSkipEmpty = in.Take<uint8_t>() & 1;
  f.preposterize = in.Take<uint8_t>() & 1;
  f.preposterizeLevels = in.Take<int32_t>();
  f.toneCount = in.Count();
  f.toneBorderCount = in.Count();
  f.grayStepCount = in.Count();
  // All 16 entries are filled whatever the counts say, so a count may be smaller or larger than
  // the list.
  for (int i = 0; i < 16; ++i) {
    f.tonePercent[i] = in.Take<int32_t>();
    f.toneBorder[i] = in.Take<uint8_t>();
    f.grayStep[i] = in.Take<uint8_t>();
  }
  // 1 to 40 pixels each way, never empty; both images get the same size.
  const int width = 1 + in.Take<uint8_t>() % 40, height = 1 + in.Take<uint8_t>() % 40;
  std::unique_ptr<UCVOffscreen, ImageDeleter> source(UCVOffscreen::CreateOffscreen(8)), target(UCVOffscreen::CreateOffscreen(8));
  source->Create(ucGetVirtualMemory(), width, height, 600);
  target->Create(ucGetVirtualMemory(), width, height, 600);
  {
    // The block ends the write lock before the filter uses the image.
    UCVOffscreenAutoLock lock(source.get(), 1);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        source->MoveCursor(x, y);
        source->Set8BitColor(in.Take<uint8_t>());
      }
  }
  f.sourceImage = source.get();
  CFilter2DLT filter;
  filter.Execute(info, nullptr, target.get());
  // holder was declared before source and so outlives it; cleared here, the record never points to
  // a deleted image.
  f.sourceImage = nullptr;
  return 0;
}
