/*
 * Turns the messages of an edit window into changes of the owner's QVText, which holds one word
 * per character and one per line break. ProcessWindowMessage hands each message to a handler; the
 * handler takes its range from GetEditRange, changes the words, sets the caret and then asks the
 * owner to refresh. Deleting, typing and pasting share that range, whose ends are both inclusive.
 * A pending composition is committed before most other changes, since they would move the words
 * under it. Locked text layers and those with a text attribute refuse input, but the keys that end
 * the editing still work there.
 */
#include "app/dialogs/textinputedit.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/dialogs/rubydlg.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtext.h"
#include "core/text/qvtextlayer.h"
#include "platform/ulw/ulhooks.h"

namespace {

constexpr char16_t kLineBreakMark = u'\u30FB';
constexpr const char *kLineBreakMarkAnsi = "\x81\x45";

bool shiftOrControl() { return ulGetKeyState(VK_SHIFT) != 0 || ulGetKeyState(VK_CONTROL) != 0; }

// Relies on the key codes from Page Up to Down being consecutive: Page Up, Page Down, End, Home
// and the four arrows.
bool isCaretKey(UINT key) { return key >= VK_PRIOR && key <= VK_DOWN; }

UCWideString oneCharacter(char16_t c) {
  const char16_t s[2] = {c, 0};
  return UCWideString(s);
}

// A line break made by the edit: Enter or a paste marks it, an input method's result leaves it empty.
QVTextWord lineBreak(QVTextWord word, bool marked) {
  word.SetStyle(QVTEXTWORD_RETURN);
  word.SetText(marked ? oneCharacter(kLineBreakMark) : UCWideString());
  return word;
}

}  // namespace

// Stops the timer if the window is still there; otherwise SetCaretBlink just forgets its id.
CWTextInputEdit::~CWTextInputEdit() { SetCaretBlink(0); }

// ---- ranges and refusal

int CWTextInputEdit::HasSelection() const {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text) return 0;
  int s = 0, e = 0;
  const int active = text->GetEditSelection(s, e);
  // An active selection may have equal ends, since they are inclusive: selecting all of a one-word
  // text gives 0 to 0.
  return active || s < e;
}

// Gives the inclusive word range an edit acts on: the selection, or else the word at the caret.
// With backspace set and nothing selected it is the word before: at caret 3 Delete gets 3 to 3,
// Backspace 2 to 2. Returns 0 when there is no such word.
int CWTextInputEdit::GetEditRange(int &first, int &last, int anyWord, int backspace) const {
  first = last = 0;
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text) return 0;
  const int n = text->GetWordCount();
  if (n == 0) return 0;
  int s = 0, e = 0;
  const int active = text->GetEditSelection(s, e);
  if (!anyWord) {
    bool found = false;
    // Ruby cannot sit on line breaks alone, so callers that pass anyWord as 0 need at least one
    // other word in the range.
    for (int i = s; i <= e && i < n && !found; ++i) found = !text->GetWord(i)->IsReturnCode();
    if (!found) return 0;
  }
  if (s < e) {
    first = s, last = e;
    return 1;
  }
  if (backspace && !active && s == e) {
    // At the start of the text there is nothing before the caret to delete.
    if (s - 1 < 0) return 0;
    first = s - 1, last = e - 1;
    return 1;
  }
  first = s, last = e;
  // A caret behind the last word fails here. PlaceWords and InsertCharacter take that as a request
  // to append, Delete as nothing to do.
  return s < n && e < n;
}

// Gives the first and last line touched by the selection, or the caret's line twice when nothing
// is selected; anyWord works as in GetEditRange.
int CWTextInputEdit::GetEditLineRange(int &firstLine, int &lastLine, int anyWord) const {
  firstLine = lastLine = 0;
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || text->GetWordCount() == 0) return 0;
  int s = 0, e = 0;
  text->GetEditSelection(s, e);
  const int a = text->LineIndex2(s), b = text->LineIndex2(e);
  const int lines = text->GetLineCount();
  if (a >= lines || b >= lines) return 0;
  if (!anyWord) {
    bool found = false;
    for (int i = s; i <= e && i < text->GetWordCount() && !found; ++i) found = !text->GetWord(i)->IsReturnCode();
    if (!found) return 0;
  }
  firstLine = a, lastLine = b;
  return 1;
}

