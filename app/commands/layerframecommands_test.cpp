#include "app/commands/layerframecommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/commandfactory.h"
#include "app/commands/testsupport/commandtestapp.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/layerrun.h"
#include "app/commands/testsupport/pagebytes.h"
#include "app/commands/testsupport/programtexts.h"
#include "app/shell/appcommand.h"
#include "app/view/selectarea.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvframefolderlayer.h"
#include "common/file/testsupport/uctestfolder.h"
#include "core/layers/qvlayerkind.h"
#include "core/frames/qvrulerfunction.h"
#include "core/text/qvtextframev4layer.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/tones/qvtonelayer.h"
#include "core/render/testsupport/rendertestimage.h"
#include "platform/win/dialog/windialog.h"
#include "core/layers/testsupport/qvtestpanel.h"

namespace layerframecommands_test {

namespace {

enum : int32_t { FRAME_OPEN = 40509, SHOW = 40593, HIDE = 40594, TONE_AUTO = 40513, TONE_POINT = 40514, TONE_GRAY = 40515,
                 MASK_ON = 40516, MASK_OFF = 40517, SELECT = 40574, SPLIT_TEXT = 40598, JOIN_TEXT = 40599 };

class FrameCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    AddProgramTexts();
    winDriverClearMessageBoxes();
  }
  template <class Body>
  void Run(Body body) {
    CommandTestApp app;
    app.Run([&](CommandTestApp &) { body(); });
  }
};

void Clear(LayerPage &p) {
  while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
}

int32_t State(LayerPage &p, int32_t id) {
  std::unique_ptr<CCommandBase> c(CreateCommand(id));
  COMMAND_CONTEXT context = p.Context();
  return c->GetState(&context);
}

int32_t Execute(LayerPage &p, int32_t id) {
  std::unique_ptr<CCommandBase> c(CreateCommand(id));
  COMMAND_CONTEXT context = p.Context();
  return c->Execute(&context);
}

// A frame folder with one closed panel.
QVFrameFolderLayer *Frame(LayerPage &p, int selected, int locked = 0, int indent = 0) {
  auto *f = static_cast<QVFrameFolderLayer *>(qvAddLayer(*p.page, QVKIND_FRAME_FOLDER, 2, "frame", indent));
  f->AddRulerObject2(qvPanel({UCPointD(0, 0), UCPointD(960, 0), UCPointD(960, 960)}, 1, 10));
  f->Select(selected);
  if (locked) f->Lock(1);
  return f;
}

// Opening the window itself needs a real screen; here the states and the refusals.
TEST_F(FrameCommands, FrameOpenIsForAnUnlockedFrameOutsideATargetOnly) {
  Run([&] {
    LayerPage p;
    Clear(p);
    QVLayer *ink = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    QVFrameFolderLayer *frame = Frame(p, 1);
    p.Layers().SetCurrentLayer(frame, 1, 1);
    EXPECT_EQ(State(p, FRAME_OPEN), APPCMD_ENABLED);
    p.window.GetPageView()->SetTargetLayer(frame);
    EXPECT_EQ(State(p, FRAME_OPEN), APPCMD_DISABLED);
    p.window.GetPageView()->SetTargetLayer(nullptr);
    frame->Lock(1);
    EXPECT_EQ(State(p, FRAME_OPEN), APPCMD_DISABLED);
    EXPECT_EQ(Execute(p, FRAME_OPEN), COMMAND_CANCELLED);
    frame->Lock(0);
    ink->Select(1);
    EXPECT_EQ(State(p, FRAME_OPEN), APPCMD_DISABLED);
    p.Layers().SetCurrentLayer(ink, 1, 1);
    EXPECT_EQ(Execute(p, FRAME_OPEN), COMMAND_CANCELLED);
    EXPECT_EQ(p.History().GetCount(), 0);
  });
}

