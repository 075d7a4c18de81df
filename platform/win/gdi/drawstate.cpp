// DrawStateA: bitmaps and text drawn as they are, or embossed grey for a disabled look.
#include <cstring>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/windows.h"

namespace {

// The kind decides which fields count: bitmap for DST_BITMAP, text and length for the two text
// kinds. The handle and the text are borrowed from the caller.
struct Source {
  UINT kind;
  HBITMAP bitmap = nullptr;
  const char *text = nullptr;
  int length = 0;
};

// Measuring and drawing both take their flags from here, so the size computed for a text fits the
// way it is drawn.
UINT textFormat(UINT kind) { return DT_SINGLELINE | DT_NOCLIP | (kind == DST_TEXT ? DT_NOPREFIX : 0u); }

// Draws the source at (x, y) of dc, in dc's own colours.
void drawSource(HDC dc, const Source &s, int x, int y, int cx, int cy) {
  if (s.kind == DST_BITMAP) {
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, s.bitmap);
    BitBlt(dc, x, y, cx, cy, mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the memory context before that is deleted, and the caller may want
    // to select it elsewhere.
    SelectObject(mem, old);
    DeleteDC(mem);
  } else {
    RECT r{x, y, x + cx, y + cy};
    DrawTextA(dc, s.text, s.length, &r, textFormat(s.kind));
  }
}

// Fills with brush, at (x, y) of dc, every cell that mask marks.
void fillMask(HDC dc, const std::vector<bool> &mask, int cx, int cy, int x, int y, HBRUSH brush) {
  for (int row = 0; row < cy; ++row) {
    for (int col = 0; col < cx;) {
      if (!mask[static_cast<size_t>(row) * cx + col]) {
        ++col;
        continue;
      }
      // Marked neighbours are joined into one rectangle a pixel high. With x = 5, a row marked 1 1
      // 0 1 gives the spans 5 to 7 and 8 to 9, right ends excluded.
      int end = col;
      while (end < cx && mask[static_cast<size_t>(row) * cx + end]) ++end;
      RECT r{x + col, y + row, x + end, y + row + 1};
      FillRect(dc, &r, brush);
      col = end;
    }
  }
}

// Draws the source once on a white scratch bitmap, turns every pixel that is no longer white into
// a mask, and paints that mask twice in system colours.
void embossed(HDC hdc, const Source &s, int x, int y, int cx, int cy) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = cx;
  // The negative height puts the top row first in memory, in the same order as the mask, so one
  // index serves both.
  bi.bmiHeader.biHeight = -cy;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP scratch = CreateDIBSection(hdc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!scratch) return;
  auto *px = static_cast<uint32_t *>(bits);
  std::fill(px, px + static_cast<size_t>(cx) * cy, 0x00FFFFFFu);
  HDC mem = CreateCompatibleDC(hdc);
  HGDIOBJ oldBitmap = SelectObject(mem, scratch);
  HGDIOBJ oldFont = SelectObject(mem, GetCurrentObject(hdc, OBJ_FONT));
  // Black ink marks the text even if the target context has white as its text colour.
  SetTextColor(mem, RGB(0, 0, 0));
  SetBkMode(mem, TRANSPARENT);
  drawSource(mem, s, 0, 0, cx, cy);
  // GDI may still hold batched drawing, which must reach the bitmap before its memory is read
  // directly.
  GdiFlush();
  std::vector<bool> mask(static_cast<size_t>(cx) * cy);
  for (size_t i = 0; i < mask.size(); ++i) mask[i] = (px[i] & 0x00FFFFFFu) != 0x00FFFFFFu;
  SelectObject(mem, oldFont);
  SelectObject(mem, oldBitmap);
  DeleteDC(mem);
  DeleteObject(scratch);
  // The highlight goes first, one pixel down and right, so that the shadow painted next stays
  // whole where the two overlap.
  fillMask(hdc, mask, cx, cy, x + 1, y + 1, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  fillMask(hdc, mask, cx, cy, x, y, GetSysColorBrush(COLOR_BTNSHADOW));
}

}  // namespace

BOOL DrawStateA(HDC hdc, HBRUSH, DRAWSTATEPROC, LPARAM data, WPARAM wData, int x, int y, int cx, int cy,
                UINT flags) {
  // The low four bits name the kind of source and the state flags lie above them. Kinds other than
  // bitmap and the two texts are refused.
  Source s{flags & 0x000Fu};
  if (s.kind != DST_BITMAP && s.kind != DST_TEXT && s.kind != DST_PREFIXTEXT) {
    qvw::setLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
  }
  if (!hdc || !data) {
    qvw::setLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (s.kind == DST_BITMAP) {
    s.bitmap = reinterpret_cast<HBITMAP>(data);
    BITMAP bm{};
    // This call supplies the default size and also rejects a handle that it cannot describe.
    if (!GetObjectA(s.bitmap, sizeof bm, &bm)) {
      qvw::setLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    if (cx == 0) cx = bm.bmWidth;
    if (cy == 0) cy = bm.bmHeight;
  } else {
    s.text = reinterpret_cast<const char *>(data);
    // A length of zero means the text runs to its terminating NUL.
    s.length = wData ? static_cast<int>(wData) : static_cast<int>(std::strlen(s.text));
    if (cx == 0 || cy == 0) {
      RECT r{0, 0, 0, 0};
      DrawTextA(hdc, s.text, s.length, &r, textFormat(s.kind) | DT_CALCRECT);
      if (cx == 0) cx = r.right - r.left;
      if (cy == 0) cy = r.bottom - r.top;
    }
  }
  // An empty area counts as success with nothing drawn, which also keeps zero and negative sizes
  // away from the scratch bitmap and the mask.
  if (cx <= 0 || cy <= 0) return TRUE;
  if (flags & DSS_DISABLED)
    embossed(hdc, s, x, y, cx, cy);
  else
    drawSource(hdc, s, x, y, cx, cy);
  return TRUE;
}
