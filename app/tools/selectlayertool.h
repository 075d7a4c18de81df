// The layer selection tool: a click makes the topmost layer with a visible pixel under the pointer
// current, a dragged rectangle picks every layer with pixels inside it, Shift adds to the selection.
// Only layers of the current layer's category count; when none is hit the panel frames are tried.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"

class CSelectLayerToolParam : public CToolParam {
 public:
  CSelectLayerToolParam();
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t selectShow = 1;         // "SelectLayerSelectShow": picked layers go into the page's list
  int32_t rightClickPopup = 1;    // "SelectLayerRightclickPopup"
};

class CSelectLayerTool : public CTool {
 public:
  CSelectLayerTool();
  CToolParam *CreateParam() override { return new CSelectLayerToolParam; }
  int GetHintText(UCString &text) override;
  int32_t GetNameID() override { return 6031; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20106, 1); }
  void GetSubIconID(CResourceID &out) override { out = CResourceID(1029, 1); }
  int HasDoubleClick() override { return 1; }
  void OnDoubleClick(const TOOL_EVENT &e) override;
  int CanStart(CPageView *view) override;
  int Deactivate() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnKeyUp(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // polygon: five window points, the last equal to the first. 1 when a layer was picked.
  static int PickLayers(CPageView *view, const UCPoint *polygon, int extend, int firstOnly, int frameMode, int record,
                        int skipLocked);

 private:
  void DrawBand(CPageView *view, const UCPoint &to);

  UCPoint m_pressPoint;
  UCPoint m_bandEnd;
  int m_bandShown = 0;
};
