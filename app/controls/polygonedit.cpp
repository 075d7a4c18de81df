/*
 * Keeps the corners as values in a field centred on (0, 0) and turns them into control pixels for
 * painting and hit tests. A press on a corner sets m_drag and takes the capture; each move then
 * maps the pointer back to a value, clamps it and asks CanMovePoint before storing it; the release
 * clears m_drag and posts one notice. Paint draws into m_cache and Draw copies that image out, so
 * a change shows once Update has run both.
 */
#include "app/controls/polygonedit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "app/controls/cachedctrl.h"
#include "app/controls/resourceids.h"
#include "app/windows/basewindow.h"
#include "common/window/ucgdi.h"
#include "platform/ulw/ulmath.h"

CPolygonEditCtrl::CPolygonEditCtrl() : CBaseControl(0) { MakeRegularPolygon(3); }

CPolygonEditCtrl::~CPolygonEditCtrl() = default;

// The points are stored unclamped and nothing is repainted. A null pointer leaves no corners, and
// points must not refer to m_points itself, which is emptied before the copy.
void CPolygonEditCtrl::SetPoints(const POINT *points, int count, int xRange, int yRange) {
  m_points.SetSize(0);
  for (int i = 0; points && i < count; ++i) m_points.Add(points[i]);
  if (xRange > 0) m_xLow = -xRange, m_xHigh = xRange;
  if (yRange > 0) m_yLow = -yRange, m_yHigh = yRange;
}

void CPolygonEditCtrl::SetPointArray(const UCTArray<POINT> &points, int xRange, int yRange) {
  SetPoints(points.GetData(), points.GetSize(), xRange, yRange);
}

void CPolygonEditCtrl::GetPoints(UCTArray<POINT> &out) const {
  out.SetSize(0);
  for (int i = 0; i < m_points.GetSize(); ++i) out.Add(m_points[i]);
}

int CPolygonEditCtrl::MakeRegularPolygon(int n) {
  if (n < 3 || n > 16) return 0;
  m_points.SetSize(0);
  if (n == 3) {
    for (POINT p : {POINT{0, m_yLow}, POINT{m_xLow, m_yHigh}, POINT{m_xHigh, m_yHigh}}) m_points.Add(p);
  } else if (n == 4) {
    for (POINT p : {POINT{m_xLow, m_yLow}, POINT{m_xLow, m_yHigh}, POINT{m_xHigh, m_yHigh}, POINT{m_xHigh, m_yLow}})
      m_points.Add(p);
  } else {
    // From five corners on they lie on a circle of half the x range: 30 for -30 to 30. The
    // rotation starts at 90 degrees, straight up, and goes on to the left, the order CanMovePoint
    // relies on.
    const int r = (m_xHigh - m_xLow) / 2;
    const POINT centre{0, 0};
    for (int k = 0; k < n; ++k) {
      POINT p{r, 0};
      ulRotatePoint(&p, 90.0 + k * 360.0 / n, &centre);
      m_points.Add(p);
    }
  }
  return 1;
}

// A fifth is left free on each side, in pixels local to the control: a 100 pixel field plots from
// 20 to 80.
RECT CPolygonEditCtrl::PlotArea() const {
  const int w = m_rect.Width(), h = m_rect.Height();
  const int dx = static_cast<int>(0.2 * w), dy = static_cast<int>(0.2 * h);
  return RECT{dx, dy, w - dx, h - dy};
}

POINT CPolygonEditCtrl::ValueToPixel(POINT v) const {
  const RECT p = PlotArea();
  const double w = p.right - p.left, h = p.bottom - p.top;
  return POINT{static_cast<int>((v.x - m_xLow) / static_cast<double>(m_xHigh - m_xLow) * w) + p.left,
               static_cast<int>((v.y - m_yLow) / static_cast<double>(m_yHigh - m_yLow) * h) + p.top};
}

POINT CPolygonEditCtrl::PixelToValue(POINT px) const {
  const RECT p = PlotArea();
  const double w = p.right - p.left, h = p.bottom - p.top;
  return POINT{static_cast<int>((px.x - p.left) / w * (m_xHigh - m_xLow)) + m_xLow,
               static_cast<int>((px.y - p.top) / h * (m_yHigh - m_yLow)) + m_yLow};
}

int CPolygonEditCtrl::HitTest(int x, int y) const {
  return HitNearestPoint(m_points.GetSize(), [this](int i) { return ValueToPixel(m_points[i]); }, x, y);
}

