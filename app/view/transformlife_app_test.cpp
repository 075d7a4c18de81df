// The free transform inside a running application, where the preview preference decides how each step
// is shown.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/shell/testsupport/apphost.h"
#include "app/view/pageview.h"
#include "app/view/transform.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerkind.h"

namespace transformlife_app_test {

namespace {

void RunInApp(std::function<void(HostApp &)> body) {
  ShellHome home;
  HostApp app;
  app.body = body;
  ASSERT_EQ(RunApplication(app), 0);
}

// A point outside the image reads as 0, the same as a transparent pixel, so a layer that does not
// reach the point passes as empty. The alpha is byte 3, which requires a 32-bit image.
uint32_t Alpha(QVLayer *layer, int x, int y) {
  UCVOffscreen *image = layer->GetOffscreenImage();
  const UCPoint p = layer->PageToLayer(UCPoint(x, y));
  if (p.x < 0 || p.y < 0 || p.x >= image->GetWidth() || p.y >= image->GetHeight()) return 0;
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(p.x, p.y);
  const unsigned char *q = image->GetCurrentAddress();
  return q ? q[3] : 0;
}

TEST(TransformInApp, ThePreviewPreferenceChoosesHowStepsAreShown) {
  RunInApp([](HostApp &a) {
    for (int pref : {0, 1, 2}) {
      SCOPED_TRACE(pref);
      a.GetPreferences()->m_pageUseTransformPreview = pref;
      CPageDocHandler handler;
      QVPageDocument *page = new QVPageDocument;
      qvTestGeometry(*page, 300, 300);
      handler.SetDocument(page);
      QVLayer *ink = qvAddLayer(*page, QVKIND_RASTER_V3, 32, "ink");
      ink->GetOffscreenImage()->RectFill(UCRect(20, 20, 60, 60), 0, 0xFF2040C0u);
      CPageView view;
      view.AttachDocHandler(&handler);
      {
        // The inner block destroys the transform before the view lets go of its handler and both
        // go out of scope.
        CTransform t(&view);
        UCTArray<QVLayer *> targets;
        targets.Add(ink);
        ASSERT_EQ(1, t.Begin(targets, 1, 0, 0));
        // Preference 0 draws into the targets, 1 uses a floating layer updated at completed steps,
        // and 2 also updates it while dragging.
        EXPECT_EQ(pref != 0, t.IsFloatingPreview());
        EXPECT_EQ(pref == 2, t.IsLiveFloating());
        EXPECT_EQ(pref == 0 ? 1 : 0, t.GetRemainCopies().GetSize());
        // Stay-in-place copies are emptied without a selection; a floating preview empties the targets.
        EXPECT_EQ(pref == 0 ? 255u : 0u, Alpha(ink, 40, 40));

        t.MoveBy(100, 0);
        // Returns at once for preferences 0 and 1, so their pixels first change at the completed
        // step.
        t.LiveUpdate();  // a drag step
        if (pref == 2) {
          while (t.GetProgressiveState().pending) t.OnPreviewTimer();
          EXPECT_EQ(255u, Alpha(t.GetFloatingLayer(), 140, 40));
        }
        t.UpdatePreview(1, 1, 1, 0);  // the completed step
        // Runs the remaining preview slices, since the pixels below are complete only when the
        // timer answers 0.
        while (t.OnPreviewTimer()) {
        }
        if (pref == 0) {
          // The fill spans x 20 to 60 and moves by 100 to 120 to 160, so 140 lies inside the new
          // place and 40 outside it.
          EXPECT_EQ(255u, Alpha(ink, 140, 40));
          EXPECT_EQ(0u, Alpha(ink, 40, 40));
        } else {
          EXPECT_EQ(255u, Alpha(t.GetFloatingLayer(), 140, 40));
          EXPECT_EQ(0u, Alpha(t.GetFloatingLayer(), 40, 40));
          // With a floating preview the target stays empty until RenderFinalLayers writes the
          // result.
          EXPECT_EQ(0u, Alpha(ink, 140, 40));
        }
        t.RenderFinalLayers();
        t.End(1, 0);
        EXPECT_EQ(255u, Alpha(ink, 140, 40));
        EXPECT_EQ(0u, Alpha(ink, 40, 40));
      }
      view.DetachDocHandler();
    }
  });
}

}  // namespace

}  // namespace transformlife_app_test
