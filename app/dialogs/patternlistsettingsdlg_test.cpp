/*
 * Drives the pattern list settings dialog through modal runs over pattern folders built for each
 * test, then checks the lists, the buttons and the files on disk. Scripts registered under a
 * dialog's template number play the user once that dialog opens; menu picks and message box
 * answers are arranged beforehand, because the modal run blocks the test. What closing or a later
 * step would change is read into locals inside the script and checked after the run. State the
 * dialog class keeps between openings is reset around each test.
 */
#include "app/dialogs/patternlistsettingsdlg.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/controls/menumap.h"
#include "app/controls/testsupport/patternfolders.h"
#include "app/dialogs/testsupport/menuchoice.h"
#include "app/palettes/patternlistpopup.h"
#include "platform/win/dialog/windialog.h"

namespace patternlistsettingsdlg_test {

namespace {

// Sent, not posted: when this returns, the handler has finished, along with any menu, name dialog
// or message box it ran, so a script can read the result on its next line.
void Command(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

// SB_GETTEXTA takes no buffer length, so the text of part 0 has to fit the 256 characters here.
std::string StatusText(HWND dialog) {
  char text[256] = {};
  SendMessageA(GetDlgItem(dialog, 100), SB_GETTEXTA, 0, reinterpret_cast<LPARAM>(text));
  return text;
}

// A control that doesn't exist reads as disabled too.
bool Enabled(HWND dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE; }

SIZE WindowSize(HWND dialog) {
  RECT r{};
  GetWindowRect(dialog, &r);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

class PatternSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    // The kept state outlives a dialog object; without this, a size confirmed in one test would be
    // the opening size in the next.
    CWPatternListSettingsDlg::ResetKeptForTests();
    m_user = dir.Folder("user");
    m_installed = dir.Folder("installed");
  }
  void TearDown() override {
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
    CWPatternListSettingsDlg::ResetKeptForTests();
  }
  // Runs the dialog with the script, which ends it with the command given.
  INT_PTR Run(CWPatternListSettingsDlg &dialog, std::function<void(HWND)> script, int end = IDOK) {
    // The end command is posted so that it is handled after the script has returned, not in the
    // middle of it.
    winDriverOnDialog("#922", [script, end](HWND d) {
      script(d);
      PostMessageA(d, WM_COMMAND, end, 0);
    });
    const INT_PTR ended = dialog.DoModal(nullptr);
    // Drops every script, also one a test registered for the name dialog before calling Run.
    // Recorded message boxes stay, so they can still be counted afterwards.
    winDriverClearDialogScripts();
    return ended;
  }

  QvPatternFolders dir;
  UCFilePath m_user, m_installed;
};

TEST_F(PatternSettings, OneFolderInBothListsDisablesTheCopiesAndAChangeReloadsTheOther) {
  dir.Folder("user/inks");
  dir.Tip("user/inks/a.brp", "A");
  dir.Tip("user/inks/b.brp", "B");
  CWPatternListSettingsDlg dialog(m_installed, m_user);
  std::string status;
  bool toRight = true, toLeft = true;
  int leftBefore = 0;
  // Deleting asks first, and the answer has to be waiting before the run starts.
  winDriverAnswerMessageBox("", IDYES);
  Run(dialog, [&](HWND d) {
    status = StatusText(d);
    toRight = Enabled(d, 2278);
    toLeft = Enabled(d, 2279);
    leftBefore = dialog.GetLeft().GetCount();
    Command(d, 2283);  // the right list's selected pattern goes
  });
  EXPECT_EQ(status, "Both lists show the same pattern set.");
  EXPECT_FALSE(toRight);
  EXPECT_FALSE(toLeft);
  EXPECT_EQ(leftBefore, 2);
  EXPECT_EQ(dialog.GetRight().GetCount(), 1);
  EXPECT_EQ(dialog.GetLeft().GetCount(), 1) << "the left list read the folder again";
  // Each Exists counts as 0 or 1, so a sum of 1 means exactly one file went, whichever was
  // selected; 2 would mean none did and 0 both.
  EXPECT_EQ(dir.Exists("user/inks/a.brp") + dir.Exists("user/inks/b.brp"), 1);
}

// Deleting the set both lists show: the left list drops it too and both show the set that is left.
TEST_F(PatternSettings, DeletingTheSetBothListsShowEmptiesBoth) {
  dir.Folder("user/inks");
  dir.Tip("user/inks/a.brp", "A");
  dir.Folder("user/other");
  dir.Tip("user/other/b.brp", "B");
  CWPatternListSettingsDlg dialog(m_installed, m_user);
  // Filled before the run because the right list opens on this set; pointing the left list at the
  // same folder then makes the two match.
  dialog.m_currentSet.name = "inks";
  dialog.m_currentSet.path = dir.Path("user/inks");
  // A copy, since the run changes m_currentSet itself: its path is empty once the set is deleted.
  PATTERNSETFILEINFO inks = dialog.m_currentSet;
  QvMenuChoice choice(CListSetMenuMap::LIST_SET_DELETE);
  winDriverAnswerMessageBox("", IDYES);
  int sameBefore = 0;
  Run(dialog, [&](HWND d) {
    dialog.SetLeftSet(&inks);
    // Read before the delete: afterwards both lists show "other", which would match as well.
    sameBefore = dialog.IsSameFolder();
    Command(d, 2284);
  });
  EXPECT_EQ(sameBefore, 1);
  EXPECT_FALSE(dir.Exists("user/inks"));
  EXPECT_STREQ(dialog.GetLeft().GetCurrentSet().name, "other");
  EXPECT_STREQ(dialog.GetRight().GetCurrentSet().name, "other");
  EXPECT_TRUE(dialog.m_currentSet.path.IsEmpty()) << "the popup's set went";
}

// The proposal skips the names the right box has, in any case; the name dialog refuses a taken one.
TEST_F(PatternSettings, NewProposesTheFirstFreeNumberAndRefusesATakenNameInOtherCase) {
  // "Pattern" is taken, and "Pattern 1" is too once case is ignored, so the first free proposal is
  // "Pattern 2".
  dir.Folder("user/Pattern");
  dir.Tip("user/Pattern/a.brp", "A");
  dir.Folder("user/pattern 1");
  dir.Tip("user/pattern 1/b.brp", "B");
  CWPatternListSettingsDlg dialog(m_installed, m_user);
  QvMenuChoice choice(CListSetMenuMap::LIST_SET_NEW);
  std::string proposed, title;
  size_t refusals = 0;
  // Runs nested inside the settings dialog's script, while its Command call for the set menu is
  // still waiting.
  winDriverOnDialog("#925", [&](HWND d) {
    char text[128] = {};
    GetDlgItemTextA(d, 2298, text, sizeof text);
    proposed = text;
    GetWindowTextA(d, text, sizeof text);
    title = text;
    SetDlgItemTextA(d, 2298, "PATTERN");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
    // Counted between the two OKs: the refusal has shown its one message box and left the name
    // dialog open for a second try.
    refusals = winDriverMessageBoxes().size();
    SetDlgItemTextA(d, 2298, "Inks");
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverAnswerMessageBox("", IDOK);
  std::string rightName;
  winDriverOnDialog("#922", [&](HWND d) {
    Command(d, 2284);
    rightName = static_cast<const char *>(dialog.GetRight().GetCurrentSet().name);
    PostMessageA(d, WM_COMMAND, IDOK, 0);
  });
  dialog.DoModal(nullptr);
  EXPECT_EQ(proposed, "Pattern 2");
  EXPECT_EQ(title, "New pattern set");
  EXPECT_EQ(refusals, 1u);
  EXPECT_EQ(rightName, "Inks");
  EXPECT_TRUE(dir.Exists("user/Inks/Inks.pff"));
}

// The right list shows no set: the copy goes into the user's default sub-folder, made for it, and the
// set file lists the copy.
TEST_F(PatternSettings, CopyingIntoNoSetMakesTheDefaultFolder) {
  // The user folder has no sets, so the left list falls back to the installed one and the right
  // list has nothing to show.
  dir.Folder("installed/base");
  dir.Tip("installed/base/tip.brp", "Tip");
  CWPatternListSettingsDlg dialog(m_installed, m_user);
  std::string label;
  bool copyLeft = true, deleteOn = true;
  Run(dialog, [&](HWND d) {
    char text[64] = {};
    GetDlgItemTextA(d, 2299, text, sizeof text);
    label = text;
    copyLeft = Enabled(d, 2279);
    deleteOn = Enabled(d, 2283);
    Command(d, 2278);
  });
  EXPECT_EQ(label, "Installed set:");
  EXPECT_FALSE(copyLeft) << "nothing goes into an installed set";
  EXPECT_FALSE(deleteOn);
  EXPECT_TRUE(dir.Exists("user/My Patterns/tip.brp"));
  EXPECT_STREQ(dialog.GetRight().GetCurrentSet().name, "My Patterns");
  EXPECT_EQ(dir.ListedNames("user/My Patterns/My Patterns.pff"), std::vector<std::string>{"tip.brp"});
  EXPECT_TRUE(dir.Exists("installed/base/tip.brp"));
}

TEST_F(PatternSettings, ASetFileReachingTheLongPathLimitIsRefused) {
  // The set file repeats its folder's name, so below "user" the path takes 120 + 1 + 70 + 1 + 70 +
  // 4 = 266 characters, past MAX_PATH (260) whatever the root adds. The new folder alone would
  // take 191.
  const std::string deep = "user/" + std::string(120, 'd');
  const UCFilePath user = dir.Folder(deep);
  CWPatternListSettingsDlg dialog(m_installed, user);
  QvMenuChoice choice(CListSetMenuMap::LIST_SET_NEW);
  winDriverOnDialog("#925", [](HWND d) {
    SetDlgItemTextA(d, 2298, std::string(70, 'n').c_str());
    SendMessageA(d, WM_COMMAND, IDOK, 0);
  });
  winDriverAnswerMessageBox("", IDOK);
  Run(dialog, [](HWND d) { Command(d, 2284); });
  ASSERT_EQ(winDriverMessageBoxes().size(), 1u) << "the error is told";
  // The refusal must not leave an empty set folder behind either.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Native(deep)));
  EXPECT_EQ(dialog.GetRight().GetCurrentSet().kind, PATTERNSET_NONE);
}

// 550 x 400 the first time; then the size OK kept, not one the dialog was closed with otherwise; never
// smaller than 550 x 400.
TEST_F(PatternSettings, TheWindowOpensAtTheLastConfirmedSize) {
  // The runs build on each other. The first opens at the minimum and confirms 700 x 520; the
  // second opens at that, grows to 800 x 600 and is cancelled; the third must open at 700 x 520
  // again. A width of 0 leaves the window's size alone.
  const struct {
    int width, height, end;
    SIZE opened;
  } runs[] = {{700, 520, IDOK, {550, 400}}, {800, 600, IDCANCEL, {700, 520}}, {0, 0, IDOK, {700, 520}}};
  for (const auto &r : runs) {
    // A new object for each run, so the size can't come from the members of the previous one.
    CWPatternListSettingsDlg dialog(m_installed, m_user);
    SIZE opened{};
    RECT sized{0, 0, 300, 200};
    Run(dialog, [&](HWND d) {
      opened = WindowSize(d);
      // The handler corrects the proposed rectangle in place. With the bottom left corner dragged,
      // the right and top edges hold: 300 x 200 becomes left 300 - 550 = -250 and bottom 0 + 400.
      SendMessageA(d, WM_SIZING, WMSZ_BOTTOMLEFT, reinterpret_cast<LPARAM>(&sized));
      RECT now{};
      GetWindowRect(d, &now);
      if (r.width) MoveWindow(d, now.left, now.top, r.width, r.height, TRUE);
    }, r.end);
    EXPECT_EQ(opened.cx, r.opened.cx);
    EXPECT_EQ(opened.cy, r.opened.cy);
    EXPECT_EQ(sized.left, 300 - 550) << "the dragged edge gives way";
    EXPECT_EQ(sized.bottom, 400);
  }
}

// The popup's button opens the dialog; afterwards the popup shows the set as renamed, or after a delete
// the first set found.
TEST_F(PatternSettings, ThePopupFollowsARenameOrDeleteOfItsSet) {
  dir.Folder("user/inks");
  dir.Tip("user/inks/a.brp", "A");
  dir.Folder("user/other");
  dir.Tip("user/other/b.brp", "B");
  // The popup creates the settings dialog itself, so the test can't pass the folders to its
  // constructor and sets them globally.
  SetUserBrushPatternFolderForTests(dir.Native("user").c_str());
  SetInstalledBrushPatternFolderForTests(dir.Native("installed").c_str());
  struct Case {
    int command;
    const char *shown;
  };
  // Both cases work on the same folders, so the delete starts from what the rename left on disk.
  for (const Case &c : {Case{CListSetMenuMap::LIST_SET_RENAME, "Brushes"}, Case{CListSetMenuMap::LIST_SET_DELETE, "other"}}) {
    SCOPED_TRACE(c.shown);
    CPatternFilePathArray folders;
    folders.AddPath(m_user);
    folders.AddPath(m_installed);
    CWBrushPatternListPopup popup(folders);
    PATTERNSETFILEINFO inks;
    inks.name = "inks";
    inks.path = dir.Path("user/inks");
    popup.GetList().SetPatternSet(&inks);
    HWND owner = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    popup.ShowAt(owner, 10, 10);
    HWND button = GetDlgItem(popup, CWBrushPatternListPopup::kSettingsButton);
    ASSERT_TRUE(button);
    QvMenuChoice choice(static_cast<UINT>(c.command));
    // Prepared for either case: the rename takes its new name from this dialog, the delete its
    // confirmation from the message box.
    winDriverOnDialog("#925", [](HWND d) {
      SetDlgItemTextA(d, 2298, "Brushes");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    winDriverAnswerMessageBox("", IDYES);
    winDriverOnDialog("#922", [&](HWND d) {
      Command(d, 2284);
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    // Returns after the settings dialog has closed, so the popup has already taken over the result
    // when it is checked.
    SendMessageA(popup, WM_COMMAND, MAKEWPARAM(CWBrushPatternListPopup::kSettingsButton, BN_CLICKED),
                 reinterpret_cast<LPARAM>(button));
    EXPECT_STREQ(popup.GetList().GetCurrentSet().name, c.shown);
    EXPECT_TRUE(popup.IsShown()) << "the popup stays while the dialog runs";
    // TearDown runs once, after both cases, so the second needs its scripts and answers cleared
    // here.
    winDriverClearDialogScripts();
    winDriverClearMessageBoxes();
    DestroyWindow(owner);
  }
}

}  // namespace

}  // namespace patternlistsettingsdlg_test
