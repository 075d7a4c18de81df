// The open and save dialogs: the layer's own explorer-style dialog over plain folders. A hook runs as a
// child dialog (the caller's template or an empty one) and gets the CDN_ notifications; it reaches the
// dialog's state through the CDM_ messages sent to its parent.
#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/dialog/commdlg_p.h"
#include "platform/win/dialog/dialog_p.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

// Kept per thread. runFileDialog clears it on entry, so a value stays readable until the next file
// dialog on the same thread or a setCommDlgError call.
thread_local DWORD g_extendedError = 0;

struct FileType {
  std::string text;
  std::vector<std::string> patterns;
};

// Lives on the stack of runFileDialog for the length of the modal call. The dialog keeps a pointer
// to it in DWLP_USER, and ofn remains the caller's record, which is updated in place.
struct FileDialogState {
  OPENFILENAMEA *ofn;
  bool save;
  std::string folder;  // CP932, no trailing separator except the root's
  std::vector<FileType> types;
  HWND hook = nullptr;
};

// An absolute name replaces the folder, and the root gets no second slash: "/" and "a" give "/a",
// "/t" and "a" give "/t/a".
std::string joinPath(const std::string &folder, const std::string &name) {
  if (!name.empty() && name[0] == '/') return name;
  if (folder.empty() || folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

// A path that can't be converted to its native form counts as not there, the same as a failed
// stat.
bool statPath(const std::string &path, struct stat &st) {
  std::string native;
  return ulPathToNative(path.c_str(), native) && ::stat(native.c_str(), &st) == 0;
}
bool isFolder(const std::string &path) {
  struct stat st;
  return statPath(path, st) && S_ISDIR(st.st_mode);
}
bool exists(const std::string &path) {
  struct stat st;
  return statPath(path, st);
}

// The filter is a run of NUL-terminated pairs, text then patterns, ended by an empty text.
// "Pages\0*.qpg;*.png\0" followed by the final NUL gives one type with two patterns. Empty pieces
// between semicolons are dropped, and a null filter gives no types.
std::vector<FileType> parseFilter(const char *filter) {
  std::vector<FileType> out;
  if (!filter) return out;
  while (*filter) {
    FileType t;
    t.text = filter;
    filter += t.text.size() + 1;
    const std::string pats = filter;
    size_t start = 0;
    while (start < pats.size()) {
      size_t end = pats.find(';', start);
      if (end == std::string::npos) end = pats.size();
      if (end > start) t.patterns.push_back(pats.substr(start, end - start));
      start = end + 1;
    }
    out.push_back(t);
    if (pats.empty()) break;  // a text without its pattern ends the list
    filter += pats.size() + 1;
  }
  return out;
}

// Without a valid selection in the type box each name passes, which covers a dialog opened with no
// filter. Case is ignored. "*.*" is compared as a string too, because fnmatch would demand a dot
// in the name and so leave out a file like "README".
bool matchesType(HWND dlg, const FileDialogState &s, const std::string &name) {
  const int index = static_cast<int>(SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0));
  if (index < 0 || index >= static_cast<int>(s.types.size())) return true;
  for (const std::string &p : s.types[static_cast<size_t>(index)].patterns)
    if (fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD | FNM_PERIOD) == 0 || p == "*.*") return true;
  return false;
}

// Rebuilds the list from s.folder: "../" unless at the root, then folders, then the files of the
// selected type. The slash added to folder names is what fileProc later uses to tell them from
// files. Entries that start with a dot or whose name can't be converted are left out. A folder
// that can't be opened still shows "../", so the user can leave it.
void fillList(HWND dlg, FileDialogState &s) {
  SetDlgItemTextA(dlg, stc1, s.folder.c_str());
  SendDlgItemMessageA(dlg, lst1, LB_RESETCONTENT, 0, 0);
  std::string native;
  if (!ulPathToNative(s.folder.c_str(), native)) return;
  std::vector<std::string> folders, files;
  if (DIR *d = opendir(native.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string name;
      if (e->d_name[0] == '.' || !ulPathFromNative(e->d_name, name)) continue;
      if (isFolder(joinPath(s.folder, name))) folders.push_back(name + "/");
      else if (matchesType(dlg, s, name)) files.push_back(name);
    }
    closedir(d);
  }
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  if (s.folder != "/") SendDlgItemMessageA(dlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("../"));
  for (auto *v : {&folders, &files})
    for (const std::string &n : *v) SendDlgItemMessageA(dlg, lst1, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n.c_str()));
}

