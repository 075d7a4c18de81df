// The story dialogs in their least form: plain templates holding the values the story commands read.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/qvstorydocument.h"
#include "app/windows/storyrecords.h"

class QVStoryDocument;
class UCVOffscreen;

// Base of the dialogs below: the templates live in the program's resource library.
class CWStoryDialogBase : public UCWDialogImplT<UCWindow> {
 public:
  CWStoryDialogBase();
};

// The pages to insert; with a story the count and place are checked against it before the dialog ends.
class CWInsertPageDlg : public CWStoryDialogBase {
 public:
  // mode 1: editing a recorded step.
  CWInsertPageDlg(QVStoryDocument *story, int mode) : m_data(story), m_mode(mode) {}
  int GetTemplateID() override { return 2441; }
  int DataToControls() override;
  int ValidateControls() override;
  CInsertPageDlgData m_data;
  int32_t m_useTemplate = 0;
  // 1: editing a recorded step, which keeps no story to check against.
  int m_mode;
};

class CWStoryInfoDlg : public CWStoryDialogBase {
 public:
  CWStoryInfoDlg(QVStoryDocument::CREATESTRUCT &info, int mode) : m_info(info), m_mode(mode) {}
  int GetTemplateID() override { return 2442; }
  int DataToControls() override;
  int ControlsToData() override;

 private:
  QVStoryDocument::CREATESTRUCT &m_info;
  int m_mode;
};

class CWStoryMemoDlg : public CWStoryDialogBase {
 public:
  int GetTemplateID() override { return 2443; }
  int DataToControls() override;
  int ControlsToData() override;
  UCString m_memo;
};

class CWStoryEndingStartDlg : public CWStoryDialogBase {
 public:
  explicit CWStoryEndingStartDlg(QVStoryDocument *story);
  int GetTemplateID() override { return 2444; }
  int DataToControls() override;
  int ValidateControls() override;
  CStoryEndingStartDlgData m_data;
};

// The page setting of a crop-mark change; the thumbnail stays the caller's.
class CWChangeTombowDlg : public CWStoryDialogBase {
 public:
  CWChangeTombowDlg(const QVPageInfo &info, UCVOffscreen *thumbnail) : m_pageInfo(info), m_thumbnail(thumbnail) {}
  int GetTemplateID() override { return 2445; }
  int DataToControls() override;
  int ControlsToData() override;
  QVPageInfo m_pageInfo;

 private:
  UCVOffscreen *m_thumbnail;
};

// A Yes/No question with the keep-a-copy option; Run answers 6 for Yes.
class CWStoryPageBackupDlg : public CWStoryDialogBase {
 public:
  explicit CWStoryPageBackupDlg(unsigned alertId) : m_data(alertId) {}
  int GetTemplateID() override { return 2446; }
  int DataToControls() override;
  int ControlsToData() override;
  int Run(HWND owner);
  CStoryPageBackupDlgData m_data;
};

class CWStoryPageCountDlg : public CWStoryDialogBase {
 public:
  explicit CWStoryPageCountDlg(int32_t least) : m_data(least) {}
  int GetTemplateID() override { return 2447; }
  int DataToControls() override;
  int ValidateControls() override;
  int32_t GetPageCount() const { return m_data.count; }
  CStoryPageCountDlgData m_data;
};
