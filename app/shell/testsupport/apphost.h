// An application run for real by the tests, headless: its main window is a plain frame with a document
// client, and the test's body runs inside the message loop once start-up is done; the body's end quits.
#pragma once

#include <ctime>
#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/windows/pagewindow.h"
#include "common/base/ucexception.h"
#include "common/window/ucwenv.h"
#include "platform/win/windows.h"

// A page window that shows a file without reading it, so that tests open many at little cost.
class FakePageWindow : public CPageWindowObject {
 public:
  static inline int storiesOpened = 0;
  int OpenStory(const UCFilePath &path) override {
    ++storiesOpened;
    return ShowDocument(path);
  }
  int OpenPage(const UCFilePath &path) override { return ShowDocument(path); }
  int QueryClose() override { return refuse ? 0 : 1; }
  int refuse = 0;
};

class HostApp : public CBaseApp {
 public:
  std::vector<int> steps;
  int throwAtStep = 0;
  int splashShown = 0;
  int uiModeDialogs = 0;
  int uiModeMovieGuide = 0;
  int promotionAnswer = 0;
  int initStartDialogs = 0;
  std::vector<int> frameCommands;
  std::function<void(HostApp &)> body;
  std::function<void(HostApp &)> onSavePlacement;
  HWND frame = nullptr;
  HWND client = nullptr;

  CPageWindow *NewPageWindow() override { return new FakePageWindow; }
  int BeginProgress(int maximum, const char *) override {
    progress.push_back(maximum);
    return 1;
  }
  std::vector<int> progress;
  // The open dialog's answer: its result and chosen path; what it was shown.
  int openResult = 2;
  UCFilePath openChosen;
  UCFilePath openShownFolder;
  CAppPreference *Preferences() { return preferences; }
  // Stands the given environment in for the program's and answers the one it replaced, for a test that
  // must not touch the folders beside the test programs.
  CUserEnvironment *SwapEnvironment(CUserEnvironment *env) {
    std::swap(env, userEnvironment);
    return env;
  }

 protected:
  void OnStartupStep(int step) override {
    steps.push_back(step);
    // No question about news unless a test wants one.
    if (step == 24 && !askForNews) {
      preferences->m_introductionMode = 0;
      preferences->m_introductionLastTime = static_cast<int64_t>(std::time(nullptr));
    }
    // No start-up story unless a test wants one.
    if (step == 44 && !startupStory && preferences->m_storyLaunchProcess == 0) preferences->m_storyLaunchProcess = -1;
    if (step == throwAtStep) ucThrowError(5);
    // The body runs once the loop runs, after what start-up posted.
    if (step == 44 && frame && !startupStory) PostMessageA(frame, WM_APP, 0, 0);
  }
  void ShowSplash() override { ++splashShown; }
  int RunInitStartDialog() override {
    ++initStartDialogs;
    return 2;
  }
  int RunInitUIModeDialog(int &movieGuide) override {
    ++uiModeDialogs;
    movieGuide = uiModeMovieGuide;
    return 7;
  }
  int RunPromotionDialog(int &hide) override {
    hide = 1;
    return promotionAnswer;
  }
  int RunOpenDialog(UCFilePath &folder, int32_t &filterIndex, UCFilePath &chosen) override {
    openShownFolder = folder;
    chosen = openChosen;
    if (openResult == IDOK) {
      openChosen.GetFolderPath(folder);
      filterIndex = 2;
    }
    return openResult;
  }
  void SavePlacement() override {
    if (onSavePlacement) onSavePlacement(*this);
  }
  void CreateMainWindows() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = FrameProc;
    wc.lpszClassName = "QvHostFrame";
    RegisterClassExA(&wc);
    frame = CreateWindowExA(0, "QvHostFrame", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                            nullptr, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 61000};
    client = CreateWindowExA(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 780, 560, frame,
                             nullptr, nullptr, &ccs);
    ucwSetMainWnd(frame, client);
  }

 public:
  int askForNews = 0;
  int startupStory = 0;
  // The start-up story may ask a question, whose box would pump a body posted before it: such a body
  // waits for the main loop to run dry.
  BOOL OnIdle(int idleCount) override {
    if (startupStory && frame && !bodyPosted) bodyPosted = PostMessageA(frame, WM_APP, 0, 0);
    return CBaseApp::OnIdle(idleCount);
  }

 private:
  BOOL bodyPosted = FALSE;
  static LRESULT FrameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    auto *app = static_cast<HostApp *>(GetApp());
    switch (m) {
      case WM_APP:
        if (app && app->body) app->body(*app);
        if (app) app->Quit();
        return 0;
      case WM_COMMAND:
        if (app) app->frameCommands.push_back(LOWORD(w));
        return 0;
      case WM_CLOSE:
        if (app) app->Quit();
        return 0;
      case WM_DESTROY:
        ucwSetMainWnd(nullptr, nullptr);
        PostQuitMessage(0);
        return 0;
    }
    return DefFrameProcA(h, app ? app->client : nullptr, m, w, l);
  }
};
