/*
 * Runs layer commands, found by number through CreateCommand, on small fixture pages and checks
 * what they return, record and show. A test lists its layers as L rows, Fill builds the page from
 * them, and State or RunWithUndo creates the command and hands it the page's context. RunWithUndo
 * snapshots the page, executes, and when a history step appeared also undoes and redoes it.
 * Message boxes and dialogs come from a scripted driver, so answers have to be set before the
 * command runs. The later tests swap in their own command tables, palettes and plug-in callbacks
 * to see what a command passes on.
 */
#include "app/commands/layercommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/layerfolderdata.h"
#include "app/commands/layerrecords.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/controls/ucwdialogimpl.h"
#include "app/fileio/filterplugin.h"
#include "app/history/doitem.h"
#include "app/palettes/palettes.h"
#include "core/documents/testsupport/qvarchivetest.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvgrouplayer.h"
#include "core/layers/qvvectorlayer.h"
#include "core/layers/testsupport/qvtestimage.h"
#include "core/legacy/testsupport/qvvectortestdata.h"
#include "core/plugins/qvlpimodule.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"

namespace layercommands_test {

namespace {

constexpr uint32_t R = QVKIND_RASTER_V3;
constexpr uint32_t F = QVKIND_FOLDER;

// One layer of a fixture page, bottom first: kind, indent, selected, locked, hidden.
struct L {
  // The tables fill these members by position, so their order must stay: {F, 0, 1, 1} is a folder
  // at indent 0, selected and locked. A folder comes after its children: {{R, 1}, {F}} is a raster
  // inside a folder.
  uint32_t kind;
  int indent = 0;
  int selected = 0;
  int locked = 0;
  int hidden = 0;
};

// The page's own grid and crop marks make way for the listed layers.
void Fill(LayerPage &p, const std::vector<L> &layers) {
  while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
  // Names follow the position at building time, L0 at the bottom. They stay with the layers, so a
  // test can still tell them apart after a command has moved, copied or deleted some.
  int n = 0;
  for (const L &l : layers) {
    QVLayer *made = qvAddLayer(*p.page, l.kind, 8, ("L" + std::to_string(n++)).c_str(), l.indent);
    ASSERT_NE(made, nullptr) << l.kind;
    made->Select(l.selected);
    if (l.locked) made->Lock(1);
    if (l.hidden) made->SetVisibility(0);
  }
  // The top layer becomes current, whichever layers are selected; a test that needs another one
  // sets it after Fill. With an empty list the index given here is -1.
  p.Layers().SetCurrentIndex(p.Layers().GetCount() - 1, 1, 1);
  p.Layers().RefreshLowerStatus();
}

// Names and indents, bottom first.
std::string Shape(LayerPage &p) {
  // A raster below a folder's child and its folder reads "L0/0 L1/1 L2/0 ". Each entry ends in a
  // space, the last one too, which is why the expected strings end in one.
  std::string out;
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    out += std::string(l->GetName().GetStr()) + "/" + std::to_string(l->GetPaletteIndent()) + " ";
  }
  return out;
}

// Asks for the menu state and executes nothing, so a page can be queried several times in a row
// without gaining history steps.
int32_t State(LayerPage &p, int32_t id) {
  std::unique_ptr<CCommandBase> c(CreateCommand(id));
  COMMAND_CONTEXT context = p.Context();
  return c->GetState(&context);
}

// Counts the boxes logged since the last clear whose text holds the part. The count adds up over
// several runs in one test: a question asked twice gives 2.
int Shown(const char *part) {
  int n = 0;
  for (const WinDriverMessageBox &b : winDriverMessageBoxes()) n += b.text.find(part) != std::string::npos;
  return n;
}

// The page's bytes with the numbers of the layer files blanked: a layer back from its temporary file is
// saved under a new file name.
QVBytes Masked(QVBytes b) {
  // From each ".q" the inner loop walks back over the digits before it: "a12.q" becomes "a00.q".
  // The number of digits is kept, so a name that grew or shrank still shows as a difference. The
  // bounds make an empty or very short buffer pass through unchanged, and byte 0 is not blanked.
  for (size_t i = 1; i + 1 < b.size(); ++i)
    if (b[i] == '.' && b[i + 1] == 'q')
      for (size_t k = i - 1; k > 0 && std::isdigit(b[k]); --k) b[k] = '0';
  return b;
}

// Taken straight after Execute, before the undo and redo, so it describes what the command itself
// left behind.
struct Outcome {
  int32_t result;
  std::string shape;     // after the run
  std::string current;   // the current layer's name after the run
  std::string selected;  // the selected layers' names after the run
};

// Runs the command; when it changed the page, undoes it (the bytes must come back, the current layer
// being the history's to keep) and redoes it (the shape must come back).
Outcome RunWithUndo(LayerPage &p, int32_t id, int nameId = 0) {
  std::unique_ptr<CCommandBase> c(CreateCommand(id));
  COMMAND_CONTEXT context = p.Context();
  const QVBytes before = p.Bytes();
  // The current layer and the selection are the palette's: undo leaves them where they are.
  QVLayer *wasCurrent = p.Layers().GetCurrentLayer();
  // Kept as addresses and only compared after the undo, so an entry whose layer is no longer in
  // the page matches nothing and does no harm.
  std::vector<QVLayer *> wasSelected;
  for (int i = 0; i < p.Layers().GetCount(); ++i)
    if (p.Layers().GetLayer(i)->IsSelected()) wasSelected.push_back(p.Layers().GetLayer(i));
  // The count before the run is also the index the new step will have, which the name check below
  // relies on.
  const int count = p.History().GetCount();
  // A braced list is evaluated from left to right, so Execute has run before Shape reads the page.
  // Assigning the members in another order would capture the page before the change.
  Outcome out{c->Execute(&context), Shape(p), "", ""};
  if (QVLayer *l = p.Layers().GetCurrentLayer()) out.current = l->GetName().GetStr();
  for (int i = 0; i < p.Layers().GetCount(); ++i)
    if (p.Layers().GetLayer(i)->IsSelected()) out.selected += std::string(p.Layers().GetLayer(i)->GetName().GetStr()) + " ";
  const std::string &shape = out.shape;
  // A refused, cancelled or idle run records nothing and ends here without the undo check. A test
  // that expects a refusal compares the page's bytes itself.
  if (p.History().GetCount() == count) return out;
  EXPECT_EQ(p.History().GetCount(), count + 1);
  // nameId is the number of a program text that the step's name must equal; 0 leaves the name
  // unchecked.
  if (nameId) {
    UCString name;
    name.LoadStringA(static_cast<unsigned>(nameId));
    EXPECT_STREQ(p.History().GetItem(count)->GetName().GetStr(), name.GetStr());
  }
  const QVBytes after = p.Bytes();
  p.History().Undo(nullptr, 0);
  if (p.Layers().IsContainLayer(wasCurrent)) p.Layers().SetCurrentLayer(wasCurrent, 1, 1);
  // The selection is part of the bytes compared below, so it has to be put back by hand first;
  // otherwise a correct undo would look like a difference.
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    l->Select(std::find(wasSelected.begin(), wasSelected.end(), l) != wasSelected.end());
  }
  EXPECT_TRUE(Masked(p.Bytes()) == Masked(before)) << id << " undone";
  // The page is left redone, so a second RunWithUndo on it starts from the first one's result. The
  // lock and reference tests use this to toggle back.
  p.History().Redo(nullptr, 0);
  EXPECT_EQ(Shape(p), shape) << id << " redone";
  return out;
}

// Shared by the tests that need the program's texts and an empty message box log. Its Run gives a
// test body an application to work in.
class LayerCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AddProgramTexts();
    winDriverClearMessageBoxes();
  }
  template <class Body>
  void Run(Body body) {
    // The application lives for one body. Tests declare their pages inside the body, so the pages
    // are destroyed before the application is.
    CommandTestApp app;
    app.Run([&](CommandTestApp &) { body(); });
  }
};

