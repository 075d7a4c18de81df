/*
 * Paints a brush tip into an off-screen composition and turns mouse drags into a new size,
 * direction or offset. Setters store values and redraw only when asked; Update renders the
 * composition again and presents it if the control is visible, while Draw just presents what was
 * last rendered. During a drag each press or move stores its value through ApplyPoint, posts the
 * notification and then updates. The direction is kept counterclockwise from the right, but the
 * pattern is given the clockwise angle from the top.
 */
#include "app/controls/brushshape.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "app/controls/cachedctrl.h"
#include "app/controls/resourceid.h"
#include "app/controls/resourceids.h"
#include "app/tools/brushparam.h"
#include "app/tools/toolvalues.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushrender.h"
#include "app/windows/basewindow.h"
#include "common/base/ucexception.h"
#include "common/brush/ucpattern.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"
#include "core/render/qvbitmap.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmath.h"

namespace {
constexpr COLORREF kHandle = 0x9696FF;
constexpr COLORREF kReference = 0xFF9696;

POINT rotated(int x, int y, double degrees, POINT centre) {
  POINT p{x, y};
  const POINT origin{0, 0};
  ulRotatePoint(&p, degrees, &origin);
  return POINT{p.x + centre.x, p.y + centre.y};
}
}  // namespace

// Adding 27.5 away from zero and truncating makes a step begin 17.5 degrees past the previous
// multiple: 17.4 becomes 44.9 and gives 0, 17.5 becomes 45 and gives 45. The sector of 45 thus
// runs from 17.5 up to 62.5.
double SnapBrushDirection(double direction) {
  double d = direction >= 0 ? direction + 27.5 : direction - 27.5;
  // -180 and 180 are the same direction, and 180 is the one returned: -152.5 becomes -180 here and
  // ends as 180.
  if (d <= -180) d = 180;
  return std::trunc(std::trunc(d) / 45) * 45;
}

// An odd size gives its extra pixel to the positive side: 101 allows -50 to 51. The maximum must
// not be negative, since std::clamp needs low <= high.
UCPoint ClampBrushOffset(int x, int y, UCPoint centre, int maximumSize) {
  // The half is of the largest size, so the tip can be moved as far at any current size.
  const int low = -(maximumSize / 2), high = maximumSize - maximumSize / 2;
  return UCPoint(std::clamp(x - centre.x, low, high), std::clamp(y - centre.y, low, high));
}

CBrushShapeCtrl::CBrushShapeCtrl() : CBaseControl(0) {}

CBrushShapeCtrl::~CBrushShapeCtrl() = default;

// Turns the stored direction into a clockwise angle from the top: 90 gives 0, 0 gives 90, and 180
// gives -90, which wraps to 270.
double CBrushShapeCtrl::GetAngle() const {
  const double angle = 90.0 - m_direction;
  return angle < 0 ? angle + 360.0 : angle;
}

void CBrushShapeCtrl::SetHeadType(int type, int redraw) {
  if (type < 0 || type > 3) return;
  m_headType = type;
  if (redraw) Update();
}

void CBrushShapeCtrl::SetPolygon(const POINT *points, int count, double xScale, double yScale) {
  if (!points) return;
  m_polygon.SetSize(0);
  for (int i = 0; i < count; ++i) m_polygon.Add(tagPOINTD{points[i].x / xScale, points[i].y / yScale});
}

// Only a polygon head replaces the stored corners; other types leave them as they were.
// SetHeadType comes last because it may redraw and needs the fields above it in place.
void CBrushShapeCtrl::SetShape(const CBrushShapeParam *shape, int redraw) {
  if (!shape) return;
  if (shape->m_headType == 2) {
    m_headType = 2;
    SetPolygon(shape->m_corners, std::clamp(shape->m_cornerCount, 0, static_cast<int>(CBrushShapeParam::kMaxCorners)),
               CBrushShapeParam::kGrid, CBrushShapeParam::kGrid);
  }
  m_flatness = shape->m_circleRate / 100.0;
  m_direction = 90.0 - shape->m_orientation;
  m_antiAlias = shape->m_antiAlias;
  m_headPattern = shape->GetHeadPattern();
  SetHeadType(shape->m_headType, redraw);
}

