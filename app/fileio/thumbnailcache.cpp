/*
 * Finds or makes the cache of a folder and serves its pictures from one index file. The file is a
 * header section followed by one outer section, in which each entry is a record section and then a
 * picture section. m_entries mirrors those pairs in the same order, and each dataPosition is the
 * offset of a picture, so every rewrite must renew the positions. Store and Compact write a whole
 * new file first and change the entries only after it is committed. The list's lock guards which
 * caches exist, while each cache's own lock guards its entries.
 */
#include "app/fileio/thumbnailcache.h"

#include <strings.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <system_error>

#include "app/shell/baseapp.h"
#include "common/archive/ucarchivefile.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/file/ucfindfile.h"
#include "common/image/ucvoffscreen.h"
#include "common/pack/ucsafeoutput.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulfile.h"

namespace {

uint32_t Remaining(const UCArchive &ar) { return ar.GetLength() - ar.GetPosition(); }

// The value is 0x5156544D. The archives are little-endian, so the bytes stand in the file as M, T,
// V, Q.
constexpr uint32_t kMagic = (uint32_t('Q') << 24) | (uint32_t('V') << 16) | (uint32_t('T') << 8) | uint32_t('M');
constexpr uint32_t kLoad = UCARCHIVE_LOAD | UCARCHIVE_LITTLEENDIAN;
constexpr uint32_t kStore = UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN;

// Open turns this into false. From Compact it travels on to Scan, which then discards the file.
[[noreturn]] void Damaged() { ucThrowError(UC_ERR_FILE_FORMAT); }

// Letter case is ignored and null equals the empty string, so "A.PNG" and "a.png" name the same
// entry.
bool Same(const char *a, const char *b) { return strcasecmp(a ? a : "", b ? b : "") == 0; }

// A name that would lead out of its folder or to the folder itself is no file of the cache.
bool IsPlainName(const UCString &name, bool mayBeEmpty) {
  const std::string text = name.GetStr();
  // Only a sub-folder may be empty: a file lying directly in the folder has none.
  if (text.empty()) return mayBeEmpty;
  return text != "." && text != ".." && text.find('/') == std::string::npos && text.find('\\') == std::string::npos;
}

// A section whose length runs past the end of the file is damage, not something to clamp.
void BeginSection(UCArchive &ar) {
  ar.BeginSection();
  if (ar.GetRemainingSectionSize() > Remaining(ar)) Damaged();
}

// Steps over a section without opening it: reads the four-byte length, then seeks on from there. A
// length of 100 moves the archive 104 bytes in all. The check comes before the seek, so the
// position stays within the file.
void SkipSection(UCArchive &ar) {
  uint32_t length = 0;
  ar >> length;
  if (length > Remaining(ar)) Damaged();
  ar.Seek(static_cast<int32_t>(length), 1);
}

// Looks at the length word first, steps back over its two bytes and lets the archive read the
// whole string. It must be called inside an open section, because the remaining section size is
// the limit for the length.
void ReadString(UCArchive &ar, UCString &out) {
  if (ar.GetRemainingSectionSize() < 2) Damaged();
  uint16_t n = 0;
  ar >> n;
  if (n > ar.GetRemainingSectionSize()) Damaged();
  ar.Seek(-2, 1);
  ar >> out;
}

// The order and widths of the fields must match ReadRecord. Month and year are stored as calendar
// values: month 0 of year 124 is written as 1 and 2024, and ReadRecord subtracts the same amounts.
// The data position and the image info are not written.
void WriteRecord(UCArchive &ar, const CThumbnailCache::INFO &e) {
  const CThumbnailCache::TIME &t = e.time;
  ar.BeginSection();
  ar << e.name << e.subfolder << e.width << e.height << static_cast<uint16_t>(t.year + 1900)
     << static_cast<uint16_t>(t.month + 1) << static_cast<uint16_t>(t.day) << static_cast<uint16_t>(t.hour)
     << static_cast<uint16_t>(t.minute) << static_cast<uint16_t>(t.second);
  ar.EndSection();
}

void ReadRecord(UCArchive &ar, CThumbnailCache::INFO &e) {
  BeginSection(ar);
  ReadString(ar, e.name);
  ReadString(ar, e.subfolder);
  // Two 32-bit sizes and six 16-bit time fields make 8 + 12 = 20 bytes.
  if (ar.GetRemainingSectionSize() < 20) Damaged();
  uint16_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  ar >> e.width >> e.height >> year >> month >> day >> hour >> minute >> second;
  e.time = {second, minute, hour, day, int32_t(month) - 1, int32_t(year) - 1900};
  ar.EndSection();
}

// The count stands ahead of the records, so callers must know the final number of entries before
// they write the first one. The relative flag tells Open how to turn the text back into a folder.
void WriteHeader(UCArchive &ar, const UCFilePath &indexFile, const UCFilePath &folder, int32_t count) {
  UCString text;
  const uint32_t relative = UCFilePath::MakeRelativePath(text, indexFile, folder) ? 1 : 0;
  ar.BeginSection();
  ar << kMagic << relative << text << count;
  ar.EndSection();
}

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

// Every index file is written whole beside the old one and renamed over it.
struct IndexWriter {
  // Declared before the archive because members are built in this order, and the archive creates
  // its file at the temporary path that output supplies.
  UCSafeOutput output;
  UCArchiveFile ar;
  explicit IndexWriter(const UCFilePath &indexFile) : output(indexFile, "qtm"), ar(kStore, UCARCHIVE_CACHESIZE) {
    ar.FileCreate(output.GetTempPath(), 0, 0, static_cast<int>(GENERIC_WRITE), FILE_SHARE_WRITE, CREATE_ALWAYS, 0);
  }
  void Commit() {
    // The cached bytes must reach the file and the file must be closed before it takes the place
    // of the old one.
    ar.DoFlush();
    ar.FileClose();
    output.Commit();
  }
};

struct IndexReader {
  UCArchiveFile ar;
  explicit IndexReader(const UCFilePath &indexFile) : ar(kLoad, UCARCHIVE_CACHESIZE) {
    ar.FileOpen(indexFile, static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  }
};

// The program's paths are CP932, the file system's UTF-8.
std::string NativeOf(const UCFilePath &path) {
  UCString text;
  path.GetFullPath(text);
  std::string native;
  if (!ulPathToNative(text.GetStr(), native)) ucThrowError(ERROR_ACCESS_DENIED);
  return native;
}

UCFilePath FromNative(const std::string &native) {
  std::string path;
  if (!ulPathFromNative(native.c_str(), path)) ucThrowError(ERROR_ACCESS_DENIED);
  return UCFilePath(path.c_str());
}

// A name free in the root: the unique temporary name for "tmb" with the extension "qtc".
UCFilePath UniqueIndexName(const UCFilePath &root) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string pattern = NativeOf(root) + "/tmbXXXXXX";
    // mkstemp claims a unique name by creating an empty file without the extension. That file is
    // removed again, and the name is used only if no file has it with ".qtc" added. After 100
    // clashes the function raises.
    const int fd = mkstemp(pattern.data());
    if (fd < 0) ucThrowError(ERROR_ACCESS_DENIED);
    close(fd);
    std::error_code error;
    std::filesystem::remove(pattern, error);
    const std::string name = pattern + ".qtc";
    if (!std::filesystem::exists(name, error)) return FromNative(name);
  }
  ucThrowError(ERROR_FILE_EXISTS);
}

}  // namespace

