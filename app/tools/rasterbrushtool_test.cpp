// The raster brushes: their settings, what they hand the pattern drawer, and their dabs on a layer.
#include "app/tools/rasterbrushtool.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QImage>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "app/history/domanager.h"
#include "app/shell/appcolorset.h"
#include "app/shell/apppreference.h"
#include "app/shell/baseapp.h"
#include "app/tools/pentool.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulhooks.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/winmsg.h"

namespace {

struct Folder {
  std::string dir = "/tmp/qv_rasterbrush_test_" + std::to_string(getpid());
  int next = 0;
  Folder() { UCFileOperation::CreateFolder2(dir.c_str()); }
  ~Folder() {
    const std::string cmd = "rm -rf '" + dir + "'";
    if (std::system(cmd.c_str()) != 0) ADD_FAILURE() << cmd;
  }
  UCFilePath NewFile() { return UCFilePath((dir + "/p" + std::to_string(next++) + ".pff").c_str()); }
};

UCFilePath Write(Folder &folder, const std::function<void(UCPreferenceFile &)> &fill) {
  const UCFilePath path = folder.NewFile();
  UCPreferenceFile f;
  EXPECT_TRUE(f.OpenPreferenceFile(1, path));
  f.SetPreferenceFile("Marker", int32_t{1});
  fill(f);
  return path;
}

void Read(const UCFilePath &path, const std::function<void(UCPreferenceFile &)> &use) {
  UCPreferenceFile f;
  ASSERT_TRUE(f.OpenPreferenceFile(0, path));
  use(f);
}

TEST(RasterbrushParam, BrushStyleTexts) {
  Folder folder;
  struct Case {
    const char *text;  // null: no key
    int style;
  } cases[] = {{"AIRBRUSH", 3}, {"brush", 0}, {nullptr, 2}, {"Ribbon", 4}, {"pen", 1}, {"", 0}};
  for (const Case &c : cases) {
    const UCFilePath path = Write(folder, [&](UCPreferenceFile &f) {
      if (c.text) f.SetPreferenceFile("BrushStyle", c.text);
    });
    CRasterbrushToolParam param;
    param.m_brushStyle = 1;
    Read(path, [&](UCPreferenceFile &f) { param.ReadValues(f); });
    EXPECT_EQ(param.m_brushStyle, c.style) << (c.text ? c.text : "(missing)");
  }
  CRasterbrushToolParam wrong;
  wrong.m_brushStyle = 7;
  EXPECT_EQ(wrong.CorrectWrongValue(), 1);
  EXPECT_EQ(wrong.m_brushStyle, 2);
}

TEST(RasterbrushParam, IntervalKindAndAirbrushPerStyle) {
  struct Case {
    int style, intervalMode, airbrush;
  } cases[] = {{0, 2, 1}, {1, 0, 0}, {2, 2, 0}, {3, 2, 1}, {4, 0, 0}};
  for (const Case &c : cases) {
    CRasterbrushToolParam param;
    param.m_brushStyle = c.style;
    param.m_interval.m_intervalPercent = 40;
    param.m_interval.m_intervalMinimum = 50;
    param.m_airbrush.m_density = 16;
    param.m_airbrush.m_densityMinimum = 25;
    UCPatternDrawParam draw;
    param.FillDrawParam(draw, nullptr, nullptr);
    UCPatternDrawParam::PDPARAM_INTERVAL interval;
    draw.GetIntervalParam(interval);
    UCPatternDrawParam::PDPARAM_AIRBRUSH air;
    draw.GetAirbrushParam(air);
    EXPECT_EQ(interval.nMode, c.intervalMode) << c.style;
    EXPECT_EQ(interval.nFull, 40);
    EXPECT_EQ(interval.nZero, 20);
    EXPECT_EQ(air.nMode != 0, c.airbrush != 0) << c.style;
    EXPECT_EQ(air.nCountFull, 16);
    EXPECT_EQ(air.nCountZero, 4);
    EXPECT_GE(air.nScatterFull, 1);
  }
}

TEST(RasterbrushParam, BlendTypeByShapeAndHardness) {
  Folder folder;
  struct Case {
    int head, hardness;
    uint32_t control;
    int want;
  } cases[] = {{3, 100, 0, 0}, {0, 100, 0, 2}, {0, 99, 0, 1}, {0, 100, CBrushControlParam::kPressure, 1}};
  for (const Case &c : cases) {
    CCustombrushToolParam param;
    param.m_shape.m_headType = c.head;
    param.m_general.m_hardness = c.hardness;
    param.m_general.m_hardnessControl.m_flags = c.control;
    const UCFilePath path = Write(folder, [&](UCPreferenceFile &f) { param.WriteValues(f); });
    int32_t stored = -1;
    Read(path, [&](UCPreferenceFile &f) { EXPECT_TRUE(f.GetPreferenceFile("ColorPatternBlendType", stored)); });
    EXPECT_EQ(stored, c.want) << c.head << " " << c.hardness;
  }
  CCustombrushToolParam custom;
  CRasterbrushToolParam plain;
  EXPECT_EQ(custom.GetPaneCount(), 5);
  EXPECT_EQ(plain.GetPaneCount(), 4);
  PANEINFO info;
  ASSERT_EQ(custom.GetPaneInfo(info, 4), 1);
  EXPECT_EQ(info.kind, ToolFourCC("RBAB"));
  EXPECT_EQ(plain.GetPaneInfo(info, 4), 0);
}

// ---- strokes on a page

struct Brush {
  PenGesture g;
  QVLayer *layer = nullptr;
  CCustombrushTool tool;
  CCustombrushToolParam param;
  explicit Brush(int bits = 8, int style = CRasterbrushToolParam::kStyleStamp) {
    layer = g.AddLayer(QVKIND_RASTER_V3, bits);
    g.page.handler->BackupLayer(layer, 1);
    param.m_general.m_size = UCLength(30, 0, 600);
    param.m_brushStyle = style;
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
  }
  ~Brush() { tool.SetParam(nullptr); }
  void Stroke(int x0, int y, int x1, double pressure = 1.0) {
    tool.OnLButtonDown(g.At(x0, y, pressure));
    tool.OnLButtonDrag(g.At(x0, y, pressure));
    for (int x = x0 + 10; x < x1; x += 10) tool.OnLButtonDrag(g.At(x, y, pressure));
    tool.OnLButtonUp(g.At(x1, y, pressure));
  }
  int Ink(int x, int y) {
    const int v = LayerByte(layer, x, y);
    return v < 0 ? 0 : v;
  }
  int InkCount(const UCRect &r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Ink(x, y) != 0;
    return n;
  }
};

TEST(RasterbrushStroke, PaintsOneUndoStepPerStrokeUndoneExactly) {
  Brush b;
  b.Stroke(40, 100, 200);
  EXPECT_GT(b.Ink(120, 100), 0);
  EXPECT_EQ(b.Ink(120, 160), 0);
  CDoManager *history = b.g.page.handler->GetDoManager();
  history->FlushDelayed();
  ASSERT_EQ(history->GetCount(), 1);
  history->Undo(&b.g.page.view, 0);
  EXPECT_EQ(b.InkCount(UCRect(0, 0, 300, 400)), 0);
}

}  // namespace
