/*
 * Lists real folders and compares names, flags and paths with what was put there. Files are made
 * through the native path while the search is given the program's path, so both directions of the
 * name conversion take part. The last test uses the static functions on a single record instead of
 * a listing.
 */
#include "common/file/ucfindfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "platform/ulw/ulerror.h"

namespace {

class UCFindFileTest : public ::testing::Test {
 protected:
  void Touch(const std::string &name) const { dir_.Touch(name); }

  UCTestFolder dir_;
};

struct Flags {
  int folder, hidden, readOnly;
  bool operator==(const Flags &o) const { return folder == o.folder && hidden == o.hidden && readOnly == o.readOnly; }
};

TEST_F(UCFindFileTest, AnEmptyFolderHoldsOnlyTheParentEntries) {
  UCFindFile find;
  ASSERT_EQ(1, find.First(dir_.PathOf()));
  UCString name;
  find.GetName(name);
  EXPECT_STREQ(".", name);
  EXPECT_EQ(1, find.IsParentFolder());
  EXPECT_EQ(1, find.IsFolder());
  ASSERT_EQ(1, find.Next());
  find.GetName(name);
  EXPECT_STREQ("..", name);
  EXPECT_EQ(1, find.IsParentFolder());
  EXPECT_EQ(0, find.Next());
  // Asking again after the end must keep answering 0.
  EXPECT_EQ(0, find.Next());
}

// A missing folder gives 2 (file not found) and a plain file gives 3 (path not found). After
// either failure no search is open, so Next answers 0.
TEST_F(UCFindFileTest, AFolderThatCannotBeListedRecordsTheError) {
  UCFindFile find;
  EXPECT_EQ(0, find.First(dir_.PathOf("missing")));
  EXPECT_EQ(2u, ulGetLastError());
  Touch("file");
  EXPECT_EQ(0, find.First(dir_.PathOf("file")));
  EXPECT_EQ(3u, ulGetLastError());
  EXPECT_EQ(0, find.Next());
}

TEST_F(UCFindFileTest, EntriesCarryTheirFlagsAndPaths) {
  Touch("plain.txt");
  Touch(".hidden");
  Touch("locked.txt");
  // Mode 0444 has no write bit for anyone, which is what the listing reports as read-only.
  chmod(dir_.Native("locked.txt").c_str(), 0444);
  std::filesystem::create_directory(dir_.Native("sub"));
  Touch("\xE8\xA1\xA8.txt");  // 表 in UTF-8 becomes 95 5C in the program's text
  Touch("\xF0\x9F\x98\x80");  // a name the program's text cannot hold is not offered

  // A map is used because the file system's order is not fixed; comparing it whole also catches
  // extra entries.
  std::map<std::string, Flags> seen;
  UCFindFile find;
  UCFilePath folder(dir_.Path().c_str());
  for (int more = find.First(folder); more; more = find.Next()) {
    if (find.IsParentFolder()) continue;
    UCString name;
    find.GetName(name);
    seen[name.GetStr()] = {find.IsFolder(), find.IsHidden(), find.IsReadOnly()};
    EXPECT_EQ(1, find.GetFilePath() == dir_.PathOf(name.GetStr()));
    EXPECT_EQ(1, find.GetParentFolderPath() == folder);
  }
  std::map<std::string, Flags> expected = {
      {"plain.txt", {0, 0, 0}}, {".hidden", {0, 1, 0}}, {"locked.txt", {0, 0, 1}},
      {"sub", {1, 0, 0}},       {"\x95\x5C.txt", {0, 0, 0}},
  };
  EXPECT_EQ(expected, seen);
}

// The copy still shows "." but cannot go on, while the original's search continues undisturbed.
TEST_F(UCFindFileTest, ACopyHasNoOpenSearch) {
  Touch("a");
  UCFindFile find;
  ASSERT_EQ(1, find.First(dir_.PathOf()));
  UCFindFile copy(find);
  UCString name;
  copy.GetName(name);
  EXPECT_STREQ(".", name);
  EXPECT_EQ(0, copy.Next());
  EXPECT_EQ(1, find.Next());
}

TEST_F(UCFindFileTest, OneEntryLookedUpWithoutListing) {
  Touch("big.bin");
  // 2^32 + 5 bytes splits into high 1 and low 5. resize_file only extends the length, so the test
  // need not write 4 GiB.
  std::filesystem::resize_file(dir_.Native("big.bin"), (uint64_t{1} << 32) + 5);
  tagFindInfo record;
  UCFindFile::SetupFileInfo(record, dir_.PathOf());
  EXPECT_STREQ(dir_.Path().c_str(), record.folder);
  std::strcpy(record.name, "big.bin");
  UCFindFile::GetFileInfo(record);
  EXPECT_EQ(1u, record.data.nFileSizeHigh);
  EXPECT_EQ(5u, record.data.nFileSizeLow);
  // GetFileInfo fills only the data; the flags are valid from here on.
  UCFindFile::SetFindInfos(record);
  EXPECT_EQ(0, record.isFolder);

  std::strcpy(record.name, "gone.bin");
  try {
    UCFindFile::GetFileInfo(record);
    FAIL();
  } catch (UCException &e) {
    EXPECT_EQ(2, e.GetErrorCode());
  }
}

}  // namespace