TEST_F(FrameCommands, HidingFramesWalksUpToTheFirstUnusableFolderWithOneItemEach) {
  Run([&] {
    const struct {
      const char *what;
      int lockedMiddle;
      std::vector<int> hidden;  // bottom first
      int items;
    } cases[] = {
        {"three usable folders", 0, {1, 1, 1}, 3},
        {"a locked folder stops the walk", 1, {1, 0, 0}, 1},
    };
    for (const auto &c : cases) {
      LayerPage p;
      Clear(p);
      QVFrameFolderLayer *f[] = {Frame(p, 1), Frame(p, 1, c.lockedMiddle), Frame(p, 1)};
      EXPECT_EQ(State(p, HIDE), c.lockedMiddle ? APPCMD_DISABLED : APPCMD_ENABLED) << c.what;
      EXPECT_EQ(State(p, SHOW), APPCMD_DISABLED) << c.what;  // nothing to show
      auto words = [&] {
        std::vector<int> out;
        for (QVFrameFolderLayer *l : f) out.push_back(l->IsInvisibleFrame());
        return out;
      };
      ASSERT_EQ(Execute(p, HIDE), COMMAND_DONE) << c.what;
      EXPECT_EQ(words(), c.hidden) << c.what;
      ASSERT_EQ(p.History().GetCount(), c.items) << c.what;
      for (int i = 0; i < c.items; ++i) p.History().Undo(nullptr, 0);
      EXPECT_EQ(words(), std::vector<int>(3, 0)) << c.what;
      for (int i = 0; i < c.items; ++i) p.History().Redo(nullptr, 0);
      EXPECT_EQ(words(), c.hidden) << c.what;
      EXPECT_EQ(State(p, SHOW), c.lockedMiddle ? APPCMD_DISABLED : APPCMD_ENABLED) << c.what;
    }
  });
}

TEST_F(FrameCommands, SeparateAndRecombineGoThroughTheAliasId) {
  Run([&] {
    enum : int32_t { SEPARATE = 40591, RECOMBINE = 40592 };
    LayerPage p;
    Clear(p);
    QVFrameFolderLayer *f = Frame(p, 1);
    EXPECT_EQ(State(p, SEPARATE), APPCMD_ENABLED);
    EXPECT_EQ(State(p, RECOMBINE), APPCMD_DISABLED);
    ASSERT_EQ(Execute(p, SEPARATE), COMMAND_DONE);
    ASSERT_EQ(p.Layers().GetCount(), 2);
    QVLayer *frameLayer = p.Layers().GetLayer(0);
    EXPECT_EQ(frameLayer->GetBitCount(), 2);
    EXPECT_EQ(frameLayer->GetPaletteIndent(), 1);
    EXPECT_EQ(f->IsSeparateFrame(), 1);
    EXPECT_TRUE(f->GetFrameLayerID().IsCreatedID() && f->GetFrameLayerID() == frameLayer->GetAliasID());
    ASSERT_EQ(p.History().GetCount(), 1);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(p.Layers().GetCount(), 1);
    EXPECT_EQ(f->IsSeparateFrame(), 0);
    EXPECT_FALSE(f->GetFrameLayerID().IsCreatedID());
    p.History().Redo(nullptr, 0);
    ASSERT_EQ(p.Layers().GetCount(), 2);
    EXPECT_EQ(f->IsSeparateFrame(), 1);

    EXPECT_EQ(State(p, RECOMBINE), APPCMD_ENABLED);
    ASSERT_EQ(Execute(p, RECOMBINE), COMMAND_DONE);
    EXPECT_EQ(p.Layers().GetCount(), 1);
    EXPECT_EQ(f->IsSeparateFrame(), 0);
    EXPECT_FALSE(f->GetFrameLayerID().IsCreatedID());
    ASSERT_EQ(p.History().GetCount(), 2);
    p.History().Undo(nullptr, 0);
    ASSERT_EQ(p.Layers().GetCount(), 2);
    EXPECT_EQ(f->IsSeparateFrame(), 1);
    EXPECT_TRUE(f->GetFrameLayerID() == p.Layers().GetLayer(0)->GetAliasID());

    // The separated layer deleted by hand: the id and the word are cleared without an undo item.
    p.Layers().Delete(0, 1);
    const int items = p.History().GetCount();
    ASSERT_EQ(Execute(p, RECOMBINE), COMMAND_DONE);
    EXPECT_EQ(f->IsSeparateFrame(), 0);
    EXPECT_FALSE(f->GetFrameLayerID().IsCreatedID());
    EXPECT_EQ(p.History().GetCount(), items);
  });
}

