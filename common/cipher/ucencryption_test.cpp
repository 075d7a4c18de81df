#include "common/cipher/ucencryption.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "common/path/ucfilepath.h"
#include "common/string/ucstring.h"
#include "platform/ulw/ulrand.h"

namespace fs = std::filesystem;

namespace {

const char kKey[] = "0123456789ABCDEF0123456789ABCDEF";

class CipherTest : public ::testing::Test {
 protected:

  UCFilePath write(const std::string &name, const std::string &bytes) {
    std::ofstream f(root / name, std::ios::binary);
    f << bytes;
    return path(name);
  }
  UCFilePath path(const std::string &name) { return UCFilePath((root / name).string().c_str()); }
  std::string read(const std::string &name) {
    std::ifstream f(root / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }
  static std::string hex(const std::string &s) {
    std::string out;
    char t[3];
    for (unsigned char c : s) {
      std::snprintf(t, sizeof t, "%02X", c);
      out += t;
    }
    return out;
  }
  static std::string hundredBytes() {
    std::string s(100, '\0');
    for (int i = 0; i < 100; ++i) s[static_cast<size_t>(i)] = static_cast<char>(i);
    return s;
  }

  UCTestFolder scratch;
  fs::path root{scratch.Path()};
  UCEncryption cipher;
};

}  // namespace

TEST_F(CipherTest, KnownAnswerAndPadding) {
  UCFilePath plain = write("plain", hundredBytes()), enc = path("enc"), dec = path("dec");
  EXPECT_EQ(cipher.Encrypt(kKey, enc, plain), 1);
  const std::string c = read("enc");
  ASSERT_EQ(c.size(), 104u);
  EXPECT_EQ(hex(c.substr(0, 16)), "F574EF2E8E23E5BEB4E95229DEA0512C");
  EXPECT_EQ(hex(c.substr(96)), "33FCD69F9E139A9E");
  EXPECT_EQ(cipher.Decrypt(kKey, dec, enc), 1);
  EXPECT_EQ(read("dec"), hundredBytes() + std::string(4, '\0'));
}

TEST_F(CipherTest, MemoryOutputTakesTheExactSizeAndRefusesLess) {
  UCFilePath plain = write("plain", hundredBytes()), enc = path("enc");
  cipher.Encrypt(kKey, enc, plain);
  const std::string expected = hundredBytes() + std::string(4, '\0');
  for (int size : {104, 105}) {
    std::string buffer(static_cast<size_t>(size), '\x55');
    EXPECT_EQ(cipher.Decrypt(kKey, buffer.data(), size, enc), 1) << size;
    EXPECT_EQ(buffer.substr(0, 104), expected) << size;
  }
  std::string small(103, '\x55');
  EXPECT_EQ(cipher.Decrypt(kKey, small.data(), 103, enc), 0);
  EXPECT_EQ(small, std::string(103, '\x55'));
  EXPECT_EQ(cipher.Decrypt(kKey, small.data(), -1, enc), 0);
}

TEST_F(CipherTest, KeyTextRules) {
  UCFilePath plain = write("plain", hundredBytes());
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {kKey, "0123456789ABCDEF0123456789ABCDEFzzzz", true},  // only 32 digits count
      {"abc", "abc00000000000000000000000000000", true},      // missing digits are 0
      {"abcdef", "ABCDEF", true},
      {"12", "13", false},
  };
  for (const Case &c : cases) {
    UCFilePath ea = path("ea"), eb = path("eb");
    cipher.Encrypt(c.a, ea, plain);
    cipher.Encrypt(c.b, eb, plain);
    EXPECT_EQ(read("ea") == read("eb"), c.same) << c.a << " / " << c.b;
  }
}

TEST_F(CipherTest, StoredKeyFormsRoundTrip) {
  UCFilePath plain = write("plain", std::string(60000, 'k')), enc = path("enc"), dec = path("dec");
  EXPECT_EQ(cipher.EncryptWithKey("00c0ffee", enc, plain), 1);
  const std::string c = read("enc");
  ASSERT_EQ(c.size(), 4u + 8u + 60000u);
  EXPECT_EQ(c.substr(0, 12), std::string("\x08\0\0\0", 4) + "00c0ffee");
  EXPECT_EQ(cipher.DecryptWithKey(dec, enc), 1);
  EXPECT_EQ(read("dec"), std::string(60000, 'k'));
  std::string buffer(60000, '\0');
  EXPECT_EQ(cipher.DecryptWithKey(buffer.data(), 60000, enc), 1);
  EXPECT_EQ(buffer, std::string(60000, 'k'));
  EXPECT_EQ(cipher.DecryptWithKey(buffer.data(), 59999, enc), 0);
}

TEST_F(CipherTest, StoredKeyLengthOutsideTheFormatIsRefused) {
  struct Case {
    std::string bytes;
  } cases[] = {{std::string("\0\0\0\0abcdefgh", 12)},
               {std::string("\x1E\0\0\0", 4) + std::string(30, 'a') + "12345678"},
               {std::string("\xFF\xFF\xFF\xFF", 4) + "12345678"},
               {std::string("\x05\0", 2)},
               {std::string("\x05\0\0\0ab", 6)}};
  for (const Case &c : cases) {
    UCFilePath in = write("in", c.bytes), out = path("out");
    char buffer[64];
    EXPECT_EQ(cipher.DecryptWithKey(out, in), 0);
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_EQ(cipher.DecryptWithKey(buffer, sizeof buffer, in), 0);
  }
  // A writer never makes what a reader refuses.
  UCFilePath plain = write("plain", "x"), out = path("out");
  EXPECT_EQ(cipher.EncryptWithKey(std::string(30, 'a').c_str(), out, plain), 0);
  EXPECT_EQ(cipher.EncryptWithKey("", out, plain), 0);
  EXPECT_FALSE(fs::exists(root / "out"));
}

TEST_F(CipherTest, OutputMayReplaceTheInput) {
  UCFilePath file = write("f", hundredBytes());
  EXPECT_EQ(cipher.Encrypt(kKey, file, file), 1);
  EXPECT_EQ(read("f").size(), 104u);
  EXPECT_EQ(cipher.Decrypt(kKey, file, file), 1);
  EXPECT_EQ(read("f").substr(0, 100), hundredBytes());
  // Only the file itself is left: the temporary file took its name.
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 1);
}

TEST_F(CipherTest, MissingInputRaisesAndCreatesNothing) {
  UCFilePath missing = path("missing"), out = path("out");
  EXPECT_ANY_THROW(cipher.Encrypt(kKey, out, missing));
  EXPECT_FALSE(fs::exists(root / "out"));
  EXPECT_EQ(std::distance(fs::directory_iterator(root), fs::directory_iterator()), 0);
}

TEST(UCEncryptionKey, MakeEncKeyLeavesTheRunTimeSequenceAlone) {
  ulSRand(1);
  const int32_t first = ulRand();
  ulSRand(1);
  UCString a, b;
  UCEncryption::MakeEncKey(a);
  UCEncryption::MakeEncKey(b);
  EXPECT_EQ(ulRand(), first);
  ASSERT_EQ(a.GetLength(), 8);
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(a[i])));
  EXPECT_NE(std::string(a), std::string(b));
}
