// System metrics, monitors, the DPI and system colours, all configurable by the headless driver.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/windriver.h"

namespace qvw {

namespace {

// The configured screens and DPI. monitors[0] is the primary monitor and is read without a check
// throughout, so the list must never become empty. The default is a 1920 x 1080 screen whose work
// area leaves 40 pixels free at the bottom.
struct Display {
  std::vector<WinDriverMonitor> monitors{{{0, 0, 1920, 1080}, {0, 0, 1920, 1040}}};
  int dpi = 96;
};

// Built on first use: the native screens replace the default if they can be read. The setters
// below change this same object, so later queries see the new values at once.
Display &display() {
  static Display d = [] {
    Display made;
    std::vector<WinDriverMonitor> screens;
    if (nativeScreenMonitors(screens)) made.monitors = screens;
    return made;
  }();
  return d;
}

// Scales a size given for 96 DPI; the added 48 is half the divisor and rounds to the nearest
// pixel. At 144 DPI, 17 gives (2448 + 48) / 96 = 26.
int scaled(int v) { return (v * display().dpi + 48) / 96; }

// The handle is the monitor's index plus 0x1000, so the first monitor does not get a null handle.
// GetMonitorInfoA subtracts the same base, so the two must change together. After the list is
// replaced, an old handle means whatever monitor now has that index.
HMONITOR monitorHandle(size_t i) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x1000 + i)); }

// Squared distance from a point to the nearest pixel of the rectangle, zero when the point is
// inside. Right and bottom lie outside the rectangle, hence the + 1: with right at 1920, x = 1920
// is 1 away and x = 1919 is 0.
long distance(const RECT &r, POINT p) {
  long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
  long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
  return dx * dx + dy * dy;
}

// The UI face at 9 points for the configured DPI, the size the non-client areas use.
LOGFONTA nonClientFont(LONG weight) {
  LOGFONTA lf{};
  // A negative height asks for the character height rather than the cell height. At 96 DPI this is
  // (864 + 36) / 72 = 12, so -12.
  lf.lfHeight = -((9 * display().dpi + 36) / 72);
  lf.lfWeight = weight;
  lf.lfCharSet = SHIFTJIS_CHARSET;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator.
  std::strncpy(lf.lfFaceName, "MS UI Gothic", LF_FACESIZE - 1);
  return lf;
}

}  // namespace

// Sizes passed through scaled follow the DPI, while borders, frames and edges keep fixed widths.
// An index not listed gives 0.
int metric(int index) {
  const Display &d = display();
  RECT virt = d.monitors[0].rcMonitor;
  // Grows the primary's rectangle over every monitor. With one at -1280..0 beside a primary at
  // 0..1920, the virtual screen starts at -1280 and is 3200 wide.
  for (auto &m : d.monitors) UnionRect(&virt, &virt, &m.rcMonitor);
  switch (index) {
    case SM_CXSCREEN: return d.monitors[0].rcMonitor.right - d.monitors[0].rcMonitor.left;
    case SM_CYSCREEN: return d.monitors[0].rcMonitor.bottom - d.monitors[0].rcMonitor.top;
    case SM_CXFULLSCREEN: return d.monitors[0].rcWork.right - d.monitors[0].rcWork.left;
    // The work area less one caption: 1040 - 19 = 1021 for the default screen at 96 DPI.
    case SM_CYFULLSCREEN: return d.monitors[0].rcWork.bottom - d.monitors[0].rcWork.top - scaled(19);
    case SM_CXVSCROLL:
    case SM_CYHSCROLL: return scaled(17);
    case SM_CYCAPTION: return scaled(19);
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return scaled(32);
    case SM_CXSMICON:
    case SM_CYSMICON: return scaled(16);
    case SM_CYMENU: return scaled(19);
    case SM_CXMINTRACK: return scaled(112);
    case SM_CYMINTRACK: return scaled(27);
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXDRAG:
    case SM_CYDRAG: return 4;
    case SM_SWAPBUTTON: return 0;
    case SM_XVIRTUALSCREEN: return virt.left;
    case SM_YVIRTUALSCREEN: return virt.top;
    case SM_CXVIRTUALSCREEN: return virt.right - virt.left;
    case SM_CYVIRTUALSCREEN: return virt.bottom - virt.top;
    case SM_CMONITORS: return static_cast<int>(d.monitors.size());
  }
  return 0;
}

// The frame the layer draws around a client area of the given styles.
RECT nonClientInsets(DWORD style, DWORD exStyle) {
  // One frame kind applies, the thick frame before the dialog frame before the plain border, and
  // the edge styles add to it. At 96 DPI a captioned thick frame with a client edge gives 4 + 2 =
  // 6 on each side and 6 + 19 = 25 on top.
  int b = 0;
  if (style & WS_THICKFRAME)
    b = metric(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
    b = metric(SM_CXDLGFRAME);
  else if (style & WS_BORDER)
    b = metric(SM_CXBORDER);
  if (exStyle & WS_EX_CLIENTEDGE) b += metric(SM_CXEDGE);
  if (exStyle & WS_EX_STATICEDGE) b += metric(SM_CXBORDER);
  RECT r{b, b, b, b};
  // WS_CAPTION is WS_BORDER and WS_DLGFRAME together, so both bits must be compared; a plain
  // border alone must not gain a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) r.top += metric(SM_CYCAPTION);
  return r;
}

}  // namespace qvw

