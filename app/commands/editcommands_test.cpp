/*
 * Runs the edit, paint, tone, line-filter and vanishing-point commands by their ids against a real
 * page in a hosted application, and checks states, results, pixels, history and message boxes.
 * EditCommandsTest::Run starts the application and hands the test body a fresh EditPage, through
 * which it adds layers, selects and calls State or Execute. State answers 1 for offered and 2 for
 * disabled; Execute answers 1 for done, 2 for cancelled and 3 for failed. The clipboard and the
 * window driver's scripts are shared by all tests, so EditPage resets the one and SetUp the other.
 * Undo and redo are checked by comparing page bytes.
 */
#include "app/commands/editcommands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/commands/clipboard.h"
#include "app/commands/commandfactory.h"
#include "app/commands/editerase.h"
#include "app/commands/editpaintcommands.h"
#include "app/commands/editpaintdata.h"
#include "app/commands/filtercommands.h"
#include "app/commands/commandtable.h"
#include "app/commands/testsupport/pagebytes.h"
#include "app/commands/testsupport/recordbytes.h"
#include "app/dialogs/testsupport/toneregistanswer.h"
#include "app/history/domanager.h"
#include "app/canvas/vanishcontrol.h"
#include "app/palettes/palettes.h"
#include "app/shell/testsupport/apphost.h"
#include "app/tools/textsetting.h"
#include "app/view/pageeditview.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedlgdata.h"
#include "app/windows/pagedochandler.h"
#include "common/base/ucexception.h"
#include "common/image/ucvoffscreenlock.h"
#include "core/documents/qvpagedocument.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/plugins/qvfilter.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrasterv3layer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/tones/qvtone.h"
#include "core/tones/qvtonelayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/text/qvtextlayer.h"
#include "core/vector/qvvec4database.h"
#include "core/vector/qvvec4search.h"
#include "app/history/doitem.h"
#include "common/file/testsupport/uctestfolder.h"
#include "platform/win/dialog/windialog.h"

namespace {

// A raster layer whose copy fails, as a full disk or a damaged block would make it.
class FailingCopyLayer : public QVRasterV3Layer {
 public:
  // Error 5 and not 8, because the commands show any other error in an alert and answer 3, while 8
  // would leave Execute as an exception.
  QVLayer *CopyLayer(int, QVPageDocument *, uint32_t, int) override { ucThrowError(5); }
};

// A page of width by height pixels at 600 dpi and 8 bits, opened in a real page window and emptied
// of the layers it came with. The default is 64 x 48, so a fully painted layer holds 3072 pixels,
// the number many tests count from.
struct EditPage {
  explicit EditPage(ShellHome &home, int width = 64, int height = 48) : home(home) {
    NEWPAGEINFO info;
    info.pageInfo.SetBaseResolution(600);
    info.pageInfo.SetUnit(0);
    info.pageInfo.SetPageSize(UCLength(width, 0, 600), UCLength(height, 0, 600));
    info.pageInfo.ModifyPageMode(QVPAGEMODE_BITS_MASK, QVPAGEMODE_BITS_8);
    window = new CPageWindowObject;
    EXPECT_EQ(window->New(&info), 1);
    page = window->GetPageDocument();
    handler = window->GetPageDocHandler();
    area = handler->GetSelectArea();
    view = window->GetPageView();
    while (page->GetLayerCount() > 0) page->DeleteLayer(page->GetLayer(0), 1);
    // The selection needs its mask image before Selection can draw into it.
    if (!area->GetOffscreen(0)) area->CreateMaskLayers(1);
    context.pageWindow = window;
    context.docWindow = window;
    // The clipboard is a singleton that outlives the page, so layers left by an earlier case would
    // otherwise be pasted here.
    CClipboard::GetInstance()->Reset(page);
  }
  ~EditPage() { delete window; }

  // Puts the new layer on top: the first one added gets index 0, and a folder has to be added
  // after the layers that are to lie in it. Width and height of 0 give a layer that covers the
  // page.
  QVLayer *Add(uint32_t kind, int bits = 8, int indent = 0, const char *name = "layer") {
    QVLayer *l = page->CreateNewLayer(0, 0, bits, 600, name, kind, 0);
    l->SetPaletteIndent(indent);
    page->InsertLayer(l, -1, 0);
    return l;
  }
  QVLayer *AddFailing() {
    // Built by hand because CreateNewLayer picks the class by kind and would not make this one.
    // The size is fixed to 64 x 48, so it suits only the default page.
    auto *l = new FailingCopyLayer;
    l->SetPageDocument(page);
    l->Create(64, 48, 8, 600, "bad");
    page->InsertLayer(l, -1, 0);
    return l;
  }
  // Black ink; Inked counts the pixels that still read as it.
  static void Paint(QVLayer *l, const UCRect &r, uint32_t colour = 0xFF000000u) {
    UCVOffscreen *img = l->GetOffscreenImage();
    UCVOffscreenAutoLock lock(img, 1);
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        img->MoveCursor(x, y);
        img->Set32BitColor(colour);
      }
    img->MoveCursor(r.left, r.top);
    // Read back from the image, since a layer of few bits does not keep the 32-bit colour as
    // given. Inked compares with this stored form. The rectangle must not be empty, or the pixel
    // read was never painted.
    ink = img->GetColor();
  }
  static int Inked(QVLayer *l) {
    UCVOffscreen *img = l->GetOffscreenImage();
    UCVOffscreenAutoLock lock(img, 0);
    int n = 0;
    for (int y = 0; y < img->GetHeight(); ++y)
      for (int x = 0; x < img->GetWidth(); ++x) {
        // Blocks that were never written or were dropped by an erase do not exist; they count as
        // not inked and are not read.
        if (!img->GetBlockExist(x, y)) continue;
        img->MoveCursor(x, y);
        n += img->GetColor() == ink;
      }
    return n;
  }
  // Shared by all pages and layers: the last Paint decides what Inked counts. Layers of different
  // depths must be painted and counted one after the other.
  static inline uint32_t ink = 0;
  void SelectOnly(std::initializer_list<QVLayer *> layers) {
    // The marks of all layers are cleared first. The first layer listed also becomes the current
    // one, and an empty list leaves the current layer as it was.
    for (int i = 0; i < page->GetLayerCount(); ++i) page->GetLayer(i)->Select(0);
    for (QVLayer *l : layers) l->Select(1);
    if (layers.size()) page->GetLayerArray()->SetCurrentLayer(*layers.begin(), 1, 1);
  }
  // state 0 none, 1 whole page, 2 the rectangle.
  void Selection(int state, const UCRect &r = UCRect(8, 8, 24, 24)) {
    // The default rectangle, 8 to 24 each way, covers 16 x 16 = 256 pixels, as right and bottom
    // are exclusive.
    if (state == 0)
      area->Clear(1, 0, 0);
    else if (state == 1)
      area->SelectAll(view);
    else
      area->SelectRect(view, r, 0, 0, 0);
  }
  int State(int id) {
    // A new command object for each call, so nothing a command keeps in itself can carry over from
    // State to Execute or from one run to the next.
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    return c->GetState(&context);
  }
  int Execute(int id) {
    std::unique_ptr<CCommandBase> c(CreateCommand(id));
    return c->Execute(&context);
  }
  // Layer selection marks and the current layer are left out: redo of an added layer does not select
  // it or make it current again.
  std::string Bytes(const char *tag) {
    // Before saving, the bottom layer is made current and all marks are taken off, so pages that
    // differ only in these give equal bytes. Both are put back afterwards, so a test can call this
    // between two commands without changing what they work on.
    QVLayer *current = page->GetCurrentLayer();
    if (page->GetLayerCount()) page->GetLayerArray()->SetCurrentLayer(page->GetLayer(0), 1, 1);
    std::vector<int> marks;
    for (int i = 0; i < page->GetLayerCount(); ++i) {
      marks.push_back(page->GetLayer(i)->IsSelected());
      page->GetLayer(i)->Select(0);
    }
    // The tag goes into the file name, which keeps the snapshots of one test apart.
    std::string bytes = PageBytes(page, home.Tmp() + "/bytes-" + tag);
    for (int i = 0; i < page->GetLayerCount(); ++i) page->GetLayer(i)->Select(marks[static_cast<size_t>(i)]);
    if (current) page->GetLayerArray()->SetCurrentLayer(current, 1, 1);
    return bytes;
  }
  int HistoryCount() {
    return handler->GetDoManager()->GetCount();
  }
  // The name the history palette shows for its newest row.
  std::string LastStepName() {
    CDoManager *m = handler->GetDoManager();
    // With an empty history the index is -1; no item comes back and the answer is "(none)", which
    // the tests expect where no step was recorded.
    CDoItem *item = m->GetItem(m->GetCount() - 1);
    return item ? item->GetName().GetStr() : std::string("(none)");
  }

