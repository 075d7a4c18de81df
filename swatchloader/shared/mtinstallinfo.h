// Install records: one small archive per installed pack under the all-users data folder, naming the
// pack, where it went, what installed it and every item it wrote. The installer reads them to tell
// what is installed; the uninstaller lists them and deletes what one names.
#pragma once

#include <cstdint>

#include "common/memory/uctarray.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "swatchloader/shared/mtarrays.h"

class UCArchive;
struct MATERIALINFO;

// "QVIF", first character in the most significant byte.
inline constexpr uint32_t MTINSTALLINFO_TAG = 0x51564946u;

struct INSTALLINFO {
  UCFilePath recordFile;
  UCFilePath installFolder;
  UCString uniqueId;
  UCString description;
  UCString title;
  UCString reserved;
};

class MTInstallInfo {
 public:
  MTInstallInfo() = default;
  MTInstallInfo(const MTInstallInfo &) = delete;
  MTInstallInfo &operator=(const MTInstallInfo &) = delete;
  virtual ~MTInstallInfo();

  // The record folder, each missing level made on the way; raises when one cannot be made.
  static void GetFolder(UCFilePath &out);
  // The programs' own folder above it (made the same way), which holds their settings.
  static void GetSettingsFolder(UCFilePath &out);
  // Reads every record of the folder; foreign and unreadable files are skipped.
  void Load();
  static int ReadHeader(UCArchive &ar, INSTALLINFO &record);
  int Find(const UCFilePath &installFolder, const char *uniqueId) const;
  // Writes the new record whole under a new name, then drops the pack's old record in that folder. Raises
  // when the new record cannot be written; the old one then stays.
  void Add(const MATERIALINFO &pack, const char *application, const UCFilePath &installFolder,
           const MTFilePathArray &items, const char *reserved);
  static void WriteRecord(UCArchive &ar, const char *application, const UCFilePath &installFolder,
                          const MATERIALINFO &pack, const MTFilePathArray &items, const char *reserved);
  void Remove(int index);
  void Sort();
  // The items of a record into out; 0 when no record or no readable header. A record cut short keeps
  // the items read before the cut.
  int ReadFileList(const UCFilePath &installFolder, const char *uniqueId, MTFilePathArray &out) const;

  int GetCount() const { return m_records.GetSize(); }
  const INSTALLINFO *GetAt(int i) const { return m_records.GetAt(i); }

 private:
  void Clear();

  UCTArray<INSTALLINFO *> m_records;
};
