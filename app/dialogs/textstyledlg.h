// The text style dialog: the list of styles beside every attribute of the chosen one. It edits the
// styles in place, writing the shown values into a style when the user leaves it; Cancel puts back the
// copies taken when it opened.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/listviewctrl.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/fontcombos.h"
#include "core/text/qvtextstyle.h"

class CTextStyleList;

class CWTextStyleDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWTextStyleDlg(CTextStyleList *styles, int current);
  ~CWTextStyleDlg() override;

  int GetTemplateID() override { return 114; }
  void AttachControls() override;
  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // The style shown, and where the dialog ended.
  int GetCurrent() const { return m_current; }

  // 1 when the controls were written into the style, 0 at the first missing or invalid value (the field
  // takes the focus). A read-only style is left alone.
  int SaveStyle(QVTextStyle &style);
  void LoadStyle();

 private:
  struct Number {
    int edit, button;
    UCWEdit control;
    UCWFlatButton slider{UCWFB_POPUPSLIDER};
    UCWPopupSlider popup;
  };
  struct Length {
    int edit, button;
    CLengthEdit control;
    UCWFlatButton slider{UCWFB_POPUPSLIDER};
    UCWPopupSlider popup;
  };

  void OnStyleClicked(int item);
  void OnDelete();
  void OnNew();
  void EnableControls();
  int ReadOnly() const;
  int Checked(int id) const;
  void Check(int id, int on);
  void Enable(int id, int on);
  int Stop(HWND field);

  CTextStyleList *m_styles;
  int32_t m_current;
  std::vector<std::unique_ptr<QVTextStyle>> m_backup;
  int32_t m_loading = 0;

  UCWListViewCtrl m_list;
  UCWListViewCtrl m_options;
  CWFontComboBoxEx m_fonts[QVTextStyle::kClasses];
  CWFontComboBoxEx m_rubiFont;
  CWFontSizeComboBox m_sizes[QVTextStyle::kClasses];
  CWFontSizeComboBox m_baseSize;
  CWFontSizeComboBox m_rubiSize;
  // The eight class percents, then the line and ruby line percents and the digit count.
  Number m_numbers[11];
  // Line, ruby line and word gaps, ruby offset, distance and word gap, edge width.
  Length m_lengths[7];
  int32_t m_unit = 5;
};
