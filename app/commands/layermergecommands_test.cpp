/*
 * Runs the merge, merge lower and rasterize commands on small pages and compares what comes out:
 * the command's result, the undo steps added, the alerts shown and a text picture of the layer
 * stack. A test fills a LayerPage from rows of kind, indent, selected, locked and bit depth,
 * scripts the dialogs and message boxes, then calls RunLayerCommand. The scripts have to be in
 * place before that call, because the command opens its dialogs while it runs. A shape string
 * reads from the bottom layer up: name, kind in hex and indent, with h for a hidden layer.
 */
#include "app/commands/layermergecommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/layercommands.h"
#include "app/commands/layermergedata.h"
#include "app/commands/layerundogroup.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerrun.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/win/dialog/windialog.h"

namespace layermergecommands_test {

namespace {

constexpr uint32_t R = QVKIND_RASTER_V3;
constexpr uint32_t F = QVKIND_FOLDER;
enum { MERGE = 40507, LOWER = 40508, RASTERIZE = 40506 };

// A layer of another kind fails the test here and gives null. EXPECT is used because the ASSERT
// macros only work in functions that return void.
QVRulerLayer *Rulers(LayerPage &p, int index, std::initializer_list<QVRulerObject *> panels) {
  auto *r = dynamic_cast<QVRulerLayer *>(p.Layers().GetLayer(index));
  EXPECT_NE(r, nullptr);
  if (r)
    for (QVRulerObject *panel : panels) r->AddRulerObject(panel);
  return r;
}

// Pixels of the 1-bit image that are set.
int InkCount(UCVOffscreen *image) {
  int n = 0;
  // The lock has to be held for as long as the pixels are read, so it lives to the end of the
  // function.
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth(); ++x) {
      image->MoveCursor(x, y);
      n += image->Get1BitColor() != 0;
    }
  return n;
}

// Bytes of the image's blocks that differ from its most common byte, its paper.
int DrawnBytes(UCVOffscreen *image) {
  // A layer without an image counts as nothing drawn, so a caller's check for more than 0 also
  // covers a missing image.
  if (!image) return 0;
  std::vector<long> counts(256, 0);
  UCVOffscreenAutoLock lock(image, 0);
  for (int y = 0; y < image->GetHeight(); ++y)
    for (int x = 0; x < image->GetWidth();) {
      int count = 0;
      const unsigned char *p = image->GetSpan(x, y, count);
      // An empty span would leave x where it is and loop for ever, so the row is given up.
      if (count <= 0) break;
      // Turns pixels into bytes, at least one: 64 pixels at 32 bits are 256 bytes, while 4 pixels
      // at 1 bit would round down to 0.
      const int bytes = std::max(1, count * image->GetBitCount() / 8);
      for (int k = 0; p && k < bytes; ++k) ++counts[p[k]];
      x += count;
    }
  long total = 0, most = 0;
  for (long c : counts) total += c, most = std::max(most, c);
  // An even image gives 0, whatever its paper value. With 1000 bytes of which 900 are alike, the
  // answer is 100.
  return static_cast<int>(total - most);
}

class LayerMergeCommands : public LayerCommandTest {};

// The selected layers must be neighbours, at least two, and unlocked. In the first case layers 2,
// 3 and 5 are selected, so the unselected layer 4 breaks the run. In the last case layers 2 to 4
// give way to one merged layer in their place, between L1 and L5.
TEST_F(LayerMergeCommands, MergeTakesOneUnbrokenUnlockedRun) {
  struct Case {
    const char *what;
    std::vector<FixtureLayer> layers;
    unsigned alert;
    int32_t result;
    std::string shape;
  } cases[] = {
      {"a gap in the run", {{R}, {R}, {R, 0, 1}, {R, 0, 1}, {R}, {R, 0, 1}}, QVALERT_MERGE_NOT_A_RUN, COMMAND_FAILED, ""},
      {"one layer", {{R}, {R, 0, 1}, {R}}, QVALERT_MERGE_TOO_FEW, COMMAND_FAILED, ""},
      {"a locked layer", {{R}, {R, 0, 1}, {R, 0, 1, 1}}, QVALERT_MERGE_LOCKED, COMMAND_FAILED, ""},
      {"three in a row", {{R}, {R}, {R, 0, 1}, {R, 0, 1}, {R, 0, 1}, {R}}, 0, COMMAND_DONE,
       "L0:5/0 L1:5/0 merged:5/0 L5:5/0 "},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, c.layers);
      // Starts from an empty list of message boxes, so the count of 1 below belongs to this case
      // alone.
      winDriverClearMessageBoxes();
      AnswerNewLayer(269, 2, "merged");
      const LayerRun run = RunLayerCommand(p, MERGE);
      // A refused merge may never open its dialog, and an unused answer must not reach the next
      // case.
      winDriverClearDialogScripts();
      EXPECT_EQ(run.result, c.result) << c.what;
      if (c.alert) {
        EXPECT_EQ(AlertsShown(c.alert), 1) << c.what;
        // A refusal must not leave an empty undo step behind.
        EXPECT_EQ(run.steps, 0) << c.what;
      } else {
        EXPECT_EQ(run.shape, c.shape) << c.what;
        EXPECT_EQ(run.steps, 1) << c.what;
      }
    }
  });
}

