/*
 * Exercises the vanishing point control on a real page and view, with a ruler whose points lie at
 * known places. Each test builds a VanishPage, which binds the ruler to the control, then sends
 * presses, drags, keys or a drawing directly to the control. The results are checked on both
 * sides, in the control's page-pixel copies and in the ruler's own layer positions, which are 16
 * times as large.
 */
#include "app/canvas/vanishcontrol.h"

#include <gtest/gtest.h>

#include "app/canvas/testsupport/rulerpage.h"
#include "app/controls/resourceid.h"
#include "core/frames/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/render/qvbitmap.h"

namespace vanishcontrol_test {

using rulerpage::RulerPage;

// A ruler layer that counts the refreshes of its ruler picture.
struct CountingRulers : QVRulerLayer {
  int refreshed = 0;
  int RefreshRulerImage() override {
    ++refreshed;
    return QVRulerLayer::RefreshRulerImage();
  }
};

// The layer must be in the page and the ruler in the layer before the control is bound, since the
// control converts coordinates through the layer's ruler function.
struct VanishPage : RulerPage {
  CVanishControl *control;
  QVRulerVanishV3 *ruler;
  CountingRulers *counting = new CountingRulers;

  // Points at page (100, 300) and (1100, 300), their guides running towards the page's middle.
  explicit VanishPage(int points = 2) {
    counting->SetPageDocument(t.page);
    counting->Create(0, 0, 0, 600, "vanish");
    counting->SetLayerType(QVKIND_RULER);
    t.page->InsertLayer(counting, -1, 0);
    layer = counting;
    t.page->GetLayerArray()->SetCurrentLayer(layer, 0, 1);
    control = dynamic_cast<CVanishControl *>(t.view.GetControlLayer(PAGEVIEW_CONTROL_VANISH));
    ruler = new QVRulerVanishV3;
    // Starts from an empty ruler whatever it is created with. Going from the last index down keeps
    // the remaining indices valid.
    for (int i = ruler->GetVanishCount() - 1; i >= 0; --i) ruler->DeleteVanishPoint(i);
    for (int i = 0; i < points; ++i) {
      // The first two points are at x = 100 and 1100; further ones fill the space between, from
      // 330 for index 2 to 960 for index 9.
      const double x = i < 2 ? 100 + 1000 * i : 150 + 90 * i;
      ruler->AddVanishPoint(UCPointD(x * 16, 300 * 16), UCPointD(600 * 16, 800 * 16), 0, 5, 0);
    }
    Rulers()->AddRulerObject(ruler);
    // This flag makes the control active; ArrowKeysShiftOnlyTheMarks switches it off again to see
    // a key refused.
    t.view.SetViewFlag(7, 1, 0);
    control->SetVanishRuler(layer, ruler, -1, nullptr);
  }
  UCPoint GuidePoint(int point, int guide, int k) const { return control->GetPoint(point).guides[guide].pt[k]; }
};

TEST(CVanishControl, BindingShowsThePointsAndGuidesInPagePixels) {
  VanishPage f;
  EXPECT_EQ(f.control->GetPoint(0).pos, UCPoint(100, 300));
  EXPECT_EQ(f.control->GetPoint(1).pos, UCPoint(1100, 300));
  EXPECT_EQ(f.control->GetPoint(2).enabled, 0);
  ASSERT_GE(f.control->GetPoint(0).guides.size(), 1u);
  const UCPointD first = f.ruler->GetVanishPointInfoDirect(0)->guides[0].points[0];
  EXPECT_EQ(f.GuidePoint(0, 0, 0), UCPoint(static_cast<int>(std::lround(first.x / 16)), static_cast<int>(std::lround(first.y / 16))));
}

TEST(CVanishControl, PointsBeatGuidesInTheHitTest) {
  VanishPage f;
  // A guide's first point moved next to the vanishing point.
  f.ruler->GetVanishPointInfoDirect(0)->guides[0].points[0] = UCPointD(104 * 16, 302 * 16);
  // The control works on copies, so the moved guide point reaches it only through a new binding.
  f.control->SetVanishRuler(f.layer, f.ruler, -1, nullptr);
  // The press is 1 pixel from the guide point and 3 from the vanishing point, in both directions
  // at most, so the order of the search decides and not the distance.
  ASSERT_EQ(f.control->OnPress(UCPoint(103, 301), f.view()), 1);
  EXPECT_EQ(f.control->GetPoint(0).pressed, 1);
  EXPECT_EQ(f.control->GetPoint(0).guides[0].pressed[0], 0);
  EXPECT_EQ(f.control->GetSelected(), 0);
  f.control->OnRelease(UCPoint(103, 301), f.view());
}

TEST(CVanishControl, TheAddCursorShowsOnlyWhileFewerThanTenPointsAreShown) {
  struct Case {
    // Nine points leave one slot free and ten leave none; mode 0 does not add, and mode 2 follows
    // the same rule as mode 1.
    int points, mode, claims;
  } cases[] = {{9, 1, 1}, {10, 1, 0}, {9, 0, 0}, {2, 2, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(::testing::Message() << c.points << " " << c.mode);
    VanishPage f(c.points);
    f.control->SetMode(c.mode);
    CResourceID cursor;
    // The position is away from the marks, so a claim can come only from the adding mode.
    EXPECT_EQ(f.control->OnHover(UCPoint(700, 1400), 0, &cursor, f.view()), c.claims);
    if (c.claims) {
      EXPECT_EQ(cursor.GetID(), QVCURSOR_LAUNCHER);
    }
  }
}

TEST(CVanishControl, InModeOneEveryReleaseIsAChange) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    VanishPage f;
    f.control->SetMode(mode);
    ASSERT_EQ(f.control->OnPress(UCPoint(100, 300), f.view()), 1);
    // The release is taken in both modes because a point was held; the refresh count tells whether
    // it was treated as a change.
    EXPECT_EQ(f.control->OnRelease(UCPoint(100, 300), f.view()), 1);
    EXPECT_EQ(f.counting->refreshed, mode == 1 ? 1 : 0);
  }
}

