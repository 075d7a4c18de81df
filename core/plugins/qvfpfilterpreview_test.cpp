#include "core/plugins/qvfpfilterpreview.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/plugins/testsupport/qvfpfakehost.h"
#include "core/plugins/testsupport/qvmemorydc.h"
#include "platform/win/windows.h"

namespace {

using namespace qvfptest;

// A filtering with a position, kept in millimetres.
class Marked : public QVFPFiltering {
 public:
  Marked() : QVFPFiltering(75) {}
  void DoFilterNoMask(QVFPBlockImage &) override {}
  void DoFilterHaveMask(QVFPBlockImage &, QVFPBlockImage &) override {}
  int IsPosition() override { return 1; }
  void SetCenter(int32_t x, int32_t y) override { cx = x, cy = y; }
  void GetCenter(int32_t &x, int32_t &y) override { x = cx, y = cy; }
  int32_t cx = 0, cy = 0;
};

class Pane : public QVFPFilterPreview {
 public:
  using QVFPFilterPreview::QVFPFilterPreview;
  using QVFPFilterPreview::GetButtonDown;
  using QVFPFilterPreview::GetButtonDrag;
  using QVFPFilterPreview::GetPreviewImage;
  void Redraw() override { ++redraws; }
  void CaptureChanged() override { ++captures; }
  int redraws = 0, captures = 0;
};

struct PreviewTest : ::testing::Test {
  qvfptest::Host host;
  QVFPFilterRecord current{host.record};
  Process process;
  QVFPOffscreen image;
  void SetUp() override { MakeLayer(300.0, 2); }
  void MakeLayer(double resolution, int32_t scale) {
    image.CreateOffscreen(600 / scale, 600 / scale, 8, resolution);
    host.layer = {&image, scale};
  }
};

TEST_F(PreviewTest, MarginsGroundAndScrollClamps) {
  Marked filtering;
  Pane pane(filtering);
  pane.SetFrameSize(200, 100);
  EXPECT_EQ(pane.GetMarginX(), 150);
  EXPECT_EQ(pane.GetMarginY(), 75);
  EXPECT_EQ(pane.GetGroundWidth(), 600 + 300);
  EXPECT_EQ(pane.GetGroundHeight(), 600 + 150);
  pane.SetScroll(-10, -10);
  EXPECT_EQ(pane.GetScrollX(), 0);
  EXPECT_EQ(pane.GetScrollY(), 0);
  pane.SetScroll(5000, 5000);
  EXPECT_EQ(pane.GetScrollX(), 900 - 200);
  EXPECT_EQ(pane.GetScrollY(), 750 - 100);
  // The filter area (the whole page) centred: its centre (300, 300) at the frame's centre.
  pane.ShowPreview();
  EXPECT_EQ(pane.GetScrollX(), 150 + 300 - 100);
  EXPECT_EQ(pane.GetScrollY(), 75 + 300 - 50);
  // Zooming about the frame's centre keeps the page pixel there.
  pane.SetScale(200);
  EXPECT_EQ(pane.GetGroundWidth(), 1200 + 300);
  EXPECT_EQ(pane.GetScrollX(), 150 + 600 - 100);
  EXPECT_EQ(pane.GetScrollY(), 75 + 600 - 50);
}

TEST_F(PreviewTest, ButtonsAndDrags) {
  Marked filtering;
  Pane pane(filtering);
  pane.SetFrameSize(200, 100);
  struct Step {
    int32_t event, result, buttons, drag, captures;
  };
  const Step steps[] = {
      {1, 12, 0, 0, 0},  // up without down
      {3, 12, 0, 0, 0},
      {0, 6, 1, 4, 1},   // left drag starts
      {4, 7, 1, 4, 1},
      {0, 12, 1, 4, 1},  // left again
      {2, 2, 3, 4, 1},   // right joins, the left drag stays
      {1, 1, 2, 4, 1},   // left up: the drag goes on
      {5, 7, 2, 4, 1},
      {3, 8, 0, 0, 2},   // right up ends the left drag
      {2, 9, 2, 8, 3},   // right drag
      {4, 10, 2, 8, 3},
      {0, 0, 3, 8, 3},
      {3, 3, 1, 8, 3},
      {1, 11, 0, 0, 4},
      {4, 4, 0, 0, 4},   // a move without a drag
      {6, 12, 0, 0, 4},  // no such event
  };
  for (const Step &s : steps) {
    EXPECT_EQ(pane.MouseAction(10, 10, s.event), s.result) << s.event;
    EXPECT_EQ(pane.GetButtonDown(), s.buttons) << s.event;
    EXPECT_EQ(pane.GetButtonDrag(), s.drag) << s.event;
    EXPECT_EQ(pane.captures, s.captures) << s.event;
  }
}

TEST_F(PreviewTest, HandScrollsPositionToolMovesTheMark) {
  Marked filtering;
  Pane pane(filtering);
  pane.SetFrameSize(200, 100);
  pane.SetScroll(300, 300);
  EXPECT_EQ(pane.GetToolNumber(), QVFP_TOOL_HAND);
  pane.MouseAction(50, 50, QVFP_MOUSE_LEFT_DOWN);
  EXPECT_EQ(pane.SetToolNumber(QVFP_TOOL_POSITION), 0);  // not during a drag
  EXPECT_FALSE(pane.IsSetToolNumber());
  EXPECT_EQ(pane.MouseAction(70, 55, QVFP_MOUSE_MOVE), QVFP_DRAG_LEFT_MOVE);
  EXPECT_EQ(pane.GetScrollX(), 280);
  EXPECT_EQ(pane.GetScrollY(), 295);
  pane.MouseAction(70, 55, QVFP_MOUSE_LEFT_UP);
  EXPECT_EQ(pane.GetToolNumber(), QVFP_TOOL_HAND);

  const int redraws = pane.redraws;
  EXPECT_EQ(pane.SetToolNumber(QVFP_TOOL_POSITION), 1);
  EXPECT_EQ(pane.SetToolNumber(QVFP_TOOL_POSITION), 0);
  EXPECT_EQ(pane.redraws, redraws + 1);
  // Frame (10, 20) shows page pixel (scroll - margin + f): (280 - 150 + 10, 295 - 75 + 20).
  pane.MouseAction(10, 20, QVFP_MOUSE_LEFT_DOWN);
  POINT p{};
  filtering.GetPosition(p);
  EXPECT_NEAR(p.x, 140, 1);
  EXPECT_NEAR(p.y, 240, 1);
  EXPECT_EQ(pane.GetScrollX(), 280);  // the position tool does not scroll
  pane.MouseAction(10, 20, QVFP_MOUSE_LEFT_UP);
  filtering.FixFiltering();
}

TEST_F(PreviewTest, ThePreviewImageFollowsScaleAndResolution) {
  struct Case {
    double layerDpi;
    int32_t pageScale;  // page pixels per layer pixel
    double scale;
    int32_t width;      // of the rendered preview
  };
  const Case cases[] = {
      {600, 1, 100, 600},  // at its own resolution
      {600, 1, 50, 150},   // at 150 dpi
      {300, 2, 100, 300},
      {150, 4, 100, 150},  // not above 150: the 150-dpi image
      {1200, 1, 100, 300}, // at most 600 dpi
  };
  for (const Case &c : cases) {
    MakeLayer(c.layerDpi, c.pageScale);
    Marked filtering;
    Pane pane(filtering);
    pane.SetFrameSize(200, 100);
    pane.SetScale(c.scale);
    EXPECT_EQ(pane.GetPreviewImage().GetWidth(), c.width)
        << c.layerDpi << " " << c.scale;
    filtering.FixFiltering();
  }
  MakeLayer(300, 2);
  Marked filtering;
  Pane pane(filtering);
  pane.SetPageRender(1);
  EXPECT_EQ(pane.redraws, 1);
  EXPECT_EQ(pane.GetPreviewImage().GetWidth(), 150);  // the 600-pixel page at 150 dpi
  g_renders = 0;
  pane.GetPreviewImage();
  EXPECT_EQ(g_renders, 0);  // kept
  filtering.ChangeParam();  // a restart drops the images and redraws
  EXPECT_EQ(pane.redraws, 2);
  pane.GetPreviewImage();
  EXPECT_EQ(g_renders, 1);
  filtering.FixFiltering();
}

TEST_F(PreviewTest, DrawPaintsMarginsFrameLineImageAndMark) {
  Marked filtering;
  Pane pane(filtering);
  pane.SetFrameSize(200, 100);
  pane.SetScroll(130, 65);  // the image area from frame (20, 10)
  qvfptest::MemoryDC dc(210, 110);
  // Only the left half of the frame, which lies at (5, 5).
  pane.Draw(dc.dc(), 5, 5, RECT{0, 0, 105, 110});
  EXPECT_EQ(dc.At(2, 50), 0xFF0000u);     // outside the frame
  EXPECT_EQ(dc.At(10, 50), 0xCECBCEu);    // a margin strip
  EXPECT_EQ(dc.At(24, 50), 0x7371EFu);    // the frame line, one pixel outside the image
  EXPECT_EQ(dc.At(60, 50), 0x404040u);    // the layer's rendering
  EXPECT_EQ(dc.At(150, 50), 0xFF0000u);   // past the rectangle: untouched
  EXPECT_EQ(dc.At(60, 12), 0xCECBCEu);    // above the image

  // The position mark, with the position tool: a red cross at the position.
  ASSERT_EQ(pane.SetToolNumber(QVFP_TOOL_POSITION), 1);
  filtering.SetPosition(POINT{20, 30});  // page pixel (20, 30): frame (40, 40)
  pane.Draw(dc.dc(), 5, 5, RECT{0, 0, 210, 110});
  EXPECT_EQ(dc.At(45, 45), 0xFF0000u);
  EXPECT_EQ(dc.At(150, 50), 0x404040u);
  filtering.FixFiltering();
}

}  // namespace
