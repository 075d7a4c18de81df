/*
 * Carries a page window from creation to closing: it binds the window to a page handler, opens,
 * makes, saves and reverts the page, and passes the tablet to the active window. Several windows
 * can share one counted handler, so closing and reverting look for the other windows on it before
 * they act. OpenPage and New prepare a document first and meet in ShowPage, which makes the
 * window, binds handler and view, lays out and activates. The functions at the end walk the
 * document area's child windows in z-order, and the checks for sharing windows rely on that walk.
 */
#include "app/windows/pagewindow.h"

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/docdialogs.h"
#include "app/dialogs/newpagedlg.h"
#include "app/shell/baseapp.h"
#include "app/shell/qvdigimanager.h"
#include "app/shell/toolmanager.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/view/transform.h"
#include "app/view/unreadlayers.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow_p.h"
#include "app/windows/storydochandler.h"
#include "app/windows/storyrecords.h"
#include "common/base/ucalert.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"

using namespace pagewindow_detail;

namespace {

HWND mainWindow() { return GetApp() ? GetApp()->GetMainWindow() : nullptr; }

QVDigiManager *appTablet() { return GetApp() ? GetApp()->GetTablet() : nullptr; }

// Releases a handler that no window took over.
struct HandlerHold {
  // The reference that came with the new handler. It is given back in every case: after ShowPage
  // the window holds one of its own through SetPageDocHandler, and if no window got that far this
  // release is the last.
  CPageDocHandler *handler;
  ~HandlerHold() {
    if (handler) handler->Release();
  }
};

}  // namespace

CPageWindow::CPageWindow() : CDocWindow(DOC_KIND_PAGE) {}

CPageWindow::~CPageWindow() {
  // OnDestroy may have unbound the window already; a second run then finds the handler and view
  // pointers null and passes over them. The story goes last because unbinding still deals with the
  // story's open-page record.
  Unbind();
  ReleaseStory();
}

CPageDocHandler *CPageWindow::CreatePageDocHandler() { return new CPageDocHandler; }

QVPageDocument *CPageWindow::CreatePageDocument() { return new QVPageDocument; }

CPageEditView *CPageWindow::CreatePageView() { return new CPageEditView; }

CDocumentHandler *CPageWindow::GetDocumentHandler() const {
  // In a story the page handler answers only in view mode 1; modes 0 and -1 both give the story
  // handler. Without a story the result is the page handler, which may be null.
  if (m_storyHandler && GetViewMode() != 1) return m_storyHandler;
  return m_pageHandler;
}

QVPageDocument *CPageWindow::GetPageDocument() const {
  return m_pageHandler ? m_pageHandler->GetPageDocument() : nullptr;
}

UCDocument *CPageWindow::GetDocument() const {
  // A window of a story shows the story until one of its pages is opened.
  if (QVPageDocument *page = GetPageDocument()) return page;
  return GetStoryDocument();
}

int CPageWindow::IsPageViewShown() const {
  // Reads the view's own visible style, not IsWindowVisible, which would also demand that every
  // parent is visible. A page in a hidden frame therefore still counts as shown.
  return m_pageHandler && m_pageView && m_pageView->IsValid() &&
         (GetWindowLongA(*m_pageView, GWL_STYLE) & WS_VISIBLE) != 0;
}

int CPageWindow::IsModified() const {
  const QVPageDocument *page = GetPageDocument();
  return page ? page->IsModified() : 0;
}

// The new handler is referenced first and the old one released last, because the story record and
// the view are moved over in between and the old handler must outlive that. Null is accepted and
// leaves the window without a page.
void CPageWindow::SetPageDocHandler(CPageDocHandler *handler) {
  if (handler == m_pageHandler) return;
  if (handler) handler->AddRef();
  CPageDocHandler *old = m_pageHandler;
  m_pageHandler = handler;
  if (m_storyHandler) RebindStoryPage(old, handler);
  if (m_pageView) m_pageView->AttachDocHandler(handler);
  if (old) old->Release();
  UpdateTitle();
}

