// The colour palette: the chips of the application's colour slots and the colour controls, as two
// untitled panes, with the user's colour sets loaded at creation and saved when it goes.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/menumap.h"
#include "app/palettes/paneviewdlg.h"
#include "app/windows/palettewindow.h"
#include "common/geometry/ucrect.h"
#include "common/memory/uctarray.h"
#include "common/string/ucstring.h"

class CBaseControl;
class CBaseControlWndObject;
class CColorPalette;
class CWColorCtrlView;
class QVColorSets;
class UCRegKey;

inline constexpr uint32_t PANE_COLOR_DRAWING = 0x43445257u;  // 'CDRW'
inline constexpr uint32_t PANE_COLOR_CONTROL = 0x4343544Cu;  // 'CCTL'
inline constexpr uint32_t PANE_COLOR_SETS = 0x43534554u;     // 'CSET'
inline constexpr int COLOR_PALETTE_TIMER = 10000;

// The base of the palette's colour views.
class CWColorViewBase : public CWPaneViewDlg {
 public:
  // 1 enabled, 5 checked, 2 not the view's.
  virtual int GetCommandState(int id) = 0;
  virtual void SetColorSets(QVColorSets *sets) = 0;
  virtual void LoadSettings(UCRegKey &key) = 0;
  virtual void SaveSettings(UCRegKey &key) = 0;
  // The pane-view refresh the palette's update passes on.
  virtual void UpdateView() {}

 protected:
  // Builds the view menu's popup under the button and answers the chosen command, 0 for none.
  int TrackViewMenu(const CMenuMap &map, HWND button);
  // Where the keyboard goes once a choice is made, so the palette keeps no focus of its own.
  void FocusParent();
};

class CColorViewMenuMap : public CMenuMap {
 public:
  CColorViewMenuMap();
  ~CColorViewMenuMap() override;
};

struct SLOTCTRLINFO {
  int id = -1;
  int enabled = 1;
  int checked = 0;
  int userFlag = 1;
  uint32_t color = 0;
  UCString tip;
  UCRect rect{0, 0, 30, 30};
  CBaseControl *(*factory)() = nullptr;
};

class CWColorDrawingColorView : public CWColorViewBase {
 public:
  enum : int { kChip0 = 1000, kSeparator0 = 1005, kSeparator1 = 1006, kMenuButton = 2122 };
  explicit CWColorDrawingColorView(CColorPalette *palette) : m_palette(palette) {}
  ~CWColorDrawingColorView() override;

  int GetTemplateID() override { return 1157; }
  int DataToControls() override;
  void AttachControls() override;
  int GetCommandState(int id) override;
  void SetColorSets(QVColorSets *) override {}
  void LoadSettings(UCRegKey &) override {}
  void SaveSettings(UCRegKey &) override {}
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  static SLOTCTRLINFO MakeSlotCtrlInfo(int id, int type);
  // The hosted chip of a slot, none before the view is made.
  CBaseControl *GetChip(int slot) const;
  void RefreshSlots();
  void LayoutSlots();

 private:
  void CreateSlotCtrlWnd(HWND parent, const SLOTCTRLINFO &info, int slot);
  void OnChip(int id, int code);

  CColorPalette *m_palette;
  CBaseControlWndObject *m_chips[3] = {nullptr, nullptr, nullptr};
  UCWFlatButton m_menuButton{0x10000000};
  UCTArray<HWND> m_separators;
};

class CColorPalette : public CPaneContainerPalette {
 public:
  CColorPalette();
  ~CColorPalette() override;
  CColorPalette(const CColorPalette &) = delete;
  CColorPalette &operator=(const CColorPalette &) = delete;

  // Its panes size it: once they are laid out, the client size they gave it.
  SIZE GetPreferredSize() const override;
  void ResetControls() override;
  void Update(int hint, void *param) override;
  int GetActiveTabIndex() override;
  void SetActiveTabIndex(int index) override;
  UCTArray<PANEVIEWSTATE> *GetPaneViewStates() override { return &m_states; }
  int SetViewMode(int mode) override;
  void LoadSettings() override;
  void SaveSettings() override;
  int GetCommandState(int id) override;
  int DoCommand(int) override { return 0; }
  void OnEvent(int type, intptr_t value, void *pointer) override;

  void RebuildPanes();
  void ResetPaneViewStates();
  QVColorSets *GetColorSets() const { return m_sets; }
  CWColorDrawingColorView *GetDrawingView() const { return m_drawing; }
  CWColorCtrlView *GetControlView() const { return m_control; }

 protected:
  int DefProc(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result) override;
  void OnDestroy() override;
  void LoadColorSets();
  void SaveColorSets();

  UCTArray<PANEVIEWSTATE> m_states;
  QVColorSets *m_sets;
  CWColorDrawingColorView *m_drawing;
  CWColorCtrlView *m_control;
};
