/*
 * Runs the installer engine against real folders and checks both what it leaves on disk and which
 * alerts it shows. The first two tests need no fixture; the others use Engine, whose installer is
 * given drives, chosen folders, free space and the moment of a cancel. A typical test builds a
 * pack below packs, reads it into a MATERIALINFO, calls Install and compares the files in target,
 * the alert texts and the records. Alerts and answers are shared through g_alerts and g_answers,
 * so tests with several cases clear the alerts before the run they check. The last two tests
 * inject file errors.
 */
#include "swatchloader/engine/mtinstaller.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "common/base/ucmessagebox.h"
#include "common/fileop/ucfileop.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ultext.h"
#include "platform/win/winuser.h"
#include "swatchloader/shared/mtinstallcopy.h"
#include "swatchloader/shared/mttexts.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"
#include "swatchloader/engine/testsupport/mtfakeinstaller.h"
#include "swatchloader/shared/testsupport/mtpack.h"

namespace fs = std::filesystem;

namespace {

using namespace mttest;

TEST(InstallerVersion, PartsShiftIntoOneWord) {
  const struct {
    const char *text;
    uint32_t value;
  } cases[] = {{"4.5", 0x040500}, {"4.5.0", 0x040500}, {"4.4.9", 0x040409}, {"1.2.3.4", 0x010203},
               {"4..1", 0x040001}, {"", 0},            {"12", 0x0C0000}};
  for (const auto &c : cases) EXPECT_EQ(MTInstaller::ParseVersion(c.text), c.value) << c.text;
}

TEST(InstallerArguments, KeysAreExactValuesRunToTheEndAndTheRelaunchWritesThemBack) {
  MTDataHome home;
  MTInstaller engine;
  // The order carries meaning: run_mode follows RUN_MODE, so a match that ignored case would
  // overwrite the first value, and APP_LANGUAGE comes twice. The path without = and the unknown
  // key OTHER must leave no trace in the fields.
  for (const char *a : {"RUN_MODE=RUN_MANAGER ", "run_mode=RUN_INSTALL", "/usr/lib/quillvessel/swatchloader",
                        "APP_NAME=Quillvessel", "APP_VERSION=4.5.0", "APP_GRADE=SPRIG", "APP_LANGUAGE=ENGLISH",
                        "APP_LANGUAGE=JAPANESE", "APP_PATH=/opt/q=v/QV_Sprig", "INSTALL_PATH=/opt/q=v",
                        "VMEMORY_PERCENT=101", "OTHER=1"})
    engine.ParseArgument(a);
  EXPECT_STREQ(engine.m_runMode.GetStr(), "RUN_MANAGER ") << "a trailing space stays and no lower-case key counts";
  EXPECT_STREQ(engine.m_appLanguage.GetStr(), "JAPANESE") << "a key given twice keeps the later value";
  EXPECT_STREQ(engine.m_appPath, "/opt/q=v/QV_Sprig") << "only the first = separates";
  EXPECT_EQ(engine.m_vmemoryPercent, 101);
  UCString line;
  engine.MakeInstallCommandLine(line);
  // RUN_MODE is written as RUN_INSTALL whatever was parsed. The two paths never given appear with
  // an empty value, while the percentage is left out.
  EXPECT_STREQ(line.GetStr(),
               " \"RUN_MODE=RUN_INSTALL\" \"APP_NAME=Quillvessel\" \"APP_VERSION=4.5.0\" \"APP_GRADE=SPRIG\""
               " \"APP_LANGUAGE=JAPANESE\" \"APP_PATH=/opt/q=v/QV_Sprig\" \"INSTALL_PATH=/opt/q=v\" \"USER_DATA_PATH=\""
               " \"VMEMORY_PATH=\"")
      << "101 is dropped";
  engine.ParseArgument("VMEMORY_PERCENT=40");
  engine.MakeInstallCommandLine(line);
  EXPECT_NE(std::string(line.GetStr()).find(" \"VMEMORY_PERCENT=40\""), std::string::npos);
}

TEST_F(Engine, ArgumentsAreValidWithTheFourWordsAndAnInstallFolderThatExists) {
  EXPECT_TRUE(installer->IsValidArguments());
  const struct {
    UCString MTInstaller::*word;
  } words[] = {{&MTInstaller::m_appName}, {&MTInstaller::m_appVersion}, {&MTInstaller::m_appGrade},
               {&MTInstaller::m_appLanguage}};
  for (const auto &w : words) {
    Restart();
    (*installer).*(w.word) = "";
    EXPECT_FALSE(installer->IsValidArguments());
  }
  Restart();
  installer->m_installPath = (home.path + "/missing").c_str();
  EXPECT_FALSE(installer->IsValidArguments());
}

TEST_F(Engine, APackFitsTheApplicationByVersionAndLanguage) {
  // Against a minimum of 4.5 (0x040500), 4.5.0 gives the same number and fits, while 4.4.9
  // (0x040409) is lower and does not. An empty minimum or language list sets no condition; english
  // fails because languages compare byte for byte.
  const struct {
    const char *minimum, *appVersion, *appLanguage;
    std::vector<const char *> languages;
    int compatible;
  } cases[] = {
      {"4.5", "4.5.0", "ENGLISH", {}, 1},
      {"4.5", "4.4.9", "ENGLISH", {}, 0},
      {"", "0.1", "KOREAN", {}, 1},
      {"", "4.5", "KOREAN", {"JAPANESE", "ENGLISH"}, 0},
      {"", "4.5", "ENGLISH", {"JAPANESE", "ENGLISH"}, 1},
      {"", "4.5", "english", {"ENGLISH"}, 0},
  };
  for (const auto &c : cases) {
    MATERIALINFO pack;
    pack.minimumVersion = c.minimum;
    for (const char *l : c.languages) pack.languages.Append(l);
    installer->m_appVersion = c.appVersion;
    installer->m_appLanguage = c.appLanguage;
    EXPECT_EQ(installer->IsCompatiblePack(pack), c.compatible) << c.minimum << " " << c.appVersion << " " << c.appLanguage;
  }
}

TEST_F(Engine, PacksAreRecognisedByTheirDescriptionOrAnOlderDiscsLabel) {
  // Six roots, three of them packs. nomaterial has no Material folder and infofolder has a folder
  // where the description file belongs; their labels match no older disc, so nothing else lets
  // them in. tonesbare has the right label but lacks Settings below the library.
  MTMakePack(packs + "/good", "NAME=Good\r\nUNIQUE=G-1\r\n");
  MTWriteDescription(packs + "/nomaterial", "MATERIAL_START\r\nNAME=x\r\n");
  fs::create_directories(packs + "/infofolder/Material");
  fs::create_directories(packs + "/infofolder/material.inf");
  fs::create_directories(packs + "/older/Settings");
  fs::create_directories(packs + "/tones/ToneLibrary_QV_01/Settings");
  fs::create_directories(packs + "/tonesbare/ToneLibrary_QV_01");
  installer->drives = {{packs + "/good", "ANY"},       {packs + "/nomaterial", "ANY"}, {packs + "/infofolder", ""},
                       {packs + "/older", "QVMAT_02"}, {packs + "/tones", "QVTL_V1"},   {packs + "/tonesbare", "QVTL_V1"}};
  installer->RefreshPackList();
  ASSERT_EQ(installer->GetPackCount(), 3);
  EXPECT_STREQ(installer->GetPack(0)->title.GetStr(), "Good");
  EXPECT_STREQ(installer->GetPack(0)->volumeLabel.GetStr(), "ANY");
  const MATERIALINFO *older = installer->GetPack(1);
  EXPECT_EQ(older->olderDisc, 1);
  EXPECT_STREQ(older->title.GetStr(), Text(2002).c_str());
  EXPECT_STREQ(older->sourceFolder, (packs + "/older/Settings").c_str());
  EXPECT_STREQ(installer->GetPack(2)->uniqueId.GetStr(), "DB2D5CC3-8FDB-4659-8D62-B4223AF2E956");
  EXPECT_STREQ(installer->GetPack(2)->title.GetStr(), Text(2009).c_str());
  // Outside disc mode labels mean nothing.
  MATERIALINFO pack;
  EXPECT_EQ(installer->ReadPackInfo(pack, UCFilePath((packs + "/older").c_str()), 0), 0);
}

TEST_F(Engine, ChecksBeforeInstallingAskAndRefuse) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTMakePack(packs + "/new", "NAME=P\r\nUNIQUE=P-1\r\nVERSION=9.0\r\n");
  MTMakePack(packs + "/upd", "NAME=P\r\nUNIQUE=P-1\r\nUPDATER=TRUE\r\n");
  MTMakePack(packs + "/upd2", "NAME=Q\r\nUNIQUE=Q-1\r\nUPDATER=TRUE\r\n");
  // Each row gives a pack, whether /p is installed beforehand, the queued answers, the alert ids
  // expected in order and the result. Here 2 asks to install, 4 asks whether to go on over an
  // installed pack, 5 asks to update, 704 refuses the version, 707 refuses an updater without its
  // pack and 301 reports success.
  const struct {
    const char *pack;
    bool installFirst;
    std::vector<int> answers;
    std::vector<unsigned> texts;  // 0 stands for the pack-title question, by the second field
    int installed;
  } cases[] = {
      {"/p", false, {IDNO}, {2}, 0},
      {"/p", false, {IDYES}, {2, 301}, 1},
      {"/p", true, {IDNO}, {4}, 0},
      {"/p", true, {IDYES, IDYES}, {4, 2, 301}, 1},
      {"/new", false, {}, {704}, 0},
      {"/upd2", false, {}, {707}, 0},
      {"/upd", true, {IDNO}, {5}, 0},
      {"/upd", true, {IDYES}, {5, 301}, 1},
  };
  for (const auto &c : cases) {
    fs::remove_all(home.Records());
    Restart();
    if (c.installFirst) {
      MATERIALINFO first;
    Read(first, packs + "/p");
      ASSERT_EQ(installer->Install(first), 1);
      Restart();
    }
    // Drops the alerts of the first installation, which are not part of the expected list.
    g_alerts.clear();
    g_answers = c.answers;
    MATERIALINFO pack;
    Read(pack, packs + c.pack);
    EXPECT_EQ(installer->Install(pack), c.installed) << c.pack;
    std::vector<std::string> expected;
    // Questions 2, 4 and 5 carry the pack's title; 1 is excluded since Install shows the low-space
    // question with an empty text.
    for (unsigned id : c.texts) expected.push_back(Text(id, id <= 5 && id != 1 ? pack.title.GetStr() : nullptr));
    EXPECT_EQ(g_alerts, expected) << c.pack << " " << c.installFirst;
    EXPECT_EQ(Records(), c.installFirst || c.installed ? 1 : 0) << "re-installing leaves one record";
  }
}

