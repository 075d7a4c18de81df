/*
 * Exercises the ruler widget on a real page and view, through its pointer handlers, its step
 * methods and the document handler's key entry points. A shared fixture sets up one horizontal
 * ruler, with the body above it and the rotation centre on it, and converts between page, offset
 * and window pixels. The tests compare ruler points in page pixels before and after a gesture and
 * count the undo steps. Position tolerances allow for the fractions cut off when steps and handle
 * places become whole pixels.
 */
#include "app/canvas/rulermanipulator.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/testsupport/rulerpage.h"
#include "app/controls/resourceid.h"
#include "core/documents/qvpageinfo.h"

namespace rulermanipulator_test {

using rulerpage::RulerPage;

struct ManipulatorPage : RulerPage {
  CRulerManipulator *m;
  QVRulerObject *ruler;

  ManipulatorPage() {
    m = dynamic_cast<CRulerManipulator *>(t.view.GetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR));
    t.view.SetViewFlag(2, 1, 0);
    ruler = Add({{300, 400}, {500, 400}});
    // SetBody and SetOffset take offset pixels, so the page positions are converted first. The
    // body sits 100 page pixels above the ruler and the centre at the ruler's middle.
    m->SetBody(ToOffset(UCPoint(400, 300)));
    m->SetOffset(ToOffset(UCPoint(400, 400)));
    m->LayoutHandles(view());
  }
  double Base() const { return t.page->GetPageInfo()->GetBaseResolution(); }
  double Offset() const { return t.page->GetPageInfo()->GetOffsetResolution(); }
  UCPoint ToOffset(const UCPoint &p) const {
    return UCPoint(static_cast<int>(p.x * Offset() / Base()), static_cast<int>(p.y * Offset() / Base()));
  }
  // Lays the handles out again on each call, so a test gets current positions after changing the
  // rotation, the scale or the body.
  UCPoint Handle(int i) {
    m->LayoutHandles(view());
    return m->GetHandle(i).pos;
  }
  UCPoint Window(const UCPoint &page) {
    UCPoint w;
    t.view.PageToWindowPoint(w, page.x, page.y);
    return w;
  }
  UCPointD First() const { return Page(ruler->GetPoint(0)); }
  // Presses and releases at the same point without a drag, so the handle is still in state 1 on
  // release and makes one step. A failed ASSERT leaves only this helper, and the calling test goes
  // on.
  void Click(int i) {
    const UCPoint p = Handle(i);
    ASSERT_EQ(m->OnPress(p, view()), 1);
    ASSERT_EQ(m->GetHandle(i).state, 1);
    m->OnRelease(p, view());
  }
  // 5 mm at the page's base resolution.
  double Step() const { return 5 / 25.4 * Base(); }
};

TEST(CRulerManipulator, ScreenFixedHandlesKeepTheirScreenPlacesOnTurnedAndMirroredViews) {
  struct Case {
    int rotation, mirror;
  } views[] = {{0, 0}, {90, 0}, {30, 0}, {0, 1}, {90, 1}};
  struct Place {
    int handle;
    int x, y;  // window offset from the body
  } places[] = {{5, -34, 0}, {7, 34, 0}, {6, 0, -34}, {10, 19, -20}, {11, -20, 19}, {12, -20, -20}, {13, 20, 20}};
  for (const Case &v : views) {
    SCOPED_TRACE(::testing::Message() << v.rotation << " " << v.mirror);
    ManipulatorPage f;
    f.t.view.SetViewTransform(1 | 2, v.rotation, v.mirror, 0);
    const UCPoint body = f.Window(f.Handle(CRulerManipulator::HANDLE_BODY));
    for (const Place &p : places) {
      // Buttons and screen arrows stay put on the screen (within the truncation to page pixels).
      if (v.mirror && p.handle >= 5 && p.handle <= 8) continue;
      const UCPoint w = f.Window(f.Handle(p.handle));
      EXPECT_NEAR(w.x - body.x, p.x, 1.6) << p.handle;
      EXPECT_NEAR(w.y - body.y, p.y, 1.6) << p.handle;
    }
  }
  // The page arrows turn with the page.
  ManipulatorPage f;
  // Page arrow 3 lies (23 + 10) / 2 = 16 pixels right of the body, with the half cut off. Measured
  // in page pixels, that must stay the same after the view is turned.
  EXPECT_EQ(f.Handle(3).x - f.Handle(0).x, 16);
  f.t.view.SetViewTransform(1, 90, 0, 0);
  EXPECT_EQ(f.Handle(3).x - f.Handle(0).x, 16);
  EXPECT_EQ(f.Handle(3).y, f.Handle(0).y);
}

