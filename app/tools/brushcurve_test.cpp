/*
 * Checks the curve storage, the two mapping tables and the input selector through their public
 * calls. The storage cases write a preference file in a temporary folder, reopen it and compare
 * the points; the mapping cases build an application-wide table and then send packets through it.
 * Those tables outlive a test, so each mapping case builds its own before it reads.
 */
#include "app/tools/brushcurve.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/tools/toolvalues.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "common/string/ucstring.h"
#include "platform/win/wintablet.h"

namespace {

// The folder name holds the process id and is shared by every CurveFile of the run, so the first
// destructor also removes the files of the others; a second rm -rf on the missing folder still
// succeeds.
struct CurveFile {
  std::string dir = "/tmp/qv_curve_test_" + std::to_string(getpid());
  UCFilePath path;
  explicit CurveFile(const char *name = "curve.pff") : path((dir + "/" + name).c_str()) { UCFileOperation::CreateFolder2(dir.c_str()); }
  ~CurveFile() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
};

QVDPacket packet(double pressure, uint8_t validity = 0, double altitude = 0, double azimuth = 0,
                 double rotation = 0) {
  QVDPacket p{};
  p.pressure = pressure;
  p.penKind = validity;
  p.tiltAngle = altitude;
  p.tiltDirection = azimuth;
  p.rotation = rotation;
  return p;
}

// The stored axis of 256 is scaled by 4096 / 256 = 16, so 128 becomes 2048 and 200 becomes 3200.
TEST(BrushCurve, StoredPressureCurveIsScaledOrFallsBack) {
  struct Case {
    int count;
    UCPoint stored[3];
    int wantCount;
    POINT want[3];
  } cases[] = {
      {3, {{0, 0}, {128, 200}, {256, 256}}, 3, {{0, 0}, {2048, 3200}, {4096, 4096}}},
      // x 4080 after scaling does not reach the end of the axis
      {2, {{0, 0}, {255, 255}}, 2, {{0, 0}, {4096, 4096}}},
  };
  for (const Case &c : cases) {
    CurveFile f;
    {
      UCPreferenceFile w;
      ASSERT_TRUE(w.OpenPreferenceFile(1, f.path));
      WritePointList(w, c.stored, c.count, 256, 256, "PrsPt", "PrsCnt", "PrsSmpIn", "PrsSmpOut");
    }
    UCPreferenceFile r;
    ASSERT_TRUE(r.OpenPreferenceFile(0, f.path));
    POINT got[8];
    ASSERT_EQ(ReadPressureCurve(r, got, 8), c.wantCount);
    for (int i = 0; i < c.wantCount; ++i) {
      EXPECT_EQ(got[i].x, c.want[i].x) << i;
      EXPECT_EQ(got[i].y, c.want[i].y) << i;
    }
  }
}

TEST(BrushCurve, CurvesRoundTripAndMissingGivesDefaults) {
  CurveFile f;
  const POINT pressure[3] = {{0, 0}, {2048, 3200}, {4096, 4096}};
  const POINT tilt[3] = {{0, 10}, {100, 200}, {255, 255}};
  {
    UCPreferenceFile w;
    ASSERT_TRUE(w.OpenPreferenceFile(1, f.path));
    WritePressureCurve(w, pressure, 3);
    WriteTiltCurve(w, tilt, 3);
  }
  UCPreferenceFile r;
  ASSERT_TRUE(r.OpenPreferenceFile(0, f.path));
  POINT got[8];
  ASSERT_EQ(ReadPressureCurve(r, got, 8), 3);
  EXPECT_EQ(got[1].x, 2048);
  EXPECT_EQ(got[1].y, 3200);
  ASSERT_EQ(ReadTiltCurve(r, got, 8), 3);
  EXPECT_EQ(got[1].x, 100);
  EXPECT_EQ(got[0].y, 10);

  CurveFile empty("empty.pff");
  {
    UCPreferenceFile w;
    ASSERT_TRUE(w.OpenPreferenceFile(1, empty.path));
    // An unrelated key gives a file that opens but holds neither curve, so both readers must fall
    // back to their defaults.
    w.SetPreferenceFile("Other", int32_t{1});
  }
  UCPreferenceFile e;
  ASSERT_TRUE(e.OpenPreferenceFile(0, empty.path));
  EXPECT_EQ(ReadPressureCurve(e, got, 8), 2);
  EXPECT_EQ(got[1].x, 4096);
  EXPECT_EQ(ReadTiltCurve(e, got, 8), 4);
  EXPECT_EQ(got[3].x, 255);
  EXPECT_EQ(got[3].y, 130);
}

TEST(BrushCurve, MapPressureReadsTheTableAndClampsTheIndex) {
  POINT identity[8];
  BuildPressureTable(identity, SetDefaultPressureCurve(identity, 8));
  EXPECT_EQ(GetPressureTable()[0], 0);
  EXPECT_EQ(GetPressureTable()[4095], 4095);
  EXPECT_DOUBLE_EQ(MapPressure(packet(1.0)), 1.0);
  EXPECT_DOUBLE_EQ(MapPressure(packet(1.17)), 1.0);  // a device value above the table
  EXPECT_DOUBLE_EQ(MapPressure(packet(-0.1)), 0.0);
  // 0.5 falls between two of the 4096 entries, so the result is only near one half.
  EXPECT_NEAR(MapPressure(packet(0.5)), 0.5, 0.002);
}

// The expected index is the angle * 254 / 90 cut to a whole number: 30 degrees gives 84.67, hence
// 84, and 64.3 gives 181.
TEST(BrushCurve, MapTiltFollowsThePenAngles) {
  // A rising straight table makes the index visible.
  const POINT line[2] = {{0, 0}, {255, 255}};
  BuildTiltTable(line, 2);
  const int32_t *table = GetTiltTable();
  struct Case {
    QVDPacket p;
    int index;
  } cases[] = {
      {packet(0, 7, 30, 10, 10), 84},   // g is 0: the plain altitude
      {packet(0, 0, 30, 0, 170), 84},   // no angles measured
      {packet(0, 7, 30, 0, 170), 254},  // pen turned against its tilt
      {packet(0, 0, 95, 0, 0), 254},    // beyond upright
      {packet(0, 7, 30, 0, 60), 181},   // arccos(cos 30 cos 60) is 64.3 degrees
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(MapTilt(c.p), table[c.index] / 254.0) << c.index;
}

TEST(BrushCurve, SelectorEngineByteAndName) {
  EXPECT_EQ(CBrushControlParam().GetEngineControl(), 0);
  // A plain shift by 16 bits would give 0x21 here; the expected 0x03 shows that kRandom moves to
  // bit 1 of the engine byte.
  EXPECT_EQ(CBrushControlParam(CBrushControlParam::kPressure | CBrushControlParam::kRandom).GetEngineControl(), 0x03);
  EXPECT_EQ(CBrushControlParam(CBrushControlParam::kTravelDirection).GetEngineControl(), 0x80);
  UCString name, pressure, fixed;
  pressure.LoadStringA(16034);
  fixed.LoadStringA(16030);
  // Both the pressure and the tilt bit are set, and the name expected is that of pressure alone.
  GetControlName(name, 0x30000);
  EXPECT_STREQ(name, pressure);
  GetControlName(name, 0);
  EXPECT_STREQ(name, fixed);
}

}  // namespace
