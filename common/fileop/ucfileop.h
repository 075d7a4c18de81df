// What the program does to files and folders on disk: tests, folders, deleting (to the trash or for
// good), renaming, copying and moving with retries while another program briefly holds a file, and the
// atomic replacement every save ends with. Paths are CP932 text with '/' separators; failures raise
// UCException with the Win32 number of the errno mapping.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ulw/ulwtypes.h"

class UCString;
class UCTime;

// Operations a test may make fail (see ucSetFileOperationFaultProcForTest).
enum UCFileOperationKind : int {
  UCFILEOP_DELETE = 1,
  UCFILEOP_RENAME = 2,
  UCFILEOP_COPY = 3,
  UCFILEOP_MOVE = 4,
  // Also the first step of a replacement, once the new contents are written.
  UCFILEOP_REPLACE = 5,
  UCFILEOP_CREATEFOLDER = 6,
  // The later steps of a replacement: the new contents are on disk; they are about to take the name.
  UCFILEOP_SAVE_FLUSHED = 7,
  UCFILEOP_SAVE_NAMED = 8,
};

class UCFileOperation {
 public:
  // Tests, never raising; a path that does not exist is no folder, not hidden, not read-only.
  static int IsExistence(const char *path);
  static int IsFolder(const char *path);
  static int IsRoot(const char *path);
  static int IsHidden(const char *path);
  static int GetReadOnly(const char *path);
  static int IsFolderEmpty(const char *path);
  // 1 when other is folder or lies below it.
  static int IsChildFolder(const char *folder, const char *other);
  // Whether another holder has the file open (an advisory lock on it); never renames the file.
  static int IsFileLocking(const char *path);
  // Whether a new file can be written in the folder of path.
  static int CanSaveFile(const char *path);

  // Raise 2 when the path does not exist. Hidden is the name's leading dot: it cannot change without
  // renaming, so SetHidden keeps the name.
  static void SetHidden(const char *path, int hidden);
  static void SetReadOnly(const char *path, int readOnly);

  // An existing folder is no error; a file of that name raises 0x2001000A.
  static void CreateFolder(const char *path);
  // Creates up to five missing parents as well.
  static void CreateFolder2(const char *path);
  // Nothing for an empty or missing path; failures are ignored.
  static void Delete(const char *path, int toRecycleBin);
  // Raises, after 31 retries 300 ms apart while the path still exists.
  static void SafeDelete(const char *path, int toRecycleBin);
  // newPath names the same folder; fails when newPath exists.
  static void Rename(const char *newPath, const char *oldPath);
  static void SafeRename(const char *newPath, const char *oldPath);

  // Destination first. Existing targets raise 0x2001000A when refused, else are replaced atomically.
  static void CopyFileA(const char *destination, const char *source, int failIfExists);
  static void MoveFileA(const char *destination, const char *source, int failIfExists);
  static void CopyFolder(const char *destinationFolder, const char *source, int failIfExists);
  static void MoveFolder(const char *destinationFolder, const char *source, int failIfExists);
  // The finished file temp takes target's name in one step: flushed to disk, then renamed over it.
  static void ReplaceFile(const char *target, const char *temp);
  // A new folder destination whose files share the source's contents until either side replaces one:
  // hard links where the file system makes them, copies elsewhere. Hidden temporary files of saves
  // are left out.
  static void CloneFolder(const char *destination, const char *source);
  // The finished folder temp takes target's name in one step; an existing target ends under temp's
  // name, for the caller to delete.
  static void ReplaceFolder(const char *target, const char *temp);

  static uint32_t GetDiskClusterSize(const char *path);
  static uint32_t GetDiskSectorSize(const char *path);
  static uint64_t GetDiskSpace(const char *path);
  static uint64_t GetDiskFreeSpaceA(const char *path);
  // The last-write time; on failure the last error is set and t is unchanged.
  static void GetTime(const char *path, UCTime &t);
  // The file's version text; files here carry no version resource, so out is emptied and 0 answered.
  static int GetVersionInfo(const char *path, UCString &out, const char *key);
  // A shortcut is a symbolic link: its target when that exists, into out; 0 otherwise.
  static int ResolveAliasFile(const char *path, UCString &out);

  // Pauses between retries, in milliseconds.
  static uint32_t RetryDelay(uint32_t standard);
};

// The new contents of a file, written beside it and put in its place in one step, so that a failure or
// a crash leaves the old file or the new one and nothing else that outlives the next save. The file is
// opened unnamed where the file system allows it and is named only to be renamed over the target;
// elsewhere it carries a hidden name of this program's own pattern, derived from the target's name,
// which the next replacement of that target removes when no save holds it. Paths are native; failures
// raise UCException.
class UCReplacementFile {
 public:
  explicit UCReplacementFile(const std::string &target);
  UCReplacementFile(const UCReplacementFile &) = delete;
  UCReplacementFile &operator=(const UCReplacementFile &) = delete;
  // Drops the new contents unless they were committed.
  ~UCReplacementFile();

  int GetDescriptor() const { return m_fd; }
  // A native path that opens the new file again, for writers that open files by name.
  const std::string &GetPath() const { return m_path; }
  // Flushes the file to disk and renames it over the target; keepMode gives it the target's permissions.
  void Commit(int keepMode);

  // Removes what replacements of any target in the folder left after a crash and no save holds: the
  // hidden named forms, whose targets may never be saved again (a layer file under a new name).
  static void RemoveStaleIn(const std::string &folder);

  // Test hook: 0 makes every replacement use the named form, as on a file system without unnamed files.
  static void SetUnnamedForTest(int allowed);

 private:
  std::string m_target;
  std::string m_path;  // the file's own name, or its descriptor's entry under /proc when unnamed
  int m_fd = -1;
  bool m_unnamed = false;
  bool m_committed = false;
};

// Test hooks: proc answers the Win32 error an operation must fail with (0: go on); the delay scale
// shortens the retry pauses (0 makes them immediate, 100 restores them). Null restores the defaults.
using UCFileOperationFaultProc = DWORD (*)(int operation, const char *path);
UCFileOperationFaultProc ucSetFileOperationFaultProcForTest(UCFileOperationFaultProc proc);
void ucSetFileOperationDelayScaleForTest(int percent);
// Asks the test hook about one operation; raises what it answers.
void ucCheckFileOperationFault(int operation, const char *path);
