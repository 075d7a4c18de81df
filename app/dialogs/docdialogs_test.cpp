/*
 * Drives the document dialogs through scripted input and checks their answers, message boxes and
 * resulting paths, then checks the corner restore on plain numbers. A script is registered under a
 * template key before the modal loop starts; it works the controls from inside that loop, and the
 * outcome is compared after the run returns. Message boxes are recorded by the window driver and
 * fetched through the fixture, and the folders are real ones below a test folder, because the save
 * dialog looks at the disk.
 */
#include "app/dialogs/docdialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/dialogs/dialogitems.h"
#include "app/windows/testsupport/storytest.h"
#include "app/windows/pagedochandler.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvlayer.h"
#include "platform/win/windriver.h"

namespace docdialogs_test {

namespace {

// Runs the dialog; the body answers it, and a dialog still open afterwards is cancelled.
template <class Dialog>
int run(Dialog &dialog, const char *key, std::function<void(HWND)> body) {
  // IsWindow tells whether the body already ended the dialog. One that refused its input is still
  // open, so the posted cancel lets DoModal return, and IDCANCEL in a test means that OK was not
  // accepted.
  winDriverOnDialog(key, [=](HWND d) {
    body(d);
    if (IsWindow(d)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
  const int result = static_cast<int>(dialog.DoModal(nullptr));
  // Removed after the run so that the next dialog with the same key does not meet this script.
  winDriverClearDialogScripts();
  return result;
}

// Sent, not posted, so the validation and its message boxes are over when the next line of the
// script runs.
void ok(HWND d) { SendMessageA(d, WM_COMMAND, IDOK, 0); }

void click(HWND d, int id) {
  // The notification alone does not change the tick, so it is flipped by hand first; the handler
  // reads the state while the message is being sent.
  CheckDlgItem(d, id, !DlgItemChecked(d, id));
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

void choose(HWND d, int id, int index) {
  // CB_SETCURSEL does not send CBN_SELCHANGE, so the notification follows by hand. Without it a
  // new kind would not reach OnKindChosen.
  SendDlgItemMessageA(d, id, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(d, id)));
}

class SaveAsDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    qvTestProgramTexts();
    // Boxes recorded by an earlier test would spoil the counts here.
    winDriverClearMessageBoxes();
  }
  void TearDown() override { winDriverClearDialogScripts(); }
  // The texts of the message boxes shown since the last look.
  static std::vector<std::string> boxes() {
    std::vector<std::string> out;
    for (const WinDriverMessageBox &b : winDriverMessageBoxes()) out.push_back(b.text);
    // Clearing after the copy makes each call return only the boxes since the last one, so a
    // script can check one step at a time.
    winDriverClearMessageBoxes();
    return out;
  }
  std::string folder() const { return dir.Path(); }

  QVTestMain main;
  UCTestFolder dir;
};

TEST_F(SaveAsDialog, TheFolderAndTwiceTheNameMayTakeTwoHundredCharacters) {
  // A folder of 75 characters: 75 + 2 * 59 + 6 = 199 passes, 60 characters give 201.
  std::string deep = folder() + "/";
  // The subtraction is unsigned, so the test folder's path with its slash must not be longer than
  // 75 characters.
  deep += std::string(75 - deep.size(), 'f');
  ASSERT_EQ(deep.size(), 75u);
  std::filesystem::create_directories(deep);
  for (const auto &[length, result, refused] : {std::tuple{59, IDOK, 0}, std::tuple{60, IDCANCEL, 1}}) {
    CWDocSaveAsDlg dialog(SAVEAS_STORY, 600.0, nullptr);
    dialog.SetFolder(UCFilePath(deep.c_str()));
    dialog.SetName("x");
    const std::string name(static_cast<size_t>(length), 'n');
    EXPECT_EQ(run(dialog, "#974", [&](HWND d) {
                SetDlgItemTextA(d, 1013, name.c_str());
                ok(d);
              }),
              result)
        << length;
    const std::vector<std::string> seen = boxes();
    ASSERT_EQ(seen.size(), static_cast<size_t>(refused)) << length;
    if (refused) {
      EXPECT_NE(seen[0].find("too long"), std::string::npos) << seen[0];
    } else {
      // The stored name is compared only on success, because a refused OK leaves m_name at "x".
      EXPECT_STREQ(dialog.GetName().GetStr(), name.c_str());
      UCString path;
      dialog.GetDocumentPath().GetFullPath(path);
      EXPECT_EQ(std::string(path.GetStr()), deep + "/" + name + "/" + name + ".qst");
    }
  }
}

// The folder browser starts at the folder typed into the field, selected and in view among many, and
// the folder chosen there goes back into the field.
TEST_F(SaveAsDialog, TheFolderBrowserOpensAtTheFieldsFolderAndFillsItWithTheChosenOne) {
  // Makes f100 to f139. The typed folder is the last of the forty, so it is likely to be seen only
  // if the tree scrolled to it, and the chosen f101 lies far from it.
  for (int i = 0; i < 40; ++i) std::filesystem::create_directories(folder() + "/f" + std::to_string(100 + i));
  const std::string typed = folder() + "/f139", chosen = folder() + "/f101";
  CWDocSaveAsDlg dialog(SAVEAS_PAGE, nullptr, nullptr);
  dialog.SetFolder(UCFilePath(folder().c_str()));
  std::string started, field;
  bool inView = false;
  winDriverOnDialog(QV_BROWSEFOLDER_TEMPLATE, [&](HWND b) {
    char text[MAX_PATH] = "";
    GetDlgItemTextA(b, QV_BFF_STATUS, text, sizeof text);
    started = text;
    HWND tree = GetDlgItem(b, QV_BFF_TREE);
    // TVM_GETITEMRECT takes the item handle from the start of the very rectangle it fills, so the
    // selected item is written there first.
    RECT item{}, client{};
    *reinterpret_cast<HTREEITEM *>(&item) = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
    inView = SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&item)) && GetClientRect(tree, &client) &&
             item.top >= 0 && item.bottom <= client.bottom;
    SendMessageA(b, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(chosen.c_str()));
    SendMessageA(b, WM_COMMAND, IDOK, 0);
    // Posted to the owner, so the save dialog handles its OK only after the browser has closed and
    // the chosen folder has been put into the field.
    PostMessageA(GetWindow(b, GW_OWNER), WM_COMMAND, IDOK, 0);
  });
  // The browser runs from the dialog's own loop, as a click on its button would start it.
  winDriverOnDialog("#974", [&](HWND d) {
    SetDlgItemTextA(d, 1011, typed.c_str());
    SetDlgItemTextA(d, 1013, "named");
    PostMessageA(d, WM_COMMAND, MAKEWPARAM(1012, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(d, 1012)));
  });
  EXPECT_EQ(dialog.DoModal(nullptr), IDOK);
  winDriverClearDialogScripts();
  UCString path;
  dialog.GetDocumentPath().GetFullPath(path);
  field = path.GetStr();
  EXPECT_EQ(started, typed);
  EXPECT_TRUE(inView);
  // The extension is .qpg because the options allow only a page.
  EXPECT_EQ(field, chosen + "/named/named.qpg");
}

// One run presses OK three times: the taken name brings a box, the empty one keeps the dialog
// open, and the fresh one ends it. The last result alone would not show the first two refusals.
TEST_F(SaveAsDialog, ANameTheFolderHoldsIsRefusedAndAnEmptyOneIsNotTaken) {
  std::filesystem::create_directories(folder() + "/Taken");
  CWDocSaveAsDlg dialog(SAVEAS_PAGE, nullptr, nullptr);
  dialog.SetFolder(UCFilePath(folder().c_str()));
  dialog.SetName("Taken");
  std::string result;
  EXPECT_EQ(run(dialog, "#974", [&](HWND d) {
              // Read before anything is typed, so it shows that the result line is filled when the
              // dialog opens.
              result = DlgItemText(d, 1014).GetStr();
              ok(d);
              EXPECT_NE(boxes().size(), 0u) << "the taken name was let through";
              SetDlgItemTextA(d, 1013, "");
              ok(d);
              EXPECT_TRUE(IsWindow(d)) << "an empty name ended the dialog";
              SetDlgItemTextA(d, 1013, "Fresh");
              ok(d);
            }),
            IDOK);
  EXPECT_EQ(result, "Taken/Taken.qpg");
  EXPECT_STREQ(dialog.GetName().GetStr(), "Fresh");
  EXPECT_EQ(dialog.GetKind(), CWDocSaveAsDlg::KIND_PAGE);
}

// A folder that is not there is asked about by name: No keeps the dialog, Yes creates it with its
// parents and saves there; one that cannot be created, and an empty folder, are refused with a message.
TEST_F(SaveAsDialog, AMissingFolderIsCreatedAfterAskingOrRefusedByName) {
  std::filesystem::create_directories(folder());
  { std::ofstream(folder() + "/file") << "x"; }
  // The second path lies below an ordinary file, so the folder cannot be created even after Yes.
  const std::string missing = folder() + "/new/deeper", blocked = folder() + "/file/inside";
  CWDocSaveAsDlg dialog(SAVEAS_PAGE, nullptr, nullptr);
  dialog.SetFolder(UCFilePath(folder().c_str()));
  dialog.SetName("Page");
  std::vector<std::vector<std::string>> told;
  EXPECT_EQ(run(dialog, "#974", [&](HWND d) {
              SetDlgItemTextA(d, 1011, "");
              ok(d);
              told.push_back(boxes());
              SetDlgItemTextA(d, 1011, missing.c_str());
              // The answer has to be waiting before OK is sent, because the question is asked and
              // answered inside that call.
              winDriverAnswerMessageBox("", IDNO);
              ok(d);
              told.push_back(boxes());
              EXPECT_TRUE(IsWindow(d)) << "No ended the dialog";
              EXPECT_FALSE(std::filesystem::exists(missing)) << "No created the folder";
              SetDlgItemTextA(d, 1011, blocked.c_str());
              winDriverAnswerMessageBox("", IDYES);
              ok(d);
              told.push_back(boxes());
              EXPECT_TRUE(IsWindow(d)) << "a folder that cannot be made ended the dialog";
              SetDlgItemTextA(d, 1011, missing.c_str());
              winDriverAnswerMessageBox("", IDYES);
              ok(d);
              told.push_back(boxes());
            }),
            IDOK);
  ASSERT_EQ(told.size(), 4u);
  EXPECT_EQ(told[0].size(), 1u) << "an empty folder was refused without a word";
  // Starts at 1 because the empty folder has no name to show. The last box of each step must name
  // its folder; for the blocked one that is the failure message after the question.
  for (size_t i = 1; i < told.size(); ++i) {
    const std::string &named = i == 2 ? blocked : missing;
    ASSERT_GE(told[i].size(), 1u) << i;
    EXPECT_NE(told[i].back().find(named), std::string::npos) << told[i].back();
  }
  EXPECT_EQ(told[2].size(), 2u) << "asked, then told it could not be made";
  EXPECT_TRUE(std::filesystem::is_directory(missing));
  EXPECT_EQ(std::string(static_cast<const char *>(dialog.GetDocumentPath())), missing + "/Page/Page.qpg");
}

TEST_F(SaveAsDialog, TheOlderVersionIsSavedOnlyAtSixHundredOrTwelveHundredDpi) {
  // 350 stands for the resolutions refused with the 0x300 version; 600 and 1200 are the two
  // accepted.
  for (const auto &[dpi, result] : {std::pair{350.0, IDCANCEL}, std::pair{600.0, IDOK}, std::pair{1200.0, IDOK}}) {
    CWDocSaveAsDlg dialog(SAVEAS_COPY_AND_VERSION | SAVEAS_STORY, dpi, nullptr);
    dialog.SetFolder(UCFilePath(folder().c_str()));
    dialog.SetName("Story");
    int olderBefore = -1, versionBefore = -1, versionAfter = -1;
    EXPECT_EQ(run(dialog, "#226", [&](HWND d) {
                // The three states are taken between the clicks to follow the chain: at first the
                // older box is disabled, the copy box alone does not free the version list, and
                // both ticks together do.
                olderBefore = IsWindowEnabled(GetDlgItem(d, 1563));
                click(d, 1561);
                versionBefore = IsWindowEnabled(GetDlgItem(d, 2487));
                click(d, 1563);
                versionAfter = IsWindowEnabled(GetDlgItem(d, 2487));
                // The second entry carries 0x300; the first, 0x400, would pass at any resolution.
                choose(d, 2487, 1);
                ok(d);
              }),
              result)
        << dpi;
    EXPECT_EQ(olderBefore, 0);
    EXPECT_EQ(versionBefore, 0);
    EXPECT_EQ(versionAfter, 1);
    // The refused run shows exactly one alert, the accepted ones none, so the version and
    // resolution checks add no other question.
    const std::vector<std::string> seen = boxes();
    EXPECT_EQ(seen.size(), result == IDOK ? 0u : 1u) << dpi;
    if (result == IDOK) {
      EXPECT_EQ(dialog.GetCopy(), 1);
      EXPECT_EQ(dialog.GetOlderVersion(), 1);
      EXPECT_EQ(dialog.GetVersion(), 0x300);
    }
  }
}

TEST_F(SaveAsDialog, A32BitOldRasterLayerInAGroupAsksBeforeTheOlderVersionAndNoKeepsTheDialog) {
  auto *page = new QVPageDocument;
  page->ShowProgress(0);
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetPageSize(UCLength(40, 2, 600), UCLength(40, 2, 600));
  page->CreateNewPage(info, 1);
  auto *group = static_cast<QVGroupLayer *>(QVLayer::CreateLayer(0x1001, 0, page, 0));
  ASSERT_TRUE(group);
  QVLayer *old = QVLayer::CreateLayer(5, 0, page, 0);
  ASSERT_TRUE(old);
  // The bit depth matters as much as the type: a layer of type 5 is counted only at 32 bits.
  old->SetBitCount(32);
  group->AddLayer(old);
  page->InsertLayer(group, 0, 0);
  // The layer is found through its group, and the group itself adds nothing to the count.
  EXPECT_EQ(CWDocSaveAsDlg::CountOldFormatDeepLayers(page->GetLayerArray()), 1);
  CPageDocHandler handler;
  handler.SetDocument(page);
  // The same page is saved with both answers. No leaves the dialog open until run cancels it; Yes
  // lets the save through.
  for (const int answer : {IDNO, IDYES}) {
    CWDocSaveAsDlg dialog(SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE, nullptr, &handler);
    dialog.SetFolder(UCFilePath(folder().c_str()));
    dialog.SetName("Page");
    winDriverAnswerMessageBox("", answer);
    EXPECT_EQ(run(dialog, "#226", [&](HWND d) {
                click(d, 1561);
                click(d, 1563);
                choose(d, 2487, 1);
                ok(d);
              }),
              answer == IDYES ? IDOK : IDCANCEL);
    EXPECT_EQ(boxes().size(), 1u);
  }
  handler.SetDocument(nullptr);
}

TEST_F(SaveAsDialog, SwitchingTheKindRenamesOnlyTheDefaultNames) {
  // Takes the default story name in advance, so a switch to the story kind has to find a numbered
  // one.
  std::filesystem::create_directories(folder() + "/Story");
  struct Case {
    const char *typed;
    const char *story;  // the name after choosing the story kind
  };
  // The first two names are the default with and without digits and are renamed; the last two only
  // resemble it and stay.
  for (const Case &c : {Case{"Page", "Story01"}, Case{"Page07", "Story01"}, Case{"Pages", "Pages"},
                        Case{"My page", "My page"}}) {
    CWDocSaveAsDlg dialog(SAVEAS_COPY_AND_VERSION | SAVEAS_PAGE | SAVEAS_STORY, nullptr, nullptr);
    dialog.SetFolder(UCFilePath(folder().c_str()));
    dialog.SetName(c.typed);
    std::string asStory, result, back;
    int boxShown = 0;
    run(dialog, "#226", [&](HWND d) {
      // With both kinds allowed the list takes the place of the fixed text, so one must be visible
      // and the other hidden.
      boxShown = IsWindowVisible(GetDlgItem(d, 2488)) && !IsWindowVisible(GetDlgItem(d, 1024));
      choose(d, 2488, 0);
      asStory = DlgItemText(d, 1013).GetStr();
      result = DlgItemText(d, 1014).GetStr();
      choose(d, 2488, 1);
      back = DlgItemText(d, 1013).GetStr();
    });
    EXPECT_EQ(boxShown, 1);
    EXPECT_EQ(asStory, c.story) << c.typed;
    EXPECT_EQ(result, asStory + "/" + asStory + ".qst");
    // Switching back strips "Story01" to the default "Story" and gives "Page"; the digits of
    // "Page07" do not return. Names that were never renamed stay as typed.
    EXPECT_EQ(back, std::string(c.story).rfind("Story", 0) == 0 ? "Page" : c.story) << c.typed;
  }
}

TEST(SaveAsNames, TrailingDigitsGoUnlessTheNameIsOnlyDigits) {
  // The literal ending in a separate "5" is split on purpose: joined to the hex escape before it,
  // the digit would be read as part of that escape.
  for (const auto &[name, cut] : {std::pair{"Page07", "Page"}, std::pair{"Page", "Page"}, std::pair{"123", "123"},
                                  std::pair{"a1b22", "a1b"}, std::pair{"", ""},
                                  // the second byte of a double-byte character is no digit
                                  std::pair{"\x83\x79\x81\x5B\x83\x57" "5", "\x83\x79\x81\x5B\x83\x57"},
                                  std::pair{"\x82\x50", "\x82\x50"}})
    EXPECT_STREQ(CWDocSaveAsDlg::WithoutTrailingDigits(name).GetStr(), cut) << name;
}

class SmallDocDialogs : public ::testing::Test {
 protected:
  void TearDown() override { winDriverClearDialogScripts(); }
  QVTestMain main;
};

TEST_F(SmallDocDialogs, TheCloseActionTicksAndAnswersSaveOrDoNotSave) {
  // Each start value is answered with the opposite one, so a dialog that did not read its buttons
  // back would fail.
  for (const int given : {6, 7}) {
    CWActionFileCloseDlg dialog;
    dialog.m_answer = given;
    int saveTicked = -1;
    EXPECT_EQ(run(dialog, "#2550", [&](HWND d) {
                saveTicked = DlgItemChecked(d, 2565);
                CheckRadioButton(d, 2565, 2566, given == 6 ? 2566 : 2565);
                ok(d);
              }),
              IDOK);
    EXPECT_EQ(saveTicked, given == 6);
    EXPECT_EQ(dialog.m_answer, given == 6 ? 7 : 6);
  }
}

TEST_F(SmallDocDialogs, TheFrameChangeAnswersByItsButtonsAndTheCloseBoxGivesUpThePaste) {
  struct Case {
    int button;
    int result;
  };
  // The last two cases use the standard buttons: IDOK is 1 and IDCANCEL is 2, the same numbers as
  // keeping the frames and giving up the paste.
  for (const Case &c : {Case{2321, 0}, Case{3, 1}, Case{2570, 2}, Case{IDOK, 1}, Case{IDCANCEL, 2}}) {
    CWChangePageFrameDlg dialog;
    EXPECT_EQ(run(dialog, "#1173",
                  [&](HWND d) {
                    SendMessageA(d, WM_COMMAND, MAKEWPARAM(c.button, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(d, c.button)));
                  }),
              c.result)
        << c.button;
  }
  CWChangePageFrameDlg closed;
  EXPECT_EQ(run(closed, "#1173", [](HWND d) { SendMessageA(d, WM_SYSCOMMAND, SC_CLOSE, 0); }), 2);
}

}  // namespace

}  // namespace docdialogs_test

