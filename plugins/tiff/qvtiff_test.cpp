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

namespace {

namespace fs = std::filesystem;

class Environment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0); }
};
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

Image Make(int bits, int w, int h, double resolution = 600) {
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), w, h, resolution);
  return image;
}

// A pattern that changes across block borders: each pixel from its position.
uint32_t Pattern(int x, int y) { return uint32_t((x * 7 + y * 3) & 0xFF) | uint32_t((x ^ y) & 0xFF) << 8 | uint32_t((x + 2 * y) & 0xFF) << 16; }

void Fill(UCVOffscreen *image) {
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

uint32_t Pixel(UCVOffscreen *image, int x, int y) {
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
Image CancelledRead(const UCFilePath &path, int bits, int w, int h, int rows) {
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
int Differences(UCVOffscreen *a, UCVOffscreen *b, int margin = 0) {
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

std::vector<unsigned char> Le(uint64_t v, int n) {
  std::vector<unsigned char> b;
  for (int i = 0; i < n; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
  return b;
}
TiffEntry Short(uint16_t tag, uint16_t v) { return {tag, TIFF_SHORT, 1, Le(v, 2)}; }
TiffEntry Long(uint16_t tag, uint32_t v) { return {tag, TIFF_LONG, 1, Le(v, 4)}; }
TiffEntry Longs(uint16_t tag, const std::vector<uint32_t> &v) {
  TiffEntry e{tag, TIFF_LONG, uint32_t(v.size()), {}};
  for (uint32_t x : v) {
    const auto b = Le(x, 4);
    e.data.insert(e.data.end(), b.begin(), b.end());
  }
  return e;
}
TiffEntry Rational(uint16_t tag, uint32_t n, uint32_t d) {
  TiffEntry e{tag, TIFF_RATIONAL, 1, Le(n, 4)};
  const auto b = Le(d, 4);
  e.data.insert(e.data.end(), b.begin(), b.end());
  return e;
}
TiffEntry Double(uint16_t tag, double v) {
  uint64_t u;
  std::memcpy(&u, &v, 8);
  return {tag, TIFF_DOUBLE, 1, Le(u, 8)};
}

// The pixel bytes lie at offset 8, the directory after them; an entry's count above its data (a
// declared size) points at the directory's end and is left to the file's length.
void WriteTiff(const fs::path &path, const std::vector<unsigned char> &pixels, std::vector<TiffEntry> entries,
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
std::vector<TiffEntry> Grey(uint32_t w, uint32_t h, uint32_t rows, const std::vector<uint32_t> &offsets,
                            const std::vector<uint32_t> &counts) {
  return {Long(TIFFTAG_IMAGEWIDTH, w),        Long(TIFFTAG_IMAGELENGTH, h),
          Short(TIFFTAG_BITSPERSAMPLE, 8),    Short(TIFFTAG_SAMPLESPERPIXEL, 1),
          Short(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE), Long(TIFFTAG_ROWSPERSTRIP, rows),
          Longs(TIFFTAG_STRIPOFFSETS, offsets), Longs(TIFFTAG_STRIPBYTECOUNTS, counts)};
}

// The profiles handed over that are still on disk.
int ProfileFiles() {
  int n = 0;
  std::error_code error;
  for (const auto &e : fs::directory_iterator(fs::temp_directory_path() / ("qvtiff-" + std::to_string(getuid())), error))
    n += e.path().extension() == ".icc";
  return n;
}

long PeakKilobytes() {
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
  static int32_t ErrorOf(const std::function<void()> &work) {
    try {
      work();
    } catch (const UCException &e) {
      return e.GetErrorCode();
    }
    return 0;
  }

  QVTestMain main;
  fs::path folder, temp;
  std::string oldTemp;
  QVFPIManager plugins;
  QVFPIModule *tiff = nullptr;
};

TEST_F(Tiff, TheSearchDescribesTheLibraryBelowThePlugInFolderAndSkipsWhatIsNotAPlugIn) {
  std::ofstream(folder / "PlugIn" / "broken.qsl") << "not a library";
  QVFPIManager again;
  ASSERT_EQ(again.Initialize(UCFilePath((folder / "PlugIn").c_str())), 1);
  ASSERT_EQ(again.GetFPICount(0), 1);
  QVFPIModule *m = again.GetFPIModule(0, QVFPI_TYPE_READ | QVFPI_TYPE_WRITE);
  ASSERT_NE(m, nullptr);
  UCString caption, extension;
  m->GetCaption(caption);
  m->GetExtension(extension, 0);
  EXPECT_EQ(caption, "TIFF");
  EXPECT_EQ(extension, "tif");
  EXPECT_EQ(m->GetType(), 3u);
  EXPECT_EQ(m->GetFileTypeCount(), 1);
  EXPECT_EQ(m->GetFileType(0), 0x54494646u);
  EXPECT_EQ(again.GetFPIModuleByExtention("TIF", 0), m);
  EXPECT_EQ(again.GetFPIModule(UCFilePath("/a/b.Tif"), QVFPI_TYPE_WRITE), m);
  EXPECT_EQ(again.GetFPIModule(1, 0), nullptr);
  EXPECT_EQ(again.GetFPIModule(0, QVFPI_TYPE_LAYERED), nullptr);
  UCString filter;
  ASSERT_EQ(again.CreateFilter(filter, 0, 1, '|'), 1);
  EXPECT_EQ(filter, "TIFF (*.tif)|*.tif|") << "one module gives no all-formats entry";

  QVFPIManager none;
  EXPECT_EQ(none.Initialize(UCFilePath((folder / "missing").c_str())), 0);
  EXPECT_EQ(none.GetFPICount(0), 0);
}

TEST_F(Tiff, ModulesAreKeptInCaptionOrderAndTheFilterListsEveryFormatLast) {
  plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"PNG", "tif"}));
  // The test module's caption is empty, so it sorts first and wins "tif".
  EXPECT_NE(plugins.GetFPIModuleByExtention("tif", 0), tiff);
  EXPECT_EQ(plugins.GetFPICount(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE), 1);
  UCString filter;
  ASSERT_EQ(plugins.CreateFilter(filter, QVFPI_TYPE_READ, 1, '|'), 1);
  const std::string text = filter.GetStr();
  EXPECT_EQ(text.rfind(" (*.png;*.tif)|*.png;*.tif|TIFF (*.tif)|*.tif|", 0), 0u) << text;
  EXPECT_NE(text.find("|*.png;*.tif;*.tif|"), std::string::npos) << text;
  plugins.DeleteFPIModule(0, QVFPI_TYPE_READ);
  EXPECT_EQ(plugins.GetFPIModuleByExtention("tif", 0), tiff);
}

TEST_F(Tiff, BlendCodesConvertBothWaysAndUnknownOnesGiveZero) {
  const std::pair<int32_t, int32_t> pairs[] = {{0x101, 1}, {0x105, 5}, {0x201, 6}, {0x306, 16}, {0x402, 18}};
  for (auto [layer, plugin] : pairs) {
    EXPECT_EQ(QVFPIManager::LayerToFPIBlendMode(layer), plugin);
    EXPECT_EQ(QVFPIManager::FPIToLayerBlendMode(plugin), layer);
  }
  EXPECT_EQ(QVFPIManager::LayerToFPIBlendMode(0x106), 0);
  EXPECT_EQ(QVFPIManager::FPIToLayerBlendMode(19), 0);
}

TEST_F(Tiff, ImagesComeBackAsTheyWereWrittenAtEveryDepthAndCompression) {
  // JPEG is lossy at the pattern's sharp steps: a few pixels may be off by more than a little; a colour
  // image is always written LZW, whatever is asked.
  struct Case {
    int bits, compression, margin, offPerMille;
  } cases[] = {{1, 0, 0, 0}, {1, 1, 0, 0}, {1, 2, 0, 0}, {8, 0, 0, 0},
               {8, 2, 0, 0}, {8, 3, 12, 50}, {24, 0, 0, 0}, {24, 3, 0, 0}};
  for (const Case &k : cases) {
    SCOPED_TRACE(std::to_string(k.bits) + " bits, compression " + std::to_string(k.compression));
    // Wider than one block, with a last block row partly used and a width not a multiple of 8.
    Image image = Make(k.bits, 301, 260, 350);
    Fill(image.get());
    const UCFilePath path = File("round.tif");
    Write(path, image.get(), k.compression);
    Image back = Read(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetBitCount(), k.bits);
    EXPECT_EQ(back->GetWidth(), 301);
    EXPECT_EQ(back->GetHeight(), 260);
    EXPECT_DOUBLE_EQ(back->GetResolution(), 350);
    EXPECT_LE(Differences(image.get(), back.get(), k.margin), 301 * 260 * k.offPerMille / 1000);
  }
}

TEST_F(Tiff, AFourSampleImageComesBackByteForByteAsCmykAtThirtyTwoBits) {
  // The plug-in's own write of a CMYK image, then the host's read at the file's own depth.
  Image image = Make(32, 270, 20);
  Fill(image.get());
  QVTIFF plugin;
  IUCVOffscreenImplT offscreen(image.get());
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, 270, 20}, "cmyk", 255);
  const UCFilePath path = File("cmyk.tif");
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.filePath = path;
  record.layer = &layer;
  record.colorMode = 6;
  ASSERT_EQ(plugin.WriteImage(&record), 0);
  FILEPLUGINRECORD opened{};
  opened.filePath = path;
  ASSERT_EQ(plugin.Open(&opened), 0);
  EXPECT_EQ(opened.colorMode, 6);
  EXPECT_EQ(opened.bitCount, 32);
  Image back = Read(path, -1);
  ASSERT_TRUE(back);
  EXPECT_EQ(Differences(image.get(), back.get()), 0);
  Image rgb = Read(path);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->GetBitCount(), 24) << "CMYK asked for nothing in particular reads as colour";
}

