// The story side of the page window: a story shown in its story view, its pages opened in place, the
// story list and page information beside a page, stepping between pages, saving the story elsewhere.
#include <algorithm>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/controls/tabctrl.h"
#include "app/dialogs/docdialogs.h"
#include "app/dialogs/newstorydlg.h"
#include "app/shell/baseapp.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/view/unreadlayers.h"
#include "app/windows/pagewindow.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow_p.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyrecords.h"
#include "app/windows/storyview.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/document/ucdocument.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "platform/win/winshell.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"

using namespace pagewindow_detail;

namespace {

constexpr int kViewSwitchId = 1035;
constexpr UINT kStoryTabText = 30290;
constexpr UINT kPageTabText = 30291;
constexpr int kViewBarHeight = 26;
constexpr int kListWidth = 180;
// Eight text lines and a margin of 8 pixels; LayoutStory takes this height off the bottom of the
// story list when both are shown.
constexpr int kPaneHeight = 8 * CPageInfoPane::kLineHeight + 8;
constexpr unsigned kAlertNameExists = 0x8080012Fu;

void loadText(UCString &out, UINT id, const char *fallback) {
  // Starts out zeroed, so with no string table, or a lookup that writes nothing, the fallback is
  // used.
  char text[128] = {};
  if (UCStringResource *table = ucGetStringResource()) table->LoadStringA(text, sizeof text, static_cast<int>(id));
  out = text[0] ? text : fallback;
}

void showChild(CBaseWindow *w, int show) {
  if (w && w->IsValid()) ::ShowWindow(*w, show ? SW_SHOW : SW_HIDE);
}

// Every page window that shows the story, this one first.
template <class F>
void forEachStoryWindow(CStoryDocHandler *story, F f) {
  // The next window is looked up from w after f has returned, so f must not delete the window it
  // is given.
  CBaseApp *app = GetApp();
  if (!app) return;
  for (CDocWindow *w = app->FindDocWindow(DOC_KIND_PAGE); w; w = app->FindNextDocWindow(w, DOC_KIND_PAGE))
    if (auto *p = dynamic_cast<CPageWindow *>(w); p && p->GetStoryDocHandler() == story) f(p);
}

// Owns the reference a handler is created with and drops it on each way out, exceptions included.
// The handler then lives on only if a window has taken a reference of its own. Null means nothing
// to release.
struct StoryHold {
  CStoryDocHandler *handler;
  ~StoryHold() {
    if (handler) handler->Release();
  }
};

}  // namespace

UCDocument *CPageWindow::GetStoryDocument() const {
  return m_storyHandler ? m_storyHandler->GetStoryDocument() : nullptr;
}

// 0 is the story side and 1 the page side, the order in which the tabs are added; -1 means the
// window has never had a story.
int CPageWindow::GetViewMode() const { return m_viewSwitch ? m_viewSwitch->GetCurSel() : -1; }

QVStoryLayer *CPageWindow::GetShownEntry() const {
  return m_storyHandler && m_pageHandler ? m_storyHandler->FindOpenEntry(m_pageHandler) : nullptr;
}

// The entry is looked up before the handler leaves the list, since FindOpenEntry works from that
// pairing. For the same reason a caller must not clear m_pageHandler first.
void CPageWindow::ForgetOpenPage() {
  if (!m_storyHandler || !m_pageHandler) return;
  if (QVStoryLayer *entry = m_storyHandler->FindOpenEntry(m_pageHandler); entry && IsValid())
    entry->RemoveDisplayWindow(m_hWnd);
  m_storyHandler->RemoveOpenPage(m_pageHandler);
}

// Keeps the story entry while the document behind it is exchanged. A null replacement just takes
// the page off the list. The window must have a story whenever old is given.
void CPageWindow::RebindStoryPage(CPageDocHandler *old, CPageDocHandler *now) {
  QVStoryLayer *entry = old ? m_storyHandler->FindOpenEntry(old) : nullptr;
  if (!entry) return;
  m_storyHandler->RemoveOpenPage(old);
  if (!now) return;
  now->SetStoryDocHandler(m_storyHandler);
  m_storyHandler->AddOpenPage(entry, now);
}

void CPageWindow::ReleaseStory() {
  if (CStoryDocHandler *story = m_storyHandler) {
    // Cleared before the release, so whatever runs while the handler goes finds no story here.
    m_storyHandler = nullptr;
    story->Release();
  }
}

