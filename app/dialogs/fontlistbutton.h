// The font button of the text palettes: a flat button that shows a font name (red when that font is not
// installed) and opens the font list under itself; a chosen font reaches the button's parent as
// WM_COMMAND with notification 0x1000.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/fontlistctrl.h"
#include "app/controls/popupwindow.h"
#include "app/controls/thumbnaillist.h"
#include "common/string/ucstring.h"

class CWFontListButton;

class CFontListPopup : public CPopupWindow {
 public:
  explicit CFontListPopup(CWFontListButton &button) : m_button(button) {}
  void GetWndClassName(UCString &name) override { name = "CFontListPopup"; }
  void ResetControls() override;
  CWThumbnailListCtrl<CFontListCtrl> &GetList() { return m_list; }
  // The font the person picked: to the button, and the popup goes.
  void Choose();

 protected:
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  CWFontListButton &m_button;
  CWThumbnailListCtrl<CFontListCtrl> m_list;
};

class CWFontListButton : public UCWFlatButton {
 public:
  static constexpr WORD kNotifyChosen = 0x1000;
  explicit CWFontListButton(uint32_t style) : UCWFlatButton(style), m_popup(*this) {}

  void SetFontName(const char *name);
  const UCString &GetFontName() const { return m_fontName; }
  // Opens the list under the button, the shown font chosen in it.
  void CreatePopup();
  CFontListPopup &GetPopup() { return m_popup; }

 private:
  UCString m_fontName;
  CFontListPopup m_popup;
};

// 1 when the catalogue of the running program holds a face of exactly this name.
int IsFontInstalled(const char *name);
