/*
 * Draws items into memory pictures and checks the resulting pixels. Canvas supplies the device
 * context and reads the pixels back; Flat makes single-coloured thumbnails, so any difference
 * comes from the drawing code. Most tests draw twice, changing one condition such as ghosting,
 * size or lock, and compare the two results. Each drawing test creates a QVTestMain before its
 * tree and items. Colours come in two byte orders: Canvas::At gives red in the high byte, while
 * COLORREF and the offscreen colours have blue there.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/materials/browseitem.h"
#include "app/materials/materialpictures.h"
#include "app/materials/testsupport/materialtree.h"
#include "common/image/ucvoffscreen.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/windows.h"

namespace browseitemdraw_test {

// A 32-bit memory picture of w x h filled with a colour, to draw cells into.
class Canvas {
 public:
  Canvas(int w, int h, COLORREF fill) : m_w(w), m_h(h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    // The negative height puts the top row first in memory, so pixel (x, y) lies at y * m_w + x.
    // With 32 bits a pixel, rows need no padding.
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void **>(&m_bits), nullptr, 0);
    m_dc = CreateCompatibleDC(nullptr);
    m_old = SelectObject(m_dc, m_bitmap);
    Fill(fill);
  }
  ~Canvas() {
    // The bitmap is deselected before it is deleted; GDI refuses to delete one that is still in
    // use.
    SelectObject(m_dc, m_old);
    DeleteDC(m_dc);
    DeleteObject(m_bitmap);
  }
  Canvas(const Canvas &) = delete;
  Canvas &operator=(const Canvas &) = delete;
  void Fill(COLORREF colour) {
    HBRUSH b = CreateSolidBrush(colour);
    RECT all{0, 0, m_w, m_h};
    FillRect(m_dc, &all, b);
    DeleteObject(b);
  }
  HDC dc() const { return m_dc; }
  // 0x00RRGGBB.
  uint32_t At(int x, int y) const { return m_bits[y * m_w + x] & 0xFFFFFF; }
  std::vector<uint32_t> All() const {
    std::vector<uint32_t> out;
    for (int i = 0; i < m_w * m_h; ++i) out.push_back(m_bits[i] & 0xFFFFFF);
    return out;
  }

 private:
  int m_w, m_h;
  HBITMAP m_bitmap = nullptr;
  HDC m_dc = nullptr;
  HGDIOBJ m_old = nullptr;
  uint32_t *m_bits = nullptr;
};

struct Deleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};

UCVOffscreen *Flat(int w, int h, uint32_t colour) {
  UCVOffscreen *image = UCVOffscreen::CreateOffscreen(24);
  image->Create(ucGetVirtualMemory(), w, h, 144);
  image->RectFill(UCRect(0, 0, w, h), 0, colour);
  return image;
}

// Takes one 8-bit channel from a canvas value: shift 16 is red, 8 green and 0 blue, so 0xFF0000
// gives 255, 0 and 0.
int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

TEST(ItemDrawing, AGhostedItemIsAnEvenBlendOfTheCellAndTheItem) {
  QVTestMain main;
  MaterialTree tree;
  tree.Material("User/Material/m", MATERIAL_KIND_OTHER, "m", "main.bin");
  CBrowseItem item(tree.Path("User/Material/m"));
  ASSERT_EQ(item.GetItemKind(), ITEMKIND_MATERIAL);
  // A blue thumbnail (the offscreen's colours are 0x00BBGGRR).
  ASSERT_EQ(item.SetThumbnail(Flat(40, 30, 0xFF0000), BROWSEITEM_THUMBNAIL_IMAGE), 1);
  const RECT cell{0, 0, 64, 48};
  const uint32_t flags = BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_IMAGE;
  Canvas plain(64, 48, RGB(255, 0, 0));
  // The same drawing without ghosting tells what the item alone looks like, so the expected blend
  // need not be written down per pixel.
  item.Draw(plain.dc(), cell, flags);
  Canvas ghost(64, 48, RGB(255, 0, 0));
  item.Draw(ghost.dc(), cell, flags | BROWSEITEM_DRAW_GHOST);
  // The thumbnail sits centred at its own size: (12, 9) to (52, 39).
  EXPECT_EQ(plain.At(32, 24), 0x0000FFu);
  EXPECT_EQ(plain.At(5, 5), 0xFF0000u);
  for (int shift : {0, 8, 16}) {
    // One point lies inside the thumbnail and one beside it. At (5, 5) nothing is drawn, so red
    // blended with red has to stay red.
    for (POINT p : {POINT{32, 24}, POINT{5, 5}}) {
      const int was = Channel(0xFF0000u, shift), drawn = Channel(plain.At(p.x, p.y), shift);
      // The tolerance covers rounding: the mean of 255 and 0 is 127 in whole numbers, but a weight
      // of 128 out of 255 gives 128.
      EXPECT_NEAR(Channel(ghost.At(p.x, p.y), shift), (was + drawn) / 2, 1) << p.x << "," << shift;
    }
  }
}

TEST(ItemDrawing, VirtualFoldersOneToThirteenHavePicturesAndNoneBeyond) {
  QVTestMain main;
  for (int kind = 0; kind <= 14; ++kind) {
    for (uint32_t mode : {uint32_t(BROWSEITEM_DRAW_THUMBNAIL), uint32_t(BROWSEITEM_DRAW_ICON)}) {
      CBrowseItem item;
      // Turn 0 asks for kind 14 too, so the loop covers 1 to 13 and the first number beyond them,
      // and never sets kind 0.
      item.SetVirtual(kind == 0 ? 14 : kind, "v");
      const int32_t asked = kind == 0 ? 14 : kind;
      Canvas c(40, 40, RGB(10, 200, 10));
      const std::vector<uint32_t> before = c.All();
      const int drawn = item.DrawIcon(c.dc(), RECT{0, 0, 40, 40}, mode);
      const bool known = asked >= 1 && asked <= 13;
      // The return value and the pixels are checked separately: an unknown kind must answer 0 and
      // also leave the canvas untouched.
      EXPECT_EQ(drawn, known ? 1 : 0) << asked << " mode " << mode;
      EXPECT_EQ(c.All() != before, known) << asked << " mode " << mode;
      // Centred: the cell's corners keep the background.
      EXPECT_EQ(c.At(0, 0), 0x0AC80Au) << asked;
    }
  }
  // The icon and bitmap numbers form two separate series, one for each drawing mode; 0 stands for
  // a kind without a picture.
  EXPECT_EQ(VirtualFolderIconID(1), 20292);
  EXPECT_EQ(VirtualFolderBitmapID(13), 1051);
  EXPECT_EQ(VirtualFolderIconID(14), 0);
}

TEST(ItemDrawing, AShortcutCarriesItsMarkOverTheFilesIcon) {
  QVTestMain main;
  MaterialTree tree;
  tree.File("User/notes.txt");
  tree.File("User/notes.lnk");
  std::vector<uint32_t> drawn[2];
  int i = 0;
  for (const char *name : {"User/notes.txt", "User/notes.lnk"}) {
    CBrowseItem item(tree.Path(name));
    Canvas c(16, 16, RGB(10, 200, 10));
    // The cell is 16 x 16 and the centre flag is not given, so the icon starts at (0, 0) and pixel
    // (x, y) is entry x + y * 16.
    EXPECT_EQ(item.DrawIcon(c.dc(), RECT{0, 0, 16, 16}, BROWSEITEM_DRAW_ICON), 1) << name;
    drawn[i++] = c.All();
  }
  // The mark sits at the lower left; the top of the picture is the file's own.
  EXPECT_NE(drawn[0], drawn[1]);
  // Row 2 has to match in all 16 columns, while pixel (1, 12), entry 193, has to differ. Together
  // they place the mark at the bottom left without fixing its exact shape.
  for (int x = 0; x < 16; ++x) EXPECT_EQ(drawn[0][x + 2 * 16], drawn[1][x + 2 * 16]) << x;
  EXPECT_NE(drawn[0][1 + 12 * 16], drawn[1][1 + 12 * 16]);
}

// Checks the table from layer kind to bitmap number first, then that the large form adds the
// frame. QVKIND_UNKNOWN has a bitmap of its own, whereas QVKIND_NONE gives 0, for which DrawIcon
// turns to the main file's icon.
TEST(ItemDrawing, LayerMaterialsTakeTheirLayerKindsBitmap) {
  struct Case {
    uint32_t word;
    int bitmap;
  } cases[] = {
      {QVKIND_RASTER_V3, 696}, {QVKIND_TONE, 713},         {QVKIND_TEXT, 707},  {QVKIND_FRAME_FOLDER, 790},
      {QVKIND_GUIDE, 685},     {QVKIND_GRID, 683},         {QVKIND_MASK, 689},  {QVKIND_UNKNOWN, 720},
      {QVKIND_RULER, 699},     {QVKIND_FRAME_LINE, 681},   {QVKIND_NONE, 0},
  };
  for (const Case &c : cases) EXPECT_EQ(LayerKindBitmapID(c.word), c.bitmap) << std::hex << c.word;
  // Small: the kind's bitmap centred; large: in its frame, centred.
  QVTestMain main;
  MaterialTree tree;
  tree.Material("User/Material/l", MATERIAL_KIND_LAYER, "l", "ink.qrs", QVKIND_RASTER_V3);
  CBrowseItem item(tree.Path("User/Material/l"));
  ASSERT_EQ(item.GetItemKind(), ITEMKIND_MATERIAL);
  // The magenta background cannot be mistaken for the frame's grey, which is counted below.
  Canvas small(48, 48, RGB(255, 0, 255)), large(48, 48, RGB(255, 0, 255));
  EXPECT_EQ(item.DrawIcon(small.dc(), RECT{0, 0, 48, 48}, BROWSEITEM_DRAW_ICON | BROWSEITEM_DRAW_CENTRE), 1);
  EXPECT_EQ(item.DrawIcon(large.dc(), RECT{0, 0, 48, 48}, BROWSEITEM_DRAW_THUMBNAIL | BROWSEITEM_DRAW_CENTRE), 1);
  EXPECT_NE(small.All(), large.All());
  // If the frame could not be loaded, the large form would draw the bare picture; this check
  // reports that cause before the grey count fails.
  const SIZE frame = MaterialBitmapSize(MaterialBitmap(833));
  ASSERT_GT(frame.cx, 0);
  // The frame's border, grey, lies inside the large cell's icon box.
  int grey = 0;
  // Each comparison adds 1 or 0, so the sum counts the border pixels.
  for (uint32_t v : large.All()) grey += v == 0x787878u;
  EXPECT_GT(grey, 0);
  for (uint32_t v : small.All()) EXPECT_NE(v, 0x787878u);
}

// Two tones in folders that differ in the lock are drawn over the same background. The first round
// uses the bitmap the tone makes itself, the second a set thumbnail, so both branches of DrawTone
// have to place the mark.
TEST(ItemDrawing, ATonesLockMarkShowsInBothForms) {
  QVTestMain main;
  MaterialTree tree;
  tree.ToneFolder("User/Tone/locked", 0, TONEFOLDER_LOCKED);
  tree.Tone("User/Tone/locked/t.tne", "locked");
  tree.Folder("User/Tone/open");
  tree.Tone("User/Tone/open/t.tne", "open");
  // A missing mark would leave both drawings equal, so its presence is checked first.
  const SIZE lock = MaterialBitmapSize(MaterialBitmap(716));
  ASSERT_GT(lock.cx, 0);
  for (bool thumbnail : {false, true}) {
    CBrowseItem locked(tree.Path("User/Tone/locked/t.tne")), open(tree.Path("User/Tone/open/t.tne"));
    ASSERT_EQ(locked.GetItemKind(), ITEMKIND_TONE);
    ASSERT_EQ(open.GetItemKind(), ITEMKIND_TONE);
    uint32_t flags = BROWSEITEM_DRAW_THUMBNAIL;
    if (thumbnail) {
      flags |= BROWSEITEM_DRAW_IMAGE;
      // White reads the same in either byte order, and both items get an equal picture, so the
      // lock is the only source of a difference.
      locked.SetThumbnail(Flat(60, 60, 0xFFFFFF), BROWSEITEM_THUMBNAIL_IMAGE);
      open.SetThumbnail(Flat(60, 60, 0xFFFFFF), BROWSEITEM_THUMBNAIL_IMAGE);
    }
    Canvas a(80, 80, RGB(200, 200, 200)), b(80, 80, RGB(200, 200, 200));
    EXPECT_EQ(locked.DrawTone(a.dc(), RECT{0, 0, 80, 80}, flags), 1);
    EXPECT_EQ(open.DrawTone(b.dc(), RECT{0, 0, 80, 80}, flags), 1);
    // Only the lower left corner of the picture differs.
    int differ = 0, outside = 0;
    for (int y = 0; y < 80; ++y)
      for (int x = 0; x < 80; ++x)
        if (a.At(x, y) != b.At(x, y)) {
          ++differ;
          // Counts differing pixels in the right or upper half. The picture is centred in the 80 x
          // 80 cell, so its lower left corner falls where x is below 40 and y is 40 or more.
          outside += x >= 40 || y < 40;
        }
    EXPECT_GT(differ, 0) << thumbnail;
    EXPECT_EQ(outside, 0) << thumbnail;
  }
}

}  // namespace browseitemdraw_test
