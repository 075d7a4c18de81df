/*
 * Prints small test pages to a printer driver that writes its sheets as PNG files into a temporary
 * directory, then compares those sheets with the ink that went in. PrintPage holds the main
 * object, the page, the settings, the printer and a started job; a test inks the page, changes the
 * settings, prints through CFileExportRender and reads the sheets back by job and sheet number.
 * The fixture's page and printer both run at 100 dpi, so at natural size one page pixel is one
 * sheet pixel. Some tests check numbers alone: where the layout puts page and sheets, and which
 * parts a small sheet leaves off.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <atomic>
#include <string>
#include <thread>

#include "app/fileio/fileexportrender.h"
#include "app/fileio/testsupport/inkblobs.h"
#include "app/view/testsupport/pageviewtest.h"
#include "app/windows/pagedochandler.h"
#include "app/windows/storydochandler.h"
#include "app/windows/testsupport/storytest.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/qvstorydocument.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

namespace fs = std::filesystem;

// Placements in millimetres back to pixels at a resolution, rounded.
int Px(double mm, double resolution) { return static_cast<int>(mm * resolution / 25.4 + 0.5); }

// A page at 100 dpi with inked rectangles, printed to the sink printer at 100 dpi on A4 (826 x 1169).
struct PrintPage {
  // Declared before the page, so it is constructed first and destroyed last.
  QVTestMain main;
  QVPageDocument page;
  QVPrintSettings settings;
  // The main object's own settings pointer. It has to go back in the destructor, because the
  // settings that replace it die with this object.
  QVPrintSettings *kept;
  // The process id keeps test processes running side by side apart. Fixtures within one process
  // share the directory, which is why it is emptied both before and after use.
  fs::path sink = fs::temp_directory_path() / ("qv-printpage-" + std::to_string(getpid()));
  HDC dc = nullptr;
  // What StartDocA returned; it is part of the sink's file names, so a test that starts another
  // job must store the new number here.
  int jobId = 0;

  // Structure 1 is a single page and 0 a spread. The printer and its sink are set up before
  // CreateDCA opens the printer by name, and the job starts last.
  PrintPage(int width, int height, int structure = 1, short copies = 1) {
    // The virtual memory is shared by the whole process, so the first fixture creates it and later
    // ones find it there.
    if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
    qvTestGeometry(page, width, height, 100);
    page.GetPageInfo()->SetStructure(structure, 0);
    // In CalcExportSize area 2 without a focused layer means the whole work image, and in
    // RenderToImage colour mode 0 means a 2-bit work image.
    settings.m_details.m_area = 2;
    settings.m_details.m_colorMode = 0;
    kept = main->m_printSettings;
    main->m_printSettings = &settings;
    fs::remove_all(sink);
    winDriverSetPrinters({{"studio", true}});
    winDriverSetPrintSink(sink.string());
    DEVMODEA m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_PAPERSIZE | DM_ORIENTATION | DM_COPIES;
    m.dmPaperSize = DMPAPER_A4;
    m.dmOrientation = DMORIENT_PORTRAIT;
    m.dmPrintQuality = 100;
    m.dmCopies = copies;
    dc = CreateDCA("cups", "studio", "cups:", &m);
    // The paper size is read from the device, so the settings agree with what the driver will
    // print on: 210 mm at 100 dpi is 826.8 and gives 826, 297 mm is 1169.3 and gives 1169.
    settings.m_paperWidth = GetDeviceCaps(dc, HORZRES);
    settings.m_paperHeight = GetDeviceCaps(dc, VERTRES);
    settings.m_paperResolution = 100;
    DOCINFOA info{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
    jobId = StartDocA(dc, &info);
  }
  // The device context goes before the printer it was opened on, and the sink's files go once
  // nothing prints to them.
  ~PrintPage() {
    if (dc) DeleteDC(dc);
    main->m_printSettings = kept;
    winDriverClearPrinters();
    winDriverSetPrintSink("");
    fs::remove_all(sink);
  }

  // Adds a further raster layer as large as the page, so repeated calls pile up ink rather than
  // replace it.
  void Ink(const UCRect &rect) {
    const QVPageInfo &info = *page.GetPageInfo();
    QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, 1, "ink");
    UCVOffscreen *image = qvNewTestImage(1, info.GetWidthAsPixel(), info.GetHeightAsPixel(), 100);
    {
      // The block ends the write lock before the image is handed to the layer.
      UCVOffscreenAutoLock lock(image, 1);
      image->RectFill(rect, 0, 0xFF000000);
    }
    // The image the layer came with is deleted here before the new one takes its place; this
    // method does not free the new one.
    UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
    layer->SetOffscreenImage(image);
    page.GetLayerArray()->RefreshLowerStatus();
  }

  // Lays the page out as the job would and prints it; the sink's pages afterwards.
  int Print(int copies = 1, int hasDeviceMode = 1) {
    // The copy receives the placements of the layout, while settings goes in as the request.
    QVPrintSettings pc = settings;
    CFileExportRender render;
    render.Init(&page, nullptr, nullptr, -1);
    render.CalcPrintLayout(&page, pc, settings);
    QVPRINTJOB job;
    job.dc = dc;
    job.copies = copies;
    job.hasDeviceMode = hasDeviceMode;
    const int result = render.PrintPage(pc, job, 1, nullptr);
    // Ending the document lets the caller read finished sheets. An exception from PrintPage skips
    // this line, and the destructor then still deletes the device context.
    EndDocA(dc);
    return result;
  }
  std::string Name() const { return (sink / ("studio-" + std::to_string(jobId))).string(); }
  // Sheets count from 1. A file that does not exist loads as a null image, and the tests use that
  // to prove that no further sheet was printed.
  QImage Sheet(int n) const { return QImage(QString::fromStdString(Name() + "-" + std::to_string(n) + ".png")); }
  // Gives 0 when there is no count file, so a job that wrote none cannot pass for a single copy.
  int Copies() const {
    std::ifstream in(Name() + ".copies");
    int n = 0;
    in >> n;
    return n;
  }
};

// Every pixel of the sheet: black inside the ink rectangles (sheet coordinates), white elsewhere.
void ExpectSheet(const QImage &sheet, const std::vector<UCRect> &ink, const std::string &what) {
  // A failed ASSERT leaves just this function; the calling test runs on.
  ASSERT_FALSE(sheet.isNull()) << what;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) {
      bool inside = false;
      for (const UCRect &r : ink) inside |= r.PtInRect(UCPoint(x, y)) != 0;
      const QRgb c = sheet.pixel(x, y);
      // Exact black and exact white are required, so a page that was scaled or shifted by a
      // fraction and got grey edges fails too.
      if (inside ? qGray(c) != 0 : qGray(c) != 255) {
        ADD_FAILURE() << what << ": " << x << "," << y << (inside ? " not black" : " not white");
        // One report is enough: a sheet off by a few pixels could otherwise add thousands of
        // failures.
        return;
      }
    }
}

// Splitting is asked for, but 300 x 200 fits on 826 x 1169, so the layout must turn it off.
// Positions are in page coordinates, which puts the centre of both page and sheet at (150, 100).
TEST(PrintLayout, APageThatFitsIsNeverSplitAndItsSheetIsThePaperCentredOnIt) {
  PrintPage p(300, 200);
  p.settings.m_separate = 1;
  QVPrintSettings pc = p.settings;
  CFileExportRender render;
  render.Init(&p.page, nullptr, nullptr, -1);
  EXPECT_EQ(render.CalcPrintLayout(&p.page, pc, p.settings), 0);
  EXPECT_EQ(pc.m_separate, 0u);
  // Slot 0 is the page's own placement and the slots from 1 on are sheets of paper; with one
  // sheet, slot 2 stays off.
  const QVPrintPlacement &own = pc.GetLeftData(0), &sheet = pc.GetLeftData(1);
  EXPECT_EQ(own.enable, 1);
  EXPECT_EQ(Px(own.centerX, 100), 150);
  EXPECT_EQ(Px(own.width, 100), 300);
  EXPECT_EQ(sheet.enable, 1);
  EXPECT_EQ(Px(sheet.centerX, 100), 150);
  EXPECT_EQ(Px(sheet.centerY, 100), 100);
  EXPECT_EQ(Px(sheet.width, 100), p.settings.m_paperWidth);
  EXPECT_EQ(Px(sheet.height, 100), p.settings.m_paperHeight);
  EXPECT_EQ(pc.GetLeftData(2).enable, 0);
}

// The count is sheets across times sheets down, both rounded up: 2065 / 826 is 2.5 and gives 3,
// 1753 / 1169 is 1.5 and gives 2, so 6. Sheets spread evenly from edge to edge and overlap where
// there is room to spare: the middle one of three starts at (2065 - 826) / 2, about 620. A side
// shorter than the paper is centred, which gives a negative origin.
TEST(PrintLayout, LargePagesAreCutIntoRowsAndColumnsOfSheets) {
  const struct {
    int width, height;
    int count;
    std::vector<std::pair<int, int>> origins;  // sheet left and top, in paper pixels
  } cases[] = {
      // One and a half sheets both ways: the four corners.
      {1239, 1753, 4, {{0, 0}, {1239 - 826, 0}, {0, 1753 - 1169}, {1239 - 826, 1753 - 1169}}},
      // Three sheets wide, one high: three in a row, edge to edge.
      {2478, 1000, 3, {{0, 500 - 584}, {826, 500 - 584}, {1652, 500 - 584}}},
      // Two and a half sheets wide, one and a half high: two rows of three, the first four in the slots.
      {2065, 1753, 6, {{0, 0}, {620, 0}, {1240, 0}, {0, 1753 - 1169}}},
  };
  for (const auto &c : cases) {
    PrintPage p(c.width, c.height);
    p.settings.m_separate = 1;
    p.settings.m_outputSize = 3;
    QVPrintSettings pc = p.settings;
    CFileExportRender render;
    render.Init(&p.page, nullptr, nullptr, -1);
    ASSERT_EQ(render.CalcPrintLayout(&p.page, pc, p.settings), 0);
    EXPECT_EQ(pc.m_separate, 1u);
    ASSERT_EQ(pc.m_separateCount, c.count) << c.width;
    for (int k = 0; k < static_cast<int>(c.origins.size()); ++k) {
      const QVPrintPlacement &s = pc.GetLeftData(k + 1);
      EXPECT_EQ(s.enable, 1);
      // One pixel of tolerance, because halves such as 619.5 may round either way and Px cuts
      // towards zero, so negative positions round differently from positive ones.
      EXPECT_NEAR(Px(s.centerX - s.width / 2, 100), c.origins[size_t(k)].first, 1) << c.width << " sheet " << k;
      EXPECT_NEAR(Px(s.centerY - s.height / 2, 100), c.origins[size_t(k)].second, 1) << c.width << " sheet " << k;
    }
  }
}

// The black squares wholly on the sheet that touch neither its edges nor another square, by side.
std::vector<int> SquaresOn(const QImage &sheet) {
  std::vector<int> sides;
  const int w = sheet.width(), h = sheet.height();
  for (const QvInkBlob &b : QvInkBlobs(sheet)) {
    const int side = b.Width();
    // A square cut by the sheet's border touches it and is dropped. Requiring equal sides and a
    // pixel count of side times side also drops squares with holes and shapes that have run
    // together.
    if (b.left > 0 && b.top > 0 && b.right < w - 1 && b.bottom < h - 1 && b.Height() == side && b.count == side * side)
      sides.push_back(side);
  }
  return sides;
}

// Nine marks have sides of 6, 8 and so on up to 22, so a side found on a sheet tells which part of
// the page it shows. The match is by exact side, so it also proves that the page was not scaled.
TEST(PrintOutput, ASplitPagePrintsEveryPartOfItOnSomeSheet) {
  // Pages wider and higher than the paper (826 x 1169), at the printer's resolution and at the page's.
  const struct {
    int width, height;
    uint32_t size;
  } cases[] = {{2065, 1753, 0}, {2065, 1753, 3}, {3000, 1200, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " mode " + std::to_string(c.size));
    PrintPage p(c.width, c.height);
    p.settings.m_separate = 1;
    p.settings.m_outputSize = c.size;
    // Squares of their own sizes at the corners, the middles of the edges and the middle, one pixel in.
    std::vector<int> marks;
    int side = 6;
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column, side += 2) {
        // The last column ends one pixel short of the edge: with a width of 2065 and a side of 10
        // the square covers 2054 to 2063 and column 2064 stays white.
        const int x = column == 0 ? 1 : column == 1 ? (c.width - side) / 2 : c.width - 1 - side;
        const int y = row == 0 ? 1 : row == 1 ? (c.height - side) / 2 : c.height - 1 - side;
        p.Ink(UCRect(x, y, x + side, y + side));
        marks.push_back(side);
      }
    ASSERT_EQ(p.Print(), 1);
    std::vector<int> found;
    int sheets = 0;
    // Counts sheets up to the first number without a file.
    for (; !p.Sheet(sheets + 1).isNull(); ++sheets) {
      const std::vector<int> on = SquaresOn(p.Sheet(sheets + 1));
      found.insert(found.end(), on.begin(), on.end());
    }
    // 2065 x 1753 takes 3 by 2 sheets and 3000 x 1200 takes 4 by 2, so 6 is the least of the
    // cases.
    EXPECT_GE(sheets, 6);
    // More than one find is fine, since neighbouring sheets overlap and may both show a mark
    // whole.
    for (int mark : marks) EXPECT_GT(std::count(found.begin(), found.end(), mark), 0) << "the mark of side " << mark;
  }
}

TEST(PrintOutput, APagePrintsCentredOnItsSheet) {
  PrintPage p(300, 200);
  p.Ink(UCRect(10, 20, 290, 50));
  ASSERT_EQ(p.Print(), 1);
  const QImage sheet = p.Sheet(1);
  ASSERT_EQ(sheet.width(), 826);
  // The margins are 263 and, with the half cut off, 484, so ink from x 10 to 290 is expected from
  // 273 to 553.
  const int dx = (826 - 300) / 2, dy = (1169 - 200) / 2;
  ExpectSheet(sheet, {UCRect(10 + dx, 20 + dy, 290 + dx, 50 + dy)}, "page");
  EXPECT_TRUE(p.Sheet(2).isNull());
}

// With a device mode the driver multiplies: one sheet is drawn and the count file says 2. Without
// one the renderer draws the sheet twice and the count stays 1.
TEST(PrintOutput, CopiesByTheDriverAreDrawnOnceAndCountedElseDrawnEach) {
  {
    // The inner block destroys this fixture before the next is built; both use the same sink
    // directory and main settings.
    PrintPage p(300, 200, 1, 2);
    ASSERT_EQ(p.Print(2, 1), 1);
    EXPECT_FALSE(p.Sheet(1).isNull());
    EXPECT_TRUE(p.Sheet(2).isNull());
    EXPECT_EQ(p.Copies(), 2);
  }
  PrintPage p(300, 200);
  ASSERT_EQ(p.Print(2, 0), 1);
  EXPECT_FALSE(p.Sheet(2).isNull());
  EXPECT_EQ(p.Copies(), 1);
}

// A spread of 600 holds two pages of 300, and each gets a sheet of its own. The right page's ink
// at x 500 is therefore expected at 500 - 300 = 200 from that page's left edge.
TEST(PrintOutput, BothPagesOfASpreadPrintInTwoPassesLeftFirst) {
  PrintPage p(600, 200, 0);
  p.Ink(UCRect(10, 10, 40, 40));     // left page
  p.Ink(UCRect(500, 100, 560, 150));  // right page
  p.settings.m_outputPage = 2;
  ASSERT_EQ(p.Print(), 1);
  const QImage left = p.Sheet(1), right = p.Sheet(2);

  ASSERT_FALSE(left.isNull());
  ASSERT_FALSE(right.isNull());
  EXPECT_TRUE(p.Sheet(3).isNull());
  const int dx = (826 - 300) / 2, dy = (1169 - 200) / 2;
  ExpectSheet(left, {UCRect(10 + dx, 10 + dy, 40 + dx, 40 + dy)}, "left");
  ExpectSheet(right, {UCRect(200 + dx, 100 + dy, 260 + dx, 150 + dy)}, "right");
}

TEST(PrintOutput, APageTheSinkCannotKeepEndsTheJobFailed) {
  PrintPage p(300, 200);
  // A directory under the name of the first sheet makes writing that file fail.
  fs::create_directories(p.Name() + "-1.png");
  try {
    p.Print();
    ADD_FAILURE() << "a failed page was taken as printed";
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), ERROR_WRITE_FAULT);
  }
}

// Size 6 takes the placements from the slots, and none is set here. That is no error: the call
// returns 0 and leaves no sheet, whereas a failed write throws.
TEST(PrintOutput, ExplicitPlacementWithoutASlotPrintsNothing) {
  PrintPage p(300, 200);
  p.settings.m_outputSize = 6;
  EXPECT_EQ(p.Print(), 0);
  EXPECT_TRUE(p.Sheet(1).isNull());
}

// Only one page is given, so the right half must stay white. The scale is 826 / 600, which makes
// 300 into 413 and 200 into 275.
TEST(PrintOutput, TwoPagesSideBySideFitTheSheetWithTheFirstLeftOfItsMiddle) {
  PrintPage p(300, 200);
  p.Ink(UCRect(0, 0, 300, 200));
  p.settings.m_outputSize = 4;
  CFileExportRender render;
  render.Init(&p.page, nullptr, nullptr, -1);
  QVPRINTJOB job;
  job.dc = p.dc;
  job.hasDeviceMode = 1;
  // PrintMultiPages gets the settings without a call to CalcPrintLayout beforehand, which is why
  // this test does not go through Print.
  ASSERT_EQ(render.PrintMultiPages(job, p.settings, nullptr), 1);
  EndDocA(p.dc);
  const QImage sheet = p.Sheet(1);
  ASSERT_FALSE(sheet.isNull());
  // Two page widths fill the sheet's width: 300 pixels become 413, 200 become 275.
  const int top = (1169 - 275) / 2;
  ExpectSheet(sheet, {UCRect(0, top, 413, top + 275)}, "left half");
  EXPECT_TRUE(p.Sheet(2).isNull());
}

// For a single page, a placement found on either side must serve it and be kept on the left. For a
// spread, the side that is set must supply the other, so both are kept.
TEST(PrintOutput, PlacementsOfOneSideServeThePageAndStayWithIt) {
  const struct Case {
    const char *what;
    int structure;  // 1 single page, 0 spread
    bool left, right;  // the job's slot 0s that are set
    bool keptLeft, keptRight;  // what the page keeps
  } cases[] = {
      {"single, left", 1, true, false, true, false},
      {"single, both", 1, true, true, true, false},
      {"single, right", 1, false, true, true, false},
      {"spread, left", 0, true, false, true, true},
      {"spread, right", 0, false, true, true, true},
      {"spread, both", 0, true, true, true, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const bool spread = c.structure == 0;
    PrintPage p(spread ? 600 : 300, 200, c.structure);
    p.Ink(UCRect(10, 10, 40, 40));
    if (spread) p.Ink(UCRect(500, 100, 560, 150));
    p.settings.m_outputPage = spread ? 2 : 0;
    // The placement the layout gives, as the print control stores it.
    QVPrintSettings laid = p.settings;
    CFileExportRender render;
    render.Init(&p.page, nullptr, nullptr, -1);
    ASSERT_EQ(render.CalcPrintLayout(&p.page, laid, p.settings), 0);
    // Laid-out slots become the job's own settings, and the sides a case leaves out are cleared
    // afterwards.
    for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) {
      p.settings.GetLeftData(i) = laid.GetLeftData(i);
      p.settings.GetRightData(i) = spread ? laid.GetRightData(i) : laid.GetLeftData(i);
    }
    if (!spread) {
      // A single page's right slots lie one paper width further, as a copy to the right puts them.
      QVPrintSettings moved = p.settings;
      moved.CopyLeftToRightData(p.page.GetPageInfo());
      for (int i = 0; i < QVPRINT_PLACEMENTS; ++i) p.settings.GetRightData(i) = moved.GetRightData(i);
    }
    if (!c.left) p.settings.ClearLeftData();
    if (!c.right) p.settings.ClearRightData();

    QVPRINTJOB job;
    job.dc = p.dc;
    job.hasDeviceMode = 1;
    ASSERT_EQ(render.PrintPages(job, 1, 1, p.settings, nullptr), 1);
    EndDocA(p.dc);
    const int dx = (826 - 300) / 2, dy = (1169 - 200) / 2;
    ExpectSheet(p.Sheet(1), {UCRect(10 + dx, 10 + dy, 40 + dx, 40 + dy)}, "left or single page");
    if (spread) ExpectSheet(p.Sheet(2), {UCRect(200 + dx, 100 + dy, 260 + dx, 150 + dy)}, "right page");
    EXPECT_TRUE(p.Sheet(spread ? 3 : 2).isNull());

    QVPrintSettings kept;
    // Printing also stores the placement in the page. The comparison with the layout shows that a
    // right slot lying one paper width further comes back to the left position.
    ASSERT_EQ(p.page.GetPrintSettings(kept), 1) << "the page keeps the placement it printed with";
    EXPECT_EQ(kept.GetLeftData(0).enable != 0, c.keptLeft);
    EXPECT_EQ(kept.GetRightData(0).enable != 0, c.keptRight);
    for (int i = 0; i < 2; ++i) {
      EXPECT_NEAR(kept.GetLeftData(i).centerX, laid.GetLeftData(i).centerX, 1e-6) << i;
      EXPECT_NEAR(kept.GetLeftData(i).centerY, laid.GetLeftData(i).centerY, 1e-6) << i;
      if (spread) {
        EXPECT_NEAR(kept.GetRightData(i).centerX, laid.GetRightData(i).centerX, 1e-6) << i;
      }
    }
  }
}

// Paints a window of its own while a worker prints.
LRESULT PaintingProc(HWND hwnd, UINT message, WPARAM wp, LPARAM lp) {
  if (message != WM_PAINT) return DefWindowProcA(hwnd, message, wp, lp);
  PAINTSTRUCT ps;
  // BeginPaint validates the window's update region; without it WM_PAINT would keep coming.
  HDC dc = BeginPaint(hwnd, &ps);
  RECT r{0, 0, 50, 50};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(hwnd, &ps);
  return 0;
}

// Printing runs on the worker while this thread keeps painting, so device contexts are in use on
// both threads at once. The sheet must still come out exact.
TEST(PrintOutput, AWorkerPrintsWhileTheInterfaceThreadPaints) {
  PrintPage p(300, 200);
  p.Ink(UCRect(10, 20, 290, 50));
  WNDCLASSA wc{};
  wc.lpfnWndProc = PaintingProc;
  wc.lpszClassName = "PrintingPainter";
  RegisterClassA(&wc);
  HWND window = CreateWindowExA(0, wc.lpszClassName, "", WS_POPUP | WS_VISIBLE, 0, 0, 120, 120, nullptr, nullptr,
                                nullptr, nullptr);
  // Checked before the thread starts, because leaving the test with a thread not yet joined would
  // end the process.
  ASSERT_TRUE(window);
  // Print returns 0 or more, so -1 means that the worker is still busy.
  std::atomic<int> result{-1};
  std::thread worker([&] { result = p.Print(); });
  int paints = 0;
  // At least three paints happen even if the worker finishes first.
  while (result.load() < 0 || paints < 3) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    ++paints;
  }
  worker.join();
  DestroyWindow(window);
  ASSERT_EQ(result.load(), 1);
  const int dx = (826 - 300) / 2, dy = (1169 - 200) / 2;
  ExpectSheet(p.Sheet(1), {UCRect(10 + dx, 20 + dy, 290 + dx, 50 + dy)}, "page printed beside painting");
}


// The dark pixels of a sheet.
long InkOf(const QImage &sheet) {
  long n = 0;
  for (int y = 0; y < sheet.height(); ++y)
    for (int x = 0; x < sheet.width(); ++x) n += qGray(sheet.pixel(x, y)) < 128;
  return n;
}

// A one-page story of the print page's size with crop marks and its folio shown, its page file written
// without marks.
struct MarkedStory {
  // The finish of 320 x 460 and the crop-mark frame of 400 x 560 lie inside the 600 x 800 page;
  // the cases of the reach test are built on these sizes.
  explicit MarkedStory(const QVPageDocument &like) {
    QVPageInfo info = *like.GetPageInfo();
    info.SetTombowWidth(UCLength(400, 0, 100));
    info.SetTombowHeight(UCLength(560, 0, 100));
    info.SetTombowDitch(UCLength(12, 0, 100));
    info.SetEdgeWidth(UCLength(320, 0, 100));
    info.SetEdgeHeight(UCLength(460, 0, 100));
    info.EnableDimension(1);
    made.doc->SetPageInfo(info);
    made.doc->SetTitle("Story");
    made.doc->SetViewNombre(1);
    made.Page(made.Add(1, 0));
    // Release hands the document over to the handler, and from then on it is reached through the
    // handler.
    handler->SetDocument(made.Release());
    handler->GetStoryDocument()->GetLayer(0)->GetPageFilePath(file);
  }
  ~MarkedStory() { handler->Release(); }
  MarkedStory(const MarkedStory &) = delete;
  MarkedStory &operator=(const MarkedStory &) = delete;

  QvTestStory made{{}, 0};
  CStoryDocHandler *handler = new CStoryDocHandler;
  UCFilePath file;
};

TEST(PrintOutput, EachTickedMarkOfAStoryPageIsPrintedThoughThePageHoldsNone) {
  // A page of a story with crop marks, as a page window holds it: its file has no marks, so its story
  // name, page number and folio come from the story. They lie outside the finished frame, where the
  // print of the frame with its bleed cuts the page.
  PrintPage p(600, 800);
  // Owns the story handler and must outlive the renders below, which get the handler as a bare
  // pointer.
  MarkedStory marked(p.page);
  CStoryDocHandler *handler = marked.handler;
  UCFilePath &file = marked.file;
  // Printed from the page's window, and from a panel's own window: the panel stands on its story's page.
  auto *pageHandler = new CPageDocHandler;
  auto *opened = new QVPageDocument;
  opened->ShowProgress(0);
  ASSERT_TRUE(opened->OnOpenDocument(file));
  pageHandler->SetDocument(opened);
  QVPageDocument &page = *opened;
  QVLayer *panel = qvAddLayer(page, QVKIND_FRAME_FOLDER, 8, "panel");
  page.GetLayerArray()->RefreshLowerStatus();
  TestPageView view;
  view.AttachDocHandler(pageHandler);

  const struct {
    const char *what;
    int32_t QVOutputDetails::*tick;
  } cases[] = {{"nothing ticked", nullptr},
               {"story name", &QVOutputDetails::m_storyName},
               {"folio", &QVOutputDetails::m_nombre},
               {"page number", &QVOutputDetails::m_pageNumber}};
  for (QVLayer *target : {static_cast<QVLayer *>(nullptr), panel}) {
    view.SetTargetLayer(target);
    // The ink without marks, taken anew for each target. The case with nothing ticked has to come
    // first, because the others are compared with it.
    long plain = -1;
    for (const auto &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (target ? " in the panel's window" : ""));
      QVOutputDetails &d = p.settings.m_details;
      d.m_area = 1;
      d.m_paper = d.m_dimension = 1;
      d.m_tombow = d.m_storyName = d.m_nombre = d.m_pageNumber = 0;
      if (c.tick) d.*c.tick = 1;
      QVPrintSettings pc = p.settings;
      pc.m_srcKind = target ? 2 : 1;
      CFileExportRender render;
      render.Init(&page, &view, handler, -1);
      render.CalcPrintLayout(&page, pc, p.settings);
      QVPRINTJOB job;
      job.dc = p.dc;
      job.hasDeviceMode = 1;
      ASSERT_EQ(render.PrintPage(pc, job, 1, nullptr), 1);
      EndDocA(p.dc);
      const QImage sheet = p.Sheet(1);
      ASSERT_FALSE(sheet.isNull());
      const long ink = InkOf(sheet);
      // The sheet has been read by now, so a new job is started; its number gives the next case
      // file names of its own.
      DOCINFOA next{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
      p.jobId = StartDocA(p.dc, &next);
      if (!c.tick) {
        plain = ink;
        continue;
      }
      EXPECT_GT(ink, plain) << "the mark is not on the sheet";
    }
  }
  // The view lets go of the layer and the handler before the handler is released.
  view.SetTargetLayer(nullptr);
  view.DetachDocHandler();
  // The marks are drawn from a page made for the render, so the printed page must still hold no
  // text layer with an attribute.
  int marks = 0;
  for (int i = 0; i < page.GetLayerArray()->GetCount(); ++i)
    marks += page.GetLayerArray()->GetLayer(i)->GetTextAttribute() != 0;
  EXPECT_EQ(marks, 0) << "the printed page was changed";
  pageHandler->Release();
}

}  // namespace


namespace {

// At a size that keeps the page, a sheet smaller than the page leaves its edges, its crop marks and
// its story's marks off, each told only when ticked; a size that follows the paper, or a page split
// over sheets, leaves nothing off.
TEST(PrintReach, WhatASheetSmallerThanThePageLeavesOffIsToldWhenTicked) {
  PrintPage p(600, 800);
  MarkedStory marked(p.page);
  CStoryDocHandler *handler = marked.handler;
  UCFilePath &file = marked.file;
  QVPageDocument page;
  page.ShowProgress(0);
  ASSERT_TRUE(page.OnOpenDocument(file));

  enum { kEdges = QVPRINT_UNPRINTED_EDGES, kCrop = QVPRINT_UNPRINTED_CROP_MARKS, kName = QVPRINT_UNPRINTED_STORY_NAME };
  // The 330 x 470 sheet holds the 320 x 460 finish but not the 400 x 560 crop-mark frame or the
  // 600 x 800 page. At 200 dpi, 826 printer pixels cover just 413 page pixels, so the page loses
  // its edges; with size 3 the same sheet is expected to hold it.
  const struct {
    const char *what;
    uint32_t size, area, separate;
    int width, height, resolution;  // the paper's printable area
    int crop, name;                  // ticked
    int told;
  } cases[] = {
      {"the page fits A4", 0, 0, 0, 826, 1169, 100, 1, 1, 0},
      {"crop-mark area on a sheet the finish fits", 0, 0, 0, 330, 470, 100, 1, 0, kEdges | kCrop},
      {"the same with the crop marks unticked", 0, 0, 0, 330, 470, 100, 0, 0, kEdges},
      {"the whole page on a sheet of the finish", 0, 2, 0, 330, 470, 100, 0, 1, kEdges | kName},
      {"at twice the resolution the sheet holds half as much", 0, 2, 0, 826, 1169, 200, 0, 0, kEdges},
      {"the page's resolution keeps it on a large sheet", 3, 0, 0, 826, 1169, 200, 1, 1, 0},
      {"fit to the paper", 1, 0, 0, 330, 470, 100, 1, 1, 0},
      {"split over sheets", 0, 0, 1, 330, 470, 100, 1, 1, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh copy, so nothing one case sets reaches the next.
    QVPrintSettings s = p.settings;
    s.m_outputSize = c.size;
    s.m_separate = c.separate;
    s.m_rotate = 0;
    s.m_outputPage = 0;
    s.m_paperWidth = c.width;
    s.m_paperHeight = c.height;
    s.m_paperResolution = c.resolution;
    QVOutputDetails &d = s.m_details;
    d.m_area = c.area;
    d.m_paper = d.m_dimension = 1;
    d.m_tombow = c.crop;
    d.m_storyName = c.name;
    d.m_nombre = d.m_pageNumber = 0;
    CFileExportRender render;
    render.Init(&page, nullptr, handler, -1);
    EXPECT_EQ(render.UnprintedParts(s), c.told);
  }
}

}  // namespace
