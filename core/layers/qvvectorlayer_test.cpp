/*
 * Exercises the vector layer through its packet store, from creation, moving, region deletion,
 * copying and saving to drawing, and the byte readers of the converter. Strokes come from
 * qvAddTestStroke, whose fixed shape the expected numbers rest on: the second point lies 200 units
 * right of the start and the pen reaches 30 units around it. Moves are followed by comparing
 * points, rendering by measuring the ink on a white target.
 */
#include "core/layers/qvvectorlayer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvrenderlayerinfo.h"
#include "core/legacy/qvvectorfileconv.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/legacy/testsupport/qvvectortestdata.h"

namespace {

// Serialises a bare store, which gives the bytes that a layer section is expected to equal.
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
  // The store appears only with Create, not with the constructor.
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
  // Equal bytes show that WriteSelf puts nothing before or after the store's own section.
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
  // 1200 pixels at 1200 per inch are one inch, or 4800 units, so the start moves from 10 to 4810.
  layer.AdjustOffset(UCPoint(1200, 0));
  const QVVectorPacket &t = layer.GetDataBase()->GetPacketTable();
  EXPECT_EQ(t.GetPacketPoint(packet).x, 4810);
  EXPECT_EQ(t.GetPacketPoint(packet).y, 20);
  // The record points and the packet's extent must move along with the start, or drawing and
  // region searches would disagree.
  EXPECT_EQ(t.GetRecPoint(t.GetPacketRec(packet), 1).x, 4810 + 200);
  EXPECT_EQ(t.GetPacketExtent(packet).left, 4810 - 30);
}

TEST(QVVectorLayer, DeletingARegionTakesThePacketsTheLayerIndexes) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(100, 100, 2, 600, "lines");  // 800 units square
  QVVectorDataBase &db = *layer.GetDataBase();
  const int left = qvAddTestStroke(db, 10, 10, 0), right = qvAddTestStroke(db, 500, 500, 0);
  // An empty rectangle at the origin makes the pen's reach visible: it grows by 30 units on each
  // side.
  UCRect reach(0, 0, 0, 0);
  layer.InflateRectPacket(left, reach);
  EXPECT_EQ(reach, UCRect(-30, -30, 30, 30));
  // Touches the stroke that starts at (10, 10) and ends well before the one at (500, 500).
  layer.DelPacket(UCRect(0, 0, 100, 100));
  ASSERT_EQ(qvPacketList(db), std::vector<int>{right});
  // Read back, the store is indexed over the layer again.
  auto ar = qvStoringArchive();
  layer.WriteSelf(*ar);
  QVVectorLayer back;
  back.Create(100, 100, 2, 600, "back");
  back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
  // Finds the loaded stroke only if ReadSelf has rebuilt the index, as the layer's store was empty
  // when its first index was made.
  back.DelPacket(UCRect(450, 450, 800, 800));
  EXPECT_EQ(back.GetDataBase()->GetPacketCount(), 0);
}

TEST(QVVectorLayer, CopyKeepsThePackets) {
  QVTestMain main;
  QVVectorLayer layer;
  layer.Create(16, 16, 2, 600, "lines");
  qvAddTestStroke(*layer.GetDataBase(), 10, 20, 1);
  qvAddTestStroke(*layer.GetDataBase(), 30, 40, 1);
  // Both modes must bring the packets over, because the store is copied apart from the image.
  for (int copyImage : {0, 1}) {
    std::unique_ptr<QVLayer> copy(layer.CopyLayer(copyImage, nullptr, 0, 0));
    auto *v = dynamic_cast<QVVectorLayer *>(copy.get());
    ASSERT_TRUE(v && v->GetDataBase());
    ASSERT_EQ(v->GetDataBase()->GetPacketCount(), 2);
    const std::vector<int> list = qvPacketList(*v->GetDataBase());
    // The second packet still starts at x = 30, so the copy keeps the list order.
    EXPECT_EQ(v->GetDataBase()->GetPacketTable().GetPacketPoint(list[1]).x, 30);
  }
}

TEST(QVVectorLayer, CopyToMultiLayerStartsNewLayersWhenFull) {
  QVTestMain main;
  QVVectorLayer first;
  first.Create(16, 16, 2, 600, "lines");
  QVVectorDataBase big;
  big.Init();
  // This stroke alone takes the store past the 204-block limit, so the small one after it needs a
  // second layer.
  ASSERT_NE(qvAddTestStroke(big, 0, 0, 205 * 1024), 0);
  ASSERT_NE(qvAddTestStroke(big, 5, 5, 1), 0);
  UCTArray<QVVectorDataBase *> stores;
  stores.Add(&big);
  // Without an array the copy stops after the large packet and returns 0, leaving that packet in
  // the first layer.
  EXPECT_EQ(QVVectorLayer::CopyToMultiLayer(stores, &first, nullptr), 0);
  EXPECT_EQ(first.GetDataBase()->GetPacketCount(), 1);

  QVVectorLayer again;
  again.Create(16, 16, 2, 600, "lines");
  QVLayerPtrArray extra;
  ASSERT_EQ(QVVectorLayer::CopyToMultiLayer(stores, &again, &extra), 1);
  // The large packet fills the given layer and the small one lands in the single new layer.
  ASSERT_EQ(extra.GetSize(), 1);
  auto *next = dynamic_cast<QVVectorLayer *>(extra[0]);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->GetWidth(), 16);
  EXPECT_EQ(next->GetName(), again.GetName());
  EXPECT_EQ(next->GetDataBase()->GetPacketCount(), 1);
  // The array doesn't free its layers here, so the test deletes the one it got.
  delete extra[0];
}

