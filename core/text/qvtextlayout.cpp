// Measuring and laying out a text block with GDI fonts: character classes, narrow punctuation,
// horizontal runs inside vertical text, line spacing, ruby room and line alignment.
#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "common/length/uclength.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucgdi.h"
#include "common/window/ucwfontlist.h"
#include "core/documents/qvmain.h"
#include "core/text/qvtext.h"
#include "platform/ulw/ulmath.h"
#include "platform/ulw/ultext.h"

namespace {

// Classifies characters and works out where each word of a text block goes, using GDI font
// metrics. GetDrawRect drives the layout: it splits the words into lines at their breaks, measures
// each through MeasureWord or SpecialWordSize, stacks the lines with spacing and ruby room, then
// mirrors, aligns and shifts the rectangles stored in the words. Narrow punctuation is handled by
// WordSizeCalc, which compares a word with the shared mark strings, so InitAlignCharactor must
// have loaded them first. m_option holds one bit per kind of mark and decides which may narrow.
constexpr char16_t kPunctuation[] =
    u"\u3002\u3001\uFF0E\uFF0C\u30FB\uFF1A\uFF1B\uFF01\uFF1F\u2010\u2015\u2025\u2026\u300C\u300D\u300E\u300F"
    u"\u2018\u2019\u201C\u201D\uFF08\uFF09\u3014\u3015\uFF5B\uFF5D\u3010\u3011\uFF3B\uFF3D\u301D\u301F\u3008"
    u"\u3009\u226A\u226B\uFF07\u309C\u2032\u2033\u203B\uFF0A\u2020\u2021\u00A7\uFF03\u30FD\u30FE\u309D\u309E"
    u"\u3003\u4EDD\u3005";
// Characters that MeasureWord measures with the vertical font when they stand alone in a word. The
// closing zero of the literal ends the search in inList.
constexpr char16_t kVertical[] =
    u"\u0020\u3000\u30FC\u2025\u2026\uFF5E\u2015\u2500\u2501\uFF1D\uFF0D\u3001\u3002\uFF0C\uFF0E\u201C\u201D"
    u"\u2018\u2019\u30FB\u003D\u002D\u002B\u0028\u0029\u002F\uFF08\uFF09\u300C\u300D\uFF1C\uFF1E\u3014\u3015"
    u"\u300A\u300B\uFF3B\uFF3D\u300E\u300F\u3010\u3011\u226A\u226B\uFF5B\uFF5D\u3041\u3043\u3045\u3047\u3049"
    u"\u3063\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7\u30EE\u30F5\u30F6";

// The narrow marks, texts 1010 to 1034 in this order.
enum Mark {
  kIdeographicComma,
  kIdeographicFullStop,
  kFullwidthComma,
  kFullwidthFullStop,
  kSingleLeft,
  kSingleRight,
  kDoubleLeft,
  kDoubleRight,
  kParenthesisLeft,
  kParenthesisRight,
  kBracketLeft,
  kBracketRight,
  kDoubleAngleLeft,
  kDoubleAngleRight,
  kCurlyLeft,
  kCurlyRight,
  kWhiteCornerLeft,
  kWhiteCornerRight,
  kLenticularLeft,
  kLenticularRight,
  kDoublePrimeLeft,
  kDoublePrimeRight,
  kMiddleDot,
  kColon,
  kSemicolon,
  kMarkCount
};
// Shared by all texts and filled once under the lock in InitAlignCharactor. WordSizeCalc and
// AdjustWordSize read it without the lock, so it must not change after loading.
UCWideString s_marks[kMarkCount];
bool s_marksLoaded = false;

// How a mark narrows when the font gives no ABC widths.
enum Fallback { kHalf, kHalfBefore, kHalfBeforeHorizontal, kHalfBeforeVertical, kDot };
// Opening and closing forms of a pair share one bit, so they are switched on and off together.
// Colon and semicolon have no rule here; WordSizeCalc and AdjustWordSize treat them separately.
struct MarkRule {
  Mark mark;
  uint32_t bit;
  Fallback fallback;
};
// Right-hand marks first, in the order they are tested.
constexpr MarkRule kRules[] = {
    {kIdeographicComma, 0x1, kHalf},         {kIdeographicFullStop, 0x2, kHalf},
    {kFullwidthComma, 0x4, kHalf},           {kFullwidthFullStop, 0x8, kHalf},
    {kSingleRight, 0x80, kHalf},             {kDoubleRight, 0x100, kHalf},
    {kParenthesisRight, 0x200, kHalf},       {kBracketRight, 0x400, kHalf},
    {kDoubleAngleRight, 0x800, kHalf},       {kCurlyRight, 0x1000, kHalf},
    {kWhiteCornerRight, 0x2000, kHalf},      {kLenticularRight, 0x4000, kHalf},
    {kParenthesisLeft, 0x200, kHalfBefore},  {kBracketLeft, 0x400, kHalfBefore},
    {kDoubleAngleLeft, 0x800, kHalfBefore},  {kCurlyLeft, 0x1000, kHalfBefore},
    {kWhiteCornerLeft, 0x2000, kHalfBefore}, {kLenticularLeft, 0x4000, kHalfBefore},
    {kSingleLeft, 0x80, kHalfBeforeHorizontal}, {kDoubleLeft, 0x100, kHalfBeforeHorizontal},
    {kDoublePrimeRight, 0x8000, kHalfBeforeHorizontal}, {kDoublePrimeLeft, 0x8000, kHalfBeforeVertical},
    {kMiddleDot, 0x10, kDot},
};

// Without a main object the code is 0, so classification follows the same path as for locale 0.
int languageCode() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_localeCode : 0;
}

