// The option panes of the line tools' blocks (pen, magic pen, pencil, eraser). Their layouts come from
// the resource library; until they do, each is the plain pane over the block it edits.
#pragma once

#include "app/controls/basecontrolwnd.h"
#include "app/tools/tooloptiondlg.h"

class CBrushControlButton;

class CWToolSettingDlg : public CWToolOptionDlg {};
class CWBrushCommonToolDlg : public CWToolOptionDlg {};
// The general pane carries the brush control button of the brush size.
class CWPenGeneralToolDlg : public CWToolOptionDlg {
 public:
  static constexpr int kSizeControlId = 1100;
  int DataToControls() override;
  void SetParam(CToolParam *param) override;
  CBrushControlButton *GetSizeControl() const { return m_sizeControl; }

 protected:
  void OnFinalMessage(HWND) override { m_sizeControl = nullptr; }

  CBaseControlWndObject m_sizeHost;
  CBrushControlButton *m_sizeControl = nullptr;  // the host's
};
class CWPenShapeToolDlg : public CWToolOptionDlg {};
class CWEraserGeneralToolDlg : public CWToolOptionDlg {};

// The pane of an index (0-3) for a block, its general pane (index 2) of the eraser's kind when asked;
// null for another index or when the window cannot be made.
UCWindow *CreatePenPane(CToolParam *param, UCWindow *parent, int index, int eraser);
// Binds an existing pane of the index's class to the block; a pane of another class is left alone.
void AttachPenPane(CToolParam *param, UCWindow *dialog, int index, int eraser);
// The title of a pane index: text 15501 for the general pane, 15502 for the shape pane, else none.
void PenPaneTitle(int index, char (&title)[64]);
