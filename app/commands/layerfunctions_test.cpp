/*
 * Runs the layer commands on a real page inside a test application and checks both the resulting
 * layer stack and the undo history. A typical test empties the page, stacks up its own layers from
 * the bottom, calls one command and compares a text picture of the stack before the call, after
 * it, after undo and after redo. The history count shows whether a command recorded one step, or
 * none when it refused or was told not to. Names and Tree supply those text pictures, so a failed
 * comparison prints the whole order.
 */
#include "app/commands/layerfunctions.h"

#include <gtest/gtest.h>

#include <string>

#include "app/commands/testsupport/commandtestapp.h"
#include "app/materials/browseitem.h"
#include "app/materials/testsupport/materialtree.h"
#include "app/commands/testsupport/layerpage.h"
#include "app/commands/testsupport/programtexts.h"
#include "core/documents/testsupport/qvpagetest.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvlayerkind.h"
#include "core/text/qvtextlayer.h"
#include "core/tones/qvtonelayer.h"

namespace {

// Runs a test body inside a running application. The body is called synchronously through a lambda
// that captures it by reference, so the locals a test captures are still alive.
template <class Body>
void RunInApp(Body body) {
  // Some tests look up undo names with LoadStringA, so the program texts are added before the
  // application and the body start.
  AddProgramTexts();
  CommandTestApp app;
  app.Run([&](CommandTestApp &) { body(); });
}

// The layer names in index order with a blank after each, for example "a b c ". Index 0 is the
// bottom layer, so the text reads from the bottom up.
std::string Names(LayerPage &p) {
  std::string out;
  for (int i = 0; i < p.Layers().GetCount(); ++i) out += std::string(p.Layers().GetLayer(i)->GetName().GetStr()) + " ";
  return out;
}

// What the tests set on a tone: its name, type and line count.
bool SameTone(const QVTone &a, const QVTone &b) {
  return a.GetName() == b.GetName() && a.GetToneType() == b.GetToneType() && a.GetLine() == b.GetLine();
}

// The document path comes back through an out parameter; this wrapper lets a test compare it in
// one expression.
UCFilePath PathOf(const QVTone &tone) {
  UCFilePath path;
  tone.GetDocumentFilePath(path);
  return path;
}

// Item 0 is the single item in the tests that call this, as they check the count first.
std::string ItemName(LayerPage &p, int i) { return p.History().GetItem(i)->GetName().GetStr(); }

TEST(LayerFunctions, SwappingTheToneOfTheCurrentLayerIsUndone) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    auto *tone = static_cast<QVToneLayer *>(qvAddLayer(*p.page, QVKIND_TONE, 1, "old"));
    tone->GetTone().SetName("old");
    // The swap takes no layer argument and works on the page's current layer, so the tone layer
    // has to be made current first.
    p.Layers().SetCurrentLayer(tone, 1, 1);
    QVTone dots;
    dots.SetName("Dots 60");
    dots.SetLine(60);
    CPageView *view = p.window.GetPageView();
    ASSERT_EQ(SwapToneOfCurrentLayer(view, dots, 1), 1);
    // The swap also renames the layer after the tone, which is why undo is checked through the
    // layer name as well.
    EXPECT_EQ(tone->GetName(), UCString("Dots 60"));
    EXPECT_TRUE(SameTone(tone->GetTone(), dots));
    ASSERT_EQ(p.History().GetCount(), 1);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(tone->GetName(), UCString("old"));
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(tone->GetName(), UCString("Dots 60"));
    // No undo item when not asked, and nothing for another kind.
    ASSERT_EQ(SwapToneOfCurrentLayer(view, QVTone(), 0), 1);
    // The count is still 1: the item of the first swap remains after its redo, and the second swap
    // with withUndo 0 added none.
    EXPECT_EQ(p.History().GetCount(), 1);
    // With a raster layer current the command has no tone to replace and answers 0.
    p.Layers().SetCurrentLayer(qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink"), 1, 1);
    EXPECT_EQ(SwapToneOfCurrentLayer(view, dots, 1), 0);
  });
}

TEST(LayerFunctions, ALayerOrderChangeIsOneUndoStep) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    QVLayer *a = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "a");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "b");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "c");
    // The command moves the selected layers of a category, so "a" is selected as well as made
    // current.
    a->Select(1);
    p.Layers().SetCurrentLayer(a, 1, 1);
    const std::string before = Names(p);
    // The last two arguments are the target position and then the source position, as
    // MoveSelectedLayers passes them: "a" is at 0 and is sent to 2.
    ASSERT_EQ(ChangeLayerOrderWithUndo(p.window.GetPageView(), static_cast<int>(a->GetLayerCategory()), 2, 0), 1);
    const std::string after = Names(p);
    EXPECT_NE(after, before);
    ASSERT_EQ(p.History().GetCount(), 1);
    UCString name;
    // The expected undo name is loaded by its id, so the test does not depend on the wording of
    // the text.
    name.LoadStringA(5261);
    EXPECT_EQ(ItemName(p, 0), std::string(name.GetStr()));
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(Names(p), before);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(Names(p), after);
  });
}

