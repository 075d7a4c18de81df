/*
 * Checks the EPS writer by reading back what it wrote. Test images are drawn pixel by pixel,
 * written into the fixture's folder, and the resulting file is cut into preview and PostScript at
 * the offsets its own header gives. Exact lines and sizes are compared first; after that libtiff
 * and Ghostscript serve as independent readers whose pixels have to agree with the source image.
 * The closing tests cover writes that fail and the module's entry point. Code that touches pixels
 * here holds an offscreen lock meanwhile, with 1 where it draws and 0 where it only reads.
 */
#include "app/fileio/epswriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <tiffio.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"

namespace {

using Image = std::unique_ptr<UCVOffscreen, void (*)(UCVOffscreen *)>;

Image NewImage(int bits, int width, int height, double resolution) {
  // The virtual memory is shared by the whole process, so only the first image creates it and
  // later ones reuse it.
  if (!ucGetVirtualMemory()->IsCreated()) ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  Image image(UCVOffscreen::CreateOffscreen(bits), UCVOffscreen::DeleteOffscreen);
  image->Create(ucGetVirtualMemory(), width, height, resolution);
  return image;
}

// Raw pixel access: ink for 1 bit, the gray level for 8 bits.
void SetPixel(UCVOffscreen *image, int x, int y, int value) {
  int n = 0;
  unsigned char *p = image->GetSpan(x, y, n);
  if (image->GetBitCount() == 1) {
    // The leftmost pixel is the highest bit of its byte: x = 10 gives 0x80 >> 2 = 0x20.
    const unsigned char bit = static_cast<unsigned char>(0x80 >> (x & 7));
    *p = static_cast<unsigned char>(value ? *p | bit : *p & ~bit);
  } else {
    *p = static_cast<unsigned char>(value);
  }
}

int GetPixel(UCVOffscreen *image, int x, int y) {
  int n = 0;
  const unsigned char *p = image->GetSpan(x, y, n);
  // A null span counts as blank paper, which is 0 in ink terms and 255 in gray.
  if (image->GetBitCount() == 1) return p ? (*p >> (7 - (x & 7))) & 1 : 0;
  return p ? *p : 255;
}

// A pattern of rectangles that crosses block edges: gray bands for 8 bits, ink for 1 bit.
Image Pattern(int bits, int width, int height) {
  Image image = NewImage(bits, width, height, 600);
  UCVOffscreenAutoLock lock(image.get(), 1);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The rectangles share columns 250 to 299 but no rows. The gray formula stays below 200, so
      // a drawn pixel never equals the white background: x = 40, y = 20 gives 300 % 200 = 100.
      const bool ink = (x >= 40 && x < 300 && y >= 20 && y < 120) || (x >= 250 && x < 520 && y >= 150 && y < 280);
      SetPixel(image.get(), x, y, bits == 1 ? ink : ink ? (x * 7 + y) % 200 : 255);
    }
  return image;
}

std::string ReadAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each char goes through uint8_t first; a signed char such as 0xD0 would otherwise extend its sign
// over the higher bytes. The four bytes from at must lie inside the string.
uint32_t Le32(const std::string &s, size_t at) {
  return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 | uint32_t(uint8_t(s[at + 2])) << 16 |
         uint32_t(uint8_t(s[at + 3])) << 24;
}

struct Eps {
  std::string bytes, tiff, postScript;
  explicit Eps(const std::string &path) : bytes(ReadAll(path)) {
    // A missing or cut-off file leaves both sections empty instead of reading header fields past
    // the end.
    if (bytes.size() < 30) return;
    // Offset and length stand side by side: 20 and 24 for the preview, 4 and 8 for the PostScript.
    tiff = bytes.substr(Le32(bytes, 20), Le32(bytes, 24));
    postScript = bytes.substr(Le32(bytes, 4), Le32(bytes, 8));
  }
  // Only text closed by CR LF counts as a line. An unterminated tail is dropped, so a test that
  // finds the last line also proves its line end.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    size_t at = 0;
    while (at < postScript.size()) {
      const size_t end = postScript.find("\r\n", at);
      if (end == std::string::npos) break;
      out.push_back(postScript.substr(at, end - at));
      at = end + 2;
    }
    return out;
  }
  bool Has(const std::string &line) const {
    for (const auto &l : Lines())
      if (l == line) return true;
    return false;
  }
  // The lines between the BeginBinary line and the EndBinary line, and the byte count between them.
  size_t BinaryBytes() const {
    // Counting starts after the marker's own CR LF and includes the line ends of the data. Both
    // markers must be present for the result to mean anything.
    const size_t begin = postScript.find("\r\n", postScript.find("%%BeginBinary:")) + 2;
    return postScript.find("%%EndBinary") - begin;
  }
};

