// The repair of the document types' open commands: the user's MIME defaults in mimeapps.list.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/shell/baseapp.h"

namespace {

namespace fs = std::filesystem;

constexpr const char *kTypes[] = {"application/x-quillvessel-story", "application/x-quillvessel-page"};

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v && *v == '/' ? v : "";
}

std::string ConfigHome() {
  const std::string config = Env("XDG_CONFIG_HOME");
  if (!config.empty()) return config;
  const std::string home = Env("HOME");
  return home.empty() ? "" : home + "/.config";
}

// The folders desktop entries are looked up in, the user's first.
std::vector<std::string> ApplicationFolders() {
  std::vector<std::string> folders;
  std::string data = Env("XDG_DATA_HOME");
  if (data.empty() && !Env("HOME").empty()) data = Env("HOME") + "/.local/share";
  if (!data.empty()) folders.push_back(data + "/applications");
  const char *dirs = std::getenv("XDG_DATA_DIRS");
  std::stringstream list(dirs && *dirs ? dirs : "/usr/local/share:/usr/share");
  for (std::string dir; std::getline(list, dir, ':');)
    if (!dir.empty() && dir[0] == '/') folders.push_back(dir + "/applications");
  return folders;
}

// The program an entry starts: the first word of its command, quoted or not.
std::string EntryProgram(const fs::path &entry) {
  std::ifstream in(entry);
  bool inEntry = false;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] == '[') {
      inEntry = line == "[Desktop Entry]";
    } else if (inEntry && line.rfind("Exec=", 0) == 0) {
      const std::string exec = line.substr(5);
      std::string program;
      if (!exec.empty() && exec[0] == '"') {
        for (size_t i = 1; i < exec.size() && exec[i] != '"'; ++i) {
          if (exec[i] == '\\' && i + 1 < exec.size()) ++i;
          program += exec[i];
        }
      } else {
        program = exec.substr(0, exec.find(' '));
      }
      return program;
    }
  }
  return {};
}

fs::path FindEntry(const std::vector<std::string> &folders, const std::string &id) {
  std::error_code ec;
  for (const std::string &f : folders)
    if (fs::is_regular_file(fs::path(f) / id, ec)) return fs::path(f) / id;
  return {};
}

bool SameFile(const std::string &a, const std::string &b) {
  std::error_code ec;
  return !a.empty() && !b.empty() && fs::equivalent(a, b, ec);
}

// The entry that starts this very program, as the desktop finds it first.
std::string OwnEntryId(const std::vector<std::string> &folders, const std::string &program) {
  std::error_code ec;
  for (const std::string &f : folders) {
    for (fs::directory_iterator it(f, ec), end; !ec && it != end; it.increment(ec)) {
      const fs::path &p = it->path();
      if (p.extension() != ".desktop" || !SameFile(EntryProgram(p), program)) continue;
      const std::string id = p.filename().string();
      if (FindEntry(folders, id) == p) return id;
    }
  }
  return {};
}

// A default another copy of this program left behind: its entry starts a program of this one's name
// that is no longer there. A default the user chose for another program, or for a copy that still
// exists, stays.
bool IsLostCopy(const std::vector<std::string> &folders, const std::string &id, const std::string &program) {
  const fs::path entry = FindEntry(folders, id);
  if (entry.empty()) return false;
  const std::string starts = EntryProgram(entry);
  return !starts.empty() && starts[0] == '/' && fs::path(starts).filename() == fs::path(program).filename() &&
         access(starts.c_str(), X_OK) != 0;
}

}  // namespace

int RepairFileAssociations(const char *programPath) {
  const std::string config = ConfigHome();
  if (!programPath || !*programPath || config.empty()) return 0;
  const std::string listPath = config + "/mimeapps.list";
  std::ifstream in(listPath);
  if (!in) return 0;
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  in.close();

  const std::vector<std::string> folders = ApplicationFolders();
  std::string own;  // looked up only when a default needs it
  bool inDefaults = false, changed = false;
  for (std::string &line : lines) {
    if (!line.empty() && line[0] == '[') {
      inDefaults = line == "[Default Applications]";
      continue;
    }
    if (!inDefaults) continue;
    for (const char *type : kTypes) {
      const std::string key = std::string(type) + "=";
      if (line.rfind(key, 0) != 0) continue;
      const std::string value = line.substr(key.size());
      const std::string first = value.substr(0, value.find(';'));
      if (!IsLostCopy(folders, first, programPath)) continue;
      if (own.empty()) own = OwnEntryId(folders, programPath);
      if (own.empty()) return 0;  // this copy is not installed: there is nothing to point at
      const size_t rest = value.find(';');
      line = key + own + (rest == std::string::npos ? ";" : value.substr(rest));
      changed = true;
    }
  }
  if (!changed) return 0;
  // Written whole beside the list and renamed over it, so that the desktop never reads half of it.
  const std::string temp = listPath + ".qvtmp";
  {
    std::ofstream out(temp, std::ios::trunc);
    for (const std::string &line : lines) out << line << '\n';
    if (!out.flush()) {
      std::remove(temp.c_str());
      return 0;
    }
  }
  if (std::rename(temp.c_str(), listPath.c_str()) != 0) {
    std::remove(temp.c_str());
    return 0;
  }
  return 1;
}
