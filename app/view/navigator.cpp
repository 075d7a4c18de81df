#include "app/view/navigator.h"

#include "app/shell/baseapp.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"

namespace {
constexpr int kEventViewChanged = 9;
constexpr int kEventZoomChanged = 10;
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
  if (handler != m_view.GetDocHandler()) {
    if (handler) m_view.AttachDocHandler(handler);
    else m_view.DetachDocHandler();
    m_view.ApplyLayout();
    m_view.Update(PAGEVIEW_RENDER, nullptr);
  }
  if (m_view.IsValid()) m_view.Update(0, nullptr);
}

void CNavigator::OnEvent(int type, intptr_t, void *sender) {
  // The frame follows what the active window shows.
  if ((type == kEventViewChanged || type == kEventZoomChanged) && sender != &m_view && IsValid()) UpdateInfo();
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
