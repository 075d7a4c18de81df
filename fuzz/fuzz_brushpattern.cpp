// Reads arbitrary bytes as a pattern document: one that opens and whose image reads is saved and opens
// again with the same name and depth.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/tools/brushpattern.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulfile.h"

namespace {
struct Folder {
  std::string native;
  UCFilePath tip, copy;
  Folder() {
    char pattern[] = "/tmp/qvfuzztip-XXXXXX";
    native = mkdtemp(pattern);
    std::string p;
    ulPathFromNative(native.c_str(), p);
    tip = p.c_str();
    tip.CatSubPath("tip.brp");
    copy = p.c_str();
    copy.CatSubPath("copy.brp");
  }
};
}  // namespace

// The images live in the virtual memory; without it no image would ever be read.
extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static Folder folder;
  FILE *f = std::fopen((folder.native + "/tip.brp").c_str(), "wb");
  if (!f) return 0;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  CBrushPattern read;
  if (!read.OpenDocument(folder.tip)) return 0;
  read.LoadThumbnail();
  if (!read.EnsureImageLoaded()) return 0;
  try {
    read.Save(folder.copy);
  } catch (const UCException &) {
    return 0;  // an image the stream cannot write again
  }
  CBrushPattern again;
  if (!again.OpenDocument(folder.copy)) std::abort();
  if (std::strcmp(again.GetName(), read.GetName()) != 0 || again.GetBitDepth() != read.GetBitDepth()) std::abort();
  if (!again.EnsureImageLoaded()) std::abort();
  return 0;
}
