// The object selection tool: frame borders, rulers, their vertices and lines, and guides are selected
// by a click or a dragged rectangle, and what is selected is dragged to a new place in one undo step.
// The selection itself lives in the layers.
#pragma once

#include <cstdint>
#include <memory>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"

class CDoItemMulti;
class QVLayer;
using QVLayerPtrArray = UCTArray<QVLayer *>;
class QVPageDocument;

class CSelectObjectToolParam : public CToolParam {
 public:
  CSelectObjectToolParam();
  int DoCommand(PARAM_COMMAND &command) override;
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  int32_t m_continuous = 0;     // "RulerContinuous"
  int32_t m_addPoint = 0;       // "RulerAddPoint"
  int32_t m_moveSnap = 0;       // "RulerMoveSnap"
  int32_t m_guideSnap = 0;      // "GuideSnapRuler"
  int32_t m_allLayers = 1;      // "SelectObjectAllLayer"
  UCLength m_guideInterval;     // "GuideSnapRulerInterval"
};

class CSelectObjectTool : public CTool {
 public:
  enum HitMode { kSelect = 0, kAnySelected = 1, kNoSelectionUnder = 2, kNothingUnder = 3 };

  CSelectObjectTool();
  ~CSelectObjectTool() override;
  CToolParam *CreateParam() override { return new CSelectObjectToolParam; }
  int32_t GetNameID() override { return 6024; }
  void GetIconID(CResourceID &out) override;
  void GetSubIconID(CResourceID &out) override;
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  void SetCursor(CPageView *view, int x, int y, UCCursor &cursor) override;

  // The object layers of a gesture: every shown object layer of the page but balloons, or the
  // current layer's own.
  static void CollectTargetLayers(QVPageDocument *page, int allLayers, QVLayerPtrArray &out);
  // Visible with the folders above, and not locked.
  static int IsEligible(const QVLayer *layer);
  // The four tests of a point (page pixels) against the eligible layers, by the modes above.
  int HitTest(CPageView *view, const UCPoint &page, int mode);
  // Empties the selection of every object layer, eligible or not.
  void DeselectAll(CPageView *view, int refresh);
  // The step of a guide move at the interval: each component truncated to whole steps.
  static UCPoint GuideStep(const UCPoint &delta, const UCLength &interval, double resolution);
  int IsPendingGroup() const { return m_pending != nullptr; }
  int IsMovingSelection() const { return m_movingSelection; }

 private:
  CSelectObjectToolParam *Param() const;
  int SelectMode() const { return m_addMode ? 1 : m_removeMode ? 2 : 0; }
  int Continuous() const;
  int IsAddPointMode() const;
  void CreatePending(CPageView *view);
  void CancelPending(CPageView *view);
  void DrawSelectRect(CPageView *view, const UCPoint &point, int erase);
  void MoveSelection(CPageView *view, const UCPoint &lastWindow, const UCPoint &window);
  void FinishMove(CPageView *view);
  void SelectInRectangle(CPageView *view, const UCPoint &releaseWindow);
  void TurnParallelRuler(CPageView *view, const UCPoint &window);
  void ClearModes();

  TOOL_EVENT m_press;
  int32_t m_addMode = 0, m_removeMode = 0;
  int32_t m_pressing = 0, m_movingStarted = 0, m_movingSelection = 0;
  int32_t m_moved = 0, m_frameImageChanged = 0;
  CDoItemMulti *m_pending = nullptr;
  int32_t m_rectShown = 0;
  UCPoint m_lastCorner{-1, -1};
  UCPoint m_lastWindow;
  UCPoint m_guideReference;
};
