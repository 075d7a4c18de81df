// The edit control, single- and multi-line: its text, selection, limit, modify mark, read-only state,
// character input and change notifications are complete; the drawing is the text, with the caret.
// Text is CP932: a double-byte character is never split by the selection or by deleting.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/ulw/ultext.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/core/wincore_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

struct EditState {
  std::string text;
  int selStart = 0, selEnd = 0;
  int limit = 30000;
  bool modified = false;
  std::string undo;
  bool canUndo = false;
  int pendingLead = -1;  // the lead byte of a double-byte character whose trail byte is still to come
  HFONT font = nullptr;
};

EditState *stateOf(HWND h) { return reinterpret_cast<EditState *>(GetWindowLongPtrA(h, 0)); }
DWORD styleOf(HWND h) { return static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)); }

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

// Replaces the selection, within the limit; false when nothing could go in.
bool replaceSelection(HWND h, EditState &s, std::string with, bool user) {
  int a = std::min(s.selStart, s.selEnd), b = std::max(s.selStart, s.selEnd);
  if (user && (styleOf(h) & ES_NUMBER))
    with.erase(std::remove_if(with.begin(), with.end(), [](char c) { return c < '0' || c > '9'; }), with.end());
  if (!(styleOf(h) & ES_MULTILINE)) {
    auto cut = with.find_first_of("\r\n");
    if (cut != std::string::npos) with.resize(cut);
  }
  int room = s.limit - (static_cast<int>(s.text.size()) - (b - a));
  if (room < static_cast<int>(with.size())) {
    int keep = std::max(room, 0);
    if (keep > 0 && ulIsDoubleByteCheckEx(with.c_str(), keep - 1) == 1) --keep;  // never half a character
    with.resize(static_cast<size_t>(keep));
    notify(h, EN_MAXTEXT);
  }
  if (with.empty() && a == b) return false;
  s.undo = s.text;
  s.canUndo = true;
  s.text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), with);
  s.selStart = s.selEnd = a + static_cast<int>(with.size());
  s.modified = true;
  InvalidateRect(h, nullptr, TRUE);
  notify(h, EN_UPDATE);
  notify(h, EN_CHANGE);
  return true;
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
  if (styleOf(h) & ES_READONLY) return;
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

