/*
 * Drives the JPEG encoder, decoder and transcoder over in-memory streams and checks the 1 or 0
 * they answer, the bytes they write and the images they make. Pattern makes a test image, Encode
 * turns it into bytes through a Sink, and those bytes, often cut, padded or patched on the way, go
 * back in through a Source to Decode or Transcode. Results are judged by plain libjpeg and
 * turbojpeg calls in ReadHeader and Pixels, so an error shared by the project's encoder and
 * decoder does not hide itself. Each test builds its own streams and codecs; where one codec
 * object runs twice, the reuse is part of what is tested.
 */
#include "jpegutility/codec/jucodec.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/base/ucerror.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/memory/uchandle.h"
#include "common/thread/ucabort.h"
#include "common/vmem/ucvirtualmemory.h"
#include "jpegutility/cargo/jtcargo.h"
#include "jpegutility/cargo/jtproperty.h"
#include "jpegutility/codec/testsupport/jpegstreams.h"

using namespace JPEGTOOL;
using Bytes = std::vector<unsigned char>;

namespace {

// Colours depend on the position, so a flip or a lost row changes the pixels. Each byte wraps at
// 256: the pixel at x = 300, y = 20 gets 44, 20 and 64 from the low byte up. The lock was given
// the raw pointer, which stays valid while the image moves into the return value.
std::unique_ptr<UCVOffscreen> Pattern(int bits, int w, int h) {
  std::unique_ptr<UCVOffscreen> o(UCVOffscreen::CreateOffscreen(bits));
  o->Create(ucGetVirtualMemory(), w, h, 72.0);
  UCVOffscreenAutoLock lock(o.get(), 1);
  for (int y = 0; y < h; ++y) {
    o->MoveCursor(0, y);
    for (int x = 0; x < w; ++x) {
      o->Set24BitColor(uint32_t(x & 0xFF) | uint32_t(y & 0xFF) << 8 | uint32_t((x + y) & 0xFF) << 16);
      o->NextCursorX();
    }
  }
  return o;
}

// An invalid handle gives no bytes. The copy is made between Lock and Unlock and takes the full
// memory size, so a block larger than its stream would show up in a comparison.
Bytes ToBytes(UCHandle &h) {
  if (!h.IsValid()) return {};
  const auto *p = static_cast<const unsigned char *>(h.Lock());
  Bytes b(p, p + h.GetMemSize());
  h.Unlock();
  return b;
}

// A stream that counts the writes, keeps the largest, and can fail.
class Sink : public JUStreamInterface {
 public:
  uint32_t Read(void *, uint32_t) override { return 0; }
  uint32_t Write(const void *d, uint32_t n) override {
    ++writes;
    // The throw comes after the count and before the copy, so a failing sink records the attempt
    // but holds no data. It also puts a C++ exception in the codec's path, which the codec has to
    // turn into the answer 0.
    if (fail) throw std::runtime_error("disk full");
    largest = std::max(largest, n);
    data.insert(data.end(), static_cast<const unsigned char *>(d), static_cast<const unsigned char *>(d) + n);
    return n;
  }
  uint32_t Seek(uint32_t, uint32_t) override { return 0; }
  Bytes data;
  uint32_t largest = 0;
  int writes = 0;
  bool fail = false;
};

// A bounded read stream over bytes.
class Source : public JUStreamInterface {
 public:
  explicit Source(Bytes b) : data(std::move(b)) {}
  uint32_t Read(void *buf, uint32_t n) override {
    // A read near the end is short and one at the end gives 0: with 10 bytes left, a request for
    // 4096 returns 10, the next one 0.
    const uint32_t c = std::min<uint32_t>(n, static_cast<uint32_t>(data.size() - pos));
    // An empty vector may have a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (c) std::memcpy(buf, data.data() + pos, c);
    pos += c;
    return c;
  }
  uint32_t Write(const void *, uint32_t n) override { return n; }
  uint32_t Seek(uint32_t o, uint32_t origin) override {
    // Origin 0 sets an absolute position. Other origins move nothing and just report where the
    // stream stands.
    if (origin == 0) pos = o;
    return static_cast<uint32_t>(pos);
  }
  uint64_t GetLength() const override { return data.size(); }
  Bytes data;
  size_t pos = 0;
};

// Returns whatever reached the sink, also after a failure, so a test can check that a refused
// image left no bytes behind.
Bytes Encode(UCVOffscreen *img, const JUJpegEncoderProperty &p, int *result = nullptr) {
  Sink sink;
  JTEncodeVOffscreenCargo cargo(img);
  JUJpegEncoder enc;
  enc.SetProperty(p);
  const int r = enc.Encode(sink, cargo);
  if (result) *result = r;
  return sink.data;
}

struct Header {
  int width = 0, height = 0, components = 0, h0 = 0, v0 = 0, progressive = 0, ok = 0;
};

// The standard error manager ends the process on a fatal error, so the bytes passed in must hold a
// readable JPEG header. The sampling factors are those of the first component: 2 x 2 there, with
// the usual 1 x 1 for the other two, means colour at half resolution both ways.
Header ReadHeader(const Bytes &jpeg) {
  Header h;
  jpeg_decompress_struct d;
  jpeg_error_mgr e;
  d.err = jpeg_std_error(&e);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK) {
    h = {int(d.image_width), int(d.image_height), d.num_components, d.comp_info[0].h_samp_factor,
         d.comp_info[0].v_samp_factor, d.progressive_mode ? 1 : 0, 1};
  }
  jpeg_destroy_decompress(&d);
  return h;
}

