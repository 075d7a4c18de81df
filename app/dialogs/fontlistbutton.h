// The font button of the text palettes: a flat button that shows a font name (red when that font is not
// installed) and opens the font list popup under itself, every face drawn with a sample text; a font
// chosen there reaches the button's parent as WM_COMMAND with notification 0x1000.
#pragma once

#include <string>

#include "app/controls/flatbutton.h"
#include "app/controls/fontlistctrl.h"
#include "app/palettes/listpopup.h"
#include "common/string/ucstring.h"

class CWFontListPopup : public CWViewListPopupT<CFontListCtrl> {
 public:
  CWFontListPopup();
  void GetWndClassName(UCString &name) override { name = "CWFontListPopup"; }
  void GetDefaultSize(SIZE &size) override { size = SIZE{161, 200}; }
  void GetMinSize(SIZE &size) override { size = SIZE{161, 200}; }

 protected:
  // The selection is read when the window goes, however it went.
  int TakeChoice(int) override { return 1; }
  void ForgetChoice() override {}
};

// What the font popups remember between openings for the whole run.
struct FONTLISTPOPUP_SETTINGS {
  int viewMode = 2;
  int sortMode = 1;
  SIZE size{300, 200};
};
FONTLISTPOPUP_SETTINGS &FontListPopupSettings();

class CWFontListButton : public UCWFlatButton {
 public:
  static constexpr WORD kNotifyChosen = 0x1000;
  explicit CWFontListButton(uint32_t style) : UCWFlatButton(style) {}
  ~CWFontListButton() override;

  void SetFontName(const char *name);
  const UCString &GetFontName() const { return m_fontName; }
  int IsFontInstalled() const;
  // Opens the popup under the button, centred, the shown font selected; an empty sample takes the
  // program's own.
  void CreatePopup(const std::u16string &sample = std::u16string());
  CWFontListPopup *GetPopup() const { return m_popup; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void OnPopupClosed();

  UCString m_fontName;
  CWFontListPopup *m_popup = nullptr;
};

// 1 when the catalogue of the running program holds a face of exactly this name.
int IsFontInstalled(const char *name);
