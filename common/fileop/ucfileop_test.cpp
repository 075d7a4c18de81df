/*
 * Runs the file operations against real files in a test folder and checks what is left on disk,
 * what contents it has and which error number was raised. The base fixture removes the retry
 * pauses and resets the fault hook, and a derived one also points the trash into the test folder
 * through the environment. Expected failures are run inside ucErrorOf, which turns a raised error
 * into a number to compare. Several tests build on state left by their own earlier lines, so the
 * order of statements within a test matters.
 */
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
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/uctrash.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/testsupport/testprocess.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Retries run without their pauses, and every test leaves the fault hook as it found it.
class UCFileOperationTest : public ::testing::Test {
 protected:
  // With real pauses, one delete that keeps failing would wait 31 times 300 ms, over 9 seconds.
  // The scale is set through a free function and outlasts the fixture object, so TearDown has to
  // put it back.
  void SetUp() override { ucSetFileOperationDelayScaleForTest(0); }
  void TearDown() override {
    ucSetFileOperationFaultProcForTest(nullptr);
    ucSetFileOperationDelayScaleForTest(100);
  }
  // Googletest builds a new fixture object for each test, so files are not carried from one test
  // to the next through this member. The tests that count directory entries rely on it starting
  // empty.
  UCTestFolder dir;
};

TEST_F(UCFileOperationTest, CreateFolderAndMissingParents) {
  UCFileOperation::CreateFolder(dir.Native("a").c_str());
  UCFileOperation::CreateFolder(dir.Native("a/").c_str());  // exists: nothing
  UCTestFolder::WriteBytes(dir.Native("file"), {1});
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CreateFolder(dir.Native("file").c_str()); }), UC_ERR_EXISTS);

  // Three missing parents are within the limit of five. The second path needs six, q1 to q6, and
  // is refused; the check on q1 shows that no partial chain of folders stays behind.
  UCFileOperation::CreateFolder2(dir.Native("p1/p2/p3/leaf").c_str());
  EXPECT_TRUE(UCFileOperation::IsFolder(dir.Native("p1/p2/p3/leaf").c_str()));
  const int e = ucErrorOf([&] { UCFileOperation::CreateFolder2(dir.Native("q1/q2/q3/q4/q5/q6/leaf").c_str()); });
  EXPECT_EQ(e, ERROR_PATH_NOT_FOUND);
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("q1")));
}

