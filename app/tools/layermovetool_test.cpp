// The layer move and layer selection tools on small pages: what a drag, an arrow run and a click move or
// pick, and what one gesture leaves in the history.
#include "app/tools/layermovetool.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/history/domanager.h"
#include "app/tools/selectlayertool.h"
#include "app/tools/spuittool.h"
#include "app/tools/testsupport/areagesture.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/pref/ucpreferencefile.h"
#include "core/frames/qvrulerfunction.h"
#include "core/layers/qvbitmaplayer.h"
#include "core/layers/qvfolderlayer.h"
#include "core/layers/qvframefolderlayer.h"
#include "core/layers/testsupport/qvtestpanel.h"
#include "core/layers/qvlayerarray.h"
#include "core/layers/qvlayerkind.h"
#include "core/tones/qvtonelayer.h"
#include "platform/res/qvres.h"
#include "platform/ulw/ulhooks.h"

namespace layermovetool_test {

namespace {

// Points are compared as text such as "30,-10", so one expectation covers both coordinates and a
// failure prints them both.
std::string Text(const UCPoint &p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// A page in a window, so that window and page points differ as on the screen.
struct Gesture : AreaGesture {
  explicit Gesture(double dpi = 600) : AreaGesture(dpi) {}
  QVLayer *AddLayer(uint32_t kind, int bits) { return AreaGesture::AddLayer(kind, bits); }
  void Select(const UCRect &r) {
    CSelectArea *area = page.handler->GetSelectArea();
    // Mask layers are made only when offscreen 0 is missing, so a second call on the same page
    // reuses the existing ones.
    if (!area->GetOffscreen(0)) area->CreateMaskLayers(1);
    area->SelectRect(&page.view, r, SELECT_NEW, 0, 0);
  }
};

// Binds the tool to a parameter object held in the same fixture. The members are destroyed in
// reverse order, param before tool, so the destructor first takes the pointer back; otherwise the
// tool would be destroyed while still pointing at a dead object.
struct Move {
  Gesture g;
  CLayerMoveTool tool;
  CLayerMoveToolParam param;
  explicit Move(double dpi = 600) : g(dpi) {
    tool.SetParam(&param);
    tool.Initialize();
  }
  ~Move() { tool.SetParam(nullptr); }
  QVLayer *Ink(uint32_t kind = QVKIND_RASTER_V3, int bits = 8) {
    QVLayer *l = g.AddLayer(kind, bits);
    // A short horizontal line from (40, 50) to (60, 50). The selections, presses and pixel checks
    // below are chosen around this place, so moving it means changing their numbers too.
    l->GetOffscreenImage()->DrawSegment2(40, 50, 60, 50, 3, 0xFF000000u, 0, 0);
    g.page.handler->BackupLayer(l, 1);
    return l;
  }
  void Drag(int x0, int y0, int x1, int y1) {
    tool.OnLButtonDown(g.At(x0, y0));
    // The drag passes through the midpoint, so the tool has to add up two steps: Drag(100, 100,
    // 130, 90) goes to (115, 95) and then to (130, 90). The release repeats the last drag point
    // and adds no distance.
    tool.OnLButtonDrag(g.At((x0 + x1) / 2, (y0 + y1) / 2));
    tool.OnLButtonDrag(g.At(x1, y1));
    tool.OnLButtonUp(g.At(x1, y1));
  }
  TOOL_EVENT Key(uint32_t key) {
    TOOL_EVENT e = g.At(0, 0);
    e.key = key;
    return e;
  }
  CDoManager *History() { return g.page.handler->GetDoManager(); }
  // Where the layer's ink lies on the page (a raster layer's offset also moves with its blocks).
  UCPoint Offset(QVLayer *l) {
    // The extent is read instead of the layer's offset, so the result follows the drawn content.
    // It suits tests that move the whole layer, not those that move content within it.
    RECT e{0, 0, 0, 0};
    l->GetExtentRect(e);
    return UCPoint(e.left, e.top);
  }
};

TEST(LayerMoveTool, ADragMovesTheLayerAsOneUndoStepAndADragBackRecordsNothing) {
  Move m;
  QVLayer *l = m.Ink();
  const UCPoint before = m.Offset(l);
  m.Drag(100, 100, 130, 90);
  // The expected step is end minus start of the drag: 130 - 100 = 30 and 90 - 100 = -10.
  EXPECT_EQ(Text(m.Offset(l)), Text(before + UCPoint(30, -10)));
  ASSERT_EQ(m.History()->GetCount(), 1);
  m.History()->Undo(&m.g.page.view, 0);
  EXPECT_EQ(Text(m.Offset(l)), Text(before));

  Move back;
  QVLayer *k = back.Ink();
  const UCPoint start = back.Offset(k);
  // The pointer goes out by (40, 20) and returns before the button is released, so the layer does
  // move in between and the total of the steps is zero.
  back.tool.OnLButtonDown(back.g.At(100, 100));
  back.tool.OnLButtonDrag(back.g.At(140, 120));
  back.tool.OnLButtonDrag(back.g.At(100, 100));
  back.tool.OnLButtonUp(back.g.At(100, 100));
  EXPECT_EQ(Text(back.Offset(k)), Text(start));
  EXPECT_EQ(back.History()->GetCount(), 0) << "a drag ending at its start left a step";
}

// A drag of several steps, then undo and redo and undo again, leaves the ink where it was, on a page
// whose offsets are in its own pixels (350 dpi) and on one whose offsets are finer (600 dpi), zoomed in
// or out, for a layer of its own and for the page's first drawing layer with its ruler layer.
TEST(LayerMoveTool, UndoOfADragPutsTheInkBackExactlyAtAnyResolution) {
  // Four runs: each resolution once with a layer of its own at scale 1.7 and once with the page's
  // default drawing layer at scale 0.3. Zoom and layer origin change together, so a failure text
  // naming the page's layer also means the zoomed-out view.
  for (double dpi : {350.0, 600.0})
    for (int made : {0, 1}) {
      Move m(dpi);
      m.g.page.view.SetScale(made ? 0.3 : 1.7, 0, nullptr, 1);
      QVLayer *l = nullptr;
      if (made) {
        m.g.page.page->AddDefaultImageLayer();
        l = m.g.page.page->GetCurrentLayer();
        l->GetOffscreenImage()->DrawSegment2(40, 50, 60, 50, 3, 0xFF000000u, 0, 0);
        m.g.page.handler->BackupLayer(l, 1);
      } else {
        l = m.Ink();
      }
      const std::string where = std::to_string(int(dpi)) + " dpi" + (made ? ", the page's layer" : "");
      const UCPoint ink = m.Offset(l);
      m.tool.OnLButtonDown(m.g.At(100, 100));
      // Seven steps of (37, -13) end at (359, 9). At these scales and resolutions single steps
      // need not fall on whole units, so rounding errors that add up over a drag would show as ink
      // that undo does not bring back exactly.
      for (int i = 1; i <= 7; ++i) m.tool.OnLButtonDrag(m.g.At(100 + i * 37, 100 - i * 13));
      m.tool.OnLButtonUp(m.g.At(100 + 7 * 37, 100 - 7 * 13));
      const UCPoint moved = m.Offset(l);
      // Only the fact of a move is checked here, not its length; the exact comparisons are those
      // after undo and redo, against the two places noted before and after the drag.
      EXPECT_NE(Text(moved), Text(ink)) << where;
      ASSERT_EQ(m.History()->GetCount(), 1) << where;
      m.History()->Undo(&m.g.page.view, 1);
      EXPECT_EQ(Text(m.Offset(l)), Text(ink)) << where;
      m.History()->Redo(&m.g.page.view, 1);
      EXPECT_EQ(Text(m.Offset(l)), Text(moved)) << where << " after redo";
      m.History()->Undo(&m.g.page.view, 1);
      EXPECT_EQ(Text(m.Offset(l)), Text(ink)) << where << " after redo and undo";
    }
}

TEST(LayerMoveTool, AFrameLineLayerDrawsItsFramesAnewAtTheEndOfAMove) {
  Move m;
  QVLayer *frames = m.g.page.page->CreateNewLayer(0, 0, 0, 600, "frames", QVKIND_FRAME_LINE, 1);
  m.g.page.page->InsertLayer(frames, -1, 0);
  m.g.page.page->SetCurrentLayer(frames);
  // The ruler interface is reached by a cast across the class hierarchy, which gives null for a
  // layer without it, hence the assertion before its use.
  auto *rulers = dynamic_cast<QVRulerFunction *>(frames);
  ASSERT_NE(rulers, nullptr);
  ASSERT_EQ(frames->IsRulerFunction(), 1);
  m.Drag(100, 100, 130, 90);
  // State 0 stands for a picture that is up to date. The release has to leave it so, because
  // nothing after the drag in this test asks for a redraw.
  EXPECT_EQ(rulers->GetImageState(), 0) << "the frames' picture was left stale";
}

TEST(LayerMoveTool, AnArrowRunIsOneStepEndedByAnyKeyRelease) {
  // The second run releases 'A', a key that was never pressed. It must end the arrow run just as
  // the release of the arrow itself does.
  for (uint32_t release : {uint32_t(VK_RIGHT), uint32_t('A')}) {
    Move m;
    QVLayer *l = m.Ink();
    const UCPoint before = m.Offset(l);
    // Each key-down counts as one step, as with a key that repeats while held. Three to the right
    // and one down give (3, 1), and both arrows belong to the same run.
    for (int i = 0; i < 3; ++i) m.tool.OnKeyDown(m.Key(VK_RIGHT));
    m.tool.OnKeyDown(m.Key(VK_DOWN));
    EXPECT_EQ(Text(m.Offset(l)), Text(before + UCPoint(3, 1))) << release;
    EXPECT_TRUE(m.tool.IsArrowHeld());
    // A result of 0 refuses the change of tool. The run is still open at this point and reaches
    // the history only with the key release below.
    EXPECT_EQ(m.tool.Deactivate(), 0) << "the tool left while an arrow was held";
    m.tool.OnKeyUp(m.Key(release));
    EXPECT_FALSE(m.tool.IsArrowHeld()) << release;
    ASSERT_EQ(m.History()->GetCount(), 1) << release;
    m.History()->Undo(&m.g.page.view, 0);
    EXPECT_EQ(Text(m.Offset(l)), Text(before)) << release;
  }
}

TEST(LayerMoveTool, APressInsideTheSelectionMovesItsContentOutsideTheLayerWithTheOutline) {
  {
    Move m;
    QVLayer *l = m.Ink();
    m.g.Select(UCRect(30, 40, 70, 60));
    // The layer's own offset is compared here, not the ink's extent: the extent follows the
    // content, while the offset must stay as it was.
    const UCPoint offset = l->GetOffset();
    // The press at (50, 50) lies both on the ink and inside the selection, and the content goes
    // 100 pixels down, beyond the selection's old place.
    m.Drag(50, 50, 50, 150);
    EXPECT_EQ(Text(l->GetOffset()), Text(offset)) << "the layer moved instead of the content";
    EXPECT_TRUE(m.g.page.handler->HasFloatMove());
    // The release leaves the content floating. It has to be committed before the layer's pixels
    // can be checked at the old and the new place.
    m.g.page.handler->CommitFloatMove(&m.g.page.view);
    EXPECT_FALSE(m.g.page.handler->HasFloatMove());
    EXPECT_LE(LayerByte(l, 50, 50), 0) << "the content stayed where it was";
    EXPECT_GT(LayerByte(l, 50, 150), 128) << "the content did not arrive";
    // The drag and the commit that completes it together leave a single step, and undoing that
    // step restores the pixels.
    ASSERT_EQ(m.History()->GetCount(), 1);
    m.History()->Undo(&m.g.page.view, 0);
    EXPECT_GT(LayerByte(l, 50, 50), 128) << "undo did not bring the content back";
  }
  {
    Move m;
    QVLayer *l = m.Ink();
    m.g.Select(UCRect(30, 40, 70, 60));
    const UCPoint before = m.Offset(l);
    // The press at (200, 300) is outside the selection, so the whole layer moves by (20, 10) and
    // no content is lifted.
    m.Drag(200, 300, 220, 310);
    EXPECT_EQ(Text(m.Offset(l)), Text(before + UCPoint(20, 10)));
    EXPECT_FALSE(m.g.page.handler->HasFloatMove());
    CSelectArea *area = m.g.page.handler->GetSelectArea();
    // The outline goes from (30, 40)-(70, 60) to (50, 50)-(90, 70). The point (80, 60) is inside
    // only after the move and (35, 45) only before it, so the pair tells a moved outline from one
    // that was merely enlarged.
    EXPECT_TRUE(area->IsSelectedAt(&m.g.page.view, 80, 60)) << "the outline did not follow";
    EXPECT_FALSE(area->IsSelectedAt(&m.g.page.view, 35, 45));
    ASSERT_EQ(m.History()->GetCount(), 1);
    m.History()->Undo(&m.g.page.view, 0);
    EXPECT_EQ(Text(m.Offset(l)), Text(before));
    EXPECT_TRUE(area->IsSelectedAt(&m.g.page.view, 35, 45)) << "undo left the outline moved";
  }
}

TEST(LayerMoveTool, TextAndBalloonLayersMoveAsLayersEvenInsideTheSelection) {
  for (uint32_t kind : {uint32_t(QVKIND_TEXT), uint32_t(QVKIND_TEXT_FRAME_V4)}) {
    Move m;
    QVLayer *layer = m.g.AddLayer(kind, 8);
    ASSERT_TRUE(kind == QVKIND_TEXT || layer->IsBalloonLayer() == 1);
    m.g.Select(UCRect(30, 40, 70, 60));
    // These layers are added without any drawn content, so their offset is compared and not an ink
    // extent.
    const UCPoint before = layer->GetOffset();
    m.Drag(50, 50, 90, 70);
    EXPECT_FALSE(m.g.page.handler->HasFloatMove()) << std::hex << kind << ": its pixels were lifted";
    EXPECT_NE(Text(layer->GetOffset()), Text(before)) << std::hex << kind << " did not move";
    EXPECT_EQ(m.History()->GetCount(), 1) << std::hex << kind;
  }
  // A text layer is raster-like: the outline goes with it.
  Move m;
  m.g.AddLayer(QVKIND_TEXT, 8);
  m.g.Select(UCRect(30, 40, 70, 60));
  m.Drag(50, 50, 90, 70);
  // Moved by (40, 20), the outline covers (70, 60)-(110, 80). The point (80, 65) is inside that
  // and was outside the old one.
  EXPECT_TRUE(m.g.page.handler->GetSelectArea()->IsSelectedAt(&m.g.page.view, 80, 65)) << "the outline stayed";
}

TEST(LayerMoveTool, WithSelectLayerModeAPressOnEmptyPageMovesNothing) {
  Move m;
  QVLayer *l = m.Ink();
  m.param.selectLayerMode = 1;
  const UCPoint before = m.Offset(l);
  // The ink is far from (250, 350), so the press finds no layer under it. The current layer must
  // then stay put, although without this mode the same press would drag it.
  m.Drag(250, 350, 200, 300);
  EXPECT_EQ(Text(m.Offset(l)), Text(before));
  EXPECT_EQ(m.History()->GetCount(), 0);
  m.Drag(50, 50, 60, 60);
  EXPECT_EQ(Text(m.Offset(l)), Text(before + UCPoint(10, 10))) << "a press on the layer's ink did not move it";
}

// What the view shows at a page point: its presented image, red, green and blue.
uint32_t Shown(CPageView &view, int x, int y) {
  UCPoint w;
  view.PageToWindowPoint(w, x, y);
  // The image is addressed by window points, with the row size in bytes as the stride and four
  // bytes per pixel in the order blue, green, red. The caller must have rendered the view, since
  // the base image is used without a null check.
  const QVBitmap *image = view.GetBaseImage();
  const unsigned char *p = image->GetBaseAddress() + w.y * image->GetRowBytes() + w.x * 4;
  return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// A drag step draws the moved layer's old and new places at once in its view, without asking every view
// of the page to draw everything; the release refreshes the views once.
TEST(LayerMoveTool, EachDragStepRedrawsTheMovedPlacesAtOnce) {
  Move m;
  m.Ink();
  TestPageView &view = m.g.page.view;
  // The layout and both updates come before the first look at the image; the later checks compare
  // with this presented state, so the ink has to be visible in it.
  view.ApplyLayout();
  view.Update(PAGEVIEW_RENDER, nullptr);
  view.Update(PAGEVIEW_IMMEDIATE, nullptr);
  ASSERT_NE(view.GetBaseImage(), nullptr);
  ASSERT_LT(Shown(view, 50, 50), 0x808080u) << "the ink was not shown to begin with";
  // The line's darkest point shown along a column, from y0 to y1.
  const auto darkest = [&view](int y0, int y1) {
    uint32_t d = 0xFFFFFFu;
    // A band of rows is searched instead of one row, because scaling may shift the thin line by a
    // pixel or soften it. Column 50 crosses the middle of the ink.
    for (int y = y0; y <= y1; ++y) d = std::min(d, Shown(view, 50, y));
    return d;
  };
  m.tool.OnLButtonDown(m.g.At(100, 100));
  m.tool.OnLButtonDrag(m.g.At(100, 160));
  // The ink went from row 50 to row 110, inside the band 100 to 125. The checks stand before the
  // release, so the drag step itself must have drawn both places.
  EXPECT_LT(darkest(100, 125), 0x808080u) << "the new place was not drawn";
  EXPECT_EQ(darkest(45, 55), 0xFFFFFFu) << "the old place was not drawn";
  m.tool.OnLButtonDrag(m.g.At(100, 100));
  EXPECT_LT(darkest(45, 55), 0x808080u) << "the way back was not drawn";
  EXPECT_EQ(darkest(100, 125), 0xFFFFFFu);
  m.tool.OnLButtonUp(m.g.At(100, 100));
}

// The preview layer of a 3D layout moves only together with its folder.
TEST(LayerMoveTool, A3DLayoutPreviewMovesOnlyWithItsFolder) {
  Move m;
  QVPageDocument *page = m.g.page.page;
  auto *layout = static_cast<QVFolderLayer *>(QVLayer::CreateLayer(QVKIND_FOLDER, 0, page, 0));
  layout->SetPageDocument(page);
  layout->SetExtraDataType(QVFolderLayer::EXTRA_3DLT);
  page->GetLayerArray()->SimpleInsert(layout, -1);
  QVLayer *preview = layout->Create3DPreviewLayer(1);
  ASSERT_NE(preview, nullptr);
  // The rule under test depends on this nesting: the preview must already count as a child of the
  // layout folder.
  ASSERT_EQ(page->GetLayerArray()->GetUpperIndentLayer(preview), layout);
  preview->SetDrawable(1);
  page->GetLayerArray()->SetCurrentLayer(preview, 0, 1);
  EXPECT_EQ(m.tool.CanStart(&m.g.page.view), 0) << "the preview alone";
  // Selecting the folder as well, with the preview still current, is what turns the refusal into a
  // start.
  layout->Select(1);
  EXPECT_EQ(m.tool.CanStart(&m.g.page.view), 1) << "the preview with its folder";
  // Another layer of the folder moves alone.
  QVLayer *member = page->CreateNewLayer(0, 0, 8, 600, "member", QVKIND_RASTER_V3, 1);
  // The indent is what puts the new layer into the folder; it is inserted at the preview's index.
  member->SetPaletteIndent(1);
  page->InsertLayer(member, page->GetLayerArray()->GetIndex(preview), 0);
  page->GetLayerArray()->SetCurrentLayer(member, 0, 1);
  EXPECT_EQ(m.tool.CanStart(&m.g.page.view), 1);
}

TEST(LayerMoveTool, BothToolsHintAtTheirModifierKeys) {
  CLayerMoveTool move;
  CSelectLayerTool pick;
  UCString a, b;
  ASSERT_EQ(move.GetHintText(a), 1);
  ASSERT_EQ(pick.GetHintText(b), 1);
  EXPECT_STREQ(a.GetStr(), "Press Alt : Layer Selection / Shift + Alt : Add layers to the selection");
  EXPECT_STREQ(b.GetStr(), "Press Alt : Layer Move / Shift : Add layers");
}

// Each tool's second picture is a bitmap of the resource library.
TEST(LayerMoveTool, TheThreeToolsSecondPicturesLoad) {
  CLayerMoveTool move;
  CSelectLayerTool pick;
  CSpuitTool spuit;
  // The casts give the list a single element type, which a braced list in a range-based loop
  // needs.
  for (CTool *tool : {static_cast<CTool *>(&move), static_cast<CTool *>(&pick), static_cast<CTool *>(&spuit)}) {
    CResourceID id;
    tool->GetSubIconID(id);
    EXPECT_EQ(id.IsFromResLib(), 1) << id.GetID();
    HBITMAP bitmap = LoadBitmapA(qvResGetModuleHandle("qvwRes"), id.GetName());
    EXPECT_NE(bitmap, nullptr) << id.GetID();
    // The loaded bitmap belongs to the caller and has to be freed with DeleteObject.
    if (bitmap) DeleteObject(bitmap);
  }
}

TEST(LayerMoveToolParam, StoredValuesOutOfRangeReadAsZero) {
  const UCFilePath path("/tmp/qv_layermove_param.tpf");
  {
    // The inner block destroys the writing file object before the same path is opened for reading.
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    // One above the highest mode, kToneMoveModes - 1 = 3. The 2 stored for the layer selection
    // mode is likewise just past its range of 0 and 1, while "SelectAutoMode" is not stored at
    // all.
    f.SetPreferenceFile("ToneMoveMode", int32_t{4});
    f.SetPreferenceFile("ActionAddMode", int32_t{1});
    f.SetPreferenceFile("SelectLayerMode", int32_t{2});
  }
  CLayerMoveToolParam p;
  {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, path));
    p.ReadValues(f);
  }
  // Reading and correcting treat a bad value differently: a stored 4 becomes 0 and is not clamped
  // to 3, whereas CorrectWrongValue below brings a 7 in memory down to 3 and reports the change
  // with 1.
  EXPECT_EQ(p.toneMoveMode, 0);
  EXPECT_EQ(p.actionAddMode, 1);
  EXPECT_EQ(p.selectLayerMode, 0);
  EXPECT_EQ(p.selectAutoMode, 0) << "a missing value reads as 0";
  p.toneMoveMode = 7;
  EXPECT_EQ(p.CorrectWrongValue(), 1);
  EXPECT_EQ(p.toneMoveMode, 3) << "the angle-point mode is the highest";
  {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    f.SetPreferenceFile("ToneMoveMode", int32_t{3});
  }
  {
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(0, path));
    p.ReadValues(f);
  }
  EXPECT_EQ(p.toneMoveMode, 3);
  std::remove(static_cast<const char *>(path));
}

// ---- layer selection

struct Pick {
  Gesture g;
  CSelectLayerTool tool;
  CSelectLayerToolParam param;
  Pick() {
    tool.SetParam(&param);
    tool.Initialize();
  }
  // As in Move, the pointer to the parameters is taken back before the members are destroyed.
  ~Pick() { tool.SetParam(nullptr); }
  QVLayer *Blot(int x, int y) {
    QVLayer *l = g.AddLayer(QVKIND_RASTER_V3, 8);
    // A line ten pixels long centred on the given point, so a click at the same coordinates hits
    // the ink.
    l->GetOffscreenImage()->DrawSegment2(x - 5, y, x + 5, y, 5, 0xFF000000u, 0, 0);
    return l;
  }
  void Click(int x, int y) {
    tool.OnLButtonDown(g.At(x, y));
    tool.OnLButtonUp(g.At(x, y));
  }
  void Band(int x0, int y0, int x1, int y1) {
    tool.OnLButtonDown(g.At(x0, y0));
    tool.OnLButtonDrag(g.At(x1, y1));
    tool.OnLButtonUp(g.At(x1, y1));
  }
  QVLayer *Current() { return g.page.page->GetCurrentLayer(); }
  // Two layers inked at one place, both picked by a band, the upper one current.
  std::pair<QVLayer *, QVLayer *> PickTwo() {
    // The layer added later lies above the earlier one, so the order of these two calls decides
    // which is the topmost hit.
    QVLayer *low = Blot(50, 50), *high = Blot(50, 50);
    Band(20, 20, 90, 90);
    return {low, high};
  }
};

TEST(SelectLayerTool, AClickPicksTheTopmostHitABandEveryHitWithTheTopmostCurrent) {
  Pick p;
  QVLayer *low = p.Blot(50, 50);
  QVLayer *high = p.Blot(50, 50);
  QVLayer *apart = p.Blot(150, 150);
  // Start from a layer away from the click, so that a pick shows as a change of the current layer.
  p.g.page.page->SetCurrentLayer(apart);
  p.Click(50, 50);
  EXPECT_EQ(p.Current(), high);
  EXPECT_NE(low->IsSelected(), 1) << "a click picked more than the topmost hit";
  EXPECT_EQ(p.g.page.page->GetSLToolSelectCount(), 1);

  p.g.page.page->SetCurrentLayer(apart);
  p.Band(20, 20, 90, 90);
  EXPECT_EQ(p.Current(), high);
  EXPECT_EQ(low->IsSelected(), 1);
  // The layer that was current before the band lies outside it and loses its selection: without
  // Shift a pick replaces what was selected.
  EXPECT_NE(apart->IsSelected(), 1);
  EXPECT_EQ(p.g.page.page->GetSLToolSelectCount(), 2);
}

TEST(SelectLayerTool, UpAndDownCycleTheListedLayersAndDoNothingWithOne) {
  Pick p;
  const auto [low, high] = p.PickTwo();
  ASSERT_EQ(p.Current(), high);
  TOOL_EVENT down = p.g.At(0, 0);
  down.key = VK_DOWN;
  // The tool cycles on the key's release, so no key-down is sent. With two listed layers the first
  // Down goes from the upper to the lower and the second wraps round.
  p.tool.OnKeyUp(down);
  EXPECT_EQ(p.Current(), low);
  p.tool.OnKeyUp(down);
  EXPECT_EQ(p.Current(), high) << "after the last the first";

  // The click replaces the list of two with the topmost hit alone, which leaves Down nothing to go
  // to. Escape then empties the list.
  p.Click(50, 50);
  ASSERT_EQ(p.g.page.page->GetSLToolSelectCount(), 1);
  p.tool.OnKeyUp(down);
  EXPECT_EQ(p.Current(), high);
  TOOL_EVENT escape = p.g.At(0, 0);
  escape.key = VK_ESCAPE;
  p.tool.OnKeyUp(escape);
  EXPECT_EQ(p.g.page.page->GetSLToolSelectCount(), 0);
}

// A picked layer that left the page afterwards (deleted, merged, undone away) is no longer one of those
// Up and Down go through: it is not touched, and one layer left in the list cycles nowhere.
TEST(SelectLayerTool, UpAndDownLeaveOutAPickedLayerThatLeftThePage) {
  Pick p;
  const auto [low, high] = p.PickTwo();
  ASSERT_EQ(p.Current(), high);
  ASSERT_EQ(p.g.page.page->GetSLToolSelectCount(), 2);
  // Out of the page, kept alive as the history keeps a deleted layer.
  const std::unique_ptr<QVLayer> gone(low);
  p.g.page.page->DeleteLayer(low, 0);
  // The selection mark is cleared by hand, so if it is found set after a key, the tool must have
  // set it.
  low->Select(0);
  // The list still holds two entries before the first key and one afterwards; the second key
  // checks that cycling a single layer changes nothing in the other direction either.
  for (int key : {VK_DOWN, VK_UP}) {
    TOOL_EVENT e = p.g.At(0, 0);
    e.key = key;
    p.tool.OnKeyUp(e);
    EXPECT_EQ(p.Current(), high) << key;
    EXPECT_NE(low->IsSelected(), 1) << key << ": the layer off the page was selected";
    EXPECT_EQ(p.g.page.page->GetSLToolSelectCount(), 1) << key;
  }
}

TEST(SelectLayerTool, ALayerOfAFrameFolderIsNotPickedOutsideItsFrame) {
  Pick p;
  QVLayer *apart = p.Blot(250, 350);
  QVLayer *member = p.g.AddLayer(QVKIND_RASTER_V3, 8);
  // The ink runs from x = 40 to x = 160 and so crosses the frame's right edge at 100. Both clicks
  // below land on ink, and only the frame separates them.
  member->GetOffscreenImage()->DrawSegment2(40, 50, 160, 50, 5, 0xFF000000u, 0, 0);
  // The member is indented first and the frame folder is then added above it, which makes the
  // folder its parent; the assertion on IsFrameChild below confirms this.
  member->SetPaletteIndent(1);
  QVLayer *frame = p.g.AddLayer(QVKIND_FRAME_FOLDER, 8);
  static_cast<QVBitmapLayer *>(frame)->SetFrameArea(UCRect(0, 0, 100, 100));
  ASSERT_EQ(member->IsFrameChild(), frame);
  p.g.page.page->SetCurrentLayer(apart);
  p.Click(130, 50);
  EXPECT_EQ(p.Current(), apart) << "the panel's layer was picked outside its frame";
  p.Click(60, 50);
  EXPECT_EQ(p.Current(), member);
}

TEST(SelectLayerTool, AClickOnEmptyPageInsideAPanelMakesItsFrameFolderCurrent) {
  Pick p;
  QVLayer *apart = p.Blot(250, 350);
  QVLayer *frame = p.g.AddLayer(QVKIND_FRAME_FOLDER, 8);
  auto *folder = static_cast<QVFrameFolderLayer *>(frame);
  std::vector<UCPointD> corners;
  // The panel takes its corners in sixteenths of a page pixel: page point (20, 20) becomes (320,
  // 320). The clicks are given in page pixels, with (70, 50) inside the panel and (200, 200)
  // outside.
  for (const UCPoint &c : {UCPoint(20, 20), UCPoint(120, 20), UCPoint(120, 90), UCPoint(20, 90)})
    corners.emplace_back(c.x * 16.0, c.y * 16.0);
  folder->AddRulerObject2(qvPanel(corners, 1, 32));
  folder->RefreshRulerImage();
  p.g.page.page->SetCurrentLayer(apart);
  p.Click(200, 200);
  EXPECT_EQ(p.Current(), apart) << "a click outside every panel picked one";
  p.Click(70, 50);
  EXPECT_EQ(p.Current(), frame) << "the panel under the click did not become current";
}

// Stands in for the keyboard: Shift reads as down and every other key as up, whatever is really
// pressed.
int ShiftDown(int key) { return key == VK_SHIFT; }

TEST(SelectLayerTool, ShiftAddsToTheSelectionAndKeepsTheCurrentLayer) {
  Pick p;
  QVLayer *a = p.Blot(50, 50);
  QVLayer *b = p.Blot(150, 150);
  p.g.page.page->SetCurrentLayer(a);
  ulSetKeyStateProc(ShiftDown);
  p.Click(150, 150);
  // The key hook is global, so it is taken out straight after the click, before the expectations
  // and the tests that follow.
  ulSetKeyStateProc(nullptr);
  EXPECT_EQ(p.Current(), a);
  EXPECT_EQ(b->IsSelected(), 1);
}

}  // namespace

}  // namespace layermovetool_test

