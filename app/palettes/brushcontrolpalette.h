// The brush control popup and the small buttons beside the pen-driven values of the tool option panes.
// One popup serves every button: a press opens it in tab mode with a view per value the current tool
// parameter offers, the button's own selected; a second press of any button, a new parameter, its close
// box or the end of a button closes it.
#pragma once

#include <cstdint>

#include "app/controls/bitmapbutton.h"
#include "app/palettes/panecontainerpopup.h"
#include "app/tools/brushcurve.h"
#include "common/memory/uctarray.h"

class CToolParam;
class CBrushGeneralParam;
class CBrushShapeParam;
class CBrushStrokeParam;
class CBrushColorParam;
class CBrushAirbrushParam;
class CWBrushControlViewBase;
struct CURVE_POINTS;

// The eight values a button can stand for, in table order.
enum : int {
  BRUSHCONTROL_SIZE,
  BRUSHCONTROL_OPACITY,
  BRUSHCONTROL_HARDNESS,
  BRUSHCONTROL_INTERVAL,
  BRUSHCONTROL_HEADRATE,
  BRUSHCONTROL_ORIENTATION,
  BRUSHCONTROL_SPRAY,
  BRUSHCONTROL_DENSITY,
  BRUSHCONTROL_KIND_COUNT
};
uint32_t BrushControlKindCode(int index);

// The blocks of a tool parameter that the popup edits; found for raster brushes (all five) and pens
// (general, shape and colour); false for any other parameter.
struct BRUSHCONTROLBLOCKS {
  CBrushGeneralParam *general = nullptr;
  CBrushShapeParam *shape = nullptr;
  CBrushStrokeParam *stroke = nullptr;
  CBrushColorParam *color = nullptr;
  CBrushAirbrushParam *airbrush = nullptr;
  CURVE_POINTS *pressure = nullptr;
  CURVE_POINTS *tilt = nullptr;
};
bool FindBrushControlBlocks(CToolParam *param, BRUSHCONTROLBLOCKS &out);
// The response curve of a kind in the blocks, when its block is there and offers it.
CBrushControlParam *GetBrushControlCurve(const BRUSHCONTROLBLOCKS &blocks, int index);

class CBrushControlPalette : public CPaneContainerPopup {
 public:
  CBrushControlPalette();
  ~CBrushControlPalette() override;

  void ResetControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Each opening builds the views again from the parameter as it is then.
  void RebuildPanes();

  void SetToolParam(CToolParam *param) { m_param = param; }
  CToolParam *GetToolParam() const { return m_param; }
  void SetKinds(const UCTArray<uint32_t> &kinds) { m_kinds = kinds; }
  const UCTArray<uint32_t> &GetKinds() const { return m_kinds; }

 protected:
  CWBrushControlViewBase *CreateView(uint32_t kind);

  UCTArray<uint32_t> m_kinds;
  CToolParam *m_param = nullptr;
  BRUSHCONTROLBLOCKS m_blocks;
};

class CBrushControlPaletteObject : public CBrushControlPalette {
 public:
  void GetWndClassName(UCString &name) override { name = "CBrushControlPalette"; }

 protected:
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
};

class CBrushControlButton : public CBitmapButton {
 public:
  explicit CBrushControlButton(uint32_t flags = 0x10000020u);
  ~CBrushControlButton() override;

  void Create(CBaseWindow *owner, int id, const RECT &rect) override;
  int OnLButtonDown(POINT pt, int doubleClick) override;
  void OnMouseMove(POINT pt) override;
  void OnMouseLeave() override;
  int OnClick() override;
  int OnLongPress() override;

  void SetKindIndex(int index) { m_kindIndex = index; }
  int GetKindIndex() const { return m_kindIndex; }
  int GetTabIndex() const { return m_tabIndex; }
  int IsOffered() const { return m_enabled; }
  CToolParam *GetToolParam() const { return m_param; }
  void SetToolParam(CToolParam *param);
  // Opens the shared popup at the cursor, or closes it when it is open.
  void TogglePopup();

  // The popup every button shares; made when a button first needs it, gone with the last button.
  static CBrushControlPalette *GetSharedPopup();
  static CBrushControlPalette *PeekSharedPopup();

 protected:
  int32_t m_kindIndex = 0;
  int32_t m_tabIndex = -1;
  int32_t m_enabled = 0;
  CToolParam *m_param = nullptr;
};
