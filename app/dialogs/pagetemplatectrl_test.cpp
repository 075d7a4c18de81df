/*
 * Drives the real browser window through its public methods and checks both what its list and tree
 * show and what is left on disk. Each test runs inside runIn, builds a Tree of template folders
 * first and only then a Browser, so the window opens on folders that already exist. Browser wraps
 * the control with lookups by name, and commands act on whatever Focus selected last. Expectations
 * in a test build on the folder contents left by the steps before them.
 */
#include "app/dialogs/pagetemplatectrl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/dialogs/pagetemplatelist.h"
#include "app/dialogs/testsupport/pagedialogtest.h"
#include "app/shell/userenvironment.h"

namespace pagetemplatectrl_test {

using namespace pagedialogtest;
using C = CWPageTemplateCtrl;

// Height is the same for all pages, so width alone decides the order the tests expect.
QVPageInfo pageOf(double widthMm, const char *name) {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(2);
  info.SetPageSize(UCLength(widthMm, 2, 600), UCLength(297, 2, 600));
  info.SetAlignPageSize();
  info.SetName(UCString(name));
  return info;
}

// The user's template root with two templates and a category holding one.
struct Tree {
  // The constructor fills both paths, root from the user environment and category from the unique
  // folder made under it; tests compare against these instead of fixed paths.
  UCFilePath root, category;
  explicit Tree(HostApp &app) {
    app.GetUserEnvironment()->GetUserDataPath(root, 8, 1);
    CPageTemplateStore::CreateTemplate(root, pageOf(182, "Wide"));
    CPageTemplateStore::CreateTemplate(root, pageOf(148, "Narrow"));
    category = CPageTemplateStore::MakeUniqueFolder(root, "Covers");
    CPageTemplateStore::CreateTemplate(category, pageOf(210, "Cover"));
  }
};

// Member order matters: parent is constructed before browser and destroyed after it, so the owner
// window outlives its child.
struct Browser {
  NoticeParent parent;
  C browser;
  explicit Browser(const CPageDlgViewInfo &view = CPageDlgViewInfo()) {
    // SetViewInfo only stores the info, so it has to come before Create for the window to start on
    // that folder.
    browser.SetViewInfo(view);
    // An ASSERT cannot be used in a constructor because it returns from the function, so this is
    // an EXPECT.
    EXPECT_TRUE(browser.Create(static_cast<UCWMessageLoop *>(nullptr), parent.hwnd));
    ShowWindow(browser, SW_SHOW);
  }
  const PAGETEMPLATEITEM *Item(int i) { return reinterpret_cast<const PAGETEMPLATEITEM *>(browser.List().GetItemParam(i)); }
  // Returns the first match, or -1 when no entry has the name. With two entries called Wide at 1
  // and 3 it gives 1.
  int Find(const char *name) {
    for (int i = 0; i < browser.List().GetItemCount(); ++i) {
      UCString s;
      PageTemplateColumnText(*Item(i), 0, s);
      if (s.Compare(name) == 0) return i;
    }
    return -1;
  }
  // Index -1 addresses all entries, so the first call clears the old selection and commands then
  // act on one entry. Pass a real index: -1 would select everything.
  void Focus(int i) {
    browser.List().SetItemState(-1, 0, LVIS_SELECTED);
    browser.List().SetItemState(i, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (int i = 0; i < browser.List().GetItemCount(); ++i) {
      UCString s;
      PageTemplateColumnText(*Item(i), 0, s);
      out.push_back(static_cast<const char *>(s));
    }
    return out;
  }
  RECT Rect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // Treats the rectangle as two points and converts them from screen to the browser's client
    // coordinates, which the splitter position is compared in.
    MapWindowPoints(nullptr, browser, reinterpret_cast<POINT *>(&r), 2);
    return r;
  }
};

TEST(PageTemplateBrowser, StartsOnTheRememberedFolderOrTheFirstRootAndGivesItsViewBack) {
  runIn([](HostApp &app) {
    Tree tree(app);
    {
      CPageDlgViewInfo vanished;
      vanished.CurrentFolderPath = UCFilePath("/nowhere/at/all");
      Browser b(vanished);
      EXPECT_GE(NoticeParent::notices, 1) << "the owner hears of the start";
      ASSERT_NE(b.browser.GetCurrentFolder(), nullptr);
      HTREEITEM first = b.browser.Tree().GetNextItem(nullptr, TVGN_ROOT);
      EXPECT_EQ(b.browser.Tree().GetSelectedItem(), first) << "the first root";
      ASSERT_TRUE(b.browser.SelectFolder(tree.root));
      // Templates first, by width; then the category.
      EXPECT_EQ(b.Names(), (std::vector<std::string>{"Narrow", "Wide", "Covers"}));
      EXPECT_LT(b.Rect(b.browser.Tree()).right, b.Rect(b.browser.List()).left) << "the template's own split";
    }
    CPageDlgViewInfo kept;
    kept.CurrentFolderPath = tree.category;
    UCFilePath cover;
    {
      Browser b(kept);
      ASSERT_TRUE(b.browser.GetCurrentFolder()->folderPath == tree.category);
      ASSERT_EQ(b.Names(), std::vector<std::string>{"Cover"});
      b.Focus(0);
      // The path is copied out because this browser, and the entry with it, is gone when the block
      // ends.
      cover = b.Item(0)->folderPath;
      // Moving the splitter off its starting place makes the later comparison show that the
      // position was restored and not merely the default.
      ASSERT_TRUE(b.browser.MoveSplitter(30));
      b.browser.GetViewInfo(kept);
      EXPECT_TRUE(kept.SelectedFolderPath == cover);
      // The separator lies in the middle of a four pixel gap: with the tree ending at 200 it is
      // 202, and the list starts at 204.
      EXPECT_EQ(kept.Separator, b.Rect(b.browser.Tree()).right + 2);
      EXPECT_EQ(kept.AddV3Path, 0);
    }
    Browser again(kept);
    EXPECT_TRUE(again.browser.GetCurrentFolder()->folderPath == tree.category);
    ASSERT_NE(again.browser.GetFocusedItem(), nullptr);
    EXPECT_TRUE(again.browser.GetFocusedItem()->folderPath == cover);
    EXPECT_EQ(again.Rect(again.browser.List()).left, kept.Separator + 2);
  });
}

TEST(PageTemplateBrowser, TheSplitterKeepsTwentyPixelsOnEachSide) {
  runIn([](HostApp &app) {
    Tree tree(app);
    Browser b;
    const RECT list = b.Rect(b.browser.List()), tree0 = b.Rect(b.browser.Tree());
    // For a list 300 wide this is 281, which would leave 19 and is refused; one less, 280, leaves
    // exactly 20 and is accepted.
    const int toNineteen = (list.right - list.left) - 19;
    EXPECT_FALSE(b.browser.MoveSplitter(toNineteen));
    EXPECT_EQ(b.Rect(b.browser.List()).left, list.left) << "refused whole";
    EXPECT_TRUE(b.browser.MoveSplitter(toNineteen - 1));
    EXPECT_EQ(b.Rect(b.browser.List()).right - b.Rect(b.browser.List()).left, 20);
    // Measured again here because the accepted move has just widened the tree.
    const int treeWidth = b.Rect(b.browser.Tree()).right - tree0.left;
    EXPECT_FALSE(b.browser.MoveSplitter(-(treeWidth - 19)));
    EXPECT_TRUE(b.browser.MoveSplitter(-(treeWidth - 20)));
  });
}

TEST(PageTemplateBrowser, CopyPasteCutDropAndDeleteThroughItsCommands) {
  runIn([](HostApp &app) {
    Tree tree(app);
    Browser b;
    ASSERT_TRUE(b.browser.SelectFolder(tree.root));
    // Tool bar states in the user's root: no parent, creating allowed, nothing to paste.
    EXPECT_FALSE(b.browser.GetCommandState(C::CMD_PARENT));
    EXPECT_TRUE(b.browser.GetCommandState(C::CMD_NEWFOLDER));
    EXPECT_FALSE(b.browser.GetCommandState(C::MENU_PASTE));
    EXPECT_FALSE(IsWindowEnabled(b.browser.ToolBar().FindDlgItem(C::CMD_PARENT)));

    b.Focus(b.Find("Wide"));
    EXPECT_TRUE(b.browser.GetCommandState(C::CMD_SETTINGS));
    EXPECT_FALSE(b.browser.GetCommandState(C::CMD_OPEN));
    b.browser.DoCommand(C::MENU_COPY);
    b.browser.DoCommand(C::MENU_PASTE);
    // The pasted copy keeps its name and stands at the end; sorted by width it would be next to
    // the first Wide.
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Narrow", "Wide", "Covers", "Wide"}));
    EXPECT_EQ(b.browser.GetClipboard().size(), 1u) << "a copy stays in the clipboard";

    // A cut shows cut, and pasted where it came from keeps the clipboard.
    b.Focus(b.Find("Narrow"));
    b.browser.DoCommand(C::MENU_CUT);
    EXPECT_TRUE(b.browser.List().GetItemState(b.Find("Narrow"), LVIS_CUT));
    b.browser.DoCommand(C::MENU_PASTE);
    EXPECT_EQ(b.browser.GetClipboard().size(), 1u);
    // Still four entries: pasting a cut into its own folder neither moves nor duplicates it.
    EXPECT_EQ(b.browser.List().GetItemCount(), 4);

    // Dropped onto the category's node: moved there, gone from here.
    b.Focus(b.Find("Narrow"));
    HTREEITEM node = b.browser.FindNode(tree.category, TVI_ROOT);
    ASSERT_NE(node, nullptr);
    // One target is given per drop: a tree node with index -1, or a null node with a list index.
    b.browser.DropOn(node, -1);
    EXPECT_EQ(b.Find("Narrow"), -1);
    // Dropped onto the category's entry in the list: the same.
    b.Focus(b.Find("Wide"));
    b.browser.DropOn(nullptr, b.Find("Covers"));
    ASSERT_TRUE(b.browser.SelectFolder(tree.category));
    // Selecting the folder lists it by width, 148, 182, 210, although Cover was there first. Only
    // one Wide arrives, since Find picked the first of the two.
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Narrow", "Wide", "Cover"}));
    EXPECT_TRUE(b.browser.GetCommandState(C::CMD_PARENT));

    // Delete asks; No keeps, Yes deletes the folder on disk.
    b.Focus(b.Find("Cover"));
    const UCFilePath doomed = b.Item(b.Find("Cover"))->folderPath;
    // Forgets boxes recorded earlier, so the count of one below belongs to this delete alone. The
    // answer is set before the command because the box opens inside it.
    winDriverClearMessageBoxes();
    winDriverAnswerMessageBox("", IDNO);
    b.browser.DoCommand(C::CMD_DELETE);
    EXPECT_TRUE(doomed.IsExistence());
    ASSERT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_NE(winDriverMessageBoxes()[0].text.find("Cover"), std::string::npos) << "names the one template";
    winDriverAnswerMessageBox("", IDYES);
    // No new Focus is needed: answering No left Cover selected.
    b.browser.DoCommand(C::CMD_DELETE);
    EXPECT_FALSE(doomed.IsExistence());
    EXPECT_EQ(b.Names(), (std::vector<std::string>{"Narrow", "Wide"}));
    EXPECT_NE(b.browser.GetFocusedItem(), nullptr) << "the last entry takes the focus";
  });
}

}  // namespace pagetemplatectrl_test
