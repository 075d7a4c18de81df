/*
 * Draws the slider into a cached bitmap and copies that to the window, so WM_PAINT never has to
 * draw the handles again. The window builds its CLevelSliderCtrl in WM_CREATE and passes it the
 * button press. OnLButtonDown then keeps control until the button is released, moving a handle and
 * refreshing on each change of position, and notifies the parent once at the end.
 */
#include "app/controls/levelslider.h"

#include <algorithm>

#include "app/controls/basecontrol.h"
#include "app/controls/cachedctrl.h"
#include "common/window/ucgdi.h"

CLevelSliderCtrl::CLevelSliderCtrl(int showMid) : m_showMid(showMid ? 1 : 0) {}

CLevelSliderCtrl::~CLevelSliderCtrl() = default;

int CLevelSliderCtrl::Init(HWND window, const RECT &rect, int id) {
  m_midRatio = 1.0;
  m_blackX = 6;
  m_rect = rect;
  // The margin of 6 at both ends is half a handle's width, so a handle at either limit is still
  // drawn whole.
  m_whiteX = m_rect.Width() - 6;
  m_window = window;
  m_id = id;
  PrepareControlImage(m_cache, rect);
  return 1;
}

// The ratio counts in halves of the distance, measured from white: 1.0 is the middle, 0 is on
// white and 2 is on black. With black 6, white 260 and ratio 1.0 the result is 260 - 127 = 133.
int CLevelSliderCtrl::GetMidX() const {
  return m_whiteX - static_cast<int>((m_whiteX - m_blackX) * m_midRatio * 0.5);
}

void CLevelSliderCtrl::Paint() {
  if (!m_cache.IsValid()) return;
  UCAutoGDI gdi(nullptr, m_cache);
  if (!gdi) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  gdi->RectFill(RECT{0, 0, w, h}, GetSysColor(COLOR_BTNFACE));
  gdi->RectFill(RECT{0, 0, w, 1}, RGB(0, 0, 0));
  const auto handle = [&gdi](int x, COLORREF fill) {
    const POINT pts[3] = {{x - 6, 6}, {x, 0}, {x + 6, 6}};
    gdi->PolygonFill(pts, 3, 1, RGB(0, 0, 0), fill, 1);
  };
  // The order decides which handle is on top when they overlap: white covers black, and black
  // covers the mid handle.
  if (m_showMid) handle(GetMidX(), RGB(127, 127, 127));
  handle(m_blackX, RGB(0, 0, 0));
  handle(m_whiteX, RGB(255, 255, 255));
}

int CLevelSliderCtrl::CopyToWindow(HDC dc, const RECT *clip) {
  return CopyCacheToWindow(m_window, dc, clip, m_rect, m_cache.IsValid() ? static_cast<HBITMAP>(m_cache) : nullptr);
}

void CLevelSliderCtrl::Refresh() {
  Paint();
  CopyToWindow(nullptr, nullptr);
}

void CLevelSliderCtrl::Notify(int code) { NotifyParentCommand(m_window, m_id, code); }

// With a mid handle each press picks something, as the track is divided halfway between
// neighbours. For black 6, white 260 and ratio 1.0, x up to 69 is black, 70 to 196 is mid and from
// 197 on is white. This counts on black not being right of white.
int CLevelSliderCtrl::PickHandle(int x) const {
  if (m_showMid) {
    if (x >= m_whiteX - 6) return 3;
    if (x <= m_blackX + 6) return 1;
    const double w = (m_whiteX - m_blackX) * m_midRatio;
    const int half = static_cast<int>(w * 0.5), m = m_whiteX - half;
    if (x <= m_blackX + (m - m_blackX) / 2) return 1;
    if (x < m_whiteX - half / 2) return 2;
    return 3;
  }
  // Without a mid handle the two points may have crossed, so the ends are sorted first. A press
  // away from both picks nothing.
  const bool blackLow = m_blackX < m_whiteX;
  const int hi = std::max(m_blackX, m_whiteX), lo = blackLow ? m_blackX : m_whiteX;
  if (x >= hi - 6) return blackLow ? 3 : 1;
  if (x <= lo + 6) return blackLow ? 1 : 3;
  return 0;
}

void CLevelSliderCtrl::OnLButtonDown(POINT pt) {
  m_drag = PickHandle(pt.x);
  if (!m_drag) return;
  // No real position equals this, so the first pass always applies the cursor position.
  int last = INT32_MIN;
  while (IsPrimaryButtonDown()) {
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(m_window, &p);
    if (p.x == last) continue;
    last = p.x;
    const int x = std::clamp(p.x, 6, m_rect.Width() - 6);
    switch (m_drag) {
      case 1:
        m_blackX = x;
        // With a mid handle black pushes white along and so never passes it; without one they may
        // cross.
        if (m_showMid && m_whiteX < x) m_whiteX = x;
        break;
      case 2:
        if (m_whiteX < x) m_whiteX = x;
        if (x < m_blackX) m_blackX = x;
        // Black and white together leave no room for a ratio: the last one stays.
        if (m_whiteX != m_blackX) m_midRatio = (m_whiteX - x) / ((m_whiteX - m_blackX) * 0.5);
        break;
      default:
        m_whiteX = x;
        if (m_showMid && x < m_blackX) m_blackX = x;
        break;
    }
    Refresh();
  }
  m_drag = 0;
  Notify(2);
}

CWLevelSliderCtrl::~CWLevelSliderCtrl() { delete m_slider; }

int CWLevelSliderCtrl::Create(HWND parent, int id, const RECT &rect, int showMid) {
  // Stored before the window is made, because WM_CREATE arrives during the call below and reads
  // it.
  m_showMid = showMid ? 1 : 0;
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_VISIBLE, 0, static_cast<UINT_PTR>(id), "", rect.left,
                                          rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

BOOL CWLevelSliderCtrl::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT &result, DWORD) {
  switch (msg) {
    case WM_CREATE: {
      delete m_slider;
      m_slider = new CLevelSliderCtrl(m_showMid);
      RECT client;
      ::GetClientRect(hwnd, &client);
      m_slider->Init(hwnd, client, GetDlgCtrlID(hwnd));
      m_slider->Paint();
      m_slider->CopyToWindow(nullptr, nullptr);
      result = 0;
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even without a slider, since they mark the area as painted;
      // otherwise WM_PAINT would keep coming.
      HDC dc = BeginPaint(hwnd, &ps);
      if (m_slider) m_slider->CopyToWindow(dc, &ps.rcPaint);
      EndPaint(hwnd, &ps);
      result = 0;
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (m_slider) m_slider->OnLButtonDown(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      result = 0;
      return TRUE;
    default:
      return FALSE;
  }
}
