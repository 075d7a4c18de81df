// Both plug-in managers find their libraries alike: every file of one extension in a folder and the folders
// below it, hidden ones skipped, each kept only when its module initializes.
#pragma once

#include <memory>
#include <vector>

#include "common/file/ucfindfile.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

// 1 when at least one module was added.
template <class Module>
int qvSearchPlugIns(const UCFilePath &folder, const char *extension, std::vector<std::unique_ptr<Module>> &modules) {
  UCFindFile find;
  int added = 0;
  if (!find.First(folder)) return 0;
  do {
    if (find.IsParentFolder() || find.IsHidden()) continue;
    UCString name;
    find.GetName(name);
    if (name == "." || name == "..") continue;
    const UCFilePath path = find.GetFilePath();
    if (find.IsFolder()) {
      added |= qvSearchPlugIns(path, extension, modules);
    } else if (path.IsExtensionFile(extension)) {
      auto module = std::make_unique<Module>(path);
      if (module->Initialize()) {
        modules.push_back(std::move(module));
        added = 1;
      }
    }
  } while (find.Next());
  find.Close();
  return added;
}
