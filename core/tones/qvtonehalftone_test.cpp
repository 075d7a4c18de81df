#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/tones/qvtonedraw.h"
#include "core/tones/qvtonedraw_p.h"
#include "core/tones/qvtoneworkdata.h"

namespace {

std::vector<unsigned char> Bytes(UCVOffscreen *image) {
  const int bpp = image->GetBitCount() >= 8 ? image->GetBitCount() / 8 : 1;
  std::vector<unsigned char> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      const unsigned char *p = image->GetCurrentAddress();
      if (image->GetBitCount() == 2) {
        out.push_back(p ? static_cast<unsigned char>((*p >> UCVOffscreen::cb2BitShift[x & 3]) & 3) : 0xEE);
        continue;
      }
      for (int i = 0; i < bpp; ++i) out.push_back(p ? p[i] : 0xEE);
    }
  return out;
}

// A mask of random set pixels in bands, so that whole runs, single pixels and empty blocks all occur.
QVTestImage Mask(int bits, int w, int h, unsigned seed) {
  QVTestImage mask = qvTestImage(bits, w, h, 600);
  std::mt19937 rng(seed);
  mask->RectFill(mask->GetRect(), 0, bits == 8 ? 255 : 0xFFFFFFFFu);
  UCVOffscreenAutoLock lock(mask.get(), 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if ((y / 37) % 3 == 2) continue;  // bands left clear
      if (rng() % 4 == 0) continue;
      mask->RectFill(UCRect(x, y, x + 1, y + 1), 0, bits == 8 ? rng() % 255 : 0);
    }
  return mask;
}

}  // namespace

// Halftones drawn row by row from the cell plane give every byte the cell walk gives: screens at several
// angles, rulings and zooms, with the tone origin on and between pixels, with and without a mask of 1 or
// 8 bits, onto every depth the tone drawing writes, plain, premultiplied and bilevel, in blocks at the
// page's corner and inside it.
TEST(ToneHalftone, TheCellPlaneDrawsWhatTheCellWalkDraws) {
  struct Case {
    int type;  // 1 halftone, 2 linear gradation, 7 the mask's own gray
    double line;
    int angle, screening, viewType;
    double zoom;
    tagPOINTD origin;
    int maskBits, targetBits;
    int renderMode = 0;
    bool premultiplied = false;
  } cases[] = {
      {1, 60, 45, 1, 1, 100, {0, 0}, 0, 8},       {1, 60, 0, 1, 1, 100, {3.5, 7.25}, 1, 8},
      {1, 60, 45, 2, 1, 100, {-12.5, 4}, 8, 8},   {1, 85, 30, 1, 1, 100, {0, 0}, 1, 32, 0, true},
      {1, 27, 15, 1, 1, 100, {1.75, 0.5}, 8, 16, 0, true}, {1, 60, 45, 1, 3, 25, {0, 0}, 1, 8},
      {1, 60, 45, 1, 1, 50, {2.5, 2.5}, 8, 2},    {1, 42, 60, 1, 1, 33.3, {0, 0}, 1, 8},
      {2, 60, 45, 1, 1, 100, {0.5, 0}, 0, 8},       {2, 60, 0, 2, 1, 100, {5.5, 0.25}, 8, 32},
      {2, 85, 30, 1, 1, 25, {0, 0}, 0, 8},        {2, 60, 45, 1, 1, 50, {-3.5, 9}, 1, 2},
      {1, 60, 90, 1, 1, 100, {0, 0}, 0, 8},       {1, 100, 45, 1, 1, 100, {0.5, 0.5}, 0, 8, 2},
      {1, 60, 45, 1, 1, 100, {0, 0}, 8, 16},       {7, 60, 45, 1, 1, 100, {0, 0}, 8, 8},
      {7, 85, 0, 1, 1, 50, {1.5, 0}, 8, 2},        {2, 25, 45, 1, 1, 100, {0, 0}, 1, 8},
      {2, 25, 30, 2, 1, 100, {2.5, 0}, 8, 32},       {7, 42, 30, 1, 1, 100, {0, 0}, 8, 32},       {2, 60, 45, 1, 1, 100, {0, 0}, 8, 16, 0, true},
  };
  constexpr int W = 300, H = 280;
  int planeCases = 0;
  for (const Case &c : cases) {
    QVTone tone;
    tone.SetToneType(c.type);
    tone.SetLine(c.line);
    tone.SetDensity(35);
    tone.SetScreeningAngle(c.angle);
    tone.SetScreeningType(c.screening);
    tone.SetViewType(c.viewType);
    QVTestImage mask = c.maskBits ? Mask(c.maskBits, W * 4, H * 4, unsigned(c.angle + c.maskBits)) : QVTestImage();
    bool usedPlane = false;
    std::vector<unsigned char> drawn[2];
    for (int walk = 0; walk < 2; ++walk) {
      qvtonedraw::UseCellPlane(walk == 0);
      QVTestImage target = qvTestImage(c.targetBits, W, H, 600);
      target->RectFill(target->GetRect(), 0, c.targetBits == 8 ? 0 : 0xFFFFFFFFu);
      QVToneWorkData work;
      // The page's corner, a block inside, and one across the first's edge.
      for (const tagRECT &block : {tagRECT{0, 0, 128, 128}, tagRECT{128, 0, W, 128}, tagRECT{0, 128, 200, H},
                                   tagRECT{200, 128, W, H}}) {
        QVTone::_DRAWPARAM p{};
        p.target = target.get();
        p.blockRect = block;
        p.zoom = c.zoom;
        p.resolution = 600;
        p.opacity = 256;
        p.lineRevision = 1;
        p.lineRevisionDpi = 600;
        p.toneOrigin = c.origin;
        p.renderMode = c.renderMode;
        p.premultiplied = c.premultiplied;
        if (mask) {
          p.mask = mask.get();
          p.maskExtent = tagRECT{0, 0, W * 4, H * 4};
          p.layerOffset = tagPOINT{7, 3};
        }
        QVToneDraw().Draw(&p, &tone, &work, 0, 0);
      }
      if (walk == 0) {
        const auto plane = work.GetCellPlane();
        usedPlane = plane && !plane->index.empty();
      }
      drawn[walk] = Bytes(target.get());
    }
    qvtonedraw::UseCellPlane(true);
    planeCases += usedPlane;
    ASSERT_EQ(drawn[0].size(), drawn[1].size());
    size_t first = 0;
    while (first < drawn[0].size() && drawn[0][first] == drawn[1][first]) ++first;
    EXPECT_EQ(first, drawn[0].size()) << "type " << c.type << " line " << c.line << " angle " << c.angle << " zoom "
                                      << c.zoom << " mask " << c.maskBits << " target " << c.targetBits
                                      << ": first difference at byte " << first;
  }
  // The plain screens at 100 % take the plane, so the comparison is not of the walk with itself.
  EXPECT_GE(planeCases, 6);
}
