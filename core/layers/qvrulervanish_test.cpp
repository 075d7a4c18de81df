/*
 * Checks a vanishing-point ruler from outside: where it places its points on a page, when its
 * eye-level lock takes hold, and how its point list survives deletion and copying. The tests start
 * from rulerWith, whose points have predictable coordinates, so an expected value can be worked
 * out from a point's index.
 */
#include "core/layers/qvrulervanish.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/qvpageinfo.h"
#include "core/documents/testsupport/qvfakepageview.h"

namespace {

// Point i lies at x = i, y = 100 + 200 * i, so three points have y 100, 300 and 500. The differing
// heights let the tests tell which point moved or was removed.
std::unique_ptr<QVRulerVanishV3> rulerWith(int count) {
  auto r = std::make_unique<QVRulerVanishV3>();
  for (int i = 0; i < count; ++i) {
    QVRulerVanishV3::_VANISHPOINTINFO p = QVRulerVanishV3::ResetVanishPoint();
    p.x = i;
    p.y = 100 + 200 * i;
    r->AddVanishPoint(p);
  }
  return r;
}

TEST(VanishRuler, ResetPositionSpreadsThePointsRoundThePageCentre) {
  QVPageDocument page;
  page.GetPageInfo()->SetPageSize(UCLength(100, 2), UCLength(60, 2));
  QVFakePageView view(&page);
  const int w = page.GetWidth().GetAsPixel(9600), h = page.GetHeight().GetAsPixel(9600);
  // The halves are integer divisions made before the conversion to double, so an odd pixel count
  // drops its half pixel here.
  const double cx = w / 2, cy = h / 2, radius = w / 2;
  struct Case {
    int count;
    std::vector<double> degrees;
  };
  // The angle falls by 360 / count from point to point, starting at -90: 120 degrees for three
  // points, 72 for five.
  for (const Case &c : {Case{3, {-90, -210, -330}}, Case{5, {-90, -162, -234, -306, -378}}}) {
    SCOPED_TRACE(c.count);
    auto r = rulerWith(c.count);
    r->ResetPosition(&view, 3);
    ASSERT_EQ(r->GetVanishCount(), c.count);
    for (int i = 0; i < c.count; ++i) {
      const double a = c.degrees[static_cast<size_t>(i)] * 3.14159265358979323846 / 180;
      // With y growing downwards, -90 degrees gives (cx, cy - radius). For three points, -210
      // degrees gives about (cx + 0.87 * radius, cy + 0.5 * radius), the lower right.
      EXPECT_NEAR(r->GetVanishPointInfoDirect(i)->x, cx - radius * std::cos(a), 1e-6);
      EXPECT_NEAR(r->GetVanishPointInfoDirect(i)->y, cy + radius * std::sin(a), 1e-6);
    }
  }
  // Point 0 straight above the centre.
  auto r = rulerWith(3);
  r->ResetPosition(&view, 3);
  EXPECT_NEAR(r->GetVanishPointInfoDirect(0)->x, cx, 1e-6);
  EXPECT_NEAR(r->GetVanishPointInfoDirect(0)->y, cy - radius, 1e-6);
  // Without a view nothing moves.
  auto still = rulerWith(3);
  still->ResetPosition(nullptr, 3);
  EXPECT_EQ(still->GetVanishPointInfoDirect(2)->y, 500);
}

TEST(VanishRuler, EyeLevelLockNeedsThreePointsAndTheEyeLevelShown) {
  auto r = rulerWith(3);
  // Released first, so that the later request is a real change from 0 to 1 and has to level the
  // points.
  r->SetEyeLevelLock(0);
  EXPECT_EQ(r->IsEyeLevelLock(), 0);
  // Points 1 and 2 at 300 and 500 meet at 400; locking again changes nothing.
  r->SetEyeLevelLock(1);
  EXPECT_EQ(r->IsEyeLevelLock(), 1);
  EXPECT_EQ(r->GetVanishPointInfoDirect(1)->y, 400);
  EXPECT_EQ(r->GetVanishPointInfoDirect(2)->y, 400);
  r->SetEyeLevelLock(1);
  EXPECT_EQ(r->GetVanishPointInfoDirect(2)->y, 400);

  auto two = rulerWith(2);
  two->SetEyeLevelLock(0);
  two->SetEyeLevelLock(1);
  EXPECT_EQ(two->GetEyeLevelLock(), 0);
  auto hidden = rulerWith(3);
  hidden->SetEyeLevelLock(0);
  hidden->SetShowHorzLine(0);
  // The request is dropped as a whole: the lock stays 0 and point 1 keeps its y of 300 instead of
  // being averaged to 400.
  hidden->SetEyeLevelLock(1);
  EXPECT_EQ(hidden->GetEyeLevelLock(), 0);
  EXPECT_EQ(hidden->GetVanishPointInfoDirect(1)->y, 300);
}

TEST(VanishRuler, DeletingPointsMovesTheLaterOnesDown) {
  auto r = rulerWith(3);
  // The index equal to the count and a negative index both return 0 and remove nothing.
  EXPECT_EQ(r->DeleteVanishPoint(3), 0);
  EXPECT_EQ(r->DeleteVanishPoint(-1), 0);
  EXPECT_EQ(r->DeleteVanishPoint(1), 1);
  ASSERT_EQ(r->GetVanishCount(), 2);
  // The point with y 500 was at index 2 and has moved down to index 1.
  EXPECT_EQ(r->GetVanishPointInfoDirect(1)->y, 500);
  while (r->GetVanishCount() > 0) r->DeleteVanishPoint(r->GetVanishCount() - 1);
  EXPECT_EQ(r->GetVanishPointInfoDirect(0), nullptr);

  // The copy a dialog keeps restores points and lock.
  auto edited = rulerWith(3);
  QVRulerVanishV3 kept;
  kept.CopyMembers(*edited);
  edited->SetEyeLevelLock(0);
  edited->DeleteVanishPoint(0);
  edited->CopyMembers(kept);
  EXPECT_EQ(edited->GetVanishCount(), 3);
  EXPECT_EQ(edited->GetEyeLevelLock(), 1);
}

}  // namespace

