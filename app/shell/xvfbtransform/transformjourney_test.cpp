// Panel frames and a turned square, driven from outside on a virtual X server as a person would: a new
// page made through File, New, New Page; a square drawn with the pen on its main layer; Ctrl+T showing
// the transform frame and its handles at once, a drag just outside its corner turning it by 30 degrees,
// Enter applying it; two panel frames dragged with the frame tool; the page saved and read back with its
// two frame folders and the square turned.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/frames/qvrulerobject.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/programjourney.h"

namespace transformjourney_test {

constexpr double kPi = 3.14159265358979323846;

struct SavedPanels {
  std::vector<UCRect> areas;  // page pixels
  std::vector<int> panels;    // each folder's panel count
  int belowRaster = 0;        // folders with a raster layer one level below
  int pageWidth = 0;          // pixels
  double resolution = 0;
};

SavedPanels ReadPanels(const std::string &path) {
  QvSavedPage saved(path);
  SavedPanels out;
  if (!saved.opened) return out;
  out.resolution = saved.page.GetBaseResolution();
  out.pageWidth = saved.page.GetPageInfo()->GetWidth().GetAsPixel(out.resolution);
  QVLayerArray *layers = saved.page.GetLayerArray();
  for (int i = 0; i < layers->GetCount(); ++i) {
    auto *folder = dynamic_cast<QVFrameFolderLayer *>(layers->GetLayer(i));
    if (!folder) continue;
    out.areas.push_back(folder->LayerToPage(folder->GetFrameArea()));
    out.panels.push_back(folder->GetRulerCount());
    for (int k = 0; k < layers->GetCount(); ++k) {
      QVLayer *l = layers->GetLayer(k);
      if (l->GetLayerType() == QVKIND_RASTER_V3 && l->GetPaletteIndent() == folder->GetPaletteIndent() + 1 &&
          std::abs(k - i) == 1) {
        ++out.belowRaster;
        break;
      }
    }
  }
  return out;
}

// The ink's bounding box on the layer with the most ink, in its pixels.
struct InkBox {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, width = 0, height = 0;
  double resolution = 0;
};

InkBox MainInk(const std::string &path) {
  InkBox box;
  const std::vector<QvSavedLayer> layers = QvSavedLayers(path, true);
  const QvSavedLayer *most = nullptr;
  for (const QvSavedLayer &l : layers)
    if (!most || l.drawn > most->drawn) most = &l;
  if (!most) return box;
  box.width = most->width;
  box.height = most->height;
  box.resolution = most->resolution;
  for (int y = 0; y < most->height; ++y)
    for (int x = 0; x < most->width; ++x)
      if (most->Ink(x, y) > 128) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The page on the screen: the largest white box among points of the frame (the inside of the page's
// frame lines), widened along its middle row and column until the view's grey.
QvBox PageOnScreen(const QImage &shot, const QvXWindow &frame) {
  QvBox inner;
  for (int y = frame.y + 120; y < frame.y + frame.height - 120; y += 40)
    for (int x = frame.x + 60; x < frame.x + frame.width - 60; x += 40) {
      const QvBox b = QvPaperAround(shot, x, y);
      if (b.Width() * b.Height() > inner.Width() * inner.Height()) inner = b;
    }
  if (inner.Width() <= 0) return {};
  const auto grey = [&](int x, int y) {
    const QRgb c = shot.pixel(x, y);
    return std::abs(qRed(c) - qGreen(c)) < 8 && std::abs(qGreen(c) - qBlue(c)) < 8 && qRed(c) < 235;
  };
  const int mx = (inner.left + inner.right) / 2, my = (inner.top + inner.bottom) / 2;
  QvBox page{mx, my, mx, my};
  while (page.left > 0 && !grey(page.left - 1, my)) --page.left;
  while (page.right < shot.width() - 1 && !grey(page.right + 1, my)) ++page.right;
  while (page.top > 0 && !grey(mx, page.top - 1)) --page.top;
  while (page.bottom < shot.height() - 1 && !grey(mx, page.bottom + 1)) ++page.bottom;
  return page;
}

class TransformJourney : public QvProgramJourney {
 protected:
  TransformJourney() : QvProgramJourney("transform") {}
};

TEST_P(TransformJourney, TwoFramesAndASquareTurnedThirtyDegreesAreSavedAndReadBack) {
  const std::string saved = Home().Tmp() + "/turned/turned.qpg";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {}, 40000);
  ASSERT_GT(f.width, 0);

  // File, New, New Page: the New submenu's second item; the dialog's defaults taken with Enter.
  s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu");
  x.Key(XK_Down);
  x.Key(XK_Right);
  QvSettle(x);
  x.Key(XK_Down);
  x.Key(XK_Down);
  x.Key(XK_Return);
  ASSERT_TRUE(x.AwaitByName("New Page")) << "no new page dialog";
  QvSettle(x);
  x.Key(XK_Return);
  QvXWait::Poll([&] { return !x.AwaitByName("New Page", 1); }, 8000);
  QvSettle(x);
  // Window, Zoom Out (after Zoom In): room around the page for the frame's corners.
  s.OpenMenu(f, QvPageScreen::kWindowTitleX, "window_menu");
  for (int i = 0; i < 4; ++i) x.Key(XK_Down);
  x.Key(XK_Return);
  QvSettle(x);
  const QvBox paper = PageOnScreen(s.Shot("new_page"), f);
  ASSERT_GT(paper.Width(), 100) << "no page on the screen";
  ASSERT_GT(paper.Height(), 100) << "no page on the screen";
  const int cx = (paper.left + paper.right) / 2, cy = (paper.top + paper.bottom) / 2;

  // A square with the pen about the page's centre.
  const int half = paper.Width() / 8;
  x.Move(cx, cy);
  x.Key(XK_p);
  const QImage blank = s.Shot("pen");
  DragLine(cx - half, cy - half, cx + half, cy - half);
  DragLine(cx + half, cy - half, cx + half, cy + half);
  DragLine(cx + half, cy + half, cx - half, cy + half);
  DragLine(cx - half, cy + half, cx - half, cy - half);
  const QvBox squareBox{cx - half - 6, cy - half - 6, cx + half + 6, cy + half + 6};
  s.AwaitChange(blank, squareBox, 40);
  EXPECT_GT(QvChanged(blank, s.Shot("square"), squareBox), 4 * half) << "the square did not show";

  // Ctrl+T: the transform frame lies over the whole page, its reference point the page's centre. A drag
  // from just outside the top left corner turns it; the angle is the pointer's about the centre, so the
  // drag may end nearer the centre than it began.
  x.Key(XK_t, {XK_Control_L});
  // The frame shows at once, before any drag: its red reference cross at the page's centre and the
  // handle in the middle of its left side.
  const auto red = [](const QImage &shot, const QvBox &b) {
    int n = 0;
    for (int y = std::max(0, b.top); y < std::min(shot.height(), b.bottom); ++y)
      for (int px = std::max(0, b.left); px < std::min(shot.width(), b.right); ++px) {
        const QRgb c = shot.pixel(px, y);
        n += qRed(c) > 200 && qGreen(c) < 80 && qBlue(c) < 80;
      }
    return n;
  };
  const QvBox centre{cx - 10, cy - 10, cx + 11, cy + 11}, handle{paper.left - 10, cy - 10, paper.left + 11, cy + 11};
  const QImage framed = s.AwaitShot("transform_frame", [&](const QImage &shot) {
    return red(shot, centre) >= 10 && red(shot, handle) >= 10;
  });
  EXPECT_GE(red(framed, centre), 10) << "no reference point before the first drag";
  EXPECT_GE(red(framed, handle), 10) << "no handle before the first drag";
  const double sx = paper.left - 10 - cx, sy = paper.top - 10 - cy;
  const double a = -30 * kPi / 180;
  std::vector<std::pair<int, int>> arc;
  for (int i = 0; i <= 30; ++i) {
    const double t = a * i / 30, r = 1.0 - 0.5 * i / 30;
    arc.emplace_back(cx + static_cast<int>(std::lround(r * (sx * std::cos(t) - sy * std::sin(t)))),
                     cy + static_cast<int>(std::lround(r * (sx * std::sin(t) + sy * std::cos(t)))));
  }
  x.Move(arc[0].first, arc[0].second);
  QvSettle(x);
  s.Shot("rotation_cursor");
  x.Drag(arc, 20);
  const QImage &turned =
      s.AwaitShot("turned", [&](const QImage &shot) { return QvChanged(framed, shot, paper) > 1000; });
  EXPECT_GT(QvChanged(framed, turned, paper), 1000) << "the frame did not turn";
  x.Key(XK_Return);
  // Applied, the frame and its handles are gone: the screen outside the page is the view's grey again.
  const QvBox leftOfPage{paper.left - paper.Width() / 2, paper.top, paper.left - 4, paper.bottom};
  const QImage applied =
      s.AwaitShot("applied", [&](const QImage &shot) { return QvChanged(blank, shot, leftOfPage) < 20; });
  EXPECT_LT(QvChanged(blank, applied, leftOfPage), 20) << "the transform frame stayed after Enter";

  // Two panel frames with the frame tool.
  x.Move(cx, cy);
  x.Key(XK_f);
  QvSettle(x);
  const int w = paper.Width(), h = paper.Height();
  const QvBox first{paper.left + w / 10, paper.top + h / 12, paper.right - w / 10, paper.top + h * 5 / 12};
  const QvBox second{paper.left + w / 10, paper.top + h * 7 / 12, paper.right - w / 10, paper.bottom - h / 12};
  DragLine(first.left, first.top, first.right, first.bottom);
  QvSettle(x);
  DragLine(second.left, second.top, second.right, second.bottom);
  QvSettle(x);
  s.Shot("frames");

  ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved through the save dialog";
  s.QuitProgram(program, f, QvPageScreen::AtQuit::kDeclineStoryUnchecked);

  // Screen pixels to page pixels, from the paper's box and the saved page's size.
  const InkBox ink = MainInk(saved);
  ASSERT_GT(ink.width, 0) << "no layer read back";
  const SavedPanels panels = ReadPanels(saved);
  ASSERT_EQ(panels.areas.size(), 2u) << "frame folders on the saved page";
  const double toPage = static_cast<double>(panels.pageWidth) / paper.Width();
  EXPECT_EQ(panels.panels, (std::vector<int>{1, 1}));
  EXPECT_EQ(panels.belowRaster, 2) << "each frame folder holds its raster layer";
  std::vector<UCRect> areas = panels.areas;
  if (areas[0].top > areas[1].top) std::swap(areas[0], areas[1]);
  const QvBox *drawn[2] = {&first, &second};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(areas[i].left, (drawn[i]->left - paper.left) * toPage, 12 * toPage);
    EXPECT_NEAR(areas[i].top, (drawn[i]->top - paper.top) * toPage, 12 * toPage);
    EXPECT_NEAR(areas[i].right, (drawn[i]->right - paper.left) * toPage, 12 * toPage);
    EXPECT_NEAR(areas[i].bottom, (drawn[i]->bottom - paper.top) * toPage, 12 * toPage);
  }

  // A square of side d turned by t spans d (cos t + sin t) either way: 1.366 d at 30 degrees.
  ASSERT_GE(ink.right, ink.left) << "no ink on the main layer";
  const double side = 2 * half * toPage * ink.resolution / panels.resolution;
  const double spanX = ink.right - ink.left, spanY = ink.bottom - ink.top;
  EXPECT_NEAR(spanX / side, std::cos(kPi / 6) + std::sin(kPi / 6), 0.08);
  EXPECT_NEAR(spanY / side, std::cos(kPi / 6) + std::sin(kPi / 6), 0.08);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, TransformJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace transformjourney_test
