// Hooks for the shell tests: an initialised application whose main window records the commands it is
// sent, with an optional page, tool manager and colour slots.
#pragma once

#include <vector>

#include "app/shell/shellhooks.h"
#include "platform/win/windows.h"

// The English program texts in the process-wide table, once.
void LoadProgramTexts();

class TestHooks : public CShellHooks {
 public:
  TestHooks();
  ~TestHooks() override;
  bool IsInitialized() override { return initialized; }
  void FireEvent(int32_t event) override { events.push_back(event); }
  HWND GetMainWindow() override { return main; }
  QVLayerArray *GetActiveLayerArray() override { return layers; }
  CToolManager *GetToolManager() override { return tools; }
  CAppColorSet *GetColorSlots() override { return slots; }
  CAccelerator *GetDefaultShortcuts() override { return defaults; }
  int GetUseDither() override { return dither; }
  bool EditColor(HWND, uint32_t &color) override {
    if (!dialogAnswer) return false;
    color = *dialogAnswer;
    return true;
  }
  void SetFocusedEdit(HWND edit) override { focusedEdit = edit; }
  // The commands the main window was sent, emptied.
  std::vector<int> TakeCommands();

  bool initialized = true;
  std::vector<int32_t> events;
  HWND main = nullptr;
  QVLayerArray *layers = nullptr;
  CToolManager *tools = nullptr;
  CAppColorSet *slots = nullptr;
  CAccelerator *defaults = nullptr;
  int dither = 0;
  const uint32_t *dialogAnswer = nullptr;
  HWND focusedEdit = nullptr;
  CShellHooks *previous = nullptr;
};
