// The curve graph: a child window in which the user edits a curve through a few integer control points
// inside a value range; a quadratic B-spline runs through them. Points are added by a press on empty
// space, dragged, and removed by dragging an inner one well outside the graph. CWCurveGraph is the
// window, CCurveGraphCtrl the logic it owns.
#pragma once

#include <cstdint>

#include "app/controls/ucwwindowimpl.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"

class UCGdi;

class CCurveGraphCtrl {
 public:
  CCurveGraphCtrl() = default;
  CCurveGraphCtrl(const CCurveGraphCtrl &) = delete;
  CCurveGraphCtrl &operator=(const CCurveGraphCtrl &) = delete;
  virtual ~CCurveGraphCtrl() = default;

  void Init(HWND window, const RECT &rect, int id);
  int GetPoints(POINT *points, int n) const;
  void SetPoints(const POINT *points, int n);
  int GetPointCount() const { return m_points.GetSize(); }
  int GetTable(int *values, int n) const;
  void Refresh();
  int CopyToWindow(HDC dc, const RECT *clip);
  void SetHover(int index);
  void SetEnabled(int enabled);
  int IsEnabled() const { return m_enabled; }
  int HitTest(int x, int y) const;
  POINT ValueToPixel(POINT v) const;
  POINT PixelToValue(POINT p) const;
  void Notify(int code);
  void OnMouseMove(POINT pt);
  void OnLButtonDown(POINT pt);
  void Paint();
  // The resource id of the cursor shown last (0: the arrow).
  int GetCursorId() const { return m_cursorId; }
  int GetDragIndex() const { return m_drag; }
  int GetHoverIndex() const { return m_hover; }

  uint32_t m_vLines = 1;
  uint32_t m_hLines = 1;
  uint32_t m_radius = 3;
  int m_maxPoints = 2;
  int m_xMin = 0, m_xMax = 255;
  int m_yMin = 0, m_yMax = 255;

 private:
  RECT PlotArea() const;
  void DrawPoints(UCGdi *gdi);
  void DrawCurve(UCGdi *gdi);
  void SortPoints();
  void ShowCursor(int id);

  HWND m_window = nullptr;
  RECT m_rect{};
  int32_t m_enabled = 1;
  UCBitmap m_cache;
  UCTArray<POINT> m_points;
  int32_t m_drag = -1;
  int32_t m_hover = -1;
  int32_t m_id = 0;
  int32_t m_cursorId = 0;
};

class CWCurveGraph : public UCWWindowImplT<UCWindow> {
 public:
  CWCurveGraph() = default;
  ~CWCurveGraph() override;
  // 1 when the window was made.
  int Create(HWND parent, int id, const RECT &rect);
  void UpdateGraph();
  CCurveGraphCtrl *GetGraph() const { return m_graph; }

  void GetWndClassName(UCString &name) override { name = "QVCurveGraphCtrl"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  CCurveGraphCtrl *m_graph = nullptr;
};
