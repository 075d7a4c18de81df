#include "core/layers/qvguidelayer.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/render/qvbitmap.h"
#include "core/render/testsupport/bitmaptest.h"

namespace {

using Guide = QVGuideLayer::_tagGUIDEDATA;

Guide At(double mm, int vertical, int selected = 0) {
  Guide g;
  g.position = UCLength(mm, 2);
  g.orientation = vertical;
  g.selected = selected;
  return g;
}

class GuideTest : public ::testing::Test {
 protected:
  // A page of 600 dpi; offsets count at 1200.
  void SetUp() override { guides.SetPageDocument(&page); }
  void Make(std::initializer_list<Guide> list) {
    const std::vector<Guide> v(list);
    guides.Create(v.data(), int(v.size()), "guides");
  }
  double Mm(int index) const {
    Guide g;
    guides.GetGuideData(g, index);
    return g.position.GetAs(2);
  }
  QVTestMain main;
  QVPageDocument page;
  QVGuideLayer guides;
};

TEST_F(GuideTest, NewLayerWritesOnlyTheCount) {
  QVGuideLayer fresh;
  EXPECT_EQ(fresh.GetLayerType(), QVKIND_GUIDE);
  EXPECT_EQ(fresh.GetGuideCount(), 0);
  EXPECT_EQ(fresh.GetPrintability(), 3u);
  auto out = qvStoringArchive();
  fresh.WriteSelf(*out);
  auto want = qvStoringArchive();
  want->BeginSection();
  *want << int32_t(0);
  want->EndSection();
  EXPECT_EQ(qvStoredBytes(*out), qvStoredBytes(*want));
  std::unique_ptr<QVLayer> made(QVLayer::CreateLayer(QVKIND_GUIDE, 0, &page, 0));
  EXPECT_TRUE(dynamic_cast<QVGuideLayer *>(made.get()));
  // Categories 1 and 0x100001 are not common layers.
  fresh.SetLayerCategory(1);
  EXPECT_FALSE(fresh.IsCommonLayer());
  fresh.SetLayerCategory(0x801);
  EXPECT_TRUE(fresh.IsCommonLayer());
  EXPECT_EQ(fresh.GetLayerCategory(), 0x801u);
}

TEST_F(GuideTest, SelectionByPixelRange) {
  Make({At(10, 1), At(10, 0)});  // 10 mm at 600 dpi is pixel 236
  EXPECT_EQ(guides.SelectRectAdd(UCRect(237, 0, 300, 10)), 0);
  EXPECT_EQ(guides.SelectRectAdd(UCRect(236, 0, 300, 10)), 1);
  EXPECT_EQ(guides.GetSelectedGuideCount(), 1);
  EXPECT_EQ(guides.SelectRectAdd(UCRect(236, 0, 300, 10)), 0);  // already selected
  EXPECT_EQ(guides.SelectCheck(UCRect(236, 0, 300, 10)), 0);
  EXPECT_EQ(guides.SelectCheck(UCRect()), 0);
  EXPECT_EQ(guides.ExistenceCheck(UCRect(0, 230, 10, 240)), 0);  // the horizontal one
  EXPECT_EQ(guides.ExistenceCheck(UCRect(0, 0, 10, 10)), 1);
  // A new selection with an empty rectangle deselects: 1 when something was selected.
  EXPECT_EQ(guides.SelectRectNew(UCRect()), 1);
  EXPECT_EQ(guides.GetSelectedGuideCount(), 0);
  EXPECT_EQ(guides.SelectRectNew(UCRect()), 0);
  EXPECT_EQ(guides.SelectRect(UCRect(0, 0, 300, 300), 1), 1);
  EXPECT_EQ(guides.SelectRect(UCRect(0, 0, 300, 10), 2), 1);
  EXPECT_EQ(guides.GetSelectedGuideCount(), 1);
  EXPECT_EQ(guides.SelectRect(UCRect(0, 0, 300, 300), 3), 0);
  // Locking deselects; unlocking leaves the selection.
  guides.Lock(0);
  EXPECT_EQ(guides.GetSelectedGuideCount(), 1);
  guides.Lock(1);
  EXPECT_EQ(guides.GetSelectedGuideCount(), 0);
  EXPECT_TRUE(guides.IsLocked());
}

TEST_F(GuideTest, MovingAndSnapping) {
  Make({At(10, 1), At(20, 0)});
  // 60 pixels at the offset resolution of 1200 are 1.27 mm; horizontal guides take the y part.
  guides.OffsetOffset(UCPoint(60, 0));
  EXPECT_NEAR(Mm(0), 11.27, 1e-9);
  EXPECT_NEAR(Mm(1), 20, 1e-9);
  guides.DeleteAllGuide();
  for (const Guide &g : {At(12.6, 1, 1), At(-7.5, 1, 1), At(3, 1, 0)}) guides.AddGuide(g);
  const UCLength grid(5, 2);
  guides.SnapOffset(UCPoint(0, 0), 1, 1, &grid, nullptr);
  EXPECT_NEAR(Mm(0), 15, 1e-9);
  EXPECT_NEAR(Mm(1), -10, 1e-9);  // halves away from zero
  EXPECT_NEAR(Mm(2), 3, 1e-9);    // not selected
  guides.SnapOffset(UCPoint(0, 0), 0, 0, &grid, nullptr);
  EXPECT_NEAR(Mm(2), 3, 1e-9);  // no snapping
}

TEST_F(GuideTest, DeleteFlewSplitsASpread) {
  // Pixel 500 at 600 dpi is 21.17 mm.
  Make({At(10, 1), At(30, 1), At(10, 0), At(21.2, 1)});
  std::unique_ptr<QVLayer> copied(guides.CopyLayer(1, &page, 0, 0));
  auto *right = dynamic_cast<QVGuideLayer *>(copied.get());
  ASSERT_TRUE(right);
  EXPECT_EQ(right->GetGuideCount(), 4);
  EXPECT_EQ(guides.DeleteFlew(4, 500), 0);
  EXPECT_EQ(right->DeleteFlew(8, 500), 0);
  // Each vertical guide stays on one page; the horizontal one on both.
  EXPECT_EQ(guides.GetVertGuideCount(), 1);
  EXPECT_EQ(right->GetVertGuideCount(), 2);
  EXPECT_EQ(guides.GetHorzGuideCount(), 1);
  EXPECT_EQ(right->GetHorzGuideCount(), 1);
  EXPECT_EQ(guides.DeleteFlew(2, 500), 0);
  guides.DeleteGuide(1);
  EXPECT_EQ(guides.DeleteFlew(8, 10000), 1);
}

TEST_F(GuideTest, FileRoundTripsAndDamagedCounts) {
  for (uint16_t version : {uint16_t(0x500), uint16_t(0x200)}) {
    guides.DeleteAllGuide();
    Make({At(10, 1, 1), At(25.5, 0)});
    guides.SetSerializeVersion(version);
    auto out = qvStoringArchive();
    guides.Write(*out);
    QVGuideLayer back;
    back.Read(*qvLoadingArchive(qvStoredBytes(*out)));
    ASSERT_EQ(back.GetGuideCount(), 2) << version;
    Guide g;
    back.GetGuideData(g, 0);
    EXPECT_EQ(g.position.GetAs(2), 10.0);
    EXPECT_EQ(g.selected, 1);
    back.GetGuideData(g, 1);
    EXPECT_EQ(g.orientation, 0);
  }
  // A count beyond the section is refused before anything is read.
  for (int32_t count : {-1, 3, 0x7FFFFFFF}) {
    auto bad = qvStoringArchive();
    bad->BeginSection();
    *bad << count << UCLength(1, 2) << int32_t(1) << int32_t(0);
    bad->EndSection();
    QVGuideLayer back;
    EXPECT_EQ(qvErrorOf([&] { back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*bad))); }), int(UC_ERR_FILE_FORMAT))
        << count;
    EXPECT_EQ(back.GetGuideCount(), 0);
  }
}

