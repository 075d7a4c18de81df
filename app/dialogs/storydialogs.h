// The story settings dialogs: story information, crop marks, the page backup question, the forme page
// count, binding and start side, and the page memo. The story commands fill them, run them and apply
// what they answer.
#pragma once

#include <cstdint>

#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/fontcombos.h"
#include "app/dialogs/pageinputctrl.h"
#include "app/dialogs/pagepreviewctrl.h"
#include "app/windows/storyrecords.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvstorydocument.h"

class UCVOffscreen;

// The templates live in the program's resource library.
class CWStoryDialogBase : public UCWDialogImplT<UCWindow> {
 public:
  CWStoryDialogBase();
};

class CWStoryInfoDlg : public CWStoryDialogBase {
 public:
  enum : int {
    IDD = 324,
    ID_TITLE = 1031,
    ID_NUMBER = 1036,
    ID_SUBTITLE = 1038,
    ID_AUTHOR = 1037,
    ID_VIEW_NOMBRE = 1528,
    ID_FONT = 36150,
    ID_FONT_SIZE = 1119,
    ID_NOMBRE_LEFT = 1472,
    ID_NOMBRE_RIGHT = 1473,
    ID_START = 1474,
    ID_START_SLIDER = 1519,
    ID_START_COPY = 1475,
    ID_RESET_NOMBRE = 1484,
    ID_RESET_INFO = 1514,
  };
  // newStory 1: the story is not made yet, so nothing can be applied to its pages.
  CWStoryInfoDlg(QVStoryDocument::CREATESTRUCT &info, int newStory) : m_info(info), m_newStory(newStory) {}
  int GetTemplateID() override { return IDD; }
  void AttachControls() override;
  int DataToControls() override;
  // Never refuses: numbers out of range are stored pulled into it.
  int ValidateControls() override { return 1; }
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 private:
  void EnableNombre(int on);

  QVStoryDocument::CREATESTRUCT &m_info;
  int m_newStory;
  UCWEdit m_number;
  UCWEdit m_start;
  UCWPopupSlider m_slider;
  UCWFlatButton m_sliderButton;
  CWFontComboBox m_font;
  CWFontSizeComboBox m_fontSize;
};

// The crop marks of the story's pages; the page size stays, the preview follows the pane.
class CWChangeTombowDlg : public CWStoryDialogBase {
 public:
  enum : int { IDD = 957, ID_PANE_PLACE = 1139, ID_PREVIEW_PLACE = 1138 };
  // The image stays the caller's.
  CWChangeTombowDlg(const QVPageInfo &info, UCVOffscreen *image);
  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  CWPageInputCtrl &Pane() { return m_pane; }
  CWPagePreviewCtrl &Preview() { return m_preview; }

  QVPageInfo m_pageInfo;

 private:
  CWPageInputCtrl m_pane;
  CWPagePreviewCtrl m_preview;
  UCVOffscreen *m_image;
};

// Whether to go on with a change to pages, and whether to keep a copy of them first; ends with 6 (go
// on) or 7 (stop).
class CWStoryPageBackupDlg : public CWStoryDialogBase, public CStoryPageBackupDlgData {
 public:
  enum : int { IDD = 1239, ID_ICON = 1122, ID_MESSAGE = 1598, ID_BACKUP = 1599, ID_FOLDER = 1011, ID_NOTE = 2638 };
  explicit CWStoryPageBackupDlg(unsigned alertId) : CStoryPageBackupDlgData(alertId) {}
  ~CWStoryPageBackupDlg() override;
  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  void EndByCommand(INT_PTR result) override;
  int Run(HWND owner) { return static_cast<int>(DoModal(owner)); }
  // Where the copies go: the page backup folder of the user's materials.
  static UCFilePath BackupFolder();

 private:
  HICON m_icon = nullptr;
};

// The pages a forme holds: even and at least the story's minimum.
class CWStoryPageCountDlg : public CWStoryDialogBase, public CStoryPageCountDlgData {
 public:
  enum : int { IDD = 540, ID_COUNT = 1227 };
  explicit CWStoryPageCountDlg(int32_t minimum) : CStoryPageCountDlgData(minimum) {}
  int GetTemplateID() override { return IDD; }
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override;
  int32_t GetPageCount() const { return count; }

 private:
  UCWEdit m_count;
};

class CWStoryEndingStartDlg : public CWStoryDialogBase, public CStoryEndingStartDlgData {
 public:
  enum : int { IDD = 1118, ID_BIND_RIGHT = 1026, ID_BIND_LEFT = 1027, ID_START_LEFT = 1028, ID_START_RIGHT = 1029 };
  explicit CWStoryEndingStartDlg(QVStoryDocument *story) : CStoryEndingStartDlgData(story) {}
  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ValidateControls() override;
};

class CWStoryMemoDlg : public CWStoryDialogBase {
 public:
  enum : int { IDD = 331, ID_MEMO = 1036 };
  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  UCString m_memo;
};
