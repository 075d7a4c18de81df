/*
 * Checks the point set-up in its modes against a page view's lightning control, and the order of
 * operations the drivers produce. RecordingEffect logs its calls as text, so that a whole run can
 * be compared as one list. The point tests look at both sides, the effect's records and the
 * control's points.
 */
#include "app/filters/effectdrivers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/canvas/bitmapcontrol.h"
#include "app/filters/testsupport/filterlayer.h"
#include "app/view/selectarea.h"

namespace {

// Writes down each operation with the step parameter and word it saw.
class RecordingEffect : public CCanvasEffect {
 public:
  int Start() override {
    calls.push_back("Start");
    return 0;
  }
  int Step(int checkAbort) override {
    calls.push_back("Step " + std::to_string(stepParameter) + " " + std::to_string(stepWord) + " " +
                    std::to_string(checkAbort));
    return 0;
  }
  int Finish() override {
    calls.push_back("Finish");
    return 0;
  }
  std::vector<std::string> calls;
};

CLightningControl *lightningOf(TestPage &page) {
  return dynamic_cast<CLightningControl *>(page.view.GetControlLayer(PAGEVIEW_CONTROL_LIGHTNING));
}

TEST(EffectPoints, SetUpWithoutAndWithAPageView) {
  RecordingEffect alone;
  EXPECT_EQ(SetupEffectPoints(&alone, nullptr), 1);
  EXPECT_EQ(alone.pointMode, 2);
  EXPECT_EQ(alone.pointCount, 3);
  EXPECT_EQ(alone.points[2].radius, 150.0);
  EXPECT_EQ(alone.points[2].innerRadius, 30.0);

  FilterLayerPage fixture;
  fixture.Layer(8, [](int, int) { return 0u; });
  ASSERT_TRUE(fixture.page.handler->GetSelectArea()->CreateMaskLayers(1));
  // The height of 201 does not divide by four: h comes out as 50, so the expected positions also
  // fix the rounding down.
  fixture.page.handler->GetSelectArea()->SelectRect(&fixture.page.view, UCRect(20, 40, 120, 241), SELECT_NEW, 0, 0);
  CLightningControl *control = lightningOf(fixture.page);
  ASSERT_NE(control, nullptr);
  RecordingEffect effect;
  effect.scale1 = 2.0;
  effect.scale2 = 3.0;
  // With a control present the answer is that of SetPointCount, not the 1 given without a view.
  EXPECT_EQ(SetupEffectPoints(&effect, &fixture.page.view), 0);
  EXPECT_EQ(effect.pointMode, 1);
  EXPECT_EQ(effect.referenceRect, UCRect(20, 40, 120, 241));
  // w 25, h 50, then times 3 / 2.
  const int want[3][2] = {{67, 135}, {142, 210}, {105, 285}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(effect.points[i].x, want[i][0]);
    EXPECT_EQ(effect.points[i].y, want[i][1]);
    EXPECT_EQ(control->GetPointPosition(i), UCPoint(want[i][0], want[i][1]));
    EXPECT_EQ(control->IsPointActive(i), 1);
  }
  EXPECT_EQ(control->IsPointActive(3), 0);
}

TEST(EffectPoints, ReadBackAndWriteOut) {
  TestPage page(300, 300);
  CLightningControl *control = lightningOf(page);
  ASSERT_NE(control, nullptr);
  RecordingEffect effect;
  // The records start active so that the zeros expected below can only come from the clearing loop
  // of the read-back.
  for (EffectPoint &p : effect.points) p.active = 1;
  effect.pointMode = 1;
  EXPECT_EQ(SetupEffectPoints(&effect, &page.view), 0);
  EXPECT_EQ(effect.pointCount, 0);
  for (const EffectPoint &p : effect.points) EXPECT_EQ(p.active, 0);

  // Slots 4 and 9 are filled with gaps around them; they must come back as records 0 and 1. The
  // second argument of 0 at slot 4 does not keep that point from counting as active.
  control->SetPointRecord(4, 0, 50.0, UCPoint(7, 8));
  control->SetPointRecord(9, 1, 20.0, UCPoint(1, 2));
  EXPECT_EQ(SetupEffectPoints(&effect, &page.view), 0);
  ASSERT_EQ(effect.pointCount, 2);
  EXPECT_EQ(effect.points[0].radius, 50.0);
  EXPECT_EQ(effect.points[0].innerRadius, 30.0);
  EXPECT_EQ(effect.points[1].x, 1);
  EXPECT_EQ(effect.points[1].y, 2);
  // Ten active points are the one case in which the read-back answers 1.
  control->SetPointCount(10);
  EXPECT_EQ(SetupEffectPoints(&effect, &page.view), 1);
  EXPECT_EQ(effect.pointCount, 10);

  // Written out: the records below the count, their inner radius recomputed.
  effect.pointMode = 0;
  effect.pointCount = 1;
  effect.points[0] = EffectPoint{1, 1, 40.0, 0.0, 11, 12};
  // Emptying the control first makes its active point 0 below a proof of the write. The inner
  // radius goes from 0 to 40 / 5 * 3 = 24.
  control->SetPointCount(0);
  EXPECT_EQ(SetupEffectPoints(&effect, &page.view), 0);
  EXPECT_EQ(effect.points[0].innerRadius, 24.0);
  EXPECT_EQ(control->IsPointActive(0), 1);
  EXPECT_EQ(control->GetPointRadius(0), 40.0);
  EXPECT_EQ(control->GetPointPosition(0), UCPoint(11, 12));
  EXPECT_EQ(control->IsPointActive(1), 0);
  effect.pointMode = 7;
  EXPECT_EQ(SetupEffectPoints(&effect, &page.view), 7);
}

TEST(EffectRuns, OperationOrderPerPartAndEnable) {
  using Calls = std::vector<std::string>;
  struct Case {
    const char *name;
    int parts, enable;
    std::vector<int32_t> list;  // empty: RunEffectPasses with 5
    int answer;
    Calls calls;
  };
  const Case cases[] = {
      {"both parts", 0, 1, {}, 1, {"Start", "Step 5 11 1", "Step 10 11 1", "Finish"}},
      {"first part", 1, 1, {}, 1, {"Start", "Step 5 11 1", "Finish"}},
      {"second part", 2, 1, {}, 1, {"Start", "Step 10 11 1", "Finish"}},
      {"a list", 0, 1, {3, 4}, 1, {"Start", "Step 3 11 1", "Step 4 11 1", "Step 10 11 1", "Finish"}},
      {"a list, second part only", 2, 1, {3, 4}, 1, {"Start", "Step 10 11 1", "Finish"}},
      {"not enabled", 0, 0, {}, 0, {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    RecordingEffect effect;
    effect.parts = c.parts;
    effect.enable = c.enable;
    // Started at 0 so that the 1 expected below shows that run set it, in the disabled case too.
    effect.pointMode = 0;
    EXPECT_EQ(c.list.empty() ? RunEffectPasses(&effect, 5) : RunEffectPassList(&effect, c.list), c.answer);
    EXPECT_EQ(effect.calls, c.calls);
    EXPECT_EQ(effect.pointMode, 1);
    EXPECT_EQ(effect.busy, c.enable ? 0 : 1);
  }
  RecordingEffect once;
  RunEffectOnce(&once);
  // RunEffectOnce sets neither the parameter nor the word, so the step sees the effect's defaults
  // of 0, and no second step at 10 follows although parts is 0.
  EXPECT_EQ(once.calls, (Calls{"Start", "Step 0 0 1", "Finish"}));
  once.enable = 0;
  once.calls.clear();
  RunEffectOnce(&once);
  EXPECT_TRUE(once.calls.empty());
}

}  // namespace
