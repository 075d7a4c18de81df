/*
 * Runs the windowed application without a screen and checks its dialogs, frame, palettes, help
 * window and shortcut keys as a user would meet them. Tests that run the program make a ShellHome,
 * write the stored preferences, then pass a RunSprig to RunApplication; its body runs once inside
 * the main loop, after which the frame is asked to close. Windows exist during that call, so a
 * body copies what it sees into locals, and most checks on them follow the return. Modal dialogs
 * block their caller, so a script for the dialog's template is registered before the dialog opens.
 * Two runs under one ShellHome share their stored state, which is how the tests check what the
 * next start brings back.
 */
#include "app/commands/commandtable.h"
#include "app/shell/sprigapp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "app/controls/basecontrolwnd.h"
#include "app/dialogs/opendocdlg.h"
#include "app/controls/menu.h"
#include "app/palettes/palettes.h"
#include "app/shell/appmenumap.h"
#include "app/palettes/tooloptionpalette.h"
#include "app/palettes/colorctrlview.h"
#include "app/palettes/layerpalette.h"
#include "app/shell/accelerator.h"
#include "app/shell/appdialogs.h"
#include "app/shell/apppreference.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/userenvironment.h"
#include "app/view/pageeditview.h"
#include "app/windows/pagewindow.h"
#include "app/windows/testsupport/newpagewindow.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "common/resource/ucstringresource.h"
#include "common/window/ucwenv.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/dialog/windialog.h"
#include "platform/win/windriver.h"
#include "platform/win/windows.h"
#include "platform/win/wincommdlg.h"