// Cancels a running transform without applying it. When other windows show the page too, only the
// window whose view runs the transform may end it: with windows A and B on one page and the
// transform in B, closing A leaves it running and closing B ends it.
void pagewindow_detail::endTransformShownIn(CPageDocHandler *handler, CPageView *view, int othersShow) {
  CTransform *t = handler ? handler->GetTransform() : nullptr;
  if (t && (!othersShow || t->GetView() == view)) handler->EndTransform(0, 1);
}

void CPageWindow::Unbind() {
  ForgetOpenPage();
  int othersShow = 0;
  // The walk yields only windows whose page view is shown, so a window that shares the handler
  // behind its story view does not count here.
  for (CPageWindow *w = GetActivePageWindow(); w && m_pageHandler; w = GetNextPageWindow(w))
    othersShow = othersShow || (w != this && w->GetPageDocHandler() == m_pageHandler);
  // Must come before the view is detached and the handler released: ending the transform still
  // uses the handler, and the transform keeps a pointer to its view.
  endTransformShownIn(m_pageHandler, m_pageView, othersShow);
  if (m_pageView) m_pageView->DetachDocHandler();
  if (CPageDocHandler *old = m_pageHandler) {
    // Cleared before the release, so anything the release sets off finds this window without a
    // handler instead of one that is going away.
    m_pageHandler = nullptr;
    old->Release();
  }
}

void CPageWindow::ShowAndActivate() {
  ::ShowWindow(m_hWnd, SW_SHOW);
  // Sent to the client, this message asks it to activate the child. The client then sends
  // WM_MDIACTIVATE to the windows losing and gaining activation, and ProcessWindowMessage reacts
  // there.
  if (HWND client = ucwGetClientWnd()) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  // A window active before its page view was made takes the tablet now.
  SyncTablet(IsActiveDocument());
}

int CPageWindow::ShowDocument(const UCFilePath &path) {
  if (!IsValid()) Create(ucwGetClientWnd(), nullptr);
  UCString name;
  if (!path.IsEmpty()) path.GetFileName(name);
  SetWindowTextA(m_hWnd, name);
  ShowAndActivate();
  return 1;
}

int CPageWindow::ShowPage(CPageDocHandler *handler) {
  // A window that cannot be made takes no handler.
  if (!IsValid()) Create(ucwGetClientWnd(), nullptr);
  SetPageDocHandler(handler);
  // The view is made once and reused for later pages. On the first page SetPageDocHandler had no
  // view to attach, so the SetDocHandler call after this block does the binding.
  if (!m_pageView) {
    m_pageView = CreatePageView();
    AddChildWindow(m_pageView);
  }
  m_pageView->SetDocHandler(handler, m_hWnd);
  UpdateViewControls();
  UpdateTitle();
  ShowAndActivate();
  // A window already active when its page came sends no activation: the palettes learn of the page here.
  if (IsActiveDocument()) fire(1, this);
  return 1;
}

int CPageWindow::OpenPage(const UCFilePath &path) {
  // Read before the handler takes it, so that reading fires none of the page's events.
  std::unique_ptr<QVPageDocument> page(CreatePageDocument());
  UCFilePath p = path;
  // A refusal or an exception here leaves the window untouched, and the smart pointer frees the
  // half-read document.
  if (!page->OnOpenDocument(p)) return 0;
  // Collected while the document is still held here; the alert itself waits until the page is on
  // screen.
  const std::vector<std::string> unread = UnreadEntryNames(*page);
  HandlerHold made{CreatePageDocHandler()};
  made.handler->SetDocument(page.release());
  ShowPage(made.handler);
  addRecentPath(path);
  AlertUnreadLayers(mainWindow(), unread);
  return 1;
}

int CPageWindow::New(const NEWPAGEINFO *info) {
  // Declared outside the block because info ends up pointing into the dialog's data, which must
  // live until OnNewDocument has read it.
  std::unique_ptr<CWNewPageDlg> dialog;
  if (!info) {
    dialog = std::make_unique<CWNewPageDlg>();
    if (dialog->DoModal(m_hWnd) != IDOK) return 2;
    info = &dialog->m_data.info;
  }
  std::unique_ptr<QVPageDocument> page(CreatePageDocument());
  if (!page->OnNewDocument(const_cast<NEWPAGEINFO *>(info))) return 0;
  HandlerHold made{CreatePageDocHandler()};
  made.handler->SetDocument(page.release());
  return ShowPage(made.handler);
}

