/*
 * Draws tones into small in-memory images with QVToneDraw and checks the pixels that come back.
 * Most tests follow one path: build a target with Cleared, a tone with Halftone or by hand and a
 * request with Request, call Draw, then read the result through Byte, Bytes or Hash. Checks range
 * from single pixels and ink shares to stored hashes of whole pictures. The request holds raw
 * pointers to target, mask and distortion map, so those images have to outlive the Draw call.
 * Where a QVToneWorkData is passed, its mode afterwards tells which drawing path was taken.
 */
#include "core/tones/qvtonedraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/tones/qvtoneworkdata.h"

namespace qvtonedraw_test {

// Value-initialising the request leaves every field not set here at zero or null, so a test starts
// with no mask, no distortion, no colour override and render mode 0, and sets only what it is
// about. The zoom is in percent, and an opacity of 256 is full strength.
QVTone::_DRAWPARAM Request(UCVOffscreen *target, const tagRECT &block, double zoom = 100) {
  QVTone::_DRAWPARAM p{};
  p.target = target;
  p.blockRect = block;
  p.zoom = zoom;
  p.resolution = 600;
  p.opacity = 256;
  p.lineRevision = 1;
  p.lineRevisionDpi = 600;
  return p;
}

// At the requests' 600 dpi and 100 % the dot pitch is 600 / line pixels: 60 gives 10 and 200 gives
// 3. The zoom scales it, so 60 at 25 % has a pitch of 2.5. The pitch largely decides whether a
// test sees dots or plain gray.
QVTone Halftone(double line, int density, int angle = 45, int viewType = 1) {
  QVTone tone;
  tone.SetLine(line);
  tone.SetDensity(density);
  tone.SetScreeningAngle(angle);
  tone.SetViewType(viewType);
  return tone;
}

// The raw bytes of an image, row by row (0xEE where a block has no memory).
std::vector<unsigned char> Bytes(UCVOffscreen *image) {
  // For 1- and 2-bit images the division gives 0. Raising it to 1 makes each pixel contribute the
  // byte that holds it, so neighbours repeat the same byte.
  const int bpp = std::max(1, image->GetBitCount() / 8);
  std::vector<unsigned char> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The address belongs to the cursor position, so the cursor has to be moved before each
      // read, and both happen while the lock is held.
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      for (int i = 0; i < bpp; ++i) out.push_back(p ? p[i] : 0xEE);
    }
  return out;
}

// Reads byte i of one pixel, i being the channel on deep images. A block without memory reads as 0
// here but as 0xEE in Bytes, so a check for 0 also passes on a block that was never allocated.
unsigned char Byte(UCVOffscreen *image, int x, int y, int i = 0) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const unsigned char *p = image->GetCurrentAddress();
  return p ? p[i] : 0;
}

// Every pixel set: to the value for an 8-bit image (whose fill takes a colour), else to the colour.
QVTestImage Cleared(int bits, int w, int h, uint32_t colour = 0) {
  QVTestImage image = qvTestImage(bits, w, h, 600);
  // On 8 bits the fill colour and the stored value are opposites: filling with 255 stores 0 and
  // filling with 0 stores 255. A wanted value of 62 is therefore filled as 193. The mask fills
  // below that pass colour 0 rely on this to set pixels.
  image->RectFill(image->GetRect(), 0, bits == 8 ? 255 - colour : colour);
  return image;
}

