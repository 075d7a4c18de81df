/*
 * Keeps the pattern choice of a brush tip and moves it between preset files, set files, folders
 * and opened documents. SetPatternFile and LoadPatterns open documents into m_patterns, which owns
 * them until Clear deletes them. Load and Save carry the choice through preference keys, with the
 * set path stored relative to the user or installed pattern folder and m_installed telling which.
 * Mode 0 works with one document, often a copy beside the preset, while the other modes reopen the
 * whole set from its own place. Clear also resets m_fromSet and m_sourceName, so code that sets
 * these does so after it.
 */
#include "app/tools/brushpatternparam.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/tools/brushpattern.h"
#include "app/tools/patternset.h"
#include "common/pref/ucpreferencefile.h"

namespace {

// Stored paths are written in native form; older files hold '\' separators.
bool safeRelative(UCString &text) {
  std::string s(static_cast<const char *>(text));
  std::replace(s.begin(), s.end(), '\\', '/');
  // Turns down an empty text, a leading separator and a drive letter such as "C:".
  if (s.empty() || s[0] == '/' || (s.size() > 1 && s[1] == ':')) return false;
  size_t start = 0;
  while (start <= s.size()) {
    const size_t end = std::min(s.find('/', start), s.size());
    // Whole segments are compared, so "../victim/keep.brp" fails on its first segment while a name
    // like "a..b" passes.
    if (s.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  text = s.c_str();
  return true;
}

// Number 1 gives "PatternData_01".
void dataKey(char (&key)[32], int number) { std::snprintf(key, sizeof key, "PatternData_%02d", number); }

void folderOf(const UCFilePath &path, UCFilePath &out) { path.GetFolderPath(out); }

// The file name without its extension.
void baseName(const UCFilePath &path, UCString &out) {
  UCString name, extension;
  path.GetNameAndExtension(name, extension);
  out = name;
}

}  // namespace

// The stored text is resolved against the folder of the preference file itself, so a preset can be
// moved together with its patterns. out is written only on success.
int ReadPatternPathKey(UCPreferenceFile &file, UCFilePath &out, const char *key) {
  UCString text;
  if (!file.GetPreferenceFile(key, text) || text.IsEmpty()) return 0;
  if (!safeRelative(text)) return 0;
  UCFilePath folder;
  folderOf(file.GetFilePath(), folder);
  out.RemakePath(text, folder);
  return 1;
}

void WritePatternPathKey(UCPreferenceFile &file, const UCFilePath &path, const char *key) {
  UCFilePath folder;
  folderOf(file.GetFilePath(), folder);
  UCString relative;
  UCFilePath::MakeRelativePath(relative, folder, path);
  file.SetPreferenceFile(key, static_cast<const char *>(relative));
}

CBrushPatternParam::CBrushPatternParam() { Clear(); }

CBrushPatternParam::~CBrushPatternParam() { Clear(); }

// Leaves the mode, display name, set path and m_installed alone. SetPatternFile relies on this: it
// stores the set path first and then calls LoadPatterns, which clears.
void CBrushPatternParam::Clear() {
  for (CBrushPattern *p : m_patterns) delete p;
  m_patterns.clear();
  m_keepLoaded = 0;
  m_packWriting = 0;
  m_fromSet = 0;
  m_sourceName = "";
}

void CBrushPatternParam::SetDefault() {
  Clear();
  m_mode = 0;
  m_displayName = "";
  m_setPath = "";
  m_installed = 0;
  m_fromSet = 0;
}

// Pulls the mode to the nearest end of 0 to 3, so -1 becomes 0 and 9 becomes 3, and answers 1 if
// it changed anything.
int CBrushPatternParam::CorrectWrongValue() {
  if (m_mode < 0) {
    m_mode = 0;
    return 1;
  }
  if (m_mode > 3) {
    m_mode = 3;
    return 1;
  }
  return 0;
}

void CBrushPatternParam::CopyFrom(const CBrushPatternParam &other) {
  // Without this check, Clear would delete the documents about to be copied.
  if (&other == this) return;
  Clear();
  for (const CBrushPattern *p : other.m_patterns) {
    auto *copy = new CBrushPattern;
    // Each side owns its own documents, since both destructors delete theirs. m_keepLoaded and
    // m_packWriting are not taken over and stay 0 from Clear.
    copy->Assign(*p);
    m_patterns.push_back(copy);
  }
  m_mode = other.m_mode;
  m_displayName = other.m_displayName;
  m_setPath = other.m_setPath;
  m_installed = other.m_installed;
  m_fromSet = other.m_fromSet;
  m_sourceName = other.m_sourceName;
}

// Answers 0 when no set is chosen or the root folder cannot be found; out is emptied only in the
// first case.
int CBrushPatternParam::GetSetFullPath(UCFilePath &out, int32_t &installed) const {
  if (m_setPath.IsEmpty()) {
    out = "";
    installed = 0;
    return 0;
  }
  UCFilePath root;
  if (m_installed ? !GetInstalledBrushPatternFolder(root) : !GetUserBrushPatternFolder(root)) return 0;
  root.CatSubPath(m_setPath);
  out = root;
  installed = m_installed;
  return 1;
}

// A path that does not exist clears the stored set, while an existing one outside both pattern
// folders leaves it as it was.
int CBrushPatternParam::SetSetPath(const UCFilePath &fullPath) {
  if (fullPath.IsExistence() != 1) {
    m_setPath = "";
    m_installed = 0;
    return 0;
  }
  UCFilePath user, installed, root;
  int32_t inInstalled;
  // The user folder is tried first. For "Inks" below it, the result is m_setPath "Inks" with
  // m_installed 0.
  if (GetUserBrushPatternFolder(user) && user.IsChildFolder(fullPath)) {
    root = user;
    inInstalled = 0;
  } else if (GetInstalledBrushPatternFolder(installed) && installed.IsChildFolder(fullPath)) {
    root = installed;
    inInstalled = 1;
  } else {
    return 0;
  }
  UCString relative;
  // An empty relative path would read as no set at all, so it is not stored as one.
  if (!UCFilePath::MakeRelativePath(relative, root, fullPath) || relative.IsEmpty()) {
    m_setPath = "";
    m_installed = 0;
    return 0;
  }
  m_setPath = relative;
  m_installed = inInstalled;
  return 1;
}

// A display name wins; otherwise the name comes from the set path, so "Inks/set.pff" gives "set".
void CBrushPatternParam::GetPatternName(UCString &out) const {
  if (!m_displayName.IsEmpty()) {
    out = m_displayName;
    return;
  }
  out = "";
  UCFilePath full;
  int32_t installed = 0;
  if (!GetSetFullPath(full, installed)) return;
  baseName(full, out);
}

// With a whole set, this is the file of the first document. With a single pattern, it is the
// document in the set that the preset's copy was made from. out is untouched when there is nothing
// to tell.
void CBrushPatternParam::GetSourcePatternPath(UCFilePath &out) const {
  if (m_mode != 0) {
    if (!m_patterns.empty()) out = m_patterns.front()->GetFilePath();
    return;
  }
  if (m_setPath.IsEmpty() || m_sourceName.IsEmpty()) return;
  UCFilePath full;
  int32_t installed = 0;
  if (!GetSetFullPath(full, installed)) return;
  UCString name, extension;
  full.GetNameAndExtension(name, extension);
  // A set path may name a set file or a folder. "Inks/set.pff" is cut to "Inks" before the source
  // name is added, while a folder with a dot in its name is kept whole.
  if (!extension.IsEmpty() && full.IsFolder() != 1) {
    UCFilePath folder;
    full.GetFolderPath(folder);
    full = folder;
  }
  full.CatSubPath(m_sourceName);
  out = full;
}

void CBrushPatternParam::ReleaseImages() {
  if (m_keepLoaded) return;
  for (CBrushPattern *p : m_patterns) p->ReleaseImage();
}

// All or nothing: if one image fails, the ones already loaded are released too, and m_keepLoaded
// is dropped so that later releases take effect.
int CBrushPatternParam::LoadImages() {
  for (CBrushPattern *p : m_patterns) {
    if (!p->EnsureImageLoaded()) {
      m_keepLoaded = 0;
      for (CBrushPattern *q : m_patterns) q->ReleaseImage();
      return 0;
    }
  }
  return 1;
}

// Opens at most PATTERN_SET_MAX documents and answers how many paths were taken up. Missing files
// are skipped but still counted, so two paths with one gone give 2 while GetCount gives 1. A file
// that exists but cannot be opened ends the load with 0.
int CBrushPatternParam::LoadPatterns(const std::vector<UCFilePath> &paths, int keepLoaded) {
  Clear();
  const int n = std::min(static_cast<int>(paths.size()), PATTERN_SET_MAX);
  for (int i = 0; i < n; ++i) {
    const UCFilePath &path = paths[static_cast<size_t>(i)];
    if (path.IsExistence() != 1) continue;
    auto *pattern = new CBrushPattern;
    if (!pattern->OpenDocument(path)) {
      delete pattern;
      return 0;
    }
    if (keepLoaded == 1) pattern->EnsureImageLoaded();
    m_keepLoaded = keepLoaded;
    m_patterns.push_back(pattern);
  }
  return n;
}

// A document is the preset's own copy when its path equals the preset path with the extension
// "brp", as "pen.brp" beside "pen.pff". The file is deleted before Clear, because the paths to
// compare are in the documents.
void CBrushPatternParam::ClearDeletingCopies(const UCFilePath &presetPath) {
  if (!m_fromSet && !presetPath.IsEmpty()) {
    UCFilePath own(presetPath);
    own.ChangeExtension("brp");
    for (CBrushPattern *p : m_patterns)
      if (p->GetFilePath() == own && own.IsExistence() == 1) {
        own.Delete();
        break;
      }
  }
  Clear();
}

// Chooses by what path is: a folder, a single document or a set file. Anything else gives 0.
// copyPath matters only for a single document.
int CBrushPatternParam::SetPatternFile(const UCFilePath &path, int keepLoaded, const UCFilePath &copyPath) {
  if (path.IsExistence() != 1) return 0;
  if (path.IsFolder() == 1) {
    std::vector<PATTERNFILEINFO> entries;
    ScanPatternFolder(path, entries, 0);
    // A folder is taken only if it lies below a pattern folder, since it could not be found again
    // from the preset otherwise.
    if (entries.empty() || !SetSetPath(path)) return 0;
    std::vector<UCFilePath> paths;
    for (const PATTERNFILEINFO &e : entries) paths.push_back(e.path);
    const int answer = LoadPatterns(paths, keepLoaded);
    UCFilePath p(path);
    UCString last;
    p.DivideSubPath(last);
    m_displayName = last;
    // Set after LoadPatterns, whose Clear resets it. ClearDeletingCopies then leaves the files
    // alone.
    m_fromSet = 1;
    return answer;
  }
  if (path.IsExtensionFile("brp")) {
    Clear();
    UCFilePath open = path;
    if (!copyPath.IsEmpty()) {
      UCString fileName;
      path.GetFileName(fileName);
      // Remembers which file of the set the copy came from. It has to follow Clear, which empties
      // it.
      m_sourceName = fileName;
      open = copyPath;
      open.ChangeExtension("brp");
      // With copyPath "presets/pen.pff" the document is copied to "presets/pen.brp" and opened
      // there. When that is already the source, nothing is copied.
      if (open != path) UCFilePath::CopyFileA(open, path, 0);
    }
    auto *pattern = new CBrushPattern;
    if (!pattern->OpenDocument(open)) {
      delete pattern;
      return 0;
    }
    m_patterns.push_back(pattern);
    if (keepLoaded == 1) m_patterns.front()->EnsureImageLoaded();
    m_keepLoaded = keepLoaded;
    m_displayName = "";
    return 1;
  }
  if (path.IsExtensionFile("pff")) {
    UCString name;
    std::vector<UCFilePath> paths;
    if (!ReadPatternSetFile(name, paths, path)) return 0;
    // The answer is not needed here: a set file outside the pattern folders still opens.
    SetSetPath(path);
    const int answer = LoadPatterns(paths, keepLoaded);
    if (name.IsEmpty()) baseName(path, name);
    m_displayName = name;
    m_fromSet = 1;
    return answer;
  }
  return 0;
}

// Answers 0 only when something throws. A preset whose pattern cannot be opened still loads, with
// no documents.
int CBrushPatternParam::Load(UCPreferenceFile &file) {
  // Declared outside the try so that the catch can free a document not yet handed to m_patterns.
  CBrushPattern *opening = nullptr;
  try {
    // A missing key or a value above 3 falls back to one pattern, so 7 becomes 0 here, where
    // CorrectWrongValue would make it 3.
    if (!file.GetPreferenceFile("PatternControl", m_mode) || m_mode > 3) m_mode = 0;
    m_installed = 0;
    m_displayName = "";
    m_setPath = "";
    int32_t count = 0;
    file.GetPreferenceFile("PatternDataCount", count);
    // Save writes -1 while m_packWriting is set; such a preset names no pattern or set, so reading
    // stops here.
    if (count < 0) return 1;
    UCString text;
    if (file.GetPreferenceFile("PatternSetPath", text)) {
      m_setPath = text;
    } else if (file.GetPreferenceFile("PatternSetInstallPath", text)) {
      m_setPath = text;
      m_installed = 1;
    }
    if (!m_setPath.IsEmpty() && !safeRelative(m_setPath)) m_setPath = "";
    file.GetPreferenceFile("PatternOriginalFile", m_sourceName);
    if (m_mode != 0) {
      UCFilePath full;
      int32_t installed = 0;
      // SetPatternFile clears m_sourceName on its way, so it is kept here and put back when the
      // set cannot be opened and the single document is used instead.
      const UCString source = m_sourceName;
      if (GetSetFullPath(full, installed) && SetPatternFile(full, 0, file.GetFilePath())) return 1;
      m_sourceName = source;
    }
    m_mode = 0;
    opening = new CBrushPattern;
    char key[32];
    dataKey(key, 1);
    int opened = opening->LoadFromPreference(file, key);
    if (!opened) {
      // When the stored key leads nowhere, the copy beside the preset, with the same name and the
      // extension "brp", is tried.
      UCFilePath own = file.GetFilePath();
      own.ChangeExtension("brp");
      opened = own.IsExistence() == 1 && opening->OpenDocument(own);
    }
    if (opened)
      m_patterns.push_back(opening);
    else
      delete opening;
    // m_patterns owns the document now or it is deleted, so the catch must not free it again.
    opening = nullptr;
  } catch (...) {
    delete opening;
    return 0;
  }
  return 1;
}

void CBrushPatternParam::Save(UCPreferenceFile &file) {
  try {
    if (m_packWriting) {
      file.SetPreferenceFile("PatternDataCount", int32_t{-1});
      file.SetPreferenceFile("PatternControl", m_mode);
      return;
    }
    // Even for a whole set only the first document is stored; it is what Load falls back to when
    // the set is gone.
    const int32_t n = m_patterns.empty() ? 0 : 1;
    file.SetPreferenceFile("PatternDataCount", n);
    if (n == 1) {
      char key[32];
      dataKey(key, 1);
      m_patterns.front()->SaveToPreference(file, key);
    }
    file.SetPreferenceFile("PatternControl", m_mode);
    file.SetPreferenceFile(m_installed ? "PatternSetInstallPath" : "PatternSetPath",
                           static_cast<const char *>(m_setPath));
    file.SetPreferenceFile("PatternOriginalFile", static_cast<const char *>(m_sourceName));
  } catch (...) {
  }
}

// Does the work of Load from values already read, with null texts taken as empty. m_mode must be
// set beforehand, as it decides between the set and the one document. In mode 0 a document that
// does not open still gives 1.
int CBrushPatternParam::LoadFromRecord(const UCFilePath &patternPath, int32_t installed, const char *setPath,
                                       const UCFilePath &copyPath, const char *sourceName, const char *displayName) {
  try {
    m_installed = installed;
    m_setPath = setPath ? setPath : "";
    m_sourceName = sourceName ? sourceName : "";
    m_displayName = displayName ? displayName : "";
    if (m_mode != 0) {
      UCFilePath full;
      int32_t inInstalled = 0;
      return GetSetFullPath(full, inInstalled) && SetPatternFile(full, 0, copyPath) ? 1 : 0;
    }
    auto *pattern = new CBrushPattern;
    if (pattern->OpenDocument(patternPath))
      m_patterns.push_back(pattern);
    else
      delete pattern;
    return 1;
  } catch (...) {
    return 0;
  }
}
