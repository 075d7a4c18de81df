/*
 * Runs the Windows open and save dialogs and keeps a saved name's extension in step with the
 * selected file type. Init fills an OPENFILENAMEA that points into the object's own buffers, so it
 * comes before DoModal, which shows the dialog and gathers multiple selections into paths. While
 * the dialog is open, hook procedures center it, correct or refuse names and record the chosen
 * type in a static shared by every instance, which DoModal reads afterwards. UCWFileDialogImpl
 * uses hooks of its own that run the same checks and pass the notifications on to its handlers.
 */
#include "app/controls/ucwfiledialog.h"

#include <cctype>
#include <cstring>
#include <string>

#include <strings.h>

#include "common/dialog/ucwdialog.h"
#include "common/string/ucmbstring.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"

namespace {

// Describes the type box of the last accepted dialog; selection counts from 0. A cancelled dialog
// leaves the earlier values in place.
struct RecordedType {
  int count = 0;
  int selection = 0;
};
RecordedType &recorded() {
  static RecordedType r;
  return r;
}

// An Explorer-style hook receives a child window of the dialog. The type box, the name field and
// the CDM_ messages belong to the parent.
HWND dialogOf(HWND hook) { return GetParent(hook); }

// Fits the CDM_ queries that take a buffer size and a buffer. The buffer starts empty, so an
// unanswered query gives an empty string.
std::string textOf(HWND dialog, UINT msg) {
  char buf[MAX_PATH + 1] = "";
  SendMessageA(dialog, msg, sizeof buf, reinterpret_cast<LPARAM>(buf));
  return buf;
}

// The extension of a name, without its dot; empty when it has none. Double-byte aware.
std::string extensionOf(const std::string &name) {
  // A slash forgets any dot before it, so "a.b/c" has no extension, while "a.tar.gz" gives "gz". A
  // dot in first place does not count either: ".rc" gives none.
  int dot = -1;
  for (int i = 0; i < static_cast<int>(name.size()); ++i)
    if (name[static_cast<size_t>(i)] == '.' && !ulIsDoubleByteCheckEx(name.c_str(), i)) dot = i;
    else if (name[static_cast<size_t>(i)] == '/' && !ulIsDoubleByteCheckEx(name.c_str(), i)) dot = -1;
  return dot <= 0 ? std::string() : name.substr(static_cast<size_t>(dot) + 1);
}

// "photo.jpg" with "png" keeps 9 - 3 - 1 = 5 characters and becomes "photo.png". The test for a
// final dot makes "photo." give the same and not "photo..png".
std::string withExtension(const std::string &name, const std::string &ext) {
  const std::string old = extensionOf(name);
  const std::string stem = old.empty() && (name.empty() || name.back() != '.') ? name : name.substr(0, name.size() - old.size() - 1);
  return stem + "." + ext;
}

// Wildcards fail here, so "*" never ends up in a file name. The cast is needed because isalnum is
// undefined for negative char values.
bool plainExtension(const std::string &ext) {
  if (ext.empty()) return false;
  for (char c : ext)
    if (!std::isalnum(static_cast<unsigned char>(c))) return false;
  return true;
}

// The extension the selected type asks for: the type text from after the first "(" up to the first ";" or
// ")", less its "*."; empty when that is no plain extension ("(*.*)", or a text without "(").
std::string wantedExtension(HWND dialog) {
  HWND box = GetDlgItem(dialog, cmb1);
  const int sel = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
  char text[512] = "";
  // CB_GETLBTEXT takes no buffer size, so the length is asked for first, and a text that leaves no
  // room for its NUL is turned down. A negative sel means that nothing is selected.
  if (sel < 0 || SendMessageA(box, CB_GETLBTEXTLEN, static_cast<WPARAM>(sel), 0) >= static_cast<LRESULT>(sizeof text) ||
      SendMessageA(box, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text)) <= 0)
    return std::string();
  const std::string t = text;
  const size_t open = t.find('(');
  if (open == std::string::npos) return std::string();
  // "JPEG (*.jpg;*.jpeg)" ends at the semicolon, leaving "*.jpg" and then "jpg", so the first
  // pattern decides. Without an end mark the rest of the text is taken.
  const size_t end = t.find_first_of(";)", open + 1);
  std::string inner = t.substr(open + 1, end == std::string::npos ? std::string::npos : end - open - 1);
  if (inner.size() < 2 || inner.compare(0, 2, "*.") != 0) return std::string();
  inner = inner.substr(2);
  return plainExtension(inner) ? inner : std::string();
}

}  // namespace