// Sees the profile a read hands over while it is there, and leaves the inks to the host's inversion.
class ProfileWitness final : public IQVFPICMYKConverter {
 public:
  int32_t ConvertCMYKToRGB(UCVOffscreen *, UCVOffscreen *, const char *profile) override {
    seen = profile;
    size = fs::exists(seen) ? fs::file_size(seen) : 0;
    return 2;
  }
  std::string seen;
  uintmax_t size = 0;
};

TEST_F(Tiff, CmykOutputEmbedsTheProfileAndTheReadHandsItBack) {
  const std::string cmyk = (folder / "cmyk.icc").string();
  ASSERT_TRUE(icctest::WriteCmyk(cmyk));
  // Inks in memory: black, yellow, magenta, cyan. Left red (magenta and yellow), right no ink.
  Image image = Make(32, 40, 30);
  {
    UCVOffscreenAutoLock lock(image.get(), 1);
    image->RectFill(UCRect(0, 0, 20, 30), 0, 0x0000FFFF);
    image->RectFill(UCRect(20, 0, 40, 30), 0, 0);
  }
  QVFPIWRITEREQUEST request;
  request.path = File("print.tif");
  request.image = image.get();
  request.cmykImage = 1;
  request.cmykProfile = cmyk.c_str();
  tiff->WriteImage(request);
  QVTIFFFile file;
  ASSERT_TRUE(file.OpenRead(request.path, true));
  EXPECT_EQ(file.GetTags().photometric, PHOTOMETRIC_SEPARATED);
  EXPECT_TRUE(file.GetTags().profile.empty()) << "read only when asked";
  ASSERT_TRUE(file.OpenRead(request.path, true, true));
  EXPECT_EQ(file.GetTags().profile.size(), fs::file_size(cmyk));
  ProfileWitness witness;
  QVFPIREADREQUEST read;
  read.path = request.path;
  read.cmyk = &witness;
  Image back(tiff->ReadImage(read), UCVOffscreen::DeleteOffscreen);
  ASSERT_TRUE(back);
  EXPECT_NE(witness.seen, cmyk) << "the plug-in hands over a copy of its own";
  EXPECT_EQ(witness.size, fs::file_size(cmyk));
  EXPECT_EQ(Pixel(back.get(), 5, 5), 0x0000FFu);
  EXPECT_EQ(Pixel(back.get(), 30, 5), 0xFFFFFFu);
  EXPECT_EQ(ProfileFiles(), 0) << "the handed-over profile goes with the read";
}

TEST_F(Tiff, FilesOfOtherWritersReadInTheProgramsSense) {
  // A palette file, a grey file with 0 black, a 1-bit file with 1 white, a 16-bit grey file.
  auto write = [&](const char *name, uint16_t bps, uint16_t photometric, const std::vector<unsigned char> &row,
                   int w) {
    const std::string path = (folder / name).string();
    TIFF *t = TIFFOpen(path.c_str(), "w");
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bps);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
    if (photometric == PHOTOMETRIC_PALETTE) {
      std::vector<uint16_t> r(256), g(256), b(256);
      r[1] = 0xFF00, g[2] = 0x8000, b[3] = 0x4000;
      TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, const_cast<unsigned char *>(row.data()), y, 0);
    TIFFClose(t);
    return UCFilePath(path.c_str());
  };
  Image palette = Read(write("palette.tif", 8, PHOTOMETRIC_PALETTE, {1, 2, 3, 0}, 4));
  ASSERT_TRUE(palette);
  EXPECT_EQ(palette->GetBitCount(), 24);
  EXPECT_EQ(Pixel(palette.get(), 0, 1), 0x0000FFu);
  EXPECT_EQ(Pixel(palette.get(), 1, 1), 0x008000u);
  EXPECT_EQ(Pixel(palette.get(), 2, 1), 0x400000u);

  Image grey = Read(write("grey.tif", 8, PHOTOMETRIC_MINISBLACK, {0, 255, 100}, 3));
  ASSERT_TRUE(grey);
  EXPECT_EQ(Pixel(grey.get(), 0, 0), 255u) << "black is full density";
  EXPECT_EQ(Pixel(grey.get(), 1, 0), 0u);
  EXPECT_EQ(Pixel(grey.get(), 2, 0), 155u);

  Image white = Read(write("white.tif", 1, PHOTOMETRIC_MINISBLACK, {0xA0}, 4));
  ASSERT_TRUE(white);
  ASSERT_EQ(white->GetBitCount(), 1);
  EXPECT_EQ(Pixel(white.get(), 0, 0), 0u);
  EXPECT_EQ(Pixel(white.get(), 1, 0), 1u) << "black where the file had 0";

  // A depth no conversion reads is described, and its read is refused: no empty picture as if read.
  const UCFilePath deep = write("deep.tif", 16, PHOTOMETRIC_MINISBLACK, {0, 0, 1, 1}, 2);
  EXPECT_EQ(ErrorOf([&] { Read(deep); }), QVFPI_RESULT_FAILED);
  QVTIFF plugin;
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.filePath = deep;
  ASSERT_EQ(plugin.Open(&record), 0);
  EXPECT_EQ(record.bitCount, 16);
  EXPECT_EQ(record.colorMode, 0);
  Image blank = Make(24, 2, 2);
  {
    UCVOffscreenAutoLock lock(blank.get(), 1);
    blank->MoveCursor(0, 0);
    blank->Set24BitColor(0x123456);
  }
  IUCVOffscreenImplT offscreen(blank.get());
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, 2, 2}, "deep", 255);
  record.layer = &layer;
  EXPECT_EQ(plugin.ReadImage(&record), QVFPI_RESULT_FAILED);
  EXPECT_EQ(Pixel(blank.get(), 0, 0), 0x123456u);
}

