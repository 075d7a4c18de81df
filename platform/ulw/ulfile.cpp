/*
 * Maps Win32-style file calls onto POSIX descriptors and splits CP932 paths into their parts. A
 * path call first passes through ulPathToNative, then makes its system call, and leaves through
 * Failed, FailedOn or Succeeded, which fill *error and, on failure, the thread's last error.
 * ulOpenFile packs the descriptor into a handle, and the read, write, close and end-of-file calls
 * unpack it with ulFileDescriptor. The path-part functions touch no file: they strip trailing
 * separators, find the name with NameStart and copy through CopyOut.
 */
#include "platform/ulw/ulfile.h"

#include <fcntl.h>
#include <iconv.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"

namespace {

// Answers FALSE so that a caller can record the error and leave in one return statement.
BOOL Failed(DWORD *error, DWORD code) {
  ulSetLastError(code);
  if (error) *error = code;
  return FALSE;
}

BOOL FailedErrno(DWORD *error) { return Failed(error, ulSetLastErrorFromErrno()); }

// Win32 tells a missing folder on the way (3) from a missing file (2); POSIX says ENOENT for both.
BOOL FailedOn(const std::string &native, DWORD *error) {
  // errno must still be that of the failed call here, because the stat below overwrites it.
  if (errno != ENOENT) return FailedErrno(error);
  const size_t slash = native.rfind('/');
  struct stat st;
  // For "/no/such" the folder "/no" is looked up and its absence gives 3. With no separator, or
  // only the leading one, there is no folder to miss and the answer is 2.
  if (slash != std::string::npos && slash > 0 && stat(native.substr(0, slash).c_str(), &st) != 0)
    return Failed(error, ERROR_PATH_NOT_FOUND);
  return Failed(error, ERROR_FILE_NOT_FOUND);
}

BOOL Succeeded(DWORD *error) {
  if (error) *error = 0;
  return TRUE;
}

// A file handle is its descriptor plus one, so that no valid handle is null.
HANDLE HandleOf(int fd) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd) + 1); }

