// The tool palette's only child: the tool buttons in rows with separators between them, then the colour
// slots. It builds its items from the tool manager, or in tool setting mode from a tool setting file,
// lays them out for the palette's width and follows tool and colour changes.
#pragma once

#include <cstdint>

#include "app/controls/sliderbutton.h"
#include "app/palettes/toolitem.h"
#include "app/windows/basewindow.h"

class CToolManager;
class CToolView;

enum : uint32_t { TOOLVIEW_SETTING_MODE = 0x1 };

// A tool group's button: one list entry per tool; a long press opens the group's list.
class CToolPopupListButton : public CPopupListButton {
 public:
  explicit CToolPopupListButton(CToolItem *item);
  int IsAttached() const override;
  void Render() override;
  int OnLongPress() override;
  void ShowPopup() override { OpenPopup(); }
  virtual void OpenPopup();
  CToolItem *GetItem() const { return m_item; }
  // The list mark: several tools, or one tool whose variants can be switched.
  void UpdateState();

 private:
  CToolItem *m_item;
};

class CToolView : public CBaseWindow {
 public:
  CToolView();
  ~CToolView() override;

  void GetWndClassName(UCString &name) override { name = "CToolView"; }
  // Made as a child of the palette, which it resizes to the items it lays out.
  void CreateView(HWND owner);

  void ResetControls() override;
  virtual void Rebuild(const ToolSettingFileInfo *record);
  virtual void Clear();
  void OnEvent(int type, intptr_t value, void *pointer) override;
  int OnControlNotify(CBaseControl *control, int sent, int code, CONTROLNOTIFY *record) override;

  // ---- layout, on the items alone
  void LayoutItems(const RECT &bounds);
  // The union of the items that are not separators; empty without any.
  void GetItemsBounds(RECT &out) const;
  void PlaceControls();
  // Sets the widths of the resizable kinds for the width, lays out and answers the size the items take.
  SIZE FitSize(SIZE size);
  SIZE GetPreferredSize();
  CToolItem *FindItem(int kind, int n) const;

  // ---- items and controls
  void BuildItemsFromTools();
  void CreateControls();
  // Fresh copies for the customise dialog: one tool item per tool, colour slots and separators.
  void CopyItems(UCTArray<CToolItem *> &target, int skipFixed) const;
  void RefreshToolNames();
  void SelectGroupButton(int group, int toolIndex);
  void UpdateColorItems();
  void UpdateToneItems();
  void UpdateToolButtonTexts(CToolItem *item, int index);
  // The list entry text of a tool: its name and its key.
  static void GetToolEntryText(CTool *tool, UCString &out);

  // ---- tool setting mode
  void SelectToolSetting(const ToolSettingFileInfo *record);
  void GetCurrentToolSetting(ToolSettingFileInfo &out) const;
  void OnToolSettingSelected();

  uint32_t GetFlags() const { return m_flags; }
  void SetFlags(uint32_t flags) { m_flags = flags; }
  int GetIconSize() const { return m_iconSize; }
  void SetIconSize(int size) { m_iconSize = size < 0 ? 0 : size > 2 ? 2 : size; }
  UCTArray<CToolItem *> &GetItems() { return m_items; }
  const UCTArray<ToolSettingFileInfo *> &GetToolSettings() const { return m_settings; }
  int GetHighlightedGroup() const { return m_highlighted; }
  int GetToolButtonCount() const { return m_toolButtons; }
  // The tool manager the view shows; the application's unless a test gives one.
  void SetToolManager(CToolManager *tools) { m_tools = tools; }
  CToolManager *GetToolManager() const;

 protected:
  void OnPaint() override;
  int OnEraseBkgnd(HDC) override { return 1; }
  void OnScroll(int, int, int) override {}
  void OnSize(int width, int height) override;
  void DrawSeparators(HDC dc);

  void CreateToolButton(CToolItem *item);
  void CreateColorItem(CToolItem *item);
  void CreateCommandButton(CToolItem *item);
  void OnToolButtonClick(int index, int entry);
  void OnToolButtonDoubleClick(int index);
  void AddFixedItems();
  void OnVariantDeleted(CToolParam *variant);

  uint32_t m_flags = 0;
  int32_t m_iconSize = 0;
  HWND m_ownerWindow = nullptr;
  int32_t m_toolButtons = 0;
  int32_t m_commandButtons = 0;
  int32_t m_highlighted = -1;
  UCTArray<CToolItem *> m_items;
  UCTArray<ToolSettingFileInfo *> m_settings;
  int32_t m_currentSetting = 0;
  ToolSettingFileInfo m_setting;
  CToolManager *m_tools = nullptr;
};

// Makes the tool setting current in the tool view that is the window's first child, and rebuilds it.
void ApplyToolSetting(CBaseWindow *window, const ToolSettingFileInfo &record);
