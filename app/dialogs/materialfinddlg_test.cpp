/*
 * Checks the two condition dialogs and the search progress dialog against a real
 * CSearchMaterialThread. The tests set up a worker, open a dialog modally, usually with a script
 * that plays the user, and then compare the worker's condition, the dialog result or the items
 * handed to the receiver. A script runs while DoModal is still active, so control values are
 * copied into locals there and compared once the dialog is gone. Scripts and the menu chooser are
 * registered with the window driver, not with a dialog, and are taken out again after use.
 */
#include "app/dialogs/materialfinddlg.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/materials/browseitem.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/tones/qvtone.h"
#include "platform/win/menu/winmenu.h"
#include "platform/win/windriver.h"

namespace materialfinddlg_test {

using namespace pagedialogtest;

namespace {

// Shows the dialog with body as its script and returns what DoModal gave. The cancel is posted
// rather than sent, so it is handled only after the script has returned, and it ends a dialog that
// body left open. IDCANCEL after a body that sent OK therefore means that OK was refused.
template <class Dialog>
int run(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  winDriverClearDialogScripts();
  return result;
}

// Sending WM_COMMAND to the dialog does not toggle the box the way a mouse click would, so the
// check is flipped first and the handler then finds the new state.
void click(HWND d, int id) {
  CheckDlgItem(d, id, !DlgItemChecked(d, id));
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

void set(HWND d, int id, int on) {
  if (DlgItemChecked(d, id) != on) click(d, id);
}

int okEnabled(HWND d) { return IsWindowEnabled(GetDlgItem(d, IDOK)) ? 1 : 0; }

}  // namespace

TEST(FindToneDialog, OkNeedsOneConditionAndUnusedFieldsKeepTheWorkers) {
  runIn([](HostApp &) {
    CSearchMaterialThread worker;
    SEARCHCONDITION before;
    before.name = "dots";
    before.wholeName = 1;
    before.matchCase = 1;
    before.useKeyword = 1;
    before.keyword = "sky";
    ASSERT_EQ(worker.SetCondition(nullptr, CSearchMaterialThread::MODE_TONES, before), 1);

    const int uses[] = {CWFindConditionDlg::ID_USE_NAME, CWFindConditionDlg::ID_USE_KEYWORD,
                        CWFindConditionDlg::ID_USE_KIND, CWFindToneDlg::ID_USE_LINES};
    CWFindToneDlg dialog(&worker);
    // A script that never ran leaves -1 here and fails the checks, since okEnabled gives only 0 or
    // 1.
    int none = -1, each[4] = {-1, -1, -1, -1};
    std::string name, lower;
    EXPECT_EQ(run(dialog, "#990",
                  [&](HWND d) {
                    name = DlgItemText(d, CWFindConditionDlg::ID_NAME).GetStr();
                    lower = DlgItemText(d, CWFindToneDlg::ID_LOWER).GetStr();
                    for (int id : uses) set(d, id, 0);
                    none = okEnabled(d);
                    for (int i = 0; i < 4; ++i) {
                      set(d, uses[i], 1);
                      each[i] = okEnabled(d);
                      set(d, uses[i], 0);
                    }
                    // Keyword only: the name typed with name off is not taken.
                    set(d, CWFindConditionDlg::ID_USE_KEYWORD, 1);
                    SetDlgItemTextA(d, CWFindConditionDlg::ID_NAME, "other");
                    SetDlgItemTextA(d, CWFindConditionDlg::ID_KEYWORD, "sea");
                    // Whole name is cleared while the name is off. That wholeName is still 1
                    // afterwards shows that the options of an unused name are not taken either.
                    CheckDlgItem(d, CWFindConditionDlg::ID_WHOLE_NAME, 0);
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDOK);
    EXPECT_EQ(name, "dots");
    EXPECT_EQ(lower, "60.0");
    EXPECT_EQ(none, 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(each[i], 1) << uses[i];
    const SEARCHCONDITION &now = worker.GetCondition();
    EXPECT_EQ(now.useName, 0);
    EXPECT_STREQ(now.name.GetStr(), "dots");
    EXPECT_EQ(now.wholeName, 1);
    EXPECT_EQ(now.matchCase, 1);
    EXPECT_STREQ(now.keyword.GetStr(), "sea");
    EXPECT_EQ(now.toneType1, 1) << "the tone types stay the worker's";

    // An upper bound below the lower one is the worker's to refuse; the dialog stays open.
    winDriverClearMessageBoxes();
    CWFindToneDlg lines(&worker);
    EXPECT_EQ(run(lines, "#990",
                  [&](HWND d) {
                    set(d, CWFindToneDlg::ID_USE_LINES, 1);
                    SetDlgItemTextA(d, CWFindToneDlg::ID_LOWER, "70.0");
                    SetDlgItemTextA(d, CWFindToneDlg::ID_UPPER, "50.0");
                    // This OK leaves the window up, so the cancel posted by run supplies the
                    // IDCANCEL, and the single message box shows that the refusal was reported.
                    SendMessageA(d, WM_COMMAND, IDOK, 0);
                  }),
              IDCANCEL);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  });
}

TEST(FindToneDialog, PresetMenusMarkTheCurrentValueAndWriteTheChosenOne) {
  runIn([](HostApp &) {
    CSearchMaterialThread worker;
    CWFindToneDlg dialog(&worker);
    int items = 0, checkedAt = -1;
    std::string third;
    // The chooser stands in for the person at the popup menu: it inspects the open menu and
    // returns the command ID to pick. Positions count from zero, so position 3 is the fourth
    // preset.
    winDriverSetMenuChooser([&](HMENU menu, POINT, UINT) -> UINT {
      items = GetMenuItemCount(menu);
      for (int i = 0; i < items; ++i)
        if (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) checkedAt = i;
      char text[32] = {};
      GetMenuStringA(menu, 3, text, sizeof text, MF_BYPOSITION);
      third = text;
      return GetMenuItemID(menu, 3);  // 42.5
    });
    std::string lower, upper;
    run(dialog, "#990", [&](HWND d) {
      set(d, CWFindToneDlg::ID_USE_LINES, 1);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(CWFindToneDlg::ID_LOWER_MENU, BN_CLICKED),
                   reinterpret_cast<LPARAM>(GetDlgItem(d, CWFindToneDlg::ID_LOWER_MENU)));
      lower = DlgItemText(d, CWFindToneDlg::ID_LOWER).GetStr();
      upper = DlgItemText(d, CWFindToneDlg::ID_UPPER).GetStr();
    });
    // The chooser refers to locals of this test and must not stay registered once they are gone.
    winDriverSetMenuChooser(nullptr);
    EXPECT_EQ(items, 10);
    EXPECT_EQ(checkedAt, 6);  // 60.0
    EXPECT_EQ(third, "42.5 lines");
    EXPECT_EQ(lower, "42.5");
    EXPECT_EQ(upper, "60.0");
  });
}

TEST(FindMaterialDialog, TheLayerEntryStandsForTwoBitsAndIsTickedByTheLayerBit) {
  runIn([](HostApp &) {
    // Entry 0 writes 0x1000 and 0x0004 together but is ticked by 0x0004 alone: kinds 0x1000 leave
    // it clear, 0x0004 and 0x1004 tick it.
    struct Case {
      uint16_t kinds;
      int entry0;
    } cases[] = {{0x1000, 0}, {0x0004, 1}, {0x1004, 1}};
    for (const Case &c : cases) {
      CSearchMaterialThread worker;
      SEARCHCONDITION start;
      start.name = "x";
      start.useKind = 1;
      start.materialKinds = c.kinds;
      ASSERT_EQ(worker.SetCondition(nullptr, CSearchMaterialThread::MODE_MATERIALS, start), 1);
      CWFindMaterialDlg dialog(&worker);
      int ticked = -1;
      EXPECT_EQ(run(dialog, "#1181",
                    [&](HWND d) {
                      ticked = dialog.IsEntryChecked(0);
                      // All eight entries are set outright, so the result does not depend on the
                      // starting kinds: entry 0 gives 0x1004 and entry 5 gives 0x0040, together
                      // 0x1044 in all three cases.
                      for (int i = 0; i < CWFindMaterialDlg::kEntryCount; ++i)
                        dialog.SetEntryChecked(i, i == 0 || i == 5);
                      SendMessageA(d, WM_COMMAND, IDOK, 0);
                    }),
                IDOK);
      EXPECT_EQ(ticked, c.entry0) << c.kinds;
      EXPECT_EQ(worker.GetCondition().materialKinds, 0x1004 | 0x0040) << c.kinds;
    }
  });
}

TEST(FindProgressDialog, CancelWaitsForTheWorkersEndReport) {
  runIn([](HostApp &) {
    CSearchMaterialThread worker;
    SEARCHCONDITION c;
    c.name = "x";
    ASSERT_EQ(worker.SetCondition(nullptr, CSearchMaterialThread::MODE_TONES, c), 1);
    int found = 0, openAfterCancel = -1;
    // Starts with a text of its own so that an empty label can be told from one that was not read.
    std::string folderText = "unset";
    CWFindDlg dialog(&worker, [&](CBrowseItem *) { ++found; });
    EXPECT_EQ(run(dialog, "#1182",
                  [&](HWND d) {
                    folderText = DlgItemText(d, CWFindDlg::ID_FOLDER).GetStr();
                    SendMessageA(d, WM_COMMAND, IDCANCEL, 0);
                    // IDCANCEL has the value 2 as well, so the dialog result does not show who
                    // ended the dialog. The window still existing right after Cancel does.
                    openAfterCancel = IsWindow(d) ? 1 : 0;
                  }),
              2);
    EXPECT_EQ(openAfterCancel, 1) << "Cancel ended the dialog before the worker did";
    EXPECT_EQ(folderText, "");
    EXPECT_EQ(found, 0);
  });
}

TEST(FindProgressDialog, TonesFoundReachTheReceiverAndTheDialogEndsWithTheWorker) {
  runIn([](HostApp &) {
    const UCTestFolder dir;
    for (const char *name : {"dots one", "dots two", "lines"}) {
      QVTone tone;
      tone.SetName(name);
      UCFilePath path(dir.Native(std::string(name) + ".tne").c_str());
      ASSERT_TRUE(tone.OnSaveDocument(&path));
    }
    CSearchMaterialThread worker;
    SEARCHCONDITION c;
    c.name = "dots";
    ASSERT_EQ(worker.SetCondition(nullptr, CSearchMaterialThread::MODE_TONES, c), 1);
    UCTPtrArray<UCFilePath *> folders;
    folders.Add(new UCFilePath(dir.Path().c_str()));
    worker.SetFolders(CSearchMaterialThread::MODE_TONES, folders);
    std::vector<std::string> found;
    // The item remains the dialog's, so the receiver copies the file name out of it and keeps no
    // pointer.
    CWFindDlg dialog(&worker, [&](CBrowseItem *item) {
      UCString name;
      item->GetPath().GetFileName(name);
      found.push_back(name.GetStr());
    });
    // No script runs here, so nothing posts a cancel and the return from DoModal comes from the
    // worker's end report.
    winDriverClearDialogScripts();
    EXPECT_EQ(dialog.DoModal(nullptr), 2);
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"dots one.tne", "dots two.tne"}));
  });
}

}  // namespace materialfinddlg_test