TEST_F(FrameCommands, RasterizingCopiesTheFrameImageAndHidesTheFrame) {
  Run([&] {
    enum : int32_t { RASTERIZE = 40597 };
    LayerPage p;
    Clear(p);
    QVFrameFolderLayer *f = Frame(p, 1);
    f->RefreshRulerImage();
    EXPECT_EQ(State(p, RASTERIZE), APPCMD_ENABLED);
    const int before = p.Layers().GetCount();
    ASSERT_EQ(Execute(p, RASTERIZE), COMMAND_DONE);
    ASSERT_GT(p.Layers().GetCount(), before);
    EXPECT_EQ(f->IsInvisibleFrame(), 1);
    for (int i = 0; i < p.Layers().GetCount() - before; ++i)
      EXPECT_EQ(p.Layers().GetLayer(i)->GetPaletteIndent(), 1) << i;
    ASSERT_EQ(p.History().GetCount(), 1);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(p.Layers().GetCount(), before);
    EXPECT_EQ(f->IsInvisibleFrame(), 0);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(f->IsInvisibleFrame(), 1);
  });
}

TEST_F(FrameCommands, ToneViewTypesChangeOnlyTheTonesInsideTheTargetFrame) {
  Run([&] {
    const struct {
      int32_t id;
      int viewType;  // of the tone inside; -1 unchanged
      int mask;
    } cases[] = {{TONE_GRAY, 2, -1}, {TONE_POINT, 3, -1}, {TONE_AUTO, 1, -1}, {MASK_ON, -1, 1}};
    const int32_t fresh = QVTone().GetViewType();
    for (const auto &c : cases) {
      LayerPage p;
      Clear(p);
      auto *outside = static_cast<QVToneLayer *>(qvAddLayer(*p.page, QVKIND_TONE, 1, "outside"));
      auto *inside = static_cast<QVToneLayer *>(qvAddLayer(*p.page, QVKIND_TONE, 1, "inside", 1));
      QVFrameFolderLayer *frame = Frame(p, 0);
      p.window.GetPageView()->SetTargetLayer(frame);
      EXPECT_EQ(State(p, c.id), APPCMD_ENABLED);
      // Emptied so that only a rebuild brings the tones back.
      if (QVLayerArray *shown = p.window.GetPageView()->GetDisplayLayers())
        while (shown->GetCount()) shown->SimpleDelete(0, 0);
      ASSERT_EQ(Execute(p, c.id), COMMAND_DONE) << c.id;
      ASSERT_EQ(p.History().GetCount(), 1) << c.id;
      // The views draw the changed tones from fresh display arrays.
      ASSERT_NE(p.window.GetPageView()->GetDisplayLayers(), nullptr) << c.id;
      EXPECT_GE(p.window.GetPageView()->GetDisplayLayers()->GetIndex(inside), 0) << c.id;
      EXPECT_EQ(inside->GetTone().GetViewType(), c.viewType < 0 ? fresh : c.viewType) << c.id;
      EXPECT_EQ(inside->IsVisibleMaskArea(), c.mask < 0 ? 0 : c.mask) << c.id;
      EXPECT_EQ(outside->GetTone().GetViewType(), fresh) << c.id;
      EXPECT_EQ(outside->IsVisibleMaskArea(), 0) << c.id;
      p.History().Undo(nullptr, 0);
      EXPECT_EQ(inside->GetTone().GetViewType(), fresh) << c.id;
      EXPECT_EQ(inside->IsVisibleMaskArea(), 0) << c.id;
      p.History().Redo(nullptr, 0);
      EXPECT_EQ(inside->GetTone().GetViewType(), c.viewType < 0 ? fresh : c.viewType) << c.id;
      EXPECT_EQ(inside->IsVisibleMaskArea(), c.mask < 0 ? 0 : c.mask) << c.id;
    }
    // Without a tone in the range nothing is recorded.
    LayerPage p;
    Clear(p);
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    ASSERT_EQ(Execute(p, MASK_OFF), COMMAND_DONE);
    EXPECT_EQ(p.History().GetCount(), 0);
  });
}

