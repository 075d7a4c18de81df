/*
 * Exercises QVRulerVanishV3 in two groups. Tests on plain rulers cover vertex numbering,
 * selection, adding and deleting, locks, cloning, the archive record and the fan angles. Tests on
 * the Perspective fixture add a page, a fake view and a QVRuler for dragging, drawing, switching
 * kinds and snapping. Many tests lay points out with Place, which writes the records directly and
 * so skips what the setters do besides storing, then run an operation and compare positions and
 * flags. Message boxes and the keyboard are process-wide hooks, replaced for one scope by
 * AlertCount and AltKey.
 */
#include "core/frames/qvrulervanish.h"

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <memory>
#include <vector>

#include "common/archive/ucarchive.h"
#include "common/base/ucerror.h"
#include "common/base/ucmessagebox.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvruler.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/testsupport/bitmaptest.h"
#include "core/render/testsupport/goldenpng.h"
#include "platform/ulw/ulhooks.h"

namespace qvrulervanish_test {

using V = QVRulerVanishV3;
constexpr double kPi = 3.14159265358979323846;

double Distance(const UCPointD &a, const UCPointD &b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Distance of p from the infinite line through a and b.
double OffLine(const UCPointD &p, const UCPointD &a, const UCPointD &b) {
  // The cross product is twice the area of the triangle a, b, p; divided by the base a-b it leaves
  // the height. For a (0,0), b (10,0), p (3,5) that is 50 / 10 = 5. a and b must differ, or the
  // division is 0 / 0.
  return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / Distance(a, b);
}

// Writes the record behind the ruler's back: no lock, eye level or point count is looked at. Only
// the middle of each guide is set, so end handles stay where they were until RevisionMidPoint or a
// drag places them. An empty list leaves the point without guides.
void Place(V &r, int i, const UCPointD &at, std::vector<UCPointD> middles) {
  V::_POINT &p = *r.GetVanishPointInfoDirect(i);
  p.position = at;
  p.guides.resize(middles.size());
  for (size_t j = 0; j < middles.size(); ++j) p.guides[j].points[0] = middles[j];
}

// Exposes what the drawing works out, and writes records cut short as older versions stored them.
struct Open : V {
  using V::GetAssistLineAngle;
  // Stops the record early. With lastField 3 it ends after the eye level's visibility; from 5 on,
  // the ten locks and the eye level lock follow. The sliding lock and the onEyeLevel flags are
  // left out in both cases. The order of the fields is the format, so it must stay in step with
  // what Read expects.
  void WriteCut(UCArchive &ar, int lastField) const {
    QVRulerSpecialObject::Write(ar);
    ar.BeginSection();
    ar << static_cast<int32_t>(GetVanishCount());
    // All ten slots go out, whatever the count says, which is why the reader can find the fields
    // behind them.
    for (int i = 0; i < kMaxPoints; ++i) {
      const _POINT &p = *GetVanishPointInfoDirect(i);
      ar << p.position.x << p.position.y << p.vanishType << p.selected << p.snap << p.assistVisible << p.assistApplyAll
         << p.assistStep << p.assistColor << static_cast<int32_t>(p.guides.size());
      for (const _GUIDE &g : p.guides) {
        for (const UCPointD &q : g.points) ar << q.x << q.y;
        for (int32_t s : g.pointSelected) ar << s;
      }
    }
    ar << static_cast<int32_t>(IsShowHorzLine());
    if (lastField >= 5) {
      for (int i = 0; i < kMaxPoints; ++i) ar << static_cast<int32_t>(IsVanishLock(i));
      ar << static_cast<int32_t>(GetEyeLevelLock());
    }
    ar.EndSection();
  }
};

// Counts warnings in place of showing them, so a test never waits for a click. The hook is a plain
// function with no object to work on, hence the static counter. The constructor zeroes it, so each
// instance starts its own count, and the destructor puts the earlier hook back.
struct AlertCount {
  static int &Shown() {
    static int n = 0;
    return n;
  }
  static int Record(HWND, const char *, const char *, UINT) {
    ++Shown();
    return IDOK;
  }
  AlertCount() : previous(ucSetMessageBoxProc(Record)) { Shown() = 0; }
  ~AlertCount() { ucSetMessageBoxProc(previous); }
  UCMessageBoxProc previous;
};

// The keyboard as a test holds it: only Alt can be down.
struct AltKey {
  static bool &Down() {
    static bool down = false;
    return down;
  }
  // 18 is the virtual-key code of Alt (VK_MENU); other keys read as up.
  static int State(int key) { return key == 18 && Down() ? 1 : 0; }
  explicit AltKey(bool down) {
    Down() = down;
    ulSetKeyStateProc(State);
  }
  // The flag is cleared and the hook removed, not restored to an earlier one, so two of these must
  // not be alive at once.
  ~AltKey() {
    Down() = false;
    ulSetKeyStateProc(nullptr);
  }
};

// A 1000 x 1000 pixel page at 600 dpi: at scale 1 one view pixel is 16 ruler units.
class Perspective : public testing::Test {
 protected:
  Perspective() {
    qvTestGeometry(page, 1000, 1000);
    ruler.SetPageResolution(600);
    ruler.SetColor(0x00FF6000u);
    ruler.SetSelectColor(0x000000FFu);
    ruler.SetSelectLineColor(0x0000C0FFu);
  }
  // Draws on a black 800 x 600 bitmap. Drawing also fills the ruler's list of draw lines as a side
  // effect, and some tests call this for that alone and drop the picture.
  QVBitmap Draw(V &r, QVFakePageView &v, int alpha = 255) {
    QVBitmap b = qvFilledBitmap(800, 600, 32, 0);
    ruler.DrawObject(&v, &b, &r, alpha, 0, 0);
    return b;
  }
  QVTestMain main;
  // Members are built in this order and destroyed in reverse: the page exists before the view
  // takes its address, and outlives it.
  QVPageDocument page;
  QVFakePageView view{&page};
  QVRuler ruler;
};

TEST(PerspectiveRuler, ANewRulerAndItsVertexNumbers) {
  V r;
  // Each point counts one vertex for itself and three for each guide (middle and two end handles):
  // 3 * (1 + 2 * 3) = 21, numbered 0 to 20.
  EXPECT_EQ(r.GetVertexCount(), 21);
  EXPECT_EQ(r.GetPerspective(), 3);
  EXPECT_EQ(r.GetSnapPointCount(), 3);
  EXPECT_EQ(r.IsEyeLevelLock(), 1);
  EXPECT_EQ(r.GetSnapThis(), 0);
  Place(r, 0, UCPointD(1, 2), {UCPointD(3, 4), UCPointD(5, 6)});
  r.GetVanishPointInfoDirect(0)->guides[0].points[2] = UCPointD(7, 8);
  Place(r, 1, UCPointD(9, 10), {UCPointD(11, 12), UCPointD(13, 14)});
  // Index 21 is one past the last vertex and reads the centre position, so the centre gets a value
  // found nowhere else.
  QVRulerSpecialObject::_THROUGHPOINTINFO centre;
  centre.point = UCPointD(99, 98);
  r.SetCenterPos(centre);
  struct Case {
    int index;
    UCPointD want;
  } cases[] = {{0, {1, 2}}, {1, {3, 4}}, {3, {7, 8}}, {4, {5, 6}}, {7, {9, 10}}, {8, {11, 12}}, {21, {99, 98}}};
  // Point 0 is vertex 0, its guide 0 has 1 to 3 and guide 1 has 4 to 6, so point 1 starts at 7.
  // Vertex 3 is therefore points[2] of guide 0.
  for (const Case &c : cases) EXPECT_EQ(r.GetPoint(c.index), c.want) << c.index;
  // Beyond the last vertex nothing is stored.
  r.SetPoint(21, UCPointD(5, 5));
  EXPECT_EQ(r.GetPoint(21), UCPointD(99, 98));
  *r.GetPointDirect(7) = UCPointD(-1, -1);
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->position, UCPointD(-1, -1));
}

TEST(PerspectiveRuler, SelectingVertices) {
  struct Case {
    const char *name;
    bool locked, parallel;
    int vertex;
    int wantPoint, wantMiddle, wantHandle;
  } cases[] = {
      {"the point", false, false, 0, 1, 0, 0},
      {"a locked point keeps its flag", true, false, 0, 0, 0, 0},
      {"a middle point", false, false, 1, 0, 1, 0},
      {"a parallel point's guide 0 takes the point along", true, true, 1, 1, 1, 0},
      {"an end handle", false, false, 2, 0, 0, 1},
      {"a locked point's handle selects its middle instead", true, false, 2, 0, 1, 0},
  };
  for (const Case &c : cases) {
    V r;
    // The lock goes on before the selection, because switching it on clears the flags of the point
    // and its end handles and would wipe what the case is about to check.
    r.SetVanishLock(c.locked, 0);
    // Type 1 makes vertex 1 select the point along with the middle of guide 0, even on a locked
    // point.
    r.GetVanishPointInfoDirect(0)->vanishType = c.parallel;
    r.SelectVertex(c.vertex, 1);
    const V::_POINT &p = *r.GetVanishPointInfoDirect(0);
    EXPECT_EQ(p.selected, c.wantPoint) << c.name;
    EXPECT_EQ(p.guides[0].pointSelected[0], c.wantMiddle) << c.name;
    EXPECT_EQ(p.guides[0].pointSelected[1], c.wantHandle) << c.name;
    // The query answers for the vertex asked about. Vertex 2 of a locked point reads 0 although
    // selecting it has set the flag of the middle.
    EXPECT_EQ(r.IsVertexSelected(c.vertex), c.vertex == 0 ? c.wantPoint : c.vertex == 1 ? c.wantMiddle : c.wantHandle)
        << c.name;
    EXPECT_EQ(r.IsLineSelected(0), 0);
  }
}

TEST(PerspectiveRuler, AddingAndDeletingPoints) {
  V r;
  Place(r, 0, UCPointD(10, 10), {UCPointD(1, 1), UCPointD(2, 2)});
  Place(r, 2, UCPointD(30, 30), {UCPointD(3, 3), UCPointD(4, 4), UCPointD(5, 5)});
  r.GetVanishPointInfoDirect(2)->snap = 0;
  // The last point moves into the freed slot and the rest do not shift down: old point 2, with its
  // three guides and its snap flag, becomes point 0. An index kept across a deletion may therefore
  // name another point.
  ASSERT_EQ(r.DeleteVanishPoint(0), 1);
  EXPECT_EQ(r.GetVanishCount(), 2);
  // The eye level needs points 1 and 2 and a third besides, so going down to two points hides it;
  // adding the third again below shows it.
  EXPECT_EQ(r.IsShowHorzLine(), 0);
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(30, 30));
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->guides.size(), 3u);
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->snap, 0);
  EXPECT_EQ(r.GetVanishPointInfoDirect(2)->guides.size(), 0u) << "the freed record is reset";
  EXPECT_EQ(r.GetVanishPointInfoDirect(2)->snap, 1);

  // Guides fan at +-10 degrees about the direction to the through point (y counted upward).
  ASSERT_EQ(r.AddVanishPoint(UCPointD(0, 0), UCPointD(1000, 0), 1, 7.5, 0xFF112233u), 1);
  EXPECT_EQ(r.GetVanishCount(), 3);
  EXPECT_EQ(r.IsShowHorzLine(), 1);
  const V::_POINT &added = *r.GetVanishPointInfoDirect(2);
  // A new point arrives selected.
  EXPECT_EQ(added.selected, 1);
  EXPECT_EQ(added.assistVisible, 1);
  EXPECT_EQ(added.assistStep, 7.5);
  ASSERT_EQ(added.guides.size(), 2u);
  // The guides are as long as the distance to the through point, 1000 here. Ten degrees up gives
  // (984.8, -173.6), ten degrees down (984.8, 173.6), since y grows downward.
  EXPECT_NEAR(added.guides[0].points[0].x, 1000 * std::cos(10 * kPi / 180), 1e-6);
  EXPECT_NEAR(added.guides[0].points[0].y, -1000 * std::sin(10 * kPi / 180), 1e-6);
  EXPECT_NEAR(added.guides[1].points[0].y, 1000 * std::sin(10 * kPi / 180), 1e-6);

  // Point 0 handing its assist settings on.
  V::_POINT &first = *r.GetVanishPointInfoDirect(0);
  first.assistApplyAll = 1;
  // With assistApplyAll on point 0, the step 9 passed to the next AddVanishPoint is ignored in
  // favour of this 2, and the new point gets the flag as well.
  first.assistStep = 2;
  r.AddVanishPoint(UCPointD(0, 0), UCPointD(10, 0), 0, 9, 0);
  EXPECT_EQ(r.GetVanishPointInfoDirect(3)->assistStep, 2);
  EXPECT_EQ(r.GetVanishPointInfoDirect(3)->assistApplyAll, 1);

  while (r.GetVanishCount() < 10) ASSERT_EQ(r.AddVanishPoint(UCPointD(0, 0), UCPointD(10, 0), 0, 5, 0), 1);
  // All ten slots are taken, so the call returns 0 and the count stays at 10.
  EXPECT_EQ(r.AddVanishPoint(UCPointD(0, 0), UCPointD(10, 0), 0, 5, 0), 0);
  EXPECT_EQ(r.GetVanishCount(), 10);
}