// Both runs use the same page, so the second one also shows that the cancelled merge left the
// layers and their selection fit to merge. Cancelling comes back as COMMAND_FAILED, the same
// result as an error.
TEST_F(LayerMergeCommands, ACancelledDialogAndAKeptRun) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {R, 0, 1}, {R, 0, 1}});
    AnswerNewLayer(269, 2, "merged", 0);
    EXPECT_EQ(RunLayerCommand(p, MERGE).result, COMMAND_FAILED);
    // The last argument ticks the keep option: the sources stay visible and the merged layer goes
    // above them.
    AnswerNewLayer(269, 2, "merged", 1, 1);
    const LayerRun kept = RunLayerCommand(p, MERGE);
    EXPECT_EQ(kept.result, COMMAND_DONE);
    EXPECT_EQ(kept.shape, "L0:5/0 L1:5/0 L2:5/0 merged:5/0 ");
  });
}

// Merge lower works from the current layer and looks for a partner below it on the same indent. In
// the folder case the current layer is 4 and the partner is the folder at 3, whose children 1 and
// 2 come along, so only L0 and the merged layer remain. The refused cases must not open the
// settings dialog either.
TEST_F(LayerMergeCommands, MergeLowerFindsTheLayerBelowOnItsLevel) {
  struct Case {
    const char *what;
    std::vector<FixtureLayer> layers;
    int current;
    int32_t result;
    std::string shape;
    int dialog;
  } cases[] = {
      // Equal raster layers need no settings; the result is named after the layer below.
      {"two equal rasters", {{R}, {R}, {R, 0, 1}}, 2, COMMAND_DONE, "L0:5/0 L1:5/0 ", 0},
      // The folder below comes with its contents, and a folder needs settings.
      {"a folder below", {{R}, {R, 1}, {R, 1}, {F}, {R, 0, 1}}, 4, COMMAND_DONE, "L0:5/0 merged:5/0 ", 1},
      {"the layer at index 1", {{R}, {R, 0, 1}, {R}}, 1, COMMAND_FAILED, "", 0},
      {"two selected", {{R}, {R, 0, 1}, {R, 0, 1}}, 2, COMMAND_FAILED, "", 0},
      {"another category below", {{R}, {QVKIND_SELECT_AREA}, {R, 0, 1}}, 2, COMMAND_FAILED, "", 0},
      {"a locked layer below", {{R}, {R, 0, 0, 1}, {R, 0, 1}}, 2, COMMAND_FAILED, "", 0},
  };
  Run([&] {
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, c.layers);
      p.Layers().SetCurrentIndex(c.current, 1, 1);
      int dialogs = 0;
      // Scripted by hand instead of through AnswerNewLayer, so that the openings can be counted.
      // Two equal rasters must merge with none.
      winDriverOnDialog("#314", [&](HWND d) {
        ++dialogs;
        qvAnswerNewLayer(d, 269, "merged", 1, 0, 0);
      });
      const LayerRun run = RunLayerCommand(p, LOWER);
      // The script holds a reference to this pass's dialog counter, so it has to go before the
      // counter does.
      winDriverClearDialogScripts();
      EXPECT_EQ(run.result, c.result) << c.what;
      if (c.result == COMMAND_DONE) {
        EXPECT_EQ(run.shape, c.shape) << c.what;
      }
      EXPECT_EQ(dialogs, c.dialog) << c.what;
    }
  });
}