int pagewindow_detail::runDocSaveAs(CWDocSaveAsDlg &dialog, CUserEnvironment &environment, HWND owner) {
  const int story = dialog.GetKind() == CWDocSaveAsDlg::KIND_STORY;
  CInitialFolder initial(story ? CInitialFolder::SAVE_STORY : CInitialFolder::SAVE_PAGE, environment);
  initial.Load();
  CStoryDlgData storyRecord;
  CPageDlgData pageRecord;
  // Both records are loaded because the person can switch between page and story inside the
  // dialog, and the name is remembered in the record of the kind finally chosen.
  storyRecord.Load();
  pageRecord.Load();
  UCString name = story ? storyRecord.saveName : pageRecord.saveName;
  if (name.IsEmpty()) name.LoadStringA(story ? 2001 : 3100);
  const UCFilePath folder = initial.GetPath();
  UCFilePath taken = folder;
  taken.CatSubPath(name.GetStr());
  // A name already present in the folder is swapped for a numbered one. If no numbered name is
  // found, the original suggestion stands.
  if (taken.IsExistence()) {
    UCFilePath numbered;
    if (numbered.GetSequencialFilePath(folder, 2, nullptr, name.GetStr())) numbered.GetFileName(name);
  }
  dialog.SetFolder(folder);
  dialog.SetName(name.GetStr());
  const int answer = static_cast<int>(dialog.DoModal(owner));
  if (answer != IDOK) return answer;
  // The kind is read again after the dialog, as it may differ from the one it opened with; the
  // folder and the name are stored under this answer.
  const int chosenStory = dialog.GetKind() == CWDocSaveAsDlg::KIND_STORY;
  CInitialFolder chosen(chosenStory ? CInitialFolder::SAVE_STORY : CInitialFolder::SAVE_PAGE, environment);
  chosen.Load();
  chosen.SetPath(dialog.GetFolder());
  chosen.Save();
  // The open dialog starts where the person last put a document, as well as where one was last opened.
  CInitialFolder open(CInitialFolder::OPEN_DOCUMENT, environment);
  open.SetPath(dialog.GetFolder());
  open.Save();
  // Trailing digits are dropped so that the next suggestion starts from the bare name and is
  // numbered afresh, instead of piling a number onto a number.
  const UCString remembered = CWDocSaveAsDlg::WithoutTrailingDigits(dialog.GetName().GetStr());
  if (chosenStory) {
    storyRecord.saveName = remembered;
    storyRecord.Save();
  } else {
    pageRecord.saveName = remembered;
    pageRecord.Save();
  }
  return answer;
}

int CPageWindow::RunSaveDialog(UCFilePath &path, int saveAs, SaveChoice &choice) {
  CBaseApp *app = GetApp();
  CUserEnvironment *environment = app ? app->GetUserEnvironment() : nullptr;
  // With no environment or no page handler the caller sees the same 2 as for a cancelled dialog,
  // so nothing is written.
  if (!environment || !m_pageHandler) return 2;
  // The first save of a new page offers only the page kind. Save-as adds the copy and version
  // choices, and a window with a story adds the story kind as well.
  uint16_t options = SAVEAS_PAGE;
  if (saveAs) options = m_storyHandler ? (SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE | SAVEAS_STORY)
                                              : (SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE);
  CWDocSaveAsDlg dialog(options, m_storyHandler, m_pageHandler);
  if (runDocSaveAs(dialog, *environment, mainWindow()) != IDOK) return 2;
  path = dialog.GetDocumentPath();
  choice = {dialog.GetKind(), dialog.GetCopy(), dialog.GetOlderVersion(), dialog.GetVersion()};
  return 1;
}

