/*
 * Exercises the object, state, pixel and stream members of UCOffscreen on images small enough to
 * check by hand. Pixel checks run on locked images, either through LockedImage or by explicit Lock
 * and Unlock calls. Stream tests write an archive in memory through Stored and load it back, often
 * with a value after the image to show that reading ended in the right place. Failure tests
 * compare error codes through ErrorOf and then check that no image is left.
 */
#include "common/offscreen/ucoffscreen.h"

#include <gtest/gtest.h>

#include <cstring>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucerror.h"
#include "common/offscreen/testsupport/offscreentest.h"

namespace {

TEST(UCOffscreen, DepthConversionTable) {
  struct Case {
    int bits;
    DWORD written24;  // written as a 24-bit colour
    BYTE read1;
    BYTE read8;
    DWORD read24;
    DWORD read32;
  };
  // RGB(200, 100, 50) sums to 350, and (765 - 350) / 3 gives density 138, which is at least 128
  // and so black at 1 bit. An 8-bit image keeps only the density and reads back as grey 255 - 138
  // = 117, or 0x75. A 1-bit image keeps only black or white.
  const Case cases[] = {
      {24, RGB(200, 100, 50), 1, 138, 0x3264C8, 0xFF3264C8},
      {32, RGB(200, 100, 50), 1, 138, 0x3264C8, 0xFF3264C8},
      {24, RGB(128, 127, 127), 0, 127, 0x7F7F80, 0xFF7F7F80},  // sum 382 is above 381
      {24, RGB(127, 127, 127), 1, 128, 0x7F7F7F, 0xFF7F7F7F},
      {8, RGB(200, 100, 50), 1, 138, 0x757575, 0xFF757575},
      {1, RGB(200, 100, 50), 1, 255, 0x000000, 0xFF000000},
      {1, RGB(255, 255, 0), 0, 0, 0xFFFFFF, 0xFFFFFFFF},
  };
  for (const Case &c : cases) {
    LockedImage img(4, 2, c.bits);
    img->Set24BitPixel(c.written24, 1, 1);
    EXPECT_EQ(img->Get1BitPixel(1, 1), c.read1) << c.bits << " " << std::hex << c.written24;
    EXPECT_EQ(img->Get8BitPixel(1, 1), c.read8) << c.bits << " " << std::hex << c.written24;
    EXPECT_EQ(img->Get24BitPixel(1, 1), c.read24) << c.bits << " " << std::hex << c.written24;
    EXPECT_EQ(img->Get32BitPixel(1, 1), c.read32) << c.bits << " " << std::hex << c.written24;
    // At 1 bit this neighbour shares a byte with the written pixel, so a write that spills over
    // would show here.
    EXPECT_EQ(img->Get24BitPixel(0, 1), 0xFFFFFFu);
  }
}

TEST(UCOffscreen, WritesIntoThirtyTwoBitsSetAlpha) {
  LockedImage img(2, 1, 32);
  const BYTE black = 255;
  // Black written as a density is expected to leave alpha 0, a 24-bit write to set it to 0xFF, and
  // a 32-bit write to store the alpha it is given.
  img->Set8BitPixel(black, 0, 0);
  EXPECT_EQ(img->Get32BitPixel(0, 0), 0x00000000u);
  img->Set24BitPixel(0x123456, 1, 0);
  EXPECT_EQ(img->Get32BitPixel(1, 0), 0xFF123456u);
  img->Set32BitPixel(0x80123456, 1, 0);
  const BYTE *p = img->GetBaseAddress() + 4;
  EXPECT_EQ(p[0], 0x80);  // alpha, red, green, blue
  EXPECT_EQ(p[1], 0x56);
  EXPECT_EQ(p[2], 0x34);
  EXPECT_EQ(p[3], 0x12);
}

TEST(UCOffscreen, RowLengthsAndBitCounts) {
  // Ten pixels take 10, 80, 240 and 320 bits, which round up to 32, 96, 256 and 320.
  EXPECT_EQ(UCOffscreen::CalcRowLineBufferSize(10, 1), 4);
  EXPECT_EQ(UCOffscreen::CalcRowLineBufferSize(10, 8), 12);
  EXPECT_EQ(UCOffscreen::CalcRowLineBufferSize(10, 24), 32);
  EXPECT_EQ(UCOffscreen::CalcRowLineBufferSize(10, 32), 40);
  EXPECT_EQ(ErrorOf([] { UCOffscreen::CalcRowLineBufferSize(10, 16); }), UC_ERR_PARAMETER);
  UCOffscreen img;
  img.Create(10, 3, 24, 0, 0);
  EXPECT_EQ(img.GetRowBytes(), 32);
  EXPECT_EQ(img.GetBufferSize(), 96);
  // The object held a valid image until now; Create drops it before trying the new one, so a
  // refused depth leaves the object empty.
  EXPECT_EQ(ErrorOf([&] { img.Create(10, 3, 16, 0, 0); }), UC_ERR_PARAMETER);
  EXPECT_FALSE(img.IsValid());
  EXPECT_EQ(ErrorOf([&] { img.Create(0, 3, 8, 0, 0); }), UC_ERR_PARAMETER);
}

TEST(UCOffscreen, ForeColourForms) {
  UCOffscreen img;
  // The two greys lie on either side of the 1-bit threshold: averages 127 and 128 invert to
  // densities 128 and 127.
  img.SetForeColor(0x7F7F7F);
  EXPECT_EQ(img.Get8BitForeColor(), 0x80);
  EXPECT_EQ(img.Get1BitForeColor(), 1);
  img.SetForeColor(0x808080);
  EXPECT_EQ(img.Get8BitForeColor(), 0x7F);
  EXPECT_EQ(img.Get1BitForeColor(), 0);

  img.SetTransparency(300);
  EXPECT_EQ(img.GetTransparency(), 255);
  img.SetTransparency(-5);
  EXPECT_EQ(img.GetTransparency(), 0);

  RECT none = {0, 0, 0, 0};
  img.SetClipRect(none);
  EXPECT_EQ(img.GetClipMode(), 0);
}

TEST(UCOffscreen, OneBitRowBufferFillsBlackOnlyForPureBlack) {
  // The colour averages 1, so its density is 254 and its 1-bit form is 1, while the row buffer
  // counts only 0x000000 as black. Pixel 39 of the last row lies in the second 32-bit word, so the
  // fill must reach the end.
  LockedImage img(40, 2, 1, 0x010101);
  EXPECT_EQ(img->Get1BitPixel(39, 1), 0);  // white, though the 1-bit fore colour would be black
  UCOffscreen black;
  black.Create(40, 2, 1, 0x000000, 1);
  black.Lock();
  EXPECT_EQ(black.Get1BitPixel(39, 1), 1);
  black.Unlock();
}

TEST(UCOffscreen, LocksNest) {
  UCOffscreen img;
  img.Create(4, 4, 8, 0, 0);
  EXPECT_EQ(img.GetBaseAddress(), nullptr);
  img.Lock();
  img.Lock();
  // One of two levels is given back, so the address must stay valid until the second Unlock.
  img.Unlock();
  EXPECT_NE(img.GetBaseAddress(), nullptr);
  img.Unlock();
  EXPECT_EQ(img.GetBaseAddress(), nullptr);
  {
    UCStLockOff lock(&img);
    EXPECT_EQ(img.GetLockCount(), 1);
    lock.Unlock();
    EXPECT_EQ(img.GetLockCount(), 0);
  }
  EXPECT_EQ(img.GetLockCount(), 0);  // the explicit Unlock gave the level back once
}

TEST(UCOffscreen, CopiesAreDeep) {
  UCOffscreen a;
  a.Create(5, 3, 24, 0xFFFFFF, 1);
  a.Lock();
  a.Set24BitPixel(0x102030, 2, 1);
  a.Unlock();  // an unlocked source is copied all the same
  UCOffscreen b(a);
  UCOffscreen c;
  c = a;
  a.Lock();
  // Changing the source after both copies were made shows that they do not share its pixels.
  a.Set24BitPixel(0x000000, 2, 1);
  a.Unlock();
  for (UCOffscreen *copy : {&b, &c}) {
    ASSERT_TRUE(copy->IsValid());
    EXPECT_NE(static_cast<ULHANDLE>(*copy), static_cast<ULHANDLE>(a));
    copy->Lock();
    EXPECT_EQ(copy->Get24BitPixel(2, 1), 0x102030u);
    copy->Unlock();
  }
  UCOffscreen empty;
  // Assigning an object without an image must drop the pixels the target held.
  c = empty;
  EXPECT_FALSE(c.IsValid());
}

// An archive written by fn, reopened for loading.
struct Stored {
  explicit Stored(const std::function<void(UCArchive &)> &fn) : out(UCARCHIVE_STORE, 0) {
    fn(out);
    DWORD error = 0;
    // The extra byte keeps the request above zero even for an empty archive. The handle is then
    // used directly as the address to copy to.
    ULHANDLE h = ulAlloc(out.GetDataSize() + 1, 0, &error);
    std::memcpy(h, out.GetData(), out.GetDataSize());
    in.Attach(h, out.GetDataSize());
  }
  UCArchiveMem out;
  UCArchiveMem in;
};

// Each image is stored inverted. Reading with inversion must restore it, and reading without must
// show the 1- and 8-bit images inverted; 24-bit pixels are expected to come through unchanged both
// ways.
TEST(UCOffscreen, StreamRoundTripWithAndWithoutInversion) {
  for (int bits : {1, 8, 24}) {
    UCOffscreen img;
    img.Create(11, 3, bits, 0xFFFFFF, 1);
    img.Lock();
    img.Set24BitPixel(0x000000, 10, 2);
    img.Set24BitPixel(0x404040, 3, 0);
    img.Unlock();
    // The comma expression locks before the first read, and that lock also covers the next one.
    // The values are taken after depth conversion, so what 1 or 8 bits cannot hold does not upset
    // the comparison.
    const DWORD before10 = (img.Lock(), img.Get24BitPixel(10, 2));
    const DWORD before3 = img.Get24BitPixel(3, 0);
    img.Unlock();
    for (int readInvert : {0, 1}) {
      Stored s([&](UCArchive &ar) {
        img.Serialize(ar, 1);
        // The trailing number is read correctly only if the load leaves the archive just past the
        // image's section.
        ar << int32_t{77};
      });
      UCOffscreen back;
      back.Serialize(s.in, readInvert);
      int32_t after = 0;
      s.in >> after;
      EXPECT_EQ(after, 77);
      ASSERT_TRUE(back.IsValid());
      EXPECT_EQ(back.GetWidth(), 11);
      back.Lock();
      const bool inverted = !readInvert && bits != 24;
      EXPECT_EQ(back.Get24BitPixel(10, 2), inverted ? 0xFFFFFF : before10) << bits;
      EXPECT_EQ(back.Get24BitPixel(0, 0), inverted ? 0x000000u : 0xFFFFFFu) << bits;
      if (!inverted) {
        EXPECT_EQ(back.Get24BitPixel(3, 0), before3) << bits;
      }
      back.Unlock();
    }
    img.Lock();
    EXPECT_EQ(img.Get24BitPixel(10, 2), before10);  // inverted back after writing
    img.Unlock();
  }
}

TEST(UCOffscreen, EmptyImageRoundTrip) {
  UCOffscreen empty;
  Stored s([&](UCArchive &ar) {
    empty.Serialize(ar, 0);
    ar << int32_t{5};
  });
  UCOffscreen back;
  // The target starts with an image, so the test also shows that loading an empty one discards it.
  back.Create(2, 2, 8, 0, 0);
  back.Serialize(s.in, 0);
  EXPECT_FALSE(back.IsValid());
  int32_t after = 0;
  s.in >> after;
  EXPECT_EQ(after, 5);  // the rest of the archive stays readable
}

TEST(UCOffscreen, DamagedStreamsAreRefused) {
  struct Case {
    int32_t width, height, bits;
    uint32_t pixelBytes;
  };
  // Each case is meant to fail one check. The first needs 8 bytes of rows but has 4; the second
  // has bytes to spare, so only its depth is wrong; the last asks for far more than its 8 bytes.
  const Case cases[] = {
      {4, 2, 8, 4},            // rows cut short
      {4, 2, 16, 64},          // unknown depth
      {-4, 2, 8, 8},           // negative size
      {0x7FFFFFF, 0x7FFF, 32, 8},  // a size the section cannot hold
  };
  for (const Case &c : cases) {
    Stored s([&](UCArchive &ar) {
      ar.BeginSection();
      ar << c.width << c.height << c.bits;
      std::vector<BYTE> zeros(c.pixelBytes);
      ar.Write(zeros.data(), c.pixelBytes);
      ar.EndSection();
    });
    UCOffscreen back;
    back.Create(2, 2, 8, 0, 0);
    EXPECT_NE(ErrorOf([&] { back.Serialize(s.in, 0); }), 0) << c.width << " " << c.bits;
    EXPECT_FALSE(back.IsValid());
  }
}

TEST(UCOffscreen, SectionLongerThanTheFileIsRefused) {
  Stored s([](UCArchive &ar) {
    // The first word claims a huge section. The image needs 4000 * 4000 * 4 = 64,000,000 bytes,
    // which that claim would allow, so the limit taken from the archive's own length has to refuse
    // it.
    ar << uint32_t{0xFFFFFF00} << int32_t{4000} << int32_t{4000} << int32_t{32};
    ar << int32_t{0};
  });
  UCOffscreen back;
  EXPECT_EQ(ErrorOf([&] { back.Serialize(s.in, 0); }), UC_ERR_PARAMETER);
  EXPECT_FALSE(back.IsValid());
}

TEST(UCOffscreen, SafetyAreaMovesAllPointsTogether) {
  const RECT rects[2] = {{0, 0, 20, 20}, {0, 0, 10, 10}};
  POINT points[2] = {{-5, 10}, {0, 0}};
  int w = 8, h = 8;
  // The first rectangle cuts 5 columns off the left, moving both points by 5 and leaving width 3;
  // the second then holds columns 5 to 8 without a further cut.
  EXPECT_EQ(UCOffscreen::CalcSafetyArea(rects, points, 2, w, h), 1);
  EXPECT_EQ(points[0].x, 0);
  EXPECT_EQ(points[1].x, 5);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 8);
  // The window starts at column 30, right of the first rectangle's edge at 20, so nothing remains.
  POINT far[2] = {{30, 0}, {0, 0}};
  w = h = 4;
  EXPECT_EQ(UCOffscreen::CalcSafetyArea(rects, far, 2, w, h), 0);
  EXPECT_EQ(w, 0);
}

}  // namespace
