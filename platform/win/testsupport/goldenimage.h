// Golden pictures kept as PNGs beside a test (QV_WRITE_GOLDEN=1 rewrites them), and a 32-bit memory DC
// to draw them in.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/win/windows.h"

inline std::string qvGoldenPath(const char *name) {
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  return std::string(dir ? dir : ".") + "/" + name;
}

inline void qvExpectGoldenImage(const QImage &got, const char *name) {
  const std::string path = qvGoldenPath(name);
  if (std::getenv("QV_WRITE_GOLDEN")) {
    ASSERT_TRUE(got.save(QString::fromStdString(path)));
    return;
  }
  QImage want(QString::fromStdString(path));
  ASSERT_FALSE(want.isNull()) << path;
  EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), want.convertToFormat(QImage::Format_RGB32)) << name;
}

// A 32-bit top-down memory DC of w x h, filled with a colour; Read answers what was drawn into it.
class QVTestMemoryDC {
 public:
  QVTestMemoryDC(int w, int h, COLORREF fill) : m_w(w), m_h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &m_bits, nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    HBRUSH brush = CreateSolidBrush(fill);
    RECT all{0, 0, w, h};
    FillRect(m_dc, &all, brush);
    DeleteObject(brush);
  }
  ~QVTestMemoryDC() {
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  QVTestMemoryDC(const QVTestMemoryDC &) = delete;
  QVTestMemoryDC &operator=(const QVTestMemoryDC &) = delete;
  HDC dc() const { return m_dc; }
  QImage Read() const {
    QImage got(m_w, m_h, QImage::Format_RGB32);
    for (int y = 0; y < m_h; ++y)
      for (int x = 0; x < m_w; ++x)
        got.setPixel(x, y, 0xFF000000u | (static_cast<const uint32_t *>(m_bits)[y * m_w + x] & 0xFFFFFF));
    return got;
  }

 private:
  int m_w, m_h;
  void *m_bits = nullptr;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
};
