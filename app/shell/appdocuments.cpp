// Finding, arranging and opening document windows, and the documents opened at start.
#include <cstring>
#include <new>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/introduction.h"
#include "app/shell/userenvironment.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/toolmanager.h"
#include "app/windows/pagewindow.h"
#include "app/windows/storydochandler.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "app/windows/storyrecords.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/document/ucdocument.h"
#include "common/file/ucfile.h"
#include "common/file/ucfindfile.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"

namespace {

// Shown by askForPressureCurve() after the dialog was run and RunDialog() returned nonzero.
constexpr unsigned kAlertPressureSet = 0x8280020E;

void alert(unsigned id, HWND owner) {
  UCAlert a;
  a.SetAlertID(id, 0);
  a.doAlert(owner, ucGetStringResource());
}

// A user who never adjusted the pen pressure is offered the stroke-correction dialog once.
void askForPressureCurve(CBaseApp &app, CPageWindow *window) {
  CAppPreference *p = app.GetPreferences();
  if (!p || CAppPreference::IsPressureCurveFound() || p->m_pressurePointCount != 2) return;
  UCAlert question;
  question.SetAlertID(APP_ALERT_PRESSURE_QUESTION, 0);
  if (question.doAlert(*window, ucGetStringResource()) != IDYES) return;
  CToolManager *tools = app.GetToolManager();
  CBrushTrackingMng *tracking = tools ? tools->GetBrushTrackingMng() : nullptr;
  if (tracking && tracking->RunDialog()) alert(kAlertPressureSet, *window);
}

// Kind 0 is the wildcard: it matches a window of whatever kind.
bool kindMatches(const CDocWindow *w, uint32_t kind) { return kind == 0 || w->GetKind() == kind; }

// Starts with hwnd itself and goes down the z-order of its siblings, so the topmost match comes
// first. Handles without a CDocWindow are passed over. To continue after a window, callers pass
// its GW_HWNDNEXT; passing the window itself would find it again.
CDocWindow *walkFrom(HWND hwnd, uint32_t kind, bool needCreated) {
  for (; hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    CDocWindow *w = GetDocWindowFromHandle(hwnd);
    if (w && (!needCreated || w->IsCreated()) && kindMatches(w, kind)) return w;
  }
  return nullptr;
}

bool showsPath(const CDocWindow *w, const UCFilePath &path) {
  // Byte for byte: two spellings of one file are two paths here.
  UCFilePath own;
  // A window counts as showing a path through its own document or through its story document. A
  // page window is therefore found by its story's path too, which OpenRecentDocument() relies on.
  if (const UCDocument *d = w->GetDocument(); d && d->GetDocumentFilePath(own) && std::strcmp(own, path) == 0)
    return true;
  if (const UCDocument *s = w->GetStoryDocument(); s && s->GetDocumentFilePath(own) && std::strcmp(own, path) == 0)
    return true;
  return false;
}

bool hasExtension(const UCFilePath &path, const char *extension) {
  UCString name, ext;
  path.GetNameAndExtension(name, ext);
  return ext.CompareNoCase(extension) == 0;
}

// The content is asked first and the name second. A file that cannot be read has type 0 and can
// still pass by its extension. A file with the page signature but named .qst passes both this test
// and isPageFile(), so the order in which a caller asks decides.
bool isStoryFile(const UCFilePath &path) {
  return GetDocumentFileType(path) == FILE_TYPE_STORY || hasExtension(path, "qst");
}

bool isPageFile(const UCFilePath &path) {
  return GetDocumentFileType(path) == FILE_TYPE_PAGE || hasExtension(path, "qpg");
}

// The entry of the story whose page file is the path; none when the story does not list it.
QVStoryLayer *entryOfPage(const QVStoryDocument &story, const UCFilePath &page) {
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    QVStoryLayer *entry = story.GetLayer(i);
    UCFilePath file;
    // The comma expression fills file just before it is compared; null and blank entries never get
    // that far.
    if (entry && !entry->IsBlank() && (entry->GetPageFilePath(file), file == page)) return entry;
  }
  return nullptr;
}

