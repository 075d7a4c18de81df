#include "plugins/tiff/qvtifffile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <new>
#include <utility>

#include "common/base/ucexception.h"
#include "common/memory/ucimagebudget.h"
#include "core/plugins/qvfpiinterface.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ulmem.h"
#include "platform/win/winbase.h"
#include "plugins/tiff/qvtiffsamples.h"

namespace {

// The largest image buffer read or written in one piece.
constexpr uint64_t kLargestImage = uint64_t{1} << 30;
// The TIFF default, for resolutions that would place the picture as a dot or a wall.
constexpr float kDefaultDpi = 72;

// A file read whole, which libtiff takes as mapped: a small page's file costs less to read than to map
// and unmap.
constexpr size_t kReadWhole = 64 * 1024;

struct Whole {
  std::vector<unsigned char> bytes;
  uint64_t at = 0;
};

tmsize_t WholeRead(thandle_t h, void *to, tmsize_t n) {
  auto *f = static_cast<Whole *>(h);
  if (n <= 0 || f->at >= f->bytes.size()) return 0;
  const size_t got = std::min<uint64_t>(uint64_t(n), f->bytes.size() - f->at);
  std::memcpy(to, f->bytes.data() + f->at, got);
  f->at += got;
  return tmsize_t(got);
}
tmsize_t WholeWrite(thandle_t, void *, tmsize_t) { return -1; }
toff_t WholeSeek(thandle_t h, toff_t offset, int whence) {
  auto *f = static_cast<Whole *>(h);
  const uint64_t base = whence == SEEK_CUR ? f->at : whence == SEEK_END ? f->bytes.size() : 0;
  f->at = base + offset;
  return f->at;
}
int WholeClose(thandle_t h) {
  delete static_cast<Whole *>(h);
  return 0;
}
toff_t WholeSize(thandle_t h) { return static_cast<Whole *>(h)->bytes.size(); }
int WholeMap(thandle_t h, void **base, toff_t *size) {
  auto *f = static_cast<Whole *>(h);
  *base = f->bytes.data();
  *size = f->bytes.size();
  return 1;
}
void WholeUnmap(thandle_t, void *, toff_t) {}

// The file's bytes when it is small enough to be read whole; null otherwise or when it cannot be read.
std::unique_ptr<Whole> ReadSmall(const std::string &native) {
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  std::unique_ptr<Whole> whole;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 && size_t(info.st_size) <= kReadWhole) {
    whole = std::make_unique<Whole>();
    whole->bytes.resize(size_t(info.st_size));
    size_t done = 0;
    while (done < whole->bytes.size()) {
      const ssize_t n = read(fd, whole->bytes.data() + done, whole->bytes.size() - done);
      if (n <= 0) break;
      done += size_t(n);
    }
    // A file that changed its size under the read is left to the ordinary open.
    if (done != whole->bytes.size()) whole.reset();
  }
  close(fd);
  return whole;
}

TIFF *OpenNative(const char *path, const char *mode) {
  std::string native;
  if (!path || !ulPathToNative(path, native)) return nullptr;
  // libtiff reads every tag of a directory as it opens it: a huge declared tag must not cost its size.
  TIFFOpenOptions *options = TIFFOpenOptionsAlloc();
  if (!options) return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, QVTIFFFile::kLargestProfile);
  TIFF *tif = nullptr;
  if (std::strcmp(mode, "r") == 0) {
    if (std::unique_ptr<Whole> whole = ReadSmall(native)) {
      Whole *handle = whole.get();
      tif = TIFFClientOpenExt(native.c_str(), "r", handle, WholeRead, WholeWrite, WholeSeek, WholeClose, WholeSize,
                              WholeMap, WholeUnmap, options);
      // The close frees the bytes from now on; a failed open has not taken them.
      if (tif) whole.release();
      TIFFOpenOptionsFree(options);
      return tif;
    }
  }
  tif = TIFFOpenExt(native.c_str(), mode, options);
  TIFFOpenOptionsFree(options);
  return tif;
}

