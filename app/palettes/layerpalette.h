// The layer palette: a bar for the current layer (colours, opacity, new, folder, delete, lock, menu), one
// or two layer views split by a bar the user drags, and a line naming the current layer's kind. Layers
// dragged from its views onto the new, folder and delete buttons are copied, put into a new folder or
// deleted.
#pragma once

#include <cstdint>

#include "app/controls/menumap.h"
#include "app/controls/ucwedit.h"
#include "app/windows/dropserver.h"
#include "app/windows/palettewindow.h"
#include "common/bitmap/ucbitmap.h"
#include "common/geometry/ucpoint.h"
#include "common/string/ucstring.h"

class CLayerView;
class QVLayer;

class CLayerMenuMap : public CMenuMap {
 public:
  CLayerMenuMap();
  ~CLayerMenuMap() override;
};

class CLayerPalette : public CPaletteWindow, public CDropServer {
 public:
  enum : int {
    kColorize = 1000,
    kOpacityEdit = 1001,
    kOpacitySlider = 1002,
    kNew = 1003,
    kFolder = 1004,
    kDelete = 1006,
    kLock = 1007,
    kMenu = 1008,
    kGrip = 1009,
  };
  static constexpr int kBarHeight = 22, kSplitter = 6;

  CLayerPalette();
  ~CLayerPalette() override;
  CLayerPalette(const CLayerPalette &) = delete;
  CLayerPalette &operator=(const CLayerPalette &) = delete;

  SIZE GetPreferredSize() const override { return SIZE{220, 300}; }
  int GetCommandState(int id) override;
  int DoCommand(int id) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  void ResetControls() override;
  void Update(int hint, void *param) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  // Only the button bar takes drops: over its own views the dragging view shows its own marks.
  int GetDropRect(RECT *rect) override;
  int DragOver(int kind, int phase, UCPoint point, void *data, void *source) override;
  int Drop(int kind, UCPoint point, void *data, void *source) override;

  void UpdateControls();
  void DrawInfoLine();
  void Relayout();
  // The text of the information line for the layer.
  static UCString InfoText(QVLayer *layer);
  // Splitter rows in client coordinates.
  RECT SplitterRect() const;
  RECT InfoRect() const;
  CLayerView *GetUpperView() const;
  CLayerView *GetLowerView() const;
  int GetBorder() const { return m_border; }
  int IsAttachTop() const { return m_attachTop; }
  int IsAttachBottom() const { return m_attachBottom; }
  UCWEdit &GetOpacityEdit() { return m_opacityEdit; }
  const UCBitmap &GetInfoImage() const { return m_info; }
  // The splitter drag as the mouse moves it: the new top for the splitter's top edge.
  void MoveSplitter(int top);

 protected:
  void OnPaint() override;
  void OnSizing(SIZE &client, int edge) override;
  void OnSize(int width, int height) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  int OnLButtonUp(POINT pt) override;
  void OnMouseMove(POINT pt) override;
  void OnShowWindow(int show) override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;

  void OpacitySlider(int code, int position);
  // The button of the three drop targets under the screen point, 0 for none.
  int DropButtonAt(UCPoint screen) const;

  int32_t m_border = 0;
  int32_t m_attachTop = 1;
  int32_t m_attachBottom = 0;
  UCBitmap m_info;
  UCPoint m_dragStart;
  int32_t m_dragBorder = 0;
  int32_t m_dragging = 0;
  UCWEdit m_opacityEdit;
  HWND m_grip = nullptr;
  // The opacities in percent when a slider drag began; -1 when none is under way.
  int32_t m_slideOpacity = -1;
  int32_t m_slideMaskOpacity = -1;
};