TEST_F(LayerCommands, StatesFollowTheSelection) {
  // Command numbers as CreateCommand takes them. REFER stands apart from the others in the edit
  // mode check at the end of this test.
  enum { COPY = 40501, DEL = 40502, RELEASE = 40504, TYPE = 40505, RASTER = 40506, MERGE = 40507,
         LOWER = 40508, LOCK = 40512, REFER = 40524, FOLDER = 40503 };
  constexpr int E = APPCMD_ENABLED, D = APPCMD_DISABLED, C = APPCMD_CHECKED;
  struct Case {
    const char *what;
    std::vector<L> layers;
    int32_t id;
    int32_t state;
  } cases[] = {
      {"copy of a raster", {{R, 0, 1}}, COPY, E},
      {"copy of crop marks", {{R}, {QVKIND_TOMBOW, 0, 1}}, COPY, D},
      {"copy of a grid", {{R}, {QVKIND_GRID, 0, 1}}, COPY, D},
      {"delete", {{R, 0, 1}}, DEL, E},
      {"lock: current unlocked", {{R, 0, 1}}, LOCK, E},
      {"lock: current locked is checked", {{R, 0, 1, 1}}, LOCK, C},
      {"release of a plain folder", {{R, 1}, {F, 0, 1}}, RELEASE, E},
      {"release of a raster", {{R, 0, 1}}, RELEASE, D},
      {"release with nothing selected", {{R}}, RELEASE, E},
      {"reference on a raster", {{R, 0, 1}}, REFER, E},
      {"reference on a folder", {{R, 1}, {F, 0, 1}}, REFER, E},
      {"reference on a tone", {{QVKIND_TONE, 0, 1}}, REFER, D},
      {"type change of one raster", {{R, 0, 1}}, TYPE, E},
      {"type change of two", {{R, 0, 1}, {R, 0, 1}}, TYPE, D},
      {"type change of a locked layer", {{R, 0, 1, 1}}, TYPE, D},
      {"type change of a folder", {{R, 1}, {F, 0, 1}}, TYPE, D},
      {"rasterize a vector", {{QVKIND_VECTOR_V4, 0, 1}}, RASTER, E},
      {"rasterize a raster", {{R, 0, 1}}, RASTER, D},
      {"rasterize a hidden vector", {{QVKIND_VECTOR_V4, 0, 1, 0, 1}}, RASTER, D},
      {"merge two rasters", {{R, 0, 1}, {R, 0, 1}}, MERGE, E},
      {"merge one raster", {{R, 0, 1}}, MERGE, D},
      {"merge one plain folder", {{R, 1}, {F, 0, 1}}, MERGE, E},
      {"merge lower onto a raster", {{R}, {R, 0, 1}}, LOWER, E},
      {"merge lower of the bottom layer", {{R, 0, 1}, {R}}, LOWER, E},
      {"merge lower across a shallower layer", {{R}, {F}, {R, 1, 1}}, LOWER, D},
      {"merge lower onto a folder's raster child", {{R}, {R, 1}, {F}, {R, 0, 1}}, LOWER, D},
      {"folder of two rasters", {{R, 0, 1}, {R, 0, 1}}, FOLDER, E},
      {"folder of different indents", {{R, 1, 1}, {F}, {R, 0, 1}}, FOLDER, D},
      {"folder of nothing", {{R}}, FOLDER, D},
      {"folder of a grid", {{R, 0, 1}, {QVKIND_GRID, 0, 1}}, FOLDER, D},
      {"folder of a folder and its child", {{R, 1, 1}, {F, 0, 1}}, FOLDER, E},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, c.layers);
      p.Layers().SetCurrentIndex(p.Layers().GetCount() - 1, 1, 1);
      // The loop runs upward, so with several layers selected the topmost ends up current: {{R, 1,
      // 1}, {F}, {R, 0, 1}} gives index 2. With none selected the top layer set above stays
      // current.
      for (int i = 0; i < p.Layers().GetCount(); ++i)
        if (p.Layers().GetLayer(i)->IsSelected()) p.Layers().SetCurrentIndex(i, 1, 1);
      EXPECT_EQ(State(p, c.id), c.state) << c.what;
    }
    // The guard: editing mode 1 turns them all off; an empty page leaves merge lower on.
    LayerPage p;
    // For one selected raster the table has COPY, DEL, LOCK and TYPE enabled, so it is the editing
    // mode that turns them off here.
    Fill(p, {{R, 0, 1}});
    p.handler->SetEditMode(1);
    for (int32_t id : {COPY, DEL, LOCK, RELEASE, TYPE, MERGE, LOWER, FOLDER}) EXPECT_EQ(State(p, id), D) << id;
    EXPECT_EQ(State(p, REFER), E);  // the editing mode is not its concern
    LayerPage empty;
    Fill(empty, {});
    EXPECT_EQ(State(empty, LOWER), E);
    // A context of null pointers leads to no page, so the guard fails and the state is disabled;
    // the command must not reach for a window on the way.
    COMMAND_CONTEXT none{nullptr, nullptr, nullptr, nullptr};
    std::unique_ptr<CCommandBase> c(CreateCommand(COPY));
    EXPECT_EQ(c->GetState(&none), D);
  });
}

// Only the folder L3 is selected, yet its children L1 and L2 are copied with it. The three copies
// go in as one block right above L3 and below L4, with their indents kept, so the new children
// belong to the new folder. The selection and the current layer move to the folder's copy alone.
TEST_F(LayerCommands, CopyOfAFolderPutsTheCopiesAboveTheirSources) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 1}, {R, 1}, {F, 0, 1}, {R, 0, 0}});
    // Fill left L4 current, so the folder has to be made current explicitly.
    p.Layers().SetCurrentIndex(3, 1, 1);
    const Outcome run = RunWithUndo(p, 40501, 5254);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape, "L0/0 L1/1 L2/1 L3/0 L1 Copy/1 L2 Copy/1 L3 Copy/0 L4/0 ");
    EXPECT_EQ(run.current, "L3 Copy");
    EXPECT_EQ(run.selected, "L3 Copy ");
  });
}

TEST_F(LayerCommands, DeleteAsksUnlessTheVariantSaysNot) {
  Run([&] {
    {
      LayerPage p;
      Fill(p, {{R}, {R, 0, 1}, {R}});
      // The answer is scripted before the run because the box opens inside Execute. No gives
      // COMMAND_CANCELLED and leaves the three layers in place.
      winDriverAnswerMessageBox("", IDNO);
      EXPECT_EQ(RunWithUndo(p, 40502).result, COMMAND_CANCELLED);
      EXPECT_EQ(p.Layers().GetCount(), 3);
      winDriverAnswerMessageBox("", IDYES);
      EXPECT_EQ(RunWithUndo(p, 40502, 5255).shape, "L0/0 L2/0 ");
      // The log is not cleared between the two runs, so the refused and the accepted question
      // count together. The redo in RunWithUndo goes through the history and asks nothing.
      EXPECT_EQ(Shown("Delete the selected layers?"), 2);
    }
    LayerPage p;
    // A folder goes with its children; the current layer becomes the nearest one below.
    Fill(p, {{R}, {R, 1}, {F, 0, 1}, {R}});
    p.Layers().SetCurrentIndex(2, 1, 1);
    // 40522 deletes without asking, so the number of logged boxes must be the same after the run
    // as before it.
    const int boxes = static_cast<int>(winDriverMessageBoxes().size());
    const Outcome run = RunWithUndo(p, 40522, 5255);
    // L1 goes with its folder L2 although it was not selected itself. Of the two layers left, L0
    // lies below the gap and becomes current, not L3 above it.
    EXPECT_EQ(run.shape, "L0/0 L3/0 ");
    EXPECT_EQ(run.current, "L0");
    EXPECT_EQ(static_cast<int>(winDriverMessageBoxes().size()), boxes);
  });
}

