/*
 * Reads, writes and lists brush tip documents. Opening goes through Serialize to ReadContents,
 * which notes where the thumbnail and the picture lie and leaves the pixels in the file;
 * ReadSection later opens the file again at those positions for LoadThumbnail and LoadImage. The
 * positions therefore belong to the file that GetFilePath names, and that file must still be there
 * when a picture is wanted. The folder functions open one document for each pattern file they
 * list, and the preference functions store a path to a copy of the document.
 */
#include "app/tools/brushpattern.h"

#include <algorithm>
#include <cstring>

#include "app/shell/baseapp.h"
#include "app/tools/brushpatternparam.h"
#include "common/pref/ucpreferencefile.h"
#include "app/shell/userenvironment.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/bitmap/ucbitmap.h"
#include "common/brush/ucpattern.h"
#include "common/file/ucfindfile.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {
constexpr int kPixels = CBrushPattern::kSide * CBrushPattern::kSide;
constexpr uint32_t kFileBuffer = 512000;
}  // namespace

CBrushPattern::CBrushPattern() : UCDocument(0, 0, 0x100), m_image(std::make_unique<UCImagePattern>()) {}

CBrushPattern::~CBrushPattern() { Clear(); }

// m_thumbnail is a raw pointer owned here, so it is deleted and nulled. The pattern object in
// m_image is emptied but kept, so pointers from GetImagePattern stay good and the other methods
// can use m_image without a null check.
void CBrushPattern::Clear() {
  m_name = "";
  m_thumbnailPos = m_thumbnailSize = m_imagePos = m_imageSize = 0;
  m_depth = 0;
  if (m_thumbnail) UCVOffscreen::DeleteOffscreen(m_thumbnail);
  m_thumbnail = nullptr;
  m_image->Cleanup();
}

// src has to be a CBrushPattern, since the cast is not checked. Pictures are not copied, just
// their places in the file. Clear runs before the fields are read, so copying an object onto
// itself would lose its name; Assign tests for that.
void CBrushPattern::CopyMembers(const UCDocument &src) {
  const auto &o = static_cast<const CBrushPattern &>(src);
  Clear();
  m_name = o.m_name;
  m_thumbnailPos = o.m_thumbnailPos;
  m_thumbnailSize = o.m_thumbnailSize;
  m_imagePos = o.m_imagePos;
  m_imageSize = o.m_imageSize;
  m_depth = o.m_depth;
  UCDocument::CopyMembers(src);
}

CBrushPattern &CBrushPattern::Assign(const CBrushPattern &other) {
  if (&other != this) CopyMembers(other);
  return *this;
}

void CBrushPattern::Serialize(UCArchive &ar) {
  if (ar.IsLoading())
    ReadContents(ar);
  else
    WriteContents(ar);
}

void CBrushPattern::ReadContents(UCArchive &ar) {
  Clear();
  ReadVersionInfo(ar);
  // The sections have a fixed order: thumbnail, name, picture. The position is taken inside the
  // section, so ReadSection can seek straight to the image data, and EndSection is relied on to
  // step over what was not read.
  ar.BeginSection();
  m_thumbnailPos = static_cast<int32_t>(ar.GetPosition());
  m_thumbnailSize = static_cast<int32_t>(ar.GetSectionSize());
  ar.EndSection();
  ar.BeginSection();
  ar >> m_name;
  ar.EndSection();
  ar.BeginSection();
  m_imagePos = static_cast<int32_t>(ar.GetPosition());
  m_imageSize = static_cast<int32_t>(ar.GetSectionSize());
  ar.EndSection();
  // The header is read by going back into the last section, so the end is kept and restored; a
  // caller that reads on would otherwise start in the middle of the picture. If the header cannot
  // be read, the document still opens with its name and depth 0.
  const uint32_t end = ar.GetPosition();
  ar.Seek(m_imagePos, 0);
  int width = 0, height = 0, bits = 0;
  double resolution = 0;
  try {
    m_depth = UCVOffscreen::ReadHeader(&width, &height, &bits, &resolution, ar) ? bits : 0;
  } catch (...) {
    m_depth = 0;
  }
  ar.Seek(static_cast<int32_t>(end), 0);
}

