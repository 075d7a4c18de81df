/*
 * Checks the page count rule by itself and then the new story dialog through scripted windows.
 * Scripts press OK and post Cancel behind it, so IDCANCEL from DoModal means that OK was refused.
 * Most dialogs are built with 1 and leave the settings store alone; the Cancel test builds them
 * with 0, because it is about what the store keeps.
 */
#include "app/dialogs/newstorydlg.h"

#include <gtest/gtest.h>

#include <string>

#include "app/controls/intvaluecheck.h"
#include "app/dialogs/pageinputcheck.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/shell/userenvironment.h"

namespace newstorydlg_test {

using namespace pagedialogtest;
using D = CWNewStoryDlg;

// A machine whose memory the test decides.
class SmallMachineDlg : public CWNewStoryDlg {
 public:
  using CWNewStoryDlg::CWNewStoryDlg;
  // In bytes, 64 MB by default; the memory test lowers it to 1 MB before the dialog runs.
  uint64_t memory = 64ull << 20;

 protected:
  uint64_t PhysicalMemory() const override { return memory; }
};

// A page of 182 by 257 in unit 2, with both lengths given the same resolution as the page itself.
QVPageInfo b5(double dpi) {
  QVPageInfo info;
  info.SetBaseResolution(dpi);
  info.SetUnit(2);
  info.SetPageSize(UCLength(182, 2, dpi), UCLength(257, 2, dpi));
  info.SetAlignPageSize();
  return info;
}

// The call comes back after the button has been handled, including a message box that OK raised.
void press(HWND d, int id) { SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

TEST(PageCountCheck, OnlyWholeNumbersInTheRangePass) {
  struct Case {
    const char *text;
    int ok, value;
  };
  // Both edges are tried from both sides: 1 and 99 pass, 0 and 100 fail. Blanks around a number
  // are allowed, while a letter behind it, as in 4x, spoils it.
  for (const Case &c : {Case{"99", 1, 99}, Case{"1", 1, 1}, Case{" 4 ", 1, 4}, Case{"0", 0, 0}, Case{"100", 0, 0},
                        Case{"abc", 0, 0}, Case{"", 0, 0}, Case{"4x", 0, 0}, Case{"-3", 0, 0}}) {
    int value = 0;
    // The upper bound is passed before the lower one, as in the dialog's own check.
    EXPECT_EQ(ulwParseIntInRange(c.text, value, 99, 1), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(value, c.value) << c.text;
    }
  }
}

TEST(NewStoryDialog, TheCountIsCheckedAndTheSidesAndPageGoIntoTheRecord) {
  runIn([](HostApp &) {
    // Only 99 is accepted; the other three must each raise one message box and keep the dialog
    // open.
    for (const char *count : {"99", "0", "100", "text"}) {
      // With 1 the dialog neither loads nor saves, so one round cannot influence the next.
      CWNewStoryDlg dialog(1);
      dialog.m_data.create.pageInfo = b5(600);
      dialog.m_data.viewInfo.TabIndex = 0;
      winDriverClearMessageBoxes();
      int limit = 0, items = 0;
      winDriverOnDialog("#856", [&](HWND d) {
        items = static_cast<int>(SendDlgItemMessageA(d, D::ID_PAGE_COUNT, CB_GETCOUNT, 0, 0));
        SetDlgItemTextA(d, D::ID_PAGE_COUNT, "12345");
        char shown[16] = {};
        GetDlgItemTextA(d, D::ID_PAGE_COUNT, shown, sizeof shown);
        limit = static_cast<int>(std::string(shown).size());
        SetDlgItemTextA(d, D::ID_PAGE_COUNT, count);
        CheckRadioButton(d, D::ID_BIND_RIGHT, D::ID_BIND_LEFT, D::ID_BIND_LEFT);
        CheckRadioButton(d, D::ID_START_LEFT, D::ID_START_RIGHT, D::ID_START_LEFT);
        press(d, IDOK);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
      });
      const INT_PTR r = dialog.DoModal(nullptr);
      EXPECT_EQ(items, 8);
      // Setting text by code may bypass the combo box's limit of 2, so the whole of 12345, five
      // characters, is tolerated here.
      EXPECT_LE(limit, 5);
      const bool good = std::string(count) == "99";
      EXPECT_EQ(r, good ? IDOK : IDCANCEL) << count;
      EXPECT_EQ(winDriverMessageBoxes().size(), good ? 0u : 1u) << count;
      if (good) {
        EXPECT_EQ(dialog.m_data.create.pageCount, 99);
        // The left binding button was checked, which is stored as 0, while the left start button
        // is stored as 1: the two values run in opposite directions for left.
        EXPECT_EQ(dialog.m_data.create.pageEnding, 0);
        EXPECT_EQ(dialog.m_data.create.pageStart, 1);
        EXPECT_EQ(dialog.m_data.create.pageStructure, 1);
        EXPECT_NEAR(dialog.m_data.create.pageInfo.GetWidth().GetAs(2), 182, 0.01);
        // The page came from the size tab, so no template folder may be named.
        EXPECT_TRUE(dialog.m_data.create.templateFolder.IsEmpty());
      }
    }
  });
}

TEST(NewStoryDialog, OnlyTwelveHundredDpiAsksAboutMemoryAndYesMakesTheStory) {
  runIn([](HostApp &) {
    struct Case {
      double dpi;
      int answer;
      int asked;
      INT_PTR result;
    };
    // The size pane takes only its listed resolutions, so the edge below 1200 dpi is checked on the rule.
    EXPECT_EQ(NewPageNeedsMemoryQuestion(b5(1199), 1), 0);
    // With the second argument equal in both calls, the resolution alone turns the answer from 0
    // to 1.
    EXPECT_EQ(NewPageNeedsMemoryQuestion(b5(1200), 1), 1);
    // No is prepared at 600 dpi as well: were the question asked there by mistake, the result
    // would become IDCANCEL and the case would fail.
    for (const Case c : {Case{600, IDNO, 0, IDOK}, Case{1200, IDNO, 1, IDCANCEL}, Case{1200, IDYES, 1, IDOK}}) {
      SmallMachineDlg dialog(1);
      dialog.memory = 1u << 20;
      dialog.m_data.create.pageInfo = b5(c.dpi);
      dialog.m_data.viewInfo.TabIndex = 0;
      winDriverClearMessageBoxes();
      winDriverOnDialog("#856", [&](HWND d) {
        winDriverAnswerMessageBox("", c.answer);
        press(d, IDOK);
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
      });
      EXPECT_EQ(dialog.DoModal(nullptr), c.result) << c.dpi;
      EXPECT_EQ(static_cast<int>(winDriverMessageBoxes().size()), c.asked) << c.dpi;
      // The list of boxes is empty when nothing was asked, so its first entry may be read only
      // here.
      if (c.asked) {
        EXPECT_EQ(winDriverMessageBoxes()[0].text, programText(10));
      }
    }
  });
}

TEST(NewStoryDialog, CancelKeepsTabRectangleAndTemplateViewButNotTheCountOrSides) {
  runIn([](HostApp &app) {
    UCFilePath root;
    app.GetUserEnvironment()->GetUserDataPath(root, 8, 1);
    // Gives the template root a folder to list, which is focused further down in place of a
    // template.
    CPageTemplateStore::MakeUniqueFolder(root, "Covers");
    RECT closedAt{};
    {
      CWNewStoryDlg first(0);
      winDriverOnDialog("#856", [&](HWND d) {
        // Neither this count nor the left binding may reach the store, because they are read from
        // the controls only on OK and the dialog is cancelled.
        SetDlgItemTextA(d, D::ID_PAGE_COUNT, "16");
        CheckRadioButton(d, D::ID_BIND_RIGHT, D::ID_BIND_LEFT, D::ID_BIND_LEFT);
        SendDlgItemMessageA(d, D::ID_TAB, TCM_SETCURSEL, 1, 0);
        first.Browser().SelectFolder(root);
        SetWindowPos(d, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(d, &closedAt);
        // A folder focused on the templates' tab: OK does nothing.
        UCWListViewCtrl &list = first.Browser().List();
        list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        press(d, IDOK);
        EXPECT_TRUE(IsWindow(d)) << "a folder was taken for a template";
        press(d, IDCANCEL);
      });
      EXPECT_EQ(first.DoModal(nullptr), IDCANCEL);
    }
    CStoryDlgData stored;
    stored.Load();
    EXPECT_EQ(stored.viewInfo.TabIndex, 1);
    EXPECT_EQ(stored.dlgRect.left, closedAt.left);
    EXPECT_TRUE(stored.viewInfo.CurrentFolderPath == root) << "the template folder was not kept";
    // Still 1 and not the 16 typed above.
    EXPECT_EQ(stored.create.pageCount, 1) << "the count of a cancelled dialog was kept";
    EXPECT_EQ(stored.create.pageEnding, 1) << "the binding of a cancelled dialog was kept";

    CWNewStoryDlg second(0);
    int tab = -1;
    RECT openedAt{};
    winDriverOnDialog("#856", [&](HWND d) {
      tab = second.GetSelectedTab();
      GetWindowRect(d, &openedAt);
      press(d, IDCANCEL);
    });
    second.DoModal(nullptr);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(openedAt.left, closedAt.left);
  });
}

TEST(NewStoryDialog, ItIsResizedOnlySidewaysAndNeverBelowItsFirstWidth) {
  runIn([](HostApp &) {
    CWNewStoryDlg dialog(1);
    RECT start{}, narrowed{}, heightened{};
    winDriverOnDialog("#856", [&](HWND d) {
      GetWindowRect(d, &start);
      MINMAXINFO limits{};
      // Sending the message directly asks the dialog for its size limits without any dragging.
      SendMessageA(d, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
      // The rectangle starts at 0, 0, so right is the smallest width and bottom the smallest
      // height.
      narrowed = RECT{0, 0, limits.ptMinTrackSize.x, limits.ptMinTrackSize.y};
      heightened = RECT{0, 0, 0, limits.ptMaxTrackSize.y};
      press(d, IDCANCEL);
    });
    dialog.DoModal(nullptr);
    EXPECT_EQ(narrowed.right, start.right - start.left);
    EXPECT_EQ(narrowed.bottom, start.bottom - start.top);
    // Smallest and largest height both equal the first height, which leaves only the width free to
    // change.
    EXPECT_EQ(heightened.bottom, start.bottom - start.top);
  });
}

}  // namespace newstorydlg_test
