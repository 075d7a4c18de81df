// The application as the commands see it while a test body runs: current (GetApp), with a tool manager,
// preferences (the length unit) and a log of the events it fired. It never opens a window of its own.
#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/windows/palettewindow.h"
#include "common/window/ucwfontlist.h"

class CommandTestApp : public CBaseApp {
 public:
  // Runs the body with the application current.
  void Run(std::function<void(CommandTestApp &)> b) {
    body = std::move(b);
    RunApplication(*this);
  }
  int32_t &LengthUnit() { return preferences->m_otherGlobalLengthUnit; }
  // The system's font families, listed as the program lists them at its start.
  UCWFontList &ListFonts() {
    if (!fontList) {
      fontList = new UCWFontList;
      fontList->Enumerate(UCWFontList::kWithVertical);
    }
    return *fontList;
  }
  CToolManager &Tools() { return *toolManager; }
  // Every event fired while the body ran, in order.
  std::vector<int> events;

 protected:
  int InitInstance() override {
    toolManager = new CToolManager;
    preferences = new CAppPreference;
    AddEventHandler(&recorder);
    body(*this);
    return 0;  // the body is all there is to run
  }
  void ExitInstance() override {
    RemoveEventHandler(&recorder);
    // Palettes a body handed over with AddPalette; the base's exit would also save their placements.
    for (int i = 0; i < palettes.GetSize(); ++i) delete palettes[i];
    palettes.SetSize(0);
    delete preferences;
    preferences = nullptr;
    delete toolManager;
    toolManager = nullptr;
    delete fontList;
    fontList = nullptr;
  }

 private:
  struct Recorder : CEventHandler {
    explicit Recorder(std::vector<int> &log) : log(log) {}
    void OnEvent(int type, intptr_t, void *) override { log.push_back(type); }
    std::vector<int> &log;
  } recorder{events};
  std::function<void(CommandTestApp &)> body;
};
