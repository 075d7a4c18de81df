/*
 * Exercises the preference object from end to end against a temporary home: defaults on
 * construction, saving and loading through the settings section, copying by page, pushing into the
 * core and looking up tool cursors. Most tests build one object with the fixture's environment,
 * change members directly or through the field table, and compare the result with a second object
 * or with the raw stored keys. Table-driven checks reach members through the pointers that
 * GetFields returns, so they follow the table. Two pieces of state outlive a test, the
 * pressure-curve flag and the input-method switch.
 */
#include "app/shell/apppreference.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/controls/ucwedit.h"
#include "app/shell/testsupport/shellhome.h"
#include "app/shell/userenvironment.h"
#include "common/pref/ucregkey.h"
#include "core/layers/qvlayerproperty.h"
#include "platform/ulw/ulfile.h"

namespace {

// Linear search by exact, case-sensitive key; a key that is not in the table gives nullptr, which
// valueOf reports as a test failure.
const CAppPreference::Field *field(const char *key) {
  int n = 0;
  const CAppPreference::Field *f = CAppPreference::GetFields(n);
  for (int i = 0; i < n; ++i)
    if (std::strcmp(f[i].key, key) == 0) return &f[i];
  return nullptr;
}

// Reads a numeric field as a double by testing which member pointer is set. Both 32-bit integer
// kinds fit a double exactly, so colours compare without loss. Lengths are read in unit 2,
// millimetres. Strings and paths have no branch and give -12345, the same value as an unknown key.
double valueOf(const CAppPreference &p, const char *key) {
  const CAppPreference::Field *f = field(key);
  EXPECT_NE(f, nullptr) << key;
  if (!f) return -12345;
  if (f->i) return p.*f->i;
  if (f->u) return p.*f->u;
  if (f->d) return p.*f->d;
  if (f->l) return (p.*f->l).GetAs(2);
  return -12345;
}

// Gives each test its own home and environment. The home is declared before the environment
// because members are constructed in declaration order and the environment takes the home as its
// argument; swapping them would pass an object not yet constructed.
class Preferences : public ::testing::Test {
 protected:
  void SetUp() override { env.Init(7); }
  // Values written straight into the section, as an older version left them.
  template <class Fill>
  void Store(Fill fill) {
    UCRegKey key;
    // A failed ASSERT leaves only Store, not the calling test, which would then go on with nothing
    // stored.
    ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "PrefInfo", UCRegKey::kWrite));
    fill(key);
    key.Close();
  }
  ShellHome home;
  TestEnvironment env{home};
};

