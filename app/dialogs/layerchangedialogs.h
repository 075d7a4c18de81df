// The conversion dialogs of the layer type change and of rasterize: frame lines into a raster layer or
// panel frame folders ("FL_Change") and rulers into a raster layer ("RL_Change"). Each remembers an
// accepted choice.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class QVPageView;
class QVLayer;
class UCFilePath;

struct FRAMELINECHANGEDLG_VALUES {
  int32_t leaveLayer = 1;
  int32_t outputRaster = 0;
  UCLength frameLength{10, 2, 600};  // the frame folder's margin
  int32_t layerKind = 269;
  double resolution = 600.0;
  int32_t bitCount = 2;  // the raster result is always 2 bits
  int32_t frameBitCount = 2;
  double frameResolution = 600.0;
  UCString rasterLayerName;
  UCString frameLayerName;
  int32_t frameSeparate = 0;
  int32_t frameRasterize = 0;
  int32_t nonOptimize = 1;
  int32_t fillWhite = 0;
};

// Frame lines into a raster layer or a panel frame folder. The answers live in m_values: seeded from the
// stored ones at construction, overwritten by a caller that edits a recorded step, read after OK.
class CWFrameLineChangeDlg : public UCWDialogImplT<UCWindow> {
 public:
  // rasterOnly: no frame folder can be made; keepForced: the source layer may not go.
  CWFrameLineChangeDlg(QVPageView *view, double baseResolution, int rasterOnly, int keepForced);
  int GetTemplateID() override { return 345; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The stored answers into the stored copy and m_values; 0: nothing stored.
  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  const FRAMELINECHANGEDLG_VALUES &Stored() const { return m_stored; }

  FRAMELINECHANGEDLG_VALUES m_values;
  int32_t m_showFillWhite = 1;  // the recorded-step editor hides the fill-white choice
  const UCFilePath *m_settingsRoot;

 private:
  void OutputRules();
  void KindRules();

  QVPageView *m_view;
  double m_baseResolution;
  int m_rasterOnly, m_keepForced;
  FRAMELINECHANGEDLG_VALUES m_stored;
  int m_kinds[1] = {269};
  CLengthEdit m_marginEdit;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
};

struct RULERCHANGEDLG_VALUES {
  int32_t leaveLayer = 1;
  int32_t layerKind = 269;
  double resolution = 600.0;
  int32_t bitCount = 2;
  UCString name;
  UCLength lineWidth{1.0, 2, 600};
};

// Rulers into a raster layer, drawn with the line width.
class CWRulerChangeDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWRulerChangeDlg(QVPageView *view, double baseResolution, int keepForced);
  int GetTemplateID() override { return 516; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  const RULERCHANGEDLG_VALUES &Stored() const { return m_stored; }

  RULERCHANGEDLG_VALUES m_values;
  const UCFilePath *m_settingsRoot;

 private:
  QVPageView *m_view;
  double m_baseResolution;
  int m_keepForced;
  RULERCHANGEDLG_VALUES m_stored;
  CLengthEdit m_widthEdit;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
};