// The lock must be initialized before any method enters it. The destructor makes the matching
// Delete call.
CThumbnailCache::CThumbnailCache() { m_lock.Initialize(); }

CThumbnailCache::~CThumbnailCache() { m_lock.Delete(); }

int CThumbnailCache::GetCount() {
  UCCriticalSectionAutoLeave hold(&m_lock);
  return static_cast<int>(m_entries.size());
}

std::vector<CThumbnailCache::INFO> CThumbnailCache::GetEntries() {
  UCCriticalSectionAutoLeave hold(&m_lock);
  std::vector<INFO> out;
  // Copies the entries themselves, so the caller can go on using them after the lock is released.
  for (const auto &e : m_entries) out.push_back(*e);
  return out;
}

// Reads m_folder but not m_entries, and its callers run it before they take the lock.
CThumbnailCache::TIME CThumbnailCache::FileTime(const char *fileName, const char *subName) const {
  UCFilePath file(m_folder);
  if (subName && *subName) file.CatSubPath(subName);
  file.CatSubPath(fileName ? fileName : "");
  TIME out;
  if (!file.IsExistence()) return out;
  UCTime time;
  file.GetTime(time);
  const tm local = time;
  out = {local.tm_sec, local.tm_min, local.tm_hour, local.tm_mday, local.tm_mon, local.tm_year};
  return out;
}

