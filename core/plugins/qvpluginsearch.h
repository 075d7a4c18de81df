// Both plug-in managers find their libraries alike: every file of one extension in a folder and the folders
// below it, hidden ones skipped, the libraries without a verdict tried side by side, and each kept only
// when its module initializes. The search follows no folder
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
#include "core/plugins/qvpluginlibrary.h"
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

// Every file of the extension in the folder and below it, in the order the search meets them.
inline void qvCollectPlugIns(const UCFilePath &folder, const char *extension, std::vector<UCFilePath> &paths,
                             int depth = 0) {
  UCFindFile find;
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
          qvCollectPlugIns(path, extension, paths, depth + 1);
      } else if (path.IsExtensionFile(extension)) {
        paths.push_back(path);
      }
    } catch (const UCException &e) {
      qvReportPlugInSearch(folder, "an entry was skipped", static_cast<int>(e.GetErrorCode()));
    } catch (const std::exception &e) {
      std::fprintf(stderr, "plug-ins: an entry of %s was skipped: %s\n", static_cast<const char *>(folder), e.what());
    }
  }
  find.Close();
}

// The libraries found are tried side by side with trial first; then each module is made and kept when
// it initializes. 1 when at least one module was added.
template <class Module>
int qvSearchPlugIns(const UCFilePath &folder, const char *extension, std::vector<std::unique_ptr<Module>> &modules,
                    int (*trial)(HMODULE)) {
  std::vector<UCFilePath> paths;
  qvCollectPlugIns(folder, extension, paths);
  std::vector<std::string> libraries;
  for (const UCFilePath &path : paths) libraries.emplace_back(static_cast<const char *>(path));
  qvTryPlugInLibraries(libraries, trial);
  int added = 0;
  for (const UCFilePath &path : paths) {
    try {
      auto module = std::make_unique<Module>(path);
      if (module->Initialize()) {
        modules.push_back(std::move(module));
        added = 1;
      }
    } catch (const UCException &e) {
      qvReportPlugInSearch(path, "the library was skipped", static_cast<int>(e.GetErrorCode()));
    } catch (const std::exception &e) {
      std::fprintf(stderr, "plug-ins: %s was skipped: %s\n", static_cast<const char *>(path), e.what());
    }
  }
  return added;
}
