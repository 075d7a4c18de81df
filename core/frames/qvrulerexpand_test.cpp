/*
 * Checks how ruler frames grow when chosen sides are pushed out to the page edge or to the gutter
 * of a spread. The fixture starts with a single page, and tests that need a spread widen it first.
 * Frames are built from vertex lists, handed to a Mixin that holds the ruler, and expanded either
 * through the call for the whole ruler or through the right-angle or parallel call for one frame.
 * Results are read through the returned pointer or looked up again by index, then compared as
 * vertices or as a bounding box.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/frames/qvrulerfunction.h"

namespace qvrulerexpand_test {

struct Mixin : QVRulerFunction {
  Mixin() { CreateRulerObject(600); }
  using QVRulerFunction::ExpandRulerParallelFaces;
};

// The object comes from a plain new and is not deleted here. Every caller passes it straight to
// AddRulerObject and works on with the pointer that returns or with the index.
QVRulerObject *Frame(std::vector<UCPointD> points, int closed = 1) {
  auto *o = new QVRulerObject(0);
  for (const UCPointD &p : points) o->AddVertex(p);
  o->SetClosed(closed);
  return o;
}

// Copies the vertices out, so that a state taken before an expansion can still be compared after
// the object has changed.
std::vector<UCPointD> Points(const QVRulerObject *o) {
  std::vector<UCPointD> out;
  for (int i = 0; i < o->GetVertexCount(); ++i) out.push_back(o->GetPoint(i));
  return out;
}

// The count is asserted first because the loop indexes both lists by it. A failed assertion leaves
// just this helper, and the calling test goes on. A tolerance of 0 demands exact equality.
void ExpectPoints(const QVRulerObject *o, const std::vector<UCPointD> &expected, double tolerance, const char *name) {
  ASSERT_EQ(o->GetVertexCount(), static_cast<int>(expected.size())) << name;
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(o->GetPoint(static_cast<int>(i)).x, expected[i].x, tolerance) << name << " vertex " << i;
    EXPECT_NEAR(o->GetPoint(static_cast<int>(i)).y, expected[i].y, tolerance) << name << " vertex " << i;
  }
}

// Ruler units: 1000 x 800 pixels at 600 dpi is 16000 x 12800.
class Expanding : public testing::Test {
 protected:
  Expanding() { qvTestGeometry(page, 1000, 800); }
  // Doubles the width, so the spread is 32000 x 12800 units with the gutter at x = 16000.
  void Spread(int merged) {
    qvTestGeometry(page, 2000, 800);
    page.GetPageInfo()->SetStructure(0, 0);
    page.GetPageInfo()->SetTombowMerge(merged, UCLength(0, 0, 600));
  }
  QVTestMain main;
  QVPageDocument page;
};

// With all vertices on one vertical or horizontal line there are no two separate sides to work
// from. The call must then return the pointer it was given and leave the vertices exactly as they
// were.
TEST_F(Expanding, DegenerateExtremesLeaveTheFrame) {
  struct Case {
    const char *name;
    std::vector<UCPointD> frame;
    int left, top, right, bottom;
  } cases[] = {
      {"one distinct x, top", {{4800, 1600}, {4800, 3200}, {4800, 4800}, {4800, 6400}}, 0, 1, 0, 0},
      {"one distinct x, bottom", {{4800, 1600}, {4800, 3200}, {4800, 4800}, {4800, 6400}}, 0, 0, 0, 1},
      {"one distinct y, left", {{1600, 4800}, {3200, 4800}, {4800, 4800}, {6400, 4800}}, 1, 0, 0, 0},
      {"one distinct y, right", {{1600, 4800}, {3200, 4800}, {4800, 4800}, {6400, 4800}}, 0, 0, 1, 0},
  };
  for (const Case &c : cases) {
    Mixin m;
    QVRulerObject *f = m.AddRulerObject(Frame(c.frame));
    const std::vector<UCPointD> before = Points(f);
    EXPECT_EQ(m.ExpandRulerRightAngle(&page, f, c.left, c.top, c.right, c.bottom), f) << c.name;
    ExpectPoints(m.GetRulerObject(0), before, 0, c.name);
  }
}

TEST_F(Expanding, OneSideGoesToThePageEdge) {
  Mixin m;
  m.AddRulerObject(Frame({{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}));
  ASSERT_EQ(m.ExpandRuler(&page, 0, 1, 0, 0, 0), 1);
  const UCRectD box = m.GetRulerObject(0)->GetBoundingBox();
  EXPECT_NEAR(box.top, 0, 0.5);
  EXPECT_NEAR(box.left, 1600, 16);
  // The box ends one unit past the outermost vertex, hence 6401 for a side at 6400. The tolerance
  // of 16 is one pixel.
  EXPECT_NEAR(box.bottom, 6401, 16);
  // Works on the result of the first call, so the top is already at the page edge here.
  ASSERT_EQ(m.ExpandRuler(&page, 0, 0, 1, 1, 1), 1) << "two adjacent sides in the parallel way";
  const UCRectD both = m.GetRulerObject(0)->GetBoundingBox();
  EXPECT_NEAR(both.right, 16001, 1);
  EXPECT_NEAR(both.bottom, 12801, 1);
}

// With all four sides chosen the frame's own shape no longer matters, just the area it lies in:
// the page, one half of a spread, or the whole spread when crop marks are merged or the frame
// crosses the gutter. Even an open frame of three vertices comes back closed, with four corners
// starting at the top left.
TEST_F(Expanding, AllFourSidesGiveThePageHalf) {
  struct Case {
    const char *name;
    int spread, merged, parallel, closed;
    std::vector<UCPointD> frame;
    double left, right;
  } cases[] = {
      {"single page, right angle", 0, 0, 0, 1, {{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}, 0, 16000},
      {"single page, parallel", 0, 0, 1, 1, {{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}, 0, 16000},
      {"open frame, right angle", 0, 0, 0, 0, {{1600, 1600}, {8000, 1600}, {8000, 6400}}, 0, 16000},
      {"left page", 1, 0, 0, 1, {{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}, 0, 16000},
      {"right page", 1, 0, 1, 1, {{17600, 1600}, {24000, 1600}, {24000, 6400}, {17600, 6400}}, 16000, 32000},
      {"merged crop marks", 1, 1, 0, 1, {{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}, 0, 32000},
      {"straddling the gutter", 1, 0, 0, 1, {{8000, 1600}, {24000, 1600}, {24000, 6400}, {8000, 6400}}, 0, 32000},
  };
  for (const Case &c : cases) {
    // The cases share one page, so each sets its geometry first. The single-page cases stand at
    // the head of the table and run before Spread changes the page structure.
    if (c.spread) Spread(c.merged);
    else qvTestGeometry(page, 1000, 800);
    Mixin m;
    QVRulerObject *f = m.AddRulerObject(Frame(c.frame, c.closed));
    QVRulerObject *made = c.parallel ? m.ExpandRulerParallel(&page, f, 1, 1, 1, 1)
                                     : m.ExpandRulerRightAngle(&page, f, 1, 1, 1, 1);
    ASSERT_TRUE(made) << c.name;
    ExpectPoints(made, {{c.left, 0}, {c.right, 0}, {c.right, 12800}, {c.left, 12800}}, 0, c.name);
    EXPECT_EQ(made->IsClosed(), 1) << c.name;
    EXPECT_EQ(m.GetRulerCount(), 1) << c.name;
  }
}

// The side at 14000 stops at the gutter, 16000. The one at 15999.5 is left of the gutter too, but
// its frame is treated as lying on both pages and goes on to 32000.
TEST_F(Expanding, ALeftPanelTouchingTheGutterCountsAsStraddling) {
  Spread(0);
  struct Case {
    const char *name;
    double right;  // the panel's right side
    double expected;
  } cases[] = {
      {"well inside the left page", 14000, 16000},
      {"less than a unit left of the gutter", 15999.5, 32000},
  };
  for (const Case &c : cases) {
    Mixin m;
    m.AddRulerObject(Frame({{1600, 1600}, {c.right, 1600}, {c.right, 6400}, {1600, 6400}}));
    ASSERT_EQ(m.ExpandRuler(&page, 0, 0, 1, 0, 0), 1) << c.name;
    // Subtracting 1 turns the end of the box back into the position of the side.
    EXPECT_NEAR(m.GetRulerObject(0)->GetBoundingBox().right - 1, c.expected, 16) << c.name;
  }
}

// Nothing is selected here. On a spread one call expands the frames of both pages, while on a
// single page two unselected frames make it return 0.
TEST_F(Expanding, TwoUnselectedFramesOnASpreadBothExpand) {
  Spread(0);
  Mixin m;
  m.AddRulerObject(Frame({{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}));
  m.AddRulerObject(Frame({{17600, 1600}, {24000, 1600}, {24000, 6400}, {17600, 6400}}));
  ASSERT_EQ(m.ExpandRuler(&page, 0, 1, 0, 0, 0), 1);
  ASSERT_EQ(m.GetRulerCount(), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(m.GetRulerObject(i)->GetBoundingBox().top, 0, 0.5) << i;

  // Same size and same frames as before, so the page structure alone accounts for the different
  // result.
  qvTestGeometry(page, 2000, 800);
  page.GetPageInfo()->SetStructure(1, 0);
  Mixin single;
  single.AddRulerObject(Frame({{1600, 1600}, {8000, 1600}, {8000, 6400}, {1600, 6400}}));
  single.AddRulerObject(Frame({{17600, 1600}, {24000, 1600}, {24000, 6400}, {17600, 6400}}));
  EXPECT_EQ(single.ExpandRuler(&page, 0, 1, 0, 0, 0), 0) << "not on a single page";
}

// At x = 4000 the two sides are 2000 apart, at y = 5000 and 7000. They close by one unit for each
// unit to the left, so they meet 2000 further on, well before the page edge at 0.
TEST_F(Expanding, ParallelGuidesMeetingInsideThePageFallBackToTheirMeetingPoint) {
  Mixin m;
  // The sides through vertices 1-0 and 2-3 close in towards the left and meet at (2000, 6000).
  QVRulerObject *f = m.AddRulerObject(Frame({{4000, 5000}, {8000, 3000}, {8000, 9000}, {4000, 7000}}));
  m.GetRuler()->GetDataBase()->SelectObject(f, 1);
  QVRulerObject *made = m.ExpandRulerParallel(&page, m.GetRulerObject(0), 1, 0, 0, 0);
  ASSERT_TRUE(made);
  // The two left vertices merge into the meeting point, which turns the four-sided frame into a
  // triangle.
  ASSERT_EQ(made->GetVertexCount(), 3);
  bool meeting = false;
  for (const UCPointD &p : Points(made)) meeting = meeting || (std::abs(p.x - 2000) < 1 && std::abs(p.y - 6000) < 1);
  EXPECT_TRUE(meeting);
  EXPECT_EQ(made->IsSelected(), 1) << "the selection carries over";

  Mixin five;
  QVRulerObject *p = five.AddRulerObject(Frame({{1600, 1600}, {8000, 1600}, {9000, 4000}, {8000, 6400}, {1600, 6400}}));
  EXPECT_EQ(five.ExpandRulerParallel(&page, p, 1, 0, 0, 0), nullptr) << "not four-sided";
}

// The left side moves 1000 in x over 4000 in y, so at y = 0 it stands at 3500, and the right side
// likewise at 10500. The top edge thus grows from 6000 to 7000 wide; sides prolonged straight up
// would have kept it at 6000.
TEST_F(Expanding, OppositeSidesInTheParallelWayProlongTheOtherSides) {
  Mixin m;
  QVRulerObject *f = m.AddRulerObject(Frame({{4000, 2000}, {10000, 2000}, {9000, 6000}, {5000, 6000}}));
  QVRulerObject *made = m.ExpandRulerParallel(&page, f, 0, 1, 0, 1);
  ASSERT_TRUE(made);
  const UCRectD box = made->GetBoundingBox();
  EXPECT_NEAR(box.top, 0, 1);
  EXPECT_NEAR(box.bottom, 12801, 1);
  // The slanted sides keep their slope: at the top edge the frame is wider than at the bottom.
  EXPECT_GT(box.Width(), 6000);
}

}  // namespace qvrulerexpand_test
