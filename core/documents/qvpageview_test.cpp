/*
 * Checks the snap word, the tool word and the ruler queries through a fake view, and then how
 * qvEffectiveSelection treats an empty rectangle. The fake records the calls that reach
 * SetSnapRuler, which lets the test see the bit and kind each ruler setter passes on.
 */
#include "core/documents/qvpageview.h"

#include <gtest/gtest.h>

#include "core/documents/qvselectarea.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"

namespace {

TEST(QVPageView, SwitchingATargetOnDropsRulerObjectsButSymmetry) {
  QVFakePageView view;
  view.SetSnapMode(QVSNAP_RULER_VANISH | QVSNAP_RULER_CONCENTRATE | QVSNAP_RULER_SYMMETRY);
  view.SetSnapGrid(1);
  // 0x460 loses 0x20 and 0x40, keeps symmetry's 0x400 and gains the grid's 0x4.
  EXPECT_EQ(view.GetSnapMode(), 0x404u);
  EXPECT_EQ(view.IsSnap(), 1);

  view.SetSnapMode(0x4 | 0x2 | 0x80);
  // Cleared by hand because the switch-on above set it; the 0 expected below then shows that
  // switching off does not touch it.
  view.SetSnap(0);
  view.SetSnapGrid(0);
  // 0x86 loses only 0x4. The parallel bit 0x80 survives, since ruler bits are dropped only when a
  // target is switched on.
  EXPECT_EQ(view.GetSnapMode(), 0x82u);
  EXPECT_EQ(view.IsSnap(), 0);

  struct Case {
    void (QVPageView::*set)(int);
    int (QVPageView::*is)() const;
    uint32_t bit;
  } cases[] = {
      {&QVPageView::SetSnapTombow, &QVPageView::IsSnapTombow, 0x1},
      {&QVPageView::SetSnapGuide, &QVPageView::IsSnapGuide, 0x2},
      {&QVPageView::SetSnapGrid, &QVPageView::IsSnapGrid, 0x4},
      {&QVPageView::SetSnapRulerLayer, &QVPageView::IsSnapRulerLayer, 0x10},
      {&QVPageView::SetSnapPixelEdge, &QVPageView::IsSnapPixelEdge, 0x1000},
  };
  for (const Case &c : cases) {
    QVFakePageView v;
    // 0x7E0 sets all six ruler object bits, of which only symmetry's 0x400 may outlast the
    // switch-on.
    v.SetSnapMode(0x7E0);
    (v.*c.set)(1);
    EXPECT_EQ(v.GetSnapMode(), 0x400u | c.bit);
    EXPECT_EQ((v.*c.is)(), 1);
    (v.*c.set)(0);
    EXPECT_EQ(v.GetSnapMode(), 0x400u);
    EXPECT_EQ((v.*c.is)(), 0);
  }

  view.SetSnapMode(0xF0);
  view.ModifySnapMode(0x30, 0x1);
  // 0xF0 without 0x30 is 0xC0, and 0x1 is added. Unlike the setters, ModifySnapMode clears just
  // the mask it is given, so ruler bits 0x40 and 0x80 stay.
  EXPECT_EQ(view.GetSnapMode(), 0xC1u);
}

TEST(QVPageView, CurrentToolChangesOnlyAcrossTheTwoDrawingTools) {
  const uint32_t pen = 0x50454E20u, brush = 0x42525348u;
  QVFakePageView view;
  view.SetTrueCurrentTool(pen);
  // The steps share one view, so each starts from the word the step before left. The first pen is
  // not stored because the initial 0 is neither of the two tools, and the last pen leaves brush in
  // place for the same reason.
  struct Step {
    uint32_t tool;
    int result;
    uint32_t stored;
  } steps[] = {
      {pen, 0, 0},
      {QVTOOL_MOVE_LAYER, 1, QVTOOL_MOVE_LAYER},
      {QVTOOL_MOVE_LAYER, 0, QVTOOL_MOVE_LAYER},
      {QVTOOL_SELECT_OBJECT, 1, QVTOOL_SELECT_OBJECT},
      {QVTOOL_SELECT_OBJECT, 0, QVTOOL_SELECT_OBJECT},
      {brush, 1, brush},
      {pen, 0, brush},
  };
  for (const Step &s : steps) {
    EXPECT_EQ(view.SetCurrentTool(s.tool), s.result) << std::hex << s.tool;
    EXPECT_EQ(view.GetCurrentTool(), s.stored);
  }
  EXPECT_EQ(view.GetTrueCurrentTool(), pen);

  QVFakePageView copy(view);
  // The copy carries the stored word, not the pen passed last.
  EXPECT_EQ(copy.GetCurrentTool(), brush);
}

TEST(QVPageView, RulerSnapNeedsTheBitAndARulerOnThePage) {
  QVTestMain main;
  QVPageDocument page;
  QVFakePageView view(&page);
  EXPECT_EQ(view.IsSnapRulerParallel(), 0);

  auto *ruler = static_cast<QVRulerLayer *>(QVLayer::CreateLayer(QVKIND_RULER, 0, nullptr, 0));
  ruler->SetCommonLayer(1);
  // Kind 5 is the number IsSnapRulerParallel searches for.
  auto *parallel = new QVRulerObject(5);
  parallel->SetSnapThis(1);
  ruler->AddRulerObject(parallel);
  page.GetLayerArray()->SimpleInsert(ruler, -1);

  EXPECT_EQ(view.IsSnapRulerParallel(), 0);  // the bit is clear
  view.SetSnapMode(QVSNAP_RULER_PARALLEL | QVSNAP_RULER_CIRCLES);
  EXPECT_EQ(view.IsSnapRulerParallel(), 1);
  EXPECT_EQ(view.IsSnapRulerCircles(), 0);  // no circle ruler
  QVFakePageView pageless;
  // With the bit set the query gets past its first test, so the 0 comes from the missing page.
  pageless.SetSnapMode(QVSNAP_RULER_PARALLEL);
  EXPECT_EQ(pageless.IsSnapRulerParallel(), 0);

  view.SetSnapRulerParallel(3, 4);
  view.SetSnapRulerSymmetry(0, 1);
  ASSERT_EQ(view.m_snapRulerCalls.size(), 2u);
  EXPECT_EQ(view.m_snapRulerCalls[0].bit, 0x80u);
  EXPECT_EQ(view.m_snapRulerCalls[0].kind, 5);
  EXPECT_EQ(view.m_snapRulerCalls[0].a, 3);
  EXPECT_EQ(view.m_snapRulerCalls[1].bit, 0x400u);
  EXPECT_EQ(view.m_snapRulerCalls[1].kind, 9);
}

// Reports one fixed rectangle for whatever index is asked, and returns 0 from GetRect when that
// rectangle is empty.
class FakeSelection : public QVSelectArea {
 public:
  explicit FakeSelection(const UCRect &r) : m_rect(r) {}
  QVLayer *GetLayer(int) override { return nullptr; }
  UCVOffscreen *GetOffscreen(int) override { return nullptr; }
  int GetRect(UCRect &out, int) override {
    out = m_rect;
    return !m_rect.IsRectEmpty();
  }
  void GetOffset(UCPoint &out) override { out = m_rect.TopLeft(); }
  UCRect m_rect;
};

TEST(QVSelectArea, AnEmptyRectangleIsNoSelection) {
  // The first rectangle is 0 wide but 4 high: one side without extent is enough to make it empty.
  FakeSelection empty(UCRect(5, 5, 5, 9)), some(UCRect(0, 0, 3, 3));
  EXPECT_EQ(qvEffectiveSelection(&empty), nullptr);
  EXPECT_EQ(qvEffectiveSelection(&some), &some);
  EXPECT_EQ(qvEffectiveSelection(nullptr), nullptr);
}

}  // namespace
