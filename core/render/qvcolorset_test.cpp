/*
 * Tests palettes and collections, the latter against real files in a test folder. The helpers make
 * small named sets, write them as numbered files and list either file names or set names, so a
 * test can compare folder and collection around a Load or Save. Each test first creates a
 * QVTestMain. Damaged input is expected to leave the object that reads it unchanged.
 */
#include "core/render/qvcolorset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "common/archive/ucarchivemem.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvformerror.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace fs = std::filesystem;

namespace {

// The caller owns the result. The default colours are cleared first, so the set holds just first
// and first + 1.
QVColorSet *NamedSet(const char *name, uint32_t first) {
  auto *set = new QVColorSet;
  set->SetVariantName(name);
  set->Cleanup();
  set->AddItem(first);
  set->AddItem(first + 1);
  return set;
}

// Writes sets named "1".."n" as 001.qls ... into the folder.
void WriteSets(const std::string &folder, int n) {
  for (int i = 1; i <= n; ++i) {
    std::unique_ptr<QVColorSet> set(NamedSet(std::to_string(i).c_str(), uint32_t(i)));
    char name[16];
    // Three digits, as Save numbers its files: 7 gives /007.qls.
    std::snprintf(name, sizeof name, "/%03d.qls", i);
    UCFilePath path((folder + name).c_str());
    ASSERT_TRUE(set->OnSaveDocument(&path));
  }
}

UCFilePath PathOf(const UCTestFolder &folder) { return UCFilePath(folder.Path().c_str()); }

// A folder of n sets, loaded into the collection.
void LoadWritten(const UCTestFolder &folder, int n, QVColorSets &sets) {
  WriteSets(folder.Path(), n);
  ASSERT_TRUE(sets.Load(PathOf(folder)));
  // Load stops at 128, so 200 files give 128 sets and 5 files give 5.
  ASSERT_EQ(sets.GetCount(), std::min(n, 128));
  EXPECT_EQ(sets.GetCurrentIndex(), 0);
}

std::set<std::string> Files(const std::string &folder) {
  std::set<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// Returned as a sorted set, so the order in which the folder is searched does not matter to a
// comparison.
std::set<std::string> Names(const QVColorSets &sets) {
  std::set<std::string> names;
  for (int i = 0; i < sets.GetCount(); ++i) names.insert(sets.GetAt(i)->GetVariantName().GetStr());
  return names;
}

QVBytes Stored(QVColorSet &set) {
  auto ar = qvStoringArchive();
  set.Serialize(*ar);
  return qvStoredBytes(*ar);
}

}  // namespace

TEST(QVColorSet, NewSetsHoldTheDefaultColours) {
  QVTestMain main;
  QVColorSet set;
  ASSERT_EQ(set.GetItemCount(), 128);
  EXPECT_EQ(set.GetItem(0)->GetColor(), 0xFF000000u);
  EXPECT_EQ(set.GetItem(1)->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(set.GetItem(2)->GetColor(), 0x00000000u);
  EXPECT_EQ(set.GetItem(127)->GetColor(), 0xFF5E7CB2u);
  EXPECT_EQ(set.GetItem(128), nullptr);
  EXPECT_EQ(QVColorItem().GetColor(), 0x00FFFFFFu);
  set.InsertItem(0, 5u);
  // 129 is the count after the first insertion, so this appends.
  set.InsertItem(129, 6u);
  set.InsertItem(131, 7u);  // outside: ignored
  // Takes out black, the old first colour, which lies behind the inserted 5 by now; white moves to
  // index 1.
  set.RemoveItem(1);
  EXPECT_EQ(set.GetItemCount(), 129);
  EXPECT_EQ(set.GetItem(0)->GetColor(), 5u);
  EXPECT_EQ(set.GetItem(1)->GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(set.GetItem(128)->GetColor(), 6u);
}

TEST(QVColorSet, FilesRoundTripAndDamagedOnesAreRefused) {
  QVTestMain main;
  std::unique_ptr<QVColorSet> set(NamedSet("Skin", 0xFF102030));
  const QVBytes bytes = Stored(*set);
  QVColorSet back;
  back.Serialize(*qvLoadingArchive(bytes));
  EXPECT_EQ(back.GetVariantName(), "Skin");
  ASSERT_EQ(back.GetItemCount(), 2);
  EXPECT_EQ(back.GetItem(1)->GetColor(), 0xFF102031u);
  EXPECT_EQ(Stored(back), bytes);

  // An empty set writes no item section.
  QVColorSet empty;
  empty.SetVariantName("Skin");
  empty.Cleanup();
  const QVBytes none = Stored(empty);
  back.Serialize(*qvLoadingArchive(none));
  EXPECT_EQ(back.GetItemCount(), 0);

  const size_t countAt = none.size() - 4;  // the count is the last value of an empty set
  // Both streams carry the same name and so agree in length up to the count; the offset found in
  // the empty one fits the full one.
  ASSERT_EQ(bytes[countAt], 2);
  QVBytes huge = bytes;
  // Gives the count 0x0FFFFFFF: 268435455 items of 8 bytes need 2147483640 bytes, far more than
  // the section has.
  huge[countAt] = 0xFF;
  huge[countAt + 1] = 0xFF;
  huge[countAt + 2] = 0xFF;
  huge[countAt + 3] = 0x0F;
  // Both the count and the item section's length far beyond the file's few bytes.
  QVBytes declared = bytes;
  // The count 0x0FFFFFF0 needs 0x7FFFFF80 bytes and the section claims 0x7FFFFFF0, so the claimed
  // length would satisfy the size check in Read. Reading then has to fail when the bytes run out.
  const unsigned char claims[8] = {0xF0, 0xFF, 0xFF, 0x0F, 0xF0, 0xFF, 0xFF, 0x7F};
  std::copy(claims, claims + 8, declared.begin() + static_cast<std::ptrdiff_t>(countAt));
  QVBytes wrongType = bytes;
  wrongType[0] ^= 1;
  // The first is cut three bytes short, inside the last item.
  for (const QVBytes &bad : {QVBytes(bytes.begin(), bytes.end() - 3), huge, declared, wrongType}) {
    QVColorSet kept;
    EXPECT_EQ(ucErrorOf([&] { kept.Serialize(*qvLoadingArchive(bad)); }), UC_ERR_FILE_FORMAT);
    // Still the 128 default colours: nothing of the bad input was taken over.
    EXPECT_EQ(kept.GetItemCount(), 128);
  }
}

TEST(QVColorSets, SavingReplacesTheLoadedFilesOnly) {
  QVTestMain main;
  UCTestFolder folder;
  QVColorSets sets;
  LoadWritten(folder, 5, sets);
  // The highest index goes first, so removing it does not move the other.
  sets.RemoveAt(4);
  sets.RemoveAt(3);
  ASSERT_TRUE(sets.Save(PathOf(folder)));
  // The files of the two removed sets are gone too, because Save replaces all five that were
  // loaded.
  EXPECT_EQ(Files(folder.Path()), (std::set<std::string>{"001.qls", "002.qls", "003.qls"}));
  QVColorSets again;
  ASSERT_TRUE(again.Load(PathOf(folder)));
  EXPECT_EQ(Names(again), Names(sets));
}

TEST(QVColorSets, AtMost128AreLoadedAndTheOthersSurviveASave) {
  QVTestMain main;
  UCTestFolder folder;
  QVColorSets sets;
  LoadWritten(folder, 200, sets);
  // 72 files are unknown to the collection. The 128 new ones have to fit around them without
  // overwriting any.
  ASSERT_TRUE(sets.Save(PathOf(folder)));
  EXPECT_EQ(Files(folder.Path()).size(), 200u);
  // Every set that was not loaded is still there, and every loaded one once.
  std::set<std::string> all;
  for (const auto &e : fs::directory_iterator(folder.Path())) {
    QVColorSet set;
    UCFilePath path(e.path().c_str());
    ASSERT_TRUE(set.OnOpenDocument(path));
    // insert reports false for a name already seen, so a set stored twice fails here.
    EXPECT_TRUE(all.insert(set.GetVariantName().GetStr()).second);
  }
  EXPECT_EQ(all.size(), 200u);
}

TEST(QVColorSets, AFailedRenameLeavesEveryOldFile) {
  QVTestMain main;
  UCTestFolder folder;
  QVColorSets sets;
  LoadWritten(folder, 4, sets);
  // A folder that is not empty cannot be renamed over.
  fs::create_directory(folder.Native("003.ql0"));
  // Save parks 003.qls under just this name, so its rename fails while other files may already be
  // parked and have to come back.
  std::ofstream(folder.Native("003.ql0/keep")).put('x');
  const auto before = Files(folder.Path());
  sets.PushBack(NamedSet("new", 9));
  EXPECT_FALSE(sets.Save(PathOf(folder)));
  EXPECT_EQ(Files(folder.Path()), before);
  fs::remove_all(folder.Native("003.ql0"));
  QVColorSets again;
  ASSERT_TRUE(again.Load(PathOf(folder)));
  // The fifth set existed only in memory, and the failed save left no file of it.
  EXPECT_EQ(again.GetCount(), 4);
}

TEST(QVColorSets, ADamagedFileInTheFolderKeepsTheCollection) {
  QVTestMain main;
  UCTestFolder folder;
  WriteSets(folder.Path(), 2);
  QVColorSets sets;
  sets.PushBack(NamedSet("mine", 1));
  sets.SetCurrentIndex(0);
  // Two good files lie beside this one, and they must not replace the collection either.
  std::ofstream(folder.Native("003.qls")) << "not a set";
  EXPECT_FALSE(sets.Load(PathOf(folder)));
  EXPECT_EQ(Names(sets), (std::set<std::string>{"mine"}));
  EXPECT_EQ(sets.GetCurrentIndex(), 0);
  // In a subfolder it only ends that subfolder.
  fs::create_directory(folder.Native("sub"));
  fs::rename(folder.Native("003.qls"), folder.Native("sub/003.qls"));
  EXPECT_TRUE(sets.Load(PathOf(folder)));
  // The two sets of the top folder replace "mine"; the bad file in the subfolder adds nothing.
  EXPECT_EQ(sets.GetCount(), 2);
  // Load refuses a path that is not a folder before it reads anything.
  EXPECT_FALSE(sets.Load(UCFilePath(folder.Native("none").c_str())));
  EXPECT_EQ(sets.GetCount(), 2);
}
