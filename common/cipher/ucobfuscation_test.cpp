#include "common/cipher/ucobfuscation.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <vector>

#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"

namespace {

std::vector<int> allTables() {
  std::vector<int> t;
  for (int n = 1; n <= 14; ++n) t.push_back(n);
  t.push_back(UCObfuscation::kProjectTableFirst);
  t.push_back(UCObfuscation::kProjectTableLast);
  return t;
}

UCObfuscation withTable(int n) {
  UCObfuscation o;
  if (n >= UCObfuscation::kProjectTableFirst)
    o.SetObfuscationProjectTableNo(n);
  else
    o.SetObfuscationTableNo(n);
  return o;
}

std::vector<unsigned char> pattern(int n) {
  std::vector<unsigned char> v(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = static_cast<unsigned char>(i * 7 + 3);
  return v;
}

}  // namespace

TEST(UCObfuscation, EveryByteValueRoundTripsThroughEveryTable) {
  std::vector<unsigned char> all(256), enc(256), dec(256);
  for (int i = 0; i < 256; ++i) all[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
  for (int n : allTables()) {
    UCObfuscation o = withTable(n);
    ASSERT_EQ(o.GetObfuscationTableNo(), n);
    if (n == 7) {
      EXPECT_EQ(o.GetObfuscationTableSize(), 0);
      continue;
    }
    EXPECT_EQ(o.GetObfuscationTableSize(), 1);
    EXPECT_EQ(o.EncodeProjectObfuscationMemory(all.data(), enc.data(), 256), 1);
    EXPECT_EQ(o.DecodeProjectObfuscationMemory(enc.data(), dec.data(), 256), 1);
    EXPECT_EQ(dec, all) << "table " << n;
    // A permutation of the bits: every value is hit once, and some value actually moves.
    std::vector<int> seen(256, 0);
    bool moved = false;
    for (int i = 6; i < 256; ++i) {
      ++seen[enc[static_cast<size_t>(i)]];
      moved |= enc[static_cast<size_t>(i)] != i;
      EXPECT_EQ(o.DecodeObfuscationDataByte(enc[static_cast<size_t>(i)]), i);
    }
    EXPECT_TRUE(moved) << "table " << n;
    for (int i = 6; i < 256; ++i) EXPECT_LE(seen[static_cast<size_t>(i)], 1);
  }
}

// Scrambled files outlive the program: the tables must never change. Each text is the scrambled form
// of the bytes 0x01, 0x02, ... 0x80.
TEST(UCObfuscation, TablesAreFixed) {
  struct Case {
    int table;
    const char *singleBits;
  } cases[] = {
      {1, "0840012080021004"},  {2, "2004800110400208"},  {3, "0210400801800420"},
      {4, "4001088004201002"},  {5, "0480200240010810"},  {6, "1008024020048001"},
      {8, "0140100408022080"},  {9, "2002088001104004"},  {10, "0410800220400108"},
      {11, "4008200102800410"}, {12, "0280011040040820"}, {13, "1001402004088002"},
      {14, "0820020480011040"}, {0x100000, "8004100108400220"}, {0x100001, "0220084010018004"},
  };
  for (const Case &c : cases) {
    UCObfuscation o = withTable(c.table);
    unsigned char in[14] = {}, out[14] = {};
    for (int i = 0; i < 8; ++i) in[6 + i] = static_cast<unsigned char>(1u << i);
    ASSERT_EQ(o.EncodeProjectObfuscationMemory(in, out, 14), 1);
    char text[17];
    for (int i = 0; i < 8; ++i) std::snprintf(text + 2 * i, 3, "%02X", out[6 + i]);
    EXPECT_STREQ(text, c.singleBits) << "table " << c.table;
  }
}

TEST(UCObfuscation, OnlyTheFirst5120BytesChange) {
  UCObfuscation o = withTable(3);
  const std::vector<unsigned char> src = pattern(6000);
  std::vector<unsigned char> enc(6000), dec(6000);
  EXPECT_EQ(o.EncodeObfuscationMemory(src.data(), enc.data(), 6000, 0), 1);
  int changed = 0;
  for (int i = 0; i < 5120; ++i) changed += enc[static_cast<size_t>(i)] != src[static_cast<size_t>(i)];
  EXPECT_GT(changed, 4000);
  EXPECT_TRUE(std::equal(src.begin() + 5120, src.end(), enc.begin() + 5120));
  EXPECT_EQ(o.DecodeObfuscationMemory(enc.data(), dec.data(), 6000, 0), 1);
  EXPECT_EQ(dec, src);
  // In place works the same way.
  std::vector<unsigned char> inPlace = src;
  o.EncodeObfuscationMemory(inPlace.data(), inPlace.data(), 6000, 0);
  EXPECT_EQ(inPlace, enc);
}

TEST(UCObfuscation, HeaderFormNamesItsTable) {
  UCObfuscation o = withTable(11);
  const std::vector<unsigned char> src = pattern(64);
  std::vector<unsigned char> enc(64), dec(64);
  EXPECT_EQ(o.EncodeObfuscationMemory(src.data(), enc.data(), 64, 1), 1);
  EXPECT_TRUE(std::equal(src.begin(), src.begin() + 6, enc.begin()));
  EXPECT_EQ(enc[6], 255);
  EXPECT_EQ(enc[7], 11);
  EXPECT_NE(enc[8], src[8]);

  UCObfuscation reader;
  EXPECT_EQ(reader.DecodeObfuscationFaceBinMemory(enc.data(), dec.data(), 64), 1);
  EXPECT_EQ(reader.GetObfuscationTableNo(), 11);
  EXPECT_TRUE(std::equal(src.begin() + 8, src.end(), dec.begin() + 8));

  // Without the marker the bytes are only copied.
  std::vector<unsigned char> plain = pattern(64), out(64);
  plain[6] = 0;
  EXPECT_EQ(reader.DecodeObfuscationFaceBinMemory(plain.data(), out.data(), 64), 1);
  EXPECT_EQ(out, plain);
}

TEST(UCObfuscation, NothingSelectedOrTableSevenOnlyCopies) {
  const std::vector<unsigned char> src = pattern(40);
  struct Case {
    int table;
    bool markerWritten;
  } cases[] = {{0, true}, {15, true}, {7, false}};
  for (const Case &c : cases) {
    UCObfuscation o;
    o.SetObfuscationTableNo(c.table);
    EXPECT_EQ(o.GetObfuscationTableNo(), c.table);
    std::vector<unsigned char> dst(40, 0xEE);
    EXPECT_EQ(o.EncodeObfuscationMemory(src.data(), dst.data(), 40, 1), 0);
    EXPECT_TRUE(std::equal(src.begin() + 8, src.end(), dst.begin() + 8));
    if (c.markerWritten) {
      EXPECT_EQ(dst[6], 255);
      EXPECT_EQ(dst[7], c.table);
    } else {
      EXPECT_EQ(dst[6], src[6]);
    }
    std::vector<unsigned char> back(40);
    EXPECT_EQ(o.DecodeObfuscationMemory(src.data(), back.data(), 40, 0), 0);
    EXPECT_EQ(back, src);
  }
  EXPECT_EQ(UCObfuscation::CheckObfuscationTableNo(14), 1);
  EXPECT_EQ(UCObfuscation::CheckObfuscationTableNo(15), 0);

  // The project form refuses table 7 without touching the output.
  UCObfuscation seven = withTable(7);
  std::vector<unsigned char> dst(40, 0xEE);
  EXPECT_EQ(seven.EncodeProjectObfuscationMemory(src.data(), dst.data(), 40), 0);
  EXPECT_EQ(dst, std::vector<unsigned char>(40, 0xEE));
}

TEST(UCObfuscation, ShortAndNegativeLengthsStayInTheirBuffers) {
  UCObfuscation o = withTable(5);
  unsigned char src[5] = {1, 2, 3, 4, 5}, dst[5] = {};
  // Too short for the header: copied, nothing written past the end (checked under the sanitizer).
  EXPECT_EQ(o.EncodeObfuscationMemory(src, dst, 5, 1), 0);
  EXPECT_EQ(std::memcmp(src, dst, 5), 0);
  EXPECT_EQ(o.DecodeObfuscationFaceBinMemory(src, dst, 5), 1);
  EXPECT_EQ(o.EncodeObfuscationMemory(src, dst, -1, 0), 0);
  EXPECT_EQ(o.DecodeProjectObfuscationMemory(src, dst, -3), 0);
}

TEST(UCObfuscation, CopiesOwnTheirTable) {
  UCObfuscation a = withTable(4);
  UCObfuscation b(a);
  a.SetObfuscationTableNo(0);
  EXPECT_EQ(b.GetObfuscationTableNo(), 4);
  EXPECT_EQ(b.GetObfuscationTableSize(), 1);
  UCObfuscation c;
  c = b;
  EXPECT_EQ(c.DecodeObfuscationDataByte(0x00), 0x00);
  EXPECT_EQ(a.DecodeObfuscationDataByte(0x12), 0);
}

TEST(UCObfuscation, FilesAreRewrittenInPlace) {
  namespace fs = std::filesystem;
  UCTestFolder scratch;
  const std::string dir = scratch.Path();
  const fs::path file = fs::path(dir) / "data.bin";
  const std::vector<unsigned char> original = pattern(7000);
  {
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char *>(original.data()), static_cast<std::streamsize>(original.size()));
  }
  auto contents = [&] {
    std::ifstream f(file, std::ios::binary);
    std::string s(std::istreambuf_iterator<char>(f), {});
    return std::vector<unsigned char>(s.begin(), s.end());
  };
  const UCFilePath path(file.string().c_str());
  UCObfuscation o = withTable(12);
  EXPECT_EQ(o.EncodeObfuscationFile(path), 1);
  std::vector<unsigned char> expected(7000);
  o.EncodeObfuscationMemory(original.data(), expected.data(), 7000, 0);
  EXPECT_EQ(contents(), expected);
  EXPECT_EQ(o.DecodeObfuscationFile(path), 1);
  EXPECT_EQ(contents(), original);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);

  UCObfuscation seven = withTable(7);
  EXPECT_EQ(seven.EncodeObfuscationFile(path), 0);
  EXPECT_EQ(o.EncodeObfuscationFile(UCFilePath((fs::path(dir) / "missing").string().c_str())), 0);
  EXPECT_EQ(contents(), original);
}
