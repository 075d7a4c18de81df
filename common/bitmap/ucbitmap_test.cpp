/*
 * Tests UCBitmap and its cursor on real DIB sections: row layout, ownership, row direction, the
 * lock against a lent surface, and loading from resources. Pixel positions are checked by
 * comparing addresses as well as colours. Tests that need a tiled image get it from NewImage,
 * which sets up the virtual memory on first use.
 */
#include "common/bitmap/ucbitmap.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/base/ucbasestrings.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucgdi.h"

namespace {

struct ImageDeleter {
  // Images go back through DeleteOffscreen, not plain delete.
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using ImagePtr = std::unique_ptr<UCVOffscreen, ImageDeleter>;

ImagePtr NewImage(int width, int height) {
  // A static initialiser runs once, so the memory is created before the first image and not again
  // for later ones.
  static const bool ready = [] {
    ucGetVirtualMemory()->Create(4u << 20, static_cast<const char *>(nullptr), 0);
    return true;
  }();
  (void)ready;
  ImagePtr image(UCVOffscreen::CreateOffscreen(32));
  image->Create(ucGetVirtualMemory(), width, height, 600);
  return image;
}

TEST(UCBitmap, RowBytesAndPalette) {
  UCBitmap b24, b32, b8;
  b24.Create(nullptr, 10, 10, 24, 1);
  b32.Create(nullptr, 10, 10, 32, 1);
  b8.Create(nullptr, 4, 1, 8, 1);
  // 10 pixels of 24 bits take 30 bytes, padded to 32; at 32 bits they fill 40 bytes with no
  // padding.
  EXPECT_EQ(b24.GetRowBytes(), 32);
  EXPECT_EQ(b32.GetRowBytes(), 40);
  EXPECT_EQ(b24.GetPixelSize(), 3);
  b8.Lock();
  BYTE *row = b8.GetBaseAddress();
  row[0] = 0;
  row[1] = 255;
  b8.Unlock();
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, b8);
  EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 255, 255));  // index 0 shows white
  EXPECT_EQ(GetPixel(dc, 1, 0), RGB(0, 0, 0));
  // Taken out of the context first, so that b8 can delete its bitmap when it goes out of scope.
  SelectObject(dc, old);
  DeleteDC(dc);
}

TEST(UCBitmap, CopiesAttachWithoutOwning) {
  UCBitmap owner;
  owner.Create(nullptr, 4, 4, 24, 1);
  {
    // The inner scope destroys both copies before the owner is checked; had they owned the handle,
    // it would be gone by then.
    UCBitmap copy(owner);
    UCBitmap assigned;
    assigned = owner;
    EXPECT_EQ(static_cast<HBITMAP>(copy), static_cast<HBITMAP>(owner));
  }
  EXPECT_EQ(owner.GetWidth(), 4);  // still alive after the copies went
  owner.Lock();
  EXPECT_NE(owner.GetBaseAddress(), nullptr);
  owner.Unlock();
  EXPECT_EQ(owner.GetBaseAddress(), nullptr);
  UCBitmap ddb;
  ddb.Create(nullptr, 4, 4, 32, 0);
  ddb.Lock();
  // Null in spite of the lock: a window-compatible bitmap exposes no pixel memory.
  EXPECT_EQ(ddb.GetBaseAddress(), nullptr);
}

TEST(UCBitmap, BottomUpDibLandsTheRightWayUp) {
  for (int bits : {24, 32}) {
    UCBitmap bmp;
    bmp.Create(nullptr, 3, 2, bits, 1);
    bmp.Lock();
    UCBitmapCursor top(&bmp, 0, 0), bottom(&bmp, 2, 1);
    top.SetBitPixel(RGB(10, 20, 30));
    bottom.SetBitPixel(RGB(40, 50, 60));
    // Image row 0 is the last memory row of a bottom-up section.
    EXPECT_EQ(bmp.GetBaseAddress() + bmp.GetRowBytes(), &top.GetBReference());
    bmp.Unlock();
    ImagePtr image = NewImage(300, 300);
    // The three columns land at 255 to 257 and the two rows at 7 and 8, so the pixel set at (2, 1)
    // is read back at (257, 8).
    ASSERT_EQ(bmp.CopyToOffscreen(image.get(), 255, 7), 1);
    UCVOffscreenAutoLock lock(image.get(), 0);
    image->MoveCursor(255, 7);
    // SetBitPixel writes three bytes only. At 32 bits the fourth is still 0 and is copied as
    // alpha; at 24 bits the copy supplies 255.
    const DWORD alpha = bits == 24 ? 0xFF000000 : 0;
    EXPECT_EQ(image->Get32BitColor(), alpha | RGB(10, 20, 30)) << bits;
    image->MoveCursor(257, 8);
    EXPECT_EQ(image->Get32BitColor(), alpha | RGB(40, 50, 60)) << bits;
  }
}

