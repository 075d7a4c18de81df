#include "core/layers/qvvectorlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "common/base/ucexception.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvvectorfileconv.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

namespace {

QVBytes Saved(const QVVectorDataBase &db, uint32_t order = 4) {
  auto ar = qvStoringArchive(order);
  db.Save(*ar);
  return qvStoredBytes(*ar);
}

TEST(QVVectorLayer, NewLayer) {
  QVTestMain main;
  QVVectorLayer layer;
  EXPECT_EQ(layer.GetLayerType(), QVKIND_VECTOR);
  EXPECT_EQ(layer.GetPrintability(), 1u);
  EXPECT_TRUE(layer.IsVisibility());
  EXPECT_FALSE(layer.IsModifiable());
  EXPECT_EQ(layer.GetSimpleRender(), 1);
  EXPECT_FALSE(layer.GetVectorObject());
  layer.Create(32, 16, 2, 600, "lines");
  ASSERT_TRUE(layer.GetDataBase());
  EXPECT_EQ(layer.GetDataBase()->GetPacketCount(), 0);
  EXPECT_EQ(layer.GetDataBase()->GetLayerObject(), &layer);
}

TEST(QVVectorLayer, LayerSectionIsTheStoreOnly) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  qvAddTestStroke(*layer.GetDataBase(), 10, 20, 2);
  auto ar = qvStoringArchive();
  layer.WriteSelf(*ar);
  EXPECT_EQ(qvStoredBytes(*ar), Saved(*layer.GetDataBase()));
  QVVectorLayer back;
  back.Create(16, 16, 2, 600, "back");
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(back.GetDataBase()->GetPacketCount(), 1);
}

TEST(QVVectorLayer, AdjustOffsetMovesPacketsByInches) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  layer.SetOffsetResolution(1200);
  const int packet = qvAddTestStroke(*layer.GetDataBase(), 10, 20, 0);
  layer.AdjustOffset(UCPoint(1200, 0));
  const QVVectorPacket &t = layer.GetDataBase()->GetPacketTable();
  EXPECT_EQ(t.GetPacketPoint(packet).x, 4810);
  EXPECT_EQ(t.GetPacketPoint(packet).y, 20);
  EXPECT_EQ(t.GetRecPoint(t.GetPacketRec(packet), 1).x, 4810 + 200);
  EXPECT_EQ(t.GetPacketExtent(packet).left, 4810 - 30);
}

TEST(QVVectorLayer, DeletingARegionTakesThePacketsTheLayerIndexes) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(100, 100, 2, 600, "lines");  // 800 units square
  QVVectorDataBase &db = *layer.GetDataBase();
  const int left = qvAddTestStroke(db, 10, 10, 0), right = qvAddTestStroke(db, 500, 500, 0);
  UCRect reach(0, 0, 0, 0);
  layer.InflateRectPacket(left, reach);
  EXPECT_EQ(reach, UCRect(-30, -30, 30, 30));
  layer.DelPacket(UCRect(0, 0, 100, 100));
  ASSERT_EQ(qvPacketList(db), std::vector<int>{right});
  // Read back, the store is indexed over the layer again.
  auto ar = qvStoringArchive();
  layer.WriteSelf(*ar);
  QVVectorLayer back;
  back.Create(100, 100, 2, 600, "back");
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  back.DelPacket(UCRect(450, 450, 800, 800));
  EXPECT_EQ(back.GetDataBase()->GetPacketCount(), 0);
}

TEST(QVVectorLayer, CopyKeepsThePackets) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  qvAddTestStroke(*layer.GetDataBase(), 10, 20, 1);
  qvAddTestStroke(*layer.GetDataBase(), 30, 40, 1);
  for (int copyImage : {0, 1}) {
    std::unique_ptr<QVLayer> copy(layer.CopyLayer(copyImage, nullptr, 0, 0));
    auto *v = dynamic_cast<QVVectorLayer *>(copy.get());
    ASSERT_TRUE(v && v->GetDataBase());
    ASSERT_EQ(v->GetDataBase()->GetPacketCount(), 2);
    const std::vector<int> list = qvPacketList(*v->GetDataBase());
    EXPECT_EQ(v->GetDataBase()->GetPacketTable().GetPacketPoint(list[1]).x, 30);
  }
}

TEST(QVVectorLayer, CopyToMultiLayerStartsNewLayersWhenFull) {
  QVTestMain main;
  QVVectorLayer first;
  first.Create(16, 16, 2, 600, "lines");
  QVVectorDataBase big;
  big.Init();
  ASSERT_NE(qvAddTestStroke(big, 0, 0, 205 * 1024), 0);
  ASSERT_NE(qvAddTestStroke(big, 5, 5, 1), 0);
  UCTArray<QVVectorDataBase *> stores;
  stores.Add(&big);
  EXPECT_EQ(QVVectorLayer::CopyToMultiLayer(stores, &first, nullptr), 0);
  EXPECT_EQ(first.GetDataBase()->GetPacketCount(), 1);

  QVVectorLayer again;
  again.Create(16, 16, 2, 600, "lines");
  QVLayerPtrArray extra;
  ASSERT_EQ(QVVectorLayer::CopyToMultiLayer(stores, &again, &extra), 1);
  ASSERT_EQ(extra.GetSize(), 1);
  auto *next = dynamic_cast<QVVectorLayer *>(extra[0]);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetWidth(), 16);
  EXPECT_EQ(next->GetName(), again.GetName());
  EXPECT_EQ(next->GetDataBase()->GetPacketCount(), 1);
  delete extra[0];
}

TEST(QVVectorFileConv, ByteReaders) {
  const float xy[2] = {1.0f, 2.0f};
  unsigned char bytes[8];
  std::memcpy(bytes, xy, 8);  // little-endian build
  const unsigned char *cursor = bytes;
  const tagPOINTF p = QVVectorFileConv::ReadPointF(cursor, bytes + 8);
  EXPECT_EQ(p.x, 1.0f);
  EXPECT_EQ(p.y, 2.0f);
  EXPECT_EQ(cursor, bytes + 8);
  cursor = bytes + 6;
  EXPECT_EQ(QVVectorFileConv::ReadUINT16(cursor, bytes + 8), 0x4000);
  EXPECT_EQ(cursor, bytes + 8);
  cursor = bytes + 6;
  EXPECT_EQ(qvErrorCodeOf([&] { QVVectorFileConv::ReadUINT32(cursor, bytes + 8); }), 0x2001000B);
  EXPECT_EQ(cursor, bytes + 6);
  EXPECT_EQ(qvErrorCodeOf([&] { QVVectorFileConv::ReadRectF(cursor, bytes + 8); }), 0x2001000B);
}

}  // namespace