uint64_t Hash(const std::vector<unsigned char> &bytes) {
  uint64_t h = 1469598103934665603ull;
  // Each byte is mixed in before the multiplication, so the order of bytes counts as well as their
  // values. The product wraps modulo 2^64, which is well defined for unsigned types. The stored
  // hashes below hold only for these two constants and for the row order of Bytes.
  for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(ToneDraw, TilingWrapsPlainlyAndMirrored) {
  const UCRect extent(0, 0, 100, 100);
  // Repeat 1 wraps: 250 becomes 50 and -1 becomes 99. Repeat 2 runs forward then back over a
  // period of 200: 199 gives 200 - 199 = 1, while 100 would give 100 and is held to the last
  // column, 99. Repeat 4 mirrors the wrapped position: 5 gives 99 - 5 = 94, and -1 wraps to 99 and
  // gives 0.
  struct Case {
    int in, repeat, out;
  } cases[] = {{-1, 1, 99}, {-100, 1, 0}, {250, 1, 50}, {-1, 2, 1}, {100, 2, 99},
               {101, 2, 99}, {199, 2, 1}, {200, 2, 0}, {5, 4, 94}, {-1, 4, 0}};
  for (const Case &c : cases) {
    // The point is changed in place, so each case works on its own copies. The row lies inside the
    // extent and has to come back as 5 in every mode.
    int x = c.in, y = 5;
    QVToneDraw::GetTilingPoint(x, y, extent, c.repeat);
    EXPECT_EQ(x, c.out) << c.in << " repeat " << c.repeat;
    EXPECT_EQ(y, 5);
  }
}

TEST(ToneDraw, ThePixelWriterOnEveryDepth) {
  // Each row gives the pixel's bytes before and after one write. Coverage above 255 is held to
  // 255, and coverage 0 leaves the pixel as it was. On 16 bits the first byte is alpha and the
  // second gray. On 24 and 32 bits the colour's low byte lands in the third byte, so 0x123456 is
  // stored as 12, 34, 56. At coverage 102, black over white leaves 255 - 102 = 153. In preview on
  // 32 bits the colour changes but the alpha of 40 stays.
  struct Case {
    int bits, coverage, flags;
    uint32_t colour;
    std::vector<unsigned char> before, after;
  } cases[] = {
      {8, 128, 0, 0, {0}, {128}},
      {8, 300, 0, 0, {7}, {255}},
      {8, 0, 0, 0, {7}, {7}},
      {16, 255, 0, 0x000000, {128, 200}, {255, 0}},
      // Premultiplied: the alpha stays, the gray is replaced over white.
      {16, 255, QVTONE_WRITE_PREMULTIPLIED, 0x000000, {128, 200}, {128, 127}},
      {16, 128, QVTONE_WRITE_PREVIEW, 0xFFFFFF, {0, 0}, {128, 255}},
      {24, 128, 0, 0x0000FF, {0, 0, 0}, {0, 0, 127}},
      {24, 255, 0, 0x123456, {0, 0, 0}, {0x12, 0x34, 0x56}},
      {32, 255, 0, 0x123456, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 255}},
      {32, 102, 0, 0x000000, {255, 255, 255, 255}, {153, 153, 153, 255}},
      {32, 255, QVTONE_WRITE_PREVIEW, 0x0000FF, {9, 9, 9, 40}, {0, 0, 255, 40}},
  };
  for (const Case &c : cases) {
    QVTestImage image = qvTestImage(c.bits, 4, 4, 600);
    UCVOffscreenAutoLock lock(image.get(), 1);
    image->MoveCursor(1, 1);
    std::memcpy(image->GetCurrentAddress(), c.before.data(), c.before.size());
    QVToneDraw::WritePixel(image.get(), 1, 1, c.coverage, c.colour, c.flags);
    // The cursor is placed again so that the check does not depend on where the writer left it.
    image->MoveCursor(1, 1);
    const std::vector<unsigned char> got(image->GetCurrentAddress(), image->GetCurrentAddress() + c.after.size());
    EXPECT_EQ(got, c.after) << c.bits << " bits, coverage " << c.coverage << ", flags " << c.flags;
  }
  // 2-bit: white for a white colour, else black; nothing in preview.
  QVTestImage mono = qvTestImage(2, 8, 1, 600);
  UCVOffscreenAutoLock write(mono.get(), 1);
  QVToneDraw::WritePixel(mono.get(), 1, 0, 255, 0xFFFFFF, 0);
  // Two bits cannot hold partial coverage, so even a coverage of 10 writes the full black code.
  // The green colour shows that anything tried here other than white turns black.
  QVToneDraw::WritePixel(mono.get(), 2, 0, 10, 0x00FF00, 0);
  QVToneDraw::WritePixel(mono.get(), 3, 0, 255, 0, QVTONE_WRITE_PREVIEW);
  UCVOffscreenAutoLock lock(mono.get(), 0);
  // Expected codes by column: 0 was never written, 1 got white (2), 2 got black (3), and 3 was
  // written in preview only and stays clear (0).
  const unsigned char codes[4] = {0, 2, 3, 0};
  for (int x = 0; x < 4; ++x) {
    mono->MoveCursor(x, 0);
    EXPECT_EQ(mono->Get2BitColor(), codes[x]) << x;
  }
}

TEST(ToneDraw, TheMaskDecidesWhereAndHowTheZoomMaps) {
  // A solid bilevel tone through a mask whose only set column is 806.
  QVTestImage mask = Cleared(8, 1000, 50);
  // The extent is given in full-size page pixels while the block is in target pixels. With a
  // single set column, only the target pixel whose mapped position is exactly 806 can be inked.
  mask->RectFill(UCRect(806, 0, 807, 50), 0, 0);  // colour black: value 255
  QVTone solid = Halftone(60, 100);
  for (double zoom : {12.5, 12.4}) {
    QVTestImage target = Cleared(8, 128, 8);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 128, 8}, zoom);
    p.mask = mask.get();
    p.maskExtent = tagRECT{0, 0, 1000, 50};
    p.renderMode = 2;
    // The drawer is kept in a variable here because its reduction is read after the draw. It is 8
    // for 12.5 %, where 100 / 12.5 is whole, and 0 for 12.4 %, where positions are divided by the
    // zoom instead.
    QVToneDraw draw;
    EXPECT_EQ(draw.Draw(&p, &solid, nullptr, 0, 0), 1);
    EXPECT_EQ(draw.GetReduction(), zoom == 12.5 ? 8 : 0);
    // 100 / 0.124 truncates to 806; 100 x 8 is 800.
    EXPECT_EQ(Byte(target.get(), 100, 0), zoom == 12.5 ? 0 : 255) << zoom;
    // The neighbour maps to 99 x 8 = 792 or to 99 / 0.124, which truncates to 798. Both miss
    // column 806, so the set column does not spread to a second pixel.
    EXPECT_EQ(Byte(target.get(), 99, 0), 0) << zoom;
  }
  // Without a mask the whole block is drawn; a mask extent outside the block draws nothing.
  QVTestImage target = Cleared(8, 64, 64);
  QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 32, 32});
  p.renderMode = 2;
  QVToneDraw().Draw(&p, &solid, nullptr, 0, 0);
  EXPECT_EQ(Byte(target.get(), 31, 31), 255);
  // The block's right and bottom edges are exclusive: pixel 31 is the last one drawn and pixel 32
  // keeps its cleared value.
  EXPECT_EQ(Byte(target.get(), 32, 32), 0);
  QVTestImage empty = Cleared(8, 64, 64);
  p.target = empty.get();
  p.mask = mask.get();
  p.maskExtent = tagRECT{40, 40, 60, 60};
  QVToneDraw far;
  // An extent from 40 to 60 never meets the block from 0 to 32. That still counts as handled, so
  // the result is 1 and the target equals a freshly cleared image.
  EXPECT_EQ(far.Draw(&p, &solid, nullptr, 0, 0), 1);
  EXPECT_EQ(Hash(Bytes(empty.get())), Hash(Bytes(Cleared(8, 64, 64).get())));
}

