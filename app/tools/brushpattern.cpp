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
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {
constexpr uint32_t kMagic = 0x50425651;  // "QVBP"
constexpr int32_t kVersion = 1;
constexpr int kPixels = CBrushPattern::kSide * CBrushPattern::kSide;
constexpr int kBadDocument = 13;

bool validDepth(int32_t bits) { return bits == 1 || bits == 8 || bits == 24 || bits == 32; }
}  // namespace

CBrushPattern::CBrushPattern() : m_coverage(kPixels, 0) {}
CBrushPattern::~CBrushPattern() = default;

void CBrushPattern::Changed() { m_image.reset(); }

void CBrushPattern::Open(const UCFilePath &path) {
  UCString name;
  int32_t bits = 0;
  std::vector<uint8_t> coverage(kPixels);
  {
    UCArchiveFile ar(UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileOpen(path, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    if (ar.GetLength() < 12) ucThrowError(kBadDocument);
    uint32_t magic = 0;
    int32_t version = 0;
    ar >> magic >> version;
    if (magic != kMagic || version != kVersion) ucThrowError(kBadDocument);
    ar >> name >> bits;
    if (!validDepth(bits)) ucThrowError(kBadDocument);
    if (ar.Read(coverage.data(), kPixels) != static_cast<uint32_t>(kPixels)) ucThrowError(kBadDocument);
    ar.FileClose();
  }
  m_name = name;
  m_bitDepth = bits;
  m_coverage.swap(coverage);
  Changed();
}

void CBrushPattern::Save(const UCFilePath &path) const {
  UCFilePath temp(path);
  if (!temp.MakeTempPath("brp", 1)) ucThrowError(static_cast<int>(ulGetLastError()));
  try {
    UCArchiveFile ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, UCARCHIVE_CACHESIZE);
    ar.FileCreate(temp, 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
    ar << kMagic << kVersion << m_name << m_bitDepth;
    ar.Write(m_coverage.data(), kPixels);
    ar.DoFlush();
    ar.FileClose();
    UCFileOperation::ReplaceFile(path, temp);
  } catch (...) {
    if (temp.IsExistence() == 1) temp.Delete();
    throw;
  }
}

void CBrushPattern::DrawThumbnail(UCGdi *gdi, int x, int y, int width, int height, COLORREF background,
                                  int) const {
  if (!gdi || width <= 0 || height <= 0) return;
  UCBitmap picture;
  picture.Create(nullptr, kSide, kSide, 24, 1);
  picture.Lock();
  BYTE *base = picture.GetBaseAddress();
  if (!base) {
    picture.Unlock();
    return;
  }
  const int stride = picture.GetRowBytes();
  const int r = GetRValue(background), g = GetGValue(background), b = GetBValue(background);
  for (int row = 0; row < kSide; ++row) {
    BYTE *line = base + (picture.IsTopDown() ? row : kSide - 1 - row) * stride;
    const uint8_t *ink = &m_coverage[static_cast<size_t>(row * kSide)];
    for (int col = 0; col < kSide; ++col) {
      const int keep = 255 - ink[col];
      line[col * 3] = static_cast<BYTE>(b * keep / 255);
      line[col * 3 + 1] = static_cast<BYTE>(g * keep / 255);
      line[col * 3 + 2] = static_cast<BYTE>(r * keep / 255);
    }
  }
  picture.Unlock();
  UCGdi *source = picture.GetGDI(nullptr);
  if (!source) return;
  SetStretchBltMode(*gdi, HALFTONE);
  StretchBlt(*gdi, x, y, width, height, *source, 0, 0, kSide, kSide, SRCCOPY);
  picture.ReleaseGDI(source);
}

UCImagePattern *CBrushPattern::GetImagePattern() {
  if (m_image) return m_image.get();
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(8);
  try {
    image->Create(ucGetVirtualMemory(), kSide, kSide, 150.0);
    image->CopyBitmap(0, 0, kSide, kSide, m_coverage.data(), 8, kSide, 0, 0, 0, 0, 0, 0, kSide, kSide,
                      UCVOffscreen::CHANGE_RESOLUTION_BOX);
  } catch (...) {
    UCVOffscreen::DeleteOffscreen(image);
    return nullptr;
  }
  m_image = std::make_unique<UCImagePattern>();
  m_image->SetPatternOffscreen(image);
  return m_image.get();
}

namespace {
void scanFolder(const UCFilePath &folder, std::vector<PATTERNFILEINFO> &entries, int recursive, bool &listed) {
  UCFindFile find;
  if (!find.First(folder)) {
    listed = false;
    return;
  }
  std::vector<UCFilePath> files, folders;
  do {
    if (find.IsParentFolder() || find.IsHidden()) continue;
    const UCFilePath &path = find.GetFilePath();
    if (find.IsFolder())
      folders.push_back(path);
    else if (path.IsExtensionFile("brp"))
      files.push_back(path);
  } while (find.Next());
  find.Close();
  const auto byPath = [](const UCFilePath &a, const UCFilePath &b) { return std::strcmp(a, b) < 0; };
  std::sort(files.begin(), files.end(), byPath);
  for (const UCFilePath &file : files) {
    CBrushPattern pattern;
    try {
      pattern.Open(file);
    } catch (const UCException &) {
      continue;  // not a tip document: not a pattern of the set
    }
    PATTERNFILEINFO info;
    info.kind = 3;
    info.name = pattern.GetName();
    info.bitDepth = pattern.GetBitDepth();
    info.path = file;
    entries.push_back(info);
  }
  if (!recursive) return;
  std::sort(folders.begin(), folders.end(), byPath);
  for (const UCFilePath &sub : folders) scanFolder(sub, entries, recursive, listed);
}

UCString &testFolder() {
  static UCString folder;
  return folder;
}
UCString &testInstalledFolder() {
  static UCString folder;
  return folder;
}
}  // namespace

int CBrushPattern::OpenDocument(const UCFilePath &path) {
  try {
    Open(path);
  } catch (...) {
    return 0;
  }
  m_path = path;
  return 1;
}

CBrushPattern &CBrushPattern::Assign(const CBrushPattern &other) {
  if (&other == this) return *this;
  m_name = other.m_name;
  m_bitDepth = other.m_bitDepth;
  m_coverage = other.m_coverage;
  m_path = other.m_path;
  Changed();
  return *this;
}

int CBrushPattern::LoadFromPreference(UCPreferenceFile &file, const char *key) {
  UCFilePath path;
  if (!ReadPatternPathKey(file, path, key) || !path.IsExtensionFile("brp") || path.IsExistence() != 1) return 0;
  return OpenDocument(path);
}

void CBrushPattern::SaveToPreference(UCPreferenceFile &file, const char *key) {
  if (m_path.IsEmpty() || !m_path.IsExtensionFile("brp") || m_path.IsExistence() != 1) {
    file.SetPreferenceFile(key, "");
    return;
  }
  UCFilePath target = file.GetFilePath();
  target.ChangeExtension("brp");
  if (target != m_path) {
    UCFilePath::CopyFileA(target, m_path, 0);
    m_path = target;
  }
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

bool ScanPatternFolder(const UCFilePath &folder, std::vector<PATTERNFILEINFO> &entries, int recursive) {
  bool listed = true;
  scanFolder(folder, entries, recursive, listed);
  return listed;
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
  const int index = chosen - static_cast<int>(STRINGMENU_FIRST_ID);
  return chosen > 0 && index >= 0 && index < static_cast<int>(texts.size()) ? index : -1;
}
