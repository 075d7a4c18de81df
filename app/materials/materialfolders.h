// The folders the material library works in: the factory, user and former tone stores, the factory
// and user material stores, the tone history's own folder and the settings the lists live in. They
// come from the application's user environment; a test puts a small tree of its own in their place.
#pragma once

#include <sys/types.h>

#include <set>
#include <string>
#include <utility>

#include "common/path/ucfilepath.h"

struct MaterialFolders {
  UCFilePath systemData;        // "Settings" beside the program
  UCFilePath factoryTone;
  UCFilePath factoryMaterial;
  UCFilePath factoryBalloon;
  UCFilePath factoryFrameLine;
  UCFilePath userTone;
  UCFilePath oldTone;           // empty when no former edition was found
  UCFilePath userMaterial;
  UCFilePath toneRecord;
  UCFilePath userDataRoot;      // where "link.pff" lies
  UCFilePath preferenceRoot;    // the settings store
  UCFilePath programFolder;
};

// The folders now in use, whether they exist or not.
MaterialFolders GetMaterialFolders();
// Makes a store folder that is missing; one that cannot be made stays missing.
void EnsureMaterialFolder(const UCFilePath &folder);
// The same, and marked as a tone folder when it is none yet, so that tones can be made in it.
void EnsureToneFolder(const UCFilePath &folder);
// Puts a tree of folders in place of the application's (none: the application's again).
void SetMaterialFolders(const MaterialFolders *folders);

// Whether path is folder itself or lies below it, comparing whole components.
int IsPathInFolder(const UCFilePath &path, const UCFilePath &folder);
// A CP932 text in UTF-16, for the shell and the searches.
std::u16string WideText(const char *text);
// The material palette's "ShowV3Folder" setting.
int IsShowV3Folder();

// The folders a walk has entered, by device and inode, so that a symbolic link loop ends.
class CEnteredFolders {
 public:
  // 1 the first time a folder is met; 0 again, or when it cannot be looked at.
  int Enter(const UCFilePath &folder);
  void Clear() { m_entered.clear(); }

 private:
  std::set<std::pair<dev_t, ino_t>> m_entered;
};
