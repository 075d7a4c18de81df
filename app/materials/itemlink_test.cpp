#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/itemlink.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/tones/qvtone.h"

namespace itemlink_test {

std::vector<std::string> Names(const CItemLink &list) {
  std::vector<std::string> out;
  for (int i = 0; i < list.GetCount(); ++i) {
    UCString name;
    list.GetAt(i)->GetPath().GetFileName(name);
    out.push_back(name.GetStr());
  }
  return out;
}

int Stored(const MaterialTree &tree, const char *label) {
  UCRegKey key;
  int32_t value = -1;
  if (key.Open(tree.folders.preferenceRoot, "Data\\ItemLink", UCRegKey::kRead)) key.GetValue(value, label);
  return value;
}

TEST(ItemLink, TheUserListIsWrittenToItsSettingsFileAndReadBack) {
  MaterialTree tree;
  tree.Material("User/Material/one", MATERIAL_KIND_IMAGE, "One", "a.png");
  tree.Material("User/Material/two", MATERIAL_KIND_IMAGE, "Two", "a.png");
  {
    CItemLink list(ITEMLINK_MATERIAL_USER, 0);
    for (const char *p : {"User/Material/one", "User/Material/two"}) {
      CBrowseItem item(tree.Path(p));
      EXPECT_EQ(list.Append(&item, 0), 1);
    }
    CBrowseItem again(tree.Path("User/Material/one"));
    EXPECT_EQ(list.Append(&again, 0), 0);
  }
  ASSERT_TRUE(std::filesystem::exists(tree.Native("User/link.pff")));
  CItemLink read(ITEMLINK_MATERIAL_USER, 1);
  EXPECT_EQ(Names(read), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(read.IsModified(), 0);

  // A garbage settings file gives an empty list.
  tree.File("User/link.pff", std::string("\xFF\x00\x13garbage\x01\x02", 12));
  CItemLink garbage(ITEMLINK_MATERIAL_USER, 1);
  EXPECT_EQ(garbage.GetCount(), 0);
}

TEST(ItemLink, AMovedUserDataFolderIsFoundAgainThroughTheRelativePaths) {
  MaterialTree tree;
  tree.Material("User/Material/one", MATERIAL_KIND_IMAGE, "One", "a.png");
  {
    CItemLink list(ITEMLINK_MATERIAL_USER, 0);
    CBrowseItem item(tree.Path("User/Material/one"));
    list.Append(&item, 0);
  }
  std::filesystem::rename(tree.Native("User"), tree.Native("Moved"));
  tree.folders.userDataRoot = tree.Path("Moved");
  tree.folders.userMaterial = tree.Path("Moved/Material");
  tree.folders.userTone = tree.Path("Moved/Tone");
  tree.folders.toneRecord = tree.Path("Moved/ToneRecord");
  tree.Apply();
  CItemLink read(ITEMLINK_MATERIAL_USER, 1);
  ASSERT_EQ(read.GetCount(), 1);
  EXPECT_TRUE(read.GetAt(0)->GetPath() == tree.Path("Moved/Material/one"));
}

TEST(ItemLink, AGapInTheStoredEntriesEndsTheListAndSavingRenumbers) {
  MaterialTree tree;
  for (const char *f : {"a.tne", "b.tne", "c.tne"}) tree.Tone(std::string("User/Tone/") + f, f);
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(tree.folders.preferenceRoot, "Data\\ItemLink", UCRegKey::kWrite));
    key.SetValue(int32_t(3), "ToneFavoriteItemCount");
    key.SetValue(tree.Path("User/Tone/a.tne"), "ToneFavoriteItemPath1");
    key.SetValue(tree.Path("User/Tone/c.tne"), "ToneFavoriteItemPath3");
  }
  {
    CItemLink list(ITEMLINK_TONE_FAVORITE, 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"a.tne"}));
    EXPECT_EQ(list.IsModified(), 1);
  }
  EXPECT_EQ(Stored(tree, "ToneFavoriteItemCount"), 1);

  // An entry whose file went is skipped without using its number.
  {
    CItemLink list(ITEMLINK_TONE_FAVORITE, 1);
    for (const char *f : {"b.tne", "c.tne"}) {
      CBrowseItem item(tree.Path(std::string("User/Tone/") + f));
      list.Append(&item, 0);
    }
    std::filesystem::remove(tree.Native("User/Tone/b.tne"));
  }
  CItemLink read(ITEMLINK_TONE_FAVORITE, 1);
  EXPECT_EQ(Names(read), (std::vector<std::string>{"a.tne", "c.tne"}));
  EXPECT_EQ(Stored(tree, "ToneFavoriteItemCount"), 2);
}

