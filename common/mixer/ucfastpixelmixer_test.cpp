// The fast scan-line mixer: direct and cache modes, compositions, masks, clone spans and clipping.
#include "common/mixer/ucfastpixelmixer.h"

#include <gtest/gtest.h>

#include <vector>

#include "common/image/ucvoffscreenlock.h"
#include "common/mixer/testsupport/mixertestenv.h"

namespace {

// The image's own cursor does the addressing, so a call leaves it moved. The value carries alpha
// in the top byte and red in the lowest, the order SetColor unpacks, and is also used here to
// compare 8-, 16- and 24-bit images.
uint32_t At32(UCVOffscreen *img, int x, int y) {
  img->MoveCursor(x, y);
  return img->Get32BitColor();
}
int At8(UCVOffscreen *img, int x, int y) {
  img->MoveCursor(x, y);
  return img->Get8BitColor();
}
void Put8(UCVOffscreen *img, int x, int y, int v) {
  img->MoveCursor(x, y);
  img->Set8BitColor(static_cast<unsigned char>(v));
}

// Member order matters: the locks are built after the images they hold and released before those
// images go. The composite is locked for reading only, so a test that wants to fill it needs a
// write lock of its own.
struct Stroke {
  MixerImage dst, cache, composite;
  UCVOffscreenAutoLock dl, cl, pl;
  UCFastPixelMixer mixer;
  // On 8-bit images the alpha byte of the colour acts as the value to paint, so 0xFF000000 means
  // full ink there and opaque black at 32 bits.
  Stroke(int bits, int w, int h)
      : dst(NewMixerImage(bits, w, h)), cache(NewMixerImage(8, w, h)), composite(NewMixerImage(bits, w, h)),
        dl(dst.get(), 1), cl(cache.get(), 1), pl(composite.get(), 0) {
    mixer.SetDstOffscreen(dst.get());
    mixer.SetColor(0xFF000000);
  }
  // Cache and composite go in together: the cache remembers how much weight a pixel already has,
  // the composite supplies the image from before the stroke. Without this call the mixer draws
  // straight onto the destination.
  void UseCache() {
    mixer.SetCacheOffscreen(cache.get());
    mixer.SetCompositeOffscreen(composite.get());
  }
};

// No cache is set here, yet a cache alpha of 0 must still stop the draw, just as a mix alpha of 0
// does.
TEST(FastPixelMixer, ZeroOpacitiesLeaveTheImage) {
  Stroke s(8, 16, 4);
  s.mixer.SetCacheAlpha(0);
  s.mixer.DoLineRow(0, 15, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 3, 0), 0);
  s.mixer.SetCacheAlpha(255);
  s.mixer.SetMixAlpha(0);
  s.mixer.SetDrawCompositioin(1);
  s.mixer.DoLineRow(0, 15, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 3, 0), 0);
  // Smudge still runs and samples.
  UCFastPixelMixer::ClearAverageColor();
  // The mix alpha is still 0 from the step above, so a sample can only come from smudge reading
  // the pixel before any weight is applied.
  Put8(s.dst.get(), 2, 1, 90);
  s.mixer.SetDrawCompositioin(12);
  s.mixer.DoLineRow(2, 2, 1, nullptr);
  uint32_t colour = 0;
  EXPECT_EQ(UCFastPixelMixer::ConvertSmudgeColor(colour), 1);
  EXPECT_EQ(UCFastPixelMixer::ConvertSmudgeColor(colour), 0) << "the pick-up clears the sample";
}

// Overlapping dabs of one stroke are computed from the image as it was before the stroke.
TEST(FastPixelMixer, CacheModeNeverPassesTheStrokeOpacity) {
  // Dabs of 21 pixels start 4 apart, so neighbours share 17 and the union is x 0 to 36. Blending
  // 128 twice would give 128 + 127 * 128 / 255 = 191; the cache has to hold it at 128.
  for (int bits : {8, 32}) {
    Stroke s(bits, 64, 8);
    s.UseCache();
    s.mixer.SetDrawCompositioin(1);
    s.mixer.SetCacheAlpha(128);
    for (int dab = 0; dab < 5; ++dab) s.mixer.DoLineRow(dab * 4, dab * 4 + 20, 3, nullptr);
    for (int x = 0; x < 37; ++x) {
      if (bits == 8)
        ASSERT_EQ(At8(s.dst.get(), x, 3), 128) << x;
      else
        ASSERT_EQ(At32(s.dst.get(), x, 3), 0x80000000u) << x;
    }
    s.cache->MoveCursor(10, 3);
    EXPECT_EQ(s.cache->Get8BitColor(), 128);
  }
}