// DeleteVanishGuide removes the selected guides of a point unless fewer than two would remain.
// Three guides with two selected would leave one: it returns 0 and keeps all three. With none or
// all selected there is also nothing removed, but that counts as success and returns 1 without a
// warning.
TEST(PerspectiveRuler, GuideDeletionKeepsTwoAndWarns) {
  struct Case {
    const char *name;
    int guides;
    std::vector<int> selected;
    int alert;
    int want, wantLeft, wantAlerts;
  } cases[] = {
      {"one unselected would remain", 3, {0, 1}, 1, 0, 3, 1},
      {"the same without asking for the warning", 3, {0, 1}, 0, 0, 3, 0},
      {"two of four go", 4, {1, 3}, 1, 1, 2, 0},
      {"all selected: nothing goes", 3, {0, 1, 2}, 1, 1, 3, 0},
      {"none selected", 3, {}, 1, 1, 3, 0},
  };
  for (const Case &c : cases) {
    // Built anew for each case, so the warnings counted are those of this case alone.
    AlertCount alerts;
    V r;
    std::vector<UCPointD> middles;
    for (int j = 0; j < c.guides; ++j) middles.push_back(UCPointD(j, j));
    Place(r, 1, UCPointD(0, 0), middles);
    // One flag on any of a guide's three points marks the guide as selected. j % 3 varies which:
    // guide 1 is marked by its first end handle, guide 2 by the second, guide 3 by its middle.
    for (int j : c.selected) r.GetVanishPointInfoDirect(1)->guides[static_cast<size_t>(j)].pointSelected[j % 3] = 1;
    EXPECT_EQ(r.DeleteVanishGuide(1, c.alert), c.want) << c.name;
    EXPECT_EQ(r.GetVanishPointInfoDirect(1)->guides.size(), static_cast<size_t>(c.wantLeft)) << c.name;
    EXPECT_EQ(AlertCount::Shown(), c.wantAlerts) << c.name;
  }
  AlertCount alerts;
  V r;
  // A new ruler has two guides at each point, so removing even one is refused with a warning; a
  // third has to be added before a removal can succeed.
  EXPECT_EQ(r.DeleteVanishGuide2(0, 0, 1), 0);
  EXPECT_EQ(AlertCount::Shown(), 1);
  EXPECT_EQ(r.AddVanishGuide(0), 1);
  EXPECT_EQ(r.DeleteVanishGuide2(0, 7, 1), 1) << "an index out of range changes nothing";
  EXPECT_EQ(r.DeleteVanishGuide2(0, 0, 1), 1);
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->guides.size(), 2u);
  // Still the one warning from the first refusal: neither the index out of range nor the allowed
  // deletion added to it.
  EXPECT_EQ(AlertCount::Shown(), 1);
}

