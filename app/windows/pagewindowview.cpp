// The page window's view commands: rotation, mirrors, zoom and display options of its page view. They
// have no command object; the application asks the top document window for them.
#include "app/shell/baseapp.h"
#include "app/tools/brushtrackingmng.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"

namespace {

// The position in this table gives the angle in quarter turns, so the order of the ids matters:
// 40302 is at index 2 and means 180 degrees.
constexpr int kRotateTo[] = {40300, 40301, 40302, 40303};  // 0, 90, 180 and 270 degrees
constexpr int kMirrorH = 40304, kMirrorV = 40305, kRotateLeft = 40339, kRotateRight = 40340;
constexpr int kShowManipulator = 40331, kShowRulerControl = 40333;
constexpr int kSnap = 40321, kSnapRuler = 40322, kSnapGuide = 40329, kSnapGrid = 40330;
constexpr int kShowRuler = 40308, kShowFrameArea = 40309, kShowTextArea = 40310, kShowStoryName = 40312,
              kShowPageNumber = 40313, kShowNombre = 40314;
constexpr int kZoomIn = 40802, kZoomOut = 40803, kPixelSize = 40804, kWholeSize = 40805, kPrintSize = 40806;

// Returns -1 for an id that is no fixed rotation. Angle 0 is a valid answer, so callers test for
// >= 0 and not for non-zero.
int rotateAngle(int id) {
  for (int i = 0; i < 4; ++i)
    if (kRotateTo[i] == id) return 90 * i;
  return -1;
}

bool isSnapCommand(int id) { return id == kSnap || id == kSnapRuler || id == kSnapGuide || id == kSnapGrid; }

// The switch of a snap command in the view's core part.
int snapState(const CPageEditView &view, int id) {
  // The default answers for the grid, so the id must have passed isSnapCommand first.
  switch (id) {
    case kSnap: return view.IsSnap();
    case kSnapRuler: return view.IsSnapRulerLayer();
    case kSnapGuide: return view.IsSnapGuide();
    default: return view.IsSnapGrid();
  }
}

// The range at the end covers 40312 to 40314. 40311 lies between the text area and story name ids
// and is no display option.
bool isDisplayOption(int id) {
  return id == kShowRuler || id == kShowFrameArea || id == kShowTextArea || (id >= kShowStoryName && id <= kShowNombre);
}

// A display option's switch in the view; the other answer sets it.
int displayOption(CPageEditView &view, int id, int set = -1) {
  // A negative set only reads the switch, while 0 or 1 writes it. The default stands for
  // kShowNombre, so callers check isDisplayOption first.
  switch (id) {
    case kShowRuler: return set < 0 ? view.IsShowRuler() : view.SetShowRuler(set);
    case kShowFrameArea: return set < 0 ? view.IsShowFrameArea() : view.SetShowFrameArea(set);
    case kShowTextArea: return set < 0 ? view.IsShowTextArea() : view.SetShowTextArea(set);
    case kShowStoryName: return set < 0 ? view.IsShowStoryName() : view.SetShowStoryName(set);
    case kShowPageNumber: return set < 0 ? view.IsShowPageNumber() : view.SetShowPageNumber(set);
    default: return set < 0 ? view.IsShowNombre() : view.SetShowNombre(set);
  }
}

// Without an application, a tool manager or a tracking manager the answer is false, and the snap
// commands stay available.
bool isTrackingToolCurrent() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  CBrushTrackingMng *tracking = CBrushTrackingMng::Get(tools ? tools->GetBrushTrackingMng() : nullptr);
  return tracking && tracking->IsTrackingToolCurrent();
}

// Decides which ids this file answers; both command methods pass the others to CDocWindow. The
// zoom test relies on 40802 to 40806 being consecutive.
bool isViewCommand(int id) {
  return rotateAngle(id) >= 0 || isSnapCommand(id) || isDisplayOption(id) || id == kShowManipulator ||
         id == kShowRulerControl || id == kMirrorH || id == kMirrorV || id == kRotateLeft || id == kRotateRight ||
         (id >= kZoomIn && id <= kPrintSize);
}

}  // namespace

