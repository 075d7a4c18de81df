/*
 * Exercises a TIFF plug-in at three levels: through the host's manager and modules, through a
 * QVTIFF object given a filled record, and through QVTIFFFile alone. Most tests put a file into
 * the fixture's folder, written by the plug-in, by libtiff or entry by entry, then read it and
 * compare pixels, tags or error codes. Failures reach a test in two forms: a direct call on the
 * object returns its code, while a call through a host module throws, and ErrorOf turns the
 * exception into a number. A record is zeroed first and needs its path, and for pixels its layer,
 * before the call. A CMYK read may leave a profile file on disk that lives until the reading
 * object terminates, so several tests count those files afterwards.
 */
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
#include "plugins/tiff/testsupport/tifffixture.h"

using namespace tifftest;

namespace {

namespace fs = std::filesystem;

// GoogleTest runs SetUp once, ahead of the first test, so all tests of the process share this one
// virtual memory and its size.
class Environment : public ::testing::Environment {
 public:
  void SetUp() override { ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0); }
};
// Registering from a static initializer gets the environment in place before main runs the tests.
// GoogleTest takes ownership of the object, so nothing here deletes it.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

TEST_F(Tiff, TheSearchDescribesTheLibraryBelowThePlugInFolderAndSkipsWhatIsNotAPlugIn) {
  // The file carries a plug-in's extension but no library, so the search has to try it and pass
  // over it. The count of 1 below shows that it neither adds a module nor ends the search.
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
  // Extensions match without regard to case: "TIF" and the ".Tif" of a path both find the module
  // that gives its extension as "tif".
  EXPECT_EQ(again.GetFPIModuleByExtention("TIF", 0), m);
  EXPECT_EQ(again.GetFPIModule(UCFilePath("/a/b.Tif"), QVFPI_TYPE_WRITE), m);
  // Two ways to find nothing: an index past the last module, and a type bit that the module at
  // index 0 does not have.
  EXPECT_EQ(again.GetFPIModule(1, 0), nullptr);
  EXPECT_EQ(again.GetFPIModule(0, QVFPI_TYPE_LAYERED), nullptr);
  UCString filter;
  ASSERT_EQ(again.CreateFilter(filter, 0, 1, '|'), 1);
  EXPECT_EQ(filter, "TIFF (*.tif)|*.tif|") << "one module gives no all-formats entry";

  // A folder that does not exist makes Initialize return 0 and leaves the manager empty but still
  // able to answer.
  QVFPIManager none;
  EXPECT_EQ(none.Initialize(UCFilePath((folder / "missing").c_str())), 0);
  EXPECT_EQ(none.GetFPICount(0), 0);
}

TEST_F(Tiff, ModulesAreKeptInCaptionOrderAndTheFilterListsEveryFormatLast) {
  plugins.AddModule(new QVFPITestModule(QVFPI_TYPE_READ, {"PNG", "tif"}));
  // The test module's caption is empty, so it sorts first and wins "tif".
  EXPECT_NE(plugins.GetFPIModuleByExtention("tif", 0), tiff);
  // Two modules are held, yet the count is 1: a mask asks for all of its bits, and the test module
  // has the read bit without the write bit.
  EXPECT_EQ(plugins.GetFPICount(QVFPI_TYPE_READ | QVFPI_TYPE_WRITE), 1);
  UCString filter;
  ASSERT_EQ(plugins.CreateFilter(filter, QVFPI_TYPE_READ, 1, '|'), 1);
  const std::string text = filter.GetStr();
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // text begins with a space because the empty caption comes before " (".
  EXPECT_EQ(text.rfind(" (*.png;*.tif)|*.png;*.tif|TIFF (*.tif)|*.tif|", 0), 0u) << text;
  // The entry for all formats joins the modules' extensions in order and does not merge
  // duplicates, hence *.tif twice.
  EXPECT_NE(text.find("|*.png;*.tif;*.tif|"), std::string::npos) << text;
  // Index 0 among the reading modules is the test module, first by its empty caption. With it
  // gone, the same lookup falls through to the TIFF module.
  plugins.DeleteFPIModule(0, QVFPI_TYPE_READ);
  EXPECT_EQ(plugins.GetFPIModuleByExtention("tif", 0), tiff);
}

