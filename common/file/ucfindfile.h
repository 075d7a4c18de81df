// Lists the entries of one folder, one at a time. "." and ".." come first, as ordinary entries that
// callers skip with IsParentFolder; the rest follow in the file system's order.
#pragma once

#include "common/path/ucfilepath.h"
#include "platform/ulw/ulwtypes.h"

enum : DWORD {
  UC_FILE_ATTRIBUTE_READONLY = 0x01,
  UC_FILE_ATTRIBUTE_HIDDEN = 0x02,
  UC_FILE_ATTRIBUTE_DIRECTORY = 0x10,
  UC_FILE_ATTRIBUTE_NORMAL = 0x80,
};

// What the file system tells of one entry. Times count 100 ns since 1601-01-01 UTC.
struct UCFindData {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  char cFileName[MAX_PATH];
};

struct tagFindInfo {
  char folder[MAX_PATH];
  char name[256];
  int32_t isFolder;
  int32_t isReadOnly;
  int32_t isHidden;
  HANDLE search;  // INVALID_HANDLE_VALUE when no search is open
  UCFindData data;
};

class UCFindFile {
 public:
  UCFindFile();
  // A copy takes the current entry and both paths, never the open search.
  UCFindFile(const UCFindFile &src);
  UCFindFile &operator=(const UCFindFile &src);
  virtual ~UCFindFile();

  // 0 when the folder cannot be listed, with the reason in the utility library's last error.
  int First(const UCFilePath &folder);
  int Next();
  void Close();

  void GetName(char *buffer) const;
  void GetName(UCString &out) const;
  int IsFolder() const { return m_Info.isFolder; }
  int IsHidden() const { return m_Info.isHidden; }
  int IsReadOnly() const { return m_Info.isReadOnly; }
  int IsParentFolder() const;
  // Kept in this object until the next call.
  const UCFilePath &GetFilePath();
  const UCFilePath &GetParentFolderPath();

  static void SetupFileInfo(tagFindInfo &record, const UCFilePath &folder);
  // Looks up folder + name of the record; raises the system error when the entry cannot be read.
  static void GetFileInfo(tagFindInfo &record);
  static void SetFindInfos(tagFindInfo &record);

 private:
  bool TakeEntry();

  tagFindInfo m_Info;
  UCFilePath m_FilePath;
  UCFilePath m_ParentPath;
};
