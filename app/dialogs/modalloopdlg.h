// The base of the dialogs that work over a live page: run modeless under a loop of their own, so that
// the page keeps drawing and taking input until OK or Cancel ends the loop; or as an ordinary modal
// dialog. A named dialog remembers where it stood.
#pragma once

#include <cstdint>

#include "app/controls/ucwdialogimpl.h"
#include "app/shell/ucwmessageloop.h"
#include "common/string/ucstring.h"

class UCFilePath;

class CWModalLoopDlg : public UCWDialogImplT<UCWindow>, protected UCWMessageFilter {
 public:
  CWModalLoopDlg();
  explicit CWModalLoopDlg(const UCString &positionName);
  ~CWModalLoopDlg() override;

  // Loop flag 0: a modal dialog over the owner (the main window without one). 1: modeless, under the
  // application's loop until the dialog ends. Answers the end code (IDOK, IDCANCEL), -1 when no window
  // could be made.
  virtual INT_PTR DoModalLoop(int32_t flag, HWND owner = nullptr, LPARAM initParam = 0);
  // The modeless loop itself, on the dialog made already.
  INT_PTR RunModalLoop();
  int IsLoopRunning() const { return m_loopRunning; }
  // Ends the loop with the code; the window stays until the loop has returned.
  void EndModalLoop(INT_PTR result);
  BOOL EndDialog(INT_PTR result) override;

  // The rectangle kept under "Data\<name>_ModalLoopDlgPos"; nothing without a name.
  int LoadPosition();
  void SavePosition();
  // Moves the dialog to the remembered place, inside the nearest monitor's work area.
  void InitPosition();
  const RECT *GetRememberedRect() const { return m_hasPosition ? &m_position : nullptr; }
  // Where the positions are kept; the application's settings folder unless a test gives one.
  void SetSettingsRoot(const UCFilePath *root) { m_settingsRoot = root; }

 protected:
  void EndByCommand(INT_PTR result) override;
  void OnFinalMessage(HWND hwnd) override;
  BOOL PreTranslateMessage(MSG *msg) override;

  int32_t m_loopFlag = 0;

 private:
  const UCFilePath *Root() const;

  UCString m_positionName;
  const UCFilePath *m_settingsRoot = nullptr;
  RECT m_position{};
  int32_t m_hasPosition = 0;
  volatile int32_t m_loopRunning = 0;
  int32_t m_loopEnded = 0;
  INT_PTR m_loopResult = IDCANCEL;
  UCWMessageLoop *m_loop = nullptr;
};
