// What the colour slots, the shortcut set and the menus ask of the running application. The start-up
// installs one object over the application (it serves the menus too); until then, and in tests without
// one, every answer is the one of a program with no window, no page and no tool.
#pragma once

#include <cstdint>

#include "app/controls/menu.h"
#include "platform/win/windows.h"

class CAccelerator;
class CAppColorSet;
class CBrowseItem;
class CToolManager;
class QVLayer;
class QVLayerArray;

class CShellHooks : public CMenuHooks {
 public:
  ~CShellHooks() override = default;
  virtual bool IsInitialized() { return false; }
  virtual void FireEvent(int32_t /*event*/) {}
  // Runs a command as a menu item or key would; 0 when nobody handled it.
  virtual int DispatchCommand(int32_t /*commandId*/) { return 0; }
  virtual HWND GetMainWindow() { return nullptr; }
  // The layer array of the active page window's document, or none.
  virtual QVLayerArray *GetActiveLayerArray() { return nullptr; }
  virtual CToolManager *GetToolManager() { return nullptr; }
  virtual CAppColorSet *GetColorSlots() { return nullptr; }
  virtual CAccelerator *GetDefaultShortcuts() { return nullptr; }
  virtual CAccelerator *GetShortcuts() { return nullptr; }
  // The preference that keeps monochrome layers dithered.
  virtual int GetUseDither() { return 0; }
  // Refreshes the views of the active page with an update hint.
  virtual void UpdateActivePageViews(uint32_t /*hint*/) {}
  // The colour dialog on a colour; false when the user cancels.
  virtual bool EditColor(HWND /*owner*/, uint32_t & /*color*/) { return false; }
  // The layer of the active page holds its new colours; the step that gives back the old ones.
  virtual void RecordLayerColor(QVLayer * /*layer*/, uint32_t /*oldMain*/, uint32_t /*oldSub*/, uint32_t /*oldMask*/) {}
  // The material palette brought up on the tone's item, else on the factory tones.
  virtual void ShowToneInMaterials(CBrowseItem * /*tone*/) {}
  // The edit control that has the keyboard focus and takes the Edit menu's commands, or none.
  virtual void SetFocusedEdit(HWND /*edit*/) {}
  // The user set's key texts.
  void SetMenuShortcuts(HMENU menu) override;
};

// Never null: the installed object or a shared one of defaults.
CShellHooks &shellHooks();
// Installs hooks, also as the menu hooks (null: the defaults again), and answers the previous ones.
CShellHooks *SetShellHooks(CShellHooks *hooks);