UCWFileDialog::UCWFileDialog() = default;

UCWFileDialog::UCWFileDialog(int open, const char *filterText, DWORD flags, const char *initialPath, int filterIndex,
                             HWND owner) {
  Init(open, filterText, flags, initialPath, filterIndex, owner);
}

UCWFileDialog::~UCWFileDialog() {
  // The path objects added in DoModal belong to this object, so pointers to them must not be kept
  // beyond it.
  for (int i = 0; i < paths.GetSize(); ++i) delete paths[i];
}

void UCWFileDialog::InitFromResource(int open, UINT filterId, DWORD flags, const char *initialPath, int filterIndex,
                                     HWND owner) {
  char text[1024] = "";
  // The program's own filters are in its text table, not in a module's strings.
  if (ulLoadString(ResolveModule(), filterId, 0, text, sizeof text) <= 0) {
    UCString table;
    table.LoadStringA(filterId);
    Init(open, table, flags, initialPath, filterIndex, owner);
    return;
  }
  Init(open, text, flags, initialPath, filterIndex, owner);
}

void UCWFileDialog::Init(int open, const char *filterText, DWORD flags, const char *initialPath, int filterIndex,
                         HWND owner) {
  isOpen = open;
  filter = filterText ? filterText : "";
  // Every separator becomes NUL; the text's own end is then the final empty string.
  if (const int n = filter.GetLength(); n > 0) {
    char *text = filter;
    // The filter's last character names the separator. "JPEG (*.jpg)|*.jpg|" becomes two
    // NUL-terminated strings, and the closing NUL after them marks the end of the list. The
    // double-byte check below spares a character whose second byte equals the separator.
    const char separator = text[n - 1];
    for (int i = 0; i < n; ++i)
      if (text[i] == separator && !ulIsDoubleByteCheckEx(text, i)) text[i] = 0;
  }
  fileBuffer[0] = fileTitle[0] = initialFolder[0] = 0;
  baseName.Empty();
  if (initialPath && *initialPath) {
    // A folder only sets where the dialog starts. Any other path is split into folder and file
    // name, and its stem is kept so that ShowBaseName can pair it with another extension.
    const UCFilePath path(initialPath);
    if (path.IsFolder()) {
      ucMbsNbCpy(initialFolder, initialPath, sizeof initialFolder - 1);
    } else {
      ulGetFolderfromFullPath(initialPath, initialFolder, sizeof initialFolder);
      ulGetFileNamefromFullPath(initialPath, fileBuffer, sizeof fileBuffer);
      char stem[MAX_PATH];
      ulGetFileNameDelExt(initialPath, stem, sizeof stem);
      baseName = stem;
    }
  }
  // The whole record is reset, so anything set on it earlier, such as a template, is lost. It then
  // holds pointers into this object, which must therefore stay where it is until the dialog has
  // closed.
  ofn = OPENFILENAMEA{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner ? owner : ucwGetMainWnd();
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = static_cast<DWORD>(filterIndex);
  ofn.lpstrFile = fileBuffer;
  ofn.nMaxFile = sizeof fileBuffer;
  ofn.lpstrFileTitle = fileTitle;
  ofn.nMaxFileTitle = sizeof fileTitle;
  ofn.lpstrInitialDir = initialFolder;
  ofn.lpstrTitle = fileTitle;
  ofn.Flags = flags;
  ofn.lCustData = reinterpret_cast<LPARAM>(this);
}

// Answers 1 when files were chosen and 2 when the dialog was cancelled or failed. The modal state
// is ended before that check, so both outcomes leave it balanced.
INT_PTR UCWFileDialog::DoModal() {
  ucwModalDlgInitialize(nullptr, 0);
  const BOOL ok = isOpen ? RunOpen() : RunSave();
  ucwModalDlgDestroy(nullptr);
  if (!ok) return 2;
  // The buffer holds either one full path or a folder followed by names, each ended by NUL, with
  // an empty string last. An empty second string therefore means a single path; "/pics", "a.jpg",
  // "b.jpg" gives two paths, both under "/pics".
  if (ofn.Flags & OFN_ALLOWMULTISELECT) {
    const char *first = fileBuffer;
    const char *next = first + std::strlen(first) + 1;
    if (!*next) {
      paths.Add(new UCFilePath(first));
    } else {
      for (; *next; next += std::strlen(next) + 1) {
        auto *p = new UCFilePath(first);
        p->CatSubPath(next);
        paths.Add(p);
      }
    }
  }
  // The recorded selection counts from 0, but filter indexes in the record count from 1.
  chosenType = recorded().selection + 1;
  return 1;
}

BOOL UCWFileDialog::RunOpen() {
  // The hook is called only with OFN_ENABLEHOOK, and the CDN_ notifications it relies on need
  // OFN_EXPLORER. OFN_NOCHANGEDIR keeps browsing from moving the program's current directory. The
  // caller's own flags stay set.
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  ofn.lpfnHook = OpenHook;
  return GetOpenFileNameA(&ofn);
}

BOOL UCWFileDialog::RunSave() {
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLESIZING | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
  ofn.lpfnHook = SaveHook;
  return GetSaveFileNameA(&ofn);
}

// The index matters only with multiple selection, where one without a path empties out. Otherwise
// the single chosen path is given for any index.
void UCWFileDialog::GetFilePath(UCFilePath &out, int index) const {
  if (ofn.Flags & OFN_ALLOWMULTISELECT) {
    if (UCFilePath *p = paths.GetAt(index)) out = *p;
    else out.Empty();
  } else {
    out = fileBuffer;
  }
}

void UCWFileDialog::GetFolderPath(UCFilePath &out) const {
  UCFilePath first;
  GetFilePath(first, 0);
  first.GetFolderPath(out);
}

int UCWFileDialog::RecordedTypeCount() { return recorded().count; }
int UCWFileDialog::RecordedTypeSelection() { return recorded().selection; }

// Has to run while the dialog still exists, because the type box is gone by the time DoModal gets
// control back.
void UCWFileDialog::RecordType(HWND dialog) {
  recorded().count = static_cast<int>(SendDlgItemMessageA(dialog, cmb1, CB_GETCOUNT, 0, 0));
  recorded().selection = static_cast<int>(SendDlgItemMessageA(dialog, cmb1, CB_GETCURSEL, 0, 0));
}

void UCWFileDialog::Center(HWND dialog) { ucwCenterDialog(dialog); }

// Beeps and answers true when a path would exceed the limit; one of exactly that length passes.
// The 1 added stands for the separator: "/pics" with "a.jpg" counts 5 + 1 + 5 = 11. With a single
// selection the folder and the name are asked from the dialog instead of read from the buffer.
bool UCWFileDialog::PathTooLong(HWND dialog, const OPENFILENAMEA &record) {
  bool tooLong = false;
  if (record.Flags & OFN_ALLOWMULTISELECT) {
    // The chosen names are in the buffer: one path, or the folder and the names.
    const char *first = record.lpstrFile;
    const size_t folder = std::strlen(first);
    const char *next = first + folder + 1;
    if (!*next) tooLong = folder > static_cast<size_t>(UCW_FILEDIALOG_PATH_LIMIT);
    for (; *next && !tooLong; next += std::strlen(next) + 1)
      tooLong = folder + 1 + std::strlen(next) > static_cast<size_t>(UCW_FILEDIALOG_PATH_LIMIT);
  } else {
    tooLong = textOf(dialog, CDM_GETFOLDERPATH).size() + 1 + textOf(dialog, CDM_GETSPEC).size() >
              static_cast<size_t>(UCW_FILEDIALOG_PATH_LIMIT);
  }
  if (tooLong) MessageBeep(0xFFFFFFFFu);
  return tooLong;
}

// True means that the dialog must stay open. An empty name answers false but sets stop, which
// tells the caller to skip the path length check.
bool UCWFileDialog::CorrectExtension(HWND dialog, bool fileOk, bool &stop) {
  stop = false;
  const std::string name = textOf(dialog, CDM_GETSPEC);
  if (name.empty()) {
    stop = true;
    return false;
  }
  if (name.size() >= static_cast<size_t>(UCW_FILEDIALOG_PATH_LIMIT + 1)) {
    MessageBeep(0xFFFFFFFFu);
    return true;
  }
  const std::string wanted = wantedExtension(dialog);
  if (wanted.empty()) return false;  // a type without a plain extension leaves the typed name
  const std::string have = extensionOf(name);
  // Case is ignored, so "photo.JPG" stays as typed under a "jpg" type.
  if (strcasecmp(have.c_str(), wanted.c_str()) == 0) return false;
  const std::string corrected = withExtension(name, wanted);
  // Measured again because the name can grow: "a" becomes "a.jpg", four characters longer.
  if (corrected.size() > static_cast<size_t>(UCW_FILEDIALOG_PATH_LIMIT)) {
    MessageBeep(0xFFFFFFFFu);
    return true;
  }
  SendMessageA(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(corrected.c_str()));
  // On OK this keeps the dialog open once; the next OK finds the extension matching and goes
  // through. A change of type passes fileOk false, so there the name is only rewritten.
  return fileOk;  // the user sees the corrected name before it is taken
}

// Starting from "photo.bmp" with a "jpg" type selected, the name field shows "photo.jpg". Without
// a starting file or a plain extension the field is left alone.
void UCWFileDialog::ShowBaseName(HWND dialog) {
  if (baseName.IsEmpty()) return;
  const std::string wanted = wantedExtension(dialog);
  if (wanted.empty()) return;
  const std::string name = std::string(baseName.GetStr()) + "." + wanted;
  SendMessageA(dialog, CDM_SETCONTROLTEXT, edt1, reinterpret_cast<LPARAM>(name.c_str()));
}

UINT_PTR UCWFileDialog::OpenHook(HWND hook, UINT msg, WPARAM, LPARAM lParam) {
  if (msg != WM_NOTIFY) return FALSE;
  auto *n = reinterpret_cast<OFNOTIFYA *>(lParam);
  HWND dialog = dialogOf(hook);
  if (n->hdr.code == CDN_INITDONE) {
    Center(dialog);
  } else if (n->hdr.code == CDN_FILEOK) {
    if (PathTooLong(dialog, *n->lpOFN)) {
      // A dialog procedure hands back its answer through DWLP_MSGRESULT, and returning TRUE makes
      // the dialog read it. Both are needed to keep the dialog open.
      SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
      return TRUE;
    }
    RecordType(dialog);
  }
  return FALSE;
}

UINT_PTR UCWFileDialog::SaveHook(HWND hook, UINT msg, WPARAM, LPARAM lParam) {
  if (msg == WM_INITDIALOG) {
    // For this message lParam is the OPENFILENAMEA, whose lCustData carries the object. It is
    // stored in the window because later messages do not bring it along.
    auto *self = reinterpret_cast<UCWFileDialog *>(reinterpret_cast<OPENFILENAMEA *>(lParam)->lCustData);
    self->Attach(hook);
    SetWindowLongPtrA(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    return TRUE;
  }
  auto *self = reinterpret_cast<UCWFileDialog *>(GetWindowLongPtrA(hook, DWLP_USER));
  // The window is about to vanish, so the stored pointer is cleared and the object lets go of the
  // handle.
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hook, DWLP_USER, 0);
    if (self) self->Detach();
    return FALSE;
  }
  if (msg != WM_NOTIFY || !self) return FALSE;
  HWND dialog = dialogOf(hook);
  bool stop = false;
  switch (reinterpret_cast<OFNOTIFYA *>(lParam)->hdr.code) {
    case CDN_INITDONE:
      Center(dialog);
      self->ShowBaseName(dialog);
      return FALSE;
    case CDN_TYPECHANGE:
      self->CorrectExtension(dialog, false, stop);
      return FALSE;
    case CDN_FILEOK:
      // The extension comes first because correcting it can change the length. The path is
      // measured only when the name is neither refused nor empty.
      if (self->CorrectExtension(dialog, true, stop) || (!stop && PathTooLong(dialog, self->ofn))) {
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, 1);
        return TRUE;
      }
      RecordType(dialog);
      return FALSE;
  }
  return FALSE;
}