TEST(FastPixelMixer, CacheAccumulation) {
  Stroke s(8, 16, 4);
  s.UseCache();
  s.mixer.SetDrawCompositioin(0);
  // Pixel 1 starts with a full cache while its destination is still 0, which tells skipping apart
  // from painting the same value again.
  Put8(s.cache.get(), 1, 0, 255);
  s.mixer.DoLineRow(0, 2, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 1, 0), 0) << "a saturated pixel is not touched again";
  EXPECT_EQ(At8(s.dst.get(), 2, 0), 255);
  // The new dab weighs 0x64 = 100 against 200 already cached, so under the maximum rule the
  // destination keeps its 7.
  s.mixer.SetStyle(UCFastPixelMixer::STYLE_CACHE_MAX);
  s.mixer.SetColor(0x64000000);
  Put8(s.dst.get(), 5, 0, 7);
  Put8(s.cache.get(), 5, 0, 200);
  s.mixer.DoLineRow(5, 5, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 5, 0), 7) << "a weaker dab leaves the pixel";
  // SetStyle replaces the whole style word, so the maximum rule is off from here. The sum 200 +
  // 100 = 300 must stop at 255 and not wrap to 44.
  s.mixer.SetStyle(UCFastPixelMixer::STYLE_CACHE_ADD);
  Put8(s.cache.get(), 6, 0, 200);
  s.mixer.DoLineRow(6, 6, 0, nullptr);
  EXPECT_EQ(At8(s.cache.get(), 6, 0), 255);
}

TEST(FastPixelMixer, EraseDarkerLighterNeedABase) {
  for (int comp : {9, 10, 11}) {
    Stroke s(8, 16, 4);
    s.UseCache();
    s.mixer.SetDrawCompositioin(comp);
    // Only the destination is filled. In cache mode these compositions start from the composite,
    // which has had nothing written to it.
    Put8(s.dst.get(), 3, 0, 100);
    s.mixer.DoLineRow(0, 5, 0, nullptr);
    EXPECT_EQ(At8(s.dst.get(), 3, 0), 100) << comp << ": no composite block, no change";
  }
  // Darker and lighter change by at least one whatever the weight.
  Stroke s(8, 16, 4);
  // With value 1 the rule in UCPixelMixerCorrect gives 255 * 2 >> 8 = 1 and a step of 1 / 5 = 0.
  // The fast mixer is expected to raise that step to 1, so 100 goes to 101 and back.
  s.mixer.SetColor(0x01000000);
  Put8(s.dst.get(), 0, 0, 100);
  s.mixer.SetDrawCompositioin(10);
  s.mixer.DoLineRow(0, 0, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 101);
  s.mixer.SetDrawCompositioin(11);
  s.mixer.DoLineRow(0, 0, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 100);
}

TEST(FastPixelMixer, ThirtyTwoBitBlendOntoItsBase) {
  Stroke s(32, 16, 4);
  s.UseCache();
  s.mixer.SetDrawCompositioin(1);
  s.mixer.SetColor(0xFF0000FF);
  s.mixer.SetMixAlpha(100);
  {
    // The write lock lives only in this scope, so it is released before the span reads the
    // composite.
    UCVOffscreenAutoLock w(s.composite.get(), 1);
    s.composite->MoveCursor(1, 0);
    s.composite->Set32BitColor(0xFFFFFFFF);
    s.composite->MoveCursor(0, 0);
    s.composite->Set32BitColor(0x00000000);
  }
  // The draw does not write alpha over an opaque base, so the destination must hold 255 beforehand
  // for the alpha check to pass.
  s.dst->MoveCursor(1, 0);
  s.dst->Set32BitColor(0xFFFFFFFF);
  s.mixer.DoLineRow(0, 1, 0, nullptr);
  EXPECT_EQ(At32(s.dst.get(), 0, 0), 0x640000FFu) << "onto alpha 0: the colour with alpha t";
  EXPECT_EQ(At32(s.dst.get(), 1, 0) >> 24, 255u) << "onto an opaque base the alpha is not written";
  EXPECT_EQ(At32(s.dst.get(), 1, 0) & 0xFF, 255u);
  // By the opaque rule of UCPixelMixerBlend green would become 255 - 255 * 100 / 255 = 155; the
  // test asks only that it falls while red stays full.
  EXPECT_LT((At32(s.dst.get(), 1, 0) >> 8) & 0xFF, 255u);
}

TEST(FastPixelMixer, LowDepthPens) {
  // The two colours sit on either side of the threshold: a low byte of 127 must store pen 3, and
  // 128 must store pen 2.
  for (uint32_t colour : {0xFF00007Fu, 0xFF000080u}) {
    MixerImage img = NewMixerImage(2, 8, 2);
    UCVOffscreenAutoLock lock(img.get(), 1);
    UCFastPixelMixer mixer;
    mixer.SetDstOffscreen(img.get());
    mixer.SetColor(colour);
    mixer.DoLineRow(0, 7, 1, nullptr);
    img->MoveCursor(4, 1);
    EXPECT_EQ(img->Get2BitColor(), (colour & 0xFF) >= 128 ? 2 : 3);
  }
}

