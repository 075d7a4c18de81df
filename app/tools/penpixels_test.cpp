// The pen's ink measured on the layer: widths under pressure and whole strokes against golden pictures.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cmath>
#include <string>

#include "app/tools/brushcurve.h"
#include "app/tools/pentool.h"
#include "core/documents/qvpageview.h"
#include "core/frames/qvrulerobject.h"
#include "core/layers/qvlayerkind.h"
#include "core/layers/qvrulerlayer.h"
#include "platform/ulw/ulhooks.h"
#include "app/tools/testsupport/layerpicture.h"
#include "app/tools/testsupport/pengesture.h"
#include "platform/win/testsupport/goldenimage.h"

namespace {

// The ink across column x between y0 and y1, in pixels: partly covered edge pixels count by their cover.
double ColumnInk(QVLayer *layer, int x, int y0, int y1, uint32_t blank) {
  double n = 0;
  for (int y = y0; y <= y1; ++y) n += std::abs(int(LayerColor(layer, x, y) & 0xFF) - int(blank & 0xFF)) / 255.0;
  return n;
}

// A horizontal 30 px stroke whose pressure rises from 0 at x0 to 1 at x1, one packet every 5 px.
void Ramp(PenGesture &g, CTool &tool, int x0, int x1, int y) {
  auto at = [&](int x) { return g.At(x, y, double(x - x0) / (x1 - x0)); };
  tool.OnLButtonDown(at(x0));
  for (int x = x0 + 5; x < x1; x += 5) tool.OnLButtonDrag(at(x));
  tool.OnLButtonUp(at(x1));
}

TEST(PenPixels, WidthFollowsTheMappedPressure) {
  const POINT identity[2] = {{0, 0}, {4096, 4096}};
  const POINT soft[3] = {{0, 0}, {2048, 3400}, {4096, 4096}};
  struct Case {
    const char *name;
    const POINT *curve;
    int count;
  } cases[] = {{"identity", identity, 2}, {"stored", soft, 3}};
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
    CPenTool tool;
    CPenToolParam param;
    param.m_general.m_size = UCLength(30, 0, 600);
    param.m_shape.m_antiAlias = 1;
    for (int i = 0; i < c.count; ++i) param.m_pressureCurve.points[i] = c.curve[i];
    param.m_pressureCurve.count = c.count;
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
    const int x0 = 20, x1 = 280, y = 200;
    const uint32_t blank = LayerColor(layer, 5, 5);
    Ramp(g, tool, x0, x1, y);
    for (int x = 60; x <= 240; x += 30) {
      QVDPacket p;
      p.pressure = double(x - x0) / (x1 - x0);
      const double want = 30 * MapPressure(p);
      EXPECT_NEAR(ColumnInk(layer, x, y - 40, y + 40, blank), want, 1.0) << c.name << " at x " << x;
    }
    tool.SetParam(nullptr);
  }
}

TEST(PenPixels, PressureStrokeMatchesItsGoldenPicture) {
  struct Case {
    int bits;
    const char *golden;
  } cases[] = {{1, "penstroke1.png"}, {8, "penstroke8.png"}, {32, "penstroke32.png"}};
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3, c.bits);
    CPenTool tool;
    CPenToolParam param;
    param.m_general.m_size = UCLength(30, 0, 600);
    param.m_shape.m_antiAlias = 1;
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
    // Pressure rises and falls along a slight curve.
    const int n = 24;
    for (int i = 0; i <= n; ++i) {
      const double t = double(i) / n;
      TOOL_EVENT e = g.At(30 + i * 5, 60 + int(std::lround(12 * t * t)), std::sin(3.14159265 * t));
      if (i == 0) tool.OnLButtonDown(e);
      else if (i < n) tool.OnLButtonDrag(e);
      else tool.OnLButtonUp(e);
    }
    qvExpectGoldenImage(LayerPicture(layer, UCRect(10, 35, 170, 95)), c.golden);
    tool.SetParam(nullptr);
  }
}

