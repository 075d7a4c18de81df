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

namespace {

QVLegacyPacket Stroke(int32_t x, int32_t y, int pressures) {
  QVLegacyPacket p;
  p.flg = 0x10;  // a bit without meaning for drawing, kept as it is
  p.drawFlg = 5;
  p.color = 0xFF102030;
  const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
  p.penHead.Set(1.0f, 0.25f, 12.0f, 2, square, 4);
  p.point = {x, y};
  QVLegacyRecord r;
  r.control = {x + 100, y};
  r.end = {x + 200, y + 50};
  for (int i = 0; i < pressures; ++i) r.pressures.push_back({1.0f + i, 1.0f, 0.0f, 10.0f * i});
  p.records.push_back(r);
  p.extent = {x - 30, y - 30, x + 230, y + 80};
  return p;
}

int ErrorOf(const std::function<void()> &f) {
  try {
    f();
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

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

TEST(QVVectorLayer, StoreRoundTripsByteIdenticallyInListOrder) {
  for (uint32_t order : {4u, 8u}) {
    SCOPED_TRACE(order);
    QVVectorDataBase db;
    db.Init();
    db.RegPacketFromPacket(Stroke(500, 900, 3), 1, nullptr);
    db.RegPacketFromPacket(Stroke(-40, 7, 0), 1, nullptr);
    db.RegPacketFromPacket(Stroke(1, 2, 1), 1, nullptr);
    const QVBytes first = Saved(db, order);
    QVVectorDataBase back;
    back.Init();
    back.Load(*qvLoadingArchive(first, order));
    ASSERT_EQ(back.GetPacketCount(), 3);
    EXPECT_EQ(back.GetPacket(1).point.x, 500);
    EXPECT_EQ(back.GetPacket(2).point.x, -40);
    EXPECT_EQ(back.GetPacket(1).records[0].pressures.size(), 3u);
    EXPECT_EQ(back.GetPacket(1).flg, 0x10u);
    EXPECT_EQ(back.GetNextID(), 3);
    EXPECT_EQ(Saved(back, order), first);
  }
  QVVectorDataBase empty;
  empty.Init();
  // Length, the three header words and the end marker.
  EXPECT_EQ(Saved(empty).size(), 20u);
}

TEST(QVVectorLayer, LayerSectionIsTheStoreOnly) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  layer.GetDataBase()->RegPacketFromPacket(Stroke(10, 20, 2), 1, nullptr);
  auto ar = qvStoringArchive();
  layer.WriteSelf(*ar);
  EXPECT_EQ(qvStoredBytes(*ar), Saved(*layer.GetDataBase()));
  QVVectorLayer back;
  back.Create(16, 16, 2, 600, "back");
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  EXPECT_EQ(back.GetDataBase()->GetPacketCount(), 1);
}

TEST(QVVectorLayer, DamagedStoresAreRefusedAndAddNothing) {
  QVVectorDataBase db;
  db.Init();
  db.RegPacketFromPacket(Stroke(0, 0, 2), 1, nullptr);
  const QVBytes good = Saved(db);
  struct Case {
    const char *what;
    size_t at;      // byte to change, or the length to cut to
    int cut;
    int error;
  };
  const Case cases[] = {
      {"magic", 4, 0, 0x2001000B},
      {"kind", 8, 0, 0x2001000B},
      {"version", 12, 0, 0x2001000C},
      {"cut inside the packet", 40, 1, 0x2001000B},
      {"cut inside a pressure", good.size() - 14, 1, 0x2001000B},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVBytes bytes = good;
    if (c.cut) {
      bytes.resize(c.at);
      const uint32_t body = static_cast<uint32_t>(bytes.size() - 4);
      std::memcpy(bytes.data(), &body, 4);  // little-endian archive: the section ends with the bytes
    } else {
      bytes[c.at] ^= 0x40;
    }
    QVVectorDataBase into;
    into.Init();
    into.RegPacketFromPacket(Stroke(9, 9, 0), 1, nullptr);
    EXPECT_EQ(ErrorOf([&] { into.Load(*qvLoadingArchive(bytes)); }), c.error);
    EXPECT_EQ(into.GetPacketCount(), 1);
  }
}

TEST(QVVectorLayer, EveryCutOfAStoreIsRefusedWhole) {
  QVVectorDataBase db;
  db.Init();
  db.RegPacketFromPacket(Stroke(0, 0, 2), 1, nullptr);
  db.RegPacketFromPacket(Stroke(5, 5, 1), 1, nullptr);
  const QVBytes good = Saved(db);
  for (size_t n = 4; n < good.size(); ++n) {
    QVBytes bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    const uint32_t body = static_cast<uint32_t>(n - 4);
    std::memcpy(bytes.data(), &body, 4);
    QVVectorDataBase into;
    into.Init();
    EXPECT_NE(ErrorOf([&] { into.Load(*qvLoadingArchive(bytes)); }), 0) << n;
    EXPECT_EQ(into.GetPacketCount(), 0) << n;
  }
}

TEST(QVVectorLayer, NonFiniteRealsAreRefusedAndAddNothing) {
  const float nan = std::nanf(""), inf = HUGE_VALF;
  const struct Case {
    const char *what;
    float flatness, angle, size, maxScale, pressure;
  } cases[] = {
      {"pen size NaN", 1, 0, nan, 1, 1},
      {"pen angle infinite", 1, inf, 12, 1, 1},
      {"largest scale infinite", 1, 0, 12, inf, 1},
      {"pressure NaN", 1, 0, 12, 1, nan},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVLegacyPacket p = Stroke(0, 0, 1);
    const int16_t square[8] = {-30, -30, 30, -30, 30, 30, -30, 30};
    p.penHead.Set(c.flatness, c.angle, c.size, 2, square, 4);
    p.maxScale = c.maxScale;
    p.records[0].pressures[0].scale = c.pressure;
    // Written byte by byte, as a damaged file would hold them.
    auto ar = qvStoringArchive(4);
    ar->BeginSection();
    *ar << QVVECTOR_MAGIC << QVVECTOR_KIND << QVVECTOR_VERSION << int32_t{1} << p.flg << p.drawFlg;
    ar->Write(p.penHead.bytes, sizeof p.penHead.bytes);
    *ar << p.color << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{9} << int32_t{9} << p.id;
    ar->Write(&p.maxScale, 4);
    *ar << int32_t{1} << int32_t{1} << int32_t{1} << int32_t{2} << int32_t{2} << int32_t{1};
    ar->Write(&p.records[0].pressures[0].scale, 4);
    *ar << 1.0f << 0.0f << 0.0f << int32_t{0} << int32_t{0} << int32_t{0} << int32_t{0};
    ar->EndSection();
    QVVectorDataBase into;
    into.Init();
    EXPECT_EQ(ErrorOf([&] { into.Load(*qvLoadingArchive(qvStoredBytes(*ar))); }), 0x2001000B);
    EXPECT_EQ(into.GetPacketCount(), 0);
  }
}

TEST(QVVectorLayer, PenHeadsWrittenBigEndianAreSwappedBack) {
  QVVectorDataBase db;
  db.Init();
  QVLegacyPacket p = Stroke(0, 0, 0);
  QVLegacyPacket tiny = p;
  tiny.penHead.Set(0.0005f, 0, 12.0f, 0, nullptr, 0);
  for (int o = 0; o < 12; o += 4) std::reverse(p.penHead.bytes + o, p.penHead.bytes + o + 4);
  for (int o = 12; o < 48; o += 2) std::swap(p.penHead.bytes[o], p.penHead.bytes[o + 1]);
  db.RegPacketFromPacket(p, 1, nullptr);
  db.RegPacketFromPacket(tiny, 1, nullptr);
  QVVectorDataBase back;
  back.Init();
  back.Load(*qvLoadingArchive(Saved(db)));
  EXPECT_EQ(back.GetPacket(1).penHead.GetFlatness(), 1.0f);
  EXPECT_EQ(back.GetPacket(1).penHead.GetCount(), 4);
  int16_t x = 0, y = 0;
  back.GetPacket(1).penHead.GetVertex(1, x, y);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, -30);
  // Too flat to be meant: read as swapped even though it was not.
  EXPECT_NE(back.GetPacket(2).penHead.GetSize(), 12.0f);
}

TEST(QVVectorLayer, ExtentAndReach) {
  QVVectorDataBase db;
  db.Init();
  QVLegacyPacket p = Stroke(100, 100, 0);
  p.maxScale = 0.5f;
  db.RegPacketFromPacket(p, 1, nullptr);
  db.GeneratePacketExtent(1);
  // max scale 1.0, pen head 12: round(12 + 18) on each side of the points' bounds.
  EXPECT_EQ(db.GetPacket(1).maxScale, 1.0f);
  const RECT e = db.GetPacket(1).extent;
  EXPECT_EQ(e.left, 70);
  EXPECT_EQ(e.top, 70);
  EXPECT_EQ(e.right, 330);
  EXPECT_EQ(e.bottom, 180);
  db.RegPacketFromPacket(Stroke(0, 0, 3), 1, nullptr);  // scales up to 3
  db.GeneratePacketExtent(2);
  EXPECT_EQ(db.GetPacket(2).extent.left, -90);
}

TEST(QVVectorLayer, AdjustOffsetMovesPacketsByInches) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  layer.SetOffsetResolution(1200);
  layer.GetDataBase()->RegPacketFromPacket(Stroke(10, 20, 0), 1, nullptr);
  layer.AdjustOffset(UCPoint(1200, 0));
  const QVLegacyPacket &p = layer.GetDataBase()->GetPacket(1);
  EXPECT_EQ(p.point.x, 4810);
  EXPECT_EQ(p.point.y, 20);
  EXPECT_EQ(p.records[0].end.x, 4810 + 200);
  EXPECT_EQ(p.extent.left, 4810 - 30);
}

