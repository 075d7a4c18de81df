/*
 * Plays presses, drags and releases against ruler controls, their manager and the frame expand
 * handles, then checks rulers, handle states and undo history. The fixtures add rulers or panels
 * to a page, and these reach a control either directly or through the manager's Sync. Pointer
 * positions are page pixels, while ruler points count 16 to a pixel. Handles are placed when
 * rulers are bound or UpdateHandles runs, so the tests of the knob and of a turned view call it
 * after changing the view.
 */
#include "app/canvas/rulercontrol.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/canvas/testsupport/rulerpage.h"
#include "app/controls/resourceid.h"
#include "core/documents/qvmain.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvframefolderlayer.h"

namespace rulercontrol_test {

using rulerpage::RulerPage;

struct ControlPage : RulerPage {
  CRulerControl control{t.page};
  QVRulerObject *ruler;

  // A horizontal ruler from (300, 400) to (500, 400): its centre is (400, 400), the knob 40 px right.
  ControlPage() {
    t.view.SetShowRulerControl(1, 0);
    ruler = Add({{300, 400}, {500, 400}});
    ruler->SetInitHandle(1);
    // Ruler coordinates count 16 to a page pixel, so this centre is stored as (6400, 6400), the
    // middle of the line.
    ruler->SetHandlePos(UCPointD(400 * 16, 400 * 16));
    Bind({ruler});
  }
  void Bind(std::initializer_list<QVRulerObject *> rulers) {
    UCTArray<RULERCONTROL_ITEM> items;
    for (QVRulerObject *r : rulers) items.Add(RULERCONTROL_ITEM{r, layer});
    control.SetRulers(view(), items);
  }
  UCPoint At(int handle) const {
    const UCPointD p = control.GetHandle(handle).pos;
    return UCPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
  }
  // Presses the handle and drags through the points; the release is left to the caller.
  void Drag(int handle, std::initializer_list<UCPoint> steps) {
    // The ring lies under the move handle: it is taken by its edge.
    const UCPoint press = handle == CRulerControl::HANDLE_RING ? UCPoint(At(handle).x - 8, At(handle).y - 8) : At(handle);
    // A failing ASSERT returns from this helper only; the test that called it runs on.
    ASSERT_EQ(control.OnPress(press, view()), 1);
    ASSERT_EQ(control.GetHandle(handle).state, CRulerControl::STATE_PRESSED);
    for (const UCPoint &p : steps) control.OnDrag(p, view());
  }
  // Page y grows downwards, so the sine is subtracted to make angles grow counter-clockwise on
  // screen: 90 degrees at radius 100 is (400, 300). Rounding to whole pixels shifts the angle a
  // little.
  UCPoint Polar(double degrees, double radius) const {
    const double a = degrees * 3.14159265358979 / 180;
    return UCPoint(static_cast<int>(std::lround(400 + radius * std::cos(a))),
                   static_cast<int>(std::lround(400 - radius * std::sin(a))));
  }
  double Length() const {
    const UCPointD a = ruler->GetPoint(0), b = ruler->GetPoint(1);
    return std::hypot(a.x - b.x, a.y - b.y) / 16;
  }
};

// The knob's 40 pixels are screen pixels, so at scale 2 they cover 20 page pixels and the knob
// moves from 440 to 420. Positions are kept in page pixels, hence the UpdateHandles after the
// scale changes.
TEST(CRulerControl, HandlesSitOnTheRulersCentreWithTheKnobFortyScreenPixelsOut) {
  ControlPage f;
  EXPECT_EQ(f.At(CRulerControl::HANDLE_MOVE), UCPoint(400, 400));
  EXPECT_EQ(f.At(CRulerControl::HANDLE_RING), UCPoint(400, 400));
  EXPECT_EQ(f.At(CRulerControl::HANDLE_KNOB), UCPoint(440, 400));
  f.t.view.SetScaleAt(2.0, nullptr, 1);
  f.control.UpdateHandles(f.view());
  EXPECT_EQ(f.At(CRulerControl::HANDLE_KNOB), UCPoint(420, 400));
}

TEST(CRulerControl, TheKnobSnapsNearTheCentreUntilThePointerLeaves) {
  ControlPage f;
  f.Drag(CRulerControl::HANDLE_KNOB, {f.Polar(12, 50)});
  EXPECT_DOUBLE_EQ(f.control.GetAngle(), 10);  // 5-degree steps from the start angle
  EXPECT_NEAR(f.ruler->GetHandleAngle(), 10, 1e-9);
  f.control.OnDrag(f.Polar(12, 100), f.view());
  EXPECT_NEAR(f.control.GetAngle(), 12, 0.11);
  EXPECT_EQ(f.control.IsRotationSnapping(), 0);
  f.control.OnDrag(f.Polar(12, 50), f.view());  // back inside: snapping stays off
  // Close in, a pixel spans more of an angle: this point rounds to (449, 390), about 11.5 degrees,
  // so the tolerance is wider than before. The next check then rules out the snapped value 10.
  EXPECT_NEAR(f.control.GetAngle(), 12, 0.6);
  EXPECT_NE(f.control.GetAngle(), 10);
  f.control.OnRelease(f.Polar(12, 50), f.view());
}

TEST(CRulerControl, ShiftTakesTheNearest45DegreesAndCtrlTurnsIn45DegreeSteps) {
  {
    ControlPage f;
    rulerpage::RulerPage::Hold(VK_SHIFT, 1);
    f.Drag(CRulerControl::HANDLE_KNOB, {f.Polar(350, 100)});
    EXPECT_DOUBLE_EQ(f.control.GetAngle(), 360);
    f.control.OnRelease(f.Polar(350, 100), f.view());
  }
  {
    ControlPage f;
    rulerpage::RulerPage::Hold(VK_CONTROL, 1);
    f.Drag(CRulerControl::HANDLE_KNOB, {f.Polar(100, 100)});
    EXPECT_DOUBLE_EQ(f.control.GetAngle(), 90);
    f.control.OnDrag(f.Polar(130, 100), f.view());  // 40 more turn nothing
    // The multiple nearest to 130 would be 135, so staying at 90 tells Ctrl's stepping apart from
    // Shift's rounding.
    EXPECT_DOUBLE_EQ(f.control.GetAngle(), 90);
    EXPECT_NEAR(f.ruler->GetHandleAngle(), 90, 1e-9);
    const UCPointD a = RulerPage::Page(f.ruler->GetPoint(0));
    EXPECT_NEAR(a.x, 400, 1e-6);  // upright now
    f.control.OnRelease(f.Polar(130, 100), f.view());
  }
}

// The distance from the centre sets the zoom: at 80 pixels the knob still only turns, 81 gives 101
// percent, and 2 stops at the floor of 10. Once zooming has begun, coming back inside 80 shrinks
// the ruler.
TEST(CRulerControl, PullingTheKnobBeyondEightyPixelsScalesDownToTenPercent) {
  ControlPage f;
  f.Drag(CRulerControl::HANDLE_KNOB, {UCPoint(480, 400)});
  EXPECT_EQ(f.control.IsZooming(), 0);
  EXPECT_DOUBLE_EQ(f.control.GetZoomPercent(), 100);
  EXPECT_NEAR(f.Length(), 200, 1e-6);
  f.control.OnDrag(UCPoint(481, 400), f.view());
  EXPECT_EQ(f.control.IsZooming(), 1);
  EXPECT_DOUBLE_EQ(f.control.GetZoomPercent(), 101);
  EXPECT_NEAR(f.Length(), 202, 1e-6);
  f.control.OnDrag(UCPoint(402, 400), f.view());
  EXPECT_DOUBLE_EQ(f.control.GetZoomPercent(), 10);
  // The percentage applies to the length at the press, not to the last step: 10 percent of 200 is
  // 20, while 10 percent of 202 would be 20.2.
  EXPECT_NEAR(f.Length(), 20, 1e-6);
  EXPECT_EQ(f.control.GetReadout(f.view()), UCString("0.0\x81\x8B 10%"));
  f.control.OnRelease(UCPoint(402, 400), f.view());
}

// The press at (400, 400) makes y = 400 and x = 400 the guide lines. At (450, 420) the pointer is
// 20 off the horizontal one, so its y is dropped; once it has been too far from both, the lock is
// gone for the rest of the gesture.
TEST(CRulerControl, AMoveLocksToAGuideLineWithinThirtyPixelsUntilItStraysOnce) {
  ControlPage f;
  f.Drag(CRulerControl::HANDLE_MOVE, {UCPoint(450, 420)});
  EXPECT_EQ(f.control.GetLockedLine(), 0);
  EXPECT_EQ(f.At(CRulerControl::HANDLE_MOVE), UCPoint(450, 400));
  EXPECT_NEAR(RulerPage::Page(f.ruler->GetPoint(0)).x, 350, 1e-6);
  f.control.OnDrag(UCPoint(450, 440), f.view());  // 40 and 50 away from both lines
  EXPECT_EQ(f.control.IsAxisLocked(), 0);
  EXPECT_EQ(f.At(CRulerControl::HANDLE_MOVE), UCPoint(450, 440));
  f.control.OnDrag(UCPoint(460, 405), f.view());  // close to the horizontal again: free
  EXPECT_EQ(f.At(CRulerControl::HANDLE_MOVE), UCPoint(460, 405));
  UCString unit;
  UCLength::GetUnitStr(unit, QVMain::GetMain()->m_globalLengthUnit, 0);
  const int u = QVMain::GetMain()->m_globalLengthUnit;
  char expected[64];
  std::snprintf(expected, sizeof expected, "%.1f %s, %.1f %s", UCLength(60, 0, 600).GetAs(u), unit.GetStr(),
                UCLength(5, 0, 600).GetAs(u), unit.GetStr());
  EXPECT_EQ(f.control.GetReadout(f.view()), UCString(expected));
  f.control.OnRelease(UCPoint(460, 405), f.view());
  EXPECT_EQ(f.control.GetReadout(f.view()), UCString(""));
}

TEST(CRulerControl, ATurnedViewOffersScreenLinesUnlessItTurnsByQuarters) {
  struct Case {
    int rotation;
    int screen;  // the drag runs along the screen's horizontal
    int expected;
  } cases[] = {{30, 1, 2}, {90, 1, 1}, {0, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.rotation);
    ControlPage f;
    f.t.view.SetViewTransform(1, c.rotation, 0, 0);
    f.control.UpdateHandles(f.view());
    const UCPoint start = f.At(CRulerControl::HANDLE_MOVE);
    UCPoint w, to;
    f.t.view.PageToWindowPoint(w, start.x, start.y);
    f.t.view.WindowToPagePoint(to, w.x + 60, w.y + 3);
    f.Drag(CRulerControl::HANDLE_MOVE, {to});
    EXPECT_EQ(f.control.GetLockedLine(), c.expected);
    f.control.OnRelease(to, f.view());
  }
}

// A shared control shows an angle only if its rulers agree on it: 30 and 30 give 30, while 30 and
// 0 fall back to 0.
TEST(CRulerControl, RulersOfDifferentAnglesShowTheKnobAtZero) {
  struct Case {
    double second;
    double expected;
  } cases[] = {{0, 0}, {30, 30}};
  for (const Case &c : cases) {
    ControlPage f;
    QVRulerObject *other = f.Add({{300, 600}, {500, 600}});
    f.ruler->SetHandleAngle(30);
    other->SetHandleAngle(c.second);
    f.Bind({f.ruler, other});
    EXPECT_DOUBLE_EQ(f.control.GetAngle(), c.expected);
    EXPECT_EQ(f.At(CRulerControl::HANDLE_MOVE), UCPoint(400, 500));  // the united box's centre
  }
}

// The ring moves the point that rulers turn about, not the rulers. The press lies 8 pixels off the
// ring's centre and keeps that offset, so going from (392, 392) to (422, 392) takes the centre 30
// to the right, to 430.
TEST(CRulerControl, TheCentreRingDroppedNearTheBoxCentreClearsTheRulersOwnCentre) {
  ControlPage f;
  f.Drag(CRulerControl::HANDLE_RING, {UCPoint(422, 392)});
  f.control.OnRelease(UCPoint(422, 392), f.view());
  EXPECT_EQ(f.ruler->IsInitHandle(), 1);
  EXPECT_NEAR(RulerPage::Page(f.ruler->GetHandlePos()).x, 430, 1e-6);
  EXPECT_NEAR(RulerPage::Page(f.ruler->GetPoint(0)).x, 300, 1e-6);  // the ruler stays
  // Pressed at (422, 392), this drag carries the centre from (430, 400) to (403, 402). That is
  // near enough to the box's middle to snap there, during the drag and before the release.
  f.Drag(CRulerControl::HANDLE_RING, {UCPoint(395, 394)});
  EXPECT_EQ(f.ruler->IsInitHandle(), 0);
  EXPECT_EQ(f.At(CRulerControl::HANDLE_RING), UCPoint(400, 400));
  f.control.OnRelease(UCPoint(403, 402), f.view());
}

// A press and release without movement still belongs to the control, so the release answers 1, yet
// nothing is recorded. A turn through several drag steps adds one entry, so a single undo takes it
// all back.
TEST(CRulerControl, EachGestureIsOneUndoStepAndAStillClickNone) {
  ControlPage f;
  ASSERT_EQ(f.control.OnPress(f.At(CRulerControl::HANDLE_KNOB), f.view()), 1);
  EXPECT_EQ(f.control.OnDrag(f.At(CRulerControl::HANDLE_KNOB), f.view()), 0);
  EXPECT_EQ(f.control.OnRelease(f.At(CRulerControl::HANDLE_KNOB), f.view()), 1);
  EXPECT_EQ(f.History()->GetCount(), 0);

  f.Drag(CRulerControl::HANDLE_KNOB, {f.Polar(20, 50), f.Polar(45, 50), f.Polar(90, 50)});
  f.control.OnRelease(f.Polar(90, 50), f.view());
  EXPECT_EQ(f.History()->GetCount(), 1);
  EXPECT_NEAR(RulerPage::Page(f.Rulers()->GetRulerObject(0)->GetPoint(0)).x, 400, 1e-6);
  f.History()->Undo(f.view(), 0);
  // The ruler is looked up again, because an undo can put new objects in the list and leave the
  // fixture's pointer stale.
  const QVRulerObject *back = f.Rulers()->GetRulerObject(0);
  EXPECT_NEAR(RulerPage::Page(back->GetPoint(0)).x, 300, 1e-6);
  EXPECT_NEAR(RulerPage::Page(back->GetPoint(0)).y, 400, 1e-6);
}

// Each case breaks a single condition and leaves the other three in order, so a failure points at
// the one that was ignored.
TEST(CRulerControl, HiddenLockedOrSwitchedOffLayersTakeNothing) {
  struct Case {
    int hidden, locked, shown, enabled;
  } cases[] = {{1, 0, 1, 1}, {0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 1, 0}};
  for (const Case &c : cases) {
    ControlPage f;
    f.layer->SetVisibility(!c.hidden);
    f.layer->Lock(c.locked);
    f.t.view.SetShowRulerControl(c.shown, 0);
    f.t.view.SetRulerControlEnabled(c.enabled);
    EXPECT_EQ(f.control.IsActive(f.view()), 0);
    EXPECT_EQ(f.control.OnPress(f.At(CRulerControl::HANDLE_MOVE), f.view()), 0);
    CResourceID cursor;
    EXPECT_EQ(f.control.OnHover(f.At(CRulerControl::HANDLE_MOVE), 0, &cursor, f.view()), 0);
  }
}

TEST(CRulerControl, HoverShowsEachHandlesCursor) {
  ControlPage f;
  struct Case {
    int handle;
    int cursor;
  } cases[] = {{CRulerControl::HANDLE_MOVE, 239}, {CRulerControl::HANDLE_KNOB, 480}};
  for (const Case &c : cases) {
    CResourceID cursor;
    EXPECT_EQ(f.control.OnHover(f.At(c.handle), 0, &cursor, f.view()), 1);
    EXPECT_EQ(cursor.GetID(), c.cursor);
    EXPECT_EQ(f.control.GetHandle(c.handle).state, CRulerControl::STATE_HOVER);
  }
  // The ring lies under the move handle; a point on its edge finds it.
  CResourceID cursor;
  EXPECT_EQ(f.control.OnHover(UCPoint(392, 392), 0, &cursor, f.view()), 1);
  EXPECT_EQ(cursor.GetID(), 995);
  EXPECT_EQ(f.control.GetHandle(CRulerControl::HANDLE_KNOB).state, CRulerControl::STATE_IDLE);
}

// ---- the manager

struct ManagerPage : RulerPage {
  CRulerControlMng manager{t.page};
  ManagerPage() { t.view.SetShowRulerControl(1, 0); }
};

// Sync walks the rulers from last to first and puts the shared control at index 0. With r[1] and
// r[3] selected the order is shared, r[4], r[2], r[0], which makes 4 controls; selecting r[2] too
// leaves shared, r[4], r[0].
TEST(CRulerControlMng, SelectedRulersShareOneControlAndEveryOtherHasItsOwn) {
  ManagerPage f;
  QVRulerObject *r[5];
  for (int i = 0; i < 5; ++i) r[i] = f.Add({{100.0 + 50 * i, 100}, {120.0 + 50 * i, 300}});
  r[1]->SetSelectID(1);
  r[3]->SetSelectID(2);
  f.manager.Sync(f.view());
  ASSERT_EQ(f.manager.GetControlCount(), 4);
  const auto &shared = f.manager.GetControl(0)->GetItems();
  ASSERT_EQ(shared.GetSize(), 2);
  EXPECT_EQ(shared[0].ruler, r[3]);  // last to first
  EXPECT_EQ(shared[1].ruler, r[1]);
  EXPECT_EQ(f.manager.GetControl(1)->GetItems()[0].ruler, r[4]);
  EXPECT_EQ(f.manager.GetControl(3)->GetItems()[0].ruler, r[0]);

  // One more selected: the control of r[0] survives with its hover state and angle.
  CRulerControl *kept = f.manager.GetControl(3);
  CResourceID cursor;
  const UCPointD knob = kept->GetHandle(CRulerControl::HANDLE_KNOB).pos;
  ASSERT_EQ(kept->OnHover(UCPoint(static_cast<int>(knob.x), static_cast<int>(knob.y)), 0, &cursor, f.view()), 1);
  r[0]->SetHandleAngle(15);
  kept->UpdateHandles(f.view());
  r[2]->SetSelectID(3);
  f.manager.Sync(f.view());
  ASSERT_EQ(f.manager.GetControlCount(), 3);
  // The same object, not an equal one: IsSameRulers matched r[0], so Sync kept the old control and
  // threw away the newly made one.
  EXPECT_EQ(f.manager.GetControl(2), kept);
  EXPECT_EQ(kept->GetHandle(CRulerControl::HANDLE_KNOB).state, CRulerControl::STATE_HOVER);
  EXPECT_DOUBLE_EQ(kept->GetAngle(), 15);
}

// The factory may answer null for a kind, so only real objects are added. The ruler added after
// the loop accounts for the single control and shows that Sync did run over the list.
TEST(CRulerControlMng, OtherRulerKindsGetNoControls) {
  ManagerPage f;
  for (RulerObjectType kind = 2; kind <= 9; ++kind) {
    QVRulerObject *o = QVRuler::CreateRulerObject(kind);
    if (o) f.Rulers()->AddRulerObject(o);
  }
  f.Add({{100, 100}, {200, 200}}, 1);
  f.manager.Sync(f.view());
  EXPECT_EQ(f.manager.GetControlCount(), 1);
  EXPECT_EQ(f.manager.GetExpandCount(), 0);
}

// On a frame line layer the selection decides, so one of the two panels gets handles. In a frame
// folder no selection is needed: being the current layer with its frame shown is enough, and an
// invisible frame takes the handles away.
TEST(CRulerControlMng, ExpandHandlesGoToSelectedFrameLinesAndToAShownCurrentFrameFolder) {
  {
    ManagerPage f;
    QVLayer *lines = f.AddLayer(QVKIND_FRAME_LINE);
    f.t.page->GetLayerArray()->SetCurrentLayer(lines, 0, 1);
    QVRulerObject *a = f.Panel(lines, 100, 100, 300, 300);
    ASSERT_NE(f.Panel(lines, 400, 100, 600, 300), nullptr);
    ASSERT_NE(a, nullptr);
    a->SetSelectID(1);
    f.manager.Sync(f.view());
    ASSERT_EQ(f.manager.GetExpandCount(), 1);
    EXPECT_EQ(f.manager.GetExpand(0)->GetItems()[0].ruler, a);
  }
  for (int invisible : {0, 1}) {
    ManagerPage f;
    QVLayer *folder = f.AddLayer(QVKIND_FRAME_FOLDER);
    auto *frames = dynamic_cast<QVFrameFolderLayer *>(folder);
    ASSERT_NE(frames, nullptr);
    ASSERT_NE(f.Panel(folder, 100, 100, 300, 300), nullptr);
    frames->SetInvisibleFrame(invisible);
    f.t.page->GetLayerArray()->SetCurrentLayer(folder, 0, 1);
    f.manager.Sync(f.view());
    EXPECT_EQ(f.manager.GetExpandCount(), invisible ? 0 : 1) << invisible;
  }
}

// Undo swaps the ruler objects, so the control built before it holds an outdated pointer. The
// hover at (0, 0) is there for the refresh that OnHover runs first, which sees other addresses and
// rebuilds.
TEST(CRulerControlMng, AnUndoThatReplacesTheRulersRebuildsTheControlsBeforeTheyAreUsed) {
  ManagerPage f;
  f.Add({{300, 400}, {500, 400}});
  f.manager.Sync(f.view());
  ASSERT_EQ(f.manager.GetControlCount(), 1);
  CRulerControl *c = f.manager.GetControl(0);
  const UCPointD knob = c->GetHandle(CRulerControl::HANDLE_KNOB).pos;
  ASSERT_EQ(f.manager.OnPress(UCPoint(static_cast<int>(knob.x), static_cast<int>(knob.y)), f.view()), 1);
  f.manager.OnDrag(UCPoint(400, 300), f.view());
  ASSERT_EQ(f.manager.OnRelease(UCPoint(400, 300), f.view()), 1);
  ASSERT_EQ(f.History()->GetCount(), 1);
  f.History()->Undo(f.view(), 0);
  CResourceID cursor;
  f.manager.OnHover(UCPoint(0, 0), 0, &cursor, f.view());
  ASSERT_EQ(f.manager.GetControlCount(), 1);
  EXPECT_EQ(f.manager.GetControl(0)->GetItems()[0].ruler, f.Rulers()->GetRulerObject(0));
}

TEST(CRulerControlMng, DeleteAllSkipsNullEntries) {
  UCTArray<CRulerControl *> list;
  list.Add(nullptr);
  list.Add(new CRulerControl);
  list.Add(nullptr);
  list.DeleteAll();
  EXPECT_EQ(list.GetSize(), 0);
}

// ---- the expand handles

struct ExpandPage : RulerPage {
  CRulerExpand expand{t.page};
  QVLayer *lines;
  QVRulerObject *frame;
  ExpandPage() {
    t.view.SetShowRulerControl(1, 0);
    lines = AddLayer(QVKIND_FRAME_LINE);
    t.page->GetLayerArray()->SetCurrentLayer(lines, 0, 1);
    frame = Panel(lines, 200, 200, 600, 700);
    frame->SetSelectID(1);
    UCTArray<RULERCONTROL_ITEM> items;
    items.Add(RULERCONTROL_ITEM{frame, lines});
    expand.SetRulers(view(), items);
  }
  // A spot on the target of handle i at scale 1, 10 pixels outwards from its position. For handle
  // 5 on the right side that is (610, 450).
  UCPoint HitPoint(int i) const {
    static const int d[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    const UCPoint p = expand.GetHandle(i).pos;
    return UCPoint(p.x + d[i][0] * 10, p.y + d[i][1] * 10);
  }
};

// The arrow tip lies 10 * 5.5 / 4 * 1.414, about 19.4 pixels, from its handle at corners and sides
// alike; the tolerance covers rounding to whole pixels. The hit point is nearer: 10 pixels out at
// a side, about 14 at a corner.
TEST(CRulerExpand, HandlesSitOnTheCornersAndEdgesAndTheirArrowsLieFurtherOut) {
  ExpandPage f;
  EXPECT_EQ(f.expand.GetHandle(0).pos, UCPoint(200, 200));
  EXPECT_EQ(f.expand.GetHandle(3).pos, UCPoint(400, 700));
  EXPECT_EQ(f.expand.GetHandle(5).pos, UCPoint(600, 450));
  for (int i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    UCPoint arrow[4], hit, pos;
    f.expand.GetArrowhead(f.view(), i, arrow);
    f.t.view.PageToWindowPoint(hit, f.HitPoint(i).x, f.HitPoint(i).y);
    f.t.view.PageToWindowPoint(pos, f.expand.GetHandle(i).pos.x, f.expand.GetHandle(i).pos.y);
    const double tip = std::hypot(arrow[0].x - pos.x, arrow[0].y - pos.y);
    const double at = std::hypot(hit.x - pos.x, hit.y - pos.y);
    EXPECT_GT(tip, at);
    EXPECT_NEAR(tip, 19.4, 0.8);
  }
}

// The size of 10 shrinks to half a page pixel here. The half width is cut to 0 and raised to 1,
// and the target lands at p.x + 1, so along this row just p.x + 1 and p.x + 2 hit. HitHandle takes
// the scale itself, so no UpdateHandles is needed.
TEST(CRulerExpand, AtScaleTwentyTheHitSquareStaysAPixelWide) {
  ExpandPage f;
  f.t.view.SetScaleAt(20.0, nullptr, 1);
  const UCPoint p = f.expand.GetHandle(5).pos;
  // The hit point lies half a page pixel out, rounded to one.
  EXPECT_EQ(f.expand.HitHandle(f.view(), UCPoint(p.x + 1, p.y), 5), 1);
  EXPECT_EQ(f.expand.HitHandle(f.view(), UCPoint(p.x + 2, p.y), 5), 1);
  EXPECT_EQ(f.expand.HitHandle(f.view(), UCPoint(p.x + 3, p.y), 5), 0);
  EXPECT_EQ(f.expand.HitHandle(f.view(), UCPoint(p.x - 1, p.y), 5), 0);
}

// The drag answers 1 because the handle changes from on to off. Releasing away from it gives the
// press up and leaves all handles idle.
TEST(CRulerExpand, PressDragOffAndReleaseOffExpandsNothing) {
  ExpandPage f;
  const UCRectD before = f.frame->GetBoundingBox();
  ASSERT_EQ(f.expand.OnPress(f.HitPoint(5), f.view()), 1);
  EXPECT_EQ(f.expand.GetHandle(5).state, CRulerExpand::STATE_ON);
  EXPECT_EQ(f.expand.OnDrag(UCPoint(900, 900), f.view()), 1);
  EXPECT_EQ(f.expand.GetHandle(5).state, CRulerExpand::STATE_OFF);
  EXPECT_EQ(f.expand.OnRelease(UCPoint(900, 900), f.view()), 0);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(f.expand.GetHandle(i).state, CRulerExpand::STATE_IDLE);
  EXPECT_EQ(f.History()->GetCount(), 0);
  EXPECT_EQ(f.frame->GetBoundingBox(), before);
}

// Handle 5 pushes out the right side alone, so left must stay the same. The panel is read through
// the control's items, since the release stores a new pointer there and the fixture's may be
// stale.
TEST(CRulerExpand, AClickPushesThePanelBorderOutAsOneUndoStep) {
  ExpandPage f;
  const UCRectD before = f.frame->GetBoundingBox();
  ASSERT_EQ(f.expand.OnPress(f.HitPoint(5), f.view()), 1);
  EXPECT_EQ(f.expand.OnRelease(f.HitPoint(5), f.view()), 1);
  EXPECT_EQ(f.expand.GetHandle(5).state, CRulerExpand::STATE_HOVER);
  ASSERT_EQ(f.History()->GetCount(), 1);
  const QVRulerObject *now = f.expand.GetItems()[0].ruler;
  EXPECT_GT(now->GetBoundingBox().right, before.right);
  EXPECT_DOUBLE_EQ(now->GetBoundingBox().left, before.left);
  EXPECT_EQ(f.expand.GetHandle(5).pos.x, static_cast<int>(std::lround(now->GetBoundingBox().right / 16)));
  f.History()->Undo(f.view(), 0);
  QVRulerFunction *rulers = f.Rulers(f.lines);
  EXPECT_EQ(rulers->GetRulerObject(rulers->GetRulerCount() - 1)->GetBoundingBox(), before);
}

// OnRelease refreshes the view's layer controls only if the expanded layer is the current one, so
// the folder is made current first.
TEST(CRulerExpand, ExpandingTheCurrentFrameFolderRefreshesTheViewsLayerControls) {
  RulerPage f;
  f.t.view.SetShowRulerControl(1, 0);
  QVLayer *folder = f.AddLayer(QVKIND_FRAME_FOLDER);
  QVRulerObject *frame = f.Panel(folder, 200, 200, 600, 700);
  ASSERT_NE(frame, nullptr);
  f.t.page->GetLayerArray()->SetCurrentLayer(folder, 0, 1);
  CRulerExpand expand{f.t.page};
  UCTArray<RULERCONTROL_ITEM> items;
  items.Add(RULERCONTROL_ITEM{frame, folder});
  expand.SetRulers(f.view(), items);
  f.t.view.SetViewFlag(4, 0, 0);
  const UCPoint p = expand.GetHandle(5).pos;
  ASSERT_EQ(expand.OnPress(UCPoint(p.x + 10, p.y), f.view()), 1);
  ASSERT_EQ(expand.OnRelease(UCPoint(p.x + 10, p.y), f.view()), 1);
  EXPECT_EQ(f.History()->GetCount(), 1);
  EXPECT_TRUE(f.t.view.IsShowFrameControl());  // the resize control was bound to the folder again
}

}  // namespace rulercontrol_test