bool CThumbnailCache::EntryFileExists(const INFO &entry) const {
  // The names may come from an index file, so they are checked before they become part of a path.
  // An entry with a refused name counts as missing, and Compact drops it.
  if (!IsPlainName(entry.name, false) || !IsPlainName(entry.subfolder, true)) return false;
  UCFilePath file(m_folder);
  if (!entry.subfolder.IsEmpty()) file.CatSubPath(entry.subfolder.GetStr());
  file.CatSubPath(entry.name.GetStr());
  return file.IsExistence();
}

// The first match in index order wins, so a file stored in several sizes is found by its earliest
// entry. An empty subName matches only entries without a sub-folder, unlike null. The time must be
// equal, so a file replaced by an older one also fails to match. The result points into m_entries,
// so the caller must hold the lock while using it.
const CThumbnailCache::INFO *CThumbnailCache::Match(const char *fileName, const char *subName, int checkTime,
                                                    const TIME &now) const {
  for (const auto &e : m_entries) {
    if (!Same(e->name.GetStr(), fileName)) continue;
    if (subName && !Same(e->subfolder.GetStr(), subName)) continue;
    if (checkTime && !(e->time == now)) continue;
    return e.get();
  }
  return nullptr;
}

void CThumbnailCache::Create(const UCFilePath &root) {
  UCCriticalSectionAutoLeave hold(&m_lock);
  m_entries.clear();
  const UCFilePath indexFile = UniqueIndexName(root);
  IndexWriter out(indexFile);
  WriteHeader(out.ar, indexFile, m_folder, 0);
  // An empty outer section is written even without entries, because Open expects one after the
  // header.
  out.ar.BeginSection();
  out.ar.EndSection();
  out.Commit();
  // Set only after the commit, so a raise leaves the earlier path in place.
  m_indexFile = indexFile;
}

// Reads the records but only steps over the pictures. On false the entries are empty, though
// m_indexFile, and perhaps m_folder, already have their new values.
bool CThumbnailCache::Open(const UCFilePath &indexFile) {
  UCCriticalSectionAutoLeave hold(&m_lock);
  m_entries.clear();
  m_indexFile = indexFile;
  try {
    IndexReader in(indexFile);
    UCArchive &ar = in.ar;
    BeginSection(ar);
    if (ar.GetRemainingSectionSize() < 8) return false;
    uint32_t magic = 0, relative = 0;
    ar >> magic >> relative;
    if (magic != kMagic) return false;
    UCString text;
    ReadString(ar, text);
    if (ar.GetRemainingSectionSize() < 4) return false;
    int32_t count = 0;
    ar >> count;
    ar.EndSection();
    UCFilePath folder;
    // A relative path is resolved against the place where the index file lies now, so the two can
    // move together.
    if (relative) folder.RemakePath(text, indexFile);
    else folder = UCFilePath(text);
    if (folder.IsEmpty() || !folder.IsExistence() || !folder.IsFolder()) return false;
    m_folder = folder;
    if (count < 0) return false;
    BeginSection(ar);
    // Gathered apart and handed over at the end, so damage in a late record leaves no partial
    // list.
    std::vector<std::unique_ptr<INFO>> entries;
    for (int32_t i = 0; i < count; ++i) {
      auto entry = std::make_unique<INFO>();
      ReadRecord(ar, *entry);
      // Taken after the record and before the skip, so it points at the start of the picture
      // section, where Load begins to read.
      entry->dataPosition = ar.GetPosition();
      SkipSection(ar);
      entries.push_back(std::move(entry));
    }
    ar.EndSection();
    m_entries = std::move(entries);
    return true;
  } catch (...) {
    m_entries.clear();
    return false;
  }
}