void CPageWindow::SetStoryDocHandler(CStoryDocHandler *handler) {
  if (handler == m_storyHandler) return;
  // The new handler, which must not be null, is held before the old one is let go.
  handler->AddRef();
  ReleaseStory();
  m_storyHandler = handler;
  // The switch, the story view and the pane need a window to live in, and two of them are given
  // its handle below.
  if (!IsValid()) Create(ucwGetClientWnd(), nullptr);
  // Created with the first story and kept; a later story is only bound to the controls that exist.
  if (!m_viewSwitch) {
    m_viewSwitch = new CTabCtrl(TABCTRL_LEFT);
    m_viewSwitch->Create(this, kViewSwitchId, RECT{0, 0, 0, 0});
    AddControl(m_viewSwitch);
    UCString text;
    loadText(text, kStoryTabText, "Story");
    m_viewSwitch->AddTab(text, 0);
    loadText(text, kPageTabText, "Page");
    m_viewSwitch->AddTab(text, 1);
  }
  // Set before LayoutStory, which reads the side to show from the switch.
  m_viewSwitch->SetCurSel(0, 0);
  if (!m_storyView) {
    m_storyView = new CStoryView;
    AddChildWindow(m_storyView);
  }
  m_storyView->SetDocHandler(handler, m_hWnd);
  if (!m_infoPane) {
    m_infoPane = new CPageInfoPane;
    AddChildWindow(m_infoPane);
  }
  m_infoPane->SetDocHandler(handler, m_hWnd);
  LayoutStory();
  UpdateTitle();
}

// ---- opening and making ---------------------------------------------------------------------------

int CPageWindow::OpenStory(const UCFilePath &path) {
  // A story another window shows is shared: two documents of one folder would overwrite each other.
  CStoryDocHandler *shared = nullptr;
  if (CBaseApp *app = GetApp())
    for (CDocWindow *w = app->FindDocWindow(DOC_KIND_PAGE); w && !shared; w = app->FindNextDocWindow(w, DOC_KIND_PAGE))
      if (auto *p = dynamic_cast<CPageWindow *>(w); p && p != this && p->GetStoryDocHandler()) {
        UCFilePath shown;
        p->GetStoryDocHandler()->GetStoryDocument()->GetDocumentFilePath(shown);
        if (shown == path) shared = p->GetStoryDocHandler();
      }
  // Stays empty when the story is shared: only a handler made here has a creator's reference to
  // drop.
  StoryHold made{nullptr};
  if (!shared) {
    auto story = std::make_unique<QVStoryDocument>();
    UCFilePath p = path;
    // Fails before the window is touched, so a story it already shows stays.
    if (!story->OnOpenDocument(p)) return 0;
    made.handler = new CStoryDocHandler;
    made.handler->SetDocument(story.release());
    shared = made.handler;
  }
  SetStoryDocHandler(shared);
  shared->RestartThumbnailLoader();
  addRecentPath(path);
  ShowAndActivate();
  return 1;
}

int CPageWindow::NewStory(const void *record, int openFirstPage) {
  CBaseApp *app = GetApp();
  // A window not yet created counts as one more. At the limit a new window is refused, while an
  // existing one may still take a new story.
  if (app && app->CountDocWindows(DOC_KIND_PAGE) + (IsValid() ? 0 : 1) > APP_MAX_PAGE_WINDOWS)
    ucThrowError(494, APP_ALERT_TOO_MANY_STORIES);
  QVStoryDocument::CREATESTRUCT create;
  // A given record is taken as it stands and no dialog appears; otherwise a cancelled dialog
  // returns 2.
  if (record) {
    create = *static_cast<const QVStoryDocument::CREATESTRUCT *>(record);
  } else {
    CWNewStoryDlg dialog(0);
    if (dialog.DoModal(app ? app->GetMainWindow() : nullptr) != IDOK) return 2;
    create = dialog.m_data.create;
  }
  int generated = 0;
  if (create.parentFolder.IsEmpty()) {
    // In the user's documents folder under the next free numbered name.
    char documents[MAX_PATH] = "";
    if (SHGetFolderPathA(nullptr, CSIDL_PERSONAL | CSIDL_FLAG_CREATE, nullptr, 0, documents) != S_OK) return 0;
    create.parentFolder = UCFilePath(documents);
    // Kept apart so that each number is put after the plain name. If the names ending in 1 and 2
    // exist, the third round tries 3, not 123.
    const UCString base = create.folderName;
    for (int n = 1;; ++n) {
      char number[16];
      std::snprintf(number, sizeof number, "%d", n);
      UCString name = base;
      name += number;
      UCFilePath candidate = create.parentFolder;
      candidate.CatSubPath(name.GetStr());
      if (!candidate.IsExistence()) {
        create.folderName = name;
        break;
      }
    }
    // Becomes isNewStory, which SaveStoryTo clears once the story has been saved to a chosen
    // place.
    generated = 1;
  }
  auto story = std::make_unique<QVStoryDocument>();
  if (!story->OnNewDocument(&create)) return 0;
  StoryHold made{new CStoryDocHandler};
  made.handler->SetDocument(story.release());
  made.handler->isNewStory = generated;
  // Must precede opening the first page, as OpenStoryPage works on the window's own story.
  SetStoryDocHandler(made.handler);
  made.handler->RestartThumbnailLoader();
  if (openFirstPage) {
    QVStoryDocument *doc = made.handler->GetStoryDocument();
    for (int i = 0; i < doc->GetLayerCount(0); ++i)
      if (!doc->GetLayer(i)->IsBlank()) {
        OpenStoryPage(doc->GetLayer(i), 0, 1);
        break;
      }
  }
  ShowAndActivate();
  return 1;
}

