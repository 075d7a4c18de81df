// The halftone pane's kind children: a plain halftone's density, a gradation's shape, repeat and curve,
// an image tone's picture, scale and adjustments, and a mosaic tone's adjustments.
#pragma once

#include <cstdint>

#include "app/controls/curvegraph.h"
#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/tonepanes.h"

class UCFilePath;

// Shown below the pane's screening values while the tone's kind is the child's.
class CWToneChildCtrl : public CWTonePaneBase {
 public:
  explicit CWToneChildCtrl(CWToneSettingCtrl *control) : CWTonePaneBase(control) {}
  virtual void UpdateControls() = 0;
  virtual void UpdateEnable() = 0;
  // Reads every edit with a report; 1 when all are valid.
  virtual int Validate(HWND) { return 1; }
};

class CWToneLineCtrl : public CWToneChildCtrl {
 public:
  enum : int { kDensity = 1060, kDensitySlider = 1061 };
  using CWToneChildCtrl::CWToneChildCtrl;
  int GetTemplateID() override { return 354; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void UpdateEnable() override;
  int Validate(HWND owner) override;

 protected:
  void OnEditChanged(int id) override;
  int EditOfSlider(int slider) const override { return slider == kDensitySlider ? kDensity : 0; }

 private:
  CValueEdit m_density;
};

class CWToneGradCtrl : public CWToneChildCtrl {
 public:
  enum : int {
    kShape = 1064,
    kRepeat = 1072,
    kFlatness = 1066,
    kFlatnessSlider = 1067,
    kRepeatSize = 1069,
    kRepeatSizeSlider = 1070,
    kGraphPlace = 1012,
  };
  static constexpr int kMaxPoints = 32;
  using CWToneChildCtrl::CWToneChildCtrl;
  int GetTemplateID() override { return 355; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void UpdateEnable() override;
  int Validate(HWND owner) override;
  void RefreshSizeField();
  CWCurveGraph &GetGraph() { return m_graph; }
  int GetGraphId() const { return m_graphId; }

 protected:
  void OnEditChanged(int id) override;
  void OnCommand(int id, int code) override;
  int EditOfSlider(int slider) const override;

 private:
  CValueEdit m_flatness, m_repeatSize;
  CWCurveGraph m_graph;
  int32_t m_graphId = 0;
};

class CWToneImageCtrl : public CWToneChildCtrl {
 public:
  enum : int {
    kThumbnail = 1069,
    kLoad = 1068,
    kScale = 1062,
    kScaleSlider = 1063,
    kBrightness = 1064,
    kBrightnessSlider = 1065,
    kContrast = 1066,
    kContrastSlider = 1067,
    kRepeat = 1072,
    kImageFlag = 1599,
  };
  using CWToneChildCtrl::CWToneChildCtrl;
  int GetTemplateID() override { return 356; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void UpdateEnable() override;
  int Validate(HWND owner) override;
  void RefreshSizeField();
  // Gives the tone the picture in `path`: a JPEG as it is, any other format through a plug-in reader
  // and a temporary JPEG that is removed again. 1 on success; failures are shown.
  int LoadPicture(const UCFilePath &path);
  // Where converted pictures are written for a moment; the user's temporary folder unless a test gives one.
  void SetTemporaryFolder(const UCFilePath *folder) { m_temporaryFolder = folder; }

 protected:
  void OnEditChanged(int id) override;
  void OnCommand(int id, int code) override;
  int OnDrawItem(const DRAWITEMSTRUCT &item) override;
  int EditOfSlider(int slider) const override;

 private:
  CValueEdit m_scale, m_brightness, m_contrast;
  UCWFlatButton m_load{UCWFB_IMAGELEFT};
  const UCFilePath *m_temporaryFolder = nullptr;
};

class CWToneMosaicCtrl : public CWToneChildCtrl {
 public:
  enum : int {
    kBrightness = 1064,
    kBrightnessSlider = 1065,
    kContrast = 1066,
    kContrastSlider = 1067,
    kFlat = 1360,
  };
  using CWToneChildCtrl::CWToneChildCtrl;
  int GetTemplateID() override { return 720; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void UpdateEnable() override;
  int Validate(HWND owner) override;

 protected:
  void OnEditChanged(int id) override;
  void OnCommand(int id, int code) override;
  int EditOfSlider(int slider) const override;

 private:
  CValueEdit m_brightness, m_contrast;
};

// The alert of an image tone confirmed without a picture.
inline constexpr unsigned TONE_ALERT_NO_PICTURE = 0x80800137u;
