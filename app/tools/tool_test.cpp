/*
 * The tests call the tool base class, the tool tables, the value ranges, the plain option pane and
 * the key hints directly, and check their return values and stored state. Small subclasses replace
 * what a real tool supplies: a parameter block whose answers are set through fields, and a tool
 * that counts the cursor drawers it makes. The event watcher and the data folder are process-wide
 * hooks, so the helpers that set them take them back in their destructors. Some tests also create
 * real windows and read the current cursor back from the system.
 */
#include "app/tools/tool.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/dialogs/tooloptiondlg.h"
#include "app/tools/toolranges.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/fileop/ucfileop.h"
#include "common/resource/ucstringresource.h"
#include "common/window/uccursor.h"
#include "common/window/ucwenv.h"
#include "platform/res/qvres.h"

namespace {

// The process id keeps two runs at the same time apart, and the name argument keeps the tests of
// one run apart. The folder is created before its path is returned.
std::string tmpFolder(const char *name) {
  std::string path = "/tmp/qv_tool_test_" + std::to_string(getpid()) + "_" + name;
  UCFileOperation::CreateFolder2(path.c_str());
  return path;
}

// The watcher is a plain function with no object behind it, so the list it fills is static. The
// constructor empties the list first, so events of an earlier test do not count. Only one instance
// should live at a time, because the end of either one removes the hook for both.
struct Events {
  static inline std::vector<int> seen;
  static void Watch(int type, intptr_t, void *) { seen.push_back(type); }
  Events() {
    seen.clear();
    SetToolEventWatcherForTests(&Watch);
  }
  ~Events() { SetToolEventWatcherForTests(nullptr); }
};

class RecordingParam : public CToolParam {
 public:
  using CToolParam::CToolParam;
  int refuse = 0;
  int takes = 0;
  uint32_t changeKind = 0;
  int Activate() override { return refuse ? 0 : 1; }
  // A command that is not taken leaves the record as the caller filled it. The change kind is
  // written only together with the answer 1.
  int DoCommand(PARAM_COMMAND &c) override {
    if (!takes) return 0;
    c.changeKind = changeKind;
    return 1;
  }
  // The list is emptied first, so a second call still yields one pane and not two.
  void GetDefaultPanes(UCTArray<PANEVIEWSTATE> &panes) override {
    panes.SetSize(0);
    panes.Add(PANEVIEWSTATE{ToolFourCC("STNG"), 0});
  }
};

class CountingTool : public CTool {
 public:
  using CTool::CTool;
  int drawersMade = 0;
  int canStart = 1;
  // The count goes up on every call, so a count of 0 after a refused activation shows that the
  // refusal came before any drawer was made.
  CGdiCursorDraw *CreateCursorDraw() override {
    ++drawersMade;
    return new CGdiCursorDraw;
  }
  int CanStart(CPageView *) override { return canStart; }
};

TEST(ToolTable, HoldsTheFiftyTwoKindsAndTheTenSlots) {
  const TOOLKINDINFO *t = GetToolTable();
  std::set<uint32_t> ids;
  for (int i = 0; i < TOOL_TABLE_COUNT; ++i) {
    // The set drops repeated ids: 52 rows with one id used twice would give a size of 51, so the
    // check below covers uniqueness as well as the number of kinds.
    ids.insert(t[i].id);
    EXPECT_NE(t[i].folderName[0], 0) << t[i].kindName;
  }
  EXPECT_EQ(ids.size(), 52u);
  struct Row {
    int index;
    const char *kind, *folder, *id, *group;
    const char *version;
  };
  const Row rows[] = {{0, "hand", "HandTool", "HAND", "VIEW", "1.4.0"},
                      {1, "rotate", "RotateTool", "ROT ", "VIEW", "1.4.0"},
                      {18, "pen", "PenTool", "PEN ", "BRSH", "1.4.0"},
                      {34, "fill", "BucketTool", "BKT ", "FILL", "1.4.0"},
                      {41, "colorpick", "SpuitTool", "SPUI", nullptr, "1.4.0"},
                      {45, "3DFrame", "3DLTFrame", "3DFM", nullptr, "1.4.0"},
                      {51, "dividetext", "DivideTextTool", "DVTX", "COLR", "1.5.0"}};
  for (const Row &r : rows) {
    const TOOLKINDINFO &k = t[r.index];
    EXPECT_STREQ(k.kindName, r.kind);
    EXPECT_STREQ(k.folderName, r.folder);
    // ToolFourCC takes a reference to an array of five characters, four plus the terminator, hence
    // the cast. Every id in the rows must therefore be exactly four characters long, which is why
    // "PEN " and "BKT " carry a trailing space.
    EXPECT_EQ(k.id, ToolFourCC(*reinterpret_cast<const char(*)[5]>(r.id)));
    EXPECT_EQ(k.group, r.group ? ToolFourCC(*reinterpret_cast<const char(*)[5]>(r.group)) : 0u) << r.kind;
    UCString v;
    CTool::FormatVersion(v, k.version);
    EXPECT_STREQ(v, r.version);
  }
  const char *names[TOOL_SLOT_COUNT] = {"none",    "transform", "special",  "brushTracking", "brushTrackingSample",
                                        "createGuide", "colorMain", "colorSub", "colorTrans",   "colorTone"};
  for (int i = 0; i < TOOL_SLOT_COUNT; ++i) {
    const TOOLKINDINFO &s = GetToolSlots()[i];
    EXPECT_STREQ(s.kindName, names[i]);
    // Slots have an id and a name but no version, group or folder. The empty folder name is what
    // later keeps such a tool from storing settings.
    EXPECT_EQ(s.version, 0);
    EXPECT_EQ(s.group, 0u);
    EXPECT_EQ(s.folderName[0], 0);
  }
  // The lookup covers the slots as well as the main table and returns the address of the entry
  // itself, not of a copy. An id found in neither gives null.
  EXPECT_EQ(FindToolKindInfo(ToolFourCC("BRTS")), &GetToolSlots()[4]);
  EXPECT_EQ(FindToolKindInfo(ToolFourCC("BTST")), nullptr);
}

TEST(ToolTable, SetCopiesNamesAndClearsAMissingFolder) {
  TOOLKINDINFO k;
  // The buffer is filled with a visible character first, so a folder name that Set merely left
  // alone would be noticed.
  std::memset(k.folderName, 'x', sizeof k.folderName);
  // The name has 46 characters and is cut to the first 31, "a-very-long-kind-name-that-does", with
  // the terminator after them.
  k.Set(0x140, 1, 2, "a-very-long-kind-name-that-does-not-fit-at-all", nullptr);
  EXPECT_EQ(std::strlen(k.kindName), 31u);
  for (char c : k.folderName) EXPECT_EQ(c, 0);
}

// The hook receives the address of the root member, so the object has to outlive every tool call
// that reads or writes settings.
struct ToolFolder {
  UCFilePath root;
  explicit ToolFolder(const char *name) : root(tmpFolder(name).c_str()) { SetToolDataFolderForTests(&root); }
  ~ToolFolder() {
    // The hook is cleared before the folder is removed, so nothing can be directed to a folder
    // that is already gone.
    SetToolDataFolderForTests(nullptr);
    std::string cmd = "rm -rf '" + std::string(static_cast<const char *>(root)) + "'";
    // A destructor cannot return a result, so a failed removal is reported as a test failure,
    // which does not leave the function.
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
};

TEST(ToolBase, OnlyAToolWithAFolderKeepsSettings) {
  ToolFolder folder("settings");
  const TOOLKINDINFO *none = FindToolKindInfo(ToolFourCC("TRNS"));
  const TOOLKINDINFO *hand = FindToolKindInfo(ToolFourCC("HAND"));
  // Both kinds go through the same steps. TRNS is a slot without a folder name and HAND has
  // "HandTool", so exactly one folder may exist afterwards.
  for (const TOOLKINDINFO *k : {none, hand}) {
    CountingTool tool(*k);
    RecordingParam param(k);
    param.m_name = "Preset A";
    tool.SetParam(&param);
    ASSERT_EQ(tool.Activate(), 1);
    tool.SetActivePane(0);
    ASSERT_EQ(tool.Deactivate(), 1);
  }
  UCFilePath handFolder = folder.root;
  handFolder.CatSubPath("HandTool");
  EXPECT_TRUE(handFolder.IsExistence());
  EXPECT_TRUE(folder.root.IsFolderEmpty() == 0);

  // Read back: the variant name and the default pane list.
  CountingTool again(*hand);
  // This block is given no name, so "Preset A" can only come from the settings stored while the
  // first hand tool was activated and deactivated.
  RecordingParam param(hand);
  again.SetParam(&param);
  UCString variant;
  again.LoadSettings(&variant);
  EXPECT_STREQ(variant, "Preset A");
  ASSERT_EQ(again.GetPanes().GetSize(), 1);
  EXPECT_EQ(again.GetPanes()[0].kind, ToolFourCC("STNG"));

  int entries = 0;
  // The -A option also lists hidden entries but leaves out "." and "..", so a stray hidden file
  // would raise the count too.
  std::string cmd = "ls -A '" + std::string(static_cast<const char *>(folder.root)) + "' | wc -l";
  FILE *p = popen(cmd.c_str(), "r");
  ASSERT_TRUE(p);
  // Unreadable output becomes -1, which can never match the expected 1.
  if (std::fscanf(p, "%d", &entries) != 1) entries = -1;
  pclose(p);
  EXPECT_EQ(entries, 1) << "only the hand tool's folder";
}

TEST(ToolBase, ARefusedActivationChangesNothing) {
  CountingTool tool(*FindToolKindInfo(ToolFourCC("PEN ")));
  RecordingParam param(&tool.GetKindInfo());
  param.refuse = 1;
  tool.SetParam(&param);
  EXPECT_EQ(tool.Activate(), 0);
  EXPECT_EQ(tool.drawersMade, 0);
  EXPECT_EQ(tool.GetCursorDraw(), nullptr);
  param.refuse = 0;
  // The redirect has to be in place before the accepted activation, because a tool with a folder
  // has written its settings by the time it is deactivated.
  ToolFolder folder("refuse");
  EXPECT_EQ(tool.Activate(), 1);
  EXPECT_NE(tool.GetCursorDraw(), nullptr);
  tool.Deactivate();
  EXPECT_EQ(tool.GetCursorDraw(), nullptr);
}

// The two layers answer in opposite senses: the parameter block returns 1 for a command it took,
// while the tool returns 0 for it. CToolManager::DoToolCommand turns the tool's answer round
// again.
TEST(ToolBase, DoCommandAnswersOneWhenNotTakenAndBroadcastsOnlyAChangeKind) {
  Events events;
  CTool tool(*FindToolKindInfo(ToolFourCC("PEN ")));
  EXPECT_EQ(tool.DoCommand(46100), 1) << "no block";
  RecordingParam param(&tool.GetKindInfo());
  tool.SetParam(&param);
  EXPECT_EQ(tool.DoCommand(46100), 1);
  EXPECT_TRUE(events.seen.empty());
  param.takes = 1;
  EXPECT_EQ(tool.DoCommand(46100), 0);
  EXPECT_TRUE(events.seen.empty()) << "change kind 0 refreshes the palette only";
  param.changeKind = 8;
  EXPECT_EQ(tool.DoCommand(46100), 0);
  // Two commands were taken but only one event is in the list, since the first one had change kind
  // 0.
  EXPECT_EQ(events.seen, std::vector<int>{TOOLEVENT_OPTIONS_REFRESH});
}

TEST(ToolBase, IdleUntilTheLeftButtonIsReleased) {
  CTool tool(*FindToolKindInfo(ToolFourCC("PEN ")));
  TOOL_EVENT e;
  tool.OnLButtonDown(e);
  EXPECT_EQ(tool.IsIdle(), 0);
  tool.OnLButtonUp(e);
  EXPECT_EQ(tool.IsIdle(), 1);
}

// The step is the distance beyond the edge, raised to at least 12. A point at x = -40 gives -40,
// at x = -1 it gives -12, and at x = 450 in a view 400 wide it gives 50. Points exactly on an
// edge, such as x = 0 or x = 400, already scroll.
TEST(ToolBase, AutoScrollStepsAreAtLeastTwelveAndQuarteredByTheCaller) {
  const UCRect view(0, 0, 400, 300);
  struct Case {
    UCPoint p;
    UCPoint step;
  } cases[] = {{{-1, 100}, {-12, 0}},    {{-40, 100}, {-40, 0}}, {{0, 100}, {-12, 0}},
               {{400, 300}, {12, 12}},   {{450, -3}, {50, -12}}, {{100, 100}, {0, 0}}};
  for (const Case &c : cases) {
    UCPoint step;
    AutoScrollStep(step, view, c.p);
    EXPECT_EQ(step.x, c.step.x) << c.p.x;
    EXPECT_EQ(step.y, c.step.y) << c.p.y;
  }
  UCPoint one, forty;
  AutoScrollStep(one, view, UCPoint(-1, 5));
  AutoScrollStep(forty, view, UCPoint(-40, 5));
  EXPECT_EQ(one.x / 4, -3);
  EXPECT_EQ(forty.x / 4, -10);
}

TEST(ToolBase, AutoScrollInsideTheViewDoesNothing) {
  TestPage t(300, 400, 1, 1);
  CTool tool(*FindToolKindInfo(ToolFourCC("HAND")));
  // The start value of 7 shows that the output is set to zero even when nothing scrolls.
  UCPoint moved(7, 7);
  const UCPoint inside(100, 100);
  EXPECT_EQ(tool.AutoScroll(moved, &t.view, &inside), 0);
  EXPECT_EQ(moved.x, 0);
  EXPECT_EQ(moved.y, 0);
}

// Flags add up, and one matching flag is enough: kind 0x80001 is refused with 1, accepted with 2
// and accepted with 3. Kind 0x401 is refused even with all four low flags set.
TEST(ToolBase, CanEditCurrentLayerByKindWordAndFlags) {
  TestPage t;
  EXPECT_EQ(CTool::CanEditCurrentLayer(nullptr, 1), 0);
  QVLayer *layer = t.Add(5);
  t.page->SetCurrentLayer(layer);
  struct Case {
    uint32_t kind, flags;
    int answer;
  } cases[] = {{1, 1, 1},          {5, 1, 1},          {257, 1, 1},        {0x8001, 1, 1},     {0x100001, 1, 1},
               {0x200001, 1, 1},   {0x1000001, 1, 1},  {0x20000001, 1, 1}, {5, 2, 0},          {513, 2, 1},
               {0x80001, 2, 1},    {0x80001, 1, 0},    {0x2000001, 4, 1},  {0x400001, 8, 1},   {0x400001, 4, 0},
               {0x401, 0xF, 0},    {5, 0x10000001, 1}, {0x80001, 3, 1}};
  for (const Case &c : cases) {
    layer->SetLayerType(c.kind);
    EXPECT_EQ(CTool::CanEditCurrentLayer(&t.view, c.flags), c.answer) << std::hex << c.kind << " " << c.flags;
  }
  // Kind 5 with flag 1 was accepted in the table above, so each refusal from here on comes from
  // the state just changed. Every state is put back before the next one is tried.
  layer->SetLayerType(5);
  layer->Lock(1);
  EXPECT_EQ(CTool::CanEditCurrentLayer(&t.view, 1), 0) << "locked";
  EXPECT_EQ(CTool::CanEditCurrentLayer(&t.view, 0x10000001), 1) << "visibility alone";
  layer->Lock(0);
  layer->SetDrawable(0);
  EXPECT_EQ(CTool::CanEditCurrentLayer(&t.view, 1), 0) << "drawing disabled";
  layer->SetDrawable(1);
  layer->SetVisibility(0);
  EXPECT_EQ(CTool::CanEditCurrentLayer(&t.view, 0x10000001), 0) << "hidden";
}

TEST(ToolBase, UpdateCursorStates) {
  TestPage t(300, 400, 1, 1);
  CountingTool tool(*FindToolKindInfo(ToolFourCC("PEN ")));
  tool.UpdateCursor(&t.view, 50, 50, 0);
  EXPECT_EQ(tool.GetCursorState(), 2u);
  tool.canStart = 0;
  tool.UpdateCursor(&t.view, 50, 50, 0);
  EXPECT_EQ(tool.GetCursorState(), 1u);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_NO));
  // The tool still refuses to start here, yet the state is 3 and not 1, so the last argument wins
  // over the refusal.
  tool.UpdateCursor(&t.view, 50, 50, 1);
  EXPECT_EQ(tool.GetCursorState(), 3u);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));

  // Another window over the point.
  tool.canStart = 1;
  // The topmost popup covers the point (50, 50). Since the tool may start again, the state would
  // be 2 without this window.
  HWND cover = CreateWindowExA(WS_EX_TOPMOST, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_TRUE(cover);
  tool.UpdateCursor(&t.view, 50, 50, 0);
  EXPECT_EQ(tool.GetCursorState(), 3u);
  EXPECT_EQ(GetCursor(), LoadCursorA(nullptr, IDC_ARROW));
  DestroyWindow(cover);
}

