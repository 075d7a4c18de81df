// The colour dialog every colour button, drawing colour and layer colour opens: a field of two channels
// beside a bar of the third, six channel edits, a colour chart and a preview, all kept in step. One
// colour in, one colour out.
#pragma once

#include <cstdint>

#include "app/controls/colorchart.h"
#include "app/controls/flatbutton.h"
#include "app/controls/thumbnaillist.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/colorcontrols.h"
#include "common/color/uccolor.h"

// The preview: shows the colour, and a click on it changes nothing.
class CWColorPreviewButton : public UCWFlatButton {
 public:
  CWColorPreviewButton() : UCWFlatButton(UCWFB_TOGGLE | UCWFB_COLOR) {}
  int OpenColorPicker() override { return 0; }
};

class CWColorSettingsDlg : public UCWDialogImplT<UCWindow> {
 public:
  // Modes 200-205 name the channel of the bar (red, green, blue, hue, saturation, value); any other
  // starts on hue.
  CWColorSettingsDlg(int mode, const UCColor &color);
  ~CWColorSettingsDlg() override;

  int GetTemplateID() override { return 920; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The colour shown now; after OK the chosen one.
  UCColor GetColor() const { return UCColor(m_current); }
  UCColor GetResultColor() const { return UCColor(m_result); }
  int GetMode() const { return m_mode; }
  // The six shown values: red, green, blue, hue, saturation, value.
  int GetShown(int channel) const { return m_shown[channel]; }
  const UCRgbColor &GetRgb() const { return m_rgb; }
  const UCHsvColor &GetHsv() const { return m_hsv; }
  CWColorDlgSquareCtrl &GetField() { return m_field; }
  CWColorDlgSquareCtrl &GetBar() { return m_bar; }
  CWThumbnailListCtrl<CColorChartCtrl> &GetChart() { return m_chart; }
  CValueEdit &GetEdit(int channel) { return m_edits[channel]; }

  enum : int { kChart = 200, kField = 250, kBar = 300, kPreview = 1487 };

 private:
  void SetFromColor(uint32_t color);
  void Refresh();
  void ShowValues(int first, int last);
  // The field's or bar's colour taken as the dialog's.
  void TakeFrom(const CWColorDlgSquareCtrl &control);
  enum : int { kBarForm = 1, kFieldForm = 2, kGuardedFieldForm = 4, kFullForm = kFieldForm | kBarForm };
  void UpdateControls(int form);
  void Typed(int channel);
  void SetMode(int mode);

  uint32_t m_current = 0;
  uint32_t m_result;
  UCRgbColor m_rgb{0, 0, 0, 0};
  UCHsvColor m_hsv{UCRgbColor(0, 0, 0, 0)};
  int32_t m_shown[6] = {};
  int32_t m_mode;
  int32_t m_source = 106;
  int32_t m_filling = 0;
  CWColorPreviewButton m_preview;
  UCWFlatButton m_hidden[4];
  CValueEdit m_edits[6];
  UCWButton m_radios[6];
  CWThumbnailListCtrl<CColorChartCtrl> m_chart;
  CWColorDlgSquareCtrl m_field{COLORFIELD_SQUARE};
  CWColorDlgSquareCtrl m_bar{COLORFIELD_BAR};
};

// Runs the dialog on the colour, over the shown modal dialog when there is one, else over the main
// window; 1 on OK with the colour written back, 0 with it left alone.
int PickColorDialog(HWND owner, UCColor &color);
