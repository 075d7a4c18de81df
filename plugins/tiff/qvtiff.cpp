#include "plugins/tiff/qvtiff.h"

#include <sched.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "common/archive/ucarchivefile.h"
#include "common/base/ucexception.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ulfile.h"
#include "plugins/tiff/qvtiffbilevel.h"
#include "plugins/tiff/qvtiffblocks.h"
#include "plugins/tiff/qvtifflzw.h"
#include "plugins/tiff/qvtiffsamples.h"

namespace {

using namespace qvtiffblocks;

// The caption of the writing progress.
constexpr const char *kWritingCaption = "\x54\x49\x46\x46\x83\x74\x83\x40\x83\x43\x83\x8B\x8F\x91\x82\xAB\x8F\x6F\x82\xB5\x92\x86\x2E\x2E\x2E";

// The progress of a write: shown from the first row to the end.
class Progress {
 public:
  Progress(const FILEPLUGINRECORD *record, int32_t rows) : m_bar(record->progress) {
    if (m_bar) m_bar->Create(rows, kWritingCaption);
  }
  ~Progress() {
    if (m_bar) m_bar->Destroy();
  }
  Progress(const Progress &) = delete;
  Progress &operator=(const Progress &) = delete;
  void Step() {
    if (m_bar) m_bar->StepIt();
  }

 private:
  IUCProgressBar *m_bar;
};

std::atomic<int> g_readThreads{0};

// Below this many pixels starting threads costs more than they save.
constexpr int64_t kThreadedPixels = 1 << 20;

// The threads a read of so many pixels uses, the caller's included.
int ReadThreads(int64_t pixels) {
  const int set = g_readThreads.load(std::memory_order_relaxed);
  if (set > 0) return std::min(set, 8);
  if (pixels < kThreadedPixels) return 1;
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  const int n = sched_getaffinity(0, sizeof cpus, &cpus) == 0 ? CPU_COUNT(&cpus) : 1;
  return std::clamp(n, 1, 4);
}

inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Helper threads that run one job at a time beside the caller: Start hands the job to every helper and
// returns, Wait returns once each has run it. A job is given the helper's number, from 0. Between the
// jobs of a read the helpers spin a little before they sleep: a band's job follows the last within
// microseconds, sooner than a sleeping thread wakes.
class Crew {
 public:
  explicit Crew(int helpers) {
    // A thread the system refuses leaves the job to those that started, or to the caller.
    try {
      for (int i = 0; i < helpers; ++i) m_threads.emplace_back([this, i] { Serve(i); });
    } catch (const std::system_error &) {
    }
  }
  ~Crew() {
    Wait();
    m_stop.store(true, std::memory_order_relaxed);
    m_round.fetch_add(1, std::memory_order_release);
    m_round.notify_all();
    for (std::thread &t : m_threads) t.join();
  }
  Crew(const Crew &) = delete;
  Crew &operator=(const Crew &) = delete;
  int Helpers() const { return int(m_threads.size()); }
  void Start(std::function<void(int)> job) {
    if (m_threads.empty()) return;
    m_job = std::move(job);
    m_busy.store(Helpers(), std::memory_order_relaxed);
    m_round.fetch_add(1, std::memory_order_release);
    m_round.notify_all();
  }
  void Wait() {
    for (int spin = 0; m_busy.load(std::memory_order_acquire) != 0 && spin < kSpins; ++spin) Pause();
    for (int busy; (busy = m_busy.load(std::memory_order_acquire)) != 0;) m_busy.wait(busy, std::memory_order_acquire);
  }

