/*
 * Checks the command table from building to running. Small hand-made menus fix which ids are
 * listed, so the tests can compare the exact creation order, the row values that reach the command
 * objects and the answers for ids without one. One test builds the table from the program's own
 * menus and compares it with what the factory can make. The last test swaps in a factory of
 * logging commands and reads from the event log in which order Execute aborts, commits, flushes
 * and runs.
 */
#include "app/commands/commandtable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/exportcommands.h"
#include "app/commands/layerframecommands.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/storycommands.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/history/domanager.h"
#include "app/shell/appmenumap.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/pagewindow.h"
#include "common/geometry/ucrect.h"

namespace {

// File(40061, 40062, -, 40100, 40101), Story(View(40224, 40225)), Layer(40593, 40594, 40102).
class TestMainMenu : public CFixedMenuMap {
 public:
  // The items are chosen for the paths of AddMenuCommands: a separator to pass over, a submenu
  // inside a submenu for the recursion, 40100 and 40101 for which the factory has no class, and
  // 40593 and 40594, which the hidden tree lists again. 40102 stands last to show that the walk
  // goes on after them.
  TestMainMenu() {
    m_root = new CMenuItem;
    CMenuItem *file = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30000);
    file->AddItem(CMenuItem::COMMAND, file, 40061, 30061, 0, 0, "FILE_PRINT_SETTING");
    file->AddItem(CMenuItem::COMMAND, file, 40062, 30062, 0, 0, "FILE_PRINT");
    file->AddItem(CMenuItem::SEPARATOR, file, 0, 0);
    file->AddItem(CMenuItem::COMMAND, file, 40100, 30101, 0, 0, "EDIT_UNDO");
    file->AddItem(CMenuItem::COMMAND, file, 40101, 30104, 0, 0, "EDIT_REDO");
    CMenuItem *story = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30200);
    CMenuItem *view = story->AddItem(CMenuItem::SUBMENU, story, 0, 30211);
    view->AddItem(CMenuItem::COMMAND, view, 40224, 30226, 0, 0, "STORY_VIEW_HISPEED");
    view->AddItem(CMenuItem::COMMAND, view, 40225, 30227, 0, 0, "STORY_VIEW_HIQUALITY");
    CMenuItem *layer = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30500);
    layer->AddItem(CMenuItem::COMMAND, layer, 40593, 30593, 0, 0, "VISIBLE_FRAME");
    layer->AddItem(CMenuItem::COMMAND, layer, 40594, 30594, 0, 0, "INVISIBLE_FRAME");
    layer->AddItem(CMenuItem::COMMAND, layer, 40102, 30107, 0, 0, "EDIT_CUT");
  }
};

TEST(CommandTable, OneObjectPerListedIdInCreationOrder) {
  TestMainMenu menu;
  CCommandTable table(menu);
  // The order is that of a depth-first walk through each tree in turn. 40100 and 40101 are in the
  // menu but not here, since the factory returns none for them.
  const std::vector<int32_t> expected = {
      // the test main menu
      40061, 40062, 40224, 40225, 40593, 40594, 40102,
      // raster and folder layer creation, selection, ruler, guide
      40530, 40531, 40532, 40533, 40534, 40535, 40536, 40537, 40558, 40551, 40539, 40540, 40541, 40542, 40543,
      40544, 40545, 40547, 40548, 40549,
      // the hidden commands: 40583 has no class, 40593 and 40594 came from the main menu
      40522, 40574, 40521, 40552, 40553, 40554, 40555, 45400, 45401, 45402, 45403, 45404, 45405, 40580, 40581,
      40584, 40585, 40586, 40587, 40579, 40588, 40589, 40590, 40591, 40592, 40597, 40598, 40599, 40108};
  std::vector<int32_t> ids;
  for (int i = 0; i < table.GetCommandCount(); ++i) ids.push_back(table.GetCommand(i)->id);
  EXPECT_EQ(ids, expected);

  CCommandBase *high = table.FindCommand(40224), *quality = table.FindCommand(40225);
  EXPECT_NE(high, quality);
  // Both ids share one class and differ by the row's value alone. The assertion must stop the test
  // on a wrong type, because the static casts below rely on it.
  ASSERT_TRUE(dynamic_cast<CCommandStoryViewMode *>(high) && dynamic_cast<CCommandStoryViewMode *>(quality));
  EXPECT_EQ(static_cast<CCommandStoryViewMode *>(high)->Mode(), 0);
  EXPECT_EQ(static_cast<CCommandStoryViewMode *>(quality)->Mode(), 1);
  // A row's value reaches the class it creates.
  for (auto [printId, settingsFirst] : {std::pair{40061, 1}, {40062, 0}}) {
    const auto *print = dynamic_cast<const CCommandFilePrint *>(table.FindCommand(printId));
    ASSERT_NE(print, nullptr) << printId;
    EXPECT_EQ(print->showSettings, settingsFirst) << printId;
  }
  // Shown (553) and hidden (552); text split (556) and join (559).
  for (const auto &[id, code] : {std::pair{40593, 553}, std::pair{40594, 552}}) {
    const auto *frames = dynamic_cast<const CCommandLayerFrameInvisible *>(table.FindCommand(id));
    ASSERT_NE(frames, nullptr) << id;
    EXPECT_EQ(frames->commandCode, code) << id;
  }
  for (const auto &[id, code] : {std::pair{40598, 556}, std::pair{40599, 559}}) {
    const auto *text = dynamic_cast<const CCommandLayerTextSeparate *>(table.FindCommand(id));
    ASSERT_NE(text, nullptr) << id;
    EXPECT_EQ(text->commandCode, code) << id;
  }
  // A row whose class is still to come answers with a command that keeps the row's values and does nothing.
  CCommandPending pending(40598, COMMANDFACTORYROW{40598, "CCommandLayerTextSeparate", nullptr, 1, {1, 0, 0}});
  EXPECT_STREQ(pending.className, "CCommandLayerTextSeparate");
  EXPECT_EQ(pending.valueCount, 1);
  EXPECT_EQ(pending.values[0], 1);
  // Both calls pass a null context, so a pending command has to answer without reading it.
  EXPECT_EQ(pending.GetState(nullptr), APPCMD_DISABLED);
  EXPECT_EQ(pending.Execute(nullptr), COMMAND_FAILED);
  const auto *draft = dynamic_cast<const CCommandLayerRasterLayerNew *>(table.FindCommand(40558));
  ASSERT_NE(draft, nullptr);
  EXPECT_EQ(draft->variant, 2) << "the draft raster layer";
  EXPECT_EQ(draft->bitCount, 1);
}

