// The panel frame tool's pane (the resolution and depth of the frame folders it makes) and the layer
// move tool's pane (how tone layers move, how the layer is chosen). They write the block at once and
// tell nobody.
#pragma once

#include "app/dialogs/tooloptiondlg.h"

class CWFrameToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kNonOptimize = 2569, kResolution = 1009, kBitCount = 1595 };
  int GetTemplateID() override { return 2553; }
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // Empties both lists and frees what their entries carry.
  void ReleaseLists();
};

class CWLayerMoveToolDlg : public CWToolOptionDlg {
 public:
  enum : int { kToneMove = 2182, kToneLabel = 2611, kUnusedList = 2183, kUnusedItem = 2504, kLayerMode = 2551,
               kAutoMode = 2552 };
  int GetTemplateID() override { return 873; }
  int DataToControls() override;
  void UpdateControls() override;
  void OnEvent(int type, intptr_t value, void *pointer) override;
  BOOL ProcessWindowMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result, DWORD map) override;
  // The tone list is for tone layers; nothing without a layer.
  void UpdateLayerEnabling(QVLayer *layer);
};
