/*
 * Keeps one error number per thread and turns POSIX errno values into Win32 ones. Both errno
 * setters go through ulErrnoToError and store its result in t_lastError. Nothing here clears the
 * number on success, so it tells something only after a call that failed.
 */
#include "platform/ulw/ulerror.h"

#include <cerrno>

namespace {
thread_local DWORD t_lastError = 0;
}

DWORD ulGetLastError() { return t_lastError; }

void ulSetLastError(DWORD code) { t_lastError = code; }

DWORD ulErrnoToError(int err) {
  switch (err) {
    case 0: return ERROR_SUCCESS;
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EBUSY:
    case ETXTBSY:
    // EAGAIN is the same number as this one on Linux, so a label of its own would not compile.
    case EWOULDBLOCK: return ERROR_SHARING_VIOLATION;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_HANDLE_DISK_FULL;
    case EEXIST: return ERROR_FILE_EXISTS;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case EBADF: return ERROR_INVALID_HANDLE;
    case EINVAL: return ERROR_INVALID_PARAMETER;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EXDEV: return ERROR_NOT_SAME_DEVICE;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ELOOP: return ERROR_CANT_RESOLVE_FILENAME;
    case ENOSYS:
    case EOPNOTSUPP: return ERROR_NOT_SUPPORTED;
    case EIO: return ERROR_IO_DEVICE;
    case EILSEQ: return ERROR_NO_UNICODE_TRANSLATION;
    default: return ERROR_GEN_FAILURE;
  }
}

// Call it straight after the failing call, as a later library call may overwrite errno.
DWORD ulSetLastErrorFromErrno() { return ulSetLastErrorFromErrno(errno); }

DWORD ulSetLastErrorFromErrno(int err) {
  const DWORD code = ulErrnoToError(err);
  t_lastError = code;
  return code;
}
