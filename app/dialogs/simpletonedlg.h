// The small dialog that sets up a tone layer's halftone: density, line count, angle, dot shape and the
// two noise values, with a draggable preview. It edits the layer's own tone, so the page behind it
// follows every change; the caller undoes a Cancel itself.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/modalloopdlg.h"
#include "common/geometry/ucpoint.h"
#include "core/tones/qvtoneworkdata.h"

class CPageDocHandler;
class QVTone;
class QVToneLayer;
class UCFilePath;
class UCVOffscreen;

// The line counts offered under a line-count button, in menu order.
inline constexpr double TONE_LINE_PRESETS[10] = {27.5, 30, 32.5, 42.5, 50, 55, 60, 65, 70, 85};
// Opens the preset menu at the button's bottom-left corner with the current count checked; the chosen
// count, or 0 when nothing was chosen.
double TrackToneLinePresetMenu(HWND button, double current);

class CWSimpleToneDlg : public CWModalLoopDlg {
 public:
  enum : int {
    kDensity = 1060,
    kDensitySlider = 1061,
    kLine = 1049,
    kLinePresets = 1051,
    kAngle = 2074,
    kAngleSlider = 1016,
    kNoiseSize = 1055,
    kNoiseSizeSlider = 1056,
    kNoiseDw = 1057,
    kNoiseDwSlider = 1058,
    kDotShape = 1054,
    kMerge = 2277,
    kPreview = 1077,
  };

  CWSimpleToneDlg(CPageDocHandler *handler, QVToneLayer *layer, int mergeAllowed, int loadSettings);
  ~CWSimpleToneDlg() override;

  int GetTemplateID() override { return 926; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void UpdateControls();
  void UpdateEnable();
  // The values under "Data\UserSimpleTone"; a missing value leaves its field as it was.
  void LoadSettings();
  void SaveSettings();
  void OnToneChanged();
  void DrawPreview();
  QVTone &GetTone() const { return *m_tone; }
  const UCVOffscreen *GetPreviewImage() const { return m_preview; }
  const UCPoint &GetPreviewOffset() const { return m_previewOffset; }
  // Where the settings are kept; the application's settings folder unless a test gives one.
  void SetSettingsFolder(const UCFilePath *root) { m_settingsFolder = root; }

  // Read by the caller after OK.
  int32_t m_merge = 1;

  // The place the next dialog opens at: the pointer when a dialog was made; (-1, -1) for none.
  static POINT s_openAt;

 private:
  void OnEditChanged(int id);
  void DragPreview();
  void PaintPreview(const DRAWITEMSTRUCT &item);
  const UCFilePath *SettingsFolder() const;

  CPageDocHandler *m_handler;
  QVToneLayer *m_layer;
  QVTone *m_tone;
  int32_t m_mergeAllowed;
  UCVOffscreen *m_preview = nullptr;
  UCPoint m_previewOffset{0, 0};
  QVToneWorkData m_work;
  const UCFilePath *m_settingsFolder = nullptr;
  int32_t m_filling = 0;
  CValueEdit m_density, m_line, m_angle, m_noiseSize, m_noiseDw;
  UCWFlatButton m_presets{UCWFB_ARROW};
};
