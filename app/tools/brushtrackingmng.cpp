#include "app/tools/brushtrackingmng.h"

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/tool.h"
#include "app/tools/toolmanager.h"
#include "app/tools/tooltable.h"
#include "common/base/ucalert.h"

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
    if (p->m_pressurePointCount >= 2 && p->m_pressurePointCount <= BRUSH_CURVE_CAPACITY) {
      for (int i = 0; i < BRUSH_CURVE_CAPACITY; ++i) c.points[i] = p->m_pressurePoints[i];
      c.count = p->m_pressurePointCount;
    }
  }
  return c;
}

}  // namespace

CBrushTrackingMng::CBrushTrackingMng(CToolManager *manager) : m_manager(manager) {
  const CURVE_POINTS start = preferencesCurve();
  m_tracking.SetCurve(start);
  m_tracking.BuildCorrectionTable();
}

int CBrushTrackingMng::IsTrackingToolCurrent() {
  CTool *tool = m_manager ? m_manager->GetCurrentTool() : nullptr;
  return tool && tool->GetKindId() == kTrackingTool;
}

CTool *CBrushTrackingMng::GetInputTool() {
  if (m_sampleTool && IsTrackingToolCurrent()) return m_sampleTool;
  return m_manager ? m_manager->GetCurrentTool() : nullptr;
}

void CBrushTrackingMng::BeginSampleStroke() { m_tracking.BeginStroke(m_mode, m_sampling, m_correctionFlags); }
void CBrushTrackingMng::AddSamplePacket(const QVDPacket &packet) { m_tracking.AddPacket(packet); }
void CBrushTrackingMng::EndSampleStroke() { m_tracking.EndStroke(); }
void CBrushTrackingMng::ApplyCorrection(QVDPacket &packet) { ::ApplyCorrection(packet, m_correctionFlags); }

int CBrushTrackingMng::ResetFromMenu(HWND owner) {
  UCAlert alert;
  alert.SetAlertID(kAlertResetCurve, 0);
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
