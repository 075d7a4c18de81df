// The edit control, single- and multi-line: text, selection by mouse and keys, clipboard, one step of
// undo, limit, modify mark, read-only state, character input, change notifications and scrolling with
// the caret. Text is CP932: a double-byte character is never split by the selection or by deleting.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ulw/ultext.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

struct EditState {
  std::string text;
  int selStart = 0, selEnd = 0;  // the anchor and the caret end
  int limit = 30000;
  bool modified = false;
  std::string undo;
  int undoCaret = 0;
  bool canUndo = false;
  int pendingLead = -1;  // the lead byte of a double-byte character whose trail byte is still to come
  HFONT font = nullptr;
  int scrollX = 0;     // pixels of a single line scrolled out to the left
  int firstLine = 0;   // the top line shown of a multi-line edit
  bool dragging = false;
  DWORD doubleClickTime = 0;  // a press soon after a double-click, where it was, selects everything
  POINT doubleClickAt{-100, -100};
  bool tripleArmed = false;
};

constexpr int kMargin = 1;

EditState *stateOf(HWND h) { return reinterpret_cast<EditState *>(GetWindowLongPtrA(h, 0)); }
DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }
bool multiLine(HWND h) { return styleOf(h) & ES_MULTILINE; }
int length(const EditState &s) { return static_cast<int>(s.text.size()); }

void notify(HWND h, WORD code) {
  if (HWND p = GetParent(h))
    SendMessageA(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(h)), code), reinterpret_cast<LPARAM>(h));
}

// Moves a position off the trail byte of a double-byte character.
int boundary(const std::string &t, int pos) {
  pos = std::clamp(pos, 0, static_cast<int>(t.size()));
  if (pos > 0 && pos < static_cast<int>(t.size()) && ulIsDoubleByteCheckEx(t.c_str(), pos) == 2) --pos;
  return pos;
}

int nextChar(const std::string &t, int pos) {
  const int len = static_cast<int>(t.size());
  if (pos >= len) return len;
  return std::min(len, pos + (ulIsDoubleByteCheckEx(t.c_str(), pos) == 1 ? 2 : 1));
}
int prevChar(const std::string &t, int pos) { return pos <= 0 ? 0 : boundary(t, pos - 1); }