// Like Names, but with the palette indent after a slash. Layers inside a folder come before it in
// index order and have an indent one higher, so "inner/1 folder/0 " is a folder with one child.
std::string Tree(LayerPage &p) {
  std::string out;
  for (int i = 0; i < p.Layers().GetCount(); ++i) {
    QVLayer *l = p.Layers().GetLayer(i);
    out += std::string(l->GetName().GetStr()) + "/" + std::to_string(l->GetPaletteIndent()) + " ";
  }
  return out;
}

TEST(LayerFunctions, SelectedLayersMoveIntoAFolderAndOutAgain) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    QVLayer *a = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "a");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "inner", 1);
    QVLayer *folder = qvAddLayer(*p.page, QVKIND_FOLDER, 8, "folder");
    QVLayer *b = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "b");
    // Confirms the starting stack: the optional last argument of qvAddLayer is the indent, so
    // "inner" is the folder's child while "b" lies above the folder.
    ASSERT_EQ(Tree(p), "a/0 inner/1 folder/0 b/0 ");
    b->Select(1);
    p.Layers().SetCurrentLayer(b, 1, 1);
    CPageView *view = p.window.GetPageView();
    ASSERT_EQ(MoveLayersIntoFolder(view, b->GetLayerCategory(), folder), 1);
    // "b" becomes the lowest child of the folder: it lands below "inner", not directly under the
    // folder, and its indent goes from 0 to 1.
    EXPECT_EQ(Tree(p), "a/0 b/1 inner/1 folder/0 ");
    EXPECT_EQ(p.Layers().GetCurrentLayer(), b);
    // All inside already: out beside the folder.
    ASSERT_EQ(MoveLayersIntoFolder(view, b->GetLayerCategory(), folder), 1);
    // Leaving the folder changes just the indent here. "b" stays below the folder's children and
    // does not return to the top, where it was before the first move.
    EXPECT_EQ(Tree(p), "a/0 b/0 inner/1 folder/0 ");
    ASSERT_EQ(p.History().GetCount(), 2);
    // The two moves are two items, so they are undone one at a time, the latest first; after the
    // second undo "b" is back on top.
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(Tree(p), "a/0 b/1 inner/1 folder/0 ");
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(Tree(p), "a/0 inner/1 folder/0 b/0 ");
    (void)a;
  });
}

TEST(LayerFunctions, ATextSettingIsRecordedWithTheOldTextAndOffset) {
  RunInApp([&] {
    LayerPage p;
    auto *text = static_cast<QVTextLayer *>(qvAddLayer(*p.page, QVKIND_TEXT, 8, "text"));
    text->SetTextString("old words");
    // The old text is copied into its own object before the layer changes. A reference would show
    // the new words by the time the step is recorded.
    const QVText old = text->GetText();
    const UCPoint oldOffset = text->GetOffset();
    text->SetTextString("new");
    text->SetOffset(UCPoint(20, 30));
    // Recording comes after the change: the old state is passed in, and the new state that redo
    // needs is the one already on the layer.
    ASSERT_EQ(RecordTextLayerSettingWithUndo(p.window.GetPageView(), old, oldOffset, text), 1);
    ASSERT_EQ(p.History().GetCount(), 1);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(text->GetString(), UCString("old words"));
    // The count is in characters, blank included: "old words" gives 3 + 1 + 5 = 9.
    EXPECT_EQ(text->GetWordCount(), 9);
    EXPECT_EQ(text->GetOffset(), oldOffset);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(text->GetString(), UCString("new"));
    EXPECT_EQ(text->GetOffset(), UCPoint(20, 30));
    // Without a view there is no document to record in, so the answer is 0.
    EXPECT_EQ(RecordTextLayerSettingWithUndo(nullptr, old, oldOffset, text), 0);
  });
}

