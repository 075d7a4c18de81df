// The stroke-correction manager: one per application, held by the tool manager. The page edit view asks
// it which tool takes pen input, hands it the sample strokes and lets it correct every packet's pressure;
// the menu and the dialog reset, store and revert the correction curve through it.
#pragma once

#include "app/tools/brushtracking.h"
#include "common/memory/uctarray.h"
#include "platform/ulw/ulwtypes.h"

class CPageView;
class CPageWindow;
class CTool;
class CToolManager;

class CBrushTrackingMng {
 public:
  explicit CBrushTrackingMng(CToolManager *manager = nullptr);
  CBrushTrackingMng(const CBrushTrackingMng &) = delete;
  CBrushTrackingMng &operator=(const CBrushTrackingMng &) = delete;
  virtual ~CBrushTrackingMng() = default;

  virtual int IsTrackingToolCurrent();
  // The linked sample tool, else the current tool.
  virtual CTool *GetInputTool();
  virtual void BeginSampleStroke();
  virtual void AddSamplePacket(const QVDPacket &packet);
  virtual void EndSampleStroke();
  virtual void ApplyCorrection(QVDPacket &packet);

  // Clears the sampling layer once the samples have been shown long enough.
  void RefreshTrackingLayer(CPageView *view);
  // The stroke-correction dialog over the active page, the page dimmed; 1 when it ended with OK.
  int RunDialog();

  // The menu's reset: asks first; 1 when the curve was reset.
  int ResetFromMenu(HWND owner);
  void ResetCorrectionCurve(int alsoPreferences);
  void StoreCurveInPreferences();
  void RestoreCurveFromPreferences();
  void RevertCurve() { RestoreCurveFromPreferences(); }

  CBrushTracking &GetTracking() { return m_tracking; }
  void SetSampleTool(CTool *tool) { m_sampleTool = tool; }

  // The dialog's settings: mode 0 replaces, 1 accumulates; sampling switched on or off.
  int m_mode = 0;
  int m_correctionFlags = 3;
  int m_sampling = 1;

  // The view's manager: the override of a test, else the running application's.
  static CBrushTrackingMng *Get(CBrushTrackingMng *applications) { return s_override ? s_override : applications; }
  static void SetForTests(CBrushTrackingMng *manager) { s_override = manager; }

 private:
  struct LayerState {
    int32_t visibility;
    int32_t opacity;
    int32_t id;
  };
  CToolManager *m_manager;
  CPageWindow *m_dimmed = nullptr;
  UCTArray<LayerState> m_layerStates;
  CTool *m_sampleTool = nullptr;
  CBrushTracking m_tracking;
  static inline CBrushTrackingMng *s_override = nullptr;
};
