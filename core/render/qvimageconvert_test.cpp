/*
 * Checks the conversions by sending small pictures there and back and by feeding bitmaps built
 * byte by byte, good and damaged. The helpers turn byte vectors into handles and back, fill an
 * image from a colour function and read single pixels. Every image rests on one virtual memory,
 * set up once for the suite, so no test can run without the fixture. Expected colours have red in
 * the lowest byte, whereas the bytes of a bitmap row start with blue.
 */
#include "core/render/qvimageconvert.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/path/ucfilepath.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/win/wingdi.h"

namespace {

using Bytes = std::vector<unsigned char>;
using Image = std::unique_ptr<UCVOffscreen>;

class ImageConvert : public ::testing::Test {
 protected:
  // Runs once before the first test of the suite, because Make and the converters themselves
  // create their images on this shared memory.
  static void SetUpTestSuite() { ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0); }
};

// The resolution of 350 differs from the 72 and 600 the converters set, so one carried over by
// mistake would show. The colour is a plain function pointer, so only lambdas without captures
// fit.
Image Make(int bits, int w, int h, uint32_t (*colour)(int, int)) {
  Image o(UCVOffscreen::CreateOffscreen(bits));
  o->Create(ucGetVirtualMemory(), w, h, 350.0);
  UCVOffscreenAutoLock lock(o.get(), 1);
  for (int y = 0; y < h; ++y) {
    o->MoveCursor(0, y);
    for (int x = 0; x < w; ++x) {
      o->Set24BitColor(colour(x, y));
      o->NextCursorX();
    }
  }
  return o;
}

uint32_t Colour(const Image &img, int x, int y) {
  // The lock takes the position itself, so no separate cursor move is needed before reading.
  UCVOffscreenAutoLock lock(img.get(), x, y, 0);
  return img->Get24BitColor() & 0xFFFFFF;
}

// Returns a copy, which stays good after the handle is unlocked, changed or freed.
Bytes ToBytes(UCHandle &h) {
  const auto *p = static_cast<const unsigned char *>(h.Lock());
  Bytes b(p, p + h.GetMemSize());
  h.Unlock();
  return b;
}

void FromBytes(UCHandle &h, const Bytes &b) {
  h.Alloc(static_cast<DWORD>(b.size()));
  // An empty vector may have a null data pointer, so nothing is copied in that case.
  if (!b.empty()) h.Copy(b.data(), static_cast<DWORD>(b.size()), 0, 0);
}

void Le32(Bytes &b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void Le16(Bytes &b, uint16_t v) {
  b.push_back(static_cast<unsigned char>(v));
  b.push_back(static_cast<unsigned char>(v >> 8));
}

// Forty bytes in the order the reader takes them. The three zeros in the middle are the image size
// and the two resolutions; a size of 0 makes the reader work it out.
Bytes InfoHeader(int32_t w, int32_t h, uint16_t bits, uint32_t compression = 0, uint32_t colours = 0) {
  Bytes b;
  Le32(b, 40);
  Le32(b, static_cast<uint32_t>(w));
  Le32(b, static_cast<uint32_t>(h));
  Le16(b, 1);
  Le16(b, bits);
  Le32(b, compression);
  for (int i = 0; i < 3; ++i) Le32(b, 0);
  Le32(b, colours);
  Le32(b, 0);
  return b;
}

Image FromDIB(const Bytes &dib, int skipFour = 0) {
  UCHandle h;
  FromBytes(h, dib);
  Image img(qvDIBToOffscreen(h, skipFour));
  // Checked for every bitmap that passes through here, so a refusal that returned with the handle
  // still locked would fail too.
  EXPECT_EQ(h.GetLockCount(), 0);
  return img;
}

TEST_F(ImageConvert, OffscreenToDIBWritesBottomRowFirst) {
  // Red tells the columns apart, 1, 11 and 21, and blue the rows, 0 and 255, so a swapped channel
  // or a turned picture cannot pass.
  Image img = Make(24, 3, 2, [](int x, int y) { return uint32_t(x * 10 + 1) | uint32_t(y ? 0xFF : 0) << 16; });
  UCHandle h;
  EXPECT_EQ(qvOffscreenToDIB(h, img.get()), 1);
  const Bytes b = ToBytes(h);
  // Three pixels are 9 bytes, padded to 12 in each of the two rows.
  ASSERT_EQ(b.size(), 40u + 2 * 12);
  EXPECT_EQ(b[0], 40);
  EXPECT_EQ(b[4], 3);
  EXPECT_EQ(b[8], 2);
  EXPECT_EQ(b[12], 1);
  EXPECT_EQ(b[14], 24);
  // First stored row: image row 1 (blue 255), bytes blue, green, red.
  EXPECT_EQ(b[40], 0xFF);
  EXPECT_EQ(b[42], 1);
  EXPECT_EQ(b[45], 11);
  EXPECT_EQ(b[52], 0x00);  // second stored row, image row 0
  EXPECT_EQ(b[54], 1);

  Image back = FromDIB(b);
  ASSERT_TRUE(back);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) EXPECT_EQ(Colour(back, x, y), Colour(img, x, y)) << x << "," << y;
  EXPECT_DOUBLE_EQ(back->GetResolution(), 72.0);
}