int CPageWindow::Save(int saveAs) {
  QVPageDocument *page = GetPageDocument();
  if (!page) return 3;
  UCFilePath chosen;
  // A page that has never been saved has no path yet, so a plain save asks for one too.
  const bool ask = saveAs || page->IsNewDocument();
  SaveChoice choice;
  if (ask && RunSaveDialog(chosen, saveAs, choice) != 1) return 2;
  // The story kind hands the whole job to SaveStoryTo; none of the page steps that follow apply to
  // it.
  if (ask && choice.kind == 1) return SaveStoryTo(chosen);
  if (ask) {
    // A page keeps its own folder, named after it.
    UCFilePath folder;
    chosen.GetFolderPath(folder);
    try {
      folder.CreateFolder();
    } catch (UCException &e) {
      e.doAlert(mainWindow());
      return 0;
    }
  }
  // A story page saved under a new name is written as a copy and stays the story's page.
  if (ask && saveAs) page->SetSaveMode(choice.copy || GetStoryDocHandler() ? UCDOC_SAVE_COPY : UCDOC_SAVE_AS);
  // The older format is set only when a copy is being written, never for a save that the page
  // itself moves to.
  if (ask && saveAs && choice.copy && choice.older) page->SetSerializeVersion(choice.version);
  // A story's page in place goes with the story file, which then names the folder it was saved in.
  const int inStory = !ask && m_storyHandler && m_storyHandler->FindOpenEntry(m_pageHandler);
  // In place within a story, the story handler writes the page along with the story. Otherwise the
  // page writes itself, with a null path when no new one was chosen. Exceptions are not caught
  // here and reach the caller, as QueryClose expects.
  if (!(inStory ? m_storyHandler->SaveWithPages({page}) : page->OnSaveAndRefreshTumbnail(ask ? &chosen : nullptr)))
    return 0;
  UCFilePath saved = chosen;
  // After a save in place no path was chosen, so the document's own is used. For a story's page
  // the story's path then replaces it and goes into the recent list.
  if (saved.IsEmpty()) page->GetDocumentFilePath(saved);
  // A story's page saved in place is found again through its story; one saved under a new name is a page
  // of its own there, and the page as it stands is kept.
  QVStoryDocument *story = inStory ? m_storyHandler->GetStoryDocument() : nullptr;
  if (story) story->GetDocumentFilePath(saved);
  addRecentPath(saved);
  UpdateTitle();
  if (m_storyHandler) m_storyHandler->OnPageSaved(GetShownEntry());
  fire(12, m_pageHandler);
  // The window goes on showing the story's page, whose changes the story does not hold yet: the person
  // learns where the copy went and that the page still asks to be saved.
  if (ask && saveAs && m_storyHandler) {
    UCString name;
    m_pageHandler->GetDisplayName(name);
    UCAlert told;
    told.SetAlertID(PAGE_ALERT_SAVED_AS_COPY, 0, name.GetStr(), static_cast<const char *>(chosen));
    told.doAlert(mainWindow());
  }
  return 1;
}

int CPageWindow::Revert(int ask) {
  QVPageDocument *page = GetPageDocument();
  UCFilePath path;
  // A page without a file path has nothing to be read back from and gives 3, as does a window
  // without a page.
  if (!page || !page->GetDocumentFilePath(path)) return 3;
  if (ask) {
    UCString name;
    m_pageHandler->GetDisplayName(name);
    UCAlert question;
    question.SetAlertID(PAGE_ALERT_REVERT, 0, name.GetStr());
    if (question.doAlert(mainWindow()) != IDYES) return 2;
  }
  // Read into a separate document, so a failed or refused read returns 0 with all windows still on
  // the old page.
  std::unique_ptr<QVPageDocument> fresh(CreatePageDocument());
  try {
    if (!fresh->OnOpenDocument(path)) return 0;
  } catch (UCException &e) {
    e.doAlert(mainWindow());
    return 0;
  }
  const std::vector<std::string> unread = UnreadEntryNames(*fresh);
  HandlerHold made{CreatePageDocHandler()};
  made.handler->SetDocument(fresh.release());
  // The extra reference taken next keeps the old handler alive while the windows let go of it one
  // by one. Without it the last of them could delete it while its address is still being compared.
  CPageDocHandler *old = m_pageHandler;
  // Every window of the page moves over; the old handler goes with the last of them.
  old->AddRef();
  // Goes through the application's own window list and not GetActivePageWindow, which would miss
  // windows whose page view is hidden.
  for (CDocWindow *w = GetApp() ? GetApp()->FindDocWindow(DOC_KIND_PAGE) : nullptr; w;
       w = GetApp()->FindNextDocWindow(w, DOC_KIND_PAGE))
    if (auto *p = dynamic_cast<CPageWindow *>(w); p && p->GetPageDocHandler() == old) p->SetPageDocHandler(made.handler);
  // Covers this window in case the loop did not reach it, for example when there is no application
  // object.
  if (m_pageHandler == old) SetPageDocHandler(made.handler);
  old->Release();
  fire(1, this);
  AlertUnreadLayers(mainWindow(), unread);
  return 1;
}

