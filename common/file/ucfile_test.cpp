/*
 * Runs the file class against real files in a fresh folder per test. Positions, lengths and times
 * are checked through the class, and the copied times also through stat. Failures are compared as
 * plain numbers by ErrorOf, which turns a raised exception into its code.
 */
#include "common/file/ucfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/time/uctime.h"
#include "platform/ulw/ulfile.h"

namespace {

class UCFileTest : public ::testing::Test {
 protected:
  UCFilePath PathOf(const char *name) const { return dir_.PathOf(name); }

  UCTestFolder dir_;
};

// Answers 0 when the action raises nothing, so one EXPECT_EQ covers both a missing and a wrong
// error.
template <class Action>
int ErrorOf(Action action) {
  try {
    action();
  } catch (UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

TEST_F(UCFileTest, WriteSeekReadAndEnd) {
  UCFile file;
  file.Create(PathOf("a.bin"), 0, 0, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  DWORD done = 0;
  file.Write("abcdef", 6, &done);
  EXPECT_EQ(6u, done);
  EXPECT_EQ(6, file.GetPosition());
  // Six bytes are written, so four back is offset 2. The read asks for 8 and gets "cdef"; the
  // zeroed buffer ends the string.
  file.Seek(-4, 1);
  char buffer[8] = {};
  file.Read(buffer, 8, &done);
  EXPECT_EQ(4u, done);  // the end of the file cuts a read short
  EXPECT_STREQ("cdef", buffer);
  file.Seek(4, 0);
  EXPECT_EQ(38, ErrorOf([&] { file.Read(buffer, 4); }));  // no count asked: a short read is an error
  file.Seek(3, 0);
  file.SetEOF();
  EXPECT_EQ(3, file.GetLength());
  file.Seek(0, 2);
  EXPECT_EQ(3, file.GetPosition());
  file.Close();
  EXPECT_EQ(INVALID_HANDLE_VALUE, static_cast<HANDLE>(file));
}

TEST_F(UCFileTest, OpenRefusesCreatingDispositionsAndMissingFiles) {
  UCFile file;
  // 1 and 2 are CREATE_NEW and CREATE_ALWAYS.
  for (int creation : {1, 2}) {
    EXPECT_EQ(0x20010008, ErrorOf([&] { file.Open(PathOf("new.bin"), GENERIC_WRITE, 0, creation, 0); }));
    EXPECT_EQ(INVALID_HANDLE_VALUE, static_cast<HANDLE>(file));
    EXPECT_FALSE(std::filesystem::exists(dir_.Native("new.bin")));
  }
  EXPECT_EQ(2, ErrorOf([&] { file.Open(PathOf("missing.bin"), GENERIC_READ, 1, 3, 0); }));
  EXPECT_EQ(6, ErrorOf([&] { file.GetLength(); }));  // nothing open
}

TEST_F(UCFileTest, SparseFileBeyondFourGiBReportsItsFullSize) {
  // 5 GiB + 3 is 5368709123, which does not fit in 32 bits, so a size or offset cut to a DWORD
  // anywhere would show.
  const int64_t size = (int64_t{5} << 30) + 3;
  UCFile file;
  file.Create(PathOf("sparse.bin"), 0, 0, GENERIC_WRITE, 0, CREATE_ALWAYS, 0);
  file.Seek(size, 0);
  file.SetEOF();  // extends without writing a byte
  EXPECT_EQ(size, file.GetLength());
  file.Close();
  UCFile again;
  again.Open(PathOf("sparse.bin"), GENERIC_READ, 1, OPEN_EXISTING, 0);
  EXPECT_EQ(size, again.GetLength());
  again.Seek(-1, 2);
  EXPECT_EQ(size - 1, again.GetPosition());
}

TEST_F(UCFileTest, TimesInLocalTimeAndCopied) {
  // Pins the zone nine hours ahead of UTC, so the hour checked below does not depend on the
  // machine.
  setenv("TZ", "JST-9", 1);
  tzset();
  dir_.Touch("old.txt");
  dir_.Touch("new.txt");
  // utimensat takes the access time first and the write time second; different values would expose
  // a swap in CopyTime.
  const timespec times[2] = {{1000000000, 0}, {1234567890, 0}};
  ASSERT_EQ(0, utimensat(AT_FDCWD, dir_.Native("old.txt").c_str(), times, 0));

  UCFile older, newer;
  older.Open(PathOf("old.txt"), GENERIC_READ, 1, OPEN_EXISTING, 0);
  newer.Open(PathOf("new.txt"), GENERIC_READ | GENERIC_WRITE, 1, OPEN_EXISTING, 0);
  UCTime t;
  older.GetTime(t);
  EXPECT_TRUE(t == 1234567890);
  SYSTEMTIME st = t;
  EXPECT_EQ(8, st.wHour);  // 23:31:30 UTC is 08:31:30 the next morning in the pinned zone
  newer.CopyTime(older);
  struct stat s;
  ASSERT_EQ(0, stat(dir_.Native("new.txt").c_str(), &s));
  EXPECT_EQ(1234567890, s.st_mtim.tv_sec);
  EXPECT_EQ(1000000000, s.st_atim.tv_sec);
}

}  // namespace
