#include "common/window/ucwindow.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

#include "common/window/uccontrol.h"
#include "common/window/ucgdi.h"
#include "common/window/ucrgn.h"
#include "common/window/ucwenv.h"

namespace {

UINT swpFlags(uint32_t flags) {
  UINT f = SWP_NOZORDER | SWP_NOACTIVATE;
  if (flags & UCW_MOVE_KEEP_SIZE) f |= SWP_NOSIZE;
  if (flags & UCW_MOVE_KEEP_POS) f |= SWP_NOMOVE;
  return f;
}

// A window's rectangle where SetWindowPos places it: its parent's client coordinates for a child.
RECT placedRect(HWND hwnd) {
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  if (GetWindowLongA(hwnd, GWL_STYLE) & WS_CHILD) MapWindowPoints(nullptr, GetParent(hwnd), reinterpret_cast<POINT *>(&r), 2);
  return r;
}

// The windows whose slot holds an object: a foreign value in a slot is never taken for one.
struct Linked {
  std::mutex lock;
  std::vector<std::pair<HWND, UCWindow *>> windows;
};

Linked &linked() {
  static Linked l;
  return l;
}

bool isDialog(HWND hwnd) {
  char name[16] = "";
  return GetClassNameA(hwnd, name, sizeof name) && std::strcmp(name, "#32770") == 0;
}

void link(HWND hwnd, UCWindow *object) {
  std::lock_guard<std::mutex> g(linked().lock);
  auto &list = linked().windows;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &e) { return e.first == hwnd || !IsWindow(e.first); }),
             list.end());
  list.emplace_back(hwnd, object);
}

void unlink(UCWindow *object) {
  std::lock_guard<std::mutex> g(linked().lock);
  auto &list = linked().windows;
  list.erase(std::remove_if(list.begin(), list.end(), [&](const auto &e) { return e.second == object; }), list.end());
}

}  // namespace

UCWindow UCWindow::operator=(const UCWindow &other) {
  m_hWnd = other.m_hWnd;
  return *this;
}

UCWindow::~UCWindow() {
  unlink(this);
  if (m_hWnd) ::KillTimer(m_hWnd, 0);
  m_hWnd = nullptr;
}

