// Printer device contexts: a memory DC over a page-sized bitmap; every finished page is drawn into a PDF
// document, which EndDocA hands to the print system (or keeps in the driver's sink folder).
#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/win/core/wincore_p.h"
#include "platform/win/dialog/commdlg_p.h"
#include "platform/win/gdi/gdi_p.h"
#include "platform/win/wincommdlg.h"
#include "platform/win/windows.h"

namespace qvw {
namespace {

constexpr int kDefaultDpi = 300;

struct PrintJob {
  std::string printer;
  int source = 0;  // as printerSource
  int dpi = kDefaultDpi;
  int width = 0, height = 0;  // pixels
  HBITMAP page = nullptr;
  uint32_t *bits = nullptr;
  bool inDoc = false, inPage = false;
  int jobId = 0;
  int pages = 0;
  int copies = 1;  // made by the print system from one drawn page
  std::string docName;
  std::string path;  // the PDF being written
  std::vector<QString> pictures;  // the sink's page pictures of this document
  std::unique_ptr<QPdfWriter> writer;
  std::unique_ptr<QPainter> painter;
};

struct PrintTable {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::unique_ptr<PrintJob>> jobs;
  std::string sink;
};
PrintTable &table() {
  static PrintTable *t = new PrintTable;
  return *t;
}

std::atomic<int> nextJob{1};

// Jobs are used by one printing thread at a time; the table only guards lookups.
PrintJob *findJob(HDC h) {
  std::lock_guard<std::mutex> g(table().lock);
  auto it = table().jobs.find(reinterpret_cast<uintptr_t>(h));
  return it == table().jobs.end() ? nullptr : it->second.get();
}

std::string sinkFolder() {
  std::lock_guard<std::mutex> g(table().lock);
  if (!table().sink.empty()) return table().sink;
  const std::string named = printSinkFromEnvironment();
  return named.empty() ? (QDir::tempPath() + "/qv-print-sink").toStdString() : named;
}

// "<folder>/<printer>-<job>" in the sink.
QString sinkName(const PrintJob &job) {
  return QString("%1/%2-%3").arg(QString::fromStdString(sinkFolder()), QString::fromStdString(job.printer)).arg(job.jobId);
}

// Paper in tenths of a millimetre from the device mode; A4 portrait when it names none.
void paperOf(const DEVMODEA *mode, int &w, int &h) {
  w = 2100;
  h = 2970;
  if (!mode) return;
  if (mode->dmPaperSize == DMPAPER_LETTER) {
    w = 2159;
    h = 2794;
  }
  if ((mode->dmFields & DM_PAPERWIDTH) && mode->dmPaperWidth > 0) w = mode->dmPaperWidth;
  if ((mode->dmFields & DM_PAPERLENGTH) && mode->dmPaperLength > 0) h = mode->dmPaperLength;
  if (mode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, h);
}

PrintJob *jobOrError(HDC h) {
  PrintJob *job = findJob(h);
  if (!job) setLastError(ERROR_INVALID_HANDLE);
  return job;
}

void whitePage(PrintJob &job) {
  std::memset(job.bits, 0xFF, static_cast<size_t>(job.width) * job.height * 4);
}

// Ends the PDF; false when it could not be written.
bool closeWriter(PrintJob &job) {
  bool ok = true;
  if (job.painter) ok = job.painter->end();
  job.painter.reset();
  job.writer.reset();
  return ok;
}

}  // namespace

bool printerDeviceCaps(HDC h, int index, int &value) {
  PrintJob *job = findJob(h);
  if (!job) return false;
  switch (index) {
    case HORZRES: value = job->width; return true;
    case VERTRES: value = job->height; return true;
    case LOGPIXELSX:
    case LOGPIXELSY: value = job->dpi; return true;
    case HORZSIZE: value = job->width * 254 / (job->dpi * 10); return true;
    case VERTSIZE: value = job->height * 254 / (job->dpi * 10); return true;
  }
  return false;
}

void forgetPrinterDC(HDC h) {
  std::unique_ptr<PrintJob> gone;
  {
    std::lock_guard<std::mutex> g(table().lock);
    auto it = table().jobs.find(reinterpret_cast<uintptr_t>(h));
    if (it == table().jobs.end()) return;
    gone = std::move(it->second);
    table().jobs.erase(it);
  }
  // A document never ended is dropped, not printed.
  if (gone->inDoc) {
    closeWriter(*gone);
    QFile::remove(QString::fromStdString(gone->path));
    for (const QString &picture : gone->pictures) QFile::remove(picture);
  }
  DeleteObject(gone->page);
}

}  // namespace qvw

using namespace qvw;

void winDriverSetPrintSink(const std::string &folder) {
  std::lock_guard<std::mutex> g(table().lock);
  table().sink = folder;
}