// Mask value at a mask pixel: 0-255 for 8-bit masks, 0 or 255 for 1-bit ones.
int MaskAt(QVLayer *mask, int x, int y) {
  UCVOffscreen *image = mask->GetOffscreenImage();
  UCVOffscreenAutoLock lock(image, 0);
  image->MoveCursor(x, y);
  return image->GetBitCount() == 1 ? (image->Get1BitColor() ? 255 : 0) : image->Get8BitColor();
}

TEST_F(FrameCommands, ASelectionFromALayerCopiesItsPixelsOnTheMaskGrid) {
  Run([&] {
    const struct {
      const char *what;
      int bits;
      double resolution;
      uint32_t raw;  // the source pixel's raw value at (5, 5)
      int maskBits;
      int value;  // expected on the mask
    } cases[] = {
        {"8-bit at half resolution", 8, 300, 200, 8, 200},
        {"1-bit", 1, 600, 0, 1, 255},
        {"2-bit", 2, 600, 0, 1, 255},
        {"32-bit takes the alpha", 32, 600, 0x80000000u, 8, 128},
    };
    for (const auto &c : cases) {
      LayerPage p;
      Clear(p);
      QVLayer *source = p.page->CreateNewLayer(0, 0, c.bits, c.resolution, "ink", QVKIND_RASTER_V3, 1);
      ASSERT_NE(source, nullptr);
      p.Layers().SimpleInsert(source, -1);
      p.Layers().SetCurrentIndex(0, 1, 1);
      UCVOffscreen *image = source->GetOffscreenImage();
      if (c.bits >= 8) {
        rendertest::SetRaw(image, 5, 5, c.raw);
      } else {
        image->RectFill(UCRect(5, 5, 6, 6), 0, 0xFF000000u);
      }
      ASSERT_EQ(State(p, SELECT), APPCMD_ENABLED) << c.what;
      ASSERT_EQ(Execute(p, SELECT), COMMAND_DONE) << c.what;
      QVLayer *mask = p.handler->GetSelectArea()->GetLayer(0);
      ASSERT_NE(mask, nullptr) << c.what;
      EXPECT_EQ(mask->GetBitCount(), c.maskBits) << c.what;
      const int k = static_cast<int>(600 / c.resolution);
      for (int dy = 0; dy < k; ++dy)
        for (int dx = 0; dx < k; ++dx) EXPECT_EQ(MaskAt(mask, 5 * k + dx, 5 * k + dy), c.value) << c.what;
      EXPECT_EQ(MaskAt(mask, 5 * k + k, 5 * k), 0) << c.what;
      EXPECT_EQ(MaskAt(mask, 5 * k - 1, 5 * k), 0) << c.what;
      EXPECT_NE(p.handler->GetSelectArea()->GetState(), 0u) << c.what;
      ASSERT_EQ(p.History().GetCount(), 1) << c.what;
      p.History().Undo(nullptr, 0);
      EXPECT_EQ(p.handler->GetSelectArea()->GetState(), 0u) << c.what;
      p.History().Redo(nullptr, 0);
      EXPECT_NE(p.handler->GetSelectArea()->GetState(), 0u) << c.what;
    }
  });
}

