// The editing operations of a text block: caret, selection, words, ruby and whole-text replacement.
#include <algorithm>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "core/documents/qvmain.h"
#include "core/text/qvtext.h"
#include "platform/ulw/ultext.h"

namespace {

// Edits a text block held as a list of words, where a line break is a word of its own and
// SetString makes one word for each character. Caret and selection are word indices: the caret
// stands before the word it names, and an active selection includes its last word. Moves between
// lines look up the rectangles left by the last drawing. Adding and deleting words also shifts the
// per-line gap and pitch tables and the word ranges of the ruby, so these must change together.
// Whole-text replacement builds a new block, carries formats and ruby over to it and then assigns
// it.
bool isBreakAt(const char16_t *t, int i) { return t[i] == u'\r' || t[i] == u'\n'; }

// The break's length in units: "\r\n" counts as one break.
int breakLength(const char16_t *t, int i) { return t[i] == u'\r' && t[i + 1] == u'\n' ? 2 : 1; }

// For "a\r\nb\n" the result is 2. SetString compares this count with the line limit before it
// touches the old text.
int countBreaks(const char16_t *t) {
  int breaks = 0;
  for (int i = 0; t[i];) {
    if (isBreakAt(t, i)) {
      ++breaks;
      // Looking one unit ahead stays inside the string, since the unit at i is not the terminator.
      i += breakLength(t, i);
    } else {
      ++i;
    }
  }
  return breaks;
}

// Copies the format but not the text. The target keeps its own return mark, so a character cannot
// turn into a break or a break into a character.
void takeFormat(QVTextWord &to, const QVTextWord &from) {
  const uint32_t keep = to.GetStyle() & QVTEXTWORD_RETURN;
  to.SetStyle((from.GetStyle() & ~QVTEXTWORD_RETURN) | keep);
  to.SetFontName(from.GetFontName());
  to.SetUseUnknownFont(from.IsUseUnknownFont());
  to.SetFontSize(from.GetFontSize());
  to.SetWordGap(from.GetWordGap());
}

int clip(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

}  // namespace

// Deleting words does not move m_caret, so it may lie beyond the end and is limited on reading.
int QVText::GetCaretIndex() const { return std::min(m_caret, GetWordCount()); }

// Also collapses the selection onto the caret and switches it off. Whoever wants to extend a
// selection must read it before this call and set it again afterwards.
void QVText::SetCaretIndex(int index) {
  m_caret = clip(index, 0, GetWordCount());
  m_selStart = m_selEnd = m_caret;
  m_selActive = 0;
  m_blinkCaret = 0;
}

// Limits both ends to the present word count, as words may have gone since the selection was set.
// The return value tells whether the selection is active; without one the ends may still be equal
// to the caret.
int QVText::GetEditSelection(int &start, int &end) const {
  const int n = GetWordCount();
  start = clip(m_selStart, 0, n);
  end = clip(m_selEnd, 0, n);
  if (start > end) start = end;
  return m_selActive;
}

// Takes the ends in either order, so 5 and 2 select 2 to 5. The caret stays where it is.
void QVText::SetEditSelection(int a, int b) {
  const int n = GetWordCount();
  if (a > b) std::swap(a, b);
  m_selStart = clip(a, 0, n);
  m_selEnd = clip(b, 0, n);
  m_selActive = 1;
}

void QVText::ClearEditSelection() { m_selStart = m_selEnd = m_selActive = 0; }

int QVText::GetCaretLine() const { return GetWordLine(m_caret); }

// Selects the caret's line with its closing break, or up to the last word when no break follows.
// In "ab\r\ncd" the break is word 2, so a caret at 1 selects 0 to 2.
void QVText::SetLineSelection() {
  const int n = GetWordCount();
  const int c = std::min(m_caret, n);
  int start = 0;
  for (int j = c - 1; j >= 0; --j) {
    if (GetWord(j)->IsReturnCode()) {
      start = j == 0 ? 0 : j + 1;
      break;
    }
  }
  int end = n - 1;
  for (int j = std::max(c - 1, 0); j < n; ++j) {
    if (GetWord(j)->IsReturnCode()) {
      end = j;
      break;
    }
  }
  // A range of fewer than two words leaves the selection as it was.
  if (start < end) {
    m_selStart = clip(start, 0, n);
    m_selEnd = clip(end, 0, n);
    m_selActive = 1;
  }
}

// The search starts before the caret, so a caret right after a break is already at the head and
// stays.
int QVText::MoveCaretLineHead() const {
  for (int j = GetCaretIndex() - 1; j >= 0; --j)
    if (GetWord(j)->IsReturnCode()) return j + 1;
  return 0;
}

int QVText::MoveCaretLineFoot() const {
  const int n = GetWordCount();
  for (int j = GetCaretIndex() + 1; j < n; ++j)
    if (GetWord(j)->IsReturnCode()) return j + 1;
  return n;
}

// Walks from k in direction d over words of the same class, stopping at a break or an end of the
// text. Backwards it returns the first word of that stretch, forwards the first word after it.
int QVText::FindDiffClass(int k, int d) const {
  const int n = GetWordCount();
  // MoveCaretNextWord can pass k equal to the word count when the caret is before the last word;
  // such a k comes back unchanged, as does a break.
  if (k + d < 0 || k + d >= n || k < 0 || k >= n || GetWord(k)->IsReturnCode()) return k;
  const uint16_t cls = GetStringClassification(GetWord(k)->GetText().GetStr());
  int j = k + d;
  while (j >= 0 && j < n && !GetWord(j)->IsReturnCode() &&
         GetStringClassification(GetWord(j)->GetText().GetStr()) == cls)
    j += d;
  return d < 0 ? j + 1 : j;
}

int QVText::MoveCaretPrevWord(int byClass) const {
  const int c = GetCaretIndex();
  if (c == 0) return 0;
  return byClass ? FindDiffClass(c - 1, -1) : c - 1;
}

int QVText::MoveCaretNextWord(int byClass) const {
  const int c = GetCaretIndex(), n = GetWordCount();
  if (c == n) return n;
  return byClass ? FindDiffClass(c + 1, +1) : c + 1;
}

// Keeps the caret's place along the line by comparing drawn rectangles, so the text must have been
// drawn since its last change.
int QVText::MoveCaretNextLine() const {
  const int n = GetWordCount(), c = GetCaretIndex();
  if (n == 0) return c;
  const bool vertical = IsVertical();
  const UCRect ref = GetWord(c < n ? c : n - 1)->GetDrawedRect();
  // A word that was never drawn has no place to compare, and the caret stays.
  if (ref.Width() == 0 && ref.Height() == 0) return c;
  // At the end of the text there is no word under the caret, so the far edge of the last word
  // stands for its place.
  const int a = c < n ? (vertical ? ref.top : ref.left) : (vertical ? ref.bottom : ref.right);
  int brk = -1;
  for (int j = c; j < n; ++j)
    if (GetWord(j)->IsReturnCode()) {
      brk = j;
      break;
    }
  if (brk < 0) return c;
  const int first = brk + 1;
  int last = n - 1;
  for (int j = first; j < n; ++j)
    if (GetWord(j)->IsReturnCode()) {
      last = j - 1;
      break;
    }
  // An empty next line has one caret place, before its own break or at the end of the text.
  if (last < first) return first;
  for (int j = first; j <= last; ++j) {
    const UCRect &r = GetWord(j)->GetDrawedRect();
    if (r.IsRectEmpty()) continue;
    const int s = vertical ? r.top : r.left, e = vertical ? r.bottom : r.right;
    // The nearer edge wins: in a word from 10 to 20, a place of 14 goes before it and 15 goes
    // after it.
    if (a >= s && a < e) return a - s < e - a ? j : j + 1;
  }
  const UCRect &lr = GetWord(last)->GetDrawedRect();
  return a >= (vertical ? lr.bottom : lr.right) ? last + 1 : first;
}

// Looks back for two breaks: the nearest closes the line above, and the second, if there is one,
// closes the line before that. Without any break the caret goes to the start of the text.
int QVText::MoveCaretPrevLine() const {
  const int n = GetWordCount(), c = GetCaretIndex();
  if (n == 0) return c;
  const bool vertical = IsVertical();
  const UCRect ref = GetWord(c < n ? c : n - 1)->GetDrawedRect();
  if (ref.Width() == 0 && ref.Height() == 0) return c;
  const int a = c < n ? (vertical ? ref.top : ref.left) : (vertical ? ref.bottom : ref.right);
  int nearest = -1, second = -1;
  for (int j = c - 1; j >= 0; --j)
    if (GetWord(j)->IsReturnCode()) {
      if (nearest < 0) {
        nearest = j;
      } else {
        second = j;
        break;
      }
    }
  if (nearest < 0) return 0;
  const int first = second + 1, last = nearest - 1;
  if (last < first) return first;
  for (int j = first; j <= last; ++j) {
    const UCRect &r = GetWord(j)->GetDrawedRect();
    if (r.IsRectEmpty()) continue;
    // The last word is taken one pixel longer, so that a place exactly on its far edge still lands
    // behind it.
    const int s = vertical ? r.top : r.left, e = (vertical ? r.bottom : r.right) + (j == last ? 1 : 0);
    if (a >= s && a < e) return a - s < e - a ? j : j + 1;
  }
  const UCRect &fr = GetWord(first)->GetDrawedRect();
  const UCRect &lr = GetWord(last)->GetDrawedRect();
  if (a < (vertical ? fr.top : fr.left)) return std::max(first - 1, 0);
  if (a < (vertical ? lr.bottom : lr.right) || lr.IsRectNull()) return first;
  return last + 1;
}

// In vertical text a line runs downwards and the next one lies to its left, so the arrow pairs
// swap roles: 40 steps by word and 37 goes to the next line.
void QVText::MoveCaret(int key, int extend, int byClass) {
  const bool vertical = IsVertical();
  const int c = GetCaretIndex();
  int b = c;
  switch (key) {
    // With Control, Home and End go to the whole text's ends, as in any editor.
    case 35:
      b = byClass ? GetWordCount() : MoveCaretLineFoot();
      break;
    case 36:
      b = byClass ? 0 : MoveCaretLineHead();
      break;
    case 37:
      b = vertical ? MoveCaretNextLine() : MoveCaretPrevWord(byClass);
      break;
    case 38:
      b = vertical ? MoveCaretPrevWord(byClass) : MoveCaretPrevLine();
      break;
    case 39:
      b = vertical ? MoveCaretPrevLine() : MoveCaretNextWord(byClass);
      break;
    case 40:
      b = vertical ? MoveCaretNextWord(byClass) : MoveCaretNextLine();
      break;
    default:
      break;
  }
  // A key that cannot move still drops the selection, unless it was meant to extend it.
  if (b == c) {
    if (!extend) SetCaretIndex(c);
    return;
  }
  int s = 0, e = 0;
  // The old ends are read here because SetCaretIndex below overwrites them.
  const int active = GetEditSelection(s, e);
  SetCaretIndex(b);
  if (extend != 1) return;
  // A caret at the start of a selection has its other end after the selection's last word, one after its
  // last word has it at the start; a move past that end turns the selection over to the other side.
  if (c == s && c != e) {
    if (active && e < b) {
      if (b > e + 1) SetEditSelection(e + 1, b - 1);
      return;
    }
    // An inactive selection has its end on the caret, not on a selected word, so it is brought
    // back by one.
    if (!active) --e;
    SetEditSelection(b, e);
  } else if (c == s && c == e) {
    if (b >= c) {
      if (!active)
        SetEditSelection(s, b - 1);
      else if (b > c + 1)
        SetEditSelection(c + 1, b - 1);
    } else {
      if (!active) --e;
      SetEditSelection(b, e);
    }
  } else if (c == e + 1 && b < s) {
    SetEditSelection(b, s - 1);
  } else if (c == e + 1 && b - 1 >= 0 && !(b - 1 < s && s >= b)) {
    SetEditSelection(s, b - 1 >= s ? b - 1 : b);
  }
}

// Inserts copies of the words, at the end for a negative position. Returns 0 without changing
// anything when there are no words or their breaks would exceed the line limit. The caret is not
// moved.
int QVText::AddWord(const QVTextWord *words, int count, int position) {
  if (!words || count <= 0) return 0;
  int k = 0;
  for (int i = 0; i < count; ++i)
    if (words[i].IsReturnCode()) ++k;
  if (GetLineCount() + k > QVTEXT_MAX_LINES) return 0;
  const int n = GetWordCount();
  const int p = position < 0 ? n : position;
  // The line has to be found before the new breaks are in the list.
  const int line = GetWordLine(p);
  std::vector<QVTextWord *> made;
  // All copies exist before the first is inserted, so a failed allocation leaves the text as it
  // was.
  try {
    for (int i = 0; i < count; ++i) made.push_back(new QVTextWord(words[i]));
  } catch (...) {
    for (QVTextWord *w : made) delete w;
    throw;
  }
  for (int i = 0; i < count; ++i) m_words.InsertAt(p + i, made[static_cast<size_t>(i)]);
  if (k > 0) {
    const int lastLine = GetLineCount() - 1;
    for (int l = std::min(lastLine, QVTEXT_MAX_LINES - 1); l > line; --l) {
      if (l <= line + k) {
        m_lineGap[l] = 0;
        m_linePercent[l] = 100.0;
      } else {
        m_lineGap[l] = m_lineGap[l - k];
        m_linePercent[l] = m_linePercent[l - k];
      }
    }
  }
  for (int i = 0; i < GetRubiCount(); ++i) {
    QVTextRubi *r = GetRubi(i);
    // Ruby behind the position moves as a whole; ruby around it grows over the new words. Two
    // words inserted at 3 turn a range of 2 to 4 into 2 to 6.
    if (r->GetWordStart() >= p) r->SetWordStart(r->GetWordStart() + count);
    if (r->GetWordEnd() >= p) r->SetWordEnd(r->GetWordEnd() + count);
  }
  return 1;
}

// A negative position means the last count words. A range that does not fit into the text is
// ignored as a whole.
void QVText::DeleteWord(int count, int position) {
  const int n = GetWordCount();
  if (count <= 0) return;
  const int p = position < 0 ? n - count : position;
  if (p < 0 || p + count > n) return;
  // Line number and line count are taken while the breaks are still there; the table shift below
  // needs the old values.
  const int line = GetWordLine(p);
  const int lines = GetLineCount();
  int k = 0;
  for (int i = 0; i < count; ++i) {
    // The index stays at p, because each removal brings the next word there.
    QVTextWord *w = GetWord(p);
    if (w->IsReturnCode()) ++k;
    delete w;
    m_words.RemoveAt(p);
  }
  for (int i = line + k; k > 0 && i < std::min(lines, QVTEXT_MAX_LINES); ++i) {
    const int t = i - k;
    const auto move = [&](double *table, double none) {
      const double v = table[i];
      if (v != none || t == 0)
        table[t] = v;
      else if (t >= 2)
        table[t] = table[t - 1];
    };
    move(m_lineGap, 0);
    move(m_linePercent, 100.0);
  }
  // Goes backwards because entries are removed on the way. Ruby whose first word is deleted goes
  // with it.
  for (int i = GetRubiCount() - 1; i >= 0; --i) {
    QVTextRubi *r = GetRubi(i);
    if (r->GetWordStart() >= p && r->GetWordStart() < p + count) {
      delete r;
      m_rubi.RemoveAt(i);
      continue;
    }
    if (r->GetWordStart() >= p) r->SetWordStart(r->GetWordStart() - count);
    if (r->GetWordEnd() >= p) r->SetWordEnd(r->GetWordEnd() - count);
  }
}

// The block stores its own copy, which DeleteRubi frees.
void QVText::AddRubi(const QVTextRubi &rubi) { m_rubi.Add(new QVTextRubi(rubi)); }

// A negative index means the last ruby. On an empty list it stays negative and nothing happens.
void QVText::DeleteRubi(int index) {
  const int i = index < 0 ? GetRubiCount() - 1 : index;
  if (i < 0 || i >= GetRubiCount()) return;
  delete GetRubi(i);
  m_rubi.RemoveAt(i);
}

// Orders the ruby by first word, in place. Equal starts do not keep their order, since the later
// one wins each search: A, B, C with the same start become C, A, B.
void QVText::SortRubi() {
  const int count = GetRubiCount();
  if (count < 2) return;
  for (int pos = 0; pos < count; ++pos) {
    int best = pos;
    for (int j = pos; j < count; ++j)
      if (GetRubi(j)->GetWordStart() <= GetRubi(best)->GetWordStart()) best = j;
    QVTextRubi *a = GetRubi(pos);
    m_rubi.SetAt(pos, GetRubi(best));
    m_rubi.SetAt(best, a);
  }
}

// The ruby takes the face of its first base word at half the size. If that index has no word, the
// ruby keeps the font it was constructed with.
void QVText::AddRubiSub(const UCWideString &text, int first, int last) {
  QVTextRubi r;
  r.SetText(text);
  r.SetWordStart(first);
  r.SetWordEnd(last);
  r.SetStyle(QVTEXTRUBI_SPREAD | QVTEXTRUBI_CENTER);
  if (const QVTextWord *w = GetWord(first)) {
    r.SetFontName(w->GetFontName());
    r.SetUseUnknownFont(w->IsUseUnknownFont());
    r.SetFontSize(w->GetFontSize() / 2);
  }
  AddRubi(r);
}

// Splits one reading over the kanji in a range, using the other words between them as landmarks.
// For words K a L, where K and L are kanji, the reading "xayz" gives "x" to K and "yz" to L.
void QVText::AddRubi(const UCWideString &reading, int first, int last) {
  const int n = GetWordCount();
  std::u16string rest(reading.GetStr(), static_cast<size_t>(reading.GetLength()));
  const int l = std::min(last, n - 1);
  int i = std::max(first, 0);
  const auto ruby = [&](size_t count, int a, int b) {
    AddRubiSub(UCWideString(rest.substr(0, count).c_str()), a, b);
  };
  while (i <= l) {
    if (!IsKanji(GetWord(i))) {
      // A word that is not kanji stands for itself in the reading and uses up one unit of it. With
      // one unit or less left, nothing would remain for later kanji.
      if (rest.size() <= 1) return;
      rest.erase(0, 1);
      ++i;
      continue;
    }
    int m = i;
    while (m + 1 <= l && IsKanji(GetWord(m + 1))) ++m;
    // The last kanji run of the range takes all that is left.
    if (m == l) {
      ruby(rest.size(), i, m);
      return;
    }
    std::u16string after;
    int j = m + 1;
    for (; j <= l && !IsKanji(GetWord(j)); ++j) {
      const UCWideString &t = GetWord(j)->GetText();
      after.append(t.GetStr(), static_cast<size_t>(t.GetLength()));
    }
    // Two or more units between the kanji runs are a more reliable landmark than one, so they are
    // tried first. If the reading does not contain them, only the first following word is looked
    // for.
    if (after.size() >= 2) {
      const size_t at = rest.find(after);
      if (at != std::u16string::npos) {
        ruby(at, i, m);
        rest.erase(0, at);
        if (rest.empty()) return;
        i = m + 1;
        continue;
      }
      const UCWideString &t = GetWord(m + 1)->GetText();
      after.assign(t.GetStr(), static_cast<size_t>(t.GetLength()));
    }
    if (after.size() == 1) {
      // Each kanji is given at least one unit of reading, so the search skips as many units as the
      // run has words.
      const size_t from = static_cast<size_t>(m - i + 1);
      size_t at = std::u16string::npos;
      if (m + 1 == l) {
        // If the landmark ends the range, its last occurrence counts: for K a with "xaa", K gets
        // "xa" and not "x".
        for (size_t p = rest.size(); p-- > from;)
          if (rest[p] == after[0]) {
            at = p;
            break;
          }
      } else if (from <= rest.size()) {
        at = rest.find(after[0], from);
      }
      if (at == std::u16string::npos) {
        ruby(rest.size(), i, m);
        return;
      }
      ruby(at, i, m);
      // The landmark itself stays in the rest; the branch for other words removes it in the next
      // round.
      rest.erase(0, at);
      if (rest.empty()) return;
    }
    i = m + 1;
  }
}

int QVText::SetString(const char16_t *text) {
  const char16_t *t = text ? text : u"";
  // Checked before Destroy, so a text with too many lines returns 0 and leaves the old one in
  // place. It also keeps the line index below within the tables.
  if (countBreaks(t) + 1 > QVTEXT_MAX_LINES) return 0;
  Destroy();
  const UCString face = GetDefaultFontName();
  const double size = QVMain::GetDefaultFontSize();
  int line = 0;
  for (int i = 0; t[i];) {
    auto w = std::make_unique<QVTextWord>();
    if (isBreakAt(t, i)) {
      // A break gets neither text nor font here, which is why drawing gives it a rectangle of one
      // pixel.
      w->SetStyle(QVTEXTWORD_RETURN);
      i += breakLength(t, i);
      // As appending the break would: its new line starts without gap, at full pitch.
      ++line;
      m_lineGap[line] = 0;
      m_linePercent[line] = 100.0;
    } else {
      const char16_t one[2] = {t[i], 0};
      w->SetText(UCWideString(one));
      w->SetFontSize(size);
      w->SetFontName(face);
      ++i;
    }
    m_words.Add(w.release());
  }
  return 1;
}

int QVText::SetString(const char *text) {
  const char *t = text ? text : "";
  // One word per character: a double-byte character converts alone.
  UCWideString wide;
  const int n = static_cast<int>(std::strlen(t));
  for (int i = 0; i < n;) {
    // A leading byte at the very end has no partner and is converted alone.
    const int bytes = ulIsDoubleByteCheckEx(t, i) == 1 && i + 1 < n ? 2 : 1;
    const UCWideString part = qvTextToWide(t + i, bytes);
    // A character that does not convert is replaced by a middle dot, so it still has a word of its
    // own.
    if (part.IsEmpty())
      wide += u"\u30FB";
    else
      wide += part.GetAt(0);
    i += bytes;
  }
  return SetString(wide.GetStr());
}

// Breaks are left out, because setting the style would erase their return mark. A null font leaves
// the size alone too, and the style comes as a pointer so that 0 can be set.
void QVText::ApplyToWords(const char *font, double size, const uint32_t *style) {
  for (int i = 0; i < GetWordCount(); ++i) {
    QVTextWord *w = GetWord(i);
    if (w->IsReturnCode()) continue;
    if (style) w->SetStyle(*style);
    if (font) {
      w->SetFontName(font);
      w->SetFontSize(size);
    }
  }
}

int QVText::SetString(const char *text, uint32_t style) {
  if (!SetString(text)) return 0;
  ApplyToWords(nullptr, 0, &style);
  return 1;
}

int QVText::SetString(const char16_t *text, uint32_t style) {
  if (!SetString(text)) return 0;
  ApplyToWords(nullptr, 0, &style);
  return 1;
}

int QVText::SetString(const char *text, const char *font, double size) {
  if (!SetString(text)) return 0;
  ApplyToWords(font, size, nullptr);
  return 1;
}

int QVText::SetString(const char16_t *text, const char *font, double size) {
  if (!SetString(text)) return 0;
  ApplyToWords(font, size, nullptr);
  return 1;
}

int QVText::SetString(const char *text, const char *font, double size, uint32_t style) {
  if (!SetString(text)) return 0;
  ApplyToWords(font, size, &style);
  return 1;
}

int QVText::SetString(const char16_t *text, const char *font, double size, uint32_t style) {
  if (!SetString(text)) return 0;
  ApplyToWords(font, size, &style);
  return 1;
}

// Takes over the text of other but keeps this block's look, in three steps: word formats, line
// tables, ruby. An empty block has no look to keep and simply becomes a copy.
void QVText::ReplaceTextA(const QVText &other) {
  if (GetWordCount() == 0) {
    *this = other;
    return;
  }
  // All changes go into a copy, since the old words, lines and ruby are read until the final
  // assignment.
  QVText work(other);
  const int n = work.GetWordCount();
  std::vector<char> waiting(static_cast<size_t>(n), 0);
  for (int i = 0; i < n; ++i) {
    QVTextWord *w = work.GetWord(i);
    if (w->IsReturnCode()) continue;
    const QVTextWord *same = nullptr;
    // The first old word with the same text lends its format; failing that, the first one of the
    // same character class.
    for (int k = 0; k < GetWordCount() && !same; ++k)
      if (!GetWord(k)->IsReturnCode() && GetWord(k)->GetText() == w->GetText()) same = GetWord(k);
    const uint16_t cls = GetStringClassification(w->GetText().GetStr());
    for (int k = 0; k < GetWordCount() && !same; ++k)
      if (!GetWord(k)->IsReturnCode() && GetStringClassification(GetWord(k)->GetText().GetStr()) == cls)
        same = GetWord(k);
    if (same)
      takeFormat(*w, *same);
    else
      waiting[static_cast<size_t>(i)] = 1;
  }
  for (int i = 0; i < n; ++i) {
    if (!waiting[static_cast<size_t>(i)]) continue;
    QVTextWord *w = work.GetWord(i);
    const QVTextWord *from = nullptr;
    // Words without a match copy a neighbour, preferably an earlier one. Going upwards, that
    // neighbour has already received its own format.
    for (int k = i - 1; k >= 1 && !from; --k)
      if (!work.GetWord(k)->IsReturnCode()) from = work.GetWord(k);
    if (!from) {
      int k = i + 1;
      while (k < n && waiting[static_cast<size_t>(k)]) ++k;
      while (k < n && work.GetWord(k)->IsReturnCode()) ++k;
      if (k < n) from = work.GetWord(k);
    }
    if (!from && !GetWord(0)->IsReturnCode()) from = GetWord(0);
    if (from) takeFormat(*w, *from);
    waiting[static_cast<size_t>(i)] = 0;
  }
  const int shared = std::min(GetLineCount(), work.GetLineCount());
  for (int l = 0; l < QVTEXT_MAX_LINES; ++l) {
    // Lines beyond those both texts have repeat the last shared one: from two lines to four, the
    // sources are 0, 1, 1, 1.
    const int from = std::min(l, shared - 1);
    work.m_lineGap[l] = m_lineGap[from];
    work.m_linePercent[l] = m_linePercent[from];
  }
  std::vector<int> order(static_cast<size_t>(GetRubiCount()));
  std::iota(order.begin(), order.end(), 0);
  const auto span = [&](int i) { return GetRubi(i)->GetWordEnd() - GetRubi(i)->GetWordStart() + 1; };
  // Longer ruby is placed first, so that a reading for "AB" claims both words before one for "B"
  // alone can take the second.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return span(a) > span(b); });
  for (int idx : order) {
    const QVTextRubi *r = GetRubi(idx);
    const int len = span(idx);
    if (len <= 0 || r->GetWordStart() < 0 || r->GetWordEnd() >= GetWordCount()) continue;
    // Ruby is copied to each place where the same words occur in the same order, unless the first
    // or last word there already carries ruby.
    for (int at = 0; at + len <= n; ++at) {
      bool match = true;
      for (int k = 0; k < len && match; ++k)
        match = work.GetWord(at + k)->GetText() == GetWord(r->GetWordStart() + k)->GetText();
      if (!match) continue;
      bool inside = false;
      for (int e = 0; e < work.GetRubiCount() && !inside; ++e) {
        const QVTextRubi *o = work.GetRubi(e);
        const auto within = [&](int w) { return w >= o->GetWordStart() && w <= o->GetWordEnd(); };
        inside = within(at) || within(at + len - 1);
      }
      if (inside) continue;
      QVTextRubi copy(*r);
      copy.SetWordStart(at);
      copy.SetWordEnd(at + len - 1);
      work.AddRubi(copy);
    }
  }
  *this = work;
}

int QVText::ReplaceTextA(const char16_t *text) {
  if (GetWordCount() == 0) return SetString(text);
  QVText fresh(*this);
  // The text is set on a copy, so a refused one returns 0 with this block unchanged.
  if (!fresh.SetString(text)) return 0;
  ReplaceTextA(fresh);
  return 1;
}

int QVText::ReplaceTextA(const char *text) {
  const char *t = text ? text : "";
  return ReplaceTextA(qvTextToWide(t, static_cast<int>(std::strlen(t))).GetStr());
}
