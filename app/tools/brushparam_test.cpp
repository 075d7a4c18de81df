/*
 * Checks the brush parameter blocks: saving and loading, answering commands, copying, and turning
 * into drawing values or fill flags. The file tests share one path: a Folder hands out numbered
 * names, write() fills such a file through a callback, and read() opens it again so that a second,
 * new block can load it. A Folder has to stay alive until the last read, because its destructor
 * deletes the directory. The tests for commands, drawing values and fill flags need no files.
 */
#include "app/tools/brushparam.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/tools/toolvalues.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "core/documents/qvpagedocument.h"
#include "core/documents/testsupport/qvfakepageview.h"
#include "core/layers/qvlayer.h"

namespace {

// The process id keeps two test processes apart, but not two Folder objects in one process: those
// would hand out the same names, and the first to go would delete the other's files.
struct Folder {
  std::string dir = "/tmp/qv_brushparam_test_" + std::to_string(getpid());
  int next = 0;
  Folder() { UCFileOperation::CreateFolder2(dir.c_str()); }
  ~Folder() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  UCFilePath NewFile() { return UCFilePath((dir + "/p" + std::to_string(next++) + ".pff").c_str()); }
};

UCFilePath write(Folder &folder, const std::function<void(UCPreferenceFile &)> &fill) {
  const UCFilePath path = folder.NewFile();
  UCPreferenceFile f;
  // EXPECT and not ASSERT, since an ASSERT returns without a value and this function must return a
  // path.
  EXPECT_TRUE(f.OpenPreferenceFile(1, path));
  f.SetPreferenceFile("Marker", int32_t{1});  // an empty write leaves no file to read
  fill(f);
  return path;
}

// A failed open leaves only this helper: the callback is not run, the caller carries on with
// unloaded blocks, and its own checks report on those.
void read(const UCFilePath &path, const std::function<void(UCPreferenceFile &)> &use) {
  UCPreferenceFile f;
  ASSERT_TRUE(f.OpenPreferenceFile(0, path));
  use(f);
}

std::string bytes(const UCFilePath &p) {
  std::ifstream in(static_cast<const char *>(p), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every key appears in this order (a key is not the start of a longer one).
void expectKeyOrder(const UCFilePath &path, std::initializer_list<const char *> keys) {
  const std::string data = bytes(path);
  size_t at = 0;
  for (const char *key : keys) {
    const size_t n = std::strlen(key);
    size_t found = data.find(key, at);
    // A hit followed by a letter or digit is the start of a longer key and is passed over. Looking
    // for BrushSize, the hit inside BrushSizeMinimum is followed by M, so the search resumes one
    // character on. The cast keeps isalnum defined for bytes above 127.
    while (found != std::string::npos && found + n < data.size() && std::isalnum(static_cast<unsigned char>(data[found + n])))
      found = data.find(key, found + 1);
    ASSERT_NE(found, std::string::npos) << key;
    at = found + n;
  }
}

// Seven blocks go into one file and come back into seven new ones. The new blocks get the same
// feature bits first, because a key whose bit is clear is skipped on loading and the check would
// see the default.
TEST(BrushParam, BlocksRoundTripEveryEnabledKeyInOrder) {
  Folder folder;
  const QVLengthRange range(600.0, 2, 100.0, 0.1, 1.0);
  CBrushGeneralParam general(&range);
  general.AddFlags(0x50004);
  general.m_size = UCLength(3.5, 2);
  general.m_sizeMinimum = 20;
  general.m_sizeControl.m_flags = CBrushControlParam::kPressure;
  general.m_hardness = 70;
  general.m_hardnessMinimum = 10;
  general.m_hardnessControl.m_flags = CBrushControlParam::kTilt;
  CBrushShapeParam shape(0x30034);
  shape.m_headType = 2;
  shape.m_antiAlias = 1;
  shape.m_keepAlpha = 1;
  shape.m_circleRate = 40;
  shape.m_rateMinimum = 5;
  shape.m_orientation = 12.5;
  shape.m_orientationRange = 90;
  shape.m_orientationStep = 7.5;
  shape.m_cornerCount = 4;
  const POINT square[4] = {{-30, -30}, {30, -30}, {30, 30}, {-30, 30}};
  for (int i = 0; i < 4; ++i) shape.m_corners[i] = square[i];
  CBrushColorParam color;
  color.AddFlags(0x11000);
  color.m_opacity = 55;
  color.m_opacityMinimum = 3;
  color.m_compositeMode = 1;
  CBrushAirbrushParam air;
  air.AddFlags(0x30000);
  air.m_spraySize = UCLength(20.0, 2);
  air.m_density = 9;
  CBrushSamplingParam sampling;
  sampling.AddFlags(0x30006);
  sampling.m_samplingOn = 1;
  sampling.m_samplingLevel = 7.25;
  sampling.m_taperIn = 1;
  sampling.m_taperInLength = UCLength(3.0, 2);
  sampling.m_taperBySpeed = 0;
  sampling.m_sharpCorner = 1;
  CFloodParam flood;
  flood.SetFlags(0x7F);
  flood.m_referLayerType = 2;
  flood.m_notReferDraft = 0;
  flood.m_colorMargin = 33;
  flood.m_soakIntoNarrowArea = 1;
  flood.m_expand = UCLength(-0.5, 2);
  CShapeOpParam op;
  op.SetFlags(0x1);
  op.m_startCenter = 1;
  op.m_horzRate = 2;
  op.m_angleLockStep = 15;

  const UCFilePath path = write(folder, [&](UCPreferenceFile &f) {
    general.Save(f);
    shape.Save(f);
    color.Save(f);
    air.Save(f);
    sampling.Save(f);
    flood.Save(f);
    op.Save(f);
  });
  // The list follows the order of the Save calls above, so swapping two of them fails here
  // whatever values are loaded later. The sampling level is expected under SamplingLevel2;
  // SpecialReads covers the older SamplingLevel key.
  expectKeyOrder(path, {"BrushSize", "BrushSizeMinimum", "ScaleControlParameters", "Hardness", "HardnessMinimum",
                        "HardnessControlParameters", "BrushHeadType", "AntiAlias", "NotChangeAlpha", "TrueCircleRate",
                        "TrueCircleRateMinimum", "HeadRateControlParameters", "HeadOrientation",
                        "HeadOrientationRange", "HeadOrientationStep", "HeadOrientationControlParameters", "PolyCnt",
                        "PolyPt", "ColorOpacity", "ColorOpacityMinimum", "OpacityControlParameters",
                        "ColorCompositMode", "SpraySize", "SpraySizeMinimum", "SprayControlParameters", "Density",
                        "DensityMinimum", "DensityControlParameters", "SamplingOn", "SamplingLevel2",
                        "SamplingBySpeed", "SamplingViewScale", "InDrawLineOn", "InDrawLine", "OutDrawLineOn",
                        "OutDrawLine", "InOutDrawLineBySpeed", "SharpCorner", "FloodReferMultiLayer",
                        "FloodReferLayerType", "FloodNotReferDraft", "FloodVectorCenter", "FloodPixelContinuous",
                        "FloodCloseGapUse", "FloodCloseGap", "FloodColorMargin", "FloodExpandUse", "FloodExpand",
                        "FloodNotReferText", "FloodUseFrame", "FloodSoakIntoNarrowArea", "FloodExpandToDark",
                        "EnableRotate", "AngleLock", "AngleLockStep"});

  CBrushGeneralParam general2(&range);
  general2.AddFlags(0x50004);
  CBrushShapeParam shape2(0x30034);
  CBrushColorParam color2;
  color2.AddFlags(0x11000);
  CBrushAirbrushParam air2;
  air2.AddFlags(0x30000);
  CBrushSamplingParam sampling2;
  sampling2.AddFlags(0x30006);
  CFloodParam flood2;
  flood2.SetFlags(0x7F);
  CShapeOpParam op2;
  op2.SetFlags(0x1);
  read(path, [&](UCPreferenceFile &f) {
    EXPECT_EQ(general2.Load(f), 1);
    EXPECT_EQ(shape2.Load(f), 1);
    EXPECT_EQ(color2.Load(f), 1);
    EXPECT_EQ(air2.Load(f), 1);
    EXPECT_EQ(sampling2.Load(f), 1);
    EXPECT_EQ(flood2.Load(f), 1);
    EXPECT_EQ(op2.Load(f), 1);
  });
  EXPECT_DOUBLE_EQ(general2.m_size.GetAs(2), 3.5);
  EXPECT_EQ(general2.m_sizeMinimum, 20);
  EXPECT_EQ(general2.m_sizeControl.m_flags, CBrushControlParam::kPressure);
  EXPECT_EQ(general2.m_hardness, 70);
  EXPECT_EQ(general2.m_hardnessControl.m_flags, CBrushControlParam::kTilt);
  EXPECT_EQ(shape2.m_headType, 2);
  EXPECT_EQ(shape2.m_antiAlias, 1);
  EXPECT_EQ(shape2.m_keepAlpha, 1);
  EXPECT_EQ(shape2.m_circleRate, 40);
  EXPECT_EQ(shape2.m_rateMinimum, 5);
  EXPECT_DOUBLE_EQ(shape2.m_orientation, 12.5);
  EXPECT_DOUBLE_EQ(shape2.m_orientationStep, 7.5);
  ASSERT_EQ(shape2.m_cornerCount, 4);
  EXPECT_EQ(shape2.m_corners[3].x, -30);
  EXPECT_EQ(color2.m_opacity, 55);
  EXPECT_EQ(color2.m_compositeMode, 1);
  EXPECT_DOUBLE_EQ(air2.m_spraySize.GetAs(2), 20.0);
  EXPECT_EQ(air2.m_density, 9);
  EXPECT_DOUBLE_EQ(sampling2.m_samplingLevel, 7.25);
  EXPECT_EQ(sampling2.m_taperIn, 1);
  EXPECT_DOUBLE_EQ(sampling2.m_taperInLength.GetAs(2), 3.0);
  EXPECT_EQ(sampling2.m_taperBySpeed, 0);
  EXPECT_EQ(sampling2.m_sharpCorner, 1);
  EXPECT_EQ(flood2.m_referLayerType, 2);
  EXPECT_EQ(flood2.m_notReferDraft, 0);
  EXPECT_DOUBLE_EQ(flood2.m_colorMargin, 33);
  EXPECT_EQ(flood2.m_soakIntoNarrowArea, 1);
  EXPECT_DOUBLE_EQ(flood2.m_expand.GetAs(2), -0.5);
  EXPECT_EQ(op2.m_startCenter, 1);
  EXPECT_DOUBLE_EQ(op2.m_horzRate, 2);
  EXPECT_EQ(op2.m_angleLockStep, 15);
}

// A feature bit gates three things at once: Save leaves the key out, Load ignores a stored key,
// and DoCommand does not answer. The first is shown with the opacity minimum, the other two with
// hardness.
TEST(BrushParam, AClearFeatureBitNeitherReadsWritesNorSteps) {
  Folder folder;
  CBrushColorParam color;  // bit 0x10000 (the minimum) clear
  color.m_opacityMinimum = 40;
  const UCFilePath saved = write(folder, [&](UCPreferenceFile &f) { color.Save(f); });
  EXPECT_EQ(bytes(saved).find("ColorOpacityMinimum"), std::string::npos);

  const UCFilePath stored = write(folder, [](UCPreferenceFile &f) { f.SetPreferenceFile("Hardness", int32_t{20}); });
  const QVLengthRange range(600.0, 2, 100.0, 0.1, 1.0);
  CBrushGeneralParam general(&range);  // hardness bit 0x4 clear
  general.m_hardness = 90;
  read(stored, [&](UCPreferenceFile &f) { general.Load(f); });
  EXPECT_EQ(general.m_hardness, 90);
  // With the bit clear both the answer and changeKind stay 0. That differs from a command that is
  // known but has no room to move, which answers 0 and still sets changeKind, as the size at its
  // maximum does in CommandTable.
  PARAM_COMMAND cmd{46230, 0};
  EXPECT_EQ(general.DoCommand(cmd), 0);
  EXPECT_EQ(cmd.changeKind, 0u);
  EXPECT_EQ(general.m_hardness, 90);
}

// Checks the answer, the reported kind of change and the field itself. The rows share the blocks,
// which keep their state, so the order of rows counts: 46220 steps the size above 1.0, and 46221
// is then expected to bring it back.
TEST(BrushParam, CommandTable) {
  const QVLengthRange range(600.0, 2, 100.0, 0.1, 1.0);
  CBrushGeneralParam general(&range);
  general.AddFlags(0x4);
  CBrushShapeParam shape(0x10);
  CBrushColorParam color;
  CBrushAirbrushParam air;
  CBrushStrokeParam stroke;
  CBrushSamplingParam sampling;
  sampling.AddFlags(0x2);
  CFloodParam flood;
  CShapeOpParam op;
  op.SetFlags(0x1);
  struct Case {
    CCommonParamBase *block;
    uint32_t id;
    int answer;
    uint32_t kind;
    std::function<bool()> changed;
  } cases[] = {
      {&shape, 46104, 1, 12, [&] { return shape.m_antiAlias == 1; }},
      {&op, 46106, 1, 0, [&] { return op.m_startCenter == 1; }},
      {&op, 46107, 1, 0, [&] { return op.m_rateLock == 1; }},
      {&op, 46108, 1, 0, [&] { return op.m_enableRotate == 1; }},
      {&sampling, 46200, 1, 10, [&] { return sampling.m_taperIn == 1; }},
      {&sampling, 46201, 1, 11, [&] { return sampling.m_taperOut == 1; }},
      {&sampling, 46202, 1, 0, [&] { return sampling.m_samplingOn == 1; }},
      {&sampling, 46203, 1, 0, [&] { return sampling.m_taperBySpeed == 0; }},
      {&sampling, 46204, 1, 0, [&] { return sampling.m_samplingBySpeed == 0; }},
      {&sampling, 46205, 1, 0, [&] { return sampling.m_samplingViewScale == 0; }},
      {&general, 46220, 1, 1, [&] { return general.m_size.GetAs(2) > 1.0; }},
      {&general, 46221, 1, 1, [&] { return std::fabs(general.m_size.GetAs(2) - 1.0) < 1e-9; }},
      {&color, 46223, 1, 2, [&] { return color.m_opacity < 100; }},
      {&stroke, 46224, 1, 4, [&] { return stroke.m_intervalPercent > 25; }},
      {&air, 46226, 1, 8, [&] { return air.m_spraySize.GetAs(2) > 10.0; }},
      {&air, 46228, 1, 9, [&] { return air.m_density == 5; }},
      {&general, 46231, 1, 3, [&] { return general.m_hardness < 100; }},
      {&sampling, 46232, 1, 0, [&] { return sampling.m_taperInLength.GetAs(2) > 5.0; }},
      {&sampling, 46235, 1, 0, [&] { return sampling.m_taperOutLength.GetAs(2) < 5.0; }},
      {&sampling, 46236, 1, 0, [&] { return sampling.m_samplingLevel > 4.0; }},
      {&flood, 46309, 1, 0, [&] { return flood.m_expandUse == 1; }},
      {&flood, 46310, 1, 0, [&] { return flood.m_closeGapUse == 1; }},
      {&flood, 46311, 1, 0, [&] { return flood.m_referMultiLayer == 1; }},
      {&flood, 46312, 1, 0, [&] { return flood.m_pixelContinuous == 0; }},
      {&color, 46104, 0, 0, [] { return true; }},  // not the colour's
  };
  for (const Case &c : cases) {
    PARAM_COMMAND cmd{c.id, 0};
    EXPECT_EQ(c.block->DoCommand(cmd), c.answer) << c.id;
    EXPECT_EQ(cmd.changeKind, c.kind) << c.id;
    EXPECT_TRUE(c.changed()) << c.id;
  }

  // Puts the largest allowed size into the block. One more step up changes nothing, so the answer
  // is 0, yet changeKind is still 1: the command was recognised as a size command.
  range.GetLengthMax(general.m_size, 2, 600);
  PARAM_COMMAND atMax{46220, 0};
  EXPECT_EQ(general.DoCommand(atMax), 0);
  EXPECT_EQ(atMax.changeKind, 1u);

  CBrushToolParam brush;
  PARAM_COMMAND toColor{46222, 0};
  brush.m_color.m_opacity = 50;
  EXPECT_EQ(brush.DoCommand(toColor), 1);
  EXPECT_GT(brush.m_color.m_opacity, 50);
}

TEST(BrushParam, SpecialReads) {
  Folder folder;
  struct Case {
    const char *what;
    std::function<void(UCPreferenceFile &)> stored;
    std::function<void(const UCFilePath &)> check;
  } cases[] = {
      {"old sampling level",
       [](UCPreferenceFile &f) { f.SetPreferenceFile("SamplingLevel", int32_t{50}); },
       [](const UCFilePath &p) {
         // A stored 50 under the older key must arrive as 20.0, so the old value is converted to
         // another scale and not copied.
         CBrushSamplingParam s;
         read(p, [&](UCPreferenceFile &f) { s.Load(f); });
         EXPECT_DOUBLE_EQ(s.m_samplingLevel, 20.0);
       }},
      {"old taper switch",
       [](UCPreferenceFile &f) {
         // Both separate switches say on while the joint InOutDrawLine says off. The joint key
         // must win, leaving both tapers off.
         f.SetPreferenceFile("InDrawLineOn", int32_t{1});
         f.SetPreferenceFile("OutDrawLineOn", int32_t{1});
         f.SetPreferenceFile("InOutDrawLine", int32_t{0});
       },
       [](const UCFilePath &p) {
         CBrushSamplingParam s;
         s.AddFlags(0x2);
         read(p, [&](UCPreferenceFile &f) { s.Load(f); });
         EXPECT_EQ(s.m_taperIn, 0);
         EXPECT_EQ(s.m_taperOut, 0);
       }},
      {"reference type",
       [](UCPreferenceFile &f) { f.SetPreferenceFile("FloodReferLayerType", int32_t{7}); },
       [](const UCFilePath &p) {
         CFloodParam fl;
         read(p, [&](UCPreferenceFile &f) { fl.Load(f); });
         EXPECT_EQ(fl.m_referLayerType, 0);
         EXPECT_EQ(fl.m_notReferDraft, 0);  // missing reads 0, not the default 1
       }},
      {"negative reference type",
       [](UCPreferenceFile &f) { f.SetPreferenceFile("FloodReferLayerType", int32_t{-1}); },
       [](const UCFilePath &p) {
         // Load lets -1 through, while it turns the 7 above into 0. It takes CorrectWrongValue to
         // repair the negative value, and its non-zero answer tells that something was changed.
         CFloodParam fl;
         read(p, [&](UCPreferenceFile &f) { fl.Load(f); });
         EXPECT_EQ(fl.m_referLayerType, -1);
         EXPECT_NE(fl.CorrectWrongValue(), 0);
         EXPECT_EQ(fl.m_referLayerType, 0);
       }},
      {"short polygon",
       [](UCPreferenceFile &f) {
         f.SetPreferenceFile("PolyCnt", int32_t{2});
         f.SetPreferenceFile("PolyPt", "(1,2)(3,4)");
       },
       [](const UCFilePath &p) {
         // Two points make no polygon. The block must end up with three corners, and with -30 for
         // the first y where the file says 2, so the stored points are dropped along with the
         // count.
         CBrushShapeParam s(0x4);
         read(p, [&](UCPreferenceFile &f) { s.Load(f); });
         EXPECT_EQ(s.m_cornerCount, 3);
         EXPECT_EQ(s.m_corners[0].y, -30);
       }},
      {"composite mode missing and out of range",
       [](UCPreferenceFile &f) { f.SetPreferenceFile("ColorOpacity", int32_t{30}); },
       [](const UCFilePath &p) {
         CBrushColorParam c;
         c.AddFlags(0x1000);
         read(p, [&](UCPreferenceFile &f) { c.Load(f); });
         EXPECT_EQ(c.m_compositeMode, 2);
         c.m_compositeMode = 5;
         c.CorrectWrongValue();
         EXPECT_EQ(c.m_compositeMode, 2);
       }},
      {"interval from an old length",
       [](UCPreferenceFile &f) { WriteLength(f, "StrokeInterval", UCLength(1.0, 2)); },
       [](const UCFilePath &p) {
         // The file holds only a length, so Load needs the brush size to get a percentage: 1.0 of
         // 4.0 is 25.
         CBrushStrokeParam s;
         read(p, [&](UCPreferenceFile &f) { s.Load(f, UCLength(4.0, 2)); });
         EXPECT_EQ(s.m_intervalPercent, 25);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    c.check(write(folder, c.stored));
  }
}

// Save is given the brush size so that it can keep length and percentage in step. Which of the two
// leads depends on the flags of the stroke block: a new block leads with the percentage, a cleared
// one with the length.
TEST(BrushParam, IntervalOnSaving) {
  Folder folder;
  CBrushStrokeParam byPercent;
  byPercent.m_intervalPercent = 25;
  // 25 percent of a size of 2.0 is 0.5, and that is the length expected back although
  // byPercent.m_interval was not set.
  const UCFilePath a = write(folder, [&](UCPreferenceFile &f) { byPercent.Save(f, UCLength(2.0, 2)); });
  CBrushStrokeParam readA;
  read(a, [&](UCPreferenceFile &f) { readA.Load(f, UCLength(2.0, 2)); });
  EXPECT_NEAR(readA.m_interval.GetAs(2), 0.5, 1e-9);

  CBrushStrokeParam byLength;
  // Without flags the length decides. 1.0 of 4.0 is 25 percent, so the 80 set below is overruled.
  byLength.SetFlags(0);
  byLength.m_interval = UCLength(1.0, 2);
  byLength.m_intervalPercent = 80;
  const UCFilePath b = write(folder, [&](UCPreferenceFile &f) { byLength.Save(f, UCLength(4.0, 2)); });
  CBrushStrokeParam readB;
  read(b, [&](UCPreferenceFile &f) { readB.Load(f, UCLength(4.0, 2)); });
  EXPECT_EQ(readB.m_intervalPercent, 25);
}

// Adding the bit does not touch a value already set up; SetDefault looks at the bit and then picks
// 1. Code that adds flags after construction has to call SetDefault again to get the matching
// default.
TEST(BrushParam, SoakDefaultFollowsTheBitAtDefaultTime) {
  CFloodParam late;
  late.AddFlags(0x20);
  EXPECT_EQ(late.m_soakIntoNarrowArea, 0);
  late.SetDefault();
  EXPECT_EQ(late.m_soakIntoNarrowArea, 1);
}

// The target starts without a pattern object and gets one in the copy. The last check makes sure
// it is a separate object and not the source's pointer.
TEST(BrushParam, CopyFromTakesTheFeatureWordAndSelectors) {
  CBrushShapeParam from(0x8 | 0x20000);
  from.m_orientationControl.m_flags = CBrushControlParam::kAzimuth;
  from.m_headType = 1;
  CBrushShapeParam to;
  EXPECT_EQ(to.GetPatternParam(), nullptr);
  to.CopyFrom(from);
  EXPECT_EQ(to.GetFlags(), from.GetFlags());
  EXPECT_EQ(to.m_orientationControl.m_flags, CBrushControlParam::kAzimuth);
  EXPECT_NE(to.GetPatternParam(), nullptr);
  EXPECT_NE(to.GetPatternParam(), from.GetPatternParam());
}

class PlainLayer : public QVLayer {
 public:
  PlainLayer() = default;
};

// Answers from plain fields, so one view can be changed between calls. rotate is in degrees; the
// other two are switches.
class TurnedView : public QVFakePageView {
 public:
  using QVFakePageView::QVFakePageView;
  int GetRotate() override { return rotate; }
  int GetReverseH() override { return reverseH; }
  int GetReverseV() override { return reverseV; }
  int rotate = 0, reverseH = 0, reverseV = 0;
};

UCPatternDrawParam::PDPARAM_SIZE sizeOf(const UCPatternDrawParam &d) {
  UCPatternDrawParam::PDPARAM_SIZE p;
  d.GetSizeParam(p);
  return p;
}
UCPatternDrawParam::PDPARAM_ROTATE rotateOf(const UCPatternDrawParam &d) {
  UCPatternDrawParam::PDPARAM_ROTATE p;
  d.GetRotateParam(p);
  return p;
}
UCPatternDrawParam::PDPARAM_HARDNESS hardnessOf(const UCPatternDrawParam &d) {
  UCPatternDrawParam::PDPARAM_HARDNESS p;
  d.GetHardnessParam(p);
  return p;
}
UCPatternDrawParam::PDPARAM_COLOR colorOf(const UCPatternDrawParam &d) {
  UCPatternDrawParam::PDPARAM_COLOR p;
  d.GetColorParam(p);
  return p;
}

// Fills the same draw object repeatedly while the inputs change, so each call has to overwrite
// what the last one left. The page is 600 dpi and the layer 300, which halves sizes once both are
// given.
TEST(BrushParam, FillDrawParam) {
  QVPageDocument page;
  page.GetPageInfo()->SetBaseResolution(600);
  TurnedView view(&page);
  PlainLayer layer;
  layer.SetResolution(300);
  layer.SetBitCount(8);

  CBrushToolParam brush;
  brush.m_general.m_size = UCLength(1.0, 3);  // an inch
  brush.m_shape.m_orientation = 90;
  brush.m_general.m_hardness = 50;
  brush.m_color.m_opacity = 40;
  UCPatternDrawParam draw;
  brush.FillDrawParam(draw, nullptr, nullptr);
  EXPECT_EQ(sizeOf(draw).nSize, 600);  // at the size's own 600 dpi
  EXPECT_NEAR(rotateOf(draw).fAngle, 3.14159265 / 2, 1e-6);

  view.rotate = 30;
  brush.FillDrawParam(draw, &view, &layer);
  EXPECT_EQ(sizeOf(draw).nSize, 300);  // page pixels to layer pixels
  // 90 degrees of the tip less 30 of the view gives 60.
  EXPECT_NEAR(rotateOf(draw).fAngle, 60 * 3.14159265 / 180, 1e-6);
  // 50 percent of 255 is 127.5, cut down to 127; the opacity of 40 percent is exactly 102.
  EXPECT_EQ(hardnessOf(draw).nHardness, 127);
  EXPECT_EQ(colorOf(draw).nOpacity, 102);

  view.reverseH = 1;
  brush.FillDrawParam(draw, &view, &layer);
  // One mirrored axis reverses the sense of turning: 360 - 60 = 300 degrees.
  EXPECT_NEAR(rotateOf(draw).fAngle, 300 * 3.14159265 / 180, 1e-5);
  view.reverseV = 1;  // both axes: a turn, not a mirror
  brush.FillDrawParam(draw, &view, &layer);
  EXPECT_NEAR(rotateOf(draw).fAngle, 60 * 3.14159265 / 180, 1e-6);

  // A pixel of one bit is either set or not, so hardness, opacity and both floors are expected at
  // the full 255, whatever the brush says (50 and 40 here).
  layer.SetBitCount(1);
  brush.FillDrawParam(draw, &view, &layer);
  EXPECT_EQ(hardnessOf(draw).nHardness, 255);
  EXPECT_EQ(hardnessOf(draw).nFloor, 255);
  EXPECT_EQ(colorOf(draw).nOpacity, 255);
  EXPECT_EQ(colorOf(draw).nFloor, 255);

  // Far less than one layer pixel; the size is held at 1 and does not fall to 0.
  brush.m_general.m_size = UCLength(0.001, 2);
  brush.FillDrawParam(draw, &view, &layer);
  EXPECT_EQ(sizeOf(draw).nSize, 1);
  brush.m_general.m_size = UCLength(0.9, 3);  // 540 page pixels, 270 layer pixels
  brush.FillDrawParam(draw, &view, &layer);
  EXPECT_EQ(sizeOf(draw).nSize, 270);
}

// The first row shows that type is ignored while multi is 0. The next four give types 0 to 3 the
// bits 0x10, 0x40, 0x20 and 0x800, which are not in rising order, and type 9 adds nothing.
TEST(BrushParam, FloodFillFlags) {
  struct Case {
    // contiguous works the other way round: the rows that expect no option bits have it at 1. The
    // last row sets it to 0 and the other six options to 1, and expects seven bits.
    int multi, type, draft, center, contiguous, text, frame, soak, dark;
    uint32_t want;
  } cases[] = {
      {0, 3, 0, 0, 1, 0, 0, 0, 0, 0},
      {1, 0, 0, 0, 1, 0, 0, 0, 0, 0x10},
      {1, 1, 0, 0, 1, 0, 0, 0, 0, 0x40},
      {1, 2, 0, 0, 1, 0, 0, 0, 0, 0x20},
      {1, 3, 0, 0, 1, 0, 0, 0, 0, 0x800},
      {1, 9, 0, 0, 1, 0, 0, 0, 0, 0},
      {0, 0, 1, 1, 0, 1, 1, 1, 1, 0x100 | 0x200 | 0x4 | 0x400 | 0x400000 | 0x4000000 | 0x800000},
  };
  for (const Case &c : cases)
    EXPECT_EQ(MakeFloodFillFlags(c.multi, c.type, c.draft, c.center, c.contiguous, c.text, c.frame, c.soak, c.dark),
              c.want);
}

}  // namespace
