// Makes a page's folder from arbitrary bytes and opens it: the page file and its layer files come from
// the input, which is a list of records (a name length byte, the name, a 32-bit little-endian data
// length, the data); the first record is the page file, the others the files of its "layer" folder.
// A page that opens has its stored blocks decoded and is saved in place: while an entry could not be
// read, that save must leave every file of the folder where it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayername.h"

namespace {

namespace fs = std::filesystem;

std::string MakeFolder() {
  ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  const char *tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvfuzzfolder-XXXXXX";
  if (!mkdtemp(pattern.data())) std::abort();
  return pattern;
}

void WriteFile(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
}

std::set<std::string> Files(const std::string &folder) {
  std::set<std::string> out;
  std::error_code error;
  for (const auto &e : fs::directory_iterator(folder, error)) out.insert(e.path().filename().string());
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static const std::string folder = MakeFolder();
  const std::string layers = folder + "/layer";
  std::error_code error;
  fs::remove_all(layers, error);
  fs::create_directory(layers, error);

  size_t at = 0;
  int records = 0;
  while (at < size && records < 16) {
    const size_t n = data[at++];
    if (at + n + 4 > size) break;
    const std::string name(reinterpret_cast<const char *>(data + at), n);
    at += n;
    const uint32_t length = uint32_t(data[at]) | uint32_t(data[at + 1]) << 8 | uint32_t(data[at + 2]) << 16 |
                            uint32_t(data[at + 3]) << 24;
    at += 4;
    const size_t body = std::min<size_t>(length, size - at);
    if (records == 0) {
      WriteFile(folder + "/page.qpg", data + at, body);
    } else if (qvIsPlainLayerName(UCString(name.c_str())) && name.find('\0') == std::string::npos) {
      WriteFile(layers + "/" + name, data + at, body);
    }
    at += body;
    ++records;
  }
  if (records == 0) return 0;

  QVPageDocument page;
  page.ShowProgress(0);
  UCFilePath path((folder + "/page.qpg").c_str());
  try {
    if (!page.OnOpenDocument(path)) return 0;
  } catch (const UCException &) {
    return 0;
  }
  for (int i = 0; i < page.GetLayerCount(); ++i) {
    try {
      page.GetLayer(i)->DecodeStoredImage();
    } catch (const UCException &) {
    }
  }
  const std::set<std::string> before = Files(layers);
  const bool unread = page.HasUnreadEntry();
  // At the current version nothing is converted, so the save writes only what changed.
  page.ClearSerializeVersion();
  try {
    page.OnSaveDocument(nullptr);
  } catch (const UCException &) {
  }
  if (unread) {
    const std::set<std::string> after = Files(layers);
    for (const std::string &name : before)
      if (!after.count(name)) std::abort();
  }
  return 0;
}
