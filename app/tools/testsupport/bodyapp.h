// An application that is the running one while its body runs, with preferences of its own, and then
// ends: for tool tests that need the application's command dispatch or preferences.
#pragma once

#include <functional>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"

struct BodyApp : CBaseApp {
  std::function<void(CAppPreference &)> body;
  int InitInstance() override {
    preferences = new CAppPreference;
    body(*preferences);
    delete preferences;
    preferences = nullptr;
    return 0;
  }
  void ExitInstance() override {}
};
