// Files and folders with the Win32 meanings, over POSIX. Paths are CP932 text and are converted to
// UTF-8 only here, where they meet the file system. A path longer than 259 bytes is refused (206).
// Every function answers non-zero on success; on failure it sets the last error and *error (if given).
#pragma once

#include <string>

#include "platform/ulw/ulwtypes.h"

enum : DWORD {
  GENERIC_READ = 0x80000000u,
  GENERIC_WRITE = 0x40000000u,
  FILE_SHARE_READ = 0x1,
  FILE_SHARE_WRITE = 0x2,
  FILE_SHARE_DELETE = 0x4,
  CREATE_NEW = 1,
  CREATE_ALWAYS = 2,
  OPEN_EXISTING = 3,
  OPEN_ALWAYS = 4,
  TRUNCATE_EXISTING = 5,
  FILE_ATTRIBUTE_NORMAL = 0x80,
  FILE_FLAG_DELETE_ON_CLOSE = 0x04000000u,
  FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u,
  FILE_FLAG_RANDOM_ACCESS = 0x10000000u,
  FILE_FLAG_NO_BUFFERING = 0x20000000u,
  FILE_FLAG_WRITE_THROUGH = 0x80000000u,
};

inline constexpr int UL_MAX_PATH_BYTES = MAX_PATH - 1;

// Sharing: a file opened with share 0 takes an exclusive lock and any other share mode a shared one,
// so an open that would conflict fails with 32 (ERROR_SHARING_VIOLATION). creator and type are kept
// for the callers and ignored. *handle is INVALID_HANDLE_VALUE after a failure.
BOOL ulOpenFile(const char *path, HANDLE *handle, DWORD access, DWORD share, DWORD creation, DWORD flags,
                DWORD creator, DWORD type, DWORD *error);
// Reading at the end of the file succeeds with fewer bytes done.
BOOL ulReadFile(HANDLE handle, void *buffer, DWORD size, DWORD *done, DWORD *error);
BOOL ulWriteFile(HANDLE handle, const void *buffer, DWORD size, DWORD *done, DWORD *error);
BOOL ulCloseFile(HANDLE handle);
// Ends the file at its current position.
BOOL ulSetEndOfFile(HANDLE handle);
// 183 when the name exists already, whatever it names.
BOOL ulCreateFolder(const char *path, void *reserved, DWORD *error);
BOOL ulDeleteFile(const char *path, DWORD *error);
// Fails with 80 when newPath exists; never replaces it.
BOOL ulChangeFileName(const char *newPath, const char *oldPath, DWORD *error);

// A shortcut is a symbolic link here: its resolved target (CP932) into buffer. 0 and an empty buffer
// when the path is no link or its target cannot be resolved.
BOOL ulwGetShortcutLink(const char *link, char *buffer, int size);

// The descriptor behind a file handle (-1 for none), for the other stand-ins' file calls.
int ulFileDescriptor(HANDLE handle);

// CP932 path to the file system's UTF-8 form and back; false (last error 1113 or 206) when the text
// cannot be converted or is too long.
bool ulPathToNative(const char *path, std::string &native);
bool ulPathFromNative(const char *native, std::string &path);
// A file removed, or renamed (over any file at the new path), by program paths: their native names are
// what the file system knows once a path holds a Japanese letter. false on failure, with errno set.
bool ulRemoveFile(const char *path);
bool ulRenameFile(const char *from, const char *to);

// Parts of a '/'-separated path into a buffer of size bytes (cut to fit, always terminated); every scan
// steps over double-byte characters. The folder part has no trailing separator except the root "/".
// A leading dot starts a name, not an extension.
void ulGetFileNamefromFullPath(const char *path, char *buffer, size_t size = MAX_PATH);
void ulGetFolderfromFullPath(const char *path, char *buffer, size_t size = MAX_PATH);
void ulGetFileNameDelExt(const char *path, char *buffer, size_t size = MAX_PATH);
void ulCopyExtension(const char *path, char *buffer, size_t size = MAX_PATH);
