// The option panes of the line tools' blocks (pen, magic pen, pencil, eraser).
#pragma once

#include "app/controls/basecontrolwnd.h"
#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/headshapepanes.h"
#include "app/dialogs/tooloptiondlg.h"
#include "app/dialogs/toolsettingpanes.h"

class CBrushControlButton;
class CPenToolParamBase;
class QVLayer;

// The size with its control button and the enabling that follows the current layer, shared by the pen
// and the eraser panes.
class CWPenGeneralToolDlgBase : public CWToolOptionDlg {
 public:
  enum : int {
    kSizeEdit = 2144,
    kSizeSlider = 101,
    kSizeControlId = 102,
    kSyncViewScale = 2094,
    kPreviewId = 100,
  };
  CWPenGeneralToolDlgBase();
  ~CWPenGeneralToolDlgBase() override;
  void AttachControls() override;
  int DataToControls() override;
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Enables what the kind and depth of the layer allow; nothing in the base.
  virtual void UpdateLayerEnabling(QVLayer * /*layer*/) {}
  CBrushControlButton *GetSizeControl() const { return m_sizeControl; }
  CBrushShapeCtrl *GetPreview() const { return m_preview; }
  // The brush as it would be on the view, the active page's when none is given.
  void RedrawPreview(QVPageView *view = nullptr);

 protected:
  CPenToolParamBase *Pen() const;
  // 1 when the notification was a control of this pane.
  virtual int OnCommand(int id, int code);
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  void DrawPreviews() override;
  void ApplyCurrentLayer();

  CLengthValueEdit m_size;
  UCWFlatButton m_sync{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  CBaseControlWndObject m_sizeHost, m_previewHost;
  CBrushControlButton *m_sizeControl = nullptr;  // the host's
  CBrushShapeCtrl *m_preview = nullptr;          // the host's
};

class CWPenGeneralToolDlg : public CWPenGeneralToolDlgBase {
 public:
  enum : int {
    kOpacity = 1227,
    kOpacitySlider = 103,
    kOpacityControlId = 104,
    kTaperInLength = 2157,
    kTaperOutLength = 2158,
    kSamplingLevel = 2159,
    kTaperIn = 2164,
    kTaperOut = 2163,
    kSamplingOn = 2165,
    kSamplingBySpeed = 2092,
    kSamplingViewScale = 2093,
    kTaperBySpeed = 2087,
    kSharpCorner = 2086,
    kComposite = 2088,
  };
  int GetTemplateID() override { return 858; }
  void AttachControls() override;
  int DataToControls() override;
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  void UpdateLayerEnabling(QVLayer *layer) override;
  CBrushControlButton *GetOpacityControl() const { return m_opacityControl; }

 protected:
  int OnCommand(int id, int code) override;
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND hwnd) override;
  void Layout();
  void SetCheckBox(int id, int32_t on);

  CValueEdit m_opacity;
  CLengthValueEdit m_taperIn, m_taperOut;
  CValueEdit m_samplingLevel;
  UCWFlatButton m_bySpeed{UCWFB_TOGGLE | UCWFB_IMAGELEFT}, m_byViewScale{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  UCWFlatButton m_taperBySpeed{UCWFB_TOGGLE | UCWFB_IMAGELEFT}, m_sharpCorner{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  UCWFlatButton m_composite{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  CBaseControlWndObject m_opacityHost;
  CBrushControlButton *m_opacityControl = nullptr;  // the host's
  int32_t m_taperTop = -1;  // the template's, read before the first layout
};

// The vector erasing settings are kept written and enabled although their group stays hidden.
class CWEraserGeneralToolDlg : public CWPenGeneralToolDlgBase {
 public:
  enum : int {
    kModeParts = 2269,
    kModeCrossings = 2270,
    kModeLines = 2271,
    kReferAll = 2162,
    kMagnetOn = 2160,
    kMagnetPower = 2161,
    kGroupCaption = 2265,
  };
  int GetTemplateID() override { return 903; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void UpdateLayerEnabling(QVLayer *layer) override;

 protected:
  int OnCommand(int id, int code) override;
  void ShowModes();

  UCWFlatButton m_modes[3] = {UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                              UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT)};
};

// The pane of an index (0-3) for a block, its general pane (index 2) of the eraser's kind when asked;
// null for another index or when the window cannot be made.
UCWindow *CreatePenPane(CToolParam *param, UCWindow *parent, int index, int eraser);
// Binds an existing pane of the index's class to the block; a pane of another class is left alone.
void AttachPenPane(CToolParam *param, UCWindow *dialog, int index, int eraser);
// The title of a pane index: text 15501 for the general pane, 15502 for the shape pane, else none.
void PenPaneTitle(int index, char (&title)[64]);