  ShellHome &home;
  // The only owned pointer here. Page, handler, area and view are all reached through the window
  // and must not be used after it is deleted.
  CPageWindowObject *window;
  QVPageDocument *page;
  CPageDocHandler *handler;
  CSelectArea *area;
  CPageEditView *view;
  // Zeroed at the start, so a command sees no table and no record until a test sets them.
  COMMAND_CONTEXT context{};
};

class EditCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The driver keeps its boxes and scripts between tests; a leftover script would answer the
    // next test's dialog, and a leftover box would spoil its count.
    winDriverClearMessageBoxes();
    winDriverClearDialogScripts();
  }
  // The page is built and destroyed inside the application's body, since its window needs the
  // running application. An ASSERT that fails in the test body leaves only that body, not the
  // test.
  void Run(std::function<void(EditPage &)> body, int width = 64, int height = 48) {
    HostApp app;
    bool ran = false;
    app.body = [&](HostApp &) {
      ran = true;
      EditPage p(home, width, height);
      body(p);
    };
    RunApplication(app);
    // Without this an application that never reached its body would let the test pass with nothing
    // checked.
    ASSERT_TRUE(ran);
  }
  ShellHome home;
};

// The rows follow the two state rules of the commands. A locked raster with a rectangle gives cut
// 2 and copy 1, because only the erase test looks at locks. The same raster unlocked and without a
// selection gives clear 1 but clear-out 2, since clear then means the whole layer and clear-out
// has nothing to lie outside of.
TEST_F(EditCommandsTest, StatesFollowSelectionKindsLocksAndVisibility) {
  enum { Cut = 40102, Copy = 40103, SysCopy = 40127, Clear = 40106, ClearOut = 40125 };
  struct Case {
    const char *what;
    uint32_t kind;
    int lock, hidden, selection;
    int cut, copy, sysCopy, clear, clearOut;
  } cases[] = {
      {"raster, no selection", QVKIND_RASTER_V3, 0, 0, 0, 2, 2, 2, 1, 2},
      {"raster, whole page", QVKIND_RASTER_V3, 0, 0, 1, 1, 1, 1, 1, 1},
      {"raster, rectangle", QVKIND_RASTER_V3, 0, 0, 2, 1, 1, 1, 1, 1},
      {"locked raster", QVKIND_RASTER_V3, 1, 0, 2, 2, 1, 1, 2, 2},
      {"hidden raster", QVKIND_RASTER_V3, 0, 1, 2, 2, 2, 2, 2, 2},
      {"guide", QVKIND_GUIDE, 0, 0, 2, 2, 1, 2, 2, 2},
      // Rulers, texts and groups are copied whole without a selection and never erased.
      {"ruler, no selection", QVKIND_RULER, 0, 0, 0, 2, 1, 2, 2, 2},
      {"ruler, rectangle", QVKIND_RULER, 0, 0, 2, 2, 1, 2, 2, 2},
      {"text, no selection", QVKIND_TEXT, 0, 0, 0, 2, 1, 1, 2, 2},
      {"group, rectangle", QVKIND_GROUP, 0, 0, 2, 2, 1, 1, 2, 2},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Run([&](EditPage &p) {
      p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
      QVLayer *l = p.Add(c.kind);
      // A kind the page could not create would otherwise run the row against some other layer.
      ASSERT_EQ(l->GetLayerType(), c.kind);
      if (c.lock) l->Lock(1);
      if (c.hidden) l->SetVisibility(0);
      p.SelectOnly({l});
      p.Selection(c.selection);
      EXPECT_EQ(p.State(Cut), c.cut);
      EXPECT_EQ(p.State(Copy), c.copy);
      EXPECT_EQ(p.State(SysCopy), c.sysCopy);
      EXPECT_EQ(p.State(Clear), c.clear);
      EXPECT_EQ(p.State(ClearOut), c.clearOut);
    });
  }
  Run([](EditPage &p) {
    // Without a page window each state must be disabled, and running the command anyway must
    // answer 3 without touching anything.
    p.context.pageWindow = nullptr;
    for (int id : {40102, 40103, 40127, 40106, 40125, 40104}) EXPECT_EQ(p.State(id), 2) << id;
    EXPECT_EQ(p.Execute(40102), 3);
  });
}

TEST_F(EditCommandsTest, RulersAndTextsCopyWholeAndPasteAsOneUndoStep) {
  Run([](EditPage &p) {
    // Copy never takes index 0, so a paper layer lies at the bottom here and in most tests below,
    // and the layer under test lies above it.
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *ruler = p.Add(QVKIND_RULER, 8, 0, "ruler");
    QVLayer *text = p.Add(QVKIND_TEXT, 8, 0, "text");
    QVLayer *raster = p.Add(QVKIND_RASTER_V3, 8, 0, "raster");
    CClipboard *clip = CClipboard::GetInstance();
    for (QVLayer *source : {ruler, text}) {
      SCOPED_TRACE(source->GetName().GetStr());
      p.SelectOnly({source});
      // No selected area: a ruler or a text on its own is copied whole, so the copy must still
      // succeed.
      p.Selection(0);
      ASSERT_EQ(p.Execute(40103), 1);
      ASSERT_EQ(clip->GetLayerCount(), 1);
      EXPECT_EQ(clip->GetLayer(0)->GetLayerType(), source->GetLayerType());
      // The raster layer becomes current before the paste, because where a pasted ruler ends up
      // depends on the layer it is pasted on.
      p.SelectOnly({raster});
      const int count = p.page->GetLayerCount();
      ASSERT_EQ(p.Execute(40104), 1);
      ASSERT_EQ(p.page->GetLayerCount(), count + 1);
      // One step each: the undone paste before it leaves the history when this one comes.
      EXPECT_EQ(p.HistoryCount(), 1);
      EXPECT_EQ(p.LastStepName(), "Paste");
      QVLayer *pasted = p.page->GetCurrentLayer();
      EXPECT_EQ(pasted->GetLayerType(), source->GetLayerType());
      // A ruler pasted on a raster layer goes into it, shown as a layer of its own there.
      if (source == ruler) {
        EXPECT_EQ(pasted->GetLayerCategory(), raster->GetLayerCategory());
        EXPECT_EQ(pasted->IsRulerInLayer(), 1);
        EXPECT_EQ(p.page->GetLayerArray()->GetUpperIndentLayer(pasted), raster);
        EXPECT_EQ(raster->GetLayerizeRuler(), 1);
      }
      // The undo must take back both effects of the paste: the added layer and the raster layer's
      // switch to showing its rulers as layers.
      p.handler->GetDoManager()->Undo(nullptr, 1);
      EXPECT_EQ(p.page->GetLayerCount(), count);
      EXPECT_EQ(raster->GetLayerizeRuler(), 0) << "the undo kept the raster layer's rulers as layers";
    }
    // Beside a layer that keeps no rulers, a ruler becomes a ruler layer of its own.
    p.SelectOnly({ruler});
    ASSERT_EQ(p.Execute(40103), 1);
    // Now a text layer is current, so the paste cannot go into it.
    p.SelectOnly({text});
    ASSERT_EQ(p.Execute(40104), 1);
    QVLayer *own = p.page->GetCurrentLayer();
    EXPECT_EQ(own->GetLayerType(), static_cast<uint32_t>(QVKIND_RULER));
    EXPECT_EQ(own->GetLayerCategory(), static_cast<uint32_t>(QVCATEGORY_RULER));
    EXPECT_EQ(own->IsRulerInLayer(), 0);
  });
}

