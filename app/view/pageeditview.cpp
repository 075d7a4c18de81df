#include "app/view/pageeditview.h"

#include <algorithm>

#include "app/controls/offscreenbitmap.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/window/ucgdi.h"
#include "core/documents/qvpagedocument.h"

CPageEditView::CPageEditView() = default;

CPageEditView::~CPageEditView() {
  DetachDocHandler();
  DropImage();
}

void CPageEditView::AttachDocHandler(CPageDocHandler *handler) {
  if (handler == m_handler) return;
  DetachDocHandler();
  m_handler = handler;
  if (!handler) return;
  handler->AddRef();
  handler->AddView(this);
  Render();
}

int CPageEditView::DetachDocHandler() {
  if (!m_handler) return 0;
  CPageDocHandler *handler = m_handler;
  m_handler = nullptr;
  handler->RemoveView(this);
  handler->Release();
  DropImage();
  return 1;
}

void CPageEditView::SetDocHandler(CPageDocHandler *handler, HWND parent) {
  if (handler) AttachDocHandler(handler);
  if (!IsValid()) {
    RECT client{0, 0, 0, 0};
    if (parent) ::GetClientRect(parent, &client);
    Create(parent, &client);
  }
  Render();
}

void CPageEditView::Update(int hint, void *param) {
  CBaseWindow::Update(hint, param);
  Render();
}

void CPageEditView::DropImage() {
  UCVOffscreen::DeleteOffscreen(m_image);
  m_image = nullptr;
  m_resolution = 0;
  m_pageRect = RECT{0, 0, 0, 0};
}

void CPageEditView::Render() {
  QVPageDocument *page = m_handler ? m_handler->GetPageDocument() : nullptr;
  RECT client{0, 0, 0, 0};
  if (IsValid()) ::GetClientRect(m_hWnd, &client);
  DropImage();
  const int pw = page ? page->GetWidthAsPixel() : 0, ph = page ? page->GetHeightAsPixel() : 0;
  if (pw <= 0 || ph <= 0 || client.right <= 0 || client.bottom <= 0) {
    if (IsValid()) ::InvalidateRect(m_hWnd, nullptr, TRUE);
    return;
  }
  const double scale = std::min(static_cast<double>(client.right) / pw, static_cast<double>(client.bottom) / ph);
  const double resolution = page->GetBaseResolution() * scale;
  m_image = page->RenderPreview(resolution, nullptr, nullptr, 0);
  m_resolution = resolution;
  const int w = m_image->GetWidth(), h = m_image->GetHeight();
  const int left = (client.right - w) / 2, top = (client.bottom - h) / 2;
  m_pageRect = RECT{left, top, left + w, top + h};
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPageEditView::OnSize(int width, int height) {
  CBaseWindow::OnSize(width, height);
  Render();
}

void CPageEditView::OnDestroy() {
  DetachDocHandler();
  CBaseWindow::OnDestroy();
}

void CPageEditView::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  HBRUSH back = CreateSolidBrush(RGB(128, 128, 128));
  FillRect(dc, &client, back);
  DeleteObject(back);
  if (m_image) {
    UCGdi gdi(dc);
    DrawOffscreenScaled(&gdi, m_hWnd, m_image, m_pageRect);
    gdi.Detach();
  }
  EndPaint(m_hWnd, &ps);
}
