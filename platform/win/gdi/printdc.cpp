// Printer device contexts: a memory DC over a page-sized bitmap; every finished page goes as one image into
// a PDF document, which EndDocA hands to the print system (or keeps in the driver's sink folder). A page
// drawn only in black and white or in grey goes as such, at the printer's resolution.
#include <cups/cups.h>

#include <QDir>
#include <QFile>
#include <QImage>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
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

// A PDF of whole-page images, written as the pages come: each page one image in the colour space its
// pixels need (1-bit or 8-bit grey, else RGB), filling the page at the printer's resolution.
class PdfFile {
 public:
  PdfFile(const std::string &path, int dpi, const std::string &title) : m_dpi(dpi), m_title(title) {
    m_file = std::fopen(path.c_str(), "wb");
    m_ok = m_file != nullptr;
    // Object 1 the catalogue, 2 the page tree, 3 the information: written last, when the pages are known.
    m_offsets.assign(3, 0);
    put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  }
  ~PdfFile() {
    if (m_file) std::fclose(m_file);
  }
  PdfFile(const PdfFile &) = delete;
  PdfFile &operator=(const PdfFile &) = delete;

  // false when it could not be written
  bool AddPage(const QImage &rgb) {
    const int w = rgb.width(), h = rgb.height();
    bool grey = true, twoLevel = true;
    for (int y = 0; y < h && grey; ++y) {
      const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
      for (int x = 0; x < w; ++x) {
        const int r = qRed(row[x]), g = qGreen(row[x]), b = qBlue(row[x]);
        if (r != g || g != b) {
          grey = false;
          break;
        }
        if (r != 0 && r != 255) twoLevel = false;
      }
    }
    QByteArray data;
    const char *space = grey ? "/DeviceGray" : "/DeviceRGB";
    const int bits = grey && twoLevel ? 1 : 8;
    if (grey && twoLevel) {
      const int stride = (w + 7) / 8;
      data.resize(static_cast<qsizetype>(stride) * h);
      std::memset(data.data(), 0, static_cast<size_t>(data.size()));
      for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        auto *out = reinterpret_cast<unsigned char *>(data.data()) + static_cast<size_t>(y) * stride;
        for (int x = 0; x < w; ++x)
          if (qRed(row[x])) out[x >> 3] |= static_cast<unsigned char>(0x80 >> (x & 7));
      }
    } else {
      const int channels = grey ? 1 : 3;
      data.resize(static_cast<qsizetype>(w) * h * channels);
      auto *out = reinterpret_cast<unsigned char *>(data.data());
      for (int y = 0; y < h; ++y) {
        const auto *row = reinterpret_cast<const QRgb *>(rgb.constScanLine(y));
        for (int x = 0; x < w; ++x) {
          *out++ = static_cast<unsigned char>(qRed(row[x]));
          if (channels == 3) {
            *out++ = static_cast<unsigned char>(qGreen(row[x]));
            *out++ = static_cast<unsigned char>(qBlue(row[x]));
          }
        }
      }
    }
    // The zlib stream without the four bytes of length that Qt puts before it.
    const QByteArray packed = qCompress(data, 6).mid(4);
    data.clear();
    const double pw = w * 72.0 / m_dpi, ph = h * 72.0 / m_dpi;
    const int image = Begin();
    put("<< /Type /XObject /Subtype /Image /Width " + std::to_string(w) + " /Height " + std::to_string(h) +
        " /ColorSpace " + space + " /BitsPerComponent " + std::to_string(bits) +
        " /Filter /FlateDecode /Length " + std::to_string(packed.size()) + " >>\nstream\n");
    write(packed.constData(), static_cast<size_t>(packed.size()));
    put("\nendstream\nendobj\n");
    const std::string draw = "q " + Number(pw) + " 0 0 " + Number(ph) + " 0 0 cm /Im Do Q\n";
    const int content = Begin();
    put("<< /Length " + std::to_string(draw.size()) + " >>\nstream\n" + draw + "endstream\nendobj\n");
    const int page = Begin();
    put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + Number(pw) + " " + Number(ph) + "] /Resources << /XObject << /Im " +
        std::to_string(image) + " 0 R >> >> /Contents " + std::to_string(content) + " 0 R >>\nendobj\n");
    m_pages.push_back(page);
    return m_ok;
  }

  // false when the file is not whole
  bool Close() {
    if (!m_file) return false;
    Begin(1);
    put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");
    Begin(2);
    std::string kids;
    for (int p : m_pages) kids += std::to_string(p) + " 0 R ";
    put("<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(m_pages.size()) + " >>\nendobj\n");
    Begin(3);
    put("<< /Title (" + Escaped(m_title) + ") /Producer (Quillvessel) >>\nendobj\n");
    const long xref = std::ftell(m_file);
    put("xref\n0 " + std::to_string(m_offsets.size() + 1) + "\n0000000000 65535 f \n");
    for (long at : m_offsets) {
      char line[32];
      std::snprintf(line, sizeof line, "%010ld 00000 n \n", at);
      put(line);
    }
    put("trailer\n<< /Size " + std::to_string(m_offsets.size() + 1) + " /Root 1 0 R /Info 3 0 R >>\nstartxref\n" +
        std::to_string(xref) + "\n%%EOF\n");
    const bool ok = m_ok && std::fflush(m_file) == 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return ok && closed;
  }

 private:
  // Starts object n (a new one when 0); its number.
  int Begin(int n = 0) {
    if (!n) {
      m_offsets.push_back(0);
      n = static_cast<int>(m_offsets.size());
    }
    m_offsets[static_cast<size_t>(n - 1)] = m_file ? std::ftell(m_file) : 0;
    put(std::to_string(n) + " 0 obj\n");
    return n;
  }
  void put(const std::string &text) { write(text.data(), text.size()); }
  void write(const char *bytes, size_t size) {
    if (m_file && std::fwrite(bytes, 1, size, m_file) != size) m_ok = false;
  }
  static std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return text;
  }
  static std::string Escaped(const std::string &text) {
    std::string out;
    for (char c : text) {
      if (c == '(' || c == ')' || c == '\\') out += '\\';
      out += c;
    }
    return out;
  }

  FILE *m_file = nullptr;
  bool m_ok = false;
  int m_dpi;
  std::string m_title;
  std::vector<long> m_offsets;
  std::vector<int> m_pages;
};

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
  std::unique_ptr<PdfFile> pdf;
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