class EpsWriter : public ::testing::Test {
 protected:
  UCTestFolder folder;
  std::string Write(UCVOffscreen *image, int resolution, const std::string &name = "page.eps") {
    const std::string path = folder.Native(name);
    // With no preview passed, each of these tests also exercises the one the writer makes itself.
    WriteEpsFile(image, nullptr, resolution, UCFilePath(path.c_str()));
    return path;
  }
};

TEST_F(EpsWriter, AOneRowImageHasItsHeaderBoxAndOneDataLine) {
  Image image = NewImage(1, 100, 1, 600);
  Eps eps(Write(image.get(), 600));
  ASSERT_GT(eps.bytes.size(), 30u);
  EXPECT_EQ(eps.bytes.substr(0, 4), "\xC5\xD0\xD3\xC6");
  // The PostScript starts right behind the preview and, by the next check, runs to the end of the
  // file, so no byte lies between or after the sections.
  EXPECT_EQ(Le32(eps.bytes, 4), 30 + eps.tiff.size());
  EXPECT_EQ(Le32(eps.bytes, 8), eps.bytes.size() - eps.tiff.size() - 30);
  EXPECT_EQ(Le32(eps.bytes, 12), 0u);
  EXPECT_EQ(Le32(eps.bytes, 16), 0u);
  EXPECT_EQ(Le32(eps.bytes, 20), 30u);
  EXPECT_EQ(eps.bytes.substr(28, 2), "\xFF\xFF");
  const auto lines = eps.Lines();
  ASSERT_EQ(lines.size(), 66u);  // 62 lines, three resource lines and the one data line
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");
  EXPECT_EQ(lines[1], "%%Creator: Pressloom");
  EXPECT_EQ(lines[2], "%%Title: page.eps");
  // One row at 600 pixels per inch is 72 / 600 = 0.12 point high. The whole-number box drops the
  // fraction and becomes 0, while the high-resolution box keeps it.
  EXPECT_TRUE(eps.Has("%%BoundingBox: 0 0 12 0"));
  EXPECT_TRUE(eps.Has("%%HiResBoundingBox: 0.00 0.00 12.00 0.12"));
  EXPECT_TRUE(eps.Has("%ImageData: 100 1 1 1 0 13 2 \"beginimage\""));
  EXPECT_TRUE(eps.Has("%BeginPhotoshop: 70"));
  EXPECT_TRUE(eps.Has("/picstr1 13 string def"));
  EXPECT_TRUE(eps.Has("/BitsPerComponent 1 def"));
  // 100 pixels take 13 bytes, or 26 digits, and CR LF makes 28. The other 14 bytes do not depend
  // on the image size, as the test with 256 by 8 pixels shows.
  EXPECT_TRUE(eps.Has("%%BeginBinary:      42"));
  EXPECT_EQ(eps.BinaryBytes(), 42u);
  // A blank row is all white: no ink becomes ones.
  EXPECT_TRUE(eps.Has(std::string(26, 'F')));
  EXPECT_EQ(lines.back(), "grestore");
  // The resources: 64, 64 and 12 characters.
  const size_t at = 15;
  // A percent sign leads each line, making it a PostScript comment, so the lengths are one more
  // than the digits. 64 + 64 + 12 = 140 digits are the 70 bytes.
  EXPECT_EQ(lines[at].size(), 65u);
  EXPECT_EQ(lines[at + 1].size(), 65u);
  EXPECT_EQ(lines[at + 2].size(), 13u);
  EXPECT_EQ(lines[at].substr(0, 9), "%3842494d");
}

