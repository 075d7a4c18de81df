/*
 * Edits a curve through a short list of control points and shows it in a child window.
 * CCurveGraphCtrl holds the points in value coordinates and draws them into a cached image, which
 * is then copied to the window. Mouse presses add, move or remove points in a polling loop, with
 * the parent notified along the way. CWCurveGraph owns one such graph and forwards its window
 * messages to it. Drawing and dragging both rely on the points being in order of x.
 */
#include "app/controls/curvegraph.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "app/controls/basecontrol.h"
#include "app/controls/cachedctrl.h"
#include "app/controls/resourceids.h"
#include "common/geometry/ulnumber.h"
#include "common/window/ucgdi.h"

// The two end points and the image must be in place before Paint, which draws from the first and
// gives up without a valid second. The default curve is the straight line from the lowest to the
// highest corner.
void CCurveGraphCtrl::Init(HWND window, const RECT &rect, int id) {
  m_window = window;
  m_rect = rect;
  m_id = id;
  m_points.Add(POINT{m_xMin, m_yMin});
  m_points.Add(POINT{m_xMax, m_yMax});
  PrepareControlImage(m_cache, rect);
  Paint();
}

int CCurveGraphCtrl::GetPoints(POINT *points, int n) const {
  if (!points || n <= 0) return 0;
  // Entries past the point count read as zero: with 2 points and room for 5, the last three are
  // (0, 0) and the answer is 2.
  std::fill(points, points + n, POINT{0, 0});
  const int count = std::min(n, m_points.GetSize());
  for (int i = 0; i < count; ++i) points[i] = m_points[i];
  return count;
}

// The points are taken in the order given, without sorting, so the caller must pass them by rising
// x. Null or an empty list restores the default line. Nothing is redrawn here; that takes a
// Refresh.
void CCurveGraphCtrl::SetPoints(const POINT *points, int n) {
  m_points.SetSize(0);
  if (points && n > 0) {
    for (int i = 0; i < n; ++i) m_points.Add(points[i]);
  } else {
    m_points.Add(POINT{m_xMin, m_yMin});
    m_points.Add(POINT{m_xMax, m_yMax});
  }
}

int CCurveGraphCtrl::GetTable(int *values, int n) const {
  if (!values || n <= 0) return 0;
  const int count = m_points.GetSize();
  const int made = ulGetBsplineIntTable(m_points.GetData(), static_cast<unsigned>(count), values,
                                        static_cast<unsigned>(n));
  if (count > 0) {
    // The ends are pinned to the exact limits when the outer points reach them, whatever the
    // spline computed there.
    if (m_yMin >= m_points[0].y) values[0] = m_yMin;
    if (m_points[count - 1].y >= m_yMax) values[n - 1] = m_yMax;
  }
  return made;
}

RECT CCurveGraphCtrl::PlotArea() const {
  RECT p{0, 0, m_rect.right - m_rect.left, m_rect.bottom - m_rect.top};
  const int inset = static_cast<int>(m_radius / 2);
  InflateRect(&p, -inset, -inset);
  return p;
}

// Screen y grows downwards, so values are flipped. With a range of 0 to 100 and a plot 200 pixels
// high starting at 0, value 25 lands at (100 - 25) / 100 * 200 = 150. The ranges are divisors and
// must not be empty.
POINT CCurveGraphCtrl::ValueToPixel(POINT v) const {
  const RECT p = PlotArea();
  const double w = p.right - p.left, h = p.bottom - p.top;
  const double xs = m_xMax - m_xMin, ys = m_yMax - m_yMin;
  return POINT{static_cast<int>((v.x - m_xMin) / xs * w) + p.left,
               static_cast<int>((ys - (v.y - m_yMin)) / ys * h) + p.top};
}

// The inverse of ValueToPixel, except that both cut off fractions, so a round trip can lose a
// step. Pixels outside the plot give values outside the range; the drag loop clamps y itself.
POINT CCurveGraphCtrl::PixelToValue(POINT px) const {
  const RECT p = PlotArea();
  const double w = p.right - p.left, h = p.bottom - p.top;
  return POINT{static_cast<int>((px.x - p.left) / w * (m_xMax - m_xMin)) + m_xMin,
               static_cast<int>((h - (px.y - p.top)) / h * (m_yMax - m_yMin)) + m_yMin};
}

int CCurveGraphCtrl::HitTest(int x, int y) const {
  return HitNearestPoint(m_points.GetSize(), [this](int i) { return ValueToPixel(m_points[i]); }, x, y);
}

