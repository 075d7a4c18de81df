// The new story dialog: the pages described by numbers or by a template, beside a preview, with their
// count, the binding side, the side of the first page and, behind a button, the story information.
#pragma once

#include <cstdint>

#include "app/dialogs/pagechoicedlg.h"
#include "app/windows/storyrecords.h"

enum : uint32_t { QVALERT_NEWSTORY_MEMORY = 0xD080000A };

class CWNewStoryDlg : public CWPageChoiceDlg {
 public:
  enum : int {
    IDD = 856,
    ID_PAGE_COUNT = 1033,
    ID_BIND_RIGHT = 1026,
    ID_BIND_LEFT = 1027,
    ID_START_LEFT = 1028,
    ID_START_RIGHT = 1029,
    ID_STORY_INFO = 1030,
  };

  // callerFilled 0: the record is read from the settings store now and written back when the window
  // goes; 1: the caller fills and reads it and nothing is stored.
  explicit CWNewStoryDlg(int callerFilled = 0);

  int GetTemplateID() override { return IDD; }
  int DataToControls() override;
  int ControlsToData() override;
  const RESIZEANCHOR *GetResizeAnchors(int &count) const override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  CStoryDlgData m_data;

 protected:
  void OnDestroyDialog() override;

 private:
  int32_t m_callerFilled;
};
