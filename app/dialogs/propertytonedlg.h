// The tone dialogs of the property palette: the current tone layer's tone, edited live and committed
// with Enter or reverted with Escape, and a tone material of the library, which can be previewed on the
// page, pasted as a tone layer and saved. Both host the tone setting control.
#pragma once

#include "app/dialogs/propertydialogs.h"
#include "app/dialogs/tonesettingctrl.h"

class CPropertyMaterialView;
class CPropertyToneView;

class CWPropertyToneDlg : public CPropertySnapshotDlg {
 public:
  enum : int { kTemplate = 1016, kShowOthers = 2107 };
  explicit CWPropertyToneDlg(CPropertyToneView *view);

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  void UpdateControls() override;
  int CanLeave() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // After the layer-move tool moved or turned the tone layer.
  void OnToneMoved() { m_ctrl.RefreshAngleFields(); }
  void OnToneScaled() { m_ctrl.RefreshSizeField(); }
  CWToneSettingCtrl &GetControl() { return m_ctrl; }

 private:
  CPropertyToneView *ToneView() const;

  CWToneSettingCtrl m_ctrl;
};

class CWPropertyToneFileDlg : public CPropertyOwnedDlg {
 public:
  enum : int { kTemplate = 1023, kPreview = 1359, kPaste = 3, kSave = 4 };
  explicit CWPropertyToneFileDlg(CPropertyMaterialView *view);

  int GetTemplateID() override { return kTemplate; }
  int DataToControls() override;
  void UpdateControls() override;
  int CanLeave() override;
  int ControlsToData() override { return 0; }
  int OnCancel() override { return 0; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CWToneSettingCtrl &GetControl() { return m_ctrl; }

 private:
  CPropertyMaterialView *MaterialView() const;
  void GiveToneToControl();
  void Save();

  CWToneSettingCtrl m_ctrl;
};

// Lays the tone setting control into its dialog's top-left corner.
int PlaceToneControl(CWToneSettingCtrl &ctrl, HWND dialog);
// Makes the dialog as wide as its tone setting control, keeping its height.
void FitToToneControl(CWToneSettingCtrl &ctrl, HWND dialog);
