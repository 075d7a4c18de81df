/*
 * Packs real trees in a scratch folder, unpacks them elsewhere and compares the two, then feeds
 * the unpacker containers that are damaged by hand or cut short. The fixture's helpers turn paths
 * into the packer's types and exceptions into error codes, so that a test can state one expected
 * value per container. Several tests also list the folder afterwards, because a failure has to
 * leave no stray files as well as raise an error.
 */
#include "common/pack/ucfilecompression.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own scratch folder, with sources, containers and output all placed below
// root.
class PackTest : public ::testing::Test {
 protected:
  static void writeFile(const fs::path &p, const std::string &bytes, time_t mtime = 0) {
    {
      // The inner block closes the stream before the time is set, since the flush on closing would
      // change it again. An mtime of 0 leaves the time of writing.
      std::ofstream f(p, std::ios::binary);
      f << bytes;
    }
    if (mtime) {
      const timespec times[2] = {{mtime, 0}, {mtime, 0}};
      utimensat(AT_FDCWD, p.c_str(), times, 0);
    }
  }
  static std::string readFile(const fs::path &p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static time_t mtimeOf(const fs::path &p) {
    struct stat st;
    return stat(p.c_str(), &st) == 0 ? st.st_mtim.tv_sec : -1;
  }
  // Both trees hold the same names, bytes, last-write seconds and write permission.
  static void expectSameTree(const fs::path &a, const fs::path &b) {
    std::vector<std::string> namesA, namesB;
    for (const auto &e : fs::recursive_directory_iterator(a)) namesA.push_back(fs::relative(e.path(), a).string());
    for (const auto &e : fs::recursive_directory_iterator(b)) namesB.push_back(fs::relative(e.path(), b).string());
    // Directory iteration has no fixed order, so the names are sorted before they are compared.
    std::sort(namesA.begin(), namesA.end());
    std::sort(namesB.begin(), namesB.end());
    ASSERT_EQ(namesA, namesB);
    for (const std::string &n : namesA) {
      const fs::path pa = a / n, pb = b / n;
      ASSERT_EQ(fs::is_directory(pa), fs::is_directory(pb)) << n;
      // For folders only the name and kind are compared, as the container records no time or
      // attributes for them.
      if (fs::is_directory(pa)) continue;
      EXPECT_EQ(readFile(pa), readFile(pb)) << n;
      EXPECT_EQ(mtimeOf(pa), mtimeOf(pb)) << n;
      EXPECT_EQ(fs::status(pa).permissions() & fs::perms::owner_write,
                fs::status(pb).permissions() & fs::perms::owner_write)
          << n;
    }
  }

  void pack(const fs::path &container, const std::vector<fs::path> &items) {
    std::vector<UCFilePath> paths;
    // All paths are added before any pointer is taken: a vector that grows moves its elements,
    // which would leave the pointers in the list dangling.
    for (const fs::path &p : items) paths.emplace_back(p.string().c_str());
    UCTArray<UCFilePath *, 0> list;
    for (UCFilePath &p : paths) list.Add(&p);
    UCFilePath c(container.string().c_str());
    UCFileCompression packer;
    EXPECT_EQ(packer.Compress(c, list), 1);
  }
  static int unpack(const fs::path &folder, const fs::path &container) {
    UCFilePath f(folder.string().c_str()), c(container.string().c_str());
    UCFileCompression packer;
    return packer.Decompress(f, c);
  }
  // The error code that unpacking raises, 0 when it succeeds.
  static int unpackError(const fs::path &folder, const fs::path &container) {
    try {
      unpack(folder, container);
    } catch (const UCException &e) {
      // Only UCException is turned into a code; an exception of any other type escapes and fails
      // the test.
      return e.GetErrorCode();
    }
    return 0;
  }
  void writeContainer(const fs::path &p, UCArchiveMem &ar) {
    writeFile(p, std::string(reinterpret_cast<const char *>(ar.GetData()), ar.GetDataSize()));
  }

  // Must stay declared before root, which is initialised from its path; members are initialised in
  // order of declaration.
  UCTestFolder scratch;
  fs::path root{scratch.Path()};
};

}  // namespace