TEST(ToneDraw, AGrayRequestOnAFineScreenIsLeftToTheCaller) {
  QVTestImage target = Cleared(8, 32, 32);
  QVTone fine = Halftone(600 / 3.0, 30, 0);
  QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 32, 32});
  QVToneWorkData work;
  // The fourth argument asks for gray. At a pitch of 3 the answer is 0, which tells the caller
  // that nothing was drawn for it, and the work data show no rebuild flag afterwards. The same
  // tone without the gray request is drawn and returns 1.
  EXPECT_EQ(QVToneDraw().Draw(&p, &fine, &work, 1, 0), 0);
  EXPECT_EQ(work.IsRebuild(), 0);
  EXPECT_EQ(QVToneDraw().Draw(&p, &fine, &work, 0, 0), 1);
  QVTone coarse = Halftone(600 / 10.0, 30, 0);
  // The work data last served the fine tone, so a rebuild is requested before they are used for a
  // different one. At a pitch of 10 the gray request is accepted.
  work.SetRebuild(1);
  EXPECT_EQ(QVToneDraw().Draw(&p, &coarse, &work, 1, 0), 1);
}

TEST(ToneDraw, PreviewFillsWhiteOrBlackForAWhiteTone) {
  for (uint32_t spot : {0x000000u, 0xFFFFFFu}) {
    QVTestImage target = Cleared(32, 16, 16, 0x00808080);
    // The density is 0, yet the preview still changes the pixel from 0x80, so the fill does not
    // depend on where dots fall.
    QVTone tone = Halftone(60, 0);
    tone.SetSpotColor(spot);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 16, 16});
    p.renderMode = 1;
    QVToneDraw().Draw(&p, &tone, nullptr, 0, 0);
    // The fill contrasts with the tone: a black spot colour gives white and a white one gives
    // black. Bytes 0 and 2 are checked so that a fill reaching only one end of the colour would
    // show.
    const unsigned char expected = spot ? 0 : 255;
    EXPECT_EQ(Byte(target.get(), 5, 5, 0), expected) << spot;
    EXPECT_EQ(Byte(target.get(), 5, 5, 2), expected) << spot;
  }
}

TEST(ToneDraw, BilevelWritesAllOrNothingAndGrayLevelsShadeTheEdges) {
  QVTone half = Halftone(60, 50);
  for (int renderMode : {2, 0}) {
    QVTestImage target = Cleared(8, 64, 64);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 64, 64});
    p.renderMode = renderMode;
    QVToneDraw().Draw(&p, &half, nullptr, 0, 0);
    int full = 0, partial = 0;
    for (unsigned char v : Bytes(target.get())) full += v == 255, partial += v != 0 && v != 255;
    // Half of the 4096 pixels should be inked, within about 246. An edge pixel counts as half, so
    // the same estimate serves both the bilevel and the gray-level picture.
    EXPECT_NEAR(full + partial / 2.0, 64 * 64 / 2.0, 64 * 64 * 0.06) << renderMode;
    if (renderMode == 2)
      EXPECT_EQ(partial, 0);
    else
      EXPECT_GT(partial, 0);
  }
}

TEST(ToneDraw, AMosaicPaintsWhiteWhereNoDotFallsOnlyWithADensity) {
  for (int density : {30, 0}) {
    QVTone mosaic;
    // The tone takes over the pattern image, hence release(): the test must not keep or free it.
    mosaic.SetPatternOffscreen(Cleared(8, 20, 20, 0).release(), nullptr);  // value 0: almost white
    mosaic.SetToneType(6);
    mosaic.SetDensity(density);
    mosaic.SetLine(60);
    QVTestImage target = Cleared(32, 40, 40, 0x00808080);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 40, 40});
    QVToneDraw().Draw(&p, &mosaic, nullptr, 0, 0);
    int white = 0;
    const std::vector<unsigned char> b = Bytes(target.get());
    // The target starts gray with alpha 0, so a pixel with both its first byte and its alpha at
    // 255 was painted white by the draw and is not background left over.
    for (size_t i = 0; i < b.size(); i += 4) white += b[i] == 255 && b[i + 3] == 255;
    if (density)
      EXPECT_GT(white, 40 * 40 / 2);
    else
      EXPECT_EQ(white, 0);
  }
}