TEST_F(Tiff, DamagedAndTruncatedFilesAreRefusedWithAnError) {
  Image image = Make(24, 300, 300);
  Fill(image.get());
  const UCFilePath good = File("good.tif");
  Write(good, image.get());
  std::string bytes;
  {
    std::ifstream in(static_cast<const char *>(good), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  auto variant = [&](const char *name, std::string content) {
    std::ofstream(folder / name, std::ios::binary) << content;
    return File(name);
  };
  std::string header = bytes;
  header[2] = 0x7F;  // not the TIFF version
  std::string strips = bytes;
  for (size_t i = 200; i < 2000 && i < strips.size(); ++i) strips[i] = static_cast<char>(0xFF ^ strips[i]);
  const UCFilePath cases[] = {variant("text.tif", "just a text"), variant("empty.tif", ""),
                              variant("half.tif", bytes.substr(0, bytes.size() / 2)),
                              variant("header.tif", header), variant("strips.tif", strips)};
  for (const UCFilePath &path : cases) {
    SCOPED_TRACE(static_cast<const char *>(path));
    EXPECT_NE(ErrorOf([&] { Read(path); }), 0);
  }
  // Files that are no TIFF at all fail in the open step itself, not only for their missing size.
  for (const UCFilePath &path : {cases[0], cases[1], cases[3]}) {
    SCOPED_TRACE(static_cast<const char *>(path));
    QVTIFF plugin;
    FILEPLUGINRECORD opened{};
    opened.size = sizeof opened;
    opened.filePath = path;
    EXPECT_EQ(plugin.Open(&opened), 0) << "the description says it: no size";
    QVFPIREADREQUEST describe;
    describe.path = path;
    describe.opened = &opened;
    describe.openOnly = 1;
    EXPECT_EQ(ErrorOf([&] { tiff->ReadImage(describe); }), QVFPI_RESULT_FAILED) << "the host gives no description";
    EXPECT_EQ(opened.width, 0);
    EXPECT_EQ(opened.height, 0);
    EXPECT_EQ(opened.bitCount, 0);
    EXPECT_EQ(opened.imageCount, 0);
  }
  EXPECT_EQ(ErrorOf([&] { Read(File("missing.tif")); }), int32_t(ERROR_FILE_NOT_FOUND));
}

TEST_F(Tiff, ACancelledReadGivesNoImageAndACancelledWriteLeavesTheOldFile) {
  Image image = Make(24, 64, 50);
  Fill(image.get());
  const UCFilePath path = File("cancel.tif");
  Write(path, image.get());
  StopAfter reading(10);
  EXPECT_FALSE(Read(path, 0, &reading));

  std::ofstream(static_cast<const char *>(path), std::ios::trunc) << "old";
  for (int bits : {1, 8, 24}) {
    Image other = Make(bits, 64, 50);
    StopAfter writing(10);
    EXPECT_EQ(ErrorOf([&] { Write(path, other.get(), 0, &writing); }), QVFPI_USER_CANCEL) << bits;
  }
  EXPECT_EQ(fs::file_size(static_cast<const char *>(path)), 3u);
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "no temporary left";
}

TEST_F(Tiff, WritesItCannotMakeFailAndLeaveNothing) {
  Image bw = Make(1, 10, 10);
  EXPECT_EQ(ErrorOf([&] { Write(File("jpeg.tif"), bw.get(), 3); }), QVFPI_RESULT_FAILED) << "JPEG of 1 bit";
  Image grey = Make(8, 10, 10);
  EXPECT_EQ(ErrorOf([&] { Write(File("g4.tif"), grey.get(), 1); }), QVFPI_RESULT_FAILED) << "Group 4 of 8 bits";
  EXPECT_EQ(ErrorOf([&] { Write(File("odd.tif"), grey.get(), 9); }), QVFPI_RESULT_FAILED);
  Image colour = Make(32, 10, 10);
  EXPECT_EQ(ErrorOf([&] { Write(File("rgba.tif"), colour.get()); }), QVFPI_RESULT_FAILED) << "32 bits, colour mode 3";
  EXPECT_EQ(ErrorOf([&] { Write(File("nofolder/x.tif"), grey.get()); }), int32_t(ERROR_WRITE_FAULT));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(Tiff, ResolutionFallsBackFromTheFileToTheImage) {
  Image image = Make(8, 8, 8, 144);
  QVTIFF plugin;
  IUCVOffscreenImplT offscreen(image.get());
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, 8, 8}, "r", 255);
  const UCFilePath path = File("res.tif");
  const double cases[][3] = {{300, 200, 300}, {0, 200, 200}, {0, 0, 144}};
  for (const auto &c : cases) {
    FILEPLUGINRECORD record{};
    record.filePath = path;
    record.layer = &layer;
    record.fileResolution = c[0];
    record.imageResolution = c[1];
    ASSERT_EQ(plugin.WriteImage(&record), 0);
    FILEPLUGINRECORD opened{};
    opened.filePath = path;
    ASSERT_EQ(plugin.Open(&opened), 0);
    EXPECT_DOUBLE_EQ(opened.fileResolution, c[2]);
  }
}

TEST_F(Tiff, HostileDeclarationsAreRefusedBeforeAnyBufferAndLeaveNothing) {
  const std::vector<unsigned char> pixels(64 * 64, 0x40);
  std::vector<uint32_t> shared(64, 8), rows(64, 64);
  const struct Case {
    const char *what;
    std::vector<TiffEntry> entries;
  } cases[] = {
      {"30000 x 30000 from 100 bytes", Grey(30000, 30000, 30000, {8}, {100})},
      {"30000 x 30000 in compressed strips of the file's size",
       [] {
         auto e = Grey(30000, 30000, 30000, {8}, {4096});
         e.push_back(Short(TIFFTAG_COMPRESSION, COMPRESSION_LZW));
         return e;
       }()},
      {"64 strips sharing one row's bytes", Grey(64, 64, 1, shared, rows)},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = folder / "hostile.tif";
    WriteTiff(path, pixels, c.entries);
    const long before = PeakKilobytes();
    EXPECT_EQ(ErrorOf([&] { Read(UCFilePath(path.c_str())); }), QVFPI_RESULT_FAILED);
    EXPECT_LT(PeakKilobytes() - before, 64 * 1024) << "kilobytes taken by a refused file";
    QVTIFF plugin;
    FILEPLUGINRECORD opened{};
    opened.filePath = path.c_str();
    EXPECT_EQ(plugin.Open(&opened), 0);
    EXPECT_EQ(opened.width, 0) << "the open step describes no image either";
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2) << "the module and the file";
}

TEST_F(Tiff, AnImageLargerThanTheMemoryBudgetIsRefusedBeforeItsBuffer) {
  Image image = Make(8, 300, 300);
  Fill(image.get());
  const UCFilePath path = File("budget.tif");
  Write(path, image.get());
  struct Restore {
    ~Restore() { QVTIFFFile::SetMemoryBudget(0); }
  } restore;
  QVTIFFFile file;
  QVTIFFFile::SetMemoryBudget(300 * 300 - 1);
  EXPECT_FALSE(file.OpenRead(path, false));
  EXPECT_EQ(file.GetBuffer(), nullptr);
  QVTIFFFile::SetMemoryBudget(300 * 300);
  ASSERT_TRUE(file.OpenRead(path, false));
  EXPECT_NE(file.GetBuffer(), nullptr);
  file.Close();
  QVTIFFFile::SetMemoryBudget(0);
  EXPECT_GT(QVTIFFFile::MemoryBudget(), 0u);
  EXPECT_LE(QVTIFFFile::MemoryBudget(), uint64_t{1} << 30);
}

TEST_F(Tiff, AHugeOrFalseProfileIsNeverTakenAndTheImageStillReads) {
  // Four samples, so that the read asks for the profile a CMYK file carries.
  std::vector<unsigned char> pixels(8 * 8 * 4, 0);
  auto cmyk = [](std::vector<TiffEntry> extra) {
    std::vector<TiffEntry> e = {Long(TIFFTAG_IMAGEWIDTH, 8),           Long(TIFFTAG_IMAGELENGTH, 8),
                                {TIFFTAG_BITSPERSAMPLE, TIFF_SHORT, 4, {8, 0, 8, 0, 8, 0, 8, 0}},
                                Short(TIFFTAG_SAMPLESPERPIXEL, 4),      Short(TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED),
                                Long(TIFFTAG_ROWSPERSTRIP, 8),          Longs(TIFFTAG_STRIPOFFSETS, {8}),
                                Longs(TIFFTAG_STRIPBYTECOUNTS, {8 * 8 * 4})};
    e.insert(e.end(), extra.begin(), extra.end());
    return e;
  };
  std::vector<unsigned char> notIcc(200, 'x');
  const uint64_t huge = uint64_t{2047} << 20;
  const struct Case {
    const char *what;
    std::vector<TiffEntry> entries;
    uint64_t length;
  } cases[] = {
      // The file really is that long (sparse), so that only the cap refuses the tag.
      {"a 2047 MB profile", cmyk({{TIFFTAG_ICCPROFILE, TIFF_UNDEFINED, uint32_t(huge), {}}}), huge + 4096},
      {"bytes that are no profile", cmyk({{TIFFTAG_ICCPROFILE, TIFF_UNDEFINED, uint32_t(notIcc.size()), notIcc}}), 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path path = folder / "profiled.tif";
    WriteTiff(path, pixels, c.entries, c.length);
    QVTIFFFile file;
    const long before = PeakKilobytes();
    ASSERT_TRUE(file.OpenRead(path.c_str(), false, true));
    EXPECT_TRUE(file.GetTags().profile.empty());
    file.Close();
    main->m_cmykProfile = UCFilePath();
    EXPECT_EQ(ErrorOf([&] { Read(UCFilePath(path.c_str()), 32); }), 0);
    EXPECT_LT(PeakKilobytes() - before, 128 * 1024) << "kilobytes taken";
    EXPECT_EQ(ProfileFiles(), 0);
    fs::remove(path);
  }
}

TEST_F(Tiff, ResolutionsNoPageCanUseReadAsSeventyTwoDpi) {
  const std::vector<unsigned char> pixels(4 * 4, 0x10);
  const struct Case {
    const char *what;
    TiffEntry resolution;
    double dpi;
  } cases[] = {
      {"0 dpi", Rational(TIFFTAG_XRESOLUTION, 0, 1), 72},
      {"1e12 dpi", Double(TIFFTAG_XRESOLUTION, 1e12), 72},
      {"a tiny fraction", Rational(TIFFTAG_XRESOLUTION, 1, 4000000000u), 72},
      {"100000 dpi", Rational(TIFFTAG_XRESOLUTION, 100000, 1), 100000},
      {"1 dpi", Rational(TIFFTAG_XRESOLUTION, 1, 1), 1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<TiffEntry> entries = Grey(4, 4, 4, {8}, {16});
    entries.push_back(c.resolution);
    const fs::path path = folder / "dpi.tif";
    WriteTiff(path, pixels, entries);
    QVTIFF plugin;
    FILEPLUGINRECORD opened{};
    const std::string name = path.string();
    opened.filePath = name.c_str();
    ASSERT_EQ(plugin.Open(&opened), 0);
    EXPECT_DOUBLE_EQ(opened.fileResolution, c.dpi);
  }
}

// A host object that refuses the host, to check the holder's protocol.
class Refusing final : public QVFPIObjectBase {
 public:
  explicit Refusing(int &deleted) : m_deleted(deleted) {}
  ~Refusing() override { ++m_deleted; }
  int32_t Initialize() override { return QVFPI_RESULT_FAILED; }
  int32_t GetType(uint32_t *) override { return 0; }
  int32_t GetCaption(char *) override { return 0; }
  int32_t GetExtensions(char *) override { return 0; }
  int32_t GetFileType(uint32_t *, int32_t) override { return 0; }

 private:
  int &m_deleted;
};

TEST(PlugInHolder, RefusedObjectsAndLibrariesWithoutTheFactoryYieldNothing) {
  int deleted = 0;
  QVFPIModuleHolder holder;
  EXPECT_EQ(holder.Attach(new Refusing(deleted)), nullptr);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(holder.GetObject(), nullptr);
  EXPECT_EQ(holder.Load("/nonexistent/x.qsl"), nullptr);
  EXPECT_EQ(holder.Load(QV_TIFF_WITHOUT_FACTORY), nullptr);
  EXPECT_EQ(holder.GetLibrary(), nullptr);
  IQVFPIObject *object = holder.Load(QV_TIFF_MODULE);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(holder.Load(QV_TIFF_MODULE), object) << "a held object is handed out again";
  holder.Unload();
  EXPECT_EQ(holder.GetLibrary(), nullptr);
}

TEST(PlugInHostRead, ResolutionAndDepthFollowTheRecord) {
  QVTestMain main;
  const fs::path file = fs::temp_directory_path() / ("qvfpi_host_" + std::to_string(getpid()));
  std::ofstream(file) << "x";
  QVFPITestModule module(QVFPI_TYPE_READ, {"x"}, 4, 3);
  QVFPIREADREQUEST request;
  request.path = file.c_str();
  request.resolution = 250;
  Image image(module.ReadImage(request), UCVOffscreen::DeleteOffscreen);
  ASSERT_TRUE(image);
  EXPECT_DOUBLE_EQ(image->GetResolution(), 250) << "-1 takes the caller's";
  EXPECT_EQ(Pixel(image.get(), 3, 2), 127u);
  module.readResult = QVFPI_RESULT_CANCELLED;
  EXPECT_EQ(module.ReadImage(request), nullptr);
  fs::remove(file);
  const int32_t cases[][4] = {{0, 1, 0, 1}, {0, 32, 6, 24}, {0, 32, 3, 32}, {0, 8, 0, 8}, {0, 16, 0, 24},
                              {-1, 16, 0, 16}, {8, 24, 3, 8}};
  for (const auto &c : cases) EXPECT_EQ(QVFPIChooseBitCount(c[0], c[1], c[2]), c[3]);
}

}  // namespace

namespace tiffmends {

namespace fs = std::filesystem;

// A file of 8-bit interleaved samples written by libtiff, its strips of `rows` rows; the last strip is
// written `shortBy` rows short.
UCFilePath Samples(const fs::path &path, uint32_t w, uint32_t h, uint16_t samples, uint16_t photometric,
                   const std::vector<unsigned char> &pixels, uint32_t rows, uint32_t shortBy = 0) {
  TIFF *t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, rows);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  if (samples == 4 && photometric == PHOTOMETRIC_RGB) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  const size_t row = size_t(w) * samples;
  for (uint32_t s = 0, y = 0; y < h; ++s, y += rows) {
    uint32_t n = std::min(rows, h - y);
    if (y + rows >= h) n -= std::min(n, shortBy);
    TIFFWriteEncodedStrip(t, s, const_cast<unsigned char *>(pixels.data()) + row * y, tmsize_t(row * n));
  }
  TIFFClose(t);
  return UCFilePath(path.c_str());
}

std::vector<unsigned char> Ramp(size_t n) {
  std::vector<unsigned char> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<unsigned char>(i * 7 + 3);
  return v;
}

using TiffMends = Tiff;


TEST_F(TiffMends, AnRgbaFileKeepsItsColoursAndAlpha) {
  constexpr uint32_t w = 300, h = 3;
  const std::vector<unsigned char> pixels = Ramp(size_t(w) * h * 4);
  const UCFilePath path = Samples(folder / "rgba.tif", w, h, 4, PHOTOMETRIC_RGB, pixels, 2);
  Image back = Read(path, -1);
  ASSERT_TRUE(back);
  ASSERT_EQ(back->GetBitCount(), 32);
  UCVOffscreenAutoLock lock(back.get(), 0);
  for (uint32_t x : {0u, 255u, 256u, 299u}) {
    back->MoveCursor(int(x), 2);
    const unsigned char *memory = back->GetCurrentAddress();
    const unsigned char *file = pixels.data() + (size_t(2) * w + x) * 4;
    ASSERT_NE(memory, nullptr);
    // Blue, green, red, alpha in memory, as every 32-bit colour image holds them.
    EXPECT_EQ(memory[0], file[2]) << x;
    EXPECT_EQ(memory[1], file[1]) << x;
    EXPECT_EQ(memory[2], file[0]) << x;
    EXPECT_EQ(memory[3], file[3]) << x;
  }
}

// A cancel before row 10 of a 300-row read keeps rows 0 to 9 and reads no more, at every depth the
// plug-in writes.
TEST_F(TiffMends, ACancelBetweenRowsKeepsTheRowsReadSoFar) {
  for (int bits : {1, 8, 24}) {
    SCOPED_TRACE(bits);
    Image source = Make(bits, 40, 300);
    Fill(source.get());
    const UCFilePath path = File("rows" + std::to_string(bits) + ".tif");
    Write(path, source.get());
    Image target = CancelledRead(path, bits, 40, 300, 10);
    Image untouched = Make(bits, 40, 300);
    int kept = 0, beyond = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 40; ++x) {
        if (y < 10) kept += Pixel(target.get(), x, y) == Pixel(source.get(), x, y);
        else beyond += Pixel(target.get(), x, y) != Pixel(untouched.get(), x, y);
      }
    EXPECT_EQ(kept, 10 * 40);
    EXPECT_EQ(beyond, 0);
  }
}

TEST_F(TiffMends, AStripShorterThanItsRowsIsRefused) {
  constexpr uint32_t w = 20, h = 6;
  struct Case {
    const char *name;
    uint16_t samples, photometric;
  } cases[] = {{"rgb.tif", 3, PHOTOMETRIC_RGB}, {"grey.tif", 1, PHOTOMETRIC_MINISWHITE}, {"cmyk.tif", 4, PHOTOMETRIC_SEPARATED}};
  for (const Case &c : cases) {
    const std::vector<unsigned char> pixels = Ramp(size_t(w) * h * c.samples);
    const UCFilePath whole = Samples(folder / (std::string("whole-") + c.name), w, h, c.samples, c.photometric, pixels, 4);
    EXPECT_TRUE(Read(whole)) << c.name;
    const UCFilePath cut = Samples(folder / c.name, w, h, c.samples, c.photometric, pixels, 4, 1);
    EXPECT_EQ(ErrorOf([&] { Read(cut); }), QVFPI_RESULT_FAILED) << c.name;
  }
}

// Two CMYK files of different profiles read side by side: each read hands over a file of its own that
// holds its profile, and each goes when its object terminates.
TEST_F(TiffMends, TwoReadsAtOnceKeepTheirOwnProfiles) {
  const std::string p1 = (folder / "one.icc").string(), p2 = (folder / "two.icc").string();
  ASSERT_TRUE(icctest::WriteCmyk(p1));
  ASSERT_TRUE(icctest::WriteSrgb(p2));
  auto fileOf = [&](const std::string &profile, const char *name) {
    Image image = Make(32, 8, 4);
    Fill(image.get());
    QVTIFF writer;
    IUCVOffscreenImplT offscreen(image.get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, 8, 4}, "cmyk", 255);
    const UCFilePath path = File(name);
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    record.filePath = path;
    record.layer = &layer;
    record.colorMode = 6;
    std::snprintf(record.profilePath, sizeof record.profilePath, "%s", profile.c_str());
    EXPECT_EQ(writer.WriteImage(&record), 0);
    return path;
  };
  const UCFilePath f1 = fileOf(p1, "one.tif"), f2 = fileOf(p2, "two.tif");
  auto bytes = [](const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  struct Reader {
    QVTIFF plugin;
    Image image = Make(32, 8, 4);
    IUCVOffscreenImplT offscreen{image.get()};
    QVFPIHostLayer layer{&offscreen, RECT{0, 0, 8, 4}, "read", 255};
    FILEPLUGINRECORD record{};
  };
  Reader a, b;
  for (auto [reader, path] : {std::pair{&a, &f1}, std::pair{&b, &f2}}) {
    reader->record.size = sizeof reader->record;
    reader->record.filePath = *path;
    reader->record.layer = &reader->layer;
    reader->record.bitCount = 32;
    ASSERT_EQ(reader->plugin.ReadImage(&reader->record), 0);
  }
  const std::string h1 = a.record.profilePath, h2 = b.record.profilePath;
  ASSERT_FALSE(h1.empty());
  ASSERT_NE(h1, h2);
  EXPECT_EQ(bytes(h1), bytes(p1));
  EXPECT_EQ(bytes(h2), bytes(p2));
  EXPECT_EQ(fs::status(h1).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ProfileFiles(), 2);
  EXPECT_EQ(a.plugin.Terminate(), 0);
  EXPECT_FALSE(fs::exists(h1));
  EXPECT_EQ(bytes(h2), bytes(p2)) << "the other read's profile stays while its read goes on";
  b.plugin.Terminate();
  EXPECT_EQ(ProfileFiles(), 0);
}

TEST_F(TiffMends, AProfilePathTooLongForTheRecordIsNotCut) {
  const std::string profile = (folder / "cmyk.icc").string();
  ASSERT_TRUE(icctest::WriteCmyk(profile));
  Image image = Make(32, 8, 4);
  QVFPIWRITEREQUEST request;
  request.path = File("long.tif");
  {
    QVTIFF writer;
    IUCVOffscreenImplT offscreen(image.get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, 8, 4}, "cmyk", 255);
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    record.filePath = request.path;
    record.layer = &layer;
    record.colorMode = 6;
    std::snprintf(record.profilePath, sizeof record.profilePath, "%s", profile.c_str());
    ASSERT_EQ(writer.WriteImage(&record), 0);
  }
  // Temporary folders the system accepts (below 260 bytes) but deep enough that the profile's path in
  // them takes 256 bytes or more: one the program could hold but the record not, one neither can.
  const size_t tail = std::string("/qvtiff-" + std::to_string(getuid()) + "/profile-XXXXXX.icc").size();
  for (size_t length : {size_t(256), size_t(259), size_t(268)}) {
    const size_t room = length - tail - temp.string().size() - 2;
    const fs::path deep = fs::path(temp) / std::to_string(length) / std::string(room - std::to_string(length).size(), 'd');
    ASSERT_EQ(deep.string().size() + tail, length);
    fs::create_directories(deep);
    setenv("TMPDIR", deep.c_str(), 1);
    QVTIFF reader;
    Image back = Make(32, 8, 4);
    IUCVOffscreenImplT offscreen(back.get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, 8, 4}, "read", 255);
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    record.filePath = request.path;
    record.layer = &layer;
    record.bitCount = 32;
    EXPECT_EQ(reader.ReadImage(&record), 0) << length;
    EXPECT_EQ(record.profilePath[0], '\0') << length;
    size_t left = 0;
    for (const auto &e : fs::recursive_directory_iterator(deep)) left += e.path().extension() == ".icc";
    EXPECT_EQ(left, 0u) << length;
  }
  setenv("TMPDIR", temp.c_str(), 1);
}

