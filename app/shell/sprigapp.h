// The edition's application and its windowed form: the main frame with its menu bar, tool bar, status
// bar and document client, the splash window, the start-up dialogs and the open dialog.
#pragma once

#include <cstdint>

#include "app/controls/dialogbar.h"
#include "app/controls/splashwindow.h"
#include "app/controls/statusbar.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/controls/ucwfiledialog.h"
#include "app/controls/ucwwindowimpl.h"
#include "app/shell/baseapp.h"
#include "app/shell/helppopup.h"

class CUserEnvironment;

inline constexpr UINT QV_MSG_OPEN_PATHS = 1025;     // lParam: a UCTArray of paths the frame takes over
inline constexpr UINT QV_MSG_CLEAR_STATUS = 2024;   // wParam: the window whose help text ends
inline constexpr UINT QV_MSG_STATUS_TEXT = 2025;    // lParam: the text, or none to clear it
inline constexpr int MAINFRM_TOOLBAR = 100;
inline constexpr int MAINFRM_STATUSBAR = 101;
inline constexpr int MAINFRM_EASYVIEW = 102;
// The placement record, stored field by field in 44 bytes.
inline constexpr int MAINFRM_PLACEMENT_SIZE = 44;
void WritePlacementRecord(const WINDOWPLACEMENT &placement, unsigned char out[MAINFRM_PLACEMENT_SIZE]);
// False for a record that is not a placement (another length word, an empty rectangle).
bool ReadPlacementRecord(const unsigned char in[MAINFRM_PLACEMENT_SIZE], WINDOWPLACEMENT &placement);

class CWMainFrm : public UCWWindowImplT<UCWindow>, public UCWDialogBarBase {
 public:
  CWMainFrm();
  ~CWMainFrm() override;
  void GetWndClassName(UCString &name) override { name = "QV40FrameWnd"; }
  // 1 when the frame and its children were made.
  int CreateFrame();
  HWND GetClientWindow() const { return m_client; }
  UCWProgressStatusBar &GetStatusBar() { return m_status; }
  CWHelpPopup &GetHelpPopup() { return m_helpPopup; }

  int IsBarVisible(int bar);
  void ToggleBar(int bar);
  void ShowBar(int bar, int show);
  // The easy view panel (bar 102), shown or not.
  void CreateEasyView(int show);
  void DestroyEasyView();
  int GetSplitterPos() const { return m_splitterPos; }
  void SetSplitterPos(int pos) {
    m_splitterPos = pos > 0 ? pos : m_splitterPos;
    Layout();
  }
  void LoadWindowPlacement(const char *key);
  void SaveWindowPlacement(const char *key);
  void LoadDialogBarPlacement(const char *key);
  void SaveDialogBarPlacement(const char *key);

  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  void Layout();
  HWND BarWindow(int bar);
  void ShowReason(const UCString &text);
  void EndReason();

  HWND m_client = nullptr;
  HWND m_easyView = nullptr;
  CWHelpPopup m_helpPopup;
  // Six tool cells of their widest (59 pixels and a line each): every tool's picture whole, the
  // panel's default split between its layer lists kept and its large tone cells two abreast.
  int32_t m_splitterPos = 360;
  UCWProgressStatusBar m_status;
  // While a greyed menu item's reason is on the status bar: the text it covers, given back after.
  bool m_showsReason = false;
  UCString m_coveredText;
  UCWDialogBar m_toolBar;
  UCWModelessDialogImplT<UCWindow> *m_toolPage = nullptr;
};

class CWSplashWindow : public UCWSplashWindow {
 public:
  CWSplashWindow() : UCWSplashWindow(125, UCW_SPLASH_MINTIME | UCW_SPLASH_DRAWOVER, 1000) {}
  void DrawOver(HDC dc) override;
};

// The reset choices offered when Shift is held at start.
class CWInitStartDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWInitStartDlg(CUserEnvironment &environment);
  int GetTemplateID() override { return 2410; }
  int DataToControls() override;
  int ControlsToData() override;
  int32_t resetChoices[4] = {0, 0, 0, 0};

 private:
  CUserEnvironment &m_environment;
};

class CWInitUIModeDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWInitUIModeDlg();
  int GetTemplateID() override { return 2411; }
  int DataToControls() override;
  int ControlsToData() override;
  int32_t movieGuide = 0;
  // What the edition reads: 1 shows the beginner's assistant beside the palettes, 0 every palette alone,
  // which is what a start without a choice gives.
  int32_t uiMode = 0;
};

class CWRequirementsDlg : public UCWDialogImplT<UCWindow> {
 public:
  explicit CWRequirementsDlg(uint16_t flags);
  int GetTemplateID() override { return 2412; }
  int DataToControls() override;
  int ControlsToData() override;
  int32_t doNotShowAgain = 0;

 private:
  uint16_t m_flags;
};

class CWMIPromotionDlg : public UCWDialogImplT<UCWindow> {
 public:
  CWMIPromotionDlg();
  int GetTemplateID() override { return 2413; }
  int ControlsToData() override;
  int OnCancel() override;
  int32_t doNotShowAgain = 0;
};

// Scanning: no scanner is reachable yet, so no source can be chosen.
class CWTwain {
 public:
  CWTwain() = default;
  virtual ~CWTwain() = default;
  int InitIdentity(HWND) { return 0; }
  int SelectSource() { return 0; }
  // Starts a scan whose image goes to the target window: 1 started; 0 when none could start (the
  // missing source manager shown).
  int Acquire(HWND target, int showUI, int modal, int count);
};

class CSprigApp : public CBaseApp {
 public:
  int GetCommandState(int commandId) override;
  int DoCommand(int commandId) override;
  void CreateMainWindows() override;
  void SetDefaultShortcuts(CAccelerator *set) override;
  int CreateTools(CToolManager *manager) override;
  void SetDefaultColorSets(CAppColorSet *slots) override;
  // 1 when the key selected a tool or a colour slot.
  int PreTranslateKey(MSG *msg) override;
  void ResetPaletteLayout() override;
};

class CWSprigApp : public CSprigApp {
 public:
  CWSprigApp();
  ~CWSprigApp() override;
  UCWindow *GetMainFrame() override { return &m_mainFrm; }
  int GetCommandState(int commandId) override;
  int DoCommand(int commandId) override;
  CWMainFrm &GetMainFrm() { return m_mainFrm; }
  void CreateMainWindows() override;
  void SavePlacement() override;
  BOOL PreTranslateMessage(MSG *msg) override;
  int BeginProgress(int maximum, const char *title) override;
  void SetProgressPos(int position) override;
  void StepProgress() override;
  void EndProgress() override;

 protected:
  void ShowSplash() override;
  int IsSplashValid() override { return m_splash.IsValid(); }
  void DestroySplash() override { m_splash.Destroy(); }
  HWND GetSplashWindow() override { return m_splash; }
  int RunInitStartDialog() override;
  int RunInitUIModeDialog(int &movieGuide) override;
  void RunRequirementsDialog(uint16_t flags, int &hide) override;
  int RunPromotionDialog(int &hide) override;
  int RunOpenDialog(UCFilePath &folder, int32_t &filterIndex, UCFilePath &chosen) override;
  void CreateTwain() override;
  void DeleteTwain() override;
  void HideCommandHelp() override { m_mainFrm.GetHelpPopup().ShowPopup(false); }
  int RunPreferenceDialog(int page, int fixedPage, int &shownPage) override;
  int RunShortcutDialog() override;
  void RunVersionDialog() override;

  CWMainFrm m_mainFrm;
  CWSplashWindow m_splash;
};

// Runs the windowed application with the command line's document paths; the process exit code.
int RunWindowedApplication(int argc, char **argv);
// The start of the program: one instance per user. A second start hands its paths to the first and
// ends with 0.
int WinMain(int argc, char **argv);