// Guards two things: grey turns into a dot pattern in a 1-bit merge instead of all black or all
// white, and the merge leaves the sources' own trace type and threshold alone.
TEST_F(LayerMergeCommands, GreyLayersMergedIntoOneBitAreDitheredAndKeepTheirSettings) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {R, 0, 1}, {R, 0, 1}});
    for (int i : {1, 2}) {
      QVLayer *l = p.Layers().GetLayer(i);
      l->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0x808080);
      // Type 0 with threshold 60 is set on both sources so that a change made during the merge and
      // not taken back would show at the end.
      l->SetMonoTraceType(0, 60);
    }
    // Keeps the sources, since their settings are read after the merge. That puts the merged layer
    // at index 3.
    AnswerNewLayer(269, 1, "merged", 1, 1);
    const LayerRun run = RunLayerCommand(p, MERGE);
    ASSERT_EQ(run.result, COMMAND_DONE);
    QVLayer *merged = p.Layers().GetLayer(3);
    ASSERT_EQ(merged->GetBitCount(), 1);
    // Dithered grey: some pixels set and some not.
    const int ink = InkCount(merged->GetOffscreenImage());
    // The filled area has 120000 pixels, so between 30000 and 90000 of them must be set. A plain
    // threshold would give a count near one end.
    EXPECT_GT(ink, 300 * 400 / 4);
    EXPECT_LT(ink, 300 * 400 * 3 / 4);
    for (int i : {1, 2}) {
      int type = -1, threshold = -1;
      p.Layers().GetLayer(i)->GetMonoTraceType(type, threshold);
      EXPECT_EQ(type, 0) << i;
      EXPECT_EQ(threshold, 60) << i;
    }
  });
}

// Only the vector layers 2 and 5 are selected, yet the merge covers 1 to 5, because the layers
// between and below them are their children. The rulers of layers 1 and 3 end up in one ruler
// layer and the frame line stays in a layer of its own, both at indent 1. With L0 and the merged
// layer that makes 4.
TEST_F(LayerMergeCommands, RulerAndFrameLineChildrenGatherInsideTheMergedLayer) {
  Run([&] {
    LayerPage p;
    constexpr uint32_t V = QVKIND_VECTOR_V4;
    // Children lie below the layer that holds them.
    FillLayers(p, {{R}, {QVKIND_RULER, 1}, {V, 0, 1, 0, 2}, {QVKIND_RULER, 1}, {QVKIND_FRAME_LINE, 1}, {V, 0, 1, 0, 2}});
    for (int i : {1, 3, 4}) p.Layers().GetLayer(i)->SetLayerCategory(1);
    p.Layers().RefreshLowerStatus();
    Rulers(p, 1, {SquareRuler(10, 10, 50)});
    // The last argument 0 leaves the square open. A raster merge keeps open rulers, so it still
    // counts among the two expected below.
    Rulers(p, 3, {SquareRuler(80, 80, 50, 0)});
    Rulers(p, 4, {SquareRuler(20, 200, 40)});
    AnswerNewLayer(269, 2, "merged");
    const LayerRun run = RunLayerCommand(p, MERGE);
    ASSERT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape.substr(0, 7), "L0:5/0 ");
    int rulers = 0, frames = 0;
    for (int i = 1; i < p.Layers().GetCount(); ++i) {
      QVLayer *l = p.Layers().GetLayer(i);
      if (l->GetLayerType() == QVKIND_RULER) {
        ++rulers;
        EXPECT_EQ(l->GetRulerCount(), 2);
        EXPECT_EQ(l->GetPaletteIndent(), 1);
      }
      if (l->GetLayerType() == QVKIND_FRAME_LINE) {
        ++frames;
        EXPECT_EQ(l->GetRulerCount(), 1);
        EXPECT_EQ(l->GetPaletteIndent(), 1);
      }
    }
    EXPECT_EQ(rulers, 1);
    EXPECT_EQ(frames, 1);
    EXPECT_EQ(p.Layers().GetCount(), 4);
  });
}

