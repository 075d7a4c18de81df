/*
 * Writes lengths to a preference file and to a settings key, reads them back through fresh objects
 * and compares the members. Each test works in its own temporary directory, and the writer is
 * closed before the reader opens the same store.
 */
#include "common/length/uclength.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"

namespace {

class UCLengthPref : public testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/uclengthprefXXXXXX";
    // mkdtemp replaces the trailing X characters in place, so tmpl must be a writable array and
    // not a pointer to a literal.
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string dir_;
};

TEST_F(UCLengthPref, PreferenceFileRoundTrip) {
  const std::string path = dir_ + "/pref.pff";
  {
    UCPreferenceFile out;
    ASSERT_TRUE(out.OpenPreferenceFile(1, path.c_str()));
    UCLength(12.25, 2, 350).WritePreference(out, "Width", 0, nullptr);
    // Stores 144 as the resolution instead of the length's own 72.
    UCLength(3, 0, 72).WritePreference(out, "Gap", 144, "%.1lf");
    out.ClosePreferenceFile();
  }
  UCPreferenceFile in;
  ASSERT_TRUE(in.OpenPreferenceFile(0, path.c_str()));
  UCLength w;
  EXPECT_EQ(w.ReadPreference(in, "Width", 0), 1);
  EXPECT_NEAR(w.GetData(), 12.25, 1e-9);
  EXPECT_EQ(w.GetUnit(), 2);
  EXPECT_EQ(w.GetResolution(), 350);
  UCLength g;
  EXPECT_EQ(g.ReadPreference(in, "Gap", 600), 1);
  EXPECT_EQ(g.GetResolution(), 600);  // the caller's resolution wins over the stored one
  EXPECT_EQ(g.GetUnit(), 0);
  // The starting values differ from zero so that a failed read that touched them would show.
  UCLength missing(1, 3, 72);
  EXPECT_EQ(missing.ReadPreference(in, "Height", 0), 0);
  EXPECT_TRUE(missing == UCLength(1, 3, 72));
}

TEST_F(UCLengthPref, SettingsStoreRoundTrip) {
  {
    UCRegKey key;
    ASSERT_TRUE(key.Open(dir_.c_str(), "Data\\Ruler", UCRegKey::kWrite));
    UCLength(0.1, 2, 600).WritePreference(key, "Line", 0);
    key.Close();
  }
  UCRegKey key;
  ASSERT_TRUE(key.Open(dir_.c_str(), "Data\\Ruler", UCRegKey::kRead));
  UCLength l;
  EXPECT_EQ(l.ReadPreference(key, "Line", 0), 1);
  EXPECT_TRUE(l == UCLength(0.1, 2, 600));  // the 8-byte form keeps the data exactly
}

}  // namespace