// Sends a CDN_ code to the hook and returns its answer, 0 when there is no hook window.
LRESULT notify(FileDialogState &s, HWND dlg, UINT code, char *file = nullptr) {
  if (!s.hook || !IsWindow(s.hook)) return 0;
  OFNOTIFYA n{{dlg, 0, code}, s.ofn, file};
  // Cleared first, so that an answer left from an earlier notification is not read as the reply to
  // this one.
  SetWindowLongPtrA(s.hook, DWLP_MSGRESULT, 0);
  const LRESULT r = SendMessageA(s.hook, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
  // The hook may answer by its return value or through DWLP_MSGRESULT. It may also have destroyed
  // its window meanwhile, hence the second IsWindow.
  return r ? r : (IsWindow(s.hook) ? GetWindowLongPtrA(s.hook, DWLP_MSGRESULT) : 0);
}

void changeFolder(HWND dlg, FileDialogState &s, const std::string &to) {
  std::string f = to;
  while (f.size() > 1 && f.back() == '/') f.pop_back();
  // Resolves a final ".." by text. The row "../" in "/home/docs" arrives as "/home/docs/../",
  // loses its slash above, and becomes "/home". From "/docs" or from the root the result is "/".
  if (f.size() >= 3 && f.compare(f.size() - 3, 3, "/..") == 0) {
    f.resize(f.size() - 3);
    const size_t slash = f.rfind('/');
    f = slash == std::string::npos || slash == 0 ? "/" : f.substr(0, slash);
  }
  s.folder = f.empty() ? "/" : f;
  fillList(dlg, s);
  notify(s, dlg, CDN_FOLDERCHANGE);
}

std::string typedName(HWND dlg) {
  char buf[4096] = "";
  GetDlgItemTextA(dlg, edt1, buf, sizeof buf);
  return buf;
}

// The names of the name box: one name, or with multiple selection several in double quotes.
std::vector<std::string> splitNames(const std::string &text, bool multi) {
  std::vector<std::string> out;
  if (!multi || text.find('"') == std::string::npos) {
    if (!text.empty()) out.push_back(text);
    return out;
  }
  size_t i = 0;
  // Takes the text between pairs of quotes and ignores what lies outside them. An empty pair is
  // skipped, and a quote without a partner ends the scan.
  while ((i = text.find('"', i)) != std::string::npos) {
    const size_t end = text.find('"', i + 1);
    if (end == std::string::npos) break;
    if (end > i + 1) out.push_back(text.substr(i + 1, end - i - 1));
    i = end + 1;
  }
  return out;
}

// Writes the chosen paths into the caller's buffer; false when it is too small.
bool storeResult(FileDialogState &s, const std::vector<std::string> &names) {
  // names must not be empty, since names[0] is read at once; pressOk returns early on an empty
  // list.
  OPENFILENAMEA *ofn = s.ofn;
  std::string block;
  std::string first = joinPath(s.folder, names[0]);
  if (names.size() == 1) {
    block = first;
    block.push_back('\0');
  } else {
    block = s.folder;
    block.push_back('\0');
    for (const std::string &n : names) {
      block += n;
      block.push_back('\0');
    }
  }
  // Multiple selection ends with an extra NUL, even for one name, so a caller can walk the strings
  // up to an empty one. In folder "/t" two names give "/t\0a.qpg\0b.qpg\0\0".
  if (ofn->Flags & OFN_ALLOWMULTISELECT) block.push_back('\0');
  // block already counts its NULs, so "/t/a.qpg" needs 9 bytes. The check comes before the copy,
  // and a block that doesn't fit leaves the buffer as it was.
  if (!ofn->lpstrFile || block.size() > ofn->nMaxFile) {
    g_extendedError = FNERR_BUFFERTOOSMALL;
    return false;
  }
  std::memcpy(ofn->lpstrFile, block.data(), block.size());
  // A byte search is enough for CP932, whose second bytes start at 0x40, above both '/' and '.'.
  const size_t slash = first.rfind('/');
  // "/t/a.qpg" gives name offset 3 and extension offset 5. With several names the offset points
  // just past the folder's NUL, again 3 for "/t".
  const size_t nameAt = names.size() == 1 ? slash + 1 : s.folder.size() + 1;
  ofn->nFileOffset = static_cast<WORD>(nameAt);
  const size_t dot = first.rfind('.');
  ofn->nFileExtension = static_cast<WORD>(names.size() == 1 && dot != std::string::npos && dot > slash ? dot + 1 : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle) {
    std::string title = first.substr(slash + 1);
    title.resize(std::min<size_t>(title.size(), ofn->nMaxFileTitle - 1));
    std::memcpy(ofn->lpstrFileTitle, title.c_str(), title.size() + 1);
  }
  return true;
}

// Handles OK in stages: a folder is entered instead of chosen, a missing file stops the process,
// the paths go into the caller's buffer, the hook may refuse, and the overwrite question comes
// last. Returning without EndDialog leaves the dialog open for another try.
void pressOk(HWND dlg, FileDialogState &s) {
  const bool multi = s.ofn->Flags & OFN_ALLOWMULTISELECT;
  std::vector<std::string> names = splitNames(typedName(dlg), multi);
  if (names.empty()) return;
  if (names.size() == 1 && isFolder(joinPath(s.folder, names[0]))) {
    SetDlgItemTextA(dlg, edt1, "");
    changeFolder(dlg, s, joinPath(s.folder, names[0]));
    return;
  }
  if (names.size() == 1 && s.ofn->lpstrDefExt && *s.ofn->lpstrDefExt) {
    const size_t slash = names[0].rfind('/');
    const size_t dot = names[0].rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
      names[0] += std::string(".") + s.ofn->lpstrDefExt;
  }
  for (const std::string &n : names) {
    const std::string path = joinPath(s.folder, n);
    if ((s.ofn->Flags & OFN_FILEMUSTEXIST) && !exists(path)) {
      MessageBoxA(dlg, (path + "\nFile not found.").c_str(), nullptr, static_cast<UINT>(MB_OK) | MB_ICONEXCLAMATION);
      return;
    }
  }
  // The hook reads the chosen names from the caller's buffer, as it will hold them.
  if (!storeResult(s, names)) {
    EndDialog(dlg, IDABORT);
    return;
  }
  // A nonzero answer from the hook refuses the choice and keeps the dialog open.
  if (notify(s, dlg, CDN_FILEOK)) return;
  // The hook may have closed the dialog itself, and then its controls can no longer be read.
  if (!IsWindow(dlg)) return;
  // The hook may have changed the name box.
  names = splitNames(typedName(dlg), multi);
  if (names.empty()) return;
  // Asked after the hook has accepted, so the question concerns the name the hook left in the box.
  if (s.save && (s.ofn->Flags & OFN_OVERWRITEPROMPT) && exists(joinPath(s.folder, names[0]))) {
    const std::string text = joinPath(s.folder, names[0]) + " already exists.\nDo you want to replace it?";
    if (MessageBoxA(dlg, text.c_str(), nullptr, static_cast<UINT>(MB_YESNO) | MB_ICONEXCLAMATION) != IDYES) return;
  }
  const int type = static_cast<int>(SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0));
  // Rows count from 0 but nFilterIndex from 1, so row 1 is stored as 2; 0 means no row was
  // selected.
  s.ofn->nFilterIndex = type >= 0 ? static_cast<DWORD>(type + 1) : 0;
  EndDialog(dlg, storeResult(s, names) ? INT_PTR{IDOK} : INT_PTR{IDABORT});
}