TEST_F(Engine, FreeSpaceBelowTwentyMebibytesRefusesAndBelowTwoGibibytesAsks) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/a.bin", std::string(4097, 'a'));  // three blocks
  // leftBlocks is what remains after the pack's three blocks. 10239 is one below the refusal
  // limit; 10240 just passes it but is asked about, as is 1048575, while 1048576 goes through
  // without that question.
  const struct {
    int64_t leftBlocks;
    std::vector<unsigned> texts;
    int installed;
  } cases[] = {
      {10239, {2, 701}, 0},
      {10240, {2, 1, 301}, 1},
      {1048575, {2, 1, 301}, 1},
      {1048576, {2, 301}, 1},
  };
  for (const auto &c : cases) {
    // Empties the target, or a.bin from the case before would still be there and the last check
    // would say nothing about this one.
    fs::remove_all(target);
    fs::create_directories(target);
    fs::remove_all(home.Records());
    Restart();
    // Adds the three blocks the pack takes and 2047 bytes that rounding down must drop: for 10239,
    // (10239 + 3) * 2048 + 2047 divided by 2048 is 10242, and less 3 that is 10239.
    installer->freeBytes = static_cast<uint64_t>(c.leftBlocks + 3) * 2048 + 2047;
    g_alerts.clear();
    MATERIALINFO pack;
    Read(pack, packs + "/p");
    EXPECT_EQ(installer->Install(pack), c.installed) << c.leftBlocks;
    std::vector<std::string> expected;
    for (unsigned id : c.texts) expected.push_back(Text(id, id == 2 ? "P" : nullptr));
    EXPECT_EQ(g_alerts, expected) << c.leftBlocks;
    EXPECT_EQ(fs::exists(target + "/a.bin"), c.installed == 1) << c.leftBlocks;
  }
}

