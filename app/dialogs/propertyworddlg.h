// The first page of the text dialog: the characters' font, size, gap and style bits, the lines' gaps or
// percents and the whole text's direction, alignment, colour mode and white edge, each applied at once to
// the edited text. It holds the text input edit and prepares every new character from its settings.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/fontcombos.h"
#include "app/dialogs/fontlistbutton.h"
#include "app/dialogs/textinputedit.h"

class CTextEditView;
class CTextSettingInfo;
class QVTextStyle;

class CWPropertyWordDlg : public UCWDialogImplT<UCWindow>, public CTextInputOwner {
 public:
  enum : int {
    kTemplate = 1114,
    kBold = 1001,
    kItalic = 1002,
    kUnderline = 1003,
    kStrikeOut = 1004,
    kVertical = 1005,
    kAutoFont = 1006,
    kUseStyle = 1009,
    kLinePercentMode = 1010,
    kAlignment = 1012,
    kLineGap = 1024,
    kWordGap = 1025,
    kThinOutline = 1026,
    kThickOutline = 1027,
    kWhiteEdge = 1029,
    kEdgeWidth = 1030,
    kEdgePreview = 1031,
    kLinePercent = 1032,
    kStyleList = 1043,
    kStyleSettings = 1044,
    kSpecialWord = 1052,
    kColorMode = 1117,
    kFontSize = 1119,
    kFont = 545,
    kPreviousFont = 2565,
    kNextFont = 2566,
    kInputEdit = 2120,
    kTextGuide = 1199,
    kFrameGuide = 1198,
    kRuby = 2567,
  };

  CWPropertyWordDlg();
  ~CWPropertyWordDlg() override;

  int GetTemplateID() override { return kTemplate; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  void SetView(CTextEditView *view) { m_view = view; }
  CTextEditView *GetView() const { return m_view; }
  CWTextInputEdit &GetInputEdit() { return m_edit; }
  int IsEditFocused() const;
  // Return or Tab in the size field applies the size shown and gives the keys back to the page; 1 when
  // the key was the field's.
  int TakeSizeFieldKey(const MSG &msg);
  void UpdateControls();
  void RefreshWordControls() override;
  void Activate();
  void EndEditing(int kept);

  // The text input edit's page.
  QVText *GetText() override;
  QVLayer *GetWorkingLayer() override;
  QVTextLayer *GetTextLayer() override;
  void InitWord(QVTextWord &word, const char *ansi, const char16_t *wide) override;
  void RefreshText(int pushSnapshot, int full) override;
  void PushUndoSnapshot() override;
  void SwapUndoSnapshot() override;
  int IsUndoSnapshotUndone() override;
  double GetLineGapValue() override;
  double GetLinePercentValue() override;
  int EndKeysEnabled() override;
  void EndEditingByKey(int keep) override;
  HWND GetPageViewWindow() override;
  int TextRectToWindow(const RECT &text, RECT &window) override;

  UCLength GetLineGapLength();
  UCLength GetFontSizeLength();
  // The last font size shown or applied, in points, for the whole program.
  static double GetLastFontSize();

 private:
  // Posted at the start of an editing: the keyboard goes back to the page once the palette has been
  // brought forward.
  static constexpr UINT kFocusPageLater = WM_APP + 0x1E0;
  void OnStyleBit(int id, uint32_t bit);
  void OnOutline(int id);
  void OnSpecialWord();
  void OnWordGap();
  void OnFontSize();
  void OnFontButton();
  void SetFontOfRange(const char *name);
  void OnFontStep(int id);
  void OnLineGap();
  void OnLinePercent();
  void OnLinePercentMode();
  void OnVertical();
  void OnAlignment();
  void OnColorMode();
  void OnWhiteEdge();
  void OnWhiteEdgeWidth();
  void OnWhiteEdgePreview();
  void OnStyleSelected();
  void OnUseStyle();
  void OnStyleSettings();
  void OnGuideToggle(int id);
  void RestoreFocus(int id);
  // The words and lines a change applies to; 0 when the change is dropped.
  int TargetWords(int &first, int &last, int everyWordWhenSpecial);
  int TargetLines(int &first, int &last);
  int Checked(int id) const;
  void Check(int id, int on);
  void Enable(int id, int on);
  void Show(int id, int on);
  void ShowLineFields(int percent);
  void SetCaretSize();
  void RefreshGuides();
  QVTextStyle *CurrentStyle() const;
  void Refresh();
  int Focused(int id) const;
  void AddColorModeIcon(uint32_t mode);

  CTextEditView *m_view = nullptr;
  UCWFlatButton m_textGuide{UCWFB_TOGGLE};
  UCWFlatButton m_frameGuide{UCWFB_TOGGLE};
  CWFontSizeComboBox m_fontSize;
  CLengthEdit m_lineGap;
  CLengthEdit m_wordGap;
  UCWPopupSlider m_lineGapSlider;
  UCWFlatButton m_lineGapButton{UCWFB_POPUPSLIDER};
  UCWFlatButton m_wordGapButton{UCWFB_POPUPSLIDER};
  UCWPopupSlider m_wordGapSlider;
  HIMAGELIST m_colorIcons = nullptr;
  CLengthEdit m_edgeWidth;
  UCWFlatButton m_edgeButton{UCWFB_POPUPSLIDER};
  UCWPopupSlider m_edgeSlider;
  UCWEdit m_linePercent;
  UCWFlatButton m_linePercentButton{UCWFB_POPUPSLIDER};
  UCWPopupSlider m_linePercentSlider;
  CWFontListButton m_font{UCWFB_FRAME};
  UCWFlatButton m_previousFont{UCWFB_FRAME};
  UCWFlatButton m_nextFont{UCWFB_FRAME};
  CWTextInputEdit m_edit;
  int32_t m_settingControls = 0;
};
