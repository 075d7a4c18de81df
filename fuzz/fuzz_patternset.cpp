// Reads arbitrary bytes as a pattern-set file in a temporary set folder: every path read must lie in
// that folder, and what reads is written again.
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
  for (const UCFilePath &p : paths) {
    UCFilePath in;
    p.GetFolderPath(in);
    if (in != folder.root) std::abort();
  }
  WritePatternSetFile(name, paths, folder.set);
  return 0;
}
