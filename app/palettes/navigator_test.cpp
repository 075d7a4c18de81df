// The navigator palette: its view draws a changed page rectangle again at once when told, its readouts
// follow the cursor and drags in the page's unit, and its bar acts on the active page view.
#include "app/palettes/navigator.h"

#include <gtest/gtest.h>

#include "app/controls/basecontrol.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvlayerarray.h"
#include "common/vmem/ucvirtualmemory.h"

#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/render/qvbitmap.h"

namespace navigator_test {

// gtest runs SetUp before the first test, so the virtual memory, 64u << 20 = 67108864 in size, is
// there before a test makes a page. Memory already created by the program is left as it is.
class PageMemory : public ::testing::Environment {
 public:
  void SetUp() override {
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// Initialised with the namespace's globals, so the environment is registered before the tests run;
// gtest owns it from here on and deletes it itself, so kPageMemory must never be deleted.
const auto *const kPageMemory = ::testing::AddGlobalTestEnvironment(new PageMemory);

// Reads the view's composed image, not the window: the page point is mapped to window pixels, cut
// to whole numbers, and the bytes there, blue first, become 0xRRGGBB. The view must have composed
// an image already and the point must map inside it.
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
  view->Update(PAGEVIEW_IMMEDIATE, nullptr);
  ASSERT_TRUE(view->GetBaseImage());
  const uint32_t paper = ScreenPixel(*view, 200, 200);
  {
    UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
    ink->GetOffscreenImage()->RectFill(UCRect(150, 150, 250, 250), 0, 0xFF000000u);
  }
  UCRect changed(150, 150, 250, 250);
  // Sent through the palette rather than to the view, to check that the palette passes the page
  // rectangle on. Page point 200, 200 lies inside 150 to 250 and must change; 50, 50 lies outside.
  navigator.Update(PAGEVIEW_IMMEDIATE, &changed);
  EXPECT_NE(ScreenPixel(*view, 200, 200), paper);
  EXPECT_EQ(ScreenPixel(*view, 50, 50), paper) << "outside the rectangle nothing changed";
  view->DetachDocHandler();
  navigator.Close();
}

// The page view of a test page as the active one, the cursor where the test puts it.
class TestNavigator : public CNavigator {
 public:
  CPageView *view = nullptr;
  POINT cursor{-1000, -1000};
  int held = 0;
  using CNavigator::DefProc;
  CPageView *ActivePageView(CPageWindow **window) override {
    // No page window is reported even when there is a view, so these tests exercise the palette
    // with the view alone.
    if (window) *window = nullptr;
    return view;
  }
  POINT CursorPosition() override { return cursor; }
  int IsPrimaryButtonDown() override { return held; }
  // The cursor over a window point of the view.
  void PutCursor(int x, int y) {
    cursor = POINT{x, y};
    ::ClientToScreen(*view, &cursor);
  }
  int Notify(int id) { return OnControlNotify(FindControl(id), 0, 0, nullptr); }
};

// The page is declared before the palette, so the palette is destroyed first and the view it works
// on outlives it.
struct NavigatorFixture {
  TestPage t{400, 400, 1, 1};
  TestNavigator nav;
  NavigatorFixture() {
    // Set before Create, because code run during creation may already ask for the active view.
    nav.view = &t.view;
    const RECT r{500, 0, 718, 200};
    nav.Create(nullptr, &r);
    if (!nav.IsInfoShown()) nav.ToggleInfo();
    // At scale 1 one window pixel is one page pixel, which lets the tests compare drags with page
    // lengths directly.
    t.view.SetScaleAt(1.0, nullptr, 1);
  }
  ~NavigatorFixture() {
    nav.view = nullptr;
    nav.Close();
  }
  // The window point of a page point at the view's scale.
  POINT WindowOf(int x, int y) {
    UCPoint w;
    t.view.PageToWindowPoint(w, x, y);
    return POINT{w.x, w.y};
  }
};

TEST(Navigator, LengthsReadInThePagesUnit) {
  // 600 pixels at a resolution of 600 are one inch, so the first four rows give the same length as
  // 600 pixels (unit 0), 25.4 millimetres (unit 2), 2.54 centimetres (unit 1) and 1.00 inch (unit
  // 3). The last row keeps the sign of a negative length.
  struct Row {
    int pixels, unit;
    const char *text;
  } rows[] = {{600, 0, "600"}, {600, 2, "25.4"}, {600, 1, "2.54"}, {600, 3, "1.00"}, {-30, 0, "-30"}};
  for (const Row &r : rows) EXPECT_EQ(CNavigator::FormatLength(r.pixels, r.unit, 600), r.text) << r.unit;
}

TEST(Navigator, TheCursorReadsFromTheGridOriginTruncated) {
  NavigatorFixture f;
  QVLayerPtrArray grids;
  QVGridLayer *grid = nullptr;
  if (f.t.Layers().GetTypeLayer(grids, QVKIND_GRID) == 1) {
    grid = static_cast<QVGridLayer *>(grids[0]);
  } else {
    grid = static_cast<QVGridLayer *>(f.t.Add(QVKIND_GRID));
  }
  QVGridLayer::_GRIDINFO info;
  grid->GetGridInfo(info);
  // Page x 20 less the origin 10.6 is 9.4 and reads 9; an origin cut to 10 beforehand would give
  // 10. The y origin 0 leaves 30 as it is.
  info.originX = UCLength(10.6, 0, 600);
  info.originY = UCLength(0, 0, 600);
  grid->SetGridInfo(info);
  f.t.view.Update(PAGEVIEW_RENDER, nullptr);
  f.t.view.Update(PAGEVIEW_IMMEDIATE, nullptr);
  const POINT at = f.WindowOf(20, 30);
  f.nav.PutCursor(at.x, at.y);
  f.nav.UpdateInfo();
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueX), "9");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueY), "30");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueR), "0") << "no layer draws here: the transparent colour";
  f.nav.held = 1;
  // A text no colour sample could produce: if UpdateInfo wrote the field at all, it would be gone.
  f.nav.SetValue(CNavigator::kValueR, "x");
  f.nav.UpdateInfo();
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueR), "x") << "no sampling while the button is held";
}

