/*
 * Holds the words and ruby of a text block as wide strings, converts text to and from the system
 * code page, and draws with GDI. Setting a font name also looks it up in the main object's font
 * list and remembers whether it was found, so that answer is as old as the last SetFontName call.
 * Drawing uses the font already selected in the device context; the stored name and size are not
 * consulted there.
 */
#include "core/text/qvtextword.h"

#include <algorithm>
#include <vector>

#include "common/length/uclength.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"

// Without a main object or font list the answer is 0, so names set that early are marked unknown.
int qvTextHasFont(const char *face) {
  QVMain *main = QVMain::GetMain();
  return main && main->m_fontList ? main->m_fontList->HasFont(face ? face : "") : 0;
}

UCWideString qvTextToWide(const char *text, int bytes, int *failed) {
  if (failed) *failed = 0;
  if (!text || bytes <= 0) return UCWideString();
  const int n = MultiByteToWideChar(CP_ACP, 0, text, bytes, nullptr, 0);
  if (n <= 0) {
    if (failed) *failed = 1;
    return UCWideString();
  }
  // One element more than the converted length: given an explicit byte count, the conversion adds
  // no terminator, and the string is built from a zero-terminated buffer.
  std::vector<char16_t> out(static_cast<size_t>(n) + 1, 0);
  MultiByteToWideChar(CP_ACP, 0, text, bytes, out.data(), n);
  return UCWideString(out.data());
}

// failed is 1 in two cases: nothing could be converted, with an empty result, or some characters
// had no match in the code page and were replaced, with the text still returned.
UCString qvTextToMultiByte(const UCWideString &text, int *failed) {
  if (failed) *failed = 0;
  if (text.IsEmpty()) return UCString();
  BOOL lost = FALSE;
  const int n = WideCharToMultiByte(CP_ACP, 0, text.GetStr(), text.GetLength(), nullptr, 0, nullptr, &lost);
  if (n <= 0) {
    if (failed) *failed = 1;
    return UCString();
  }
  std::vector<char> out(static_cast<size_t>(n) + 1, 0);
  WideCharToMultiByte(CP_ACP, 0, text.GetStr(), text.GetLength(), out.data(), n, nullptr, &lost);
  if (failed) *failed = lost ? 1 : 0;
  return UCString(out.data());
}

bool QVTextWord::operator==(const QVTextWord &o) const {
  if (m_style != o.m_style || m_fontName != o.m_fontName || m_fontSize != o.m_fontSize || m_wordGap != o.m_wordGap ||
      m_failedConvert != o.m_failedConvert || m_unknownFont != o.m_unknownFont)
    return false;
  // The text of a line break is ignored, so two breaks alike in the other settings are equal.
  return IsReturnCode() || m_text == o.m_text;
}

void QVTextWord::SetFontName(const char *name) {
  m_fontName = name ? name : "";
  m_unknownFont = qvTextHasFont(m_fontName) ? 0 : 1;
}

void QVTextWord::SetText(const char *text) { m_text = qvTextToWide(text, text ? static_cast<int>(strlen(text)) : 0); }

int QVTextWord::ModifyStyle(uint32_t clear, uint32_t set) {
  const uint32_t next = set | (m_style & ~clear);
  if (next == m_style) return 0;
  m_style = next;
  return 1;
}

void QVTextWord::Draw(UCGdi *gdi, int x, int y) const {
  HDC dc = *gdi;
  if (!(m_style & (QVTEXTWORD_OUTLINE | QVTEXTWORD_OUTLINE2))) {
    TextOutW(dc, x, y, m_text.GetStr(), m_text.GetLength());
    return;
  }
  // Between BeginPath and EndPath the text is recorded, not painted. Its outline becomes a region,
  // framed two units wide if QVTEXTWORD_OUTLINE2 is set and one otherwise; the region must be
  // deleted, the stock brush need not be.
  BeginPath(dc);
  TextOutW(dc, x, y, m_text.GetStr(), m_text.GetLength());
  EndPath(dc);
  if (HRGN rgn = PathToRegion(dc)) {
    const int w = (m_style & QVTEXTWORD_OUTLINE2) ? 2 : 1;
    FrameRgn(dc, rgn, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), w, w);
    DeleteObject(rgn);
  }
}

bool QVTextRubi::operator==(const QVTextRubi &o) const {
  return m_text == o.m_text && m_style == o.m_style && m_fontName == o.m_fontName && m_fontSize == o.m_fontSize &&
         m_distance == o.m_distance && m_offset == o.m_offset && m_wordGap == o.m_wordGap && m_first == o.m_first &&
         m_last == o.m_last && m_failedConvert == o.m_failedConvert && m_unknownFont == o.m_unknownFont;
}

void QVTextRubi::SetText(const char *text) { m_text = qvTextToWide(text, text ? static_cast<int>(strlen(text)) : 0); }

