// The open dialog for documents: the system's open dialog with a pane of its own that shows, for the
// file under the cursor, a preview and the page's sizes, or an image's pixel size and resolution.
#pragma once

#include <cstdint>

#include "app/controls/ucwfiledialog.h"
#include "app/fileio/docinfothread.h"

class CWOpenDocDlg : public UCWFileDialogImpl {
 public:
  enum : int {
    ID_PREVIEW = 1077,
    ID_RESOLUTION = 1138,
    ID_PAGE_SIZE = 1134,
    ID_FINISH_SIZE = 1135,
    ID_FRAME_SIZE = 1136,
    ID_BLEED = 1137,
    ID_NOTICE = 1426,
  };
  CWOpenDocDlg(const char *folder, int filterIndex, UINT filterTextId, HWND owner);
  ~CWOpenDocDlg() override;

  void OnInitDone() override;
  void OnSelChange() override;
  int OnFileOK() override { return 0; }
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // Starts the worker on the file, or clears the pane when it is none the pane can show.
  void ShowFile(const UCFilePath &path);

 private:
  void ClearTexts();
  void OnResult(uint32_t run, const DOCINFO_RESULT &result);
  void DrawPreview(const DRAWITEMSTRUCT &item);
  void DropResults();

  CDocInfoThread m_worker;
  // The run whose answer the pane waits for; 0 for none.
  uint32_t m_shownRun = 0;
  QVPageInfo *m_pageInfo = nullptr;
  UCVOffscreen *m_thumbnail = nullptr;
  DOCINFO_IMAGEINFO *m_imageInfo = nullptr;
};
