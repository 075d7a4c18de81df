// The scroll bar control and the scroll-info calls. The model is complete; the drawing is plain: the
// trough in the scroll bar colour and the thumb as a raised face.
#include <algorithm>

#include "platform/win/core/wincore_p.h"
#include "platform/win/controls/controls_p.h"
#include "platform/win/winctl.h"

namespace qvw {

namespace {

struct ScrollState {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0, track = 0;
  UINT disabled = 0;  // ESB_* arrows
};

ScrollState *stateOf(HWND hwnd) {
  return reinterpret_cast<ScrollState *>(GetWindowLongPtrA(hwnd, 0));
}

// The largest position a page still fits at.
int maxPos(const ScrollState &s) {
  int top = s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
  return std::max(s.min, top);
}

void paint(HWND hwnd, const ScrollState &s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
  bool vert = GetWindowLongA(hwnd, GWL_STYLE) & SBS_VERT;
  int len = vert ? r.bottom : r.right, thick = vert ? r.right : r.bottom;
  int span = s.max - s.min + 1;
  if (span > 0 && len > 2 * thick && s.disabled != ESB_DISABLE_BOTH) {
    int room = len - 2 * thick;
    int thumb = s.page ? std::max(thick / 2, static_cast<int>(static_cast<long>(room) * s.page / span)) : thick;
    thumb = std::min(thumb, room);
    int range = std::max(maxPos(s) - s.min, 1);
    int at = thick + static_cast<int>(static_cast<long>(room - thumb) * (s.pos - s.min) / range);
    RECT t = vert ? RECT{0, at, thick, at + thumb} : RECT{at, 0, at + thumb, thick};
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &t, GetSysColorBrush(COLOR_BTNSHADOW));
  }
  EndPaint(hwnd, &ps);
}

LRESULT scrollProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  ScrollState *s = stateOf(hwnd);
  switch (msg) {
    case WM_NCCREATE:
      SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ScrollState));
      break;
    case WM_NCDESTROY:
      delete s;
      SetWindowLongPtrA(hwnd, 0, 0);
      return 0;
    case WM_PAINT:
      if (s) paint(hwnd, *s);
      return 0;
    case WM_ERASEBKGND: return 1;
    case SBM_SETSCROLLINFO: {
      auto *si = reinterpret_cast<const SCROLLINFO *>(lParam);
      if (!s || !si) return 0;
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        s->max = std::max(si->nMin, si->nMax);
      }
      if (si->fMask & SIF_PAGE) s->page = std::min<UINT>(si->nPage, static_cast<UINT>(s->max - s->min + 1));
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      s->pos = std::clamp(s->pos, s->min, maxPos(*s));
      if (wParam) InvalidateRect(hwnd, nullptr, TRUE);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto *si = reinterpret_cast<SCROLLINFO *>(lParam);
      if (!s || !si) return FALSE;
      if (si->fMask & SIF_RANGE) {
        si->nMin = s->min;
        si->nMax = s->max;
      }
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->track;
      return TRUE;
    }
    case SBM_SETPOS: {
      if (!s) return 0;
      int old = s->pos;
      s->pos = std::clamp(static_cast<int>(wParam), s->min, maxPos(*s));
      if (lParam) InvalidateRect(hwnd, nullptr, TRUE);
      return old;
    }
    case SBM_GETPOS: return s ? s->pos : 0;
    case SBM_SETRANGE:
      if (!s) return 0;
      s->min = static_cast<int>(wParam);
      s->max = std::max(s->min, static_cast<int>(lParam));
      s->pos = std::clamp(s->pos, s->min, maxPos(*s));
      return s->pos;
    case SBM_ENABLE_ARROWS:
      if (!s) return FALSE;
      s->disabled = static_cast<UINT>(wParam) & ESB_DISABLE_BOTH;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

void registerScrollBar() {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
  wc.lpfnWndProc = scrollProc;
  wc.cbWndExtra = sizeof(void *);
  wc.lpszClassName = "ScrollBar";
  RegisterClassExA(&wc);
}

}  // namespace qvw

using namespace qvw;

// Scroll bars of a window's own frame are not built yet; SB_CTL addresses a scroll bar control.
static bool controlBar(HWND hwnd, int bar) {
  if (bar == SB_CTL) return true;
  (void)hwnd;
  notBuilt("scroll bars of a window frame");
  return false;
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO *info, BOOL redraw) {
  if (!info || !controlBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO *info) {
  if (!info || !controlBar(hwnd, bar)) return FALSE;
  return static_cast<BOOL>(SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (!controlBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
}

int GetScrollPos(HWND hwnd, int bar) {
  if (!controlBar(hwnd, bar)) return 0;
  return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  if (!controlBar(hwnd, bar)) return FALSE;
  SendMessageA(hwnd, SBM_SETRANGE, static_cast<WPARAM>(min), max);
  if (redraw) InvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!controlBar(hwnd, static_cast<int>(bar))) return FALSE;
  return static_cast<BOOL>(SendMessageA(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
}
