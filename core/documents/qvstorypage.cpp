#include "core/documents/qvstorypage.h"

#include <algorithm>

#include "common/archive/ucarchive.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/time/uctime.h"
#include "core/documents/qvformerror.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorysection_p.h"
#include "core/layers/qvlayername.h"
#include "core/render/qvimageconvert.h"
#include "platform/ulw/ulfile.h"

namespace {

void ReadTm(UCArchive &ar, int32_t (&t)[9]) {
  // Stored order: seconds, minutes, hours, month, year, day of month, then the rest.
  ar >> t[0] >> t[1] >> t[2] >> t[4] >> t[5] >> t[3] >> t[6] >> t[7] >> t[8];
}

void WriteTm(UCArchive &ar, const int32_t (&t)[9]) {
  ar << t[0] << t[1] << t[2] << t[4] << t[5] << t[3] << t[6] << t[7] << t[8];
}

int64_t FileTime(const UCFilePath &path) {
  UCTime t;
  path.GetTime(t);
  return static_cast<LONG>(t);
}

}  // namespace

QVStoryLayer::QVStoryLayer() = default;

QVStoryLayer::QVStoryLayer(const UCFilePath &storyFolder, int createFolder) : m_blank(0), m_storyFolder(storyFolder) {
  if (createFolder) CreatePageFolder();
}

QVStoryLayer::QVStoryLayer(const QVStoryLayer &src) { CopyFields(src); }

QVStoryLayer &QVStoryLayer::operator=(const QVStoryLayer &src) {
  if (this != &src) {
    ClearThumbnail();
    CopyFields(src);
  }
  return *this;
}

QVStoryLayer::~QVStoryLayer() { ClearThumbnail(); }

void QVStoryLayer::CopyFields(const QVStoryLayer &src) {
  m_blank = src.m_blank;
  m_storyFolder = src.m_storyFolder;
  m_memo[0] = src.m_memo[0];
  m_memo[1] = src.m_memo[1];
  m_folderName = src.m_folderName;
  m_pageFileName = src.m_pageFileName;
  m_structure = src.m_structure;
  m_marks = src.m_marks;
  m_thumbnail = nullptr;
  m_thumbnailTime = 0;
  m_alignIndex = src.m_alignIndex;
  m_pageInfo = src.m_pageInfo;
  m_windows = src.m_windows;
  m_sourcePath = src.m_sourcePath;
  for (int i = 0; i < 2; ++i) m_sources[i] = src.m_sources[i];
}

// ---- paths ------------------------------------------------------------------------------------------

void QVStoryLayer::GetPageFolderName(UCString &out) {
  if (m_folderName.GetLength() == 0 && !m_storyFolder.IsEmpty()) {
    UCFilePath next;
    next.GetSequencialFilePath(m_storyFolder, 4, nullptr, "page");
    next.GetFileName(m_folderName);
  }
  out = m_folderName;
}

void QVStoryLayer::SetPageFolderName(const char *name) {
  m_folderName = name ? name : "";
  m_pageFileName = "";
}

void QVStoryLayer::SetStructure(int32_t structure) {
  m_structure = structure;
  m_pageInfo.SetStructure(structure, 1);
}

void QVStoryLayer::GetPageFolderPath(UCFilePath &out) {
  UCString name;
  GetPageFolderName(name);
  out = m_storyFolder;
  if (name.GetLength() > 0) out.CatSubPath(name.GetStr());
}

void QVStoryLayer::GetPageFilePath(UCFilePath &out) {
  out.Empty();
  UCFilePath folder;
  GetPageFolderPath(folder);
  if (m_blank || folder.IsEmpty() || !folder.IsFolder()) return;
  if (m_pageFileName.GetLength() == 0) {
    UCFilePath found;
    if (QVPageInfo::GetPageFileFromFolder(found, folder)) {
      found.GetFileName(m_pageFileName);
    } else {
      m_pageFileName = "page.qpg";
    }
  }
  out = folder;
  out.CatSubPath(m_pageFileName.GetStr());
}

void QVStoryLayer::GetThumbnailFilePath(UCFilePath &out) {
  UCFilePath page;
  GetPageFilePath(page);
  if (!page.IsEmpty()) {
    UCFilePath jpg(page);
    jpg.ChangeExtension("jpg");
    if (jpg.IsExistence()) {
      out = jpg;
      return;
    }
  }
  GetPageFolderPath(out);
  out.CatSubPath("page.jpg");
}

void QVStoryLayer::CreatePageFolder() {
  UCFilePath folder;
  GetPageFolderPath(folder);
  folder.CreateFolder();
}

int QVStoryLayer::IsExistencePage() {
  if (m_blank) return 0;
  UCFilePath page;
  GetPageFilePath(page);
  return !page.IsEmpty() && page.IsExistence();
}

int QVStoryLayer::IsPageFolderLocking() {
  UCFilePath folder;
  GetPageFolderPath(folder);
  return folder.IsFileLocking();
}

