// The selection tools' panes: how a new selection combines with the old one, the magic wand's growth,
// the object selection tool's ruler and guide options and the layer selection tool's marks. They write
// the block at once and tell nobody.
#pragma once

#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

// A declaration is enough here, since the header only names a pointer to the class.
class CFloodParam;

// The four mode buttons act as one choice. Button i of m_modes has the id kFirstMode + i, so mode
// 3 is control 2078. The next id, 2079, belongs to kAntiAlias, which leaves no room for a fifth
// mode in that run.
class CWSelectToolGeneralDlg : public CWToolOptionDlg {
 public:
  enum : int { kFirstMode = 2075, kAntiAlias = 2079 };
  int GetTemplateID() override { return 784; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  UCWFlatButton &GetModeButton(int mode) { return m_modes[mode]; }

 private:
  void ShowMode(int32_t mode);

  // Four initialisers are needed for four buttons: an element left out would be built from an
  // empty list, without the toggle and image flags.
  UCWFlatButton m_modes[4] = {UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                              UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT)};
};

// The growth edit and m_toDark can be used only while the kExpandUse switch is on.
class CWSelectWandToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kExpandUse = 2178, kExpand = 1228, kContinuous = 2179, kExpandToDark = 2637 };
  int GetTemplateID() override { return 1136; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CLengthValueEdit &GetExpandEdit() { return m_expand; }

 private:
  CFloodParam *Flood() const;

  CLengthValueEdit m_expand;
  UCWFlatButton m_toDark{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
};

// The ids do not follow the order of the enum, so they cannot be walked as a range.
class CWSelectObjectToolDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kContinuous = 2237,
    kAddPoint = 2240,
    kMoveSnap = 2241,
    kGuideSnap = 2238,
    kAllLayers = 2239,
    kInterval = 2236,
  };
  int GetTemplateID() override { return 877; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  CLengthValueEdit m_interval;
};

// No control is wrapped in a member here; the pane reaches its one check box by id.
class CWSelectLayerToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kSelectShow = 2569 };
  int GetTemplateID() override { return 2552; }
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
};
