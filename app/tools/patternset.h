// Pattern set files: a settings file naming a set and listing its pattern files ("brp") by name in the
// set file's own folder.
#pragma once

#include <cstdint>
#include <vector>

#include "common/path/ucfilepath.h"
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
  UCString name;
  int32_t installed = 0;
  UCFilePath path;
};

// Appends the sets of every sub-folder below folder, recursively; the first set file of a folder makes
// it one set and ends its scan there. Files directly in folder are not sets. Sets below installed (when
// given and existing) are marked installed. false when folder cannot be listed.
bool EnumPatternSetFolder(const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets,
                          const UCFilePath *installed = nullptr);