TEST(QVVectorLayer, CopyKeepsThePackets) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  layer.GetDataBase()->RegPacketFromPacket(Stroke(10, 20, 1), 1, nullptr);
  layer.GetDataBase()->RegPacketFromPacket(Stroke(30, 40, 1), 1, nullptr);
  for (int copyImage : {0, 1}) {
    std::unique_ptr<QVLayer> copy(layer.CopyLayer(copyImage, nullptr, 0, 0));
    auto *v = dynamic_cast<QVVectorLayer *>(copy.get());
    ASSERT_TRUE(v && v->GetDataBase());
    ASSERT_EQ(v->GetDataBase()->GetPacketCount(), 2);
    EXPECT_EQ(v->GetDataBase()->GetPacket(2).point.x, 30);
  }
}

TEST(QVVectorLayer, CopyToMultiLayerStartsNewLayersWhenFull) {
  QVTestMain main;
  QVVectorLayer first;
  first.Create(16, 16, 2, 600, "lines");
  QVVectorDataBase big;
  big.Init();
  QVLegacyPacket p = Stroke(0, 0, 205 * 1024);
  big.RegPacketFromPacket(p, 1, nullptr);
  big.RegPacketFromPacket(Stroke(5, 5, 1), 1, nullptr);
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
  EXPECT_EQ(ErrorOf([&] { QVVectorFileConv::ReadUINT32(cursor, bytes + 8); }), 0x2001000B);
  EXPECT_EQ(cursor, bytes + 6);
  EXPECT_EQ(ErrorOf([&] { QVVectorFileConv::ReadRectF(cursor, bytes + 8); }), 0x2001000B);
}

}  // namespace
