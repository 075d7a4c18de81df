// The flood search's settings shared by the bucket and the magic wand (what it refers to, gaps, the
// colour tolerance), and the bucket's own opacity, transparency and growth. They write the block at once
// and tell nobody.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CFloodParam;

// The flood settings of a bucket or wand block; null for another block.
CFloodParam *FloodOf(CToolParam *param);

// Bits of a flood record's settings word: it carries frame reference, soaking into narrow areas.
enum : uint32_t { FLOOD_HAS_FRAME = 0x10, FLOOD_HAS_SOAK = 0x20 };

class CWFillReferToolDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kMultiLayer = 2576,
    kLayerType = 2180,
    kLayerTypeLabel = 2599,
    kNotDraft = 2138,
    kNotText = 2141,
    kVectorCenter = 2103,
    kCloseGapUse = 2176,
    kCloseGap = 2104,
    kSoak = 2634,
    kColorMargin = 1229,
    kUseFrame = 2177,
  };
  int GetTemplateID() override { return 1200; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CLengthValueEdit &GetCloseGapEdit() { return m_closeGap; }

 private:
  void ApplyMultiLayer(const CFloodParam &flood);

  CLengthValueEdit m_closeGap;
  CValueEdit m_colorMargin;
  UCWFlatButton m_soak{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
};

class CWBuckerToolDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kOpacity = 1227,
    kAntiAlias = 2079,
    kKeepAlpha = 2177,
    kExpandUse = 2178,
    kExpand = 1228,
    kContinuous = 2179,
    kExpandToDark = 2637,
    kDragFill = 2638,
  };
  int GetTemplateID() override { return 1125; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Opacity, anti-aliasing and transparency by the layer's depth; nothing without one.
  void UpdateLayerEnabling(QVLayer *layer);
  CValueEdit &GetOpacityEdit() { return m_opacity; }

 private:
  CValueEdit m_opacity;
  CLengthValueEdit m_expand;
  UCWFlatButton m_toDark{UCWFB_TOGGLE | UCWFB_IMAGELEFT}, m_dragFill{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
};
