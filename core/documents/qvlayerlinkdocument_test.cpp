/*
 * Saves a list of two layers to a test folder, then reads the same file back twice, first with
 * conversion of older layers on and then with it off. One page creates the written layers and is
 * handed to the writing document and both reading ones. The two passes should differ only in what
 * becomes of the first layer, an older vector layer.
 */
#include "core/documents/qvlayerlinkdocument.h"

#include <gtest/gtest.h>

#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvunknownlayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

namespace {

// A list of layers holding an older vector layer with one stroke, as older materials do.
TEST(QVLayerLinkDocument, AnOlderLayerComesBackConvertedOrHeldWithWhatItKeeps) {
  QVTestMain main;
  UCTestFolder folder;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  UCFilePath path = folder.PathOf("material.qlk");
  {
    QVLayerLinkDocument link(&page);
    auto *old = dynamic_cast<QVVectorLayer *>(page.CreateNewLayer(0, 0, 2, 600, "lines", QVKIND_VECTOR, 1));
    ASSERT_TRUE(old && old->GetDataBase());
    _VREGISTINFO info{};
    info.color = 0xFF000000;
    info.penHead.Set(1, 0, 24, 0, nullptr, 0);
    _VCURVE c{};
    c.start = {800, 800};
    c.control = {1600, 800};
    c.end = {2400, 1600};
    // This one curve is what the converting pass later counts as 1 stroke, so the setup stops here
    // if it was not registered.
    ASSERT_NE(old->GetDataBase()->RegPacketFromCurve(&c, 1, nullptr, info), 0);
    link.AddLayer(old, 1);
    link.AddLayer(page.CreateNewLayer(0, 0, 8, 600, "ink", QVKIND_RASTER_V3, 1), 1);
    ASSERT_TRUE(link.OnSaveDocument(&path));
  }
  for (int convert : {1, 0}) {
    SCOPED_TRACE(convert);
    QVLayerLinkDocument read(&page);
    read.SetUnknownConvert(convert);
    ASSERT_TRUE(read.OnOpenDocument(path));
    ASSERT_EQ(read.GetLayerCount(), 2);
    // Checked ahead of the branch because the raster layer must keep its kind and its second place
    // in both passes.
    EXPECT_EQ(read.GetLayer(1)->GetLayerType(), QVKIND_RASTER_V3);
    if (convert) {
      auto *v4 = dynamic_cast<QVVectorV4Layer *>(read.GetLayer(0));
      ASSERT_TRUE(v4);
      EXPECT_EQ(v4->GetDataBase()->GetStroke().GetCount(), 1);
      EXPECT_STREQ(v4->GetName().GetStr(), "lines");
    } else {
      auto *held = dynamic_cast<QVUnknownLayer *>(read.GetLayer(0));
      ASSERT_TRUE(held);
      // Being held is not enough: the held layer must still carry the older vector layer inside
      // it.
      EXPECT_TRUE(dynamic_cast<QVVectorLayer *>(held->GetOrgLayer())) << "held, but with nothing to draw";
    }
  }
}

}  // namespace
