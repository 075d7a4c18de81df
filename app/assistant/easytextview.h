// The assistant's text tab: a search tab for the factory balloon materials.
#pragma once

#include "app/assistant/easysearchview.h"

class CEasyTextView : public CEasySearchView {
 public:
  static const EASYSEARCHTABINFO kInfo;
  static constexpr uint16_t kMaterialKinds = 0x1004;

  CEasyTextView();
  void ResetControls() override;
  void OnSize(int cx, int cy) override;
  void BuildSearch(const UCString &text, UCTPtrArray<UCFilePath *> &folders, SEARCHCONDITION &condition) override;
};

class CEasyTextViewObject : public CEasyTextView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyTextView"; }
};