// A pack of two tones over a folder that holds both already.
void PackOverTwoTones(const std::string &packs, const std::string &target) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/Tone/a.tzw", "new a");
  MTWriteFile(packs + "/p/Material/Tone/b.tzw", "new b");
  MTWriteFile(target + "/Tone/a.tzw", "old a");
  MTWriteFile(target + "/Tone/b.tzw", "old b");
}

std::vector<std::string> SortedNames(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  // directory_iterator gives no fixed order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(Engine, ExistingFilesAreReplacedOnlyWhenTheWholePackWentIn) {
  PackOverTwoTones(packs, target);
  MTWriteFile(target + "/Tone/mine.tzw", "mine");
  // Cancelled on the last poll of the copy: nothing of the user's changes, and no temporaries left.
  installer->cancelAfter = 5;
  MATERIALINFO pack;
    Read(pack, packs + "/p");
  EXPECT_EQ(installer->Install(pack), 0);
  // Roll-back deletes the numbered copies because they are marked as created; the user's files are
  // still untouched, as names are swapped only after the whole copy.
  EXPECT_EQ(g_alerts.back(), Text(302));
  EXPECT_EQ(MTReadFile(target + "/Tone/a.tzw"), "old a");
  EXPECT_EQ(MTReadFile(target + "/Tone/b.tzw"), "old b");
  EXPECT_EQ(SortedNames(target + "/Tone"), (std::vector<std::string>{"a.tzw", "b.tzw", "mine.tzw"}));
  EXPECT_EQ(Records(), 0);

  installer->cancelAfter = -1;
  EXPECT_EQ(installer->Install(pack), 1);
  EXPECT_EQ(MTReadFile(target + "/Tone/a.tzw"), "new a");
  EXPECT_EQ(MTReadFile(target + "/Tone/b.tzw"), "new b");
  EXPECT_EQ(MTReadFile(target + "/Tone/mine.tzw"), "mine");
  MTFilePathArray items;
  ASSERT_EQ(installer->GetInstallInfo().ReadFileList(UCFilePath(target.c_str()), "P-1", items), 1);
  std::vector<std::string> recorded;
  for (int i = 0; i < items.GetSize(); ++i) recorded.push_back(static_cast<const char *>(*items.GetAt(i)));
  // Sorting starts at the second entry: the folder has to come first in the record, while its
  // files follow in the order the folder is read.
  std::sort(recorded.begin() + 1, recorded.end());
  EXPECT_EQ(recorded, (std::vector<std::string>{target + "/Tone", target + "/Tone/a.tzw", target + "/Tone/b.tzw"}))
      << "final names, the existing folder included";
}

