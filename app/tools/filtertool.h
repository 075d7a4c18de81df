// The filter tools: an area marked on the page with a brush, a lasso, a polygon or a rectangle is
// collected in the scratch layer, and when the gesture ends the derived tool's filter runs on the current
// layer inside the area's mask. The base filters nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/brushparam.h"
#include "app/tools/penop.h"
#include "app/tools/shapeop.h"
#include "app/tools/tool.h"
#include "core/vector/qvvrecords.h"

class UCVOffscreen;

class CFilterToolParam : public CCommonParamBase {
 public:
  enum : int32_t { kBrush = 0, kBrushTurned = 1, kLasso = 4, kPolygon = 5, kRectangle = 7 };

  CFilterToolParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  int Load(UCPreferenceFile &file) override;
  void Save(UCPreferenceFile &file) override;
  void SetDefault() override;
  void CopyFrom(const CCommonParamBase &other) override;
  static int IsAreaKind(int32_t kind);

  int32_t m_areaKind = kBrush;   // "BrushHeadType"
  int32_t m_effectPressure = 1;  // "EffectPressure"
  int32_t m_syncViewScale = 0;   // "SyncViewScale"
  UCLength m_effectSize;         // "EffectSize"
};

class CFilterTool : public CTool {
 public:
  enum Mode : int { kModeBrush = 0, kModeBrushTurned = 1, kModeRectangle = 2, kModePolygon = 3, kModeLasso = 4 };
  static constexpr uint32_t kFilterAlert = 0x408002C9u;

  CFilterTool(uint32_t id, int32_t nameId);
  ~CFilterTool() override;

  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20119, 1); }
  int WantsAllPackets() override { return 1; }
  int AllowsBrushResize() override;
  void *GetBrushSizeAccess() override;
  void Initialize() override;
  int IsIdle() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnRButtonUp(const TOOL_EVENT &e) override;
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void OnKeyUp(const TOOL_EVENT &e) override;
  int DoCommand(uint32_t id) override;
  void OnWheel(const TOOL_EVENT &e) override;
  void OnViewChanged(const TOOL_EVENT &e) override;
  void SetTarget(QVDummyLayerManager *scratch, CPageView *view, QVLayer *layer, QVSelectArea *selection,
                 int flag) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  CGdiCursorDraw *CreateCursorDraw() override;

  virtual CFilterToolParam *GetFilterParam() { return nullptr; }
  // The filter on the tool's layer within the changed rectangle; wholeRect 1 ignores the mask.
  virtual int ApplyFilter(CPageView * /*view*/, UCVOffscreen * /*mask*/, int /*wholeRect*/) { return 0; }

  static void FillBrushSize(CFilterTool *tool, BRUSHSIZEINFO &info);

  int GetMode() const { return m_mode; }
  int IsActive() const { return m_active; }
  int IsPanning() const { return m_panning; }
  QVLayer *GetTargetLayer() const { return m_layer; }
  QVLayer *GetScratchLayer() const { return m_scratch; }
  CShapeLineOp *GetPolygonOp() const { return m_polygon.get(); }
  CShapeFaceOp *GetRectangleOp() const { return m_rectangle.get(); }
  const UCRect &GetChangedRect() const { return m_changed; }
  uint32_t GetDrawColor() const { return m_color; }
  double GetViewScale() const { return m_viewScale; }

 protected:
  void Apply(CPageView *view, int result);
  void Drop(CPageView *view);
  // Closes the polygon at the page point (or adds the point when it does not close) and applies.
  void ClosePolygon(CPageView *view, const UCPoint &page);
  void StepBack(CPageView *view, const UCPoint &window);
  void RenderBrush(const UCRect &rect16);
  UCPoint PolygonWindowPoint(CPageView *view, const UCPoint &page) const;
  // The navigator's line from the polygon's last point (or the page point itself) to the page point.
  void FollowInNavigator(CPageView *view, const UCPoint &page);

  int m_mode = kModeBrush;
  QVLayer *m_layer = nullptr;
  QVLayer *m_scratch = nullptr;
  CPenOp *m_pen = nullptr;
  std::unique_ptr<CShapeLineOp> m_polygon;
  std::unique_ptr<CShapeFaceOp> m_rectangle;
  int m_active = 0;
  UCRect m_changed;
  uint32_t m_color = 0;
  UCPoint m_lastWindow;
  int m_panning = 0;
  int m_viewChanged = 0;
  QVDummyLayerManager *m_manager = nullptr;
  int m_limited = 0;
  CPageView *m_view = nullptr;
  PEN_STROKE_PARAM m_stroke;
  PEN_HEAD_STRUCT m_head{};
  double m_viewScale = 1.0;
};