// A view command is disabled unless the page view is shown and has a document handler. DoCommand
// relies on this before it uses m_pageView.
int CPageWindow::GetCommandState(int id) {
  if (!isViewCommand(id)) return CDocWindow::GetCommandState(id);
  CPageEditView *view = IsPageViewShown() ? m_pageView : nullptr;
  if (!view || !view->GetDocHandler()) return APPCMD_DISABLED;
  // The scale is an integer with 4096 for a factor of 1, so the limits below are multiplied by
  // 4096 and rounded before the comparison.
  const int scale = view->GetScaleValue();
  // The stroke-correction tool samples raw strokes: snapping, or rulers moved under them, would bend them.
  if ((isSnapCommand(id) || id == kShowManipulator) && isTrackingToolCurrent()) return APPCMD_DISABLED;
  if (isSnapCommand(id)) return snapState(*view, id) ? APPCMD_CHECKED : APPCMD_ENABLED;
  if (isDisplayOption(id)) return displayOption(*view, id) ? APPCMD_CHECKED : APPCMD_ENABLED;
  // The view's rotation may be negative or exceed a full turn, and % keeps the sign: -90 becomes
  // 270 and 450 becomes 90 before the comparison.
  if (const int angle = rotateAngle(id); angle >= 0)
    return ((view->GetRotation() % 360) + 360) % 360 == angle ? APPCMD_CHECKED : APPCMD_ENABLED;
  switch (id) {
    case kMirrorH: return view->GetReverseH() ? APPCMD_CHECKED : APPCMD_ENABLED;
    case kMirrorV: return view->GetReverseV() ? APPCMD_CHECKED : APPCMD_ENABLED;
    case kShowManipulator: return view->IsShowRulerManipulator() ? APPCMD_CHECKED : APPCMD_ENABLED;
    case kShowRulerControl: return view->IsShowRulerControl() ? APPCMD_CHECKED : APPCMD_ENABLED;
    // At the limit itself the command is disabled, so a further zoom step makes DoCommand return
    // 0.
    case kZoomIn: return scale < static_cast<int>(view->GetMaxScale() * 4096 + 0.5) ? APPCMD_ENABLED : APPCMD_DISABLED;
    case kZoomOut: return scale > static_cast<int>(view->GetMinScale() * 4096 + 0.5) ? APPCMD_ENABLED : APPCMD_DISABLED;
    // The single-step rotations and the pixel, whole and print sizes have no checked state or
    // limit.
    default: return APPCMD_ENABLED;
  }
}

int CPageWindow::DoCommand(int id) {
  if (!isViewCommand(id)) return CDocWindow::DoCommand(id);
  // Checked states must carry the APPCMD_ENABLED bit too, otherwise a switch that is on could not
  // be turned off here.
  if (!(GetCommandState(id) & APPCMD_ENABLED)) return 0;
  CPageEditView *view = m_pageView;
  if (const int angle = rotateAngle(id); angle >= 0) {
    // The first argument picks what changes: 1 the rotation, 2 and 4 the mirrors below. Repeating
    // the current angle sets it again and does not toggle it.
    view->SetViewTransform(1, angle, 0, 0);
    return 1;
  }
  if (isDisplayOption(id)) {
    // The inner call reads the switch and the outer one writes its opposite.
    displayOption(*view, id, displayOption(*view, id) ? 0 : 1);
    return 1;
  }
  switch (id) {
    case kMirrorH: view->SetViewTransform(2, 0, view->GetReverseH() ? 0 : 1, 0); break;
    case kMirrorV: view->SetViewTransform(4, 0, 0, view->GetReverseV() ? 0 : 1); break;
    case kShowManipulator: view->SetShowRulerManipulator(view->IsShowRulerManipulator() ? 0 : 1, 1); break;
    case kShowRulerControl: view->SetShowRulerControl(view->IsShowRulerControl() ? 0 : 1, 1); break;
    case kSnap: view->SetSnap(snapState(*view, id) ? 0 : 1); break;
    case kSnapRuler: view->SetSnapRulerLayer(snapState(*view, id) ? 0 : 1); break;
    case kSnapGuide: view->SetSnapGuide(snapState(*view, id) ? 0 : 1); break;
    case kSnapGrid: view->SetSnapGrid(snapState(*view, id) ? 0 : 1); break;
    case kRotateLeft: view->RotateLeft(); break;
    case kRotateRight: view->RotateRight(); break;
    case kZoomIn:
    case kZoomOut: view->Zoom(id == kZoomIn); break;
    case kPixelSize: view->ZoomPixelSize(); break;
    case kWholeSize: view->FitToWindow(0); break;
    case kPrintSize: view->ZoomPrintSize(); break;
    default: return 0;
  }
  return 1;
}
