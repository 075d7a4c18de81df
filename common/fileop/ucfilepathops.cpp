/*
 * Carries out the file-system members of UCFilePath by handing the path object to the
 * UCFileOperation function of the same name. Most members are plain forwards that leave the stored
 * path alone, whatever they do on disk. Rename, SafeRename and ResolveAliasFile also replace the
 * path in the object; the two renames get their new path from RenamedPath and do nothing when it
 * comes back empty.
 */
#include "common/fileop/ucfileop.h"
#include "common/path/ucfilepath.h"

#include "common/string/ucstring.h"

int UCFilePath::IsExistence() const { return UCFileOperation::IsExistence(*this); }
int UCFilePath::IsFolder() const { return UCFileOperation::IsFolder(*this); }
int UCFilePath::IsRoot() const { return UCFileOperation::IsRoot(*this); }
int UCFilePath::IsHidden() const { return UCFileOperation::IsHidden(*this); }
int UCFilePath::GetReadOnly() const { return UCFileOperation::GetReadOnly(*this); }
int UCFilePath::IsFolderEmpty() const { return UCFileOperation::IsFolderEmpty(*this); }
int UCFilePath::IsChildFolder(const UCFilePath &other) const { return UCFileOperation::IsChildFolder(*this, other); }

// The extension alone decides the answer, and UCFileOperation is asked only when isFolder is
// given. An alias whose target cannot be resolved still returns 1, with *isFolder set to 0. For
// any other extension *isFolder is left unwritten, so check the return value before reading it.
int UCFilePath::IsAliasFile(int *isFolder) const {
  if (!IsExtensionFile("lnk")) return 0;
  if (isFolder) {
    UCString target;
    *isFolder = UCFileOperation::ResolveAliasFile(*this, target) ? UCFileOperation::IsFolder(target) : 0;
  }
  return 1;
}

int UCFilePath::CanSaveFile() const { return UCFileOperation::CanSaveFile(*this); }
int UCFilePath::IsFileLocking() const { return UCFileOperation::IsFileLocking(*this); }
void UCFilePath::SetHidden(int hidden) const { UCFileOperation::SetHidden(*this, hidden); }
void UCFilePath::SetReadOnly(int readOnly) const { UCFileOperation::SetReadOnly(*this, readOnly); }
void UCFilePath::CreateFolder() const { UCFileOperation::CreateFolder(*this); }
void UCFilePath::CreateFolder2() const { UCFileOperation::CreateFolder2(*this); }
void UCFilePath::Delete(int toRecycleBin) const { UCFileOperation::Delete(*this, toRecycleBin); }
void UCFilePath::SafeDelete(int toRecycleBin) const { UCFileOperation::SafeDelete(*this, toRecycleBin); }

namespace {

// The path the file takes under newName, or empty when the name stays. This file system tells letter
// case apart, so a change of case alone is a rename like any other.
UCFilePath RenamedPath(const UCFilePath &path, const char *newName) {
  UCString name;
  path.GetFileName(name);
  if (name.Compare(newName ? newName : "") == 0) return UCFilePath();
  UCFilePath renamed;
  path.GetFolderPath(renamed);
  // Nothing of the old file name is carried over, so newName has to bring its own extension.
  renamed += newName;
  return renamed;
}

}  // namespace

void UCFilePath::Rename(const char *newName) {
  const UCFilePath renamed = RenamedPath(*this, newName);
  if (renamed.IsEmpty()) return;
  // The new path goes first and the current one second. *this must keep the old path until the
  // call returns, because it names the file to be renamed.
  UCFileOperation::Rename(renamed, *this);
  *this = renamed;
}

void UCFilePath::SafeRename(const char *newName) {
  const UCFilePath renamed = RenamedPath(*this, newName);
  if (renamed.IsEmpty()) return;
  UCFileOperation::SafeRename(renamed, *this);
  *this = renamed;
}

void UCFilePath::CopyFileA(const UCFilePath &d, const UCFilePath &s, int f) { UCFileOperation::CopyFileA(d, s, f); }
void UCFilePath::MoveFileA(const UCFilePath &d, const UCFilePath &s, int f) { UCFileOperation::MoveFileA(d, s, f); }
void UCFilePath::CopyFolder(const UCFilePath &d, const UCFilePath &s, int f) { UCFileOperation::CopyFolder(d, s, f); }
void UCFilePath::MoveFolder(const UCFilePath &d, const UCFilePath &s, int f) { UCFileOperation::MoveFolder(d, s, f); }
uint32_t UCFilePath::GetDiskClusterSize(const UCFilePath &p) { return UCFileOperation::GetDiskClusterSize(p); }
uint32_t UCFilePath::GetDiskSectorSize(const UCFilePath &p) { return UCFileOperation::GetDiskSectorSize(p); }
uint64_t UCFilePath::GetDiskSpace(const UCFilePath &p) { return UCFileOperation::GetDiskSpace(p); }
uint64_t UCFilePath::GetDiskFreeSpaceA(const UCFilePath &p) { return UCFileOperation::GetDiskFreeSpaceA(p); }
void UCFilePath::GetTime(UCTime &time) const { UCFileOperation::GetTime(*this, time); }
int UCFilePath::GetVersionInfo(UCString &out, const char *key) const {
  return UCFileOperation::GetVersionInfo(*this, out, key);
}

// The target is resolved into a separate string, so on a 0 return the object still holds the alias
// path. An empty path returns 0 without asking UCFileOperation.
int UCFilePath::ResolveAliasFile() {
  UCString target;
  if (IsEmpty() || !UCFileOperation::ResolveAliasFile(*this, target)) return 0;
  *this = target;
  return 1;
}
