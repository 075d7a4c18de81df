// The core library with a font list of chosen faces for the text tests. "QvFixture" draws with the
// fixture font, so pictures and measures do not depend on the machine's fonts.
#pragma once

#include <string>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/text/qvtext.h"
#include "platform/win/testsupport/fixturefont.h"
#include "platform/win/wingdi.h"

class QVTextTestFonts {
 public:
  // With vertical, every face has its "@" twin, as the faces with vertical forms have.
  explicit QVTextTestFonts(std::vector<const char *> faces = {"QvFixture"}, int32_t locale = 0, bool vertical = false)
      : m_main(nullptr, QVMAIN_EDITION_DEFAULT, locale) {
    if (HFONT probe = qvTestFixtureFont(12)) DeleteObject(probe);
    std::vector<WinDriverFontFamily> families;
    for (const char *f : faces) families.push_back(WinDriverFontFamily{f, ANSI_CHARSET, vertical, FW_NORMAL});
    winDriverSetFontFamilies(families.data(), static_cast<int>(families.size()), false);
    m_fonts.Enumerate(UCWFontList::kWithVertical);
    m_main->m_fontList = &m_fonts;
  }
  ~QVTextTestFonts() {
    m_main->m_fontList = nullptr;
    winDriverClearFontFamilies();
  }
  QVTextTestFonts(const QVTextTestFonts &) = delete;
  QVTextTestFonts &operator=(const QVTextTestFonts &) = delete;
  UCWFontList &Fonts() { return m_fonts; }
  QVMain *Main() { return QVMain::GetMain(); }

 private:
  QVTestMain m_main;
  UCWFontList m_fonts;
};

// A one-bit section on a memory context, white, for measuring and drawing.
class QVTextTestSurface {
 public:
  QVTextTestSurface(int w, int h) : m_w(w), m_h(h) {
    m_bitmap = QVText::CreateBitmap(w, h);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    PatBlt(m_dc, 0, 0, w, h, WHITENESS);
    SetBkMode(m_dc, TRANSPARENT);
    SetTextColor(m_dc, 0);
    m_gdi.Attach(m_dc);
  }
  ~QVTextTestSurface() {
    m_gdi.Detach();
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  QVTextTestSurface(const QVTextTestSurface &) = delete;
  QVTextTestSurface &operator=(const QVTextTestSurface &) = delete;
  UCGdi *Gdi() { return &m_gdi; }
  // Rows of '#' for black and '.' for white.
  std::string Picture() const {
    BITMAP b{};
    GetObjectA(m_bitmap, sizeof b, &b);
    const auto *bits = static_cast<const unsigned char *>(b.bmBits);
    const int stride = (m_w + 31) / 32 * 4;
    std::string out;
    for (int y = 0; y < m_h; ++y) {
      const unsigned char *row = bits + static_cast<size_t>(m_h - 1 - y) * stride;
      for (int x = 0; x < m_w; ++x) out += (row[x / 8] >> (7 - x % 8)) & 1 ? '#' : '.';
      out += '\n';
    }
    return out;
  }

 private:
  int m_w, m_h;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
  UCGdi m_gdi;
};