// A straight stroke at one width inks every pixel well inside its capsule (both caps included) and
// nothing well beyond it, on the direct, sampled and scratch paths.
// A pen of the width in pixels at 600 dpi, without pressure control, drawn directly, sampled or
// through its scratch layer.
void SetUpPen(CPenTool &tool, CPenToolParam &param, int width, int antiAlias, int sampling) {
  param.m_general.m_size = UCLength(width, 0, 600);
  param.m_general.m_sizeControl.m_flags = 0;
  param.m_shape.m_antiAlias = antiAlias;
  param.m_sampling.m_samplingOn = sampling;
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
}

TEST(PenPixels, StraightStrokeFillsItsCapsule) {
  struct Case {
    const char *name;
    int antiAlias, sampling;
  } cases[] = {{"direct", 0, 0}, {"sampled", 0, 1}, {"scratch", 1, 1}};
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
    CPenTool tool;
    CPenToolParam param;
    SetUpPen(tool, param, 30, c.antiAlias, c.sampling);
    const uint32_t blank = LayerColor(layer, 5, 5);
    const int x0 = 60, x1 = 200, y = 150;
    g.Stroke(tool, x0, y, x1);
    int holes = 0, spill = 0;
    for (int py = y - 30; py <= y + 30; ++py)
      for (int px = x0 - 30; px <= x1 + 30; ++px) {
        const double cx = std::clamp(px + 0.5, double(x0), double(x1));
        const double d = std::hypot(px + 0.5 - cx, py + 0.5 - y);
        const bool inked = LayerColor(layer, px, py) != blank;
        if (d < 15 - 1.5 && !inked) ++holes;
        if (d > 15 + 1.5 && inked) ++spill;
      }
    EXPECT_EQ(holes, 0) << c.name;
    EXPECT_EQ(spill, 0) << c.name;
    tool.SetParam(nullptr);
  }
}

// A mouse moved fast gives packets far apart at full pressure: the pen joins each to the last, so a thin
// line has no gaps between its dabs.
TEST(PenPixels, PacketsFarApartAtFullPressureJoinWithoutGaps) {
  struct Case {
    const char *name;
    int antiAlias, sampling;
  } cases[] = {{"direct", 0, 0}, {"sampled", 0, 1}, {"scratch", 1, 1}};
  for (const Case &c : cases) {
    PenGesture g;
    QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
    CPenTool tool;
    CPenToolParam param;
    SetUpPen(tool, param, 4, c.antiAlias, c.sampling);
    const uint32_t blank = LayerColor(layer, 5, 5);
    const int x0 = 40, x1 = 240, y = 150;
    tool.OnLButtonDown(g.At(x0, y));
    for (int x = x0 + 50; x <= x1; x += 50) tool.OnLButtonDrag(g.At(x, y + (x - x0) / 10));
    tool.OnLButtonUp(g.At(x1, y + (x1 - x0) / 10));
    int gaps = 0;
    for (int x = x0; x <= x1; ++x) {
      const int cy = y + (x - x0) / 10;
      bool inked = false;
      for (int py = cy - 2; py <= cy + 2 && !inked; ++py) inked = LayerColor(layer, x, py) != blank;
      gaps += !inked;
    }
    EXPECT_EQ(gaps, 0) << c.name;
    tool.SetParam(nullptr);
  }
}

int g_shift = 0;
int ShiftKey(int key) { return key == VK_SHIFT && g_shift; }

