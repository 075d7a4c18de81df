// The print settings dialog: size kind, rotation, splitting over sheets and the output pane in its print
// form, over the live page, which shows the print layout of the working copy (and the output preview when
// asked). It ends with accepted (0), cancelled (1) or print now (2).
#pragma once

#include <cstdint>

#include "app/dialogs/modalloopdlg.h"
#include "app/dialogs/outputcommonctrl.h"
#include "common/memory/uctarray.h"
#include "core/documents/qvprintsettings.h"

class CPageView;

enum : int {
  QV_PRINTPICTURE_PRINT = 1236,
  QV_PRINTPICTURE_SIZE = 2555,
  QV_PRINTPICTURE_ROTATE = 2246,
  QV_PRINTPICTURE_SPLIT = 1432,
  QV_PRINTPICTURE_SPLIT_COUNT = 1488,
  QV_PRINTPICTURE_PREVIEW = 1359,
  QV_PRINTPICTURE_PANE = 1646,
};

class CWPrintPictureDlg : public CWModalLoopDlg {
 public:
  CWPrintPictureDlg();
  ~CWPrintPictureDlg() override;
  CWPrintPictureDlg(const CWPrintPictureDlg &) = delete;
  CWPrintPictureDlg &operator=(const CWPrintPictureDlg &) = delete;
  int GetTemplateID() override { return 2557; }
  void Prepare(const QVPrintSettings &settings, CPageView *view);
  // Keeps the page view's print layout from outliving the working copy when the window cannot be made.
  INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0) override;

  int DataToControls() override;
  int ControlsToData() override;
  int OnCancel() override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

  int32_t GetResult() const { return m_result; }
  const QVPrintSettings &GetSettings() const { return m_settings; }
  int32_t GetPreview() const { return m_preview; }
  // 0 when the first enabled sheet of the layout is under a pixel of the page, or so small that the
  // printer would need more than 2400 of its pixels per inch of the page.
  static int IsPlacementPrintable(const QVPrintSettings &settings, double resolution);

 private:
  void SizeChanged(int apply);
  void PreviewChanged();
  void ReadControls();
  int PlacementFits();
  void EndPrintLayout();
  int SelectedKind() const;

  CWOutputCommonCtrl m_output{1};
  CPageView *m_view = nullptr;
  QVPrintSettings m_settings;
  QVPrintSettings m_initial;
  UCTArray<uint32_t, 0> m_sizeKinds;
  int32_t m_preview = 0;
  int32_t m_attach = 0;
  int32_t m_applySize = 0;
  int32_t m_applyPane = 0;
  int32_t m_result = 1;
};