// From four corners on, index must be valid. y grows downwards, and y = 0 counts as above the
// line.
int CPolygonEditCtrl::CanMovePoint(int index, int x, int y) const {
  const int n = m_points.GetSize();
  if (n < 4) return 1;
  const bool below = m_points[index].y > 0;
  if ((y > 0) != below) return 0;
  const POINT prev = m_points[index == 0 ? n - 1 : index - 1];
  const POINT next = m_points[index == n - 1 ? 0 : index + 1];
  // Above the line the corners run from right to left, so prev bounds x on the right and next on
  // the left; below it the bounds swap. A neighbour across the line sets no bound.
  if (!below) {
    if (prev.y <= 0 && x > prev.x) return 0;
    if (next.y <= 0 && x < next.x) return 0;
  } else {
    if (prev.y > 0 && x < prev.x) return 0;
    if (next.y > 0 && x > next.x) return 0;
  }
  // Whole degrees clockwise from straight up.
  const auto bearing = [x, y](POINT to) {
    const int a = static_cast<int>(std::atan2(static_cast<double>(to.y - y), static_cast<double>(to.x - x)) * -180.0 /
                                   std::numbers::pi);
    const int b = 90 - a;
    return b < 0 ? b + 360 : b;
  };
  const int m = bearing(prev), t = bearing(next);
  if (!below) return std::abs(t - m) <= 180 ? 1 : 0;
  // Below the line the sweep passes straight up, where bearings wrap: the square's corner (-30,
  // 30) moved to (-20, 20) sees prev at 349 and next at 101, so -248 becomes 112 and the move is
  // allowed.
  int turn = t - m;
  if (turn < 0) turn += 360;
  return turn <= 180 ? 1 : 0;
}

void CPolygonEditCtrl::ShowCursor(int moving) {
  if (!m_owner) return;
  CCursor cursor(*m_owner);
  if (moving && cursor.Load(RID_CURSOR_798))
    cursor.SetCursor(nullptr);
  else
    cursor.SetStandardCursor(0);
}

int CPolygonEditCtrl::OnLButtonDown(POINT pt, int) {
  const POINT p = ToLocal(pt);
  const int i = HitTest(p.x, p.y);
  if (i >= 0) {
    m_drag = i;
    SetCapture();
  }
  return 1;
}

void CPolygonEditCtrl::OnMouseMove(POINT pt) {
  const POINT p = ToLocal(pt);
  if (m_drag < 0) {
    const int i = HitTest(p.x, p.y);
    if (i < 0) {
      ShowCursor(0);
      if (m_hover != -1) {
        m_hover = -1;
        Update();
      }
      return;
    }
    ShowCursor(1);
    m_hover = i;
    Update();
    return;
  }
  const POINT v = PixelToValue(p);
  const int x = std::clamp(v.x, m_xLow, m_xHigh), y = std::clamp(v.y, m_yLow, m_yHigh);
  // A refused move leaves the corner at its last accepted place, and the drag goes on.
  if (CanMovePoint(m_drag, x, y)) m_points[m_drag] = POINT{x, y};
  ShowCursor(1);
  Update();
}

// The notice goes out after any drag, even one that left the corner where it was.
int CPolygonEditCtrl::OnLButtonUp(POINT) {
  if (m_drag < 0) return 1;
  m_drag = m_hover = -1;
  ReleaseCapture();
  Update();
  PostNotify(0);
  return 1;
}

void CPolygonEditCtrl::Update() {
  if (!IsVisible()) return;
  Paint();
  Draw(nullptr, nullptr);
}

void CPolygonEditCtrl::Draw(UCGdi *gdi, const RECT *clip) {
  PresentControlImage(*this, gdi, clip, m_cache.IsValid() ? static_cast<HBITMAP>(m_cache) : nullptr);
}

void CPolygonEditCtrl::Paint() {
  if (!PrepareControlImage(m_cache, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_cache);
  if (!gdi) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  gdi->RectFill(RECT{0, 0, w, h}, IsEnabled() ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
  for (int i = 1; i <= 2; ++i) {
    const int x = i * w / (m_vGrid + 1), y = i * h / (m_hGrid + 1);
    gdi->RectFill(RECT{x, 0, x + 1, h}, 0xC8C8C8);
    gdi->RectFill(RECT{0, y, w, y + 1}, 0xC8C8C8);
  }
  const int n = m_points.GetSize();
  std::vector<POINT> px(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) px[i] = ValueToPixel(m_points[i]);
  if (n > 0) gdi->PolygonFill(px.data(), n, 1, 0x969696, 0x969696, 1);
  // The discs are drawn after the fill so that it can't cover them; the dragged or hovered corner
  // gets its own colour.
  for (int i = 0; i < n; ++i)
    gdi->RoundFill(px[i].x - m_radius, px[i].y - m_radius, px[i].x + m_radius, px[i].y + m_radius, 0, 0,
                   i == m_drag || i == m_hover ? 0x9696FF : 0xFF9696);
  gdi->FrameRect(0, 0, w, h, 1, GetSysColor(COLOR_3DDKSHADOW));
}