// The DHT segments of the stream, to tell optimised tables from the standard ones.
Bytes HuffmanTables(const Bytes &j) {
  Bytes out;
  // Starts past the two-byte start marker and hops from segment to segment until the start of
  // scan, 0xDA. The length field counts its own two bytes but not the marker, so a segment at 2
  // with length 5 is followed by one at 2 + 2 + 5 = 9. Tables placed after the first scan header
  // are not collected.
  for (size_t i = 2; i + 4 <= j.size() && j[i] == 0xFF && j[i + 1] != 0xDA;) {
    const size_t len = size_t(j[i + 2]) << 8 | j[i + 3];
    if (j[i + 1] == 0xC4) out.insert(out.end(), j.begin() + long(i), j.begin() + long(i + 2 + len));
    i += 2 + len;
  }
  return out;
}

TEST(JUJpegEncoder, DefaultsGiveABaselineOptimisedColourJpegInBufferPieces) {
  auto img = Pattern(24, 640, 480);
  Sink sink;
  JTEncodeVOffscreenCargo cargo(img.get());
  JUJpegEncoder enc;
  enc.SetProperty(JTJpegEncoderProperty());
  ASSERT_EQ(enc.Encode(sink, cargo), 1);
  EXPECT_LE(sink.largest, 4096u);
  // More than one write proves that the size limit above was met by splitting the stream, not by a
  // file that happened to be small.
  EXPECT_GT(sink.writes, 1);
  const Header h = ReadHeader(sink.data);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.width, 640);
  EXPECT_EQ(h.height, 480);
  EXPECT_EQ(h.components, 3);
  EXPECT_EQ(h.h0, 2);
  EXPECT_EQ(h.v0, 2);
  EXPECT_EQ(h.progressive, 0);
  EXPECT_EQ(sink.data[2], 0xFF);
  // Quality 75 and optimised tables: the same pixels through turbojpeg at 75 give the same size class,
  // and the Huffman tables differ from what unoptimised coding writes.
  JTJpegEncoderProperty plain;
  plain.SetOptimizeHuffmanTable(0);
  EXPECT_NE(HuffmanTables(Encode(img.get(), plain)), HuffmanTables(sink.data));
  JTJpegEncoderProperty q75;
  q75.SetQuality(75);
  EXPECT_EQ(Encode(img.get(), q75), sink.data);
  q75.SetQuality(74);
  // One step of quality must change the bytes; otherwise the equality at 75 would prove nothing
  // about the default.
  EXPECT_NE(Encode(img.get(), q75), sink.data);

  // The memory block holds exactly the stream.
  UCHandle out;
  JTHandleCargo stream(out);
  JTEncodeVOffscreenCargo again(img.get());
  // The same encoder object runs a second time, so equal bytes also show that nothing of the first
  // pass leaks into the next.
  ASSERT_EQ(enc.Encode(stream, again), 1);
  EXPECT_EQ(ToBytes(out), sink.data);
}