// Spaces, word characters (double-byte ones among them) and the rest: a word is a run of one kind.
// A point or comma between two digits belongs to the number, so that a number is one word.
int charKind(const std::string &t, int pos) {
  const auto at = [&](int i) { return static_cast<unsigned char>(t[static_cast<size_t>(i)]); };
  const auto digit = [&](int i) { return i >= 0 && i < static_cast<int>(t.size()) && at(i) >= '0' && at(i) <= '9'; };
  const unsigned char c = at(pos);
  if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 0;
  if (c >= 0x80 || c == '_' || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')) return 1;
  if ((c == '.' || c == ',') && digit(pos - 1) && digit(pos + 1)) return 1;
  return 2;
}

int wordEnd(const std::string &t, int pos) {
  const int len = static_cast<int>(t.size());
  if (pos >= len) return len;
  const int kind = charKind(t, pos);
  while (pos < len && charKind(t, pos) == kind) pos = nextChar(t, pos);
  return pos;
}
int wordStart(const std::string &t, int pos) {
  if (pos <= 0) return 0;
  const int kind = charKind(t, prevChar(t, pos));
  while (pos > 0 && charKind(t, prevChar(t, pos)) == kind) pos = prevChar(t, pos);
  return pos;
}
// Ctrl+Right stops at the start of the next word, Ctrl+Left at the start of this one or the one before.
int wordRight(const std::string &t, int pos) {
  pos = wordEnd(t, pos);
  while (pos < static_cast<int>(t.size()) && charKind(t, pos) == 0) pos = nextChar(t, pos);
  return pos;
}
int wordLeft(const std::string &t, int pos) {
  while (pos > 0 && charKind(t, prevChar(t, pos)) == 0) pos = prevChar(t, pos);
  return wordStart(t, pos);
}

std::string shownText(HWND h, const EditState &s) {
  return (styleOf(h) & ES_PASSWORD) ? std::string(s.text.size(), '*') : s.text;
}

// A device context with the edit's font, for measuring.
struct Measure {
  HWND h;
  HDC dc;
  HGDIOBJ old;
  Measure(HWND hwnd, HFONT font) : h(hwnd), dc(GetDC(hwnd)), old(font ? SelectObject(dc, font) : nullptr) {}
  ~Measure() {
    if (old) SelectObject(dc, old);
    ReleaseDC(h, dc);
  }
  int width(const std::string &t, int a, int b) const {
    if (b <= a) return 0;
    SIZE z{0, 0};
    GetTextExtentPoint32A(dc, t.c_str() + a, b - a, &z);
    return z.cx;
  }
  int lineHeight() const {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    return tm.tmHeight > 0 ? tm.tmHeight : 12;
  }
};

struct Line {
  int start, end;  // end stops before the line break
};

// The lines shown: one for a single-line edit; a multi-line edit breaks at its line breaks and, unless it
// scrolls sideways, wraps after the last space that fits.
std::vector<Line> layout(HWND h, const std::string &t, const Measure &m) {
  const int len = static_cast<int>(t.size());
  if (!multiLine(h)) return {Line{0, len}};
  RECT r;
  GetClientRect(h, &r);
  const int room = r.right - r.left - 2 * kMargin;
  const bool wrap = !(styleOf(h) & ES_AUTOHSCROLL) && room > 0;
  std::vector<Line> lines;
  int start = 0;
  while (true) {
    int hardEnd = static_cast<int>(t.find('\n', static_cast<size_t>(start)));
    if (hardEnd < 0) hardEnd = len;
    int visibleEnd = hardEnd > start && t[static_cast<size_t>(hardEnd - 1)] == '\r' ? hardEnd - 1 : hardEnd;
    int ls = start;
    while (wrap) {
      int x = 0, pos = ls, lastBreak = -1;
      while (pos < visibleEnd) {
        const int next = nextChar(t, pos);
        x += m.width(t, pos, next);
        if (x > room && pos > ls) break;
        if (t[static_cast<size_t>(pos)] == ' ') lastBreak = next;
        pos = next;
      }
      if (pos >= visibleEnd) break;
      const int cut = lastBreak > ls ? lastBreak : pos;
      lines.push_back(Line{ls, cut});
      ls = cut;
    }
    lines.push_back(Line{ls, visibleEnd});
    if (hardEnd >= len) break;
    start = hardEnd + 1;
  }
  return lines;
}

int lineOf(const std::vector<Line> &lines, int pos) {
  int i = 0;
  while (i + 1 < static_cast<int>(lines.size()) && lines[static_cast<size_t>(i + 1)].start <= pos) ++i;
  return i;
}

int clientWidth(HWND h) {
  RECT r;
  GetClientRect(h, &r);
  return r.right - r.left - 2 * kMargin;
}

int visibleLines(HWND h, const Measure &m) {
  RECT r;
  GetClientRect(h, &r);
  return std::max(1, (r.bottom - r.top - 2 * kMargin) / m.lineHeight());
}

// Where a line's text begins, in client pixels, as the edit aligns it and is scrolled.
int lineLeft(HWND h, const EditState &s, const std::string &t, const Line &l, const Measure &m) {
  const int room = clientWidth(h) - m.width(t, l.start, l.end);
  const int offset = room <= 0 ? 0 : (styleOf(h) & ES_RIGHT) ? room : (styleOf(h) & ES_CENTER) ? room / 2 : 0;
  return kMargin + offset - (multiLine(h) ? 0 : s.scrollX);
}

// The character boundary nearest to a client point.
int positionAt(HWND h, const EditState &s, POINT p) {
  Measure m(h, s.font);
  const std::string t = shownText(h, s);
  const std::vector<Line> lines = layout(h, t, m);
  const int row = (p.y - kMargin) < 0 ? -1 : (p.y - kMargin) / m.lineHeight();
  const int i = std::clamp(s.firstLine + row, 0, static_cast<int>(lines.size()) - 1);
  const Line &l = lines[static_cast<size_t>(i)];
  const int left = lineLeft(h, s, t, l, m);
  int best = l.start, bestDistance = std::abs(p.x - left);
  for (int pos = nextChar(t, l.start); pos <= l.end && pos > best; pos = nextChar(t, pos)) {
    const int d = std::abs(p.x - (left + m.width(t, l.start, pos)));
    if (d < bestDistance) {
      best = pos;
      bestDistance = d;
    }
    if (pos == l.end) break;
  }
  return best;
}

void updateScrollBar(HWND h, const EditState &s, int lineCount, int shown) {
  if (!(styleOf(h) & WS_VSCROLL)) return;
  // The bar stays, disabled, while every line fits.
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL, 0, lineCount - 1,
                static_cast<UINT>(shown), s.firstLine, 0};
  SetScrollInfo(h, SB_VERT, &si, TRUE);
}

