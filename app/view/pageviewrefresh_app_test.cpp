// The refresh batch across the page windows of a running application, and the transparent-area colours
// from its preferences.
#include <gtest/gtest.h>

#include <cstring>

#include "app/shell/testsupport/apphost.h"
#include "app/view/pageeditview.h"
#include "app/view/pageviewrefresh.h"
#include "app/view/testsupport/renderpage.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

namespace pageviewrefresh_app_test {

namespace {

// The figures match those of the layer the refresh test creates, 300 by 200 at 600, so a rectangle
// filled in the layer and the one handed to the batch can use the same numbers.
NEWPAGEINFO SmallPage() {
  NEWPAGEINFO info;
  info.pageInfo.SetBaseResolution(600);
  info.pageInfo.SetUnit(0);
  info.pageInfo.SetPageSize(UCLength(300, 0, 600), UCLength(200, 0, 600));
  return info;
}

void RunInApp(const std::function<void(HostApp &)> &body) {
  ShellHome home;
  HostApp app;
  bool ran = false;
  // An ASSERT in the body leaves just the lambda, and the application could end with 0 without
  // calling it, so ran proves that the test's body was reached.
  app.body = [&](HostApp &a) {
    ran = true;
    body(a);
  };
  ASSERT_EQ(RunApplication(app), 0);
  ASSERT_TRUE(ran);
}

// Every view of the windows rendered to the end.
void Settle(std::initializer_list<CPageWindow *> windows) {
  for (CPageWindow *w : windows) {
    CPageEditView *v = w->GetPageView();
    // Without time slices OnPaint renders the queue before it returns. Progressive mode is then
    // put back, and a render timer left from earlier painting is stopped so that no late slice
    // draws into the drawers.
    v->SetProgressiveRender(0);
    v->OnPaint(nullptr, nullptr);
    v->SetProgressiveRender(1);
    KillTimer(*v, PAGEVIEW_TIMER_RENDER);
  }
}

uint32_t Shown(CPageView *view, int pageX, int pageY) {
  UCPoint p;
  view->PageToWindowPoint(p, pageX, pageY);
  const QVBitmap *b = view->GetBaseImage();
  uint32_t v;
  // The base image shares the client's pixel (0, 0), so a window point indexes it directly at 4
  // bytes a pixel. The top byte is masked off: opaque black reads as 0.
  std::memcpy(&v, b->GetBaseAddress() + p.y * b->GetRowBytes() + p.x * 4, 4);
  return v & 0xFFFFFF;
}

TEST(PageViewRefreshInApp, OneFlushRedrawsBothWindowsOfThePageAndNotAThirdOfAnother) {
  RunInApp([](HostApp &) {
    NEWPAGEINFO info = SmallPage();
    auto *first = new CPageWindowObject;
    auto *other = new CPageWindowObject;
    auto *second = new CPageWindowObject;
    ASSERT_EQ(first->New(&info), 1);
    ASSERT_EQ(other->New(&info), 1);
    ASSERT_EQ(second->New(&info), 1);
    // From here first and second show one page, while other keeps its own and serves as the
    // control.
    second->SetPageDocHandler(first->GetPageDocHandler());
    for (CPageWindowObject *w : {first, other, second}) MoveWindow(*w, 0, 0, 500, 400, TRUE);
    QVPageDocument *page = first->GetPageDocument();
    QVLayer *ink = page->CreateNewLayer(300, 200, 8, 600, "ink", QVKIND_RASTER_V3, 1);
    ink->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
    page->InsertLayer(ink, -1, 0);
    Settle({first, other, second});
    // White beforehand, so the black found later must come from the flush.
    ASSERT_EQ(Shown(second->GetPageView(), 50, 50), 0xFFFFFFu);

    CountingDrawer seen[3];
    CPageWindowObject *windows[3] = {first, second, other};
    for (int i = 0; i < 3; ++i) windows[i]->GetPageView()->GetGdiDrawMng()->Add(&seen[i]);
    {
      // The inner braces end the lock before the batch renders from the same layer image.
      UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
      ink->GetOffscreenImage()->RectFill(UCRect(40, 40, 60, 60), 0, 0xFF000000);
    }
    // The batch knows the first view alone; the second has to be found through the page they
    // share.
    CPageViewRefresh batch(first->GetPageView());
    batch.Begin();
    batch.AddRect(UCRect(40, 40, 60, 60));
    batch.Flush();
    EXPECT_FALSE(seen[0].got.empty());
    EXPECT_FALSE(seen[1].got.empty());
    EXPECT_TRUE(seen[2].got.empty());
    EXPECT_EQ(Shown(first->GetPageView(), 50, 50), 0u);
    EXPECT_EQ(Shown(second->GetPageView(), 50, 50), 0u);
    EXPECT_EQ(second->GetPageView()->GetRenderNow(), 0) << "the other window's words are given back";
    EXPECT_EQ(second->GetPageView()->IsProgressiveRender(), 1);
    // The drawers live on this function's stack, so the views must let go of them before it
    // returns.
    for (int i = 0; i < 3; ++i) windows[i]->GetPageView()->GetGdiDrawMng()->Remove(&seen[i]);
    for (CPageWindowObject *w : {second, other, first}) w->DeleteWindow();
  });
}

TEST(PageViewRefreshInApp, TheTransparentAreaColoursFollowThePreferences) {
  RunInApp([](HostApp &app) {
    CPageView view;
    CAppPreference *prefs = app.Preferences();
    prefs->m_pageTransparenceColor = 0xFF204060u;
    prefs->m_pageTransparenceArea = 1;
    uint32_t c1, c2;
    view.GetTransmitColors(c1, c2);
    EXPECT_EQ(c1, 0x204060u);
    // Each channel lies halfway to 0xFF, rounded down: (0x20 + 0xFF) / 2 = 0x8F, (0x40 + 0xFF) / 2
    // = 0x9F and (0x60 + 0xFF) / 2 = 0xAF.
    EXPECT_EQ(c2, 0x8F9FAFu);
    prefs->m_pageTransparenceArea = 0;
    view.GetTransmitColors(c1, c2);
    EXPECT_EQ(c2, c1) << "one colour";
  });
}

}  // namespace

}  // namespace pageviewrefresh_app_test
