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

namespace printqueue_test {

namespace {

namespace fs = std::filesystem;

constexpr const char *kQueue = "qvpdf";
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

void WriteText(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

// A print server for this test alone. The queue's backend takes its output folder from one fixed
// configuration file of the system; the server runs in a mount namespace of its own where a file of the
// test's lies over that one, so the system's file stays as it is and its printers are never seen.
class PrivateCups {
 public:
  PrivateCups() = default;
  PrivateCups(const PrivateCups &) = delete;
  PrivateCups &operator=(const PrivateCups &) = delete;
  ~PrivateCups() {
    Stop();
    if (!dir_.empty()) {
      std::error_code e;
      fs::remove_all(dir_, e);
    }
  }

  // Empty when the server runs with the queue; else what is missing.
  std::string Start() {
    for (const char *tool : {"/usr/sbin/cupsd", "/usr/sbin/lpadmin", "/usr/bin/unshare"})
      if (access(tool, X_OK) != 0) return std::string("no ") + tool + " (scripts/setup installs it)";
    if (access("/usr/lib/cups/backend/cups-pdf", F_OK) != 0 || access(kPpd, R_OK) != 0 || access(kBackendConf, R_OK) != 0)
      return "no PDF queue driver (printer-driver-cups-pdf, which scripts/setup installs)";
    // A socket's path must be short: not below the test's home.
    char folder[] = "/tmp/qvcups-XXXXXX";
    if (!mkdtemp(folder)) return "no temporary folder";
    dir_ = folder;
    // The server's filters run as another user.
    chmod(folder, 0755);
    for (const char *sub : {"etc", "spool", "tmp", "cache", "state", "log", "pdf", "pdfspool"})
      fs::create_directories(dir_ + "/" + sub);
    // The filters keep their working files there.
    chmod((dir_ + "/tmp").c_str(), 01777);
    WriteText(dir_ + "/etc/cupsd.conf", "Listen " + Socket() +
                                            "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    WriteText(dir_ + "/etc/cups-files.conf",
              "ServerRoot " + dir_ + "/etc\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ + "/tmp\nCacheDir " +
                  dir_ + "/cache\nStateDir " + dir_ + "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n" +
                  "AccessLog " + dir_ + "/log/access_log\nErrorLog " + dir_ + "/log/error_log\nPageLog " + dir_ +
                  "/log/page_log\nSystemGroup root\nFileDevice No\n");
    WriteText(dir_ + "/cups-pdf.conf", "Out " + PdfFolder() + "\nAnonDirName " + PdfFolder() + "\nSpool " + dir_ +
                                           "/pdfspool\nLog " + dir_ + "/log\nGrp root\n");
    const std::string script = "mount --bind " + dir_ + "/cups-pdf.conf " + kBackendConf + " && exec /usr/sbin/cupsd -f -c " +
                               dir_ + "/etc/cupsd.conf -s " + dir_ + "/etc/cups-files.conf";
    const std::string log = dir_ + "/log/cupsd.out";
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    QvChildOptions options;
    if (out >= 0) options.fds = {{out, 1}, {out, 2}};
    // The private namespace's mounts do not reach the system's.
    const bool started = server_.Start("/usr/bin/unshare", {"--mount", "--propagation", "private", "sh", "-c", script},
                                       options);
    if (out >= 0) close(out);
    if (!started) return "no process for the server: " + server_.Error();
    cupsSetServer(Socket().c_str());
    const bool up = QvXWait::Poll([&] {
      if (Exited()) return true;
      http_t *http = httpConnect2(Socket().c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
      if (!http) return false;
      httpClose(http);
      return true;
    }, 30000);
    if (!up || Exited()) return "the print server did not start: " + Log(log);
    // The driver's note that printer drivers are going away is no failure.
    const std::string add = std::string("CUPS_SERVER=") + Socket() + " /usr/sbin/lpadmin -p " + kQueue +
                            " -E -v cups-pdf:/ -P " + kPpd + " >/dev/null 2>&1 && CUPS_SERVER=" + Socket() +
                            " /usr/sbin/lpadmin -d " + kQueue + " >/dev/null 2>&1";
    if (std::system(add.c_str()) != 0) return "the PDF queue could not be added: " + Log(dir_ + "/log/error_log");
    return "";
  }

  std::string Socket() const { return dir_ + "/cups.sock"; }
  std::string PdfFolder() const { return dir_ + "/pdf"; }

  // Waits until the queue holds a job and every job it holds has ended or stopped (a filter that
  // failed stops its job); whether the last one completed.
  bool AwaitJobs(int timeoutMs) {
    ipp_jstate_t last = IPP_JSTATE_PENDING;
    const bool ended = QvXWait::Poll([&] {
      cups_job_t *jobs = nullptr;
      const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
      bool done = n > 0;
      int newest = 0;
      for (int i = 0; i < n; ++i) {
        done = done && jobs[i].state >= IPP_JSTATE_STOPPED;
        if (jobs[i].id > newest) {
          newest = jobs[i].id;
          last = jobs[i].state;
        }
      }
      cupsFreeJobs(n, jobs);
      return done;
    }, timeoutMs);
    return ended && last == IPP_JSTATE_COMPLETED;
  }

  // The PDF files the queue wrote.
  std::vector<std::string> Written() const {
    std::vector<std::string> out;
    std::error_code e;
    for (const auto &entry : fs::directory_iterator(PdfFolder(), e))
      if (entry.path().extension() == ".pdf") out.push_back(entry.path().string());
    return out;
  }
  std::string ErrorLog() const { return Log(dir_ + "/log/error_log"); }

 private:
  static constexpr const char *kPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
  static constexpr const char *kBackendConf = "/etc/cups/cups-pdf.conf";

  bool Exited() { return !server_.Running(); }
  // The server ends its filters' jobs on SIGTERM; the rest of its group goes after the time.
  void Stop() { server_.Stop(10000); }
  static std::string Log(const std::string &path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.size() > 2000 ? text.substr(text.size() - 2000) : text;
  }

  std::string dir_;
  QvChildProcess server_;
};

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
    // The started program knows only the test's server and its one queue.
    setenv("CUPS_SERVER", cups.Socket().c_str(), 1);
    unsetenv("QV_PRINT_SINK");
    QvProgram program;
    const QvXWindow f = StartProgram(program, {page}, 40000);
    unsetenv("CUPS_SERVER");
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
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + std::to_string(kPrinterDpi) +
                              " -sDEVICE=pnggray -sOutputFile=" + png + " " + written[0] + " 2>/dev/null";
  ASSERT_EQ(std::system(command.c_str()), 0) << "Ghostscript could not draw " << written[0];
  QImageReader::setAllocationLimit(0);
  const QImage drawn = QImage(QString::fromStdString(png)).convertToFormat(QImage::Format_Grayscale8);
  ASSERT_FALSE(drawn.isNull()) << command;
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
