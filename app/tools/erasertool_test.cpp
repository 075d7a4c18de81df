/*
 * Checks the eraser from its settings up to whole gestures on a page. The first tests cover the
 * parameter corrections and the two pure decision functions; the gesture tests then press, drag
 * and release on raster and vector layers and look at the pixels or strokes left behind. The last
 * two write preference files into one temporary directory that they share, and the final one
 * removes it. In the gesture tests the tool is given its parameters before Initialize and loses
 * them again at the end.
 */
#include "app/tools/erasertool.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include <memory>
#include <string>

#include "app/tools/testsupport/pengesture.h"
#include "app/tools/toolevent.h"
#include "app/windows/pagedochandler.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucpreferencefile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvrulerlayer.h"
#include "core/frames/qvrulervanish.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"
#include "platform/win/windriver.h"

namespace {

TEST(EraserParam, KeysAndCorrection) {
  CEraserToolParam p;
  EXPECT_EQ(p.m_vectorEraseLine, 0);
  EXPECT_EQ(p.m_trimReferAllLayer, 0);
  EXPECT_EQ(p.m_sampling.GetFlags(), 0u) << "no sampling keys";
  EXPECT_EQ(p.m_shape.GetFlags() & 0x20u, 0u);
  EXPECT_EQ(std::string(p.GetKindInfo()->kindName), "eraser");
  // Both values are out of range, but they are corrected differently: 7 is clamped to 2, while 5
  // falls back to 0.
  p.m_vectorEraseLine = 7;
  p.m_trimReferAllLayer = 5;
  EXPECT_EQ(p.CorrectWrongValue(), 1);
  EXPECT_EQ(p.m_vectorEraseLine, 2);
  EXPECT_EQ(p.m_trimReferAllLayer, 0);
  UCTArray<PANEVIEWSTATE> panes;
  p.GetDefaultPanes(panes);
  ASSERT_EQ(panes.GetSize(), 4);
  EXPECT_EQ(panes[2].kind, ToolFourCC("ESGL"));
}

TEST(EraserDecisions, ScratchAndCutArguments) {
  EXPECT_EQ(EraserUsesScratch(1, 0, 0, 1, 0), 0);
  EXPECT_EQ(EraserUsesScratch(1, 1, 0, 1, 0), 1);
  EXPECT_EQ(EraserUsesScratch(0, 1, 0, 1, 0), 0) << "a selection counts only with a view";
  EXPECT_EQ(EraserUsesScratch(1, 0, 1, 1, 0), 1);
  EXPECT_EQ(EraserUsesScratch(1, 0, 0, 0x80001, 0), 1);
  EXPECT_EQ(EraserUsesScratch(1, 0, 0, 1, 1), 1);
  struct Case {
    int eraseMode, trimAll;
    unsigned mode;
    int trim;
  } cases[] = {{0, 1, 0, 0}, {1, 1, 1, 0}, {2, 0, 0, 1}, {2, 1, 0, 2}};
  for (const Case &c : cases) {
    // 9 is no valid result for either output, so the checks also show that both are written.
    unsigned mode = 9;
    int trim = 9;
    EraserCutArguments(c.eraseMode, c.trimAll, mode, trim);
    EXPECT_EQ(mode, c.mode) << c.eraseMode;
    EXPECT_EQ(trim, c.trim) << c.eraseMode;
  }
}

TEST(EraserGesture, ClearsItsFootprintOnRaster) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  // Without anti-aliasing the eraser cuts straight from the layer; with it the footprint goes
  // through the scratch layer. Both ways must clear the same spot.
  for (int antiAlias = 0; antiAlias < 2; ++antiAlias) {
    // Filled again for each pass, since the pass before has erased a part.
    layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0xFF000000u);
    const int inked = LayerByte(layer, 100, 100);
    CEraserTool eraser;
    CEraserToolParam param;
    param.m_shape.m_antiAlias = antiAlias;
    eraser.SetParam(&param);
    eraser.Initialize();
    g.Stroke(eraser, 40, 100, 160);
    EXPECT_EQ(eraser.GetTarget().drawingMode, antiAlias ? 2 : 0);
    EXPECT_NE(LayerByte(layer, 100, 100), inked) << antiAlias;
    // This point lies 60 pixels below the stroke, so it must keep its ink.
    EXPECT_EQ(LayerByte(layer, 100, 160), inked) << antiAlias;
    EXPECT_FALSE(eraser.GetDirtyRect().IsRectEmpty());
    // param is declared after eraser and so is destroyed first; without this the eraser would hold
    // a dangling pointer when its own destructor runs.
    eraser.SetParam(nullptr);
  }
}

