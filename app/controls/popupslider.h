// The small vertical slider that pops up beside the pointer to change a number, usually the value of a
// numeric edit. Clicked open it stays until it loses the focus; pressed and held open it follows the
// held mouse and closes on release.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/popupkeys.h"
#include "app/controls/ucwwindowimpl.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"

class UCWEdit;

// Codes of UCW_POPUPSLIDER_NOTIFY, in the high word of wParam.
enum : WORD {
  UCWPS_OPENING = 0x0001,
  UCWPS_CHANGED = 0x0002,
  UCWPS_DESTROYING = 0x0004,
  UCWPS_ENDED = 0x0010,
  UCWPS_LINEUP = 0x0100,
  UCWPS_LINEDOWN = 0x0200,
  UCWPS_PAGEUP = 0x0400,
  UCWPS_PAGEDOWN = 0x0800,
};
enum : uint16_t { UCWPS_STYLE_BUTTONS = 2, UCWPS_STYLE_FORWARD = 8 };

// Steps shared with the windowless sliders: the next multiple of the page step above or below the
// position, for negative positions too.
int ucwPageStepUp(int position, int page);
int ucwPageStepDown(int position, int page);
// The position of a point on a vertical track whose top is the maximum; product first.
int ucwTrackPosition(int minimum, int maximum, int y, int bottom, int length);

class UCWPopupSlider : public UCWWindowImplT<UCWindow> {
 public:
  UCWPopupSlider();
  ~UCWPopupSlider() override;

  void GetWndClassName(UCString &name) override { name = "UCWPOPUPSLIDER"; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  void SetRange(int maximum, int minimum, int position);
  void AttachEdit(UCWEdit *edit, int decimals);
  int GetPos() const { return m_position; }
  int SetPos(int position);
  double GetValue() const;
  void SetValue(double value);
  uint16_t ModifyStyle(uint16_t remove, uint16_t add, int redraw);
  int Show(HWND owner, int dragMode);

  int GetMinimum() const { return m_minimum; }
  int GetMaximum() const { return m_maximum; }
  int GetDecimals() const { return m_decimals; }
  UCWEdit *GetEdit() const { return m_edit; }
  UCWFlatButton &GetArrowButton(int id) { return m_arrows[id - 100]; }
  int IsDragging() const { return m_dragging; }
  int IsDragMode() const { return m_dragMode; }
  int IsOpen() const { return m_hWnd && IsWindow(m_hWnd) ? 1 : 0; }

  static HBITMAP MakeArrowBitmap(int id);

  int m_pageStep = 10;
  int m_lineStep = 1;

 protected:
  int OnCreate();
  void Render();
  int ChangePos(int position);
  void TrackPoint(POINT pt);
  void Notify(WORD code);
  void Step(int id);
  int IsDecimalEdit() const;
  double Scale() const;

  UCBitmap m_image;
  CPopupKeys m_keys;
  UCWEdit *m_edit = nullptr;
  HWND m_owner = nullptr;
  int32_t m_maximum = 0, m_minimum = 0, m_position = 0;
  int32_t m_decimals = 0;
  UCPoint m_press;
  int32_t m_dragMode = 0;
  int32_t m_dragging = 0;
  int32_t m_open = 0;
  uint16_t m_style = UCWPS_STYLE_BUTTONS;
  // In the order of their ids 100-103: line up, line down, page up, page down.
  UCWFlatButton m_arrows[4];
};
