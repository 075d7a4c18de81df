// A virtual X server of the test's own for its life, on the first free display; the test then runs real
// native windows on it. Runs once per process, before the first window.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/win/testsupport/testprocess.h"

// A screen test that cannot have its server, window manager or program must not pass unseen: under CI
// (CI set and not "false" or "0") it fails; elsewhere it skips, and its program then ends with this code,
// which ctest reports as skipped.
inline constexpr int kQvScreenSkipCode = 77;

// A condition wait's time, longer where the programs under test run slower than usual (a sanitizer
// build sets QV_TEST_WAIT_SCALE, a whole number); pauses, quiet spells and waits for rest keep theirs.
inline int QvWaitMs(int timeoutMs) {
  static const int scale = [] {
    const char *v = std::getenv("QV_TEST_WAIT_SCALE");
    const int n = v ? std::atoi(v) : 1;
    return n >= 1 && n <= 20 ? n : 1;
  }();
  return timeoutMs * scale;
}

inline bool QvScreenTestsMustRun() { return QvUnderCi(); }

inline ::testing::TestPartResult::Type QvScreenMissing() {
  if (QvScreenTestsMustRun()) return ::testing::TestPartResult::kFatalFailure;
  static const bool once = [] {
    // The test object lives on the heap for the whole run, so it can still be asked here.
    std::atexit([] {
      if (!::testing::UnitTest::GetInstance()->Passed()) return;
      std::fflush(nullptr);
      _exit(kQvScreenSkipCode);
    });
    return true;
  }();
  (void)once;
  return ::testing::TestPartResult::kSkip;
}

// Where the test program's files go: testout/<program> in the build folder, beside the folder of the
// test programs, whatever folder the program was started from.
inline std::string QvTestOutputDir() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::filesystem::current_path(error).string();
  const std::filesystem::path dir = self.parent_path().parent_path() / "testout" / self.filename();
  std::filesystem::create_directories(dir, error);
  return dir.string();
}

// In place of GTEST_SKIP() where the screen a test needs is missing; takes the reason with <<.
#define QV_SCREEN_UNAVAILABLE() return GTEST_MESSAGE_("", QvScreenMissing())

// With the server the process gets a home of its own below TMPDIR (HOME and the XDG folders), so that
// screen tests side by side keep their settings apart, and its working folder becomes QvTestOutputDir(),
// where the screenshots it saves by plain names land.
class QvTestXServer {
 public:
  QvTestXServer() = default;
  QvTestXServer(const QvTestXServer &) = delete;
  QvTestXServer &operator=(const QvTestXServer &) = delete;
  ~QvTestXServer() {
    if (server_.Pid() > 0 && RunningPid() == server_.Pid()) RunningPid() = -1;
    server_.Stop();
    std::error_code ignored;
    if (!home_.empty()) std::filesystem::remove_all(home_, ignored);
  }
  // False when there is no server program here or it would not start; Failure() then tells why. The
  // server takes the first free display itself and names it on a pipe, so that test programs starting
  // side by side never share one.
  bool Start(const char *screen) {
    const std::string server = QvFindProgram("Xvfb");
    if (server.empty()) return Fail("no Xvfb on PATH (scripts/setup installs xvfb)");
    int named[2];
    if (pipe2(named, O_CLOEXEC) != 0) return Fail(std::string("no pipe: ") + std::strerror(errno));
    // Without -noreset the server starts over whenever its last client leaves, and a test connecting in
    // that moment is refused. Its output goes nowhere, so that no server holds the runner's pipe.
    QvChildOptions options;
    options.fds = {{named[1], 3}};
    const bool started = server_.Start("Xvfb", {"-displayfd", "3", "-screen", "0", screen, "-nolisten", "tcp",
                                                "-noreset"}, options);
    close(named[1]);
    if (!started) {
      close(named[0]);
      return Fail(server_.Error());
    }
    std::string display;
    for (char c; display.size() < 8;) {
      pollfd ready{named[0], POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0 || read(named[0], &c, 1) != 1 || c == '\n') break;
      display += c;
    }
    close(named[0]);
    if (display.empty()) {
      const bool ended = !server_.Running();
      const int status = server_.ExitCode();
      server_.Stop();
      return Fail(server + (ended ? " ended at its start (status " + std::to_string(status) + ")"
                                  : " named no display within 10 s"));
    }
    RunningPid() = server_.Pid();
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    MakeHome();
    if (chdir(QvTestOutputDir().c_str()) != 0) return Fail("no folder for the test's files");
    return true;
  }

  // Why the last Start in this process failed.
  static const std::string &Failure() { return LastFailure(); }
  // The server the process started last, for waits that ask whether it is busy; -1 before one runs.
  static pid_t Running() { return RunningPid(); }

 private:
  void MakeHome() {
    const char *tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qvscreen-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    home_ = pattern;
    for (const auto &[name, sub] : {std::pair{"HOME", "/home"}, {"XDG_CONFIG_HOME", "/home/.config"},
                                    {"XDG_DATA_HOME", "/home/.local/share"}, {"XDG_CACHE_HOME", "/home/.cache"}}) {
      std::error_code ignored;
      std::filesystem::create_directories(home_ + sub, ignored);
      setenv(name, (home_ + sub).c_str(), 1);
    }
  }
  static pid_t &RunningPid() {
    static pid_t pid = -1;
    return pid;
  }
  static std::string &LastFailure() {
    static std::string why = "no virtual X server was started";
    return why;
  }
  static bool Fail(const std::string &why) {
    LastFailure() = "no virtual X server here: " + why;
    return false;
  }

  QvChildProcess server_;
  std::string home_;
};
