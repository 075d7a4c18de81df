// Temporary pattern folders for the brush list tests: set folders, tip documents and set files, with
// the program's texts loaded and the trash kept inside the temporary folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/tools/brushpattern.h"
#include "app/tools/patternset.h"
#include "common/resource/ucstringresource.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulfile.h"

class QvPatternFolders {
 public:
  QvPatternFolders() {
    // mkdtemp writes the unique suffix into this buffer, so it must be a writable array and not a
    // literal.
    char pattern[] = "/tmp/qvbrushlist-XXXXXX";
    m_native = mkdtemp(pattern);
    // The setting holds for the whole process and is not restored by the destructor.
    setenv("XDG_DATA_HOME", (m_native + "/data").c_str(), 1);
    std::string p;
    // m_native serves the standard library's file calls, m_root the program's own path class; both
    // name the same folder.
    ulPathFromNative(m_native.c_str(), p);
    m_root = p.c_str();
    LoadTexts();
    // The virtual memory is shared by the process, so a later fixture finds it created and leaves
    // it alone. The size is 16 MiB.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  }
  // The override of the user's pattern folder is lifted before the files it may point to are
  // deleted.
  ~QvPatternFolders() {
    SetUserBrushPatternFolderForTests(nullptr);
    std::filesystem::remove_all(m_native);
  }
  // The flag is set even when the resource is not found, so the lookup runs once per process.
  static void LoadTexts() {
    static bool loaded = false;
    if (loaded) return;
    HMODULE m = qvResGetModule();
    if (HRSRC r = qvResFindEx(m, QVRES_TYPE_TEXT, qvResIntResource(1), 1033)) ucGetStringResource()->AddResource(m, r);
    loaded = true;
  }
  UCFilePath Path(const std::string &relative) const {
    UCFilePath path(m_root);
    path.CatSubPath(relative.c_str());
    return path;
  }
  // Unlike Path, which only builds a name, this creates the folder and any missing parents.
  UCFilePath Folder(const std::string &relative) const {
    std::filesystem::create_directories(m_native + "/" + relative);
    return Path(relative);
  }
  // A tip document with a filled square of the given size in its middle.
  UCFilePath Tip(const std::string &relative, const char *name, int side = 32, int bits = 8) const {
    CBrushPattern pattern;
    pattern.SetName(name);
    pattern.SetBitDepth(bits);
    // The side must not exceed kSide, or the start turns negative and the loops write outside the
    // coverage.
    const int from = (CBrushPattern::kSide - side) / 2;
    for (int y = from; y < from + side; ++y)
      for (int x = from; x < from + side; ++x) pattern.GetCoverage()[y * CBrushPattern::kSide + x] = 255;
    const UCFilePath path = Path(relative);
    pattern.Save(path);
    return path;
  }
  bool Exists(const std::string &relative) const { return std::filesystem::exists(m_native + "/" + relative); }
  std::string Native(const std::string &relative) const { return m_native + "/" + relative; }
  std::vector<std::string> ListedNames(const std::string &setFile) const {
    UCString name;
    std::vector<UCFilePath> paths;
    std::vector<std::string> names;
    // A set file that cannot be read gives the same empty list as a set without patterns.
    if (!ReadPatternSetFile(name, paths, Path(setFile))) return names;
    for (const UCFilePath &path : paths) {
      UCString file;
      path.GetFileName(file);
      names.emplace_back(static_cast<const char *>(file));
    }
    return names;
  }

  std::string m_native;
  UCFilePath m_root;
};
