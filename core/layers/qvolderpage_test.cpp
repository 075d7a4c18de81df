/*
 * Saves a three-layer page at each of three versions, reopens it and compares layer names, classes
 * and the seed count. Each pass builds its own main object, folder and page, so no version sees
 * the state of another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvselectarealayer.h"
#include "core/layers/qvtemplatelayer.h"

namespace {

// Pages with the raster V3, select-area and template kinds reopen with the same layers at every
// save version.
TEST(QVOlderPages, KindsReopenAtEveryVersion) {
  for (uint16_t version : {0x500, 0x400, 0x200}) {
    SCOPED_TRACE(testing::Message() << std::hex << version);
    QVTestMain main;
    UCTestFolder folder;
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    qvAddLayer(page, QVKIND_TEMPLATE, 32, "tpl");
    // Type 0 is plain gray, so the 0x200 save takes the raster form and not the tone form; -1
    // keeps the threshold.
    qvAddLayer(page, QVKIND_RASTER_V3, 8, "gray")->SetMonoTraceType(0, -1);
    auto *area = static_cast<QVSelectAreaLayer *>(qvAddLayer(page, QVKIND_SELECT_AREA, 8, "area"));
    area->AddSeedInfo({3, 4, 1, 0});
    page.SetSerializeVersion(version);
    UCFilePath path = folder.PathOf("page.qpg");
    // A failed ASSERT leaves the whole test, so the remaining versions are not tried either.
    ASSERT_TRUE(page.OnSaveDocument(&path));

    QVPageDocument read;
    ASSERT_TRUE(read.OnOpenDocument(path));
    std::vector<std::string> names;
    for (int i = 0; i < read.GetLayerCount(); ++i) names.push_back(read.GetLayer(i)->GetName().GetStr());
    // A raster layer converted from the older form gets its empty ruler below it.
    const bool converted = version == 0x200;
    EXPECT_EQ(names, converted ? (std::vector<std::string>{"tpl", "Ruler", "gray", "area"})
                               : (std::vector<std::string>{"tpl", "gray", "area"}));
    // The checks below index layers by position, so a wrong count moves on to the next version.
    if (names.size() != (converted ? 4u : 3u)) continue;
    const int gray = converted ? 2 : 1;
    EXPECT_TRUE(dynamic_cast<QVTemplateLayer *>(read.GetLayer(0)));
    EXPECT_TRUE(dynamic_cast<QVRasterV3Layer *>(read.GetLayer(gray)));
    if (converted) {
      EXPECT_EQ(read.GetLayerArray()->GetUpperIndentLayer(read.GetLayer(1)), read.GetLayer(gray));
    }
    // The area follows the gray layer: index 2 normally, 3 when the ruler is present.
    auto *back = dynamic_cast<QVSelectAreaLayer *>(read.GetLayer(gray + 1));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetSeedInfoCount(), 1);
  }
}

}  // namespace
