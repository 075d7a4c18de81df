#include "core/legacy/qvvectorbase.h"

#include <gtest/gtest.h>

#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvvectorlayer.h"

namespace {

TEST(QVVectorBase, InchAndVectorTruncateTowardZero) {
  const struct {
    double inches;
    int want;
  } cases[] = {{-0.00001, 0}, {1.9999 / 4800, 1}, {-1.9999 / 4800, -1}, {1.0, 4800}, {-2.5, -12000}};
  for (const auto &c : cases) EXPECT_EQ(QVVectorBase::ScalarInchToVector(c.inches), c.want) << c.inches;
  tagRECT r;
  QVVectorBase::RectInchToVector({-0.0001, 0.0001, 1.00001, -1.00001}, r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 4800);
  EXPECT_EQ(r.bottom, -4800);
  tagPOINTD d;
  QVVectorBase::PosVectorToInch(tagPOINT{2400, -7200}, d);
  EXPECT_DOUBLE_EQ(d.x, 0.5);
  EXPECT_DOUBLE_EQ(d.y, -1.5);
}

TEST(QVVectorBase, LayerSpaceFollowsResolutionAndOffset) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(100, 100, 2, 600, "lines");
  QVVectorBase base;
  base.SetLayerObject(&layer);
  for (double offsetRes : {1200.0, 0.0}) {
    SCOPED_TRACE(offsetRes);
    layer.SetOffsetResolution(offsetRes);
    // Without its own offset resolution the layer takes the document's.
    const double d = offsetRes ? offsetRes : layer.GetDocumentOffsetResolution();
    layer.SetOffset(UCPoint(static_cast<int>(d), static_cast<int>(-d / 2)));  // one inch right, half up
    tagPOINT v;
    base.PosLayerToVector(tagPOINT{3, 5}, v);
    // 3 / 600 inch = 24 units, 5 / 600 = 40 units; the offset adds 4800 and -2400.
    EXPECT_EQ(v.x, 4800 + 24);
    EXPECT_EQ(v.y, -2400 + 40);
    tagPOINT back;
    base.PosVectorToLayer(v, back);
    // 4824 / 4800 * 600 comes out just below 603: both directions truncate, so one pixel is lost.
    EXPECT_EQ(back.x, 2);
    EXPECT_EQ(back.y, 5);
    tagRECT lr;
    base.RectVectorToLayer(tagRECT{4800, -2400, 4800 + 15, -2400 + 17}, lr);
    // Each edge truncates toward zero before the real offset (600, -300) comes off: 601.875 gives 1,
    // while -297.875 (above the page origin) gives -297 and so 3.
    EXPECT_EQ(lr.left, 0);
    EXPECT_EQ(lr.right, 1);
    EXPECT_EQ(lr.top, 0);
    EXPECT_EQ(lr.bottom, 3);
    EXPECT_EQ(base.ScalarVectorToLayer(15), 1);
    EXPECT_EQ(base.ScalarVectorToLayer(-15), -1);
  }
}

}  // namespace