 private:
  static constexpr int kSpins = 20000;
  void Serve(int index) {
    for (uint64_t seen = 0;;) {
      for (int spin = 0; m_round.load(std::memory_order_acquire) == seen && spin < kSpins; ++spin) Pause();
      m_round.wait(seen, std::memory_order_acquire);
      seen = m_round.load(std::memory_order_acquire);
      if (m_stop.load(std::memory_order_relaxed)) return;
      m_job(index);
      if (m_busy.fetch_sub(1, std::memory_order_acq_rel) == 1) m_busy.notify_all();
    }
  }
  std::vector<std::thread> m_threads;
  std::function<void(int)> m_job;
  std::atomic<uint64_t> m_round{0};
  std::atomic<int> m_busy{0};
  std::atomic<bool> m_stop{false};
};

// The blocks of one block row as the host holds them for other threads: each block column's address of
// the row top, and the bytes from a row to the next.
struct HeldRow {
  std::vector<unsigned char *> columns;
  ptrdiff_t stride = 0;
  int32_t top = -1;
  // Whether the host holds blocks for threads at all; asked before anything is written.
  bool Offered(IUCOffscreen *image, int32_t width) {
    columns.assign(size_t((width + kBlock - 1) / kBlock), nullptr);
    return image->HoldBlockRow(0, columns.data(), 0) > 0;
  }
  bool Hold(IUCOffscreen *image, int32_t y) {
    top = y / kBlock * kBlock;
    stride = image->HoldBlockRow(top, columns.data(), int32_t(columns.size()));
    return stride > 0;
  }
  unsigned char *Row(int32_t column, int32_t y) const {
    unsigned char *first = columns[size_t(column)];
    return first ? first + (y - top) * stride : nullptr;
  }
};

// What a read on threads answers when the host holds no blocks for threads; nothing is written then.
constexpr int32_t kDeclined = -1;

// Colour of one LZW strip per row, the rows of a block row decoded on several threads at once, each
// into a row of its own and from there converted straight into the blocks. The caller reads the
// stored strips that shrank well first, which the plug-in's decoder takes; the others (noise,
// photographs) libtiff decodes faster, each helper through a handle of its own on the file. A row that
// fails there is left to libtiff on the caller's thread after, which words the error. kDeclined when
// the host holds no blocks for threads; nothing is written then.
int32_t ReadColourTogether(const FILEPLUGINRECORD *record, IUCOffscreen *image, QVTIFFFile &file, int threads,
                           int samples, QVTIFFSampleOrder order) {
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const size_t rowBytes = size_t(w) * size_t(samples);
  HeldRow held;
  if (!held.Offered(image, w)) return kDeclined;
  const int32_t columns = int32_t(held.columns.size());
  std::vector<unsigned char> raw;
  std::vector<size_t> at(kBlock + 1, 0);
  // Each row's way: the plug-in's decoder, libtiff, or libtiff on the caller's thread after.
  enum Way : char { kOwn, kLibtiff, kAfter };
  std::vector<Way> ways(kBlock, kOwn);
  int32_t read = 0;
  const auto convert = [&](const unsigned char *row, int32_t y) {
    for (int32_t c = 0; c < columns; ++c)
      if (unsigned char *dst = held.Row(c, y))
        QVTIFFConvertSamplesStreamed(row + size_t(c) * kBlock * size_t(samples), dst, std::min(kBlock, w - c * kBlock), order);
  };
  // Each thread's decoder and row, made before any thread starts.
  std::vector<std::unique_ptr<QVTIFFLzw>> decoders;
  std::vector<std::unique_ptr<unsigned char[]>> rows;
  for (int i = 0; i < threads; ++i) {
    decoders.push_back(std::make_unique<QVTIFFLzw>());
    rows.emplace_back(new (std::nothrow) unsigned char[rowBytes]);
    if (!rows.back()) return QVFPI_RESULT_NO_MEMORY;
  }
  // The helpers' own handles, opened by each the first time it needs one; null where it could not
  // open the same image.
  std::vector<std::unique_ptr<QVTIFFFile>> files(static_cast<size_t>(threads));
  std::vector<char> opened(size_t(threads), 0);
  const QVTIFFTags &tags = file.GetTags();
  const auto handle = [&](int index) -> QVTIFFFile * {
    if (index == threads - 1) return &file;
    if (!opened[size_t(index)]) {
      opened[size_t(index)] = 1;
      // Nothing leaves a helper's thread: a handle it cannot have leaves its rows to the caller.
      try {
        auto own = std::make_unique<QVTIFFFile>();
        if (own->OpenRead(record->filePath, true)) {
          const QVTIFFTags &t = own->GetTags();
          if (t.width == tags.width && t.height == tags.height && t.stripCount == tags.stripCount &&
              t.stripSize == tags.stripSize && t.rowsPerStrip == tags.rowsPerStrip &&
              t.compression == tags.compression && t.samplesPerPixel == tags.samplesPerPixel &&
              t.bitsPerSample == tags.bitsPerSample && own->RowBytes() == file.RowBytes())
            files[size_t(index)] = std::move(own);
        }
      } catch (...) {
      }
    }
    return files[size_t(index)].get();
  };
  RowFill fill(image, h);
  Crew crew(threads - 1);
  // A thread takes every so many groups of rows: no counter passes between the threads, whose caches
  // may lie far apart, and rows of much ink and of little are shared alike.
  const int32_t everyOther = crew.Helpers() + 1;
  constexpr int32_t kGroup = 8;
  const auto decode = [&](int index) {
    QVTIFFLzw &lzw = *decoders[size_t(index)];
    unsigned char *row = rows[size_t(index)].get();
    for (int32_t r = index * kGroup; r < read; r += (r % kGroup == kGroup - 1) ? (everyOther - 1) * kGroup + 1 : 1) {
      Way &way = ways[size_t(r)];
      if (way == kOwn) {
        lzw.Start(raw.data() + at[size_t(r)], at[size_t(r) + 1] - at[size_t(r)]);
        if (!lzw.Read(row, rowBytes)) way = kAfter;
      } else if (way == kLibtiff) {
        QVTIFFFile *from = handle(index);
        const int32_t y = held.top + r;
        const int32_t got = from ? from->ReadStrip(y, row, int32_t(rowBytes)) : -1;
        if (got <= 0 || got < from->StripBytes(y)) way = kAfter;
      }
      if (way != kAfter) convert(row, held.top + r);
    }
    QVTIFFStreamEnd();
  };
  for (int32_t y0 = 0; y0 < h; y0 += kBlock) {
    const int32_t n = std::min(kBlock, h - y0);
    raw.clear();
    // Each row is asked about before it is decoded, and a cancel keeps the rows before it.
    for (read = 0; read < n && !Aborted(record); ++read) {
      const int32_t y = y0 + read;
      const uint64_t stored = file.StoredBytes(y);
      Way &way = ways[size_t(read)];
      way = stored == 0 || stored * 4 > uint64_t(file.StripBytes(y)) ? kLibtiff : kOwn;
      if (way == kOwn && !file.AppendRawStrip(y, raw)) way = kAfter;
      at[size_t(read) + 1] = raw.size();
    }
    if (read) {
      fill.Before(y0);
      if (!held.Hold(image, y0)) return QVFPI_RESULT_FAILED;
      crew.Start(decode);
      decode(crew.Helpers());
      crew.Wait();
      unsigned char *row = rows[0].get();
      for (int32_t r = 0; r < read; ++r) {
        if (ways[size_t(r)] != kAfter) continue;
        const int32_t got = file.ReadStrip(y0 + r, row, int32_t(rowBytes));
        if (got <= 0 || got < file.StripBytes(y0 + r)) return QVFPI_RESULT_FAILED;
        convert(row, y0 + r);
      }
      QVTIFFStreamEnd();
      fill.Wrote(y0 + read);
    }
    if (read < n) return QVFPI_RESULT_CANCELLED;
  }
  return 0;
}

// Strips handed out row by row, a row possibly spanning two strips.
class StripRows {
 public:
  StripRows(QVTIFFFile &file, size_t rowBytes) : m_file(file), m_row(rowBytes) {
    const int32_t size = file.GetTags().stripSize;
    if (size <= 0) ucThrowError(QVFPI_RESULT_FAILED);
    m_strip.resize(static_cast<size_t>(size));
  }
  const unsigned char *Next() {
    Fill(m_row.data(), 1);
    return m_row.data();
  }
  // The next rows into dst. A strip of full size that fits is decoded in place.
  void Fill(unsigned char *dst, size_t rows) {
    const size_t bytes = rows * m_row.size();
    for (size_t done = 0; done < bytes;) {
      if (m_pos == m_have) {
        if (m_next >= m_file.GetTags().stripCount) ucThrowError(QVFPI_RESULT_FAILED);
        const int32_t strip = m_next++;
        const int32_t full = static_cast<int32_t>(m_strip.size());
        const bool inPlace = bytes - done >= m_strip.size() && m_file.StripBytes(strip) == full;
        unsigned char *to = inPlace ? dst + done : m_strip.data();
        const int32_t got = m_file.ReadStrip(strip, to, full);
        // A strip shorter than its rows is damaged: its rows are not made up.
        if (got <= 0 || got < m_file.StripBytes(strip)) ucThrowError(QVFPI_RESULT_FAILED);
        if (inPlace) {
          done += size_t(got);
          continue;
        }
        m_have = static_cast<size_t>(got);
        m_pos = 0;
      }
      const size_t n = std::min(bytes - done, m_have - m_pos);
      std::memcpy(dst + done, m_strip.data() + m_pos, n);
      done += n;
      m_pos += n;
    }
  }

