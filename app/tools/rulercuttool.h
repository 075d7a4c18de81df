// The ruler cut tool: a line dragged across panel frames splits every closed frame it crosses in two,
// with the gap of the line's direction between the pieces; a frame folder whose frame is cut becomes
// two frame folders. One cut is one undo step.
#pragma once

#include <cstdint>

#include "app/tools/tool.h"
#include "common/geometry/ucpoint.h"
#include "common/length/uclength.h"

class QVLayer;
class QVPageDocument;

class CRulerCutToolParam : public CToolParam {
 public:
  CRulerCutToolParam();
  int GetPaneInfo(PANEINFO &info, int index) override;
  int CorrectWrongValue() override;
  void ReadValues(UCPreferenceFile &file) override;
  void WriteValues(UCPreferenceFile &file) override;

  UCLength m_cutIntervalHorz;   // "CutIntervalHorz"
  UCLength m_cutIntervalVert;   // "CutIntervalVert"
  UCLength m_cutLineWidth;      // "CutLineWidth"
  int32_t m_useLineWidth = 1;   // "CutUseLineWidth"
  int32_t m_angleLock = 0;      // "AngleLock"
};

class CRulerCutTool : public CTool {
 public:
  CRulerCutTool();
  CToolParam *CreateParam() override { return new CRulerCutToolParam; }
  int32_t GetNameID() override { return 6025; }
  void GetIconID(CResourceID &out) override;
  void GetSubIconID(CResourceID &out) override;
  int GetHintText(UCString &text) override;
  int HasDoubleClick() override { return 1; }
  int CanStart(CPageView *view) override;
  void OnLButtonDown(const TOOL_EVENT &e) override;
  void OnLButtonDrag(const TOOL_EVENT &e) override;
  void OnLButtonUp(const TOOL_EVENT &e) override;

  // The layers a cut works on, in the page's order: visible, unlocked frame border layers (not a frame
  // folder with an invisible frame) and the frame border layers of bitmap folders.
  static int CountTargetLayers(QVPageDocument *page);
  static QVLayer *GetTargetLayer(QVPageDocument *page, int n);
  // The drag line, in window pixels, extended to the edges of the one closed frame it enters or leaves:
  // the frame's index, -1 when no frame takes it, -2 when the line already spans a frame.
  static int FindCutRuler(CPageView *view, QVLayer *layer, UCPointD &start, UCPointD &end);
  // 1 when the line is more horizontal than vertical, -1 the other way, 0 for a diagonal.
  static int CutDirection(const UCPoint &start, const UCPoint &end);

 private:
  CRulerCutToolParam *Param() const;
  UCPoint StepEnd(const UCPoint &end) const;
  void ExecuteCut(const TOOL_EVENT &e);
  void DrawRubberBand(CPageView *view, const UCPoint &point, int erase);
  void DrawCutLine(CPageView *view, UCGdi &gdi, const UCPoint &start, const UCPoint &end);

  TOOL_EVENT m_press;
  UCPoint m_lastSeen{-1, -1};
  int32_t m_lineShown = 0;
  UCPoint m_lastEnd;
};