// Counts by walking the linked list. The layer must be a V4 vector layer, as the cast's result is
// used unchecked.
int StrokeCount(QVLayer *layer) {
  auto *v = dynamic_cast<QVVectorV4Layer *>(layer);
  int n = 0;
  for (QVVStroke *s = v->GetDataBase()->GetStroke().GetHead(); s; s = s->next) ++n;
  return n;
}

TEST(EraserGesture, DeletesTouchedVectorLines) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
  CPenTool pen;
  CPenToolParam penParam;
  pen.SetParam(&penParam);
  pen.Initialize();
  g.Stroke(pen, 40, 100, 160);
  ASSERT_EQ(StrokeCount(layer), 1) << "the pen commits its stroke";
  pen.SetParam(nullptr);

  CEraserTool eraser;
  CEraserToolParam param;
  // Mode 1 removes whole lines. The eraser crosses the line only at x 100, so a count of 0 shows
  // that the untouched ends went too; a partial erase would leave pieces.
  param.m_vectorEraseLine = 1;
  eraser.SetParam(&param);
  eraser.Initialize();
  eraser.OnLButtonDown(g.At(100, 60));
  // Steps of 5 pixels take the eraser across the line at y 100.
  for (int y = 65; y <= 140; y += 5) eraser.OnLButtonDrag(g.At(100, y));
  eraser.OnLButtonUp(g.At(100, 140));
  EXPECT_EQ(StrokeCount(layer), 0);
  eraser.SetParam(nullptr);
}

// Draws a straight line with 19 drags between press and release, using its own pen. From x 40 to
// 260 the first drag is at 40 + 220 / 20 = 51 and the tenth at 150. The small pen size keeps the
// line's bounds near the given coordinates.
void PenLine(PenGesture &g, int x0, int y0, int x1, int y1) {
  CPenTool pen;
  CPenToolParam param;
  param.m_general.m_size = UCLength(4, 0, 600);
  pen.SetParam(&param);
  pen.Initialize();
  const int n = 20;
  pen.OnLButtonDown(g.At(x0, y0));
  for (int i = 1; i < n; ++i) pen.OnLButtonDrag(g.At(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n));
  pen.OnLButtonUp(g.At(x1, y1));
  pen.SetParam(nullptr);
}

// With a selection only the selected part of a line goes, the rest is kept as two pieces.
TEST(EraserGesture, VectorEraseStaysInsideTheSelection) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
  PenLine(g, 40, 100, 260, 100);
  ASSERT_EQ(StrokeCount(layer), 1);
  // Covers x 100 to 200 of a line running from 40 to 260, while the eraser sweeps from 20 to 280.
  // Without the mask nothing of the line would remain.
  g.Select(UCRect(100, 50, 200, 150));
  CEraserTool eraser;
  CEraserToolParam param;
  param.m_general.m_size = UCLength(30, 0, 600);
  eraser.SetParam(&param);
  eraser.Initialize();
  g.Stroke(eraser, 20, 100, 280);
  int left = 0, right = 0;
  // Two pieces remain, and together they still reach from about 40 to about 260. The 6 pixels of
  // slack allow for the pen's width and the cut's edge.
  EXPECT_EQ(StrokeSpan(layer, left, right), 2);
  EXPECT_NEAR(left, 40, 6);
  EXPECT_NEAR(right, 260, 6);
  // Nothing of the line is left inside the selection.
  for (QVVStroke *s = dynamic_cast<QVVectorV4Layer *>(layer)->GetDataBase()->GetStroke().GetHead(); s; s = s->next)
    EXPECT_TRUE(s->bound.right / 16 <= 106 || s->bound.left / 16 >= 194) << s->bound.left / 16 << ".." << s->bound.right / 16;
  eraser.SetParam(nullptr);
}

