// The File menu's document commands: new story and page, open, close, save, save all, save as, revert
// and page templates. They work through the document windows, which own the documents and their files.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"

inline constexpr unsigned QVALERT_FILE_PAGE_WINDOW_LIMIT = 0x808001EDu;
inline constexpr unsigned QVALERT_FILE_TEMPLATE_SPREAD = 0x80800136u;
// Error code thrown with the page-window limit alert.
inline constexpr int QVERROR_FILE_PAGE_WINDOW_LIMIT = 493;
inline constexpr int kMaxPageWindows = 30;

// A command of the family: its code, no fields of its own.
class CCommandFileBase : public CCommandBase {
 public:
  CCommandFileBase(int32_t id, int32_t code) : CCommandBase(id) { commandCode = code; }
  int32_t IsRecordable() override { return 1; }
};

#define QV_FILE_COMMAND(Name)                                   \
  class Name : public CCommandFileBase {                        \
   public:                                                      \
    explicit Name(int32_t id);                                  \
    int32_t GetState(const COMMAND_CONTEXT *context) override;  \
    int32_t Execute(const COMMAND_CONTEXT *context) override;   \
  };

QV_FILE_COMMAND(CCommandFileNewStory)
QV_FILE_COMMAND(CCommandFileSave)
QV_FILE_COMMAND(CCommandFileSaveAll)
QV_FILE_COMMAND(CCommandFileSaveAs)
QV_FILE_COMMAND(CCommandFileSaveAsStory)
QV_FILE_COMMAND(CCommandFileRevert)
QV_FILE_COMMAND(CCommandFileTemplate)
#undef QV_FILE_COMMAND

// The three with a record and a dialog.
class CCommandFileDialogBase : public CCommandFileBase {
 public:
  using CCommandFileBase::CCommandFileBase;
  int32_t HasDialog() override { return 1; }
  int32_t GetState(const COMMAND_CONTEXT *context) override;
};

class CCommandFileNewPage : public CCommandFileDialogBase {
 public:
  explicit CCommandFileNewPage(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandFileOpen : public CCommandFileDialogBase {
 public:
  explicit CCommandFileOpen(int32_t id);
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};

class CCommandFileClose : public CCommandFileDialogBase {
 public:
  explicit CCommandFileClose(int32_t id);
  int32_t GetState(const COMMAND_CONTEXT *context) override;
  int32_t Execute(const COMMAND_CONTEXT *context) override;
  int32_t EditData(CCommandDataBase *data) override;
  CCommandDataBase *CreateData() override;
  CCommandDataBase *CloneData(const CCommandDataBase *data) override;
};