TEST_F(PackTest, TreeRoundTripsWithTimesAndAttributes) {
  const fs::path tree = root / "src/tree";
  fs::create_directories(tree / "sub/deeper");
  fs::create_directories(tree / "empty");
  // Far larger than the other files and filled with a varying pattern, so that the block does not
  // shrink to almost nothing as repeated bytes would.
  std::string big(300000, '\0');
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>((i * 2654435761u) >> 13);
  writeFile(tree / "a.txt", "alpha", 1500000000);
  writeFile(tree / "sub/b.bin", big, 1600000000);
  writeFile(tree / "sub/deeper/c", "c", 1000000000);
  writeFile(tree / ".hidden", "h", 1200000000);
  writeFile(tree / "nothing", "", 1300000000);
  writeFile(tree / "locked.txt", "read only", 1400000000);
  // Write permission is removed only once the content is in place, as the file could not be opened
  // for writing afterwards.
  fs::permissions(tree / "locked.txt", fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  writeFile(root / "src/single.txt", "one", 1700000000);

  const fs::path container = root / "p.ulz";
  pack(container, {tree, root / "src/single.txt", root / "src/missing"});
  const std::string bytes = readFile(container);
  // Guards the indexing below. The magic is at bytes 0 to 3, the version at 4, the file count at 8
  // and the item count at 12, each with its low byte first.
  ASSERT_GE(bytes.size(), 16u);
  EXPECT_EQ(bytes.substr(0, 4), "AZLU");
  EXPECT_EQ(bytes[8], 7);   // files counted through the whole tree, plus the single one
  EXPECT_EQ(bytes[12], 2);  // the missing path is left out

  const fs::path out = root / "out";
  fs::create_directories(out);
  EXPECT_EQ(unpack(out, container), 1);
  // Items are stored by their last name only, so both land directly in out, just as they lie in
  // src.
  expectSameTree(root / "src", out);
}

TEST_F(PackTest, ClashingFolderUnpacksUnderTheNextNumberedName) {
  fs::create_directories(root / "src/tree");
  writeFile(root / "src/tree/f.txt", "x");
  const fs::path container = root / "p.ulz";
  pack(container, {root / "src/tree"});
  const fs::path out = root / "out";
  fs::create_directories(out);
  EXPECT_EQ(unpack(out, container), 1);
  // The second run finds "tree" taken and must leave it alone, putting its copy under the first
  // numbered name.
  EXPECT_EQ(unpack(out, container), 1);
  EXPECT_EQ(readFile(out / "tree/f.txt"), "x");
  EXPECT_EQ(readFile(out / "mt0001/f.txt"), "x");
}

TEST_F(PackTest, FailedPackingKeepsTheOldContainer) {
  writeFile(root / "old.ulz", "previous container");
  // A file too long for the format's 32-bit length, made sparse so that it costs nothing.
  const fs::path huge = root / "huge";
  writeFile(huge, "");
  // 0x90000000 is 2415919104, above the limit of 2147483647, so packing stops at the length check,
  // after the temporary container has been created.
  fs::resize_file(huge, 0x90000000ull);
  std::vector<UCFilePath> paths{UCFilePath(huge.string().c_str())};
  UCTArray<UCFilePath *, 0> list;
  list.Add(&paths[0]);
  UCFilePath c((root / "old.ulz").string().c_str());
  UCFileCompression packer;
  EXPECT_THROW(packer.Compress(c, list), UCException);
  EXPECT_EQ(readFile(root / "old.ulz"), "previous container");
  std::vector<std::string> names;
  for (const auto &e : fs::directory_iterator(root)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // The temporary container must be gone too, not just the old one kept.
  EXPECT_EQ(names, (std::vector<std::string>{"huge", "old.ulz"}));
}

TEST_F(PackTest, DamagedContainersAreRefusedAndWriteNothingOutside) {
  const fs::path out = root / "out";
  fs::create_directories(out);
  // Writes the fixed 16-byte header. The file count is 1 throughout, as the unpacker goes by the
  // item count alone.
  auto header = [](UCArchiveMem &ar, uint32_t magic, int32_t items) {
    ar << magic << int32_t{256} << int32_t{1} << items;
  };
  // Writes a kind and a file section in the packer's order, without a compressed block; a case
  // with a positive length has to add its own.
  auto fileRecord = [](UCArchiveMem &ar, const char *name, int32_t length) {
    ar << UCFileCompression::kKindFile;
    ar.BeginSection();
    ar << name << length << int32_t{0} << uint32_t{0x80};
    ar.EndSection();
  };
  // Each container is built little-endian, as the format stores it.
  const std::vector<std::pair<std::string, std::function<void(UCArchiveMem &)>>> cases = {
      {"wrong magic", [&](UCArchiveMem &ar) { header(ar, 0x12345678, 0); }},
      {"unknown kind", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); ar << uint16_t{7}; }},
      {"parent name", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "../x.txt", 0); }},
      {"absolute name", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "/tmp/y", 0); }},
      {"folder in name", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "a/b", 0); }},
      {"colon", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "c:z", 0); }},
      {"empty name", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "", 0); }},
      {"negative length", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, 1); fileRecord(ar, "n", -5); }},
      {"negative items", [&](UCArchiveMem &ar) { header(ar, UCFileCompression::kMagic, -1); }},
      {"folder named ..", [&](UCArchiveMem &ar) {
         header(ar, UCFileCompression::kMagic, 1);
         // Folder names pass through the same check as file names, and ".." must fail it before
         // any folder is created.
         ar << UCFileCompression::kKindFolder << "..";
         ar << int32_t{0};
       }},
      {"length beyond the data", [&](UCArchiveMem &ar) {
         header(ar, UCFileCompression::kMagic, 1);
         fileRecord(ar, "big", 0x7FFFFFFF);
         // A stream length of 10 fits in the 12 bytes that remain, so the refusal has to come from
         // the ratio: 10 bytes can stand for at most 10384, far below the claimed 0x7FFFFFFF.
         ar << uint32_t{10} << uint32_t{0} << uint32_t{0};
       }},
  };
  for (const auto &[what, build] : cases) {
    UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_LITTLEENDIAN, 0);
    build(ar);
    const fs::path container = root / "bad.ulz";
    writeContainer(container, ar);
    EXPECT_EQ(unpackError(out, container), UC_ERR_FILE_FORMAT) << what;
  }
  std::vector<std::string> names;
  for (const auto &e : fs::recursive_directory_iterator(root)) names.push_back(fs::relative(e.path(), root).string());
  std::sort(names.begin(), names.end());
  // The listing starts at root, not at out, so a file that climbed one level up would show. It
  // also proves that out stayed empty through all the cases.
  EXPECT_EQ(names, (std::vector<std::string>{"bad.ulz", "out"}));
}

TEST_F(PackTest, TruncatedContainerRaises) {
  fs::create_directories(root / "src/tree");
  writeFile(root / "src/tree/f.txt", std::string(5000, 'q'));
  const fs::path container = root / "p.ulz";
  pack(container, {root / "src/tree"});
  const std::string bytes = readFile(container);
  // The cuts fall inside the header, one byte into the first item's 16-bit kind, in the middle,
  // and one byte before the end.
  for (size_t cut : {size_t{3}, size_t{17}, bytes.size() / 2, bytes.size() - 1}) {
    writeFile(root / "cut.ulz", bytes.substr(0, cut));
    // Each cut has its own output folder, so a folder left by one partial run cannot clash with
    // the next.
    const fs::path out = root / ("out" + std::to_string(cut));
    fs::create_directories(out);
    // Any error will do, since the code depends on whether a check or the read itself notices the
    // missing bytes.
    EXPECT_NE(unpackError(out, root / "cut.ulz"), 0) << cut;
  }
}
