/*
 * Tests the line-drawing tools from the decision made at press up to the finished stroke. The
 * first group calls the target, mode, flag and parameter functions directly and compares their
 * results with fixed numbers. The gesture group gives a tool a parameter block, initializes it,
 * runs a stroke over a test page, and then reads layer bytes, vector stroke counts or the undo
 * history. One of these tests stops between drag and release to inspect the scratch manager, which
 * is reached through QVMain and not through the tool. The last test creates real option panes in a
 * host window and moves one of them from one block to another.
 */
#include "app/tools/pentool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "app/history/domanager.h"
#include "app/tools/erasertool.h"
#include "app/dialogs/penpanes.h"
#include "app/tools/testsupport/pengesture.h"
#include "app/windows/pagedochandler.h"
#include "app/tools/toolevent.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucpreferencefile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "common/window/ucwenv.h"
#include "core/layers/qvlayer.h"
#include "core/documents/qvmain.h"
#include "core/layers/qvdummylayermanager.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "platform/res/qvres.h"

namespace pentool_test {

namespace {

// Each row sets just the inputs that matter to it; the rest keep the defaults of PEN_TARGET_INPUT,
// such as full layer opacity of 256. The last three columns are the expected drawingMode,
// mergeMode and headKind. Rows come in near pairs, so a failure points at one input: with a
// selection, alpha 255 merges with 2, alpha 128 with 3, and alpha 128 with the transparent flag
// with 5.
TEST(PenTarget, DrawingAndMergeModes) {
  struct Case {
    const char *what;
    PenKind kind;
    uint32_t layerKind;
    int bits, alphaByte, transparent, antiAlias, selection, sampled, parentTranslucent;
    int mode, merge, head;
  } cases[] = {
      {"plain 8-bit pen draws direct", PenKind::pen, 1, 8, 255, 0, 0, 0, 0, 0, 0, 0, 1},
      {"sampling goes through the layer", PenKind::pen, 1, 8, 255, 0, 0, 0, 1, 0, 1, 2, 1},
      {"anti-alias uses the scratch layers", PenKind::pen, 1, 8, 255, 0, 1, 0, 0, 0, 2, 2, 8},
      {"a selection uses the scratch layers", PenKind::pen, 1, 8, 255, 0, 0, 1, 0, 0, 2, 2, 1},
      {"translucent colour blends", PenKind::pen, 1, 8, 128, 0, 0, 1, 0, 0, 2, 3, 1},
      {"transparent erases", PenKind::pen, 1, 8, 128, 1, 0, 1, 0, 0, 2, 5, 1},
      {"a translucent folder above blends", PenKind::pen, 1, 8, 255, 0, 0, 1, 0, 1, 2, 3, 1},
      {"vector layers always through scratch", PenKind::pen, 0x80001, 8, 255, 1, 0, 0, 0, 0, 2, 2, 1},
      {"pencil on 8 bits", PenKind::pencil, 1, 8, 255, 0, 1, 0, 0, 0, 2, 6, 8},
      {"pencil on 8 bits erasing", PenKind::pencil, 1, 8, 255, 1, 0, 0, 0, 0, 2, 7, 8},
      {"pencil below 8 bits", PenKind::pencil, 1, 1, 255, 0, 0, 0, 1, 0, 1, 3, 1},
      {"pencil below 8 bits erasing", PenKind::pencil, 1, 1, 255, 1, 0, 0, 1, 0, 1, 5, 1},
      {"tone layers blend", PenKind::magic, 0x101, 8, 255, 0, 0, 0, 1, 0, 1, 3, 1},
  };
  for (const Case &c : cases) {
    PEN_TARGET_INPUT in;
    in.kind = c.kind;
    in.layerKind = c.layerKind;
    in.bitCount = c.bits;
    // DecidePenTarget takes opacity from the top byte, so 128 becomes 0x80000000, a half-opaque
    // black. The transparent flag is a separate input and does not follow from this byte.
    in.color = static_cast<uint32_t>(c.alphaByte) << 24;
    in.transparent = c.transparent;
    in.antiAliasKey = c.antiAlias;
    in.selection = c.selection;
    in.sampled = c.sampled;
    in.parentTranslucent = c.parentTranslucent;
    PEN_TARGET_RESULT out;
    DecidePenTarget(in, out);
    EXPECT_EQ(out.drawingMode, c.mode) << c.what;
    EXPECT_EQ(out.mergeMode, c.merge) << c.what;
    EXPECT_EQ(out.headKind, c.head) << c.what;
  }
}

// A vector line takes its colour but not its translucency: 0x00123456 with the transparent flag
// still comes out as 0xFF123456 with alpha 255.
TEST(PenTarget, VectorAndLowBitColours) {
  PEN_TARGET_INPUT in;
  in.layerKind = 0x80001;
  in.color = 0x00123456;
  in.transparent = 1;
  PEN_TARGET_RESULT out;
  DecidePenTarget(in, out);
  EXPECT_EQ(out.color, 0xFF123456u);
  EXPECT_EQ(out.alpha, 255);
  // The input block is reused, so whatever is not assigned again carries over. The last call
  // therefore still has bitCount 1 and colour 0x80000000, and with layer kind 5 and dithering
  // preferred the 0x80 is kept as alpha 128 instead of being raised to 255.
  in.layerKind = 1;
  in.bitCount = 1;
  in.color = 0x80000000u;
  in.transparent = 0;
  DecidePenTarget(in, out);
  EXPECT_EQ(out.alpha, 255) << "no dithering: a part alpha is full";
  in.layerKind = 5;
  in.ditherPref = 1;
  DecidePenTarget(in, out);
  EXPECT_EQ(out.alpha, 128);
}

// The two 32-bit rows differ in intoScratch alone: an erasing pen gets mode 3 when it renders into
// the layer but 0 into the scratch layer, because there the erasing is left to the merge.
TEST(PenTarget, DrawerModeAndRects) {
  EXPECT_EQ(PenDrawerMode(PenKind::pencil, 8, 255, 0, 0, 0), 2);
  EXPECT_EQ(PenDrawerMode(PenKind::pencil, 1, 255, 0, 1, 0), 1);
  EXPECT_EQ(PenDrawerMode(PenKind::pen, 1, 128, 0, 0, 0), 1);
  EXPECT_EQ(PenDrawerMode(PenKind::pen, 32, 128, 1, 0, 0), 3);
  EXPECT_EQ(PenDrawerMode(PenKind::pen, 32, 128, 1, 0, 1), 0);
  // The expected rectangle is larger than a plain division by 16. It matches truncation toward
  // zero, then one pixel less at left and top and two more at right and bottom: -20 gives -1 then
  // -2, 33 gives 2 then 1, and 160 and 170 both give 10 then 12.
  EXPECT_EQ(PenRectToPixels(UCRect(-20, 33, 160, 170)), UCRect(-2, 1, 12, 12));
}

// The expected values are sums of bits. 0x1 stands in the rows where no control is set and corners
// are not sharp, and pressure on the width replaces it with 0x2. Both rows with sharp corners
// contain 0x4. The last two rows keep the 0x1 of the first and add a bit for the layer: 0x100 at 1
// bit, 0x200 at 16 bits with a white colour.
TEST(PenHeadFlags, Table) {
  CBrushControlParam none, pressure(CBrushControlParam::kPressure),
      direction(CBrushControlParam::kStrokeDirection), random(CBrushControlParam::kRandom);
  EXPECT_EQ(PenHeadFlags(&none, &none, &none, 0, 8, 0, 1), 0x1u);
  EXPECT_EQ(PenHeadFlags(&pressure, &none, &none, 0, 8, 0, 1), 0x2u);
  EXPECT_EQ(PenHeadFlags(&none, &none, &direction, 1, 8, 0, 1), 0xC4u);
  EXPECT_EQ(PenHeadFlags(&none, &pressure, &random, 1, 8, 0, 0), 0x80Cu);
  EXPECT_EQ(PenHeadFlags(&none, &none, &none, 0, 1, 0, 1), 0x101u);
  EXPECT_EQ(PenHeadFlags(&none, &none, &none, 0, 16, 0xFFFFFF, 1), 0x201u);
}

// The magic pen and pencil blocks derive from the pen's, so their constructors must take away what
// the pen's has set up. In the sampling flags the magic pen lacks 0x20002 of the pen's 0x30007,
// and the pencil lacks 0x4.
TEST(PenToolParam, BlocksDifferByKind) {
  CPenToolParam pen;
  CMagicToolParam magic;
  CPencilToolParam pencil;
  EXPECT_EQ(pen.m_sampling.GetFlags(), 0x30007u);
  EXPECT_EQ(magic.m_sampling.GetFlags(), 0x10005u) << "no in/out lines";
  EXPECT_EQ(pencil.m_sampling.GetFlags(), 0x30003u) << "no sharp corners";
  EXPECT_EQ(pen.m_general.m_sizeControl.m_flags, CBrushControlParam::kPressure);
  EXPECT_EQ(magic.m_general.m_sizeControl.m_flags, 0u);
  EXPECT_EQ(pencil.m_color.m_opacityControl.m_flags, CBrushControlParam::kPressure);
  EXPECT_EQ(pencil.m_shape.GetFlags() & 0x30u, 0u) << "anti-alias and keep alpha are not the pencil's";
  EXPECT_EQ(std::string(pen.GetKindInfo()->kindName), "pen");
  EXPECT_EQ(std::string(pencil.GetKindInfo()->kindName), "pencil");
  EXPECT_NEAR(pen.m_general.m_size.GetAs(2), 0.5, 1e-9);
  UCTArray<PANEVIEWSTATE> panes;
  pen.GetDefaultPanes(panes);
  // An ASSERT, because the next line indexes the array. The count has to agree with GetPaneCount,
  // and index 2 has to be the same pane that GetPaneInfo describes for 2.
  ASSERT_EQ(panes.GetSize(), 4);
  EXPECT_EQ(panes[2].kind, ToolFourCC("PNGL"));
}

// Powers 1 to 3 give the distances 8, 12 and 20. The loop goes one step beyond at each end to show
// that 0 and 4 give no distance even with the magnet on.
TEST(PenToolParam, MagnetDistanceAndCorrection) {
  CPenToolParam p;
  const int expected[] = {0, 8, 12, 20, 0};
  for (int power = 0; power <= 4; ++power) {
    p.m_magnetOn = 1;
    p.m_magnetPower = power;
    EXPECT_EQ(p.GetMagnetDistance(), expected[power]) << power;
  }
  p.m_magnetOn = 0;
  EXPECT_EQ(p.GetMagnetDistance(), 0);
  // The two kinds of setting are corrected differently. A switch that is neither 0 nor 1 is turned
  // off, so 7 becomes 0 and not 1, while a power that is too high is brought down to the top of
  // its range, 9 to 3.
  p.m_magnetOn = 7;
  p.m_removeOverlap = -1;
  p.m_magnetPower = 9;
  EXPECT_EQ(p.CorrectWrongValue(), 1);
  EXPECT_EQ(p.m_magnetOn, 0);
  EXPECT_EQ(p.m_removeOverlap, 0);
  EXPECT_EQ(p.m_magnetPower, 3);
  p.m_magnetOn = 1;
  p.m_removeOverlap = 1;
  p.CorrectWrongValue();
  EXPECT_EQ(p.m_magnetOn, 1) << "a valid setting survives";
  EXPECT_EQ(p.m_removeOverlap, 1);
}

TEST(PenTool, EntriesAndStartTest) {
  CPenTool pen;
  CMagicTool magic;
  CPencilTool pencil;
  EXPECT_EQ(pen.GetNameID(), 6014);
  EXPECT_EQ(magic.GetNameID(), 6035);
  EXPECT_EQ(pencil.GetNameID(), 6045);
  EXPECT_EQ(pen.GetKindId(), ToolFourCC("PEN "));
  std::unique_ptr<CToolParam> block(pencil.CreateParam());
  EXPECT_NE(dynamic_cast<CPencilToolParam *>(block.get()), nullptr);
  EXPECT_EQ(pen.WantsAllPackets() + pen.AllowsColorPick() + pen.AllowsBrushResize(), 3);

  // CanStart judges the page's current layer, so each layer has to be made current before the
  // question is put. The same page serves both answers, which leaves the layer kind as the
  // difference.
  TestPage page;
  QVLayer *vector = page.Add(0x80001);
  page.page->SetCurrentLayer(vector);
  EXPECT_EQ(pencil.CanStart(&page.view), 0) << "the pencil refuses vector layers";
  EXPECT_EQ(pen.CanStart(&page.view), 1);
  QVLayer *raster = page.Add(1);
  page.page->SetCurrentLayer(raster);
  EXPECT_EQ(pencil.CanStart(&page.view), 1);
}

// The circle rate is a percentage and the aspect a fraction, hence 50 against 0.5.
TEST(PenTool, BrushSizeDescription) {
  CPenToolParam p;
  p.m_shape.m_headType = 2;
  p.m_shape.m_cornerCount = 5;
  p.m_shape.m_circleRate = 50;
  BRUSHSIZEINFO info;
  CPenToolBase::FillBrushSize(&p, 2, 2.0, info);
  EXPECT_EQ(info.cursorState, 2);
  EXPECT_EQ(info.shapeKind, 2);
  EXPECT_EQ(info.polygonCount, 5);
  EXPECT_DOUBLE_EQ(info.aspect, 0.5);
  // Saved because the second call overwrites info. At a view scale of 2.0 the size without
  // m_syncViewScale is twice the size with it, so turning the setting on takes the view scale out
  // of the result.
  const int unscaled = info.viewSize;
  p.m_syncViewScale = 1;
  CPenToolBase::FillBrushSize(&p, 2, 2.0, info);
  EXPECT_EQ(unscaled, 2 * info.viewSize);
  // The description holds a pointer to the block's own length, not a copy, so it must not be used
  // after the block is gone.
  EXPECT_EQ(info.length, &p.m_general.m_size);
}

}  // namespace

namespace {

TEST(PenToolGesture, InksARasterLayerAndMarksTheChange) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  // Direct drawing, and the scratch layers with their merge at release.
  for (int antiAlias = 0; antiAlias < 2; ++antiAlias) {
    CPenTool tool;
    CPenToolParam param;
    param.m_shape.m_antiAlias = antiAlias;
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
    // The passes share one layer, so each gets its own row, 60 and then 160. The blank samples at
    // 120 and 220 lie clear of both strokes.
    const int y = 60 + 100 * antiAlias;
    g.Stroke(tool, 40, y, 160);
    EXPECT_EQ(tool.GetTarget().drawingMode, antiAlias ? 2 : 0);
    EXPECT_EQ(tool.IsDrawing(), 0);
    // The reference is read from the layer itself, so the checks do not depend on which byte value
    // stands for empty.
    const int blank = LayerByte(layer, 100, y + 60);
    EXPECT_NE(LayerByte(layer, 100, y), blank) << antiAlias;
    EXPECT_NE(LayerByte(layer, 100, y + 4), blank) << "the width is inked, not only the centre line";
    EXPECT_NE(LayerByte(layer, 155, y), blank) << "inked up to the release";
    const UCRect dirty = tool.GetDirtyRect();
    EXPECT_TRUE(dirty.PtInRect(UCPoint(100, y))) << antiAlias;
    EXPECT_FALSE(dirty.PtInRect(UCPoint(100, y + 60))) << antiAlias;
    // The block is declared after the tool and is therefore destroyed first. Detaching it here
    // keeps the tool's destructor from meeting a dead pointer; the other gesture tests do the
    // same.
    tool.SetParam(nullptr);
  }
}

}  // namespace

