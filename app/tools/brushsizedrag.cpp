/*
 * Runs the pointer drag that resizes a brush. Begin asks the tool's fill routine for a pointer to
 * its size, remembers the starting value and places the centre; Drag turns the pointer's distance
 * from that centre into a size and writes it straight through the pointer; Finish hides the
 * outline, announces a changed size and clears the state. The hidden tool at the end feeds mouse
 * events into these steps.
 */
#include "app/tools/brushsizedrag.h"

#include <algorithm>
#include <cmath>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/brushcursor.h"
#include "app/tools/brushparam.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/view/pageview.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

CAppPreference *Preferences() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

int LengthUnit() {
  const CAppPreference *p = Preferences();
  return p ? p->m_otherGlobalLengthUnit : 2;
}

void DrawOutline(UCGdi *gdi, int x, int y, CGdiCursorDraw *drawer) {
  DrawBrushOutline(gdi, x, y, static_cast<CGdiBrushCursorDraw *>(drawer)->GetDrawInfo());
}

}  // namespace

CSpecialOp::~CSpecialOp() { delete cursorDraw; }

double CSpecialOp::PageResolution() const {
  QVPageDocument *page = view ? view->GetPageDocument() : nullptr;
  return page && page->GetBaseResolution() > 0 ? page->GetBaseResolution() : 600.0;
}

double CSpecialOp::LayerResolution() const {
  QVLayer *layer = view ? view->GetCurrentLayer() : nullptr;
  return layer && layer->GetResolution() > 0 ? layer->GetResolution() : PageResolution();
}

double CSpecialOp::ViewScale() const {
  if (screenSize == 1 || !view) return 1.0;
  // The view's scale value is in 4096ths, so 2048 gives 0.5.
  return view->GetScaleValue() / 4096.0;
}

double CSpecialOp::HalfMaximum() const {
  UCLength max;
  if (LengthUnit() == 9) {
    range.GetLengthMax(max, 0, 600.0);
    return max.GetAs(0) / 2;
  }
  range.GetLengthMax(max, 2, PageResolution());
  return max.GetAsPixelD(PageResolution()) / 2;
}

void CSpecialOp::Clear() {
  delete cursorDraw;
  cursorDraw = nullptr;
  view = nullptr;
  mode = screenSize = notifyValue = 0;
  size = nullptr;
  reserved = 0;
}

int CSpecialOp::Begin(int m, CPageView *v, CTool *t, POINT p, uint32_t drawerValue) {
  firstDrag = 0;
  // Clearing comes before the checks, so a Begin that fails still drops an earlier drag and leaves
  // mode at 0, which makes later Drag and Finish calls do nothing.
  Clear();
  void *access = t ? t->GetBrushSizeAccess() : nullptr;
  if (!access || !v) return 0;
  auto describe = reinterpret_cast<CGdiBrushCursorDraw::FillRoutine>(access);
  cursorDraw = new CGdiBrushCursorDraw(v, drawerValue);
  cursorDraw->SetUserData(t);
  cursorDraw->SetDrawRoutine(&DrawOutline);
  cursorDraw->SetFillRoutine(describe);
  BRUSHSIZEINFO info;
  describe(&info, cursorDraw);
  if (!info.length) {
    Clear();
    return 0;
  }
  tool = t;
  // This is the tool's own length, not a copy, so Drag changes the brush at once; startSize keeps
  // the old value for the comparison in Finish.
  size = info.length;
  startSize = *size;
  range = info.range;
  // A brush that keeps its screen size whatever the zoom follows the screen, not the page.
  screenSize = info.followsZoom ? 1 : 0;
  notifyValue = info.changeKind;
  view = v;
  mode = m;
  if (mode == 1) {
    const int unit = size->GetUnit();
    double r = (unit == 0 || unit == 9 ? size->data : size->GetAsPixelD(PageResolution())) / 2;
    if (screenSize == 0) r *= v->GetScale();
    if (PageResolution() != LayerResolution()) r *= PageResolution() / LayerResolution();
    centre = p;
    const CAppPreference *prefs = Preferences();
    // With this preference at 0 the centre lies one radius back from the pointer along the stored
    // angle, so the press falls on the outline: x 200, angle 0 and r 50 give a centre at x 150.
    if (prefs && prefs->m_toolSpecialOPCenter == 0) {
      const double a = prefs->m_toolSpecialOPRadian;
      centre.x = p.x - static_cast<int>(std::lround(std::cos(a) * r));
      centre.y = p.y - static_cast<int>(std::lround(std::sin(a) * r));
    }
    v->SetCapture(nullptr);
  }
  firstDrag = 1;
  return 1;
}

