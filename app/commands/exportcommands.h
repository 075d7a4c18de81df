// The File menu's export commands: the story's or page's text as a text file, and the noncom delivery
// set's page list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/commands/commandbase.h"
#include "app/commands/exportinfo.h"
#include "platform/win/wincommdlg.h"

class CPageEditView;
class CStoryDocHandler;
class QVPrintSettings;
class QVStoryDocument;
class QVWriteSettings;

// The pages as image files through the file-format plug-ins, by pixel size (unit 0) or by physical
// size (unit 1).
class CCommandFileExport : public CCommandBase {
 public:
  CCommandFileExport(int32_t id, int32_t unit);
  int32_t HasDialog() override { return 1; }
  int32_t CanSkipDialog() override { return 1; }
  int32_t NeedsDialog(CCommandDataBase *) override { return 0; }
  int32_t IsRecordable() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;

  int32_t unit;
};

// Printing (showSettings 0) or the print settings first (1).
class CCommandFilePrint : public CCommandBase {
 public:
  CCommandFilePrint(int32_t id, int32_t showSettings);
  int32_t IsRecordable() override { return showSettings == 0 ? 1 : 0; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *) override { return 2; }
  // 1 printed or settings stored, 2 cancelled by the user, 0 failed (the error was shown).
  int32_t RunPrint(CStoryDocHandler *story, CPageEditView *view, int32_t printMode, QVPrintSettings &settings);

  int32_t showSettings;
  PRINTDLGA printDialog{};
};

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
  int32_t GetDisabledText(const COMMAND_CONTEXT *context, UCString &text) override;
  // 1 for a story in the imposition view while a writing plug-in offers "TIF".
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  // The page list "<base name>.txt" in the image folder, replacing an older one; CP932 with CR LF.
  static void WritePageList(CStoryDocHandler *story, const QVWriteSettings &settings, const NONCOMEXPORT_INFO &options);
};

// Writes the bytes to the path through a temporary file in the same folder that then replaces it, so
// that a failure leaves the old file as it was. Errors are raised.
void WriteReplacingFile(const UCFilePath &path, const std::string &bytes);

// The pages of a story that have no file yet (never opened) get a new one for the output to read while
// this lives; it takes them away again, so an export or a print leaves the story's folder as it was.
class CTemporaryStoryPages {
 public:
  explicit CTemporaryStoryPages(QVStoryDocument *story);
  ~CTemporaryStoryPages();
  CTemporaryStoryPages(const CTemporaryStoryPages &) = delete;
  CTemporaryStoryPages &operator=(const CTemporaryStoryPages &) = delete;

 private:
  void Remove();
  // A page folder made or filled, with the copy of what it held before (none when it was not there).
  struct Made {
    std::string folder, backup;
  };
  std::vector<Made> m_made;
};