bool inList(const char16_t *list, char16_t c) {
  for (const char16_t *p = list; *p; ++p)
    if (*p == c) return true;
  return false;
}

bool isKanji(char16_t c) { return (c >= 0x3190 && c <= 0x31FF) || (c >= 0x4E00 && c <= 0xABFF) || (c >= 0xF900 && c <= 0xFAFF); }

// Compares whole strings, so a mark narrows only as a word of its own. An empty mark matches
// nothing, which keeps unloaded entries from matching.
bool sameText(const char16_t *text, const UCWideString &mark) {
  return !mark.IsEmpty() && UCWideString(text) == mark;
}

// The font list the host keeps; fonts are made through it.
UCWFontList *fontList() {
  QVMain *main = QVMain::GetMain();
  return main ? main->m_fontList : nullptr;
}

SIZE measure(UCGdi *gdi, const UCWideString &text) {
  SIZE s{0, 0};
  GetTextExtentPoint32W(*gdi, text.GetStr(), text.GetLength(), &s);
  return s;
}

// Reads the font that is currently selected, and falls back to 0 if the metrics cannot be had.
int descentOf(UCGdi *gdi) {
  TEXTMETRICA tm{};
  return GetTextMetricsA(*gdi, &tm) ? tm.tmDescent : 0;
}

// Fonts made for one word, deleted at the end of the scope.
struct WordFonts {
  HFONT horizontal = nullptr;
  HFONT vertical = nullptr;
  ~WordFonts() {
    if (horizontal) DeleteObject(horizontal);
    if (vertical) DeleteObject(vertical);
  }
};

// Whether the vertical font reports a text's extent along its baseline, so that width and height swap.
bool turnsExtent(UCGdi *gdi) {
  const SIZE s = measure(gdi, UCWideString(u"aaaaaaaa"));
  return s.cx > s.cy;
}

}  // namespace

void QVText::InitAlignCharactor() {
  // Export threads make text layers side by side: the marks are loaded once, by one of them.
  static std::mutex loading;
  const std::lock_guard<std::mutex> hold(loading);
  if (s_marksLoaded) return;
  QVMain *main = QVMain::GetMain();
  UCStringResource *table = main ? main->GetStringResource() : nullptr;
  // Returns without setting the flag, so a later call tries again once the string table exists.
  if (!table) return;
  // The enum's order fixes the resource numbers: mark i is text 1010 + i. Inserting a mark in the
  // middle would shift all that follow.
  for (int i = 0; i < kMarkCount; ++i) table->LoadStringA(s_marks[i], 1010 + i);
  s_marksLoaded = true;
}