TEST_F(FrameCommands, ASelectionIsRefusedForAFinerLayerFoldersAndSeveralSelected) {
  Run([&] {
    LayerPage p;
    Clear(p);
    QVLayer *fine = p.page->CreateNewLayer(0, 0, 8, 1200, "fine", QVKIND_RASTER_V3, 1);
    p.Layers().SimpleInsert(fine, -1);
    p.Layers().SetCurrentIndex(0, 1, 1);
    EXPECT_EQ(State(p, SELECT), APPCMD_DISABLED);
    EXPECT_EQ(Execute(p, SELECT), COMMAND_FAILED);
    EXPECT_EQ(p.History().GetCount(), 0);
    QVLayer *other = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "other");
    p.Layers().SetCurrentLayer(other, 1, 1);
    EXPECT_EQ(State(p, SELECT), APPCMD_ENABLED);
    fine->Select(1);
    other->Select(1);
    EXPECT_EQ(State(p, SELECT), APPCMD_DISABLED);
    Frame(p, 0);
    p.Layers().SetCurrentIndex(p.Layers().GetCount() - 1, 0, 1);
    EXPECT_EQ(State(p, SELECT), APPCMD_DISABLED);
  });
}

}  // namespace

namespace {

QVTextLayer *TextOf(QVLayer *balloon) { return dynamic_cast<QVTextLayer *>(balloon->GetTextLayer()); }

// A balloon holding the text, at the top of the list.
QVTextFrameV4Layer *Balloon(LayerPage &p, const char *text, int indent = 0) {
  auto *b = static_cast<QVTextFrameV4Layer *>(QVLayer::CreateLayer(QVKIND_TEXT_FRAME_V4, 0xFFFFFFFFu, p.page, 0));
  b->SetPageDocument(p.page);
  b->Create("balloon", 1, 0);
  b->SetPaletteIndent(indent);
  TextOf(b)->SetTextString(text);
  TextOf(b)->SetOffset(UCPoint(120, 80));
  p.Layers().SimpleInsert(b, -1);
  return b;
}

QVTextLayer *Text(LayerPage &p, const char *text, int indent = 0) {
  auto *t = static_cast<QVTextLayer *>(QVLayer::CreateLayer(QVKIND_TEXT, 0xFFFFFFFFu, p.page, 0));
  t->SetName("text");
  t->SetPaletteIndent(indent);
  t->SetTextString(text);
  t->SetOffset(UCPoint(240, 160));
  p.Layers().SimpleInsert(t, -1);
  return t;
}

}  // namespace

TEST_F(FrameCommands, TextSplitAndJoinStatesFollowTheWordsTheLockAndTheNeighbour) {
  Run([&] {
    struct Case {
      const char *what;
      std::function<void(LayerPage &)> build;  // the last layer built is current
      int32_t split, join;
    } cases[] = {
        {"balloon with words", [](LayerPage &p) { Balloon(p, "two words"); }, APPCMD_ENABLED, APPCMD_DISABLED},
        {"empty balloon alone", [](LayerPage &p) { Balloon(p, ""); }, APPCMD_DISABLED, APPCMD_DISABLED},
        {"locked balloon", [](LayerPage &p) { Balloon(p, "words")->Lock(1); }, APPCMD_DISABLED, APPCMD_DISABLED},
        {"hidden balloon", [](LayerPage &p) { Balloon(p, "words")->SetVisibility(0); }, APPCMD_DISABLED,
         APPCMD_DISABLED},
        {"text above an empty balloon",
         [](LayerPage &p) {
           Balloon(p, "");
           Text(p, "words");
         },
         APPCMD_DISABLED, APPCMD_ENABLED},
        {"empty balloon below a text",
         [](LayerPage &p) {
           Balloon(p, "");
           Text(p, "words");
           p.Layers().SetCurrentIndex(0, 1, 1);
         },
         APPCMD_DISABLED, APPCMD_ENABLED},
        {"text at another indent",
         [](LayerPage &p) {
           Balloon(p, "");
           Text(p, "words", 1);
         },
         APPCMD_DISABLED, APPCMD_DISABLED},
        {"hidden text above the balloon",
         [](LayerPage &p) {
           Balloon(p, "");
           Text(p, "words")->SetVisibility(0);
           p.Layers().SetCurrentIndex(0, 1, 1);
         },
         APPCMD_DISABLED, APPCMD_DISABLED},
        {"text without words", [](LayerPage &p) { Balloon(p, ""); Text(p, ""); }, APPCMD_DISABLED, APPCMD_DISABLED},
        {"balloon with words below a text",
         [](LayerPage &p) {
           Balloon(p, "words");
           Text(p, "words");
         },
         APPCMD_DISABLED, APPCMD_DISABLED},
    };
    for (const Case &c : cases) {
      LayerPage p;
      Clear(p);
      qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
      c.build(p);
      if (p.Layers().GetCurrentIndex() <= 0) p.Layers().SetCurrentIndex(p.Layers().GetCount() - 1, 1, 1);
      EXPECT_EQ(State(p, SPLIT_TEXT), c.split) << c.what;
      EXPECT_EQ(State(p, JOIN_TEXT), c.join) << c.what;
      if (c.split == APPCMD_DISABLED) {
        const std::string shape = LayerShape(p);
        EXPECT_EQ(Execute(p, SPLIT_TEXT), COMMAND_FAILED) << c.what;
        EXPECT_EQ(LayerShape(p), shape) << c.what;
        EXPECT_EQ(p.History().GetCount(), 0) << c.what;
      }
    }
  });
}

