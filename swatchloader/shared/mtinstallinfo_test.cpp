/*
 * Checks install records against real files: each test sets up an MTDataHome and compares what
 * MTInstallInfo lists with what lies in home.Records(). Some tests load with a second object or
 * call Load again, so that the result comes from disc and not from what Add left in memory. Others
 * damage or remove files by hand, or make a file operation fail, to show which record survives.
 */
#include "swatchloader/shared/mtinstallinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "swatchloader/shared/mtmaterialinfo.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"

namespace fs = std::filesystem;

namespace {

// Only the id and the title are set, as Add and WriteRecord read no other field of the
// description.
struct Pack {
  MATERIALINFO info;
  Pack(const char *id, const char *title) {
    info.uniqueId = id;
    info.title = title;
  }
};

// Sorted because directory_iterator gives no fixed order. It lists every entry, so a leftover
// temporary file would make a comparison fail.
std::vector<std::string> Files(const std::string &folder) {
  std::vector<std::string> out;
  for (const auto &e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

void Items(MTFilePathArray &items, std::initializer_list<const char *> paths) {
  for (const char *p : paths) items.Append(UCFilePath(p));
}

// Load itself makes the folder, through GetFolder, so even listing the records writes to disc on
// first use.
TEST(InstallRecords, AnEmptyFolderIsMadeOnFirstUseAndListsNothing) {
  MTDataHome home;
  MTInstallInfo records;
  records.Load();
  EXPECT_EQ(records.GetCount(), 0);
  EXPECT_TRUE(fs::is_directory(home.Records()));
}

TEST(InstallRecords, ARecordReadsBackWithItsItems) {
  MTDataHome home;
  Pack pack("ID-1", "Screen tones");
  MTFilePathArray items;
  Items(items, {"/m/Tone", "/m/Tone/a.tzw", "/m/Tone/b.tzw"});
  {
    // This object is gone before the next one loads, so the values checked below can only have
    // come from the file.
    MTInstallInfo records;
    records.Add(pack.info, "Quillvessel 0x20000000 4.5", UCFilePath("/m"), items, "");
  }
  EXPECT_EQ(Files(home.Records()), std::vector<std::string>{"00000001"});
  MTInstallInfo records;
  records.Load();
  ASSERT_EQ(records.GetCount(), 1);
  const INSTALLINFO *r = records.GetAt(0);
  EXPECT_STREQ(r->installFolder, "/m");
  EXPECT_STREQ(r->uniqueId.GetStr(), "ID-1");
  // The application text given to Add comes back as the description.
  EXPECT_STREQ(r->description.GetStr(), "Quillvessel 0x20000000 4.5");
  EXPECT_STREQ(r->title.GetStr(), "Screen tones");
  EXPECT_STREQ(r->recordFile, (home.Records() + "/00000001").c_str());
  MTFilePathArray read;
  ASSERT_EQ(records.ReadFileList(UCFilePath("/m"), "ID-1", read), 1);
  ASSERT_EQ(read.GetSize(), 3);
  EXPECT_STREQ(*read.GetAt(2), "/m/Tone/b.tzw");
  // The unknown id fails in Find, before any file is opened.
  EXPECT_EQ(records.ReadFileList(UCFilePath("/m"), "ID-2", read), 0);
  EXPECT_EQ(records.Find(UCFilePath("/m"), "id-1"), -1) << "ids compare byte for byte";
}

TEST(InstallRecords, ForeignAndDamagedFilesAreSkipped) {
  MTDataHome home;
  Pack pack("ID-1", "Kept");
  MTFilePathArray none;
  MTInstallInfo records;
  records.Add(pack.info, "app", UCFilePath("/m"), none, "");
  auto write = [&](const char *name, const std::vector<unsigned char> &bytes) {
    std::ofstream(home.Records() + "/" + name, std::ios::binary).write(reinterpret_cast<const char *>(bytes.data()),
                                                                      static_cast<std::streamsize>(bytes.size()));
  };
  // A section of 8 bytes holding another tag; a header cut inside its first text; a plain text file.
  write("wrongtag", {0, 0, 0, 8, 'Q', 'V', 'I', 'X', 0, 0, 0, 0});
  // The section claims 40 bytes and its first text 20, but only 2 follow. The tag is right, so it
  // is the read of the text that raises, and ReadHeader turns that into 0.
  write("cut", {0, 0, 0, 40, 'Q', 'V', 'I', 'F', 0, 20, '/', 'm'});
  write("notes.txt", {'h', 'e', 'l', 'l', 'o'});
  // A subfolder is passed over by name lookup alone and is not opened as a record.
  fs::create_directory(home.Records() + "/folder");
  // Load empties the list first, so the one record counted here was read from disc and is not the
  // entry Add made.
  records.Load();
  ASSERT_EQ(records.GetCount(), 1);
  EXPECT_STREQ(records.GetAt(0)->title.GetStr(), "Kept");
}

// The header section stays whole, so the call still returns 1. The stored count says 3, and the
// third read raises after two items are in the array.
TEST(InstallRecords, ACutRecordKeepsTheItemsReadBeforeTheCut) {
  MTDataHome home;
  Pack pack("ID-1", "T");
  MTFilePathArray items;
  Items(items, {"/m/a", "/m/b", "/m/c"});
  MTInstallInfo records;
  records.Add(pack.info, "app", UCFilePath("/m"), items, "");
  const std::string file = home.Records() + "/00000001";
  // Each item is a 2-byte length and 4 bytes: cut inside the third.
  fs::resize_file(file, fs::file_size(file) - 3);
  MTFilePathArray read;
  EXPECT_EQ(records.ReadFileList(UCFilePath("/m"), "ID-1", read), 1);
  ASSERT_EQ(read.GetSize(), 2);
  EXPECT_STREQ(*read.GetAt(1), "/m/b");
}

// Bytes decide: 'A' is 0x41, 'Z' 0x5A, 'z' 0x7A and the accented letter 0xE0. Compared as signed
// characters, 0xE0 would be negative and come first. The two "Zebra" titles are told apart by
// their descriptions, "a" before "b".
TEST(InstallRecords, SortedByTitleThenDescriptionAsUnsignedBytes) {
  MTDataHome home;
  MTFilePathArray none;
  MTInstallInfo records;
  const struct {
    const char *id, *title, *application;
  } adds[] = {{"1", "\xE0tone", "a"}, {"2", "Zebra", "b"}, {"3", "Zebra", "a"}, {"4", "Apple", "z"}, {"5", "zebra", "a"}};
  for (const auto &a : adds) {
    Pack p(a.id, a.title);
    records.Add(p.info, a.application, UCFilePath("/m"), none, "");
  }
  records.Load();
  std::vector<std::string> order;
  for (int i = 0; i < records.GetCount(); ++i) order.push_back(records.GetAt(i)->uniqueId.GetStr());
  EXPECT_EQ(order, (std::vector<std::string>{"4", "3", "2", "5", "1"}));
}

TEST(InstallRecords, ReinstallingReplacesTheRecordAndAnotherFolderAddsOne) {
  MTDataHome home;
  Pack pack("ID-1", "T");
  MTFilePathArray none;
  MTInstallInfo records;
  records.Add(pack.info, "app", UCFilePath("/m"), none, "");
  records.Add(pack.info, "app 2", UCFilePath("/m"), none, "");
  // The second Add took the next number while 00000001 was still there, and only then deleted it.
  EXPECT_EQ(Files(home.Records()), std::vector<std::string>{"00000002"});
  ASSERT_EQ(records.GetCount(), 1);
  EXPECT_STREQ(records.GetAt(0)->description.GetStr(), "app 2");
  // A record is known by folder and id together, so the same id under another folder replaces
  // nothing.
  records.Add(pack.info, "app", UCFilePath("/other"), none, "");
  EXPECT_EQ(records.GetCount(), 2);
  records.Load();
  EXPECT_EQ(records.GetCount(), 2);
  // A record whose file has gone only leaves the list.
  fs::remove(home.Records() + "/00000002");
  // Remove finds no file to delete and must still drop the entry without raising.
  records.Remove(records.Find(UCFilePath("/m"), "ID-1"));
  EXPECT_EQ(records.GetCount(), 1);
}

// Fails only the replacing step with a full disc; 0 lets every other operation through, so the
// temporary file can be written first.
DWORD FailReplacement(int operation, const char *) { return operation == UCFILEOP_REPLACE ? static_cast<DWORD>(ERROR_DISK_FULL) : 0u; }

TEST(InstallRecords, ARecordThatCannotBeWrittenLeavesTheOldOneAndRaises) {
  MTDataHome home;
  Pack pack("ID-1", "T");
  MTFilePathArray items;
  Items(items, {"/m/a"});
  MTInstallInfo records;
  records.Add(pack.info, "old", UCFilePath("/m"), items, "");
  UCFileOperationFaultProc before = ucSetFileOperationFaultProcForTest(FailReplacement);
  // The raise comes before Add looks up the old record, so neither its file nor its entry is
  // touched.
  EXPECT_THROW(records.Add(pack.info, "new", UCFilePath("/m"), items, ""), UCException);
  // Put back at once, so that the checks below and later tests run without the fault. EXPECT_THROW
  // does not leave the test, so this line is reached even when the check fails.
  ucSetFileOperationFaultProcForTest(before);
  // A single name also shows that the temporary file was cleared away.
  EXPECT_EQ(Files(home.Records()), std::vector<std::string>{"00000001"});
  records.Load();
  ASSERT_EQ(records.GetCount(), 1);
  EXPECT_STREQ(records.GetAt(0)->description.GetStr(), "old");
  MTFilePathArray read;
  EXPECT_EQ(records.ReadFileList(UCFilePath("/m"), "ID-1", read), 1);
  EXPECT_EQ(read.GetSize(), 1);
}

}  // namespace
