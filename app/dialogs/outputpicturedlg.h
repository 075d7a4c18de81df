// The image export dialogs: the settings-only base, used alone when a recorded export step is edited, and the
// export dialog proper, which also carries the file part of the job (base name, folder, format and pages) and
// checks the folder before anything is written. Both run under the modal loop over the live page, which may
// show the output preview meanwhile.
#pragma once

#include <cstdint>

#include "app/commands/exportinfo.h"
#include "app/controls/flatbutton.h"
#include "app/controls/popupslider.h"
#include "app/controls/ucwedit.h"
#include "app/dialogs/modalloopdlg.h"
#include "app/dialogs/outputcommonctrl.h"
#include "app/dialogs/outputsizectrl.h"
#include "core/documents/qvwritesettings.h"

class CPageView;

// 1 when the export may write its files into the folder, else 0 after telling the user why. An existing file
// the export would replace asks once; Yes accepts the folder at once.
int CheckOutputFiles(const char *folder, const char *baseName, int32_t firstPage, int32_t lastPage,
                     const char *extension, HWND owner);
// 1 when the folder exists, holds no visible file, takes a file and, with freeSpace 1, the user accepts its
// free space.
int CheckOutputFolder(const char *folder, int32_t freeSpace, HWND owner);
// The folder chooser, rooted at the desktop, from the edit's folder; a chosen folder replaces its text.
void BrowseOutputFolder(HWND dialog, UCWEdit &folderEdit);

class CWOutputPictureBaseDlg : public CWModalLoopDlg {
 public:
  CWOutputPictureBaseDlg();
  int GetTemplateID() override { return 406; }
  // Mode 1: editing a recorded step.
  void SetData(const QVWriteSettings &settings, CPageView *view, int32_t mode);
  // Copying would leave the pane pointing into the copied-from dialog.
  CWOutputPictureBaseDlg(const CWOutputPictureBaseDlg &) = delete;
  CWOutputPictureBaseDlg &operator=(const CWOutputPictureBaseDlg &) = delete;
  const QVWriteSettings &GetSettings() const { return m_settings; }

  int DataToControls() override;
  int ValidateControls() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  virtual void PreviewStep();
  // The preview mode the working settings ask for while the check box is on.
  virtual int PreviewMode() const;
  void EndPreview();

  QVWriteSettings m_settings;
  QVWriteSettings m_initial;
  CWOutputCommonCtrl m_output{2};
  CWOutputSizeCtrl m_size;
  CPageView *m_view = nullptr;
  int32_t m_mode = 0;
  int32_t m_preview = 0;
};

enum : int {
  QV_OUTPUT_PREVIEW = 1359,
  QV_OUTPUT_BASENAME = 1196,
  QV_OUTPUT_FORMAT = 1198,
  QV_OUTPUT_FOLDER = 1199,
  QV_OUTPUT_BROWSE = 1200,
  QV_OUTPUT_FIRST = 1201,
  QV_OUTPUT_LAST = 1202,
  QV_OUTPUT_OPTIONS = 1203,
  QV_OUTPUT_FIRST_SLIDER = 1204,
  QV_OUTPUT_LAST_SLIDER = 1205,
  QV_OUTPUT_ALL_PAGES = 2266,
  QV_OUTPUT_PAGE_RANGE = 2267,
};

class CWOutputPictureDlg : public CWOutputPictureBaseDlg {
 public:
  // Load flag 1: the values of the last confirmed export come in over those handed in.
  CWOutputPictureDlg(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view, int32_t mode,
                     int32_t load);
  int GetTemplateID() override { return 477; }
  void AttachControls() override;
  int DataToControls() override;
  int ValidateControls() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  void SetData(const QVWriteSettings &settings, const EXPORTFILE_INFO &job, CPageView *view, int32_t mode);
  // After OK: the settings and the file part of the job into the caller's records.
  void GetResult(QVWriteSettings &settings, EXPORTFILE_INFO &job) const;
  // The section "WriteSettingsForDlg" below "Data"; missing values keep theirs.
  void LoadSettings();
  void SaveSettings() const;

  // Whether the format of that caption has an options dialog in the colour mode.
  static int HasFormatOptions(const char *caption, uint32_t colorMode);

  EXPORTFILE_INFO m_job;

 protected:
  int PreviewMode() const override;

 private:
  void FillFormats();
  void FormatStep();
  void EnablePageFields(int enable);
  // The page group after the output area changed: the selection is output from the current page alone.
  void AreaStep();
  void OnBrowse();
  UCString SelectedFormat() const;
  int IsStory() const { return m_settings.m_singlePage != 1; }

  UCWEdit m_nameEdit, m_folderEdit, m_firstEdit, m_lastEdit;
  UCWFlatButton m_firstButton, m_lastButton;
  UCWPopupSlider m_firstSlider, m_lastSlider;
  int32_t m_initialFirst = 0, m_initialLast = 0, m_initialLowest = 0, m_initialHighest = 0;
  int m_formatsFilled = 0;
};
