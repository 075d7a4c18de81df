// A print server of a journey's own (its configuration, spool, log and socket in a temporary folder, reached
// through CUPS_SERVER) with one PDF queue. Include it after printjourney.h.
#pragma once

#include <cups/cups.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

inline void QvWriteTextFile(const std::string &path, const std::string &text) { std::ofstream(path) << text; }

inline constexpr const char *kQvPdfQueue = "qvpdf";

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
      std::filesystem::remove_all(dir_, e);
    }
  }

  // Empty when the server runs with the queue; else what is missing. The queue prints at the resolution
  // given (dots per inch), or at its driver's default, on the paper named (its driver's name, "Letter"),
  // or on its default.
  std::string Start(int dpi = 0, const std::string &paper = "") {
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
      std::filesystem::create_directories(dir_ + "/" + sub);
    // The filters keep their working files there.
    chmod((dir_ + "/tmp").c_str(), 01777);
    QvWriteTextFile(dir_ + "/etc/cupsd.conf", "Listen " + Socket() +
                                            "\nLogLevel info\nWebInterface No\nBrowsing No\nDefaultAuthType None\n"
                                            "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    QvWriteTextFile(dir_ + "/etc/cups-files.conf",
              "ServerRoot " + dir_ + "/etc\nRequestRoot " + dir_ + "/spool\nTempDir " + dir_ + "/tmp\nCacheDir " +
                  dir_ + "/cache\nStateDir " + dir_ + "/state\nServerBin /usr/lib/cups\nDataDir /usr/share/cups\n" +
                  "AccessLog " + dir_ + "/log/access_log\nErrorLog " + dir_ + "/log/error_log\nPageLog " + dir_ +
                  "/log/page_log\nSystemGroup root\nFileDevice No\n");
    QvWriteTextFile(dir_ + "/cups-pdf.conf", "Out " + PdfFolder() + "\nAnonDirName " + PdfFolder() + "\nSpool " + dir_ +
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
    const std::string add = std::string("CUPS_SERVER=") + Socket() + " /usr/sbin/lpadmin -p " + kQvPdfQueue +
                            " -E -v cups-pdf:/ -P " + kPpd +
                            (dpi > 0 ? " -o Resolution=" + std::to_string(dpi) + "dpi" : std::string()) +
                            (paper.empty() ? std::string() : " -o PageSize=" + paper) +
                            " >/dev/null 2>&1 && CUPS_SERVER=" + Socket() +
                            " /usr/sbin/lpadmin -d " + kQvPdfQueue + " >/dev/null 2>&1";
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
      const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQvPdfQueue, 0, CUPS_WHICHJOBS_ALL);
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
    for (const auto &entry : std::filesystem::directory_iterator(PdfFolder(), e))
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

// The queue's print server started at the resolution (and on the paper) given; false, with the test
// failed in CI and skipped elsewhere, when it cannot run.
inline bool QvStartPrivateCups(PrivateCups &cups, int dpi, const std::string &paper = "") {
  const std::string missing = cups.Start(dpi, paper);
  if (missing.empty()) return true;
  if (std::getenv("CI"))
    ADD_FAILURE() << missing;
  else
    [&] { GTEST_SKIP() << missing; }();
  return false;
}

// Ghostscript draws the PDF in grey at the resolution into the PNG file; false when it could not.
inline bool QvDrawPdf(const std::string &pdf, int dpi, const std::string &png) {
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r" + std::to_string(dpi) +
                              " -sDEVICE=pnggray -sOutputFile=" + png + " " + pdf + " 2>/dev/null";
  return std::system(command.c_str()) == 0;
}