// Every row must be refused as a whole: cancelled, the bytes unchanged and one alert naming the
// reason. In the last row both rasters are selected, so deleting them would leave no drawing
// layer.
TEST_F(LayerCommands, DeleteRefusals) {
  struct Case {
    const char *what;
    std::vector<L> layers;
    const char *alert;
  } cases[] = {
      {"crop marks", {{R}, {QVKIND_TOMBOW, 0, 1}}, "Crop marks"},
      {"a locked layer", {{R}, {R, 0, 1, 1}}, "Locked layers"},
      {"every drawing layer", {{R, 0, 1}, {R, 0, 1}}, "drawing layer must remain"},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, c.layers);
      // Cleared for each case, so that the single alert counted below belongs to this case.
      winDriverClearMessageBoxes();
      const QVBytes before = p.Bytes();
      EXPECT_EQ(RunWithUndo(p, 40522).result, COMMAND_CANCELLED) << c.what;
      // A refusal sends no layer to a temporary file, so the bytes can be compared directly,
      // without Masked.
      EXPECT_EQ(p.Bytes(), before) << c.what;
      EXPECT_EQ(Shown(c.alert), 1) << c.what;
    }
  });
}

// The current layer decides for the whole selection. L1 is current and unlocked, so the locked
// pair stays locked and L1 joins it; on the second run L1 is locked, so all three are unlocked.
// Toggling each layer by itself would instead have swapped the mix.
TEST_F(LayerCommands, LockBringsAMixToTheOppositeOfTheCurrentLayer) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R, 0, 1, 1}, {R, 0, 1, 0}, {R, 0, 1, 1}, {R}});
    p.Layers().SetCurrentIndex(1, 1, 1);
    EXPECT_EQ(RunWithUndo(p, 40512, 5266).result, COMMAND_DONE);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(p.Layers().GetLayer(i)->IsLocked()) << i;
    // L3 is not selected and must keep its state, although it lies directly above the locked ones.
    EXPECT_FALSE(p.Layers().GetLayer(3)->IsLocked());
    // And back: the current layer is locked now.
    EXPECT_EQ(RunWithUndo(p, 40512).result, COMMAND_DONE);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(p.Layers().GetLayer(i)->IsLocked()) << i;
  });
}

// A folder in edit is skipped, not treated as a failure: the raster beside it is still locked, the
// run reports COMMAND_DONE and one alert tells of the layer left out.
TEST_F(LayerCommands, LockLeavesAFrameFolderInEditAlone) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R, 0, 1}, {QVKIND_FRAME_FOLDER, 0, 1}});
    auto *frame = dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(1));
    ASSERT_NE(frame, nullptr);
    // Puts the folder into the state the command has to respect; it is taken out of edit again at
    // the end of the body.
    frame->SetEdit(1);
    p.Layers().SetCurrentIndex(0, 1, 1);
    EXPECT_EQ(RunWithUndo(p, 40512).result, COMMAND_DONE);
    EXPECT_TRUE(p.Layers().GetLayer(0)->IsLocked());
    EXPECT_FALSE(frame->IsLocked());
    EXPECT_EQ(Shown("Frame folders being edited"), 1);
    frame->SetEdit(0);
  });
}

// L0 and L1 are selected and only L1 is a reference, which makes a mix, so the first run sets
// both. The reference flag on the unselected L2 is cleared by the same run. On the second run both
// selected rasters are references already, so they are cleared.
TEST_F(LayerCommands, ReferenceLayersSetOnAMixAndClearedOnASecondUse) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R, 0, 1}, {R, 0, 1}, {R}, {QVKIND_TONE, 0, 1}});
    p.Layers().GetLayer(1)->SetReferLayer(1);
    p.Layers().GetLayer(2)->SetReferLayer(1);
    EXPECT_EQ(RunWithUndo(p, 40524, 5249).result, COMMAND_DONE);
    std::string flags;
    for (int i = 0; i < 4; ++i) flags += std::to_string(p.Layers().GetLayer(i)->IsReferLayer());
    EXPECT_EQ(flags, "1100");  // the unselected one cleared, the tone untouched
    EXPECT_EQ(RunWithUndo(p, 40524).result, COMMAND_DONE);
    EXPECT_EQ(p.Layers().GetLayer(0)->IsReferLayer() + p.Layers().GetLayer(1)->IsReferLayer(), 0);
    // Nothing of a kind that can be a reference: refused, nothing recorded.
    for (int i = 0; i < 3; ++i) p.Layers().GetLayer(i)->Select(0);
    // With the rasters deselected only the tone stays selected, and a tone cannot be a reference.
    // The command then fails and adds no step.
    const int count = p.History().GetCount();
    EXPECT_EQ(RunWithUndo(p, 40524).result, COMMAND_FAILED);
    EXPECT_EQ(p.History().GetCount(), count);
  });
}

}  // namespace

namespace {

// Number of changes inside the newest history step. -1 means the step is not a group, which cannot
// be mistaken for a group with few children.
int GroupSize(LayerPage &p) {
  auto *group = dynamic_cast<CDoItemMulti *>(p.History().GetItem(p.History().GetCount() - 1));
  return group ? group->GetChildCount() : -1;
}

// The folder is named by making it current. Its children L1 and L2 lose one indent and take its
// place, the folder goes, and the upper child becomes current. One group holds it together: two
// cut images, the new order and the removed folder make the 4 changes.
TEST_F(LayerCommands, ReleaseCutsTheChildrenToTheFrameAndMovesThemUp) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 1}, {QVKIND_TONE, 1}, {F}});
    auto *folder = dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(3));
    // The frame is smaller than the page, so releasing the children has something to cut away from
    // them.
    folder->SetFrameArea(UCRect(10, 10, 100, 100));
    p.Layers().SetCurrentIndex(3, 0, 0);
    const Outcome run = RunWithUndo(p, 40504, 5272);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape, "L0/0 L1/0 L2/0 ");
    EXPECT_EQ(run.current, "L2");
    // Two images cut, the order, the folder.
    EXPECT_EQ(GroupSize(p), 4);
  });
}

// The store's packets as start and end points, list order.
std::vector<std::pair<tagPOINT, tagPOINT>> Strokes(const QVVectorDataBase &db) {
  // Pairs instead of whole curves are enough here, since a cut stroke keeps its start and gets a
  // new end.
  std::vector<std::pair<tagPOINT, tagPOINT>> out;
  const QVVectorPacket &t = db.GetPacketTable();
  for (int p : qvPacketList(db)) {
    // Starts as the packet's own point, so a packet without records yields a pair of equal points.
    // Otherwise the walk over the records leaves the last record's end; record number 0 ends the
    // chain.
    tagPOINT end = t.GetPacketPoint(p);
    for (int r = t.GetPacketRec(p); r; r = t.GetNextRec(r)) end = t.GetRecPoint(r, 1);
    out.push_back({t.GetPacketPoint(p), end});
  }
  return out;
}

