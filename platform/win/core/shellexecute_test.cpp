#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

intptr_t run(const char *verb, const char *file, const char *parameters = nullptr) {
  return reinterpret_cast<intptr_t>(ShellExecuteA(nullptr, verb, file, parameters, nullptr, SW_SHOWNORMAL));
}

TEST(ShellExecute, OpensAddressesAndExistingFilesAndRefusesTheRest) {
  char folder[] = "/tmp/qvshellXXXXXX";
  ASSERT_TRUE(mkdtemp(folder));
  const std::string file = std::string(folder) + "/page one.png";
  std::FILE *f = std::fopen(file.c_str(), "w");
  ASSERT_TRUE(f);
  std::fclose(f);

  winDriverRecordShellExecute(true);
  struct Case {
    const char *verb;
    std::string file;
    const char *parameters;
    bool opened;
  } cases[] = {
      {"open", "https://example.org/help?a=1&b=2", nullptr, true},
      {nullptr, "HTTP://example.org/", nullptr, true},
      {"open", file, nullptr, true},
      {"open", file, "", true},
      {"open", "ftp://example.org/", nullptr, false},
      {"open", "https://", nullptr, false},
      {"open", "https://example.org/a b", nullptr, false},
      {"open", "javascript:alert(1)", nullptr, false},
      {"open", std::string(folder) + "/missing.png", nullptr, false},
      {"open", "", nullptr, false},
      {"open", file, "--print", false},
      {"print", file, nullptr, false},
  };
  std::vector<std::string> expected;
  for (const Case &c : cases) {
    const intptr_t r = run(c.verb, c.file.c_str(), c.parameters);
    if (c.opened) {
      EXPECT_GT(r, 32) << c.file;
    } else {
      EXPECT_EQ(r, 2) << c.file;
    }
  }
  ASSERT_EQ(winDriverShellExecuteCount(), 4);
  EXPECT_STREQ(winDriverShellExecuteTarget(0), "https://example.org/help?a=1&b=2");
  EXPECT_STREQ(winDriverShellExecuteTarget(2), file.c_str());
  EXPECT_EQ(winDriverShellExecuteTarget(4), nullptr);
  winDriverRecordShellExecute(false);
  std::remove(file.c_str());
  rmdir(folder);
}

}  // namespace
