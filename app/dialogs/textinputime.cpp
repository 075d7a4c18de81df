// The text input edit's share of the input method: composition words standing in the text while a
// reading is converted, the committed result, the forced commit, the windows' places and reconversion.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/dialogs/textinputedit.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"

namespace {

constexpr uint32_t kCompositionWord = QVTEXTWORD_SIDELINE;        // 0x80000: a character being composed
constexpr uint32_t kTargetClause = QVTEXTWORD_SIDELINE_DOUBLE;    // 0x20000: of the clause being converted
constexpr uint32_t kClauseEnd = QVTEXTWORD_SIDELINE_SHORT;        // 0x40000: the last of a converted clause
constexpr uint32_t kConverted = 0x10000;
// Taken out of a word's style before the composition bits go in, while other bits stay: bold with
// underline under ATTR_INPUT ends as bold | 0x80000.
constexpr uint32_t kDroppedInComposition =
    QVTEXTWORD_UNDERLINE | QVTEXTWORD_STRIKEOUT | QVTEXTWORD_OUTLINE | QVTEXTWORD_OUTLINE2;

// Only the last word of a converted clause carries kClauseEnd, which keeps adjoining clauses
// apart. The last word under ATTR_TARGET_CONVERTED gets 0x80000 | 0x20000 | 0x40000 = 0xE0000.
// ATTR_TARGET_NOTCONVERTED falls to the default and gets no bits; UpdateComposition marks that
// clause with the edit selection instead.
uint32_t compositionBits(BYTE attribute, bool last) {
  switch (attribute) {
    case ATTR_INPUT: return kCompositionWord;
    case ATTR_TARGET_CONVERTED: return kCompositionWord | kTargetClause | (last ? kClauseEnd : 0);
    case ATTR_CONVERTED: return kCompositionWord | kConverted | (last ? kClauseEnd : 0);
    default: return 0;
  }
}

// Asks for the size first, then for the data. Both answers are in bytes, also for the wide string,
// so two characters come back as 4 and make two elements. Zero and the negative error codes give
// an empty vector.
template <class T>
std::vector<T> readComposition(HIMC context, DWORD index) {
  const LONG bytes = ImmGetCompositionStringW(context, index, nullptr, 0);
  if (bytes <= 0) return {};
  std::vector<T> out(static_cast<size_t>(bytes) / sizeof(T));
  const LONG got = ImmGetCompositionStringW(context, index, out.data(), static_cast<DWORD>(out.size() * sizeof(T)));
  out.resize(got > 0 ? static_cast<size_t>(got) / sizeof(T) : 0);
  return out;
}

}  // namespace

void CWTextInputEdit::ClearComposition() { m_compStart = m_compEnd = m_composing = m_replaceSelection = 0; }

int CWTextInputEdit::RefusedOrEmpty() const { return !m_imeInline || m_inputRefused || !m_owner || !m_owner->GetText(); }

void CWTextInputEdit::SetInlineIme(int on) {
  // Only the change from on to off gives the placing back to the input method; CFS_DEFAULT drops
  // the point set by PlaceCompositionWindow.
  if (m_imeInline && !on && IsValid()) {
    HIMC context = ImmGetContext(m_hWnd);
    COMPOSITIONFORM form{CFS_DEFAULT, {0, 0}, {0, 0, 0, 0}};
    if (context) ImmSetCompositionWindow(context, &form);
    ImmReleaseContext(m_hWnd, context);
  }
  m_imeInline = on ? 1 : 0;
}

void CWTextInputEdit::EndInput() {
  if (m_imeInline && !m_inputRefused) CommitComposition();
}

int CWTextInputEdit::IsAtokIme() const {
  HKL layout = GetKeyboardLayout(0);
  if (!ImmIsIME(layout)) return 0;
  char name[256] = {0};
  if (ImmGetDescriptionA(layout, name, sizeof name) == 0) return 0;
  return std::strncmp(name, "ATOK", 4) == 0;
}

// ---- start, composition, result and end

int CWTextInputEdit::OnImeStartComposition() {
  // Stored before any return, since OnImeComposition, EndInput and OnImeEndComposition go by it
  // for the rest of this composition.
  m_inputRefused = IsInputRefused();
  if (m_inputRefused || !m_imeInline) return 0;
  FocusPageView();
  SetCompositionFont();
  PlaceCompositionWindow();
  ClearComposition();
  return 1;
}

