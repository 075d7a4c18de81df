// The members of UCFilePath that act on the file system, declared inside the class with
// UCFILEPATH_FILE_OPERATIONS (and UCFILEPATH_HAS_FILE_OPERATIONS defined beside it); ucfilepathops.cpp
// defines them over UCFileOperation.
#pragma once

#include <cstdint>

// The declarations below use this type and UCTime only by reference, so naming the classes is
// enough here. Code that calls GetVersionInfo needs the full UCString definition to create the
// object it passes in.
class UCString;
class UCTime;

// Expands to declarations only, so it must stand inside the body of UCFilePath, and its members
// take whatever access level is in force there. Each line but the last needs its closing
// backslash, and a // comment inside would swallow the rest of the macro, since lines are joined
// before comments are removed. Members that change only the file on disk, such as SetHidden, are
// const; Rename, SafeRename and ResolveAliasFile are not, because they store a new path in the
// object. The static copy and move members take the destination before the source. A member added
// here also needs its definition in ucfilepathops.cpp.
#define UCFILEPATH_FILE_OPERATIONS                                                                  \
  int IsExistence() const;                                                                          \
  int IsFolder() const;                                                                             \
  int IsRoot() const;                                                                               \
  int IsHidden() const;                                                                             \
  int GetReadOnly() const;                                                                          \
  int IsFolderEmpty() const;                                                                        \
  int IsChildFolder(const UCFilePath &other) const;                                                 \
  int IsAliasFile(int *isFolder = nullptr) const;                                                   \
  int CanSaveFile() const;                                                                          \
  int IsFileLocking() const;                                                                        \
  void SetHidden(int hidden) const;                                                                 \
  void SetReadOnly(int readOnly) const;                                                             \
  void CreateFolder() const;                                                                        \
  void CreateFolder2() const;                                                                       \
  void Delete(int toRecycleBin = 0) const;                                                          \
  void SafeDelete(int toRecycleBin = 0) const;                                                      \
  void Rename(const char *newName);                                                                 \
  void SafeRename(const char *newName);                                                             \
  static void CopyFileA(const UCFilePath &destination, const UCFilePath &source, int failIfExists); \
  static void MoveFileA(const UCFilePath &destination, const UCFilePath &source, int failIfExists); \
  static void CopyFolder(const UCFilePath &destination, const UCFilePath &source, int failIfExists); \
  static void MoveFolder(const UCFilePath &destination, const UCFilePath &source, int failIfExists); \
  static uint32_t GetDiskClusterSize(const UCFilePath &path);                                       \
  static uint32_t GetDiskSectorSize(const UCFilePath &path);                                        \
  static uint64_t GetDiskSpace(const UCFilePath &path);                                             \
  static uint64_t GetDiskFreeSpaceA(const UCFilePath &path);                                        \
  void GetTime(UCTime &time) const;                                                                 \
  int GetVersionInfo(UCString &out, const char *key = nullptr) const;                               \
  int ResolveAliasFile();
