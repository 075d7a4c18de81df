// What a text layer draws over the page view while it is shown or edited: frames around words whose
// font is missing, the text-area frame, the caret and the selection.
#include <algorithm>
#include <cmath>

#include "core/documents/qvmain.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvpageview.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/render/qvbitmap.h"
#include "core/render/qvblendrenderer.h"
#include "core/render/qvpixelblender.h"
#include "core/text/qvtextlayer.h"

namespace {

// The page image's pixel with its colour XORed with the pen's; the pen's alpha on top.
class QVPixelBlenderSrcInvert : public QVPixelBlender {
 public:
  explicit QVPixelBlenderSrcInvert(int sourceBits) : m_bits(sourceBits) {}
  // The second pixel argument is ignored, so the result depends on the page image and the pen
  // alone: filling a pixel twice where rectangles overlap gives the same inverted colour instead
  // of undoing it.
  uint32_t GetColor(const unsigned char *source, const unsigned char *, uint32_t colour) override {
    // A gray byte is spread over three channels, 0x40 becoming 0x404040; otherwise the first byte
    // goes on top. With a pen of 0xFFFFFF, a page pixel of 0x336699 comes out as 0xCC9966.
    const uint32_t px = m_bits == 8 ? source[0] * 0x010101u
                                    : uint32_t(source[0]) << 16 | uint32_t(source[1]) << 8 | source[2];
    return (colour & 0xFF000000u) | ((px ^ colour) & 0x00FFFFFFu);
  }

 private:
  int m_bits;
};

QVPixelBlender *invertingPen(int sourceBits) {
  // The two instances are shared by all calls and hold nothing but a bit depth; callers borrow the
  // pointer and must not delete it.
  static QVPixelBlenderSrcInvert gray(8), colour(32);
  return sourceBits == 8 ? static_cast<QVPixelBlender *>(&gray) : &colour;
}

// Clamping precedes the shift so that out-of-range values cannot wrap: 300 gives 0xFF000000 and -5
// gives 0.
uint32_t topByte(int transparency) { return static_cast<uint32_t>(std::clamp(transparency, 0, 255)) << 24; }

// A page rectangle's corners in the view, clockwise from the top left.
void viewCorners(QVPageView *view, double l, double t, double r, double b, UCPoint out[4]) {
  const double xs[4] = {l, r, r, l}, ys[4] = {t, t, b, b};
  // Each corner is mapped on its own, so a turned view yields a turned quadrilateral. Truncation
  // goes toward zero: 10.9 becomes 10, -0.5 becomes 0.
  for (int i = 0; i < 4; ++i) {
    UCPointD p;
    view->PageToWindowPointD(p, xs[i], ys[i]);
    out[i] = UCPoint(static_cast<int>(std::trunc(p.x)), static_cast<int>(std::trunc(p.y)));
  }
}

void outline(QVBitmap &bitmap, const UCPoint c[4], int size, uint32_t colour) {
  // The mask wraps the last corner back to the first (3 + 1 gives 0), which closes the frame.
  for (int i = 0; i < 4; ++i) bitmap.DrawSegment(c[i].x, c[i].y, c[(i + 1) & 3].x, c[(i + 1) & 3].y, size, colour, 1);
}

// Through the inverting pen: a convex quadrilateral in a turned view, else the rectangle its corners span.
void invertFill(QVBitmap &bitmap, const QVBitmap &under, const UCPoint c[4], int rotated, uint32_t colour) {
  if (!under.GetBaseAddress() || under.GetBitCount() != bitmap.GetBitCount()) return;
  QVBitmapBlendRenderer pen(bitmap, invertingPen(under.GetBitCount()));
  if (rotated) {
    pen.FillPolygonConvex(under, c, 4, colour);
    return;
  }
  // After a quarter or half turn the first corner need not be the top left one, so the extremes
  // are taken over all four.
  int l = c[0].x, r = c[0].x, t = c[0].y, b = c[0].y;
  for (int i = 1; i < 4; ++i) {
    l = std::min<int>(l, c[i].x), r = std::max<int>(r, c[i].x);
    t = std::min<int>(t, c[i].y), b = std::max<int>(b, c[i].y);
  }
  pen.RectFill(under, UCRect(l, t, r, b), colour);
}

}  // namespace