TEST_F(EditCommandsTest, CopyLeavesTheBottomLayerAndStartsTreesAtIndentZero) {
  Run([](EditPage &p) {
    // From the bottom up the order is bottom, deep, inner, folder. Copy walks from the top down,
    // so on the clipboard the folder comes first and inner second.
    QVLayer *bottom = p.Add(QVKIND_RASTER_V3, 8, 0, "bottom");
    QVLayer *deep = p.Add(QVKIND_RASTER_V3, 8, 1, "deep");
    QVLayer *inner = p.Add(QVKIND_RASTER_V3, 8, 1, "inner");
    QVLayer *folder = p.Add(QVKIND_FOLDER, 8, 0, "folder");
    EditPage::Paint(bottom, UCRect(0, 0, 64, 48));
    EditPage::Paint(inner, UCRect(0, 0, 64, 48));
    p.SelectOnly({bottom, folder, inner, deep});
    // Leaves three layers marked, of which two are copied: folder and inner. The bottom layer is
    // marked as well but has index 0, which copy skips.
    deep->Select(0);
    p.Selection(2);
    EXPECT_EQ(p.Execute(40103), 1);
    CClipboard *clip = CClipboard::GetInstance();
    ASSERT_EQ(clip->GetLayerCount(), 2);
    EXPECT_EQ(clip->GetLayer(1)->GetName(), UCString("inner Copy"));
    // The folder is the top of the copied tree at indent 0, so inner keeps 1 - 0 = 1.
    EXPECT_EQ(clip->GetLayer(1)->GetPaletteIndent(), 1);
    EXPECT_EQ(clip->GetLayer(0)->GetPaletteIndent(), 0);
    // Cropped to the 16 x 16 selection.
    EXPECT_EQ(EditPage::Inked(clip->GetLayer(1)), 16 * 16);

    // A layer whose folder is not copied starts its own tree.
    p.SelectOnly({deep});
    EXPECT_EQ(p.Execute(40103), 1);
    ASSERT_EQ(clip->GetLayerCount(), 1);
    // Deep has indent 1 on the page, but its folder is not selected, so deep is the top of its own
    // tree and gets 1 - 1 = 0.
    EXPECT_EQ(clip->GetLayer(0)->GetPaletteIndent(), 0);
    EXPECT_EQ(clip->bounds, UCRect(8, 8, 24, 24));
    // The copies were cropped, not the source: the layer on the page still has all its 3072
    // pixels.
    EXPECT_EQ(EditPage::Inked(inner), 64 * 48);

    // Cut considers index 0.
    p.SelectOnly({bottom});
    EXPECT_EQ(p.Execute(40102), 1);
    EXPECT_EQ(p.LastStepName(), "Cut");
    ASSERT_EQ(clip->GetLayerCount(), 1);
    // The erased rectangle takes 256 of 3072 pixels and leaves 2816.
    EXPECT_EQ(EditPage::Inked(bottom), 64 * 48 - 16 * 16);
  });
}

TEST_F(EditCommandsTest, ClearAndClearOutBySelectionState) {
  struct Case {
    int id, selection, result, left, history;
    const char *step;
  } cases[] = {
      {40106, 0, 1, 0, 1, "Clear"},                  // no selection: the whole layer
      {40106, 1, 1, 0, 1, "Clear"},                  // whole page: the whole layer
      {40106, 2, 1, 64 * 48 - 16 * 16, 1, "Clear"},  // the rectangle
      {40125, 2, 1, 16 * 16, 1, "Clear Outside Selection"},  // all but the rectangle
      {40125, 1, 1, 64 * 48, 0, "(none)"},           // whole page: nothing to clear out, no history
  };
  // The whole layer has 3072 pixels and the rectangle 256, so clear leaves 2816 and clear-out 256.
  // The last row answers done although nothing changed: only the missing history step tells that
  // the erase found nothing to do.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.id << " selection " << c.selection);
    Run([&](EditPage &p) {
      p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
      QVLayer *l = p.Add(QVKIND_RASTER_V3);
      EditPage::Paint(l, UCRect(0, 0, 64, 48));
      p.SelectOnly({l});
      p.Selection(c.selection);
      EXPECT_EQ(p.Execute(c.id), c.result);
      EXPECT_EQ(EditPage::Inked(l), c.left);
      EXPECT_EQ(p.HistoryCount(), c.history);
      EXPECT_EQ(p.LastStepName(), c.step);
    });
  }
}

TEST_F(EditCommandsTest, ACutThatChangesNothingAnswersThree) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    // Never painted, so the erase finds nothing inside the rectangle and the cut's group stays
    // empty. Such a cut answers 3 and leaves no step, although a layer and an area were selected.
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.SelectOnly({l});
    p.Selection(2);
    EXPECT_EQ(p.Execute(40102), 3);
    EXPECT_EQ(p.HistoryCount(), 0);
  });
}

TEST_F(EditCommandsTest, EveryPageChangeUndoesAndRedoesToTheSameBytes) {
  const std::vector<std::pair<const char *, std::function<int(EditPage &)>>> steps = {
      {"cut", [](EditPage &p) { return p.Execute(40102); }},
      {"clear", [](EditPage &p) { return p.Execute(40106); }},
      {"clear-out", [](EditPage &p) { return p.Execute(40125); }},
      {"paste", [](EditPage &p) {
         // The copy only fills the clipboard, so any difference in the page bytes comes from the
         // paste alone.
         EXPECT_EQ(p.Execute(40103), 1);
         return p.Execute(40104);
       }},
  };
  for (const auto &[name, step] : steps) {
    SCOPED_TRACE(name);
    Run([&](EditPage &p) {
      p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
      QVLayer *l = p.Add(QVKIND_RASTER_V3);
      EditPage::Paint(l, UCRect(4, 4, 40, 30), 0xFF000000u);
      p.SelectOnly({l});
      p.Selection(2);
      // Paint writes straight into the image and goes round the history, so the layer is handed to
      // BackupLayer before the command runs. The undone page must match the painted one, not an
      // empty one.
      p.handler->BackupLayer(l, 1);
      const std::string before = p.Bytes("before");
      ASSERT_EQ(step(p), 1);
      const std::string after = p.Bytes("after");
      // Guards the comparisons below: a step that changed nothing would pass undo and redo without
      // proving anything.
      EXPECT_NE(before, after);
      p.handler->GetDoManager()->Undo(nullptr, 1);
      // Compared inside EXPECT_TRUE, because EXPECT_EQ would print both whole page files into the
      // log on a failure.
      EXPECT_TRUE(p.Bytes("undone") == before);
      p.handler->GetDoManager()->Redo(nullptr, 1);
      EXPECT_TRUE(p.Bytes("redone") == after);
    });
  }
}

TEST_F(EditCommandsTest, PasteRecentresLayersOutsideThePageAndRefusesDepthsByMode) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 8);
    EditPage::Paint(l, UCRect(0, 0, 8, 8));
    p.SelectOnly({l});
    p.Selection(2, UCRect(0, 0, 8, 8));
    ASSERT_EQ(p.Execute(40103), 1);
    // An 8-bit layer: plain paste only.
    EXPECT_EQ(p.State(40104), 1);
    // Depth 8 is neither 2 nor at least 16, so both special pastes refuse the layer while the
    // plain one does not ask about depth.
    EXPECT_EQ(p.State(40105), 2);
    EXPECT_EQ(p.State(40126), 2);
    // Far outside the page, its centre comes to the page's centre.
    CClipboard::GetInstance()->GetLayer(0)->OffsetOffset(UCPoint(100000, 100000));
    const int count = p.page->GetLayerCount();
    ASSERT_EQ(p.Execute(40104), 1);
    ASSERT_EQ(p.page->GetLayerCount(), count + 1);
    QVLayer *pasted = p.page->GetCurrentLayer();
    RECT e{};
    pasted->GetExtentRect(e);
    const UCRect r(e.left, e.top, e.right, e.bottom);
    // The page is 64 x 48, so its centre is (32, 24).
    EXPECT_EQ((r.left + r.right) / 2, 32);
    EXPECT_EQ((r.top + r.bottom) / 2, 24);
  });
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 32);
    EditPage::Paint(l, UCRect(0, 0, 8, 8));
    p.SelectOnly({l});
    p.Selection(2);
    ASSERT_EQ(p.Execute(40103), 1);
    // With 32 bits the same kind of layer passes the depth test, so all three pastes are offered.
    for (int id : {40104, 40105, 40126}) EXPECT_EQ(p.State(id), 1) << id;
  });
}

TEST_F(EditCommandsTest, HigherResolutionQuestionCancelGivesTwo) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    // The layer has 1200 dpi against the page's 600, which makes the paste ask before it goes on.
    // It is never inserted into the page but goes straight to the clipboard.
    QVLayer *l = p.page->CreateNewLayer(0, 0, 8, 1200, "fine", QVKIND_RASTER_V3, 0);
    EditPage::Paint(l, UCRect(0, 0, 8, 8));
    CClipboard::GetInstance()->AddLayer(l);
    winDriverAnswerMessageBox("", IDCANCEL);
    const int count = p.page->GetLayerCount();
    EXPECT_EQ(p.Execute(40104), 2);
    // Cancel must come before any layer is inserted: the count is unchanged and exactly one
    // question was shown.
    EXPECT_EQ(p.page->GetLayerCount(), count);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  });
}