void CBrushPattern::WriteContents(UCArchive &ar) {
  WriteVersionInfo(ar);
  UCVOffscreen *image = m_image->GetPatternOffscreen();
  if (!image) ucThrowError(UC_ERR_FILE_FORMAT);
  if (m_thumbnail) UCVOffscreen::DeleteOffscreen(m_thumbnail);
  m_thumbnail = m_image->CreateThumbnail();
  ar.BeginSection();
  if (m_thumbnail) UCVOffscreen::Write(ar, m_thumbnail, 1);
  ar.EndSection();
  // String 15543 is also the name LoadBrushHeadTypeName gives kind 3 (15540 + 3).
  if (m_name.IsEmpty()) m_name.LoadStringA(15543);
  ar.BeginSection();
  ar << m_name;
  ar.EndSection();
  ar.BeginSection();
  UCVOffscreen::Write(ar, image, 1);
  ar.EndSection();
  m_depth = image->GetBitCount();
}

void CBrushPattern::Open(const UCFilePath &path) {
  UCFilePath p(path);
  try {
    OnOpenDocument(p);
  } catch (...) {
    Clear();
    throw;
  }
}

int CBrushPattern::OpenDocument(const UCFilePath &path) {
  try {
    Open(path);
  } catch (...) {
    return 0;
  }
  return 1;
}

void CBrushPattern::Save(const UCFilePath &path) {
  // The picture in memory comes first, then the one in the file, then one drawn from the coverage
  // values. When new values are drawn while a picture exists, the caller has to call Changed
  // itself, or the old picture is saved.
  if (!m_image->GetPatternOffscreen() && !LoadImage()) Changed();
  UCFilePath p(path);
  OnSaveDocument(&p);
}

void CBrushPattern::Changed() {
  if (m_coverage.empty()) m_coverage.assign(kPixels, 0);
  // Depths 1, 24 and 32 are kept; others, such as the 0 of a new pattern, become 8. The coverage
  // itself has one byte per pixel whatever the target depth.
  const int bits = m_depth == 1 || m_depth == 24 || m_depth == 32 ? m_depth : 8;
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(bits);
  try {
    image->Create(ucGetVirtualMemory(), kSide, kSide, 150.0);
    image->CopyBitmap(0, 0, kSide, kSide, m_coverage.data(), 8, kSide, 0, 0, 0, 0, 0, 0, kSide, kSide,
                      UCVOffscreen::CHANGE_RESOLUTION_BOX);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    throw;
  }
  m_image->SetPatternOffscreen(image);
  m_depth = bits;
}

UCVOffscreen *CBrushPattern::ReadSection(int32_t pos, int32_t size) {
  const UCFilePath path = GetFilePath();
  // Positions are 0 in a document that was not opened; a real section cannot lie at 0 because the
  // version information comes first.
  if (path.IsEmpty() || pos <= 0 || size <= 0) return nullptr;
  UCVOffscreen *image = nullptr;
  try {
    // The byte order has to match the document's, as this archive starts in the middle of the file
    // and does not read the version information.
    UCArchiveFile ar(UCARCHIVE_LOAD | (GetEndianMode(1) == 8 ? UCARCHIVE_BIGENDIAN : UCARCHIVE_LITTLEENDIAN),
                     kFileBuffer);
    ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    ar.Seek(pos, 0);
    image = UCVOffscreen::Read(ar, nullptr);
    ar.FileClose();
  } catch (...) {
    if (image) UCVOffscreen::DeleteOffscreen(image);
    return nullptr;
  }
  return image;
}

int CBrushPattern::LoadThumbnail() {
  UCVOffscreen *read = ReadSection(m_thumbnailPos, m_thumbnailSize);
  if (!read) return 0;
  // The old thumbnail goes only after the new one was read, so a failed read keeps it. LoadImage
  // differs: it drops its picture before reading.
  if (m_thumbnail) UCVOffscreen::DeleteOffscreen(m_thumbnail);
  m_thumbnail = read;
  return 1;
}

