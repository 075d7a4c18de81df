#include "common/dialog/ucwtheme.h"

#include "common/window/ucwenv.h"

namespace {

// Sticky: once a library proved unavailable it stays so until the process ends.
struct RuntimeLibrary {
  bool loaded = false;
  bool unavailable = false;
};

RuntimeLibrary g_theme, g_dwm;

bool themeAvailable() {
  if (g_theme.unavailable) return false;
  if (g_theme.loaded) return true;
  // Visual styles count only when a theme of the window class opens for the main window.
  HTHEME t = OpenThemeData(ucwGetMainWnd(), u"Window");
  if (!t) {
    g_theme.unavailable = true;
    return false;
  }
  CloseThemeData(t);
  g_theme.loaded = true;
  return true;
}

bool dwmAvailable() {
  if (g_dwm.unavailable) return false;
  g_dwm.loaded = true;
  return true;
}

}  // namespace

int ucwIsEnableThemeAPI() { return themeAvailable() ? 1 : 0; }

HTHEME ucwOpenThemeData(HWND hwnd, const WCHAR *classes) { return themeAvailable() ? OpenThemeData(hwnd, classes) : nullptr; }

LONG ucwCloseThemeData(HTHEME theme) { return themeAvailable() ? CloseThemeData(theme) : 1; }

// The stand-in system has no drawing entry points of visual styles: a loaded theme library without
// them is marked unavailable, as a missing entry point would be.
LONG ucwDrawThemeBackground(HTHEME, HDC, int, int, const RECT *, const RECT *) {
  if (themeAvailable()) g_theme.unavailable = true;
  return 1;
}

LONG ucwGetThemeColor(HTHEME, int, int, int, COLORREF *) {
  if (themeAvailable()) g_theme.unavailable = true;
  return 1;
}

LONG ucwEnableThemeDialogTexture(HWND, DWORD) {
  if (themeAvailable()) g_theme.unavailable = true;
  return 1;
}

int ucwIsEnableAeroGlass() {
  if (!dwmAvailable()) return 0;
  BOOL on = FALSE;
  return DwmIsCompositionEnabled(&on) == 0 && on ? 1 : 0;
}

int ucwDisableAeroGlass(HWND) {
  // No entry point for window attributes: the library counts as unavailable from here on.
  if (dwmAvailable()) g_dwm.unavailable = true;
  return 0;
}

namespace {

bool g_bltUnavailable = false;

// The mask method for systems without the transparent blit.
void emulateTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                           DWORD transparent) {
  HDC colourDC = CreateCompatibleDC(dst), maskDC = CreateCompatibleDC(dst);
  HBITMAP colour = CreateCompatibleBitmap(dst, width, height);
  HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
  HGDIOBJ oldColour = SelectObject(colourDC, colour), oldMask = SelectObject(maskDC, mask);
  SetStretchBltMode(colourDC, COLORONCOLOR);
  StretchBlt(colourDC, 0, 0, width, height, src, sx, sy, sw, sh, SRCCOPY);
  SetBkColor(colourDC, transparent);
  BitBlt(maskDC, 0, 0, width, height, colourDC, 0, 0, SRCCOPY);
  SetBkColor(colourDC, RGB(0, 0, 0));
  SetTextColor(colourDC, RGB(255, 255, 255));
  BitBlt(colourDC, 0, 0, width, height, maskDC, 0, 0, SRCAND);
  SetBkColor(dst, RGB(255, 255, 255));
  SetTextColor(dst, RGB(0, 0, 0));
  BitBlt(dst, x, y, width, height, maskDC, 0, 0, SRCAND);
  BitBlt(dst, x, y, width, height, colourDC, 0, 0, SRCPAINT);
  SelectObject(colourDC, oldColour);
  SelectObject(maskDC, oldMask);
  DeleteObject(colour);
  DeleteObject(mask);
  DeleteDC(colourDC);
  DeleteDC(maskDC);
}

}  // namespace

void ucwSetTransparentBltUnavailable(bool unavailable) { g_bltUnavailable = unavailable; }

void ucwTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                       DWORD transparent) {
  if (g_bltUnavailable)
    emulateTransparentBlt(dst, x, y, width, height, src, sx, sy, sw, sh, transparent);
  else
    TransparentBlt(dst, x, y, width, height, src, sx, sy, sw, sh, transparent);
}
