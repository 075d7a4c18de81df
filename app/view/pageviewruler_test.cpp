/*
 * Checks the ruler bars through their pixels: ticks, steps and labels, which bar a scroll or zoom
 * repaints, the cursor marker, and the guides pulled out by a press. RulerPage sets up a page of
 * 3000 x 3000 pixels at resolution 600 in a view with the bars shown. Read copies a cached bar
 * image for comparison, while Mark and Marked tell whether it was repainted. The drag runs inside
 * a started application, since the press looks for the current tool there.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "app/shell/testsupport/apphost.h"
#include "app/shell/toolmanager.h"
#include "app/tools/tool.h"
#include "app/view/testsupport/pageviewtest.h"
#include "core/layers/qvgridlayer.h"
#include "core/layers/qvguidelayer.h"
#include "core/layers/qvlayerarray.h"
#include "platform/win/windriver.h"

namespace pageviewruler_test {

namespace {

class RulerView : public TestPageView {
 public:
  void SetShowOutline(int) {}
};

// A page of the unit in a popup at the screen's origin with the ruler bars shown.
struct RulerPage {
  // Declared first, so it is constructed before the handler, the page and the view and destroyed
  // after the view.
  QVTestMain main;
  CPageDocHandler *handler = new CPageDocHandler;
  QVPageDocument *page = new QVPageDocument;
  RulerView view;
  RulerPage(int unit, double gridOriginPixels, int viewWidth = 400, int viewHeight = 300) {
    QVPageInfo info;
    info.SetBaseResolution(600);
    info.SetUnit(unit);
    info.SetPageSize(UCLength(3000, 0, 600), UCLength(3000, 0, 600));
    page->CreateNewPage(info, 0);
    if (auto *grid = dynamic_cast<QVGridLayer *>(page->GetLayerArray()->GetGridLayer())) {
      QVGridLayer::_GRIDINFO g;
      grid->GetGridInfo(g);
      g.originX.Set(gridOriginPixels, 0, 600);
      g.originY.Set(gridOriginPixels, 0, 600);
      grid->SetGridInfo(g);
    }
    handler->SetDocument(page);
    const RECT r{0, 0, viewWidth, viewHeight};
    view.Create(nullptr, &r);
    view.AttachDocHandler(handler);
    view.ApplyLayout();
    view.SetShowRuler(1);
  }
  // The view lets go of the handler and its window is closed before the handler's reference is
  // released; the page, given to the handler, is not freed here.
  ~RulerPage() {
    view.DetachDocHandler();
    if (view.IsCreated()) view.Close();
    handler->Release();
  }
};

struct Pixels {
  std::vector<uint32_t> rgb;
  int width = 0, height = 0;
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y * width + x)]; }
  bool operator==(const Pixels &o) const { return rgb == o.rgb; }
};

// Expects 24-bit pixels in blue, green, red order and returns rows from the top: in a bottom-up
// bitmap 23 high, y 0 is read from row 22.
Pixels Read(UCBitmap &image) {
  Pixels p;
  p.width = image.GetWidth();
  p.height = image.GetHeight();
  image.Lock();
  const BYTE *base = image.GetBaseAddress();
  for (int y = 0; y < p.height; ++y) {
    const int row = image.IsTopDown() ? y : p.height - 1 - y;
    const BYTE *r = base + row * image.GetRowBytes();
    for (int x = 0; x < p.width; ++x)
      p.rgb.push_back(uint32_t{r[3 * x + 2]} << 16 | uint32_t{r[3 * x + 1]} << 8 | r[3 * x]);
  }
  image.Unlock();
  return p;
}

// The top bar's window position of a value, as the bar counts it.
int PixelPosition(CPageView &view, int value, int origin) {
  return static_cast<int>(int64_t{view.GetScaleValue()} * (value + origin) / 4096) + view.GetPageOffset().x -
         view.GetHScrollPos();
}

TEST(RulerBars, TicksStepsAndLabelsFollowTheUnitAndScale) {
  // The expected step and every are worked out per scale. With unit 0 at scale 4, 1 spans 4 pixels
  // and 5 spans 20, so ticks come every 5 and each fifth has a label.
  struct Case {
    int unit;
    double scale;
    int origin;  // grid origin in page pixels
    int reverse;
    int step, every;
  } cases[] = {
      {0, 1, 0, 0, 5, 10},   {0, 0.25, 0, 0, 25, 10}, {0, 4, 0, 0, 5, 5}, {0, 1, 100, 0, 5, 10},
      {0, 1, 100, 1, 5, 10}, {2, 1, 0, 0, 1, 5},       {1, 1, 0, 0, 1, 5}, {2, 4, 0, 0, 1, 2},
  };
  for (const Case &c : cases) {
    const int i = static_cast<int>(&c - cases);
    RulerPage t(c.unit, c.origin);
    t.view.SetScale(c.scale, 0, nullptr, 1);
    if (c.reverse) t.view.SetViewTransform(2, 0, 1, 0);
    // Aims to leave offset minus scroll at 30, so that the page's left edge falls inside the bar.
    t.view.ScrollBy(t.view.GetPageOffset().x - 30 - t.view.GetHScrollPos(), 0, 0, 1);
    t.view.UpdateRulerBars();
    const Pixels top = Read(t.view.GetRulerBarImage(0));
    ASSERT_EQ(top.height, 23) << i;
    const int origin = c.reverse ? 3000 - c.origin : c.origin;
    const auto position = [&](int v) {
      if (c.unit == 0) return PixelPosition(t.view, v, origin);
      const double mm = UCLength(origin, 0, 600).GetAs(2);
      return t.view.GetRulerPosition(UCLength(mm + v, 2, 600), 0);
    };
    int checked = 0;
    for (int k = -1000; k < 1000; ++k) {
      const int g = position(k * c.step);
      // Skips ticks that fall on the frame, where they cannot be told from the border, or outside
      // the image.
      if (g - 1 < 1 || g + 1 >= top.width - 1) continue;
      // Mirrored, the bar counts leftwards from the far edge.
      if (c.reverse ? k > 0 : k < 0) continue;
      const bool label = k % c.every == 0;
      // A labelled tick runs the bar's full height inside the frame; a plain one touches the
      // bottom and leaves row 1 white.
      if (label) {
        for (int y = 1; y < top.height - 1; ++y) EXPECT_EQ(top.At(g - 1, y), 0u) << i << " label " << k << " row " << y;
      } else {
        EXPECT_EQ(top.At(g - 1, top.height - 2), 0u) << i << " tick " << k;
        EXPECT_EQ(top.At(g - 1, 1), 0xFFFFFFu) << i << " tick " << k;
      }
      ++checked;
    }
    // Without this, a case whose ticks all fell outside would pass with nothing compared.
    EXPECT_GE(checked, 4) << i;
    // The step is the first that lies 5 pixels apart; a smaller one would put ticks in between.
    const int between = position(c.step) - 1 - 1;
    if (!c.reverse && between > position(0) - 1 && between > 0) {
      EXPECT_EQ(top.At(between, top.height - 2), 0xFFFFFFu) << i;
    }
  }
}

// A mark in each cached image shows which of them a later drawing painted over.
void Mark(UCBitmap &image) {
  // Mark and Marked use the same stored row and pixel, so the bitmap's row direction does not
  // matter; a repaint fills the bar white and wipes the mark.
  image.Lock();
  BYTE *p = image.GetBaseAddress() + 5 * image.GetRowBytes() + 3 * 5;
  p[0] = 0x11, p[1] = 0x22, p[2] = 0x33;
  image.Unlock();
}

bool Marked(UCBitmap &image) {
  image.Lock();
  const BYTE *p = image.GetBaseAddress() + 5 * image.GetRowBytes() + 3 * 5;
  const bool marked = p[0] == 0x11 && p[1] == 0x22 && p[2] == 0x33;
  image.Unlock();
  return marked;
}

TEST(RulerBars, AHorizontalScrollRedrawsOnlyTheTopBarAZoomBoth) {
  RulerPage t(0, 0);
  t.view.SetScale(2, 0, nullptr, 1);
  t.view.UpdateRulerBars();
  Mark(t.view.GetRulerBarImage(0));
  Mark(t.view.GetRulerBarImage(1));
  t.view.ScrollBy(7, 0, 0, 1);
  t.view.UpdateRulerBars();
  EXPECT_FALSE(Marked(t.view.GetRulerBarImage(0)));
  EXPECT_TRUE(Marked(t.view.GetRulerBarImage(1)));
  EXPECT_EQ(t.view.GetRulerRedraw(), 0);
  Mark(t.view.GetRulerBarImage(0));
  // No UpdateRulerBars call follows here, so the lost marks show that the zoom itself repainted
  // the bars; the left one still carried its first mark.
  t.view.SetScale(3, 0, nullptr, 0);
  EXPECT_FALSE(Marked(t.view.GetRulerBarImage(0)));
  EXPECT_FALSE(Marked(t.view.GetRulerBarImage(1)));
  // A fit centres the scroll bars after the scale change: the bars are drawn again for the new place.
  t.view.FitToWindow(0);
  EXPECT_EQ(t.view.GetRulerRedraw() & 3, 3);
}

TEST(RulerBars, ATinyViewGivesOnePixelBars) {
  // 20 pixels are less than a bar's 22, so both strips come out empty and fall back to 1 x 1.
  RulerPage t(0, 0, 20, 20);
  t.view.UpdateRulerBars();
  for (int vertical : {0, 1}) {
    EXPECT_EQ(t.view.GetRulerBarImage(vertical).GetWidth(), 1);
    EXPECT_EQ(t.view.GetRulerBarImage(vertical).GetHeight(), 1);
  }
}

TEST(RulerBars, TheMarkerFollowsTheCursorOnTheWindowOnly) {
  RulerPage t(0, 0);
  const POINT cursor{157, 133};
  winInjectMouseMove(cursor);
  t.view.DrawRulerBars(nullptr);
  WinSurfacePixels s{};
  ASSERT_TRUE(winDriverSurface(t.view, &s));
  UCRect left, top, corner;
  t.view.GetRulerStrips(left, top, corner);
  // One row in from the strip's edge misses the frame, so the black comes from the marker; 3
  // pixels to the side the bar is white.
  EXPECT_EQ(s.pixels[(top.top + 1) * s.stride + cursor.x] & 0xFFFFFF, 0u);
  EXPECT_EQ(s.pixels[cursor.y * s.stride + left.left + 1] & 0xFFFFFF, 0u);
  EXPECT_EQ(s.pixels[(top.top + 1) * s.stride + cursor.x + 3] & 0xFFFFFF, 0xFFFFFFu);
  const Pixels image = Read(t.view.GetRulerBarImage(0));
  EXPECT_EQ(image.At(cursor.x - top.left, 1), 0xFFFFFFu) << "the image keeps no marker";
}

TEST(RulerBars, ShowingTheBarsMovesTheViewRectangle) {
  RulerPage t(0, 0);
  UCRect v;
  t.view.GetViewRect(v, 1);
  EXPECT_EQ(v.left, 22);
  EXPECT_EQ(t.view.SetShowRuler(1), 1) << "unchanged: the value back";
  EXPECT_EQ(t.view.SetShowRuler(0), 0);
  t.view.GetViewRect(v, 1);
  EXPECT_EQ(v.left, 0);
}

// ---- the guide drag, in a running application

void RunInApp(std::function<void(HostApp &)> body) {
  ShellHome home;
  HostApp app;
  app.body = body;
  ASSERT_EQ(RunApplication(app), 0);
}

// Null while the page has no guide layer; otherwise the first one.
QVGuideLayer *FindGuides(QVPageDocument *page) {
  QVLayerArray *layers = page->GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i)
    if (auto *g = dynamic_cast<QVGuideLayer *>(layers->GetLayer(i))) return g;
  return nullptr;
}

TEST(RulerBars, APressWithObjectSelectionPullsOutAGuideUntilTheRelease) {
  constexpr uint32_t kSLOB = 0x534C4F42u, kHAND = 0x48414E44u;
  struct Case {
    uint32_t tool;
    POINT press;
    int orientation;  // -1: nothing made
  } cases[] = {{kSLOB, {150, 10}, 1}, {kSLOB, {10, 150}, 0}, {kSLOB, {10, 10}, -1}, {kHAND, {150, 10}, -1}};
  RunInApp([&](HostApp &a) {
    for (const Case &c : cases) {
      const int i = static_cast<int>(&c - cases);
      RulerPage t(0, 0);
      CTool *tool = a.GetToolManager()->FindTool(c.tool);
      if (!tool) {
        tool = new CTool(c.tool, 0);
        a.GetToolManager()->AddTool(tool);
      }
      a.GetToolManager()->SelectTool(tool);
      const POINT press = c.press;
      // The button must be down before the call, or the polling loop ends at its first test.
      winInjectMouseButton(VK_LBUTTON, true, press);
      // While the loop polls: two moves along the bar, then the release.
      const POINT moved{press.x + 40, press.y + 30};
      // A drag returns from OnRulerBarPress only after the release, so its input has to be queued
      // ahead.
      winDriverQueuePolledInput([moved] { winInjectMouseMove(moved); });
      winDriverQueuePolledInput([moved] { winInjectMouseMove(POINT{moved.x + 1, moved.y + 1}); });
      winDriverQueuePolledInput([moved] { winInjectMouseButton(VK_LBUTTON, false, moved); });
      t.view.OnRulerBarPress(press);
      // The cases that make no guide return before polling, so leftover input is dropped and the
      // button let go; the next case then starts with it up.
      winDriverClearPolledInput();
      if (GetAsyncKeyState(VK_LBUTTON) & 0x8000) winInjectMouseButton(VK_LBUTTON, false, moved);
      QVGuideLayer *guides = FindGuides(t.page);
      if (c.orientation < 0) {
        EXPECT_TRUE(!guides || guides->GetGuideCount() == 0) << i;
        continue;
      }
      ASSERT_NE(guides, nullptr) << i;
      ASSERT_EQ(guides->GetGuideCount(), 1) << i;
      QVGuideLayer::_tagGUIDEDATA g;
      guides->GetGuideData(g, 0);
      EXPECT_EQ(g.orientation, c.orientation) << i;
      UCPoint end;
      t.view.WindowToPagePoint(end, moved.x + 1, moved.y + 1);
      // The guide ends at the last move, by x for the top bar and by y for the left one, within 1
      // page pixel.
      EXPECT_NEAR(g.position.GetAsPixelD(600), c.orientation ? end.x : end.y, 1) << i;
    }
  });
}

}  // namespace

}  // namespace pageviewruler_test
