// The material pack installer's start. Until the installer's own dialogs are built, its manager mode
// does what the main program waits for at the end of an installation: it starts the program again.
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

extern char **environ;

namespace {

// The program holds this lock while it runs; a copy started before the old one has ended hands over to
// it and ends too, so the program is started again only once the lock is free (a minute at most).
void waitForTheProgramToEnd() {
  const char *config = std::getenv("XDG_CONFIG_HOME");
  const char *home = std::getenv("HOME");
  const std::string base = config && *config ? config : std::string(home ? home : "/tmp") + "/.config";
  const int lock = open((base + "/Quillvessel-Sprig.lock").c_str(), O_RDWR | O_CLOEXEC);
  if (lock < 0) return;
  for (int i = 0; i < 600 && flock(lock, LOCK_EX | LOCK_NB) != 0; ++i) usleep(100 * 1000);
  close(lock);
}

}  // namespace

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
  waitForTheProgramToEnd();
  char *args[] = {const_cast<char *>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, args, environ) != 0) {
    std::fprintf(stderr, "swatchloader: %s cannot be started\n", program.c_str());
    return 1;
  }
  return 0;
}