TEST_F(ImageConvert, DIBDepthsAndPalettes) {
  // 1-bit core header, palette black then white: set bits are white.
  Bytes core;
  // The short header has 12 bytes with 16-bit fields: width 3, height 1, one plane, one bit. Its
  // palette entries are three bytes long, so the row starts at byte 18.
  Le32(core, 12);
  Le16(core, 3);
  Le16(core, 1);
  Le16(core, 1);
  Le16(core, 1);
  core.insert(core.end(), {0, 0, 0, 255, 255, 255});
  // 0xA0 is 1010 0000: set, clear, set for the three pixels, and the other five bits are unused.
  core.insert(core.end(), {0xA0, 0, 0, 0});
  Image one = FromDIB(core);
  ASSERT_TRUE(one);
  EXPECT_EQ(Colour(one, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Colour(one, 1, 0), 0u);
  EXPECT_EQ(Colour(one, 2, 0), 0xFFFFFFu);

  // 4-bit, two colours in the palette: index 3 lies beyond them and reads black.
  Bytes four = InfoHeader(2, 1, 4, 0, 2);
  four.insert(four.end(), {10, 20, 30, 0, 40, 50, 60, 0});
  // The high half comes first, so the pixels have index 1 and index 3.
  four.insert(four.end(), {0x13, 0, 0, 0});
  Image f = FromDIB(four);
  ASSERT_TRUE(f);
  EXPECT_EQ(Colour(f, 0, 0), 0x28323Cu);  // entry 1: blue 40, green 50, red 60
  EXPECT_EQ(Colour(f, 1, 0), 0u);

  // 8-bit top-down (negative height): the first stored row is the top one.
  Bytes eight = InfoHeader(1, -2, 8, 0, 256);
  for (int i = 0; i < 256; ++i) eight.insert(eight.end(), {uint8_t(i), uint8_t(i), uint8_t(i), 0});
  // Each stored row is one index and three bytes of padding. Index 200 is gray 0xC8 and index 100
  // is gray 0x64.
  eight.insert(eight.end(), {200, 0, 0, 0, 100, 0, 0, 0});
  Image e = FromDIB(eight);
  ASSERT_TRUE(e);
  EXPECT_EQ(Colour(e, 0, 0), 0xC8C8C8u);
  EXPECT_EQ(Colour(e, 0, 1), 0x646464u);

  // 24 bits with four extra bytes before the rows.
  Bytes skip = InfoHeader(1, 1, 24);
  // If the four nines were not skipped, the pixel would read 0x090909.
  skip.insert(skip.end(), {9, 9, 9, 9, 1, 2, 3, 0});
  Image s = FromDIB(skip, 1);
  ASSERT_TRUE(s);
  EXPECT_EQ(Colour(s, 0, 0), 0x010203u);

  // 32 bits: an image of the size, content as created.
  Bytes deep = InfoHeader(5, 3, 32);
  // Exactly the 60 bytes that 3 rows of 5 four-byte pixels need; with fewer, the bitmap would be
  // refused for its length.
  deep.resize(deep.size() + 5 * 3 * 4, 0x55);
  Image d = FromDIB(deep);
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GetWidth(), 5);
  EXPECT_EQ(d->GetHeight(), 3);
}