// Dots per inch from "600dpi", "600x1200dpi" or "236dpcm": the smaller of the two; 0 when unreadable.
int resolutionValue(const char *text) {
  if (!text) return 0;
  char *end = nullptr;
  long x = std::strtol(text, &end, 10), y = x;
  if (end && *end == 'x') y = std::strtol(end + 1, &end, 10);
  if (!end || end == text) return 0;
  long dpi = std::min(x, y);
  if (std::strcmp(end, "dpcm") == 0) dpi = dpi * 254 / 100;
  else if (std::strcmp(end, "dpi") != 0) return 0;
  return dpi >= 72 && dpi <= 9600 ? static_cast<int>(dpi) : 0;
}

// The resolution a print system's queue prints at by default; 0 when it does not tell.
int queueResolution(const std::string &name) {
  cups_dest_t *dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.c_str(), nullptr);
  if (!dest) return 0;
  int dpi = 0;
  for (const char *option : {"printer-resolution", "Resolution"})
    if (!dpi) dpi = resolutionValue(cupsGetOption(option, dest->num_options, dest->options));
  if (!dpi) {
    if (cups_dinfo_t *info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
      if (ipp_attribute_t *a = cupsFindDestDefault(CUPS_HTTP_DEFAULT, dest, info, "printer-resolution")) {
        ipp_res_t units = IPP_RES_PER_INCH;
        int y = 0;
        const int x = ippGetResolution(a, 0, &y, &units);
        int least = std::min(x, y);
        if (units == IPP_RES_PER_CM) least = least * 254 / 100;
        if (least >= 72 && least <= 9600) dpi = least;
      }
      cupsFreeDestInfo(info);
    }
  }
  cupsFreeDests(1, dest);
  return dpi;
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
  const bool ok = job.pdf && job.pdf->Close();
  job.pdf.reset();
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
  if (mode && mode->dmPrintQuality > 0) {
    job->dpi = mode->dmPrintQuality;
  } else if (source == 1) {
    // Unless the caller names one, the page is drawn at what the queue prints at.
    if (const int dpi = queueResolution(device)) job->dpi = dpi;
  }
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
  job->pdf = std::make_unique<PdfFile>(job->path, job->dpi, job->docName);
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
  const QImage page(reinterpret_cast<const uchar *>(job->bits), job->width, job->height, job->width * 4,
                    QImage::Format_RGB32);
  if (!job->pdf || !job->pdf->AddPage(page)) {
    setLastError(ERROR_WRITE_FAULT);
    return SP_ERROR;
  }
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