TEST_F(EditCommandsTest, AFailedCopyKeepsTheClipboardAndAFailedCutLeavesThePage) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *good = p.Add(QVKIND_RASTER_V3, 8, 0, "good");
    EditPage::Paint(good, UCRect(0, 0, 64, 48));
    p.SelectOnly({good});
    p.Selection(2);
    ASSERT_EQ(p.Execute(40103), 1);
    // The pointer itself is kept, so the checks below prove that the clipboard still holds the
    // same layer and not a new copy with equal content.
    QVLayer *held = CClipboard::GetInstance()->GetLayer(0);

    // Added last and so on top, which makes it the first layer that the copy meets on its way
    // down.
    QVLayer *bad = p.AddFailing();
    EditPage::Paint(bad, UCRect(0, 0, 64, 48));
    p.SelectOnly({good, bad});
    winDriverClearMessageBoxes();
    EXPECT_EQ(p.Execute(40103), 3);
    EXPECT_EQ(CClipboard::GetInstance()->GetLayer(0), held);
    // One alert for the one failure; the cleared list above keeps boxes from the setup out of the
    // count.
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);

    // The good layer is erased before the bad one fails to copy only in a cut that runs to the end.
    EXPECT_EQ(p.Execute(40102), 3);
    // Cut makes all its copies before it erases anything, so a failing copy leaves both layers
    // with their full 3072 pixels.
    EXPECT_EQ(EditPage::Inked(good), 64 * 48);
    EXPECT_EQ(EditPage::Inked(bad), 64 * 48);
    EXPECT_EQ(p.HistoryCount(), 0);
    EXPECT_EQ(CClipboard::GetInstance()->GetLayer(0), held);
  });
}

TEST(EditPaint, PaintValuesByMode) {
  struct Case {
    int32_t mode, mono, gray, transparent, drawing;
    uint32_t value;
  } cases[] = {
      {1, 0, 0, 0, 0, 0x00FFFFFFu},   {1, 0, 50, 0, 0, 0x7FFFFFFFu}, {1, 0, 100, 0, 0, 0xFFFFFFFFu},
      {0, 0, 0, 0, 0, 0xFF000000u},   {0, 1, 0, 0, 0, 0xFFFFFFFFu},  {0, 2, 0, 0, 0, 0u},
      {2, 0, 0, 0, 0, 0x80112233u},   {2, 0, 0, 1, 0, 0u},           {1, 0, 50, 0, 1, 0x12345678u},
  };
  // In mode 1 the percentage becomes the alpha of white: 50 gives 127, or 0x7F, as 127.5 is cut
  // off, and 100 gives 0xFF. Mode 0 picks opaque black, opaque white or 0, and mode 2 takes the
  // colour itself or 0 when it is transparent. The drawing-colour flag overrides the mode and
  // returns the second argument unchanged.
  for (const Case &c : cases) {
    CCommandEditSelectPaintData d;
    d.colourMode = c.mode;
    d.monoColour = c.mono;
    d.grayPercent = c.gray;
    d.colour = 0x80112233u;
    d.colourTransparent = c.transparent;
    d.useDrawingColour = c.drawing;
    EXPECT_EQ(SelectPaintValue(d, 0x12345678u), c.value) << c.mode << " " << c.gray;
  }
}

TEST_F(EditCommandsTest, PaintKindsAndUndo) {
  // Only raster, tone, mask, reverse and selection layers take paint: rulers, texts and folders do not,
  // and running the command on them anyway changes nothing.
  struct Case {
    uint32_t kind;
    int state;
  } cases[] = {{QVKIND_BITMAP, 2}, {QVKIND_RASTER_V3, 1}, {QVKIND_TONE, 1},  {QVKIND_GUIDE, 2},
               {QVKIND_RULER, 2},  {QVKIND_TEXT, 2},      {QVKIND_FOLDER, 2}};
  for (const Case &c : cases) {
    Run([&](EditPage &p) {
      p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
      // Bitmap layers are made with 1 bit, the other kinds with 8.
      QVLayer *l = p.Add(c.kind, c.kind == QVKIND_BITMAP ? 1 : 8);
      ASSERT_EQ(l->GetLayerType(), c.kind);
      p.SelectOnly({l});
      p.Selection(2);
      EXPECT_EQ(p.State(40107), c.state) << std::hex << c.kind;
      EXPECT_EQ(p.State(40108), c.state) << std::hex << c.kind;
      if (c.state == 2) {
        // Run although the state is disabled: Execute has to refuse by itself, since a caller need
        // not ask for the state first.
        EXPECT_EQ(p.Execute(40108), 3) << std::hex << c.kind;
        EXPECT_EQ(p.Execute(40107), 3) << std::hex << c.kind;
        EXPECT_EQ(p.HistoryCount(), 0);
      }
      p.Selection(0);
      // Paint needs a selected area, so even the kinds that take paint are disabled without one.
      EXPECT_EQ(p.State(40107), 2) << c.kind;
    });
  }
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.SelectOnly({l});
    p.Selection(2);
    const std::string before = p.Bytes("before");
    // The state before the paint is saved both ways: as bytes to compare with and through
    // BackupLayer for the undo.
    p.handler->BackupLayer(l, 1);
    ASSERT_EQ(p.Execute(40108), 1);
    const std::string after = p.Bytes("after");
    EXPECT_NE(before, after);
    p.handler->GetDoManager()->Undo(nullptr, 1);
    EXPECT_TRUE(p.Bytes("undone") == before);
    p.handler->GetDoManager()->Redo(nullptr, 1);
    EXPECT_TRUE(p.Bytes("redone") == after);
    // Painting what is already there changes nothing.
    EXPECT_EQ(p.Execute(40108), 3);
  });
}

TEST_F(EditCommandsTest, SelectPaintTakesTheDialogOrAReplayedRecord) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.SelectOnly({l});
    p.Selection(2);
    p.handler->BackupLayer(l, 1);
    // The first run is cancelled in the dialog, so it must answer 2 and leave no history step. The
    // next run then starts from an untouched page.
    winDriverAnswerDialog("#1202", IDCANCEL);
    EXPECT_EQ(p.Execute(40107), 2);
    EXPECT_EQ(p.HistoryCount(), 0);

    const std::string before = p.Bytes("before");
    p.handler->BackupLayer(l, 1);
    // An 8-bit layer is gray: the dialog asks for a percentage.
    winDriverOnDialog("#1202", [](HWND d) {
      // Fills in 100 percent and presses OK from inside the running dialog, as a user would.
      SetDlgItemTextA(d, 2349, "100");
      SendMessageA(d, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(p.Execute(40107), 1);
    EXPECT_EQ(p.HistoryCount(), 1);
    const std::string after = p.Bytes("after");
    p.handler->GetDoManager()->Undo(nullptr, 1);
    EXPECT_TRUE(p.Bytes("undone") == before);
    p.handler->GetDoManager()->Redo(nullptr, 1);
    EXPECT_TRUE(p.Bytes("redone") == after);

    // A replayed record of the layer's mode runs without the dialog; one of another mode asks.
    winDriverClearDialogScripts();
    CCommandTable table;
    // Marks the table as replaying; together with a record in the context this lets the command
    // run without its dialog.
    table.SetFlagsForTest(1, 0, 0);
    CCommandEditSelectPaintData record;
    // Mode 1 is the gray mode and fits the 8-bit layer. The scripts were cleared, so nothing would
    // answer a dialog that opened here by mistake.
    record.colourMode = 1;
    record.grayPercent = 50;
    p.context.table = &table;
    p.context.data = &record;
    // A rectangle that was not painted yet, so the replayed record has pixels to change.
    p.Selection(2, UCRect(30, 30, 40, 40));
    p.handler->BackupLayer(l, 1);
    EXPECT_EQ(p.Execute(40107), 1);
    // Mode 2 does not fit a gray layer, so the record is not used and the dialog asks after all.
    // Its Cancel, and with it the answer 2, proves that it was opened.
    record.colourMode = 2;
    winDriverAnswerDialog("#1202", IDCANCEL);
    EXPECT_EQ(p.Execute(40107), 2);
  });
}

// A horizontal line through pixel row y from x0 to x1 (layer pixels), added on top.
QVVStroke *Line(QVVectorV4Layer *layer, int x0, int x1, int y) {
  QVVec4DataBase *store = layer->GetDataBase();
  PEN_HEAD_STRUCT ph{};
  ph.ratio = 1;
  // Vector positions count 16 to a pixel and the 8 moves to the pixel's middle: x 12 becomes 12 *
  // 16 + 8 = 200.
  const UCPoint a(x0 * 16 + 8, y * 16 + 8), b(x1 * 16 + 8, y * 16 + 8);
  QVVStroke *s = store->AddStroke(QVV_STRAIGHT | QVV_NO_LINESCALE, store->AddPenHead(&ph), 16, 0xFF000000u, nullptr);
  // The second point lies halfway between the ends, which keeps the curve straight. Bounds are
  // worked out once the tail point is set, and the stroke enters the search after that.
  s->AddCurve(a, (a + b) / 2);
  s->SetTailPoint(b);
  s->RecalcRect();
  layer->GetSearch()->AddStrokeDirect(s);
  return s;
}

