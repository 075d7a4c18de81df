/*
 * Checks QVTone from outside with small painted images and JPEG files written on the spot, so the
 * expected values record how the class behaves. Pixels flattens an image into colour words and
 * Painted makes one whose content depends on a seed, which together allow exact comparisons. The
 * tests that need files share a fixture that places them in the test run's temporary folder.
 * Several tests run a sequence of calls on one tone, where a later expectation relies on the state
 * left by the earlier ones, so the order of statements matters.
 */
#include "core/tones/qvtone.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/base/ucexception.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/render/qvimageconvert.h"

namespace qvtone_test {

// Turns a refusal by GetDefaultName into the text "(none)", so that it cannot be mistaken for a
// tone whose default name is empty.
std::string Name(const QVTone &tone) {
  UCString name;
  return tone.GetDefaultName(name) ? std::string(name.GetStr()) : std::string("(none)");
}

// Every pixel of an image as colour words, for byte-exact comparisons.
std::vector<uint32_t> Pixels(UCVOffscreen *image) {
  std::vector<uint32_t> out;
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      // A pixel without an address gets a marker word instead of being skipped, so the vector
      // holds width times height entries and positions still line up.
      out.push_back(image->GetCurrentAddress() ? image->GetColor() : 0xDEADu);
    }
  return out;
}

// Hands over a raw pointer released from its smart pointer; the tests pass it straight on to
// SetPatternOffscreen.
UCVOffscreen *Painted(int bits, int w, int h, uint32_t seed) {
  UCVOffscreen *image = qvTestImage(bits, w, h, 600).release();
  UCVOffscreenAutoLock lock(image, 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      image->MoveCursor(x, y);
      // The parity of x + y + seed decides, which gives a checkerboard. With seed 1, pixel (0, 0)
      // becomes 0xFF000001 and pixel (1, 0) sums to 8 and becomes 0. An odd and an even seed give
      // opposite boards, so an image and a mask mixed up with each other would show.
      image->SetColor((x * 7 + y * 13 + seed) % 2 ? 0xFF000000u | (x * 31 + seed) : 0u);
    }
  return image;
}

// Each row gets a fresh tone whose density is not set, so the 30% in the names is the density a
// new tone starts with. Whole numbers print without decimals, as 5 does in "5cm", while 2.5 prints
// as "2.50cm".
TEST(ToneMaterial, DefaultNamesFollowTheTypeAndWholeNumbers) {
  struct Case {
    int type, screening;
    double line, repeat;
    const char *source, *expected;
  } cases[] = {
      {1, 1, 60.0, 5.0, "", "60L 30%"},
      {1, 1, 85.5, 5.0, "", "85.5L 30%"},
      {1, 7, 60.0, 5.0, "", "30% 100% 0"},
      {2, 1, 60.0, 5.0, "", "60L 5cm"},
      {2, 1, 60.0, 2.5, "", "60L 2.50cm"},
      {3, 1, 60.0, 5.0, "photo.jpg", "photo.jpg"},
      {3, 1, 60.0, 5.0, "", "(none)"},
      {6, 1, 60.0, 5.0, "", "(none)"},
      {4, 1, 60.0, 5.0, "", "(none)"},
      {5, 1, 60.0, 5.0, "", "(none)"},
      {7, 1, 42.5, 5.0, "", "42.5L"},
      {7, 7, 60.0, 5.0, "", "100% 0"},
  };
  for (const Case &c : cases) {
    QVTone tone;
    tone.SetToneType(c.type);
    tone.SetScreeningType(c.screening);
    tone.SetLine(c.line);
    tone.SetRepeatSize(c.repeat);
    tone.SetOriginaiImageName(c.source);
    EXPECT_EQ(Name(tone), c.expected) << c.type << " " << c.line;
    // The name is cleared first, so a type without a default must leave it empty; that is why
    // "(none)" is compared as an empty string here.
    tone.SetName("");
    tone.SetDefaultName();
    EXPECT_EQ(std::string(tone.GetName().GetStr()), std::string(c.expected) == "(none)" ? "" : c.expected);
  }
}