// Converts the whole text or nothing: out is left empty when a character has no counterpart or the
// text ends inside one. Last error is left to the callers.
bool Convert(const char *from, const char *to, const char *text, std::string &out) {
  out.clear();
  const size_t len = std::strlen(text);
  if (len == 0) return true;
  // Both encodings agree on 7-bit text, and most paths are 7-bit: opening a converter costs more than the copy.
  if (std::all_of(text, text + len, [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    out.assign(text, len);
    return true;
  }
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Four bytes for each input byte cover the growth: a one-byte half-width katakana of CP932 takes
  // three in UTF-8.
  out.resize(len * 4 + 4);
  char *in = const_cast<char *>(text);
  size_t inLeft = len;
  char *o = out.data();
  size_t outLeft = out.size();
  const size_t r = iconv(cd, &in, &inLeft, &o, &outLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || inLeft != 0) {
    out.clear();
    return false;
  }
  out.resize(out.size() - outLeft);
  return true;
}

// Index just past the last separator outside double-byte characters, or 0 when there is none.
size_t NameStart(const char *path) {
  size_t start = 0;
  for (size_t i = 0; path[i]; ++i) {
    // A lead byte right before the terminator counts as a single byte, since skipping its partner
    // would carry the scan past the end.
    if (ulIsCP932LeadByte(static_cast<unsigned char>(path[i])) && path[i + 1]) {
      ++i;
      continue;
    }
    if (path[i] == '/') start = i + 1;
  }
  return start;
}

// Index of the dot that starts the extension within name, or npos.
size_t ExtensionDot(const char *name) {
  size_t dot = std::string::npos;
  for (size_t i = 0; name[i]; ++i) {
    if (ulIsCP932LeadByte(static_cast<unsigned char>(name[i])) && name[i + 1]) {
      ++i;
      continue;
    }
    // A later dot replaces an earlier one, so "pic.tar.png" gives 7, while i > 0 keeps ".hidden" a
    // name without extension.
    if (name[i] == '.' && i > 0) dot = i;
  }
  return dot;
}

// Copies n bytes of text into buffer, cut on a character boundary to fit, and terminates it.
void CopyOut(const char *text, size_t n, char *buffer, size_t size) {
  if (!buffer || size == 0) return;
  if (n > size - 1) {
    // With a size of 4, "ab" and one double-byte character come to 4 bytes: n drops to 3, the byte
    // at 2 is a lead byte, so n becomes 2 and "ab" is left.
    n = size - 1;
    // Do not keep half of a double-byte character.
    if (n > 0 && ulIsDoubleByteCheckEx(text, static_cast<int>(n - 1)) == 1) --n;
  }
  std::memmove(buffer, text, n);
  buffer[n] = '\0';
}

// A trailing separator (other than the root) does not end a component.
std::string WithoutTrailingSeparators(const char *path) {
  std::string p = path ? path : "";
  // Stopping at one character keeps "/" as it is and turns "//" into "/".
  while (p.size() > 1 && p.back() == '/' && ulIsDoubleByteCheckEx(p.c_str(), static_cast<int>(p.size() - 1)) == 0)
    p.pop_back();
  return p;
}

}  // namespace

// Reports through errno, which a refused conversion does not set, hence the EINVAL. std::remove
// also takes an empty folder, which ulDeleteFile refuses.
bool ulRemoveFile(const char *path) {
  std::string native;
  if (!ulPathToNative(path, native)) {
    errno = EINVAL;
    return false;
  }
  return std::remove(native.c_str()) == 0;
}

// Replaces an existing file at the new path, unlike ulChangeFileName.
bool ulRenameFile(const char *from, const char *to) {
  std::string a, b;
  if (!ulPathToNative(from, a) || !ulPathToNative(to, b)) {
    errno = EINVAL;
    return false;
  }
  return std::rename(a.c_str(), b.c_str()) == 0;
}

// The limit counts the CP932 bytes before conversion, so the UTF-8 form may be longer than 259
// bytes. Null is taken as an empty path and succeeds, which is why callers that need a name test
// for it themselves.
bool ulPathToNative(const char *path, std::string &native) {
  if (!path) path = "";
  if (std::strlen(path) > static_cast<size_t>(UL_MAX_PATH_BYTES)) {
    native.clear();
    ulSetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  if (!Convert(ulAnsiCodePageName(), "UTF-8", path, native)) {
    ulSetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  return true;
}

bool ulPathFromNative(const char *native, std::string &path) {
  if (!Convert("UTF-8", ulAnsiCodePageName(), native ? native : "", path)) {
    ulSetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  // Tested after the conversion, because the limit applies to the CP932 form and not to the UTF-8
  // text that came in.
  if (path.size() > static_cast<size_t>(UL_MAX_PATH_BYTES)) {
    path.clear();
    ulSetLastError(ERROR_FILENAME_EXCED_RANGE);
    return false;
  }
  return true;
}

// Undoes HandleOf: handle 1 is descriptor 0. Null and INVALID_HANDLE_VALUE both become -1, so
// callers need a single test for a negative number.
int ulFileDescriptor(HANDLE handle) {
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return -1;
  return static_cast<int>(reinterpret_cast<intptr_t>(handle) - 1);
}

// The order of the steps matters: open without truncating, turn folders away, take the lock, and
// only then empty the file or remove its name. From the open on, a failing step closes the
// descriptor before it returns.
BOOL ulOpenFile(const char *path, HANDLE *handle, DWORD access, DWORD share, DWORD creation, DWORD flags,
                DWORD /*creator*/, DWORD /*type*/, DWORD *error) {
  // Set before the first check, so that no failing return leaves an old value in the handle.
  if (handle) *handle = INVALID_HANDLE_VALUE;
  if (!path || !handle || !*path) return Failed(error, ERROR_INVALID_PARAMETER);
  std::string native;
  if (!ulPathToNative(path, native)) return Failed(error, ulGetLastError());

  int oflags = O_CLOEXEC;
  const bool reading = access & GENERIC_READ, writing = access & GENERIC_WRITE;
  // Access with neither read nor write opens for reading.
  oflags |= writing ? (reading ? O_RDWR : O_WRONLY) : O_RDONLY;
  switch (creation) {
    case CREATE_NEW: oflags |= O_CREAT | O_EXCL; break;
    case CREATE_ALWAYS: oflags |= O_CREAT | O_TRUNC; break;
    case OPEN_EXISTING: break;
    case OPEN_ALWAYS: oflags |= O_CREAT; break;
    case TRUNCATE_EXISTING: oflags |= O_TRUNC; break;
    default: return Failed(error, ERROR_INVALID_PARAMETER);
  }
  // Truncation waits until the sharing lock is held: a refused open must not empty someone's file.
  const bool truncate = oflags & O_TRUNC;
  oflags &= ~O_TRUNC;
  // ftruncate needs a descriptor open for writing. Refusing here, before open, also means that
  // CREATE_ALWAYS with read access creates no file.
  if (truncate && !writing) return Failed(error, ERROR_INVALID_PARAMETER);
  if (flags & FILE_FLAG_WRITE_THROUGH) oflags |= O_DSYNC;

  int fd = open(native.c_str(), oflags | ((flags & FILE_FLAG_NO_BUFFERING) ? O_DIRECT : 0), 0666);
  if (fd < 0 && errno == EINVAL && (flags & FILE_FLAG_NO_BUFFERING))
    fd = open(native.c_str(), oflags, 0666);  // a file system without direct I/O (tmpfs) still serves
  if (fd < 0) return FailedOn(native, error);

  struct stat st;
  // POSIX lets a folder be opened for reading, so it has to be turned away here; opening one for
  // writing already fails with EISDIR, which maps to the same 5.
  if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    close(fd);
    return Failed(error, ERROR_ACCESS_DENIED);
  }
  // flock belongs to the single open, so two opens within one process conflict as well. LOCK_NB
  // makes a conflict fail at once instead of waiting, and closing the descriptor releases the
  // lock.
  if (flock(fd, (share == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
    // Saved first, because close may change errno.
    const int e = errno;
    close(fd);
    return Failed(error, e == EWOULDBLOCK ? ERROR_SHARING_VIOLATION : ulErrnoToError(e));
  }
  if (truncate && ftruncate(fd, 0) != 0) {
    const int e = errno;
    close(fd);
    return Failed(error, ulErrnoToError(e));
  }
  // The name goes now, not at close; the data lives on until the descriptor is closed.
  if (flags & FILE_FLAG_DELETE_ON_CLOSE) unlink(native.c_str());
  *handle = HandleOf(fd);
  return Succeeded(error);
}

// Repeats read until size bytes are in or the file ends, as one call may deliver fewer. A signal
// only restarts the call, and after an error *done still tells how many bytes had arrived.
BOOL ulReadFile(HANDLE handle, void *buffer, DWORD size, DWORD *done, DWORD *error) {
  if (done) *done = 0;
  const int fd = ulFileDescriptor(handle);
  if (fd < 0) return Failed(error, ERROR_INVALID_HANDLE);
  DWORD total = 0;
  while (total < size) {
    const ssize_t n = read(fd, static_cast<char *>(buffer) + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      return FailedErrno(error);
    }
    if (n == 0) break;
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return Succeeded(error);
}

// Goes on after a partial write, so success means that all size bytes were taken. On an error,
// such as a full disk, *done holds the count written before it.
BOOL ulWriteFile(HANDLE handle, const void *buffer, DWORD size, DWORD *done, DWORD *error) {
  if (done) *done = 0;
  const int fd = ulFileDescriptor(handle);
  if (fd < 0) return Failed(error, ERROR_INVALID_HANDLE);
  DWORD total = 0;
  while (total < size) {
    const ssize_t n = write(fd, static_cast<const char *>(buffer) + total, size - total);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (done) *done = total;
      return FailedErrno(error);
    }
    total += static_cast<DWORD>(n);
  }
  if (done) *done = total;
  return Succeeded(error);
}

BOOL ulCloseFile(HANDLE handle) {
  const int fd = ulFileDescriptor(handle);
  if (fd < 0) return Failed(nullptr, ERROR_INVALID_HANDLE);
  // Linux has already released the descriptor when close reports EINTR. A second close could hit a
  // file that another thread has just opened under the same number, so this counts as success.
  if (close(fd) != 0 && errno != EINTR) return FailedErrno(nullptr);
  return TRUE;
}

BOOL ulSetEndOfFile(HANDLE handle) {
  const int fd = ulFileDescriptor(handle);
  if (fd < 0) return Failed(nullptr, ERROR_INVALID_HANDLE);
  // A move by 0 only asks for the position. If it lies past the end, ftruncate extends the file
  // with zeros.
  const off_t at = lseek(fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(fd, at) != 0) return FailedErrno(nullptr);
  return TRUE;
}

BOOL ulCreateFolder(const char *path, void *, DWORD *error) {
  std::string native;
  if (!path || !*path) return Failed(error, ERROR_INVALID_PARAMETER);
  if (!ulPathToNative(path, native)) return Failed(error, ulGetLastError());
  if (mkdir(native.c_str(), 0777) != 0) {
    // Handled apart because the errno table turns EEXIST into 80, not 183.
    if (errno == EEXIST) return Failed(error, ERROR_ALREADY_EXISTS);
    return FailedOn(native, error);
  }
  return Succeeded(error);
}

BOOL ulDeleteFile(const char *path, DWORD *error) {
  std::string native;
  if (!path || !*path) return Failed(error, ERROR_INVALID_PARAMETER);
  if (!ulPathToNative(path, native)) return Failed(error, ulGetLastError());
  // unlink does not remove folders; on Linux it fails with EISDIR, which becomes 5.
  if (unlink(native.c_str()) != 0) return FailedOn(native, error);
  return Succeeded(error);
}

BOOL ulChangeFileName(const char *newPath, const char *oldPath, DWORD *error) {
  std::string to, from;
  if (!newPath || !*newPath || !oldPath || !*oldPath) return Failed(error, ERROR_INVALID_PARAMETER);
  if (!ulPathToNative(newPath, to) || !ulPathToNative(oldPath, from)) return Failed(error, ulGetLastError());
  // RENAME_NOREPLACE makes the test for an existing name and the rename one step in the kernel.
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return Succeeded(error);
  if (errno != EINVAL && errno != ENOSYS) return FailedOn(from, error);
  // The file system cannot refuse to replace by itself: check first, then rename.
  struct stat st;
  // lstat does not follow links, so a dangling link at the new path also counts as taken.
  if (lstat(to.c_str(), &st) == 0) return Failed(error, ERROR_FILE_EXISTS);
  if (rename(from.c_str(), to.c_str()) != 0) return FailedOn(from, error);
  return Succeeded(error);
}

BOOL ulwGetShortcutLink(const char *link, char *buffer, int size) {
  if (buffer && size > 0) buffer[0] = '\0';
  std::string native, path;
  struct stat st;
  if (!link || !*link || !ulPathToNative(link, native)) return FALSE;
  // lstat looks at the link itself; stat would describe the target and the test below would never
  // see a link.
  if (lstat(native.c_str(), &st) != 0) return FailedErrno(nullptr);
  if (!S_ISLNK(st.st_mode)) return Failed(nullptr, ERROR_INVALID_PARAMETER);
  // realpath follows the whole chain of links and allocates its answer, which is freed below on
  // both outcomes.
  char *resolved = realpath(native.c_str(), nullptr);
  if (!resolved) return FailedErrno(nullptr);
  const bool ok = ulPathFromNative(resolved, path);
  std::free(resolved);
  // A target that does not fit is refused rather than cut as CopyOut would do, since a shortened
  // path could name another file.
  if (!ok || !buffer || size <= 0 || path.size() > static_cast<size_t>(size - 1)) return Failed(nullptr, ERROR_INSUFFICIENT_BUFFER);
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  return TRUE;
}

// "/home/u/dir/" loses its last separator, NameStart gives 8, and "dir" is copied.
void ulGetFileNamefromFullPath(const char *path, char *buffer, size_t size) {
  const std::string p = WithoutTrailingSeparators(path);
  const size_t start = p == "/" ? 1 : NameStart(p.c_str());
  CopyOut(p.c_str() + start, p.size() - start, buffer, size);
}

// For "/home/u/dir" the name starts at 8 and the separator before it is dropped, which leaves 7
// bytes, "/home/u". "/top" stops at 1 and gives "/"; a bare "name.txt" gives an empty text.
void ulGetFolderfromFullPath(const char *path, char *buffer, size_t size) {
  const std::string p = WithoutTrailingSeparators(path);
  size_t start = p == "/" ? 1 : NameStart(p.c_str());
  size_t end = start;
  // Drop the separator before the name, except the root's own.
  while (end > 1 && p[end - 1] == '/' && ulIsDoubleByteCheckEx(p.c_str(), static_cast<int>(end - 1)) == 0) --end;
  CopyOut(p.c_str(), end, buffer, size);
}

// Only the last extension goes: "pic.tar.png" gives "pic.tar", and "b." gives "b".
void ulGetFileNameDelExt(const char *path, char *buffer, size_t size) {
  const std::string p = WithoutTrailingSeparators(path);
  const char *name = p.c_str() + (p == "/" ? 1 : NameStart(p.c_str()));
  const size_t dot = ExtensionDot(name);
  CopyOut(name, dot == std::string::npos ? std::strlen(name) : dot, buffer, size);
}

void ulCopyExtension(const char *path, char *buffer, size_t size) {
  const std::string p = WithoutTrailingSeparators(path);
  const char *name = p.c_str() + (p == "/" ? 1 : NameStart(p.c_str()));
  const size_t dot = ExtensionDot(name);
  // No dot and a dot at the very end both give an empty text, so the result cannot tell "b" from
  // "b.".
  if (dot == std::string::npos) {
    CopyOut("", 0, buffer, size);
    return;
  }
  CopyOut(name + dot + 1, std::strlen(name + dot + 1), buffer, size);
}
