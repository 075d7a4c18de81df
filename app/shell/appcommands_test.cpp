/*
 * Runs the application's command handling against ids given as plain numbers, checking reported
 * state, return value and side effects. Each test builds a ShellHome first and then a CommandApp,
 * whose overrides stand in for the preference dialog and the help popup and record how they were
 * called. A command table can be hung on the app to see which of the two answers an id. Message
 * boxes, printers and dialog replies go through the winDriver functions, which a test sets up
 * before it runs the command.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/commands/commandtable.h"
#include "app/shell/testsupport/paletteapp.h"
#include "app/shell/testsupport/shellhome.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"
#include "platform/win/wincommdlg.h"

namespace {

// A command table that claims one id.
class OneIdTable : public CCommandTable {
 public:
  explicit OneIdTable(int id) : m_id(id) {}
  // A return of 1 claims the id and 4 leaves it unclaimed, and Execute follows the same rule. A
  // table built for 40801 that is asked about 40080 sets APPCMD_DISABLED and returns 4.
  int GetState(const COMMAND_CONTEXT &, int id, intptr_t &state) override {
    state = id == m_id ? APPCMD_ENABLED : APPCMD_DISABLED;
    return id == m_id ? 1 : 4;
  }
  int Execute(const COMMAND_CONTEXT &, int id) override {
    if (id != m_id) return 4;
    ++executed;
    return 1;
  }
  int executed = 0;

 private:
  int m_id;
};

class CommandApp : public PaletteApp {
 public:
  CommandApp() { preferences = new CAppPreference(userEnvironment); }
  // The app owns both objects, so a test hands over a table made with new and must not delete it.
  // The pointers are nulled because the base destructor runs after this one and would otherwise
  // see freed objects.
  ~CommandApp() override {
    delete preferences;
    preferences = nullptr;
    delete commandTable;
    commandTable = nullptr;
  }
  // Opens no window: it logs the request and reports a page two above the one asked for, so a
  // remembered page can be told from the requested one. Asking for 4 reports 6.
  int RunPreferenceDialog(int page, int fixedPage, int &shownPage) override {
    asked.emplace_back(page, fixedPage);
    shownPage = page + 2;
    return answer;
  }
  void HideCommandHelp() override { ++helpHidden; }
  std::vector<std::pair<int, int>> asked;
  int answer = IDOK;
  int helpHidden = 0;
};

TEST(AppCommands, AnIdTheTableKnowsNeverReachesTheApplication) {
  ShellHome home;
  CommandApp app;
  auto *table = new OneIdTable(40801);
  app.commandTable = table;
  EXPECT_EQ(app.GetCommandState(40801), APPCMD_ENABLED);
  EXPECT_EQ(app.DoCommand(40801), 1);
  EXPECT_EQ(table->executed, 1);
  EXPECT_EQ(app.IsFullScreen(), 0) << "the application's own full-screen switch did not run";
  // With the table busy, an id that is not the table's own is disabled too and DoCommand gives 0,
  // whereas StateTable expects state 1 for 40080.
  table->SetBusy(1);
  EXPECT_EQ(app.GetCommandState(40080), APPCMD_DISABLED);
  EXPECT_EQ(app.DoCommand(40080), 0);
}

TEST(AppCommands, StateTable) {
  ShellHome home;
  CommandApp app;
  app.AddAll();  // the navigator and history palettes start hidden
  app.preferences->m_otherShowDynamicHelp = 1;
  struct Case {
    int id, state;
  };
  for (const Case &c : {Case{40811, 5}, Case{40814, 1}, Case{40825, 1}, Case{40820, 5}, Case{40090, 2},
                        Case{40100, 2}, Case{40101, 2}, Case{40817, 2}, Case{40819, 2}, Case{40080, 1},
                        Case{40926, 1}, Case{40801, 1}, Case{40902, 5}, Case{40809, 2}, Case{60000, 2},
                        Case{61000, 2}, Case{45555, 2}})
    EXPECT_EQ(app.GetCommandState(c.id), c.state) << c.id;
  // 40809 is expected as 2 in the cases above and becomes enabled only once 40810 has run, so the
  // order of these lines matters.
  EXPECT_EQ(app.DoCommand(40810), 1);
  EXPECT_EQ(app.GetCommandState(40809), APPCMD_ENABLED) << "a stored palette placement can be read";
  EXPECT_EQ(app.DoCommand(40814), 1);
  EXPECT_EQ(app.GetCommandState(40814), APPCMD_CHECKED);
  EXPECT_EQ(app.ShowCustomizeDialog(), 2) << "no custom palette";
}

TEST(AppCommands, DeletedRecentFileIsRemovedWithOneAlert) {
  ShellHome home;
  CommandApp app;
  const std::string gone = home.Tmp() + "/gone.qpg";
  // The temporary stream closes at the end of this statement, so the file exists when its path is
  // added and can be removed afterwards.
  std::ofstream(gone) << "x";
  app.GetUserEnvironment()->AddRecentPath(UCFilePath(gone.c_str()));
  std::filesystem::remove(gone);
  winDriverClearMessageBoxes();
  // The entry still counts as enabled although its file is gone; running the command is what
  // raises the alert and drops the entry.
  EXPECT_EQ(app.GetCommandState(60000), APPCMD_ENABLED);
  EXPECT_EQ(app.DoCommand(60000), 1);
  EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  EXPECT_EQ(app.GetUserEnvironment()->GetRecentPathCount(), 0);
}

TEST(AppCommands, DynamicHelpOffHidesThePopupAndOnShowsNothing) {
  ShellHome home;
  CommandApp app;
  app.preferences->m_otherShowDynamicHelp = 1;
  // The first run turns the preference from 1 to 0 and hides the popup once. The second turns it
  // back to 1 and must leave the count at 1.
  app.DoCommand(40902);
  EXPECT_EQ(app.helpHidden, 1);
  app.DoCommand(40902);
  EXPECT_EQ(app.helpHidden, 1);
  EXPECT_EQ(app.preferences->m_otherShowDynamicHelp, 1);
}

TEST(AppCommands, FullScreenTwiceChangesNothingTheSecondTime) {
  ShellHome home;
  CommandApp app;
  const LONG style = GetWindowLongA(app.frame, GWL_STYLE);
  app.SetFullScreen(1);
  const LONG full = GetWindowLongA(app.frame, GWL_STYLE);
  EXPECT_TRUE(static_cast<DWORD>(full) & WS_POPUP);
  // A repeated request must not take the full-screen style for the normal one, or the last check
  // would fail to get the first style back.
  app.SetFullScreen(1);
  EXPECT_EQ(GetWindowLongA(app.frame, GWL_STYLE), full);
  EXPECT_EQ(app.GetCommandState(40801), APPCMD_CHECKED);
  app.DoCommand(40801);
  EXPECT_EQ(GetWindowLongA(app.frame, GWL_STYLE), style);
}

TEST(AppCommands, PreferencePagesRememberTheLastAndOkFiresEventTwo) {
  ShellHome home;
  CommandApp app;
  app.ShowPreferenceDialog(4, 0);   // shows page 6 when it closes
  app.DoCommand(40070);             // the last shown page
  app.ShowPreferenceDialog(4, 9);   // a fixed page wins
  EXPECT_EQ(app.asked, (std::vector<std::pair<int, int>>{{4, 0}, {6, 0}, {9, 9}}));
  // The event record is not cleared between dialogs, so the count is a running total: three
  // accepted dialogs give 3, and it must still be 3 after the cancelled one.
  int prefEvents = 0;
  for (auto &e : app.events.got) prefEvents += e.first == 2;
  EXPECT_EQ(prefEvents, 3);
  app.answer = IDCANCEL;
  app.ShowPreferenceDialog(1, 0);
  prefEvents = 0;
  for (auto &e : app.events.got) prefEvents += e.first == 2;
  EXPECT_EQ(prefEvents, 3) << "cancel fires nothing";
}

TEST(AppCommands, PrintTakesTheDefaultPrinterFirstAndFailsWithoutOne) {
  ShellHome home;
  CommandApp app;
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  winDriverSetPrinters({});
  EXPECT_EQ(app.PrintDialog(pd), 2);
  winDriverSetPrinters({{"studio", true}});
  // The handler presses OK as soon as the print dialog opens, so the modal call returns without a
  // user.
  winDriverOnDialog(QV_PRINTDLG_TEMPLATE, [](HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); });
  EXPECT_EQ(app.PrintDialog(pd), 1);
  EXPECT_NE(pd.hDevNames, nullptr) << "the default printer's device came with the page set-up";
  winDriverOnDialog(QV_PAGESETUPDLG_TEMPLATE, [](HWND d) { SendMessageA(d, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(app.DoCommand(40060), 1);
  // The printer list is set through free functions and outlives the app object, so it is cleared
  // for the tests that follow.
  winDriverClearPrinters();
}

}  // namespace