// A new tone is usable with no image at all; the mask becomes a condition once a pattern image has
// been set.
TEST(ToneMaterial, APatternToneIsUsableOnlyWithAMask) {
  QVTone dots;
  EXPECT_TRUE(dots.CanUseTone());
  QVTone pattern;
  pattern.SetPatternOffscreen(Painted(1, 8, 8, 1), nullptr);
  EXPECT_FALSE(pattern.CanUseTone());
  // A mask recorded in the file counts before it is loaded.
  pattern.SetPatternPositions(100, 200);
  EXPECT_TRUE(pattern.CanUseTone());
  QVTone masked;
  masked.SetPatternOffscreen(Painted(1, 8, 8, 1), Painted(1, 8, 8, 2));
  EXPECT_TRUE(masked.CanUseTone());
}

TEST(ToneMaterial, ImageResolutionIsClampedAndKeepsThePointFixed) {
  QVTone empty;
  // With no image there is nothing to shift, so the result is (0, 0), yet the resolution is still
  // stored, raised from 5 to the lower limit of 10.
  EXPECT_EQ(empty.SetImageResolution(5, UCPointD(50, 50), UCPointD(0, 0)), UCPointD(0, 0));
  EXPECT_EQ(empty.GetImageResolution(), 10.0);
  empty.SetImageResolution(3000);
  EXPECT_EQ(empty.GetImageResolution(), 2000.0);

  QVTone pattern;
  pattern.SetPatternOffscreen(Painted(8, 10, 10, 0), nullptr);
  // Sets a known starting resolution, so that the next call is a change by exactly a factor of
  // two.
  pattern.SetImageResolution(100);
  // Doubling the resolution about (10, 20) halves the pattern: the offset moves (point - origin) / 2.
  const UCPointD moved = pattern.SetImageResolution(200, UCPointD(30, 60), UCPointD(10, 20));
  EXPECT_EQ(moved, UCPointD(-20, -40));
  EXPECT_EQ(pattern.GetImageResolution(), 200.0);
}

TEST(ToneMaterial, SamePatternComparesWhatEachTypeIsMadeOf) {
  QVTone a, b;
  EXPECT_TRUE(a.IsSamePattern(b));
  b.SetDensity(40);
  EXPECT_FALSE(a.IsSamePattern(b));
  b = a;
  b.SetGradationType(2);  // not a halftone's concern
  EXPECT_TRUE(a.IsSamePattern(b));
  // The tones now differ in gradation type, set on b while both were halftones. The setting was
  // kept and starts to count with the change of type.
  a.SetToneType(2), b.SetToneType(2);
  EXPECT_FALSE(a.IsSamePattern(b));
  b.SetGradationType(1), b.SetDensity(80);  // a gradation ignores its density
  EXPECT_TRUE(a.IsSamePattern(b));
  b.SetToneType(1);
  EXPECT_FALSE(a.IsSamePattern(b));

  QVTone p, q;
  const int32_t fields[6] = {1, 2, 3, 4, 5, 6};
  p.SetToneType(5), q.SetToneType(5);
  p.SetLegacyPatternFields(fields), q.SetLegacyPatternFields(fields);
  EXPECT_TRUE(p.IsSamePattern(q));
  // Differs from the first array in the last entry only, so a comparison that stopped before the
  // sixth field would fail here.
  const int32_t other[6] = {1, 2, 3, 4, 5, 7};
  q.SetLegacyPatternFields(other);
  EXPECT_FALSE(p.IsSamePattern(q));
  p.SetToneType(7), q.SetToneType(7);
  EXPECT_FALSE(p.IsSamePattern(q));
}

// The prefix keeps these files apart from others in the shared temporary folder. It is part of the
// file name, hence "qvtone_wide.jpg" in the expected image names.
class ToneFiles : public ::testing::Test {
 protected:
  std::string Temp(const char *name) { return testing::TempDir() + "/qvtone_" + name; }
};

