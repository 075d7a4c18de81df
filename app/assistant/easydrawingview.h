// The assistant's drawing tab: a grid of drawing tools and three command buttons, the tool option band
// below it and the drawing colours at the bottom.
#pragma once

#include <cstdint>

#include "app/assistant/easychildview.h"
#include "app/shell/ucwmessageloop.h"

inline constexpr int EASYDRAWING_TOOL_COUNT = 12, EASYDRAWING_COMMAND_COUNT = 3;
// The lowest the colour area reaches: below it the tab stays empty.
inline constexpr int EASYDRAWING_BOTTOM = 472;

class CEasyDrawingView : public CEasyChildView, public UCWIdleHandler {
 public:
  static const uint32_t kTools[EASYDRAWING_TOOL_COUNT];
  struct Command {
    int image, command;
    UINT tip;
  };
  static const Command kCommands[EASYDRAWING_COMMAND_COUNT];
  static constexpr int kToolOptionId = 1001, kColorId = 1002;

  CEasyDrawingView();
  ~CEasyDrawingView() override;
  void ResetControls() override;
  void OnSize(int cx, int cy) override;
  void OnPaint() override { PaintWithGrid(); }
  // The command buttons follow their commands: enabled, and pressed while the command is checked.
  BOOL OnIdle() override;

  CBaseWindow *GetToolOptionView() const { return m_toolOption; }
  CBaseWindow *GetColorView() const { return m_color; }

 private:
  CBaseWindow *m_toolOption = nullptr;
  CBaseWindow *m_color = nullptr;
};

class CEasyDrawingViewObject : public CEasyDrawingView {
 public:
  void GetWndClassName(UCString &name) override { name = "CEasyDrawingView"; }
};
