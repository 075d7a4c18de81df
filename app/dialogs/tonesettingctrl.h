// The tone setting control: a panel that edits every parameter of one screen tone in place, with a
// live preview. The tone-layer and tone-file property dialogs embed it; it holds a halftone pane and a
// pattern pane and shows the one the tone's kind calls for, and tells its owner of every change.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "app/shell/appcommand.h"
#include "common/geometry/ucpoint.h"
#include "common/geometry/ucrect.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtoneworkdata.h"

class CWPointToneCtrl;
class CWPatternToneCtrl;
class QVToneLayer;
class UCFilePath;
class UCVOffscreen;

// Posted to the owner after a change: wParam one of the codes, lParam the control's window.
inline constexpr UINT TONESETTING_NOTIFY = WM_USER + 0x2101;
enum : int {
  TONESETTING_CHANGED = 1,
  TONESETTING_IMAGE_FLAG = 2,
  TONESETTING_PREVIEW = 4,
  TONESETTING_DESCRIPTION = 8,
};

class CWToneSettingCtrl : public UCWModelessDialogImplT<UCWindow>, public CEventHandler {
 public:
  enum : int {
    kDescription = 1112,
    kScale = 1299,
    kHand = 1192,
    kMoveLayer = 1193,
    kMoveTone = 1194,
    kTurnTone = 1195,
    kScaleSlider = 1061,
    kPreview = 1077,
    kPaneArea = 2111,
  };

  explicit CWToneSettingCtrl(int descriptionVariant);
  ~CWToneSettingCtrl() override;
  CWToneSettingCtrl(const CWToneSettingCtrl &) = delete;
  CWToneSettingCtrl &operator=(const CWToneSettingCtrl &) = delete;

  int GetTemplateID() override { return m_descriptionVariant ? 1185 : 348; }
  void AttachControls() override;
  int DataToControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void OnEvent(int type, intptr_t value, void *pointer) override;

  // The owner's side.
  void SetToneLayer(QVToneLayer *layer);
  void SetTone(QVTone *tone);
  void SetReadOnly(int on, int refresh);
  void SetOptionFixed(int on, int refresh);
  int GetOptionCheck() const { return m_optionCheck; }
  void SetOptionCheck(int on);
  // 1 when every field holds a valid value (also with no tone); a pane reports what it refuses.
  int Validate(HWND owner = nullptr);
  void LoadSettings();
  void SaveSettings();
  void RefreshAngleFields();
  void RefreshSizeField();
  void UpdateControls();

  // The panes' side.
  void OnToneChanged();
  void UpdateEnable();
  void DrawPreview();
  void ShowPreview(int show);
  void Post(int code);
  QVTone *GetTone() const { return m_tone; }
  QVToneLayer *GetLayer() const { return m_layer; }
  int IsReadOnly() const { return m_readOnly; }
  int IsOptionFixed() const { return m_optionFixed; }
  int IsUpdating() const { return m_updating; }
  void SetUpdating(int on) { m_updating = on; }
  int IsPreviewShown() const { return m_previewShown; }
  void SetOptionCheckValue(int on) { m_optionCheck = on; }

  CWPointToneCtrl *GetPointPane() const { return m_pointPane; }
  CWPatternToneCtrl *GetPatternPane() const { return m_patternPane; }
  const UCVOffscreen *GetPreviewImage() const { return m_previewImage; }
  const UCPoint &GetPreviewOffset() const { return m_previewOffset; }
  int GetPreviewScale() const { return m_previewScale; }
  const QVToneWorkData &GetWorkData() const { return m_work; }
  UCWFlatButton &GetToolButton(int i) { return m_tools[i]; }
  // Where the settings are kept; the application's settings folder unless a test gives one.
  void SetSettingsFolder(const UCFilePath *root) { m_settingsFolder = root; }

  void UpdateToolButtons();

 private:
  void OnToolButton(int id);
  void DragPreview();
  void PaintPreview(const DRAWITEMSTRUCT &item);
  void ResizeToPreview();
  void OnDestroy();
  const UCFilePath *SettingsFolder() const;

  int32_t m_descriptionVariant;
  UCWEdit m_description;
  CValueEdit m_scale;
  UCWFlatButton m_tools[4];
  CWPointToneCtrl *m_pointPane = nullptr;
  CWPatternToneCtrl *m_patternPane = nullptr;
  int32_t m_previewShown = 0;
  int32_t m_previewWanted = 0;
  int32_t m_optionCheck = 1;
  UCRect m_fullRect;
  UCRect m_previewRect;
  int32_t m_previewScale = 100;
  int32_t m_readOnly = 0;
  int32_t m_optionFixed = 0;
  int32_t m_updating = 0;
  QVTone *m_tone = nullptr;
  QVTone m_ownTone;
  QVToneWorkData m_work;
  QVToneLayer *m_layer = nullptr;
  UCString m_layerName;
  UCPoint m_previewOffset{0, 0};
  UCPointD m_layerToneOffset;
  UCVOffscreen *m_previewImage = nullptr;
  const UCFilePath *m_settingsFolder = nullptr;
};
