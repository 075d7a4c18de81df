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
// Driver: posts the shell's drop of the paths (CP932) at the client point, as WM_DROPFILES with a block
// the window finishes with DragFinish; FALSE when the block cannot be made.
BOOL winDriverPostDropFiles(HWND hwnd, const char *const *paths, int count, POINT client);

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

// Opens an http or https address, or an existing file, with the desktop's handler. A program (an
// executable file without an extension) is started instead, with the parameters split as
// CreateProcessA splits a command line, never through a shell: "open" starts it directly, "runas" through
// pkexec with its absolute path, which fails when pkexec is missing. Any other target or verb, and
// parameters for a document, are refused with 2; an address or document that nothing on the desktop
// opens answers SE_ERR_NOASSOC. Above 32 on success.
inline constexpr int SE_ERR_NOASSOC = 31;
HINSTANCE ShellExecuteA(HWND hwnd, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int show);
// Whether the program runs as root.
BOOL IsUserAnAdmin();
enum : ULONG { SEE_MASK_NOCLOSEPROCESS = 0x40, SEE_MASK_FLAG_NO_UI = 0x400 };
struct SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void *lpIDList;
  LPCSTR lpClass;
  void *hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
};
// ShellExecuteA with the record's fields; hInstApp takes its answer. With SEE_MASK_NOCLOSEPROCESS a
// started program's handle goes to hProcess (null otherwise), to be waited for and closed.
BOOL ShellExecuteExA(SHELLEXECUTEINFOA *info);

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
  SHGFI_PIDL = 0x0008,
  SHGFI_USEFILEATTRIBUTES = 0x0010,
  SHGFI_DISPLAYNAME = 0x0200,
  SHGFI_TYPENAME = 0x0400,
  SHGFI_SYSICONINDEX = 0x4000,
};
enum : DWORD { FILE_ATTRIBUTE_READONLY = 0x01, FILE_ATTRIBUTE_HIDDEN = 0x02, FILE_ATTRIBUTE_DIRECTORY = 0x10 };
// With SHGFI_PIDL the path is an absolute item id list (below). SHGFI_TYPENAME types a folder as a folder
// and a file by its extension, from a table of the kinds a person meets here; others "<EXT> File".
DWORD_PTR SHGetFileInfoA(LPCSTR path, DWORD attributes, SHFILEINFOA *info, UINT size, UINT flags);

// The shell namespace over plain paths. An item is one path component: its 16-bit size (counting the
// size itself) and the CP932 name, NUL-ended; a list ends with a 16-bit 0. The empty list is the desktop,
// the file system's root. An item whose name begins with a 0 byte is a place without a path (the
// computer, CSIDL_DRIVES).
#pragma pack(push, 1)
struct SHITEMID {
  USHORT cb;
  BYTE abID[1];
};
struct ITEMIDLIST {
  SHITEMID mkid;
};
#pragma pack(pop)
using LPITEMIDLIST = ITEMIDLIST *;
using LPCITEMIDLIST = const ITEMIDLIST *;

inline constexpr LONG E_NOTIMPL = static_cast<LONG>(0x80004001u);
inline constexpr LONG E_NOINTERFACE = static_cast<LONG>(0x80004002u);
inline constexpr LONG E_OUTOFMEMORY = static_cast<LONG>(0x8007000Eu);
inline constexpr LONG HRESULT_FILE_NOT_FOUND = static_cast<LONG>(0x80070002u);
inline bool SUCCEEDED(LONG hr) { return hr >= 0; }
inline bool FAILED(LONG hr) { return hr < 0; }

// Interfaces hand their own reference back through Release; only the interfaces the program uses are
// answered by QueryInterface.
struct IUnknown {
  virtual LONG QueryInterface(const GUID &iid, void **out) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;

 protected:
  ~IUnknown() = default;
};
struct IMalloc : IUnknown {
  virtual void *Alloc(size_t size) = 0;
  virtual void *Realloc(void *block, size_t size) = 0;
  virtual void Free(void *block) = 0;
  virtual size_t GetSize(void *block) = 0;
  virtual int DidAlloc(void *block) = 0;
  virtual void HeapMinimize() = 0;

 protected:
  ~IMalloc() = default;
};
struct IEnumIDList : IUnknown {
  // S_FALSE when fewer than count items were left.
  virtual LONG Next(ULONG count, LPITEMIDLIST *items, ULONG *fetched) = 0;
  virtual LONG Skip(ULONG count) = 0;
  virtual LONG Reset() = 0;
  virtual LONG Clone(IEnumIDList **out) = 0;

 protected:
  ~IEnumIDList() = default;
};