TEST(CVanishControl, DraggingAPointMovesTheRulersPointAndAGuidesFarPointsAreTheRulers) {
  VanishPage f;
  ASSERT_EQ(f.control->OnPress(UCPoint(100, 300), f.view()), 1);
  EXPECT_EQ(f.control->OnDrag(UCPoint(150, 320), f.view()), 1);
  f.control->OnRelease(UCPoint(150, 320), f.view());
  EXPECT_EQ(f.ruler->GetVanishPointInfoDirect(0)->position, UCPointD(150 * 16, 320 * 16));
  EXPECT_EQ(f.control->GetPoint(0).pos, UCPoint(150, 320));

  // The second half drags a further point of a guide, whose place the ruler decides.
  const UCPoint far = f.GuidePoint(1, 0, 1);
  ASSERT_EQ(f.control->OnPress(far, f.view()), 1);
  const UCPoint to(far.x + 40, far.y - 30);
  EXPECT_EQ(f.control->OnDrag(to, f.view()), 1);
  f.control->OnRelease(to, f.view());
  const UCPointD mine = f.ruler->GetVanishPointInfoDirect(1)->guides[0].points[1];
  EXPECT_EQ(f.GuidePoint(1, 0, 1).x, static_cast<int>(std::lround(mine.x / 16)));
  EXPECT_EQ(f.GuidePoint(1, 0, 1).y, static_cast<int>(std::lround(mine.y / 16)));
  // The cursor moved by (40, -30), yet the point did not end up under it: the control shows the
  // ruler's answer, not the mouse position.
  EXPECT_FALSE(f.GuidePoint(1, 0, 1) == to);
}

TEST(CVanishControl, AZoomReadsThePositionsAgainFromTheRuler) {
  VanishPage f;
  f.ruler->GetVanishPointInfoDirect(0)->position = UCPointD(200 * 16, 250 * 16);
  // Writing to the ruler directly leaves the control's copy as it was until something loads it
  // again.
  EXPECT_EQ(f.control->GetPoint(0).pos, UCPoint(100, 300));
  QVBitmap overlay;
  overlay.Create(400, 300, 32);
  // No scale has been recorded yet, so this first drawing counts as a zoom and reads the
  // positions.
  f.control->BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));
  EXPECT_EQ(f.control->GetPoint(0).pos, UCPoint(200, 250));
}

TEST(CVanishControl, ArrowKeysShiftOnlyTheMarks) {
  VanishPage f;
  QVBitmap overlay;
  overlay.Create(400, 300, 32);
  f.control->BitmapRender(&overlay, f.view(), UCRect(0, 0, 400, 300));  // read at this scale once
  EXPECT_EQ(f.control->OnKey(VK_RIGHT, 1, f.view()), 1);
  EXPECT_EQ(f.control->GetPoint(0).pos.x, 101);
  EXPECT_EQ(f.control->GetPoint(0).pos.y, 300);
  // The mark is now at 101 while the ruler still holds 100 * 16 = 1600.
  EXPECT_EQ(f.ruler->GetVanishPointInfoDirect(0)->position, UCPointD(100 * 16, 300 * 16));
  f.t.view.SetViewFlag(7, 0, 0);
  EXPECT_EQ(f.control->OnKey(VK_RIGHT, 1, f.view()), 0);
}

}  // namespace vanishcontrol_test
