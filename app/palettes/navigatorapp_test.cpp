// The navigator palette inside a running application follows the page window the application opens.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/palettes/testsupport/navigatorapp.h"
#include "app/shell/testsupport/apphost.h"
#include "app/palettes/navigator.h"
#include "app/tools/pentool.h"
#include "app/tools/toolevent.h"
#include "app/windows/pagedochandler.h"
#include "common/image/ucvoffscreen.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/render/qvbitmap.h"

namespace navigatorapp_test {

// Memory order B, G, R of the composed image at a window point.
uint32_t ComposedPixel(const QVBitmap &image, int x, int y) {
  const unsigned char *p = image.GetBaseAddress() + y * image.GetRowBytes() + x * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

CPageWindow *NewStoryWindow(const ShellHome &home, const char *name, int width = 30, int height = 40) {
  QVStoryDocument::CREATESTRUCT cs;
  cs.parentFolder = UCFilePath(home.Tmp().c_str());
  cs.folderName = name;
  cs.pageInfo.SetBaseResolution(150);
  cs.pageInfo.SetUnit(2);
  cs.pageInfo.SetPageSize(UCLength(width, 2, 150), UCLength(height, 2, 150));
  cs.pageInfo.SetAlignPageSize();
  auto *window = new CPageWindowObject;
  if (window->NewStory(&cs, 1) != 1) {
    window->DeleteWindow();
    return nullptr;
  }
  return window;
}

// A story page is laid out while its view is still hidden, and its view tells of that resize before it
// is shown: the navigator must stay with the page all the same.
TEST(NavigatorInApp, ANewStoryPageInAWindowOfRealSizeIsShownWithItsFrame) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &) {
    CPageWindow *window = NewStoryWindow(home, "saga");
    ASSERT_TRUE(window);
    RECT placed;
    ::GetWindowRect(*window, &placed);
    ASSERT_GT(placed.right - placed.left, 200) << "the page window has a real size";
    ASSERT_EQ(GetActivePageWindow(), window);

    CPageNavigateView *view = app.navigator->GetNavigateView();
    EXPECT_EQ(view->GetDocHandler(), window->GetPageDocHandler());
    ::UpdateWindow(*view);
    const QVBitmap *image = view->GetBaseImage();
    ASSERT_TRUE(image && image->GetBaseAddress()) << "the navigator composed no image";
    const UCSize page = window->GetPageDocument()->GetPageInfo()->GetBaseSize();
    UCPoint centre, corner;
    view->PageToWindowPoint(centre, page.cx / 2, page.cy / 2);
    EXPECT_EQ(ComposedPixel(*image, centre.x, centre.y), 0xFFFFFFu) << "the page's paper";
    view->PageToWindowPoint(corner, 0, 0);
    ASSERT_GT(corner.x, 2);
    EXPECT_EQ(ComposedPixel(*image, corner.x - 2, corner.y), 0xC8C8C8u) << "the desk beside the page";

    UCPoint frame[4];
    ASSERT_EQ(view->GetViewFrame(frame), 1);
    const int x = (frame[0].x + frame[1].x) / 2, y = frame[0].y;
    RECT client;
    ::GetClientRect(*view, &client);
    ASSERT_TRUE(x > 0 && x < client.right && y > 0 && y < client.bottom) << "the frame's top edge lies in view";
    HDC dc = ::GetDC(*view);
    EXPECT_EQ(::GetPixel(dc, x, y), COLORREF{0x0000FF}) << "the frame of the active view";
    ::ReleaseDC(*view, dc);
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

TEST(NavigatorInApp, ActivatingAnotherPageWindowMovesTheNavigatorToItsPage) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &a) {
    CPageWindow *first = NewStoryWindow(home, "one");
    CPageWindow *second = NewStoryWindow(home, "two");
    ASSERT_TRUE(first && second);
    CPageNavigateView *view = app.navigator->GetNavigateView();
    EXPECT_EQ(view->GetDocHandler(), second->GetPageDocHandler());
    ::SendMessageA(a.client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(static_cast<HWND>(*first)), 0);
    ASSERT_EQ(GetActivePageWindow(), first);
    EXPECT_EQ(view->GetDocHandler(), first->GetPageDocHandler());
    // Resizing the active window moves the frame only.
    ::MoveWindow(*first, 0, 0, 400, 300, TRUE);
    EXPECT_EQ(view->GetDocHandler(), first->GetPageDocHandler());
    second->DeleteWindow();
    first->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A command that changes the page tells all views at once (no rectangle): the small page follows too.
TEST(NavigatorInApp, AChangeToldToAllViewsIsShownInTheSmallPage) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &) {
    CPageWindow *window = NewStoryWindow(home, "inked");
    ASSERT_TRUE(window);
    CPageNavigateView *view = app.navigator->GetNavigateView();
    ::UpdateWindow(*view);
    QVPageDocument *page = window->GetPageDocument();
    const UCSize size = page->GetPageInfo()->GetBaseSize();
    UCPoint centre;
    view->PageToWindowPoint(centre, size.cx / 2, size.cy / 2);
    ASSERT_EQ(ComposedPixel(*view->GetBaseImage(), centre.x, centre.y), 0xFFFFFFu);
    QVLayer *layer = page->GetCurrentLayer();
    ASSERT_TRUE(layer && layer->GetOffscreenImage());
    layer->GetOffscreenImage()->RectFill(UCRect(0, 0, layer->GetWidth(), layer->GetHeight()), 0, 0xFF000000u);
    window->GetPageDocHandler()->UpdateAllViews(0, PAGEVIEW_UPDATE_ALL, nullptr);
    ::UpdateWindow(*view);
    EXPECT_EQ(ComposedPixel(*view->GetBaseImage(), centre.x, centre.y), 0u) << "the small page kept its old picture";
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// The small page is a reduction of many page pixels to one: a band one reduced pixel thick, wherever it
// lies, still shows, as the page view's own reduced drawing shows it; and every change is drawn again,
// also one told with the bits a ruler cut sends.
TEST(NavigatorInApp, ThinBandsStayInTheSmallPageAndEveryChangeIsDrawnAgain) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &) {
    CPageWindow *window = NewStoryWindow(home, "bands", 300, 400);
    ASSERT_TRUE(window);
    CPageNavigateView *view = app.navigator->GetNavigateView();
    ::UpdateWindow(*view);
    QVPageDocument *page = window->GetPageDocument();
    QVLayer *layer = page->GetCurrentLayer();
    ASSERT_TRUE(layer && layer->GetOffscreenImage());
    const UCSize size = page->GetPageInfo()->GetBaseSize();
    UCPoint top, bottom;
    view->PageToWindowPoint(top, 0, 0);
    view->PageToWindowPoint(bottom, 0, size.cy);
    ASSERT_LT(bottom.y - top.y, size.cy / 10) << "the small page is a strong reduction";
    const int thick = 16;  // a reduced pixel's height at the small page's scale, or more
    UCPoint centre;
    view->PageToWindowPoint(centre, size.cx / 2, size.cy / 2);
    // Whether some pixel of the column at the page's centre, over the band's rows, is dark.
    auto shown = [&](int top) {
      UCPoint a, b;
      view->PageToWindowPoint(a, size.cx / 2, top);
      view->PageToWindowPoint(b, size.cx / 2, top + thick);
      const QVBitmap *image = view->GetBaseImage();
      for (int y = std::max(0, a.y - 1); image && y <= std::min(image->GetHeight() - 1, b.y + 1); ++y)
        if ((ComposedPixel(*image, centre.x, y) & 0xFF) < 0xC0) return true;
      return false;
    };
    std::vector<int> tops;
    for (int top = 96; top + thick < size.cy - 96; top += 144 + 4) tops.push_back(top);
    struct Step {
      int code;
      const char *what;
    };
    const Step steps[] = {{PAGEVIEW_UPDATE_ALL, "a change told to all views"},
                          {PAGEVIEW_OVERLAY | PAGEVIEW_RENDER, "a change told as a ruler cut tells it"}};
    for (const Step &step : steps) {
      UCVOffscreen *image = layer->GetOffscreenImage();
      image->RectFill(UCRect(0, 0, layer->GetWidth(), layer->GetHeight()), 1, 0);
      for (int top : tops) image->RectFill(UCRect(0, top, layer->GetWidth(), top + thick), 0, 0xFF000000u);
      window->GetPageDocHandler()->UpdateAllViews(0, step.code, nullptr);
      ::UpdateWindow(*view);
      for (int top : tops) EXPECT_TRUE(shown(top)) << step.what << ": the band at " << top;
      // The next step moves every band, so that a picture left from before shows.
      for (int &top : tops) top += thick * 3;
    }
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// A pen stroke of many pieces across the page is shown whole in the small page once the pen is lifted,
// not only the piece drawn last.
TEST(NavigatorInApp, APenStrokeOfManyPiecesShowsWholeInTheSmallPage) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &) {
    CPageWindow *window = NewStoryWindow(home, "stroke", 100, 140);
    ASSERT_TRUE(window);
    CPageNavigateView *view = app.navigator->GetNavigateView();
    ::UpdateWindow(*view);
    CPageView *page = window->GetPageView();
    ASSERT_TRUE(page && page->GetCurrentLayer() && page->GetCurrentLayer()->GetOffscreenImage());
    const UCSize size = window->GetPageDocument()->GetPageInfo()->GetBaseSize();
    const int y = size.cy / 2, x0 = size.cx / 10, x1 = size.cx * 9 / 10;
    // Wide enough to stay a line at the small page's reduction.
    CPenToolParam param;
    param.m_general.m_size = UCLength(5, 2, 150);
    param.Activate();
    CPenTool pen;
    pen.SetParam(&param);
    pen.Initialize();
    const auto at = [&](int x) {
      TOOL_EVENT e;
      e.view = page;
      e.page = UCPoint(x, y);
      page->PageToWindowPoint(e.window, x, y);
      e.color = 0xFF000000u;
      e.packet.pressure = 1.0;
      e.packet.pointerKind = QVD_POINTER_PEN;
      return e;
    };
    pen.OnLButtonDown(at(x0));
    for (int x = x0 + 8; x < x1; x += 8) pen.OnLButtonDrag(at(x));
    pen.OnLButtonUp(at(x1));
    pen.SetParam(nullptr);
    ::UpdateWindow(*view);
    // Some pixel of the small page dark within two of the stroke's point.
    const auto inked = [&](int x) {
      UCPoint w;
      view->PageToWindowPoint(w, x, y);
      const QVBitmap *image = view->GetBaseImage();
      for (int dy = -2; image && dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          const int px = w.x + dx, py = w.y + dy;
          if (px >= 0 && py >= 0 && px < image->GetWidth() && py < image->GetHeight() &&
              (ComposedPixel(*image, px, py) & 0xFF) < 0x80)
            return true;
        }
      return false;
    };
    for (int i = 0; i <= 4; ++i) {
      const int x = x0 + (x1 - x0) * (1 + 2 * i) / 10;
      EXPECT_TRUE(inked(x)) << "the stroke at page x " << x << " is not in the small page";
    }
    window->DeleteWindow();
  };
  ASSERT_EQ(RunApplication(app), 0);
}

// Closed through its close box as through the close command: the last page gone, the navigator lets go.
TEST(NavigatorInApp, TheLastPageWindowClosedByItsCloseBoxLeavesTheNavigatorWithoutAPage) {
  ShellHome home;
  NavigatorApp app;
  app.body = [&](HostApp &) {
    CPageWindow *first = NewStoryWindow(home, "one");
    CPageWindow *second = NewStoryWindow(home, "two");
    ASSERT_TRUE(first && second);
    CPageNavigateView *view = app.navigator->GetNavigateView();
    CPageDocHandler *firstPage = first->GetPageDocHandler();
    ::SendMessageA(*second, WM_CLOSE, 0, 0);
    EXPECT_EQ(view->GetDocHandler(), firstPage);
    ::SendMessageA(*first, WM_CLOSE, 0, 0);
    EXPECT_EQ(view->GetDocHandler(), nullptr);
  };
  ASSERT_EQ(RunApplication(app), 0);
}

}  // namespace navigatorapp_test
