// Reads arbitrary bytes as a layer file through the factory. The first byte picks one of the kind
// words that have a class (so every registered kind is covered), the second the byte order; the rest
// is the file. What reads is written again. The text layer, the text group, the balloon and the text
// folder also get the bytes as their own class section behind a sound header (the balloon's behind its
// rulers' part), so their readers see them without the header's checks.
// A first byte of 0xFF instead hands the rest to a tone layer as the older mask data file it converts.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

#include <cstdio>
#include <unistd.h>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/documents/qvpagedocument.h"
#include "core/text/qvtextfolderlayer.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextgrouplayer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "platform/ulw/ulmem.h"

namespace {

std::unique_ptr<UCArchiveMem> Loading(const uint8_t *data, size_t size, uint32_t order) {
  auto ar = std::make_unique<UCArchiveMem>(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  ULHANDLE h = ulAlloc(size ? size : 1, 0, &error);
  if (size) std::memcpy(h, data, size);
  ar->Attach(h, static_cast<uint32_t>(size));
  ar->SetEndianMode(order);
  return ar;
}

void ReadAndWrite(QVLayer &layer, const uint8_t *data, size_t size, uint32_t order) {
  try {
    auto ar = Loading(data, size, order);
    layer.Read(*ar);
  } catch (const UCException &) {
    return;
  }
  UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
  try {
    layer.Write(out);
  } catch (const UCException &) {
  }
}

void ConvertOlderMask(const uint8_t *data, size_t size, QVPageDocument &page) {
  char name[] = "/tmp/fuzz_tonemaskXXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) return;
  const bool written = size == 0 || write(fd, data, size) == static_cast<ssize_t>(size);
  close(fd);
  if (written) {
    QVToneLayer tone;
    tone.SetPageDocument(&page);
    try {
      tone.Create(300, 200, 1, 600, "T");
      UCFilePath path(name);
      tone.Convert(path, 3, nullptr, nullptr, nullptr, nullptr);
    } catch (const UCException &) {
    }
  }
  std::remove(name);
}

// Writes the fuzz bytes where the class's own section goes (a group's after the group layer's).
template <class Layer>
struct RawSection : Layer {
  const uint8_t *data = nullptr;
  size_t size = 0;
  void WriteSelf(UCArchive &ar) override {
    if constexpr (std::is_same_v<Layer, QVTextGroupLayer>) QVGroupLayer::WriteSelf(ar);
    if constexpr (std::is_same_v<Layer, QVTextFrameV4Layer>) QVRulerLayer::WriteSelf(ar);
    if (size) ar.Write(data, static_cast<uint32_t>(size));
  }
};

template <class Layer>
void ReadSection(QVPageDocument &page, const uint8_t *data, size_t size, uint32_t order) {
  std::vector<uint8_t> bytes;
  try {
    RawSection<Layer> crafted;
    crafted.SetPageDocument(&page);
    crafted.data = data;
    crafted.size = size;
    UCArchiveMem out(UCARCHIVE_STORE | (order == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN), 0);
    crafted.Write(out);
    bytes.assign(out.GetData(), out.GetData() + out.GetDataSize());
  } catch (const UCException &) {
    return;
  }
  Layer layer;
  layer.SetPageDocument(&page);
  ReadAndWrite(layer, bytes.data(), bytes.size(), order);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  if (size < 2) return 0;
  uint32_t kinds[64];
  const int count = qvGetRegisteredLayerKinds(kinds, 64);
  if (count == 0) return 0;
  const uint32_t order = (data[1] & 1) ? 8 : 4;
  QVPageDocument page;
  if (data[0] == 0xFF) {
    ConvertOlderMask(data + 2, size - 2, page);
    return 0;
  }
  std::unique_ptr<QVLayer> chosen(QVLayer::CreateLayer(kinds[data[0] % count], 0xFFFFFFFF, &page, 1));
  if (chosen) ReadAndWrite(*chosen, data + 2, size - 2, order);
  if (data[0] & 0x80)
    ReadSection<QVTextGroupLayer>(page, data + 2, size - 2, order);
  else if (data[0] & 0x40)
    ReadSection<QVTextFrameV4Layer>(page, data + 2, size - 2, order);
  else if (data[0] & 0x20)
    ReadSection<QVTextFolderLayer>(page, data + 2, size - 2, order);
  else
    ReadSection<QVTextLayer>(page, data + 2, size - 2, order);
  // The header's own kind word decides when the factory reads the file itself.
  try {
    auto ar = Loading(data + 2, size - 2, order);
    std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(*ar, &page, 1));
    if (made) ReadAndWrite(*made, data + 2, size - 2, order);
  } catch (const UCException &) {
  }
  return 0;
}