TEST(PerspectiveRuler, LocksAndTheEyeLevel) {
  V r;
  // A new ruler starts with the lock on, and SetEyeLevelLock acts on the change only. It has to be
  // off here for the later call to level the points.
  r.SetEyeLevelLock(0);
  r.GetVanishPointInfoDirect(1)->position.y = 100;
  r.GetVanishPointInfoDirect(2)->position.y = 300;
  r.SetEyeLevelLock(1);
  // Switching the lock on moves both points to their mean height: (100 + 300) / 2 = 200.
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->position.y, 200);
  EXPECT_EQ(r.GetVanishPointInfoDirect(2)->position.y, 200);
  r.GetVanishPointInfoDirect(2)->position.y = 500;
  r.SetEyeLevelLock(1);
  EXPECT_EQ(r.GetVanishPointInfoDirect(2)->position.y, 500) << "already locked";

  r.GetVanishPointInfoDirect(1)->position = UCPointD(10, 20);
  r.GetVanishPointInfoDirect(2)->position = UCPointD(50, 80);
  r.SwapPointStab();
  EXPECT_EQ(r.IsPointStab(), 1);
  // Switching the sliding lock on records the way from point 1 to point 2, (50 - 10, 80 - 20), as
  // the direction the points may slide along.
  EXPECT_EQ(r.GetStabOffset(), UCPointD(40, 60));

  r.DeleteVanishPoint(2);
  // Off first, so that the next call really asks for a change from off to on, which is what two
  // points must refuse.
  r.SetEyeLevelLock(0);
  r.SetEyeLevelLock(1);
  EXPECT_EQ(r.GetEyeLevelLock(), 0) << "two points have no eye level to lock";
  EXPECT_EQ(r.IsPointStab(), 0);

  V locked;
  V::_POINT &p = *locked.GetVanishPointInfoDirect(0);
  p.selected = 1;
  for (auto &g : p.guides) g.pointSelected[0] = g.pointSelected[1] = g.pointSelected[2] = 1;
  locked.SwapVanishLock(0);
  EXPECT_EQ(p.lock, 1);
  EXPECT_EQ(p.selected, 0);
  // Locking drops the flags of the point and the end handles but keeps the middles, because a
  // guide of a locked point can still be turned.
  EXPECT_EQ(p.guides[1].pointSelected[0], 1);
  EXPECT_EQ(p.guides[1].pointSelected[2], 0);
  locked.SwapVanishSnap(0);
  // Locking has no effect on snapping: the count falls from 3 to 2 through the snap flag alone.
  EXPECT_EQ(locked.GetSnapPointCount(), 2);
}

TEST(PerspectiveRuler, CloneCopiesTheWholeRuler) {
  V r;
  r.SetSnapThis(1);
  Place(r, 1, UCPointD(5, 6), {UCPointD(1, 1), UCPointD(2, 2), UCPointD(3, 3)});
  r.GetVanishPointInfoDirect(1)->assistColor = 0xFF010203u;
  // Slot 9 lies beyond the count of 3, and the AddVanishPoint below fills slot 3, so this value
  // reaches the copy only if the unused slots are copied.
  r.GetVanishPointInfoDirect(9)->position = UCPointD(9, 9);
  r.AddVanishPoint(UCPointD(7, 7), UCPointD(8, 8), 1, 3, 0);
  r.SetPointStab(1);
  std::unique_ptr<QVRulerObject> copy(r.Clone());
  // Clone returns the base type; the cast shows that the copy is a perspective ruler and not a
  // sliced base object.
  auto *c = dynamic_cast<V *>(copy.get());
  ASSERT_TRUE(c);
  EXPECT_EQ(c->GetVanishCount(), 4);
  EXPECT_EQ(c->GetSnapThis(), 1);
  EXPECT_EQ(c->GetPointStab(), 1);
  EXPECT_EQ(c->GetVanishPointInfoDirect(1)->guides.size(), 3u);
  EXPECT_EQ(c->GetVanishPointInfoDirect(1)->assistColor, 0xFF010203u);
  EXPECT_EQ(c->GetVanishPointInfoDirect(9)->position, UCPointD(9, 9)) << "records not in use are copied too";
  EXPECT_EQ(c->GetVertexCount(), r.GetVertexCount());
  r.GetVanishPointInfoDirect(1)->guides.clear();
  EXPECT_EQ(c->GetVanishPointInfoDirect(1)->guides.size(), 3u) << "the copy owns its guides";
}