// Frame lines can only be made from closed rulers. Open ones raise a question first, and a merge
// with no closed ruler at all ends in an alert.
TEST_F(LayerMergeCommands, RulersIntoFrameLines) {
  Run([&] {
    {
      // Open rulers would be dropped: No leaves everything as it was.
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_RULER, 0, 1}, {QVKIND_RULER, 0, 1}});
      Rulers(p, 1, {SquareRuler(10, 10, 50)});
      // One closed and one open ruler: there is something to convert, but the open one would be
      // lost, which is what the question is about.
      Rulers(p, 2, {SquareRuler(80, 80, 50, 0)});
      AnswerNewLayer(770, 2, "frames");
      winDriverAnswerMessageBox("", IDNO);
      const LayerRun run = RunLayerCommand(p, MERGE);
      EXPECT_EQ(run.result, COMMAND_FAILED);
      EXPECT_EQ(run.steps, 0);
      EXPECT_EQ(AlertsShown(QVQUESTION_MERGE_OPEN_RULERS), 1);
    }
    {
      // Nothing closed: no frame lines to make.
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_RULER, 0, 1}, {QVKIND_RULER, 0, 1}});
      Rulers(p, 1, {SquareRuler(10, 10, 50, 0)});
      AnswerNewLayer(770, 2, "frames");
      // Yes accepts losing the open ruler, so the run gets past the question and fails for want of
      // a closed one.
      winDriverAnswerMessageBox("", IDYES);
      const LayerRun run = RunLayerCommand(p, MERGE);
      EXPECT_EQ(run.result, COMMAND_FAILED);
      EXPECT_EQ(run.steps, 0);
      EXPECT_EQ(AlertsShown(QVALERT_MERGE_NO_FRAME_RULER), 1);
    }
  });
}

// Makes the undo group fail at successive items and expects the page back as it was, both in its
// layer shape and in its bytes. The file numbers are masked before comparing, so a difference in
// them alone does not count.
TEST_F(LayerMergeCommands, AnUndoGroupThatCannotFillLeavesThePageAsItWas) {
  Run([&] {
    for (int failAt : {0, 1, 2}) {
      LayerPage p;
      FillLayers(p, {{R}, {R, 0, 1}, {R, 0, 1}});
      const std::string shape = LayerShape(p);
      const QVBytes before = p.Bytes();
      // The first number is how many items go in before one fails: 0 stops at the first item, 2 at
      // the third.
      LayerUndoFaultsForTest() = LAYERUNDO_FAULTS{failAt, 0};
      AnswerNewLayer(269, 2, "merged");
      const LayerRun run = RunLayerCommand(p, MERGE);
      EXPECT_EQ(run.result, COMMAND_FAILED) << failAt;
      EXPECT_EQ(run.steps, 0) << failAt;
      EXPECT_EQ(LayerShape(p), shape) << failAt;
      EXPECT_TRUE(MaskedFileNumbers(p.Bytes()) == MaskedFileNumbers(before)) << failAt;
      // The fault settings live outside the page, so the defaults are put back for whatever runs
      // next.
      LayerUndoFaultsForTest() = LAYERUNDO_FAULTS();
    }
  });
}

