// Opening an address or a document with the desktop's handler. The target is checked and handed to the
// opener as one argument, never through a shell.
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/ulw/ulfile.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

extern char **environ;

namespace {

constexpr intptr_t kRefused = 2;
constexpr intptr_t kStarted = 42;

std::mutex g_lock;
bool g_recording = false;
std::vector<std::string> g_targets;

HINSTANCE answer(intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool isWebAddress(const std::string &s) {
  const size_t colon = s.find("://");
  if (colon == std::string::npos) return false;
  std::string scheme = s.substr(0, colon);
  for (char &c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (scheme != "http" && scheme != "https") return false;
  if (s.size() == colon + 3) return false;
  for (unsigned char c : s)
    if (c <= 0x20 || c == 0x7F) return false;
  return true;
}

// The absolute native path of an existing file or folder; empty when there is none.
std::string existingPath(const char *cp932) {
  std::string native;
  if (!ulPathToNative(cp932, native) || native.empty()) return {};
  char resolved[PATH_MAX];
  if (!realpath(native.c_str(), resolved)) return {};
  struct stat st{};
  if (stat(resolved, &st) != 0) return {};
  return resolved;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int) {
  if (verb && *verb && std::string(verb) != "open") return answer(kRefused);
  if (!file || !*file || (parameters && *parameters)) return answer(kRefused);
  std::string target = file;
  if (!isWebAddress(target)) {
    target = existingPath(file);
    if (target.empty()) return answer(kRefused);
  }
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_recording) {
      g_targets.push_back(target);
      return answer(kStarted);
    }
  }
  char opener[] = "xdg-open";
  char *argv[] = {opener, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return answer(kRefused);
  // Some openers run the handler in the foreground; the wait for them stays off the caller's thread.
  std::thread([pid] {
    int status = 0;
    waitpid(pid, &status, 0);
  }).detach();
  return answer(kStarted);
}

void winDriverRecordShellExecute(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_recording = on;
  if (on) g_targets.clear();
}

int winDriverShellExecuteCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(g_targets.size());
}

const char *winDriverShellExecuteTarget(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  return index >= 0 && index < static_cast<int>(g_targets.size()) ? g_targets[index].c_str() : nullptr;
}
