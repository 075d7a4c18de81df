// The layer move tool: drags or arrow keys move the selected layers (raster-like layers by their offset,
// ruler, grid and guide layers by their objects) with the selection outline, the content of a selection,
// or on a tone layer the tone pattern itself (its offset, its angle and scale, or its angle point). One
// drag or one run of arrow presses is one undo step.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/layers/qvlayer.h"

class CDoItemMoveSelectArea;
class CDoItemMulti;
class CPageDocHandler;
class QVLayerArray;
class QVPageDocument;
class QVToneLayer;

// "ToneMoveMode" runs 0 .. kToneMoveModes - 1.
inline constexpr int32_t kToneMoveModes = 4;

class CLayerMoveToolParam : public CToolParam {
 public:
  CLayerMoveToolParam();
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override;
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t toneMoveMode = 1;     // "ToneMoveMode": 0 the layer, 1 the pattern, 2 turn and scale, 3 the angle point
  int32_t actionAddMode = 0;    // "ActionAddMode": 1 a recorded move is relative
  int32_t selectLayerMode = 0;  // "SelectLayerMode": 1 a press first picks the layer under it
  int32_t selectAutoMode = 0;   // "SelectAutoMode": a floating selection takes the drawable layers
};

class CLayerMoveTool : public CTool {
 public:
  enum Mode { kUndecided, kToneOffset, kToneTurn, kAnglePoint, kLayers, kContent, kRefused };

  CLayerMoveTool();
  ~CLayerMoveTool() override;
  CToolParam *CreateParam() override { return new CLayerMoveToolParam; }
  int GetHintText(UCString &text) override;
  int32_t GetNameID() override { return 6018; }
  void GetIconID(CResourceID &out) override { out = CResourceID(20109, 1); }
  void GetSubIconID(CResourceID &out) override { out = CResourceID(1103, 1); }
  int HasDoubleClick() override { return 1; }
  void OnDoubleClick(const TOOL_EVENT &e) override;
  int CanStart(CPageView *view) override;
  int Deactivate() override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void OnKeyUp(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  static QVLayer *GetMoveTargetLayer(QVPageDocument *page);
  static void GetMoveTargets(QVLayerArray *layers, QVLayerPtrArray &out);
  int IsToneMoveGesture(CPageView *view);
  int IsToneTurnGesture(CPageView *view);
  int IsAnglePointGesture(CPageView *view);
  void PrepareMove(CPageView *view);
  void MoveStep(CPageView *view, const UCPoint &previous, const UCPoint &current);
  void FinishMove(CPageView *view, const UCPoint &start, const UCPoint &end);
  void OnArrowKey(const TOOL_EVENT &e, int down);

  int GetMode() const { return m_mode; }
  int IsArrowHeld() const { return m_arrows[0] || m_arrows[1] || m_arrows[2] || m_arrows[3]; }

 private:
  CLayerMoveToolParam *Param() const;
  // The page handler's state: 1 with a pending float move.
  static int HasFloatMove(CPageView *view);
  int ToneGestureAllowed(CPageView *view);
  // The undo group and the selection record, made for the handler of the view when missing.
  void MakeGroup(CPageView *view);
  void DropItems();
  void DropItemsOfOtherHandler(CPageView *view);
  // Starts floating the selection's content: 1 done (or already), 0 refused (mode 6).
  int StartFloat(CPageView *view);
  void MoveLayers(CPageView *view, const UCPoint &step);
  void MoveTones(CPageView *view, const UCPoint &previous, const UCPoint &current);
  void TakeToneStart(CPageView *view);
  void RecordTones(CPageView *view, const UCPoint &start, const UCPoint &end);
  void RecordAction(CPageView *view);
  // Hands a group with children to the history, deletes an empty one.
  void CommitGroup(CPageView *view);
  void RefreshViews(CPageView *view, int baseFlags);
  // The whole page drawn again in the view, without waiting for its blocks.
  void RedrawPage(CPageView *view);
  UCPoint ScaledStep(CPageView *view, const UCPoint &step) const;
  // The step turned into the pattern's frame (a view reversal turns it the other way).
  UCPoint PatternStep(CPageView *view, QVToneLayer *tone, const UCPoint &previous, const UCPoint &current);

  UCPoint m_pressPoint;
  UCPoint m_lastPoint;
  int m_layersMoved = 0;
  int m_overlayChanged = 0;
  CDoItemMulti *m_group = nullptr;
  CDoItemMoveSelectArea *m_selectionItem = nullptr;
  CPageDocHandler *m_itemsHandler = nullptr;
  int m_mode = kUndecided;
  UCPoint m_offset;
  int m_arrows[4] = {0, 0, 0, 0};  // up, left, right, down
  int m_boundsKnown = 0;
  UCRect m_startBounds;
  int32_t m_startAngle = 0;
  UCPointD m_startOffset;
  UCPointD m_startAnglePoint;
  double m_startScale = 0;
  int m_tonePress = 0;
};