namespace layermovetool_test {

namespace {

// ---- tone patterns

int g_keys = 0;  // bit 0 Shift, 1 Ctrl, 2 Alt
// The hook is a plain function that receives only the key, so the keys to report are kept in
// g_keys. A value of 3, for example, holds Shift and Ctrl.
int Keys(int key) {
  return (key == VK_SHIFT && (g_keys & 1)) || (key == VK_CONTROL && (g_keys & 2)) || (key == VK_MENU && (g_keys & 4));
}

struct Tone : Move {
  QVToneLayer *tone;
  explicit Tone(int type, int mode) {
    QVLayer *l = g.AddLayer(QVKIND_TONE, 8);
    tone = static_cast<QVToneLayer *>(l);
    tone->GetTone().SetToneType(type);
    tone->GetTone().SetLine(40);
    tone->GetTone().SetDefaultViewAngle(0);
    tone->GetTone().SetScreeningAngle(0);
    // The pattern's offset starts 20 pixels to the right of its angle point, at angle 0 and line
    // value 40. The expected numbers in the tests below are worked out from these values.
    tone->SetToneAnglePoint(UCPointD(100, 100));
    tone->SetToneOffset(UCPointD(120, 100));
    tone->SetMovedAnglePoint(1);
    param.toneMoveMode = mode;
  }
  ~Tone() {
    // Runs also when a failed assertion leaves the test early, so held keys do not carry over into
    // the next test.
    ulSetKeyStateProc(nullptr);
    g_keys = 0;
  }
  void Hold(int keys) {
    g_keys = keys;
    ulSetKeyStateProc(Keys);
  }
  int32_t Angle() const { return tone->GetTone().GetDefaultViewAngle(); }
};

TEST(LayerMoveToneEditing, ModeOneMovesThePatternAndNotTheLayer) {
  Tone t(1, 1);
  const UCPoint extent = t.Offset(t.tone);
  t.Drag(150, 150, 170, 140);
  // The drag of (20, -10) is added to the starting offset (120, 100), giving (140, 90), while the
  // ink extent of the layer stays the same.
  EXPECT_DOUBLE_EQ(t.tone->GetToneOffset().x, 140);
  EXPECT_DOUBLE_EQ(t.tone->GetToneOffset().y, 90);
  EXPECT_EQ(Text(t.Offset(t.tone)), Text(extent)) << "the layer moved";
  ASSERT_EQ(t.History()->GetCount(), 1);
  t.History()->Undo(&t.g.page.view, 0);
  EXPECT_DOUBLE_EQ(t.tone->GetToneOffset().x, 120);

  // A pattern at a right angle moves along the turned step, as far.
  Tone turned(3, 1);
  turned.tone->GetTone().SetDefaultViewAngle(90);
  turned.Drag(150, 150, 170, 150);
  const UCPointD d = turned.tone->GetToneOffset() - UCPointD(120, 100);
  // At 90 degrees a page step of (20, 0) becomes a step along the pattern's other axis: the length
  // stays about 20 and x about 0. The tolerance allows for rounding, and the direction along y is
  // left open.
  EXPECT_NEAR(std::hypot(d.x, d.y), 20, 1.5);
  EXPECT_NEAR(d.x, 0, 1.5) << "the step was not turned into the pattern's frame";
}

TEST(LayerMoveToneEditing, AReversedViewMovesATurnedPatternWithThePointerAsAPlainOne) {
  UCPointD moved[2];
  for (int reversed : {0, 1}) {
    Tone t(3, 1);
    t.tone->GetTone().SetDefaultViewAngle(30);
    t.g.page.view.SetReverse(reversed, 0);
    // The layout is computed anew before the drag, and both runs use the same page points, so the
    // two pattern offsets can be compared directly.
    t.g.page.view.RecalcLayout();
    t.Drag(150, 150, 180, 160);
    moved[reversed] = t.tone->GetToneOffset() - UCPointD(120, 100);
  }
  // The drag of (30, 10) is about 31.6 long. Without this lower bound two patterns that had not
  // moved at all would pass the comparison below.
  EXPECT_GT(std::hypot(moved[0].x, moved[0].y), 20);
  EXPECT_NEAR(moved[1].x, moved[0].x, 2) << "the reversal turned the step the other way";
  EXPECT_NEAR(moved[1].y, moved[0].y, 2) << "the reversal turned the step the other way";
}

TEST(LayerMoveToneEditing, ModeTwoTurnsAndScalesAboutTheAnglePoint) {
  struct Case {
    int keys;
    int wantAngle;
    double wantLine;
    const char *what;
  } cases[] = {
      {0, 90, 50, "a type-2 tone stops at 50, the offset scaled by 50/40"},
      {4, 0, 50, "Alt keeps the angle"},
      {2 | 1, 90, 40, "Ctrl and Shift keep the line value"},
  };
  for (const Case &c : cases) {
    Tone t(2, 2);
    t.Hold(c.keys);
    // From 20 pixels right of the angle point to 40 below it: a quarter turn, twice as far.
    t.tool.OnLButtonDown(t.g.At(120, 100));
    t.tool.OnLButtonDrag(t.g.At(100, 140));
    t.tool.OnLButtonUp(t.g.At(100, 140));
    EXPECT_EQ(t.Angle(), c.wantAngle) << c.what;
    EXPECT_DOUBLE_EQ(t.tone->GetTone().GetLine(), c.wantLine) << c.what;
    const UCPointD off = t.tone->GetToneOffset();
    const double ratio = c.wantLine / 40;
    // The offset's distance from the angle point is scaled: 100 + 20 * 1.25 = 125, or 120 when the
    // line value is kept. It is not turned along with the angle, since x is the same in the first
    // two cases.
    EXPECT_NEAR(off.x, 100 + 20 * ratio, 1e-6) << c.what;
    EXPECT_GE(t.History()->GetCount(), 1) << c.what;
  }
}

TEST(LayerMoveToneEditing, AStepFromTheAnglePointDoesNotScale) {
  Tone t(5, 2);
  t.tone->GetTone().SetImageResolution(600);
  // The press is exactly on the angle point, so the starting distance is 0 and a scale of 30 / 0
  // has no meaning. The resolution must stay at 600 and not become infinite.
  t.tool.OnLButtonDown(t.g.At(100, 100));
  t.tool.OnLButtonDrag(t.g.At(130, 100));
  t.tool.OnLButtonUp(t.g.At(130, 100));
  EXPECT_TRUE(std::isfinite(t.tone->GetTone().GetImageResolution()));
  EXPECT_DOUBLE_EQ(t.tone->GetTone().GetImageResolution(), 600);
}

TEST(LayerMoveToneEditing, ModeThreeMovesTheAnglePointAndTypeSevenIsLeftAlone) {
  Tone t(2, 3);
  t.Drag(100, 100, 130, 110);
  EXPECT_DOUBLE_EQ(t.tone->GetToneAnglePoint().x, 130);
  EXPECT_DOUBLE_EQ(t.tone->GetToneAnglePoint().y, 110);
  EXPECT_EQ(t.History()->GetCount(), 1);

  // Each pattern mode is refused for type 7: the offset and the angle point keep their starting
  // values, and the gesture leaves no step in the history.
  for (int mode : {1, 2, 3}) {
    Tone seven(7, mode);
    seven.Drag(150, 150, 190, 170);
    EXPECT_DOUBLE_EQ(seven.tone->GetToneOffset().x, 120) << mode;
    EXPECT_DOUBLE_EQ(seven.tone->GetToneAnglePoint().x, 100) << mode;
    EXPECT_EQ(seven.History()->GetCount(), 0) << mode;
  }

  Tone back(2, 2);
  back.tool.OnLButtonDown(back.g.At(120, 100));
  back.tool.OnLButtonDrag(back.g.At(100, 140));
  // Back at the press point the angle difference is 0 and the scale 1, so the tone's values equal
  // those at the start even though the step before had changed them.
  back.tool.OnLButtonDrag(back.g.At(120, 100));
  back.tool.OnLButtonUp(back.g.At(120, 100));
  EXPECT_EQ(back.History()->GetCount(), 0) << "a drag back to its start recorded tone steps";
}

}  // namespace

}  // namespace layermovetool_test