enum : UINT { STRRET_WSTR = 0, STRRET_OFFSET = 1, STRRET_CSTR = 2 };
struct STRRET {
  UINT uType;
  union {
    LPWSTR pOleStr;  // from the shell's allocator
    UINT uOffset;    // into the item
    char cStr[260];
  };
};
enum : DWORD { SHGDN_NORMAL = 0, SHGDN_INFOLDER = 1, SHGDN_FOREDITING = 0x1000, SHGDN_FORADDRESSBAR = 0x4000,
               SHGDN_FORPARSING = 0x8000 };
enum : DWORD { SHCONTF_FOLDERS = 0x20, SHCONTF_NONFOLDERS = 0x40, SHCONTF_INCLUDEHIDDEN = 0x80 };
// SFGAO_LINK: a ".lnk" file or a symbolic link. Nothing here is shared, so SFGAO_SHARE is never given.
enum : ULONG {
  SFGAO_LINK = 0x00010000u,
  SFGAO_SHARE = 0x00020000u,
  SFGAO_FOLDER = 0x20000000u,
  SFGAO_FILESYSTEM = 0x40000000u,
  SFGAO_HASSUBFOLDER = 0x80000000u,
};
struct IBindCtx;

struct IShellFolder : IUnknown {
  virtual LONG ParseDisplayName(HWND owner, IBindCtx *bind, LPWSTR name, ULONG *eaten, LPITEMIDLIST *list,
                                ULONG *attributes) = 0;
  virtual LONG EnumObjects(HWND owner, DWORD flags, IEnumIDList **out) = 0;
  virtual LONG BindToObject(LPCITEMIDLIST list, IBindCtx *bind, const GUID &iid, void **out) = 0;
  virtual LONG BindToStorage(LPCITEMIDLIST list, IBindCtx *bind, const GUID &iid, void **out) = 0;
  // The sign of the answer's low 16 bits orders the two lists by name.
  virtual LONG CompareIDs(LPARAM column, LPCITEMIDLIST a, LPCITEMIDLIST b) = 0;
  virtual LONG CreateViewObject(HWND owner, const GUID &iid, void **out) = 0;
  virtual LONG GetAttributesOf(UINT count, LPCITEMIDLIST *items, ULONG *attributes) = 0;
  virtual LONG GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST *items, const GUID &iid, UINT *reserved,
                             void **out) = 0;
  virtual LONG GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET *name) = 0;
  // Renames the item in this folder (rename(2)); the new item, from the shell's allocator, through out.
  virtual LONG SetNameOf(HWND owner, LPCITEMIDLIST item, LPCWSTR name, DWORD flags, LPITEMIDLIST *out) = 0;

 protected:
  ~IShellFolder() = default;
};
inline constexpr GUID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IMalloc = {0x00000002, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

// Auto-completion of an edit: the class object the shell registers in process, fed by a string
// enumerator. Any other class id answers REGDB_E_CLASSNOTREG.
inline constexpr LONG REGDB_E_CLASSNOTREG = static_cast<LONG>(0x80040154u);
enum : DWORD { CLSCTX_INPROC_SERVER = 1 };
enum : DWORD { ACO_NONE = 0, ACO_AUTOSUGGEST = 0x1, ACO_AUTOAPPEND = 0x2, ACO_USETAB = 0x10 };
struct IEnumString : IUnknown {
  // S_FALSE when fewer than count strings were left; each string from the shell's allocator.
  virtual LONG Next(ULONG count, LPWSTR *strings, ULONG *fetched) = 0;
  virtual LONG Skip(ULONG count) = 0;
  virtual LONG Reset() = 0;
  virtual LONG Clone(IEnumString **out) = 0;

 protected:
  ~IEnumString() = default;
};
struct IAutoComplete : IUnknown {
  virtual LONG Init(HWND edit, IUnknown *source, const WCHAR *registryPath, const WCHAR *quickComplete) = 0;
  virtual LONG Enable(BOOL enable) = 0;

 protected:
  ~IAutoComplete() = default;
};
struct IAutoComplete2 : IAutoComplete {
  virtual LONG SetOptions(DWORD flags) = 0;
  virtual LONG GetOptions(DWORD *flags) = 0;

 protected:
  ~IAutoComplete2() = default;
};
inline constexpr GUID IID_IEnumString = {0x00000101, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
inline constexpr GUID CLSID_AutoComplete = {0x00BB2763, 0x6A77, 0x11D0, {0xA5, 0x35, 0x00, 0xC0, 0x4F, 0xD7, 0xD0, 0x62}};
inline constexpr GUID IID_IAutoComplete = {0x00BB2762, 0x6A77, 0x11D0, {0xA5, 0x35, 0x00, 0xC0, 0x4F, 0xD7, 0xD0, 0x62}};
inline constexpr GUID IID_IAutoComplete2 = {0xEAC04BC0, 0x3791, 0x11D2, {0xBB, 0x95, 0x00, 0x60, 0x97, 0x7B, 0x46, 0x4C}};
LONG CoCreateInstance(const GUID &clsid, IUnknown *outer, DWORD context, const GUID &iid, void **out);
// The suggestion list an auto-completed edit shows under itself, or null while none shows.
HWND winAutoCompleteList(HWND edit);

LONG SHGetMalloc(IMalloc **out);
LONG SHGetDesktopFolder(IShellFolder **out);
// The location of a special folder: those of SHGetFolderPathA, the desktop (the root) and the computer.
LONG SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST *out);
// FALSE for a place without a path, or a path of MAX_PATH bytes or more.
BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path);
BOOL PathFileExistsA(LPCSTR path);
// "/" is the one root.
BOOL PathIsRootA(LPCSTR path);
// FILE_ATTRIBUTE_DIRECTORY for an existing folder, else 0.
BOOL PathIsDirectoryA(LPCSTR path);
// File operations of the shell: copying only, without questions or progress.
enum : UINT { FO_MOVE = 1, FO_COPY = 2, FO_DELETE = 3, FO_RENAME = 4 };
using FILEOP_FLAGS = WORD;
enum : WORD { FOF_SILENT = 0x0004, FOF_RENAMEONCOLLISION = 0x0008, FOF_NOCONFIRMATION = 0x0010, FOF_NOCONFIRMMKDIR = 0x0200 };
struct SHFILEOPSTRUCTA {
  HWND hwnd;
  UINT wFunc;
  LPCSTR pFrom;  // paths, each ended by a NUL, the list by a second one
  LPCSTR pTo;    // the destination folder, ended the same way
  FILEOP_FLAGS fFlags;
  BOOL fAnyOperationsAborted;
  LPVOID hNameMappings;
  LPCSTR lpszProgressTitle;
};
// FO_COPY: every path of the list into the destination folder (made when missing), folders with all they
// hold. A name already there is replaced, or with FOF_RENAMEONCOLLISION numbered "name (2).ext". A copy
// that fails leaves nothing of itself behind. 0 on success, else an error code (ERROR_NOT_SUPPORTED for
// the other operations).
int SHFileOperationA(SHFILEOPSTRUCTA *op);

