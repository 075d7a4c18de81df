// Painting a laid-out text block with GDI, and where each word was drawn.
#include <algorithm>
#include <vector>

#include "common/base/ucexception.h"
#include "common/length/uclength.h"
#include "common/window/ucgdi.h"
#include "core/text/qvtext.h"

namespace {

// Paints a text block that is already laid out and records in its words the rectangles that caret
// movement later reads. DrawGDI goes over the block three times: words first, then ruby, then side
// lines together with the final rectangles of each line. Runs of special words in a column go to
// SpecialWordDraw, which sets them side by side. The last pass widens rectangles that the first
// has filled, so the order of the passes matters. CreateBitmap stands apart and makes a one-bit
// surface.
int descentOf(UCGdi *gdi) {
  TEXTMETRICA tm{};
  return GetTextMetricsA(*gdi, &tm) ? tm.tmDescent : 0;
}

SIZE measure(UCGdi *gdi, const UCWideString &text) {
  SIZE s{0, 0};
  GetTextExtentPoint32W(*gdi, text.GetStr(), text.GetLength(), &s);
  return s;
}

}  // namespace

// The caller owns the bitmap and frees it with DeleteObject. Rows are padded to four bytes, so 33
// pixels take 8 bytes.
HBITMAP QVText::CreateBitmap(int width, int height) {
  // BITMAPINFO declares a single colour entry, while one bit per pixel needs two, so header and
  // table are laid out here in the same order.
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = width;
  info.header.biHeight = height;
  info.header.biPlanes = 1;
  info.header.biBitCount = 1;
  info.header.biCompression = BI_RGB;
  info.colours[0] = RGBQUAD{0xFF, 0xFF, 0xFF, 0};
  info.colours[1] = RGBQUAD{0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO *>(&info), DIB_RGB_COLORS, &bits,
                                    nullptr, 0);
  if (!bitmap || !bits) {
    if (bitmap) DeleteObject(bitmap);
    ucThrowError(8, UC_ALERT_SYSTEM_ERROR);
  }
  return bitmap;
}

// Takes the top left corner of the run; the caller has already centred it.
void QVText::SpecialWordDraw(UCGdi *gdi, int first, int count, int x, int y) {
  const QVTextWord *after = GetWord(first + count);
  // The gap before the word below the run is added to the height of each rectangle, so that no
  // hole is left between them along the column.
  const int afterGap = after && !after->IsReturnCode() ? Pixels(after->GetWordGap()) : 0;
  for (int i = first; i < first + count; ++i) {
    QVTextWord *w = GetWord(i);
    HFONT font = CreateWordFont(w, 0);
    if (font) gdi->PushFont(font);
    const SIZE s = measure(gdi, w->GetText());
    // Vertical text is drawn with TA_BASELINE, so y must be the baseline: the height less the
    // descent below the top.
    w->Draw(gdi, x, y + s.cy - descentOf(gdi));
    if (font) {
      gdi->PopFont();
      DeleteObject(font);
    }
    // The gap belongs to the word on its left, which makes each right edge meet the next left
    // edge; the last word has none.
    const int gap = i + 1 < first + count ? Pixels(GetWord(i + 1)->GetWordGap()) : 0;
    w->SetDrawedRect(UCRect(x, y, x + s.cx + gap, y + s.cy + afterGap));
    x += s.cx + gap;
  }
}

