// Applying a text style to a range of a text block, and testing a range against one.
#include <vector>

#include "core/documents/qvmain.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextstyle.h"

namespace {

// Without a main object the code counts as 0, so the rule applies. Code 2, like any code not
// listed, turns off the digit treatment in both functions below.
bool thirdsApply() {
  const QVMain *main = QVMain::GetMain();
  const int code = main ? main->m_localeCode : 0;
  return code == 0 || code == 1 || code == 3 || code == 4;
}

uint16_t classOf(const QVTextWord &w) { return QVText::GetStringClassification(w.GetText().GetStr()); }

// A leading space disqualifies a word, so half-width words on either side of one form separate
// runs, and each must reach the minimum length alone.
bool inSpecialRun(const QVTextWord &w) {
  return (classOf(w) & QVTEXTCLASS_HALF) && !(w.GetText().GetLength() > 0 && w.GetText().GetAt(0) == u' ');
}

bool inDigitRun(const QVTextWord &w) { return (classOf(w) & QVTEXTCLASS_NUMBER) != 0; }

// The runs of words in first..last that pass the test and hold at least least words, as [start, end).
template <class Test>
std::vector<std::pair<int, int>> runs(const QVText &t, int first, int last, int least, Test &&test) {
  // start is -1 while no run is open. If words 2, 3 and 4 pass and 5 fails, the check at 5 finds 5
  // - 2 = 3 words and stores (2, 5); with least at 4 the run is dropped.
  std::vector<std::pair<int, int>> out;
  int start = -1;
  for (int i = first; i <= last && i < t.GetWordCount(); ++i) {
    if (test(*t.GetWord(i))) {
      if (start < 0) start = i;
      continue;
    }
    if (start >= 0 && i - start >= least) out.emplace_back(start, i);
    start = -1;
  }
  // A run still open at the range's end runs through its last word.
  if (start >= 0 && last + 1 - start >= least) out.emplace_back(start, last + 1);
  return out;
}

// 9 points at 60 percent give 5.4; with percent mode off the class size is used unchanged. Refresh
// and check both call this, so they work from the same double.
double thirdSize(const QVTextStyle &s) {
  return s.IsFontPercent() ? s.GetPercentFontSize() * s.Get1_3NumberFontPercent() / 100 : s.Get1_3NumberFontSize();
}

// Both ends are inclusive. The last clause is for a ruby wholly inside the range: for words 0 to 9
// and a ruby on 3 to 5, neither end of the range falls in the ruby, yet it counts.
bool overlaps(const QVTextRubi &r, int first, int last) {
  const int a = r.GetWordStart(), b = r.GetWordEnd();
  return (first >= a && first <= b) || (last >= a && last <= b) || (a >= first && b <= last);
}

// By lines, spacing is limited to the lines from the first word's to the last word's; otherwise
// the whole block is covered, whatever the range of words.
void lineRange(const QVText &t, int byLines, int first, int last, int &from, int &to) {
  if (byLines) {
    from = t.GetWordLine(first);
    to = t.GetWordLine(last);
  } else {
    from = 0;
    to = t.GetLineCount() - 1;
  }
}

void lineSpacing(const QVText &t, const QVTextStyle &s, int line, double &gap, double &percent) {
  if (line == 0) {
    gap = 0;
    percent = 100.0;
  } else if (t.IsExistenceRubiLine(line)) {
    gap = s.GetRubiLineGap();
    percent = s.GetRubiLinePercent();
  } else {
    gap = s.GetLineGap();
    percent = s.GetLinePercent();
  }
}

constexpr uint32_t kRubiOwnGap = 0x8, kRubiHalf = 0x100;

}  // namespace

// first and last are inclusive. Order matters: SetStyleData sets each word by its class, then the
// special flag is settled, then digit runs overwrite font and size; run earlier, the digit step
// would be undone. An empty text returns 0, yet its option word and edge have already been set.
int QVText::RefreshFromStyle(const QVTextStyle &style, int byLines, int first, int last) {
  m_option = style.GetOption();
  if (style.GetStyle() & QVTEXT_EDGE) {
    m_style |= QVTEXT_EDGE;
    m_edgeWidth = style.GetEdgeWidth();
  } else {
    m_style &= ~QVTEXT_EDGE;
  }
  const int n = GetWordCount();
  if (n == 0) return 0;
  for (int i = first; i <= last && i < n; ++i) {
    QVTextWord *w = GetWord(i);
    style.SetStyleData(*w);
    if (!style.IsAutoSpecialWord()) w->ModifyStyle(QVTEXTWORD_SPECIAL, 0);
  }
  if (style.IsAutoSpecialWord())
    for (auto [a, b] : runs(*this, first, last, style.GetATCYKuminumSize(), inSpecialRun))
      for (int i = a; i < b; ++i) GetWord(i)->ModifyStyle(0, QVTEXTWORD_SPECIAL);
  // Needs three digit words in a row: 1, 2 keep their class settings, while 1, 2, 3 get the third
  // size and font.
  if (thirdsApply() && style.IsAuto1_3Size())
    for (auto [a, b] : runs(*this, first, last, 3, inDigitRun))
      for (int i = a; i < b; ++i) {
        QVTextWord *w = GetWord(i);
        w->SetFontSize(thirdSize(style));
        w->SetFontName(style.Get1_3NumberFontName());
        w->ModifyStyle(0, QVTEXTWORD_SPECIAL);
      }
  for (int k = 0; k < GetRubiCount(); ++k) {
    QVTextRubi *r = GetRubi(k);
    if (!overlaps(*r, first, last)) continue;
    r->SetFontName(style.GetRubiFontName());
    r->SetFontSize(style.GetRubiFontSize());
    // Replaces the whole style word, so the half-size bit has to be settled after it.
    r->SetStyle(style.GetRubiStyle());
    r->SetDistance(style.GetDistance());
    r->SetOffset(style.GetOffset());
    if (style.GetRubiStyle() & kRubiOwnGap) r->SetWordGap(style.GetWordGap());
    r->ModifyStyle(style.IsHalfSizeRubiFont() ? 0 : kRubiHalf, style.IsHalfSizeRubiFont() ? kRubiHalf : 0);
  }
  int from = 0, to = 0;
  lineRange(*this, byLines, first, last, from, to);
  for (int l = from; l <= to && l < QVTEXT_MAX_LINES; ++l) {
    double gap = 0, percent = 0;
    lineSpacing(*this, style, l, gap, percent);
    m_lineGap[l] = gap;
    m_linePercent[l] = percent;
  }
  SetStyleName(style.GetName());
  return 1;
}