namespace {

// Counts by walking the database's linked list from its head. The layer must be a QVVectorV4Layer,
// since the result of the cast is used at once.
int StrokeCount(QVLayer *layer) {
  auto *v = dynamic_cast<QVVectorV4Layer *>(layer);
  int n = 0;
  for (QVVStroke *s = v->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
  return n;
}

// The thin line from 60 to 140 lies wholly under the wide one from 40 to 160. With removal on, the
// first goes and the second comes, leaving one; with it off, both remain. A new page in each pass
// starts the count at zero.
TEST(PenToolGesture, RemovesCoveredVectorLinesOnlyWhenAsked) {
  for (int remove = 0; remove < 2; ++remove) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
    CPenTool pen;
    CPenToolParam thin;
    pen.SetParam(&thin);
    pen.Initialize();
    g.Stroke(pen, 60, 100, 140);
    ASSERT_EQ(StrokeCount(layer), 1);
    CPenToolParam wide;
    wide.m_general.m_size = UCLength(3.0, 2);
    wide.m_removeOverlap = remove;
    pen.SetParam(&wide);
    g.Stroke(pen, 40, 100, 160);
    EXPECT_EQ(StrokeCount(layer), remove ? 1 : 2) << remove;
    pen.SetParam(nullptr);
  }
}

}  // namespace