TEST(ToneDraw, AZeroDistortionMapGivesTheUndistortedScreen) {
  QVTestImage mask = Cleared(8, 300, 300);
  mask->RectFill(UCRect(0, 0, 300, 300), 0, 0);
  // The map is used as created, with no displacement set, and matches the mask and target in size.
  std::unique_ptr<QVDistortionOffscreen> map(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), 300, 300, 600));
  QVTone tone = Halftone(60, 40);
  std::vector<unsigned char> plain, distorted;
  for (int withMap : {0, 1}) {
    QVTestImage target = Cleared(8, 300, 300);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 300, 300});
    p.mask = mask.get();
    p.maskExtent = tagRECT{0, 0, 300, 300};
    // A draw with distortion needs both the map pointer and the active flag, so the two are
    // switched together. Everything else is equal in both passes, so any difference in bytes comes
    // from the distortion path.
    p.distortion = withMap ? map.get() : nullptr;
    p.distortionActive = withMap;
    QVToneDraw().Draw(&p, &tone, nullptr, 0, 0);
    (withMap ? distorted : plain) = Bytes(target.get());
  }
  EXPECT_EQ(plain, distorted);
  // A displaced patch moves the dots under it.
  {
    // The inner block ends the write lock before the map is used for drawing.
    UCVOffscreenAutoLock lock(map.get(), 1);
    for (int y = 100; y < 150; ++y)
      for (int x = 100; x < 150; ++x) {
        map->MoveCursor(x, y);
        map->SetDistortPixel(3, 2);
      }
  }
  QVTestImage moved = Cleared(8, 300, 300);
  QVTone::_DRAWPARAM p = Request(moved.get(), tagRECT{0, 0, 300, 300});
  p.mask = mask.get();
  p.maskExtent = tagRECT{0, 0, 300, 300};
  p.distortion = map.get();
  p.distortionActive = 1;
  QVToneDraw().Draw(&p, &tone, nullptr, 0, 0);
  EXPECT_NE(Bytes(moved.get()), plain);
  // Pixel (20, 20) lies well outside the patch from 100 to 149 and must match the undistorted
  // picture, which shows that the displacement acts locally.
  EXPECT_EQ(Byte(moved.get(), 20, 20), plain[20 * 300 + 20]);
}

TEST(ToneDraw, TheThresholdSupercellRepeatsEveryTwoCells) {
  QVTone image;
  QVTestImage flat = Cleared(8, 50, 50, 62);  // a density near 1000 of 4096
  image.SetPatternOffscreen(flat.release(), nullptr);
  image.SetToneType(3);
  // With the screen upright, its period runs along rows and columns, so the repeat can be tested
  // by plain offsets in x and y.
  image.SetScreeningAngle(0);
  image.SetLine(60);  // pitch 10
  QVTestImage target = Cleared(8, 80, 80);
  QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 80, 80});
  QVToneWorkData work;
  QVToneDraw().Draw(&p, &image, &work, 0, 0);
  // The offsets tested below follow from this mode and size: two cells of pitch 10 repeat every 20
  // pixels. With other values they would mean nothing, so the test stops here.
  ASSERT_EQ(work.GetMode(), 12);
  ASSERT_EQ(work.GetSupercellSize(), 2);
  const std::vector<unsigned char> b = Bytes(target.get());
  bool differsByOneCell = false;
  // Comparing stops at 60 because each pixel is compared with the one 20 further on, and 59 + 20 =
  // 79 is the last column and row.
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) {
      ASSERT_EQ(b[size_t(y * 80 + x)], b[size_t(y * 80 + x + 20)]) << x << "," << y;
      ASSERT_EQ(b[size_t(y * 80 + x)], b[size_t((y + 20) * 80 + x)]) << x << "," << y;
      // At least one pixel must differ from the one a single cell away. Otherwise the period would
      // be 10, and the check at 20 would pass without showing a supercell.
      differsByOneCell |= b[size_t(y * 80 + x)] != b[size_t(y * 80 + x + 10)];
    }
  EXPECT_TRUE(differsByOneCell);
  // A tone origin moves the undistorted screen with it.
  QVTestImage shifted = Cleared(8, 80, 80);
  p.target = shifted.get();
  p.toneOrigin = tagPOINTD{3, 0};
  // The same work data are used again with no rebuild requested, so the new origin has to take
  // effect all the same: what stood at x now stands at x + 3.
  QVToneDraw().Draw(&p, &image, &work, 0, 0);
  const std::vector<unsigned char> s = Bytes(shifted.get());
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 60; ++x) ASSERT_EQ(s[size_t(y * 80 + x + 3)], b[size_t(y * 80 + x)]) << x << "," << y;
}

// Fixed pictures of a 60 L, 30 % round-dot screen on an 8-bit target: at 100 % (pitch 9.9, 45 degrees,
// gray levels) and at 25 % with the fine view (pitch 2.8).
TEST(ToneDraw, GoldenRoundDotScreens) {
  struct Case {
    double zoom;
    int viewType;
    uint64_t hash;
  } cases[] = {{100, 1, 13289747648686333209ull}, {25, 3, 1996457277136679811ull}};
  for (const Case &c : cases) {
    QVTestImage target = Cleared(8, 64, 64);
    QVTone tone = Halftone(60, 30, 45, c.viewType);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 64, 64}, c.zoom);
    QVToneWorkData work;
    QVToneDraw().Draw(&p, &tone, &work, 0, 0);
    EXPECT_EQ(work.GetMode(), 9) << c.zoom;
    const std::vector<unsigned char> b = Bytes(target.get());
    long ink = 0;
    for (unsigned char v : b) ink += v;
    // The mean ink says whether the density is still right, and the hash below pins every pixel.
    // If only the hash fails, the dots have changed shape or place but not their overall weight.
    EXPECT_NEAR(ink / (255.0 * b.size()), 0.30, 0.03) << c.zoom;
    EXPECT_EQ(Hash(b), c.hash) << c.zoom;
  }
}