POINT caretPoint(HWND h, const EditState &s, const std::string &t, const std::vector<Line> &lines, const Measure &m) {
  const int line = lineOf(lines, s.selEnd);
  const Line &l = lines[static_cast<size_t>(line)];
  return POINT{lineLeft(h, s, t, l, m) + m.width(t, l.start, s.selEnd), kMargin + (line - s.firstLine) * m.lineHeight()};
}

void placeCaret(HWND h, const EditState &s, const std::string &t, const std::vector<Line> &lines, const Measure &m) {
  if (GetFocus() != h) return;
  const POINT p = caretPoint(h, s, t, lines, m);
  SetCaretPos(p.x, p.y);
}

// Scrolls so that the caret is in view; with it the caret itself follows when the edit has the focus.
void scrollToCaret(HWND h, EditState &s) {
  Measure m(h, s.font);
  const std::string t = shownText(h, s);
  const std::vector<Line> lines = layout(h, t, m);
  const int caretLine = lineOf(lines, s.selEnd);
  const int before = s.scrollX, top = s.firstLine;
  if (multiLine(h)) {
    const int shown = visibleLines(h, m);
    const int last = std::max(0, static_cast<int>(lines.size()) - shown);
    if (caretLine < s.firstLine) s.firstLine = caretLine;
    if (caretLine >= s.firstLine + shown) s.firstLine = caretLine - shown + 1;
    s.firstLine = std::clamp(s.firstLine, 0, last);
    updateScrollBar(h, s, static_cast<int>(lines.size()), shown);
  } else {
    const int room = clientWidth(h);
    const int x = m.width(t, 0, s.selEnd), whole = m.width(t, 0, length(s));
    if (x - s.scrollX > room - 1) s.scrollX = x - room + 1 + room / 4;
    if (x < s.scrollX) s.scrollX = std::max(0, x - room / 4);
    s.scrollX = std::clamp(s.scrollX, 0, std::max(0, whole - room + 1));
    if (x - s.scrollX > room - 1) s.scrollX = x - room + 1;
  }
  if (before != s.scrollX || top != s.firstLine) InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, s, t, lines, m);
}

void select(HWND h, EditState &s, int anchor, int caret) {
  s.selStart = boundary(s.text, anchor);
  s.selEnd = boundary(s.text, caret);
  InvalidateRect(h, nullptr, FALSE);
  scrollToCaret(h, s);
}

// Moves the caret; with Shift held the anchor stays and the selection grows or shrinks.
void moveCaret(HWND h, EditState &s, int to, bool extend) { select(h, s, extend ? s.selStart : to, to); }

// Replaces the selection, within the limit; false when nothing could go in.
bool replaceSelection(HWND h, EditState &s, std::string with, bool user) {
  int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  bool refused = false;
  if (user && (styleOf(h) & ES_NUMBER)) {
    const size_t asked = with.size();
    with.erase(std::remove_if(with.begin(), with.end(), [](char c) { return c < '0' || c > '9'; }), with.end());
    refused = with.size() < asked;
  }
  if (!multiLine(h)) {
    auto cut = with.find_first_of("\r\n");
    if (cut != std::string::npos) with.resize(cut);
  }
  int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
  if (room < static_cast<int>(with.size())) {
    int keep = std::max(room, 0);
    if (keep > 0 && ulIsDoubleByteCheckEx(with.c_str(), keep - 1) == 1) --keep;  // never half a character
    with.resize(static_cast<size_t>(keep));
    notify(h, EN_MAXTEXT);
    refused = true;
  }
  // Typing that does not all go in is told, as a refused key is.
  if (user && refused) MessageBeep(MB_OK);
  if (with.empty() && a == b) return false;
  s.undo = s.text;
  s.undoCaret = s.selEnd;
  s.canUndo = true;
  s.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), with);
  s.selStart = s.selEnd = a + static_cast<int>(with.size());
  s.modified = true;
  InvalidateRect(h, nullptr, TRUE);
  scrollToCaret(h, s);
  notify(h, EN_UPDATE);
  notify(h, EN_CHANGE);
  return true;
}