std::FILE *OpenFile(const UCFilePath &path, const char *mode) {
  std::string native;
  if (!ulPathToNative(static_cast<const char *>(path), native)) return nullptr;
  return std::fopen(native.c_str(), mode);
}

// How many image bytes one stored byte can give at most, for a row of rowBytes.
double LargestRatio(uint16_t compression, double rowBytes) {
  switch (compression) {
    case COMPRESSION_NONE: return 1;
    // A repeat of two bytes gives 128.
    case COMPRESSION_PACKBITS: return 64;
    // A code of at most 12 bits stands for a string of at most 4096 bytes.
    case COMPRESSION_LZW: return 2731;
    case COMPRESSION_ADOBE_DEFLATE:
    case COMPRESSION_DEFLATE: return 1032;
    // A fax row without a change takes one bit.
    case COMPRESSION_CCITTRLE:
    case COMPRESSION_CCITTRLEW:
    case COMPRESSION_CCITTFAX3:
    case COMPRESSION_CCITTFAX4: return 16 * std::max(rowBytes, 1.0);
    default: return 1 << 17;
  }
}

float SaneResolution(float dpi) { return float(ucUsableResolution(dpi, kDefaultDpi)); }

// An ICC profile starts with its own size and has the signature 'acsp' at byte 36.
bool LooksLikeProfile(const unsigned char *p, uint32_t n) {
  if (n < 132) return false;
  const uint32_t declared = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
  return declared >= 132 && declared <= n && std::memcmp(p + 36, "acsp", 4) == 0;
}

}  // namespace

UCFilePath QVTIFFWriteProfile(const std::vector<unsigned char> &profile) {
  char temp[MAX_PATH] = "", full[MAX_PATH] = "";
  const DWORD n = GetTempPathA(MAX_PATH, temp);
  if (profile.empty() || n == 0 || n >= MAX_PATH) return UCFilePath();
  if (GetLongPathNameA(temp, full, MAX_PATH) == 0) std::snprintf(full, sizeof full, "%s", temp);
  // A folder of this user's own, so that nobody else can put a link where the profile is written.
  UCFilePath folder(full);
  folder.CatSubPath(("qvtiff-" + std::to_string(getuid())).c_str());
  std::string native;
  if (!ulPathToNative(static_cast<const char *>(folder), native)) return UCFilePath();
  mkdir(native.c_str(), 0700);
  struct stat info {};
  if (lstat(native.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 0077) != 0)
    return UCFilePath();
  std::string name = native + "/profile-XXXXXX.icc";
  const int fd = mkstemps(name.data(), 4);
  if (fd < 0) return UCFilePath();
  size_t done = 0;
  while (done < profile.size()) {
    const ssize_t w = write(fd, profile.data() + done, profile.size() - done);
    if (w <= 0) break;
    done += size_t(w);
  }
  if (close(fd) != 0 || done != profile.size()) {
    unlink(name.c_str());
    return UCFilePath();
  }
  // A path the program cannot hold (259 bytes at most) names no profile: the file goes again.
  try {
    UCFilePath path(folder);
    path.CatSubPath(name.substr(native.size() + 1).c_str());
    return path;
  } catch (const UCException &) {
    unlink(name.c_str());
    return UCFilePath();
  }
}

namespace {

// The budget set through the plug-in, and the system's last answer with when it was given.
std::atomic<uint64_t> g_setBudget{0}, g_systemBudget{0};
std::atomic<int64_t> g_systemAskedAt{0};

}  // namespace

void QVTIFFFile::SetMemoryBudget(uint64_t bytes) {
  ucSetImageMemoryBudget(bytes);
  g_setBudget = bytes;
  g_systemAskedAt = 0;
}

