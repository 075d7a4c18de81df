// The selection tools: rectangle, ellipse, lasso, polyline and magic wand. Each gesture ends in a filled
// tool-step record that the selection steps apply (and record while an action is recorded); a plain
// press inside the selection moves it instead.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/brushparam.h"
#include "app/tools/shapegesture.h"
#include "app/tools/shapeop.h"
#include "app/tools/tool.h"
#include "app/tools/toolpanes.h"

class CCommandToolSelectData;
class CCommandToolSelectFaceData;
class CCommandToolSelectFreeData;
class CCommandToolSelectMagicWandData;
class CDoItemMoveSelectArea;
class CPageEditView;
class CSelectArea;

// ---- parameters

class CSelectToolParamBase : public CToolParam {
 public:
  // floodFlags: the fill options' mask; shapeOpFlags -1 for a block without shape options.
  CSelectToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes, uint32_t floodFlags,
                       int32_t shapeOpFlags);

  int DoCommand(PARAM_COMMAND &command) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override { m_panes.GetDefaultPanes(panes); }
  int GetPaneCount() override { return m_panes.GetCount(); }
  int GetPaneInfo(PANEINFO &info, int index) override { return m_panes.GetPaneInfo(info, index); }
  UCWindow *CreatePane(UCWindow *parent, int index) override { return m_panes.CreatePane(this, parent, index); }
  void AttachPane(UCWindow *dialog, int index) override { m_panes.AttachPane(this, dialog, index); }
  int HasShapeOptions() const { return m_hasShapeOp; }

  int32_t m_selectLock = 0;  // "SelectLock": the mode without modifier keys
  int32_t m_antiAlias = 0;   // "SelectAntiAlias"
  int32_t m_shrinkType = 0;  // "SelectShrinkType"
  CFloodParam m_flood;
  CShapeOpParam m_shapeOp;

 private:
  const CToolPaneList &m_panes;
  int m_hasShapeOp;
};

class CSelectFaceToolParamBase : public CSelectToolParamBase {
 public:
  explicit CSelectFaceToolParamBase(const TOOLKINDINFO *descriptor);
};
class CSelectRectToolParam : public CSelectFaceToolParamBase {
 public:
  using CSelectFaceToolParamBase::CSelectFaceToolParamBase;
};
class CSelectEllipseToolParam : public CSelectFaceToolParamBase {
 public:
  using CSelectFaceToolParamBase::CSelectFaceToolParamBase;
};

class CSelectLineToolParamBase : public CSelectToolParamBase {
 public:
  CSelectLineToolParamBase(const TOOLKINDINFO *descriptor, const CToolPaneList &panes);
};
class CSelectLassoToolParam : public CSelectLineToolParamBase {
 public:
  explicit CSelectLassoToolParam(const TOOLKINDINFO *descriptor);
};
class CSelectPolylineToolParam : public CSelectLineToolParamBase {
 public:
  explicit CSelectPolylineToolParam(const TOOLKINDINFO *descriptor);
};

class CSelectWandToolParam : public CSelectToolParamBase {
 public:
  explicit CSelectWandToolParam(const TOOLKINDINFO *descriptor);
};

// ---- tools

class CSelectToolBase : public CTool {
 public:
  CSelectToolBase(uint32_t id, int32_t nameId);
  ~CSelectToolBase() override;

  // Shift: add (with Alt: intersect); Alt: subtract; else the lock when 1 to 3, else new.
  static int CombineMode(int shift, int alt, int32_t selectLock);

  void GetIconID(CResourceID &out) override { out = CResourceID(m_iconId, 1); }

  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  int Activate() override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // The cursors of the four modes.
  virtual int GetModeCursor(int mode);

  int GetMode() const { return m_mode; }
  int IsMoving() const { return m_moving; }
  CSelectToolParamBase *GetSelectParam() const { return dynamic_cast<CSelectToolParamBase *>(m_param); }

 protected:
  int TakeMode();
  // Fills the parts every step record shares from the block.
  void FillRecord(CCommandToolSelectData &record) const;
  // Clears the selection as a step when the lock asks for a new selection.
  void DeselectOnClick(CPageView *view);
  static CPageEditView *EditViewOf(CPageView *view);
  static CSelectArea *AreaOf(CPageView *view);

  int32_t m_iconId = 0;
  int m_mode = 0;
  int m_moving = 0;
  CDoItemMoveSelectArea *m_moveItem = nullptr;
  UCRect m_moveRect;
  UCPoint m_lastPoint;

 private:
  void EndMove(CPageView *view);
};

class CSelectFaceToolBase : public CFaceGestureTool<CSelectToolBase> {
 public:
  using CFaceGestureTool::CFaceGestureTool;
  ~CSelectFaceToolBase() override;

  int GetHintText(UCString &text) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnPointerMove(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;

  // Fills the face record of the op's box as the step applies it.
  static void FillFaceRecord(CCommandToolSelectFaceData &record, CPageView *view, const CShapeFaceOp &op);
  // The angle brought into [-pi/2, 3pi/2).
  static double NormaliseAngle(double radians);

 protected:
  virtual void Commit(CPageView *view);
  const CShapeOpParam *FaceOptions() const override;
};

class CSelectRectTool : public CSelectFaceToolBase {
 public:
  CSelectRectTool();
  CToolParam *CreateParam() override;
};

class CSelectEllipseTool : public CSelectFaceToolBase {
 public:
  CSelectEllipseTool();
  CToolParam *CreateParam() override;
};

class CSelectLineToolBase : public CSelectToolBase {
 public:
  CSelectLineToolBase(uint32_t id, int32_t nameId, int lasso);
  ~CSelectLineToolBase() override;

  void Initialize() override;
  void Terminate() override;
  int IsIdle() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;

  // The step record of the op's points.
  static void FillLineRecord(CCommandToolSelectFreeData &record, CPageView *view, const CShapeLineOp &op);

  CShapeLineOp *GetOp() const { return m_op.get(); }
  int IsCollecting() const { return m_inProgress; }

 protected:
  virtual void Commit(CPageView *view);
  void Cancel(CPageView *view);

  std::unique_ptr<CShapeLineOp> m_op;
  int m_inProgress = 0;
  int m_lassoMode = 0;
};

class CSelectLassoTool : public CSelectLineToolBase {
 public:
  CSelectLassoTool();
  CToolParam *CreateParam() override;
  int GetHintText(UCString &text) override;
  int WantsAllPackets() override { return m_moving ? 0 : 1; }
  int GetModeCursor(int mode) override;
};

class CSelectPolylineTool : public CSelectLineToolBase {
 public:
  CSelectPolylineTool();
  CToolParam *CreateParam() override;
  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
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

  int IsScrolling() const { return m_follow.IsScrolling(); }

 private:
  void RemovePoint(CPageView *view, const UCPoint &window);

  CPolylineViewFollow m_follow;
};

class CSelectWandTool : public CSelectToolBase {
 public:
  CSelectWandTool();
  CToolParam *CreateParam() override;
  int GetHintText(UCString &text) override;
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  int GetModeCursor(int mode) override;

  // The step record of a click at a page point.
  void FillWandRecord(CCommandToolSelectMagicWandData &record, CPageView *view, const UCPoint &page) const;
};

// Shows a cursor of the program's resources, or the arrow when they have none of the id.
void LoadToolCursor(UCCursor &cursor, int id);