TEST_F(EpsWriter, APageAtSixHundredPpiHasItsBoxesAndA72PpiPreview) {
  Image image = NewImage(1, 4961, 7016, 600);
  Eps eps(Write(image.get(), 600));
  EXPECT_TRUE(eps.Has("%%BoundingBox: 0 0 595 841"));
  EXPECT_TRUE(eps.Has("%%HiResBoundingBox: 0.00 0.00 595.32 841.92"));
  EXPECT_TRUE(eps.Has("595.32 841.92 scale"));
  // The preview's width and length from its directory.
  EXPECT_EQ(Le32(eps.tiff, 10 + 12 * 1 + 8) & 0xFFFF, 595u);
  // Directory entries are 12 bytes each from offset 10, with the value 8 bytes into the entry. In
  // little-endian order the low 16 bits hold the number.
  EXPECT_EQ(Le32(eps.tiff, 10 + 12 * 2 + 8) & 0xFFFF, 841u);
  // 595 pixels pad to 75 bytes a row, so 75 * 841 = 63075 bytes of samples follow 168 bytes of
  // everything else.
  EXPECT_EQ(eps.tiff.size(), 168u + (595 + 7) / 8 * 841);
}

// 256 pixels are 32 bytes, exactly the 64 digits of a full line. With CR LF that is 66 bytes a
// row, and an extra empty line would change the total.
TEST_F(EpsWriter, RowsFillingWholeDataLinesLeaveNoShortLine) {
  Image image = NewImage(1, 256, 8, 600);
  Eps eps(Write(image.get(), 600));
  EXPECT_TRUE(eps.Has("%%BeginBinary:      " + std::to_string(8 * 66 + 14)));
  EXPECT_EQ(eps.BinaryBytes(), 8u * 66 + 14);
}

