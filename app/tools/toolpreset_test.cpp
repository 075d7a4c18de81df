/*
 * Exercises presets on real files in a temporary folder, then the stepping, point list and small
 * conversion routines for tool values. ValueParam plugs one value and two switchable failures into
 * the hooks of CToolParam, so the tests can watch LoadFile and SaveFile succeed, stop early or
 * fail half-way. Many tests run a table of cases whose inputs sit on either side of a rule. Where
 * a result could pass by accident, the output is first filled with a value the code under test has
 * to replace or leave alone.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/tools/tool.h"
#include "app/tools/toolparam.h"
#include "app/tools/toolranges.h"
#include "app/tools/toolvalues.h"
#include "common/base/ucexception.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"

namespace toolpreset_test {

namespace {

// The path depends only on the process id, so tests of one process share it and rely on the
// destructor to hand the next one an empty folder. Declared first in a test, it is destroyed last,
// after the file and key objects declared later.
struct TempDir {
  std::string path = "/tmp/qv_preset_test_" + std::to_string(getpid());
  TempDir() { UCFileOperation::CreateFolder2(path.c_str()); }
  ~TempDir() {
    const std::string cmd = "rm -rf '" + path + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  UCFilePath File(const char *name) const { return UCFilePath((path + "/" + name).c_str()); }
};

// Reads the file raw, so two versions can be compared byte for byte.
std::string bytes(const UCFilePath &p) {
  std::ifstream in(static_cast<const char *>(p), std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A block with one value of its own; it can be told to fail half-way through writing.
class ValueParam : public CToolParam {
 public:
  // The pen kind has a folder name; with an empty one LoadFile and SaveFile would return 0 before
  // calling any hook.
  ValueParam() : CToolParam(FindToolKindInfo(ToolFourCC("PEN "))) {}
  int32_t value = 0;
  int extra = 1;
  int failWrite = 0;
  void ReadValues(UCPreferenceFile &f) override { f.GetPreferenceFile("Value", value); }
  void WriteValues(UCPreferenceFile &f) override {
    // Zero is left out of the file on purpose, which lets a test tell a missing value from a
    // stored one.
    if (value) f.SetPreferenceFile("Value", value);
    // Thrown after the value has been set, so the failure strikes when the temporary file is
    // already in use.
    if (failWrite) ucThrowError(39);
  }
  int ReadExtra(UCPreferenceFile &) override { return extra; }
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override {
    panes.SetSize(0);
    // ToolFourCC takes an array of five characters, four and the terminator, but the loop variable
    // is a plain pointer, hence the cast.
    for (const char *k : {"STNG", "FLRF", "BKT "}) panes.Add(PANEVIEWSTATE{ToolFourCC(*reinterpret_cast<const char(*)[5]>(k)), 0});
  }
};

TEST(PresetFile, HeaderRoundTripAndMissingHeader) {
  TempDir dir;
  ValueParam a;
  a.m_name = "My pen";
  a.m_iconColor = 0x00123456;
  a.value = 7;
  const UCFilePath file = dir.File("001.tpf");
  ASSERT_EQ(a.SaveFile(&file), 1);
  // Saving under a given path also makes it the block's own path.
  EXPECT_EQ(a.m_path, file);

  ValueParam b;
  ASSERT_EQ(b.LoadFile(file), 1);
  EXPECT_STREQ(b.m_name, "My pen");
  EXPECT_EQ(b.m_iconColor, 0x00123456u);
  EXPECT_EQ(b.value, 7);
  {
    UCPreferenceFile f;
    ASSERT_EQ(f.OpenPreferenceFile(0, file), 1);
    UCString version, create, kind;
    f.GetPreferenceFile("Version", version);
    f.GetPreferenceFile("Create", create);
    f.GetPreferenceFile("KindName", kind);
    // The version text is formatted from the pen's descriptor, so a change of the version there
    // has to be followed here.
    EXPECT_STREQ(version, "1.4.0");
    EXPECT_STREQ(create, "preset");
    EXPECT_STREQ(kind, "pen");
  }

  // Values only, no header.
  const UCFilePath bare = dir.File("002.tpf");
  {
    UCPreferenceFile f;
    f.OpenPreferenceFile(1, bare);
    f.SetPreferenceFile("Value", int32_t{3});
    f.ClosePreferenceFile();
  }
  ValueParam c;
  // Name and colour start out set, so the checks below show that a load without a header resets
  // them.
  c.m_name = "old";
  c.m_iconColor = 9;
  ASSERT_EQ(c.LoadFile(bare), 1);
  EXPECT_STREQ(c.m_name, "");
  EXPECT_EQ(c.m_iconColor, 0u);
  EXPECT_EQ(c.value, 3);
}

TEST(PresetFile, LoadFailures) {
  TempDir dir;
  ValueParam p;
  EXPECT_EQ(p.LoadFile(dir.File("missing.tpf")), 0);
  // LoadFile stores the path before it tries to open the file.
  EXPECT_EQ(p.m_path, dir.File("missing.tpf")) << "the path is kept";

  const UCFilePath damaged = dir.File("damaged.tpf");
  std::ofstream(static_cast<const char *>(damaged)) << "\x01\x02garbage that is no preference file";
  EXPECT_EQ(p.LoadFile(damaged), 0);

  ValueParam ok;
  ok.value = 1;
  const UCFilePath good = dir.File("good.tpf");
  ASSERT_EQ(ok.SaveFile(&good), 1);
  ValueParam noExtra;
  // The file itself is good; only the answer of ReadExtra makes this load fail.
  noExtra.extra = 0;
  EXPECT_EQ(noExtra.LoadFile(good), 0) << "missing further data fails the load";

  // The default constructor picks the none kind, whose folderName is empty, so both calls return
  // before they look at the file.
  CToolParam none;  // no folder: no file at all
  EXPECT_EQ(none.LoadFile(good), 0);
  EXPECT_EQ(none.SaveFile(&good), 0);
}

TEST(PresetFile, SavingOverLeavesNoStaleValueAndAFailureKeepsTheOldFile) {
  TempDir dir;
  const UCFilePath file = dir.File("003.tpf");
  ValueParam p;
  p.value = 5;
  ASSERT_EQ(p.SaveFile(&file), 1);
  p.value = 0;  // not written this time
  // A null path saves to m_path, which the first save set to the same file.
  ASSERT_EQ(p.SaveFile(nullptr), 1);
  ValueParam q;
  // If the 5 of the first save were still in the file, loading would overwrite this 42.
  q.value = 42;
  ASSERT_EQ(q.LoadFile(file), 1);
  EXPECT_EQ(q.value, 42) << "Value did not survive";

  p.value = 11;
  ASSERT_EQ(p.SaveFile(nullptr), 1);
  const std::string before = bytes(file);
  p.value = 12;
  p.failWrite = 1;
  // The exception skips ReplaceFile, so the target keeps the bytes written for 11.
  EXPECT_EQ(p.SaveFile(nullptr), 0);
  EXPECT_EQ(bytes(file), before);
  const std::string cmd = "ls '" + dir.path + "' | wc -l";
  FILE *ls = popen(cmd.c_str(), "r");
  int n = 0;
  ASSERT_EQ(std::fscanf(ls, "%d", &n), 1);
  pclose(ls);
  // The one entry is 003.tpf itself; a leftover temporary file would make it two.
  EXPECT_EQ(n, 1) << "no temporary file left";
}

TEST(PresetFile, SiblingPaths) {
  ValueParam p;
  // Nothing is saved here; the sibling paths come from m_path alone.
  p.m_path = "/data/PenTool/001.tpf";
  UCFilePath out;
  p.GetInitialCopyPath(out);
  EXPECT_STREQ(out, "/data/PenTool/001.itp");
  p.GetImagePath(out);
  EXPECT_STREQ(out, "/data/PenTool/001.jpg");
  p.GetBackgroundImagePath(out);
  EXPECT_STREQ(out, "/data/PenTool/001_BG.jpg");
}

TEST(PresetFile, PaneStateFallsBackToTheDefaults) {
  TempDir dir;
  const UCFilePath root(dir.path.c_str());
  ValueParam p;
  struct Case {
    int count;
    const char *kind2;
    // The first case is a valid layout in another order. The second has a count of 2 against three
    // default panes, and the third has the right count but a kind the defaults lack.
    int expectStored;
  } cases[] = {{3, "FLRF", 1}, {2, "FLRF", 0}, {3, "XXXX", 0}};
  for (const Case &c : cases) {
    {
      UCRegKey key;
      ASSERT_TRUE(key.Open(root, "Panes", 2));
      key.SetValue(int32_t{2}, "ActiveTabIndex");
      key.SetValue(int32_t{c.count}, "ViewCount");
      // The default order starts with STNG, so the kind of the first pane shows which list was
      // used. The shade of 1 and the active index of 2 differ from the defaults for the same
      // reason.
      const char *kinds[3] = {"BKT ", c.kind2, "STNG"};
      for (int i = 0; i < 3; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Kind%d", i + 1);
        key.SetValue(ToolFourCC(*reinterpret_cast<const char(*)[5]>(kinds[i])), name);
        std::snprintf(name, sizeof name, "Shade%d", i + 1);
        key.SetValue(int32_t{1}, name);
      }
      key.Close();
    }
    UCRegKey key;
    ASSERT_TRUE(key.Open(root, "Panes", 1));
    UCTArray<PANEVIEWSTATE> panes;
    // Starts at -1, so a result of 0 shows that LoadPaneState set it.
    int32_t active = -1;
    p.LoadPaneState(key, panes, active);
    ASSERT_EQ(panes.GetSize(), 3);
    if (c.expectStored) {
      EXPECT_EQ(active, 2);
      EXPECT_EQ(panes[0].kind, ToolFourCC("BKT "));
      EXPECT_EQ(panes[0].shade, 1);
    } else {
      EXPECT_EQ(active, 0) << c.count << c.kind2;
      EXPECT_EQ(panes[0].kind, ToolFourCC("STNG"));
      EXPECT_EQ(panes[0].shade, 0);
    }
  }
}

// The expected values fit a step of 10 on an integer quotient: 55 / 10 is 5, so one down gives 40
// and one up gives 60. Near the low end the step is 1, and the ends of the range hold.
TEST(ToolValues, StepIntAndDouble) {
  const IntRange wide(100, 0, 0), narrow(20, 0, 0);
  struct Case {
    const IntRange &range;
    int32_t from;
    int down;
    int32_t to;
  } cases[] = {{wide, 50, 1, 40}, {wide, 55, 1, 40}, {wide, 55, 0, 60}, {wide, 5, 1, 4}, {wide, 5, 0, 6},
               {wide, 0, 1, 0},   {wide, 100, 0, 100}, {wide, 95, 0, 100}, {narrow, 7, 0, 8}, {narrow, 10, 1, 9}};
  for (const Case &c : cases) {
    int32_t v = c.from;
    // The return value tells whether the number changed, so a step at a limit has to answer 0.
    EXPECT_EQ(StepInt(v, c.range, c.down), c.from != c.to);
    EXPECT_EQ(v, c.to) << c.from << (c.down ? " down" : " up");
  }
  double d = 55;
  // With doubles 55 / 10 - 1 is 4.5, which rounds to 5 and gives 50, where the integer version
  // gives 40.
  StepDouble(d, DoubleRange(100, 0, 0), 1);
  EXPECT_EQ(d, 50) << "the double quotient 4.5 rounds half away from zero";
}

TEST(ToolValues, StepLengthBands) {
  const TOOLVALUERANGES &r = GetToolValueRanges();
  struct Case {
    const QVLengthRange &range;
    double from;
    int down;
    double to;
  } cases[] = {
      {r.strokeInterval, 20, 1, 19},   {r.strokeInterval, 20, 0, 25},  // span 100: at 20 the band depends on the way
      {r.strokeInterval, 100, 0, 100}, {r.strokeInterval, 0, 1, 0},
      {r.brushSize, 2, 1, 1.9},        {r.brushSize, 2, 0, 2.1},       // span 9.97: narrow steps
      {r.cutIntervalHorz, 2, 1, 1.9},  {r.cutIntervalHorz, 2, 0, 2.5},  // span 20
      {r.brushSize, 0.2, 1, 0.19},     {r.brushSize, 0.04, 1, 0.03},
  };
  for (const Case &c : cases) {
    UCLength l(c.from, 2, 600);
    StepLength(l, c.range, c.down);
    // Decimals such as 1.9 have no exact binary form, hence the tolerance.
    EXPECT_NEAR(l.GetAs(2), c.to, 1e-9) << c.from << (c.down ? " down" : " up");
  }
}

TEST(ToolValues, PointListsAndPolygons) {
  TempDir dir;
  const UCFilePath file = dir.File("points.tpf");
  const UCPoint pts[3] = {{0, 0}, {50, 20}, {100, 100}};
  struct Case {
    const char *name;
    int count;        // stored count
    int width;        // stored width, -1 none
    const char *list;  // stored list, null none
    int answer;
    // Points are scaled from the stored size to 200: with a size of 100, the y of (50,20) becomes
    // 40. Without a stored size the last x, here 100, serves instead, and if that is 0 as well the
    // list is rejected.
    int firstScaledY;
  } cases[] = {
      {"plain", 3, 100, "(0,0)(50,20)(100,100)", 3, 40},
      {"no size takes last x", 3, -1, "(0,0)(50,20)(100,100)", 3, 40},
      {"zero size and last x 0", 2, 0, "(5,5)(0,9)", 0, 0},
      {"one point", 1, 100, "(5,5)", 0, 0},
      {"count differs", 4, 100, "(0,0)(50,20)(100,100)", 0, 0},
      {"no list", 3, 100, nullptr, 0, 0},
  };
  for (const Case &c : cases) {
    {
      UCPreferenceFile f;
      // Each case starts from a new file, so no size or list of the case before can slip in.
      UCFileOperation::Delete(file, 0);
      f.OpenPreferenceFile(1, file);
      f.SetPreferenceFile("N", int32_t{c.count});
      if (c.width >= 0) {
        f.SetPreferenceFile("W", int32_t{c.width});
        f.SetPreferenceFile("H", int32_t{c.width});
      }
      if (c.list) f.SetPreferenceFile("L", c.list);
      f.ClosePreferenceFile();
    }
    UCPreferenceFile f;
    ASSERT_EQ(f.OpenPreferenceFile(0, file), 1);
    // The nines make it visible that a rejected list is cleared to zero and not left as it was.
    UCPoint out[4] = {{9, 9}, {9, 9}, {9, 9}, {9, 9}};
    EXPECT_EQ(ReadPointList(f, out, 4, 200, 200, "L", "N", "W", "H"), c.answer) << c.name;
    EXPECT_EQ(out[1].y, c.firstScaledY) << c.name;
    if (!c.answer) {
      EXPECT_EQ(out[0].x, 0) << c.name << ": zeroed";
    }
  }
  {
    UCPreferenceFile f;
    UCFileOperation::Delete(file, 0);
    f.OpenPreferenceFile(1, file);
    // Written and read back at the same size of 100, so the coordinates return unscaled.
    WritePointList(f, pts, 3, 100, 100, "L", "N", "W", "H");
    WritePolygon(f, pts, 3);
    f.ClosePreferenceFile();
  }
  UCPreferenceFile f;
  ASSERT_EQ(f.OpenPreferenceFile(0, file), 1);
  UCPoint out[8];
  EXPECT_EQ(ReadPointList(f, out, 8, 100, 100, "L", "N", "W", "H"), 3);
  EXPECT_EQ(out[2].x, 100);
  int32_t count = 0;
  EXPECT_EQ(ReadPolygon(f, out, count), 1);
  EXPECT_EQ(count, 3);
  // Closed because the file is deleted and rewritten below and this object opens it again
  // afterwards.
  f.ClosePreferenceFile();
  {
    UCPreferenceFile w;
    UCFileOperation::Delete(file, 0);
    w.OpenPreferenceFile(1, file);
    WritePolygon(w, pts, 2);
    w.ClosePreferenceFile();
  }
  ASSERT_EQ(f.OpenPreferenceFile(0, file), 1);
  EXPECT_EQ(ReadPolygon(f, out, count), 0) << "two points are no polygon";
}

TEST(ToolValues, SmallRoutines) {
  // Room for "airbrush", the longest name, with its terminator.
  char name[9];
  struct {
    int type;
    const char *name;
  } heads[] = {{1, "pen"}, {2, "stamp"}, {3, "airbrush"}, {4, "ribbon"}, {0, "none"}, {9, "none"}};
  for (const auto &h : heads) {
    GetBrushHeadName(name, h.type);
    EXPECT_STREQ(name, h.name);
  }
  EXPECT_EQ(ParseBrushHeadName("AirBrush"), 3);
  EXPECT_EQ(ParseBrushHeadName("none"), 0);
  int32_t b = 5;
  EXPECT_EQ(CorrectBool(b), 1);
  // Any value but 0 and 1 counts as wrong: 5 becomes 1 and is reported as a change, and the second
  // call finds nothing to correct.
  EXPECT_EQ(b, 1);
  EXPECT_EQ(CorrectBool(b), 0);
  EXPECT_EQ(IsPrefChangeKind(13), 1);
  EXPECT_EQ(IsPrefChangeKind(14), 0);
  EXPECT_EQ(IsPrefChangeKindView(4), 0);
  EXPECT_EQ(IsPrefChangeKindShown(12), 1);
  EXPECT_EQ(IsPrefChangeKindShown(3), 0);

  // Without a view lengths are taken at 600 dpi.
  EXPECT_EQ(LengthToViewPixels(nullptr, UCLength(1, 3, 600), 0), 600);
  EXPECT_EQ(LengthToViewPixels(nullptr, UCLength(0.1, 2, 600), 0), 2);      // 2.36 px
  // The same 2.36 pixels round up here, where the plain version gives 2.
  EXPECT_EQ(LengthToViewPixelsCeil(nullptr, UCLength(0.1, 2, 600), 0), 3);
  UCLength back;
  ViewPixelsToLength(back, nullptr, 0, 300, 0);
  // 300 pixels at 600 dpi are half an inch, the unit with number 3.
  EXPECT_NEAR(back.GetAs(3), 0.5, 1e-12);
}

}  // namespace

}  // namespace toolpreset_test
