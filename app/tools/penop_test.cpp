/*
 * Drives CPenOp through presses, drags and releases and checks the snap mode, the sampling values,
 * the strokes in the scratch layer and the stored end point. The fixture tests work without a
 * view, at scale 1, with the Shift key faked through a hook. The snap tests build a page with a
 * ruler layer and a view, since Start finds its aid through these. Strokes stay in the scratch
 * layer between gestures, so counts within one test add up.
 */
#include "app/tools/penop.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/tools/brushcurve.h"
#include "app/tools/toolevent.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulerguide.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/windriver.h"
#include "platform/win/winmsg.h"

namespace {

// A global because the key hook is a plain function without access to the fixture; other keys read
// as up.
int g_shiftDown = 0;
int FakeKeys(int key) { return key == VK_SHIFT && g_shiftDown; }

// A 600 dpi raster layer of 400 x 300 pixels with one scratch line layer; no page view, so page and
// layer pixels agree.
class PenOpTest : public ::testing::Test {
 protected:
  // param points at members of the fixture, so later changes to those objects reach the next
  // Start. The radius of 15 * 16 is 15 layer pixels in sixteenths, and head flag 0x2 is set so
  // that the Shift line test can see it dropped.
  void SetUp() override {
    page.GetPageInfo()->SetBaseResolution(600);
    layer.reset(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
    layer->Create(400, 300, 8, 600, "raster");
    scratch.SetCurrentLayer(layer.get(), 1, 8, 3, 1);
    param.targetLayer = layer.get();
    param.scratch = &scratch;
    param.penHead = &head;
    param.radius = 15 * 16;
    param.color = 0xFF000000u;
    param.headFlags = 0x2;
    param.pressureWidth = 1;
    param.widthSelector = &pressure;
    ulSetKeyStateProc(FakeKeys);
  }
  // The key hook outlives the fixture, so it is taken out here; otherwise later tests would still
  // read the faked Shift key.
  void TearDown() override {
    ulSetKeyStateProc(nullptr);
    g_shiftDown = 0;
    op.GetSampler().Clear();
  }
  TOOL_EVENT At(int x, int y, double p = 0.5) {
    TOOL_EVENT e;
    e.page = UCPoint(x, y);
    e.packet.pressure = p;
    e.packet.pointerKind = QVD_POINTER_PEN;
    return e;
  }
  // Tracks as a live move: repeated positions are skipped and the packet goes through the
  // selectors.
  int Drag(int x, int y, double p = 0.5) {
    TOOL_EVENT e = At(x, y, p);
    UCRect a, b, c;
    return op.Track(e, a, b, c, 0, 1, 0, nullptr);
  }
  // The release as the tools feed it: the position strength + 1 times, then the finish.
  int Release(int x, int y) {
    // skipRepeats is 0, so the same position reaches the sampler each time and lets the flicker
    // filter catch up. At strength 3 that makes four Track calls before Finish.
    UCRect a, b, c;
    for (int i = 0; i <= param.flickerStrength; ++i) {
      TOOL_EVENT e = At(x, y);
      op.Track(e, a, b, c, 0, 0, 0, nullptr);
    }
    TOOL_EVENT e = At(x, y);
    return op.Finish(e, a, b, 0);
  }
  // Counts the strokes of copy 0's line layer, including those left by earlier gestures of the
  // same test.
  int StrokeCount() {
    int n = 0;
    for (QVVStroke *s = scratch.GetLineLayer(0)->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
    return n;
  }

  QVTestMain main;
  QVPageDocument page;
  std::unique_ptr<QVLayer> layer;
  QVDummyLayerManager scratch;
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  CBrushControlParam pressure{CBrushControlParam::kPressure};
  PEN_STROKE_PARAM param;
  CPenOp op;
};

// Without a view the scale is 1, so level 2 gives e = 2 * 2 = 4 and g = 1 + 3 * 4 = 13. For h,
// radius 16 would give 0.5 and is cut to 0.2, while radius 4000 would give 0.002 and is raised to
// 0.005.
TEST_F(PenOpTest, SamplingValuesWithoutSnap) {
  struct Case {
    double level;
    float radius;
    float e, g, h;
  } cases[] = {
      {0, 240, 0, 1, 8.0f / 240},
      {2, 240, 4, 13, 8.0f / 240},
      {0, 16, 0, 1, 0.2f},      // h at most 0.2
      {0, 4000, 0, 1, 0.005f},  // and at least 0.005
  };
  for (const Case &c : cases) {
    param.samplingLevel = c.level;
    param.radius = c.radius;
    TOOL_EVENT e = At(50, 50);
    op.Start(e, param, 0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(op.GetSnapMode(), 0);
    EXPECT_FLOAT_EQ(op.GetSamplingValues().e, c.e);
    EXPECT_FLOAT_EQ(op.GetSamplingValues().g, c.g);
    EXPECT_FLOAT_EQ(op.GetSamplingValues().h, c.h);
    op.GetSampler().Clear();
  }
}

TEST_F(PenOpTest, FlickerStrengthDecidesTheFirstSample) {
  for (int strength : {0, 3}) {
    SCOPED_TRACE(strength);
    param.flickerStrength = strength;
    TOOL_EVENT e = At(50, 50);
    op.Start(e, param, 0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(op.IsFlickerOn(), strength != 0);
    // With flicker reduction the first drag position only primes the filter.
    if (strength) EXPECT_EQ(Drag(60, 50), 0);
    else Drag(60, 50);
    // The y values climb slowly from 57 to 70, so no position repeats and none is skipped.
    for (int x = 70; x <= 200; x += 10) Drag(x, 50 + x / 10);
    EXPECT_EQ(Release(210, 70), 1);
    // The scratch layer is not emptied between the two rounds: the second round adds one stroke to
    // the first, which makes two.
    EXPECT_EQ(StrokeCount(), strength == 0 ? 1 : 2);
  }
}

TEST_F(PenOpTest, AClickDrawsADot) {
  TOOL_EVENT e = At(100, 100);
  op.Start(e, param, 0, 0, 1, nullptr, nullptr);
  EXPECT_EQ(Release(100, 100), 1);
  ASSERT_EQ(StrokeCount(), 1);
  // Finish moves the end of a click by one pixel in x so that the stroke has a length; y stays.
  EXPECT_EQ(op.m_lastEnd.x, 101);
  EXPECT_EQ(op.m_lastEnd.y, 100);
}

// Track lowers a first full pressure to 1/256 for its own work and must put it back before
// returning. Since the event belongs to the caller, both Start and Track are checked for leaving
// 1.0 in it.
TEST_F(PenOpTest, AMouseKeepsFullPressureOnTheEvent) {
  param.flickerStrength = 2;
  TOOL_EVENT e = At(100, 100, 1.0);
  op.Start(e, param, 0, 0, 1, nullptr, nullptr);
  EXPECT_EQ(e.packet.pressure, 1.0);
  TOOL_EVENT d = At(110, 100, 1.0);
  UCRect a, b, c;
  op.Track(d, a, b, c, 0, 1, 0, nullptr);
  EXPECT_EQ(d.packet.pressure, 1.0);
}

TEST_F(PenOpTest, ShiftLineOnlyOnTheSameLayer) {
  TOOL_EVENT e = At(50, 50);
  // Shift lines are allowed here, but the key is still up and no earlier stroke exists, so this
  // gesture only leaves its end at (120, 60).
  op.Start(e, param, 0, 1, 1, nullptr, nullptr);
  Drag(80, 60);
  Release(120, 60);
  g_shiftDown = 1;
  UCRect rect;
  QVVStroke *line = nullptr;
  TOOL_EVENT next = At(200, 200);
  // The line runs from that stored end to the new press at (200, 200), and both strokes have the
  // same target layer.
  op.Start(next, param, 0, 1, 1, &rect, &line);
  ASSERT_TRUE(line);
  // Head flags 0x2 become 0x401 for the line: 0x2 is removed, 0x1 comes in because neither 0x4 nor
  // 0x8 is set, and 0x400 is added.
  EXPECT_TRUE(line->GetTypeFlag(0x400));
  EXPECT_FALSE(line->GetTypeFlag(0x2));
  EXPECT_FALSE(rect.IsRectEmpty());
  Release(200, 200);
  // Another layer: no line.
  std::unique_ptr<QVLayer> other(QVLayer::CreateLayer(QVKIND_BITMAP, 1, &page, 0));
  other->Create(400, 300, 8, 600, "other");
  // Shift is still down and the scratch layer is the same, so the changed target alone must
  // prevent the line.
  param.targetLayer = other.get();
  // Reset by hand because Start writes the pointer only when it draws a line; the old value would
  // otherwise make the check fail.
  line = nullptr;
  TOOL_EVENT third = At(20, 20);
  op.Start(third, param, 0, 1, 1, &rect, &line);
  EXPECT_FALSE(line);
  Release(30, 30);
}

TEST(PenOpSnap, ARulerSwitchesFlickerOffAndTightensTheSampling) {
  TestPage tp(2000, 2000);
  QVLayer *raster = tp.Add(QVKIND_BITMAP);
  QVLayer *rulers = tp.Add(QVKIND_RULER, -1, 0, 0);
  ASSERT_TRUE(raster && rulers);
  auto *parallel = new QVRulerParallelV3;
  parallel->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(parallel);
  // The ruler layer is made current while the stroke's target stays the raster layer.
  tp.page->GetLayerArray()->SetCurrentLayer(rulers, 0, 1);
  tp.view.SetSnap(1);
  tp.view.SetSnapMode(QVSNAP_RULER_PARALLEL);
  QVDummyLayerManager scratch;
  scratch.SetCurrentLayer(raster, 1, 8, 3, 1);
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  PEN_STROKE_PARAM param;
  param.targetLayer = raster;
  param.scratch = &scratch;
  param.penHead = &head;
  param.radius = 15 * 16;
  param.flickerStrength = 5;
  param.samplingLevel = 3;
  CPenOp op;
  TOOL_EVENT e;
  e.view = &tp.view;
  e.page = UCPoint(100, 100);
  e.packet.pressure = 0.5;
  op.Start(e, param, 0, 0, 1, nullptr, nullptr);
  EXPECT_EQ(op.GetSnapMode(), CSnap::kParallel);
  EXPECT_FALSE(op.IsFlickerOn());
  // Level 3 would give e = 9 and g = 28, but a ruler sets both to 1. h falls to a fifth, about
  // 0.0067, which is still above the lower bound of 0.005.
  EXPECT_FLOAT_EQ(op.GetSamplingValues().e, 1);
  EXPECT_FLOAT_EQ(op.GetSamplingValues().g, 1);
  EXPECT_FLOAT_EQ(op.GetSamplingValues().h, 8.0f / 240 * 0.2f);
  // The stroke runs along the ruler and ends on it.
  UCRect a, b, c;
  // The pen drifts from y = 122 down to y = 160, away from the line through the press at y = 100,
  // so the end check below shows the snap at work.
  for (int x = 110; x <= 300; x += 10) {
    TOOL_EVENT d = e;
    d.page = UCPoint(x, 100 + x / 5);
    op.Track(d, a, b, c, 0, 1, 0, nullptr);
  }
  TOOL_EVENT up = e;
  up.page = UCPoint(320, 170);
  EXPECT_EQ(op.Finish(up, a, b, 0), 1);
  // The release at (320, 170) is stored as (320, 100): x is kept, and y is that of the press.
  EXPECT_EQ(op.m_lastEnd.x, 320);
  EXPECT_EQ(op.m_lastEnd.y, 100);
  // With the ruler off the same press samples freely.
  tp.view.SetSnapMode(0);
  op.GetSampler().Clear();
  // The same object and press are used again, which shows that Start takes nothing over from the
  // ruled stroke: level 3 gives e = 9 and the filter runs.
  op.Start(e, param, 0, 0, 1, nullptr, nullptr);
  EXPECT_EQ(op.GetSnapMode(), 0);
  EXPECT_TRUE(op.IsFlickerOn());
  EXPECT_FLOAT_EQ(op.GetSamplingValues().e, 9);
  op.GetSampler().Clear();
}

TEST(PenOpSnap, VanishingStrokeWaitsThenReplaysOntoItsLine) {
  TestPage tp(2000, 2000);
  QVLayer *raster = tp.Add(QVKIND_BITMAP);
  QVLayer *rulers = tp.Add(QVKIND_RULER, -1, 0, 0);
  auto *vanish = new QVRulerVanishV3;
  while (vanish->GetVanishCount() > 0) vanish->DeleteVanishPoint(0);
  // The ruler's position is in sixteenths, so the point lies at pixel (1000, 100). That is the
  // height of the press, which makes the expected line level.
  vanish->AddVanishPoint(UCPointD(1000 * 16, 100 * 16), UCPointD(0, 0), 0, 5.0, 0xFFC0C0C0u);
  vanish->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(vanish);
  tp.page->GetLayerArray()->SetCurrentLayer(rulers, 0, 1);
  tp.view.SetSnap(1);
  tp.view.SetSnapMode(QVSNAP_RULER_VANISH);
  QVDummyLayerManager scratch;
  scratch.SetCurrentLayer(raster, 1, 8, 3, 1);
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  PEN_STROKE_PARAM param;
  param.targetLayer = raster;
  param.scratch = &scratch;
  param.penHead = &head;
  param.radius = 15 * 16;
  // Deciding the direction depends on time, so the clock is moved by hand to keep the result
  // independent of the machine's speed.
  winDriverUseTestClock(true);
  CPenOp op;
  TOOL_EVENT e;
  e.view = &tp.view;
  e.page = UCPoint(100, 100);
  e.packet.pressure = 0.5;
  op.Start(e, param, 0, 0, 1, nullptr, nullptr);
  ASSERT_EQ(op.GetSnapMode(), CSnap::kVanish);
  UCRect a, b, c;
  TOOL_EVENT d = e;
  // A move of 4 and 3 pixels, 5 in distance, with no time passed: the stroke still waits in
  // sub-state 2.
  d.page = UCPoint(104, 103);
  op.Track(d, a, b, c, 0, 1, 0, nullptr);
  EXPECT_EQ(op.GetSnap().GetSubState(), 2);
  winDriverAdvanceClock(250);
  d.page = UCPoint(108, 104);
  // After the clock step this point settles the direction. Track replays the cached points within
  // the same call and returns 1, leaving the cache empty.
  EXPECT_EQ(op.Track(d, a, b, c, 0, 1, 0, nullptr), 1);
  EXPECT_EQ(op.GetSnap().GetSubState(), 1);
  EXPECT_EQ(op.GetSnap().GetCacheCount(), 0);
  d.page = UCPoint(300, 140);
  op.Track(d, a, b, c, 0, 1, 0, nullptr);
  TOOL_EVENT up = e;
  up.page = UCPoint(400, 150);
  EXPECT_EQ(op.Finish(up, a, b, 0), 1);
  EXPECT_EQ(op.m_lastEnd.x, 400);
  // The release at y = 150 ends on the line to the vanishing point, at y = 100.
  EXPECT_EQ(op.m_lastEnd.y, 100);
  winDriverUseTestClock(false);
  op.GetSampler().Clear();
}

}  // namespace

namespace {

// The eraser's "no snap": rulers are left alone, the magnet to existing lines is kept.
TEST(PenOpSnap, NoSnapKeepsOnlyTheMagnet) {
  TestPage tp(2000, 2000);
  // The target has to be a vector layer, because Start considers the magnet only for that layer
  // type.
  QVLayer *lines = tp.Add(QVKIND_VECTOR_V4);
  QVLayer *rulers = tp.Add(QVKIND_RULER, -1, 0, 0);
  auto *parallel = new QVRulerParallelV3;
  parallel->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(parallel);
  tp.page->GetLayerArray()->SetCurrentLayer(rulers, 0, 1);
  tp.view.SetSnap(1);
  tp.view.SetSnapMode(QVSNAP_RULER_PARALLEL);
  QVDummyLayerManager scratch;
  scratch.SetCurrentLayer(lines, 1, 1, 3, 1);
  PEN_HEAD_STRUCT head{1.0f, 0, 0, 0, {}};
  struct Case {
    int noSnap, magnet, mode;
  } cases[] = {{0, 0, CSnap::kParallel}, {1, 0, 0}, {1, 12, CSnap::kVector}};
  for (const Case &c : cases) {
    PEN_STROKE_PARAM param;
    param.targetLayer = lines;
    param.scratch = &scratch;
    param.penHead = &head;
    param.radius = 4 * 16;
    param.noSnap = c.noSnap;
    param.magnetDistance = c.magnet;
    // A new object for each case, so that no snap state carries over from the one before.
    CPenOp op;
    TOOL_EVENT e;
    e.view = &tp.view;
    e.page = UCPoint(100, 100);
    e.packet.pressure = 0.5;
    op.Start(e, param, 0, 0, 1, nullptr, nullptr);
    EXPECT_EQ(op.GetSnapMode(), c.mode) << c.noSnap << " " << c.magnet;
    op.GetSampler().Clear();
  }
}

}  // namespace
