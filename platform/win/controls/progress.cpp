// The progress bar: a range, a position and a step, drawn as a run of blocks (or one smooth bar); the
// marquee style instead moves a band of blocks across on a timer.
#include <algorithm>

#include "platform/win/controls/controls_p.h"
#include "platform/win/wincommctl.h"

namespace qvw {

namespace {

// The id ties together SetTimer, the WM_TIMER filter and both KillTimer calls, so they must all
// use this one.
constexpr UINT_PTR kMarqueeTimer = 1;
constexpr int kBlock = 8;
constexpr int kBandBlocks = 5;

// One per window, reached through its first extra pointer. setPos keeps pos inside low..high.
struct Progress {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  int marquee = 0;  // the band's left edge, in pixels, while the marquee runs
  bool marqueeOn = false;
};

Progress *progressOf(HWND h) { return reinterpret_cast<Progress *>(GetWindowLongPtrA(h, 0)); }

// Returns the position from before the call, which the position messages hand back. The upper
// bound is never below low, as std::clamp needs ordered bounds: a range of 50..20 pins the
// position at 50.
int setPos(HWND h, Progress &p, int pos) {
  const int old = p.pos;
  p.pos = std::clamp(pos, p.low, std::max(p.low, p.high));
  if (p.pos != old) InvalidateRect(h, nullptr, TRUE);
  return old;
}

// The old range comes back packed in two 16-bit halves, so wider ends set through PBM_SETRANGE32
// are cut there; PBM_GETRANGE gives them whole.
LRESULT setRange(HWND h, Progress &p, int low, int high) {
  const LRESULT old = MAKELONG(static_cast<WORD>(p.low), static_cast<WORD>(p.high));
  p.low = low;
  p.high = high;
  setPos(h, p, p.pos);
  // setPos repaints only when the position moves, but an unchanged position still fills a
  // different share of a new range.
  InvalidateRect(h, nullptr, TRUE);
  return old;
}

void paint(HWND h, const Progress &p) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(h, &ps);
  RECT c;
  GetClientRect(h, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge(dc, &c, BDR_SUNKENOUTER, BF_RECT);
  RECT in = c;
  InflateRect(&in, -1, -1);
  const DWORD style = static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE));
  HBRUSH fill = GetSysColorBrush(COLOR_HIGHLIGHT);
  const int width = in.right - in.left;
  if (style & PBS_MARQUEE) {
    RECT band{in.left + p.marquee, in.top, std::min<LONG>(in.right, in.left + p.marquee + kBandBlocks * kBlock),
              in.bottom};
    // Near the right end the band can start past the inner edge, which leaves nothing to fill.
    if (p.marqueeOn && band.left < band.right) FillRect(dc, &band, fill);
  } else if (p.high > p.low) {
    // The product is taken in 64 bits so that a large range can't overflow it. Width 198 at
    // position 50 of 0..100 gives 99 pixels.
    const int done = static_cast<int>(static_cast<int64_t>(width) * (p.pos - p.low) / (p.high - p.low));
    if (style & PBS_SMOOTH) {
      RECT r{in.left, in.top, in.left + done, in.bottom};
      FillRect(dc, &r, fill);
    } else {
      // Each block is 6 pixels and a gap of 2. One that starts before done is drawn whole, so 99
      // pixels give 13 blocks, the last from 96 to 102.
      for (int x = 0; x < done; x += kBlock) {
        RECT r{in.left + x, in.top + 1, std::min<LONG>(in.left + x + kBlock - 2, in.right), in.bottom - 1};
        FillRect(dc, &r, fill);
      }
    }
  }
  EndPaint(h, &ps);
}

LRESULT progressProc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  Progress *p = controlState<Progress>(h, msg);
  if (!p) return DefWindowProcA(h, msg, wParam, lParam);
  switch (msg) {
    case WM_PAINT: paint(h, *p); return 0;
    // paint fills the whole client area, so erasing first would only flicker.
    case WM_ERASEBKGND: return 1;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case PBM_SETRANGE: return setRange(h, *p, LOWORD(lParam), HIWORD(lParam));
    case PBM_SETRANGE32: return setRange(h, *p, static_cast<int>(wParam), static_cast<int>(lParam));
    case PBM_GETRANGE: {
      if (auto *r = reinterpret_cast<PBRANGE *>(lParam)) *r = PBRANGE{p->low, p->high};
      return wParam ? p->low : p->high;
    }
    case PBM_SETPOS: return setPos(h, *p, static_cast<int>(wParam));
    case PBM_DELTAPOS: return setPos(h, *p, p->pos + static_cast<int>(wParam));
    case PBM_GETPOS: return p->pos;
    case PBM_SETSTEP: {
      const int old = p->step;
      p->step = static_cast<int>(wParam);
      return old;
    }
    case PBM_STEPIT: {
      // Past the end the bar starts again from the bottom of the range.
      int next = p->pos + p->step;
      // With 0..100 and a step of 10, position 95 goes to 105 and comes out as 5. A step longer
      // than the range is still clamped by setPos.
      if (next > p->high) next = p->low + (next - p->high);
      if (next < p->low) next = p->high - (p->low - next);
      return setPos(h, *p, next);
    }
    case PBM_SETMARQUEE:
      if (!(GetWindowLongA(h, GWL_STYLE) & PBS_MARQUEE)) return FALSE;
      p->marqueeOn = wParam != 0;
      // An interval of zero means 30 ms. Starting again while running replaces the timer under the
      // same id.
      if (p->marqueeOn) SetTimer(h, kMarqueeTimer, lParam ? static_cast<UINT>(lParam) : 30, nullptr);
      else KillTimer(h, kMarqueeTimer);
      InvalidateRect(h, nullptr, TRUE);
      return TRUE;
    case WM_TIMER:
      if (wParam != kMarqueeTimer) break;
      {
        RECT c;
        GetClientRect(h, &c);
        p->marquee += kBlock;
        // Starting again 40 pixels left of the edge, the band's own width, makes it slide in
        // rather than appear whole.
        if (p->marquee >= c.right) p->marquee = -kBandBlocks * kBlock;
        InvalidateRect(h, nullptr, TRUE);
      }
      return 0;
    case WM_DESTROY: KillTimer(h, kMarqueeTimer); break;
  }
  return DefWindowProcA(h, msg, wParam, lParam);
}

}  // namespace

// The marquee band's left edge in the bar's client area, for tests.
int progressMarqueeOffset(HWND h) {
  // The offset moves in eights from 0 or -40, so -1 can't be a real one and stands for no running
  // marquee.
  Progress *p = progressOf(h);
  return p && p->marqueeOn ? p->marquee : -1;
}

void registerProgress() { registerControlClass(PROGRESS_CLASSA, progressProc, 0, 1, IDC_ARROW); }

}  // namespace qvw
