#include "app/tools/patternset.h"

#include <cstdio>
#include <cstring>

#include "common/file/ucfindfile.h"
#include "common/pref/ucpreferencefile.h"
#include "common/zip/ucentryname.h"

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
  UCFilePath folder;
  setFile.GetFolderPath(folder);
  for (int i = 1; i <= count; ++i) {
    char label[32];
    EntryLabel(label, i);
    UCString entry;
    if (!file.GetPreferenceFile(label, entry) || entry.IsEmpty()) continue;
    if (!ucIsSafeEntryName(entry, 0)) continue;
    UCFilePath path(folder);
    path += entry;
    if (!path.IsExtensionFile("brp")) continue;
    paths.push_back(path);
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
bool IsBelow(const UCFilePath &path, const UCFilePath &folder) {
  UCString f(static_cast<const char *>(folder));
  if (f.IsEmpty()) return false;
  if (f.GetStr()[f.GetLength() - 1] != '/') f += "/";
  return std::strncmp(path, f, static_cast<size_t>(f.GetLength())) == 0;
}

void ScanSetFolder(const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets, const UCFilePath *installed) {
  std::vector<UCFilePath> subFolders;
  PATTERNSETFILEINFO set;
  bool found = false;
  UCFindFile find;
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder()) continue;
    const UCFilePath &path = find.GetFilePath();
    if (find.IsFolder()) {
      subFolders.push_back(path);
    } else if (path.IsExtensionFile("pff")) {
      UCString name;
      std::vector<UCFilePath> unused;
      if (!ReadPatternSetFile(name, unused, path) || name.IsEmpty()) {
        UCString extension;
        path.GetNameAndExtension(name, extension);
      }
      set.name = name;
      set.path = path;
      found = true;
      break;
    }
  }
  find.Close();
  if (!found) {
    folder.GetFileName(set.name);
    set.path = folder;
  }
  set.installed = installed && installed->IsExistence() && IsBelow(set.path, *installed) ? 1 : 0;
  sets.push_back(set);
  if (found) return;
  for (const UCFilePath &sub : subFolders) ScanSetFolder(sub, sets, installed);
}
}  // namespace

bool EnumPatternSetFolder(const UCFilePath &folder, std::vector<PATTERNSETFILEINFO> &sets,
                          const UCFilePath *installed) {
  UCFindFile find;
  if (!find.First(folder)) return false;
  std::vector<UCFilePath> subFolders;
  do {
    if (!find.IsParentFolder() && find.IsFolder()) subFolders.push_back(find.GetFilePath());
  } while (find.Next());
  find.Close();
  for (const UCFilePath &sub : subFolders) ScanSetFolder(sub, sets, installed);
  return true;
}
