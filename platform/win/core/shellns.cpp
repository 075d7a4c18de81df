// The shell namespace over plain paths: the task allocator, folders of the file system as shell folders
// (the desktop is the root), their items, and the special folders' locations.
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ulw/ulfile.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/windows.h"

namespace {

constexpr size_t kHeader = 16;  // the block's size, kept before it
std::atomic<int> g_failMalloc{0};
std::atomic<int> g_desktopCount{0};

bool sameGuid(const GUID &a, const GUID &b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class TaskAllocator final : public IMalloc {
 public:
  LONG QueryInterface(const GUID &iid, void **out) override {
    if (!out) return E_INVALIDARG;
    *out = sameGuid(iid, IID_IMalloc) || sameGuid(iid, IID_IUnknown) ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  // One allocator for the process; references only count.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  void *Alloc(size_t size) override {
    auto *p = static_cast<char *>(std::malloc(size + kHeader));
    if (!p) return nullptr;
    std::memcpy(p, &size, sizeof size);
    return p + kHeader;
  }
  void *Realloc(void *block, size_t size) override {
    if (!block) return Alloc(size);
    auto *p = static_cast<char *>(std::realloc(static_cast<char *>(block) - kHeader, size + kHeader));
    if (!p) return nullptr;
    std::memcpy(p, &size, sizeof size);
    return p + kHeader;
  }
  void Free(void *block) override {
    if (block) std::free(static_cast<char *>(block) - kHeader);
  }
  size_t GetSize(void *block) override {
    size_t size = 0;
    if (block) std::memcpy(&size, static_cast<char *>(block) - kHeader, sizeof size);
    return size;
  }
  int DidAlloc(void *) override { return -1; }
  void HeapMinimize() override {}
};

TaskAllocator &allocator() {
  static TaskAllocator a;
  return a;
}

// The names of a list's items; false when an item is malformed or names a place without a path.
bool namesOf(LPCITEMIDLIST list, std::vector<std::string> &names, bool *virtualPlace = nullptr) {
  if (virtualPlace) *virtualPlace = false;
  if (!list) return true;
  auto *p = reinterpret_cast<const BYTE *>(list);
  for (;;) {
    USHORT cb;
    std::memcpy(&cb, p, sizeof cb);
    if (cb == 0) return true;
    if (cb < 3) return false;
    const char *name = reinterpret_cast<const char *>(p + 2);
    if (name[0] == 0) {
      if (virtualPlace) *virtualPlace = true;
      return false;
    }
    names.emplace_back(name, strnlen(name, cb - 2));
    p += cb;
  }
}

LPITEMIDLIST makeList(const std::vector<std::string> &names) {
  size_t size = 2;
  for (const std::string &n : names) size += 2 + n.size() + 1;
  auto *p = static_cast<BYTE *>(allocator().Alloc(size));
  if (!p) return nullptr;
  BYTE *q = p;
  for (const std::string &n : names) {
    const auto cb = static_cast<USHORT>(2 + n.size() + 1);
    std::memcpy(q, &cb, 2);
    std::memcpy(q + 2, n.c_str(), n.size() + 1);
    q += cb;
  }
  q[0] = q[1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

std::string joinNames(const std::string &base, const std::vector<std::string> &names) {
  std::string path = base;
  for (const std::string &n : names) {
    if (path.empty() || path.back() != '/') path += '/';
    path += n;
  }
  return path.empty() ? "/" : path;
}

std::vector<std::string> splitPath(const std::string &path) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    if (j > i) out.push_back(path.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

bool statPath(const std::string &path, struct stat &st) {
  std::string native;
  return ulPathToNative(path.c_str(), native) && ::stat(native.c_str(), &st) == 0;
}

bool isLinkPath(const std::string &path) {
  std::string native;
  struct stat st;
  if (ulPathToNative(path.c_str(), native) && ::lstat(native.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) return true;
  return path.size() > 4 && strcasecmp(path.c_str() + path.size() - 4, ".lnk") == 0;
}

// What the namespace tells of an existing path; 0 for a missing one.
ULONG attributesOf(const std::string &path) {
  struct stat st;
  if (!statPath(path, st)) return isLinkPath(path) ? SFGAO_FILESYSTEM | SFGAO_LINK : 0;
  ULONG a = SFGAO_FILESYSTEM;
  if (S_ISDIR(st.st_mode)) a |= SFGAO_FOLDER;
  if (isLinkPath(path)) a |= SFGAO_LINK;
  return a;
}

// The bytes of a list without its ending 0, or -1 when it is malformed.
long listBytes(LPCITEMIDLIST list) {
  if (!list) return 0;
  auto *p = reinterpret_cast<const BYTE *>(list);
  long n = 0;
  for (;;) {
    USHORT cb;
    std::memcpy(&cb, p + n, sizeof cb);
    if (cb == 0) return n;
    if (cb < 3) return -1;
    n += cb;
  }
}

std::string fromWide(LPCWSTR text) {
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::string();
  std::string out(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, out.data(), n, nullptr, nullptr);
  out.resize(static_cast<size_t>(n - 1));
  return out;
}

LPWSTR toTaskWide(const std::string &text) {
  const int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (n <= 0) return nullptr;
  auto *w = static_cast<LPWSTR>(allocator().Alloc(static_cast<size_t>(n) * sizeof(WCHAR)));
  if (w) MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, w, n);
  return w;
}

class ItemEnumerator final : public IEnumIDList {
 public:
  explicit ItemEnumerator(std::vector<std::string> names) : names_(std::move(names)) {}
  LONG QueryInterface(const GUID &, void **out) override {
    if (out) *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  LONG Next(ULONG count, LPITEMIDLIST *items, ULONG *fetched) override {
    if (!items) return E_INVALIDARG;
    ULONG done = 0;
    while (done < count && at_ < names_.size()) items[done++] = makeList({names_[at_++]});
    if (fetched) *fetched = done;
    return done == count ? S_OK : S_FALSE;
  }
  LONG Skip(ULONG count) override {
    at_ = std::min(names_.size(), at_ + count);
    return at_ < names_.size() ? S_OK : S_FALSE;
  }
  LONG Reset() override {
    at_ = 0;
    return S_OK;
  }
  LONG Clone(IEnumIDList **out) override {
    if (!out) return E_INVALIDARG;
    auto *c = new ItemEnumerator(names_);
    c->at_ = at_;
    *out = c;
    return S_OK;
  }

 private:
  ~ItemEnumerator() = default;
  std::vector<std::string> names_;
  size_t at_ = 0;
  std::atomic<ULONG> refs_{1};  // items on several threads share their folder
};

class PathFolder final : public IShellFolder {
 public:
  explicit PathFolder(std::string path) : path_(std::move(path)) {}
  LONG QueryInterface(const GUID &iid, void **out) override {
    if (!out) return E_INVALIDARG;
    *out = sameGuid(iid, IID_IShellFolder) || sameGuid(iid, IID_IUnknown) ? this : nullptr;
    if (!*out) return E_NOINTERFACE;
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    const ULONG r = --refs_;
    if (r == 0) delete this;
    return r;
  }
  LONG ParseDisplayName(HWND, IBindCtx *, LPWSTR name, ULONG *eaten, LPITEMIDLIST *list, ULONG *attributes) override {
    if (!name || !list) return E_INVALIDARG;
    *list = nullptr;
    const std::string text = fromWide(name);
    const bool absolute = !text.empty() && text[0] == '/';
    if (text.empty() || (absolute && path_ != "/")) return E_INVALIDARG;
    std::vector<std::string> names = splitPath(text);
    const ULONG found = attributesOf(joinNames(path_, names));
    if (!found) return HRESULT_FILE_NOT_FOUND;
    *list = makeList(names);
    if (!*list) return E_OUTOFMEMORY;
    if (eaten) {
      ULONG n = 0;
      while (name[n]) ++n;
      *eaten = n;
    }
    if (attributes) *attributes &= found;
    return S_OK;
  }
  LONG EnumObjects(HWND, DWORD flags, IEnumIDList **out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    std::string native;
    if (!ulPathToNative(path_.c_str(), native)) return E_FAIL;
    DIR *d = opendir(native.c_str());
    if (!d) return E_FAIL;
    std::vector<std::string> names;
    while (dirent *e = readdir(d)) {
      std::string name;
      if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, "..")) continue;
      if (e->d_name[0] == '.' && !(flags & SHCONTF_INCLUDEHIDDEN)) continue;
      if (!ulPathFromNative(e->d_name, name)) continue;
      struct stat st;
      const bool folder = statPath(joinNames(path_, {name}), st) && S_ISDIR(st.st_mode);
      if (folder ? (flags & SHCONTF_FOLDERS) : (flags & SHCONTF_NONFOLDERS)) names.push_back(name);
    }
    closedir(d);
    std::sort(names.begin(), names.end());
    *out = new ItemEnumerator(std::move(names));
    return S_OK;
  }
  LONG BindToObject(LPCITEMIDLIST list, IBindCtx *, const GUID &iid, void **out) override {
    if (!out) return E_INVALIDARG;
    *out = nullptr;
    if (!sameGuid(iid, IID_IShellFolder)) return E_NOINTERFACE;
    std::vector<std::string> names;
    if (!namesOf(list, names)) return E_INVALIDARG;
    const std::string path = joinNames(path_, names);
    struct stat st;
    if (!statPath(path, st) || !S_ISDIR(st.st_mode)) return HRESULT_FILE_NOT_FOUND;
    *out = static_cast<IShellFolder *>(new PathFolder(path));
    return S_OK;
  }
  LONG BindToStorage(LPCITEMIDLIST, IBindCtx *, const GUID &, void **out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  LONG CompareIDs(LPARAM, LPCITEMIDLIST a, LPCITEMIDLIST b) override {
    std::vector<std::string> na, nb;
    if (!namesOf(a, na) || !namesOf(b, nb)) return E_INVALIDARG;
    const int c = na < nb ? -1 : nb < na ? 1 : 0;
    return static_cast<LONG>(static_cast<USHORT>(static_cast<short>(c)));
  }
  LONG CreateViewObject(HWND, const GUID &, void **out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  LONG GetAttributesOf(UINT count, LPCITEMIDLIST *items, ULONG *attributes) override {
    if (!attributes || (count && !items)) return E_INVALIDARG;
    ULONG common = ~0u;
    for (UINT i = 0; i < count; ++i) {
      std::vector<std::string> names;
      common &= namesOf(items[i], names) ? attributesOf(joinNames(path_, names)) : 0u;
    }
    *attributes &= common;
    return S_OK;
  }
  LONG GetUIObjectOf(HWND, UINT, LPCITEMIDLIST *, const GUID &, UINT *, void **out) override {
    if (out) *out = nullptr;
    return E_NOTIMPL;
  }
  // For parsing: the full path as a wide string; for editing: the name as a C string; else the name as
  // an offset into a one-item list, or the full path of a deeper one.
  LONG GetDisplayNameOf(LPCITEMIDLIST item, DWORD flags, STRRET *name) override {
    if (!name) return E_INVALIDARG;
    std::vector<std::string> names;
    if (!namesOf(item, names)) return E_INVALIDARG;
    const std::string full = joinNames(path_, names);
    if (flags & SHGDN_FORPARSING) {
      name->uType = STRRET_WSTR;
      name->pOleStr = toTaskWide(full);
      return name->pOleStr ? S_OK : E_OUTOFMEMORY;
    }
    const std::string last = names.empty() ? full : names.back();
    if ((flags & SHGDN_FOREDITING) || names.size() != 1) {
      if (last.size() >= sizeof name->cStr) return E_FAIL;
      name->uType = STRRET_CSTR;
      std::memcpy(name->cStr, last.c_str(), last.size() + 1);
      return S_OK;
    }
    name->uType = STRRET_OFFSET;
    name->uOffset = 2;
    return S_OK;
  }
  LONG SetNameOf(HWND, LPCITEMIDLIST item, LPCWSTR name, DWORD, LPITEMIDLIST *out) override {
    if (out) *out = nullptr;
    std::vector<std::string> names;
    if (!item || !name || !namesOf(item, names) || names.size() != 1) return E_INVALIDARG;
    const std::string to = fromWide(name);
    if (to.empty() || to.find('/') != std::string::npos || to == "." || to == "..") return E_INVALIDARG;
    std::string from, dest;
    if (!ulPathToNative(joinNames(path_, names).c_str(), from) || !ulPathToNative(joinNames(path_, {to}).c_str(), dest))
      return E_INVALIDARG;
    struct stat st;
    if (::stat(dest.c_str(), &st) == 0) return static_cast<LONG>(0x800700B7u);  // exists: never replaced
    if (std::rename(from.c_str(), dest.c_str()) != 0) return E_FAIL;
    if (out) *out = makeList({to});
    return S_OK;
  }

 private:
  ~PathFolder() = default;
  std::string path_;
  std::atomic<ULONG> refs_{1};  // items on several threads share their folder
};

}  // namespace

LONG SHGetMalloc(IMalloc **out) {
  if (!out) return E_INVALIDARG;
  int left = g_failMalloc.load();
  while (left > 0 && !g_failMalloc.compare_exchange_weak(left, left - 1)) {
  }
  if (left > 0) {
    *out = nullptr;
    return E_FAIL;
  }
  *out = &allocator();
  return S_OK;
}

LONG SHGetDesktopFolder(IShellFolder **out) {
  if (!out) return E_INVALIDARG;
  ++g_desktopCount;
  *out = new PathFolder("/");
  return S_OK;
}

LONG SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST *out) {
  if (!out) return E_INVALIDARG;
  *out = nullptr;
  folder &= ~CSIDL_FLAG_CREATE;
  if (folder == CSIDL_DESKTOP) {
    *out = makeList({});
  } else if (folder == CSIDL_DRIVES) {
    // One item whose name starts with 0: a place without a path.
    auto *p = static_cast<BYTE *>(allocator().Alloc(5));
    if (p) {
      const BYTE bytes[5] = {3, 0, 0, 0, 0};
      std::memcpy(p, bytes, sizeof bytes);
    }
    *out = reinterpret_cast<LPITEMIDLIST>(p);
  } else {
    char path[MAX_PATH];
    const LONG r = SHGetFolderPathA(owner, folder, nullptr, 0, path);
    if (r != S_OK) return r;
    *out = makeList(splitPath(path));
  }
  return *out ? S_OK : E_OUTOFMEMORY;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST list, LPSTR path) {
  if (!path) return FALSE;
  path[0] = 0;
  std::vector<std::string> names;
  if (!list || !namesOf(list, names)) return FALSE;
  const std::string full = joinNames("/", names);
  if (full.size() >= MAX_PATH) return FALSE;
  std::memcpy(path, full.c_str(), full.size() + 1);
  return TRUE;
}

BOOL PathFileExistsA(LPCSTR path) {
  struct stat st;
  return path && *path && statPath(path, st);
}

BOOL PathIsRootA(LPCSTR path) { return path && std::strcmp(path, "/") == 0; }

BOOL PathIsDirectoryA(LPCSTR path) {
  struct stat st;
  return path && *path && statPath(path, st) && S_ISDIR(st.st_mode) ? static_cast<BOOL>(FILE_ATTRIBUTE_DIRECTORY) : 0;
}

LPITEMIDLIST ILClone(LPCITEMIDLIST list) { return ILCombine(list, nullptr); }

LPITEMIDLIST ILCombine(LPCITEMIDLIST first, LPCITEMIDLIST second) {
  const long a = listBytes(first), b = listBytes(second);
  if (a < 0 || b < 0) return nullptr;
  auto *p = static_cast<BYTE *>(allocator().Alloc(static_cast<size_t>(a + b + 2)));
  if (!p) return nullptr;
  if (a) std::memcpy(p, first, static_cast<size_t>(a));
  if (b) std::memcpy(p + a, second, static_cast<size_t>(b));
  p[a + b] = p[a + b + 1] = 0;
  return reinterpret_cast<LPITEMIDLIST>(p);
}

LONG SHGetDataFromIDListA(IShellFolder *folder, LPCITEMIDLIST item, int format, void *data, int size) {
  if (!folder || !item || !data || format != SHGDFIL_FINDDATA || size < static_cast<int>(sizeof(WIN32_FIND_DATAA)))
    return E_INVALIDARG;
  STRRET name{};
  const LONG r = folder->GetDisplayNameOf(item, SHGDN_FORPARSING, &name);
  if (FAILED(r)) return r;
  const std::string path = fromWide(name.pOleStr);
  allocator().Free(name.pOleStr);
  struct stat st;
  if (!statPath(path, st)) return HRESULT_FILE_NOT_FOUND;
  auto *out = static_cast<WIN32_FIND_DATAA *>(data);
  std::memset(out, 0, sizeof *out);
  out->dwFileAttributes = S_ISDIR(st.st_mode) ? static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY) : static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL);
  if ((st.st_mode & 0222) == 0) out->dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  const size_t slash = path.rfind('/');
  const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
  if (!last.empty() && last[0] == '.') out->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
  const auto size64 = static_cast<uint64_t>(st.st_size);
  out->nFileSizeHigh = static_cast<DWORD>(size64 >> 32);
  out->nFileSizeLow = static_cast<DWORD>(size64);
  auto stamp = [](time_t t, FILETIME &ft) {
    const uint64_t v = (static_cast<uint64_t>(t) + 11644473600ull) * 10000000ull;
    ft.dwLowDateTime = static_cast<DWORD>(v);
    ft.dwHighDateTime = static_cast<DWORD>(v >> 32);
  };
  stamp(st.st_ctime, out->ftCreationTime);
  stamp(st.st_atime, out->ftLastAccessTime);
  stamp(st.st_mtime, out->ftLastWriteTime);
  std::snprintf(out->cFileName, sizeof out->cFileName, "%s", last.c_str());
  return S_OK;
}

void winDriverFailShellMalloc(int count) { g_failMalloc = count; }
int winDriverDesktopFolderCount() { return g_desktopCount.load(); }
