// The polygon editor of brush tips: corners of a polygon around the centre of a square field, dragged
// with the mouse. Moves that would fold the polygon are refused: a corner keeps its side of the
// horizontal centre line, its order with its neighbours, and a corner angle within 180 degrees.
#pragma once

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"

class CPolygonEditCtrl : public CBaseControl {
 public:
  CPolygonEditCtrl();
  ~CPolygonEditCtrl() override;

  // A range of 0 or less keeps the range as it is.
  void SetPoints(const POINT *points, int count, int xRange, int yRange);
  void SetPointArray(const UCTArray<POINT> &points, int xRange, int yRange);
  void GetPoints(UCTArray<POINT> &out) const;
  int GetPointCount() const { return m_points.GetSize(); }
  POINT GetPoint(int index) const { return m_points[index]; }
  // 0, with the points kept, unless 3 <= n <= 16.
  int MakeRegularPolygon(int n);

  int HitTest(int x, int y) const;
  int CanMovePoint(int index, int x, int y) const;
  POINT ValueToPixel(POINT v) const;
  POINT PixelToValue(POINT p) const;
  int GetDragIndex() const { return m_drag; }
  int GetHoverIndex() const { return m_hover; }

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void Update() override;

 protected:
  void Paint();

 private:
  RECT PlotArea() const;
  POINT ToLocal(POINT pt) const { return POINT{pt.x - m_rect.left, pt.y - m_rect.top}; }
  void ShowCursor(int moving);

  UCBitmap m_cache;
  UCTArray<POINT> m_points;
  int32_t m_drag = -1;
  int32_t m_hover = -1;
  int32_t m_vGrid = 1;
  int32_t m_hGrid = 1;
  int32_t m_radius = 3;
  int32_t m_xLow = -30, m_xHigh = 30;
  int32_t m_yLow = -30, m_yHigh = 30;
};