TEST(JUJpegEncoder, DepthsAndSampling) {
  struct Case {
    // Sampling 0, 1 and 2 stand for 2 x 2, 2 x 1 and 1 x 1; 7 is no valid method. Depths of 1, 2
    // and 16 bits are refused, and 32 bits are written as three components. The factors are
    // compared for three-component output alone.
    int bits, sampling, result, components, h0, v0;
  } cases[] = {
      {8, 0, 1, 1, 2, 2}, {32, 0, 1, 3, 2, 2}, {24, 1, 1, 3, 2, 1}, {24, 2, 1, 3, 1, 1},
      {24, 7, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {2, 0, 0, 0, 0, 0},  {16, 0, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    auto img = Pattern(c.bits, 40, 30);
    JUJpegEncoderProperty p;
    p.SetSamplingMethod(c.sampling);
    int r = -1;
    const Bytes out = Encode(img.get(), p, &r);
    EXPECT_EQ(r, c.result) << c.bits;
    if (!c.result) {
      // The refusal has to come before the first write, so that no partial file is left at the
      // destination.
      EXPECT_TRUE(out.empty()) << c.bits;
      continue;
    }
    const Header h = ReadHeader(out);
    EXPECT_EQ(h.components, c.components) << c.bits;
    // One component has nothing to subsample against: libjpeg writes 1 x 1 for gray.
    if (c.components == 3) {
      EXPECT_EQ(h.h0, c.h0) << c.sampling;
      EXPECT_EQ(h.v0, c.v0) << c.sampling;
    }
  }
}

TEST(JUJpegEncoder, AFailingDestinationEndsThePass) {
  auto img = Pattern(24, 300, 300);
  Sink sink;
  sink.fail = true;
  JTEncodeVOffscreenCargo cargo(img.get());
  JUJpegEncoder enc;
  EXPECT_EQ(enc.Encode(sink, cargo), 0);
  // After the first write throws, the encoder must not try again or flush what is left in its
  // buffer.
  EXPECT_EQ(sink.writes, 1);
  // The codec stays usable.
  Sink good;
  // The image cargo is reused along with the encoder, so the failed pass must have left both ready
  // for another one.
  EXPECT_EQ(enc.Encode(good, cargo), 1);
}

TEST(JUJpegEncoder, AnInvalidPropertyIsRefused) {
  auto img = Pattern(24, 16, 16);
  JUJpegEncoderProperty p;
  // libjpeg would quietly clamp 101 to 100, so the refusal must come from the codec's own check.
  p.SetQuality(101);
  int r = -1;
  EXPECT_TRUE(Encode(img.get(), p, &r).empty());
  EXPECT_EQ(r, 0);
}

struct Decoded {
  int result = -1;
  int cut = -1;
  std::unique_ptr<UCVOffscreen> image;
};

// The cargo starts without an image and the decoder has it create one. Detach then passes
// ownership to the result, after a failure too, so a failed decode may return either a null image
// or one of width 0.
Decoded Decode(const Bytes &jpeg, const JUJpegDecoderProperty &p = JTJpegDecoderProperty(), IUCAbort *abort = nullptr) {
  Source src(jpeg);
  JTDecodeVOffscreenCargo cargo(nullptr);
  JUJpegDecoder dec;
  dec.SetProperty(p);
  Decoded d;
  d.result = dec.Decode(src, cargo, abort);
  d.cut = dec.IsCut();
  d.image.reset(cargo.Detach());
  return d;
}

TEST(JUJpegDecoder, GrayAndColourComeBackAtTheirDepth) {
  // Only depth, size and resolution are compared, because JPEG is lossy and the pixel values need
  // not match.
  for (int bits : {8, 24}) {
    auto img = Pattern(bits, 300, 20);
    const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
    Decoded d = Decode(jpeg);
    ASSERT_EQ(d.result, 1);
    ASSERT_TRUE(d.image);
    EXPECT_EQ(d.image->GetBitCount(), bits);
    EXPECT_EQ(d.image->GetWidth(), 300);
    EXPECT_EQ(d.image->GetHeight(), 20);
    EXPECT_DOUBLE_EQ(d.image->GetResolution(), 72.0);
  }
}

TEST(JUJpegDecoder, DamagedStreams) {
  auto img = Pattern(24, 64, 64);
  const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  Decoded empty = Decode({});
  EXPECT_EQ(empty.result, 0);
  EXPECT_FALSE(empty.image && empty.image->GetWidth() > 0);

  // Cut after the header and some data: libjpeg finishes from what it has.
  auto big = Pattern(24, 512, 512);
  const Bytes whole = Encode(big.get(), JTJpegEncoderProperty());
  Bytes cut(whole.begin(), whole.begin() + long(whole.size() / 2));
  // libjpeg's warning goes to stderr. Capturing it keeps the test log quiet and lets the text be
  // checked.
  testing::internal::CaptureStderr();
  Decoded part = Decode(cut);
  const std::string warning = testing::internal::GetCapturedStderr();
  EXPECT_EQ(part.result, 1) << warning;
  EXPECT_NE(warning.find("Premature end"), std::string::npos) << warning;
  EXPECT_EQ(part.cut, 1) << "the caller is told that the picture is incomplete";
  // The complete file must answer 0, or a flag that is stuck at 1 would pass the check above.
  EXPECT_EQ(Decode(whole).cut, 0);

  Decoded text = Decode(Bytes{'h', 'e', 'l', 'l', 'o'});
  EXPECT_EQ(text.result, 0);
}

TEST(JUJpegDecoder, CmykIsRefused) {
  tjhandle tj = tjInitCompress();
  std::vector<unsigned char> px(16 * 16 * 4, 100);
  unsigned char *out = nullptr;
  unsigned long size = 0;
  // The pitch of 0 means tightly packed rows. With a null output pointer turbojpeg allocates the
  // buffer itself, so it must be copied before tjFree releases it. The four-component result is
  // neither gray nor colour.
  ASSERT_EQ(tjCompress2(tj, px.data(), 16, 0, 16, TJPF_CMYK, &out, &size, TJSAMP_444, 90, 0), 0);
  Bytes cmyk(out, out + size);
  tjFree(out);
  tjDestroy(tj);
  Decoded d = Decode(cmyk);
  EXPECT_EQ(d.result, 0);
  EXPECT_TRUE(!d.image || d.image->GetWidth() == 0);
}

class StopNow : public IUCAbort {
 public:
  int IsAbort() override { return 1; }
};

TEST(JUJpegDecoder, AnAbortBeforeRowZeroDestroysTheImage) {
  auto img = Pattern(24, 64, 64);
  const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  StopNow stop;
  Decoded d = Decode(jpeg, JTJpegDecoderProperty(), &stop);
  EXPECT_EQ(d.result, 0);
  ASSERT_TRUE(d.image);
  // The image object survives the abort but its size is back to 0, so a caller cannot mistake it
  // for a decoded picture.
  EXPECT_EQ(d.image->GetWidth(), 0);
}

// A decode target that counts the images made for it.
class CountingTarget : public JTDecodeVOffscreenCargo {
 public:
  CountingTarget() : JTDecodeVOffscreenCargo(nullptr) {}
  void Create(uint32_t width, uint32_t height, int bitCount) override {
    // Counted before the base call, so an attempt registers even if creating the image throws.
    ++made;
    JTDecodeVOffscreenCargo::Create(width, height, bitCount);
  }
  int made = 0;
};

Bytes Declaring(Bytes jpeg, uint16_t width, uint16_t height) {
  Bytes b = qvJpegDeclaring(jpeg, width, height);
  EXPECT_NE(b, jpeg) << "no frame header";
  return b;
}

TEST(JUJpegDecoder, ADeclaredSizeItsDataOrTheBudgetCannotHoldIsRefusedBeforeDecoding) {
  auto img = Pattern(24, 16, 16);
  JTJpegEncoderProperty progressive;
  progressive.SetProgressive(1);
  const Bytes small = Encode(img.get(), JTJpegEncoderProperty());
  // Enough bytes for every block of the largest frame, so that only the budget refuses it.
  Bytes padded = Declaring(small, 65000, 65000);
  // At 2 x 2 sampling 65000 pixels need 4063 units of 16, which is 8126 luma blocks each way; the
  // two quarter-size chroma planes add half again, about 99 million blocks. A quarter byte, or two
  // bits, for each comes to some 24.8 million bytes.
  padded.resize(padded.size() + (size_t(8126) * 8126 * 3 / 2) / 4 + 4096, 0);
  struct Case {
    const char *what;
    Bytes jpeg;
    int error;
  };
  // 30000 x 30000 at 2 x 2 sampling is 3750 x 3750 x 3 / 2, about 21 million blocks. Even at one
  // bit a block that takes 2.6 million bytes, far beyond the few hundred present.
  const Case cases[] = {
      {"30000 x 30000 in a few hundred bytes", Declaring(small, 30000, 30000), UC_ERR_FILE_FORMAT},
      {"12000 x 12000, progressive", Declaring(Encode(img.get(), progressive), 12000, 12000), UC_ERR_FILE_FORMAT},
      {"65000 x 65000 with the bytes for it", padded, ERROR_NOT_ENOUGH_MEMORY},
  };
  // The last case needs a budget below 65000 x 65000 x 3, about 12.7 billion bytes; with a larger
  // one its refusal could not be expected. The cast comes first because the product overflows an
  // int.
  ASSERT_LT(JUJpegDecoder::GetImageBudget(), uint64_t(65000) * 65000 * 3);
  for (const Case &c : cases) {
    Source src(c.jpeg);
    CountingTarget target;
    JUJpegDecoder dec;
    dec.SetProperty(JTJpegDecoderProperty());
    EXPECT_EQ(dec.Decode(src, target, nullptr), 0) << c.what;
    EXPECT_EQ(dec.GetLastError(), c.error) << c.what;
    // No image may be requested at all: the refusal has to come before any memory is taken for
    // pixels.
    EXPECT_EQ(target.made, 0) << c.what;
    delete target.Detach();
  }
}

class NeverStop : public IUCAbort {
 public:
  int IsAbort() override {
    ++asked;
    return 0;
  }
  int asked = 0;
};

TEST(JUJpegDecoder, AnAbortReachesAMultiScanFileBeforeItsFirstRow) {
  // Left alone, libjpeg takes in every scan of this one inside its start call: 12 s here.
  const Bytes huge = Declaring(qvJpegArithmetic(16, true), 12000, 12000);
  ASSERT_LT(huge.size(), 1000u);
  Source src(huge);
  CountingTarget target;
  StopNow stop;
  JUJpegDecoder dec;
  dec.SetProperty(JTJpegDecoderProperty());
  EXPECT_EQ(dec.Decode(src, target, &stop), 0);
  // The error must be the cancel code and not the file format one, which shows that this small
  // file gets past the size check and is stopped by the poll.
  EXPECT_EQ(dec.GetLastError(), int(UC_ERR_CANCEL));
  EXPECT_EQ(target.made, 0) << "stopped while the scans were taken in";
  delete target.Detach();

  NeverStop going;
  Decoded d = Decode(qvJpegArithmetic(64, false), JTJpegDecoderProperty(), &going);
  EXPECT_EQ(d.result, 1) << "polling changes nothing when nobody stops";
  ASSERT_TRUE(d.image);
  EXPECT_EQ(d.image->GetWidth(), 64);
  EXPECT_GT(going.asked, 64) << "asked during the scans as well as once a row";
}

// A gray image of one flat row, read and written without storing anything.
class FlatRows : public JUOffscreenInterface {
 public:
  FlatRows(uint32_t w, uint32_t h) : width(w), height(h), row(w, 0xFF) {}
  uint32_t GetWidth() const override { return width; }
  uint32_t GetHeight() const override { return height; }
  int GetBitCount() const override { return 8; }
  void Create(uint32_t w, uint32_t h, int bits) override {
    width = w;
    height = h;
    // One row serves as every scanline, so 8000 x 8000 pixels need 8000 bytes instead of 64
    // million. The row is resized to the depth asked for, one byte a pixel at 8 bits and three at
    // 24.
    row.assign(size_t(w) * (bits / 8), 0);
  }
  void Destroy() override { width = height = 0; }
  void Lock() override {}
  void Unlock() override {}
  unsigned char *LockScanline(uint32_t) override { return row.data(); }
  // Counted on release, so the total is the number of rows the codec has finished with.
  void UnlockScanline(uint32_t) override { ++rows; }
  uint32_t width, height;
  Bytes row;
  uint32_t rows = 0;
};

TEST(JUJpegDecoder, AFlat8000By8000JpegStillOpens) {
  // A flat image spends the fewest bits a block; optimised tables make its codes as short as they come.
  JTJpegEncoderProperty baseline, progressive;
  progressive.SetProgressive(1);
  // The counterpart of the size refusals: a real file with very few bytes a block must still open.
  // 8000 x 8000 gray pixels are a million blocks; in the baseline file a flat block can cost one
  // bit for its unchanged DC value and one for its end code, about 250000 bytes in all. The
  // progressive file can go lower still, as one code may end a long run of blocks.
  for (const JTJpegEncoderProperty *p : {&baseline, &progressive}) {
    FlatRows flat(8000, 8000);
    Sink sink;
    JUJpegEncoder enc;
    enc.SetProperty(*p);
    ASSERT_EQ(enc.Encode(sink, flat), 1);
    Source src(sink.data);
    FlatRows back(0, 0);
    JUJpegDecoder dec;
    dec.SetProperty(JTJpegDecoderProperty());
    EXPECT_EQ(dec.Decode(src, back, nullptr), 1) << sink.data.size() << " bytes";
    EXPECT_EQ(dec.GetLastError(), 0);
    EXPECT_EQ(back.width, 8000u);
    // The target began at 0 x 0, so both numbers come from the decoder: it created the full size
    // and delivered every row.
    EXPECT_EQ(back.rows, 8000u);
  }
}

TEST(JUJpegDecoder, BufferSizesFromAnArchive) {
  auto img = Pattern(24, 64, 64);
  const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  JTJpegDecoderProperty zero;
  zero.SetBufferSize(0);
  EXPECT_EQ(Decode(jpeg, zero).result, 0);
  // One byte a read still leaves room for the end marker libjpeg may be handed.
  JTJpegDecoderProperty one;
  one.SetBufferSize(1);
  EXPECT_EQ(Decode(jpeg, one).result, 1);
  // Losing the tail takes the end marker away, so the reader runs dry inside the scan. The marker
  // has two bytes, FF D9, one more than the buffer size set here.
  Bytes cut(jpeg.begin(), jpeg.end() - 40);  // ends inside the scan
  const Decoded part = Decode(cut, one);
  EXPECT_EQ(part.result, 1);
  EXPECT_EQ(part.cut, 1);
}

Bytes Transcode(const Bytes &in, const JUJpegTranscoderProperty &p, int *result) {
  Source src(in);
  Sink dst;
  JUJpegTranscoder t;
  t.SetProperty(p);
  *result = t.Transcode(src, dst);
  return dst.data;
}

// Pixels decoded by turbojpeg, to compare transforms by their effect.
Bytes Pixels(const Bytes &jpeg) {
  // Decoding is deterministic, so files with the same coefficients and tables give identical
  // pixels, even when their entropy coding or markers differ.
  tjhandle tj = tjInitDecompress();
  int w = 0, h = 0, s = 0, c = 0;
  tjDecompressHeader3(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &w, &h, &s, &c);
  Bytes px(size_t(w) * h * 3);
  tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), px.data(), w, 0, h, TJPF_RGB, 0);
  tjDestroy(tj);
  return px;
}

