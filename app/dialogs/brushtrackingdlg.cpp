/*
 * Lets the user edit the brush tracking curve in a graph and set how samples are collected.
 * DataToControls restores the application-wide curve, puts the graph in place of a hidden frame
 * and attaches it to the manager's tracking. Graph edits come back as WM_COMMAND and CurveEdited
 * copies them into the tracking, while the buttons change the manager and then have the graph
 * redrawn from it. The tracking points at a graph owned by this dialog, so closing, cancelling and
 * destruction all detach it. Without a manager, commands go straight to the base class.
 */
#include "app/dialogs/brushtrackingdlg.h"

#include "app/controls/shareduiresources.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushtrackingmng.h"
#include "app/view/pageview.h"
#include "common/window/ucfont.h"

CWBrushTrackingDlg::CWBrushTrackingDlg(CPageView *view, CBrushTrackingMng *manager)
    : CWModalLoopDlg(UCString("BrushTracking")), m_view(view), m_manager(manager) {
  LoadPosition();
}

CWBrushTrackingDlg::~CWBrushTrackingDlg() { Detach(); }

// May run twice: the destructor calls it again after ControlsToData or OnCancel, and that only
// passes null once more.
void CWBrushTrackingDlg::Detach() {
  if (m_manager) m_manager->GetTracking().AttachCurveView(nullptr);
}

void CWBrushTrackingDlg::AttachControls() {
  AttachControl(BRUSHTRACKING_TEXT, m_text);
  AttachControl(BRUSHTRACKING_AXES, m_axes);
  AttachControl(BRUSHTRACKING_MODE_ANEW, m_anew);
  AttachControl(BRUSHTRACKING_MODE_ADD, m_add);
  AttachControl(BRUSHTRACKING_SAMPLE_ON, m_sampleOn);
  AttachControl(BRUSHTRACKING_SAMPLE_OFF, m_sampleOff);
  AttachControl(BRUSHTRACKING_RULE, m_rule);
}

// Both checks are set from m_sampling, so exactly one button is down whichever was clicked.
// Without a manager, "off" is shown.
void CWBrushTrackingDlg::ShowSampling() {
  const int on = m_manager && m_manager->m_sampling;
  m_sampleOn.SetCheck(on ? 1 : 0, 1);
  m_sampleOff.SetCheck(on ? 0 : 1, 1);
}

int CWBrushTrackingDlg::DataToControls() {
  if (!m_manager) return 0;
  CBaseApp *app = GetApp();
  CSharedUIResources *shared = app ? app->GetSharedUIResources() : nullptr;
  // Without an application or shared resources the two texts keep the font they have.
  if (UCFont *font = shared ? shared->GetFont(0) : nullptr)
    for (HWND text : {static_cast<HWND>(m_text), static_cast<HWND>(m_axes)})
      SendMessageA(text, WM_SETFONT, reinterpret_cast<WPARAM>(static_cast<HFONT>(*font)), TRUE);
  // The test starts from the application-wide curve.
  m_manager->RestoreCurveFromPreferences();

  // Stays empty if the dialog has no such frame. Otherwise the RECT is mapped as two points from
  // screen to client: a frame at (310, 220) with the client origin at (300, 200) gives (10, 20).
  RECT place{};
  if (HWND frame = ::GetDlgItem(m_hWnd, BRUSHTRACKING_GRAPH_PLACE)) {
    ::GetWindowRect(frame, &place);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT *>(&place), 2);
    ::ShowWindow(frame, SW_HIDE);
  }
  if (m_graph.Create(m_hWnd, BRUSHTRACKING_GRAPH, place)) {
    m_manager->GetTracking().AttachCurveView(m_graph.GetGraph());
    m_manager->GetTracking().RefreshCurveView();
  }
  // The first two ids bound the range that gets cleared, so the ADD id must not lie above the ANEW
  // id.
  CheckRadioButton(m_hWnd, BRUSHTRACKING_MODE_ADD, BRUSHTRACKING_MODE_ANEW,
                   m_manager->m_mode ? BRUSHTRACKING_MODE_ADD : BRUSHTRACKING_MODE_ANEW);
  // Sampling is on at each opening, whatever an earlier run left; it is set before ShowSampling
  // reads it.
  m_manager->m_sampling = 1;
  for (UCWFlatButton *b : {&m_sampleOn, &m_sampleOff}) b->SetStyle(UCWFB_FRAME | UCWFB_TOGGLE, 0);
  ShowSampling();
  m_graph.UpdateGraph();
  InitPosition();
  return 1;
}