// The packets' starts and their first records' second points, in list order.
std::vector<tagPOINT> PacketPoints(const QVVectorDataBase &db) {
  // Two points go in for each packet, so a move that reached the start but not the records, or the
  // reverse, would show.
  std::vector<tagPOINT> out;
  const QVVectorPacket &t = db.GetPacketTable();
  for (int q : qvPacketList(db)) {
    out.push_back(t.GetPacketPoint(q));
    out.push_back(t.GetRecPoint(t.GetPacketRec(q), 1));
  }
  return out;
}

TEST(QVVectorLayer, APageOpensItAsItselfAndKeepsAMoveThroughSaveAndSaveAs) {
  QVTestMain main;
  UCTestFolder folder;
  UCFilePath path = folder.PathOf("page.qpg");
  // Outlives the page objects below: filled before the first save, shifted by the move, then
  // compared after each reopening.
  std::vector<tagPOINT> before;
  {
    QVPageDocument page;
    qvTestGeometry(page, 64, 64);
    auto *old = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "lines"));
    ASSERT_TRUE(old && old->GetDataBase());
    qvAddTestStroke(*old->GetDataBase(), 800, 800, 2);
    qvAddTestStroke(*old->GetDataBase(), 1600, 2400, 0);
    before = PacketPoints(*old->GetDataBase());
    ASSERT_TRUE(page.OnSaveDocument(&path));
  }
  // One positive and one negative part test both directions; at 600 pixels per inch they come to
  // 240 and -56 units.
  const UCPoint move(30, -7);
  {
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(path));
    auto *opened = dynamic_cast<QVVectorLayer *>(page.GetLayer(0));
    ASSERT_TRUE(opened) << "opened as a placeholder";
    ASSERT_EQ(PacketPoints(*opened->GetDataBase()).size(), before.size());
    const double r = page.GetPageInfo()->GetOffsetResolution();
    ASSERT_GT(r, 0);
    // As the layer move tool moves a layer.
    opened->OffsetOffset(move);
    // Both calls are needed: OffsetOffset goes to the base class alone, and this one moves the
    // packets.
    opened->AdjustOffset(move);
    opened->PushModify();
    // A null path saves to the file that the page was opened from, which the loop below reads
    // first.
    ASSERT_TRUE(page.OnSaveDocument(nullptr));
    for (tagPOINT &p : before) {
      // Repeats the sum in AdjustOffset, including the cut towards zero, so the comparison can be
      // exact.
      p.x += static_cast<int32_t>(move.x * 4800 / r);
      p.y += static_cast<int32_t>(move.y * 4800 / r);
    }
  }
  UCTestFolder other;
  UCFilePath moved = other.PathOf("moved.qpg");
  // The order matters: the first pass checks the saved page and writes it under the second path,
  // which the next pass opens.
  for (UCFilePath *at : {&path, &moved}) {
    QVPageDocument page;
    ASSERT_TRUE(page.OnOpenDocument(*at));
    auto *back = dynamic_cast<QVVectorLayer *>(page.GetLayer(0));
    ASSERT_TRUE(back);
    const std::vector<tagPOINT> got = PacketPoints(*back->GetDataBase());
    ASSERT_EQ(got.size(), before.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].x, before[i].x) << i;
      EXPECT_EQ(got[i].y, before[i].y) << i;
    }
    if (at == &path) {
      ASSERT_TRUE(page.OnSaveDocument(&moved));
    }
  }
}

// The inked pixels' bounds of a white 32-bit target the layer rendered into.
UCRect Inked(UCVOffscreen *image) {
  // Starts inside out, so a target without ink keeps right at -1, which the tests check as below
  // 0. Right and bottom end one past the last inked pixel.
  UCRect r(1 << 20, 1 << 20, -1, -1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x)
      if ((qvTestPixel(image, x, y) & 0xFFFFFF) != 0xFFFFFF) {
        r.left = std::min<int>(r.left, x), r.top = std::min<int>(r.top, y);
        r.right = std::max<int>(r.right, x + 1), r.bottom = std::max<int>(r.bottom, y + 1);
      }
  return r;
}