int QVText::DrawGDI(UCGdi *gdi, int dx, int dy) {
  const int n = GetWordCount();
  if (n == 0) return 0;
  const bool vertical = IsVertical();
  SetTextAlign(*gdi, vertical ? TA_BASELINE : (TA_TOP | TA_LEFT));
  std::vector<char> inRun(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    QVTextWord *w = GetWord(i);
    if (w->GetText().IsEmpty()) {
      if (w->IsReturnCode()) {
        // A break without text has nothing to measure. It gets one pixel right after the nearest
        // earlier word that is not a break, whose rectangle already includes dx and dy.
        for (int k = i - 1; k >= 0; --k) {
          if (GetWord(k)->IsReturnCode()) continue;
          const UCRect &r = GetWord(k)->GetDrawedRect();
          w->SetDrawedRect(vertical ? UCRect(r.left, r.bottom, r.right, r.bottom + 1)
                                    : UCRect(r.right, r.top, r.right + 1, r.bottom));
          break;
        }
      }
      continue;
    }
    const UCRect d = w->GetDrawRect();
    const QVTextWord *next = GetWord(i + 1);
    const int nextGap = next ? Pixels(next->GetWordGap()) : 0;
    if (vertical && w->IsSpecialWord() && !w->IsReturnCode()) {
      int count = 1;
      while (i + count < n && GetWord(i + count)->IsSpecialWord() && !GetWord(i + count)->IsReturnCode()) ++count;
      // A single special word is drawn like any other; only two or more share one place in the
      // column.
      if (count >= 2) {
        SIZE s{0, 0};
        SpecialWordSize(gdi, i, count, s);
        int width = s.cx;
        for (int k = i + 1; k < i + count; ++k) width += Pixels(GetWord(k)->GetWordGap());
        // Centres the run in the column: with left 100, width 20, dx 2 and a run of 12 pixels, it
        // starts at 100 + 10 + 2 - 6 = 106.
        SpecialWordDraw(gdi, i, count, d.left + d.Width() / 2 + dx - width / 2, d.top + dy);
        for (int k = i; k < i + count; ++k) inRun[static_cast<size_t>(k)] = 1;
        i += count - 1;
        continue;
      }
    }
    HFONT horizontal = CreateWordFont(w, 0);
    HFONT turned = vertical ? CreateWordFont(w, 1) : nullptr;
    SIZE s{0, 0};
    int x = 0, y = 0;
    MeasureWord(gdi, w, horizontal, turned, s, x, y, 1);
    // A line break with text is measured, so that the caret finds it, but never shown.
    if (!w->IsReturnCode()) w->Draw(gdi, d.left + x + dx, d.top + y + dy);
    // The font pushed while measuring stays selected for Draw. This condition tells whether there
    // was one, and the pop has to come before DeleteObject, which fails on a selected font.
    const bool pushed = vertical ? ((turned && CheckVerticalWord(w->GetText().GetStr())) ? turned : horizontal) != nullptr
                                 : horizontal != nullptr;
    if (pushed) gdi->PopFont();
    if (horizontal) DeleteObject(horizontal);
    if (turned) DeleteObject(turned);
    if (vertical)
      w->SetDrawedRect(UCRect(d.left + dx, d.top + dy, d.left + dx + s.cx, d.top + dy + s.cy + nextGap));
    else
      w->SetDrawedRect(UCRect(d.left + dx, d.top + dy, d.left + dx + s.cx + nextGap, d.top + dy + s.cy));
  }

  for (int r = 0; r < GetRubiCount(); ++r) {
    QVTextRubi *rubi = GetRubi(r);
    int from = 0, to = 0;
    GetRubiBaseWords(rubi, from, to);
    const QVTextWord *a = GetWord(from), *b = GetWord(to);
    if (!rubi->IsValid() || !a || !b) continue;
    // The layout rectangles are used because dx and dy are passed on separately; the drawn ones
    // already contain them.
    UCRect base = a->GetDrawRect() | b->GetDrawRect();
    HFONT font = CreateRubiFont(rubi, vertical);
    if (font) gdi->PushFont(font);
    rubi->Draw(gdi, base, m_resolution, vertical, 0, dx, dy);
    if (font) {
      gdi->PopFont();
      DeleteObject(font);
    }
  }

  // Side lines, then every word of a line takes the line's extent across it.
  int lineFirst = 0;
  bool gathered = false;
  int low = 0, high = 0;
  for (int i = 0; i < n; ++i) {
    QVTextWord *w = GetWord(i);
    if (w->GetStyle() & QVTEXTWORD_SIDELINE) {
      UCRect r = w->GetDrawedRect();
      if (vertical) {
        const UCRect column = GetLineSize(w);
        r.left = column.left;
        r.right = column.right;
      }
      const int width = (w->GetStyle() & QVTEXTWORD_SIDELINE_DOUBLE) ? 4 : 2;
      const bool shorter = (w->GetStyle() & QVTEXTWORD_SIDELINE_SHORT) != 0;
      const bool twice = (w->GetStyle() & QVTEXTWORD_SIDELINE_DOUBLE) != 0;
      if (vertical) {
        // The short form stops a fifth early: a height of 20 ends 4 pixels sooner.
        const int end = r.bottom - 1 - (shorter ? r.Height() / 5 : 0);
        gdi->DrawLine(r.right - 1, r.top, r.right - 1, end, width, 0);
        if (twice) gdi->DrawLine(r.right - 3, r.top, r.right - 3, end, width, 0);
      } else {
        const int end = r.right - 1 - (shorter ? r.Width() / 5 : 0);
        gdi->DrawLine(r.left, r.bottom - 1, end, r.bottom - 1, width, 0);
        if (twice) gdi->DrawLine(r.left, r.bottom - 3, end, r.bottom - 3, width, 0);
      }
    }
    // Breaks do not count towards the line's extent, but they receive it below.
    if (!w->IsReturnCode()) {
      const UCRect &r = w->GetDrawedRect();
      const int a = vertical ? r.left : r.top, b = vertical ? r.right : r.bottom;
      if (!gathered) {
        low = a;
        high = b;
        gathered = true;
      } else {
        low = std::min(low, a);
        high = std::max(high, b);
      }
    }
    if (!w->IsReturnCode() && i + 1 < n) continue;
    if (gathered && high > low) {
      for (int k = lineFirst; k <= i; ++k) {
        QVTextWord *part = GetWord(k);
        // Words of a run stand beside each other across the column, so giving them its full width
        // would make them overlap.
        if (vertical && inRun[static_cast<size_t>(k)]) continue;
        UCRect r = part->GetDrawedRect();
        if (vertical) {
          r.left = low;
          r.right = high;
        } else {
          r.top = low;
          r.bottom = high;
        }
        part->SetDrawedRect(r);
      }
    }
    if (w->IsReturnCode()) {
      // Only the break's first third along the line takes a click or the caret; a break without text
      // keeps its one pixel.
      UCRect r = w->GetDrawedRect();
      // A height of 9 becomes 3, and a height of 1 stays 1.
      if (vertical) r.bottom = r.top + std::max(1, r.Height() / 3);
      else r.right = r.left + std::max(1, r.Width() / 3);
      w->SetDrawedRect(r);
    }
    gathered = false;
    lineFirst = i + 1;
  }
  return 1;
}