namespace {

// Anti-aliasing is not asked for here, yet the pencil still goes through the scratch layers,
// unlike a plain pen on the same kind of layer.
TEST(PenToolGesture, PencilMergesItsScratchLayer) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  CPencilTool tool;
  CPencilToolParam param;
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
  g.Stroke(tool, 40, 60, 160);
  EXPECT_EQ(tool.GetTarget().drawingMode, 2);
  EXPECT_EQ(tool.GetTarget().mergeMode, 6);
  const int blank = LayerByte(layer, 100, 120);
  EXPECT_NE(LayerByte(layer, 100, 60), blank);
  tool.SetParam(nullptr);
}

}  // namespace

namespace {

TEST(PenToolGesture, OneUndoStepRestoresTheLayer) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  // Gives the whole area one known value, so that a single sampled byte can later stand for every
  // pixel in the comparison after undo.
  layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0xFFFFFFFFu);
  g.page.handler->BackupLayer(layer, 0);  // as when the layer became current
  const int before = LayerByte(layer, 100, 60);
  CPenTool tool;
  CPenToolParam param;
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
  g.Stroke(tool, 40, 60, 160);
  ASSERT_NE(LayerByte(layer, 100, 60), before);
  CDoManager *history = g.page.handler->GetDoManager();
  ASSERT_NE(history, nullptr);
  // Flushed before counting so that a step still held back is in the list. Press, drag and release
  // together must have made exactly one.
  history->FlushDelayed();
  ASSERT_EQ(history->GetCount(), 1);
  history->Undo(&g.page.view, 0);
  int changed = 0;
  // The scan reaches 15 pixels beyond the stroke's path on every side (y 60, x 40 to 160), so ink
  // from the line's width that undo had left behind would be counted too.
  for (int y = 45; y <= 75; ++y)
    for (int x = 25; x <= 175; ++x) changed += LayerByte(layer, x, y) != before;
  EXPECT_EQ(changed, 0) << "every pixel the stroke touched is back";
  tool.SetParam(nullptr);
}

}  // namespace

