/*
 * Drives printing end to end, from CreateDCA through StartDocA, StartPage, EndPage and EndDocA to
 * DeleteDC, and judges it by return codes and by the files left in a folder. The fixture registers
 * two printers and a sink folder with the driver, which holds them outside the device context, so
 * they are taken away again after each test. Order matters: a page needs an open document, the PDF
 * appears once the document ends, and deleting the context before that drops the job. Finished
 * PDFs are searched as text, so those checks depend on how the writer spells its objects.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace {

namespace fs = std::filesystem;

class PrintDC : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test runs going on at the same time out of each other's folder. An id
    // can come round again, so leftovers are removed first.
    sink = fs::temp_directory_path() / ("qv-printdc-" + std::to_string(::getpid()));
    fs::remove_all(sink);
    winDriverSetPrinters({{"studio", true}, {"proof", false}});
    winDriverSetPrintSink(sink.string());
  }
  void TearDown() override {
    winDriverClearPrinters();
    winDriverSetPrintSink("");
    fs::remove_all(sink);
  }
  static DEVMODEA mode(short paper, short orientation, short dpi) {
    DEVMODEA m{};
    m.dmSize = sizeof m;
    m.dmFields = DM_PAPERSIZE | DM_ORIENTATION;
    m.dmPaperSize = paper;
    m.dmOrientation = orientation;
    // A dpi of 0 stands for no resolution named, which the device figures below expect to come out
    // as 300.
    m.dmPrintQuality = dpi;
    return m;
  }
  // Finished jobs only: one being written has a working name.
  std::vector<fs::path> jobs() const {
    std::vector<fs::path> out;
    // SetUp only names the folder and does not create it, and directory_iterator throws on a
    // missing path, so a missing folder counts as no jobs.
    if (fs::exists(sink))
      for (const auto &e : fs::directory_iterator(sink))
        if (e.path().extension() == ".pdf") out.push_back(e.path());
    return out;
  }
  static int pagesIn(const fs::path &pdf) {
    std::ifstream in(pdf, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // The lookahead leaves out "/Type /Pages", the node that lists the pages; without it a
    // three-page file would count four or more.
    const std::regex page("/Type\\s*/Page(?![a-zA-Z])");
    return static_cast<int>(std::distance(std::sregex_iterator(text.begin(), text.end(), page), std::sregex_iterator()));
  }
  fs::path sink;
};

TEST_F(PrintDC, UnknownDeviceIsRefused) {
  // Cleared so that a code left by an earlier call cannot pass for the one expected here.
  SetLastError(0);
  EXPECT_EQ(CreateDCA("cups", "nowhere", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(CreateDCA("cups", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(PrintDC, DeviceFiguresFollowPaperOrientationAndResolution) {
  // Sizes are paper inches times dpi with the fraction cut off, not rounded: A4 is 8.267 x 11.693
  // inches, so 300 dpi gives 2480.3 x 3507.9 and the test wants 2480 x 3507. Landscape swaps the
  // two figures.
  struct Case {
    short paper, orientation, dpi;
    int width, height, dpiSeen;
  } cases[] = {
      {DMPAPER_A4, DMORIENT_PORTRAIT, 100, 826, 1169, 100},
      {DMPAPER_A4, DMORIENT_LANDSCAPE, 100, 1169, 826, 100},
      {DMPAPER_LETTER, DMORIENT_PORTRAIT, 50, 425, 550, 50},
      {DMPAPER_A4, DMORIENT_PORTRAIT, 0, 2480, 3507, 300},  // no resolution named
  };
  for (const Case &c : cases) {
    const DEVMODEA m = mode(c.paper, c.orientation, c.dpi);
    HDC dc = CreateDCA("cups", "proof", "cups:", &m);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width) << c.paper << " " << c.orientation;
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height) << c.paper << " " << c.orientation;
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), c.dpiSeen);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), c.dpiSeen);
    EXPECT_TRUE(DeleteDC(dc));
  }
}

