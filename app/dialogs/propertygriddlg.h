// The property palette's dialogs of the page's grid and crop marks. Each edit goes live onto the page
// through its view; Enter commits it as one undo step, Escape puts back what the edit began with.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/pageinputctrl.h"
#include "app/dialogs/propertydialogs.h"
#include "core/layers/qvgridlayer.h"

class CPropertyGridView;
class CPropertyTombowView;
class QVPageInfo;

// The palette's show-other-layers switch, taken from check box 2107: the page's other layers shown or
// hidden around the edited one.
void SetShowOthersFromCheck(CPropertyView *view, HWND dialog, QVLayer *edited);

class CWPropertyGridDlg : public CPropertySnapshotDlg {
 public:
  enum : int {
    kTemplate = 515,
    kInterval = 1218,
    kIntervalButton = 2087,
    kDivisions = 1219,
    kDivisionsButton = 2088,
    kPreset = 1228,
    kOrigin00 = 1220,
    kOriginW0 = 1221,
    kOrigin0H = 1222,
    kOriginWH = 1223,
    kOriginCentre = 1224,
    kShowOthers = 2107,
  };
  explicit CWPropertyGridDlg(CPropertyGridView *view);

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  int CanLeave() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The preset radio an origin lies on (in the order they are tested), or 0.
  static int PresetOf(const QVGridLayer::_GRIDINFO &info, double widthMm, double heightMm);

 private:
  CPropertyGridView *GridView() const;
  QVGridLayer *Grid() const;
  void Apply(const QVGridLayer::_GRIDINFO &info);
  // The edit's value into the grid, unless it does not parse.
  void ApplyInterval();
  void ApplyDivisions();
  void OnOrigin(int id);
  void EnableOrigins(int on);

  CLengthEdit m_interval;
  UCWEdit m_divisions;
  UCWFlatButton m_intervalButton, m_divisionsButton;
  UCWPopupSlider m_intervalSlider, m_divisionsSlider;
};

class CWPropertyTombowDlg : public CPropertySnapshotDlg {
 public:
  enum : int {
    kTemplate = 885,
    kPanePlace = 2109,
    kMerge = 2277,
    kDitch = 1218,
    kDitchButton = 2087,
    kDitchLabel = 2278,
    kShowOthers = 2107,
  };
  explicit CWPropertyTombowDlg(CPropertyTombowView *view);

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  int CanLeave() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CWPageInputCtrl &GetPane() { return m_pane; }

 private:
  CPropertyTombowView *TombowView() const;
  QVPageInfo *PageInfo() const;
  void ShowMergeControls(int show, int enable);
  // The pane's values with the merge switch and ditch of the dialog, applied to the page.
  void ApplyMerge(int enableControls);

  CWPageInputCtrl m_pane;
  CLengthEdit m_ditch;
  UCWFlatButton m_ditchButton;
  UCWPopupSlider m_ditchSlider;
};
