// A page printed from outside on a real print queue: a print server of the test's own (its configuration,
// spool, log and socket in a temporary folder, reached through CUPS_SERVER) with one PDF queue, the
// program started on a page file and File, Print answered by clicks. Ghostscript draws the PDF the
// queue wrote at the printer's resolution; it shows the sheet the program's page output renders for
// that printer, but for edge rounding.
#include <gtest/gtest.h>

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <QImageReader>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/fileio/fileexportrender.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvmain.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/qvprintsettings.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

// Last: Xlib defines names the other headers use.
#include "app/shell/testsupport/printjourney.h"
#include "app/shell/xvfbprintqueue/privatecups.h"

namespace printqueue_test {

namespace {

namespace fs = std::filesystem;

constexpr const char *kQueue = kQvPdfQueue;
constexpr int kPrinterDpi = 300;  // what the program's printer device renders at
// The page: 600 dpi, printed at half its pixels, its ink lying off-centre so that a turn or a mirror shows.
constexpr int kWidth = 2400, kHeight = 3200;
const std::vector<UCRect> kInk = {UCRect(200, 200, 1000, 600), UCRect(1400, 400, 1406, 2600),
                                  UCRect(300, 2800, 2200, 2840), UCRect(1700, 1000, 2100, 1400)};

bool WritePage(const std::string &path) {
  QVTestMain core;
  _CREATEVMPARAM memory{16, nullptr, 0, 0};
  ucCreateVirtualMemory(&memory);
  QVPageDocument page;
  qvTestGeometry(page, kWidth, kHeight);
  QVLayer *layer = qvAddLayer(page, QVKIND_RASTER_V3, 1, "ink");
  if (!layer) return false;
  UCVOffscreen *image = qvNewTestImage(1, kWidth, kHeight, 600);
  {
    UCVOffscreenAutoLock lock(image, 1);
    for (const UCRect &r : kInk) image->RectFill(r, 0, 0xFF000000);
  }
  UCVOffscreen::DeleteOffscreen(layer->GetOffscreenImage());
  layer->SetOffscreenImage(image);
  page.GetLayerArray()->RefreshLowerStatus();
  UCFilePath file(path.c_str());
  return page.OnSaveDocument(&file) != 0;
}

// The sheet the page output renders for the printer from the page file, as the program's File, Print
// does on a first start: the program's print settings, the paper of the printer's device, one copy.
QImage RenderedSheet(const std::string &pagePath, const std::string &sink) {
  QvSavedPage saved(pagePath);
  if (!saved.opened) return {};
  winDriverSetPrinters({{kQueue, true}});
  winDriverSetPrintSink(sink);
  DEVMODEA mode{};
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
  mode.dmOrientation = DMORIENT_PORTRAIT;
  mode.dmPaperSize = DMPAPER_A4;
  mode.dmCopies = 1;
  HDC dc = CreateDCA("cups", kQueue, "cups:", &mode);
  QImage sheet;
  if (dc) {
    QVMain *main = QVMain::GetMain();
    QVPrintSettings settings = *main->m_printSettings;
    settings.m_paperWidth = GetDeviceCaps(dc, HORZRES);
    settings.m_paperHeight = GetDeviceCaps(dc, VERTRES);
    settings.m_paperResolution = std::min(GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY));
    settings.m_printerName = kQueue;
    settings.m_singlePage = 1;
    settings.m_srcKind = 1;
    settings.m_details.m_dimension = saved.page.GetPageInfo()->IsEnableDimension();
    settings.m_outputPage = 0;
    settings.m_spread = 0;
    settings.m_selection = 0;
    QVPrintSettings *kept = main->m_printSettings;
    main->m_printSettings = &settings;
    DOCINFOA info{sizeof(DOCINFOA), "sheet", nullptr, nullptr, 0};
    const int job = StartDocA(dc, &info);
    CFileExportRender render;
    render.Init(&saved.page, nullptr, nullptr, -1);
    QVPRINTJOB print;
    print.dc = dc;
    print.hasDeviceMode = 1;
    const int printed = render.PrintPages(print, 1, 1, settings, nullptr);
    EndDocA(dc);
    main->m_printSettings = kept;
    DeleteDC(dc);
    if (printed == 1)
      sheet = QImage(QString::fromStdString(sink + "/" + kQueue + "-" + std::to_string(job) + "-1.png"));
  }
  winDriverClearPrinters();
  winDriverSetPrintSink("");
  return sheet.convertToFormat(QImage::Format_Grayscale8);
}

struct Comparison {
  int dx = 0, dy = 0;     // where the drawn PDF lies best over the rendered sheet
  long differing = 0;     // pixels of other ink
  long inside = 0;        // of those, pixels away from every edge of the sheet's ink
  long ink = 0;           // ink pixels of the sheet
};

bool Ink(const QImage &image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The drawn PDF against the sheet, moved by at most a few pixels for the PDF's whole-point page; a pixel
// whose ink differs where the sheet has the same ink all around it is a fault, not rounding.
Comparison Compare(const QImage &sheet, const QImage &drawn) {
  const int w = std::min(sheet.width(), drawn.width()), h = std::min(sheet.height(), drawn.height());
  std::vector<unsigned char> a(size_t(w) * h), b(size_t(drawn.width()) * drawn.height());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) a[size_t(y) * w + x] = Ink(sheet, x, y);
  for (int y = 0; y < drawn.height(); ++y)
    for (int x = 0; x < drawn.width(); ++x) b[size_t(y) * drawn.width() + x] = Ink(drawn, x, y);
  const auto at = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < drawn.width() && y < drawn.height() ? b[size_t(y) * drawn.width() + x] : 0;
  };
  Comparison best;
  best.differing = -1;
  constexpr int kShift = 3;
  for (int dy = -kShift; dy <= kShift; ++dy)
    for (int dx = -kShift; dx <= kShift; ++dx) {
      long differing = 0;
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) differing += a[size_t(y) * w + x] != at(x + dx, y + dy);
      if (best.differing < 0 || differing < best.differing) {
        best.differing = differing;
        best.dx = dx;
        best.dy = dy;
      }
    }
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char v = a[size_t(y) * w + x];
      best.ink += v;
      if (v == at(x + best.dx, y + best.dy)) continue;
      bool edge = false;
      for (int j = -1; j <= 1 && !edge; ++j)
        for (int i = -1; i <= 1 && !edge; ++i) {
          const int u = std::clamp(x + i, 0, w - 1), t = std::clamp(y + j, 0, h - 1);
          edge = a[size_t(t) * w + u] != v;
        }
      best.inside += !edge;
    }
  return best;
}

