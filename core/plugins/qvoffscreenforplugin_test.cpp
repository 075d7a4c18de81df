#include "core/plugins/qvoffscreenforplugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "platform/win/windows.h"

namespace {

int Set(QVOffscreenForPlugIn &image, int x, int y) {
  image.Lock(0);
  image.MoveCursor(x, y);
  const int v = image.Get1BitColor();
  image.Unlock();
  return v;
}

// The fills and segments the main program's layer and page objects draw with reach 1-bit images too: an
// opaque colour sets the pixels, one without alpha leaves them clear, as every 1-bit fill does.
TEST(QVOffscreenForPlugIn, FillsAndSegmentsDrawOnOneBitImages) {
  {
    const uint32_t black = 0xFF000000u;
    QVOffscreenForPlugIn image;
    ASSERT_EQ(image.Create(32, 32, 1, 600.0), 1);
    const RECT box{2, 2, 6, 6};
    image.RectFill(&box, black);
    image.DrawSegment(0, 20, 31, 20, 1, black);
    EXPECT_EQ(Set(image, 3, 3), 1);
    EXPECT_EQ(Set(image, 10, 3), 0);
    EXPECT_EQ(Set(image, 15, 20), 1);
    EXPECT_EQ(Set(image, 15, 25), 0);
    image.Fill(black);
    EXPECT_EQ(Set(image, 30, 30), 1);
  }
  QVOffscreenForPlugIn image;
  ASSERT_EQ(image.Create(8, 8, 1, 600.0), 1);
  image.Fill(0x00000000u);
  EXPECT_EQ(Set(image, 4, 4), 0);
}

// Every block's existence and every byte of its memory, past the image's edges too.
std::vector<unsigned char> Blocks(UCVOffscreen *image) {
  std::vector<unsigned char> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); y += 256)
    for (int x = 0; x < image->GetWidth(); x += 256) {
      out.push_back(static_cast<unsigned char>(image->GetBlockExist(x, y)));
      image->MoveCursor(x, y);
      if (const unsigned char *p = image->GetCurrentAddress()) out.insert(out.end(), p, p + image->GetBlockBytes());
    }
  return out;
}