// What a command prints, and whether it ran to a clean end.
bool RunCommand(const std::string &command, std::string &out) {
  out.clear();
  std::FILE *pipe = popen((command + " 2>/dev/null").c_str(), "r");
  if (!pipe) return false;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  return pclose(pipe) == 0;
}

std::string Quoted(const UCFilePath &path) { return "'" + std::string(static_cast<const char *>(path)) + "'"; }

// ImageMagick's own converter, not a stand-in of the same name earlier on the path.
std::string Convert() { return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert"; }

// Files the plug-in writes, as libtiff's own tools and ImageMagick read them: the tags they name and
// the same pixels.
TEST_F(TiffMends, WrittenFilesPassOtherReaders) {
  const std::string profile = (folder / "cmyk.icc").string();
  ASSERT_TRUE(icctest::WriteCmyk(profile));
  struct Case {
    const char *name;
    int bits, compression, colorMode;
    const char *scheme, *photometric;
    int samples;
    const char *decoded;  // ImageMagick's raw form
  } cases[] = {
      {"g4.tif", 1, 1, 0, "CCITT Group 4", "min-is-white", 1, "gray"},
      {"packbits.tif", 8, 2, 0, "PackBits", "min-is-white", 1, "gray"},
      {"lzw.tif", 8, 0, 0, "LZW", "min-is-white", 1, "gray"},
      {"rgb.tif", 24, 0, 3, "LZW", "RGB color", 3, "rgb"},
      {"cmyk.tif", 32, 0, 6, "LZW", "separated", 4, "cmyk"},
  };
  constexpr int w = 300, h = 7;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Image image = Make(c.bits, w, h, 600);
    Fill(image.get());
    QVTIFF writer;
    IUCVOffscreenImplT offscreen(image.get());
    QVFPIHostLayer layer(&offscreen, RECT{0, 0, w, h}, "out", 255);
    const UCFilePath path = File(c.name);
    FILEPLUGINRECORD record{};
    record.size = sizeof record;
    record.filePath = path;
    record.layer = &layer;
    record.colorMode = c.colorMode;
    record.compression = c.compression;
    record.fileResolution = 600;
    if (c.colorMode == 6) std::snprintf(record.profilePath, sizeof record.profilePath, "%s", profile.c_str());
    ASSERT_EQ(writer.WriteImage(&record), 0);

    std::string info, dump, pixels;
    ASSERT_TRUE(RunCommand("tiffinfo " + Quoted(path), info)) << "tiffinfo refused the file";
    EXPECT_NE(info.find("Compression Scheme: " + std::string(c.scheme)), std::string::npos) << info;
    EXPECT_NE(info.find("Photometric Interpretation: " + std::string(c.photometric)), std::string::npos) << info;
    EXPECT_NE(info.find("Samples/Pixel: " + std::to_string(c.samples)), std::string::npos) << info;
    EXPECT_NE(info.find("Resolution: 600, 600"), std::string::npos) << info;
    ASSERT_TRUE(RunCommand("tiffdump " + Quoted(path), dump));
    EXPECT_EQ(dump.find("34675") != std::string::npos, c.colorMode == 6) << dump;

    ASSERT_TRUE(RunCommand(Convert() + " " + Quoted(path) + " -depth 8 " + c.decoded + ":-", pixels)) << "ImageMagick";
    const size_t channels = std::string(c.decoded) == "gray" ? 1 : std::string(c.decoded) == "rgb" ? 3 : 4;
    ASSERT_EQ(pixels.size(), size_t(w) * h * channels);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto *p = reinterpret_cast<const unsigned char *>(pixels.data()) + (size_t(y) * w + x) * channels;
        const uint32_t v = Pixel(image.get(), x, y);
        uint32_t want = 0, got = 0;
        if (c.bits == 1) {
          want = v ? 0 : 255, got = p[0];  // ink is black
        } else if (c.bits == 8) {
          want = 255 - v, got = p[0];  // density against grey
        } else if (c.bits == 24) {
          want = v, got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        } else {
          // Cyan in the top byte, magenta, yellow and black in the three below (red's byte up).
          want = v, got = uint32_t(p[0]) << 24 | uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16;
        }
        wrong += want != got;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace tiffmends

namespace tiffreads {

namespace fs = std::filesystem;
using tiffmends::Ramp;

struct Layout {
  uint16_t bits, photometric, compression;
  uint32_t rowsPerStrip;  // 0: one strip
};

// Packed rows written by libtiff in the layout given.
void WriteLayout(const fs::path &path, uint32_t w, uint32_t h, const Layout &k, const std::vector<unsigned char> &rows) {
  const uint16_t samples = k.bits == 24 ? 3 : 1;
  const size_t rowBytes = k.bits == 1 ? (w + 7) / 8 : size_t(w) * samples;
  TIFF *t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, k.bits == 1 ? 1 : 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, k.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_COMPRESSION, k.compression);
  const uint32_t per = k.rowsPerStrip ? k.rowsPerStrip : h;
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, per);
  std::vector<unsigned char> copy(rows);
  for (uint32_t s = 0, y = 0; y < h; ++s, y += per)
    TIFFWriteEncodedStrip(t, s, copy.data() + rowBytes * y, tmsize_t(rowBytes * std::min(per, h - y)));
  TIFFClose(t);
}

// libtiff's own decode of the file, row by row.
std::vector<unsigned char> LibtiffRows(const fs::path &path) {
  TIFF *t = TIFFOpen(path.c_str(), "r");
  uint32_t h = 0;
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  const size_t rowBytes = size_t(TIFFScanlineSize64(t));
  std::vector<unsigned char> rows(rowBytes * h);
  for (uint32_t y = 0; y < h; ++y)
    if (TIFFReadScanline(t, rows.data() + rowBytes * y, y, 0) != 1) rows.clear();
  TIFFClose(t);
  return rows;
}

// What the image holds at (x, y) for the file's decoded rows: ink, density or colour.
uint32_t Expected(const std::vector<unsigned char> &rows, uint32_t w, const Layout &k, int x, int y) {
  if (k.bits == 1) {
    const int bit = rows[size_t(y) * ((w + 7) / 8) + size_t(x) / 8] >> (7 - x % 8) & 1;
    return k.photometric == PHOTOMETRIC_MINISWHITE ? uint32_t(bit) : uint32_t(1 - bit);
  }
  if (k.bits == 8) {
    const unsigned v = rows[size_t(y) * w + size_t(x)];
    return k.photometric == PHOTOMETRIC_MINISWHITE ? v : 255 - v;
  }
  const unsigned char *p = rows.data() + (size_t(y) * w + size_t(x)) * 3;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
}

// Pixels of the image that differ from the file's decoded rows.
int Differing(UCVOffscreen *image, const std::vector<unsigned char> &rows, uint32_t w, uint32_t h, const Layout &k) {
  int wrong = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) wrong += Pixel(image, x, y) != Expected(rows, w, k, x, y);
  return wrong;
}

