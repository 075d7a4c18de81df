/*
 * Connects stroke sampling to the application. It takes the starting curve from the preferences,
 * forwards sample strokes and packets to the tracking object, and runs the modal dialog in which
 * the correction is tuned. For the dialog it hides the ruler aids and dims the page's layers, then
 * stores or reloads the curve according to the result and puts the display back. Changing the
 * curve doesn't change the shared table, so code that sets a curve here rebuilds the table
 * straight after.
 */
#include "app/tools/brushtrackingmng.h"

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/dialogs/brushtrackingdlg.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/tooltable.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucalert.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvlayer.h"

namespace {

constexpr uint32_t kTrackingTool = ToolFourCC("BRTK");
constexpr unsigned kAlertResetCurve = 0xD080007A;

CAppPreference *preferences() {
  CBaseApp *app = GetApp();
  return app ? app->GetPreferences() : nullptr;
}

CURVE_POINTS preferencesCurve() {
  CURVE_POINTS c{};
  SetDefaultCorrectionCurve(c);
  if (const CAppPreference *p = preferences()) {
    // A stored count outside 2 to the capacity is ignored, and the identity set above stays.
    if (p->m_pressurePointCount >= 2 && p->m_pressurePointCount <= BRUSH_CURVE_CAPACITY) {
      for (int i = 0; i < BRUSH_CURVE_CAPACITY; ++i) c.points[i] = p->m_pressurePoints[i];
      c.count = p->m_pressurePointCount;
    }
  }
  return c;
}

// Every page window of the page redraws its content; the palettes only when asked.
void redrawPage(CPageWindow *window, int palettes) {
  CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr;
  if (!handler) return;
  const int spared = palettes ? 0 : PAGEUPDATE_NOT_NAVIGATOR | PAGEUPDATE_NOT_LAYER | PAGEUPDATE_NOT_PROPERTY;
  handler->UpdateAllViews(spared, PAGEVIEW_UPDATE_IMAGE, nullptr);
}

}  // namespace

CBrushTrackingMng::CBrushTrackingMng(CToolManager *manager) : m_manager(manager) {
  const CURVE_POINTS start = preferencesCurve();
  m_tracking.SetCurve(start);
  // SetCurve only copies the points; without this call packets would still be corrected by the
  // table of the tracking object's default curve.
  m_tracking.BuildCorrectionTable();
}

int CBrushTrackingMng::IsTrackingToolCurrent() {
  CTool *tool = m_manager ? m_manager->GetCurrentTool() : nullptr;
  return tool && tool->GetKindId() == kTrackingTool;
}

CTool *CBrushTrackingMng::GetInputTool() {
  // While the tracking tool is current, the sample tool takes its place for input, provided one is
  // set.
  if (m_sampleTool && IsTrackingToolCurrent()) return m_sampleTool;
  return m_manager ? m_manager->GetCurrentTool() : nullptr;
}

void CBrushTrackingMng::BeginSampleStroke() { m_tracking.BeginStroke(m_mode, m_sampling, m_correctionFlags); }
void CBrushTrackingMng::AddSamplePacket(const QVDPacket &packet) { m_tracking.AddPacket(packet); }
void CBrushTrackingMng::EndSampleStroke() { m_tracking.EndStroke(); }
// The leading :: selects the free function, which this member of the same name would otherwise
// hide.
void CBrushTrackingMng::ApplyCorrection(QVDPacket &packet) { ::ApplyCorrection(packet, m_correctionFlags); }

int CBrushTrackingMng::ResetFromMenu(HWND owner) {
  UCAlert alert;
  alert.SetAlertID(kAlertResetCurve, 0);
  // Any answer but Yes, including closing the box, leaves curve and preferences as they are.
  if (alert.doAlert(owner) != IDYES) return 0;
  ResetCorrectionCurve(1);
  return 1;
}

void CBrushTrackingMng::ResetCorrectionCurve(int alsoPreferences) {
  CURVE_POINTS identity{};
  SetDefaultCorrectionCurve(identity);
  m_tracking.SetCurve(identity);
  if (alsoPreferences == 1) {
    if (CAppPreference *p = preferences()) {
      for (int i = 0; i < BRUSH_CURVE_CAPACITY; ++i) p->m_pressurePoints[i] = identity.points[i];
      p->m_pressurePointCount = identity.count;
    }
  }
  m_tracking.BuildCorrectionTable();
  // Without this, the next accumulating stroke would be averaged with the strokes from before the
  // reset.
  m_tracking.ResetCollector();
}