TEST_F(PrintDC, DocumentOfPagesLandsInTheSink) {
  const DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  HDC dc = CreateDCA("cups", "studio", "cups:", &m);
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{sizeof(DOCINFOA), "Quillvessel4.0", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  // The refused call must also leave the open document as it was: the pages below still go into
  // the first job, and its number names the file.
  EXPECT_EQ(StartDocA(dc, &info), SP_ERROR);  // one document at a time
  for (int i = 0; i < 3; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    // Each page starts white, whatever the last one held.
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(255, 255, 255));
    // The black square covers pixel (5, 5), so the white check in the next round fails if a page
    // inherits the last one's pixels.
    RECT r{0, 0, 20, 20};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(GetPixel(dc, 5, 5), RGB(0, 0, 0));
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page open
  EXPECT_TRUE(jobs().empty());       // nothing finished before the document ends
  ASSERT_GT(EndDocA(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));

  const std::vector<fs::path> done = jobs();
  // Stops the test here when the list is empty, as done[0] is read next.
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].filename().string(), "studio-" + std::to_string(job) + ".pdf");
  EXPECT_EQ(pagesIn(done[0]), 3);
}

TEST_F(PrintDC, UnfinishedOrEmptyDocumentsLeaveNoJob) {
  const DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  DOCINFOA info{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  HDC dc = CreateDCA("cups", "studio", "cups:", &m);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no document
  ASSERT_GT(StartDocA(dc, &info), 0);
  // Ending a document without pages succeeds but must not leave a file, which the empty folder
  // below confirms.
  ASSERT_GT(EndDocA(dc), 0);  // no pages
  EXPECT_EQ(EndDocA(dc), SP_ERROR);
  ASSERT_GT(StartDocA(dc, &info), 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));  // never ended: dropped
  // Stricter than jobs(), which sees only PDFs: a working file or a page picture left behind fails
  // here too. is_empty throws on a missing path, so the sink has to exist by now.
  EXPECT_TRUE(fs::is_empty(sink));
  // The handle is stale after DeleteDC and has to be refused like any unknown one.
  EXPECT_EQ(StartDocA(dc, &info), SP_ERROR);
}

