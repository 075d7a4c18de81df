#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/prctl.h>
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

// Runs the installer as the program does: started by a process that then ends. This process takes in
// the orphan, so it can wait for the installer's end.
int runInstaller(const std::vector<std::string> &args) {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  const pid_t starter = fork();
  if (starter == 0) {
    const pid_t loader = fork();
    if (loader == 0) {
      std::vector<char *> argv{const_cast<char *>(QV_SWATCHLOADER)};
      for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
      argv.push_back(nullptr);
      execv(QV_SWATCHLOADER, argv.data());
      _exit(127);
    }
    (void)!write(pipeEnds[1], &loader, sizeof loader);
    _exit(0);
  }
  close(pipeEnds[1]);
  waitpid(starter, nullptr, 0);
  pid_t loader = -1;
  const bool told = read(pipeEnds[0], &loader, sizeof loader) == sizeof loader;
  close(pipeEnds[0]);
  int status = 0;
  if (!told || waitpid(loader, &status, 0) != loader) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Swatchloader, TheManagerModeStartsTheProgramAgain) {
  std::string folder = (std::filesystem::temp_directory_path() / "qvslXXXXXX").string();
  ASSERT_TRUE(mkdtemp(folder.data()));
  const std::string program = folder + "/QV Sprig", started = folder + "/started";
  std::ofstream(program) << "#!/bin/sh\ntouch '" << started << "'\n";
  chmod(program.c_str(), 0755);

  EXPECT_NE(runInstaller({}), 0) << "without arguments nothing is started";
  EXPECT_EQ(runInstaller({"RUN_MODE=RUN_INSTALL", "APP_PATH=" + program}), 0);
  EXPECT_EQ(runInstaller({"RUN_MODE=RUN_MANAGER", "APP_NAME=Quillvessel", "APP_PATH=" + program}), 0);
  bool came = false;
  for (int i = 0; i < 300 && !came; ++i) {
    came = access(started.c_str(), F_OK) == 0;
    if (!came) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(came) << "the program at APP_PATH, a blank in its name, was started";
  EXPECT_NE(runInstaller({"RUN_MODE=RUN_MANAGER", "APP_PATH=" + folder + "/missing"}), 0);
  std::filesystem::remove_all(folder);
}

}  // namespace