TEST_F(Tiff, BlendCodesConvertBothWaysAndUnknownOnesGiveZero) {
  // Layer code first, plug-in code second. The loop takes each pair both ways, so 0x402 must give
  // 18 and 18 must give 0x402 again.
  const std::pair<int32_t, int32_t> pairs[] = {{0x101, 1}, {0x105, 5}, {0x201, 6}, {0x306, 16}, {0x402, 18}};
  for (auto [layer, plugin] : pairs) {
    EXPECT_EQ(QVFPIManager::LayerToFPIBlendMode(layer), plugin);
    EXPECT_EQ(QVFPIManager::FPIToLayerBlendMode(plugin), layer);
  }
  // 0x106 has no plug-in code although 0x105 has one, so the layer codes can't be converted by
  // arithmetic on a range. Callers have to take 0 as "no such mode".
  EXPECT_EQ(QVFPIManager::LayerToFPIBlendMode(0x106), 0);
  EXPECT_EQ(QVFPIManager::FPIToLayerBlendMode(19), 0);
}

TEST_F(Tiff, ImagesComeBackAsTheyWereWrittenAtEveryDepthAndCompression) {
  // JPEG is lossy at the pattern's sharp steps: a few pixels may be off by more than a little; a colour
  // image is always written LZW, whatever is asked.
  struct Case {
    // margin is the difference a pixel may show and still count as equal; offPerMille is how many
    // pixels in a thousand may exceed it. For 8-bit JPEG that allows 301 * 260 * 50 / 1000 = 3913
    // pixels. The other rows allow none, the 24-bit one that asks for compression 3 included,
    // because it is written LZW.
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
  // Colour mode 6 marks the four samples as CMYK. The same 32 bits under the host's colour mode 3
  // are refused, as WritesItCannotMakeFailAndLeaveNothing shows.
  record.colorMode = 6;
  ASSERT_EQ(plugin.WriteImage(&record), 0);
  FILEPLUGINRECORD opened{};
  opened.filePath = path;
  ASSERT_EQ(plugin.Open(&opened), 0);
  EXPECT_EQ(opened.colorMode, 6);
  EXPECT_EQ(opened.bitCount, 32);
  // A depth of -1 keeps the file's own, so the inks come back unconverted and can be compared
  // exactly. The default of the second read below lets the host choose, and for 32-bit CMYK it
  // chooses 24.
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
    // Both facts are taken during the call because the file is gone once the read ends. file_size
    // throws on a missing file, so the check comes first, and a size of 0 then means that no file
    // was there.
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
    // The braces end the lock before the image goes to the writer.
    UCVOffscreenAutoLock lock(image.get(), 1);
    // The fill value is packed as a colour, not in memory order: its low byte is the one red would
    // take and holds magenta, the next holds yellow. 0x0000FFFF is therefore full magenta and full
    // yellow, which must read back as red, 0x0000FF.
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
  // ReadImage gives the caller a raw pointer to own, so it goes straight into a holder that frees
  // it with DeleteOffscreen.
  Image back(tiff->ReadImage(read), UCVOffscreen::DeleteOffscreen);
  ASSERT_TRUE(back);
  EXPECT_NE(witness.seen, cmyk) << "the plug-in hands over a copy of its own";
  EXPECT_EQ(witness.size, fs::file_size(cmyk));
  // The witness never writes to its target, so these colours come from the host's own inversion:
  // magenta with yellow gives red, and no ink gives white.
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
    // One row to a strip, and the loop below writes the same row twice, so a check may look at
    // either y.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 1);
    if (photometric == PHOTOMETRIC_PALETTE) {
      std::vector<uint16_t> r(256), g(256), b(256);
      // Map entries have 16 bits and the read keeps the high byte: 0x8000 becomes 0x80. Red goes
      // to the low byte of a pixel and blue to the third, so entry 3, blue 0x4000, reads as
      // 0x400000.
      r[1] = 0xFF00, g[2] = 0x8000, b[3] = 0x4000;
      // libtiff takes one array per channel, each of 2 to the power of the bit depth, here 256
      // entries. Shorter arrays would be read past their end.
      TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    }
    for (uint32_t y = 0; y < 2; ++y) TIFFWriteScanline(t, const_cast<unsigned char *>(row.data()), y, 0);
    // Closing writes out the directory that describes the strips, so the file can't be read before
    // this.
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
  // An 8-bit image holds density, the inverse of the file's grey: 255 - 100 = 155.
  EXPECT_EQ(Pixel(grey.get(), 2, 0), 155u);

  Image white = Read(write("white.tif", 1, PHOTOMETRIC_MINISBLACK, {0xA0}, 4));
  ASSERT_TRUE(white);
  ASSERT_EQ(white->GetBitCount(), 1);
  // 0xA0 is 1010 in its upper four bits. A set bit is white in this file and a set pixel is black
  // in memory, so the first two pixels invert to 0 and 1.
  EXPECT_EQ(Pixel(white.get(), 0, 0), 0u);
  EXPECT_EQ(Pixel(white.get(), 1, 0), 1u) << "black where the file had 0";

  // A depth no conversion reads is described, and its read is refused: no empty picture as if read.
  const UCFilePath deep = write("deep.tif", 16, PHOTOMETRIC_MINISBLACK, {0, 0, 1, 1}, 2);
  EXPECT_EQ(ErrorOf([&] { Read(deep); }), QVFPI_RESULT_FAILED);
  QVTIFF plugin;
  FILEPLUGINRECORD record{};
  record.size = sizeof record;
  record.filePath = deep;
  // Describing and reading are judged apart: Open succeeds and reports 16 bits, so a caller learns
  // why the ReadImage below fails.
  ASSERT_EQ(plugin.Open(&record), 0);
  EXPECT_EQ(record.bitCount, 16);
  EXPECT_EQ(record.colorMode, 0);
  Image blank = Make(24, 2, 2);
  {
    UCVOffscreenAutoLock lock(blank.get(), 1);
    blank->MoveCursor(0, 0);
    // A marker in the target: the refused read must leave this pixel alone, so finding 0x123456
    // afterwards shows that nothing was drawn or cleared there.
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
  // Inverts bytes 200 to 1999 and leaves the start of the file, its 8-byte header included, as it
  // was. This variant therefore gets past the header check and has to fail later on.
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
    // Open returns 0 even for bytes that are no TIFF, and the zero sizes in the record carry the
    // news. The host's openOnly request for the same file turns that into an error, so code
    // calling the object directly must look at the sizes itself.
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
  // A missing file keeps the system's own code instead of the plug-in's general failure, so a
  // caller can tell the two apart.
  EXPECT_EQ(ErrorOf([&] { Read(File("missing.tif")); }), int32_t(ERROR_FILE_NOT_FOUND));
}

TEST_F(Tiff, ACancelledReadGivesNoImageAndACancelledWriteLeavesTheOldFile) {
  Image image = Make(24, 64, 50);
  Fill(image.get());
  const UCFilePath path = File("cancel.tif");
  Write(path, image.get());
  StopAfter reading(10);
  // A cancelled read comes back as a null image and throws nothing, while a cancelled write,
  // below, throws QVFPI_USER_CANCEL.
  EXPECT_FALSE(Read(path, 0, &reading));

  // Replaces the picture with three known bytes. If any of the cancelled writes touched the
  // target, the size check after the loop would no longer find 3.
  std::ofstream(static_cast<const char *>(path), std::ios::trunc) << "old";
  for (int bits : {1, 8, 24}) {
    Image other = Make(bits, 64, 50);
    StopAfter writing(10);
    EXPECT_EQ(ErrorOf([&] { Write(path, other.get(), 0, &writing); }), QVFPI_USER_CANCEL) << bits;
  }
  EXPECT_EQ(fs::file_size(static_cast<const char *>(path)), 3u);
  // The two entries are the fixture's plug-in folder and cancel.tif. A temporary that a cancelled
  // write left beside its target would make a third.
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
  // The folder in this path does not exist, which gives a system write error, whereas the refusals
  // above concern what the image and the options ask for.
  EXPECT_EQ(ErrorOf([&] { Write(File("nofolder/x.tif"), grey.get()); }), int32_t(ERROR_WRITE_FAULT));
  // What remains is the plug-in folder alone, so the refused writes left neither a partial target
  // nor a temporary.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
}

TEST_F(Tiff, ResolutionFallsBackFromTheFileToTheImage) {
  Image image = Make(8, 8, 8, 144);
  QVTIFF plugin;
  IUCVOffscreenImplT offscreen(image.get());
  QVFPIHostLayer layer(&offscreen, RECT{0, 0, 8, 8}, "r", 255);
  const UCFilePath path = File("res.tif");
  // File resolution, image resolution, expected result; 0 means not given. The record's file value
  // wins (300 over 200), then its image value (200), and with neither the offscreen's own 144 is
  // written.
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
  // 64 strip offsets that all point to byte 8, just behind the header, with 64 byte counts of 64.
  // The declared 64 * 64 = 4096 pixels would thus all be taken from the same 64 bytes.
  std::vector<uint32_t> shared(64, 8), rows(64, 64);
  const struct Case {
    const char *what;
    std::vector<TiffEntry> entries;
  } cases[] = {
      {"30000 x 30000 from 100 bytes", Grey(30000, 30000, 30000, {8}, {100})},
      {"30000 x 30000 in compressed strips of the file's size",
       [] {
         auto e = Grey(30000, 30000, 30000, {8}, {4096});
         // With compression, few bytes may stand for many pixels, so a strip shorter than its rows
         // proves nothing by itself. The read still has to refuse 900,000,000 pixels out of 4096
         // bytes.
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
    // A buffer for the 30000 x 30000 cases would take about 900 MB at one byte a pixel. Staying
    // under 64 MB shows that the refusal comes before such a buffer is filled.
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
  // The budget is static, shared by all QVTIFFFile objects, so the tests that follow would inherit
  // it. A destructor resets it even when a failed ASSERT leaves the test early.
  struct Restore {
    ~Restore() { QVTIFFFile::SetMemoryBudget(0); }
  } restore;
  QVTIFFFile file;
  // 300 * 300 pixels of one byte need 90,000 bytes, so this is one byte too few. The exact amount
  // set next is accepted: the limit is inclusive.
  QVTIFFFile::SetMemoryBudget(300 * 300 - 1);
  EXPECT_FALSE(file.OpenRead(path, false));
  EXPECT_EQ(file.GetBuffer(), nullptr);
  QVTIFFFile::SetMemoryBudget(300 * 300);
  ASSERT_TRUE(file.OpenRead(path, false));
  EXPECT_NE(file.GetBuffer(), nullptr);
  file.Close();
  // 0 does not mean no memory: it brings back the default budget, which is above 0 and at most 1
  // GB.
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
  // 200 bytes exceed the 128 of an ICC header, so shortness alone does not give these away as no
  // profile.
  std::vector<unsigned char> notIcc(200, 'x');
  // 2047 MB is 2,146,435,072 bytes, which fits the entry's 32-bit count and stays just below 2 to
  // the power of 31.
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
    // A refused profile must not cost the image: the open succeeds with the profile asked for, and
    // the tag merely comes back empty.
    ASSERT_TRUE(file.OpenRead(path.c_str(), false, true));
    EXPECT_TRUE(file.GetTags().profile.empty());
    file.Close();
    // Clears the host's CMYK profile too, so the read below has none from either side and must
    // still succeed.
    main->m_cmykProfile = UCFilePath();
    EXPECT_EQ(ErrorOf([&] { Read(UCFilePath(path.c_str()), 32); }), 0);
    EXPECT_LT(PeakKilobytes() - before, 128 * 1024) << "kilobytes taken";
    EXPECT_EQ(ProfileFiles(), 0);
    // Both cases use the same name, and the first file is over 2 GB long, so it goes before the
    // next is written.
    fs::remove(path);
  }
}

TEST_F(Tiff, ResolutionsNoPageCanUseReadAsSeventyTwoDpi) {
  const std::vector<unsigned char> pixels(4 * 4, 0x10);
  // The two accepted cases sit at 1 and 100000 and come back unchanged. The others lie outside
  // that span: 0, 1e12, and 1 / 4000000000, which is above zero but far below 1.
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
  // The counter belongs to the test and must outlive the object, because the destructor still
  // writes to it.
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
  // Attach takes ownership even when it refuses: Initialize fails, the holder deletes the object
  // and returns null. A count of exactly 1 rules out both a leak and a second delete.
  EXPECT_EQ(holder.Attach(new Refusing(deleted)), nullptr);
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(holder.GetObject(), nullptr);
  EXPECT_EQ(holder.Load("/nonexistent/x.qsl"), nullptr);
  EXPECT_EQ(holder.Load(QV_TIFF_WITHOUT_FACTORY), nullptr);
  // The second library did load and merely lacks the factory, so the holder has to let go of it
  // again and keep no handle.
  EXPECT_EQ(holder.GetLibrary(), nullptr);
  IQVFPIObject *object = holder.Load(QV_TIFF_MODULE);
  ASSERT_NE(object, nullptr);
  EXPECT_EQ(holder.Load(QV_TIFF_MODULE), object) << "a held object is handed out again";
  holder.Unload();
  EXPECT_EQ(holder.GetLibrary(), nullptr);
}

TEST(PlugInHostRead, ResolutionAndDepthFollowTheRecord) {
  QVTestMain main;
  // The process id keeps test runs that share the temporary folder from using each other's file.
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
  // A cancelled result from the module gives null, not an exception, just as in the cancelled read
  // of a real file.
  module.readResult = QVFPI_RESULT_CANCELLED;
  EXPECT_EQ(module.ReadImage(request), nullptr);
  fs::remove(file);
  // Asked depth, file depth, colour mode, chosen depth. Asked 0 lets the host choose: 32 bits
  // become 24 for CMYK (mode 6) but stay 32 in mode 3, and 16 becomes 24. Asked -1 keeps the
  // file's depth, and any other value, here 8 for a 24-bit file, is taken as it is.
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
  // RGB accounts for three samples, so the fourth has to be declared. Here it is alpha not
  // multiplied into the colours, which lets a reader return all four bytes unchanged.
  if (samples == 4 && photometric == PHOTOMETRIC_RGB) {
    const uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, extra);
  }
  const size_t row = size_t(w) * samples;
  for (uint32_t s = 0, y = 0; y < h; ++s, y += rows) {
    // The last strip holds what is left: 6 rows in strips of 4 give strips of 4 and 2. With
    // shortBy 1 the second gets data for one row, while the tags still promise two.
    uint32_t n = std::min(rows, h - y);
    // Taking the smaller of the two keeps the unsigned n from wrapping when shortBy exceeds the
    // rows of the last strip.
    if (y + rows >= h) n -= std::min(n, shortBy);
    TIFFWriteEncodedStrip(t, s, const_cast<unsigned char *>(pixels.data()) + row * y, tmsize_t(row * n));
  }
  TIFFClose(t);
  return UCFilePath(path.c_str());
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
  // Columns at both ends and on either side of 256, since an image this wide spans more than one
  // block. Row 2 is the only row of the second strip, so the check also covers the step from one
  // strip to the next.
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
    // A fresh image of the same kind shows what unread rows must still look like, whatever
    // contents a new image starts with.
    Image untouched = Make(bits, 40, 300);
    int kept = 0, beyond = 0;
    for (int y = 0; y < 300; ++y)
      for (int x = 0; x < 40; ++x) {
        // The counters run in opposite senses: kept counts matches in rows 0 to 9 and must reach
        // all 400, while beyond counts changes in the later rows and must stay 0.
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
    // The whole file is the control: it differs from the cut one only by the missing row, so the
    // refusal below can't come from the format.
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
  // An sRGB profile in a CMYK file is deliberate: it only has to differ from the first, and it
  // shows that the bytes are carried over whatever colour space they describe.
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
  // The order of the members matters: offscreen is built from image and layer from the address of
  // offscreen, and members are initialized as declared. Since layer points into its own Reader, a
  // Reader has to stay where it was made.
  struct Reader {
    QVTIFF plugin;
    Image image = Make(32, 8, 4);
    IUCVOffscreenImplT offscreen{image.get()};
    QVFPIHostLayer layer{&offscreen, RECT{0, 0, 8, 4}, "read", 255};
    FILEPLUGINRECORD record{};
  };
  Reader a, b;
  // The pairs hold pointers because the elements of a braced list are copied, and the readers must
  // be the very objects whose records are checked later.
  for (auto [reader, path] : {std::pair{&a, &f1}, std::pair{&b, &f2}}) {
    reader->record.size = sizeof reader->record;
    reader->record.filePath = *path;
    reader->record.layer = &reader->layer;
    // Asking for 32 bits keeps the inks as they are, so the caller needs the profile and the read
    // hands it over.
    reader->record.bitCount = 32;
    ASSERT_EQ(reader->plugin.ReadImage(&reader->record), 0);
  }
  // The names are copied while both objects still hold their files, so they can be used to look
  // for the files after Terminate.
  const std::string h1 = a.record.profilePath, h2 = b.record.profilePath;
  ASSERT_FALSE(h1.empty());
  ASSERT_NE(h1, h2);
  EXPECT_EQ(bytes(h1), bytes(p1));
  EXPECT_EQ(bytes(h2), bytes(p2));
  // Exactly read and write for the owner: the temporary folder may be shared, and other users get
  // no access to the profile.
  EXPECT_EQ(fs::status(h1).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(ProfileFiles(), 2);
  // Terminating one object removes its own file and no other, so the count falls from 2 to 0 only
  // after both have been terminated.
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
    // The folder's path is temp, a slash, the length in digits, a slash and a run of d. With a
    // 20-byte temp and a 31-byte tail, length 256 leaves room = 256 - 31 - 20 - 2 = 203, of which
    // the digits take 3 and the d's 200: 225 + 31 = 256. The XXXXXX counts as six characters, as
    // long as what replaces it.
    const size_t room = length - tail - temp.string().size() - 2;
    const fs::path deep = fs::path(temp) / std::to_string(length) / std::string(room - std::to_string(length).size(), 'd');
    ASSERT_EQ(deep.string().size() + tail, length);
    fs::create_directories(deep);
    // The variable holds for the whole process, so it is set before the reader exists and put back
    // to the fixture's folder after the loop.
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
    // A profile that can't be handed over does not fail the read. The record's path stays empty
    // instead of naming a cut-off path, and the count below shows that no orphaned file remains.
    EXPECT_EQ(reader.ReadImage(&record), 0) << length;
    EXPECT_EQ(record.profilePath[0], '\0') << length;
    size_t left = 0;
    // The profile would lie one folder further down, in the user's own qvtiff folder, so the
    // search has to be recursive.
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
  // Reads until the command closes its end, so the command can't stall on a full pipe. Appending
  // by count keeps zero bytes, which raw pixels contain.
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.append(chunk, n);
  // pclose gives the wait status, which is 0 only for a normal exit with code 0. A tool that is
  // not installed makes the shell exit with 127, so it counts as a failure too.
  return pclose(pipe) == 0;
}

// The quotes keep spaces and the shell's special characters in a path literal, provided that the
// path has no single quote itself.
std::string Quoted(const UCFilePath &path) { return "'" + std::string(static_cast<const char *>(path)) + "'"; }

// ImageMagick's own converter, not a stand-in of the same name earlier on the path.
std::string Convert() { return fs::exists("/usr/bin/convert") ? "/usr/bin/convert" : "convert"; }

// Files the plug-in writes, as libtiff's own tools and ImageMagick read them: the tags they name and
// the same pixels.
TEST_F(TiffMends, WrittenFilesPassOtherReaders) {
  const std::string profile = (folder / "cmyk.icc").string();
  ASSERT_TRUE(icctest::WriteCmyk(profile));
  struct Case {
    // compression and colorMode go into the record; scheme, photometric and samples are what
    // tiffinfo must print for the result.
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
    // 34675 is the number of the ICC profile tag. Comparing two truths checks both directions: the
    // CMYK file must have the tag, and the others, whose profilePath stayed empty, must not.
    EXPECT_EQ(dump.find("34675") != std::string::npos, c.colorMode == 6) << dump;

    ASSERT_TRUE(RunCommand(Convert() + " " + Quoted(path) + " -depth 8 " + c.decoded + ":-", pixels)) << "ImageMagick";
    const size_t channels = std::string(c.decoded) == "gray" ? 1 : std::string(c.decoded) == "rgb" ? 3 : 4;
    // This has to stop the test on a mismatch, since the loops below index the bytes by width,
    // height and channels without a further check.
    ASSERT_EQ(pixels.size(), size_t(w) * h * channels);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const auto *p = reinterpret_cast<const unsigned char *>(pixels.data()) + (size_t(y) * w + x) * channels;
        const uint32_t v = Pixel(image.get(), x, y);
        // want is the pixel as the program holds it, and got is ImageMagick's bytes packed the
        // same way. For CMYK bytes 0x10, 0x20, 0x30, 0x40 that is 0x10403020: cyan on top, then
        // black, yellow and magenta.
        uint32_t want = 0, got = 0;
        if (c.bits == 1) {
          want = v ? 0 : 255, got = p[0];  // ink is black
        } else if (c.bits == 8) {
          // The program stores density and ImageMagick gives brightness, so a stored 55 must
          // appear as 200.
          want = 255 - v, got = p[0];  // density against grey
        } else if (c.bits == 24) {
          want = v, got = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        } else {
          // Cyan in the top byte, magenta, yellow and black in the three below (red's byte up).
          want = v, got = uint32_t(p[0]) << 24 | uint32_t(p[1]) | uint32_t(p[2]) << 8 | uint32_t(p[3]) << 16;
        }
        // Mismatches are counted and checked once per file, so a wrong channel order gives one
        // number instead of 2100 messages.
        wrong += want != got;
      }
    EXPECT_EQ(wrong, 0);
  }
}

}  // namespace tiffmends