TEST(ToolRanges, ClampToTheCrossedLimit) {
  const TOOLVALUERANGES &r = GetToolValueRanges();
  int32_t density = 20;
  // The answer 1 means that the value was changed: 20 is above the maximum of 16 and becomes 16.
  EXPECT_EQ(r.density.CorrectWrongValue(density, 0), 1);
  EXPECT_EQ(density, 16);

  // The same 12 is cut to 10 by the brush size range but kept by the custom range, whose maximum
  // is 99.99. The -1 lies exactly on its minimum and is kept, so limits are inclusive.
  UCLength pen(12, 2, 600), custom(12, 2, 600), expand(-1, 2, 600);
  EXPECT_EQ(r.brushSize.CorrectWrongValue(pen, 0), 1);
  EXPECT_NEAR(pen.GetAs(2), 10.0, 1e-9);
  EXPECT_EQ(r.brushSizeCustom.CorrectWrongValue(custom, 0), 0);
  EXPECT_NEAR(custom.GetAs(2), 12.0, 1e-9);
  EXPECT_EQ(r.floodExpand.CorrectWrongValue(expand, 0), 0) << "negative down to -1 mm";

  struct Row {
    const IntRange &range;
    int32_t max, min, def;
  } ints[] = {{r.brushSizeMinimum, 100, 0, 0},   {r.hardness, 100, 1, 100},         {r.hardnessMinimum, 100, 0, 0},
              {r.trueCircleRate, 100, 1, 100},   {r.trueCircleRateMinimum, 100, 0, 0}, {r.strokeIntervalPercent, 1000, 1, 25},
              {r.strokeIntervalMinimum, 100, 0, 0}, {r.colorOpacity, 100, 1, 100},  {r.colorOpacityMinimum, 100, 0, 0},
              {r.spraySizeMinimum, 100, 0, 0},   {r.density, 16, 1, 4},            {r.densityMinimum, 100, 0, 0},
              {r.frickerReduction, 20, 0, 6}};
  for (const Row &i : ints) {
    EXPECT_EQ(i.range.maximum, i.max);
    EXPECT_EQ(i.range.minimum, i.min);
    EXPECT_EQ(i.range.defaultValue, i.def);
  }
  struct DRow {
    const DoubleRange &range;
    double max, min, def;
  } doubles[] = {{r.floodColorMargin, 100, 0, 10},   {r.samplingLevel, 20, 0.1, 4},   {r.headOrientation, 360, 0, 0},
                 {r.headOrientationRange, 180, 0, 180}, {r.headOrientationStep, 90, 0.1, 3}};
  for (const DRow &d : doubles) {
    EXPECT_EQ(d.range.maximum, d.max);
    EXPECT_EQ(d.range.minimum, d.min);
    EXPECT_EQ(d.range.defaultValue, d.def);
  }
  struct LRow {
    const QVLengthRange &range;
    double max, min, def;
  } lengths[] = {{r.floodExpand, 1, -1, 0.2},      {r.floodCloseGap, 1, 0, 0.2},       {r.jointWidth, 5, 0.03, 0.2},
                 {r.cutIntervalHorz, 20, 0, 2},    {r.cutIntervalVert, 20, 0, 5},      {r.cutLineWidth, 5, 0, 0.7},
                 {r.brushSize, 10, 0.03, 0.5},     {r.brushSizeCustom, 99.99, 0.1, 3}, {r.inOutDrawLine, 99.99, 0, 5},
                 {r.strokeInterval, 100, 0, 5},    {r.spraySize, 99.99, 1, 10},        {r.guideSnapRulerInterval, 10, 0.1, 2},
                 {r.effectSize, 10, 0.1, 1},       {r.colorPickRound, 1, 0, 0.2}};
  for (const LRow &l : lengths) {
    // Lengths are compared with a tolerance of a few units in the last place, while the plain
    // ranges above must match exactly.
    EXPECT_DOUBLE_EQ(l.range.GetMMRange().maximum, l.max);
    EXPECT_DOUBLE_EQ(l.range.GetMMRange().minimum, l.min);
    EXPECT_DOUBLE_EQ(l.range.GetMMRange().defaultValue, l.def);
  }
}

}  // namespace

