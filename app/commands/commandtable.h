// The command table: one command object for every id that the program's menu trees list and that has a
// command class, asked for menu states and handed every id to run before the application handles it.
#pragma once

#include <cstdint>

#include "app/commands/commandbase.h"
#include "common/memory/uctarray.h"

class CMenuItem;
class CMenuMap;

using CommandFactory = CCommandBase *(*)(int32_t id);

class CCommandTable {
 public:
  // From the main menu and the five hidden trees, in that order.
  CCommandTable();
  // The same with another main menu and factory (tests).
  explicit CCommandTable(const CMenuMap &mainMenu, CommandFactory create = nullptr);
  CCommandTable(const CCommandTable &) = delete;
  CCommandTable &operator=(const CCommandTable &) = delete;
  // Virtual only so that tests can stand in for the table.
  virtual ~CCommandTable();

  // Adds an object for every command below the node whose id has none yet; the first tree to list an
  // id decides.
  void AddMenuCommands(const CMenuItem *node);
  // 1 with the command's state, or 4 with state 2 for an id without an object.
  virtual int GetState(const COMMAND_CONTEXT &context, int id, intptr_t &state);
  // 1 with the text of why the command is disabled; 0 when it has none to give or no object.
  int GetDisabledText(const COMMAND_CONTEXT &context, int id, UCString &text);
  // The command's result, or 4 for an id without an object; the page's pending work is settled first.
  virtual int Execute(const COMMAND_CONTEXT &context, int id);
  // Takes a recorded step over and keeps nothing of it.
  virtual void RecordStep(int32_t id, CCommandDataBase *data);

  int GetCommandCount() const { return commands.GetSize(); }
  CCommandBase *GetCommand(int index) const { return commands.GetAt(index); }
  // The first object with the id, or none.
  CCommandBase *FindCommand(int32_t id) const;

  int32_t IsReplaying() const { return isReplaying; }
  int32_t IsRecording() const { return isRecording; }
  // While set, the application and the palettes report every command disabled and run none.
  int32_t IsBusy() const { return isRunning; }
  // The word the text of the recording command follows.
  int32_t GetFlagWord() const { return isRecording; }
  // Nothing in the program sets the three flags; tests do.
  void SetFlagsForTest(int32_t replaying, int32_t recording, int32_t running);
  void SetBusy(int32_t busy) { isRunning = busy; }

 private:
  void Build(const CMenuMap &mainMenu);

  CommandFactory factory;
  UCTPtrArray<CCommandBase *> commands;
  int32_t isReplaying = 0;
  int32_t isRecording = 0;
  int32_t isRunning = 0;
};
