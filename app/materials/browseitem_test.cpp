/*
 * Builds small trees of tones, materials and plain files through MaterialTree and checks what
 * CBrowseItem answers about them: kind, name, order, store, protection, children, size and shell
 * binding. Several tests hold a table of paths relative to the tree, make a fresh item for each
 * row and name the row with SCOPED_TRACE, so one failure does not hide the others. Listings go
 * through FindFirstChild and FindNextChild, whose children belong to the caller. Directory order
 * is not fixed, so a listing read from disk is sorted before it is compared, while the listings of
 * the virtual roots are compared in the order they arrive.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "core/tones/qvtone.h"

namespace browseitem_test {

// Walks a folder to its end and returns one name per child. The search position lives in the
// folder item, so both calls have to go to the same object. A child with a path gives its file
// name and not its display name, so a material would appear here under the name of its folder on
// disk.
std::vector<std::string> ChildNames(CBrowseItem &folder) {
  std::vector<std::string> names;
  for (CBrowseItem *child = folder.FindFirstChild(); child; child = folder.FindNextChild()) {
    // The caller owns the child. It is deleted at the end of the turn, before FindNextChild runs,
    // so the search must not depend on the child it handed out last.
    std::unique_ptr<CBrowseItem> owned(child);
    UCString name;
    // A virtual folder has no file name to show, so its kind stands in for one: kind 3 becomes
    // "virtual 3".
    if (child->IsVirtual()) name.Format("virtual %d", child->GetVirtualKind());
    else child->GetPath().GetFileName(name);
    names.push_back(name.GetStr());
  }
  return names;
}

// Each row resolves an item from its path alone. The rows pair near misses, such as the same icon
// file inside and outside a material store, to show which condition decides the kind.
TEST(BrowseItem, KindsAreResolvedFromTheDisk) {
  MaterialTree tree;
  // The same folder is made a tone folder and a material. The expected row is ITEMKIND_TONE_FOLDER
  // with the name "both", so the tone folder wins and the material's own name "Both" is ignored.
  tree.ToneFolder("User/Tone/both", 1, 0);
  tree.Material("User/Tone/both", MATERIAL_KIND_IMAGE, "Both", "pic.png");
  tree.Material("User/Material/m", MATERIAL_KIND_IMAGE, "Pic", "pic.png");
  tree.File("Settings/Material/icons/icon.jpg");
  tree.Folder("Settings/Material/plain");
  tree.File("User/Material/elsewhere/icon.jpg");
  // This folder has the same icon.jpg as Settings/Material/icons but lies outside the material
  // stores, so it stays ITEMKIND_OTHER.
  tree.Folder("outside/icons");
  tree.File("outside/icons/icon.jpg");
  tree.File("a/s.qst");
  // The upper-case extension shows that the page extension is matched without regard to case.
  tree.File("a/p.QPG");
  tree.Tone("a/t.tne", "Dots 30");
  // The extension alone does not make a tone: content that cannot be read as one leaves
  // ITEMKIND_OTHER, and the display name falls back to the file name.
  tree.File("a/broken.tne", "not a tone");
  tree.File("a/notes.txt");
  struct Case {
    const char *path;
    int32_t kind;
    const char *name;
  } cases[] = {
      {"User/Tone/both", ITEMKIND_TONE_FOLDER, "both"},
      {"User/Material/m", ITEMKIND_MATERIAL, "Pic"},
      {"Settings/Material/icons", ITEMKIND_ICON_FOLDER, "icons"},
      {"Settings/Material/plain", ITEMKIND_OTHER, "plain"},
      {"User/Material/elsewhere", ITEMKIND_ICON_FOLDER, "elsewhere"},
      {"outside/icons", ITEMKIND_OTHER, "icons"},
      {"a/s.qst", ITEMKIND_STORY, "s.qst"},
      {"a/p.QPG", ITEMKIND_PAGE, "p.QPG"},
      {"a/t.tne", ITEMKIND_TONE, "Dots 30"},
      {"a/broken.tne", ITEMKIND_OTHER, "broken.tne"},
      {"a/notes.txt", ITEMKIND_OTHER, "notes.txt"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.path);
    CBrowseItem item(tree.Path(k.path));
    EXPECT_EQ(item.GetItemKind(), k.kind);
    EXPECT_EQ(std::string(item.GetDisplayName().GetStr()), k.name);
  }
  // A store folder without its icon still counts as a folder for sorting, listing and the tree.
  CBrowseItem plain(tree.Path("Settings/Material/plain")), material(tree.Path("Settings/Material"));
  EXPECT_TRUE(plain.IsFolder());
  EXPECT_EQ(material.HasSubFolders(), 1);
  std::vector<std::string> listed = ChildNames(material);
  std::sort(listed.begin(), listed.end());
  // This test made just "icons" and "plain"; "balloon" and "frame" come with the tree itself.
  // Adding a folder to MaterialTree's factory materials therefore changes this expectation.
  EXPECT_EQ(listed, (std::vector<std::string>{"balloon", "frame", "icons", "plain"}));
}

// The names are chosen so that plain alphabetical order would fail: "Zeta" comes first because it
// is a real folder, although its name sorts last.
TEST(BrowseItem, CompareSortsRealFoldersFirstThenNamesThenVirtualFolders) {
  MaterialTree tree;
  tree.Folder("s/Zeta");
  // A material is a folder on disk but sorts among the files, and by its display name: "beta"
  // lands between "Alpha.txt" and "gamma.txt", where "mat" would have come last.
  tree.Material("s/mat", MATERIAL_KIND_IMAGE, "beta", "x.png");
  tree.File("s/Alpha.txt");
  tree.File("s/gamma.txt");
  std::vector<std::unique_ptr<CBrowseItem>> items;
  for (const char *p : {"s/gamma.txt", "s/mat", "s/Zeta", "s/Alpha.txt"})
    items.push_back(std::make_unique<CBrowseItem>(tree.Path(p)));
  // Both virtual folders get the same name "v", so the name cannot separate them and the expected
  // order 3, 7 has to come from the kind.
  for (int32_t kind : {VIRTUAL_TONE_FOUND, VIRTUAL_TONE_FAVORITES}) {
    items.push_back(std::make_unique<CBrowseItem>());
    items.back()->SetVirtual(kind, "v");
  }
  // std::sort needs a strict order, so Compare must give a negative number in one direction only
  // and must not be negative for equal items.
  std::sort(items.begin(), items.end(), [](auto &a, auto &b) { return a->Compare(*b) < 0; });
  std::vector<std::string> order;
  for (auto &i : items) order.push_back(i->IsVirtual() ? std::to_string(i->GetVirtualKind()) : i->GetDisplayName().GetStr());
  EXPECT_EQ(order, (std::vector<std::string>{"Zeta", "Alpha.txt", "beta", "gamma.txt", "3", "7"}));
}

// Store and protection are separate answers. The Tone2 rows show that a folder name has to match
// whole, since a test for the beginning "Tone" would put them into a tone store.
TEST(BrowseItem, StoresAndProtectionFollowWholeFolderNames) {
  MaterialTree tree;
  tree.Tone("Settings/Tone/f.tne", "Factory");
  tree.Tone("User/Tone/u.tne", "Mine");
  tree.Tone("Old/Tone/o.tne", "Old");
  tree.File("Settings/Material/m.txt");
  tree.File("User/Material/m.txt");
  tree.File("Settings/Tone2/x.txt");
  tree.File("User/Tone2/x.txt");
  tree.File("plain.txt");
  tree.File("readonly.txt");
  // Leaves the owner read permission and nothing else. The file lies in no store, so its
  // protection can come only from the missing write permission.
  std::filesystem::permissions(tree.Native("readonly.txt"), std::filesystem::perms::owner_read);
  // The lock belongs to the folder but also protects the tone inside it. The folder "open" below
  // carries the flag value 1, which does not lock.
  tree.ToneFolder("User/Tone/locked", 2, TONEFOLDER_LOCKED);
  tree.Tone("User/Tone/locked/l.tne", "Locked");
  tree.ToneFolder("User/Tone/open", 2, 1);
  tree.Tone("User/Tone/open/o.tne", "Open");
  tree.File("Program/part.txt");
  struct Case {
    const char *path;
    int store;
    // The store folders User/Tone and Old/Tone are themselves protected while the tones in them
    // are not, so a user can change the contents but not remove the store.
    int protectedItem;
  } cases[] = {
      {"Settings/Tone/f.tne", STOREKIND_FACTORY_TONE, 1},
      {"User/Tone/u.tne", STOREKIND_USER_TONE, 0},
      {"User/Tone", STOREKIND_USER_TONE, 1},
      {"Old/Tone/o.tne", STOREKIND_USER_TONE, 0},
      {"Old/Tone", STOREKIND_USER_TONE, 1},
      {"Settings/Material/m.txt", STOREKIND_FACTORY_MATERIAL, 1},
      {"User/Material/m.txt", STOREKIND_USER_MATERIAL, 0},
      {"Settings/Tone2/x.txt", STOREKIND_NONE, 1},  // inside the factory data, outside its tone store
      {"User/Tone2/x.txt", STOREKIND_NONE, 0},
      {"plain.txt", STOREKIND_NONE, 0},
      {"readonly.txt", STOREKIND_NONE, 1},
      {"User/Tone/locked/l.tne", STOREKIND_USER_TONE, 1},
      {"User/Tone/locked", STOREKIND_USER_TONE, 1},
      {"User/Tone/open/o.tne", STOREKIND_USER_TONE, 0},
      {"Program/part.txt", STOREKIND_NONE, 1},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.path);
    CBrowseItem item(tree.Path(k.path));
    EXPECT_EQ(item.GetStoreKind(), k.store);
    EXPECT_EQ(item.IsProtected(), k.protectedItem);
  }
  // One item is virtual and the other never gets a path. Both count as protected, which keeps
  // Rename and Delete away from items with no file behind them.
  CBrowseItem root, missing;
  root.SetVirtual(VIRTUAL_TONE_ROOT);
  EXPECT_EQ(root.IsProtected(), 1);
  EXPECT_EQ(missing.IsProtected(), 1);
  EXPECT_EQ(CBrowseItem(UCFilePath("/")).IsSystemItem(), 1);
}

TEST(BrowseItem, TheToneRootListsTheFormerFolderOnlyWhenAsked) {
  for (int show : {0, 1}) {
    SCOPED_TRACE(show);
    MaterialTree tree;
    // filesystem::remove takes away a directory only when it is empty, so this relies on the tree
    // starting with no user tones.
    std::filesystem::remove(tree.Native("User/Tone"));
    tree.Setting("Data\\MaterialPalette", "ShowV3Folder", show);
    CBrowseItem root;
    root.SetVirtual(VIRTUAL_TONE_ROOT);
    // The entries are file names, so the separate tone folders all read "Tone". With show at 1 the
    // full list is Tone, Tone, Tone, virtual 3, virtual 5, virtual 7; with 0 it has one Tone less.
    std::vector<std::string> expected{"Tone", "Tone"};
    if (show) expected.push_back("Tone");
    for (const char *v : {"virtual 3", "virtual 5", "virtual 7"}) expected.push_back(v);
    EXPECT_EQ(ChildNames(root), expected);
    // The user's tone folder is made when it is missing.
    EXPECT_TRUE(std::filesystem::is_directory(tree.Native("User/Tone")));
    EXPECT_EQ(root.HasSubFolders(), 1);
  }
  MaterialTree tree;
  // Without the factory material folder the root still lists its virtual folders, but these do not
  // count for HasSubFolders, which answers 0.
  std::filesystem::remove_all(tree.Native("Settings/Material"));
  CBrowseItem materials;
  materials.SetVirtual(VIRTUAL_MATERIAL_ROOT);
  EXPECT_EQ(ChildNames(materials), (std::vector<std::string>{"virtual 4", "virtual 6", "virtual 8"}));
  EXPECT_EQ(materials.HasSubFolders(), 0);
}

// HasSubFolders answers for folders a user can go into: a material, a file or a hidden folder does
// not count, so "a" and "b" give 0 and "c" gives 1 because of "sub".
TEST(BrowseItem, SubFoldersAreVisibleFoldersThatAreNoMaterials) {
  MaterialTree tree;
  tree.Material("a/m", MATERIAL_KIND_IMAGE, "M", "x.png");
  tree.File("a/file.txt");
  tree.Folder("b/.hidden");
  tree.Folder("c/sub");
  tree.Material("c/sub/m", MATERIAL_KIND_IMAGE, "M", "x.png");
  EXPECT_EQ(CBrowseItem(tree.Path("a")).HasSubFolders(), 0);
  EXPECT_EQ(CBrowseItem(tree.Path("b")).HasSubFolders(), 0);
  EXPECT_EQ(CBrowseItem(tree.Path("c")).HasSubFolders(), 1);
  EXPECT_EQ(CBrowseItem(tree.Path("c/sub/m")).HasSubFolders(), 0);
  CBrowseItem material(tree.Path("c/sub/m"));
  // A material is a folder on disk, yet it lists no children, so its files do not show up as
  // items.
  EXPECT_EQ(material.FindFirstChild(), nullptr);
  CBrowseItem b(tree.Path("b"));
  EXPECT_TRUE(ChildNames(b).empty());
}

// A size of 0 is not kept, so a file that is still being filled is asked again. Any other size
// stays until Invalidate: the file grows from 0 to 5 to 7 bytes, and the item answers 0, 5, 5 and
// then 7.
TEST(BrowseItem, AnEmptyFileIsAskedForItsSizeAgainAndAMaterialHasItsMainFilesSize) {
  MaterialTree tree;
  tree.File("f.txt", "");
  CBrowseItem item(tree.Path("f.txt"));
  // Starts at a value no file here has, so the next check proves that an empty file writes 0 into
  // it.
  uint64_t size = 99;
  EXPECT_EQ(item.GetFileSize(size), 1);
  EXPECT_EQ(size, 0u);
  tree.File("f.txt", "12345");
  EXPECT_EQ(item.GetFileSize(size), 1);
  EXPECT_EQ(size, 5u);
  tree.File("f.txt", "1234567");
  EXPECT_EQ(item.GetFileSize(size), 1);
  EXPECT_EQ(size, 5u);  // kept once known
  item.Invalidate();
  EXPECT_EQ(item.GetFileSize(size), 1);
  EXPECT_EQ(size, 7u);

  tree.Material("m", MATERIAL_KIND_OTHER, "M", "main.bin");
  tree.File("m/main.bin", "abc");
  // The material answers with the 3 bytes of main.bin, whereas the plain folder returns 0 and also
  // sets size to 0, clearing the 3 left from the call before.
  CBrowseItem material(tree.Path("m")), folder(tree.Path("")), missingMain;
  EXPECT_EQ(material.GetFileSize(size), 1);
  EXPECT_EQ(size, 3u);
  EXPECT_EQ(folder.GetFileSize(size), 0);
  EXPECT_EQ(size, 0u);
  UCTime time;
  EXPECT_EQ(material.GetFileTime(time), 1);
  missingMain.SetVirtual(VIRTUAL_TONE_HISTORY);
  EXPECT_EQ(missingMain.GetFileTime(time), 0);
}

TEST(BrowseItem, CopiesResolveAgainAndCompareByPathOrVirtualKind) {
  MaterialTree tree;
  tree.Tone("t.tne", "Dots");
  CBrowseItem tone(tree.Path("t.tne"));
  // Loads the tone before the copy is made, so the copy is taken from an item that has already
  // resolved everything.
  ASSERT_NE(tone.GetTone(), nullptr);
  CBrowseItem copy(tone);
  EXPECT_TRUE(copy.IsSame(tone));
  EXPECT_TRUE(copy.GetPath() == tone.GetPath());
  EXPECT_EQ(copy.GetItemKind(), ITEMKIND_TONE);
  // The copy loads a tone object of its own. Sharing the pointer would tie the copy to the
  // lifetime of the first item.
  EXPECT_NE(copy.GetTone(), tone.GetTone());
  CBrowseItem a, b;
  a.SetVirtual(VIRTUAL_TONE_HISTORY);
  b.SetVirtual(VIRTUAL_TONE_HISTORY);
  EXPECT_TRUE(a.IsSame(b));
  EXPECT_FALSE(a.IsSame(tone));
  EXPECT_EQ(CBrowseItem().SetPath(tree.Path("missing")), 0);
}

TEST(BrowseItem, PathsAreBoundThroughTheShellWhichTellsShortcutsTypesAndChildren) {
  MaterialTree tree;
  tree.File("a/pic.jpg", "jpeg");
  tree.File("a/odd.xyz", "abc");
  tree.File("a/old.lnk");
  tree.Folder("a/sub");
  tree.File("a/.hidden");
  // A link to a folder is a shortcut and a folder at once, which is why the table holds the two
  // answers in separate fields.
  std::filesystem::create_symlink(tree.Native("a/sub"), tree.Native("a/to-sub"));
  struct Case {
    const char *path;
    int shortcut, folder;
    const char *type;
  } cases[] = {
      {"a/pic.jpg", 0, 0, "JPEG Image"}, {"a/odd.xyz", 0, 0, "XYZ File"},      {"a/old.lnk", 1, 0, "Shortcut"},
      {"a/sub", 0, 1, "File Folder"},    {"a/to-sub", 1, 1, "File Folder"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.path);
    CBrowseItem item(tree.Path(c.path));
    EXPECT_TRUE(item.IsShellItem());
    EXPECT_EQ(item.IsShortcut(), c.shortcut);
    EXPECT_EQ(item.IsFolder(), c.folder);
    EXPECT_FALSE(item.IsShared());
    EXPECT_EQ(item.GetTypeName(), c.type);
    UCFilePath path;
    ASSERT_TRUE(item.GetFilePath(path));
    EXPECT_TRUE(path == tree.Path(c.path));
  }
  // Children come from the shell bound to the folder's own shell folder, without hidden entries; a copy
  // keeps the binding and outlives the folder it came from.
  std::unique_ptr<CBrowseItem> kept;
  {
    // The folder lives in this inner block so that it is gone before the kept copy is used below.
    CBrowseItem folder(tree.Path("a"));
    std::vector<std::string> names;
    for (CBrowseItem *child = folder.FindFirstChild(); child; child = folder.FindNextChild()) {
      std::unique_ptr<CBrowseItem> owned(child);
      EXPECT_TRUE(child->IsShellItem());
      names.push_back(child->GetDisplayName().GetStr());
      // The child is deleted at the end of this turn, so keeping the pointer would leave it
      // dangling; the copy has to stand on its own.
      if (names.back() == "pic.jpg") kept = std::make_unique<CBrowseItem>(*child);
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"odd.xyz", "old.lnk", "pic.jpg", "sub", "to-sub"}));
  }
  ASSERT_TRUE(kept);
  EXPECT_TRUE(kept->IsShellItem());
  UCFindData data{};
  ASSERT_TRUE(kept->GetFindData(data));
  // The four bytes are the text "jpeg" written above. nFileSizeLow holds the lower 32 bits of the
  // size, enough for this file.
  EXPECT_EQ(data.nFileSizeLow, 4u);
  uint64_t size = 0;
  EXPECT_TRUE(kept->GetFileSize(size));
  EXPECT_EQ(size, 4u);
  // The root has no parent in the namespace and stays bound by its path.
  CBrowseItem root(UCFilePath("/"));
  EXPECT_FALSE(root.IsShellItem());
  EXPECT_TRUE(root.IsFolder());
}

}  // namespace browseitem_test