using namespace qvw;

void winDriverSetMonitors(const WinDriverMonitor *monitors, int count) {
  // An empty list is refused and the old one kept, because other code reads monitors[0]
  // unconditionally.
  if (!monitors || count <= 0) return;
  display().monitors.assign(monitors, monitors + count);
}

// Zero or a negative value goes back to 96.
void winDriverSetDpi(int dpi) { display().dpi = dpi > 0 ? dpi : 96; }
int winDriverDpi() { return display().dpi; }

int GetSystemMetrics(int index) { return metric(index); }

// The first monitor that contains the point wins, whatever the flags. They matter for a point
// outside all monitors: null, the nearest, or else the primary.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  const auto &ms = display().monitors;
  size_t best = 0;
  // -1 marks that no monitor has been measured yet. On equal distances the earlier monitor stays.
  long bestD = -1;
  for (size_t i = 0; i < ms.size(); ++i) {
    long d = distance(ms[i].rcMonitor, pt);
    if (d == 0) return monitorHandle(i);
    if (bestD < 0 || d < bestD) {
      bestD = d;
      best = i;
    }
  }
  if (flags == MONITOR_DEFAULTTONULL) return nullptr;
  return monitorHandle(flags == MONITOR_DEFAULTTONEAREST ? best : 0);
}

// Picks the monitor with the largest overlap, the earlier one on a tie. A rectangle that overlaps
// none, which includes an empty one, is placed by its centre point, and the flags decide from
// there.
HMONITOR MonitorFromRect(LPCRECT rect, DWORD flags) {
  if (!rect) return nullptr;
  const auto &ms = display().monitors;
  long bestArea = 0;
  size_t best = 0;
  for (size_t i = 0; i < ms.size(); ++i) {
    RECT x;
    if (IntersectRect(&x, rect, &ms[i].rcMonitor)) {
      long a = static_cast<long>(x.right - x.left) * (x.bottom - x.top);
      if (a > bestArea) {
        bestArea = a;
        best = i;
      }
    }
  }
  if (bestArea > 0) return monitorHandle(best);
  return MonitorFromPoint(POINT{(rect->left + rect->right) / 2, (rect->top + rect->bottom) / 2}, flags);
}

HMONITOR MonitorFromWindow(HWND hwnd, DWORD flags) {
  Window *w = findWindow(hwnd);
  if (!w) return flags == MONITOR_DEFAULTTONULL ? nullptr : monitorHandle(0);
  // A child window counts as being on the monitor of its top-level window, even if the child
  // itself lies elsewhere.
  RECT r = windowScreenRect(topLevelOf(w));
  return MonitorFromRect(&r, flags);
}

BOOL GetMonitorInfoA(HMONITOR monitor, MONITORINFO *info) {
  // The subtraction is unsigned, so a null or too small handle wraps to a huge index and the one
  // upper bound check rejects it too.
  size_t i = reinterpret_cast<uintptr_t>(monitor) - 0x1000;
  if (!info || i >= display().monitors.size()) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  info->rcMonitor = display().monitors[i].rcMonitor;
  info->rcWork = display().monitors[i].rcWork;
  info->dwFlags = i == 0 ? static_cast<DWORD>(MONITORINFOF_PRIMARY) : 0u;
  return TRUE;
}