// Linear gradations too fine for dots shade each pixel by its column: repeated and not, the tone's
// origin between pixels and inside the block (positions either side of it round towards it), upright
// and turned; over a 1-bit mask with a gap and without one.
TEST(ToneDraw, GoldenLinearGradationsInPlainGray) {
  struct Case {
    int repeatType, angle;
    bool masked;
    uint64_t hash;
  } cases[] = {{1, 0, false, 14170022716037330019ull},
               {3, 0, false, 1522621741481091967ull},
               {1, 0, true, 16268964280885572443ull},
               {1, 30, false, 15760771416814881066ull}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeatType << " angle " << c.angle << " masked " << c.masked);
    QVTone tone = Halftone(60, 0, 0, 1);
    tone.SetToneType(QVTone::TONE_GRADATION);
    tone.SetRepeatSize(0.1);
    tone.SetRepeatType(c.repeatType);
    tone.SetDefaultViewAngle(c.angle);
    // Each point pairs a position from 0 to 255 with a level, so the tone rises from 10 to 220 at
    // the middle and falls back to 40. The two slopes differ, so a reversed gradation gives
    // another picture.
    const tagPOINT points[3] = {{0, 10}, {128, 220}, {255, 40}};
    tone.SetCtrlPoint(points, 3);
    QVTestImage mask = Cleared(1, 384, 24, 0xFF000000u);
    // At 25 % each target pixel stands for four mask pixels, so the gap from 40 to 60 covers
    // target columns 10 to 14.
    mask->RectFill(UCRect(40, 0, 60, 24), 0, 0);
    QVTestImage target = Cleared(8, 96, 6);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 96, 6}, 25);
    p.toneOrigin = tagPOINTD{37.25, -2.5};
    p.rotationCenter = tagPOINTD{20, 3};
    if (c.masked) {
      p.mask = mask.get();
      p.maskExtent = tagRECT{0, 0, 384, 24};
    }
    QVToneWorkData work;
    EXPECT_EQ(QVToneDraw().Draw(&p, &tone, &work, 0, 0), 1);
    // A hash is only worth comparing if the plain gray path was taken, so the mode is checked
    // first.
    ASSERT_EQ(work.GetMode(), QVToneWorkData::MODE_GRAY);
    EXPECT_EQ(Hash(Bytes(target.get())), c.hash);
  }
}

// Linear gradations screened in dots at full size: each dot pixel's density against its threshold, repeated
// and not, the origin between pixels, upright and turned.
TEST(ToneDraw, GoldenLinearGradationDots) {
  struct Case {
    int repeatType, angle;
    uint64_t hash;
  } cases[] = {{1, 0, 1883461774901014691ull}, {3, 0, 13806135846308672432ull}, {1, 30, 12072004164879830049ull}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "repeat " << c.repeatType << " angle " << c.angle);
    QVTone tone = Halftone(60, 0, 45, 1);
    tone.SetToneType(QVTone::TONE_GRADATION);
    tone.SetRepeatSize(0.3);
    tone.SetRepeatType(c.repeatType);
    tone.SetDefaultViewAngle(c.angle);
    const tagPOINT points[3] = {{0, 10}, {128, 220}, {255, 40}};
    tone.SetCtrlPoint(points, 3);
    QVTestImage target = Cleared(8, 160, 24);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 160, 24}, 100);
    p.toneOrigin = tagPOINTD{37.25, -2.5};
    p.rotationCenter = tagPOINTD{20, 3};
    QVToneWorkData work;
    QVToneDraw().Draw(&p, &tone, &work, 0, 0);
    ASSERT_EQ(work.GetMode(), QVToneWorkData::MODE_THRESHOLD);
    const std::vector<unsigned char> b = Bytes(target.get());
    // Counts pixels with any ink, partly covered ones included. Of 3840 pixels, more than 192 and
    // fewer than 3648 must have some, which rules out a nearly blank or nearly solid picture
    // before the exact hash is compared.
    const long ink = std::count_if(b.begin(), b.end(), [](unsigned char v) { return v != 0; });
    EXPECT_GT(ink, long(b.size()) / 20);
    EXPECT_LT(ink, long(b.size()) * 19 / 20);
    EXPECT_EQ(Hash(b), c.hash);
  }
}

// A mask of 8 bits whose rows are: 0 empty, 1 full, 2 only its left half set.
QVTestImage RowMask(int w) {
  QVTestImage mask = Cleared(8, w, 3);
  mask->RectFill(UCRect(0, 1, w, 2), 0, 0);
  // For a width of 16 the set part ends at column 8, so 7 is the last column inside and 8 the
  // first outside.
  mask->RectFill(UCRect(0, 2, w / 2, 3), 0, 0);
  return mask;
}