void CWTextInputEdit::StartCompositionPlain() {
  if (m_owner && m_owner->GetWorkingLayer() && m_owner->GetTextLayer()) FocusPageView();
}

int CWTextInputEdit::OnImeComposition(WPARAM wParam, LPARAM lParam) {
  if (RefusedOrEmpty()) return 0;
  QVText *text = m_owner->GetText();
  FocusPageView();
  // The words of the previous pre-edit become the edit selection, which InsertResultString or
  // UpdateComposition then deletes. The range must be handed over before ClearComposition zeroes
  // it.
  if (m_composing) {
    text->SetCaretIndex(m_compStart);
    text->SetEditSelection(m_compStart, m_compEnd);
    ClearComposition();
  }
  bool result = false;
  if (lParam & GCS_RESULTSTR) {
    InsertResultString(wParam, lParam);
    ClearComposition();
    result = true;
  }
  // InsertResultString refreshes the text when it puts a result in, so another refresh is needed
  // only if UpdateComposition changed something after it.
  if (UpdateComposition(lParam) || !result) m_owner->RefreshText(0, 1);
  return 1;
}

int CWTextInputEdit::UpdateComposition(LPARAM lParam) {
  QVText *text = m_owner->GetText();
  int changed = 0;
  int s = 0, e = 0;
  if (text->GetEditSelection(s, e)) {
    text->DeleteWord(e - s + 1, s);
    text->SetCaretIndex(s);
    changed = 1;
  }
  // Taken from s also when nothing is selected, so it relies on GetEditSelection giving the
  // caret's place then: composing at caret 1 of xy must give xかんy.
  const int p = s;
  if (!(lParam & GCS_COMPSTR) || !(lParam & GCS_COMPATTR) || !(lParam & GCS_COMPCLAUSE)) return changed;
  HIMC context = ImmGetContext(m_hWnd);
  const std::vector<char16_t> chars = readComposition<char16_t>(context, GCS_COMPSTR);
  const std::vector<BYTE> attributes = readComposition<BYTE>(context, GCS_COMPATTR);
  const std::vector<uint32_t> clauses = readComposition<uint32_t>(context, GCS_COMPCLAUSE);
  const int n = static_cast<int>(chars.size());
  int cursor = n;
  if (lParam & GCS_CURSORPOS) cursor = ImmGetCompositionStringW(context, GCS_CURSORPOS, nullptr, 0);
  ImmReleaseContext(m_hWnd, context);

  m_compStart = p;
  // The last composed word, not one past it: two characters at 1 give 1 to 2. With n = 0 it lies
  // before the start, and m_composing = 0 keeps the range from being used.
  m_compEnd = p + n - 1;
  m_composing = n > 0;
  int caret = p + n, end = p + n;
  std::vector<QVTextWord> words(static_cast<size_t>(n));
  for (int j = 0; j < n; ++j) {
    const char16_t one[2] = {chars[static_cast<size_t>(j)], 0};
    m_owner->InitWord(words[static_cast<size_t>(j)], nullptr, one);
    words[static_cast<size_t>(j)].SetText(UCWideString(one));
  }
  const int known = static_cast<int>(attributes.size());
  // The entries are boundaries: {0, 2, 4} means the clauses 0 to 1 and 2 to 3. With a lone entry
  // or no attributes the words keep the style InitWord gave them.
  if (clauses.size() > 1 && known > 0) {
    for (size_t i = 0; i + 1 < clauses.size(); ++i) {
      const int b = static_cast<int>(clauses[i]);
      // A clause table that runs past the string, or backwards, ends where it stops making sense.
      const int next = std::min(static_cast<int>(clauses[i + 1]), n);
      if (b >= n || next <= b || b >= known) break;
      const BYTE a = attributes[static_cast<size_t>(b)];
      for (int j = b; j < next; ++j) {
        // The cursor lies between two characters, so the word on either side may match it; this
        // also catches a cursor at the clause's end, where no j equals it. With p = 1 and cursor =
        // 1 the caret becomes 2.
        if (a == ATTR_INPUT && (j == cursor || j + 1 == cursor)) caret = end = p + cursor;
        if (a == ATTR_TARGET_NOTCONVERTED && j == b) {
          caret = p + b;
          end = p + next - 1;
        }
        QVTextWord &w = words[static_cast<size_t>(j)];
        w.SetStyle((w.GetStyle() & ~kDroppedInComposition) | compositionBits(a, j == next - 1));
      }
    }
  }
  if (n > 0) text->AddWord(words.data(), n, m_compStart);
  text->SetCaretIndex(caret);
  if (caret < end) text->SetEditSelection(caret, end);
  return 1;
}