namespace {

// The current layer and the selection, which belong to the palette rather than to the history.
struct PaletteState {
  QVLayer *current;
  std::vector<QVLayer *> selected;
  explicit PaletteState(LayerPage &p) : current(p.Layers().GetCurrentLayer()) {
    for (int i = 0; i < p.Layers().GetCount(); ++i)
      if (p.Layers().GetLayer(i)->IsSelected()) selected.push_back(p.Layers().GetLayer(i));
  }
  void Apply(LayerPage &p) const {
    if (p.Layers().IsContainLayer(current)) p.Layers().SetCurrentLayer(current, 1, 1);
    for (int i = 0; i < p.Layers().GetCount(); ++i) {
      QVLayer *l = p.Layers().GetLayer(i);
      l->Select(std::find(selected.begin(), selected.end(), l) != selected.end());
    }
  }
};

// The saved page with its layer files, the files' numbers masked: a layer back from the history is
// written under a new number.
std::string SavedPage(LayerPage &p) {
  const UCTestFolder tmp;
  const std::string bytes = PageBytes(p.page, tmp.Native("textframe_page"));
  const QVBytes masked = MaskedFileNumbers(QVBytes(bytes.begin(), bytes.end()));
  return std::string(masked.begin(), masked.end());
}

// Runs the command; undone, the saved page (layer files with the texts included) comes back, and
// redone, the page as the run left it.
void RunUndoneAndRedone(LayerPage &p, int32_t id) {
  const PaletteState atStart(p);
  const std::string before = SavedPage(p);
  ASSERT_EQ(Execute(p, id), COMMAND_DONE);
  const PaletteState atEnd(p);
  const std::string after = SavedPage(p);
  ASSERT_TRUE(before != after) << "the run changed nothing";
  p.History().Undo(nullptr, 0);
  atStart.Apply(p);
  EXPECT_TRUE(SavedPage(p) == before) << "undone: " << LayerShape(p);
  p.History().Redo(nullptr, 0);
  atEnd.Apply(p);
  EXPECT_TRUE(SavedPage(p) == after) << "redone: " << LayerShape(p);
}

}  // namespace

