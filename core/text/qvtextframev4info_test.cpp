/*
 * Checks the balloon look record through a real settings folder: what reading yields when values
 * are absent, that a write followed by a read returns the same values, and how reset and key
 * naming behave. Each settings test works in its own UCTestFolder, writes through one UCRegKey in
 * an inner block and reads through another, so the writing key is out of scope before the folder
 * is opened for reading. ExpectDefaults holds the expected defaults in one place, and Info opens
 * the protected helpers to the last test.
 */
#include "core/text/qvtextframev4info.h"

#include <gtest/gtest.h>

#include <string>

#include "common/file/testsupport/uctestfolder.h"
#include "common/pref/ucregkey.h"

namespace qvtextframev4info_test {

UCFilePath P(const std::string &s) { return UCFilePath(s.c_str()); }

// Reaches the record's protected parts.
struct Info : QVTextFrameV4Info {
  using QVTextFrameV4Info::GetKey;
  using QVTextFrameV4Info::InitMembers;
};

// The angle is a parameter because it is the one value the first test changes between its two
// reads; the other expectations are the same for both.
void ExpectDefaults(const QVTextFrameV4Info &r, int angle) {
  EXPECT_EQ(r.m_lineColor, 0xFF000000u);
  EXPECT_EQ(r.m_drawLine, 1);
  EXPECT_EQ(r.m_insideColor, 0xFFFFFFFFu);
  EXPECT_EQ(r.m_fillInside, 1);
  EXPECT_EQ(r.m_fillTone, 0);
  EXPECT_EQ(r.m_lineWidth, UCLength(5, 0, 600));
  EXPECT_EQ(r.m_tailWidth, UCLength(50, 0, 600));
  EXPECT_EQ(r.m_lineDitch, UCLength(20, 0, 600));
  EXPECT_EQ(r.m_tone.GetToneType(), 1);
  EXPECT_EQ(r.m_tone.GetDensity(), 30);
  EXPECT_EQ(r.m_tone.GetLine(), 60.0);
  EXPECT_EQ(r.m_tone.GetScreeningAngle(), angle);
  EXPECT_EQ(r.m_tone.GetNoiseSize(), 100);
  EXPECT_EQ(r.m_tone.GetNoiseDw(), 0);
}

TEST(QVTextFrameV4Info, AnEmptyFolderGivesTheDefaultsAndOneAngleOnlyTheAngle) {
  UCTestFolder dir;
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kWrite), 1);
    // The folder now exists and holds something, but nothing under a name the record asks for.
    key.SetValue(int32_t{0}, "Unrelated");
  }
  QVTextFrameV4Info read;
  // Values unlike the defaults go in first, so the check below shows that reading puts defaults
  // over them and does not just leave a fresh record alone.
  read.m_lineColor = 0x12345678u;
  read.m_lineWidth = UCLength(1, 2, 9600);
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kRead), 1);
    read.RegQueryValueA(key);
  }
  ExpectDefaults(read, 45);
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kWrite), 1);
    // The stored name is the prefix TextFrameV4 joined to FillToneAngle, the form GetKey builds.
    key.SetValue(int32_t{30}, "TextFrameV4FillToneAngle");
  }
  QVTextFrameV4Info angled;
  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kRead), 1);
  angled.RegQueryValueA(key);
  ExpectDefaults(angled, 30);
}

TEST(QVTextFrameV4Info, ARoundTripKeepsEveryValueAndTheWholeLineCount) {
  UCTestFolder dir;
  QVTextFrameV4Info written;
  // Each value differs from its default, so one that was not written or not read back would show
  // up as the default.
  written.m_lineColor = 0x80102030u;
  written.m_drawLine = 0;
  written.m_insideColor = 0x00FFEEDDu;
  written.m_fillInside = 0;
  written.m_fillTone = 1;
  written.m_lineWidth = UCLength(0.7, 2, 600);
  written.m_tailWidth = UCLength(3.25, 2, 350);
  written.m_lineDitch = UCLength(11, 0, 1200);
  // The fraction needs double precision: cutting it to an integer or passing it through a float
  // would fail the exact comparison below.
  written.m_tone.SetLine(65.123456789012345);
  written.m_tone.SetDensity(45);
  written.m_tone.SetToneType(2);
  written.m_tone.SetScreeningAngle(15);
  written.m_tone.SetNoiseSize(70);
  written.m_tone.SetNoiseDw(3);
  {
    UCRegKey key;
    ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kWrite), 1);
    written.RegSetValueA(key);
  }
  QVTextFrameV4Info read;
  UCRegKey key;
  ASSERT_EQ(key.Open(P(dir.Path()), "Data\\TextFrameSettingInfo", UCRegKey::kRead), 1);
  read.RegQueryValueA(key);
  EXPECT_EQ(read.m_lineColor, written.m_lineColor);
  EXPECT_EQ(read.m_drawLine, 0);
  EXPECT_EQ(read.m_insideColor, written.m_insideColor);
  EXPECT_EQ(read.m_fillInside, 0);
  EXPECT_EQ(read.m_fillTone, 1);
  EXPECT_EQ(read.m_lineWidth, written.m_lineWidth);
  EXPECT_EQ(read.m_tailWidth, written.m_tailWidth);
  EXPECT_EQ(read.m_lineDitch, written.m_lineDitch);
  EXPECT_EQ(read.m_tone.GetLine(), 65.123456789012345);
  EXPECT_EQ(read.m_tone.GetDensity(), 45);
  EXPECT_EQ(read.m_tone.GetToneType(), 2);
  EXPECT_EQ(read.m_tone.GetScreeningAngle(), 15);
  EXPECT_EQ(read.m_tone.GetNoiseSize(), 70);
  EXPECT_EQ(read.m_tone.GetNoiseDw(), 3);
  // A copy carries the tone with it.
  QVTextFrameV4Info copy(read);
  EXPECT_EQ(copy.m_tone.GetDensity(), 45);
  EXPECT_EQ(copy.m_lineWidth, written.m_lineWidth);
}

TEST(QVTextFrameV4Info, ResettingKeepsTheToneAndKeysShareOneBuffer) {
  Info r;
  r.m_tone.SetDensity(80);
  r.m_lineColor = 0;
  r.InitMembers();
  EXPECT_EQ(r.m_lineColor, 0xFF000000u);
  EXPECT_EQ(r.m_tone.GetDensity(), 80);

  const char *key = Info::GetKey("LineColor", "TextFrameV4");
  EXPECT_STREQ(key, "TextFrameV4LineColor");
  // The text is copied out here because key points into the shared buffer. After the call for "X"
  // the address is the same but reads "X", while before still holds "TextFrameV4LineColor".
  const std::string before = key;
  EXPECT_STREQ(Info::GetKey("LineColor", nullptr), "LineColor");
  EXPECT_EQ(Info::GetKey("X", nullptr), key);
  EXPECT_NE(before, key);
}

}  // namespace qvtextframev4info_test
