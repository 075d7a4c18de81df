/*
 * Runs the built installer as a real process and judges it by its exit code and by a file that the
 * started program touches. Home sets the environment, which the installer inherits, and writes a
 * script in the main program's place. startInstaller does not wait, so a test can look at the
 * state while the installer is still running; exitOf collects it afterwards.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

pid_t startInstaller(const std::vector<std::string> &args) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv{const_cast<char *>(QV_SWATCHLOADER)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(QV_SWATCHLOADER, argv.data());
    // Reached when execv fails; 127 then keeps the child from running on as a second test process.
    _exit(127);
  }
  return child;
}

int exitOf(pid_t child) {
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal gives -1, which no exit code equals.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool awaitFile(const std::string &path, int ms) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (access(path.c_str(), F_OK) == 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A last look catches a file made during the final pause. A test that expects no file waits the
  // full time.
  return access(path.c_str(), F_OK) == 0;
}

struct Home {
  std::string folder = (std::filesystem::temp_directory_path() / "qvslXXXXXX").string();
  std::string program, started;
  Home() {
    if (!mkdtemp(folder.data())) return;
    setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    program = folder + "/QV Sprig";
    started = folder + "/started";
    std::ofstream(program) << "#!/bin/sh\ntouch '" << started << "'\n";
    chmod(program.c_str(), 0755);
  }
  ~Home() { std::filesystem::remove_all(folder); }
};

TEST(Swatchloader, TheManagerModeStartsTheProgramAgain) {
  Home h;
  EXPECT_EQ(exitOf(startInstaller({})), 0) << "without arguments only a notice";
  EXPECT_EQ(exitOf(startInstaller({"RUN_MODE=RUN_INSTALL", "APP_PATH=" + h.program})), 0);
  EXPECT_FALSE(awaitFile(h.started, 200)) << "only the manager mode starts the program";
  EXPECT_EQ(exitOf(startInstaller({"RUN_MODE=RUN_MANAGER", "APP_NAME=Quillvessel", "APP_PATH=" + h.program})), 0);
  EXPECT_TRUE(awaitFile(h.started, 3000)) << "the program at APP_PATH, a blank in its name, was started";
  // A program that is not there is no failure of the installer, which still ends with 0.
  EXPECT_EQ(exitOf(startInstaller({"RUN_MODE=RUN_MANAGER", "APP_PATH=" + h.folder + "/missing"})), 0);
}

TEST(Swatchloader, TheProgramIsStartedOnlyOnceTheCopyThatRanHasEnded) {
  Home h;
  // The running program holds its lock.
  // Not inherited: the installer must not hold the lock itself.
  const int lock = open((h.folder + "/Quillvessel-Sprig.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lock, 0);
  ASSERT_EQ(flock(lock, LOCK_EX), 0);
  // The install instance it starts ends at once: the application's words are missing.
  const pid_t installer = startInstaller({"RUN_MODE=RUN_MANAGER", "APP_PATH=" + h.program});
  // The installer is waiting for the lock at this point, so collecting it before the lock is
  // released would block the test.
  EXPECT_FALSE(awaitFile(h.started, 500)) << "not while the old copy still runs";
  // Closing the descriptor releases the flock, as the end of a running program would.
  close(lock);
  EXPECT_EQ(exitOf(installer), 0);
  EXPECT_TRUE(awaitFile(h.started, 3000));
}

}  // namespace
