// Text into images: the line is rendered black on white without anti-aliasing in a memory context, and
// every pixel that came out exactly black is set in the image.
#include <cstring>
#include <new>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/window/ucfont.h"
#include "platform/win/windows.h"

namespace {

// Everything made for one rendering, released on every exit.
struct TextSurface {
  HDC screen = nullptr, dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr, oldFont = nullptr;
  unsigned char *bits = nullptr;
  // Objects go back in a fixed order: the old font and bitmap are selected again before DeleteDC,
  // and the bitmap is deleted only afterwards, because GDI does not delete a bitmap still selected
  // into a context. The null tests let this run after a set-up that stopped halfway, by a throw or
  // an early return.
  ~TextSurface() {
    if (dc) {
      if (oldFont) SelectObject(dc, oldFont);
      if (oldBitmap) SelectObject(dc, oldBitmap);
      DeleteDC(dc);
    }
    if (bitmap) DeleteObject(bitmap);
    if (screen) ReleaseDC(nullptr, screen);
  }
};

}  // namespace

// A failed first try is repeated once with a budget of 0x200000 bytes; an error from that second
// try reaches the caller. The rectangle is passed by value, so the retry starts from the full one
// and not from the part the first try cut.
void UCVOffscreen::DrawString(const char *text, tagRECT rect, UCFont &font, uint32_t colour, int hAlign, int vAlign) {
  OSVERSIONINFOA version;
  std::memset(&version, 0, sizeof version);
  version.dwOSVersionInfoSize = sizeof version;
  GetVersionExA(&version);
  const bool small = version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS && version.dwMajorVersion == 4 &&
                     version.dwMinorVersion <= 10;
  try {
    DrawString2(text, rect, font, colour, hAlign, vAlign, small ? 0xF00000 : 0x3200000);
    return;
  } catch (const UCException &) {
  } catch (const std::bad_alloc &) {
  }
  DrawString2(text, rect, font, colour, hAlign, vAlign, 0x200000);
}

void UCVOffscreen::DrawString2(const char *text, tagRECT rect, UCFont &font, uint32_t colour, int hAlign, int vAlign,
                               int budget) {
  if (!text) return;
  TextSurface s;
  s.screen = GetDC(nullptr);
  const int w = rect.right - rect.left;
  int h = rect.bottom - rect.top;
  // The size is reckoned at 3 bytes a pixel, in 64 bits so that w * h cannot overflow. Width 10
  // and height 200 make 6000 bytes: a budget of 3000 leaves 100 rows, which vAlign 2 places at
  // 50..150. A budget of 2000 would leave 66, under 100, so the rectangle stays whole.
  if (budget > 0 && w > 0 && int64_t(w) * h * 24 / 8 >= budget) {
    const int rows = int(budget / (int64_t(w) * 24 / 8));
    if (rows >= 100) {
      if (vAlign == 3) {
        rect.bottom = rect.top + rows;
      } else if (vAlign == 2) {
        const int middle = rect.top + h / 2;
        rect.top = middle - rows / 2;
        rect.bottom = middle + rows / 2;
      } else {
        rect.top = rect.bottom - rows;
      }
      h = rect.bottom - rect.top;
    }
  }
  if (w <= 0 || h <= 0) return;

  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = -h;  // top-down rows
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  s.bitmap = CreateDIBSection(s.screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!s.bitmap || !bits) {
    const DWORD code = GetLastError();
    ucThrowError(code ? int(code) : 8, UC_ALERT_SYSTEM_ERROR);
  }
  s.bits = static_cast<unsigned char *>(bits);
  s.dc = CreateCompatibleDC(s.screen);
  if (!s.dc) ucThrowError(8, UC_ALERT_SYSTEM_ERROR);
  s.oldBitmap = SelectObject(s.dc, s.bitmap);
  s.oldFont = SelectObject(s.dc, static_cast<HFONT>(font));

  SIZE extent{0, 0};
  const int length = int(std::strlen(text));
  GetTextExtentPoint32A(s.dc, text, length, &extent);
  const int cx = extent.cx, cy = extent.cy;
  // Text larger than the rectangle is dropped whole, not clipped; h is already the height after
  // the budget cut.
  if (cx > w || cy > h) return;

  const int oldMode = SetBkMode(s.dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(s.dc, RGB(0, 0, 0));
  const HGDIOBJ oldBrush = SelectObject(s.dc, GetStockObject(WHITE_BRUSH));
  const HGDIOBJ oldPen = SelectObject(s.dc, GetStockObject(WHITE_PEN));
  // The pen is white like the brush, since a black outline would be taken for ink by the loop
  // below.
  Rectangle(s.dc, 0, 0, w, h);
  RECT box{0, 0, w, h};
  DrawTextA(s.dc, text, length, &box, DT_NOPREFIX | DT_SINGLELINE);
  SetTextColor(s.dc, oldColour);
  SetBkMode(s.dc, oldMode);
  SelectObject(s.dc, oldPen);
  SelectObject(s.dc, oldBrush);
  // GDI may batch its drawing, so it has to be flushed before the bitmap's memory is read
  // directly.
  GdiFlush();

  // The text was drawn at the surface's top left corner, so alignment is applied only here. With
  // left 10, w 100 and cx 20, centring gives x = 10 + 40 = 50.
  const int x = hAlign == 1 ? rect.right - cx : hAlign == 2 ? rect.left + (w - cx) / 2 : rect.left;
  const int y = vAlign == 3 ? rect.top : vAlign == 2 ? rect.top + (h - cy) / 2 : rect.bottom - cy;
  const uint32_t native = MakeNativeColor(colour);
  UCVOffscreenAutoLock lock(this, 1);
  for (int i = 0; i < cy; ++i) {
    const int ty = y + i;
    if (ty < 0 || ty >= m_nHeight) continue;
    const unsigned char *row = s.bits + size_t(i) * size_t(w) * 4;
    for (int j = 0; j < cx; ++j) {
      const int tx = x + j;
      const unsigned char *p = row + 4 * j;
      // Pixels outside the image are skipped one by one, which lets a rectangle hang over an edge.
      if (tx < 0 || tx >= m_nWidth || p[0] || p[1] || p[2]) continue;
      MoveCursor(tx, ty);
      SetColor(native);
    }
  }
}