QVBytes Framed(const QVRulerObject &r, uint32_t order) {
  auto ar = qvStoringArchive(order);
  QVRulerDataBase::WriteRulerObject(*ar, r);
  return qvStoredBytes(*ar);
}

// No kind is passed in: the reader chooses it from the record, and callers cast to check the
// choice. The object returned belongs to the caller.
std::unique_ptr<QVRulerObject> ReadFramed(const QVBytes &bytes, uint32_t order) {
  auto ar = qvLoadingArchive(bytes, order);
  return std::unique_ptr<QVRulerObject>(QVRulerDataBase::ReadRulerObject(*ar));
}

TEST(PerspectiveRuler, RecordRoundTripsInBothByteOrders) {
  V r;
  Place(r, 0, UCPointD(1.5, -2.25), {UCPointD(3, 4), UCPointD(5, 6), UCPointD(7, 8)});
  V::_POINT &p = *r.GetVanishPointInfoDirect(0);
  p.guides[2].points[2] = UCPointD(-9, 10);
  p.guides[1].pointSelected[1] = 1;
  p.vanishType = 1;
  p.assistVisible = 1;
  // Set to something other than its default on purpose: reading back 0 shows that the flag is left
  // out of the record.
  p.assistHidden = 1;
  p.assistStep = 12.5;
  p.assistColor = 0x80112233u;
  p.onEyeLevel = 1;
  r.SetVanishLock(1, 2);
  r.GetVanishPointInfoDirect(7)->position = UCPointD(77, 78);
  r.SetEyeLevelLock(0);
  r.SetPointStab(1);
  for (uint32_t order : {4u, 8u}) {
    SCOPED_TRACE(order);
    const QVBytes bytes = Framed(r, order);
    auto back = ReadFramed(bytes, order);
    auto *b = dynamic_cast<V *>(back.get());
    ASSERT_TRUE(b);
    // Writing the loaded ruler again catches fields read in the wrong order or size. It cannot
    // catch a field that is neither written nor read, so the values are also compared one by one.
    EXPECT_EQ(Framed(*b, order), bytes);
    const V::_POINT &q = *b->GetVanishPointInfoDirect(0);
    EXPECT_EQ(q.position, UCPointD(1.5, -2.25));
    EXPECT_EQ(q.guides.size(), 3u);
    EXPECT_EQ(q.guides[2].points[2], UCPointD(-9, 10));
    EXPECT_EQ(q.guides[1].pointSelected[1], 1);
    EXPECT_EQ(q.assistHidden, 0) << "never stored";
    EXPECT_EQ(q.onEyeLevel, 1);
    EXPECT_EQ(b->IsVanishLock(2), 1);
    EXPECT_EQ(b->GetVanishPointInfoDirect(7)->position, UCPointD(77, 78));
    EXPECT_EQ(b->GetEyeLevelLock(), 0);
    EXPECT_EQ(b->GetPointStab(), 1);
    // The third guide of point 0 adds its three vertices.
    EXPECT_EQ(b->GetVertexCount(), 21 + 3);
  }
}

TEST(PerspectiveRuler, OlderRecordsTakeTheirDefaults) {
  // Records without the locks take the eye level lock from the visibility flag: shown gives
  // locked, hidden gives unlocked. A record that has the field keeps its stored value, 0 here,
  // although the eye level is shown.
  struct Case {
    int lastField, show;
    int wantEyeLock;
  } cases[] = {{3, 1, 1}, {3, 0, 0}, {5, 1, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.lastField << " " << c.show);
    Open r;
    r.SetShowHorzLine(c.show);
    // Off in the source, so a 1 after reading can come only from the default rule.
    r.SetEyeLevelLock(0);
    r.GetVanishPointInfoDirect(1)->lock = 1;
    auto out = qvStoringArchive(4);
    r.WriteCut(*out, c.lastField);
    V back;
    // The target starts with values the short record does not hold. Read must put them back to 0
    // and not leave what was there before.
    back.SetPointStab(1);
    back.GetVanishPointInfoDirect(0)->onEyeLevel = 1;
    auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
    back.Read(*in);
    EXPECT_EQ(back.GetEyeLevelLock(), c.wantEyeLock);
    EXPECT_EQ(back.IsVanishLock(1), c.lastField >= 5 ? 1 : 0);
    EXPECT_EQ(back.GetPointStab(), 0);
    EXPECT_EQ(back.GetVanishPointInfoDirect(0)->onEyeLevel, 0);
    // Written again it has every field.
    EXPECT_EQ(Framed(back, 4).size(), Framed(V(), 4).size());
  }
}

TEST(PerspectiveRuler, DamagedRecordsAreRefused) {
  struct Case {
    const char *name;
    int count, guides;
  } cases[] = {{"eleven points", 11, 2}, {"a negative count", -1, 2}, {"a negative guide count", 3, -1},
               {"more guides than bytes", 3, 1 << 20}};
  for (const Case &c : cases) {
    // A record with the count and point 0's guide count replaced.
    Open r;
    // Written by hand, since a ruler cannot hold such counts. The record follows the normal order
    // up to the guide count of point 0, the last place where a bad number is planted.
    auto out = qvStoringArchive(4);
    r.QVRulerSpecialObject::Write(*out);
    out->BeginSection();
    *out << static_cast<int32_t>(c.count);
    const V::_POINT &p = *r.GetVanishPointInfoDirect(0);
    *out << p.position.x << p.position.y << p.vanishType << p.selected << p.snap << p.assistVisible << p.assistApplyAll
         << p.assistStep << p.assistColor << static_cast<int32_t>(c.guides);
    // 1600 bytes of padding, so that bad small counts are refused for their value and not because
    // the data ran out. At 60 bytes a guide, 1 << 20 guides would need about 63 million bytes and
    // still exceed it.
    for (int k = 0; k < 200; ++k) *out << 0.0;
    out->EndSection();
    V back;
    auto in = qvLoadingArchive(qvStoredBytes(*out), 4);
    EXPECT_EQ(qvErrorOf([&] { back.Read(*in); }), UC_ERR_FILE_FORMAT) << c.name;
    // 21 vertices mean that neither the count nor the guides have changed, so the numbers must be
    // checked before they replace anything in the ruler.
    EXPECT_EQ(back.GetVertexCount(), 21) << c.name << ": the ruler stays as it was";
  }
}

