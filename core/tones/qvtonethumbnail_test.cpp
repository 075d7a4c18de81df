/*
 * Checks a tone's thumbnail pictures and its gradation lookup with GoogleTest. The thumbnail tests
 * turn bitmap handles into plain byte rows with BitmapRows, then read pixels through At and count
 * dark ones with Ink, so they depend on 24-bit rows padded to 4 bytes and held bottom row first.
 * The gradation test builds a QVToneWorkData table itself and compares GetPointDensity with
 * entries of that table, inside and outside the lock the lookup needs.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/bitmap/ucbitmap.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/thread/ucabort.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtoneworkdata.h"

namespace qvtonethumbnail_test {

// The rows of a 24-bit bitmap, bottom row first as a packed bitmap holds them.
std::vector<unsigned char> BitmapRows(HBITMAP handle) {
  UCBitmap bitmap;
  bitmap.Attach(handle, 1);
  bitmap.Lock();
  // A row of 24-bit pixels is rounded up to whole 32-bit words: width 30 needs 90 bytes and gets
  // 92. Only these bytes are copied, so a wider stride in the bitmap does not change the size of
  // the result.
  const int rowBytes = (bitmap.GetWidth() * 24 + 31) / 32 * 4;
  std::vector<unsigned char> out;
  for (int i = 0; i < bitmap.GetHeight(); ++i) {
    // i counts from the bottom of the picture, so a top-down bitmap is read from its last row
    // backwards and both kinds end up in one layout.
    const int row = bitmap.IsTopDown() ? bitmap.GetHeight() - 1 - i : i;
    const BYTE *p = bitmap.GetBaseAddress() + size_t(row) * size_t(bitmap.GetRowBytes());
    out.insert(out.end(), p, p + rowBytes);
  }
  bitmap.Unlock();
  return out;
}

// Pixel (x, y), top row 0, of such rows: its blue byte.
int At(const std::vector<unsigned char> &rows, int width, int height, int x, int y) {
  const int rowBytes = (width * 24 + 31) / 32 * 4;
  return rows[size_t(height - 1 - y) * size_t(rowBytes) + size_t(x) * 3];
}

// Counts dark pixels, blue below 128, inside a one-pixel margin. The margin leaves out the black
// frame, which would add ink at any density; a 30 x 30 picture has 28 x 28 = 784 counted pixels.
int Ink(const std::vector<unsigned char> &rows, int width, int height) {
  int n = 0;
  for (int y = 1; y < height - 1; ++y)
    for (int x = 1; x < width - 1; ++x) n += At(rows, width, height, x, y) < 128;
  return n;
}

TEST(ToneThumbnail, StoredSizesComeFromTheFileOthersAreDrawn) {
  const UCTestFolder folder;
  const std::string path = folder.Path() + "/thirty.tne";
  QVTone made;
  made.SetDensity(30);
  UCFilePath file(path.c_str());
  made.OnSaveDocument(&file);
  QVTone tone;
  tone.OnOpenDocument(file);
  tone.SetDocumentFilePath(file);
  UCHandle stored;
  ASSERT_TRUE(tone.ReadThumbnail(stored));
  ASSERT_EQ(stored.GetMemSize(), 40u + 30 * 92);
  // Drawn now the tone would be darker than its stored picture.
  tone.SetDensity(90);
  // Size 0 and the stored size 30 must both give back the picture from the file, although the
  // density in memory is now 90.
  for (int side : {0, 30}) {
    SCOPED_TRACE(side);
    const std::vector<unsigned char> rows = BitmapRows(tone.CreateThumbnailBitmap(side, side, nullptr));
    ASSERT_EQ(rows.size(), 30u * 92);
    const unsigned char *dib = static_cast<const unsigned char *>(stored) + 40;
    // The edge pixels are expected to be black whatever the file holds, so only 1..28 are
    // compared. Row y from the top is row 29 - y in the stored picture.
    for (int y = 1; y < 29; ++y)
      for (int x = 1; x < 29; ++x) ASSERT_EQ(At(rows, 30, 30, x, y), dib[(29 - y) * 92 + x * 3]) << x << "," << y;
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(At(rows, 30, 30, i, 0), 0);
      EXPECT_EQ(At(rows, 30, 30, 0, i), 0);
      EXPECT_EQ(At(rows, 30, 30, 29, i), 0);
    }
  }
  // Height 40 does not match the stored picture, so this one is drawn at density 90 and needs more
  // than 798 dark pixels out of 1064.
  const std::vector<unsigned char> drawn = BitmapRows(tone.CreateThumbnailBitmap(30, 40, nullptr));
  ASSERT_EQ(drawn.size(), 40u * 92);
  EXPECT_GT(Ink(drawn, 30, 40), 28 * 38 * 3 / 4);
  const std::vector<unsigned char> old = BitmapRows(tone.CreateThumbnailBitmap(30, 30, nullptr));
  EXPECT_LT(Ink(old, 30, 30), 28 * 28 / 2);
}

// A halftone's picture shows its dots: black cores and white gaps, not one grey.
TEST(ToneThumbnail, AHalftonesPictureShowsItsDots) {
  for (const int32_t screening : {1, 2}) {  // round, square
    SCOPED_TRACE(screening);
    QVTone tone;
    tone.SetLine(20.0);
    tone.SetDensity(30);
    tone.SetScreeningType(screening);
    const std::vector<unsigned char> rows = BitmapRows(tone.CreateThumbnailBitmap(60, 60, nullptr));
    ASSERT_EQ(rows.size(), 60u * 180);
    int black = 0, white = 0;
    for (int y = 1; y < 59; ++y)
      for (int x = 1; x < 59; ++x) {
        const int v = At(rows, 60, 60, x, y);
        black += v < 64;
        white += v > 192;
      }
    // Of the 3364 inner pixels more than 336 must be nearly black and more than 1121 nearly white;
    // an even grey of 128 would count as neither.
    EXPECT_GT(black, 58 * 58 / 10);
    EXPECT_GT(white, 58 * 58 / 3);
  }
}

class Stop : public IUCAbort {
 public:
  int IsAbort() override { return 1; }
};

TEST(ToneThumbnail, GrayTonesAndStoppedRendersAnswerNothing) {
  QVTone gray;
  gray.SetToneType(QVTone::TONE_GRAY);
  UCHandle dib;
  EXPECT_EQ(gray.CreateThumbnail(dib, 0, 0, nullptr), 0);
  EXPECT_EQ(dib.GetMemSize(), 40u + 30 * 92) << "the image as created, 30 x 30";
  QVTone halftone;
  Stop stop;
  EXPECT_EQ(halftone.CreateThumbnailBitmap(20, 20, &stop), nullptr);
  EXPECT_EQ(gray.CreateThumbnailBitmap(20, 20, nullptr), nullptr);
}

TEST(ToneThumbnail, PointDensityFollowsTheGradationTable) {
  QVTone tone;
  tone.SetToneType(QVTone::TONE_GRADATION);
  tone.SetGradationType(1);
  tone.SetRepeatSize(1.0);
  const tagPOINT points[2] = {{0, 0}, {255, 255}};
  tone.SetCtrlPoint(points, 2);
  // 1 cm at 600 dpi gives about 236 entries, and the offset puts table[0] at x = 10. Type 3 holds
  // the end entries beyond the table; type 1 wraps, so x = 7 reads table[n - 3].
  for (int repeat : {3, 1}) {
    SCOPED_TRACE(repeat);
    tone.SetRepeatType(repeat);
    QVToneWorkData work;
    work.MakeGradationTable(tone, 100, 600);
    const int n = work.GetGradationLength();
    ASSERT_GT(n, 10);
    const std::vector<int32_t> &table = work.GetGradationTable();
    tone.GetPointDensityLock(work);
    const UCPoint angle(0, 0);
    const UCPointD offset(10, 0);
    if (repeat == 3) {
      for (int x : {-500, 0, 10}) EXPECT_EQ(tone.GetPointDensity(x, 0, angle, offset, work), table[0]) << x;
      for (int x : {n + 9, n + 500}) EXPECT_EQ(tone.GetPointDensity(x, 0, angle, offset, work), table[size_t(n - 1)]) << x;
    } else {
      EXPECT_EQ(tone.GetPointDensity(10 + n + 5, 0, angle, offset, work), table[5]);
      EXPECT_EQ(tone.GetPointDensity(10 - 3, 7, angle, offset, work), table[size_t(n - 3)]);
    }
    EXPECT_EQ(tone.GetPointDensity(15, 0, angle, offset, work), table[5]);
    tone.GetPointDensityUnlock();
    EXPECT_EQ(tone.GetPointDensity(15, 0, angle, offset, work), 0) << "outside the lock";
  }
  // A circular gradation measures the distance, flattened horizontally.
  tone.SetGradationType(2);
  tone.SetRepeatType(3);
  tone.SetCircleFlatness(50.0);
  QVToneWorkData work;
  work.MakeGradationTable(tone, 100, 600);
  tone.GetPointDensityLock(work);
  const std::vector<int32_t> &table = work.GetGradationTable();
  // Flatness 50 halves the horizontal distance: 8 pixels across read table[4], while 8 pixels down
  // still read table[8].
  EXPECT_EQ(tone.GetPointDensity(8, 0, UCPoint(0, 0), UCPointD(0, 0), work), table[4]);
  EXPECT_EQ(tone.GetPointDensity(0, 8, UCPoint(0, 0), UCPointD(0, 0), work), table[8]);
  tone.SetGradationType(3);
  EXPECT_EQ(tone.GetPointDensity(0, 8, UCPoint(0, 0), UCPointD(0, 0), work), 0);
  tone.GetPointDensityUnlock();
}

}  // namespace qvtonethumbnail_test
