#include "app/view/navigator.h"

#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"

namespace {
constexpr int kEventActiveDocumentChanged = 1;
constexpr int kEventViewChanged = 9;
}  // namespace

CNavigator::CNavigator() : CPaletteWindow(PALETTE_NAVIGATOR) {}

void CNavigator::OnCreated() {
  CPaletteWindow::OnCreated();
  m_view.SetDocHandler(nullptr, m_hWnd);
  UpdateInfo();
}

void CNavigator::OnSize(int width, int height) {
  CPaletteWindow::OnSize(width, height);
  if (m_view.IsValid()) ::MoveWindow(m_view, 0, 0, width, height, TRUE);
}

void CNavigator::OnDestroy() {
  m_view.DetachDocHandler();
  CPaletteWindow::OnDestroy();
}

void CNavigator::UpdateInfo() {
  CPageWindow *active = GetActivePageWindow();
  CPageDocHandler *handler = active && active->GetPageView() ? active->GetPageView()->GetDocHandler() : nullptr;
  const bool changed = handler != m_view.GetDocHandler();
  if (changed) {
    if (handler) m_view.AttachDocHandler(handler);
    else m_view.DetachDocHandler();
    m_view.ApplyLayout();
  }
  // A hidden navigator still fits a new page, so that it shows it when it is shown.
  if (m_view.IsValid() && (changed || ::IsWindowVisible(m_hWnd))) m_view.Update(PAGEVIEW_RENDER, nullptr);
}

void CNavigator::OnEvent(int type, intptr_t, void *) {
  if (!IsValid()) return;
  if (type == kEventActiveDocumentChanged) {
    UpdateInfo();
  } else if (type == kEventViewChanged && m_view.IsValid() && ::IsWindowVisible(m_hWnd)) {
    // A view resized or scrolled while its page is not shown must not unbind the navigator: only the
    // active document's change does.
    m_view.Update(PAGEVIEW_NAVIGATOR_HOOK, nullptr);
  }
}

void CNavigator::Update(int hint, void *param) {
  if (hint != PAGEVIEW_IMMEDIATE || !param) {
    CPaletteWindow::Update(hint, param);
    return;
  }
  if (!m_view.IsValid() || !m_view.GetDocHandler()) return;
  UCRect window;
  m_view.PageToWindowBounds(window, *static_cast<const UCRect *>(param));
  window.InflateRect(1, 1);
  m_view.Update(PAGEVIEW_IMMEDIATE, &window);
}
