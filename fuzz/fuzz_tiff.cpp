// TIFF files from outside read through the program's plug-in host and the TIFF plug-in, at the file's
// own depth and at the depth the program would choose.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpimanager.h"
#include "plugins/tiff/qvtiff.h"

namespace {

class TiffModule final : public QVFPIModule {
 public:
  TiffModule() : QVFPIModule(QVFPI_TYPE_READ, {"tif"}, "TIFF") {}

 protected:
  IQVFPIObject *CreateObject() override { return new QVTIFF; }
};

const std::string &Path() {
  static const std::string path = "/tmp/fuzz_tiff_" + std::to_string(getpid()) + ".tif";
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static QVTestMain core;
  static const bool memory = [] {
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)memory;
  std::FILE *f = std::fopen(Path().c_str(), "wb");
  if (!f) return 0;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  // Images the program would make are bounded here only to keep runs short.
  {
    QVTIFF probe;
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    record.filePath = Path().c_str();
    if (probe.Open(&record) != 0 || int64_t{record.width} * record.height > 4'000'000) return 0;
  }
  TiffModule module;
  for (int32_t bits : {0, -1}) {
    QVFPIREADREQUEST request;
    request.path = Path().c_str();
    request.bitCount = bits;
    try {
      UCVOffscreen::DeleteOffscreen(module.ReadImage(request));
    } catch (const UCException &) {
    }
  }
  return 0;
}
