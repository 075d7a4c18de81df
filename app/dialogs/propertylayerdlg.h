// The current layer's properties in the property palette, in a full and a compact form: each confirmed
// change goes at once to the layer view, which makes it one undo step.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/colorselectbutton.h"
#include "app/dialogs/propertydialogs.h"

class CPropertyLayerView;

class CWPropertyLayerDlg : public CPropertyOwnedDlg {
 public:
  // GetTemplateID chooses between these by m_full: a dialog built with full = 1 loads template
  // 884, one built with 0 loads 1015.
  enum : int { kFullTemplate = 884, kCompactTemplate = 1015 };
  enum : int {
    // These ids have to match both dialog templates, because the controls are looked up by id
    // alone.
    kKind = 1238,
    kName = 1013,
    kResolution = 1464,
    kBitDepth = 1465,
    kLock = 1174,
    kLayerizeRuler = 1476,
    kInvisibleRuler = 1497,
    kMaskArea = 1294,
    kViewMode = 1176,
    kOpacity = 1227,
    kOpacityButton = 1201,
    kMaskOpacity = 1199,
    kMaskOpacityButton = 1200,
    kThreshold = 1197,
    kThresholdButton = 1198,
    kColorize = 1091,
    kOwnColours = 1171,
    kMain = 1172,
    kSub = 1173,
    kMask = 1175,
    kPalette = 1208,
    kSwap = 1207,
    kMainLabel = 1218,
    kSubLabel = 1219,
    kSketch = 1452,
    kOutput = 1453,
    kTrace = 1433,
  };

  CWPropertyLayerDlg(CPropertyLayerView *view, int full);

  int GetTemplateID() override { return m_full ? kFullTemplate : kCompactTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int IsFull() const { return m_full; }
  // The property-usage bits the last refresh went by.
  uint32_t GetUsage() const { return m_usage; }
  // Takes the id of the number field, such as kOpacity, and not that of the button beside it. The
  // result is a reference, so an id without a slider cannot be reported to the caller.
  UCWPopupSlider &GetSlider(int editId);

 private:
  CPropertyLayerView *LayerView() const;
  void Clear();
  void ApplyName();
  void ApplyNumber(int editId, int value, int live);
  void OnSlider(WORD code, HWND slider);

  int32_t m_full;
  // Zero until a refresh has filled the controls.
  uint32_t m_usage = 0;
  UCWEdit m_name;
  UCWFlatButton m_lock{UCWFB_TOGGLE};
  // Opacity, mask opacity and threshold each have a field, a slider and a button. The three lists
  // keep the same order, with the swap button last and outside that scheme.
  UCWEdit m_opacity, m_maskOpacity, m_threshold;
  UCWPopupSlider m_opacitySlider, m_maskSlider, m_thresholdSlider;
  UCWFlatButton m_opacityButton, m_maskButton, m_thresholdButton, m_swap;
  CWColorSelectButton m_main, m_sub, m_mask, m_palette;
};
