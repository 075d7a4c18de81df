#include "app/shell/ghostwindow.h"

#include <algorithm>

#include "common/window/ucwenv.h"

namespace {

// Blue 1, green 1, red 1, alpha 0: a pixel the caller did not draw.
constexpr uint32_t kMarker = 0x00010101;

bool untouched(uint32_t px) {
  return (px & 0xFF) == 1 || ((px >> 8) & 0xFF) == 1 || ((px >> 16) & 0xFF) == 1 || (px >> 24) != 0;
}

}  // namespace

CWGhostWindow::CWGhostWindow() = default;

CWGhostWindow::~CWGhostWindow() {
  ReleaseMemoryDC();
  DeleteSnapshot();
}

void CWGhostWindow::GetWndClassInfo(WNDCLASSEXA &wc) {
  UCWWindowImplT<UCWindow>::GetWndClassInfo(wc);
  const HINSTANCE module = ResolveModule();
  wc.hIcon = LoadIconA(module, MAKEINTRESOURCEA(126));
  wc.hIconSm = static_cast<HICON>(LoadImageA(module, MAKEINTRESOURCEA(126), IMAGE_ICON, 16, 16, LR_SHARED));
}

BOOL CWGhostWindow::Create(const RECT &screenRect, int captureScreen, BYTE alpha) {
  m_captureScreen = captureScreen;
  m_alpha = alpha;
  UCWWindowImplT<UCWindow>::Create(ucwGetMainWnd(), WS_POPUP | WS_DISABLED, WS_EX_LAYERED, 0, nullptr, screenRect.left,
                                   screenRect.top, screenRect.right - screenRect.left,
                                   screenRect.bottom - screenRect.top);
  return m_hWnd && IsWindow(m_hWnd);
}

void CWGhostWindow::Show(BOOL show) {
  if (show) {
    ::ShowWindow(m_hWnd, SW_SHOWNA);
    ::UpdateWindow(m_hWnd);
  } else {
    ::ShowWindow(m_hWnd, SW_HIDE);
  }
}

void CWGhostWindow::DeleteSnapshot() {
  if (m_snapshot) DeleteObject(m_snapshot);
  m_snapshot = nullptr;
  m_surfaceBits = nullptr;
  m_surfaceWidth = m_surfaceHeight = 0;
}

LRESULT CWGhostWindow::OnCreate() {
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right - client.left, h = client.bottom - client.top;
  if (m_captureScreen) {
    HDC dc = GetDC(m_hWnd);
    m_snapshot = CreateCompatibleBitmap(dc, w, h);
    ReleaseDC(m_hWnd, dc);
    SetLayeredWindowAttributes(m_hWnd, 0x00FF00FF, m_alpha, LWA_COLORKEY | LWA_ALPHA);
    POINT origin{0, 0};
    ::ClientToScreen(m_hWnd, &origin);
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    HGDIOBJ old = SelectObject(mem, m_snapshot);
    BitBlt(mem, 0, 0, w, h, screen, origin.x, origin.y, SRCCOPY);
    const RECT frame{0, 0, w, h};
    FrameRect(mem, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    m_captureScreen = 0;
  } else {
    BITMAPINFO bi{};
    bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void *bits = nullptr;
    m_snapshot = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (m_snapshot) {
      m_surfaceWidth = w;
      m_surfaceHeight = h;
      m_surfaceBits = static_cast<uint32_t *>(bits);
    }
  }
  return 1;
}

HDC CWGhostWindow::GetMemoryDC() {
  if (m_memDC) return m_memDC;
  if (!m_snapshot) return nullptr;
  m_windowDC = GetDC(m_hWnd);
  m_memDC = CreateCompatibleDC(m_windowDC);
  m_oldBitmap = SelectObject(m_memDC, m_snapshot);
  if (m_surfaceBits)
    std::fill_n(m_surfaceBits, static_cast<size_t>(m_surfaceWidth) * m_surfaceHeight, kMarker);
  return m_memDC;
}

int CWGhostWindow::ReleaseMemoryDC() {
  if (!m_memDC) return 0;
  if (m_surfaceBits) {
    uint32_t *px = m_surfaceBits;
    for (size_t i = 0, n = static_cast<size_t>(m_surfaceWidth) * m_surfaceHeight; i < n; ++i)
      if (!untouched(px[i])) px[i] |= 0xFF000000u;
    HDC screen = GetDC(nullptr);
    // The window goes to the screen origin; the caller moves it to the pointer.
    POINT dst{0, 0}, src{0, 0};
    SIZE size{m_surfaceWidth, m_surfaceHeight};
    BLENDFUNCTION blend{AC_SRC_OVER, 0, m_alpha, AC_SRC_ALPHA};
    UpdateLayeredWindow(m_hWnd, screen, &dst, &size, m_memDC, &src, 0, &blend, ULW_ALPHA);
    ReleaseDC(nullptr, screen);
  }
  SelectObject(m_memDC, m_oldBitmap);
  DeleteDC(m_memDC);
  ReleaseDC(m_hWnd, m_windowDC);
  m_memDC = m_windowDC = nullptr;
  m_oldBitmap = nullptr;
  return 1;
}

void CWGhostWindow::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(m_hWnd, &ps);
  HDC mem = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(mem, m_snapshot);
  const RECT &r = ps.rcPaint;
  BitBlt(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, mem, r.left, r.top, SRCCOPY);
  SelectObject(mem, old);
  DeleteDC(mem);
  EndPaint(m_hWnd, &ps);
}

BOOL CWGhostWindow::ProcessWindowMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT &result, DWORD mapId) {
  if (mapId != 0) return FALSE;
  switch (msg) {
    case WM_CREATE: result = OnCreate(); return TRUE;
    case WM_PAINT:
      OnPaint();
      result = 0;
      return TRUE;
    case WM_DESTROY:
      ReleaseMemoryDC();
      DeleteSnapshot();
      result = 0;
      return TRUE;
  }
  return FALSE;
}