 private:
  QVTIFFFile &m_file;
  std::vector<unsigned char> m_strip;
  std::vector<unsigned char> m_row;
  size_t m_have = 0, m_pos = 0;
  int32_t m_next = 0;
};

// What tells a file changed since it was opened: another file at the path, or new bytes or rights.
QVTIFFStamp StampOf(const char *path) {
  QVTIFFStamp stamp;
  std::string native;
  struct stat info {};
  if (!path || !ulPathToNative(path, native) || stat(native.c_str(), &info) != 0) return stamp;
  stamp.valid = true;
  stamp.device = uint64_t(info.st_dev);
  stamp.inode = uint64_t(info.st_ino);
  stamp.size = int64_t(info.st_size);
  stamp.modified = int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  stamp.changed = int64_t(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
  return stamp;
}

void CheckFileOpens(const char *path) {
  UCArchiveFile archive(0, 512000);
  archive.FileOpen(UCFilePath(path), static_cast<int>(GENERIC_READ), FILE_SHARE_READ, OPEN_EXISTING, 0);
  archive.FileClose();
}

}  // namespace

void QVTIFFSetReadThreads(int threads) { g_readThreads.store(std::max(threads, 0), std::memory_order_relaxed); }

QVTIFF::QVTIFF() : m_file(new QVTIFFFile) {}
QVTIFF::~QVTIFF() { RemoveProfile(); }

// The host has converted the image through the profile by now.
int32_t QVTIFF::Terminate() {
  RemoveProfile();
  ForgetOpened();
  return 0;
}

void QVTIFF::ForgetOpened() {
  if (m_kept) m_file->Close();
  m_kept = false;
  m_keptPath.clear();
}

void QVTIFF::RemoveProfile() {
  if (m_profileFile.IsEmpty()) return;
  std::string native;
  if (ulPathToNative(static_cast<const char *>(m_profileFile), native)) unlink(native.c_str());
  m_profileFile = UCFilePath();
}

void QVTIFF::HandOverProfile(FILEPLUGINRECORD *record) {
  RemoveProfile();
  const QVTIFFTags &t = m_file->GetTags();
  if (t.photometric != PHOTOMETRIC_SEPARATED || t.profile.empty()) return;
  m_profileFile = QVTIFFWriteProfile(t.profile);
  if (m_profileFile.IsEmpty()) return;
  // A path the field cannot hold whole names no file: the host then converts without the profile.
  const char *path = static_cast<const char *>(m_profileFile);
  if (std::strlen(path) >= sizeof record->profilePath) {
    RemoveProfile();
    return;
  }
  std::memset(record->profilePath, 0, sizeof record->profilePath);
  std::memcpy(record->profilePath, path, std::strlen(path));
}

int32_t QVTIFF::GetType(uint32_t *type) {
  *type = QVFPI_TYPE_READ | QVFPI_TYPE_WRITE;
  return 0;
}
int32_t QVTIFF::GetCaption(char *caption) {
  std::snprintf(caption, QVFPI_TEXT_SIZE, "TIFF");
  return 0;
}
int32_t QVTIFF::GetExtensions(char *extensions) {
  std::snprintf(extensions, QVFPI_TEXT_SIZE, "tif");
  return 0;
}
int32_t QVTIFF::GetFileType(uint32_t *code, int32_t index) {
  if (index == 0) *code = 0x54494646;  // 'TIFF'
  return 0;
}

int32_t QVTIFF::Open(FILEPLUGINRECORD *record) {
  return QVFPIGuarded([&] { return OpenFile(record); });
}
int32_t QVTIFF::ReadImage(FILEPLUGINRECORD *record) {
  return QVFPIGuarded([&] { return Read(record); });
}
int32_t QVTIFF::WriteImage(FILEPLUGINRECORD *record) {
  return QVFPIGuarded([&] { return Write(record); });
}

int32_t QVTIFF::OpenFile(FILEPLUGINRECORD *record) {
  ForgetOpened();
  m_filePath = record->filePath;
  // Why a file does not open is asked only of a file that does not: the check costs more than the
  // open of a small page.
  const QVTIFFStamp stamp = StampOf(record->filePath);
  if (!stamp.valid) CheckFileOpens(record->filePath);
  // A file that is no TIFF leaves the description as the host zeroed it: no size is the answer, which
  // the host refuses.
  if (!m_file->OpenRead(record->filePath, true)) {
    CheckFileOpens(record->filePath);
    return 0;
  }
  const QVTIFFTags &t = m_file->GetTags();
  record->width = static_cast<int32_t>(std::min<uint32_t>(t.width, INT32_MAX));
  record->height = static_cast<int32_t>(std::min<uint32_t>(t.height, INT32_MAX));
  record->fileResolution = t.xResolution;
  record->bitCount = t.samplesPerPixel * t.bitsPerSample;
  record->imageCount = 1;
  switch (t.photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
      record->colorMode = 0;
      break;
    case PHOTOMETRIC_RGB:
      record->colorMode = 3;
      break;
    case PHOTOMETRIC_PALETTE:
      record->colorMode = 3;
      record->bitCount = 24;
      break;
    case PHOTOMETRIC_SEPARATED:
      record->colorMode = 6;
      break;
    default:
      record->colorMode = -1;
  }
  // The read that follows takes the file as it is open, tags and all, while it stays the same file.
  m_kept = stamp.valid;
  m_keptPath = record->filePath ? record->filePath : "";
  m_keptStamp = stamp;
  if (!m_kept) m_file->Close();
  return 0;
}

bool QVTIFF::ReopenRead(const char *path) {
  const bool same = m_kept && path && m_keptPath == path && StampOf(path) == m_keptStamp;
  m_kept = false;
  m_keptPath.clear();
  if (same) {
    m_file->ReadProfile();
    return true;
  }
  m_file->Close();
  if (m_file->OpenRead(path, true, true)) return true;
  CheckFileOpens(path);
  return false;
}

int32_t QVTIFF::Read(FILEPLUGINRECORD *record) {
  // Rows are decoded as they are converted, a band at a time.
  const bool opened = ReopenRead(record->filePath);
  m_filePath = record->filePath;
  if (!opened) return QVFPI_RESULT_FAILED;
  const QVTIFFTags &t = m_file->GetTags();
  // A grey or black-and-white read refuses an image that would not fit in memory whole, as it did
  // when it read one.
  if (record->bitCount != 24 && record->bitCount != 32) {
    const uint64_t size = QVTIFFFile::ImageSize(t);
    if (size == 0 || size > m_file->OpenBudget()) return QVFPI_RESULT_FAILED;
  }
  HandOverProfile(record);
  IUCOffscreen *image = record->layer ? record->layer->GetOffscreen() : nullptr;
  if (!image) return QVFPI_RESULT_FAILED;
  // The file must fill the image the host made for it.
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  if (uint32_t(w) != t.width || uint32_t(h) != t.height || w <= 0 || h <= 0) return QVFPI_RESULT_FAILED;
  const int S = t.samplesPerPixel, B = t.bitsPerSample, P = t.photometric;
  const int bits = image->GetBitCount();
  Locked lock(image, 1);

  if (S == 1 && (B == 1 || B == 8) && P != PHOTOMETRIC_PALETTE) {
    if (B == 1 && P != PHOTOMETRIC_MINISWHITE && P != PHOTOMETRIC_MINISBLACK) return QVFPI_RESULT_FAILED;
    const size_t rowBytes = B == 1 ? (size_t(w) + 7) / 8 : size_t(w);
    if (m_file->RowBytes() != int64_t(rowBytes)) return QVFPI_RESULT_FAILED;
    // 1 black, or density: what the offscreen stores, from the file's sense of 0.
    const bool invert = P != PHOTOMETRIC_MINISWHITE;
    if (B == 1 && bits == 1) return QVTIFFReadBilevel(*m_file, image, record, invert);
    if (B == 8 && bits == 8) {
      const int32_t bandRows = BandRows(rowBytes);
      std::unique_ptr<unsigned char[]> band(new (std::nothrow) unsigned char[rowBytes * size_t(bandRows)]);
      if (!band) return QVFPI_RESULT_NO_MEMORY;
      const auto copy = [&](int32_t x, int32_t n, int32_t y, unsigned char *out) {
        // Stored past the caches: a page's blocks are not read again while the page is read.
        if (out) QVTIFFStreamBytes(band.get() + size_t(y % bandRows) * rowBytes + size_t(x), out, size_t(n));
      };
      // A block row whose rows all hold one value is handed to the host as that value, not written:
      // until a row differs, its rows are only counted.
      std::vector<unsigned char> flat(rowBytes);
      int32_t flatRows = 0;  // rows of the current block row from its top, all of flat's value, not written
      const auto writeFlat = [&](RowFill &fill, int32_t top) {
        fill.Before(top);
        ForEachBlockRow(image, top, flatRows, w, [&](int32_t x, int32_t n, int32_t, unsigned char *out) {
          if (out) QVTIFFStreamBytes(flat.data() + x, out, size_t(n));
        });
        flatRows = 0;
      };
      // Each row is asked about before it is decoded, and a cancel keeps the rows before it.
      RowFill fill(image, h);
      m_file->SetInvert(invert);
      for (int32_t y0 = 0; y0 < h; y0 += bandRows) {
        const int32_t n = std::min(bandRows, h - y0), top = y0 / kBlock * kBlock;
        int32_t read = 0;
        // A row its decoder knows to be of one byte is not looked at again.
        bool known = true;
        int value = -1;
        for (; read < n && !Aborted(record); ++read) {
          if (!m_file->ReadRow(uint32_t(y0 + read), band.get() + size_t(read) * rowBytes, size_t(read) * rowBytes))
            return QVFPI_RESULT_FAILED;
          const int byte = m_file->RowByte();
          if (byte < 0 || (read && byte != value)) known = false;
          value = byte;
        }
        // Still one value since the block row's top?
        bool same = read == n && flatRows == y0 - top;
        if (same) {
          if (flatRows == 0) std::memset(flat.data(), band[0], rowBytes);
          if (known)
            same = value == flat[0];
          else
            for (int32_t r = 0; r < n && same; ++r)
              same = std::memcmp(band.get() + size_t(r) * rowBytes, flat.data(), rowBytes) == 0;
        }
        if (same) {
          flatRows += n;
          const int32_t end = std::min(top + kBlock, h);
          if (y0 + n < end) continue;
          fill.End();
          if (image->SetBlockRowValue(top, (w + kBlock - 1) / kBlock, flat[0])) {
            flatRows = 0;
            continue;
          }
          writeFlat(fill, top);
          QVTIFFStreamEnd();
          fill.Wrote(end);
          continue;
        }
        if (flatRows) writeFlat(fill, top);
        if (read) {
          fill.Before(y0);
          ForEachBlockRow(image, y0, read, w, copy);
          QVTIFFStreamEnd();
          fill.Wrote(y0 + read);
        }
        if (read < n) return QVFPI_RESULT_CANCELLED;
      }
      return 0;
    }
    std::vector<unsigned char> row(rowBytes);
    for (int32_t y = 0; y < h; ++y) {
      if (Aborted(record)) return QVFPI_RESULT_CANCELLED;
      if (!m_file->ReadRow(uint32_t(y), row.data())) return QVFPI_RESULT_FAILED;
      image->MoveCursor(0, y);
      for (int32_t x = 0; x < w; ++x) {
        int ink = B == 1 ? (row[size_t(x) / 8] >> (7 - x % 8)) & 1 : row[size_t(x)];
        if (invert) ink = B == 1 ? 1 - ink : 255 - ink;
        const uint32_t level = B == 1 ? (ink ? 0 : 255) : static_cast<uint32_t>(255 - ink);
        image->Set24BitColor(level * 0x010101u);
        image->NextCursorX();
      }
    }
    return 0;
  }
  if (S == 1 && B == 8 && P == PHOTOMETRIC_PALETTE) {
    if (t.red.size() < 256 || t.green.size() < 256 || t.blue.size() < 256) return QVFPI_RESULT_FAILED;
    StripRows rows(*m_file, size_t(w));
    for (int32_t y = 0; y < h; ++y) {
      if (Aborted(record)) return QVFPI_RESULT_CANCELLED;
      const unsigned char *row = rows.Next();
      image->MoveCursor(0, y);
      for (int32_t x = 0; x < w; ++x) {
        const unsigned i = row[x];
        image->Set24BitColor(uint32_t(t.red[i] >> 8) | uint32_t(t.green[i] >> 8) << 8 | uint32_t(t.blue[i] >> 8) << 16);
        image->NextCursorX();
      }
    }
    return 0;
  }
  if (S == 1 && B == 1) return QVFPI_RESULT_FAILED;
  // A depth no conversion reads (16-bit grey, 48-bit colour) is refused rather than read as an empty
  // picture that looks like success.
  if (record->bitCount != 24 && record->bitCount != 32) return QVFPI_RESULT_FAILED;
  // Colour and four-sample files: 8-bit samples, interleaved.
  const bool rgb = record->bitCount == 24 && S == 3 && B == 8;
  const bool four = record->bitCount == 32 && S == 4 && B == 8;
  if ((!rgb && !four) || t.planarConfig != PLANARCONFIG_CONTIG) return QVFPI_RESULT_FAILED;
  const size_t rowBytes = size_t(w) * size_t(S);
  StripRows rows(*m_file, rowBytes);
  if ((rgb && (bits == 24 || bits == 32)) || (four && bits == 32)) {
    // A band of rows at a time, each block reached once for the band's rows. Every byte is filled from
    // the file before it is read.
    const int32_t bandRows = BandRows(rowBytes);
    std::unique_ptr<unsigned char[]> band(new (std::nothrow) unsigned char[rowBytes * size_t(bandRows)]);
    if (!band) return QVFPI_RESULT_NO_MEMORY;
    const QVTIFFSampleOrder order = four ? (P == PHOTOMETRIC_RGB ? QVTIFFSampleOrder::kRgba : QVTIFFSampleOrder::kCmyk)
                                         : (bits == 32 ? QVTIFFSampleOrder::kRgbTo32 : QVTIFFSampleOrder::kRgbTo24);
    // Rows of the file's own length go through the row reader, which decodes well shrunk LZW itself.
    const bool byRow = m_file->RowBytes() == int64_t(rowBytes);
    // What the program writes, a strip of LZW per row, decodes on several threads.
    const int threads = ReadThreads(int64_t(w) * h);
    if (threads > 1 && byRow && m_file->PlainLzw() && t.stripCount >= h && t.rowsPerStrip == 1) {
      const int32_t result = ReadColourTogether(record, image, *m_file, threads, S, order);
      if (result != kDeclined) return result;
    }
    RowFill fill(image, h);
    for (int32_t y0 = 0; y0 < h; y0 += bandRows) {
      const int32_t n = std::min(bandRows, h - y0);
      int32_t read = 0;
      for (; read < n && !Aborted(record); ++read) {
        unsigned char *row = band.get() + size_t(read) * rowBytes;
        if (!byRow)
          rows.Fill(row, 1);
        else if (!m_file->ReadRow(uint32_t(y0 + read), row, size_t(read) * rowBytes))
          return QVFPI_RESULT_FAILED;
      }
      // A cancel keeps the rows read before it.
      if (read) {
        fill.Before(y0);
        ForEachBlockRow(image, y0, read, w, [&](int32_t x, int32_t count, int32_t y, unsigned char *dst) {
          if (dst)
            QVTIFFConvertSamplesStreamed(band.get() + size_t(y - y0) * rowBytes + size_t(x) * size_t(S), dst, count, order);
        });
        QVTIFFStreamEnd();
        fill.Wrote(y0 + read);
      }
      if (read < n) return QVFPI_RESULT_CANCELLED;
    }
    return 0;
  }
  for (int32_t y = 0; y < h; ++y) {
    if (Aborted(record)) return QVFPI_RESULT_CANCELLED;
    const unsigned char *row = rows.Next();
    image->MoveCursor(0, y);
    for (int32_t x = 0; x < w; ++x) {
      const unsigned char *p = row + size_t(x) * size_t(S);
      image->Set24BitColor(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
      image->NextCursorX();
    }
  }
  return 0;
}

int32_t QVTIFF::Write(FILEPLUGINRECORD *record) {
  ForgetOpened();
  IUCOffscreen *image = record->layer ? record->layer->GetOffscreen() : nullptr;
  if (!image) return QVFPI_RESULT_FAILED;
  const double resolution = record->fileResolution > 0    ? record->fileResolution
                            : record->imageResolution > 0 ? record->imageResolution
                                                          : image->GetResolution();
  QVTIFFTags &tags = m_file->Tags();
  tags = QVTIFFTags();
  tags.xResolution = tags.yResolution = static_cast<float>(resolution);
  const int32_t w = image->GetWidth(), h = image->GetHeight();
  const int bits = image->GetBitCount();
  const bool cmyk = record->colorMode == 6;
  if (!cmyk && bits != 24 && bits != 8 && bits != 1) return QVFPI_RESULT_FAILED;
  if (cmyk && bits != 32) return QVFPI_RESULT_FAILED;
  if (w <= 0 || h <= 0) return QVFPI_RESULT_FAILED;
  const char *profile = record->profilePath;
  Locked lock(image, 0);
  Progress progress(record, h);

  if (bits == 24 || cmyk) {
    const int samples = cmyk ? 4 : 3;
    if (!m_file->BeginWrite(record->filePath, uint32_t(w), uint32_t(h), 8, uint16_t(samples),
                            cmyk ? PHOTOMETRIC_SEPARATED : PHOTOMETRIC_RGB, profile))
      return QVFPI_RESULT_FAILED;
    const size_t rowBytes = size_t(w) * size_t(samples);
    std::unique_ptr<unsigned char[]> band(new (std::nothrow) unsigned char[rowBytes * kBlock]);
    if (!band) {
      m_file->EndWrite();
      return QVFPI_RESULT_NO_MEMORY;
    }
    const QVTIFFSampleOrder order = cmyk ? QVTIFFSampleOrder::kCmyk : QVTIFFSampleOrder::kRgbTo24;
    for (int32_t y0 = 0; y0 < h; y0 += kBlock) {
      const int32_t n = std::min(kBlock, h - y0);
      ForEachBlockRow(image, y0, n, w, [&](int32_t x, int32_t count, int32_t y, const unsigned char *src) {
        unsigned char *dst = band.get() + size_t(y - y0) * rowBytes + size_t(x) * size_t(samples);
        if (src)
          QVTIFFConvertSamples(src, dst, count, order);
        else  // no ink, or white
          std::memset(dst, cmyk ? 0 : 255, size_t(count) * size_t(samples));
      });
      for (int32_t r = 0; r < n; ++r) {
        progress.Step();
        if (Aborted(record)) {
          m_file->EndWrite();
          return QVFPI_RESULT_CANCELLED;
        }
        if (!m_file->WriteStrip(uint32_t(y0 + r), band.get() + size_t(r) * rowBytes, static_cast<int32_t>(rowBytes))) {
          m_file->EndWrite();
          return QVFPI_RESULT_FAILED;
        }
      }
    }
    return m_file->EndWrite() ? 0 : QVFPI_RESULT_FAILED;
  }

  const size_t rowBytes = bits == 1 ? (size_t(w) + 7) / 8 : size_t(w);
  // Every byte is written below: the buffer starts uninitialised and goes to the encoder as it is.
  std::unique_ptr<unsigned char[]> buffer(new (std::nothrow) unsigned char[rowBytes * size_t(h)]);
  if (!buffer) return QVFPI_RESULT_NO_MEMORY;
  for (int32_t y0 = 0; y0 < h; y0 += kBlock) {
    const int32_t n = std::min(kBlock, h - y0);
    // Row by row as before: copying the band takes little next to encoding it.
    for (int32_t r = 0; r < n; ++r) {
      progress.Step();
      if (Aborted(record)) return QVFPI_RESULT_CANCELLED;
    }
    ForEachBlockRow(image, y0, n, w, [&](int32_t x, int32_t count, int32_t y, const unsigned char *src) {
      const size_t bytes = bits == 1 ? (size_t(count) + 7) / 8 : size_t(count);
      unsigned char *dst = buffer.get() + size_t(y) * rowBytes + (bits == 1 ? size_t(x) / 8 : size_t(x));
      if (src)
        std::memcpy(dst, src, bytes);
      else
        std::memset(dst, 0, bytes);
    });
    // The bits past the row's end stay clear.
    if (bits == 1 && (w & 7))
      for (int32_t y = y0; y < y0 + n; ++y)
        buffer[size_t(y) * rowBytes + rowBytes - 1] &= static_cast<unsigned char>(0xFF00 >> (w & 7));
  }
  m_file->AdoptImage(std::move(buffer), uint32_t(w), uint32_t(h), uint16_t(bits), 1, PHOTOMETRIC_MINISWHITE, profile);
  m_file->Tags().xResolution = m_file->Tags().yResolution = static_cast<float>(resolution);
  return m_file->Encode(record->filePath, record->compression);
}
