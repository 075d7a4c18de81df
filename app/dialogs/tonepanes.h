// The panes of the tone setting control: the halftone pane with its screening values and one child per
// halftone kind, and the pattern pane. They edit the control's tone in place and end every change with
// the control's change tail.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "common/geometry/ucpoint.h"

class CWToneSettingCtrl;
class CWToneChildCtrl;
class QVTone;

// What the panes and the kind children share: their control, list filling and the way edits and their
// popup sliders reach one handler.
class CWTonePaneBase : public UCWModelessDialogImplT<UCWindow> {
 public:
  explicit CWTonePaneBase(CWToneSettingCtrl *control) : m_control(control) {}
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CWToneSettingCtrl *GetControl() const { return m_control; }

 protected:
  // An edit's text changed, by typing or through its slider.
  virtual void OnEditChanged(int) {}
  virtual void OnCommand(int, int) {}
  virtual int OnDrawItem(const DRAWITEMSTRUCT &) { return 0; }
  // The edit a slider button belongs to; 0 when it is none of this pane's.
  virtual int EditOfSlider(int) const { return 0; }

  QVTone *Tone() const;
  int Updating() const;
  int ReadOnly() const;
  void Changed();
  // A list of texts from consecutive ids or the given ones, each with its data word.
  void FillList(int id, const int *strings, const int *data, int count);
  // Selects the item whose data is `value`; keeps the selection when none is.
  void SelectData(int id, intptr_t value);
  // The selected item's data; -1 when nothing is selected.
  intptr_t SelectedData(int id);
  void EnableItem(int id, int on);
  // Writes a tone scale change; with a layer the tone's offset moves to keep the picture anchored, its
  // angle point taken in layer space when `pageToLayer` is set.
  void SetScaleAnchored(double scale, int pageToLayer);

  CWToneSettingCtrl *m_control;
};

class CWPointToneCtrl : public CWTonePaneBase {
 public:
  enum : int {
    kKind = 1048,
    kLine = 1049,
    kLinePresets = 1051,
    kAngle = 2074,
    kAngleSlider = 1016,
    kSecondAngle = 1062,
    kSecondAngleSlider = 1063,
    kNoiseSize = 1055,
    kNoiseSizeSlider = 1056,
    kNoiseDw = 1057,
    kNoiseDwSlider = 1058,
    kDotShape = 1054,
    kDotColour = 1059,
    kDrawMode = 1064,
    kAngleAlone = 1053,
    kOption = 1293,
    kPreviewCheck = 1435,
    kChildArea = 1060,
  };

  explicit CWPointToneCtrl(CWToneSettingCtrl *control);
  ~CWPointToneCtrl() override;
  int GetTemplateID() override { return 1018; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void UpdateControls();
  void UpdateEnable();
  int Validate(HWND owner);
  void RefreshAngleFields();
  // The shown kind child's size field: the image child's scale, the gradation child's repeat size.
  void RefreshSizeField(int kind);
  void ShowChild();
  CWToneChildCtrl *GetShownChild() const { return m_shown; }
  CWToneChildCtrl *GetChild(int i) const { return m_children[i]; }

 protected:
  void OnEditChanged(int id) override;
  void OnCommand(int id, int code) override;
  int EditOfSlider(int slider) const override;

 private:
  void DestroyChildren();

  CValueEdit m_line, m_angle, m_secondAngle, m_noiseSize, m_noiseDw;
  UCWFlatButton m_presets{UCWFB_ARROW};
  CWToneChildCtrl *m_children[4] = {};
  CWToneChildCtrl *m_shown = nullptr;
  const QVTone *m_filled = nullptr;
};

class CWPatternToneCtrl : public CWTonePaneBase {
 public:
  enum : int {
    kAngle = 1062,
    kAngleSlider = 1063,
    kScale = 1260,
    kScaleSlider = 1261,
    kRepeat = 1072,
    kPreviewCheck = 1435,
  };

  explicit CWPatternToneCtrl(CWToneSettingCtrl *control) : CWTonePaneBase(control) {}
  int GetTemplateID() override { return 1017; }
  void AttachControls() override;
  int DataToControls() override;

  void UpdateControls();
  void UpdateEnable();
  int Validate(HWND owner);
  void RefreshAngleFields();
  void RefreshSizeField();

 protected:
  void OnEditChanged(int id) override;
  void OnCommand(int id, int code) override;
  int EditOfSlider(int slider) const override;

 private:
  CValueEdit m_angle, m_scale;
};