bool readOnly(HWND h) { return styleOf(h) & ES_READONLY; }

// Deletes the selection, or when there is none the stretch from the caret to the given position.
void erase(HWND h, EditState &s, int to) {
  if (readOnly(h)) return;
  if (s.selStart == s.selEnd) s.selStart = to;
  replaceSelection(h, s, "", true);
}

// The selection as CF_TEXT on the system clipboard; false when there is none or the clipboard is busy.
bool copySelection(HWND h, const EditState &s) {
  int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  if (a == b || (styleOf(h) & ES_PASSWORD)) return false;
  if (!OpenClipboard(h)) return false;
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, static_cast<size_t>(b - a) + 1);
  bool put = false;
  if (block) {
    char *p = static_cast<char *>(GlobalLock(block));
    s.text.copy(p, static_cast<size_t>(b - a), static_cast<size_t>(a));
    p[b - a] = 0;
    GlobalUnlock(block);
    put = SetClipboardData(CF_TEXT, block) != nullptr;
    if (!put) GlobalFree(block);
  }
  CloseClipboard();
  return put;
}

void paste(HWND h, EditState &s) {
  if (readOnly(h)) return;
  if (!OpenClipboard(h)) return;
  std::string text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    const char *p = static_cast<const char *>(GlobalLock(block));
    text.assign(p, strnlen(p, GlobalSize(block)));
    GlobalUnlock(block);
  }
  CloseClipboard();
  if (!text.empty()) replaceSelection(h, s, text, true);
}

void undo(HWND h, EditState &s) {
  std::swap(s.text, s.undo);
  const int caret = std::min(s.undoCaret, length(s));
  s.undoCaret = s.selEnd;
  s.selStart = s.selEnd = boundary(s.text, caret);
  s.modified = true;
  InvalidateRect(h, nullptr, TRUE);
  scrollToCaret(h, s);
  notify(h, EN_UPDATE);
  notify(h, EN_CHANGE);
}

