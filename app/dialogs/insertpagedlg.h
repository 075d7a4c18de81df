// The insert pages dialog: the pages described by numbers or by a template, beside a preview, with
// their count and whether they go before or after the selected page.
#pragma once

#include <cstdint>

#include "app/dialogs/pagechoicedlg.h"
#include "app/windows/storyrecords.h"

class QVStoryDocument;

class CWInsertPageDlg : public CWPageChoiceDlg {
 public:
  enum : int { IDD = 424, ID_PAGE_COUNT = 1033, ID_BEFORE = 1169, ID_AFTER = 1170 };

  // callerFilled 0: the record is read from the settings store now and written back when the window
  // goes; 1: the caller fills and reads it and nothing is stored. Without a story nothing is checked
  // against one (a recorded step being edited).
  CWInsertPageDlg(QVStoryDocument *story, int callerFilled);

  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  const RESIZEANCHOR *GetResizeAnchors(int &count) const override;

  CInsertPageDlgData m_data;
  // The caller's template is shown on the templates' tab at the start.
  int32_t m_useTemplate = 0;

 protected:
  void OnDestroyDialog() override;

 private:
  int32_t m_callerFilled;
};
