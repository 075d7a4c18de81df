// The dialog that puts the selected layers into a new folder: its name, a plain or a panel-frame folder
// with the frame area and its spacing, and whether the folder gets its own resolution and bit count.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class QVPageView;
class UCFilePath;

struct LAYERFOLDERDLG_VALUES {
  double resolution = 300.0;
  int32_t bitCount = 2;
  UCString name;
  int32_t compress = 0;
  int32_t frame = 0;
  int32_t frameArea = 1;
  UCLength space{10, 2, 600};
};

// What the folder dialog is given.
struct LAYERFOLDERPARAM {
  QVPageView *host = nullptr;
  UCLength width{0, 2}, height{0, 2};
  int32_t frameAllowed = 1;
  uint32_t options = 0;  // bit 0: Cancel is disabled
};

class CWLayerFolderringDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWLayerFolderringDlg(const LAYERFOLDERPARAM &param);
  int GetTemplateID() override { return 316; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // Puts the stored choices over m_values; a choice never stored keeps its value. 0: nothing stored.
  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;
  // The kind's preset name into 1011 and its resolutions and bit counts into their boxes (267 or 273).
  void ApplyKindPreset(int layerKind);
  int GetResolutionIndex(double resolution) const;
  int GetBitCountIndex(int bitCount) const;

  LAYERFOLDERDLG_VALUES m_values;
  // Where OK stores the choices: the application's settings, or null to remember nothing.
  const UCFilePath *m_settingsRoot;

 private:
  void OnCompress();
  void OnFrame();
  void EnableSpacing();
  int Kind() const;

  LAYERFOLDERPARAM m_param;
  CLengthEdit m_spaceEdit;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
};