int CThumbnailCache::Compact() {
  if (m_indexFile.IsEmpty() || !m_indexFile.IsExistence()) return 0;
  if (m_folder.IsEmpty() || !m_folder.IsExistence()) return -2;
  UCCriticalSectionAutoLeave hold(&m_lock);
  if (m_entries.empty()) return -1;
  // Presence is settled for all entries before the rewrite, because the new header needs the final
  // count first.
  std::vector<bool> present;
  int32_t kept = 0;
  for (const auto &e : m_entries) {
    present.push_back(EntryFileExists(*e));
    kept += present.back() ? 1 : 0;
  }
  if (kept == 0) return -2;
  // With nothing missing the index file is not touched.
  if (kept == static_cast<int32_t>(m_entries.size())) return 1;
  std::vector<uint32_t> positions(m_entries.size());
  {
    IndexReader in(m_indexFile);
    IndexWriter out(m_indexFile);
    // The old header holds the old count, so it is skipped and a new one written.
    SkipSection(in.ar);
    WriteHeader(out.ar, m_indexFile, m_folder, kept);
    BeginSection(in.ar);
    out.ar.BeginSection();
    for (size_t i = 0; i < m_entries.size(); ++i) {
      if (!present[i]) {
        SkipSection(in.ar);
        // Each entry is two sections, so both must be skipped or both copied to keep in step. With
        // the second of three files missing, the loop copies two sections, skips two and copies
        // two.
        SkipSection(in.ar);
        continue;
      }
      out.ar.CopySection(in.ar);
      // Dropping an entry moves all later pictures forward, so each new offset is noted as it is
      // written.
      positions[i] = out.ar.GetPosition();
      out.ar.CopySection(in.ar);
    }
    out.ar.EndSection();
    in.ar.EndSection();
    out.Commit();
  }
  // Only now does the memory follow the new file.
  std::vector<std::unique_ptr<INFO>> entries;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    if (!present[i]) continue;
    m_entries[i]->dataPosition = positions[i];
    entries.push_back(std::move(m_entries[i]));
  }
  m_entries = std::move(entries);
  return 2;
}

int CThumbnailCache::IsCached(const char *fileName, const char *subName, int checkTime) {
  if (m_indexFile.IsEmpty() || !m_indexFile.IsExistence()) return 0;
  const TIME now = checkTime ? FileTime(fileName, subName) : TIME{};
  UCCriticalSectionAutoLeave hold(&m_lock);
  return Match(fileName, subName, checkTime, now) != nullptr;
}

UCVOffscreen *CThumbnailCache::Load(const char *fileName, const char *subName, int checkTime,
                                   BROWSEITEM_IMAGEINFO *info) {
  if (info) *info = BROWSEITEM_IMAGEINFO{};
  if (m_indexFile.IsEmpty() || !m_indexFile.IsExistence()) return nullptr;
  const TIME now = checkTime ? FileTime(fileName, subName) : TIME{};
  UCCriticalSectionAutoLeave hold(&m_lock);
  const INFO *entry = Match(fileName, subName, checkTime, now);
  if (!entry) return nullptr;
  try {
    IndexReader in(m_indexFile);
    // Seeks from the start of the file straight to the picture, without reading the header or the
    // other records.
    in.ar.Seek(static_cast<int32_t>(entry->dataPosition), 0);
    UCVOffscreen *image = UCVOffscreen::Read(in.ar, nullptr);
    // Filled only when a picture was read. On every other path info keeps the reset values given
    // at the top.
    if (image && info) *info = entry->imageInfo;
    return image;
  } catch (...) {
    return nullptr;
  }
}

