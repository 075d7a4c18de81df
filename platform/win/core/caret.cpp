// The caret. It is drawn by inversion straight into its window's surface, so turning it off is drawing
// it again; painting hides it for the length of BeginPaint..EndPaint so that no stale half is left.
#include "platform/win/core/wincore_p.h"

namespace qvw {

namespace {

constexpr UINT_PTR kBlinkTimer = 0xFFFF;
constexpr UINT kBlinkMs = 530;

struct Caret {
  HWND owner = nullptr;
  HBITMAP bitmap = nullptr;  // null solid, 1 grey, else the shape
  int width = 0, height = 0;
  POINT pos{0, 0};
  int hidden = 1;  // a new caret waits for its first ShowCaret
  bool on = false;
};

Caret &caret() {
  thread_local Caret c;
  return c;
}

void invert(Caret &c) {
  HDC dc = GetDC(c.owner);
  if (!dc) return;
  if (c.bitmap && c.bitmap != reinterpret_cast<HBITMAP>(1)) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, c.bitmap);
    BitBlt(dc, c.pos.x, c.pos.y, c.width, c.height, mem, 0, 0, SRCINVERT);
    SelectObject(mem, old);
    DeleteDC(mem);
  } else if (c.bitmap) {
    HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, PATINVERT);
    SelectObject(dc, old);
  } else {
    PatBlt(dc, c.pos.x, c.pos.y, c.width, c.height, DSTINVERT);
  }
  ReleaseDC(c.owner, dc);
  c.on = !c.on;
}

void blink(HWND hwnd, UINT, UINT_PTR, DWORD) {
  Caret &c = caret();
  if (c.owner == hwnd && c.hidden == 0) invert(c);
}

// Shown again: on at once, and the blink starts over from there.
void restart(Caret &c) {
  if (!c.on) invert(c);
  setSystemTimer(c.owner, kBlinkTimer, kBlinkMs, blink);
}

bool owns(const Caret &c, HWND hwnd) { return c.owner && (hwnd == nullptr || hwnd == c.owner); }

}  // namespace

void caretHideForPaint(HWND hwnd) {
  if (caret().owner == hwnd) HideCaret(hwnd);
}

void caretShowAfterPaint(HWND hwnd) {
  if (caret().owner == hwnd) ShowCaret(hwnd);
}

void caretWindowDestroyed(HWND hwnd) {
  Caret &c = caret();
  if (c.owner != hwnd) return;
  killSystemTimer(hwnd, kBlinkTimer);
  c = Caret{};  // the window's pixels go with it; nothing to restore
}

}  // namespace qvw

using namespace qvw;

UINT GetCaretBlinkTime() { return kBlinkMs; }

BOOL CreateCaret(HWND hwnd, HBITMAP bitmap, int width, int height) {
  Window *w = liveWindow(hwnd);
  if (!w) return FALSE;
  if (w->threadId != currentThreadId()) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  DestroyCaret();
  Caret &c = caret();
  c.owner = hwnd;
  c.bitmap = bitmap;
  if (bitmap && bitmap != reinterpret_cast<HBITMAP>(1)) {
    BITMAP bm{};
    if (!GetObjectA(bitmap, sizeof bm, &bm)) {
      c = Caret{};
      setLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    width = bm.bmWidth;
    height = bm.bmHeight;
  }
  c.width = width > 0 ? width : GetSystemMetrics(SM_CXBORDER);
  c.height = height > 0 ? height : GetSystemMetrics(SM_CYBORDER);
  return TRUE;
}

BOOL DestroyCaret() {
  Caret &c = caret();
  if (!c.owner) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (c.on && findWindow(c.owner)) invert(c);
  killSystemTimer(c.owner, kBlinkTimer);
  c = Caret{};
  return TRUE;
}

BOOL ShowCaret(HWND hwnd) {
  Caret &c = caret();
  if (!owns(c, hwnd)) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (c.hidden > 0 && --c.hidden == 0) restart(c);
  return TRUE;
}

BOOL HideCaret(HWND hwnd) {
  Caret &c = caret();
  if (!owns(c, hwnd)) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (c.hidden++ == 0) {
    if (c.on) invert(c);
    killSystemTimer(c.owner, kBlinkTimer);
  }
  return TRUE;
}

BOOL SetCaretPos(int x, int y) {
  Caret &c = caret();
  if (!c.owner) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (c.pos.x == x && c.pos.y == y) return TRUE;
  if (c.on) invert(c);
  c.pos = POINT{x, y};
  if (c.hidden == 0) restart(c);
  return TRUE;
}

BOOL GetCaretPos(LPPOINT point) {
  const Caret &c = caret();
  if (!point || !c.owner) {
    setLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  *point = c.pos;
  return TRUE;
}