// A vector layer keeps its strokes twice, as data in the store and as ink in the image, and a
// release must cut both the same way. The first pass has a stroke that crosses the frame, the
// second has none, and the two are expected to end differently.
TEST_F(LayerCommands, ReleaseCutsOlderVectorStrokesToTheFrameStoreAndImageTogether) {
  Run([&] {
    for (const bool crossing : {true, false}) {
      SCOPED_TRACE(crossing);
      LayerPage p;
      Fill(p, {{R}, {QVKIND_VECTOR, 1}, {F}});
      // 600 dpi: 8 vector units a pixel, the frame 80..800 units.
      dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(2))->SetFrameArea(UCRect(10, 10, 100, 100));
      auto *layer = dynamic_cast<QVVectorLayer *>(p.Layers().GetLayer(1));
      ASSERT_NE(layer, nullptr);
      QVVectorDataBase &db = *layer->GetDataBase();
      qvAddTestStroke(db, 200, 400, 3);                // inside: (25, 50) to (50, 56) px
      // It starts at 700 / 8 = 87.5 px, inside the frame, and runs past 100 px. The pixel at (106,
      // 53) is ink on its outer part, used to see whether that part was removed.
      if (crossing) qvAddTestStroke(db, 700, 400, 3);  // out across x = 800 (100 px)
      // 1600 / 8 = 200 px, well past the frame's edge at 100 px; the pixel at (225, 203) stands
      // for this stroke.
      qvAddTestStroke(db, 1600, 1600, 3);              // wholly outside
      UCVOffscreen *image = layer->GetOffscreenImage();
      layer->GetVectorObject()->VectorRender(
          image, layer->MakeRenderInfo(POINT{0, 0}, RECT{0, 0, layer->GetWidth(), layer->GetHeight()}, nullptr, 1, 0));
      // Captures image by reference on purpose: the pointer is fetched again after the run, the
      // undo and the redo, and the lambda then reads the layer's present image instead of an
      // earlier one.
      auto inked = [&](int x, int y) { return qvTestPixel(image, x, y) != 0; };
      ASSERT_TRUE(inked(40, 52));
      ASSERT_TRUE(inked(225, 203));
      if (crossing) {
        ASSERT_TRUE(inked(106, 53));
      }
      // Taken after the strokes are added and drawn, so it is the state the undo must bring back.
      const auto before = Strokes(db);
      p.Layers().SetCurrentIndex(2, 0, 0);
      std::unique_ptr<CCommandBase> c(CreateCommand(40504));
      COMMAND_CONTEXT context = p.Context();
      // Executed directly, not through RunWithUndo, because strokes and pixels have to be looked
      // at between the undo and the redo.
      ASSERT_EQ(c->Execute(&context), COMMAND_DONE);
      image = layer->GetOffscreenImage();
      const auto after = Strokes(db);
      EXPECT_TRUE(inked(40, 52));
      if (crossing) {
        // Three strokes went in. The one wholly outside is dropped, the inner one is unchanged,
        // and the crossing one keeps its start and ends at x = 801, one unit past the edge at 100
        // * 8 = 800.
        ASSERT_EQ(after.size(), 2u);
        EXPECT_TRUE(after[0] == before[0]);
        EXPECT_TRUE(after[1].first == before[1].first);
        // The frame's edge belongs to it: the first point beyond it ends the piece.
        EXPECT_EQ(after[1].second.x, 801);
        EXPECT_FALSE(inked(106, 53));
        EXPECT_FALSE(inked(225, 203)) << "a stroke outside the frame stays drawn";
      } else {
        // Without a stroke across the edge nothing is cut: the stroke outside the frame stays in
        // the store and in the image alike.
        EXPECT_EQ(after, before);
        EXPECT_TRUE(inked(225, 203));
      }
      {
        // Writes the layer and reads it into a fresh one of the same size and resolution, which
        // shows that the store holds together after the cut and not just the list in memory.
        auto ar = qvStoringArchive();
        layer->WriteSelf(*ar);
        QVVectorLayer back;
        back.Create(layer->GetWidth(), layer->GetHeight(), 2, layer->GetResolution(), "back");
        back.ReadSelf(*qvLoadingArchive(qvStoredBytes(*ar)));
        EXPECT_EQ(Strokes(*back.GetDataBase()), after) << "saved and read back";
      }
      p.History().Undo(nullptr, 0);
      image = layer->GetOffscreenImage();
      // The store is asked of the layer again, not taken from db, so the check reads what the
      // layer holds after the undo.
      EXPECT_EQ(Strokes(*layer->GetDataBase()), before);
      EXPECT_TRUE(inked(225, 203));
      if (crossing) {
        EXPECT_TRUE(inked(106, 53));
      }
      p.History().Redo(nullptr, 0);
      image = layer->GetOffscreenImage();
      EXPECT_EQ(Strokes(*layer->GetDataBase()), after);
      // The outer stroke is gone again only where a stroke crossed the frame; in the other pass it
      // was not removed in the first place.
      EXPECT_EQ(inked(225, 203), !crossing);
      // The store answers searches again after undo and redo.
      EXPECT_EQ(layer->GetDataBase()->SearchVector(tagRECT{0, 0, 800, 800}), crossing ? 2 : 1);
    }
  });
}

// Goes through the answers a release can give on one page: a locked folder fails with an alert, a
// folder with a 2D layout asks first, and a current layer that is no folder is done without a
// step.
TEST_F(LayerCommands, ReleaseRefusalsAndQuestions) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 1}, {F, 0, 0, 1}});
    p.Layers().SetCurrentIndex(2, 0, 0);
    EXPECT_EQ(RunWithUndo(p, 40504).result, COMMAND_FAILED);
    EXPECT_EQ(Shown("locked and cannot be released"), 1);
    p.Layers().GetLayer(2)->Lock(0);
    dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(2))->SetExtraDataType(QVFolderLayer::EXTRA_2DLT);
    winDriverAnswerMessageBox("2D layout", IDNO);
    // Answering No makes the release return COMMAND_FAILED, unlike the delete command, which
    // returns COMMAND_CANCELLED for the same answer.
    EXPECT_EQ(RunWithUndo(p, 40504).result, COMMAND_FAILED);
    EXPECT_EQ(p.Layers().GetCount(), 3);
    winDriverAnswerMessageBox("2D layout", IDYES);
    // After this run the folder is gone and a raster is current, which sets up the last check.
    EXPECT_EQ(RunWithUndo(p, 40504).shape, "L0/0 L1/0 ");
    // Not a folder: nothing to do.
    const int count = p.History().GetCount();
    EXPECT_EQ(RunWithUndo(p, 40504).result, COMMAND_DONE);
    EXPECT_EQ(p.History().GetCount(), count);
  });
}

// Makes the release break halfway. The child has been cut and moved up by the time the folder
// fails to leave the page, so the command reports failure and still records one step holding those
// two changes; undoing it must give the starting page.
TEST_F(LayerCommands, AReleaseThatFailsKeepsWhatItChangedUndoable) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 1}, {F}});
    dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(2))->SetFrameArea(UCRect(10, 10, 100, 100));
    p.Layers().SetCurrentIndex(2, 0, 0);
    const QVBytes before = p.Bytes();
    // The folder cannot go to its temporary file, after its child was cut and moved.
    const char *saved = getenv("TMPDIR");
    // Copied because setenv may invalidate the text that getenv returned.
    const std::string keep = saved ? saved : "";
    setenv("TMPDIR", "/nonexistent/release", 1);
    const int boxes = static_cast<int>(winDriverMessageBoxes().size());
    std::unique_ptr<CCommandBase> c(CreateCommand(40504));
    COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(c->Execute(&context), COMMAND_FAILED);
    // Restored before the fatal assertion below, so a failure there cannot leave later tests with
    // an unusable temporary directory. A variable that was not set is removed again instead of
    // being set to empty text.
    if (saved)
      setenv("TMPDIR", keep.c_str(), 1);
    else
      unsetenv("TMPDIR");
    EXPECT_EQ(static_cast<int>(winDriverMessageBoxes().size()), boxes + 1);
    ASSERT_EQ(p.History().GetCount(), 1);
    EXPECT_EQ(GroupSize(p), 2);  // the image and the order
    p.History().Undo(nullptr, 0);
    // The undo was called directly, so the current layer and the selection are put back by hand,
    // as RunWithUndo does: index 2 current and nothing selected, as before the run.
    p.Layers().SetCurrentIndex(2, 1, 1);
    for (int i = 0; i < p.Layers().GetCount(); ++i) p.Layers().GetLayer(i)->Select(0);
    EXPECT_TRUE(Masked(p.Bytes()) == Masked(before));
  });
}

TEST_F(LayerCommands, DeletingTheLastLayerOfABitmapFolderClearsItsRulerLayering) {
  Run([&] {
    LayerPage p;
    // A vector layer holds its ruler layer as a folder does.
    Fill(p, {{R}, {QVKIND_RULER, 1, 1}, {QVKIND_VECTOR_V4}});
    QVLayer *frame = p.Layers().GetLayer(2);
    ASSERT_TRUE(frame->IsBitmapFolderLayer());
    // The flag is set while the ruler is still inside. Deleting the ruler empties the layer above
    // it, and the command then clears the flag in the same step, so one undo restores the ruler
    // and the flag together: two changes.
    frame->SetLayerizeRuler(1);
    p.Layers().SetCurrentIndex(1, 1, 1);
    const Outcome run = RunWithUndo(p, 40522, 5255);
    EXPECT_EQ(run.shape, "L0/0 L2/0 ");
    EXPECT_EQ(frame->GetLayerizeRuler(), 0);
    EXPECT_EQ(GroupSize(p), 2);
  });
}

}  // namespace

