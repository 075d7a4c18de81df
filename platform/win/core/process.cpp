// Starting programs, the program's own file, the temporary and system folders, and OLE's start count.
#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "platform/win/core/process_p.h"
#include "platform/win/windows.h"

// posix_spawn takes the child's environment as an argument, so passing this one on gives a started
// program the caller's variables.
extern char **environ;

namespace {

// Raised by OleInitialize and read back by winOleInitCount; atomic, so starts made on several
// threads at once are all counted.
std::atomic<int> g_oleCount{0};

// Returns the length without the NUL when the text fits, else the size needed with the NUL,
// leaving the buffer untouched. "/tmp/" has 5 characters: a size of 6 copies it and returns 5,
// while a size of 5 or a null buffer returns 6. A result larger than the size passed therefore
// means nothing was written.
DWORD copyOut(const std::string &text, LPSTR buffer, DWORD size) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

}  // namespace

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
  const int n = ulGetModuleFileName(module, buffer, static_cast<int>(size));
  return n > 0 ? static_cast<DWORD>(n) : 0;
}

HMODULE LoadLibraryA(LPCSTR path) {
  std::string native;
  // RTLD_NOW resolves the library's functions here, so one with an unresolved symbol fails to load
  // instead of failing at a later call. RTLD_LOCAL keeps its symbols out of the lookups of
  // libraries loaded afterwards.
  void *handle = path && ulPathToNative(path, native) ? dlopen(native.c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!handle) ulSetLastError(ERROR_MOD_NOT_FOUND);
  return reinterpret_cast<HMODULE>(handle);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name) {
  void *symbol = module && name ? dlsym(reinterpret_cast<void *>(module), name) : nullptr;
  if (!symbol) ulSetLastError(ERROR_PROC_NOT_FOUND);
  return reinterpret_cast<FARPROC>(symbol);
}

// dlclose answers 0 on success, the reverse of a BOOL, hence the comparison.
BOOL FreeLibrary(HMODULE module) { return module && dlclose(reinterpret_cast<void *>(module)) == 0 ? TRUE : FALSE; }

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char *dir = std::getenv("TMPDIR");
  // An unset and an empty TMPDIR both become /tmp, so the string is never empty when back() reads
  // it.
  std::string native = dir && *dir ? dir : "/tmp";
  if (native.back() != '/') native += '/';
  std::string path;
  if (!ulPathFromNative(native.c_str(), path)) return 0;
  return copyOut(path, buffer, size);
}

DWORD GetLongPathNameA(LPCSTR path, LPSTR buffer, DWORD size) {
  std::string native, out;
  char resolved[PATH_MAX];
  // realpath needs the path to exist, and resolves links and dot segments: "/tmp/../tmp" comes
  // back as "/tmp".
  if (!path || !ulPathToNative(path, native) || native.empty() || !realpath(native.c_str(), resolved)) {
    ulSetLastError(ERROR_FILE_NOT_FOUND);
    return 0;
  }
  if (!ulPathFromNative(resolved, out)) return 0;
  return copyOut(out, buffer, size);
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) { return copyOut("/", buffer, size); }

BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, void *, void *, BOOL, DWORD, void *, LPCSTR folder,
                    STARTUPINFOA *, PROCESS_INFORMATION *info) {
  std::vector<std::string> args = qvw::splitCommandLine(commandLine ? commandLine : "");
  // A given application decides which file runs, but the arguments still come whole from the
  // command line, so its first word stays the child's argv[0].
  std::string program = application && *application ? application : (args.empty() ? "" : args[0]);
  std::string native;
  if (program.empty() || !ulPathToNative(program.c_str(), native) || access(native.c_str(), X_OK) != 0) {
    ulSetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  int rc = 0;
  const pid_t pid = qvw::spawnProgram(native, args, folder, &rc);
  if (pid < 0) {
    // posix_spawn returns its error instead of setting errno, so the code has to be carried here
    // through rc.
    ulSetLastErrorFromErrno(rc);
    return FALSE;
  }
  // Nobody here waits for a started program; the child is reaped when it ends.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  if (info) {
    info->hProcess = reinterpret_cast<HANDLE>(static_cast<intptr_t>(pid));
    info->hThread = nullptr;
    info->dwProcessId = static_cast<DWORD>(pid);
    info->dwThreadId = 0;
  }
  return TRUE;
}

LONG OleInitialize(void *) {
  g_oleCount.fetch_add(1);
  return S_OK;
}

void OleUninitialize() {
  if (g_oleCount.load() > 0) g_oleCount.fetch_sub(1);
}

int winOleInitCount() { return g_oleCount.load(); }

namespace qvw {

std::vector<std::string> splitCommandLine(const char *line) {
  std::vector<std::string> args;
  std::string cur;
  // any records that an argument has begun even if it holds no characters: a "" b gives three
  // arguments, the middle one empty, while a run of blanks adds none.
  bool quoted = false, any = false;
  for (const char *p = line; *p; ++p) {
    if (*p == '"') {
      // Quotes may open and close inside a word: a"b c"d becomes the single argument ab cd. A
      // backslash does not escape them.
      quoted = !quoted;
      any = true;
    } else if ((*p == ' ' || *p == '\t') && !quoted) {
      if (any) args.push_back(cur);
      cur.clear();
      any = false;
    } else {
      cur += *p;
      any = true;
    }
  }
  // The last argument has no blank after it to end it; an unclosed quote also ends here, with its
  // blanks kept.
  if (any) args.push_back(cur);
  return args;
}

pid_t spawnProgram(const std::string &program, const std::vector<std::string> &args, const char *folder, int *error) {
  std::vector<std::string> nativeArgs;
  for (const std::string &a : args) {
    std::string n;
    nativeArgs.push_back(ulPathToNative(a.c_str(), n) ? n : a);
  }
  if (nativeArgs.empty()) nativeArgs.push_back(program);
  std::vector<char *> argv;
  // argv borrows the strings' own storage, so nativeArgs must be complete before this loop and
  // outlive the spawn.
  for (std::string &a : nativeArgs) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  std::string dir;
  if (folder && *folder && ulPathToNative(folder, dir)) posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error) *error = rc;
  return rc == 0 ? pid : -1;
}

}  // namespace qvw
