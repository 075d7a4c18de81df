/*
 * Builds small archives in a scratch folder, unpacks them with ucUnzip or ucIsZipFileUnzip and
 * compares the folder tree, the file contents and the answer with what the entries call for. The
 * fixture writes archives from entry lists and lists or reads back what came out. Refused names,
 * damaged data and refused folders are checked for what they leave on disk as well as for the
 * answer 0.
 */
#include "common/zip/ucunzip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/fileop/ucfileop.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/zip/testsupport/ziptestwriter.h"

namespace fs = std::filesystem;

namespace {

class UnzipTest : public ::testing::Test {
 protected:

  // Binary mode keeps archive bytes unchanged. The stream closes on return, so the file is
  // complete before the code under test opens it.
  void writeFile(const fs::path &p, const std::string &bytes) {
    std::ofstream f(p, std::ios::binary);
    f << bytes;
  }
  fs::path writeZip(const std::string &name, const std::vector<ZipTestEntry> &entries) {
    const std::vector<unsigned char> bytes = zipTestArchive(entries);
    const fs::path p = root / name;
    writeFile(p, std::string(bytes.begin(), bytes.end()));
    return p;
  }
  // A file that is missing reads as an empty string, so comparing with non-empty text also proves
  // that the file exists.
  static std::string readFile(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  // Every file and folder below dir, relative to it.
  static std::vector<std::string> tree(const fs::path &dir) {
    std::vector<std::string> names;
    for (const auto &e : fs::recursive_directory_iterator(dir)) names.push_back(fs::relative(e.path(), dir).string());
    // Directory iteration has no fixed order; sorting lets the tests compare with a literal list.
    std::sort(names.begin(), names.end());
    return names;
  }

  UCTestFolder scratch;
  // Must stay below scratch: members are initialised in declaration order, and this one asks
  // scratch for its path.
  fs::path root{scratch.Path()};
};

UCFilePath P(const fs::path &p) { return UCFilePath(p.string().c_str()); }

}  // namespace

TEST_F(UnzipTest, FoldersAndFilesFollowTheEntryNames) {
  // "a/d/" ends in a slash, so it makes a folder and no file. The folders "a" and "a/b" have no
  // entries of their own and come from the path of c.txt.
  const fs::path zip = writeZip("t.zip", {{"a/b/c.txt", "hello"}, {"a/d/", ""}, {"top.txt", "x"}});
  const fs::path out = root / "out";
  EXPECT_EQ(ucUnzip(P(zip), P(out)), 1);
  EXPECT_EQ(tree(out), (std::vector<std::string>{"a", "a/b", "a/b/c.txt", "a/d", "top.txt"}));
  EXPECT_EQ(readFile(out / "a/b/c.txt"), "hello");
}

// Headers and data that straddle the reader's 64 KiB buffer, and entries larger than it.
TEST_F(UnzipTest, EntriesOfEverySizeAroundTheReadBufferComeOutWhole) {
  std::vector<ZipTestEntry> entries;
  for (size_t size : {size_t{65400}, size_t{1}, size_t{70000}, size_t{0}, size_t{200000}, size_t{3}}) {
    std::string data(size, '\0');
    // The pattern repeats every 251 bytes, and 65536 leaves a remainder of 25 when divided by 251.
    // A 64 KiB block that is lost, doubled or misplaced therefore shifts the pattern and shows up
    // in the comparison. Adding size makes the files start with different bytes.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>((i * 131 + size) % 251);
    entries.push_back({"f" + std::to_string(size) + ".bin", data});
  }
  const fs::path zip = writeZip("big.zip", entries);
  const fs::path out = root / "out";
  EXPECT_EQ(ucUnzip(P(zip), P(out)), 1);
  for (const ZipTestEntry &e : entries) EXPECT_EQ(readFile(out / e.name), e.data) << e.name;
}

TEST_F(UnzipTest, CompressedEntriesExpand) {
  const char *source = std::getenv("QV_TEST_SOURCE_DIR");
  // Stops the test when the variable is not set, since a path cannot be built from a null pointer.
  ASSERT_NE(source, nullptr);
  const fs::path out = root / "out";
  EXPECT_EQ(ucUnzip(P(fs::path(source) / "testdata/deflated.zip"), P(out)), 1);
  // The expected contents are rebuilt here: 200 times five characters is 1000 bytes of text, and 8
  // times 256 is 2048 bytes covering each byte value.
  std::string text;
  for (int i = 0; i < 200; ++i) text += "text ";
  EXPECT_EQ(readFile(out / "docs/readme.txt"), text);
  std::string bytes;
  for (int k = 0; k < 8; ++k)
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  EXPECT_EQ(readFile(out / "img.bin"), bytes);
}

// Each bad name breaks a different rule: a ".." component, a ':', a leading '/', and a '\' inside
// a component. The name is checked before folders are made, so the fourth entry does not even
// leave "sub" behind. A refused entry sets the answer to 0, but the loop goes on to ok.txt.
TEST_F(UnzipTest, NamesLeadingOutsideAreRefusedAndReported) {
  const fs::path zip = writeZip("evil.zip", {{"../x.txt", "bad"},
                                              {"c:/y", "bad"},
                                              {"/abs.txt", "bad"},
                                              {"sub/..\\..\\w.txt", "bad"},
                                              {"ok.txt", "fine"}});
  const fs::path out = root / "out";
  EXPECT_EQ(ucUnzip(P(zip), P(out)), 0);
  // The good entry is still extracted; nothing lands beside or above the target.
  EXPECT_EQ(tree(out), (std::vector<std::string>{"ok.txt"}));
  EXPECT_EQ(tree(root), (std::vector<std::string>{"evil.zip", "out", "out/ok.txt"}));
  EXPECT_FALSE(fs::exists("/abs.txt"));
}

// One entry would replace an existing file and the other would create a new one. The damage is
// reported when the entry is closed, after its data went to the temporary file, so Commit is
// skipped and neither target is touched.
TEST_F(UnzipTest, DamagedEntryIsRemovedAndTheOldFileKept) {
  const fs::path out = root / "out";
  fs::create_directories(out);
  writeFile(out / "keep.txt", "old");
  const fs::path zip = writeZip("crc.zip", {{"keep.txt", "new bytes", 0, true}, {"fresh.txt", "y", 0, true}});
  EXPECT_EQ(ucUnzip(P(zip), P(out)), 0);
  EXPECT_EQ(readFile(out / "keep.txt"), "old");
  // No half-written file and no temporary file stays behind.
  EXPECT_EQ(tree(out), (std::vector<std::string>{"keep.txt"}));
}

// In CP932 this character is 0x95 0x5C. Its second byte equals '\', so the converted name passes
// only because the name check knows double-byte characters.
TEST_F(UnzipTest, Utf8NamesBecomeTheProgramsCodePage) {
  // U+8868 in UTF-8, flagged as such; the file system sees the same character.
  const fs::path zip = writeZip("u.zip", {{"\xE8\xA1\xA8.txt", "v", 0x800}});
  const fs::path out = root / "out";
  EXPECT_EQ(ucUnzip(P(zip), P(out)), 1);
  EXPECT_EQ(readFile(out / "\xE8\xA1\xA8.txt"), "v");
}

TEST_F(UnzipTest, NotAnArchive) {
  writeFile(root / "pack.zip", "this is not a zip archive");
  EXPECT_EQ(ucUnzip(P(root / "pack.zip"), P(root / "out")), 0);
  UCFilePath extracted;
  // Here the folder "pack" is made before the archive is opened, so it has to be deleted again
  // when ucUnzip answers 0.
  EXPECT_EQ(ucIsZipFileUnzip(P(root / "pack.zip"), extracted, nullptr), 0);
  EXPECT_FALSE(fs::exists(root / "pack"));
}

TEST_F(UnzipTest, ExtractsBesideTheArchiveUnderTheNextFreeName) {
  const fs::path zip = writeZip("pack.zip", {{"f.txt", "z"}});
  // "pack" and "pack1" are taken, so the counter reaches 2 and the archive goes to "pack2".
  fs::create_directories(root / "pack");
  fs::create_directories(root / "pack1");
  UCFilePath extracted;
  EXPECT_EQ(ucIsZipFileUnzip(P(zip), extracted, nullptr), 1);
  EXPECT_EQ(std::string(static_cast<const char *>(extracted)), (root / "pack2").string());
  EXPECT_EQ(readFile(root / "pack2/f.txt"), "z");

  writeFile(root / "notes.txt", "");
  EXPECT_EQ(ucIsZipFileUnzip(P(root / "notes.txt"), extracted, nullptr), 0);
}

TEST_F(UnzipTest, FallsBackWhenNoFolderCanBeMadeBesideTheArchive) {
  // Static because the lambda below is passed without captures and still needs the prefix.
  static std::string refused;
  refused = (root / "in").string();
  fs::create_directories(root / "in");
  const std::vector<unsigned char> bytes = zipTestArchive({{"f.txt", "z"}});
  writeFile(root / "in/pack.zip", std::string(bytes.begin(), bytes.end()));
  const fs::path fallback = root / "fb";
  fs::create_directories(fallback);
  // Refuses to create any folder whose path starts with the archive's own folder; an answer of 0
  // lets the operation run. The fallback folder lies outside that prefix, so only the call that is
  // given one succeeds.
  ucSetFileOperationFaultProcForTest([](int operation, const char *path) -> DWORD {
    return operation == UCFILEOP_CREATEFOLDER && std::string(path).rfind(refused, 0) == 0 ? static_cast<DWORD>(ERROR_ACCESS_DENIED) : 0u;
  });
  UCFilePath extracted;
  const UCFilePath fb = P(fallback);
  EXPECT_EQ(ucIsZipFileUnzip(P(root / "in/pack.zip"), extracted, nullptr), 0);
  EXPECT_EQ(ucIsZipFileUnzip(P(root / "in/pack.zip"), extracted, &fb), 1);
  // Removed here so that the refusal does not reach later tests in the same process.
  ucSetFileOperationFaultProcForTest(nullptr);
  EXPECT_EQ(readFile(fallback / "pack/f.txt"), "z");
}