// Without a layer, or with a layer that is neither of the two text kinds, input is let through, so
// a lock is looked at for text layers only.
int CWTextInputEdit::IsInputRefused() const {
  if (!m_owner) return 0;
  QVLayer *layer = m_owner->GetWorkingLayer();
  if (!layer) return 0;
  const uint32_t kind = layer->GetLayerType();
  if (kind != QVKIND_TEXT && kind != QVKIND_TEXT_FRAME_V4) return 0;
  if (layer->IsLocked()) return 1;
  QVTextLayer *text = m_owner->GetTextLayer();
  return text && text->GetTextAttribute() != 0;
}

// ---- the message map

UCWideString CWTextInputEdit::GetSelectedRuby() const {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  int first = 0, last = 0;
  if (!text || !HasSelection() || !GetEditRange(first, last, 0, 0)) return UCWideString();
  std::vector<const QVTextRubi *> over;
  for (int i = 0; i < text->GetRubiCount(); ++i) {
    const QVTextRubi *r = text->GetRubi(i);
    // Both ends are inclusive, so touching one word is enough: for a selection of 2 to 4, ruby on
    // 4 to 6 counts and ruby on 5 to 6 does not.
    if (r->GetWordEnd() >= first && r->GetWordStart() <= last) over.push_back(r);
  }
  // The readings are joined below, so they must stand in the order of the text, whatever order the
  // text stores them in.
  std::sort(over.begin(), over.end(), [](const QVTextRubi *a, const QVTextRubi *b) {
    return a->GetWordStart() < b->GetWordStart();
  });
  std::u16string reading;
  for (const QVTextRubi *r : over) reading.append(r->GetText().GetStr(), static_cast<size_t>(r->GetText().GetLength()));
  return UCWideString(reading.c_str());
}

// Replaces the ruby over first to last and returns whether anything changed. Ruby that only partly
// overlaps the range is removed whole, and an empty reading just removes.
int CWTextInputEdit::SetRuby(QVText &text, int first, int last, const UCWideString &reading) {
  int changed = 0;
  // Runs backwards because deleting an entry shifts the ones behind it.
  for (int i = text.GetRubiCount() - 1; i >= 0; --i) {
    const QVTextRubi *r = text.GetRubi(i);
    if (r->GetWordEnd() >= first && r->GetWordStart() <= last) {
      text.DeleteRubi(i);
      changed = 1;
    }
  }
  if (reading.GetLength() > 0) {
    const int before = text.GetRubiCount();
    text.AddRubi(reading, first, last);
    text.SortRubi();
    // AddRubi is judged by the count, so a reading that was not added reports a change only if old
    // ruby was deleted.
    changed |= text.GetRubiCount() != before;
  }
  return changed;
}

int CWTextInputEdit::EditRuby() {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  int first = 0, last = 0;
  if (!text || IsInputRefused() || !HasSelection() || !GetEditRange(first, last, 0, 0)) {
    ::MessageBeep(MB_OK);
    return 0;
  }
  CommitComposition();
  CWRubyDlg dialog(GetSelectedRuby());
  const HWND owner = m_hWnd ? ::GetAncestor(m_hWnd, GA_ROOT) : nullptr;
  if (dialog.DoModal(owner) != IDOK) return 0;
  // The dialog may have outlived the editing.
  text = m_owner ? m_owner->GetText() : nullptr;
  // The text may have become shorter while the dialog was open: a range that starts past the end
  // is dropped, one that only ends past it is cut to the last word.
  if (!text || first >= text->GetWordCount()) return 0;
  if (!SetRuby(*text, first, std::min(last, text->GetWordCount() - 1), dialog.GetReading())) return 0;
  m_owner->RefreshText(1, 1);
  m_owner->RefreshWordControls();
  return 1;
}

