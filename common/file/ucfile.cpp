/*
 * Wraps one utility-library handle and turns failures into exceptions carrying a system error
 * code. Opening, reading, writing and cutting go through the library calls, while seeking, sizes
 * and times use the POSIX descriptor behind the same handle, so both kinds of call share one file
 * position. INVALID_HANDLE_VALUE marks the closed state, to which Close returns the object and
 * from which Create leaves it.
 */
#include "common/file/ucfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "common/base/ucexception.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

[[noreturn]] void Raise(DWORD code) { ucThrowError(static_cast<int>(code), UC_ALERT_SYSTEM_ERROR, "", "", "", "", ""); }

[[noreturn]] void RaiseErrno() { Raise(ulSetLastErrorFromErrno()); }

}  // namespace

UCFile::UCFile() : m_hFile(INVALID_HANDLE_VALUE) {}

UCFile::~UCFile() { Close(); }

// Gives the POSIX calls their descriptor. With nothing open it raises ERROR_INVALID_HANDLE (6) and
// also records it as the last error, so both ways of asking agree.
int UCFile::Descriptor() const {
  int fd = ulFileDescriptor(m_hFile);
  if (fd < 0) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    Raise(ERROR_INVALID_HANDLE);
  }
  return fd;
}

// Closes the file held before, even if the new open then fails. The handle is stored only after
// success, so a failed call leaves the object closed.
void UCFile::Create(const UCFilePath &path, unsigned int creator, unsigned int type, int access, int share,
                    int creation, int flags) {
  Close();
  m_Path = path;
  DWORD error = 0;
  HANDLE handle = INVALID_HANDLE_VALUE;
  if (!ulOpenFile(path, &handle, static_cast<DWORD>(access), static_cast<DWORD>(share), static_cast<DWORD>(creation),
                  static_cast<DWORD>(flags), creator, type, &error))
    Raise(error ? error : ulGetLastError());
  m_hFile = handle;
}

// The creating dispositions are refused before Create runs, so a file already open in this object
// stays open and nothing is made on disk.
void UCFile::Open(const UCFilePath &path, int access, int share, int creation, int flags) {
  if (creation == CREATE_NEW || creation == CREATE_ALWAYS) Raise(UC_ERR_PARAMETER);
  Create(path, kOpenCreatorAndType, kOpenCreatorAndType, access, share, creation, flags);
}

void UCFile::Read(void *buffer, DWORD size, DWORD *done) {
  DWORD local = 0, error = 0;
  if (!ulReadFile(m_hFile, buffer, size, done ? done : &local, &error)) Raise(error ? error : ulGetLastError());
  // A caller that asks for no count cannot see a short read, so it must not pass for a whole one.
  if (!done && local != size) {
    ulSetLastError(ERROR_HANDLE_EOF);
    Raise(ERROR_HANDLE_EOF);
  }
}

void UCFile::Write(void const *buffer, DWORD size, DWORD *done) {
  DWORD local = 0, error = 0;
  if (!ulWriteFile(m_hFile, buffer, size, done ? done : &local, &error)) Raise(error ? error : ulGetLastError());
}

// Distances may be negative for methods 1 and 2: with 6 bytes written, Seek(-4, 1) goes to offset
// 2. An unknown method raises ERROR_INVALID_PARAMETER before the position moves.
void UCFile::Seek(int64_t distance, DWORD method) {
  int whence = method == 0 ? SEEK_SET : method == 1 ? SEEK_CUR : method == 2 ? SEEK_END : -1;
  if (whence < 0) {
    ulSetLastError(ERROR_INVALID_PARAMETER);
    Raise(ERROR_INVALID_PARAMETER);
  }
  if (lseek(Descriptor(), static_cast<off_t>(distance), whence) < 0) RaiseErrno();
}

int64_t UCFile::GetPosition() const {
  off_t position = lseek(Descriptor(), 0, SEEK_CUR);
  if (position < 0) RaiseErrno();
  return static_cast<int64_t>(position);
}

int64_t UCFile::GetLength() const {
  struct stat st;
  if (fstat(Descriptor(), &st) != 0) RaiseErrno();
  return static_cast<int64_t>(st.st_size);
}

// The file ends at the current position afterwards, so callers seek first; this cuts a longer file
// and extends a shorter one.
void UCFile::SetEOF() {
  if (!ulSetEndOfFile(m_hFile)) Raise(ulGetLastError());
}

void UCFile::GetTime(UCTime &out) const {
  struct stat st;
  if (fstat(Descriptor(), &st) != 0) RaiseErrno();
  out = static_cast<LONG>(st.st_mtim.tv_sec);
}

void UCFile::CopyTime(UCFile &other) {
  int from = ulFileDescriptor(other.m_hFile), to = ulFileDescriptor(m_hFile);
  struct stat st;
  if (from < 0 || to < 0 || fstat(from, &st) != 0) return;
  // The file system keeps no settable creation time; access and write times carry over.
  const timespec times[2] = {st.st_atim, st.st_mtim};
  futimens(to, times);
}

// May be called repeatedly: the handle is reset after closing, so the destructor does not close it
// a second time.
void UCFile::Close() {
  if (m_hFile != INVALID_HANDLE_VALUE) ulCloseFile(m_hFile);
  m_hFile = INVALID_HANDLE_VALUE;
  m_Path.Empty();
}
