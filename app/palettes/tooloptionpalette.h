// The tool option palette: the option panes of the current tool's current variant in a pane container.
// Panes are kept when the tool changes and reused for a tool that shows a pane of the same kind; the
// active tab is the tool's own. It offers the option menu and the variant list the panes open.
#pragma once

#include <cstdint>

#include "app/controls/menumap.h"
#include "app/controls/thumbnaillist.h"
#include "app/controls/toollistctrl.h"
#include "app/controls/popupwindow.h"
#include "app/palettes/listpopup.h"
#include "app/palettes/patternlistpopup.h"
#include "app/tools/toolvalues.h"
#include "app/windows/palettewindow.h"
#include "common/memory/uctarray.h"

class CBrushShapeParam;
class CMenu;
class CTool;
class CToolManager;
class CToolParam;
class CToolParamGroup;

enum : int {
  TOOLOPTION_TAB_VIEW = 41500,
  TOOLOPTION_LIST_VIEW = 41501,
  TOOLOPTION_STROKE_VIEW = 41502,
  TOOLOPTION_PREF_TOOL = 41508,
  TOOLOPTION_PREF_CURSOR = 41509,
};

// The palette's shortcut-only commands.
enum : int {
  TOOLOPTION_TOGGLE_VIEW = 46050,
  TOOLOPTION_REGISTER_CURRENT = 46051,
  TOOLOPTION_RESET_CURRENT = 46052,
  TOOLOPTION_NEXT_VARIANT = 46053,
  TOOLOPTION_PREVIOUS_VARIANT = 46054,
};

inline constexpr int TOOLMENU_FIRST_ID = 63000;

class CToolOptionMenuMap : public CMenuMap {
 public:
  CToolOptionMenuMap();
  ~CToolOptionMenuMap() override;
};

// The variant list.
class CWToolListPopup : public CWViewListPopupT<CToolListCtrl> {
 public:
  static constexpr int kDefaultWidth = 220, kDefaultHeight = 200;
  // Kind 3 offers the display kinds and the stroke view, 0 neither; a kind with bit 2 adds the stroke
  // view's button.
  explicit CWToolListPopup(int listKind);

  void GetWndClassName(UCString &name) override { name = "CWToolListPopup"; }
  void GetDefaultSize(SIZE &size) override { size = SIZE{kDefaultWidth, kDefaultHeight}; }
  void GetMinSize(SIZE &size) override { size = SIZE{220, 100}; }
  void SetTools(const CToolParamGroup &group);
  void SetModes(int viewMode, int viewModeEx, int sortMode);

  int GetViewMode() const { return m_list.GetViewMode(); }
  int GetViewModeEx() const { return m_list.GetDisplayKind(); }
  int GetSortMode() const { return m_list.GetSortKind(); }
  CToolParam *GetChosen() const { return m_chosen; }

 protected:
  int TakeChoice(int index) override;
  void ForgetChoice() override { m_chosen = nullptr; }
  UINT CountTextId() const override { return 4951; }

 private:
  CToolParam *m_chosen = nullptr;
};

class CToolOptionPalette : public CPaneContainerPalette {
 public:
  struct CREATED_TOOL_OPTION {
    CWPaneViewDlg *pane;  // owned
    uint32_t kind;
    int32_t used;
  };

  CToolOptionPalette();
  ~CToolOptionPalette() override;
  CToolOptionPalette(const CToolOptionPalette &) = delete;
  CToolOptionPalette &operator=(const CToolOptionPalette &) = delete;

  // Once there are panes, the size their layout gives.
  SIZE GetPreferredSize() const override;
  void ResetControls() override;
  // The current tool keeps the active tab and the panes' order and fold states.
  int GetActiveTabIndex() override;
  void SetActiveTabIndex(int index) override;
  UCTArray<PANEVIEWSTATE> *GetPaneViewStates() override;
  int SetViewMode(int mode) override;
  void LoadSettings() override;
  void SaveSettings() override;

  int GetCommandState(int commandId) override;
  int DoCommand(int commandId) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;

  void RebuildPanes();
  void RefreshPanes();
  void EnablePane(uint32_t kind, int enable);
  void UpdateTitle();

  // The option menu for the variant, its rows chosen by what the variant offers; 0 when it cannot be made.
  int BuildOptionMenu(CMenu &menu, CToolParam *variant);
  // The chosen command id, 0 when none.
  int ShowOptionMenu(CToolParam *variant, int x, int y, HWND owner, int flags);
  // 1 when the command was one of the menu's and ran.
  int DoMenuCommand(CToolParam *variant, int commandId);
  // The tools of the variant's tool group that have variants; the chosen one becomes current.
  CTool *ShowToolMenu(CToolParam *variant, int x, int y, HWND owner, int flags);
  // 1 when shown; a failure is shown to the user and answers 0.
  int ShowVariantList(HWND owner, int x, int y, CToolParam *variant);
  int IsVariantListShown() const;
  // The head kinds when fixed, else the pattern files, for the record; 1 when shown.
  int ShowPatternList(HWND owner, int x, int y, CBrushShapeParam *shape, int fixed);
  int IsPatternListShown() const;
  CWPatternListPopup *GetPatternList(int fixed) const {
    return fixed ? static_cast<CWPatternListPopup *>(m_fixedPatterns) : m_brushPatterns;
  }
  const TOOLLISTSETTINGS &GetPatternListSettings() const { return m_patternList; }

  int GetParameterPreview() const { return m_parameterPreview; }
  const UCTArray<CREATED_TOOL_OPTION> &GetCreatedPanes() const { return m_created; }
  CWToolListPopup *GetVariantList() const { return m_variantList; }
  const TOOLLISTSETTINGS &GetListSettings(int brush) const { return brush ? m_brushToolList : m_toolList; }
  int IsRefreshing() const { return m_refreshing; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  void OnDestroy() override;
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  int OnVariantListClosed();
  int OnPatternListClosed(int fixed);
  void DeletePatternLists();

 private:
  CToolManager *Tools() const;
  CTool *CurrentTool() const;
  CToolParam *CurrentVariant() const;
  int StepVariant(int step);

  int32_t m_refreshing = 0;
  CWToolListPopup *m_variantList = nullptr;
  CWFixedPatternListPopup *m_fixedPatterns = nullptr;
  CWBrushPatternListPopup *m_brushPatterns = nullptr;
  int32_t m_parameterPreview = 1;
  UCTArray<CREATED_TOOL_OPTION> m_created;
  TOOLLISTSETTINGS m_toolList{0, 0, 33, 2, 0};
  TOOLLISTSETTINGS m_brushToolList{0, 0, 33, 1, 0};
  TOOLLISTSETTINGS m_patternList{0, 0, 33, 0, 8};
};

// The page window an option pane acts on: the one in front while the palette shows it. When another came
// forward unheard, none, and the palette and its panes show the front page from then on.
CPageWindow *ToolOptionPageWindow();

// The tool behind a variant: the owner of its variant group.
CTool *ToolOfVariant(CToolManager *tools, CToolParam *variant);
