/*
 * Builds Photoshop documents in memory with the writer helpers, reads them through CPSDFile and
 * compares pixel bytes, record fields and error codes with values worked out by hand. ReadAll
 * carries the usual path: header, then layer information, then channels into cleared images, an
 * order that matters because each step relies on what the one before it read. ErrorOf wraps that
 * path and turns a raised error into a number, which the damage and cancel tests rest on. The last
 * test reads fixture files from disk and compares them with another tool's decode. Images come
 * from the shared virtual memory, which has to exist before a test runs.
 */
#include "app/fileio/psdfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/fileio/psdtextengine.h"
#include "app/fileio/testsupport/psdwriter.h"
#include "common/archive/ucarchivemem.h"
#include "common/base/ucerror.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/vmem/ucvirtualmemory.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulmem.h"

namespace psdfile_test {

using namespace psdtest;
using namespace std::string_literals;

class MemoryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // NewImage draws on this memory, so it is created once here, before the first test, with a
    // size of 64 << 20 = 67108864.
    ucGetVirtualMemory()->Create(64u << 20, static_cast<const char *>(nullptr), 0);
  }
};
// Registered while statics are initialised, so that it is in place before the tests start; the
// framework takes ownership of the object, which is why nothing here deletes it.
const auto *const kEnvironment = ::testing::AddGlobalTestEnvironment(new MemoryEnvironment);

// Images are made by CreateOffscreen and have to go back through DeleteOffscreen, so a plain
// delete must not be used on them.
struct ImageDeleter {
  void operator()(UCVOffscreen *image) const { UCVOffscreen::DeleteOffscreen(image); }
};
using Image = std::unique_ptr<UCVOffscreen, ImageDeleter>;

// Gives an image of the asked size without setting its pixels; callers use Fill before they
// compare places that no channel writes.
Image NewImage(int bits, int width, int height) {
  Image image(UCVOffscreen::CreateOffscreen(bits));
  image->Create(ucGetVirtualMemory(), width, height, 72);
  return image;
}

std::unique_ptr<UCArchiveMem> Open(const Bytes &bytes) {
  auto archive = std::make_unique<UCArchiveMem>(UCARCHIVE_LOAD, 0);
  DWORD error = 0;
  // An empty document still asks for a block of one byte, while Attach gets the true length of 0.
  // The truncation test comes here with no bytes at all.
  ULHANDLE h = ulAlloc(bytes.empty() ? 1 : bytes.size(), 0, &error);
  if (!bytes.empty()) std::memcpy(h, bytes.data(), bytes.size());
  archive->Attach(h, uint32_t(bytes.size()));
  return archive;
}

// The bytes of pixel (x, y), lowest address first.
std::vector<uint8_t> Pixel(UCVOffscreen *image, int x, int y) {
  // The lock argument is 0 here, where pixels are just read, and 1 where they are written.
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  const uint8_t *p = image->GetCurrentAddress();
  // Works for whole-byte pixels: 32 bits give 4 bytes and 16 give 2. A 1-bit image would give 1 /
  // 8 = 0 bytes, so the bitmap test reads the cursor's address itself.
  return std::vector<uint8_t>(p, p + image->GetBitCount() / 8);
}

void Fill(UCVOffscreen *image, uint8_t value) {
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      // The image is tiled, so neighbouring pixels need not be neighbours in memory; the cursor is
      // moved for each pixel instead of stepping a pointer.
      image->MoveCursor(x, y);
      std::memset(image->GetCurrentAddress(), value, size_t(image->GetBitCount() / 8));
    }
}

// Header and layer information, then every layer's channels into an image of the layer's reach.
struct Read {
  // The reader and its images stay together, so a test can look at both after the archive has been
  // released.
  CPSDFile file;
  std::vector<Image> images;
};

