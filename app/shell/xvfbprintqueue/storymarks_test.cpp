// A story page printed from outside on a PDF queue that prints at 600 dpi. First the greyed print-ready
// export tells in the status bar why (the story is not in its spread view). Then the story's page opened from
// the story view, File, Print Settings with the story name, folio and page number ticked (the crop marks
// unticked), Print, the print dialog's OK. The page file holds no marks, as the program makes it; the
// queue's PDF holds one picture, grey, at the queue's resolution, and drawn by Ghostscript it shows the
// three marks where the story places them. And the View menu's display options on such a page, marks
// written into it, each turned off and on again. And stories made as a person makes them, the first
// start's and two through File, New Story, printed: a typed title prints whole as the story name.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/qvstorypage.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"
#include "app/shell/xvfbprintqueue/privatecups.h"

namespace storymarks_test {

namespace {

namespace fs = std::filesystem;

constexpr int kQueueDpi = 600;
// A page at 150 dpi with crop marks; its marks lie below the finished frame and its bleed.
constexpr int kPageDpi = 150, kPageWidth = 1200, kPageHeight = 1700, kEdgeWidth = 760, kEdgeHeight = 1100;
const UCRect kInk(200, 300, 500, 500);

// The print settings (312 x 172 dialog units): its Print button and the box of its crop marks, which
// are left out so that only the page's ink and its marks are on the sheet.
const QvStartupQuestion kPrintNow{"Print Settings", "Print", 312, 172, RECT{145, 150, 195, 164}};
const QvStartupQuestion kCropMarks{"Print Settings", "", 312, 172, RECT{233, 62, 245, 72}};

struct Mark {
  const char *what;
  UCRect rect;  // page pixels
};

// A one-page story named "Wharf" with its folio shown; the marks of its page as the story places them.
// The page file holds them too when asked, as the story settings write them into its pages.
std::vector<Mark> SaveStory(const std::string &storyPath, bool marksInPage = false) {
  QVTestMain core;
  _CREATEVMPARAM memory{64, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  const UCFilePath storyFile(storyPath.c_str());
  UCFilePath folder;
  storyFile.GetFolderPath(folder);
  QVStoryDocument story;
  story.SetDocumentFilePath(storyFile);
  story.SetTitle("Wharf");
  story.SetViewNombre(1);
  QVPageInfo info;
  info.SetBaseResolution(kPageDpi);
  info.SetUnit(0);
  info.SetPageSize(UCLength(kPageWidth, 0, kPageDpi), UCLength(kPageHeight, 0, kPageDpi));
  info.SetTombowWidth(UCLength(900, 0, kPageDpi));
  info.SetTombowHeight(UCLength(1300, 0, kPageDpi));
  info.SetTombowDitch(UCLength(30, 0, kPageDpi));
  info.SetEdgeWidth(UCLength(kEdgeWidth, 0, kPageDpi));
  info.SetEdgeHeight(UCLength(kEdgeHeight, 0, kPageDpi));
  info.EnableDimension(1);
  story.SetPageInfo(info);
  story.SetPageCount(0);
  // Bound on the left: the page's cell lies at the story view's left, clear of the palettes.
  story.SetPageEnding(0);
  auto *e = new QVStoryLayer(folder, 0);
  e->SetPageFolderName("page1");
  e->SetPageInfo(info);
  e->CreatePageFolder();
  story.AddStoryLayer(e);
  UCFilePath pagePath;
  e->GetPageFilePath(pagePath);
  QVPageDocument page;
  page.ShowProgress(0);
  page.CreateNewPage(info, 1);
  QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, 8, "ink");
  layer->SetMonoTraceType(static_cast<int>(QVTRACE_GRAY), -1);
  {
    UCVOffscreenAutoLock lock(layer->GetOffscreenImage(), 1);
    layer->GetOffscreenImage()->RectFill(kInk, 0, 0xFF000000);
  }
  if (marksInPage) page.SetStoryInfo(&story, 1, 1, 1, 1, 0);
  EXPECT_TRUE(page.OnSaveDocument(&pagePath));
  EXPECT_TRUE(story.OnSaveDocument(nullptr));
  // The page file is as the program makes it, without the marks: they come from the story.
  QVPageDocument marked;
  marked.ShowProgress(0);
  marked.CreateNewPage(info, 1);
  marked.SetStoryInfo(&story, 1, 1, 1, 1, 0);
  std::vector<Mark> marks;
  for (int i = 0; i < marked.GetLayerArray()->GetCount(); ++i) {
    QVLayer *l = marked.GetLayerArray()->GetLayer(i);
    const uint32_t a = l->GetTextAttribute();
    if (l->GetLayerType() != QVKIND_TEXT || (a != 1 && a != 2 && a != 3)) continue;
    RECT r{};
    l->GetExtentRect(r);
    marks.push_back({a == 1 ? "story name" : a == 2 ? "folio" : "page number", UCRect(r.left, r.top, r.right, r.bottom)});
  }
  return marks;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Dark(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The top left of the page's ink rectangle on the drawn sheet: the first row with a long dark run.
QPoint InkCorner(const QImage &image, int run) {
  for (int y = 0; y < image.height(); ++y) {
    int length = 0;
    for (int x = 0; x < image.width(); ++x) {
      length = Dark(image, x, y) ? length + 1 : 0;
      if (length >= run) return QPoint(x - run + 1, y);
    }
  }
  return QPoint(-1, -1);
}

class StoryMarksJourney : public QvPrintJourney {
 protected:
  StoryMarksJourney() : QvPrintJourney("storymarks") {}

  // A double click on the story view's page cell opens the page: its paper, or an empty box.
  QvBox OpenThePage(const QvXWindow &f) {
    QvXInput &x = X();
    const std::vector<QvBox> cells = QvStoryPageCells(Screen().Last());
    if (cells.empty()) return {};
    const QvBox &cell = cells.front();
    x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    x.Click((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    QvSettle(x);
    const QvBox paper = FindPaper(f);
    Screen().Shot("page_opened");
    return paper;
  }
};

}  // namespace

TEST_P(StoryMarksJourney, TheTickedMarksOfAStoryPagePrintOnTheQueueAtItsResolutionInGrey) {
  PrivateCups cups;
  if (!QvStartPrivateCups(cups, kQueueDpi)) return;
  const std::string storyPath = Home().Tmp() + "/wharf/wharf.qst";
  fs::create_directories(Home().Tmp() + "/wharf");
  const std::vector<Mark> marks = SaveStory(storyPath);
  ASSERT_EQ(marks.size(), 3u) << "the page file holds the story name, folio and page number";
  QvPageScreen &s = Screen();
  QvXInput &x = X();
  {
    QvProgram program;
    const QvXWindow f = StartOnPrintServer(program, cups.Socket(), {storyPath});
    ASSERT_GT(f.width, 0);
    s.AwaitShot("story_view", [](const QImage &shot) { return !QvStoryPageCells(shot).empty(); });
    // The story is not in its spread view: File, Export, the print-ready export is greyed, and with the
    // pointer on it the status bar tells why until the menu closes.
    const auto statusInk = [&](const QImage &shot) {
      long n = 0;
      for (int y = f.y + f.height - 18; y < f.y + f.height - 4; ++y)
        for (int x0 = f.x + 140; x0 < f.x + f.width - 40; ++x0) n += qGray(shot.pixel(x0, y)) < 100;
      return n;
    };
    const long quiet = statusInk(s.Last());
    s.OpenMenu(f, QvPageScreen::kFileTitleX, "file_menu_export");
    const QvXWindow menu = x.Geometry(x.AwaitWindowType("_NET_WM_WINDOW_TYPE_POPUP_MENU"));
    ASSERT_GT(menu.width, 0) << "no File menu";
    // File's rows are 20 pixels high; Export is its fourteenth, the print-ready export its submenu's fourth.
    constexpr int kExportRow = 13, kNoncomRow = 3;
    const int exportY = menu.y + 1 + kExportRow * 20 + 10;
    x.Move(menu.x + 30, exportY);
    QvSettle(x);
    x.Move(menu.x + menu.width + 40, exportY);
    x.Move(menu.x + menu.width + 40, exportY + kNoncomRow * 20);
    const QImage &why = s.AwaitShot("export_greyed_why", [&](const QImage &shot) { return statusInk(shot) > quiet + 20; });
    EXPECT_GT(statusInk(why), quiet + 20) << "the status bar does not tell why the print-ready export is greyed";
    x.Key(XK_Escape);
    x.Key(XK_Escape);
    const QImage &closed = s.AwaitShot("export_menu_closed", [&](const QImage &shot) { return statusInk(shot) <= quiet; });
    EXPECT_LE(statusInk(closed), quiet) << "the reason stayed after the menu closed";
    ASSERT_GT(OpenThePage(f).Width(), 0) << "the page did not open";
    // File, Print Settings, the row above Print: the marks are ticked in its output details.
    const Window settings = ChooseMenuRow(f, QvPageScreen::kFileTitleX, kPrintRow - 1, "print_settings", kPrintNow.name);
    ASSERT_TRUE(settings) << "no print settings dialog";
    const POINT crop = QvQuestionButtonCentre(x, QvShownQuestion{settings, &kCropMarks});
    x.Click(crop.x, crop.y);
    QvSettle(x);
    s.Shot("print_settings_ticks");
    ASSERT_TRUE(QvAnswerStartupQuestion(x, QvShownQuestion{settings, &kPrintNow})) << "the print settings stayed";
    QvXWait::Poll([&] { return !x.FindByName(kPrintNow.name); }, 8000);
    ASSERT_TRUE(AnswerPrintDialog(x.AwaitByName(kPrintDialog), "1", 120000));
    QuitProgram(program, f);
  }
  ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
  const std::vector<std::string> written = cups.Written();
  ASSERT_EQ(written.size(), 1u) << "PDF files the queue wrote";

  // The PDF's one picture: the sheet at the queue's resolution, in grey.
  const std::string pdf = ReadAll(written[0]);
  EXPECT_EQ(pdf.find("/DeviceRGB"), std::string::npos) << "the page went to the queue in colour";
  std::smatch size;
  const std::regex picture("/Width\\s+(\\d+)[^>]*?/Height\\s+(\\d+)|/Height\\s+(\\d+)[^>]*?/Width\\s+(\\d+)");
  ASSERT_TRUE(std::regex_search(pdf, size, picture)) << "no picture in " << written[0];
  const int pw = std::stoi(size[1].matched ? size[1].str() : size[4].str());
  const int ph = std::stoi(size[1].matched ? size[2].str() : size[3].str());
  // A4 at 600 dpi.
  EXPECT_EQ(pw, 4960) << "the picture's width";
  EXPECT_EQ(ph, 7015) << "the picture's height";

  const std::string name = "storymarks_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  const std::string png = Home().Tmp() + "/drawn.png";
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + std::to_string(kQueueDpi) +
                              " -sDEVICE=png16m -sOutputFile=" + png + " " + written[0] + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << written[0];
  QImageReader::setAllocationLimit(0);
  const QImage drawn(QString::fromStdString(png));
  ASSERT_FALSE(drawn.isNull()) << command;
  drawn.scaled(drawn.width() / 4, drawn.height() / 4).save(QString::fromStdString(name + "_drawn.png"));
  long coloured = 0;
  for (int y = 0; y < drawn.height(); y += 2)
    for (int x0 = 0; x0 < drawn.width(); x0 += 2) {
      const QRgb c = drawn.pixel(x0, y);
      coloured += qRed(c) != qGreen(c) || qGreen(c) != qBlue(c);
    }
  EXPECT_EQ(coloured, 0) << "pixels of the drawn PDF that are not grey";

  // The page at actual size: 4 printer pixels to a page pixel, placed by its ink rectangle. The program
  // sets its texts in its own fonts, so each mark is looked for around where it starts (the marks lie
  // far enough apart for that).
  constexpr int kScale = kQueueDpi / kPageDpi, kSlack = 150;
  const QPoint corner = InkCorner(drawn, kInk.Width() * kScale - 8);
  ASSERT_GE(corner.x(), 0) << "the page's ink is not on the sheet";
  for (const Mark &m : marks) {
    const int left = corner.x() + (m.rect.left - kInk.left) * kScale - kSlack;
    const int top = corner.y() + (m.rect.top - kInk.top) * kScale - kSlack;
    const int right = left + std::max(m.rect.Width() * kScale, 300) + 2 * kSlack;
    const int bottom = top + std::max(m.rect.Height() * kScale, 300) + 2 * kSlack;
    long ink = 0;
    for (int y = std::max(0, top); y < std::min(drawn.height(), bottom); ++y)
      for (int x0 = std::max(0, left); x0 < std::min(drawn.width(), right); ++x0) ink += Dark(drawn, x0, y);
    EXPECT_GT(ink, 50) << m.what << " is not on the sheet at " << left << "," << top << " - " << right << "," << bottom;
  }
}

// The story's page, its marks written into it, opened from the story view, and each display option of
// the View menu chosen twice: the ruler bars come and go along the view, and each mark leaves the page
// and comes back where the story places it, and so do the text areas' frames round the marks. The frame
// area has nothing to show on this page: its row is chosen in turn by the arrow keys, which pass over
// greyed rows.
TEST_P(StoryMarksJourney, TheViewMenusDisplayOptionsTurnTheRulerBarsAndTheMarksOffAndOn) {
  const std::string storyPath = Home().Tmp() + "/wharf/wharf.qst";
  fs::create_directories(Home().Tmp() + "/wharf");
  const std::vector<Mark> marks = SaveStory(storyPath, true);
  ASSERT_EQ(marks.size(), 3u);
  QvPageScreen &s = Screen();
  QvXInput &x = X();
  QvProgram program;
  const QvXWindow f = StartProgram(program, {storyPath}, 40000);
  ASSERT_GT(f.width, 0);
  s.AwaitShot("story_view", [](const QImage &shot) { return !QvStoryPageCells(shot).empty(); });
  // The paper found is the page's edge, centred on it.
  const QvBox paper = OpenThePage(f);
  ASSERT_GT(paper.Width(), 0) << "the page did not open";
  const double scale = double(paper.Width() + 1) / kEdgeWidth;
  const auto onScreen = [&](const UCRect &r) {
    const auto at = [&](int v, int edge, int page, int to) {
      return to + static_cast<int>(std::lround((v - (page - edge) / 2) * scale));
    };
    return QvBox{at(r.left, kEdgeWidth, kPageWidth, paper.left) - 4, at(r.top, kEdgeHeight, kPageHeight, paper.top) - 4,
                 at(r.right, kEdgeWidth, kPageWidth, paper.left) + 4,
                 at(r.bottom, kEdgeHeight, kPageHeight, paper.top) + 4};
  };
  const auto markOf = [&](const char *what) {
    for (const Mark &m : marks)
      if (std::string(m.what) == what) return onScreen(m.rect);
    return QvBox{};
  };
  // The View menu's rows, counted by the arrow keys past the rotation submenu; where each shows.
  struct Option {
    const char *name;
    int row;
    QvBox shows;  // empty: nothing on this page to see
  } options[] = {
      {"ruler", 2, QvBox{paper.left - 24, paper.top - 24, paper.right, paper.top + 24}},
      {"frame_area", 3, QvBox{}},
      {"text_area", 4, markOf("story name")},  // the frames round the marks
      {"story_name", 5, markOf("story name")},
      {"page_number", 6, markOf("page number")},
      {"folio", 7, markOf("folio")},
  };
  constexpr int kViewTitleX = 130;
  for (const Option &o : options)
    for (const char *turn : {"_switched", "_back"}) {
      const std::string step = std::string(o.name) + turn;
      const QImage before = s.Shot(step + "_before");
      s.OpenMenu(f, kViewTitleX, step + "_menu");
      for (int i = 0; i < o.row; ++i) x.Key(XK_Down);
      s.Shot(step + "_chosen");
      x.Key(XK_Return);
      if (o.shows.Width() > 0) {
        EXPECT_TRUE(s.AwaitChange(before, o.shows, 20)) << o.name << turn << ": the page view did not change";
      }
      QvSettle(x);
      s.Shot(step);
    }
  QuitProgram(program, f);
}

// File, New Story: the new story dialog's Story Information button and OK, and the information's title
// and OK.
const QvStartupQuestion kStoryInfo{"New Story", "", 640, 250, RECT{7, 232, 97, 246}};
const QvStartupQuestion kNewStoryOk{"New Story", "OK", 640, 250, RECT{528, 232, 578, 246}};
const QvStartupQuestion kTitle{"Story Information", "", 320, 262, RECT{60, 7, 240, 19}};
const QvStartupQuestion kInfoOk{"Story Information", "OK", 320, 262, RECT{208, 241, 258, 255}};

// The queue's sheet drawn by Ghostscript at 300 dpi, in grey.
QImage DrawnSheet(const std::string &pdf, const std::string &png) {
  const std::string command =
      "gs -q -dSAFER -dBATCH -dNOPAUSE -r300 -sDEVICE=pnggray -sOutputFile=" + png + " " + pdf + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  QImageReader::setAllocationLimit(0);
  return QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
}

// The box of the ink one sheet has where the other is paper; empty when there is none.
QvBox NewInkBox(const QImage &before, const QImage &after, long &count) {
  QvBox b{after.width(), after.height(), -1, -1};
  count = 0;
  if (before.size() != after.size()) return {};
  for (int y = 0; y < after.height(); ++y) {
    const uchar *a = after.constScanLine(y), *o = before.constScanLine(y);
    for (int x = 0; x < after.width(); ++x)
      if (a[x] < 128 && o[x] >= 128) {
        ++count;
        b = QvBox{std::min(b.left, x), std::min(b.top, y), std::max(b.right, x + 1), std::max(b.bottom, y + 1)};
      }
  }
  return count ? b : QvBox{};
}

// The title of the story file written last in the folder.
std::string NewestStoryTitle(const std::string &folder) {
  std::string found;
  fs::file_time_type when{};
  std::error_code e;
  for (const auto &entry : fs::recursive_directory_iterator(folder, e))
    if (entry.path().extension() == ".qst" && (found.empty() || entry.last_write_time() > when)) {
      found = entry.path().string();
      when = entry.last_write_time();
    }
  if (found.empty()) return "(no story)";
  QVTestMain core;
  QVStoryDocument story;
  UCFilePath path(found.c_str());
  if (!story.OnOpenDocument(path)) return "(unread)";
  UCString title;
  story.GetTitle(title);
  return title.GetStr();
}

// The first start's story, a new story whose title is typed into its Story Information, and a new story
// made without opening it: each one's page opened from its story view and printed from File, Print
// Settings with the story name ticked. The first start's story has no title, so its sheet shows the
// folio and the page number only; the typed title prints whole across the foot of the page's left side,
// and the next new story takes the title the dialog last answered.
TEST_P(StoryMarksJourney, ATitleTypedIntoANewStorysInformationPrintsAsItsStoryName) {
  PrivateCups cups;
  if (!QvStartPrivateCups(cups, kQueueDpi)) return;
  QvPageScreen &s = Screen();
  QvXInput &x = X();
  std::vector<std::string> titles, pdfs;
  QvProgram program;
  const QvXWindow f = StartOnPrintServer(program, cups.Socket(), {});
  ASSERT_GT(f.width, 0);
  // File, Print Settings with its ticks shown, Print, the print dialog's OK, and the queue's new PDF.
  const auto print = [&](const std::string &what) {
    const Window settings = ChooseMenuRow(f, QvPageScreen::kFileTitleX, kPrintRow - 1, what + "_settings", kPrintNow.name);
    if (!settings) return ::testing::AssertionFailure() << what << ": no print settings dialog";
    s.Shot(what + "_ticks");
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{settings, &kPrintNow}))
      return ::testing::AssertionFailure() << what << ": the print settings stayed";
    QvXWait::Poll([&] { return !x.FindByName(kPrintNow.name); }, 8000);
    if (!AnswerPrintDialog(x.AwaitByName(kPrintDialog), "1", 120000))
      return ::testing::AssertionFailure() << what << ": the print dialog";
    const size_t had = pdfs.size();
    QvXWait::Poll([&] { return cups.Written().size() > had && cups.AwaitJobs(1000); }, 120000);
    for (const std::string &pdf : cups.Written())
      if (std::find(pdfs.begin(), pdfs.end(), pdf) == pdfs.end()) pdfs.push_back(pdf);
    if (pdfs.size() != had + 1) return ::testing::AssertionFailure() << what << ": the queue wrote no PDF";
    titles.push_back(NewestStoryTitle(Home().Documents()));
    return ::testing::AssertionSuccess();
  };
  // File, New, New Story; with a title, Story Information first and the title typed there. Then the
  // story's one page opened from its story view.
  const auto newStory = [&](const char *title, const std::string &what) {
    s.OpenMenu(f, QvPageScreen::kFileTitleX, what + "_file_menu");
    x.Key(XK_Down);
    x.Key(XK_Right);
    QvSettle(x);
    x.Key(XK_Down);
    x.Key(XK_Return);
    const Window dialog = x.AwaitByName(kNewStoryOk.name);
    if (!dialog) return ::testing::AssertionFailure() << what << ": no new story dialog";
    QvSettle(x);
    if (title) {
      const POINT button = QvQuestionButtonCentre(x, QvShownQuestion{dialog, &kStoryInfo});
      x.Click(button.x, button.y);
      const Window info = x.AwaitByName(kTitle.name);
      if (!info) return ::testing::AssertionFailure() << what << ": no story information dialog";
      QvSettle(x);
      TypeInto(info, kTitle, title);
      s.Shot(what + "_title_typed");
      if (!QvAnswerStartupQuestion(x, QvShownQuestion{info, &kInfoOk}))
        return ::testing::AssertionFailure() << what << ": the story information stayed";
    }
    s.Shot(what + "_new_story");
    if (!QvAnswerStartupQuestion(x, QvShownQuestion{dialog, &kNewStoryOk}))
      return ::testing::AssertionFailure() << what << ": the new story dialog stayed";
    s.AwaitShot(what + "_story_view", [](const QImage &shot) { return !QvStoryPageCells(shot).empty(); });
    if (OpenThePage(f).Width() <= 0) return ::testing::AssertionFailure() << what << ": the page did not open";
    return ::testing::AssertionSuccess();
  };
  // The first start opens its story's first page.
  ASSERT_GT(FindPaper(f).Width(), 0) << "the first start's page";
  ASSERT_TRUE(print("first_story"));
  ASSERT_TRUE(newStory("Harbour", "titled"));
  ASSERT_TRUE(print("titled"));
  ASSERT_TRUE(newStory(nullptr, "untyped"));
  ASSERT_TRUE(print("untyped"));
  s.Quit(f);
  // Each story the program made itself is asked about.
  for (int i = 0; i < 3; ++i) s.DeclineKeepingTheStory(&program);
  EXPECT_EQ(program.WaitExit(20), 0) << "File, Quit did not end the program";
  EXPECT_EQ(titles, (std::vector<std::string>{"", "Harbour", "Harbour"})) << "the stories' titles";

  const std::string name = "storymarks_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  std::vector<QImage> sheets;
  for (size_t i = 0; i < pdfs.size(); ++i) {
    sheets.push_back(DrawnSheet(pdfs[i], Home().Tmp() + "/sheet" + std::to_string(i) + ".png"));
    ASSERT_FALSE(sheets.back().isNull()) << "Ghostscript could not draw " << pdfs[i];
    sheets.back().scaled(sheets.back().width() / 3, sheets.back().height() / 3)
        .save(QString::fromStdString(name + "_sheet" + std::to_string(i) + ".png"));
  }
  // The pages are alike and numbered alike: what the titled sheets have more is the story name, in the
  // lower half of the sheet, left of its middle, running across and whole on the sheet.
  for (size_t i : {1u, 2u}) {
    long count = 0;
    const QvBox added = NewInkBox(sheets[0], sheets[i], count);
    EXPECT_GT(count, 200) << "sheet " << i << ": the story name is not printed";
    EXPECT_GT(added.top, sheets[i].height() / 2) << "sheet " << i;
    EXPECT_LT(added.right, sheets[i].width() / 2) << "sheet " << i;
    EXPECT_GT(added.Width(), 3 * added.Height()) << "sheet " << i << ": the story name does not run across";
    EXPECT_LT(added.bottom, sheets[i].height() - 10) << "sheet " << i << ": the story name runs off the sheet";
    long gone = 0;
    NewInkBox(sheets[i], sheets[0], gone);
    EXPECT_LT(gone, 20) << "sheet " << i << ": ink of the untitled sheet is missing";
  }
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, StoryMarksJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace storymarks_test
