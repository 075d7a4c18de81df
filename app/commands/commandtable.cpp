/*
 * Builds one flat list of command objects by walking the menu trees once, then routes states,
 * disabled texts and runs to them by id. Build feeds the main menu and five further trees to
 * AddMenuCommands, which asks the factory for an object for each new id. Execute settles pending
 * work before it hands over to the command, while GetState and GetDisabledText just look the
 * command up and ask it. The table owns its commands and deletes them in the destructor.
 */
#include "app/commands/commandtable.h"

#include "app/commands/commanddata.h"
#include "app/commands/commandfactory.h"
#include "app/commands/hiddenmenus.h"
#include "app/history/domanager.h"
#include "app/shell/appmenumap.h"
#include "app/shell/baseapp.h"
#include "app/shell/toolmanager.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"

namespace {

void abortSpecialOperation() {
  CBaseApp *app = GetApp();
  CToolManager *tools = app ? app->GetToolManager() : nullptr;
  if (!tools) return;
  CSpecialOp &op = tools->GetSpecialTool().op;
  if (op.mode != 0) op.Abort();
}

// Commits the page's pending float-moves and tells everyone the page changed, pending or not.
void commitFloatMoves(CPageWindow *window) {
  CPageDocHandler *handler = window->GetPageDocHandler();
  if (!handler) return;
  handler->CommitFloatMove(window->GetPageView());
  handler->FireChangedEvent();
}

// Edits gathered on a timer become their own history item before the command records anything.
void flushGathered(CPageWindow *window) {
  CPageDocHandler *handler = window->GetPageDocHandler();
  if (CDoManager *history = handler ? handler->GetDoManager() : nullptr) history->FlushDelayed();
}

}  // namespace

CCommandTable::CCommandTable() : factory(CreateCommand) {
  // A local menu is enough, because Build reads the ids out of the tree and the table keeps no
  // menu item.
  CAppMenuMap mainMenu;
  Build(mainMenu);
}

CCommandTable::CCommandTable(const CMenuMap &mainMenu, CommandFactory create)
    : factory(create ? create : CreateCommand) {
  Build(mainMenu);
}

CCommandTable::~CCommandTable() { commands.AllDelete(); }

void CCommandTable::Build(const CMenuMap &mainMenu) {
  // Every tree stays until the last one is done.
  CLayerNewBitmapMenuMap bitmap;
  CLayerNewSelectMenuMap select;
  CLayerNewRulerMenuMap ruler;
  CLayerNewGuideMenuMap guide;
  CDummyMenuMap hidden;
  const CMenuMap *maps[] = {&mainMenu, &bitmap, &select, &ruler, &guide, &hidden};
  try {
    for (const CMenuMap *map : maps) AddMenuCommands(map->GetRoot());
  } catch (...) {
    // The destructor does not run when a constructor throws, so the commands gathered so far are
    // deleted here.
    commands.AllDelete();
    throw;
  }
}

void CCommandTable::AddMenuCommands(const CMenuItem *node) {
  if (!node) return;
  for (int i = 0; i < node->GetChildCount(); ++i) {
    const CMenuItem *child = node->GetChild(i);
    if (child->GetKind() == CMenuItem::COMMAND) {
      // Checked before the factory is called, so an id repeated in a later tree keeps its first
      // object and creates no second.
      if (FindCommand(child->GetCommandId())) continue;
      if (CCommandBase *command = factory(child->GetCommandId())) {
        try {
          commands.Add(command);
        } catch (...) {
          // Until Add succeeds the array does not hold the command, so nothing else would delete
          // it.
          delete command;
          throw;
        }
      }
    } else if (child->GetKind() == CMenuItem::SUBMENU) {
      AddMenuCommands(child);
    }
  }
}

CCommandBase *CCommandTable::FindCommand(int32_t id) const {
  for (int i = 0; i < commands.GetSize(); ++i)
    if (commands[i]->id == id) return commands[i];
  return nullptr;
}

int CCommandTable::GetState(const COMMAND_CONTEXT &context, int id, intptr_t &state) {
  CCommandBase *command = FindCommand(id);
  if (!command) {
    state = APPCMD_DISABLED;
    return APPCMD_NOTHANDLED;
  }
  state = command->GetState(&context);
  return 1;
}

int CCommandTable::GetDisabledText(const COMMAND_CONTEXT &context, int id, UCString &text) {
  CCommandBase *command = FindCommand(id);
  return command && command->GetDisabledText(&context, text) ? 1 : 0;
}

int CCommandTable::Execute(const COMMAND_CONTEXT &context, int id) {
  // Runs for every id, even one without a command here, so the application's own handling also
  // starts after the abort.
  abortSpecialOperation();
  CCommandBase *command = FindCommand(id);
  if (!command) {
    // Undo and redo are the application's, but a pending move must be part of the history first.
    if ((id == 40100 || id == 40101) && context.pageWindow) commitFloatMoves(context.pageWindow);
    return APPCMD_NOTHANDLED;
  }
  if (context.pageWindow) {
    // The commit comes before the flush, and both before the command runs. A commitFirst other
    // than 1 skips just the commit; the flush still happens.
    if (command->commitFirst == 1) commitFloatMoves(context.pageWindow);
    flushGathered(context.pageWindow);
  }
  return command->Execute(&context);
}

void CCommandTable::RecordStep(int32_t, CCommandDataBase *data) { delete data; }

void CCommandTable::SetFlagsForTest(int32_t replaying, int32_t recording, int32_t running) {
  isReplaying = replaying;
  isRecording = recording;
  isRunning = running;
}