void paint(HWND h, const EditState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH bg = GetSysColorBrush(readOnly(h) || !IsWindowEnabled(h) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (HWND p = GetParent(h)) {
    LRESULT b = SendMessageA(p, readOnly(h) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                             reinterpret_cast<LPARAM>(h));
    if (b) bg = reinterpret_cast<HBRUSH>(b);
  }
  FillRect(dc, &r, bg);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  const COLORREF ink = GetTextColor(dc);
  const std::string t = shownText(h, s);
  {
    Measure m(h, s.font);
    const std::vector<Line> lines = layout(h, t, m);
    const int height = m.lineHeight();
    const int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
    const bool showSelection = a != b && GetFocus() == h;
    const int shown = visibleLines(h, m) + 1;
    for (int i = s.firstLine; i < static_cast<int>(lines.size()) && i < s.firstLine + shown; ++i) {
      const Line &l = lines[static_cast<size_t>(i)];
      const int x = lineLeft(h, s, t, l, m), y = kMargin + (i - s.firstLine) * height;
      TextOutA(dc, x, y, t.c_str() + l.start, l.end - l.start);
      const int from = std::max(a, l.start), to = std::min(b, l.end);
      if (!showSelection || from >= to) continue;
      RECT band{x + m.width(t, l.start, from), y, x + m.width(t, l.start, to), y + height};
      FillRect(dc, &band, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
      TextOutA(dc, band.left, y, t.c_str() + from, to - from);
      SetTextColor(dc, ink);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

int caretHeight(HWND h, const EditState &s) { return Measure(h, s.font).lineHeight(); }

void scrollLines(HWND h, EditState &s, int to) {
  Measure m(h, s.font);
  const std::vector<Line> lines = layout(h, shownText(h, s), m);
  const int shown = visibleLines(h, m);
  to = std::clamp(to, 0, std::max(0, static_cast<int>(lines.size()) - shown));
  if (to == s.firstLine) return;
  s.firstLine = to;
  updateScrollBar(h, s, static_cast<int>(lines.size()), shown);
  InvalidateRect(h, nullptr, TRUE);
  placeCaret(h, s, shownText(h, s), lines, m);
}

// Up and Down keep the caret's column as near as the line allows.
int verticalMove(HWND h, const EditState &s, int lines) {
  Measure m(h, s.font);
  const std::string t = shownText(h, s);
  const std::vector<Line> all = layout(h, t, m);
  const int line = lineOf(all, s.selEnd);
  const int target = std::clamp(line + lines, 0, static_cast<int>(all.size()) - 1);
  if (target == line) return lines < 0 ? all[static_cast<size_t>(line)].start : all[static_cast<size_t>(line)].end;
  POINT p = caretPoint(h, s, t, all, m);
  p.y += (target - line) * m.lineHeight();
  return positionAt(h, s, p);
}

LRESULT keyDown(HWND h, EditState &s, WPARAM key, LPARAM lParam) {
  // The modifiers as they were when the key went down, not as they are when its message comes.
  bool shift = false, ctrl = false, alt = false;
  keyModifiers(MSG{h, WM_KEYDOWN, key, lParam, 0, {}}, &shift, &ctrl, &alt);
  const int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  const std::string &t = s.text;
  Measure m(h, s.font);
  const std::vector<Line> lines = layout(h, shownText(h, s), m);
  const Line &line = lines[static_cast<size_t>(lineOf(lines, s.selEnd))];
  switch (key) {
    case VK_LEFT:
      // Without Shift an arrow first gives up the selection at its side.
      if (!shift && a != b && !ctrl) moveCaret(h, s, a, false);
      else moveCaret(h, s, ctrl ? wordLeft(t, s.selEnd) : prevChar(t, s.selEnd), shift);
      break;
    case VK_RIGHT:
      if (!shift && a != b && !ctrl) moveCaret(h, s, b, false);
      else moveCaret(h, s, ctrl ? wordRight(t, s.selEnd) : nextChar(t, s.selEnd), shift);
      break;
    case VK_HOME: moveCaret(h, s, ctrl ? 0 : line.start, shift); break;
    case VK_END: moveCaret(h, s, ctrl ? length(s) : line.end, shift); break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT: {
      if (!multiLine(h)) return 0;
      const int page = visibleLines(h, m);
      const int by = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
      moveCaret(h, s, verticalMove(h, s, by), shift);
      break;
    }
    case VK_DELETE:
      if (shift) SendMessageA(h, WM_CUT, 0, 0);
      else erase(h, s, ctrl ? wordRight(t, s.selEnd) : nextChar(t, s.selEnd));
      break;
    case VK_INSERT:
      if (ctrl) SendMessageA(h, WM_COPY, 0, 0);
      else if (shift) SendMessageA(h, WM_PASTE, 0, 0);
      break;
    default: return 0;
  }
  return 0;
}

LRESULT character(HWND h, EditState &s, unsigned char c) {
  if (s.pendingLead < 0) {
    switch (c) {
      case 0x01: select(h, s, 0, length(s)); return 0;          // Ctrl+A
      case 0x03: SendMessageA(h, WM_COPY, 0, 0); return 0;      // Ctrl+C
      case 0x16: SendMessageA(h, WM_PASTE, 0, 0); return 0;     // Ctrl+V
      case 0x18: SendMessageA(h, WM_CUT, 0, 0); return 0;       // Ctrl+X
      case 0x1A: SendMessageA(h, EM_UNDO, 0, 0); return 0;      // Ctrl+Z
      case 0x7F: erase(h, s, wordLeft(s.text, s.selEnd)); return 0;  // Ctrl+Backspace
    }
  }
  if (readOnly(h)) return 0;
  if (s.pendingLead >= 0) {
    std::string pair{static_cast<char>(s.pendingLead), static_cast<char>(c)};
    s.pendingLead = -1;
    replaceSelection(h, s, pair, true);
    return 0;
  }
  if (ulIsCP932LeadByte(c)) {
    s.pendingLead = c;
    return 0;
  }
  if (c == '\b') erase(h, s, prevChar(s.text, s.selEnd));
  else if (c == '\r' && multiLine(h)) replaceSelection(h, s, "\r\n", true);
  else if (c >= 0x20 || c == '\t') replaceSelection(h, s, std::string(1, static_cast<char>(c)), true);
  return 0;
}

bool nearPoint(POINT a, POINT b) {
  return std::abs(a.x - b.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
         std::abs(a.y - b.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
}

LRESULT mouse(HWND h, EditState &s, UINT msg, WPARAM wParam, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (msg) {
    case WM_LBUTTONDOWN: {
      if (GetFocus() != h) SetFocus(h);
      // The third press of a triple-click, soon after the double-click and where it was.
      if (s.tripleArmed && GetMessageTime() - s.doubleClickTime <= 500 && nearPoint(p, s.doubleClickAt)) {
        s.tripleArmed = false;
        select(h, s, 0, length(s));
        return 0;
      }
      s.tripleArmed = false;
      moveCaret(h, s, positionAt(h, s, p), wParam & MK_SHIFT);
      s.dragging = true;
      SetCapture(h);
      return 0;
    }
    case WM_LBUTTONDBLCLK: {
      if (GetFocus() != h) SetFocus(h);
      const int at = positionAt(h, s, p);
      const std::string &t = s.text;
      // The word the pointer is on: the one that begins at the press, or the one that ends there.
      int from = at, to = at;
      if (at < length(s) && charKind(t, at) != 0) {
        from = wordStart(t, at);
        to = wordEnd(t, at);
      } else if (at > 0) {
        from = wordStart(t, at);
        to = at;
      }
      select(h, s, from, to);
      s.tripleArmed = true;
      s.doubleClickTime = static_cast<DWORD>(GetMessageTime());
      s.doubleClickAt = p;
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s.dragging && (wParam & MK_LBUTTON)) moveCaret(h, s, positionAt(h, s, p), true);
      return 0;
    case WM_LBUTTONUP:
      if (s.dragging) {
        s.dragging = false;
        ReleaseCapture();
      }
      return 0;
  }
  return 0;
}

LRESULT handle(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

// The caret is made when the edit takes the focus, and a new font while focused makes one of its height.
LRESULT editProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS || (msg == WM_SETFONT && GetFocus() == h)) {
    if (msg != WM_SETFOCUS) DestroyCaret();
    LRESULT r = handle(h, msg, wParam, lParam);
    if (msg != WM_KILLFOCUS)
      if (EditState *s = stateOf(h)) {
        CreateCaret(h, nullptr, 1, caretHeight(h, *s));
        scrollToCaret(h, *s);
        ShowCaret(h);
      }
    return r;
  }
  return handle(h, msg, wParam, lParam);
}

LRESULT handle(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  EditState *s = stateOf(h);
  switch (msg) {
    case WM_NCCREATE: {
      auto *st = new EditState;
      auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) st->text = cs->lpszName;
      SetWindowLongPtrA(h, 0, reinterpret_cast<LONG_PTR>(st));
      return TRUE;
    }
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrA(h, 0, 0);
      return 0;
  }
  if (!s) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: paint(h, *s); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_GETDLGCODE: return 0x0001 | 0x0008 | 0x0080;  // arrows, characters, selection on tabbing in
    case WM_SETFONT:
      s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(s->font);
    case WM_SIZE: scrollToCaret(h, *s); return 0;
    case WM_SETTEXT:
      s->text = lParam ? reinterpret_cast<const char *>(lParam) : "";
      s->selStart = s->selEnd = 0;
      s->scrollX = s->firstLine = 0;
      s->modified = false;
      s->canUndo = false;
      InvalidateRect(h, nullptr, TRUE);
      scrollToCaret(h, *s);
      return TRUE;
    case WM_GETTEXT: {
      int size = static_cast<int>(wParam);
      char *buf = reinterpret_cast<char *>(lParam);
      if (!buf || size <= 0) return 0;
      int n = std::min<int>(static_cast<int>(s->text.size()), size - 1);
      if (n > 0 && n < static_cast<int>(s->text.size()) && ulIsDoubleByteCheckEx(s->text.c_str(), n) == 2) --n;
      s->text.copy(buf, static_cast<size_t>(n));
      buf[n] = 0;
      return n;
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(s->text.size());
    case EM_GETSEL:
      if (wParam) *reinterpret_cast<DWORD *>(wParam) = static_cast<DWORD>(std::min(s->selStart, s->selEnd));
      if (lParam) *reinterpret_cast<DWORD *>(lParam) = static_cast<DWORD>(std::max(s->selStart, s->selEnd));
      return MAKELONG(static_cast<WORD>(std::min(s->selStart, s->selEnd)), static_cast<WORD>(std::max(s->selStart, s->selEnd)));
    case EM_SETSEL: {
      int a = static_cast<int>(static_cast<intptr_t>(wParam)), b = static_cast<int>(lParam);
      // A start of -1 takes the selection away; an end of -1 runs to the end of the text.
      if (a < 0) select(h, *s, s->selEnd, s->selEnd);
      else select(h, *s, a, b < 0 ? length(*s) : b);
      return 0;
    }
    case EM_REPLACESEL:
      replaceSelection(h, *s, lParam ? reinterpret_cast<const char *>(lParam) : "", false);
      if (!wParam) s->canUndo = false;
      return 0;
    case EM_SCROLLCARET: scrollToCaret(h, *s); return TRUE;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_LIMITTEXT: s->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETREADONLY:
      SetWindowLongA(h, GWL_STYLE, wParam ? static_cast<LONG>(styleOf(h) | ES_READONLY) : static_cast<LONG>(styleOf(h) & ~ES_READONLY));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT: {
      Measure m(h, s->font);
      return static_cast<LRESULT>(layout(h, shownText(h, *s), m).size());
    }
    case EM_CANUNDO: return s->canUndo;
    case EM_UNDO:
    case WM_UNDO:
      if (!s->canUndo || readOnly(h)) return FALSE;
      undo(h, *s);
      return TRUE;
    case WM_CLEAR:
      if (!readOnly(h)) replaceSelection(h, *s, "", true);
      return 0;
    case WM_CUT:
      if (!readOnly(h) && copySelection(h, *s)) replaceSelection(h, *s, "", true);
      return 0;
    case WM_COPY: copySelection(h, *s); return 0;
    case WM_PASTE: paste(h, *s); return 0;
    case WM_CHAR: return character(h, *s, static_cast<unsigned char>(wParam));
    case WM_KEYDOWN: return keyDown(h, *s, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: return mouse(h, *s, msg, wParam, lParam);
    case WM_CAPTURECHANGED: s->dragging = false; return 0;
    case WM_MOUSEWHEEL:
      if (!multiLine(h)) break;
      scrollLines(h, *s, s->firstLine - 3 * GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA);
      return 0;
    case WM_VSCROLL: {
      if (!multiLine(h)) break;
      Measure m(h, s->font);
      const int page = visibleLines(h, m);
      switch (LOWORD(wParam)) {
        case SB_LINEUP: scrollLines(h, *s, s->firstLine - 1); break;
        case SB_LINEDOWN: scrollLines(h, *s, s->firstLine + 1); break;
        case SB_PAGEUP: scrollLines(h, *s, s->firstLine - page); break;
        case SB_PAGEDOWN: scrollLines(h, *s, s->firstLine + page); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: scrollLines(h, *s, static_cast<SHORT>(HIWORD(wParam))); break;
        case SB_TOP: scrollLines(h, *s, 0); break;
        case SB_BOTTOM: scrollLines(h, *s, 1 << 20); break;
      }
      return 0;
    }
    case WM_SETFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      // A press held on the text ends with the focus, so that the next click reaches where it is made.
      if (GetCapture() == h) ReleaseCapture();
      InvalidateRect(h, nullptr, FALSE);
      notify(h, EN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerEdit() { registerControlClass("Edit", editProc, CS_DBLCLKS, 1, IDC_IBEAM); }

}  // namespace qvw
