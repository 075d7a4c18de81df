// Reads arbitrary bytes as a tool preset: its header, and a point list and a polygon among its values.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/tools/toolparam.h"
#include "app/tools/tooltable.h"
#include "app/tools/toolvalues.h"
#include "common/base/ucexception.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulfile.h"

namespace {
struct Folder {
  std::string native;
  UCFilePath preset;
  Folder() {
    char pattern[] = "/tmp/qvfuzzpreset-XXXXXX";
    native = mkdtemp(pattern);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    preset = p.c_str();
    preset.CatSubPath("001.tpf");
  }
};

class PointParam : public CToolParam {
 public:
  PointParam() : CToolParam(FindToolKindInfo(ToolFourCC("PEN "))) {}
  void ReadValues(UCPreferenceFile &file) override {
    UCPoint points[64];
    ReadPointList(file, points, 64, 128, 128, "PressureCurve", "PressureCurveCount", "PressureCurveWidth",
                  "PressureCurveHeight");
    int32_t count = 0;
    ReadPolygon(file, points, count);
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Folder folder;
  FILE *f = std::fopen((folder.native + "/001.tpf").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  PointParam param;
  try {
    param.LoadFile(folder.preset);
  } catch (const UCException &) {
    // a damaged preset may be refused, but only with an error
  }
  const std::string text(reinterpret_cast<const char *>(data), size);
  UCPoint points[16];
  ParsePointList(text.c_str(), points, 16);
  return 0;
}
