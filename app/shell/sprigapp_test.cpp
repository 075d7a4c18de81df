#include "app/shell/sprigapp.h"

#include <gtest/gtest.h>

#include <string>

#include "app/shell/testsupport/shellhome.h"
#include "app/shell/userenvironment.h"
#include "platform/win/windows.h"

namespace {

void click(HWND dialog, int id) {
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

std::string itemText(HWND dialog, int id) {
  char text[256] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Each dialog comes from its compiled template; a script ticks what a user would and ends it.
TEST(StartupDialogs, ThePromotionKeepsItsDoNotShowAgainWhateverTheAnswer) {
  for (int button : {IDOK, IDCANCEL}) {
    winDriverOnDialog("#2413", [&](HWND d) {
      CheckDlgButton(d, 1001, BST_CHECKED);
      click(d, button);
    });
    CWMIPromotionDlg dialog;
    EXPECT_EQ(dialog.DoModal(), button);
    EXPECT_EQ(dialog.doNotShowAgain, 1);
  }
  winDriverClearDialogScripts();
}

TEST(StartupDialogs, TheResetDialogNamesItsChoicesAndHandsThemToTheEnvironment) {
  ShellHome home;
  CUserEnvironment env;
  env.Init(7);
  for (int i = 0; i < 4; ++i) env.SetResetChoice(i, i == 1);
  std::string first;
  int shownSecond = 0;
  winDriverOnDialog("#2410", [&](HWND d) {
    first = itemText(d, 1001);
    shownSecond = IsDlgButtonChecked(d, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  CWInitStartDlg dialog(env);
  EXPECT_EQ(dialog.DoModal(), IDOK);
  winDriverClearDialogScripts();
  UCString expected;
  expected.LoadStringA(static_cast<unsigned>(ResetChoiceTextId(0)));
  EXPECT_EQ(first, static_cast<const char *>(expected));
  EXPECT_EQ(shownSecond, BST_CHECKED);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(env.GetResetChoice(i), i == 1 || i == 2) << i;
}

TEST(StartupDialogs, TheFirstStartAndRequirementsDialogsReportTheirAnswers) {
  winDriverOnDialog("#2411", [](HWND d) {
    CheckRadioButton(d, 1001, 1002, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  CWInitUIModeDlg mode;
  mode.DoModal();
  EXPECT_EQ(mode.movieGuide, 1);
  EXPECT_EQ(mode.uiMode, 1);

  std::string memory, disk;
  winDriverOnDialog("#2412", [&](HWND d) {
    memory = itemText(d, 1001);
    disk = itemText(d, 1002);
    CheckDlgButton(d, 1003, BST_CHECKED);
    click(d, IDOK);
  });
  CWRequirementsDlg requirements(SYSCHECK_MEMORY_LOW | SYSCHECK_DISK_FAIR);
  requirements.DoModal();
  winDriverClearDialogScripts();
  EXPECT_NE(memory.find("minimum"), std::string::npos) << memory;
  EXPECT_NE(disk.find("recommended"), std::string::npos) << disk;
  EXPECT_EQ(requirements.doNotShowAgain, 1);
}

TEST(MainFrame, PlacementRecordsRoundTripFieldByField) {
  WINDOWPLACEMENT w{};
  w.flags = 2;
  w.showCmd = SW_SHOWMAXIMIZED;
  w.ptMinPosition = {-1, -2};
  w.ptMaxPosition = {3, 4};
  w.rcNormalPosition = {10, 20, 810, 620};
  unsigned char bytes[MAINFRM_PLACEMENT_SIZE];
  WritePlacementRecord(w, bytes);
  EXPECT_EQ(bytes[0], 44);
  EXPECT_EQ(bytes[12], 0xFF) << "little-endian words";
  WINDOWPLACEMENT back{};
  ReadPlacementRecord(bytes, back);
  EXPECT_EQ(back.showCmd, w.showCmd);
  EXPECT_EQ(back.ptMinPosition.y, -2);
  EXPECT_EQ(back.rcNormalPosition.right, 810);
  EXPECT_EQ(back.rcNormalPosition.bottom, 620);
}

}  // namespace