TEST_F(FrameCommands, ABalloonSplitsIntoItsTextAndAnEmptyBalloon) {
  Run([&] {
    for (int undone : {0, 1}) {
      LayerPage p;
      Clear(p);
      qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
      Balloon(p, "hello balloon text");
      p.Layers().SetCurrentIndex(1, 1, 1);
      if (undone) {
        RunUndoneAndRedone(p, SPLIT_TEXT);
        EXPECT_EQ(LayerShape(p), "ink:5/0 Balloon:800001/0 balloon:401/0 ");
        continue;
      }
      ASSERT_EQ(Execute(p, SPLIT_TEXT), COMMAND_DONE);
      ASSERT_EQ(p.History().GetCount(), 1);
      EXPECT_EQ(p.History().GetItem(0)->GetName(), UCString("Separate Text from Balloon"));
      ASSERT_EQ(LayerShape(p), "ink:5/0 Balloon:800001/0 balloon:401/0 ");
      auto *text = dynamic_cast<QVTextLayer *>(p.Layers().GetLayer(2));
      auto *emptied = dynamic_cast<QVTextFrameV4Layer *>(p.Layers().GetLayer(1));
      ASSERT_TRUE(text && emptied);
      EXPECT_EQ(p.Layers().GetCurrentLayer(), text);
      EXPECT_EQ(text->GetWordCount(), 18);
      EXPECT_EQ(text->GetOffset(), UCPoint(120, 80));
      EXPECT_EQ(TextOf(emptied)->GetWordCount(), 0);
      EXPECT_TRUE(TextOf(emptied)->GetTextBitmap().IsValid());
    }
  });
}

// Inside a folder, below a layer outside it: the two halves stay together in the folder and join again.
TEST_F(FrameCommands, ABalloonInAFolderSplitsInPlaceAndJoinsBack) {
  Run([&] {
    LayerPage p;
    Clear(p);
    qvAddLayer(*p.page, QVKIND_FOLDER, 8, "folder")->SetLayerCategory(QVCATEGORY_ORDINARY);
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink", 1);
    QVTextFrameV4Layer *balloon = Balloon(p, "words in a folder", 1);
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "top");
    p.Layers().SetCurrentLayer(balloon, 1, 1);
    RunUndoneAndRedone(p, SPLIT_TEXT);
    EXPECT_EQ(LayerShape(p), "folder:10001/0 ink:5/1 Balloon:800001/1 balloon:401/1 top:5/0 ");
    EXPECT_EQ(State(p, JOIN_TEXT), APPCMD_ENABLED);
    RunUndoneAndRedone(p, JOIN_TEXT);
    EXPECT_EQ(LayerShape(p), "folder:10001/0 ink:5/1 Balloon:800001/1 top:5/0 ");
    EXPECT_EQ(TextOf(p.Layers().GetLayer(2))->GetWordCount(), 17);
  });
}

TEST_F(FrameCommands, AnEmptyBalloonAndTheTextAboveJoinFromEitherLayer) {
  Run([&] {
    for (int fromText : {1, 0})
      for (int undone : {0, 1}) {
        LayerPage p;
        Clear(p);
        qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
        QVTextFrameV4Layer *empty = Balloon(p, "");
        QVTextLayer *text = Text(p, "joined again here");
        p.Layers().SetCurrentLayer(fromText ? static_cast<QVLayer *>(text) : empty, 1, 1);
        if (undone) {
          RunUndoneAndRedone(p, JOIN_TEXT);
          EXPECT_EQ(LayerShape(p), "ink:5/0 balloon:800001/0 ") << fromText;
          continue;
        }
        ASSERT_EQ(Execute(p, JOIN_TEXT), COMMAND_DONE);
        ASSERT_EQ(LayerShape(p), "ink:5/0 balloon:800001/0 ") << fromText;
        auto *joined = dynamic_cast<QVTextFrameV4Layer *>(p.Layers().GetLayer(1));
        ASSERT_NE(joined, nullptr);
        EXPECT_EQ(p.Layers().GetCurrentLayer(), joined);
        EXPECT_EQ(TextOf(joined)->GetString(), UCString("joined again here"));
        EXPECT_EQ(TextOf(joined)->GetWordCount(), 17);
        EXPECT_EQ(TextOf(joined)->GetOffset(), UCPoint(240, 160)) << "the text layer's place";
        ASSERT_EQ(p.History().GetCount(), 1);
        EXPECT_EQ(p.History().GetItem(0)->GetName(), UCString("Join Text and Balloon"));
      }
  });
}

}  // namespace layerframecommands_test