// Dragging, at scale 1 (stick distance 160 ruler units, handles 1200 from their middle) unless given.
TEST_F(Perspective, AFirstPointSticksToTheEyeLevelAndLetsGo) {
  // The eye level runs flat at y 8000 between points 1 and 2, with point 0 well above it at y
  // 1000. Its lock is off, so only the sticking of point 0 is at work.
  auto setUp = [](V &r) {
    r.SetEyeLevelLock(0);
    Place(r, 0, UCPointD(8000, 1000), {UCPointD(7000, 3000), UCPointD(9000, 3000)});
    Place(r, 1, UCPointD(0, 8000), {UCPointD(3000, 7000), UCPointD(3000, 9000)});
    Place(r, 2, UCPointD(16000, 8000), {UCPointD(13000, 7000), UCPointD(13000, 9000)});
    r.GetVanishPointInfoDirect(0)->selected = 1;
  };
  {
    V r;
    setUp(r);
    // 1000 + 6850 = 7850 is 150 from the line, less than the stick distance of 160, so the point
    // lands on 8000.
    r.SelectOffset(&view, UCPointD(0, 6850), 0, nullptr, 0);  // 150 above the line
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(8000, 8000));
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->onEyeLevel, 1);
    UCPoint cursor(8000, 8000 - 300);  // within 2T: stays
    // While stuck, the cursor's distance from the line decides. 300 is under twice the stick
    // distance (320), so the point holds on; the wider limit for leaving keeps it from flickering
    // at the edge.
    r.SelectOffset(&view, UCPointD(0, -300), 0, &cursor, 0);
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position.y, 8000);
    cursor = UCPoint(8100, 8000 - 330);  // beyond 2T: follows the cursor
    // 330 is past 320. The point jumps to the cursor itself, at y 7670; adding the delta to its
    // old place would have given 7970 and left it lagging behind the mouse.
    r.SelectOffset(&view, UCPointD(100, -30), 0, &cursor, 0);
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(8100, 7670));
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->onEyeLevel, 0);
    r.SelectOffsetEnd();
  }
  {
    AltKey alt(true);
    V r;
    setUp(r);
    r.SelectOffset(&view, UCPointD(0, 6850), 0, nullptr, 0);
    // With Alt down the same drag does not stick and the point stays at 7850.
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(8000, 7850));
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->onEyeLevel, 0);
  }
  {
    // A locked point stays, and the whole ruler cannot be moved.
    V r;
    setUp(r);
    r.SetVanishLock(1, 0);
    // Selected again because SetVanishLock has just cleared the flag; without this the drag would
    // have nothing to move and would prove nothing about the lock.
    r.GetVanishPointInfoDirect(0)->selected = 1;
    r.SelectOffset(&view, UCPointD(0, 6850), 0, nullptr, 0);
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(8000, 1000));
    // One locked point is enough to hold the whole ruler: the unlocked point 1 does not move
    // either.
    r.OffsetPosition(UCPointD(5, 5));
    EXPECT_EQ(r.GetVanishPointInfoDirect(1)->position, UCPointD(0, 8000));
  }
}

TEST_F(Perspective, TheEyeLevelLockMovesBothPointsOnce) {
  for (bool both : {false, true}) {
    V r;
    Place(r, 1, UCPointD(0, 8000), {UCPointD(3000, 7000), UCPointD(3000, 9000)});
    Place(r, 2, UCPointD(16000, 8000), {UCPointD(13000, 7000), UCPointD(13000, 9000)});
    r.GetVanishPointInfoDirect(1)->selected = 1;
    r.GetVanishPointInfoDirect(2)->selected = both;
    // With point 1 alone selected, point 2 follows in height but keeps its x. With both selected
    // each takes the delta once: a y of 8400 would mean that a point was moved for itself and
    // again for its partner.
    r.SelectOffset(&view, UCPointD(100, 200), 0, nullptr, 0);
    EXPECT_EQ(r.GetVanishPointInfoDirect(1)->position, UCPointD(100, 8200)) << both;
    EXPECT_EQ(r.GetVanishPointInfoDirect(2)->position, UCPointD(both ? 16100 : 16000, 8200)) << both;
  }
  // With the points sliding along their line, Alt frees them and takes a new offset.
  for (bool alt : {false, true}) {
    AltKey key(alt);
    V r;
    // Off, so that the sliding lock alone decides where the point may go.
    r.SetEyeLevelLock(0);
    Place(r, 1, UCPointD(0, 0), {UCPointD(3000, 7000), UCPointD(3000, 9000)});
    Place(r, 2, UCPointD(10000, 10000), {UCPointD(13000, 7000), UCPointD(13000, 9000)});
    r.SetPointStab(1);
    r.GetVanishPointInfoDirect(2)->selected = 1;
    // The points may slide along (1, 1). The delta (1000, -1000) is at right angles to that, so
    // its part along the line is 0 and the point stays; with Alt the full delta applies.
    r.SelectOffset(&view, UCPointD(1000, -1000), 0, nullptr, 0);
    const UCPointD at = r.GetVanishPointInfoDirect(2)->position;
    if (alt) {
      EXPECT_EQ(at, UCPointD(11000, 9000));
      // Point 1 is at the origin, so the new offset equals the position of point 2.
      EXPECT_EQ(r.GetStabOffset(), UCPointD(11000, 9000));
    } else {
      EXPECT_NEAR(at.x, 10000, 1e-6);
      EXPECT_NEAR(at.y, 10000, 1e-6);
    }
  }
}

TEST_F(Perspective, EndHandlesStayOnTheirGuides) {
  for (int scaleWord : {4096, 8192}) {
    QVFakePageView v(&page, scaleWord);
    // A scale word of 4096 is scale 1 and 8192 is scale 2. The handles keep their distance on
    // screen, so in ruler units it halves from 1200 to 600.
    const double d = 1200 / (scaleWord / 4096.0);
    V r;
    Place(r, 0, UCPointD(8000, 0), {UCPointD(4000, 4000), UCPointD(12000, 4000)});
    Place(r, 1, UCPointD(0, 16000), {});
    Place(r, 2, UCPointD(16000, 16000), {});
    r.GetVanishPointInfoDirect(0)->guides[1].pointSelected[0] = 1;
    r.GetVanishPointInfoDirect(0)->selected = 1;
    // Place left the handles unset, so this drag has to put them all in position, including those
    // of guide 0, whose middle is not selected.
    r.SelectOffset(&v, UCPointD(100, 50), 0, nullptr, 0);
    const V::_POINT &p = *r.GetVanishPointInfoDirect(0);
    for (const auto &g : p.guides)
      for (int h : {1, 2}) {
        EXPECT_NEAR(Distance(g.points[h], g.points[0]), d, 1e-6) << scaleWord;
        EXPECT_NEAR(OffLine(g.points[h], p.position, g.points[0]), 0, 1e-6) << scaleWord;
      }
    // Handle 1 keeps the side nearer its old place.
    const UCPointD before = p.guides[0].points[1];
    // The two places for a handle lie on either side of the middle. Working them out again without
    // a move must not swap handles 1 and 2, or a handle would jump away under the cursor.
    r.RevisionMidPoint(&v, 0, 0);
    EXPECT_EQ(p.guides[0].points[1], before);
  }
}

