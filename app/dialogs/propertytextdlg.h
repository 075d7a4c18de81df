// The text dialog in its least form: the edited text in an edit field, and the text input palette whose
// chosen characters go into it. The text is kept as UTF-16; the edit shows its multibyte form.
#pragma once

#include <cstdint>
#include <string>

#include "app/palettes/textinputpalette.h"
#include "platform/win/windows.h"

class CWPropertyTextDlg : public CTextInsertTarget {
 public:
  static constexpr int kMaxCharacters = 2047;
  enum : int { kEditId = 1000 };

  CWPropertyTextDlg() = default;
  ~CWPropertyTextDlg();
  CWPropertyTextDlg(const CWPropertyTextDlg &) = delete;
  CWPropertyTextDlg &operator=(const CWPropertyTextDlg &) = delete;

  // The dialog window in the parent and the text input palette owned by the main window, placed where
  // it was last or at the bottom right of the document area, hidden; 0 when a window could not be made.
  int Create(HWND parent, const RECT &rect);
  void Destroy();
  // Adds the character at the text's end; 0 when placed, 1 when the text is full.
  int InsertCharacter(uint16_t code, const char *fontName) override;
  void ShowTextInput(int show);

  HWND GetHandle() const { return m_hWnd; }
  HWND GetEdit() const { return m_edit; }
  CTextInputPalette *GetTextInputPalette() const { return m_palette; }
  const std::u16string &GetText() const { return m_text; }
  const UCString &GetLastFontName() const { return m_lastFont; }

 private:
  void ShowText();

  HWND m_hWnd = nullptr;
  HWND m_edit = nullptr;
  CTextInputPalette *m_palette = nullptr;
  std::u16string m_text;
  UCString m_lastFont;
};