void UCWindow::RelativeWindow() {
  if (!m_hWnd) return;
  SetWindowLongPtrA(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  link(m_hWnd, this);
}

void UCWindow::RelativeDialog() {
  if (!m_hWnd) return;
  SetWindowLongPtrA(m_hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
  link(m_hWnd, this);
}

UCWindow *UCWindow::FromHandle(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  const LONG_PTR held = GetWindowLongPtrA(hwnd, isDialog(hwnd) ? DWLP_USER : GWLP_USERDATA);
  if (!held) return nullptr;
  std::lock_guard<std::mutex> g(linked().lock);
  for (const auto &[h, object] : linked().windows)
    if (h == hwnd) return reinterpret_cast<LONG_PTR>(object) == held ? object : nullptr;
  return nullptr;
}

void UCWindow::ShowWindow(int show) { ::ShowWindow(m_hWnd, show ? SW_SHOW : SW_HIDE); }
void UCWindow::EnableWindow(int enable) { ::EnableWindow(m_hWnd, enable ? TRUE : FALSE); }

void UCWindow::GetClientRect(RECT *rect) const { ::GetClientRect(m_hWnd, rect); }
void UCWindow::GetWindowRect(RECT *rect) const { ::GetWindowRect(m_hWnd, rect); }

void UCWindow::GetScreenClientRect(RECT *rect) const {
  ::GetClientRect(m_hWnd, rect);
  ClientToScreen(rect);
}

int UCWindow::GetWidthMargin() const {
  RECT w, c;
  ::GetWindowRect(m_hWnd, &w);
  ::GetClientRect(m_hWnd, &c);
  return (w.right - w.left) - (c.right - c.left);
}

int UCWindow::GetHeightMargin() const {
  RECT w, c;
  ::GetWindowRect(m_hWnd, &w);
  ::GetClientRect(m_hWnd, &c);
  return (w.bottom - w.top) - (c.bottom - c.top);
}

void UCWindow::SetTitleText(const char *text) { ::SetWindowTextA(m_hWnd, text); }
void UCWindow::GetTitleText(char *buffer, int size) const { ::GetWindowTextA(m_hWnd, buffer, size); }

void UCWindow::GetTitleText(UCString &text) const {
  char buffer[256] = {};
  ::GetWindowTextA(m_hWnd, buffer, sizeof buffer);
  text = buffer;
}

void UCWindow::InvalidateRect(const RECT *rect) {
  if (m_hWnd) ::InvalidateRect(m_hWnd, rect, TRUE);
}

void UCWindow::ValidateRect(const RECT *rect) {
  if (m_hWnd) ::ValidateRect(m_hWnd, rect);
}

void UCWindow::UpdateWindow() { ::UpdateWindow(m_hWnd); }

int UCWindow::MoveWindow(int x, int y, int width, int height, uint32_t flags) {
  if (!m_moveLock) {
    ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, swpFlags(flags));
    return 1;
  }
  if (!(flags & UCW_MOVE_KEEP_POS)) {
    m_pendingX = x;
    m_pendingY = y;
  }
  if (!(flags & UCW_MOVE_KEEP_SIZE)) {
    m_pendingWidth = width;
    m_pendingHeight = height;
  }
  return 0;
}

void UCWindow::LockMoveWindow() {
  m_moveLock = 1;
  m_pendingX = m_pendingY = m_pendingWidth = m_pendingHeight = -1;
}

RECT UCWindow::PendingWindowRect() const {
  RECT r{};
  ::GetWindowRect(m_hWnd, &r);
  if (!m_moveLock) return r;
  int width = r.right - r.left, height = r.bottom - r.top;
  if (m_pendingWidth != -1 && m_pendingHeight != -1) {
    width = m_pendingWidth;
    height = m_pendingHeight;
  }
  if (m_pendingX != -1 && m_pendingY != -1) {
    r.left = m_pendingX;
    r.top = m_pendingY;
  }
  return RECT{r.left, r.top, r.left + width, r.top + height};
}

int UCWindow::UnlockMoveWindow() {
  int result = 0;
  if (m_moveLock) {
    m_moveLock = 0;
    uint32_t flags = 0;
    if (m_pendingX == -1 && m_pendingY == -1) flags |= UCW_MOVE_KEEP_POS;
    if (m_pendingWidth == -1 || m_pendingHeight == -1) flags |= UCW_MOVE_KEEP_SIZE;
    result = MoveWindow(m_pendingX, m_pendingY, m_pendingWidth, m_pendingHeight, flags);
  }
  m_moveLock = 0;
  m_pendingX = m_pendingY = m_pendingWidth = m_pendingHeight = -1;
  return result;
}

int UCWindow::SmoothMoveWindow(int x, int y, int width, int height, uint32_t flags) {
  const int32_t previous = m_smoothMove;
  m_smoothMove = 1;
  try {
    RECT r = placedRect(m_hWnd);
    int dx = 0, dy = 0, dw = 0, dh = 0;
    if (!(flags & UCW_MOVE_KEEP_POS)) {
      dx = (x - r.left) / 10;
      dy = (y - r.top) / 10;
    }
    if (!(flags & UCW_MOVE_KEEP_SIZE)) {
      dw = (width - (r.right - r.left)) / 10;
      dh = (height - (r.bottom - r.top)) / 10;
    }
    if (!dx && !dy && !dw && !dh) {
      m_smoothMove = previous;
      return 0;
    }
    const UINT f = swpFlags(flags);
    for (int i = 1; i <= 10; ++i) {
      ::SetWindowPos(m_hWnd, nullptr, r.left + dx * i, r.top + dy * i, (r.right - r.left) + dw * i,
                     (r.bottom - r.top) + dh * i, f);
      ::UpdateWindow(m_hWnd);
    }
    m_smoothMove = previous;
    ::SetWindowPos(m_hWnd, nullptr, x, y, width, height, f);
    return 1;
  } catch (...) {
    m_smoothMove = previous;
    throw;
  }
}

int UCWindow::ScrollWindow(int dx, int dy, RECT *rect, UCRgn *update, uint32_t flags) {
  if (!::IsWindow(m_hWnd)) return 0;
  HDC dc = ::GetDC(m_hWnd);
  if (!dc) return 0;
  int result = 0;
  if (HRGN rgn = rect ? ::CreateRectRgnIndirect(rect) : ::CreateRectRgn(0, 0, 0, 0)) {
    result = ::ScrollDC(dc, dx, dy, rect, rect, rgn, nullptr);
    ::InvalidateRgn(m_hWnd, rgn, (flags & 1) ? TRUE : FALSE);
    if (update && update->IsValid()) ::CombineRgn(*update, rgn, nullptr, RGN_COPY);
    ::DeleteObject(rgn);
  }
  ::ReleaseDC(m_hWnd, dc);
  return result;
}

void UCWindow::ScreenToClient(POINT *pt) const { ::ScreenToClient(m_hWnd, pt); }

void UCWindow::ScreenToClient(RECT *rect) const {
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT *>(&rect->left));
  ::ScreenToClient(m_hWnd, reinterpret_cast<POINT *>(&rect->right));
}