// The story that lists the page file as one of its pages: a story file beside the page's folder that
// reads and names it; false when the page is a page of its own.
bool storyOfPage(const UCFilePath &page, UCFilePath &story) {
  // Goes up two levels: for S/pages/p1.qpg the page's folder is S/pages, and the story files are
  // looked for in S.
  UCFilePath pageFolder, storyFolder;
  page.GetFolderPath(pageFolder);
  pageFolder.GetFolderPath(storyFolder);
  UCFindFile find;
  if (storyFolder.IsEmpty() || !find.First(storyFolder)) return false;
  do {
    if (find.IsParentFolder() || find.IsFolder()) continue;
    UCFilePath candidate = find.GetFilePath();
    if (!candidate.IsExtensionFile("qst")) continue;
    // A fresh document for each candidate, so nothing of a failed read carries over to the next.
    // The entry found dies with it, which is why only the story's path is given back and
    // OpenRecentDocument() looks the entry up again in the opened story.
    QVStoryDocument read;
    try {
      if (!read.OnOpenDocument(candidate) || !entryOfPage(read, page)) continue;
    } catch (UCException &) {
      // A candidate that throws while being read must not end the search; the other files may
      // still name the page.
      continue;
    }
    story = find.GetFilePath();
    return true;
  } while (find.Next());
  return false;
}

}  // namespace

// Reads the first four bytes as a number in both byte orders, so a known type is recognised
// whichever way it was written. Bytes 01 02 03 04 give little 0x04030201 and big 0x01020304. The
// result is 0 when the file cannot be opened or has fewer than four bytes, and the little-endian
// value when neither order is a known type.
uint32_t GetDocumentFileType(const UCFilePath &path) {
  std::string native;
  if (!ulPathToNative(path, native)) return 0;
  FILE *f = std::fopen(native.c_str(), "rb");
  if (!f) return 0;
  unsigned char b[4];
  const size_t n = std::fread(b, 1, 4, f);
  std::fclose(f);
  if (n != 4) return 0;
  // The top byte is widened to unsigned before the shift; as a plain int, a value from 0x80 up
  // would be shifted into the sign bit.
  const uint32_t little = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
  const uint32_t big = b[3] | (b[2] << 8) | (b[1] << 16) | (static_cast<uint32_t>(b[0]) << 24);
  for (uint32_t type : {FILE_TYPE_STORY, FILE_TYPE_PAGE})
    if (little == type || big == type) return type;
  return little;
}

// GW_CHILD gives the topmost child of the client window, so the search begins at the front. Only
// created windows are returned, and null when there is no client window.
CDocWindow *CBaseApp::FindDocWindow(uint32_t kind) {
  HWND client = ucwGetClientWnd();
  return client ? walkFrom(GetWindow(client, GW_CHILD), kind, true) : nullptr;
}

// The next window is taken from the z-order as it is at the time of the call, so a loop over these
// two methods depends on the windows not being restacked or deleted between steps.
CDocWindow *CBaseApp::FindNextDocWindow(CDocWindow *window, uint32_t kind) {
  return window && window->IsValid() ? walkFrom(GetWindow(*window, GW_HWNDNEXT), kind, true) : nullptr;
}

CDocWindow *CBaseApp::FindDocWindowByPath(const UCFilePath &path, uint32_t kind) {
  for (CDocWindow *w = FindDocWindow(kind); w; w = FindNextDocWindow(w, kind))
    if (showsPath(w, path)) return w;
  return nullptr;
}

CDocWindow *CBaseApp::FindNextDocWindowByPath(CDocWindow *window, const UCFilePath &path, uint32_t kind) {
  if (!window || !window->IsValid()) return nullptr;
  // Passes false for needCreated, so this walk also considers windows that are not created yet,
  // while FindDocWindowByPath() sees only created ones.
  for (CDocWindow *w = walkFrom(GetWindow(*window, GW_HWNDNEXT), kind, false); w;
       w = walkFrom(GetWindow(*w, GW_HWNDNEXT), kind, false))
    if (showsPath(w, path)) return w;
  return nullptr;
}

int CBaseApp::CountDocWindows(uint32_t kind) {
  int n = 0;
  for (CDocWindow *w = FindDocWindow(kind); w; w = FindNextDocWindow(w, kind)) ++n;
  return n;
}

