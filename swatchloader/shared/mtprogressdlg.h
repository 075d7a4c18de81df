// The progress of an installation or an uninstallation: the phase, the current item, a counter of items
// and a bar of units, and Cancel, which only marks the operation cancelled for the engine's next check.
#pragma once

#include <cstdint>

#include "app/controls/statusbar.h"
#include "app/controls/ucwcontrol.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/shell/ucwmessageloop.h"

class MTWProgressDlg : public UCWModelessDialogImplT<UCWindow> {
 public:
  enum : int { IDC_PHASE = 1002, IDC_ITEM = 1003, IDC_BAR = 1001, IDC_COUNTER = 1004 };
  // The bar's range.
  static constexpr int kBarRange = 1000;

  int GetTemplateID() override { return 130; }
  void AttachControls() override;
  int DataToControls() override;
  // There is no OK: Enter does not end the dialog.
  int ControlsToData() override { return 0; }
  // Cancel stays disabled once pressed and the dialog stays open.
  int OnCancel() override;

  // Both totals positive: item 0 at 0 units; otherwise an empty counter and an empty bar.
  void SetTotals(int items, int64_t units);
  // The counter is written when the item changes, the bar when its position does.
  void SetPosition(int items, int64_t units);
  void SetPhaseText(const char *text) { m_phase.SetTitleText(text ? text : ""); }
  void SetItemText(const char *text) { m_item.SetTitleText(text ? text : ""); }
  void EnableCancel(int enable) { m_cancel.EnableWindow(enable ? TRUE : FALSE); }
  int IsCancelled() const { return m_cancelled; }
  void ClearCancelled() { m_cancelled = 0; }

 private:
  UCWControl m_phase;
  UCWControl m_item;
  UCWProgressBarCtrl m_bar;
  UCWControl m_counter;
  UCWControl m_cancel;
  int32_t m_totalItems = 0;
  int32_t m_lastItem = -1;
  int32_t m_totalUnits = 0;
  int32_t m_lastPosition = -1;
  int32_t m_cancelled = 0;
};

// The progress dialog as the installer's and the uninstaller's dialogs run it for their engines: made on
// first use as a modeless dialog over its owner, which waits disabled below it while it shows.
class MTProgressHost {
 public:
  explicit MTProgressHost(HMODULE module) { m_dialog.SetModule(module); }
  ~MTProgressHost() { Destroy(); }
  MTProgressHost(const MTProgressHost &) = delete;
  MTProgressHost &operator=(const MTProgressHost &) = delete;

  void Show(int show, UCWindow &owner);
  // Runs the messages waiting for the progress dialog, then answers its cancelled flag.
  int IsCancelled();
  void EnableCancel(int enable);
  void SetText(const char *text);
  void SetItemText(const char *text);
  void Start(int items, int64_t units);
  void Step(int items, int64_t units);
  void Destroy();
  MTWProgressDlg &GetDialog() { return m_dialog; }

 private:
  MTWProgressDlg m_dialog;
  UCWMessageLoop m_loop;
};