// Yes keeps each vector layer hidden under its new raster, No removes it, and Cancel converts
// nothing. The new raster takes the source's name, so a kept pair shows L1 twice, told apart by
// kind and the h.
TEST_F(LayerMergeCommands, RasterizeKeepsOrReplacesByTheAnswer) {
  Run([&] {
    struct Case {
      const char *what;
      int answer;
      int32_t result;
      std::string shape;
    } cases[] = {
        // Each raster layer made keeps an empty ruler below it.
        {"kept", IDYES, COMMAND_DONE, "L0:5/0 L1:80001/0h Ruler:2000001/1 L1:5/0 L2:80001/0h Ruler:2000001/1 L2:5/0 "},
        {"replaced", IDNO, COMMAND_DONE, "L0:5/0 Ruler:2000001/1 L1:5/0 Ruler:2000001/1 L2:5/0 "},
        {"cancelled", IDCANCEL, COMMAND_FAILED, ""},
    };
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, {{R}, {QVKIND_VECTOR_V4, 0, 1, 0, 2}, {QVKIND_VECTOR_V4, 0, 1, 0, 2}});
      winDriverAnswerMessageBox("", c.answer);
      const LayerRun run = RunLayerCommand(p, RASTERIZE);
      EXPECT_EQ(run.result, c.result) << c.what;
      if (c.result == COMMAND_DONE) {
        EXPECT_EQ(run.shape, c.shape) << c.what;
      }
    }
  });
}

// The folder and its child L1 become a single raster named after the folder. Its resolution must
// match the folder's exactly, while the depth goes from 16 to 32 bits.
TEST_F(LayerMergeCommands, AFrameFolderBecomesOneRasterAtItsOwnResolution) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {R, 1}, {QVKIND_FRAME_FOLDER, 0, 1, 0, 16}});
    QVLayer *folder = p.Layers().GetLayer(2);
    ASSERT_EQ(folder->GetBitCount(), 16);
    // Read before the run, because the answer No takes the folder out of the page.
    const double resolution = folder->GetResolution();
    winDriverAnswerMessageBox("", IDNO);
    const LayerRun run = RunLayerCommand(p, RASTERIZE);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape, "L0:5/0 Ruler:2000001/1 L2:5/0 ");
    QVLayer *made = p.Layers().GetLayer(2);
    EXPECT_EQ(made->GetBitCount(), 32);
    EXPECT_EQ(made->GetResolution(), resolution);
  });
}

// The selected ruler belongs to the vector layer above it, which is not selected. The ruler layer
// is hidden without a question and stays at indent 1, while the new raster goes to indent 0 above
// the holder.
TEST_F(LayerMergeCommands, RasterizingARulerInLayerAsksNothingAndHidesIt) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_RULER, 1, 1}, {QVKIND_VECTOR_V4, 0, 0, 0, 2}});
    p.Layers().GetLayer(1)->SetLayerCategory(1);
    p.Layers().RefreshLowerStatus();
    Rulers(p, 1, {SquareRuler(10, 10, 50)});
    const LayerRun run = RunLayerCommand(p, RASTERIZE);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
    // The result sits above the layer holding the ruler, on its level.
    EXPECT_EQ(run.shape, "L0:5/0 L1:2000001/1h L2:80001/0 Ruler:2000001/1 L1:5/0 ");
  });
}