TEST_F(Perspective, AGrabbedGuideTurnsAboutItsPoint) {
  V r;
  Place(r, 0, UCPointD(8000, 8000), {UCPointD(12000, 8000), UCPointD(8000, 4000)});
  V::_POINT &p = *r.GetVanishPointInfoDirect(0);
  p.guides[0].pointSelected[0] = 1;
  p.guides[1].pointSelected[0] = 1;
  // The first step grabs guide 0 at its middle; the second takes it a quarter turn on and farther out.
  UCPoint cursor(12000, 8010);
  r.SelectOffset(&view, UCPointD(0, 10), 0, &cursor, 0);
  cursor = UCPoint(8000, 14000);
  // The cursor is now straight below the point at a distance of 6000, a quarter turn from where
  // guide 0 began at 4000. The middle follows it in angle and distance.
  r.SelectOffset(&view, UCPointD(-4000, 5990), 0, &cursor, 0);
  EXPECT_NEAR(p.guides[0].points[0].x, 8000, 1e-6);
  EXPECT_NEAR(p.guides[0].points[0].y, 14000, 1e-6);
  // The other selected guide turns by the same angle at its own distance.
  EXPECT_NEAR(p.guides[1].points[0].x, 12000, 1e-6);
  // From (8000, 4000), above the point, the quarter turn leads to (12000, 8000), to its right,
  // with the distance of 4000 kept.
  EXPECT_NEAR(p.guides[1].points[0].y, 8000, 1e-6);
  EXPECT_EQ(p.position, UCPointD(8000, 8000));
  r.SelectOffsetEnd();
}

TEST_F(Perspective, DraggingAnEndHandleMovesThePoint) {
  for (int guides : {2, 1}) {
    V r;
    std::vector<UCPointD> middles{UCPointD(4000, 4000), UCPointD(12000, 4000)};
    middles.resize(static_cast<size_t>(guides));
    Place(r, 0, UCPointD(8000, 0), middles);
    // Places the end handles first; the drag below starts from their positions, and Place does not
    // set them.
    r.RevisionMidPoint(&view);
    V::_POINT &p = *r.GetVanishPointInfoDirect(0);
    p.guides[0].pointSelected[1] = 1;
    const UCPointD moved = p.guides[0].points[1] + UCPointD(300, 0);
    r.SelectOffset(&view, UCPointD(300, 0), 0, nullptr, 0);
    r.SelectOffsetEnd();
    if (guides == 1) {
      EXPECT_EQ(p.position, UCPointD(8000, 0)) << "no other guide to cross";
      continue;
    }
    EXPECT_NE(p.position, UCPointD(8000, 0));
    // The dragged guide now runs through its fixed middle and the moved handle, and the point goes
    // to where that line crosses guide 1. Guide 1 keeps its old line, as the next check shows.
    EXPECT_NEAR(OffLine(p.position, UCPointD(4000, 4000), moved), 0, 1e-6);
    EXPECT_NEAR(OffLine(p.position, UCPointD(12000, 4000), UCPointD(8000, 0)), 0, 1e-6);
  }
}

TEST_F(Perspective, StraighteningGuides) {
  V r;
  EXPECT_EQ(r.HorzRulerLine(&view), 0);
  Place(r, 1, UCPointD(0, 100), {UCPointD(50, 900), UCPointD(60, 60)});
  Place(r, 2, UCPointD(500, 300), {UCPointD(3000, 7000), UCPointD(3000, 9000)});
  r.GetVanishPointInfoDirect(1)->selected = 1;
  r.GetVanishPointInfoDirect(2)->selected = 1;
  // Both ends of the eye level are selected, so they are levelled to the mean of 100 and 300. The
  // result is still 0, because it reports straightened guides.
  EXPECT_EQ(r.HorzRulerLine(&view), 0) << "levelling the eye level alone";
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->position.y, 200);
  EXPECT_EQ(r.GetVanishPointInfoDirect(2)->position.y, 200);
  r.GetVanishPointInfoDirect(1)->guides[0].pointSelected[0] = 1;
  EXPECT_EQ(r.VertRulerLine(&view), 1);
  // The middle takes the x of its point and keeps its own y, so the guide stands upright without
  // sliding along it.
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->guides[0].points[0], UCPointD(0, 900));
}

// Drawing.
std::vector<unsigned char> Bytes(const QVBitmap &b) {
  // Takes the whole buffer with any row padding; Draw fills each bitmap first, so equal pictures
  // compare equal.
  return std::vector<unsigned char>(b.GetBaseAddress(), b.GetBaseAddress() + b.GetRowBytes() * b.GetHeight());
}

TEST_F(Perspective, DrawingFillsTheDrawLines) {
  QVFakePageView half(&page, 2048);  // the whole page in the view
  V r;
  r.ResetPosition(&half);
  Draw(r, half);
  UCPointD a, b;
  // Two guides at each of three points make 6 lines; the eye level and the vertical through point
  // 0 are the other two, and disappear with it below.
  EXPECT_EQ(r.GetDrawLineCount(), 8);
  EXPECT_EQ(r.GetDrawLineHorz(a, b), 1);
  // The eye level runs from point 2's side to point 1's.
  const UCPointD toTwo = r.GetVanishPointInfoDirect(2)->position - r.GetVanishPointInfoDirect(1)->position;
  // A positive dot product means that a lies toward point 2 and b toward point 1.
  EXPECT_GT((a.x - b.x) * toTwo.x + (a.y - b.y) * toTwo.y, 0);
  EXPECT_EQ(r.GetDrawLineVert(a, b), 1);
  // 16 ruler units are one page pixel, the rounding allowed for the upright's start at point 0.
  EXPECT_NEAR(Distance(a, r.GetVanishPointInfoDirect(0)->position), 0, 16);
  EXPECT_EQ(r.GetDrawLine(1, 1, a, b), 1);
  r.SetShowHorzLine(0);
  Draw(r, half);
  EXPECT_EQ(r.GetDrawLineHorz(a, b), 0);
  EXPECT_EQ(r.GetDrawLineVert(a, b), 0);
  EXPECT_EQ(r.GetDrawLineCount(), 6);

  // A parallel point's guide on guide 0's line gets no entry.
  V parallel;
  Place(parallel, 0, UCPointD(0, 4000), {UCPointD(4000, 4000), UCPointD(8000, 4000), UCPointD(4000, 8000)});
  parallel.GetVanishPointInfoDirect(0)->vanishType = 1;
  parallel.SetShowHorzLine(0);
  Draw(parallel, view);
  // The middles of guides 0 and 1 both lie at y 4000, so in parallel they are the same line. Guide
  // 2 at y 8000 is a line of its own.
  EXPECT_EQ(parallel.GetDrawLine(0, 1, a, b), 0);
  EXPECT_EQ(parallel.GetDrawLine(0, 2, a, b), 1);
  EXPECT_NEAR(a.y, b.y, 1e-6) << "parallel to guide 0";
}

