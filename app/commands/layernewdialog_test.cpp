/*
 * Runs the layer-creating commands with a scripted answer to dialog "#314" and then checks the
 * page, the history and the recorded data. Answer only registers a script. The script runs while
 * Execute or EditData has the dialog open, so it has to be registered before the call, and it is
 * cleared afterwards to keep it out of the next case. RecordingTable catches the record a finished
 * command hands over. The later tests replay a stored record through the context and edit a record
 * without creating a layer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/layernewcommands.h"
#include "app/commands/layernewdata.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/dialogs/newlayerctrl.h"
#include "app/dialogs/testsupport/newlayeranswer.h"
#include "core/layers/qvlayerkind.h"
#include "platform/win/dialog/windialog.h"

namespace layernewdialog_test {

namespace {

class RecordingTable : public CCommandTable {
 public:
  // With these flags a command that succeeds is expected to end in RecordStep. The replay test
  // sets the first flag instead.
  RecordingTable() { SetFlagsForTest(0, 1, 0); }
  // The table owns what it is given. A record of another type makes the cast null, so last becomes
  // null and the data has to be deleted here or it would leak.
  void RecordStep(int32_t, CCommandDataBase *data) override {
    last.reset(dynamic_cast<CCommandLayerNewData *>(data));
    if (!last) delete data;
  }
  std::unique_ptr<CCommandLayerNewData> last;
};

// Answers the new-layer dialog with the kind and name, or cancels it.
void Answer(uint32_t layerKind, const char *name, int ok = 1, int bits = 0) {
  // Captured by value because the script runs after Answer has returned. Only the pointer of name
  // is copied, so the string has to live until the dialog has been answered; the callers pass
  // literals or null.
  winDriverOnDialog("#314", [=](HWND d) {
    // Cancelling ends the dialog when the answer returns zero; otherwise Execute would keep
    // waiting in it. The message is posted, so it is handled after this script has returned.
    if (!qvAnswerNewLayer(d, static_cast<int>(layerKind), name, ok, bits)) PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(LayerNewDialog, CategoryModesKindsAndCancels) {
  struct Case {
    const char *what;
    int32_t id;
    uint32_t currentKind;  // 0: the page's own current layer
    uint32_t layerKind;
    int ok;
    // The mode is compared only in rows that end in COMMAND_DONE; the -1 of the cancelled rows is
    // a filler. The current layer can shift it: 40552 records 1 on a plain page but 6 with a
    // vector layer current, and 40553 records 3 or 8. A cancel gives COMMAND_CANCELLED from 40500
    // but COMMAND_FAILED from 40552.
    int32_t result, mode;
    uint32_t madeKind;
  } cases[] = {
      {"any kind", 40500, 0, 1537, 1, COMMAND_DONE, 0, QVKIND_MASK},
      {"bitmap", 40552, 0, 269, 1, COMMAND_DONE, 1, QVKIND_RASTER_V3},
      {"bitmap in a bitmap folder", 40552, QVKIND_VECTOR_V4, 269, 1, COMMAND_DONE, 6, QVKIND_RASTER_V3},
      {"selection", 40553, 0, 513, 1, COMMAND_DONE, 3, QVKIND_SELECT_AREA},
      {"selection beside a selection folder", 40553, QVKIND_SELECT_AREA, 513, 1, COMMAND_DONE, 8,
       QVKIND_SELECT_AREA},
      {"ruler", 40554, 0, 769, 1, COMMAND_DONE, 4, QVKIND_RULER},
      {"guide", 40555, 0, 1025, 1, COMMAND_DONE, 5, QVKIND_GUIDE},
      {"cancelled", 40500, 0, 269, 0, COMMAND_CANCELLED, -1, 0},
      {"category cancelled", 40552, 0, 269, 0, COMMAND_FAILED, -1, 0},
  };
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    for (const Case &c : cases) {
      LayerPage p;
      if (c.currentKind) {
        // The layer to stand beside is made by a command of its own, with the page's plain
        // context, so nothing of this step reaches the RecordingTable below.
        std::unique_ptr<CCommandBase> make(CreateCommand(c.currentKind == QVKIND_VECTOR_V4 ? 40538 : 40545));
        const COMMAND_CONTEXT plain = p.Context();
        ASSERT_EQ(make->Execute(&plain), COMMAND_DONE) << c.what;
        // The kind itself, not its ruler, is current.
        QVLayer *made = nullptr;
        // The loop runs to the end, so the match with the highest index wins.
        for (int i = 0; i < p.Layers().GetCount(); ++i)
          if (p.Layers().GetLayer(i)->GetLayerType() == c.currentKind) made = p.Layers().GetLayer(i);
        p.Layers().SetCurrentLayer(made, 0, 1);
      }
      // Counted after the setup above, so its layers and history steps do not enter the
      // comparison.
      const int count = p.Layers().GetCount(), steps = p.History().GetCount();
      RecordingTable table;
      const COMMAND_CONTEXT context{&table, nullptr, &p.window, &p.window};
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      EXPECT_EQ(command->HasDialog(), 1);
      Answer(c.layerKind, "made here", c.ok);
      EXPECT_EQ(command->Execute(&context), c.result) << c.what;
      winDriverClearDialogScripts();
      // A cancelled command has to leave no trace: no layer, no undo step and no record.
      if (c.result != COMMAND_DONE) {
        EXPECT_EQ(p.Layers().GetCount(), count) << c.what;
        EXPECT_EQ(p.History().GetCount(), steps) << c.what;
        EXPECT_EQ(table.last, nullptr) << c.what;
        continue;
      }
      // One undo step is expected per command, even where it brings more than one layer.
      EXPECT_EQ(p.History().GetCount(), steps + 1) << c.what;
      QVLayer *n = p.Layers().GetCurrentLayer();
      ASSERT_NE(n, nullptr) << c.what;
      EXPECT_EQ(n->GetLayerType(), c.madeKind) << c.what;
      EXPECT_STREQ(n->GetName().GetStr(), "made here") << c.what;
      ASSERT_NE(table.last, nullptr) << c.what;
      EXPECT_EQ(table.last->mode, c.mode) << c.what;
      EXPECT_EQ(table.last->layerKind, c.layerKind) << c.what;
      EXPECT_EQ(table.last->kindWord, CWNewLayerCtrl::GetLayerKindToType(static_cast<int>(c.layerKind))) << c.what;
    }
  });
}

TEST(LayerNewDialog, TwoRasterLayersAreNamedApart) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    std::unique_ptr<CCommandBase> command(CreateCommand(40500));
    const COMMAND_CONTEXT context = p.Context();
    // The null name means the test supplies none, so the two names compared come from the program.
    // They are copied because the current layer changes in the second round.
    UCString names[2];
    for (UCString &name : names) {
      Answer(269, nullptr);
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE);
      winDriverClearDialogScripts();
      name = p.Layers().GetCurrentLayer()->GetName();
    }
    EXPECT_FALSE(names[0].IsEmpty());
    EXPECT_STRNE(names[0].GetStr(), names[1].GetStr());
  });
}

TEST(LayerNewDialog, ASeparatorKeepsTheDialogOpen) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    int shown = 0;
    winDriverOnDialog("#314", [&](HWND d) {
      ++shown;
      // No choice reaches the separator line; set without one, it is refused.
      SendMessageA(qvNewLayerPane(d)->FindDlgItem(1048), CB_SETCURSEL, 1, 0);
      // Sent, not posted, so the OK has been dealt with completely when IsWindow looks at the
      // dialog.
      SendMessageA(d, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(IsWindow(d)) << "refused";
      // Ends the refused dialog. For this command a cancel shows as COMMAND_FAILED, and shown
      // stays 1 because the same dialog remained open.
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    std::unique_ptr<CCommandBase> command(CreateCommand(40552));
    const COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(command->Execute(&context), COMMAND_FAILED);
    winDriverClearDialogScripts();
    EXPECT_EQ(shown, 1);
  });
}

TEST(LayerNewDialog, ReplayedRecordSkipsTheDialogUnlessTheResolutionWouldChange) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    struct Case {
      const char *what;
      double recordPage, resolution;
      // How often the dialog is expected. Resolution 600 survives RevisionResolution, so it is not
      // shown even for a record from a 350 page; 123 would be altered there, so it is shown once.
      int dialog;
    } cases[] = {{"same page", 600, 600, 0}, {"other page, kept resolution", 350, 600, 0},
                 {"other page, a resolution the page changes", 350, 123, 1}};
    for (const Case &c : cases) {
      LayerPage p;
      ASSERT_EQ(p.page->RevisionResolution(600), 600.0);
      // The third case needs a resolution the page alters. The skip returns from the lambda and so
      // ends the remaining cases too.
      if (p.page->RevisionResolution(123) == 123.0) GTEST_SKIP() << "the page keeps every resolution";
      CCommandTable table;
      table.SetFlagsForTest(1, 0, 0);
      CCommandLayerNewData record;
      record.layerKind = 269;
      record.kindWord = 5;
      record.bitCount = 8;
      record.name = "replayed";
      record.pageResolution = c.recordPage;
      record.resolution = c.resolution;
      int shown = 0;
      winDriverOnDialog("#314", [&](HWND d) {
        ++shown;
        // OK is posted without touching a field, so the name "replayed" has to come from the
        // record whether or not the dialog appeared.
        PostMessageA(d, WM_COMMAND, IDOK, 0);
      });
      const COMMAND_CONTEXT context{&table, &record, &p.window, &p.window};
      std::unique_ptr<CCommandBase> command(CreateCommand(40500));
      EXPECT_EQ(command->Execute(&context), COMMAND_DONE) << c.what;
      winDriverClearDialogScripts();
      EXPECT_EQ(shown, c.dialog) << c.what;
      EXPECT_STREQ(p.Layers().GetCurrentLayer()->GetName().GetStr(), "replayed") << c.what;
    }
  });
}

TEST(LayerNewDialog, EditDataWritesTheChoicesBack) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    QVTestMain main;
    std::unique_ptr<CCommandBase> command(CreateCommand(40554));
    std::unique_ptr<CCommandDataBase> data(command->CreateData());
    auto *record = dynamic_cast<CCommandLayerNewData *>(data.get());
    ASSERT_NE(record, nullptr);
    // The mode that command 40554 records on a plain page, as the first test shows.
    record->mode = 4;
    Answer(770, "edited", 1);
    EXPECT_EQ(command->EditData(record), COMMAND_DONE);
    EXPECT_EQ(record->layerKind, 770u);
    EXPECT_EQ(record->kindWord, 0x400001u);
    EXPECT_STREQ(record->name.GetStr(), "edited");
    EXPECT_EQ(record->edited, 1);
    Answer(0, "", 0);
    EXPECT_EQ(command->EditData(record), COMMAND_CANCELLED);
    winDriverClearDialogScripts();
    // Command 40530 has no record: CreateData gives null and EditData answers 1 even when handed
    // another command's record.
    std::unique_ptr<CCommandBase> raster(CreateCommand(40530));
    EXPECT_EQ(raster->EditData(record), 1);
    EXPECT_EQ(raster->CreateData(), nullptr);
  });
}

}  // namespace

}  // namespace layernewdialog_test
