// The File menu's export commands: the story's or page's text as a text file, and the noncom delivery
// set's page list.
#pragma once

#include <cstdint>
#include <string>

#include "app/commands/commandbase.h"
#include "app/commands/exportinfo.h"

class CStoryDocHandler;
class QVWriteSettings;

// The text of the shown page, or of every page of the story, into one CP932 text file.
class CCommandFileExportTextFile : public CCommandBase {
 public:
  explicit CCommandFileExportTextFile(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The noncom delivery set: page images named by page number in one folder and a text list of them.
class CCommandFileExportNoncom : public CCommandBase {
 public:
  explicit CCommandFileExportNoncom(int32_t id);
  // 1 for a story in the imposition view while a writing plug-in offers "TIF".
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  // The page list "<base name>.txt" in the image folder, replacing an older one; CP932 with CR LF.
  static void WritePageList(CStoryDocHandler *story, const QVWriteSettings &settings, const NONCOMEXPORT_INFO &options);
};

// Writes the bytes to the path through a temporary file in the same folder that then replaces it, so
// that a failure leaves the old file as it was. Errors are raised.
void WriteReplacingFile(const UCFilePath &path, const std::string &bytes);