// The bit count has to suit the file when pixels are compared: 32 for colour, 16 for grey with
// alpha, 1 for a bitmap.
std::unique_ptr<Read> ReadAll(const Bytes &bytes, int bits = 32) {
  auto read = std::make_unique<Read>();
  auto archive = Open(bytes);
  CPSDFile &f = read->file;
  f.ReadHeader(*archive);
  f.ReadLayerInfo(*archive);
  if (f.layers.empty()) {
    // Must be set before ReadLayerChannels, which then reads the merged image. There is no record
    // for index 0 to name, and the image is exactly the size of the canvas.
    f.mergedOnly = 1;
    read->images.push_back(NewImage(bits, f.columns, f.rows));
    Fill(read->images.back().get(), 0);
    UCVOffscreenAutoLock lock(read->images.back().get(), 1);
    f.ReadLayerChannels(*archive, 0, read->images.back().get());
    return read;
  }
  for (size_t i = 0; i < f.layers.size(); ++i) {
    const CPSDFile::LAYERRECORD &r = f.layers[i];
    // The canvas grows by whatever the layer reaches beyond it on each side. On a 4 by 4 canvas, a
    // layer with top -1, left 3, bottom 1 and right 5 gives a width of 4 + 0 + 1 = 5 and a height
    // of 4 + 1 + 0 = 5.
    int width = f.columns + std::max(-r.left, 0) + std::max(r.right - f.columns, 0);
    int height = f.rows + std::max(-r.top, 0) + std::max(r.bottom - f.rows, 0);
    read->images.push_back(NewImage(bits, width, height));
    Fill(read->images.back().get(), 0);
    UCVOffscreenAutoLock lock(read->images.back().get(), 1);
    f.ReadLayerChannels(*archive, int(i), read->images.back().get());
  }
  return read;
}

// Gives 0 when the document reads to its end, else the code of the raised UCException. Exceptions
// of other types pass through and fail the test.
int ErrorOf(const Bytes &bytes) {
  try {
    ReadAll(bytes);
  } catch (const UCException &e) {
    return e.GetErrorCode();
  }
  return 0;
}

Layer TwoByTwo(int32_t top, int32_t left) {
  Layer l;
  l.top = top;
  l.left = left;
  l.bottom = top + 2;
  l.right = left + 2;
  l.name = "two";
  // Channel -1 is alpha, then 0, 1 and 2 are red, green and blue. Red is packed by rows: a literal
  // 10, 11, then 0xFF, which is -1 and repeats the next byte twice, giving 12, 12. The last pixel
  // is therefore red 12, green 23, blue 33, alpha 128, a value many tests look for.
  l.channels = {{-1, RawChannel({255, 255, 255, 128})},
                {0, PackedChannel({PackLiteral({10, 11}), {0xFF, 12}})},
                {1, RawChannel({20, 21, 22, 23})},
                {2, RawChannel({30, 31, 32, 33})}};
  return l;
}