void CWTextInputEdit::InsertResultString(WPARAM, LPARAM lParam) {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || IsInputRefused() || !(lParam & GCS_RESULTSTR)) return;
  m_replaceSelection = HasSelection();
  // From here on m_compStart, m_compEnd and m_composing describe the place for the result, not a
  // running composition. If no range is found, the words are appended to the text.
  m_composing = GetEditRange(m_compStart, m_compEnd, 1, 0);
  // At most 1024 units into a zeroed buffer twice that size, so the string always ends.
  std::vector<char16_t> buffer(2048, 0);
  HIMC context = ImmGetContext(m_hWnd);
  ImmGetCompositionStringW(context, GCS_RESULTSTR, buffer.data(), 2048);
  ImmReleaseContext(m_hWnd, context);

  // A CR LF counts as two against the limit although it becomes one word, and it is never split:
  // with room for 2, あ CR LF い keeps only あ.
  const int room = kMaxLength - text->GetTextLength();
  std::vector<QVTextWord> words;
  int used = 0;
  for (const char16_t *c = buffer.data(); *c;) {
    const bool crlf = c[0] == u'\r' && c[1] == u'\n';
    const int cost = crlf ? 2 : 1;
    if (used + cost > room) break;
    QVTextWord word;
    m_owner->InitWord(word, nullptr, c);
    if (crlf) {
      word.SetStyle(QVTEXTWORD_RETURN);
      word.SetText(UCWideString());
    } else {
      const char16_t one[2] = {*c, 0};
      word.SetText(UCWideString(one));
    }
    words.push_back(word);
    used += cost;
    c += cost;
  }
  const int m = static_cast<int>(words.size());
  if (m_replaceSelection) {
    text->DeleteWord(m_compEnd - m_compStart + 1, m_compStart);
    text->SetCaretIndex(m_compStart);
  }
  int firstLine = 0, lastWord = -1;
  if (m > 0) {
    if (m_composing) {
      const int q = text->GetCaretIndex();
      if (text->AddWord(words.data(), m, m_compStart)) {
        text->SetCaretIndex(q + m);
        firstLine = text->LineIndex2(m_compStart);
        lastWord = m_compStart + m - 1;
      }
    } else {
      const int before = text->GetWordCount();
      if (text->AddWord(words.data(), m, -1)) {
        text->SetCaretIndex(text->GetWordCount());
        firstLine = text->LineIndex2(before);
        lastWord = text->GetWordCount() - 1;
      }
    }
  }
  if (lastWord >= 0) {
    const double gap = m_owner->GetLineGapValue(), percent = m_owner->GetLinePercentValue();
    const bool inPercent = (text->GetStyle() & QVTEXT_LINE_PERCENT) != 0;
    for (int line = firstLine; line <= text->LineIndex2(lastWord) && line < QVTEXT_MAX_LINES; ++line) {
      if (inPercent)
        text->SetLinePercent(line, line == 0 ? 100 : percent);
      else
        text->SetLineGap(line, line == 0 ? 0 : gap);
    }
  }
  m_owner->RefreshText(0, 1);
  m_compStart += m;
  m_replaceSelection = 0;
}

int CWTextInputEdit::OnImeEndComposition() {
  if (!m_imeInline || m_inputRefused) return 0;
  // One snapshot covers the whole composition, so a single undo takes it back. CommitComposition
  // sets m_replaceSelection after putting the words in itself, and then none is added here.
  if (m_owner && !m_replaceSelection) m_owner->PushUndoSnapshot();
  ClearComposition();
  return 1;
}