TEST(QVVectorLayer, RenderDrawsThePacketsDirectlyWhenAskedOrFinerThanTheBase) {
  QVTestMain main;
  QVPageDocument page;
  qvTestGeometry(page, 64, 64);
  auto *layer = dynamic_cast<QVVectorLayer *>(qvAddLayer(page, QVKIND_VECTOR, 2, "lines"));
  ASSERT_TRUE(layer && layer->GetDataBase());
  // From (80, 160) to (280, 210) units: (20, 40) to (70, 52) at 1200 pixels per inch, with a pen head
  // reaching 3 pixels about it. The stored image stays empty, so only direct drawing shows ink.
  qvAddTestStroke(*layer->GetDataBase(), 80, 160, 0);
  struct Case {
    const char *what;
    int simple, direct;
    double resolution;
    bool ink;
  };
  const Case cases[] = {
      {"the stored rendering by default", 1, 0, 1200, false},
      {"asked for by the render", 1, 1, 1200, true},
      {"simple rendering off, finer than the base", 0, 0, 1200, true},
      {"simple rendering off, at the base", 0, 0, 600, false},
  };
  for (const Case &c : cases) {
    // The page is 64 pixels wide at 600 per inch, so a target at 1200 needs 128 to show the same
    // area.
    const int size = static_cast<int>(64 * c.resolution / 600);
    QVTestImage target = qvTestImage(32, size, size, c.resolution);
    target->RectFill(UCRect(0, 0, size, size), 0, 0xFFFFFFFFu);
    // The same layer serves all the cases, so each one sets the flag itself.
    layer->SetSimpleRender(c.simple);
    _RENDERLAYERINFO info;
    info.targetRect = UCRect(0, 0, size, size);
    info.directRender = c.direct;
    layer->Render(target.get(), nullptr, info);
    const UCRect ink = Inked(target.get());
    if (!c.ink) {
      EXPECT_LT(ink.right, 0) << c.what;
      continue;
    }
    // The line starts at pixel 20 and the pen reaches 3, so ink begins at 17. On the right it ends
    // at 70 + 3 + 1 = 74, as that bound is exclusive. Rows follow the same way: 40 - 3 = 37 and 52
    // + 3 + 1 = 56. One pixel is allowed for rounding.
    EXPECT_NEAR(ink.left, 17, 1) << c.what;
    EXPECT_NEAR(ink.right, 74, 1) << c.what;
    EXPECT_NEAR(ink.top, 37, 1) << c.what;
    EXPECT_NEAR(ink.bottom, 56, 1) << c.what;
    // At x = 45 the line runs near y = 46, so this pixel lies well inside the pen's reach.
    EXPECT_EQ(qvTestPixel(target.get(), 45, 45) & 0xFFFFFF, 0u) << c.what << ": the layer's black";
    EXPECT_EQ(layer->GetSimpleRender(), c.simple) << "settings restored";
  }
  // Hidden, nothing; a target rectangle that misses the stroke, nothing.
  QVTestImage target = qvTestImage(32, 128, 128, 1200);
  target->RectFill(UCRect(0, 0, 128, 128), 0, 0xFFFFFFFFu);
  _RENDERLAYERINFO info;
  // Starts at row 64, below the stroke's last ink at about row 56.
  info.targetRect = UCRect(0, 64, 128, 128);
  info.directRender = 1;
  layer->Render(target.get(), nullptr, info);
  EXPECT_LT(Inked(target.get()).right, 0);
  info.targetRect = UCRect(0, 0, 128, 128);
  // The full rectangle is back, so hiding the layer is now the only reason for the target to stay
  // white.
  layer->SetVisibility(0);
  layer->Render(target.get(), nullptr, info);
  EXPECT_LT(Inked(target.get()).right, 0);
  // A colorized layer draws in its main colour.
  layer->SetVisibility(1);
  layer->Colorize(1);
  layer->SetMainColor(0xFFFF0000u);
  // The target can be used again without a refill, since the two renders before left no ink on it.
  layer->Render(target.get(), nullptr, info);
  EXPECT_EQ(qvTestPixel(target.get(), 45, 45) & 0xFFFFFF, 0xFF0000u);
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
  // 2.0f has the bits 0x40000000, so its last two bytes are 00 40, which read as 0x4000.
  EXPECT_EQ(QVVectorFileConv::ReadUINT16(cursor, bytes + 8), 0x4000);
  EXPECT_EQ(cursor, bytes + 8);
  cursor = bytes + 6;
  // Four bytes are wanted and two are left, so the read throws.
  EXPECT_EQ(qvErrorCodeOf([&] { QVVectorFileConv::ReadUINT32(cursor, bytes + 8); }), 0x2001000B);
  // The check comes before the cursor moves, so a caller can still read something shorter from the
  // same place.
  EXPECT_EQ(cursor, bytes + 6);
  EXPECT_EQ(qvErrorCodeOf([&] { QVVectorFileConv::ReadRectF(cursor, bytes + 8); }), 0x2001000B);
}

}  // namespace
