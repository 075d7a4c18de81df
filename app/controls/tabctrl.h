// The windowless tab strip of palettes and panes: trapezoid tabs overlapping by 8 pixels, running from
// the left or the right edge, shrunk when they do not fit (a tool hint names each tab that lost more than
// 6 pixels), with an optional arrow button at the left end and a close button on the selected tab. The
// owner may refuse a change of selection.
#pragma once

#include <cstdint>
#include <functional>

#include "app/controls/basecontrol.h"
#include "common/bitmap/ucbitmap.h"
#include "common/memory/uctarray.h"
#include "common/window/ucrgn.h"

enum : uint32_t { TABCTRL_LEFT = 0x1, TABCTRL_ARROW = 0x2, TABCTRL_KEEP_SELECTED = 0x4 };

// The notification record of the strip: the owner may set veto after code 2.
struct TABCTRLNOTIFY : CONTROLNOTIFYRESULT {
  int32_t extra;
};

class CTabCtrl : public CBaseControl {
 public:
  struct TABINFO {
    UCRgn region;
    UCString text;
    int32_t left = 0, right = 0;
    int32_t textEdge = 0;
    UCRect closeRect;
    int32_t enabled = 1;
    int32_t hasClose = 0;
    uint32_t data = 0;
    int32_t toolId = 0;
    int32_t compressed = 0;
  };
  enum : int { HIT_TAB = 1, HIT_CLOSE = 2, HIT_ARROW = 4 };

  explicit CTabCtrl(uint32_t style);
  ~CTabCtrl() override;

  void AddTab(const char *text, uint32_t data);
  void InsertTab(const char *text, int index, uint32_t data);
  void AddTabFromResource(UINT id, uint32_t data);
  void SetTabText(int index, const char *text);
  void EnableTab(int index, int enabled);
  void SetTabClose(int index, int hasClose);
  void RemoveTab(int index);
  void DeleteAllTabs();
  int GetTabCount() const { return m_tabs.GetSize(); }
  const TABINFO &GetTab(int index) const { return *m_tabs[index]; }
  int GetCurSel() const { return m_selected; }
  void SetCurSel(int index, int notify);
  uint32_t GetTabStyle() const { return m_tabStyle; }
  void SetTabStyle(uint32_t style, int redraw);
  void ModifyTabStyle(uint32_t clear, uint32_t set, int redraw) { SetTabStyle((m_tabStyle & ~clear) | set, redraw); }
  void SetArrowDirection(int right, int redraw);
  int GetArrowDirection() const { return m_arrowRight; }
  void EnableToolTips(int on);

  int CalcWidth() { return Layout(0); }
  int CalcCompressedWidth() { return Layout(1); }
  int CalcNaturalWidth() { return Layout(2); }

  // Strip coordinates; the bits HIT_* with the tab's index in index.
  int HitTest(POINT pt, int *index) const;
  // The arrow button's rectangle in strip coordinates.
  UCRect GetArrowRect() const;

  void Draw(UCGdi *gdi, const RECT *clip) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  void Update() override;

 private:
  // Lays the tabs out (0 fit, 1 all compressed, 2 natural); answers the width they need.
  int Layout(int mode);
  // Moves every tab by shift pixels.
  void ShiftTabs(int shift);
  int NaturalCaption(const TABINFO &tab) const;
  // Places a tab by its leading edge (left for left-aligned strips, right otherwise) with a caption width.
  void Measure(TABINFO &tab, int edge, int caption);
  void Chain(const int *captions);
  void UpdateToolHints();
  void RemoveToolHints();
  void Render();
  void DrawTab(UCGdi *gdi, int index);
  void DrawClose(UCGdi *gdi, const UCRect &r, COLORREF back, int pressed, int hot, int enabled);
  void DrawArrowButton(UCGdi *gdi, int pressed);
  // Tracks the button until it is released; answers whether the cursor was inside at the end.
  bool Track(const std::function<bool(POINT)> &inside, const std::function<void(bool)> &show);
  int Notify(int code, int value, int veto, int extra);
  POINT ToStrip(POINT pt) const { return POINT{pt.x - m_rect.left, pt.y - m_rect.top}; }

  UCBitmap m_image;
  int32_t m_selected = 0;
  int32_t m_pressedTab = -1;
  uint32_t m_tabStyle;
  UCTArray<TABINFO *> m_tabs;
  int32_t m_slant = 14;
  int32_t m_toolTips = 0;
  int32_t m_arrowRight = 0;
  int32_t m_arrowHot = 0;
  int32_t m_closeHot = -1;
  int32_t m_closePressed = 0;
  int32_t m_arrowPressed = 0;
};
