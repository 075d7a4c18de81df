// The one way a test starts a process (an X server, a window manager, a bus, an input method, a print
// server, the program), so that none outlives the test however it ends:
// - each child leads a process group of its own, so that stopping it ends what it started as well;
// - each child gets a parent-death signal, so that it goes when the test dies, even by SIGKILL;
// - the test process is the subreaper of what its children leave (a daemon that forks away), so that
//   ctest's ending of a test's process tree on its timeout finds those too;
// - a guard, started once per test process, waits for the test's end on a pipe and then ends every
//   process that still carries the test's mark in its environment (QV_TEST_OWNER), which whatever the
//   test starts inherits.
// A child's parent-death signal comes when the thread that started it ends: start children from the
// test's own thread.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern char **environ;

// Set (and not "false" or "0") in CI's runs, where a test that cannot run must fail instead of skipping.
inline bool QvUnderCi() {
  const char *ci = std::getenv("CI");
  return ci && *ci && std::strcmp(ci, "false") != 0 && std::strcmp(ci, "0") != 0;
}

// A skip that is no failure under CI either: the case cannot arise in this run (a parameter it does not
// apply to, root where permissions do not bind, a soak that a variable asks for). Its message says why and
// what covers the case instead.
inline constexpr const char kQvNotApplicable[] = "not applicable: ";
#define QV_SKIP_NOT_APPLICABLE() GTEST_SKIP() << kQvNotApplicable

// The program of that name on PATH (or the path itself when it has a slash); empty when none is there.
inline std::string QvFindProgram(const char *name) {
  if (std::strchr(name, '/')) return access(name, X_OK) == 0 ? std::string(name) : std::string();
  const char *path = std::getenv("PATH");
  for (std::string rest = path ? path : ""; !rest.empty();) {
    const size_t colon = rest.find(':');
    const std::string dir = rest.substr(0, colon);
    rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    const std::string file = (dir.empty() ? "." : dir) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return file;
  }
  return {};
}

inline constexpr const char *kQvTestOwner = "QV_TEST_OWNER";

// Once per test process, before its first child: the mark, the subreaper and the guard. The guard is a
// shell of its own, started at once, so that nothing after the fork depends on the state of the test's
// other threads; it ends what carries the mark, with SIGTERM and, after two seconds, SIGKILL, and names it.
inline void QvGuardTestProcesses() {
  static const bool guarded = [] {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The process's start time makes the mark its own even after its number is reused.
    std::string stat;
    std::getline(std::ifstream("/proc/self/stat"), stat);
    std::istringstream after(stat.substr(stat.rfind(')') + 2));
    std::string field, started;
    for (int i = 3; i <= 22 && after >> field; ++i) started = field;
    const std::string mark = std::to_string(getpid()) + "." + started;
    // A test program started by a test carries its parent's mark and gives its own children its own.
    setenv(kQvTestOwner, mark.c_str(), 1);
    int end[2];
    if (pipe2(end, O_CLOEXEC) != 0) return false;
    static const char kGuard[] =
        "cat >/dev/null\n"
        "left() { grep -lzxF \"$1=$2\" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3; }\n"
        "pids=$(left \"$1\" \"$2\")\n"
        "[ -z \"$pids\" ] && exit 0\n"
        "for p in $pids; do\n"
        "  echo \"test process guard: ending what the test left running: $p $(tr '\\0' ' ' </proc/$p/cmdline)\" >&2\n"
        "done\n"
        "kill -TERM $pids 2>/dev/null\n"
        "for i in $(seq 40); do\n"
        "  sleep 0.05\n"
        "  pids=$(left \"$1\" \"$2\")\n"
        "  [ -z \"$pids\" ] && exit 0\n"
        "done\n"
        "kill -KILL $pids 2>/dev/null\n";
    // The guard itself carries no mark, or it would find itself.
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e)
      if (std::strncmp(*e, kQvTestOwner, std::strlen(kQvTestOwner)) != 0 || (*e)[std::strlen(kQvTestOwner)] != '=')
        env.emplace_back(*e);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    const char *argv[] = {"sh", "-c", kGuard, "guard", kQvTestOwner, mark.c_str(), nullptr};
    const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
    const pid_t guard = fork();
    if (guard == 0) {
      dup2(end[0], 0);
      if (quiet >= 0) dup2(quiet, 1);
      // Its own group: a terminal's ^C, or a test stopping a group of its own, leaves it to its work.
      setpgid(0, 0);
      execve("/bin/sh", const_cast<char **>(argv), envp.data());
      _exit(127);
    }
    close(end[0]);
    if (quiet >= 0) close(quiet);
    // The write end stays open, unseen by exec'd children, until this process ends.
    return guard > 0;
  }();
  (void)guarded;
}

// How a child starts: its standard output and error (to /dev/null, or the test's own), descriptors
// handed to it ({descriptor in the test, number in the child}), variables set for it only, and a step in
// the child before exec (system calls only: it runs after fork).
struct QvChildOptions {
  bool keepOutput = false;
  std::vector<std::pair<int, int>> fds;
  std::vector<std::pair<std::string, std::string>> env;
  std::function<void()> beforeExec;
  // A child that hands over to a program it started and ends (the program starting its installer): its
  // group is not ended with it when it ends by itself, only when the test stops it; the guard ends what
  // is left when the test ends.
  bool groupOutlivesLeader = false;
};

// A child for the object's life: the destructor stops it and its group.
class QvChildProcess {
 public:
  QvChildProcess() = default;
  QvChildProcess(const QvChildProcess &) = delete;
  QvChildProcess &operator=(const QvChildProcess &) = delete;
  ~QvChildProcess() { Stop(); }