// A writer's rows through the fill: the blocks it made come out as the plain path makes them, cleared
// wherever the writer did not write (past the right and bottom edges, rows a cancel left, rows above a
// fill that starts inside a block), and a block that had memory keeps what it held.
TEST(QVOffscreenForPlugIn, RowFillsLeaveBlocksAsClearedOnesWouldBe) {
  const int h = 700;
  // The right-hand blocks' rows are written for 44 or 100 pixels: narrow ones (of 1 bit, and 44 pixels of
  // 8 bits) are cleared when made, wider ones get the rest of each row afterwards.
  for (int w : {300, 356})
    for (int bits : {1, 8, 24, 32}) {
      SCOPED_TRACE(bits);
      SCOPED_TRACE(w);
      std::vector<unsigned char> results[2];
      for (int fill = 0; fill < 2; ++fill) {
        // Memory given back dirty and taken again: a block left unclear would show it.
        {
          QVOffscreenForPlugIn dirty;
          ASSERT_EQ(dirty.Create(w, h, bits, 600.0), 1);
          dirty.Lock(1);
          for (int y = 0; y < h; y += 256)
            for (int x = 0; x < w; x += 256) {
              dirty.MoveCursor(x, y);
              std::memset(dirty.GetCurrentAddress(), 0xA7, size_t(dirty.GetImage()->GetBlockBytes()));
            }
          dirty.Unlock();
        }
        QVOffscreenForPlugIn image;
        ASSERT_EQ(image.Create(w, h, bits, 600.0), 1);
        image.Lock(1);
        image.MoveCursor(290, 400);  // a block with memory before its rows are filled
        image.Set24BitColor(0);
        const auto write = [&](int y0, int rows) {
          for (int y = y0; y < y0 + rows; ++y)
            for (int x = 0; x < w; x += 256) {
              image.MoveCursor(x, y);
              const int n = std::min(256, w - x);
              const size_t bytes = (size_t(n) * size_t(bits) + 7) / 8;
              unsigned char *p = image.GetCurrentAddress();
              for (size_t i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(x + y * 7 + int(i) * 13);
            }
        };
        // Whole block row; a fill cancelled after 100 of its rows; one from row 520 that Unlock ends.
        if (fill) {
          EXPECT_EQ(image.BeginRowFill(0, 256), 1);
        }
        write(0, 256);
        if (fill) image.EndRowFill(256);
        if (fill) {
          EXPECT_EQ(image.BeginRowFill(256, 256), 1);
        }
        write(256, 100);
        if (fill) image.EndRowFill(100);
        if (fill) {
          EXPECT_EQ(image.BeginRowFill(520, h - 520), 1);
        }
        write(520, h - 520);
        image.Unlock();
        results[fill] = Blocks(image.GetImage());
      }
      EXPECT_TRUE(results[0] == results[1]);
    }
  // Rows across two block rows, past the bottom or without a lock are refused.
  QVOffscreenForPlugIn image;
  ASSERT_EQ(image.Create(300, h, 8, 600.0), 1);
  EXPECT_EQ(image.BeginRowFill(0, 10), 0);
  image.Lock(1);
  EXPECT_EQ(image.BeginRowFill(200, 100), 0);
  EXPECT_EQ(image.BeginRowFill(690, 20), 0);
  EXPECT_EQ(image.BeginRowFill(-1, 2), 0);
  image.Unlock();
}

// The addresses a writer on other threads is given: those the cursor gives at the same pixels, a
// block's rows the row bytes apart, the cursor off the image after; refused without a lock, outside the
// image or past its block columns.
TEST(QVOffscreenForPlugIn, HeldBlockRowsGiveTheCursorsAddresses) {
  for (int bits : {8, 24}) {
    SCOPED_TRACE(bits);
    QVOffscreenForPlugIn image;
    ASSERT_EQ(image.Create(600, 700, bits, 600.0), 1);
    unsigned char *rows[3] = {};
    EXPECT_EQ(image.HoldBlockRow(300, rows, 3), 0);
    image.Lock(1);
    EXPECT_EQ(image.HoldBlockRow(0, rows, 0), image.GetBlockRowBytes());
    EXPECT_EQ(image.HoldBlockRow(300, rows, 3), image.GetBlockRowBytes());
    EXPECT_EQ(image.GetCurrentAddress(), nullptr);
    const ptrdiff_t stride = image.GetBlockRowBytes();
    for (int i = 0; i < 3; ++i) {
      ASSERT_NE(rows[i], nullptr);
      rows[i][0] = static_cast<unsigned char>(0x10 + i);
      (rows[i] + 5 * stride)[0] = static_cast<unsigned char>(0x20 + i);
    }
    for (int i = 0; i < 3; ++i) {
      image.MoveCursor(i * 256, 300);
      EXPECT_EQ(image.GetCurrentAddress(), rows[i]);
      EXPECT_EQ(*image.GetCurrentAddress(), 0x10 + i);
      image.MoveCursor(i * 256, 305);
      EXPECT_EQ(*image.GetCurrentAddress(), 0x20 + i);
    }
    EXPECT_EQ(image.HoldBlockRow(700, rows, 3), 0);
    EXPECT_EQ(image.HoldBlockRow(-1, rows, 3), 0);
    EXPECT_EQ(image.HoldBlockRow(0, rows, 4), 0);
    image.Unlock();
  }
}

}  // namespace

// A writer's row of one value: the blocks exist without memory and read as the value inside the image;
// refused without a write lock, outside the image or past its block columns.
TEST(QVOffscreenForPlugIn, ABlockRowOfOneValueReadsAsTheValueInside) {
  QVOffscreenForPlugIn image;
  ASSERT_EQ(image.Create(600, 700, 8, 600.0), 1);
  EXPECT_EQ(image.SetBlockRowValue(300, 3, 0x80), 0);
  image.Lock(0);
  EXPECT_EQ(image.SetBlockRowValue(300, 3, 0x80), 0);
  image.Unlock();
  image.Lock(1);
  EXPECT_EQ(image.SetBlockRowValue(700, 3, 0x80), 0);
  EXPECT_EQ(image.SetBlockRowValue(0, 4, 0x80), 0);
  ASSERT_EQ(image.BeginRowFill(256, 4), 1);
  EXPECT_EQ(image.SetBlockRowValue(600, 3, 0x80), 1);
  EXPECT_EQ(image.GetCurrentAddress(), nullptr);
  image.Unlock();
  UCVOffscreen *store = image.GetImage();
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(store->GetBlockExist(i * 256, 600), 1);
    EXPECT_EQ(store->IsBlockOnMemory(i * 256, 600), 0);
  }
  UCVOffscreenAutoLock lock(store, 0);
  for (const auto &[x, y, want] : {std::tuple{0, 512, 0x80}, {599, 699, 0x80}, {300, 600, 0x80}, {0, 511, 0}}) {
    store->MoveCursor(x, y);
    EXPECT_EQ(store->Get8BitColor(), want) << x << "," << y;
  }
  // Past the image's edge the block holds what a new block holds.
  store->MoveCursor(512, 640);
  EXPECT_EQ(store->GetCurrentAddress()[100], 0);
}
