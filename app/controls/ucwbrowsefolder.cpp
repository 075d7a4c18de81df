/*
 * Runs the shell's folder dialog and implements an event on a mutex and a condition variable. The
 * chooser passes the caller's path and kinds to BrowseCallback in a record on its own stack, which
 * outlives the modal dialog. The callback selects the starting folder and afterwards judges each
 * selection, while the caller's buffer is written only once a choice has been accepted.
 */
#include "app/controls/ucwbrowsefolder.h"

#include <dirent.h>
#include <fnmatch.h>

#include <cstring>
#include <string>

#include "common/dialog/ucwdialog.h"
#include "common/string/ucmbstring.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulfile.h"

namespace {

struct BrowseRecord {
  char *path;
  const char *kinds;
};

// Whether the folder holds a file matching folder/*.kind for one of the kinds, tried in order.
bool holdsKind(const std::string &folder, const char *kinds) {
  std::string native;
  if (!ulPathToNative(folder.c_str(), native)) return false;
  for (const char *k = kinds; *k;) {
    const char *end = std::strchr(k, ';');
    const std::string kind(k, end ? static_cast<size_t>(end - k) : std::strlen(k));
    // For "tif;jpg" the first round takes "tif" and moves to "jpg"; the second finds no separator,
    // takes the rest and lands on the terminator, which ends the loop. An empty kind, as in
    // "tif;;jpg", is skipped.
    k = end ? end + 1 : k + kind.size();
    if (kind.empty()) continue;
    const std::string pattern = "*." + kind;
    bool found = false;
    if (DIR *d = opendir(native.c_str())) {
      // Names that begin with a dot are passed over, "." and ".." among them. Case is ignored, so
      // shot.JPG matches the kind jpg.
      while (dirent *e = readdir(d))
        if (e->d_name[0] != '.' && fnmatch(pattern.c_str(), e->d_name, FNM_CASEFOLD) == 0) {
          found = true;
          break;
        }
      closedir(d);
    }
    if (found) return true;
  }
  return false;
}

int BrowseCallback(HWND dialog, UINT msg, LPARAM param, LPARAM data) {
  auto *record = reinterpret_cast<BrowseRecord *>(data);
  if (msg == BFFM_INITIALIZED) {
    // TRUE says that the selection is given as a path string and not as an id list.
    SendMessageA(dialog, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(record->path));
    HWND parent = GetParent(dialog);
    ucwCenterDialog(dialog, parent ? parent : ucwGetMainWnd());
  } else if (msg == BFFM_SELCHANGED) {
    char path[MAX_PATH] = "";
    if (!SHGetPathFromIDListA(reinterpret_cast<LPCITEMIDLIST>(param), path)) {
      EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
      return 0;
    }
    // Without kinds the state of OK is left to the dialog.
    if (record->kinds && *record->kinds) EnableWindow(GetDlgItem(dialog, IDOK), holdsKind(path, record->kinds));
    SendMessageA(dialog, BFFM_SETSTATUSTEXTA, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

}  // namespace

int ucwBrowseForFolder(HWND owner, char *path, int rootFolder, const char *title, int newDialogStyle,
                       const char *kinds) {
  IMalloc *malloc = nullptr;
  if (FAILED(SHGetMalloc(&malloc)) || !malloc) return -1;
  LPITEMIDLIST root = nullptr;
  // If this fails, root stays null and the dialog starts from the desktop.
  SHGetSpecialFolderLocation(owner, rootFolder, &root);
  char display[MAX_PATH] = "";
  BrowseRecord record{path, kinds};
  BROWSEINFOA bi{};
  bi.hwndOwner = owner;
  bi.pidlRoot = root;
  bi.pszDisplayName = display;
  bi.lpszTitle = title;
  bi.ulFlags = BIF_RETURNONLYFSDIRS | BIF_STATUSTEXT | (newDialogStyle ? BIF_NEWDIALOGSTYLE : 0u);
  bi.lpfn = BrowseCallback;
  bi.lParam = reinterpret_cast<LPARAM>(&record);
  ucwModalDlgInitialize(nullptr, 0);
  LPITEMIDLIST chosen = SHBrowseForFolderA(&bi);
  ucwModalDlgDestroy(nullptr);
  if (root) malloc->Free(root);
  if (!chosen) {
    malloc->Release();
    return 2;
  }
  // A path of 260 bytes or more has no file-system form here: it is refused like a long one.
  char chosenPath[MAX_PATH] = "";
  const bool ok = SHGetPathFromIDListA(chosen, chosenPath) && std::strlen(chosenPath) < MAX_PATH;
  // The id lists come from the shell and go back through its allocator, which is therefore
  // released last.
  malloc->Free(chosen);
  malloc->Release();
  if (!ok) {
    MessageBeep(MB_OK);
    return 2;
  }
  ucMbsNbCpy(path, chosenPath, MAX_PATH - 1);
  path[MAX_PATH - 1] = 0;
  return 1;
}

UCEvent::UCEvent() = default;
UCEvent::~UCEvent() = default;

void UCEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_lock);
  // The condition is tested before waiting and after each wake-up, so an event already set returns
  // at once and a spurious wake-up goes back to waiting.
  m_changed.wait(lock, [this] { return m_signalled; });
}

void UCEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_lock);
  m_signalled = false;
}

void UCEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_signalled = true;
  }
  // All waiters are woken, because the event stays set until Reset. The lock is already given up
  // here, so they need not wait for this thread to leave it.
  m_changed.notify_all();
}

bool UCEvent::IsSignaled() {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_signalled;
}