void CWTextInputEdit::OnContextMenu(LPARAM at) {
  constexpr UINT kRuby = 1;
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  UCString label;
  label.LoadStringA(7555);
  ::AppendMenuA(menu, MF_STRING | (HasSelection() && !IsInputRefused() ? 0u : MF_GRAYED), kRuby, label.GetStr());
  // The casts to short keep the sign, as screen coordinates are negative on a monitor left of or
  // above the primary one.
  POINT p{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
  // The menu key sends -1 instead of a position; the menu then opens at the lower left corner of
  // the edit window.
  if (at == static_cast<LPARAM>(-1)) {
    RECT r{};
    ::GetWindowRect(m_hWnd, &r);
    p = POINT{r.left, r.bottom};
  }
  // TPM_RETURNCMD makes the call return the chosen command rather than post it; a dismissed menu
  // gives 0, which matches no command.
  const UINT chosen = static_cast<UINT>(
      ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_NONOTIFY, p.x, p.y, 0, m_hWnd, nullptr));
  ::DestroyMenu(menu);
  if (chosen == kRuby) EditRuby();
}

// TRUE ends the message here with the given result; FALSE lets it go on to the edit window's own
// handling. Refused input returns TRUE, so neither the text nor the window changes.
BOOL CWTextInputEdit::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  result = 0;
  switch (msg) {
    case WM_CHAR: return OnChar(static_cast<UINT>(wParam), lParam);
    case WM_KEYDOWN: return OnKeyDown(static_cast<UINT>(wParam));
    case WM_KEYUP:
      if ((wParam == VK_SPACE && shiftOrControl()) || IsInputRefused()) return TRUE;
      if (isCaretKey(static_cast<UINT>(wParam)) && m_owner) m_owner->RefreshWordControls();
      return FALSE;
    case WM_LBUTTONUP:
      if (m_owner) m_owner->RefreshWordControls();
      return FALSE;
    case WM_CONTEXTMENU:
      OnContextMenu(lParam);
      return TRUE;
    case WM_CUT:
      if (IsInputRefused()) return TRUE;
      OnCut();
      return FALSE;
    case WM_COPY:
      OnCopy();
      return TRUE;
    case WM_PASTE:
      if (IsInputRefused()) return TRUE;
      OnPaste();
      return FALSE;
    case WM_CLEAR:
      if (IsInputRefused()) return TRUE;
      OnClear();
      return FALSE;
    case WM_UNDO:
      OnUndo();
      return TRUE;
    case EM_REDO:
      OnRedo();
      return TRUE;
    case EM_SETSEL:
      // Only two forms reach the text: 0 and -1 select everything, equal ends clear the selection.
      // Other ranges change the window's own selection alone.
      if (static_cast<int>(wParam) == 0 && static_cast<int>(lParam) == -1)
        SelectAll();
      else if (static_cast<int>(wParam) == static_cast<int>(lParam))
        ClearSelection();
      return FALSE;
    case WM_TIMER:
      if (wParam == kCaretTimer) OnCaretTimer();
      return FALSE;
    case WM_IME_STARTCOMPOSITION:
      // The inline handler gets the first chance; only when it declines does the plain one run and
      // the message go on. The two cases below work the same way.
      if (OnImeStartComposition()) return TRUE;
      StartCompositionPlain();
      return FALSE;
    case WM_IME_COMPOSITION:
      if (OnImeComposition(wParam, lParam)) return TRUE;
      InsertResultString(wParam, lParam);
      return FALSE;
    case WM_IME_ENDCOMPOSITION:
      if (OnImeEndComposition()) return TRUE;
      EndCompositionPlain();
      return FALSE;
    case WM_IME_SETCONTEXT: return m_imeInline && !m_inputRefused;
    case WM_IME_NOTIFY:
      if (m_imeInline && !m_inputRefused && wParam == IMN_OPENCANDIDATE) PlaceCandidateWindow();
      return FALSE;
    case WM_IME_REQUEST:
      if (m_imeInline && !m_inputRefused && (wParam == IMR_RECONVERTSTRING || wParam == IMR_CONFIRMRECONVERTSTRING)) {
        result = GetReconvertString(wParam, reinterpret_cast<RECONVERTSTRING *>(lParam));
        return TRUE;
      }
      return FALSE;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // With inline input on, a click settles the pending composition and goes no further.
      if (m_imeInline && !m_inputRefused) {
        CommitComposition();
        return TRUE;
      }
      return FALSE;
    default: (void)hwnd; return FALSE;
  }
}

