// A page of a three-page story printed from outside on a virtual X server, without a window manager and
// under openbox: the page opened from the story view, File, Print Settings, the sheet dragged across the
// page in the layout the page view shows, Print, two copies on the sink printer. The printed sheet shows
// the page where the dragged sheet lay on it, and the printer is asked for the two copies.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/xvfbstory/inkstory.h"
// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"

namespace storyprint_test {

namespace {

namespace fs = std::filesystem;

// Pages larger than the sink printer's A4 sheet (2480 x 3507 at 300 dpi), so that the sheet lies inside
// the page and its edges can be grabbed there.
constexpr int kPrintPages = 3;
constexpr int kPageWidth = 1000, kPageHeight = 1400, kPageDpi = 100;
constexpr int kSheetWidth = 2480, kSheetHeight = 3507, kSheetDpi = 300;
const UCRect kMark(300, 400, 500, 600);

// The print settings (312 x 172 dialog units): its Print button.
const QvStartupQuestion kPrintNow{"Print Settings", "Print", 312, 172, RECT{145, 150, 195, 164}};

// The box of the printed mark: its ink's bounds, empty when the sheet holds none. The story's page number
// and folio print at the page's foot: the mark is looked for in the sheet's upper half.
QvBox PrintedMark(const QImage &sheet) {
  QvBox b{sheet.width(), sheet.height(), -1, -1};
  for (int y = 0; y < sheet.height() / 2; ++y)
    for (int x = 0; x < sheet.width(); ++x)
      if (qGray(sheet.pixel(x, y)) < 128) {
        b.left = std::min(b.left, x);
        b.top = std::min(b.top, y);
        b.right = std::max(b.right, x);
        b.bottom = std::max(b.bottom, y);
      }
  return b;
}

class StoryPrintJourney : public QvPrintJourney {
 protected:
  StoryPrintJourney() : QvPrintJourney("storyprint") {}
};

TEST_P(StoryPrintJourney, ASheetDraggedInThePrintSettingsPrintsThePageWhereItLay) {
  const std::string storyPath = Home().Tmp() + "/wharf/wharf.qst";
  fs::create_directories(Home().Tmp() + "/wharf");
  QvSaveInkStory(storyPath, kPrintPages, kPageWidth, kPageHeight, kPageDpi, [](int) { return kMark; }, 0, 0);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string sink = Home().Tmp() + "/printed";
  setenv("QV_PRINT_SINK", sink.c_str(), 1);
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  unsetenv("QV_PRINT_SINK");
  ASSERT_GT(f.width, 0);

  // A double click on a page cell of the story view opens that page.
  s.AwaitShot("story_view", [](const QImage &shot) { return QvStoryPageCells(shot).size() >= 2; });
  const std::vector<QvBox> cells = QvStoryPageCells(s.Last());
  ASSERT_GE(cells.size(), 2u) << "the story view shows no page cells";
  // Bound on the left: the first page is the leftmost cell.
  const QvBox &cell = cells.front();
  x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  QvSettle(x);
  const QvBox paper = FindPaper(f);
  ASSERT_GT(paper.Width(), 0);
  s.Shot("page_opened");
  const double pagePerScreen = static_cast<double>(kPageWidth) / paper.Width();

  // File, Print Settings, the row above Print: the page view lays the sheet over the page and darkens
  // what it leaves out.
  const Window settings = ChooseMenuRow(f, QvPageScreen::kFileTitleX, kPrintRow - 1, "print_settings", kPrintNow.name);
  ASSERT_TRUE(settings) << "no print settings dialog";
  const int midY = (paper.top + paper.bottom) / 2;
  const auto sheetEdge = [&](const QImage &shot) {
    for (int px = paper.left + 2; px < (paper.left + paper.right) / 2; ++px)
      if (QvWhite(shot.pixel(px, midY))) return px;
    return -1;
  };
  const QImage &laid = s.AwaitShot("layout", [&](const QImage &shot) { return sheetEdge(shot) > paper.left + 10; });
  const int edge = sheetEdge(laid);
  ASSERT_GT(edge, paper.left + 10) << "the page view shows no sheet over the page";
  // The sheet starts where its centre on the page's middle puts it.
  const double margin = (kPageWidth - kSheetWidth * double(kPageDpi) / kSheetDpi) / 2;
  EXPECT_NEAR((edge - paper.left) * pagePerScreen, margin, 3 * pagePerScreen + 2) << "the sheet's left edge";

  // The sheet grabbed by its left edge and dragged right and down.
  constexpr int kRight = 60, kDown = 40;
  const int grabX = edge - 1;
  std::vector<std::pair<int, int>> path;
  for (int step = 0; step <= 12; ++step) path.emplace_back(grabX + kRight * step / 12, midY + kDown * step / 12);
  x.Drag(path, 30);
  QvSettle(x);
  const QImage &dragged = s.AwaitShot("dragged", [&](const QImage &shot) { return sheetEdge(shot) > edge + kRight / 2; });
  const int movedEdge = sheetEdge(dragged);
  EXPECT_NEAR(movedEdge - edge, kRight, 3) << "the sheet did not follow the pointer";

  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{settings, &kPrintNow})) << "the print settings stayed";
  QvXWait::Poll([&] { return !x.FindByName(kPrintNow.name); }, 8000);
  ASSERT_TRUE(AnswerPrintDialog(x.AwaitByName(kPrintDialog), "2", 120000));
  QuitProgram(program, f);

  // One job of one page, two copies asked of the printer.
  const QvSinkPrint printed = QvReadSink(sink);
  EXPECT_EQ(printed.pdfs.size(), 1u) << "jobs the printer took";
  ASSERT_EQ(printed.pages.size(), 1u) << "printed pages";
  EXPECT_EQ(printed.copies, 2) << "copies asked of the printer";
  const QImage sheet = QImage(QString::fromStdString(printed.pages[0])).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_EQ(sheet.width(), kSheetWidth);
  ASSERT_EQ(sheet.height(), kSheetHeight);
  sheet.scaled(sheet.width() / 4, sheet.height() / 4)
      .save(QString::fromStdString("storyprint_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0)) +
                                   "_printed.png"));

  // The sheet went right and down over the page, so the page's mark lies that much further left and up
  // on it: the page at actual size, 3 printer pixels to a page pixel.
  const double scale = double(kSheetDpi) / kPageDpi;
  const double sheetLeft = margin + (movedEdge - edge) * pagePerScreen;
  const double sheetTop = (kPageHeight - kSheetHeight / scale) / 2 + kDown * pagePerScreen;
  const QvBox mark = PrintedMark(sheet);
  const double slack = 2 * scale * pagePerScreen + 3;
  EXPECT_NEAR(mark.left, (kMark.left - sheetLeft) * scale, slack) << "the mark's left on the sheet";
  EXPECT_NEAR(mark.top, (kMark.top - sheetTop) * scale, slack) << "the mark's top on the sheet";
  EXPECT_NEAR(mark.Width(), kMark.Width() * scale, 3) << "the page printed at another size";
  EXPECT_NEAR(mark.Height(), kMark.Height() * scale, 3);
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StoryPrintJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace storyprint_test
