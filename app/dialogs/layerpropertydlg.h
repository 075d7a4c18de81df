// The dialog that edits one layer preset of the preferences: name, resolution, bit count, opacity,
// colours, mask, lock, rulers, tracing and printability, each group enabled by the properties the kind
// uses.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/colorselectbutton.h"
#include "core/layers/qvlayerproperty.h"

// The properties a kind uses.
enum : uint32_t {
  LAYERPROP_NAME = 0x1,
  LAYERPROP_RESOLUTION = 0x2,
  LAYERPROP_LOCK = 0x4,
  LAYERPROP_BITCOUNT = 0x8,
  LAYERPROP_COLORIZE = 0x10,
  LAYERPROP_MAIN = 0x20,
  LAYERPROP_SUB = 0x40,
  LAYERPROP_MASK = 0x80,
  LAYERPROP_PRINTABILITY = 0x200,
  LAYERPROP_RULERS = 0x400,
  LAYERPROP_TRACE = 0x1000,
  LAYERPROP_OPACITY = 0x2000,
};

class CWLayerPropertyDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWLayerPropertyDlg(double pageResolution, uint32_t properties);
  int GetTemplateID() override { return 466; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  uint32_t GetProperties() const { return m_properties; }

  int m_kind = 0;
  _LAYER_PROP m_prop;

 private:
  void OnBitCount();
  void OnTraceType();
  void EnableMask(int on);
  void Relabel(int bits);

  double m_pageResolution;
  uint32_t m_properties;
  uint32_t m_startPrintability = 0;
  CValueEdit m_opacityEdit;
  UCWEdit m_maskOpacityEdit, m_thresholdEdit;
  UCWPopupSlider m_maskSlider, m_thresholdSlider;
  UCWFlatButton m_maskSliderButton, m_thresholdSliderButton, m_swap, m_lock{UCWFB_TOGGLE};
  CWColorSelectButton m_main, m_sub, m_mask, m_palette;
};
