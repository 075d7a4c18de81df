// The new page dialog on both tabs and the template dialog on a virtual X server, in a running application
// with its own template folder: a width typed on the size tab, a template dragged into a folder of the
// browser with the pointer, a width typed into a new template; each face compared with its golden picture
// drawn with the fixture font. Runs in its own process, as the display is chosen before the first window.
#include <gtest/gtest.h>

#include "app/dialogs/newpagedlg.h"
#include "app/dialogs/pagetemplatedlg.h"
#include "app/dialogs/testsupport/dialogshot.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "platform/win/testsupport/xserver.h"
#include "platform/win/windriver.h"

namespace pagedialogsshot_test {

using namespace pagedialogtest;
using F = CWPageInputCtrl;

QVPageInfo pageOf(double widthMm, const char *name) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(widthMm, 2, 600), UCLength(257, 2, 600));
  info.SetAlignPageSize();
  info.SetName(UCString(name));
  return info;
}

// Presses the button at one place and lets it go at another, moving there in steps as a hand does.
void drag(HWND dlg, POINT from, POINT to) {
  winInjectMouseMove(from);
  winInjectMouseButton(VK_LBUTTON, true, from);
  DialogShotPump(dlg);
  for (int step = 1; step <= 8; ++step) {
    winInjectMouseMove(POINT{from.x + (to.x - from.x) * step / 8, from.y + (to.y - from.y) * step / 8});
    DialogShotPump(dlg);
  }
  winInjectMouseButton(VK_LBUTTON, false, to);
  DialogShotPump(dlg);
}

int countTemplates(const UCFilePath &folder) {
  PageTemplateItems items;
  CPageTemplateStore::ListFolder(folder, 0, items);
  int n = 0;
  for (const auto &item : items) n += item->isTemplate;
  return n;
}

TEST(PageDialogsOnScreen, BothTabsAndTheTemplateDialogAreDrivenAndCaptured) {
  QvTestXServer x;
  if (!DialogShotScreen(x, 1000, 800)) QV_SCREEN_UNAVAILABLE() << QvTestXServer::Failure();

  runIn([](HostApp &app) {
    UCFilePath root;
    app.GetUserEnvironment()->GetUserDataPath(root, 8, 1);
    CPageTemplateStore::CreateTemplate(root, pageOf(182, "Story"));
    const UCFilePath covers = CPageTemplateStore::MakeUniqueFolder(root, "Covers");

    CWNewPageDlg dialog(0);
    dialog.m_data.info.pageInfo = pageOf(210, "");
    dialog.m_data.viewInfo.TabIndex = 0;
    ASSERT_EQ(DialogShotRun(dialog, "#779",
                            [&](HWND d) {
                              DialogShotType(d, GetDlgItem(dialog.Pane(), F::FieldId(F::F_WIDTH)), "200");
                              DialogShotCompare(d, "new_page_size");

                              // The templates' tab, chosen with the pointer on its header.
                              HWND tab = GetDlgItem(d, CWNewPageDlg::ID_TAB);
                              RECT header{};
                              SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&header));
                              DialogShotClickAt(d, DialogShotCentre(tab, header));
                              ASSERT_EQ(dialog.GetSelectedTab(), 1);

                              CWPageTemplateCtrl &browser = dialog.Browser();
                              ASSERT_TRUE(browser.SelectFolder(root));
                              UCWListViewCtrl &list = browser.List();
                              int story = -1;
                              for (int i = 0; i < list.GetItemCount(); ++i)
                                if (reinterpret_cast<const PAGETEMPLATEITEM *>(list.GetItemParam(i))->isTemplate)
                                  story = i;
                              ASSERT_GE(story, 0);
                              RECT item{};
                              list.GetItemRect(story, item, LVIR_ICON);
                              const POINT from = DialogShotCentre(list, item);
                              const HTREEITEM node = browser.FindNode(covers, TVI_ROOT);
                              ASSERT_TRUE(node);
                              // Its parent opened, so that the folder shows in the tree.
                              SendMessageA(browser.Tree(), TVM_EXPAND, TVE_EXPAND,
                                           SendMessageA(browser.Tree(), TVM_GETNEXTITEM, TVGN_PARENT,
                                                        reinterpret_cast<LPARAM>(node)));
                              DialogShotPump(d);
                              RECT target{};
                              *reinterpret_cast<HTREEITEM *>(&target) = node;
                              SendMessageA(browser.Tree(), TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&target));
                              drag(d, from, DialogShotCentre(browser.Tree(), target));
                              EXPECT_EQ(countTemplates(root), 0) << "the dragged template stayed where it was";
                              EXPECT_EQ(countTemplates(covers), 1)
                                  << "the dragged template is not in the folder it was dropped on";

                              // Into the folder, where the moved template is chosen for the preview.
                              ASSERT_TRUE(browser.SelectFolder(covers));
                              ASSERT_EQ(list.GetItemCount(), 1);
                              list.GetItemRect(0, item, LVIR_ICON);
                              DialogShotClick(d, list);
                              DialogShotClickAt(d, DialogShotCentre(list, item));
                              DialogShotCompare(d, "new_page_templates");
                              DialogShotKey(d, VK_RETURN);
                            }),
              IDOK);
    UCString name;
    dialog.m_data.info.pageInfo.GetName(name);
    EXPECT_STREQ(name, "Story") << "the new page is not the template chosen";
    EXPECT_NEAR(dialog.m_data.info.pageInfo.GetWidth().GetAs(2), 182, 0.01);

    // A new template's settings: its width typed, the preview following.
    CWPageTemplateDlg settings(pageOf(182, "Fresh"), 0, 1);
    ASSERT_EQ(DialogShotRun(settings, "#423",
                            [&](HWND d) {
                              DialogShotType(d, GetDlgItem(settings.Pane(), F::FieldId(F::F_WIDTH)), "150");
                              DialogShotCompare(d, "page_template");
                              DialogShotKey(d, VK_RETURN);
                            }),
              IDOK);
    EXPECT_NEAR(settings.GetPageInfo().GetWidth().GetAs(2), 150, 0.01);
  });
}

}  // namespace pagedialogsshot_test
