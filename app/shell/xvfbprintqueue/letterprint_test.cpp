// A B4 story page printed at actual size on a PDF queue whose paper is Letter, driven from outside: the
// story's page opened from the story view, File, Print and the print dialog's OK. Before the job the
// person is told that the sheet, smaller than the page's crop-mark area, does not hold all of it; Cancel
// there prints nothing, and going on prints on Letter at the page's own size: Ghostscript draws the
// queue's PDF as a Letter sheet whose panels span what they span on the page.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"
#include "app/shell/testsupport/panelwindow.h"
#include "app/shell/testsupport/storypage.h"
#include "app/shell/xvfbprintqueue/privatecups.h"

namespace letterprint_test {

namespace {

constexpr int kQueueDpi = 300;
// Letter at the queue's resolution.
constexpr int kLetterWidth = 2550, kLetterHeight = 3300;

// The columns between the leftmost and the rightmost ink of the sheet's middle rows; 0 without ink.
int InkSpan(const QImage &sheet) {
  int left = sheet.width(), right = -1;
  for (int y = sheet.height() / 3; y < sheet.height() * 2 / 3; ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (qGray(sheet.pixel(x, y)) < 128) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
  return right < 0 ? 0 : right - left + 1;
}

class LetterPrintJourney : public QvPanelWindowJourney<QvPrintJourney> {
 protected:
  LetterPrintJourney() : QvPanelWindowJourney("letterprint") {}
};

}  // namespace

TEST_P(LetterPrintJourney, AB4PageAtActualSizeOnLetterIsToldAsCutAndPrintsAtItsOwnSize) {
  PrivateCups cups;
  if (!QvStartPrivateCups(cups, kQueueDpi, "Letter")) return;
  const std::string storyPath = Home().Tmp() + "/harbour/harbour.qst";
  const QvStoryPageLayout layout = QvStoryLayout(kQvB4Width, kQvB4Height);
  // Crop marks around a finish of B4's: the crop-mark area is larger than Letter.
  QVPageInfo geometry;
  geometry.SetUnit(0);
  geometry.SetTombowWidth(UCLength(5400, 0, 600));
  geometry.SetTombowHeight(UCLength(7700, 0, 600));
  geometry.SetTombowDitch(UCLength(120, 0, 600));
  geometry.SetEdgeWidth(UCLength(4800, 0, 600));
  geometry.SetEdgeHeight(UCLength(7100, 0, 600));
  geometry.EnableDimension(1);
  ASSERT_TRUE(QvWriteStory(storyPath, 1, layout, nullptr, &geometry));
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartOnPrintServer(program, cups.Socket(), {storyPath});
    ASSERT_GT(f.width, 0);
    ASSERT_GT(OpenFirstStoryPage(f, layout.width, layout.height).Width(), 0) << "the page did not open";
    // Told, and gone back: nothing goes to the queue.
    ASSERT_TRUE(PrintFromFileMenu(f, "1", 60000, true));
    s.Shot("went_back");
    ASSERT_TRUE(PrintFromFileMenu(f, "1", 120000));
    s.QuitProgram(program, f);
  }
  ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
  const std::vector<std::string> written = cups.Written();
  ASSERT_EQ(written.size(), 1u) << "PDF files the queue wrote: the print gone back from made one too";
  const std::string name = "letterprint_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  const std::string png = Home().Tmp() + "/drawn.png";
  ASSERT_TRUE(QvDrawPdf(written[0], kQueueDpi, png)) << "Ghostscript could not draw " << written[0];
  QImageReader::setAllocationLimit(0);
  const QImage drawn = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(drawn.isNull()) << png;
  drawn.save(QString::fromStdString(name + "_drawn.png"));
  EXPECT_NEAR(drawn.width(), kLetterWidth, 3);
  EXPECT_NEAR(drawn.height(), kLetterHeight, 3);
  // The panels' borders span the page's panels at the queue's resolution: the page kept its size.
  const int panels = (layout.panels[0].right - layout.panels[0].left) * kQueueDpi / 600;
  EXPECT_NEAR(InkSpan(drawn), panels, panels / 100) << "the page printed at another size";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, LetterPrintJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace letterprint_test