TEST_F(ToneFiles, AnImportedJPEGIsCentredInItsThumbnail) {
  const std::string path = Temp("wide.jpg");
  {
    QVTestImage source = qvTestImage(24, 160, 60, 600);
    // White, so that the picture can be told from the black bands around it in the thumbnail.
    source->RectFill(source->GetRect(), 0, 0x00FFFFFFu);
    qvOffscreenToJPEG(UCFilePath(path.c_str()), 0, source.get(), 90);
  }
  QVTone tone;
  tone.SetJPEGFilePath(UCFilePath(path.c_str()));
  EXPECT_EQ(tone.GetToneType(), 3);
  EXPECT_EQ(tone.GetImageWidth(), 160);
  EXPECT_EQ(tone.GetImageHeight(), 60);
  // The stored data is as long as the file.
  EXPECT_EQ(tone.GetJPEGSize(), static_cast<int32_t>(std::filesystem::file_size(path)));
  EXPECT_EQ(std::string(tone.GetOriginalImageName().GetStr()), "qvtone_wide.jpg");
  EXPECT_EQ(Name(tone), "qvtone_wide.jpg");
  UCVOffscreen *thumb = tone.GetJPEGThumbnail();
  ASSERT_NE(thumb, nullptr);
  EXPECT_EQ(thumb->GetWidth(), 80);
  EXPECT_EQ(thumb->GetHeight(), 60);
  // 160 x 60 fits as 80 x 30, from row 15: black bands above and below.
  EXPECT_EQ(qvTestPixel(thumb, 40, 5) & 0xFFFFFFu, 0u);
  // The picture takes rows 15 to 44, so row 30 lies inside it, while rows 5 and 50 lie in the
  // bands. The mask drops the top byte, leaving the three colour bytes to compare.
  EXPECT_EQ(qvTestPixel(thumb, 40, 30) & 0xFFFFFFu, 0xFFFFFFu);
  EXPECT_EQ(qvTestPixel(thumb, 40, 50) & 0xFFFFFFu, 0u);
  EXPECT_TRUE(tone.IsValidJPEG());

  // A file that is no JPEG raises and leaves the tone as it was.
  const std::string text = Temp("notes.jpg");
  // The stream is a temporary that closes at the end of the statement, so the text is on disk
  // before the import reads it.
  std::ofstream(text) << "not a picture";
  try {
    tone.SetJPEGFilePath(UCFilePath(text.c_str()));
    FAIL() << "no error";
  } catch (const UCException &e) {
    EXPECT_EQ(static_cast<uint32_t>(e.GetErrorCode()), 0x6001138Au);
  }
  EXPECT_EQ(tone.GetImageWidth(), 160);
  EXPECT_EQ(std::string(tone.GetOriginalImageName().GetStr()), "qvtone_wide.jpg");
  // Compares the pointer and not the pixels: the failed import must not even have rebuilt the
  // thumbnail.
  EXPECT_EQ(tone.GetJPEGThumbnail(), thumb);
  // A missing file changes nothing at all.
  tone.SetJPEGFilePath(UCFilePath(Temp("absent.jpg").c_str()));
  EXPECT_EQ(tone.GetImageWidth(), 160);

  tone.RemoveJPEG();
  EXPECT_EQ(tone.GetToneType(), 1);
  EXPECT_EQ(tone.GetOffImage(), nullptr);
  // Removing the picture turns an image tone of type 3 back into type 1, but a tone of type 6
  // keeps its type.
  QVTone mosaic;
  mosaic.SetToneType(6);
  mosaic.RemoveJPEG();
  EXPECT_EQ(mosaic.GetToneType(), 6);
}

TEST_F(ToneFiles, ImageAndMosaicTonesCopyOnceTheirPictureIsLoaded) {
  const std::string path = Temp("copied.jpg");
  {
    QVTestImage source = qvTestImage(24, 40, 30, 600);
    source->RectFill(source->GetRect(), 0, 0x00336699u);
    qvOffscreenToJPEG(UCFilePath(path.c_str()), 0, source.get(), 90);
  }
  for (int type : {3, 6}) {
    SCOPED_TRACE(type);
    QVTone tone;
    tone.SetJPEGFilePath(UCFilePath(path.c_str()));
    // The import itself sets type 3, so the type under test has to be set after it.
    tone.SetToneType(type);
    ASSERT_TRUE(tone.GetJPEGData().IsValid());
    ASSERT_NE(tone.GetJPEGThumbnail(), nullptr);
    // The bytes are taken before any copy exists, so the copies are compared with what the source
    // held at that time.
    const std::vector<unsigned char> jpeg(static_cast<const unsigned char *>(tone.GetJPEGData()),
                                          static_cast<const unsigned char *>(tone.GetJPEGData()) + tone.GetJPEGData().GetMemSize());
    QVTone built(tone), assigned;
    assigned.SetJPEGFilePath(UCFilePath(path.c_str()));  // a target that holds a picture of its own
    assigned = tone;
    for (const QVTone *copy : {&built, &assigned}) {
      ASSERT_TRUE(copy->GetJPEGData().IsValid());
      // Different handles show that each copy has a block of its own, while the byte comparison
      // below shows that the content is the same.
      EXPECT_NE(copy->GetJPEGData().GetHandle(), tone.GetJPEGData().GetHandle());
      const unsigned char *b = copy->GetJPEGData();
      EXPECT_EQ(std::vector<unsigned char>(b, b + copy->GetJPEGData().GetMemSize()), jpeg);
      EXPECT_EQ(copy->GetToneType(), type);
    }
  }
}

