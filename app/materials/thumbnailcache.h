// The thumbnails made for the items of a folder, kept for the run of the program, keyed by file name
// and sub-folder name with the file's modification time when stored. Every cache guards itself: the
// workers and the main thread use them at once.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "common/path/ucfilepath.h"
#include "common/thread/uccriticalsection.h"

class UCVOffscreen;
struct BROWSEITEM_IMAGEINFO;

class CThumbnailCache {
 public:
  explicit CThumbnailCache(const UCFilePath &folder);
  ~CThumbnailCache();
  CThumbnailCache(const CThumbnailCache &) = delete;
  CThumbnailCache &operator=(const CThumbnailCache &) = delete;

  // A copy of the stored picture (the caller's), or null when none is stored. With checkTime a
  // picture stored before the file last changed counts as none.
  // info, when given, takes what was stored with the picture (zero when nothing was).
  UCVOffscreen *Load(const char *fileName, const char *subName, int checkTime, BROWSEITEM_IMAGEINFO *info = nullptr);
  int IsCached(const char *fileName, const char *subName, int checkTime);
  // Keeps a copy of the picture with the file's time now; nothing when the file is missing.
  // What the picture tells of the full image is kept with it, so that nobody reads the file again for it.
  void Store(UCVOffscreen *image, const char *fileName, const char *subName, const BROWSEITEM_IMAGEINFO *info = nullptr);
  const UCFilePath &GetFolder() const { return m_folder; }

 private:
  struct Entry;
  using Key = std::pair<std::string, std::string>;
  // The file's time, or false when it is missing.
  bool FileTime(const char *fileName, const char *subName, std::filesystem::file_time_type &out) const;

  UCFilePath m_folder;
  UCCriticalSection m_lock;
  std::map<Key, std::unique_ptr<Entry>> m_entries;
};

// The caches of every folder the program showed, held by the application object.
class CThumbnailCacheList {
 public:
  CThumbnailCacheList();
  virtual ~CThumbnailCacheList();
  CThumbnailCacheList(const CThumbnailCacheList &) = delete;
  CThumbnailCacheList &operator=(const CThumbnailCacheList &) = delete;

  // The folder the caches will be written to once they outlive a run.
  void Initialize(const UCFilePath &folder) { m_diskFolder = folder; }
  // The cache of a folder, made on first use; null when the folder does not exist.
  CThumbnailCache *Find(const UCFilePath &folder);
  void Clear();

 private:
  UCFilePath m_diskFolder;
  UCCriticalSection m_lock;
  std::map<std::string, std::unique_ptr<CThumbnailCache>> m_byFolder;
};

// The application's list when there is an application, else one list of the process.
CThumbnailCache *FindThumbnailCache(const UCFilePath &folder);
// Forgets every cache (tests, and the end of the program).
void ClearThumbnailCaches();
