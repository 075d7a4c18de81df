/*
 * Checks GetFileCreationTime for a missing path and for a file made a moment before, then the icon
 * id of a CToolStandIn. The process id in the file name keeps parallel runs apart.
 */
#include "app/tools/toolparam.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

TEST(ToolParamStandIns, FileTimesAndPreviews) {
  UCTime before;
  before.GetTime();
  UCTime missing;
  GetFileCreationTime(missing, UCFilePath("/nonexistent/set.itp"));
  EXPECT_GE(UCTime::CompareTime(missing, before), 0);

  const std::string file = "/tmp/qv_toolparam_" + std::to_string(getpid()) + ".itp";
  std::FILE *f = std::fopen(file.c_str(), "w");
  ASSERT_NE(f, nullptr);
  std::fclose(f);
  UCTime made;
  GetFileCreationTime(made, UCFilePath(file.c_str()));
  EXPECT_TRUE(made.IsValid());
  // A few seconds of slack allow for a slow run and clock rounding.
  EXPECT_LE(std::abs(static_cast<long long>(static_cast<LONG>(made)) - static_cast<LONG>(before)), 5);
  std::remove(file.c_str());

  CToolStandIn tool(0x50454E20, CResourceID(9903, 1));
  EXPECT_EQ(tool.GetIconID().GetID(), 9903);
}

}  // namespace