TEST(CRulerManipulator, TheToleranceVanishesAtHighZoom) {
  struct Case {
    double scale;
    int small, body;
  } cases[] = {{1, 1, 1}, {6, 0, 1}, {31, 0, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.scale);
    ManipulatorPage f;
    // Beyond the view's own zoom range: only the scale word the tolerance reads.
    f.t.view.SetScaleValue(static_cast<int>(c.scale * 4096));
    const UCPoint arrow = f.Handle(7);
    // The return value alone is not enough. At scale 6 the arrow is only 5 page pixels from the
    // body, so the press still succeeds by hitting the body, and the arrow's own state tells the
    // two apart.
    EXPECT_EQ(f.m->OnPress(arrow, f.view()) == 1 && f.m->GetHandle(7).state == 1, c.small == 1);
    f.m->OnRelease(arrow, f.view());
    const UCPoint body = f.Handle(0);
    EXPECT_EQ(f.m->OnPress(body, f.view()), c.body);
    f.m->OnRelease(body, f.view());
  }
}

TEST(CRulerManipulator, AClickStepsOnceOrTenTimesWithShiftAndUndoesInOneStep) {
  for (int shift : {0, 1}) {
    SCOPED_TRACE(shift);
    ManipulatorPage f;
    RulerPage::Hold(VK_SHIFT, shift);
    const UCPointD before = f.First();
    f.Click(3);  // page right
    // The key is let go straight after the click so that it cannot affect later tests.
    RulerPage::Hold(VK_SHIFT, 0);
    EXPECT_NEAR(f.First().x - before.x, f.Step() * (shift ? 10 : 1), 1.5);
    EXPECT_NEAR(f.First().y, before.y, 1e-9);
    ASSERT_EQ(f.History()->GetCount(), 1);
    f.History()->Undo(f.view(), 0);
    // The ruler is fetched again from its layer, so the check does not rely on a pointer taken
    // before the undo.
    EXPECT_NEAR(RulerPage::Page(f.Rulers()->GetRulerObject(0)->GetPoint(0)).x, before.x, 1e-9);
  }
}

TEST(CRulerManipulator, ADragMovesByThePointerPastATwoPixelDeadZoneAndTheWidgetFollows) {
  ManipulatorPage f;
  const UCPoint press = f.Handle(3), body = f.m->GetBody();
  const UCPointD before = f.First();
  ASSERT_EQ(f.m->OnPress(press, f.view()), 1);
  EXPECT_EQ(f.m->OnDrag(UCPoint(press.x + 2, press.y + 1), f.view()), 1);
  EXPECT_EQ(f.m->GetHandle(3).state, 1);  // still a click
  EXPECT_NEAR(f.First().x, before.x, 1e-9);
  // The earlier small move was ignored without advancing the last point, so this one applies the
  // full distance from the press, 30 by 10.
  f.m->OnDrag(UCPoint(press.x + 30, press.y + 10), f.view());
  EXPECT_EQ(f.m->GetHandle(3).state, 2);
  f.m->OnRelease(UCPoint(press.x + 30, press.y + 10), f.view());
  // Cut to whole offset pixels in the same way as the drag does it, which is why the comparisons
  // can be nearly exact.
  const UCPoint moved = f.ToOffset(UCPoint(30, 10));
  EXPECT_NEAR(f.First().x - before.x, moved.x * f.Base() / f.Offset(), 1e-6);
  EXPECT_NEAR(f.First().y - before.y, moved.y * f.Base() / f.Offset(), 1e-6);
  EXPECT_EQ(f.m->GetBody(), UCPoint(body.x + moved.x, body.y + moved.y));
  EXPECT_EQ(f.History()->GetCount(), 1);
}

TEST(CRulerManipulator, HigherHandlesWinWhereHitSquaresOverlap) {
  ManipulatorPage f;
  // The buttons are about 20 pixels from the body on each axis and page arrow 3 is 16 away, all
  // within the body's reach of 30. Without the order from high to low, the body could take these
  // presses.
  for (int i : {13, 12, 10, 7, 3}) {
    SCOPED_TRACE(i);
    ASSERT_EQ(f.m->OnPress(f.Handle(i), f.view()), 1);
    EXPECT_EQ(f.m->GetHandle(i).state, 1);
    EXPECT_EQ(f.m->GetHandle(0).state, 0);
    f.m->OnRelease(f.Handle(i), f.view());
  }
}

TEST(CRulerManipulator, OnlySelectedRulersMoveWhenSomeAreSelected) {
  ManipulatorPage f;
  QVRulerObject *other = f.Add({{300, 600}, {500, 600}});
  // One selected ruler is enough to switch the whole operation to the selection, so the first
  // ruler must stay exactly where it was.
  other->SetSelectID(1);
  const UCPointD still = f.First(), moving = RulerPage::Page(other->GetPoint(0));
  int update = 0;
  ASSERT_EQ(f.m->NudgeRulers(1, 3, f.view(), &update), 1);
  ASSERT_EQ(f.m->NudgeRulers(0, 3, f.view(), &update), 1);
  EXPECT_NEAR(f.First().x, still.x, 1e-9);
  EXPECT_NEAR(RulerPage::Page(other->GetPoint(0)).x - moving.x, f.Step(), 1.5);
}

