// A virtual X server of the test's own for its life, on the first free display; the test then runs real
// native windows on it. Runs once per process, before the first window.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

extern char **environ;

class QvTestXServer {
 public:
  QvTestXServer() = default;
  QvTestXServer(const QvTestXServer &) = delete;
  QvTestXServer &operator=(const QvTestXServer &) = delete;
  ~QvTestXServer() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
  }
  // False when there is no server program here or it would not start. The server takes the first free
  // display itself and names it on a pipe, so that test programs starting side by side never share one.
  bool Start(const char *screen) {
    static const char kServer[] = "/usr/bin/Xvfb";
    if (access(kServer, X_OK) != 0) return false;
    int named[2];
    if (pipe(named) != 0) return false;
    // The server is handed the write end as fd 3: neither end may be 3 itself, or setting up the child's
    // descriptors would close what it was just given.
    for (int &fd : named)
      if (fd <= 3) {
        const int moved = fcntl(fd, F_DUPFD_CLOEXEC, 10);
        close(fd);
        if (moved < 0) return false;
        fd = moved;
      }
    std::string size = screen;
    char *argv[] = {const_cast<char *>("Xvfb"), const_cast<char *>("-displayfd"), const_cast<char *>("3"),
                    const_cast<char *>("-screen"), const_cast<char *>("0"), size.data(),
                    const_cast<char *>("-nolisten"), const_cast<char *>("tcp"), nullptr};
    // The server's output goes nowhere, so a test that dies leaves no server holding the runner's pipe.
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&files, named[1], 3);
    posix_spawn_file_actions_addclose(&files, named[0]);
    const int spawned = posix_spawn(&pid_, kServer, &files, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&files);
    close(named[1]);
    if (spawned != 0) {
      pid_ = -1;
      close(named[0]);
      return false;
    }
    std::string display;
    for (char c; display.size() < 8;) {
      pollfd ready{named[0], POLLIN, 0};
      if (poll(&ready, 1, 10000) <= 0 || read(named[0], &c, 1) != 1 || c == '\n') break;
      display += c;
    }
    close(named[0]);
    if (display.empty()) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
      return false;
    }
    setenv("DISPLAY", (":" + display).c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    return true;
  }

 private:
  pid_t pid_ = -1;
};