// The pixel spans of the strokes, left to right.
std::vector<std::pair<int, int>> Spans(QVVectorV4Layer *layer) {
  std::vector<std::pair<int, int>> out;
  for (QVVStroke *s = layer->GetDataBase()->GetStroke().GetHead(); s; s = s->Next())
    out.emplace_back(s->GetBound().left / 16, s->GetBound().right / 16);
  // Cutting a stroke can change the order in the store, so the spans are sorted to make the
  // comparison independent of it.
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(EditCommandsTest, EraseCutsOrDropsStrokesBothWays) {
  struct Case {
    int outside, byMark;
    size_t count;
    bool keepsInside, keepsOutside;
  } cases[] = {
      {0, 0, 3, false, true},  // the inside goes: the crossing line leaves two pieces
      {1, 0, 2, true, false},  // the outside goes: the crossing line keeps its middle
      {0, 1, 2, false, true},  // by mark: the marked line goes whole
      {1, 1, 1, true, false},  // by mark, outside: the unmarked lines go whole
  };
  // The selection is 8 to 24 each way. The inside line runs from 12 to 20, the outside line from
  // 40 to 60 and the crossing line from 2 to 60. Erasing the inside cuts the crossing line into 2
  // to 8 and 24 to 60, which with the outside line makes three strokes. Erasing the outside leaves
  // the inside line and the middle piece from 8 to 24, which makes two.
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "outside " << c.outside << " by mark " << c.byMark);
    Run([&](EditPage &p) {
      p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
      auto *v = dynamic_cast<QVVectorV4Layer *>(p.Add(QVKIND_VECTOR_V4, 32));
      ASSERT_NE(v, nullptr);
      QVVStroke *inside = Line(v, 12, 20, 12);
      Line(v, 40, 60, 40);  // outside
      Line(v, 2, 60, 16);   // across
      // Only this line is marked. By mark, strokes are dropped or kept whole, so the crossing line
      // is either untouched or gone, never cut.
      inside->type |= QVV_SELECTED;
      p.Selection(2, UCRect(8, 8, 24, 24));
      CDoItemMulti group(p.handler);
      UCRect changed;
      int touched = 0;
      QVLayerPtrArray layers;
      layers.Add(v);
      EXPECT_EQ(EraseSelectedArea(p.handler, layers, c.byMark, c.outside, &group, changed, &touched), 1);
      EXPECT_EQ(touched, 1);
      EXPECT_FALSE(changed.IsRectEmpty());
      // One layer gives one history entry, however many strokes were cut or dropped.
      EXPECT_EQ(group.GetChildCount(), 1);
      const auto spans = Spans(v);
      EXPECT_EQ(spans.size(), c.count);
      // Bounds take in the pen's width.
      const auto has = [&](int left, int right) {
        return std::any_of(spans.begin(), spans.end(), [&](const std::pair<int, int> &s) {
          return std::abs(s.first - left) <= 2 && std::abs(s.second - right) <= 2;
        });
      };
      const bool hasInside = has(12, 20), hasOutside = has(40, 60);
      EXPECT_EQ(hasInside, c.keepsInside);
      EXPECT_EQ(hasOutside, c.keepsOutside);
      for (const auto &[left, right] : spans)
        if (c.outside && !c.byMark) {
          // What is left lies between 8 and 24, with one pixel more on each side for the pen's
          // width.
          EXPECT_TRUE(left >= 7 && right <= 25) << left << " " << right;
        }
    });
  }
}

TEST_F(EditCommandsTest, EraseRecordsAToneLayersDistortionMap) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    auto *tone = dynamic_cast<QVToneLayer *>(p.Add(QVKIND_TONE, 8));
    ASSERT_NE(tone, nullptr);
    // Gives the tone layer a second image, the distortion map, which the erase has to record next
    // to the pixels.
    tone->SetEnableDistortion(1, 0);
    ASSERT_NE(tone->GetDistortionOffscreen(), nullptr);
    EditPage::Paint(tone, UCRect(0, 0, 64, 48));
    // Without a selected area the erase takes the whole layer.
    p.Selection(0);
    CDoItemMulti group(p.handler);
    UCRect changed;
    QVLayerPtrArray layers;
    layers.Add(tone);
    EXPECT_EQ(EraseSelectedArea(p.handler, layers, 0, 0, &group, changed, nullptr), 1);
    EXPECT_EQ(group.GetChildCount(), 2);  // the pixels and the map
    EXPECT_EQ(EditPage::Inked(tone), 0);
    // The blocks themselves are gone, not just filled with the clear value.
    EXPECT_FALSE(tone->GetOffscreenImage()->IsBlockExist());
    // Outside a missing selection there is nothing.
    EXPECT_EQ(EraseSelectedArea(p.handler, layers, 0, 1, nullptr, changed, nullptr), 3);
  });
}

TEST_F(EditCommandsTest, RegisteringTonesNumbersTheirFilesAndTrimsThePattern) {
  Run([&](EditPage &p) {
    const std::string folder = toneregistanswer::Native(toneregistanswer::MakeToneFolder("tones"));
    auto *materials = new CMaterialPalette;  // the application's from here on
    // The command refreshes this palette, and its counter shows how often that happened.
    GetApp()->AddPalette(materials);
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 2);
    EditPage::Paint(l, UCRect(10, 10, 20, 20));
    p.SelectOnly({l});
    // Offered before any area is selected.
    EXPECT_EQ(p.State(40117), 1);
    const auto answer = [&](const char *name) { toneregistanswer::Answer("tones", name); };
    p.Selection(2, UCRect(8, 8, 30, 30));
    answer("dots");
    EXPECT_EQ(p.Execute(40117), 1);
    answer("more dots");
    EXPECT_EQ(p.Execute(40117), 1);
    // Each registration takes the next free number in the folder, so the second tone does not
    // overwrite the first.
    EXPECT_TRUE(std::filesystem::exists(folder + "/tzw0001.tne"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/tzw0002.tne"));
    EXPECT_EQ(materials->GetTreeRefreshCount(), 2);

    // Cancel writes nothing but still refreshes the materials; a selection away from the drawing is
    // refused with an alert before any of it.
    winDriverClearDialogScripts();
    winDriverAnswerDialog("#530", IDCANCEL);
    EXPECT_EQ(p.Execute(40117), 2);
    EXPECT_EQ(materials->GetTreeRefreshCount(), 3);
    winDriverClearMessageBoxes();
    // The ink lies at 10 to 20 each way, so this rectangle holds none of it.
    p.Selection(2, UCRect(40, 30, 60, 46));
    EXPECT_EQ(p.Execute(40117), 3);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    // Neither the cancelled nor the refused run wrote a file, so number 3 is still free.
    EXPECT_FALSE(std::filesystem::exists(folder + "/tzw0003.tne"));
    EXPECT_EQ(materials->GetTreeRefreshCount(), 3);
  });
}

TEST(EditTone, PatternFilesCarryTheToneAndItsPattern) {
  QVTone tone;
  tone.SetName("dots");
  tone.SetImageResolution(100.0);
  const UCTestFolder tmp;
  const std::string path = tmp.Native("tone.tne");
  UCFilePath file(path.c_str());
  tone.OnSaveDocument(&file);
  EXPECT_TRUE(std::filesystem::exists(path));
  // An unwritable place raises and leaves nothing behind.
  UCFilePath nowhere("/nonexistent-folder/tone.tne");
  EXPECT_THROW(tone.OnSaveDocument(&nowhere), UCException);
}

TEST_F(EditCommandsTest, AFailedPasteTakesItsLayersAwayAgain) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *good = p.page->CreateNewLayer(0, 0, 8, 600, "good", QVKIND_RASTER_V3, 0);
    auto *bad = new FailingCopyLayer;
    bad->SetPageDocument(p.page);
    bad->Create(64, 48, 8, 600, "bad");
    // Both layers are built by hand and put straight on the clipboard. The page never held them,
    // so its layer count before the paste is the count to come back to.
    CClipboard::GetInstance()->AddLayer(good);
    CClipboard::GetInstance()->AddLayer(bad);
    const int count = p.page->GetLayerCount();
    winDriverClearMessageBoxes();
    EXPECT_EQ(p.Execute(40104), 3);
    EXPECT_EQ(p.page->GetLayerCount(), count);
    EXPECT_EQ(p.HistoryCount(), 0);
    // Error 5 from the failing copy is shown once, and the paste answers 3 and leaves no history
    // step.
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
  });
}