void UCWindow::ClientToScreen(POINT *pt) const { ::ClientToScreen(m_hWnd, pt); }

void UCWindow::ClientToScreen(RECT *rect) const {
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT *>(&rect->left));
  ::ClientToScreen(m_hWnd, reinterpret_cast<POINT *>(&rect->right));
}

HWND UCWindow::FindControl(int id) const { return m_hWnd ? ::GetDlgItem(m_hWnd, id) : nullptr; }

void UCWindow::EnableControl(int id, int enable) {
  if (HWND h = FindControl(id)) UCControl(h).EnableControl(enable);
}

void UCWindow::ShowControl(int id, int show) {
  if (HWND h = FindControl(id)) UCControl(h).ShowControl(show);
}

void UCWindow::EnableButton(int id, int enable) {
  if (HWND h = FindControl(id)) UCButton(h).EnableControl(enable);
}

void UCWindow::ShowButton(int id, int show) {
  if (HWND h = FindControl(id)) UCButton(h).ShowControl(show);
}

UCGdi *UCWindow::GetGDI() {
  HDC dc = m_hWnd ? ::GetDC(m_hWnd) : nullptr;
  if (!dc) return nullptr;
  UCGdi *gdi = new (std::nothrow) UCGdi(dc);
  if (!gdi) ::ReleaseDC(m_hWnd, dc);
  return gdi;
}

void UCWindow::ReleaseGDI(UCGdi *gdi) {
  if (!gdi) return;
  ::ReleaseDC(m_hWnd, *gdi);
  gdi->Detach();
  delete gdi;
}

void UCWindow::SetTimer(unsigned int id, unsigned int ms) { ::SetTimer(m_hWnd, id, ms, nullptr); }
void UCWindow::KillTimer(unsigned int id) { ::KillTimer(m_hWnd, id); }

void UCWindow::GetCursorPos(POINT *pt, int client) const {
  ::GetCursorPos(pt);
  if (client) ::ScreenToClient(m_hWnd, pt);
}

void UCWindow::DestroyWindow(HWND hwnd) {
  if (ucwIsMDIChildWnd(hwnd))
    ::SendMessageA(ucwGetClientWnd(), WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
  else
    ::DestroyWindow(hwnd);
}

void UCWindow::Destroy() {
  if (::IsWindow(m_hWnd)) DestroyWindow(m_hWnd);
  m_hWnd = nullptr;
}

void UCWindow::Activate() {
  if (ucwIsMDIChildWnd(m_hWnd))
    ::SendMessageA(ucwGetClientWnd(), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hWnd), 0);
  else
    ::SendMessageA(m_hWnd, WM_ACTIVATE, WA_ACTIVE, 0);
  ::SendMessageA(m_hWnd, WM_NCACTIVATE, TRUE, 0);
}
