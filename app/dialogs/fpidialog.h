// The image import dialog: the open dialog over the file types the plug-ins read, with a pane of its own
// that shows the selected image's pixel size and, while the preview is on, its thumbnail, both read by a
// worker so that a large file keeps the dialog answering. The last folder and file type are remembered.
#pragma once

#include <cstdint>
#include <memory>

#include "app/controls/ucwfiledialog.h"
#include "app/fileio/fpithumbnailthread.h"
#include "common/geometry/ucrect.h"

class CInitialFolder;
class UCVOffscreen;

class CWFPIDialog : public UCWFileDialogImpl {
 public:
  enum : int {
    ID_PREVIEW = 1077,
    ID_WIDTH = 1314,
    ID_HEIGHT = 1315,
    ID_SHOW_PREVIEW = 1359,
  };
  CWFPIDialog(int typeMask, HWND owner, double resolution, const char *fileName = nullptr);
  ~CWFPIDialog() override;

  // 1 with a file chosen, which becomes the remembered folder and type; 2 cancelled.
  INT_PTR DoModal() override;
  void OnInitDone() override;
  void OnSelChange() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  // Reads the file for the pane, or clears the pane when the path is no file.
  void ShowFile(const UCFilePath &path);
  double GetResolution() const { return m_resolution; }
  const CInitialFolder *GetInitialFolder() const { return m_initial.get(); }

  // One switch for every import dialog of the run: on at start, never saved.
  static int &PreviewFlag();

 private:
  void OnResult(uint32_t run, const FPITHUMBNAIL_RESULT &result);
  void DrawPreview(const DRAWITEMSTRUCT &item);
  void Forget();
  void SetSizeTexts(const FPITHUMBNAIL_RESULT *result);
  void RepaintPreview();

  int m_typeMask;
  UCVOffscreen *m_thumbnail = nullptr;
  UCVOffscreen *m_image = nullptr;
  int m_colorMode = 3;
  UCRect m_thumbnailRect;
  double m_resolution;
  std::unique_ptr<CInitialFolder> m_initial;
  CFPIThumbnailThread m_worker;
  // The run whose answer the pane waits for; 0 for none.
  uint32_t m_shownRun = 0;
};