// ---- pages ----------------------------------------------------------------------------------------

int CPageWindow::OpenStoryPage(QVStoryLayer *entry, int autoSave, int select) {
  // The results used here and by ClosePage: 1 done, 0 failed, 2 cancelled, 3 nothing that could be
  // done.
  if (!m_storyHandler || !entry || entry->IsBlank()) return 3;
  QVStoryDocument *story = m_storyHandler->GetStoryDocument();
  // An entry already shown is not loaded again; the call then just turns to the page side and, if
  // asked, selects it.
  if (GetShownEntry() != entry) {
    if (m_pageHandler) {
      int answer = 0;
      // With autoSave 1 the page shown is saved without a question, otherwise the person is asked.
      // Any result but 1 leaves that page open and ends the call.
      const int closed = ClosePage(autoSave == 1 ? 0 : 2, &answer);
      if (closed != 1) return closed;
    }
    if (!entry->IsExistencePage()) {
      // The entry learns its page file's name: not while the worker reads it.
      CStoryDocHandler::LoaderPause pause(*m_storyHandler);
      entry->CreatePage();
    }
    // A page another window has open is shared through its handler. Reading the file again would
    // give two documents that overwrite each other.
    CPageDocHandler *handler = m_storyHandler->FindOpenPage(entry);
    CPageDocHandler *made = nullptr;
    std::vector<std::string> unread;
    if (!handler) {
      UCFilePath file;
      entry->GetPageFilePath(file);
      std::unique_ptr<QVPageDocument> page(CreatePageDocument());
      if (!page->OnOpenDocument(file)) return 0;
      // Collected while the document is at hand, but told only after the page is on show.
      unread = UnreadEntryNames(*page);
      made = CreatePageDocHandler();
      made->SetDocument(page.release());
      handler = made;
    }
    handler->SetStoryDocHandler(m_storyHandler);
    m_storyHandler->AddOpenPage(entry, handler);
    entry->AddDisplayWindow(m_hWnd);
    try {
      ShowPage(handler);
    } catch (...) {
      // The registration is undone only if the window never took the handler. If ShowPage failed
      // later than that, the page is bound and its entry must stay listed.
      if (m_pageHandler != handler) {
        m_storyHandler->RemoveOpenPage(handler);
        entry->RemoveDisplayWindow(m_hWnd);
      }
      if (made) made->Release();
      throw;
    }
    // The window holds its own reference by now, so the creator's is dropped, as it is on the
    // exception path.
    if (made) made->Release();
    AlertUnreadLayers(GetApp() ? GetApp()->GetMainWindow() : nullptr, unread);
  }
  // Comes after ShowPage because SetViewMode refuses the page side while there is no page handler.
  SetViewMode(1);
  if (select) {
    // Deselecting the whole list first leaves the opened entry as the single selection.
    for (int i = 0; i < story->GetLayerCount(0); ++i) story->GetLayer(i)->Select(0);
    entry->Select(1);
    entry->SetCurrent();
    m_storyHandler->UpdateAllViews(nullptr, 0, nullptr);
  }
  UpdateTitle();
  fire(1, this);
  return 1;
}

