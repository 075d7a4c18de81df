// The desktop's input method for a journey that types through it: a session bus of the test's own, fcitx5
// with its Japanese engine (or ibus, with QV_TRY_INPUT_METHOD=ibus) started on it, and waits on what the
// input method answers over the bus and on every process a key passes through coming to rest. A key the
// program takes goes to the input method and comes back later, behind a click sent after it, so a
// journey waits for the way back before it clicks or checks. Include it after every other header: it
// brings in xwait.h and with it Xlib.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/win/testsupport/testprocess.h"
#include "platform/win/testsupport/xwait.h"

// The processes all asleep together for forMs, none of them on the processor meanwhile, and the test's
// X server asleep at every look: nothing is on its way between them. A message written to a sleeper
// wakes it, so one in flight shows as a process runnable.
inline bool QvAllAtRest(const std::vector<pid_t> &pids, int forMs) {
  std::vector<pid_t> all = pids;
  if (const pid_t server = QvTestXServer::Running(); server > 0) all.push_back(server);
  std::vector<long> used(all.size(), -1);
  for (int waited = 0;; waited += 25) {
    for (size_t i = 0; i < all.size(); ++i) {
      char state = 0;
      long ticks = 0;
      if (!QvReadStat("/proc/" + std::to_string(all[i]) + "/stat", state, ticks)) return false;
      if ((used[i] >= 0 && ticks != used[i]) || !QvAllThreadsWait(all[i])) return false;
      used[i] = ticks;
    }
    if (waited >= forMs) return true;
    QvXInput::Pause(25);
  }
}

// A session bus of the test's own, for the input method and the program to meet on. It stays in the
// foreground, a child of the test like any other, and names its address on a pipe.
class QvSessionBus {
 public:
  QvSessionBus() {
    int named[2];
    if (pipe2(named, O_CLOEXEC) != 0) return;
    QvChildOptions options;
    options.fds = {{named[1], 3}};
    const bool started = daemon_.Start("dbus-daemon", {"--session", "--nofork", "--print-address=3"}, options);
    close(named[1]);
    for (char c; started && address_.size() < 512;) {
      pollfd ready{named[0], POLLIN, 0};
      if (poll(&ready, 1, QvWaitMs(10000)) <= 0 || read(named[0], &c, 1) != 1 || c == '\n') break;
      address_ += c;
    }
    close(named[0]);
    if (!address_.empty()) setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
  }
  ~QvSessionBus() { unsetenv("DBUS_SESSION_BUS_ADDRESS"); }
  QvSessionBus(const QvSessionBus &) = delete;
  QvSessionBus &operator=(const QvSessionBus &) = delete;
  bool Started() const { return !address_.empty() && daemon_.Pid() > 0; }
  pid_t Pid() const { return daemon_.Pid(); }

 private:
  QvChildProcess daemon_;
  std::string address_;
};

class QvInputMethod {
 public:
  // The one QV_TRY_INPUT_METHOD asks for, fcitx5 unless it says ibus.
  QvInputMethod() {
    const char *wanted = std::getenv("QV_TRY_INPUT_METHOD");
    fcitx_ = !(wanted && std::string(wanted) == "ibus");
  }
  ~QvInputMethod() {
    End();
    unsetenv("QT_IM_MODULE");
    unsetenv("XMODIFIERS");
  }
  QvInputMethod(const QvInputMethod &) = delete;
  QvInputMethod &operator=(const QvInputMethod &) = delete;

  bool Fcitx() const { return fcitx_; }
  bool Installed() const {
    return access(fcitx_ ? "/usr/bin/fcitx5" : "/usr/bin/ibus-daemon", X_OK) == 0 &&
           access("/usr/bin/dbus-daemon", X_OK) == 0;
  }
  // Started on the session bus, its settings and what its engine learns in the folder, and answering on
  // the bus; false, recorded, when it did not come up. Programs started after it type through it.
  bool Start(const std::string &folder) {
    if (!bus_.Started()) {
      ADD_FAILURE() << "the session bus did not start";
      return false;
    }
    mkdir((folder + "/fcitx5").c_str(), 0700);
    std::ofstream(folder + "/fcitx5/profile") << "[Groups/0]\nName=Default\nDefault Layout=us\nDefaultIM=anthy\n\n"
                                                 "[Groups/0/Items/0]\nName=keyboard-us\nLayout=\n\n"
                                                 "[Groups/0/Items/1]\nName=anthy\nLayout=\n\n[GroupOrder]\n0=Default\n";
    setenv("QT_IM_MODULE", fcitx_ ? "fcitx" : "ibus", 1);
    setenv("XMODIFIERS", fcitx_ ? "@im=fcitx" : "@im=ibus", 1);
    // The engine keeps what it learns in the account's home, whatever HOME says: in a mount namespace of
    // its own that home is the run's folder, so its candidates come in the dictionary's order.
    const passwd *account = getpwuid(getuid());
    const std::string home = account ? account->pw_dir : "";
    QvChildOptions options;
    options.env = {{"XDG_CONFIG_HOME", folder}, {"HOME", folder}};
    // ibus's engines are scripts of the system's own interpreter.
    if (!fcitx_) options.env.emplace_back("PATH", "/usr/bin:/bin");
    options.beforeExec = [&folder, &home] {
      if (!home.empty() && unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0)
        mount(folder.c_str(), home.c_str(), nullptr, MS_BIND, nullptr);
    };
    const bool started = fcitx_ ? method_.Start("/usr/bin/fcitx5", {"--replace", "--disable=wayland"}, options)
                                : method_.Start("/usr/bin/ibus-daemon", {"--replace", "--xim"}, options);
    if (!started) {
      ADD_FAILURE() << "the input method could not be started: " << method_.Error();
      return false;
    }
    if (!QvXWait::Poll([&] { return Answers(); }, 20000)) {
      ADD_FAILURE() << "the input method did not start";
      return false;
    }
    return true;
  }
  pid_t Pid() const { return method_.Pid(); }
  // Ended, and the program told so over the bus: its keys come straight to it from then on, in their
  // order with its clicks. False after the time.
  bool Stop(pid_t program, int timeoutMs = 15000) {
    End();
    return QvXWait::Poll([&] { return QvAllAtRest({program, bus_.Pid()}, 100); }, timeoutMs);
  }

