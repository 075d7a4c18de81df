// The sharpening threshold dialog in its least form: the resolution, threshold and threshold size of the
// conversion, set before the run and read after OK.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"

struct FILTERSHDDLG_DATA {
  double resolution = 600.0;
  int32_t threshold = 0;
  int32_t thresholdSize = 128;
};

class CWFilterSHDDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWFilterSHDDlg();
  int GetTemplateID() override { return 2472; }
  int DataToControls() override;
  // Out-of-range numbers are brought to the nearer bound; an unreadable one keeps its value.
  int ControlsToData() override;

  FILTERSHDDLG_DATA m_data;
};