TEST(Navigator, TheColourComesFromThePageImageNotTheScreen) {
  NavigatorFixture f;
  QVLayer *ink = f.t.page->CreateNewLayer(400, 400, 32, 600, "ink", QVKIND_RASTER_V3, 1);
  f.t.page->InsertLayer(ink, -1, 0);
  f.t.view.Update(PAGEVIEW_RENDER, nullptr);
  f.t.view.Update(PAGEVIEW_IMMEDIATE, nullptr);
  // Painted after the screen was drawn: only the page image knows it yet.
  {
    UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
    // 0xFF2080C0 holds red 0x20 = 32, green 0x80 = 128 and blue 0xC0 = 192, the three numbers
    // expected below. No Update follows, so the view's image stays white at 30, 30.
    ink->GetOffscreenImage()->RectFill(UCRect(10, 10, 60, 60), 0, 0xFF2080C0u);
  }
  const POINT at = f.WindowOf(30, 30);
  f.nav.PutCursor(at.x, at.y);
  f.nav.UpdateInfo();
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueR), "32");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueG), "128");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueB), "192");
  EXPECT_EQ(ScreenPixel(f.t.view, 30, 30), 0xFFFFFFu) << "the screen still shows the paper";
}

TEST(Navigator, ADragReadsItsSidesAndDiagonalAndTheCursorElsewhereKeepsThem) {
  NavigatorFixture f;
  // Both drags run along one axis, so the diagonal equals the longer side: 0 and 40 give 40, and
  // 30 and 0 give 30.
  const POINT a = f.WindowOf(10, 10), b = f.WindowOf(10, 50);
  const UCPoint start(a.x, a.y), end(b.x, b.y);
  f.nav.PutCursor(a.x, a.y);
  f.nav.UpdateInfo(&start, &end);
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueH), "0");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueV), "40");
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueL), "40");
  const POINT c = f.WindowOf(40, 10);
  const UCPoint corner(c.x, c.y);
  f.nav.UpdateInfo(&start, &corner);
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueL), "30");
  // Over the navigator itself.
  f.nav.cursor = POINT{520, 100};
  // Screen point 520, 100 lies within the palette's 500 to 718 by 0 to 200, so the cursor and
  // colour fields go blank while the drag's lengths, taken from its two ends, stay.
  f.nav.UpdateInfo(&start, &end);
  for (int id : {CNavigator::kValueX, CNavigator::kValueY, CNavigator::kValueR, CNavigator::kValueG,
                 CNavigator::kValueB})
    EXPECT_EQ(f.nav.GetValueText(id), "") << id;
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueV), "40");
  f.nav.UpdateInfo();
  EXPECT_EQ(f.nav.GetValueText(CNavigator::kValueV), "") << "no drag and no selection";
}

TEST(Navigator, RotationShowsSignedAndAnEnteredNegativeAngleTurnsTheView) {
  NavigatorFixture f;
  // The view keeps 270 and the field shows 270 - 360 = -90. The other way round, -45 entered in
  // the field becomes 360 - 45 = 315 in the view.
  f.t.view.SetViewTransform(1, 270, 0, 0);
  f.nav.UpdateControls();
  UCString text;
  f.nav.GetRotateEdit().GetText(text);
  EXPECT_EQ(text, "-90");
  f.nav.GetRotateEdit().SetText("-45");
  LRESULT result = 0;
  // The high word 1 is the edit's notification that its text is to be applied.
  f.nav.DefProc(WM_COMMAND, MAKEWPARAM(CNavigator::kRotateEdit, 1), 0, result);
  EXPECT_EQ(f.t.view.GetRotation(), 315);
  // The zoom field is in per cent, so 200 becomes a scale of 2.0.
  f.nav.GetZoomEdit().SetText("200");
  f.nav.DefProc(WM_COMMAND, MAKEWPARAM(CNavigator::kZoomEdit, 1), 0, result);
  EXPECT_DOUBLE_EQ(f.t.view.GetScale(), 2.0);
}

