// The colour grid that drops below a colour button: 48 cells and a button for the full colour dialog.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/tooltipctrl.h"
#include "app/controls/ucwwindowimpl.h"

class UCWColorPicker : public UCWWindowImplT<UCWindow> {
 public:
  struct CELL {
    int32_t kind;
    COLORREF colour;
  };
  static constexpr int kOtherColors = 1000;

  // 0 for a default: 8 columns and 6 rows of the standard colours.
  UCWColorPicker(uint16_t style, int columns, int rows);
  ~UCWColorPicker() override;

  void GetWndClassName(UCString &name) override { name = "UCWCOLORPICKER"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;
  virtual int ChooseColor(HWND owner, COLORREF &colour);

  SIZE GetWindowSize() const;
  int Popup(UCWFlatButton *owner);
  int HitTest(POINT pt) const;
  RECT GetCellRect(int index) const;
  RECT GetOtherColorsRect() const;
  int GetCount() const { return m_count; }
  COLORREF GetCellColor(int index) const { return m_cells[index].colour; }
  int GetHotIndex() const { return m_hot; }
  int IsDialogOpen() const { return m_dialogOpen; }
  // The tip of a cell by tool id (index + 1); empty outside 1 to the count.
  void GetCellTip(UINT id, char *text, int size) const;
  // "Other colors..." in the system's language.
  static const char *OtherColorsText();

 protected:
  void Paint(HDC dc);
  void OnLButtonDown(POINT pt);
  void DrawHotFrame(HDC dc, const RECT &r, int pressed);

  int32_t m_cellWidth = 18, m_cellHeight = 18;
  uint16_t m_style;
  int32_t m_pressed = 0;
  int32_t m_hot = -1;
  UCWToolTipCtrl m_toolTip;
  HFONT m_font = nullptr;
  UCWFlatButton *m_owner = nullptr;
  int32_t m_dialogOpen = 0;
  CELL *m_cells = nullptr;
  int32_t m_columns, m_rows, m_count;
};
