/*
 * Keeps the geometry of a preview pane, turns raw mouse events into gestures and paints the
 * result. Three pixel spaces meet here: the frame, the ground (the scaled page plus margins, over
 * which the scroll offset moves the frame) and page pixels. Changes of size, scroll, scale and
 * centring go through AdjustPreview, which recomputes the scaled size and the margins and clamps
 * the scroll. Draw reads that geometry and asks GetPreviewImage for a cached rendering, which
 * DeleteOffscreen drops. Rendering needs a current filter record, both when the pane is built and
 * when an image is first wanted.
 */
#include "core/plugins/qvfpfilterpreview.h"

#include <algorithm>

#include "common/window/ucgdi.h"
#include "common/window/ucrgn.h"

namespace {

// COLORREF is 0x00BBGGRR: this is red 0x73, green 0x71, blue 0xEF.
constexpr COLORREF kFrameColour = 0xEF7173;
constexpr COLORREF kMarginColour = 0xCECBCE;
constexpr COLORREF kWhite = 0xFFFFFF;

// QVFPPage calls through its suite without a null check, so the constructor asks here first.
// Without a page the page size stays 0 and Draw paints no image.
bool HasPageSuite() {
  QVFPFilterRecord *record = QVFPFilterRecord::GetFilterRecord();
  return record && record->GetRecord()->pageSuite && record->GetRecord()->page;
}

// Disjoint inputs give an inverted rectangle that Empty recognises: x ranges 0..10 and 20..30 give
// left 20, right 10.
RECT Intersect(const RECT &a, const RECT &b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

bool Empty(const RECT &r) { return r.left >= r.right || r.top >= r.bottom; }

}  // namespace

// The offscreens in m_images take their host suites from the record that is current at this
// moment.
QVFPFilterPreview::QVFPFilterPreview(QVFPFiltering &filtering) : m_filtering(filtering) {
  m_filtering.SetPreview(this);
  if (HasPageSuite()) {
    QVFPPage page;
    m_pageResolution = page.GetResolution();
    m_pageWidth = page.GetWidth();
    m_pageHeight = page.GetHeight();
  }
}

QVFPFilterPreview::~QVFPFilterPreview() {
  m_filtering.RemovePreview();
  DeleteOffscreen();
}

void QVFPFilterPreview::SetFrameSize(int32_t width, int32_t height) {
  if (width == m_frameWidth && height == m_frameHeight) return;
  m_frameWidth = width;
  m_frameHeight = height;
  AdjustPreview();
}

void QVFPFilterPreview::SetScroll(int32_t x, int32_t y) {
  if (x == m_scrollX && y == m_scrollY) return;
  m_scrollX = x;
  m_scrollY = y;
  AdjustPreview();
}

void QVFPFilterPreview::SetScale(double scale, int32_t anchorX, int32_t anchorY) {
  if (scale == m_scale) return;
  const double before = CalcScale(), after = scale / 100.0;
  // The page pixel under the anchor is (CalcScrollX() + anchorX) / before. With scroll 350, margin
  // 150, anchor 100 and a change from 100 to 200 percent: (200 + 100) * 2 - 200 + 350 - 100 = 650.
  // The margins depend on the frame alone, so they cancel out.
  m_scrollX = static_cast<int32_t>((CalcScrollX() + anchorX) / before * after - CalcScrollX()) + m_scrollX - anchorX;
  m_scrollY = static_cast<int32_t>((CalcScrollY() + anchorY) / before * after - CalcScrollY()) + m_scrollY - anchorY;
  // Set after the scroll is computed, as CalcScale() had to give the old scale, and before
  // AdjustPreview, which sizes the image by the new one.
  m_scale = scale;
  AdjustPreview();
}

void QVFPFilterPreview::ShowPreview() {
  RECT start{};
  m_filtering.GetStartupRect(start);
  const int32_t cx = (start.left + start.right) >> 1, cy = (start.top + start.bottom) >> 1;
  m_scrollX = static_cast<int32_t>(CalcScale() * cx - CalcScrollX()) + m_scrollX - (m_frameWidth >> 1);
  m_scrollY = static_cast<int32_t>(CalcScale() * cy - CalcScrollY()) + m_scrollY - (m_frameHeight >> 1);
  AdjustPreview();
}

void QVFPFilterPreview::AdjustPreview() {
  m_imageWidth = static_cast<int32_t>(CalcScale() * m_pageWidth);
  m_imageHeight = static_cast<int32_t>(CalcScale() * m_pageHeight);
  // At scroll 0 a quarter of the frame still shows the page: a frame of 200 has margins of 150.
  m_marginX = static_cast<int32_t>(m_frameWidth * 0.75);
  m_marginY = static_cast<int32_t>(m_frameHeight * 0.75);
  // The outer max wins if the ground is smaller than the frame. A 600-pixel page at 100 percent in
  // a frame of 200 has a ground of 900, so the scroll ends at 700.
  m_scrollX = std::max(0, std::min(m_scrollX, GetGroundWidth() - m_frameWidth));
  m_scrollY = std::max(0, std::min(m_scrollY, GetGroundHeight() - m_frameHeight));
}

void QVFPFilterPreview::SetPageRender(int flag) {
  flag = flag ? 1 : 0;
  if (flag == m_pageRender) return;
  m_pageRender = flag;
  Redraw();
}

int QVFPFilterPreview::SetToolNumber(int32_t tool) {
  // A drag relies on the start values stored for the tool that began it, so the tool can't change
  // while a button is held.
  if (GetButtonDown() != 0 || tool == m_tool) return 0;
  m_tool = tool;
  Redraw();
  return 1;
}

// An emptied slot counts as not rendered, so the next GetPreviewImage renders it again.
void QVFPFilterPreview::DeleteOffscreen() {
  for (QVFPOffscreen &image : m_images) {
    if (!image.IsAttachOffscreen()) continue;
    if (image.IsLockOffscree()) image.UnlockOffscree();
    image.DeleteInstance();
  }
}

int32_t QVFPFilterPreview::EndDrag(int32_t event) {
  const int32_t drag = GetButtonDrag();
  // The button bits are cleared but the drag bits kept during CaptureChanged, so the window sees
  // GetButtonDown() 0, a release, and can still tell which drag ended.
  m_state = drag;
  int32_t result = event;
  if (drag == 4 || drag == 8) {
    CaptureChanged();
    result = drag == 4 ? QVFP_DRAG_LEFT_END : QVFP_DRAG_RIGHT_END;
  }
  m_state = 0;
  return result;
}

int32_t QVFPFilterPreview::MouseAction(int32_t x, int32_t y, int32_t event) {
  if (event < 0 || event > 5) return QVFP_MOUSE_IGNORED;
  const int32_t buttons = GetButtonDown(), drag = GetButtonDrag();
  int32_t result = QVFP_MOUSE_IGNORED;
  switch (event) {
    case QVFP_MOUSE_LEFT_DOWN:
      if (buttons == 0) {
        // m_state holds the buttons in bits 0-1 (1 left, 2 right) and the drag in bits 2-3 (4
        // left, 8 right), so 5 is left button plus left drag.
        m_dragX = x, m_dragY = y, m_state = 5;
        CaptureChanged();
        result = QVFP_DRAG_LEFT_START;
      } else if (buttons == 2) {
        // The second button joins without starting a drag of its own. The drag lasts until the
        // last button goes up, whichever that is.
        m_state = drag + 3;
        result = event;
      }
      break;
    case QVFP_MOUSE_LEFT_UP:
      if (buttons == 1) {
        result = EndDrag(event);
      } else if (buttons == 3) {
        m_state = drag + 2;
        result = event;
      }
      break;
    case QVFP_MOUSE_RIGHT_DOWN:
      if (buttons == 0) {
        m_dragX = x, m_dragY = y, m_state = 10;
        CaptureChanged();
        result = QVFP_DRAG_RIGHT_START;
      } else if (buttons == 1) {
        m_state = drag + 3;
        result = event;
      }
      break;
    case QVFP_MOUSE_RIGHT_UP:
      if (buttons == 2) {
        result = EndDrag(event);
      } else if (buttons == 3) {
        m_state = drag + 1;
        result = event;
      }
      break;
    default:
      result = drag == 4 ? QVFP_DRAG_LEFT_MOVE : drag == 8 ? QVFP_DRAG_RIGHT_MOVE : event;
      break;
  }
  if (result == QVFP_MOUSE_IGNORED) return result;
  const bool left = result == QVFP_DRAG_LEFT_START || result == QVFP_DRAG_LEFT_MOVE || result == QVFP_DRAG_LEFT_END;
  if (m_tool == QVFP_TOOL_POSITION && left && m_filtering.IsPosition()) {
    const POINT p{static_cast<int32_t>(FrameToImageX(x)), static_cast<int32_t>(FrameToImageY(y))};
    m_filtering.SetPosition(p);
  } else if (m_tool == QVFP_TOOL_HAND && result == QVFP_DRAG_LEFT_START) {
    m_startScrollX = m_scrollX;
    m_startScrollY = m_scrollY;
  } else if (m_tool == QVFP_TOOL_HAND && left) {
    // Measured from the drag's start, not the last move, so clamping doesn't accumulate: start
    // scroll 300, pressed at 50, now at 70 gives 280.
    SetScroll(m_startScrollX + m_dragX - x, m_startScrollY + m_dragY - y);
  }
  return result;
}

QVFPOffscreen &QVFPFilterPreview::GetPreviewImage() {
  // The resolution is 16.16 fixed point: 19660800 stands for 300.
  const double layerResolution = m_filtering.GetImageInfo().resolution / 65536.0;
  if (m_pageRender) {
    if (!m_images[0].IsAttachOffscreen()) QVFPPage().RenderPreview(m_images[0], 150);
    return m_images[0];
  }
  // The finer image serves only larger scales of layers above 150 dpi. Slots aren't keyed by
  // resolution, so a changed layer needs DeleteOffscreen first.
  if (m_scale > 70 && layerResolution > 150) {
    if (!m_images[1].IsAttachOffscreen()) QVFPLayer().RenderPreview(m_images[1], std::min(layerResolution, 600.0));
    return m_images[1];
  }
  if (!m_images[2].IsAttachOffscreen()) QVFPLayer().RenderPreview(m_images[2], 150);
  return m_images[2];
}

void QVFPFilterPreview::Draw(HDC dc, int32_t x, int32_t y, const RECT &rect) {
  const RECT frame{0, 0, m_frameWidth, m_frameHeight};
  // From device to frame coordinates: with the frame at (5, 5), a right edge of 105 becomes 100.
  const RECT area = Intersect(RECT{rect.left - x, rect.top - y, rect.right - x, rect.bottom - y}, frame);
  if (Empty(area)) return;
  const RECT image{m_marginX - m_scrollX, m_marginY - m_scrollY, m_marginX - m_scrollX + m_imageWidth,
                   m_marginY - m_scrollY + m_imageHeight};
  const RECT visible = Intersect(image, area);

  UCGdi gdi(dc);
  UCRgn clip;
  clip.CreateRectRgn(RECT{area.left + x, area.top + y, area.right + x, area.bottom + y});
  gdi.PushRgn(clip);
  if (!m_painted) {
    gdi.RectFill(image.left + x, image.top + y, image.right + x, image.bottom + y, kWhite);
    m_painted = 1;
  }
  // One pixel outside the image, so the line never covers page content.
  const RECT line{image.left - 1, image.top - 1, image.right + 1, image.bottom + 1};
  gdi.FrameRect(line.left + x, line.top + y, line.right + x, line.bottom + y, 1, kFrameColour);
  // The margin strips around the frame line, as far as they show.
  const RECT strips[4] = {{frame.left, frame.top, frame.right, line.top},
                          {frame.left, line.bottom, frame.right, frame.bottom},
                          {frame.left, std::max(line.top, frame.top), line.left, std::min(line.bottom, frame.bottom)},
                          {line.right, std::max(line.top, frame.top), frame.right, std::min(line.bottom, frame.bottom)}};
  for (const RECT &s : strips)
    if (!Empty(s)) gdi.RectFill(s.left + x, s.top + y, s.right + x, s.bottom + y, kMarginColour);

  if (!Empty(visible) && m_pageWidth > 0 && m_pageHeight > 0) {
    QVFPOffscreen &preview = GetPreviewImage();
    const int32_t pw = preview.GetWidth(), ph = preview.GetHeight();
    const double sx = double(pw) / m_pageWidth, sy = double(ph) / m_pageHeight;
    // Frame pixel to page pixel to preview pixel; the clamp keeps source coordinates inside the
    // bitmap. With margin 150, scroll 130 and sx 0.5, frame 60 is page 40 and preview 20.
    auto mapX = [&](int32_t f) { return std::clamp(static_cast<int32_t>(FrameToImageX(f) * sx), 0, pw - 1); };
    auto mapY = [&](int32_t f) { return std::clamp(static_cast<int32_t>(FrameToImageY(f) * sy), 0, ph - 1); };
    const int32_t l = mapX(visible.left), t = mapY(visible.top), r = mapX(visible.right), b = mapY(visible.bottom);
    preview.DrawGDI(dc, visible.left + x, visible.top + y, visible.right - visible.left, visible.bottom - visible.top,
                    l, t, r - l, b - t);
  }
  if (m_filtering.IsDrawPosition(m_tool == QVFP_TOOL_POSITION)) {
    POINT p{};
    m_filtering.GetPosition(p);
    const POINT mark{static_cast<int32_t>(ImageToFrameX(p.x)) + x, static_cast<int32_t>(ImageToFrameY(p.y)) + y};
    m_filtering.DrawPosition(dc, mark);
  }
  gdi.PopRgn();
}