// ---- pages ------------------------------------------------------------------------------------------

int QVStoryLayer::CreatePage() {
  UCFilePath page;
  GetPageFilePath(page);
  if (page.IsEmpty()) {
    UCFilePath folder;
    GetPageFolderPath(folder);
    if (folder.IsEmpty() || folder.IsExistence()) return 0;
    folder.CreateFolder();
    if (!folder.IsExistence()) return 0;
    GetPageFilePath(page);
    if (page.IsEmpty()) return 0;
  }
  if (page.IsExistence()) return 0;
  QVPageDocument doc;
  doc.ShowProgress(0);
  doc.CreateNewPage(m_pageInfo, 1);
  doc.SetDocumentFilePath(page);
  doc.OnSaveDocument(nullptr);
  return 1;
}

int QVStoryLayer::DeletePage(int toRecycleBin) {
  if (m_blank) return 0;
  try {
    const int pageExists = IsExistencePage();
    UCFilePath folder;
    GetPageFolderPath(folder);
    if (folder.IsExistence()) folder.SafeDelete(toRecycleBin && pageExists);
  } catch (const UCException &) {
    return -1;
  }
  return 1;
}

int QVStoryLayer::ClearPage(int toRecycleBin) {
  if (m_blank) return 0;
  try {
    UCFilePath old;
    GetPageFolderPath(old);
    const int pageExists = IsExistencePage();
    m_folderName = "";
    m_pageFileName = "";
    UCFilePath fresh;
    // Chosen while the old folder still holds its number.
    GetPageFolderPath(fresh);
    if (old.IsExistence()) old.SafeDelete(toRecycleBin && pageExists);
    fresh.CreateFolder();
    ClearThumbnail();
  } catch (const UCException &) {
    return -1;
  }
  return 1;
}