void CCurveGraphCtrl::Paint() {
  if (!m_cache.IsValid()) return;
  UCAutoGDI gdi(nullptr, m_cache);
  if (!gdi) return;
  const int w = m_rect.right - m_rect.left, h = m_rect.bottom - m_rect.top;
  gdi->RectFill(RECT{0, 0, w, h}, m_enabled ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
  for (uint32_t i = 1; i <= m_vLines; ++i) {
    // The lines split the width evenly: 3 lines in 200 pixels stand at 50, 100 and 150.
    const int x = static_cast<int>(i * static_cast<uint32_t>(w) / (m_vLines + 1));
    gdi->RectFill(RECT{x, 0, x + 1, h}, 0xC8C8C8);
  }
  for (uint32_t i = 1; i <= m_hLines; ++i) {
    const int y = static_cast<int>(i * static_cast<uint32_t>(h) / (m_hLines + 1));
    gdi->RectFill(RECT{0, y, w, y + 1}, 0xC8C8C8);
  }
  DrawPoints(gdi);
  DrawCurve(gdi);
  gdi->FrameRect(0, 0, w, h, 1, RGB(0, 0, 0));
}

void CCurveGraphCtrl::DrawPoints(UCGdi *gdi) {
  const int n = m_points.GetSize();
  if (n == 0) return;
  std::vector<POINT> px(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) px[i] = ValueToPixel(m_points[i]);
  // With two points the curve is this same straight line, so the connecting lines are drawn from
  // three points on.
  if (n > 2) JoinPoints(*gdi, px.data(), n, 0xFF9696);
  const int r = static_cast<int>(m_radius);
  for (int i = 0; i < n; ++i) {
    int x = px[i].x;
    // Inner markers that would fall on or past a neighbour's pixel are moved one pixel clear of
    // it. The moved position is stored back, so the next marker is compared with it. The points
    // themselves do not change.
    if (i > 0 && i < n - 1) {
      if (x <= px[i - 1].x)
        x = px[i - 1].x + 1;
      else if (x >= px[i + 1].x)
        x = px[i + 1].x - 1;
      px[i].x = x;
    }
    gdi->RoundFill(x - r, px[i].y - r, x + r, px[i].y + r, 0, 0, i == m_drag || i == m_hover ? 0x9696FF : 0xFF9696);
  }
}

void CCurveGraphCtrl::DrawCurve(UCGdi *gdi) {
  const int n = m_points.GetSize();
  if (n < 2) return;
  if (n == 2) {
    const POINT a = ValueToPixel(m_points[0]), b = ValueToPixel(m_points[1]);
    gdi->DrawLine(a.x, a.y, b.x, b.y, 1, 0x646464);
    return;
  }
  const RECT p = PlotArea();
  const int w = p.right - p.left;
  if (w <= 0) return;
  std::vector<int> table(static_cast<size_t>(w));
  if (!ulGetBsplineIntTable(m_points.GetData(), static_cast<unsigned>(n), table.data(), static_cast<unsigned>(w)))
    return;
  std::vector<POINT> line(static_cast<size_t>(w));
  // The table has one entry for each pixel column. Just the y of the conversion is used, so the x
  // passed in does not matter.
  for (int i = 0; i < w; ++i) line[i] = POINT{p.left + i, ValueToPixel(POINT{i, table[i]}).y};
  JoinPoints(*gdi, line.data(), w, 0x646464);
}

int CCurveGraphCtrl::CopyToWindow(HDC dc, const RECT *clip) {
  return CopyCacheToWindow(m_window, dc, clip, m_rect, m_cache.IsValid() ? static_cast<HBITMAP>(m_cache) : nullptr);
}

// The image is redrawn even while the window is hidden, so a later WM_PAINT finds it up to date.
void CCurveGraphCtrl::Refresh() {
  if (!m_window || !IsWindow(m_window)) return;
  Paint();
  if (IsWindowVisible(m_window)) CopyToWindow(nullptr, nullptr);
}

// Repaints just the points over the existing image instead of the whole graph. An index of -1
// means that no point is under the pointer.
void CCurveGraphCtrl::SetHover(int index) {
  if (!m_enabled || index == m_hover) return;
  m_hover = index;
  if (m_cache.IsValid()) {
    UCAutoGDI gdi(nullptr, m_cache);
    if (gdi) DrawPoints(gdi);
  }
  CopyToWindow(nullptr, nullptr);
}

void CCurveGraphCtrl::SetEnabled(int enabled) {
  // Any nonzero value becomes 1, so the comparison below catches repeated calls.
  enabled = enabled ? 1 : 0;
  if (enabled == m_enabled) return;
  m_enabled = enabled;
  Refresh();
}

void CCurveGraphCtrl::Notify(int code) { NotifyParentCommand(m_window, m_id, code); }

void CCurveGraphCtrl::ShowCursor(int id) {
  m_cursorId = id;
  CCursor cursor(m_window);
  if (id == 0 || !cursor.Load(CResourceID(id, 1))) {
    cursor.SetStandardCursor(0);
    return;
  }
  cursor.SetCursor(nullptr);
}

void CCurveGraphCtrl::OnMouseMove(POINT pt) {
  if (!m_enabled) return;
  const int i = HitTest(pt.x, pt.y);
  ShowCursor(i < 0 ? 0 : RID_CURSOR_798.GetID());
  SetHover(i);
}

void CCurveGraphCtrl::SortPoints() {
  const int n = m_points.GetSize();
  for (int i = 0; i < n - 1; ++i) {
    // The last of equal smallest x comes first, so a new point goes before older ones at its x.
    int best = i;
    for (int j = i + 1; j < n; ++j)
      if (m_points[j].x <= m_points[best].x) best = j;
    // Rotating instead of swapping keeps the order of the points that are passed over. With x
    // values 0, 50, 100 and a new 50 at the end, the new one moves to place 1 and the older 50 and
    // 100 shift up.
    std::rotate(m_points.GetData() + i, m_points.GetData() + best, m_points.GetData() + best + 1);
  }
}

// Takes hold of the point under the pointer, or adds one there while there is room, and then
// follows the mouse until release. Code 3 is sent when a point is added and after each move, and
// code 2 once at the end.
void CCurveGraphCtrl::OnLButtonDown(POINT pt) {
  if (!m_enabled) return;
  m_drag = HitTest(pt.x, pt.y);
  if (m_drag < 0 && m_points.GetSize() < m_maxPoints) {
    m_points.Add(PixelToValue(pt));
    SortPoints();
    // Sorting may have moved the new point, so its index is looked up again.
    m_drag = HitTest(pt.x, pt.y);
    Refresh();
    Notify(3);
  }
  if (m_drag < 0) return;
  POINT last = pt;
  bool removeOnRelease = false;
  // An inner point is marked for removal once the pointer is more than about 20 pixels outside the
  // control.
  const RECT away{-20, -20, m_rect.right - m_rect.left + 20, m_rect.bottom - m_rect.top + 20};
  while (IsPrimaryButtonDown()) {
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(m_window, &p);
    p.x -= m_rect.left;
    p.y -= m_rect.top;
    if (p.x == last.x && p.y == last.y) continue;
    last = p;
    const POINT v = PixelToValue(p);
    int cursor = RID_CURSOR_798.GetID();
    // Reset on each move, so bringing the pointer back before the release keeps the point.
    removeOnRelease = false;
    const int n = m_points.GetSize();
    POINT &point = m_points[m_drag];
    const int y = std::clamp(v.y, m_yMin, m_yMax);
    // The first and last points move in y alone and cannot be removed, so the curve keeps its
    // extent in x.
    if (m_drag > 0 && m_drag < n - 1) {
      if (!PtInRect(&away, p)) {
        cursor = RID_CURSOR_156.GetID();
        removeOnRelease = true;
      }
      int x = v.x;
      // An inner point cannot pass its neighbours: between 40 and 60, a drag to 30 gives 41 and a
      // drag to 75 gives 59.
      if (x < m_points[m_drag - 1].x)
        x = m_points[m_drag - 1].x + 1;
      else if (x > m_points[m_drag + 1].x)
        x = m_points[m_drag + 1].x - 1;
      point = POINT{x, y};
    } else {
      point.y = y;
    }
    ShowCursor(cursor);
    Refresh();
    Notify(3);
  }
  // The point is deleted at the release, before code 2 goes out, so the parent then reads the
  // final list.
  if (removeOnRelease && m_drag > 0 && m_drag < m_points.GetSize() - 1) m_points.RemoveAt(m_drag);
  m_drag = m_hover = -1;
  Refresh();
  Notify(2);
  POINT now;
  ::GetCursorPos(&now);
  ScreenToClient(m_window, &now);
  // The hover mark and the cursor were settled by the drag, so they are worked out anew for where
  // the pointer now is.
  OnMouseMove(now);
}

CWCurveGraph::~CWCurveGraph() { delete m_graph; }

int CWCurveGraph::Create(HWND parent, int id, const RECT &rect) {
  return UCWWindowImplT<UCWindow>::Create(parent, WS_CHILD | WS_VISIBLE, 0, static_cast<UINT_PTR>(id), "", rect.left,
                                          rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

void CWCurveGraph::UpdateGraph() {
  if (m_graph) m_graph->Refresh();
}

BOOL CWCurveGraph::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD) {
  const POINT pt{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  result = 0;
  switch (msg) {
    case WM_CREATE: {
      // A window created again on the same object starts with a fresh graph.
      delete m_graph;
      m_graph = new CCurveGraphCtrl;
      RECT client;
      ::GetClientRect(hwnd, &client);
      // The client rectangle starts at (0, 0), so mouse positions from the messages can be passed
      // on without a shift.
      m_graph->Init(hwnd, client, GetDlgCtrlID(hwnd));
      return TRUE;
    }
    case WM_ENABLE:
      if (m_graph) m_graph->SetEnabled(wParam ? 1 : 0);
      return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      // Painting just copies the damaged part of the cached image; the drawing was done when the
      // state changed.
      if (m_graph) m_graph->CopyToWindow(dc, &ps.rcPaint);
      EndPaint(hwnd, &ps);
      return TRUE;
    }
    case WM_MOUSEMOVE: {
      if (m_graph) m_graph->OnMouseMove(pt);
      // Asks for the WM_MOUSELEAVE that clears the hover mark. One request yields one message, so
      // it is renewed here.
      TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, hwnd, 0};
      TrackMouseEvent(&track);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
      if (m_graph) m_graph->OnLButtonDown(pt);
      return TRUE;
    case WM_MOUSELEAVE:
      if (m_graph) m_graph->SetHover(-1);
      return TRUE;
    default:
      return FALSE;
  }
}
