/*
 * Checks what survives when strokes and packets are converted down to the older vector layer, back
 * up again, and through CheckAndConvertLayer. Layers builds one layer of either kind; AddStroke
 * fills the current one and AddPacket the older one. At 600 dpi an inch holds 600 x 16 = 9600
 * current units against 4800 older ones, so the expected coordinates differ by a factor of 2 and
 * lose their halves on the way down.
 */
#include "core/vector/qvvec4convert.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "core/legacy/testsupport/qvvectortestdata.h"
#include "core/vector/qvvrecords.h"

namespace {

struct Layers {
  // The static initialiser runs once per process, so the first fixture alone creates the virtual
  // memory, ahead of the Create calls below.
  Layers() {
    static const bool ready = [] {
      ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
      return true;
    }();
    (void)ready;
    v4.Create(64, 64, 8, 600, "v4");
    old.Create(64, 64, 2, 600, "old");
  }
  QVTestMain main;
  QVVectorV4Layer v4;
  QVVectorLayer old;
};

// A two-curve stroke with width samples and a polygon pen of `points` vertices.
QVVStroke *AddStroke(QVVectorV4Layer &layer, uint32_t colour, int points) {
  QVVec4DataBase *store = layer.GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 0.5f;
  ph.angle = 0.25f;
  ph.kind = 2;
  ph.pointCount = points;
  for (int i = 0; i < points; ++i) ph.points[i] = UCPoint(i, -i);
  QVVStroke *s = store->AddStroke(QVV_SCALE_RADIUS, store->GetSamePenHead(&ph), 20, colour, nullptr);
  QVVCurve *a = s->AddCurve(UCPoint(100, 200), UCPoint(300, 250));
  // The arguments are scale, t, angle and ratio: the pen radius of 20 grows to 40 over this curve
  // and shrinks to 10 over the next.
  a->AddLineScale(1, 0, 0, 1);
  a->AddLineScale(2, 1, 0, 1);
  QVVCurve *b = s->AddCurve(UCPoint(500, 200), UCPoint(700, 100));
  b->AddLineScale(2, 0, 0, 1);
  b->AddLineScale(0.5f, 1, 0, 1);
  s->SetTailPoint(UCPoint(900, 333));
  // The bound has to be current before the stroke enters the index, which is searched by
  // rectangle.
  s->RecalcRect();
  layer.GetSearch()->AddStrokeDirect(s);
  return s;
}

// One segment of a test packet; its start is the end of the segment before, or (0, 0) for the
// first.
struct Rec {
  POINT control, end;
  std::vector<_VVPRESSURE> pressures;
};

// A packet starting at (0, 0) with the given segments.
int AddPacket(QVVectorDataBase &db, const std::vector<Rec> &records, uint32_t drawFlg = 1) {
  if (records.empty()) return db.GetPacketTable().NewPacket();
  _VREGISTINFO info{};
  info.drawFlg = drawFlg;
  info.color = 0xFF000000;
  info.penHead.Set(1, 0, 30, 0, nullptr, 0);
  std::vector<_VCURVE> curves;
  std::vector<_VVPRESSURE> samples;
  POINT start{0, 0};
  for (const Rec &r : records) {
    _VCURVE c{};
    c.start = start;
    c.control = r.control;
    c.end = r.end;
    // The segments share one sample array, so the index is taken before this segment's samples are
    // appended: after a segment with 3 samples the next one starts at 3.
    c.firstPres = static_cast<int32_t>(samples.size());
    c.presCount = static_cast<int32_t>(r.pressures.size());
    samples.insert(samples.end(), r.pressures.begin(), r.pressures.end());
    curves.push_back(c);
    start = r.end;
  }
  return db.RegPacketFromCurve(curves.data(), static_cast<int>(curves.size()), samples.data(), info);
}

int StrokeCount(QVVectorV4Layer &layer) { return layer.GetDataBase()->GetStroke().GetCount(); }

TEST(QVVec4Convert, CurrentToOlderAndBack) {
  Layers f;
  AddStroke(f.v4, 0xFFFFFFFF, 12);
  AddStroke(f.v4, 0xFF123456, 3);
  QVVec4Convert4to2 down;
  // No list for further layers is given, so 1 also says that both strokes fitted into this one
  // layer.
  ASSERT_EQ(down.Convert(&f.v4, &f.old, nullptr), 1);
  QVVectorDataBase *db = f.old.GetDataBase();
  ASSERT_EQ(db->GetPacketCount(), 2);
  const QVVectorPacket &t = db->GetPacketTable();
  const std::vector<int> list = qvPacketList(*db);
  const _VPACKET &white = t.GetPacket(list[0]);
  EXPECT_EQ(white.color, 0xFFFFFFFFu);
  // The second colour, 0xFF123456, is neither black nor white and arrives as black.
  EXPECT_EQ(t.GetPacketColor(list[1]), 0xFF000000u);
  EXPECT_EQ(white.penHead.GetCount(), 8) << "polygon cut to 8 points";
  EXPECT_EQ(white.drawFlg, 1u);
  // 600 dpi: one current unit is 0.5 older units, truncated.
  EXPECT_EQ(white.point.x, 50);
  const int second = t.GetNextRec(white.rec);
  EXPECT_EQ(t.GetRecPoint(second, 1).x, 450);
  EXPECT_EQ(t.GetRecPoint(second, 1).y, 166);
  // The pen size is a length and is halved, 20 to 10; the sample scales are factors of it and stay
  // as they were.
  EXPECT_FLOAT_EQ(white.penHead.GetSize(), 10);
  UCTArray<_VVPRESSURE> samples;
  ASSERT_EQ(t.GetRecPresArray(white.rec, samples), 2);
  EXPECT_EQ(samples[1].scale, 2);

  QVVectorV4Layer back;
  back.Create(64, 64, 8, 600, "back");
  QVVec4Convert2to4 up;
  up.Convert(&f.old, &back);
  ASSERT_EQ(StrokeCount(back), 2);
  QVVStroke *s = back.GetDataBase()->GetStroke().GetHead();
  EXPECT_TRUE(s->GetTypeFlag(QVV_WHITE_2BIT));
  EXPECT_TRUE(s->GetTypeFlag(QVV_SCALE_RADIUS));
  EXPECT_FLOAT_EQ(s->GetPenRadius(), 20);
  EXPECT_EQ(s->GetPenHead()->pointCount, 8);
  EXPECT_EQ(s->GetCurve().GetCount(), 2);
  EXPECT_EQ(s->GetHeadPoint(), UCPoint(100, 200));
  EXPECT_EQ(s->GetTailPoint(), UCPoint(900, 332)) << "333 halves to 166, which doubles to 332";
  EXPECT_EQ(s->GetCurve().GetHead()->GetLineScale().GetCount(), 2);
  EXPECT_TRUE(s->Next()->GetTypeFlag(QVV_BLACK_2BIT));
}

TEST(QVVec4Convert, OlderPacketsBecomeStrokes) {
  Layers f;
  QVVectorDataBase *db = f.old.GetDataBase();
  AddPacket(*db, {});  // no records: no stroke
  const Rec still{{0, 0}, {0, 0}, {}};
  AddPacket(*db, {still, still});  // all of zero length: deleted again
  // Backwards pressures are dropped; one past the end lands at 1.
  const Rec line{{960, 0}, {1920, 0}, {{2, 1, 0, 480}, {3, 1, 0, 400}, {4, 1, 0, 5000}}};
  // 480 of 1920 units gives t = 0.25, while 400 lies behind 480 and 5000 past 1920. As the first
  // sample is not at the start, its scale 2 is repeated at t = 0.
  AddPacket(*db, {line});
  QVVectorV4Layer v4;
  v4.Create(64, 64, 8, 600, "v4");
  QVVec4Convert2to4 up;
  up.Convert(&f.old, &v4);
  ASSERT_EQ(StrokeCount(v4), 1);
  QVVCurve *c = v4.GetDataBase()->GetStroke().GetHead()->GetCurve().GetHead();
  std::vector<std::pair<float, float>> got;
  for (QVVLineScale *l = c->GetLineScale().GetHead(); l; l = l->Next()) got.push_back({l->scale, l->t});
  const std::vector<std::pair<float, float>> want = {{2, 0}, {2, 0.25f}, {4, 1}};
  EXPECT_EQ(got, want);
  EXPECT_EQ(c->GetVertexPoint(), UCPoint(0, 0));
  EXPECT_EQ(c->GetControlPoint(), UCPoint(1920, 0));  // 600 dpi: 2 current units per older unit
}

TEST(QVVec4Convert, SavingDownCarriesTheStrokes) {
  Layers f;
  AddStroke(f.v4, 0xFF000000, 4);
  QVLayer::CHECKANDCONVERTINFO info;
  info.saveVersion = 0x400;
  info.nested = 1;
  ASSERT_EQ(f.v4.CheckAndConvertLayer(info), 1);
  // The test takes over the converted layer, so it is freed even when an assertion below returns
  // early.
  std::unique_ptr<QVLayer> old(info.converted);
  auto *v3 = dynamic_cast<QVVectorLayer *>(old.get());
  ASSERT_TRUE(v3);
  EXPECT_EQ(v3->GetDataBase()->GetPacketCount(), 1);
  EXPECT_EQ(info.extraLayers.GetSize(), 0);
  // The older layer's image shows the line, as the older reader takes it from the file.
  UCVOffscreen *image = v3->GetOffscreenImage();
  ASSERT_TRUE(image);
  UCVOffscreenAutoLock lock(image, 0, 0, 0);
  int inked = 0;
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      inked += image->Get2BitColor() != 0;
    }
  // The stroke spans 800 units, which is 50 pixels, so a bound of 10 does not depend on how
  // exactly the thin line is rasterised.
  EXPECT_GT(inked, 10);
}

}  // namespace
