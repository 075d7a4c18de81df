#include "app/tools/patternset.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/file/ucfindfile.h"
#include "common/pref/ucpreferencefile.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"

namespace {
void EntryLabel(char (&label)[32], int index) { std::snprintf(label, sizeof label, "PatternData_%02d", index); }
}  // namespace

namespace {
bool ReadSet(UCString &name, std::vector<UCFilePath> &paths, const UCFilePath &setFile) {
  UCPreferenceFile file;
  if (!file.OpenPreferenceFile(0, setFile)) return false;
  name = "";
  file.GetPreferenceFile("PatternSetName", name);
  int32_t count = 0;
  file.GetPreferenceFile("PatternDataCount", count);
  if (count > PATTERNSET_MAX_PATTERNS) count = PATTERNSET_MAX_PATTERNS;
  for (int i = 1; i <= count; ++i) {
    char label[32];
    EntryLabel(label, i);
    UCFilePath path;
    if (ReadPatternPathKey(file, path, label) && path.IsExtensionFile("brp")) paths.push_back(path);
  }
  return true;
}
}  // namespace

bool ReadPatternSetFile(UCString &name, std::vector<UCFilePath> &paths, const UCFilePath &setFile) {
  // A damaged file changes neither the name nor the list.
  UCString readName;
  std::vector<UCFilePath> read;
  try {
    if (!ReadSet(readName, read, setFile)) return false;
  } catch (...) {
    return false;
  }
  name = readName;
  paths.insert(paths.end(), read.begin(), read.end());
  return true;
}

bool WritePatternSetFile(const char *name, const std::vector<UCFilePath> &paths, const UCFilePath &setFile) {
  UCFilePath folder;
  setFile.GetFolderPath(folder);
  std::vector<UCString> names;
  for (const UCFilePath &path : paths) {
    if (static_cast<int>(names.size()) == PATTERNSET_MAX_PATTERNS) break;
    UCFilePath in;
    path.GetFolderPath(in);
    if (in != folder) continue;
    UCString plain;
    path.GetFileName(plain);
    names.push_back(plain);
  }
  try {
    UCPreferenceFile file;
    if (!file.OpenPreferenceFile(1, setFile)) return false;
    file.SetPreferenceFile("PatternSetName", name ? name : "");
    file.SetPreferenceFile("PatternDataCount", static_cast<int32_t>(names.size()));
    for (size_t i = 0; i < names.size(); ++i) {
      char label[32];
      EntryLabel(label, static_cast<int>(i) + 1);
      file.SetPreferenceFile(label, names[i].GetStr());
    }
    file.ClosePreferenceFile();
  } catch (...) {
    return false;  // the settings file replaces the old one only when it is complete
  }
  return true;
}

namespace {
struct Entry {
  UCFilePath path;
  bool folder;
};

// In name order, so that the first set file does not depend on the disk.
void walk(const UCFilePath &folder, std::vector<Entry> &out) {
  UCFindFile find;
  if (!find.First(folder)) ucThrowError(ERROR_PATH_NOT_FOUND);
  try {
    do {
      if (!find.IsParentFolder()) out.push_back({find.GetFilePath(), find.IsFolder() != 0});
    } while (find.Next());
  } catch (...) {
    find.Close();
    throw;
  }
  find.Close();
  std::sort(out.begin(), out.end(), [](const Entry &a, const Entry &b) { return std::strcmp(a.path, b.path) < 0; });
}

void baseName(const UCFilePath &path, UCString &out) {
  UCString extension;
  path.GetNameAndExtension(out, extension);
}

void listSets(int top, const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets) {
  std::vector<Entry> entries;
  walk(folder, entries);
  if (entries.empty()) return;
  for (const Entry &e : entries) {
    if (e.folder) {
      listSets(0, e.path, sets);
    } else if (!top && e.path.IsExtensionFile("pff")) {
      PATTERNSETFILEINFO set;
      UCPreferenceFile file;
      if (file.OpenPreferenceFile(0, e.path)) file.GetPreferenceFile("PatternSetName", set.name);
      if (set.name.IsEmpty()) baseName(e.path, set.name);
      set.path = e.path;
      sets.push_back(set);
      return;
    }
  }
  if (top) return;
  PATTERNSETFILEINFO set;
  folder.GetFileName(set.name);
  set.path = folder;
  sets.push_back(set);
}
}  // namespace

int EnumPatternSets(int top, const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets) {
  try {
    listSets(top, folder, sets);
  } catch (...) {
    return 0;
  }
  return 1;
}

bool EnumPatternSetFolder(const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets,
                          const UCFilePath *installed) {
  const size_t first = sets.size();
  const int answer = EnumPatternSets(1, folder, sets);
  UCFilePath system;
  if (installed)
    system = *installed;
  else
    GetInstalledBrushPatternFolder(system);
  if (!system.IsEmpty() && system.IsExistence() == 1 && (system == folder || system.IsChildFolder(folder)))
    for (size_t i = first; i < sets.size(); ++i) sets[i].installed = 1;
  return answer != 0;
}

int FindPatternSetFile(const UCFilePath &folder, PATTERNSETFILEINFO &out) {
  std::vector<Entry> entries;
  try {
    walk(folder, entries);
  } catch (...) {
    return 0;
  }
  for (const Entry &e : entries)
    if (!e.folder && e.path.IsExtensionFile("pff")) {
      baseName(e.path, out.name);
      out.path = e.path;
      return 1;
    }
  return 0;
}

int MakeUniquePatternSetName(UCString &out, const std::vector<PATTERNSETFILEINFO> &sets, const char *base) {
  const auto taken = [&](const UCString &name) {
    for (const PATTERNSETFILEINFO &s : sets)
      if (std::strcmp(s.name, name) == 0) return true;
    return false;
  };
  out = "";
  UCString candidate(base ? base : "");
  for (int n = 0; n <= 99999; ++n) {
    if (n > 0) candidate.Format("%s %d", base ? base : "", n);
    if (!taken(candidate)) {
      out = candidate;
      break;
    }
  }
  return std::strcmp(out, base ? base : "") != 0 ? 1 : 0;
}

int GetSequentialPatternFilePath(UCFilePath &out, const UCFilePath &folder) {
  return out.GetSequencialFilePath(folder, 4, "brp", nullptr);
}
