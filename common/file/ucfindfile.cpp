/*
 * Lists a folder through opendir and readdir and describes the entries in Win32 terms. First opens
 * a Search and keeps it behind the handle in m_Info; First and Next then both draw from TakeEntry,
 * which fills m_Info with the next entry that can be described. The getters only read that record,
 * so they show the entry last taken until Close clears it. The static functions apply the same
 * lookup to a record the caller holds, without any listing.
 */
#include "common/file/ucfindfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// The open search: "." and ".." are given first, then the folder's own entries.
struct Search {
  DIR *dir = nullptr;
  // 0 gives ".", 1 gives "..", and from 2 on the entries come from readdir.
  int phase = 0;
  std::string nativeFolder;
};

Search *SearchOf(HANDLE handle) {
  return handle == INVALID_HANDLE_VALUE ? nullptr : static_cast<Search *>(handle);
}

bool IsDotName(const char *name) { return std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0; }

// The constant is the number of seconds from 1601 to 1970. Second 0 of 1970 becomes
// 116444736000000000 ticks, stored as high 0x019DB1DE and low 0xD53E8000.
FILETIME FileTimeOf(int64_t seconds, uint32_t nanoseconds) {
  // 100 ns steps since 1601-01-01 UTC; earlier times have no form.
  int64_t ticks = (seconds + 11644473600LL) * 10000000LL + nanoseconds / 100;
  if (ticks < 0) ticks = 0;
  FILETIME ft;
  ft.dwLowDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) & 0xFFFFFFFFu);
  ft.dwHighDateTime = static_cast<DWORD>(static_cast<uint64_t>(ticks) >> 32);
  return ft;
}

