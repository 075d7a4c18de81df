// The path value of the whole system and its text algebra. Paths are CP932 text with '/' separators;
// every scan steps over double-byte characters whole. A path holds at most 259 bytes: an operation
// whose result would be longer refuses with error 206 and leaves the path as it was.
#pragma once

#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"

struct tagFindInfo;
class UCTime;

class UCFilePath {
 public:
  static constexpr int kMaxPathBytes = MAX_PATH - 1;
  static constexpr int kMaxNameBytes = 255;
  static constexpr char kSeparator = '/';

  UCFilePath();
  UCFilePath(const char *text);
  UCFilePath(const UCString &text);
  UCFilePath(const UCFilePath &src);
  virtual ~UCFilePath();

  UCFilePath &operator=(const char *text);
  UCFilePath &operator=(const UCString &text);
  UCFilePath &operator=(const UCFilePath &src);

  void Empty();
  int IsEmpty() const;
  operator char const *() const { return m_strPath; }

  void SetFullPath(const char *text);
  // buffer: MAX_PATH bytes. Trailing separators are dropped, except the root's own.
  void GetFullPath(char *buffer) const;
  void GetFullPath(UCString &out) const;
  int GetFullPathLength() const;
  void GetFullPathDirect(UCString &out) const;
  void GetNativePath(char *buffer) const;
  void SetNativePath(const char *text);

  // Compared without regard to letter case, trailing separators ignored.
  int operator==(const UCFilePath &other) const;
  int operator!=(const UCFilePath &other) const;

  void GetCreaterAndType(unsigned &creator, unsigned &type) const;
  void SetCreaterAndType(unsigned creator, unsigned type);

  void GetFileName(char *buffer) const;
  void GetFileName(UCString &out) const;
  // Null buffers are skipped; the extension comes without its dot.
  void GetNameAndExtension(char *name, char *extension) const;
  void GetNameAndExtension(UCString &name, UCString &extension) const;
  void GetFolderPath(UCFilePath &out) const;
  void GetRootPath(UCFilePath &out) const;
  int IsExtensionFile(const char *extension) const;

  // Joins with one separator: "/A/" += "/B/" gives "/A/B".
  UCFilePath &operator+=(const char *subPath);
  void CatSubPath(const char *subPath);
  // A sub-path written with '\' separators, as older files store them.
  void CatSubPathForWin(const char *subPath);
  // A sub-path written with ':' separators.
  void CatSubPathForMac(const char *subPath);
  void SetFileName(const char *name);
  void SetNameAndExtension(const char *name, const char *extension);
  void ChangeName(const char *name);
  void ChangeExtension(const char *extension);
  // Splits off the last component; 0 when there is none (an empty path or the root).
  int DivideSubPath(UCString &last);
  int ChangeSubFolderName(const char *name);
  void SetDefaultPath();
  // Creates an empty file with a fresh name in this path's folder (sameFolder) or the temporary folder.
  // 0, with the reason in the utility library's last error, when no name can be made (206 when it
  // would be too long); the path is then unchanged.
  int MakeTempPath(const char *prefix, int sameFolder);

  static int DeleteBackDelimiter(char *buffer);
  static int DeleteBackDelimiter(UCString &text);
  static int DeleteFrontDelimiter(char *buffer);
  static int DeleteFrontDelimiter(UCString &text);
  static void ConvertWinToMacSubPath(char *buffer);
  static void ConvertWinToMacSubPath(UCString &text);
  static void ConvertMacToWinSubPath(char *buffer);
  static void ConvertMacToWinSubPath(UCString &text);
  // 0 and the target's full path when no relative form exists.
  static int MakeRelativePath(UCString &out, const UCFilePath &base, const UCFilePath &target);
  // 0 when the text is absolute already; this path becomes the result either way.
  int RemakePath(const UCString &relative, const UCFilePath &base);
  static int ConvertCannotUseCharactors(UCString &path, int keepExtension);
  // The next free numbered name in the folder; nothing is created.
  int GetSequencialFilePath(const UCFilePath &folder, int digits, const char *extension, const char *prefix);
  int GetSequencialFilePath2(const UCFilePath &folder, int digits, const char *extension, const char *prefix);

  // Acting on the file system; defined over UCFileOperation in common/fileop.
  int IsExistence() const;
  int IsFolder() const;
  int IsRoot() const;
  int IsHidden() const;
  int GetReadOnly() const;
  int IsFolderEmpty() const;
  int IsChildFolder(const UCFilePath &other) const;
  int IsAliasFile(int *isFolder = nullptr) const;
  int CanSaveFile() const;
  int IsFileLocking() const;
  void SetHidden(int hidden) const;
  void SetReadOnly(int readOnly) const;
  void CreateFolder() const;
  void CreateFolder2() const;
  void Delete(int toRecycleBin = 0) const;
  void SafeDelete(int toRecycleBin = 0) const;
  void Rename(const char *newName);
  void SafeRename(const char *newName);
  static void CopyFileA(const UCFilePath &destination, const UCFilePath &source, int failIfExists);
  static void MoveFileA(const UCFilePath &destination, const UCFilePath &source, int failIfExists);
  static void CopyFolder(const UCFilePath &destination, const UCFilePath &source, int failIfExists);
  static void MoveFolder(const UCFilePath &destination, const UCFilePath &source, int failIfExists);
  static uint32_t GetDiskClusterSize(const UCFilePath &path);
  static uint32_t GetDiskSectorSize(const UCFilePath &path);
  static uint64_t GetDiskSpace(const UCFilePath &path);
  static uint64_t GetDiskFreeSpaceA(const UCFilePath &path);
  void GetTime(UCTime &time) const;
  int GetVersionInfo(UCString &out, const char *key = nullptr) const;
  int ResolveAliasFile();

 private:
  void SetupFileInfo(tagFindInfo &record) const;
  static void GetFileInfo(tagFindInfo &record);
  static void SetFindInfos(tagFindInfo &record);
  int SequencialFilePath(const UCFilePath &folder, int digits, const char *extension, const char *prefix,
                         bool second);

  UCString m_strPath;
};