class TiffReads : public Tiff {
 protected:
  // Pixels of the plug-in's read that differ from libtiff's decode.
  int Mismatches(const fs::path &path, uint32_t w, uint32_t h, const Layout &k) {
    const std::vector<unsigned char> rows = LibtiffRows(path);
    Image back = Read(UCFilePath(path.c_str()));
    if (!back || rows.empty() || back->GetBitCount() != (k.bits == 24 ? 24 : k.bits)) return -1;
    return Differing(back.get(), rows, w, h, k);
  }
};

// Every depth the plug-in reads, flat and noise, widths that are no multiple of 8 and cross block
// columns, heights that cross a block row, in strips of one row, of several and one of the whole image.
TEST_F(TiffReads, EveryDepthAndLayoutReadsAsLibtiffDecodesIt) {
  const Layout layouts[] = {
      {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, 0}, {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 7},
      {1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0},      {1, PHOTOMETRIC_MINISWHITE, COMPRESSION_PACKBITS, 1},
      {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0},       {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 1},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 7},       {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 0},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 64}, {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1},
      {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 0},             {24, PHOTOMETRIC_RGB, COMPRESSION_NONE, 7},
      {1, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0},       {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 0},
      {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 1},      {24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 7},
      {24, PHOTOMETRIC_RGB, COMPRESSION_PACKBITS, 1},
  };
  // The widest is read in several bands to a block row, flat and dotted only.
  const uint32_t sizes[][2] = {{517, 23}, {261, 300}, {2400, 70}};
  for (const Layout &k : layouts)
    for (const auto &size : sizes)
      for (int content = 0; content < 4; ++content) {
        if (size[0] == 2400 && (content == 1 || content == 2)) continue;
        const uint32_t w = size[0], h = size[1];
        SCOPED_TRACE(std::to_string(k.bits) + " bits, photometric " + std::to_string(k.photometric) + ", compression " +
                     std::to_string(k.compression) + ", rows per strip " + std::to_string(k.rowsPerStrip) + ", " +
                     std::to_string(w) + " x " + std::to_string(h) + ", content " + std::to_string(content));
        const size_t bytes = (k.bits == 1 ? (w + 7) / 8 : size_t(w) * (k.bits / 8)) * h;
        // Flat, noise, bands of tone and dots: strings long and short across the rows' ends.
        std::vector<unsigned char> rows = content == 0 ? std::vector<unsigned char>(bytes, 0x6C) : Ramp(bytes);
        if (content == 1)
          for (size_t i = 0; i < bytes; ++i) rows[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
        // A screen of dots on white: long strings of several bytes, seen again rows before.
        if (content == 3) {
          const size_t rowBytes = bytes / h;
          for (size_t i = 0; i < bytes; ++i)
            rows[i] = (i % rowBytes) % 8 < 3 && (i / rowBytes) % 8 < 3 ? 0x40 : (i / rowBytes) % 90 == 5 ? 0x99 : 0;
        }
        const fs::path path = folder / "layout.tif";
        WriteLayout(path, w, h, k, rows);
        EXPECT_EQ(Mismatches(path, w, h, k), 0);
      }
}