namespace {

// Lets a test put its own command table into the running application, for functions that get no
// context and so no table from their caller.
struct TableApp : CommandTestApp {
  void Use(CCommandTable *table) { commandTable = table; }
};

// Keeps the ids and the newest property record of the steps it is told about. RecordStep takes
// over the data it is handed.
class RecordingTable : public CCommandTable {
 public:
  RecordingTable() { SetFlagsForTest(0, 1, 0); }
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    ids.push_back(id);
    // If the record is of the expected type, last owns it and frees the one before. A failed cast
    // leaves last empty, and the data is deleted here instead.
    last.reset(dynamic_cast<CCommandExtraLayerPropertyData *>(data));
    if (!last) delete data;
  }
  std::vector<int32_t> ids;
  std::unique_ptr<CCommandExtraLayerPropertyData> last;
};

// Opacity is given in percent and kept as 0 to 256: 50 % becomes 128, 25 % becomes 64 and 100 % is
// 256. For colours the layer already has the new value and the call gets just the old ones.
TEST(LayerPaletteChanges, OpacityAndColoursAreOneUndoStepEach) {
  AddProgramTexts();
  TableApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    Fill(p, {{R}});
    QVLayer *l = p.Layers().GetLayer(0);
    CPageView *view = p.window.GetPageView();
    EXPECT_EQ(SetLayerOpacityWithUndo(nullptr, l, 100, 100, 50, 25), 0);

    RecordingTable table;
    app.Use(&table);
    // The palette has shown 70 % already; the step goes from 100 % to 50 %.
    l->SetTransparency(70, 1);
    ASSERT_EQ(SetLayerOpacityWithUndo(view, l, 100, 100, 50, 25), 1);
    // Detached right after the step under test, so the application does not keep a pointer to this
    // local table and the steps further down do not reach it.
    app.Use(nullptr);
    EXPECT_EQ(l->GetTransparency(), 128);
    EXPECT_EQ(l->GetMaskTransparency(), 64);
    ASSERT_EQ(table.ids, std::vector<int32_t>{45608});
    ASSERT_NE(table.last, nullptr);
    EXPECT_EQ(table.last->property.opacity, 50);
    // Both opacities were given new values, so both change marks have to be set in the record;
    // together they make 2.
    EXPECT_EQ(table.last->changed[LAYERPROP_OPACITY] + table.last->changed[LAYERPROP_MASKOPACITY], 2);
    p.History().Undo(nullptr, 0);
    // The undo goes to the 100 % passed as the old value, not to the 70 % the layer had at the
    // moment of the call.
    EXPECT_EQ(l->GetTransparency(), 256);
    EXPECT_EQ(l->GetMaskTransparency(), 256);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(l->GetTransparency(), 128);

    l->SetMainColor(0x112233);
    // The layer's main colour is 0x112233 already; the 0 passed as its old colour is what the undo
    // must return to.
    ASSERT_EQ(SetLayerColorWithUndo(view, l, 0, 0xFFFFFF, 0xFFFFFF), 1);
    EXPECT_EQ(l->GetMainColor(), 0x112233u);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(l->GetMainColor(), 0u);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(l->GetMainColor(), 0x112233u);
    EXPECT_EQ(SetLayerColorWithUndo(nullptr, l, 0, 0, 0), 0);
  });
}

}  // namespace

namespace {

// Items counts the layers that really change. In the first row L2 is colorized already, so
// bringing L1 to the same value is a single change. In the second row the folder's state is read
// from L1, which is on, and both children are turned off: two changes.
TEST_F(LayerCommands, ColorizeBringsTheSelectionToOneValue) {
  struct Case {
    const char *what;
    std::vector<L> layers;
    std::vector<int> colorized;  // indices colorized before the run
    int32_t state;
    std::string after;  // colorize flags after the run, bottom first
    int items;          // in the undo step; 0 none recorded
  } cases[] = {
      {"the first selected decides, one already there", {{R}, {R, 0, 1}, {R, 0, 1}}, {2}, APPCMD_ENABLED, "011", 1},
      {"a folder stands for its first layer inside", {{R}, {R, 1}, {R, 1}, {F, 0, 1}}, {1, 2}, APPCMD_CHECKED,
       "0000", 2},
      {"without a target the bottom layer is left alone", {{R, 0, 1}, {R, 0, 1}}, {0}, APPCMD_CHECKED, "11", 1},
      {"locked layers have no target", {{R}, {R, 0, 1, 1}}, {}, APPCMD_DISABLED, "00", 0},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, c.layers);
      for (int i : c.colorized) p.Layers().GetLayer(i)->Colorize(1);
      EXPECT_EQ(State(p, 40511), c.state) << c.what;
      const int count = p.History().GetCount();
      // The locked row also ends in COMMAND_DONE, though it has no target and records nothing; its
      // step name is therefore not checked.
      EXPECT_EQ(RunWithUndo(p, 40511, c.items ? 5510 : 0).result, COMMAND_DONE) << c.what;
      std::string flags;
      for (int i = 0; i < p.Layers().GetCount(); ++i) flags += std::to_string(p.Layers().GetLayer(i)->IsColorize());
      EXPECT_EQ(flags, c.after) << c.what;
      EXPECT_EQ(p.History().GetCount(), count + (c.items ? 1 : 0)) << c.what;
      // Without a new step the last history item would not belong to this run, so the group is
      // looked at only when one is expected.
      if (c.items) {
        EXPECT_EQ(GroupSize(p), c.items) << c.what;
      }
    }
    LayerPage p;
    Fill(p, {{R}, {R, 0, 1}});
    p.handler->SetEditMode(1);
    EXPECT_EQ(State(p, 40511), APPCMD_DISABLED);
  });
}

}  // namespace

namespace {

// The folder is placed right above the run it takes in, at the run's old indent, and the three
// layers move one indent deeper. L0 and L4 around them stay as they were. No dialog is scripted,
// since this command makes the folder at once.
TEST_F(LayerCommands, APlainFolderAroundARunWithoutSettings) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 0, 1}, {R, 0, 1}, {R, 0, 1}, {R}});
    const Outcome run = RunWithUndo(p, 40521, 5271);
    EXPECT_EQ(run.result, COMMAND_DONE);
    CCommandLayerFolderringData preset;
    // Read from a default record instead of written out, so the test follows the preset's name
    // whatever its wording is.
    const std::string name = preset.name.GetStr();
    EXPECT_EQ(run.shape, "L0/0 L1/1 L2/1 L3/1 " + name + "/0 L4/0 ");
    EXPECT_EQ(run.current, name);
    QVLayer *folder = p.Layers().GetLayer(4);
    EXPECT_EQ(folder->GetLayerType(), QVKIND_FOLDER);
    EXPECT_EQ(folder->GetBitCount(), 2);
    EXPECT_EQ(folder->GetResolution(), p.page->GetBaseResolution());
  });
}

TEST_F(LayerCommands, FolderRefusals) {
  struct Case {
    const char *what;
    std::vector<L> layers;
    const char *alert;
  } cases[] = {
      {"nothing selected", {{R}, {R}}, "Select the layers"},
      {"not one run", {{R, 0, 1}, {R}, {R, 0, 1}}, "next to each other"},
      {"a locked layer", {{R, 0, 1}, {R, 0, 1, 1}}, "Locked"},
      {"two categories", {{R, 0, 1}, {QVKIND_RULER, 0, 1}}, "Rulers outside"},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, c.layers);
      winDriverClearMessageBoxes();
      const int count = p.History().GetCount();
      EXPECT_EQ(RunWithUndo(p, 40521).result, COMMAND_FAILED) << c.what;
      EXPECT_EQ(p.History().GetCount(), count) << c.what;
      // Exactly one box in total, so a refusal does not show a second alert after the one that
      // names its reason.
      EXPECT_EQ(static_cast<int>(winDriverMessageBoxes().size()), 1) << c.what;
      EXPECT_EQ(Shown(c.alert), 1) << c.what;
    }
  });
}

}  // namespace

