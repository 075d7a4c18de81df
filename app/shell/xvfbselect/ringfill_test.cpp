// The shape, bucket and selection tools in the running program, driven from outside as a person would on
// a virtual X server, without a window manager and under openbox: a new page made through File, New, New
// Page; a ring drawn with the ellipse tool (chosen by its key) and filled inside with the bucket; a
// rectangle selected over the ring's right half and cleared through Edit, Clear; the page saved. The saved
// layer holds the ring and its fill outside the rectangle only. Each step's screen is saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace {

class RingFill : public QvProgramJourney {
 protected:
  RingFill() : QvProgramJourney("ringfill") {}

  // File, New, New Page and OK; false, with the failure recorded, when the dialog never showed.
  bool NewPage(const QvXWindow &frame) {
    QvXInput &x = X();
    Screen().OpenMenu(frame, QvPageScreen::kFileTitleX, "file_menu");
    x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    x.Key(XK_Down);
    x.Key(XK_Down);
    x.Key(XK_Return);
    if (!x.AwaitByName("New Page")) {
      ADD_FAILURE() << "no new page dialog";
      return false;
    }
    QvSettle(x);
    Screen().Shot("new_page_dialog");
    x.Key(XK_Return);
    QvXWait::Poll([&] { return !x.AwaitByName("New Page", 1); }, 8000);
    QvSettle(x);
    Screen().Shot("new_page");
    return true;
  }

  // The widest white run across the middle of the frame: the new page's frame area, inside its border.
  QvBox FindFrameArea(const QvXWindow &frame) {
    const QImage &shot = Screen().Shot("page");
    const int y = frame.y + frame.height / 2;
    int best = 0, bestX = 0;
    for (int x = frame.x; x < frame.x + frame.width && x < shot.width();) {
      int end = x;
      while (end < shot.width() && QvWhite(shot.pixel(end, y))) ++end;
      if (end - x > best) {
        best = end - x;
        bestX = (x + end) / 2;
      }
      x = end + 1;
    }
    return best ? QvPaperAround(shot, bestX, y) : QvBox{};
  }

  // The whole page about a point on it: up to the desk's grey on each side.
  static QvBox PageAround(const QImage &shot, int x, int y) {
    const auto desk = [&](int px, int py) {
      const QRgb c = shot.pixel(px, py);
      return qRed(c) == 200 && qGreen(c) == 200 && qBlue(c) == 200;
    };
    QvBox b{x, y, x, y};
    while (b.left > 0 && !desk(b.left - 1, y)) --b.left;
    while (b.right < shot.width() - 1 && !desk(b.right + 1, y)) ++b.right;
    while (b.top > 0 && !desk(x, b.top - 1)) --b.top;
    while (b.bottom < shot.height() - 1 && !desk(x, b.bottom + 1)) ++b.bottom;
    return b;
  }

  static std::vector<std::pair<int, int>> Line(int x0, int y0, int x1, int y1, int steps) {
    std::vector<std::pair<int, int>> points;
    for (int i = 0; i <= steps; ++i) points.emplace_back(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
    return points;
  }
};

TEST_P(RingFill, ARingFilledWithTheBucketAndPartlyClearedIsSavedSo) {
  const std::string saved = Home().Tmp() + "/ring/ring.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvBox paper, page;
  int cx = 0, cy = 0;
  const int r = 90;
  {
    QvProgram program;
    const QvXWindow f = StartProgram(program, {}, 40000);
    ASSERT_GT(f.width, 0);
    ASSERT_TRUE(NewPage(f));
    paper = FindFrameArea(f);
    ASSERT_GT(paper.Width(), 2 * r + 40);
    ASSERT_GT(paper.Height(), 2 * r + 40);
    cx = (paper.left + paper.right) / 2;
    cy = (paper.top + paper.bottom) / 2;
    page = PageAround(s.Last(), cx, cy);
    const QvBox ring{cx - r - 10, cy - r - 10, cx + r + 10, cy + r + 10};

    // The bucket by its key, then the fifth shape tool after it: line, curve, polyline, rectangle, ellipse.
    x.Move(cx, cy);
    x.Key(XK_g);
    // Each press taken before the next: presses sent within one moment read as a held key's repeats.
    for (int i = 0; i < 5; ++i) {
      x.Key(XK_u);
      QvSettle(x);
    }
    const QImage blank = s.Shot("ellipse_tool");
    x.Drag(Line(cx - r, cy - r, cx + r, cy + r, 20), 20);
    const bool drawn = s.AwaitChange(blank, ring, 200);
    s.Shot("ring");
    ASSERT_TRUE(drawn) << "the ring did not show";
    EXPECT_LT(QvBlack(s.Last(), QvBox{cx - 10, cy - 10, cx + 10, cy + 10}), 5) << "the ring is not filled";

    // The bucket inside the ring.
    x.Key(XK_g);
    QvSettle(x);
    const QImage ringOnly = s.Shot("bucket_tool");
    x.Click(cx, cy);
    const bool filled = s.AwaitChange(ringOnly, QvBox{cx - 20, cy - 20, cx + 20, cy + 20}, 300);
    s.Shot("filled");
    ASSERT_TRUE(filled) << "the bucket did not fill the ring";

    // The rectangle selection over the ring's right half, cleared through Edit, Clear (the ninth item).
    x.Key(XK_m);
    QvSettle(x);
    x.Drag(Line(cx + 20, cy - r - 20, cx + r + 20, cy + r + 20, 12), 20);
    QvSettle(x);
    s.Shot("selected");
    const QImage before = s.Last();
    s.OpenMenu(f, QvPageScreen::kEditTitleX, "edit_menu");
    for (int i = 0; i < 9; ++i) x.Key(XK_Down);
    QvSettle(x);
    s.Shot("edit_clear");
    x.Key(XK_Return);
    const bool cleared = s.AwaitChange(before, QvBox{cx + 30, cy - 20, cx + 60, cy + 20}, 300);
    s.Shot("cleared");
    EXPECT_TRUE(cleared) << "Edit, Clear left the selection's ink";

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
    s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);
  }

