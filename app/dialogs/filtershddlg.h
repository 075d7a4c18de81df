// The threshold settings of the vectorisation that turns a raster layer into a vector layer: the
// creator hands the values in and takes them back after OK; the dialog stores nothing itself.
#pragma once

#include <cstdint>

#include "app/dialogs/filteradjustdlgs.h"

class CWFilterSHDDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWFilterSHDDlg();
  int GetTemplateID() override { return 1166; }
  void AttachControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CFilterSHDDlgData data;

 protected:
  int DataToControls() override;
  // With the first choice OK waits for a valid threshold.
  int ControlsToData() override;
  void TakeChoice();
  int TakeValue();

  FilterNumberField m_threshold;
};
