/*
 * Drawing goes through GDI into a DIB section while reads take the pixels straight from its
 * memory, so the constructor ties bitmap, bits and DC together before either can happen.
 */
#include "platform/win/gdi/testsupport/canvas.h"

Canvas::Canvas(int w, int h, bool td, COLORREF fill) : width(w), height(h), topDown(td) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = td ? -h : h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *p = nullptr;
  bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &p, nullptr, 0);
  bits = static_cast<uint32_t *>(p);
  dc = CreateCompatibleDC(nullptr);
  old = SelectObject(dc, bitmap);
  RECT r{0, 0, w, h};
  HBRUSH b = CreateSolidBrush(fill);
  FillRect(dc, &r, b);
  DeleteObject(b);
}

Canvas::~Canvas() {
  // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
}

uint32_t Canvas::pixel(int x, int y) const {
  // A bottom-up section stores its last row first: with height 6, y 0 reads row 5.
  int row = topDown ? y : height - 1 - y;
  return bits[row * width + x] & 0xFFFFFF;
}

std::vector<std::string> Canvas::picture() const {
  std::vector<std::string> out;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) {
      switch (pixel(x, y)) {
        case 0xFFFFFF: row += '.'; break;
        case 0x000000: row += '#'; break;
        case 0xFF0000: row += 'r'; break;
        case 0x00FF00: row += 'g'; break;
        case 0x0000FF: row += 'b'; break;
        default: row += '?';
      }
    }
    out.push_back(row);
  }
  return out;
}

int Canvas::count(COLORREF c) const {
  // COLORREF keeps red in the low byte: RGB(255, 0, 0) is 0x0000FF and becomes 0xFF0000.
  uint32_t p = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  int n = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) n += pixel(x, y) == p;
  return n;
}
