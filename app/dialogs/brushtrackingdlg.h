// The brush tracking dialog: modeless over the page while the user draws test strokes, it shows the
// pressure correction curve and edits it; the two ways the strokes are taken, sampling on and off, the
// curve given back or made straight.
#pragma once

#include "app/controls/curvegraph.h"
#include "app/controls/flatbutton.h"
#include "app/controls/ucwstatic.h"
#include "app/dialogs/modalloopdlg.h"

class CBrushTrackingMng;
class CPageView;

enum : int {
  BRUSHTRACKING_TEXT = 2739,
  BRUSHTRACKING_AXES = 2736,
  BRUSHTRACKING_MODE_ANEW = 2738,
  BRUSHTRACKING_MODE_ADD = 2737,
  BRUSHTRACKING_SAMPLE_ON = 2323,
  BRUSHTRACKING_SAMPLE_OFF = 2620,
  BRUSHTRACKING_REVERT = 2272,
  BRUSHTRACKING_STRAIGHT = 2740,
  BRUSHTRACKING_RULE = 2735,
  BRUSHTRACKING_GRAPH_PLACE = 1012,
  BRUSHTRACKING_GRAPH = 100,
};

class CWBrushTrackingDlg : public CWModalLoopDlg {
 public:
  CWBrushTrackingDlg(CPageView *view, CBrushTrackingMng *manager);
  ~CWBrushTrackingDlg() override;
  int GetTemplateID() override { return 1234; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CCurveGraphCtrl *GetGraph() const { return m_graph.GetGraph(); }

 private:
  void ShowSampling();
  void CurveEdited();
  // Test strokes waiting to be cleared are cleared now.
  void CommonEnd();
  void Detach();

  CPageView *m_view;
  CBrushTrackingMng *m_manager;
  CWCurveGraph m_graph;
  UCWStatic m_text, m_axes;
  UCWButton m_anew, m_add, m_rule;
  UCWFlatButton m_sampleOn, m_sampleOff;
};
