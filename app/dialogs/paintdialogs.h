// The dialogs that ask the colour a selection is painted with, by the layer's colour expression: black,
// white or transparent; a gray level; a colour with its opacity, or transparent; each with the current
// drawing colour as the other choice.
#pragma once

#include <cstdint>

#include "app/controls/colorchip.h"
#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/colorcontrols.h"
#include "app/dialogs/colorselectbutton.h"
#include "common/string/ucstring.h"

class CBaseControlWndObject;

struct SELECTPAINTDLG_VALUES {
  int32_t monoColour = 0;  // 0 black, 1 white, 2 transparent
  int32_t grayPercent = 100;
  uint32_t colour = 0xFF000000u;  // opacity in the top byte
  int32_t colourTransparent = 0;
  int32_t useDrawingColour = 0;
};

// What the three selection-paint dialogs share: the record they edit and the chip of the current drawing
// colour over item 2118, whose click arrives as the control's posted notification.
class CWSelectPaintBaseDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWSelectPaintBaseDlg();
  ~CWSelectPaintBaseDlg() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  SELECTPAINTDLG_VALUES m_values;
  CColorIcon *GetChip() const { return m_chip; }

 protected:
  // The colour shown by the chip: the current display colour, its low bytes cleared for gray layers.
  void PlaceChip(uint32_t colour);
  void CheckChip(int on);
  int ChipChecked() const;
  virtual void OnChip() = 0;
  virtual int OnCommand(int id, int code) = 0;

  CBaseControlWndObject *m_chipHost = nullptr;
  CColorIcon *m_chip = nullptr;
};

class CWPaintMonoColorControl {
 public:
  virtual ~CWPaintMonoColorControl() = default;

 protected:
  UCWFlatButton m_black, m_white, m_transparent;
};

class CWSelectPaintMonoDlg : public CWSelectPaintBaseDlg, public CWPaintMonoColorControl {
 public:
  CWSelectPaintMonoDlg(int blackAllowed, int whiteAllowed, int transparentAllowed);
  int GetTemplateID() override { return 1201; }
  int DataToControls() override;
  int ControlsToData() override;

 protected:
  void OnChip() override;
  int OnCommand(int id, int code) override;
  void CheckOnly(int id);

  int m_allowed[3];
};

class CWPaintGrayColorControl {
 public:
  virtual ~CWPaintGrayColorControl();

 protected:
  CWColorSliderCtrl *m_slider = nullptr;
  CValueEdit m_levelEdit;
  int32_t m_settingUp = 0;
};

class CWSelectPaintGrayDlg : public CWSelectPaintBaseDlg, public CWPaintGrayColorControl {
 public:
  CWSelectPaintGrayDlg() = default;
  int GetTemplateID() override { return 1202; }
  int DataToControls() override;
  int ControlsToData() override;
  CWColorSliderCtrl *GetSlider() const { return m_slider; }

 protected:
  void OnChip() override;
  int OnCommand(int id, int code) override;
};

class CWPaintFullColorControl {
 public:
  virtual ~CWPaintFullColorControl() = default;

 protected:
  CWColorSelectButton m_colourButton;
  CValueEdit m_opacityEdit;
  UCWFlatButton m_transparent{UCWFB_TOGGLE};
};

class CWSelectPaintColorDlg : public CWSelectPaintBaseDlg, public CWPaintFullColorControl {
 public:
  CWSelectPaintColorDlg() = default;
  int GetTemplateID() override { return 1203; }
  int DataToControls() override;
  int ControlsToData() override;

 protected:
  void OnChip() override;
  int OnCommand(int id, int code) override;
};