TEST_F(Preferences, Defaults) {
  const CAppPreference p(&env);
  // Unsigned fields keep the high bit: 0xFF0000FF is expected as 4278190335, not as a negative
  // number, while the signed open-align field is expected as -1.
  struct Case {
    const char *key;
    double value;
  } cases[] = {
      {"PrefMemoryFolderSetting", 0},       {"PrefOtherThumbnailDPIIndex", 1},
      {"PrefStoryThumbnailViewMode", 1},    {"PrefPageTransparenceArea", 1},
      {"PrefPageTransparenceColor", 0x00FF00FF}, {"PrefPageTransformGuideColor", 0xFF0000FFu},
      {"PrefPageTransformGuideWidth", 2},   {"PrefPageVertLayerMoveLength", 5},
      {"PrefUndoTime", 0.2},                {"PrefUndoCount", 30},
      {"PrefFrameColor", 0x00FFFF00},       {"PrefTextFrameColor", 0x00FFFF80},
      {"PrefScaleAngleDegreeStepV2", 15},   {"PrefRulerRotateDegree", 5},
      {"PrefRulerZoom", 10},                {"PrefPageCurrentRulerColor", 0x8000},
      {"PrefRulerFrameLineColor", 0xFFC00000u}, {"PrefRulerTransparency", 80},
      {"PrefRulerFrameLineWidth", 0.7},     {"PrefRulerHorzSetLength", 2},
      {"PrefRulerVertSetLength", 5},        {"PrefRulerFrameMarginLength", 10},
      {"PrefLayerPaletteThumbnailMode", 0}, {"PrefToolFrickerReduction", 6},
      {"PrefToolShiftMS", 500},             {"PrefToolSpecialOPRadian", 1.5707963267948966},
      {"PrefPrintUseThreadCount", 3},       {"PrefOtherTextUnit", 5},
      {"PrefOtherSelectedItemColor", 0x00FF9696}, {"PrefOtherPropertyOpenAlign", -1},
      {"PrefOtherIMEEditControll", 1},      {"PrefOhterIntroductionMode", 2},
      {"PrefTabletUseWintab", 1},           {"PrefTabletUseTabletPC", 0},
      {"PrefTabletPadmoteCalibration", 1},
  };
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(valueOf(p, c.key), c.value) << c.key;
  const int32_t steps[] = {32768, 16384, 8192, 6144, 4096, 2730, 2048, 1365, 1024, 512, 256, 128, 64, 32};
  // The first 14 steps carry scales and the remaining 16 must be zero, so index 13 gives 32 and
  // index 14 gives 0.
  for (int i = 0; i < PREF_SCALE_STEPS; ++i) EXPECT_EQ(p.GetScaleStep(i), i < 14 ? steps[i] : 0) << i;
  EXPECT_EQ(p.m_otherGlobalLengthUnit, 2);
  EXPECT_STREQ(p.m_memoryFolderPath, env.GetTempFolder());
  EXPECT_EQ(p.m_pressurePointCount, 2);
  EXPECT_EQ(p.m_pressurePoints[1].x, 4096);
  EXPECT_EQ(p.GetThumbnailDPI(), 37.5);
  // No profile files beside the program: no profile names.
  EXPECT_STREQ(p.m_iccProfCMYKProfName, "");
  EXPECT_STREQ(p.m_iccProfRGBProfName, "");
}

TEST_F(Preferences, ProfileNamesOnlyWithTheirFiles) {
  // The profile has to exist before the object is built, since the constructor's defaults decide
  // on the name by looking for the file. Only the CMYK file is created, so the RGB name stays
  // empty.
  ShellHome::WriteFile(home.Root() + "/prog/ICCProfiles/CMYKProfiles/JapanColor2001Coated.icc", "x");
  const CAppPreference p(&env);
  EXPECT_STREQ(p.m_iccProfCMYKProfName, "JapanColor2001Coated.icc");
  EXPECT_STREQ(p.m_iccProfRGBProfName, "");
  std::string n;
  ASSERT_TRUE(ulPathToNative(p.GetCMYKProfilePath(), n));
  EXPECT_EQ(n, home.Root() + "/prog/ICCProfiles/CMYKProfiles/JapanColor2001Coated.icc");
}

