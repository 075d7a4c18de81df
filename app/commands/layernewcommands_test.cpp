#include "app/commands/layernewcommands.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "app/commands/commandfactory.h"
#include "app/commands/layernewdata.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/history/doitem.h"
#include "app/shell/apppreference.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvlayerproperty.h"
#include "core/layers/qvrasterv3layer.h"

namespace layernewcommands_test {

namespace {

_LAYER_PROP Preset(int kind) {
  _LAYER_PROP p;
  QVMain::GetMain()->GetLayerProperty(p, kind);
  return p;
}

UCString Text(unsigned id) {
  UCString t;
  t.LoadStringA(id);
  return t;
}

// A table that records every step it is handed.
class RecordingTable : public CCommandTable {
 public:
  RecordingTable() { SetFlagsForTest(0, 1, 0); }
  void RecordStep(int32_t id, CCommandDataBase *data) override {
    ids.push_back(id);
    last.reset(dynamic_cast<CCommandLayerNewData *>(data));
    if (!last) delete data;
  }
  std::vector<int32_t> ids;
  std::unique_ptr<CCommandLayerNewData> last;
};

// Each layer's kind, depth, resolution, name and indent, bottom first.
std::string Shape(LayerPage &p) {
  std::string out;
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    out += std::to_string(l->GetLayerType()) + "/" + std::to_string(l->GetBitCount()) + "/" +
           std::to_string(l->GetResolution()) + "/" + l->GetName().GetStr() + "/" +
           std::to_string(l->GetPaletteIndent()) + " ";
  }
  return out;
}

struct Outcome {
  int32_t result;
  QVLayer *made;  // the current layer after the run
  int addedItems;  // children of the one undo group
};

// Runs the command on the page, then undoes and redoes it, comparing the page's bytes each time.
Outcome RunWithUndo(LayerPage &p, CCommandBase &command, const COMMAND_CONTEXT &context) {
  const QVBytes before = p.Bytes();
  const int count = p.History().GetCount();
  const int32_t result = command.Execute(&context);
  if (result != COMMAND_DONE) {
    EXPECT_EQ(p.Bytes(), before);
    return {result, nullptr, 0};
  }
  QVLayer *made = p.Layers().GetCurrentLayer();
  EXPECT_EQ(p.History().GetCount(), count + 1);
  auto *group = dynamic_cast<CDoItemMulti *>(p.History().GetItem(p.History().GetCount() - 1));
  if (!group) {
    ADD_FAILURE() << "no undo group";
    return {result, made, 0};
  }
  EXPECT_EQ(std::string(group->GetName().GetStr()), Text(5250).GetStr());
  const std::string shape = Shape(p);
  p.History().Undo(nullptr, 0);
  EXPECT_EQ(p.Bytes(), before) << "undone";
  p.History().Redo(nullptr, 0);
  // Redo gives the layers fresh ids and leaves the current layer where it was: the layers themselves
  // come back as they were made.
  EXPECT_EQ(Shape(p), shape) << "redone";
  return {result, made, group->GetChildCount()};
}

TEST(LayerNewCommands, EveryKindMakesItsLayerAsOneUndoStep) {
  struct Case {
    int32_t id;
    uint32_t kind;
    int preset;    // whose resolution and bit count apply
    int bits;      // 0: the preset's
    int revise;    // resolution through the page's revision
    uint32_t printability, colorize;  // ~0u: the preset's
    uint32_t category;
    int layers;  // the undo group's items: with the ruler of a kind that holds rulers, raster layers too
  } cases[] = {
      {40530, QVKIND_RASTER_V3, 269, 0, 1, ~0u, ~0u, 1, 2},
      {40531, QVKIND_RASTER_V3, 269, 1, 1, ~0u, ~0u, 1, 2},
      {40532, QVKIND_RASTER_V3, 269, 2, 1, ~0u, ~0u, 1, 2},
      {40533, QVKIND_RASTER_V3, 269, 8, 1, ~0u, ~0u, 1, 2},
      {40534, QVKIND_RASTER_V3, 269, 8, 1, ~0u, ~0u, 1, 2},
      {40535, QVKIND_RASTER_V3, 269, 8, 1, ~0u, ~0u, 1, 2},
      {40536, QVKIND_RASTER_V3, 269, 8, 1, ~0u, ~0u, 1, 2},
      {40537, QVKIND_RASTER_V3, 269, 32, 1, ~0u, ~0u, 1, 2},
      {40558, QVKIND_RASTER_V3, 269, 1, 1, 2, 1, 1, 2},
      {40538, QVKIND_VECTOR_V4, 274, 2, 1, ~0u, ~0u, 1, 2},
      {40556, QVKIND_VECTOR_V4, 274, 2, 1, ~0u, ~0u, 1, 2},
      {40557, QVKIND_VECTOR_V4, 274, 32, 1, ~0u, ~0u, 1, 2},
      {40539, QVKIND_RASTER_V3, 269, 2, 0, ~0u, ~0u, 1, 2},
      {40540, QVKIND_REVERSE, 272, 0, 1, ~0u, ~0u, 1, 2},
      {40541, QVKIND_MASK, 1537, 0, 1, ~0u, ~0u, 0, 2},
      {40542, QVKIND_FOLDER, 267, 0, 1, ~0u, ~0u, 1, 1},
      {40543, QVKIND_TEXT_FOLDER, 268, 0, 1, ~0u, ~0u, 1, 1},
      {40545, QVKIND_SELECT_AREA, 513, 1, 1, ~0u, ~0u, 0, 2},
      {40546, QVKIND_SELECT_AREA, 513, 8, 1, ~0u, ~0u, 0, 2},
      {40547, QVKIND_RULER, 769, 0, 1, ~0u, ~0u, 0, 1},
      {40548, QVKIND_FRAME_LINE, 770, 0, 1, ~0u, ~0u, 0, 1},
      {40549, QVKIND_GUIDE, 1025, 0, 0, ~0u, ~0u, 0, 1},
  };
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    for (const Case &c : cases) {
      LayerPage p;
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      ASSERT_NE(command, nullptr) << c.id;
      EXPECT_EQ(command->HasDialog(), 0) << c.id;
      QVLayer *old = p.Layers().GetCurrentLayer();
      const Outcome run = RunWithUndo(p, *command, p.Context());
      ASSERT_EQ(run.result, COMMAND_DONE) << c.id;
      EXPECT_EQ(run.addedItems, c.layers) << c.id;
      QVLayer *n = run.made;
      ASSERT_NE(n, old) << c.id;
      ASSERT_NE(n, nullptr) << c.id;
      EXPECT_EQ(n->GetLayerType(), c.kind) << c.id;
      const _LAYER_PROP preset = Preset(c.preset);
      EXPECT_EQ(n->GetBitCount(), c.bits ? c.bits : preset.bitCount) << c.id;
      if (c.kind != QVKIND_GUIDE && c.kind != QVKIND_RULER && c.kind != QVKIND_FRAME_LINE) {
        EXPECT_EQ(n->GetResolution(), c.revise ? p.page->RevisionResolution(preset.resolution) : 600.0) << c.id;
      }
      if (c.printability != ~0u) {
        EXPECT_EQ(n->GetPrintability(), c.printability) << c.id;
      }
      if (c.colorize != ~0u) {
        EXPECT_EQ(static_cast<uint32_t>(n->IsColorize()), c.colorize) << c.id;
      }
      if (c.category) {
        EXPECT_EQ(n->GetLayerCategory(), c.category) << c.id;
      }
      UCString name = preset.name;
      EXPECT_STREQ(n->GetName().GetStr(), name.GetStr()) << c.id;
    }
  });
}

