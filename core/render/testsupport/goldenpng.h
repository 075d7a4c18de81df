// Golden pictures of display bitmaps kept as PNGs beside a test: QV_WRITE_GOLDEN=1 rewrites them.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <cstdlib>
#include <string>

#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"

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

// An 8-, 24- or 32-bit display bitmap as a picture (8-bit as gray levels, the fourth byte dropped).
inline QImage qvPictureOf(const QVBitmap &b) {
  QImage out(b.GetWidth(), b.GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) {
      const unsigned char *p = b.GetBaseAddress() + y * b.GetRowBytes() + x * (b.GetBitCount() / 8);
      out.setPixel(x, y, b.GetBitCount() == 8 ? qRgb(p[0], p[0], p[0]) : qRgb(p[2], p[1], p[0]));
    }
  return out;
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
    UCGdi(m_dc).RectFill(0, 0, w, h, fill);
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