int CPageWindow::QueryClose() {
  QVPageDocument *page = GetPageDocument();
  // 7 is IDNO, the answer recorded when there is nothing to ask about.
  int answer = 7;
  const int othersShow = IsPageShownElsewhere();
  // Ended before the test for unsaved changes, so an unfinished transform is not part of the
  // question. It stays cancelled even if the person then decides not to close.
  endTransformShownIn(m_pageHandler, m_pageView, othersShow);
  // Another window still showing the page keeps it: nothing is lost by closing this one.
  if (page && !othersShow && m_pageHandler->HasUnsavedChanges()) {
    // A preset of 1 saves and 0 discards without asking; any other value brings up the question,
    // and an answer other than Yes or No keeps the window open.
    if (m_presetCloseAnswer == 1)
      answer = IDYES;
    else if (m_presetCloseAnswer == 0)
      answer = IDNO;
    else
      answer = m_pageHandler->AskSaveChanges();
    if (answer != IDYES && answer != IDNO) return 0;
    if (answer == IDYES) {
      // Stays 0 if Save throws, so an error, a refusal and a cancelled save dialog (2) all stop
      // the close. Only 1 lets it go on.
      int saved = 0;
      try {
        saved = Save(0);
      } catch (UCException &e) {
        e.doAlert(mainWindow());
      }
      if (saved != 1) return 0;
    }
  }
  m_closeAnswer = answer;
  return 1;
}

void CPageWindow::UpdateTitle() {
  if (m_storyHandler) return UpdateStoryTitle();
  if (!IsValid() || !m_pageHandler) return;
  UCString name;
  m_pageHandler->GetDisplayName(name);
  SetWindowTextA(m_hWnd, name);
}

void CPageWindow::UpdateViewControls() {
  if (!IsValid()) return;
  if (m_storyHandler) return LayoutStory();
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // Without a story the page view fills the whole client area; a story window has its own layout.
  if (m_pageView) MoveChildWindow(m_pageView, client);
  CBaseWindow::Update(0, nullptr);
}

void CPageWindow::OnSize(int width, int height) {
  CDocWindow::OnSize(width, height);
  UpdateViewControls();
}

void CPageWindow::SyncTablet(int active) {
  QVDigiManager *tablet = appTablet();
  HWND view = m_pageView && m_pageView->IsValid() ? static_cast<HWND>(*m_pageView) : nullptr;
  if (!tablet || !view) return;
  // An active window whose page view is hidden is treated like an inactive one. It detaches the
  // tablet only if its own view holds it, so a late deactivation cannot take the pen from a window
  // that has just attached.
  if (!active || !IsPageViewShown()) {
    if (tablet->GetAttached() == view) tablet->Attach(nullptr);
    return;
  }
  tablet->Attach(view);
  CToolManager *tools = GetApp()->GetToolManager();
  // The packet mode belongs to the current tool and is set again on each attach, but only while
  // the tablet is open.
  if (CTool *tool = tools ? tools->GetCurrentTool() : nullptr; tool && tablet->IsOpen())
    tablet->DigitizingMode(tool->WantsAllPackets());
}

int CPageWindow::IsActiveDocument() const {
  HWND client = ucwGetClientWnd();
  return m_hWnd && client && reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) == m_hWnd;
}

void CPageWindow::OnDestroy() {
  QVDigiManager *tablet = appTablet();
  // Has to be read before SyncTablet(0), which detaches the view and would make this false every
  // time.
  const bool held = tablet && m_pageView && m_pageView->IsValid() && tablet->GetAttached() == *m_pageView;
  SyncTablet(0);
  // The window closes without the document area's activation: the next page window takes the pen.
  for (CPageWindow *w = held ? GetActivePageWindow() : nullptr; w; w = GetNextPageWindow(w))
    if (w != this) {
      w->SyncTablet(1);
      break;
    }
  // The base class deletes the view, and Unbind still calls into it, so this must run first.
  Unbind();
  CDocWindow::OnDestroy();
  // The base deleted the view with the other child windows, and the controls.
  m_pageView = nullptr;
  m_storyView = nullptr;
  m_infoPane = nullptr;
  m_viewSwitch = nullptr;
}

