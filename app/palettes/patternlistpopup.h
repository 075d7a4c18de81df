// The lists the head buttons of the option panes open: the fixed head kinds, or the pattern files of
// the pattern sets. The owner reads the chosen entry and the record it is for from the popup.
#pragma once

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
  // Whether the whole chosen set is to be drawn with rather than the one pattern.
  void SetUseSet(int use) { m_useSet = use ? 1 : 0; }
  int GetUseSet() const { return m_useSet; }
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

 private:
  CBrushShapeParam *m_shape = nullptr;  // not owned
  PATTERNFILEINFO m_chosen;
  int32_t m_hasChoice = 0;
  int32_t m_useSet = 0;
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

// Over the user's pattern folder and then the installed one; a button above the list opens the pattern
// list settings.
class CWBrushPatternListPopup : public CWPatternListPopup {
 public:
  enum : int { kSettingsButton = 106, kListTop = 32 };
  explicit CWBrushPatternListPopup(const CPatternFilePathArray &folders);
  void GetWndClassName(UCString &name) override { name = "CWBrushPatternListPopup"; }
  void GetDefaultSize(SIZE &size) override { size = SIZE{300, 200}; }
  void GetMinSize(SIZE &size) override { size = SIZE{300, 200}; }
  void OnCommand(int id) override;
  // The settings dialog over the main window; the list then shows the set chosen there.
  void OpenSettings();

 protected:
  int StatusBarId() const override { return 103; }
  void CreateChildren() override;
  void LayoutChildren(int width, int height) override;

 private:
  UCWFlatButton m_settings{UCWFB_TOGGLE};
};
