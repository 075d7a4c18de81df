// Bytes as a type layer's engine data through the parser, then the typed reads a record makes.
#include <cstdint>
#include <memory>
#include <vector>

#include "app/fileio/psdtextoption.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  PsdTextOptionParser parser(data, size);
  std::unique_ptr<PsdTextOptionNode> root;
  if (!parser.ParseRoot(root)) return 0;
  UCWideString text;
  ReadOptionString(root.get(), &text, {"/EngineDict", "/Editor", "/Text"});
  std::vector<float> floats;
  ReadOptionFloatArray(root.get(), &floats, {"/EngineDict", "/GridInfo", "/GridColor", "/Values"});
  int32_t n = 0;
  ReadOptionInt(root.get(), &n, {"/EngineDict", "/AntiAlias"});
  int depth = 0;
  root->item->GetIntAtDepth("/Font", 4, &depth, 0, &n);
  return 0;
}
