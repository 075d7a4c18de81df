// Both plug-in managers find their libraries alike: every file of one extension in a folder and the folders
// below it, hidden ones skipped, each kept only when its module initializes. The search follows no folder
// links and goes kPlugInFolderDepth folders down at most, so that a link back up or a folder nested
// without end neither loops nor grows a path past its limit; an entry that fails is skipped with a line on
// the standard error, and the search goes on.
#pragma once

#include <sys/stat.h>

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulfile.h"

inline constexpr int kPlugInFolderDepth = 8;

// Whether the entry at path is a symbolic link (to a folder or anything else).
inline bool qvIsPlugInLink(const UCFilePath &path) {
  std::string native;
  struct stat st {};
  return ulPathToNative(static_cast<const char *>(path), native) && lstat(native.c_str(), &st) == 0 &&
         S_ISLNK(st.st_mode);
}

// The failure of a search step, as one line on the standard error.
inline void qvReportPlugInSearch(const UCFilePath &folder, const char *what, int error) {
  std::fprintf(stderr, "plug-ins: %s of %s: error %d\n", what, static_cast<const char *>(folder), error);
}

// find.First or find.Next, false when it fails.
template <class Step>
bool qvPlugInSearchStep(const UCFilePath &folder, Step &&step) {
  try {
    return step() != 0;
  } catch (const UCException &e) {
    qvReportPlugInSearch(folder, "the search stopped in the folder", static_cast<int>(e.GetErrorCode()));
  }
  return false;
}

// 1 when at least one module was added.
template <class Module>
int qvSearchPlugIns(const UCFilePath &folder, const char *extension, std::vector<std::unique_ptr<Module>> &modules,
                    int depth = 0) {
  UCFindFile find;
  int added = 0;
  for (bool more = qvPlugInSearchStep(folder, [&] { return find.First(folder); }); more;
       more = qvPlugInSearchStep(folder, [&] { return find.Next(); })) {
    try {
      if (find.IsParentFolder() || find.IsHidden()) continue;
      UCString name;
      find.GetName(name);
      if (name == "." || name == "..") continue;
      const UCFilePath path = find.GetFilePath();
      if (find.IsFolder()) {
        if (qvIsPlugInLink(path))
          std::fprintf(stderr, "plug-ins: the folder link %s is not followed\n", static_cast<const char *>(path));
        else if (depth >= kPlugInFolderDepth)
          std::fprintf(stderr, "plug-ins: %s lies too deep and is not searched\n", static_cast<const char *>(path));
        else
          added |= qvSearchPlugIns(path, extension, modules, depth + 1);
      } else if (path.IsExtensionFile(extension)) {
        auto module = std::make_unique<Module>(path);
        if (module->Initialize()) {
          modules.push_back(std::move(module));
          added = 1;
        }
      }
    } catch (const UCException &e) {
      qvReportPlugInSearch(folder, "an entry was skipped", static_cast<int>(e.GetErrorCode()));
    } catch (const std::exception &e) {
      std::fprintf(stderr, "plug-ins: an entry of %s was skipped: %s\n", static_cast<const char *>(folder), e.what());
    }
  }
  find.Close();
  return added;
}
