// The brush tip preview: one dab of the brush head at the centre with the brush's size, flatness,
// angle, opacity and hardness; a drag changes the size, the direction or the offset of the tip.
#pragma once

#include <cstdint>

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "common/length/uclength.h"
#include "common/memory/uctarray.h"

class CBrushPattern;
class CBrushShapeParam;
class CToolParam;
class QVPageView;

// The direction, in degrees, snapped to a multiple of 45 as the shift key asks.
double SnapBrushDirection(double direction);
// The tip's offset from the centre for a drag point, each coordinate within the half of the largest size.
UCPoint ClampBrushOffset(int x, int y, UCPoint centre, int maximumSize);

enum : int32_t { BRUSHSHAPE_EDIT_NONE = 0, BRUSHSHAPE_EDIT_SIZE = 1, BRUSHSHAPE_EDIT_DIRECTION = 2, BRUSHSHAPE_EDIT_OFFSET = 3 };
// Posted notifications.
enum : int { BRUSHSHAPE_SIZE_CHANGED = 0, BRUSHSHAPE_DIRECTION_CHANGED = 1, BRUSHSHAPE_OFFSET_CHANGED = 2 };

class CBrushShapeCtrl : public CBaseControl {
 public:
  CBrushShapeCtrl();
  ~CBrushShapeCtrl() override;

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void Update() override;

  void SetSize(int size) { m_size = size < 1 ? 1 : size; }
  int GetSize() const { return m_size; }
  void SetMaxSize(int maximum) { m_maxSize = maximum; }
  int GetMaxSize() const { return m_maxSize; }
  double GetAngle() const;
  double GetDirection() const { return m_direction; }
  double GetFlatness() const { return m_flatness; }
  UCPoint GetOffset() const { return m_offset; }
  int GetOpacity() const { return m_opacity; }
  int GetHardness() const { return m_hardness; }
  int GetHeadType() const { return m_headType; }
  int GetAntiAlias() const { return m_antiAlias; }
  void SetEditMode(int mode) { m_editMode = mode; }
  int IsDragging() const { return m_dragging; }
  const UCTArray<tagPOINTD> &GetPolygon() const { return m_polygon; }
  const UCBitmap &GetComposition() const { return m_composition; }
  // Whether the last update drew a dab.
  int IsDabShown() const { return m_dabShown; }
  double GetLastDiameter() const { return m_lastDiameter; }

  void SetHeadType(int type, int redraw);
  void SetPolygon(const POINT *points, int count, double xScale, double yScale);
  void SetShape(const CBrushShapeParam *shape, int redraw);
  void SetToolParam(CToolParam *param, QVPageView *view, const UCLength *size, int unscaled, int redraw);

  void Render();
  void Present(UCGdi *gdi, const RECT *clip);
  void DrawPreview(UCGdi *gdi, const RECT &rect);

 protected:
  void ApplyPoint(int x, int y, int shift);
  void SetDragCursor();
  void DrawDirectionHandle(UCGdi *gdi, POINT centre, int width, int height);
  void DrawOffsetMark(UCGdi *gdi, POINT centre);

  UCBitmap m_composition;
  int32_t m_dragging = 0;
  double m_flatness = 1.0;
  double m_direction = 90.0;
  int32_t m_size = 40;
  int32_t m_maxSize = 40;
  int32_t m_opacity = 255;
  int32_t m_hardness = 255;
  UCPoint m_offset;
  int32_t m_antiAlias = 1;
  int32_t m_editMode = BRUSHSHAPE_EDIT_NONE;
  int32_t m_headType = 0;
  UCTArray<tagPOINTD> m_polygon;
  CBrushPattern *m_headPattern = nullptr;  // owned by the brush parameters
  int32_t m_dabShown = 0;
  double m_lastDiameter = 0;
};
