/*
 * Runs the file calls against a real temporary folder and the path splitting on plain strings. The
 * UlFile fixture makes a fresh folder for each test and removes it afterwards, so names may repeat
 * between tests. Results are checked twice where it matters: by the Win32 number that came back
 * and by asking POSIX directly through stat or access. The path tests centre on characters whose
 * second byte is 0x5C, the ASCII backslash.
 */
#include "platform/ulw/ulfile.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ulw/ulerror.h"

namespace {

class UlFile : public ::testing::Test {
 protected:
  std::string dir;  // native (UTF-8) and ASCII, so also valid CP932
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char tmpl[] = "/tmp/ulfileXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    std::string cmd = "rm -rf '" + dir + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
  }
  // The result of ulOpenFile is dropped because the handle tells it too: h starts as null, so
  // INVALID_HANDLE_VALUE after a failure shows that the call itself has set it.
  HANDLE Open(const std::string &path, DWORD access, DWORD share, DWORD creation, DWORD *error) {
    HANDLE h = nullptr;
    ulOpenFile(path.c_str(), &h, access, share, creation, 0, 0, 0, error);
    return h;
  }
};

TEST_F(UlFile, WriteAndReadBackUnderAJapaneseName) {
  const std::string path = dir + "/\x95\x5C\x8E\xA6.txt";  // 表示.txt in CP932
  DWORD error = 1;
  HANDLE h = Open(path, GENERIC_WRITE, 0, CREATE_NEW, &error);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 0u);
  DWORD done = 0;
  ASSERT_TRUE(ulWriteFile(h, "hello world", 11, &done, &error));
  EXPECT_EQ(done, 11u);
  ASSERT_TRUE(ulCloseFile(h));

  struct stat st;
  // The literal here is UTF-8, so stat finds the file only if the CP932 bytes were converted on
  // the way.
  EXPECT_EQ(stat((dir + "/表示.txt").c_str(), &st), 0) << "the name reaches the file system as UTF-8";

  h = Open(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, OPEN_EXISTING, &error);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  char buffer[32] = {};
  ASSERT_TRUE(ulReadFile(h, buffer, 5, &done, &error));
  EXPECT_EQ(std::string(buffer, done), "hello");
  // Reading five bytes left the position at 5, so the eleven bytes of "hello world" are cut to
  // "hello".
  ASSERT_TRUE(ulSetEndOfFile(h));
  ASSERT_TRUE(ulReadFile(h, buffer, sizeof(buffer), &done, &error));
  EXPECT_EQ(done, 0u) << "reading at the end succeeds with nothing done";
  ulCloseFile(h);
  EXPECT_EQ(stat((dir + "/表示.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 5);
}

TEST_F(UlFile, OpenFailuresCarryWin32Numbers) {
  DWORD error = 0;
  EXPECT_EQ(Open(dir + "/missing", GENERIC_READ, 1, OPEN_EXISTING, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 2u);
  EXPECT_EQ(ulGetLastError(), 2u);
  // Here the folder "/no" is missing and not just the last name, which makes it 3 instead of 2.
  EXPECT_EQ(Open(dir + "/no/such", GENERIC_WRITE, 0, CREATE_ALWAYS, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 3u);

  // Share 0 takes the exclusive lock, and h stays open until the refusals below are done.
  HANDLE h = Open(dir + "/a", GENERIC_WRITE, 0, CREATE_NEW, &error);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // O_EXCL fails inside open, before the lock is tried, hence 80 and not 32.
  EXPECT_EQ(Open(dir + "/a", GENERIC_WRITE, 0, CREATE_NEW, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 80u);
  EXPECT_EQ(Open(dir + "/a", GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, &error), INVALID_HANDLE_VALUE)
      << "a file opened without sharing";
  EXPECT_EQ(error, 32u);
  DWORD done = 0;
  ulWriteFile(h, "data", 4, &done, &error);
  // CREATE_ALWAYS would empty the file, but the lock is refused first; the four bytes counted
  // below prove that order.
  EXPECT_EQ(Open(dir + "/a", GENERIC_WRITE, 0, CREATE_ALWAYS, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 32u);
  struct stat st;
  ASSERT_EQ(stat((dir + "/a").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 4) << "a refused open does not empty the file";
  ulCloseFile(h);

  // 9 is no creation mode, so the call ends with 87 before the file is touched.
  EXPECT_EQ(Open(dir + "/a", GENERIC_READ, 1, 9, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 87u);
  EXPECT_EQ(Open(dir, GENERIC_READ, 1, OPEN_EXISTING, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 5u);
  // 300 letters exceed the 259-byte limit on their own, whatever the length of the temporary
  // folder.
  EXPECT_EQ(Open(dir + "/" + std::string(300, 'x'), GENERIC_READ, 1, OPEN_EXISTING, &error), INVALID_HANDLE_VALUE);
  EXPECT_EQ(error, 206u) << "a long path is refused, not cut";
}

TEST_F(UlFile, DeleteOnCloseLeavesNoName) {
  DWORD error = 0;
  HANDLE h = nullptr;
  ASSERT_TRUE(ulOpenFile((dir + "/SWP1").c_str(), &h, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                         FILE_FLAG_NO_BUFFERING | FILE_FLAG_DELETE_ON_CLOSE, 0, 0, &error));
  // The name is already gone while the handle is still open.
  EXPECT_NE(access((dir + "/SWP1").c_str(), F_OK), 0);
  ulCloseFile(h);
}

TEST_F(UlFile, FoldersDeletionAndRenaming) {
  DWORD error = 0;
  const std::string folder = dir + "/sub";
  ASSERT_TRUE(ulCreateFolder(folder.c_str(), nullptr, &error));
  EXPECT_FALSE(ulCreateFolder(folder.c_str(), nullptr, &error));
  EXPECT_EQ(error, 183u);

  HANDLE h = Open(dir + "/old", GENERIC_WRITE, 0, CREATE_NEW, &error);
  ulCloseFile(h);
  h = Open(dir + "/taken", GENERIC_WRITE, 0, CREATE_NEW, &error);
  ulCloseFile(h);
  // The new path comes first and the old one second, the reverse of rename.
  EXPECT_FALSE(ulChangeFileName((dir + "/taken").c_str(), (dir + "/old").c_str(), &error));
  EXPECT_EQ(error, 80u);
  EXPECT_EQ(access((dir + "/old").c_str(), F_OK), 0) << "a refused rename loses nothing";
  ASSERT_TRUE(ulChangeFileName((dir + "/new").c_str(), (dir + "/old").c_str(), &error));
  EXPECT_EQ(access((dir + "/new").c_str(), F_OK), 0);

  ASSERT_TRUE(ulDeleteFile((dir + "/new").c_str(), &error));
  EXPECT_FALSE(ulDeleteFile((dir + "/new").c_str(), &error));
  EXPECT_EQ(error, 2u);
  // The folder still exists, so the failure is 5 for a wrong kind of object and not 2 for a
  // missing one.
  EXPECT_FALSE(ulDeleteFile(folder.c_str(), &error));
  EXPECT_EQ(error, 5u);
}

TEST_F(UlFile, ShortcutsAreSymbolicLinks) {
  DWORD error = 0;
  ulCloseFile(Open(dir + "/target", GENERIC_WRITE, 0, CREATE_NEW, &error));
  ASSERT_EQ(symlink((dir + "/target").c_str(), (dir + "/link").c_str()), 0);
  char buffer[MAX_PATH];
  ASSERT_TRUE(ulwGetShortcutLink((dir + "/link").c_str(), buffer, sizeof(buffer)));
  // The expected path is resolved as well, because the temporary folder may itself be reached
  // through a link.
  char *real = realpath((dir + "/target").c_str(), nullptr);
  EXPECT_STREQ(buffer, real);
  std::free(real);
  EXPECT_FALSE(ulwGetShortcutLink((dir + "/target").c_str(), buffer, sizeof(buffer)));
  EXPECT_STREQ(buffer, "");
  // lstat accepts this link since the link itself exists; realpath then fails on the missing
  // target.
  ASSERT_EQ(symlink((dir + "/gone").c_str(), (dir + "/dangling").c_str()), 0);
  EXPECT_FALSE(ulwGetShortcutLink((dir + "/dangling").c_str(), buffer, sizeof(buffer)));
}

TEST(UlPathParts, SplitsStepOverDoubleByteCharacters) {
  // Each row holds the path and the four parts expected from it: name, folder, name without
  // extension, and extension.
  const struct {
    const char *path, *name, *folder, *base, *ext;
  } cases[] = {
      {"/home/u/pic.tar.png", "pic.tar.png", "/home/u", "pic.tar", "png"},
      {"/home/u/dir/", "dir", "/home/u", "dir", ""},
      {"/top", "top", "/", "top", ""},
      {"/", "", "/", "", ""},
      {"name.txt", "name.txt", "", "name", "txt"},
      {"/a/.hidden", ".hidden", "/a", ".hidden", ""},
      {"/a/b.", "b.", "/a", "b", ""},
      // 表 ends in 0x5C: no separator there
      {"/x/\x95\x5C.qv", "\x95\x5C.qv", "/x", "\x95\x5C", "qv"},
      {"/x/\x83\x5C\x83\x5C", "\x83\x5C\x83\x5C", "/x", "\x83\x5C\x83\x5C", ""},
  };
  // One buffer serves the four calls in turn, so a missing terminator would show up as leftovers
  // of the longer text before it.
  for (const auto &c : cases) {
    char buffer[MAX_PATH];
    ulGetFileNamefromFullPath(c.path, buffer);
    EXPECT_STREQ(buffer, c.name) << c.path;
    ulGetFolderfromFullPath(c.path, buffer);
    EXPECT_STREQ(buffer, c.folder) << c.path;
    ulGetFileNameDelExt(c.path, buffer);
    EXPECT_STREQ(buffer, c.base) << c.path;
    ulCopyExtension(c.path, buffer);
    EXPECT_STREQ(buffer, c.ext) << c.path;
  }
}

// The name is four bytes long and only three fit beside the terminator. The third would be half a
// character, so two are kept.
TEST(UlPathParts, SmallBufferIsCutOnACharacterAndTerminated) {
  char buffer[4];
  ulGetFileNamefromFullPath("/d/ab\x95\x5C", buffer, sizeof(buffer));
  EXPECT_STREQ(buffer, "ab");
}

TEST(UlPathParts, NativeConversionRoundTripsAndRefusesBadText) {
  std::string native, back;
  ASSERT_TRUE(ulPathToNative("/\x95\x5C", native));
  EXPECT_EQ(native, "/表");
  ASSERT_TRUE(ulPathFromNative(native.c_str(), back));
  EXPECT_EQ(back, "/\x95\x5C");
  // A lead byte without its partner is incomplete CP932, and the conversion is refused instead of
  // dropping it.
  EXPECT_FALSE(ulPathToNative("/\x95", native));
  EXPECT_EQ(ulGetLastError(), 1113u);
}

}  // namespace
