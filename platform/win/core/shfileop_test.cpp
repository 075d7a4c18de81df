/*
 * Exercises the shell copy on real files inside a test folder. Each test builds a source tree,
 * passes NUL-separated paths through copyInto, and checks both the returned code and what is then
 * on disk. Together they cover plain copies, name collisions and refused or failed requests.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "platform/win/windows.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, so a match with non-empty text also shows
// that the file exists.
std::string contentOf(const fs::path &p) {
  std::ifstream in(p);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int copyInto(const std::string &list, const std::string &to, WORD flags) {
  // The added NUL and the one c_str() supplies make the double ending a path list needs. The
  // string must outlive the call, as op only points into it.
  const std::string dest = to + std::string(1, '\0');
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_COPY;
  op.pFrom = list.c_str();  // the string's own NUL ends the list after the last path's
  op.pTo = dest.c_str();
  op.fFlags = flags;
  return SHFileOperationA(&op);
}

constexpr WORD kExport = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR | FOF_RENAMEONCOLLISION | FOF_SILENT;

TEST(ShellFileOperation, CopiesFilesAndFoldersWithTheirContentIntoANewFolder) {
  UCTestFolder t;
  const fs::path root(t.Path());
  fs::create_directories(root / "src/tone/inner");
  std::ofstream(root / "src/tone/info.mfd") << "descriptor";
  std::ofstream(root / "src/tone/inner/icon.jpg") << "icon";
  std::ofstream(root / "src/a.txt") << "a";
  // The separator is appended as a char; the string literal "\0" would append nothing.
  const std::string list = (root / "src/tone").string() + '\0' + (root / "src/a.txt").string() + '\0';
  // Neither "out" nor "deeper" exists yet, so this also checks that missing parents are created.
  ASSERT_EQ(copyInto(list, (root / "out/deeper").string(), kExport), 0);
  EXPECT_EQ(contentOf(root / "out/deeper/tone/info.mfd"), "descriptor");
  EXPECT_EQ(contentOf(root / "out/deeper/tone/inner/icon.jpg"), "icon");
  EXPECT_EQ(contentOf(root / "out/deeper/a.txt"), "a");
  EXPECT_EQ(contentOf(root / "src/a.txt"), "a") << "the source stays";
}

TEST(ShellFileOperation, CollidingNamesAreNumberedOrReplaced) {
  UCTestFolder t;
  const fs::path root(t.Path());
  fs::create_directories(root / "src/tone");
  fs::create_directories(root / "out/tone");
  std::ofstream(root / "src/tone/x") << "new";
  std::ofstream(root / "src/a.txt") << "new";
  std::ofstream(root / "out/a.txt") << "old";
  std::ofstream(root / "out/tone/x") << "old";
  const std::string list = (root / "src/tone").string() + '\0' + (root / "src/a.txt").string() + '\0';
  ASSERT_EQ(copyInto(list, (root / "out").string(), kExport), 0);
  // The second run finds both the plain name and "(2)" taken, so its copies become "(3)", which
  // the checks below expect.
  ASSERT_EQ(copyInto(list, (root / "out").string(), kExport), 0);
  EXPECT_EQ(contentOf(root / "out/a.txt"), "old");
  EXPECT_EQ(contentOf(root / "out/a (2).txt"), "new");
  EXPECT_EQ(contentOf(root / "out/a (3).txt"), "new");
  EXPECT_EQ(contentOf(root / "out/tone/x"), "old");
  EXPECT_EQ(contentOf(root / "out/tone (2)/x"), "new");
  EXPECT_EQ(contentOf(root / "out/tone (3)/x"), "new");
  // Without the flag the copy takes the place of what was there.
  ASSERT_EQ(copyInto((root / "src/a.txt").string() + '\0', (root / "out").string(), FOF_NOCONFIRMATION), 0);
  EXPECT_EQ(contentOf(root / "out/a.txt"), "new");
}

TEST(ShellFileOperation, RefusalsLeaveNothingBehind) {
  UCTestFolder t;
  const fs::path root(t.Path());
  fs::create_directories(root / "src/sub");
  EXPECT_EQ(copyInto((root / "missing").string() + '\0', (root / "out").string(), kExport), ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(copyInto((root / "src").string() + '\0', (root / "src/sub").string(), kExport), ERROR_INVALID_PARAMETER)
      << "a folder into itself";
  EXPECT_FALSE(fs::exists(root / "src/sub/src"));
  SHFILEOPSTRUCTA op{};
  op.wFunc = FO_DELETE;
  // op has null path lists here: the function code is checked before the lists, so the answer is
  // "not supported" and not "invalid parameter".
  EXPECT_EQ(SHFileOperationA(&op), ERROR_NOT_SUPPORTED);
  // A folder holding a file that cannot be read is not copied in part.
  std::ofstream(root / "src/sub/secret") << "s";
  // This file can be read, so it may already be copied when "secret" fails. That dest/src is
  // absent afterwards shows the partial copy was removed.
  std::ofstream(root / "src/open") << "o";
  chmod((root / "src/sub/secret").c_str(), 0);
  // Root can read a file whatever its mode, so the copy would succeed and the checks would not
  // hold.
  if (geteuid() != 0) {
    EXPECT_NE(copyInto((root / "src").string() + '\0', (root / "dest").string(), kExport), 0);
    EXPECT_FALSE(fs::exists(root / "dest/src"));
  }
  chmod((root / "src/sub/secret").c_str(), 0600);
}

}  // namespace