void paint(HWND h, const EditState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT r;
  GetClientRect(h, &r);
  HBRUSH bg = GetSysColorBrush((styleOf(h) & ES_READONLY) || !IsWindowEnabled(h) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (HWND p = GetParent(h)) {
    LRESULT b = SendMessageA(p, (styleOf(h) & ES_READONLY) ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT,
                             reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(h));
    if (b) bg = reinterpret_cast<HBRUSH>(b);
  }
  FillRect(dc, &r, bg);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  std::string shown = (styleOf(h) & ES_PASSWORD) ? std::string(s.text.size(), '*') : s.text;
  RECT t{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  UINT align = (styleOf(h) & ES_RIGHT) ? DT_RIGHT : (styleOf(h) & ES_CENTER) ? DT_CENTER : DT_LEFT;
  DrawTextA(dc, shown.c_str(), static_cast<int>(shown.size()), &t,
            align | DT_NOPREFIX | ((styleOf(h) & ES_MULTILINE) ? DT_WORDBREAK : DT_SINGLELINE));
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(h, &ps);
}

// Where the caret stands before the selection's end: after the text of its line, as the line is
// aligned, one text line down per line break before it.
POINT caretPoint(HWND h, const EditState &s, int *height) {
  std::string shown = (styleOf(h) & ES_PASSWORD) ? std::string(s.text.size(), '*') : s.text;
  size_t lineStart = shown.rfind('\n', s.selEnd > 0 ? static_cast<size_t>(s.selEnd - 1) : 0);
  lineStart = (lineStart == std::string::npos || s.selEnd == 0) ? 0 : lineStart + 1;
  size_t lineEnd = shown.find_first_of("\r\n", lineStart);
  if (lineEnd == std::string::npos) lineEnd = shown.size();
  int line = static_cast<int>(std::count(shown.begin(), shown.begin() + static_cast<long>(lineStart), '\n'));
  HDC dc = GetDC(h);
  HGDIOBJ oldFont = s.font ? SelectObject(dc, s.font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  SIZE before{0, 0}, whole{0, 0};
  GetTextExtentPoint32A(dc, shown.c_str() + lineStart, s.selEnd - static_cast<int>(lineStart), &before);
  GetTextExtentPoint32A(dc, shown.c_str() + lineStart, static_cast<int>(lineEnd - lineStart), &whole);
  if (oldFont) SelectObject(dc, oldFont);
  ReleaseDC(h, dc);
  RECT r;
  GetClientRect(h, &r);
  int room = (r.right - r.left - 2) - whole.cx;
  int offset = (styleOf(h) & ES_RIGHT) ? room : (styleOf(h) & ES_CENTER) ? room / 2 : 0;
  *height = tm.tmHeight > 0 ? tm.tmHeight : 12;
  return POINT{r.left + 1 + std::max(offset, 0) + before.cx, r.top + 1 + line * *height};
}

LRESULT handle(HWND h, UINT msg, WPARAM wParam, LPARAM lParam);

// The caret follows the selection after every message the focused edit handles.
LRESULT editProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  // A new font while focused makes a caret of the new height.
  if (msg == WM_SETFOCUS || msg == WM_KILLFOCUS || (msg == WM_SETFONT && GetFocus() == h)) {
    if (msg != WM_SETFOCUS) DestroyCaret();
    LRESULT r = handle(h, msg, wParam, lParam);
    if (msg != WM_KILLFOCUS && stateOf(h)) {
      int height = 0;
      POINT p = caretPoint(h, *stateOf(h), &height);
      CreateCaret(h, nullptr, 1, height);
      SetCaretPos(p.x, p.y);
      ShowCaret(h);
    }
    return r;
  }
  LRESULT r = handle(h, msg, wParam, lParam);
  if (msg != WM_PAINT && msg != WM_NCDESTROY && GetFocus() == h)
    if (const EditState *s = stateOf(h)) {
      int height = 0;
      POINT p = caretPoint(h, *s, &height);
      SetCaretPos(p.x, p.y);
    }
  return r;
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
      if (s) s->font = reinterpret_cast<HFONT>(wParam);
      if (lParam) InvalidateRect(h, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return s ? reinterpret_cast<LRESULT>(s->font) : 0;
    case WM_SETTEXT:
      s->text = lParam ? reinterpret_cast<const char *>(lParam) : "";
      s->selStart = s->selEnd = 0;
      s->modified = false;
      s->canUndo = false;
      InvalidateRect(h, nullptr, TRUE);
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
      const int len = static_cast<int>(s->text.size());
      // A start of -1 takes the selection away; an end of -1 runs to the end of the text.
      if (a < 0) {
        s->selStart = s->selEnd;
      } else {
        s->selStart = boundary(s->text, a);
        s->selEnd = boundary(s->text, b < 0 ? len : b);
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case EM_REPLACESEL:
      replaceSelection(h, *s, lParam ? reinterpret_cast<const char *>(lParam) : "", false);
      if (!wParam) s->canUndo = false;
      return 0;
    case EM_SCROLLCARET: return TRUE;
    case EM_GETMODIFY: return s->modified;
    case EM_SETMODIFY: s->modified = wParam != 0; return 0;
    case EM_LIMITTEXT: s->limit = wParam ? static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)) : 0x7FFFFFFE; return 0;
    case EM_GETLIMITTEXT: return s->limit;
    case EM_SETREADONLY:
      SetWindowLongA(h, GWL_STYLE, wParam ? static_cast<LONG>(styleOf(h) | ES_READONLY) : static_cast<LONG>(styleOf(h) & ~ES_READONLY));
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(std::count(s->text.begin(), s->text.end(), '\n') + 1);
    case EM_CANUNDO: return s->canUndo;
    case EM_UNDO:
    case WM_UNDO:
      if (!s->canUndo) return FALSE;
      std::swap(s->text, s->undo);
      s->selStart = s->selEnd = static_cast<int>(s->text.size());
      InvalidateRect(h, nullptr, TRUE);
      notify(h, EN_CHANGE);
      return TRUE;
    case WM_CLEAR:
      if (!(styleOf(h) & ES_READONLY)) replaceSelection(h, *s, "", true);
      return 0;
    case WM_CUT:
      if (!(styleOf(h) & ES_READONLY) && copySelection(h, *s)) replaceSelection(h, *s, "", true);
      return 0;
    case WM_COPY: copySelection(h, *s); return 0;
    case WM_PASTE: paste(h, *s); return 0;
    case WM_CHAR: {
      unsigned char c = static_cast<unsigned char>(wParam);
      // Ctrl+X, C and V come as their control characters.
      if (s->pendingLead < 0 && (c == 0x18 || c == 0x03 || c == 0x16)) {
        SendMessageA(h, c == 0x18 ? WM_CUT : c == 0x03 ? WM_COPY : WM_PASTE, 0, 0);
        return 0;
      }
      if (styleOf(h) & ES_READONLY) return 0;
      if (s->pendingLead >= 0) {
        std::string pair{static_cast<char>(s->pendingLead), static_cast<char>(c)};
        s->pendingLead = -1;
        replaceSelection(h, *s, pair, true);
        return 0;
      }
      if (ulIsCP932LeadByte(c)) {
        s->pendingLead = c;
        return 0;
      }
      if (c == '\b') {
        if (s->selStart == s->selEnd && s->selStart > 0) s->selStart = boundary(s->text, s->selStart - 1);
        replaceSelection(h, *s, "", true);
      } else if (c == '\r' && (styleOf(h) & ES_MULTILINE)) {
        replaceSelection(h, *s, "\r\n", true);
      } else if (c >= 0x20 || c == '\t') {
        replaceSelection(h, *s, std::string(1, static_cast<char>(c)), true);
      }
      return 0;
    }
    case WM_KEYDOWN: {
      const int len = static_cast<int>(s->text.size());
      switch (wParam) {
        case VK_LEFT: s->selStart = s->selEnd = boundary(s->text, std::min(s->selStart, s->selEnd) - 1); break;
        case VK_RIGHT: {
          int p = std::max(s->selStart, s->selEnd);
          p += (p < len && ulIsDoubleByteCheckEx(s->text.c_str(), p) == 1) ? 2 : 1;
          s->selStart = s->selEnd = std::min(p, len);
          break;
        }
        case VK_HOME: s->selStart = s->selEnd = 0; break;
        case VK_END: s->selStart = s->selEnd = len; break;
        case VK_DELETE:
          if (!(styleOf(h) & ES_READONLY)) {
            if (s->selStart == s->selEnd && s->selEnd < len)
              s->selEnd = std::min(len, s->selEnd + (ulIsDoubleByteCheckEx(s->text.c_str(), s->selEnd) == 1 ? 2 : 1));
            replaceSelection(h, *s, "", true);
          }
          break;
        default: return 0;
      }
      InvalidateRect(h, nullptr, FALSE);
      return 0;
    }
    case WM_LBUTTONDOWN: SetFocus(h); return 0;
    case WM_SETFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      notify(h, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      InvalidateRect(h, nullptr, FALSE);
      notify(h, EN_KILLFOCUS);
      return 0;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerEdit() { registerControlClass("Edit", editProc, CS_DBLCLKS, 1, IDC_IBEAM); }

}  // namespace qvw