// ---- characters and keys

int CWTextInputEdit::OnChar(UINT ch, LPARAM keyData) {
  if (IsInputRefused() || !m_owner) return TRUE;
  if (ch == VK_SPACE && shiftOrControl()) return TRUE;
  const int scan = static_cast<int>((keyData >> 16) & 0xFF);
  // Bits 16 to 23 of keyData hold the scan code; a character that comes without one adds no word
  // here.
  if (scan == 0) return FALSE;
  QVText *text = m_owner->GetText();
  // A full text takes no more; a line break counts two, so the length may already stand above the limit.
  if (!m_skipNextChar && text && text->GetTextLength() < kMaxLength && ch >= 0x20 && ch <= 0x7E) {
    const char ansi[2] = {static_cast<char>(ch), 0};
    QVTextWord word;
    m_owner->InitWord(word, ansi, nullptr);
    word.SetText(oneCharacter(static_cast<char16_t>(ch)));
    PlaceWords(&word, 1);
    m_owner->RefreshText(1, 1);
  }
  // Cleared whether or not a word was added, so one handled key suppresses at most one typed
  // character.
  m_skipNextChar = 0;
  return FALSE;
}

// The ending keys come before the refusal test, so the editing of a locked layer can still be
// left. They are swallowed even while the owner has them disabled.
int CWTextInputEdit::OnKeyDown(UINT key) {
  if (key == VK_RETURN && ulGetKeyState(VK_SHIFT)) {
    if (m_owner && m_owner->EndKeysEnabled()) m_owner->EndEditingByKey(1);
    return TRUE;
  }
  if (key == VK_ESCAPE) {
    if (m_owner && m_owner->EndKeysEnabled()) m_owner->EndEditingByKey(0);
    return TRUE;
  }
  if (key == VK_SPACE && shiftOrControl()) return TRUE;
  if (IsInputRefused()) return TRUE;
  // Remembers whether the key was dealt with as a command, so that OnChar adds no word for the
  // character that follows it.
  if (m_owner) m_skipNextChar = OnKeyCommand(key);
  return FALSE;
}

// Puts the words in place of the selection, or at the caret, and leaves the caret behind them.
// With words a b c d and 1 to 2 selected, placing X deletes two words at 1, inserts there and
// gives a X d with the caret at 2. The owner and its text must exist, and the caller refreshes.
void CWTextInputEdit::PlaceWords(const QVTextWord *words, int count) {
  // Words put in while composing would leave the composition's place behind: it is committed first.
  if (m_composing) CommitComposition();
  QVText *text = m_owner->GetText();
  int first = 0, last = 0;
  // Taken before the deletion: first still marks the right place afterwards, because only words
  // from there on are removed.
  const int valid = GetEditRange(first, last, 1, 0);
  if (HasSelection()) {
    text->DeleteWord(last - first + 1, first);
    text->SetCaretIndex(first);
  }
  if (valid) {
    // Read after the deletion above has moved the caret; if AddWord fails, the caret stays there.
    const int caret = text->GetCaretIndex();
    if (text->AddWord(words, count, first)) text->SetCaretIndex(caret + count);
  } else {
    // The text is empty or the caret stands at its end, so the words are appended.
    text->AddWord(words, count, -1);
    text->SetCaretIndex(text->GetWordCount());
  }
}

