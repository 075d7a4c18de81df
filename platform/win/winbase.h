// The thread's last error under its system names; it is the utility library's own last error.
#pragma once

#include "platform/ulw/ulwtypes.h"

DWORD GetLastError();
void SetLastError(DWORD code);

// Global memory: the utility library's movable blocks, so a block from either side is freed by either.
// A handle is also the address of the block's first byte.
enum : UINT {
  GMEM_FIXED = 0x0000,
  GMEM_MOVEABLE = 0x0002,
  GMEM_ZEROINIT = 0x0040,
  GMEM_DDESHARE = 0x2000,
  GMEM_SHARE = 0x2000,
  GHND = 0x0042,
  GPTR = 0x0040,
};
using HGLOBAL = HANDLE;
HGLOBAL GlobalAlloc(UINT flags, size_t bytes);
HGLOBAL GlobalReAlloc(HGLOBAL mem, size_t bytes, UINT flags);
void *GlobalLock(HGLOBAL mem);
BOOL GlobalUnlock(HGLOBAL mem);
HGLOBAL GlobalFree(HGLOBAL mem);
size_t GlobalSize(HGLOBAL mem);
HGLOBAL GlobalHandle(const void *mem);

struct MEMORYSTATUSEX {
  DWORD dwLength;
  DWORD dwMemoryLoad;
  ULONGLONG ullTotalPhys;
  ULONGLONG ullAvailPhys;
  ULONGLONG ullTotalPageFile;
  ULONGLONG ullAvailPageFile;
  ULONGLONG ullTotalVirtual;
  ULONGLONG ullAvailVirtual;
  ULONGLONG ullAvailExtendedVirtual;
};
BOOL GlobalMemoryStatusEx(MEMORYSTATUSEX *status);

// A new random identifier (version 4).
LONG UuidCreate(GUID *uuid);

// The system version: a fixed one, the NT family's.
struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};
enum : DWORD { VER_PLATFORM_WIN32_WINDOWS = 1, VER_PLATFORM_WIN32_NT = 2 };
// Takes either record by its size word (148 or 156 bytes).
BOOL GetVersionExA(OSVERSIONINFOA *info);

// Processes and the system's folders. Paths are CP932; the folder buffers take MAX_PATH bytes.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);
// $TMPDIR or /tmp, with a trailing separator; the length written, or the size needed when it does not fit.
DWORD GetTempPathA(DWORD size, LPSTR buffer);
// The path with every part resolved; 0 and error 2 when it does not exist.
DWORD GetLongPathNameA(LPCSTR path, LPSTR buffer, DWORD size);
// Shared libraries (plug-ins) by path, through the dynamic loader: null and error 126 when the library or
// one it needs cannot be loaded, 127 when it has no such export.
using FARPROC = void (*)();
HMODULE LoadLibraryA(LPCSTR path);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// "/": the drive whose free space the program checks.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);
enum : DWORD { CREATE_NEW_CONSOLE = 0x10, CREATE_NEW_PROCESS_GROUP = 0x200, CREATE_DEFAULT_ERROR_MODE = 0x04000000 };
struct STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved, lpDesktop, lpTitle;
  DWORD dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute, dwFlags;
  WORD wShowWindow, cbReserved2;
  BYTE *lpReserved2;
  HANDLE hStdInput, hStdOutput, hStdError;
};
struct PROCESS_INFORMATION {
  HANDLE hProcess;  // the process id; the child is reaped when it ends, so nothing is closed
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
};
// The program is the application name, else the command line's first argument (quoted when it holds
// blanks); it is started directly, never through a shell, with the command line's arguments.
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, void *processAttributes, void *threadAttributes,
                    BOOL inheritHandles, DWORD flags, void *environment, LPCSTR folder, STARTUPINFOA *startup,
                    PROCESS_INFORMATION *info);
// Named mutexes between processes of the invoking user: a lock file in the user's runtime folder
// ($XDG_RUNTIME_DIR; the invoking user's /run/user folder under pkexec; else the temporary folder) held
// with flock while the handle that took it is open. A name held elsewhere gives a handle that holds
// nothing, with last error 183; null when the lock file cannot be made. Ownership is not asked for.
HANDLE CreateMutexA(void *attributes, BOOL initialOwner, LPCSTR name);
// Closes a mutex handle, which lets its lock go, or a process handle (the process runs on); FALSE and
// error 6 for any other handle.
BOOL CloseHandle(HANDLE handle);
// Waits for a process handle's process to end: WAIT_OBJECT_0 once it has, WAIT_TIMEOUT when the time ran
// out first; WAIT_FAILED and error 6 for any other handle.
enum : DWORD { INFINITE = 0xFFFFFFFF, WAIT_OBJECT_0 = 0, WAIT_TIMEOUT = 258, WAIT_FAILED = 0xFFFFFFFF };
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// Drives are the mounted volumes: "/" and every mount of a device, each as its CP932 mount point
// with a trailing separator. The strings follow one another, each ended by a NUL, with one more NUL
// after the last; the length without that NUL is answered, or the size needed when they do not fit.
DWORD GetLogicalDriveStringsA(DWORD size, LPSTR buffer);
enum : UINT {
  DRIVE_UNKNOWN = 0,
  DRIVE_NO_ROOT_DIR = 1,
  DRIVE_REMOVABLE = 2,
  DRIVE_FIXED = 3,
  DRIVE_REMOTE = 4,
  DRIVE_CDROM = 5,
  DRIVE_RAMDISK = 6,
};
// DRIVE_CDROM for an optical file system or device, DRIVE_NO_ROOT_DIR for a path that is no mount point.
UINT GetDriveTypeA(LPCSTR root);
// The volume's label (CP932; empty when it has none) and its file system's name; FALSE and error 3 for a
// path that is no mount point, 122 when a buffer is too small. Serial, name length and flags are 0.
BOOL GetVolumeInformationA(LPCSTR root, LPSTR label, DWORD labelSize, DWORD *serial, DWORD *maxComponent,
                           DWORD *flags, LPSTR fileSystem, DWORD fileSystemSize);

// OLE: counted; nothing else is needed here.
LONG OleInitialize(void *reserved);
void OleUninitialize();
int winOleInitCount();