TEST(LayerNewCommands, TheToneRasterTracesAsAGrayTone) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    std::unique_ptr<CCommandBase> command(CreateCommand(40536));
    const COMMAND_CONTEXT context = p.Context();
    ASSERT_EQ(command->Execute(&context), COMMAND_DONE);
    auto *n = dynamic_cast<QVRasterV3Layer *>(p.Layers().GetCurrentLayer());
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->GetMonoTraceType(), 3u);
    EXPECT_EQ(n->GetToneType(), 7);
    EXPECT_EQ(n->GetThreshold(), 127);
    EXPECT_TRUE(n->IsToneFunction());
  });
}

TEST(LayerNewCommands, ASecondLayerOfANameGetsTheNextNumber) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    std::unique_ptr<CCommandBase> command(CreateCommand(40533));
    const COMMAND_CONTEXT context = p.Context();
    ASSERT_EQ(command->Execute(&context), COMMAND_DONE);
    const UCString first = p.Layers().GetCurrentLayer()->GetName();
    ASSERT_EQ(command->Execute(&context), COMMAND_DONE);
    EXPECT_STRNE(p.Layers().GetCurrentLayer()->GetName().GetStr(), first.GetStr());
  });
}

TEST(LayerNewCommands, TheDocumentBitCountFollowsThePageMode) {
  struct Case {
    uint32_t mode;
    int useDoc;
    int bits;  // 0: the preset's
  } cases[] = {{0x10, 1, 2}, {0x20, 1, 8}, {0x40, 1, 32}, {0, 1, 2}, {0x30, 1, 2}, {0x20, 0, 0}};
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &a) {
    for (const Case &c : cases) {
      a.GetPreferences()->m_layerPaletteUseDocBitCount = c.useDoc;
      LayerPage p(1, c.mode);
      std::unique_ptr<CCommandBase> command(CreateCommand(40530));
      const COMMAND_CONTEXT context = p.Context();
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE) << c.mode;
      EXPECT_EQ(p.Layers().GetCurrentLayer()->GetBitCount(), c.bits ? c.bits : Preset(269).bitCount) << c.mode;
    }
  });
}