// Copies from the shell's allocator; null when it has none to give.
LPITEMIDLIST ILClone(LPCITEMIDLIST list);
// The first list followed by the second; either may be null (the empty list).
LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second);

struct WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;  // 100 ns steps since 1601-01-01 UTC
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  char cFileName[MAX_PATH];
  char cAlternateFileName[14];
};
enum : int { SHGDFIL_FINDDATA = 1 };
// The find data of an item of the folder (the item relative to it); E_INVALIDARG for any other format or
// a buffer smaller than the record, HRESULT_FILE_NOT_FOUND for an item without an entry.
LONG SHGetDataFromIDListA(IShellFolder *folder, LPCITEMIDLIST item, int format, void *data, int size);
// Driver: the next count SHGetMalloc calls fail, as without a shell; and the count of desktop folders
// handed out, so that a test sees whether the shell was asked.
void winDriverFailShellMalloc(int count);
int winDriverDesktopFolderCount();

// Choosing a folder: the layer's dialog over a tree of the namespace below the root.
using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);
struct BROWSEINFOA {
  HWND hwndOwner;
  LPCITEMIDLIST pidlRoot;
  LPSTR pszDisplayName;  // MAX_PATH bytes
  LPCSTR lpszTitle;
  UINT ulFlags;
  BFFCALLBACK lpfn;
  LPARAM lParam;
  int iImage;
};
enum : UINT { BIF_RETURNONLYFSDIRS = 0x1, BIF_STATUSTEXT = 0x4, BIF_NEWDIALOGSTYLE = 0x40 };
// Callback messages, and the messages the callback sends to the dialog.
enum : UINT { BFFM_INITIALIZED = 1, BFFM_SELCHANGED = 2 };
enum : UINT { BFFM_SETSTATUSTEXTA = 0x0464, BFFM_ENABLEOK = 0x0465, BFFM_SETSELECTIONA = 0x0466 };
// Controls of the folder dialog.
enum : int { QV_BFF_TREE = 14145, QV_BFF_TITLE = 14146, QV_BFF_STATUS = 14147, QV_BFF_NEWFOLDER = 14148 };
inline constexpr const char *QV_BROWSEFOLDER_TEMPLATE = "BROWSEFOLDER";
// The new folder's name, asked for by the new-folder button, in its edit.
enum : int { QV_BFF_NEWNAME = 14149 };
inline constexpr const char *QV_BROWSENEWFOLDER_TEMPLATE = "BROWSENEWFOLDER";
// The chosen location (the caller frees it with the shell's allocator), or null when cancelled.
LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA *info);
