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
#include "app/tools/brushcurve.h"
#include "app/tools/brushpattern.h"
#include "app/tools/brushpatternparam.h"
#include "app/tools/pentool.h"
#include "app/view/selectarea.h"
#include "app/windows/pagedochandler.h"
#include "app/tools/testsupport/pengesture.h"
#include "common/brush/ucpatterndrawparam.h"
#include "common/fileop/ucfileop.h"
#include "common/pref/ucpreferencefile.h"
#include "platform/ulw/ulhooks.h"
#include "platform/ulw/ulrand.h"
#include "platform/win/testsupport/goldenimage.h"
#include "platform/win/winmsg.h"

namespace rasterbrushtool_test {

namespace {

// The process id in the path keeps test runs going on at the same time out of each other's files.
// The destructor deletes the directory with all it holds, so a path from NewFile is good only
// while its Folder lives.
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

// Marker goes in before fill runs, so the file has content even when a case stores no key of its
// own. A failed open is only an EXPECT because gtest's ASSERT macros cannot be used in a function
// that returns a value.
UCFilePath Write(Folder &folder, const std::function<void(UCPreferenceFile &)> &fill) {
  const UCFilePath path = folder.NewFile();
  UCPreferenceFile f;
  EXPECT_TRUE(f.OpenPreferenceFile(1, path));
  f.SetPreferenceFile("Marker", int32_t{1});
  fill(f);
  return path;
}

// A failed open returns from this helper alone and use is not run; the calling test goes on, so
// its own checks must not pass on untouched values.
void Read(const UCFilePath &path, const std::function<void(UCPreferenceFile &)> &use) {
  UCPreferenceFile f;
  ASSERT_TRUE(f.OpenPreferenceFile(0, path));
  use(f);
}

TEST(RasterbrushParam, BrushStyleTexts) {
  Folder folder;
  struct Case {
    const char *text;  // null: no key
    // The mixed spellings, such as "AIRBRUSH" and "brush", show that letter case does not matter.
    // A missing key gives style 2, the same value that CorrectWrongValue puts in place of an
    // invalid one below.
    int style;
  } cases[] = {{"AIRBRUSH", 3}, {"brush", 0}, {nullptr, 2}, {"Ribbon", 4}, {"pen", 1}, {"", 0}};
  for (const Case &c : cases) {
    const UCFilePath path = Write(folder, [&](UCPreferenceFile &f) {
      if (c.text) f.SetPreferenceFile("BrushStyle", c.text);
    });
    CRasterbrushToolParam param;
    // The start value 1 differs from every expected style but that of "pen", so a ReadValues that
    // left the field alone would fail the other cases.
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
    // The value at the zero end is the minimum's percentage of the full value: 50% of 40 gives the
    // interval 20, and 25% of 16 gives the count 4. Both are expected in each style, even where
    // the mode is 0.
    param.m_interval.m_intervalPercent = 40;
    param.m_interval.m_intervalMinimum = 50;
    param.m_airbrush.m_density = 16;
    param.m_airbrush.m_densityMinimum = 25;
    UCPatternDrawParam draw;
    // Null view and layer are accepted here, so the settings can be turned into draw parameters
    // without a page.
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
    // The last two rows each change one field of the second, which shows that a hardness of 99 or
    // a pressure control alone is enough to turn 2 into 1.
    int want;
  } cases[] = {{3, 100, 0, 0}, {0, 100, 0, 2}, {0, 99, 0, 1}, {0, 100, CBrushControlParam::kPressure, 1}};
  for (const Case &c : cases) {
    CCustombrushToolParam param;
    param.m_shape.m_headType = c.head;
    param.m_general.m_hardness = c.hardness;
    param.m_general.m_hardnessControl.m_flags = c.control;
    const UCFilePath path = Write(folder, [&](UCPreferenceFile &f) { param.WriteValues(f); });
    // Starting at -1 keeps a missing key from passing as the valid type 0.
    int32_t stored = -1;
    Read(path, [&](UCPreferenceFile &f) { EXPECT_TRUE(f.GetPreferenceFile("ColorPatternBlendType", stored)); });
    EXPECT_EQ(stored, c.want) << c.head << " " << c.hardness;
  }
  CCustombrushToolParam custom;
  CRasterbrushToolParam plain;
  EXPECT_EQ(custom.GetPaneCount(), 5);
  EXPECT_EQ(plain.GetPaneCount(), 4);
  PANEINFO info;
  // Index 4 is the custom brush's fifth and last pane; the plain parameter block ends at index 3
  // and must refuse it.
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
  // Members die in reverse order, param before tool, so the tool must let go of the pointer first.
  ~Brush() { tool.SetParam(nullptr); }
  // Presses and drags at the start, drags every 10 pixels short of x1, then releases at x1. From
  // 40 to 200 the drags are at 40, 50 and so on to 190. It goes left to right only; with x1 at or
  // below x0 + 10 there are no points in between.
  void Stroke(int x0, int y, int x1, double pressure = 1.0) {
    tool.OnLButtonDown(g.At(x0, y, pressure));
    tool.OnLButtonDrag(g.At(x0, y, pressure));
    for (int x = x0 + 10; x < x1; x += 10) tool.OnLButtonDrag(g.At(x, y, pressure));
    tool.OnLButtonUp(g.At(x1, y, pressure));
  }
  // Density, or alpha on 32 bits.
  int Ink(int x, int y) {
    UCVOffscreen *im = layer->GetOffscreenImage();
    UCVOffscreenAutoLock lock(im, 0);
    int count = 0;
    const unsigned char *p = im->GetSpan(x, y, count);
    // A point without a span counts as blank, so callers may probe places off the layer.
    if (!p) return 0;
    return layer->GetBitCount() == 32 ? p[3] : p[0];
  }
  // Right and bottom are exclusive, and any non-zero value counts, however faint.
  int InkCount(const UCRect &r) {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Ink(x, y) != 0;
    return n;
  }
};

TEST(RasterbrushStroke, PaintsOneUndoStepPerStrokeUndoneExactly) {
  for (int bits : {8, 32}) {
    for (int style : {CRasterbrushToolParam::kStyleStamp, CRasterbrushToolParam::kStyleAirbrush}) {
      // The spray's scatter follows this thread's sequence, which earlier tests may have moved on.
      ulSRand(1);
      Brush b(bits, style);
      b.Stroke(40, 100, 200);
      // This stroke runs 10 pixels above the first with a brush of size 30, so the two overlap and
      // undo has to bring back painted pixels as well as blank ones.
      b.Stroke(60, 90, 180, 0.5);
      EXPECT_GT(b.Ink(120, 100), 0);
      EXPECT_EQ(b.Ink(120, 160), 0);
      CDoManager *history = b.g.page.handler->GetDoManager();
      // Pending history work has to be flushed before the steps are counted.
      history->FlushDelayed();
      ASSERT_EQ(history->GetCount(), 2);
      history->Undo(&b.g.page.view, 0);
      history->Undo(&b.g.page.view, 0);
      EXPECT_EQ(b.InkCount(UCRect(0, 0, 300, 400)), 0) << bits << " bits, style " << style;
    }
  }
}


// The layer's ink as a grey picture: 8 bits hold density, 1 bit set pixels.
QImage InkPicture(QVLayer *layer, const UCRect &r) {
  QImage out(r.Width(), r.Height(), QImage::Format_RGB32);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      int v = LayerByte(layer, x, y);
      if (v < 0) v = 0;
      // The leftmost pixel of a byte is its highest bit: for x = 10, x & 7 is 2 and the shift is
      // 5.
      if (layer->GetBitCount() == 1) v = (v >> (7 - (x & 7)) & 1) ? 255 : 0;
      // Ink is inverted so that full density is black. A density of 200 gives grey 55, or 0x37,
      // and the pixel 0xFF373737.
      const uint32_t grey = 255u - uint32_t(v);
      out.setPixel(x - r.left, y - r.top, 0xFF000000u | grey * 0x010101u);
    }
  return out;
}

TEST(RasterbrushStroke, StampDabsAtAQuarterOfTheSize) {
  Brush b;
  b.param.m_interval.m_intervalPercent = 25;
  b.param.m_general.m_hardness = 60;
  b.Stroke(40, 60, 200);
  // The picture takes in 30 pixels around the path on each side, twice the dab's radius of 15, so
  // stray ink near the stroke would show in it as well.
  qvExpectGoldenImage(InkPicture(b.layer, UCRect(10, 30, 230, 90)), "rasterbrushstamp8.png");
}

TEST(RasterbrushStroke, AirbrushStaysInsideTheSpray) {
  Brush b(8, CRasterbrushToolParam::kStyleAirbrush);
  b.param.m_general.m_size = UCLength(4, 0, 600);
  b.param.m_airbrush.m_spraySize = UCLength(40, 0, 600);
  b.param.m_airbrush.m_density = 16;
  b.Stroke(100, 100, 180);
  // Half the spray, 20, and half the dab, 2, make a reach of 22. The box runs from 100 - 22 = 78
  // to 180 + 22 = 202 across and to 122 down, with one added for the exclusive edges.
  const int spray = b.InkCount(UCRect(78, 78, 203, 123));
  EXPECT_GT(spray, 100) << "the spray lands around the path";
  EXPECT_EQ(b.InkCount(UCRect(0, 0, 300, 400)), spray) << "nothing lands beyond half the spray size and a dab";
  // These rows end 6 pixels above the path, out of reach of a dab of radius 2 that was not
  // scattered.
  EXPECT_GT(b.InkCount(UCRect(80, 80, 200, 95)), 0) << "scattered off the path";
}

TEST(RasterbrushStroke, ImagePatternStampsThePattern) {
  Folder folder;
  CBrushPattern ring;
  // A square ring: ink 8 to 55 with a hole 20 to 43.
  for (int y = 8; y < 56; ++y)
    for (int x = 8; x < 56; ++x)
      if (x < 20 || x >= 44 || y < 20 || y >= 44) ring.GetCoverage()[y * 64 + x] = 255;
  // The coverage was written directly through its pointer, so the pattern has to be told before it
  // is saved.
  ring.Changed();
  const UCFilePath path((folder.dir + "/ring.brp").c_str());
  ring.Save(path);
  Brush b;
  // At size 64 one pattern pixel covers one layer pixel, and the dab around 150 starts at 118. The
  // probes at 130 and 170 then fall on pattern columns 12 and 52, both ink, and the centre falls
  // on 32, in the hole.
  b.param.m_general.m_size = UCLength(64, 0, 600);
  b.param.m_shape.m_headType = 3;
  ASSERT_NE(b.param.m_shape.GetPatternParam(), nullptr);
  ASSERT_EQ(b.param.m_shape.GetPatternParam()->LoadPatterns({path}, 1), 1);
  b.tool.OnLButtonDown(b.g.At(150, 150));
  b.tool.OnLButtonDrag(b.g.At(150, 150));
  b.tool.OnLButtonUp(b.g.At(150, 150));
  EXPECT_GT(b.Ink(150 - 32 + 12, 150), 0) << "the ring's left side";
  EXPECT_GT(b.Ink(150 + 32 - 12, 150), 0) << "the ring's right side";
  EXPECT_EQ(b.Ink(150, 150), 0) << "the ring's hole";
  EXPECT_EQ(b.Ink(150 - 30, 150 - 30), 0) << "outside the ring";
}

TEST(RasterbrushStroke, RibbonDrawsAlongThePath) {
  Brush b(8, CRasterbrushToolParam::kStyleRibbon);
  b.param.m_general.m_size = UCLength(10, 0, 600);
  b.Stroke(40, 100, 200);
  for (int x = 50; x <= 190; x += 20) EXPECT_GT(b.Ink(x, 100), 0) << x;
  EXPECT_EQ(b.Ink(120, 120), 0);
}

TEST(RasterbrushStroke, OneBitWithoutDitherIsFullStrength) {
  Brush b(1);
  b.param.m_general.m_hardness = 30;
  b.param.m_color.m_opacity = 40;
  UCPatternDrawParam draw;
  // The layer is passed so that its single bit can override the settings: hardness 30 and opacity
  // 40 must both come out as 255.
  b.param.FillDrawParam(draw, &b.g.page.view, b.layer);
  UCPatternDrawParam::PDPARAM_HARDNESS hardness;
  draw.GetHardnessParam(hardness);
  UCPatternDrawParam::PDPARAM_COLOR color;
  draw.GetColorParam(color);
  EXPECT_EQ(hardness.nHardness, 255);
  EXPECT_EQ(color.nOpacity, 255);
  b.Stroke(40, 100, 200);
  const QImage ink = InkPicture(b.layer, UCRect(60, 96, 180, 105));
  int blank = 0;
  // Set pixels are black in the picture, so a non-zero colour byte is a gap. The strip stays
  // within 4 pixels of the path and 20 from its ends, where soft edges play no part.
  for (int y = 0; y < ink.height(); ++y)
    for (int x = 0; x < ink.width(); ++x) blank += (ink.pixel(x, y) & 0xFF) != 0;
  EXPECT_EQ(blank, 0) << "the stroke's core is solid, not a dither pattern";
}

TEST(RasterbrushStroke, FirstPacketPressureInSteps) {
  struct Case {
    double pressure;
    int first;
    double stored;
  } cases[] = {{300, 1, 300 / 256.0}, {128, 1, 0.5}, {1.0, 1, 1 / 256.0}, {0.5, 1, 0.5}, {128, 0, 128}};
  for (const Case &c : cases) {
    TOOL_EVENT e;
    e.packet.pressure = c.pressure;
    e.packet.pointerKind = QVD_POINTER_PEN;
    const RASTERBRUSH_POINT p = CRasterbrushTool::MakePoint(e, c.first);
    // MakePoint writes the scaled pressure back into the event, which is why the mapped pressure
    // below is computed from the changed packet.
    EXPECT_DOUBLE_EQ(e.packet.pressure, c.stored) << c.pressure;
    EXPECT_FLOAT_EQ(p.point.pressure, static_cast<float>(MapPressure(e.packet))) << c.pressure;
    EXPECT_EQ(p.device, 1);
  }
  EXPECT_EQ(CRasterbrushTool::DrawMethodFor(0xFF000000u), 0);
  EXPECT_EQ(CRasterbrushTool::DrawMethodFor(0x00FFFFFFu), 3) << "a colour without alpha erases";
}

int g_shift = 0;
// Stands in for the keyboard: Shift follows g_shift and every other key reads as up.
int ShiftKey(int key) { return key == VK_SHIFT && g_shift; }

TEST(RasterbrushStroke, ShiftClickContinuesTheLastStrokeOfEitherTool) {
  ulSetKeyStateProc(ShiftKey);
  for (int byPen = 0; byPen < 2; ++byPen) {
    Brush b;
    if (byPen) {
      CPenTool pen;
      CPenToolParam pp;
      pp.Activate();
      pen.SetParam(&pp);
      pen.Initialize();
      b.g.Stroke(pen, 20, 100, 40);
      // pp is destroyed before pen, so the pen is detached from it first.
      pen.SetParam(nullptr);
    } else {
      b.Stroke(20, 100, 40);
    }
    // Blank here before the click, so ink found at this spot afterwards can only come from the
    // line joining 40 to 260. After the pen, this brush has painted nothing itself and must take
    // the end point from the other tool.
    EXPECT_EQ(b.Ink(150, 100), 0);
    g_shift = 1;
    b.tool.OnLButtonDown(b.g.At(260, 100));
    b.tool.OnLButtonDrag(b.g.At(260, 100));
    b.tool.OnLButtonUp(b.g.At(260, 100));
    g_shift = 0;
    for (int x = 60; x <= 240; x += 30) EXPECT_GT(b.Ink(x, 100), 0) << (byPen ? "after the pen" : "") << " at " << x;
  }
  // The hook is global and would otherwise stay in place for later tests.
  ulSetKeyStateProc(nullptr);
}

TEST(RasterbrushStroke, ALostReleaseEndsTheStrokeAtTheNextPress) {
  Brush b;
  b.tool.OnLButtonDown(b.g.At(40, 100));
  b.tool.OnLButtonDrag(b.g.At(40, 100));
  b.tool.OnLButtonDrag(b.g.At(120, 100));
  ASSERT_EQ(b.tool.GetOp().IsActive(), 1);
  // No release came before this press. It closes the open stroke and starts no new one, so the
  // tool is idle afterwards and history holds a single step.
  b.tool.OnLButtonDown(b.g.At(200, 200));
  EXPECT_EQ(b.tool.GetOp().IsActive(), 0);
  CDoManager *history = b.g.page.handler->GetDoManager();
  history->FlushDelayed();
  EXPECT_EQ(history->GetCount(), 1) << "the open stroke was recorded";
  EXPECT_GT(b.InkCount(UCRect(30, 80, 210, 210)), 0);
}


TEST(RasterbrushStroke, AMaskOfAnotherResolutionIsResampledOnce) {
  Brush b;
  QVLayer *coarse = b.g.page.page->CreateNewLayer(150, 200, 8, 300, "coarse", QVKIND_RASTER_V3, 1);
  b.g.page.page->InsertLayer(coarse, -1, 0);
  b.g.page.page->SetCurrentLayer(coarse);
  b.g.page.handler->BackupLayer(coarse, 1);
  CSelectArea *area = b.g.page.handler->GetSelectArea();
  ASSERT_EQ(area->CreateMaskLayers(8), 1);
  UCVOffscreen *mask = area->GetOffscreen(0);
  ASSERT_NE(mask, nullptr);
  ASSERT_EQ(mask->GetBitCount(), 8);
  // Fills the whole mask, so the selection does not hold back the stroke made below.
  mask->RectFill(mask->GetRect(), 0, 0xFFFFFFFFu);
  area->SetRect(mask->GetRect(), 0);
  area->SetState(3, 0);
  UCPatternDraw::PDOFFSCREENINFO info;
  b.tool.GetOffscreenInfo(info, &b.g.page.view, coarse);
  UCVOffscreen *cached = b.tool.GetCachedMask();
  ASSERT_NE(cached, nullptr);
  EXPECT_EQ(cached->GetResolution(), 300);
  // The drawer must get the resampled copy, not the selection's own mask.
  EXPECT_EQ(info.mask.GetMaskInfo(0).m_pImage, cached);
  b.tool.OnLButtonDown(b.g.At(40, 100));
  b.tool.OnLButtonDrag(b.g.At(40, 100));
  b.tool.OnLButtonUp(b.g.At(100, 100));
  EXPECT_EQ(b.tool.GetCachedMask(), cached) << "the next stroke reuses it";
  // This frees the copy, so the local pointer cached must not be used from here on. The next check
  // asks only for a non-null mask, since a new copy could land at the old address.
  b.tool.GetOffscreenInfo(info, &b.g.page.view, b.layer);
  EXPECT_EQ(b.tool.GetCachedMask(), nullptr) << "same resolution: the mask is used as it is";
  b.tool.GetOffscreenInfo(info, &b.g.page.view, coarse);
  EXPECT_NE(b.tool.GetCachedMask(), nullptr);
  b.tool.Deactivate();
  EXPECT_EQ(b.tool.GetCachedMask(), nullptr);
}

}  // namespace

}  // namespace rasterbrushtool_test