TEST_F(PrintDC, TheSinkKeepsEachPageAndTheCopiesAskedFor) {
  DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  // dmCopies counts only when its bit in dmFields says the field is filled in.
  m.dmFields |= DM_COPIES;
  m.dmCopies = 3;
  HDC dc = CreateDCA("cups", "studio", "cups:", &m);
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  for (int i = 0; i < 2; ++i) {
    ASSERT_GT(StartPage(dc), 0);
    RECT r{0, 0, 10 + 10 * i, 10};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDocA(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  const std::string name = (sink / ("studio-" + std::to_string(job))).string();
  std::ifstream copies(name + ".copies");
  // Stays 0 if the file is missing, since reading from a stream that failed to open leaves the
  // variable alone, so the check below fails cleanly.
  int count = 0;
  copies >> count;
  EXPECT_EQ(count, 3);
  // Page pictures are numbered from 1, so two pages give "-1.png" and "-2.png" after the job's
  // name.
  for (int page = 1; page <= 2; ++page) EXPECT_TRUE(fs::exists(name + "-" + std::to_string(page) + ".png")) << page;
}

TEST_F(PrintDC, APageTheSinkCannotKeepFailsAndADroppedDocumentTakesItsPagesAlong) {
  const DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  HDC dc = CreateDCA("cups", "studio", "cups:", &m);
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  // The job number is needed before the second page is printed, because it is part of the
  // picture's path that gets blocked.
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  // A folder where the second page's picture would go.
  fs::create_directories(sink / ("studio-" + std::to_string(job) + "-2.png"));
  // Starting the page still works; the write error shows only when EndPage stores the picture.
  ASSERT_GT(StartPage(dc), 0);
  SetLastError(0);
  EXPECT_EQ(EndPage(dc), SP_ERROR);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  EXPECT_TRUE(DeleteDC(dc));
  // The first page was stored without error, so its absence shows that dropping the document
  // removes pages already written.
  EXPECT_FALSE(fs::exists(sink / ("studio-" + std::to_string(job) + "-1.png")));
  EXPECT_TRUE(jobs().empty());
}

TEST_F(PrintDC, AFolderNamedInTheEnvironmentGivesTheSinkPrinter) {
  // Undoes what SetUp registered, so the printer can only come from the environment variable.
  winDriverClearPrinters();
  winDriverSetPrintSink("");
  // Lies inside the fixture's folder, so TearDown removes it along with the rest.
  const fs::path named = sink / "named";
  setenv(QV_PRINT_SINK_VARIABLE, named.c_str(), 1);
  const DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  HDC dc = CreateDCA("cups", QV_SINK_PRINTER, "cups:", &m);
  ASSERT_NE(dc, nullptr);
  DOCINFOA info{sizeof(DOCINFOA), "doc", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  ASSERT_GT(EndPage(dc), 0);
  ASSERT_GT(EndDocA(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  unsetenv(QV_PRINT_SINK_VARIABLE);
  EXPECT_TRUE(fs::exists(named / (std::string(QV_SINK_PRINTER) + "-" + std::to_string(job) + ".pdf")));
}


TEST_F(PrintDC, EachPageGoesAsOnePictureInTheColoursItHoldsAtThePrintersResolution) {
  // Black and white, grey, colour: one page each.
  const COLORREF inks[] = {RGB(0, 0, 0), RGB(128, 128, 128), RGB(200, 40, 40)};
  // At 40 dpi the page is 330 x 467 whole pixels, and 330 * 72 / 40 = 594 and 467 * 72 / 40 =
  // 840.6 points. The page box checked below therefore follows the cut-off pixel size, not the
  // exact paper size.
  const DEVMODEA m = mode(DMPAPER_A4, DMORIENT_PORTRAIT, 40);
  HDC dc = CreateDCA("cups", "studio", "cups:", &m);
  ASSERT_NE(dc, nullptr);
  // The title ends in a backslash on purpose: written unescaped, it would escape the closing
  // bracket of the PDF string and the title would run on into what follows.
  DOCINFOA info{sizeof(DOCINFOA), "Ink (1)\\", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &info), 0);
  for (COLORREF ink : inks) {
    ASSERT_GT(StartPage(dc), 0);
    HBRUSH brush = CreateSolidBrush(ink);
    RECT r{10, 10, 60, 30};
    FillRect(dc, &r, brush);
    DeleteObject(brush);
    ASSERT_GT(EndPage(dc), 0);
  }
  ASSERT_GT(EndDocA(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  const std::vector<fs::path> done = jobs();
  ASSERT_EQ(done.size(), 1u);
  std::ifstream in(done[0], std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  const std::string text = bytes.str();
  // Captures width, height, colour space and bit depth, and matches only when the keys stand in
  // this order with single spaces.
  const std::regex picture("/Width (\\d+) /Height (\\d+) /ColorSpace /(Device[A-Za-z]+) /BitsPerComponent (\\d+)");
  std::vector<std::string> seen;
  // Matches come in file order, so the list also checks page order, and a page split into several
  // pictures would add entries.
  for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it)
    seen.push_back((*it)[1].str() + "x" + (*it)[2].str() + " " + (*it)[3].str() + " " + (*it)[4].str());
  // A4 at 40 dpi is 330 x 467 pixels.
  EXPECT_EQ(seen, (std::vector<std::string>{"330x467 DeviceGray 1", "330x467 DeviceGray 8", "330x467 DeviceRGB 8"}));
  // The pages are A4 in points, the title kept with its brackets escaped.
  EXPECT_NE(text.find("/MediaBox [0 0 594.0000 840.6000]"), std::string::npos);
  EXPECT_NE(text.find("/Title (Ink \\(1\\)\\\\)"), std::string::npos);
  EXPECT_EQ(pagesIn(done[0]), 3);
  EXPECT_NE(text.find("startxref"), std::string::npos);
}

}  // namespace