void CThumbnailCache::Store(UCVOffscreen *image, const char *fileName, const char *subName,
                            const BROWSEITEM_IMAGEINFO *info) {
  if (!image || !fileName || !*fileName || m_indexFile.IsEmpty()) return;
  const TIME now = FileTime(fileName, subName);
  const int32_t width = image->GetWidth();
  const int32_t height = image->GetHeight();
  UCCriticalSectionAutoLeave hold(&m_lock);
  // An index file removed behind the program's back takes its pictures with it.
  if (!m_indexFile.IsExistence()) m_entries.clear();
  std::vector<bool> replaced(m_entries.size(), false);
  bool found = false;
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const INFO &e = *m_entries[i];
    // The size is part of the match and the time is not: one file can have both a 96 x 96 and a
    // 160 x 120 picture, while a newer picture of equal size replaces the old one. With subName
    // null, matches in all sub-folders are replaced.
    replaced[i] = Same(e.name.GetStr(), fileName) && e.width == width && e.height == height &&
                  (!subName || Same(e.subfolder.GetStr(), subName));
    found = found || replaced[i];
  }
  auto added = std::make_unique<INFO>();
  std::vector<uint32_t> positions(m_entries.size());
  try {
    IndexWriter out(m_indexFile);
    // With five entries a replacement writes the count 5 and a new picture writes 6.
    WriteHeader(out.ar, m_indexFile, m_folder, static_cast<int32_t>(m_entries.size() + (found ? 0 : 1)));
    out.ar.BeginSection();
    if (!m_entries.empty()) {
      // Opened only when there are entries to carry over, since after a removed index file there
      // is nothing to read. The old file is read while the new one is written beside it.
      IndexReader in(m_indexFile);
      SkipSection(in.ar);
      BeginSection(in.ar);
      for (size_t i = 0; i < m_entries.size(); ++i) {
        if (replaced[i]) {
          SkipSection(in.ar);
          SkipSection(in.ar);
          // Works on a copy, so the entry in memory keeps its old time if the write fails later.
          // The replaced picture keeps its place in the order.
          INFO renewed = *m_entries[i];
          renewed.time = now;
          WriteRecord(out.ar, renewed);
          positions[i] = out.ar.GetPosition();
          UCVOffscreen::Write(out.ar, image, 1);
        } else {
          out.ar.CopySection(in.ar);
          positions[i] = out.ar.GetPosition();
          out.ar.CopySection(in.ar);
        }
      }
      in.ar.EndSection();
    }
    if (!found) {
      added->name = fileName;
      added->subfolder = subName ? subName : "";
      added->width = width;
      added->height = height;
      added->time = now;
      WriteRecord(out.ar, *added);
      added->dataPosition = out.ar.GetPosition();
      UCVOffscreen::Write(out.ar, image, 1);
    }
    out.ar.EndSection();
    out.Commit();
  } catch (...) {
    // A thumbnail that could not be kept is made again next time; the old file stands.
    return;
  }
  // Reached only after a commit. Entries that were not replaced need new positions too, because a
  // picture of another length shifts all that follow it.
  for (size_t i = 0; i < m_entries.size(); ++i) {
    m_entries[i]->dataPosition = positions[i];
    if (!replaced[i]) continue;
    m_entries[i]->time = now;
    // Without info the old values are cleared, as they belonged to the replaced picture.
    m_entries[i]->imageInfo = info ? *info : BROWSEITEM_IMAGEINFO{};
  }
  if (!found) {
    if (info) added->imageInfo = *info;
    m_entries.push_back(std::move(added));
  }
}

CThumbnailCacheList::CThumbnailCacheList() { m_lock.Initialize(); }

CThumbnailCacheList::~CThumbnailCacheList() {
  // Must come before the lock is deleted, because RemoveAll enters it.
  RemoveAll();
  m_lock.Delete();
}

