// The status bar: a strip along the bottom of its parent divided into parts of text, with an optional
// size grip in the corner.
#include <string>
#include <vector>

#include "platform/win/controls/controls_p.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

// Also the number of parts that the single index byte of SB_SETTEXTA can address, 0 to 255.
constexpr int kMaxParts = 256;
constexpr int kGrip = kSizeGrip;

// The three vectors run in parallel, one entry per part, and must keep the same length;
// SB_SETPARTS resizes them together. A right edge of -1 means up to the end of the bar. There is
// at least one part, so index 0 is valid for WM_CREATE and WM_SETTEXT.
struct Bar {
  std::vector<int> rights{-1};
  std::vector<std::string> texts{std::string()};
  std::vector<UINT> flags{0};
  HFONT font = nullptr;
};

// The bar's own font is selected for the measurement, so the height follows it: a text height of
// 13 gives a bar of 21. The old font goes back before the DC is released.
int barHeight(HWND h, Bar &b) {
  HDC dc = GetDC(h);
  HGDIOBJ old = b.font ? SelectObject(dc, b.font) : nullptr;
  TEXTMETRICA tm{};
  GetTextMetricsA(dc, &tm);
  if (old) SelectObject(dc, old);
  ReleaseDC(h, dc);
  return tm.tmHeight + 8;
}

