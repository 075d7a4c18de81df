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

class CThumbnailCache {
 public:
  explicit CThumbnailCache(const UCFilePath &folder);
  ~CThumbnailCache();
  CThumbnailCache(const CThumbnailCache &) = delete;
  CThumbnailCache &operator=(const CThumbnailCache &) = delete;

  // A copy of the stored picture (the caller's), or null when none is stored. With checkTime a
  // picture stored before the file last changed counts as none.
  UCVOffscreen *Load(const char *fileName, const char *subName, int checkTime);
  int IsCached(const char *fileName, const char *subName, int checkTime);
  // Keeps a copy of the picture with the file's time now; nothing when the file is missing.
  void Store(UCVOffscreen *image, const char *fileName, const char *subName);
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

// The cache of a folder, made on first use; null when the folder does not exist.
CThumbnailCache *FindThumbnailCache(const UCFilePath &folder);
// Forgets every cache (tests, and the end of the program).
void ClearThumbnailCaches();
