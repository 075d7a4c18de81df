// A panel's own layers driven from outside on a virtual X server, without a window manager and under
// openbox. A stroke on a panel's own layer: a page whose open frame folder holds one panel and, current,
// the raster layer inside it; the pen dragged from inside the panel out across its right side. While the
// button is down and after the release, with that layer still current, the page outside the panel stays
// paper along the stroke, and the stroke shows inside the panel. And a panel's right border dragged
// outward with the object selection tool, far past the folder's frame area: the border's line and the
// ink of the panel's layer up to it show on screen, in the page saved and opened again, in the TIFF
// export and in the sheet a print server's queue prints.
#include <gtest/gtest.h>

#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/testsupport/qvtestpanel.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"
#include "app/shell/testsupport/renderedpage.h"
#include "app/shell/xvfbprintqueue/privatecups.h"

namespace panelclip_test {

// A page in pixels at 600 dpi with a frame folder of one rectangular panel over a raster layer.
struct PanelPage {
  int width, height;
  UCRect panel;
  int line;                   // the panel's line width
  int inkBits;                // the raster layer's depth
  std::vector<UCRect> ink;    // drawn into the raster layer
  int open;                   // the folder open in the layer list
  bool folderCurrent;         // else the raster layer is current
  double frameSpaceMm = -1;   // the folder's own when negative
};

bool WritePanelPage(const std::string &path, const PanelPage &p) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  page.ShowProgress(0);
  qvTestGeometry(page, p.width, p.height);
  QVLayer *ink = qvAddLayer(page, QVKIND_RASTER_V3, p.inkBits, "panel ink", 1);
  auto *folder = dynamic_cast<QVFrameFolderLayer *>(qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, "panel"));
  if (!ink || !folder || !ink->GetOffscreenImage()) return false;
  if (!p.ink.empty()) {
    UCVOffscreenAutoLock lock(ink->GetOffscreenImage(), 1);
    for (const UCRect &r : p.ink) ink->GetOffscreenImage()->RectFill(r, 0, 0xFF000000);
  }
  // Panel geometry is in 1/9600 inch: 16 units a pixel.
  const double u = 16;
  const UCRect &b = p.panel;
  folder->AddRulerObject2(qvPanel({UCPointD(b.left * u, b.top * u), UCPointD(b.right * u, b.top * u),
                                   UCPointD(b.right * u, b.bottom * u), UCPointD(b.left * u, b.bottom * u)},
                                  1, p.line * u));
  if (p.frameSpaceMm >= 0) folder->SetFrameSpace(UCLength(p.frameSpaceMm, 2, 600));
  folder->RefreshRulerImage();
  folder->CalcFrameArea();
  folder->SetOpen(p.open);
  page.GetLayerArray()->RefreshLowerStatus();
  folder->RefreshPreview(1);
  page.GetLayerArray()->SetCurrentLayer(p.folderCurrent ? static_cast<QVLayer *>(folder) : ink, 1, 1);
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file);
}

// The page of the stroke, (200, 200) to (700, 900) its panel.
constexpr int kPageWidth = 1200, kPageHeight = 1600;
constexpr int kLeft = 200, kTop = 200, kRight = 700, kBottom = 900;

class PanelClip : public QvProgramJourney {
 protected:
  PanelClip() : QvProgramJourney("panelclip") {}
};