TEST_F(LayerMergeCommands, RasterizingARulerLayerDrawsWithTheDialogsFlagsThenResetsThem) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_RULER, 0, 1}});
    auto state = [](LayerPage &page) {
      // A fresh command is made for each query, and the pointer deletes it once the state has been
      // read.
      std::unique_ptr<CCommandBase> c(CreateCommand(RASTERIZE));
      COMMAND_CONTEXT context = page.Context();
      return c->GetState(&context);
    };
    // A ruler layer of its own is offered once it holds a ruler.
    EXPECT_EQ(state(p), APPCMD_DISABLED);
    QVRulerLayer *rulers = Rulers(p, 1, {SquareRuler(10, 10, 50), SquareRuler(80, 80, 50, 0)});
    // One ruler is enough to switch the command from disabled to enabled, though the layer was
    // selected all along.
    EXPECT_EQ(state(p), APPCMD_ENABLED);
    // Rulers the page does not draw are drawn into the raster all the same.
    for (int i = 0; i < 2; ++i) rulers->GetRulerObject(i)->SetDrawMode(0);
    winDriverOnDialog("#2555", [](HWND d) {
      CheckDlgButton(d, 1343, BST_CHECKED);
      CheckDlgButton(d, 1342, BST_CHECKED);
      CheckDlgButton(d, 1015, BST_UNCHECKED);
      // Posted, not sent, so the dialog handles OK only after this script has returned.
      PostMessageA(d, WM_COMMAND, IDOK, 0);
    });
    const LayerRun run = RunLayerCommand(p, RASTERIZE);
    EXPECT_EQ(run.result, COMMAND_DONE);
    EXPECT_EQ(run.shape, "L0:5/0 Ruler:2000001/1 L1:5/0 ");
    EXPECT_GT(DrawnBytes(p.Layers().GetLayer(2)->GetOffscreenImage()), 0);
    // The flags chosen in the dialog serve for this drawing only. Both rulers must end with no
    // render flags and with the draw mode 0 they were given before the run.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(rulers->GetRulerObject(i)->GetRenderFlags(), 0u) << i;
      EXPECT_EQ(rulers->GetRulerObject(i)->GetDrawMode(), 0u) << i;
    }
    // A cancelled drawing dialog changes nothing.
    LayerPage q;
    FillLayers(q, {{R}, {QVKIND_RULER, 0, 1}});
    Rulers(q, 1, {SquareRuler(10, 10, 50)});
    winDriverAnswerDialog("#2555", IDCANCEL);
    const LayerRun cancelled = RunLayerCommand(q, RASTERIZE);
    EXPECT_EQ(cancelled.result, COMMAND_FAILED);
    EXPECT_EQ(cancelled.steps, 0);
  });
}

TEST_F(LayerMergeCommands, AFailedRasterizeKeepsWhatItConvertedUndoable) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_VECTOR_V4, 0, 1, 0, 2}, {QVKIND_VECTOR_V4, 0, 1, 0, 2}});
    // The lower layer converts (three items: the layer made, its empty ruler and the source's going), the
    // upper one fails on its first item.
    LayerUndoFaultsForTest() = LAYERUNDO_FAULTS{3, 0};
    winDriverAnswerMessageBox("", IDNO);
    const LayerRun run = RunLayerCommand(p, RASTERIZE);
    EXPECT_EQ(run.result, COMMAND_FAILED);
    // The command reports failure and still adds one undo step, since L1 is already converted and
    // the user must be able to take that back. L2 keeps its vector kind.
    EXPECT_EQ(run.steps, 1);
    EXPECT_EQ(run.shape, "L0:5/0 Ruler:2000001/1 L1:5/0 L2:80001/0 ");
  });
}

