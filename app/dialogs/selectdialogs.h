// The dialogs of the colour-level, expand and reduce selection commands.
#pragma once

#include <cstdint>

#include "app/commands/selectdata.h"
#include "app/controls/flatbutton.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/valueedit.h"
#include "app/dialogs/modalloopdlg.h"

class CSelectColor;

// Over a colour-level engine: the four ways the picked colours combine, three colours to add, all layers
// and the margin; every change selects again at once.
class CWSelectColorDlg : public CWModalLoopDlg {
 public:
  explicit CWSelectColorDlg(CSelectColor &engine);
  int GetTemplateID() override { return 1189; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void CheckType(int type);
  void KeepPosition();

  CSelectColor &m_engine;
  UCWFlatButton m_types[4];
  UCWFlatButton m_colours[3];
  CValueEdit m_margin;
};

// The width and pen shape of a growth; reduce 1 for the reduce dialog's images.
class CWSelectExpandBaseDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWSelectExpandBaseDlg(int32_t reduce);
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  CCommandSelectExpandData m_data;
  // 0: the resolution of the page in the active page window, 600 dpi without one.
  double m_pageResolution = 0;

 private:
  void CheckShape(int shape);
  void InitWidth(int unit, const UCLength &width);

  UCWFlatButton m_shapes[3];

 public:
  CLengthValueEdit m_width;
};

class CWSelectExpandDlg : public CWSelectExpandBaseDlg {
 public:
  CWSelectExpandDlg() : CWSelectExpandBaseDlg(0) {}
  int GetTemplateID() override { return 1134; }
};

class CWSelectReduceDlg : public CWSelectExpandBaseDlg {
 public:
  CWSelectReduceDlg() : CWSelectExpandBaseDlg(1) {}
  int GetTemplateID() override { return 1135; }
};
