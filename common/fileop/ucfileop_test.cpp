#include "common/fileop/ucfileop.h"

#include <QDir>
#include <QSettings>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/fileop/testsupport/uctempfolder.h"
#include "common/fileop/uctrash.h"
#include "platform/ulw/ulfile.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Retries run without their pauses, and every test leaves the fault hook as it found it.
class UCFileOperationTest : public ::testing::Test {
 protected:
  void SetUp() override { ucSetFileOperationDelayScaleForTest(0); }
  void TearDown() override {
    ucSetFileOperationFaultProcForTest(nullptr);
    ucSetFileOperationDelayScaleForTest(100);
  }
  UCTempFolder dir;
};

TEST_F(UCFileOperationTest, CreateFolderAndMissingParents) {
  UCFileOperation::CreateFolder((dir / "a").c_str());
  UCFileOperation::CreateFolder((dir / "a/").c_str());  // exists: nothing
  UCTempFolder::WriteBytes(dir / "file", {1});
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CreateFolder((dir / "file").c_str()); }), UC_ERR_EXISTS);

  UCFileOperation::CreateFolder2((dir / "p1/p2/p3/leaf").c_str());
  EXPECT_TRUE(UCFileOperation::IsFolder((dir / "p1/p2/p3/leaf").c_str()));
  const int e = ucErrorOf([&] { UCFileOperation::CreateFolder2((dir / "q1/q2/q3/q4/q5/q6/leaf").c_str()); });
  EXPECT_EQ(e, ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(UCTempFolder::Exists(dir / "q1"));
}

TEST_F(UCFileOperationTest, TestsOnMissingPaths) {
  const std::string missing = dir / ".missing";
  EXPECT_EQ(UCFileOperation::IsExistence(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsHidden(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::GetReadOnly(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsFolder(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsFileLocking(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsExistence(""), 0);
  UCTempFolder::WriteBytes(dir / ".hidden", {1});
  EXPECT_EQ(UCFileOperation::IsHidden((dir / ".hidden").c_str()), 1);
  UCFileOperation::SetReadOnly((dir / ".hidden").c_str(), 1);
  EXPECT_EQ(UCFileOperation::GetReadOnly((dir / ".hidden").c_str()), 1);
  UCFileOperation::SetReadOnly((dir / ".hidden").c_str(), 0);
  EXPECT_EQ(UCFileOperation::GetReadOnly((dir / ".hidden").c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsFolderEmpty(dir.Path().c_str()), 0);
  UCFileOperation::CreateFolder((dir / "e").c_str());
  EXPECT_EQ(UCFileOperation::IsFolderEmpty((dir / "e").c_str()), 1);
  EXPECT_EQ(UCFileOperation::IsChildFolder(dir.Path().c_str(), (dir / "e/f/g").c_str()), 1);
  EXPECT_EQ(UCFileOperation::IsChildFolder((dir / "e").c_str(), dir.Path().c_str()), 0);
}

// The user's trash below the test's folder: HOME too, as the trash serves the mount of the home folder.
class TrashTest : public UCFileOperationTest {
 protected:
  void SetUp() override {
    UCFileOperationTest::SetUp();
    for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
      const char *v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", dir.Path().c_str(), 1);
  }
  void TearDown() override {
    for (const auto &[name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    UCFileOperationTest::TearDown();
  }
  static QStringList Listed(const std::string &folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
};

TEST_F(TrashTest, DeletedItemsAreFoundInTheTrash) {
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);  // not there yet: made on the first move
  UCTempFolder::WriteBytes(dir / "doc.txt", {1, 2});
  UCTempFolder::WriteBytes(dir / "plain", {3});
  UCFileOperation::Delete((dir / "doc.txt").c_str(), 1);
  UCFileOperation::Delete((dir / "plain").c_str(), 0);
  UCFileOperation::Delete((dir / "never-was").c_str(), 1);
  EXPECT_FALSE(UCTempFolder::Exists(dir / "doc.txt"));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "plain"));
  const std::string trash = dir / "data/Trash";
  ASSERT_EQ(Listed(trash + "/files"), QStringList{"doc.txt"});
  EXPECT_EQ(UCTempFolder::ReadBytes(trash + "/files/doc.txt"), (Bytes{1, 2}));
  QSettings info(QString::fromStdString(trash + "/info/doc.txt.trashinfo"), QSettings::IniFormat);
  EXPECT_EQ(info.value("Trash Info/Path").toString().toStdString(), dir / "doc.txt");
  // A second file of the same name, and a whole folder, take entries of their own.
  UCTempFolder::WriteBytes(dir / "doc.txt", {9});
  UCFileOperation::SafeDelete((dir / "doc.txt").c_str(), 1);
  UCFileOperation::CreateFolder2((dir / "tree/sub").c_str());
  UCTempFolder::WriteBytes(dir / "tree/sub/f", {1});
  UCFileOperation::SafeDelete((dir / "tree").c_str(), 1);
  EXPECT_FALSE(UCTempFolder::Exists(dir / "tree"));
  EXPECT_EQ(Listed(trash + "/files").size(), 3);
  EXPECT_EQ(Listed(trash + "/info").size(), 3);
  EXPECT_TRUE(UCTempFolder::Exists(trash + "/files/tree/sub/f"));
}

TEST_F(TrashTest, ARefusedItemStaysAndTheDeleteFails) {
  // A file where the data folder should be: no trash can be made there.
  UCTempFolder::WriteBytes(dir / "blocker", {0});
  setenv("XDG_DATA_HOME", (dir / "blocker/data").c_str(), 1);
  UCTempFolder::WriteBytes(dir / "keep.txt", {4, 5});
  EXPECT_EQ(ucMoveToTrash(dir / "keep.txt"), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::SafeDelete((dir / "keep.txt").c_str(), 1); }), ERROR_PATH_NOT_FOUND);
  UCFileOperation::Delete((dir / "keep.txt").c_str(), 1);
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "keep.txt"), (Bytes{4, 5}));
  // Nothing was put anywhere else in its place.
  EXPECT_EQ(Listed(dir.Path()), (QStringList{"blocker", "keep.txt"}));
}

int g_failures = 0;
DWORD FailSomeDeletes(int operation, const char *) {
  if (operation != UCFILEOP_DELETE || g_failures == 0) return 0;
  --g_failures;
  return ERROR_SHARING_VIOLATION;
}

TEST_F(UCFileOperationTest, SafeDeleteRetriesWhileThePathExists) {
  ucSetFileOperationFaultProcForTest(FailSomeDeletes);
  UCTempFolder::WriteBytes(dir / "f", {1});
  g_failures = 31;  // 32 attempts in all: the last one succeeds
  UCFileOperation::SafeDelete((dir / "f").c_str(), 0);
  EXPECT_FALSE(UCTempFolder::Exists(dir / "f"));
  UCTempFolder::WriteBytes(dir / "f", {1});
  g_failures = 32;
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::SafeDelete((dir / "f").c_str(), 0); }), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(UCTempFolder::Exists(dir / "f"));
}