TEST_F(EpsWriter, ThePreviewReadByLibtiffIsThe72PpiReduction) {
  for (int bits : {1, 8}) {
    Image image = Pattern(bits, 600, 300);
    Eps eps(Write(image.get(), 600));
    const std::string tiffPath = folder.Native("preview.tif");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // libtiff opens it.
    std::ofstream(tiffPath, std::ios::binary) << eps.tiff;
    TIFF *tif = TIFFOpen(tiffPath.c_str(), "r");
    ASSERT_TRUE(tif);
    uint32_t w = 0, h = 0;
    // Starts at 9 because PHOTOMETRIC_MINISWHITE is 0; a missing tag could otherwise pass for the
    // 1-bit case.
    uint16_t b = 0, photometric = 9;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetField(tif, TIFFTAG_BITSPERSAMPLE, &b);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    ASSERT_EQ(w, 72u);
    ASSERT_EQ(h, 36u);
    EXPECT_EQ(b, bits);
    EXPECT_EQ(photometric, bits == 1 ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
    Image reduced = NewImage(bits, 72, 36, 72);
    reduced->ChangeResolution(0, 0, 72, 36, image.get(), 0, 0, 600, 300, UCVOffscreen::CHANGE_RESOLUTION_BOX, 0);
    UCVOffscreenAutoLock lock(reduced.get(), 0);
    std::vector<unsigned char> row(static_cast<size_t>(TIFFScanlineSize(tif)));
    int differ = 0;
    for (uint32_t y = 0; y < h; ++y) {
      ASSERT_EQ(TIFFReadScanline(tif, row.data(), y, 0), 1);
      for (uint32_t x = 0; x < w; ++x) {
        const int got = bits == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
        // Counting mismatches gives one message per depth rather than up to 72 * 36 = 2592.
        differ += got != GetPixel(reduced.get(), int(x), int(y));
      }
    }
    TIFFClose(tif);
    EXPECT_EQ(differ, 0) << bits;
  }
}

// The file as Ghostscript draws it at 600 dpi, gray levels by rows; empty when it cannot run.
std::vector<std::string> Ghostscript(const std::string &eps, const std::string &pgm, int &width, int &height) {
  // Cropping to the bounding box at 600 dpi yields one output pixel for each image pixel.
  const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -r600 -sDEVICE=pgmraw -sOutputFile=" + pgm +
                              " " + eps + " 2>/dev/null";
  if (std::system(command.c_str()) != 0) return {};
  std::ifstream in(pgm, std::ios::binary);
  // The header's fields, past the comment lines Ghostscript writes.
  int fields[4] = {}, got = 0;
  std::string word;
  while (got < 4 && in >> word) {
    if (word[0] == '#') {
      std::getline(in, word);
      continue;
    }
    // The first word is the format mark, which atoi turns into 0; width, height and the maximum
    // level follow it.
    fields[got] = std::atoi(word.c_str());
    ++got;
  }
  width = fields[1];
  height = fields[2];
  // Exactly one whitespace byte separates header and samples. Skipping more could swallow samples
  // that happen to look like whitespace.
  in.get();
  std::vector<std::string> rows(static_cast<size_t>(height), std::string(static_cast<size_t>(width), '\0'));
  for (auto &r : rows) in.read(r.data(), width);
  return rows;
}

TEST_F(EpsWriter, GhostscriptDrawsTheImageButForItsEdges) {
  if (std::system("gs -v >/dev/null 2>&1") != 0) {
    if (std::getenv("CI")) FAIL() << "Ghostscript is missing";
    GTEST_SKIP() << "Ghostscript is missing";
  }
  for (int bits : {1, 8}) {
    Image image = Pattern(bits, 600, 300);
    int w = 0, h = 0;
    const auto rows = Ghostscript(Write(image.get(), 600), folder.Native("page.pgm"), w, h);
    // If Ghostscript failed, both sizes are still 0 and the test stops here, before the empty rows
    // are indexed.
    ASSERT_EQ(w, 600) << bits;
    ASSERT_EQ(h, 300) << bits;
    UCVOffscreenAutoLock lock(image.get(), 0);
    int differ = 0;
    for (int y = 1; y < h - 1; ++y)
      for (int x = 1; x < w - 1; ++x) {
        const int want = bits == 1 ? (GetPixel(image.get(), x, y) ? 0 : 255) : GetPixel(image.get(), x, y);
        // One gray level of rounding is allowed.
        differ += std::abs(uint8_t(rows[size_t(y)][size_t(x)]) - want) > 1;
      }
    EXPECT_EQ(differ, 0) << bits;
  }
}

TEST_F(EpsWriter, AFailedWriteLeavesTheFileThatWasThere) {
  const std::string path = folder.Native("kept.eps");
  std::ofstream(path) << "the old file";
  Image colour = NewImage(24, 10, 10, 600);
  EXPECT_THROW(WriteEpsFile(colour.get(), nullptr, 600, UCFilePath(path.c_str())), UCException);
  EXPECT_EQ(ReadAll(path), "the old file");

  // The disk takes no more than 4 KB of any file while the page is written.
  Image page = Pattern(8, 600, 300);
  rlimit kept{};
  getrlimit(RLIMIT_FSIZE, &kept);
  // Going over the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with an error the writer can report.
  auto *previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = kept;
  // Only the soft limit drops; with the hard limit untouched, the process may raise it again
  // afterwards.
  small.rlim_cur = 4096;
  setrlimit(RLIMIT_FSIZE, &small);
  bool raised = false;
  try {
    WriteEpsFile(page.get(), nullptr, 600, UCFilePath(path.c_str()));
  } catch (const UCException &) {
    raised = true;
  }
  setrlimit(RLIMIT_FSIZE, &kept);
  std::signal(SIGXFSZ, previous);
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadAll(path), "the old file");
  int files = 0;
  for (const auto &entry : std::filesystem::directory_iterator(folder.Path())) files += entry.is_regular_file();
  // A single file means that the failed writes left no partial file beside the old one.
  EXPECT_EQ(files, 1);
}

TEST_F(EpsWriter, TheModuleWritesEpsOnly) {
  QVEpsWriteModule module;
  EXPECT_TRUE(module.HasExtension("eps"));
  EXPECT_TRUE(module.Matches(QVFPI_TYPE_WRITE));
  EXPECT_FALSE(module.Matches(QVFPI_TYPE_READ));
  Image image = Pattern(1, 600, 300);
  QVFPIWRITEREQUEST request;
  request.path = UCFilePath(folder.Native("module.eps").c_str());
  request.image = image.get();
  request.resolution = 600;
  module.WriteImage(request);
  EXPECT_TRUE(Eps(folder.Native("module.eps")).Has("%%BoundingBox: 0 0 72 36"));
}

}  // namespace
