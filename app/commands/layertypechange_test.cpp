/*
 * Runs the layer type change command on small pages and checks what it leaves behind. A test fills
 * a page, scripts the answers to the dialogs and message boxes that are due, and runs the command
 * through the fixture or the shared run helper. The run gives back the result code, the number of
 * undo steps and a text of the layer stack. A command table that keeps the last recorded step
 * shows what a replay would get. Dialog answers must be set up before the run, because the dialog
 * opens inside it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/commandtable.h"
#include "app/commands/layercommands.h"
#include "app/commands/layermergecommands.h"
#include "app/commands/layertypechangedata.h"
#include "app/commands/layerundogroup.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerrun.h"
#include "app/commands/testsupport/programtexts.h"
#include "common/image/ucvoffscreen.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/frames/qvrulervanishlayer.h"
#include "core/layers/qvunknownlayer.h"
#include "platform/win/dialog/windialog.h"

namespace layertypechange_test {

namespace {

constexpr uint32_t R = QVKIND_RASTER_V3;
constexpr uint32_t V = QVKIND_VECTOR_V4;
enum { TYPE_CHANGE = 40505 };

// Stands in for the real table with recording on and replay off. It owns the record it is handed
// and keeps just the latest, so a null last means that the command recorded nothing.
class RecordingTable : public CCommandTable {
 public:
  RecordingTable() { SetFlagsForTest(0, 1, 0); }
  void RecordStep(int32_t, CCommandDataBase *data) override { last.reset(data); }
  std::unique_ptr<CCommandDataBase> last;
};

class LayerTypeChange : public LayerCommandTest {
 protected:
  // Runs the command on the current layer, recording.
  LayerRun Convert(LayerPage &p, RecordingTable &table) {
    std::unique_ptr<CCommandBase> command(CreateCommand(TYPE_CHANGE));
    // The null is the recorded data: a run through this helper never has a step to replay, so the
    // dialogs open.
    const COMMAND_CONTEXT context{&table, nullptr, &p.window, &p.window};
    return RunLayerCommand(p, *command, context);
  }
};

// Walks through the branches of IsChange. Where changes is 0, the command must fail with one
// alert, no undo step and no record; where it is 1, the opposite must hold. A toBits of 8 is not
// taken literally but means the layer's own depth.
TEST_F(LayerTypeChange, SettingsThatWouldNotChangeTheLayer) {
  struct Case {
    const char *what;
    uint32_t kind;
    int bits, toneType;
    uint32_t toLayerKind;
    int toBits;
    int changes;
  } cases[] = {
      {"raster with its own settings", R, 8, 0, 269, 8, 0},
      {"raster at another depth", R, 8, 0, 269, 2, 1},
      {"mask to mask", QVKIND_MASK, 1, 0, 1537, 8, 0},
      {"reverse to reverse", QVKIND_REVERSE, 1, 0, 272, 8, 0},
      {"vector into a raster", V, 2, 0, 269, 2, 1},
      {"selection at its depth", QVKIND_SELECT_AREA, 8, 0, 513, 8, 0},
      {"selection at another depth", QVKIND_SELECT_AREA, 8, 0, 513, 1, 1},
      {"grey tone to a plain tone", QVKIND_TONE, 8, 7, 259, 8, 1},
      // The pane offers a tone no resolution or bit count: its answer (0 dpi, 2 bits) differs from the layer's.
      {"plain tone to a plain tone", QVKIND_TONE, 8, 1, 259, 8, 1},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      // The fields after the kind are indent, selected, locked and bit count; those left out take
      // their defaults. The plain raster below keeps the tested layer from being the last drawing
      // layer.
      FillLayers(p, {{R}, {c.kind, 0, 1, 0, c.bits}});
      QVLayer *source = p.Layers().GetLayer(1);
      if (c.toneType) source->SetToneType(c.toneType);
      // Read back from the layer instead of taken from the table, so the answer matches the depth
      // the layer really has.
      const int bits = source->GetBitCount();
      // Boxes shown for the case before would otherwise be counted in this one.
      winDriverClearMessageBoxes();
      AnswerNewLayer(c.toLayerKind, c.toBits == 8 ? bits : c.toBits, "changed");
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, c.changes ? COMMAND_DONE : COMMAND_FAILED) << c.what;
      EXPECT_EQ(run.steps, c.changes) << c.what;
      EXPECT_EQ(AlertsShown(0x8080019au), c.changes ? 0 : 1) << c.what;
      EXPECT_EQ(table.last != nullptr, c.changes == 1) << c.what;
    }
  });
}

// Tone to tone passes IsChange for type 4, so the question decides: yes converts in one step, no
// gives a cancel with no step.
TEST_F(LayerTypeChange, ToneKindsFourAndFiveAskFirst) {
  Run([&] {
    for (int answer : {IDYES, IDNO}) {
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_TONE, 0, 1}});
      p.Layers().GetLayer(1)->SetToneType(4);
      AnswerNewLayer(259, p.Layers().GetLayer(1)->GetBitCount(), "tone");
      winDriverAnswerMessageBox("", answer);
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, answer == IDYES ? COMMAND_DONE : COMMAND_CANCELLED) << answer;
      EXPECT_EQ(run.steps, answer == IDYES ? 1 : 0) << answer;
    }
  });
}

// With one raster layer in the page the count of drawing layers is 1, so the source must stay
// although the scripted answer asks to drop it.
TEST_F(LayerTypeChange, TheOnlyDrawingLayerStays) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R, 0, 1}});
    // The keep box is fixed on.
    AnswerNewLayer(1537, 2, "masked", 1, 0);
    RecordingTable table;
    const LayerRun run = Convert(p, table);
    EXPECT_EQ(run.result, COMMAND_DONE);
    // The text lists the layers from the bottom up as name, kind number and indent; a hidden layer
    // has an h at the end. Here the old layer is followed by the new mask with its own ruler
    // inside.
    EXPECT_EQ(run.shape, "L0:5/0 Ruler:2000001/1 masked:100001/0 ");
    auto *record = dynamic_cast<CCommandLayerTypeChangeData *>(table.last.get());
    ASSERT_NE(record, nullptr);
    // The record holds the enforced value, not the dialog's, because ConvertLayer sets it before
    // recording.
    EXPECT_EQ(record->general.keepLayer, 1);
    EXPECT_EQ(record->general.kindWord, QVKIND_MASK);
  });
}

// The source goes, so its inner ruler layer has to be copied into the new tone layer. The name L1
// in the result proves the copy: a fresh ruler layer would be called Ruler, as in the tests around
// this one.
TEST_F(LayerTypeChange, ABitmapFolderResultGetsCopiesOfTheInnerLayers) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_RULER, 1}, {V, 0, 1, 0, 2}});
    p.Layers().GetLayer(1)->SetLayerCategory(1);
    p.Layers().RefreshLowerStatus();
    dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(1))->AddRulerObject(SquareRuler(10, 10, 40));
    AnswerNewLayer(259, 2, "toned");
    RecordingTable table;
    const LayerRun run = Convert(p, table);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape, "L0:5/0 L1:2000001/1 toned:101/0 ");
  });
}

// Both cases make a raster layer with a ruler below it and differ in the source: deleted, or kept
// and hidden, which the h in the second text shows.
TEST_F(LayerTypeChange, FrameLinesIntoDrawingLayers) {
  struct Case {
    const char *what;
    int32_t layerKind;
    int leave;
    std::string shape;
  } cases[] = {
      // The raster layer made keeps an empty ruler below it.
      {"a raster, frame lines gone", 269, 0, "L0:5/0 Ruler:2000001/1 lines:5/0 "},
      {"a raster, frame lines hidden", 269, 1, "L0:5/0 L1:400001/0h Ruler:2000001/1 lines:5/0 "},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_FRAME_LINE, 0, 1}});
      dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(1))->AddRulerObject(SquareRuler(10, 10, 100));
      // Box 1015 keeps the source, 2108 and 2110 choose between drawing layer and folders, and
      // 1011 holds the new layer's name. The script captures by value, since it runs later, inside
      // the dialog.
      winDriverOnDialog("#345", [=](HWND d) {
        CheckDlgButton(d, 1015, c.leave ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, 2108, BST_CHECKED);
        CheckDlgButton(d, 2110, BST_UNCHECKED);
        SetDlgItemTextA(d, 1011, "lines");
        // Posted, not sent, so the script finishes before the dialog handles the button and
        // closes.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, COMMAND_DONE) << c.what;
      EXPECT_EQ(run.shape, c.shape) << c.what;
      auto *record = dynamic_cast<CCommandLayerTypeChangeData *>(table.last.get());
      ASSERT_NE(record, nullptr) << c.what;
      EXPECT_EQ(record->mode, TYPECHANGEMODE_FRAMELINE);
      EXPECT_EQ(record->frameLine.layerKind, c.layerKind);
      // Undoing the hidden conversion shows the frame lines again (RunLayerCommand compared the bytes).
      if (c.leave) {
        p.History().Undo(nullptr, 0);
        EXPECT_TRUE(p.Layers().GetLayer(1)->IsVisibility()) << c.what;
      }
    }
  });
}

// Two closed squares and an open one must give exactly two folders. With separation on, each
// folder also gets a Frame layer one indent deeper. However many layers are made, the run counts
// as one undo step.
TEST_F(LayerTypeChange, FrameLinesIntoFrameFolders) {
  struct Case {
    const char *what;
    int separate, leave;
    std::string shape;
  } cases[] = {
      {"one folder per closed ruler", 0, 0, "L0:5/0 panel:40000001/0 panel 2:40000001/0 "},
      {"separated, lines hidden", 1, 1, "L0:5/0 L1:400001/0h Frame:5/1 panel:40000001/0 Frame:5/1 panel 2:40000001/0 "},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_FRAME_LINE, 0, 1}});
      auto *lines = dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(1));
      lines->AddRulerObject(SquareRuler(10, 10, 100));
      lines->AddRulerObject(SquareRuler(200, 10, 100));
      lines->AddRulerObject(SquareRuler(10, 300, 100, 0));  // open: no panel
      winDriverOnDialog("#345", [=](HWND d) {
        CheckDlgButton(d, 1015, c.leave ? BST_CHECKED : BST_UNCHECKED);
        CheckDlgButton(d, 2108, BST_UNCHECKED);
        CheckDlgButton(d, 2110, BST_CHECKED);
        SetDlgItemTextA(d, 1013, "panel");
        CheckDlgButton(d, 1432, c.separate ? BST_CHECKED : BST_UNCHECKED);
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, COMMAND_DONE) << c.what;
      EXPECT_EQ(run.steps, 1) << c.what;
      EXPECT_EQ(run.shape, c.shape) << c.what;
      auto *record = dynamic_cast<CCommandLayerTypeChangeData *>(table.last.get());
      ASSERT_NE(record, nullptr) << c.what;
      EXPECT_EQ(record->frameLine.outputRaster, 0);
    }
  });
}

// Covers the branch that hands the drawing to the page handler. The layer stack stays the same in
// both cases, so the test has to look at a pixel of the holder to see whether anything was drawn.
TEST_F(LayerTypeChange, FrameLinesDrawnIntoTheirHoldingLayer) {
  struct Case {
    const char *what;
    int locked, steps;
  } cases[] = {{"drawn as the handler's own step", 0, 1}, {"a locked holder stays", 1, 0}};
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      // The frame lines sit at indent 1 below the raster layer, which makes that layer their
      // holder.
      FillLayers(p, {{QVKIND_FRAME_LINE, 1, 1}, {R, 0, 0, c.locked}});
      p.Layers().SetCurrentIndex(0, 1, 1);
      auto *lines = dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(0));
      lines->SetLayerCategory(p.Layers().GetLayer(1)->GetLayerCategory());
      // Ruler units: the square's left side runs down pixel column 10 at 600 dpi.
      lines->AddRulerObject(SquareRuler(160, 160, 1600));
      lines->RefreshRulerImage();
      // The dialog offers only a new raster layer: drawing into the holder comes from a recorded step.
      CCommandLayerTypeChangeData record;
      record.mode = TYPECHANGEMODE_FRAMELINE;
      record.frameLine.outputRaster = 1;
      record.frameLine.layerKind = 257;
      // For the locked case the record must say that the source stays. If the frame lines count as
      // locked too, a 0 would make the record unusable and a dialog would open.
      record.frameLine.leaveLayer = c.locked;
      RecordingTable table;
      // Turns replay on and recording off, the reverse of the table's own start values; without it
      // the record would be ignored.
      table.SetFlagsForTest(1, 0, 0);
      UCVOffscreen *image = p.Layers().GetLayer(1)->GetOffscreenImage();
      ASSERT_NE(image, nullptr);
      auto onLine = [&] {
        image->MoveCursor(10, 60);
        return image->GetColor();
      };
      const uint32_t before = onLine();
      std::unique_ptr<CCommandBase> command(CreateCommand(TYPE_CHANGE));
      const COMMAND_CONTEXT context{&table, &record, &p.window, &p.window};
      const LayerRun run = RunLayerCommand(p, *command, context);
      EXPECT_EQ(onLine() != before, c.steps == 1) << c.what << ": the holder drawn into";
      // Undo has to bring the pixel back, which shows that the handler's step covers the drawing.
      if (run.steps) {
        p.History().Undo(nullptr, 0);
        EXPECT_EQ(onLine(), before) << c.what;
      }
      // Nothing is recorded for a replay, so the command answers as if it had failed.
      EXPECT_EQ(run.result, COMMAND_FAILED) << c.what;
      EXPECT_EQ(run.steps, c.steps) << c.what;
      EXPECT_EQ(table.last, nullptr) << c.what;
      EXPECT_EQ(run.shape, "L0:400001/1 L1:5/0 ") << c.what;
    }
  });
}

// The refusal has to come before the dialog. Should one open all the same, the script counts it
// and cancels it, so the test fails instead of waiting.
TEST_F(LayerTypeChange, FrameLinesWithoutRulersStay) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_FRAME_LINE, 0, 1}});
    RecordingTable table;
    int dialogs = 0;
    winDriverOnDialog("#345", [&](HWND d) {
      ++dialogs;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(Convert(p, table).result, COMMAND_FAILED);
    EXPECT_EQ(dialogs, 0);
  });
}

// The ruler counterpart of the frame line test, run once with the source deleted and once with it
// hidden. In the second run one undo must make the source visible again.
TEST_F(LayerTypeChange, RulersIntoARasterLayer) {
  Run([&] {
    for (int leave : {0, 1}) {
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_RULER, 0, 1}});
      dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(1))->AddRulerObject(SquareRuler(10, 10, 100));
      winDriverOnDialog("#516", [=](HWND d) {
        CheckDlgButton(d, 1015, leave ? BST_CHECKED : BST_UNCHECKED);
        SetDlgItemTextA(d, 1011, "drawn");
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, COMMAND_DONE) << leave;
      EXPECT_EQ(run.shape, leave ? "L0:5/0 L1:2000001/0h Ruler:2000001/1 drawn:5/0 " : "L0:5/0 Ruler:2000001/1 drawn:5/0 ");
      if (leave) {
        p.History().Undo(nullptr, 0);
        EXPECT_TRUE(p.Layers().GetLayer(1)->IsVisibility());
      }
    }
  });
}

// Makes undo recording fail during a conversion that adds a layer and a ruler below it. Result,
// step count, layer stack and record must all look as if the command had never run.
TEST_F(LayerTypeChange, FailuresLeaveNothingHalfDone) {
  Run([&] {
    for (int failAt : {0, 1}) {
      LayerPage p;
      FillLayers(p, {{R}, {R, 0, 1}});
      const std::string shape = LayerShape(p);
      // The fault settings are shared state that outlives the page, so they are put back to their
      // defaults at the end of each round; left in place they would reach later tests.
      LayerUndoFaultsForTest() = LAYERUNDO_FAULTS{failAt, 0};
      AnswerNewLayer(1537, 2, "traced");
      RecordingTable table;
      const LayerRun run = Convert(p, table);
      EXPECT_EQ(run.result, COMMAND_FAILED) << failAt;
      EXPECT_EQ(run.steps, 0) << failAt;
      EXPECT_EQ(LayerShape(p), shape) << failAt;
      EXPECT_EQ(table.last, nullptr) << failAt;
      LayerUndoFaultsForTest() = LAYERUNDO_FAULTS();
    }
  });
}

// The three answers give three pages: yes leaves the placeholder under the converted layer, no
// leaves the converted layer alone, and cancel leaves the placeholder alone.
TEST_F(LayerTypeChange, PlaceholdersConvertByTheAnswer) {
  struct Case {
    int answer;
    int32_t result;
    std::string shape;
  } cases[] = {
      {IDYES, COMMAND_DONE, "L0:5/0 held:1000/0 persp:2000001/0 "},
      {IDNO, COMMAND_DONE, "L0:5/0 persp:2000001/0 "},
      {IDCANCEL, COMMAND_CANCELLED, "L0:5/0 held:1000/0 "},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, {{R}});
      // The placeholder is built by hand around a real vanishing point layer, because that inner
      // layer is what the conversion has to bring out. It must be current and selected for the
      // command to take it.
      auto *held = new QVUnknownLayer;
      held->SetPageDocument(p.page);
      held->SetName("held");
      held->SetVisibility(1);
      held->SetOrgLayerType(0x4000001);
      auto *older = new QVRulerVanishLayer;
      older->Create(QVRulerVanishLayer::kPerspective, UCString("persp"));
      held->SetOrgLayer(older);
      p.Layers().SimpleInsert(held, -1);
      p.Layers().SetCurrentLayer(held, 0, 1);
      held->Select(1);
      winDriverAnswerMessageBox("", c.answer);
      const LayerRun run = RunLayerCommand(p, TYPE_CHANGE);
      EXPECT_EQ(run.result, c.result) << c.answer;
      EXPECT_EQ(run.shape, c.shape) << c.answer;
    }
  });
}

// On the first page layers 1 and 2 count, which makes two and stops the command. On the second,
// layers 0 and 1 are selected but only layer 1 counts, so the conversion goes through.
TEST_F(LayerTypeChange, MoreThanOneSelectedLayerDoesNothing) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R, 0, 1}, {R, 0, 1}, {R, 0, 1}});
    RecordingTable table;
    EXPECT_EQ(Convert(p, table).result, COMMAND_FAILED);
    // The bottom layer does not count.
    LayerPage q;
    FillLayers(q, {{R, 0, 1}, {R, 0, 1}, {R}});
    // The layer to convert is set explicitly, as two layers on this page are marked.
    q.Layers().SetCurrentIndex(1, 1, 1);
    AnswerNewLayer(1537, 2, "traced");
    EXPECT_EQ(Convert(q, table).result, COMMAND_DONE);
  });
}

// The mode is left at its default, which is the general conversion, so the record is accepted. No
// dialog may open; the bit count must come from the record, but the name must not.
TEST_F(LayerTypeChange, AReplayedConversionTakesTheSourcesOwnName) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {R, 0, 1}});
    CCommandLayerTypeChangeData record;
    record.general.bitCount = 2;
    record.general.name = "recorded";
    p.table.SetFlagsForTest(1, 0, 0);
    int dialogs = 0;
    winDriverOnDialog("#314", [&](HWND d) {
      ++dialogs;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    std::unique_ptr<CCommandBase> command(CreateCommand(TYPE_CHANGE));
    const COMMAND_CONTEXT context{&p.table, &record, &p.window, &p.window};
    const LayerRun run = RunLayerCommand(p, *command, context);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(dialogs, 0);
    ASSERT_EQ(p.Layers().GetCount(), 3);  // with the made layer's empty ruler below it
    QVLayer *made = p.Layers().GetLayer(2);
    EXPECT_EQ(made->GetBitCount(), 2);
    EXPECT_NE(made->GetName(), "recorded");
  });
}

// One record is taken through the three modes, and the dialog that opens must follow the mode. A
// confirmed dialog answers 1 and a cancelled one 2.
TEST_F(LayerTypeChange, EditDataByMode) {
  Run([&] {
    std::unique_ptr<CCommandBase> command(CreateCommand(TYPE_CHANGE));
    std::unique_ptr<CCommandDataBase> data(command->CreateData());
    auto *r = dynamic_cast<CCommandLayerTypeChangeData *>(data.get());
    ASSERT_NE(r, nullptr);
    AnswerNewLayer(1537, 2, "traced", 1, 1);
    ASSERT_EQ(command->EditData(r), 1);
    EXPECT_EQ(r->general.kindWord, QVKIND_MASK);
    EXPECT_EQ(r->general.keepLayer, 1);
    r->mode = TYPECHANGEMODE_RULER;
    // Cleared first, so that the 1 found afterwards can only come from the confirmed dialog.
    r->ruler.fromDialog = 0;
    winDriverOnDialog("#516", [](HWND d) {
      SetDlgItemTextA(d, 1011, "drawn");
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    ASSERT_EQ(command->EditData(r), 1);
    EXPECT_STREQ(r->ruler.name.GetStr(), "drawn");
    EXPECT_EQ(r->ruler.fromDialog, 1);
    r->mode = TYPECHANGEMODE_FRAMELINE;
    winDriverAnswerDialog("#345", IDCANCEL);
    EXPECT_EQ(command->EditData(r), 2);
  });
}

}  // namespace

}  // namespace layertypechange_test