TEST(ToneDraw, ContinuousGrayCoversByDensity) {
  for (int opacity : {256, 255}) {
    QVTestImage mask = RowMask(16);
    QVTestImage target = Cleared(8, 16, 3);
    QVTone fine = Halftone(200, 50, 0);  // a pitch of 3: too fine for dots
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 16, 3});
    p.mask = mask.get();
    p.maskExtent = tagRECT{0, 0, 16, 3};
    p.opacity = opacity;
    QVToneWorkData work;
    EXPECT_EQ(QVToneDraw().Draw(&p, &fine, &work, 0, 0), 1);
    ASSERT_EQ(work.GetMode(), QVToneWorkData::MODE_GRAY);
    // The integer steps matter: at 256 the share removed is 256 x 128 / 255 = 128, leaving 128,
    // while at 255 it is also 128, leaving 127. The two opacities thus differ by one level and
    // show that 256 is not treated as 255.
    const int c = opacity - opacity * 128 / 255;
    EXPECT_EQ(Byte(target.get(), 3, 0), 0) << "an empty mask row";
    EXPECT_EQ(Byte(target.get(), 3, 1), c);
    EXPECT_EQ(Byte(target.get(), 15, 1), c);
    EXPECT_EQ(Byte(target.get(), 7, 2), c);
    EXPECT_EQ(Byte(target.get(), 8, 2), 0) << "outside the mask";
  }
}

// Plain gray and upright gradations on a 32-bit target go through the row writer: each pixel as the pixel
// writer leaves it at the coverage an 8-bit target takes, plain and premultiplied (where part-covered
// pixels take the writer's own path), over every step and tail of a row.
TEST(ToneDraw, GrayRowsOn32BitsWriteAsThePixelWriter) {
  // A width of 45 is five runs of eight and a tail of five, so both the run and the single-pixel
  // ends of the row writer are used.
  constexpr int kW = 45, kH = 4;
  QVTone gradation = Halftone(60, 0, 0, 1);
  gradation.SetToneType(QVTone::TONE_GRADATION);
  gradation.SetRepeatSize(0.1);
  const tagPOINT points[3] = {{0, 10}, {128, 220}, {255, 40}};
  gradation.SetCtrlPoint(points, 3);
  const struct {
    QVTone tone;
    double zoom;
  } tones[] = {{Halftone(200, 50, 0), 100}, {gradation, 25}};
  for (const auto &t : tones)
    for (const int flags : {0, int(QVTONE_WRITE_PREMULTIPLIED)})
      for (const int opacity : {256, 200}) {
        SCOPED_TRACE(testing::Message() << "type " << t.tone.GetToneType() << " flags " << flags << " opacity " << opacity);
        // RowMask's rows at the page's size, in one bit (read a row at a time), and a fourth row set but for
        // a gap of one pixel.
        const int k = int(100 / t.zoom);
        QVTestImage mask = Cleared(1, kW * k, kH * k);
        mask->RectFill(UCRect(0, k, kW * k, 2 * k), 0, 0xFF000000u);
        mask->RectFill(UCRect(0, 2 * k, kW * k / 2, 3 * k), 0, 0xFF000000u);
        mask->RectFill(UCRect(0, 3 * k, kW * k, 4 * k), 0, 0xFF000000u);
        mask->RectFill(UCRect(20 * k, 3 * k, 21 * k, 4 * k), 0, 0);
        const auto draw = [&](UCVOffscreen *target) {
          // Draw takes a tone it may change, and the table is const, so each call works on a copy.
          // That also keeps one draw from affecting the next.
          QVTone tone = t.tone;
          QVTone::_DRAWPARAM p = Request(target, tagRECT{0, 0, kW, kH}, t.zoom);
          p.mask = mask.get();
          p.maskExtent = tagRECT{0, 0, kW * k, kH * k};
          p.opacity = opacity;
          p.premultiplied = flags != 0;
          p.colorOverride = 1;
          p.color = 0x3366CC;
          p.toneOrigin = tagPOINTD{7.25, -2.5};
          QVToneWorkData work;
          EXPECT_EQ(QVToneDraw().Draw(&p, &tone, &work, 0, 0), 1);
          EXPECT_EQ(work.GetMode(), QVToneWorkData::MODE_GRAY);
        };
        // An 8-bit target that starts at 0 ends up holding the coverage itself. Those values are
        // fed to the pixel writer below to build the expected 32-bit picture.
        QVTestImage coverage = Cleared(8, kW, kH);
        draw(coverage.get());
        QVTestImage target = qvTestImage(32, kW, kH, 600), want = qvTestImage(32, kW, kH, 600);
        for (UCVOffscreen *image : {target.get(), want.get()}) {
          // Both images restart the generator from the same seed and draw numbers in the same
          // order, so they begin with identical pixels. The later comparison depends on that.
          std::mt19937 rng(7);
          UCVOffscreenAutoLock lock(image, 1);
          for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
              image->MoveCursor(x, y);
              uint32_t v = rng();
              // Mostly clear or opaque, so that premultiplied runs of eight occur beside part-covered pixels.
              if (rng() % 8) v = (v & 0xFFFFFFu) | (rng() % 2 ? 0xFF000000u : 0u);
              std::memcpy(image->GetCurrentAddress(), &v, 4);
            }
        }
        draw(target.get());
        long varied = 0;
        for (int y = 0; y < kH; ++y)
          for (int x = 0; x < kW; ++x) {
            const int c = Byte(coverage.get(), x, y);
            // Counts changes of coverage between neighbours in a row. A gradation must show more
            // than ten, or the two pictures could agree over flat runs without testing the varying
            // coverage.
            varied += x > 0 && c != Byte(coverage.get(), x - 1, y);
            UCVOffscreenAutoLock lock(want.get(), 1);
            QVToneDraw::WritePixel(want.get(), x, y, c, 0x3366CC, flags);
          }
        EXPECT_EQ(Bytes(target.get()), Bytes(want.get()));
        if (t.tone.GetToneType() == QVTone::TONE_GRADATION) {
          EXPECT_GT(varied, 10);
        }
      }
}