void CThumbnailCacheList::Initialize(const UCFilePath &root) {
  m_root = root;
  if (!root.IsExistence()) root.CreateFolder2();
  Scan(root);
}

int CThumbnailCacheList::Scan(const UCFilePath &root) {
  // Files are deleted only after the search is closed, so the folder is not changed while it is
  // being listed.
  std::vector<UCFilePath> discarded;
  int added = 0;
  UCFindFile find;
  for (int more = find.First(root); more; more = find.Next()) {
    if (find.IsFolder()) continue;
    const UCFilePath file = find.GetFilePath();
    if (!file.IsExtensionFile("qtc")) continue;
    auto cache = std::make_unique<CThumbnailCache>();
    int kept = 0;
    try {
      kept = cache->Open(file) ? cache->Compact() : 0;
    } catch (...) {
      kept = 0;
    }
    // Only 1 and 2 mean a usable cache. The other answers, a failed Open and a raise all lead to
    // deletion.
    if (kept != 1 && kept != 2) {
      discarded.push_back(file);
      continue;
    }
    // The lock is needed only here: until it is added, no other thread can reach the new cache.
    UCCriticalSectionAutoLeave hold(&m_lock);
    m_caches.push_back(std::move(cache));
    ++added;
  }
  find.Close();
  for (const UCFilePath &file : discarded) {
    try {
      file.Delete();
    } catch (...) {
      // Left for the next start.
    }
  }
  return added;
}

// The lock is held from the search to the insertion, so two threads asking for one folder get the
// same cache. The list owns the result. Its address stays valid while the list grows, but not
// after RemoveAll.
CThumbnailCache *CThumbnailCacheList::Find(const UCFilePath &folder) {
  if (folder.IsEmpty() || !folder.IsExistence() || !folder.IsFolder()) return nullptr;
  UCCriticalSectionAutoLeave hold(&m_lock);
  for (const auto &cache : m_caches)
    if (cache->GetFolder() == folder) return cache.get();
  // The root may have been removed since Initialize.
  if (!m_root.IsExistence()) m_root.CreateFolder2();
  auto cache = std::make_unique<CThumbnailCache>();
  // Must precede Create, which writes the folder into the header.
  cache->SetFolder(folder);
  cache->Create(m_root);
  m_caches.push_back(std::move(cache));
  return m_caches.back().get();
}

void CThumbnailCacheList::RemoveAll() {
  UCCriticalSectionAutoLeave hold(&m_lock);
  m_caches.clear();
}

int CThumbnailCacheList::GetCount() {
  UCCriticalSectionAutoLeave hold(&m_lock);
  return static_cast<int>(m_caches.size());
}

namespace {

// Without an application the caches of the process go to a folder of their own, removed at exit.
struct ProcessCaches {
  std::string root;
  CThumbnailCacheList list;
  ProcessCaches() {
    std::error_code error;
    // The process number keeps programs running at the same time in separate folders.
    root = (std::filesystem::temp_directory_path(error) / ("qvthumbs-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(root, error);
    list.Initialize(UCFilePath(root.c_str()));
  }
  ~ProcessCaches() {
    // The caches go before the folder that holds their index files.
    list.RemoveAll();
    std::error_code error;
    std::filesystem::remove_all(root, error);
  }
};

CThumbnailCacheList &ProcessList() {
  // Built on the first call, which C++ makes once even when threads race, and destroyed at exit.
  static ProcessCaches caches;
  return caches.list;
}

CThumbnailCacheList *AppList() {
  CBaseApp *app = GetApp();
  return app ? app->GetThumbnailCacheList() : nullptr;
}

}  // namespace

CThumbnailCache *FindThumbnailCache(const UCFilePath &folder) {
  CThumbnailCacheList *list = AppList();
  // The process list also serves when the application exists but has no list.
  return (list ? *list : ProcessList()).Find(folder);
}

void ClearThumbnailCaches() {
  if (CThumbnailCacheList *list = AppList()) list->RemoveAll();
  // Cleared as well, since caches may have been made there while the application had no list.
  ProcessList().RemoveAll();
}
