// The lists the head buttons of the option panes open: the fixed head kinds, or the pattern files of
// the pattern sets. The owner reads the chosen entry and the record it is for from the popup.
#pragma once

#include <algorithm>
#include <cstdint>

#include "app/controls/brushpatternlist.h"
#include "app/controls/flatbutton.h"
#include "app/palettes/listpopup.h"
#include "app/tools/patternset.h"

class CBrushShapeParam;

class CWPatternListPopup : public CWListPopupT<CBrushPatternListCtrl> {
 public:
  void SetShape(CBrushShapeParam *shape);
  CBrushShapeParam *GetShape() const { return m_shape; }
  // 0 before an entry was chosen.
  int GetChosen(PATTERNFILEINFO &out) const;
  // 0: the brush draws with the one pattern; 1-3: with the whole set, in one of three orders.
  void SetPatternMode(int mode) { m_patternMode = std::clamp(mode, 0, 3); }
  int GetPatternMode() const { return m_patternMode; }
  // 1 when the list's own settings (a polygon head's corners) were edited while it was open.
  int IsListEdited() const { return m_edited; }
  void SetListEdited(int edited) { m_edited = edited; }
  void SetModes(int viewMode, int sortMode) {
    m_viewMode = viewMode;
    m_list.SetSortMode(sortMode, 0);
  }
  int GetViewMode() const { return m_viewMode; }
  int GetSortMode() const { return m_list.GetSortKind(); }

 protected:
  int TakeChoice(int index) override;
  void ForgetChoice() override { m_hasChoice = 0; }
  // The polygon settings of the list's shape over the main window, the popup kept open meanwhile; a
  // confirmed dialog marks the list edited.
  void EditPolygon();
  // The full-width text button that opens them, in the user-interface font.
  void MakePolygonButton(UCWFlatButton &button, int id, int x, int y, int width, int height, uint32_t style);

  int32_t m_patternMode = 0;

 private:
  CBrushShapeParam *m_shape = nullptr;  // not owned
  PATTERNFILEINFO m_chosen;
  int32_t m_hasChoice = 0;
  int32_t m_edited = 0;
  int32_t m_viewMode = 33;
};

// The fixed shapes in one column over a full-width button that opens the polygon settings.
class CWFixedPatternListPopup : public CWPatternListPopup {
 public:
  enum : int { kPolygonButton = 101 };
  CWFixedPatternListPopup() { SetResizable(0); }
  void GetWndClassName(UCString &name) override { name = "CWFixedPatternListPopup"; }
  void GetDefaultSize(SIZE &size) override { GetMinSize(size); }
  void GetMinSize(SIZE &size) override;
  void OnCommand(int id) override;

 protected:
  void CreateChildren() override;
  void LayoutChildren(int width, int height) override;

 private:
  UCWFlatButton m_polygonButton{UCWFB_TEXTLEFT};
};

// Over the user's pattern folder and then the installed one. The top row names the set (its menu), opens
// the pattern list settings and the list's menu, and offers the pattern mode for a set on disk or the
// polygon settings otherwise; below it a one-row list shows the pattern the tool uses now.
class CWBrushPatternListPopup : public CWPatternListPopup {
 public:
  enum : int {
    kCurrentList = 101,
    kCurrentLabel = 102,
    kSetButton = 105,
    kSettingsButton = 106,
    kMenuButton = 104,
    kModeBox = 108,
    kPolygonButton = 107,
    kListTop = 83,
  };
  explicit CWBrushPatternListPopup(const CPatternFilePathArray &folders);
  void GetWndClassName(UCString &name) override { name = "CWBrushPatternListPopup"; }
  void GetDefaultSize(SIZE &size) override { size = SIZE{300, 200}; }
  void GetMinSize(SIZE &size) override { size = SIZE{300, 200}; }
  void OnCommand(int id) override;
  // The settings dialog over the main window; the list then shows the set chosen there.
  void OpenSettings();
  // The pattern the tool uses now, shown in the one-row list.
  void SetCurrentPattern(const PATTERNFILEINFO &current);
  CWThumbnailListCtrl<CBrushPatternListCtrl> &GetCurrentList() { return m_current; }
  // Which of the mode box and the polygon button shows, and the set button's state and name.
  void UpdateControls();
  // A pattern mode taken in the box; a mode other than 0 selects the first pattern when none is.
  void OnPatternMode();

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  int StatusBarId() const override { return 103; }
  int IsListId(int id) const override { return id == kListId || id == kCurrentList; }
  void CreateChildren() override;
  void LayoutChildren(int width, int height) override;

 private:
  CWThumbnailListCtrl<CBrushPatternListCtrl> m_current;
  PATTERNFILEINFO m_currentInfo;
  int32_t m_hasCurrent = 0;
  UCWFlatButton m_setButton{0x82000008u};
  UCWFlatButton m_settings{UCWFB_TOGGLE};
  UCWFlatButton m_menu{0};
  UCWFlatButton m_polygonButton{UCWFB_FRAME};
  HWND m_modeBox = nullptr;
  HWND m_label = nullptr;
};
