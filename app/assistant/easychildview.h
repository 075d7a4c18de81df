// The base of the assistant panel's tab views: a grid of tool buttons (one a tool, rows of six cells
// 39 x 34) and command buttons, the painted cells behind them, the buttons following the program's
// current tool, and the tool last chosen in the tab, which the panel makes current again.
#pragma once

#include <cstdint>

#include "app/windows/basewindow.h"
#include "common/geometry/ucpoint.h"
#include "common/memory/uctarray.h"

class CPopupListButton;
class CResourceID;
class CTool;
class CToolManager;
class UCGdi;

inline constexpr int EASYVIEW_TOOL_FIRST_ID = 10000;
inline constexpr int EASYVIEW_COMMAND_FIRST_ID = 11000;
inline constexpr int EASYVIEW_CELL_WIDTH = 39, EASYVIEW_CELL_HEIGHT = 34, EASYVIEW_COLUMNS = 6;
inline constexpr int EASYVIEW_MAX_CELL_WIDTH = 59;
inline constexpr uint32_t EASYVIEW_HAND_TOOL = 0x48414E44u;  // 'HAND'
// The tool kinds the tabs offer.
inline constexpr uint32_t EASYTOOL_SELECT_RECT = 0x534C5243u /* 'SLRC' */, EASYTOOL_SELECT_LASSO = 0x534C4C41u /* 'SLLA' */,
                          EASYTOOL_SELECT_WAND = 0x534C5744u /* 'SLWD' */, EASYTOOL_LINE = 0x4C494E45u /* 'LINE' */,
                          EASYTOOL_RECT = 0x52454354u /* 'RECT' */, EASYTOOL_ELLIPSE = 0x454C5053u /* 'ELPS' */,
                          EASYTOOL_PEN = 0x50454E20u /* 'PEN ' */, EASYTOOL_MAGIC = 0x4D414749u /* 'MAGI' */,
                          EASYTOOL_PENCIL = 0x504E434Cu /* 'PNCL' */, EASYTOOL_CUSTOM_BRUSH = 0x43534252u /* 'CSBR' */,
                          EASYTOOL_ERASER = 0x45524153u /* 'ERAS' */, EASYTOOL_BUCKET = 0x424B5420u /* 'BKT ' */,
                          EASYTOOL_LAYER_MOVE = 0x4C594D56u /* 'LYMV' */;

class CEasyChildView : public CBaseWindow {
 public:
  CEasyChildView();
  ~CEasyChildView() override;

  void AddToolButtons(const uint32_t *kinds, int count, int x, int y);
  // None (and nothing made) when the tool manager has no tool of the kind.
  CPopupListButton *AddToolButton(uint32_t kind, const RECT &rect);
  void AddToolItem(CPopupListButton *button, CTool *tool, int makeCurrent, int pressed);
  CPopupListButton *AddCommandButton(const CResourceID &image, int commandId, UINT tipId, const RECT &rect);
  void ArrangeButtons(const UCSize &size);
  void DrawButtonGrid(UCGdi &gdi, int x, int y);
  // The cell width at a client width: a sixth, from 39 to 59.
  static int CellWidth(int clientWidth);

  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  // The controls, then the views below the grid.
  void Update(int hint, void *param) override;

  int GetToolButtonCount() const { return m_toolButtonCount; }
  int GetCommandButtonCount() const { return m_commandButtonCount; }
  uint32_t GetToolKind() const { return m_toolKind; }
  // The manager the buttons take their tools from: the application's unless one is given.
  void SetToolManager(CToolManager *tools) { m_tools = tools; }
  CToolManager *GetToolManager() const;
  // The tool an item of a tool button holds.
  CTool *GetItemTool(CPopupListButton *button, int item) const;

 protected:
  // The panel shows its views: they are made hidden.
  int CreateWindowHandle(HWND parent, const RECT *rect) override;
  // The base window's painting of the controls, then the grid from the window's corner.
  void PaintWithGrid();
  // A tab's size handling: the buttons spread over the width, the tool option view from optionTop to
  // colorTop and the colour view below it down to the height, but no lower than lowest.
  void ArrangeTab(int width, int height, CBaseWindow *toolOption, int optionTop, CBaseWindow *color, int colorTop,
                  int lowest);
  // Registered first, so that the window goes with this one even when its making fails; shown.
  CBaseWindow *AddChildView(CBaseWindow *child, int id);
  // The size handling again at the present size: children made after the window had its size.
  void LayOutChildren();

  void OnToolButtonPress(CPopupListButton *button);
  void OnToolButtonDoubleClick(CPopupListButton *button);
  void OnCommandButtonPress(CPopupListButton *button);
  void OnToolListChoice(CONTROLNOTIFY *record);
  // The tool tip of a tool: its name, with its key in brackets when it has one.
  static void ToolTipText(CTool *tool, UCString &out);

  int32_t m_toolButtonCount = 0;
  int32_t m_commandButtonCount = 0;
  UCTArray<uint32_t> m_numbers;
  uint32_t m_toolKind = EASYVIEW_HAND_TOOL;

 private:
  bool IsToolButton(int id) const { return id >= EASYVIEW_TOOL_FIRST_ID && id < EASYVIEW_TOOL_FIRST_ID + m_toolButtonCount; }
  bool IsCommandButton(int id) const {
    return id >= EASYVIEW_COMMAND_FIRST_ID && id < EASYVIEW_COMMAND_FIRST_ID + m_commandButtonCount;
  }
  CToolManager *m_tools = nullptr;
};