TEST(ToneDraw, SandDrawsItsShareOfTheMask) {
  QVTestImage mask = RowMask(64);
  auto drawn = [&](int density, int viewType, int renderMode, std::vector<unsigned char> *bytes = nullptr,
                   int angle = 0) {
    QVTone sand = Halftone(60, density, angle, viewType);
    sand.SetScreeningType(QVTone::SCREENING_NOISE);
    sand.SetNoiseDw(0);
    QVTestImage target = Cleared(8, 64, 3);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 64, 3});
    p.mask = mask.get();
    p.maskExtent = tagRECT{0, 0, 64, 3};
    p.renderMode = renderMode;
    QVToneDraw().Draw(&p, &sand, nullptr, 0, 0);
    if (bytes) *bytes = Bytes(target.get());
    int n = 0;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 64; ++x) {
        // Repeats the shape of RowMask: all of row 1 and the left half of row 2, which makes 64 +
        // 32 = 96 pixels. Every call checks that nothing is drawn outside it, whatever the density
        // or angle.
        const bool inside = y == 1 || (y == 2 && x < 32);
        if (!inside) {
          EXPECT_EQ(Byte(target.get(), x, y), 0) << x << "," << y;
        }
        n += Byte(target.get(), x, y) != 0;
      }
    return n;
  };
  EXPECT_EQ(drawn(0, 1, 0), 0);
  EXPECT_EQ(drawn(100, 1, 0), 96);
  // The expected share is 48 of 96 pixels. The limits are wide because the grain is irregular and
  // the area small.
  const int half = drawn(50, 1, 0);
  EXPECT_GT(half, 20);
  EXPECT_LT(half, 76);
  // Shown as gray levels the grain shades; a bilevel request still writes all or nothing.
  std::vector<unsigned char> gray, bilevel;
  drawn(50, 2, 0, &gray);
  drawn(50, 2, 2, &bilevel);
  EXPECT_TRUE(std::any_of(gray.begin(), gray.end(), [](unsigned char v) { return v != 0 && v != 255; }));
  EXPECT_TRUE(std::all_of(bilevel.begin(), bilevel.end(), [](unsigned char v) { return v == 0 || v == 255; }));
  // The grain turns within a quarter turn: a quarter more is the same grain.
  std::vector<unsigned char> at0, at30, at120;
  drawn(50, 1, 0, &at0, 0);
  drawn(50, 1, 0, &at30, 30);
  drawn(50, 1, 0, &at120, 120);
  EXPECT_NE(at0, at30);
  EXPECT_EQ(at30, at120);
}

// A 1-bit pattern of alternating columns with an opaque mask but for column 3.
QVTone StripedPattern() {
  QVTestImage image = Cleared(1, 16, 16, 0);
  QVTestImage mask = Cleared(1, 16, 16, 0);
  {
    // Both locks end with this block, before the images are handed over to the tone.
    UCVOffscreenAutoLock a(image.get(), 1), b(mask.get(), 1);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        image->MoveCursor(x, y);
        // Even columns are ink and odd ones paper. In the mask, a transmitting pixel hides the
        // pattern, so column 3 is neither ink nor paper.
        image->Set1BitColor(x % 2 == 0 ? UCVOffscreen::cbNotTransmit1Bit : UCVOffscreen::cbTransmit1Bit);
        mask->MoveCursor(x, y);
        mask->Set1BitColor(x == 3 ? UCVOffscreen::cbTransmit1Bit : UCVOffscreen::cbNotTransmit1Bit);
      }
  }
  QVTone tone;
  tone.SetPatternOffscreen(image.release(), mask.release());
  tone.SetImageResolution(100);
  return tone;
}

TEST(ToneDraw, PatternsSupersampleWhenReducedByHalf) {
  QVTone tone = StripedPattern();
  // The passes draw without the cache, then with it for the first time, then with it again on the
  // same tone. All three must give the same pixels.
  for (int cache : {0, 1, 1}) {
    QVTestImage target = Cleared(24, 8, 8, 0x00FFFFFF);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 8, 8}, 50);
    p.resolution = 100;
    EXPECT_EQ(QVToneDraw().Draw(&p, &tone, nullptr, 0, cache), 1);
    // Two ink and two paper samples: half gray. Pixel 1 covers columns 2 and 3, whose mask hides 3: two
    // ink samples of four cover it by half.
    EXPECT_EQ(Byte(target.get(), 0, 0), 127) << cache;
    EXPECT_EQ(Byte(target.get(), 2, 5), 127) << cache;
    // The one level between 127 and 128 tells two cases apart: pixel 0 is the mean of ink and
    // paper, while pixel 1 is ink laid at half coverage over the white target.
    EXPECT_EQ(Byte(target.get(), 1, 0), 128) << cache;
  }
  EXPECT_NE(tone.GetPatternCache(), nullptr);
  // At 60 % a target pixel takes one sample: ink or paper.
  QVTestImage target = Cleared(24, 8, 8, 0x00FFFFFF);
  QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 8, 8}, 60);
  QVToneDraw().Draw(&p, &tone, nullptr, 0, 0);
  for (int x = 0; x < 8; ++x) EXPECT_TRUE(Byte(target.get(), x, 4) == 0 || Byte(target.get(), x, 4) == 255) << x;
}

