/*
 * Checks how CTransform carries raster images, bitmap and vector layers, and selection masks
 * through moves, rotations, mirrors, scaling and perspective. Most raster tests fill a source
 * image, shape a frame, turn its corners into a render request and compare the destination with a
 * second way of getting the same pixels: a reference resampling, a pixel-by-pixel loop, an
 * immediate render or a stored hash. The layer and selection tests go through a test page, and
 * check positions after converting between page and layer coordinates, because layers and masks
 * may grow. All images depend on the shared virtual memory set up before the first test, and the
 * sliced renders on fake clocks kept in globals.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/testimage.h"
#include "app/view/selectarea.h"
#include "app/view/transform.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/tones/qvdistortionoffscreen.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/vector/qvvec4transform.h"

namespace transformrender_test {

namespace {

// The images need the virtual memory, so it is created before any test body runs. The IsCreated
// check leaves a memory alone that something else in the same test program has already set up.
class ImageMemory : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// Registration happens during static initialisation, so no main function has to know about it.
// GoogleTest takes ownership of the object and deletes it; it must not be deleted here. SetUp runs
// later, inside RUN_ALL_TESTS, so no image may be created by another static initialiser.
const auto *const kMemory = ::testing::AddGlobalTestEnvironment(new ImageMemory);

using Image = TestImage;
constexpr auto &NewImage = NewTestImage;
constexpr auto &Get = TestImageGet;
constexpr auto &Put = TestImagePut;

// A pattern with every value different along both axes, opaque for 32 bits.
void FillPattern(UCVOffscreen *image) {
  // Images are locked with 1 where pixels are written and with 0 where they are just read.
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // 8-bit values run from 1 to 251 and are never 0, so a 0 in a destination means that nothing
      // was drawn there. Pixel (0, 0) is 1, (1, 0) is 8 and (0, 1) is 14. In 32 bits the three
      // colour bytes follow x, y and x + y, so a shift along either axis shows up.
      const uint32_t v = image->GetBitCount() == 8 ? uint32_t((x * 7 + y * 13) % 251 + 1)
                                                   : 0xFF000000u | uint32_t((x * 5) & 255) | uint32_t((y * 3) & 255) << 8 |
                                                         uint32_t(((x + y) * 2) & 255) << 16;
      // Copies the low bytes of v, one for 8 bits and four for 32, which relies on a little-endian
      // machine.
      std::memcpy(image->GetCurrentAddress(), &v, size_t(image->GetBitCount() / 8));
    }
}

// The result depends on the start value, on the row-by-row order and on taking the low byte first.
// Changing any of these invalidates the golden values in the rotation test, even when the rendered
// pixels are the same.
uint64_t Hash(UCVOffscreen *image) {
  uint64_t h = 1469598103934665603ull;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      const uint32_t v = Get(image, x, y);
      for (int k = 0; k < 4; ++k) h = (h ^ ((v >> (8 * k)) & 255)) * 1099511628211ull;
    }
  return h;
}

// The size comes from a alone, so b must be at least as large. Pixels of b beyond that size are
// not compared.
int CountDiff(UCVOffscreen *a, UCVOffscreen *b) {
  int n = 0;
  for (int y = 0; y < a->GetHeight(); ++y)
    for (int x = 0; x < a->GetWidth(); ++x) n += Get(a, x, y) != Get(b, x, y);
  return n;
}

// A transform over a 300 x 300 frame with no page behind it.
struct Frame {
  CTransform t{nullptr};
  explicit Frame(const UCRect &r = UCRect(0, 0, 300, 300)) { t.SetFrameFromRect(r); }
  void Render(UCVOffscreen *src, UCVOffscreen *dst, int aa, int merge, int32_t *block = nullptr,
              int32_t *pass = nullptr, UCRect *changed = nullptr) {
    TRANSFORM_RENDER_REQUEST r = Request(src, dst, aa, merge);
    // A block index of -1 is also what the sliced render ends on. Passing it in here gives the
    // whole image in one call, with nothing to resume. The local lives as long as the RenderRaster
    // call, which is all the pointer in the request needs.
    int32_t immediate = -1;
    r.blockIndex = block ? block : &immediate;
    r.passFlag = pass;
    r.changed = changed;
    t.RenderRaster(r);
  }
  // The request borrows both images and copies the corners, so the frame may change afterwards
  // without altering it. blockIndex, passFlag and changed keep their defaults unless Render sets
  // them.
  TRANSFORM_RENDER_REQUEST Request(UCVOffscreen *src, UCVOffscreen *dst, int aa, int merge) {
    TRANSFORM_RENDER_REQUEST r;
    r.source = src;
    r.destination = dst;
    for (int i = 0; i < 4; ++i) {
      r.dstCorners[i] = t.GetCorners()[i];
      r.srcCorners[i] = t.GetBeginCorners()[i];
    }
    // The solver is set up from the destination corners to the source corners, since rendering
    // asks for each destination pixel where it comes from. The casts rely on UCPointD and
    // tagPOINTD having the same layout.
    qvInitResolveTransform(&r.solver, reinterpret_cast<const tagPOINTD *>(r.dstCorners),
                           reinterpret_cast<const tagPOINTD *>(r.srcCorners));
    // The solver's right and bottom are the last column and row, while the request's are
    // exclusive, hence the + 1.
    r.left = r.solver.left, r.top = r.solver.top, r.right = r.solver.right + 1, r.bottom = r.solver.bottom + 1;
    const UCRect b = t.GetBeginRect();
    r.srcLeft = b.left, r.srcTop = b.top, r.srcRight = b.right, r.srcBottom = b.bottom;
    r.antiAlias = aa;
    r.merge = merge;
    return r;
  }
};

// The source holds 10 + 10x + 50y, so row 0 reads 10, 20, 30, 40 and column 0 ends at 160. Each
// expected value can thus be traced to its pixels: at (1.5, 1.5) the four neighbours 70, 80, 120
// and 130 average to 100.
TEST(TransformSample, EdgesFractionsAndMergeRules) {
  Image src8 = NewImage(8, 4, 4), dst8 = NewImage(8, 4, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) Put(src8.get(), x, y, uint32_t(10 + 10 * x + 50 * y));
  const struct {
    const char *name;
    double x, y;
    int aa, merge, before;
    uint32_t expect;
  } cases[] = {
      {"left edge and beyond", -3.0, 0.0, 1, 0, 0, 10},
      {"right edge and beyond", 7.5, 0.0, 1, 0, 0, 40},
      {"bottom edge takes the edge row", 0.0, 3.2, 1, 0, 0, 160},
      {"half takes the lower pixel", 1.5, 0.0, 0, 0, 0, 20},
      {"0.50001 past the pixel takes the next", 1.50001, 0.0, 0, 0, 0, 30},
      {"0.50001 on an 8-bit merge too", 2.50001, 0.0, 0, 1, 0, 40},
      {"bilinear between two", 1.5, 0.0, 1, 0, 0, 25},
      {"bilinear over four", 1.5, 1.5, 1, 0, 0, 100},
      {"8-bit merge exact", 1.0, 0.0, 1, 1, 100, 255 - int((255.0 - 100) * (255 - 20) / 255 + 0.00001)},
      {"8-bit merge nearest", 1.0, 0.0, 0, 1, 100, 255 - (155 * 235) / 255},
      {"8-bit merge over 255 stays", 1.0, 0.0, 0, 1, 255, 255},
      {"8-bit merge over 0 takes the value", 1.0, 0.0, 0, 1, 0, 20},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share destination pixel (0, 0), so it is reset for each one; otherwise a merge
    // would start from the previous case's result.
    Put(dst8.get(), 0, 0, uint32_t(c.before));
    {
      UCVOffscreenAutoLock a(src8.get(), 0), b(dst8.get(), 1);
      EXPECT_EQ(CTransform::SamplePixel(src8.get(), dst8.get(), c.x, c.y, 0, 0, 0, 0, 4, 4, c.aa, c.merge, 1, 0), 1);
    }
    EXPECT_EQ(Get(dst8.get(), 0, 0), c.expect);
  }
}

TEST(TransformSample, ThirtyTwoBitsTransparencyAndMerge) {
  Image src = NewImage(32, 4, 4), dst = NewImage(32, 4, 4);
  // Four transparent neighbours, one of them coloured: transparent white.
  Put(src.get(), 1, 1, 0x00123456u);
  Put(src.get(), 2, 2, 0xFF0000FFu);
  {
    UCVOffscreenAutoLock a(src.get(), 0), b(dst.get(), 1);
    // The neighbours are (0, 0), (1, 0), (0, 1) and (1, 1), all with alpha 0. The colour 0x123456
    // under the last one must not leak into the result.
    CTransform::SamplePixel(src.get(), dst.get(), 0.5, 0.5, 0, 0, 0, 0, 4, 4, 1, 0, 1, 0);
    // Half in from an opaque pixel: half the alpha, the colour of the one opaque neighbour.
    CTransform::SamplePixel(src.get(), dst.get(), 1.5, 1.5, 1, 0, 0, 0, 4, 4, 1, 0, 1, 0);
  }
  EXPECT_EQ(Get(dst.get(), 0, 0), 0x00FFFFFFu);
  // At (1.5, 1.5) each of the four neighbours weighs a quarter and just one is opaque: 255 / 4 =
  // 63.75, cut to 63 = 0x3F. The colour is not darkened by the transparent neighbours, because
  // they contribute no colour.
  EXPECT_EQ(Get(dst.get(), 1, 0), 0x3F0000FFu);
  // Merge: a transparent result leaves the destination; an opaque one covers it.
  Put(dst.get(), 2, 0, 0xFF00FF00u);
  {
    UCVOffscreenAutoLock a(src.get(), 0), b(dst.get(), 1);
    // The return value tells whether anything was written: 0 here, because the source pixel at (0,
    // 0) is transparent and merging is on.
    EXPECT_EQ(CTransform::SamplePixel(src.get(), dst.get(), 0, 0, 2, 0, 0, 0, 4, 4, 0, 1, 1, 0), 0);
  }
  EXPECT_EQ(Get(dst.get(), 2, 0), 0xFF00FF00u);
  {
    UCVOffscreenAutoLock a(src.get(), 0), b(dst.get(), 1);
    CTransform::SamplePixel(src.get(), dst.get(), 2, 2, 2, 0, 0, 0, 4, 4, 0, 1, 1, 0);
  }
  EXPECT_EQ(Get(dst.get(), 2, 0), 0xFF0000FFu);
}

TEST(TransformSample, OneAndTwoBitsAreAlwaysNearestAndDistortionAdds) {
  for (int bits : {1, 2}) {
    Image src = NewImage(bits, 4, 1), dst = NewImage(bits, 4, 1);
    {
      UCVOffscreenAutoLock a(src.get(), 1);
      src->MoveCursor(2, 0);
      bits == 1 ? src->Set1BitColor(1) : src->Set2BitColor(3);
    }
    UCVOffscreenAutoLock a(src.get(), 0), b(dst.get(), 1);
    // Antialiasing is requested but must be ignored, since these depths cannot hold a blend.
    // Position 1.6 rounds to the set pixel 2; 1.5 is exactly half and falls to the clear pixel 1.
    CTransform::SamplePixel(src.get(), dst.get(), 1.6, 0, 0, 0, 0, 0, 4, 1, 1, 0, 1, 0);
    CTransform::SamplePixel(src.get(), dst.get(), 1.5, 0, 1, 0, 0, 0, 4, 1, 1, 0, 1, 0);
    dst->MoveCursor(0, 0);
    EXPECT_EQ(bits == 1 ? dst->Get1BitColor() : dst->Get2BitColor(), bits == 1 ? 1 : 3) << bits;
    dst->MoveCursor(1, 0);
    EXPECT_EQ(bits == 1 ? dst->Get1BitColor() : dst->Get2BitColor(), 0) << bits;
  }
  Image from(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), 2, 1, 600));
  Image to(QVDistortionOffscreen::CreateMap(ucGetVirtualMemory(), 2, 1, 600));
  {
    UCVOffscreenAutoLock a(from.get(), 1), b(to.get(), 1);
    from->MoveCursor(0, 0);
    static_cast<QVDistortionOffscreen *>(from.get())->SetDistortPixelRangeCheck(30000, -5);
    to->MoveCursor(0, 0);
    static_cast<QVDistortionOffscreen *>(to.get())->SetDistortPixelRangeCheck(10000, 7);
    to->MoveCursor(1, 0);
    static_cast<QVDistortionOffscreen *>(to.get())->SetDistortPixelRangeCheck(4, 4);
    // The last argument switches to adding displacement pairs. 30000 + 10000 = 40000 exceeds the
    // 16-bit range and is held at 32767, while -5 + 7 = 2 is stored as it is.
    CTransform::SamplePixel(from.get(), to.get(), 0, 0, 0, 0, 0, 0, 2, 1, 1, 1, 1, 1);
    // A zero pair writes nothing.
    EXPECT_EQ(CTransform::SamplePixel(from.get(), to.get(), 1, 0, 1, 0, 0, 0, 2, 1, 1, 1, 1, 1), 0);
    int16_t dx, dy;
    to->MoveCursor(0, 0);
    static_cast<QVDistortionOffscreen *>(to.get())->GetDistortPixel(dx, dy);
    EXPECT_EQ(dx, 32767);
    EXPECT_EQ(dy, 2);
    to->MoveCursor(1, 0);
    static_cast<QVDistortionOffscreen *>(to.get())->GetDistortPixel(dx, dy);
    EXPECT_EQ(dx, 4);
  }
}

// Antialiasing is on, yet a whole-pixel move has no fractions to blend, so the source values must
// arrive unchanged, whether or not the selection is declared rectangular. The 300-pixel frame
// moved by (37, 61) ends at 337 and 361, inside the 400-pixel destination.
TEST(TransformRender, PureTranslationCopiesTheBytes) {
  for (int bits : {8, 32}) {
    for (int fast : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << bits << " bits, fast " << fast);
      Image src = NewImage(bits, 300, 300), dst = NewImage(bits, 400, 400);
      FillPattern(src.get());
      Frame f;
      f.t.SetSelectionRectangular(fast);
      f.t.MoveBy(37, 61);
      f.Render(src.get(), dst.get(), 1, 0);
      int mismatches = 0;
      for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 300; x += 3) mismatches += Get(dst.get(), x + 37, y + 61) != Get(src.get(), x, y);
      EXPECT_EQ(mismatches, 0);
      // One column left of the moved frame nothing may be drawn. In 32 bits the shift keeps the
      // alpha alone, because a transparent pixel may still carry colour.
      EXPECT_EQ(Get(dst.get(), 36, 100) >> (bits == 32 ? 24 : 0), 0u);
    }
  }
}

TEST(TransformRender, FastReductionEqualsTheStoreResampling) {
  // Below half the size the upright frame is resampled by area; at half it is sampled like any frame.
  for (int percent : {40, 25}) {
    SCOPED_TRACE(percent);
    Image src = NewImage(32, 300, 300), dst = NewImage(32, 300, 300), ref = NewImage(32, 300, 300);
    FillPattern(src.get());
    Frame f;
    f.t.SetSelectionRectangular(1);
    f.t.SetCentreMode(3);
    // The arguments are changes in percent, so 40 percent is passed as -60. The centre mode is set
    // beforehand; with it the reduced frame is expected to keep its corner at (0, 0), where the
    // reference image is drawn.
    f.t.ScaleByPercent(1, 1, percent - 100, percent - 100, 2);
    f.Render(src.get(), dst.get(), 1, 0);
    // 300 * percent / 100, so 120 pixels for 40 percent and 75 for 25. Pixel (side - 1, side - 1)
    // is the last one drawn and (side, side) the first one left clear.
    const int side = 3 * percent;
    ref->ChangeResolution2(0, 0, side, side, src.get(), 0, 0, 300, 300, UCVOffscreen::CHANGE_RESOLUTION_AREA, 0);
    EXPECT_EQ(CountDiff(dst.get(), ref.get()), 0);
    EXPECT_NE(Get(dst.get(), side - 1, side - 1), 0u);
    EXPECT_EQ(Get(dst.get(), side, side) >> 24, 0u);
  }
}

// The destination pixel's source under the exact inverse of a rotation about (150, 150).
uint32_t RotatedReference(UCVOffscreen *src, int x, int y, double degrees) {
  const double a = -degrees * M_PI / 180, c = std::cos(a), s = std::sin(a);
  const double dx = x - 150, dy = y - 150;
  const double sx = c * dx - s * dy + 150, sy = s * dx + c * dy + 150;
  // The marker for "outside the source" cannot collide with a pattern pixel: 8-bit values stop at
  // 251, and the third byte of a 32-bit value is always even, so never 0xFF. Stopping at 299 also
  // keeps the ix + 1 and iy + 1 below inside the image.
  if (sx < 0 || sy < 0 || sx > 299 || sy > 299) return 0xFFFFFFFFu;
  // Adding 0.00001 keeps a position such as 149.999999 from being cut to 149. The 0.50001
  // threshold follows the nearest rule checked in TransformSample: 10.5 stays at 10, 10.7 goes to
  // 11.
  const int ix = int(sx + 0.00001), iy = int(sy + 0.00001);
  return Get(src, (sx - ix > 0.50001) ? ix + 1 : ix, (sy - iy > 0.50001) ? iy + 1 : iy);
}

// A hash tells that some pixel changed but not whether the picture makes sense, so each kind of
// transform gets a geometric check before its hash is compared. Kind 0 is a rotation, 1 a mirror
// and 2 a perspective drag.
TEST(TransformRender, RotationMirrorAndPerspectiveGoldens) {
  struct Case {
    const char *name;
    int bits, aa, kind;
    uint64_t golden;
  };
  const Case cases[] = {
      {"30 degrees nearest 8", 8, 0, 0, 0x56079f43f539c364ull},
      {"30 degrees bilinear 8", 8, 1, 0, 0xbbb5355c9322727cull},
      {"30 degrees nearest 32", 32, 0, 0, 0x9ca2aa0e96d3fd22ull},
      {"30 degrees bilinear 32", 32, 1, 0, 0x2267a75538b2e7dbull},
      {"mirrored", 32, 0, 1, 0xc99077f434310f6bull},
      {"perspective trapezoid", 8, 1, 2, 0xa163b8a19d84707bull},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Image src = NewImage(c.bits, 300, 300), dst = NewImage(c.bits, 300, 300);
    FillPattern(src.get());
    Frame f;
    if (c.kind == 0) {
      f.t.RotateBy(30);
    } else if (c.kind == 1) {
      f.t.FlipHorizontal();
    } else {
      f.t.DragPerspective(UCPoint(60, -10), 3);
    }
    f.Render(src.get(), dst.get(), c.aa, 0);
    // Bilinear results are blends and cannot be matched against a single source pixel, so the
    // exact inverse serves the nearest cases alone.
    if (c.kind == 0 && !c.aa) {
      // Against the exact inverse rotation: rounding at pixel centres may differ on a few pixels.
      int agree = 0, total = 0;
      for (int y = 0; y < 300; y += 5)
        for (int x = 0; x < 300; x += 5) {
          const uint32_t want = RotatedReference(src.get(), x, y, 30);
          if (want == 0xFFFFFFFFu) continue;
          ++total;
          agree += Get(dst.get(), x, y) == want;
        }
      // Guards against a comparison that passes because nearly every point was skipped. The grid
      // has 60 * 60 = 3600 points, and those whose source falls outside the frame are not counted.
      EXPECT_GT(total, 1000);
      EXPECT_GE(agree * 100, total * 97);
    }
    if (c.kind == 1) {
      // A mirror of the whole frame about its centre.
      for (int y = 0; y < 300; y += 11)
        for (int x = 0; x < 300; x += 13) ASSERT_EQ(Get(dst.get(), x, y), Get(src.get(), 299 - x, y)) << x << "," << y;
    }
    if (c.kind == 2) {
      // The top edge shrinks symmetrically: its corners leave nothing drawn, its middle the source's.
      EXPECT_EQ(Get(dst.get(), 10, 0), 0u);
      EXPECT_EQ(Get(dst.get(), 289, 0), 0u);
      EXPECT_NE(Get(dst.get(), 150, 150), 0u);
    }
    EXPECT_EQ(Hash(dst.get()), c.golden);
  }
}

// Every pixel sampled on its own through the cursors, row after row: what the block-wise render must
// reproduce value for value.
void RenderPixelByPixel(const TRANSFORM_RENDER_REQUEST &r) {
  UCVOffscreen *src = r.source, *dst = r.destination;
  const UCRect area = UCRect(r.left, r.top, r.right, r.bottom) & dst->GetRect();
  std::vector<int> spanL, spanR;
  // The spans are indexed from area.top, not from the top of the destination. They are computed
  // for the clipped area, so a frame partly off the destination never yields a coordinate outside
  // it.
  CTransform::RowSpans(r, area, spanL, spanR);
  // The request is const and the solver is passed on by non-const pointer, so the loop works on a
  // copy.
  _RESOLVETRANSFORMINFO solver = r.solver;
  _PERSINFO pers{};
  tagPOINTD q[4];
  for (int i = 0; i < 4; ++i) q[i] = tagPOINTD{r.dstCorners[i].x, r.dstCorners[i].y};
  qvInitPersInfo(&pers, q, r.perspective);
  const UCRect srcRect(r.srcLeft, r.srcTop, r.srcRight, r.srcBottom);
  // Widened by 0.00001 on each side, so that a pixel lying exactly on the source's edge is not
  // dropped because of rounding.
  const tagRECTD bounds{srcRect.left - 0.00001, srcRect.top - 0.00001, srcRect.right + 0.00001,
                        srcRect.bottom + 0.00001};
  // Corners 1 to 2 form the bottom edge and corners 0 to 1 the left edge of an unturned frame. A
  // bottom edge that runs right to left, or a left edge that runs upward, means that axis is
  // mirrored.
  const bool mirrorX = r.dstCorners[2].x - r.dstCorners[1].x <= 0, mirrorY = r.dstCorners[1].y - r.dstCorners[0].y <= 0;
  UCVOffscreenAutoLock dl(dst, 1), sl(src, 0);
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = spanL[size_t(y - area.top)]; x < spanR[size_t(y - area.top)]; ++x) {
      double sx, sy;
      if (!qvResolveTransformEquation3(&solver, solver.projective ? nullptr : &pers, x, y, &sx, &sy, &srcRect, &bounds))
        continue;
      // On a mirrored axis the solver lands on the far edge of the source pixel: destination
      // column 0 of a 300-pixel mirror maps to 300, while the pixel to read is 299.
      if (mirrorX) sx -= 1;
      if (mirrorY) sy -= 1;
      CTransform::SamplePixel(src, dst, sx - r.srcOffset.x, sy - r.srcOffset.y, x, y, 0, 0, src->GetWidth(),
                              src->GetHeight(), r.antiAlias, r.merge, 1, 0);
    }
}

// Pixels that differ, read under one lock; a missing block reads 0.
int CountDiffAnyDepth(UCVOffscreen *a, UCVOffscreen *b) {
  UCVOffscreenAutoLock la(a, 0), lb(b, 0);
  auto value = [](UCVOffscreen *image, int x, int y) {
    image->MoveCursor(x, y);
    const unsigned char *p = image->GetCurrentAddress();
    uint32_t v = 0;
    // A 1-bit pixel has no bytes of its own: the bit count divided by 8 would be 0 and nothing
    // would be copied.
    if (p && image->GetBitCount() == 1) v = image->Get1BitColor();
    else if (p) std::memcpy(&v, p, size_t(image->GetBitCount() / 8));
    return v;
  };
  int n = 0;
  for (int y = 0; y < a->GetHeight(); ++y)
    for (int x = 0; x < a->GetWidth(); ++x) n += value(a, x, y) != value(b, x, y);
  return n;
}

// Runs three depths, six placements, antialiasing on and off, and merging on and off: 72 pairs of
// renders. With blocks of 256 pixels, source and destinations each span two by two blocks, and
// every pair starts from new destinations.
TEST(TransformRender, BlockWiseRenderEqualsPixelByPixelSampling) {
  // The source is 300 x 280, so blocks end past its right and bottom edges; its block (1, 0) holds no
  // storage and its top-left corner is clear.
  struct Placement {
    const char *name;
    void (*apply)(CTransform &);
  };
  const Placement placements[] = {
      {"turned", [](CTransform &t) { t.RotateBy(33); }},
      {"turned half off the destination", [](CTransform &t) { t.RotateBy(-75), t.MoveBy(-130, 160); }},
      {"enlarged and turned", [](CTransform &t) { t.SetScaleAndAngle(170, 130, 12); }},
      {"perspective", [](CTransform &t) { t.DragPerspective(UCPoint(70, -15), 3); }},
      {"not convex",
       [](CTransform &t) {
         const UCPointD c[4] = {{0, 0}, {-10, 290}, {90, 85}, {320, 15}};
         t.SetCorners(c);
       }},
      {"mirrored both ways", [](CTransform &t) { t.FlipHorizontal(), t.FlipVertical(), t.RotateBy(5); }},
  };
  for (int bits : {1, 8, 32}) {
    Image src = NewImage(bits, 300, 280);
    {
      UCVOffscreenAutoLock lock(src.get(), 1);
      for (int y = 0; y < 280; ++y)
        for (int x = 0; x < 300; ++x) {
          // Pixels that are skipped are never touched by the cursor, which is what leaves block
          // (1, 0) without storage. Writing zeros there instead would allocate it and lose that
          // case.
          if ((x >= 256 && y < 256) || x + y < 40) continue;
          src->MoveCursor(x, y);
          // Every fifth column clear in 32 bits, under colour.
          const uint32_t h = uint32_t(x * 7 + y * 3) * 2654435761u;
          // Where x is no multiple of 5 the alpha is at least 0x40. In the other columns the alpha
          // is 0 but the colour remains, so a blend that lets hidden colour through would be seen.
          const uint32_t v = x % 5 ? h | 0x40000000u : h & 0x00FFFFFFu;
          if (bits == 1)
            src->Set1BitColor((x ^ y) & 1);
          else
            std::memcpy(src->GetCurrentAddress(), &v, size_t(bits / 8));
        }
    }
    for (const Placement &pl : placements)
      for (int aa : {0, 1})
        for (int merge : {0, 1}) {
          SCOPED_TRACE(::testing::Message() << pl.name << ", " << bits << " bits, aa " << aa << ", merge " << merge);
          Image fast = NewImage(bits, 420, 400), slow = NewImage(bits, 420, 400);
          // Something to merge over in one destination block only; the others start without storage.
          for (UCVOffscreen *d : {fast.get(), slow.get()}) {
            UCVOffscreenAutoLock lock(d, 1);
            for (int y = 150; y < 190; ++y)
              for (int x = 150; x < 230; ++x) {
                d->MoveCursor(x, y);
                // Shifting by x & 7 gives alphas from 0x80 down to 0x01, so the merge meets
                // half-transparent as well as almost clear pixels.
                const uint32_t v = 0x80402010u >> (x & 7);
                if (bits == 1)
                  d->Set1BitColor(x & 1);
                else
                  std::memcpy(d->GetCurrentAddress(), &v, size_t(bits / 8));
              }
          }
          Frame f(UCRect(0, 0, 300, 280));
          pl.apply(f.t);
          TRANSFORM_RENDER_REQUEST r = f.Request(src.get(), fast.get(), aa, merge);
          f.t.RenderRaster(r);
          // Both renders use the same request apart from the destination, so they cannot differ in
          // corners, solver or options.
          r.destination = slow.get();
          RenderPixelByPixel(r);
          EXPECT_EQ(CountDiffAnyDepth(fast.get(), slow.get()), 0);
          for (int by = 0; by < 2; ++by)
            for (int bx = 0; bx < 2; ++bx)
              EXPECT_EQ(fast->GetBlockExist(bx * 256, by * 256), slow->GetBlockExist(bx * 256, by * 256)) << bx << by;
        }
  }
}

TEST(TransformRender, SpansStayInsideTheQuadrilateral) {
  Frame f;
  f.t.RotateBy(30);
  TRANSFORM_RENDER_REQUEST r;
  for (int i = 0; i < 4; ++i) r.dstCorners[i] = f.t.GetCorners()[i];
  const UCPointD *c = f.t.GetCorners();
  double minX = c[0].x, minY = c[0].y, maxX = c[0].x, maxY = c[0].y;
  for (int i = 1; i < 4; ++i)
    minX = std::min(minX, c[i].x), minY = std::min(minY, c[i].y), maxX = std::max(maxX, c[i].x), maxY = std::max(maxY, c[i].y);
  // Cutting towards zero still covers every whole pixel: the turned frame reaches from about -54.9
  // to 354.9, which gives -54 up to, but not including, 355.
  const UCRect area(int(minX), int(minY), int(maxX) + 1, int(maxY) + 1);
  std::vector<int> left, right;
  CTransform::RowSpans(r, area, left, right);
  // Signed distance of p from each edge, positive inside (the frame runs counter-clockwise on screen).
  auto inside = [&](double x, double y, double margin) {
    for (int e = 0; e < 4; ++e) {
      const UCPointD &a = c[e], &b = c[(e + 1) & 3];
      const double ex = b.x - a.x, ey = b.y - a.y, len = std::hypot(ex, ey);
      if ((ex * (y - a.y) - ey * (x - a.x)) / len > margin) return false;
    }
    return true;
  };
  int visited = 0, wholeRows = 0;
  for (int j = 0; j < area.Height(); ++j) {
    const int y = area.top + j;
    // A row that meets the frame at a vertex only is left to the solver.
    if (left[size_t(j)] == area.left && right[size_t(j)] == area.right) {
      ++wholeRows;
      continue;
    }
    for (int x = area.left; x < area.right; ++x) {
      const bool inSpan = x >= left[size_t(j)] && x < right[size_t(j)];
      if (inSpan) {
        ++visited;
        EXPECT_TRUE(inside(x, y, 1.0)) << x << "," << y;
      } else {
        EXPECT_FALSE(inside(x, y, -1.0)) << x << "," << y;
      }
    }
  }
  // At most the rows at the topmost and bottommost vertex may fall back to the full width; more
  // would mean that the spans save no work.
  EXPECT_LE(wholeRows, 2);
  // A rotation keeps the area, so about 300 * 300 = 90000 pixels should be visited. The tolerance
  // allows for rounding along the 1200 pixels of outline.
  EXPECT_NEAR(visited, 90000, 1500);
}

uint32_t g_now = 0;
// Time moves on with each read and not with the real clock, so where a slice ends is the same on
// every run. The counter is global because the clock is handed over as a plain function; the test
// resets it for each zoom.
uint32_t TestClock() { return g_now += 40; }

TEST(TransformRender, CoarsePassesAndSlicesEndInTheImmediateImage) {
  TestPage page(600, 600);
  for (int zoom : {512, 1024, 2048}) {
    SCOPED_TRACE(zoom);
    page.view.SetScaleValue(zoom);
    Image src = NewImage(32, 600, 600), once = NewImage(32, 600, 600), sliced = NewImage(32, 600, 600);
    FillPattern(src.get());
    CTransform t(&page.view);
    t.SetFrameFromRect(UCRect(0, 0, 600, 600));
    g_now = 0;
    t.SetClock(TestClock);
    t.RotateBy(20);
    t.SetAntiAlias(1);
    Frame immediate(UCRect(0, 0, 600, 600));
    immediate.t.RotateBy(20);
    // The reference uses the same antialiasing and merging as the sliced request below; otherwise
    // the final comparison would mean nothing.
    immediate.Render(src.get(), once.get(), 1, 1);

    TRANSFORM_RENDER_REQUEST r;
    r.source = src.get();
    r.destination = sliced.get();
    for (int i = 0; i < 4; ++i) r.dstCorners[i] = t.GetCorners()[i], r.srcCorners[i] = t.GetBeginCorners()[i];
    qvInitResolveTransform(&r.solver, reinterpret_cast<const tagPOINTD *>(r.dstCorners),
                           reinterpret_cast<const tagPOINTD *>(r.srcCorners));
    r.left = r.solver.left, r.top = r.solver.top, r.right = r.solver.right + 1, r.bottom = r.solver.bottom + 1;
    r.srcRight = r.srcBottom = 600;
    r.antiAlias = 1;
    r.merge = 1;
    // Starts at block 0 with the coarse pass requested. RenderRaster updates both variables
    // through the pointers, and passing the same request again is what continues the work.
    int32_t block = 0, pass = 1;
    r.blockIndex = &block;
    r.passFlag = &pass;
    int calls = 0, sawCoarse = 0;
    std::vector<int32_t> resumes;
    // The limit of 100 calls turns a render that never finishes into a failed check instead of a
    // hang.
    while (block != -1 && calls < 100) {
      t.RenderRaster(r);
      ++calls;
      sawCoarse |= pass;
      if (block != -1) resumes.push_back(block);
    }
    EXPECT_EQ(block, -1);
    // The clock runs 40 ms a read: a call renders two blocks, stops before the third and the next call
    // goes on from there.
    ASSERT_GE(resumes.size(), 3u);
    EXPECT_EQ(resumes[0], 2);
    EXPECT_EQ(resumes[1], 4);
    EXPECT_EQ(resumes[2], 6);
    EXPECT_GT(calls, 2);
    EXPECT_TRUE(sawCoarse);
    // A coarse pixel that the later passes fail to replace would show up here.
    EXPECT_EQ(CountDiff(sliced.get(), once.get()), 0);
  }
}

TEST(TransformRender, TransformLayerGrowsInsteadOfClipping) {
  TestPage page(300, 300);
  QVLayer *layer = page.Add(QVKIND_BITMAP, -1, 0, 8);
  ASSERT_NE(layer->GetOffscreenImage(), nullptr);
  FillPattern(layer->GetOffscreenImage());
  // The transform reads from this copy while it writes into the layer, so the source pixels stay
  // intact during the move.
  std::unique_ptr<QVLayer> source(layer->CopyLayer(1, page.page, 0, 0));
  CTransform t(&page.view);
  t.SetFrameFromRect(UCRect(0, 0, 300, 300));
  t.SetSelectionRectangular(1);
  t.MoveBy(200, 0);
  UCPoint offset(0, 0);
  ASSERT_EQ(t.TransformLayer(layer, source.get(), nullptr, nullptr, 0, &offset), 1);
  EXPECT_GE(layer->GetWidth(), 500);
  // The far right column of the source is there, past the old edge.
  const UCPoint at = layer->PageToLayer(UCPoint(499, 10));
  EXPECT_EQ(Get(layer->GetOffscreenImage(), at.x, at.y), Get(source->GetOffscreenImage(), 299, 10));
}

TEST(TransformRender, RestoreLayerFromCopy) {
  TestPage page(300, 300);
  for (int keep : {0, 1}) {
    for (int sameSize : {1, 0}) {
      SCOPED_TRACE(::testing::Message() << "keep " << keep << " same " << sameSize);
      QVLayer *layer = page.Add(QVKIND_BITMAP, -1, 0, 8);
      FillPattern(layer->GetOffscreenImage());
      std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, page.page, 0, 0));
      auto *bitmap = dynamic_cast<QVBitmapLayer *>(layer);
      ASSERT_NE(bitmap, nullptr);
      // Extending to the left gives the layer another width and origin than the copy, so equal
      // layer coordinates no longer mean the same place on the page.
      if (!sameSize) bitmap->ExtensionOffscr(UCRect(-10, 0, 300, 300), UCPoint(0, 0));
      // Clears the area around the pixel checked below, so its value can come back from the copy
      // alone: (5 * 7 + 5 * 13) % 251 + 1 = 101.
      layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 50, 50), 0, 0);
      CTransform t(&page.view);
      t.RestoreLayerFromCopy(copy.get(), layer, keep);
      // The copy's pixel (5, 5) lands where it was on the page.
      const UCPoint page55 = copy->LayerToPage(UCPoint(5, 5));
      const UCPoint at = layer->PageToLayer(page55);
      EXPECT_EQ(Get(layer->GetOffscreenImage(), at.x, at.y), Get(copy->GetOffscreenImage(), 5, 5));
    }
  }
}

}  // namespace

namespace {

// A horizontal stroke through layer row y from x0 to x1.
QVVStroke *Line(QVVectorV4Layer &layer, int x0, int x1, int y) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  // Stroke coordinates count 16 units per pixel, and the 8 puts a point in the pixel's centre:
  // column 40 becomes 648 and column 160 becomes 2568.
  const UCPoint a(x0 * 16 + 8, y * 16 + 8), b(x1 * 16 + 8, y * 16 + 8);
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, 0xFF000000, nullptr);
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  // The bounds are brought up to date once the tail is set, and before the stroke is entered in
  // the search.
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

TEST(TransformRender, PerspectiveFrameMovesVectorStrokes) {
  TestPage page(300, 300);
  auto *layer = dynamic_cast<QVVectorV4Layer *>(page.Add(QVKIND_VECTOR_V4, -1, 0, 2));
  ASSERT_NE(layer, nullptr);
  Line(*layer, 40, 160, 30);
  std::unique_ptr<QVLayer> source(layer->CopyLayer(1, page.page, 0, 0));
  auto *from = dynamic_cast<QVVectorV4Layer *>(source.get());
  ASSERT_NE(from, nullptr);
  CTransform t(&page.view);
  t.SetFrameFromRect(UCRect(0, 0, 200, 200));
  t.DragPerspective(UCPoint(40, -5), 3);
  RECT extent{0, 0, 0, 0};
  EXPECT_EQ(t.TransformLayer(layer, source.get(), nullptr, &extent, 0, nullptr), 0);
  ASSERT_EQ(layer->GetDataBase()->GetStroke().GetCount(), 1);
  const UCPoint tail = layer->GetDataBase()->GetStroke().GetHead()->GetTailPoint();
  // The top edge shrinks toward its middle: the stroke's right end moves left, by the solver's own map.
  UCPointD src[4], dst[4], p(160 * 16 + 8, 30 * 16 + 8);
  for (int i = 0; i < 4; ++i) {
    src[i] = UCPointD(t.GetBeginCorners()[i].x * 16, t.GetBeginCorners()[i].y * 16);
    dst[i] = UCPointD(t.GetCorners()[i].x * 16, t.GetCorners()[i].y * 16);
  }
  QVVec4Transform().TransformPoints(&p, 1, src, dst);
  EXPECT_LT(tail.x, 160 * 16 + 8);
  EXPECT_NEAR(tail.x, p.x, 1.0);
  EXPECT_NEAR(tail.y, p.y, 1.0);
  EXPECT_GT(extent.right, extent.left);
  // The copy's strokes come back as they were.
  t.RestoreLayerFromCopy(source.get(), layer, 0);
  ASSERT_EQ(layer->GetDataBase()->GetStroke().GetCount(), 1);
  EXPECT_EQ(layer->GetDataBase()->GetStroke().GetHead()->GetTailPoint(), from->GetDataBase()->GetStroke().GetHead()->GetTailPoint());
}

}  // namespace

namespace {

int MaskBit(QVLayer *mask, int x, int y) {
  UCVOffscreen *image = mask->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  // A block without storage has no address and counts as not selected.
  return image->GetCurrentAddress() ? image->Get1BitColor() : 0;
}

// The members are built in the order of declaration: page has to come first because area and t are
// taken from it. The mask layers must exist before SelectRect. EXPECT is used here because
// GoogleTest's ASSERT macros return from the function and cannot be used in a constructor.
struct SelectionFrame {
  TestPage page{300, 300};
  CSelectArea *area = page.handler->GetSelectArea();
  CTransform t{&page.view};
  explicit SelectionFrame(const UCRect &r) {
    EXPECT_TRUE(area->CreateMaskLayers(1));
    area->SelectRect(&page.view, r, SELECT_NEW, 0, 0);
    t.SetFrameFromRect(r);
  }
};

// The selection 50..150 by 50..120 moved by (30, 20) becomes 80..180 by 70..140 with exclusive
// ends, so (179, 139) is the last selected pixel and column 180 is already outside.
TEST(TransformSelection, UprightFrameFillsTheRectangle) {
  SelectionFrame f(UCRect(50, 50, 150, 120));
  f.t.MoveBy(30, 20);
  f.t.TransformSelection();
  QVLayer *mask1 = f.area->GetLayer(1);
  EXPECT_EQ(MaskBit(mask1, 80, 70), 1);
  EXPECT_EQ(MaskBit(mask1, 179, 139), 1);
  EXPECT_EQ(MaskBit(mask1, 180, 139), 0);
  EXPECT_EQ(MaskBit(mask1, 79, 100), 0);
  UCRect bounds;
  f.area->GetRect(bounds, 1);
  EXPECT_EQ(bounds, UCRect(80, 70, 180, 140));
}

// Turned by 45 degrees about (150, 150), the square reaches 70.7 pixels along each axis. Its tip
// is near y = 79.3, so (150, 84) is inside; (102, 102) is 48 + 48 = 96 away when both axes are
// added, and so outside.
TEST(TransformSelection, TurnedFrameSolvesEveryPixel) {
  SelectionFrame f(UCRect(100, 100, 200, 200));
  f.t.RotateBy(45);
  f.t.TransformSelection();
  QVLayer *mask1 = f.area->GetLayer(1);
  EXPECT_EQ(MaskBit(mask1, 150, 150), 1);
  // The old corner lies outside the turned square; the tip of the diamond inside.
  EXPECT_EQ(MaskBit(mask1, 102, 102), 0);
  EXPECT_EQ(MaskBit(mask1, 150, 84), 1);
}

// The frame moves from 20..60 to -30..10, past the left edge of the page. Mask 1 receives the
// carried selection, while mask 0 keeps the original one, so both must grow alike to stay aligned.
TEST(TransformSelection, MasksGrowWhenTheFrameLeavesThem) {
  SelectionFrame f(UCRect(20, 20, 60, 60));
  f.t.MoveBy(-50, 0);
  f.t.TransformSelection();
  QVLayer *mask0 = f.area->GetLayer(0), *mask1 = f.area->GetLayer(1);
  ASSERT_GT(mask0->GetWidth(), 300);
  EXPECT_EQ(mask1->GetWidth(), mask0->GetWidth());
  // Page x -30 is inside the grown masks now, and mask 0's bounds moved with its pixels.
  const UCPoint at = mask1->PageToLayer(UCPoint(-30, 30));
  EXPECT_GE(at.x, 0);
  EXPECT_EQ(MaskBit(mask1, at.x, at.y), 1);
  UCRect bounds0;
  f.area->GetRect(bounds0, 0);
  // The bounds are in layer coordinates, so after growing, page position (20, 20) must be
  // converted before it is compared with them.
  const UCPoint corner = mask0->PageToLayer(UCPoint(20, 20));
  EXPECT_EQ(bounds0.left, corner.x);
  EXPECT_EQ(MaskBit(mask0, corner.x, corner.y), 1);
}

}  // namespace

namespace {

uint32_t g_slow = 0;
uint32_t SlowClock() { return g_slow += 70; }

TEST(TransformFloating, FloatingImageRendersInSlicesToTheImmediateResult) {
  TestPage page(600, 600);
  QVLayer *layer = page.Add(QVKIND_BITMAP, -1, 0, 32);
  ASSERT_NE(layer->GetOffscreenImage(), nullptr);
  layer->GetOffscreenImage()->RectFill(UCRect(100, 150, 400, 350), 0, 0xFF2040C0u);
  CTransform t(&page.view);
  // The options, the clock and the target layer are set before CreateFloatingImage, which takes
  // the target's pixels into the floating layer; the opaque pixel at (200, 200) confirms that they
  // arrived.
  t.SetFloatingPreview(1);
  t.SetAntiAlias(1);
  t.SetClock(SlowClock);
  t.AddTarget(layer);
  t.SetFrameFromRect(UCRect(0, 0, 600, 600));
  ASSERT_EQ(t.CreateFloatingImage(UCRect(0, 0, 600, 600)), 1);
  ASSERT_NE(t.GetFloatingLayer(), nullptr);
  EXPECT_EQ(page.view.GetPreviewLayer(), t.GetFloatingLayer());
  UCVOffscreen *floating = t.GetFloatingLayer()->GetOffscreenImage();
  EXPECT_EQ(Get(floating, 200, 200) >> 24, 0xFFu);

  t.RotateBy(30);
  // No source layer is passed: the floating layer is rendered from its own stored copy, the same
  // image the reference below uses. This call already does the first slice, so the count starts at
  // 1.
  EXPECT_EQ(t.TransformLayer(t.GetFloatingLayer(), nullptr, nullptr, nullptr, 1, nullptr), 1);
  int slices = 1;
  while (t.GetProgressiveState().pending && slices < 200) {
    t.ContinuePreview(t.GetProgressiveState());
    ++slices;
  }
  EXPECT_GT(slices, 1);
  // Once the render is finished the stored request must not keep pointing at the source image.
  EXPECT_EQ(t.GetProgressiveState().request.source, nullptr);

  // The reference starts empty, so equality also shows that the unturned pixels are gone from the
  // floating image.
  Image expect = NewImage(32, floating->GetWidth(), floating->GetHeight());
  Frame immediate(UCRect(0, 0, 600, 600));
  immediate.t.RotateBy(30);
  immediate.Render(t.GetFloatingCopy()->GetOffscreenImage(), expect.get(), 1, 1);
  EXPECT_EQ(CountDiff(floating, expect.get()), 0);
}

}  // namespace

namespace {

TEST(TransformRender, RestoreVectorLayerOfAnotherSize) {
  TestPage page(300, 300);
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    auto *layer = dynamic_cast<QVVectorV4Layer *>(page.Add(QVKIND_VECTOR_V4, -1, 0, 2));
    ASSERT_NE(layer, nullptr);
    Line(*layer, 40, 160, 30);
    std::unique_ptr<QVLayer> copy(layer->CopyLayer(1, page.page, 0, 0));
    auto *from = dynamic_cast<QVVectorV4Layer *>(copy.get());
    // Makes the layer wider than the copy, so the restore has to reconcile two different origins.
    // The ASSERT below makes sure that this case is really reached.
    layer->ExtensionOffscr(UCRect(-10, 0, 300, 300), UCPoint(0, 0));
    ASSERT_NE(layer->GetWidth(), copy->GetWidth());
    CTransform t(&page.view);
    t.RestoreLayerFromCopy(copy.get(), layer, keep);
    ASSERT_EQ(layer->GetDataBase()->GetStroke().GetCount(), 1);
    if (keep) {
      EXPECT_EQ(layer->GetWidth(), copy->GetWidth());
    }
    // The stroke ends where the copy's ends on the page.
    const UCPoint a = layer->GetDataBase()->GetStroke().GetHead()->GetTailPoint();
    const UCPoint b = from->GetDataBase()->GetStroke().GetHead()->GetTailPoint();
    // Raw stroke coordinates are relative to their own layer and may differ after the restore, so
    // both tails are divided by 16 and compared as page positions.
    const UCPointD pa = layer->LayerToPage(UCPointD(a.x / 16.0, a.y / 16.0));
    const UCPointD pb = copy->LayerToPage(UCPointD(b.x / 16.0, b.y / 16.0));
    EXPECT_NEAR(pa.x, pb.x, 1e-6);
    EXPECT_NEAR(pa.y, pb.y, 1e-6);
  }
}

}  // namespace

namespace {

TEST(TransformRender, LayersTakeOnlyWhatTheCarriedSelectionCovers) {
  SelectionFrame f(UCRect(50, 50, 150, 150));
  f.area->SelectEllipse(&f.page.view, UCRect(50, 50, 150, 150), SELECT_NEW, 0, 0);
  QVLayer *layer = f.page.Add(QVKIND_BITMAP, -1, 0, 8);
  layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 300), 0, 0xFF0A0A0Au);
  std::unique_ptr<QVLayer> source(layer->CopyLayer(1, f.page.page, 0, 0));
  source->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 300), 0, 0xFFC8C8C8u);
  // The stored 8-bit values are read back, so the test does not depend on how RectFill turns a
  // 32-bit colour into 8 bits.
  const uint32_t before = Get(layer->GetOffscreenImage(), 153, 53), value = Get(source->GetOffscreenImage(), 0, 0);
  f.t.MoveBy(100, 0);
  f.t.TransformSelection();
  // As a preview step does after carrying the selection.
  f.area->UpdateBounds(nullptr, 1);
  ASSERT_EQ(f.t.TransformLayer(layer, source.get(), nullptr, nullptr, 0, nullptr), 1);
  // Inside the selection the 8-bit merge rule applies. With stored values of 10 and 200, 245 * 55
  // / 255 = 52.8 is cut to 52 and gives 203.
  EXPECT_EQ(Get(layer->GetOffscreenImage(), 200, 100), uint32_t(255 - (255 - before) * (255 - value) / 255));
  // In the frame's corner, outside the carried ellipse, the source's pixels stay out.
  EXPECT_EQ(Get(layer->GetOffscreenImage(), 153, 53), before);
}

}  // namespace

}  // namespace transformrender_test