namespace {

// Runs the folder command from a stored record, as a replay does, so no dialog is scripted. Both
// frame rows have compress at 0 and still get a folder with a preview.
TEST_F(LayerCommands, ReplayedFolderSettingsMakeEachKindOfFolder) {
  struct Case {
    const char *what;
    int32_t compress, frame, frameArea;
    uint32_t kind;
    int preview;
  } cases[] = {
      {"compressed preview", 1, 0, 0, QVKIND_FOLDER, 1},
      {"frame folder over the page", 0, 1, 0, QVKIND_FRAME_FOLDER, 1},
      {"frame folder with a margin", 0, 1, 1, QVKIND_FRAME_FOLDER, 1},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, {{R}, {R, 0, 1}, {R, 0, 1}});
      p.table.SetFlagsForTest(1, 0, 0);
      CCommandLayerFolderringData record;
      record.compress = c.compress;
      record.frame = c.frame;
      record.frameArea = c.frameArea;
      record.space = UCLength(10, 2, 600);
      record.bitCount = 8;
      record.name = "Run";
      std::unique_ptr<CCommandBase> command(CreateCommand(40503));
      COMMAND_CONTEXT context = p.Context();
      context.data = &record;
      // The context is filled in by hand because it has to carry the record; RunWithUndo builds
      // its own context and could not pass it on.
      const QVBytes before = p.Bytes();
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE) << c.what;
      QVLayer *folder = p.Layers().GetCurrentLayer();
      EXPECT_EQ(folder->GetLayerType(), c.kind) << c.what;
      EXPECT_EQ(folder->GetBitCount(), 8) << c.what;
      EXPECT_EQ(folder->IsUsePreview(), c.preview) << c.what;
      EXPECT_EQ(Shape(p), "L0/0 L1/1 L2/1 Run/0 ") << c.what;
      if (c.frame) {
        const UCRect area = folder->GetFrameArea();
        // Layers without drawing have no extent: the panel is the page either way.
        EXPECT_EQ(area.left, 0) << c.what;
        EXPECT_EQ(area.top, 0) << c.what;
        // The fixture page is 300 by 400 pixels, and the frame area is expected to cover all of
        // it.
        EXPECT_EQ(area.right, 300) << c.what;
        EXPECT_EQ(area.bottom, 400) << c.what;
      }
      p.History().Undo(nullptr, 0);
      // Selects L1 and L2 again and makes L2 current, as Fill had left them, because the bytes
      // compared below include that state.
      for (int i = 0; i < p.Layers().GetCount(); ++i) p.Layers().GetLayer(i)->Select(i == 1 || i == 2);
      p.Layers().SetCurrentIndex(2, 1, 1);
      EXPECT_TRUE(Masked(p.Bytes()) == Masked(before)) << c.what << " undone";
    }
  });
}

}  // namespace

namespace {

// The property palette in a window of its own, offering the test's kinds whatever the page holds.
class KindsPalette : public CPropertyPalette {
 public:
  explicit KindsPalette(std::initializer_list<int32_t> listed) {
    // The kinds are in place before the window is created, so they can be collected at that point
    // already.
    for (int32_t k : listed) kinds.Add(k);
    const RECT r{0, 0, 200, 180};
    // Created and then hidden, so a test can tell by the window's visibility that a command has
    // shown it.
    Create(nullptr, &r);
    ::ShowWindow(*this, SW_HIDE);
  }
  // Public so that a test can replace the list on a living palette; Update has to be called
  // afterwards for the change to count.
  UCTArray<int32_t> kinds;

 protected:
  void CollectListedKinds(UCTArray<int32_t> &out) override {
    for (int i = 0; i < kinds.GetSize(); ++i) out.Add(kinds[i]);
  }
};

// Walks one palette with the views 0 and 2 through the property command and two tab commands. The
// property command needs a single selected layer; a tab command also needs its kind to be listed.
TEST(LayerPropertyCommands, OpenThePaletteViewThatFits) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    auto *owned = new KindsPalette({0, 2});  // the application's from here on
    CPropertyPalette &palette = *owned;
    a.AddPalette(owned);
    LayerPage p;
    Fill(p, {{R}, {R, 0, 1}});
    EXPECT_EQ(State(p, 40518), APPCMD_ENABLED);
    p.Layers().GetLayer(0)->Select(1);
    EXPECT_EQ(State(p, 40518), APPCMD_DISABLED);  // two selected
    p.Layers().GetLayer(0)->Select(0);
    // Property: on view 0 already, it is shown.
    std::unique_ptr<CCommandBase> property(CreateCommand(40518));
    COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(property->Execute(&context), COMMAND_DONE);
    EXPECT_TRUE(IsWindowVisible(palette));
    // A tab among the palette's kinds selects it, then shows it; one it lacks is off.
    std::unique_ptr<CCommandBase> tone(CreateCommand(40580));
    std::unique_ptr<CCommandBase> text(CreateCommand(40581));
    // Hidden before each run, since the window was already shown by an earlier one.
    ShowWindow(palette, SW_HIDE);
    EXPECT_EQ(tone->Execute(&context), COMMAND_DONE);
    EXPECT_EQ(palette.GetCurrentViewKind(), 2);
    ShowWindow(palette, SW_HIDE);
    // The view is 2 by now, so there is nothing left to select, and the run must still bring the
    // hidden window up.
    EXPECT_EQ(tone->Execute(&context), COMMAND_DONE);
    EXPECT_TRUE(IsWindowVisible(palette));
    // This tab's kind is neither 0 nor 2, so the palette does not list it and the command is off.
    EXPECT_EQ(text->GetState(&context), APPCMD_DISABLED);
    // The tab command left view 2 selected; the property command has to move back to view 0.
    EXPECT_EQ(property->Execute(&context), COMMAND_DONE);
    EXPECT_EQ(palette.GetCurrentViewKind(), 0);
  });
}

}  // namespace

namespace {

// The view depends on the layer and on the kinds listed: the grid opens view 4 when 0 and 4 are
// offered, and stays on 0 when 1 is offered as well.
TEST(LayerPropertyCommands, SettingRoutesByTheCurrentLayer) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    auto *owned = new KindsPalette({0, 1, 2, 3, 5, 13});  // the application's from here on
    a.AddPalette(owned);
    struct Case {
      uint32_t kind;
      uint32_t extra;  // a folder's layout word
      std::vector<int32_t> kinds;
      int32_t view;  // the view selected: kind 5 has no view, so the layer view stays
    } cases[] = {{F, 0x10, {0, 1, 2, 3, 5, 13}, 0}, {F, 0x11, {0, 1}, 1}, {QVKIND_GRID, 0, {0, 4}, 4},
                 {QVKIND_GRID, 0, {0, 1, 4}, 0}};
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, {{R}, {c.kind, 0, 1}});
      // The cast gives null for the grid rows, so their extra word is not used.
      if (auto *folder = dynamic_cast<QVFolderLayer *>(p.Layers().GetLayer(1))) folder->SetExtraDataType(c.extra);
      // The list is replaced, Update takes it in, and view 0 is selected as the starting point.
      // The order matters: a view can be chosen only after its kind is known.
      owned->kinds.SetSize(0);
      for (int32_t k : c.kinds) owned->kinds.Add(k);
      owned->Update(0, nullptr);
      owned->SelectViewByKind(0);
      ASSERT_TRUE(p.Layers().GetLayer(1)->IsUseSetting()) << c.kind;
      std::unique_ptr<CCommandBase> setting(CreateCommand(40519));
      COMMAND_CONTEXT context = p.Context();
      EXPECT_EQ(setting->Execute(&context), COMMAND_DONE) << c.kind;
      EXPECT_EQ(owned->GetCurrentViewKind(), c.view) << c.kind;
    }
    owned->kinds.SetSize(0);
    for (int32_t k : {0, 1, 2, 3, 5, 13}) owned->kinds.Add(k);
    owned->Update(0, nullptr);
    // A layer without settings opens the layer's own view when the preference asks for it.
    LayerPage p;
    Fill(p, {{R}, {F, 0, 1}});
    ASSERT_FALSE(p.Layers().GetLayer(1)->IsUseSetting());
    // Starts from view 3, so that ending on view 0 shows that the command changed it.
    owned->SelectViewByKind(3);
    a.GetPreferences()->m_layerPaletteShowProperty = 1;
    std::unique_ptr<CCommandBase> setting(CreateCommand(40519));
    COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(setting->Execute(&context), COMMAND_DONE);
    EXPECT_EQ(owned->GetCurrentViewKind(), 0);
  });
}

}  // namespace

