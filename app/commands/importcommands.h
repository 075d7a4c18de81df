// The File menu's import commands: a page file into a story; layer files, images, Photoshop and text
// files into a page; scans.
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

// Layer files into the page above the view's target layer: chosen files (40042), or every layer file of
// a chosen folder (40081, only while the view has no target layer).
class CCommandFileImportLayerFile : public CCommandBase {
 public:
  explicit CCommandFileImportLayerFile(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;

 protected:
  int32_t wholeFolder = 0;
};

class CCommandFileImportMultiLayerFile : public CCommandFileImportLayerFile {
 public:
  explicit CCommandFileImportMultiLayerFile(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
};

// An image file read through the plug-in of its extension and placed interactively; the placement's
// end records it.
class CCommandFileImportImageFile : public CCommandBase {
 public:
  explicit CCommandFileImportImageFile(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t CanSkipDialog() override { return 0; }
  int32_t NeedsDialog(CCommandDataBase *) override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandFileImportPSD : public CCommandBase {
 public:
  explicit CCommandFileImportPSD(int32_t id);
  int32_t HasDialog() override { return 1; }
  int32_t CanSkipDialog() override { return 0; }
  int32_t NeedsDialog(CCommandDataBase *data) override;
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

// A 3D layout data file as a new 3D layout folder of the shown page.
class CCommandFileImport3DLayout : public CCommandBase {
 public:
  explicit CCommandFileImport3DLayout(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};

// The paragraphs of a text file as text layers of the shown page.
class CCommandFileImportTextFile : public CCommandBase {
 public:
  explicit CCommandFileImportTextFile(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
};
