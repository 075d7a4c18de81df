/*
 * Checks that locks give layers their settings back at the end of a scope, on an explicit Unlock
 * and while an exception unwinds. The pattern is to set known values, lock, change the layer and
 * compare after the lock has ended. ToneLayer adds tone settings to the plain test layer, and
 * Scramble alters the settings in one go.
 */
#include "core/layers/qvlocklayersettings.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/layers/testsupport/qvtestlayer.h"

namespace {

// A tone-like layer that records what the lock gives back.
class ToneLayer : public QVTestLayer {
 public:
  // The type matters: Lock asks for tone settings only for tone layers and QVKIND_RASTER_V3
  // layers.
  ToneLayer() { SetLayerType(QVKIND_TONE); }
  int GetToneSettings(QVLayerToneSettings &out) const override {
    out = tone;
    // A nonzero result is what makes Unlock call SetToneSettings later.
    return 1;
  }
  void SetToneSettings(const QVLayerToneSettings &in) override { tone = in; }
  QVLayerToneSettings tone;
};

void Scramble(QVLayer &layer, QVLayer *mask) {
  layer.SetTransparency(10);
  layer.SetVisibility(0);
  layer.SetUpperVisibility(0);
  layer.Colorize(1);
  layer.SetMainColor(1);
  layer.SetSubColor(2);
  layer.SetMaskColor(3);
  layer.SetMaskTransparency(4);
  layer.SetRenderClipArea(UCRect(1, 2, 3, 4));
  layer.SetRenderMask(mask);
  layer.SetPrintRender(1);
  layer.SetUseMainColor(0);
  layer.SetUseSubColor(0);
  layer.SetBlendMode(9);
  layer.SetWidth(1);
  layer.SetResolution(1);
  layer.SetBitCount(1);
  layer.Select(1);
  layer.UpperSelect(1);
  layer.SetPaletteIndent(6);
}

TEST(QVLockLayerSettings, EveryRecordedFieldComesBackAlsoThroughAnException) {
  QVTestLayer mask;
  mask.SetLayerType(QVKIND_MASK);
  // The first pass locks without the optional groups, the second with all three.
  for (int keep : {0, 1}) {
    QVTestLayer layer;
    layer.SetWidth(100);
    layer.SetResolution(600);
    layer.SetBitCount(8);
    layer.SetPaletteIndent(2);
    try {
      QVLockLayerSettings lock(&layer, keep, keep, keep);
      Scramble(layer, &mask);
      // Unwinding destroys the lock before the handler is entered, so the checks below see the
      // restored layer.
      throw std::runtime_error("leaves the scope");
    } catch (const std::runtime_error &) {
    }
    EXPECT_EQ(layer.GetTransparency(), 256);
    EXPECT_EQ(layer.IsVisibility(), 1);
    EXPECT_EQ(layer.IsUpperVisibility(), 1);
    EXPECT_EQ(layer.IsColorize(), 0);
    EXPECT_EQ(layer.GetMainColor(), 0u);
    EXPECT_EQ(layer.GetSubColor(), 0x00FFFFFFu);
    EXPECT_EQ(layer.GetMaskColor(), 0x00FFFFFFu);
    EXPECT_EQ(layer.GetMaskTransparency(), 256);
    EXPECT_TRUE(layer.GetRenderClipArea().IsRectNull());
    EXPECT_EQ(layer.GetRenderMask(), nullptr);
    EXPECT_EQ(layer.GetPrintRender(), 0);
    EXPECT_EQ(layer.GetUseMainColor(), 1);
    EXPECT_EQ(layer.GetBlendMode(), 0u);
    // Size, selection and indent only with their flags.
    EXPECT_EQ(layer.GetWidth(), keep ? 100 : 1);
    EXPECT_EQ(layer.GetResolution(), keep ? 600 : 1);
    EXPECT_EQ(layer.GetBitCount(), keep ? 8 : 1);
    EXPECT_EQ(layer.IsSelected(), keep ? 0 : 1);
    EXPECT_EQ(layer.GetPaletteIndent(), keep ? 2 : 6);
  }
}

TEST(QVLockLayerSettings, RenderMasksComeBackOnlyWhileTheyAreMasks) {
  QVTestLayer mask, other, layer;
  mask.SetLayerType(QVKIND_MASK);
  other.SetLayerType(QVKIND_MASK);
  layer.SetRenderMask(&mask);
  {
    QVLockLayerSettings lock(&layer, 0, 0, 0);
    layer.SetRenderMask(&other);
  }
  EXPECT_EQ(layer.GetRenderMask(), &mask);
  {
    QVLockLayerSettings lock(&layer, 0, 0, 0);
    layer.SetRenderMask(&other);
    // The recorded mask stops being a mask while the lock is held, so Unlock skips it and the
    // layer keeps the other one.
    mask.SetLayerType(QVKIND_BITMAP);
  }
  EXPECT_EQ(layer.GetRenderMask(), &other);
}

TEST(QVLockLayerSettings, CopiesToneSettingsAndNullLayers) {
  ToneLayer tone;
  tone.tone.density = 40;
  QVLockLayerSettings lock(&tone, 0, 0, 0);
  // The copy has its own layer pointer and recorded values, so unlocking one object leaves the
  // other still waiting.
  QVLockLayerSettings copy(lock);
  // The call returns before touching anything, so the earlier record and its flags of 0 remain.
  lock.Lock(nullptr, 1, 1, 1);
  EXPECT_EQ(lock.GetLayer(), &tone);
  tone.tone.density = 90;
  tone.SetTransparency(5);
  lock.Unlock();
  EXPECT_EQ(tone.tone.density, 40);
  EXPECT_EQ(tone.GetTransparency(), 256);
  tone.SetTransparency(7);
  copy.Unlock();  // a copy gives back too
  EXPECT_EQ(tone.GetTransparency(), 256);
  QVLockLayerSettings none;
  // Nothing was locked, so this returns at once.
  none.Unlock();
}

TEST(QVLockLayerSettingsArray, LocksEveryLayerOfTheListAndSetsOneClipArea) {
  QVTestLayer a, b;
  QVLayerPtrArray list;
  list.Add(&a);
  list.Add(nullptr);
  list.Add(&b);
  {
    QVLockLayerSettingsArray locks(list, 0, 0, 0);
    // The list has three entries, but the null one gets no lock.
    EXPECT_EQ(locks.GetCount(), 2);
    locks.SetRenderClipArea(UCRect(0, 0, 8, 8));
    EXPECT_EQ(b.GetRenderClipArea(), UCRect(0, 0, 8, 8));
    a.SetVisibility(0);
  }
  // Leaving the block destroyed the array, which brought back the recorded null area.
  EXPECT_TRUE(b.GetRenderClipArea().IsRectNull());
  EXPECT_EQ(a.IsVisibility(), 1);
}

}  // namespace
