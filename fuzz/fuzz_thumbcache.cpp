// Reads arbitrary bytes as a thumbnail index file and loads every entry it lists, then compacts it.
// A first byte that is odd splices the rest over an index file the cache wrote itself (two bytes of
// offset, then the bytes), which reaches the entries far more often than bytes from nothing.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/fileio/thumbnailcache.h"
#include "common/base/ucexception.h"
#include "common/geometry/ucrect.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

struct Fixture {
  std::string root;
  std::string index;
  std::vector<char> valid;
};

// Never freed: the exit handler that removes the folder runs after static objects are gone.
const Fixture &Setup() {
  static const Fixture *fixture = [] {
    auto *f = new Fixture;
    const char *tmp = std::getenv("TMPDIR");
    f->root = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_thumbcache_" + std::to_string(getpid());
    std::filesystem::create_directories(f->root + "/Thumb");
    std::filesystem::create_directories(f->root + "/f/s");
    for (const char *name : {"/f/a.png", "/f/s/b.png"}) std::ofstream(f->root + name) << "x";
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    CThumbnailCacheList list;
    list.Initialize(UCFilePath((f->root + "/Thumb").c_str()));
    CThumbnailCache *cache = list.Find(UCFilePath((f->root + "/f").c_str()));
    UCVOffscreen *picture = UCVOffscreen::CreateOffscreen(24);
    picture->Create(ucGetVirtualMemory(), 40, 30, 144);
    picture->RectFill(UCRect(5, 5, 20, 20), 0, 0x00336699);
    cache->Store(picture, "a.png", nullptr);
    cache->Store(picture, "b.png", "s");
    UCVOffscreen::DeleteOffscreen(picture);
    char native[MAX_PATH] = {};
    cache->GetIndexFile().GetNativePath(native);
    std::ifstream in(native, std::ios::binary);
    f->valid.assign(std::istreambuf_iterator<char>(in), {});
    f->index = f->root + "/Thumb/fuzz.qtc";
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(Setup().root, error);
    });
    return f;
  }();
  return *fixture;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  const Fixture &f = Setup();
  std::vector<char> bytes;
  if (data[0] & 1) {
    if (size < 3) return 0;
    bytes = f.valid;
    const size_t at = (data[1] | (size_t(data[2]) << 8)) % (bytes.size() + 1);
    bytes.resize(std::max(bytes.size(), at + size - 3));
    std::copy(data + 3, data + size, bytes.begin() + static_cast<std::ptrdiff_t>(at));
  } else {
    bytes.assign(data + 1, data + size);
  }
  std::ofstream(f.index, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  try {
    CThumbnailCache cache;
    if (cache.Open(UCFilePath(f.index.c_str()))) {
      for (const CThumbnailCache::INFO &e : cache.GetEntries()) {
        const char *sub = e.subfolder.IsEmpty() ? nullptr : e.subfolder.GetStr();
        UCVOffscreen::DeleteOffscreen(cache.Load(e.name.GetStr(), sub, 0));
        UCVOffscreen::DeleteOffscreen(cache.Load(e.name.GetStr(), nullptr, 1));
      }
      cache.Compact();
    }
  } catch (const UCException &) {
  }
  return 0;
}