// Takes its blocks from either kind of tool parameter; for another tool or null both casts fail,
// and opacity, hardness and shape stay as they were. A given size wins over the tool's own, and
// with neither the size is kept. The largest size is set in every case.
void CBrushShapeCtrl::SetToolParam(CToolParam *param, QVPageView *view, const UCLength *size, int unscaled,
                                   int redraw) {
  CBrushGeneralParam *general = nullptr;
  CBrushShapeParam *shape = nullptr;
  CBrushColorParam *color = nullptr;
  const QVLengthRange *range = nullptr;
  if (auto *brush = dynamic_cast<CBrushToolParam *>(param)) {
    general = &brush->m_general;
    shape = &brush->m_shape;
    color = &brush->m_color;
    range = &brush->m_sizeRange;
  } else if (auto *tool = dynamic_cast<CShapeToolParamBase *>(param)) {
    general = &tool->m_general;
    shape = &tool->m_shape;
    color = &tool->m_color;
    range = &tool->m_sizeRange;
  }
  // Must live to the end of the function, since range may point into it.
  const CBrushToolParam defaults;
  if (!range) range = &defaults.m_sizeRange;
  if (size || general) SetSize(LengthToViewPixels(view, size ? *size : general->m_size, unscaled));
  UCLength maximum;
  range->GetPrefUnitLengthMax(maximum, 0);
  SetMaxSize(LengthToViewPixelsCeil(view, maximum, unscaled));
  if (color) m_opacity = color->m_opacity * 255 / 100;
  if (general) m_hardness = general->m_hardness * 255 / 100;
  SetShape(shape, redraw);
}

// ---- drawing

void CBrushShapeCtrl::Update() {
  if (IsAttached()) Render();
  if (IsVisible()) Present(nullptr, nullptr);
}

void CBrushShapeCtrl::Draw(UCGdi *gdi, const RECT *clip) { Present(gdi, clip); }

void CBrushShapeCtrl::Present(UCGdi *gdi, const RECT *clip) {
  if (!m_composition.IsValid() || !IsVisible()) return;
  PresentControlImage(*this, gdi, clip, m_composition);
}

// Draws in coordinates that start at 0, 0 wherever the control lies in its window. The handles go
// over the dab, and the frame comes last so that nothing covers it.
void CBrushShapeCtrl::Render() {
  if (!PrepareControlImage(m_composition, m_rect)) return;
  UCAutoGDI gdi(m_owner, m_composition);
  if (!gdi) return;
  const int w = m_rect.Width(), h = m_rect.Height();
  const RECT all{0, 0, w, h};
  const POINT centre{w / 2, h / 2};
  DrawPreview(gdi, all);
  if (m_editMode == BRUSHSHAPE_EDIT_DIRECTION) DrawDirectionHandle(gdi, centre, w, h);
  if (m_editMode == BRUSHSHAPE_EDIT_OFFSET) DrawOffsetMark(gdi, centre);
  static_cast<UCGdi *>(gdi)->FrameRect(0, 0, w, h, 1, GetSysColor(COLOR_3DDKSHADOW));
}

void CBrushShapeCtrl::DrawPreview(UCGdi *gdi, const RECT &rect) {
  // Cleared first, so that each early return below reports that no dab was drawn.
  m_dabShown = 0;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  if (w <= 0 || h <= 0) return;
  // Before anything is plotted the preview shows the paper.
  gdi->RectFill(rect, IsEnabled() ? RGB(255, 255, 255) : GetSysColor(COLOR_BTNFACE));
  // Owns a built-in head for the length of this call; the image pattern of type 3 is borrowed and
  // must not be deleted here.
  std::unique_ptr<UCPattern> own;
  UCPattern *pattern = nullptr;
  switch (m_headType) {
    case 0: own = std::make_unique<UCCirclePattern>(); break;
    case 1: own = std::make_unique<UCRectPattern>(); break;
    case 2: own = std::make_unique<UCPolygonPattern>(m_polygon); break;
    case 3:
      if (m_headPattern) pattern = m_headPattern->GetImagePattern();
      break;
    default: break;
  }
  if (own) pattern = own.get();
  if (!pattern) return;
  double angle = 90.0 - m_direction;
  if (angle < 0) angle += 360.0;
  pattern->SetParameter(static_cast<float>(m_flatness), 1.0f, static_cast<float>(angle * 0.017453292519943295));
  pattern->OverSampling(m_antiAlias);
  // Only the drawn diameter is limited, m_size stays: size 95 in a control 100 high is drawn at
  // 85.
  const double diameter = std::min(static_cast<double>(m_size), 0.85 * h);
  m_lastDiameter = diameter;
  UCVOffscreen *image = nullptr;
  try {
    image = UCVOffscreen::CreateOffscreen(24);
    image->Create(ucGetVirtualMemory(), w, h, 150.0);
    // The copy below covers the whole rectangle, so a disabled control needs its background colour
    // in this image too.
    if (!IsEnabled()) image->RectFill(UCRect(0, 0, w, h), 0, GetSysColor(COLOR_BTNFACE));
    if (PlotHeadDab(image, pattern, w / 2.0, h / 2.0, static_cast<float>(diameter), m_opacity, m_hardness)) {
      QVBitmap::DrawOffscreenToGDI(gdi, rect.left, rect.top, w, h, image, 0, 0, w, h, 0);
      m_dabShown = 1;
    }
  } catch (const UCException &) {
    // the preview stays as far as it was drawn
  }
  UCVOffscreen::DeleteOffscreen(image);
}

