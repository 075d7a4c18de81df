// The model behind a filter dialog's preview pane: the page or the filtered layer at a scale inside a
// frame, wide margins to scroll into, mouse drags turned into gestures (the hand scrolls, the position
// tool moves the filtering's position), and the painting of the pane. The plug-in's window derives from
// it and supplies the redraw and the mouse capture.
#pragma once

#include <cstdint>

#include "core/plugins/qvfpfiltering.h"

enum EQVFPPreviewTool : int32_t {
  QVFP_TOOL_HAND = -1,
  QVFP_TOOL_POSITION = -2,
};

enum EQVFPMouseEvent : int32_t {
  QVFP_MOUSE_LEFT_DOWN = 0,
  QVFP_MOUSE_LEFT_UP = 1,
  QVFP_MOUSE_RIGHT_DOWN = 2,
  QVFP_MOUSE_RIGHT_UP = 3,
  QVFP_MOUSE_MOVE = 4,
  QVFP_MOUSE_MOVE2 = 5,
  QVFP_DRAG_LEFT_START = 6,
  QVFP_DRAG_LEFT_MOVE = 7,
  QVFP_DRAG_LEFT_END = 8,
  QVFP_DRAG_RIGHT_START = 9,
  QVFP_DRAG_RIGHT_MOVE = 10,
  QVFP_DRAG_RIGHT_END = 11,
  QVFP_MOUSE_IGNORED = 12,
};

class QVFPFilterPreview {
 public:
  explicit QVFPFilterPreview(QVFPFiltering &filtering);
  QVFPFilterPreview(const QVFPFilterPreview &) = delete;
  QVFPFilterPreview &operator=(const QVFPFilterPreview &) = delete;
  virtual ~QVFPFilterPreview();

  // Centres the filter area in the frame.
  virtual void ShowPreview();
  virtual void Redraw() = 0;
  // A drag started or ended: the window takes or releases the mouse (see GetButtonDown).
  virtual void CaptureChanged() = 0;
  virtual void AdjustPreview();

  void SetFrameSize(int32_t width, int32_t height);
  void SetScroll(int32_t x, int32_t y);
  // Keeps the page pixel under the anchor (frame pixels) in place.
  void SetScale(double scale, int32_t anchorX, int32_t anchorY);
  void SetScale(double scale) { SetScale(scale, m_frameWidth / 2, m_frameHeight / 2); }
  void SetPageRender(int flag);
  int IsPageRender() const { return m_pageRender; }
  // 0 while a button is held or when it is the current tool.
  int SetToolNumber(int32_t tool);
  int IsSetToolNumber() const { return GetButtonDown() == 0; }
  int32_t GetToolNumber() const { return m_tool; }
  void DeleteOffscreen();
  int32_t MouseAction(int32_t x, int32_t y, int32_t event);
  // (x, y): the frame's top left in the device context; rect: the part to paint there.
  void Draw(HDC dc, int32_t x, int32_t y, const RECT &rect);

  double GetScale() const { return m_scale; }
  int32_t GetScrollX() const { return m_scrollX; }
  int32_t GetScrollY() const { return m_scrollY; }
  int32_t GetFrameWidth() const { return m_frameWidth; }
  int32_t GetFrameHeight() const { return m_frameHeight; }
  int32_t GetGroundWidth() const { return m_imageWidth + 2 * m_marginX; }
  int32_t GetGroundHeight() const { return m_imageHeight + 2 * m_marginY; }
  int32_t GetMarginX() const { return m_marginX; }
  int32_t GetMarginY() const { return m_marginY; }

 protected:
  int32_t GetButtonDown() const { return m_state & 3; }
  int32_t GetButtonDrag() const { return m_state & 12; }
  void SetButtonDown(int32_t buttons) { m_state = (m_state & 12) | (buttons & 3); }
  void SetButtonDrag(int32_t drag) { m_state = (m_state & 3) | (drag & 12); }
  int32_t GetDragStartX() const { return m_dragX; }
  int32_t GetDragStartY() const { return m_dragY; }
  int32_t CalcScrollX() const { return m_scrollX - m_marginX; }
  int32_t CalcScrollY() const { return m_scrollY - m_marginY; }
  double CalcScale() const { return m_scale / 100.0; }
  double FrameToImageX(double f) const { return (CalcScrollX() + f) / CalcScale(); }
  double FrameToImageY(double f) const { return (CalcScrollY() + f) / CalcScale(); }
  double ImageToFrameX(double p) const { return CalcScale() * p - CalcScrollX(); }
  double ImageToFrameY(double p) const { return CalcScale() * p - CalcScrollY(); }
  // The preview image for the scale and the layer's resolution, rendered on first use.
  QVFPOffscreen &GetPreviewImage();

 private:
  int32_t EndDrag(int32_t event);

  QVFPFiltering &m_filtering;
  QVFPOffscreen m_images[4];
  int m_painted = 0;
  double m_pageResolution = 0;
  int32_t m_pageWidth = 0, m_pageHeight = 0;
  int m_pageRender = 0;
  double m_scale = 100;
  int32_t m_scrollX = 0, m_scrollY = 0;
  int32_t m_frameWidth = 0, m_frameHeight = 0;
  int32_t m_imageWidth = 0, m_imageHeight = 0;
  int32_t m_marginX = 0, m_marginY = 0;
  int32_t m_dragX = 0, m_dragY = 0;
  int32_t m_startScrollX = 0, m_startScrollY = 0;
  int32_t m_state = 0;
  int32_t m_tool = QVFP_TOOL_HAND;
};