TEST_F(Engine, ACancelStopsWithinOnePieceAndRemovesOnlyWhatItMade) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/Kept/small.bin", "s");
  MTWriteFile(packs + "/p/Material/Made/big.bin", std::string(10 * 2048, 'b'));
  MTWriteFile(target + "/Kept/user.bin", "user");
  // Polls while collecting: Kept, small.bin, Made, big.bin; then after Kept, small.bin's piece and the
  // file, Made; the third of big.bin's pieces cancels.
  installer->cancelAfter = 4 + 1 + 2 + 1 + 2;
  MATERIALINFO pack;
    Read(pack, packs + "/p");
  EXPECT_EQ(installer->Install(pack), 0);
  // StepProgress runs before the poll, so the piece that meets the cancel is counted: one for
  // small.bin and at most three for big.bin.
  EXPECT_LE(installer->lastUnits, 1 + 3) << "blocks copied when the cancel came";
  // Kept was there before and stays, with its created flag at 0; small.bin, already complete, is
  // still taken back. Made goes once big.bin is deleted, because only then is it empty.
  EXPECT_TRUE(fs::exists(target + "/Kept/user.bin"));
  EXPECT_FALSE(fs::exists(target + "/Kept/small.bin"));
  EXPECT_FALSE(fs::exists(target + "/Made"));
}

TEST_F(Engine, AnEmptyPackAndAnUpdater) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MATERIALINFO pack;
    Read(pack, packs + "/p");
  // With no sources the copy loop does not run, yet Install succeeds and writes a record with an
  // empty list.
  EXPECT_EQ(installer->Install(pack), 1);
  EXPECT_EQ(g_alerts.back(), Text(301));
  MTFilePathArray items;
  ASSERT_EQ(installer->GetInstallInfo().ReadFileList(UCFilePath(target.c_str()), "P-1", items), 1);
  EXPECT_EQ(items.GetSize(), 0);

  MTMakePack(packs + "/u", "NAME=P update\r\nUNIQUE=P-1\r\nUPDATER=TRUE\r\n");
  MTWriteFile(packs + "/u/Material/added.bin", "x");
  Restart();
  MATERIALINFO update;
    Read(update, packs + "/u");
  EXPECT_EQ(installer->Install(update), 1);
  EXPECT_TRUE(fs::exists(target + "/added.bin"));
  ASSERT_EQ(installer->GetInstallInfo().ReadFileList(UCFilePath(target.c_str()), "P-1", items), 1);
  EXPECT_EQ(items.GetSize(), 0) << "the updater's files are not the pack's";
  // The record still bears the first pack's title, not that of the update, since Install skips the
  // record for an updater.
  EXPECT_STREQ(installer->GetInstallInfo().GetAt(0)->title.GetStr(), "P");
}