TEST(EditErase, DivideRect16TruncatesTowardZero) {
  // Each side is divided by 16, then left and top go down by 1 and right and bottom up by 2: 33
  // gives 2 - 1 = 1 and 64 gives 4 + 2 = 6. In the second case -17 / 16 is -1 and so gives -2;
  // rounding down instead would give -3.
  EXPECT_EQ(DivideRect16(UCRect(33, 47, 64, 81)), UCRect(1, 1, 6, 7));
  EXPECT_EQ(DivideRect16(UCRect(-17, -1, 0, 15)), UCRect(-2, -1, 2, 2));
}

}  // namespace

// Erased pixels must read as the image's own clear value, whatever the depth keeps it as.
TEST_F(EditCommandsTest, ErasingASelectionClearsThePixelsAtEveryDepth) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    for (int bits : {1, 2, 8}) {
      for (uint32_t clear32 : {0x00FFFFFFu, 0xFF000000u}) {
        QVLayer *l = p.Add(QVKIND_RASTER_V3, bits);
        UCVOffscreen *img = l->GetOffscreenImage();
        // Set before painting, so the clear colour is in place when the erase needs it. Opaque
        // black is tried as well as transparent white, since a layer of few bits keeps either in
        // its own form.
        img->SetClearColor(clear32);
        EditPage::Paint(l, UCRect(0, 0, 64, 48));
        p.Selection(2, UCRect(8, 8, 24, 24));
        QVLayerPtrArray layers;
        layers.Add(l);
        UCRect changed;
        EXPECT_EQ(EraseSelectedArea(p.handler, layers, 0, 0, nullptr, changed, nullptr), 1) << bits;
        // Missing blocks of these depths read as the clear byte, which stays 0 here.
        unsigned char clearByte = 1;
        // The byte was preset to 1, so a call that wrote nothing would be noticed in the
        // comparison.
        img->GetClearColor(&clearByte);
        const uint32_t want = clearByte;
        {
          // The inner block ends this lock before DeleteLayer below destroys the layer along with
          // its image.
          UCVOffscreenAutoLock lock(img, 0);
          // The first and the last pixel of the rectangle: right and bottom are 24 and exclusive,
          // so 23 is the last one erased. The pixel at 30 lies outside and must keep its ink.
          for (const UCPoint &at : {UCPoint(8, 8), UCPoint(23, 23)}) {
            img->MoveCursor(at.x, at.y);
            EXPECT_EQ(img->GetColor(), want) << bits << " " << std::hex << clear32;
          }
          img->MoveCursor(30, 30);
          EXPECT_EQ(img->GetColor(), EditPage::ink) << bits;
        }
        p.page->DeleteLayer(l, 1);
      }
    }
  });
}

// The pattern's width and height as the tone file stores them.
UCPoint PatternSize(const std::string &path) {
  QVTone tone;
  UCFilePath file(path.c_str());
  tone.OnOpenDocument(file);
  tone.ReadPatternImageAndMask(nullptr);  // images load when asked for
  const UCVOffscreen *pattern = tone.GetOffImage();
  // A file without a pattern gives 0 x 0, which equals none of the expected sizes, so the test
  // fails instead of crashing.
  return pattern ? UCPoint(pattern->GetWidth(), pattern->GetHeight()) : UCPoint(0, 0);
}

TEST_F(EditCommandsTest, ThePatternDropsUpToTwoEmptyEdgesWhileMoreThanTwoRemain) {
  struct Case {
    UCRect selected, bounds;
    UCPoint size;
  } cases[] = {
      {UCRect(12, 12, 26, 26), UCRect(9, 9, 29, 29), UCPoint(16, 16)},   // three empty each side: two go
      {UCRect(12, 12, 13, 26), UCRect(10, 11, 14, 27), UCPoint(2, 14)},  // stops at two wide
      {UCRect(12, 12, 26, 26), UCRect(12, 12, 26, 26), UCPoint(14, 14)},
  };
  Run([&](EditPage &p) {
    const std::string folder = toneregistanswer::MakeToneFolder("trim");
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3, 2);
    EditPage::Paint(l, UCRect(10, 10, 20, 20));
    p.SelectOnly({l});
    int n = 0;
    // The bounds are wider than what is selected, and the difference is the empty edge. In the
    // first case 20 pixels have three empty on each side; two go from each, and 20 - 4 = 16
    // remain. In the second the width falls from 4 to 2 and stops there, while the height loses
    // one row at each end, 16 - 2 = 14. The third has no empty edge and stays 14 x 14.
    for (const Case &c : cases) {
      p.Selection(2, c.selected);
      // Widens only the rectangle that the area reports; the selected pixels stay as they were,
      // which is what makes the edges empty.
      p.area->SetRect(c.bounds, 0);
      toneregistanswer::Answer("trim", "dots");
      ASSERT_EQ(p.Execute(40117), 1);
      char name[32];
      // The folder is fresh and each case writes one tone, so the file numbers follow the order of
      // the cases.
      std::snprintf(name, sizeof name, "/tzw%04d.tne", ++n);
      EXPECT_EQ(PatternSize(folder + name), c.size) << n;
    }
  });
}

TEST_F(EditCommandsTest, FrameLayersAreNotPastedUnderATargetLayer) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *target = p.Add(QVKIND_RASTER_V3, 8, 0, "target");
    QVLayer *frame = p.page->CreateNewLayer(0, 0, 8, 600, "frame", QVKIND_FRAME_FOLDER, 0);
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->GetLayerType(), static_cast<uint32_t>(QVKIND_FRAME_FOLDER));
    CClipboard::GetInstance()->AddLayer(frame);
    // With a target set, a paste goes into that layer, and a frame cannot go there.
    p.view->SetTargetLayer(target);
    const std::string before = p.Bytes("before");
    winDriverClearMessageBoxes();
    EXPECT_EQ(p.Execute(40104), 3);
    EXPECT_EQ(winDriverMessageBoxes().size(), 1u);
    EXPECT_EQ(p.HistoryCount(), 0);
    // The refusal must come before any change: the page bytes are the same, not only the layer
    // count.
    EXPECT_EQ(p.Bytes("after"), before);
    // Without the target the same frame pastes.
    p.view->SetTargetLayer(nullptr);
    winDriverClearMessageBoxes();
    // Same clipboard and same page, so the target alone was the reason for the refusal.
    EXPECT_EQ(p.Execute(40104), 1);
    EXPECT_TRUE(winDriverMessageBoxes().empty());
  });
}

