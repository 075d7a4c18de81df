/*
 * Drives a real tool manager, filled with fake tools, through selection, start-up loading, saved
 * state, tool keys, preset edits and the temporary tools. Each test creates its Folders before its
 * Set, and that order matters: destruction runs in reverse, so the manager writes its state and
 * presets while the folders still exist, and the tree is removed afterwards. Tests that need saved
 * state on disk end the Set in an inner block and then read the files or build a second Set over
 * the same folders. Time-dependent key tests move a test clock by hand instead of waiting.
 */
#include "app/tools/toolmanager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/shell/appcommand.h"
#include "app/tools/brushtrackingmng.h"
#include "common/base/ucmessagebox.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "common/pref/ucregkey.h"
#include "platform/win/windriver.h"

namespace toolmanager_test {

namespace {

// Records tool events while an instance lives. The watcher is a plain function pointer with no
// context argument, so the list has to be static; the constructor empties it, and two instances at
// once would share it.
struct Events {
  struct Seen {
    int type;
    intptr_t value;
    void *pointer;
  };
  static inline std::vector<Seen> seen;
  static void Watch(int type, intptr_t value, void *pointer) { seen.push_back({type, value, pointer}); }
  Events() {
    seen.clear();
    SetToolEventWatcherForTests(&Watch);
  }
  ~Events() { SetToolEventWatcherForTests(nullptr); }
  int Count(int type) const {
    int n = 0;
    for (const Seen &s : seen) n += s.type == type;
    return n;
  }
};

// Points the tool code at a private user and factory folder. The process id keeps parallel test
// processes apart, but tests within one process reuse the same path, so the destructor has to
// delete the tree or presets would leak into the next test.
struct Folders {
  std::string base = "/tmp/qv_toolmgr_test_" + std::to_string(getpid());
  UCFilePath user, factory;
  explicit Folders(int firstRun = 0) {
    UCFileOperation::CreateFolder2((base + "/user").c_str());
    UCFileOperation::CreateFolder2((base + "/factory").c_str());
    user = (base + "/user").c_str();
    factory = (base + "/factory").c_str();
    SetToolDataFolderForTests(&user);
    SetToolStartupForTests(&factory, firstRun);
  }
  ~Folders() {
    SetToolDataFolderForTests(nullptr);
    SetToolStartupForTests(nullptr, 0);
    const std::string cmd = "rm -rf '" + base + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  std::string Path(const std::string &rel) const { return base + "/" + rel; }
  bool Exists(const std::string &rel) const { return UCFilePath(Path(rel).c_str()).IsExistence() != 0; }
  // Creates the parent folder first because an ofstream does not make directories:
  // "factory/EraserTool/sub/002.itp" needs "sub" to exist. The stream is a temporary, so the file
  // is closed and complete on return.
  void Write(const std::string &rel, const std::string &bytes) const {
    std::string folder = Path(rel);
    folder.resize(folder.rfind('/'));
    UCFileOperation::CreateFolder2(folder.c_str());
    std::ofstream(Path(rel), std::ios::binary) << bytes;
  }
};

class TestParam : public CToolParam {
 public:
  using CToolParam::CToolParam;
  int HasVariantData() override { return 1; }
  int Activate() override { return refuseActivate ? 0 : 1; }
  static inline int refuseActivate = 0;
};

class TestTool : public CTool {
 public:
  // The array reference accepts exactly four characters plus the terminator, which is why short
  // codes are padded, as in "PEN ". The kind lookup is dereferenced unchecked, so the code must be
  // a known kind.
  TestTool(const char (&id)[5], uint16_t key = 0, int hidden = 0) : CTool(*FindToolKindInfo(ToolFourCC(id))) {
    m_key = key;
    m_hidden = static_cast<uint32_t>(hidden);
  }
  CToolParam *CreateParam() override { return new TestParam(&GetKindInfo()); }
  // A refusal returns before the counter, so activations counts only the calls that were let
  // through.
  int Activate() override {
    if (refuse) return 0;
    ++activations;
    return CTool::Activate();
  }
  void OnKeyDoublePress(CPageView *) override { ++doublePresses; }
  int IsIdle() override { return !busy; }
  int refuse = 0, activations = 0, doublePresses = 0, busy = 0;
};

// Pen, pencil (one group), eraser, hand and a hidden colour pick.
struct Set {
  // The groups own the tools through unique_ptr, so these raw pointers are for looking only and
  // die with the manager. Group indices follow the order of adding: pen and pencil 0, eraser 1,
  // hand 2, colour pick 3.
  CToolManager *m = new CToolManager;
  TestTool *pen = new TestTool("PEN ", 'P');
  TestTool *pencil = new TestTool("PNCL", 'P');
  TestTool *eraser = new TestTool("ERAS", 'E');
  TestTool *hand = new TestTool("HAND", 'H');
  TestTool *spuit = new TestTool("SPUI", 'I', 1);
  Set() {
    auto *group = new CToolGroup;
    group->AddTool(pen);
    group->AddTool(pencil);
    m->AddToolGroup(group);
    m->AddTool(eraser);
    m->AddTool(hand);
    m->AddTool(spuit);
  }
  ~Set() { delete m; }
};

TEST(ToolManager, SelectRefuseAndRestore) {
  Folders f;
  Set s;
  s.m->LoadAll();
  ASSERT_EQ(s.m->GetCurrentTool(), s.pen) << "no saved state: the pen";
  Events events;
  EXPECT_EQ(s.m->SelectTool(s.eraser), 1);
  ASSERT_EQ(events.seen.size(), 1u);
  EXPECT_EQ(events.seen[0].type, TOOLEVENT_TOOL_CHANGED);
  // The event carries the id of the tool being left as its value and the new tool as its pointer.
  EXPECT_EQ(events.seen[0].value, static_cast<intptr_t>(ToolFourCC("PEN ")));
  EXPECT_EQ(events.seen[0].pointer, s.eraser);
  EXPECT_EQ(s.m->SelectTool(s.eraser), 1) << "already current";
  EXPECT_EQ(events.seen.size(), 1u);

  s.hand->refuse = 1;
  // Taken after the eraser's own selection, so the expected increase of one can come only from its
  // being activated again when the hand refuses.
  const int before = s.eraser->activations;
  EXPECT_EQ(s.m->SelectTool(s.hand), 0);
  EXPECT_EQ(s.m->GetCurrentTool(), s.eraser);
  EXPECT_EQ(s.eraser->activations, before + 1) << "the previous tool is active again";
  EXPECT_EQ(events.seen.size(), 1u);

  // Never added to a group and living on the stack, so the manager must turn it down without
  // keeping it.
  TestTool stranger("ZOOM");
  EXPECT_EQ(s.m->SelectTool(&stranger), 0);
  EXPECT_EQ(s.m->GetBrushTrackingMng()->GetInputTool(), s.eraser);
  EXPECT_EQ(s.m->GetBrushTrackingMng()->IsTrackingToolCurrent(), 0);
}

TEST(ToolManager, LoadAllCopiesTheFactoryPresetsOnTheFirstRunAndMakesTwins) {
  Folders f(1);
  // The bytes come from a real SaveFile, so the loader meets a valid preset; the same bytes then
  // serve under several names and extensions.
  const std::string good = [] {
    // A real preset, written by a block.
    TestParam p(FindToolKindInfo(ToolFourCC("ERAS")));
    p.m_name = "Soft";
    UCFilePath path("/tmp/qv_toolmgr_seed.tpf");
    EXPECT_EQ(p.SaveFile(&path), 1);
    std::ifstream in("/tmp/qv_toolmgr_seed.tpf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::remove("/tmp/qv_toolmgr_seed.tpf");
    return bytes;
  }();
  f.Write("factory/EraserTool/001.tpf", good);
  f.Write("factory/EraserTool/sub/002.itp", good);
  f.Write("factory/EraserTool/003.tpf", "broken");
  f.Write("factory/EraserTool/.hidden.tpf", good);
  f.Write("factory/EraserTool/notes.txt", "x");
  {
    Set s;
    s.m->LoadAll();
    EXPECT_TRUE(f.Exists("user/EraserTool/001.tpf"));
    EXPECT_TRUE(f.Exists("user/EraserTool/001.itp")) << "twin of a tpf";
    EXPECT_TRUE(f.Exists("user/EraserTool/sub/002.tpf")) << "twin of an itp";
    EXPECT_FALSE(f.Exists("user/EraserTool/.hidden.tpf"));
    CToolParamGroup *g = s.m->FindToolParamGroup(ToolFourCC("ERAS"));
    ASSERT_TRUE(g);
    // Only 001 and 002 count. Each now exists as both .tpf and .itp, yet a twin pair loads as one
    // preset.
    EXPECT_EQ(g->GetCount(), 2) << "the broken preset is dropped";
    EXPECT_EQ(g->m_owner, s.eraser);
    EXPECT_EQ(s.eraser->GetParam(), g->GetAt(0));
    // Tools without presets still get a default block.
    ASSERT_TRUE(s.m->FindToolParamGroup(ToolFourCC("HAND")));
    EXPECT_EQ(s.m->FindToolParamGroup(ToolFourCC("HAND"))->GetCount(), 1);
  }
  f.Write("factory/EraserTool/004.tpf", good);
  // Same factory folder, but no longer a first run; 004.tpf was added after the first copy, so its
  // absence from the user folder shows that nothing was copied again.
  SetToolStartupForTests(&f.factory, 0);
  Set again;
  again.m->LoadAll();
  EXPECT_FALSE(f.Exists("user/EraserTool/004.tpf")) << "no factory copy after the first run";
}

TEST(ToolManager, SavedStateIsReadBackUnlessTheLayoutDiffers) {
  Folders f;
  {
    Set s;
    s.m->LoadAll();
    // Selecting the pencil and then the hand leaves two separate facts to save: index 1 selected
    // in group 0, and group 2 as the current one.
    s.m->SelectTool(s.pencil);
    s.m->SelectTool(s.hand);
  }
  {
    Set s;
    s.m->LoadAll();
    EXPECT_EQ(s.m->GetCurrentTool(), s.hand);
    EXPECT_EQ(s.m->GetGroup(0)->GetSelected(), 1) << "the pencil stays the group's tool";
  }
  // Another layout: one group more.
  Set other;
  // The saved state describes four groups and this manager has five, so it is not applied and both
  // indices stay at 0.
  other.m->AddTool(new TestTool("ZOOM", 'Z'));
  other.m->LoadAll();
  EXPECT_EQ(other.m->GetCurrentGroup(), 0);
  EXPECT_EQ(other.m->GetGroup(0)->GetSelected(), 0);
}

// Switches to the hand-moved clock, and on the way out resets the key mode too, so that neither
// setting reaches later tests.
struct Clock {
  Clock() { winDriverUseTestClock(true); }
  ~Clock() {
    winDriverUseTestClock(false);
    SetToolKeyModeForTests(0, 1, 500);
  }
};

TEST(ToolManager, SpringKeysReturnAfterAHeldKey) {
  Folders f;
  Clock clock;
  SetToolKeyModeForTests(1, 1, 500);
  Set s;
  s.m->LoadAll();
  struct Case {
    uint32_t held;
    int busy;
    TestTool *Set::*after;
  } cases[] = {{600, 0, &Set::pen}, {300, 0, &Set::eraser}, {600, 1, &Set::eraser}};
  for (const Case &c : cases) {
    s.m->SelectTool(s.pen);
    // The result is 0 although the press does switch tools, so the switch is checked through the
    // current tool.
    EXPECT_EQ(s.m->OnToolKey('E', 1, 'E'), 0);
    ASSERT_EQ(s.m->GetCurrentTool(), s.eraser);
    s.eraser->busy = c.busy;
    winDriverAdvanceClock(c.held);
    EXPECT_EQ(s.m->OnToolKey('E', 0, 'E'), 0);
    EXPECT_EQ(s.m->GetCurrentTool(), s.*(c.after)) << c.held << " busy " << c.busy;
    if (c.busy) {
      s.eraser->busy = 0;
      EXPECT_EQ(s.m->RestoreSpringTool(), 1);
      EXPECT_EQ(s.m->GetCurrentTool(), s.pen) << "postponed until the gesture ended";
    }
  }
  EXPECT_EQ(s.m->OnToolKey('I', 1, 'I'), 0);
  EXPECT_EQ(s.m->GetCurrentTool(), s.pen) << "hidden tools have no key";
}

TEST(ToolManager, CyclingKeysAndTheDoublePress) {
  Folders f;
  Clock clock;
  SetToolKeyModeForTests(1, 0, 500);
  Set s;
  s.m->LoadAll();
  // Pen and pencil share the key, so in cycling mode a press with the pen current moves on to the
  // pencil.
  EXPECT_EQ(s.m->OnToolKey('P', 1, 'P'), 1);
  EXPECT_EQ(s.m->GetCurrentTool(), s.pencil);
  EXPECT_EQ(s.m->OnToolKey('P', 0, 'P'), 0) << "releases are not used";
  s.m->SelectTool(s.hand);
  for (uint32_t gap : {499u, 501u}) {
    s.hand->doublePresses = 0;
    // The clock does not move between rounds. Without this, the first H of the 501 round would
    // come 0 ms after the last H of the 499 round and could count as a double press.
    s.m->OnToolKey(0, 1, 0);  // forgets the last key
    EXPECT_EQ(s.m->OnToolKey('H', 1, 'H'), 0);
    winDriverAdvanceClock(gap);
    EXPECT_EQ(s.m->OnToolKey('H', 1, 'H'), 0);
    EXPECT_EQ(s.hand->doublePresses, gap == 499 ? 1 : 0) << gap;
  }
}

int alertsShown = 0;
// Stands in for the message box, so the limit alert is counted and answered at once instead of
// waiting for a user.
int recordAlert(HWND, const char *, const char *, UINT) {
  ++alertsShown;
  return IDOK;
}

TEST(ToolManager, PresetLimitNamesAndPaths) {
  Folders f;
  Set s;
  s.m->LoadAll();
  const uint32_t pen = ToolFourCC("PEN ");
  CToolParamGroup *g = s.m->FindToolParamGroup(pen);
  ASSERT_TRUE(g);
  UCString name;
  s.m->MakeUniqueParamName(name, pen, 1);
  EXPECT_STREQ(name, " 1") << "the test tool has no display name";
  s.m->GetCurrentParam(pen)->m_name = "Ink";
  name = "Ink";
  // Even with numbering off, a name already used by a preset of the tool gets a number to make it
  // unique.
  s.m->MakeUniqueParamName(name, pen, 0);
  EXPECT_STREQ(name, "Ink 1");

  UCFilePath path;
  ASSERT_EQ(s.m->MakeNewParamPath(path, pen), 1);
  EXPECT_NE(std::string(static_cast<const char *>(path)).find("/PenTool/"), std::string::npos);
  EXPECT_TRUE(path.IsExtensionFile("tpf"));

  while (g->GetCount() < TOOL_MAX_PRESETS - 1) s.m->AddParam(s.pen, new TestParam(&s.pen->GetKindInfo()));
  // At 254 presets one more still fits; the next AddParam makes 255, and the check then refuses
  // and shows the alert.
  EXPECT_EQ(s.m->CanAddParam(pen), 1);
  s.m->AddParam(s.pen, new TestParam(&s.pen->GetKindInfo()));
  const UCMessageBoxProc previous = ucSetMessageBoxProc(&recordAlert);
  EXPECT_EQ(s.m->CanAddParam(pen), 0);
  ucSetMessageBoxProc(previous);
  EXPECT_EQ(alertsShown, 1);
  EXPECT_EQ(s.m->CanAddParam(ToolFourCC("ZOOM")), 0) << "no group";
}

TEST(ToolManager, DeleteAndReplacePresets) {
  Folders f;
  Set s;
  s.m->LoadAll();
  const uint32_t pen = ToolFourCC("PEN ");
  CToolParamGroup *g = s.m->FindToolParamGroup(pen);
  ASSERT_TRUE(g);
  CToolParam *only = g->GetAt(0);
  EXPECT_EQ(s.m->DeleteParam(only), 0) << "the only preset stays";

  auto *second = new TestParam(&s.pen->GetKindInfo());
  UCFilePath path(f.Path("user/PenTool/002.tpf").c_str());
  ASSERT_EQ(second->SaveFile(&path), 1);
  // These companions share the preset's base name, and deleting the preset must take them along
  // with the .tpf.
  for (const char *rel : {"user/PenTool/002.itp", "user/PenTool/002.jpg", "user/PenTool/002_BG.jpg",
                          "user/PenTool/002.brp"})
    f.Write(rel, "x");
  s.m->AddParam(s.pen, second);
  ASSERT_EQ(s.m->SelectToolParam(second), 1);
  EXPECT_EQ(s.pen->GetParam(), second);

  Events events;
  // DeleteParam takes a CToolParam pointer by reference and nulls it, so a TestParam pointer
  // cannot be passed directly. Only this variable is cleared; second keeps the old address and
  // must not be used afterwards.
  CToolParam *victim = second;
  EXPECT_EQ(s.m->DeleteParam(victim), 1);
  EXPECT_EQ(victim, nullptr);
  EXPECT_EQ(events.Count(TOOLEVENT_PARAM_DELETED), 1);
  for (const char *rel : {"user/PenTool/002.tpf", "user/PenTool/002.itp", "user/PenTool/002.jpg",
                          "user/PenTool/002_BG.jpg", "user/PenTool/002.brp"})
    EXPECT_FALSE(f.Exists(rel)) << rel;
  EXPECT_EQ(s.pen->GetParam(), g->GetAt(0));
  EXPECT_EQ(g->m_current, 0);

  auto *replacement = new TestParam(&s.pen->GetKindInfo());
  CToolParam *old = g->GetAt(0);
  // The replacement takes over the old preset's slot, so the count stays 1 and the tool's current
  // preset follows to the new block.
  EXPECT_EQ(s.m->ReplaceParam(old, replacement), 1);
  EXPECT_EQ(old, nullptr);
  EXPECT_EQ(events.Count(TOOLEVENT_PARAM_REPLACED), 1);
  EXPECT_EQ(g->GetCount(), 1);
  EXPECT_EQ(g->GetAt(0), replacement);
  EXPECT_EQ(s.pen->GetParam(), replacement);
  // An eraser block offered for a pen preset is refused, which must leave both the caller's
  // pointer and this stack object alone.
  TestParam wrongKind(FindToolKindInfo(ToolFourCC("ERAS")));
  CToolParam *keep = replacement;
  EXPECT_EQ(s.m->ReplaceParam(keep, &wrongKind), 0);
  EXPECT_EQ(keep, replacement);
}

TEST(ToolManager, AtShutdownAHiddenCurrentToolGivesWayToTheHand) {
  Folders f;
  {
    Set s;
    s.m->LoadAll();
    // The colour pick is hidden and sits in group 3. Ending the block destroys the manager, which
    // saves the state that is read back below.
    ASSERT_EQ(s.m->SelectTool(s.spuit), 1);
  }
  UCRegKey key;
  ASSERT_TRUE(key.Open(f.user, "ToolMng", 1));
  int32_t group = -1;
  ASSERT_TRUE(key.GetValue(group, "CurrentGroup"));
  EXPECT_EQ(group, 2) << "the hand tool's group";
}

TEST(ToolManager, TemporaryTools) {
  Folders f;
  Set s;
  s.m->LoadAll();
  EXPECT_EQ(s.m->BeginTransformTool(), 1);
  EXPECT_EQ(s.m->GetForcedTool(), s.m->GetTransformTool());
  s.m->EndTransformTool();
  EXPECT_EQ(s.m->GetForcedTool(), nullptr);
  s.m->BeginGuideTool();
  TOOL_EVENT e;
  e.page = UCPoint(12, 34);
  // The release must come before RunGuideTool: it stores the point and ends the guide, so the run
  // returns immediately instead of waiting for input.
  s.m->GetGuideTool()->OnLButtonUp(e);
  UCPoint at;
  EXPECT_EQ(s.m->GetGuideTool()->GetResult(at), 1);
  EXPECT_EQ(at.x, 12);
  EXPECT_EQ(at.y, 34);
  s.m->RunGuideTool();  // the release ended it: no loop
  s.m->EndGuideTool();
  EXPECT_EQ(s.m->GetToolCommandState(46100), APPCMD_ENABLED);
  // With no saved state the pen is current, so making it busy is enough to disable the command
  // that was enabled just before.
  s.pen->busy = 1;
  EXPECT_EQ(s.m->GetToolCommandState(46100), APPCMD_DISABLED);
  EXPECT_EQ(s.m->GetToolCommandState(40000), APPCMD_DISABLED);
}

}  // namespace

}  // namespace toolmanager_test
