// The hand, rotate and zoom tools' pane: the active view's zoom and angle, typed or slid, the three
// standard zooms, and for the zoom tool the direction of a click and whether it centres the point. It
// keeps no view: each update asks for the active one or takes the one an event names.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CPageView;

// The zoom edit's bounds in percent; the view keeps its own limits within them.
inline constexpr double kViewZoomMinimum = 0.78125, kViewZoomMaximum = 800.0;
// The percent an arrow of the zoom slider steps to from a percent (UCWPS_LINEUP and the like), kept
// within the zoom edit's bounds; the percent itself for another code.
double ViewZoomStep(double percent, int code);
// The zoom slider's position of a percent: a hundred times its logarithm, truncated.
int ViewZoomPosition(double percent);

class CWViewToolDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kWholeSize = 2072,
    kPixelSize = 1013,
    kPrintSize = 1014,
    kZoom = 2073,
    kZoomSlider = 1015,
    kRotation = 2074,
    kRotationSlider = 1016,
    kZoomIn = 1017,
    kZoomOut = 1018,
    kZoomCenter = 2614,
  };
  int GetTemplateID() override { return 975; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  // A hidden pane takes its open sliders with it.
  void ShowPane(int show) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // The controls from the view; disabled and empty without one.
  void UpdateView(CPageView *view);
  UCWPopupSlider &GetZoomSlider() { return m_zoomSlider; }
  UCWPopupSlider &GetRotationSlider() { return m_rotationSlider; }

 private:
  void OnZoomSlider(CPageView &view, int code);
  void OnRotationSlider(CPageView &view, int code);

  UCWFlatButton m_commands[3];
  UCWFlatButton m_zoomIn{UCWFB_TOGGLE | UCWFB_IMAGELEFT}, m_zoomOut{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  UCWFlatButton m_zoomButton{UCWFB_POPUPSLIDER | UCWFB_IMAGELEFT}, m_rotationButton{UCWFB_POPUPSLIDER | UCWFB_IMAGELEFT};
  UCWEdit m_zoom, m_rotation;
  UCWPopupSlider m_zoomSlider, m_rotationSlider;
};