TEST_F(UCFileOperationTest, CopyAndMoveFiles) {
  UCTempFolder::WriteBytes(dir / "a", {1});
  UCTempFolder::WriteBytes(dir / "b", {2, 2});
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CopyFileA((dir / "b").c_str(), (dir / "a").c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::CopyFileA((dir / "b").c_str(), (dir / "a").c_str(), 0);
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "b"), (Bytes{1}));
  UCTempFolder::WriteBytes(dir / "c", {3, 3, 3});
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::MoveFileA((dir / "b").c_str(), (dir / "c").c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::MoveFileA((dir / "b").c_str(), (dir / "c").c_str(), 0);
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "b"), (Bytes{3, 3, 3}));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "c"));
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 2").c_str()), 0);  // no temporaries
  EXPECT_NE(ucErrorOf([&] { UCFileOperation::MoveFileA((dir / "x").c_str(), (dir / "gone").c_str(), 0); }), 0);
}

TEST_F(UCFileOperationTest, CopyAndMoveFolders) {
  UCFileOperation::CreateFolder2((dir / "src/A/inner").c_str());
  UCTempFolder::WriteBytes(dir / "src/A/f", {1});
  UCTempFolder::WriteBytes(dir / "src/A/inner/g", {2});
  UCFileOperation::CreateFolder2((dir / "d1/A").c_str());
  UCFileOperation::CreateFolder((dir / "d2").c_str());
  UCFileOperation::CopyFolder((dir / "d1/A").c_str(), (dir / "src/A").c_str(), 0);  // into A itself
  UCFileOperation::CopyFolder((dir / "d2").c_str(), (dir / "src/A").c_str(), 0);    // creates d2/A
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "d1/A/inner/g"), (Bytes{2}));
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "d2/A/f"), (Bytes{1}));
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CopyFolder((dir / "d2").c_str(), (dir / "src/A").c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::CreateFolder((dir / "d3").c_str());
  UCFileOperation::MoveFolder((dir / "d3").c_str(), (dir / "src/A").c_str(), 1);
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "d3/A/inner/g"), (Bytes{2}));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "src/A"));
}

