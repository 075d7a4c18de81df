// The File menu's import commands: a page file into a story.
#pragma once

#include <cstdint>

#include "app/commands/storycommands.h"

// Through the story family, whose refusals (read-only, imposition view, page limit) it shares.
class CCommandFileImportPageFile : public CCommandStoryBase {
 public:
  explicit CCommandFileImportPageFile(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Scanning into a page window: the shown one, the story's first selected page opened, or a new page.
class CCommandFileImportTWAIN : public CCommandBase {
 public:
  explicit CCommandFileImportTWAIN(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// Scanning for the main window.
class CCommandFileImportTWAINNew : public CCommandBase {
 public:
  explicit CCommandFileImportTWAINNew(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *) override { return APPCMD_ENABLED; }
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};