  // False, with Error() telling why, when the program is not there or could not be run. argv[0] is the
  // program's name as given.
  bool Start(const std::string &program, const std::vector<std::string> &args, const QvChildOptions &options = {}) {
    Stop();
    QvGuardTestProcesses();
    const std::string path = QvFindProgram(program.c_str());
    if (path.empty()) return Fail("no " + program + " on PATH");
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e; ++e) {
      const std::string entry = *e;
      bool replaced = false;
      for (const auto &[name, value] : options.env) replaced = replaced || entry.rfind(name + "=", 0) == 0;
      if (!replaced) env.push_back(entry);
    }
    for (const auto &[name, value] : options.env) env.push_back(name + "=" + value);
    std::vector<char *> envp;
    for (std::string &e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // Descriptors to hand on are copied above the ones they become, so that none is closed by another's
    // taking its number.
    std::vector<std::pair<int, int>> fds;
    for (const auto &[from, to] : options.fds) fds.emplace_back(fcntl(from, F_DUPFD_CLOEXEC, 64), to);
    const int quiet = open("/dev/null", O_RDWR | O_CLOEXEC);
    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) return Fail(std::string("no pipe: ") + std::strerror(errno));
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      prctl(PR_SET_PDEATHSIG, SIGTERM);
      if (getppid() != parent) _exit(127);
      // Signals the test blocks or ignores are the child's own again.
      sigset_t none;
      sigemptyset(&none);
      sigprocmask(SIG_SETMASK, &none, nullptr);
      for (int s : {SIGPIPE, SIGTERM, SIGINT, SIGHUP, SIGCHLD}) signal(s, SIG_DFL);
      if (quiet >= 0) {
        dup2(quiet, 0);
        if (!options.keepOutput) {
          dup2(quiet, 1);
          dup2(quiet, 2);
        }
      }
      for (const auto &[from, to] : fds) dup2(from, to);
      if (options.beforeExec) options.beforeExec();
      execve(path.c_str(), argv.data(), envp.data());
      const int error = errno;
      [[maybe_unused]] const ssize_t told = write(report[1], &error, sizeof error);
      _exit(127);
    }
    close(report[1]);
    if (quiet >= 0) close(quiet);
    for (const auto &[from, to] : fds) close(from);
    if (pid < 0) {
      close(report[0]);
      return Fail(path + " could not be started: " + std::strerror(errno));
    }
    // Set here too: the test may signal the group before the child has made it.
    setpgid(pid, pid);
    pid_ = pid;
    int error = 0;
    ssize_t got;
    do got = read(report[0], &error, sizeof error);
    while (got < 0 && errno == EINTR);
    close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return Fail(path + " could not be run: " + std::strerror(error));
    }
    exit_ = -1;
    groupOutlivesLeader_ = options.groupOutlivesLeader;
    return true;
  }

  pid_t Pid() const { return pid_; }
  const std::string &Error() const { return error_; }
  // The exit status after the child has ended: its code, or 128 and the signal; -1 before.
  int ExitCode() const { return exit_; }

  // Still running; once it has ended, what is left of its group is ended too and it is reaped.
  bool Running() {
    if (pid_ <= 0) return false;
    siginfo_t info{};
    if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
      pid_ = -1;
      return false;
    }
    if (info.si_pid == 0) return true;
    Reap(!groupOutlivesLeader_);
    return false;
  }
  // The exit status once it ended within the time; -1 while it still runs.
  int Wait(int timeoutMs) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Running()) {
      if (std::chrono::steady_clock::now() >= end) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return exit_;
  }
  // Ended with its group: SIGTERM, and SIGKILL for what is left after graceMs (at once for 0).
  void Stop(int graceMs = 3000) {
    if (pid_ <= 0) return;
    if (graceMs > 0) {
      killpg(pid_, SIGTERM);
      kill(pid_, SIGTERM);
      Wait(graceMs);
    }
    if (pid_ > 0) {
      // The leader's unreaped exit keeps its number from being reused, so the group is still this one's.
      killpg(pid_, SIGKILL);
      kill(pid_, SIGKILL);
      Reap();
    }
  }
  void Kill() { Stop(0); }

 private:
  // The child has ended, or is made to: the rest of its group goes with it, and the orphans of the group
  // handed to this process are reaped.
  void Reap(bool withGroup = true) {
    if (withGroup) killpg(pid_, SIGKILL);
    int status = 0;
    pid_t got;
    do got = waitpid(pid_, &status, 0);
    while (got < 0 && errno == EINTR);
    if (got == pid_) exit_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ReapOrphans(pid_);
    pid_ = -1;
  }
  static void ReapOrphans(pid_t group) {
    std::error_code ignored;
    for (const auto &entry : std::filesystem::directory_iterator("/proc", ignored)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::string stat;
      std::getline(std::ifstream(entry.path() / "stat"), stat);
      const size_t close = stat.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(stat.substr(close + 2));
      char state = 0;
      long ppid = 0, pgrp = 0;
      if (!(rest >> state >> ppid >> pgrp)) continue;
      if (ppid == getpid() && pgrp == group) waitpid(static_cast<pid_t>(std::stol(name)), nullptr, WNOHANG);
    }
  }
  bool Fail(const std::string &why) {
    error_ = why;
    return false;
  }

  pid_t pid_ = -1;
  int exit_ = -1;
  bool groupOutlivesLeader_ = false;
  std::string error_;
};
