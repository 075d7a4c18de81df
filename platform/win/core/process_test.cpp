/*
 * Exercises path queries, program starting and the OLE count through the public calls, against the
 * real file system and a real child process. The start test writes a small shell script that
 * records its arguments one per line, launches it and reads the record back. Since the child runs
 * on its own, that test polls for the output instead of expecting it when the call returns.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "platform/ulw/ulerror.h"
#include "platform/win/windows.h"

namespace {

TEST(Process, FoldersAndPaths) {
  char buffer[MAX_PATH];
  // Fixes the folder, so the lengths below are known: 5 characters, or 6 with the NUL.
  setenv("TMPDIR", "/tmp", 1);
  EXPECT_EQ(GetTempPathA(sizeof buffer, buffer), 5u);
  EXPECT_STREQ(buffer, "/tmp/");
  EXPECT_EQ(GetTempPathA(3, buffer), 6u) << "too small: the size needed";
  EXPECT_EQ(GetWindowsDirectoryA(buffer, sizeof buffer), 1u);
  EXPECT_STREQ(buffer, "/");
  EXPECT_GT(GetModuleFileNameA(nullptr, buffer, sizeof buffer), 0u);
  EXPECT_NE(std::string(buffer).find("test_qvwWin_core"), std::string::npos);
  EXPECT_GT(GetLongPathNameA("/tmp/../tmp", buffer, sizeof buffer), 0u);
  EXPECT_STREQ(buffer, "/tmp");
  EXPECT_EQ(GetLongPathNameA("/no/such/place", buffer, sizeof buffer), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(Process, StartsTheProgramWithItsQuotedArgumentsAndNoShell) {
  char dir[] = "/tmp/qvproc-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  const std::string out = std::string(dir) + "/out";
  const std::string script = std::string(dir) + "/echo args";
  std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" << out << "\"\n";
  chmod(script.c_str(), 0700);
  // The semicolon, single quotes and $HOME would all be changed by a shell; they must arrive as
  // typed. The script's own name holds a blank, so it has to be quoted too.
  std::string line = "\"" + script + "\" one \"two words\" ';rm' $HOME";
  PROCESS_INFORMATION info{};
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr, nullptr,
                             &startup, &info));
  EXPECT_GT(info.dwProcessId, 0u);
  std::string got;
  // HOME is in the last argument, so once it shows up the earlier lines are there as well. The
  // wait gives up after 100 rounds of 20 ms, about 2 seconds.
  for (int i = 0; i < 100 && got.find("HOME") == std::string::npos; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(out);
    got.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  EXPECT_EQ(got, "[one]\n[two words]\n[';rm']\n[$HOME]\n") << "quotes group, nothing else is interpreted";
  std::string missing = "\"" + std::string(dir) + "/absent\" x";
  EXPECT_FALSE(CreateProcessA(nullptr, missing.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  std::system((std::string("rm -rf ") + dir).c_str());
}

TEST(Process, OleIsCounted) {
  // Compared with the count at entry, so starts made earlier in the same process do not matter.
  const int before = winOleInitCount();
  EXPECT_EQ(OleInitialize(nullptr), S_OK);
  EXPECT_EQ(winOleInitCount(), before + 1);
  OleUninitialize();
  EXPECT_EQ(winOleInitCount(), before);
}

}  // namespace
