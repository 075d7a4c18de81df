/*
 * Checks how folder thumbnail caches store, find, time-check, persist and discard pictures, and
 * how browse items use them. Two fixtures build a fresh material tree: one works with the
 * program's shared caches, the other with a private list that Restart destroys and loads again
 * from the index files on disk. Pictures are told apart by their width, so a loaded image shows
 * which stored one answered. The damage test edits an index file and restarts the list to see what
 * survives, and tests that set the file operation fault take it away before they end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>
#include <memory>
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/fileio/thumbnailcache.h"
#include "app/tools/qvfpimanager.h"
#include "common/fileop/ucfileop.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace thumbnailcache_test {

// Pairs CreateOffscreen with DeleteOffscreen. Images handed out by Load and QueryThumbnailCache
// are wrapped in Image as well, since the caller has to release them.
struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// The height stays 10 and the width varies, so a test can recognise its picture by GetWidth alone.
Image Picture(int width) {
  Image image(UCVOffscreen::CreateOffscreen(32));
  image->Create(ucGetVirtualMemory(), width, 10, 144);
  return image;
}

// A file's time moved on, as an edit would.
void Touch(const std::string &native) {
  // The step is added to the file's own time, not to the present, so the time changes even when
  // the file was made a moment ago.
  std::filesystem::last_write_time(native, std::filesystem::last_write_time(native) + std::chrono::seconds(5));
}

// For tests that go through CBrowseItem and FindThumbnailCache, which use the shared caches; these
// are cleared at both ends so that no test sees another's entries.
struct Caches {
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  Caches() {
    ClearThumbnailCaches();
    // With a read module for png registered, the .png files of the tree count as plug-in images.
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}));
    main->m_fpiManager = &plugins;
  }
  ~Caches() {
    // This body runs before the members are destroyed, so the main object lets go of the manager
    // while it still exists.
    main->m_fpiManager = nullptr;
    ClearThumbnailCaches();
  }
};

// A list of its own over a cache root of the test tree, as a start of the program makes one. The
// root's name is not ASCII, as the user data folder's is: the program's paths are CP932, the disk's UTF-8.
struct DiskCaches {
  // The order of the members matters: root is computed from tree, and list, declared last, is
  // destroyed first, while the tree is still there.
  QVTestMain main;
  MaterialTree tree;
  UCFilePath root = tree.Path("\x90\xdd\x92\xe8");
  std::unique_ptr<CThumbnailCacheList> list;
  DiskCaches() { Restart(); }
  // The program ended and started again.
  int Restart() {
    // The old list must be gone before the new one is made; assigning straight from make_unique
    // would construct the new list while the old one was still alive.
    list.reset();
    list = std::make_unique<CThumbnailCacheList>();
    list->Initialize(root);
    return list->GetCount();
  }
  std::vector<std::string> IndexFiles() const {
    // Takes in every entry of the folder, whatever its extension, so stray files are counted too.
    // Directory order is unspecified, hence the sort.
    std::vector<std::string> out;
    for (const auto &f : std::filesystem::directory_iterator(tree.Native("\xe8\xa8\xad\xe5\xae\x9a"))) out.push_back(f.path());
    std::sort(out.begin(), out.end());
    return out;
  }
};

std::vector<unsigned char> Bytes(const std::string &native) {
  std::ifstream in(native, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void Put(const std::string &native, const std::vector<unsigned char> &bytes) {
  // The stream is a temporary, closed at the end of the statement, so the bytes are written out
  // before anything reads the file again.
  std::ofstream(native, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char *>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
}

// Reads a little-endian value: the bytes 10 00 00 00 (hex) give 16. The top byte is widened to
// unsigned before the shift, so it cannot run into a sign bit.
uint32_t U32(const std::vector<unsigned char> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

void SetU32(std::vector<unsigned char> &b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

TEST(ThumbnailCache, EntriesMatchByNameSizeSubfolderAndTime) {
  DiskCaches c;
  c.tree.File("f/a.png");
  c.tree.File("f/s/b.png");
  // Asking for a folder that does not exist gives null and leaves no index file behind, while the
  // first Find of an existing folder creates one.
  EXPECT_EQ(c.list->Find(c.tree.Path("missing")), nullptr);
  EXPECT_TRUE(c.IndexFiles().empty());
  CThumbnailCache *cache = c.list->Find(c.tree.Path("f"));
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(c.list->Find(c.tree.Path("f")), cache);
  ASSERT_EQ(c.IndexFiles().size(), 1u);
  EXPECT_EQ(std::filesystem::path(c.IndexFiles()[0]).extension(), ".qtc");

  Image small = Picture(12), large = Picture(30), larger = Picture(31);
  cache->Store(small.get(), "a.png", nullptr);
  cache->Store(large.get(), "A.PNG", nullptr);
  EXPECT_EQ(cache->GetCount(), 2);
  // The same size replaces; the first entry of the name answers whatever its size.
  cache->Store(small.get(), "a.png", nullptr);
  EXPECT_EQ(cache->GetCount(), 2);
  Image back(cache->Load("a.png", nullptr, 1));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 12);

  cache->Store(larger.get(), "b.png", "s");
  cache->Store(small.get(), "gone.png", nullptr);
  Touch(c.tree.Native("f/a.png"));
  // With checkTime 0 the name and sub-folder decide alone; with 1 the file's present time must
  // also match the stored one. So a.png, touched after its Store, is a miss with 1 and a hit with
  // 0.
  struct Case {
    const char *name, *sub;
    int checkTime, cached;
  } cases[] = {
      {"b.png", nullptr, 0, 1},  // no sub-folder given matches any
      {"b.png", "s", 1, 1},
      {"b.png", "S", 0, 1},
      {"b.png", "t", 0, 0},
      {"a.png", nullptr, 1, 0},  // changed since stored
      {"a.png", nullptr, 0, 1},
      {"gone.png", nullptr, 1, 1},  // missing when stored and still missing
      {"other.png", nullptr, 0, 0},
  };
  for (const Case &k : cases) EXPECT_EQ(cache->IsCached(k.name, k.sub, k.checkTime), k.cached) << k.name;
  // The entry was stored while the file was missing, so the appearance of the file counts as a
  // change.
  c.tree.File("f/gone.png");
  EXPECT_FALSE(cache->IsCached("gone.png", nullptr, 1));
  EXPECT_TRUE(cache->IsCached("gone.png", nullptr, 0));
  // Without its index file a cache holds nothing.
  std::filesystem::remove(c.IndexFiles()[0]);
  // The cache object is still in memory here, yet it answers no once its file is gone.
  EXPECT_FALSE(cache->IsCached("b.png", nullptr, 0));
  EXPECT_EQ(Image(cache->Load("b.png", nullptr, 0)), nullptr);
}

TEST(ThumbnailCache, PicturesOutliveARestartAndTheStartDropsWhatIsNoLongerWanted) {
  DiskCaches c;
  for (const char *f : {"kept/a.png", "kept/b.png", "lost/a.png", "lost/b.png", "gone/a.png", "empty/x.png"})
    c.tree.File(f);
  Image picture = Picture(17);
  const BROWSEITEM_IMAGEINFO info{300, 200, 72.0};
  for (const char *folder : {"kept", "lost", "gone"}) {
    CThumbnailCache *cache = c.list->Find(c.tree.Path(folder));
    ASSERT_NE(cache, nullptr);
    cache->Store(picture.get(), "a.png", nullptr, &info);
    cache->Store(picture.get(), "b.png", nullptr, &info);
  }
  // Opening a cache creates its index file even if nothing is stored; having no entries, it is
  // dropped at the next start.
  ASSERT_NE(c.list->Find(c.tree.Path("empty")), nullptr);
  // A foreign file with the extension goes as well.
  c.tree.File("\xe8\xa8\xad\xe5\xae\x9a/foreign.qtc", std::string("\x10\0\0\0MTVX", 8) + std::string(12, '\0'));
  c.tree.File("\xe8\xa8\xad\xe5\xae\x9a/notes.txt");
  // A source file that has gone costs its own entry, and a folder that has gone costs the whole
  // index file.
  std::filesystem::remove(c.tree.Native("lost/b.png"));
  std::filesystem::remove_all(c.tree.Native("gone"));
  // Four folder caches, the foreign file and the text file.
  ASSERT_EQ(c.IndexFiles().size(), 6u);

  EXPECT_EQ(c.Restart(), 2);
  EXPECT_EQ(c.IndexFiles().size(), 3u);  // kept, lost and the text file
  CThumbnailCache *kept = c.list->Find(c.tree.Path("kept"));
  CThumbnailCache *lost = c.list->Find(c.tree.Path("lost"));
  ASSERT_TRUE(kept && lost);
  // Still 2, so both Find calls were answered by the loaded caches and added none.
  EXPECT_EQ(c.list->GetCount(), 2);
  EXPECT_EQ(kept->GetCount(), 2);
  EXPECT_EQ(lost->GetCount(), 1);
  for (const char *name : {"a.png", "b.png"}) {
    // Filled with ones beforehand, so the 0 read below must have been written by Load.
    BROWSEITEM_IMAGEINFO read{1, 1, 1.0};
    Image back(kept->Load(name, nullptr, 1, &read));
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(back->GetWidth(), 17);
    EXPECT_EQ(read.width, 0);  // the image's own size is not kept on disk
  }
  Image rewritten(lost->Load("a.png", nullptr, 1));
  ASSERT_TRUE(rewritten);
  EXPECT_EQ(rewritten->GetHeight(), 10);
  // The rewritten file reads back alike at the next start.
  EXPECT_EQ(c.Restart(), 2);
  EXPECT_TRUE(Image(c.list->Find(c.tree.Path("lost"))->Load("a.png", nullptr, 1)));
}

// Each case edits a copy of one good file with two entries, restarts the list and checks what is
// left. Damage to the structure costs the whole file; a bad name or picture costs just its own
// entry, as long as another entry remains.
TEST(ThumbnailCache, DamagedIndexFilesAreDroppedWithoutACrash) {
  DiskCaches c;
  c.tree.File("f/ab.png");
  c.tree.File("f/cd.png");
  CThumbnailCache *cache = c.list->Find(c.tree.Path("f"));
  Image picture = Picture(16);
  cache->Store(picture.get(), "ab.png", nullptr);
  cache->Store(picture.get(), "cd.png", nullptr);
  const std::string file = c.IndexFiles()[0];
  const std::vector<unsigned char> whole = Bytes(file);
  // Sections are a 32-bit length followed by that many bytes. With a header length of 16, header
  // is 20, the entry count lies at 16, the first record's length at 24 and its name at 28.
  const size_t header = 4 + U32(whole, 0);
  const size_t count = header - 4;
  const size_t firstRecord = header + 4;
  const size_t firstName = firstRecord + 4;  // its 16-bit length, then "ab.png"
  const size_t firstImage = firstRecord + 4 + U32(whole, firstRecord);
  // Entries alternate a record section and an image section, so each position is found by stepping
  // over the length stored before it.
  const size_t secondRecord = firstImage + 4 + U32(whole, firstImage);
  using Edit = std::function<void(std::vector<unsigned char> &)>;
  struct Case {
    const char *what;
    // The replacement names have to fill exactly the six bytes of the old name, or the case would
    // test a wrong length instead of a bad name.
    Edit edit;
    int survives;  // caches left after the start
    int entries;
    int firstLoads;
  } cases[] = {
      {"cut in the header", [](auto &b) { b.resize(9); }, 0, 0, 0},
      {"cut in a record", [&](auto &b) { b.resize(firstName + 3); }, 0, 0, 0},
      {"cut in the last image", [](auto &b) { b.pop_back(); }, 0, 0, 0},
      {"count past the end", [&](auto &b) { SetU32(b, count, 3); }, 0, 0, 0},
      {"negative count", [&](auto &b) { SetU32(b, count, 0xFFFFFFFF); }, 0, 0, 0},
      {"section past the end", [&](auto &b) { SetU32(b, firstImage, 0x7FFFFFFF); }, 0, 0, 0},
      {"name past its section", [&](auto &b) { b[firstName] = 0xFF; }, 0, 0, 0},
      {"image that does not decode", [&](auto &b) { std::fill(b.begin() + firstImage + 8, b.begin() + firstImage + 24, 0xEE); }, 1, 2, 0},
      {"name leading out", [&](auto &b) { std::copy_n("../png", 6, b.begin() + firstName + 2); }, 1, 1, 0},
      {"name with a separator", [&](auto &b) { std::copy_n("a/.png", 6, b.begin() + firstName + 2); }, 1, 1, 0},
      {"both names leading out", [&](auto &b) {
         std::copy_n("../png", 6, b.begin() + firstName + 2);
         // Skips the four-byte section length and the 16-bit name length. The second name turns
         // from cd.png into ...png, which no file in the folder bears, so no entry is left and the
         // file goes too.
         std::copy_n("..", 2, b.begin() + secondRecord + 6);
       }, 0, 0, 0},
  };
  for (const Case &k : cases) {
    std::vector<unsigned char> bytes = whole;
    k.edit(bytes);
    // Clears what the previous case left, so the count below sees just the result of this one.
    for (const std::string &f : c.IndexFiles()) std::filesystem::remove(f);
    Put(file, bytes);
    EXPECT_EQ(c.Restart(), k.survives) << k.what;
    EXPECT_EQ(c.IndexFiles().size(), size_t(k.survives)) << k.what;
    if (!k.survives) continue;
    CThumbnailCache *back = c.list->Find(c.tree.Path("f"));
    EXPECT_EQ(back->GetCount(), k.entries) << k.what;
    EXPECT_EQ(Image(back->Load("ab.png", nullptr, 0)) != nullptr, bool(k.firstLoads)) << k.what;
    // The second entry has to load even when the first was dropped or its picture is unreadable.
    EXPECT_TRUE(Image(back->Load("cd.png", nullptr, 1))) << k.what;
  }
}

// Returns an error for the replace step and 0 for other operations, so a store fails at the moment
// its new file would take the old one's place.
DWORD FailReplacing(int operation, const char *) { return operation == UCFILEOP_REPLACE ? DWORD(ERROR_ACCESS_DENIED) : DWORD(0); }

TEST(ThumbnailCache, AFailedStoreLeavesTheOldFileAndItsEntriesAsTheyWere) {
  DiskCaches c;
  c.tree.File("f/a.png");
  c.tree.File("f/b.png");
  CThumbnailCache *cache = c.list->Find(c.tree.Path("f"));
  Image first = Picture(16), second = Picture(20);
  cache->Store(first.get(), "b.png", nullptr);
  cache->Store(second.get(), "a.png", nullptr);
  const std::string file = c.IndexFiles()[0];
  const std::vector<unsigned char> before = Bytes(file);
  Image replacement = Picture(16);
  ucSetFileOperationFaultProcForTest(FailReplacing);
  cache->Store(replacement.get(), "b.png", nullptr);  // replaces the first: every position would move
  cache->Store(first.get(), "c.png", nullptr);
  // Taken away before the checks, because a failing ASSERT leaves the test at once and would keep
  // the fault set for later tests.
  ucSetFileOperationFaultProcForTest(nullptr);
  EXPECT_EQ(Bytes(file), before);
  // One file in the folder means the failed stores left no temporary file either.
  EXPECT_EQ(c.IndexFiles().size(), 1u);
  EXPECT_EQ(cache->GetCount(), 2);
  // Had the positions in memory moved while the file stayed, this would read the wrong bytes.
  Image a(cache->Load("a.png", nullptr, 1));
  ASSERT_TRUE(a);
  EXPECT_EQ(a->GetWidth(), 20);
}

TEST(ThumbnailCache, AFolderThatGetsNoCacheRaisesNothingToItsItems) {
  Caches c;
  c.tree.File("new/a.png");
  CBrowseItem item(c.tree.Path("new/a.png"));
  Image picture = Picture(20);
  ucSetFileOperationFaultProcForTest(FailReplacing);
  // Starts non-null, so the null at the end shows that the query reset it.
  UCVOffscreen *cached = picture.get();
  EXPECT_NO_THROW(item.StoreThumbnailCache(picture.get()));
  EXPECT_NO_THROW(EXPECT_EQ(item.QueryThumbnailCache(&cached), 0));
  ucSetFileOperationFaultProcForTest(nullptr);
  EXPECT_EQ(cached, nullptr);
}

TEST(ThumbnailCache, ItemsOfFilesThatCannotChangeTakeTheirPictureWhateverItsTime) {
  Caches c;
  c.tree.File("img/open.png");
  c.tree.File("img/fixed.png");
  c.tree.File("img/never.png");
  const auto readOnly = std::filesystem::perms::owner_read | std::filesystem::perms::group_read;
  c.tree.Tone("User/Tone/plain/t.tne", "plain");
  c.tree.ToneFolder("User/Tone/locked", 0, TONEFOLDER_LOCKED);
  c.tree.Tone("User/Tone/locked/t.tne", "locked");
  c.tree.Material("User/Material/m", MATERIAL_KIND_OTHER, "m", "main.bin");
  c.tree.File("User/Material/m/main.bin");
  struct Case {
    const char *path;
    const char *file;  // the file whose time the cache checks
    int32_t kind;
    int writable;
  } cases[] = {
      {"img/open.png", "img/open.png", ITEMKIND_PLUGIN_IMAGE, 1},
      {"img/fixed.png", "img/fixed.png", ITEMKIND_PLUGIN_IMAGE, 0},
      {"User/Tone/plain/t.tne", "User/Tone/plain/t.tne", ITEMKIND_TONE, 1},
      {"User/Tone/locked/t.tne", "User/Tone/locked/t.tne", ITEMKIND_TONE, 0},
      {"User/Material/m", "User/Material/m/main.bin", ITEMKIND_MATERIAL, 1},
  };
  for (const Case &k : cases) {
    CBrowseItem item(c.tree.Path(k.path));
    ASSERT_EQ(item.GetItemKind(), k.kind) << k.path;
    Image picture = Picture(20);
    item.StoreThumbnailCache(picture.get());
    // Made read-only after its picture was kept.
    if (std::string(k.path) == "img/fixed.png") std::filesystem::permissions(c.tree.Native(k.path), readOnly);
    EXPECT_EQ(item.IsThumbnailWritable(), k.writable) << k.path;
    Touch(c.tree.Native(k.file));
    UCVOffscreen *cached = nullptr;
    // The query answers 1 in either case; whether the kept picture was still valid shows in the
    // pointer alone.
    EXPECT_EQ(item.QueryThumbnailCache(&cached), 1) << k.path;
    Image held(cached);
    // A file that cannot change keeps its picture; one that can is made again after an edit.
    EXPECT_EQ(held != nullptr, !k.writable) << k.path;
  }
  // A read-only file is never written into the cache.
  std::filesystem::permissions(c.tree.Native("img/never.png"), readOnly);
  CBrowseItem never(c.tree.Path("img/never.png"));
  Image picture = Picture(20);
  never.StoreThumbnailCache(picture.get());
  CThumbnailCache *images = FindThumbnailCache(c.tree.Path("img"));
  ASSERT_NE(images, nullptr);
  EXPECT_FALSE(images->IsCached("never.png", nullptr, 0));
  // So it is the stored picture of a writable material, under its folder and main file names.
  CThumbnailCache *materials = FindThumbnailCache(c.tree.Path("User/Material"));
  ASSERT_NE(materials, nullptr);
  EXPECT_TRUE(materials->IsCached("main.bin", "m", 0));
  // An icon folder gives its icon; one whose icon has gone turns to kind 9.
  WriteFolderIcon(c.tree.Path("User/Material/icons"), picture.get());
  CBrowseItem icons(c.tree.Path("User/Material/icons"));
  ASSERT_EQ(icons.GetItemKind(), ITEMKIND_ICON_FOLDER);
  UCVOffscreen *icon = nullptr;
  EXPECT_EQ(icons.QueryThumbnailCache(&icon), 1);
  Image iconHeld(icon);
  ASSERT_TRUE(iconHeld);
  EXPECT_EQ(iconHeld->GetWidth(), 20);
  std::filesystem::remove(c.tree.Native("User/Material/icons/icon.jpg"));
  // A null pointer is accepted; the call then serves to bring the item's kind up to date.
  EXPECT_EQ(icons.QueryThumbnailCache(nullptr), 0);
  EXPECT_EQ(icons.GetItemKind(), ITEMKIND_OTHER);
}

}  // namespace thumbnailcache_test