TEST_F(UCFileOperationTest, TestsOnMissingPaths) {
  // The leading dot matters: IsHidden must answer 0 because nothing exists there, although the
  // name alone would count as hidden.
  const std::string missing = dir.Native(".missing");
  EXPECT_EQ(UCFileOperation::IsExistence(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsHidden(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::GetReadOnly(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsFolder(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsFileLocking(missing.c_str()), 0);
  EXPECT_EQ(UCFileOperation::IsExistence(""), 0);
  UCTestFolder::WriteBytes(dir.Native(".hidden"), {1});
  EXPECT_EQ(UCFileOperation::IsHidden(dir.Native(".hidden").c_str()), 1);
  UCFileOperation::SetReadOnly(dir.Native(".hidden").c_str(), 1);
  EXPECT_EQ(UCFileOperation::GetReadOnly(dir.Native(".hidden").c_str()), 1);
  UCFileOperation::SetReadOnly(dir.Native(".hidden").c_str(), 0);
  EXPECT_EQ(UCFileOperation::GetReadOnly(dir.Native(".hidden").c_str()), 0);
  // The folder holds only .hidden at this point, so a hidden file is enough to make a folder count
  // as not empty.
  EXPECT_EQ(UCFileOperation::IsFolderEmpty(dir.Path().c_str()), 0);
  UCFileOperation::CreateFolder(dir.Native("e").c_str());
  EXPECT_EQ(UCFileOperation::IsFolderEmpty(dir.Native("e").c_str()), 1);
  // Neither e/f nor e/f/g exists, so the answer cannot depend on the lower path being on disk. The
  // reversed pair in the next check shows that a parent is not a child of its own subfolder.
  EXPECT_EQ(UCFileOperation::IsChildFolder(dir.Path().c_str(), (dir.Native("e/f/g")).c_str()), 1);
  EXPECT_EQ(UCFileOperation::IsChildFolder(dir.Native("e").c_str(), dir.Path().c_str()), 0);
}

// The user's trash below the test's folder: HOME too, as the trash serves the mount of the home folder.
class TrashTest : public UCFileOperationTest {
 protected:
  // Both variables are recorded before either is changed. An empty optional marks one that was not
  // set at all, which is different from one set to an empty string. XDG_DATA_HOME is only saved
  // here; each test points it where it needs it.
  void SetUp() override {
    UCFileOperationTest::SetUp();
    for (const char *name : {"HOME", "XDG_DATA_HOME"}) {
      const char *v = std::getenv(name);
      saved.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
    }
    setenv("HOME", dir.Path().c_str(), 1);
  }
  void TearDown() override {
    // A variable that was unset has to be removed again rather than set to an empty value, or
    // later code in the same process would see a different environment.
    for (const auto &[name, value] : saved) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    UCFileOperationTest::TearDown();
  }
  // Includes hidden entries but not the two dot entries, and does not descend into subfolders.
  // QDir sorts by name by default, so a result can be compared with a list written in that order.
  static QStringList Listed(const std::string &folder) {
    return QDir(QString::fromStdString(folder)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
  }
  std::vector<std::pair<const char *, std::optional<std::string>>> saved;
};

TEST_F(TrashTest, DeletedItemsAreFoundInTheTrash) {
  setenv("XDG_DATA_HOME", (dir.Native("data")).c_str(), 1);  // not there yet: made on the first move
  UCTestFolder::WriteBytes(dir.Native("doc.txt"), {1, 2});
  UCTestFolder::WriteBytes(dir.Native("plain"), {3});
  // The three calls separate the cases: flag 1 moves to the trash, flag 0 removes for good, and a
  // missing path does nothing. That is why doc.txt alone is expected in the trash below.
  UCFileOperation::Delete(dir.Native("doc.txt").c_str(), 1);
  UCFileOperation::Delete(dir.Native("plain").c_str(), 0);
  UCFileOperation::Delete(dir.Native("never-was").c_str(), 1);
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("doc.txt")));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("plain")));
  const std::string trash = dir.Native("data/Trash");
  ASSERT_EQ(Listed(trash + "/files"), QStringList{"doc.txt"});
  EXPECT_EQ(UCTestFolder::ReadBytes(trash + "/files/doc.txt"), (Bytes{1, 2}));
  // The info file is INI text, so QSettings can read it: the group is "Trash Info" and the key
  // Path holds the place the item was deleted from.
  QSettings info(QString::fromStdString(trash + "/info/doc.txt.trashinfo"), QSettings::IniFormat);
  EXPECT_EQ(info.value("Trash Info/Path").toString().toStdString(), dir.Native("doc.txt"));
  // A second file of the same name, and a whole folder, take entries of their own.
  UCTestFolder::WriteBytes(dir.Native("doc.txt"), {9});
  // SafeDelete is used from here on because it raises on failure, where Delete would hide it.
  UCFileOperation::SafeDelete(dir.Native("doc.txt").c_str(), 1);
  UCFileOperation::CreateFolder2(dir.Native("tree/sub").c_str());
  UCTestFolder::WriteBytes(dir.Native("tree/sub/f"), {1});
  UCFileOperation::SafeDelete(dir.Native("tree").c_str(), 1);
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("tree")));
  // Three entries: the first doc.txt, the second one under another name, and tree. The contents of
  // tree are not counted, as the listing covers one level only.
  EXPECT_EQ(Listed(trash + "/files").size(), 3);
  EXPECT_EQ(Listed(trash + "/info").size(), 3);
  EXPECT_TRUE(UCTestFolder::Exists(trash + "/files/tree/sub/f"));
}

