#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/tones/qvtone.h"
#include "swatchloader/engine/testsupport/mtfakeinstaller.h"
#include "swatchloader/engine/testsupport/mttonedatafile.h"
#include "swatchloader/shared/testsupport/mtpack.h"

namespace fs = std::filesystem;

namespace {

using namespace mttest;

struct Import : Engine {
  std::string source, user;
  void SetUp() override {
    Engine::SetUp();
    source = home.path + "/old";
    user = home.path + "/user";
    fs::create_directories(source);
    fs::create_directories(user);
    installer->m_userDataPath = user.c_str();
  }
  void Tone(const std::string &relative, const char *name) {
    MTToneDataFile file;
    file.Image(8, 2, 0, 3, MTPack({0xF0, 0x0F})).Name(name);
    MTWriteFile(source + "/" + relative, std::string(file.bytes.begin(), file.bytes.end()));
  }
  std::string Root() const { return user + "/Tone/ImportedTones"; }
  // Every entry below the import folder, relative to it.
  std::set<std::string> Made() const {
    std::set<std::string> out;
    if (!fs::exists(Root())) return out;
    for (const auto &e : fs::recursive_directory_iterator(Root())) out.insert(fs::relative(e.path(), Root()).string());
    return out;
  }
  void Run() {
    installer->chosen = {source};
    installer->ImportTones();
  }
};

TEST_F(Import, ToneFilesLandUnderNewNamesMirroringTheirFolders) {
  Tone("a.ton", "First");
  Tone("Sub/b.ton", "Second");
  MTWriteFile(source + "/Sub/readme.txt", "not a tone");
  MTWriteFile(source + "/Empty/note.txt", "no tones here");
  Run();
  EXPECT_EQ(g_alerts.back(), Text(301));
  EXPECT_EQ(Made(), (std::set<std::string>{"tzw.fif", "tzw0001.tne", "Sub", "Sub/tzw.fif", "Sub/tzw0001.tne"}));
  EXPECT_EQ(fs::file_size(Root() + "/tzw.fif"), 8u);
  QVTone tone;
  UCFilePath path((Root() + "/Sub/tzw0001.tne").c_str());
  tone.OnOpenDocument(path);
  EXPECT_STREQ(tone.GetName().GetStr(), "Second");
  // A second import of the same folder gives a second set beside the first.
  Run();
  EXPECT_EQ(Made().count("tzw0002.tne"), 1u);
  EXPECT_EQ(Made().count("Sub/tzw0002.tne"), 1u);
}

TEST_F(Import, AFolderWithoutToneDataConvertsNothing) {
  MTWriteFile(source + "/Sub/readme.txt", "not a tone");
  Run();
  EXPECT_EQ(g_alerts.back(), Text(301));
  EXPECT_EQ(Made(), (std::set<std::string>{"tzw.fif"}));
}

TEST_F(Import, ACancelRemovesWhatTheRunMadeButTheImportFolder) {
  Tone("Sub/a.ton", "A");
  Tone("Sub/b.ton", "B");
  Tone("c.ton", "C");
  // Collecting polls once an entry (four); the cancel comes while converting.
  installer->cancelAfter = 6;
  Run();
  EXPECT_EQ(g_alerts.back(), Text(302));
  EXPECT_EQ(Made(), (std::set<std::string>{"tzw.fif"}));
}

TEST_F(Import, FreeSpaceIsCountedInBytesOfTheToneFiles) {
  Tone("a.ton", "A");
  const int64_t size = static_cast<int64_t>(fs::file_size(source + "/a.ton"));
  const struct {
    int64_t left;
    std::vector<unsigned> texts;
  } cases[] = {{20971519, {701}}, {20971520, {1, 301}}, {2147483647, {1, 301}}, {2147483648, {301}}};
  for (const auto &c : cases) {
    fs::remove_all(user + "/Tone");
    g_alerts.clear();
    installer->freeBytes = static_cast<uint64_t>(c.left + size);
    Run();
    std::vector<std::string> expected;
    for (unsigned id : c.texts) expected.push_back(Text(id));
    EXPECT_EQ(g_alerts, expected) << c.left;
  }
}

TEST_F(Import, OfferedOnlyWithAUserDataFolder) {
  EXPECT_TRUE(installer->CanImportTones());
  installer->m_userDataPath = (home.path + "/missing").c_str();
  EXPECT_FALSE(installer->CanImportTones());
  // No folder chosen: nothing happens.
  installer->m_userDataPath = user.c_str();
  installer->ImportTones();
  EXPECT_TRUE(g_alerts.empty());
}

}  // namespace