TEST_F(Preferences, EveryValueRoundTrips) {
  CAppPreference p(&env);
  int n = 0;
  const CAppPreference::Field *f = CAppPreference::GetFields(n);
  for (int i = 0; i < n; ++i) {
    // Values no default has; the quality type stays within what loading keeps.
    const int32_t v = std::strcmp(f[i].key, "PrefPageQualityType") == 0 ? 1 : 1000 + i;
    // Adding the index makes each value distinct, so two keys that were swapped or shared by
    // mistake would show up in the comparison.
    if (f[i].i) p.*f[i].i = v;
    // The top bit is set, so a colour that passed through a signed conversion with clamping would
    // not come back equal.
    if (f[i].u) p.*f[i].u = 0x80000000u + static_cast<uint32_t>(i);
    // Quarters are exact in binary, which allows the plain equality check after loading.
    if (f[i].d) p.*f[i].d = i + 0.25;
    if (f[i].s) (p.*f[i].s).Format("text %d", i);
    if (f[i].p) p.*f[i].p = (std::string("/stored/") + std::to_string(i)).c_str();
    if (f[i].l) p.*f[i].l = UCLength(i + 0.5, 2);
  }
  // The two keys of the new-story structure hold one field.
  const int32_t structure = p.m_storyNewStructure;
  // Type and direction run in opposite ways, 1 to 13 and 12 down to 0, so mixing up groups or the
  // two arrays is noticed. Directions above 7 must survive too: loading returns them as stored.
  for (int g = 0; g < PREF_CURSOR_GROUPS; ++g) {
    p.m_cursorType[g] = g + 1;
    p.m_cursorDirection[g] = 12 - g;
  }
  for (int s = 0; s < PREF_SCALE_STEPS; ++s) p.SetScaleStep(s, 5000 - s);
  // The member has 64 bits but its stored form 32, so the value stays just below the signed limit,
  // 0x7FFFFFFF.
  p.m_introductionLastTime = 0x7FFFFFF0;
  p.m_pressurePointCount = 3;
  p.m_pressurePoints[1] = POINT{1000, 3000};
  p.m_pressurePoints[2] = POINT{4096, 4096};
  _LAYER_PROP prop;
  // Fetching the preset first keeps its other properties; only the name and the opacity are
  // replaced before it is set again.
  p.GetLayerProperty(prop, 513);
  prop.name = "Inked";
  prop.opacity = 42;
  p.SetLayerProperty(prop, 513);
  ASSERT_EQ(p.Save(), 1);

  // The second object starts from defaults, so matching the changed values proves that they came
  // from the store.
  CAppPreference q(&env);
  ASSERT_EQ(q.Load(), 1);
  for (int i = 0; i < n; ++i) {
    if (f[i].i) {
      EXPECT_EQ(q.*f[i].i, p.*f[i].i) << f[i].key;
    }
    if (f[i].u) {
      EXPECT_EQ(q.*f[i].u, p.*f[i].u) << f[i].key;
    }
    if (f[i].d) {
      EXPECT_EQ(q.*f[i].d, p.*f[i].d) << f[i].key;
    }
    if (f[i].s) {
      EXPECT_STREQ(q.*f[i].s, p.*f[i].s) << f[i].key;
    }
    if (f[i].p) {
      EXPECT_STREQ(q.*f[i].p, p.*f[i].p) << f[i].key;
    }
    if (f[i].l) {
      EXPECT_TRUE(q.*f[i].l == p.*f[i].l) << f[i].key;
    }
  }
  // Both keys of the shared field were assigned in turn and the later one won; its value was taken
  // after that loop.
  EXPECT_EQ(q.m_storyNewStructure, structure);
  for (int g = 0; g < PREF_CURSOR_GROUPS; ++g) {
    EXPECT_EQ(q.m_cursorType[g], g + 1);
    EXPECT_EQ(q.m_cursorDirection[g], 12 - g);
  }
  for (int s = 0; s < PREF_SCALE_STEPS; ++s) EXPECT_EQ(q.GetScaleStep(s), 5000 - s);
  EXPECT_EQ(q.m_introductionLastTime, 0x7FFFFFF0);
  EXPECT_EQ(q.m_pressurePointCount, 3);
  EXPECT_EQ(q.m_pressurePoints[1].y, 3000);
  // The flag belongs to the program and describes the latest load, so it has to be read before
  // another object loads.
  EXPECT_EQ(CAppPreference::IsPressureCurveFound(), 1);
  q.GetLayerProperty(prop, 513);
  EXPECT_STREQ(prop.name, "Inked");
  EXPECT_EQ(prop.opacity, 42);
}

