// A page of a three-page story printed from outside on a virtual X server, without a window manager and
// under openbox: the page opened from the story view, File, Print Settings, the sheet dragged across the
// page in the layout the page view shows, Print, two copies on the sink printer. The printed sheet shows
// the page where the dragged sheet lay on it, and the printer is asked for the two copies. And a story of
// panel pages whose folio font and size are changed in the Story menu's settings: every page takes them,
// and the folio shows larger on the screen, in the TIFF export and on the printed sheet.
#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/shell/testsupport/storypage.h"
#include "app/shell/xvfbstory/inkstory.h"
#include "core/text/qvtextlayer.h"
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

  // The program started on the story, printing into the sink folder, and its story view showing the
  // page cells; a zero width, with the failure recorded, when it never showed a frame.
  QvXWindow StartOnStory(QvProgram &program, const std::string &storyPath, const std::string &sink) {
    setenv("QV_PRINT_SINK", sink.c_str(), 1);
    const QvXWindow f = StartProgram(program, {storyPath}, 40000);
    unsetenv("QV_PRINT_SINK");
    if (f.width > 0)
      Screen().AwaitShot("story_view", [](const QImage &shot) { return QvStoryPageCells(shot).size() >= 2; });
    return f;
  }

  // A double click on the story view's leftmost or rightmost page cell opens that page; false when the
  // view shows fewer than two cells.
  bool OpenCell(bool leftmost) {
    const std::vector<QvBox> cells = QvStoryPageCells(Screen().Last());
    if (cells.size() < 2) return false;
    const QvBox &cell = leftmost ? cells.front() : cells.back();
    X().Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    X().Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QvSettle(X());
    return true;
  }
};

TEST_P(StoryPrintJourney, ASheetDraggedInThePrintSettingsPrintsThePageWhereItLay) {
  const std::string storyPath = Home().Tmp() + "/wharf/wharf.qst";
  fs::create_directories(Home().Tmp() + "/wharf");
  QvSaveInkStory(storyPath, kPrintPages, kPageWidth, kPageHeight, kPageDpi, [](int) { return kMark; }, 0, 0);
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string sink = Home().Tmp() + "/printed";
  QvProgram program;
  const QvXWindow f = StartOnStory(program, storyPath, sink);
  ASSERT_GT(f.width, 0);

  // Bound on the left: the first page is the leftmost cell.
  ASSERT_TRUE(OpenCell(true)) << "the story view shows no page cells";
  const QvBox paper = FindStoryPaper(f);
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

// Story pages at 600 dpi with crop marks, their bleed reaching below the lowest panels: the folio stands
// on the bleed's foot, clear of the ink.
constexpr int kFolioWidth = 4800, kFolioHeight = 6800;

QVPageInfo FolioGeometry() {
  QVPageInfo info;
  info.SetBaseResolution(600);
  info.SetUnit(0);
  info.SetPageSize(UCLength(kFolioWidth, 0, 600), UCLength(kFolioHeight, 0, 600));
  info.SetTombowWidth(UCLength(3600, 0, 600));
  info.SetTombowHeight(UCLength(5200, 0, 600));
  info.SetTombowDitch(UCLength(120, 0, 600));
  info.SetEdgeWidth(UCLength(4000, 0, 600));
  info.SetEdgeHeight(UCLength(5600, 0, 600));
  info.EnableDimension(1);
  return info;
}

// A page's folio as its file holds it: where it lies in page pixels, and its words' one face and size
// (an empty face when they differ).
struct Folio {
  UCRect rect;
  std::string face;
  double size = 0;
};

// Each page's folio, in page order; the story's texts written into the pages first when asked, as the
// program writes them into a story's pages.
std::vector<Folio> StoryFolios(const std::string &storyPath, bool writeTexts) {
  QvSystemFontCore core;
  QVStoryDocument story;
  std::vector<Folio> out;
  UCFilePath file(storyPath.c_str());
  if (!story.OnOpenDocument(file)) return out;
  if (writeTexts) story.CreateAllPage(1);
  for (int i = 0; i < story.GetLayerCount(0); ++i) {
    UCFilePath path;
    story.GetLayer(i)->GetPageFilePath(path);
    QVPageDocument page;
    page.ShowProgress(0);
    Folio folio;
    if (page.OnOpenDocument(path))
      for (int k = 0; k < page.GetLayerCount(); ++k) {
        auto *t = dynamic_cast<QVTextLayer *>(page.GetLayer(k));
        if (!t || t->GetTextAttribute() != 2) continue;
        RECT r{};
        t->GetExtentRect(r);
        folio.rect = UCRect(r.left, r.top, r.right, r.bottom);
        for (int w = 0; w < t->GetWordCount(); ++w) {
          const QVTextWord &word = t->GetWord(w);
          if (word.IsReturnCode()) continue;
          const std::string face(word.GetFontName().GetStr());
          if (folio.size == 0) {
            folio.face = face;
            folio.size = word.GetFontSize();
          } else if (face != folio.face || word.GetFontSize() != folio.size) {
            folio.face.clear();
          }
        }
      }
    out.push_back(folio);
  }
  return out;
}

// The rows of the box holding dark pixels: how tall the ink in it stands.
template <class Dark>
int InkRows(const QvBox &b, Dark dark) {
  int top = -1, bottom = -1;
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x)
      if (dark(x, y)) {
        if (top < 0) top = y;
        bottom = y;
        break;
      }
  return top < 0 ? 0 : bottom - top + 1;
}

