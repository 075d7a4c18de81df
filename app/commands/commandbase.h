// The command object behind a menu, toolbar or shortcut id: its state for the menus, its execution in the
// context of the front windows and, for commands that take parameters, the protocol by which a step is
// recorded and replayed through the command table.
#pragma once

#include <cstdint>
#include <functional>

#include "app/shell/appcommand.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulwtypes.h"

class CCommandDataBase;
class CCommandTable;
class CDocWindow;
class CPageWindow;

// Results of Execute; the table answers APPCMD_NOTHANDLED (4) for an id without a command.
enum : int32_t {
  COMMAND_DONE = 1,
  COMMAND_CANCELLED = 2,
  COMMAND_FAILED = 3,
};

// What GetState and Execute are told: filled with zeros, then set by the caller. Nothing stores it.
struct COMMAND_CONTEXT {
  CCommandTable *table;
  CCommandDataBase *data;  // the record of a replayed step; every caller passes none
  CDocWindow *docWindow;   // the front document window of any kind
  CPageWindow *pageWindow; // the active page window
};

class CCommandBase {
 public:
  explicit CCommandBase(int32_t id);
  CCommandBase(const CCommandBase &) = delete;
  CCommandBase &operator=(const CCommandBase &) = delete;
  virtual ~CCommandBase();

  // The path of the command through the menus; an id no map knows keeps an empty name and is looked up
  // again on the next call.
  virtual UCString GetName();
  virtual void SetName(const UCString &text);
  virtual int32_t QueryFlag();
  virtual int32_t HasDialog();
  virtual int32_t CanSkipDialog();
  virtual int32_t NeedsDialog(CCommandDataBase *data);
  virtual int32_t IsRecordable();
  // APPCMD_ENABLED, APPCMD_DISABLED or APPCMD_CHECKED.
  virtual int32_t GetState(const COMMAND_CONTEXT *context);
  // Why GetState answers disabled, for the status bar: 1 with the text, 0 when the command does not say.
  virtual int32_t GetDisabledText(const COMMAND_CONTEXT *context, UCString &text);
  // COMMAND_DONE, COMMAND_CANCELLED or COMMAND_FAILED.
  virtual int32_t Execute(const COMMAND_CONTEXT *context);
  // Shows the command's dialog over the record: 1 accepted (the record holds the choices), 2 cancelled.
  virtual int32_t EditData(CCommandDataBase *data);
  // New records of the command's own data class, owned by the caller; none without one.
  virtual CCommandDataBase *CreateData();
  virtual CCommandDataBase *CloneData(const CCommandDataBase *data);
  virtual void CopyFrom(const CCommandBase &other);

  int32_t id;
  int32_t commandCode = 0;
  // 0: a replayed step with a usable record runs without its dialog.
  int32_t askInReplay = 0;
  // 1: the table commits the page's pending float-moves first.
  int32_t commitFirst = 1;
  UCString name;

 protected:
  // Recording, before the dialog: 1 when the context's replayed record stands in for the dialog (the
  // table replays, askInReplay is 0, the record is there and not empty). The command adds its own test.
  int32_t TakesReplayedData(const COMMAND_CONTEXT *context) const;
  // Recording, after success: while the table records, hands the id and a new record filled from used
  // (none for a command without data) to the table.
  void RecordStep(const COMMAND_CONTEXT *context, const CCommandDataBase *used);
};

// The window when it is a page window of a story, else none.
CPageWindow *AsStoryPageWindow(CDocWindow *window);

// run's answer, with the palettes hidden and the other windows disabled but for the document window and
// the navigator; they come back also when run throws.
INT_PTR RunKeepingDocument(CDocWindow *keep, const std::function<INT_PTR()> &run);
