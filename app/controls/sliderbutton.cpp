#include "app/controls/sliderbutton.h"

#include "common/base/ucexception.h"

namespace {

// Errors while a popup opens stay here: the half-made window goes.
int openPopup(CPopupWindow *popup, CBaseControl *owner) {
  try {
    popup->Popup(owner, SW_SHOW);
    return 1;
  } catch (const UCException &) {
    popup->Close();
    return 0;
  }
}

}  // namespace

CSliderButton::CSliderButton(uint16_t sliderStyle, uint32_t buttonFlags) : CBitmapButton(buttonFlags) {
  constexpr uint32_t kNoClickFlags = 0x1 | BB_TOGGLE | BB_MARKER;
  if (buttonFlags & kNoClickFlags) {
    SetButtonFlags(buttonFlags & ~kNoClickFlags);
    Update();
  }
  m_slider = new CPopupSliderObject;
  m_slider->SetStyle(sliderStyle, 1);
}

CSliderButton::~CSliderButton() { delete m_slider; }

void CSliderButton::OnHostDestroy() {
  if (m_slider) m_slider->Close();
}

int CSliderButton::OpenSlider() { return openPopup(m_slider, this); }

int CSliderButton::OnClick() {
  OpenSlider();
  return 0;
}

int CSliderButton::OnLongPress() {
  if (m_slider->GetStyle() & POPUPSLIDER_COMPACT) return 0;
  m_slider->ModifyStyle(0, POPUPSLIDER_DRAG, 1);
  OpenSlider();
  return 1;
}

CSliderScaleButton::CSliderScaleButton(uint16_t sliderStyle, uint32_t buttonFlags)
    : CSliderButton(sliderStyle, buttonFlags) {
  const uint16_t style = m_slider->GetStyle();
  delete m_slider;
  m_slider = new CPopupSliderScaleObject;
  m_slider->SetStyle(style, 1);
}

void CSliderScaleButton::SetPageView(CPageViewScale *view) { GetScaleSlider()->SetPageView(view); }

CPopupListButton::CPopupListButton(uint32_t buttonFlags) : CBitmapButton(buttonFlags) {
  constexpr uint32_t kNoClickFlags = 0x1 | BB_TOGGLE;
  if (buttonFlags & kNoClickFlags) {
    SetButtonFlags(buttonFlags & ~kNoClickFlags);
    Update();
  }
  m_list = new CPopupListObject;
}

CPopupListButton::~CPopupListButton() { delete m_list; }

int CPopupListButton::OnRButtonDown(POINT, int) {
  ShowPopup();
  return 1;
}

void CPopupListButton::Render() {
  if (GetResourceCount() >= 2)
    m_flags |= BB_MARKER;
  else
    m_flags &= ~BB_MARKER;
  CBitmapButton::Render();
}

int CPopupListButton::OnLongPress() {
  if (GetResourceCount() == 1) return 0;
  ShowPopup();
  return 1;
}

void CPopupListButton::ShowPopup() {
  // An empty list has nothing to offer either.
  if (GetResourceCount() < 2) return;
  openPopup(m_list, this);
}