TEST(JUJpegTranscoder, AFlipTwiceGivesTheOriginal) {
  // Both sides are multiples of 16, the block unit at 2 x 2 sampling, so the flip has no partial
  // unit at the edge and counts as perfect.
  auto img = Pattern(24, 64, 48);
  const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  JUJpegTranscoderProperty p;
  p.SetTransformOption(JXFORM_FLIP_H);
  p.SetTransformPerfect(1);
  int r1 = 0, r2 = 0;
  const Bytes once = Transcode(jpeg, p, &r1);
  const Bytes twice = Transcode(once, p, &r2);
  ASSERT_EQ(r1, 1);
  ASSERT_EQ(r2, 1);
  // Guards against a transform that does nothing, which would also pass the check after two flips.
  EXPECT_NE(Pixels(once), Pixels(jpeg));
  // Exact equality is possible because the flips rearrange the stored coefficients and never
  // quantise them again.
  EXPECT_EQ(Pixels(twice), Pixels(jpeg));
}

TEST(JUJpegTranscoder, AnImperfectFlipWritesNothing) {
  // 60 is 3 x 16 + 12: the partial unit at the right edge cannot move to the left side, so a
  // perfect horizontal flip is impossible.
  auto img = Pattern(24, 60, 48);
  const Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  JUJpegTranscoderProperty p;
  p.SetTransformOption(JXFORM_FLIP_H);
  p.SetTransformPerfect(1);
  int r = -1;
  testing::internal::CaptureStderr();
  const Bytes out = Transcode(jpeg, p, &r);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "transformation is not perfect\n");
  EXPECT_EQ(r, 0);
  EXPECT_TRUE(out.empty());
  // Trimmed, the same flip goes through.
  p.SetTransformPerfect(0);
  EXPECT_FALSE(Transcode(jpeg, p, &r).empty());
  EXPECT_EQ(r, 1);
}