TEST(LayerNewCommands, FrameFoldersOnePerPageOfTheSpread) {
  struct Case {
    int structure;
    int folders;
  } cases[] = {{0, 2}, {1, 1}};
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    for (const Case &c : cases) {
      LayerPage p(c.structure);
      std::unique_ptr<CCommandBase> command(CreateCommand(40544));
      const Outcome run = RunWithUndo(p, *command, p.Context());
      ASSERT_EQ(run.result, COMMAND_DONE);
      std::vector<QVFrameFolderLayer *> folders;
      for (int i = 0; i < p.Layers().GetCount(); ++i)
        if (auto *f = dynamic_cast<QVFrameFolderLayer *>(p.Layers().GetLayer(i))) folders.push_back(f);
      ASSERT_EQ(static_cast<int>(folders.size()), c.folders) << c.structure;
      EXPECT_EQ(run.addedItems, 3 * c.folders) << "each folder with the raster layer made inside it and its ruler";
      for (QVFrameFolderLayer *f : folders) {
        EXPECT_EQ(f->GetRulerCount(), 1);
        EXPECT_EQ(f->GetFrameSpace().GetAs(2), QVMain::GetMain()->m_frameSpace.GetAs(2));
        EXPECT_EQ(f->GetPaletteIndent(), folders[0]->GetPaletteIndent());
      }
      EXPECT_NE(dynamic_cast<QVFrameFolderLayer *>(run.made), nullptr);
      if (c.folders == 2) {
        const UCRect a = folders[0]->GetRulerExtent(), b = folders[1]->GetRulerExtent();
        EXPECT_NE(a.left, b.left) << "one base frame per page of the spread";
      }
    }
  });
}