// In a control of 100 by 100, r is 35: the line ends there and the arrow's tip lies at 41. At
// sizes of 10 or less the circle and line would hide much of the dab, and only the arrowheads are
// drawn.
void CBrushShapeCtrl::DrawDirectionHandle(UCGdi *gdi, POINT centre, int width, int height) {
  const int r = static_cast<int>(0.35 * std::min(width, height));
  if (m_size > 10) {
    gdi->CircleFill(centre.x - 2, centre.y - 2, centre.x + 3, centre.y + 3, kHandle);
    const POINT end = rotated(r, 0, m_direction, centre);
    gdi->DrawLine(end.x, end.y, centre.x, centre.y, 1, kHandle);
  }
  const POINT arrow[3] = {rotated(r + 6, 0, m_direction, centre), rotated(r, 3, m_direction, centre),
                          rotated(r, -3, m_direction, centre)};
  gdi->PolygonFill(arrow, 3, 1, kHandle, kHandle, 1);
  // A fixed mark at the top, where the angle is 0. Being drawn second, it covers the arrow when
  // the direction is 90.
  const POINT mark[3] = {rotated(r + 6, 0, 90.0, centre), rotated(r, 3, 90.0, centre), rotated(r, -3, 90.0, centre)};
  gdi->PolygonFill(mark, 3, 1, kReference, kReference, 1);
}

void CBrushShapeCtrl::DrawOffsetMark(UCGdi *gdi, POINT centre) {
  const int x0 = centre.x + m_offset.x - 3, y0 = centre.y + m_offset.y - 3;
  const int x1 = centre.x + m_offset.x + 3, y1 = centre.y + m_offset.y + 3;
  gdi->DrawLine(x0, y0, x1 - 1, y1 - 1, 2, kHandle);
  gdi->DrawLine(x1, y0, x0 + 1, y1, 2, kHandle);
}

// ---- dragging

void CBrushShapeCtrl::SetDragCursor() {
  HWND window = m_owner ? static_cast<HWND>(*m_owner) : nullptr;
  if (!window) return;
  CCursor cursor(window);
  if (cursor.Load(RID_CURSOR_798)) cursor.SetCursor(nullptr);
}

void CBrushShapeCtrl::ApplyPoint(int x, int y, int shift) {
  const UCPoint centre(m_rect.Width() / 2, m_rect.Height() / 2);
  const int dx = x - m_rect.left - centre.x, dy = y - m_rect.top - centre.y;
  switch (m_editMode) {
    case BRUSHSHAPE_EDIT_SIZE:
      // Twice the larger distance gives a square around the centre that reaches the pointer: 12
      // across and 5 up give 24. The value does not pass through SetSize, so a press on the centre
      // stores 0.
      m_size = std::min(2 * std::max(std::abs(dx), std::abs(dy)), static_cast<int>(m_maxSize));
      if (shift) m_flatness = 1.0;
      break;
    case BRUSHSHAPE_EDIT_DIRECTION:
      // The minus sign is needed because y grows downwards: for a point straight above, atan2
      // gives -90 and the direction becomes 90.
      m_direction = -std::atan2(static_cast<double>(dy), static_cast<double>(dx)) * 57.29577951308232;
      if (shift) m_direction = SnapBrushDirection(m_direction);
      break;
    case BRUSHSHAPE_EDIT_OFFSET: m_offset = ClampBrushOffset(dx, dy, UCPoint(0, 0), m_maxSize); break;
    default: break;
  }
}

// The mode test also protects the notification code, which is the mode minus 1 and must be 0 to 2.
// Shift is ignored on the press and counts only in later moves.
int CBrushShapeCtrl::OnLButtonDown(POINT pt, int) {
  if (!IsEnabled() || m_editMode < BRUSHSHAPE_EDIT_SIZE || m_editMode > BRUSHSHAPE_EDIT_OFFSET) return 1;
  SetDragCursor();
  ApplyPoint(pt.x, pt.y, 0);
  PostNotify(m_editMode - 1);
  Update();
  m_dragging = 1;
  // Keeps moves and the release coming when the pointer leaves the window; OnLButtonUp gives the
  // capture back.
  SetCapture();
  return 1;
}

void CBrushShapeCtrl::OnMouseMove(POINT pt) {
  if (!m_dragging) {
    HWND window = m_owner ? static_cast<HWND>(*m_owner) : nullptr;
    if (window) CCursor(window).SetStandardCursor(0);
    return;
  }
  SetDragCursor();
  ApplyPoint(pt.x, pt.y, ulGetKeyState(VK_SHIFT) ? 1 : 0);
  PostNotify(m_editMode - 1);
  Update();
}

// Posts nothing, as the last press or move has already reported the value. Capture is released
// only if a drag took it.
int CBrushShapeCtrl::OnLButtonUp(POINT) {
  if (m_dragging) {
    m_dragging = 0;
    ReleaseCapture();
  }
  return 1;
}
