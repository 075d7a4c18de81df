// The tiled-image scan-line mixer: routines by depth, the chain, spans, clone sources and masks.
#include "common/mixer/ucvoffpixelmixer.h"

#include <gtest/gtest.h>

#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/testsupport/mixertestenv.h"
#include "common/mixer/ucpixelmixer.h"
#include "common/mixer/ucvoffpixelmask.h"

namespace {

TEST(ComplexColor, PackingBrightnessAndConversion) {
  // Red sits in the lowest byte and alpha in the highest, so 0x80112233 has red 0x33 and blue
  // 0x11.
  UCComplexColor c(uint32_t(0x80112233));
  EXPECT_EQ(c.GetA(), 0x80);
  EXPECT_EQ(c.GetR(), 0x33);
  EXPECT_EQ(c.GetB(), 0x11);
  EXPECT_EQ(c.GetColor(), 0x80112233u);
  // Widening multiplies by 257, turning 0x33 into 0x3333, and converting back restores the same
  // packed value.
  c.Convert(1);
  EXPECT_EQ(c.GetR(), 0x33 * 257);
  EXPECT_EQ(c.Is16Bit(), 1);
  c.Convert(0);
  EXPECT_EQ(c.GetColor(), 0x80112233u);
  UCComplexColor black(uint32_t(0xFF000000)), white(uint32_t(0xFFFFFFFF));
  // The range is 1 to 256 rather than 0 to 255, which is why the 8-bit routine caps it.
  EXPECT_EQ(black.GetInvertBrightness(), 256);
  EXPECT_EQ(white.GetInvertBrightness(), 1);
  // The 64-bit form holds 16 bits per channel in the same order, with red lowest.
  UCComplexColor wide(uint64_t(0xFFFF000100020003ull));
  EXPECT_EQ(wide.Is16Bit(), 1);
  EXPECT_EQ(wide.GetR(), 3);
  EXPECT_EQ(wide.GetColor64(), 0xFFFF000100020003ull);
}

// Each depth mixes through the routine of its family: 16-bit as 24-bit, 1-bit as 8-bit, 2-bit as 32-bit.
TEST(VOffPixelMixer, RoutinesByDepth) {
  UCPixelMixerBlend blend;
  struct Case {
    int bits;
    uint32_t colour;
    uint32_t expected32;  // Get32BitColor after mixing onto an empty pixel
  } cases[] = {
      {1, 0xFF000000, 0xFF000000},   // ink through the 8-bit routine
      {8, 0x80000000, 0x80000000},   // density = alpha
      {16, 0x80FFFFFF, 0xFF808080},  // the 24-bit routine: half white over a fresh (black) pixel, opaque
      {2, 0xFF000000, 0xFF000000},   // black through the 32-bit routine
      {32, 0x80FF0000, 0x80FF0000},
  };
  for (const Case &c : cases) {
    MixerImage img = NewMixerImage(c.bits, 8, 8);
    UCVOffscreenAutoLock lock(img.get(), 1);
    UCVOffPixelMixer mixer;
    mixer.SetDstOffscreen(img.get());
    mixer.SetNode(&blend);
    // Do moves no cursor itself, so the pixel is chosen here and the read below looks at the same
    // one.
    img->MoveCursor(3, 3);
    mixer.Do(UCComplexColor(c.colour));
    EXPECT_EQ(img->Get32BitColor(), c.expected32) << c.bits;
  }
}

TEST(VOffPixelMixer, BrightnessOfColourOnEightBit) {
  MixerImage img = NewMixerImage(8, 4, 4);
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCPixelMixer plain;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(img.get());
  mixer.SetNode(&plain);
  mixer.Use8BitColorBrightness(1);
  img->MoveCursor(0, 0);
  // Black's 256 arrives as 255. The plain mixer replaces the pixel, so the white that follows
  // leaves 1 and no trace of the 255.
  mixer.Do(UCComplexColor(uint32_t(0xFF000000)));
  EXPECT_EQ(img->Get8BitColor(), 255);
  mixer.Do(UCComplexColor(uint32_t(0xFFFFFFFF)));
  EXPECT_EQ(img->Get8BitColor(), 1);
}

// The nodes are locals of the test; the mixer merely links them and deletes none.
TEST(VOffPixelMixer, Chain) {
  UCVOffPixelMixer mixer;
  UCPixelMixerDither dither;
  UCPixelMixerGaussian gauss;
  UCPixelMixerBlend blend;
  EXPECT_EQ(mixer.PushNode(&blend), nullptr);
  EXPECT_EQ(mixer.GetMixer(), &blend);
  // Dither goes in front and its next link is set to the old head, blend.
  mixer.FrontNode(&dither);
  EXPECT_EQ(mixer.GetMixer(), &dither);
  EXPECT_EQ(dither.GetNext(), &blend);
  // SetNode hands back the old head even though blend is still linked behind it.
  EXPECT_EQ(mixer.SetNode(&gauss), &dither);
  mixer.FrontNode(nullptr);
  EXPECT_EQ(mixer.GetMixer(), nullptr);
}

// The images are 300 wide so that the span from 250 to 260 crosses the block boundary at column
// 256.
TEST(VOffPixelMixer, SpansCloneAndNothingForReversedSpans) {
  MixerImage src = NewMixerImage(32, 300, 4), dst = NewMixerImage(32, 300, 4);
  UCVOffscreenAutoLock sl(src.get(), 1), dl(dst.get(), 1);
  // This one coloured pixel is the one the clone origin (10, 1) maps to destination (0, 0).
  src->MoveCursor(10, 1);
  src->Set32BitColor(0xFF0000FF);
  UCPixelMixer plain;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(dst.get());
  mixer.SetNode(&plain);
  // End lies before start, so the call must return before writing anything.
  mixer.DoLineRow(5, 4, 0, nullptr, nullptr, UCPoint());
  dst->MoveCursor(4, 0);
  EXPECT_EQ(dst->Get32BitColor(), 0x00FFFFFFu) << "still the fresh block's transparent white";
  mixer.DoLineRow(250, 260, 0, nullptr, nullptr, UCPoint());
  dst->MoveCursor(260, 0);
  EXPECT_EQ(dst->Get32BitColor(), 0xFF000000u) << "the mixer's own colour, opaque black";
  // The clone source maps destination (x, y) to (x + origin - left-top).
  mixer.SetCloneOffscreen(src.get(), UCPoint(10, 1));
  mixer.SetCloneLeftTopOffset(UCPoint(0, 0));
  mixer.DoLineRow(0, 1, 0, nullptr, nullptr, UCPoint());
  dst->MoveCursor(0, 0);
  EXPECT_EQ(dst->Get32BitColor(), 0xFF0000FFu);
  // A source cursor in an unallocated block mixes transparent white.
  MixerImage empty = NewMixerImage(32, 4, 4);
  UCVOffscreenAutoLock el(empty.get(), 0);
  mixer.SetCloneOffscreen(empty.get(), UCPoint(0, 0));
  empty->MoveCursor(0, 0);
  dst->MoveCursor(3, 3);
  // Takes the source and destination pixels at the cursors as they stand; no span method places
  // them here.
  mixer.DoClone();
  EXPECT_EQ(dst->Get32BitColor(), 0x00FFFFFFu);
}

TEST(VOffPixelMask, KindsAndFreeValues) {
  UCVOffPixelMask mask;
  // Without an image, neither kind is reported, whatever the kind field holds.
  EXPECT_FALSE(mask.IsNormalMask());
  EXPECT_FALSE(mask.IsExtensionMask());
  MixerImage m = NewMixerImage(8, 16, 16), dst = NewMixerImage(8, 16, 16);
  UCVOffscreenAutoLock ml(m.get(), 1);
  m->MoveCursor(5, 5);
  m->Set8BitColor(200);
  // Copying the entry, changing it and storing it back keeps the initial kind of 80.
  UCVOffPixelMask::MaskInfo info = mask.GetMaskInfo(0);
  info.m_pImage = m.get();
  mask.SetMaskInfo(0, info);
  EXPECT_TRUE(mask.IsExtensionMask()) << "kind 80 until set";
  EXPECT_TRUE(mask.IsMaskFreeEx(dst.get(), 5, 5));
  // Column 4 was never written and reads 0, which a 1-bit mask treats as blocked.
  EXPECT_FALSE(mask.IsMaskFreeEx(dst.get(), 4, 5));
  info.m_nKind = 0;
  info.m_ptOffset = UCPoint(2, 2);
  mask.SetMaskInfo(0, info);
  EXPECT_TRUE(mask.IsNormalMask());
  // Destination (7, 7) less the offset (2, 2) is mask pixel (5, 5), where 200 was stored.
  EXPECT_EQ(mask.GetMaskFreeValue(dst.get(), 7, 7), 200);
  // Type 3 compares the top bytes, 0x10 and 0x20, which differ.
  EXPECT_EQ(UCVOffPixelMask::IsMaskCompare(3, 0x10000000, 0x20000000), 1);
  // An unknown type gives 0 even though the two values differ.
  EXPECT_EQ(UCVOffPixelMask::IsMaskCompare(9, 1, 2), 0);
}

}  // namespace