double CSpecialOp::DistanceToSize(double d) const {
  const double s = ViewScale();
  // At scale 0.5 a distance of 30 gives 60; in unit 9 the page to layer ratio is divided out too,
  // so resolutions of 600 and 300 give 30.
  const double r = LengthUnit() == 9 ? d / (PageResolution() * s / LayerResolution()) : d / s;
  return std::min(r, HalfMaximum());
}

void CSpecialOp::Drag(POINT p) {
  if (mode != 1 || !size || !view) return;
  const int u = LengthUnit();
  const double old = size->GetAs(u);
  const double c = 2 * DistanceToSize(std::hypot(p.x - centre.x, p.y - centre.y));
  // A pointer exactly on the centre gives c = 0 and keeps the last size, so the brush can't shrink
  // to nothing.
  if (c > 0) *size = u == 9 ? UCLength(c, 9, 0) : UCLength(c, 0, PageResolution());
  const double now = size->GetAs(u);
  const CAppPreference *prefs = Preferences();
  const int centred = !prefs || prefs->m_toolSpecialOPCenter == 1;
  // With an offset centre the first move draws even if the size is unchanged, so that the outline
  // appears.
  if (now == old && (firstDrag == 0 || centred)) {
    // Held at the maximum, the outline is kept in view; otherwise an unchanged size draws nothing.
    if (c / 2 < HalfMaximum()) {
      firstDrag = 0;
      return;
    }
  }
  cursorDraw->Update(view, centre.x, centre.y);
  lastDrawn = centre;
  firstDrag = 0;
}

// Shared by End and Abort. Both keep the size that Drag has written; they differ in whether the
// direction is stored.
void CSpecialOp::Finish(POINT p, int storeDirection) {
  if (mode == 0) return;
  if (!view) {
    Clear();
    return;
  }
  if (cursorDraw) cursorDraw->Hide();
  lastDrawn = POINT{-1, -1};
  if (mode == 1) {
    view->ReleaseCapture();
    const int u = LengthUnit();
    if (size && size->GetAs(u) != startSize.GetAs(u)) ToolBroadcast(TOOLEVENT_OPTIONS_REFRESH, notifyValue, nullptr);
    // Begin reads this angle back when it offsets the centre, so the next drag starts on the same
    // side of the brush.
    if (CAppPreference *prefs = Preferences(); prefs && storeDirection)
      prefs->m_toolSpecialOPRadian = std::atan2(static_cast<double>(p.y - centre.y), static_cast<double>(p.x - centre.x));
  }
  Clear();
}

void CSpecialOp::End(POINT p) { Finish(p, 1); }

void CSpecialOp::Abort() { Finish(POINT{0, 0}, 0); }

// ---- the hidden tool that takes the gesture

void CSpecialTool::OnLButtonDown(const TOOL_EVENT &e) {
  CTool::OnLButtonDown(e);
  // Without an operand no drag begins, and while op.mode is 0 the two handlers below just pass
  // their events to CTool.
  if (operand) op.Begin(1, e.view, operand, POINT{e.window.x, e.window.y}, 0);
}

void CSpecialTool::OnLButtonDrag(const TOOL_EVENT &e) {
  CTool::OnLButtonDrag(e);
  if (op.mode == 1) op.Drag(POINT{e.window.x, e.window.y});
}

void CSpecialTool::OnLButtonUp(const TOOL_EVENT &e) {
  if (op.mode == 1) op.End(POINT{e.window.x, e.window.y});
  CTool::OnLButtonUp(e);
}
