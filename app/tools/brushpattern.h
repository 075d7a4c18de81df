// Brush tip documents (".brp": a name, a bit depth and a 64 x 64 picture of the tip) and what the brush
// lists ask of them: a scan of a set's folder, the user's set folder, the head kinds' names and the set
// menu.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "common/document/ucdocument.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/win/windows.h"

class UCGdi;
class UCArchive;
class UCImagePattern;
class UCVOffscreen;
class UCPreferenceFile;

// A pattern document: a thumbnail, a name and the pattern image, each in its own section. Opening
// reads only the name, where the two images lie and the image's depth; the images are read from the
// file when needed.
class CBrushPattern : public UCDocument {
 public:
  static constexpr int kSide = 64;

  CBrushPattern();
  ~CBrushPattern() override;
  CBrushPattern(const CBrushPattern &) = delete;
  CBrushPattern &operator=(const CBrushPattern &) = delete;

  void Serialize(UCArchive &ar) override;
  void CopyMembers(const UCDocument &src) override;

  void Clear();
  // Raises the file's error for a document that cannot be read; the document is then empty.
  void Open(const UCFilePath &path);
  // The image is read first, so the document can be written over its own file; the old file stays
  // until the new one is complete.
  void Save(const UCFilePath &path);

  const UCString &GetName() const { return m_name; }
  void SetName(const char *name) { m_name = name ? name : ""; }
  int32_t GetBitDepth() const { return m_depth; }
  void SetBitDepth(int32_t bits) { m_depth = bits; }
  // A new pattern drawn as kSide x kSide coverage values (rows top-down, 255 full ink); Changed makes
  // the image from them.
  uint8_t *GetCoverage() {
    if (m_coverage.empty()) m_coverage.assign(kSide * kSide, 0);
    return m_coverage.data();
  }
  void Changed();

  int LoadThumbnail();
  UCVOffscreen *GetThumbnail() const { return m_thumbnail; }
  int LoadImage();
  int EnsureImageLoaded();
  void ReleaseImage();
  // 1 when the thumbnail was drawn into the rectangle (flag 0 only); background fills the rest.
  int DrawThumbnail(UCGdi *gdi, int x, int y, int width, int height, COLORREF background, int flag);
  // The stamp; without its image until EnsureImageLoaded.
  UCImagePattern *GetImagePattern();

  // 0 when the file cannot be read as a pattern document; the document is then empty.
  int OpenDocument(const UCFilePath &path);
  UCFilePath GetFilePath() const {
    UCFilePath path;
    GetDocumentFilePath(path);
    return path;
  }
  CBrushPattern &Assign(const CBrushPattern &other);
  // The key holds a path relative to the preference file's folder.
  int LoadFromPreference(UCPreferenceFile &file, const char *key);
  // Copies the document beside the preference file under its name, unless it lies there already.
  void SaveToPreference(UCPreferenceFile &file, const char *key);

  int32_t m_thumbnailPos = 0, m_thumbnailSize = 0;
  int32_t m_imagePos = 0, m_imageSize = 0;

 private:
  void ReadContents(UCArchive &ar);
  void WriteContents(UCArchive &ar);
  UCVOffscreen *ReadSection(int32_t pos, int32_t size);

  std::unique_ptr<UCImagePattern> m_image;
  UCString m_name;
  int32_t m_depth = 0;
  UCVOffscreen *m_thumbnail = nullptr;
  std::vector<uint8_t> m_coverage;
};

// One pattern of a list: kinds 0 circle, 1 rectangle, 2 polygon (built in, no path), 3 a pattern file.
struct PATTERNFILEINFO {
  int32_t kind = 0;
  UCString name;
  int32_t bitDepth = 0;
  UCFilePath path;
};

using CPatternFileInfoArray = std::vector<PATTERNFILEINFO>;
// Every "brp" file of the folder (and below it when recursive), also one that cannot be read (with an
// empty name and depth 0), in file name order without regard to case. 0 when the walk failed.
int EnumPatternFiles(const UCFilePath &folder, CPatternFileInfoArray &entries, int recursive);
// 1 when a's file name does not come after b's.
int ComparePatternFileNames(const PATTERNFILEINFO &a, const PATTERNFILEINFO &b);
// The same without the documents that cannot be read. false when the folder cannot be listed.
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
