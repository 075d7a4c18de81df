// The flood search and bucket panes: the groups their switches govern, what typed values store, and the
// bucket's enabling by the layer's depth.
#include "app/dialogs/fillpanes.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/dialogs/testsupport/panecontrols.h"
#include "app/shell/apppreference.h"
#include "app/tools/buckettool.h"
#include "app/tools/selecttool.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerkind.h"

namespace fillpanes_test {

using namespace panetest;
using Refer = CWFillReferToolDlg;
using Bucket = CWBuckerToolDlg;

// The tool lives only for this call; the caller owns the block, which outlives it.
template <class Tool>
std::unique_ptr<CToolParam> blockOf() {
  Tool tool;
  return std::unique_ptr<CToolParam>(tool.CreateParam());
}

TEST(FillReferPane, SeveralLayersGovernTheirOptionsAndTheBucketsCentreLines) {
  runIn([](PaneApp &run) {
    auto bucket = blockOf<CBucketTool>(), wand = blockOf<CSelectWandTool>();
    // The same pane class is opened on both kinds of block, because it treats the centre lines
    // differently for each.
    HWND panes[2] = {*run.Make<Refer>(*bucket, 1), *run.Make<Refer>(*wand, 2)};
    for (int i = 0; i < 2; ++i) {
      CFloodParam &flood = *FloodOf(i ? wand.get() : bucket.get());
      const HWND pane = panes[i];
      // A new block carries neither flag, so both controls start hidden.
      EXPECT_FALSE(shown(pane, Refer::kUseFrame));
      EXPECT_FALSE(shown(pane, Refer::kSoak));
      // Brings both blocks to the switched-on state whatever their default is, so the toggle
      // further down always switches off.
      if (!flood.m_referMultiLayer) toggle(pane, Refer::kMultiLayer);
      EXPECT_EQ(flood.m_referMultiLayer, 1);
      for (int id : {Refer::kLayerType, Refer::kNotDraft, Refer::kNotText, Refer::kLayerTypeLabel, Refer::kVectorCenter})
        EXPECT_TRUE(enabled(pane, id)) << i << " " << id;
      toggle(pane, Refer::kMultiLayer);
      EXPECT_EQ(flood.m_referMultiLayer, 0);
      for (int id : {Refer::kLayerType, Refer::kNotDraft, Refer::kNotText, Refer::kLayerTypeLabel})
        EXPECT_FALSE(enabled(pane, id)) << i << " " << id;
      EXPECT_EQ(enabled(pane, Refer::kVectorCenter), i == 1) << "only the wand keeps its centre lines";
      // Several layers are switched off here and the controls greyed, yet the changes are stored:
      // the handler looks at enabling only for the gap and tolerance edits.
      choose(pane, Refer::kLayerType, 3);
      EXPECT_EQ(flood.m_referLayerType, 3);
      // The start value is kept because the test does not rely on the default of the block.
      const int32_t draft = flood.m_notReferDraft;
      toggle(pane, Refer::kNotDraft);
      EXPECT_EQ(flood.m_notReferDraft, draft ? 0 : 1);
    }
    // The pane writes into the block and tells nobody, so the recorder must have seen nothing.
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

TEST(FillReferPane, GapsWaitForTheirSwitchAndTheToleranceKeepsItsRange) {
  runIn([](PaneApp &run) {
    auto bucket = blockOf<CBucketTool>();
    CFloodParam &flood = *FloodOf(bucket.get());
    // Switched off before the pane is made, so that it opens with the gap controls greyed.
    flood.m_closeGapUse = 0;
    const double gap = flood.m_closeGap.GetAs(2);
    auto *refer = run.Make<Refer>(*bucket, 1);
    ASSERT_TRUE(refer);
    HWND pane = *refer;
    EXPECT_FALSE(enabled(pane, Refer::kCloseGap));
    EXPECT_FALSE(enabled(pane, Refer::kSoak));
    EXPECT_FALSE(sliderEnabled(refer->GetCloseGapEdit()));
    // Typed into the disabled edit, so the handler drops it and the old length stays. The same
    // text is stored once the switch is on.
    retype(pane, Refer::kCloseGap, "0.9");
    EXPECT_DOUBLE_EQ(flood.m_closeGap.GetAs(2), gap);
    toggle(pane, Refer::kCloseGapUse);
    EXPECT_EQ(flood.m_closeGapUse, 1);
    EXPECT_TRUE(enabled(pane, Refer::kCloseGap));
    EXPECT_TRUE(enabled(pane, Refer::kSoak));
    EXPECT_TRUE(sliderEnabled(refer->GetCloseGapEdit()));
    retype(pane, Refer::kCloseGap, "0.9");
    EXPECT_NEAR(flood.m_closeGap.GetAs(2), 0.9, 1e-6);
    click(pane, Refer::kSoak);
    EXPECT_EQ(flood.m_soakIntoNarrowArea, 1);

    // 25.5 lies in the range and is stored as typed, 150 is cut to the upper end of 100, and an
    // empty edit gives 10. The empty row follows the 150, so its 10 cannot be a value left over
    // from the row before.
    struct Typed {
      const char *keys;
      double stored;
    } margins[] = {{"25.5", 25.5}, {"150", 100.0}, {"", 10.0}};
    for (const Typed &t : margins) {
      retype(pane, Refer::kColorMargin, t.keys);
      EXPECT_DOUBLE_EQ(flood.m_colorMargin, t.stored) << t.keys;
    }
    // A record that carries frame reference and soaking shows their controls.
    flood.AddFlags(FLOOD_HAS_FRAME | FLOOD_HAS_SOAK);
    // Showing and hiding is decided when the pane is refreshed, so flags changed directly in the
    // block have no effect until this call.
    refer->UpdatePane();
    EXPECT_TRUE(shown(pane, Refer::kUseFrame));
    EXPECT_TRUE(shown(pane, Refer::kSoak));
    toggle(pane, Refer::kUseFrame);
    EXPECT_EQ(flood.m_useFrame, 1);
  });
}

TEST(BucketPane, TheLayersDepthDecidesOpacityAndTransparency) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CBucketTool>();
    auto *pane = run.Make<Bucket>(*block, 2);
    ASSERT_TRUE(pane);
    for (int id : {Bucket::kAntiAlias, Bucket::kExpandToDark, Bucket::kDragFill}) EXPECT_FALSE(shown(*pane, id)) << id;
    // The first and third rows show that low depth needs both the right kind and dithering for
    // opacity, as the second row has. The 24 and 32 bit rows differ only in transparency, and the
    // 8 bit row checks the lowest depth at which anti-aliasing is allowed.
    struct Case {
      uint32_t kind;
      int bits, dither;
      bool opacity, antiAlias, keepAlpha;
    } cases[] = {
        {QVKIND_BITMAP, 2, 1, false, false, false},  {QVKIND_RASTER_V3, 1, 1, true, false, false},
        {QVKIND_RASTER_V3, 1, 0, false, false, false}, {QVKIND_BITMAP, 24, 0, true, true, false},
        {QVKIND_BITMAP, 32, 0, true, true, true},    {QVKIND_BITMAP, 8, 0, true, true, false},
    };
    for (const Case &c : cases) {
      // Set before the enabling is worked out, which reads the dither preference anew on each
      // call.
      run.app.GetPreferences()->m_toolUseDither = c.dither;
      std::unique_ptr<QVLayer> layer(QVLayer::CreateLayer(c.kind, 0, nullptr, 1));
      ASSERT_TRUE(layer);
      layer->SetBitCount(c.bits);
      // The layer is handed over directly, so the cases need no open document with a current
      // layer.
      pane->UpdateLayerEnabling(layer.get());
      EXPECT_EQ(enabled(*pane, Bucket::kOpacity), c.opacity) << c.kind << " " << c.bits;
      EXPECT_EQ(sliderEnabled(pane->GetOpacityEdit()), c.opacity) << "its slider, " << c.bits;
      EXPECT_EQ(enabled(*pane, Bucket::kAntiAlias), c.antiAlias) << c.bits;
      EXPECT_EQ(enabled(*pane, Bucket::kKeepAlpha), c.keepAlpha) << c.bits;
      // Checked in every row, since drag fill is enabled whatever the depth.
      EXPECT_TRUE(enabled(*pane, Bucket::kDragFill)) << c.bits;
    }
  });
}

TEST(BucketPane, GrowthWaitsForItsSwitchAndDragFillInvertsItsButton) {
  runIn([](PaneApp &run) {
    auto block = blockOf<CBucketTool>();
    auto &bucket = dynamic_cast<CBucketToolParam &>(*block);
    bucket.m_flood.m_expandUse = 0;
    HWND pane = *run.Make(*block, 2);
    const double expand = bucket.m_flood.m_expand.GetAs(2);
    EXPECT_FALSE(enabled(pane, Bucket::kExpand));
    // The edit is disabled while growth is off, so this text must not reach the block.
    retype(pane, Bucket::kExpand, "0.5");
    EXPECT_DOUBLE_EQ(bucket.m_flood.m_expand.GetAs(2), expand);
    toggle(pane, Bucket::kExpandUse);
    EXPECT_TRUE(enabled(pane, Bucket::kExpand));
    EXPECT_TRUE(enabled(pane, Bucket::kExpandToDark));
    // Growth may be negative: -5 is cut to the lower end of the range, -1, and not to 0.
    retype(pane, Bucket::kExpand, "-5");
    EXPECT_NEAR(bucket.m_flood.m_expand.GetAs(2), -1.0, 1e-6);
    // 150 is cut to 100. The 35 that follows shows that a value inside the range is stored as
    // typed.
    retype(pane, Bucket::kOpacity, "150");
    EXPECT_EQ(bucket.m_color.m_opacity, 100);
    retype(pane, Bucket::kOpacity, "35");
    EXPECT_EQ(bucket.m_color.m_opacity, 35);
    toggle(pane, Bucket::kKeepAlpha);
    EXPECT_EQ(bucket.m_keepAlpha, 1);
    toggle(pane, Bucket::kContinuous);
    // Compared with the box itself, because the starting value is not fixed by the test.
    EXPECT_EQ(bucket.m_flood.m_pixelContinuous, checked(pane, Bucket::kContinuous) ? 1 : 0);
    // Clicked twice to see the value go to 1 and back to 0. The button is hidden in this pane, but
    // its clicks are handled all the same.
    click(pane, Bucket::kDragFill);
    EXPECT_EQ(bucket.m_dragFill, 1);
    click(pane, Bucket::kDragFill);
    EXPECT_EQ(bucket.m_dragFill, 0);
    EXPECT_TRUE(run.recorder.seen.empty());
  });
}

}  // namespace fillpanes_test
