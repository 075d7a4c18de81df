/*
 * Checks the argument list directly and the start itself in forked children, since a successful
 * start ends the calling process. The child reports through files in a test folder: one for
 * alerts, one for quit calls and one that the fake installer writes. The parent reads them
 * together with the exit code, where 0 stands for an ended process and 7 for a call that returned,
 * and deletes them so that the next start in the same test begins with none.
 */
#include "app/materials/materialinstaller.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/string/ucstring.h"
#include "app/materials/testsupport/programtexts.h"
#include "common/base/ucalert.h"
#include "common/base/ucmessagebox.h"
#include "common/file/testsupport/uctestfolder.h"

namespace {

std::vector<std::string> linesOf(const std::string &path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(MaterialInstaller, ArgumentsByEditionLanguageAndPreferences) {
  MATERIALMANAGERSTART s;
  s.programFolder = "/opt/qv/bin/";
  s.programFile = "/opt/qv/bin/QV_Sprig";
  s.userDataFolder = "/home/a/data/";
  s.editionKind = 2;
  s.languageKind = 0;
  s.version = "4.1.2";
  EXPECT_EQ(MaterialManagerPath(s.programFolder), "/opt/qv/bin/swatchloader");
  const std::vector<std::string> startUp = {
      "RUN_MODE=RUN_MANAGER", "APP_NAME=Quillvessel",           "APP_VERSION=4.1.2",       "APP_GRADE=SPRIG",
      "APP_LANGUAGE=JAPANESE", "APP_PATH=/opt/qv/bin/QV_Sprig", "INSTALL_PATH=/opt/qv"};
  EXPECT_EQ(MaterialManagerArguments(s), startUp) << "the start-up notice has no preferences yet";

  s.hasPreferences = 1;
  s.memoryAllocatePercent = 70;
  s.memoryFolderPath = "/scratch/";
  std::vector<std::string> menu = startUp;
  menu.push_back("USER_DATA_PATH=/home/a/data");
  EXPECT_EQ(MaterialManagerArguments(s), menu) << "no memory values while their settings are off";
  s.memoryFolderSetting = 1;
  s.memoryAllocateProcess = 1;
  menu.push_back("VMEMORY_PATH=/scratch");
  menu.push_back("VMEMORY_PERCENT=70");
  EXPECT_EQ(MaterialManagerArguments(s), menu);

  // Edition 4 is the first value past the words and 0x80000000 would be negative if the kind were
  // signed. Languages 5 and -1 lie just outside either end of their table. Each must leave its key
  // with an empty value.
  struct Kinds {
    uint32_t edition;
    int32_t language;
    const char *grade, *languageWord;
  } kinds[] = {{0, 1, "APP_GRADE=VO", "APP_LANGUAGE=ENGLISH"},
               {1, 2, "APP_GRADE=ZEL", "APP_LANGUAGE=KOREAN"},
               {3, 3, "APP_GRADE=TWIG", "APP_LANGUAGE=SIMPLIFIED_CHINESE"},
               {4, 4, "APP_GRADE=", "APP_LANGUAGE=TRADITIONAL_CHINESE"},
               {0x80000000u, 5, "APP_GRADE=", "APP_LANGUAGE="},
               {0, -1, "APP_GRADE=VO", "APP_LANGUAGE="}};
  for (const Kinds &k : kinds) {
    s.editionKind = k.edition;
    s.languageKind = k.language;
    const std::vector<std::string> a = MaterialManagerArguments(s);
    EXPECT_EQ(a[3], k.grade);
    EXPECT_EQ(a[4], k.languageWord);
  }

  // A program straight in the root passes the root as its install path.
  s.programFolder = "/";
  s.programFile = "/QV_Sprig";
  EXPECT_EQ(MaterialManagerArguments(s)[6], "INSTALL_PATH=/");
  EXPECT_EQ(MaterialManagerPath("/"), "/swatchloader");
}

// Runs the start in a child process, as it ends the process when it starts the installer. The fake
// installer beside the "program" writes each argument it got on a line of its own.
struct StartRun {
  int exitCode = -1;  // 0: the process ended after a start; 7: the start returned
  int quitCalls = 0;
  std::vector<std::string> alerts;
  std::vector<std::string> arguments;
};

class StartInChild : public ::testing::Test {
 protected:
  void SetUp() override {
    AddProgramTexts({70, 476, 497});
    ASSERT_FALSE(folder.Path().empty());
    start.programFolder = folder.Path();
    start.programFile = folder.Path() + "/QV_Sprig";
    start.editionKind = 2;
  }
  void MakeInstaller(mode_t mode = 0755) {
    // The script writes to args.part and renames it afterwards, so a waiting parent that sees
    // "args" finds it complete.
    std::ofstream(MaterialManagerPath(folder.Path()))
        << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" << folder.Native("args.part")
        << "'\nmv '" << folder.Native("args.part") << "' '" << folder.Native("args") << "'\n";
    chmod(MaterialManagerPath(folder.Path()).c_str(), mode);
  }
  // answer: the person's answer to a question; quitResult: what the application's quit answers.
  // started: whether the installer is expected to run and write its arguments.
  StartRun Start(int ask, int answer = IDYES, int quitResult = 1, bool started = true) {
    StartRun r;
    // Text still buffered at the fork would be copied into the child and written a second time
    // when the child ends through exit.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
      // The message box procedure is a plain function pointer, so its lambda can capture nothing
      // and reaches the file name and the answer through statics.
      static std::string alertsFile;
      static int answerGiven;
      alertsFile = folder.Native("alerts");
      answerGiven = answer;
      ucSetMessageBoxProc([](HWND, const char *text, const char *, UINT) {
        std::ofstream(alertsFile, std::ios::app) << text << "\n";
        return answerGiven;
      });
      const std::string quitFile = folder.Native("quit");
      StartMaterialManagerWith(start, ask, [&] {
        std::ofstream(quitFile, std::ios::app) << "quit\n";
        return quitResult;
      });
      // Reached only when the start returned. _exit leaves at once, without the exit handlers and
      // buffers inherited from the test program.
      _exit(7);
    }
    int status = 0;
    waitpid(child, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.alerts = linesOf(folder.Native("alerts"));
    r.quitCalls = static_cast<int>(linesOf(folder.Native("quit")).size());
    // The installer is the child's child, so waitpid cannot wait for it. The parent polls for its
    // file instead, at most 500 times 10 ms, about 5 seconds.
    if (r.exitCode == 0 && started)
      for (int i = 0; i < 500 && access(folder.Native("args").c_str(), F_OK) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    r.arguments = linesOf(folder.Native("args"));
    std::remove(folder.Native("alerts").c_str());
    std::remove(folder.Native("quit").c_str());
    std::remove(folder.Native("args").c_str());
    return r;
  }
  // Shows the alert in the parent with a procedure that only records the text, then puts the
  // previous procedure back. Tests thus compare with the program's own wording and not with a copy
  // of it.
  static std::string TextOf(uint32_t alert) {
    static std::string shown;
    UCMessageBoxProc previous = ucSetMessageBoxProc([](HWND, const char *text, const char *, UINT) -> int {
      shown = text;
      return IDOK;
    });
    UCAlert a;
    a.SetAlertID(alert, 0);
    a.doAlert(nullptr);
    ucSetMessageBoxProc(previous);
    return shown;
  }

  UCTestFolder folder;
  MATERIALMANAGERSTART start;
};

TEST_F(StartInChild, WithoutAnInstallerTheProgramGoesOn) {
  const StartRun r = Start(0);
  EXPECT_EQ(r.exitCode, 7);
  ASSERT_EQ(r.alerts.size(), 1u);
  EXPECT_EQ(r.alerts[0], TextOf(kAlertInstallerMissing));
}

TEST_F(StartInChild, TheNoticeStartsTheInstallerAndEndsWithoutAsking) {
  MakeInstaller();
  const StartRun r = Start(0);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_TRUE(r.alerts.empty());
  EXPECT_EQ(r.quitCalls, 0) << "the notice comes before anything to shut down";
  EXPECT_EQ(r.arguments, MaterialManagerArguments(start));
}

TEST_F(StartInChild, AProgramPathOf200CharactersStartsAnd201AreRefused) {
  MakeInstaller();
  const std::string base = start.programFile;
  // Padding brings the path to exactly 200 characters, which the limit still admits because only a
  // greater count is refused.
  start.programFile = base + std::string(200 - base.size(), 'x');
  EXPECT_EQ(Start(0).exitCode, 0);
  start.programFile = base + std::string(201 - base.size(), 'x');
  const StartRun r = Start(0);
  EXPECT_EQ(r.exitCode, 7);
  ASSERT_EQ(r.alerts.size(), 1u);
  EXPECT_EQ(r.alerts[0], TextOf(kAlertProgramPathTooLong));
  // Characters are counted, not bytes: 200 characters of two bytes each still start.
  std::string wide = base;
  while (wide.size() - base.size() < 2 * (200 - base.size())) wide += "\xC3\xA9";
  start.programFile = wide;
  EXPECT_EQ(Start(0).exitCode, 0);
}

TEST_F(StartInChild, TheCommandAsksAndShutsDownFirst) {
  MakeInstaller();
  // The three runs follow the order of the checks: a "no" must not reach quit, a refused quit must
  // not reach the spawn, and only the third gets to the installer.
  StartRun no = Start(1, IDNO);
  EXPECT_EQ(no.exitCode, 7);
  ASSERT_EQ(no.alerts.size(), 1u);
  EXPECT_EQ(no.alerts[0], TextOf(kAlertStartInstaller));
  EXPECT_EQ(no.quitCalls, 0);
  EXPECT_TRUE(no.arguments.empty());

  StartRun refused = Start(1, IDYES, 0);
  EXPECT_EQ(refused.exitCode, 7) << "a document window that will not close keeps the program";
  EXPECT_EQ(refused.quitCalls, 1);
  EXPECT_TRUE(refused.arguments.empty());

  StartRun yes = Start(1, IDYES, 1);
  EXPECT_EQ(yes.exitCode, 0);
  EXPECT_EQ(yes.quitCalls, 1);
  EXPECT_EQ(yes.arguments, MaterialManagerArguments(start));
}

TEST_F(StartInChild, AQuoteOrABlankInAPathStaysInOneArgument) {
  MakeInstaller();
  start.programFile = folder.Path() + "/we\"ird dir/QV_Sprig";
  start.hasPreferences = 1;
  start.userDataFolder = "/home/a \"b\"";
  const StartRun r = Start(0);
  ASSERT_EQ(r.exitCode, 0);
  // Seven arguments are always present and the preferences add USER_DATA_PATH as the eighth; both
  // memory settings are off. A path split at its blank would raise the count.
  ASSERT_EQ(r.arguments.size(), 8u);
  EXPECT_EQ(r.arguments[5], "APP_PATH=" + start.programFile);
  EXPECT_EQ(r.arguments[7], "USER_DATA_PATH=/home/a \"b\"");
}

TEST_F(StartInChild, AFailingStartIsToldAndTheProgramGoesOnUnlessItShutDown) {
  // The file exists and is a regular one, so the first check passes and the failure comes from
  // posix_spawn.
  MakeInstaller(0644);  // there, but not a program that can run
  const StartRun notice = Start(0);
  EXPECT_EQ(notice.exitCode, 7);
  ASSERT_EQ(notice.alerts.size(), 1u);
  EXPECT_EQ(notice.alerts[0], TextOf(kAlertInstallerMissing));
  // The process ends with 0 here although no installer ran; started is false so that the parent
  // does not wait the full 5 seconds for a file that never comes.
  const StartRun command = Start(1, IDYES, 1, false);
  EXPECT_EQ(command.exitCode, 0) << "after the shutdown nothing is left to go on with";
  EXPECT_EQ(command.alerts, (std::vector<std::string>{TextOf(kAlertStartInstaller), TextOf(kAlertInstallerMissing)}));
  EXPECT_TRUE(command.arguments.empty());
}

}  // namespace
