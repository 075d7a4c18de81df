#include "app/windows/docwindow.h"

#include "app/shell/baseapp.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "platform/ulw/ulerror.h"

CDocWindow::CDocWindow(uint32_t kind) {
  SetKind(kind);
  if (CBaseApp *app = GetApp()) app->AddEventHandler(this);
}

CDocWindow::~CDocWindow() {
  if (CBaseApp *app = GetApp()) app->RemoveEventHandler(this);
}

void CDocWindow::Create(HWND parent, const RECT *rect) {
  CBaseWindow::Create(parent, rect);
}

int CDocWindow::Close() {
  if (!QueryClose()) return 0;
  return CBaseWindow::Close();
}

void CDocWindow::DeleteWindow() {
  if (IsValid()) {
    m_deleting = 1;
    DestroyWindow(m_hWnd);  // OnFinalMessage deletes the object
  } else {
    delete this;
  }
}

void CDocWindow::OnFinalMessage(HWND) {
  m_created = 0;
  if (m_deleting) delete this;
}

BOOL CDocWindow::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) {
  // A document window activated by the mouse hides the command help popup.
  if (msg == WM_MOUSEACTIVATE && hwnd == m_hWnd)
    if (CBaseApp *app = GetApp()) app->HideCommandHelp();
  if (msg == WM_CLOSE) {
    // Closed through the frame's close box: asked first, and the object goes with its window.
    if (QueryClose()) DeleteWindow();
    result = 0;
    return TRUE;
  }
  return CBaseWindow::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}

CPageWindow::CPageWindow() : CDocWindow(DOC_KIND_PAGE) {}

CPageWindow::~CPageWindow() {
  delete m_page;
  delete m_story;
}

QVPageDocument *CPageWindow::CreatePageDocument() { return new QVPageDocument; }

UCDocument *CPageWindow::GetDocument() const {
  // A window of a story shows the story until one of its pages is opened.
  if (m_page) return m_page;
  return m_story;
}

UCDocument *CPageWindow::GetStoryDocument() const { return m_story; }

int CPageWindow::OpenStory(const UCFilePath &path) {
  auto *story = new QVStoryDocument;
  UCFilePath p = path;
  try {
    if (!story->OnOpenDocument(p)) {
      delete story;
      return 0;
    }
  } catch (...) {
    delete story;
    throw;
  }
  delete m_story;
  m_story = story;
  return ShowDocument(path);
}

int CPageWindow::NewStory(const void *record, int) {
  if (!record) return 0;
  auto *story = new QVStoryDocument;
  UCFilePath path;
  try {
    if (!story->OnNewDocument(const_cast<void *>(record)) || !story->GetDocumentFilePath(path)) {
      delete story;
      return 0;
    }
  } catch (...) {
    delete story;
    throw;
  }
  delete m_story;
  m_story = story;
  return ShowDocument(path);
}

int CPageWindow::OpenPage(const UCFilePath &path) {
  QVPageDocument *page = CreatePageDocument();
  UCFilePath p = path;
  try {
    if (!page->OnOpenDocument(p)) {
      delete page;
      return 0;
    }
  } catch (...) {
    delete page;
    throw;
  }
  delete m_page;
  m_page = page;
  return ShowDocument(path);
}

int CPageWindow::NewPage(const NEWPAGEINFO &info) {
  QVPageDocument *page = CreatePageDocument();
  try {
    page->CreateNewPage(info.pageInfo, 1);
  } catch (...) {
    delete page;
    throw;
  }
  delete m_page;
  m_page = page;
  return ShowDocument(UCFilePath());
}

int CPageWindow::ShowDocument(const UCFilePath &path) {
  Create(ucwGetClientWnd(), nullptr);
  UCString name;
  if (!path.IsEmpty()) path.GetFileName(name);
  SetWindowTextA(m_hWnd, name);
  return 1;
}

void CPageWindowObject::GetWndClassInfo(WNDCLASSEXA &wc) {
  CPageWindow::GetWndClassInfo(wc);
  wc.style = 11;
  wc.cbWndExtra = 4;
  wc.hIcon = LoadIconA(wc.hInstance, MAKEINTRESOURCEA(126));
  wc.hIconSm = wc.hIcon;
}

int CPageWindowObject::CreateWindowHandle(HWND, const RECT *rect) {
  if (!ucwGetClientWnd()) return 0;
  const bool given = rect != nullptr;
  return UCWWindowImplT<UCWindow>::Create(ucwGetClientWnd(), 0x46CF0000, WS_EX_MDICHILD, 0, "",
                                          given ? rect->left : CW_USEDEFAULT, given ? rect->top : CW_USEDEFAULT,
                                          given ? rect->right - rect->left : CW_USEDEFAULT,
                                          given ? rect->bottom - rect->top : CW_USEDEFAULT);
}

CDocWindow *GetDocWindowFromHandle(HWND hwnd) {
  // Only windows this program bound hold an object; anything else's user data is not one.
  return dynamic_cast<CDocWindow *>(UCWindow::FromHandle(hwnd));
}

namespace {

CPageWindow *pageWindowFrom(HWND hwnd) {
  for (; hwnd; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
    auto *page = dynamic_cast<CPageWindow *>(GetDocWindowFromHandle(hwnd));
    if (page && page->IsCreated() && page->GetPageDocument() && page->GetViewMode() == 1) return page;
  }
  return nullptr;
}

}  // namespace

CPageWindow *GetActivePageWindow() {
  HWND client = ucwGetClientWnd();
  return client ? pageWindowFrom(GetWindow(client, GW_CHILD)) : nullptr;
}

CPageWindow *GetNextPageWindow(CPageWindow *window) {
  return window && window->IsValid() ? pageWindowFrom(GetWindow(*window, GW_HWNDNEXT)) : nullptr;
}
