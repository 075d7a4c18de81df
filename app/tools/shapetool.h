// The shape tools: line, curve, polyline, rectangle, ellipse and regular polygon, drawn with the current
// brush. By the block's create type a finished shape becomes a stroke in the current layer, a ruler
// object (optionally drawn as a frame line), or a new panel-frame folder.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/brushparam.h"
#include "app/tools/shapegesture.h"
#include "app/tools/shapeop.h"
#include "app/tools/tool.h"
#include "app/tools/toolpanes.h"

class CDoItem;
class CPageDocHandler;

// ---- parameters

class CShapeDrawToolParamBase : public CShapeToolParamBase {
 public:
  enum : int32_t { kStroke = 0, kRuler = 1, kFrameRuler = 2, kPanelFolder = 3 };
  // samplingFlags and shapeOpFlags are the embedded blocks' feature words.
  CShapeDrawToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes, uint32_t samplingFlags,
                          uint32_t shapeOpFlags);

  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override { m_panes.GetDefaultPanes(panes); }
  int GetPaneCount() override { return m_panes.GetCount(); }
  int GetPaneInfo(PANEINFO &info, int index) override { return m_panes.GetPaneInfo(info, index); }
  // The pen-head pane edits the block's head; the others are bound to the block.
  UCWindow *CreatePane(UCWindow *parent, int index) override;
  void AttachPane(UCWindow *dialog, int index) override;
  // The brush size for every create type that draws, and the create type's picture.
  void GetSummaryText(UCString &text, CResourceID &icon) override;
  // The magnet's distance in screen pixels: 8, 12 or 20 by power 1 to 3, else 0.
  int GetMagnetPixels() const;

  CShapeOpParam m_shapeOp;
  int32_t m_createType = kStroke;  // "ShapeCreateType"
  int32_t m_fillClose = 0;         // "FillClose"
  int32_t m_magnetOn = 0;          // "MagnetOn"
  int32_t m_magnetPower = 2;       // "MagnetPower"

 protected:
  // The polygon's and the polyline's own last key.
  virtual void ReadOwn(UCPreferenceFile &) {}
  virtual void WriteOwn(UCPreferenceFile &) {}
  virtual int CorrectOwn() { return 0; }

 private:
  const CToolPaneList &m_panes;
};

class CShapeFaceToolParamBase : public CShapeDrawToolParamBase {
 public:
  CShapeFaceToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes, uint32_t samplingFlags);
};
class CShapeRectToolParam : public CShapeFaceToolParamBase {
 public:
  explicit CShapeRectToolParam(const TOOLKINDINFO *descriptor);
};
class CShapeEllipseToolParam : public CShapeFaceToolParamBase {
 public:
  explicit CShapeEllipseToolParam(const TOOLKINDINFO *descriptor);
};
class CShapePolygonToolParam : public CShapeFaceToolParamBase {
 public:
  explicit CShapePolygonToolParam(const TOOLKINDINFO *descriptor);
  int32_t m_polyPoints = 5;  // "PolyPoints"

 protected:
  void ReadOwn(UCPreferenceFile &file) override;
  void WriteOwn(UCPreferenceFile &file) override;
  int CorrectOwn() override;
};

class CShapeLineToolParamBase : public CShapeDrawToolParamBase {
 public:
  CShapeLineToolParamBase(const TOOLKINDINFO *descriptor, uint32_t samplingFlags);
};
class CShapeLineToolParam : public CShapeLineToolParamBase {
 public:
  explicit CShapeLineToolParam(const TOOLKINDINFO *descriptor);
};
class CShapeCurveToolParam : public CShapeLineToolParamBase {
 public:
  explicit CShapeCurveToolParam(const TOOLKINDINFO *descriptor);
};
class CShapePolylineToolParam : public CShapeLineToolParamBase {
 public:
  explicit CShapePolylineToolParam(const TOOLKINDINFO *descriptor);
  int32_t m_polySpline = 0;  // "PolySpline"

 protected:
  void ReadOwn(UCPreferenceFile &file) override;
  void WriteOwn(UCPreferenceFile &file) override;
  int CorrectOwn() override;
};

// ---- tools

class CShapeToolBase : public CTool {
 public:
  CShapeToolBase(uint32_t id, int32_t nameId, int32_t iconId);

  void GetIconID(CResourceID &out) override { out = CResourceID(m_iconId, 1); }

  int AllowsBrushResize() override;
  void *GetBrushSizeAccess() override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  CGdiCursorDraw *CreateCursorDraw() override { return nullptr; }

