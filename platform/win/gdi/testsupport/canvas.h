// A small 32-bit memory DC for drawing tests, read back as rows of characters.
#pragma once

#include <string>
#include <vector>

#include "platform/win/windows.h"

struct Canvas {
  Canvas(int w, int h, bool topDown = true, COLORREF fill = RGB(255, 255, 255));
  ~Canvas();
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;
  uint32_t pixel(int x, int y) const;  // 0x00RRGGBB
  // '.' white, '#' black, 'r' red, 'g' green, 'b' blue, '?' anything else.
  std::vector<std::string> picture() const;
  int count(COLORREF c) const;
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t *bits = nullptr;
  int width, height;
  bool topDown;
};
