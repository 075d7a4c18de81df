// The property palette's dialogs of a running free transform: typed or slid scale, move and rotation of
// the current step and of the whole transform, each confirmed edit one step of the transform's history;
// the mesh transform's grid counts; and the popup that places an image being read in.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/propertydialogs.h"
#include "app/palettes/propertyview.h"

class CPropertyTransformView;
class CPropertyView;
class CTransform;
class CWPropertyTransformDlg;

class CWAdjustImagePopup : public UCWModelessDialogImplT<UCWindow> {
 public:
  explicit CWAdjustImagePopup(CWPropertyTransformDlg *owner);
  int GetTemplateID() override { return 758; }
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Composes the placement flags from the controls.
  void RebuildFlags();

  CWPropertyTransformDlg *owner;
  uint16_t placementFlags = 273;
};

// Enter commits the whole transform through the view and Escape discards it; Enter in an edit only
// confirms that edit's step.
class CWPropertyTransformDlg : public CPropertySnapshotDlg {
 public:
  explicit CWPropertyTransformDlg(CPropertyView *view);
  ~CWPropertyTransformDlg() override;
  int GetTemplateID() override { return 1158; }
  void AttachControls() override;
  int DataToControls() override;
  // Only the edits in use are checked, by CanLeave.
  int ValidateControls() override { return 1; }
  void UpdateControls() override;
  int CanLeave() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CTransform *Transform() const;
  CPropertyTransformView *GetView() const { return view; }

  UCWFlatButton undoButton{0x10000000}, redoButton{0x10000000}, flipVButton{0x10000000}, flipHButton{0x10000000},
      handleButton{0x10000000};
  CWAdjustImagePopup adjustPopup;
  CValueEdit stepScaleXEdit, totalScaleXEdit, stepScaleYEdit, totalScaleYEdit;
  CLengthValueEdit stepMoveXEdit, positionXEdit, stepMoveYEdit, positionYEdit;
  CValueEdit stepAngleEdit, totalAngleEdit;
  int32_t liveChanged = 0;
  CPropertyTransformView *view;

 private:
  void LiveEdit(int id);
  void Confirm(int id);
  void SliderEnded(int sliderId);
  int Handled(int id, int code);
  void LayOutReferenceGrid();
};

class CWPropertyTransformMeshDlg : public CPropertySnapshotDlg {
 public:
  explicit CWPropertyTransformMeshDlg(CPropertyView *view);
  int GetTemplateID() override { return 1180; }
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override { return 1; }
  void UpdateControls() override;
  int CanLeave() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  UCWFlatButton undoButton{0x10000000}, redoButton{0x10000000}, handleButton{0x10000000};
  CValueEdit columnsEdit, rowsEdit;
  CPropertyTransformView *view;

 private:
  CTransform *Transform() const;
};