namespace {

// What the press hands the scratch manager, looked at while the gesture is in progress.
TEST(PenToolGesture, ScratchManagerGetsTheModes) {
  // The head column is compared with the bit count of the scratch line layer, so 8 means a layer
  // with grades of coverage and 1 a plain on/off one. A folderOpacity of 256 means that no folder
  // is made.
  struct Case {
    const char *what;
    uint32_t layerKind;
    int bits, pencil, antiAlias, clear, folderOpacity;
    int mode, merge, head;
  } cases[] = {
      {"pen, anti-aliased", QVKIND_RASTER_V3, 8, 0, 1, 0, 256, 2, 3, 8},
      {"pen on 32 bits", QVKIND_RASTER_V3, 32, 0, 1, 0, 256, 2, 2, 8},
      {"pen, transparent colour", QVKIND_RASTER_V3, 8, 0, 1, 1, 256, 2, 5, 8},
      {"pen in a translucent folder", QVKIND_RASTER_V3, 32, 0, 1, 0, 128, 2, 3, 8},
      {"pen on a vector layer", QVKIND_VECTOR_V4, 8, 0, 0, 0, 256, 2, 2, 1},
      {"pencil", QVKIND_RASTER_V3, 8, 1, 0, 0, 256, 2, 6, 8},
      {"pen, direct", QVKIND_RASTER_V3, 8, 0, 0, 0, 256, 0, 0, 1},
  };
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(c.layerKind, c.bits);
    if (c.folderOpacity < 256) {
      QVLayer *folder = g.page.page->CreateNewLayer(300, 400, 8, 600, "folder", QVKIND_FOLDER, 1);
      g.page.page->InsertLayer(folder, -1, 0);
      folder->SetTransparency(c.folderOpacity);
      // The indent is what puts the layer inside the folder. The layer is then made current
      // explicitly, so that the press goes to it and not to the folder.
      layer->SetPaletteIndent(1);
      g.page.page->SetCurrentLayer(layer);
    }
    // The cast gives both branches a common type, as the two tool classes are siblings. The next
    // line needs none, because the pencil's block derives from the pen's.
    std::unique_ptr<CPenToolBase> tool(c.pencil ? static_cast<CPenToolBase *>(new CPencilTool) : new CPenTool);
    std::unique_ptr<CPenToolParam> param(c.pencil ? new CPencilToolParam : new CPenToolParam);
    param->m_shape.m_antiAlias = c.antiAlias;
    param->Activate();
    tool->SetParam(param.get());
    tool->Initialize();
    TOOL_EVENT press = g.At(40, 100);
    // A colour with a zero top byte is how a press asks for erasing, which the row expects to see
    // as merge type 5.
    if (c.clear) press.color = 0x00FFFFFFu;
    tool->OnLButtonDown(press);
    tool->OnLButtonDrag(g.At(80, 100));
    // Read before the release, while the scratch layers are still set up for the stroke. Even the
    // direct row expects a source layer and one line layer here, so the manager is prepared
    // whichever drawing mode is chosen.
    QVDummyLayerManager *scratch = QVMain::GetMain()->m_dummyLayerManager;
    EXPECT_EQ(tool->GetTarget().drawingMode, c.mode) << c.what;
    EXPECT_EQ(scratch->GetRenderType(), c.merge) << c.what;
    EXPECT_EQ(scratch->GetSourceLayer(), layer) << c.what;
    ASSERT_EQ(scratch->GetLineLayerCount(), 1) << c.what;
    EXPECT_EQ(scratch->GetLineLayer(0)->GetBitCount(), c.head) << c.what;
    tool->OnLButtonUp(g.At(120, 100));
    tool->SetParam(nullptr);
  }
}

