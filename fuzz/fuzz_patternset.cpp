// Reads arbitrary bytes as a pattern-set file in a temporary set folder: every path read must lie
// below that folder, and what reads is written again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/tools/patternset.h"
#include "platform/ulw/ulfile.h"

namespace {
struct Folder {
  std::string native;
  UCFilePath root, set;
  Folder() {
    char pattern[] = "/tmp/qvfuzzpat-XXXXXX";
    native = mkdtemp(pattern);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    root = p.c_str();
    set = root;
    set += "set.pff";
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Folder folder;
  FILE *f = std::fopen((folder.native + "/set.pff").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  UCString name;
  std::vector<UCFilePath> paths;
  if (!ReadPatternSetFile(name, paths, folder.set)) return 0;
  if (paths.size() > PATTERNSET_MAX_PATTERNS) std::abort();
  const std::string root = std::string(static_cast<const char *>(folder.root)) + "/";
  for (const UCFilePath &p : paths) {
    const std::string path(static_cast<const char *>(p));
    if (path.compare(0, root.size(), root) != 0 || path.find("/../") != std::string::npos) std::abort();
  }
  WritePatternSetFile(name, paths, folder.set);
  return 0;
}
