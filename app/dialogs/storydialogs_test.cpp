/*
 * Runs the story dialogs modally under scripts and checks both what they show and what they hand
 * back. A script is registered with winDriverOnDialog under the template's number before the
 * dialog runs, since DoModal returns only once the dialog has ended. Inside it the test reads
 * controls into locals, types and presses buttons; most expectations follow after DoModal has
 * returned. Where OK may be refused, the script also posts a Cancel, so that a refusal shows up as
 * IDCANCEL instead of a dialog that stays open.
 */
#include "app/dialogs/storydialogs.h"

#include <gtest/gtest.h>

#include <string>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/windows/testsupport/storytest.h"

namespace storydialogs_test {

using namespace pagedialogtest;
using I = CWStoryInfoDlg;

// Sent rather than posted, so the dialog has dealt with the button by the time this returns. The
// zero high word is BN_CLICKED.
void press(HWND d, int id) { SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Returns at most 255 characters; longer text is cut. A missing control gives an empty string.
std::string itemText(HWND d, int id) {
  char text[256] = {};
  GetDlgItemTextA(d, id, text, sizeof text);
  return text;
}

int enabled(HWND d, int id) { return IsWindowEnabled(GetDlgItem(d, id)) ? 1 : 0; }

// The start number typed as a person types it: the edit tells the dialog of each change.
void typeStart(HWND d, const char *text) {
  HWND edit = GetDlgItem(d, I::ID_START);
  SetWindowTextA(edit, text);
  SendMessageA(d, WM_COMMAND, MAKEWPARAM(I::ID_START, EN_CHANGE), reinterpret_cast<LPARAM>(edit));
}

TEST(StoryInfoDialog, NombreOffDisablesItsControlsYetWritesThemBack) {
  runIn([](HostApp &) {
    QVStoryDocument::CREATESTRUCT info;
    info.title = "Harbour";
    info.storyNumber = 0;
    info.viewNombre = 0;
    info.nombrePos = 7;  // past the last radio
    info.nombreLeft = "- ";
    info.startNumber = 5;
    info.nombreFontSize = 10;
    // The 1 marks a story not made yet, which is what disables the reset box and its three radios.
    CWStoryInfoDlg dialog(info, 1);
    std::string number, copy250, copy2000;
    int disabled = 0, resetEnabled = 1, lastRadio = 0;
    winDriverOnDialog("#324", [&](HWND d) {
      number = itemText(d, I::ID_NUMBER);
      for (int id : {int(I::ID_FONT), int(I::ID_FONT_SIZE), 1510, 1512, 1511, 1513, int(I::ID_NOMBRE_LEFT),
                     int(I::ID_NOMBRE_RIGHT), int(I::ID_START), int(I::ID_START_SLIDER)})
        disabled += !enabled(d, id);
      // A sum, so 0 proves that all four are disabled.
      resetEnabled = enabled(d, I::ID_RESET_INFO) + enabled(d, 1515) + enabled(d, 1517) + enabled(d, 1516);
      lastRadio = IsDlgButtonChecked(d, 1513) == BST_CHECKED;
      typeStart(d, "250");
      copy250 = itemText(d, I::ID_START_COPY);
      // Over the limit of 1000: the copy must show the number that will be stored, not the one
      // typed.
      typeStart(d, "2000");
      copy2000 = itemText(d, I::ID_START_COPY);
      // Over the limit of 9999. Unlike the start number, which is pulled to 1000, this one is
      // dropped to 0.
      SetDlgItemTextA(d, I::ID_NUMBER, "12000");
      SetDlgItemTextA(d, I::ID_NOMBRE_RIGHT, " -");
      press(d, IDOK);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(number, "") << "a story number of 0 shows blank";
    EXPECT_EQ(disabled, 10);
    EXPECT_EQ(resetEnabled, 0) << "a new story has no pages to apply to";
    EXPECT_TRUE(lastRadio);
    EXPECT_EQ(copy250, "250");
    EXPECT_EQ(copy2000, "1000");
    EXPECT_EQ(info.startNumber, 1000);
    EXPECT_EQ(info.storyNumber, 0) << "out of range";
    EXPECT_EQ(info.viewNombre, 0);
    // The 7 put in checked the last of four radios, and reading that radio back gives its index,
    // 3. The controls were disabled all along, so this also shows that they are still read.
    EXPECT_EQ(info.nombrePos, 3u);
    EXPECT_STREQ(info.nombreLeft.GetStr(), "- ");
    EXPECT_STREQ(info.nombreRight.GetStr(), " -");
    // The size passes through the combo as a floating point number, hence the tolerance.
    EXPECT_NEAR(info.nombreFontSize, 10, 1e-6);
    EXPECT_STREQ(info.title.GetStr(), "Harbour");
  });
}

TEST(StoryInfoDialog, TheNombreBoxTurnsItsControlsOnAndOff) {
  runIn([](HostApp &) {
    QVStoryDocument::CREATESTRUCT info;
    info.viewNombre = 1;
    info.storyNumber = 42;
    CWStoryInfoDlg dialog(info, 0);
    int before = 0, after = 0;
    std::string number;
    winDriverOnDialog("#324", [&](HWND d) {
      number = itemText(d, I::ID_NUMBER);
      before = enabled(d, I::ID_FONT) + enabled(d, I::ID_START) + enabled(d, I::ID_RESET_INFO);
      // CheckDlgButton changes the box without notifying the dialog, so the click is sent by hand
      // on the next line; without it the other controls would stay enabled.
      CheckDlgButton(d, I::ID_VIEW_NOMBRE, BST_UNCHECKED);
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(I::ID_VIEW_NOMBRE, BN_CLICKED), 0);
      after = enabled(d, I::ID_FONT) + enabled(d, I::ID_START) + enabled(d, I::ID_RESET_INFO);
      press(d, IDCANCEL);
    });
    EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    EXPECT_EQ(number, "42");
    EXPECT_EQ(before, 3);
    // Of the three counted, font and start go off with the box, while the reset box is not among
    // the controls it governs.
    EXPECT_EQ(after, 1) << "only the reset box stays";
    // The box was unchecked when the dialog closed, so a 1 here means that ControlsToData did not
    // run.
    EXPECT_EQ(info.viewNombre, 1) << "Cancel writes nothing";
  });
}

TEST(StoryPageCountDialog, EvenCountsFromTheMinimumPass) {
  runIn([](HostApp &) {
    struct Case {
      const char *typed;
      int accepted;
      size_t boxes;
      // The two refusals differ. With a minimum of 8, the odd 9 brings up a message box and stays
      // in the edit, while 6 is below the minimum and is replaced by 8 without a message.
      const char *shown;  // after a refusal
    } cases[] = {{"8", 1, 0, ""}, {"10", 1, 0, ""}, {"9", 0, 1, "9"}, {"6", 0, 0, "8"}};
    for (const Case &c : cases) {
      CWStoryPageCountDlg dialog(8);
      // Boxes add up across runs, so they are cleared for the count to belong to this case alone.
      winDriverClearMessageBoxes();
      std::string shown;
      winDriverOnDialog("#540", [&](HWND d) {
        SetDlgItemTextA(d, CWStoryPageCountDlg::ID_COUNT, c.typed);
        press(d, IDOK);
        // An accepted number has closed the dialog by now. After a refusal it is still open, so
        // the edit can be read before the posted Cancel ends it.
        if (IsWindow(d)) {
          shown = itemText(d, CWStoryPageCountDlg::ID_COUNT);
          PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
        }
      });
      EXPECT_EQ(dialog.DoModal(nullptr), c.accepted ? IDOK : IDCANCEL) << c.typed;
      EXPECT_EQ(winDriverMessageBoxes().size(), c.boxes) << c.typed;
      if (c.accepted) {
        EXPECT_EQ(dialog.GetPageCount(), std::stoi(c.typed));
      } else {
        EXPECT_EQ(shown, c.shown) << c.typed;
        // A refused number must not reach the count, which still holds the minimum.
        EXPECT_EQ(dialog.GetPageCount(), 8);
      }
    }
  });
}

TEST(StoryPageBackupDialog, AnswersSixOrSevenAndOffersTheCopyOnlyWhenAllowed) {
  runIn([](HostApp &) {
    // With 1 the copy is offered and ticked; with 0 the box must be both clear and disabled, and
    // OK must hand the 0 back unchanged.
    for (int flag : {1, 0}) {
      CWStoryPageBackupDlg dialog(0x50800018u);
      dialog.backup = flag;
      int boxOn = -1, boxEnabled = -1;
      std::string message, folder;
      winDriverOnDialog("#1239", [&](HWND d) {
        boxOn = IsDlgButtonChecked(d, CWStoryPageBackupDlg::ID_BACKUP) == BST_CHECKED;
        boxEnabled = enabled(d, CWStoryPageBackupDlg::ID_BACKUP);
        message = itemText(d, CWStoryPageBackupDlg::ID_MESSAGE);
        folder = itemText(d, CWStoryPageBackupDlg::ID_FOLDER);
        press(d, IDOK);
      });
      // OK was pressed, yet the result is IDYES, not IDOK, because EndByCommand translates it.
      EXPECT_EQ(dialog.Run(nullptr), 6);
      EXPECT_EQ(boxOn, flag);
      EXPECT_EQ(boxEnabled, flag);
      EXPECT_EQ(dialog.backup, flag);
      EXPECT_EQ(message, programText(24));
      // Only the subfolder's name is looked for, as the path before it depends on the user's
      // environment.
      EXPECT_NE(folder.find(programText(4725)), std::string::npos) << folder;
    }
    CWStoryPageBackupDlg stop(0x50800019u);
    winDriverOnDialog("#1239", [&](HWND d) { press(d, IDCANCEL); });
    // Cancel comes back as IDNO, which is 7.
    EXPECT_EQ(stop.Run(nullptr), 7);
  });
}

TEST(StoryEndingStartDialog, ASpreadOnTheWrongSideIsRefused) {
  runIn([](HostApp &) {
    QvTestStory story({1, 0, 1}, 0);
    // Binding on the right and start on the right, the state each dialog is expected to open with.
    story.doc->SetPageEnding(1);
    story.doc->SetPageStart(0);
    struct Case {
      // Start side 1 is refused with binding 0, while start side 0 passes with either binding.
      int ending, start, accepted;
    } cases[] = {{1, 0, 1}, {0, 1, 0}, {0, 0, 1}};
    for (const Case &c : cases) {
      CWStoryEndingStartDlg dialog(story.doc);
      winDriverClearMessageBoxes();
      int shownRight = 0, shownStartRight = 0;
      winDriverOnDialog("#1118", [&](HWND d) {
        // 1026 is binding on the right and 1029 is start on the right, the radios for an ending of
        // 1 and a start of 0.
        shownRight = IsDlgButtonChecked(d, 1026) == BST_CHECKED;
        shownStartRight = IsDlgButtonChecked(d, 1029) == BST_CHECKED;
        CheckRadioButton(d, 1026, 1027, c.ending ? 1026 : 1027);
        CheckRadioButton(d, 1028, 1029, c.start ? 1028 : 1029);
        press(d, IDOK);
        // Has an effect only in the refused case; otherwise OK has already ended the dialog.
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_EQ(dialog.DoModal(nullptr), c.accepted ? IDOK : IDCANCEL);
      EXPECT_TRUE(shownRight && shownStartRight) << "the story's sides shown";
      EXPECT_EQ(winDriverMessageBoxes().size(), c.accepted ? 0u : 1u);
      if (c.accepted) {
        EXPECT_EQ(dialog.pageEnding, c.ending);
        EXPECT_EQ(dialog.pageStart, c.start);
      } else {
        EXPECT_EQ(winDriverMessageBoxes()[0].text, programText(345));
      }
    }
  });
}

TEST(ChangeTombowDialog, ThePreviewFollowsThePaneAndOkTakesItsValues) {
  runIn([](HostApp &) {
    QVPageInfo page = qvStoryGeometry(182, 257, 600);
    // Crop marks start switched on, so the single click below switches them off and the expected
    // value is 0.
    page.EnableDimension(1);
    CWChangeTombowDlg dialog(page, nullptr);
    int followed = -1, sizeEnabled = -1, previewRight = 0, clientRight = 0;
    winDriverOnDialog("#957", [&](HWND d) {
      HWND pane = dialog.Pane();
      // Control 1151 belongs to the pane, not to the dialog; it is disabled because the dialog's
      // constructor cleared the pane's size option.
      sizeEnabled = IsWindowEnabled(GetDlgItem(pane, 1151)) ? 1 : 0;
      click(pane, CWPageInputCtrl::ID_CROPMARKS);
      // Read before OK is pressed, so the change can only have come through the pane's change
      // message.
      followed = dialog.Preview().GetPageInfo().IsEnableDimension();
      RECT preview{}, client{};
      GetWindowRect(dialog.Preview(), &preview);
      // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points brings it
      // into the dialog's client area, where it can be compared with the 12 margin.
      MapWindowPoints(nullptr, d, reinterpret_cast<POINT *>(&preview), 2);
      GetClientRect(d, &client);
      previewRight = preview.right;
      clientRight = client.right;
      press(d, IDOK);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(followed, 0) << "the preview did not follow the crop-mark box";
    EXPECT_EQ(sizeEnabled, 0) << "the page size is not the crop-mark dialog's to change";
    EXPECT_EQ(previewRight, clientRight - 12);
    // The pane's edited value has replaced the one the dialog was built with.
    EXPECT_EQ(dialog.m_pageInfo.IsEnableDimension(), 0);
  });
}

TEST(StoryMemoDialog, TheMemoGoesInAndComesBackWhole) {
  runIn([](HostApp &) {
    CWStoryMemoDlg dialog;
    dialog.m_memo = "first line";
    std::string shown;
    winDriverOnDialog("#331", [&](HWND d) {
      shown = itemText(d, CWStoryMemoDlg::ID_MEMO);
      // The line break checks that text of more than one line comes back with its carriage return
      // and line feed intact.
      SetDlgItemTextA(d, CWStoryMemoDlg::ID_MEMO, "first line\r\nsecond line");
      press(d, IDOK);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_EQ(dialog.DoModal(nullptr), IDOK);
    EXPECT_EQ(shown, "first line");
    EXPECT_STREQ(dialog.m_memo.GetStr(), "first line\r\nsecond line");
  });
}

}  // namespace storydialogs_test