// Looks at the first character alone. Null gives 0, while an empty string ends up as a symbol.
uint16_t QVText::GetStringClassification(const char16_t *text) {
  if (!text) return 0;
  const char16_t c = text[0];
  const int code = languageCode();
  // Must come before the kana and kanji ranges, because some listed marks lie inside them, such as
  // U+30FB and U+4EDD, and would be classed as letters.
  if (code == 0 && inList(kPunctuation, c) && c != 0) return QVTEXTCLASS_PUNCTUATION;
  if (code == 0) {
    if (c >= 0x3040 && c <= 0x30FF) return QVTEXTCLASS_KANA;
    if (isKanji(c)) return QVTEXTCLASS_KANJI;
  } else if (code == 2) {
    if ((c >= 0x1100 && c <= 0x1DFF) || (c >= 0x3130 && c <= 0x318F) || (c >= 0xAC00 && c <= 0xDFFF))
      return QVTEXTCLASS_HANGEUL;
    if (isKanji(c)) return QVTEXTCLASS_KANJI;
  } else if (code == 3 || code == 4) {
    if (isKanji(c)) return QVTEXTCLASS_KANJI;
  }
  if (c >= '0' && c <= '9') return QVTEXTCLASS_HALF | QVTEXTCLASS_NUMBER;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return QVTEXTCLASS_HALF | QVTEXTCLASS_ALPHABET;
  if (c >= 0xE000 && c <= 0xF8FF) return QVTEXTCLASS_GAIJI;
  if (c >= 0x20 && c <= 0x7F) return QVTEXTCLASS_HALF | QVTEXTCLASS_SYMBOL;
  return QVTEXTCLASS_SYMBOL;
}

// The multi-byte twin of the wide version, again judging the first character alone. An empty
// string comes out as a half-width symbol here.
uint16_t QVText::GetStringClassification(const char *text) {
  if (!text) return 0;
  const int code = languageCode();
  const auto *b = reinterpret_cast<const unsigned char *>(text);
  // The second byte has to be there too; a lead byte at the end of the string is treated as a
  // single byte.
  const bool twoBytes = b[0] && ulIsDoubleByteCheckEx(text, 0) == 1 && b[1];
  if (code == 0) {
    const UCWideString wide = qvTextToWide(text, twoBytes ? 2 : (b[0] ? 1 : 0));
    if (!wide.IsEmpty() && inList(kPunctuation, wide.GetAt(0))) return QVTEXTCLASS_PUNCTUATION;
  }
  if (twoBytes) {
    // The bytes are joined with the lead byte on top, so 0x82 0xA0 becomes 0x82A0 and falls in the
    // first kana range for locale 0.
    const unsigned c = b[0] * 256u + b[1];
    switch (code) {
      case 0:
        if ((c >= 0x829F && c <= 0x82F1) || (c >= 0x8340 && c <= 0x8396 && c != 0x837F)) return QVTEXTCLASS_KANA;
        if ((c >= 0x889F && c <= 0x9872) || (c >= 0x989F && c <= 0xEAA4)) return QVTEXTCLASS_KANJI;
        if (c >= 0xF040 && c <= 0xF9FC) return QVTEXTCLASS_GAIJI;
        return QVTEXTCLASS_SYMBOL;
      case 2:
        if ((c >= 0x8141 && c <= 0xC8FE) || (c >= 0xC9A1 && c <= 0xC9FE) || (c >= 0xFEA1 && c <= 0xFEFE))
          return QVTEXTCLASS_HANGEUL;
        return QVTEXTCLASS_KANJI;
      case 3:
      case 4:
        return QVTEXTCLASS_KANJI;
      case 1:
        return QVTEXTCLASS_ALPHABET;
      default:
        break;
    }
  }
  const unsigned char c = b[0];
  if (c >= '0' && c <= '9') return QVTEXTCLASS_HALF | QVTEXTCLASS_NUMBER;
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return QVTEXTCLASS_HALF | QVTEXTCLASS_ALPHABET;
  return QVTEXTCLASS_HALF | QVTEXTCLASS_SYMBOL;
}

// True for words of exactly one listed character; a longer word never takes the vertical font.
int QVText::CheckVerticalWord(const char16_t *text) {
  if (!text || !text[0] || text[1]) return 0;
  return inList(kVertical, text[0]) ? 1 : 0;
}

// Unlike CheckVerticalWord, this accepts longer words and tests their first character.
int QVText::CheckPunctuationWord(const char16_t *text) {
  if (!text || !text[0]) return 0;
  return inList(kPunctuation, text[0]) ? 1 : 0;
}

int QVText::Pixels(double points) const { return UCLength(points, 5).GetAsPixel(static_cast<int>(m_resolution)); }

