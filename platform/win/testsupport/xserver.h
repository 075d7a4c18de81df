// A virtual X server of the test's own for its life, on the first free display from a per-process start;
// the test then runs real native windows on it. Runs once per process, before the first window.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>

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
  // False when there is no server program here or it would not start. Displays are tried from first on,
  // spread by the process id so that test programs running side by side do not meet.
  bool Start(const char *screen, int first) {
    static const char kServer[] = "/usr/bin/Xvfb";
    if (access(kServer, X_OK) != 0) return false;
    for (int display = first + getpid() % 50; display < first + 100; ++display) {
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
      struct stat st;
      if (stat(socket.c_str(), &st) == 0) continue;
      std::string name = ":" + std::to_string(display);
      std::string size = screen;
      char *argv[] = {const_cast<char *>("Xvfb"), name.data(), const_cast<char *>("-screen"),
                      const_cast<char *>("0"),    size.data(), const_cast<char *>("-nolisten"),
                      const_cast<char *>("tcp"),  nullptr};
      // The server's output goes nowhere, so a test that dies leaves no server holding the runner's pipe.
      posix_spawn_file_actions_t files;
      posix_spawn_file_actions_init(&files);
      posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
      const int spawned = posix_spawn(&pid_, kServer, &files, nullptr, argv, environ);
      posix_spawn_file_actions_destroy(&files);
      if (spawned != 0) return false;
      for (int wait = 0; wait < 250; ++wait) {
        if (stat(socket.c_str(), &st) == 0) {
          setenv("DISPLAY", name.c_str(), 1);
          setenv("QT_QPA_PLATFORM", "xcb", 1);
          return true;
        }
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
          pid_ = -1;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      if (pid_ > 0) return false;
    }
    return false;
  }

 private:
  pid_t pid_ = -1;
};