namespace {

TEST(VOffPixelMask, CreateMaskResamples) {
  MixerImage src = NewMixerImage(8, 100, 50, 600);
  {
    // The inner scope ends this lock before CreateMask reads the image.
    UCVOffscreenAutoLock lock(src.get(), 1);
    // Fills the left 50 of 100 columns, which become columns 0 to 24 of the half-size mask.
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 50; ++x) {
        src->MoveCursor(x, y);
        src->Set8BitColor(255);
      }
  }
  MixerImage mask(UCVOffPixelMask::CreateMask(src.get(), 300));
  ASSERT_TRUE(mask);
  EXPECT_EQ(mask->GetWidth(), 50);
  EXPECT_EQ(mask->GetHeight(), 25);
  EXPECT_EQ(mask->GetBitCount(), 8);
  EXPECT_EQ(mask->GetResolution(), 300);
  UCVOffscreenAutoLock lock(mask.get(), 0);
  // Columns 10 and 40 lie well away from the edge at column 25, so area averaging cannot blend the
  // two halves there.
  mask->MoveCursor(10, 10);
  EXPECT_EQ(mask->Get8BitColor(), 255);
  mask->MoveCursor(40, 10);
  EXPECT_EQ(mask->Get8BitColor(), 0);
}

}  // namespace