namespace {

// Counterpart of RecordingTable for the folder command, with the same ownership: a matching record
// is kept in last, another one is deleted.
class FolderTable : public CCommandTable {
 public:
  FolderTable() { SetFlagsForTest(0, 1, 0); }
  void RecordStep(int32_t, CCommandDataBase *data) override {
    last.reset(dynamic_cast<CCommandLayerFolderringData *>(data));
    if (!last) delete data;
  }
  std::unique_ptr<CCommandLayerFolderringData> last;
};

// Answers the folder dialog; frameOffered tells whether its frame choice could be made.
void AnswerFolder(const char *name, int compress, int frame, int ok, int *frameOffered = nullptr,
                  std::string *offeredName = nullptr) {
  // Registers the script; it runs later, when the dialog opens. The captures are copies, but
  // copies of pointers, so the name and the two output variables must outlive the dialog. A null
  // output pointer is skipped.
  winDriverOnDialog("#316", [=](HWND d) {
    // Read before the clicks below, since ticking one box may change which others are enabled.
    if (frameOffered) *frameOffered = IsWindowEnabled(GetDlgItem(d, 2221)) ? 1 : 0;
    if (offeredName) {
      char text[256] = {};
      GetDlgItemTextA(d, 1011, text, sizeof text);
      *offeredName = text;
    }
    // Clicked as a person would: a panel-frame folder turns its own resolution on.
    const auto click = [d](int id, int on) {
      HWND box = GetDlgItem(d, id);
      // A disabled box, or one already in the wanted state, is left alone. Asking for a frame
      // where the choice is withheld therefore has no effect, just as a click would have none.
      if (!IsWindowEnabled(box) || (IsDlgButtonChecked(d, id) == BST_CHECKED) == (on != 0)) return;
      CheckDlgButton(d, id, on ? BST_CHECKED : BST_UNCHECKED);
      // CheckDlgButton changes the mark without telling the dialog, so the click notice is sent by
      // hand; without it the dialog would not react to the new state.
      SendMessageA(d, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(box));
    };
    click(2218, compress);
    click(2221, frame);
    // Finds the entry by the value its item data points to, so the order of the list and the
    // wording of its entries do not matter. The value chosen, 16, is the bit count the tests look
    // for afterwards.
    HWND bits = GetDlgItem(d, 1258);
    for (int i = 0, n = static_cast<int>(SendMessageA(bits, CB_GETCOUNT, 0, 0)); i < n; ++i)
      if (*reinterpret_cast<uint32_t *>(SendMessageA(bits, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == 16)
        SendMessageA(bits, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    SetDlgItemTextA(d, 1011, name);
    // Posted, not sent, so the dialog closes after this script has returned and not in the middle
    // of it.
    PostMessageA(d, WM_COMMAND, ok ? IDOK : IDCANCEL, 0);
  });
}

// Drives the folder command through its dialog and compares the folder made with the record handed
// to the table. In the row inside a frame folder the frame is asked for but not offered, so a
// plain folder results.
TEST_F(LayerCommands, TheFolderDialogGivesTheSettings) {
  struct Case {
    const char *what;
    std::vector<L> layers;
    int compress, frame, ok;
    int32_t result;
    uint32_t kind;
    int frameOffered;
  } cases[] = {
      {"plain", {{R}, {R, 0, 1}, {R, 0, 1}}, 0, 0, 1, COMMAND_DONE, F, 1},
      {"compressed preview", {{R}, {R, 0, 1}, {R, 0, 1}}, 1, 0, 1, COMMAND_DONE, F, 1},
      {"frame folder", {{R}, {R, 0, 1}, {R, 0, 1}}, 0, 1, 1, COMMAND_DONE, QVKIND_FRAME_FOLDER, 1},
      {"frame withheld inside a frame folder",
       {{R}, {R, 1, 1}, {R, 1, 1}, {QVKIND_FRAME_FOLDER}}, 0, 1, 1, COMMAND_DONE, F, 0},
      {"cancelled", {{R}, {R, 0, 1}, {R, 0, 1}}, 0, 0, 0, COMMAND_FAILED, 0, 1},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, c.layers);
      FolderTable table;
      const COMMAND_CONTEXT context{&table, nullptr, &p.window, &p.window};
      const int steps = p.History().GetCount();
      const QVBytes before = p.Bytes();
      // Stays -1 if the dialog does not open, which then differs from both expected values.
      int offered = -1;
      std::string offeredName;
      AnswerFolder("Box", c.compress, c.frame, c.ok, &offered, &offeredName);
      std::unique_ptr<CCommandBase> command(CreateCommand(40503));
      EXPECT_EQ(command->Execute(&context), c.result) << c.what;
      // Removes a script that was not used up, so it cannot answer a dialog of the next case.
      winDriverClearDialogScripts();
      EXPECT_EQ(offered, c.frameOffered) << c.what;
      // The folder preset's name, free in the page, is offered.
      EXPECT_FALSE(offeredName.empty()) << c.what;
      EXPECT_EQ(offeredName, CCommandLayerFolderringData().name.GetStr()) << c.what;
      // A cancelled dialog must leave no trace: no history step, the same bytes and no record for
      // the table.
      if (c.result != COMMAND_DONE) {
        EXPECT_EQ(p.History().GetCount(), steps) << c.what;
        EXPECT_EQ(p.Bytes(), before) << c.what;
        EXPECT_EQ(table.last, nullptr) << c.what;
        continue;
      }
      EXPECT_EQ(p.History().GetCount(), steps + 1) << c.what;
      QVLayer *folder = p.Layers().GetCurrentLayer();
      ASSERT_NE(folder, nullptr) << c.what;
      EXPECT_EQ(folder->GetLayerType(), c.kind) << c.what;
      EXPECT_STREQ(folder->GetName().GetStr(), "Box") << c.what;
      EXPECT_EQ(folder->GetBitCount(), 16) << c.what;
      ASSERT_NE(table.last, nullptr) << c.what;
      // Choosing a frame folder turns the compressed preview on as well, so the record has
      // compress 1 even in the row that did not ask for it.
      EXPECT_EQ(table.last->compress, c.compress || c.kind == QVKIND_FRAME_FOLDER ? 1 : 0) << c.what;
      EXPECT_EQ(table.last->frame, c.kind == QVKIND_FRAME_FOLDER ? 1 : 0) << c.what;
      EXPECT_STREQ(table.last->name.GetStr(), "Box") << c.what;
    }
  });
}

// Edits a stored record without a page. Ticking just the frame brings compress back as 1 too, and
// a confirmed dialog marks the record as edited. Cancelling returns COMMAND_CANCELLED here, while
// Execute reports COMMAND_FAILED, and the record keeps its name and stays unedited.
TEST_F(LayerCommands, EditingAFolderRecordThroughTheDialog) {
  Run([&] {
    std::unique_ptr<CCommandBase> command(CreateCommand(40503));
    CCommandLayerFolderringData record;
    record.name = "Before";
    AnswerFolder("Edited", 0, 1, 1);
    EXPECT_EQ(command->EditData(&record), COMMAND_DONE);
    EXPECT_STREQ(record.name.GetStr(), "Edited");
    EXPECT_EQ(record.frame, 1);
    EXPECT_EQ(record.compress, 1);
    EXPECT_EQ(record.bitCount, 16);
    EXPECT_EQ(record.edited, 1);
    CCommandLayerFolderringData kept;
    kept.name = "Kept";
    AnswerFolder("Other", 1, 0, 0);
    EXPECT_EQ(command->EditData(&kept), COMMAND_CANCELLED);
    winDriverClearDialogScripts();
    EXPECT_STREQ(kept.name.GetStr(), "Kept");
    EXPECT_EQ(kept.edited, 0);
  });
}

// Drawn layers give the frame folder their extent on the page widened by the margin, inside the page.
TEST_F(LayerCommands, AFrameFolderWithAMarginWrapsTheDrawing) {
  Run([&] {
    struct Case {
      const char *what;
      UCRect upper;  // image and offset of the upper layer; the lower one is 210 x 260 at (80, 100)
      int cutRight, cutBottom;
    } cases[] = {
        {"inside the page", UCRect(100, 150, 120, 180), 0, 0},
        {"cut by the page", UCRect(400, 600, 500, 700), 1, 1},
    };
    // The same length as record.space below, turned into pixels at 600 dpi, so expectation and
    // command start from one margin.
    const int m = UCLength(1, 2, 600).GetAsPixel(600);
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, {{R}, {R, 0, 1}, {R, 0, 1}});
      const UCRect rects[] = {UCRect(80, 100, 290, 360), c.upper};
      UCRect extent;
      for (int i = 0; i < 2; ++i) {
        QVLayer *l = p.Layers().GetLayer(i + 1);
        // Gives the layer an image of the case's size and keeps its name. Index i + 1 passes over
        // L0, which is not selected and must not count towards the extent.
        l->Create(rects[i].Width(), rects[i].Height(), 8, 600, l->GetName());
        l->SetOffset(UCPoint(rects[i].left, rects[i].top));
        const UCRect r = l->LayerToPage(UCRect(0, 0, l->GetWidth(), l->GetHeight()));
        extent.UnionRect(&r);
      }
      // Wider and taller than the least panel, so only the margin and the page shape it.
      const UCRect expected(extent.left - m, extent.top - m, c.cutRight ? 300 : extent.right + m,
                            c.cutBottom ? 400 : extent.bottom + m);
      // Checks that the case is what it claims to be: the margin fits on the left, and an uncut
      // panel ends before the page's edge at 300. For the cut case the limit is 301, so that 300
      // itself is accepted.
      ASSERT_GT(expected.left, 0) << c.what;
      ASSERT_LT(expected.right, c.cutRight ? 301 : 300) << c.what;
      p.table.SetFlagsForTest(1, 0, 0);
      CCommandLayerFolderringData record;
      record.compress = 0;
      record.frame = 1;
      record.frameArea = 1;
      record.space = UCLength(1, 2, 600);
      record.name = "Panel";
      std::unique_ptr<CCommandBase> command(CreateCommand(40503));
      COMMAND_CONTEXT context = p.Context();
      context.data = &record;
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE) << c.what;
      const UCRect area = p.Layers().GetCurrentLayer()->GetFrameArea();
      EXPECT_EQ(area.left, expected.left) << c.what;
      EXPECT_EQ(area.top, expected.top) << c.what;
      EXPECT_EQ(area.right, expected.right) << c.what;
      EXPECT_EQ(area.bottom, expected.bottom) << c.what;
    }
  });
}

