// Text into a contiguous image: the line is rendered black on white, without antialiasing, into a
// bitmap of the rectangle's size, and every pixel that came out exactly black takes the fore colour.
#include <cstring>

#include "common/base/ucexception.h"
#include "common/offscreen/ucoffscreen.h"
#include "common/window/ucfont.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/windows.h"

namespace {

// Everything obtained for one rendering, released on every way out.
struct TextRender {
  HDC screen = nullptr;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ oldBitmap = nullptr;
  HGDIOBJ oldFont = nullptr;
  BYTE *bits = nullptr;

  void Deselect() {
    if (!dc) return;
    if (oldFont) SelectObject(dc, oldFont);
    if (oldBitmap) SelectObject(dc, oldBitmap);
    oldFont = oldBitmap = nullptr;
  }
  ~TextRender() {
    Deselect();
    if (bitmap) DeleteObject(bitmap);
    if (dc) DeleteDC(dc);
    if (screen) ReleaseDC(nullptr, screen);
    ulFreePtr(bits);
  }
};

}  // namespace

void UCOffscreen::DrawString(const char *text, const RECT &rect, UCFont &font, int alignment) {
  if (!m_image || m_lockCount <= 0 || !text || !*text) return;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;

  // A bottom-up 24-bit layout, as the rendered rows are read back below.
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  BITMAPINFOHEADER &header = info.bmiHeader;
  header.biSize = sizeof header;
  header.biWidth = w;
  header.biHeight = h;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  const size_t rowBytes = (static_cast<size_t>(w) * 24 + 31) / 32 * 4;

  TextRender r;
  DWORD error = 0;
  r.bits = static_cast<BYTE *>(ulAllocPtr(rowBytes * static_cast<size_t>(h), 0, &error));
  if (!r.bits) ucThrowError(static_cast<int>(error ? error : ERROR_NOT_ENOUGH_MEMORY), UC_ALERT_SYSTEM_ERROR);
  // Erased to white, so that a row the read-back misses paints nothing.
  std::memset(r.bits, 0xFF, rowBytes * static_cast<size_t>(h));

  r.screen = GetDC(nullptr);
  r.bitmap = CreateDIBitmap(r.screen, &header, 0, nullptr, nullptr, DIB_RGB_COLORS);
  if (!r.bitmap) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  r.dc = CreateCompatibleDC(r.screen);
  if (!r.dc) ucThrowError(ERROR_NOT_ENOUGH_MEMORY, UC_ALERT_SYSTEM_ERROR);
  r.oldBitmap = SelectObject(r.dc, r.bitmap);
  r.oldFont = SelectObject(r.dc, static_cast<HFONT>(font));

  const int oldMode = SetBkMode(r.dc, TRANSPARENT);
  const COLORREF oldColour = SetTextColor(r.dc, RGB(0, 0, 0));
  const HGDIOBJ oldBrush = SelectObject(r.dc, GetStockObject(WHITE_BRUSH));
  const HGDIOBJ oldPen = SelectObject(r.dc, GetStockObject(WHITE_PEN));
  Rectangle(r.dc, 0, 0, w, h);
  RECT box{0, 0, w, h};
  const UINT format = DT_SINGLELINE | DT_NOPREFIX | DT_TOP |
                      (alignment == 1 ? DT_RIGHT : alignment == 2 ? DT_CENTER : DT_LEFT);
  DrawTextA(r.dc, text, -1, &box, format);
  SetTextColor(r.dc, oldColour);
  SetBkMode(r.dc, oldMode);
  SelectObject(r.dc, oldPen);
  SelectObject(r.dc, oldBrush);
  // The bitmap is read once it is out of the context, where every system lets it be read.
  r.Deselect();
  GetDIBits(r.screen, r.bitmap, 0, static_cast<UINT>(h), r.bits, &info, DIB_RGB_COLORS);

  const DWORD colour = m_foreColor;
  const int y0 = rect.top < 0 ? -rect.top : 0, y1 = rect.bottom > GetHeight() ? GetHeight() - rect.top : h;
  const int x0 = rect.left < 0 ? -rect.left : 0, x1 = rect.right > GetWidth() ? GetWidth() - rect.left : w;
  for (int y = y0; y < y1; ++y) {
    const BYTE *p = r.bits + static_cast<size_t>(h - 1 - y) * rowBytes + static_cast<size_t>(x0) * 3;
    for (int x = x0; x < x1; ++x, p += 3)
      if (!p[0] && !p[1] && !p[2]) Set24BitPixel(colour, rect.left + x, rect.top + y);
  }
}
