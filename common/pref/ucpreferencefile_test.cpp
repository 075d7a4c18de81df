#include "common/pref/ucpreferencefile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/base/ucexception.h"
#include "common/fileop/testsupport/ucerrorof.h"
#include "common/color/uccolor.h"
#include "common/file/testsupport/uctestfolder.h"
#include "common/fileop/ucfileop.h"
#include "common/length/uclength.h"
#include "common/length/ucnumber.h"
#include "common/string/ucstring.h"

namespace {

using Bytes = std::vector<unsigned char>;

UCFilePath P(const std::string &s) { return UCFilePath(s.c_str()); }

// One record of label and value bytes, as the file holds it.
Bytes RecordBytes(const std::string &label, const Bytes &value) {
  Bytes r;
  r.reserve(4 + label.size() + value.size());
  r.push_back(static_cast<unsigned char>(label.size() >> 8));
  r.push_back(static_cast<unsigned char>(label.size()));
  for (char c : label) r.push_back(static_cast<unsigned char>(c));
  r.push_back(static_cast<unsigned char>(value.size() >> 8));
  r.push_back(static_cast<unsigned char>(value.size()));
  for (unsigned char c : value) r.push_back(c);
  return r;
}

TEST(UCPreferenceFile, EveryValueTypeRoundTrips) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  tagULRGBCOLOR16 colour;
  colour.alpha = 1;
  colour.red = 2;
  colour.green = 3;
  colour.blue = 65535;
  _ULNUMBER number{12, {'A', 'b', 0, 0}};
  {
    UCPreferenceFile out;
    ASSERT_EQ(out.OpenPreferenceFile(1, P(path)), 1);
    out.SetPreferenceFile("s", int16_t{-2});
    out.SetPreferenceFile("us", uint16_t{65000});
    out.SetPreferenceFile("i", int32_t{-70000});
    out.SetPreferenceFile("u", uint32_t{4000000000u});
    out.SetPreferenceFile("f", 0.5f);
    out.SetPreferenceFile("t", "line\r\nnext");
    out.SetPreferenceFile("empty", "");
    out.SetPreferenceFile("p", P("/a/b/"));
    out.SetPreferenceFile("blk", 3, "xyz");
    out.SetPreferenceFile("d", 12.345);
    out.SetPreferenceFile("dfmt", 12.345, "%.3f");
    out.SetPreferenceFile("c", colour);
    out.SetPreferenceFile("r", tagRECT{1, -2, 3, 4});
    out.SetPreferenceFile("n", number);
    out.SetPreferenceFile("len", UCLength(25.456, 2, 600.126));
    out.ClosePreferenceFile();
  }
  UCPreferenceFile in;
  ASSERT_EQ(in.OpenPreferenceFile(0, P(path)), 1);
  int16_t s = 0;
  uint16_t us = 0;
  int32_t i = 0;
  uint32_t u = 0;
  float f = 0;
  UCString t, empty("x"), d2;
  UCFilePath p;
  char blk[3];
  double d = 0;
  tagULRGBCOLOR16 c{};
  tagRECT r{};
  _ULNUMBER n{};
  UCLength len;
  EXPECT_TRUE(in.GetPreferenceFile("s", s) && s == -2);
  EXPECT_TRUE(in.GetPreferenceFile("us", us) && us == 65000);
  EXPECT_TRUE(in.GetPreferenceFile("i", i) && i == -70000);
  EXPECT_TRUE(in.GetPreferenceFile("u", u) && u == 4000000000u);
  EXPECT_TRUE(in.GetPreferenceFile("f", f) && f == 0.5f);
  EXPECT_TRUE(in.GetPreferenceFile("t", t));
  EXPECT_STREQ(t.GetStr(), "line\r\nnext");
  EXPECT_TRUE(in.GetPreferenceFile("empty", empty));
  EXPECT_STREQ(empty.GetStr(), "");
  EXPECT_TRUE(in.GetPreferenceFile("p", p));
  EXPECT_STREQ(static_cast<const char *>(p), "/a/b");
  EXPECT_TRUE(in.GetPreferenceFile("blk", 3, blk) && std::memcmp(blk, "xyz", 3) == 0);
  EXPECT_TRUE(in.GetPreferenceFile("d", d2));
  EXPECT_STREQ(d2.GetStr(), "12.3");
  EXPECT_TRUE(in.GetPreferenceFile("d", d) && d == 12.3);
  EXPECT_TRUE(in.GetPreferenceFile("dfmt", d2));
  EXPECT_STREQ(d2.GetStr(), "12.345");
  EXPECT_TRUE(in.GetPreferenceFile("c", c));
  EXPECT_EQ(std::memcmp(&c, &colour, sizeof c), 0);
  EXPECT_TRUE(in.GetPreferenceFile("r", r));
  EXPECT_EQ(r.top, -2);
  EXPECT_EQ(r.bottom, 4);
  EXPECT_TRUE(in.GetPreferenceFile("n", n));
  EXPECT_EQ(std::memcmp(&n, &number, sizeof n), 0);
  EXPECT_TRUE(in.GetPreferenceFile("len", len));
  EXPECT_EQ(len.GetData(), 25.46);  // two decimals are kept
  EXPECT_EQ(len.GetUnit(), 2);
  EXPECT_EQ(len.GetResolution(), 600.13);
  char small[5];
  EXPECT_TRUE(in.GetPreferenceFile("t", small, 5));
  EXPECT_STREQ(small, "line");
}

