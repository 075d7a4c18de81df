// Visual styles, desktop composition and the transparent blit, each used only where the system has it;
// callers draw without themes when a wrapper reports them unavailable.
#pragma once

#include "platform/win/windows.h"

int ucwIsEnableThemeAPI();
HTHEME ucwOpenThemeData(HWND hwnd, const WCHAR *classes);
LONG ucwCloseThemeData(HTHEME theme);
LONG ucwDrawThemeBackground(HTHEME theme, HDC dc, int part, int state, const RECT *rect, const RECT *clip);
LONG ucwGetThemeColor(HTHEME theme, int part, int state, int property, COLORREF *color);
LONG ucwEnableThemeDialogTexture(HWND hwnd, DWORD flags);

int ucwIsEnableAeroGlass();
int ucwDisableAeroGlass(HWND hwnd);

void ucwTransparentBlt(HDC dst, int x, int y, int width, int height, HDC src, int sx, int sy, int sw, int sh,
                       DWORD transparent);
// The system here always has the transparent blit; tests switch to the mask method a system without
// it would take.
void ucwSetTransparentBltUnavailable(bool unavailable);