  // fcitx5's state of the input context that has the keyboard: 1 off, 2 on, 0 when none has it; -1 when
  // it does not answer.
  int State() const {
    const std::string s = Ask("fcitx5-remote");
    return s.empty() ? -1 : std::atoi(s.c_str());
  }
  // The input method in use: the one fcitx5 has on for the keyboard's input context, ibus's engine.
  std::string Engine() const { return Ask(fcitx_ ? "fcitx5-remote -n" : "ibus engine"); }
  // The input context fcitx5 gives the keyboard to, by its name; empty when none has it, and with ibus.
  std::string FocusedContext() const {
    if (!fcitx_) return {};
    const std::string info = Contexts();
    for (size_t at = info.find("IC ["); at != std::string::npos; at = info.find("IC [", at + 1)) {
      const size_t end = info.find("\\n", at);
      const std::string line = info.substr(at, end == std::string::npos ? std::string::npos : end - at);
      if (line.find("focus:1") != std::string::npos) return line.substr(4, line.find(']') - 4);
    }
    return {};
  }
  // fcitx5's account of its input contexts, one a line written as \n.
  std::string Contexts() const {
    if (!fcitx_) return {};
    return Ask("gdbus call --session --dest org.fcitx.Fcitx5 --object-path /controller --method "
               "org.fcitx.Fcitx.Controller1.DebugInfo");
  }
  // fcitx5 gives the keyboard to an input context other than the one named, as a window of its own takes
  // it; false, recorded, after the time. ibus is not asked.
  bool AwaitOtherContext(const std::string &context, const std::string &what, int timeoutMs = 15000) {
    if (!fcitx_) return true;
    const auto other = [&] {
      const std::string now = FocusedContext();
      return !now.empty() && now != context;
    };
    if (QvXWait::Poll(other, timeoutMs)) return true;
    ADD_FAILURE() << what << ": the input method kept the keyboard with \"" << context << "\": " << Contexts();
    return false;
  }
  // fcitx5 has its Japanese engine on (on: true) or off for the program's input context that has the
  // keyboard; false, recorded with what it answered, after the time. ibus keeps no such state of its own.
  bool AwaitOn(bool on, const std::string &what, int timeoutMs = 15000) {
    if (!fcitx_) return true;
    const int want = on ? 2 : 1;
    if (QvXWait::Poll([&] { return State() == want && (!on || Engine() == "anthy"); }, timeoutMs)) return true;
    ADD_FAILURE() << what << ": the input method answered state " << State() << " with " << Engine();
    return false;
  }
  // What was sent to the program has gone through the input method and come back: the program, the
  // input method, the bus and the X server at rest together. False after the time.
  bool AwaitRest(pid_t program, int timeoutMs = 15000) const {
    return QvXWait::Poll([&] { return QvAllAtRest({program, method_.Pid(), bus_.Pid()}, 100); }, timeoutMs);
  }

 private:
  void End() { method_.Stop(); }
  bool Answers() const {
    return std::system(fcitx_ ? "fcitx5-remote >/dev/null 2>&1" : "ibus address >/dev/null 2>&1") == 0;
  }
  // The first line the command printed; empty when it failed.
  static std::string Ask(const std::string &command) {
    FILE *out = popen((command + " 2>/dev/null").c_str(), "r");
    if (!out) return {};
    std::string answer;
    char chunk[512];
    while (std::fgets(chunk, sizeof chunk, out)) answer += chunk;
    if (pclose(out) != 0) return {};
    answer.resize(std::min(answer.size(), answer.find('\n')));
    return answer;
  }

  QvSessionBus bus_;
  bool fcitx_ = true;
  QvChildProcess method_;
};
