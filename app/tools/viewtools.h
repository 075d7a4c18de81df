// The three tools that change only how a page view shows the page: the hand scrolls, the rotate tool
// turns the view, the zoom tool zooms by clicks or to a dragged rectangle. They record nothing.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "common/geometry/ucpoint.h"

// The view tools' settings pane (kind 'VIEW').
class CViewToolParam : public CToolParam {
 public:
  using CToolParam::CToolParam;
  int GetPaneInfo(PANEINFO &info, int index) override;
};

class CHandToolParam : public CViewToolParam {
 public:
  CHandToolParam();
};

class CRotateToolParam : public CViewToolParam {
 public:
  CRotateToolParam();
};

class CZoomToolParam : public CViewToolParam {
 public:
  CZoomToolParam();
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  // 1: a plain click zooms in and Alt zooms out; 0 the other way round.
  int32_t m_zoomExpand = 1;
  // 1: a click zooms about the clicked point; 0 about the mouse cursor.
  int32_t m_zoomCenter = 0;
};

class CHandTool : public CTool {
 public:
  CHandTool();
  CToolParam *CreateParam() override { return new CHandToolParam; }
  int32_t GetNameID() override { return 6000; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20140, 1); }
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDoublePress(CPageView *view) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

 private:
  UCPoint m_last;
  UCPoint m_press;
};

class CRotateTool : public CTool {
 public:
  CRotateTool();
  CToolParam *CreateParam() override { return new CRotateToolParam; }
  int32_t GetNameID() override { return 6001; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20141, 1); }
  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDoublePress(CPageView *view) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // The view's rotation for a drag from press to now about the centre, started at start degrees;
  // snapped to multiples of 45 when asked.
  static int DragAngle(int start, const UCPoint &centre, const UCPoint &press, const UCPoint &now, int snap);

 private:
  UCPoint m_press;
  UCPoint m_centre;
  int32_t m_startRotation = 0;
};

class CZoomTool : public CTool {
 public:
  CZoomTool();
  CToolParam *CreateParam() override { return new CZoomToolParam; }
  int32_t GetNameID() override { return 6002; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20142, 1); }
  int GetHintText(UCString &text) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnKeyDoublePress(CPageView *view) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // 1 when a press now zooms in: Alt reverses the setting.
  int IsZoomIn() const;
  int IsDragging() const { return m_dragging; }
  int IsBandShown() const { return m_bandShown; }

 private:
  void Step(CPageView *view, int in, const UCPoint &at);
  void DrawBand(CPageView *view, const UCPoint &to);

  int32_t m_dragging = 0;
  UCPoint m_press;
  UCPoint m_pressPage;
  UCPoint m_last;
  int32_t m_bandShown = 0;
  UCPoint m_bandEnd;
};

// A resource cursor, or the arrow when the resources have none.
void SetToolResourceCursor(UCCursor &cursor, int id);