// The system's answer is kept for a moment: asking again costs more than a small page's whole read,
// and free memory a second old bounds a buffer as well.
uint64_t QVTIFFFile::MemoryBudget() {
  if (g_setBudget) return ucImageMemoryBudget();
  const int64_t now =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count() + 1;
  const int64_t at = g_systemAskedAt;
  if (at != 0 && now - at < 1000) return g_systemBudget;
  const uint64_t budget = ucImageMemoryBudget();
  g_systemBudget = budget;
  g_systemAskedAt = now;
  return budget;
}

void QVTIFFFile::UlFree::operator()(unsigned char *p) const { ulFree(p); }

QVTIFFFile::~QVTIFFFile() { Close(); }

void QVTIFFFile::Close() {
  if (m_tif) TIFFClose(m_tif);
  m_tif = nullptr;
  m_buffer.reset();
  m_nextRow = 0;
  m_rowBytes = 0;
  m_strip.reset();
  m_stripRoom = 0;
  m_lzwAllowed = m_byLzw = m_g4Allowed = m_byG4 = m_invert = false;
  m_raw = std::vector<unsigned char>();
}

uint64_t QVTIFFFile::ImageSize(const QVTIFFTags &t) {
  uint64_t size = 0;
  if (t.samplesPerPixel == 1 && t.bitsPerSample == 8)
    size = uint64_t{t.width} * t.height;
  else if (t.samplesPerPixel == 1 && t.bitsPerSample == 1)
    size = uint64_t{t.height} * ((uint64_t{t.width} + 7) / 8);
  else
    size = uint64_t{t.width} * t.height * t.samplesPerPixel;
  return size <= kLargestImage ? size : 0;
}

bool QVTIFFFile::OpenRead(const char *path, bool tagsOnly, bool withProfile) {
  Close();
  m_tags = QVTIFFTags();
  m_tif = OpenNative(path, "r");
  if (!m_tif) return false;
  ReadTags(withProfile);
  // libtiff works the row's size out anew at each call: the rows ask for it once.
  m_rowBytes = size_t(TIFFScanlineSize64(m_tif));
  if (!Plausible() || (!tagsOnly && !ReadWhole())) {
    Close();
    return false;
  }
  // Plain LZW strips, their bits packed as TIFF's coders pack them, may go to the plug-in's decoder.
  uint16_t predictor = 1, fillOrder = FILLORDER_MSB2LSB;
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_PREDICTOR, &predictor);
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_FILLORDER, &fillOrder);
  m_lzwAllowed = m_tags.compression == COMPRESSION_LZW && predictor == 1 && fillOrder == FILLORDER_MSB2LSB &&
                 !TIFFIsTiled(m_tif) && m_tags.planarConfig == PLANARCONFIG_CONTIG;
  // Group 4 strips, their bits packed as TIFF's coders pack them, may go to the plug-in's decoder.
  // Its changes take 8 bytes a pixel: rows wider than any page are left to libtiff.
  m_g4Allowed = m_tags.compression == COMPRESSION_CCITTFAX4 && fillOrder == FILLORDER_MSB2LSB && !TIFFIsTiled(m_tif) &&
                m_tags.samplesPerPixel == 1 && m_tags.bitsPerSample == 1 && m_tags.width <= QVTIFFG4::kWidest;
  return true;
}

