// Opening an address or a document with the desktop's handler, and starting programs, with or without
// elevation. The target is checked and handed over as one argument, never through a shell.
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/win/core/process_p.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

extern char **environ;

namespace {

constexpr intptr_t kRefused = 2;
constexpr intptr_t kNoHandler = SE_ERR_NOASSOC;
constexpr intptr_t kStarted = 42;
// How long an opener has to say that nothing on the desktop opens the address.
constexpr int kOpenerAnswerMs = 3000;

constexpr const char *kElevator = "/usr/bin/pkexec";

struct ProcessHandle {
  pid_t pid;
  bool ended = false;
};

struct Note {
  std::string target;
  std::vector<std::string> command;
};

std::mutex g_lock;
bool g_recording = false;
std::vector<Note> g_notes;
std::string g_elevator = kElevator;
std::set<ProcessHandle *> g_processes;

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

bool caseless(const char *a, const char *b) { return strcasecmp(a, b) == 0; }

// A program is an executable file without an extension, as a program's file is named here.
bool isProgram(const std::string &path) {
  struct stat st{};
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(path.c_str(), X_OK) != 0) return false;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return name.find('.', 1) == std::string::npos;
}

void reapLater(pid_t pid) {
  std::thread([pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

// 1 when the child ended within the time (its status given), 0 when it ended and its status was lost, -1
// when it still runs.
int endsWithin(pid_t pid, int milliseconds, int &status) {
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    int rc;
    while ((rc = poll(&p, 1, milliseconds)) < 0 && errno == EINTR) {
    }
    close(fd);
    if (rc == 0) return -1;
  }
  pid_t got;
  while ((got = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
  }
  return got == pid ? 1 : 0;
}

void note(const std::string &target, std::vector<std::string> command) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (g_recording) g_notes.push_back({target, std::move(command)});
}

intptr_t startProgram(const std::string &program, bool elevated, LPCSTR parameters, LPCSTR directory,
                      HANDLE *process) {
  std::vector<std::string> args = qvw::splitCommandLine(parameters ? parameters : "");
  std::string start = program;
  std::string self;
  if (!ulPathFromNative(program.c_str(), self)) return kRefused;
  args.insert(args.begin(), self);  // CP932, as the other arguments; converted back when spawned
  if (elevated) {
    {
      std::lock_guard<std::mutex> hold(g_lock);
      start = g_elevator;
    }
    if (access(start.c_str(), X_OK) != 0) return kRefused;
    std::string elevator;
    if (!ulPathFromNative(start.c_str(), elevator)) return kRefused;
    args.insert(args.begin(), elevator);
  }
  int error = 0;
  const pid_t pid = qvw::spawnProgram(start, args, directory, &error);
  if (pid < 0) return kRefused;
  std::vector<std::string> command;
  for (const std::string &a : args) {
    std::string n;
    command.push_back(ulPathToNative(a.c_str(), n) ? n : a);
  }
  note(program, std::move(command));
  if (!process) {
    reapLater(pid);
    return kStarted;
  }
  auto *h = new ProcessHandle{pid};
  {
    std::lock_guard<std::mutex> hold(g_lock);
    g_processes.insert(h);
  }
  *process = static_cast<HANDLE>(h);
  return kStarted;
}

intptr_t execute(LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, HANDLE *process) {
  const bool open = !verb || !*verb || caseless(verb, "open");
  const bool elevated = verb && caseless(verb, "runas");
  if ((!open && !elevated) || !file || !*file) return kRefused;
  std::string target = file;
  if (!isWebAddress(target)) {
    target = existingPath(file);
    if (target.empty()) return kRefused;
    if (isProgram(target)) return startProgram(target, elevated, parameters, directory, process);
  }
  if (elevated || (parameters && *parameters)) return kRefused;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_recording) {
      g_notes.push_back({target, {target}});
      return kStarted;
    }
  }
  char opener[] = "xdg-open";
  char *argv[] = {opener, target.data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return kNoHandler;
  // An opener that finds no handler ends at once and says so; one that found it may run the handler in the
  // foreground, so after a short while it counts as started and is reaped off the caller's thread.
  int status = 0;
  if (const int ended = endsWithin(pid, kOpenerAnswerMs, status); ended < 0) {
    reapLater(pid);
    return kStarted;
  } else if (ended == 0) {
    return kStarted;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? kStarted : kNoHandler;
}

ProcessHandle *liveProcess(HANDLE handle) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto *h = static_cast<ProcessHandle *>(handle);
  return g_processes.count(h) ? h : nullptr;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR directory, int) {
  return answer(execute(verb, file, parameters, directory, nullptr));
}

BOOL ShellExecuteExA(SHELLEXECUTEINFOA *info) {
  if (!info) return FALSE;
  info->hProcess = nullptr;
  HANDLE *process = (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? &info->hProcess : nullptr;
  info->hInstApp = answer(execute(info->lpVerb, info->lpFile, info->lpParameters, info->lpDirectory, process));
  return reinterpret_cast<intptr_t>(info->hInstApp) > 32;
}

BOOL IsUserAnAdmin() { return geteuid() == 0 ? TRUE : FALSE; }

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  ProcessHandle *h = liveProcess(handle);
  if (!h) {
    ulSetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  if (h->ended) return WAIT_OBJECT_0;
  if (milliseconds != INFINITE) {
    // The process's descriptor becomes readable when it ends, which bounds the wait without polling.
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, h->pid, 0));
    if (fd < 0) {
      ulSetLastErrorFromErrno();
      return WAIT_FAILED;
    }
    pollfd p{fd, POLLIN, 0};
    int rc;
    while ((rc = poll(&p, 1, milliseconds > INT_MAX ? INT_MAX : static_cast<int>(milliseconds))) < 0 && errno == EINTR) {
    }
    close(fd);
    if (rc == 0) return WAIT_TIMEOUT;
  }
  int status = 0;
  while (waitpid(h->pid, &status, 0) < 0 && errno == EINTR) {
  }
  h->ended = true;
  return WAIT_OBJECT_0;
}

bool qvw::closeProcessHandle(HANDLE handle) {
  auto *h = static_cast<ProcessHandle *>(handle);
  {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!g_processes.erase(h)) return false;
  }
  // The process runs on; it is reaped when it ends.
  if (!h->ended) reapLater(h->pid);
  delete h;
  return true;
}

void winDriverRecordShellExecute(bool on) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_recording = on;
  if (on) g_notes.clear();
}

int winDriverShellExecuteCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return static_cast<int>(g_notes.size());
}

const char *winDriverShellExecuteTarget(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  return index >= 0 && index < static_cast<int>(g_notes.size()) ? g_notes[index].target.c_str() : nullptr;
}

std::vector<std::string> winDriverShellExecuteCommand(int index) {
  std::lock_guard<std::mutex> hold(g_lock);
  return index >= 0 && index < static_cast<int>(g_notes.size()) ? g_notes[index].command
                                                                  : std::vector<std::string>{};
}

void winDriverSetElevator(const char *path) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_elevator = path ? path : kElevator;
}