// Spoiled codes in the middle of a well-shrunk LZW strip, which the plug-in decodes itself as far as
// they go: the read gives what libtiff gives, or fails where libtiff fails, and never passes a
// made-up row.
TEST_F(TiffReads, SpoiledLzwStripsReadAsLibtiffReadsThem) {
  const uint32_t w = 300, h = 200;
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  std::vector<unsigned char> rows(size_t(w) * h, 0);
  for (size_t i = 0; i < rows.size(); ++i) rows[i] = (i % w) / 30 % 2 ? 0x20 : 0;
  const fs::path good = folder / "good.tif";
  WriteLayout(good, w, h, k, rows);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  TIFF *t = TIFFOpen(good.c_str(), "r");
  const uint64_t offset = TIFFGetStrileOffset(t, 0), count = TIFFGetStrileByteCount(t, 0);
  TIFFClose(t);
  int failures = 0, reads = 0;
  for (uint64_t at : {count / 3, count / 2, count - 3}) {
    for (unsigned char spoil : {0xFF, 0x00, 0x5A}) {
      SCOPED_TRACE("byte " + std::to_string(at) + " made " + std::to_string(spoil));
      std::string damaged = bytes;
      damaged[size_t(offset + at)] = static_cast<char>(spoil);
      damaged[size_t(offset + at + 1)] = static_cast<char>(spoil ^ 0x33);
      const fs::path path = folder / "spoiled.tif";
      std::ofstream(path, std::ios::binary) << damaged;
      // libtiff's answer: the whole strip decoded, or an error.
      std::vector<unsigned char> strip(rows.size());
      TIFF *d = TIFFOpen(path.c_str(), "r");
      const bool libtiffReads = TIFFReadEncodedStrip(d, 0, strip.data(), tmsize_t(strip.size())) == tmsize_t(strip.size());
      TIFFClose(d);
      if (!libtiffReads) {
        ++failures;
        EXPECT_EQ(ErrorOf([&] { Read(UCFilePath(path.c_str())); }), QVFPI_RESULT_FAILED);
        continue;
      }
      ++reads;
      Image back = Read(UCFilePath(path.c_str()));
      ASSERT_TRUE(back);
      int wrong = 0;
      for (int y = 0; y < int(h); ++y)
        for (int x = 0; x < int(w); ++x) wrong += Pixel(back.get(), x, y) != strip[size_t(y) * w + size_t(x)];
      EXPECT_EQ(wrong, 0);
    }
  }
  EXPECT_GT(failures + reads, 0);
}

