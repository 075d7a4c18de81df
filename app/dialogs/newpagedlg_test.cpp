/*
 * Runs the new page dialog against scripted input and checks the record it leaves. Each script is
 * registered before DoModal, because DoModal returns only when the dialog has ended. A script
 * presses OK and then posts Cancel, so the value DoModal returns tells whether OK was accepted.
 * The last test goes through the settings store, with one dialog writing and a second one reading.
 */
#include "app/dialogs/newpagedlg.h"

#include <gtest/gtest.h>

#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/shell/userenvironment.h"

namespace newpagedlg_test {

using namespace pagedialogtest;

// A machine whose memory the test decides.
class SmallMachineDlg : public CWNewPageDlg {
 public:
  // In bytes: 64 << 20 is 64 MB unless a test sets less before DoModal.
  uint64_t memory = 64ull << 20;

 protected:
  uint64_t PhysicalMemory() const override { return memory; }
};

// Unit 2 is millimetres here: the first test reads this page's width back with GetAs(2) and
// expects 210.
QVPageInfo a4(double dpi) {
  QVPageInfo info;
  info.SetBaseResolution(dpi);
  info.SetUnit(2);
  info.SetPaperType(1, 0);
  return info;
}

// SendMessageA returns only after the dialog has handled the button, so a script can look at the
// outcome on its next line.
void press(HWND d, int id) { SendMessageA(d, WM_COMMAND, static_cast<WPARAM>(id), 0); }

TEST(NewPageDialog, EachTabGivesItsPageAndOnlyATemplateCarriesAPath) {
  runIn([](HostApp &app) {
    UCFilePath root;
    app.GetUserEnvironment()->GetUserDataPath(root, 8, 1);
    QVPageInfo kept = a4(600);
    kept.SetName(UCString("Kept"));
    const UCFilePath made = CPageTemplateStore::CreateTemplate(root, kept);

    CWNewPageDlg onSize;
    onSize.m_data.info.pageInfo = a4(600);
    // A leftover path from an earlier template; OK on the size tab has to empty it.
    onSize.m_data.info.templatePath = UCFilePath("/old/template.qpg");
    onSize.m_data.viewInfo.TabIndex = 0;
    winDriverOnDialog("#779", [&](HWND d) {
      EXPECT_EQ(onSize.GetSelectedTab(), 0);
      EXPECT_EQ(onSize.Preview().GetDetailMode(), 0);
      press(d, IDOK);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    ASSERT_EQ(onSize.DoModal(nullptr), IDOK);
    EXPECT_TRUE(onSize.m_data.info.templatePath.IsEmpty());
    EXPECT_EQ(onSize.m_data.info.structure, 1);
    EXPECT_NEAR(onSize.m_data.info.pageInfo.GetWidth().GetAs(2), 210, 0.01);

    CWNewPageDlg onTemplates;
    onTemplates.m_data.viewInfo.TabIndex = 1;
    winDriverOnDialog("#779", [&](HWND d) {
      EXPECT_EQ(onTemplates.Preview().GetDetailMode(), 1);
      UCWListViewCtrl &list = onTemplates.Browser().List();
      // TakeChoice finds no template, ControlsToData returns 0 and the window must still exist.
      press(d, IDOK);  // nothing focused: the dialog stays
      EXPECT_TRUE(IsWindow(d));
      EXPECT_TRUE(onTemplates.Browser().SelectFolder(root));
      list.SetItemState(0, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
      UCString shown;
      onTemplates.Preview().GetPageInfo().GetName(shown);
      EXPECT_STREQ(shown, "Kept") << "the preview follows the focused template";
      press(d, IDOK);
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
    });
    ASSERT_EQ(onTemplates.DoModal(nullptr), IDOK);
    // CreateTemplate returns the template's folder, while the record must name the page file
    // inside it.
    UCFilePath file = made;
    file.CatSubPath("page.qpg");
    EXPECT_TRUE(onTemplates.m_data.info.templatePath == file);
    UCString name;
    onTemplates.m_data.info.pageInfo.GetName(name);
    EXPECT_STREQ(name, "Kept");
  });
}

TEST(NewPageDialog, ALargePageAtTwelveHundredDpiAsksAndNoKeepsTheDialog) {
  runIn([](HostApp &) {
    struct Case {
      double dpi;
      int asked;
    };
    for (const Case c : {Case{600, 0}, Case{1200, 1}}) {
      SmallMachineDlg dialog;
      // 1 << 20 is 1 MB, little enough that the 1200 dpi page has to raise the question; at 600
      // dpi none may come even so.
      dialog.memory = 1u << 20;
      dialog.m_data.info.pageInfo = a4(c.dpi);
      dialog.m_data.viewInfo.TabIndex = 0;
      int stayed = 0;
      winDriverClearMessageBoxes();
      winDriverOnDialog("#779", [&](HWND d) {
        // The answer is set before OK is pressed, because the message box opens and closes inside
        // that press.
        winDriverAnswerMessageBox("", IDNO);
        press(d, IDOK);
        stayed = winDriverMessageBoxes().size() == 1;
        PostMessageA(d, WM_COMMAND, IDCANCEL, 0);  // ends it only when OK was refused
      });
      const INT_PTR r = dialog.DoModal(nullptr);
      EXPECT_EQ(stayed, c.asked) << c.dpi;
      // At 1200 dpi the No makes ControlsToData return 0, the dialog stays and the posted Cancel
      // ends it; at 600 dpi OK has already ended it.
      EXPECT_EQ(r, c.asked ? IDCANCEL : IDOK) << c.dpi;
      if (c.asked) {
        EXPECT_EQ(winDriverMessageBoxes()[0].text, programText(9));
      }
    }
  });
}

TEST(NewPageDialog, TheTabTheRectangleAndTheTemplateViewComeBackAfterCancel) {
  runIn([](HostApp &) {
    RECT closedAt{};
    {
      CWNewPageDlg first;
      winDriverOnDialog("#779", [&](HWND d) {
        SendDlgItemMessageA(d, CWNewPageDlg::ID_TAB, TCM_SETCURSEL, 1, 0);
        SetWindowPos(d, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
        GetWindowRect(d, &closedAt);
        press(d, IDCANCEL);
      });
      EXPECT_EQ(first.DoModal(nullptr), IDCANCEL);
    }
    // Read from the store afresh, so the values below prove that the cancelled dialog saved them
    // and did not merely hold them in memory.
    CPageDlgData stored;
    ASSERT_EQ(stored.Load(), 1);
    EXPECT_EQ(stored.viewInfo.TabIndex, 1);
    EXPECT_EQ(stored.dlgRect.left, closedAt.left);
    EXPECT_FALSE(stored.viewInfo.CurrentFolderPath.IsEmpty()) << "the browser's view was kept";

    CWNewPageDlg second;
    int tab = -1;
    RECT openedAt{};
    winDriverOnDialog("#779", [&](HWND d) {
      tab = second.GetSelectedTab();
      GetWindowRect(d, &openedAt);
      press(d, IDCANCEL);
    });
    second.DoModal(nullptr);
    EXPECT_EQ(tab, 1);
    EXPECT_EQ(openedAt.left, closedAt.left);
    EXPECT_EQ(openedAt.top, closedAt.top);
    EXPECT_EQ(openedAt.right - openedAt.left, closedAt.right - closedAt.left);
  });
}

}  // namespace newpagedlg_test