void CWTextInputEdit::EndCompositionPlain() {
  ClearComposition();
  if (m_owner) m_owner->PushUndoSnapshot();
}

// ---- the program ends a composition

void CWTextInputEdit::CommitComposition() {
  if (!m_composing || !m_owner || !m_owner->GetText()) return;
  QVText *text = m_owner->GetText();
  text->SetCaretIndex(m_compStart);
  text->SetEditSelection(m_compStart, m_compEnd);
  // Cleared before InsertText and ImmNotifyIME, so that whatever they set off finds no open
  // composition and a nested call returns at the first test. The range lives on as the edit
  // selection.
  ClearComposition();
  HIMC context = IsValid() ? ImmGetContext(m_hWnd) : nullptr;
  int s = 0, e = 0;
  const int active = text->GetEditSelection(s, e);
  if (IsAtokIme()) {
    // This input method hands its result in again itself once told to complete.
    if (active) {
      text->DeleteWord(e - s + 1, s);
      text->SetCaretIndex(s);
      m_owner->RefreshText(0, 1);
    }
    if (context) ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
  } else {
    if (active) {
      std::u16string joined;
      for (int i = s; i <= e && i < text->GetWordCount(); ++i) joined += text->GetWord(i)->GetText().GetStr();
      InsertText(joined.c_str());
      m_replaceSelection = 1;
    }
    // The text already holds the characters as plain words, so the input method is told to drop
    // its own copy.
    if (context) ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
  }
  if (context) ImmReleaseContext(m_hWnd, context);
}

// ---- where the input method shows its windows

void CWTextInputEdit::PlaceCandidateWindow() {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || !m_owner->GetTextLayer() || !m_owner->GetPageViewWindow() || !IsValid()) return;
  FocusPageView();
  const bool vertical = text->IsVertical();
  POINT at{0, 0};
  RECT clause{0, 0, 0, 0};
  const int count = text->GetWordCount();
  if (m_composing && m_compStart < count) {
    auto isTarget = [&](int i) {
      const uint32_t style = text->GetWord(i)->GetStyle();
      return (style & kCompositionWord) && (style & kTargetClause);
    };
    int index = m_compStart;
    // The list belongs beside the clause being converted; without one it stays at the first
    // composed word.
    for (int i = m_compStart; i <= m_compEnd && i < count; ++i)
      if (isTarget(i)) {
        index = i;
        break;
      }
    RECT window{};
    if (m_owner->TextRectToWindow(text->GetWord(index)->GetDrawedRect(), window)) {
      // The list opens below a word in a line, and at the word's upper left corner in a column.
      // The word 30, 0, 60, 40 in a view moved by 10, 20 gives the point 40, 60.
      at = POINT{window.left, vertical ? window.top : window.bottom};
      clause = window;
    }
    // The list of a vertical text must keep off the whole clause, which may run on into the next column.
    if (vertical && isTarget(index))
      for (int i = index; i < m_compEnd && i + 1 < count && isTarget(i + 1) &&
                          !(text->GetWord(i)->GetStyle() & kClauseEnd);
           ++i)
        if (m_owner->TextRectToWindow(text->GetWord(i + 1)->GetDrawedRect(), window))
          clause = RECT{std::min(clause.left, window.left), std::min(clause.top, window.top),
                        std::max(clause.right, window.right), std::max(clause.bottom, window.bottom)};
  }
  HIMC context = ImmGetContext(m_hWnd);
  // CFS_EXCLUDE names an area to keep clear of, here the clause's whole rectangle;
  // CFS_CANDIDATEPOS goes by the point alone, so the area stays empty.
  CANDIDATEFORM form{0, vertical ? CFS_EXCLUDE : CFS_CANDIDATEPOS, at, vertical ? clause : RECT{0, 0, 0, 0}};
  if (context) ImmSetCandidateWindow(context, &form);
  ImmReleaseContext(m_hWnd, context);
}

