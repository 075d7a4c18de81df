/*
 * Checks the codec properties as values: their defaults, limits, comparison and copies, and their
 * two stored forms. The stored forms are tested by writing one object, loading a fresh one and
 * comparing the two with the equality operator, so these tests lean on the one that shows equality
 * notices a changed field. Preference tests work on a file in a test folder, archive tests on
 * bytes in memory.
 */
#include "jpegutility/cargo/jtproperty.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "common/archive/ucarchivemem.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulmem.h"

using namespace JPEGTOOL;

namespace {

TEST(JTJpegProperty, Defaults) {
  JTJpegEncoderProperty e;
  EXPECT_EQ(e.GetQuality(), 75);
  EXPECT_EQ(e.IsForceBaseline(), 1);
  EXPECT_EQ(e.IsProgressive(), 0);
  EXPECT_EQ(e.GetSmoothFactor(), 0);
  EXPECT_EQ(e.GetSamplingMethod(), 0);
  EXPECT_EQ(e.GetDCTMethod(), JDCT_ISLOW);
  EXPECT_EQ(e.IsOptimizeHuffmanTable(), 1);
  EXPECT_EQ(e.GetMaxMemorySize(), 0u);
  EXPECT_EQ(e.GetBufferSize(), 4096u);
  EXPECT_EQ(e.GetMessageLevel(), -1);

  // The base class starts with these three settings at 0, which shows that the values above come
  // from the JT class.
  JUJpegEncoderProperty plain;
  EXPECT_EQ(plain.IsForceBaseline(), 0);
  EXPECT_EQ(plain.IsOptimizeHuffmanTable(), 0);
  EXPECT_EQ(plain.GetMessageLevel(), 0);

  JTJpegDecoderProperty d;
  EXPECT_EQ(d.IsNoSmooth(), 0);
  EXPECT_EQ(d.GetMessageLevel(), -1);
  EXPECT_EQ(d.GetBufferSize(), 4096u);

  JUJpegTranscoderProperty t;
  EXPECT_EQ(t.GetTransformOption(), JXFORM_NONE);
  EXPECT_EQ(t.IsTrimBlock(), 1);
  EXPECT_EQ(t.IsForceGrayscale(), 0);
  EXPECT_EQ(t.GetCopyMarkerOption(), JCOPYOPT_COMMENTS);
  EXPECT_EQ(t.IsProgressive(), 0);
  EXPECT_EQ(t.IsOptimizeHuffmanTable(), 0);
  EXPECT_EQ(t.IsTransformPerfect(), 0);
}

// The changed fields include some that only the base class resets, such as quality and buffer
// size, and some with a default of the JT class's own. The comparison passes only if both layers
// of InitializeImpl run.
TEST(JTJpegProperty, InitializeRestoresTheDefaults) {
  JTJpegEncoderProperty e;
  e.SetQuality(10);
  e.SetForceBaseline(0);
  e.SetOptimizeHuffmanTable(0);
  e.SetMessageLevel(3);
  e.SetBufferSize(7);
  e.SetSamplingMethod(2);
  e.Initialize();
  EXPECT_EQ(e, JTJpegEncoderProperty());

  JUJpegTranscoderProperty t;
  t.SetTransformOption(JXFORM_ROT_90);
  t.SetTrimBlock(0);
  t.SetBufferSize(1);
  t.Initialize();
  EXPECT_EQ(t, JUJpegTranscoderProperty());
}

// The rows sit on the limits: quality and smoothing run from 0 to 100, sampling from 0 to 2, and
// the buffer needs at least 1 byte. Each refused row has exactly one value out of range, so a
// failure points to a single check.
TEST(JTJpegProperty, Validity) {
  struct Case {
    int quality, smooth, sampling;
    uint32_t buffer;
    bool valid;
  } cases[] = {
      {0, 0, 0, 1, true},     {100, 100, 2, 4096, true}, {101, 0, 0, 4096, false}, {-1, 0, 0, 4096, false},
      {75, 101, 0, 4096, false}, {75, 0, 3, 4096, false}, {75, 0, -1, 4096, false}, {75, 0, 0, 0, false},
  };
  for (const Case &c : cases) {
    // A new property for each row keeps a bad value from carrying over into the next.
    JUJpegEncoderProperty p;
    p.SetQuality(c.quality);
    p.SetSmoothFactor(c.smooth);
    p.SetSamplingMethod(c.sampling);
    p.SetBufferSize(c.buffer);
    EXPECT_EQ(p.IsValid() != 0, c.valid) << c.quality << " " << c.smooth << " " << c.sampling << " " << c.buffer;
  }
  JUJpegDecoderProperty d;
  d.SetBufferSize(0);
  EXPECT_FALSE(d.IsValid());
  JUJpegTranscoderProperty t;
  t.SetBufferSize(0);
  EXPECT_FALSE(t.IsValid());
}

// One differing field must be enough, so each pair differs in a single setting.
TEST(JTJpegProperty, EqualityLooksAtEveryField) {
  JTJpegEncoderProperty a, b;
  EXPECT_EQ(a, b);
  b.SetMessageLevel(0);
  EXPECT_NE(a, b);
  JUJpegDecoderProperty c, d;
  d.SetNoSmooth(1);
  EXPECT_NE(c, d);
  JUJpegTranscoderProperty e, f;
  f.SetTransformPerfect(1);
  EXPECT_NE(e, f);
  JUJpegTranscoderProperty g(f);
  EXPECT_EQ(g, f);
}

TEST(JTJpegProperty, PreferenceKeysFollowThePrefix) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  {
    UCPreferenceFile out;
    out.OpenPreferenceFile(1, UCFilePath(path.c_str()));
    // Both keys are in the file with different values, so a reader that ignored the prefix would
    // get 40 instead of 90. The prefix is joined directly to the name, with nothing in between.
    out.SetPreferenceFile("ExportJpegEncoder_Quality", int32_t(90));
    out.SetPreferenceFile("JpegEncoder_Quality", int32_t(40));
    out.ClosePreferenceFile();
  }
  UCPreferenceFile in;
  ASSERT_EQ(in.OpenPreferenceFile(0, UCFilePath(path.c_str())), 1);
  JTJpegEncoderProperty withPrefix;
  withPrefix.ReadPreference(in, "Export");
  // Only the quality is stored, so the expected object is a default one with that single change.
  // This also covers keys that are absent.
  JTJpegEncoderProperty expected;
  expected.SetQuality(90);
  EXPECT_EQ(withPrefix, expected);
  JTJpegEncoderProperty none;
  none.ReadPreference(in, nullptr);
  EXPECT_EQ(none.GetQuality(), 40);
}

