// The TIFF tests' fixture: a plug-in folder holding the built module, and the files and images they make.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/documents/testsupport/qvmaintest.h"
#include "core/plugins/qvfpibuiltin.h"
#include "core/plugins/qvfpimanager.h"
#include "core/plugins/qvfpiobjectbase.h"
#include "core/plugins/qvoffscreenforplugin.h"
#include "platform/icc/testsupport/icctestprofiles.h"
#include "plugins/tiff/qvtiff.h"
#include "plugins/tiff/testsupport/stopafter.h"

namespace tifftest {

namespace fs = std::filesystem;

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

inline Image Make(int bits, int w, int h, double resolution = 600) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), w, h, resolution);
  return image;
}

// A file of one LZW strip of 8-bit grey, 0 white, open for writing with its tags set: the strip and the
// close are the caller's.
inline TIFF *OpenGreyLzw(const fs::path &path, uint32_t width, uint32_t height) {
  TIFF *t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  return t;
}

// A pattern that changes across block borders: each pixel from its position.
inline uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 3) & 0xFF) | uint32_t((x ^ y) & 0xFF) << 8 | uint32_t((x + 2 * y) & 0xFF) << 16; }

inline void Fill(UCVOffscreen *image) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      const uint32_t c = Pattern(x, y);
      switch (image->GetBitCount()) {
        case 1: image->Set1BitColor(((x / 3 + y) % 3) == 0); break;
        case 8: image->Set8BitColor(static_cast<unsigned char>(c)); break;
        case 24: image->Set24BitColor(c); break;
        case 32: image->Set32BitColor(c | uint32_t((x * 5 + y) & 0xFF) << 24); break;
      }
    }
}

inline uint32_t Pixel(UCVOffscreen *image, int x, int y) {
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  switch (image->GetBitCount()) {
    case 1: return image->Get1BitColor();
    case 8: return image->Get8BitColor();
    case 24: return image->Get24BitColor();
    default: return image->Get32BitColor();
  }
}

// The plug-in's read of path into a new image of that size, cancelled after the given number of rows.
inline Image CancelledRead(const UCFilePath &path, int bits, int w, int h, int rows) {
  QVTIFF plugin;
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.filePath = path;
  EXPECT_EQ(plugin.Open(&record), 0);
  Image target = Make(bits, w, h);
  IUCVOffscreenImplT offscreen(target.get());
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, LONG(w), LONG(h)}, "rows", 255);
  StopAfter stop(rows);
  record.layer = &layer;
  record.abort = &stop;
  EXPECT_EQ(plugin.ReadImage(&record), QVFPI_RESULT_CANCELLED);
  return target;
}

// Pixels that differ by more than the margin in any byte.
inline int Differences(UCVOffscreen *a, UCVOffscreen *b, int margin = 0) {
  int n = 0;
  for (int y = 0; y < a->GetHeight(); ++y)
    for (int x = 0; x < a->GetWidth(); ++x) {
      const uint32_t p = Pixel(a, x, y), q = Pixel(b, x, y);
      for (int s = 0; s < 32; s += 8)
        if (std::abs(int((p >> s) & 0xFF) - int((q >> s) & 0xFF)) > margin) {
          ++n;
          break;
        }
    }
  return n;
}

// Little-endian TIFF made by hand: one directory of the entries given, their data after it.
struct TiffEntry {
  uint16_t tag, type;
  uint32_t count;
  std::vector<unsigned char> data;  // count values of the type
};

inline std::vector<unsigned char> Le(uint64_t v, int n) {
  std::vector<unsigned char> b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}
inline TiffEntry Short(uint16_t tag, uint16_t v) { return {tag, TIFF_SHORT, 1, Le(v, 2)}; }
inline TiffEntry Long(uint16_t tag, uint32_t v) { return {tag, TIFF_LONG, 1, Le(v, 4)}; }
inline TiffEntry Longs(uint16_t tag, const std::vector<uint32_t> &v) {
  TiffEntry e{tag, TIFF_LONG, uint32_t(v.size()), {}};
  for (uint32_t x : v) {
    const auto b = Le(x, 4);
    e.data.insert(e.data.end(), b.begin(), b.end());
  }
  return e;
}
inline TiffEntry Rational(uint16_t tag, uint32_t n, uint32_t d) {
  TiffEntry e{tag, TIFF_RATIONAL, 1, Le(n, 4)};
  const auto b = Le(d, 4);
  e.data.insert(e.data.end(), b.begin(), b.end());
  return e;
}
inline TiffEntry Double(uint16_t tag, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return {tag, TIFF_DOUBLE, 1, Le(u, 8)};
}