namespace {

// The block memory beyond the right edge of an image whose width is not a multiple of 256 stays as it was.
TEST(VOffPixelMixer, SpansStopAtTheImageEdge) {
  MixerImage img = NewMixerImage(8, 300, 2);
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCPixelMixer plain;
  UCVOffPixelMixer mixer;
  mixer.SetDstOffscreen(img.get());
  mixer.SetNode(&plain);
  // Asks for columns 290 to 320, of which only those up to 299 exist.
  mixer.DoLineRow(290, 320, 1, nullptr, nullptr, UCPoint());
  // The 32 listed weights cover all 31 columns of the span, so clipping alone keeps the columns
  // past the edge untouched.
  const unsigned char weights[40] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                     255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
  mixer.DoLineRowBuffer(weights, 290, 320, 0, nullptr, nullptr, UCPoint());
  for (int y = 0; y < 2; ++y) {
    img->MoveCursor(299, y);
    // The default colour is opaque black, whose alpha of 255 is what an 8-bit image stores.
    EXPECT_EQ(img->Get8BitColor(), 255);
    const unsigned char *beyond = img->GetCurrentAddress() + 1;
    // These 20 bytes stand for columns 300 to 319 of the row.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(beyond[i], 0) << y << " " << i;
  }
  // Rows 2 and -1 lie just outside the two-row image and must be turned away before a cursor
  // moves.
  mixer.DoLineRow(0, 5, 2, nullptr, nullptr, UCPoint());
  mixer.DoLineRow(0, 5, -1, nullptr, nullptr, UCPoint());
}

}  // namespace
