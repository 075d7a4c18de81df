// The print-ready export dialog: every page of a story as images for printing, at a print resolution on a
// paper size, with crop marks and a bleed if asked, into a folder named after the base name; and the small
// dialog that tells the work limit.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
#include "app/controls/flatbutton.h"
#include "app/controls/lengthedit.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvwritesettings.h"

// Every field at its default first; then what the section "WriteSettingsNCP" below "Data" holds.
void LoadNCPExportSettings(NONCOMEXPORT_INFO &record, QVOutputDetails &details);
void SaveNCPExportSettings(const NONCOMEXPORT_INFO &record, const QVOutputDetails &details);

enum : int {
  QV_NCP_WIDTH = 1077,
  QV_NCP_WIDTH_BUTTON = 1190,
  QV_NCP_HEIGHT = 1078,
  QV_NCP_HEIGHT_BUTTON = 1202,
  QV_NCP_BLEED = 1218,
  QV_NCP_BLEED_BUTTON = 2087,
  QV_NCP_PAPER = 1282,
  QV_NCP_MONO_RESOLUTION = 1007,
  QV_NCP_COLOR_RESOLUTION = 1008,
  QV_NCP_TONE = 1098,
  QV_NCP_TEXT = 1278,
  QV_NCP_NOMBRE = 1520,
  QV_NCP_TEMPLATE = 1097,
  QV_NCP_DRAFT = 1092,
  QV_NCP_CROP_MARKS = 2476,
  QV_NCP_COMMENT = 1283,
  QV_NCP_COLOR = 1258,
  QV_NCP_COLOR_NOTE = 2475,
  QV_NCP_BASENAME = 1196,
  QV_NCP_FILETYPE = 1198,
  QV_NCP_FOLDER = 1199,
  QV_NCP_BROWSE = 1200,
  QV_NCP_WORK_LIMIT = 2588,
  QV_WORK_LIMIT_TEXT = 2582,
};

class CWOutputLimitWorkDlg : public UCWDialogImplT<UCWindow> {
 public:
  // Limit in bytes; below 1 stands for 2,000,000.
  explicit CWOutputLimitWorkDlg(int64_t limit);
  int GetTemplateID() override { return 2558; }
  int DataToControls() override;
  static UCString LimitText(int64_t limit);

 private:
  int64_t m_limit;
};

class CWOutputNCPDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWOutputNCPDlg(const QVWriteSettings &settings, const NONCOMEXPORT_INFO &record);
  int GetTemplateID() override { return 592; }
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // After OK: the write settings' details and sizes, and the record.
  void GetResult(QVWriteSettings &settings, NONCOMEXPORT_INFO &record) const;

 private:
  void PaperStep();
  void NoteStep();
  UCString ChosenFileType();

  CLengthEdit m_widthEdit, m_heightEdit, m_bleedEdit;
  UCWPopupSlider m_widthSlider, m_heightSlider, m_bleedSlider;
  UCWFlatButton m_widthButton, m_heightButton, m_bleedButton;
  UCWEdit m_nameEdit, m_folderEdit, m_commentEdit;
  UCLength m_width, m_height;
  NONCOMEXPORT_INFO m_record;
  QVOutputDetails m_details;
};