// Returns 1 when the key was dealt with here, even if it changed nothing, and 0 when it is left to
// others.
int CWTextInputEdit::OnKeyCommand(UINT key) {
  if (m_imeInline && IsAtokIme()) FocusPageView();
  QVText *text = m_owner->GetText();
  if (!text) return 0;
  switch (key) {
    case VK_BACK:
    case VK_DELETE: {
      // During a composition these keys must not delete words of the text around it.
      if (IsComposing()) return 1;
      int first = 0, last = 0;
      if (!GetEditRange(first, last, 1, key == VK_BACK)) return 1;
      // Caret and selection are read before DeleteWord, as the choice below needs their places
      // from before the deletion.
      const int p = text->GetCaretIndex();
      int s = 0, e = 0;
      const int active = text->GetEditSelection(s, e);
      text->DeleteWord(last - first + 1, first);
      const int n = text->GetWordCount();
      // A selection leaves the caret at its start. Otherwise Backspace steps back and Delete
      // stays, both kept within the new count n: in a text of three, Backspace at caret 3 leaves n
      // = 2 and caret 2, at caret 2 it gives 1, and Delete at caret 2 keeps 2.
      if (active)
        text->SetCaretIndex(s);
      else if (p >= n)
        text->SetCaretIndex(key == VK_DELETE ? n : (p - 1 < n ? p - 1 : n));
      else if (key == VK_BACK && p > 0)
        text->SetCaretIndex(p - 1);
      else
        text->SetCaretIndex(p);
      m_owner->RefreshWordControls();
      m_owner->RefreshText(1, 1);
      return 1;
    }
    case VK_RETURN: {
      // A break counts two, so it is refused when only one place is left, though a letter would
      // still fit.
      if (text->GetTextLength() + 2 > kMaxLength) return 1;
      QVTextWord word;
      m_owner->InitWord(word, kLineBreakMarkAnsi, nullptr);
      const QVTextWord mark = lineBreak(word, true);
      PlaceWords(&mark, 1);
      m_owner->RefreshText(1, 1);
      return 1;
    }
    default:
      if (!isCaretKey(key)) return 0;
      // Alt with a caret key is no caret movement, so it is reported as not handled.
      if (ulGetKeyState(VK_MENU)) return 0;
      text->MoveCaret(static_cast<int>(key), ulGetKeyState(VK_SHIFT) != 0, ulGetKeyState(VK_CONTROL) != 0);
      m_owner->RefreshWordControls();
      // The second argument is 0 because only the caret or the selection moved and the words are
      // unchanged.
      m_owner->RefreshText(1, 0);
      return 1;
  }
}

// ---- the clipboard and undo

void CWTextInputEdit::OnCopy() {
  if (IsInputRefused() || !m_owner) return;
  // Committed first, so that the range is taken from the text with the composed words in it.
  CommitComposition();
  int first = 0, last = 0;
  // GetEditRange alone would offer the word at the caret; asking HasSelection first keeps a copy
  // without a selection from touching the clipboard.
  if (HasSelection() && GetEditRange(first, last, 1, 0)) CopyWordsToClipboard(first, last);
}

void CWTextInputEdit::OnCut() {
  if (!m_owner) return;
  CommitComposition();
  QVText *text = m_owner->GetText();
  int first = 0, last = 0;
  if (!text || !HasSelection() || !GetEditRange(first, last, 1, 0)) return;
  CopyWordsToClipboard(first, last);
  text->DeleteWord(last - first + 1, first);
  text->SetCaretIndex(first);
  m_owner->RefreshWordControls();
  m_owner->RefreshText(1, 1);
}