TEST_F(GuideTest, ScreenDrawing) {
  Make({At(10, 1), At(5, 0, 1)});
  guides.SetMainColor(0xFF00FF00u);
  QVFakePageView view(&page, 4096);
  const UCRect all(0, 0, 300, 300);
  QVBitmap bitmap = qvFilledBitmap(300, 300, 32, 0);
  guides.BitmapRender(&bitmap, &view, all);
  EXPECT_EQ(qvPixelBytes(bitmap, 236, 20), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(qvPixelBytes(bitmap, 20, 118), (std::vector<int>{0, 0, 255, 255}));  // selected: red
  EXPECT_EQ(qvPixelBytes(bitmap, 237, 20), (std::vector<int>{0, 0, 0, 0}));
  // An untransformed view clips to the update and takes its right side as outside; a rotated view tests
  // the whole line against the sides and draws it unclipped.
  struct RotatedView : QVFakePageView {
    using QVFakePageView::QVFakePageView;
    int IsRotate() override { return 1; }
  } rotated(&page, 4096);
  const UCRect edge(100, 0, 236, 50);
  QVBitmap plain = qvFilledBitmap(300, 300, 32, 0), turned = qvFilledBitmap(300, 300, 32, 0);
  guides.BitmapRender(&plain, &view, edge);
  guides.BitmapRender(&turned, &rotated, edge);
  EXPECT_EQ(qvPixelBytes(plain, 236, 20)[3], 0);
  EXPECT_EQ(qvPixelBytes(turned, 236, 200)[3], 255);
  EXPECT_EQ(qvPixelBytes(turned, 20, 118)[3], 0);  // the horizontal guide misses the update
  // Hidden, or another view mode: nothing.
  for (int pass = 0; pass < 2; ++pass) {
    QVBitmap none = qvFilledBitmap(300, 300, 32, 0);
    guides.SetVisibility(pass);
    view.m_viewMode = pass ? 258 : 0;
    guides.BitmapRender(&none, &view, all);
    EXPECT_EQ(qvPixelBytes(none, 236, 20), (std::vector<int>{0, 0, 0, 0})) << pass;
  }
}

}  // namespace