TEST_F(Preferences, OlderStoresAndDamagedValues) {
  Store([](UCRegKey &k) {
    // Fallback keys hold plain numbers that loading turns into millimetre lengths: the integer 7
    // becomes UCLength(7, 2) and 3.5 becomes UCLength(3.5, 2).
    k.SetValue(int32_t(7), "PrefRulerFrameMargin");
    k.SetValue(3.5, "PrefRulerHorzMove");
    k.SetValue(UCLength(4, 2), "PrefRulerVertMoveLength");
    k.SetValue(9.0, "PrefRulerVertMove");  // the length is there: the older value is ignored
    k.SetValue(int32_t(5), "PrefPageQualityType");
    k.SetValue(int32_t(3), "PrefOtherGlobalLengthUnit");
    // Step 12 is left out. One missing step makes loading keep the default table as a whole, so
    // step 0 stays 32768 although 777 was stored for it.
    for (int i = 0; i < 30; ++i)
      if (i != 12) k.SetValue(int32_t(777), ("PrefScaleAngleDegreeStep" + std::to_string(i)).c_str());
  });
  CAppPreference p(&env);
  ASSERT_EQ(p.Load(), 1);
  EXPECT_TRUE(p.m_rulerFrameMarginLength == UCLength(7, 2));
  EXPECT_TRUE(p.m_rulerHorzMoveLength == UCLength(3.5, 2));
  EXPECT_TRUE(p.m_rulerVertMoveLength == UCLength(4, 2));
  EXPECT_EQ(p.m_pageQualityType, 1);
  EXPECT_EQ(p.m_otherGlobalLengthUnit, 2);
  EXPECT_EQ(p.GetScaleStep(0), 32768);
  EXPECT_EQ(p.GetScaleStep(13), 32);
  EXPECT_EQ(p.GetScaleStep(20), 0);
  // No curve was stored here, so the load must also clear a flag left at 1 by an earlier load.
  EXPECT_EQ(CAppPreference::IsPressureCurveFound(), 0);

  // A changed unit is written but comes back as 2.
  p.m_otherGlobalLengthUnit = 4;
  ASSERT_EQ(p.Save(), 1);
  CAppPreference q(&env);
  q.Load();
  EXPECT_EQ(q.m_otherGlobalLengthUnit, 2);
  // The frame margin is stored beside its length in whole millimetres.
  p.m_rulerFrameMarginLength = UCLength(8.9, 2);
  p.Save();
  UCRegKey key;
  ASSERT_TRUE(key.Open(env.GetPreferenceFolder(), "PrefInfo", UCRegKey::kRead));
  int32_t mm = 0;
  EXPECT_TRUE(key.GetValue(mm, "PrefRulerFrameMargin"));
  EXPECT_EQ(mm, 8);
}

TEST_F(Preferences, LayerPresetsByKind) {
  CAppPreference p(&env);
  _LAYER_PROP a, b;
  for (int i = 0; i < 30; ++i) {
    _LAYER_PROP prop;
    prop.name.Format("preset %d", i);
    prop.opacity = i;
    // Presets are addressed by layer kind, and the kind table is not in numeric order: kind 263 is
    // at index 7 and kind 264 at index 6.
    p.SetLayerProperty(prop, kQVPresetLayerKinds[i]);
  }
  p.GetLayerProperty(a, 263);
  EXPECT_STREQ(a.name, "preset 7");
  p.GetLayerProperty(b, 264);
  EXPECT_STREQ(b.name, "preset 6");
  _LAYER_PROP outside;
  outside.name = "x";
  outside.opacity = 99;
  // Kind 271 has no preset. Setting it is ignored, and getting it overwrites the output with an
  // empty name and zero opacity instead of leaving "x" and 99.
  p.SetLayerProperty(outside, 271);
  p.GetLayerProperty(outside, 271);
  EXPECT_STREQ(outside.name, "");
  EXPECT_EQ(outside.opacity, 0);
  // Reading all 30 back shows that the ignored call changed no preset's opacity.
  for (int i = 0; i < 30; ++i) {
    p.GetLayerProperty(a, kQVPresetLayerKinds[i]);
    EXPECT_EQ(a.opacity, i);
  }
}

TEST_F(Preferences, CopyByPage) {
  CAppPreference src(&env), dst(&env);
  src.m_undoCount = 99;               // page 4
  src.m_rulerZoom = 3;                // page 7
  src.m_tabletUseWintab = 0;          // page 12
  src.m_userDataFolder = "/elsewhere";  // page 13
  src.SetScaleStep(0, 1);             // page 6
  dst.CopyFrom(src, 4);
  EXPECT_EQ(dst.m_undoCount, 99);
  EXPECT_EQ(dst.m_rulerZoom, 10);
  EXPECT_EQ(dst.m_tabletUseWintab, 1);
  dst.CopyFrom(src, 13);
  EXPECT_STREQ(dst.m_userDataFolder, "/elsewhere");
  // The scale steps belong to page 6, so copying page 13 leaves them at their default.
  EXPECT_EQ(dst.GetScaleStep(0), 32768);
  dst.CopyFrom(src, 12);
  EXPECT_EQ(dst.m_tabletUseWintab, 0);
  CAppPreference all(&env);
  // Page 0 is not limited to one page: the ruler zoom of page 7 and the scale steps of page 6 both
  // arrive.
  all.CopyFrom(src, 0);
  EXPECT_EQ(all.m_rulerZoom, 3);
  EXPECT_EQ(all.GetScaleStep(0), 1);
  const CAppPreference copy(src);
  EXPECT_EQ(copy.m_undoCount, 99);
}