void CWTextInputEdit::PlaceCompositionWindow() {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || !m_owner->GetTextLayer() || !m_owner->GetPageViewWindow() || !IsValid()) return;
  FocusPageView();
  POINT at{0, 0};
  const int n = text->GetWordCount();
  if (n > 0) {
    int s = 0, e = 0;
    int index = 0, atEnd = 0;
    index = text->GetEditSelection(s, e) ? std::min(s, e) : text->GetCaretIndex();
    // A selection may start at the end, where no word is: the last one stands for it.
    if (index >= n) index = n - 1, atEnd = 1;
    const QVTextWord *word = text->GetWord(index);
    UCRect r = word->GetDrawedRect();
    const bool vertical = text->IsVertical();
    // After a closing line break the next character starts a new line, so the rectangle moves one
    // line down to the left edge, or one column to the left at the top. In a line, 30, 0, 60, 40
    // becomes 0, 40, 0, 80.
    if (atEnd && word->IsReturnCode()) {
      if (!vertical) {
        const int h = r.Height();
        r.top += h, r.bottom += h, r.left = r.right = 0;
      } else {
        const int w = r.Width();
        r.left -= w, r.right -= w, r.top = r.bottom = 0;
      }
    }
    RECT window{};
    RECT source{r.left, r.top, r.right, r.bottom};
    if (m_owner->TextRectToWindow(source, window)) {
      if (vertical)
        at = POINT{window.right, atEnd ? window.bottom : window.top};
      else
        at = POINT{atEnd ? window.right : window.left, window.top};
    }
  }
  HIMC context = ImmGetContext(m_hWnd);
  COMPOSITIONFORM form{CFS_POINT, at, {0, 0, 0, 0}};
  if (context) ImmSetCompositionWindow(context, &form);
  ImmReleaseContext(m_hWnd, context);
}

void CWTextInputEdit::SetCompositionFont() {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || !IsValid()) return;
  QVTextWord sample;
  m_owner->InitWord(sample, nullptr, u"\u4E00");
  LOGFONTA font{};
  // A negative height asks for the character height without the leading. Points are turned into
  // pixels at 100 to the inch and rounded: 12 points make 16.67 and so -17.
  font.lfHeight = -static_cast<LONG>(sample.GetFontSize() * 100 / 72 + 0.5);
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = SHIFTJIS_CHARSET;
  const char *face = sample.GetFontName();
  if (text->IsVertical()) {
    // A face name starting with @ selects the glyphs turned for vertical writing. The name is cut
    // one character shorter than below, and the zeroed struct supplies the terminating zero in
    // both cases.
    font.lfFaceName[0] = '@';
    std::strncpy(font.lfFaceName + 1, face ? face : "", LF_FACESIZE - 2);
  } else {
    std::strncpy(font.lfFaceName, face ? face : "", LF_FACESIZE - 1);
  }
  HIMC context = ImmGetContext(m_hWnd);
  if (context) ImmSetCompositionFontA(context, &font);
  ImmReleaseContext(m_hWnd, context);
}

// ---- reconversion

LRESULT CWTextInputEdit::GetReconvertString(WPARAM request, RECONVERTSTRING *buffer) {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  int s = 0, e = 0;
  if (!text || !text->GetEditSelection(s, e)) return 0;
  UCWideString joined;
  std::u16string wide;
  for (int i = s; i <= e && i < text->GetWordCount(); ++i) {
    const QVTextWord *w = text->GetWord(i);
    if (w->IsReturnCode()) return 0;
    wide += w->GetText().GetStr();
  }
  if (wide.empty()) return 0;
  const UCString ansi = qvTextToMultiByte(UCWideString(wide.c_str()));
  // Lengths count bytes of the multibyte string, not characters. The 33 is the 32 byte header and
  // the terminating zero: 漢字 takes 4 bytes and gives 37.
  const DWORD length = static_cast<DWORD>(std::strlen(ansi));
  const DWORD size = length + 33;
  if (request == IMR_RECONVERTSTRING) {
    if (!buffer) return size;
    // An input method's buffer too small for the string is left as it is.
    if (buffer->dwSize < size) return 0;
    *buffer = RECONVERTSTRING{size, 0, length, 32, length, 0, length, 0};
    // The string follows directly on the header, at the offset 32 entered above. The composition
    // and target parts both span all of it.
    std::memcpy(reinterpret_cast<char *>(buffer) + 32, static_cast<const char *>(ansi), length + 1);
    return size;
  }
  if (request == IMR_CONFIRMRECONVERTSTRING) return buffer && buffer->dwStrLen == length;
  return 0;
}
