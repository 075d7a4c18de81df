// The shape tools' own pane: what a finished shape becomes, its width and opacity, closing for fills,
// sharp corners and the tapering of lines, with a preview of the brush; the polygon tool adds its
// number of corners. Width, opacity and the taper switches are told to the other views.
#pragma once

#include "app/controls/basecontrolwnd.h"
#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CShapeDrawToolParamBase;

class CWShapeToolGeneralDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kPreviewId = 100,
    kFirstType = 0,
    kFillClose = 2085,
    kSharpCorner = 2086,
    kWidth = 2144,
    kOpacity = 1227,
    kTaperInLength = 2157,
    kTaperOutLength = 2158,
    kTaperIn = 2164,
    kTaperOut = 2163,
    kSpline = 1234,
    kMagnetOn = 2160,
    kMagnetPower = 2161,
    kSeparator = 2379,
    kWidthLabel = 2285,
    kOpacityLabel = 2289,
  };
  static constexpr int kTypeIds[4] = {1051, 2084, 2087, 2088};
  CWShapeToolGeneralDlg();
  ~CWShapeToolGeneralDlg() override;
  int GetTemplateID() override { return 795; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Enables opacity and the magnet by the layer; nothing without one.
  void UpdateLayerEnabling(QVLayer *layer);
  CBrushShapeCtrl *GetPreview() const { return m_preview; }
  UCWFlatButton &GetTypeButton(int type) { return m_types[type]; }

 protected:
  CShapeDrawToolParamBase *Shape() const;
  virtual int OnCommand(int id, int code);
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  void DrawPreviews() override;
  void RedrawPreview(QVPageView *view = nullptr);
  // The creation type's enabling, and the head shape panes' in the palette.
  void ApplyCreateType();
  void ShowTypes();

  UCWFlatButton m_types[4] = {UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                              UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT)};
  UCWFlatButton m_fillClose{UCWFB_TOGGLE | UCWFB_IMAGELEFT}, m_sharp{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  CLengthValueEdit m_width, m_taperIn, m_taperOut;
  CValueEdit m_opacity;
  CBaseControlWndObject m_previewHost;
  CBrushShapeCtrl *m_preview = nullptr;  // the host's
};

class CWShapePolygonToolDlg : public CWShapeToolGeneralDlg {
 public:
  enum : int { kCorners = 1228 };
  int GetTemplateID() override { return 986; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;

 protected:
  int OnCommand(int id, int code) override;

  CValueEdit m_corners;
};
