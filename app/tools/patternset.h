// Pattern set files: a settings file naming a set and listing its pattern files ("brp") by name in the
// set file's own folder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/path/ucfilepatharray.h"
#include "common/string/ucstring.h"

inline constexpr int PATTERNSET_MAX_PATTERNS = 32;

// false when the file cannot be opened. Entries that are not plain "brp" names in the set's folder are
// skipped: a set file never points outside its folder.
bool ReadPatternSetFile(UCString &name, std::vector<UCFilePath> &paths, const UCFilePath &setFile);
// Writes at most 32 entries; a pattern outside the set's folder is not written. false when the file
// cannot be written.
bool WritePatternSetFile(const char *name, const std::vector<UCFilePath> &paths, const UCFilePath &setFile);

// One pattern set: a set file, or a folder without one.
struct PATTERNSETFILEINFO {
  // 1 only for a path that exists and is a folder; a set file or a missing path gives 0.
  int IsFolder() const { return path.IsExistence() && path.IsFolder() ? 1 : 0; }

  UCString name;
  int32_t installed = 0;
  UCFilePath path;
};

// The pattern folders a pattern popup searches, in order; the list owns its copies.
class CPatternFilePathArray : public UCFilePathArray {
 public:
  void AddPath(const UCFilePath &path) {
    auto copy = std::make_unique<UCFilePath>(path);
    PushBack(copy.get());
    copy.release();
  }
};

// The sets below folder: a folder's first set file makes it one set and ends its walk; a folder without
// one is a set of its own after the sets of its sub-folders. With top, folder itself is no set. 0 when a
// walk failed.
int EnumPatternSets(int top, const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets);
// EnumPatternSets of the top folder; sets that lie in the installed folder (the one given, else the
// program's) are marked installed.
bool EnumPatternSetFolder(const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets,
                          const UCFilePath *installed = nullptr);

// The first set file of the folder itself; 0 without one.
int FindPatternSetFile(const UCFilePath &folder, PATTERNSETFILEINFO &out);
// The base, or the base followed by " %d", that no set bears; 1 when it is not the base itself.
int MakeUniquePatternSetName(UCString &out, const std::vector<PATTERNSETFILEINFO> &sets, const char *base);
// The first free four-digit "brp" name in the folder.
int GetSequentialPatternFilePath(UCFilePath &out, const UCFilePath &folder);