TEST(ItemLink, TheToneHistoryKeepsNumberedCopiesOfItsTones) {
  MaterialTree tree;
  tree.Tone("User/Tone/dots.tne", "Dots");
  CItemLink history(ITEMLINK_TONE_RECORD, 0);
  CBrowseItem dots(tree.Path("User/Tone/dots.tne"));
  ASSERT_EQ(history.Append(&dots, 1), 1);
  CBrowseItem again(tree.Path("User/Tone/dots.tne"));
  QVTone copy(*again.GetTone());
  ASSERT_EQ(history.AddTone(copy), 1);
  EXPECT_EQ(Names(history), (std::vector<std::string>{"tzw0001.tne", "tzw0002.tne"}));
  EXPECT_EQ(std::string(history.GetAt(0)->GetDisplayName().GetStr()), "Dots");

  // One more than the end of the first unbroken run of numbers in use.
  std::filesystem::remove(tree.Native("User/ToneRecord/tzw0002.tne"));
  tree.Tone("User/ToneRecord/tzw0003.tne", "Three");
  ASSERT_EQ(history.AddTone(copy), 1);
  EXPECT_EQ(Names(history).back(), "tzw0002.tne");
}

TEST(ItemLink, RemovingDeletesOnlyTheHistorysOwnCopies) {
  MaterialTree tree;
  tree.Tone("User/ToneRecord/tzw0001.tne", "Own");
  tree.Tone("User/ToneRecord2/tzw0001.tne", "Beside");
  CItemLink history(ITEMLINK_TONE_RECORD, 0);
  for (const char *p : {"User/ToneRecord/tzw0001.tne", "User/ToneRecord2/tzw0001.tne"}) {
    CBrowseItem item(tree.Path(p));
    history.Append(&item, 0);
  }
  EXPECT_EQ(history.RemoveAt(1, 1), nullptr);
  EXPECT_EQ(history.RemoveAt(0, 1), nullptr);
  EXPECT_EQ(history.GetCount(), 0);
  EXPECT_FALSE(std::filesystem::exists(tree.Native("User/ToneRecord/tzw0001.tne")));
  EXPECT_TRUE(std::filesystem::exists(tree.Native("User/ToneRecord2/tzw0001.tne")));
}

TEST(ItemLink, RenamingAFolderRebindsItselfAndWhatLiesBelowIt) {
  MaterialTree tree;
  for (const char *p : {"A/x.tne", "AB/y.tne", "New/x.tne", "New/sub/z.tne", "A/sub/z.tne"}) tree.Tone(p, p);
  CItemLink list(ITEMLINK_TONE_FAVORITE, 0);
  for (const char *p : {"A/x.tne", "AB/y.tne", "A/sub/z.tne", "A"}) {
    CBrowseItem item(tree.Path(p));
    ASSERT_EQ(list.Append(&item, 0), 1) << p;
  }
  tree.Folder("New");
  list.RenameFolder(tree.Path("A"), tree.Path("New"));
  std::vector<std::string> paths;
  for (int i = 0; i < list.GetCount(); ++i) paths.push_back(list.GetAt(i)->GetPath().operator const char *());
  EXPECT_EQ(paths, (std::vector<std::string>{tree.Native("New/x.tne"), tree.Native("AB/y.tne"),
                                             tree.Native("New/sub/z.tne"), tree.Native("New")}));
  EXPECT_EQ(list.IsModified(), 1);
}

TEST(ItemLink, MovingClearingAndDroppingMissingEntries) {
  MaterialTree tree;
  for (const char *p : {"a.tne", "b.tne", "c.tne"}) tree.Tone(p, p);
  CItemLink list(ITEMLINK_TONE_FIND, 0);
  for (const char *p : {"a.tne", "b.tne", "c.tne"}) {
    CBrowseItem item(tree.Path(p));
    list.Append(&item, 0);
  }
  EXPECT_EQ(list.Move(0, 2), 0);
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.tne", "c.tne", "a.tne"}));
  EXPECT_EQ(list.Move(1, 3), 1);
  EXPECT_EQ(list.IsModified(), 0);  // a move saves at once
  std::filesystem::remove(tree.Native("c.tne"));
  list.RemoveMissing();
  EXPECT_EQ(Names(list), (std::vector<std::string>{"b.tne", "a.tne"}));
  EXPECT_EQ(list.IsModified(), 1);
  list.Clear();
  EXPECT_EQ(Stored(tree, "ToneFindItemCount"), 0);
}

TEST(ItemLink, CollectingUserMaterialsEndsAtALinkLoop) {
  MaterialTree tree;
  tree.Material("User/Material/a", MATERIAL_KIND_IMAGE, "A", "x.png");
  tree.Material("User/Material/deep/b", MATERIAL_KIND_IMAGE, "B", "x.png");
  std::filesystem::create_directory_symlink(tree.Native("User/Material"), tree.Native("User/Material/deep/loop"));
  tree.Material("Elsewhere/c", MATERIAL_KIND_IMAGE, "C", "x.png");
  CItemLink list(ITEMLINK_MATERIAL_USER, 0);
  list.CollectMaterials(tree.Path("User/Material"));
  std::vector<std::string> names = Names(list);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b"}));
  CItemLink other(ITEMLINK_MATERIAL_USER, 0);
  other.CollectMaterials(tree.Path("Elsewhere"));
  EXPECT_EQ(other.GetCount(), 0);
}

}  // namespace itemlink_test
