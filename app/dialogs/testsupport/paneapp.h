// A headless application for pane tests: panes made under its frame, and every tool option change it
// broadcasts recorded with its sender.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "app/dialogs/tooloptiondlg.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/toolparam.h"
#include "platform/win/windows.h"

namespace panetest {

// Every tool option change the application broadcasts, with its sender.
struct Recorder : CEventHandler {
  void OnEvent(int type, intptr_t value, void *pointer) override {
    if (type == 6) seen.emplace_back(static_cast<int>(value), pointer);
  }
  std::vector<std::pair<int, void *>> seen;
};

// Runs the body inside a headless application with its own panes under the frame.
struct PaneApp {
  HostApp app;
  std::vector<UCWindow *> made;
  Recorder recorder;

  template <class Pane = CWToolOptionDlg>
  Pane *Make(CToolParam &param, int index) {
    UCWindow parent(app.frame);
    UCWindow *w = param.CreatePane(&parent, index);
    if (w) made.push_back(w);
    return dynamic_cast<Pane *>(w);
  }
  ~PaneApp() {
    for (UCWindow *w : made) {
      DestroyWindow(*w);
      delete w;
    }
  }
};

inline void runIn(const std::function<void(PaneApp &)> &body) {
  ShellHome home;
  PaneApp run;
  run.app.body = [&](HostApp &app) {
    app.AddEventHandler(&run.recorder);
    body(run);
    app.RemoveEventHandler(&run.recorder);
    for (UCWindow *w : run.made) {
      DestroyWindow(*w);
      delete w;
    }
    run.made.clear();
  };
  ASSERT_EQ(RunApplication(run.app), 0);
}

inline void typeInto(HWND edit, const char *keys) {
  for (const char *k = keys; *k; ++k) SendMessageA(edit, WM_CHAR, static_cast<WPARAM>(*k), 0);
}

inline void clearField(HWND edit) {
  SendMessageA(edit, EM_SETSEL, 0, -1);
  SendMessageA(edit, WM_CLEAR, 0, 0);
}

}  // namespace panetest