// The caller owns the font and must delete it; null comes back without a font list or a word. The
// vertical font drops italic, underline and strikeout, and underline and strikeout are also left
// out of the horizontal font when the text runs vertically.
HFONT QVText::CreateWordFont(const QVTextWord *word, int vertical) const {
  UCWFontList *fonts = fontList();
  if (!fonts || !word) return nullptr;
  const uint32_t s = word->GetStyle();
  const int horizontalText = !IsVertical();
  if (vertical)
    return fonts->CreateFont(word->GetFontName(), word->GetFontSize(), s & QVTEXTWORD_BOLD, 0, 0, 0, 1,
                             static_cast<int>(m_resolution));
  return fonts->CreateFont(word->GetFontName(), word->GetFontSize(), s & QVTEXTWORD_BOLD, (s & QVTEXTWORD_ITALIC) != 0,
                           horizontalText && (s & QVTEXTWORD_UNDERLINE), horizontalText && (s & QVTEXTWORD_STRIKEOUT),
                           0, static_cast<int>(m_resolution));
}

HFONT QVText::CreateRubiFont(QVTextRubi *rubi, int vertical) const {
  UCWFontList *fonts = fontList();
  if (!fonts || !rubi) return nullptr;
  // A half-size ruby takes its size from its first base word each time a font is made, so it
  // follows changes to that word: 24 becomes 12. This writes to the ruby even though the method is
  // const.
  if (rubi->GetStyle() & QVTEXTRUBI_HALF_SIZE)
    if (const QVTextWord *first = GetWord(rubi->GetWordStart())) rubi->SetFontSize(first->GetFontSize() / 2);
  return fonts->CreateFont(rubi->GetFontName(), rubi->GetFontSize(), 1, 0, 0, 0, vertical,
                           static_cast<int>(m_resolution));
}

// Narrows a mark to its ink plus a third of the space on either side, by the font's ABC widths.
// Returns 0 and changes nothing if the widths cannot be had, as with fonts that are not TrueType;
// the caller then uses its fixed rule.
int QVText::WordSizeCalcSub(UCGdi *gdi, const char16_t *text, SIZE &size, int &x, int &y, int vertical) const {
  const UCString mb = qvTextToMultiByte(UCWideString(text));
  if (mb.IsEmpty()) return 0;
  const auto *b = reinterpret_cast<const unsigned char *>(mb.GetStr());
  // The ABC query takes a double-byte character as one number with the lead byte on top.
  const UINT code = mb.GetLength() >= 2 && ulIsDoubleByteCheckEx(mb, 0) == 1 ? b[0] * 256u + b[1] : b[0];
  ABC abc{};
  if (!GetCharABCWidthsA(*gdi, code, code, &abc)) return 0;
  // With A = 9, B = 12 and C = 6 the size is 2 + 12 + 3 = 17 instead of 27, and the shift is -6,
  // which leaves a third of A before the ink.
  const int tight = abc.abcC / 3 + static_cast<int>(abc.abcB) + abc.abcA / 3;
  const int shift = (abc.abcA * -2) / 3;
  if (vertical) {
    size.cy = tight;
    y += shift;
  } else {
    size.cx = tight;
    x += shift;
  }
  return 1;
}

// Adjusts size and offset in place for a mark whose option bit is set, and returns whether
// anything narrowed. size must already be turned so that cy runs along a vertical line.
int QVText::WordSizeCalc(UCGdi *gdi, const char16_t *text, SIZE &size, int &x, int &y, int vertical,
                         int isReturn) const {
  if (!text || !text[0]) return 0;
  bool narrowed = false;
  // Colon and semicolon lose a third. The offset is moved before the size shrinks, since both take
  // their third from the full value: 30 gives an offset of -10 and a size of 20. In vertical text
  // the ABC widths are not tried.
  const auto colon = [&](Mark m, uint32_t bit) {
    if (narrowed || !(m_option & bit) || !sameText(text, s_marks[m])) return;
    narrowed = true;
    if (vertical) {
      y -= size.cy / 3;
      size.cy -= size.cy / 3;
    } else if (!WordSizeCalcSub(gdi, text, size, x, y, 0)) {
      x -= size.cx / 3;
      size.cx -= size.cx / 3;
    }
  };
  for (const MarkRule &rule : kRules) {
    if (!(m_option & rule.bit) || !sameText(text, s_marks[rule.mark])) continue;
    narrowed = true;
    // Either way the first matching rule ends the search, as a word can equal one mark at most.
    // The switch is reached when there are no ABC widths.
    if (WordSizeCalcSub(gdi, text, size, x, y, vertical)) break;
    // References to the axis along the line let one switch serve both writing directions.
    LONG &along = vertical ? size.cy : size.cx;
    int &offset = vertical ? y : x;
    switch (rule.fallback) {
      case kHalf:
        along /= 2;
        break;
      case kHalfBefore:
        // Halved first, so the offset equals the half cut away in front: 30 becomes 15 with an
        // offset of -15.
        along /= 2;
        offset -= along;
        break;
      case kHalfBeforeHorizontal:
        along /= 2;
        if (!vertical) offset -= along;
        break;
      case kHalfBeforeVertical:
        along /= 2;
        if (vertical) offset -= along;
        break;
      case kDot:
        // The third is taken from the full size, before halving: 30 gives an offset of -10 and a
        // size of 15, which keeps the dot near the middle.
        offset -= along / 3;
        along /= 2;
        break;
    }
    break;
  }
  colon(kColon, 0x20);
  colon(kSemicolon, 0x40);
  if (!narrowed) return 0;
  if (isReturn) {
    if (vertical)
      size.cy /= 3;
    else
      size.cx /= 3;
  }
  return 1;
}