TEST(UCPreferenceFile, NaNAndInfinitiesReadAsNoSetting) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  const double bad[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
  {
    UCPreferenceFile out;
    ASSERT_EQ(out.OpenPreferenceFile(1, P(path)), 1);
    for (int k = 0; k < 3; ++k) {
      out.SetPreferenceFile(("d" + std::to_string(k)).c_str(), bad[k]);
      out.SetPreferenceFile(("f" + std::to_string(k)).c_str(), static_cast<float>(bad[k]));
    }
    out.SetPreferenceFile("len", UCLength(HUGE_VAL, 2, 600));
    out.ClosePreferenceFile();
  }
  UCPreferenceFile in;
  ASSERT_EQ(in.OpenPreferenceFile(0, P(path)), 1);
  for (int k = 0; k < 3; ++k) {
    double d = 3;
    float f = 3;
    EXPECT_EQ(in.GetPreferenceFile(("d" + std::to_string(k)).c_str(), d), 0) << k;
    EXPECT_EQ(in.GetPreferenceFile(("f" + std::to_string(k)).c_str(), f), 0) << k;
    EXPECT_EQ(d, 3);
    EXPECT_EQ(f, 3);
  }
  UCLength len(1, 0, 72);
  EXPECT_EQ(in.GetPreferenceFile("len", len), 0);
  EXPECT_EQ(len.GetData(), 1);
}

TEST(UCPreferenceFile, RecordsAreLabelSizeValue) {
  UCTestFolder dir;
  const std::string path = dir.Native("x.pff");
  UCPreferenceFile out;
  out.OpenPreferenceFile(1, P(path));
  out.SetPreferenceFile("abc", int32_t{5});
  out.SetPreferenceFile("t", "a\r\nb");
  out.ClosePreferenceFile();
  Bytes expected = RecordBytes("abc", {0, 0, 0, 5});
  const Bytes text = RecordBytes("t", {'a', '\r', 'b'});
  expected.insert(expected.end(), text.begin(), text.end());
  EXPECT_EQ(UCTestFolder::ReadBytes(path), expected);
}

TEST(UCPreferenceFile, SizesMustMatch) {
  UCTestFolder dir;
  const std::string path = dir.Native("x.pff");
  UCTestFolder::WriteBytes(path, RecordBytes("two", {0, 7}));
  const Bytes eight = RecordBytes("eight", {1, 2, 3, 4, 5, 6, 7, 8});
  Bytes all = UCTestFolder::ReadBytes(path);
  all.insert(all.end(), eight.begin(), eight.end());
  UCTestFolder::WriteBytes(path, all);
  UCPreferenceFile in;
  in.OpenPreferenceFile(0, P(path));
  int32_t i = 99;
  char block[4];
  int16_t s = 0;
  EXPECT_EQ(in.GetPreferenceFile("two", i), 0);
  EXPECT_EQ(i, 99);
  EXPECT_EQ(in.GetPreferenceFile("eight", 4, block), 0);
  EXPECT_EQ(in.GetPreferenceFile("two", s), 1);
  EXPECT_EQ(s, 7);
  EXPECT_EQ(in.GetPreferenceFile("missing", s), 0);
}