// The Story Information dialog (320 x 262 dialog units): the folio's face and size, and OK. Its switch
// that applies the information to all the pages there are is on as a story starts.
const QvStartupQuestion kFolioFaceBox{"Story Information", "", 320, 262, RECT{60, 127, 200, 139}};
const QvStartupQuestion kFolioSizeBox{"Story Information", "", 320, 262, RECT{250, 127, 290, 139}};
const QvStartupQuestion kInfoOk{"Story Information", "OK", 320, 262, RECT{208, 241, 258, 255}};
// The export dialog's details (912, shown at 258, 39 of its 430 x 248 dialog units): the paper.
const QvStartupQuestion kExportPaper{"Export Image", "", 430, 248, RECT{338, 43, 414, 53}};
// The Story menu's title, between Edit and View, and its Settings row, counted by the arrow keys.
constexpr int kStoryTitleX = 91, kStorySettingsRow = 12;
constexpr const char *kFolioFaceName = "Nimbus Roman";
constexpr double kFolioSize = 48;

// A two-page story of panel pages with its texts written in. Story, Settings: the folio's face and size
// typed into the story information and applied to the pages. Both page files hold the folio in that face
// and size; the first page opened from the story view shows it larger than it stood, and so do its TIFF
// export and its printed sheet.
TEST_P(StoryPrintJourney, AFolioFontAndSizeSetInTheStorysInformationReachEveryPageAndItsOutput) {
  const std::string storyPath = Home().Tmp() + "/folio/folio.qst";
  const QVPageInfo geometry = FolioGeometry();
  ASSERT_TRUE(QvWriteStory(storyPath, 2, QvStoryLayout(kFolioWidth, kFolioHeight), nullptr, &geometry));
  const std::vector<Folio> before = StoryFolios(storyPath, true);
  ASSERT_EQ(before.size(), 2u);
  ASSERT_GT(before[0].rect.Height(), 0) << "the pages hold no folio";
  QvXInput &x = X();
  QvPageScreen &s = Screen();
  const std::string sink = Home().Tmp() + "/printed";
  QvProgram program;
  const QvXWindow f = StartOnStory(program, storyPath, sink);
  ASSERT_GT(f.width, 0);

  const Window info = ChooseMenuRow(f, kStoryTitleX, kStorySettingsRow, "story_settings", kInfoOk.name);
  ASSERT_TRUE(info) << "no story information dialog";
  TypeInto(info, kFolioFaceBox, kFolioFaceName, 40);
  TypeInto(info, kFolioSizeBox, "48", 8);
  s.Shot("folio_typed");
  ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{info, &kInfoOk})) << "the story information stayed";
  QvXWait::Poll([&] { return !x.FindByName(kInfoOk.name); }, 20000);
  QvSettle(x);
  s.Shot("folio_applied");

  // Page 1, bound on the right: the rightmost cell.
  ASSERT_TRUE(OpenCell(false)) << "the story view shows no page cells";
  const QvBox paper = FindStoryPaper(f);
  ASSERT_GT(paper.Width(), 0);
  x.Move(f.x + 5, f.y + f.height - 5);
  QvSettle(x);
  const QImage shown = s.Shot("page_opened");
  // File, Export with the paper's details on, of which the folio is ticked.
  const std::string exported = s.ExportImage(f, Home().Tmp() + "/exported", "TIF", [&](Window dialog) {
    QvClickControl(x, dialog, kExportPaper);
  });
  EXPECT_FALSE(exported.empty()) << "File, Export wrote no image";
  PrintFromFileMenu(f, "1");
  QuitProgram(program, f);
  const std::vector<Folio> after = StoryFolios(storyPath, false);
  ASSERT_EQ(after.size(), 2u);
  for (const Folio &folio : after) {
    EXPECT_EQ(folio.face, kFolioFaceName);
    EXPECT_EQ(folio.size, kFolioSize);
  }
  EXPECT_GT(after[0].rect.Height(), 3 * before[0].rect.Height()) << "the folio's text did not grow";

  // The folio's ink in each output, in the gap between the two lowest panels that its figure's stem
  // stands in (the panels' borders left out), from the panels' foot to the page's: taller than the old
  // folio's whole text could stand, and within the new one's.
  const UCRect &was = before[0].rect, &now = after[0].rect;
  const double centre = (now.left + now.right) / 2.0;
  const UCRect gap(static_cast<int>(centre) - 36, was.top - 30, static_cast<int>(centre) + 36, kFolioHeight);
  const auto expectTaller = [&](const char *where, double scale, int rows) {
    EXPECT_GT(rows, 2 * was.Height() * scale) << where << ": the folio is no larger than before";
    EXPECT_LE(rows, now.Height() * scale + 3) << where;
  };
  // On the screen, where the frame areas' lines cross in their light blue: the ink is black.
  const QvPaperMap map(paper, kFolioWidth);
  const auto [sl, st] = map(gap.left, gap.top);
  const auto [sr, sb] = map(gap.right, gap.bottom);
  expectTaller("on the screen", map.scale, InkRows(QvBox{sl, st, sr, sb}, [&](int px, int py) {
    const QRgb c = shown.pixel(px, py);
    return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110;
  }));

  const std::string name = "storyprint_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  const QvSavedLayer image = QvExportedImage(exported);
  ASSERT_EQ(image.width, kFolioWidth) << exported;
  ASSERT_EQ(image.height, kFolioHeight) << exported;
  QvSaveInk(image, name + "_folio_export.png");
  expectTaller("in the TIFF export", 1, InkRows(QvBox{gap.left, gap.top, gap.right, gap.bottom - 1},
                                                [&](int px, int py) { return image.Ink(px, py) > 128; }));

  // The sheet at 300 dpi with the page's middle on its middle.
  const QvSinkPrint printed = QvReadSink(sink);
  ASSERT_EQ(printed.pages.size(), 1u) << "printed pages";
  const QImage sheet = QImage(QString::fromStdString(printed.pages[0])).convertToFormat(QImage::Format_Grayscale8);
  sheet.scaled(sheet.width() / 4, sheet.height() / 4, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .save(QString::fromStdString(name + "_folio_printed.png"));
  const double half = 0.5;
  const int dx = (sheet.width() - static_cast<int>(kFolioWidth * half)) / 2;
  const int dy = (sheet.height() - static_cast<int>(kFolioHeight * half)) / 2;
  const QvBox onSheet{dx + static_cast<int>(gap.left * half), dy + static_cast<int>(gap.top * half),
                      dx + static_cast<int>(gap.right * half), std::min(sheet.height(), dy + static_cast<int>(gap.bottom * half))};
  expectTaller("on the printed sheet", half,
               InkRows(onSheet, [&](int px, int py) { return qGray(sheet.pixel(px, py)) < 128; }));
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StoryPrintJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace

}  // namespace storyprint_test