// Measures a run of words set side by side within vertical text: the widths add up and the tallest
// word gives the height. Word gaps are left to GetDrawRect. A single word is no run and returns 0
// with a zero size.
int QVText::SpecialWordSize(UCGdi *gdi, int first, int count, SIZE &size) const {
  size = SIZE{0, 0};
  if (count <= 1) return 0;
  for (int i = first; i < first + count; ++i) {
    const QVTextWord *w = GetWord(i);
    WordFonts f;
    f.horizontal = CreateWordFont(w, 0);
    if (f.horizontal) gdi->PushFont(f.horizontal);
    const SIZE s = measure(gdi, w->GetText());
    if (f.horizontal) gdi->PopFont();
    size.cx += s.cx;
    size.cy = std::max(size.cy, s.cy);
  }
  return 1;
}

// Gives a word's size and the offset at which to draw it. When forDrawing is set and a font was
// given, that font stays pushed on return, and the caller must pop it.
void QVText::MeasureWord(UCGdi *gdi, const QVTextWord *w, HFONT horizontal, HFONT vertical, SIZE &size, int &x,
                         int &y, int forDrawing) const {
  const int isReturn = w->IsReturnCode();
  // A read break carries a placeholder glyph; measured, it would change the text's size on reopening.
  const UCWideString text = isReturn ? UCWideString() : w->GetText();
  x = y = 0;
  if (IsVertical()) {
    const bool turned = vertical && CheckVerticalWord(text.GetStr());
    HFONT font = turned ? vertical : horizontal;
    if (font) gdi->PushFont(font);
    size = measure(gdi, text);
    // The swap has to come before the centring and WordSizeCalc, which take cx as the width across
    // the line and cy as the length along it.
    if (turned && turnsExtent(gdi)) std::swap(size.cx, size.cy);
    if (forDrawing) {
      const int descent = descentOf(gdi);
      // Half the width of the rectangle that GetDrawRect stored earlier, used to centre the glyph
      // across the line. The layout must therefore run before drawing.
      const int h = w->GetDrawRect().Width() / 2;
      if (turned) {
        x = descent + h - size.cx / 2;
      } else {
        x = h - size.cx / 2;
        y = size.cy - descent;
      }
    }
    WordSizeCalc(gdi, text.GetStr(), size, x, y, 1, isReturn);
    // Drawing leaves the font selected for the word's own output.
    if (font && !forDrawing) gdi->PopFont();
  } else {
    if (horizontal) gdi->PushFont(horizontal);
    size = measure(gdi, text);
    WordSizeCalc(gdi, text.GetStr(), size, x, y, 0, isReturn);
    if (horizontal && !forDrawing) gdi->PopFont();
  }
}

