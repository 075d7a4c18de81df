#include "app/windows/docwindow.h"

#include "app/shell/baseapp.h"
#include "app/windows/palettewindow.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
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
  // The document area hands the activation to the next window, which tells the palettes; with the last
  // one gone there is none to tell them, so they learn it here.
  if (IsValid()) {
    m_deleting = 1;
    DestroyWindow(m_hWnd);  // OnFinalMessage deletes the object
  } else {
    delete this;
  }
  CBaseApp *app = GetApp();
  if (app && !app->FindDocWindow(0)) app->FireEvent(1, 0, nullptr, nullptr);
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

CDocWindow *GetDocWindowFromHandle(HWND hwnd) {
  // Only windows this program bound hold an object; anything else's user data is not one.
  return dynamic_cast<CDocWindow *>(UCWindow::FromHandle(hwnd));
}

namespace {
CBaseWindow::DragWindowsProvider g_tabView = nullptr;
}  // namespace

void SetTabViewWindows(CBaseWindow::DragWindowsProvider provider) { g_tabView = provider; }

int GetAppDragWindows(HWND *out, int max) {
  CBaseApp *app = GetApp();
  if (!app) return 0;
  int n = 0;
  UCTArray<CPaletteWindow *, 0> palettes;
  app->GetPalettesInZOrder(palettes);
  for (int i = 0; i < palettes.GetSize() && n < max; ++i)
    if (palettes[i]->IsValid()) out[n++] = *palettes[i];
  for (CDocWindow *w = app->FindDocWindow(0); w && n < max; w = app->FindNextDocWindow(w, 0)) out[n++] = *w;
  if (g_tabView && n < max) n += g_tabView(out + n, max - n);
  if (HWND client = ucwGetClientWnd(); client && n < max) out[n++] = client;
  return n;
}