namespace sprigapp_test {

namespace {

// Sends the notification a button gives its parent when clicked, so the dialog's handler has
// finished when this returns. The message does not press the control itself: a check box or radio
// button must be set first with CheckDlgButton or CheckRadioButton.
void click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// Gives the control's text cut to 255 characters. The buffer starts empty, so an id the dialog
// does not have gives an empty string.
std::string itemText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Each dialog comes from its compiled template; a script ticks what a user would and ends it.
TEST(StartupDialogs, ThePromotionKeepsItsDoNotShowAgainWhateverTheAnswer) {
  // Both ways out are run because the class reads its controls in two places, ControlsToData and
  // its own OnCancel. A tick kept by one alone would pass for one button and fail for the other.
  for (int button : {IDOK, IDCANCEL}) {
    // The script is registered before DoModal, which does not return until the script has ended
    // the dialog. It holds button by reference, which is sound because it runs within this same
    // turn of the loop.
    winDriverOnDialog("#2413", [&](HWND d) {
      CheckDlgButton(d, 1001, BST_CHECKED);
      click(d, button);
    });
    CWMIPromotionDlg dialog;
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_EQ(dialog.doNotShowAgain, 1);
  }
  // The scripts refer to locals of this test, so they are dropped before those locals go away.
  winDriverClearDialogScripts();
}

// Follows the choices in both directions: from the environment into the check boxes when the
// dialog opens, and back into the environment on OK. The dialog has no result of its own to
// compare, so the environment is read again afterwards.
TEST(StartupDialogs, TheResetDialogNamesItsChoicesAndHandsThemToTheEnvironment) {
  ShellHome home;
  CUserEnvironment env;
  env.Init(7);
  // Turns on choice 1 alone, giving 0,1,0,0. The check boxes are numbered 1001 plus the choice, so
  // the script expects 1002 ticked and adds 1003, which is choice 2; the environment must then
  // hold 0,1,1,0.
  for (int i = 0; i < 4; ++i) env.SetResetChoice(i, i == 1);
  std::string first;
  int shownSecond = 0;
  winDriverOnDialog("#2410", [&](HWND d) {
    first = itemText(d, 1001);
    shownSecond = IsDlgButtonChecked(d, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  // The dialog keeps a reference to the environment, so env has to outlive it.
  CWInitStartDlg dialog(env);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  winDriverClearDialogScripts();
  // The expected name is loaded through the same text id the choice uses, so a reworded resource
  // does not break the test.
  UCString expected;
  expected.LoadStringA(static_cast<unsigned>(ResetChoiceTextId(0)));
  EXPECT_EQ(first, static_cast<const char *>(expected));
  EXPECT_EQ(shownSecond, BST_CHECKED);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(env.GetResetChoice(i), i == 1 || i == 2) << i;
}

TEST(StartupDialogs, TheFirstStartAndRequirementsDialogsReportTheirAnswers) {
  winDriverOnDialog("#2411", [](HWND d) {
    // The range 1001 to 1002 is one radio group: checking 1002 clears 1001. The second button
    // stands for uiMode 0 and the first for 1, so the value is not the button's position in the
    // group.
    CheckRadioButton(d, 1001, 1002, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  CWInitUIModeDlg mode;
  mode.DoModal();
  EXPECT_EQ(mode.movieGuide, 1);
  EXPECT_EQ(mode.uiMode, 0) << "every palette";

  std::string memory, disk;
  winDriverOnDialog("#2412", [&](HWND d) {
    memory = itemText(d, 1001);
    disk = itemText(d, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  // Two findings of different severity are passed together, to show that each line takes its text
  // from its own flag: low memory speaks of the minimum in 1001, a fair disk of the recommended
  // amount in 1002.
  CWRequirementsDlg requirements(SYSCHECK_MEMORY_LOW | SYSCHECK_DISK_FAIR);
  requirements.DoModal();
  winDriverClearDialogScripts();
  EXPECT_NE(memory.find("minimum"), std::string::npos) << memory;
  EXPECT_NE(disk.find("recommended"), std::string::npos) << disk;
  EXPECT_EQ(requirements.doNotShowAgain, 1);
}


// The windowed application run headless by a returning user; the body runs in its loop, then closes it.
class RunSprig : public CWSprigApp {
 public:
  // Lies in the range Windows leaves to applications, well above the frame's own messages at 1025,
  // 2024 and 2025, so the frame cannot mistake it for one of them.
  static constexpr UINT kBody = WM_APP + 7;
  // The start-up story of a user without a pressure curve brings the question of adjusting it: not now.
  RunSprig() { winDriverAnswerMessageBox(kPressureQuestion, IDNO); }
  // The driver's message box state is shared by the whole test program. It is cleared when the
  // application object goes, so a test that looks at the boxes a run showed must do so in the
  // body.
  ~RunSprig() override { winDriverClearMessageBoxes(); }
  static constexpr const char *kPressureQuestion = "Adjust the pen pressure now";
  // Runs once, on the thread of the main loop, with every window alive. A failed ASSERT in it
  // leaves the body alone: the close message is still posted, RunApplication returns, and the
  // checks after it then see the locals' starting values. That is why many of those start at a
  // value no check accepts, such as -1.
  std::function<void(RunSprig &)> body;
  // Called at each step of the start, which it may end by throwing.
  std::function<void(RunSprig &, int)> onStep;
  // Posted once the main loop first runs dry: a message posted earlier would be pumped by the start-up's
  // own question box, away from the main loop.
  BOOL OnIdle(int idleCount) override {
    // The flag takes the result of the post, so a failed post is tried again at the next idle
    // call, while a successful one is not repeated and the body cannot run twice.
    if (!m_bodyPosted) m_bodyPosted = PostMessageA(GetMainFrm(), kBody, 0, 0);
    return CWSprigApp::OnIdle(idleCount);
  }
  // Catches the body's message before it is dispatched, so the frame's window procedure never sees
  // it; TRUE reports it as handled. The close is posted, not sent: the frame goes down from the
  // main loop, after this call and the body's own stack are finished.
  BOOL PreTranslateMessage(MSG *msg) override {
    if (msg->message != kBody) return CWSprigApp::PreTranslateMessage(msg);
    if (body) body(*this);
    PostMessageA(GetMainFrm(), WM_CLOSE, 0, 0);
    return TRUE;
  }

 protected:
  // Passes the start's step number to the test. An exception from the hook leaves through here
  // into the start-up code, which is how a test ends a start halfway.
  void OnStartupStep(int step) override {
    if (onStep) onStep(*this, step);
  }

 private:
  BOOL m_bodyPosted = FALSE;
};

// Writes the stored state of someone who has started the program before: the first-start choice is
// not asked for and the start-up dialogs are marked as hidden. It has to run after the ShellHome
// is made and before RunApplication. Its ASSERTs leave this function, not the calling test, so a
// failed one lets the test go on with half the state written.
void storeReturningUser() {
  CUserEnvironment env;
  env.Init(7);
  UCRegKey app;
  ASSERT_TRUE(app.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "App"), UCRegKey::kWrite));
  app.SetValue(static_cast<int32_t>(0), "ShowInitUI");
  app.Close();
  UCRegKey prefs;
  ASSERT_TRUE(prefs.Open(env.GetPreferenceFolder(), "PrefInfo", UCRegKey::kWrite));
  // Value names are part of the stored data and must be matched letter for letter. Spelling this
  // one differently would create a second value and leave the first unset.
  prefs.SetValue(static_cast<int32_t>(0), "PrefOhterIntroductionMode");
  prefs.SetValue(static_cast<int32_t>(std::time(nullptr)), "PrefOhterIntroductionLastTime");
  prefs.Close();
  // CatSubPath extends the path object it is called on, so it works on a copy of the folder.
  UCFilePath startup = env.GetPreferenceFolder();
  startup.CatSubPath("Startup.pff");
  UCPreferenceFile flags;
  ASSERT_TRUE(flags.OpenPreferenceFile(1, startup));
  flags.SetPreferenceFile("PrevBootTime", static_cast<int32_t>(1000));
  flags.SetPreferenceFile("HideRequirementsDlg", static_cast<int32_t>(1));
  flags.SetPreferenceFile("HideMIPromotionDlg", static_cast<int32_t>(1));
}

// File, Recent Files offers only the files that are still there, and forgets the others.
TEST(MainFrame, TheRecentFilesMenuDropsFilesThatAreGone) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  std::vector<std::string> listed;
  int kept = -1;
  app.body = [&](RunSprig &a) {
    CUserEnvironment *env = a.GetUserEnvironment();
    // Two real files are made and the list is told of both before one is deleted. The list
    // therefore holds a path that was good when it was added, which is the case the menu has to
    // notice.
    const std::string here = home.Tmp() + "/kept.qpg", gone = home.Tmp() + "/gone.qpg";
    std::ofstream(here) << "x";
    std::ofstream(gone) << "x";
    env->AddRecentPath(UCFilePath(gone.c_str()));
    env->AddRecentPath(UCFilePath(here.c_str()));
    std::remove(gone.c_str());
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu(1));
    // Filling the menu also prunes the environment's list: two paths go in, and the count read
    // after this call is 1. Reading the count earlier would test nothing about the forgetting.
    menu.FillRecentFileMenu();
    for (int i = 0; i < GetMenuItemCount(menu.GetHandle()); ++i) {
      char text[512] = "";
      GetMenuStringA(menu.GetHandle(), static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      listed.emplace_back(text);
    }
    kept = env->GetRecentPathCount();
  };
  EXPECT_EQ(RunApplication(app), 0);
  ASSERT_EQ(listed.size(), 1u);
  // Looks for the file name inside the text because an item also carries its number and the
  // folder, as in "&1 " followed by the whole path.
  EXPECT_NE(listed[0].find("kept.qpg"), std::string::npos) << listed[0];
  EXPECT_EQ(kept, 1);
}

// Covers the two ways a reason leaves the status bar, the pointer moving to another item and the
// menu closing. Both must give back the text that was there before, so a known text is put there
// first.
TEST(MainFrame, AGreyedMenuItemThatSaysWhyShowsItInTheStatusBarUntilThePointerMovesOnAndInTheHelp) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  std::string reason, back, afterMenu, expected, helpReason;
  app.body = [&](RunSprig &a) {
    HWND frame = a.GetMainFrm();
    HWND bar = GetDlgItem(frame, MAINFRM_STATUSBAR);
    // Reads part 1 of the status bar, the second one since parts count from 0, which is where the
    // tool's name and the help texts appear.
    const auto shown = [&] {
      char text[512] = "";
      SendMessageA(bar, SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
      return std::string(text);
    };
    UCString why;
    // No story is open: the print-ready export is greyed and says so.
    ASSERT_TRUE(a.GetCommandDisabledText(40054, why));
    // The reason is asked of the application instead of being written out here, so the test holds
    // whatever the wording. The check that it is not empty, after the run, keeps two empty strings
    // from passing as equal.
    expected = why.GetStr();
    SendMessageA(bar, SB_SETTEXTA, 1, reinterpret_cast<LPARAM>("Pen"));
    // WM_MENUSELECT carries the command id in the low word and the item's flags in the high word.
    // MF_GRAYED there is what makes the frame look up a reason; the same message with flags 0,
    // sent next for another command, ends it.
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(40054, MF_GRAYED), 0);
    reason = shown();
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(40001, 0), 0);
    back = shown();
    // Shows the reason again so that it is still up when the menu loop ends. No further item is
    // selected this time, so WM_EXITMENULOOP alone has to bring "Pen" back.
    SendMessageA(frame, WM_MENUSELECT, MAKEWPARAM(40054, MF_GRAYED), 0);
    SendMessageA(frame, WM_EXITMENULOOP, TRUE, 0);
    afterMenu = shown();
    // The help window gives the same reason.
    a.GetMainFrm().GetHelpPopup().ShowCommandHelp(40054);
    helpReason = a.GetMainFrm().GetHelpPopup().GetReason().GetStr();
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(reason, expected);
  EXPECT_EQ(back, "Pen") << "the text it covered comes back";
  EXPECT_EQ(afterMenu, "Pen");
  EXPECT_EQ(helpReason, expected);
}

TEST(MainFrame, TheFrameCarriesItsBarsShowsStatusHelpAndKeepsItsPlacementOnScreen) {
  ShellHome home;
  // The first rectangle is the whole screen, the second the work area, here 40 pixels shorter at
  // the bottom. The frame is held to the work area, hence the later limit of 760 and not 800.
  const WinDriverMonitor monitor{{0, 0, 1280, 800}, {0, 0, 1280, 760}};
  winDriverSetMonitors(&monitor, 1);
  storeReturningUser();
  {
    // A placement left off the screen and minimised.
    CUserEnvironment env;
    // This environment exists just to find the preference folder. The block ends it, and the open
    // key with it, before the application starts and reads the record.
    env.Init(7);
    WINDOWPLACEMENT w{};
    w.showCmd = SW_SHOWMINIMIZED;
    // A frame of 900 by 600 that lies wholly to the right of the 1280 pixel screen and begins
    // above it. It would fit if moved, so the run must bring it back with its width unchanged:
    // 3900 - 3000 = 900.
    w.rcNormalPosition = {3000, -500, 3900, 100};
    unsigned char bytes[MAINFRM_PLACEMENT_SIZE];
    WritePlacementRecord(w, bytes);
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(env.GetPreferenceFolder(), MakeRegKeyPath("WindowPlacement", "MainFrm"), UCRegKey::kWrite));
    reg.SetValue(bytes, MAINFRM_PLACEMENT_SIZE, "wndpl");
  }
  RunSprig app;
  std::string className, shown, cleared;
  // Each flag starts at the value its check rejects, so a body that never ran cannot pass.
  bool bars = false, iconic = true;
  RECT placed{};
  app.body = [&](RunSprig &a) {
    HWND frame = a.GetMainFrm();
    char name[64] = "";
    GetClassNameA(frame, name, sizeof name);
    className = name;
    bars = GetDlgItem(frame, MAINFRM_STATUSBAR) && GetDlgItem(frame, MAINFRM_TOOLBAR) && GetMenu(frame) &&
           a.GetMainFrm().GetClientWindow() && a.GetMainFrm().IsBarVisible(MAINFRM_STATUSBAR);
    // Sends the help text and its end the way a window with help does. The status bar is read
    // after each message, since the second must empty the part that the first filled.
    SendMessageA(frame, QV_MSG_STATUS_TEXT, 0, reinterpret_cast<LPARAM>("Help for the item"));
    char text[128] = "";
    SendMessageA(GetDlgItem(frame, MAINFRM_STATUSBAR), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    shown = text;
    SendMessageA(frame, QV_MSG_CLEAR_STATUS, 0, 0);
    text[0] = 0;
    SendMessageA(GetDlgItem(frame, MAINFRM_STATUSBAR), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
    cleared = text;
    iconic = IsIconic(frame);
    GetWindowRect(frame, &placed);
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(className, "QV40FrameWnd");
  EXPECT_TRUE(bars);
  EXPECT_EQ(shown, "Help for the item");
  EXPECT_EQ(cleared, "");
  EXPECT_FALSE(iconic);
  EXPECT_GE(placed.left, 0);
  EXPECT_GE(placed.top, 0);
  EXPECT_LE(placed.right, 1280);
  EXPECT_LE(placed.bottom, 760);
  EXPECT_EQ(placed.right - placed.left, 900);
  // The application object is still alive here, so it is the end of the run, not the destructor,
  // that must have cleared the main window.
  EXPECT_EQ(ucwGetMainWnd(), nullptr);
}

// The texts of a menu's items and whether each is greyed.
std::vector<std::string> MenuItems(HMENU menu) {
  // Lists the items by position, each with "+" when it can be chosen and "-" when it is greyed, so
  // that one comparison checks the texts and their states together. An empty recent list reads
  // "-(No recent files)".
  std::vector<std::string> out;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[300] = "";
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    out.push_back(std::string(GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED ? "-" : "+") +
                  text);
  }
  return out;
}

// The file-type box's entries and the files the list shows.
struct FileDialogSeen {
  // Holds copies, because the dialog and its controls are gone by the time the test compares them.
  std::vector<std::string> types, names;
  int selected = -1;
};
// Reads the dialog as it stands at the moment of the call. Calling it again after choosing another
// type shows what that filter lists.
FileDialogSeen SeeFileDialog(HWND d) {
  FileDialogSeen seen;
  // CB_GETLBTEXT and LB_GETTEXT are given no buffer size, so an entry has to fit these 300
  // characters with its ending zero.
  char text[300];
  for (int i = 0; i < SendDlgItemMessageA(d, cmb1, CB_GETCOUNT, 0, 0); ++i) {
    SendDlgItemMessageA(d, cmb1, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    seen.types.emplace_back(text);
  }
  seen.selected = static_cast<int>(SendDlgItemMessageA(d, cmb1, CB_GETCURSEL, 0, 0));
  for (int i = 0; i < SendDlgItemMessageA(d, lst1, LB_GETCOUNT, 0, 0); ++i) {
    SendDlgItemMessageA(d, lst1, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    // Folders are listed with a trailing slash, which is how they are told from files. The test
    // for an empty text comes first because the index of its last character would otherwise fall
    // before the buffer.
    if (text[0] && text[std::strlen(text) - 1] != '/') seen.names.emplace_back(text);  // files, not folders
  }
  return seen;
}

// One run goes through saving, listing and opening in that order, because each step's recent files
// build on the step before: none, then the saved page, then the opened one above it.
TEST(MainFrame, SaveAndOpenListTheDocumentTypesAndRecentFilesListWhatWasSavedAndOpened) {
  ShellHome home;
  storeReturningUser();
  const std::string folder = home.Tmp();
  // Makes two empty files in the folder. The story must be listed and the text file must not,
  // which shows that the filter, and not an empty folder, decides.
  for (const char *n : {"note.txt", "old.qst"}) std::fclose(std::fopen((folder + "/" + n).c_str(), "w"));
  const std::vector<std::string> kTypes = {"Documents (*.qst;*.qpg)", "Stories (*.qst)", "Pages (*.qpg)"};
  RunSprig app;
  std::vector<std::string> before, afterSave, afterOpen;
  FileDialogSeen opening, stories;
  std::string savingKind, savingResult;
  app.body = [&](RunSprig &a) {
    HWND frame = a.GetMainFrm();
    // The submenus are found by the id of their text instead of their position, so adding an item
    // elsewhere does not disturb the test.
    const HMENU file = CMenu::FindSubMenuWithText(GetMenu(frame), 30000);
    const HMENU recent = CMenu::FindSubMenuWithText(file, 30080);
    ASSERT_TRUE(file && recent);
    // Sends what Windows sends when the File menu is about to open, without showing a menu. The
    // frame answers by setting the entry for the submenu and filling the submenu, so both are read
    // straight after.
    auto openFileMenu = [&] {
      SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
      // The File menu's own entry for the submenu first, then the submenu's items.
      std::vector<std::string> seen;
      // The submenu's entry is found by comparing handles, position by position; its state is then
      // read at that same position.
      for (int i = 0; i < GetMenuItemCount(file); ++i)
        if (GetSubMenu(file, i) == recent)
          seen.push_back(GetMenuState(file, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED ? "greyed" : "enabled");
      for (const std::string &item : MenuItems(recent)) seen.push_back(item);
      return seen;
    };
    before = openFileMenu();

    CPageWindowObject *page = NewTestPageWindow(100, 100, 150);
    // Stands for the save dialog. It notes the kind and the offered result before changing
    // anything, then enters the folder and the name "first". The saved file ends up as
    // first/first.qpg, a page in a folder of its own name.
    winDriverOnDialog("#226", [&](HWND d) {
      char text[300] = {};
      GetDlgItemTextA(d, 1024, text, sizeof text);
      savingKind = text;
      GetDlgItemTextA(d, 1014, text, sizeof text);
      savingResult = text;
      SetDlgItemTextA(d, 1011, folder.c_str());
      SetDlgItemTextA(d, 1013, "first");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(page->Save(1), 1);
    afterSave = openFileMenu();

    winDriverOnDialog(QV_FILEDIALOG_TEMPLATE, [&](HWND d) {
      opening = SeeFileDialog(d);
      // Setting the selection by message does not notify the dialog, so the change notification is
      // sent by hand. Index 1 is "Stories (*.qst)" in the list of types.
      SendDlgItemMessageA(d, cmb1, CB_SETCURSEL, 1, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(cmb1, CBN_SELCHANGE), 0);
      stories = SeeFileDialog(d);
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    CWOpenDocDlg open(folder.c_str(), 1, 1000, frame);
    // 2 is IDCANCEL, the answer the script gave; the dialog was opened just to look at its lists.
    EXPECT_EQ(open.DoModal(), 2);
    winDriverClearDialogScripts();
    // Copied by value, because the page document that holds it goes away with the window on the
    // next line and the new document still needs its geometry.
    const QVPageInfo geometry = *page->GetPageDocument()->GetPageInfo();
    page->DeleteWindow();
    {
      // A document without a window writes the second file. Its block ends before OpenDocument, so
      // the file is opened afresh and not while this object still holds it.
      QVPageDocument other;
      other.ShowProgress(0);
      other.CreateNewPage(geometry, 1);
      other.SetDocumentFilePath(UCFilePath((folder + "/second.qpg").c_str()));
      ASSERT_TRUE(other.OnSaveDocument(nullptr));
    }
    EXPECT_EQ(a.OpenDocument(UCFilePath((folder + "/second.qpg").c_str())), 1);
    afterOpen = openFileMenu();
  };
  EXPECT_EQ(RunApplication(app), 0);
  // The entry in the File menu stays enabled with no recent file; it is the single item inside
  // that is greyed.
  EXPECT_EQ(before, (std::vector<std::string>{"enabled", "-(No recent files)"}));
  EXPECT_EQ(savingKind, "Page") << "a page is saved as a page";
  EXPECT_EQ(savingResult, "Page/Page.qpg") << "the default page name is offered";
  const std::string listed = "+&1 " + folder + "/first/first.qpg";
  EXPECT_EQ(afterSave, (std::vector<std::string>{"enabled", listed}));
  EXPECT_EQ(opening.types, kTypes);
  EXPECT_EQ(opening.names, (std::vector<std::string>{"old.qst"})) << "no other kind of file";
  EXPECT_EQ(stories.names, (std::vector<std::string>{"old.qst"}));
  // The newest comes first: opening second.qpg takes number 1 and pushes the page saved earlier to
  // number 2.
  EXPECT_EQ(afterOpen, (std::vector<std::string>{"enabled", "+&1 " + folder + "/second.qpg", "+&2 " + folder + "/first/first.qpg"}));
}

TEST(MainFrame, TheStatusBarAndTheCursorTellTheToolChosenByItsKey) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  std::vector<std::string> status;
  std::vector<bool> ownCursor;
  app.body = [&](RunSprig &a) {
    HWND frame = a.GetMainFrm();
    CPageWindowObject *page = NewTestPageWindow(100, 100, 150);
    CPageEditView *view = page->GetPageView();
    a.TogglePalettes();  // the pointer goes to the view, not to a palette over it
    RECT r;
    // The middle of the view is worked out in client coordinates and then turned into screen
    // coordinates, which the injected mouse move takes.
    GetClientRect(*view, &r);
    POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ClientToScreen(*view, &middle);
    // The eraser comes first and the pen second. Whichever tool the program starts with, at least
    // one of the two keys has to change it.
    for (int key : {'E', 'P'}) {
      SetFocus(*view);
      winInjectKey(key, true);
      winInjectKey(key, false);
      MSG m;
      // Injected keys wait in the queue until something takes them. PreTranslateMessage is asked
      // first because that is where a key selects a tool; what it declines goes on to the window
      // as in the main loop.
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (!a.PreTranslateMessage(&m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
      }
      char text[300] = "";
      SendMessageA(GetDlgItem(frame, MAINFRM_STATUSBAR), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
      // The status text continues after the tool's name, separated by three spaces, and is cut
      // there. Without that separator find gives npos and the whole text is kept.
      status.emplace_back(std::string(text).substr(0, std::string(text).find("   ")));
      winInjectMouseMove(middle);
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
      const auto shown = reinterpret_cast<HCURSOR>(GetClassLongPtrA(*view, GCLP_HCURSOR));
      // A missing cursor and the plain arrow both count as failure, since either means the tool
      // did not give the view a cursor.
      ownCursor.push_back(shown && shown != LoadCursorA(nullptr, IDC_ARROW));
    }
    page->DeleteWindow();
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(status, (std::vector<std::string>{"Eraser", "Pen"}));
  EXPECT_EQ(ownCursor, (std::vector<bool>{true, true})) << "the view shows the arrow";
}

TEST(MainFrame, KeysTypedIntoAnyFocusedFieldStayInIt) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  std::vector<std::string> status, typed;
  app.body = [&](RunSprig &a) {
    HWND frame = a.GetMainFrm();
    CPageWindowObject *page = NewTestPageWindow(100, 100, 150);
    CPageEditView *view = page->GetPageView();
    // Puts each message through PreTranslateMessage before dispatching it, as the main loop does.
    // Dispatching directly would skip the place where keys are taken for tools, and the test could
    // not fail.
    auto pump = [&] {
      MSG m;
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
        if (!a.PreTranslateMessage(&m)) {
          TranslateMessage(&m);
          DispatchMessageA(&m);
        }
    };
    auto tool = [&] {
      char text[300] = "";
      SendMessageA(GetDlgItem(frame, MAINFRM_STATUSBAR), SB_GETTEXTA, 1, reinterpret_cast<LPARAM>(text));
      return std::string(text).substr(0, std::string(text).find("   "));
    };
    SetFocus(*view);
    winInjectKey('P', true);
    winInjectKey('P', false);
    pump();
    status.push_back(tool());
    // No caller marks these fields: their window class does.
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 80, 20, frame, nullptr, nullptr, nullptr);
    HWND combo = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWN, 0, 30, 80, 100, frame,
                                 nullptr, nullptr, nullptr);
    // A drop-down list has no text of its own: a typed letter picks the item it begins.
    HWND list = CreateWindowExA(0, "COMBOBOX", "", WS_CHILD | WS_VISIBLE | CBS_DROPDOWNLIST, 0, 60, 80, 100, frame,
                                nullptr, nullptr, nullptr);
    for (const char *item : {"apple", "east"}) SendMessageA(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    SendMessageA(list, CB_SETCURSEL, 0, 0);
    for (HWND field : {edit, combo, list}) {
      // An editable combo box takes typing in its child edit control, so the focus goes to that
      // child. The edit field and the drop-down list take the keys themselves.
      HWND input = field == combo ? GetWindow(combo, GW_CHILD) : field;
      SetFocus(input);
      for (int key : {'E', '2'}) {
        winInjectKey(key, true);
        winInjectKey(key, false);
      }
      pump();
      status.push_back(tool());
      char text[32] = "";
      // Asks the outer window: for the editable combo box that gives the text of its edit part,
      // for the drop-down list the chosen item. There "e" moves the choice from "apple" to "east",
      // and "2", which begins no item, leaves it.
      GetWindowTextA(field, text, sizeof text);
      typed.emplace_back(text);
    }
    DestroyWindow(edit);
    DestroyWindow(combo);
    DestroyWindow(list);
    page->DeleteWindow();
  };
  EXPECT_EQ(RunApplication(app), 0);
  ASSERT_EQ(status.size(), 4u);
  // If the eraser were already chosen at the start, an "E" that leaked out of a field would go
  // unseen. This check rules that out before the four status texts are compared.
  EXPECT_NE(status[0], "Eraser");
  EXPECT_EQ(status, (std::vector<std::string>(4, status[0])));  // "E" chose no eraser
  EXPECT_EQ(typed, (std::vector<std::string>{"e2", "e2", "east"}));
}

TEST(MainFrame, SharedResourcesColourSlotsAndShortcutsLiveWhileTheProgramRuns) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  bool made = false, separateSets = false, dialogFont = false, openEnabled = false;
  std::string recent;
  app.body = [&](RunSprig &a) {
    made = a.GetSharedUIResources() && a.GetColorSlots() && a.GetShortcuts() && a.GetDefaultShortcuts();
    // The user's set and the default set must be two objects: were they one, changing a key would
    // change the default as well.
    separateSets = a.GetShortcuts() != a.GetDefaultShortcuts();
    dialogFont = QueryDialogUIFont() != nullptr;
    // Opening File > recent files fills it: with no recent file its one item says so.
    HWND frame = a.GetMainFrm();
    HMENU file = CMenu::FindSubMenuWithText(GetMenu(frame), 30000);
    HMENU list = CMenu::FindSubMenuWithText(file, 30080);
    // Opening File sets its items by the commands' states: a new page can always be asked for.
    SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), 0);
    // The state is read after the popup message because that message is what sets it. Position 1
    // is the second item of the File menu.
    openEnabled = (GetMenuState(file, 1, MF_BYPOSITION) & MF_GRAYED) == 0;
    if (list) {
      SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(list), 0);
      char text[128] = "";
      GetMenuStringA(list, 0, text, sizeof text, MF_BYPOSITION);
      recent = text;
    }
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_TRUE(made);
  EXPECT_TRUE(separateSets);
  EXPECT_TRUE(dialogFont);
  EXPECT_TRUE(openEnabled);
  UCString none;
  // Loads the text for an empty list from the resource instead of repeating it, so a translated or
  // reworded text still matches.
  ucGetStringResource()->LoadStringA(none, 4001);
  EXPECT_EQ(recent, none.GetStr());
  // The program's end releases them all.
  EXPECT_EQ(app.GetSharedUIResources(), nullptr);
  // The application object has not been destroyed yet, so these null pointers show that the run
  // itself releases what it made.
  EXPECT_EQ(app.GetColorSlots(), nullptr);
  EXPECT_EQ(app.GetShortcuts(), nullptr);
  EXPECT_EQ(app.GetDefaultShortcuts(), nullptr);
}

TEST(MainFrame, PlacementRecordsRoundTripFieldByField) {
  // The length member is left at 0 on purpose of the record: byte 0 still reads 44 after writing,
  // so the length word comes from the writer and not from the structure.
  WINDOWPLACEMENT w{};
  w.flags = 2;
  w.showCmd = SW_SHOWMAXIMIZED;
  w.ptMinPosition = {-1, -2};
  w.ptMaxPosition = {3, 4};
  w.rcNormalPosition = {10, 20, 810, 620};
  unsigned char bytes[MAINFRM_PLACEMENT_SIZE];
  WritePlacementRecord(w, bytes);
  EXPECT_EQ(bytes[0], 44);
  // The record is eleven words of 4 bytes: length, flags, show command, two points and a
  // rectangle, 3 + 4 + 4 = 11 and 11 x 4 = 44. The minimised position therefore begins at byte 12,
  // and its x of -1 is stored as four 0xFF bytes.
  EXPECT_EQ(bytes[12], 0xFF) << "little-endian words";
  WINDOWPLACEMENT back{};
  ASSERT_TRUE(ReadPlacementRecord(bytes, back));
  EXPECT_EQ(back.showCmd, w.showCmd);
  EXPECT_EQ(back.ptMinPosition.y, -2);
  EXPECT_EQ(back.rcNormalPosition.right, 810);
  EXPECT_EQ(back.rcNormalPosition.bottom, 620);

  unsigned char damaged[MAINFRM_PLACEMENT_SIZE];
  std::memcpy(damaged, bytes, sizeof damaged);
  // Changes just the length word, from 44 to 40, and leaves every other field good, so the refusal
  // can come from nothing else.
  damaged[0] = 40;
  EXPECT_FALSE(ReadPlacementRecord(damaged, back));
  // Left and right are both 10, so the rectangle has height but no width. The length word is right
  // again, which makes this a separate reason for refusal.
  w.rcNormalPosition = {10, 20, 10, 620};
  WritePlacementRecord(w, damaged);
  EXPECT_FALSE(ReadPlacementRecord(damaged, back)) << "an empty rectangle is no placement";
}

// A start whose first-start dialog answers with a choice.
class FirstStart : public RunSprig {
 public:
  // Returned in place of the dialog's answer, so a test can try a value without a script. It must
  // be set before the run begins.
  int choice = 0;
  int RunInitUIModeDialog(int &movieGuide) override {
    movieGuide = 0;
    return choice;
  }
  // What showed before the layout gave the palettes their places.
  std::vector<int> shownUnplaced;
  // Records each palette's visibility before the base class places them, then lets it do so. The
  // list gets one entry per palette per call, so comparing it with eight zeros also shows that the
  // layout was reset exactly once.
  void ResetPaletteLayout() override {
    for (int i = 0; i < GetPaletteCount(); ++i) shownUnplaced.push_back(IsWindowVisible(*GetPalette(i)) ? 1 : 0);
    RunSprig::ResetPaletteLayout();
  }
};

void storeFirstStart() {
  // Starts from the returning user's state and changes one value back. The other start-up dialogs
  // stay hidden, so the first-start choice is the one thing that differs.
  storeReturningUser();
  CUserEnvironment env;
  env.Init(7);
  UCRegKey app;
  ASSERT_TRUE(app.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "App"), UCRegKey::kWrite));
  app.SetValue(static_cast<int32_t>(1), "ShowInitUI");
}

std::vector<int> paletteVisibility(CBaseApp &a) {
  // One entry per palette in the application's own order, 1 for shown and 0 for hidden.
  std::vector<int> v;
  for (int i = 0; i < a.GetPaletteCount(); ++i) v.push_back(IsWindowVisible(*a.GetPalette(i)) ? 1 : 0);
  return v;
}

TEST(Edition, FirstStartLaysOutThePalettesAndTheChoiceDecidesWhatShows) {
  struct Case {
    int choice;
    std::vector<int> palettes;  // tool, tool option, layer, navigator, property, history, material, colour
    int easyView;
  };
  // Choice 2 hides the first four palettes and leaves the assistant out; choice 1 shows all eight
  // and the assistant. Each case gets its own ShellHome, since the first run stores placements
  // that would turn the second into an ordinary start.
  for (const Case &c : {Case{2, {0, 0, 0, 0, 1, 1, 1, 1}, 0}, Case{1, {1, 1, 1, 1, 1, 1, 1, 1}, 1}}) {
    ShellHome home;
    storeFirstStart();
    FirstStart app;
    app.choice = c.choice;
    std::vector<int> shown;
    int easy = -1;
    RECT tool{}, area{}, navigator{};
    app.body = [&](RunSprig &a) {
      shown = paletteVisibility(a);
      easy = a.GetMainFrm().IsBarVisible(MAINFRM_EASYVIEW);
      GetWindowRect(*a.FindPalette(PALETTE_TOOL), &tool);
      GetWindowRect(*a.FindPalette(PALETTE_NAVIGATOR), &navigator);
      GetClientRect(a.GetMainFrm().GetClientWindow(), &area);
      // Turns the client rectangle into screen coordinates, treating the RECT as its two corner
      // points. Palette rectangles come from GetWindowRect in screen coordinates, so the two could
      // not be compared otherwise.
      MapWindowPoints(a.GetMainFrm().GetClientWindow(), nullptr, reinterpret_cast<POINT *>(&area), 2);
    };
    EXPECT_EQ(RunApplication(app), 0);
    EXPECT_EQ(shown, c.palettes) << c.choice;
    // The palettes must still be hidden when their layout is set; showing them earlier would let
    // them appear in one place and jump to another.
    EXPECT_EQ(app.shownUnplaced, std::vector<int>(8, 0)) << "a palette showed before it had its place";
    EXPECT_EQ(easy, c.easyView) << c.choice;
    EXPECT_EQ(tool.top, area.top + 22);
    EXPECT_EQ(navigator.right, area.right);
    EXPECT_EQ(navigator.top, area.top + 22);
  }
}

// The Welcome dialog's own answer, as a person clicks it, decides whether the assistant shows.
TEST(Edition, TheWelcomeChoiceShowsTheAssistantOnlyWhenItIsChosen) {
  // Runs the real dialog through its script, unlike FirstStart, which skips it. This covers the
  // path from the radio button through uiMode to the frame: 1001 brings the assistant and 1002
  // leaves it out, while all eight palettes show either way.
  for (const int radio : {1001, 1002}) {
    SCOPED_TRACE(radio == 1001 ? "the beginner's assistant" : "every palette");
    ShellHome home;
    storeFirstStart();
    winDriverOnDialog("#2411", [radio](HWND d) {
      CheckRadioButton(d, 1001, 1002, radio);
      click(d, IDOK);
    });
    RunSprig app;
    int easy = -1;
    std::vector<int> shown;
    app.body = [&](RunSprig &a) {
      easy = a.GetMainFrm().IsBarVisible(MAINFRM_EASYVIEW);
      shown = paletteVisibility(a);
    };
    EXPECT_EQ(RunApplication(app), 0);
    winDriverClearDialogScripts();
    EXPECT_EQ(easy, radio == 1001 ? 1 : 0);
    EXPECT_EQ(shown, std::vector<int>(8, 1));
  }
}

std::string rectText(const RECT &r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

// On the screens people have, the first layout puts every palette on the document area, none over
// another, and keeps the area's left clear, where a story lists its pages.
TEST(Edition, TheFirstLayoutOverlapsNothingOnCommonScreens) {
  // Kept free at the left of the document area: a palette whose left edge is nearer than this
  // would cover a story's page list.
  constexpr int kStoryListClear = 200;  // the story window's page list and a little more
  MONITORINFO before{};
  // GetMonitorInfoA fails unless cbSize is filled in first. The result is the driver's monitor as
  // it was, put back at the end because the setting is shared with the tests that follow.
  before.cbSize = sizeof before;
  GetMonitorInfoA(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &before);
  for (SIZE screen : {SIZE{1366, 768}, SIZE{1600, 1000}, SIZE{1920, 1080}}) {
    // The work area is 40 pixels lower than the screen at each size, so the smallest leaves the
    // palettes 1366 by 728 to share with the frame and its bars.
    const WinDriverMonitor monitor{{0, 0, screen.cx, screen.cy}, {0, 0, screen.cx, screen.cy - 40}};
    winDriverSetMonitors(&monitor, 1);
    ShellHome home;
    storeFirstStart();
    FirstStart app;
    app.choice = 0;  // every palette shown, and the document area the frame's width
    std::vector<RECT> placed;
    RECT area{};
    app.body = [&](RunSprig &a) {
      for (int i = 0; i < a.GetPaletteCount(); ++i) {
        RECT r;
        GetWindowRect(*a.GetPalette(i), &r);
        placed.push_back(r);
      }
      GetClientRect(a.GetMainFrm().GetClientWindow(), &area);
      MapWindowPoints(a.GetMainFrm().GetClientWindow(), nullptr, reinterpret_cast<POINT *>(&area), 2);
    };
    EXPECT_EQ(RunApplication(app), 0);
    const std::string at = std::to_string(screen.cx) + "x" + std::to_string(screen.cy) + " palette ";
    // Stops here when the count is wrong, as the loops below would otherwise pass on an empty
    // list.
    ASSERT_EQ(placed.size(), 8u);
    for (size_t i = 0; i < placed.size(); ++i) {
      const RECT &r = placed[i];
      EXPECT_GE(r.left, area.left + kStoryListClear) << at << i << " " << rectText(r);
      EXPECT_LE(r.right, area.right) << at << i << " " << rectText(r);
      EXPECT_GE(r.top, area.top) << at << i << " " << rectText(r);
      EXPECT_LE(r.bottom, area.bottom) << at << i << " " << rectText(r);
      // Starting at i + 1 compares each pair once, 28 pairs for eight palettes, and never a
      // palette with itself.
      for (size_t k = i + 1; k < placed.size(); ++k) {
        RECT both;
        // IntersectRect counts the right and bottom edges as outside, so palettes that touch along
        // an edge are allowed and a shared pixel is not.
        EXPECT_FALSE(IntersectRect(&both, &r, &placed[k])) << at << i << " " << rectText(r) << " and " << k << " "
                                                           << rectText(placed[k]);
      }
    }
  }
  const WinDriverMonitor restored{before.rcMonitor, before.rcWork};
  winDriverSetMonitors(&restored, 1);
}

// A placement kept from a screen that is gone comes back onto this one, whole where it fits.
TEST(Edition, StoredPlacementsOffTheScreenComeBackOntoIt) {
  ShellHome home;
  storeReturningUser();
  {
    RunSprig app;
    app.body = [&](RunSprig &a) {
      // One palette beyond the lower right, one beyond the left, one on the screen. The first
      // value says whether the palette shows, the last four are its left, top, right and bottom.
      // The places are stored when this run ends and corrected by the next start.
      a.FindPalette(PALETTE_LAYER)->SetPlacement({1, 0, 3000, 2000, 3300, 2400});
      a.FindPalette(PALETTE_HISTORY)->SetPlacement({1, 0, -500, 100, -200, 300});
      a.FindPalette(PALETTE_NAVIGATOR)->SetPlacement({1, 0, 100, 100, 400, 300});
    };
    EXPECT_EQ(RunApplication(app), 0);
  }
  RECT layer{}, history{}, navigator{}, work{};
  RunSprig app;
  app.body = [&](RunSprig &a) {
    GetWindowRect(*a.FindPalette(PALETTE_LAYER), &layer);
    GetWindowRect(*a.FindPalette(PALETTE_HISTORY), &history);
    GetWindowRect(*a.FindPalette(PALETTE_NAVIGATOR), &navigator);
  };
  EXPECT_EQ(RunApplication(app), 0);
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // The layer palette was 300 by 400 at 3000,2000, past both far edges, so its right and bottom
  // edges are laid against those of the work area.
  EXPECT_EQ(layer.right, work.right) << rectText(layer);
  EXPECT_EQ(layer.bottom, work.bottom) << rectText(layer);
  EXPECT_EQ(layer.right - layer.left, 300) << "kept its size";
  // Just the direction that was off is corrected: the history palette moves from -500 to the left
  // edge of the work area and keeps its top of 100.
  EXPECT_EQ(history.left, work.left) << rectText(history);
  EXPECT_EQ(history.top, 100);
  EXPECT_EQ(navigator.left, 100) << "one on the screen stays";
  EXPECT_EQ(navigator.top, 100);
}

TEST(Edition, StoredPlacementsComeBackAndTheSelfSizingPalettesTakeTheirContentSize) {
  ShellHome home;
  storeReturningUser();
  RECT colour{}, layer{}, colourClient{};
  SIZE colourWants{};
  int toolbar = -1;
  {
    RunSprig app;
    app.body = [&](RunSprig &a) {
      // The colour palette is stored 500 by 600, a size it must not come back with: it keeps the
      // corner at 30,40 and takes its preferred size. The layer palette has no such size and comes
      // back with the stored rectangle, hidden because its first value is 0.
      a.FindPalette(PALETTE_COLOR)->SetPlacement({1, 0, 30, 40, 530, 640});
      a.FindPalette(PALETTE_LAYER)->SetPlacement({0, 0, 100, 120, 400, 520});
      EXPECT_EQ(a.DoCommand(40823), 1);  // the tool bar goes
    };
    EXPECT_EQ(RunApplication(app), 0);
  }
  RunSprig app;
  app.body = [&](RunSprig &a) {
    GetWindowRect(*a.FindPalette(PALETTE_COLOR), &colour);
    GetClientRect(*a.FindPalette(PALETTE_COLOR), &colourClient);
    colourWants = a.FindPalette(PALETTE_COLOR)->GetPreferredSize();
    GetWindowRect(*a.FindPalette(PALETTE_LAYER), &layer);
    toolbar = a.GetMainFrm().IsBarVisible(MAINFRM_TOOLBAR);
    EXPECT_FALSE(IsWindowVisible(*a.FindPalette(PALETTE_LAYER)));
    // A bar's command reads as enabled while the bar is hidden and as checked while it shows, so
    // the two states here tell the tool bar from the status bar.
    EXPECT_EQ(a.GetCommandState(40823), APPCMD_ENABLED);
    EXPECT_EQ(a.GetCommandState(40824), APPCMD_CHECKED);
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(colour.left, 30);
  EXPECT_EQ(colour.top, 40);
  EXPECT_NE(colour.right, 530) << "the stored width was kept";
  // The preferred size is that of the content, so it is compared with the client area and not with
  // the window, which has its frame around it.
  EXPECT_EQ(colourClient.right, colourWants.cx);
  EXPECT_EQ(colourClient.bottom, colourWants.cy);
  EXPECT_EQ(layer.right, 400);
  EXPECT_EQ(layer.bottom, 520);
  EXPECT_EQ(toolbar, 0) << "the bar's state came back from \"MainFrm\"";
}

// Window, Save Placement keeps the palettes' places until the person saves again: the quits after it do
// not replace it. A start that ends before it is done leaves the places its palettes came to.
TEST(Edition, ASavedPlacementOutlivesTheQuitsAfterItAndAnUnfinishedStartKeepsTheLastPlaces) {
  ShellHome home;
  storeReturningUser();
  // Two places of the same size, 200 by 300, so a mix-up shows in the position. The first goes to
  // the saved placement, the second to the one kept at each quit.
  const CPaletteWindow::_PLACEMENT saved{1, 0, 200, 150, 400, 450}, moved{1, 0, 40, 60, 240, 360};
  {
    RunSprig app;
    app.body = [&](RunSprig &a) {
      a.FindPalette(PALETTE_LAYER)->SetPlacement(saved);
      // Saves the placement while the palette stands at the first place. It is moved right after,
      // so that the quit stores something different.
      EXPECT_EQ(a.DoCommand(40810), 1);
      a.FindPalette(PALETTE_LAYER)->SetPlacement(moved);
    };
    EXPECT_EQ(RunApplication(app), 0);
  }
  {
    // Ended after its palettes were placed, and one moved meanwhile.
    RunSprig app;
    app.onStep = [&](RunSprig &a, int step) {
      // At step 41 the palettes have their places. The hook moves one to 300,300 and throws, so
      // the start never finishes; if its end stored placements all the same, the next run would
      // show 300 instead of 40.
      if (step != 41) return;
      a.FindPalette(PALETTE_LAYER)->SetPlacement({1, 0, 300, 300, 500, 600});
      ucThrowError(0, 0u);
    };
    EXPECT_EQ(RunApplication(app), 0);
  }
  // The frame that start made ended the loop it never ran: that quit is not for the next start.
  MSG m;
  // PeekMessageA also takes a WM_QUIT from the queue. Left there, it would end the next run's main
  // loop before the body was reached.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  RECT started{}, loaded{};
  RunSprig app;
  app.body = [&](RunSprig &a) {
    GetWindowRect(*a.FindPalette(PALETTE_LAYER), &started);
    // The command is enabled because a placement was saved two runs earlier. Carrying it out moves
    // the palette from the quit's place at 40,60 to the saved one at 200,150, so the two stores
    // are read one after the other in the same run.
    EXPECT_EQ(a.GetCommandState(40809), APPCMD_ENABLED);
    EXPECT_EQ(a.DoCommand(40809), 1);
    GetWindowRect(*a.FindPalette(PALETTE_LAYER), &loaded);
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(started.left, moved.left) << "the start after the unfinished one shows where the last finished one left";
  EXPECT_EQ(started.top, moved.top);
  EXPECT_EQ(loaded.left, saved.left) << "Load Placement brought back the places of the last quit, not the saved ones";
  EXPECT_EQ(loaded.top, saved.top);
}

TEST(Edition, ProgressOfTheLibrariesShowsInTheStatusBar) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  int began = 0, barShown = 0;
  app.body = [&](RunSprig &a) {
    began = a.BeginProgress(10, "Reading");
    a.StepProgress();
    a.SetProgressPos(5);
    // Looked at between BeginProgress and EndProgress, while the progress bar has to exist in the
    // status bar.
    barShown = a.GetMainFrm().GetStatusBar().GetProgressBar().IsValid() ? 1 : 0;
    a.EndProgress();
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(began, 1);
  EXPECT_EQ(barShown, 1);
}

// Answers one command as enabled.
struct EnableOne : CAppCommand {
  // The one command this handler answers for. Every other is reported as disabled, so adding it
  // changes the state of that command without enabling its neighbours.
  int id;
  explicit EnableOne(int i) : id(i) {}
  int GetCommandState(int c) override { return c == id ? APPCMD_ENABLED : APPCMD_DISABLED; }
  int DoCommand(int) override { return 0; }
};

TEST(HelpPopup, ExplainsTheCommandAndWhyItCannotRunOnlyWhileItCannot) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  UCString reasonDisabled, reasonEnabled, unknownTitle, title;
  int shownAfterUnknown = -1, shown = 0, hiddenByFocus = 0;
  RECT placed{}, client{};
  app.body = [&](RunSprig &a) {
    CWHelpPopup &popup = a.GetMainFrm().GetHelpPopup();
    // The unknown command comes first, while the window has never been shown. It must stay hidden,
    // since there is nothing to explain.
    popup.ShowCommandHelp(45999);  // no menu knows it
    shownAfterUnknown = IsWindowVisible(popup) ? 1 : 0;
    popup.ShowCommandHelp(40103);
    reasonDisabled = popup.GetReason();
    title = popup.GetTitle();
    shown = IsWindowVisible(popup) ? 1 : 0;
    {
      // A window of the program taking the keyboard hides it.
      CBaseControlWnd host;
      // A control that takes the keyboard focus away from the frame. It lives in a block of its
      // own, so it is destroyed before the window is shown again and its place measured.
      host.CreateSliderButton(a.GetMainFrm(), 77, 0, 0, 20, 20, 0);
      SetFocus(host);
      hiddenByFocus = IsWindowVisible(popup) ? 0 : 1;
      SetFocus(a.GetMainFrm());
    }
    popup.ShowCommandHelp(40103);
    GetWindowRect(popup, &placed);
    GetClientRect(a.GetMainFrm().GetClientWindow(), &client);
    MapWindowPoints(a.GetMainFrm().GetClientWindow(), nullptr, reinterpret_cast<POINT *>(&client), 2);
    // The handler stands on the stack and is registered by its address, so it must be removed
    // before the body ends. While it is registered the command counts as enabled, and the same
    // help shows no reason.
    EnableOne copy(40103);
    a.AddCommandHandler(&copy);
    popup.ShowCommandHelp(40103);
    reasonEnabled = popup.GetReason();
    // Asked again for the unknown command, this time with a page showing. The window must keep the
    // earlier title instead of going blank.
    popup.ShowCommandHelp(45999);
    unknownTitle = popup.GetTitle();
    a.RemoveCommandHandler(&copy);
    EXPECT_FALSE(IsWindowVisible(popup.GetScrollBar())) << "a short page needs no scroll bar";
    EXPECT_EQ(popup.GetScrollPos(), 0);
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(shownAfterUnknown, 0);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hiddenByFocus, 1);
  EXPECT_FALSE(reasonDisabled.IsEmpty());
  EXPECT_TRUE(reasonEnabled.IsEmpty());
  EXPECT_EQ(std::string(unknownTitle.GetStr()), std::string(title.GetStr())) << "an unknown item leaves the window as it was";
  EXPECT_EQ(placed.right, client.right) << "first shown at the client's top-right corner";
  EXPECT_EQ(placed.top, client.top);
  EXPECT_EQ(placed.right - placed.left, HELPPOPUP_MIN_SIZE);
}

// The menus of the palettes, which the frame owns while they show, are explained as the main menu is.
TEST(HelpPopup, AnItemOfAPalettesMenuIsExplainedByItsOwnMenu) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  struct Case {
    int id;
    std::unique_ptr<CMenuMap> map;
  };
  // Each command belongs to a palette's menu, and the menu map beside it is that palette's own.
  // After the run the map gives the title and tip the window should have shown.
  Case cases[4] = {{41205, std::make_unique<CColorCtrlMenuMap>()},
                   {41000, std::make_unique<CMaterialMenuMap>()},
                   {40520, std::make_unique<CLayerMenuMap>()},
                   {41500, std::make_unique<CToolOptionMenuMap>()}};
  std::vector<std::string> titles, tips;
  int shown = 0;
  app.body = [&](RunSprig &a) {
    CWHelpPopup &popup = a.GetMainFrm().GetHelpPopup();
    for (const Case &c : cases) {
      // An unknown command leaves the window as it was, so a known command of the main menu is
      // shown before each case. If the palette's menu were not searched, this title would remain
      // and the comparison would fail.
      popup.ShowCommandHelp(40103);
      popup.ShowCommandHelp(c.id);
      titles.push_back(popup.GetTitle().GetStr());
      tips.push_back(popup.GetTip().GetStr());
    }
    shown = IsWindowVisible(popup) ? 1 : 0;
  };
  EXPECT_EQ(RunApplication(app), 0);
  ASSERT_EQ(titles.size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(cases[i].id);
    UCString title, tip, reason;
    ASSERT_TRUE(cases[i].map->GetCommandPath(title, cases[i].id, false, false));
    cases[i].map->GetCommandTexts(&tip, &reason, cases[i].id);
    EXPECT_EQ(titles[i], title.GetStr()) << "the popup kept the main menu's item";
    EXPECT_EQ(tips[i], tip.GetStr());
    EXPECT_FALSE(tips[i].empty());
  }
  EXPECT_EQ(shown, 1);
}

TEST(HelpPopup, SmallStoredRectangleIsEnlargedAndTheCloseButtonActsOnlyWhenReleasedOverIt) {
  ShellHome home;
  storeReturningUser();
  {
    CUserEnvironment env;
    env.Init(7);
    UCRegKey key;
    ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), MakeRegKeyPath("Data", "HelpPopup"), UCRegKey::kWrite));
    // 80 wide and 200 high. The width is below the least size and is raised to it from the left
    // edge at 100; the height is large enough and comes back as 200.
    key.SetValue(RECT{100, 100, 180, 300}, "WindowRect");
  }
  RunSprig app;
  RECT placed{};
  int afterOutside = -1, afterOver = -1, helpPref = -1;
  app.body = [&](RunSprig &a) {
    // Set to 1 first, so that the 0 read at the end can come from nothing but the close button.
    a.GetPreferences()->m_otherShowDynamicHelp = 1;
    CWHelpPopup &popup = a.GetMainFrm().GetHelpPopup();
    popup.ShowCommandHelp(40080);
    GetWindowRect(popup, &placed);
    const RECT w = placed;
    // A point 8 pixels in from the upper right corner. The hit test is asked first, so a changed
    // frame fails here and not as an unexplained click.
    const POINT close{w.right - 8, w.top + 8};
    ASSERT_EQ(HelpPopupHitTest(w, close), HTCLOSE);
    // The button press in the frame carries screen coordinates, while the release is an ordinary
    // client message. The release point has to be converted, or it would be judged as lying
    // somewhere else.
    auto clientPoint = [&](POINT pt) {
      ScreenToClient(popup, &pt);
      return MAKELPARAM(pt.x, pt.y);
    };
    SendMessageA(popup, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(close.x, close.y));
    EXPECT_EQ(popup.GetCloseState(), 1);
    // Releasing away from the button takes the press back and the window stays. The second round
    // presses again and releases on the button, which hides it.
    SendMessageA(popup, WM_LBUTTONUP, 0, clientPoint(POINT{w.left + 40, w.top + 60}));
    afterOutside = IsWindowVisible(popup) ? 1 : 0;
    SendMessageA(popup, WM_NCLBUTTONDOWN, HTCLOSE, MAKELPARAM(close.x, close.y));
    SendMessageA(popup, WM_LBUTTONUP, 0, clientPoint(close));
    afterOver = IsWindowVisible(popup) ? 1 : 0;
    helpPref = a.GetPreferences()->m_otherShowDynamicHelp;
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(placed.left, 100);
  EXPECT_EQ(placed.right - placed.left, HELPPOPUP_MIN_SIZE);
  EXPECT_EQ(placed.bottom - placed.top, 200);
  EXPECT_EQ(afterOutside, 1);
  EXPECT_EQ(afterOver, 0);
  EXPECT_EQ(helpPref, 0) << "the close button turns the dynamic help off";
}

TEST(HelpPopup, FrameHitTest) {
  const RECT w{100, 100, 300, 400};
  struct Case {
    POINT pt;
    int hit;
  };
  // The window is 200 by 300 at 100,100. The close button wins over the edges, so 295,101 is a
  // close although it lies in the corner; 3 pixels from the top is still the edge, 12 pixels is
  // the caption. The middle belongs to the content and gives 0.
  for (const Case &c : {Case{{290, 105}, HTCLOSE}, Case{{102, 102}, HTTOPLEFT}, Case{{200, 103}, HTTOP},
                        Case{{295, 101}, HTCLOSE}, Case{{200, 398}, HTBOTTOM}, Case{{295, 398}, HTBOTTOMRIGHT},
                        Case{{102, 250}, HTLEFT}, Case{{298, 250}, HTRIGHT}, Case{{150, 112}, HTCAPTION},
                        Case{{200, 250}, 0}})
    EXPECT_EQ(HelpPopupHitTest(w, c.pt), c.hit) << c.pt.x << "," << c.pt.y;
}

// Counts what reaches the command table.
class CountingTable : public CCommandTable {
 public:
  // The ids in the order they arrived. The table does nothing else, so any visible effect of a
  // command must come from the application itself.
  std::vector<int> executed;
  int Execute(const COMMAND_CONTEXT &, int id) override {
    executed.push_back(id);
    return 4;
  }
};

class TableSprig : public RunSprig {
 public:
  // Deletes the table in place and puts the given one there. The given table must come from new,
  // because the application's pointer owns it from then on.
  void Swap(CCommandTable *table) {
    delete commandTable;
    commandTable = table;
  }
};

TEST(Edition, EasyViewIsPassedOnAndTheOtherBarsAreNot) {
  ShellHome home;
  storeReturningUser();
  TableSprig app;
  std::vector<int> executed;
  int easyBefore = -1, easyAfter = -1, statusAfter = -1;
  app.body = [&](RunSprig &r) {
    // The body is handed the base type; the cast holds because the application run here is a
    // TableSprig.
    auto &a = static_cast<TableSprig &>(r);
    auto *table = new CountingTable;
    a.Swap(table);
    easyBefore = a.GetMainFrm().IsBarVisible(MAINFRM_EASYVIEW);
    // The frame's panel is the assistant.
    char panelClass[32] = {};
    ::GetClassNameA(::GetDlgItem(a.GetMainFrm(), MAINFRM_EASYVIEW), panelClass, sizeof panelClass);
    EXPECT_STREQ(panelClass, "CEasyView");
    // The tool bar and status bar commands are completed by the application and never reach the
    // table. The easy view command does both: the panel changes, although the table did nothing,
    // and the id is passed on.
    EXPECT_EQ(a.DoCommand(40823), 1);
    EXPECT_EQ(a.DoCommand(40824), 1);
    a.DoCommand(40822);
    easyAfter = a.GetMainFrm().IsBarVisible(MAINFRM_EASYVIEW);
    statusAfter = a.GetMainFrm().IsBarVisible(MAINFRM_STATUSBAR);
    // Copied while the run lasts, since the table belongs to the application.
    executed = table->executed;
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(executed, std::vector<int>{40822});
  EXPECT_NE(easyBefore, easyAfter);
  EXPECT_EQ(statusAfter, 0);
}

TEST(Edition, ThePreferenceDialogComesBackAtTheLastPageAndOkFiresEventTwo) {
  ShellHome home;
  storeReturningUser();
  RunSprig app;
  std::vector<int> shownPages;
  int prefEvents = 0;
  struct Count : CEventHandler {
    int *n;
    explicit Count(int *p) : n(p) {}
    // Adds one for an event of type 2 and nothing for others, so OK followed by Cancel must end at
    // 1.
    void OnEvent(int type, intptr_t, void *) override { *n += type == 2; }
  } count(&prefEvents);
  std::vector<std::string> names;
  app.body = [&](RunSprig &a) {
    a.AddEventHandler(&count);
    // The first time: pick the layer page and press OK; the second time only look.
    winDriverOnDialog("#2420", [&](HWND d) {
      HWND list = GetDlgItem(d, 1000);
      // The selected row's item data holds the page number. It is read instead of the row, because
      // pages without settings are not listed and row and page need not agree.
      shownPages.push_back(static_cast<int>(
          SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(SendMessageA(list, LB_GETCURSEL, 0, 0)), 0)));
      for (LRESULT i = 0; i < SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        char text[64] = "";
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        names.emplace_back(text);
      }
      // Selecting a row by message does not notify the dialog, so the selection change is sent by
      // hand; otherwise the page would not be switched.
      SendMessageA(list, LB_SETCURSEL, 0, 0);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(1000, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    a.DoCommand(40070);
    winDriverOnDialog("#2420", [&](HWND d) {
      HWND list = GetDlgItem(d, 1000);
      shownPages.push_back(static_cast<int>(
          SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(SendMessageA(list, LB_GETCURSEL, 0, 0)), 0)));
      // The second visit notes the page and cancels, so it adds a page to the list but no event to
      // the count.
      SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    a.DoCommand(40070);
    a.RemoveEventHandler(&count);
  };
  EXPECT_EQ(RunApplication(app), 0);
  // Only the pages with settings are listed, each by its name; the program starts on the first of them.
  EXPECT_EQ(names, std::vector<std::string>{"Layers"});
  EXPECT_EQ(shownPages, (std::vector<int>{PREF_PAGE_LAYER, PREF_PAGE_LAYER}));
  EXPECT_EQ(prefEvents, 1);
}


// The messages of a dialog whose script runs before its own loop, as that loop would take them.
void pumpDialog(HWND dialog) {
  // Handles what is queued and returns when the queue is empty. IsDialogMessageA goes first, as in
  // a dialog's own loop, so keys with a meaning for dialogs are handled there.
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessageA(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
}

void pressKey(int vk, bool ctrl = false) {
  // Ctrl goes down before the key and up after it. Leaving it down would turn every later key of
  // the test into a shortcut.
  if (ctrl) winInjectKey(VK_CONTROL, true);
  winInjectKey(vk, true);
  winInjectKey(vk, false);
  if (ctrl) winInjectKey(VK_CONTROL, false);
}

// The tree item of the command on the shortcut dialog's page, found by its command id; its label in label.
HTREEITEM findTreeItem(HWND tree, HTREEITEM first, LPARAM target, std::string &label) {
  // Goes through the siblings in order and into each item's children before the next sibling. A
  // leaf passes a null child, which skips the loop and gives null. The label is written just when
  // the item is found, so it stays as it was when the command is missing.
  for (HTREEITEM at = first; at; at = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT,
                                                                              reinterpret_cast<LPARAM>(at)))) {
    char text[260] = "";
    TVITEMA item{};
    item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_HANDLE;
    item.hItem = at;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    if (item.lParam == target) {
      label = text;
      return at;
    }
    const auto child =
        reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(at)));
    if (HTREEITEM found = findTreeItem(tree, child, target, label)) return found;
  }
  return nullptr;
}

std::string selectTreeItem(HWND dialog, LPARAM target) {
  HWND tree = GetDlgItem(dialog, 1002);
  std::string label;
  HTREEITEM item = findTreeItem(
      tree, reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0)), target, label);
  // Selects the item as a click would, so the dialog's buttons act on that command. When it is not
  // found, the selection is left alone and the label returned is empty.
  if (item) SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  return label;
}

// The key of the command in the user set, as its text; empty when it has none.
std::string commandKey(CBaseApp &app, int32_t command) {
  // The set is gone once the program has ended, so the pointer is tested first; without a set the
  // answer is the same empty text as for a command without a key.
  const CAccelItem *item = app.GetShortcuts() ? app.GetShortcuts()->FindCommand(command) : nullptr;
  UCString text;
  if (item) item->GetKeyText(text);
  return text.GetStr();
}

// The shortcut keys are reached from File, Customize. A key pressed in the field stays there (a character
// typed after it changes nothing), Assign gives it to the selected command and the key runs it at once; the
// next start keeps it, Clear takes it away, and the start after that has none.
TEST(ShortcutDialog, AKeyAssignedFromTheMenuRunsItsCommandOutlivesTheProgramAndIsCleared) {
  ShellHome home;
  storeReturningUser();
  constexpr int32_t kPreferences = 40070;
  struct Run {
    bool inMenu = false;
    std::string keyBefore, fieldText, label, keyAfter;
    int preferencesShown = 0;
  };
  // Each run: the key pressed over the frame, then, when asked, the dialog opened from the menu.
  const auto start = [&](Run &run, const std::function<void(HWND)> &dialog) {
    RunSprig app;
    app.body = [&](RunSprig &a) {
      HWND frame = a.GetMainFrm();
      HMENU customize = CMenu::FindSubMenuWithText(CMenu::FindSubMenuWithText(GetMenu(frame), 30000), 30073);
      // GetMenuState gives -1 for a command the menu does not have, so this tells a missing item
      // from a greyed one.
      run.inMenu = customize && GetMenuState(customize, 40071, MF_BYCOMMAND) != static_cast<UINT>(-1);
      run.keyBefore = commandKey(a, kPreferences);
      auto pump = [&] {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
          if (!a.PreTranslateMessage(&m)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
          }
      };
      auto pressF12 = [&] {
        // Counts how often the preference dialog opens and cancels it at once. The script is
        // removed after each press, so it cannot answer a dialog opened later.
        winDriverOnDialog("#2420", [&](HWND d) {
          ++run.preferencesShown;
          SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
        });
        SetFocus(frame);
        pressKey(VK_F12);
        pump();
        winDriverClearDialogScripts();
      };
      pressF12();
      if (dialog) {
        winDriverOnDialog("#2421", dialog);
        // As the menu item's click sends it.
        SendMessageA(frame, WM_COMMAND, MAKEWPARAM(40071, 0), 0);
        winDriverClearDialogScripts();
        pressF12();
      }
      run.keyAfter = commandKey(a, kPreferences);
    };
    EXPECT_EQ(RunApplication(app), 0);
  };

  Run first, second, third;
  start(first, [&](HWND d) {
    first.label = selectTreeItem(d, kPreferences);
    HWND field = GetDlgItem(d, 1003);
    SetFocus(field);
    // The key is pumped before the character is sent, so the field has already taken F12 when "x"
    // arrives and must ignore it.
    pressKey(VK_F12);
    pumpDialog(d);
    winInjectChars("x");
    pumpDialog(d);
    first.fieldText = itemText(d, 1003);
    click(d, 1004);
    selectTreeItem(d, kPreferences);
    // Selects the command again after Assign to read its label, which by then must carry the new
    // key in brackets.
    first.label = selectTreeItem(d, kPreferences);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_TRUE(first.inMenu);
  EXPECT_EQ(first.keyBefore, "");
  EXPECT_EQ(first.fieldText, "F12");
  EXPECT_EQ(first.label, "Preferences...  [F12]");
  EXPECT_EQ(first.keyAfter, "F12");
  // F12 is pressed twice in each of the first two runs. Here the press before the dialog does
  // nothing and the one after opens the preferences; in the second run it is the other way round,
  // so both count 1.
  EXPECT_EQ(first.preferencesShown, 1);  // by the key after OK, not before

  start(second, [&](HWND d) {
    second.label = selectTreeItem(d, kPreferences);
    click(d, 1005);
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(second.keyBefore, "F12");
  EXPECT_EQ(second.label, "Preferences...  [F12]");
  EXPECT_EQ(second.keyAfter, "");
  EXPECT_EQ(second.preferencesShown, 1);  // before the key was cleared

  // Without a dialog F12 is pressed once. It must open nothing, since the cleared key was stored
  // as cleared.
  start(third, nullptr);
  EXPECT_EQ(third.keyBefore, "");
  EXPECT_EQ(third.preferencesShown, 0);
}

// Where the user's shortcut keys are kept, its folder made.
UCFilePath keptShortcutsPath() {
  UCFilePath kept;
  CUserEnvironment env;
  env.Init(7);
  // The last argument of 1 has the folder made, so a test can write the file at once. A later test
  // passes 0 to learn the path and leave the folder unmade.
  env.GetUserDataPath(kept, UE_SHORTCUT, 1);
  kept.CatSubPath("UserShortcuts.dat");
  return kept;
}

// Kept keys that cannot be read leave the defaults in force, tell the person which file it was, and
// leave that file as it was.
TEST(ShortcutDialog, KeptKeysThatCannotBeReadLeaveTheDefaultsAndTheFile) {
  ShellHome home;
  storeReturningUser();
  UCFilePath kept = keptShortcutsPath();
  std::string native;
  // The program's path is turned into one of the host system, which the standard streams need.
  ASSERT_TRUE(ulPathToNative(kept, native));
  const std::string damaged = "not a shortcut set";
  {
    // The block closes the stream, so the text is on disk before the program starts.
    std::ofstream out(native, std::ios::binary);
    out << damaged;
  }
  // Boxes of earlier tests are cleared so that they cannot be taken for this run's. It has to
  // happen before the RunSprig is made, as its constructor sets the answer to the question asked
  // at start.
  winDriverClearMessageBoxes();
  std::string saveKey;
  bool told = false;
  {
    RunSprig app;
    app.body = [&](RunSprig &a) {
      saveKey = commandKey(a, 40010);
      // The boxes are searched within the body, because the application's destructor clears them.
      // The text must name the file as well as say that it could not be read.
      for (const WinDriverMessageBox &box : winDriverMessageBoxes())
        told = told || (box.text.find("could not be read") != std::string::npos &&
                        box.text.find(static_cast<const char *>(kept)) != std::string::npos);
    };
    EXPECT_EQ(RunApplication(app), 0);
  }
  EXPECT_EQ(saveKey, "Ctrl+S");
  EXPECT_TRUE(told);
  std::ifstream in(native, std::ios::binary);
  // Compares the whole file byte for byte, so neither rewriting it as a default set nor emptying
  // it would pass.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), damaged);
}


// Kept keys the dialog could not have given (Esc, Enter, one key for two commands) are left out with one
// message, and those commands keep their default keys; the default set itself loses nothing.
TEST(ShortcutDialog, KeptKeysTheDialogRefusesAreLeftOutAndTheDefaultsStand) {
  ShellHome home;
  storeReturningUser();
  UCFilePath kept = keptShortcutsPath();
  {
    // Builds the file directly with a set of its own, since the dialog would refuse these keys.
    // The two entries with Ctrl+O make the duplicate: after loading, Open still has Ctrl+O and the
    // other command has its default, Ctrl+W.
    CAccelerator file;
    file.AddItem(0, 40010, 0x0200, 0);           // Esc
    file.AddItem(0, 40001, 0x0100, 0);           // Enter
    file.AddItem(0, 40002, 'O', ACCEL_CTRL);
    file.AddItem(0, 40003, 'O', ACCEL_CTRL);     // the key of Open again
    file.OnSaveDocument(&kept);
  }
  winDriverClearMessageBoxes();
  std::map<int32_t, std::string> keys;
  // Counts the boxes instead of noting that there was one: several refused keys must give a single
  // message.
  int told = 0, defaultsLeftOut = -1;
  RunSprig app;
  app.body = [&](RunSprig &a) {
    for (int32_t id : {40010, 40001, 40002, 40003}) keys[id] = commandKey(a, id);
    for (const WinDriverMessageBox &box : winDriverMessageBoxes())
      told += box.text.find("left out") != std::string::npos;
    auto out = qvStoringArchive(4);
    // Stores a copy of the default set and loads it back through the same check that refuses keys.
    // A count of 0 shows that every default key is one the check accepts. Both archives are given
    // the same 4, so that loading reads what storing wrote.
    CAccelerator(*a.GetDefaultShortcuts()).Serialize(*out);
    CAccelerator back;
    back.Serialize(*qvLoadingArchive(qvStoredBytes(*out), 4));
    defaultsLeftOut = back.GetDroppedCount();
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(told, 1);
  EXPECT_EQ(keys[40010], "Ctrl+S");
  EXPECT_EQ(keys[40001], "Ctrl+N");
  EXPECT_EQ(keys[40002], "Ctrl+O");
  EXPECT_EQ(keys[40003], "Ctrl+W");
  EXPECT_EQ(defaultsLeftOut, 0);
}

// Keys that cannot be kept (the folder for them is a file) act until the end, and the person is told.
TEST(ShortcutDialog, KeysThatCannotBeKeptAreToldAndStillAct) {
  ShellHome home;
  storeReturningUser();
  std::string native;
  {
    CUserEnvironment env;
    env.Init(7);
    UCFilePath folder;
    // Asks for the path with 0, so the folder is not made; the next step needs that name to be
    // free.
    env.GetUserDataPath(folder, UE_SHORTCUT, 0);
    ASSERT_TRUE(ulPathToNative(folder, native));
  }
  // Puts a plain file where the folder should go, so neither the folder nor a file in it can be
  // made. The stream is a temporary and closes at the end of the statement.
  std::ofstream(native, std::ios::binary) << "in the way";
  bool told = false;
  std::string key;
  RunSprig app;
  app.body = [&](RunSprig &a) {
    winDriverOnDialog("#2421", [&](HWND d) {
      selectTreeItem(d, 40070);
      SetFocus(GetDlgItem(d, 1003));
      pressKey(VK_F11);
      pumpDialog(d);
      click(d, 1004);
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    a.DoCommand(40071);
    winDriverClearDialogScripts();
    // Read after OK, whose attempt to store the keys has failed by then. The key must still be in
    // the set in use, which is separate from its stored copy.
    key = commandKey(a, 40070);
    for (const WinDriverMessageBox &box : winDriverMessageBoxes())
      told = told || box.text.find("could not be kept") != std::string::npos;
  };
  EXPECT_EQ(RunApplication(app), 0);
  EXPECT_EQ(key, "F11");
  EXPECT_TRUE(told);
}

}  // namespace

}  // namespace sprigapp_test