// Lays out all words and stores a rectangle in each; out receives the whole size. Returns 0 for a
// text without words or when memory runs out, and out is then left untouched, though some words
// may already hold new rectangles.
int QVText::GetDrawRect(UCGdi *gdi, UCRect &out) {
  const int n = GetWordCount();
  if (n == 0) return 0;
  // A break takes size and gap from the word before it. A break that follows another break keeps
  // its own, as there is no text to follow.
  for (int m = 1; m < n; ++m) {
    QVTextWord *w = GetWord(m), *before = GetWord(m - 1);
    if (w->IsReturnCode() && !before->IsReturnCode()) {
      w->SetFontSize(before->GetFontSize());
      w->SetWordGap(before->GetWordGap());
    }
  }
  const bool vertical = IsVertical();
  SetTextAlign(*gdi, vertical ? TA_BASELINE : (TA_TOP | TA_LEFT));
  try {
    UCRect result(0, 0, 0, 0);
    std::vector<int> cross(static_cast<size_t>(n), 0);  // each word's width (vertical) or height
    // Maps each word to its entry in lineRects, which the alignment step needs after the lines are
    // finished.
    std::vector<int> wordLine(static_cast<size_t>(n), 0);
    std::vector<UCRect> lineRects;
    lineRects.reserve(static_cast<size_t>(n));
    UCRect previous;  // the last line that was not empty
    bool hasPrevious = false;
    int arrangeAlong = 0, arrangeCross = 0;
    int line = 0;
    int first = 0;
    while (first < n) {
      // One line: its words up to and with its break.
      int length = 0, breadth = 0, overhang = 0, breakAdvance = 0;
      int m = first;
      for (; m < n; ++m) {
        QVTextWord *w = GetWord(m);
        wordLine[static_cast<size_t>(m)] = line;
        const int isReturn = w->IsReturnCode();
        int advance = 0, size = 0, count = 1;
        // In vertical text, two or more special words in a row are set horizontally as one cell. A
        // lone one is measured like any other word.
        if (vertical && w->IsSpecialWord()) {
          while (m + count < n && GetWord(m + count)->IsSpecialWord()) ++count;
          if (count < 2) count = 1;
        }
        if (count >= 2) {
          SIZE s{0, 0};
          SpecialWordSize(gdi, m, count, s);
          // The cell lies across the line, so its widths and gaps form the breadth and its height
          // the advance: two words 10 wide with a gap of 2 make a breadth of 22.
          size = s.cx;
          for (int k = m + 1; k < m + count; ++k) size += Pixels(GetWord(k)->GetWordGap());
          advance = s.cy;
        } else {
          WordFonts f;
          f.horizontal = CreateWordFont(w, 0);
          if (vertical) f.vertical = CreateWordFont(w, 1);
          SIZE s{0, 0};
          int x = 0, y = 0;
          MeasureWord(gdi, w, f.horizontal, f.vertical, s, x, y, 0);
          advance = vertical ? s.cy : s.cx;
          if (isReturn) advance /= 3;
          const int across = vertical ? s.cx : s.cy;
          size = isReturn && w->GetFontName().IsEmpty() ? 0 : across;
          if (w->GetStyle() & QVTEXTWORD_ITALIC) {
            if (vertical)
              overhang = std::max(overhang, static_cast<int>(s.cy) / 2);
          }
          // In horizontal text only a slanted word at the end leans out past the line, so each
          // word overwrites the value and the last one counts.
          if (!vertical) overhang = (w->GetStyle() & QVTEXTWORD_ITALIC) ? static_cast<int>(s.cy) / 2 : 0;
        }
        // The gap goes before a word, and neither the first word nor one without advance gets it.
        // Held at -advance, it can pull a word back by its own length but not shorten the line: a
        // gap of -30 before an advance of 20 counts as -20.
        if (advance != 0 && length > 0) {
          int gap = Pixels(w->GetWordGap());
          if (gap < -advance) gap = -advance;
          length += gap;
        }
        for (int k = m; k < m + count; ++k) {
          QVTextWord *part = GetWord(k);
          wordLine[static_cast<size_t>(k)] = line;
          cross[static_cast<size_t>(k)] = size;
          // Only the extent along the line is known yet; the sides across it are filled in once
          // the line's breadth is settled. All words of a horizontal run share one range.
          part->SetDrawRect(vertical ? UCRect(0, length, 0, length + advance) : UCRect(length, 0, length + advance, 0));
        }
        length += advance;
        breadth = std::max(breadth, size);
        if (isReturn) breakAdvance = advance;
        // Steps to the last word of the run, since the loop adds one more.
        m += count - 1;
        if (isReturn) break;
      }
      // The inner loop ends either on a break or past the last word, so the index is held at n -
      // 1.
      const int last = std::min(m, n - 1);
      // The line rectangle leaves out the break's advance, so that alignment goes by the visible
      // text; W and H still contain it.
      UCRect lineRect = vertical ? UCRect(0, 0, breadth, length - breakAdvance)
                                 : UCRect(0, 0, length - breakAdvance, breadth);
      int W = vertical ? breadth : length + overhang, H = vertical ? length : breadth;
      // A line with nothing but a break takes the size of the last line that had text, so blank
      // lines keep their room. Before any such line there is nothing to take.
      if (lineRect.IsRectEmpty() && hasPrevious) {
        lineRect = UCRect(0, 0, previous.Width(), previous.Height());
        if (vertical)
          W = previous.Width();
        else
          H = previous.Height();
      }
      lineRects.push_back(lineRect);
      // The room before the line and for its ruby.
      int space = 0;
      if (m_style & QVTEXT_LINE_PERCENT) {
        // A percent pitch counts from the line before, so the first line gets none: 40 pixels at
        // 150 percent add 20. The bound on line guards the per-line array, and later lines get no
        // extra space.
        if (hasPrevious && line < QVTEXT_MAX_LINES)
          space = ulDouble2Int((vertical ? previous.Width() : previous.Height()) * (m_linePercent[line] - 100) / 100);
      } else if (line < QVTEXT_MAX_LINES) {
        space = Pixels(m_lineGap[line]);
      }
      const int own = vertical ? W : H;
      // Negative spacing can pull a line back by no more than its own breadth, so the running
      // total does not drop below the end of the line before.
      if (space < -own) space = -own;
      int rubiRoom = 0;
      for (int r = 0; r < GetRubiCount(); ++r) {
        QVTextRubi *rubi = GetRubi(r);
        int from = 0, to = 0;
        GetRubiBaseWords(rubi, from, to);
        // A ruby belongs to the line in which its base words start.
        if (!rubi->IsValid() || from < first || from > last) continue;
        HFONT font = CreateRubiFont(rubi, vertical);
        // Across a horizontal line a ruby stands as tall as its characters' cells, not as wide.
        const int size = std::max(rubi->GetTextSize(gdi, vertical, font), rubi->GetTextSize(gdi, !vertical, font));
        if (font) DeleteObject(font);
        rubiRoom = std::max(rubiRoom, size + Pixels(rubi->GetDistance()));
      }
      // A percent pitch's space lies where the ruby goes: only what it lacks is added, so that the ruby
      // never covers the line before.
      if (m_style & QVTEXT_LINE_PERCENT) rubiRoom = std::max(0, rubiRoom - space);
      if (vertical) {
        // Lines are stacked from left to right here and mirrored later, so room added before a
        // line ends up on its right.
        result.right += space + overhang + rubiRoom;
        for (int k = first; k <= last; ++k) {
          QVTextWord *w = GetWord(k);
          UCRect r = w->GetDrawRect();
          // Centres the word on the line's axis: with result.right at 100, W = 40 and a word 20
          // wide, it lies from 110 to 130.
          r.left = W / 2 + result.right - cross[static_cast<size_t>(k)] / 2;
          r.right = r.left + cross[static_cast<size_t>(k)];
          w->SetDrawRect(r);
        }
        result.bottom = std::max(result.bottom, H);
        result.right += W;
        arrangeAlong = std::max(arrangeAlong, static_cast<int>(lineRect.Height()));
        arrangeCross += lineRect.Width();
      } else {
        result.bottom += space + rubiRoom;
        for (int k = first; k <= last; ++k) {
          QVTextWord *w = GetWord(k);
          UCRect r = w->GetDrawRect();
          r.bottom = result.bottom + H;
          // Words of different heights in a horizontal line share their bottom edge.
          r.top = r.bottom - cross[static_cast<size_t>(k)];
          w->SetDrawRect(r);
        }
        result.right = std::max(result.right, W);
        result.bottom += H;
        arrangeAlong = std::max(arrangeAlong, static_cast<int>(lineRect.Width()));
        arrangeCross += lineRect.Height();
      }
      if (!lineRect.IsRectEmpty()) {
        previous = lineRect;
        hasPrevious = true;
      }
      ++line;
      first = last + 1;
    }
    (void)arrangeCross;
    // The size is capped before mirroring, since the mirror uses the final width.
    result.right = std::min(result.right, 8192);
    result.bottom = std::min(result.bottom, 8192);
    // Vertical text runs from right to left. In a width of 200, a word from 110 to 130 moves to 70
    // to 90.
    if (vertical) {
      for (int k = 0; k < n; ++k) {
        QVTextWord *w = GetWord(k);
        UCRect r = w->GetDrawRect();
        const int left = result.Width() - r.right, right = result.Width() - r.left;
        r.left = left;
        r.right = right;
        w->SetDrawRect(r);
      }
    }
    // Line alignment along the line direction.
    if (m_style & (QVTEXT_CENTER | QVTEXT_END)) {
      for (int k = 0; k < n; ++k) {
        QVTextWord *w = GetWord(k);
        const UCRect &lr = lineRects[static_cast<size_t>(wordLine[static_cast<size_t>(k)])];
        // Lines shift by what they lack of the longest line: 60 against 100 moves 20 when centred
        // and 40 when set to the end.
        const int extent = vertical ? lr.Height() : lr.Width();
        int shift = 0;
        if (m_style & QVTEXT_CENTER) shift += (arrangeAlong - extent) / 2;
        if (m_style & QVTEXT_END) shift += arrangeAlong - extent;
        UCRect r = w->GetDrawRect();
        if (vertical)
          r.OffsetRect(0, shift);
        else
          r.OffsetRect(shift, 0);
        w->SetDrawRect(r);
      }
    }
    // Ruby reaching before the text's start moves every word.
    UCRect all;
    bool any = false;
    // Runs after alignment because each ruby is placed from the final rectangles of its first and
    // last base words.
    for (int r = 0; r < GetRubiCount(); ++r) {
      QVTextRubi *rubi = GetRubi(r);
      if (!rubi->IsValid()) continue;
      int from = 0, to = 0;
      GetRubiBaseWords(rubi, from, to);
      const QVTextWord *a = GetWord(from), *b = GetWord(to);
      if (!a || !b) continue;
      UCRect base = a->GetDrawRect() | b->GetDrawRect();
      HFONT font = CreateRubiFont(rubi, vertical);
      if (font) gdi->PushFont(font);
      rubi->Draw(gdi, base, m_resolution, vertical, 1, 0, 0);
      if (font) {
        gdi->PopFont();
        DeleteObject(font);
      }
      if (!any)
        all = base;
      else
        all.UnionRect(&base);
      any = true;
    }
    if (any && !all.IsRectEmpty()) {
      if (vertical) {
        // If the union starts at -6, every word moves by 6 and the size grows by the same amount.
        // The axis across the line needs no shift, as ruby room was added there line by line.
        const int move = all.top < 0 ? -all.top : 0;
        for (int k = 0; move && k < n; ++k) {
          UCRect r = GetWord(k)->GetDrawRect();
          r.OffsetRect(0, move);
          GetWord(k)->SetDrawRect(r);
        }
        result.bottom = std::max(result.bottom, all.bottom) + move;
      } else {
        const int move = all.left < 0 ? -all.left : 0;
        for (int k = 0; move && k < n; ++k) {
          UCRect r = GetWord(k)->GetDrawRect();
          r.OffsetRect(move, 0);
          GetWord(k)->SetDrawRect(r);
        }
        result.right = std::max(result.right, all.right) + move;
      }
    }
    out = result;
    return 1;
  } catch (const std::bad_alloc &) {
    return 0;
  }
}

