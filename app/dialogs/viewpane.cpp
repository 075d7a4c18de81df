/*
 * Connects the option pane's zoom and rotation controls with the page view in both directions.
 * View events arrive in OnEvent and lead to UpdateView, which writes scale and rotation into the
 * controls; clicks, typed values and slider notices arrive in ProcessWindowMessage and change the
 * view. Display follows the active window's view, while acts go to the view that actedView
 * answers. The tool's parameter block decides whether the zoom direction and centre controls
 * appear, and without a block the pane handles no messages of its own.
 */
#include "app/dialogs/viewpane.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/dialogs/dialogitems.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/shell/baseapp.h"
#include "app/tools/viewtools.h"
#include "app/view/pageeditview.h"
#include "app/view/pageview.h"
#include "app/windows/pagewindow.h"
#include "app/controls/ucwwindowimpl.h"
#include "common/string/ucstring.h"
#include "platform/res/qvres.h"

namespace {

// The four arrays run in step: index i joins a button's control id, icon, tip and dispatched
// command, so entries must move together. The commands are not in ascending order: whole size is
// 40805, pixel size 40804.
constexpr int kCommandIds[3] = {CWViewToolDlg::kWholeSize, CWViewToolDlg::kPixelSize, CWViewToolDlg::kPrintSize};
constexpr int kCommandIcons[3] = {20029, 20030, 20031};
constexpr UINT kCommandTips[3] = {4104, 4105, 4106};
constexpr int kCommands[3] = {40805, 40804, 40806};

CPageView *activeView() {
  CPageWindow *window = GetActivePageWindow();
  return window ? window->GetPageView() : nullptr;
}

// The view an act of the pane goes to: the one it shows, none when another came forward unheard.
CPageView *actedView() {
  CPageWindow *window = ToolOptionPageWindow();
  return window ? window->GetPageView() : nullptr;
}

// Turns a view rotation of 0 to 359 into the -180 to 180 the pane shows: 270 becomes -90, while
// 180 stays. Handlers undo it by adding 360 to negative values.
int shownRotation(int r) { return r <= 180 ? r : r - 360; }

}  // namespace

// Answers the percent one step away, starting from the rounded number the user sees: 99.97 shows
// as 100.0, so a line up gives 101. An unknown code returns the percent untouched, neither rounded
// nor clamped.
double ViewZoomStep(double percent, int code) {
  // The percent as the edit shows it.
  UCString text;
  text.Format("%.1f", percent);
  const double p = std::atof(text.GetStr());
  const int n = static_cast<int>(p);
  const bool whole = p == static_cast<double>(n);
  double next = p;
  switch (code) {
    case UCWPS_LINEUP: next = n + 1; break;
    // Cutting off the fraction is already a step down: 66.7 goes to 66, and 66 to 65.
    case UCWPS_LINEDOWN: next = whole ? n - 1 : n; break;
    case UCWPS_PAGEUP: {
      // Moves to the next multiple of the step: 110 gives 135 - 10 = 125, and 95 with step 10
      // gives 105 - 5 = 100.
      const int e = p >= 300 ? 100 : p >= 100 ? 25 : p >= 30 ? 10 : 5;
      next = (n + e) - ((n + e) % e);
      break;
    }
    case UCWPS_PAGEDOWN: {
      // The bounds are strict here but inclusive for page up, so a boundary value takes the step
      // of the range it moves into: 100 goes down to 90 and up to 125.
      const int e = p > 300 ? 100 : p > 100 ? 25 : p > 30 ? 10 : 5;
      next = n % e ? n - n % e : n - e;
      break;
    }
    default: return percent;
  }
  // Below a few percent the steps reach zero or less, where the slider's logarithm has no value.
  return std::clamp(next, kViewZoomMinimum, kViewZoomMaximum);
}

// The slider runs on a logarithmic scale: 10 percent is position 100, and 100 percent is 200. The
// fraction is cut, so 50 percent becomes 169, which stands for about 49 percent. The lower limit
// is applied first to keep zero away from the logarithm.
int ViewZoomPosition(double percent) {
  return static_cast<int>(100.0 * std::log10(std::max(percent, kViewZoomMinimum)));
}

void CWViewToolDlg::AttachControls() {
  for (int i = 0; i < 3; ++i) AttachControl(kCommandIds[i], m_commands[i]);
  AttachControl(kZoom, m_zoom);
  // The ids named for sliders belong to the buttons that open them; the sliders themselves are
  // popups tied to these buttons in DataToControls.
  AttachControl(kZoomSlider, m_zoomButton);
  AttachControl(kRotation, m_rotation);
  AttachControl(kRotationSlider, m_rotationButton);
  AttachControl(kZoomIn, m_zoomIn);
  AttachControl(kZoomOut, m_zoomOut);
}

