// The drag constraints of the shape and selection tools that are dragged out: angle snapping for the
// line-like tools, and for the closed shapes drawing from the centre, a fixed ratio and turning after
// the drag. They edit the block's drag record, write at once and tell nobody.
#pragma once

#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CShapeOpParam;

// The drag record of a shape or selection block; null for another block.
CShapeOpParam *ShapeOpOf(CToolParam *param);

class CWOpLineToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kAngleLock = 2249, kAngleStep = 2250, kAngleStepLabel = 2251, kAngleStepSlider = 100 };
  int GetTemplateID() override { return 902; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void OnEvent(int, intptr_t, void *) override {}
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  virtual void ApplyEnabling();
  virtual int OnCommand(CShapeOpParam &op, int id, int code);

  CValueEdit m_step;
};

class CWOpFaceToolDlg : public CWOpLineToolDlg {
 public:
  enum : int {
    kStartCenter = 2245,
    kRateLock = 2244,
    kHorzRate = 2247,
    kVertRate = 2248,
    kEnableRotate = 2246,
    kHorzLabel = 2252,
    kVertLabel = 2253,
  };
  int GetTemplateID() override { return 901; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;

 protected:
  void ApplyEnabling() override;
  int OnCommand(CShapeOpParam &op, int id, int code) override;

  CValueEdit m_horz, m_vert;
};