namespace {

// Takes the windows out of the minimised and maximised states, so that the arranging call can size
// them, and returns their handles in the order they were found.
std::vector<HWND> collectForArrange(CBaseApp &app, uint32_t kind) {
  std::vector<HWND> handles;
  for (CDocWindow *w = app.FindDocWindow(kind); w; w = app.FindNextDocWindow(w, kind)) {
    const LONG style = GetWindowLongA(*w, GWL_STYLE);
    SetWindowLongA(*w, GWL_STYLE, style & ~static_cast<LONG>(WS_MINIMIZE | WS_MAXIMIZE));
    // The window layer keeps the minimised state apart from the style word.
    if (IsIconic(*w)) ShowWindow(*w, SW_RESTORE);
    handles.push_back(*w);
  }
  return handles;
}

}  // namespace

void CBaseApp::CascadeDocWindows(uint32_t kind) {
  const std::vector<HWND> handles = collectForArrange(*this, kind);
  // With no list of windows CascadeWindows() arranges all children of the parent, so an empty
  // selection has to be stopped here; otherwise windows of other kinds would move.
  // TileDocWindows() has the same check for the same reason.
  if (!handles.empty())
    CascadeWindows(ucwGetClientWnd(), 0, nullptr, static_cast<UINT>(handles.size()), handles.data());
}

void CBaseApp::TileDocWindows(int horizontal, uint32_t kind) {
  const std::vector<HWND> handles = collectForArrange(*this, kind);
  if (!handles.empty())
    TileWindows(ucwGetClientWnd(), horizontal ? MDITILE_HORIZONTAL : MDITILE_VERTICAL, nullptr,
                static_cast<UINT>(handles.size()), handles.data());
}

// The window is made on the heap. A caller whose open or new call does not return 1 ends it with
// DeleteWindow().
CPageWindow *CBaseApp::NewPageWindow() { return new CPageWindowObject; }

// Returns 1 when the document was opened and 3 in all other cases. A visible modal dialog, a path
// that does not exist and a file that is neither story nor page are refused without an alert.
int CBaseApp::OpenDocument(const UCFilePath &path) {
  if (modalDepth > 0 || ucwIsModalDlgVisible() || !path.IsExistence()) return 3;
  HWND owner = GetMainWindow();
  if (path.GetFullPathLength() > APP_MAX_DOCUMENT_PATH) {
    alert(APP_ALERT_PATH_TOO_LONG, owner);
    return 3;
  }
  try {
    // Cleared so that the last handler below reports only an error set during this attempt, not
    // one left from earlier work.
    ulSetLastError(0);
    const bool story = isStoryFile(path);
    if (!story && !isPageFile(path)) return 3;
    // Stories and pages share one limit, since both open in page windows. With a limit of N, the
    // open is allowed while N-1 windows exist (N-1+1 is not above N) and refused at N.
    if (CountDocWindows(DOC_KIND_PAGE) + 1 > APP_MAX_PAGE_WINDOWS)
      ucThrowError(story ? 494 : 495, story ? APP_ALERT_TOO_MANY_STORIES : APP_ALERT_TOO_MANY_PAGES);
    CPageWindow *window = NewPageWindow();
    int opened = 0;
    try {
      opened = story ? window->OpenStory(path) : window->OpenPage(path);
    } catch (...) {
      // The window is deleted before the exception goes on to the outer handlers, which tell the
      // user but have no access to it.
      window->DeleteWindow();
      throw;
    }
    if (opened == 1) return 1;
    window->DeleteWindow();
    ucThrowError(0, 0u);
  } catch (UCException &e) {
    // Error code 0 means there is nothing to tell: the call still ends with 3, but no alert is
    // shown.
    if (e.GetErrorCode() != 0) e.doAlert(owner);
  } catch (std::bad_alloc &) {
    UCAlert a;
    a.SetAlertID(UC_ALERT_SYSTEM_ERROR, ERROR_NOT_ENOUGH_MEMORY);
    a.doAlert(owner);
  } catch (...) {
    if (const DWORD code = ulGetLastError()) {
      UCAlert a;
      a.SetAlertID(UC_ALERT_SYSTEM_ERROR, static_cast<int>(code));
      a.doAlert(owner);
    }
  }
  return 3;
}