TEST_F(ImageConvert, RefusedAndDamagedDIBsGiveNull) {
  // Eight bytes are exactly one row of 2 pixels at 24 bits, 6 bytes and padding. The 2 by 1
  // headers at that depth therefore fail for the field under test and not for missing rows.
  Bytes rows(8, 0);
  auto with = [&](Bytes head) {
    head.insert(head.end(), rows.begin(), rows.end());
    return head;
  };
  const Bytes header = InfoHeader(2, 1, 24);
  Bytes truncatedPalette = InfoHeader(2, 1, 8, 0, 256);
  // Only 100 bytes of the 1024 that 256 entries of four bytes would take.
  truncatedPalette.resize(truncatedPalette.size() + 100);
  // The huge sizes and the colour count of 0xFFFFFFFF would wrap round in 32-bit arithmetic. At
  // depth 0 the rows measure nothing, so the length check alone would let that one through.
  const Bytes cases[] = {
      with(InfoHeader(2, 1, 8, 1 /* BI_RLE8 */, 1)),
      with(InfoHeader(0, 1, 24)),
      with(InfoHeader(-2, 1, 24)),
      with(InfoHeader(2, 0, 24)),
      InfoHeader(2, 1, 24),  // no rows
      Bytes(header.begin(), header.begin() + 20),
      truncatedPalette,
      with(InfoHeader(2, 1, 24, 0, 0xFFFFFFFFu)),
      with(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24)),
      with(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 0)),
      with(InfoHeader(2, 1, 7)),
      Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'},
      Bytes{},
  };
  int i = 0;
  for (const Bytes &c : cases) EXPECT_FALSE(FromDIB(c)) << "case " << i++;
  UCHandle none;
  EXPECT_EQ(qvDIBToOffscreen(none, 0), nullptr);
}

TEST_F(ImageConvert, JPEGRoundTripsThroughAHandle) {
  // A gradient with red equal to x and green equal to y below 256, and blue fixed at 0x40, so the
  // expected colour of a pixel can be read off its position.
  Image colour = Make(24, 300, 200, [](int x, int y) { return uint32_t(x % 256) | uint32_t(y) << 8 | 0x400000u; });
  UCHandle h;
  // Starts at -1 so that a size left unset is noticed.
  int size = -1;
  qvOffscreenToJPEG(h, size, colour.get(), 90);
  EXPECT_EQ(size, static_cast<int>(h.GetMemSize()));
  EXPECT_GT(size, 0);
  Image back(qvJPEGToOffscreen(h, -1, nullptr));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetBitCount(), 24);
  EXPECT_EQ(back->GetWidth(), 300);
  EXPECT_EQ(back->GetHeight(), 200);
  const uint32_t c = Colour(back, 150, 100);
  // JPEG loses a little, so the channels may be off by up to 6; swapped channels at this pixel,
  // 150, 100 and 64, would be off by far more.
  EXPECT_NEAR(int(c & 0xFF), 150, 6);
  EXPECT_NEAR(int((c >> 8) & 0xFF), 100, 6);
  EXPECT_NEAR(int(c >> 16), 0x40, 6);

  // An 8-bit image comes back gray.
  Image ink = Make(8, 20, 20, [](int, int) { return 0x808080u; });
  UCHandle g;
  qvOffscreenToJPEG(g, size, ink.get(), 75);
  Image gray(qvJPEGToOffscreen(g, -1, nullptr));
  ASSERT_TRUE(gray);
  const uint32_t v = Colour(gray, 5, 5);
  // The channels are compared with one another exactly and not with 0x80, since only the grayness
  // is under test.
  EXPECT_EQ(v & 0xFF, (v >> 8) & 0xFF);
  EXPECT_EQ(v & 0xFF, v >> 16);

  UCHandle text;
  FromBytes(text, Bytes{'n', 'o', 't', ' ', 'a', ' ', 'j', 'p', 'e', 'g'});
  // Data that are no JPEG give null and not an exception, even when no error pointer is passed.
  EXPECT_EQ(qvJPEGToOffscreen(text, -1, nullptr), nullptr);
}

TEST_F(ImageConvert, AFailedEncodeRaisesAndAddsNothing) {
  Image deep = Make(16, 8, 8, [](int, int) { return 0u; });
  UCHandle h;
  int size = -1;
  // A 16-bit image serves here as one the encoder does not take.
  EXPECT_THROW(qvOffscreenToJPEG(h, size, deep.get(), 75), UCException);
  EXPECT_EQ(h.GetMemSize(), 0u);
}

Bytes ReadFile(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

int FilesIn(const std::string &dir) {
  int n = 0;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
    closedir(d);
  }
  return n;
}