// A Shift press joins the last stroke's end to the press with a line of one width, whatever the
// pressure; on another layer it starts a plain stroke.
TEST(PenPixels, ShiftLineJoinsOnTheSameLayerAtOneWidth) {
  ulSetKeyStateProc(ShiftKey);
  for (int sameLayer = 0; sameLayer < 2; ++sameLayer) {
    PenGesture g;
    QVLayer *first = g.AddLayer(QVKIND_RASTER_V3);
    CPenTool tool;
    CPenToolParam param;
    param.m_general.m_size = UCLength(30, 0, 600);
    param.m_shape.m_antiAlias = 1;
    param.Activate();
    tool.SetParam(&param);
    tool.Initialize();
    const uint32_t blank = LayerColor(first, 5, 5);
    tool.OnLButtonDown(g.At(20, 100, 0.5));
    tool.OnLButtonDrag(g.At(30, 100, 0.5));
    tool.OnLButtonUp(g.At(40, 100, 0.5));
    QVLayer *second = sameLayer ? first : g.AddLayer(QVKIND_RASTER_V3);
    g_shift = 1;
    tool.OnLButtonDown(g.At(260, 100, 0.2));
    tool.OnLButtonUp(g.At(260, 100, 0.2));
    g_shift = 0;
    for (int x = 90; x <= 210; x += 60) {
      const double ink = ColumnInk(second, x, 50, 150, blank);
      if (sameLayer)
        EXPECT_NEAR(ink, 30, 1.0) << "at x " << x;
      else
        EXPECT_EQ(ink, 0) << "at x " << x;
    }
    tool.SetParam(nullptr);
  }
  ulSetKeyStateProc(nullptr);
}

// A Shift line drawn straight into the layer leaves the pixels of its rectangle that it does not cover.
TEST(PenPixels, ShiftLineKeepsWhatLiesBesideIt) {
  ulSetKeyStateProc(ShiftKey);
  PenGesture g;
  QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3);
  layer->GetOffscreenImage()->RectFill(UCRect(200, 60, 210, 70), 0, 0xFF000000u);
  const uint32_t inked = LayerColor(layer, 205, 65);
  CPenTool tool;
  CPenToolParam param;
  param.m_general.m_size = UCLength(10, 0, 600);
  param.Activate();
  tool.SetParam(&param);
  tool.Initialize();
  tool.OnLButtonDown(g.At(20, 40, 0.5));
  tool.OnLButtonUp(g.At(30, 40, 0.5));
  g_shift = 1;
  tool.OnLButtonDown(g.At(260, 300, 0.5));
  tool.OnLButtonUp(g.At(260, 300, 0.5));
  g_shift = 0;
  EXPECT_EQ(tool.GetTarget().drawingMode, 0);
  EXPECT_EQ(LayerColor(layer, 205, 65), inked);
  tool.SetParam(nullptr);
  ulSetKeyStateProc(nullptr);
}

}  // namespace

// The sub colour (white) paints over ink and the transparent colour takes ink away, whatever the bit
// count and whether the pen draws directly, sampled or through its scratch layer.
TEST(PenPixels, SubAndTransparentColoursDoNotDrawBlack) {
  struct Case {
    const char *name;
    int antiAlias, sampling;
  } paths[] = {{"direct", 0, 0}, {"sampled", 0, 1}, {"scratch", 1, 1}};
  for (int bits : {1, 8, 32})
    for (const Case &c : paths)
      for (uint32_t colour : {0xFFFFFFFFu, 0x00000000u}) {
        PenGesture g;
        QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3, bits);
        const uint32_t blank = LayerColor(layer, 5, 5);
        layer->GetOffscreenImage()->DrawSegment2(40, 150, 260, 150, 80, 0xFF000000u, 0, 0);
        const uint32_t black = LayerColor(layer, 150, 150);
        ASSERT_NE(black, blank);
        CPenTool tool;
        CPenToolParam param;
        SetUpPen(tool, param, 20, c.antiAlias, c.sampling);
        auto at = [&](int x) {
          TOOL_EVENT e = g.At(x, 150);
          e.color = colour;
          return e;
        };
        tool.OnLButtonDown(at(80));
        for (int x = 85; x <= 220; x += 5) tool.OnLButtonDrag(at(x));
        tool.OnLButtonUp(at(220));
        const uint32_t got = LayerColor(layer, 150, 150);
        const std::string where = std::to_string(bits) + " bits, " + c.name + (colour ? ", sub" : ", transparent");
        EXPECT_NE(got, black) << where;
        if (!colour) {
          // Erased to transparent: a 32-bit pixel keeps no alpha, a lower one holds no ink.
          EXPECT_EQ(bits == 32 ? got >> 24 : got, bits == 32 ? 0u : blank) << where;
        }
        tool.SetParam(nullptr);
      }
}