// A new line keeps only its parts inside the selection, rectangular or shaped.
TEST(PenToolGesture, VectorCommitCutsAtTheSelection) {
  // The stroke runs from 40 to 260 and so crosses the selection on both sides. In the second row
  // the gap from 140 to 170 splits it in two; the outer span stays 100 to 200, so it is the stroke
  // count that shows the gap.
  struct Case {
    const char *what;
    UCRect first, second;  // the second one added when not empty
    int strokes, left, right;
  } cases[] = {
      {"rectangle", UCRect(100, 50, 200, 150), UCRect(), 1, 100, 200},
      {"shape of two parts", UCRect(100, 50, 140, 150), UCRect(170, 50, 200, 150), 2, 100, 200},
  };
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
    g.Select(c.first);
    if (!c.second.IsRectEmpty()) g.Select(c.second, SELECT_ADD);
    CPenTool pen;
    CPenToolParam param;
    param.m_general.m_size = UCLength(8, 0, 600);
    pen.SetParam(&param);
    pen.Initialize();
    g.Stroke(pen, 40, 100, 260);
    EXPECT_EQ(StrokeCount(layer), c.strokes) << c.what;
    int left = 0, right = 0;
    StrokeSpan(layer, left, right);
    EXPECT_NEAR(left, c.left, 6) << c.what;
    EXPECT_NEAR(right, c.right, 6) << c.what;
    pen.SetParam(nullptr);
  }
}