TEST_F(Perspective, ARulerThatWillNotSnapIsDrawnAtHalfAlpha) {
  V r;
  r.ResetPosition(&view);
  for (int i = 0; i < 3; ++i) r.SetVanishSnap(0, i);
  // Fading needs both: snapping on in the view and no point that snaps. With the view's snapping
  // off the same ruler is drawn in full.
  view.SetSnap(1);
  const QVBitmap faint = Draw(r, view);
  view.SetSnap(0);
  const QVBitmap full = Draw(r, view);
  const QVBitmap half = Draw(r, view, 127);
  EXPECT_NE(Bytes(faint), Bytes(full));
  // 255 halved in whole numbers is 127, so the two pictures must agree byte for byte.
  EXPECT_EQ(Bytes(faint), Bytes(half));
  // Only vanishing-point crosses and lines without the object tool: the tool adds the guide markers.
  const QVBitmap plain = Draw(r, view);
  view.SetCurrentTool(QVTOOL_SELECT_OBJECT);
  EXPECT_NE(Bytes(Draw(r, view)), Bytes(plain));
}

TEST(PerspectiveRuler, AssistFans) {
  const UCRect area(0, 0, 1000, 800);
  struct Case {
    UCPoint p, g;
    double step, want0, want1;
  } cases[] = {
      {{500, 400}, {600, 400}, 5, 0, 360},      // inside: all round
      {{500, -200}, {500, 100}, 5, -155, -25},  // above: the fan toward the area, one line along guide 0
      {{500, -200}, {500, 100}, 7, -153, -27},
      {{-300, 400}, {0, 400}, 10, 130, 230},    // left of the area: the fan crosses 180
  };
  for (const Case &c : cases) {
    double a0 = -1, a1 = -1;
    // Angles count 180 as right and -90 as down. From (500, -200) the near corners lie at about
    // -158.2 and -21.8; steps of 5 from guide 0 at -90 fit from -155 to -25, steps of 7 from -153
    // to -27. From (-300, 400) they lie at 126.9 and 233.1, so steps of 10 give 130 to 230: the
    // end goes past 180 and does not wrap, keeping start below end.
    Open::GetAssistLineAngle(area, c.p, c.g, nullptr, c.step, a0, a1);
    SCOPED_TRACE(testing::Message() << c.p.x << "," << c.p.y << " step " << c.step);
    EXPECT_NEAR(a0, c.want0, 1e-9);
    EXPECT_NEAR(a1, c.want1, 1e-9);
  }
}

// Coverage shows dark on white; otherwise the colours (red lowest in the word).
QImage PictureOf(UCVOffscreen *image, bool coverage) {
  QImage out(image->GetWidth(), image->GetHeight(), QImage::Format_RGB32);
  for (int y = 0; y < out.height(); ++y)
    for (int x = 0; x < out.width(); ++x) {
      const uint32_t c = qvTestPixel(image, x, y);
      const int a = static_cast<int>(c >> 24);
      // Coverage is the top byte: 255 comes out black and 0 white. The colour picture ignores it.
      out.setPixel(x, y, coverage ? qRgb(255 - a, 255 - a, 255 - a) : qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF));
    }
  return out;
}

TEST_F(Perspective, AssistLinesIntoAnImageAndTheThumbnail) {
  // The virtual memory is shared by the whole process, and another test may have created it
  // already.
  if (!ucGetVirtualMemory()->IsCreated())
    ucGetVirtualMemory()->Create(16u << 20, static_cast<const char *>(nullptr), 0);
  V r;
  r.ResetPosition(&view);
  for (int i = 0; i < 3; ++i) r.GetVanishPointInfoDirect(i)->assistVisible = 1;
  r.GetVanishPointInfoDirect(0)->assistStep = 10;
  r.GetVanishPointInfoDirect(1)->assistVisible = 0;
  // 1000 pixels at 600 dpi are 200 at 120 dpi, so the image covers exactly the page.
  QVTestImage image = qvTestImage(32, 200, 200, 120);  // a fifth of the page
  r.DrawVanishLine(&ruler, image.get(), UCPoint(0, 0), 1);
  qvExpectGoldenImage(PictureOf(image.get(), true), "vanish_assist.png");
  // The ruler layer's mixin hands a perspective ruler on and draws nothing for other kinds.
  QVRulerFunction mixin;
  mixin.CreateRulerObject(600);
  QVTestImage viaMixin = qvTestImage(32, 200, 200, 120);
  mixin.DrawVanishLine(&r, viaMixin.get(), UCPoint(0, 0), 1);
  QVRulerObject straight(0);
  mixin.DrawVanishLine(&straight, viaMixin.get(), UCPoint(0, 0), 1);
  // Both mixin calls went into one image, so equality shows that the perspective ruler was passed
  // on and that the straight one added nothing.
  EXPECT_EQ(PictureOf(viaMixin.get(), true), PictureOf(image.get(), true));

  // A step that never advances draws nothing, and drawing into the view still ends.
  r.GetVanishPointInfoDirect(0)->assistStep = 0;
  // NaN compares false with every number, so a test for a step of zero or less would not stop it;
  // it needs a case of its own beside 0.
  r.GetVanishPointInfoDirect(2)->assistStep = std::nan("");
  QVTestImage none = qvTestImage(32, 200, 200, 120);
  r.DrawVanishLine(&ruler, none.get(), UCPoint(0, 0), 1);
  for (int y = 0; y < 200; y += 7)
    for (int x = 0; x < 200; x += 7) ASSERT_EQ(qvTestPixel(none.get(), x, y) >> 24, 0u);
  Draw(r, view);
  // A step replaced for drawing must stay local, or merely showing the ruler would change the
  // document.
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->assistStep, 0) << "the stored step is kept";

  // The same page again: 1000 pixels at 600 dpi are 120 at 72 dpi.
  QVTestImage thumb = qvTestImage(32, 120, 120, 72);
  r.RenderThisThumbnail(thumb.get(), page.GetPageInfo(), 0xFF000000u, 0);
  qvExpectGoldenImage(PictureOf(thumb.get(), false), "vanish_thumbnail.png");
}

