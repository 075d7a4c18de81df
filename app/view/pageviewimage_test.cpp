// The screen image: a page of 2 x 2 blocks through the real renderer under each geometry against golden
// pictures, and the exact pixels of backgrounds, the 16-bit layout, smoothing at a block edge, scrolling,
// overlay composition and grey mode.
#include <gtest/gtest.h>

#include <QImage>
#include <cstring>
#include <memory>

#include "app/view/pageviewimage_p.h"
#include "app/view/testsupport/imagepage.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvoutputdetails.h"
#include "core/documents/qvwritesettings.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

// Reads through the row stride, since a row's bytes can exceed width * 4: pixel (3, 4) at a stride
// of 40 lies 4 * 40 + 3 * 4 = 172 bytes in. The bitmap must be 32 bits deep, and nothing checks x
// and y against its size.
uint32_t At(const QVBitmap &b, int x, int y) {
  uint32_t v;
  std::memcpy(&v, b.GetBaseAddress() + y * b.GetRowBytes() + x * 4, 4);
  return v;
}

void Put(QVBitmap &b, int x, int y, uint32_t v) { std::memcpy(b.GetBaseAddress() + y * b.GetRowBytes() + x * 4, &v, 4); }

TEST(PageViewImage, GoldenPicturesOfEachGeometry) {
  struct Case {
    const char *name;
    // scale over renderScale is the stretch the view has to do: 3072 over 4096 makes one
    // destination pixel step 4096 / 3072 = 1.333 cache pixels, while equal values map pixel to
    // pixel.
    int scale, renderScale, degrees, h, v, smooth;
  };
  const Case cases[] = {
      {"pageviewimage_1.png", 4096, 4096, 0, 0, 0, 0},
      {"pageviewimage_half.png", 2048, 4096, 0, 0, 0, 0},
      {"pageviewimage_half_smooth.png", 2048, 4096, 0, 0, 0, 1},
      {"pageviewimage_1_5.png", 6144, 4096, 0, 0, 0, 0},
      {"pageviewimage_0_75.png", 3072, 4096, 0, 0, 0, 0},
      {"pageviewimage_0_75_smooth.png", 3072, 4096, 0, 0, 0, 1},
      {"pageviewimage_2.png", 8192, 8192, 0, 0, 0, 0},
      {"pageviewimage_r90.png", 4096, 4096, 90, 0, 0, 0},
      {"pageviewimage_r180.png", 4096, 4096, 180, 0, 0, 0},
      {"pageviewimage_r270.png", 4096, 4096, 270, 0, 0, 0},
      {"pageviewimage_r30.png", 2048, 2048, 30, 0, 0, 0},
      {"pageviewimage_mirror_h.png", 4096, 4096, 0, 1, 0, 0},
      {"pageviewimage_mirror_v.png", 4096, 4096, 0, 0, 1, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // A new page for each case keeps scroll, smoothing and cached blocks of one geometry out of
    // the next picture.
    ImagePage t;
    t.view.SetSmoothRequest(c.smooth);
    t.Render(c.scale, c.renderScale, c.degrees, c.h, c.v);
    qvExpectGoldenImage(BaseImagePicture(t.view), c.name);
  }
}

TEST(PageViewImage, RightAnglesAtEqualScaleCopyEveryPixelExactly) {
  // A quarter turn moves page pixel (x, y) to canvas column (h - 1 - y) of the extent, row x.
  ImagePage t;
  t.Render(4096, 4096, 90);
  UCVOffscreen *cache = t.view.CacheImage();
  UCRect v;
  t.view.GetViewRect(v, 1);
  const QVBitmap &b = *t.view.GetBaseImage();
  const int h = t.view.GetHScrollPos(), vs = t.view.GetVScrollPos();
  const UCPoint off = t.view.GetPageOffset();
  // Opposite corners, an inner point, and (255, 256), which sits on the seams: the last column of
  // a left block and the first row of a lower one.
  for (const UCPoint p : {UCPoint(0, 0), UCPoint(70, 45), UCPoint(255, 256), UCPoint(511, 511)}) {
    // The lock has to outlive the read through GetCurrentAddress, so it is held to the end of each
    // round.
    UCVOffscreenAutoLock lock(cache, 0);
    cache->MoveCursor(p.x, p.y);
    uint32_t want;
    std::memcpy(&want, cache->GetCurrentAddress(), 4);
    // Point (70, 45) lands at off.x + 511 - 45 = off.x + 466 and off.y + 70. The check below then
    // takes off the scroll position and adds the view's corner to get from canvas to image pixels.
    const int cx = off.x + 511 - p.y, cy = off.y + p.x;
    EXPECT_EQ(At(b, cx - h + v.left, cy - vs + v.top), want) << p.x << "," << p.y;
  }
}

TEST(PageViewImage, AbsentBlocksShowWhiteThePatternWithTransmitAndWhiteAgainWithAToolFlag) {
  RenderPage t(512, 512, 300, 300);
  t.view.pattern = 0;
  t.view.Show(4096, 4096);
  QVBitmap dst;
  dst.Create(256, 256, 32);
  const UCRect block(0, 0, 256, 256);
  // The canvas rectangle is made anew in each call, so the three transfers start from equal
  // arguments and differ just in the view's state.
  auto transfer = [&] {
    UCRect canvas(0, 0, 256, 256);
    ASSERT_EQ(t.view.TransferBlock(dst, t.view.CacheImage(), block, canvas, UCRect(0, 0, 256, 256)), 1);
  };
  transfer();
  // The mask drops the fourth byte: the colour is what is pinned here, not the coverage.
  EXPECT_EQ(At(dst, 7, 9) & 0xFFFFFF, 0xFFFFFFu);
  t.view.SetTransmit(1);
  transfer();
  uint32_t c1, c2;
  t.view.GetTransmitColors(c1, c2);
  // The expected pattern comes from the renderer, built with the two colours the view itself
  // reports, so the test holds no pattern pixels of its own.
  UCVOffscreen *mask = t.view.GetRender()->RenderBkMask(c1, c2);
  ASSERT_TRUE(mask);
  int differ = 0;
  {
    UCVOffscreenAutoLock lock(mask, 0);
    for (const UCPoint p : {UCPoint(0, 0), UCPoint(7, 9), UCPoint(20, 3), UCPoint(100, 200)}) {
      mask->MoveCursor(p.x, p.y);
      uint32_t want;
      std::memcpy(&want, mask->GetCurrentAddress(), 4);
      EXPECT_EQ(At(dst, p.x, p.y), want);
      // Counts samples that are not white. If the mask were white at all four points, the
      // comparison above would also pass for a plain white background.
      differ += (want & 0xFFFFFF) != 0xFFFFFF;
    }
  }
  EXPECT_GT(differ, 0) << "the pattern is not white";
  // Transmit stays on here, so the white that follows shows that the flag overrides it.
  t.view.SetToolFlags(0x100);
  transfer();
  EXPECT_EQ(At(dst, 7, 9) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PageViewImage, TheSixteenBitPixelGivesGrayInTheColoursAndCoverageFourth) {
  const unsigned char pixel[2] = {0x80, 0x40};
  EXPECT_EQ(PageViewPixel<16>(pixel), 0x80404040u);
  uint32_t row[3];
  const unsigned char three[6] = {0x80, 0x40, 0xFF, 0x00, 0x10, 0xC0};
  // With step -1 the destination starts at the far end: the first cache pixel goes to row[2] and
  // the third to row[0].
  PageViewCopyRow<16>(row + 2, -1, three, 3);
  EXPECT_EQ(row[2], 0x80404040u);
  EXPECT_EQ(row[1], 0xFF000000u);
  EXPECT_EQ(row[0], 0x10C0C0C0u);
}

TEST(PageViewImage, SmoothingAtABlockEdgeWithoutANeighbourTakesNoRightPixel) {
  // Only the left block column is in the cache; at half scale with smoothing, destination pixels that
  // sample the block's last column would blend the right neighbour if one were read.
  RenderPage t(512, 256, 300, 300);
  t.view.Show(3072, 4096);
  {
    UCVOffscreen *image = t.view.CacheImage();
    UCVOffscreenAutoLock lock(image, 1);
    // The block is black but for its last column, 255, so any share of that column in a sampled
    // pixel shows up as a value above 0.
    image->RectFill(UCRect(0, 0, 256, 256), 0, 0xFF000000);
    image->RectFill(UCRect(255, 0, 256, 256), 0, 0xFFFFFFFF);
  }
  // The case depends on this: were the right block present, a blend with it would be legitimate.
  ASSERT_EQ(t.view.CacheImage()->CheckAreaType(256, 0), UCVOffscreen::AREA_NONE);
  QVBitmap dst;
  dst.Create(260, 260, 32);
  dst.RectFill(UCRect(0, 0, 260, 260), 0, 0);
  // 192 is the block's 256 columns at this scale: 256 * 3072 / 4096.
  UCRect canvas(0, 0, 192, 192);
  const UCPoint off = t.view.GetPageOffset();
  canvas.OffsetRect(off.x, off.y);
  ASSERT_EQ(t.view.TransferBlockScaled(dst, t.view.CacheImage(), UCRect(0, 0, 256, 256), 0, canvas,
                                       UCRect(off.x, off.y, off.x + 260, off.y + 260), 1),
            1);
  // Destination column 191 maps to 1.33333 * 191 = 254.67: between black 254 and white 255.
  EXPECT_GT(At(dst, 191, 5) & 0xFF, 0u);
  // Just the open range between black and white is asserted, which leaves the exact rounding of
  // the blend free.
  EXPECT_LT(At(dst, 191, 5) & 0xFF, 255u);
  // Column 192 maps to 255.99: the last column, no neighbour, so pure white rather than a blend with
  // whatever lies beyond.
  EXPECT_EQ(At(dst, 192, 5) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(PageViewImage, ScrollingShiftsTheBaseImageAndFillsTheStripWithTheDesk) {
  RenderPage t(512, 512, 300, 300);
  t.view.Show(4096, 4096);
  t.view.ScrollTo(100, 100);
  // Argument 1 has the image built even without a move. The calls with 0 further down depend on
  // the scroll position having changed.
  ASSERT_EQ(t.view.UpdateBaseImage(1), 1);
  QVBitmap &b = *t.view.GetBaseImage();
  for (int y = 0; y < b.GetHeight(); ++y)
    for (int x = 0; x < b.GetWidth(); ++x) Put(b, x, y, static_cast<uint32_t>(x));
  t.view.ScrollTo(110, 100);
  ASSERT_EQ(t.view.UpdateBaseImage(0), 1);
  // The image is fetched again after the update, so the checks do not rely on the same bitmap
  // having stayed in place.
  QVBitmap &moved = *t.view.GetBaseImage();
  const int w = moved.GetWidth();
  EXPECT_EQ(At(moved, 0, 5), 10u);
  // The view moved 10 to the right, so old column w - 1 is now at w - 11, and the last 10 columns
  // have no old pixel to take.
  EXPECT_EQ(At(moved, w - 11, 5), static_cast<uint32_t>(w - 1));
  for (int x = w - 10; x < w; ++x) EXPECT_EQ(At(moved, x, 5) & 0xFFFFFF, PAGEVIEW_DESK_COLOR);
  EXPECT_EQ(t.view.UpdateBaseImage(0), 0) << "nothing moved";
  // A move by the full width leaves no old column in view, so even column 0 has to be filled.
  t.view.ScrollTo(110 + w, 100);
  ASSERT_EQ(t.view.UpdateBaseImage(0), 1);
  EXPECT_EQ(At(*t.view.GetBaseImage(), 0, 5) & 0xFFFFFF, PAGEVIEW_DESK_COLOR) << "beyond the width all is refilled";
}

TEST(PageViewImage, OverlayCompositionAndGreyMode) {
  const uint32_t base[3] = {0xFF000000u, 0xFF00FF00u, 0xFF123456u};
  // The three overlay pixels take the three branches of the composition: a partial alpha of 0x80,
  // alpha 0 with junk colour, and alpha 255.
  const uint32_t overlay[3] = {0x80FF0000u | 0xFF, 0x00FFFFFFu, 0xFF0000FFu};
  uint32_t out[3];
  PageViewComposeRow(out, base, overlay, 3, 0);
  EXPECT_EQ(out[0] & 0xFF, 128u) << "alpha 0x80: (0 * 128 >> 8) + (255 * 129 >> 8)";
  // A blended pixel carries the overlay's alpha in its fourth byte, not the 0xFF of the base.
  EXPECT_EQ(out[0] >> 24, 0x80u);
  EXPECT_EQ(out[1], base[1]) << "alpha 0 keeps the base";
  EXPECT_EQ(out[2], overlay[2]) << "alpha 255 takes the overlay";
  PageViewComposeRow(out, base, nullptr, 3, 1);
  // (0 + 4 * 255 + 2 * 0) / 7 = 145 in whole numbers, which is 0x91.
  EXPECT_EQ(out[1], 0xFF919191u) << "pure green greys to 145";
  PageViewComposeRow(out, base, overlay, 3, 1);
  // The blend gives red 128, green 0 and blue 128, so the grey is (128 + 0 + 256) / 7 = 54 in each
  // colour byte.
  EXPECT_EQ(out[0] & 0xFF, out[0] >> 8 & 0xFF) << "a blended pixel is greyed too";
}

TEST(PageViewImage, ALongRowComposesAsItsPixelsOneByOne) {
  // Clear runs of 8 and more beside runs broken by one coloured pixel, on base pixels that differ.
  constexpr int kN = 37;
  uint32_t base[kN], overlay[kN], row[kN], one[kN];
  for (int i = 0; i < kN; ++i) {
    base[i] = 0xFF000000u | uint32_t(i * 0x0B1D07);
    overlay[i] = 0x00FFFFFFu & uint32_t(i * 0x3F);  // clear, with junk in the colour bytes
  }
  // Pixel 11 breaks the second group, 20 the third and 36 the tail, while the first and fourth
  // groups stay clear. Alpha 1 on the last one is the smallest that still blends.
  overlay[11] = 0x40FF8000u;
  overlay[20] = 0xFF0000FFu;
  overlay[36] = 0x01FFFFFFu;
  for (int grey : {0, 1}) {
    PageViewComposeRow(row, base, overlay, kN, grey);
    // A row of one pixel can never enter the eight-pixel shortcut, so these results are the
    // reference for the long row.
    for (int i = 0; i < kN; ++i) PageViewComposeRow(one + i, base + i, overlay + i, 1, grey);
    for (int i = 0; i < kN; ++i) EXPECT_EQ(row[i], one[i]) << i << " grey " << grey;
  }
}

TEST(PageViewImage, AnOverlayRowIsClearOnlyWithoutAnyAlpha) {
  // Colour bytes without alpha cover nothing; one alpha bit anywhere, the odd tail included, does.
  uint32_t row[21];
  for (uint32_t &p : row) p = 0x00FFFFFFu;
  EXPECT_TRUE(PageViewOverlayRowClear(row, 21));
  // With no pixels neither loop runs, and an empty row counts as clear.
  EXPECT_TRUE(PageViewOverlayRowClear(row, 0));
  // The first and last pixel of both groups of eight and of the tail of five.
  for (int at : {0, 7, 8, 15, 16, 20}) {
    row[at] = 0x01000000u;
    EXPECT_FALSE(PageViewOverlayRowClear(row, 21)) << at;
    // With the count cut to at, the covered pixel lies just past the end. A read beyond the count
    // would turn this false.
    EXPECT_EQ(PageViewOverlayRowClear(row, at), true) << "pixels before " << at;
    row[at] = 0x00FFFFFFu;
  }
}

TEST(PageViewImage, TheOverlayIsClearWhereItCoversNothingOfTheArea) {
  RenderPage t(512, 512, 300, 300);
  t.view.Show(4096, 4096);
  ASSERT_EQ(t.view.UpdateBaseImage(1), 1);
  const QVBitmap &b = *t.view.GetBaseImage();
  EXPECT_TRUE(t.view.OverlayClearIn(UCRect(0, 0, 10, 10))) << "no overlay";
  t.view.OverlayImage() = new QVBitmap;
  t.view.OverlayImage()->Create(b.GetWidth(), b.GetHeight(), 32);
  // The buffer is cleared by stride times height, so row padding is covered as well and the test
  // does not depend on what Create leaves there.
  std::memset(t.view.OverlayImage()->GetBaseAddress(), 0, size_t(b.GetRowBytes()) * size_t(b.GetHeight()));
  Put(*t.view.OverlayImage(), 30, 40, 0x80000000u);
  // Right and bottom are exclusive: 31 by 41 is the smallest area from the origin that still holds
  // pixel (30, 40). The next two areas start one column right of it and one row below it.
  EXPECT_FALSE(t.view.OverlayClearIn(UCRect(0, 0, 31, 41)));
  EXPECT_TRUE(t.view.OverlayClearIn(UCRect(31, 0, 100, 100)));
  EXPECT_TRUE(t.view.OverlayClearIn(UCRect(0, 41, 100, 100)));
  t.view.OverlayImage()->Destroy();
  t.view.OverlayImage()->Create(5, 5, 32);
  std::memset(t.view.OverlayImage()->GetBaseAddress(), 0, size_t(t.view.OverlayImage()->GetRowBytes()) * 5);
  // This overlay is entirely zero, so the answer comes from its size and not from any alpha.
  EXPECT_FALSE(t.view.OverlayClearIn(UCRect(0, 0, 4, 4))) << "an overlay of another size is not laid on";
}

TEST(PageViewImage, ComposeTakesGreyFromTheExportSettings) {
  RenderPage t(512, 512, 300, 300);
  t.view.Show(4096, 4096);
  ASSERT_EQ(t.view.UpdateBaseImage(1), 1);
  QVBitmap &b = *t.view.GetBaseImage();
  Put(b, 3, 4, 0xFF00FF00u);
  QVWriteSettings settings;
  QVMain *main = QVMain::GetMain();
  ASSERT_TRUE(main);
  // The settings pointer belongs to the shared QVMain, and the replacement lives on this test's
  // stack. The old pointer has to be put back before the test ends, or later users would follow a
  // dangling one.
  QVWriteSettings *kept = main->m_writeSettings;
  main->m_writeSettings = &settings;
  QVBitmap dst;
  dst.Create(10, 10, 32);
  const struct {
    // Of these cases just flag 0x100 with mode 0 greys: without the flag, or with mode 2, the
    // green passes unchanged.
    uint32_t flags, mode, want;
  } cases[] = {{0, 0, 0xFF00FF00u}, {0x100, 0, 0xFF919191u}, {0x100, 2, 0xFF00FF00u}};
  for (const auto &c : cases) {
    settings.m_details.m_colorMode = c.mode;
    t.view.SetToolFlags(c.flags);
    t.view.ComposeOverlay(dst, UCRect(0, 0, 10, 10));
    EXPECT_EQ(At(dst, 3, 4), c.want) << c.flags << " " << c.mode;
  }
  main->m_writeSettings = kept;
  // An overlay of another size writes nothing.
  t.view.OverlayImage() = new QVBitmap;
  t.view.OverlayImage()->Create(5, 5, 32);
  // 7 is a marker: it survives only if the call writes nothing to this pixel.
  Put(dst, 3, 4, 7);
  t.view.ComposeOverlay(dst, UCRect(0, 0, 10, 10));
  EXPECT_EQ(At(dst, 3, 4), 7u);
}

}  // namespace