// A 2-bit pattern of ink, paper and clear columns in turn, reduced by half: the cached samples of the next
// draw are those the first one computed.
TEST(ToneDraw, AReducedTwoBitPatternDrawsTheSameFromItsCache) {
  QVTestImage image = qvTestImage(2, 24, 24, 600);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    const unsigned char codes[3] = {UCVOffscreen::cbBlack2Bit, UCVOffscreen::cbWhite2Bit, UCVOffscreen::cbTransmit2Bit};
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        image->MoveCursor(x, y);
        // Columns come in pairs of one code, so at 50 % each target pixel covers a single kind:
        // ink, paper and clear in turn. Clear pixels keep the gray background.
        image->Set2BitColor(codes[(x / 2) % 3]);
      }
  }
  QVTone tone;
  tone.SetPatternOffscreen(image.release(), nullptr);
  tone.SetImageResolution(100);
  std::vector<unsigned char> drawn[3];
  for (int pass = 0; pass < 3; ++pass) {
    QVTestImage target = Cleared(24, 12, 12, 0x00808080);
    QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 12, 12}, 50);
    p.resolution = 100;
    ASSERT_EQ(QVToneDraw().Draw(&p, &tone, nullptr, 0, pass == 0 ? 0 : 1), 1);
    drawn[pass] = Bytes(target.get());
  }
  ASSERT_NE(tone.GetPatternCache(), nullptr);
  // Equal pictures would prove little if nothing had been drawn, so the first one must contain
  // ink.
  EXPECT_TRUE(std::any_of(drawn[0].begin(), drawn[0].end(), [](unsigned char v) { return v == 0; })) << "no ink";
  EXPECT_EQ(drawn[1], drawn[0]) << "the first draw through the cache";
  EXPECT_EQ(drawn[2], drawn[0]) << "the next draw through the cache";
}

TEST(ToneDraw, AHiddenPatternPixelLeavesTheTarget) {
  QVTone tone = StripedPattern();
  QVTestImage target = Cleared(24, 16, 4, 0x00808080);
  QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 16, 4});
  EXPECT_EQ(QVToneDraw().Draw(&p, &tone, nullptr, 0, 0), 1);
  EXPECT_EQ(Byte(target.get(), 3, 2), 0x80);
  EXPECT_EQ(Byte(target.get(), 2, 2), 0x00);
  // Paper is painted white rather than left out: pixel 5 changes from 0x80 to 0xFF, while the
  // hidden pixel 3 keeps the background.
  EXPECT_EQ(Byte(target.get(), 5, 2), 0xFF);
  // Magnified drawing samples each pixel by itself: at 200 % pixels 5 and 6 round to the hidden column.
  QVTestImage big = Cleared(24, 16, 4, 0x00808080);
  QVTone::_DRAWPARAM q = Request(big.get(), tagRECT{0, 0, 16, 4}, 200);
  QVToneDraw().Draw(&q, &tone, nullptr, 0, 0);
  EXPECT_EQ(Byte(big.get(), 5, 1), 0x80);
  EXPECT_EQ(Byte(big.get(), 6, 1), 0x80);
  // Pixel 7 maps to 3.5, which rounds up to column 4, and pixel 4 maps to column 2. Both are ink,
  // so the hidden column is exactly two pixels wide at this zoom.
  EXPECT_EQ(Byte(big.get(), 7, 1), 0x00);
  EXPECT_EQ(Byte(big.get(), 4, 1), 0x00);
  // A pattern tone without its images draws nothing.
  QVTone none;
  none.SetToneType(QVTone::TONE_PATTERN);
  QVTestImage untouched = Cleared(24, 8, 8, 0x00808080);
  QVTone::_DRAWPARAM r = Request(untouched.get(), tagRECT{0, 0, 8, 8});
  EXPECT_EQ(QVToneDraw().Draw(&r, &none, nullptr, 0, 0), 1);
  EXPECT_EQ(Byte(untouched.get(), 4, 4), 0x80);
}

TEST(ToneDraw, ACircleStretchedBeyondAnyNumberDrawsWithinItsTable) {
  // The tone reader refuses NaN; a finite stretch can still overflow the squared factor.
  const double inf = std::numeric_limits<double>::infinity();
  // Squaring 1e300 would give 1e600, beyond the largest double of about 1.8e308, so it becomes
  // infinity for either sign. Infinity and NaN are also passed in directly.
  for (double flatness : {1e300, -1e300, inf, std::nan("")})
    for (int repeat : {1, 3}) {
      SCOPED_TRACE(testing::Message() << flatness << " repeat " << repeat);
      QVTone circle = Halftone(60, 50);
      circle.SetToneType(QVTone::TONE_GRADATION);
      circle.SetGradationType(2);
      circle.SetRepeatType(repeat);
      circle.SetCircleFlatness(flatness);
      QVTestImage target = Cleared(8, 24, 24);
      QVTone::_DRAWPARAM p = Request(target.get(), tagRECT{0, 0, 24, 24});
      // The centre sits in the middle of the block, so pixels lie on both sides of it in each
      // direction. Only the return value is checked, since no particular picture is expected for
      // such factors.
      p.toneOrigin = tagPOINTD{12, 12};
      EXPECT_EQ(QVToneDraw().Draw(&p, &circle, nullptr, 0, 0), 1);
    }
}

}  // namespace qvtonedraw_test