// With a selection the covered lines are those under the kept part of the new line.
TEST(PenToolGesture, OverlapRemovalFollowsTheCutLine) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
  CPenTool pen;
  CPenToolParam thin;
  thin.m_general.m_size = UCLength(4, 0, 600);
  pen.SetParam(&thin);
  pen.Initialize();
  g.Stroke(pen, 60, 100, 90);    // outside the selection, under the new line
  g.Stroke(pen, 160, 100, 190);  // inside
  ASSERT_EQ(StrokeCount(layer), 2);
  // Selected after the two thin lines are drawn, otherwise the one from 60 to 90 would have been
  // cut away at its own commit.
  g.Select(UCRect(130, 50, 250, 150));
  CPenToolParam wide;
  wide.m_general.m_size = UCLength(30, 0, 600);
  wide.m_removeOverlap = 1;
  pen.SetParam(&wide);
  g.Stroke(pen, 40, 100, 220);
  // The wide line is cut to 130 to 220 and covers the thin line at 160 to 190, so the count goes
  // from 2 to 1 and back to 2. Removing the wrong thin line would give 2 as well, which is why the
  // left end is checked: it is near 60 if the outside line survived, but about 130 if not.
  EXPECT_EQ(StrokeCount(layer), 2) << "the inside line goes, the new piece comes, the outside line stays";
  int left = 0, right = 0;
  StrokeSpan(layer, left, right);
  EXPECT_LT(left, 70) << "the line outside the selection is kept";
  pen.SetParam(nullptr);
}

