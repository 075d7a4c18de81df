// The frame of the filter dialogs with settings: the remembered place and preview switch, the
// application's modal mode while the dialog is up, and the preview, which either goes to a receiver or
// runs the dialog's step-wise filter over the page's current layer in slices between timer ticks.
#pragma once

#include <cstdint>

#include "app/dialogs/modalloopdlg.h"
#include "app/filters/filterdlgdata.h"

class CFilterSmartDraw;
class CPageWindow;
class QVLayerFilterData;
struct MODALREQUEST;

// Takes the filter dialog's records: null puts the receiver's own record back. preview is 1 while the
// dialog is open.
class IFilterRecordReceiver {
 public:
  virtual ~IFilterRecordReceiver() = default;
  virtual void ApplyFilterRecord(const QVLayerFilterData *record, int preview) = 0;
};

inline constexpr int FILTERDLG_PREVIEW_TIMER = 12345;

// Runs the filter's steps until it is done or the budget of the tick count has passed; then shows
// what changed. 1 while steps remain.
int FilterRunSlice(CFilterSmartDraw &filter, DWORD budgetMs);
inline constexpr int FILTERDLG_PREVIEW_CHECK = 1359;

class CWFilterDlg : public CWModalLoopDlg {
 public:
  CWFilterDlg() = default;

  virtual int OnInitDialog();
  virtual int OnOK();
  int OnCancel() override;
  INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0) override;
  virtual int GetModalModeInfo(MODALREQUEST &request);
  virtual void OnPreviewChanged() {}
  virtual void OnParametersChanged() {}

  void SetDlgData(CFilterDlgData *record);
  CFilterDlgData *GetDlgData() const { return dlgData; }
  void SetPreviewCheck(int id);
  int IsPreviewOn() const;
  void SetPreview(int on);
  void OnPreviewClicked(int id);

  CPageWindow *pageWindow = nullptr;
  IFilterRecordReceiver *receiver = nullptr;
  int32_t targetMode = 0;
  int32_t slotIndex = 0;

 protected:
  int DataToControls() override { return OnInitDialog(); }
  int ControlsToData() override { return OnOK(); }
  // Saves the window's rectangle and the record; the parameters too when asked.
  void SaveSettings(int withParameters);

  CFilterDlgData *dlgData = nullptr;
  int32_t previewCheckID = -1;
};

class CWFilterSmartDrawDlg : public CWFilterDlg {
 public:
  CWFilterSmartDrawDlg() = default;
  ~CWFilterSmartDrawDlg() override;

  int OnInitDialog() override;
  int OnOK() override;
  int OnCancel() override;
  void OnPreviewChanged() override;
  void OnParametersChanged() override;
  void OnTimer(UINT_PTR id);
  void StartPreviewTimer();
  void StopPreviewTimer();
  int IsTimerRunning() const { return timerRunning; }

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;

 protected:
  // The record that previews and commits carry: a fresh one with the dialog's parameters written in.
  virtual void FillRecord(QVLayerFilterData &record) const = 0;
  int IsPageLayerTarget() const;
  void SendRecord(int withParameters);
  // The read image derived once with the dialog's parameters in its slot.
  void PreviewReadImage();

  CFilterSmartDraw *filter = nullptr;
  int32_t timerRunning = 0;
  int32_t initPending = 1;
  int32_t finishOnOK = 1;
};
