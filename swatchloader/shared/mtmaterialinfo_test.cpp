/*
 * Checks the description grammar and the reading of enciphered files. The grammar tests hand text
 * in memory to ParseDescription through Parsed; the file tests write into an MTDataHome and go
 * through ReadDescriptionFile, which also looks up the key. A fresh MTMaterialInfo is used for
 * each text or file, because parsing adds to what the object already holds.
 */
#include "swatchloader/shared/mtmaterialinfo.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/pref/ucregkey.h"
#include "swatchloader/shared/testsupport/mtdatahome.h"
#include "swatchloader/shared/testsupport/mtpack.h"

namespace fs = std::filesystem;

namespace {

struct Parsed {
  // Must stay declared before result: members are initialised in this order, and result's
  // initialiser calls info.
  MTMaterialInfo info;
  int result;
  explicit Parsed(const std::string &text) : result(info.ParseDescription(static_cast<int>(text.size()), text.data())) {}
  const MATERIALINFO &operator*() const { return *info.Get(); }
};

// The second NAME replaces the first, while both LANGUAGE lines are kept. A line without '=', an
// unknown key and " name" with its leading space are ignored, and nothing after MATERIAL_END
// counts.
TEST(PackDescription, ReadsItsKeysByTheGrammar) {
  Parsed p(
      "MATERIAL_START\r\nNAME=First\r\nUNIQUE=ABC-1\r\nVERSION=4.5\r\nLANGUAGE=JAPANESE\r\nLANGUAGE=ENGLISH\r\n"
      "NAME=Second\r\nno equals sign\r\nOTHER=x\r\n name=lower\r\nUPDATER=TRUE\r\nMATERIAL_END\r\nNAME=after the end");
  ASSERT_EQ(p.result, 1);
  EXPECT_STREQ((*p).title.GetStr(), "Second");
  EXPECT_STREQ((*p).uniqueId.GetStr(), "ABC-1");
  EXPECT_STREQ((*p).minimumVersion.GetStr(), "4.5");
  ASSERT_EQ((*p).languages.GetSize(), 2);
  EXPECT_STREQ((*p).languages.GetAt(1)->GetStr(), "ENGLISH");
  EXPECT_EQ((*p).updater, 1);
}

TEST(PackDescription, EdgesOfTheGrammar) {
  const struct {
    const char *text;
    int result;
    const char *title;
    int updater;
  } cases[] = {
      {"MATERIAL_START \r\nNAME=x", 0, "", 0},                 // a trailing space on the first line
      {"MATERIAL_START\nNAME=x", 0, "", 0},                    // lines end with CR LF only
      {"NAME=x\r\nMATERIAL_START", 0, "", 0},
      {"", 0, "", 0},
      {"MATERIAL_START", 1, "", 0},                            // no end line: read to the end
      {"MATERIAL_START\r\nNAME=\r\nUPDATER=true", 1, "", 0},    // an empty title; lower case is no updater
      {"MATERIAL_START\r\nNAME=a=b\r\nUPDATER=TRUE ", 1, "a=b", 0},
  };
  for (const auto &c : cases) {
    Parsed p(c.text);
    // A refused text leaves the fields at their defaults, which is why those cases expect an empty
    // title and no updater.
    EXPECT_EQ(p.result, c.result) << c.text;
    EXPECT_STREQ((*p).title.GetStr(), c.title) << c.text;
    EXPECT_EQ((*p).updater, c.updater) << c.text;
  }
  // The text ends at its first NUL.
  Parsed cut(std::string("MATERIAL_START\r\nNAME=cut\0\r\nNAME=past the end", 43));
  // The string is built with a length because the pointer alone would stop at the NUL. That NUL is
  // at offset 24, after 16 bytes of first line and 8 of "NAME=cut".
  EXPECT_EQ(cut.result, 1);
  EXPECT_STREQ((*cut).title.GetStr(), "cut");
}

TEST(PackDescription, TheEncipheredFileReadsWithThePacksKey) {
  MTDataHome home;
  UCString key;
  // With no setting stored in the new home, this gives the default.
  MTMaterialInfo::GetPackKey(key);
  EXPECT_STREQ(key.GetStr(), "5A17C0DE93B4");
  const std::string good = MTWriteDescription(home.path + "/good", "MATERIAL_START\r\nNAME=Tones\r\nMATERIAL_END\r\n", key.GetStr());
  MTMaterialInfo info;
  ASSERT_EQ(info.ReadDescriptionFile(UCFilePath(good.c_str())), 1);
  EXPECT_STREQ(info.Get()->title.GetStr(), "Tones");

  const std::string other = MTWriteDescription(home.path + "/other", "MATERIAL_START\r\nNAME=Tones\r\n", "0123456789AB");
  MTMaterialInfo wrongKey;
  // The failure comes back as 0 and is not raised.
  EXPECT_EQ(wrongKey.ReadDescriptionFile(UCFilePath(other.c_str())), 0);
  // The key is a setting of the programs; the packs' own key is only its default.
  {
    UCFilePath settings(home.Settings().c_str());
    fs::create_directories(home.Settings());
    UCRegKey k;
    ASSERT_TRUE(k.Open(settings, "Settings", UCRegKey::kWrite));
    // SetValue takes the value first and the name second.
    k.SetValue("0123456789AB", "PackKey");
    // Closed before the next read, which opens the same settings again.
    k.Close();
  }
  // The very file refused above now reads: the key is looked up on each read, so a changed setting
  // counts at once.
  MTMaterialInfo setKey;
  EXPECT_EQ(setKey.ReadDescriptionFile(UCFilePath(other.c_str())), 1);
}

// A missing file raises inside and is caught. The 20 bytes of short.inf give a buffer of 80, below
// the header's 113. The 65544 bytes of big.inf are over the limit of 65536, so no buffer is made
// for them.
TEST(PackDescription, FilesThatAreNoDescriptionAreRefusedQuietly) {
  MTDataHome home;
  auto bytes = [&](const char *name, const std::string &content) {
    const std::string path = home.path + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
  };
  const std::string cases[] = {
      home.path + "/missing.inf",
      bytes("short.inf", std::string(20, 'x')),              // deciphers into fewer than 113 bytes of buffer
      bytes("plain.inf", "MATERIAL_START\r\nNAME=x\r\n"),    // not enciphered
      bytes("big.inf", std::string(64 * 1024 + 8, '\0')),
      home.path,                                             // a folder
  };
  for (const std::string &path : cases) {
    MTMaterialInfo info;
    EXPECT_EQ(info.ReadDescriptionFile(UCFilePath(path.c_str())), 0) << path;
  }
}

}  // namespace
