#include "app/controls/explorertree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/controls/testsupport/reflectingparent.h"

namespace {

namespace fs = std::filesystem;

class ExplorerTree : public ::testing::Test {
 protected:
  void SetUp() override {
    char temp[] = "/tmp/qvtreeXXXXXX";
    ASSERT_TRUE(mkdtemp(temp));
    root = temp;
    ASSERT_TRUE(tree.Create(parent.hwnd, 0, 0, 300, 300, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, 0, 7));
  }
  void TearDown() override {
    DestroyWindow(tree);
    fs::remove_all(root);
  }
  std::string names(HTREEITEM parentItem) const {
    std::string s;
    for (HTREEITEM c = tree.GetChildItem(parentItem); c; c = tree.GetNextSiblingItem(c)) {
      char text[64] = {};
      TVITEMA it{};
      it.mask = TVIF_TEXT;
      it.hItem = c;
      it.pszText = text;
      it.cchTextMax = sizeof text;
      tree.GetItem(it);
      s += std::string(text) + " ";
    }
    return s;
  }
  HTREEITEM rootItem() const { return tree.GetNextItem(nullptr, TVGN_ROOT); }
  QvReflectingParent parent;
  UCWExplorerTreeView tree;
  fs::path root;
};

TEST_F(ExplorerTree, LooksLikeTheShellAndAddsOnlyExistingRoots) {
  EXPECT_EQ(SendMessageA(tree, TVM_GETBKCOLOR, 0, 0), 0x00FFFFFF);
  EXPECT_TRUE(SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0));
  EXPECT_EQ(tree.AddRoot(UCFilePath((root / "missing").c_str()), "x"), 0);
  EXPECT_EQ(tree.AddRoot(UCFilePath(root.c_str()), "Materials"), 1);
  EXPECT_EQ(names(TVI_ROOT), "Materials ");
  UCFilePath *data = tree.GetItemData(rootItem());
  ASSERT_TRUE(data);
  EXPECT_TRUE(*data == UCFilePath(root.c_str()));
  UCFilePath chosen;
  EXPECT_EQ(tree.GetSelectedPath(chosen), 0);
  tree.SelectItem(rootItem());
  EXPECT_EQ(tree.GetSelectedPath(chosen), 1);
  EXPECT_TRUE(chosen == UCFilePath(root.c_str()));
}

TEST_F(ExplorerTree, ARootGetsItsButtonWhenASubfolderAppearsAndRefreshes) {
  ASSERT_EQ(tree.AddRoot(UCFilePath(root.c_str()), nullptr), 1);
  EXPECT_EQ(tree.GetChildCount(rootItem()), 0);
  fs::create_directory(root / "pages");
  tree.Refresh(TVI_ROOT);
  EXPECT_EQ(tree.GetChildCount(rootItem()), 1);
  EXPECT_EQ(names(rootItem()), "pages ");
  // Deeper levels are read too, even never opened.
  fs::create_directories(root / "pages" / "deep");
  tree.Refresh(TVI_ROOT);
  HTREEITEM pages = tree.GetChildItem(rootItem());
  EXPECT_EQ(names(pages), "deep ");
  EXPECT_EQ(tree.GetChildCount(pages), 1);
}

TEST_F(ExplorerTree, AVanishedFolderLeavesWithItsPath) {
  fs::create_directories(root / "gone" / "inner");
  fs::create_directory(root / "kept");
  ASSERT_EQ(tree.AddRoot(UCFilePath(root.c_str()), nullptr), 1);
  ASSERT_EQ(tree.ExpandPath(UCFilePath(root.c_str())), 1);
  EXPECT_EQ(names(rootItem()), "gone kept ");
  ASSERT_EQ(tree.ExpandPath(UCFilePath((root / "gone").c_str())), 1);
  HTREEITEM inner = tree.FindItem(UCFilePath((root / "gone" / "inner").c_str()), TVI_ROOT, 1);
  ASSERT_TRUE(inner);
  EXPECT_FALSE(tree.FindItem(UCFilePath((root / "gone" / "inner").c_str()), TVI_ROOT, 0));
  fs::remove_all(root / "gone");
  tree.Refresh(TVI_ROOT);
  EXPECT_EQ(names(rootItem()), "kept ");
  EXPECT_FALSE(tree.GetItemData(inner));
  EXPECT_FALSE(tree.FindItem(UCFilePath((root / "gone").c_str()), TVI_ROOT, 1));
  EXPECT_EQ(tree.ExpandPath(UCFilePath((root / "gone").c_str())), 0);
}

TEST_F(ExplorerTree, ASecondExpandReadsNothing) {
  fs::create_directory(root / "one");
  ASSERT_EQ(tree.AddRoot(UCFilePath(root.c_str()), nullptr), 1);
  ASSERT_TRUE(tree.Expand(rootItem(), TVE_EXPAND));
  EXPECT_EQ(names(rootItem()), "one ");
  tree.Expand(rootItem(), TVE_COLLAPSE);
  fs::create_directory(root / "two");
  // Opened again by the user's click on its button.
  RECT r{};
  HTREEITEM item = rootItem();
  std::memcpy(&r, &item, sizeof item);
  SendMessageA(tree, TVM_GETITEMRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  bool clicked = false;
  for (int x = 0; x < 30; ++x) {
    TVHITTESTINFO hit{{x, (r.top + r.bottom) / 2}, 0, nullptr};
    SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    if (hit.flags != TVHT_ONITEMBUTTON) continue;
    SendMessageA(tree, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(hit.pt.y)));
    clicked = true;
    break;
  }
  EXPECT_TRUE(clicked);
  TVITEMA it{};
  it.mask = TVIF_STATE;
  it.hItem = rootItem();
  it.stateMask = TVIS_EXPANDED;
  tree.GetItem(it);
  EXPECT_TRUE(it.state & TVIS_EXPANDED);
  EXPECT_EQ(names(rootItem()), "one ");
  tree.Expand(rootItem(), TVE_COLLAPSE);
  tree.Expand(rootItem(), TVE_EXPAND);
  EXPECT_EQ(names(rootItem()), "one ");
}

TEST_F(ExplorerTree, HiddenFoldersStayOutAndSiblingsSortByBytes) {
  for (const char *name : {"b", "B", "a", ".hidden"}) fs::create_directory(root / name);
  std::FILE *f = std::fopen((root / "file").c_str(), "w");
  std::fclose(f);
  ASSERT_EQ(tree.AddRoot(UCFilePath(root.c_str()), nullptr), 1);
  ASSERT_EQ(tree.ExpandPath(UCFilePath(root.c_str())), 1);
  EXPECT_EQ(names(rootItem()), "B a b ");
  fs::remove(root / "B");
  fs::remove(root / "a");
  fs::remove(root / "b");
  tree.Refresh(TVI_ROOT);
  EXPECT_EQ(names(rootItem()), "");
  EXPECT_EQ(tree.GetChildCount(rootItem()), 0);  // the hidden folder gives no button
}

}  // namespace