// Trimming cuts a touched line back to its crossing: with another visible layer's lines only when asked.
TEST(EraserGesture, TrimsAtCrossingsOfOtherLayersWhenAsked) {
  for (int allLayers = 0; allLayers < 2; ++allLayers) {
    PenGesture g;
    g.AddLayer(QVKIND_VECTOR_V4);
    // Drawn before the second AddLayer, so that it lies on the layer below the erased one.
    PenLine(g, 150, 40, 150, 160);  // the crossing line, on the lower layer
    QVLayer *layer = g.AddLayer(QVKIND_VECTOR_V4);
    PenLine(g, 40, 100, 260, 100);
    PenLine(g, 60, 60, 60, 140);  // a crossing of its own, left of the touch
    CEraserTool eraser;
    CEraserToolParam param;
    param.m_vectorEraseLine = 2;
    param.m_trimReferAllLayer = allLayers;
    eraser.SetParam(&param);
    eraser.Initialize();
    // Touches the horizontal line at x 220. Nothing crosses it further right, so that end goes
    // completely; to the left the cut stops at 150 if the lower layer counts, otherwise at 60.
    eraser.OnLButtonDown(g.At(220, 90));
    eraser.OnLButtonDrag(g.At(220, 100));
    eraser.OnLButtonUp(g.At(220, 110));
    int left = 0, right = 0;
    StrokeSpan(layer, left, right);
    EXPECT_NEAR(right, allLayers ? 150 : 60, 6) << "the line ends at the nearest crossing asked for";
    eraser.SetParam(nullptr);
  }
}

// Snapped to a vanishing point, the eraser shows a provisional piece while the direction is unknown; once
// the direction is chosen that piece leaves the footprint, so only the line towards the point is erased.
TEST(EraserGesture, TheProvisionalPieceGoesOnceTheDirectionIsChosen) {
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  layer->GetOffscreenImage()->RectFill(UCRect(0, 0, 300, 400), 0, 0xFF000000u);
  const int inked = LayerByte(layer, 100, 100);
  QVLayer *rulers = g.page.Add(QVKIND_RULER, -1, 0, 0);
  auto *vanish = new QVRulerVanishV3;
  while (vanish->GetVanishCount() > 0) vanish->DeleteVanishPoint(0);
  // The point is given in 1/16 pixel, so it lies at pixel (1000, 100). That is level with the
  // press at (100, 100), which makes the snapped line horizontal.
  vanish->AddVanishPoint(UCPointD(1000 * 16, 100 * 16), UCPointD(0, 0), 0, 5.0, 0xFFC0C0C0u);
  vanish->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(vanish);
  rulers->SetCommonLayer(1);  // its rulers serve every layer
  // The raster layer is made current again after the ruler layer was added, so the stroke erases
  // it.
  g.page.page->SetCurrentLayer(layer);
  // Must be on before the press: SetTarget asks the view for its snap state when it chooses the
  // scratch layers, and the provisional piece can be taken back only there.
  g.page.view.SetSnap(1);
  g.page.view.SetSnapMode(QVSNAP_RULER_VANISH);
  // The clock now moves only when the test advances it, so the result does not depend on the
  // machine's speed.
  winDriverUseTestClock(true);
  CEraserTool eraser;
  CEraserToolParam param;
  param.m_general.m_size = UCLength(10, 0, 600);
  eraser.SetParam(&param);
  eraser.Initialize();
  eraser.OnLButtonDown(g.At(100, 100));
  // Downwards first, while the snap waits.
  eraser.OnLButtonDrag(g.At(100, 110));
  eraser.OnLButtonDrag(g.At(100, 118));
  // Sub-state 2 is one of the two that CEraserTool::Waiting accepts, so the downward piece drawn
  // so far is still provisional.
  ASSERT_EQ(eraser.GetPenOpAt(0)->GetSnap().GetSubState(), 2);
  winDriverAdvanceClock(250);
  for (int x = 110; x <= 200; x += 10) eraser.OnLButtonDrag(g.At(x, 100));
  eraser.OnLButtonUp(g.At(200, 100));
  winDriverUseTestClock(false);
  EXPECT_EQ(eraser.GetTarget().drawingMode, 2);
  EXPECT_NE(LayerByte(layer, 150, 100), inked) << "erased along the line to the point";
  // The downward drags reached y 118, so this point was inside the provisional piece, but it is 16
  // pixels away from the final line.
  EXPECT_EQ(LayerByte(layer, 100, 116), inked) << "nothing left of the provisional piece";
  eraser.SetParam(nullptr);
  g.page.view.SetSnapMode(0);
  g.page.view.SetSnap(0);
}

}  // namespace