void QVStoryLayer::CopyPageTemplateFolder(const UCFilePath &templateFolder) {
  UCFilePath folder;
  GetPageFolderPath(folder);
  if (!folder.IsExistence()) folder.CreateFolder();
  UCFindFile find;
  std::vector<UCFilePath> entries;
  for (int more = find.First(templateFolder); more; more = find.Next()) {
    if (find.IsHidden() || find.IsParentFolder()) continue;
    entries.push_back(find.GetFilePath());
  }
  find.Close();
  for (const UCFilePath &entry : entries) {
    UCString name;
    entry.GetFileName(name);
    UCFilePath target(folder);
    target.CatSubPath(name.GetStr());
    if (entry.IsFolder()) {
      UCFilePath::CopyFolder(target, entry, 0);
    } else {
      UCFilePath::CopyFileA(target, entry, 0);
    }
  }
  m_pageFileName = "";
  if (!IsExistencePage()) return;
  UCFilePath page;
  GetPageFilePath(page);
  uint16_t version = 0;
  {
    UCArchiveFile ar(UCARCHIVE_LOAD | (QVDocument::GetEndianModeStatic(1) == 8 ? UCARCHIVE_BIGENDIAN
                                                                                 : UCARCHIVE_LITTLEENDIAN),
                     UCARCHIVE_CACHESIZE);
    ar.FileOpen(page, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
    qvReadStoredForm([&] { version = QVDocument::ReadVersionInfoStatic(ar, QVPAGE_FILE_TYPE, QVPAGE_VERSION); });
    ar.FileClose();
  }
  if (version < 0x500) {
    QVPageDocument doc;
    doc.ShowProgress(0);
    doc.OnOpenDocument(page);
    doc.OnSaveDocument(nullptr);
  }
  QVPageDocument::ReadPageInfo(m_pageInfo, page);
  m_pageInfo.SetStructure(m_structure, 1);
}

void QVStoryLayer::SetPageInfo(const QVPageInfo &info) {
  m_pageInfo = info;
  m_pageInfo.SetStructure(m_structure, 1);
}

void QVStoryLayer::ChangePageInfo(const QVPageInfo &info) {
  if (m_blank) return;
  if (info.GetBaseResolution() != m_pageInfo.GetBaseResolution()) ClearPage(0);
  SetPageInfo(info);
  if (IsExistencePage()) {
    UCFilePath page;
    GetPageFilePath(page);
    QVPageDocument::WritePageInfo(m_pageInfo, page);
  }
}

// ---- thumbnails -------------------------------------------------------------------------------------

void QVStoryLayer::SetThumbnail(UCVOffscreen *image) {
  if (m_thumbnail != image) delete m_thumbnail;
  m_thumbnail = image;
  UCFilePath path;
  GetThumbnailFilePath(path);
  m_thumbnailTime = path.IsExistence() ? FileTime(path) : 0;
}

void QVStoryLayer::ClearThumbnail() {
  delete m_thumbnail;
  m_thumbnail = nullptr;
  m_thumbnailTime = 0;
}

UCVOffscreen *QVStoryLayer::LoadThumbnail(IUCAbort *abort) {
  UCFilePath path;
  GetThumbnailFilePath(path);
  if (!path.IsExistence()) return nullptr;
  try {
    return qvJPEGToOffscreen(path, 0, abort);
  } catch (const UCException &) {
    return nullptr;
  }
}

int QVStoryLayer::CheckRefreshThumbnail() {
  if (m_blank) return 0;
  UCFilePath path;
  GetThumbnailFilePath(path);
  if (!path.IsExistence()) return 0;
  return FileTime(path) != m_thumbnailTime;
}

// ---- windows ----------------------------------------------------------------------------------------

void QVStoryLayer::AddDisplayWindow(HWND window) {
  if (std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void QVStoryLayer::RemoveDisplayWindow(HWND window) {
  auto it = std::find(m_windows.begin(), m_windows.end(), window);
  if (it != m_windows.end()) m_windows.erase(it);
}

int QVStoryLayer::IsDisplay(HWND window) const {
  if (!window) return !m_windows.empty();
  return std::find(m_windows.begin(), m_windows.end(), window) != m_windows.end();
}

// ---- archive form -----------------------------------------------------------------------------------

void QVStoryLayer::Serialize(UCArchive &ar) {
  if (ar.IsLoading()) {
    Read(ar);
  } else {
    Write(ar);
  }
}

void QVStoryLayer::Read(UCArchive &ar) {
  qvReadStoredForm([&] {
    ar.BeginSection();
    const uint32_t start = ar.GetPosition();
    int32_t blank = 0, structure = 1, alignIndex = 0;
    UCString folderName, memo0, memo1;
    ar >> blank >> folderName >> memo0 >> memo1 >> structure;
    // The name decides which folder later operations delete or rename.
    if (!blank && !qvIsPlainLayerName(folderName)) ucThrowError(UC_ERR_FILE_FORMAT);
    if (blank && folderName.GetLength() > 0 && !qvIsPlainLayerName(folderName)) ucThrowError(UC_ERR_FILE_FORMAT);
    if (ar.GetRemainingSectionSize() > 0) ar >> alignIndex;
    QVPageInfo info(m_pageInfo);
    if (ar.GetRemainingSectionSize() > 0) {
      if (blank) {
        ar.BeginSection();
        ar.EndSection();
      } else {
        info.Serialize(ar);
      }
    }
    // The entry's structure reshapes the geometry; one left without a page could not be read back.
    if (!blank) {
      QVPageInfo shaped(info);
      if (shaped.GetStructure() != structure) shaped.SetStructure(structure, 1);
      if (!shaped.IsSound()) ucThrowError(UC_ERR_FILE_FORMAT);
    }
    UCFilePath sourcePath;
    XMLORGFILEINFO sources[2];
    if (ar.GetRemainingSectionSize() > 0) {
      UCString text;
      ar >> text;
      sourcePath = text;
      int32_t count = 0;
      ar >> count;
      // Only two records are kept; further ones are left to the section end.
      for (int32_t i = 0; i < count && i < 2; ++i) {
        XMLORGFILEINFO &s = sources[i];
        UCString absolute, relative;
        ar >> absolute >> relative >> s.length;
        s.absolutePath = absolute;
        s.relativePath = relative;
        ReadTm(ar, s.created);
        ReadTm(ar, s.modified);
        ar >> s.noUpdate;
      }
    }
    qvEndStorySection(ar, start);

    m_blank = blank;
    m_folderName = folderName;
    m_pageFileName = "";
    m_memo[0] = memo0;
    m_memo[1] = memo1;
    m_structure = structure;
    m_alignIndex = alignIndex;
    m_pageInfo = info;
    m_sourcePath = sourcePath;
    for (int i = 0; i < 2; ++i) m_sources[i] = sources[i];
  });
  if (!m_blank && IsExistencePage()) {
    UCFilePath page;
    GetPageFilePath(page);
    try {
      QVPageInfo fromFile(m_pageInfo);
      QVPageDocument::ReadPageInfo(fromFile, page);
      m_pageInfo = fromFile;
    } catch (const UCException &) {
      // The stored geometry stays.
    }
  }
  if (m_pageInfo.GetStructure() != m_structure) m_pageInfo.SetStructure(m_structure, 1);
}

void QVStoryLayer::Write(UCArchive &ar) {
  ar.BeginSection();
  ar << m_blank << m_folderName << m_memo[0] << m_memo[1] << m_structure << m_alignIndex;
  if (m_blank) {
    ar.BeginSection();
    ar.EndSection();
  } else {
    m_pageInfo.Serialize(ar);
  }
  ar << UCString(static_cast<const char *>(m_sourcePath)) << int32_t(2);
  for (const XMLORGFILEINFO &s : m_sources) {
    ar << UCString(static_cast<const char *>(s.absolutePath)) << UCString(static_cast<const char *>(s.relativePath))
       << s.length;
    WriteTm(ar, s.created);
    WriteTm(ar, s.modified);
    ar << s.noUpdate;
  }
  ar.EndSection();
}
