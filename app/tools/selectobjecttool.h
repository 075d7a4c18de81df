// The object selection tool: frame borders, rulers, their vertices and lines, and guides are selected
// by a click or a dragged rectangle, and what is selected is dragged to a new place in one undo step.
// The selection itself lives in the layers.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/menumap.h"
#include "app/tools/snap.h"
#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"

class CDoItemMulti;
class QVLayer;
class QVRulerFunction;
class QVRulerObject;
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

// The view bar of the page window showing the view.
void UpdateViewBarOf(CPageView *view);

// The ruler context menu of the object selection tool.
class CRulerConnectMenuMap : public CMenuMap {
 public:
  CRulerConnectMenuMap();
  ~CRulerConnectMenuMap() override;
};

class CSelectObjectTool : public CTool {
 public:
  enum HitMode { kSelect = 0, kAnySelected = 1, kNoSelectionUnder = 2, kNothingUnder = 3 };
  enum MenuCommand { kRulerClosed = 41320, kRulerEdge = 41321, kRulerConnect = 41322, kRulerUnconnect = 41323 };

  CSelectObjectTool();
  ~CSelectObjectTool() override;
  CToolParam *CreateParam() override { return new CSelectObjectToolParam; }
  int32_t GetNameID() override { return 6024; }
  void GetIconID(CResourceID &out) override;
  void GetSubIconID(CResourceID &out) override;
  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;
  void OnDoubleClick(const TOOL_EVENT &e) override;
  void OnKeyDown(const TOOL_EVENT &e) override;
  int OnContextMenu(const TOOL_EVENT &e) override;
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

  // ---- ruler editing
  // In add-point mode, the ruler line within 20 window pixels of the page point, when no vertex of its
  // ruler lies within 20 window pixels.
  int CanAddPoint(CPageView *view, const UCPoint &page, CSnap::HIT &hit);
  void AddPoint(CPageView *view, const UCPoint &page, const CSnap::HIT &hit);
  // 1 a single selected vertex of the one edited ruler, 2 a single selected line, else 0.
  static int MoveModeOf(const UCTArray<QVRulerObject *> &objects);
  // The moved vertex lined up with its neighbours and kept a gutter from or lined up with the other
  // frames' vertices; its place before is kept for the next drag step.
  void SnapMovedRuler(QVRulerFunction *holder, const QVLayerPtrArray &layers, int moveMode);
  // The line's two end points slid onto the target line along the ruler's sides next to the line.
  static void SlideEdgeEnds(const QVRulerObject *ruler, int line, UCPointD &start, UCPointD &end, const UCPointD &t1,
                            const UCPointD &t2);
  // The view snaps to the kind of object that is selected, or that is there.
  void UpdateSnapSettings(CPageView *view);
  int ShowContextMenu(const TOOL_EVENT &e);
  void RunMenuCommand(CPageView *view, int id);
  // With test, whether the command applies; else it runs as one undo step.
  int CloseRulers(CPageView *view, int test);
  int MakeEdges(CPageView *view, int test);
  int ConnectCommand(CPageView *view, int unconnect, int test);
  static int ConnectRulers(QVRulerFunction *holder, int test);
  static int UnconnectRuler(QVRulerFunction *holder, int test);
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
  void RestoreSnapped();
  void SnapMovedLine(QVRulerFunction *holder, const QVLayerPtrArray &layers, double G, double H);

  TOOL_EVENT m_press;
  int32_t m_addMode = 0, m_removeMode = 0;
  int32_t m_pressing = 0, m_movingStarted = 0, m_movingSelection = 0;
  int32_t m_moved = 0, m_frameImageChanged = 0;
  CDoItemMulti *m_pending = nullptr;
  int32_t m_rectShown = 0;
  UCPoint m_lastCorner{-1, -1};
  UCPoint m_lastWindow;
  UCPoint m_guideReference;
  QVRulerObject *m_snapRuler = nullptr;
  int32_t m_snapIndex[2] = {-1, -1};
  UCPointD m_snapSaved[2];
};
