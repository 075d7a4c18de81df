// Bitmap buttons that open a popup instead of acting on a click: the small arrow beside a number opens
// a popup slider, and a button of several image sets opens the list of them to pick another.
#pragma once

#include <cstdint>

#include "app/controls/bitmapbutton.h"
#include "app/controls/popupwindow.h"

class CPageViewScale;

class CSliderButton : public CBitmapButton {
 public:
  CSliderButton(uint16_t sliderStyle, uint32_t buttonFlags);
  ~CSliderButton() override;

  int IsAttached() const override { return CBaseControl::IsAttached(); }
  void OnHostDestroy() override;
  int OnClick() override;
  int OnLongPress() override;

  CPopupSlider *GetSlider() const { return m_slider; }

 protected:
  // 1 when the slider opened; a failure leaves no half-made window.
  int OpenSlider();

  CPopupSlider *m_slider = nullptr;
};

// The zoom slider button of the page views.
class CSliderScaleButton : public CSliderButton {
 public:
  CSliderScaleButton(uint16_t sliderStyle, uint32_t buttonFlags);
  void SetPageView(CPageViewScale *view);
  CPopupSliderScale *GetScaleSlider() const { return static_cast<CPopupSliderScale *>(m_slider); }
};

class CPopupListButton : public CBitmapButton {
 public:
  explicit CPopupListButton(uint32_t buttonFlags);
  ~CPopupListButton() override;

  int OnRButtonDown(POINT pt, int doubleClick) override;
  void Render() override;
  int OnLongPress() override;
  virtual void ShowPopup();

  CPopupList *GetList() const { return m_list; }

 protected:
  CPopupList *m_list = nullptr;
};