TEST_F(ToneFiles, TemporariesGiveBackImageMaskAndCacheExactly) {
  const std::string folder = Temp("park");
  std::filesystem::create_directories(folder);
  // Makes a new iterator on each call, so it counts what is in the folder at that moment; the
  // empty braces stand for the end iterator. The counts below rely on the folder being empty at
  // the start.
  auto files = [&] { return std::distance(std::filesystem::directory_iterator(folder), {}); };

  QVTone halftone;
  // A tone with no images has nothing to park: no file appears, the path stays empty, and the
  // matching PopTemporary must cope with that.
  halftone.PushTemporary(UCFilePath(folder.c_str()));
  EXPECT_EQ(files(), 0);
  EXPECT_TRUE(halftone.GetTemporaryPath().IsEmpty());
  halftone.PopTemporary();

  QVTone tone;
  tone.SetPatternOffscreen(Painted(8, 300, 20, 5), Painted(1, 300, 20, 6));
  tone.RefreshPatternCache(1, 0.5, 2.0);
  ASSERT_NE(tone.GetPatternCache(), nullptr);
  {
    UCVOffscreenAutoLock lock(tone.GetPatternCache(), 1);
    tone.GetPatternCache()->MoveCursor(3, 4);
    // Changes one cache pixel by hand, so that the later comparison can tell a cache restored from
    // the file from one computed anew.
    tone.GetPatternCache()->SetColor(77);
  }
  const auto image = Pixels(tone.GetOffImage()), mask = Pixels(tone.GetMaskPattern()),
             cache = Pixels(tone.GetPatternCache());
  // A copy is deep and leaves the cache behind.
  QVTone copy(tone);
  ASSERT_NE(copy.GetOffImage(), tone.GetOffImage());
  EXPECT_EQ(Pixels(copy.GetOffImage()), image);
  EXPECT_EQ(copy.GetPatternCache(), nullptr);

  tone.PushTemporary(UCFilePath(folder.c_str()));
  // One file holds image, mask and cache together, and all three leave memory. PopTemporary brings
  // them back and deletes the file.
  EXPECT_EQ(files(), 1);
  EXPECT_EQ(tone.GetOffImage(), nullptr);
  EXPECT_EQ(tone.GetMaskPattern(), nullptr);
  EXPECT_EQ(tone.GetPatternCache(), nullptr);
  tone.PopTemporary();
  EXPECT_EQ(files(), 0);
  ASSERT_NE(tone.GetOffImage(), nullptr);
  ASSERT_NE(tone.GetMaskPattern(), nullptr);
  ASSERT_NE(tone.GetPatternCache(), nullptr);
  EXPECT_EQ(Pixels(tone.GetOffImage()), image);
  EXPECT_EQ(Pixels(tone.GetMaskPattern()), mask);
  EXPECT_EQ(Pixels(tone.GetPatternCache()), cache);
}

// The result says whether the drawing changes. Switching the flag from 1 to 0 at the same dpi
// counts, and so does a new dpi once the flag is 0; repeating the same values does not.
TEST(ToneMaterial, LineRevisionChangesTheDrawingOnlyWhereItCounts) {
  QVTone tone;
  EXPECT_EQ(tone.SetLineRevisionData(1, 300), 0);  // the dpi is not used while revising
  EXPECT_EQ(tone.SetLineRevisionData(0, 300), 1);
  EXPECT_EQ(tone.SetLineRevisionData(0, 350), 1);
  EXPECT_EQ(tone.SetLineRevisionData(0, 350), 0);
}

}  // namespace qvtone_test