int CWViewToolDlg::DataToControls() {
  for (int i = 0; i < 3; ++i) InitToggle(m_commands[i], kCommandIcons[i], kCommandTips[i]);
  InitToggle(m_zoomIn, 20027, 4101);
  InitToggle(m_zoomOut, 20028, 4102);
  // The pane checks typed values itself on Enter: a value out of range is shown corrected and not used.
  m_zoom.SetNumberRange(1.0, kViewZoomMaximum, kViewZoomMinimum, 100.0, 1, "%.1f");
  m_zoom.SetValidateEnabled(0);
  m_zoomSlider.SetRange(ViewZoomPosition(kViewZoomMaximum), ViewZoomPosition(kViewZoomMinimum), 0);
  m_zoomSlider.ModifyStyle(0, UCWPS_STYLE_FORWARD, 0);
  m_zoomButton.SetPopup(&m_zoomSlider);
  m_rotation.SetNumberRange(0, 180, -180, 0, 1, "%d");
  m_rotation.SetValidateEnabled(0);
  m_rotationSlider.SetRange(180, -180, 0);
  // Slider and edit both hold degrees, so they can be attached. The zoom slider holds logarithmic
  // positions, not the percent its edit shows, and is left unattached.
  m_rotationSlider.AttachEdit(&m_rotation, 0);
  m_rotationButton.SetPopup(&m_rotationSlider);
  return CWToolOptionDlg::DataToControls();
}

void CWViewToolDlg::UpdateControls() {
  if (!m_hWnd || !m_param) return;
  // Another tool's block makes the cast null: the three zoom-only controls are hidden, while scale
  // and rotation are still shown.
  auto *zoom = dynamic_cast<CZoomToolParam *>(m_param);
  for (int id : {static_cast<int>(kZoomIn), static_cast<int>(kZoomOut), static_cast<int>(kZoomCenter)})
    ShowDlgItem(m_hWnd, id, zoom != nullptr);
  if (zoom) {
    m_zoomIn.SetCheck(zoom->m_zoomExpand == 1 ? 1 : 0, 1);
    m_zoomOut.SetCheck(zoom->m_zoomExpand == 0 ? 1 : 0, 1);
  }
  UpdateView(activeView());
}

// The sliders are windows of their own, so open ones are destroyed before the pane is hidden.
void CWViewToolDlg::ShowPane(int show) {
  if (!show)
    for (UCWPopupSlider *slider : {&m_zoomSlider, &m_rotationSlider})
      if (slider->IsOpen()) DestroyWindow(*slider);
  CWToolOptionDlg::ShowPane(show);
}

// Without a view the controls are disabled and the numbers blanked, so no value of a closed page
// lingers. The scale is a factor: 0.5 shows as 50.0. The centre box depends on the tool's block
// alone and is set either way.
void CWViewToolDlg::UpdateView(CPageView *view) {
  if (!m_hWnd) return;
  for (int id : {static_cast<int>(kWholeSize), static_cast<int>(kPixelSize), static_cast<int>(kPrintSize),
                 static_cast<int>(kZoom), static_cast<int>(kRotation), static_cast<int>(kZoomSlider),
                 static_cast<int>(kRotationSlider)})
    EnableDlgItem(m_hWnd, id, view != nullptr);
  if (view) {
    m_zoom.SetDouble(view->GetScale() * 100.0, "%.1f");
    m_rotation.SetInt(shownRotation(view->GetRotation()));
  } else {
    m_zoom.SetText("");
    m_rotation.SetText("");
  }
  if (auto *zoom = dynamic_cast<CZoomToolParam *>(m_param)) CheckDlgItem(m_hWnd, kZoomCenter, zoom->m_zoomCenter);
}

// Types 1 and 9 end here once the pane has a window and a block; before that, and for other types,
// the base class gets the event.
void CWViewToolDlg::OnEvent(int type, intptr_t value, void *pointer) {
  if (type == 1 && m_hWnd && m_param) {
    UpdateView(activeView());
    return;
  }
  if (type == 9 && m_hWnd && m_param) {
    // Only the view the pane speaks of: another window's zoom is not this one's.
    CPageView *view = static_cast<CPageView *>(ViewOfEvent(pointer));
    if (view && view == activeView()) UpdateView(view);
    return;
  }
  CWToolOptionDlg::OnEvent(type, value, pointer);
}