void CWTextInputEdit::CopyWordsToClipboard(int first, int last) {
  QVText *text = m_owner->GetText();
  std::u16string joined;
  for (int i = first; i <= last && i < text->GetWordCount(); ++i) {
    const QVTextWord *w = text->GetWord(i);
    // A break goes out as CR LF and not as its own text, so the mark shown for it never lands on
    // the clipboard.
    if (w->IsReturnCode())
      joined += u"\r\n";
    else
      joined += w->GetText().GetStr();
  }
  if (joined.empty()) return;
  // Room for the terminating zero that CF_UNICODETEXT needs: three characters take 8 bytes.
  const size_t bytes = (joined.size() + 1) * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
  if (!block) ucThrowError(static_cast<int>(GetLastError()), 0);
  void *to = GlobalLock(block);
  std::memcpy(to, joined.c_str(), bytes);
  GlobalUnlock(block);
  if (!OpenClipboard(ucwGetMainWnd())) {
    GlobalFree(block);
    return;
  }
  EmptyClipboard();
  // Once this succeeds the system owns the block; only after a failure is it still ours to free.
  if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  CloseClipboard();
}

void CWTextInputEdit::OnPaste() {
  if (!m_owner) return;
  CommitComposition();
  if (!OpenClipboard(nullptr)) return;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto *s = static_cast<const char16_t *>(GlobalLock(data))) {
      // Copied so that the clipboard can be unlocked and closed before the text is changed and the
      // owner refreshes.
      const std::u16string copy(s);
      GlobalUnlock(data);
      CloseClipboard();
      InsertText(copy.c_str());
      return;
    }
  }
  // Reached when the clipboard holds no Unicode text or its block cannot be locked.
  CloseClipboard();
}

void CWTextInputEdit::InsertText(const char16_t *s) {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text || !s) return;
  // The room is counted as the text counts: a line break, whichever form it came in, takes two.
  const int room = kMaxLength - text->GetTextLength();
  std::vector<QVTextWord> words;
  int added = 0;
  for (const char16_t *p = s; *p;) {
    const bool crlf = p[0] == u'\r' && p[1] == u'\n';
    const bool brk = crlf || *p == u'\r' || *p == u'\n';
    const int cost = brk ? 2 : 1;
    // Stops at the first piece that does not fit and keeps what came before. With room for 3, a,
    // b, CR LF, c takes a and b; the break would bring the sum to 4, and c is not tried.
    if (added + cost > room) break;
    QVTextWord word;
    m_owner->InitWord(word, nullptr, p);
    if (brk) {
      words.push_back(lineBreak(word, true));
    } else {
      word.SetText(oneCharacter(*p));
      words.push_back(word);
    }
    added += cost;
    // CR LF is stepped over as a pair, otherwise it would make two breaks.
    p += crlf ? 2 : 1;
  }
  if (words.empty()) return;
  // All words go in by one call with one refresh, so a paste asks for a single undo snapshot.
  PlaceWords(words.data(), static_cast<int>(words.size()));
  m_owner->RefreshText(1, 1);
}

void CWTextInputEdit::OnClear() {
  if (!m_owner) return;
  if (m_imeInline && IsAtokIme()) FocusPageView();
  QVText *text = m_owner->GetText();
  int first = 0, last = 0;
  // Without a selection the range is the word at the caret, so clearing then works like Delete; at
  // the end of the text it does nothing.
  if (!text || IsComposing() || !GetEditRange(first, last, 1, 0)) return;
  const int p = text->GetCaretIndex();
  int s = 0, e = 0;
  const int active = text->GetEditSelection(s, e);
  text->DeleteWord(last - first + 1, first);
  if (active)
    text->SetCaretIndex(s);
  else if (p >= text->GetWordCount())
    text->SetCaretIndex(text->GetWordCount());
  m_owner->RefreshWordControls();
  m_owner->RefreshText(1, 1);
}

void CWTextInputEdit::OnUndo() {
  if (IsInputRefused() || !m_owner) return;
  CommitComposition();
  m_owner->SwapUndoSnapshot();
  // No snapshot is pushed: the one just swapped out is what a redo brings back.
  m_owner->RefreshText(0, 1);
}