TEST(PsdFile, LayersLandAtTheirOffsets) {
  Document d;
  d.layers = {TwoByTwo(1, 1), TwoByTwo(-1, 3)};
  auto read = ReadAll(Write(d));
  const CPSDFile &f = read->file;
  EXPECT_EQ(f.GetResolution(), 72.0);
  ASSERT_EQ(f.layerCount, 2);
  EXPECT_STREQ(f.layers[0].name, "two");
  // 32-bit pixels hold blue, green, red, alpha.
  EXPECT_EQ(Pixel(read->images[0].get(), 1, 1), (std::vector<uint8_t>{30, 20, 10, 255}));
  // The layer starts at (1, 1), so (2, 2) is its last pixel. (0, 0) lies outside it and keeps the
  // zeros from Fill.
  EXPECT_EQ(Pixel(read->images[0].get(), 2, 2), (std::vector<uint8_t>{33, 23, 12, 128}));
  EXPECT_EQ(Pixel(read->images[0].get(), 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  // Reaching above the canvas: the image starts one row higher.
  EXPECT_EQ(read->images[1]->GetHeight(), 5);
  EXPECT_EQ(read->images[1]->GetWidth(), 5);
  EXPECT_EQ(Pixel(read->images[1].get(), 3, 0), (std::vector<uint8_t>{30, 20, 10, 255}));
  // Column 4 is off the canvas to the right; pixels there are kept, not clipped.
  EXPECT_EQ(Pixel(read->images[1].get(), 4, 1), (std::vector<uint8_t>{33, 23, 12, 128}));
}

TEST(PsdFile, GreyLayersFillGreyAndAlpha) {
  Document d;
  d.mode = 1;
  d.channels = 1;
  Layer l = TwoByTwo(0, 0);
  // Leaves alpha and channel 0, which is the grey channel in this mode. A 16-bit pixel holds alpha
  // first, then grey.
  l.channels.resize(2);
  d.layers = {l};
  auto read = ReadAll(Write(d), 16);
  EXPECT_EQ(Pixel(read->images[0].get(), 0, 0), (std::vector<uint8_t>{255, 10}));
  EXPECT_EQ(Pixel(read->images[0].get(), 1, 1), (std::vector<uint8_t>{128, 12}));
}

TEST(PsdFile, ChannelsThatStopOrChangeNothing) {
  Document d;
  Layer l = TwoByTwo(0, 0);
  // A compression the reader lacks ends the layer: the blue channel after it is not read.
  l.channels[2].second = {0, 2, 1, 1, 1, 1};
  // The user mask is read past and never reaches the image.
  l.channels.insert(l.channels.begin() + 1, {int16_t(-2), RawChannel({77, 77, 77, 77})});
  // The replaced channel above is green, picked by index before the mask was inserted; after the
  // insertion the same index would name red.
  l.mask = true;
  l.maskRect[0] = 0;
  l.maskRect[1] = 0;
  l.maskRect[2] = 2;
  l.maskRect[3] = 2;
  Layer empty;
  empty.name = "empty";
  // Each channel of the empty layer is a bare compression word, one of them packed, with no row
  // data behind it.
  empty.channels = {{-1, {0, 0}}, {0, {0, 0}}, {1, {0, 1}}, {2, {0, 0}}};
  d.layers = {l, empty, TwoByTwo(2, 2)};
  auto read = ReadAll(Write(d));
  // Alpha 255 and red 10 were read before the unknown compression; green and blue still hold the
  // zeros from Fill.
  EXPECT_EQ(Pixel(read->images[0].get(), 0, 0), (std::vector<uint8_t>{0, 0, 10, 255}));
  EXPECT_EQ(read->file.layers[0].maskBottom, 2);
  // The empty layer's channels are two bytes each, and the next layer is found after them.
  EXPECT_EQ(Pixel(read->images[1].get(), 0, 0), (std::vector<uint8_t>{0, 0, 0, 0}));
  EXPECT_EQ(Pixel(read->images[2].get(), 2, 2), (std::vector<uint8_t>{30, 20, 10, 255}));
}

TEST(PsdFile, SectionDividersAndUnicodeNames) {
  struct Case {
    Bytes extra;
    const char *name;
    uint8_t group, groupEnd, openGroup;
  };
  // The two blocks are tried in both orders, because the result depends on it: a Unicode name
  // before the divider replaces the record's name, while one after the divider is ignored and
  // "two" stays.
  Bytes luniThenSection = UnicodeName(u"Ab\u3042");
  PutBytes(luniThenSection, SectionBlock(1));
  Bytes sectionThenLuni = SectionBlock(2);
  PutBytes(sectionThenLuni, UnicodeName(u"never"));
  Bytes adjustment = Block("levl", {1, 2});
  Case cases[] = {
      {SectionBlock(0), "two", 1, 0, 0},
      {SectionBlock(1), "two", 1, 0, 1},
      {SectionBlock(2), "two", 1, 0, 0},
      {SectionBlock(3), "two", 0, 1, 0},
      {luniThenSection, "Ab\x82\xA0", 1, 0, 1},
      {sectionThenLuni, "two", 1, 0, 0},
      {UnicodeName(u"\u00E9x"), "?x", 0, 0, 0},  // no CP932 form
      {adjustment, "two", 0, 0, 0},
  };
  for (const Case &c : cases) {
    Document d;
    Layer l = TwoByTwo(0, 0);
    l.extra = c.extra;
    // The second layer is there to be read after the extra data. Were a block's length misjudged,
    // its pixel at (2, 2) would come out wrong.
    d.layers = {l, TwoByTwo(1, 1)};
    auto read = ReadAll(Write(d));
    const CPSDFile::LAYERRECORD &r = read->file.layers[0];
    EXPECT_STREQ(r.name, c.name);
    EXPECT_EQ(r.group, c.group) << c.name;
    EXPECT_EQ(r.groupEnd, c.groupEnd);
    EXPECT_EQ(r.openGroup, c.openGroup);
    EXPECT_EQ(Pixel(read->images[1].get(), 2, 2), (std::vector<uint8_t>{33, 23, 12, 128}));
  }
  Document d;
  Layer l = TwoByTwo(0, 0);
  l.extra = Block("levl", {});
  d.layers = {l};
  // The block counts by its key alone, since it carries no data here.
  EXPECT_EQ(ReadAll(Write(d))->file.layers[0].adjustment, 1);
}

TEST(PsdFile, LongUnicodeNamesAreCutWholeCharacters) {
  Document d;
  Layer l = TwoByTwo(0, 0);
  // The text needs 1 + 299 * 2 = 599 bytes in CP932, but the field holds 255 and a terminator. The
  // single-byte "a" puts lead bytes at odd offsets, so 1 + 127 * 2 = 255 fills the field and the
  // last kept character starts at 253.
  l.extra = UnicodeName(u"a" + std::u16string(299, u'\u3042'));
  d.layers = {l};
  auto read = ReadAll(Write(d));
  const char *name = read->file.layers[0].name;
  EXPECT_EQ(std::strlen(name), 255u);  // "a" and 127 double-byte characters
  EXPECT_EQ(uint8_t(name[253]), 0x82);
}

Bytes TypeBlock(const std::string &engine) {
  // The engine text starts after 50 bytes, the two set here and the 48 zeros that follow.
  Bytes p = {0, 1};
  p.insert(p.end(), 48, 0);
  PutText(p, engine);
  return Block("TySh", p);
}

TEST(PsdFile, TypeLayersKeepTheRecordsThatParse) {
  // The literal is split after \x00 because the following A would be taken as another hex digit.
  // The s suffix keeps the zero bytes, at which a plain C string would end.
  const std::string good =
      "<< /EngineDict << /Editor << /Text (\xFE\xFF\x00" "A\x00\r) >> >> /ResourceDict << "
      "/SmallCapSize .7 >> >>"s;
  Document d;
  for (const std::string &engine : {good, std::string("<< /EngineDict [ [ ] ] /SmallCapSize >>"), good}) {
    Layer l = TwoByTwo(0, 0);
    l.extra = TypeBlock(engine);
    d.layers.push_back(l);
  }
  auto read = ReadAll(Write(d));
  const CPSDFile &f = read->file;
  ASSERT_EQ(f.texts.size(), 2u);
  EXPECT_EQ(f.layers[0].textIndex, 0);
  EXPECT_EQ(f.layers[1].textIndex, -1);
  // The index counts parsed records, not layers: the second layer's text is dropped and gets -1,
  // so the third layer takes 1. The bad text does not stop the file from being read.
  EXPECT_EQ(f.layers[2].textIndex, 1);
  EXPECT_EQ(f.texts[1]->Text.GetLength(), 3);
  EXPECT_EQ(Pixel(read->images[2].get(), 1, 1), (std::vector<uint8_t>{33, 23, 12, 128}));
}

TEST(PsdFile, LayerCounts) {
  Document d;
  d.layers = {TwoByTwo(0, 0), TwoByTwo(0, 0), TwoByTwo(1, 1)};
  // A negative count is valid and stands for its magnitude, so three records are read.
  d.layerCount = -3;
  auto read = ReadAll(Write(d));
  EXPECT_EQ(read->file.layerCount, 3);
  EXPECT_EQ(Pixel(read->images[2].get(), 2, 2), (std::vector<uint8_t>{33, 23, 12, 128}));

  // Past 300 the records are read only to find where the channel data starts.
  Document many;
  many.layers.assign(301, TwoByTwo(0, 0));
  // Only this layer covers (2, 2); the others end at column and row 1. Finding its pixel there
  // shows that the channel data was located behind 301 records, not 300.
  many.layers[0] = TwoByTwo(1, 1);
  // Read by hand and not through ReadAll, which would make an image for each of the 300 layers.
  CPSDFile f;
  auto archive = Open(Write(many));
  f.ReadHeader(*archive);
  f.ReadLayerInfo(*archive);
  EXPECT_EQ(f.layerCount, 300);
  ASSERT_EQ(f.layers.size(), 300u);
  Image image = NewImage(32, 4, 4);
  Fill(image.get(), 0);
  {
    // The inner block ends this write lock before Pixel takes its own.
    UCVOffscreenAutoLock lock(image.get(), 1);
    f.ReadLayerChannels(*archive, 0, image.get());
  }
  EXPECT_EQ(Pixel(image.get(), 2, 2), (std::vector<uint8_t>{33, 23, 12, 128}));
}

TEST(PsdFile, ResolutionIsZeroWithoutItsBlock) {
  Document d;
  d.resolution = false;
  d.layers = {TwoByTwo(0, 0)};
  EXPECT_EQ(ReadAll(Write(d))->file.horizontalResolution, 0);
  d.resolution = true;
  d.ppi = 600;
  // The stored value is 16.16 fixed point, so 600 is kept as 39321600 and divided by 65536.
  EXPECT_EQ(ReadAll(Write(d))->file.GetResolution(), 600.0);
}

TEST(PsdFile, MergedImages) {
  // RGBA, PackBits, after a tagged block.
  Document rgba;
  rgba.channels = 4;
  rgba.rows = 1;
  rgba.columns = 300;  // crosses a block edge
  rgba.layerSection = true;
  Bytes packed;
  // The tagged block stands before the compression word and has to be stepped over to find it.
  PutBytes(packed, Block("Patt", {1, 2, 3, 4}));
  Put16(packed, 1);
  for (int c = 0; c < 4; ++c) Put16(packed, 6);
  // One row of six bytes per channel, as the length table above says. 0x81 is -127 and repeats 128
  // times, 0xD5 is -43 and repeats 44 times: 128 + 128 + 44 = 300 columns. The last 44 carry v +
  // 10, so pixel 299 tells whether the row was followed to its end.
  for (uint8_t v : {1, 2, 3, 4}) packed.insert(packed.end(), {0x81, v, 0x81, v, 0xD5, uint8_t(v + 10)});
  rgba.merged = packed;
  ASSERT_EQ(ErrorOf(Write(rgba)), 0);
  auto read = ReadAll(Write(rgba));
  EXPECT_EQ(Pixel(read->images[0].get(), 0, 0), (std::vector<uint8_t>{3, 2, 1, 4}));
  EXPECT_EQ(Pixel(read->images[0].get(), 299, 0), (std::vector<uint8_t>{13, 12, 11, 14}));

  // Grey, raw, with a second channel that has nowhere to go.
  Document grey;
  grey.mode = 1;
  grey.channels = 2;
  grey.rows = 2;
  grey.columns = 2;
  grey.layerSection = false;
  // The compression word, four grey bytes, then four bytes of the second channel. The 9s must not
  // show up as alpha, which is expected to be 255.
  grey.merged = {0, 0, 1, 2, 3, 4, 9, 9, 9, 9};
  ASSERT_EQ(ErrorOf(Write(grey)), 0);
  read = ReadAll(Write(grey), 16);
  EXPECT_EQ(Pixel(read->images[0].get(), 1, 1), (std::vector<uint8_t>{255, 4}));

  // CMYK: the stored complements of cyan, magenta and yellow darkened by black's, opaque unless a
  // fifth channel gives transparency; black never reads into transparency.
  for (int16_t channels : {4, 5}) {
    Document cmyk;
    cmyk.mode = 4;
    cmyk.channels = channels;
    cmyk.rows = 1;
    cmyk.columns = 2;
    cmyk.layerSection = false;
    // Stored plane by plane, two pixels each: cyan, magenta, yellow, black. In the second pixel
    // black is 51, a fifth of 255, so magenta 200 becomes green 40, yellow 100 becomes blue 20 and
    // cyan 0 leaves red 0. In the first, black is 0 and the colour is black whatever the rest.
    cmyk.merged = {0, 0, 255, 0, 255, 200, 255, 100, 0, 51};
    if (channels == 5) cmyk.merged.insert(cmyk.merged.end(), {255, 0});
    SCOPED_TRACE(channels);
    read = ReadAll(Write(cmyk));
    EXPECT_EQ(Pixel(read->images[0].get(), 0, 0), (std::vector<uint8_t>{0, 0, 0, 255}));
    EXPECT_EQ(Pixel(read->images[0].get(), 1, 0), (std::vector<uint8_t>{20, 40, 0, uint8_t(channels == 5 ? 0 : 255)}));
  }

  // Bitmap rows are copied byte for byte.
  Document bitmap;
  bitmap.mode = 0;
  bitmap.channels = 1;
  bitmap.depth = 1;
  bitmap.rows = 2;
  // Ten columns take two bytes a row, so column 8 is the first bit of the second byte.
  bitmap.columns = 10;
  bitmap.merged = {0, 0, 0xA5, 0xC0, 0x0F, 0x40};
  read = ReadAll(Write(bitmap), 1);
  UCVOffscreenAutoLock lock(read->images[0].get(), 0);
  read->images[0]->MoveCursor(0, 1);
  EXPECT_EQ(read->images[0]->GetCurrentAddress()[0], 0x0F);
  read->images[0]->MoveCursor(8, 0);
  EXPECT_EQ(read->images[0]->GetCurrentAddress()[0], 0xC0);
}

TEST(PsdFile, UnpackRow) {
  struct Case {
    Bytes source;
    int width;
    Bytes row;
    size_t consumed;
    // May be larger than the width: the run of four into a row of three writes three bytes but
    // reports 4, which is how a caller can tell that a run went past the row. A value below the
    // width tells that the source ended early.
    int produced;
  } cases[] = {
      {{0xFE, 0xAA, 0x02, 0x01, 0x02, 0x03}, 6, {0xAA, 0xAA, 0xAA, 1, 2, 3}, 6, 6},
      {{0x80, 0x00, 0x07}, 1, {0x07}, 3, 1},  // -128 produces nothing
      {{0xFD, 0x55, 0x00, 0x09}, 3, {0x55, 0x55, 0x55}, 2, 4},  // a run past the row
      {{0x04, 0x01, 0x02}, 4, {0x01, 0x02, 0, 0}, 3, 2},        // the source ends first
      {{0x00, 0x01, 0xFF}, 3, {0x01, 0, 0}, 3, 1},
  };
  for (const Case &c : cases) {
    // The row has exactly the width asked for and starts at zero, so bytes that were not produced
    // can be told from those that were.
    Bytes row(size_t(c.width), 0);
    int produced = -1;
    EXPECT_EQ(CPSDFile::UnpackRow(c.source.data(), c.source.size(), row.data(), c.width, &produced),
              c.consumed);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(produced, c.produced);
  }
}

Bytes Valid() {
  Document d;
  Layer l = TwoByTwo(1, 1);
  l.extra = UnicodeName(u"name");
  l.mask = true;
  l.maskRect[2] = 1;
  l.maskRect[3] = 1;
  d.layers = {l, TwoByTwo(0, 0)};
  return Write(d);
}

TEST(PsdFile, DamagedFilesAreRefused) {
  Bytes valid = Valid();
  // The whole file has to read without error, or the refusals of its shortened copies would prove
  // nothing.
  ASSERT_EQ(ErrorOf(valid), 0);
  // Cut short anywhere before the merged image.
  for (size_t cut = 0; cut < valid.size(); ++cut)
    EXPECT_EQ(ErrorOf(Bytes(valid.begin(), valid.begin() + long(cut))), UC_ERR_FILE_FORMAT) << cut;

  // Takes the document by value, so each case changes its own copy and the base stays as it was.
  auto patched = [](Document d, auto change) {
    change(d);
    return Write(d);
  };
  Document base;
  base.layers = {TwoByTwo(0, 0)};
  // Overwrites bytes in a copy and moves nothing, so the file keeps its length and its other
  // offsets.
  auto at = [](Bytes b, size_t offset, std::initializer_list<uint8_t> bytes) {
    std::copy(bytes.begin(), bytes.end(), b.begin() + long(offset));
    return b;
  };
  Bytes plain = Write(base);
  // The sum is 88. Within the record the rectangle takes bytes 0 to 15 and the channel count 16
  // and 17, then come six bytes a channel: two of id, four of length. Four channels take 24 and
  // the blend and flag bytes 12, so the extra data length lies at 18 + 24 + 12 = 54.
  const size_t record = 26 + 4 + 4 + 16 + 28 + 4 + 4 + 2;  // first layer record
  std::vector<std::pair<const char *, Bytes>> cases = {
      {"signature", at(plain, 0, {'8', 'B', 'P', 'X'})},
      {"version", at(plain, 4, {0, 2})},
      {"no rows", at(plain, 14, {0, 0, 0, 0})},
      {"negative columns", at(plain, 18, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"too many channels", at(plain, 12, {0x7F, 0xFF})},
      {"huge resource section", at(plain, 30, {0x7F, 0, 0, 0})},
      {"inverted rectangle", at(plain, record + 12, {0xFF, 0xFF, 0xFF, 0xFF})},
      {"huge channel count", at(plain, record + 16, {0x7F, 0xFF})},
      {"negative channel count", at(plain, record + 16, {0xFF, 0xFF})},
      {"channel past the end", at(plain, record + 18 + 2, {0x00, 0x01, 0x00, 0x00})},
      {"huge extra data", at(plain, record + 18 + 24 + 12, {0x7F, 0, 0, 0})},
      {"runs past the row", patched(base, [](Document &d) {
         // 0xFD is -3 and repeats four times, in a row two pixels wide.
         d.layers[0].channels[1].second = PackedChannel({{0xFD, 10}, {0xFF, 12}});
       })},
      {"rows end short", patched(base, [](Document &d) {
         // 0x00 announces one literal byte, so the first row gets one pixel of its two.
         d.layers[0].channels[1].second = PackedChannel({{0x00, 10}, {0xFF, 12}});
       })},
      {"raw data short", patched(base, [](Document &d) {
         d.layers[0].channels[2].second = RawChannel({1, 2, 3});
       })},
      {"Unicode name longer than its block", patched(base, [](Document &d) {
         // The name claims 300 characters, but 20 bytes follow.
         Bytes p;
         Put32(p, 300);
         p.insert(p.end(), 20, 0x41);
         d.layers[0].extra = Block("luni", p);
       })},
      {"type block longer than the extra data", patched(base, [](Document &d) {
         // The block header is written by hand so that it can claim 5000 bytes with none behind
         // it.
         Bytes p;
         PutText(p, "8BIMTySh");
         Put32(p, 5000);
         d.layers[0].extra = p;
       })},
      {"inverted mask", patched(base, [](Document &d) {
         d.layers[0].mask = true;
         d.layers[0].maskRect[2] = -5;
         d.layers[0].channels.push_back({-2, RawChannel({})});
       })},
  };
  for (auto &[what, bytes] : cases) EXPECT_EQ(ErrorOf(bytes), UC_ERR_FILE_FORMAT) << what;

  Document merged;
  merged.layerSection = false;
  merged.merged = {0, 0};
  merged.merged.insert(merged.merged.end(), 47, 1);  // one byte short of 4 x 4 x 3
  EXPECT_EQ(ErrorOf(Write(merged)), UC_ERR_FILE_FORMAT);
  // One more byte makes 48, and the same file is accepted, so the limit is exact.
  merged.merged.push_back(1);
  EXPECT_EQ(ErrorOf(Write(merged)), 0);
}

// A result other than 0 asks the running operation to stop.
int Stop() { return 1; }

TEST(PsdFile, AbortRaisesTheCancelError) {
  Document d;
  d.layers = {TwoByTwo(0, 0)};
  ulSetAbortProcs(Stop, nullptr);
  int error = ErrorOf(Write(d));
  // The hook is shared by the whole process, so it is cleared before the check; left set, it would
  // cancel the reads of later tests.
  ulSetAbortProcs(nullptr, nullptr);
  EXPECT_EQ(error, UC_ERR_CANCEL);
}

}  // namespace psdfile_test

namespace psdfile_test {

std::string FixturePath(const std::string &name) {
  // The environment variable names the source directory when the tests run elsewhere; without it
  // the directory comes from this source file's own path.
  const char *dir = std::getenv("QV_TEST_SOURCE_DIR");
  std::string base = dir ? dir : std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/'));
  return base + "/psdfiles/" + name;
}

// A file that cannot be opened gives an empty result, so callers check the size before they use
// the bytes.
Bytes Load(const std::string &name) {
  std::ifstream in(FixturePath(name), std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Each layer's channels against the decode of the tool that wrote the file.
TEST(PsdFile, FilesOfAnotherWriterMatchItsDecode) {
  struct Case {
    const char *name;
    int bits;
  } cases[] = {{"rgb_packbits", 32}, {"rgb_raw", 32}, {"grey_packbits", 16}, {"grey_raw", 16},
               {"cmyk_packbits", 32}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = Load(std::string(c.name) + ".psd");
    ASSERT_FALSE(file.empty());
    ASSERT_EQ(ErrorOf(file), 0);
    auto read = ReadAll(file, c.bits);
    std::ifstream manifest(FixturePath(std::string(c.name) + ".txt"));
    int index, w, h, x, y;
    // The first line is read and dropped. The later lines number layers from 1, hence index - 1
    // below.
    manifest >> index >> w >> h >> x >> y;  // the merged image
    size_t layers = 0;
    while (manifest >> index >> w >> h >> x >> y) {
      ++layers;
      ASSERT_LE(size_t(index), read->file.layers.size());
      const CPSDFile::LAYERRECORD &r = read->file.layers[size_t(index - 1)];
      EXPECT_EQ(r.left, x);
      EXPECT_EQ(r.top, y);
      EXPECT_EQ(r.right - r.left, w);
      EXPECT_EQ(r.bottom - r.top, h);
      bool alpha = false;
      for (int k = 0; k < r.channelCount; ++k) alpha |= r.channels[k].id == -1;
      Bytes decoded = Load(std::string(c.name) + "_" + std::to_string(index) + ".raw");
      // The decode holds four bytes a pixel, red, green, blue, alpha, whatever the file's own
      // mode.
      ASSERT_EQ(decoded.size(), size_t(w * h * 4));
      UCVOffscreen *image = read->images[size_t(index - 1)].get();
      for (int row = 0; row < h; ++row)
        for (int col = 0; col < w; ++col) {
          const uint8_t *d = &decoded[size_t((row * w + col) * 4)];
          // A layer that starts left of or above the canvas begins at 0 in its enlarged image: x =
          // -3 gives column 0, x = 5 gives column 5.
          std::vector<uint8_t> p = Pixel(image, std::max(x, 0) + col, std::max(y, 0) + row);
          // Without an alpha channel that byte keeps the 0 from Fill. For CMYK the image's own
          // alpha is copied into the expected value, so just the colour bytes are compared.
          std::vector<uint8_t> want;
          if (c.bits == 16)
            want = {alpha ? d[3] : uint8_t(0), d[0]};
          else if (std::string(c.name).rfind("cmyk", 0) == 0)  // stored as 255 - ink; K lands on blue
            want = {uint8_t(255 - d[3]), uint8_t(255 - d[1]), uint8_t(255 - d[0]), p[3]};
          else
            want = {d[2], d[1], d[0], alpha ? d[3] : uint8_t(0)};
          EXPECT_EQ(p, want) << "layer " << index << " at " << col << "," << row;
        }
    }
    // Also catches a manifest that could not be opened, since the loop would then not run and
    // leave the count at 0.
    EXPECT_EQ(layers, read->file.layers.size());
  }
}

}  // namespace psdfile_test