TEST_F(Preferences, PushToCore) {
  CAppPreference p(&env);
  p.m_rulerFrameMarginLength = UCLength(12, 2);
  p.m_rulerVertSetLength = UCLength(6, 2);
  p.m_rulerFrameLineColor = 0x11223344;
  p.m_textFrameColor = 0x55;
  p.m_iccProfRenderingIntent = 3;
  p.m_iccProfRGBProfName = "ColorMatchRGB.icc";
  p.m_otherIMEEditControll = 0;
  _LAYER_PROP prop;
  prop.name = "pushed";
  p.SetLayerProperty(prop, 257);
  QVMain core;
  p.PushToCore(core);
  EXPECT_TRUE(core.m_frameMargin == UCLength(12, 2));
  EXPECT_TRUE(core.m_vertFrameGap == UCLength(6, 2));
  EXPECT_EQ(core.m_frameLineColor, 0x11223344u);
  EXPECT_EQ(core.m_textFrameColor, 0x55u);
  EXPECT_EQ(core.m_renderingIntent, 3);
  EXPECT_EQ(core.m_globalLengthUnit, 2);
  EXPECT_EQ(core.m_showTextGuide, 1);
  // The core receives the full profile path, while the preference holds only the file name.
  EXPECT_STREQ(core.m_rgbProfile, p.GetRGBProfilePath());
  core.GetLayerProperty(prop, 257);
  EXPECT_STREQ(prop.name, "pushed");
  EXPECT_EQ(UCWEdit::IsInputMethodControl(), 0);
  // Pushing the preferences switched this program-wide setting off; it is turned on again so that
  // later tests don't inherit the change.
  UCWEdit::SetInputMethodControl(1);
}

TEST(PreferenceCursors, GroupsAndChoices) {
  // Packs four characters with the first in the highest byte, so "PEN " becomes 0x50454E20. The
  // uint8_t casts prevent sign extension where char is signed.
  auto code = [](const char *k) {
    return uint32_t(uint8_t(k[0])) << 24 | uint32_t(uint8_t(k[1])) << 16 | uint32_t(uint8_t(k[2])) << 8 | uint8_t(k[3]);
  };
  EXPECT_EQ(GetToolCursorGroup(code("PEN ")), 0);
  EXPECT_EQ(GetToolCursorGroup(code("SLLA")), 7);
  EXPECT_EQ(GetToolCursorGroup(code("EXLN")), 11);
  EXPECT_EQ(GetToolCursorGroup(code("KNER")), 12);
  EXPECT_EQ(GetToolCursorGroup(code("HAND")), -1);
  // The callee gets no array size, so the buffer must hold the longest list; group 0 fills all six
  // places.
  int32_t types[6];
  EXPECT_EQ(CAppPreference::GetCursorTypeChoices(0, types), 6);
  EXPECT_EQ(CAppPreference::GetCursorTypeChoices(7, types), 4);
  EXPECT_EQ(CAppPreference::GetCursorTypeChoices(6, types), 5);
  EXPECT_EQ(types[1], 1);
  CAppPreference p;
  p.m_cursorType[12] = 3;
  int32_t type = -1, dir = -1;
  EXPECT_EQ(p.GetToolCursor(code("KNER"), type, dir), 12);
  EXPECT_EQ(type, 3);
  // The type still holds 3 from the previous call, so reading 0 shows that the outputs are written
  // even when the result is -1.
  EXPECT_EQ(p.GetToolCursor(code("HAND"), type, dir), -1);
  EXPECT_EQ(type, 0);
  // Index 8 is the last of the nine list entries; its code, 11, shows that list position and
  // cursor code differ.
  EXPECT_EQ(CAppPreference::GetCursorListCode(8), 11);
  EXPECT_EQ(CAppPreference::GetCursorListText(6), 1360);
}

}  // namespace
