// Reads arbitrary bytes as a tool pack: header, pattern set, preset, icons and patterns into temporary
// files, with every tool id taken as one that keeps variants.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/tools/tool.h"
#include "app/tools/toolpack.h"
#include "app/tools/tooltable.h"
#include "platform/ulw/ulfile.h"

namespace {
struct Folder {
  std::string native;
  UCFilePath pack;
  Folder() {
    char pattern[] = "/tmp/qvfuzzpack-XXXXXX";
    native = mkdtemp(pattern);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    pack = p.c_str();
    pack.CatSubPath("pack.tos");
  }
};

class AnyTool : public CTool {
 public:
  AnyTool() : CTool(*FindToolKindInfo(ToolFourCC("CSBR"))) {}
};

class EveryToolAccess : public CToolMaterialFileAccess {
 public:
  EveryToolAccess() : CToolMaterialFileAccess(nullptr) {}

 protected:
  CTool *FindVariantTool(uint32_t) override {
    static AnyTool tool;
    return &tool;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Folder folder;
  FILE *f = std::fopen((folder.native + "/pack.tos").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  EveryToolAccess access;
  if (access.Read(folder.pack) == 1 && access.GetPresetFile().IsEmpty()) std::abort();
  return 0;
}