// Words copied in another program take the text tool's settings and fit where they are pasted: inside
// the lines of the panel of the current layer, else the page.
TEST_F(EditCommandsTest, WordsFromAnotherProgramTakeTheTextSettingsAndFitThePanelTheyArePastedIn) {
  // The panel's outline, 12 pixels wide, and its frame area 100 pixels around it, where the panel hides
  // what it holds (pixels of the page).
  const UCRect outline(400, 500, 800, 900), area(300, 400, 900, 1000), inside(412, 512, 788, 888);
  struct Case {
    const char *what;
    int current;  // 0 a plain layer, 1 a layer in the panel, 2 the open panel, 3 the closed panel,
                  // 4 the panel's own window (the view's target)
    const char *words;
    bool inPanel;
  };
  const Case cases[] = {{"plain layer, short words", 0, "WAIT", false},
                        {"plain layer, a line wider than the page", 0, "words from another program, and more of them", false},
                        {"layer in a panel", 1, "words from another program, and more of them", true},
                        {"the open panel itself", 2, "words from another program", true},
                        {"a closed panel", 3, "WAIT", false},
                        {"the panel's own window", 4, "words from another program", true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    Run(
        [&](EditPage &p) {
          CTextSettingInfo settings;
          settings.Load();
          settings.m_fontName = "Nimbus Roman";
          settings.m_fontSize = 24;
          // Face, size, gap and style all differ from what pasted words would get by chance, and
          // they are saved because the command loads the settings by itself.
          settings.m_wordGap = 2;
          settings.m_style ^= 0x10;  // the other writing direction
          ASSERT_TRUE(settings.Save());
          p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
          // Added before the panel and with indent 1, so it ends up lying in the panel's folder.
          QVLayer *member = p.Add(QVKIND_RASTER_V3, 8, 1, "ink");
          auto *frame = dynamic_cast<QVFolderLayer *>(p.page->CreateNewLayer(0, 0, 8, 600, "panel", QVKIND_FRAME_FOLDER, 0));
          ASSERT_NE(frame, nullptr);
          p.page->InsertLayer(frame, -1, 0);
          // The page has 600 dpi, and 9600 / 600 = 16 units make one pixel.
          const double u = 16;  // panel geometry is in 1/9600 inch
          dynamic_cast<QVFrameFolderLayer *>(frame)->AddRulerObject2(
              qvPanel({UCPointD(outline.left * u, outline.top * u), UCPointD(outline.right * u, outline.top * u),
                       UCPointD(outline.right * u, outline.bottom * u), UCPointD(outline.left * u, outline.bottom * u)},
                      1, 12 * u));
          frame->SetFrameArea(area);
          frame->SetOpen(c.current != 3);
          QVLayer *plain = p.Add(QVKIND_RASTER_V3, 8, 0, "plain");
          // Row 4 keeps the plain layer current and names the panel only as the view's target, so
          // the words can reach the panel by the target alone.
          QVLayer *current = c.current == 0 || c.current == 4 ? plain : c.current == 1 ? member : frame;
          p.page->GetLayerArray()->SetCurrentLayer(current, 1, 1);
          if (c.current == 4) p.view->SetTargetLayer(frame);
          // Puts plain words on the system clipboard as another program would, with no image
          // beside them.
          winDriverPutForeignClipboard(nullptr, 0, 0, c.words);
          ASSERT_EQ(p.Execute(40104), 1);
          auto *text = dynamic_cast<QVTextLayer *>(p.page->GetCurrentLayer());
          ASSERT_NE(text, nullptr);
          EXPECT_EQ(std::string(text->GetString().GetStr()), c.words);
          EXPECT_EQ(text->GetText().GetStyle(), settings.m_style);
          double size = 0;
          // Fails when the words have different sizes, so the size used below stands for the whole
          // text.
          ASSERT_TRUE(settings.GetCommonFontSize(text->GetText(), size)) << "every word one size";
          EXPECT_LE(size, 24.0);
          int otherFace = 0, otherGap = 0;
          for (int i = 0; i < text->GetWordCount(); ++i) {
            otherFace += std::string(text->GetWord(i).GetFontName().GetStr()) != "Nimbus Roman";
            // The gap shrinks with the letters: 2 at size 24 becomes 1 at size 12. The small
            // tolerance takes up the rounding of the division.
            otherGap += std::abs(text->GetWord(i).GetWordGap() - 2 * size / 24) > 1e-6;
          }
          EXPECT_EQ(otherFace, 0) << "words of another face";
          EXPECT_EQ(otherGap, 0) << "words of another gap";
          const UCRect box = text->GetTextAreaForPage(0);
          ASSERT_FALSE(box.IsRectEmpty());
          // In the panel the limit is the outline less its 12-pixel line, from 412 to 788 across;
          // otherwise it is the whole page of 1200 x 1600 pixels.
          const UCRect target = c.inPanel ? inside : UCRect(0, 0, 1200, 1600);
          EXPECT_GE(box.left, target.left);
          EXPECT_GE(box.top, target.top);
          EXPECT_LE(box.right, target.right);
          EXPECT_LE(box.bottom, target.bottom);
          if (c.inPanel) {
            EXPECT_LE(box.left - target.left, 2) << "at the panel's corner";
            EXPECT_LE(box.top - target.top, 2);
            // The long words do not fit into 376 pixels at size 24, so a size still at 24 would
            // mean they were never fitted.
            EXPECT_LT(size, 24.0) << "made smaller to fit the panel";
          }
          // Picks out the rows with "WAIT", which fits at full size and so must not be made
          // smaller.
          if (std::strlen(c.words) < 8) {
            EXPECT_EQ(size, 24.0) << "words that fit keep their size";
          }
        },
        1200, 1600);
  }
}

// ---- the line filters of the render-filter menu

TEST_F(EditCommandsTest, LineFilterStatesAndRefusedLayers) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    struct Case {
      uint32_t kind;
      int lock, state;
    } cases[] = {{QVKIND_RASTER_V3, 0, 1}, {QVKIND_TONE, 0, 1}, {QVKIND_RASTER_V3, 1, 2}, {QVKIND_VECTOR_V4, 0, 2}};
    // Unlocked raster and tone layers are accepted. A locked raster and a vector layer are
    // refused, both in the state and when the command is run anyway.
    for (const Case &c : cases) {
      QVLayer *l = p.Add(c.kind);
      l->Lock(c.lock);
      p.SelectOnly({l});
      for (int id : {40701, 40702}) EXPECT_EQ(p.State(id), c.state) << std::hex << c.kind << " " << c.lock;
      if (c.state == 2) {
        // Refused layers fail the command and leave the page as it was.
        const int count = p.page->GetLayerCount();
        EXPECT_EQ(p.Execute(40701), 3);
        EXPECT_EQ(p.page->GetLayerCount(), count);
        EXPECT_EQ(p.HistoryCount(), 0);
      }
      // Removed again so that the next row starts from the paper layer alone.
      p.page->DeleteLayer(l, 1);
    }
  });
}

TEST_F(EditCommandsTest, ADirectLineFilterReusesItsTypeUndoesAndRedoes) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    auto *l = dynamic_cast<QVBitmapLayer *>(p.Add(QVKIND_RASTER_V3));
    ASSERT_NE(l, nullptr);
    EditPage::Paint(l, UCRect(4, 4, 12, 12));
    p.SelectOnly({l});
    p.handler->BackupLayer(l, 1);
    const std::string before = p.Bytes("before");
    const int inked = EditPage::Inked(l);
    // Speed lines at their default place cross the top of this small page.
    EXPECT_EQ(RunLineFilter(p.view, QVFILTER_SPEED_LINE, 0, 5378, nullptr), 0);
    QVFilter *first = l->GetFilter();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetType(), static_cast<uint32_t>(QVFILTER_SPEED_LINE));
    EXPECT_GT(EditPage::Inked(l), inked);
    EXPECT_EQ(p.HistoryCount(), 1);
    const std::string after = p.Bytes("after");
    EXPECT_NE(before, after);
    p.handler->GetDoManager()->Undo(nullptr, 1);
    EXPECT_EQ(EditPage::Inked(l), inked);
    // The undo has to take off the attached filter as well as the pixels it drew; one left behind
    // would make the bytes below differ.
    EXPECT_EQ(l->GetFilter(), nullptr);
    EXPECT_TRUE(p.Bytes("undone") == before);
    p.handler->GetDoManager()->Redo(nullptr, 1);
    EXPECT_TRUE(p.Bytes("redone") == after);

    // The same type again reuses the attached filter; another type brings its own.
    QVFilter *attached = l->GetFilter();
    EXPECT_EQ(RunLineFilter(p.view, QVFILTER_SPEED_LINE, 0, 5378, nullptr), 0);
    // The same object, not merely one of the same type.
    EXPECT_EQ(l->GetFilter(), attached);
    EXPECT_EQ(RunLineFilter(p.view, QVFILTER_FOCUS_LINE, 0, 5376, nullptr), 0);
    ASSERT_NE(l->GetFilter(), nullptr);
    EXPECT_EQ(l->GetFilter()->GetType(), static_cast<uint32_t>(QVFILTER_FOCUS_LINE));
    // An unknown type does nothing.
    const int items = p.HistoryCount();
    EXPECT_EQ(RunLineFilter(p.view, 9, 0, 5376, nullptr), 0);
    // The answer is 0 for an unknown type too, so only the unchanged history shows that nothing
    // was done.
    EXPECT_EQ(p.HistoryCount(), items);
  });
}

TEST_F(EditCommandsTest, AnInteractiveLineFilterEditsAWorkCopy) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    p.SelectOnly({l});
    const int count = p.page->GetLayerCount();
    // No property palette was added to the application, so the command does not wait for an edit
    // to end and returns with the work copy in place.
    EXPECT_EQ(p.Execute(40702), 1);
    ASSERT_EQ(p.page->GetLayerCount(), count + 1);
    QVLayer *work = p.page->GetCurrentLayer();
    ASSERT_NE(work, l);
    // The source layer is hidden while its copy is edited, so the page does not show the drawing
    // twice.
    EXPECT_FALSE(l->IsVisibility());
    EXPECT_TRUE(work->IsVisibility());
    auto *bitmap = dynamic_cast<QVBitmapLayer *>(work);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_NE(bitmap->GetFilter(), nullptr);
    EXPECT_EQ(bitmap->GetFilter()->GetType(), static_cast<uint32_t>(QVFILTER_SPEED_LINE));
    // No step is recorded while the filter edit is still open.
    EXPECT_EQ(p.HistoryCount(), 0);
  });
}