// The strips lie apart inside the file, and together hold enough bytes for the image declared.
bool QVTIFFFile::Plausible() {
  const QVTIFFTags &t = m_tags;
  if (t.width == 0 || t.height == 0 || t.stripCount <= 0 || t.stripSize <= 0) return false;
  m_openBudget = MemoryBudget();
  if (uint64_t(t.stripSize) > m_openBudget) return false;
  const uint64_t fileSize = TIFFGetSizeProc(m_tif)(TIFFClientdata(m_tif));
  std::vector<std::pair<uint64_t, uint64_t>> strips;
  strips.reserve(size_t(t.stripCount));
  for (int32_t i = 0; i < t.stripCount; ++i) {
    int error = 0;
    const uint64_t offset = TIFFGetStrileOffsetWithErr(m_tif, uint32_t(i), &error);
    const uint64_t count = error ? 0 : TIFFGetStrileByteCountWithErr(m_tif, uint32_t(i), &error);
    if (error || offset > fileSize || count > fileSize - offset) return false;
    if (count) strips.emplace_back(offset, count);
  }
  std::sort(strips.begin(), strips.end());
  uint64_t stored = 0, end = 0;
  for (const auto &[offset, count] : strips) {
    if (offset < end) return false;
    end = offset + count;
    stored += count;
  }
  const double rowBytes = std::ceil(double(t.width) * t.samplesPerPixel * std::max<uint16_t>(t.bitsPerSample, 1) / 8);
  return rowBytes * t.height <= double(stored) * LargestRatio(t.compression, rowBytes);
}

void QVTIFFFile::ReadTags(bool withProfile) {
  QVTIFFTags &t = m_tags;
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_BITSPERSAMPLE, &t.bitsPerSample);
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_SAMPLESPERPIXEL, &t.samplesPerPixel);
  TIFFGetField(m_tif, TIFFTAG_PHOTOMETRIC, &t.photometric);
  TIFFGetField(m_tif, TIFFTAG_IMAGEWIDTH, &t.width);
  TIFFGetField(m_tif, TIFFTAG_IMAGELENGTH, &t.height);
  if (TIFFGetField(m_tif, TIFFTAG_XRESOLUTION, &t.xResolution)) t.xResolution = SaneResolution(t.xResolution);
  if (TIFFGetField(m_tif, TIFFTAG_YRESOLUTION, &t.yResolution)) t.yResolution = SaneResolution(t.yResolution);
  TIFFGetField(m_tif, TIFFTAG_ROWSPERSTRIP, &t.rowsPerStrip);
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_COMPRESSION, &t.compression);
  TIFFGetFieldDefaulted(m_tif, TIFFTAG_PLANARCONFIG, &t.planarConfig);
  if (t.photometric == PHOTOMETRIC_PALETTE) {
    uint16_t bits = 0;
    uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    TIFFGetFieldDefaulted(m_tif, TIFFTAG_BITSPERSAMPLE, &bits);
    if (bits >= 1 && bits <= 16 && TIFFGetField(m_tif, TIFFTAG_COLORMAP, &r, &g, &b) && r && g && b) {
      const size_t n = size_t{1} << bits;
      t.red.assign(r, r + n);
      t.green.assign(g, g + n);
      t.blue.assign(b, b + n);
    }
  }
  if (withProfile) ExtractProfile();
  t.stripSize = static_cast<int32_t>(std::min<tmsize_t>(TIFFStripSize(m_tif), INT32_MAX));
  t.stripCount = static_cast<int32_t>(std::min<uint32_t>(TIFFNumberOfStrips(m_tif), INT32_MAX));
}

void QVTIFFFile::ExtractProfile() {
  uint32_t count = 0;
  void *data = nullptr;
  if (!TIFFGetField(m_tif, TIFFTAG_ICCPROFILE, &count, &data) || !data || count > kLargestProfile) return;
  const auto *bytes = static_cast<const unsigned char *>(data);
  if (LooksLikeProfile(bytes, count)) m_tags.profile.assign(bytes, bytes + count);
}