TEST(Navigator, AFieldLeftAfterTypingAppliesItsValueAndOnePassedThroughDoesNot) {
  NavigatorFixture f;
  f.t.view.SetViewTransform(1, 0, 0, 0);
  f.nav.UpdateControls();
  LRESULT result = 0;
  // Left without typing: the shown (rounded) zoom is not applied.
  const double scale = f.t.view.GetScale();
  // SetText does not count as typing: the modify flag stays clear, so 250 must not reach the view
  // when the focus leaves.
  f.nav.GetZoomEdit().SetText("250");
  f.nav.DefProc(WM_COMMAND, MAKEWPARAM(CNavigator::kZoomEdit, EN_KILLFOCUS), 0, result);
  EXPECT_DOUBLE_EQ(f.t.view.GetScale(), scale);
  struct Case {
    int id;
    const char *typed;
  } cases[] = {{CNavigator::kRotateEdit, "-30"}, {CNavigator::kZoomEdit, "150"}};
  for (const Case &c : cases) {
    UCWEdit &edit = c.id == CNavigator::kZoomEdit ? f.nav.GetZoomEdit() : f.nav.GetRotateEdit();
    edit.SetText(c.typed);
    SendMessageA(edit, EM_SETMODIFY, TRUE, 0);  // as typing leaves it
    f.nav.DefProc(WM_COMMAND, MAKEWPARAM(c.id, EN_KILLFOCUS), 0, result);
  }
  EXPECT_EQ(f.t.view.GetRotation(), 330);
  EXPECT_DOUBLE_EQ(f.t.view.GetScale(), 1.5);
  // Applied once: leaving again after the view moved on changes nothing.
  f.t.view.SetViewTransform(1, 90, 0, 0);
  // The view now stands at 90. Had the first leaving kept the modify flag, -30 could be applied
  // again and turn it back to 330.
  f.nav.DefProc(WM_COMMAND, MAKEWPARAM(CNavigator::kRotateEdit, EN_KILLFOCUS), 0, result);
  EXPECT_EQ(f.t.view.GetRotation(), 90);
}

TEST(Navigator, TheBarActsOnTheActiveView) {
  NavigatorFixture f;
  const double before = f.t.view.GetScale();
  f.nav.Notify(CNavigator::kZoomIn);
  EXPECT_GT(f.t.view.GetScale(), before);
  f.nav.Notify(CNavigator::kZoomOut);
  EXPECT_DOUBLE_EQ(f.t.view.GetScale(), before);
  f.nav.Notify(CNavigator::kRotateRight);
  const int right = f.t.view.GetRotation();
  EXPECT_NE(right, 0);
  f.nav.Notify(CNavigator::kRotateLeft);
  EXPECT_EQ(f.t.view.GetRotation(), 0);
  f.nav.view = nullptr;
  f.nav.UpdateControls();
  EXPECT_FALSE(f.nav.FindControl(CNavigator::kZoomIn)->IsEnabled());
  EXPECT_EQ(f.nav.Notify(CNavigator::kZoomIn), 1) << "without a view nothing happens";
}

TEST(Navigator, TheInformationAreaAddsFiftyPixelsAndTheArrowsStayCentredOnTheView) {
  NavigatorFixture f;
  RECT on, off;
  ::GetWindowRect(f.nav, &on);
  const auto arrowCentre = [&] {
    const UCRect &r = f.nav.FindControl(CNavigator::kArrowLeft)->GetRect();
    return (r.top + r.bottom) / 2;
  };
  // The arrow's rectangle is in the palette's client pixels, so the view's centre is brought there
  // from the screen before the two are compared.
  const auto viewCentre = [&] {
    RECT v;
    ::GetWindowRect(*f.nav.GetNavigateView(), &v);
    POINT c{0, (v.top + v.bottom) / 2};
    ::ScreenToClient(f.nav, &c);
    return int(c.y);
  };
  EXPECT_NEAR(arrowCentre(), viewCentre(), 2);
  f.nav.ToggleInfo();
  ::GetWindowRect(f.nav, &off);
  EXPECT_EQ((on.bottom - on.top) - (off.bottom - off.top), CNavigator::kInfoHeight);
  EXPECT_EQ(on.top, off.top);
  EXPECT_FALSE(f.nav.FindControl(CNavigator::kValueX)->IsVisible());
  EXPECT_NEAR(arrowCentre(), viewCentre(), 2);
  EXPECT_EQ(f.nav.GetPreferredSize().cy, 150);
}

TEST(Navigator, APageEndingSwapsTheArrows) {
  // Both arrows are tried with both endings, so two arrows giving the same command would show.
  EXPECT_EQ(CNavigator::ArrowCommand(CNavigator::kArrowLeft, 0), 40203);
  EXPECT_EQ(CNavigator::ArrowCommand(CNavigator::kArrowRight, 0), 40202);
  EXPECT_EQ(CNavigator::ArrowCommand(CNavigator::kArrowLeft, 1), 40202);
  EXPECT_EQ(CNavigator::ArrowCommand(CNavigator::kArrowRight, 1), 40203);
}

}  // namespace navigator_test
