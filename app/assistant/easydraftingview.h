// The assistant's drafting tab: a grid of drafting tools, the tool option band below it and, at the
// bottom, the colour of the current layer.
#pragma once

#include <cstdint>

#include "app/assistant/easychildview.h"

inline constexpr int EASYDRAFTING_TOOL_COUNT = 11;
// The lowest the colour area reaches: below it the tab stays empty.
inline constexpr int EASYDRAFTING_BOTTOM = 406;

class CEasyDraftingView : public CEasyChildView {
 public:
  static const uint32_t kTools[EASYDRAFTING_TOOL_COUNT];
  static constexpr int kToolOptionId = 1000, kColorId = 1001;

  CEasyDraftingView();
  void ResetControls() override;
  void OnSize(int cx, int cy) override;
  void OnPaint() override { PaintWithGrid(); }

  CBaseWindow *GetToolOptionView() const { return m_toolOption; }
  CBaseWindow *GetColorView() const { return m_color; }

 private:
  CBaseWindow *m_toolOption = nullptr;
  CBaseWindow *m_color = nullptr;
};

class CEasyDraftingViewObject : public CEasyDraftingView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyDraftingView"; }
};