// Stands in when the caller gives no hook, so the child dialog still has a procedure and notify
// needs no special case.
INT_PTR defaultHook(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

// Copies what fits and terminates it, but returns the size the full text needs with its NUL.
// "a.qpg" returns 6 even with a null buffer, and a size of 3 copies "a.".
LRESULT copyOut(const std::string &text, WPARAM size, LPARAM buffer) {
  if (buffer && size > 0) {
    const size_t n = std::min<size_t>(text.size(), size - 1);
    std::memcpy(reinterpret_cast<char *>(buffer), text.data(), n);
    reinterpret_cast<char *>(buffer)[n] = 0;
  }
  return static_cast<LRESULT>(text.size() + 1);
}

INT_PTR fileProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored the pointer, so the cases below that use the state test it
  // first.
  auto *s = reinterpret_cast<FileDialogState *>(GetWindowLongPtrA(dlg, DWLP_USER));
  switch (msg) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<FileDialogState *>(lParam);
      // Stored before the hook is created, because the hook can already send CDM_ messages to this
      // dialog from its own WM_INITDIALOG.
      SetWindowLongPtrA(dlg, DWLP_USER, lParam);
      OPENFILENAMEA *ofn = s->ofn;
      SetWindowTextA(dlg, ofn->lpstrTitle && *ofn->lpstrTitle ? ofn->lpstrTitle : s->save ? "Save As" : "Open");
      if (s->save) SetDlgItemTextA(dlg, IDOK, "&Save");
      for (const FileType &t : s->types) SendDlgItemMessageA(dlg, cmb1, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(t.text.c_str()));
      // nFilterIndex counts from 1: 2 selects row 1. Both 0 and an index past the last type fall
      // back to the first row.
      const int type = ofn->nFilterIndex > 0 ? static_cast<int>(ofn->nFilterIndex) - 1 : 0;
      SendDlgItemMessageA(dlg, cmb1, CB_SETCURSEL, type < static_cast<int>(s->types.size()) ? type : 0, 0);
      if (ofn->lpstrFile && *ofn->lpstrFile) SetDlgItemTextA(dlg, edt1, ofn->lpstrFile);
      if (ofn->Flags & OFN_ENABLESIZING) SetWindowLongA(dlg, GWL_STYLE, GetWindowLongA(dlg, GWL_STYLE) | WS_THICKFRAME);
      // The hook's child dialog goes below the standard controls, and the dialog grows by its height.
      const bool own = (ofn->Flags & OFN_ENABLETEMPLATE) && ofn->lpTemplateName;
      DLGPROC hook = (ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook ? reinterpret_cast<DLGPROC>(ofn->lpfnHook) : defaultHook;
      // The hook gets the caller's record as its lParam, which is how it reaches lCustData.
      s->hook = CreateDialogParamA(own ? ofn->hInstance : nullptr, own ? ofn->lpTemplateName : "FILEDIALOGHOOK", dlg,
                                   hook, reinterpret_cast<LPARAM>(ofn));
      // The hook's own initialization may have destroyed this dialog.
      if (!IsWindow(dlg)) return FALSE;
      RECT client, child{};
      GetClientRect(dlg, &client);
      if (s->hook) {
        GetWindowRect(s->hook, &child);
        SetWindowPos(s->hook, nullptr, 0, client.bottom, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        RECT w;
        GetWindowRect(dlg, &w);
        // Adds the child's height to the outer height, so the frame and caption stay counted: 300
        // with a child of 80 becomes 380.
        SetWindowPos(dlg, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + child.bottom - child.top,
                     SWP_NOMOVE | SWP_NOZORDER);
      }
      // The list is filled before CDN_INITDONE, so the hook finds the dialog complete when it is
      // notified.
      fillList(dlg, *s);
      notify(*s, dlg, CDN_INITDONE);
      return TRUE;
    }
    case CDM_GETSPEC:
      if (!s) return FALSE;
      // A dialog procedure returns only whether it handled the message; the value for the sender
      // goes through DWLP_MSGRESULT. The other CDM_ cases do the same.
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, copyOut(typedName(dlg), wParam, lParam));
      return TRUE;
    case CDM_GETFOLDERPATH:
      if (!s) return FALSE;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, copyOut(s->folder, wParam, lParam));
      return TRUE;
    case CDM_GETFILEPATH:
      if (!s) return FALSE;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, copyOut(joinPath(s->folder, typedName(dlg)), wParam, lParam));
      return TRUE;
    case CDM_SETCONTROLTEXT:
      SetDlgItemTextA(dlg, static_cast<int>(wParam), reinterpret_cast<LPCSTR>(lParam));
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 0);
      return TRUE;
    case WM_COMMAND: {
      if (!s) return FALSE;
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      if (id == IDOK) {
        pressOk(dlg, *s);
        return TRUE;
      }
      if (id == IDCANCEL) return qvw::endDialogWith(dlg, IDCANCEL);
      if (id == cmb1 && code == CBN_SELCHANGE) {
        fillList(dlg, *s);
        // Updated before the notification, so the hook can read the new type from the caller's
        // record.
        s->ofn->nFilterIndex = static_cast<DWORD>(SendDlgItemMessageA(dlg, cmb1, CB_GETCURSEL, 0, 0) + 1);
        notify(*s, dlg, CDN_TYPECHANGE);
        return TRUE;
      }
      if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        const int row = static_cast<int>(SendDlgItemMessageA(dlg, lst1, LB_GETCURSEL, 0, 0));
        char text[MAX_PATH] = "";
        // A length of 0 or an error stops here, which also makes name.back() below valid.
        if (row < 0 || SendDlgItemMessageA(dlg, lst1, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text)) <= 0)
          return TRUE;
        std::string name = text;
        const bool folder = name.back() == '/';
        // A single click on a folder does nothing. A file goes into the name box on either click,
        // and a double click then presses OK as well.
        if (folder && code == LBN_DBLCLK) {
          changeFolder(dlg, *s, joinPath(s->folder, name));
        } else if (!folder) {
          SetDlgItemTextA(dlg, edt1, name.c_str());
          notify(*s, dlg, CDN_SELCHANGE);
          if (code == LBN_DBLCLK) pressOk(dlg, *s);
        }
        return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

