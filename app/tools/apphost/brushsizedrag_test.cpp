// The Ctrl+Alt brush-size drag in a running application, whose preferences place the outline and keep
// the drag's direction: the size for a distance at each view scale, its limit, the options' refresh and
// the stored direction.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/shell/testsupport/apphost.h"
#include "app/tools/brushparam.h"
#include "app/tools/brushsizedrag.h"
#include "app/tools/brushcursor.h"
#include "app/tools/tool.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/vmem/ucvirtualmemory.h"

namespace brushsizedrag_test {

constexpr double kPi = 3.14159265358979323846;

// A tool with a brush size in pixels at 600 dpi, from 1 to 100.
struct SizedTool : CTool {
  // Starts at 10 pixels across, so a drag that ends 5 pixels from the centre at scale 1 leaves the
  // size unchanged.
  SizedTool() : CTool(ToolFourCC("PEN "), 6014) {}
  UCLength size{10, 0, 600};
  QVLengthRange range{600, 0, 100, 1, 10};
  int screen = 0;
  // Reached through the untyped pointer from GetBrushSizeAccess, so its signature must match what
  // the caller casts that pointer back to. The drawer's user data must be the SizedTool itself.
  static void Describe(BRUSHSIZEINFO *info, CGdiBrushCursorDraw *drawer) {
    auto *t = static_cast<SizedTool *>(drawer->GetUserData());
    // A pointer to the tool's own length, not a copy: the drag writes through it, and the tests
    // read the result from tool.size.
    info->length = &t->size;
    info->range = t->range;
    info->followsZoom = t->screen;
    info->viewSize = static_cast<int32_t>(t->size.GetAsPixelD(600));
    info->changeKind = 1;
  }
  int AllowsBrushResize() override { return 1; }
  void *GetBrushSizeAccess() override { return reinterpret_cast<void *>(&Describe); }
};

int g_refreshes = 0;
void Watch(int type, intptr_t, void *) {
  if (type == TOOLEVENT_OPTIONS_REFRESH) ++g_refreshes;
}

// Runs the body inside a started application, since the drag reads preferences and the view needs
// virtual memory. A failed ASSERT leaves only the body, so the watcher is still removed
// afterwards.
void InApp(const std::function<void(HostApp &, TestPage &)> &body) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  app.body = [&](HostApp &a) {
    ran = true;
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    TestPage page(300, 400, 1, 1);
    g_refreshes = 0;
    SetToolEventWatcherForTests(&Watch);
    body(a, page);
    SetToolEventWatcherForTests(nullptr);
  };
  RunApplication(app);
  // Without this, an application that ended before calling the body would let the test pass with
  // nothing checked.
  EXPECT_TRUE(ran);
}

TEST(BrushSizeDrag, TheDistanceSetsTheSizeAtEachScaleUpToTheMaximum) {
  InApp([](HostApp &a, TestPage &page) {
    a.Preferences()->m_toolSpecialOPCenter = 1;
    struct Case {
      double scale;
      int screen, distance;
      double size;
    } cases[] = {
        {1, 0, 10, 20}, {2, 0, 10, 10}, {2, 1, 10, 20}, {1, 0, 200, 100},
    };
    // The distance is the outline's radius, so the size is twice it: 10 gives 20. At scale 2, 10
    // window pixels are 5 page pixels, giving 10, unless the size follows the zoom, which gives 20
    // again. 200 would give 400 and stops at the range's 100.
    for (const Case &k : cases) {
      SCOPED_TRACE(testing::Message() << k.scale << " " << k.screen << " " << k.distance);
      page.view.SetScale(k.scale, 0, nullptr, 1);
      // A new tool for each case starts at 10 again; the refresh count below depends on it.
      SizedTool tool;
      tool.screen = k.screen;
      CSpecialOp op;
      ASSERT_EQ(1, op.Begin(1, &page.view, &tool, POINT{100, 100}, 0));
      EXPECT_EQ(100, op.centre.x);
      EXPECT_EQ(100, op.centre.y);
      op.Drag(POINT{100 + k.distance, 100});
      // Read before End: the size already changes during the drag.
      EXPECT_NEAR(k.size, tool.size.GetAsPixelD(600), 1e-6);
      op.End(POINT{100 + k.distance, 100});
      EXPECT_EQ(0, op.mode);
    }
    EXPECT_EQ(3, g_refreshes) << "the second drag ends at the size it began with";
  });
}

TEST(BrushSizeDrag, AnUnchangedReleaseStoresTheDirectionAndAnAbortKeepsIt) {
  InApp([](HostApp &a, TestPage &page) {
    CAppPreference *prefs = a.Preferences();
    prefs->m_toolSpecialOPCenter = 1;
    page.view.SetScale(1, 0, nullptr, 1);
    SizedTool tool;
    CSpecialOp op;
    ASSERT_EQ(1, op.Begin(1, &page.view, &tool, POINT{100, 100}, 0));
    op.Drag(POINT{100, 105});  // 5 pixels: the size it had
    op.End(POINT{100, 105});
    EXPECT_EQ(0, g_refreshes);
    // The release lies straight below the centre, and window y grows downwards, so the angle is
    // +90 degrees.
    EXPECT_NEAR(kPi / 2, prefs->m_toolSpecialOPRadian, 1e-9);

    // A value the next drag, pointing right at angle 0, could not produce, so a stored direction
    // would show.
    prefs->m_toolSpecialOPRadian = 1.0;
    ASSERT_EQ(1, op.Begin(1, &page.view, &tool, POINT{100, 100}, 0));
    op.Drag(POINT{130, 100});
    op.Abort();
    EXPECT_EQ(0, op.mode);
    EXPECT_DOUBLE_EQ(1.0, prefs->m_toolSpecialOPRadian);

    // A tool without a size does not start.
    CTool plain(ToolFourCC("HAND"), 0);
    EXPECT_EQ(0, op.Begin(1, &page.view, &plain, POINT{100, 100}, 0));
  });
}

TEST(BrushSizeDrag, OffCentreTheOutlineLiesInTheStoredDirection) {
  InApp([](HostApp &a, TestPage &page) {
    CAppPreference *prefs = a.Preferences();
    prefs->m_toolSpecialOPCenter = 0;
    prefs->m_toolSpecialOPRadian = kPi / 2;
    page.view.SetScale(1, 0, nullptr, 1);
    SizedTool tool;
    // Size 20 gives a radius of 10, hence the centre at 100 - 10 = 90 below.
    tool.size = UCLength(20, 0, 600);
    CSpecialOp op;
    ASSERT_EQ(1, op.Begin(1, &page.view, &tool, POINT{100, 100}, 0));
    // Window y grows downwards: the centre is r above the press point.
    EXPECT_EQ(100, op.centre.x);
    EXPECT_EQ(90, op.centre.y);
    op.End(POINT{100, 100});
  });
}

}  // namespace brushsizedrag_test