TEST_F(TrashTest, ARefusedItemStaysAndTheDeleteFails) {
  // A file where the data folder should be: no trash can be made there.
  UCTestFolder::WriteBytes(dir.Native("blocker"), {0});
  setenv("XDG_DATA_HOME", (dir.Native("blocker/data")).c_str(), 1);
  UCTestFolder::WriteBytes(dir.Native("keep.txt"), {4, 5});
  // The same refusal is seen at three levels: ucMoveToTrash returns the error, SafeDelete raises
  // it once its retries are used up, and Delete swallows it. The file must survive all three.
  EXPECT_EQ(ucMoveToTrash(dir.Native("keep.txt")), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::SafeDelete(dir.Native("keep.txt").c_str(), 1); }), ERROR_PATH_NOT_FOUND);
  UCFileOperation::Delete(dir.Native("keep.txt").c_str(), 1);
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("keep.txt")), (Bytes{4, 5}));
  // Nothing was put anywhere else in its place.
  EXPECT_EQ(Listed(dir.Path()), (QStringList{"blocker", "keep.txt"}));
}

// Number of deletes still to be refused. It is a global because the hook is a plain function
// pointer and cannot carry state of its own.
int g_failures = 0;
DWORD FailSomeDeletes(int operation, const char *) {
  // Other operations pass without using up a failure, so the count measures delete attempts alone.
  if (operation != UCFILEOP_DELETE || g_failures == 0) return 0;
  --g_failures;
  return ERROR_SHARING_VIOLATION;
}

TEST_F(UCFileOperationTest, SafeDeleteRetriesWhileThePathExists) {
  ucSetFileOperationFaultProcForTest(FailSomeDeletes);
  UCTestFolder::WriteBytes(dir.Native("f"), {1});
  g_failures = 31;  // 32 attempts in all: the last one succeeds
  UCFileOperation::SafeDelete(dir.Native("f").c_str(), 0);
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("f")));
  UCTestFolder::WriteBytes(dir.Native("f"), {1});
  // One failure more than the retries can absorb: the first attempt and its 31 retries are all
  // refused, the last error is raised and the file is still there.
  g_failures = 32;
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::SafeDelete(dir.Native("f").c_str(), 0); }), ERROR_SHARING_VIOLATION);
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("f")));
}

// The file system here tells letter case apart: a name that differs only by case is another name.
TEST_F(UCFileOperationTest, RenameGivesTheFileItsNewNameInItsFolder) {
  UCTestFolder::WriteBytes(dir.Native("b.txt"), {1});
  // The path object follows the file: after a successful rename it holds the new full path, which
  // the next rename starts from.
  UCFilePath path = dir.PathOf("b.txt");
  path.Rename("c.txt");
  EXPECT_EQ(std::string(path), dir.Native("c.txt"));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("b.txt")));

  path.Rename("C.TXT");
  EXPECT_EQ(std::string(path), dir.Native("C.TXT"));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("C.TXT")), (Bytes{1})) << "a change of letter case alone was not made";
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("c.txt")));

  path.SafeRename("Page");
  EXPECT_EQ(std::string(path), dir.Native("Page"));
  path.SafeRename("page");
  EXPECT_EQ(std::string(path), dir.Native("page"));
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("page")));

  path.Rename("page");  // the same name: nothing to do
  EXPECT_EQ(std::string(path), dir.Native("page"));

  // A file that has the name already is never replaced.
  UCTestFolder::WriteBytes(dir.Native("PAGE"), {2});
  // PAGE and page are two files here, so this is a real collision. The failed rename must leave
  // the path object on its old name as well as both files unchanged.
  EXPECT_NE(ucErrorOf([&] { path.Rename("PAGE"); }), 0);
  EXPECT_EQ(std::string(path), dir.Native("page"));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("PAGE")), (Bytes{2}));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("page")), (Bytes{1}));
}

TEST_F(UCFileOperationTest, CopyAndMoveFiles) {
  UCTestFolder::WriteBytes(dir.Native("a"), {1});
  UCTestFolder::WriteBytes(dir.Native("b"), {2, 2});
  // Destination comes first, so a is copied onto b. The refused call has to leave b in place for
  // the replacing call that follows.
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CopyFileA(dir.Native("b").c_str(), (dir.Native("a")).c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::CopyFileA(dir.Native("b").c_str(), (dir.Native("a")).c_str(), 0);
  // The old b was longer, two bytes against one, so a leftover second byte would show that the
  // contents were not replaced as a whole.
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("b")), (Bytes{1}));
  UCTestFolder::WriteBytes(dir.Native("c"), {3, 3, 3});
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::MoveFileA(dir.Native("b").c_str(), (dir.Native("c")).c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::MoveFileA(dir.Native("b").c_str(), (dir.Native("c")).c_str(), 0);
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("b")), (Bytes{3, 3, 3}));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("c")));
  // The entries left are a and b, since c was moved away. The -A option also lists dot names, so a
  // hidden temporary file would raise the count.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 2").c_str()), 0);  // no temporaries
  EXPECT_NE(ucErrorOf([&] { UCFileOperation::MoveFileA(dir.Native("x").c_str(), (dir.Native("gone")).c_str(), 0); }), 0);
}

