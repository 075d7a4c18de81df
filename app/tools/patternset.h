// Pattern set files: a settings file naming a set and listing its pattern files ("brp") by name in the
// set file's own folder.
#pragma once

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
