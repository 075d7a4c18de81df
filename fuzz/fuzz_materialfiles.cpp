// Reads arbitrary bytes as one of the material library's files, chosen by the first byte: a material
// folder's "info.mfd", a tone folder's "tzw.fif", the user-material list "link.pff", or the head of a
// web or copier data file. What reads is written again and read back.
//   FUZZ_MATERIALFILES_KIND=2 scripts/fuzz materialfiles 60   fuzzes "link.pff" alone
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/tonefolder.h"
#include "common/base/ucexception.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

// Never freed: the exit handler that removes the folder runs after static objects are gone.
const std::string &Root() {
  static const std::string *root = [] {
    const char *tmp = std::getenv("TMPDIR");
    auto *r = new std::string(std::string(tmp && *tmp ? tmp : "/tmp") + "/fuzz_materialfiles_" +
                              std::to_string(getpid()));
    for (const char *sub : {"/m", "/User/Material", "/User/Tone", "/User/ToneRecord", "/Prefs"})
      std::filesystem::create_directories(*r + sub);
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    MaterialFolders folders;
    folders.userDataRoot = UCFilePath((*r + "/User").c_str());
    folders.userMaterial = UCFilePath((*r + "/User/Material").c_str());
    folders.userTone = UCFilePath((*r + "/User/Tone").c_str());
    folders.toneRecord = UCFilePath((*r + "/User/ToneRecord").c_str());
    folders.preferenceRoot = UCFilePath((*r + "/Prefs").c_str());
    SetMaterialFolders(&folders);
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(Root(), error);
    });
    return r;
  }();
  return *root;
}

bool Put(const std::string &path, const uint8_t *data, size_t size) {
  FILE *f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  if (size) std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size < 1 || size > (1 << 16)) return 0;
  const std::string &root = Root();
  // FUZZ_MATERIALFILES_KIND (0-3) keeps a run on one file whatever the first byte says.
  static const int pinned = [] {
    const char *kind = std::getenv("FUZZ_MATERIALFILES_KIND");
    return kind && *kind >= '0' && *kind <= '3' && !kind[1] ? *kind - '0' : -1;
  }();
  const int which = pinned >= 0 ? pinned : data[0] % 4;
  ++data;
  --size;
  try {
    switch (which) {
      case 0: {
        if (!Put(root + "/m/info.mfd", data, size)) return 0;
        MATERIALFOLDERINFO info;
        info.ReadFromFolder(UCFilePath((root + "/m").c_str()));
        info.Write();
        MATERIALFOLDERINFO again;
        again.ReadFromFolder(UCFilePath((root + "/m").c_str()));
        CBrowseItem item(UCFilePath((root + "/m").c_str()));
        item.GetDisplayName();
        break;
      }
      case 1: {
        if (!Put(root + "/m/tzw.fif", data, size)) return 0;
        CToneFolder folder(UCFilePath((root + "/m").c_str()));
        if (folder.FindDescriptor()) {
          folder.Write();
          folder.Read();
        }
        break;
      }
      case 2: {
        if (!Put(root + "/User/link.pff", data, size)) return 0;
        CItemLink list(ITEMLINK_MATERIAL_USER, 1);
        for (int i = 0; i < list.GetCount(); ++i) list.GetAt(i)->GetItemKind();
        break;
      }
      default: {
        if (!Put(root + "/m/data.qwb", data, size)) return 0;
        unsigned char version = 0;
        ReadDataFileVersion(UCFilePath((root + "/m/data.qwb").c_str()), version);
        break;
      }
    }
  } catch (const UCException &) {
  }
  std::remove((root + "/m/info.mfd").c_str());
  std::remove((root + "/m/tzw.fif").c_str());
  return 0;
}
