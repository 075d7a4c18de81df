// The new-page and page-template dialogs in their least form: they carry the values the file commands
// give and take.
#pragma once

#include "app/dialogs/storydialogs.h"
#include "core/documents/qvpagedocument.h"

class UCVOffscreen;

class CWNewPageDlg : public CWStoryDialogBase {
 public:
  int GetTemplateID() override { return 2450; }
  NEWPAGEINFO m_info;
};

class CWPageTemplateDlg : public CWStoryDialogBase {
 public:
  // preview: shown, not owned.
  CWPageTemplateDlg(const QVPageInfo &info, UCVOffscreen *preview) : m_pageInfo(info), m_preview(preview) {}
  int GetTemplateID() override { return 2451; }
  QVPageInfo m_pageInfo;
  UCVOffscreen *m_preview;
};