int CBrushPattern::LoadImage() {
  if (GetFilePath().IsEmpty() || m_imagePos <= 0 || m_imageSize <= 0) return 0;
  m_image->Cleanup();
  UCVOffscreen *read = ReadSection(m_imagePos, m_imageSize);
  if (!read) return 0;
  m_image->SetPatternOffscreen(read);
  return 1;
}

int CBrushPattern::EnsureImageLoaded() { return m_image->GetPatternOffscreen() ? 1 : LoadImage(); }

void CBrushPattern::ReleaseImage() { m_image->Cleanup(); }

UCImagePattern *CBrushPattern::GetImagePattern() { return m_image.get(); }

int CBrushPattern::DrawThumbnail(UCGdi *gdi, int x, int y, int width, int height, COLORREF, int flag) {
  LoadThumbnail();
  int drawn = 0;
  if (gdi && flag == 0 && m_thumbnail && width > 0 && height > 0) {
    QVBitmap::DrawOffscreenToGDI(gdi, x, y, width, height, m_thumbnail, 0, 0, kSide, kSide, 1);
    drawn = 1;
  }
  if (m_thumbnail) UCVOffscreen::DeleteOffscreen(m_thumbnail);
  m_thumbnail = nullptr;
  return drawn;
}

namespace {
// Folder entries in name order, so listings do not depend on the disk's order.
void folderEntries(const UCFilePath &folder, std::vector<UCFilePath> &files, std::vector<UCFilePath> &folders) {
  UCFindFile find;
  if (!find.First(folder)) ucThrowError(ERROR_PATH_NOT_FOUND);
  try {
    do {
      // Without this a recursive listing would climb out of the folder. continue jumps to the
      // while condition, so Next is still called.
      if (find.IsParentFolder()) continue;
      (find.IsFolder() ? folders : files).push_back(find.GetFilePath());
    } while (find.Next());
  } catch (...) {
    find.Close();
    throw;
  }
  find.Close();
  const auto byName = [](const UCFilePath &a, const UCFilePath &b) { return std::strcmp(a, b) < 0; };
  std::sort(files.begin(), files.end(), byName);
  std::sort(folders.begin(), folders.end(), byName);
}

void listPatternFiles(const UCFilePath &folder, CPatternFileInfoArray &entries, int recursive) {
  std::vector<UCFilePath> files, folders;
  folderEntries(folder, files, folders);
  for (const UCFilePath &file : files) {
    if (!file.IsExtensionFile("brp")) continue;
    CBrushPattern pattern;
    PATTERNFILEINFO info;
    info.kind = 3;
    // A file that fails to open keeps the empty name and depth 0 and is still listed;
    // ScanPatternFolder uses the 0 to leave it out.
    if (pattern.OpenDocument(file)) {
      info.name = pattern.GetName();
      info.bitDepth = pattern.GetBitDepth();
    }
    info.path = file;
    entries.push_back(info);
  }
  if (recursive)
    for (const UCFilePath &sub : folders) listPatternFiles(sub, entries, recursive);
}
}  // namespace

int ComparePatternFileNames(const PATTERNFILEINFO &a, const PATTERNFILEINFO &b) {
  UCString nameA, nameB;
  a.path.GetFileName(nameA);
  b.path.GetFileName(nameB);
  // Equal names give 1, so this is no strict ordering and does not fit std::sort; EnumPatternFiles
  // has its own comparison for that.
  return nameA.CompareNoCase(nameB) <= 0 ? 1 : 0;
}

int EnumPatternFiles(const UCFilePath &folder, CPatternFileInfoArray &entries, int recursive) {
  // Entries the caller already had stay in place; only those added here are sorted. After a failed
  // walk the ones found so far remain, sorted, and the answer is 0.
  const size_t first = entries.size();
  int answer = 1;
  try {
    listPatternFiles(folder, entries, recursive);
  } catch (...) {
    answer = 0;
  }
  std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end(),
                   [](const PATTERNFILEINFO &a, const PATTERNFILEINFO &b) {
                     UCString nameA, nameB;
                     a.path.GetFileName(nameA);
                     b.path.GetFileName(nameB);
                     return nameA.CompareNoCase(nameB) < 0;
                   });
  return answer;
}

