// The material pack installer's start. Until the installer's own dialogs are built, its manager mode
// does what the main program waits for at the end of an installation: it starts the program again.
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <string>

extern char **environ;

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "swatchloader: started without arguments; the program starts it with its settings\n");
    return 1;
  }
  std::map<std::string, std::string> values;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    const size_t eq = a.find('=');
    if (eq != std::string::npos) values[a.substr(0, eq)] = a.substr(eq + 1);
  }
  if (values["RUN_MODE"] != "RUN_MANAGER") return 0;
  const std::string &program = values["APP_PATH"];
  if (program.empty()) return 1;
  // The program that started this one is still ending, and a second copy would hand over to it and
  // end too: wait until it has gone (this process then has another parent), a minute at most.
  const pid_t starter = getppid();
  for (int i = 0; i < 600 && getppid() == starter; ++i) usleep(100 * 1000);
  char *args[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) {
    std::fprintf(stderr, "swatchloader: %s cannot be started\n", program.c_str());
    return 1;
  }
  return 0;
}