// A span reaching beyond the image, or across block edges, writes only inside the image.
TEST(FastPixelMixer, SpansAreCutToTheImage) {
  // Valid rows are 0 to 2, so rows 3 and -1 must be dropped. Clamping them instead would paint
  // rows 2 and 0, which the last two checks would catch.
  Stroke s(8, 300, 3);
  s.mixer.SetDrawCompositioin(0);
  s.mixer.DoLineRow(-10, 320, 1, nullptr);
  s.mixer.DoLineRow(0, 5, 3, nullptr);
  s.mixer.DoLineRow(0, 5, -1, nullptr);
  for (int x = 0; x < 300; ++x) ASSERT_EQ(At8(s.dst.get(), x, 1), 255) << x;
  EXPECT_EQ(At8(s.dst.get(), 0, 2), 0);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 0);
}

TEST(FastPixelMixer, CoverageAndMask) {
  Stroke s(8, 16, 4);
  s.mixer.SetDrawCompositioin(0);
  // Weights are indexed from the start of the span, and over an empty pixel a plain store at
  // weight 128 leaves 128.
  const unsigned char coverage[] = {0, 128, 255};
  s.mixer.DoLineRow(0, 2, 0, coverage);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 0);
  EXPECT_EQ(At8(s.dst.get(), 1, 0), 128);
  EXPECT_EQ(At8(s.dst.get(), 2, 0), 255);
  MixerImage mask = NewMixerImage(8, 16, 4);
  UCVOffscreenAutoLock ml(mask.get(), 1);
  Put8(mask.get(), 5, 1, 128);
  // The mask scale is worked out from the destination, which the Stroke constructor has already
  // set. Only mask pixel (5, 1) is non-zero, so its neighbour at x 4 must stay empty.
  s.mixer.SetMask(mask.get(), UCPoint(0, 0));
  s.mixer.DoLineRow(4, 6, 1, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 4, 1), 0);
  EXPECT_EQ(At8(s.dst.get(), 5, 1), 128);
}

// Compositions without a rule of their own mix through the pixel mixer of the same number.
TEST(FastPixelMixer, OtherCompositionsUseThePixelMixers) {
  Stroke s(8, 16, 4);
  // The value is 0x32 = 50 at full mix alpha, so adding gives 100 + 50 = 150 and subtracting
  // returns to 100.
  s.mixer.SetColor(0x32000000);
  Put8(s.dst.get(), 0, 0, 100);
  s.mixer.SetDrawCompositioin(5);  // add
  s.mixer.DoLineRow(0, 0, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 150);
  s.mixer.SetDrawCompositioin(6);  // subtract
  s.mixer.DoLineRow(0, 0, 0, nullptr);
  EXPECT_EQ(At8(s.dst.get(), 0, 0), 100);
  // 16-bit destinations mix through the image's colour values.
  MixerImage g = NewMixerImage(16, 8, 2);
  UCVOffscreenAutoLock gl(g.get(), 1);
  UCFastPixelMixer m16;
  m16.SetDstOffscreen(g.get());
  m16.SetColor(0xFFFFFFFF);
  m16.SetDrawCompositioin(1);
  m16.DoLineRow(0, 3, 0, nullptr);
  EXPECT_EQ(At32(g.get(), 2, 0), 0xFFFFFFFFu);
}

TEST(FastPixelMixer, CloneSpan) {
  Stroke s(32, 16, 4);
  MixerImage src = NewMixerImage(32, 16, 4);
  UCVOffscreenAutoLock sl(src.get(), 1);
  src->MoveCursor(5, 2);
  src->Set32BitColor(0xFF00FF00);
  // The offset is added to the destination position to find the source: pixel (2, 0) reads (5, 2),
  // and pixel (1, 0) reads (4, 2), which was never written.
  s.mixer.SetCloneOffscreen(src.get(), UCPoint(3, 2));
  s.mixer.DoLineRow(0, 4, 0, nullptr);
  EXPECT_EQ(At32(s.dst.get(), 2, 0), 0xFF00FF00u);
  EXPECT_EQ(At32(s.dst.get(), 1, 0), 0x00FFFFFFu) << "a fresh source pixel is copied as it is";
}

}  // namespace