class PrintQueueJourney : public QvPrintJourney {
 protected:
  PrintQueueJourney() : QvPrintJourney("printqueue") {}
};

}  // namespace

TEST_P(PrintQueueJourney, APagePrintedOnAPdfQueueShowsTheSheetThePageOutputRenders) {
  PrivateCups cups;
  const std::string missing = cups.Start();
  if (!missing.empty()) {
    if (std::getenv("CI")) FAIL() << missing;
    GTEST_SKIP() << missing;
  }
  const std::string page = Home().Tmp() + "/printed.qpg";
  ASSERT_TRUE(WritePage(page));
  QvPageScreen &s = Screen();
  {
    QvProgram program;
    const QvXWindow f = StartOnPrintServer(program, cups.Socket(), {page});
    ASSERT_GT(f.width, 0);
    ASSERT_GT(FindPaper(f).Width(), 0);
    PrintFromFileMenu(f, "1", 120000);
    s.QuitProgram(program, f);
  }
  ASSERT_TRUE(cups.AwaitJobs(120000)) << "the queue's job did not complete: " << cups.ErrorLog();
  const std::vector<std::string> written = cups.Written();
  ASSERT_EQ(written.size(), 1u) << "PDF files the queue wrote";

  const std::string name = "printqueue_" + QvJourneyName(::testing::TestParamInfo<QvTestWm>(GetParam(), 0));
  const std::string png = Home().Tmp() + "/drawn.png";
  ASSERT_TRUE(QvDrawPdf(written[0], kPrinterDpi, png)) << "Ghostscript could not draw " << written[0];
  QImageReader::setAllocationLimit(0);
  const QImage drawn = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(drawn.isNull()) << png;
  drawn.save(QString::fromStdString(name + "_drawn.png"));

  const QImage sheet = RenderedSheet(page, Home().Tmp() + "/sink");
  ASSERT_FALSE(sheet.isNull()) << "the page output rendered no sheet";
  sheet.save(QString::fromStdString(name + "_sheet.png"));
  // An A4 sheet at the printer's resolution; the PDF's page is A4 in whole points.
  EXPECT_EQ(sheet.width(), 2480);
  EXPECT_EQ(sheet.height(), 3507);
  EXPECT_NEAR(drawn.width(), sheet.width(), 2);
  EXPECT_NEAR(drawn.height(), sheet.height(), 2);

  const Comparison c = Compare(sheet, drawn);
  std::printf("the drawn PDF lies at (%d, %d) on the sheet; %ld pixels differ, %ld away from the ink's edges; ink %ld\n",
              c.dx, c.dy, c.differing, c.inside, c.ink);
  // The page's ink, at half its pixels.
  long pageInk = 0;
  for (const UCRect &r : kInk) pageInk += long(r.Width() / 2) * (r.Height() / 2);
  EXPECT_GE(c.ink, pageInk) << "the rendered sheet lacks the page's ink";
  EXPECT_EQ(c.inside, 0) << "pixels away from the ink's edges where the PDF and the sheet differ (shift " << c.dx
                         << ", " << c.dy << "; " << c.differing << " differ in all)";
  EXPECT_LT(c.differing, c.ink / 50) << "pixels at the ink's edges that differ";
}

INSTANTIATE_TEST_SUITE_P(WindowManagers, PrintQueueJourney, ::testing::Values(QvTestWm::kNone, QvTestWm::kOpenbox),
                         QvJourneyName);

}  // namespace printqueue_test
