// The pattern selection of a brush tip: which pattern document or which set a pattern brush draws
// with, its preset keys, and the opened documents it owns.
#pragma once

#include <cstdint>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

class CBrushPattern;
class UCPreferenceFile;

inline constexpr int PATTERN_SET_MAX = 32;

// 0 for a missing or empty key, and for a stored path that is absolute or climbs out with "..": a
// preset or set file names only files below its own folder.
int ReadPatternPathKey(UCPreferenceFile &file, UCFilePath &out, const char *key);
void WritePatternPathKey(UCPreferenceFile &file, const UCFilePath &path, const char *key);

class CBrushPatternParam {
 public:
  CBrushPatternParam();
  virtual ~CBrushPatternParam();
  CBrushPatternParam(const CBrushPatternParam &) = delete;
  CBrushPatternParam &operator=(const CBrushPatternParam &) = delete;

  virtual int CorrectWrongValue();
  virtual int Load(UCPreferenceFile &file);
  virtual void Save(UCPreferenceFile &file);
  virtual void SetDefault();
  virtual void CopyFrom(const CBrushPatternParam &other);

  void Clear();
  int GetCount() const { return static_cast<int>(m_patterns.size()); }
  CBrushPattern *GetAt(int index) const {
    return index >= 0 && index < GetCount() ? m_patterns[static_cast<size_t>(index)] : nullptr;
  }
  int GetSetFullPath(UCFilePath &out, int32_t &installed) const;
  int SetSetPath(const UCFilePath &fullPath);
  void GetPatternName(UCString &out) const;
  void GetSourcePatternPath(UCFilePath &out) const;
  void ReleaseImages();
  int LoadImages();
  int LoadPatterns(const std::vector<UCFilePath> &paths, int keepLoaded);
  // Deletes only the preset's own copy of its pattern, never a file a set owns.
  void ClearDeletingCopies(const UCFilePath &presetPath);
  int SetPatternFile(const UCFilePath &path, int keepLoaded, const UCFilePath &copyPath);
  int LoadFromRecord(const UCFilePath &patternPath, int32_t installed, const char *setPath, const UCFilePath &copyPath,
                     const char *sourceName, const char *displayName);

  int32_t m_mode = 0;  // 0 one pattern; 1-3 the whole set in turn, back and forth, at random
  UCString m_setPath;
  UCString m_sourceName;
  UCString m_displayName;
  int32_t m_fromSet = 0;
  int32_t m_installed = 0;
  int32_t m_keepLoaded = 0;
  int32_t m_packWriting = 0;

 private:
  std::vector<CBrushPattern *> m_patterns;
};