TEST(CRulerManipulator, TheRotateButtonsTurnAboutTheRotationCentreNotTheBody) {
  ManipulatorPage f;
  // With the centre on the ruler's left end, that end has to stay in place while the other swings.
  // Turning about the body would move both.
  f.m->SetOffset(f.ToOffset(UCPoint(300, 400)));  // the ruler's left end
  f.Click(CRulerManipulator::HANDLE_ROTATE_UP);
  const UCPointD a = f.First(), b = RulerPage::Page(f.ruler->GetPoint(1));
  const UCPoint c = f.m->GetHandle(CRulerManipulator::HANDLE_CENTRE).pos;
  EXPECT_NEAR(a.x, c.x, 1);
  EXPECT_NEAR(a.y, c.y, 1);
  // Page y grows downwards, so the difference in y is taken the other way round to make a
  // counter-clockwise turn positive.
  EXPECT_NEAR(std::atan2(a.y - b.y, b.x - a.x) * 180 / 3.14159265358979, 5, 0.01);  // counter-clockwise
}

TEST(CRulerManipulator, AKeyRunIsOneUndoStepThatRestoresTheRulers) {
  ManipulatorPage f;
  const UCPointD before = f.First();
  int update = 0;
  // Three phase 1 calls share one pending group, and the single phase 0 after them files it. The
  // wider tolerance covers three separately cut steps.
  for (int i = 0; i < 3; ++i) ASSERT_EQ(f.m->NudgeRulers(1, 7, f.view(), &update), 1);
  ASSERT_EQ(f.m->NudgeRulers(0, 7, f.view(), &update), 1);
  EXPECT_NEAR(f.First().x - before.x, 3 * f.Step(), 4);
  ASSERT_EQ(f.History()->GetCount(), 1);
  ASSERT_EQ(f.m->ZoomRulersByStep(1, 12, f.view(), &update), 1);
  ASSERT_EQ(f.m->ZoomRulersByStep(0, 12, f.view(), &update), 1);
  // Phase 0 closed the first group, so the zoom opened its own and there are two steps to undo.
  EXPECT_EQ(f.History()->GetCount(), 2);
  f.History()->Undo(f.view(), 0);
  f.History()->Undo(f.view(), 0);
  EXPECT_NEAR(RulerPage::Page(f.Rulers()->GetRulerObject(0)->GetPoint(0)).x, before.x, 1e-9);
}

TEST(CRulerManipulator, WithoutRulersNothingMovesAndThePressFilesNothing) {
  RulerPage f;
  auto *m = dynamic_cast<CRulerManipulator *>(f.t.view.GetControlLayer(PAGEVIEW_CONTROL_RULER_MANIPULATOR));
  f.t.view.SetViewFlag(2, 1, 0);
  EXPECT_EQ(m->HasShownRulers(f.view()), 0);
  // The widget shows as soon as a ruler layer is targeted, even when that layer has no rulers.
  EXPECT_EQ(m->IsShown(f.view()), 1);
  int update = 0;
  EXPECT_EQ(m->NudgeRulers(1, 7, f.view(), &update), 0);
  EXPECT_EQ(m->NudgeRulers(0, 7, f.view(), &update), 0);
  m->LayoutHandles(f.view());
  const UCPoint arrow = m->GetHandle(7).pos;
  // The press is still taken and opens an undo group. On release the operation finds no rulers,
  // and the unchanged items are dropped with the group, so the history stays empty.
  ASSERT_EQ(m->OnPress(arrow, f.view()), 1);
  m->OnRelease(arrow, f.view());
  EXPECT_EQ(f.History()->GetCount(), 0);
}

TEST(CRulerManipulator, HoverCursorsFollowTheSelection) {
  ManipulatorPage f;
  struct Case {
    int handle, selected, cursor;
  } cases[] = {{0, 0, 239}, {7, 0, 239}, {7, 1, 238}, {10, 0, 239}, {10, 1, 238}, {12, 1, 238}, {12, 0, 239}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.handle);
    f.ruler->SetSelectID(c.selected);
    CResourceID cursor;
    ASSERT_EQ(f.m->OnHover(f.Handle(c.handle), 0, &cursor, f.view()), 1);
    EXPECT_EQ(cursor.GetID(), c.cursor);
  }
}

}  // namespace rulermanipulator_test

namespace rulermanipulator_test {

TEST(CRulerManipulator, ArrowKeysAndRulerShortcutsOfTheHandlerRunTheSteps) {
  ManipulatorPage f;
  const UCPointD before = f.First();
  uint32_t flags = 0;
  EXPECT_EQ(f.t.handler->HandleArrowKey(f.view(), VK_RIGHT, 1, &flags), 1);
  EXPECT_EQ(f.t.handler->HandleArrowKey(f.view(), VK_RIGHT, 0, &flags), 1);
  EXPECT_NEAR(f.First().x - before.x, f.Step(), 1.5);
  EXPECT_EQ(f.t.handler->HandleRulerOperation(f.view(), 1, 10, &flags), 1);
  EXPECT_EQ(f.t.handler->HandleRulerOperation(f.view(), 0, 10, &flags), 1);
  // Code 9 is not a ruler step and must be refused without adding to the history. The two entries
  // counted below are the arrow key run and the rotation.
  EXPECT_EQ(f.t.handler->HandleRulerOperation(f.view(), 1, 9, &flags), 0);
  EXPECT_EQ(f.History()->GetCount(), 2);
}

}  // namespace rulermanipulator_test
