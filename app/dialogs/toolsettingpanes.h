// The two panes at the top of the tool option palette: which tool and variant is in use, and a sample
// stroke drawn with the current settings.
#pragma once

#include <memory>

#include "app/controls/basecontrolwnd.h"
#include "app/controls/flatbutton.h"
#include "app/dialogs/tooloptiondlg.h"
#include "common/string/ucstring.h"

class CStrokeCtrl;

class CWToolSettingDlg : public CWToolOptionDlg {
 public:
  enum : int { kToolButton = 2123, kVariantButton = 1479, kMenuButton = 2122 };
  int GetTemplateID() override { return 894; }
  void AttachControls() override;
  int DataToControls() override;
  void UpdateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  const UCString &GetVariantTip() const { return m_variantTip; }
  // The picture the tool button shows: the tool's second, or its first where the second is no icon.
  int GetToolIconId() const { return m_toolIcon; }

 private:
  UCWFlatButton m_tool;
  UCWFlatButton m_variant{UCWFB_FRAME};
  UCWFlatButton m_menu;
  UCString m_variantTip;
  int m_toolIcon = 0;
};

// The preview lives only while the palette's preview setting is on; without it the pane has no
// visible child and collapses.
class CWBrushCommonToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kPreviewId = 100, kPreviewHeight = 52 };
  ~CWBrushCommonToolDlg() override;
  int GetTemplateID() override { return 857; }
  void SetParam(CToolParam *param) override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CStrokeCtrl *GetPreview() const { return m_preview; }
  int GetRedrawCount() const { return m_redraws; }

 protected:
  void OnFinalMessage(HWND) override;

 private:
  void MakePreview();
  void DropPreview();
  void Redraw();

  std::unique_ptr<CBaseControlWndObject> m_host;
  CStrokeCtrl *m_preview = nullptr;  // the host's
  int32_t m_redraws = 0;
};