  CShapeDrawToolParamBase *GetShapeParam() const { return dynamic_cast<CShapeDrawToolParamBase *>(m_param); }
  virtual CShapeOp *GetShapeOp() const = 0;
  // The preview's line width in window pixels.
  int PreviewWidth(CPageView *view) const;
  // The magnet's snap distance and flags for the view's current layer.
  void MagnetOf(CPageView *view, int &distance, uint32_t &flags) const;
  static void FillBrushSize(CShapeToolBase *tool, BRUSHSIZEINFO &info);

 protected:
  // The shared start: symmetry, vector selection, reset, width, magnet, begin and capture.
  void StartShape(const TOOL_EVENT &e);
  // Draws the finished shape by the create type; every failure resets the op and releases the capture.
  void Commit(CPageView *view, uint32_t colour);
  // The face and point tests of the usability by create type; flags for the plain layers.
  int CanStartShape(CPageView *view, uint32_t flags, int allowPanelsWithoutTarget);

 private:
  void CommitInto(CPageView *view, uint32_t colour);
  static SHAPE_DRAW_INFO DrawInfo(CShapeDrawToolParamBase *p, uint32_t colour);

  int32_t m_iconId;
};

class CShapeFaceToolBase : public CFaceGestureTool<CShapeToolBase> {
 public:
  using CFaceGestureTool::CFaceGestureTool;

  int GetHintText(UCString &text) override;
  int CanStart(CPageView *view) override { return CanStartShape(view, 15, 1); }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  CShapeOp *GetShapeOp() const override { return m_op.get(); }

 protected:
  const CShapeOpParam *FaceOptions() const override;
};

class CShapeRectTool : public CShapeFaceToolBase {
 public:
  CShapeRectTool();
  CToolParam *CreateParam() override;
  void GetSubIconID(CResourceID &out) override { out = CResourceID(1011, 1); }
};

class CShapeEllipseTool : public CShapeFaceToolBase {
 public:
  CShapeEllipseTool();
  CToolParam *CreateParam() override;
  void GetSubIconID(CResourceID &out) override { out = CResourceID(1032, 1); }
};

class CShapePolygonTool : public CShapeFaceToolBase {
 public:
  CShapePolygonTool();
  CToolParam *CreateParam() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
};

class CShapeLineToolBase : public CShapeToolBase {
 public:
  using CShapeToolBase::CShapeToolBase;

  int GetHintText(UCString &text) override;
  void Initialize() override;
  void Terminate() override;
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  CShapeOp *GetShapeOp() const override { return m_op.get(); }
  CShapeLineOp *GetOp() const { return m_op.get(); }

  // The curve and closed flags of the op.
  virtual void GetLineOptions(int &curve, int &closed) const = 0;

 protected:
  virtual CShapeLineOp *CreateOp() { return new CShapeLineOp(0); }
  void StartLine(const TOOL_EVENT &e);

  std::unique_ptr<CShapeLineOp> m_op;
};

class CShapeLineTool : public CShapeLineToolBase {
 public:
  CShapeLineTool();
  CToolParam *CreateParam() override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void GetLineOptions(int &curve, int &closed) const override {
    curve = 0;
    closed = 0;
  }
};

class CShapeCurveTool : public CShapeLineToolBase {
 public:
  CShapeCurveTool();
  CToolParam *CreateParam() override;
  int IsIdle() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnRButtonDown(const TOOL_EVENT &e) override;
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void GetLineOptions(int &curve, int &closed) const override {
    curve = 1;
    closed = 0;
  }
  int IsBending() const { return m_bending; }

 protected:
  CShapeLineOp *CreateOp() override { return new CShapeLineOp(1); }

 private:
  void Bend(CPageView *view, const UCPoint &page, uint32_t colour);
  void StopBending(CPageView *view);

  int m_bending = 0;
  int m_swallowGesture = 0;
};

class CShapePolylineTool : public CShapeLineToolBase {
 public:
  CShapePolylineTool();
  CToolParam *CreateParam() override;
  int HasDoubleClick() override { return 1; }
  int CanStart(CPageView *view) override;
  int IsIdle() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnRButtonUp(const TOOL_EVENT &e) override;
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  int DoCommand(uint32_t id) override;
  void OnWheel(const TOOL_EVENT &e) override;
  void OnViewChanged(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;
  void GetLineOptions(int &curve, int &closed) const override;
  int IsCollecting() const { return m_inProgress; }

 private:
  void Finish(CPageView *view, uint32_t colour);
  void RemovePoint(CPageView *view, const UCPoint &window);

  int m_inProgress = 0;
  CPolylineViewFollow m_follow;
};
