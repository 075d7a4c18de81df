#include "app/tools/erasertool.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>

#include <memory>
#include <string>

#include "app/tools/testsupport/pengesture.h"
#include "app/tools/toolevent.h"
#include "app/view/testsupport/pageviewtest.h"
#include "common/image/ucvoffscreen.h"
#include "common/image/ucvoffscreenlock.h"
#include "common/pref/ucpreferencefile.h"
#include "common/vmem/ucvirtualmemory.h"
#include "core/layers/qvlayer.h"
#include "core/layers/qvvectorv4layer.h"
#include "core/vector/qvvec4database.h"

namespace {

TEST(EraserParam, KeysAndCorrection) {
  CEraserToolParam p;
  EXPECT_EQ(p.m_vectorEraseLine, 0);
  EXPECT_EQ(p.m_trimReferAllLayer, 0);
  EXPECT_EQ(p.m_sampling.GetFlags(), 0u) << "no sampling keys";
  EXPECT_EQ(p.m_shape.GetFlags() & 0x20u, 0u);
  EXPECT_EQ(std::string(p.GetKindInfo()->kindName), "eraser");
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
  for (int antiAlias = 0; antiAlias < 2; ++antiAlias) {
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
    EXPECT_EQ(LayerByte(layer, 100, 160), inked) << antiAlias;
    EXPECT_FALSE(eraser.GetDirtyRect().IsRectEmpty());
    eraser.SetParam(nullptr);
  }
}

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
  param.m_vectorEraseLine = 1;
  eraser.SetParam(&param);
  eraser.Initialize();
  eraser.OnLButtonDown(g.At(100, 60));
  for (int y = 65; y <= 140; y += 5) eraser.OnLButtonDrag(g.At(100, y));
  eraser.OnLButtonUp(g.At(100, 140));
  EXPECT_EQ(StrokeCount(layer), 0);
  eraser.SetParam(nullptr);
}

}  // namespace

namespace {

std::string TempPath(const char *name) {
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
    UCPreferenceFile f;
    ASSERT_TRUE(f.OpenPreferenceFile(1, path));
    f.SetPreferenceFile("VectorEraseLine", int32_t{5});
    f.SetPreferenceFile("MagnetPower", int32_t{40});
  }
  CEraserToolParam in;
  in.m_trimReferAllLayer = 0;
  in.LoadFile(path);
  EXPECT_EQ(in.m_vectorEraseLine, 0) << "an unknown mode reads as the first";
  EXPECT_EQ(in.m_trimReferAllLayer, 1) << "missing: trim against every layer";
  in.CorrectWrongValue();
  EXPECT_EQ(in.m_magnetPower, 3);
  std::remove(path);
  rmdir(TempPath("").c_str());
}

}  // namespace
