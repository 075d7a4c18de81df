// Opens arbitrary bytes as a point list file, then saves and reopens what was read.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "common/pointlist/ucdpoint.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "fuzzpointsXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  const fs::path input = root / "in.wdp", saved = root / "saved.wdp";
  {
    std::ofstream f(input, std::ios::binary);
    f.write(reinterpret_cast<const char *>(data), static_cast<std::streamsize>(size));
  }
  UCDPoint list;
  try {
    list.Open(UCFilePath(input.string().c_str()));
  } catch (const UCException &) {
    return 0;
  }
  // What was read must save and read back as the same list.
  const UCFilePath again(saved.string().c_str());
  list.Save(again, 0);
  UCDPoint back;
  back.Open(again);
  if (back.GetCount() != list.GetCount() || back.GetAngle() != list.GetAngle() ||
      back.GetOpacity() != list.GetOpacity() || back.GetColor() != list.GetColor())
    std::abort();
  return 0;
}
