// The panel frame tool on a page of 1200 x 1600 pixels at 600 dpi: frames clipped to the page, the least
// size, squares and centred frames, the new folder with its raster layer as one undo step, double-clicks
// opening a frame, the new panel's border in a view that had rendered the page before, and the
// settings' corrections.
#include "app/tools/frametool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/history/doitem.h"
#include "app/history/domanager.h"
#include "app/tools/shapeop.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/view/testsupport/renderpage.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/winuser.h"

namespace frametool_test {

// Keys reads these two flags in place of the keyboard. They are globals because the key-state hook
// takes a plain function with no user data. The fixture's destructor sets both back to 0, so a key
// held in one test is not held in the next.
int g_shift = 0, g_control = 0;
int Keys(int key) { return (key == VK_SHIFT && g_shift) || (key == VK_CONTROL && g_control); }

// Notes the folder instead of opening an editing window, so a test can count the openings and see
// which frame was chosen.
class RecordingFrameTool : public CFrameTool {
 public:
  std::vector<QVLayer *> opened;

 protected:
  void OpenFrame(CPageView *, QVLayer *folder) override { opened.push_back(folder); }
};

struct FrameFixture {
  TestPage page{1200, 1600, 1, 1};
  RecordingFrameTool tool;
  CFrameToolParam *param = new CFrameToolParam;
  FrameFixture() {
    // The virtual memory is shared by the whole process, so the first fixture creates it and later
    // ones must find it and leave it alone.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(32u << 20, static_cast<const char *>(nullptr), 0);
    QVLayer *ink = page.Add(QVKIND_RASTER_V3);
    page.page->SetCurrentLayer(ink);
    tool.SetParam(param);
    tool.Initialize();
    ulSetKeyStateProc(&Keys);
  }
  // Terminate has to run while the settings still exist, because the tool was given a bare pointer
  // to them.
  ~FrameFixture() {
    ulSetKeyStateProc(nullptr);
    g_shift = g_control = 0;
    tool.Terminate();
    delete param;
  }
  // The page point goes to window coordinates and back, so it carries the rounding of a real
  // pointer position and may differ a little from px, py. That is why some of the checks below
  // allow 2 pixels.
  TOOL_EVENT At(int px, int py) {
    TOOL_EVENT e;
    e.view = &page.view;
    e.page = UCPoint(px, py);
    page.view.PageToWindowPoint(e.window, px, py);
    page.view.WindowToPagePoint(e.page, e.window.x, e.window.y);
    return e;
  }
  // The button is released at the last dragged point. With equal ends the pointer never moves,
  // which makes this a plain click.
  void Drag(int x0, int y0, int x1, int y1) {
    tool.OnLButtonDown(At(x0, y0));
    tool.OnLButtonDrag(At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(At(x1, y1));
    tool.OnLButtonUp(At(x1, y1));
  }
  std::vector<QVFrameFolderLayer *> Folders() {
    std::vector<QVFrameFolderLayer *> out;
    for (int i = 0; i < page.Layers().GetCount(); ++i)
      if (auto *f = dynamic_cast<QVFrameFolderLayer *>(page.Layers().GetLayer(i))) out.push_back(f);
    return out;
  }
  // The frame area is in the layer's own coordinates and must be converted before it is compared
  // with a page rectangle.
  UCRect Area(QVLayer *folder) { return folder->LayerToPage(folder->GetFrameArea()); }
};

TEST(FrameTool, RectanglesAreClippedAndSmallOnesMakeNothing) {
  FrameFixture f;
  const UCRect page = CFrameTool::GetPageRect(&f.page.view);
  EXPECT_EQ(UCRect(0, 0, 1200, 1600), page);
  // At 600 dpi, 10 mm is 10 / 25.4 * 600 = 236.2 pixels, so a height of 236 must still pass, while
  // 212 is about 9 mm and fails. The size is measured after clipping: the last case is drawn 250
  // pixels wide, but only 1150 to 1200 lies on the page.
  struct Case {
    UCRect drawn;
    bool made;
    UCRect area;
  } cases[] = {
      {{-200, -100, 500, 700}, true, {0, 0, 500, 700}},
      {{900, 1200, 1500, 1900}, true, {900, 1200, 1200, 1600}},
      {{100, 100, 100 + 212, 600}, false, {}},  // 9 mm wide
      {{100, 100, 600, 100 + 236}, true, {100, 100, 600, 336}},  // 10 mm high
      {{1150, 100, 1400, 800}, false, {}},  // 50 pixels left inside the page
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(testing::Message() << k.drawn.left << "," << k.drawn.top);
    QVLayer *folder = f.tool.CreateFrame(&f.page.view, k.drawn);
    ASSERT_EQ(k.made, folder != nullptr);
    if (!folder) continue;
    EXPECT_EQ(k.area, f.Area(folder));
    auto *frames = static_cast<QVFrameFolderLayer *>(folder);
    ASSERT_EQ(1, frames->GetRulerCount());
  }
  // Three of the five cases make a folder, and nothing is undone between them, so refused cases
  // must have left no folder behind.
  EXPECT_EQ(3u, f.Folders().size());
}

TEST(FrameTool, ADragMakesOneFolderWithItsRasterLayerAsOneUndoStep) {
  FrameFixture f;
  CDoManager *history = f.page.handler->GetDoManager();
  const int steps = history->GetCount(), layers = f.page.Layers().GetCount();
  f.Drag(100, 200, 700, 900);
  ASSERT_EQ(1u, f.Folders().size());
  QVFrameFolderLayer *folder = f.Folders()[0];
  EXPECT_EQ(UCRect(100, 200, 700, 900), f.Area(folder));
  // The folder, its raster layer and that layer's empty ruler.
  ASSERT_EQ(layers + 3, f.page.Layers().GetCount());
  const int at = f.page.Layers().GetIndex(folder);
  QVLayer *below = f.page.Layers().GetLayer(at + 1) ? f.page.Layers().GetLayer(at + 1) : nullptr;
  QVLayer *raster = nullptr;
  // Finds the raster layer by its indent, one level deeper than the folder, and not by a fixed
  // index. If several layers match, the last one is kept.
  for (int i = 0; i < f.page.Layers().GetCount(); ++i)
    if (f.page.Layers().GetLayer(i)->GetPaletteIndent() == folder->GetPaletteIndent() + 1)
      raster = f.page.Layers().GetLayer(i);
  ASSERT_NE(nullptr, raster) << (below ? "no raster one level below" : "");
  EXPECT_EQ(QVKIND_RASTER_V3, raster->GetLayerType());
  EXPECT_EQ(folder, f.page.page->GetCurrentLayer());
  // The three new layers share a single history item, so the one Undo below must remove them
  // together.
  ASSERT_EQ(steps + 1, history->GetCount());
  UCString name;
  name.LoadStringA(5250);
  EXPECT_EQ(name, history->GetItem(history->GetCount() - 1)->GetName());
  history->Undo(&f.page.view, 0);
  EXPECT_EQ(layers, f.page.Layers().GetCount());

  // A click makes nothing and leaves no band.
  f.Drag(300, 300, 300, 300);
  EXPECT_EQ(layers, f.page.Layers().GetCount());
  EXPECT_EQ(0, f.tool.GetOperation()->IsDrawn());
  // 200 pixels at 600 dpi is about 8.5 mm. The rubber band must be gone even though no frame came
  // of the drag.
  f.Drag(100, 100, 100 + 200, 800);
  EXPECT_EQ(layers, f.page.Layers().GetCount()) << "under 10 mm";
  EXPECT_EQ(0, f.tool.GetOperation()->IsDrawn());
}

// A view bound to the page but held by no page window: the blocks it rendered before the panel must
// not stay valid, or the border never shows.
TEST(FrameTool, ANewPanelShowsItsBorderInAViewThatHadRenderedThePage) {
  RenderPage t(512, 512, 540 + GetSystemMetrics(SM_CXVSCROLL), 540 + GetSystemMetrics(SM_CYHSCROLL));
  t.view.pattern = 0;
  QVLayer *ink = t.page->CreateNewLayer(0, 0, 32, 600, "ink", QVKIND_RASTER_V3, 0);
  ASSERT_TRUE(ink && ink->GetOffscreenImage());
  // The ink ends at y = 200 and the panel starts at y = 262, so the two never overlap and can be
  // checked separately.
  ink->GetOffscreenImage()->RectFill(UCRect(200, 100, 300, 200), 0, 0xFF000000u);
  t.page->InsertLayer(ink, -1, 1);
  t.page->SetCurrentLayer(ink);
  t.view.Show(4096, 4096);
  t.ScrollToPage();
  // A paint queues the blocks the page shows that are not valid; the slices render them.
  const auto render = [&] {
    t.Settle();
    t.view.OnPaint(nullptr, nullptr);
    // The limit of 100 rounds makes a queue that never empties fail the check below instead of
    // hanging the test. That ASSERT leaves only the lambda, not the test.
    for (int i = 0; i < 100 && t.view.GetPendingBlocks().GetSize() > 0; ++i) t.view.RenderBlocks(nullptr, nullptr);
    ASSERT_EQ(0, t.view.GetPendingBlocks().GetSize());
  };
  render();
  UCVOffscreen *image = t.view.CacheImage();
  // Dark means a top byte of at least 128 and a lowest byte under 128: 0xFF000000 passes, while
  // 0xFFFFFFFF and 0 do not. Without an address the value stays 0 and counts as not dark.
  const auto dark = [&](int x, int y) {
    UCVOffscreenAutoLock lock(image, 0);
    image->MoveCursor(x, y);
    uint32_t v = 0;
    if (image->GetCurrentAddress()) std::memcpy(&v, image->GetCurrentAddress(), 4);
    return (v >> 24) >= 128 && (v & 0xFF) < 128;
  };
  // Shows that the first rendering took place and that (40, 380), on the coming panel's left edge,
  // has no border yet.
  ASSERT_TRUE(dark(250, 150));
  ASSERT_FALSE(dark(40, 380));

  CFrameTool tool;
  CFrameToolParam param;
  tool.SetParam(&param);
  tool.Initialize();
  auto *folder = static_cast<QVFrameFolderLayer *>(tool.CreateFrame(&t.view, UCRect(40, 262, 470, 505)));
  // Comes before the null check, because a failing ASSERT would leave the test without ending the
  // tool.
  tool.Terminate();
  ASSERT_NE(nullptr, folder);
  render();
  const UCRect panel = folder->LayerToPage(folder->GetFrameArea());
  ASSERT_EQ(UCRect(40, 262, 470, 505), panel);
  // Along each side, just inside the panel's edge: dark, across every block the panel crosses.
  int border = 0, points = 0;
  // 21 steps of four points make 84 checks. For this panel x runs from 42 to 468; right and bottom
  // are exclusive, so right - 2 lies one pixel in from the last column, just as left + 1 does from
  // the first.
  for (int k = 0; k <= 20; ++k, points += 4) {
    const int x = panel.left + 2 + k * (panel.Width() - 4) / 20, y = panel.top + 2 + k * (panel.Height() - 4) / 20;
    border += dark(x, panel.top + 1) + dark(x, panel.bottom - 2) + dark(panel.left + 1, y) + dark(panel.right - 2, y);
  }
  EXPECT_EQ(points, border);
  EXPECT_FALSE(dark((panel.left + panel.right) / 2, (panel.top + panel.bottom) / 2)) << "inside the panel";
  EXPECT_TRUE(dark(250, 150)) << "the ink outside";
}

TEST(FrameTool, ShiftSquaresAndControlCentres) {
  FrameFixture f;
  g_shift = 1;
  f.Drag(100, 100, 700, 400);
  g_shift = 0;
  g_control = 1;
  // The start is the centre and the end a corner: 300 pixels either way from (600, 1000) gives
  // 300, 700, 900, 1300.
  f.Drag(600, 1000, 900, 1300);
  ASSERT_EQ(2u, f.Folders().size());
  UCRect square = f.Area(f.Folders()[0]), centred = f.Area(f.Folders()[1]);
  if (square.Width() != square.Height()) std::swap(square, centred);
  EXPECT_NEAR(square.Width(), square.Height(), 2);
  EXPECT_EQ(100, square.left);
  EXPECT_NEAR(300, centred.left, 2);
  EXPECT_NEAR(700, centred.top, 2);
  EXPECT_NEAR(900, centred.right, 2);
  EXPECT_NEAR(1300, centred.bottom, 2);
}

TEST(FrameTool, ADoubleClickOpensTheTopmostUsableFrameUnderIt) {
  FrameFixture f;
  QVLayer *lower = f.tool.CreateFrame(&f.page.view, UCRect(100, 100, 800, 800));
  QVLayer *upper = f.tool.CreateFrame(&f.page.view, UCRect(100, 100, 800, 800));
  ASSERT_TRUE(lower && upper);
  // Both frames cover the same rectangle, so the lock alone decides which one the double-click may
  // open.
  upper->Lock(1);
  QVLayer *ink = f.page.Layers().GetLayer(0);
  // Starts from a layer that is neither frame, so the later check proves that the double-click
  // itself changed the current layer.
  f.page.page->SetCurrentLayer(ink);
  f.tool.OnDoubleClick(f.At(400, 400));
  ASSERT_EQ(1u, f.tool.opened.size());
  EXPECT_EQ(lower, f.tool.opened[0]) << "the locked one above is passed over";
  EXPECT_EQ(lower, f.page.page->GetCurrentLayer());
  f.tool.OnDoubleClick(f.At(1000, 1400));
  EXPECT_EQ(1u, f.tool.opened.size()) << "no frame there";
}

TEST(FrameTool, SettingsAreCorrected) {
  CFrameToolParam p;
  EXPECT_EQ(0, p.CorrectWrongValue());
  p.m_bitCount = 1;
  p.m_resolution = 2000;
  p.m_nonOptimize = 3;
  // One call corrects all three bad values. Numbers outside their range go to the nearer end, so
  // 2000 becomes 1200 here and 100 becomes 150 below.
  EXPECT_EQ(1, p.CorrectWrongValue());
  EXPECT_EQ(2, p.m_bitCount);
  EXPECT_DOUBLE_EQ(1200, p.m_resolution);
  EXPECT_EQ(1, p.m_nonOptimize);
  p.m_resolution = 100;
  p.CorrectWrongValue();
  EXPECT_DOUBLE_EQ(150, p.m_resolution);
}

}  // namespace frametool_test