// Call this between Init and DoModal: Init resets the flags and the template fields.
void UCWFileDialogImpl::SetTemplate(int templateId) {
  ofn.Flags |= OFN_ENABLETEMPLATE;
  ofn.hInstance = ResolveModule();
  ofn.lpTemplateName = MAKEINTRESOURCEA(templateId);
}

BOOL UCWFileDialogImpl::RunOpen() {
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR;
  // Route casts this value back to UCWFileDialogImpl, so it must be stored from a pointer of that
  // same type, replacing the base pointer that Init put there.
  ofn.lCustData = reinterpret_cast<LPARAM>(this);
  ofn.lpfnHook = RouteOpen;
  return GetOpenFileNameA(&ofn);
}

BOOL UCWFileDialogImpl::RunSave() {
  ofn.Flags |= OFN_EXPLORER | OFN_ENABLEHOOK | OFN_NOCHANGEDIR | OFN_OVERWRITEPROMPT;
  ofn.lCustData = reinterpret_cast<LPARAM>(this);
  ofn.lpfnHook = RouteSave;
  return GetSaveFileNameA(&ofn);
}

// The hook signature has no room for the kind of dialog, so two thin entry points add it as a
// flag.
UINT_PTR UCWFileDialogImpl::RouteOpen(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Route(hook, msg, wParam, lParam, false);
}