// The layer is unlocked and two other rasters would remain, so neither the lock nor the last
// drawing layer is the reason here; the id held by the handler alone causes the refusal.
TEST_F(LayerCommands, DeleteRefusesTheLayerBeingEdited) {
  Run([&] {
    LayerPage p;
    Fill(p, {{R}, {R, 0, 1}, {R}});
    p.handler->SetEditModeLayerID(p.Layers().GetLayer(1)->GetLayerID());
    const QVBytes before = p.Bytes();
    EXPECT_EQ(RunWithUndo(p, 40522).result, COMMAND_CANCELLED);
    EXPECT_EQ(p.Bytes(), before);
    EXPECT_EQ(Shown("being edited cannot be deleted"), 1);
  });
}

// Stands in for a group and notes the last value it was told; the base class is not called, so
// nothing else happens in it.
class SpyFrameGroup : public QVGroupLayer {
 public:
  SpyFrameGroup() { SetLayerType(QVKIND_FRAME_GROUP); }
  void SetInLayerDelete(int on) override { told = on; }
  int told = 0;
};

TEST_F(LayerCommands, DeletingInsideAFrameGroupTellsTheGroup) {
  Run([&] {
    struct Case {
      uint32_t kind;
      int told;
    } cases[] = {{QVKIND_FRAME_GROUP, 1}, {QVKIND_GROUP, 0}};
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, {{R}, {R, 0, 1}, {R}});
      // Declared after p and so destroyed before it. It has to be off the view and out of the
      // page's layer list by then, which the two calls after the run take care of.
      SpyFrameGroup target;
      target.SetLayerType(c.kind);
      // A view's target is a layer of its page; the page does not own this one.
      p.Layers().SimpleInsert(&target, -1);
      p.window.GetPageView()->SetTargetLayer(&target);
      EXPECT_EQ(RunWithUndo(p, 40522).result, COMMAND_DONE) << c.kind;
      p.window.GetPageView()->SetTargetLayer(nullptr);
      p.Layers().SimpleDelete(&target, 0);
      EXPECT_EQ(target.told, c.told) << c.kind;
    }
  });
}

// The layers whose plug-in showed its settings dialog; the dialog is cancelled.
std::vector<QVLayer *> &PlugInDialogs() {
  // The plug-in entry point is a plain function and cannot capture anything, so it shares its
  // findings with the test through this one list.
  static std::vector<QVLayer *> layers;
  return layers;
}

int32_t RecordPlugInDialog(int32_t selector, _FILTERRECORD *record) {
  // Just the dialog request is noted; other selectors report success and do nothing. The result 2
  // cancels the dialog, and the commands are still expected to return COMMAND_DONE.
  if (selector == QVLPI_DIALOG) {
    PlugInDialogs().push_back(record->layer ? static_cast<CLayerForPlugIn *>(record->layer)->GetLayer() : nullptr);
    record->dialogResult = 2;
  }
  return 0;
}

// A layer with a plug-in gets that plug-in's dialog again instead of a palette view. A hidden
// layer is refused before the dialog, and a raster without a plug-in is done with no dialog at
// all.
TEST(LayerPropertyCommands, APlugInLayerRunsItsPlugInAgain) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    auto *owned = new KindsPalette({1, 2, 9});  // the application's from here on
    a.AddPalette(owned);
    // Declared outside the loop, so it outlives the pages whose layers point to it.
    QVLPIModule module(7, 0, RecordPlugInDialog);
    struct Case {
      const char *what;
      int32_t id;
      uint32_t kind;
      int withPlugIn, hidden;
      int32_t result;
      int runs;
    } cases[] = {
        {"setting", 40519, R, 1, 0, COMMAND_DONE, 1},
        {"setting on a hidden layer", 40519, R, 1, 1, COMMAND_FAILED, 0},
        {"setting without a plug-in", 40519, R, 0, 0, COMMAND_DONE, 0},
        {"tab", 40588, R, 1, 0, COMMAND_DONE, 1},
        {"tab on a folder", 40588, F, 0, 0, COMMAND_FAILED, 0},
    };
    for (const Case &c : cases) {
      LayerPage p;
      Fill(p, {{R}, {c.kind, 0, 1, 0, c.hidden}});
      QVLayer *l = p.Layers().GetLayer(1);
      if (c.withPlugIn) dynamic_cast<QVBitmapLayer *>(l)->SetLPIFilter(&module);
      PlugInDialogs().clear();
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      COMMAND_CONTEXT context = p.Context();
      EXPECT_EQ(command->Execute(&context), c.result) << c.what;
      // Fatal, because the next check reads the first entry and needs it to exist.
      ASSERT_EQ(static_cast<int>(PlugInDialogs().size()), c.runs) << c.what;
      if (c.runs) {
        EXPECT_EQ(PlugInDialogs()[0], l) << c.what;
      }
      // The module belongs to the test and not to the layer, so the layer lets go of it before the
      // page is destroyed.
      if (c.withPlugIn) dynamic_cast<QVBitmapLayer *>(l)->ClearFilter(0);
    }
    // The noted layers went away with their pages, so the list is emptied instead of keeping their
    // addresses for a later test.
    PlugInDialogs().clear();
  });
}

}  // namespace

}  // namespace layercommands_test