int QVTextLayer::BitmapBlendRenderImpl(QVBitmap &bitmap, QVPageView *view, const UCRect &, const QVBitmap &under) {
  if (!IsVisibility()) return 1;
  if (!view || (view->GetRenderFlags() & QVRENDER_OUTPUT)) return 0;
  // Capped at 1 because it serves only to widen the caret in a reduced view. The negated test
  // below also stops on a NaN scale, before the division by z.
  const double z = std::min(view->GetScale(), 1.0);
  if (!(z > 0)) return 1;
  // Multiples of 90 degrees keep rectangles upright and count as not rotated: 180 gives 0, 45
  // gives 1.
  const int rotated = std::fmod(std::fabs(static_cast<double>(view->GetRotate())), 90.0) != 0;
  const uint32_t alpha = topByte(GetTransparency());
  // Words are placed in layer pixels; the view takes pixels of the page's base resolution.
  const QVPageInfo *page = GetPageInfo();
  const double base = page ? page->GetBaseResolution() : GetResolution();
  // A layer at 300 on a page at 600 gives f = 2. The offset has its own resolution q and is cut to
  // whole page pixels before it is added.
  const double f = GetResolution() > 0 ? base / GetResolution() : 1.0, q = GetOffsetResolution();
  const double ox = static_cast<int>(GetOffset().x * base / q), oy = static_cast<int>(GetOffset().y * base / q);
  const int n = m_text.GetWordCount();
  UCPoint c[4];

  if (m_attribute == 0) {
    const auto frameMissing = [&](const UCRect &d) {
      if (d.IsRectEmpty()) return;
      // Right and bottom lie one past the rectangle, so the frame is drawn through the last column
      // and row inside it.
      viewCorners(view, d.left * f + ox, d.top * f + oy, (d.right - 1) * f + ox, (d.bottom - 1) * f + oy, c);
      outline(bitmap, c, 2, alpha | 0x0000FFu);
    };
    for (int i = 0; i < n; ++i) {
      const QVTextWord *w = m_text.GetWord(i);
      if (!w->IsReturnCode() && w->IsUseUnknownFont() == 1) frameMissing(w->GetDrawRect());
    }
    for (int i = 0; i < m_text.GetRubiCount(); ++i)
      if (const QVTextRubi *r = m_text.GetRubi(i); r->IsUseUnknownFont() == 1) frameMissing(r->GetDrawRect());
  }

  if (!m_inputting) {
    // While the layer is current and unlocked its frame is left out; the text also needs at least
    // one word.
    if (view->IsShowTextFrame() == 1 && m_textAreaVisible && n > 0 && (view->GetCurrentLayer() != this || IsLocked())) {
      const QVMain *main = QVMain::GetMain();
      const UCRect a = GetTextAreaForPage(0);
      viewCorners(view, a.left, a.top, a.right, a.bottom, c);
      // The text area is already in page pixels, so neither f nor the offset applies. The mask
      // drops the setting's top byte, leaving the layer's own alpha in force.
      outline(bitmap, c, 1, alpha | (main ? main->m_textFrameColor & 0xFFFFFFu : 0u));
    }
    return 1;
  }

  if (m_attribute == 0) {
    const uint32_t style = m_text.GetStyle();
    int vertical = (style & QVTEXT_VERTICAL) != 0;
    const int i = m_text.GetCaretIndex();
    const bool inside = i < n;
    UCRect box;
    const QVTextWord *word = nullptr;
    if (inside) {
      word = m_text.GetWord(i);
      box = word->GetDrawRect();
      const QVTextWord *before = i > 0 ? m_text.GetWord(i - 1) : nullptr;
      if (vertical && word->IsSpecialWord() && before && !before->IsSpecialWord() && !before->IsReturnCode()) {
        box = before->GetDrawRect();
        box.top = box.bottom;
      }
    } else {
      word = n > 0 ? m_text.GetWord(n - 1) : nullptr;
      if (word) box = word->GetDrawRect();
      // With no last word, or after a return code, the caret opens a new line beyond the existing
      // one, m_caretWidth away from it. For the empty line box (0, 0, 1, 1), width 1 and height
      // 10, horizontal text gets top 1 + 1 = 2 and bottom 1 + 10 + 2 = 13.
      if (!word || word->IsReturnCode()) {
        const UCRect line = word ? m_text.GetLineSize(word) : UCRect(0, 0, 1, 1);
        const int W = static_cast<int>(m_caretWidth), H = static_cast<int>(m_caretHeight);
        const int extent = vertical ? GetHeight() : GetWidth();
        const int s = (style & QVTEXT_CENTER) ? extent / 2 : (style & QVTEXT_END) ? extent : 0;
        if (vertical)
          box = UCRect(line.left - H - W, s, line.left - W, s + 1);
        else
          box = UCRect(s, line.bottom + W, s + 1, line.bottom + H + 2 * W);
      }
    }
    // Beside a special word the caret is an upright bar even in vertical text. The flag changes
    // only after the new-line box above has used it.
    if (word && word->IsSpecialWord()) vertical = 0;
    double l = box.left * f + ox, t = box.top * f + oy, r = box.right * f + ox, b = box.bottom * f + oy;
    const double thin = 1.0 / z;
    // The caret straddles the word's leading edge, or its trailing edge at the end of the text, by
    // one view pixel per side when reduced: at 50 % an edge at 20 gives 18 to 22. In each pair the
    // far side is set before the near one moves.
    if (vertical && inside)
      b = t + thin, t -= thin;
    else if (vertical)
      t = b - thin, b += thin;
    else if (inside)
      r = l + thin, l -= thin;
    else
      l = r - thin, r += thin;
    // Stored in page pixels even while the caret is blinked off, so the box stays current between
    // blinks.
    m_caretBox = UCRect(static_cast<int>(std::trunc(l)), static_cast<int>(std::trunc(t)),
                        static_cast<int>(std::trunc(r)), static_cast<int>(std::trunc(b)));
    if (m_text.GetBlinkCaret() == 0) {
      viewCorners(view, m_caretBox.left, m_caretBox.top, m_caretBox.right, m_caretBox.bottom, c);
      invertFill(bitmap, under, c, rotated, 0xFFFFFFFFu);
    }
  }

  int s = 0, e = 0;
  if (n > 0 && m_text.GetEditSelection(s, e) && e >= s) {
    // Both ends are inclusive, so with two words a selection of 0 to 5 is cut to 0 to 1.
    e = std::min(e, n - 1);
    const uint32_t colour = alpha | 0xFFFFFFu;
    const auto fill = [&](const UCRect &d) {
      if (d.IsRectEmpty()) return;
      viewCorners(view, d.left * f + ox, d.top * f + oy, d.right * f + ox, d.bottom * f + oy, c);
      invertFill(bitmap, under, c, rotated, colour);
    };
    for (int i = s; i <= e; ++i) fill(m_text.GetWord(i)->GetDrawRect());
    for (int i = 0; i < m_text.GetRubiCount(); ++i) {
      const QVTextRubi *r = m_text.GetRubi(i);
      const int a = r->GetWordStart(), b = r->GetWordEnd();
      // A ruby is filled when its first or last word is selected: one over words 2 to 4 is
      // included in a selection of 4 to 6.
      if ((a >= s && a <= e) || (b >= s && b <= e)) fill(r->GetDrawRect());
    }
  }
  return 1;
}