TEST(LayerFunctions, TraceLayersEnterGroupsAndSkipLockedAndEmptyOnes) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    QVLayer *drawn = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "drawn");
    // Pixels are filled in so that this layer has something to trace; "empty" below gets none and
    // must be left out for that reason.
    drawn->GetOffscreenImage()->RectFill(UCRect(10, 20, 30, 40), 0, 0xFF000000u);
    QVLayer *empty = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "empty");
    QVLayer *locked = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "locked");
    locked->GetOffscreenImage()->RectFill(UCRect(0, 0, 5, 5), 0, 0xFF000000u);
    // This layer has pixels too, so its lock is what keeps it out of the result.
    locked->Lock(1);
    QVLayer *guide = qvAddLayer(*p.page, QVKIND_GUIDE, 8, "guide");
    QVLayerPtrArray list, out;
    for (QVLayer *l : {drawn, empty, locked, guide}) list.Add(l);
    UCRect rect;
    CollectTraceLayers(list, out, rect, 0);
    ASSERT_EQ(out.GetSize(), 1);
    EXPECT_EQ(out[0], drawn);
    EXPECT_FALSE(rect.IsRectEmpty());
    // The bounds are checked as a covering range, not as exact values: the collected extent may be
    // larger than the filled rectangle from 10 to 30.
    EXPECT_LE(rect.left, 10);
    EXPECT_GE(rect.right, 30);
  });
}

}  // namespace

TEST(LayerFunctions, AToneFromTheMaterialsGoesIntoTheFrameAsOneUndoStep) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "panel ink", 1);
    QVLayer *frame = qvAddLayer(*p.page, QVKIND_FRAME_FOLDER, 8, "frame");
    // The frame is closed before the call, so the test covers a tone that goes into a folder whose
    // children are not shown.
    static_cast<QVFolderLayer *>(frame)->FolderOpen(0);
    ASSERT_EQ(Tree(p), "ink/0 panel ink/1 frame/0 ");
    const std::string before = Tree(p);
    QVTone dots;
    dots.SetName("Dots 60");
    dots.SetLine(60);
    CPageView *view = p.window.GetPageView();
    // The frame folder is passed as the reference layer. For a folder of this kind the tone goes
    // inside it, not above it, as the IsFrameChild check below confirms.
    QVLayer *made = AddToneLayerFromMaterial(view, dots, frame, 1, 1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetLayerType(), uint32_t{QVKIND_TONE});
    EXPECT_EQ(made->IsFrameChild(), frame);
    EXPECT_TRUE(SameTone(static_cast<QVToneLayer *>(made)->GetTone(), dots));
    // Creating the layer, placing it in the frame and setting its tone must together make one
    // item, so a single undo restores the whole stack.
    ASSERT_EQ(p.History().GetCount(), 1);
    UCString name;
    name.LoadStringA(5251);
    EXPECT_EQ(ItemName(p, 0), std::string(name.GetStr()));
    const std::string after = Tree(p);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(Tree(p), before);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(Tree(p), after);
    // Beside a plain layer it goes just above it; without undo nothing is recorded.
    QVLayer *ink = p.Layers().GetLayer(0);
    QVLayer *plain = AddToneLayerFromMaterial(view, dots, ink, 1, 0);
    ASSERT_NE(plain, nullptr);
    // "ink" is at index 0, so the new layer is expected at index 1, and with indent 0 because it
    // is not in the frame.
    EXPECT_EQ(p.Layers().GetIndex(plain), p.Layers().GetIndex(ink) + 1);
    EXPECT_EQ(plain->GetPaletteIndent(), 0);
    EXPECT_EQ(p.History().GetCount(), 1);
  });
}

