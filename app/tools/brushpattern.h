// Brush tip documents (".brp": a name, a bit depth and a 64 x 64 picture of the tip) and what the brush
// lists ask of them: a scan of a set's folder, the user's set folder, the head kinds' names and the set
// menu.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCGdi;
class UCImagePattern;
class UCPreferenceFile;

class CBrushPattern {
 public:
  static constexpr int kSide = 64;

  CBrushPattern();
  ~CBrushPattern();
  CBrushPattern(const CBrushPattern &) = delete;
  CBrushPattern &operator=(const CBrushPattern &) = delete;

  // Raises the file's error, or 13 (not a tip document) for a damaged one; the pattern is then unchanged.
  void Open(const UCFilePath &path);
  // Replaces the file only once the new one is complete.
  void Save(const UCFilePath &path) const;

  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  int32_t GetBitDepth() const { return m_bitDepth; }
  void SetBitDepth(int32_t bits) { m_bitDepth = bits; }
  // kSide x kSide coverage values, rows top-down; 255 is full ink.
  uint8_t *GetCoverage() { return m_coverage.data(); }
  const uint8_t *GetCoverage() const { return m_coverage.data(); }
  void Changed();

  // The thumbnail stretched into the rectangle, in black over the background.
  void DrawThumbnail(UCGdi *gdi, int x, int y, int width, int height, COLORREF background, int reserved) const;
  // The tip as an image pattern, made on first use; owned by the document.
  UCImagePattern *GetImagePattern();

  // 0 when the file cannot be read as a pattern document; the document is then unchanged.
  int OpenDocument(const UCFilePath &path);
  const UCFilePath &GetFilePath() const { return m_path; }
  int EnsureImageLoaded() { return GetImagePattern() != nullptr; }
  void ReleaseImage() { Changed(); }
  CBrushPattern &Assign(const CBrushPattern &other);
  // The key holds a path relative to the preference file's folder.
  int LoadFromPreference(UCPreferenceFile &file, const char *key);
  // Copies the document beside the preference file under its name, unless it lies there already.
  void SaveToPreference(UCPreferenceFile &file, const char *key);

 private:
  UCString m_name;
  int32_t m_bitDepth = 8;
  std::vector<uint8_t> m_coverage;
  std::unique_ptr<UCImagePattern> m_image;
  UCFilePath m_path;
};

// One pattern of a list: kinds 0 circle, 1 rectangle, 2 polygon (built in, no path), 3 a pattern file.
struct PATTERNFILEINFO {
  int32_t kind = 0;
  UCString name;
  int32_t bitDepth = 0;
  UCFilePath path;
};

// The "brp" files of the folder (and below it when recursive) whose documents can be read, ordered by
// path; unreadable ones are skipped. false when the folder cannot be listed.
bool ScanPatternFolder(const UCFilePath &folder, std::vector<PATTERNFILEINFO> &entries, int recursive);
// The user's brush pattern folder joined with the name of the user's own set; false without one.
bool GetUserBrushPatternSubFolder(UCFilePath &out);
// The user's brush pattern folder in tests, which run without the program's folders (empty: none).
void SetUserBrushPatternFolderForTests(const char *folder);
// The installed brush pattern folder beside the program; false without one.
bool GetInstalledBrushPatternFolder(UCFilePath &out);
bool GetUserBrushPatternFolder(UCFilePath &out);
void SetInstalledBrushPatternFolderForTests(const char *folder);
// The name of a head kind 0-3; false for other kinds.
bool LoadBrushHeadTypeName(UCString &text, int kind);
// A popup menu of the texts (ids 63000 + index, the checked one checked when valid) tracked at the
// point; the chosen index, or -1.
int TrackStringMenu(UINT flags, POINT screen, HWND owner, int reserved, const std::vector<UCString> &texts,
                    int checked);
inline constexpr UINT STRINGMENU_FIRST_ID = 63000;
