// The stroke-correction dialog in its least form: modeless over the page while the user draws sample
// strokes, with the two modes, start and stop of sampling, reset, revert and the resulting curve.
#pragma once

#include "app/controls/curvegraph.h"
#include "app/dialogs/modalloopdlg.h"

class CBrushTrackingMng;
class CPageView;

enum : int {
  BRUSHTRACKING_MODE_REPLACE = 1010,
  BRUSHTRACKING_MODE_ACCUMULATE = 1011,
  BRUSHTRACKING_START = 1012,
  BRUSHTRACKING_STOP = 1013,
  BRUSHTRACKING_RESET = 1014,
  BRUSHTRACKING_REVERT = 1015,
  BRUSHTRACKING_GRAPH = 1016,
};

class CWBrushTrackingDlg : public CWModalLoopDlg {
 public:
  CWBrushTrackingDlg(CPageView *view, CBrushTrackingMng *manager);
  ~CWBrushTrackingDlg() override;
  int GetTemplateID() override { return 2480; }
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CCurveGraphCtrl *GetGraph() const { return m_graph.GetGraph(); }

 private:
  void ShowSampling();
  void Detach();

  CPageView *m_view;
  CBrushTrackingMng *m_manager;
  CWCurveGraph m_graph;
};