TEST_P(PanelClip, AStrokeOnThePanelsLayerStaysInThePanelWhileThatLayerIsCurrent) {
  const std::string start = Home().Tmp() + "/panel.qpg";
  ASSERT_TRUE(WritePanelPage(start, PanelPage{kPageWidth, kPageHeight, UCRect(kLeft, kTop, kRight, kBottom), 4, 8, {},
                                              1, false}));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  QvProgram program;
  QvXWindow f;
  const QvBox paper = StartOnPaper(program, f, {start});
  ASSERT_GT(paper.Width(), 0);
  // Page pixels to the screen: the page's top left is in sight, its foot may lie below the window.
  auto sx = [&](int px) { return paper.left + px * paper.Width() / kPageWidth; };
  auto sy = [&](int py) { return paper.top + py * paper.Width() / kPageWidth; };
  const int row = sy(500);
  const Window options = x.AwaitByName("options");
  ASSERT_TRUE(options) << "no tool option palette";
  ASSERT_TRUE(ChooseTool(options, "p", "Pen ", sx(450), sy(1200))) << x.Name(options);
  const QImage before = s.Shot("pen");

  // Dark pixels on the stroke's rows across the screen columns.
  auto inked = [&](const QImage &shot, int from, int to) {
    int n = 0;
    for (int y = row - 3; y <= row + 3; ++y)
      for (int cx = from; cx <= to; ++cx) n += qGray(shot.pixel(cx, y)) < 128;
    return n;
  };
  // Inside the panel clear of its border, and right of it to near the paper's edge.
  const int inFrom = sx(kLeft + 60), inTo = sx(kRight - 60);
  const QvBox outside{sx(kRight + 40), row - 3, sx(1080), row + 3};
  ASSERT_LT(sx(1100), paper.right) << "the stroke's end lies off the paper";

  std::vector<std::pair<int, int>> points;
  for (int i = 0; i <= 30; ++i) points.emplace_back(sx(300) + (sx(1100) - sx(300)) * i / 30, row);
  x.Move(points.front().first, points.front().second);
  x.Button(1, true);
  for (const auto &p : points) {
    x.Move(p.first, p.second);
    QvXInput::Pause(15);
  }
  // Held down at the stroke's end: the stroke in progress shows inside only.
  const QImage &drawing = s.AwaitShot("drawing", [&](const QImage &shot) { return inked(shot, inFrom, inTo) > 50; });
  EXPECT_GT(inked(drawing, inFrom, inTo), 50) << "the stroke in progress does not show in the panel";
  EXPECT_EQ(QvChanged(before, drawing, outside), 0) << "the stroke in progress spills past the panel";
  x.Button(1, false);
  s.Settle();
  const QImage &drawn = s.AwaitShot("drawn", [&](const QImage &shot) { return inked(shot, inFrom, inTo) > 50; });
  EXPECT_GT(inked(drawn, inFrom, inTo), 50) << "the stroke does not show in the panel";
  EXPECT_EQ(QvChanged(before, drawn, outside), 0) << "the stroke spills past the panel";
  QuitProgram(program, f);
}

// An A4 page whose closed frame folder, current, holds the panel (600, 600) to (2400, 3600) with a 1 mm
// frame space over a bar of ink right across the page; its right border goes to 3800.
constexpr int kA4Width = 4960, kA4Height = 7016;
const UCRect kPanel(600, 600, 2400, 3600);
const UCRect kBar(300, 1900, 4600, 2300);
constexpr int kLine = 40, kMovedRight = 3800;

// Where a page's ink shows, page pixels at 600 dpi read through the function: the bar up to the moved
// border, the border's line below the bar, and paper on the bar past the border. Empty when all holds.
std::string MovedBorderFaults(const std::function<bool(int, int)> &inked) {
  std::string faults;
  int bar = 0, barAll = 0, past = 0, line = 0;
  for (int y = kBar.top + 40; y < kBar.bottom - 40; y += 8) {
    for (int x = kPanel.right + 200; x < kMovedRight - 200; x += 8, ++barAll) bar += inked(x, y);
    for (int x = kMovedRight + 150; x < kBar.right - 100; x += 8) past += inked(x, y);
  }
  // A column of the border's line, clear of the bar.
  for (int y = kBar.bottom + 300; y < kPanel.bottom - 300; y += 50) {
    bool any = false;
    for (int x = kMovedRight - kLine; x <= kMovedRight + kLine && !any; x += 2) any = inked(x, y);
    line += any ? 0 : 1;
  }
  if (bar < barAll * 9 / 10)
    faults += " the ink past the old side is cut (" + std::to_string(bar) + " of " + std::to_string(barAll) + ");";
  if (line) faults += " the moved border's line is missing on " + std::to_string(line) + " rows;";
  if (past) faults += " ink shows outside the panel (" + std::to_string(past) + ");";
  return faults;
}

class PanelBorder : public QvPrintJourney {
 protected:
  PanelBorder() : QvPrintJourney("panelborder") {}
};