TEST_F(UCFileOperationTest, CopyAndMoveFolders) {
  UCFileOperation::CreateFolder2(dir.Native("src/A/inner").c_str());
  UCTestFolder::WriteBytes(dir.Native("src/A/f"), {1});
  UCTestFolder::WriteBytes(dir.Native("src/A/inner/g"), {2});
  UCFileOperation::CreateFolder2(dir.Native("d1/A").c_str());
  UCFileOperation::CreateFolder(dir.Native("d2").c_str());
  // The two calls differ in the destination's last name. d1/A already ends in the source's name
  // and receives the contents directly, giving d1/A/inner/g; d2 does not, so the folder goes below
  // it as d2/A.
  UCFileOperation::CopyFolder(dir.Native("d1/A").c_str(), (dir.Native("src/A")).c_str(), 0);  // into A itself
  UCFileOperation::CopyFolder(dir.Native("d2").c_str(), (dir.Native("src/A")).c_str(), 0);    // creates d2/A
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("d1/A/inner/g")), (Bytes{2}));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("d2/A/f")), (Bytes{1}));
  // Refused because the earlier copy made d2/A; d2 itself existing is not the reason. The move
  // into d3 below succeeds with the same flag, as d3/A does not exist yet.
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CopyFolder(dir.Native("d2").c_str(), (dir.Native("src/A")).c_str(), 1); }),
            UC_ERR_EXISTS);
  UCFileOperation::CreateFolder(dir.Native("d3").c_str());
  UCFileOperation::MoveFolder(dir.Native("d3").c_str(), (dir.Native("src/A")).c_str(), 1);
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("d3/A/inner/g")), (Bytes{2}));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("src/A")));
}

TEST_F(UCFileOperationTest, LockingIsAskedWithoutRenaming) {
  UCTestFolder::WriteBytes(dir.Native("held"), {1});
  EXPECT_EQ(UCFileOperation::IsFileLocking(dir.Native("held").c_str()), 0);
  HANDLE h = INVALID_HANDLE_VALUE;
  DWORD e = 0;
  // An assertion rather than an expectation, since the next check means nothing without an open
  // handle. The handle belongs to this same process and must still be reported as a holder.
  ASSERT_TRUE(ulOpenFile(dir.Native("held").c_str(), &h, GENERIC_READ, 0, OPEN_EXISTING, 0, 0, 0, &e));
  EXPECT_EQ(UCFileOperation::IsFileLocking(dir.Native("held").c_str()), 1);
  ulCloseFile(h);
  // One entry remains, so asking about the lock left no extra file behind.
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
}

TEST_F(UCFileOperationTest, CanSaveFileInAFolderWithoutWritePermission) {
  UCFileOperation::CreateFolder(dir.Native("ro").c_str());
  // new.doc does not exist; the question is about its folder, and asking must work before the file
  // is made.
  EXPECT_EQ(UCFileOperation::CanSaveFile(dir.Native("ro/new.doc").c_str()), 1);
  if (geteuid() == 0)
    QV_SKIP_NOT_APPLICABLE() << "permissions do not bind root; the refusal is seen when the tests run as another user";
  // Written while the folder still accepts new files; once it is read-only, an ordinary user could
  // not create this one.
  UCTestFolder::WriteBytes(dir.Native("ro/keep"), {1});
  UCFileOperation::SetReadOnly(dir.Native("ro").c_str(), 1);
  EXPECT_EQ(UCFileOperation::CanSaveFile(dir.Native("ro/new.doc").c_str()), 0);
  // Write permission has to come back before the test ends, because removing an entry needs it on
  // the folder that contains the entry.
  UCFileOperation::SetReadOnly(dir.Native("ro").c_str(), 0);
  EXPECT_TRUE(UCTestFolder::Exists(dir.Native("ro/keep")));
}