TEST(JUJpegTranscoder, MarkersAndOptions) {
  auto img = Pattern(24, 32, 32);
  Bytes jpeg = Encode(img.get(), JTJpegEncoderProperty());
  // A comment and an application segment after the start marker.
  const Bytes extra = {0xFF, 0xFE, 0x00, 0x05, 'a', 'b', 'c', 0xFF, 0xE5, 0x00, 0x04, 'x', 'y'};
  // Offset 2 lies right behind the start marker, where segments may begin. The lengths include
  // their own two bytes: 5 for the three letters of the comment, 4 for the two of the application
  // segment.
  jpeg.insert(jpeg.begin() + 2, extra.begin(), extra.end());
  auto has = [](const Bytes &b, const Bytes &seg) { return std::search(b.begin(), b.end(), seg.begin(), seg.end()) != b.end(); };
  // The comment segment is 2 marker bytes + 5 = 7 bytes long, so the split falls there.
  const Bytes comment(extra.begin(), extra.begin() + 7), app(extra.begin() + 7, extra.end());
  struct Case {
    JCOPY_OPTION option;
    bool comment, app;
  } cases[] = {{JCOPYOPT_NONE, false, false}, {JCOPYOPT_COMMENTS, true, false}, {JCOPYOPT_ALL, true, true}};
  for (const Case &c : cases) {
    JUJpegTranscoderProperty p;
    p.SetCopyMarkerOption(c.option);
    int r = 0;
    const Bytes out = Transcode(jpeg, p, &r);
    ASSERT_EQ(r, 1);
    EXPECT_EQ(has(out, comment), c.comment) << c.option;
    EXPECT_EQ(has(out, app), c.app) << c.option;
    // Whatever is done with the markers, the picture itself must come through unchanged.
    EXPECT_EQ(Pixels(out), Pixels(jpeg));
  }
  JUJpegTranscoderProperty gray;
  gray.SetForceGrayscale(1);
  gray.SetProgressive(1);
  int r = 0;
  const Header h = ReadHeader(Transcode(jpeg, gray, &r));
  EXPECT_EQ(r, 1);
  // The source has three components, so a single one shows that the chroma planes were dropped.
  EXPECT_EQ(h.components, 1);
  EXPECT_EQ(h.progressive, 1);

  // The transformer writes baseline output with the standard tables, whatever the switch says.
  JUJpegTranscoderProperty optimise;
  optimise.SetOptimizeHuffmanTable(1);
  JUJpegEncoderProperty standard;
  standard.SetOptimizeHuffmanTable(0);
  // The standard tables do not depend on the picture, so any unoptimised colour encode can serve
  // as the reference.
  EXPECT_EQ(HuffmanTables(Transcode(jpeg, optimise, &r)), HuffmanTables(Encode(img.get(), standard)));

  EXPECT_TRUE(Transcode({}, JUJpegTranscoderProperty(), &r).empty());
  EXPECT_EQ(r, 0);
}

}  // namespace
