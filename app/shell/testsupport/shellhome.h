// A home of its own for each shell test: HOME, the XDG folders and TMPDIR below a fresh temporary
// folder, removed again at the end, when the process's own values come back for the tests that follow.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/userenvironment.h"

class ShellHome {
 public:
  ShellHome() {
    for (const char *name : kNames) {
      const char *v = std::getenv(name);
      m_kept.emplace_back(v != nullptr, v ? v : "");
    }
    char pattern[] = "/tmp/qvshell-XXXXXX";
    m_root = mkdtemp(pattern);
    for (const char *sub : {"/home", "/config", "/data", "/tmp"}) std::filesystem::create_directories(m_root + sub);
    setenv("HOME", (m_root + "/home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (m_root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
    setenv("TMPDIR", (m_root + "/tmp").c_str(), 1);
  }
  ~ShellHome() {
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
    for (size_t i = 0; i < m_kept.size(); ++i) {
      if (m_kept[i].first)
        setenv(kNames[i], m_kept[i].second.c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  ShellHome(const ShellHome &) = delete;
  ShellHome &operator=(const ShellHome &) = delete;

  const std::string &Root() const { return m_root; }
  std::string Config() const { return m_root + "/config"; }
  std::string Data() const { return m_root + "/data"; }
  // The person's documents folder: "Documents" in the home folder, as no desktop names another here.
  std::string Documents() const { return m_root + "/home/Documents"; }
  std::string Tmp() const { return m_root + "/tmp"; }

  static void WriteFile(const std::string &path, const std::string &bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static std::string ReadFile(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

 private:
  static constexpr const char *kNames[] = {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "TMPDIR"};
  std::string m_root;
  std::vector<std::pair<bool, std::string>> m_kept;
};

// The environment of a program installed below the test's home, in prog/bin.
class TestEnvironment : public CUserEnvironment {
 public:
  explicit TestEnvironment(const ShellHome &home) : m_program(home.Root() + "/prog/bin/sprig") {}

 protected:
  UCFilePath ModuleFileName() const override { return UCFilePath(m_program.c_str()); }

 private:
  std::string m_program;
};