TEST_F(Engine, AnOlderDiscLandsInAFolderOfItsSourcesName) {
  // There is no description here, so the label decides; Settings is both the source and the name
  // of the folder made in target.
  MTWriteFile(packs + "/disc/Settings/Pens/a.pen", "a");
  installer->drives = {{packs + "/disc", "QVMAT_01"}};
  installer->RefreshPackList();
  ASSERT_EQ(installer->GetPackCount(), 1);
  installer->InstallListedPack(0);
  EXPECT_EQ(MTReadFile(target + "/Settings/Pens/a.pen"), "a");
  // GetPack is called afresh: Install rebuilt the list, and a pointer from before would no longer
  // be valid.
  EXPECT_EQ(installer->GetPack(0)->installed, 1) << "the list is read again";
}

// Nothing of a pack is reached through a link: a link to a file outside would hand that file over, with
// the installation's rights, readable to all.
TEST_F(Engine, NoLinkInAPackIsFollowed) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/a.bin", "a");
  // Followed, this link to its own parent would bring a.bin back at each level without end.
  fs::create_directory_symlink(packs + "/p/Material", packs + "/p/Material/loop");
  MTWriteFile(home.path + "/private/secret", "secret");
  fs::permissions(home.path + "/private/secret", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink(home.path + "/private/secret", packs + "/p/Material/secret.bin");
  fs::create_directory_symlink(home.path + "/private", packs + "/p/Material/private");
  MTFilePathArray items;
  int count = 0;
  int64_t blocks = 0;
  ASSERT_EQ(installer->CollectFiles(items, count, blocks, UCFilePath((packs + "/p/Material").c_str())), 1);
  EXPECT_EQ(items.GetSize(), 1);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(blocks, 1);
  MATERIALINFO pack;
  Read(pack, packs + "/p");
  EXPECT_EQ(installer->Install(pack), 1);
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(target)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{MTINSTALLCOPY_FOLDER, "a.bin"}));

  // A pack whose material folder or description is a link is no pack.
  MTMakePack(packs + "/q", "NAME=Q\r\nUNIQUE=Q-1\r\n");
  fs::remove_all(packs + "/q/Material");
  fs::create_directory_symlink(packs + "/p/Material", packs + "/q/Material");
  MTMakePack(packs + "/r", "NAME=R\r\nUNIQUE=R-1\r\n");
  fs::rename(packs + "/r/material.inf", home.path + "/r.inf");
  fs::create_symlink(home.path + "/r.inf", packs + "/r/material.inf");
  // Both links lead to valid contents, so only the test for links can refuse these packs. Disc
  // mode is off, which rules out the label as well.
  for (const char *root : {"/q", "/r"}) {
    MATERIALINFO linked;
    EXPECT_EQ(installer->ReadPackInfo(linked, UCFilePath((packs + root).c_str()), 0), 0) << root;
  }
}