bool ScanPatternFolder(const UCFilePath &folder, std::vector<PATTERNFILEINFO> &entries, int recursive) {
  CPatternFileInfoArray listed;
  const int answer = EnumPatternFiles(folder, listed, recursive);
  for (const PATTERNFILEINFO &info : listed)
    if (info.bitDepth != 0) entries.push_back(info);  // a document that cannot be read is no pattern
  return answer != 0;
}

namespace {
UCString &testFolder() {
  static UCString folder;
  return folder;
}
UCString &testInstalledFolder() {
  static UCString folder;
  return folder;
}
}  // namespace

int CBrushPattern::LoadFromPreference(UCPreferenceFile &file, const char *key) {
  UCFilePath path;
  if (!ReadPatternPathKey(file, path, key) || !path.IsExtensionFile("brp") || path.IsExistence() != 1) return 0;
  return OpenDocument(path);
}

void CBrushPattern::SaveToPreference(UCPreferenceFile &file, const char *key) {
  const UCFilePath path = GetFilePath();
  if (path.IsEmpty() || !path.IsExtensionFile("brp") || path.IsExistence() != 1) {
    file.SetPreferenceFile(key, "");
    return;
  }
  UCFilePath target = file.GetFilePath();
  target.ChangeExtension("brp");
  // For a preference file p0.pff the target is p0.brp. The file on disk is copied, so changes not
  // yet saved are not in it. When both paths are equal the copy is skipped.
  if (target != path) UCFilePath::CopyFileA(target, path, 0);
  WritePatternPathKey(file, target, key);
}

void SetInstalledBrushPatternFolderForTests(const char *folder) { testInstalledFolder() = folder ? folder : ""; }

bool GetUserBrushPatternFolder(UCFilePath &out) {
  if (!testFolder().IsEmpty()) {
    out = testFolder();
    return true;
  }
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment) return false;
  environment->GetUserDataPath(out, UE_BRUSHPATTERN, 1);
  return !out.IsEmpty();
}

bool GetInstalledBrushPatternFolder(UCFilePath &out) {
  if (!testInstalledFolder().IsEmpty()) {
    out = testInstalledFolder();
    return true;
  }
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  if (!environment) return false;
  environment->GetSystemDataPath(out, UE_BRUSHPATTERN);
  return !out.IsEmpty();
}


void SetUserBrushPatternFolderForTests(const char *folder) { testFolder() = folder ? folder : ""; }

bool GetUserBrushPatternSubFolder(UCFilePath &out) {
  UCFilePath root;
  if (!testFolder().IsEmpty()) {
    root = testFolder();
  } else {
    CBaseApp *app = GetApp();
    CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
    if (!environment) return false;
    environment->GetUserDataPath(root, UE_BRUSHPATTERN, 0);
  }
  if (root.IsEmpty()) return false;
  UCString name;
  name.LoadStringA(4790);
  root.CatSubPath(name);
  out = root;
  return true;
}

bool LoadBrushHeadTypeName(UCString &text, int kind) {
  if (kind < 0 || kind > 3) return false;
  text.LoadStringA(static_cast<unsigned>(15540 + kind));
  return true;
}

int TrackStringMenu(UINT flags, POINT screen, HWND owner, int, const std::vector<UCString> &texts, int checked) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (size_t i = 0; i < texts.size(); ++i) {
    UINT itemFlags = MF_STRING;
    if (static_cast<int>(i) == checked) itemFlags |= MF_CHECKED;
    AppendMenuA(menu, itemFlags, STRINGMENU_FIRST_ID + i, texts[i]);
  }
  const int chosen = TrackPopupMenu(menu, flags | TPM_RETURNCMD | TPM_NONOTIFY, screen.x, screen.y, 0, owner,
                                    nullptr);
  DestroyMenu(menu);
  // TPM_RETURNCMD makes the call return the chosen id, or 0 when the menu is dismissed. The third
  // text has id 63002 and gives index 2; 0 is turned into -1.
  const int index = chosen - static_cast<int>(STRINGMENU_FIRST_ID);
  return chosen > 0 && index >= 0 && index < static_cast<int>(texts.size()) ? index : -1;
}
