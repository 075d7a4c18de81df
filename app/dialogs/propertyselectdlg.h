// The active page's selection area in the property palette: its size, and its image at 1 or 8 bits
// with the threshold of an 8-bit selection. Changes go straight to the selection, without undo.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/propertydialogs.h"

class CPageDocHandler;
class CPropertySelectAreaView;

class CWPropertySelectAreaDlg : public CPropertyOwnedDlg {
 public:
  enum : int { kTemplate = 1019, kWidth = 1077, kHeight = 1078, kDepth = 1006, kThreshold = 1197, kThresholdButton = 1198 };
  explicit CWPropertySelectAreaDlg(CPropertySelectAreaView *view);

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  // The view binds the dialog to the active page whenever it refreshes.
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetTarget(CPageDocHandler *target);
  void OnAppEvent(int type);
  CPageDocHandler *GetTarget() const { return m_target; }

 private:
  void EnableThreshold(int on);
  void RefreshSelection();

  CPageDocHandler *m_target = nullptr;
  CLengthEdit m_width, m_height;
  UCWEdit m_threshold;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
};