void CWViewToolDlg::OnZoomSlider(CPageView &view, int code) {
  switch (code) {
    case UCWPS_OPENING:
      m_zoomSlider.SetPos(std::clamp(ViewZoomPosition(view.GetScale() * 100.0), m_zoomSlider.GetMinimum(),
                                     m_zoomSlider.GetMaximum()));
      break;
    // The inverse of ViewZoomPosition: position 200 gives 10 to the power 2, 100 percent, thus
    // scale 1.0.
    case UCWPS_CHANGED: view.SetScaleAt(std::pow(10.0, m_zoomSlider.GetPos() / 100.0) / 100.0, nullptr, 0); break;
    case UCWPS_LINEUP:
    case UCWPS_LINEDOWN:
    case UCWPS_PAGEUP:
    case UCWPS_PAGEDOWN: {
      // The step starts from the view's scale and the exact result goes to the view. Reading it
      // back from the slider would lose precision, as its positions are whole numbers.
      const double percent = ViewZoomStep(view.GetScale() * 100.0, code);
      m_zoomSlider.SetPos(ViewZoomPosition(percent));
      view.SetScaleAt(percent / 100.0, nullptr, 0);
      break;
    }
    default: break;
  }
}

// The position is read from the view on opening and written back on change, -90 as 270. Other
// codes do nothing here.
void CWViewToolDlg::OnRotationSlider(CPageView &view, int code) {
  if (code == UCWPS_OPENING) {
    m_rotationSlider.SetPos(shownRotation(view.GetRotation()));
  } else if (code == UCWPS_CHANGED) {
    const int d = m_rotationSlider.GetPos();
    view.SetViewTransform(1, d < 0 ? d + 360 : d, 0, 0);
  }
}

BOOL CWViewToolDlg::ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result,
                                         DWORD map) {
  if (map == 0 && hwnd == m_hWnd && m_param) {
    if (msg == UCW_POPUPSLIDER_NOTIFY) {
      CPageView *view = actedView();
      // A slider without a window has a null handle, so a null lParam must be ruled out before
      // comparing. The notice counts as handled even when there is no view.
      const HWND slider = reinterpret_cast<HWND>(lParam);
      if (view && slider && slider == static_cast<HWND>(m_zoomSlider)) OnZoomSlider(*view, HIWORD(wParam));
      if (view && slider && slider == static_cast<HWND>(m_rotationSlider)) OnRotationSlider(*view, HIWORD(wParam));
      result = 0;
      return TRUE;
    }
    if (msg == WM_COMMAND) {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      auto *zoom = dynamic_cast<CZoomToolParam *>(m_param);
      for (int i = 0; i < 3; ++i)
        if (id == kCommandIds[i] && code == BN_CLICKED) {
          if (CBaseApp *app = GetApp(); app && actedView()) app->DispatchCommand(kCommands[i]);
          return MessageHandled(result);
        }
      // The pane's buttons are not told their own clicks: the sliders are opened here.
      if ((id == kZoomSlider || id == kRotationSlider) && code == BN_CLICKED) {
        UCWPopupSlider &slider = id == kZoomSlider ? m_zoomSlider : m_rotationSlider;
        if (!slider.IsOpen()) slider.Show(m_hWnd, 0);
        return MessageHandled(result);
      }
      if ((id == kZoomIn || id == kZoomOut) && code == BN_CLICKED) {
        // Another tool's block leaves expand at -1, which checks neither button.
        if (zoom) zoom->m_zoomExpand = id == kZoomIn ? 1 : 0;
        // The toggles are a pair: the click shows the block's direction, not the button's own state.
        const int expand = zoom ? zoom->m_zoomExpand : -1;
        m_zoomIn.SetCheck(expand == 1 ? 1 : 0, 1);
        m_zoomOut.SetCheck(expand == 0 ? 1 : 0, 1);
        return MessageHandled(result);
      }
      if (id == kZoomCenter && code == BN_CLICKED) {
        if (zoom) {
          // The flag in the block is what gets flipped, and the box is then redrawn from it, so
          // the two cannot drift apart.
          zoom->m_zoomCenter = zoom->m_zoomCenter ? 0 : 1;
          CheckDlgItem(m_hWnd, kZoomCenter, zoom->m_zoomCenter);
        }
        return MessageHandled(result);
      }
      // Only code 1 from the two edits is acted on. Other codes, or a missing view, leave this
      // null and the message goes on to the base class.
      CPageView *view = code == 1 && (id == kZoom || id == kRotation) ? actedView() : nullptr;
      if (view && id == kZoom) {
        double v = 0;
        // A value that GetDouble refuses leaves the view alone; 150 sets the scale to 1.5.
        if (m_zoom.GetDouble(v, 1)) view->SetScaleAt(v / 100.0, nullptr, 0);
        return MessageHandled(result);
      }
      if (view && id == kRotation) {
        int d = 0;
        // A typed -180 becomes 180, and shownRotation then shows it as 180.
        if (m_rotation.GetInt(d, 1)) view->SetViewTransform(1, d < 0 ? d + 360 : d, 0, 0);
        return MessageHandled(result);
      }
    }
  }
  return CWToolOptionDlg::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, map);
}