bool QVTIFFFile::ReadWhole() {
  const uint64_t size = ImageSize(m_tags);
  if (size == 0 || size > MemoryBudget() || m_tags.stripSize <= 0) return false;
  // Every byte is decoded into, or the buffer is dropped: it needs no clearing first.
  m_buffer.reset(new (std::nothrow) unsigned char[size]);
  if (!m_buffer) return false;
  uint64_t done = 0;
  for (int32_t strip = 0; strip < m_tags.stripCount && done < size; ++strip) {
    const tmsize_t want = static_cast<tmsize_t>(std::min<uint64_t>(uint64_t(m_tags.stripSize), size - done));
    const tmsize_t got = TIFFReadEncodedStrip(m_tif, static_cast<uint32_t>(strip), m_buffer.get() + done, want);
    // A strip shorter than its rows would leave blank rows in the picture.
    if (got == -1 || got < std::min<tmsize_t>(want, StripBytes(strip))) {
      m_buffer.reset();
      return false;
    }
    done += static_cast<uint64_t>(got);
  }
  if (done < size) m_buffer.reset();
  return m_buffer != nullptr;
}

int32_t QVTIFFFile::ReadStrip(int32_t index, unsigned char *buffer, int32_t size) {
  if (!m_tif || index < 0 || index >= m_tags.stripCount) return -1;
  const tmsize_t got = TIFFReadEncodedStrip(m_tif, static_cast<uint32_t>(index), buffer, size);
  return got < 0 ? -1 : static_cast<int32_t>(std::min<tmsize_t>(got, INT32_MAX));
}

uint64_t QVTIFFFile::StoredBytes(int32_t index) const {
  if (!m_tif || index < 0 || index >= m_tags.stripCount) return 0;
  int error = 0;
  const uint64_t stored = TIFFGetStrileByteCountWithErr(m_tif, uint32_t(index), &error);
  return error ? 0 : stored;
}

bool QVTIFFFile::AppendRawStrip(int32_t index, std::vector<unsigned char> &raw) {
  const uint64_t stored = StoredBytes(index);
  if (stored == 0 || stored > uint64_t(INT32_MAX)) return false;
  const size_t at = raw.size();
  raw.resize(at + size_t(stored));
  if (TIFFReadRawStrip(m_tif, uint32_t(index), raw.data() + at, tmsize_t(stored)) == tmsize_t(stored)) return true;
  raw.resize(at);
  return false;
}

int64_t QVTIFFFile::RowBytes() const { return m_tif ? int64_t(TIFFScanlineSize64(m_tif)) : 0; }

bool QVTIFFFile::DecodeStrip(uint32_t strip, bool cleared) {
  const int32_t want = StripBytes(int32_t(strip));
  if (want <= 0) return false;
  if (m_stripRoom < size_t(want)) {
    m_strip.reset();
    DWORD error = 0;
    m_strip.reset(static_cast<unsigned char *>(ulAllocUncleared(size_t(want), 0, &error)));
    m_stripRoom = m_strip ? size_t(want) : 0;
    if (!m_strip) return false;
  }
  if (cleared) std::memset(m_strip.get(), 0, size_t(want));
  // A strip shorter than its rows would leave blank rows in the picture.
  return TIFFReadEncodedStrip(m_tif, strip, m_strip.get(), want) >= want;
}

