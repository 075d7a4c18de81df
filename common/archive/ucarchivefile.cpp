/*
 * Backs an archive with one open file: the base class's buffered traffic reaches it through the
 * WriteSelf, ReadSelf and SeekSelf overrides. Both public ways of opening go through OpenFile,
 * which first closes any file still open, and closing flushes a storing archive before the handle
 * goes. Failures are thrown as error codes, except in the destructor, which prints them. Positions
 * and lengths are unsigned 32-bit numbers throughout.
 */
#include "common/archive/ucarchivefile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "common/base/ucexception.h"
#include "common/path/ucfilepath.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {
// Opening an existing file never creates one.
constexpr uint32_t kOpenCode = 0x41414141;
}

UCArchiveFile::UCArchiveFile() { Init(UCARCHIVE_LOAD, UCARCHIVE_CACHESIZE); }

UCArchiveFile::UCArchiveFile(uint32_t flags, uint32_t cacheSize) {
  if (cacheSize == 0) EnableCache(0);
  Init(flags, cacheSize);
}

// The flush has to happen in this destructor: once the base destructor runs, the WriteSelf
// override can no longer be reached.
UCArchiveFile::~UCArchiveFile() {
  try {
    FileClose();
  } catch (const UCException &e) {
    std::fprintf(stderr, "archive: bytes lost closing a file: error %d\n", e.GetErrorCode());
    CloseHandle();
  }
}

void UCArchiveFile::OpenFile(const char *path, uint32_t creator, uint32_t type, int access, int share,
                             int creation, int flags) {
  if (IsValid()) FileClose();
  ClearCache();
  HANDLE file = INVALID_HANDLE_VALUE;
  DWORD error = 0;
  if (!ulOpenFile(path, &file, static_cast<DWORD>(access), static_cast<DWORD>(share), static_cast<DWORD>(creation),
                  static_cast<DWORD>(flags), creator, type, &error)) {
    ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  }
  struct stat st;
  if (fstat(ulFileDescriptor(file), &st) != 0) {
    // The errno of fstat is saved before ulCloseFile, which could overwrite it.
    const DWORD e = ulSetLastErrorFromErrno();
    ulCloseFile(file);
    ucThrowError(static_cast<int>(e));
  }
  // Positions are 32-bit: a larger file is not one of ours.
  if (st.st_size > static_cast<off_t>(UINT32_MAX)) {
    ulCloseFile(file);
    ucThrowError(UC_ERR_FILE_FORMAT);
  }
  // Stored only after every check has passed, so a failed open leaves IsValid() false and no
  // handle behind.
  m_file = file;
  ResetMedium(static_cast<uint32_t>(st.st_size));
}

void UCArchiveFile::FileCreate(const UCFilePath &path, uint32_t creator, uint32_t type, int access, int share,
                               int creation, int flags) {
  OpenFile(path, creator, type, access, share, creation, flags);
}

void UCArchiveFile::FileOpen(const UCFilePath &path, int access, int share, int creation, int flags) {
  if (creation == CREATE_NEW || creation == CREATE_ALWAYS) ucThrowError(UC_ERR_PARAMETER);
  OpenFile(path, kOpenCode, kOpenCode, access, share, creation, flags);
}

void UCArchiveFile::CloseHandle() {
  if (m_file != INVALID_HANDLE_VALUE) ulCloseFile(m_file);
  m_file = INVALID_HANDLE_VALUE;
  ClearCache();
}

void UCArchiveFile::FileClose() {
  if (!IsValid()) {
    ClearCache();
    return;
  }
  try {
    if (IsSaving()) DoFlush();
  } catch (...) {
    // Closing before the rethrow means a later FileClose or the destructor finds no file and does
    // not try the failed flush again.
    CloseHandle();
    throw;
  }
  CloseHandle();
}

uint32_t UCArchiveFile::WriteSelf(const void *data, uint32_t n) {
  if (!IsValid()) ucThrowError(ERROR_INVALID_HANDLE);
  DWORD done = 0, error = 0;
  if (!ulWriteFile(m_file, data, n, &done, &error)) ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  return done;
}

uint32_t UCArchiveFile::ReadSelf(void *data, uint32_t n) {
  if (!IsValid()) ucThrowError(ERROR_INVALID_HANDLE);
  DWORD done = 0, error = 0;
  if (!ulReadFile(m_file, data, n, &done, &error)) ucThrowError(static_cast<int>(error ? error : ulGetLastError()));
  return done;
}

// Origin is ignored and the offset is read as unsigned, so -2 means position 4294967294.
uint32_t UCArchiveFile::SeekSelf(int32_t offset, uint32_t) {
  if (!IsValid()) ucThrowError(ERROR_INVALID_HANDLE);
  const uint32_t target = static_cast<uint32_t>(offset);
  off_t to = target;
  if (IsLoading() && target >= GetLength()) {
    // An empty file has no last byte; the subtraction below would wrap to 4294967295.
    if (GetLength() == 0) return target;
    to = GetLength() - 1;
  }
  if (lseek(ulFileDescriptor(m_file), to, SEEK_SET) < 0) ucThrowError(static_cast<int>(ulSetLastErrorFromErrno()));
  return target;
}