// Changes nothing and stops at the first difference. An empty text matches once the option word
// and edge agree. The edge width counts only if the edge is on.
int QVText::CheckFromStyle(const QVTextStyle &style, int byLines, int first, int last) const {
  if (m_option != style.GetOption()) return 0;
  const bool edge = (style.GetStyle() & QVTEXT_EDGE) != 0;
  if (edge != ((m_style & QVTEXT_EDGE) != 0)) return 0;
  if (edge && m_edgeWidth != style.GetEdgeWidth()) return 0;
  const int n = GetWordCount();
  if (n == 0) return 1;
  for (int i = first; i <= last && i < n; ++i) {
    const QVTextWord *w = GetWord(i);
    if (!style.CheckStyleData(*w)) return 0;
    if (!style.IsAutoSpecialWord() && (w->GetStyle() & QVTEXTWORD_SPECIAL)) return 0;
  }
  if (style.IsAutoSpecialWord())
    for (auto [a, b] : runs(*this, first, last, style.GetATCYKuminumSize(), inSpecialRun))
      for (int i = a; i < b; ++i)
        if (!(GetWord(i)->GetStyle() & QVTEXTWORD_SPECIAL)) return 0;
  if (thirdsApply() && style.IsAuto1_3Size())
    for (auto [a, b] : runs(*this, first, last, 3, inDigitRun))
      for (int i = a; i < b; ++i) {
        const QVTextWord *w = GetWord(i);
        if (w->GetFontSize() != thirdSize(style) || w->GetFontName() != style.Get1_3NumberFontName() ||
            !(w->GetStyle() & QVTEXTWORD_SPECIAL))
          return 0;
      }
  for (int k = 0; k < GetRubiCount(); ++k) {
    const QVTextRubi *r = GetRubi(k);
    if (!overlaps(*r, first, last)) continue;
    if (r->GetFontName() != style.GetRubiFontName() || r->GetFontSize() != style.GetRubiFontSize() ||
        r->GetStyle() != style.GetRubiStyle() || r->GetDistance() != style.GetDistance() ||
        r->GetOffset() != style.GetOffset())
      return 0;
    if ((r->GetStyle() & kRubiOwnGap) && r->GetWordGap() != style.GetWordGap()) return 0;
    if (((r->GetStyle() & kRubiHalf) != 0) != (style.IsHalfSizeRubiFont() != 0)) return 0;
  }
  int from = 0, to = 0;
  lineRange(*this, byLines, first, last, from, to);
  for (int l = from; l <= to && l < QVTEXT_MAX_LINES; ++l) {
    double gap = 0, percent = 0;
    lineSpacing(*this, style, l, gap, percent);
    if (m_lineGap[l] != gap || m_linePercent[l] != percent) return 0;
  }
  return 1;
}

// Line breaks are left out: sizes 9 and 12 with a break between give 10.5. Without countable words
// the result is 0.
void QVText::GetAverageFontSize(double &out) const {
  double sum = 0;
  int count = 0;
  for (int i = 0; i < GetWordCount(); ++i) {
    if (GetWord(i)->IsReturnCode()) continue;
    sum += GetWord(i)->GetFontSize();
    ++count;
  }
  out = count ? sum / count : 0;
}

// Undoes the class percent to get back to the base size: a 4.5 point kana word at 50 percent
// counts as 9. A word in none of the listed classes adds to neither the sum nor the count.
void QVText::GetAverageFontSize(double &out, const QVTextStyle &style) const {
  if (style.IsFontPercent() == 0) return GetAverageFontSize(out);
  const struct {
    uint16_t bit;
    double percent;
  } classes[] = {
      {QVTEXTCLASS_KANA, style.GetKanaFontPercent()},
      {QVTEXTCLASS_KANJI, style.GetKanjiFontPercent()},
      {QVTEXTCLASS_GAIJI, style.GetGaijiFontPercent()},
      {QVTEXTCLASS_SYMBOL, style.GetKigouFontPercent()},
      {QVTEXTCLASS_NUMBER, style.GetHalfNumberFontPercent()},
      {QVTEXTCLASS_ALPHABET, style.GetAlphabetFontPercent()},
      {QVTEXTCLASS_PUNCTUATION, style.GetFullPunctuationFontPercent()},
  };
  double sum = 0;
  int count = 0;
  for (int i = 0; i < GetWordCount(); ++i) {
    const QVTextWord *w = GetWord(i);
    if (w->IsReturnCode()) continue;
    const uint16_t c = classOf(*w);
    // The first matching bit wins and ends the search, so table order decides for a word with
    // several.
    for (const auto &k : classes) {
      if (!(c & k.bit)) continue;
      // A zero percent cannot scale back; the plain size stands.
      sum += style.IsFontPercent() == 1 && k.percent != 0 ? w->GetFontSize() * 100 / k.percent : w->GetFontSize();
      ++count;
      break;
    }
  }
  out = count ? sum / count : sum;
}
