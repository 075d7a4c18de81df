#include "app/tools/patternset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tools/brushpattern.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulfile.h"

namespace {

class PatternSet : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qvpatset-XXXXXX";
    m_folder = mkdtemp(pattern);
    std::string p;
    ASSERT_TRUE(ulPathFromNative(m_folder.c_str(), p));
    m_root = p.c_str();
    m_set = m_root;
    m_set += "set.pff";
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }
  UCFilePath In(const char *name) const {
    UCFilePath p(m_root);
    p += name;
    return p;
  }
  // A set file with the raw entries given, as another program may have written it.
  void WriteRaw(int32_t count, const std::vector<std::string> &entries) {
    UCPreferenceFile file;
    ASSERT_TRUE(file.OpenPreferenceFile(1, m_set));
    file.SetPreferenceFile("PatternSetName", "Raw");
    file.SetPreferenceFile("PatternDataCount", count);
    for (size_t i = 0; i < entries.size(); ++i) {
      char label[32];
      std::snprintf(label, sizeof label, "PatternData_%02d", static_cast<int>(i) + 1);
      file.SetPreferenceFile(label, entries[i].c_str());
    }
    file.ClosePreferenceFile();
  }

  std::string m_folder;
  UCFilePath m_root, m_set;
};

TEST_F(PatternSet, RoundTripKeepsNameAndOrder) {
  const std::vector<UCFilePath> paths{In("b.brp"), In("a.brp"), In("c.brp")};
  ASSERT_TRUE(WritePatternSetFile("Inks", paths, m_set));
  UCString name;
  std::vector<UCFilePath> read;
  ASSERT_TRUE(ReadPatternSetFile(name, read, m_set));
  EXPECT_STREQ(name, "Inks");
  ASSERT_EQ(read.size(), 3u);
  for (size_t i = 0; i < read.size(); ++i) EXPECT_STREQ(read[i], paths[i]) << i;
}

TEST_F(PatternSet, OnlyPlainPatternNamesInTheFolderAreRead) {
  WriteRaw(7, {"../x.brp", "/etc/x.brp", "sub/x.brp", "x.txt", "", "ok.brp", "..\\y.brp"});
  UCString name;
  std::vector<UCFilePath> read;
  ASSERT_TRUE(ReadPatternSetFile(name, read, m_set));
  // Paths below the set's folder are taken; absolute ones and ones that climb out are not.
  ASSERT_EQ(read.size(), 2u);
  EXPECT_STREQ(read[0], In("sub/x.brp"));
  EXPECT_STREQ(read[1], In("ok.brp"));
}

TEST_F(PatternSet, AtMost32EntriesAreReadAndWritten) {
  std::vector<std::string> raw;
  std::vector<UCFilePath> paths;
  for (int i = 0; i < 40; ++i) {
    raw.push_back("p" + std::to_string(i) + ".brp");
    paths.push_back(In(raw.back().c_str()));
  }
  WriteRaw(40, raw);
  UCString name;
  std::vector<UCFilePath> read;
  ASSERT_TRUE(ReadPatternSetFile(name, read, m_set));
  EXPECT_EQ(read.size(), 32u);
  EXPECT_STREQ(read.back(), In("p31.brp"));

  // A pattern outside the folder is not written; the rest still fill 32 places.
  paths.insert(paths.begin(), UCFilePath("/elsewhere/q.brp"));
  ASSERT_TRUE(WritePatternSetFile("Many", paths, m_set));
  UCPreferenceFile file;
  ASSERT_TRUE(file.OpenPreferenceFile(0, m_set));
  int32_t count = 0;
  EXPECT_TRUE(file.GetPreferenceFile("PatternDataCount", count));
  EXPECT_EQ(count, 32);
  UCString first;
  EXPECT_TRUE(file.GetPreferenceFile("PatternData_01", first));
  EXPECT_STREQ(first, "p0.brp");
}

