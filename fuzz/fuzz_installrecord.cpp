// An install record file in the record folder: listed by its header, then its items read.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "common/base/ucexception.h"
#include "swatchloader/shared/mtinstallinfo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 1 << 16) return 0;
  const char *tmp = std::getenv("TMPDIR");
  static const std::string home = [&] {
    const std::string h = std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_installrecord_" + std::to_string(getpid());
    setenv("XDG_DATA_HOME", h.c_str(), 1);
    return h;
  }();
  try {
    UCFilePath folder;
    MTInstallInfo::GetFolder(folder);
    const std::string path = std::string(static_cast<const char *>(folder)) + "/00000001";
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
    MTInstallInfo records;
    records.Load();
    for (int i = 0; i < records.GetCount(); ++i) {
      MTFilePathArray items;
      records.ReadFileList(records.GetAt(i)->installFolder, records.GetAt(i)->uniqueId.GetStr(), items);
    }
  } catch (const UCException &) {
    // A path too long for the record folder, say.
  }
  return 0;
}