// With the magnet a line started at another's end joins it; without, it stays apart.
TEST(PenToolGesture, MagnetJoinsWithinTheConnectDistance) {
  // The second line starts 2 beyond the end of the first, a small gap next to the 20 that power 3
  // gives. When they join, the database holds one stroke instead of two.
  for (int magnet = 0; magnet < 2; ++magnet) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
    CPenTool pen;
    CPenToolParam param;
    param.m_general.m_size = UCLength(4, 0, 600);
    param.m_magnetOn = magnet;
    param.m_magnetPower = 3;
    pen.SetParam(&param);
    pen.Initialize();
    g.Stroke(pen, 40, 100, 120);
    g.Stroke(pen, 122, 100, 200);
    EXPECT_EQ(StrokeCount(layer), magnet ? 1 : 2) << magnet;
    pen.SetParam(nullptr);
  }
}

}  // namespace

namespace {

// Each pane index makes its own dialog class over the block; attaching binds only a pane of that class.
TEST(PenToolParam, PanesByIndexWithTheirTitles) {
  HWND host = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
  ASSERT_TRUE(host);
  UCWindow parent(host);
  // The panes are built from resources, so the resource module has to be the current instance
  // while they are created. The previous handle is kept and put back at the end for the tests that
  // follow.
  const HINSTANCE before = ucwSetInstanceHandle(qvResGetModule());
  CPenToolParam pen;
  CEraserToolParam eraser;
  for (CToolParam *param : {static_cast<CToolParam *>(&pen), static_cast<CToolParam *>(&eraser)}) {
    const bool isEraser = param == &eraser;
    PANEINFO info{};
    ASSERT_EQ(param->GetPaneInfo(info, 1), 1);
    EXPECT_STREQ(info.title, "");
    ASSERT_EQ(param->GetPaneInfo(info, 2), 1);
    EXPECT_STREQ(info.title, "Brush");
    EXPECT_EQ(info.kind, ToolFourCC(isEraser ? "ESGL" : "PNGL"));
    ASSERT_EQ(param->GetPaneInfo(info, 3), 1);
    EXPECT_STREQ(info.title, "Brush shape");
    // Valid indices run from 0 to 3, so 4 is the first one past the end and has to yield no
    // window.
    EXPECT_EQ(param->CreatePane(&parent, 4), nullptr);
    UCWindow *general = param->CreatePane(&parent, 2);
    UCWindow *shape = param->CreatePane(&parent, 3);
    ASSERT_TRUE(general && shape);
    // The general pane's class depends on the block, while the shape pane's class is shared. That
    // sharing is what lets a pen block take over a shape pane made by the eraser's block further
    // down.
    EXPECT_EQ(dynamic_cast<CWEraserGeneralToolDlg *>(general) != nullptr, isEraser);
    EXPECT_EQ(dynamic_cast<CWPenGeneralToolDlg *>(general) != nullptr, !isEraser);
    EXPECT_TRUE(dynamic_cast<CWPenShapeToolDlg *>(shape));
    EXPECT_EQ(GetParent(*general), host);
    // Another block takes over a pane of the right class, never one of another index.
    CPenToolParam other;
    auto *generalPane = dynamic_cast<CWToolOptionDlg *>(general);
    auto *shapePane = dynamic_cast<CWToolOptionDlg *>(shape);
    // Index 2 expects a general pane, so this call must leave the shape pane with its old block.
    // The same pane under index 3 then changes hands, and the general pane is not affected by
    // either call.
    other.AttachPane(shape, 2);
    EXPECT_EQ(shapePane->GetParam(), param);
    other.AttachPane(shape, 3);
    EXPECT_EQ(shapePane->GetParam(), &other);
    EXPECT_EQ(generalPane->GetParam(), param);
    // The windows go before `other` leaves scope, because the shape pane still refers to it. Each
    // native window is destroyed before its C++ object is deleted, so the object is still there
    // for the messages sent during destruction.
    for (UCWindow *w : {general, shape}) {
      DestroyWindow(*w);
      delete w;
    }
  }
  ucwSetInstanceHandle(before);
  DestroyWindow(host);
}

}  // namespace

}  // namespace pentool_test