int CBaseApp::OpenRecentDocument(const UCFilePath &path) {
  UCFilePath storyFile;
  // A page that belongs to no story, or a file that is not a page, is opened on its own.
  if (!isPageFile(path) || !storyOfPage(path, storyFile)) return OpenDocument(path);
  if (OpenDocument(storyFile) != 1) return 3;
  auto *window = dynamic_cast<CPageWindow *>(FindDocWindowByPath(storyFile, DOC_KIND_PAGE));
  CStoryDocHandler *handler = window ? window->GetStoryDocHandler() : nullptr;
  QVStoryDocument *story = handler ? handler->GetStoryDocument() : nullptr;
  QVStoryLayer *entry = story ? entryOfPage(*story, path) : nullptr;
  // The story is already open here, so a missing handler or entry still counts as success; only
  // the jump to the page is left out.
  return entry ? window->OpenStoryPage(entry, 0, 1) : 1;
}

// Returns 1 with path set, or another value with path unchanged. The 2 given here equals IDCANCEL,
// so a caller can treat a refusal like a cancelled dialog.
int CBaseApp::ShowOpenDialog(UCFilePath &path) {
  if (!userEnvironment) return 2;
  CInitialFolder initial(CInitialFolder::OPEN_DOCUMENT, *userEnvironment);
  initial.Load();
  UCFilePath folder = initial.GetPath();
  if (!path.IsEmpty()) {
    UCFilePath given;
    path.GetFolderPath(given);
    // The folder of the path passed in wins over the remembered one, but only if it exists.
    if (given.IsFolder()) folder = given;
  }
  int32_t filterIndex = initial.GetFilterIndex();
  UCFilePath chosen;
  const int result = RunOpenDialog(folder, filterIndex, chosen);
  if (result != IDOK) return result;
  if (chosen.GetFullPathLength() > APP_MAX_DOCUMENT_PATH) {
    alert(APP_ALERT_PATH_TOO_LONG, GetMainWindow());
    return 2;
  }
  // Folder and filter are remembered only after a choice was accepted; cancelling or choosing too
  // long a path leaves the stored values alone.
  initial.SetPath(folder);
  initial.SetFilterIndex(filterIndex);
  initial.Save();
  path = chosen;
  return 1;
}

void CBaseApp::SetCommandLine(int count, char **arguments) {
  // The array holds owned pointers, so the strings are deleted before the size is reset. Calling
  // this again replaces the earlier arguments.
  for (int i = 0; i < commandLine.GetSize(); ++i) delete commandLine[i];
  commandLine.SetSize(0);
  for (int i = 0; i < count; ++i) commandLine.Add(new UCString(arguments[i]));
}

void CBaseApp::OpenStartupDocuments() {
  if (commandLine.GetSize() > 0) {
    try {
      for (int i = 0; i < commandLine.GetSize(); ++i) {
        char full[257] = "";
        if (!GetLongPathNameA(*commandLine[i], full, sizeof full)) continue;
        UCFilePath path(full);
        if (path.IsExistence() && !path.IsFolder()) OpenDocument(path);
      }
    } catch (...) {
    }
    // Documents named on the command line mean no check for news.
    return;
  }
  try {
    // Without preferences the value is -1, which matches neither branch, and nothing is opened.
    const int launch = preferences ? preferences->m_storyLaunchProcess : -1;
    if (launch == 0) {
      CPageWindow *window = NewPageWindow();
      // The first story of a start is made as the new story dialog last answered, without asking.
      CStoryDlgData remembered;
      remembered.Load();
      if (window->NewStory(&remembered.create, 1) != 1)
        window->DeleteWindow();
      else if (window->GetPageView())
        askForPressureCurve(*this, window);
    } else if (launch == 1 && userEnvironment) {
      for (int i = 0; i < userEnvironment->GetRecentPathCount(); ++i) {
        const UCFilePath &recent = userEnvironment->GetRecentPath(i);
        if (recent.IsExistence() && !recent.IsFolder() && isStoryFile(recent)) {
          OpenDocument(recent);
          // Ends the search at the first recent story that exists, whether or not it could be
          // opened.
          break;
        }
      }
    }
  } catch (...) {
  }
  // Reached even when the opening above threw. The splash window is the owner while it is still
  // valid, the main window after that.
  if (introduction && preferences)
    CheckInformation(*introduction, *preferences, IsSplashValid() ? GetSplashWindow() : GetMainWindow());
}
