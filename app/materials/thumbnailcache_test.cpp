/*
 * Tests the thumbnail cache directly and through CBrowseItem. The Caches fixture gives each test a
 * main object, a folder tree, a png reader and empty caches. The first test follows one file
 * through storing, loading and a change of time; the second compares items that can change with
 * items that cannot, then looks at an icon folder.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/materials/thumbnailcache.h"
#include "app/tools/qvfpimanager.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"

namespace thumbnailcache_test {

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// The pixels are never filled in; the tests recognise a picture by its width alone.
Image Picture(int width) {
  Image image(UCVOffscreen::CreateOffscreen(32));
  image->Create(ucGetVirtualMemory(), width, 10, 144);
  return image;
}

// A file's time moved on, as an edit would.
void Touch(const std::string &native) {
  // The step is added to the file's present time, so the stamp differs however quickly the test
  // runs.
  std::filesystem::last_write_time(native, std::filesystem::last_write_time(native) + std::chrono::seconds(5));
}

// The caches outlive a test, so they are emptied both before and after. Members are destroyed in
// reverse order, plugins first, which is why the destructor takes the manager's pointer out of
// main beforehand.
struct Caches {
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  Caches() {
    ClearThumbnailCaches();
    plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}));
    main->m_fpiManager = &plugins;
  }
  ~Caches() {
    main->m_fpiManager = nullptr;
    ClearThumbnailCaches();
  }
};

TEST(ThumbnailCache, PicturesAreKeptPerFolderAndNameAndGoStaleWhenTheFileChanges) {
  Caches c;
  c.tree.File("f/a.png");
  CThumbnailCache *cache = FindThumbnailCache(c.tree.Path("f"));
  ASSERT_NE(cache, nullptr);
  // The same pointer shows that the second call found the existing cache and did not make a new
  // one.
  EXPECT_EQ(FindThumbnailCache(c.tree.Path("f")), cache);
  EXPECT_EQ(FindThumbnailCache(c.tree.Path("missing")), nullptr);
  Image picture = Picture(12);
  cache->Store(picture.get(), "a.png", nullptr);
  // No such file was made, so Store finds no time for it and keeps nothing.
  cache->Store(picture.get(), "gone.png", nullptr);
  EXPECT_FALSE(cache->IsCached("gone.png", nullptr, 0));
  Image back(cache->Load("a.png", nullptr, 1));
  ASSERT_TRUE(back);
  EXPECT_NE(back.get(), picture.get());
  EXPECT_EQ(back->GetWidth(), 12);
  // The sub-name is part of the key, so a picture stored without one is not found under "sub".
  EXPECT_FALSE(cache->IsCached("a.png", "sub", 0));
  Touch(c.tree.Native("f/a.png"));
  // The entry is still held after the change: only the lookup that checks the time refuses it, as
  // the unchecked one on the next line shows.
  EXPECT_FALSE(cache->IsCached("a.png", nullptr, 1));
  EXPECT_TRUE(cache->IsCached("a.png", nullptr, 0));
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
  // Each row gives an item, the file that dates its picture, the kind expected and whether it
  // should count as writable. For the material the two paths differ, since its main file sets the
  // time and not its folder.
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
    // The result is 1 whether or not a picture comes back, so the pointer has to be checked as
    // well: open.png gives 1 with null, fixed.png gives 1 with its picture.
    EXPECT_EQ(item.QueryThumbnailCache(&cached), 1) << k.path;
    // The query hands over a copy, which held frees at the end of each round.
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
  // Asked without the time check, so a false answer means that nothing was stored, not that
  // something went stale.
  EXPECT_FALSE(images->IsCached("never.png", nullptr, 0));
  // So it is the stored picture of a writable material, under its folder and main file names.
  CThumbnailCache *materials = FindThumbnailCache(c.tree.Path("User/Material"));
  ASSERT_NE(materials, nullptr);
  // The loop has moved main.bin's time on since the picture was stored, so only an unchecked
  // lookup can still find it.
  EXPECT_TRUE(materials->IsCached("m", "main.bin", 0));
  // An icon folder gives its icon; one whose icon has gone turns to kind 9.
  WriteFolderIcon(c.tree.Path("User/Material/icons"), picture.get());
  CBrowseItem icons(c.tree.Path("User/Material/icons"));
  ASSERT_EQ(icons.GetItemKind(), ITEMKIND_ICON_FOLDER);
  UCVOffscreen *icon = nullptr;
  EXPECT_EQ(icons.QueryThumbnailCache(&icon), 1);
  Image iconHeld(icon);
  ASSERT_TRUE(iconHeld);
  // 20 is the width of the picture written as the folder's icon, which shows that the icon itself
  // came back.
  EXPECT_EQ(iconHeld->GetWidth(), 20);
  std::filesystem::remove(c.tree.Native("User/Material/icons/icon.jpg"));
  // The item object is the one made while the icon existed, so this covers an icon that vanishes
  // during an item's life.
  EXPECT_EQ(icons.QueryThumbnailCache(nullptr), 0);
  EXPECT_EQ(icons.GetItemKind(), ITEMKIND_OTHER);
}

}  // namespace thumbnailcache_test