// Grey block rows of one value are kept as that value without memory; a block row with one differing
// pixel, or whose value changes from one band to the next, is written whole; a cancel in the middle of
// such rows keeps those before it.
TEST_F(TiffReads, GreyBlockRowsOfOneValueReadAsTheirRowsWhateverBreaksThem) {
  const uint32_t w = 1000, h = 700;  // bands of 128 rows
  // Each file of its own value, so that block memory given again holds no rows of the one read next.
  const auto page = [&](unsigned char value) {
    std::vector<unsigned char> rows(size_t(w) * h, value);
    rows[size_t(456) * w + w - 1] = value ^ 1;                                      // block row 1: one pixel
    std::fill(rows.begin() + size_t(512) * w, rows.begin() + size_t(640) * w, 0);  // block row 2: a band each
    return rows;
  };
  const Layout layouts[] = {{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0}, {8, PHOTOMETRIC_MINISBLACK, COMPRESSION_LZW, 1},
                            {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_NONE, 7}};
  unsigned char value = 0x6C;
  for (const Layout &k : layouts) {
    SCOPED_TRACE(std::to_string(k.photometric) + ", " + std::to_string(k.compression));
    const fs::path path = folder / "flat.tif";
    WriteLayout(path, w, h, k, page(value += 0x11));
    const std::vector<unsigned char> decoded = LibtiffRows(path);
    Image back = Read(UCFilePath(path.c_str()));
    ASSERT_TRUE(back);
    EXPECT_EQ(Differing(back.get(), decoded, w, h, k), 0);
    // Untouched since: block row 0 still has no memory, block row 1 has.
    Image again = Read(UCFilePath(path.c_str()));
    EXPECT_EQ(again->IsBlockOnMemory(300, 0), 0);
    EXPECT_EQ(again->IsBlockOnMemory(300, 300), 1);
    EXPECT_EQ(again->IsBlockOnMemory(300, 600), 1);
  }
  // Cancelled after 200 of 256 flat rows: the first band was counted, not written, and is kept.
  const fs::path path = folder / "flat.tif";
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  WriteLayout(path, w, h, k, page(value += 0x11));
  Image target = CancelledRead(UCFilePath(path.c_str()), 8, int(w), int(h), 200);
  int kept = 0, beyond = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); x += 7) {
      if (y < 200) kept += Pixel(target.get(), x, y) == value;
      else beyond += Pixel(target.get(), x, y) != 0;
    }
  EXPECT_EQ(kept, 200 * ((int(w) + 6) / 7));
  EXPECT_EQ(beyond, 0);
}