// Attributes from the mode bits: read-only without any write bit, hidden by a leading dot.
bool FillFindData(const char *native, const char *name, UCFindData &data) {
  struct statx st;
  const unsigned mask = STATX_BASIC_STATS | STATX_BTIME;
  // The first call follows links, so a link is described by its target. The second one serves
  // links whose target is gone, which would otherwise drop out of the listing.
  if (statx(AT_FDCWD, native, 0, mask, &st) != 0 && statx(AT_FDCWD, native, AT_SYMLINK_NOFOLLOW, mask, &st) != 0)
    return false;
  // Zeroing first also ends cFileName, since strncpy below copies at most one byte less than the
  // buffer.
  std::memset(&data, 0, sizeof data);
  DWORD attributes = 0;
  if (S_ISDIR(st.stx_mode)) attributes |= UC_FILE_ATTRIBUTE_DIRECTORY;
  if ((st.stx_mode & 0222) == 0) attributes |= UC_FILE_ATTRIBUTE_READONLY;
  if (!IsDotName(name) && name[0] == '.') attributes |= UC_FILE_ATTRIBUTE_HIDDEN;
  // NORMAL stands only when no other attribute is set.
  data.dwFileAttributes = attributes ? attributes : static_cast<DWORD>(UC_FILE_ATTRIBUTE_NORMAL);
  // Not every file system records a birth time; the write time takes its place then.
  const statx_timestamp &born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
  data.ftCreationTime = FileTimeOf(born.tv_sec, born.tv_nsec);
  data.ftLastAccessTime = FileTimeOf(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  data.ftLastWriteTime = FileTimeOf(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  const uint64_t size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
  std::strncpy(data.cFileName, name, sizeof data.cFileName - 1);
  return true;
}

}  // namespace

UCFindFile::UCFindFile() {
  std::memset(&m_Info, 0, sizeof m_Info);
  m_Info.search = INVALID_HANDLE_VALUE;
}

// The search handle must not be shared: both destructors would close the same DIR and delete the
// same Search.
UCFindFile::UCFindFile(const UCFindFile &src)
    : m_Info(src.m_Info), m_FilePath(src.m_FilePath), m_ParentPath(src.m_ParentPath) {
  m_Info.search = INVALID_HANDLE_VALUE;
}

UCFindFile &UCFindFile::operator=(const UCFindFile &src) {
  if (this != &src) {
    Close();
    m_Info = src.m_Info;
    m_Info.search = INVALID_HANDLE_VALUE;
    m_FilePath = src.m_FilePath;
    m_ParentPath = src.m_ParentPath;
  }
  return *this;
}

UCFindFile::~UCFindFile() { Close(); }

// Drops any earlier search first. A 0 with last error 0 means the folder opened but gave no entry;
// the failure paths record their own error.
int UCFindFile::First(const UCFilePath &folder) {
  Close();
  ulSetLastError(0);
  const char *text = folder;
  if (!*text) {
    ulSetLastError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  std::string native;
  if (!ulPathToNative(text, native)) return 0;
  DIR *dir = opendir(native.c_str());
  if (!dir) {
    ulSetLastErrorFromErrno();
    return 0;
  }
  Search *search = new Search;
  search->dir = dir;
  search->nativeFolder = native;
  // Set only after the folder has opened, because Close has just cleared the whole record.
  std::strcpy(m_Info.folder, text);
  m_Info.search = search;
  return TakeEntry() ? 1 : 0;
}

int UCFindFile::Next() {
  if (!SearchOf(m_Info.search)) return 0;
  return TakeEntry() ? 1 : 0;
}

// Loops until one entry can be offered and leaves m_Info untouched when none is left. The search
// stays open at the end, so further calls to Next keep answering 0.
bool UCFindFile::TakeEntry() {
  Search *search = SearchOf(m_Info.search);
  while (search) {
    std::string name, native;
    if (search->phase < 2) {
      name = search->phase == 0 ? "." : "..";
      native = search->nativeFolder + "/" + name;
      ++search->phase;
    } else {
      errno = 0;
      dirent *entry = readdir(search->dir);
      if (!entry) return false;
      // readdir may return these two at any point; they were given by the first two phases
      // already.
      if (IsDotName(entry->d_name)) continue;
      // A name the program's text cannot hold, or longer than an entry may be, is not offered.
      if (!ulPathFromNative(entry->d_name, name) || name.size() > 255) continue;
      // The lookup uses the name as the file system spelled it, not the converted text, so no
      // second conversion can miss the file.
      native = search->nativeFolder + "/" + entry->d_name;
    }
    UCFindData data;
    // An entry that vanished since the folder was read is passed over.
    if (!FillFindData(native.c_str(), name.c_str(), data)) continue;
    m_Info.data = data;
    SetFindInfos(m_Info);
    return true;
  }
  return false;
}

void UCFindFile::Close() {
  if (Search *search = SearchOf(m_Info.search)) {
    closedir(search->dir);
    delete search;
  }
  std::memset(&m_Info, 0, sizeof m_Info);
  m_Info.search = INVALID_HANDLE_VALUE;
}

void UCFindFile::GetName(char *buffer) const {
  if (buffer) std::strcpy(buffer, m_Info.name);
}

void UCFindFile::GetName(UCString &out) const { out = m_Info.name; }

int UCFindFile::IsParentFolder() const { return IsDotName(m_Info.name) ? 1 : 0; }

// The path is built from the record at each call, so a reference kept across Next still shows the
// earlier entry until this is called again.
const UCFilePath &UCFindFile::GetFilePath() {
  UCFilePath path(m_Info.folder);
  path += m_Info.name;
  m_FilePath = path;
  return m_FilePath;
}

const UCFilePath &UCFindFile::GetParentFolderPath() {
  m_ParentPath = m_Info.folder;
  return m_ParentPath;
}

void UCFindFile::SetupFileInfo(tagFindInfo &record, const UCFilePath &folder) {
  std::memset(&record, 0, sizeof record);
  const char *text = folder;
  std::strcpy(record.folder, text);  // a UCFilePath never holds more than the buffer takes
  record.search = INVALID_HANDLE_VALUE;
}

void UCFindFile::GetFileInfo(tagFindInfo &record) {
  UCFilePath path(record.folder);
  path += record.name;
  std::string native;
  if (!ulPathToNative(path, native)) ucThrowError(static_cast<int>(ulGetLastError()), UC_ALERT_SYSTEM_ERROR);
  UCString name;
  path.GetFileName(name);
  UCFindData data;
  if (!FillFindData(native.c_str(), name, data))
    ucThrowError(static_cast<int>(ulSetLastErrorFromErrno()), UC_ALERT_SYSTEM_ERROR);
  record.data = data;
}

// Also takes the name from the data, so calling it before the data is filled would blank a name
// the caller has set.
void UCFindFile::SetFindInfos(tagFindInfo &record) {
  std::strncpy(record.name, record.data.cFileName, sizeof record.name - 1);
  record.name[sizeof record.name - 1] = 0;
  const DWORD attributes = record.data.dwFileAttributes;
  record.isFolder = (attributes & UC_FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
  record.isReadOnly = (attributes & UC_FILE_ATTRIBUTE_READONLY) ? 1 : 0;
  record.isHidden = (attributes & UC_FILE_ATTRIBUTE_HIDDEN) ? 1 : 0;
}