namespace {

// A straight ruler of a ruler layer across the page, followed by the pen while snapping is on.
void AddStraightRuler(PenGesture &g, int x0, int x1, int y) {
  QVLayer *rulers = g.page.page->CreateNewLayer(0, 0, 8, 600, "ruler", QVKIND_RULER, 1);
  ASSERT_TRUE(rulers);
  g.page.page->GetLayerArray()->SimpleInsert(rulers, -1);
  auto *ruler = new QVRulerObject(0);
  ruler->AddVertex(UCPointD(x0 * 16, y * 16));
  ruler->AddVertex(UCPointD(x1 * 16, y * 16));
  ruler->SetSnapThis(1);
  static_cast<QVRulerLayer *>(rulers)->AddRulerObject(ruler);
  g.page.view.SetSnap(1);
  g.page.view.SetSnapMode(QVSNAP_RULER_LAYER);
}

}  // namespace

// A mouse dragged along a ruler wobbles across it and now and then steps back: the stroke still
// follows the ruler as one unbroken line at the mouse's full pressure, drawn straight into the layer
// (without smoothing) or through the scratch layer, on every depth.
TEST(PenPixels, AStrokeSnappedToARulerCoversItWhileTheMouseWobbles) {
  for (int bits : {1, 8, 32})
    for (int antiAlias : {0, 1}) {
      const std::string where = std::to_string(bits) + " bits, smoothing " + std::to_string(antiAlias);
      PenGesture g;
      QVLayer *layer = g.AddLayer(QVKIND_RASTER_V3, bits);
      CPenTool tool;
      CPenToolParam param;
      param.m_general.m_size = UCLength(6, 0, 600);
      param.m_shape.m_antiAlias = antiAlias;
      param.Activate();
      tool.SetParam(&param);
      tool.Initialize();
      const int x0 = 40, x1 = 260, y = 150;
      AddStraightRuler(g, 20, 280, y);
      auto at = [&](int x, int dy) {
        TOOL_EVENT e = g.At(x, y + dy);
        e.packet.pointerKind = 0;  // a mouse
        return e;
      };
      tool.OnLButtonDown(at(x0, 3));
      uint32_t seed = 7;
      const auto jitter = [&seed] { return int((seed = seed * 214013u + 2531011u) >> 16 & 3) - 1; };
      for (int i = 1; x0 + i * 3 / 2 < x1; ++i)
        tool.OnLButtonDrag(at(x0 + i * 3 / 2 + jitter(), int(std::lround(40 * std::sin(i / 3.0)))));
      tool.OnLButtonUp(at(x1, -4));
      const UCRect area(0, y - 20, 300, y + 21);
      const QImage picture = LayerPicture(layer, area);
      auto ink = [&](int x, int py) { return (255 - qGray(picture.pixel(x - area.left, py - area.top))) / 255.0; };
      int gaps = 0, off = 0;
      // The pen's ends taper over a few pixels.
      for (int x = x0 + 5; x <= x1 - 5; ++x) {
        gaps += ink(x, y) < 0.5;
        // Nothing where the mouse went, away from the ruler.
        off += ink(x, y + 9) > 0 || ink(x, y - 9) > 0;
      }
      EXPECT_EQ(gaps, 0) << where;
      EXPECT_EQ(off, 0) << where;
      for (int x = x0 + 20; x <= x1 - 20; x += 20) {
        double across = 0;
        for (int py = y - 8; py <= y + 8; ++py) across += ink(x, py);
        EXPECT_NEAR(across, 6, 1.5) << where << " at x " << x;
      }
      tool.SetParam(nullptr);
    }
}
