#include "app/fileio/replacingfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/base/ucexception.h"
#include "platform/ulw/ulfile.h"

namespace {

namespace fs = std::filesystem;

std::string Read(const fs::path &file) {
  std::ifstream in(file);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

int FilesIn(const fs::path &folder) {
  int files = 0;
  for (const auto &entry : fs::directory_iterator(folder)) files += entry.is_regular_file();
  return files;
}

// Whether the folder or the file is named in Japanese, the written file takes the old one's place only
// once committed, and no temporary file is left beside it either way.
TEST(ReplacingFile, ANameInJapaneseIsReplacedWholeOnlyOnCommit) {
  const fs::path base = fs::temp_directory_path() / ("qvreplacing_" + std::to_string(getpid()));
  fs::remove_all(base);
  struct Case {
    const char *folder, *name;
  } cases[] = {{"plain", "page.eps"}, {"plain", "原稿.eps"}, {"漫画", "page.txt"}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.folder) + "/" + c.name);
    const fs::path folder = base / c.folder, file = folder / c.name;
    fs::create_directories(folder);
    std::ofstream(file) << "old";
    std::string programPath;
    ASSERT_TRUE(ulPathFromNative(file.c_str(), programPath));
    const UCFilePath path(programPath.c_str());
    {
      CReplacingFile left(path);
      left.Write("half");
    }
    EXPECT_EQ(Read(file), "old");
    EXPECT_EQ(FilesIn(folder), 1) << "an uncommitted file stayed";
    try {
      CReplacingFile whole(path);
      whole.Write("new");
      whole.Commit();
    } catch (const UCException &e) {
      ADD_FAILURE() << "error " << e.GetErrorCode();
    }
    EXPECT_EQ(Read(file), "new");
    EXPECT_EQ(FilesIn(folder), 1) << "a temporary file stayed beside the written one";
    fs::remove_all(folder);
  }
  fs::remove_all(base);
}

}  // namespace
