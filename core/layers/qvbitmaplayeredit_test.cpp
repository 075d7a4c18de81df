/*
 * Checks the pixel-level editing of QVBitmapLayer: extents, moving and trimming, colour reduction,
 * masked copying and clearing, and reading of legacy image files. A typical test builds a page,
 * gets a layer from Layer(), draws through Put or FillBlack, calls one layer method and reads the
 * result back with Get or Native. Many coordinates straddle x = 256, because images are stored in
 * blocks of 256 pixels and the edge between two blocks is where spans are split. The legacy tests
 * build their files in memory with LegacyFile, whose header and planes must match what
 * ConvertLegacyImage reads, in the same order.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "common/archive/uczlib.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/documents/qvpagedocument.h"

namespace qvbitmaplayeredit_test {

namespace {

// The cursor is moved and the pixel written under one lock, opened with 1 for writing; Get and
// Native open theirs with 0 for reading. The colour is 32-bit with alpha in the top byte, whatever
// the depth of the image.
void Put(UCVOffscreen *image, int x, int y, uint32_t colour) {
  UCVOffscreenAutoLock lock(image, 1);
  image->MoveCursor(x, y);
  image->Set32BitColor(colour);
}

uint32_t Get(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->Get32BitColor();
}

// Reads the value as stored at the image's own depth, where Get converts to 32 bits. In a 2-bit
// image that is a code (0 transparent, 2 white, 3 black), in an 8-bit one a coverage from 0 to
// 255.
unsigned Native(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetColor();
}

// A page of width x height pixels at the base resolution (600 dpi: offsets at 1200).
void SizePage(QVPageDocument &page, double base, int width, int height) {
  // The base resolution is set first and the lengths are then given at that same resolution, so
  // the numbers passed in are page pixels with no rounding.
  page.GetPageInfo()->SetBaseResolution(base);
  page.GetPageInfo()->SetPageSize(UCLength(width, 0, base), UCLength(height, 0, base));
}

// The layer is given the page's address, so callers declare the page before the layer; it is then
// destroyed after it.
std::unique_ptr<QVBitmapLayer> Layer(QVPageDocument &page, int width, int height, int bits, double resolution) {
  auto layer = std::make_unique<QVBitmapLayer>();
  layer->SetPageDocument(&page);
  layer->Create(width, height, bits, resolution, "Ink");
  return layer;
}

TEST(QVBitmapLayerEdit, ExtentInPagePixels) {
  QVPageDocument page;  // 600 dpi, offsets at 1200
  QVBitmapLayer bare;
  // Filled with ones so that the zeros expected for a layer without an image must have been
  // written by the call.
  RECT r{1, 1, 1, 1};
  bare.GetExtentRect(r);
  EXPECT_EQ(UCRect(r), UCRect(0, 0, 0, 0));

  auto layer = Layer(page, 300, 300, 8, 600);
  layer->GetExtentRect(r);
  EXPECT_EQ(UCRect(r), UCRect(0, 0, 0, 0));
  // The offset is in 1200 dpi units and the extent in 600 dpi page pixels, so 100, 60 becomes 50,
  // 30. The pixel drawn below at 10, 20 then lands at 60, 50, and its right and bottom are
  // exclusive: 61, 51.
  layer->SetOffset(UCPoint(100, 60));
  layer->GetExtentRect(r);
  EXPECT_EQ(UCRect(r), UCRect(50, 30, 50, 30));  // empty, at the offset
  Put(layer->GetOffscreenImage(), 10, 20, 0xFF000000);
  layer->GetExtentRect(r);
  EXPECT_EQ(UCRect(r), UCRect(60, 50, 61, 51));
}

TEST(QVBitmapLayerEdit, ExtentRectangleFromThePixels) {
  QVPageDocument page;
  auto layer = Layer(page, 600, 300, 2, 600);
  // With nothing drawn the computed extent must be empty, not the size of the image.
  layer->CalcExtentOff(nullptr);
  EXPECT_TRUE(layer->GetExtentOff().IsRectEmpty());
  {
    UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
    // Column 300 lies in the second block, at 44 from its left edge, so the result also shows that
    // the block's own position is added back.
    layer->GetOffscreenImage()->MoveCursor(300, 5);
    layer->GetOffscreenImage()->Set2BitColor(3);
  }
  layer->CalcExtentOff(nullptr);
  EXPECT_EQ(layer->GetExtentOff(), UCRect(300, 5, 301, 6));
}

void FillBlack(UCVOffscreen *image, const UCRect &r) {
  UCVOffscreenAutoLock lock(image, 1);
  image->RectFill(r, 0, 0xFF000000);
}

TEST(QVBitmapLayerEdit, InscribedRectangleGrowsUntilItMeetsInk) {
  QVPageDocument page;
  auto layer = Layer(page, 100, 100, 8, 600);  // page pixels are layer pixels here
  UCVOffscreen *image = layer->GetOffscreenImage();
  // A frame drawn from (20, 20) to (80, 60), one pixel wide.
  for (const UCRect &side : {UCRect(20, 20, 80, 21), UCRect(20, 59, 80, 60), UCRect(20, 20, 21, 60), UCRect(79, 20, 80, 60)})
    FillBlack(image, side);

  // The seed is 10 by 10 and lies wholly in the white inside the frame. Both sizes must come out
  // above 10, which proves that the rectangle grew in each direction.
  UCRect rect(45, 35, 55, 45);
  ASSERT_EQ(layer->GetInscribedRect(rect, 128), 1);
  // The search may end on the frame's own pixels, never beyond them.
  EXPECT_TRUE(rect.left >= 20 && rect.top >= 20 && rect.right <= 80 && rect.bottom <= 60)
      << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  EXPECT_GT(rect.Width(), 10);
  EXPECT_GT(rect.Height(), 10);

  // A seed reaching beyond the drawn extent is refused and left as it was.
  UCRect outside(10, 10, 30, 30);
  // The drawn extent starts at 20, 20, so a seed from 10, 10 sticks out of it at the top and left.
  EXPECT_EQ(layer->GetInscribedRect(outside, 128), 0);
  EXPECT_EQ(outside, UCRect(10, 10, 30, 30));
  UCRect empty;
  EXPECT_EQ(layer->GetInscribedRect(empty, 128), 0);
}

TEST(QVBitmapLayerEdit, InscribedRectangleInsideInkRetriesWithTheOtherSense) {
  QVPageDocument page;
  auto layer = Layer(page, 100, 100, 8, 600);
  FillBlack(layer->GetOffscreenImage(), UCRect(20, 20, 80, 60));
  // Every side of the seed touches ink at once: the search stops white instead.
  UCRect rect(40, 30, 50, 40);
  ASSERT_EQ(layer->GetInscribedRect(rect, 128), 1);
  // It grows about the ink now; slides may carry it a row or two past the ink's edge.
  EXPECT_TRUE(rect.left <= 40 && rect.top <= 30 && rect.right >= 50 && rect.bottom >= 40);
  // The ink covers 20, 20 to 80, 60; the limits allow three pixels of overshoot on each side.
  EXPECT_TRUE(rect.left >= 17 && rect.top >= 17 && rect.right <= 83 && rect.bottom <= 63)
      << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom;
  EXPECT_GT(rect.Width(), 10);
  // With a threshold of 0 there is no second try.
  UCRect again(40, 30, 50, 40);
  // The same seed that succeeded with 128 fails here, and a failed search must leave the caller's
  // rectangle untouched.
  EXPECT_EQ(layer->GetInscribedRect(again, 0), 0);
  EXPECT_EQ(again, UCRect(40, 30, 50, 40));
}

// One move and the state expected after it. The frame area is held in layer pixels, so it has to
// shift by as much as the image grew on the left; frameShift is that amount.
struct MoveCase {
  UCPoint move;
  int offsetOnly;
  int width;
  UCPoint offset;
  int frameShift;
};

TEST(QVBitmapLayerEdit, MovingKeepsThePageCovered) {
  // Each layer starts as wide as the page, 600. Moved 10 left it would leave the right edge bare,
  // so it widens to 600 + 10 + 1 = 611. Moved 10 right it gets a whole block in front: width 600 +
  // 256 = 856, offset 10 - 256 = -246, and the old pixels still show 10 to the right.
  const MoveCase cases[] = {
      {UCPoint(-10, 0), 0, 611, UCPoint(-10, 0), 0},   // margin 10 plus one on the right
      {UCPoint(10, 0), 0, 856, UCPoint(-246, 0), 256},  // one block put before, the offset moved back
      {UCPoint(-10, 0), 1, 600, UCPoint(-10, 0), 0},   // offset only
  };
  for (const MoveCase &c : cases) {
    QVPageDocument page;
    SizePage(page, 1200, 600, 400);  // offsets at 1200 too
    auto layer = Layer(page, 600, 400, 8, 1200);
    // Has to be set before the move: with 1 the offset changes but the image keeps its size, even
    // though part of the page is then uncovered.
    layer->SetOffsetOnlyMove(c.offsetOnly);
    layer->SetFrameArea(UCRect(5, 5, 50, 50));
    layer->OffsetOffset(c.move);
    EXPECT_EQ(layer->GetWidth(), c.width);
    EXPECT_EQ(layer->GetOffscreenImage()->GetWidth(), c.width);
    EXPECT_EQ(layer->GetOffset(), c.offset);
    EXPECT_EQ(layer->GetFrameArea(), UCRect(5 + c.frameShift, 5, 50 + c.frameShift, 50));
  }
}

// Without a filter even a move by 0, 0 discards the stored filter offset of 3, 4. Once a filter is
// set, the moves add up in it, starting here from the 0, 0 left by the first move.
TEST(QVBitmapLayerEdit, MovingCarriesTheFilterOffsetOnlyWithAFilter) {
  QVPageDocument page;
  SizePage(page, 1200, 600, 400);
  auto layer = Layer(page, 600, 400, 8, 1200);
  layer->SetFilterOffset(UCPoint(3, 4));
  layer->OffsetOffset(UCPoint(0, 0));
  EXPECT_EQ(layer->GetFilterOffset(), UCPoint(0, 0));
  layer->SetFilter(QVFilter::CreateFilter(QVFILTER_SPEED_LINE));
  layer->OffsetOffset(UCPoint(7, -2));
  EXPECT_EQ(layer->GetFilterOffset(), UCPoint(7, -2));
}

TEST(QVBitmapLayerEdit, OptimizeTrimsEmptyEdgeBlocksAndKeepsThePixelsInPlace) {
  QVPageDocument page;
  // 768 is three blocks each way, so trimming can remove whole blocks on all four sides of the
  // middle one.
  SizePage(page, 1200, 768, 768);
  auto layer = Layer(page, 768, 768, 8, 1200);
  UCVOffscreen *image = layer->GetOffscreenImage();
  FillBlack(image, UCRect(0, 0, 768, 768));
  {
    UCVOffscreenAutoLock lock(image, 1);
    image->ClrRect(UCRect(0, 0, 768, 768));
  }
  Put(image, 300, 310, 0xFF000000);
  // Put draws straight on the image, so the extent is stated by hand: the one pixel at 300, 310.
  layer->SetExtentOff(UCRect(300, 310, 301, 311));
  // Only the block from 256 to 512 holds ink. Cutting one block off the left and top moves the
  // pixel to 300 - 256 = 44 and 310 - 256 = 54, and the offset grows by 256 each way to keep it at
  // the same place on the page.
  layer->Optimize(1);
  EXPECT_EQ(layer->GetWidth(), 256);
  EXPECT_EQ(layer->GetHeight(), 256);
  EXPECT_EQ(layer->GetExtentOff(), UCRect(44, 54, 45, 55));
  EXPECT_EQ(layer->GetOffset(), UCPoint(256, 256));
  // The image is fetched from the layer again instead of through the earlier pointer, as Optimize
  // may have replaced it.
  EXPECT_EQ(Get(layer->GetOffscreenImage(), 44, 54) >> 24, 0xFFu);
}

TEST(QVBitmapLayerEdit, GrowingBeforeTheImageKeepsThePixelsInPlace) {
  QVPageDocument page;
  SizePage(page, 1200, 600, 400);
  auto layer = Layer(page, 300, 200, 8, 1200);
  Put(layer->GetOffscreenImage(), 10, 10, 0xFF000000);
  layer->SetExtentOff(UCRect(10, 10, 11, 11));
  UCPoint shift;
  // The left edge at -5 needs only five pixels but gets a full block of 256, while the right edge
  // grows exactly to 310: 256 + 310 = 566. The pixel at 10 moves to 266 and the offset to -256, so
  // 266 - 256 = 10 stays its place on the page.
  ASSERT_EQ(layer->AllocateRect(UCRect(-5, 0, 310, 200), &shift), 1);
  EXPECT_EQ(shift, UCPoint(-256, 0));
  EXPECT_EQ(layer->GetWidth(), 566);
  EXPECT_EQ(layer->GetOffset(), UCPoint(-256, 0));
  EXPECT_EQ(layer->GetExtentOff(), UCRect(266, 10, 267, 11));
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 266, 10), 255u);
  QVBitmapLayer bare;
  // A layer without an image has nothing to grow and returns 0; the shift pointer may be null in
  // that case.
  EXPECT_EQ(bare.AllocateRect(UCRect(0, 0, 1, 1), nullptr), 0);
}

// OffsetOptimize turns a layer with an offset into one of page size at 0, 0 by shifting the pixels
// instead: 10 + 256 = 266 across and 10 + 4 = 14 down. It returns 1 only if it did so.
TEST(QVBitmapLayerEdit, RebasingAMovedLayerOntoThePage) {
  QVPageDocument page;
  SizePage(page, 1200, 600, 400);
  auto layer = Layer(page, 300, 200, 8, 1200);
  EXPECT_EQ(layer->OffsetOptimize(), 0);  // at 0, 0 already
  layer->SetOffset(UCPoint(256, 4));
  Put(layer->GetOffscreenImage(), 10, 10, 0xFF000000);
  ASSERT_EQ(layer->OffsetOptimize(), 1);
  EXPECT_EQ(layer->GetOffset(), UCPoint(0, 0));
  EXPECT_EQ(layer->GetWidth(), 600);
  EXPECT_EQ(layer->GetHeight(), 400);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 266, 14), 255u);
  layer->SetOffset(UCPoint(3, 3));
  layer->SetFilter(QVFilter::CreateFilter(QVFILTER_FOCUS_LINE));
  EXPECT_EQ(layer->OffsetOptimize(), 0);  // a filter is drawn at the layer's offset
}

TEST(QVBitmapLayerEdit, WhiteToTransparent) {
  QVPageDocument page;
  auto layer = Layer(page, 4, 1, 32, 600);
  UCVOffscreen *image = layer->GetOffscreenImage();
  // Opaque white, almost white, mid grey, and a colour that is already fully transparent.
  const uint32_t in[] = {0xFFFFFFFF, 0xFFFFFFFE, 0xFF7F7F7F, 0x00123456};
  for (int x = 0; x < 4; ++x) Put(image, x, 0, in[x]);
  // Mode 1 clears pixels that are exactly opaque white and leaves the rest alone, including
  // 0xFFFFFFFE, which is one step away.
  layer->WhiteToTransparent(1);
  const uint32_t mode1[] = {0x00000000, 0xFFFFFFFE, 0xFF7F7F7F, 0x00123456};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(image, x, 0), mode1[x]) << x;
  // Drawn again because mode 1 has already changed the first pixel.
  for (int x = 0; x < 4; ++x) Put(image, x, 0, in[x]);
  // Mode 2 turns lightness into transparency and keeps the colour: grey 0x7F gets alpha 255 - 127
  // = 128, or 0x80. A pixel with alpha 0 comes out as 0x00FFFFFF, so its old colour is lost.
  layer->WhiteToTransparent(2);
  const uint32_t mode2[] = {0x00FFFFFF, 0x01FFFFFE, 0x807F7F7F, 0x00FFFFFF};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Get(image, x, 0), mode2[x]) << x;

  // Codes 0, 1, 2 and 3 in one byte, written raw: the undefined code 1 cannot be set otherwise.
  auto two = Layer(page, 300, 1, 2, 600);
  UCVOffscreen *codes = two->GetOffscreenImage();
  // Fetches the address anew on each call, so no pointer is kept across WhiteToTransparent; call
  // it only while a lock is held. Column 296 is a multiple of four, hence the first of the four
  // pixels in its byte, and lies in the second block.
  const auto byte = [codes]() -> unsigned char & {
    int count = 0;
    return *codes->GetSpan(296, 0, count);
  };
  {
    UCVOffscreenAutoLock lock(codes, 1);
    // 0x1B is 00 01 10 11. White, code 2, becomes 0, and the undefined 1 becomes black, 3, which
    // gives 00 11 00 11, or 0x33.
    byte() = 0x1B;
  }
  two->WhiteToTransparent(1);
  UCVOffscreenAutoLock lock(codes, 0);
  EXPECT_EQ(byte(), 0x33);
}

// At 2 bits, alpha below 90 gives 0, then gray from 165 up gives 2 and anything darker gives 3. At
// 8 bits the result is a coverage, darkness times alpha: (255 - 165) x 90 / 255 = 31.8, cut to 31,
// and for gray 164 it is 32.1, cut to 32.
TEST(QVBitmapLayerEdit, ReductionToTwoAndEightBits) {
  struct Case {
    uint32_t colour;
    unsigned two, eight;
  };
  const Case cases[] = {
      {0x59000000, 0, 89},          // alpha 89: transparent
      {0x5AA5A5A5, 2, (255 - 165) * 90 / 255},  // alpha 90, gray 165: white
      {0x5AA4A4A4, 3, (255 - 164) * 90 / 255},  // gray 164: black
      {0xFF000000, 3, 255},
  };
  // Offscreens come from CreateOffscreen and must go back through DeleteOffscreen, so that
  // function is the deleter instead of plain delete.
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> src(UCVOffscreen::CreateOffscreen(32), UCVOffscreen::DeleteOffscreen);
  src->Create(ucGetVirtualMemory(), 260, 2, 600);
  // Columns 255 to 258 put the first case at the end of one block and the other three at the start
  // of the next.
  for (int i = 0; i < 4; ++i) Put(src.get(), 255 + i, 1, cases[i].colour);
  for (int bits : {2, 8}) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> dst(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
    dst->Create(ucGetVirtualMemory(), 260, 2, 600);
    QVBitmapLayer::ReduceImageColor(dst.get(), src.get(), 0);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Native(dst.get(), 255 + i, 1), bits == 2 ? cases[i].two : cases[i].eight) << bits << " " << i;
  }
}

// Noise reduced into 2 bits follows the rule pixel by pixel: alpha and grey drawn near their thresholds,
// across a block edge, in rows that end inside a run of eight and inside a byte.
TEST(QVBitmapLayerEdit, TwoBitReductionOfNoiseFollowsTheRule) {
  using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;
  // The seed is fixed, so a failure repeats with the same pixels.
  std::mt19937 rng(31);
  // Past the block edge at 256 these leave 44, 6 and 1 pixels: 44 ends inside a run of eight, 6
  // inside a byte of four, and 1 is the shortest tail there can be.
  for (int w : {300, 262, 257}) {
    Image src(UCVOffscreen::CreateOffscreen(32), UCVOffscreen::DeleteOffscreen);
    src->Create(ucGetVirtualMemory(), w, 9, 600);
    std::vector<uint32_t> pixels(size_t(w) * 9);
    {
      UCVOffscreenAutoLock lock(src.get(), 1);
      for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t r = rng();
        // The lowest bits of r choose the kind of pixel. Half the alphas fall in 86 to 93, around
        // the limit of 90, and half the greys in 160 to 169, around 165; plain random values would
        // rarely hit either limit.
        const uint32_t a = r & 1 ? 86 + (r >> 1) % 8 : (r >> 1) & 0xFF;
        const uint32_t g = r & 2 ? 160 + (r >> 9) % 10 : (r >> 9) & 0xFF;
        // Half the pixels have three equal channels, so their grey is exactly g; the others have
        // unrelated channels and exercise the weighting.
        const uint32_t c = r & 4 ? g * 0x010101u : rng() & 0xFFFFFF;
        pixels[i] = a << 24 | c;
        src->MoveCursor(int(i) % w, int(i) / w);
        src->Set32BitColor(pixels[i]);
      }
    }
    Image dst(UCVOffscreen::CreateOffscreen(2), UCVOffscreen::DeleteOffscreen);
    dst->Create(ucGetVirtualMemory(), w, 9, 600);
    QVBitmapLayer::ReduceImageColor(dst.get(), src.get(), 0);
    for (size_t i = 0; i < pixels.size(); ++i) {
      const uint32_t c = pixels[i];
      // The weights are 1, 4 and 2 from the lowest byte up, divided by 7 and cut. The colour
      // 0x00FF00 gives 4 x 255 / 7 = 145, which counts as black although the channel is full.
      const int grey = (int(c & 0xFF) + 4 * int((c >> 8) & 0xFF) + 2 * int((c >> 16) & 0xFF)) / 7;
      // Alpha is tested first, so a pixel below 90 is 0 whatever its colour.
      const unsigned want = (c >> 24) < 90 ? 0 : grey >= 165 ? 2 : 3;
      ASSERT_EQ(Native(dst.get(), int(i) % w, int(i) / w), want)
          << w << " wide, at " << int(i) % w << "," << int(i) / w << std::hex << ": " << c;
    }
  }
}

// The merge's 16-bit working pixels into 1 and 8 bits equal the same grey and alpha reduced from 32 bits:
// noise across a block edge and a row that ends inside a byte.
TEST(QVBitmapLayerEdit, SixteenBitReductionEqualsTheThirtyTwoBitRule) {
  using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;
  auto make = [](int bits) {
    Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
    image->Create(ucGetVirtualMemory(), 300, 20, 600);
    return image;
  };
  Image grey = make(16), colour = make(32);
  std::mt19937 rng(17);
  {
    UCVOffscreenAutoLock lg(grey.get(), 1), lc(colour.get(), 1);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 300; ++x) {
        // Three quarters of the pixels take a random alpha and the rest are split between 255 and
        // 0, so both ends appear often. Both images get the same alpha and grey at each place.
        const uint32_t r = rng(), a = r & 3 ? r >> 24 : (r & 4 ? 255 : 0), v = (r >> 8) & 0xFF;
        grey->MoveCursor(x, y);
        grey->Set16BitColor(a << 24 | v * 0x010101u);
        colour->MoveCursor(x, y);
        colour->Set32BitColor(a << 24 | v * 0x010101u);
      }
  }
  for (int bits : {1, 8}) {
    Image fromGrey = make(bits), fromColour = make(bits);
    QVBitmapLayer::ReduceImageColor(fromGrey.get(), grey.get(), 0);
    QVBitmapLayer::ReduceImageColor(fromColour.get(), colour.get(), 0);
    // Counts the pixels that are not 0. Requiring between 300 and 5700 of the 6000 keeps two blank
    // or two full results from passing as equal.
    int set = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(Native(fromGrey.get(), x, y), Native(fromColour.get(), x, y)) << bits << ": " << x << ", " << y;
        set += Native(fromGrey.get(), x, y) != 0;
      }
    EXPECT_GT(set, 300);
    EXPECT_LT(set, 300 * 20 - 300);
  }
}

// RevisionImageColor takes the white out of a colour that was blended with it: the distance from
// 255 is multiplied by 255 / alpha. A full channel stays 255, and pixels with alpha 0 or 255 are
// left as they are.
TEST(QVBitmapLayerEdit, RevisionTakesPartlyCoveredPixelsOffWhite) {
  std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(32), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), 3, 1, 600);
  Put(image.get(), 0, 0, 0x80FF8080);  // alpha 128, blue 255, green and red 128
  Put(image.get(), 1, 0, 0x00808080);
  Put(image.get(), 2, 0, 0xFF808080);
  QVBitmapLayer::RevisionImageColor(image.get());
  EXPECT_EQ(Get(image.get(), 0, 0), 0x80FF0101u);  // 255 - 255 x 127 / 128 = 1.99
  EXPECT_EQ(Get(image.get(), 1, 0), 0x00808080u);
  EXPECT_EQ(Get(image.get(), 2, 0), 0xFF808080u);
}

// Every coverage and channel value at both depths, against the division it stands for.
TEST(QVBitmapLayerEdit, RevisionOfEveryCoverageAndValue) {
  // The reference in floating point, cut to a whole number. Colour 155 at alpha 200 gives 255 -
  // 255 x 100 / 200 = 127.5, so 127. A colour darker than its alpha allows would go below zero and
  // is held at 0: colour 0 at alpha 128 gives -253.
  auto expected = [](unsigned c, unsigned a) {
    if (a == 0 || a == 255) return c;
    const double v = 255.0 - 255.0 * (255.0 - c) / a;
    return unsigned(v < 0 ? 0 : v);
  };
  for (int bits : {16, 32}) {
    std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)> image(UCVOffscreen::CreateOffscreen(bits),
                                                                  UCVOffscreen::DeleteOffscreen);
    // The column is the channel value and the row the alpha, so 256 by 256 pixels hold every pair
    // once.
    image->Create(ucGetVirtualMemory(), 256, 256, 600);
    {
      UCVOffscreenAutoLock lock(image.get(), 1);
      for (int a = 0; a < 256; ++a)
        for (int c = 0; c < 256; ++c) {
          image->MoveCursor(c, a);
          // Bytes are written directly, so the layouts matter: at 32 bits alpha is the last of
          // four bytes, at 16 bits it is the first of two, with the grey after it.
          unsigned char *p = image->GetCurrentAddress();
          if (bits == 32) {
            p[0] = p[1] = p[2] = static_cast<unsigned char>(c);
            p[3] = static_cast<unsigned char>(a);
          } else {
            p[0] = static_cast<unsigned char>(a);
            p[1] = static_cast<unsigned char>(c);
          }
        }
    }
    QVBitmapLayer::RevisionImageColor(image.get());
    UCVOffscreenAutoLock lock(image.get(), 0);
    // Mismatches are counted and reported once per depth instead of in up to 65536 separate
    // failures. The alpha byte has to come through unchanged too.
    int wrong = 0;
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c) {
        image->MoveCursor(c, a);
        const unsigned char *p = image->GetCurrentAddress();
        const unsigned want = expected(unsigned(c), unsigned(a));
        wrong += bits == 32 ? (p[0] != want || p[1] != want || p[2] != want || p[3] != a) : (p[1] != want || p[0] != a);
      }
    EXPECT_EQ(wrong, 0) << bits;
  }
}

TEST(QVBitmapLayerEdit, PixelRevisionSmoothsCorners) {
  // The using-declaration makes PixelRevision public in this class, so the test can call it
  // directly.
  class Probe : public QVBitmapLayer {
   public:
    using QVBitmapLayer::PixelRevision;
  } layer;
  // Three by three neighbours in rows, with the pixel itself in the middle at index 4. The output
  // is a square whose side is the third argument.
  BYTE one[9] = {1, 1, 0, 1, 2, 0, 0, 0, 0};
  // Starts at 9, a value not in the input, so a call that wrote nothing would show. At a side of 1
  // there is no corner to round and the centre, 2, is kept even with its mask set.
  BYTE out1[1] = {9};
  BYTE mask1[1] = {1};
  layer.PixelRevision(one, out1, 1, mask1, mask1);
  EXPECT_EQ(out1[0], 2);

  // Top-left corner of colour 1 around a centre of 2.
  BYTE corner[9] = {1, 1, 0, 1, 2, 0, 0, 0, 0};
  BYTE out[4];
  // Only the top-left output pixel is masked. There the left and upper neighbours are both 1, so
  // out[0] becomes 1. At the top right and bottom left the two side neighbours differ, 1 and 0,
  // and the centre stays.
  BYTE cornerMask[4] = {1, 0, 0, 0};
  BYTE edgeMask[4] = {0, 0, 0, 0};
  layer.PixelRevision(corner, out, 2, cornerMask, edgeMask);
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 2);
  EXPECT_EQ(out[2], 2);
  EXPECT_EQ(out[3], 0);  // the bottom-right corner of 0 takes the mirrored mask
}

TEST(QVBitmapLayerEdit, CopyTurnsWhiteTransparentInTheCopyOnly) {
  QVPageDocument page;
  SizePage(page, 600, 300, 200);
  auto layer = Layer(page, 300, 200, 32, 600);
  Put(layer->GetOffscreenImage(), 5, 5, 0xFFFFFFFF);
  // The returned layer belongs to the caller, so it goes into a unique_ptr. Both images are read
  // afterwards to show that the copy has pixels of its own.
  std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, &page, 1, 0));
  ASSERT_TRUE(copy && copy->GetOffscreenImage());
  EXPECT_EQ(Get(copy->GetOffscreenImage(), 5, 5), 0u);
  EXPECT_EQ(Get(layer->GetOffscreenImage(), 5, 5), 0xFFFFFFFFu);
}

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

// The result carries DeleteOffscreen as its deleter, so callers need no clean-up.
Image NewImage(int bits, int width, int height, double resolution) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

TEST(QVBitmapLayerEdit, CopyAndClearUnderAMask) {
  QVPageDocument page;
  auto layer = Layer(page, 300, 20, 8, 600);
  UCVOffscreen *image = layer->GetOffscreenImage();
  // Black with only the alpha varying, so the 8-bit image stores the alpha itself: 200, 100 and
  // 50.
  Put(image, 5, 5, 200u << 24);
  Put(image, 6, 6, 100u << 24);
  Put(image, 270, 9, 50u << 24);
  const RECT all{0, 0, 300, 20};
  // Same resolution: the mask is moved by the offset.
  Image mask = NewImage(1, 310, 20, 600);
  for (const UCPoint &p : {UCPoint(8, 5), UCPoint(273, 9)}) Put(mask.get(), p.x, p.y, 0xFF000000);
  Image copy = NewImage(8, 300, 20, 600);
  // With an offset of 3, 0 image pixel x is tested against mask pixel x + 3: mask 8 selects 5 and
  // mask 273 selects 270. Pixel 6, 6 would need mask 9, 6, which is clear. The mask is 310 wide so
  // that it still covers the shifted columns.
  layer->CreateCopyOffscrSameDPI(mask.get(), copy.get(), all, POINT{3, 0});
  EXPECT_EQ(Native(copy.get(), 5, 5), 200u);
  EXPECT_EQ(Native(copy.get(), 6, 6), 0u);
  EXPECT_EQ(Native(copy.get(), 270, 9), 50u);

  // Half the resolution: one mask pixel selects two by two image pixels.
  Image coarse = NewImage(1, 150, 10, 300);
  // Mask pixel 3, 3 covers image pixels 6 and 7 both ways, while 5, 5 belongs to mask pixel 2, 2.
  // The rectangle given below is in mask pixels: 150 by 10.
  Put(coarse.get(), 3, 3, 0xFF000000);
  Put(image, 7, 7, 90u << 24);
  Image copy2 = NewImage(8, 300, 20, 600);
  layer->CreateCopyOffscrDiffDPI(coarse.get(), copy2.get(), RECT{0, 0, 150, 10}, POINT{0, 0});
  EXPECT_EQ(Native(copy2.get(), 6, 6), 100u);
  EXPECT_EQ(Native(copy2.get(), 7, 7), 90u);
  EXPECT_EQ(Native(copy2.get(), 5, 5), 0u);
  // The same selection now clears the layer's own image, so it runs after the copy that needed
  // those pixels.
  layer->ClearOffscrDiffDPI(coarse.get(), RECT{0, 0, 150, 10}, POINT{0, 0});
  EXPECT_EQ(Native(image, 6, 6), 0u);
  EXPECT_EQ(Native(image, 5, 5), 200u);
}

TEST(QVBitmapLayerEdit, ClearUnderAGradedMask) {
  QVPageDocument page;
  auto layer = Layer(page, 4, 1, 32, 600);
  UCVOffscreen *image = layer->GetOffscreenImage();
  for (int x = 0; x < 4; ++x) Put(image, x, 0, 0xFF336699);
  Image mask = NewImage(8, 4, 1, 600);
  // The mask acts as strength: new alpha = (255 - mask) x alpha / 255 with the colour kept. Mask 1
  // takes off a single step, 255 to 254. For the fully cleared pixel only the alpha is checked.
  const unsigned char m[] = {255, 128, 0, 1};
  for (int x = 0; x < 4; ++x) {
    UCVOffscreenAutoLock lock(mask.get(), 1);
    mask->MoveCursor(x, 0);
    mask->Set8BitColor(m[x]);
  }
  layer->ClearOffscrSameDPI(mask.get(), RECT{0, 0, 4, 1}, POINT{0, 0});
  EXPECT_EQ(Get(image, 0, 0) >> 24, 0u);
  EXPECT_EQ(Get(image, 1, 0), 0x7F336699u);  // (255 - 128) x 255 / 255
  EXPECT_EQ(Get(image, 2, 0), 0xFF336699u);
  EXPECT_EQ(Get(image, 3, 0), 0xFE336699u);
}

TEST(QVBitmapLayerEdit, CutOuterAreaKeepsOnlyTheRectangle) {
  QVPageDocument page;  // page pixels are layer pixels for a 600 dpi layer at offset 0
  auto layer = Layer(page, 300, 40, 8, 600);
  UCVOffscreen *image = layer->GetOffscreenImage();
  // One pixel inside the rectangle and three outside: one in the same block to the upper left, one
  // in the next block and one below.
  for (const UCPoint &p : {UCPoint(5, 5), UCPoint(15, 15), UCPoint(280, 15), UCPoint(15, 30)}) Put(image, p.x, p.y, 0xFF000000);
  layer->CutOuterArea(UCRect(10, 10, 20, 20));
  EXPECT_EQ(Native(image, 15, 15), 255u);
  for (const UCPoint &p : {UCPoint(5, 5), UCPoint(280, 15), UCPoint(15, 30)}) EXPECT_EQ(Native(image, p.x, p.y), 0u);
  // A block lying wholly outside the rectangle is released, not merely filled with zeros.
  EXPECT_FALSE(image->GetBlockExist(280, 15));
}

// ---- legacy layer-image files -------------------------------------------------------------------------

struct Legacy {
  // 1 is a single plane of pixels, 2 is two one-bit planes that together give a 2-bit code.
  int kind = 1;
  int32_t width = 3, height = 2, bits = 8;
  bool compressed = false;
  int32_t sizeDelta = 0;  // added to the data size the header claims
  // Cuts three bytes off the finished file while the header still claims the full size.
  bool truncate = false;
};

// Bytes per row, rounded up to a multiple of four: 3 pixels of 8 bits are 24 bits, (24 + 31) / 32
// = 1 word, 4 bytes. The product is 32-bit, so this holds only for small widths.
int32_t Stride(int32_t bits, int32_t width) { return (bits * width + 31) / 32 * 4; }

void PutData(UCArchive &ar, const std::vector<unsigned char> &data, bool compressed, int32_t sizeDelta) {
  // The size is that of the plain data even when the bytes that follow are compressed. A negative
  // delta works because the sum is cut back to 32 bits: 8 and -1 give 7.
  ar << uint32_t(data.size() + sizeDelta);
  if (compressed)
    UCZLib().Compress(ar, data.data(), static_cast<uint32_t>(data.size()));
  else
    ar.Write(data.data(), static_cast<uint32_t>(data.size()));
}

// The layout is four version words, then width, height and bits, then the data of one or two
// planes.
QVBytes LegacyFile(const Legacy &f) {
  auto ar = qvStoringArchive(4);
  // The third word is the compression flag and has to agree with how PutData writes the data.
  const int32_t version[4] = {1, 0, f.compressed ? 1 : 0, 0};
  for (int32_t v : version) *ar << v;
  *ar << f.width << f.height << f.bits;
  // A negative height goes into the header as it is but counts as no rows here, so the vectors
  // below never get a negative size.
  const int32_t stride = Stride(f.bits, f.width), rows = f.height > 0 ? f.height : 0;
  if (f.kind == 1) {
    std::vector<unsigned char> data(size_t(stride) * rows, 0);
    // Each value tells its place: row 0 holds 10, 11, 12 and row 1 holds 20, 21, 22. A swapped row
    // or a wrong stride shows at once.
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < f.width; ++c) data[size_t(r) * stride + c] = static_cast<unsigned char>(10 * (r + 1) + c);
    PutData(*ar, data, f.compressed, f.sizeDelta);
  } else {
    // Row 0: black, white, transparent; row 1 the other way round.
    std::vector<unsigned char> a(size_t(stride) * rows, 0), b(size_t(stride) * rows, 0);
    // The leftmost pixel is the highest bit and the code is a + 2 x b. In row 0, a = 100 and b =
    // 110 give 3, 2, 0; in row 1, a = 001 and b = 011 give 0, 2, 3. Two rows are needed, as
    // a[stride] is written.
    a[0] = 0x80;
    b[0] = 0xC0;
    a[stride] = 0x20;
    b[stride] = 0x60;
    // The false size applies to the first plane only; a zero word separates it from the second.
    PutData(*ar, a, f.compressed, f.sizeDelta);
    *ar << int32_t(0);
    PutData(*ar, b, f.compressed, 0);
  }
  QVBytes bytes = qvStoredBytes(*ar);
  if (f.truncate) bytes.resize(bytes.size() - 3);
  return bytes;
}

TEST(QVBitmapLayerEdit, LegacyLayerImagesReadIntoTheImage) {
  for (bool compressed : {false, true}) {
    QVPageDocument page;
    auto gray = Layer(page, 300, 300, 8, 600);
    UCLength x(256, 0, 600), y(1, 0, 600);
    // x and y place the image's top-left corner; at 600 dpi, 256 and 1 are layer pixels. The
    // archive is a temporary that lives until the call ends.
    gray->ConvertLegacyImage(*qvLoadingArchive(LegacyFile({1, 3, 2, 8, compressed})), 1, &x, &y, nullptr, nullptr);
    EXPECT_EQ(Native(gray->GetOffscreenImage(), 256, 1), 10u);
    EXPECT_EQ(Native(gray->GetOffscreenImage(), 258, 2), 22u);

    auto mono = Layer(page, 300, 300, 2, 600);
    Legacy planes{2, 3, 2, 1, compressed};
    // Null positions mean the image starts at 0, 0.
    mono->ConvertLegacyImage(*qvLoadingArchive(LegacyFile(planes)), 2, nullptr, nullptr, nullptr, nullptr);
    const unsigned expected[2][3] = {{3, 2, 0}, {0, 2, 3}};
    for (int r = 0; r < 2; ++r)
      for (int c = 0; c < 3; ++c) EXPECT_EQ(Native(mono->GetOffscreenImage(), c, r), expected[r][c]) << compressed << r << c;
  }
}

TEST(QVBitmapLayerEdit, LegacyRowsAreClippedToTheImage) {
  QVPageDocument page;
  auto layer = Layer(page, 4, 4, 8, 600);
  // At 2, 3 in a 4 by 4 layer only the first two pixels of row 0 fit. The third column and all of
  // row 1 fall outside and must be dropped without an error.
  UCLength x(2, 0, 600), y(3, 0, 600);
  layer->ConvertLegacyImage(*qvLoadingArchive(LegacyFile({1, 3, 2, 8})), 1, &x, &y, nullptr, nullptr);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 3, 3), 11u);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 2, 3), 10u);
}

TEST(QVBitmapLayerEdit, DamagedLegacyFilesAreRefusedAndDrawNothing) {
  const Legacy cases[] = {
      {1, 3, 2, 8, false, 0, true},    // truncated
      {1, 3, 2, 8, true, 0, true},     // truncated stream
      {1, 3, 2, 8, false, 1000, false},  // data larger than the file
      {1, 3, 2, 8, false, -1, false},  // data shorter than the rows
      {1, 0, 2, 8, false, 0, false},   // no width
      {1, 3, -2, 8, false, 0, false},  // negative height
      {1, 3, 2, 5, false, 0, false},   // unknown depth
      {2, 3, 2, 8, false, 0, false},   // planes are one bit deep
      {2, 3, 2, 1, false, -4, false},  // plane shorter than the rows
  };
  for (const Legacy &c : cases) {
    QVPageDocument page;
    // A new layer for each case, so the zero checked at 0, 0 cannot hide a pixel drawn by an
    // earlier file. The undamaged image would put 10 there in the one-plane cases.
    auto layer = Layer(page, 8, 8, 8, 600);
    // Each kind of damage must raise the same error code, and before the first row is drawn.
    const int error = qvErrorOf([&] {
      layer->ConvertLegacyImage(*qvLoadingArchive(LegacyFile(c)), c.kind, nullptr, nullptr, nullptr, nullptr);
    });
    EXPECT_EQ(error, 0x2001000B) << c.kind << " " << c.width << " " << c.height << " " << c.bits << " " << c.sizeDelta;
    EXPECT_EQ(Native(layer->GetOffscreenImage(), 0, 0), 0u);
  }
}

TEST(QVBitmapLayerEdit, LegacyPlanesWhoseSizeOverflowsAreRefused) {
  const struct {
    int32_t width, height, bits;
  } cases[] = {
      {1431655770, 1, 24},  // a row of 2^32 + 16 bytes: 16 in 32-bit arithmetic
      {INT32_MAX, INT32_MAX, 32},  // rows of 2^33 - 4 bytes times the height wrap 64 bits to below zero
  };
  for (const auto &c : cases) {
    // Written by hand, because Stride and LegacyFile would overflow or allocate far too much.
    // Exactly 16 bytes follow, the size the first case gives when cut to 32 bits, so a reader
    // computing in 32 bits would find nothing wrong.
    auto ar = qvStoringArchive(4);
    for (int32_t v : {1, 0, 0, 0}) *ar << v;
    *ar << c.width << c.height << c.bits << uint32_t(16);
    ar->Write("0123456789abcdef", 16);
    QVPageDocument page;
    auto layer = Layer(page, 8, 8, 8, 600);
    EXPECT_EQ(qvErrorOf([&] {
                layer->ConvertLegacyImage(*qvLoadingArchive(qvStoredBytes(*ar)), 1, nullptr, nullptr, nullptr, nullptr);
              }),
              0x2001000B)
        << c.width;
    EXPECT_EQ(Native(layer->GetOffscreenImage(), 0, 0), 0u);
  }
}

TEST(QVBitmapLayerEdit, LegacyFilesOnDisk) {
  // mkdtemp writes the folder's name over the six X's, so this must be a writable array and not a
  // pointer to a literal.
  char folder[] = "/tmp/qvlegacyXXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/layer.bin", empty = std::string(folder) + "/empty.bin";
  const QVBytes bytes = LegacyFile({1, 3, 2, 8, true});
  FILE *f = std::fopen(path.c_str(), "wb");
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
  std::fclose(std::fopen(empty.c_str(), "wb"));

  QVPageDocument page;
  auto layer = Layer(page, 8, 8, 8, 600);
  UCFilePath missing((std::string(folder) + "/none.bin").c_str()), none(empty.c_str()), file(path.c_str());
  // A file that does not exist and one of zero length both leave the layer as it was.
  layer->Convert(missing, 1, nullptr, nullptr, nullptr, nullptr);
  layer->Convert(none, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 0, 0), 0u);
  layer->Convert(file, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 1, 1), 21u);
  // The files go first, since rmdir removes only an empty folder. The checks on the layer are
  // EXPECTs, so a failed one still gets to this clean-up.
  std::remove(path.c_str());
  std::remove(empty.c_str());
  rmdir(folder);
}

// The image is one row of two bytes, 5 and 6, with no padding and a zero in the third size word.
// With 0 as the last argument it starts at half the layer's width, 8 / 2 = 4; with 1 it starts at
// 0.
TEST(QVBitmapLayerEdit, LegacyNameLayerStartsAtTheRightHalf) {
  auto ar = qvStoringArchive(4);
  for (int32_t v : {1, 0, 0, 0}) *ar << v;
  *ar << int32_t(2) << int32_t(1) << int32_t(0) << uint32_t(2);
  ar->Write("\x05\x06", 2);
  const QVBytes bytes = qvStoredBytes(*ar);
  QVPageDocument page;
  auto layer = Layer(page, 8, 2, 8, 600);
  layer->ConvertLegacyNameImage(*qvLoadingArchive(bytes), 0);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 4, 0), 5u);
  EXPECT_EQ(Native(layer->GetOffscreenImage(), 5, 0), 6u);
  auto left = Layer(page, 8, 2, 8, 600);
  left->ConvertLegacyNameImage(*qvLoadingArchive(bytes), 1);
  EXPECT_EQ(Native(left->GetOffscreenImage(), 0, 0), 5u);
}

}  // namespace

}  // namespace qvbitmaplayeredit_test
