// The two interfaces that tie the program together: anything that answers command ids, and anything that
// reacts to the application's events.
#pragma once

#include <cstdint>

// Command states; bit 0 set means the command may run.
enum : int {
  APPCMD_ENABLED = 1,
  APPCMD_DISABLED = 2,
  APPCMD_NOTHANDLED = 4,
  APPCMD_CHECKED = 5,
};

class CAppCommand {
 public:
  CAppCommand() = default;
  virtual ~CAppCommand() = default;
  virtual int GetCommandState(int commandId) = 0;
  // Non-zero when the command was carried out.
  virtual int DoCommand(int commandId) = 0;
};

class CEventHandler {
 public:
  CEventHandler() = default;
  virtual ~CEventHandler() = default;
  virtual void OnEvent(int type, intptr_t value, void *pointer) = 0;
};