void CWTextInputEdit::OnRedo() {
  // Undo swaps the text with its one snapshot, so redo is the same swap again, allowed only when
  // the last step was an undo.
  if (m_owner && m_owner->IsUndoSnapshotUndone()) OnUndo();
}

// Inserts one character given by its code, in the named font if there is one, replacing a
// selection as PlaceWords does.
void CWTextInputEdit::InsertCharacter(uint16_t code, const char *fontName) {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  // At a length of 2046 the character still goes in; at 2047 it is refused.
  if (!text || IsInputRefused() || text->GetTextLength() + 1 >= 2048) return;
  if (m_composing) CommitComposition();
  const char16_t wide[2] = {static_cast<char16_t>(code), 0};
  QVTextWord word;
  m_owner->InitWord(word, nullptr, wide);
  word.SetText(oneCharacter(static_cast<char16_t>(code)));
  if (fontName) {
    word.SetFontName(fontName);
    // Marks the word when the requested font is not installed here, while the word keeps the
    // font's name.
    word.SetUseUnknownFont(word.IsInstalledFont() ? 0 : 1);
  }
  int first = 0, last = 0;
  const int valid = GetEditRange(first, last, 1, 0);
  if (HasSelection()) {
    text->DeleteWord(last - first + 1, first);
    text->SetCaretIndex(first);
  }
  if (valid) {
    text->AddWord(word, first);
  } else {
    text->AddWord(word, -1);
    text->SetCaretIndex(text->GetWordCount());
  }
  // Steps over the new word along the line, which runs downwards in vertical writing.
  text->MoveCaret(text->IsVertical() ? VK_DOWN : VK_RIGHT, 0, 0);
  m_owner->RefreshText(1, 1);
}

// ---- the caret, focus and selection

void CWTextInputEdit::SetCaretBlink(int on) {
  if (on) {
    // A timer already running is left alone, so repeated calls do not restart the blink period.
    if (!m_caretTimer && IsValid()) m_caretTimer = ::SetTimer(m_hWnd, kCaretTimer, kCaretPeriod, nullptr);
    return;
  }
  if (m_caretTimer && IsValid()) ::KillTimer(m_hWnd, kCaretTimer);
  m_caretTimer = 0;
}

void CWTextInputEdit::OnCaretTimer() {
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  // A timer message already queued can still arrive after the timer was killed; the cleared id
  // drops it.
  if (!m_caretTimer || !text) return;
  if (m_owner->IsFrameToolBusy()) return;
  int s = 0, e = 0;
  // The caret does not blink while a selection is active.
  if (text->GetEditSelection(s, e)) return;
  text->SetBlinkCaret(text->GetBlinkCaret() ? 0 : 1);
  m_owner->RefreshText(0, 0);
}

void CWTextInputEdit::FocusPageView() {
  HWND view = m_owner ? m_owner->GetPageViewWindow() : nullptr;
  // Focus is set only when the view lacks it, which avoids needless focus messages on each key.
  if (view && ::GetFocus() != view) ::SetFocus(view);
}

void CWTextInputEdit::SelectAll() {
  CommitComposition();
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text) return;
  // The end is inclusive: five words are selected as 0 to 4. An empty text gets no selection, as
  // its end would be -1.
  if (text->GetWordCount() > 0) text->SetEditSelection(0, text->GetWordCount() - 1);
  m_owner->RefreshText(0, 0);
  m_owner->RefreshWordControls();
}

void CWTextInputEdit::ClearSelection() {
  // Settled before the selection goes, so that no composition is left open in the text.
  CommitComposition();
  QVText *text = m_owner ? m_owner->GetText() : nullptr;
  if (!text) return;
  text->ClearEditSelection();
  m_owner->RefreshText(0, 0);
  m_owner->RefreshWordControls();
}
