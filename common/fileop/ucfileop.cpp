/*
 * Carries out file and folder operations on paths in the program's text: each is converted to its
 * native form, the POSIX calls run on that, and a failure becomes a Win32 code that is raised or,
 * in queries, a plain 0. New contents are written through UCReplacementFile, which fills a
 * separate file in the target's folder and puts it in place by rename, so the target is either
 * wholly old or wholly new. The Safe variants repeat an operation with pauses while its source
 * still exists. A fault hook and a delay scale, shared by the whole process, let tests force
 * failures and shorten the waits.
 */
#include "common/fileop/ucfileop.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "common/base/ucexception.h"
#include "common/fileop/uctrash.h"
#include "common/string/ucstring.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

// Index: hooks - native helpers - tests - attributes - folders - delete and rename - copy and move -
// sizes and times.

namespace {

// --- hooks ---------------------------------------------------------------------------------------

std::atomic<UCFileOperationFaultProc> g_faultProc{nullptr};
// Percent of the standard waits: 100 is full length, 0 removes them.
std::atomic<int> g_delayScale{100};

// 31 retries after the first try make 32 tries with 31 pauses of 300 ms, about 9.3 seconds at full
// scale.
constexpr int kSafeRetries = 31;
constexpr uint32_t kSafeDelay = 300;
// Counts tries, not retries: 11 tries have 10 pauses between them, about 3 seconds.
constexpr int kLockRetries = 11;

void Pause(uint32_t ms) {
  const uint32_t d = UCFileOperation::RetryDelay(ms);
  if (d > 0) std::this_thread::sleep_for(std::chrono::milliseconds(d));
}

// --- native helpers ------------------------------------------------------------------------------

// The file system's form of a path; raises the conversion's error.
std::string Native(const char *path) {
  std::string native;
  if (!path || !ulPathToNative(path, native)) {
    const DWORD e = ulGetLastError();
    ucThrowError(static_cast<int>(e ? e : ERROR_INVALID_NAME));
  }
  return native;
}

// The same without raising: empty when the path cannot be converted.
std::string TryNative(const char *path) {
  std::string native;
  if (!path || !*path || !ulPathToNative(path, native)) return std::string();
  return native;
}

// Takes errno as a value, because cleanup between the failing call and this one may overwrite it.
// The Win32 form is also left as the last error.
[[noreturn]] void ThrowErrno(int err) { ucThrowError(static_cast<int>(ulSetLastErrorFromErrno(err))); }

std::string StripTrailing(std::string p) {
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  return p;
}

// "/a/b/" gives "b"; the root gives an empty name.
std::string BaseName(const std::string &p) {
  const std::string s = StripTrailing(p);
  const size_t slash = s.rfind('/');
  return slash == std::string::npos ? s : s.substr(slash + 1);
}

// "/a/b" gives "/a", "/a" gives "/" and "a" gives ".". The root and "." give themselves, which is
// how the loops that climb with this function know to stop.
std::string FolderOf(const std::string &p) {
  const std::string s = StripTrailing(p);
  const size_t slash = s.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return s.substr(0, slash);
}

std::string Join(const std::string &folder, const std::string &name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

// lstat is used so that a link with a missing target still occupies its name. NativeIsFolder
// follows links instead, so a link to a folder counts as a folder.
bool NativeExists(const std::string &n) {
  struct stat st;
  return !n.empty() && lstat(n.c_str(), &st) == 0;
}

bool NativeIsFolder(const std::string &n) {
  struct stat st;
  return !n.empty() && stat(n.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Only ASCII letters are folded. Bytes from 0x80 up belong to multi-byte UTF-8 characters and must
// match exactly.
bool SameNameIgnoringCase(const std::string &a, const std::string &b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x < 0x80 && y < 0x80) {
      if (std::tolower(x) != std::tolower(y)) return false;
    } else if (x != y) {
      return false;
    }
  }
  return true;
}

// A non-zero answer stops nftw and becomes its result, so the errno reaches RemoveTree unchanged.
int RemoveEntry(const char *p, const struct stat *, int flag, struct FTW *) {
  return (flag == FTW_DP ? rmdir(p) : unlink(p)) == 0 ? 0 : errno;
}

// Deletes a file or a whole tree; answers 0 or the errno of the first failure.
int RemoveTree(const std::string &n) {
  struct stat st;
  if (lstat(n.c_str(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) return unlink(n.c_str()) == 0 ? 0 : errno;
  // FTW_DEPTH visits the contents before their folder, as rmdir needs it empty. FTW_PHYS keeps the
  // walk from following links, so a link is removed and its target stays. A positive result is
  // RemoveEntry's errno; -1 means nftw itself failed.
  const int r = nftw(n.c_str(), RemoveEntry, 32, FTW_DEPTH | FTW_PHYS);
  return r == 0 ? 0 : (r > 0 ? r : errno);
}

// Writes what the kernel holds of the file to the disk; answers 0 or errno.
int SyncFile(const std::string &n) {
  const int fd = open(n.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int r = fsync(fd) == 0 ? 0 : errno;
  close(fd);
  return r == EINVAL ? 0 : r;  // some file systems cannot sync; the rename still holds
}

// Makes a rename in the folder last through a power loss. Failure is ignored, since the rename has
// already taken effect.
void SyncFolder(const std::string &folder) {
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Copies the bytes and the mode of source into a replacement of destination, so a reader never sees
// half a file.
void CopyReplacing(const std::string &destination, const std::string &source) {
  const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) ThrowErrno(errno);
  struct stat st;
  // errno is kept before close can change it.
  int err = fstat(in, &st) != 0 ? errno : 0;
  if (!err && S_ISDIR(st.st_mode)) err = EISDIR;
  if (err) {
    close(in);
    ThrowErrno(err);
  }
  try {
    UCReplacementFile out(destination);
    std::vector<char> buffer(1 << 16);
    for (;;) {
      const ssize_t got = read(in, buffer.data(), buffer.size());
      if (got < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno);
      }
      if (got == 0) break;
      // write may take fewer bytes than offered, so the rest is offered again until the whole
      // block is out.
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = write(out.GetDescriptor(), buffer.data() + done, static_cast<size_t>(got - done));
        if (put < 0) {
          if (errno == EINTR) continue;
          ThrowErrno(errno);
        }
        done += put;
      }
    }
    if (fchmod(out.GetDescriptor(), st.st_mode & 07777) != 0) ThrowErrno(errno);
    // The mode was just taken from the source, so Commit must not put the old target's mode back.
    out.Commit(0);
  } catch (...) {
    // out is already destroyed here, so an unfinished replacement has been discarded; only the
    // source descriptor remains to be closed.
    close(in);
    throw;
  }
  close(in);
}

// --- replacement files ---------------------------------------------------------------------------

std::atomic<int> g_unnamedAllowed{1};

// Replacements of one target that may be under way at once (several program instances saving).
constexpr int kReplacementSlots = 8;

// The hidden name of slot k for target's replacement: fixed for a target, so the next save finds it.
std::string SlotPath(const std::string &target, int k) {
  // Only the last component is hashed, because the slot lies in the target's own folder, where the
  // later rename stays on one file system. The name has a fixed length of 30: 8 for the head, 16
  // digits, a dash, the slot digit and 4 for the ending.
  uint64_t h = 0xcbf29ce484222325ull;  // FNV-1a of the target's name
  for (unsigned char c : BaseName(target)) h = (h ^ c) * 0x100000001b3ull;
  char name[48];
  std::snprintf(name, sizeof name, ".qvsave-%016llx-%d.tmp", static_cast<unsigned long long>(h), k);
  return Join(FolderOf(target), name);
}

// Device and inode together identify a file whatever name it was reached by.
bool SameFile(const struct stat &a, const struct stat &b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Removes what a save of target that never finished left under a slot name: only a regular file of
// ours that no running save holds.
void RemoveStaleSlot(const std::string &slot) {
  struct stat named;
  // Another user's file, a link or a folder under the name is left alone.
  if (lstat(slot.c_str(), &named) != 0 || !S_ISREG(named.st_mode) || named.st_uid != geteuid()) return;
  const int fd = open(slot.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat held;
  // A running save holds a shared lock, so the exclusive one fails and its file stays. The name is
  // looked up again after locking, because it may by then belong to a newer save's file, which
  // must not be unlinked.
  if (flock(fd, LOCK_EX | LOCK_NB) == 0 && fstat(fd, &held) == 0 && lstat(slot.c_str(), &named) == 0 &&
      SameFile(held, named))
    unlink(slot.c_str());
  close(fd);
}

void RemoveStaleSlots(const std::string &target) {
  for (int k = 0; k < kReplacementSlots; ++k) RemoveStaleSlot(SlotPath(target, k));
}

bool IsSlotName(const std::string &name) {
  // ".qvsave-" 16 hex digits "-" slot ".tmp"
  constexpr size_t kHead = 8, kHash = 16;
  // The 6 covers the dash, one slot digit and ".tmp", so the shortest match has 30 characters.
  if (name.size() < kHead + kHash + 6 || name.compare(0, kHead, ".qvsave-") != 0) return false;
  if (name.compare(name.size() - 4, 4, ".tmp") != 0 || name[kHead + kHash] != '-') return false;
  for (size_t i = kHead; i < kHead + kHash; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

}  // namespace

// 0 forces the named form even where the file system offers unnamed files, so that both can be
// tested.
void UCReplacementFile::SetUnnamedForTest(int allowed) { g_unnamedAllowed = allowed ? 1 : 0; }

// Clears leftovers of all targets in a folder. The names are collected before anything is removed,
// so the removals cannot disturb the reading of the folder.
void UCReplacementFile::RemoveStaleIn(const std::string &folder) {
  DIR *dir = opendir(folder.c_str());
  if (!dir) return;
  std::vector<std::string> slots;
  while (const dirent *e = readdir(dir))
    if (IsSlotName(e->d_name)) slots.push_back(Join(folder, e->d_name));
  closedir(dir);
  for (const std::string &slot : slots) RemoveStaleSlot(slot);
}

// Opens the file that will take the target's place, unnamed if the file system allows it and
// otherwise under a free slot name. Leftovers of earlier saves are removed first, or they would
// use up the eight slots. If no file can be had it raises, and no descriptor is left open.
UCReplacementFile::UCReplacementFile(const std::string &target) : m_target(target) {
  RemoveStaleSlots(target);
  const std::string folder = FolderOf(target);
  if (g_unnamedAllowed) {
    // O_TMPFILE makes a file without a name in the folder, so a crash while writing leaves nothing
    // behind.
    m_fd = open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0666);
    if (m_fd >= 0) {
      // Writers that open by name reach the unnamed file through its descriptor's entry.
      m_path = "/proc/self/fd/" + std::to_string(m_fd);
      struct stat viaProc, own;
      // The lock is taken now because Commit later gives this file a slot name, where another save
      // must find it held. The comparison shows that the /proc entry really leads to this file; if
      // not, the named form is used.
      if (flock(m_fd, LOCK_SH) == 0 && stat(m_path.c_str(), &viaProc) == 0 && fstat(m_fd, &own) == 0 &&
          SameFile(viaProc, own)) {
        m_unnamed = true;
        return;
      }
      close(m_fd);
      m_fd = -1;
    }
  }
  // The named form. A save in progress holds its file with a shared lock, so no other save removes it.
  int err = EEXIST;
  for (int k = 0; k < kReplacementSlots && m_fd < 0; ++k) {
    const std::string slot = SlotPath(target, k);
    // O_EXCL makes sure the file is new: a name in use answers EEXIST and the next slot is tried,
    // while any other error would hit all slots alike and ends the search.
    const int fd = open(slot.c_str(), O_CREAT | O_EXCL | O_RDWR | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
      err = errno;
      if (err == EEXIST) continue;
      break;
    }
    struct stat own, named;
    // Between open and flock another save may have taken the file for a leftover and unlinked it.
    // Writing would then go to a file without a name, so the name must still lead to this one.
    if (flock(fd, LOCK_SH) == 0 && fstat(fd, &own) == 0 && lstat(slot.c_str(), &named) == 0 && SameFile(own, named)) {
      m_fd = fd;
      m_path = slot;
    } else {
      close(fd);  // removed by another save between creating and locking it
      err = EEXIST;
    }
  }
  if (m_fd < 0) ThrowErrno(err);
}

// Without a commit the target stays as it was. An unnamed file vanishes on close; a named one is
// unlinked, but only while its name still leads to this file. Closing also releases the lock.
UCReplacementFile::~UCReplacementFile() {
  if (m_fd < 0) return;
  if (!m_committed && !m_unnamed) {
    struct stat own, named;
    if (fstat(m_fd, &own) == 0 && lstat(m_path.c_str(), &named) == 0 && SameFile(own, named)) unlink(m_path.c_str());
  }
  close(m_fd);
}

// Puts the written file in the target's place. The order matters: mode and contents reach the disk
// before the rename, or a crash could leave the new name on an incomplete file. If anything
// raises, the target is unchanged. With keepMode the permission bits of an existing regular target
// carry over.
void UCReplacementFile::Commit(int keepMode) {
  ucCheckFileOperationFault(UCFILEOP_REPLACE, m_target.c_str());
  struct stat st;
  if (keepMode && stat(m_target.c_str(), &st) == 0 && S_ISREG(st.st_mode)) fchmod(m_fd, st.st_mode & 07777);
  // Some file systems cannot sync; the rename still holds.
  if (fsync(m_fd) != 0 && errno != EINVAL) ThrowErrno(errno);
  ucCheckFileOperationFault(UCFILEOP_SAVE_FLUSHED, m_target.c_str());
  std::string named = m_path;
  if (m_unnamed) {
    // A name exists only from here to the rename; the next save of the target removes it after a crash.
    int err = EEXIST;
    named.clear();
    for (int k = 0; k < kReplacementSlots && named.empty(); ++k) {
      const std::string slot = SlotPath(m_target, k);
      // linkat cannot replace an existing name, so the file goes to a free slot first and rename
      // moves it over the target. AT_SYMLINK_FOLLOW makes it link the open file rather than the
      // /proc entry.
      if (linkat(AT_FDCWD, m_path.c_str(), AT_FDCWD, slot.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        named = slot;
      } else if ((err = errno) != EEXIST) {
        break;
      }
    }
    if (named.empty()) ThrowErrno(err);
  }
  try {
    ucCheckFileOperationFault(UCFILEOP_SAVE_NAMED, m_target.c_str());
    if (rename(named.c_str(), m_target.c_str()) != 0) ThrowErrno(errno);
  } catch (...) {
    // The destructor unlinks only the named form, so a slot name given here must be taken back
    // here.
    if (m_unnamed) unlink(named.c_str());
    throw;
  }
  // Set right after the rename: the slot name is gone, and the destructor has nothing left to
  // remove.
  m_committed = true;
  SyncFolder(FolderOf(m_target));
}

namespace {

}  // namespace

// Answers the earlier hook, so a test can put it back.
UCFileOperationFaultProc ucSetFileOperationFaultProcForTest(UCFileOperationFaultProc proc) {
  return g_faultProc.exchange(proc);
}

void ucSetFileOperationDelayScaleForTest(int percent) { g_delayScale = percent < 0 ? 100 : percent; }

// Does nothing without a hook. Otherwise a non-zero answer is raised as if the system had reported
// it, at the exact step named by operation.
void ucCheckFileOperationFault(int operation, const char *path) {
  if (UCFileOperationFaultProc proc = g_faultProc.load()) {
    if (const DWORD e = proc(operation, path)) {
      ulSetLastError(e);
      ucThrowError(static_cast<int>(e));
    }
  }
}

uint32_t UCFileOperation::RetryDelay(uint32_t standard) {
  // Multiplied in 64 bits so that a large wait cannot overflow: 300 at 100 percent stays 300, at
  // 10 percent it is 30.
  return static_cast<uint32_t>(static_cast<uint64_t>(standard) * static_cast<uint32_t>(g_delayScale.load()) / 100);
}

// --- tests ---------------------------------------------------------------------------------------

int UCFileOperation::IsExistence(const char *path) { return NativeExists(TryNative(path)) ? 1 : 0; }

int UCFileOperation::IsFolder(const char *path) { return NativeIsFolder(TryNative(path)) ? 1 : 0; }

// True for "/" and for repeated slashes such as "//"; a path that cannot be converted is not a
// root.
int UCFileOperation::IsRoot(const char *path) {
  const std::string n = TryNative(path);
  return !n.empty() && n.find_first_not_of('/') == std::string::npos ? 1 : 0;
}

int UCFileOperation::IsHidden(const char *path) {
  const std::string n = TryNative(path);
  if (!NativeExists(n)) return 0;
  const std::string name = BaseName(n);
  return !name.empty() && name[0] == '.' && name != "." && name != ".." ? 1 : 0;
}

int UCFileOperation::GetReadOnly(const char *path) {
  const std::string n = TryNative(path);
  struct stat st;
  if (n.empty() || stat(n.c_str(), &st) != 0) return 0;
  return (st.st_mode & 0222) == 0 ? 1 : 0;
}

// A folder that cannot be opened answers 0, the same as one with entries, so 1 means it was read
// and found empty.
int UCFileOperation::IsFolderEmpty(const char *path) {
  const std::string n = TryNative(path);
  DIR *d = n.empty() ? nullptr : opendir(n.c_str());
  if (!d) return 0;
  int empty = 1;
  while (dirent *e = readdir(d)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      empty = 0;
      break;
    }
  }
  closedir(d);
  return empty;
}

// Climbs from other towards the root and compares whole paths, so "/a" holds "/a/b/c" but not
// "/ab". A folder counts as its own child. Only the text is compared; links and ".." are not
// resolved.
int UCFileOperation::IsChildFolder(const char *folder, const char *other) {
  const std::string self = StripTrailing(TryNative(folder));
  std::string walk = StripTrailing(TryNative(other));
  if (self.empty() || walk.empty()) return 0;
  for (;;) {
    if (walk == self) return 1;
    if (walk == "/" || walk == ".") return 0;
    const std::string up = FolderOf(walk);
    if (up == walk) return 0;
    walk = up;
  }
}

int UCFileOperation::IsFileLocking(const char *path) {
  const std::string n = TryNative(path);
  if (!NativeExists(n) || NativeIsFolder(n)) return 0;
  for (int attempt = 0;; ++attempt) {
    const int fd = open(n.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    // Every open of the file layer holds a shared or exclusive lock, so any holder blocks this one.
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    close(fd);
    if (!locked) return 0;
    // A file deleted during the wait ends it at once, still answered as locked.
    if (attempt >= kLockRetries - 1 || !NativeExists(n)) return 1;
    Pause(kSafeDelay);
  }
}

// Tries the folder, not the file: replacing by rename needs write access to the folder, so even a
// read-only target can answer 1. The probe file is removed at once.
int UCFileOperation::CanSaveFile(const char *path) {
  const std::string n = TryNative(path);
  if (n.empty()) return 0;
  std::string probe = Join(FolderOf(n), ".ucd-XXXXXX");
  std::vector<char> name(probe.begin(), probe.end());
  name.push_back(0);
  const int fd = mkstemp(name.data());
  if (fd < 0) return 0;
  close(fd);
  unlink(name.data());
  return 1;
}

// --- attributes ----------------------------------------------------------------------------------

void UCFileOperation::SetHidden(const char *path, int) {
  const std::string n = Native(path);
  struct stat st;
  if (lstat(n.c_str(), &st) != 0) ThrowErrno(errno);
}

// Write permission is taken from everyone but given back only to the owner: 0666 becomes 0444 and
// then 0644. A file already in the wanted state is not touched, so one that is writable keeps its
// exact mode.
void UCFileOperation::SetReadOnly(const char *path, int readOnly) {
  const std::string n = Native(path);
  struct stat st;
  if (stat(n.c_str(), &st) != 0) ThrowErrno(errno);
  const mode_t now = st.st_mode & 07777;
  const bool isReadOnly = (now & 0222) == 0;
  if (isReadOnly == (readOnly != 0)) return;
  const mode_t want = readOnly ? (now & ~static_cast<mode_t>(0222)) : (now | S_IWUSR);
  if (chmod(n.c_str(), want) != 0) ThrowErrno(errno);
}

// --- folders -------------------------------------------------------------------------------------

void UCFileOperation::CreateFolder(const char *path) {
  ucCheckFileOperationFault(UCFILEOP_CREATEFOLDER, path);
  std::string p = path ? path : "";
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  DWORD error = 0;
  if (ulCreateFolder(p.c_str(), nullptr, &error)) return;
  if (error == ERROR_ALREADY_EXISTS) {
    if (IsFolder(p.c_str())) return;
    ucThrowError(UC_ERR_EXISTS);
  }
  ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
}

// Tries the folder itself first and looks for missing parents only when that fails. With only "/a"
// present, "/a/b/c" collects "/a/b/c" and "/a/b" and creates them in reverse order.
void UCFileOperation::CreateFolder2(const char *path) {
  try {
    CreateFolder(path);
    return;
  } catch (const UCException &first) {
    if (first.GetErrorCode() == UC_ERR_EXISTS) throw;
    std::vector<std::string> missing{StripTrailing(path ? path : "")};
    std::string walk = missing.back();
    for (;;) {
      const std::string up = FolderOf(walk);
      // The climb has reached the top without finding an existing parent, so the first error is
      // raised again.
      if (up == walk || up == ".") throw;
      if (IsExistence(up.c_str())) break;
      // The list holds the folder and at most five missing parents; a deeper gap raises the first
      // error without creating anything.
      if (missing.size() > 5) throw;
      missing.push_back(up);
      walk = up;
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) CreateFolder(it->c_str());
  }
}

// --- delete and rename ---------------------------------------------------------------------------

namespace {

// Answers 0 or the Win32 error of the failure.
DWORD DeleteOnce(const char *path, int toRecycleBin) {
  const std::string n = TryNative(path);
  // What is already gone counts as deleted.
  if (!NativeExists(n)) return 0;
  if (UCFileOperationFaultProc proc = g_faultProc.load()) {
    // The hook is called directly because this function answers codes; raising here would bypass
    // the retries in SafeDelete.
    if (const DWORD e = proc(UCFILEOP_DELETE, path)) return e;
  }
  // A file the trash refuses is not deleted for good behind the user's back.
  if (toRecycleBin) return ucMoveToTrash(n);
  const int err = RemoveTree(n);
  // ENOENT means that something else removed the entry during the call, which is the wanted
  // result.
  return err == 0 || err == ENOENT ? 0 : ulErrnoToError(err);
}

}  // namespace

// One attempt whose outcome is dropped; SafeDelete is the form that reports failure.
void UCFileOperation::Delete(const char *path, int toRecycleBin) {
  if (!path || !*path) return;
  DeleteOnce(path, toRecycleBin);
}

void UCFileOperation::SafeDelete(const char *path, int toRecycleBin) {
  if (!path || !*path) return;
  for (int retry = 0;; ++retry) {
    const DWORD e = DeleteOnce(path, toRecycleBin);
    if (e == 0) return;
    // Waiting helps only while the entry is still there; once it is gone or the retries are used
    // up, the last error is raised.
    if (retry >= kSafeRetries || !IsExistence(path)) {
      ulSetLastError(e);
      ucThrowError(static_cast<int>(e));
    }
    Pause(kSafeDelay);
  }
}

// The new path comes first, as in the copy and move functions, where the destination leads.
void UCFileOperation::Rename(const char *newPath, const char *oldPath) {
  ucCheckFileOperationFault(UCFILEOP_RENAME, oldPath);
  DWORD error = 0;
  if (!ulChangeFileName(newPath, oldPath, &error)) ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
}

void UCFileOperation::SafeRename(const char *newPath, const char *oldPath) {
  for (int retry = 0;; ++retry) {
    try {
      Rename(newPath, oldPath);
      return;
    } catch (const UCException &) {
      // Once the old path is gone no later try can succeed, so the error goes out at once.
      if (retry >= kSafeRetries || !IsExistence(oldPath)) throw;
    }
    Pause(kSafeDelay);
  }
}

// --- copy and move -------------------------------------------------------------------------------

void UCFileOperation::ReplaceFile(const char *target, const char *temp) {
  ucCheckFileOperationFault(UCFILEOP_REPLACE, target);
  const std::string t = Native(target);
  const std::string s = Native(temp);
  if (const int e = SyncFile(s)) ThrowErrno(e);
  if (rename(s.c_str(), t.c_str()) != 0) ThrowErrno(errno);
  SyncFolder(FolderOf(t));
}

namespace {
// Builds a second folder tree whose regular files are hard links to the source's, so unchanged
// files cost no copying. Both trees then share those files: changing one in place shows in both,
// while replacing it by rename affects one tree only. An existing destination raises through
// mkdir.
void CloneInto(const std::string &destination, const std::string &source) {
  if (mkdir(destination.c_str(), 0777) != 0) ThrowErrno(errno);
  DIR *dir = opendir(source.c_str());
  if (!dir) ThrowErrno(errno);
  std::vector<std::string> names;
  while (const dirent *e = readdir(dir)) {
    const std::string name = e->d_name;
    // Slot files belong to saves still under way or broken off, not to the folder's contents.
    if (name != "." && name != ".." && !IsSlotName(name)) names.push_back(name);
  }
  closedir(dir);
  for (const std::string &name : names) {
    const std::string from = Join(source, name), to = Join(destination, name);
    struct stat st;
    if (lstat(from.c_str(), &st) != 0) continue;  // gone meanwhile
    if (S_ISDIR(st.st_mode)) {
      CloneInto(to, from);
    } else if (S_ISREG(st.st_mode) && link(from.c_str(), to.c_str()) != 0) {
      // A name already taken must not be overwritten by the copy. Other failures, such as a file
      // system without hard links, fall back to a real copy.
      if (errno == EEXIST) ThrowErrno(errno);
      CopyReplacing(to, from);
    }
  }
  SyncFolder(destination);
}
}  // namespace

void UCFileOperation::CloneFolder(const char *destination, const char *source) {
  ucCheckFileOperationFault(UCFILEOP_COPY, source);
  CloneInto(Native(destination), Native(source));
}

// Puts temp in target's place. An existing target is exchanged with temp in one step, so target's
// name never goes missing, and the old contents end up under temp's name for the caller to remove.
void UCFileOperation::ReplaceFolder(const char *target, const char *temp) {
  ucCheckFileOperationFault(UCFILEOP_RENAME, target);
  const std::string t = Native(target);
  const std::string s = Native(temp);
  SyncFolder(s);
  if (!NativeExists(t)) {
    if (rename(s.c_str(), t.c_str()) != 0) ThrowErrno(errno);
  } else if (renameat2(AT_FDCWD, s.c_str(), AT_FDCWD, t.c_str(), RENAME_EXCHANGE) != 0) {
    // These two codes mean the exchange is not supported; other errors are real failures.
    if (errno != EINVAL && errno != ENOSYS) ThrowErrno(errno);
    // A file system without the exchange: the old folder steps aside first.
    const std::string aside = s + ".old";
    if (rename(t.c_str(), aside.c_str()) != 0) ThrowErrno(errno);
    if (rename(s.c_str(), t.c_str()) != 0) {
      const int e = errno;
      // The new folder could not take the name, so the old one returns to it; e keeps the first
      // error from being overwritten.
      rename(aside.c_str(), t.c_str());
      ThrowErrno(e);
    }
    // Leaves the old folder under temp's name, the same result as the exchange.
    rename(aside.c_str(), s.c_str());
  }
  SyncFolder(FolderOf(t));
}

void UCFileOperation::CopyFileA(const char *destination, const char *source, int failIfExists) {
  ucCheckFileOperationFault(UCFILEOP_COPY, source);
  const std::string d = Native(destination);
  const std::string s = Native(source);
  if (failIfExists && NativeExists(d)) ucThrowError(UC_ERR_EXISTS);
  CopyReplacing(d, s);
}

void UCFileOperation::MoveFileA(const char *destination, const char *source, int failIfExists) {
  ucCheckFileOperationFault(UCFILEOP_MOVE, source);
  const std::string d = Native(destination);
  const std::string s = Native(source);
  if (failIfExists && NativeExists(d)) ucThrowError(UC_ERR_EXISTS);
  // rename replaces an existing destination in one step; the old file is never deleted first.
  if (rename(s.c_str(), d.c_str()) == 0) return;
  // EXDEV means the two paths lie on different file systems, the one case that copying can solve.
  if (errno != EXDEV) ThrowErrno(errno);
  CopyReplacing(d, s);
  // Reached only after the copy has been committed, so a failure before this point leaves the
  // source intact.
  if (unlink(s.c_str()) != 0) ThrowErrno(errno);
}

namespace {

// Copies a file or tree into destinationFolder under the source's name, unless the destination
// already ends in that name: "/src/book" to "/dst" or to "/dst/book" both give "/dst/book". The
// recursion relies on this, passing the full target path of each subfolder. Existing folders are
// merged, while an existing file raises UC_ERR_EXISTS; what was copied before that stays.
void CopyTree(const std::string &destinationFolder, const std::string &source) {
  const std::string target = SameNameIgnoringCase(BaseName(destinationFolder), BaseName(source))
                                 ? StripTrailing(destinationFolder)
                                 : Join(StripTrailing(destinationFolder), BaseName(source));
  struct stat st;
  if (stat(source.c_str(), &st) != 0) ThrowErrno(errno);
  if (!S_ISDIR(st.st_mode)) {
    if (NativeExists(target)) ucThrowError(UC_ERR_EXISTS);
    CopyReplacing(target, source);
    return;
  }
  if (!NativeExists(target)) {
    if (mkdir(target.c_str(), st.st_mode & 07777) != 0) ThrowErrno(errno);
  }
  DIR *dir = opendir(source.c_str());
  if (!dir) ThrowErrno(errno);
  // The names are read and the folder closed before descending, so deep trees do not hold one open
  // descriptor per level.
  std::vector<std::string> names;
  while (dirent *e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
  }
  closedir(dir);
  for (const std::string &name : names) {
    const std::string entry = Join(source, name);
    if (NativeIsFolder(entry)) {
      CopyTree(Join(target, name), entry);
    } else {
      const std::string to = Join(target, name);
      if (NativeExists(to)) ucThrowError(UC_ERR_EXISTS);
      CopyReplacing(to, entry);
    }
  }
}

}  // namespace

void UCFileOperation::CopyFolder(const char *destinationFolder, const char *source, int failIfExists) {
  ucCheckFileOperationFault(UCFILEOP_COPY, source);
  const std::string d = Native(destinationFolder);
  const std::string s = StripTrailing(Native(source));
  if (failIfExists && NativeExists(Join(StripTrailing(d), BaseName(s)))) ucThrowError(UC_ERR_EXISTS);
  CopyTree(d, s);
}

void UCFileOperation::MoveFolder(const char *destinationFolder, const char *source, int failIfExists) {
  ucCheckFileOperationFault(UCFILEOP_MOVE, source);
  const std::string d = StripTrailing(Native(destinationFolder));
  const std::string s = StripTrailing(Native(source));
  const std::string target = Join(d, BaseName(s));
  if (failIfExists && NativeExists(target)) ucThrowError(UC_ERR_EXISTS);
  // With the name free, a rename moves the whole tree in one step.
  if (!NativeExists(target) && rename(s.c_str(), target.c_str()) == 0) return;
  // Here rename may replace the target only because neither side is a folder.
  if (NativeExists(target) && !NativeIsFolder(target) && !NativeIsFolder(s)) {
    if (rename(s.c_str(), target.c_str()) == 0) return;
  }
  // Across devices, or into a folder that holds the name already: copy, then remove the source.
  const int saved = errno;
  if (!NativeExists(s)) ThrowErrno(saved ? saved : ENOENT);
  CopyTree(d, s);
  // The source goes only after the whole copy has succeeded; a name clash raised by CopyTree
  // leaves it complete.
  if (const int e = RemoveTree(s)) ThrowErrno(e);
}

// --- sizes and times -----------------------------------------------------------------------------

uint32_t UCFileOperation::GetDiskClusterSize(const char *path) {
  ulSetLastError(0);
  struct statvfs v;
  const std::string n = TryNative(path);
  if (n.empty() || statvfs(n.c_str(), &v) != 0) return 0;
  return static_cast<uint32_t>(v.f_bsize);
}

uint32_t UCFileOperation::GetDiskSectorSize(const char *path) {
  ulSetLastError(0);
  struct statvfs v;
  const std::string n = TryNative(path);
  if (n.empty() || statvfs(n.c_str(), &v) != 0) return 0;
  return v.f_frsize ? static_cast<uint32_t>(v.f_frsize) : 512u;
}

uint64_t UCFileOperation::GetDiskSpace(const char *path) {
  ulSetLastError(0);
  struct statvfs v;
  const std::string n = TryNative(path);
  if (n.empty() || statvfs(n.c_str(), &v) != 0) return 0;
  // Widened before multiplying, so sizes beyond 4 GiB keep all their bits. Block counts are in
  // units of f_frsize, not f_bsize.
  return static_cast<uint64_t>(v.f_blocks) * v.f_frsize;
}

uint64_t UCFileOperation::GetDiskFreeSpaceA(const char *path) {
  ulSetLastError(0);
  struct statvfs v;
  const std::string n = TryNative(path);
  if (n.empty() || statvfs(n.c_str(), &v) != 0) return 0;
  // f_bavail leaves out the blocks reserved for the superuser, so this is what an ordinary user
  // can fill.
  return static_cast<uint64_t>(v.f_bavail) * v.f_frsize;
}

// Does not raise: on failure t keeps its value and the last error tells why, so callers who need
// to know must check it. It is cleared at the start for that purpose.
void UCFileOperation::GetTime(const char *path, UCTime &t) {
  ulSetLastError(0);
  const std::string n = TryNative(path);
  struct stat st;
  if (n.empty() || stat(n.c_str(), &st) != 0) {
    ulSetLastErrorFromErrno(n.empty() ? ENOENT : errno);
    return;
  }
  t = static_cast<LONG>(st.st_mtime);
}

int UCFileOperation::GetVersionInfo(const char *, UCString &out, const char *) {
  out.Empty();
  return 0;
}

// Answers 1 only when the link can be read and its target exists; otherwise out keeps its earlier
// value.
int UCFileOperation::ResolveAliasFile(const char *path, UCString &out) {
  if (!path || !*path) return 0;
  char target[MAX_PATH] = {};
  if (!ulwGetShortcutLink(path, target, MAX_PATH) || !IsExistence(target)) return 0;
  out = target;
  return 1;
}