TEST(UCPreferenceFile, MergeKeepsNewRecordsFirstAndOldOnesInOrder) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  {
    UCPreferenceFile out;
    out.OpenPreferenceFile(1, P(path));
    for (int k = 0; k < 10; ++k) out.SetPreferenceFile(("k" + std::to_string(k)).c_str(), int32_t{k});
    out.ClosePreferenceFile();
  }
  const Bytes before = UCTestFolder::ReadBytes(path);
  {
    // Nothing set: the same records again.
    UCPreferenceFile out;
    out.OpenPreferenceFile(1, P(path));
    out.ClosePreferenceFile();
  }
  EXPECT_EQ(UCTestFolder::ReadBytes(path), before);
  {
    UCPreferenceFile out;
    out.OpenPreferenceFile(1, P(path));
    out.SetPreferenceFile("k7", int32_t{70});
    out.SetPreferenceFile("new", int32_t{1});
    out.SetPreferenceFile("k2", int32_t{20});
    out.ClosePreferenceFile();
  }
  Bytes expected;
  auto add = [&](const std::string &label, int32_t v) {
    const Bytes r = RecordBytes(label, {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                        static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)});
    expected.insert(expected.end(), r.begin(), r.end());
  };
  add("k7", 70);
  add("new", 1);
  add("k2", 20);
  for (int k : {0, 1, 3, 4, 5, 6, 8, 9}) add("k" + std::to_string(k), k);
  EXPECT_EQ(UCTestFolder::ReadBytes(path), expected);
  EXPECT_EQ(std::vector<std::string>{}, [&] {
    std::vector<std::string> left;
    for (const char *name : {"tmp", ".ucf"})
      if (std::system(("ls '" + dir.Path() + "' | grep -q '^" + name + "'").c_str()) == 0) left.push_back(name);
    return left;
  }());
}

TEST(UCPreferenceFile, ALabelWrittenTwiceReadsTheFirst) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  UCPreferenceFile out;
  out.OpenPreferenceFile(1, P(path));
  out.SetPreferenceFile("a", int32_t{1});
  out.SetPreferenceFile("a", int32_t{2});
  out.ClosePreferenceFile();
  EXPECT_EQ(UCTestFolder::ReadBytes(path).size(), 2 * 9u);
  UCPreferenceFile in;
  in.OpenPreferenceFile(0, P(path));
  int32_t v = 0;
  EXPECT_TRUE(in.GetPreferenceFile("a", v));
  EXPECT_EQ(v, 1);
}

TEST(UCPreferenceFile, ReadingFindsNothingWhereNothingCanBe) {
  UCTestFolder dir;
  int32_t v = 5;
  {
    UCPreferenceFile in;
    EXPECT_EQ(in.OpenPreferenceFile(0, P(dir.Native("missing.pff"))), 0);
    EXPECT_EQ(in.GetPreferenceFile("a", v), 0);
    in.ClosePreferenceFile();
  }
  EXPECT_FALSE(UCTestFolder::Exists(dir.Native("missing.pff")));
  {
    UCPreferenceFile out;  // closing with nothing set still makes the file
    out.OpenPreferenceFile(1, P(dir.Native("new.pff")));
    out.ClosePreferenceFile();
    EXPECT_TRUE(UCTestFolder::Exists(dir.Native("new.pff")));
  }
  UCTestFolder::WriteBytes(dir.Native("zero.pff"), {});
  UCPreferenceFile in;
  EXPECT_EQ(in.OpenPreferenceFile(0, P(dir.Native("zero.pff"))), 1);
  EXPECT_EQ(in.GetPreferenceFile("a", v), 0);
  UCTestFolder::WriteBytes(dir.Native("one.pff"), RecordBytes("a", {0, 0, 0, 1}));
  UCPreferenceFile writer;
  writer.OpenPreferenceFile(1, P(dir.Native("one.pff")));
  EXPECT_EQ(writer.GetPreferenceFile("a", v), 0);
  EXPECT_EQ(v, 5);
}