TEST(UCBitmap, CursorStepsMatchPlacement) {
  for (int height : {3, -3}) {
    UCBitmap bmp;
    bmp.Create(nullptr, 5, height, 24, 1);
    bmp.Lock();
    UCBitmapCursor walk(&bmp, 0, 0);
    // The walk goes from (0, 0) to (2, 1), then (2, 2), then (1, 2), where the other cursor is
    // placed directly.
    walk.OffsetCursor(2, 1);
    walk.NextCursorY();
    walk.PrevCursorX();
    UCBitmapCursor placed(&bmp, 1, 2);
    EXPECT_EQ(&walk.GetBReference(), &placed.GetBReference()) << height;
    EXPECT_TRUE(walk.CursorInBitmap());
    walk.ResetCursorX();
    EXPECT_EQ(&walk.GetBReference(), &UCBitmapCursor(&bmp, 0, 2).GetBReference());
    // Image row 2 is the first memory row of a bottom-up bitmap and the last of a top-down one.
    EXPECT_EQ(&walk.GetBReference(), bmp.GetBaseAddress() + (height > 0 ? 0 : 2 * bmp.GetRowBytes()));
    // y becomes 3, one past the last row; the cursor may stand there as long as its pixel is not
    // touched.
    walk.OffsetCursorY(1);
    EXPECT_FALSE(walk.CursorInBitmap());
  }
  UCBitmap grey;
  grey.Create(nullptr, 4, 1, 8, 1);
  grey.Lock();
  UCBitmapCursor c(&grey, 0, 0);
  BYTE *r = nullptr, *g = nullptr, *b = nullptr;
  // One byte per pixel is fewer than three, so the pointers are left as they were.
  c.GetRGBReference(r, g, b);
  EXPECT_EQ(r, nullptr);
}

TEST(UCBitmap, DrawingSurfaceBlocksDirectAccessUntilReturned) {
  UCBitmap empty;
  EXPECT_EQ(empty.GetGDI(nullptr), nullptr);

  UCBitmap bmp;
  bmp.Create(nullptr, 4, 3, 32, 1);
  UCGdi *gdi = bmp.GetGDI(nullptr);
  ASSERT_NE(gdi, nullptr);
  EXPECT_EQ(bmp.GetGDI(nullptr), nullptr);  // one surface at a time
  // Right and bottom are exclusive: columns 1 and 2 of rows 0 and 1 turn red, as the check below
  // expects.
  gdi->RectFill(1, 0, 3, 2, RGB(255, 0, 0));
  // Ignored while the surface is out, so there is no address and the copy below reports 0.
  bmp.Lock();
  EXPECT_EQ(bmp.GetBaseAddress(), nullptr);
  ImagePtr image = NewImage(8, 8);
  EXPECT_EQ(bmp.CopyToOffscreen(image.get(), 0, 0), 0);
  bmp.ReleaseGDI(gdi);
  bmp.ReleaseGDI(nullptr);

  bmp.Lock();
  ASSERT_NE(bmp.GetBaseAddress(), nullptr);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      UCBitmapCursor c(&bmp, x, y);
      const bool inside = x >= 1 && x < 3 && y < 2;
      EXPECT_EQ(c.GetBitPixel(), inside ? RGB(255, 0, 0) : RGB(0, 0, 0)) << x << "," << y;
    }
  // Locked now, a new surface still comes out and the lock cannot be dropped until it is back.
  gdi = bmp.GetGDI(nullptr);
  ASSERT_NE(gdi, nullptr);
  // This Unlock is ignored as well, so the lock taken before survives until the surface is back.
  bmp.Unlock();
  EXPECT_NE(bmp.GetBaseAddress(), nullptr);
  bmp.ReleaseGDI(gdi);
  bmp.Unlock();
  EXPECT_EQ(bmp.GetBaseAddress(), nullptr);
}

}  // namespace

TEST(UCBitmap, LoadsLibraryBitmapsAndKeepsTheOldOneOnAMissingId) {
  UCBitmap bitmap;
  ASSERT_EQ(bitmap.LoadImageA(101, ucGetLibraryInstance(), 1), 1);
  EXPECT_EQ(bitmap.GetWidth(), 8);
  EXPECT_EQ(bitmap.GetHeight(), 8);
  EXPECT_EQ(bitmap.GetBitCount(), 24);
  const HBITMAP loaded = bitmap;

  // A failed load returns before Attach, so the old handle is neither deleted nor replaced.
  EXPECT_EQ(bitmap.LoadImageA(9999, ucGetLibraryInstance(), 1), 0);
  EXPECT_EQ(static_cast<HBITMAP>(bitmap), loaded);
  EXPECT_EQ(bitmap.LoadIconA(9999, ucGetLibraryInstance()), 0);
  EXPECT_EQ(static_cast<HBITMAP>(bitmap), loaded);
}
