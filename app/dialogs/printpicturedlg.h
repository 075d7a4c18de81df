// The print settings dialog in its least form: it carries a working copy of the print settings over
// the live page and ends with accepted (0), cancelled (1) or print now (2). While it is open the page
// view previews the print layout of the working copy.
#pragma once

#include <cstdint>

#include "app/dialogs/modalloopdlg.h"
#include "core/documents/qvprintsettings.h"

class CPageView;

// The print-now button.
enum : int { QV_PRINTPICTURE_PRINT = 1236 };

class CWPrintPictureDlg : public CWModalLoopDlg {
 public:
  CWPrintPictureDlg();
  int GetTemplateID() override { return 2557; }
  void Prepare(const QVPrintSettings &settings, CPageView *view);
  int ControlsToData() override;
  // Runs the dialog with the view's print preview around it.
  INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0) override;
  // The view previews the stored layout of the working copy, or the computed one.
  void BeginPreview();
  void EndPreview();
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  int32_t GetResult() const { return m_result; }
  const QVPrintSettings &GetSettings() const { return m_settings; }

 private:
  QVPrintSettings m_settings;
  QVPrintSettings m_initial;
  CPageView *m_view = nullptr;
  int32_t m_result = 1;
};
