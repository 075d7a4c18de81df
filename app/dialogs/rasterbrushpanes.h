// The option panes of the raster brushes' blocks and of the joint line block.
#pragma once

#include "app/dialogs/penpanes.h"

class CCommonParamBase;

class CRasterbrushToolParam;

// Size, opacity, hardness and stamp interval, each with its curve button.
class CWRasterbrushGeneralToolDlg : public CWToolOptionDlg {
 public:
  enum : int {
    kPreviewId = 100,
    kHeadButton = 101,
    kSize = 2144,
    kOpacity = 1227,
    kHardness = 2154,
    kInterval = 2156,
    kFirstControlId = 106,
  };
  int GetTemplateID() override { return 860; }
  void AttachControls() override;
  int DataToControls() override;
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void UpdateLayerEnabling(QVLayer *layer);
  CBrushControlButton *GetControlButton(int kindIndex) const { return m_controls[kindIndex]; }
  CBrushShapeCtrl *GetPreview() const { return m_preview; }
  UCWFlatButton &GetHeadButton() { return m_head; }
  void RedrawPreview(QVPageView *view = nullptr);

 protected:
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  CRasterbrushToolParam *Brush() const;
  void UpdateHeadButton();
  void DrawPreviews() override;

  CLengthValueEdit m_size;
  CValueEdit m_opacity, m_hardness, m_interval;
  UCWFlatButton m_head{UCWFB_FRAME | UCWFB_POPUPLIST};
  CBaseControlWndObject m_hosts[4], m_previewHost;
  CBrushControlButton *m_controls[4] = {};  // the hosts'
  CBrushShapeCtrl *m_preview = nullptr;     // the host's
};

// Spray size and density; the pane is usable only for the brush styles that spray.
class CWRasterbrushAirbrushToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kSpraySize = 2153, kDensity = 1060 };
  int GetTemplateID() override { return 861; }
  void AttachControls() override;
  int DataToControls() override;
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  CRasterbrushToolParam *Brush() const;

  CLengthValueEdit m_spraySize;
  CValueEdit m_density;
  CBaseControlWndObject m_hosts[2];
  CBrushControlButton *m_controls[2] = {};  // the hosts'
};

// A pane over one part of a block; the block stays its parameter block.
class CWToolPartDlg : public CWToolOptionDlg {
 public:
  void SetPart(CCommonParamBase *part) { m_part = part; }
  CCommonParamBase *GetPart() const { return m_part; }

 private:
  CCommonParamBase *m_part = nullptr;  // not owned
};
class CFilterToolParam;
class CJointLineParam;

// The effect head and its size; the size applies only to the brush heads.
class CWFilterToolDlg : public CWToolPartDlg {
 public:
  enum : int { kPreviewId = 100, kSize = 2144, kSyncViewScale = 2094, kPressure = 2166 };
  int GetTemplateID() override { return 1120; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CBrushShapeCtrl *GetPreview() const { return m_preview; }
  // Only the brush heads have a size to show.
  void RedrawPreview(QVPageView *view = nullptr);

 protected:
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  void DrawPreviews() override;
  CFilterToolParam *Filter() const;
  int IsSized() const;

  UCWFlatButton m_heads[5] = {UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                              UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                              UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT)};
  UCWFlatButton m_sync{UCWFB_TOGGLE | UCWFB_IMAGELEFT};
  CLengthValueEdit m_size;
  CBaseControlWndObject m_previewHost;
  CBrushShapeCtrl *m_preview = nullptr;  // the host's
};

// The colour and width the joined lines are drawn with.
class CWJointLineToolDlg : public CWToolPartDlg {
 public:
  enum : int { kWidth = 2207 };
  int GetTemplateID() override { return 1131; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  CJointLineParam *Joint() const;

  UCWFlatButton m_colors[3] = {UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT), UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT),
                               UCWFlatButton(UCWFB_TOGGLE | UCWFB_IMAGELEFT)};
  CLengthValueEdit m_width;
};

// The raster brush panes 0-4 (0 settings, 1 brush common, 2 general, 3 shape, 4 airbrush); an index at or
// past the block's pane count, or a window that cannot be made, gives null.
UCWindow *CreateRasterbrushPane(CToolParam *param, UCWindow *parent, int index);
// Binds an existing pane of the index's class to the block; a pane of another class is left alone.
void AttachRasterbrushPane(CToolParam *param, UCWindow *dialog, int index);

// The joint line panes: 0 settings over the block, 1 the filter area over the area part, 2 the joint
// line pane over the joint part.
UCWindow *CreateJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *parent,
                              int index);
void AttachJointLinePane(CToolParam *param, CCommonParamBase *area, CCommonParamBase *joint, UCWindow *dialog,
                         int index);