void CBrushTrackingMng::StoreCurveInPreferences() {
  CAppPreference *p = preferences();
  if (!p) return;
  const CURVE_POINTS &c = m_tracking.GetCurve();
  for (int i = 0; i < BRUSH_CURVE_CAPACITY; ++i) p->m_pressurePoints[i] = c.points[i];
  p->m_pressurePointCount = c.count;
}

void CBrushTrackingMng::RestoreCurveFromPreferences() {
  m_tracking.SetCurve(preferencesCurve());
  m_tracking.BuildCorrectionTable();
  m_tracking.ResetCollector();
}

void CBrushTrackingMng::RefreshTrackingLayer(CPageView *view) {
  // The tool check matters, because past it the current layer's image loses all its blocks.
  if (!view || !IsTrackingToolCurrent()) return;
  QVPageDocument *page = view->GetPageDocument();
  QVLayer *layer = page ? page->GetCurrentLayer() : nullptr;
  if (!layer) return;
  if (UCVOffscreen *image = layer->GetOffscreenImage()) image->DestroyAllBlock();
  CPageWindow *window = nullptr;
  for (CPageWindow *w = GetActivePageWindow(); w && !window; w = GetNextPageWindow(w))
    if (w->GetPageDocument() == page) window = w;
  if (CPageDocHandler *handler = window ? window->GetPageDocHandler() : nullptr) handler->BackupLayer(layer, 0);
  redrawPage(window, 0);
}

int CBrushTrackingMng::RunDialog() {
  CBaseApp *app = GetApp();
  // Refusing to start inside another modal state also prevents double dimming, which would record
  // the halved values as the originals.
  if (!app || app->GetModalDepth() > 0) return 0;
  CPageWindow *window = GetActivePageWindow();
  CPageEditView *view = window ? window->GetPageView() : nullptr;
  QVPageDocument *page = window ? window->GetPageDocument() : nullptr;
  if (!view || !page) return 0;

  // The states are read before hiding, so that at the end only what was visible is shown again.
  const int manipulator = view->IsShowRulerManipulator(), rulerControl = view->IsShowRulerControl();
  if (manipulator) view->SetShowRulerManipulator(0, 1);
  if (rulerControl) view->SetShowRulerControl(0, 1);

  m_layerStates.SetSize(0);
  for (int i = 0; i < page->GetLayerCount(); ++i) {
    QVLayer *layer = page->GetLayer(i);
    if (!layer) continue;
    // The value is saved before it is halved because the shift loses the lowest bit: 255 becomes
    // 127, and doubling that gives 254.
    m_layerStates.Add(LayerState{layer->IsVisibility(), layer->GetTransparency(), layer->GetLayerID()});
    layer->SetTransparency(layer->GetTransparency() >> 1);
  }
  m_dimmed = window;
  redrawPage(window, 0);

  MODALREQUEST request;
  request.flags = 7;
  request.toolKind = kTrackingTool;
  request.keepDocument = window;
  app->SetModalMode(1, &request);

  INT_PTR ended = IDCANCEL;
  {
    // The inner block destroys the dialog before the curve is settled and the layers are restored.
    CWBrushTrackingDlg dialog(view, this);
    ended = dialog.DoModalLoop(1, nullptr, 0);
  }
  // Every result other than IDOK counts as cancelling: the preferences' curve returns, the table
  // is rebuilt and the samples are dropped.
  const int ok = ended == IDOK;
  if (ok) StoreCurveInPreferences();
  else RestoreCurveFromPreferences();

  // The page may have lost layers meanwhile; those are skipped.
  for (int i = 0; i < m_layerStates.GetSize(); ++i) {
    const LayerState &s = m_layerStates[i];
    // Layers are found by their ID, so a changed order in the page can't give one layer the values
    // of another.
    if (QVLayer *layer = page->GetLayerArray()->FindLayerID(s.id)) {
      layer->SetVisibility(s.visibility);
      layer->SetTransparency(s.opacity);
    }
  }
  m_layerStates.SetSize(0);
  m_dimmed = nullptr;

  if (manipulator) view->SetShowRulerManipulator(1, 1);
  if (rulerControl) view->SetShowRulerControl(1, 1);
  app->SetModalMode(0, nullptr);
  // This redraw has to follow the restored layer values, or the page would be drawn dimmed; unlike
  // the first one it includes the palettes.
  redrawPage(window, 1);
  return ok;
}