TEST(JTJpegProperty, PreferencesRoundTrip) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  JTJpegEncoderProperty e;
  e.SetQuality(33);
  e.SetProgressive(1);
  e.SetSmoothFactor(12);
  e.SetSamplingMethod(2);
  e.SetDCTMethod(JDCT_IFAST);
  e.SetOptimizeHuffmanTable(0);
  // This size and the next have their top bit set, so a signed conversion anywhere on the way
  // would show.
  e.SetMaxMemorySize(0x80000001u);
  e.SetBufferSize(0xFFFFFFF0u);
  e.SetMessageLevel(2);
  JTJpegDecoderProperty d;
  d.SetNoSmooth(1);
  d.SetDCTMethod(JDCT_FLOAT);
  d.SetBufferSize(123);
  {
    UCPreferenceFile out;
    out.OpenPreferenceFile(1, UCFilePath(path.c_str()));
    // Both properties use the same prefix and have different DCT methods. They come back right
    // only if the encoder and decoder names stay apart.
    e.WritePreference(out, "P");
    d.WritePreference(out, "P");
    out.ClosePreferenceFile();
  }
  UCPreferenceFile in;
  in.OpenPreferenceFile(0, UCFilePath(path.c_str()));
  JTJpegEncoderProperty e2;
  e2.ReadPreference(in, "P");
  EXPECT_EQ(e2, e);
  JTJpegDecoderProperty d2;
  d2.ReadPreference(in, "P");
  EXPECT_EQ(d2, d);
}

// Stores the decoder first and the encoder second; loading has to follow the same order. The bytes
// are copied out before the archive goes out of scope.
std::vector<unsigned char> Store(JTJpegDecoderProperty &p, JTJpegEncoderProperty &e, uint32_t flags) {
  UCArchiveMem ar(UCARCHIVE_STORE | flags, 0);
  p.Serialize(ar);
  e.Serialize(ar);
  ar.DoFlush();
  return std::vector<unsigned char>(ar.GetData(), ar.GetData() + ar.GetDataSize());
}

TEST(JTJpegProperty, ArchiveFormRoundTripsInBothByteOrders) {
  for (uint32_t flags : {uint32_t(UCARCHIVE_LITTLEENDIAN), uint32_t(UCARCHIVE_BIGENDIAN)}) {
    JTJpegDecoderProperty d;
    d.SetNoSmooth(1);
    d.SetDCTMethod(JDCT_IFAST);
    d.SetMaxMemorySize(5);
    d.SetBufferSize(0x01020304u);
    d.SetMessageLevel(-7);
    JTJpegEncoderProperty e;
    e.SetQuality(12);
    e.SetSamplingMethod(1);
    e.SetMaxMemorySize(0xFFFFFFFFu);
    const std::vector<unsigned char> bytes = Store(d, e, flags);
    // Decoder: 4 + 20 bytes; encoder: 4 + 40 bytes; together 68.
    ASSERT_EQ(bytes.size(), 4u + 5 * 4 + 4u + 10 * 4);  // one section each
    const bool big = flags == UCARCHIVE_BIGENDIAN;
    // Only the outer bytes of the length are looked at, which is enough for 20. The length counts
    // the five values but not its own four bytes.
    const uint32_t length = big ? (uint32_t(bytes[0]) << 24 | bytes[3]) : (bytes[0] | uint32_t(bytes[3]) << 24);
    EXPECT_EQ(length, 20u);

    DWORD error = 0;
    ULHANDLE h = ulAlloc(bytes.size(), 0, &error);
    std::memcpy(ulLock(h), bytes.data(), bytes.size());
    UCArchiveMem ar;
    ar.Attach(h, uint32_t(bytes.size()));
    // The byte order is set before the first value is read and has to match the one used for
    // storing.
    ar.SetEndianMode(big ? 8 : 4);
    JTJpegDecoderProperty d2;
    JTJpegEncoderProperty e2;
    d2.Serialize(ar);
    e2.Serialize(ar);
    EXPECT_EQ(d2, d);
    EXPECT_EQ(e2, e);
  }
}

}  // namespace