void QVTextRubi::SetFontName(const char *name) {
  m_fontName = name ? name : "";
  m_unknownFont = qvTextHasFont(m_fontName) ? 0 : 1;
}

int QVTextRubi::ModifyStyle(uint32_t clear, uint32_t set) {
  const uint32_t next = set | (m_style & ~clear);
  if (next == m_style) return 0;
  m_style = next;
  return 1;
}

// The largest extent of one character along the writing direction, not the length of the run. A
// null font measures with the one already selected.
int QVTextRubi::GetTextSize(UCGdi *gdi, int vertical, HFONT font) const {
  if (m_text.IsEmpty()) return 0;
  if (font) gdi->PushFont(font);
  int most = 0;
  for (int i = 0; i < m_text.GetLength(); ++i) {
    SIZE s{0, 0};
    const char16_t c = m_text.GetAt(i);
    GetTextExtentPoint32W(*gdi, &c, 1, &s);
    most = std::max(most, static_cast<int>(vertical ? s.cy : s.cx));
  }
  if (font) gdi->PopFont();
  return most;
}

// Places the run beside base: to its right if vertical, above it otherwise. With measureOnly set,
// base itself is overwritten with the resulting box, without dx and dy, and nothing is drawn.
void QVTextRubi::Draw(UCGdi *gdi, UCRect &base, double resolution, int vertical, int measureOnly, int dx, int dy) {
  const int n = m_text.GetLength();
  const double dpi = static_cast<int>(resolution);
  const int length = vertical ? base.Height() : base.Width();
  std::vector<SIZE> sizes(static_cast<size_t>(n));
  int total = 0, most = 0;
  for (int i = 0; i < n; ++i) {
    const char16_t c = m_text.GetAt(i);
    SIZE s{0, 0};
    GetTextExtentPoint32W(*gdi, &c, 1, &s);
    sizes[static_cast<size_t>(i)] = s;
    total += vertical ? s.cy : s.cx;
    most = std::max(most, static_cast<int>(vertical ? s.cx : s.cy));
  }
  // For length 100 and three characters totalling 40, SPREAD gives 60 / 2 = 30, EVEN 60 / 4 = 15
  // and EVEN_AFTER 60 / 3 = 20. Text longer than its base can make these negative, and the
  // characters then overlap. A single character keeps 0, which also avoids dividing by zero.
  int gap = 0;
  if (n >= 2) {
    if (m_style & QVTEXTRUBI_SPREAD)
      gap = (length - total) / (n - 1);
    else if (m_style & QVTEXTRUBI_EVEN)
      gap = (length - total) / (n + 1);
    else if (m_style & QVTEXTRUBI_EVEN_AFTER)
      gap = (length - total) / n;
    else if (m_style & QVTEXTRUBI_FIXED_GAP)
      gap = UCLength(m_wordGap, 5).GetAsPixel(dpi);
  }
  const int extent = n < 2 ? total : (n - 1) * gap + total;
  const int baseStart = vertical ? base.top : base.left;
  const int baseEnd = vertical ? base.bottom : base.right;
  int start = 0;
  if (m_style & QVTEXTRUBI_START)
    start = baseStart;
  else if (m_style & QVTEXTRUBI_CENTER)
    start = baseStart + (length - extent) / 2;
  else if (m_style & QVTEXTRUBI_END)
    start = baseEnd - extent;
  const int distance = UCLength(m_distance, 5).GetAsPixel(dpi);
  const int offset = UCLength(m_offset, 5).GetAsPixel(dpi);
  int x, y;
  if (vertical) {
    x = base.right + distance;
    y = start + offset;
  } else {
    x = start + offset;
    y = base.top - most - distance;
  }
  if (measureOnly) {
    base = vertical ? UCRect(x, y, x + most, y + extent) : UCRect(x, y, x + extent, y + most);
    return;
  }
  // Vertical text is drawn from the baseline. A face without a vertical twin stands upright above it,
  // so its characters are set down by the ascent into the cells they were measured in.
  int drop = 0;
  if (vertical) {
    LOGFONTA lf{};
    const HGDIOBJ font = GetCurrentObject(*gdi, OBJ_FONT);
    TEXTMETRICA tm{};
    if ((!font || !GetObjectA(font, sizeof lf, &lf) || lf.lfEscapement == 0) && GetTextMetricsA(*gdi, &tm))
      drop = tm.tmAscent;
  }
  UCRect all;
  for (int i = 0; i < n; ++i) {
    const char16_t c = m_text.GetAt(i);
    const SIZE &s = sizes[static_cast<size_t>(i)];
    TextOutW(*gdi, x + dx, y + dy + drop, &c, 1);
    const UCRect r(x + dx, y + dy, x + dx + s.cx, y + dy + s.cy);
    // Assigned, not merged, so the starting rectangle cannot affect the result.
    if (i == 0)
      all = r;
    else
      all.UnionRect(&r);
    if (vertical)
      y += s.cy + gap;
    else
      x += s.cx + gap;
  }
  m_drawRect = all;
}