TEST_P(PanelBorder, ABorderDraggedOutwardKeepsItsLineAndInkInEveryOutput) {
  PrivateCups cups;
  const std::string missing = cups.Start();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string start = Home().Tmp() + "/panel.qpg", saved = Home().Tmp() + "/moved/moved.qpg";
  ASSERT_TRUE(WritePanelPage(start, PanelPage{kA4Width, kA4Height, kPanel, kLine, 1, {kBar}, 0, true, 1}));
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  std::string exported;
  {
    // The started program knows only the test's server and its one queue.
    setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
    unsetenv("QV_PRINT_SINK");
    QvProgram program;
    QvXWindow f;
    const QvBox paper = StartOnPaper(program, f, {start});
    unsetenv("CUPS_SERVER");
    ASSERT_GT(paper.Width(), 0);
    // Page pixels to the screen: the page's top left is in sight, its foot may lie below the window.
    auto sx = [&](int px) { return paper.left + px * paper.Width() / kA4Width; };
    auto sy = [&](int py) { return paper.top + py * paper.Width() / kA4Width; };
    // Black, not the blue of the panel outline the view draws over the current folder.
    const auto onScreen = [&](const QImage &shot) {
      return [&shot, &sx, &sy](int px, int py) {
        const QRgb c = shot.pixel(sx(px), sy(py));
        return std::max({qRed(c), qGreen(c), qBlue(c)}) < 100;
      };
    };
    ASSERT_LT(sy(kPanel.bottom), paper.bottom) << "the panel's foot lies off the screen";
    QvSettle(x);
    const QImage opened = s.Shot("opened");
    EXPECT_FALSE(MovedBorderFaults(onScreen(opened)).empty()) << "the page shows the moved border before the move";

    // O picks the object selection tool; a rectangle from the paper above the panel round its right
    // side chooses that side's corners, and the top one dragged right takes the side along.
    x.Move(sx(3000), sy(300));
    x.Key(XK_o);
    QvSettle(x);
    DragLine(sx(kPanel.right - 200), sy(kPanel.top - 200), sx(kPanel.right + 200), sy(kPanel.bottom + 200));
    const QImage chosen = s.Shot("side_chosen");
    DragLine(sx(kPanel.right), sy(kPanel.top), sx(kMovedRight), sy(kPanel.top), 25);
    const QImage &moved =
        s.AwaitShot("moved", [&](const QImage &shot) { return MovedBorderFaults(onScreen(shot)).empty(); });
    EXPECT_EQ(MovedBorderFaults(onScreen(moved)), "") << "on screen";
    EXPECT_GT(QvChanged(chosen, moved, QvBox{sx(kPanel.right + 100), sy(kBar.top), sx(kMovedRight), sy(kBar.bottom)}), 0);

    ASSERT_TRUE(s.SaveAs(saved)) << "the page was not saved";
    exported = s.ExportImage(f, Home().Tmp() + "/exported");
    EXPECT_FALSE(exported.empty()) << "File, Export wrote no image";
    PrintFromFileMenu(f, "1", 120000);
    QuitProgram(program, f);
  }
  const std::string name = "panelborder_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));

  const QvReopenedPage reopened = QvRenderedPage(saved);
  ASSERT_EQ(reopened.render.width, kA4Width) << "the saved page does not open";
  QvSaveInk(reopened.render, name + "_reopened.png");
  EXPECT_EQ(MovedBorderFaults([&](int px, int py) { return reopened.render.Ink(px, py) > 128; }), "")
      << "in the page opened again";

  if (!exported.empty()) {
    const QvSavedLayer image = QvExportedImage(exported);
    ASSERT_EQ(image.width, kA4Width) << exported;
    QvSaveInk(image, name + "_export.png");
    EXPECT_EQ(MovedBorderFaults([&](int px, int py) { return image.Ink(px, py) > 128; }), "") << "in the TIFF export";
  }

  ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
  const std::vector<std::string> written = cups.Written();
  ASSERT_EQ(written.size(), 1u) << "PDF files the queue wrote";
  // The sheet at 300 dpi: the A4 page at half its pixels.
  const std::string png = Home().Tmp() + "/drawn.png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=pnggray -sOutputFile=" + png + " " +
                              written[0] + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << written[0];
  QImageReader::setAllocationLimit(0);
  const QImage sheet = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(sheet.isNull()) << command;
  sheet.save(QString::fromStdString(name + "_printed.png"));
  ASSERT_GE(sheet.width(), kA4Width / 2 - 2);
  ASSERT_GE(sheet.height(), kA4Height / 2 - 2);
  EXPECT_EQ(MovedBorderFaults([&](int px, int py) { return qGray(sheet.pixel(px / 2, py / 2)) < 128; }), "")
      << "in the print";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelBorder, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelClip, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelclip_test
