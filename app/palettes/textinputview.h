// The character table of the text input palette: the characters of a font in 26-pixel cells from code
// 32 upward, scrolled by rows through the 16-bit code space, each cell's codes in its tool tip. A click
// chooses a cell (code 1 to the palette); scrolling into another range tells the palette (code 2).
#pragma once

#include <cstdint>

#include "app/controls/tooltipctrl.h"
#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/string/ucstring.h"

inline constexpr int TEXTINPUT_CELL = 26;
inline constexpr int TEXTINPUT_RANGE_COUNT = 66;
inline constexpr int TEXTINPUT_VIEW_ID = 1002;
inline constexpr const char *TEXTINPUT_EXP_FONT = "Quillvessel-EXP";

struct TEXTINPUT_RANGE {
  uint16_t first, last;
};
// Entry 0 and 56 both cover the private-use codes; entries 1-65 rise in code order.
extern const TEXTINPUT_RANGE kTextInputRanges[TEXTINPUT_RANGE_COUNT];

class UCWFontList;
// The face of entry 0's private-use glyphs: the program's symbol font, else the antique text face; none
// when neither is installed.
const char *TextInputSymbolFont(const UCWFontList *fonts);

class CTextInputView : public CBaseWindow {
 public:
  enum : uint32_t { kRowUp = 0x8, kRowDown = 0x4, kFirst = 0x10, kLast = 0x20, kRelative = 0x2, kRender = 0x10000 };

  CTextInputView() = default;
  ~CTextInputView() override;

  void ResetControls() override;
  void SelectRange(int index);
  void SetFontName(const char *name);
  UCString GetFontName() const { return m_fontName; }
  int GetRangeIndex() const { return m_rangeIndex; }
  uint16_t GetSelectedCode() const { return m_selected; }
  int GetTopRow() const { return m_topRow; }
  int GetColumns() const;
  int GetRows() const;
  // The code of the first cell.
  uint16_t FirstCode() const { return static_cast<uint16_t>(GetColumns() * m_topRow + 32); }
  void ScrollTo(int value, uint32_t flags);
  // The cell's code under a client point, -1 for none.
  int CodeAt(POINT pt) const;
  // The tip of the cell n (1 the first shown); empty past 0xFFFF.
  UCString TipText(int n) const;
  const UCBitmap &GetCellImage() const { return m_cells; }
  UCWToolTipCtrl &GetToolTip() { return m_tip; }

 protected:
  // A child clipping its siblings and children; without a rectangle the system's default place.
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void OnPaint() override;
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  void Render();
  void ResetScrollBar();
  void ResetToolTips();
  RECT GridRect() const;
  void CreateViewFont();

  UCBitmap m_cells;
  HFONT m_font = nullptr;
  UCString m_fontName{"MS UI Gothic"};
  UCWToolTipCtrl m_tip;
  int m_toolCount = 0;  // tools 1..m_toolCount are the cells
  int32_t m_topRow = 0;
  int32_t m_anchor = 32;  // the code the top row was scrolled or set to
  int32_t m_rangeIndex = 0;
  uint16_t m_selected = 0xFFFF;
  HWND m_bar = nullptr;
};

class CTextInputViewObject : public CTextInputView {
 public:
  void GetWndClassName(UCString &name) override { name = "CTextInputView"; }
};
