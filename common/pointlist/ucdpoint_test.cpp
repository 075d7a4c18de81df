/*
 * Checks the point list in memory and through its file. The fixture gives each test a scratch
 * folder with one file name, and helpers that read or write its raw bytes, so files can be
 * compared exactly or damaged before Open sees them. The last test needs no file and follows one
 * list through a chain of edits, where each expected value depends on the steps before it.
 */
#include "common/pointlist/ucdpoint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/archive/ucarchivemem.h"
#include "common/base/ucexception.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"

namespace fs = std::filesystem;

namespace {

class PointFileTest : public ::testing::Test {
 protected:
  std::string read() {
    std::ifstream f(root / "p.wdp", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  void write(const std::string &bytes) {
    std::ofstream f(root / "p.wdp", std::ios::binary);
    f << bytes;
  }
  // A point list file with n points (i, -i), the angle 7 and, when asked, the trailing section.
  void writeList(int32_t n, bool trailing, uint32_t type = UCDPoint::kFileType) {
    // Built with the archive directly and not with Save, so that a test can have files that Save
    // does not produce, such as one with twelve points or without the trailing section.
    UCArchiveMem ar(UCARCHIVE_STORE | UCARCHIVE_BIGENDIAN, 0);
    ar << type << n;
    for (int i = 0; i < n; ++i) ar << double(i) << double(-i);
    // The braces fix the type, and with it the four bytes that the reader expects.
    ar << int32_t{7};
    if (trailing) {
      ar.BeginSection();
      ar << int32_t{40} << uint32_t{0x123456};
      ar.EndSection();
    }
    write(std::string(reinterpret_cast<const char *>(ar.GetData()), ar.GetDataSize()));
  }

  // Declared before root and file because members are initialised in this order and both take
  // their path from it.
  UCTestFolder scratch;
  fs::path root{scratch.Path()};
  UCFilePath file{(root / "p.wdp").string().c_str()};
};

}  // namespace

TEST_F(PointFileTest, SavedListOpensTheSameAndHasTheFileLayout) {
  UCDPoint list;
  list.AddPoint(tagPOINTD{1.5, -0.01});
  list.SetAngle(30);
  list.SetOpacity(55);
  list.SetColor(0x00A0B0C0);
  list.Save(file, 0x51564C31);
  // In order: type, count 1, the doubles 1.5 and -0.01, angle 30 (1E), section length 8, opacity
  // 55 (37) and the colour. The length 40 is given because the text contains zero bytes. The
  // creator passed to Save is not among these bytes.
  const std::string expected("WDPF\0\0\0\1"
                             "\x3F\xF8\0\0\0\0\0\0"
                             "\xBF\x84\x7A\xE1\x47\xAE\x14\x7B"
                             "\0\0\0\x1E"
                             "\0\0\0\x08"
                             "\0\0\0\x37"
                             "\0\xA0\xB0\xC0",
                             40);
  EXPECT_EQ(read(), expected);

  UCDPoint back;
  // Set before opening, as the pixels are computed while the points are read: 1.5 * 10 gives 15,
  // and -0.1 truncates to 0.
  back.SetResolution(10.0);
  back.Open(file);
  ASSERT_EQ(back.GetCount(), 1);
  tagPOINTD real{};
  tagPOINT pixel{};
  back.GetPoint(real, 0);
  back.GetPoint(pixel, 0);
  EXPECT_EQ(real.x, 1.5);
  EXPECT_EQ(real.y, -0.01);
  EXPECT_EQ(pixel.x, 15);  // recomputed at the reader's resolution
  EXPECT_EQ(pixel.y, 0);
  EXPECT_EQ(back.GetAngle(), 30);
  EXPECT_EQ(back.GetOpacity(), 55);
  EXPECT_EQ(back.GetColor(), 0x00A0B0C0u);
}

TEST_F(PointFileTest, TwelveStoredPointsOpenAsTen) {
  writeList(12, true);
  UCDPoint list;
  list.Open(file);
  EXPECT_EQ(list.GetCount(), 10);
  tagPOINTD last{};
  list.GetPoint(last, 9);
  EXPECT_EQ(last.x, 9.0);
  // The dropped points were read past: the angle and the section follow them.
  EXPECT_EQ(list.GetAngle(), 7);
  EXPECT_EQ(list.GetOpacity(), 40);
  EXPECT_EQ(list.GetColor(), 0x123456u);
}

TEST_F(PointFileTest, MissingTrailingSectionGivesTheDefaults) {
  writeList(2, false);
  UCDPoint list;
  // Values other than the defaults, to show that Open resets them when the section is absent
  // instead of keeping the old ones.
  list.SetOpacity(3);
  list.SetColor(4);
  list.Open(file);
  EXPECT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAngle(), 7);
  EXPECT_EQ(list.GetOpacity(), 100);
  EXPECT_EQ(list.GetColor(), 0x969696u);
}

TEST_F(PointFileTest, DamagedFilesRaiseAndLeaveTheListAlone) {
  // A code of 0 accepts whatever error is raised. Keeping 20 bytes leaves 12 after the count, too
  // few for three points. Keeping 24 leaves exactly the one point, so the count passes and it is
  // reading the angle that fails.
  struct Case {
    const char *what;
    int32_t n;
    uint32_t type;
    size_t cut;  // bytes kept, 0 for all
    int code;
  } cases[] = {
      {"wrong type", 1, 0x57445047, 0, UC_ERR_FILE_FORMAT},
      {"negative count", -1, UCDPoint::kFileType, 0, UC_ERR_FILE_FORMAT},
      {"count beyond the data", 0x7FFFFFFF, UCDPoint::kFileType, 0, UC_ERR_FILE_FORMAT},
      {"cut in a point", 3, UCDPoint::kFileType, 20, 0},
      {"cut before the angle", 1, UCDPoint::kFileType, 24, 0},
  };
  for (const Case &c : cases) {
    // The impossible counts cannot be written with matching points, so a file with none is written
    // and bytes 4 to 7, the count, are replaced.
    writeList(c.n < 0 || c.n > 100 ? 0 : c.n, true, c.type);
    std::string bytes = read();
    if (c.n < 0 || c.n > 100) bytes.replace(4, 4, c.n < 0 ? std::string("\xFF\xFF\xFF\xFF", 4) : "\x7F\xFF\xFF\xFF");
    if (c.cut) bytes.resize(c.cut);
    write(bytes);
    UCDPoint list;
    // A recognisable state of one point and angle 9, which must still be there after the failed
    // Open.
    list.AddPoint(tagPOINTD{2, 3});
    list.SetAngle(9);
    try {
      list.Open(file);
      ADD_FAILURE() << c.what << " opened";
    } catch (const UCException &e) {
      if (c.code) {
        EXPECT_EQ(e.GetErrorCode(), c.code) << c.what;
      }
    }
    EXPECT_EQ(list.GetCount(), 1) << c.what;
    EXPECT_EQ(list.GetAngle(), 9) << c.what;
  }
}

TEST(UCDPoint, ListOperations) {
  UCDPoint list;
  EXPECT_EQ(list.GetAngle(), 5);
  EXPECT_EQ(list.GetOpacity(), 100);
  EXPECT_EQ(list.GetColor(), 0x969696u);
  tagPOINT truncated{};
  // At the default resolution of 90 this gives 135 and -0.9, which truncates to 0. The slot is set
  // but not in use, so the count stays 0.
  list.SetPoint(tagPOINTD{1.5, -0.01}, 0);
  list.GetPoint(truncated, 0);
  EXPECT_EQ(truncated.x, 135);
  EXPECT_EQ(truncated.y, 0);
  EXPECT_EQ(list.GetCount(), 0);
  for (int i = 0; i < 3; ++i) list.AddPoint(tagPOINTD{double(i), 0.5});
  // An index outside the points in use is ignored.
  list.RemovePoint(5);
  EXPECT_EQ(list.GetCount(), 3);
  list.RemovePoint(0);
  ASSERT_EQ(list.GetCount(), 2);
  tagPOINTD p{};
  tagPOINT q{};
  list.GetPoint(p, 0);
  list.GetPoint(q, 0);
  EXPECT_EQ(p.x, 1.0);
  EXPECT_EQ(q.x, 90);
  EXPECT_EQ(q.y, 45);

  // Moving the real points moves the pixels; moving the pixels leaves the real points.
  list.Offset(tagPOINTD{1.0, 0.0}, -1);
  // The second point now has x = 3, and 3 * 90 is 270.
  list.GetPoint(q, 1);
  EXPECT_EQ(q.x, 270);
  // The first pixel goes from 180 to 185 while its real x stays 2.
  list.Offset(tagPOINT{5, 5}, 0);
  list.GetPoint(q, 0);
  list.GetPoint(p, 0);
  EXPECT_EQ(q.x, 185);
  EXPECT_EQ(p.x, 2.0);
  list.Offset(tagPOINT{5, 5}, 7);
  list.GetPoint(q, 0);
  EXPECT_EQ(q.x, 185);

  // Two points are in use, so eight of the twenty fit and the others are dropped.
  for (int i = 0; i < 20; ++i) list.AddPoint(tagPOINT{i, i});
  EXPECT_EQ(list.GetCount(), 10);
  UCDPoint copy(list);
  list.RemovePoint(-1);
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_EQ(copy.GetCount(), 10);

  // Coordinates far outside the pixel range stop at its ends instead of overflowing.
  UCDPoint far;
  far.AddPoint(tagPOINTD{1e300, -1e300});
  far.GetPoint(q, 0);
  EXPECT_EQ(q.x, INT32_MAX);
  EXPECT_EQ(q.y, INT32_MIN);
}
