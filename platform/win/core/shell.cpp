// Drop-file blocks and the known folders.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winshell.h"

namespace {

// Walks the NUL-terminated paths that follow the header until an empty one ends the list. The
// result points into the block, so it holds only while the caller keeps the block locked.
const char *pathAt(const char *block, size_t size, UINT index, bool *found) {
  size_t off = sizeof(DROPFILES);
  *found = false;
  for (UINT i = 0; off < size && block[off]; ++i) {
    const char *p = block + off;
    // Bounded by what is left of the block: a path without its NUL gives off + len == size, which
    // the next line refuses.
    size_t len = strnlen(p, size - off);
    if (off + len >= size) return nullptr;  // a path that runs past the block
    if (i == index) {
      *found = true;
      return p;
    }
    off += len + 1;
  }
  return nullptr;
}

std::string home() {
  const char *h = std::getenv("HOME");
  return h && *h ? h : "/tmp";
}

std::string xdg(const char *var, const char *fallback) {
  const char *v = std::getenv(var);
  // Only an absolute value counts; an unset, empty or relative one gives the fallback under the
  // home folder.
  return v && *v == '/' ? std::string(v) : home() + fallback;
}

// The person's documents folder as the desktop names it in user-dirs.dirs, else "Documents" in the home
// folder: documents never land in the home folder itself, which the desktop names when it has turned the
// folder off. Only "$HOME/..." and absolute values count, the two forms the desktop writes.
std::string documents() {
  auto expand = [](std::string v) -> std::string {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    // The name must end after $HOME: "$HOME/Papers" is expanded, while "$HOMEWORK/x" stays as it
    // is and is then refused for not starting with a slash.
    if (v.rfind("$HOME", 0) == 0 && (v.size() == 5 || v[5] == '/')) v = home() + v.substr(5);
    if (v.empty() || v[0] != '/') return std::string();
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
  };
  std::string found;
  if (FILE *f = std::fopen((xdg("XDG_CONFIG_HOME", "/.config") + "/user-dirs.dirs").c_str(), "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
      std::string l = line;
      while (!l.empty() && (l.back() == '\n' || l.back() == '\r')) l.pop_back();
      static const std::string kKey = "XDG_DOCUMENTS_DIR=";
      // The last matching line wins, and if its value is refused it also clears what an earlier
      // line gave.
      if (l.rfind(kKey, 0) == 0) found = expand(l.substr(kKey.size()));
    }
    std::fclose(f);
  }
  std::string bare = home();
  while (bare.size() > 1 && bare.back() == '/') bare.pop_back();
  // Both sides have lost their trailing slashes by now, so "$HOME/" is recognised as the home
  // folder too and becomes its Documents folder.
  return found.empty() || found == bare ? bare + "/Documents" : found;
}

}  // namespace

using namespace qvw;

UINT DragQueryFileA(HDROP drop, UINT index, LPSTR buffer, UINT size) {
  auto *block = static_cast<const char *>(GlobalLock(reinterpret_cast<HGLOBAL>(drop)));
  if (!block) return 0;
  size_t total = GlobalSize(reinterpret_cast<HGLOBAL>(drop));
  DWORD listAt;
  std::memcpy(&listAt, block, sizeof listAt);
  UINT result = 0;
  // pathAt starts right behind the header, so a block whose list lies elsewhere is answered as
  // empty.
  if (total >= sizeof(DROPFILES) && listAt == sizeof(DROPFILES)) {
    if (index == 0xFFFFFFFFu) {
      // result is both the count so far and the next index to try: with two paths, indexes 0 and 1
      // are found, index 2 clears found, and 2 is returned.
      bool found = true;
      while (found && pathAt(block, total, result, &found)) ++result;
    } else {
      bool found;
      const char *p = pathAt(block, total, index, &found);
      if (p) {
        // strlen cannot leave the block, as pathAt returns only paths whose NUL lies inside it.
        UINT len = static_cast<UINT>(std::strlen(p));
        result = len;
        if (buffer && size > 0) {
          // One byte is kept for the NUL: "/a/one.qvp" into 5 bytes gives "/a/o" and returns 4.
          // Without a buffer the full length 10 is returned, so a caller needs one byte more than
          // that.
          UINT n = len < size - 1 ? len : size - 1;
          std::memcpy(buffer, p, n);
          buffer[n] = 0;
          result = n;
        }
      }
    }
  }
  GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
  return result;
}