// The pixel bytes lie at offset 8, the directory after them; an entry's count above its data (a
// declared size) points at the directory's end and is left to the file's length.
inline void WriteTiff(const fs::path &path, const std::vector<unsigned char> &pixels, std::vector<TiffEntry> entries,
               uint64_t fileLength = 0) {
  std::sort(entries.begin(), entries.end(), [](const TiffEntry &a, const TiffEntry &b) { return a.tag < b.tag; });
  std::vector<unsigned char> f = {'I', 'I', 42, 0};
  const uint32_t ifd = uint32_t(8 + pixels.size() + (pixels.size() & 1));
  auto put = [&](const std::vector<unsigned char> &b) { f.insert(f.end(), b.begin(), b.end()); };
  put(Le(ifd, 4));
  put(pixels);
  if (pixels.size() & 1) f.push_back(0);
  put(Le(entries.size(), 2));
  uint32_t data = ifd + 2 + 12 * uint32_t(entries.size()) + 4;
  std::vector<unsigned char> tail;
  for (const TiffEntry &e : entries) {
    put(Le(e.tag, 2));
    put(Le(e.type, 2));
    put(Le(e.count, 4));
    if (e.data.size() <= 4 && e.data.size() == size_t(e.count) * TIFFDataWidth(TIFFDataType(e.type))) {
      std::vector<unsigned char> inline4 = e.data;
      inline4.resize(4);
      put(inline4);
    } else {
      put(Le(data + tail.size(), 4));
      tail.insert(tail.end(), e.data.begin(), e.data.end());
    }
  }
  put(Le(0, 4));
  put(tail);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char *>(f.data()), std::streamsize(f.size()));
  if (fileLength > f.size()) fs::resize_file(path, fileLength);
}

// An 8-bit grey image of w x h, uncompressed, its strips of `rows` rows at the given offsets.
inline std::vector<TiffEntry> Grey(uint32_t w, uint32_t h, uint32_t rows, const std::vector<uint32_t> &offsets,
                            const std::vector<uint32_t> &counts) {
  return {Long(TIFFTAG_IMAGEWIDTH, w),        Long(TIFFTAG_IMAGELENGTH, h),
          Short(TIFFTAG_BITSPERSAMPLE, 8),    Short(TIFFTAG_SAMPLESPERPIXEL, 1),
          Short(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE), Long(TIFFTAG_ROWSPERSTRIP, rows),
          Longs(TIFFTAG_STRIPOFFSETS, offsets), Longs(TIFFTAG_STRIPBYTECOUNTS, counts)};
}

// The profiles handed over that are still on disk.
inline int ProfileFiles() {
  int n = 0;
  std::error_code error;
  for (const auto &e : fs::directory_iterator(fs::temp_directory_path() / ("qvtiff-" + std::to_string(getuid())), error))
    n += e.path().extension() == ".icc";
  return n;
}

inline long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

class Tiff : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("qvtiff_" + std::to_string(getpid()) + "_" +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder / "PlugIn" / "Formats");
    // A temporary folder of the test's own, where a profile handed over is seen or missed.
    temp = folder.string() + "-tmp";
    fs::create_directories(temp);
    const char *was = std::getenv("TMPDIR");
    oldTemp = was ? was : "";
    setenv("TMPDIR", temp.c_str(), 1);
    fs::copy_file(QV_TIFF_MODULE, folder / "PlugIn" / "Formats" / "qvwTIFF.qsl");
    ASSERT_EQ(plugins.Initialize(UCFilePath((folder / "PlugIn").c_str())), 1);
    tiff = plugins.GetFPIModuleByExtention("tif", 0);
    ASSERT_NE(tiff, nullptr);
  }
  void TearDown() override {
    if (oldTemp.empty())
      unsetenv("TMPDIR");
    else
      setenv("TMPDIR", oldTemp.c_str(), 1);
    fs::remove_all(folder);
    fs::remove_all(temp);
  }
  UCFilePath File(const std::string &name) const { return UCFilePath((folder / name).c_str()); }
  void Write(const UCFilePath &path, UCVOffscreen *image, int compression = 0, IUCAbort *abort = nullptr) {
    QVFPIWRITEREQUEST request;
    request.path = path;
    request.image = image;
    request.compression = compression;
    request.abort = abort;
    tiff->WriteImage(request);
  }
  Image Read(const UCFilePath &path, int bits = 0, IUCAbort *abort = nullptr) {
    QVFPIREADREQUEST request;
    request.path = path;
    request.bitCount = bits;
    request.abort = abort;
    return Image(tiff->ReadImage(request), UCVOffscreen::DeleteOffscreen);
  }
  static int32_t ErrorOf(const std::function<void()> &work) { return ucErrorOf(work); }

  QVTestMain main;
  fs::path folder, temp;
  std::string oldTemp;
  QVFPIManager plugins;
  QVFPIModule *tiff = nullptr;
};

inline std::vector<unsigned char> Ramp(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 3);
  return v;
}

}  // namespace tifftest