TEST_F(UCFileOperationTest, LockingIsAskedWithoutRenaming) {
  UCTempFolder::WriteBytes(dir / "held", {1});
  EXPECT_EQ(UCFileOperation::IsFileLocking((dir / "held").c_str()), 0);
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD e = 0;
  ASSERT_TRUE(ulOpenFile((dir / "held").c_str(), &h, GENERIC_READ, 0, OPEN_EXISTING, 0, 0, 0, &e));
  EXPECT_EQ(UCFileOperation::IsFileLocking((dir / "held").c_str()), 1);
  ulCloseFile(h);
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(UCFileOperationTest, CanSaveFileInAFolderWithoutWritePermission) {
  UCFileOperation::CreateFolder((dir / "ro").c_str());
  EXPECT_EQ(UCFileOperation::CanSaveFile((dir / "ro/new.doc").c_str()), 1);
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  UCTempFolder::WriteBytes(dir / "ro/keep", {1});
  UCFileOperation::SetReadOnly((dir / "ro").c_str(), 1);
  EXPECT_EQ(UCFileOperation::CanSaveFile((dir / "ro/new.doc").c_str()), 0);
  UCFileOperation::SetReadOnly((dir / "ro").c_str(), 0);
  EXPECT_TRUE(UCTempFolder::Exists(dir / "ro/keep"));
}

TEST_F(UCFileOperationTest, ReplaceFileSwapsInOneStep) {
  UCTempFolder::WriteBytes(dir / "target", {1, 1});
  UCTempFolder::WriteBytes(dir / "temp", {2});
  UCFileOperation::ReplaceFile((dir / "target").c_str(), (dir / "temp").c_str());
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "target"), (Bytes{2}));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "temp"));
}

// The clone shares its files until one side replaces one; the replacing folder swaps in whole.
TEST_F(UCFileOperationTest, CloneAndReplaceFolders) {
  std::filesystem::create_directories(dir / "a/sub");
  UCTempFolder::WriteBytes(dir / "a/f", {1});
  UCTempFolder::WriteBytes(dir / "a/sub/g", {2});
  UCTempFolder::WriteBytes(dir / "a/.qvsave-0123456789abcdef-0.tmp", {3});
  UCFileOperation::CloneFolder((dir / "b").c_str(), (dir / "a").c_str());
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "b/sub/g"), (Bytes{2}));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "b/.qvsave-0123456789abcdef-0.tmp"));
  UCTempFolder::WriteBytes(dir / "new", {9});
  UCFileOperation::ReplaceFile((dir / "b/f").c_str(), (dir / "new").c_str());
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "a/f"), (Bytes{1}));
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CloneFolder((dir / "b").c_str(), (dir / "a").c_str()); }),
            static_cast<int>(ERROR_FILE_EXISTS));

  UCFileOperation::ReplaceFolder((dir / "c").c_str(), (dir / "b").c_str());
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "c/f"), (Bytes{9}));
  EXPECT_FALSE(UCTempFolder::Exists(dir / "b"));
  UCFileOperation::ReplaceFolder((dir / "c").c_str(), (dir / "a").c_str());
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "c/f"), (Bytes{1}));
  EXPECT_EQ(UCTempFolder::ReadBytes(dir / "a/f"), (Bytes{9}));  // the replaced one, for the caller to delete
}

// Leftover named replacements go; one a running save holds, and other hidden files, stay.
TEST_F(UCFileOperationTest, StaleReplacementsOfAFolderGo) {
  UCReplacementFile::SetUnnamedForTest(0);
  UCTempFolder::WriteBytes(dir / "held", {1});
  {
    UCReplacementFile running((dir / "held").c_str());
    UCTempFolder::WriteBytes(dir / ".qvsave-0123456789abcdef-3.tmp", {1});
    UCTempFolder::WriteBytes(dir / ".qvsave-x.tmp", {1});
    UCReplacementFile::RemoveStaleIn(dir.Path());
    EXPECT_TRUE(UCTempFolder::Exists(running.GetPath()));
    EXPECT_FALSE(UCTempFolder::Exists(dir / ".qvsave-0123456789abcdef-3.tmp"));
    EXPECT_TRUE(UCTempFolder::Exists(dir / ".qvsave-x.tmp"));
  }
  UCReplacementFile::SetUnnamedForTest(1);
}

}  // namespace