  // The saved layers, read back: the page on the screen maps onto their pixels. The layer that took the
  // ink holds one value on the ring and its fill and the paper's elsewhere, the cleared part included.
  QvSavedPage back(saved);
  ASSERT_TRUE(back.opened) << "the saved page does not open";
  QVLayerArray *layers = back.page.GetLayerArray();
  // The page's width on the screen gives the scale; its top may lie above the view, so rows are counted
  // from the ring's middle row, found on the layer.
  int middleRow = -1;
  const auto pixel = [&](QVLayer *layer, int x, int y) -> int64_t {
    UCVOffscreen *image = layer->GetOffscreenImage();
    if (x < 0 || y < 0 || x >= image->GetWidth() || y >= image->GetHeight()) return -2;
    UCVOffscreenAutoLock lock(image, 0);
    int count = 0;
    const unsigned char *p = image->GetSpan(x, y, count);
    uint32_t clear = 0;
    image->GetClearColor(&clear);
    if (!p) return clear;
    const int bits = image->GetBitCount();
    if (bits >= 8) {
      int64_t v = 0;
      for (int i = 0; i < bits / 8; ++i) v = v << 8 | p[i];
      return v;
    }
    return (p[0] >> (8 - bits - (x * bits) % 8)) & ((1 << bits) - 1);
  };
  const auto column = [&](QVLayer *layer, int sx) {
    return (sx - page.left) * layer->GetOffscreenImage()->GetWidth() / std::max(1, page.Width());
  };
  const auto value = [&](QVLayer *layer, int sx, int sy) -> int64_t {
    const double k = double(layer->GetOffscreenImage()->GetWidth()) / std::max(1, page.Width());
    return pixel(layer, column(layer, sx), middleRow + static_cast<int>((sy - cy) * k));
  };
  QVLayer *ink = nullptr;
  for (int i = 0; i < layers->GetCount() && !ink; ++i) {
    QVLayer *l = layers->GetLayer(i);
    if (l->DecodeStoredImage() != 0 || !l->GetOffscreenImage() || l->GetOffscreenImage()->GetWidth() <= 0) continue;
    // The column a quarter of the ring left of its centre crosses the fill: the run that differs from the
    // paper at the column's top is the ring's height there, centred on its middle row.
    const int x = column(l, cx - r / 4), h = l->GetOffscreenImage()->GetHeight();
    const int64_t paperAt = pixel(l, x, 0);
    int top = -1, bottom = -1;
    for (int y = 0; y < h; ++y)
      if (pixel(l, x, y) != paperAt) {
        if (top < 0) top = y;
        bottom = y;
      }
    if (top >= 0 && bottom - top > 20) {
      middleRow = (top + bottom) / 2;
      ink = l;
    }
  }
  ASSERT_TRUE(ink) << "no saved layer holds the fill";
  const int64_t inked = value(ink, cx - r / 2, cy), paperValue = value(ink, cx - r - 40, cy);
  bool ringLeft = false;
  for (int d = -4; d <= 4 && !ringLeft; ++d) ringLeft = value(ink, cx - r + d, cy) == inked;
  std::string row;
  for (int d = -20; d <= 20; ++d) row += value(ink, cx - r + d, cy) == inked ? '#' : '.';
  EXPECT_TRUE(ringLeft) << "the ring left of the rectangle, along its middle row: " << row;
  EXPECT_EQ(value(ink, cx - r / 4, cy - r / 2), inked) << "the fill left of the rectangle";
  EXPECT_EQ(value(ink, cx + r / 2, cy), paperValue) << "the fill inside the rectangle is cleared";
  for (int d = -4; d <= 4; ++d) EXPECT_EQ(value(ink, cx + r + d, cy), paperValue) << "the ring inside the rectangle";
  EXPECT_EQ(value(ink, cx, cy - r - 40), paperValue) << "above the ring";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, RingFill, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox), QvJourneyName);

}  // namespace
