#include "app/fileio/replacingfile.h"

#include <gtest/gtest.h>

#include "common/base/ucexception.h"
#include "common/file/testsupport/ucjapanesenames.h"

namespace {

using namespace uc_japanese_names;

// Whether the folder or the file is named in Japanese, the written file takes the old one's place only
// once committed, and no temporary file is left beside it either way.
TEST(ReplacingFile, ANameInJapaneseIsReplacedWholeOnlyOnCommit) {
  ForEachJapaneseNamedFile(".eps", [](const std::filesystem::path &file, const UCFilePath &path) {
    {
      CReplacingFile left(path);
      left.Write("half");
    }
    EXPECT_EQ(ReadText(file), "old");
    EXPECT_EQ(FilesIn(file.parent_path()), 1) << "an uncommitted file stayed";
    try {
      CReplacingFile whole(path);
      whole.Write("new");
      whole.Commit();
    } catch (const UCException &e) {
      ADD_FAILURE() << "error " << e.GetErrorCode();
    }
    EXPECT_EQ(ReadText(file), "new");
    EXPECT_EQ(FilesIn(file.parent_path()), 1) << "a temporary file stayed beside the written one";
  });
}

}  // namespace
