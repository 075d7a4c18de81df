// A windowless chooser of one string out of a list: a box with a drop arrow that opens a menu of all the
// strings, and, unless the box style says otherwise, a step arrow at each end that wraps around. The
// owner is asked before every change (code 2, a non-zero result refuses) and told after it (code 1).
#pragma once

#include <cstdint>

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"

enum : uint32_t { DROPDOWN_NO_ARROWS = 0x1 };

class CDropDownBox : public CBaseControl {
 public:
  explicit CDropDownBox(uint32_t style);
  ~CDropDownBox() override;

  void AddString(const char *text);
  void AddStringFromResource(UINT id, UINT index);
  void ResetContent();
  int GetCount() const { return m_items.GetSize(); }
  const UCString &GetString(int index) const { return *m_items[index]; }
  int GetCurSel() const { return m_current; }
  void SetCurSel(int index, int redraw);
  void SetBoxStyle(uint32_t style, int redraw);
  uint32_t GetBoxStyle() const { return m_boxStyle; }
  const UCRect &GetBoxRect() const { return m_box; }
  const UCRect &GetLeftArrowRect() const { return m_left; }
  const UCRect &GetRightArrowRect() const { return m_right; }
  int GetHotPart() const { return m_hot; }

  using CBaseControl::SetRect;
  int SetRect(const RECT &rect, int redraw) override;
  void Create(CBaseWindow *owner, int id, const RECT &rect) override;
  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  void Update() override;

  // -1 none, 0 left arrow, 1 right arrow, 2 box.
  int HitTest(POINT pt) const;

 protected:
  void Layout();
  void Paint();
  static void DrawArrow(UCGdi *gdi, const RECT &rect, int direction, int pressed, int enabled);

 private:
  // Asks the owner; true when the change may go ahead.
  bool Query();
  void Repaint();
  // Whether the current index names a string.
  bool HasCurrent() const { return m_current >= 0 && m_current < m_items.GetSize(); }

  UCBitmap m_cache;
  int32_t m_current = 0;
  UCTArray<UCString *> m_items;
  UCRect m_left;
  UCRect m_right;
  UCRect m_box;
  int32_t m_pressed = 0;
  int32_t m_hot = -1;
  uint32_t m_boxStyle = 0;
};
