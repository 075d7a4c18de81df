// A device context over a 32-bit memory picture, for tests of what draws into one.
#pragma once

#include <cstdint>

#include "platform/win/windows.h"

namespace qvfptest {

// A 32-bit memory device context filled red; pixels read as 0xRRGGBB.
class MemoryDC {
 public:
  MemoryDC(int w, int h) : m_w(w) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    const RECT all{0, 0, w, h};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(m_dc, &all, red);
    DeleteObject(red);
  }
  ~MemoryDC() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  MemoryDC(const MemoryDC &) = delete;
  MemoryDC &operator=(const MemoryDC &) = delete;
  HDC dc() const { return m_dc; }
  uint32_t At(int x, int y) const { return static_cast<const uint32_t *>(m_bits)[y * m_w + x] & 0xFFFFFF; }

 private:
  int m_w;
  void *m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};

}  // namespace qvfptest