// A coder that never clears its table goes on past the 4096th code, which libtiff still decodes: the
// plug-in's own decoder stops there and libtiff takes the strip over.
TEST_F(TiffReads, AnLzwStripPastAFullTableReadsAsLibtiffReadsIt) {
  const uint32_t w = 1000, h = 840;
  // 'A', strings of 'A' two to 200 long, then the longest again and again, every code adding one more.
  std::vector<uint32_t> codes = {256, 'A'};
  size_t have = 1;
  for (uint32_t code = 258; code < 258 + 199; ++code, have += code - 258 + 1) codes.push_back(code);
  for (; have < size_t(w) * h; have += 200) codes.push_back(258 + 198);
  codes.push_back(257);
  std::vector<unsigned char> raw;
  uint64_t bits = 0;
  int pending = 0, width = 9;
  uint32_t next = 258;
  for (size_t i = 0; i < codes.size(); ++i) {
    bits = bits << width | codes[i];
    for (pending += width; pending >= 8; pending -= 8) raw.push_back(static_cast<unsigned char>(bits >> (pending - 8)));
    if (i >= 2 && ++next > (1u << width) - 2 && width < 12) ++width;
  }
  if (pending) raw.push_back(static_cast<unsigned char>(bits << (8 - pending)));
  ASSERT_GT(codes.size(), 4200u);
  const fs::path path = folder / "full.tif";
  TIFF *t = TIFFOpen(path.c_str(), "w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, h);
  TIFFWriteRawStrip(t, 0, raw.data(), tmsize_t(raw.size()));
  TIFFClose(t);
  EXPECT_EQ(Mismatches(path, w, h, {8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0}), 0);
  Image back = Read(UCFilePath(path.c_str()));
  ASSERT_TRUE(back);
  EXPECT_EQ(Pixel(back.get(), int(w) - 1, int(h) - 1), uint32_t('A'));
}

// The plug-in's object with a step of the test's own between its Open and its read, where the host
// makes the image.
class BetweenOpenAndRead final : public QVFPIObjectBase {
 public:
  explicit BetweenOpenAndRead(std::function<void()> step) : m_step(std::move(step)) {}
  int32_t Terminate() override { return m_tiff.Terminate(); }
  int32_t GetType(uint32_t *type) override { return m_tiff.GetType(type); }
  int32_t GetCaption(char *caption) override { return m_tiff.GetCaption(caption); }
  int32_t GetExtensions(char *extensions) override { return m_tiff.GetExtensions(extensions); }
  int32_t GetFileType(uint32_t *code, int32_t index) override { return m_tiff.GetFileType(code, index); }
  int32_t Open(FILEPLUGINRECORD *record) override { return m_tiff.Open(record); }
  int32_t BeginRead(FILEPLUGINRECORD *) override {
    m_step();
    return 0;
  }
  int32_t ReadImage(FILEPLUGINRECORD *record) override { return m_tiff.ReadImage(record); }

 private:
  QVTIFF m_tiff;
  std::function<void()> m_step;
};

class SteppedModule final : public QVFPIModule {
 public:
  explicit SteppedModule(std::function<void()> step)
      : QVFPIModule(QVFPI_TYPE_READ, {"tif"}, "TIFF"), m_step(std::move(step)) {}

 protected:
  IQVFPIObject *CreateObject() override { return new BetweenOpenAndRead(m_step); }

 private:
  std::function<void()> m_step;
};

// The read takes the file its Open left open only while it is that file unchanged: one put in its place
// or written over between the two is read as it is now.
TEST_F(TiffReads, AFileChangedBetweenOpenAndReadIsReadAsItIsNow) {
  const uint32_t w = 300, h = 40;
  const Layout k{8, PHOTOMETRIC_MINISWHITE, COMPRESSION_LZW, 0};
  const fs::path path = folder / "changing.tif", other = folder / "other.tif";
  std::vector<unsigned char> before(size_t(w) * h, 0x10), after(size_t(w) * h, 0x10);
  for (size_t i = 0; i < after.size(); ++i) after[i] = static_cast<unsigned char>(i / w * 5);
  std::string change;
  const auto step = [&] {
    if (change == "replaced") {
      WriteLayout(other, w, h, k, after);
      fs::rename(other, path);
    } else if (change == "rewritten") {
      WriteLayout(other, w, h, k, after);
      std::ifstream in(other, std::ios::binary);
      const std::string bytes((std::istreambuf_iterator<char>(in)), {});
      std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }
  };
  SteppedModule module(step);
  for (const char *how : {"kept", "replaced", "rewritten"}) {
    SCOPED_TRACE(how);
    change = how;
    WriteLayout(path, w, h, k, before);
    QVFPIREADREQUEST request;
    request.path = UCFilePath(path.c_str());
    Image back(module.ReadImage(request), UCVOffscreen::DeleteOffscreen);
    ASSERT_TRUE(back);
    const std::vector<unsigned char> &want = change == "kept" ? before : after;
    int wrong = 0;
    for (int y = 0; y < int(h); ++y)
      for (int x = 0; x < int(w); ++x) wrong += Pixel(back.get(), x, y) != want[size_t(y) * w + size_t(x)];
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace tiffreads

namespace tiffthreads {

namespace fs = std::filesystem;
using tiffreads::Expected;
using tiffreads::Layout;
using tiffreads::LibtiffRows;
using tiffreads::WriteLayout;

// The plug-in in this process, where the test sets the threads its reads use.
class InProcessModule final : public QVFPIModule {
 public:
  InProcessModule() : QVFPIModule(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE, {"tif"}, "TIFF") {}

 protected:
  IQVFPIObject *CreateObject() override { return new QVTIFF; }
};

struct Threads {
  explicit Threads(int n) { QVTIFFSetReadThreads(n); }
  ~Threads() { QVTIFFSetReadThreads(0); }
};

// Every block of two images the same, memory and all: the parts no row reached as cleared, the blocks
// made where and only where the other has them.
int BlockDifferences(UCVOffscreen *a, UCVOffscreen *b) {
  UCVOffscreenAutoLock la(a, 0), lb(b, 0);
  int differ = 0;
  for (int y = 0; y < a->GetHeight(); y += UCVOffscreen::kBlockSize)
    for (int x = 0; x < a->GetWidth(); x += UCVOffscreen::kBlockSize) {
      if (a->GetBlockExist(x, y) != b->GetBlockExist(x, y)) {
        ++differ;
        continue;
      }
      if (!a->GetBlockExist(x, y)) continue;
      a->MoveCursor(x, y);
      b->MoveCursor(x, y);
      const unsigned char *pa = a->GetCurrentAddress(), *pb = b->GetCurrentAddress();
      differ += !pa || !pb || std::memcmp(pa, pb, size_t(a->GetBlockBytes())) != 0;
    }
  return differ;
}

class TiffThreads : public Tiff {
 protected:
  Image ReadHere(const fs::path &path, int bits = 0) {
    QVFPIREADREQUEST request;
    request.path = UCFilePath(path.c_str());
    request.bitCount = bits;
    return Image(module.ReadImage(request), UCVOffscreen::DeleteOffscreen);
  }
  InProcessModule module;
};

// Colour in a strip per row read on one thread and on several: each pixel as libtiff decodes it and
// each block as the one-thread read makes it, for rows that shrink well (the plug-in's decoder), noise
// (libtiff on every thread) and both in turn, on sizes across block columns and block rows.
TEST_F(TiffThreads, ColourRowsReadOnSeveralThreadsAsOnOne) {
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  const uint32_t sizes[][2] = {{517, 300}, {300, 530}};
  for (const auto &size : sizes)
    for (int content = 0; content < 4; ++content) {
      const uint32_t w = size[0], h = size[1];
      SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h) + ", content " + std::to_string(content));
      const size_t rowBytes = size_t(w) * 3, bytes = rowBytes * h;
      std::vector<unsigned char> rows(bytes, 0x6C);
      for (size_t i = 0; i < bytes; ++i) {
        const size_t y = i / rowBytes;
        const unsigned char noise = static_cast<unsigned char>((i * 2654435761u) >> 13);
        if (content == 1 || (content == 3 && y % 11 < 4)) rows[i] = noise;
        if (content == 2) rows[i] = (i % rowBytes) % 24 < 9 && y % 8 < 3 ? 0x40 : y % 90 == 5 ? 0x99 : 0xFF;
      }
      const fs::path path = folder / "colour.tif";
      WriteLayout(path, w, h, k, rows);
      const std::vector<unsigned char> want = LibtiffRows(path);
      ASSERT_FALSE(want.empty());
      Threads single(1);
      Image one = ReadHere(path), one32 = ReadHere(path, 32);
      ASSERT_TRUE(one && one32);
      for (int n : {2, 3, 4}) {
        SCOPED_TRACE(std::to_string(n) + " threads");
        Threads t(n);
        Image back = ReadHere(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(Differing(back.get(), want, w, h, k), 0);
        EXPECT_EQ(BlockDifferences(back.get(), one.get()), 0);
        Image back32 = ReadHere(path, 32);
        ASSERT_TRUE(back32);
        EXPECT_EQ(BlockDifferences(back32.get(), one32.get()), 0);
      }
    }
}

// A spoiled row read on several threads: the read gives what libtiff gives, or fails as the read on one
// thread fails, whether the row shrank well or is noise.
TEST_F(TiffThreads, SpoiledColourRowsOnThreadsReadAsLibtiffReadsThem) {
  const uint32_t w = 400, h = 300;
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  std::vector<unsigned char> rows(size_t(w) * 3 * h, 0x30);
  for (size_t i = size_t(w) * 3 * 150; i < rows.size(); ++i) rows[i] = static_cast<unsigned char>((i * 2654435761u) >> 13);
  const fs::path good = folder / "good.tif";
  WriteLayout(good, w, h, k, rows);
  std::string bytes;
  {
    std::ifstream in(good, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  int failures = 0, reads = 0;
  for (uint32_t strip : {40u, 260u}) {
    TIFF *t = TIFFOpen(good.c_str(), "r");
    const uint64_t offset = TIFFGetStrileOffset(t, strip), count = TIFFGetStrileByteCount(t, strip);
    TIFFClose(t);
    for (uint64_t at : {count / 2, count - 2}) {
      SCOPED_TRACE("strip " + std::to_string(strip) + ", byte " + std::to_string(at));
      std::string damaged = bytes;
      damaged[size_t(offset + at)] = static_cast<char>(0xFF);
      damaged[size_t(offset + at + 1)] = static_cast<char>(0xCC);
      const fs::path path = folder / "spoiled.tif";
      std::ofstream(path, std::ios::binary) << damaged;
      std::vector<unsigned char> row(size_t(w) * 3);
      TIFF *d = TIFFOpen(path.c_str(), "r");
      const bool libtiffReads = TIFFReadEncodedStrip(d, strip, row.data(), tmsize_t(row.size())) == tmsize_t(row.size());
      TIFFClose(d);
      Threads threads(4);
      if (!libtiffReads) {
        ++failures;
        EXPECT_EQ(ErrorOf([&] { ReadHere(path); }), QVFPI_RESULT_FAILED);
        continue;
      }
      ++reads;
      const std::vector<unsigned char> want = LibtiffRows(path);
      Image back = ReadHere(path);
      ASSERT_TRUE(back);
      EXPECT_EQ(Differing(back.get(), want, w, h, k), 0);
    }
  }
  EXPECT_GT(failures + reads, 0);
}

// A cancel in the second block row of a read on threads keeps the rows asked about before it, and the
// blocks are those the read on one thread leaves.
TEST_F(TiffThreads, ACancelOnThreadsKeepsTheRowsBeforeIt) {
  const uint32_t w = 300, h = 600;
  const Layout k{24, PHOTOMETRIC_RGB, COMPRESSION_LZW, 1};
  std::vector<unsigned char> rows = tiffmends::Ramp(size_t(w) * 3 * h);
  const fs::path path = folder / "cancel.tif";
  WriteLayout(path, w, h, k, rows);
  const auto cancelled = [&](int threads) {
    Threads t(threads);
    return CancelledRead(UCFilePath(path.c_str()), 24, int(w), int(h), 300);
  };
  Image one = cancelled(1), four = cancelled(4);
  Image untouched = Make(24, int(w), int(h));
  int kept = 0, beyond = 0;
  for (int y = 0; y < int(h); ++y)
    for (int x = 0; x < int(w); ++x) {
      if (y < 300) kept += Pixel(four.get(), x, y) == Expected(rows, w, k, x, y);
      else beyond += Pixel(four.get(), x, y) != Pixel(untouched.get(), x, y);
    }
  EXPECT_EQ(kept, 300 * int(w));
  EXPECT_EQ(beyond, 0);
  EXPECT_EQ(BlockDifferences(four.get(), one.get()), 0);
}

}  // namespace tiffthreads
