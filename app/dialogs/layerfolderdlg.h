// The layer-folder dialog in its least form: a plain template holding the values the folder command reads.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class QVPageView;
class UCFilePath;

struct LAYERFOLDERDLG_VALUES {
  double resolution = 600.0;
  int32_t bitCount = 2;
  UCString name;
  int32_t compress = 1;
  int32_t frame = 0;
  int32_t frameArea = 1;
  UCLength space{0, 2, 600};
};

class CWLayerFolderringDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWLayerFolderringDlg(QVPageView *view, const UCLength &width, const UCLength &height, int frameAllowed);
  int GetTemplateID() override { return 2462; }
  int DataToControls() override;
  int ValidateControls() override;
  int ControlsToData() override;

  // Puts the remembered choices over m_values; a choice never stored keeps its value. 0: nothing stored.
  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  LAYERFOLDERDLG_VALUES m_values;
  // Where OK stores the choices: the application's settings, or null to remember nothing.
  const UCFilePath *m_settingsRoot;

 private:
  QVPageView *m_view;
  UCLength m_width, m_height;
  int m_frameAllowed;
};
