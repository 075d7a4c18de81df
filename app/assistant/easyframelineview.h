// The assistant's frame-line tab: the ruler-cut and layer-selection tools over a search tab for the
// factory frame-line materials.
#pragma once

#include "app/assistant/easysearchview.h"

class CEasyFrameLineView : public CEasySearchView {
 public:
  static const EASYSEARCHTABINFO kInfo;
  static constexpr uint16_t kMaterialKinds = 0x4000;

  CEasyFrameLineView();
  void ResetControls() override;
  void OnSize(int cx, int cy) override;
  void BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &condition) override;
};

class CEasyFrameLineViewObject : public CEasyFrameLineView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyFrameLineView"; }
};