// Joins the rectangles left by the last drawing, not those of the layout, for the line that holds
// the word. A break counts to the line it ends. A word that is not in this text gives a default
// rectangle.
UCRect QVText::GetLineSize(const QVTextWord *word) const {
  int at = -1;
  for (int i = 0; i < GetWordCount(); ++i)
    if (GetWord(i) == word) at = i;
  UCRect out;
  if (at < 0) return out;
  int first = at;
  while (first > 0 && !GetWord(first - 1)->IsReturnCode()) --first;
  bool any = false;
  for (int i = first; i < GetWordCount(); ++i) {
    const UCRect &r = GetWord(i)->GetDrawedRect();
    // Words without a drawn rectangle are skipped, so that their empty ones do not stretch the
    // union toward the origin.
    if (!r.IsRectEmpty()) {
      if (!any)
        out = r;
      else
        out.UnionRect(&r);
      any = true;
    }
    if (GetWord(i)->IsReturnCode()) break;
  }
  return out;
}

// Switches narrowing off for each kind of mark that occurs as a word of its own. As pairs share a
// bit, an opening parenthesis alone clears 0x200 and the closing one keeps its full width too.
void QVText::AdjustWordSize() {
  InitAlignCharactor();
  for (int i = 0; i < GetWordCount(); ++i) {
    const char16_t *text = GetWord(i)->GetText().GetStr();
    if (!text || !text[0]) continue;
    uint32_t bit = 0;
    for (const MarkRule &rule : kRules)
      if (sameText(text, s_marks[rule.mark])) {
        bit = rule.bit;
        break;
      }
    // Colon and semicolon are missing from kRules, so their bits are looked up here. A word that
    // is no mark leaves bit at 0 and m_option unchanged.
    if (!bit && sameText(text, s_marks[kColon])) bit = 0x20;
    if (!bit && sameText(text, s_marks[kSemicolon])) bit = 0x40;
    m_option &= ~bit;
  }
}
