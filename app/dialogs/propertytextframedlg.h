// The second page of the text dialog: the balloon around the edited text. The frame control's mode and
// its guides, the frame line's and the tails' widths, whether the line is drawn and the inside filled
// (with a colour or a screen tone), and the frame's fitting to the text; every change goes to the working
// balloon at once.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/dialogs/colorselectbutton.h"
#include "core/text/qvtextframev4info.h"

class CBrowseItem;
class CTextEditView;
class CWLayerListPopup;
class CTextFrameControl;
class QVTextFrameV4Layer;

class CWPropertyTextFrameDlg : public UCWDialogImplT<UCWindow> {
 public:
  enum : int {
    kTemplate = 1025,
    kMove = 1192,
    kCurveTail = 1195,
    kLineTail = 1196,
    kDeleteTails = 1197,
    kTextGuide = 1199,
    kFrameGuide = 1198,
    kLineWidth = 1072,
    kLineWidthSlider = 1277,
    kTailWidth = 1325,
    kTailWidthSlider = 1065,
    kLineColor = 1326,
    kInsideColor = 1327,
    kToneSettings = 1328,
    kDrawLine = 1343,
    kFillInside = 1342,
    kFillTone = 1344,
    kAutoFit = 1274,
    kUnused = 1275,
    kMaterials = 1479,
    kMaterialsOther = 1480,
    kMaterialsNone = 1481,
  };

  CWPropertyTextFrameDlg();
  ~CWPropertyTextFrameDlg() override;

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetView(CTextEditView *view) { m_view = view; }
  int IsEditFocused() const;
  void UpdateControls();
  void Activate();
  const QVTextFrameV4Info &GetInfo() const { return m_info; }
  int GetControlMode() const { return m_mode; }
  // The mode buttons as the control's mode now is: a tail made ends its button's mode.
  void ShowControlMode();
  // The balloon materials of the person's and the factory's stores in a list under their button.
  void OpenMaterials();
  // The list closed on a choice: its frame shape goes to the balloon being edited. 1 when it did.
  int OnMaterialChosen(HWND popup);
  CWLayerListPopup *GetMaterialPopup() const { return m_materialPopup.get(); }

 private:
  QVTextFrameV4Layer *Balloon() const;
  // The balloon the editing works on, the frameless one of a plain text too.
  QVTextFrameV4Layer *WorkingBalloon() const;
  CTextFrameControl *Control() const;
  void OnMode(int id);
  void OnGuide(int id);
  void ApplyWidth(int id);
  void OnLineOrFill(int id);
  void OnColorChosen(int id);
  void OnAutoFit();
  void OnFillTone();
  void OnToneSettings();
  void EnableFrameControls();
  void Enable(int id, int on);
  int Checked(int id) const;
  void Check(int id, int on);
  void Redraw();

  CTextEditView *m_view = nullptr;
  UCWFlatButton m_move{UCWFB_TOGGLE}, m_curveTail{UCWFB_TOGGLE}, m_lineTail{UCWFB_TOGGLE}, m_deleteTails{UCWFB_TOGGLE};
  UCWFlatButton m_textGuide{UCWFB_TOGGLE}, m_frameGuide{UCWFB_TOGGLE};
  CLengthEdit m_lineWidth, m_tailWidth;
  UCWFlatButton m_lineWidthButton{UCWFB_POPUPSLIDER}, m_tailWidthButton{UCWFB_POPUPSLIDER};
  UCWPopupSlider m_lineWidthSlider, m_tailWidthSlider;
  CWColorSelectButton m_lineColor, m_insideColor;
  UCWFlatButton m_materials{UCWFB_FRAME}, m_materialsOther{UCWFB_FRAME};
  QVTextFrameV4Info m_info;
  std::vector<std::unique_ptr<CBrowseItem>> m_balloonItems;
  std::unique_ptr<CWLayerListPopup> m_materialPopup;
  int32_t m_mode = 0;
  int32_t m_initialised = 0;
};
