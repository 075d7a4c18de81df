// A panel of a story page printed from the panel's own window on a PDF queue, driven from outside: the
// story's page opened from the story view, the frame tool chosen by its key and Enter opening the current
// panel in a window of its own, File, Print there; then the page's own window, File, Print. Ghostscript
// draws the queue's PDFs: the panel's sheet holds the panel's ink and tone, not its outline alone, and the
// page's sheet the whole page with the panel where the panel's sheet had it.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/documents/qvstorydocument.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"
#include "app/shell/testsupport/panelwindow.h"
#include "app/shell/testsupport/storypage.h"
#include "app/shell/xvfbprintqueue/privatecups.h"

namespace panelprint_test {

namespace {

constexpr int kQueueDpi = 300;
constexpr int kPageWidth = 1800, kPageHeight = 2550;

bool Ink(const QImage &sheet, int x, int y) { return qGray(sheet.pixel(x, y)) < 128; }

// The box around every ink pixel of the sheet; empty without ink.
QvBox InkBounds(const QImage &sheet) {
  QvBox b{sheet.width(), sheet.height(), -1, -1};
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (Ink(sheet, x, y)) b = QvBox{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x), std::max(b.bottom, y)};
  return b.right < 0 ? QvBox{} : b;
}

long InkIn(const QImage &sheet, const QvBox &box) {
  long n = 0;
  for (int y = std::max(0, box.top); y <= box.bottom && y < sheet.height(); ++y)
    for (int x = std::max(0, box.left); x <= box.right && x < sheet.width(); ++x) n += Ink(sheet, x, y);
  return n;
}

class PanelPrintJourney : public QvPanelWindowJourney<QvPrintJourney> {
 protected:
  PanelPrintJourney() : QvPanelWindowJourney("panelprint") {}
};

}  // namespace

TEST_P(PanelPrintJourney, APanelsOwnWindowPrintsThePanelsInkAndToneAndThePagesNextPrintTheWholePage) {
  PrivateCups cups;
  if (!QvStartPrivateCups(cups, kQueueDpi)) return;
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  const QvStoryPageLayout layout = QvStoryLayout(kPageWidth, kPageHeight);
  ASSERT_TRUE(QvWriteStory(storyPath, 1, layout, [](QvStoryPageLayers &l) -> QVLayer * { return l.folders[1]; }));
  {
    // The story shows its folio.
    QVTestMain core;
    QVStoryDocument story;
    UCFilePath file(storyPath.c_str());
    ASSERT_TRUE(story.OnOpenDocument(file));
    story.SetViewNombre(1);
    ASSERT_TRUE(story.OnSaveDocument(nullptr));
  }
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartOnPrintServer(program, cups.Socket(), {storyPath});
    ASSERT_GT(f.width, 0);
    const QvBox paper = OpenFirstStoryPage(f, kPageWidth, kPageHeight);
    ASSERT_GT(paper.Width(), 0) << "the page did not open";
    const QvPaperMap at(paper, kPageWidth);
    // The second panel, with its tone, above the tone's dots.
    const UCRect &second = layout.panels[1];
    const auto [px, py] = at(second.left + (second.right - second.left) / 4, second.top + 60);
    ASSERT_TRUE(OpenCurrentPanel(f, px, py)) << "the panel's own window did not open";
    ASSERT_TRUE(PrintFromFileMenu(f, "1", 120000));
    ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
    // The page's own window, its caption clicked above the panel's, prints the page.
    X().Click(f.x + 300, f.y + 80);
    s.Settle();
    s.Shot("page_window");
    ASSERT_TRUE(PrintFromFileMenu(f, "1", 120000));
    s.QuitProgram(program, f);
  }
  ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
  std::vector<std::string> written = cups.Written();
  // In the order of their jobs.
  std::sort(written.begin(), written.end());
  ASSERT_EQ(written.size(), 2u) << "PDF files the queue wrote";
  const std::string name = "panelprint_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  QImageReader::setAllocationLimit(0);
  std::vector<QImage> sheets;
  for (size_t i = 0; i < written.size(); ++i) {
    const std::string png = Home().Tmp() + "/drawn" + std::to_string(i) + ".png";
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + std::to_string(kQueueDpi) +
                                " -sDEVICE=pnggray -sOutputFile=" + png + " " + written[i] + " 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << written[i];
    const QImage drawn = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
    ASSERT_FALSE(drawn.isNull()) << command;
    drawn.save(QString::fromStdString(name + "_drawn" + std::to_string(i) + ".png"));
    sheets.push_back(drawn);
  }
  // The panel's sheet: the panel's outline bounds its ink, and the ink inside it is the panel's.
  const QvBox outline = InkBounds(sheets[0]);
  ASSERT_GT(outline.Width(), 100) << "the panel's sheet is empty";
  const QvBox inside{outline.left + 12, outline.top + 12, outline.right - 12, outline.bottom - 12};
  EXPECT_GT(InkIn(sheets[0], inside), 2000) << "the panel printed without its ink";
  // The page's next print is the whole page, the panel where the panel's sheet had it.
  const QvBox page = InkBounds(sheets[1]);
  EXPECT_NEAR(InkIn(sheets[1], inside), InkIn(sheets[0], inside), InkIn(sheets[0], inside) / 20)
      << "the page's sheet does not show the panel as the panel's sheet did";
  EXPECT_GT(page.Height(), outline.Height() * 2) << "the page's print is not the whole page";
  EXPECT_GT(InkIn(sheets[1], QvBox{page.left, outline.bottom + 12, page.right, page.bottom}), 4000)
      << "the other panels are not on the page's sheet";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PanelPrintJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace panelprint_test
