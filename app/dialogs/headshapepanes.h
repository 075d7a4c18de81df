// The panes that edit a brush head: its kind or pattern, roundness, orientation and anti-aliasing, with
// a preview in which the head is turned by dragging. They differ in the record they reach and in small
// enabling rules.
#pragma once

#include <cstdint>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/flatbutton.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/tooloptiondlg.h"

class CBrushShapeCtrl;
class CBrushShapeParam;
class QVLayer;
class UCString;

// Settings bits of a head record.
enum : uint32_t { HEADSHAPE_POLYGON = 0x4, HEADSHAPE_PATTERN = 0x8, HEADSHAPE_ANTIALIAS = 0x10 };

// The name the head button shows: a pattern head's set or document, else the head kind's name.
void GetHeadShapeName(UCString &out, const CBrushShapeParam &shape);
// The head button 1 pixel below the preview, as wide, 18 pixels high, in the shared UI font.
void CreateHeadButton(UCWFlatButton &button, HWND pane, int id, HWND previewHost);
// The button's text and tool-tip for the record.
void ShowHeadName(UCWFlatButton &button, const CBrushShapeParam &shape, HWND pane);
// The tool option palette's list of head kinds (fixed) or pattern files, at the middle of the
// button's bottom edge.
void OpenHeadList(HWND pane, HWND button, CBrushShapeParam *shape, int fixed);

class CWShapePaneBase : public CWToolOptionDlg {
 public:
  enum : int {
    kPreviewId = 100,
    kHeadButton = 101,
    kRateSlider = 102,
    kOrientationSlider = 103,
    kRateControlId = 104,
    kOrientationControlId = 105,
    kRate = 2139,
    kOrientation = 2141,
    kAntiAlias = 2079,
  };
  int DataToControls() override;
  void AttachControls() override;
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  virtual CBrushShapeParam *Shape() const = 0;
  CBrushShapeCtrl *GetPreview() const { return m_preview; }
  UCWFlatButton &GetHeadButton() { return m_head; }
  CBrushControlButton *GetControlButton(int i) const { return m_controls[i]; }
  // Nothing without a layer.
  void ApplyAntiAliasEnabling(QVLayer *layer);

 protected:
  virtual int HasCurveButtons() const { return 1; }
  virtual int ShowsHeadButton(const CBrushShapeParam &) const { return 1; }
  // 1 when the head button lists pattern files rather than the fixed head kinds.
  virtual int OpensPatternFiles(const CBrushShapeParam &) const { return 0; }
  virtual int AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &shape) const;
  // 1 when the layer decides the box only for a record that carries the setting.
  virtual int AntiAliasNeedsSetting() const { return 1; }
  virtual void RedrawPreview();
  void DrawPreviews() override;
  virtual int OnCommand(int id, int code);
  void OnToolChange(int code) override;
  void OnFinalMessage(HWND) override;
  void UpdateHeadButton();

  CValueEdit m_rate, m_orientation;
  UCWFlatButton m_head{UCWFB_FRAME | UCWFB_POPUPLIST};
  // The hosts go before the wrappers they point into.
  CBaseControlWndObject m_previewHost;
  CBaseControlWndObject m_hosts[2];
  CBrushShapeCtrl *m_preview = nullptr;            // the host's
  CBrushControlButton *m_controls[2] = {};         // the hosts'
};

class CWPenShapeToolDlg : public CWShapePaneBase {
 public:
  int GetTemplateID() override { return 859; }
  CBrushShapeParam *Shape() const override;
};

// Shows the whole brush in its preview; its head button appears only for polygon or pattern heads.
class CWRasterbrushShapeToolDlg : public CWShapePaneBase {
 public:
  enum : int { kUnused = 2177 };
  int GetTemplateID() override { return 853; }
  int DataToControls() override;
  CBrushShapeParam *Shape() const override;

 protected:
  int ShowsHeadButton(const CBrushShapeParam &shape) const override;
  int OpensPatternFiles(const CBrushShapeParam &shape) const override;
  int AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &shape) const override;
  int AntiAliasNeedsSetting() const override { return 0; }
  void RedrawPreview() override;
  int OnCommand(int id, int code) override;
};

// Over a head record held inside a shape tool's block, edited directly.
class CWHeadShapeToolDlg : public CWShapePaneBase {
 public:
  enum : int { kFollowStroke = 2080 };
  int GetTemplateID() override { return 998; }
  void SetShape(CBrushShapeParam *shape) { m_shape = shape; }
  CBrushShapeParam *Shape() const override { return m_shape; }
  void UpdateControls() override;
  void EnableChildren(int enable) override;

 protected:
  int HasCurveButtons() const override { return 0; }
  int AllowsAntiAlias(QVLayer *layer, const CBrushShapeParam &shape) const override;
  int OnCommand(int id, int code) override;

 private:
  CBrushShapeParam *m_shape = nullptr;  // not owned
};