// Along the bottom of the parent's client area, full width, unless the styles keep it in place.
void align(HWND h, Bar &b) {
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  if (style & CCS_NORESIZE) return;
  HWND parent = GetParent(h);
  if (!parent) return;
  RECT pc;
  GetClientRect(parent, &pc);
  const int height = barHeight(h, b);
  // The position is a two-bit value in which CCS_BOTTOM has both bits set, so it is masked and
  // compared. Every value other than CCS_TOP puts the bar at the bottom.
  const bool top = (style & CCS_BOTTOM) == CCS_TOP;
  // The bar keeps its place but still takes the parent's width and the font's height. A child is
  // positioned in its parent's client coordinates, hence the conversion from the screen.
  if (style & CCS_NOPARENTALIGN) {
    RECT w;
    GetWindowRect(h, &w);
    POINT pt{w.left, w.top};
    ScreenToClient(parent, &pt);
    SetWindowPos(h, nullptr, pt.x, pt.y, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  SetWindowPos(h, nullptr, 0, top ? 0 : pc.bottom - height, pc.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Each part starts where the one before it ends. In a bar 400 wide, edges {130, -1} give 0 to 130
// and 130 to 400, or 130 to 386 with the 14 px grip. A bad index returns false and leaves r as it
// was.
bool partRect(HWND h, const Bar &b, int part, RECT &r) {
  if (part < 0 || part >= static_cast<int>(b.rights.size())) return false;
  RECT c;
  GetClientRect(h, &c);
  int right = c.right;
  if (GetWindowLongA(h, GWL_STYLE) & SBARS_SIZEGRIP) right -= kGrip;
  const int left = part == 0 ? 0 : b.rights[part - 1];
  int edge = b.rights[part] < 0 ? right : b.rights[part];
  // The last part stops before the grip even when its edge was given as a number.
  if (part == static_cast<int>(b.rights.size()) - 1 && edge > right) edge = right;
  // A part that follows one with edge -1 has no room left. It starts at the right end, and the
  // next line keeps its width from going negative.
  r = RECT{left < 0 ? right : left, c.top + 2, edge, c.bottom};
  if (r.left > r.right) r.left = r.right;
  return true;
}

void paint(HWND h, Bar &b) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  HGDIOBJ old = b.font ? SelectObject(dc, b.font) : nullptr;
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (int i = 0; i < static_cast<int>(b.rights.size()); ++i) {
    RECT r;
    partRect(h, b, i, r);
    if (!(b.flags[i] & SBT_NOBORDERS)) DrawEdge(dc, &r, (b.flags[i] & SBT_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
    RECT t = r;
    InflateRect(&t, -3, -1);
    DrawTextA(dc, b.texts[i].c_str(), static_cast<int>(b.texts[i].size()), &t,
              DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // The grip goes on last and takes the whole client area, as it sits in the corner of the bar and
  // not of a part.
  if (GetWindowLongA(h, GWL_STYLE) & SBARS_SIZEGRIP) paintSizeGrip(dc, c);
  if (old) SelectObject(dc, old);
  EndPaint(h, &ps);
}

// Answers both the text and the length query, with the length in the low word and the drawing
// flags in the high word. The message carries no buffer size, so out must have room for the length
// plus a terminator. A bad index writes nothing and returns 0.
LRESULT textOf(const Bar &b, int part, char *out) {
  if (part < 0 || part >= static_cast<int>(b.texts.size())) return 0;
  const std::string &t = b.texts[part];
  if (out) t.copy(out, t.size()), out[t.size()] = '\0';
  return MAKELONG(static_cast<WORD>(t.size()), static_cast<WORD>(b.flags[part]));
}

LRESULT statusProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Bar *b = controlState<Bar>(h, msg);
  if (!b) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_CREATE: {
      const auto *cs = reinterpret_cast<const CREATESTRUCTA *>(lParam);
      if (cs->lpszName) b->texts[0] = cs->lpszName;
      align(h, *b);
      return 0;
    }
    // The resize in align can bring WM_SIZE back here; the repeat computes the same rectangle, so
    // it settles. The arguments are ignored and the parent's client area is measured instead.
    case WM_SIZE: align(h, *b); return 0;
    case WM_PAINT: paint(h, *b); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: {
      if (!(GetWindowLongA(h, GWL_STYLE) & SBARS_SIZEGRIP)) break;
      POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ScreenToClient(h, &pt);
      RECT c;
      GetClientRect(h, &c);
      // Reporting the corner as HTBOTTOMRIGHT is what makes a press there arrive as
      // WM_NCLBUTTONDOWN with that code, which starts the sizing below.
      if (pt.x >= c.right - kGrip && pt.y >= c.bottom - kGrip) return HTBOTTOMRIGHT;
      return HTCLIENT;
    }
    case WM_NCLBUTTONDOWN:
      if (wParam != HTBOTTOMRIGHT) break;
      // Returns once the button is up. The message holds screen coordinates, which is what the
      // tracking compares with the cursor position.
      trackSizeGrip(h, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case SB_SETPARTS: {
      const int n = static_cast<int>(wParam);
      if (n <= 0 || n > kMaxParts || !lParam) return FALSE;
      const int *rights = reinterpret_cast<const int *>(lParam);
      // The edges are copied, so the caller's array need not outlive the call. Parts that remain
      // keep their text and flags; added ones start empty with flags 0.
      b->rights.assign(rights, rights + n);
      b->texts.resize(n);
      b->flags.resize(n);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      const int n = static_cast<int>(b->rights.size());
      // At most wParam edges are written, but the full count is returned, so a null pointer asks
      // for the count alone.
      if (int *out = reinterpret_cast<int *>(lParam))
        for (int i = 0; i < n && i < static_cast<int>(wParam); ++i) out[i] = b->rights[i];
      return n;
    }
    case SB_SETTEXTA: {
      // The low byte is the part and the next byte its drawing flags: 0x101 sets part 1 with flag
      // 0x100.
      const int part = static_cast<int>(wParam & 0xFF);
      if (part >= static_cast<int>(b->texts.size())) return FALSE;
      const char *text = reinterpret_cast<const char *>(lParam);
      b->texts[part] = text ? text : "";
      b->flags[part] = static_cast<UINT>(wParam) & 0xFF00;
      RECT r;
      partRect(h, *b, part, r);
      InvalidateRect(h, &r, TRUE);
      return TRUE;
    }
    case SB_GETTEXTA: return textOf(*b, static_cast<int>(wParam), reinterpret_cast<char *>(lParam));
    case SB_GETTEXTLENGTHA: return textOf(*b, static_cast<int>(wParam), nullptr);
    case SB_GETRECT: {
      auto *r = reinterpret_cast<RECT *>(lParam);
      return r && partRect(h, *b, static_cast<int>(wParam), *r);
    }
    case WM_SETTEXT:
      // The window text is the first part's text. It is kept here and not passed on to the default
      // procedure.
      b->texts[0] = lParam ? reinterpret_cast<const char *>(lParam) : "";
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_SETFONT:
    case WM_GETFONT: return fontMessage(h, b->font, msg, wParam, lParam);
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

void registerStatusBar() { registerControlClass(STATUSCLASSNAMEA, statusProc, CS_DBLCLKS, 1, IDC_ARROW); }

}  // namespace qvw
