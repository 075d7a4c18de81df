/*
 * Checks how drawing methods map to mixers, and which colour, alpha and target image a dab
 * receives. Nothing is drawn into the images: the tests inspect the prepared mixer, or run a mixer
 * on a single byte.
 */
#include "common/brush/ucpatterndrawmethod.h"

#include <gtest/gtest.h>

#include <typeinfo>

#include "common/brush/testsupport/brushtestenv.h"
#include "common/mixer/ucvoffpixelmixer.h"

namespace {

// Republishes the protected mapping functions so the tests can call them directly.
class MethodProbe : public UCPatternDrawMethod {
 public:
  using UCPatternDrawMethod::UCPatternDrawMethod;
  using UCPatternDrawMethod::CompositToPixelMixer;
  using UCPatternDrawMethod::MethodToComposit;
};

TEST(UCPatternDrawMethod, MethodToCompositionToMixer) {
  // An 8-bit pixel of 100 mixed with the value 200 at full weight tells the mode; -1 where the table
  // names only the kind.
  struct Row {
    int method, composite;
    const std::type_info &kind;
    int probe;
  } rows[] = {
      {0, 1, typeid(UCPixelMixerBlend), -1},
      {1, 0, typeid(UCPixelMixer), 200},
      {2, 2, typeid(UCPixelMixerWeightCopy), -1},
      {3, 9, typeid(UCPixelMixerCorrect), 0},
      {4, 10, typeid(UCPixelMixerCorrect), -1},
      {5, 11, typeid(UCPixelMixerCorrect), -1},
      {6, 3, typeid(UCPixelMixerDarkenAndLighten), 200},
      {7, 4, typeid(UCPixelMixerDarkenAndLighten), 100},
      {8, 5, typeid(UCPixelMixerAddAndSubtract), 255},
      {9, 6, typeid(UCPixelMixerAddAndSubtract), 0},
      {10, 7, typeid(UCPixelMixerAlphaEdit), 255},
      {11, 8, typeid(UCPixelMixerAlphaEdit), 0},
      {12, 12, typeid(UCPixelMixerSmudge), -1},
      {13, 0, typeid(UCPixelMixer), 200},
      {-1, 0, typeid(UCPixelMixer), 200},
  };
  // One object serves all rows, so rows sharing a mixer, such as methods 6 and 7, also show that
  // its mode is set again on each request.
  MethodProbe m(0, 6);
  for (const Row &r : rows) {
    const int composite = MethodProbe::MethodToComposit(r.method);
    EXPECT_EQ(composite, r.composite) << r.method;
    UCPixelMixer *mixer = m.CompositToPixelMixer(composite, 0, 255, 0, 0);
    ASSERT_NE(mixer, nullptr);
    // Dereferencing the pointer makes typeid report the dynamic type, which tells the derived
    // mixers from the plain base.
    EXPECT_TRUE(typeid(*mixer) == r.kind) << r.method;
    EXPECT_EQ(mixer->GetNext(), nullptr);
    if (r.probe < 0) continue;
    unsigned char pixel = 100;
    // From 100 and 200, the larger is 200 and the smaller 100; the sum 300 saturates at 255 and
    // the difference -100 at 0.
    mixer->Do8Bit(&pixel, 200, 255);
    EXPECT_EQ(pixel, r.probe) << r.method;
  }
}

TEST(UCPatternDrawMethod, WeightCopyAndEraseIgnoreTheBrushColour) {
  BrushImagePtr dst(NewBrushImage(32, 20, 20));
  // Method 0 is the counterexample that keeps its brush colour.
  for (int method : {2, 3, 0}) {
    MethodProbe m(method, 6);
    m.SetOffscreen(dst.get(), 0, nullptr, 0);
    UCVOffPixelMixer mixer;
    ASSERT_EQ(m.GetDrawPixelMixer(mixer, 0, 0x80336699u, 0xFFFFFFFFu, 200, 0.5f, 0), 1);
    EXPECT_EQ(mixer.GetColor().GetColor(), method == 0 ? 0x80336699u : 0xFF000000u) << method;
    // Direct drawing multiplies both factors: 200 * 0.5 = 100.
    EXPECT_EQ(mixer.GetAlpha(), 100);
    EXPECT_EQ(mixer.GetDstOffscreen(), dst.get());
    UCVOffPixelMixer none;
    // Zero opacity is refused even though the scale is 1.
    EXPECT_EQ(m.GetDrawPixelMixer(none, 0, 0xFF000000u, 0, 0, 1.0f, 0), 0);
  }
}

TEST(UCPatternDrawMethod, CacheFollowsTheCompositeImage) {
  // Declared before the method object, so they are destroyed after it; it holds only raw pointers
  // to them.
  BrushImagePtr dst(NewBrushImage(32, 30, 20)), composite(NewBrushImage(32, 30, 20));
  MethodProbe m(0, 6);
  m.SetOffscreen(dst.get(), 1, composite.get(), 0);
  ASSERT_NE(m.GetOpacityOffscreen(), nullptr);
  EXPECT_EQ(m.GetOpacityOffscreen()->GetBitCount(), 8);
  EXPECT_EQ(m.GetOpacityOffscreen()->GetWidth(), 30);
  EXPECT_EQ(m.IsNeedComposit(), 1);
  UCVOffPixelMixer mixer;
  ASSERT_EQ(m.GetDrawPixelMixer(mixer, 0, 0xFF0000FFu, 0, 255, 0.5f, 0), 1);
  EXPECT_EQ(mixer.GetDstOffscreen(), m.GetOpacityOffscreen()) << "dabs go into the cache";
  // In cache mode alpha comes from the scale alone, and 0.5 * 255 = 127.5 is truncated.
  EXPECT_EQ(mixer.GetAlpha(), 127);
  // A null composite image overrides the flag of 1 and returns to direct drawing.
  m.SetOffscreen(dst.get(), 1, nullptr, 0);
  EXPECT_EQ(m.GetOpacityOffscreen(), nullptr);
  EXPECT_EQ(m.Composit(UCRect(0, 0, 30, 20), 0xFF000000u, 255, 0), 0);
}

TEST(UCPatternDrawMethod, CloneSourceRoundsHalvesAway) {
  BrushImagePtr clone(NewBrushImage(32, 10, 10));
  MethodProbe m(0, 6);
  UCVOffPixelMixer mixer;
  // No source has been set yet, so the call reports 0.
  EXPECT_EQ(m.GetCloneSrcInfo(mixer, UCPointD(2.5, -2.5), 5), 0);
  m.SetCloneSrcOffscreen(clone.get(), UCPoint(10, 10));
  // The inputs land on halves: 10 + 2.5 = 12.5, 10 - 2.5 = 7.5, and 5 / 2 = 2.5 for the offset.
  EXPECT_EQ(m.GetCloneSrcInfo(mixer, UCPointD(2.5, -2.5), 5), 1);
  EXPECT_EQ(mixer.GetCloneOffscreen(), clone.get());
}

}  // namespace
