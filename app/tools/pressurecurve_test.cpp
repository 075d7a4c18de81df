/*
 * Checks the stored pressure curve against a real key in a temporary folder made anew for each
 * test. Store opens the key, lets the test fill it and closes it; Read then opens it again, so
 * what is compared has gone through the storage. One test covers good curves, the other the
 * fallback to the straight line.
 */
#include "app/tools/pressurecurve.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/pref/ucregkey.h"
#include "platform/ulw/ulfile.h"

namespace {

class PressureCurve : public ::testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/qvcurve-XXXXXX";
    m_folder = mkdtemp(pattern);
    std::string p;
    ASSERT_TRUE(ulPathFromNative(m_folder.c_str(), p));
    m_root = p.c_str();
  }
  void TearDown() override { std::filesystem::remove_all(m_folder); }

  int Read(POINT *points, int *found) {
    UCRegKey key;
    // A found of -1 tells a key that did not open from a curve that was rejected, which gives 0.
    if (!key.Open(m_root, "PrefInfo", UCRegKey::kRead)) {
      *found = -1;
      return 0;
    }
    return ReadPressureCurve(key, points, 8, 4096, 4096, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut", found);
  }
  template <class Fill>
  void Store(Fill fill) {
    UCRegKey key;
    ASSERT_TRUE(key.Open(m_root, "PrefInfo", UCRegKey::kWrite));
    fill(key);
    key.Close();
  }

  std::string m_folder;
  UCFilePath m_root;
};

TEST_F(PressureCurve, RoundTripAndScaledRanges) {
  const POINT curve[3] = {{0, 100}, {2048, 3000}, {4096, 4096}};
  Store([&](UCRegKey &k) { WritePressureCurve(k, curve, 3, 4096, 4096, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut"); });
  POINT out[8] = {};
  int found = 0;
  ASSERT_EQ(Read(out, &found), 3);
  EXPECT_EQ(found, 1);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(out[i].x == curve[i].x && out[i].y == curve[i].y) << i;

  // Overwrites the first curve under the same names. On the asked range of 4096 each value grows
  // fourfold: 1024 becomes 4096 and 512 becomes 2048.
  const POINT small[2] = {{0, 0}, {1024, 512}};
  Store([&](UCRegKey &k) { WritePressureCurve(k, small, 2, 1024, 1024, "PrsPt2", "PrsCnt2", "PrsSmpIn", "PrsSmpOut"); });
  ASSERT_EQ(Read(out, &found), 2);
  EXPECT_EQ(out[1].x, 4096);
  EXPECT_EQ(out[1].y, 2048);
}

TEST_F(PressureCurve, MissingOrDamagedCurvesGiveTheStraightLine) {
  struct Case {
    const char *what;
    int32_t count;
    int blockBytes;
    int32_t secondX;
  } cases[] = {
      {"nothing stored", 0, 0, 0},
      {"one point", 1, 8, 0},
      {"nine points", 9, 72, 0},
      {"a short block", 3, 16, 100},
      {"x going back", 3, 24, 0},
  };
  for (const Case &c : cases) {
    Store([&](UCRegKey &k) {
      // An unrelated value makes the key exist even in the case that stores no curve, so Read
      // reaches the curve reader.
      k.SetValue(int32_t(7), "Other");
      if (!c.count) return;
      k.SetValue(c.count, "PrsCnt2");
      std::vector<unsigned char> block(static_cast<size_t>(c.blockBytes), 0);
      // The second point's x starts at byte 8, low byte first. The other bytes stay 0, so with
      // secondX 0 the x values do not rise.
      if (c.blockBytes >= 16) {
        block[8] = static_cast<unsigned char>(c.secondX);
        block[9] = static_cast<unsigned char>(c.secondX >> 8);
      }
      k.SetValue(block.data(), c.blockBytes, "PrsPt2");
    });
    POINT out[8] = {};
    // Starts at 1 so that the check below proves the reader reset it.
    int found = 1;
    ASSERT_EQ(Read(out, &found), 2) << c.what;
    EXPECT_EQ(found, 0) << c.what;
    EXPECT_TRUE(out[0].x == 0 && out[0].y == 0 && out[1].x == 4096 && out[1].y == 4096) << c.what;
    // Clears the key, or values of this case would still be there in the next one.
    std::filesystem::remove_all(m_folder + "/PrefInfo");
  }
}

}  // namespace
