/*
 * Checks the pictures that MakeColorSetThumbnail and MATERIALFOLDERINFO::MakeThumbnail make from
 * files and folders built in a MaterialTree. Colour sets are saved to a file first and their
 * pictures compared pixel by pixel at chosen points, while materials are compared by the size of
 * their picture. The material tests run with a QVTestMain, which in the test of all kinds carries
 * the plug-in manager that images are read through.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/tools/qvfpimanager.h"
#include "common/file/ucfindfile.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvcolorset.h"
#include "core/render/qvimageconvert.h"

namespace browseitemthumbnail_test {

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

// Cleanup comes before the colours are added, so that the file holds just the given ones; the test
// with an empty list relies on this.
UCFilePath ColorSet(const MaterialTree &tree, const char *name, const std::vector<uint32_t> &colours) {
  QVColorSet set;
  set.Cleanup();
  set.SetVariantName("warm");
  for (uint32_t c : colours) set.AddItem(c);
  UCFilePath path = tree.Path(name);
  EXPECT_TRUE(set.OnSaveDocument(&path));
  return path;
}

// Puts level into all three channel bytes: 20 gives 0x141414. A level above 255 would carry into
// the next byte.
uint32_t Grey(int level) { return 0x010101u * static_cast<uint32_t>(level); }

TEST(ItemPictures, AColourSetLaysItsColoursOutInCentredRowsOverWhite) {
  MaterialTree tree;
  // 20 colours: the first without alpha, the second half-transparent black, the rest opaque greys.
  std::vector<uint32_t> colours{0x00123456u, 0x80000000u};
  for (int i = 2; i < 20; ++i) colours.push_back(0xFF000000u | Grey(i * 10));
  UCString name;
  Image picture(MakeColorSetThumbnail(ColorSet(tree, "set.qls", colours), 58, 58, &name));
  ASSERT_TRUE(picture);
  EXPECT_EQ(name, "warm");
  EXPECT_EQ(picture->GetBitCount(), 24);
  EXPECT_EQ(picture->GetResolution(), 150.0);
  UCVOffscreenAutoLock lock(picture.get(), 0);
  // Rows of 16 cells of side 58 / 16 = 3: a block of 48 x 6 at (5, 26).
  struct Cell {
    int x, y;
    uint32_t want;
  } cells[] = {
      {5, 26, 0xFFFFFF},  {7, 28, 0xFFFFFF},  {8, 26, Grey(128)},           {11, 26, Grey(20)},
      {50, 28, Grey(150)}, {5, 29, Grey(160)}, {14, 31, Grey(190)},         {17, 29, 0xFFFFFF},
      {4, 26, 0xFFFFFF},  {53, 26, 0xFFFFFF}, {5, 25, 0xFFFFFF},            {5, 32, 0xFFFFFF},
  };
  // Black at alpha 128 over white is 255 - 255 * 128 / 256 = 128, the grey at 8, 26. The second
  // row starts with colour 16 at 5, 29, and past colour 19, whose cell starts at 14, 29, it stays
  // white like the surroundings.
  for (const Cell &c : cells) EXPECT_EQ(Raw(picture.get(), c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(ItemPictures, ManyColoursTakeMoreColumnsOfSinglePixelsAndNoneGiveNothing) {
  MaterialTree tree;
  // Cells of 3 would need 125 rows, far too many for 58 pixels, so single pixels are used: 32
  // columns still need 63 rows, 48 need 42. The last row holds only 2000 - 41 * 48 = 32 colours.
  std::vector<uint32_t> colours(2000, 0xFF000000u);
  Image picture(MakeColorSetThumbnail(ColorSet(tree, "many.qls", colours), 58, 58, nullptr));
  ASSERT_TRUE(picture);
  UCVOffscreenAutoLock lock(picture.get(), 0);
  // 48 columns of 42 rows fit: a block of 48 x 42 at (5, 8).
  struct Cell {
    int x, y;
    uint32_t want;
  } cells[] = {{5, 8, 0}, {52, 8, 0}, {53, 8, 0xFFFFFF}, {4, 8, 0xFFFFFF}, {5, 49, 0}, {5, 50, 0xFFFFFF}, {5, 7, 0xFFFFFF}};
  for (const Cell &c : cells) EXPECT_EQ(Raw(picture.get(), c.x, c.y), c.want) << c.x << "," << c.y;
  EXPECT_EQ(MakeColorSetThumbnail(ColorSet(tree, "empty.qls", {}), 58, 58, nullptr), nullptr);
  tree.File("other.txt");
  EXPECT_EQ(MakeColorSetThumbnail(tree.Path("other.txt"), 58, 58, nullptr), nullptr);
}

}  // namespace browseitemthumbnail_test

namespace browseitemthumbnail_test {

void Jpeg(const MaterialTree &tree, const std::string &relative, int w, int h) {
  Image image(UCVOffscreen::CreateOffscreen(24));
  image->Create(ucGetVirtualMemory(), w, h, 600);
  image->RectFill(UCRect(0, 0, w, h), 0, 0x404040);
  qvOffscreenToJPEG(tree.Path(relative), 0, image.get(), 90);
}

TEST(ItemPictures, MaterialsArePicturedByKindFittedOrFilled) {
  QVTestMain main;
  MaterialTree tree;
  QVFPIManager plugins;
  plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"png"}, 60, 40));
  main->m_fpiManager = &plugins;
  tree.Material("pg", MATERIAL_KIND_PAGE, "p", "p.qpg");
  Jpeg(tree, "pg/page.jpg", 200, 100);
  tree.Material("pf", MATERIAL_KIND_PAGE_FILE, "p", "p.qpg");
  // Extension and name are matched without regard to case: P.JPG belongs to the main file p.qpg.
  Jpeg(tree, "pf/P.JPG", 100, 200);
  tree.Material("web", MATERIAL_KIND_WEB_DATA, "w", "w.qwb");
  Jpeg(tree, "web/a0001-1.jpg", 100, 100);
  // This name lacks the text 0001-1; if the file were taken, the fitted size would be a flat strip
  // and not 96 x 96.
  Jpeg(tree, "web/b.jpg", 50, 10);
  tree.Material("img", MATERIAL_KIND_IMAGE, "i", "i.png");
  tree.File("img/i.png");
  tree.Material("set", MATERIAL_KIND_COLOR_SET, "s", "s.qls");
  ColorSet(tree, "set/s.qls", {0xFF0000FFu});
  tree.Material("fixed", MATERIAL_KIND_FIXED_PICTURE, "f", "f.bin");
  tree.Material("story", MATERIAL_KIND_STORY, "s", "s.qst");
  tree.File("story/s.qst");
  tree.Material("other", MATERIAL_KIND_OTHER, "o", "o.txt");
  tree.File("other/o.txt");
  struct Case {
    const char *folder;
    // 60 x 40 in 128 x 96 is limited by the width: 40 * 128 / 60 = 85. The colour set and the
    // fixed picture take the whole size with or without fill.
    int w0, h0;  // without fill; 0 x 0 for none
    int w1, h1;  // with fill
  } cases[] = {
      {"pg", 128, 64, 128, 96},   {"pf", 48, 96, 128, 96},   {"web", 96, 96, 128, 96}, {"img", 128, 85, 128, 96},
      {"set", 128, 96, 128, 96},  {"fixed", 128, 96, 128, 96}, {"story", 0, 0, 0, 0},  {"other", 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    for (int fill : {0, 1}) {
      MATERIALFOLDERINFO info;
      ASSERT_EQ(info.ReadFromFolder(tree.Path(c.folder)), 1) << c.folder;
      BROWSEITEM_IMAGEINFO image;
      Image picture(info.MakeThumbnail(128, 96, fill, nullptr, &image));
      const int w = fill ? c.w1 : c.w0, h = fill ? c.h1 : c.h0;
      if (!w) {
        EXPECT_EQ(picture, nullptr) << c.folder;
        continue;
      }
      ASSERT_TRUE(picture) << c.folder << " fill " << fill;
      EXPECT_EQ(picture->GetWidth(), w) << c.folder << " fill " << fill;
      EXPECT_EQ(picture->GetHeight(), h) << c.folder << " fill " << fill;
      if (std::string(c.folder) == "img") {
        EXPECT_EQ(image.width, 60);
        EXPECT_EQ(image.height, 40);
      }
    }
  }
  // Locals are destroyed in reverse order, so main outlives plugins and must let go of the pointer
  // first.
  main->m_fpiManager = nullptr;
}

TEST(ItemPictures, APageMaterialTakesWhicheverOfItsPicturesIsListedFirst) {
  QVTestMain main;
  MaterialTree tree;
  tree.Material("pg", MATERIAL_KIND_PAGE, "p", "story.qpg");
  Jpeg(tree, "pg/page.jpg", 200, 100);
  Jpeg(tree, "pg/story.jpg", 100, 200);
  Jpeg(tree, "pg/other.jpg", 100, 100);
  int firstWidth = 0;
  UCFindFile find;
  // The order of a folder listing is not fixed, so the test walks it the same way first: page.jpg
  // fitted into 96 x 96 is 96 wide, story.jpg 48. The third picture has neither accepted name and
  // is left out.
  for (int more = find.First(tree.Path("pg")); more && !firstWidth; more = find.Next()) {
    UCString name;
    find.GetName(name);
    if (name == "page.jpg") firstWidth = 96;
    if (name == "story.jpg") firstWidth = 48;
  }
  MATERIALFOLDERINFO info;
  ASSERT_EQ(info.ReadFromFolder(tree.Path("pg")), 1);
  Image picture(info.MakeThumbnail(96, 96, 0, nullptr, nullptr));
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->GetWidth(), firstWidth);
}

}  // namespace browseitemthumbnail_test