TEST_F(UCFileOperationTest, ReplaceFileSwapsInOneStep) {
  UCTestFolder::WriteBytes(dir.Native("target"), {1, 1});
  UCTestFolder::WriteBytes(dir.Native("temp"), {2});
  UCFileOperation::ReplaceFile(dir.Native("target").c_str(), (dir.Native("temp")).c_str());
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("target")), (Bytes{2}));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("temp")));
}

// The clone shares its files until one side replaces one; the replacing folder swaps in whole.
TEST_F(UCFileOperationTest, CloneAndReplaceFolders) {
  std::filesystem::create_directories(dir.Native("a/sub"));
  UCTestFolder::WriteBytes(dir.Native("a/f"), {1});
  UCTestFolder::WriteBytes(dir.Native("a/sub/g"), {2});
  // A name in the pattern of the saves' hidden temporary files, which the clone must leave out
  // while it copies everything else, subfolders included.
  UCTestFolder::WriteBytes(dir.Native("a/.qvsave-0123456789abcdef-0.tmp"), {3});
  UCFileOperation::CloneFolder(dir.Native("b").c_str(), (dir.Native("a")).c_str());
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("b/sub/g")), (Bytes{2}));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("b/.qvsave-0123456789abcdef-0.tmp")));
  UCTestFolder::WriteBytes(dir.Native("new"), {9});
  // The replacement gives b/f a new file under the old name, so a/f keeps its byte even where both
  // names were hard links to one file. Writing into b/f in place would have changed a/f too.
  UCFileOperation::ReplaceFile(dir.Native("b/f").c_str(), (dir.Native("new")).c_str());
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("a/f")), (Bytes{1}));
  EXPECT_EQ(ucErrorOf([&] { UCFileOperation::CloneFolder(dir.Native("b").c_str(), (dir.Native("a")).c_str()); }),
            static_cast<int>(ERROR_FILE_EXISTS));

  // Without an existing c this is a plain rename and b disappears. The second call finds c present
  // and exchanges the two: c/f goes from 9 to 1, and a/f from 1 to 9.
  UCFileOperation::ReplaceFolder(dir.Native("c").c_str(), (dir.Native("b")).c_str());
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("c/f")), (Bytes{9}));
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("b")));
  UCFileOperation::ReplaceFolder(dir.Native("c").c_str(), (dir.Native("a")).c_str());
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("c/f")), (Bytes{1}));
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("a/f")), (Bytes{9}));  // the replaced one, for the caller to delete
}

// Leftover named replacements go; one a running save holds, and other hidden files, stay.
TEST_F(UCFileOperationTest, StaleReplacementsOfAFolderGo) {
  // Forces the named form, because an unnamed file has no entry in the folder that the cleanup
  // could find or spare.
  UCReplacementFile::SetUnnamedForTest(0);
  UCTestFolder::WriteBytes(dir.Native("held"), {1});
  {
    // The block keeps this replacement alive during the cleanup. It is never committed, so its
    // destructor drops the new contents at the closing brace and held stays as it was.
    UCReplacementFile running(dir.Native("held").c_str());
    UCTestFolder::WriteBytes(dir.Native(".qvsave-0123456789abcdef-3.tmp"), {1});
    // Shares the prefix and ending but not the full pattern, so the cleanup must not take it for
    // one of its own files.
    UCTestFolder::WriteBytes(dir.Native(".qvsave-x.tmp"), {1});
    UCReplacementFile::RemoveStaleIn(dir.Path());
    EXPECT_TRUE(UCTestFolder::Exists(running.GetPath()));
    EXPECT_FALSE(UCTestFolder::Exists(dir.Native(".qvsave-0123456789abcdef-3.tmp")));
    EXPECT_TRUE(UCTestFolder::Exists(dir.Native(".qvsave-x.tmp")));
  }
  // TearDown does not reset this switch, so the test does it itself. The checks above are
  // non-fatal expectations, which lets this line run even when one of them fails; a fatal
  // assertion would skip it.
  UCReplacementFile::SetUnnamedForTest(1);
}

}  // namespace
