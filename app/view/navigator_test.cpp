// The navigator palette's view draws a changed page rectangle again at once when told.
#include "app/view/navigator.h"

#include <gtest/gtest.h>

#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/render/qvbitmap.h"

namespace {

// Reads what the view has drawn at a page point: the point is mapped to the window, cut to whole
// pixels and looked up at four bytes a pixel. Bytes 2, 1 and 0 are packed with byte 2 highest, and
// the fourth is left out. The point must fall inside the base image.
uint32_t ScreenPixel(CPageView &view, double px, double py) {
  UCPointD w;
  view.PageToWindowPointD(w, px, py);
  const QVBitmap *image = view.GetBaseImage();
  const unsigned char *p = image->GetBaseAddress() + int(w.y) * image->GetRowBytes() + int(w.x) * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

TEST(Navigator, APageRectangleIsDrawnAgainAtOnce) {
  TestPage t(400, 400);
  while (t.page->GetLayerCount() > 2) t.page->DeleteLayer(t.page->GetLayer(t.page->GetLayerCount() - 1), 1);
  QVLayer *ink = t.page->CreateNewLayer(400, 400, 8, 600, "ink", QVKIND_RASTER_V3, 1);
  ink->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
  t.page->InsertLayer(ink, -1, 0);
  CNavigator navigator;
  const RECT r{0, 0, 240, 240};
  navigator.Create(nullptr, &r);
  CPageNavigateView *view = navigator.GetNavigateView();
  ASSERT_TRUE(view->IsValid());
  view->AttachDocHandler(t.handler);
  view->ApplyLayout();
  view->Update(PAGEVIEW_RENDER, nullptr);
  // The view needs a finished picture before a reference pixel can be read from it.
  view->Update(PAGEVIEW_IMMEDIATE, nullptr);
  ASSERT_TRUE(view->GetBaseImage());
  // Read before the ink is painted, at the middle of the rectangle that changes below.
  const uint32_t paper = ScreenPixel(*view, 200, 200);
  {
    // The lock ends with this block, before the view is asked to draw the layer.
    UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
    ink->GetOffscreenImage()->RectFill(UCRect(150, 150, 250, 250), 0, 0xFF000000u);
  }
  UCRect changed(150, 150, 250, 250);
  navigator.Update(PAGEVIEW_IMMEDIATE, &changed);
  EXPECT_NE(ScreenPixel(*view, 200, 200), paper);
  EXPECT_EQ(ScreenPixel(*view, 50, 50), paper) << "outside the rectangle nothing changed";
  // Detached while the page still exists, before the palette window closes.
  view->DetachDocHandler();
  navigator.Close();
}

}  // namespace