UINT_PTR UCWFileDialogImpl::RouteSave(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam) {
  return Route(hook, msg, wParam, lParam, true);
}

UINT_PTR UCWFileDialogImpl::Route(HWND hook, UINT msg, WPARAM wParam, LPARAM lParam, bool save) {
  if (msg == WM_INITDIALOG) {
    auto *self = reinterpret_cast<UCWFileDialogImpl *>(reinterpret_cast<OPENFILENAMEA *>(lParam)->lCustData);
    self->Attach(hook);
    SetWindowLongPtrA(hook, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
    LRESULT ignored = 0;
    // The handler sees the message after Attach, so it can already use the window. Its result is
    // dropped, and TRUE leaves the initial focus to the system.
    self->ProcessWindowMessage(hook, msg, wParam, lParam, ignored, 0);
    return TRUE;
  }
  auto *self = reinterpret_cast<UCWFileDialogImpl *>(GetWindowLongPtrA(hook, DWLP_USER));
  if (!self) return FALSE;
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrA(hook, DWLP_USER, 0);
    self->Detach();
    return FALSE;
  }
  if (msg == WM_NOTIFY) {
    const UINT code = reinterpret_cast<NMHDR *>(lParam)->code;
    HWND dialog = dialogOf(hook);
    bool stop = false;
    // Codes without a case here fall through to ProcessWindowMessage below, like any other
    // message.
    switch (code) {
      case CDN_INITDONE:
        Center(dialog);
        if (save) self->ShowBaseName(dialog);
        self->OnInitDone();
        return TRUE;
      case CDN_SELCHANGE:
        self->OnSelChange();
        return TRUE;
      case CDN_FOLDERCHANGE:
        self->OnFolderChange();
        return TRUE;
      case CDN_TYPECHANGE:
        if (save) self->CorrectExtension(dialog, false, stop);
        self->OnTypeChange();
        return TRUE;
      case CDN_FILEOK: {
        // OnFileOK is asked last, after the built-in checks have passed, and a non-zero answer
        // keeps the dialog open. An empty name skips the length check but still reaches it. The
        // type is recorded only on acceptance.
        bool refuse = save && self->CorrectExtension(dialog, true, stop);
        if (!refuse && !stop) refuse = PathTooLong(dialog, self->ofn);
        if (!refuse) refuse = self->OnFileOK() != 0;
        SetWindowLongPtrA(hook, DWLP_MSGRESULT, refuse ? 1 : 0);
        if (!refuse) RecordType(dialog);
        return TRUE;
      }
    }
  }
  LRESULT result = 0;
  if (!self->ProcessWindowMessage(hook, msg, wParam, lParam, result, 0)) return FALSE;
  // For these messages the system takes the dialog procedure's return value itself as the answer,
  // such as a brush for the color messages. Other results must go through DWLP_MSGRESULT.
  if (ucwIsCtlColorMessage(msg) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM || msg == WM_CHARTOITEM ||
      msg == WM_QUERYDRAGICON)
    return static_cast<UINT_PTR>(result);
  SetWindowLongPtrA(hook, DWLP_MSGRESULT, result);
  return TRUE;
}
