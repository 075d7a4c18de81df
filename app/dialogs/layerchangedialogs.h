// The conversion dialogs of the layer type change and of rasterize in their least form: frame lines
// into panels or a drawing layer ("FL_Change"), rulers into a drawing layer ("RL_Change"), and the line
// widths a rasterized ruler layer is drawn with ("ChangeRulerDlg"). Each remembers an accepted choice.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/length/uclength.h"
#include "common/string/ucstring.h"

class QVPageView;
class QVLayer;
class UCFilePath;

struct FRAMELINECHANGEDLG_VALUES {
  int32_t leaveLayer = 0;
  int32_t outputRaster = 0;
  UCLength frameLength{5, 2, 600};
  int32_t layerKind = 269;  // 269 raster, 263 vector, 257 into the holding layer
  double resolution = 600.0;
  int32_t bitCount = 2;  // the drawing layer's depth is always 2
  int32_t frameBitCount = 2;
  double frameResolution = 600.0;
  UCString rasterLayerName;
  UCString frameLayerName;
  int32_t frameSeparate = 0;
  int32_t frameRasterize = 0;
  int32_t nonOptimize = 0;
  int32_t fillWhite = 0;
};

class CWFrameLineChangeDlg : public UCWDialogImplT<UCWindow> {
 public:
  // inside: the frame-line layer lies in a layer it can be drawn into; locked: it cannot be deleted.
  CWFrameLineChangeDlg(QVPageView *view, double pageResolution, int inside, int locked);
  int GetTemplateID() override { return 2465; }
  int DataToControls() override;
  int ValidateControls() override;
  int ControlsToData() override;

  static int IsOffered(int32_t layerKind, int inside);
  // Puts the remembered choices over m_values; 0: nothing stored.
  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  FRAMELINECHANGEDLG_VALUES m_values;
  // Where OK stores the choices; null remembers nothing.
  const UCFilePath *m_settingsRoot;

 private:
  QVPageView *m_view;
  double m_pageResolution;
  int m_inside, m_locked;
};

struct RULERCHANGEDLG_VALUES {
  int32_t leaveLayer = 0;
  int32_t layerKind = 269;  // 269 raster, 263 vector
  double resolution = 600.0;
  UCString name;
  UCLength lineWidth{1.0, 2, 9600};
};

class CWRulerChangeDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWRulerChangeDlg(QVPageView *view, double pageResolution, int locked);
  int GetTemplateID() override { return 2466; }
  int DataToControls() override;
  int ValidateControls() override;
  int ControlsToData() override;

  static int IsOffered(int32_t layerKind) { return layerKind == 269 || layerKind == 263; }
  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  RULERCHANGEDLG_VALUES m_values;
  const UCFilePath *m_settingsRoot;

 private:
  QVPageView *m_view;
  double m_pageResolution;
  int m_locked;
};

struct CHANGERULERDLG_VALUES {
  int32_t drawLine = 1;
  int32_t drawFill = 0;
  int32_t drawIn = 0;
  int32_t drawOut = 0;
  int32_t leaveLayer = 0;
  UCLength lineWidth{0.5, 2};
  UCLength inLength{1, 2};
  UCLength outLength{1, 2};
};

// OK writes the chosen line width into every ruler of the ruler layer.
class CWChangeRulerDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWChangeRulerDlg(QVLayer *rulerLayer);
  int GetTemplateID() override { return 2467; }
  int DataToControls() override;
  int ValidateControls() override;
  int ControlsToData() override;

  int LoadSettings();
  int LoadFrom(const UCFilePath &root);
  void SaveTo(const UCFilePath &root) const;

  CHANGERULERDLG_VALUES m_values;
  const UCFilePath *m_settingsRoot;

 private:
  QVLayer *m_rulers;
};
