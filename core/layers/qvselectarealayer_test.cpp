/*
 * Exercises the selection layer's seed list, its storage and its drawing rule. Selection and
 * storage start from the three seeds of AreaWithSeeds, of which the middle one is selected. The
 * storage tests write a layer to memory and read the bytes into a fresh one, once after damaging
 * the seed count. The drawing test marks one pixel and looks for it in a new target image for each
 * case.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvselectarealayer.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/layers/testsupport/qvtestimage.h"

namespace qvselectarealayer_test {

namespace {

using Seed = QVSelectAreaLayer::_SEEDPOSINFO;

// The last field of each seed, 7 to 9, differs so that a round trip can show that values stay with
// their own seeds.
std::unique_ptr<QVSelectAreaLayer> AreaWithSeeds() {
  auto layer = std::make_unique<QVSelectAreaLayer>();
  layer->AddSeedInfo({10, 10, 0, 7});
  layer->AddSeedInfo({20, 20, 1, 8});
  layer->AddSeedInfo({30, 30, 0, 9});
  return layer;
}

TEST(QVSelectAreaLayer, SelectingByRectangle) {
  QVSelectAreaLayer empty;
  // With no seeds there is nothing to change, however large the rectangle, and SelectCheck reports
  // 1 for nothing hit.
  EXPECT_EQ(empty.SelectRectNew(UCRect(-100000, -100000, 100000, 100000)), 0);
  EXPECT_EQ(empty.SelectCheck(UCRect()), 1);

  auto layer = AreaWithSeeds();
  EXPECT_EQ(layer->SelectCheck(UCRect()), 0);  // one selected seed, anywhere
  // The selected seed is at (20, 20), outside a rectangle that ends at 15; the seed at (10, 10)
  // lies inside but is not selected.
  EXPECT_EQ(layer->SelectCheck(UCRect(0, 0, 15, 15)), 1);
  EXPECT_EQ(layer->SelectCheck(UCRect(0, 0, 25, 25)), 0);
  // Right and bottom edges are outside.
  EXPECT_EQ(layer->SelectRectAdd(UCRect(0, 0, 10, 40)), 0);
  EXPECT_EQ(layer->SelectRectAdd(UCRect(0, 0, 40, 10)), 0);
  // A rectangle one pixel wide and high holds the seed on its left and top edges.
  EXPECT_EQ(layer->SelectRectAdd(UCRect(10, 10, 11, 11)), 1);
  EXPECT_EQ(layer->GetSelectedSeedInfoCount(), 2);
  // The seeds at 10 and 20 are cleared and the one at 30, index 2, becomes the only one selected.
  EXPECT_EQ(layer->SelectRectNew(UCRect(30, 30, 31, 31)), 1);
  EXPECT_EQ(layer->GetSelectedSeedInfoCount(), 1);
  Seed s;
  layer->GetSeedInfo(s, 2);
  EXPECT_EQ(s.selected, 1);
  EXPECT_EQ(layer->SelectRect(UCRect(0, 0, 100, 100), 2), 1);
  EXPECT_EQ(layer->GetSelectedSeedInfoCount(), 0);
  // An unknown mode returns 0 and touches no flag.
  EXPECT_EQ(layer->SelectRect(UCRect(0, 0, 100, 100), 3), 0);

  layer->SelectSeedInfo(0, 1);
  // Removes the seed selected just above; the other two were cleared by the remove call and stay.
  layer->DeleteSeedInfo();
  EXPECT_EQ(layer->GetSeedInfoCount(), 2);
  layer->DeleteSeedInfo(5);
  EXPECT_EQ(layer->GetSeedInfoCount(), 2);
}

TEST(QVSelectAreaLayer, SeedsAndModeRoundTrip) {
  QVTestMain main;
  struct Case {
    uint16_t version;
    uint32_t mode, readMode;
  };
  // Mode 1, quick mask, comes back as 0, while mode 2 is kept.
  const Case cases[] = {{0x500, 1, 0}, {0x500, 2, 2}, {0x400, 2, 2}, {0x200, 1, 0}, {0x200, 2, 2}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.version << " mode " << c.mode);
    auto layer = AreaWithSeeds();
    layer->Create(16, 16, 8, 600, "area");
    layer->SetSelectMode(c.mode);
    layer->SetSerializeVersion(c.version);
    auto ar = qvStoringArchive();
    layer->Write(*ar);
    QVSelectAreaLayer back;
    // The version has to be set before reading, because ReadSelf chooses the section layout by it.
    back.SetSerializeVersion(c.version);
    back.Read(*qvLoadingArchive(qvStoredBytes(*ar)));
    EXPECT_EQ(back.GetSelectMode(), c.readMode);
    ASSERT_EQ(back.GetSeedInfoCount(), 3);
    Seed s;
    back.GetSeedInfo(s, 1);
    EXPECT_EQ(s.x, 20);
    EXPECT_EQ(s.selected, 1);
    EXPECT_EQ(s.value, 8);
  }
}

TEST(QVSelectAreaLayer, SeedCountBeyondTheSectionIsRefused) {
  QVTestMain main;
  auto layer = AreaWithSeeds();
  layer->Create(16, 16, 8, 600, "area");
  auto ar = qvStoringArchive();
  layer->Write(*ar);
  QVBytes bytes = qvStoredBytes(*ar);
  // The seed section ends the file: count, three seeds of 16 bytes, the mode.
  const size_t count = bytes.size() - 4 - 3 * 16 - 4;
  ASSERT_EQ(bytes[count], 3);
  // Sets the count's high byte, making it 0x10000003. Times 16 that is 0x100000030, which cut to
  // 32 bits would be 48 and would pass against the 52 bytes left. The count is refused because the
  // product is formed in 64 bits.
  bytes[count + 3] = 0x10;
  QVSelectAreaLayer back;
  EXPECT_EQ(qvErrorOf([&] { back.Read(*qvLoadingArchive(bytes)); }), UC_ERR_FILE_FORMAT);
}

TEST(QVSelectAreaLayer, DrawsOnlyOnThePlainDisplay) {
  QVTestMain main;
  QVSelectAreaLayer layer;
  layer.Create(8, 8, 8, 600, "area");
  {
    UCVOffscreenAutoLock lock(layer.GetOffscreenImage(), 1);
    layer.GetOffscreenImage()->MoveCursor(2, 2);
    layer.GetOffscreenImage()->Set8BitColor(255);
  }
  struct Case {
    bool view;
    uint32_t flags;
    uint32_t mode;
    bool drawn;
  };
  // Mode 2 without a view is still drawn, since exclusion applies to the page display. Both cases
  // with a view carry a non-zero flag, which is enough to suppress drawing in mode 0.
  const Case cases[] = {
      {false, 0, 0, true},  {false, QVRENDER_OUTPUT, 0, false}, {false, 0, 2, true},
      {true, 0x100, 0, false}, {true, 0x1, 0, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.view << " " << c.flags << " " << c.mode);
    if (c.view) {
      QVFakePageView view;
      _RENDERLAYERINFO info;
      info.renderFlags = c.flags;
      info.targetRect = UCRect(0, 0, 8, 8);
      QVTestImage target = qvTestImage(32, 8, 8, 600);
      layer.SetSelectMode(c.mode);
      layer.Render(target.get(), &view, info);
      EXPECT_EQ(qvTestPixel(target.get(), 2, 2), 0u);
      continue;
    }
    _RENDERLAYERINFO info;
    info.renderFlags = c.flags;
    info.targetRect = UCRect(0, 0, 8, 8);
    QVTestImage target = qvTestImage(32, 8, 8, 600);
    // One layer serves all cases, so the mode has to be set again for each.
    layer.SetSelectMode(c.mode);
    layer.Render(target.get(), nullptr, info);
    EXPECT_EQ(qvTestPixel(target.get(), 2, 2) != 0, c.drawn);
  }
}

}  // namespace

}  // namespace qvselectarealayer_test
