// The tests' own build installed into a staging folder, as a package would stage it: the command that
// does it and the shell commands the install tests read back with. The including test program defines
// QV_CMAKE_COMMAND and QV_BUILD_DIR (cmake/qvinstall.cmake).
#pragma once

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

// The prefix the staged install is made for.
inline constexpr const char *kQvStagedPrefix = "/opt/quillvessel";

inline std::string QvQuoted(const std::string &s) { return "'" + s + "'"; }

// The command's standard output and its exit status (-1 when it could not run).
inline std::string QvShellOutput(const std::string &command, int &status) {
  std::string out;
  FILE *p = popen(command.c_str(), "r");
  if (!p) {
    status = -1;
    return out;
  }
  std::array<char, 4096> buffer;
  for (size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), p)) > 0;) out.append(buffer.data(), n);
  const int code = pclose(p);
  status = WIFEXITED(code) ? WEXITSTATUS(code) : -1;
  return out;
}

// Installs the build below stage with the staged prefix; true when the install succeeded, its output in log.
inline bool QvStageInstall(const std::string &stage, std::string &log) {
  int status = 0;
  log = QvShellOutput("DESTDIR=" + QvQuoted(stage) + " " + QvQuoted(QV_CMAKE_COMMAND) + " --install " +
                          QvQuoted(QV_BUILD_DIR) + " --prefix " + kQvStagedPrefix + " 2>&1",
                      status);
  return status == 0;
}