namespace {

std::string TempPath(const char *name) {
  // A static local is initialised once, so all tests using this helper share one directory.
  // mkdtemp writes the final name into its argument, which is why the pattern is a local array and
  // not a literal.
  static const std::string dir = [] {
    char pattern[] = "/tmp/qv_eraser_test_XXXXXX";
    return std::string(mkdtemp(pattern));
  }();
  return dir + "/" + name;
}

TEST(PenBlockFiles, RoundTripTheLineToolKeys) {
  const UCFilePath path(TempPath("eraser.pff").c_str());
  CEraserToolParam out;
  out.m_magnetOn = 1;
  out.m_magnetPower = 3;
  out.m_removeOverlap = 1;
  out.m_syncViewScale = 1;
  out.m_vectorEraseLine = 2;
  out.m_trimReferAllLayer = 1;
  ASSERT_TRUE(out.SaveFile(&path));
  // A new object starts with erase mode 0, so the 2 expected below can come only from the file.
  CEraserToolParam in;
  ASSERT_TRUE(in.LoadFile(path));
  EXPECT_EQ(in.m_magnetOn, 1);
  EXPECT_EQ(in.m_magnetPower, 3);
  EXPECT_EQ(in.m_removeOverlap, 1);
  EXPECT_EQ(in.m_syncViewScale, 1);
  EXPECT_EQ(in.m_vectorEraseLine, 2);
  EXPECT_EQ(in.m_trimReferAllLayer, 1);
  std::remove(path);
}

TEST(PenBlockFiles, BadAndMissingEraserKeys) {
  const UCFilePath path(TempPath("bad.pff").c_str());
  {
    // The inner scope destroys the writer before LoadFile opens the same path.
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    // 5 is outside the modes 0 to 2, and the trim key is left out on purpose to test its default.
    f.SetPreferenceFile("VectorEraseLine", int32_t{5});
    f.SetPreferenceFile("MagnetPower", int32_t{40});
  }
  CEraserToolParam in;
  // Set to 0 so that the 1 expected below must come from reading the file.
  in.m_trimReferAllLayer = 0;
  in.LoadFile(path);
  EXPECT_EQ(in.m_vectorEraseLine, 0) << "an unknown mode reads as the first";
  EXPECT_EQ(in.m_trimReferAllLayer, 1) << "missing: trim against every layer";
  // The magnet power of 40 is brought down to 3 by this call.
  in.CorrectWrongValue();
  EXPECT_EQ(in.m_magnetPower, 3);
  std::remove(path);
  // rmdir removes only an empty directory, so each test has to delete its own file first. A later
  // test using TempPath would find the directory gone, so this one has to stay last.
  rmdir(TempPath("").c_str());
}

}  // namespace