bool QVTIFFFile::ReadRow(uint32_t row, unsigned char *buffer, size_t history) {
  m_rowByte = -1;
  if (!m_tif || row != m_nextRow || row >= m_tags.height) return false;
  const uint32_t height = m_tags.height;
  const uint32_t per = m_tags.rowsPerStrip == 0 || m_tags.rowsPerStrip > height ? height : m_tags.rowsPerStrip;
  const uint32_t strip = row / per, first = strip * per;
  const size_t rowBytes = m_rowBytes;
  if (row == first) {
    m_byLzw = m_byG4 = false;
    int error = 0;
    const uint64_t stored = m_lzwAllowed ? TIFFGetStrileByteCountWithErr(m_tif, strip, &error) : 0;
    // Poorly shrunk strips (noise, photographs) decode faster whole.
    if (stored > 0 && !error && stored * 4 <= uint64_t(StripBytes(int32_t(strip)))) {
      m_raw.resize(size_t(stored));
      if (TIFFReadRawStrip(m_tif, strip, m_raw.data(), tmsize_t(stored)) == tmsize_t(stored)) {
        if (!m_lzw) m_lzw = std::make_unique<QVTIFFLzw>();
        m_lzw->Start(m_raw.data(), m_raw.size(), m_invert);
        m_byLzw = true;
      }
    }
    if (m_g4Allowed) {
      const uint64_t coded = TIFFGetStrileByteCountWithErr(m_tif, strip, &error);
      if (coded > 0 && !error) {
        m_raw.resize(size_t(coded));
        if (TIFFReadRawStrip(m_tif, strip, m_raw.data(), tmsize_t(coded)) == tmsize_t(coded)) {
          if (!m_g4) m_g4 = std::make_unique<QVTIFFG4>();
          m_g4->Start(m_raw.data(), m_raw.size(), m_tags.width);
          m_byG4 = true;
        }
      }
    }
    // A strip of this one row goes straight to the caller.
    if (!m_byLzw && !m_byG4 && per == 1 && StripBytes(int32_t(strip)) == int32_t(rowBytes)) {
      if (TIFFReadEncodedStrip(m_tif, strip, buffer, tmsize_t(rowBytes)) < tmsize_t(rowBytes)) return false;
      if (m_invert) QVTIFFInvertBytes(buffer, rowBytes);
      ++m_nextRow;
      return true;
    }
    if (!m_byLzw && !m_byG4 && !DecodeStrip(strip)) return false;
  }
  if (m_byG4) {
    if (m_g4->Read(buffer)) {
      if (m_invert) QVTIFFInvertBytes(buffer, rowBytes);
      ++m_nextRow;
      return true;
    }
    // A row the decoder does not take leaves the strip to libtiff, decoded whole as before. Rows libtiff
    // does not reach (a strip ending early) hold 0 bits rather than what the buffer held.
    m_byG4 = false;
    if (!DecodeStrip(strip, true)) return false;
  }
  if (m_byLzw) {
    if (m_lzw->Read(buffer, rowBytes, std::min(history, size_t(row - first) * rowBytes))) {
      m_rowByte = m_lzw->OneByte();
      ++m_nextRow;
      return true;
    }
    // What the decoder leaves is libtiff's: the strip again, whole, which also words any error.
    m_byLzw = false;
    if (!DecodeStrip(strip)) return false;
  }
  QVTIFFCopyBytes(m_strip.get() + size_t(row - first) * rowBytes, buffer, rowBytes, m_invert);
  ++m_nextRow;
  return true;
}

int32_t QVTIFFFile::StripBytes(int32_t index) const {
  if (!m_tif || index < 0 || index >= m_tags.stripCount) return 0;
  const uint32_t height = m_tags.height;
  const uint32_t per = m_tags.rowsPerStrip == 0 || m_tags.rowsPerStrip > height ? height : m_tags.rowsPerStrip;
  const uint64_t first = uint64_t(per) * uint32_t(index);
  if (first >= height) return 0;
  const auto rows = static_cast<uint32_t>(std::min<uint64_t>(per, height - first));
  return static_cast<int32_t>(std::min<tmsize_t>(TIFFVStripSize(m_tif, rows), INT32_MAX));
}

void QVTIFFFile::AdoptImage(std::unique_ptr<unsigned char[]> buffer, uint32_t width, uint32_t height,
                            uint16_t bitsPerSample, uint16_t samplesPerPixel, uint16_t photometric,
                            const char *profilePath) {
  SetImage(buffer.get(), width, height, bitsPerSample, samplesPerPixel, photometric, profilePath);
  m_adopted = std::move(buffer);
}

void QVTIFFFile::SetImage(const unsigned char *buffer, uint32_t width, uint32_t height, uint16_t bitsPerSample,
                          uint16_t samplesPerPixel, uint16_t photometric, const char *profilePath) {
  m_adopted.reset();
  m_image = buffer;
  m_tags.width = width;
  m_tags.height = height;
  m_tags.bitsPerSample = bitsPerSample;
  m_tags.samplesPerPixel = samplesPerPixel;
  m_tags.photometric = photometric;
  m_tags.planarConfig = PLANARCONFIG_CONTIG;
  m_tags.profilePath = profilePath ? profilePath : "";
}

