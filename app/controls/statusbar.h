// The main frame's status bar: a 130-pixel part on the left and a text part, and a progress bar shown in
// the left part while a long operation runs, after which the kept status text comes back.
#pragma once

#include "app/controls/ucwcontrol.h"
#include "common/string/ucstring.h"

class UCWStatusBarCtrl : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "msctls_statusbar32"; }
  int Validate() override { return 1; }
  // Part 1; nothing without a window.
  void SetPartText(const char *text);
};

class UCWProgressBarCtrl : public UCWControl {
 public:
  void GetWndClassName(UCString &name) override { name = "msctls_progress32"; }
  // Both answer the position before.
  int SetPos(int position);
  int StepIt();
};

class UCWProgressStatusBar : public UCWStatusBarCtrl {
 public:
  static constexpr int kProgressPartWidth = 130;

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD mapId) override;

  void GetText(UCString &text) const { text = m_text; }
  // Kept only; ShowText puts it on the bar.
  void SetText(const char *text) { m_text = text ? text : ""; }
  void ShowText();

  // range: the low word the minimum, the high word the maximum; a text shows in part 1 while the progress
  // runs. True when the progress bar was made.
  bool BeginProgress(DWORD range, const char *text);
  void EndProgress();
  UCWProgressBarCtrl &GetProgressBar() { return m_progress; }

 private:
  UCWProgressBarCtrl m_progress;
  UCString m_text;
};