TEST(LayerFunctions, ANewTextLayerGoesIntoTheTextFolderOfItsFrame) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    // This text folder belongs to no frame. It is the wrong place for a text of frame b and the
    // right one for the loose text at the end.
    qvAddLayer(*p.page, QVKIND_TEXT_FOLDER, 2, "outside texts");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "a ink", 1);
    QVLayer *frameA = qvAddLayer(*p.page, QVKIND_FRAME_FOLDER, 8, "frame a");
    qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "b ink", 1);
    QVLayer *frameB = qvAddLayer(*p.page, QVKIND_FRAME_FOLDER, 8, "frame b");
    // The text layer is new: undo takes it away with its folder.
    const std::string before = Tree(p);
    QVLayer *text = qvAddLayer(*p.page, QVKIND_TEXT, 8, "words");
    CPageView *view = p.window.GetPageView();
    // Makes frame b the view's target, which stays set for the second text and is cleared before
    // the loose one.
    view->SetTargetLayer(frameB);
    // No text folder in frame b yet: one is made inside it, the one outside every frame is left alone.
    ASSERT_EQ(PlaceLayerInTextFolder(view, text, frameB, 1), 1);
    QVLayer *folder = p.Layers().GetUpperIndentLayer(text);
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->GetLayerType(), uint32_t{QVKIND_TEXT_FOLDER});
    // Both the folder and the text must report frame b as their frame; the text is one indent
    // deeper because the folder is between them.
    EXPECT_EQ(folder->IsFrameChild(), frameB);
    EXPECT_EQ(text->IsFrameChild(), frameB);
    EXPECT_EQ(text->GetPaletteIndent(), folder->GetPaletteIndent() + 1);
    ASSERT_EQ(p.History().GetCount(), 1);
    const std::string after = Tree(p);
    p.History().Undo(nullptr, 0);
    EXPECT_EQ(Tree(p), before);
    p.History().Redo(nullptr, 0);
    EXPECT_EQ(Tree(p), after);
    // A second text of that frame joins the same folder; a text outside every frame joins the outer one.
    const int count = p.Layers().GetCount();
    QVLayer *more = qvAddLayer(*p.page, QVKIND_TEXT, 8, "more");
    ASSERT_EQ(PlaceLayerInTextFolder(view, more, nullptr, 1), 1);
    // The count grows by 1 for the text itself. A second text folder would have made it 2.
    EXPECT_EQ(p.Layers().GetCount(), count + 1);
    EXPECT_EQ(p.Layers().GetUpperIndentLayer(more)->GetName(), folder->GetName());
    // With no target layer and the loose text as current layer, no frame applies, so the existing
    // outer folder is used.
    view->SetTargetLayer(nullptr);
    QVLayer *loose = qvAddLayer(*p.page, QVKIND_TEXT, 8, "loose");
    p.Layers().SetCurrentLayer(loose, 1, 1);
    ASSERT_EQ(PlaceLayerInTextFolder(view, loose, nullptr, 1), 1);
    QVLayer *outer = p.Layers().GetUpperIndentLayer(loose);
    ASSERT_NE(outer, nullptr);
    EXPECT_EQ(outer->GetName(), UCString("outside texts"));
    EXPECT_EQ(loose->IsFrameChild(), nullptr);
    (void)frameA;
  });
}

TEST(LayerFunctions, ADroppedToneItemMakesOrSwapsATone) {
  RunInApp([&] {
    LayerPage p;
    while (p.Layers().GetCount()) p.Layers().Delete(0, 1);
    QVLayer *ink = qvAddLayer(*p.page, QVKIND_RASTER_V3, 8, "ink");
    p.Layers().SetCurrentLayer(ink, 1, 1);
    MaterialTree tree;
    QVTone dots;
    dots.SetName("Dots 60");
    dots.SetLine(60);
    UCFilePath dotsPath = tree.Path("dots60.tne");
    // The tone is written to a real file because a browse item holds a path, and the command has
    // to load the tone from there.
    ASSERT_TRUE(dots.OnSaveDocument(&dotsPath));
    CBrowseItem item(dotsPath);
    CPageView *view = p.window.GetPageView();
    // The current layer is no tone layer: nothing to swap.
    EXPECT_EQ(SwapToneOfCurrentLayer(view, &item), 0);
    auto *made = static_cast<QVToneLayer *>(AddToneLayerFromMaterial(view, nullptr, &item));
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(SameTone(made->GetTone(), dots));
    // A tone taken from the materials keeps the path of its file, so the layer can be traced back
    // to the item.
    EXPECT_EQ(PathOf(made->GetTone()), item.GetPath());
    EXPECT_EQ(p.History().GetCount(), 1);

    QVTone lines;
    lines.SetName("Lines 40");
    // Name, type and line count all differ from the first tone, so SameTone cannot pass on
    // leftovers of the old one.
    lines.SetToneType(1);
    lines.SetLine(40);
    UCFilePath linesPath = tree.Path("lines40.tne");
    ASSERT_TRUE(lines.OnSaveDocument(&linesPath));
    CBrowseItem other(linesPath);
    p.Layers().SetCurrentLayer(made, 1, 1);
    ASSERT_EQ(SwapToneOfCurrentLayer(view, &other), 1);
    EXPECT_TRUE(SameTone(made->GetTone(), lines));
    EXPECT_EQ(PathOf(made->GetTone()), other.GetPath());
    EXPECT_EQ(p.History().GetCount(), 2);
    // An item that is no tone changes nothing.
    tree.File("photo.png");
    CBrowseItem image(tree.Path("photo.png"));
    // A picture file is refused by both commands, with null and with 0, and the history stays at
    // the two items from before.
    EXPECT_EQ(AddToneLayerFromMaterial(view, nullptr, &image), nullptr);
    EXPECT_EQ(SwapToneOfCurrentLayer(view, &image), 0);
    EXPECT_EQ(p.History().GetCount(), 2);
  });
}