// A record in the context supplies the merge settings, so no dialog opens. With a resolution the
// page does not accept, the command turns to the dialog and uses its answers instead.
TEST_F(LayerMergeCommands, AReplayedRecordStandsInForTheDialog) {
  Run([&] {
    struct Case {
      const char *what;
      double resolution;
      int dialogs;
      std::string shape;
    } cases[] = {
        {"the record's settings", 600, 0, ""},
        {"a resolution the page refuses asks again", 1e7, 1, "L0:5/0 asked:5/0 "},
    };
    for (const Case &c : cases) {
      LayerPage p;
      FillLayers(p, {{R}, {R, 0, 1}, {R, 0, 1}});
      CCommandLayerMergeData record;
      record.name = "L0";
      record.bitCount = 2;
      record.resolution = c.resolution;
      // This flag, together with the record in the context, makes the run a replay.
      p.table.SetFlagsForTest(1, 0, 0);
      int dialogs = 0;
      winDriverOnDialog("#314", [&](HWND d) {
        ++dialogs;
        qvAnswerNewLayer(d, 0, "asked", 1, 0, 0);
      });
      std::unique_ptr<CCommandBase> merge(CreateCommand(MERGE));
      const COMMAND_CONTEXT context{&p.table, &record, &p.window, &p.window};
      const LayerRun run = RunLayerCommand(p, *merge, context);
      winDriverClearDialogScripts();
      EXPECT_EQ(run.result, COMMAND_DONE) << c.what;
      EXPECT_EQ(dialogs, c.dialogs) << c.what;
      if (!c.shape.empty()) {
        EXPECT_EQ(run.shape, c.shape) << c.what;
        continue;
      }
      // The record's name is made unique in the page.
      ASSERT_EQ(p.Layers().GetCount(), 2) << c.what;
      QVLayer *merged = p.Layers().GetLayer(1);
      EXPECT_NE(merged->GetName(), "L0") << c.what;
      EXPECT_EQ(merged->GetBitCount(), 2) << c.what;
    }
  });
}

// Rasterize goes from the bottom up: the vector layer L1 is done before the ruler layer L2 opens
// its drawing dialog. Cancelling there stops the run but leaves L1 converted, under one undo step.
TEST_F(LayerMergeCommands, ACancelledRulerDialogKeepsTheLayersConvertedBeforeIt) {
  Run([&] {
    LayerPage p;
    FillLayers(p, {{R}, {QVKIND_VECTOR_V4, 0, 1, 0, 2}, {QVKIND_RULER, 0, 1}});
    Rulers(p, 2, {SquareRuler(10, 10, 50)});
    winDriverAnswerMessageBox("", IDNO);
    winDriverAnswerDialog("#2555", IDCANCEL);
    const LayerRun run = RunLayerCommand(p, RASTERIZE);
    EXPECT_EQ(run.result, COMMAND_FAILED);
    EXPECT_EQ(run.steps, 1);
    EXPECT_EQ(run.shape, "L0:5/0 Ruler:2000001/1 L1:5/0 L2:2000001/0 ");
  });
}

// EditData answers 1 when the record was accepted and 2 when the dialog was cancelled.
TEST_F(LayerMergeCommands, MergeRecordDialog) {
  Run([&] {
    std::unique_ptr<CCommandBase> merge(CreateCommand(MERGE));
    std::unique_ptr<CCommandDataBase> record(merge->CreateData());
    AnswerNewLayer(269, 2, "traced", 1, 1);
    ASSERT_EQ(merge->EditData(record.get()), 1);
    auto *r = dynamic_cast<CCommandLayerMergeData *>(record.get());
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->layerKind, 269);
    EXPECT_EQ(r->kindWord, QVKIND_RASTER_V3);
    EXPECT_EQ(r->keepLayers, 1);
    EXPECT_EQ(r->edited, 1);
    AnswerNewLayer(269, 2, "other", 0);
    EXPECT_EQ(merge->EditData(record.get()), 2);
    // A cancelled dialog must leave the record alone, so the name from the first edit is still
    // there.
    EXPECT_STREQ(r->name.GetStr(), "traced");
    // A guide record has no settings to ask for. It answers 1 although the last scripted dialog
    // answer was a cancel.
    r->mode = MERGEMODE_GUIDE;
    EXPECT_EQ(merge->EditData(record.get()), 1);

    std::unique_ptr<CCommandBase> rasterize(CreateCommand(RASTERIZE));
    // Rasterize creates no record by itself, but it can still edit one handed to it, storing the
    // button pressed.
    EXPECT_EQ(rasterize->CreateData(), nullptr);
    CCommandLayerRasterizeData answer;
    winDriverAnswerMessageBox("", IDNO);
    EXPECT_EQ(rasterize->EditData(&answer), 1);
    EXPECT_EQ(answer.answer, IDNO);
  });
}

}  // namespace

}  // namespace layermergecommands_test