TEST(CommandTable, TheProgramsMenusGiveEveryRowAnObjectAndTheFactoryKnowsElevenMore) {
  // The default constructor takes the program's real main menu and CreateCommand, so the count
  // below changes when a menu or a factory row does.
  CCommandTable table;
  EXPECT_EQ(table.GetCommandCount(), 159);
  EXPECT_NE(table.FindCommand(40044), nullptr) << "the Photoshop import has its File, Import row";
  std::set<int32_t> seen;
  for (int i = 0; i < table.GetCommandCount(); ++i) {
    const int32_t id = table.GetCommand(i)->id;
    EXPECT_TRUE(seen.insert(id).second) << id << " twice";
  }
  // These ids have a class in the factory, but none of the menu trees lists them, so the table
  // never asks for them. CreateCommand is called directly instead, and the test owns and deletes
  // each result.
  for (int32_t id : {40013, 40045, 40049, 40055, 40414, 40415, 40416, 40538, 40546, 40556, 40557}) {
    EXPECT_EQ(table.FindCommand(id), nullptr) << id;
    CCommandBase *made = CreateCommand(id);
    EXPECT_NE(made, nullptr) << id;
    delete made;
  }
  CCommandBase *select8 = CreateCommand(40546);
  const auto *selection = dynamic_cast<const CCommandLayerSelectAreaLayerNew *>(select8);
  ASSERT_NE(selection, nullptr);
  EXPECT_EQ(selection->bitCount, 8);
  delete select8;
  // The factory must return none for these: undo and redo, which Execute leaves to the
  // application, 40583, which the hidden tree lists without a class, and ids such as 0 and 99999.
  for (int32_t id : {40100, 40101, 40583, 40300, 41021, 0, 99999}) EXPECT_EQ(CreateCommand(id), nullptr) << id;
}

TEST(CommandTable, StatesAndResults) {
  TestMainMenu menu;
  CCommandTable table(menu);
  const COMMAND_CONTEXT context{&table, nullptr, nullptr, nullptr};
  struct Case {
    int id, answer, state, result;
  };
  // Classes still to come are shown disabled and fail; ids without an object are left to the application.
  for (const Case &c : {Case{40102, 1, APPCMD_DISABLED, COMMAND_FAILED}, Case{40100, 4, APPCMD_DISABLED, 4},
                        Case{40583, 4, APPCMD_DISABLED, 4}, Case{12345, 4, APPCMD_DISABLED, 4}}) {
    // Starts at a value that no case expects, so a GetState that failed to write the state would
    // be noticed.
    intptr_t state = -1;
    EXPECT_EQ(table.GetState(context, c.id, state), c.answer) << c.id;
    EXPECT_EQ(state, c.state) << c.id;
    EXPECT_EQ(table.Execute(context, c.id), c.result) << c.id;
  }
}

