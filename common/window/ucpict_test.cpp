/*
 * Checks with real GDI bitmaps that a picture object reports the size of what it holds, deletes an
 * owned bitmap when it takes another, leaves a referred one to its creator, and recolours exact
 * matches only.
 */
#include "common/window/ucpict.h"

#include <gtest/gtest.h>

#include "common/base/ucbasestrings.h"

namespace {

// GetObject returns 0 for a handle that has been deleted, which makes it a probe for ownership.
bool alive(HBITMAP b) {
  BITMAP bm{};
  return GetObjectA(b, sizeof bm, &bm) != 0;
}

TEST(Pict, LoadsTheLibrarysBitmapsWithTheirSize) {
  UCPict p;
  ASSERT_EQ(p.Load(105, ucGetLibraryInstance()), 1);
  EXPECT_TRUE(p.IsValid());
  EXPECT_EQ(p.GetWidth(), 8);
  EXPECT_EQ(p.GetHeight(), 8);
  HBITMAP loaded = p;
  EXPECT_EQ(p.Load(4242, ucGetLibraryInstance()), 0);
  EXPECT_FALSE(p.IsValid());
  EXPECT_EQ(p.GetWidth(), 0);
  EXPECT_FALSE(alive(loaded));  // the owned picture went with the failed load's clear
}

TEST(Pict, OwnedPicturesAreDeletedAndAttachedOnesForgotten) {
  HBITMAP a = CreateBitmap(3, 2, 1, 32, nullptr), b = CreateBitmap(5, 4, 1, 32, nullptr);
  {
    UCPict p;
    p.Attach(a, 1);
    EXPECT_EQ(p.GetWidth(), 3);
    p.Attach(b, 0);
    EXPECT_FALSE(alive(a));
    EXPECT_EQ(p.GetHeight(), 4);
  }
  EXPECT_TRUE(alive(b));
  DeleteObject(b);
}

TEST(Pict, ReplaceColorChangesExactlyThePixelsOfTheOldColour) {
  // Black in the middle column and one corner, red elsewhere.
  const uint32_t px[6] = {0x000000, 0x000000, 0xFF0000, 0xFF0000, 0x000000, 0xFF0000};
  UCPict p;
  p.Attach(CreateBitmap(3, 2, 1, 32, px), 1);
  p.ReplaceColor(RGB(255, 255, 255), RGB(0, 0, 0));
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, static_cast<HBITMAP>(p));
  // Index 4 is column 1, row 1: its value is 0, so white is expected. Index 2 holds 0xFF0000, red
  // as 0x00RRGGBB, which GetPixel reports as RGB(255, 0, 0).
  for (int i = 0; i < 6; ++i)
    EXPECT_EQ(GetPixel(dc, i % 3, i / 3), px[i] ? RGB(255, 0, 0) : RGB(255, 255, 255)) << i;
  SelectObject(dc, old);
  DeleteDC(dc);
}

}  // namespace
