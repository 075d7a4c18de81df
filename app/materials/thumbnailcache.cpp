/*
 * Keeps copies of thumbnails in memory, one CThumbnailCache for each folder. FindThumbnailCache
 * picks the application's list or the process's own, and that list makes the folder's cache on
 * first use. Store stamps a copy with the file's modification time, and Load and IsCached compare
 * the stamp when asked to. Lists and caches have separate locks, and pictures are copied on the
 * way in and out, so no caller holds a pointer to a stored picture.
 */
#include "app/materials/thumbnailcache.h"

#include <cctype>
#include <mutex>
#include <system_error>

#include "app/materials/materialfolderinfo.h"
#include "app/shell/baseapp.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulwtypes.h"

namespace {

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// The caller owns the result. Until release the copy is held by Image, so an exception from Create
// or Copy frees it.
UCVOffscreen *CopyOf(UCVOffscreen *image) {
  Image copy(UCVOffscreen::CreateOffscreen(image->GetBitCount()));
  if (!copy) ucThrowError(8);
  copy->Create(ucGetVirtualMemory(), image->GetWidth(), image->GetHeight(), image->GetResolution());
  copy->Copy(0, 0, image->GetWidth(), image->GetHeight(), image, 0, 0, 0);
  return copy.release();
}

// A null name and an empty one give the same key, so an item without a sub-name can be looked up
// either way.
std::string Text(const char *s) { return s ? s : ""; }

// Folder paths compare without regard to case, as the paths themselves do.
std::string FolderKey(const UCFilePath &folder) {
  UCString full;
  folder.GetFullPath(full);
  std::string key = full.GetStr();
  // tolower is defined only for unsigned char values and EOF, so a byte above 127 must be cast
  // before the call.
  for (char &c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

CThumbnailCacheList &ProcessList() {
  static CThumbnailCacheList list;
  return list;
}

CThumbnailCacheList *AppList() {
  CBaseApp *app = GetApp();
  return app ? app->GetThumbnailCacheList() : nullptr;
}

}  // namespace

struct CThumbnailCache::Entry {
  Image image;
  std::filesystem::file_time_type time;
  BROWSEITEM_IMAGEINFO info;
};

CThumbnailCache::CThumbnailCache(const UCFilePath &folder) : m_folder(folder) { m_lock.Initialize(); }

CThumbnailCache::~CThumbnailCache() { m_lock.Delete(); }

// A material stored as "m" with sub-name "main.bin" takes the time of m/main.bin, not of its
// folder. The error_code overload makes a missing file a plain false instead of an exception.
bool CThumbnailCache::FileTime(const char *fileName, const char *subName, std::filesystem::file_time_type &out) const {
  UCFilePath file(m_folder);
  file.CatSubPath(Text(fileName).c_str());
  if (subName && *subName) file.CatSubPath(subName);
  char native[MAX_PATH] = {};
  file.GetNativePath(native);
  std::error_code error;
  out = std::filesystem::last_write_time(native, error);
  return !error;
}

UCVOffscreen *CThumbnailCache::Load(const char *fileName, const char *subName, int checkTime,
                                   BROWSEITEM_IMAGEINFO *info) {
  // Cleared before the first return, so a miss never leaves the caller's old values in place.
  if (info) *info = BROWSEITEM_IMAGEINFO{};
  std::filesystem::file_time_type now{};
  // The disk is read before the lock is taken, so a slow drive does not hold up other threads.
  if (checkTime && !FileTime(fileName, subName, now)) return nullptr;
  UCCriticalSectionAutoLeave hold(&m_lock);
  auto found = m_entries.find(Key(Text(fileName), Text(subName)));
  if (found == m_entries.end()) return nullptr;
  // Tests for a different time, not a later one, so a file replaced by an older version counts as
  // changed too.
  if (checkTime && found->second->time != now) return nullptr;
  if (info) *info = found->second->info;
  // Copied while the lock is held, since a Store on another thread could replace the entry and
  // free this picture.
  return CopyOf(found->second->image.get());
}

// Without checkTime the disk is not touched, so a picture whose file has since been deleted still
// counts as cached.
int CThumbnailCache::IsCached(const char *fileName, const char *subName, int checkTime) {
  std::filesystem::file_time_type now{};
  if (checkTime && !FileTime(fileName, subName, now)) return 0;
  UCCriticalSectionAutoLeave hold(&m_lock);
  auto found = m_entries.find(Key(Text(fileName), Text(subName)));
  return found != m_entries.end() && (!checkTime || found->second->time == now);
}

void CThumbnailCache::Store(UCVOffscreen *image, const char *fileName, const char *subName,
                            const BROWSEITEM_IMAGEINFO *info) {
  std::filesystem::file_time_type time{};
  if (!image || !FileTime(fileName, subName, time)) return;
  auto entry = std::make_unique<Entry>();
  entry->image.reset(CopyOf(image));
  entry->time = time;
  if (info) entry->info = *info;
  UCCriticalSectionAutoLeave hold(&m_lock);
  // An earlier entry under the same key is freed here, together with its picture.
  m_entries[Key(Text(fileName), Text(subName))] = std::move(entry);
}

CThumbnailCacheList::CThumbnailCacheList() { m_lock.Initialize(); }

CThumbnailCacheList::~CThumbnailCacheList() {
  m_byFolder.clear();
  m_lock.Delete();
}

// The pointer belongs to the list and stays valid until Clear or the list's end; adding other
// folders does not move it.
CThumbnailCache *CThumbnailCacheList::Find(const UCFilePath &folder) {
  if (folder.IsEmpty() || !folder.IsExistence() || !folder.IsFolder()) return nullptr;
  UCCriticalSectionAutoLeave hold(&m_lock);
  // The index operator inserts an empty slot for a new folder, which the next line fills under the
  // same lock.
  std::unique_ptr<CThumbnailCache> &cache = m_byFolder[FolderKey(folder)];
  if (!cache) cache = std::make_unique<CThumbnailCache>(folder);
  return cache.get();
}

void CThumbnailCacheList::Clear() {
  UCCriticalSectionAutoLeave hold(&m_lock);
  m_byFolder.clear();
}

CThumbnailCache *FindThumbnailCache(const UCFilePath &folder) {
  CThumbnailCacheList *list = AppList();
  return (list ? *list : ProcessList()).Find(folder);
}

void ClearThumbnailCaches() {
  // Both lists are emptied, because pictures may have gone into the process's list while there was
  // no application.
  if (CThumbnailCacheList *list = AppList()) list->Clear();
  ProcessList().Clear();
}
