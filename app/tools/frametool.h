// The panel frame tool: a rectangle dragged on the page becomes a new frame folder whose panel is that
// rectangle clipped to the page, added as one undoable step; a double-click or Enter opens a frame.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "common/geometry/ucrect.h"

class CShapeFaceOp;
class QVLayer;

class CFrameToolParam : public CToolParam {
 public:
  CFrameToolParam();
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  // 1: the new frame folder renders without optimisation.
  int32_t m_nonOptimize = 1;
  int32_t m_bitCount = 2;        // 2 to 32
  double m_resolution = 600.0;   // 150 to 1200
};

class CFrameTool : public CTool {
 public:
  CFrameTool();
  ~CFrameTool() override;
  CToolParam *CreateParam() override { return new CFrameToolParam; }
  int32_t GetNameID() override { return 6048; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20369, 1); }
  void Initialize() override;
  void Terminate() override;
  int CanStart(CPageView *view) override;
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // The page in pixels at its resolution; empty while the view edits the inside of a frame folder.
  static UCRect GetPageRect(CPageView *view);
  // The new frame folder with its lower layers for a page rectangle, inserted as one undo step; null
  // when the rectangle clipped to the page is under 10 mm either way.
  QVLayer *CreateFrame(CPageView *view, const UCRect &pageRect);
  CShapeFaceOp *GetOperation() const { return m_op.get(); }

 protected:
  // Opens the frame folder's editing window, or brings an open one forward.
  virtual void OpenFrame(CPageView *view, QVLayer *folder);

 private:
  // The pointer's page point, squared with Shift, else snapped.
  UCPoint EndPoint(const TOOL_EVENT &e);

  std::unique_ptr<CShapeFaceOp> m_op;
};