// Checks the record, picks the start folder, runs the dialog modally and turns its result into
// TRUE or FALSE plus the extended error.
BOOL runFileDialog(LPOPENFILENAMEA ofn, bool save) {
  g_extendedError = 0;
  if (!ofn || ofn->lStructSize < sizeof(OPENFILENAMEA)) {
    g_extendedError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  FileDialogState s{ofn, save, std::string(), parseFilter(ofn->lpstrFilter)};
  // The start folder: the initial folder, else that of a full path in the buffer, else the current one.
  if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir && isFolder(ofn->lpstrInitialDir)) {
    s.folder = ofn->lpstrInitialDir;
  } else if (ofn->lpstrFile && ofn->lpstrFile[0] == '/') {
    char folder[MAX_PATH];
    ulGetFolderfromFullPath(ofn->lpstrFile, folder);
    s.folder = folder;
  } else {
    char cwd[4096];
    std::string path;
    s.folder = getcwd(cwd, sizeof cwd) && ulPathFromNative(cwd, path) ? path : "/";
  }
  while (s.folder.size() > 1 && s.folder.back() == '/') s.folder.pop_back();
  // A full path in the buffer shows as its name.
  std::string start = ofn->lpstrFile ? ofn->lpstrFile : "";
  // fileProc fills the name box from lpstrFile, so the buffer is cut down to the bare name here.
  // start keeps the full text for the restore below.
  if (!start.empty() && start[0] == '/') {
    char name[MAX_PATH];
    ulGetFileNamefromFullPath(start.c_str(), name);
    std::strcpy(ofn->lpstrFile, name);
  }
  const INT_PTR r = DialogBoxParamA(nullptr, QV_FILEDIALOG_TEMPLATE, ofn->hwndOwner, fileProc, reinterpret_cast<LPARAM>(&s));
  if (r == IDOK) return TRUE;
  // Cancel is not an error and leaves the code at 0. A more exact code set on the way, such as
  // FNERR_BUFFERTOOSMALL, is kept.
  if (r != IDCANCEL && !g_extendedError) g_extendedError = CDERR_DIALOGFAILURE;
  // Puts back the caller's text, which the shortening above or a refused OK may have replaced.
  if (ofn->lpstrFile && !start.empty() && r != IDOK) {
    std::memcpy(ofn->lpstrFile, start.c_str(), std::min<size_t>(start.size() + 1, ofn->nMaxFile));
  }
  return FALSE;
}

}  // namespace

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return runFileDialog(ofn, false); }
BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return runFileDialog(ofn, true); }
DWORD CommDlgExtendedError() { return g_extendedError; }

namespace qvw {
// Shares the thread's error value with code outside this unit, so CommDlgExtendedError reports
// that as well.
void setCommDlgError(DWORD code) { g_extendedError = code; }
}  // namespace qvw
