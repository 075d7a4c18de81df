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
