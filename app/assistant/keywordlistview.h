// The search tabs' keywords as a grid of toggle cells, three to a row and 20 pixels high, with a
// vertical scroll bar when the rows do not fit. A plain click keeps one keyword on, Shift adds to them;
// the parent hears each switch (code 1) and each click on an action cell (code 2).
#pragma once

#include <cstdint>

#include "app/windows/basewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class UCGdi;

inline constexpr int KEYWORDLIST_ROW_HEIGHT = 20;
inline constexpr int KEYWORDLIST_SCROLLBAR_ID = 1000;
inline constexpr int KEYWORDLIST_NOTIFY_SWITCHED = 1, KEYWORDLIST_NOTIFY_ACTION = 2;

// What the parent is sent with WM_NOTIFY, the code also in wParam.
struct KEYWORDLISTNOTIFY {
  HWND window;
  int32_t id;
  int32_t code;
  int32_t index;
};

class CKeywordListView : public CBaseWindow {
 public:
  struct ITEM {
    enum : uint16_t { kAction = 0x1, kExclusive = 0x2 };
    UCString text;
    int32_t state = 0;
    uint16_t flags = 0;
  };

  CKeywordListView() = default;
  ~CKeywordListView() override;

  void AddItem(const char *text);
  void AddItemFromResource(UINT stringId);
  void DeleteAllItems();
  // 1 when the state changed.
  int SetItemState(int index, int state, int refresh);
  UCString GetItemText(int index) const;
  int GetItemCount() const { return m_items.GetSize(); }
  ITEM *GetItem(int index) const { return m_items.GetAt(index); }
  virtual void Refresh();

  int32_t m_columns = 3;
  int GetHoverIndex() const { return m_hover; }
  int GetPressedIndex() const { return m_pressed; }
  int GetFirstRow() const { return m_firstRow; }
  int HitTest(POINT pt) const;
  RECT GetItemsRect() const;
  int GetVisibleRowCount() const;
  int ScrollBy(int rows);

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  void ResetControls() override;
  void OnPaint() override;
  void OnSize(int width, int height) override;
  void OnScroll(int id, int delta, int kind) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;

 public:
  int OnMouseWheel(POINT pt, int notches, int control, int shift, int alt, int vertical) override;

 private:
  int GetTotalRowCount() const;
  void UpdateScrollBar();
  void RenderItems();
  void DrawItem(UCGdi &gdi, const RECT &cell, const char *text, int pressed, int hover, int state);
  int Blit(HDC dc, const RECT *update);
  void NotifyParent(int code, int index);
  HWND ScrollBar() const;

  UCBitmap m_offscreen;
  UCTArray<ITEM *> m_items;
  int32_t m_hover = -1;
  int32_t m_pressed = -1;
  int32_t m_firstRow = 0;
};

// The window the search tabs make.
class CKeywordListViewObject final : public CKeywordListView {
 public:
  void GetWndClassName(UCString &name) override { name = "CKeywordListView"; }
};
