// The raster brushes: tools that paint pattern-drawer dabs straight into the current raster layer, one
// undo step per stroke. The custom brush adds image patterns.
#pragma once

#include <cstdint>

#include "app/tools/brushparam.h"
#include "app/tools/rasterbrushop.h"
#include "app/tools/tool.h"

class CBrushPatternParam;
class UCVOffscreen;

// The loaded images of the selection as the drawing's pattern list, as many as its mode draws with.
void FillDrawPatterns(UCPatternDrawParam &draw, CBrushPatternParam *selection);

class CCustombrushToolParam : public CRasterbrushToolParam {
 public:
  CCustombrushToolParam();
  int GetPaneCount() override { return 5; }
  int Activate() override;
  int Deactivate() override;
  void WriteValues(UCPreferenceFile &file) override;
  void FillDrawParam(UCPatternDrawParam &draw, QVPageView *view, QVLayer *layer) override;
  // "ColorPatternBlendType": 0 image pattern, 2 full hardness without control, else 1.
  int BlendType() const;
  int IsShapeActive() const { return m_shapeActive; }

 private:
  int m_shapeActive = 0;
};

class CRasterbrushTool : public CTool {
 public:
  CRasterbrushTool(uint32_t id, int32_t nameId);
  ~CRasterbrushTool() override;

  int WantsAllPackets() override { return 1; }
  int AllowsColorPick() override { return 1; }
  int AllowsBrushResize() override { return 1; }
  void *GetBrushSizeAccess() override;
  void Terminate() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  int Deactivate() override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  CGdiCursorDraw *CreateCursorDraw() override;

  virtual void GetOffscreenInfo(UCPatternDraw::PDOFFSCREENINFO &info, CPageView *view, QVLayer *layer);
  virtual void SetupDrawParam(UCPatternDrawParam &draw, CPageView *view, QVLayer *layer);

  // Fills the brush description from a raster brush block.
  static void FillBrushSize(CToolParam *param, uint32_t cursorState, double viewScale, BRUSHSIZEINFO &info);
  // The stroke point of a pen event; first 1 reads a pressure of 1.0 or more as 1/256 steps.
  static RASTERBRUSH_POINT MakePoint(TOOL_EVENT &e, int first);
  // A colour without alpha erases.
  static int DrawMethodFor(uint32_t displayColor);

  CRasterbrushOp &GetOp() { return m_op; }
  UCVOffscreen *GetCachedMask() const { return m_cachedMask; }
  double GetViewScale() const { return m_viewScale; }

 protected:
  void DeleteCachedMask();
  void EndStroke(TOOL_EVENT &e);

  CResourceID m_cursor;
  CRasterbrushOp m_op{nullptr};
  UCVOffscreen *m_cachedMask = nullptr;
  double m_viewScale = 1.0;
};

class CCustombrushTool : public CRasterbrushTool {
 public:
  CCustombrushTool();
  CToolParam *CreateParam() override { return new CCustombrushToolParam; }
  int32_t GetNameID() override { return 6017; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20114, 1); }
  int GetHintText(UCString &text) override;
  void GetOffscreenInfo(UCPatternDraw::PDOFFSCREENINFO &info, CPageView *view, QVLayer *layer) override;
};
