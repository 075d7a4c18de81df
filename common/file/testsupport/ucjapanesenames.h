// Files that stand in folders or under names in Japanese, for tests of what reaches the file system: each
// case's folder is made fresh beside the others, holding one file "old", and is gone after the case.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "common/path/ucfilepath.h"
#include "platform/ulw/ulfile.h"

namespace uc_japanese_names {

inline std::string ReadText(const std::filesystem::path &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline int FilesIn(const std::filesystem::path &folder) {
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder)) files += entry.is_regular_file();
  return files;
}

// fn(native file, the program's path of it) for a plain name, a Japanese name and a Japanese folder.
inline void ForEachJapaneseNamedFile(const std::string &extension,
                                     const std::function<void(const std::filesystem::path &, const UCFilePath &)> &fn) {
  namespace fs = std::filesystem;
  const fs::path base = fs::temp_directory_path() / ("qvjapanese_" + std::to_string(getpid()));
  fs::remove_all(base);
  const std::pair<const char *, std::string> cases[] = {
      {"plain", "page" + extension}, {"plain", "原稿" + extension}, {"漫画", "page" + extension}};
  for (const auto &[folderName, name] : cases) {
    SCOPED_TRACE(std::string(folderName) + "/" + name);
    const fs::path folder = base / folderName, file = folder / name;
    fs::create_directories(folder);
    std::ofstream(file) << "old";
    std::string programPath;
    ASSERT_TRUE(ulPathFromNative(file.c_str(), programPath));
    fn(file, UCFilePath(programPath.c_str()));
    fs::remove_all(folder);
  }
  fs::remove_all(base);
}

}  // namespace uc_japanese_names