TEST(LayerNewCommands, StateAndMissingPage) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    std::unique_ptr<CCommandBase> command(CreateCommand(40542));
    const COMMAND_CONTEXT context = p.Context();
    EXPECT_EQ(command->GetState(&context), APPCMD_ENABLED);
    p.handler->SetEditMode(1);
    EXPECT_EQ(command->GetState(&context), APPCMD_DISABLED);
    p.handler->SetEditMode(0);
    const COMMAND_CONTEXT none{&p.table, nullptr, nullptr, nullptr};
    EXPECT_EQ(command->GetState(&none), APPCMD_DISABLED);
    EXPECT_EQ(command->Execute(&none), COMMAND_FAILED);
  });
}

TEST(LayerNewCommands, DisplayNames) {
  struct Case {
    int32_t id;
    unsigned core, sub;
  } cases[] = {{40530, 1076, 0}, {40531, 1076, 30532}, {40558, 1076, 30571}, {40536, 1076, 30539},
               {40557, 1063, 30540}, {40544, 1085, 0}, {40549, 1059, 0}};
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    QVTestMain main;
    ASSERT_FALSE(Text(3302).IsEmpty());
    for (const Case &c : cases) {
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      UCString want = Text(3302), core;
      qvLoadCoreText(core, c.core);
      want += core;
      if (c.sub) {
        want += "/";
        want += Text(c.sub);
      }
      EXPECT_STREQ(command->name.GetStr(), want.GetStr()) << c.id;
    }
    std::unique_ptr<CCommandBase> selection(CreateCommand(40545));
    UCString want = Text(3302);
    want += Text(30549);
    EXPECT_STREQ(selection->name.GetStr(), want.GetStr());
  });
}

// A group that cannot be made after the layer went in: the page is left as it was.
class FailingRaster : public CCommandLayerRasterLayerNew {
 public:
  FailingRaster() : CCommandLayerRasterLayerNew(40533, 8, 0, 1) {}

 protected:
  CDoItemMulti *CreateGroup(CPageDocHandler *, int32_t) override { throw std::bad_alloc(); }
};

TEST(LayerNewCommands, AFailedUndoStepTakesTheLayerOutAgain) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    FailingRaster command;
    const QVBytes before = p.Bytes();
    const int count = p.Layers().GetCount();
    const COMMAND_CONTEXT context = p.Context();
    EXPECT_THROW(command.Execute(&context), std::bad_alloc);
    EXPECT_EQ(p.Layers().GetCount(), count);
    EXPECT_EQ(p.History().GetCount(), 0);
    EXPECT_EQ(p.Bytes(), before);
  });
}

TEST(LayerNewCommands, RecordsWhatWasMade) {
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) {
    LayerPage p;
    RecordingTable table;
    const COMMAND_CONTEXT context{&table, nullptr, &p.window, &p.window};
    struct Case {
      int32_t id;
      uint32_t layerKind, kindWord;
      int32_t mode;
      int zeroResolution;
    } cases[] = {{40533, 269, 5, 0, 0}, {40539, 770, 0x400001, 6, 1}, {40547, 769, 0x2000001, 0, 1},
                 {40549, 1025, 0x400, 0, 1}, {40542, 267, 0x10001, 0, 0}};
    for (const Case &c : cases) {
      std::unique_ptr<CCommandBase> command(CreateCommand(c.id));
      ASSERT_EQ(command->Execute(&context), COMMAND_DONE) << c.id;
      ASSERT_FALSE(table.ids.empty());
      EXPECT_EQ(table.ids.back(), c.id);
      ASSERT_NE(table.last, nullptr) << c.id;
      EXPECT_EQ(table.last->layerKind, c.layerKind) << c.id;
      EXPECT_EQ(table.last->kindWord, c.kindWord) << c.id;
      EXPECT_EQ(table.last->mode, c.mode) << c.id;
      EXPECT_EQ(table.last->pageResolution, 600.0) << c.id;
      if (c.zeroResolution) {
        EXPECT_EQ(table.last->resolution, 0.0) << c.id;
      }
    }
  });
}

}  // namespace

}  // namespace layernewcommands_test