namespace {

// The tight span fill and the per-pixel path (a coverage of 255 everywhere) give the same pixels.
TEST(FastPixelMixer, SpanFillEqualsThePerPixelPath) {
  // Any coverage pointer rules out the one-weight span routine, while a weight of 255 changes
  // nothing, so both routes must agree.
  std::vector<unsigned char> full(256, 255);
  // 33: 32 bits with the alpha kept.
  for (int depth : {8, 24, 32, 33})
    for (int comp : {0, 1})
      for (unsigned char mix : {255, 128, 3}) {
        const int bits = depth == 33 ? 32 : depth, keep = depth == 33;
        MixerImage a = NewMixerImage(bits, 256, 1), b = NewMixerImage(bits, 256, 1);
        UCVOffscreenAutoLock la(a.get(), 1), lb(b.get(), 1);
        for (int x = 0; x < 256; ++x) {
          // The multiplier is odd, so no two x share a value and the low byte runs through all 256
          // values across the row.
          const uint32_t v = uint32_t(x * 2654435761u);
          for (UCVOffscreen *img : {a.get(), b.get()}) {
            img->MoveCursor(x, 0);
            // The first four pixels pin down the special bases: cleared, opaque black and two
            // opaque colours. The rest get whatever alpha the product gives.
            img->Set32BitColor(x < 4 ? (x == 0 ? 0u : (x == 1 ? 0xFF000000u : v | 0xFF000000u)) : v);
          }
        }
        UCFastPixelMixer m;
        // An alpha of 192 with mix 3 truncates to 192 * 3 / 255 = 2, which exercises very small
        // weights.
        m.SetColor(0xC02080F0);
        m.SetMixAlpha(mix);
        m.SetDrawCompositioin(comp);
        m.SetNotChangeAlpha(keep);
        m.SetDstOffscreen(a.get());
        m.DoLineRow(0, 255, 0, nullptr);
        m.SetDstOffscreen(b.get());
        m.DoLineRow(0, 255, 0, full.data());
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(At32(a.get(), x, 0), At32(b.get(), x, 0))
              << bits << " bits, composition " << comp << ", keep " << keep << ", x " << x;
      }
}

// Runs of one half-transparent alpha over the span take the blend's table: the same as pixel by pixel.
TEST(FastPixelMixer, ThirtyTwoBitBlendOverAlphaRunsEqualsThePerPixelPath) {
  std::vector<unsigned char> full(256, 255);
  for (int keep = 0; keep < 2; ++keep)
    for (unsigned char mix : {200, 77, 1})
      for (unsigned runAlpha : {128u, 1u, 254u}) {
        MixerImage a = NewMixerImage(32, 256, 1), b = NewMixerImage(32, 256, 1);
        UCVOffscreenAutoLock la(a.get(), 1), lb(b.get(), 1);
        for (int x = 0; x < 256; ++x) {
          // The top byte is cleared so that the alpha chosen below is the only thing that fills
          // it.
          const uint32_t v = uint32_t(x * 2654435761u) & 0x00FFFFFFu;
          // A long run of one alpha with a few others inside it.
          const uint32_t alpha = x % 61 == 7 ? 9u : runAlpha;
          for (UCVOffscreen *img : {a.get(), b.get()}) {
            img->MoveCursor(x, 0);
            img->Set32BitColor(v | alpha << 24);
          }
        }
        UCFastPixelMixer m;
        m.SetColor(0xC02080F0);
        m.SetMixAlpha(mix);
        m.SetDrawCompositioin(1);
        m.SetNotChangeAlpha(keep);
        m.SetDstOffscreen(a.get());
        m.DoLineRow(0, 255, 0, nullptr);
        m.SetDstOffscreen(b.get());
        m.DoLineRow(0, 255, 0, full.data());
        for (int x = 0; x < 256; ++x)
          ASSERT_EQ(At32(a.get(), x, 0), At32(b.get(), x, 0)) << "mix " << int(mix) << ", alpha " << runAlpha << ", x " << x;
      }
}

}  // namespace

namespace {

TEST(FastPixelMixer, GaussianSoftEdge) {
  MixerImage img = NewMixerImage(8, 64, 64);
  UCVOffscreenAutoLock lock(img.get(), 1);
  UCFastPixelMixer m;
  m.SetDstOffscreen(img.get());
  m.SetColor(0xFF000000);
  m.SetStyle(UCFastPixelMixer::STYLE_GAUSS);
  // By the index rule of UCPixelMixerGaussian, x 50 has dx = 2 * 18 - 1 = 35 and index 384 * 35 /
  // 32 = 420, past the last entry 384. At x 42 the index is 228, well inside the profile.
  m.SetGaussInfo(127, UCPointD(32, 32), 32, 32);
  m.DoLineRow(0, 63, 32, nullptr);
  m.DoLineRow(0, 63, 60, nullptr);  // beyond the profile's rows
  const int centre = At8(img.get(), 32, 32), mid = At8(img.get(), 42, 32);
  EXPECT_GT(centre, 240);
  EXPECT_GT(mid, 0);
  EXPECT_LT(mid, centre);
  EXPECT_EQ(At8(img.get(), 32 + 18, 32), 0) << "beyond the profile's columns";
  EXPECT_EQ(At8(img.get(), 32, 60), 0);
}

}  // namespace
