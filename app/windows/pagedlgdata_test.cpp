/*
 * Checks the page dialog record against settings folders made for the test: loading with nothing
 * stored, a full round trip, and a key holding a single value.
 */
#include "app/windows/pagedlgdata.h"

#include <gtest/gtest.h>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"

namespace {

TEST(PageDlgData, RoundTripsAndMissingValuesKeepTheRecords) {
  UCTestFolder dir;
  const UCFilePath root(dir.Path().c_str());
  CPageDlgData fresh;
  EXPECT_EQ(fresh.LoadFrom(root), 0);  // nothing stored: unchanged
  EXPECT_EQ(fresh.info.structure, 1);
  EXPECT_EQ(fresh.viewInfo.Separator, -1);

  // Separator 120 and structure 0 differ from the fresh -1 and 1, so a value that was not stored
  // would show.
  CPageDlgData saved;
  saved.info.pageInfo.SetBaseResolution(350);
  saved.info.structure = 0;
  saved.info.templatePath = "/templates/four panels.qpg";
  saved.saveName = "chapter one";
  saved.viewInfo.TabIndex = 2;
  saved.viewInfo.CurrentFolderPath = "/templates";
  saved.viewInfo.SelectedFolderPath = "/templates/old";
  saved.viewInfo.Separator = 120;
  saved.viewInfo.AddV3Path = 1;
  saved.dlgRect = RECT{10, 20, 410, 320};
  saved.SaveTo(root);

  CPageDlgData loaded;
  ASSERT_EQ(loaded.LoadFrom(root), 1);
  EXPECT_DOUBLE_EQ(loaded.info.pageInfo.GetBaseResolution(), 350);
  EXPECT_EQ(loaded.info.structure, 0);
  EXPECT_STREQ(loaded.info.templatePath, "/templates/four panels.qpg");
  EXPECT_STREQ(loaded.saveName, "chapter one");
  EXPECT_EQ(loaded.viewInfo.TabIndex, 2);
  EXPECT_STREQ(loaded.viewInfo.CurrentFolderPath, "/templates");
  EXPECT_STREQ(loaded.viewInfo.SelectedFolderPath, "/templates/old");
  EXPECT_EQ(loaded.viewInfo.Separator, 120);
  EXPECT_EQ(loaded.viewInfo.AddV3Path, 1);
  EXPECT_EQ(loaded.dlgRect.right, 410);
  EXPECT_EQ(loaded.dlgRect.bottom, 320);

  // A record of only some values: the others stay as the record had them.
  UCTestFolder partial;
  const UCFilePath partialRoot(partial.Path().c_str());
  {
    // The writing key ends with this block, before LoadFrom opens the same key for reading.
    UCRegKey reg;
    ASSERT_TRUE(reg.Open(partialRoot, "Data\\PageDlg", UCRegKey::kWrite));
    // The only value stored, 0, differs from the default 1, so it proves the key was read.
    reg.SetValue(int32_t{0}, "PageStructure");
  }
  CPageDlgData some;
  // Set to values that are not defaults, so a load that reset missing fields would be noticed too.
  some.saveName = "kept";
  some.viewInfo.Separator = 77;
  ASSERT_EQ(some.LoadFrom(partialRoot), 1);
  EXPECT_EQ(some.info.structure, 0);
  EXPECT_STREQ(some.saveName, "kept");
  EXPECT_EQ(some.viewInfo.Separator, 77);
  EXPECT_TRUE(some.info.templatePath.IsEmpty());
}

}  // namespace
