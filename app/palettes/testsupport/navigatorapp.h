// A running application with the real page window and a shown navigator palette beside the document
// client.
#pragma once

#include "app/palettes/navigator.h"
#include "app/shell/testsupport/apphost.h"
#include "app/windows/pagewindow.h"

class NavigatorApp : public HostApp {
 public:
  CNavigator *navigator = nullptr;
  CPageWindow *NewPageWindow() override { return new CPageWindowObject; }

 protected:
  void CreateMainWindows() override {
    HostApp::CreateMainWindows();
    navigator = new CNavigator;
    AddPalette(navigator);
    const RECT r{560, 0, 780, 200};
    navigator->Create(frame, &r);
  }
};
