/*
 * Drives the insert pages dialog through scripted input and checks which counts OK accepts and
 * what a cancelled run leaves in the settings store. A script for dialog 424 is registered before
 * DoModal, because the modal call runs it and returns only after the dialog has ended.
 */
#include "app/dialogs/insertpagedlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/windows/testsupport/storytest.h"
#include "core/documents/qvstorypage.h"

namespace insertpagedlg_test {

using namespace pagedialogtest;
using D = CWInsertPageDlg;

QVPageInfo b5() {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(182, 2, 600), UCLength(257, 2, 600));
  info.SetAlignPageSize();
  return info;
}

void press(HWND d, int id) { SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// The first rows probe the limit: 98 pages plus 2 make 100 and are refused, while 98 plus 1 make
// 99 and pass. In {1, 0, 1}, one page after entry 0 lands ahead of the spread and is refused, but
// one after entry 1 has no spread behind it and passes.
TEST(InsertPageDialog, OkIsRefusedPastNinetyNinePagesAndForAnOddCountBeforeASpread) {
  runIn([](HostApp &) {
    struct Case {
      const char *what;
      std::vector<int> entries;  // 1 single, 0 spread
      int selected;
      const char *count;
      int before, accepted;
    } cases[] = {
        {"2 into 98 pages", std::vector<int>(98, 1), 0, "2", 1, 0},
        {"1 into 98 pages", std::vector<int>(98, 1), 0, "1", 1, 1},
        {"1 before a spread", {1, 0, 1}, 0, "1", 0, 0},
        {"2 before a spread", {1, 0, 1}, 0, "2", 1, 1},
        {"1 after the last spread", {1, 0, 1}, 1, "1", 0, 1},
        {"a count of 0", {1, 1}, 0, "0", 1, 0},
    };
    for (const Case &c : cases) {
      QvTestStory story(c.entries, 0);
      story.doc->GetLayer(c.selected)->Select(1);
      CWInsertPageDlg dialog(story.doc, 1);
      dialog.m_data.pageInfo = b5();
      dialog.m_data.viewInfo.TabIndex = 0;
      // Boxes from the previous case would otherwise be counted against this one.
      winDriverClearMessageBoxes();
      int items = 0;
      winDriverOnDialog("#424", [&](HWND d) {
        items = static_cast<int>(SendDlgItemMessageA(d, D::ID_PAGE_COUNT, CB_GETCOUNT, 0, 0));
        SetDlgItemTextA(d, D::ID_PAGE_COUNT, c.count);
        CheckRadioButton(d, D::ID_BEFORE, D::ID_AFTER, c.before ? D::ID_BEFORE : D::ID_AFTER);
        // Sent rather than posted, so OK has been answered before the cancel below is queued.
        press(d, IDOK);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
      });
      EXPECT_EQ(dialog.DoModal(nullptr), c.accepted ? IDOK : IDCANCEL) << c.what;
      EXPECT_EQ(items, 8);
      // A refusal must tell the user exactly once, and an accepted answer must stay silent.
      EXPECT_EQ(winDriverMessageBoxes().size(), c.accepted ? 0u : 1u) << c.what;
      if (c.accepted) {
        EXPECT_EQ(dialog.m_data.pageCount, std::stoi(c.count)) << c.what;
        EXPECT_EQ(dialog.m_data.insertFront, c.before) << c.what;
        EXPECT_TRUE(dialog.m_data.templatePath.IsEmpty()) << "the size tab gives no template";
      }
    }
  });
}

TEST(InsertPageDialog, ASettingsOwningRunKeepsTheTabAndWidthButACancelledCount) {
  runIn([](HostApp &) {
    QvTestStory story({1, 1}, 0);
    RECT first{};
    {
      // With 0 the dialog owns its settings: it loads them here and saves them when the window is
      // destroyed.
      CWInsertPageDlg dialog(story.doc, 0);
      dialog.m_data.pageInfo = b5();
      dialog.m_data.viewInfo.TabIndex = 0;
      winDriverOnDialog("#424", [&](HWND d) {
        GetWindowRect(d, &first);
        SendMessageA(GetDlgItem(d, D::ID_TAB), TCM_SETCURSEL, 1, 0);
        SetDlgItemTextA(d, D::ID_PAGE_COUNT, "12");
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
      });
      EXPECT_EQ(dialog.DoModal(nullptr), IDCANCEL);
    }
    // A fresh record read from the store shows what was really written, not what the dialog held
    // in memory.
    CInsertPageDlgData kept;
    kept.Load();
    EXPECT_EQ(kept.viewInfo.TabIndex, 1) << "the tab shown last";
    EXPECT_EQ(kept.dlgRect.right - kept.dlgRect.left, first.right - first.left);
    EXPECT_EQ(kept.pageCount, 1) << "a cancelled count is not kept";
  });
}

}  // namespace insertpagedlg_test
