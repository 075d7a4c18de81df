#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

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

struct Folder {
  std::string path;
  Folder() {
    char name[] = "/tmp/qvstartXXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
  std::string script(const std::string &name, const std::string &body) const {
    const std::string file = path + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    chmod(file.c_str(), 0700);
    return file;
  }
  std::string read(const std::string &name) const {
    std::ifstream in(path + "/" + name);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
};

HANDLE start(const char *verb, const std::string &file, const char *parameters, intptr_t *answer) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = verb;
  info.lpFile = file.c_str();
  info.lpParameters = parameters;
  info.nShow = SW_SHOWNORMAL;
  const BOOL ok = ShellExecuteExA(&info);
  *answer = reinterpret_cast<intptr_t>(info.hInstApp);
  EXPECT_EQ(ok, *answer > 32);
  return info.hProcess;
}

TEST(ShellExecute, StartsProgramsDirectlyOrThroughTheElevatorWithSplitParameters) {
  Folder dir;
  const std::string out = dir.path + "/args";
  const std::string program = dir.script("tool", "printf '[%s]\\n' \"$@\" > '" + out + "'\n");
  const std::string elevator = dir.script("elevate", "printf '<%s>\\n' \"$@\" > '" + dir.path + "/elevated'\n");
  const std::string document = dir.script("notes.sh", "exit 0\n");

  winDriverRecordShellExecute(true);
  winDriverSetElevator(elevator.c_str());
  intptr_t answer = 0;
  HANDLE h = start("open", program, " \"KEY=a b\" plain \"PATH=/x=y\" ';rm' $HOME", &answer);
  ASSERT_GT(answer, 32);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_OBJECT_0) << "an ended process stays signalled";
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(dir.read("args"), "[KEY=a b]\n[plain]\n[PATH=/x=y]\n[';rm']\n[$HOME]\n");

  h = start("RunAs", program, "\"A=1\" two", &answer);
  ASSERT_GT(answer, 32);
  EXPECT_EQ(WaitForSingleObject(h, INFINITE), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_EQ(dir.read("elevated"), "<" + program + ">\n<A=1>\n<two>\n") << "the absolute path, then each argument";

  ASSERT_EQ(winDriverShellExecuteCount(), 2);
  EXPECT_STREQ(winDriverShellExecuteTarget(1), program.c_str());
  EXPECT_EQ(winDriverShellExecuteCommand(1), (std::vector<std::string>{elevator, program, "A=1", "two"}));

  // A file with an extension is a document, whatever its mode: opened, never run, and never elevated.
  EXPECT_GT(run("open", document.c_str()), 32);
  EXPECT_EQ(winDriverShellExecuteCommand(2), std::vector<std::string>{document});
  EXPECT_EQ(run("runas", document.c_str()), 2);
  EXPECT_EQ(run("edit", program.c_str()), 2);

  winDriverSetElevator((dir.path + "/no-pkexec").c_str());
  EXPECT_EQ(start("runas", program, nullptr, &answer), nullptr);
  EXPECT_EQ(answer, 2) << "without the elevator the start fails";
  winDriverSetElevator(nullptr);
  winDriverRecordShellExecute(false);
}

TEST(ShellExecute, AProcessHandleWaitsWithOrWithoutATimeAndClosesOnce) {
  Folder dir;
  const std::string program = dir.script("waiter", "read line < \"$1\"\necho \"$line\" > \"$1.seen\"\n");
  const std::string first = dir.path + "/first", second = dir.path + "/second";
  ASSERT_EQ(mkfifo(first.c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(second.c_str(), 0600), 0);
  intptr_t answer = 0;
  HANDLE h = start(nullptr, program, first.c_str(), &answer);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_TIMEOUT);
  EXPECT_EQ(WaitForSingleObject(h, 30), WAIT_TIMEOUT);
  std::ofstream(first) << "go\n";
  EXPECT_EQ(WaitForSingleObject(h, 60000), WAIT_OBJECT_0);
  EXPECT_EQ(dir.read("first.seen"), "go\n");
  EXPECT_TRUE(CloseHandle(h));
  EXPECT_FALSE(CloseHandle(h));
  EXPECT_EQ(GetLastError(), 6u);
  EXPECT_EQ(WaitForSingleObject(h, 0), WAIT_FAILED);

  // A handle closed while its process runs leaves it running.
  h = start("open", program, second.c_str(), &answer);
  EXPECT_TRUE(CloseHandle(h));
  std::ofstream(second) << "on\n";

  // Without the mask nothing is handed out.
  const std::string quick = dir.script("quick", "exit 0\n");
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.lpFile = quick.c_str();
  EXPECT_TRUE(ShellExecuteExA(&info));
  EXPECT_EQ(info.hProcess, nullptr);
}

// The desktop's opener as found on the path: one that finds no handler ends at once with an error, which
// is the caller's answer; one whose handler stays in the foreground counts as started.
TEST(ShellExecute, AnAddressNothingOpensIsReportedAndAHandlerInTheForegroundHasStarted) {
  Folder dir;
  const std::string saved = std::getenv("PATH") ? std::getenv("PATH") : "";
  setenv("PATH", (dir.path + ":" + saved).c_str(), 1);
  const std::string hold = dir.path + "/hold";
  ASSERT_EQ(mkfifo(hold.c_str(), 0600), 0);
  const std::pair<std::string, bool> cases[] = {
      {"exit 3\n", false}, {"exit 4\n", false}, {"exit 0\n", true}, {"read line < '" + hold + "'\n", true}};
  for (const auto &[body, opened] : cases) {
    dir.script("xdg-open", body);
    const intptr_t r = run("open", "https://example.org/");
    if (opened) {
      EXPECT_GT(r, 32) << body;
    } else {
      EXPECT_EQ(r, SE_ERR_NOASSOC) << body;
    }
  }
  // The handler still in the foreground ends.
  std::ofstream(hold) << "done\n";
  setenv("PATH", saved.c_str(), 1);
}

}  // namespace
