// The trial of a file-format library in the child that tries it: the library's object described as the
// start describes it, and small pictures read through the program's own read sequence, so that a library
// damaged where the first calls do not reach fails there and not in a person's import.
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/plugins/qvfpiinterface.h"
#include "core/plugins/qvfpimanager.h"

namespace {

// The library's objects, through the sequences the program runs on a module.
class TrialModule final : public QVFPIModule {
 public:
  explicit TrialModule(QVFPICreateInstanceProc factory) : QVFPIModule(0, {}), m_factory(factory) {}

 protected:
  IQVFPIObject *CreateObject() override { return m_factory(); }

 private:
  QVFPICreateInstanceProc m_factory;
};

void Put16(std::string &b, uint16_t v) { b.append({char(v & 0xFF), char(v >> 8)}); }
void Put32(std::string &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(char((v >> (8 * i)) & 0xFF));
}

// A grey picture as other programs write them: black at 0, in uncompressed strips of 16 rows, across a
// block's edges, with block rows of one value and rows that differ.
std::string GreyTiff() {
  constexpr uint32_t w = 300, h = 260, rows = 16, strips = (h + rows - 1) / rows;
  const struct {
    uint16_t tag, type;
    uint32_t count, value;
  } entries[] = {{256, 3, 1, w}, {257, 3, 1, h}, {258, 3, 1, 8}, {259, 3, 1, 1}, {262, 3, 1, 1},
                 {273, 4, strips, 0}, {277, 3, 1, 1}, {278, 3, 1, rows}, {279, 4, strips, 0}};
  constexpr uint32_t count = sizeof entries / sizeof entries[0];
  constexpr uint32_t offsets = 8 + 2 + count * 12 + 4, counts = offsets + 4 * strips, pixels = counts + 4 * strips;
  std::string b = "II";
  Put16(b, 42);
  Put32(b, 8);
  Put16(b, count);
  for (const auto &e : entries) {
    Put16(b, e.tag);
    Put16(b, e.type);
    Put32(b, e.count);
    // A short sits in the low half of the value field.
    Put32(b, e.tag == 273 ? offsets : e.tag == 279 ? counts : e.value);
  }
  Put32(b, 0);
  for (uint32_t s = 0; s < strips; ++s) Put32(b, pixels + s * rows * w);
  for (uint32_t s = 0; s < strips; ++s) Put32(b, std::min(rows, h - s * rows) * w);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) b.push_back(char(y < 128 ? 255 : (x * 7 + y * 3) & 0xFF));
  return b;
}

bool ClaimsTiff(const QVFPIModule &module) { return module.HasExtension("tif") || module.HasExtension("tiff"); }

// Pictures of 1, 8 and 24 bits written and read back through a library that writes, and a grey TIFF of
// another program's kind through one that reads TIFF files. What the library answers does not matter
// here, only that the child lives through it.
void ReadPictures(TrialModule &module) {
  UCVirtualMemory *memory = ucGetVirtualMemory();
  if (!memory->IsCreated()) memory->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  const char *temp = getenv("TMPDIR");
  std::string folder = std::string(temp && *temp ? temp : "/tmp") + "/qvtrialXXXXXX";
  if (!mkdtemp(folder.data())) return;
  const std::string extension = module.GetExtensions().empty() ? "" : module.GetExtensions().front();
  std::vector<std::string> files;
  if (module.Matches(QVFPI_TYPE_WRITE) && !extension.empty()) {
    for (int bits : {24, 8, 1}) {
      const std::string file = folder + "/trial" + std::to_string(bits) + "." + extension;
      try {
        std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bits),
                                                                     UCVOffscreen::DeleteOffscreen);
        // Across a block's edges, so that the reader's work on several blocks and threads is tried.
        image->Create(memory, 300, 260, 600);
        for (int y = 0; y < 260; y += 20) image->RectFill(UCRect(y / 2, y, 300 - y, y + 10), 0, 0x204080u * uint32_t(y + 1));
        QVFPIWRITEREQUEST request;
        request.path = UCFilePath(file.c_str());
        request.image = image.get();
        module.WriteImage(request);
        files.push_back(file);
      } catch (...) {
      }
    }
  }
  if (ClaimsTiff(module)) {
    const std::string file = folder + "/trial.tif";
    const std::string bytes = GreyTiff();
    if (std::FILE *f = std::fopen(file.c_str(), "wb")) {
      if (std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size()) files.push_back(file);
      std::fclose(f);
    }
  }
  for (const std::string &file : files) {
    try {
      UCVOffscreen::DeleteOffscreen(module.ReadImage(UCFilePath(file.c_str()), 600.0, nullptr));
    } catch (...) {
    }
    unlink(file.c_str());
  }
  rmdir(folder.c_str());
}

}  // namespace

int QVFPITrial(HMODULE library) {
  const auto factory = reinterpret_cast<QVFPICreateInstanceProc>(GetProcAddress(library, QVFPI_FACTORY_NAME));
  if (!factory) return 1;
  TrialModule module(factory);
  try {
    if (module.Initialize() && module.Matches(QVFPI_TYPE_READ)) ReadPictures(module);
  } catch (...) {
  }
  return 1;
}