// Commands that log into the application's event list when they run (-1 for 40102, -2 for 40103,
// whose commitFirst is 0) and tell whether the special operation still ran (-99) and the page's
// gathered edit was still pending (-50).
CommandTestApp *logApp = nullptr;
// These are globals because a CommandFactory receives nothing but the id, which leaves no way to
// hand the commands a log. They point to objects that live inside the test and are cleared at its
// end.
CDoManager *logHistory = nullptr;

class LoggingCommand : public CCommandBase {
 public:
  explicit LoggingCommand(int32_t id) : CCommandBase(id) { commitFirst = id == 40103 ? 0 : 1; }
  int32_t Execute(const COMMAND_CONTEXT *) override {
    // The command's own mark goes in first, so 26 before -1 proves that the commit came before the
    // run, and any complaint follows the mark.
    logApp->events.push_back(id == 40103 ? -2 : -1);
    if (logApp->Tools().GetSpecialTool().op.mode != 0) logApp->events.push_back(-99);
    if (logHistory->HasPendingChange()) logApp->events.push_back(-50);
    return COMMAND_DONE;
  }
};

// Gives no object for 40100 and 40101, so undo and redo take the branch of Execute for ids without
// a command.
CCommandBase *createLogging(int32_t id) { return id == 40102 || id == 40103 ? new LoggingCommand(id) : nullptr; }

class EditMenu : public CFixedMenuMap {
 public:
  EditMenu() {
    m_root = new CMenuItem;
    CMenuItem *edit = m_root->AddItem(CMenuItem::SUBMENU, nullptr, 0, 30100);
    for (int32_t id : {40100, 40101, 40102, 40103}) edit->AddItem(CMenuItem::COMMAND, edit, id, 30000, 0, 0, "");
  }
};

TEST(CommandTable, ExecuteEndsTheSpecialOperationAndSettlesThePageFirst) {
  struct Case {
    const char *what;
    int id;
    bool page;
    int result;
    std::vector<int> log;
    int stillPending;
  };
  // 26 is the trace that commitFloatMoves leaves in the log. For 40102 with a page the log reads
  // 26, -1: the commit, then the run, with no -50 because the flush has already settled the
  // gathered edit. Without a page neither step happens, so -50 follows -1 and the edit stays
  // pending. Undo with a page commits but returns before the flush, which gives 26 alone and an
  // edit still pending.
  const Case cases[] = {
      {"commit first, with a page", 40102, true, COMMAND_DONE, {26, -1}, 0},
      {"commit first, without a page", 40102, false, COMMAND_DONE, {-1, -50}, 1},
      {"no commit first", 40103, true, COMMAND_DONE, {-2}, 0},
      {"undo with a page", 40100, true, 4, {26}, 1},
      {"redo with a page", 40101, true, 4, {26}, 1},
      {"undo without a page", 40100, false, 4, {}, 1},
      {"an id without a command", 40583, true, 4, {}, 1},
  };
  EditMenu menu;
  CCommandTable table(menu, createLogging);
  EXPECT_EQ(table.GetCommandCount(), 2);
  CommandTestApp app;
  logApp = &app;
  app.Run([&](CommandTestApp &a) {
    CPageWindow window;
    auto *handler = new CPageDocHandler;
    window.SetPageDocHandler(handler);
    // The handler is used further on after this call, so the test relies on the window holding a
    // reference of its own.
    handler->Release();
    logHistory = handler->GetDoManager();
    // A failed assertion leaves just this lambda, so the two globals are still cleared after Run
    // returns.
    ASSERT_NE(logHistory, nullptr);
    for (const Case &c : cases) {
      // An edit gathered on the timer: nothing to record, but pending until flushed.
      if (!logHistory->HasPendingChange()) logHistory->DelayRecord(nullptr, nullptr, UCRect(), 5000);
      // Emptied after the edit is set up and right before Execute, so the log holds nothing from
      // the setup or the previous case.
      a.events.clear();
      CSpecialOp &op = a.Tools().GetSpecialTool().op;
      // A mode other than 0 is what makes Execute abort the operation. It is set again for each
      // case, as the one before has reset it.
      op.mode = 1;
      const COMMAND_CONTEXT context{&table, nullptr, c.page ? &window : nullptr, c.page ? &window : nullptr};
      EXPECT_EQ(table.Execute(context, c.id), c.result) << c.what;
      EXPECT_EQ(a.events, c.log) << c.what;
      EXPECT_EQ(op.mode, 0) << c.what << ": the special operation still runs";
      EXPECT_EQ(logHistory->HasPendingChange(), c.stillPending) << c.what;
    }
    // The last case leaves its edit pending, so it is flushed while the window and its history
    // still exist.
    logHistory->FlushDelayed();
  });
  logApp = nullptr;
  logHistory = nullptr;
}

}  // namespace