namespace {

TEST(ToolOptionPane, AToolWithoutOptionsGetsThePlainPaneAtItsOnlyIndex) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(host);
  UCWindow parent(host);
  // The dialog resources are in the resource module, so the instance handle points there while the
  // pane is created. The previous handle is put back at the end.
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  CToolParam param;
  PANEINFO info{};
  EXPECT_EQ(param.GetPaneInfo(info, 0), 1);
  EXPECT_EQ(info.kind, ToolFourCC("NONE"));
  EXPECT_EQ(info.style, 3);
  EXPECT_EQ(param.GetPaneInfo(info, 1), 0);
  UCWindow *pane = param.CreatePane(&parent, 0);
  ASSERT_TRUE(pane);
  auto *dlg = dynamic_cast<CWToolOptionDlg *>(pane);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(dlg->GetParam(), &param);
  EXPECT_EQ(GetParent(*pane), host);
  // The caller owns the pane: its window is destroyed first, then the object.
  DestroyWindow(*pane);
  delete pane;
  EXPECT_EQ(param.CreatePane(&parent, 2), nullptr);
  ucwSetInstanceHandle(before);
  DestroyWindow(host);
}

}  // namespace

namespace {

TEST(ToolBase, KeyHintsAppendedInTurnStayApart) {
  static const char kTexts[] =
      "6024 \"Object Selection\"\n6401 \"Also\"\n6411 \"Straight\"\n6413 \"Out\"\n6420 \"Layer Selection\"\n"
      "6430 \"Brush Size\"\n6432 \"Size\"\n";
  // The size is passed without the string's terminator.
  ucGetStringResource()->AddText(kTexts, sizeof kTexts - 1);
  // Expected texts are looked up by id just as the hints are, so the test checks key names and
  // separators whatever text is loaded.
  const auto text = [](int id) {
    UCString s;
    s.LoadStringA(static_cast<unsigned>(id));
    return std::string(s.GetStr());
  };
  // The key argument is a sum: 1 is Ctrl, 2 is Shift and 4 is Alt, so 3 reads "Ctrl + Shift" and 5
  // reads "Ctrl + Alt". Lambdas without captures convert to the plain function pointer held here.
  const struct Case {
    void (*build)(UCString &);
    std::string want;
  } cases[] = {
      {[](UCString &t) { CTool::AppendKeyHint(t, 1, 6024); }, "Ctrl : " + text(6024)},
      // The pen tools' three hints, each straight after the last.
      {[](UCString &t) {
         CTool::AppendKeyHint(t, 1, 6024);
         CTool::AppendKeyHint(t, 3, 6420);
         CTool::AppendKeyHint(t, 5, 6430);
       },
       "Ctrl : " + text(6024) + "  Ctrl + Shift : " + text(6420) + "  Ctrl + Alt : " + text(6430)},
      {[](UCString &t) {
         CTool::AppendKeyHint(t, 2, 6411);
         // This variant joins with " / " where AppendKeyHint puts two spaces.
         CTool::AppendKeyHint3(t, 5, 6432);
       },
       "Shift : " + text(6411) + " / Ctrl + Alt : " + text(6432)},
      {[](UCString &t) {
         CTool::AppendKeyHint(t, 2, 6411);
         // This variant also puts text 6401 between the two hints.
         CTool::AppendKeyHint2(t, 4, 6413);
       },
       "Shift : " + text(6411) + "  " + text(6401) + " Alt : " + text(6413)},
  };
  for (const Case &c : cases) {
    UCString hint;
    c.build(hint);
    EXPECT_EQ(std::string(hint.GetStr()), c.want);
  }
}

}  // namespace