TEST_F(PatternSet, MissingOrDamagedFiles) {
  UCString name;
  std::vector<UCFilePath> read;
  EXPECT_FALSE(ReadPatternSetFile(name, read, In("none.pff")));
  std::ofstream(m_folder + "/set.pff", std::ios::binary) << std::string("\x01\xFF\x00garbage\x7F", 12);
  name = "kept";
  EXPECT_FALSE(ReadPatternSetFile(name, read, m_set));
  EXPECT_STREQ(name, "kept");
  for (const UCFilePath &p : read) EXPECT_TRUE(p.IsExtensionFile("brp"));
  EXPECT_FALSE(WritePatternSetFile("x", {}, In("no/such/folder/set.pff")));
}

}  // namespace

namespace {

TEST_F(PatternSet, SubFoldersAreSetsAndTheFirstSetFileNamesOne) {
  namespace fs = std::filesystem;
  fs::create_directories(m_folder + "/inst/pens");
  fs::create_directories(m_folder + "/user/plain/deeper");
  fs::create_directories(m_folder + "/user/empty");
  std::ofstream(m_folder + "/user/plain/deeper/d.brp") << "";
  std::ofstream(m_folder + "/user/loose.pff") << "";  // directly in the pattern folder: not a set
  ASSERT_TRUE(WritePatternSetFile("First", {}, In("inst/pens/a.pff")));
  ASSERT_TRUE(WritePatternSetFile("", {}, In("inst/pens/b.pff")));
  std::vector<PATTERNSETFILEINFO> sets;
  const UCFilePath installed = In("inst");
  ASSERT_TRUE(EnumPatternSetFolder(installed, sets, &installed));
  ASSERT_TRUE(EnumPatternSetFolder(In("user"), sets, &installed));
  ASSERT_EQ(sets.size(), 3u);
  // Two set files in one folder give one set, whichever the folder lists first.
  // Two set files in one folder give one set: the first in name order.
  EXPECT_STREQ(sets[0].name, "First");
  EXPECT_EQ(sets[0].installed, 1);
  // A sub-folder's set comes before its parent's; an empty folder is no set.
  EXPECT_STREQ(sets[1].name, "deeper");
  EXPECT_STREQ(sets[2].name, "plain");
  EXPECT_STREQ(sets[2].path, In("user/plain"));
  EXPECT_EQ(sets[2].installed, 0);
  EXPECT_FALSE(EnumPatternSetFolder(In("missing"), sets));
}

}  // namespace

namespace {

TEST_F(PatternSet, IsFolderOnlyForAnExistingFolder) {
  std::filesystem::create_directory(m_folder + "/sub");
  std::ofstream(m_folder + "/list.pff") << "x";
  struct Case {
    const char *name;
    int folder;
  } cases[] = {{"sub", 1}, {"list.pff", 0}, {"missing", 0}};
  for (const Case &c : cases) {
    PATTERNSETFILEINFO set;
    set.path = In(c.name);
    EXPECT_EQ(set.IsFolder(), c.folder) << c.name;
  }
  EXPECT_EQ(PATTERNSETFILEINFO{}.IsFolder(), 0);
}

TEST(PatternLists, FolderListsOwnTheirCopiesAndEmptyListsGoQuietly) {
  UCFilePath first("/a/first"), second("/b/second");
  auto *list = new CPatternFilePathArray;
  list->AddPath(first);
  list->AddPath(second);
  first = "/changed";
  ASSERT_EQ(list->GetSize(), 2);
  EXPECT_STREQ(*list->GetAt(0), "/a/first");
  EXPECT_STREQ(*list->GetAt(1), "/b/second");
  delete list;  // the copies go with it (the sanitiser builds see a double or missed free)
  { CPatternFilePathArray empty; }
  { CPatternFileInfoArray empty; }
  { std::vector<PATTERNSETFILEINFO> empty; }
}

}  // namespace