// The uninstaller believes what the installer's own copy in the install folder names: the same items
// as the record, written with the installation's rights and not changeable by others.
TEST_F(Engine, TheInstallLeavesItsCopyOfTheRecordInTheInstallFolder) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/Tone/a.tzw", "a");
  MATERIALINFO pack;
  Read(pack, packs + "/p");
  ASSERT_EQ(installer->Install(pack), 1);
  MTFilePathArray recorded, copied;
  ASSERT_EQ(installer->GetInstallInfo().ReadFileList(UCFilePath(target.c_str()), "P-1", recorded), 1);
  // Starts at -1, so that a value never set fails the comparison for root and for others alike.
  int byRoot = -1;
  ASSERT_EQ(MTReadInstallCopy(UCFilePath(target.c_str()), "P-1", copied, byRoot), 1);
  EXPECT_EQ(byRoot, geteuid() == 0 ? 1 : 0);
  auto texts = [](const MTFilePathArray &items) {
    std::vector<std::string> out;
    for (int i = 0; i < items.GetSize(); ++i) out.push_back(static_cast<const char *>(*items.GetAt(i)));
    return out;
  };
  EXPECT_EQ(texts(copied), texts(recorded));
  EXPECT_EQ(texts(copied), (std::vector<std::string>{target + "/Tone", target + "/Tone/a.tzw"}));
  const fs::perms others = fs::perms::group_write | fs::perms::others_write;
  EXPECT_EQ(fs::status(target + "/" + MTINSTALLCOPY_FOLDER).permissions() & others, fs::perms::none);

  // Installed again: one copy, the new one.
  EXPECT_EQ(installer->Install(pack), 1);
  std::vector<std::string> copies;
  for (const auto &e : fs::directory_iterator(target + "/" + MTINSTALLCOPY_FOLDER)) copies.push_back(e.path().filename());
  EXPECT_EQ(copies, std::vector<std::string>{"00000002"});
  EXPECT_EQ(fs::status(target + "/" + MTINSTALLCOPY_FOLDER + "/00000002").permissions() & others, fs::perms::none);
}

TEST_F(Engine, AFolderChosenAgainUntilItIsAPack) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/a.bin", "a");
  // The packs folder itself holds no description, so the first choice brings alert 706 and a
  // second question; the next is a pack.
  installer->chosen = {packs, packs + "/p"};
  installer->InstallFromFolder();
  ASSERT_GE(g_alerts.size(), 1u);
  EXPECT_EQ(g_alerts.front(), Text(706));
  EXPECT_EQ(g_alerts.back(), Text(301));
  EXPECT_TRUE(fs::exists(target + "/a.bin"));
}

DWORD g_failOn = 0;
int g_failKind = 0;
// Answers g_failOn for the one operation kind in g_failKind and 0, no error, for the others; the
// tests set both before handing it over.
DWORD Fault(int operation, const char *) { return operation == g_failKind ? g_failOn : 0; }

TEST_F(Engine, AFailedReplacementOrRecordKeepsTheUsersFile) {
  MTMakePack(packs + "/p", "NAME=P\r\nUNIQUE=P-1\r\n");
  MTWriteFile(packs + "/p/Material/a.bin", "new");
  MTWriteFile(target + "/a.bin", "old");
  for (int kind : {UCFILEOP_REPLACE, UCFILEOP_SAVE_FLUSHED}) {
    g_failKind = kind;
    g_failOn = ERROR_DISK_FULL;
    UCFileOperationFaultProc before = ucSetFileOperationFaultProcForTest(Fault);
    g_alerts.clear();
    MATERIALINFO pack;
    Read(pack, packs + "/p");
    EXPECT_EQ(installer->Install(pack), 0) << kind;
    // Restored before the checks, so that reading the files back runs without injected errors. The
    // EXPECT above, unlike an ASSERT, does not return on failure, so this line is still reached.
    ucSetFileOperationFaultProcForTest(before);
    EXPECT_EQ(g_alerts.back(), Text(302)) << kind;
    const std::string a = MTReadFile(target + "/a.bin");
    // Either whole content is accepted: a replacement that fails leaves old, and a failure after
    // the swap leaves new. A missing or mixed file would not pass.
    EXPECT_TRUE(a == "old" || a == "new") << kind << ": " << a;
    EXPECT_EQ(Records(), 0) << kind;
  }
}

TEST_F(Engine, AReplacementThatFailsLeavesNoNumberedCopiesBehind) {
  PackOverTwoTones(packs, target);
  g_failKind = UCFILEOP_REPLACE;
  g_failOn = ERROR_DISK_FULL;
  UCFileOperationFaultProc before = ucSetFileOperationFaultProcForTest(Fault);
  MATERIALINFO pack;
  Read(pack, packs + "/p");
  // The first swap raises, so both entries still count as temporary and MTDropTemporaries removes
  // both copies.
  EXPECT_EQ(installer->Install(pack), 0);
  ucSetFileOperationFaultProcForTest(before);
  EXPECT_EQ(g_alerts.back(), Text(302));
  EXPECT_EQ(SortedNames(target + "/Tone"), (std::vector<std::string>{"a.tzw", "b.tzw"})) << "no record names a copy left under a number";
  EXPECT_EQ(MTReadFile(target + "/Tone/a.tzw"), "old a");
  EXPECT_EQ(MTReadFile(target + "/Tone/b.tzw"), "old b");
}

}  // namespace
