// The small panes of the ruler cut, colour pick and text tools. The ruler cut pane's lengths are the
// program's preferences, shared with the core library, and written there too; none of them tells the
// other views.
#pragma once

#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CWRulerCutToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kHorz = 2240, kVert = 2241, kLineWidth = 1072, kUseLineWidth = 2244, kAngleLock = 2242 };
  int GetTemplateID() override { return 878; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CLengthValueEdit &GetLineWidthEdit() { return m_width; }

 private:
  CLengthValueEdit m_horz, m_vert, m_width;
};

class CWSpuitToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kReferType = 2486, kUseRound = 2480, kRound = 2223, kRoundLabel = 2222, kRoundItem = 2224,
               kGetTone = 2481, kGetColor = 2484 };
  int GetTemplateID() override { return 872; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void ApplyEnabling();

  CLengthValueEdit m_round;
};

class CWTextToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kTextFolder = 2243 };
  int GetTemplateID() override { return 871; }
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
};