BOOL SystemParametersInfoA(UINT action, UINT, void *data, UINT) {
  if (!data) {
    setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  switch (action) {
    case SPI_GETWORKAREA:
      *static_cast<RECT *>(data) = display().monitors[0].rcWork;
      return TRUE;
    case SPI_GETNONCLIENTMETRICS: {
      auto *m = static_cast<NONCLIENTMETRICSA *>(data);
      // The caller must set cbSize before the call; it decides how much is written back.
      UINT size = m->cbSize;
      // Two layouts are accepted: the full structure and the shorter one that ends before
      // iPaddedBorderWidth.
      if (size != sizeof(NONCLIENTMETRICSA) && size != offsetof(NONCLIENTMETRICSA, iPaddedBorderWidth)) {
        setLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
      }
      NONCLIENTMETRICSA n{};
      n.cbSize = size;
      n.iBorderWidth = 1;
      n.iScrollWidth = metric(SM_CXVSCROLL);
      n.iScrollHeight = metric(SM_CYHSCROLL);
      n.iCaptionWidth = n.iCaptionHeight = metric(SM_CYCAPTION);
      n.lfCaptionFont = nonClientFont(FW_BOLD);
      n.iSmCaptionWidth = n.iSmCaptionHeight = scaled(17);
      n.lfSmCaptionFont = nonClientFont(FW_BOLD);
      n.iMenuWidth = n.iMenuHeight = metric(SM_CYMENU);
      n.lfMenuFont = n.lfStatusFont = n.lfMessageFont = nonClientFont(FW_NORMAL);
      // Copies the caller's size and no more, so a short structure is not written past its end.
      std::memcpy(m, &n, size);
      return TRUE;
    }
  }
  setLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

DWORD GetSysColor(int index) {
  static const COLORREF colours[31] = {
      RGB(200, 200, 200), RGB(58, 110, 165),  RGB(10, 36, 106),   RGB(128, 128, 128), RGB(240, 240, 240),
      RGB(255, 255, 255), RGB(100, 100, 100), RGB(0, 0, 0),       RGB(0, 0, 0),       RGB(255, 255, 255),
      RGB(212, 208, 200), RGB(212, 208, 200), RGB(171, 171, 171), RGB(51, 153, 255),  RGB(255, 255, 255),
      RGB(240, 240, 240), RGB(160, 160, 160), RGB(109, 109, 109), RGB(0, 0, 0),       RGB(212, 208, 200),
      RGB(255, 255, 255), RGB(105, 105, 105), RGB(227, 227, 227), RGB(0, 0, 0),       RGB(255, 255, 225),
      RGB(0, 0, 0),       RGB(0, 102, 204),   RGB(166, 202, 240), RGB(192, 192, 192), RGB(51, 153, 255),
      RGB(240, 240, 240)};
  // An index outside the table gives 0, which is also the value of black, so the result alone does
  // not show the error.
  return index >= 0 && index < 31 ? colours[index] : 0;
}

BOOL SetRect(LPRECT rect, int left, int top, int right, int bottom) {
  if (!rect) return FALSE;
  *rect = RECT{left, top, right, bottom};
  return TRUE;
}
BOOL SetRectEmpty(LPRECT rect) { return SetRect(rect, 0, 0, 0, 0); }
BOOL CopyRect(LPRECT dst, LPCRECT src) {
  if (!dst || !src) return FALSE;
  *dst = *src;
  return TRUE;
}
// Null and inverted rectangles count as empty too.
BOOL IsRectEmpty(LPCRECT r) { return !r || r->right <= r->left || r->bottom <= r->top; }
// Left and top belong to the rectangle, right and bottom do not, so a point on an edge shared by
// two rectangles is in just one of them.
BOOL PtInRect(LPCRECT r, POINT p) { return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom; }
BOOL OffsetRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
  return TRUE;
}
BOOL InflateRect(LPRECT r, int dx, int dy) {
  if (!r) return FALSE;
  r->left -= dx;
  r->right += dx;
  r->top -= dy;
  r->bottom += dy;
  return TRUE;
}
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  // Built in a local first, so dst may be the same rectangle as a or b. Rectangles that merely
  // touch give zero width or height and count as not meeting.
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (IsRectEmpty(&r)) {
    *dst = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *dst = r;
  return TRUE;
}
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  // An empty rectangle is left out, so its coordinates cannot stretch the result. As in metric,
  // dst may also be one of the sources.
  if (IsRectEmpty(a)) {
    *dst = IsRectEmpty(b) ? RECT{0, 0, 0, 0} : *b;
  } else if (IsRectEmpty(b)) {
    *dst = *a;
  } else {
    *dst = RECT{std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right),
                std::max(a->bottom, b->bottom)};
  }
  return !IsRectEmpty(dst);
}
// Cutting 6,0,20,10 from 0,0,10,10 overlaps in 6,0,10,10, which spans the full height at the right
// side, so 0,0,6,10 remains. A cut through the middle or at a corner would not leave a rectangle,
// and the result is a unchanged. A cut that covers a leaves it empty and returns FALSE.
BOOL SubtractRect(LPRECT dst, LPCRECT a, LPCRECT b) {
  if (!dst || !a || !b) return FALSE;
  RECT r = *a, x;
  // Only a cut that spans a whole side shrinks the rectangle.
  if (IntersectRect(&x, a, b)) {
    if (x.top == r.top && x.bottom == r.bottom) {
      if (x.left == r.left) r.left = x.right;
      else if (x.right == r.right) r.right = x.left;
    } else if (x.left == r.left && x.right == r.right) {
      if (x.top == r.top) r.top = x.bottom;
      else if (x.bottom == r.bottom) r.bottom = x.top;
    }
  }
  *dst = IsRectEmpty(&r) ? RECT{0, 0, 0, 0} : r;
  return !IsRectEmpty(dst);
}
BOOL EqualRect(LPCRECT a, LPCRECT b) { return a && b && *a == *b; }

BOOL EnumDisplayMonitors(HDC, LPCRECT clip, MONITORENUMPROC proc, LPARAM data) {
  if (!proc) return FALSE;
  for (size_t i = 0; i < display().monitors.size(); ++i) {
    // The callback gets a copy of the full monitor rectangle; x just serves the overlap test with
    // clip.
    RECT r = display().monitors[i].rcMonitor, x;
    if (clip && !IntersectRect(&x, &r, clip)) continue;
    if (!proc(monitorHandle(i), nullptr, &r, data)) break;
  }
  return TRUE;
}