std::unique_ptr<QVTIFFFile> QVTIFFFile::CreateOutput(const char *path, uint16_t compression) {
  auto out = std::make_unique<QVTIFFFile>();
  out->m_tags = m_tags;
  out->m_tags.compression = compression;
  out->m_tif = OpenNative(path, "w");
  if (!out->m_tif) return nullptr;
  const QVTIFFTags &t = out->m_tags;
  TIFF *tif = out->m_tif;
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, t.bitsPerSample);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, t.samplesPerPixel);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, t.photometric);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, t.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, t.height);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, t.planarConfig);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, t.xResolution);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, t.yResolution);
  if (TIFFSetField(tif, TIFFTAG_COMPRESSION, compression) != 1) return nullptr;
  if (t.rowsPerStrip) TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, t.rowsPerStrip);
  if (!t.profilePath.IsEmpty()) {
    if (std::FILE *f = OpenFile(t.profilePath, "rb")) {
      std::vector<unsigned char> bytes;
      unsigned char chunk[65536];
      for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;) bytes.insert(bytes.end(), chunk, chunk + n);
      std::fclose(f);
      if (!bytes.empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<uint32_t>(bytes.size()), bytes.data());
    }
  }
  return out;
}

int32_t QVTIFFFile::Encode(const char *path, int32_t choice) {
  static constexpr uint16_t kCompressions[] = {COMPRESSION_LZW, COMPRESSION_CCITTFAX4, COMPRESSION_PACKBITS,
                                               COMPRESSION_JPEG};
  if (choice < 0 || choice > 3 || !m_image) return QVFPI_RESULT_FAILED;
  const uint64_t size = ImageSize(m_tags);
  if (size == 0) return QVFPI_RESULT_FAILED;
  std::unique_ptr<QVTIFFFile> out = CreateOutput(path, kCompressions[choice]);
  if (!out) return QVFPI_RESULT_FAILED;
  // The encoder may work in the bytes it is given: a caller's image is copied first.
  if (m_adopted) {
    out->m_buffer = std::move(m_adopted);
    m_image = nullptr;
  } else {
    out->m_buffer.reset(new (std::nothrow) unsigned char[size]);
    if (!out->m_buffer) return QVFPI_RESULT_NO_MEMORY;
    std::memcpy(out->m_buffer.get(), m_image, size);
  }
  const bool written = TIFFWriteEncodedStrip(out->m_tif, 0, out->m_buffer.get(), static_cast<tmsize_t>(size)) != -1;
  const bool closed = TIFFFlush(out->m_tif) == 1;
  out->Close();
  return written && closed ? 0 : QVFPI_RESULT_FAILED;
}

bool QVTIFFFile::BeginWrite(const char *path, uint32_t width, uint32_t height, uint16_t bitsPerSample,
                            uint16_t samplesPerPixel, uint16_t photometric, const char *profilePath) {
  SetImage(nullptr, width, height, bitsPerSample, samplesPerPixel, photometric, profilePath);
  m_tags.rowsPerStrip = 1;
  m_output = CreateOutput(path, COMPRESSION_LZW);
  return m_output != nullptr;
}

bool QVTIFFFile::WriteStrip(uint32_t index, const unsigned char *data, int32_t size) {
  TIFF *tif = m_output ? m_output->m_tif : m_tif;
  return tif && TIFFWriteEncodedStrip(tif, index, const_cast<unsigned char *>(data), size) != -1;
}

bool QVTIFFFile::EndWrite() {
  if (!m_output) return false;
  const bool flushed = m_output->m_tif && TIFFFlush(m_output->m_tif) == 1;
  m_output.reset();
  return flushed;
}
