#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/materials/materialfolderinfo.h"
#include "app/materials/testsupport/materialtree.h"
#include "common/image/testsupport/rawpixel.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/render/qvcolorset.h"

namespace browseitemthumbnail_test {

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, Deleter>;

UCFilePath ColorSet(const MaterialTree &tree, const char *name, const std::vector<uint32_t> &colours) {
  QVColorSet set;
  set.Cleanup();
  set.SetVariantName("warm");
  for (uint32_t c : colours) set.AddItem(c);
  UCFilePath path = tree.Path(name);
  EXPECT_TRUE(set.OnSaveDocument(&path));
  return path;
}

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
  for (const Cell &c : cells) EXPECT_EQ(Raw(picture.get(), c.x, c.y), c.want) << c.x << "," << c.y;
}

TEST(ItemPictures, ManyColoursTakeMoreColumnsOfSinglePixelsAndNoneGiveNothing) {
  MaterialTree tree;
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