HDC CreateDCA(LPCSTR, LPCSTR device, LPCSTR, const DEVMODEA *mode) {
  const int source = device ? printerSource(device) : 0;
  if (!source) {
    setLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  auto job = std::make_unique<PrintJob>();
  job->printer = device;
  job->source = source;
  if (mode && mode->dmPrintQuality > 0) job->dpi = mode->dmPrintQuality;
  if (mode && (mode->dmFields & DM_COPIES) && mode->dmCopies > 1) job->copies = mode->dmCopies;
  int w = 0, h = 0;
  paperOf(mode, w, h);
  job->width = static_cast<int>(static_cast<int64_t>(w) * job->dpi / 254);
  job->height = static_cast<int>(static_cast<int64_t>(h) * job->dpi / 254);

  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = job->width;
  bi.bmiHeader.biHeight = -job->height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  void *bits = nullptr;
  job->page = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (!job->page || !bits) {
    if (job->page) DeleteObject(job->page);
    setLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  job->bits = static_cast<uint32_t *>(bits);
  whitePage(*job);
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, job->page);
  std::lock_guard<std::mutex> g(table().lock);
  table().jobs[reinterpret_cast<uintptr_t>(dc)] = std::move(job);
  return dc;
}

int StartDocA(HDC h, const DOCINFOA *info) {
  PrintJob *job = jobOrError(h);
  if (!job) return SP_ERROR;
  if (job->inDoc) {
    setLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  job->jobId = nextJob++;
  job->pages = 0;
  job->pictures.clear();
  job->docName = info && info->lpszDocName ? info->lpszDocName : "";
  QString folder = QDir::tempPath();
  if (job->source == 2) {
    folder = QString::fromStdString(sinkFolder());
    if (!QDir().mkpath(folder)) {
      setLastError(ERROR_PATH_NOT_FOUND);
      return SP_ERROR;
    }
  }
  // Written under a working name so the sink never shows a half-written job.
  job->path = QString("%1/%2-%3.pdf.part").arg(folder, QString::fromStdString(job->printer)).arg(job->jobId).toStdString();
  job->writer = std::make_unique<QPdfWriter>(QString::fromStdString(job->path));
  job->writer->setResolution(job->dpi);
  job->writer->setPageSize(QPageSize(QSizeF(job->width * 25.4 / job->dpi, job->height * 25.4 / job->dpi),
                                     QPageSize::Millimeter));
  job->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
  job->writer->setTitle(QString::fromStdString(job->docName));
  job->inDoc = true;
  return job->jobId;
}

int StartPage(HDC h) {
  PrintJob *job = jobOrError(h);
  if (!job) return SP_ERROR;
  if (!job->inDoc || job->inPage) {
    setLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  whitePage(*job);
  job->inPage = true;
  return 1;
}

int EndPage(HDC h) {
  PrintJob *job = jobOrError(h);
  if (!job) return SP_ERROR;
  if (!job->inPage) {
    setLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  job->inPage = false;
  if (!job->painter) {
    job->painter = std::make_unique<QPainter>();
    if (!job->painter->begin(job->writer.get())) {
      job->painter.reset();
      setLastError(ERROR_WRITE_FAULT);
      return SP_ERROR;
    }
  } else if (!job->writer->newPage()) {
    setLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  const QImage page(reinterpret_cast<const uchar *>(job->bits), job->width, job->height, job->width * 4,
                    QImage::Format_RGB32);
  job->painter->drawImage(QRect(0, 0, job->width, job->height), page);
  ++job->pages;
  // The sink also keeps every page as a picture, so that what was printed can be looked at.
  if (job->source == 2) {
    const QString picture = QString("%1-%2.png").arg(sinkName(*job)).arg(job->pages);
    if (!page.save(picture, "PNG")) {
      setLastError(ERROR_WRITE_FAULT);
      return SP_ERROR;
    }
    job->pictures.push_back(picture);
  }
  return 1;
}

int EndDocA(HDC h) {
  PrintJob *job = jobOrError(h);
  if (!job) return SP_ERROR;
  if (!job->inDoc) {
    setLastError(ERROR_INVALID_PARAMETER);
    return SP_ERROR;
  }
  job->inDoc = false;
  job->inPage = false;
  const QString part = QString::fromStdString(job->path);
  if (!closeWriter(*job)) {
    QFile::remove(part);
    setLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
  if (!job->pages) {  // nothing to print
    QFile::remove(part);
    return 1;
  }
  if (job->source == 2) {
    QFile count(sinkName(*job) + ".copies");
    if (!count.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        count.write(QByteArray::number(job->copies) + "\n") < 0 || !count.flush()) {
      QFile::remove(part);
      setLastError(ERROR_WRITE_FAULT);
      return SP_ERROR;
    }
    count.close();
    const QString done = part.chopped(5);
    QFile::remove(done);
    if (!QFile::rename(part, done)) {
      QFile::remove(part);
      setLastError(ERROR_WRITE_FAULT);
      return SP_ERROR;
    }
    return 1;
  }
  cups_option_t *options = nullptr;
  const int count = cupsAddOption("copies", std::to_string(job->copies).c_str(), 0, &options);
  const int id = cupsPrintFile(job->printer.c_str(), job->path.c_str(), job->docName.c_str(), count, options);
  cupsFreeOptions(count, options);
  QFile::remove(part);
  if (!id) {
    setLastError(ERROR_GEN_FAILURE);
    return SP_ERROR;
  }
  return 1;
}
