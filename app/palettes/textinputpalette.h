// The text input palette: a list of character ranges, a font button and the character table; a clicked
// character goes into the text being edited, in the table's font.
#pragma once

#include <cstdint>

#include "common/window/ucwcombobox.h"
#include "app/dialogs/fontlistbutton.h"
#include "app/palettes/textinputview.h"
#include "app/windows/palettewindow.h"

// What takes the chosen characters: the edited text of the text dialog.
class CTextInsertTarget {
 public:
  // 0 when placed; otherwise the target's error.
  virtual int InsertCharacter(uint16_t code, const char *fontName) = 0;

 protected:
  ~CTextInsertTarget() = default;
};

class CTextInputPalette : public CPaletteWindow {
 public:
  enum : int { kRangeList = 1000, kFontButton = 1001 };
  static constexpr int kDefaultRange = 47;

  CTextInputPalette();
  ~CTextInputPalette() override;
  CTextInputPalette(const CTextInputPalette &) = delete;
  CTextInputPalette &operator=(const CTextInputPalette &) = delete;

  SIZE GetPreferredSize() const override { return FullSize(); }
  static SIZE FullSize();
  void ResetControls() override;
  void SetInsertTarget(CTextInsertTarget *target) { m_target = target; }
  CTextInputViewObject *GetView() const { return m_view; }
  UCWComboBox &GetRangeList() { return m_ranges; }
  CWFontListButton &GetFontButton() { return m_fontButton; }
  int GetStoredRange() const { return m_rangeIndex; }
  const UCString &GetStoredFontName() const { return m_fontName; }

 protected:
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  void OnRangeChosen(int index);
  void UseFont(const char *name);

  UCWComboBox m_ranges;
  CWFontListButton m_fontButton{0x10000000};
  UCString m_fontName{"MS UI Gothic"};
  CTextInsertTarget *m_target = nullptr;
  CTextInputViewObject *m_view = nullptr;
  int32_t m_rangeIndex = kDefaultRange;
  int32_t m_sized = 0;
};