BOOL DragQueryPoint(HDROP drop, LPPOINT pt) {
  auto *df = static_cast<const DROPFILES *>(GlobalLock(reinterpret_cast<HGLOBAL>(drop)));
  if (!df || !pt) return FALSE;
  *pt = df->pt;
  BOOL client = !df->fNC;
  GlobalUnlock(reinterpret_cast<HGLOBAL>(drop));
  return client;
}

BOOL winDriverPostDropFiles(HWND hwnd, const char *const *paths, int count, POINT client) {
  std::string list;
  for (int i = 0; i < count; ++i) {
    list += paths[i];
    list += '\0';
  }
  // GHND zero-fills the block, so the extra byte is the empty path that ends the list, and fNC
  // stays 0, which DragQueryPoint reports as a point in the client area.
  HGLOBAL h = GlobalAlloc(GHND, sizeof(DROPFILES) + list.size() + 1);
  auto *block = h ? static_cast<DROPFILES *>(GlobalLock(h)) : nullptr;
  if (!block) return FALSE;
  block->pFiles = sizeof(DROPFILES);
  block->pt = client;
  std::memcpy(reinterpret_cast<char *>(block) + sizeof(DROPFILES), list.data(), list.size());
  GlobalUnlock(h);
  // Once posted, the block belongs to the receiver, who releases it with DragFinish. Only a failed
  // post leaves it to be freed here.
  if (PostMessageA(hwnd, WM_DROPFILES, reinterpret_cast<WPARAM>(h), 0)) return TRUE;
  GlobalFree(h);
  return FALSE;
}

void DragFinish(HDROP drop) { GlobalFree(reinterpret_cast<HGLOBAL>(drop)); }

void DragAcceptFiles(HWND hwnd, BOOL accept) {
  Window *w = liveWindow(hwnd);
  if (!w) return;
  if (accept)
    w->exStyle |= WS_EX_ACCEPTFILES;
  else
    w->exStyle &= ~WS_EX_ACCEPTFILES;
}

LONG SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  if (!path) return E_INVALIDARG;
  // From here on a failure leaves the caller an empty string rather than old contents.
  path[0] = 0;
  const bool create = folder & CSIDL_FLAG_CREATE;
  std::string native;
  // The low byte names the folder; the create flag lies above it and must not take part in the
  // match.
  switch (folder & 0xFF) {
    case CSIDL_APPDATA: native = xdg("XDG_CONFIG_HOME", "/.config"); break;
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA: native = xdg("XDG_DATA_HOME", "/.local/share"); break;
    case CSIDL_PERSONAL: native = documents(); break;
    case CSIDL_MYPICTURES: native = home() + "/Pictures"; break;
    case CSIDL_DESKTOP: native = home() + "/Desktop"; break;
    case CSIDL_WINDOWS:
    case CSIDL_DRIVES: native = "/"; break;
    case CSIDL_PROGRAM_FILES: native = "/usr/lib"; break;
    default: return E_INVALIDARG;
  }
  struct stat st;
  if (stat(native.c_str(), &st) != 0) {
    if (!create) return E_FAIL;
    // Made with its parents, as the shell makes a known folder on first use.
    for (size_t i = 1; i <= native.size(); ++i)
      if (i == native.size() || native[i] == '/') mkdir(native.substr(0, i).c_str(), 0700);
    // The results of mkdir are ignored because parents that already exist make it fail; this
    // second look decides. For "/a/b" the loop tries "/a", then "/a/b".
    if (stat(native.c_str(), &st) != 0) return E_FAIL;
  }
  std::string cp932;
  // The caller's buffer is taken to hold MAX_PATH bytes, NUL included, so a path of exactly that
  // length is already too long.
  if (!ulPathFromNative(native.c_str(), cp932) || cp932.size() >= MAX_PATH) return E_FAIL;
  std::memcpy(path, cp932.c_str(), cp932.size() + 1);
  return S_OK;
}
