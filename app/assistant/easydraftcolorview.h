// The colour area of the assistant's drafting tab: the colour slots' chips, a caption and a chart whose
// colour goes to the current layer, shown in it, while drafting goes on in black and white.
#pragma once

#include <cstdint>

#include "app/assistant/easycolorchips.h"
#include "app/windows/basewindow.h"

class CEasyDraftColorView : public CEasyChartWindow {
 public:
  static constexpr int kCaptionId = 104, kChartId = 103;

  CEasyDraftColorView();
  ~CEasyDraftColorView() override;

  void ResetControls() override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void UpdateColorChips();
  void ApplyDraftColor(CEasyColorChart *chart);

 protected:
  void OnSize(int width, int height) override;
  void OnChartClick(CEasyColorChart *chart) override { ApplyDraftColor(chart); }
};

class CEasyDraftColorViewObject : public CEasyDraftColorView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyDraftColorView"; }
};