int CPageWindow::OpenStoryPageInNewWindow(QVStoryLayer *entry) {
  if (!m_storyHandler || !entry || entry->IsBlank()) return 3;
  CPageWindow *window = new CPageWindowObject;
  try {
    window->SetStoryDocHandler(m_storyHandler);
    // Selection 0 leaves the story list as it is. The new window has no page yet, so there is
    // nothing to ask about.
    const int opened = window->OpenStoryPage(entry, 0, 0);
    if (opened != 1) {
      window->DeleteWindow();
      return opened;
    }
  } catch (...) {
    window->DeleteWindow();
    throw;
  }
  return 1;
}

int CPageWindow::ClosePage(int saveMode, int *answer) {
  // Stays -1 on each early return, so a caller can tell a page that was closed from one that was
  // kept.
  if (answer) *answer = -1;
  if (!m_pageHandler) return 1;
  if (m_pageView && m_pageView->HasFocusLayer()) return 3;
  // Other windows on the page: one showing the whole page keeps it, and this window only lets go.
  std::vector<CPageWindow *> folders;
  int wholeElsewhere = 0;
  if (CBaseApp *app = GetApp())
    for (CDocWindow *w = app->FindDocWindow(DOC_KIND_PAGE); w; w = app->FindNextDocWindow(w, DOC_KIND_PAGE))
      if (auto *p = dynamic_cast<CPageWindow *>(w); p && p != this && p->GetPageDocHandler() == m_pageHandler) {
        // A window with a focus layer does not keep the page alive; it is closed along with it
        // below.
        if (p->GetPageView() && p->GetPageView()->HasFocusLayer())
          folders.push_back(p);
        else
          wholeElsewhere = 1;
      }
  endTransformShownIn(m_pageHandler, m_pageView, wholeElsewhere);
  // Equals IDNO, so a page without changes, or one kept by another window, is reported as not
  // saved.
  int given = 7;
  if (!wholeElsewhere) {
    QVPageDocument *page = GetPageDocument();
    if (page && m_pageHandler->HasUnsavedChanges()) {
      if (saveMode == 0)
        given = IDYES;
      else if (saveMode == 1)
        given = IDNO;
      else
        given = m_pageHandler->AskSaveChanges();
      if (given != IDYES && given != IDNO) return 2;
      if (given == IDYES) {
        const int saved = Save(0);
        // A failed or cancelled save passes its code on while the page is still open and the other
        // windows are untouched.
        if (saved != 1) return saved;
      }
    }
    // Done outside the window walk, which deleting would disturb. The preset answer keeps these
    // windows from asking again about a page already settled.
    for (CPageWindow *p : folders) {
      p->PresetCloseAnswer(0);
      p->DeleteWindow();
    }
  }
  if (answer) *answer = given == IDYES ? 6 : 7;
  // The order matters: this needs m_pageHandler, the view must let go before the reference is
  // dropped, and the member is cleared before SetViewMode and UpdateTitle look at it.
  ForgetOpenPage();
  if (m_pageView) m_pageView->DetachDocHandler();
  CPageDocHandler *old = m_pageHandler;
  m_pageHandler = nullptr;
  old->Release();
  SetViewMode(0);
  UpdateTitle();
  fire(1, this);
  return 1;
}

QVStoryLayer *CPageWindow::GetNeighbourPage(int next) {
  QVStoryLayer *shown = GetShownEntry();
  QVStoryDocument *story = m_storyHandler ? m_storyHandler->GetStoryDocument() : nullptr;
  if (!shown || !story) return nullptr;
  int index = -1;
  for (int i = 0; i < story->GetLayerCount(0); ++i)
    if (story->GetLayer(i) == shown) index = i;
  if (index < 0) return nullptr;
  // Steps over blank entries and does not wrap. With a page, a blank and a page, going on from the
  // first gives the third; going back from it gives null.
  for (int i = index + (next ? 1 : -1); i >= 0 && i < story->GetLayerCount(0); i += next ? 1 : -1)
    if (!story->GetLayer(i)->IsBlank()) return story->GetLayer(i);
  return nullptr;
}

int CPageWindow::GoToNeighbourPage(int next, int autoSave, int select) {
  QVStoryLayer *entry = GetNeighbourPage(next);
  return entry ? OpenStoryPage(entry, autoSave, select) : 3;
}

