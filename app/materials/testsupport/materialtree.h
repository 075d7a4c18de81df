// A small tree of material stores in a fresh folder: factory stores in "Settings", the user's stores,
// a former edition's tone folder and a settings store, put in place of the application's for the
// test's length.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/materialfolders.h"
#include "app/materials/tonefolder.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"
#include "core/tones/qvtone.h"

// Lays out the store folders inside a private test folder, records their paths in a
// MaterialFolders and installs it through SetMaterialFolders until the destructor passes null. The
// helpers take paths relative to that test folder and fill the stores with plain files, tones,
// tone folders, material folders and settings. Copying is ruled out because the end of one copy
// would withdraw the folders from under the other.
class MaterialTree {
 public:
  MaterialTree() {
    // create_directories also makes missing parents, so "Settings" and "User", which are used as
    // paths of their own below, come into being with their sub-folders.
    for (const char *sub : {"Program", "Settings/Tone", "Settings/Material/balloon", "Settings/Material/frame",
                            "User/Tone", "User/Material", "User/ToneRecord", "Old/Tone", "Prefs"})
      std::filesystem::create_directories(m_folder.Native(sub));
    folders.programFolder = Path("Program");
    folders.systemData = Path("Settings");
    folders.factoryTone = Path("Settings/Tone");
    folders.factoryMaterial = Path("Settings/Material");
    folders.factoryBalloon = Path("Settings/Material/balloon");
    folders.factoryFrameLine = Path("Settings/Material/frame");
    folders.userTone = Path("User/Tone");
    folders.userMaterial = Path("User/Material");
    folders.toneRecord = Path("User/ToneRecord");
    folders.oldTone = Path("Old/Tone");
    folders.userDataRoot = Path("User");
    folders.preferenceRoot = Path("Prefs");
    // Comes last, so that the folders are installed with every path already set.
    Apply();
  }
  // The body runs before the members are destroyed, so the override is withdrawn while folders and
  // the files on disk still exist.
  ~MaterialTree() { SetMaterialFolders(nullptr); }
  MaterialTree(const MaterialTree &) = delete;
  MaterialTree &operator=(const MaterialTree &) = delete;

  // After a change of folders.
  void Apply() const { SetMaterialFolders(&folders); }
  UCFilePath Path(const std::string &relative) const { return m_folder.PathOf(relative); }
  std::string Native(const std::string &relative) const { return m_folder.Native(relative); }
  void Folder(const std::string &relative) const { std::filesystem::create_directories(Native(relative)); }
  // The stream is a temporary that closes at the end of its statement, so the bytes are on disk
  // when the call returns. Binary mode keeps line ends as given.
  void File(const std::string &relative, const std::string &bytes = "x") const {
    std::filesystem::create_directories(std::filesystem::path(Native(relative)).parent_path());
    std::ofstream(Native(relative), std::ios::binary) << bytes;
  }
  // A halftone of the name saved at the path.
  void Tone(const std::string &relative, const char *name) const {
    std::filesystem::create_directories(std::filesystem::path(Native(relative)).parent_path());
    QVTone tone;
    tone.SetName(name);
    UCFilePath path = Path(relative);
    tone.OnSaveDocument(&path);
  }
  // The descriptor is two little-endian 32-bit numbers, icon then kind, in the order
  // CToneFolder::Read takes them. Only the low byte of each is set, so values from 0 to 255
  // survive: icon 3 with kind 1 gives 03 00 00 00 01 00 00 00.
  void ToneFolder(const std::string &relative, int32_t icon, int32_t kind) const {
    Folder(relative);
    std::vector<unsigned char> bytes(8, 0);
    bytes[0] = static_cast<unsigned char>(icon);
    bytes[4] = static_cast<unsigned char>(kind);
    UCTestFolder::WriteBytes(Native(relative + "/tzw.fif"), bytes);
  }
  // A material folder whose "info.mfd" names main (written with its bytes when given).
  void Material(const std::string &relative, uint16_t kind, const char *name, const std::string &main,
                uint32_t layerKind = 0) const {
    Folder(relative);
    MATERIALFOLDERINFO info;
    info.materialKind = kind;
    info.layerKind = layerKind;
    info.name = name;
    info.descriptorPath = Path(relative + "/info.mfd");
    // Records the path only; the cache test adds the main file's bytes with its own call of File.
    info.mainFilePath = Path(relative + "/" + main);
    info.Write();
  }
  void Setting(const char *section, const char *label, int32_t value) const {
    UCRegKey key;
    key.Open(folders.preferenceRoot, section, UCRegKey::kWrite);
    key.SetValue(value, label);
  }

  // Public, so that a test can alter a path and then call Apply.
  MaterialFolders folders;

 private:
  UCTestFolder m_folder;
};
