// The shell's folder and drop-file calls the program uses, on plain paths.
#pragma once

#include "platform/win/windef.h"

// The drop-file block: the header, then NUL-ended paths, then one more NUL.
struct DROPFILES {
  DWORD pFiles;  // offset of the file list
  POINT pt;
  BOOL fNC;
  BOOL fWide;
};

// Answers the count of paths for index 0xFFFFFFFF; else copies path index (CP932) and answers its length.
UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size);
BOOL DragQueryPoint(HDROP drop, LPPOINT pt);
void DragFinish(HDROP drop);
void DragAcceptFiles(HWND hwnd, BOOL accept);

enum : int {
  CSIDL_DESKTOP = 0x0000,
  CSIDL_PERSONAL = 0x0005,
  CSIDL_DRIVES = 0x0011,
  CSIDL_APPDATA = 0x001A,
  CSIDL_LOCAL_APPDATA = 0x001C,
  CSIDL_COMMON_APPDATA = 0x0023,
  CSIDL_WINDOWS = 0x0024,
  CSIDL_PROGRAM_FILES = 0x0026,
  CSIDL_MYPICTURES = 0x0027,
  CSIDL_FLAG_CREATE = 0x8000,
};
enum : LONG { S_OK = 0, S_FALSE = 1 };
inline constexpr LONG E_FAIL = static_cast<LONG>(0x80004005u);
inline constexpr LONG E_INVALIDARG = static_cast<LONG>(0x80070057u);

// Where the platform's known folders lie here: the XDG folders of the user, CP932, without a trailing
// separator, in a buffer of MAX_PATH bytes.
LONG SHGetFolderPathA(HWND hwnd, int folder, HANDLE token, DWORD flags, LPSTR path);

// Opens an http or https address, or an existing file, with the desktop's handler; any other target,
// verb or parameter is refused with 2. Above 32 on success.
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);

// File information: with SHGFI_SYSICONINDEX the shell's own small image list (folder, open folder, file)
// is answered and iIcon set to the path's image in it; 0 when the path does not exist.
struct SHFILEINFOA {
  HICON hIcon;
  int iIcon;
  DWORD dwAttributes;
  char szDisplayName[260];
  char szTypeName[80];
};
enum : UINT {
  SHGFI_LARGEICON = 0x0000,
  SHGFI_SMALLICON = 0x0001,
  SHGFI_OPENICON = 0x0002,
  SHGFI_USEFILEATTRIBUTES = 0x0010,
  SHGFI_DISPLAYNAME = 0x0200,
  SHGFI_SYSICONINDEX = 0x4000,
};
enum : DWORD { FILE_ATTRIBUTE_HIDDEN = 0x02, FILE_ATTRIBUTE_DIRECTORY = 0x10 };
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA *info, UINT size, UINT flags);