// ---- saving elsewhere -----------------------------------------------------------------------------

int CPageWindow::RunSaveStoryDialog(UCFilePath &path) {
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  QVStoryDocument *story = m_storyHandler ? m_storyHandler->GetStoryDocument() : nullptr;
  if (!environment || !story) return 2;
  CWDocSaveAsDlg dialog(SAVEAS_STORY, story->GetPageInfo()->GetBaseResolution(), m_storyHandler);
  if (runDocSaveAs(dialog, *environment, app->GetMainWindow()) != IDOK) return 2;
  // Written only after OK, so a cancelled dialog leaves the caller's path as it was.
  path = dialog.GetDocumentPath();
  return 1;
}

int CPageWindow::SaveStoryAs(int) {
  if (!m_storyHandler) return 3;
  UCFilePath path;
  // A story keeps its own folder: a name the folder already holds is refused, and the dialog comes back.
  for (;;) {
    if (RunSaveStoryDialog(path) != 1) return 2;
    UCFilePath folder;
    path.GetFolderPath(folder);
    // Tests the folder that would hold the story file. The loop ends with a free name or with
    // Cancel.
    if (!folder.IsExistence()) break;
    UCAlert refused;
    refused.SetAlertID(kAlertNameExists, 0);
    refused.doAlert(GetApp() ? GetApp()->GetMainWindow() : nullptr);
  }
  return SaveStoryTo(path);
}

int CPageWindow::SaveStoryTo(const UCFilePath &chosen) {
  if (!m_storyHandler) return 3;
  CStoryDocHandler *handler = m_storyHandler;
  QVStoryDocument *story = handler->GetStoryDocument();
  // A copy, because OnSaveDocument takes a pointer it could write through, and the argument is
  // constant.
  UCFilePath path = chosen;
  // Modified pages are asked about as closing would ask; those to keep are saved with the story in
  // place first, and then follow their entries.
  std::set<CPageDocHandler *> asked;
  std::vector<QVPageDocument *> keep;
  int cancelled = 0;
  forEachStoryWindow(handler, [&](CPageWindow *w) {
    CPageDocHandler *page = w->GetPageDocHandler();
    // The walk cannot be stopped, so after a cancel the remaining windows are passed over. The set
    // makes a page shown in two windows be asked about once.
    if (cancelled || !page || !asked.insert(page).second || !page->HasUnsavedChanges()) return;
    const int answer = page->AskSaveChanges();
    if (answer == IDYES) {
      keep.push_back(page->GetPageDocument());
    } else if (answer != IDNO) {
      cancelled = 1;
    }
  });
  // Nothing has been written up to here, so a cancel leaves both story and pages as they were.
  if (cancelled) return 2;
  if (!keep.empty()) {
    if (handler->SaveWithPages(keep) != 1) return 0;
    forEachStoryWindow(handler, [](CPageWindow *w) { w->UpdateTitle(); });
  }
  {
    CStoryDocHandler::LoaderPause pause(*handler);
    if (!story->OnSaveDocument(&path)) return 0;
    // The entries now give paths in the new place. An open page keeping its old path would be
    // saved into the former folder next time.
    for (const CStoryDocHandler::OpenPage &open : handler->GetOpenPages()) {
      UCFilePath file;
      open.entry->GetPageFilePath(file);
      if (QVPageDocument *page = open.page->GetPageDocument()) page->SetDocumentFilePath(file);
    }
  }
  handler->isNewStory = 0;
  UCFilePath saved;
  // Read back from the document, so the recent list gets the path the story itself goes by.
  story->GetDocumentFilePath(saved);
  addRecentPath(saved);
  forEachStoryWindow(handler, [](CPageWindow *w) { w->UpdateTitle(); });
  return 1;
}

// ---- showing --------------------------------------------------------------------------------------

void CPageWindow::SetViewMode(int mode) {
  // ClosePage calls this for windows without a story too, which have no switch and nothing to lay
  // out.
  if (!m_viewSwitch) return;
  if (mode == 1 && !m_pageHandler) return;
  if (m_viewSwitch->GetCurSel() != mode) m_viewSwitch->SetCurSel(mode, 0);
  LayoutStory();
  UpdateTitle();
  // The pen follows the page view in and out of sight.
  SyncTablet(IsActiveDocument());
}

