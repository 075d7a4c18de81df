// The thumbnails made for the files of a folder, kept on disk across starts: one index file ".qtc" per
// folder below the cache root, holding each thumbnail with its file's name, sub-folder and time. Every
// cache guards itself: the workers and the main thread use them at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "common/string/ucstring.h"
#include "common/path/ucfilepath.h"
#include "common/thread/uccriticalsection.h"

class UCVOffscreen;

class CThumbnailCache {
 public:
  // A file's modification time broken down; all zero when the file did not exist.
  struct TIME {
    int32_t second = 0;
    int32_t minute = 0;
    int32_t hour = 0;
    int32_t day = 0;
    int32_t month = 0;  // 0-11
    int32_t year = 0;   // since 1900
    bool operator==(const TIME &) const = default;
  };
  struct INFO {
    UCString name;
    UCString subfolder;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t dataPosition = 0;
    TIME time;
    // Has no room in the index file: kept for the run, zero for an entry read from disk.
    BROWSEITEM_IMAGEINFO imageInfo;
  };

  CThumbnailCache();
  ~CThumbnailCache();
  CThumbnailCache(const CThumbnailCache &) = delete;
  CThumbnailCache &operator=(const CThumbnailCache &) = delete;

  void SetFolder(const UCFilePath &folder) { m_folder = folder; }
  // A new, empty index file in the root for the folder set before; raises on failure.
  void Create(const UCFilePath &root);
  // False when the file is damaged, foreign or its folder is gone.
  bool Open(const UCFilePath &indexFile);
  // 0 no index file; -2 folder gone or no entry's file left; -1 no entries; 1 all there; 2 rewritten
  // without the missing ones. Raises when the rewrite fails.
  int Compact();

  // subName null matches any sub-folder. With checkTime a picture stored before the file last changed
  // counts as none.
  int IsCached(const char *fileName, const char *subName, int checkTime);
  // A copy of the stored picture (the caller's), or null. info takes what was stored with it for this run.
  UCVOffscreen *Load(const char *fileName, const char *subName, int checkTime, BROWSEITEM_IMAGEINFO *info = nullptr);
  // Replaces the picture of the same name and size, else adds one; a failed write leaves file and
  // entries as they were.
  void Store(UCVOffscreen *image, const char *fileName, const char *subName, const BROWSEITEM_IMAGEINFO *info = nullptr);

  const UCFilePath &GetFolder() const { return m_folder; }
  const UCFilePath &GetIndexFile() const { return m_indexFile; }
  int GetCount();
  // A copy of the entries, in the index file's order.
  std::vector<INFO> GetEntries();

 private:
  TIME FileTime(const char *fileName, const char *subName) const;
  bool EntryFileExists(const INFO &entry) const;
  const INFO *Match(const char *fileName, const char *subName, int checkTime, const TIME &now) const;

  UCFilePath m_indexFile;
  UCFilePath m_folder;
  std::vector<std::unique_ptr<INFO>> m_entries;
  UCCriticalSection m_lock;
};

// The caches of every folder the program showed, held by the application object.
class CThumbnailCacheList {
 public:
  CThumbnailCacheList();
  virtual ~CThumbnailCacheList();
  CThumbnailCacheList(const CThumbnailCacheList &) = delete;
  CThumbnailCacheList &operator=(const CThumbnailCacheList &) = delete;

  // Takes the cache root (made when missing) and scans it.
  void Initialize(const UCFilePath &root);
  // Loads every index file of the root; deletes the empty, orphaned and damaged ones. Answers the
  // number of caches added.
  int Scan(const UCFilePath &root);
  // The cache of a folder, made on first use; null when the folder does not exist.
  CThumbnailCache *Find(const UCFilePath &folder);
  void RemoveAll();
  int GetCount();

 private:
  UCFilePath m_root;
  UCCriticalSection m_lock;
  std::vector<std::unique_ptr<CThumbnailCache>> m_caches;
};

// The application's list when there is an application, else one list of the process.
CThumbnailCache *FindThumbnailCache(const UCFilePath &folder);
// Forgets every cache (tests, and the end of the program); the index files stay.
void ClearThumbnailCaches();
