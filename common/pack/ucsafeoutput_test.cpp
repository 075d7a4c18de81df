#include "common/pack/ucsafeoutput.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/file/testsupport/uctestfolder.h"

namespace fs = std::filesystem;

namespace {

std::string readFile(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

TEST(UCSafeOutput, ReplacesOnlyWhenCommittedAndKeepsPermissions) {
  UCTestFolder folder;
  const std::string target = folder.Native("doc.bin");
  std::ofstream(target) << "old";
  chmod(target.c_str(), 0640);
  {
    UCSafeOutput output(folder.PathOf("doc.bin"), "tst");
    std::ofstream(static_cast<const char *>(output.GetTempPath())) << "half";
    // Not committed: as if writing had failed.
  }
  EXPECT_EQ(readFile(target), "old");
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
  {
    UCSafeOutput output(folder.PathOf("doc.bin"), "tst");
    std::ofstream(static_cast<const char *>(output.GetTempPath())) << "new";
    output.Commit();
  }
  EXPECT_EQ(readFile(target), "new");
  struct stat st;
  ASSERT_EQ(stat(target.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.Path()), fs::directory_iterator()), 1);
}