// Ends the palette's filter edit once the loop runs idle, as the view's Apply would.
struct EndFilterEdit : UCWIdleHandler {
  CPropertyPalette *palette = nullptr;
  int32_t kindSeen = 0, editing = 0, calls = 0;
  BOOL OnIdle() override {
    auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
    // Idle calls come before the filter view is up and after its edit has ended; they are passed
    // over, so calls counts ended edits only. The command waits while the edit runs, and EndEdit
    // is what lets it return.
    if (!view || !view->IsEditing()) return FALSE;
    ++calls;
    kindSeen = palette->GetCurrentViewKind();
    editing = view->IsEditing();
    view->EndEdit();
    return FALSE;
  }
};

TEST_F(EditCommandsTest, AnInteractiveLineFilterWaitsForThePaletteViewOfItsKind) {
  Run([](EditPage &p) {
    auto *palette = new CPropertyPalette;  // the application's from here on
    const RECT r{0, 0, 200, 180};
    palette->Create(nullptr, &r);
    GetApp()->AddPalette(palette);
    EndFilterEdit ender;
    ender.palette = palette;
    GetApp()->AddIdleHandler(&ender);
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *l = p.Add(QVKIND_RASTER_V3);
    struct Case {
      int id;
      int32_t kind;
    };
    // Each command must bring up the palette view of its own filter: view kind 6 for 40701 and 8
    // for 40702.
    for (const Case c : {Case{40701, 6}, Case{40702, 8}}) {
      p.SelectOnly({l});
      ender.calls = 0;
      EXPECT_EQ(p.Execute(c.id), 1);
      // Exactly one edit was open and ended while Execute was running, which shows that the
      // command waited for it.
      EXPECT_EQ(ender.calls, 1) << c.id;
      EXPECT_EQ(ender.kindSeen, c.kind);
      EXPECT_EQ(ender.editing, 1);
      // The edit ended before the command did; the work copy stays for the view.
      auto *view = dynamic_cast<CPropertyFilterView *>(palette->GetCurrentView());
      ASSERT_NE(view, nullptr);
      EXPECT_EQ(view->IsEditing(), 0);
      EXPECT_NE(p.page->GetCurrentLayer(), l);
      // The layer view takes the tool mode away again, as the view's own end would.
      palette->SelectViewByKind(0);
      p.page->DeleteLayer(p.page->GetCurrentLayer(), 1);
      // The command hid the source layer, so it is shown again for the next round.
      l->SetVisibility(1);
    }
    // The handler is a local of this body while the application lives on, so it must be taken off
    // before the body ends.
    GetApp()->RemoveIdleHandler(&ender);
  });
}

// ---- the vanishing-point ruler

TEST_F(EditCommandsTest, TheVanishingPointCommandRunsItsDialogOverANewEmptyRuler) {
  Run([](EditPage &p) {
    p.Add(QVKIND_RASTER_V3, 8, 0, "paper");
    QVLayer *raster = p.Add(QVKIND_RASTER_V3, 8, 0, "raster");
    QVLayer *layer = p.Add(QVKIND_RULER, 8, 0, "ruler");
    auto *rulers = dynamic_cast<QVRulerLayer *>(layer);
    ASSERT_NE(rulers, nullptr);
    auto *control = static_cast<CVanishControl *>(p.view->GetControlLayer(PAGEVIEW_CONTROL_VANISH));
    ASSERT_NE(control, nullptr);

    // OK and Cancel must end alike here, because a ruler without points is dropped either way.
    for (const int button : {IDOK, IDCANCEL}) {
      SCOPED_TRACE(button);
      p.SelectOnly({layer});
      // The count before the run is also the index of the ruler that the command appends, which
      // the dialog script uses to look it up.
      const int before = rulers->GetRulerCount();
      // The start values are none that a good run gives, so the checks fail if the script never
      // ran or found no ruler.
      int flagShown = -1, boundRuler = 0, boundDialog = 0, madePoints = -1, madeLock = -1;
      winDriverOnDialog("#2546", [&](HWND d) {
        flagShown = p.view->IsShowVanishControl();
        if (auto *made = dynamic_cast<QVRulerVanishV3 *>(rulers->GetRulerObject(before))) {
          madePoints = made->GetVanishCount();
          madeLock = made->GetEyeLevelLock();
        }
        boundRuler = control->GetRuler() != nullptr && control->GetRulerLayer() == layer;
        boundDialog = control->GetDialog() != nullptr;
        // Posted and not sent, so the click is handled by the dialog's own message loop after this
        // script has returned.
        PostMessageA(d, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
      });
      EXPECT_EQ(p.Execute(40700), 1);
      // The new ruler began without points and its eye level unlocked; left so, it goes again.
      EXPECT_EQ(madePoints, 0);
      EXPECT_EQ(madeLock, 0);
      // Same count as before: the empty ruler that was there during the dialog has been removed
      // again.
      EXPECT_EQ(rulers->GetRulerCount(), before);
      EXPECT_EQ(flagShown, 1);
      EXPECT_EQ(boundRuler, 1);
      EXPECT_EQ(boundDialog, 1);
      EXPECT_EQ(p.view->IsShowVanishControl(), 0);
      // The control must let go of the ruler and the dialog, as both are gone once the command has
      // ended.
      EXPECT_EQ(control->GetRuler(), nullptr);
      EXPECT_EQ(control->GetDialog(), nullptr);
    }
    winDriverClearDialogScripts();

    // Neither a ruler layer nor a layer with a vanishing ruler: refused, and no dialog.
    int shown = 0;
    winDriverOnDialog("#2546", [&](HWND d) {
      ++shown;
      PostMessageA(d, WM_COMMAND, IDCANCEL, 0);
    });
    for (QVLayer *other : {raster, p.Add(QVKIND_VECTOR_V4)}) {
      p.SelectOnly({other});
      // Refused in Execute itself, and the counter below shows that no dialog opened on the way.
      EXPECT_EQ(p.Execute(40700), 3);
    }
    EXPECT_EQ(shown, 0);
    winDriverClearDialogScripts();
  });
}

// What a greyed command says it needs, or "" when it says nothing.
std::string NeedText(CCommandBase &command, const COMMAND_CONTEXT &context) {
  UCString text;
  return command.GetDisabledText(&context, text) ? std::string(text.GetStr()) : std::string();
}
std::string NeedText(int id) {
  UCString text;
  // Id 0 loads nothing, so a row with need 0 expects the command to say nothing.
  if (id) text.LoadStringA(static_cast<unsigned>(id));
  return text.GetStr();
}

TEST_F(EditCommandsTest, TheVanishingPointIsOfferedExactlyWhereItRunsAndOtherwiseSaysWhatItNeeds) {
  // No row changes the page for good, so all layers are made once and the rows only switch which
  // one is selected.
  Run([](EditPage &p) {
    QVLayer *bare = p.Add(QVKIND_RASTER_V3, 8, 0, "bare");
    QVLayer *rulers = p.Add(QVKIND_RULER, 8, 0, "rulers");
    QVLayer *locked = p.Add(QVKIND_RULER, 8, 0, "locked");
    locked->Lock(1);
    QVLayer *vector = p.Add(QVKIND_VECTOR_V4, 8, 0, "vector");
    QVLayer *tone = p.Add(QVKIND_TONE, 8, 0, "tone");
    struct Case {
      const char *name;
      QVLayer *current;
      int state, need;
    } cases[] = {
        {"a ruler layer", rulers, 1, 0},
        {"a raster layer without one", bare, 2, 55711},
        {"a locked ruler layer", locked, 2, 55712},
        {"a vector layer", vector, 2, 55710},
        {"a tone layer", tone, 2, 55710},
    };
    int shown = 0;
    winDriverOnDialog("#2546", [&](HWND d) {
      ++shown;
      PostMessageA(d, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    std::unique_ptr<CCommandBase> command(CreateCommand(40700));
    // The needed text tells the reasons apart: 55711 for a raster layer without such a ruler,
    // 55712 for a locked ruler layer and 55710 for kinds that cannot serve at all.
    for (const Case &c : cases) {
      SCOPED_TRACE(c.name);
      p.SelectOnly({c.current});
      EXPECT_EQ(p.State(40700), c.state);
      EXPECT_EQ(NeedText(*command, p.context), NeedText(c.need));
      const int before = shown;
      EXPECT_EQ(p.Execute(40700), c.state == 1 ? 1 : 3);
      // Counted per row against the value from before, so each row shows for itself whether its
      // run opened the dialog.
      EXPECT_EQ(shown - before, c.state == 1 ? 1 : 0) << "the dialog runs exactly where the command is offered";
    }
    // Without a page window there is nothing to place points on.
    COMMAND_CONTEXT none{};
    EXPECT_EQ(command->GetState(&none), 2);
    EXPECT_EQ(NeedText(*command, none), NeedText(55700));
    winDriverClearDialogScripts();
  });
}