TEST_F(ImageConvert, JPEGFilesAreReplacedWhole) {
  UCTestFolder dir;
  const std::string path = dir.Native("page.jpg");
  { std::ofstream(path, std::ios::binary) << "old picture"; }
  Image img = Make(24, 64, 64, [](int x, int y) { return uint32_t(x * 4) | uint32_t(y * 4) << 8; });

  // A failing encode leaves the old file as it was, and no temporary file.
  Image deep = Make(16, 8, 8, [](int, int) { return 0u; });
  EXPECT_THROW(qvOffscreenToJPEG(UCFilePath(path.c_str()), 0, deep.get(), 75), UCException);
  const std::string old = "old picture";
  EXPECT_EQ(ReadFile(path), Bytes(old.begin(), old.end()));
  // The count would be 2 if the temporary file had stayed behind.
  EXPECT_EQ(FilesIn(dir.Path()), 1);

  qvOffscreenToJPEG(UCFilePath(path.c_str()), 0, img.get(), 75);
  const Bytes written = ReadFile(path);
  ASSERT_GT(written.size(), 2u);
  // FF D8 is the marker that begins every JPEG stream.
  EXPECT_EQ(written[0], 0xFF);
  EXPECT_EQ(written[1], 0xD8);
  EXPECT_EQ(FilesIn(dir.Path()), 1);
  Image back(qvJPEGToOffscreen(UCFilePath(path.c_str()), -1, nullptr));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 64);

  // A file that cannot be opened raises, unlike one that opens but holds no picture.
  EXPECT_THROW(qvJPEGToOffscreen(UCFilePath(dir.Native("missing.jpg").c_str()), -1, nullptr), UCException);
}

// A bottom-up DIB section of one row per entry of rows, each row's pixels as stored.
HBITMAP Section(int bits, int width, const std::vector<Bytes> &rows) {
  // Room for the header and 256 colours, the full table of an 8-bit section. The zeros leave that
  // palette black, which does no harm as only the depth of that bitmap is tested.
  std::vector<unsigned char> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD), 0);
  auto *bi = reinterpret_cast<BITMAPINFO *>(info.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = width;
  bi->bmiHeader.biHeight = static_cast<LONG>(rows.size());
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = static_cast<WORD>(bits);
  void *px = nullptr;
  HBITMAP h = CreateDIBSection(nullptr, bi, DIB_RGB_COLORS, &px, nullptr, 0);
  // Rows in a section start at multiples of four bytes; one 24-bit pixel takes 3 bytes but a
  // stride of 4.
  const size_t stride = (size_t(width) * bits + 31) / 32 * 4;
  // The section is stored bottom row first, so the first of two rows goes to offset stride and the
  // second to 0, which lets the tests list rows from the top.
  for (size_t i = 0; i < rows.size(); ++i)
    std::memcpy(static_cast<unsigned char *>(px) + (rows.size() - 1 - i) * stride, rows[i].data(), rows[i].size());
  return h;
}

TEST_F(ImageConvert, WindowBitmapsBecomeImages) {
  // 16 bits: five bits a channel, red on top.
  HBITMAP b16 = Section(16, 3, {{0xFF, 0x7F, 0x00, 0x7C, 0x01, 0x00}});
  ASSERT_NE(b16, nullptr);
  Image i16(qvPictToOffscreen(b16));
  // The stored values are 0x7FFF, 0x7C00 and 0x0001: white, pure red, and the faintest blue, which
  // scales from 1 to 8.
  EXPECT_EQ(Colour(i16, 0, 0), 0xFFFFFFu);
  EXPECT_EQ(Colour(i16, 1, 0), 0x0000FFu);
  EXPECT_EQ(Colour(i16, 2, 0), 0x080000u);
  EXPECT_DOUBLE_EQ(i16->GetResolution(), 600.0);

  // 24 bits, two rows: the top row stays on top.
  HBITMAP b24 = Section(24, 1, {{1, 2, 3}, {4, 5, 6}});
  Image i24(qvPictToOffscreen(b24));
  EXPECT_EQ(Colour(i24, 0, 0), 0x010203u);
  EXPECT_EQ(Colour(i24, 0, 1), 0x040506u);

  HBITMAP b8 = Section(8, 4, {{0, 1, 2, 3}});
  ASSERT_NE(b8, nullptr);
  // A try block is used because the error code matters here, not just the fact that something is
  // thrown.
  try {
    qvPictToOffscreen(b8);
    ADD_FAILURE() << "an 8-bit bitmap was taken";
  } catch (const UCException &e) {
    EXPECT_EQ(e.GetErrorCode(), 8);
  }

  UCHandle jpeg;
  int size = 0;
  qvHBITMAPToJPEG(jpeg, size, b24, 100);
  Image back(qvJPEGToOffscreen(jpeg, -1, nullptr));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetWidth(), 1);
  EXPECT_EQ(back->GetHeight(), 2);
  EXPECT_NEAR(int(Colour(back, 0, 1) & 0xFF), 6, 3);
  // The bitmaps stay alive until here, since the 24-bit one is used again for the JPEG.
  for (HBITMAP b : {b16, b24, b8}) DeleteObject(b);
}

}  // namespace