int CWBrushTrackingDlg::ControlsToData() {
  // The manager keeps the curve application-wide once the loop has ended.
  Detach();
  SavePosition();
  return 1;
}

// Does not put the earlier curve back: edits are already in the tracking by now.
int CWBrushTrackingDlg::OnCancel() {
  Detach();
  SavePosition();
  return 1;
}

void CWBrushTrackingDlg::CurveEdited() {
  CCurveGraphCtrl *graph = m_graph.GetGraph();
  if (!graph || !m_manager) return;
  // Starts from a copy of the current curve, so whatever it holds besides points and count is
  // kept.
  CURVE_POINTS curve = m_manager->GetTracking().GetCurve();
  curve.count = graph->GetPoints(curve.points, BRUSH_CURVE_CAPACITY);
  m_manager->GetTracking().SetCurve(curve);
  // Has to follow SetCurve, or the table would be built from the previous curve.
  m_manager->GetTracking().BuildCorrectionTable();
}

void CWBrushTrackingDlg::CommonEnd() {
  HWND view = m_view ? static_cast<HWND>(*m_view) : nullptr;
  // KillTimer succeeds only if the timer was running, so the layer is refreshed at once when a
  // refresh was still pending, and not otherwise.
  if (view && ::KillTimer(view, PAGEVIEW_TIMER_TRACKING) && m_manager) m_manager->RefreshTrackingLayer(m_view);
}

BOOL CWBrushTrackingDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                              DWORD map) {
  if (msg == WM_COMMAND && m_manager) {
    const int id = LOWORD(wParam), code = HIWORD(wParam);
    if (id == BRUSHTRACKING_GRAPH && code == 2) {
      CurveEdited();
      return TRUE;
    }
    if (code == BN_CLICKED) switch (id) {
        case BRUSHTRACKING_REVERT:
          m_manager->RevertCurve();
          m_manager->GetTracking().RefreshCurveView();
          CommonEnd();
          return TRUE;
        case BRUSHTRACKING_STRAIGHT:
          m_manager->ResetCorrectionCurve(0);
          m_manager->GetTracking().RefreshCurveView();
          CommonEnd();
          return TRUE;
        case BRUSHTRACKING_SAMPLE_ON:
        case BRUSHTRACKING_SAMPLE_OFF:
          m_manager->m_sampling = id == BRUSHTRACKING_SAMPLE_ON ? 1 : 0;
          ShowSampling();
          // Samples taken so far stay when sampling pauses; starting again starts anew.
          if (id == BRUSHTRACKING_SAMPLE_ON) m_manager->GetTracking().ResetCollector();
          CommonEnd();
          return TRUE;
        case BRUSHTRACKING_MODE_ANEW:
        case BRUSHTRACKING_MODE_ADD:
          m_manager->m_mode = id == BRUSHTRACKING_MODE_ADD ? 1 : 0;
          m_manager->GetTracking().ResetCollector();
          // No CommonEnd here, so a pending tracking timer keeps running.
          return TRUE;
        default:
          // Other buttons fall through to the base class below.
          break;
      }
  }
  // The owner-drawn sample buttons paint themselves, so their draw request is reflected back to
  // them; if neither takes it, the base class gets it.
  if (msg == WM_DRAWITEM && (wParam == BRUSHTRACKING_SAMPLE_ON || wParam == BRUSHTRACKING_SAMPLE_OFF)) {
    BOOL handled = FALSE;
    result = ReflectNotifications(hwnd, nullptr, msg, wParam, lParam, handled);
    if (handled) return TRUE;
  }
  return CWModalLoopDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