void CPageWindow::SetStoryListShown(int on) {
  // Brought to 0 or 1, so that another true value such as 5 is not taken for a change against the
  // stored 1.
  on = on ? 1 : 0;
  if (!m_storyHandler || on == m_listShown) return;
  m_listShown = on;
  LayoutStory();
}

void CPageWindow::SetPageInfoShown(int on) {
  on = on ? 1 : 0;
  // On the story side with the list switched off the request is ignored and the setting stays.
  if ((GetViewMode() == 0 && !m_listShown) || on == m_pageInfoShown) return;
  m_pageInfoShown = on;
  if (m_infoPane) m_infoPane->Update(0, nullptr);
  LayoutStory();
}

void CPageWindow::SetStoryListFit(int on) {
  if (GetViewMode() != 1) return;
  m_listFit = on ? 1 : 0;
  if (m_storyView) m_storyView->SetFitMode(m_listFit);
}

void CPageWindow::LayoutStory() {
  if (!IsValid()) return;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // A client height of 600 gives 574, with the switch in the strip below. One lower than the strip
  // gives 0 instead of a negative height.
  const int bottom = std::max(0, static_cast<int>(client.bottom) - kViewBarHeight);
  if (m_viewSwitch)
    m_viewSwitch->SetRect(RECT{4, bottom + 2, 4 + 160, static_cast<LONG>(client.bottom) - 1}, 0);
  const RECT area{0, 0, client.right, bottom};
  // Each flag needs the one before: the pane shows only under the list, and the list only beside a
  // page. The stored settings survive a stay on the story side.
  const int page = GetViewMode() == 1;
  const int list = page && m_listShown;
  const int pane = list && m_pageInfoShown;
  if (m_storyView) {
    // The fit setting counts only beside a page; a story filling the window is shown without it.
    m_storyView->SetFitMode(page ? m_listFit : 0);
    const int listBottom = pane ? std::max(0, bottom - kPaneHeight) : bottom;
    if (page) {
      if (list) MoveChildWindow(m_storyView, RECT{0, 0, kListWidth, listBottom});
    } else {
      MoveChildWindow(m_storyView, area);
    }
    showChild(m_storyView, !page || list);
  }
  if (m_infoPane) {
    if (pane) MoveChildWindow(m_infoPane, RECT{0, std::max(0, bottom - kPaneHeight), kListWidth, bottom});
    showChild(m_infoPane, pane);
  }
  if (m_pageView) {
    if (page) MoveChildWindow(m_pageView, RECT{list ? kListWidth : 0, 0, client.right, bottom});
    showChild(m_pageView, page);
  }
  CBaseWindow::Update(0, nullptr);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPageWindow::UpdateStoryTitle() {
  if (!IsValid() || !m_storyHandler) return;
  QVStoryDocument *story = m_storyHandler->GetStoryDocument();
  const UCString name = m_storyHandler->GetDisplayName();
  char pages[32] = "";
  // On the story side no page number is wanted, even when a page is still open behind it.
  QVStoryLayer *entry = GetViewMode() == 1 ? GetShownEntry() : nullptr;
  int first = 0;
  if (entry && story->GetPageNumberFromLayer(first, entry, 1)) {
    // Numbers are counted from 0 inside and from 1 in the title: first 3 gives 4, or 4-5 for a
    // double page.
    if (entry->IsDoubleStructure())
      std::snprintf(pages, sizeof pages, "%d-%d", first + 1, first + 2);
    else
      std::snprintf(pages, sizeof pages, "%d", first + 1);
  }
  UCString title;
  title.Format("[%s] %s", name.GetStr(), pages);
  // Replaces the title above when there is no number, so that no space trails the bracket.
  if (!pages[0]) title.Format("[%s]", name.GetStr());
  SetWindowTextA(m_hWnd, title);
  // The window layer redraws only a top-level caption for a new text.
  RedrawWindow(m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

int CPageWindow::OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) {
  if (control && control == m_viewSwitch) {
    // The page side needs a page: without one the tab refuses.
    if (code == 2 && record && !m_pageHandler) static_cast<TABCTRLNOTIFY *>(record)->result = 1;
    // The switch has already moved when code 1 arrives, so SetViewMode finds it in place and just
    // lays out and retitles.
    if (code == 1) SetViewMode(m_viewSwitch->GetCurSel());
    return 1;
  }
  return CDocWindow::OnControlNotify(control, sent, code, record);
}
