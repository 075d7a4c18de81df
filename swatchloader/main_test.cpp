#include <gtest/gtest.h>
#include <stdlib.h>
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

int runInstaller(const std::vector<std::string> &args) {
  const pid_t child = fork();
  if (child == 0) {
    std::vector<char *> argv{const_cast<char *>(QV_SWATCHLOADER)};
    for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execv(QV_SWATCHLOADER, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(child, &status, 0);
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
