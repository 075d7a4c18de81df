#include "app/controls/splashwindow.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr DWORD kBatch = 250;

// Joins a batch of rectangles to the result; false (with the result freed) when a region cannot be made.
bool joinBatch(HRGN &result, std::vector<uint8_t> &buffer, DWORD count, const RECT &bound) {
  if (!count) return true;
  auto *data = reinterpret_cast<RGNDATA *>(buffer.data());
  data->rdh = RGNDATAHEADER{sizeof(RGNDATAHEADER), RDH_RECTANGLES, count, count * DWORD{sizeof(RECT)}, bound};
  HRGN part = ExtCreateRegion(nullptr, DWORD{sizeof(RGNDATAHEADER)} + count * DWORD{sizeof(RECT)}, data);
  if (!part) {
    if (result) DeleteObject(result);
    result = nullptr;
    return false;
  }
  if (!result) {
    result = part;
    return true;
  }
  const bool ok = CombineRgn(result, result, part, RGN_OR) != ERROR;
  DeleteObject(part);
  if (!ok) {
    DeleteObject(result);
    result = nullptr;
  }
  return ok;
}

}  // namespace

HRGN ucwCreateRegionFromBitmap(HBITMAP bitmap, COLORREF mask) {
  BITMAP bm{};
  if (!bitmap || !GetObjectA(bitmap, sizeof bm, &bm) || bm.bmWidth <= 0 || bm.bmHeight <= 0) return nullptr;
  const int w = bm.bmWidth, h = bm.bmHeight;
  std::vector<uint32_t> pixels;
  std::vector<uint8_t> buffer;
  try {
    pixels.resize(static_cast<size_t>(w) * h);
    buffer.resize(sizeof(RGNDATAHEADER) + kBatch * sizeof(RECT));
  } catch (const std::bad_alloc &) {
    return nullptr;
  }
  BITMAPINFO bi{};
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  HDC screen = GetDC(nullptr);
  const int lines = GetDIBits(screen, bitmap, 0, static_cast<UINT>(h), pixels.data(), &bi, DIB_RGB_COLORS);
  ReleaseDC(nullptr, screen);
  if (lines != h) return nullptr;

  HRGN result = nullptr;
  DWORD count = 0;
  RECT bound{w, h, 0, 0};
  char *rects = reinterpret_cast<RGNDATA *>(buffer.data())->Buffer;
  for (int y = 0; y < h; ++y) {
    const uint32_t *row = pixels.data() + static_cast<size_t>(h - 1 - y) * w;  // bottom-up
    for (int x = 0; x < w;) {
      if (row[x] == mask) {
        ++x;
        continue;
      }
      const int start = x;
      while (x < w && row[x] != mask) ++x;
      const RECT r{start, y, x, y + 1};
      std::memcpy(rects + count * sizeof(RECT), &r, sizeof r);
      bound = RECT{std::min(bound.left, r.left), std::min(bound.top, r.top), std::max(bound.right, r.right),
                   std::max(bound.bottom, r.bottom)};
      if (++count == kBatch) {
        if (!joinBatch(result, buffer, count, bound)) return nullptr;
        count = 0;
        bound = RECT{w, h, 0, 0};
      }
    }
  }
  if (!joinBatch(result, buffer, count, bound)) return nullptr;
  return result;
}

UCWSplashWindow::UCWSplashWindow(int bitmapId, DWORD style, DWORD minTime)
    : m_bitmapId(bitmapId), m_minTime(minTime), m_style(style) {}

UCWSplashWindow::~UCWSplashWindow() = default;

int UCWSplashWindow::Create() {
  const DWORD style = WS_POPUP | WS_VISIBLE | ((m_style & UCW_SPLASH_SHAPED) ? 0u : DWORD{WS_BORDER});
  return UCWWindowImplT<UCWindow>::Create(nullptr, style, WS_EX_TOPMOST, 0, nullptr, CW_USEDEFAULT, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT);
}

void UCWSplashWindow::Destroy() {
  // A window the user has closed already is not waited for.
  if ((m_style & UCW_SPLASH_MINTIME) && m_shown && IsWindow(m_hWnd)) {
    const DWORD passed = GetTickCount() - m_showTime;
    if (passed < m_minTime) Sleep(m_minTime - passed);
  }
  UCWindow::Destroy();
}

void UCWSplashWindow::OnCreate() {
  if (!m_pict.Load(m_bitmapId, ResolveModule())) return;
  int w = m_pict.GetWidth(), h = m_pict.GetHeight();
  if (m_style & UCW_SPLASH_SHAPED) {
    if (HRGN rgn = ucwCreateRegionFromBitmap(m_pict, 0x00FF00FF)) SetWindowRgn(m_hWnd, rgn, FALSE);
  } else {
    w += 2 * GetSystemMetrics(SM_CXBORDER);
    h += 2 * GetSystemMetrics(SM_CYBORDER);
  }
  ::MoveWindow(m_hWnd, GetSystemMetrics(SM_CXSCREEN) / 2 - w / 2, GetSystemMetrics(SM_CYSCREEN) / 2 - h / 2, w, h,
               TRUE);
  if (m_style & UCW_SPLASH_DRAWOVER) {
    HDC window = GetDC(m_hWnd);
    HDC mem = CreateCompatibleDC(window);
    HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(m_pict));
    DrawOver(mem);
    SelectObject(mem, old);
    DeleteDC(mem);
    ReleaseDC(m_hWnd, window);
  }
  m_showTime = GetTickCount();
  m_shown = true;
}

BOOL UCWSplashWindow::ProcessWindowMessage(HWND, UINT msg, WPARAM wParam, LPARAM, LRESULT &result, DWORD mapId) {
  if (mapId != 0) return FALSE;
  switch (msg) {
    case WM_CREATE:
      OnCreate();
      result = 0;
      return TRUE;
    case WM_DESTROY:
      m_pict.Destroy();
      result = 0;
      return TRUE;
    case WM_ERASEBKGND: {
      if (!m_pict.IsValid()) return FALSE;
      RECT c;
      ::GetClientRect(m_hWnd, &c);
      HDC dc = reinterpret_cast<HDC>(wParam);
      HDC mem = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(mem, static_cast<HBITMAP>(m_pict));
      BitBlt(dc, 0, 0, c.right - c.left, c.bottom - c.top, mem, 0, 0, SRCCOPY);
      SelectObject(mem, old);
      DeleteDC(mem);
      result = 1;
      return TRUE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) return FALSE;
      [[fallthrough]];
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      if (!(m_style & UCW_SPLASH_CLICKOFF)) return FALSE;
      Destroy();
      result = 0;
      return TRUE;
  }
  return FALSE;
}