TEST(UCPreferenceFile, DamagedFilesRaiseOrFindNothing) {
  UCTestFolder dir;
  struct Case {
    Bytes bytes;
    int error;  // 0: not found
  };
  Bytes cut = RecordBytes("a", {0, 0, 0, 1});
  cut.resize(cut.size() - 2);
  const Case cases[] = {
      {cut, UC_ERR_PARAMETER},                                   // the value runs past the end
      {{0, 9, 'a'}, UC_ERR_PARAMETER},                           // the label does
      {{0, 1, 'b', 0xFF, 0xFC, 0, 1, 'a', 0, 0}, 0},             // a negative size ends the list
      {{0, 0, 0, 1, 'a', 0, 4, 0, 0, 0, 1}, 0},                  // an empty label ends it
  };
  for (const Case &c : cases) {
    UCTestFolder::WriteBytes(dir.Native("d.pff"), c.bytes);
    UCPreferenceFile in;
    in.OpenPreferenceFile(0, P(dir.Native("d.pff")));
    int32_t v = 0;
    EXPECT_EQ(ucErrorOf([&] { EXPECT_EQ(in.GetPreferenceFile("a", v), 0); }), c.error);
  }
}

TEST(UCPreferenceFile, OverlongValuesAreRefused) {
  UCTestFolder dir;
  UCPreferenceFile out;
  out.OpenPreferenceFile(1, P(dir.Native("x.pff")));
  std::vector<char> big(32768, 'x');
  EXPECT_EQ(ucErrorOf([&] { out.SetPreferenceFile("b", 32768, big.data()); }), UC_ERR_PARAMETER);
  big.push_back(0);
  EXPECT_EQ(ucErrorOf([&] { out.SetPreferenceFile("t", big.data()); }), UC_ERR_PARAMETER);
  const std::string longLabel(254, 'L');
  EXPECT_EQ(ucErrorOf([&] { out.SetPreferenceFile(longLabel.c_str(), tagRECT{}); }), UC_ERR_PARAMETER);
  EXPECT_EQ(ucErrorOf([&] { out.SetPreferenceFile("d", 1e300, "%f"); }), UC_ERR_PARAMETER);
  out.SetPreferenceFile("ok", int32_t{1});
  out.ClosePreferenceFile();
  EXPECT_EQ(UCTestFolder::ReadBytes(dir.Native("x.pff")), RecordBytes("ok", {0, 0, 0, 1}));
}

DWORD FailReplace(int operation, const char *) { return operation == UCFILEOP_REPLACE ? DWORD{ERROR_DISK_FULL} : DWORD{0}; }

TEST(UCPreferenceFile, AFailedReplaceLeavesTheOldFile) {
  UCTestFolder dir;
  const std::string path = dir.Native("pref.pff");
  UCTestFolder::WriteBytes(path, RecordBytes("a", {0, 0, 0, 1}));
  const Bytes before = UCTestFolder::ReadBytes(path);
  ucSetFileOperationFaultProcForTest(FailReplace);
  UCPreferenceFile out;
  out.OpenPreferenceFile(1, P(path));
  out.SetPreferenceFile("a", int32_t{2});
  EXPECT_EQ(ucErrorOf([&] { out.ClosePreferenceFile(); }), ERROR_DISK_FULL);
  ucSetFileOperationFaultProcForTest(nullptr);
  EXPECT_EQ(UCTestFolder::ReadBytes(path), before);
  EXPECT_EQ(std::system(("test $(ls -A '" + dir.Path() + "' | wc -l) -eq 1").c_str()), 0);
}

}  // namespace