namespace docdialogs_restore_test {

TEST(ReadImageRestore, TheImageCornersElseTheTemplateCornersElseNone) {
  // Four equal corners, the mark of a placement that was not kept.
  const UCPointD none[4] = {};
  // Chosen to give whole pixels: 25.4 mm is one inch, so at 600 dpi 25.4 and 50.8 become 600 and
  // 1200, and in the next array 2.54, 12.7 and 5.08 become 60, 300 and 120.
  const UCPointD image[4] = {UCPointD(0, 0), UCPointD(25.4, 0), UCPointD(25.4, 50.8), UCPointD(0, 50.8)};
  const UCPointD layout[4] = {UCPointD(2.54, 2.54), UCPointD(12.7, 2.54), UCPointD(12.7, 5.08), UCPointD(2.54, 5.08)};
  struct Case {
    const char *what;
    const UCPointD *image, *layout;
    double resolution;
    int restored;
    UCPoint second, fourth;
  } cases[] = {
      {"the image placement", image, layout, 600, 1, UCPoint(600, 0), UCPoint(0, 1200)},
      {"at the page's resolution", image, none, 300, 1, UCPoint(300, 0), UCPoint(0, 600)},
      {"the template placement when no image one", none, layout, 600, 1, UCPoint(300, 60), UCPoint(60, 120)},
      {"neither kept", none, none, 600, 0, UCPoint(), UCPoint()},
  };
  for (const Case &c : cases) {
    UCPoint out[4];
    EXPECT_EQ(qvReadImageRestoreCorners(c.image, c.layout, c.resolution, out), c.restored) << c.what;
    // The corners are compared only when something was restored, since out is not filled
    // otherwise. The second and fourth corners lie diagonally opposite, so between them they show
    // a mix-up of axes or of order.
    if (c.restored) {
      EXPECT_EQ(out[1].x, c.second.x) << c.what;
      EXPECT_EQ(out[1].y, c.second.y) << c.what;
      EXPECT_EQ(out[3].x, c.fourth.x) << c.what;
      EXPECT_EQ(out[3].y, c.fourth.y) << c.what;
    }
  }
  // No placement keeps its corners yet, and nothing is restored without a placement in progress.
  EXPECT_EQ(RestoreReadImagePlacement(1, 600), 0);
  EXPECT_EQ(RestoreReadImagePlacement(0, 600), 0);
}

}  // namespace docdialogs_restore_test