// Kinds and snapping.
TEST_F(Perspective, SwitchingKinds) {
  // One-point keeps guides at point 0 alone, two-point at points 1 and 2, three-point at all of
  // them. Asking for the current kind returns 0 and changes nothing.
  struct Case {
    int from, to;
    int want, wantKind;
    size_t guides0, guides1, guides2;
  } cases[] = {
      {3, 3, 0, 3, 2, 2, 2}, {3, 1, 1, 1, 2, 0, 0}, {3, 2, 1, 2, 0, 2, 2}, {1, 1, 0, 1, 2, 0, 0},
      {1, 2, 1, 2, 0, 2, 2}, {1, 3, 1, 3, 2, 2, 2}, {2, 1, 1, 1, 2, 0, 0}, {2, 3, 1, 3, 2, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.from << " to " << c.to);
    V r;
    r.ResetPosition(&view, c.from);
    Draw(r, view);
    // In the two-point kind point 0 has no guides, so reading its first middle has to be guarded.
    const UCPointD firstMiddle = r.GetVanishPointInfoDirect(0)->guides.empty()
                                     ? UCPointD()
                                     : r.GetVanishPointInfoDirect(0)->guides[0].points[0];
    ASSERT_EQ(r.GetPerspective(), c.from);
    EXPECT_EQ(r.ChangePerspective(&view, c.to), c.want);
    EXPECT_EQ(r.GetPerspective(), c.wantKind);
    EXPECT_EQ(r.GetVanishPointInfoDirect(0)->guides.size(), c.guides0);
    EXPECT_EQ(r.GetVanishPointInfoDirect(1)->guides.size(), c.guides1);
    EXPECT_EQ(r.GetVanishPointInfoDirect(2)->guides.size(), c.guides2);
    if (c.from == 3 && c.to == 1) {
      // Going from three points to one keeps the guide the user placed at point 0 and does not lay
      // it out afresh.
      EXPECT_EQ(r.GetVanishPointInfoDirect(0)->guides[0].points[0], firstMiddle);
    }
  }
  V r;
  EXPECT_EQ(r.ChangePerspective(nullptr, 1), 0);
  EXPECT_EQ(r.ChangePerspective(&view, 7), 1);
  // To parallel and back: three guides either way.
  r.SwapVanishType(&view, 1);
  EXPECT_EQ(r.GetVanishType(1), 1u);
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->guides.size(), 3u);
  r.SwapVanishType(&view, 1);
  EXPECT_EQ(r.GetVanishType(1), 0u);
  EXPECT_EQ(r.GetVanishPointInfoDirect(1)->guides.size(), 3u);
}

TEST_F(Perspective, ResetPositionLaysThePointsRound) {
  // Half the page side in ruler units, 8000: the centre on both axes and also the radius of the
  // circle the points are laid on.
  const double c = 1000 * 16 / 2, radius = c;
  for (int count : {3, 5}) {
    V r;
    while (r.GetVanishCount() < count) r.AddVanishPoint(UCPointD(0, 0), UCPointD(1, 0), 0, 5, 0);
    r.ResetPosition(&view);
    // Points are spaced evenly, 360 / count apart, from -90: steps of 120 for three and 72 for
    // five.
    const std::vector<double> degrees =
        count == 3 ? std::vector<double>{-90, -210, -330} : std::vector<double>{-90, -162, -234, -306, -378};
    for (int i = 0; i < count; ++i) {
      const double a = degrees[static_cast<size_t>(i)] * kPi / 180;
      const UCPointD at = r.GetVanishPointInfoDirect(i)->position;
      // At -90 point 0 is at the top middle of the page, (8000, 0). Point 1 at -210 gives x 8000 +
      // 6928 = 14928 and y 8000 + 4000 = 12000.
      EXPECT_NEAR(at.x, c - radius * std::cos(a), 1e-6) << count << " " << i;
      EXPECT_NEAR(at.y, c + radius * std::sin(a), 1e-6) << count << " " << i;
      // Guides at the radius from the point, fanned about the centre.
      for (const auto &g : r.GetVanishPointInfoDirect(i)->guides)
        EXPECT_NEAR(Distance(g.points[0], at), radius, 1e-6);
    }
  }
  V r;
  r.ResetPosition(nullptr, 3);
  // Without a view there is no page to lay the points out on, so they stay at their initial place.
  EXPECT_EQ(r.GetVanishPointInfoDirect(0)->position, UCPointD(0, 0));
}

TEST_F(Perspective, SnapTargetsAndParallelDirections) {
  V r;
  r.ResetPosition(&view, 1);  // one-point: 1 and 2 parallel without guides
  const double eye = std::atan2(r.GetVanishPointInfoDirect(2)->position.y - r.GetVanishPointInfoDirect(1)->position.y,
                                r.GetVanishPointInfoDirect(2)->position.x - r.GetVanishPointInfoDirect(1)->position.x) *
                     180 / kPi;
  // Having no guides, the two parallel points take their directions from the eye level: point 1
  // runs along it and point 2 at right angles to it. Index 5 is beyond the count and answers 0.
  EXPECT_NEAR(r.GetParallelDegree(1, UCPointD(), 600), eye, 1e-9);
  EXPECT_NEAR(r.GetParallelDegree(2, UCPointD(), 600), eye + 90, 1e-9);
  EXPECT_EQ(r.GetParallelDegree(5, UCPointD(), 600), 0);

  // Point 0 (page pixel 500, 0) and a stroke leaving (100, 0) to the right.
  int index = -1;
  // Positions are in ruler units but snapping works in page pixels, 16 units each at 600 dpi.
  const UCPointD vp0(r.GetVanishPointInfoDirect(0)->position.x / 16, r.GetVanishPointInfoDirect(0)->position.y / 16);
  UCPointD got = r.GetSnapVanishPoint(UCPointD(vp0.x - 400, vp0.y), 0, 600, index);
  EXPECT_EQ(index, 0);
  EXPECT_NEAR(got.x, vp0.x, 1e-9);
  EXPECT_NEAR(got.y, vp0.y, 1e-9);
  // A parallel point answers a point 1000 pixels along its direction.
  got = r.GetSnapVanishPoint(UCPointD(10, 10), eye + 1, 600, index);
  // The stroke is one degree off the eye level, and the direction nearest to it still wins.
  EXPECT_EQ(index, 1);
  EXPECT_NEAR(Distance(got, UCPointD(10, 10)), 1000, 1e-6);
  for (int i = 0; i < 3; ++i) r.SetVanishSnap(0, i);
  index = -1;
  // (0, 0) could also be a real target, so a caller has to tell from the index, still -1 here,
  // that nothing snapped.
  EXPECT_EQ(r.GetSnapVanishPoint(UCPointD(1, 1), 0, 600, index), UCPointD(0, 0));
  EXPECT_EQ(index, -1);
}

}  // namespace qvrulervanish_test