int CPageWindow::IsPageShownElsewhere() const {
  for (CPageWindow *w = GetActivePageWindow(); w; w = GetNextPageWindow(w))
    if (w != this && m_pageHandler && w->GetPageDocHandler() == m_pageHandler) return 1;
  return 0;
}

void CPageWindow::OnTargetLayerGone() {
  // Nothing is changed if the view has a target layer by the time the message is handled.
  if (!m_pageView || m_pageView->IsTargetLayer()) return;
  m_pageView->SetShowOutside(0, 0);
  m_pageView->FitToWindow(0);
}

BOOL CPageWindow::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                       DWORD map) {
  if (msg == PAGEVIEW_TARGET_GONE && hwnd == m_hWnd) {
    result = 0;
    OnTargetLayerGone();  // may delete the window
    return TRUE;
  }
  if (msg == WM_MDIACTIVATE && hwnd == m_hWnd) {
    // For a child window lParam is the handle being activated, so equality means this window gains
    // activation and anything else means it loses it. The message still goes on to the base class.
    const int active = reinterpret_cast<HWND>(lParam) == m_hWnd;
    OnActivate(active);
    SyncTablet(active);
    if (active) fire(1, this);
  }
  return CDocWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

void CPageWindowObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  // The base fills the record first; called later, it could overwrite the fields set here.
  CPageWindow::GetWndClassInfo(wc);
  wc.style = 11;
  wc.cbWndExtra = 4;
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hIconSm = wc.hIcon;
}

// The window is made as a child of the document area whatever parent is passed, and without that
// area the result is 0. A rectangle is turned into position and size: left 10 and right 210 give x
// 10 and width 200. Without one, Windows chooses.
int CPageWindowObject::CreateWindowHandle(HWND, const RECT *rect) {
  if (!ucwGetClientWnd()) return 0;
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(ucwGetClientWnd(), 0x46CF0000, WS_EX_MDICHILD, 0, "",
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

namespace {

CPageWindow *pageWindowFrom(HWND hwnd) {
  // The search starts with the given handle itself, so a caller looking for the next window must
  // pass the sibling behind it.
  for (; hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    auto *page = dynamic_cast<CPageWindow *>(GetDocWindowFromHandle(hwnd));
    if (page && page->IsCreated() && page->GetKind() == DOC_KIND_PAGE && page->IsPageViewShown()) return page;
  }
  return nullptr;
}

}  // namespace

// Returns the topmost window that shows a page, which need not be the one in front: with a story
// list in front and a page behind it, the page window is returned.
CPageWindow *GetActivePageWindow() {
  HWND client = ucwGetClientWnd();
  return client ? pageWindowFrom(GetWindow(client, GW_CHILD)) : nullptr;
}

CPageWindow *GetFrontPageWindow() {
  HWND client = ucwGetClientWnd();
  // Unlike GetActivePageWindow, the search ends at the first created document window. If that one
  // shows no page the result is null, even with a page window right behind it.
  for (HWND h = client ? GetWindow(client, GW_CHILD) : nullptr; h; h = GetWindow(h, GW_HWNDNEXT)) {
    CDocWindow *doc = GetDocWindowFromHandle(h);
    if (!doc || !doc->IsCreated()) continue;
    auto *page = dynamic_cast<CPageWindow *>(doc);
    return page && page->GetKind() == DOC_KIND_PAGE && page->GetPageDocument() && page->IsPageViewShown() &&
                   page->GetPageView() && page->GetPageDocHandler()
               ? page
               : nullptr;
  }
  return nullptr;
}

// The walk follows the live z-order, so raising or activating windows between two calls can make
// it skip or repeat some. A null or destroyed window ends it.
CPageWindow *GetNextPageWindow(CPageWindow *window) {
  return window && window->IsValid() ? pageWindowFrom(GetWindow(*window, GW_HWNDNEXT)) : nullptr;
}
