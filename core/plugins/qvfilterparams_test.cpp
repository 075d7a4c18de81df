/*
 * Checks that the focus-line and speed-line parameter records survive both of their storage forms,
 * archive sections and preference files, and that values out of range are refused or held at a
 * limit. Two helpers build sections by hand in their shorter and longer forms, so reading is
 * tested apart from writing; the round-trip tests then run Serialize both ways. A marker integer
 * after each hand-built section shows whether the reader ended exactly at the section's end. The
 * preference tests share one temporary path per process, which a small fixture writes, reads and
 * removes.
 */
#include "core/plugins/qvfilterparams.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/archive/ucarchivemem.h"
#include "common/pref/ucpreferencefile.h"
#include "common/string/ucstring.h"
#include "core/documents/testsupport/qvarchivetest.h"

namespace qvfilterparams_test {
namespace {

namespace fs = std::filesystem;

// A focus-line section written item by item up to `last` (1 to 8), followed by a marker.
QVBytes FocusSection(int last, double lag = 7) {
  // Each condition below adds one group on top of the earlier ones, so `last` 6 gives the base
  // items plus groups 4, 5 and 6. The base items have no condition, which makes 1, 2 and 3 the
  // same section.
  auto ar = qvStoringArchive();
  ar->BeginSection();
  *ar << 21.0 << 0.3 << 1.5 << 4.0 << 3.0 << 0.75;
  for (int v : {40, 60, 1, 0, 1, 0, 0, 1, 0, 2}) *ar << int32_t(v);
  *ar << int32_t(-5) << int32_t(6) << uint32_t(999);
  // Two of these replace what the base gave: the width factor goes from 0.75 to 2, and Curve from
  // 0 to 12.
  if (last >= 4) *ar << 1.0 << 2.0 << 3.0 << 0.5 << 0.25 << 12.0 << int32_t(1);
  if (last >= 5) {
    *ar << int32_t(512);
    ar->BeginSection();
    // Entry 3 is far above the limit and the others hold `lag`, so a correct read gives 2000 at
    // index 3 and 7 at index 9.
    for (int i = 0; i < 512; ++i) *ar << (i == 3 ? 5000.0 : lag);
    ar->EndSection();
  }
  if (last >= 6) *ar << int32_t(1);
  // The first length equals the base's 21 mm but is given as 2.1 in unit 1, centimetres, so the
  // test can tell that the entered unit is kept.
  if (last >= 7) *ar << UCLength(2.1, 1) << UCLength(0.3, 2) << UCLength(1.5, 2) << UCLength(0.4, 1) << int32_t(1);
  if (last >= 8) *ar << int32_t(0) << UCLength(3, 2) << int32_t(1) << UCLength(4, 2);
  ar->EndSection();
  *ar << int32_t(0x5A5A5A5A);
  return qvStoredBytes(*ar);
}

TEST(QVFilterCLData, OlderSectionsReadTheirItemsOnly) {
  // With `last` 3 there is no table in the section, and both checked lag entries must equal the
  // distance of 4 mm that was just read.
  const struct {
    int last;
    double curve, disturbWidth, lag3, lag9, lengthCm;
    int overSampling, clear, intervalAngle, adjust;
  } cases[] = {
      {3, 0, 0.75, 4, 4, 0, 0, 0, 1, 0},     {5, 12, 2, 2000, 7, 0, 0, 0, 1, 0},
      {6, 12, 2, 2000, 7, 0, 1, 0, 1, 0},    {7, 12, 2, 2000, 7, 2.1, 1, 1, 1, 0},
      {8, 12, 2, 2000, 7, 2.1, 1, 1, 0, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.last);
    auto in = qvLoadingArchive(FocusSection(c.last));
    QVFilterCLData d;
    // The section carries no name; putting one in first proves that reading empties the field.
    std::strcpy(d.Name, "kept?");
    d.Serialize(*in);
    int32_t marker = 0;
    *in >> marker;
    EXPECT_EQ(marker, 0x5A5A5A5A) << "read past the section";
    EXPECT_EQ(d.Name[0], 0);
    EXPECT_EQ(d.Curve, c.curve);
    EXPECT_EQ(d.DisturbWidth, c.disturbWidth);
    EXPECT_EQ(d.LineLagTable[3], c.lag3);
    EXPECT_EQ(d.LineLagTable[9], c.lag9);
    EXPECT_EQ(d.OverSampling, c.overSampling);
    EXPECT_EQ(d.ClearLayer, c.clear);
    EXPECT_EQ(d.UseIntervalAngle, c.intervalAngle);
    EXPECT_EQ(d.UseAdjustCurve, c.adjust);
    EXPECT_EQ(d.Center, UCPoint(-5, 6));
    EXPECT_EQ(d.RandomBase, 999u);
    // Zero marks the sections without group 7, where the length comes from the base as a plain
    // number of millimetres.
    if (c.lengthCm) {
      EXPECT_EQ(d.LineLength.GetUnit(), 1);
      EXPECT_DOUBLE_EQ(d.LineLength.GetAs(1), c.lengthCm);
    } else {
      EXPECT_EQ(d.LineLength.GetUnit(), 2);
      EXPECT_DOUBLE_EQ(d.LineLength.GetAs(2), 21.0);
      EXPECT_DOUBLE_EQ(d.Distance.GetAs(2), 4.0);
    }
  }
}

TEST(QVFilterCLData, RoundTripsItsSection) {
  QVFilterCLData d;
  d.Curve = -30;
  d.LineLagTable[100] = 33;
  d.Center = UCPoint(7, -8);
  // Zero here makes Serialize store the lag table, without which the changed entry 100 would not
  // come back.
  d.UseDDistance = 0;
  d.InLineRate = 77;
  d.AdjustCurve = UCLength(3, 3);
  std::strcpy(d.Name, "not stored");
  auto out = qvStoringArchive();
  d.Serialize(*out);
  QVFilterCLData back;
  back.Serialize(*qvLoadingArchive(qvStoredBytes(*out)));
  // The name is left out of the section, so it has to be cleared here before the two records can
  // compare equal.
  std::memset(d.Name, 0, sizeof d.Name);
  EXPECT_TRUE(back == d);
  // With a uniform distance the table is not stored.
  d.UseDDistance = 1;
  auto uniform = qvStoringArchive();
  d.Serialize(*uniform);
  // The 512 entries of 8 bytes make 4096 bytes, and the strict comparison asks for a saving larger
  // than the bare entries.
  EXPECT_LT(qvStoredBytes(*uniform).size(), qvStoredBytes(*out).size() - 4096);
}

// The intervals that set how many lines there are are read only within the dialog's ranges.
TEST(QVFilterCLData, IntervalsBeyondTheDialogsRangesAreRefused) {
  // Each refused row has one bad value beside a good one: an angle that is almost zero, just under
  // 0.5, over 50 or not a number, then a step that is too small or too large. The last two rows
  // sit on the limits themselves, which still read. The step is checked even though the record is
  // set to use the angle by default.
  const struct {
    double angle, stepMM;
    bool reads;
  } cases[] = {
      {2e-317, 10, false},  {0.49, 10, false}, {50.5, 10, false}, {std::nan(""), 10, false},
      {2.5, 0.01, false},   {2.5, 51, false},  {0.5, 0.1, true},  {50, 50, true},
  };
  for (const auto &c : cases) {
    QVFilterCLData d;
    d.Interval = c.angle;
    d.IntervalDist = UCLength(c.stepMM, 2);
    auto out = qvStoringArchive();
    d.Serialize(*out);
    QVFilterCLData back;
    // Only the reading is wrapped: writing accepts the bad values, and the refusal has to come
    // from Serialize on the loading side.
    const int error = qvErrorOf([&] { back.Serialize(*qvLoadingArchive(qvStoredBytes(*out))); });
    EXPECT_EQ(error == 0, c.reads) << c.angle << " degrees, " << c.stepMM << " mm";
  }
}

QVBytes SpeedSection(int last) {
  auto ar = qvStoringArchive();
  ar->BeginSection();
  *ar << int32_t(12) << 31.0 << 0.5 << 0.4 << 0.0 << 10.0 << 0.0 << 2.5 << 0.0 << 3.0 << 45.0 << 0.0;
  for (int v : {50, 50, 0, 0, 0, 0, 0, 1, 1, 1, 0}) *ar << int32_t(v);
  *ar << int32_t(1) << int32_t(2) << uint32_t(5);
  // The stored table has 600 entries, 88 more than the record holds. The reader must keep the
  // first 512, so that entry 511 is 511.0, and skip the rest of the nested section to find the
  // oversampling value 0 behind it.
  if (last >= 3) {
    *ar << int32_t(1) << int32_t(600);
    ar->BeginSection();
    for (int i = 0; i < 600; ++i) *ar << double(i);
    ar->EndSection();
    *ar << int32_t(0);
  }
  ar->EndSection();
  *ar << int32_t(0x5A5A5A5A);
  return qvStoredBytes(*ar);
}

TEST(QVFilterSLData, OlderSectionsReadTheirItemsOnly) {
  const struct {
    int last;
    int arrange, overSampling;
    double lag511;
  } cases[] = {{2, 0, 1, 0.0}, {3, 1, 0, 511.0}};  // older: the table keeps the line lag held before reading
  for (const auto &c : cases) {
    SCOPED_TRACE(c.last);
    auto in = qvLoadingArchive(SpeedSection(c.last));
    QVFilterSLData d;
    d.Serialize(*in);
    int32_t marker = 0;
    *in >> marker;
    EXPECT_EQ(marker, 0x5A5A5A5A);
    EXPECT_EQ(d.LineCount, 12);
    EXPECT_EQ(d.UseDLag, 1);
    EXPECT_EQ(d.ArrangeType, c.arrange);
    EXPECT_EQ(d.OverSampling, c.overSampling);
    EXPECT_EQ(d.LineLagTable[511], c.lag511);
    EXPECT_DOUBLE_EQ(d.LineLength.GetAs(2), 31.0);
    EXPECT_EQ(d.UseAdjustCurve, 0);
  }
  QVFilterSLData d;
  // A negative lag must come back as it was, with no limit at zero.
  d.LineLagTable[0] = -9;
  d.ArrangeType = 2;
  auto out = qvStoringArchive();
  d.Serialize(*out);
  QVFilterSLData back;
  back.Serialize(*qvLoadingArchive(qvStoredBytes(*out)));
  EXPECT_TRUE(back == d);
}

// ---- preference files

struct PrefFile {
  // The process id keeps test runs that go on side by side from using the same file.
  fs::path path = fs::temp_directory_path() / ("qvfilterparams_" + std::to_string(::getpid()) + ".pff");
  ~PrefFile() { fs::remove(path); }
  template <class Data>
  void Write(const Data &d) {
    UCPreferenceFile file;
    // The first argument is 1 to write and 0 to read. A failed ASSERT leaves only this helper, and
    // the calling test goes on.
    ASSERT_TRUE(file.OpenPreferenceFile(1, UCFilePath(path.c_str())));
    d.RegSetValueA(file, 0);
    file.ClosePreferenceFile();
  }
  template <class Data>
  void Read(Data &d) {
    UCPreferenceFile file;
    ASSERT_TRUE(file.OpenPreferenceFile(0, UCFilePath(path.c_str())));
    d.RegQueryValueA(file, 0);
  }
  std::string Bytes() const {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

// Each key's record follows the one before it in the file.
void ExpectKeysInOrder(const std::string &bytes, std::initializer_list<const char *> keys) {
  // The search resumes behind the last match, which also catches a missing short key: without its
  // own "Curve" record the search would stop inside "DisturbCurve", and the next search, for
  // "DisturbCurve" itself, would then fail.
  size_t at = 0;
  for (const char *key : keys) {
    const size_t found = bytes.find(key, at);
    ASSERT_NE(found, std::string::npos) << key << " after " << at;
    at = found + std::strlen(key);
  }
}

TEST(QVFilterCLData, PreferenceKeysRoundTripInOrder) {
  PrefFile f;
  QVFilterCLData d;
  d.Curve = 44;
  d.LineLagTable[511] = 12;
  d.Center = UCPoint(-3, 4);
  d.Color = 3;  // not in preference files
  // 255 letters are the longest name the 256-byte field can hold with its ending zero.
  std::memset(d.Name, 'n', 255);
  f.Write(d);
  ExpectKeysInOrder(f.Bytes(), {"LineLength", "DisturbLength", "LineWidth", "DisturbWidth", "Curve", "DisturbCurve",
                                "Gap", "DisturbGap", "Distance", "UseIntervalAngle", "Interval", "IntervalDist",
                                "DisturbInterval", "InLineRate", "OutLineRate", "UseDLength", "UseDWidth",
                                "UseDInterval", "UseDCurve", "UseDGap", "UseDDistance", "UseAdjustCurve",
                                "AdjustCurve", "UseInLine", "UseOutLine", "CenterX", "CenterY", "RandomBase",
                                "OverSampling", "ClearLayer", "LineLagTable", "Name"});
  QVFilterCLData back;
  f.Read(back);
  EXPECT_EQ(back.Color, 0);
  // The colour came back as the default, so it is set by hand to let the whole records be
  // compared.
  back.Color = 3;
  EXPECT_TRUE(back == d);
}

TEST(QVFilterCLData, PreferenceLagEntriesAreHeldInRange) {
  PrefFile f;
  QVFilterCLData d;
  d.LineLagTable[0] = 5000;
  d.LineLagTable[1] = -5000;
  f.Write(d);
  QVFilterCLData back;
  f.Read(back);
  EXPECT_EQ(back.LineLagTable[0], 2000);
  EXPECT_EQ(back.LineLagTable[1], -2000);
  // So are the intervals, which set how many lines there are.
  d.Interval = 2e-317;
  d.IntervalDist = UCLength(0.001, 2);
  f.Write(d);
  f.Read(back);
  EXPECT_EQ(back.Interval, QVFilterCLRanges::Interval.minimum);
  EXPECT_DOUBLE_EQ(back.IntervalDist.GetAs(2), QVFilterCLRanges::IntervalDist().GetMMRange().minimum);
  // The speed-line record is written to the same path and uses the same "LineLagTable" key, but
  // its reader applies no limit.
  QVFilterSLData speed;
  speed.LineLagTable[0] = 5000;
  f.Write(speed);
  QVFilterSLData speedBack;
  f.Read(speedBack);
  EXPECT_EQ(speedBack.LineLagTable[0], 5000) << "speed-line entries are taken as read";
}

TEST(QVFilterSLData, PreferenceKeysRoundTripInOrderAndTheNameIsCut) {
  PrefFile f;
  {
    UCPreferenceFile file;
    ASSERT_TRUE(file.OpenPreferenceFile(1, UCFilePath(f.path.c_str())));
    // The name is stored ahead of the line count, the reverse of what RegSetValueA writes, so this
    // also shows that values are found by key and not by position.
    file.SetPreferenceFile("Name", std::string(300, 'x').c_str());
    file.SetPreferenceFile("LineCount", int32_t(44));
    file.ClosePreferenceFile();
  }
  QVFilterSLData d;
  f.Read(d);
  EXPECT_EQ(std::strlen(d.Name), 255u);
  EXPECT_EQ(d.LineCount, 44);
  EXPECT_EQ(d.Angle, 0) << "a missing key leaves the field";
  // Unlike the focus-line record, this one does keep its colour in preference files, so no repair
  // is needed before the comparison.
  d.Color = 2;
  d.UseDLag = 1;
  f.Write(d);
  ExpectKeysInOrder(f.Bytes(), {"LineCount", "LineLength", "DisturbLength", "LineWidth", "DisturbWidth", "Curve",
                                "DisturbCurve", "CenterLength", "DisturbCenterLength", "LineLag", "ArrangeType",
                                "Angle", "DisturbAngle", "InLineRate", "OutLineRate", "UseDLength", "UseDWidth",
                                "UseDAngle", "UseDCurve", "UseDCenterLine", "UseDLag", "UseAdjustCurve", "UseInLine",
                                "UseOutLine", "Color", "CenterX", "CenterY", "RandomBase", "OverSampling",
                                "ClearLayer", "LineLagTable", "Name"});
  QVFilterSLData back;
  f.Read(back);
  EXPECT_TRUE(back == d);
}

TEST(QVFilterCLData, DefaultsAndCopies) {
  QVFilterCLData d;
  EXPECT_EQ(d.Interval, 2.5);
  EXPECT_EQ(d.RandomBase, 257u);
  EXPECT_EQ(d.UseIntervalAngle, 1);
  EXPECT_EQ(d.LineLagTable[300], d.Distance.GetAs(2));
  std::strcpy(d.Name, "mine");
  QVFilterCLData other;
  other.Curve = 9;
  std::strcpy(other.Name, "theirs");
  // With 0 as the second argument the values are copied but the target keeps its own name; with 1
  // the name comes along.
  d.Copy(other, 0);
  EXPECT_EQ(d.Curve, 9);
  EXPECT_STREQ(d.Name, "mine");
  d.Copy(other, 1);
  EXPECT_STREQ(d.Name, "theirs");
  UCPoint p;
  d.Center = UCPoint(10, 20);
  // 25.4 mm is one inch, 100 pixels at a resolution of 100. Entry 128 of 512 is a quarter turn,
  // which here points along positive y, so the centre (10, 20) gives (10, 120).
  d.SetLagTable(25.4);
  d.TransformLineLag(p, 128, 100);
  EXPECT_EQ(p, UCPoint(10, 120));
}

}  // namespace
}  // namespace qvfilterparams_test
