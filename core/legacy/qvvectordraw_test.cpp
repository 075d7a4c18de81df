#include "core/legacy/qvvectordraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/layers/testsupport/qvtestimage.h"
#include "core/legacy/testsupport/qvvectortestdata.h"
#include "platform/ulw/ulrand.h"

namespace qvvectordraw_test {
namespace {

_VPENHEAD Head(int16_t kind, float size, const std::vector<int16_t> &xy = {}, float flatness = 1, float angle = 0) {
  _VPENHEAD h{};
  h.Set(flatness, angle, size, kind, xy.empty() ? nullptr : xy.data(), static_cast<int16_t>(xy.size() / 2));
  return h;
}

TEST(QVVectorDraw, ColorCalc) {
  struct Case {
    int colorize, transparency;
    uint32_t in, want;
  };
  const Case cases[] = {
      {0, 256, 0xFF000000u, 0xFF000000u}, {0, 128, 0xFF000000u, 0xFF7F7F7Fu},
      {0, 128, 0x40FFFFFFu, 0xFFFFFFFFu},  // byte 3 becomes 255 once faded
      {0, 0, 0xFF123456u, 0xFFFFFFFFu},   {1, 256, 0xFF000000u, 0xFF0000FFu},
      {1, 256, 0xFFFFFFFFu, 0xFF00FF00u}, {1, 256, 0xFF102030u, 0xFF102030u},
      {1, 128, 0xFF000000u, 0xFF7F7FFFu},
  };
  for (const Case &c : cases) {
    QVVectorDraw d;
    d.SetColorize(c.colorize, 0xFF0000FFu, 0xFF00FF00u);
    d.SetTransparency(c.transparency);
    EXPECT_EQ(d.ColorCalc(c.in), c.want) << std::hex << c.in << " at " << std::dec << c.transparency;
  }
}

TEST(QVVectorDraw, PenHeadPolygons) {
  struct Case {
    const char *what;
    _VPENHEAD head;
    int points;
  };
  const Case cases[] = {
      {"a small circle is a closed diamond", Head(0, 20), 5},
      {"a large circle has 64 vertices and the closing one", Head(0, 1000), 65},
      {"a square", Head(1, 10), 5},
      {"a polygon gets its first vertex again", Head(2, 30, {0, -30, 30, 30, -30, 30}), 4},
      {"a polygon already closed is not closed twice", Head(2, 30, {0, -30, 30, 30, -30, 30, 0, -30}), 4},
      {"another kind draws nothing", Head(3, 30), 0},
  };
  for (const Case &c : cases) {
    tagPOINTF out[70];
    const int n = QVVectorDraw::CreatePenHeadPolygon(c.head, tagPOINTF{100, 50}, 1, 0, 1, out);
    EXPECT_EQ(n, c.points) << c.what;
    if (n) {
      EXPECT_TRUE(out[0].x == out[n - 1].x && out[0].y == out[n - 1].y) << c.what;
    }
  }
  // The diamond's first vertex lies at the size to the right of the centre, its second above it; the
  // square is scaled, flattened across and turned.
  tagPOINTF out[8];
  QVVectorDraw::CreatePenHeadPolygon(Head(0, 20), tagPOINTF{100, 50}, 1, 0, 1, out);
  EXPECT_FLOAT_EQ(out[0].x, 120);
  EXPECT_FLOAT_EQ(out[0].y, 50);
  EXPECT_NEAR(out[1].y, 30, 1e-4);  // 90 degrees up
  ASSERT_EQ(QVVectorDraw::CreatePenHeadPolygon(Head(1, 10, {}, 0.5f), tagPOINTF{0, 0}, 2, 1.5707964f, 1, out), 5);
  // (-s, -s) scaled 2 with flatness 0.5 is (-10, -20); a quarter turn, its screen sine -1, takes it to
  // (20, -10).
  EXPECT_NEAR(out[0].x, 20, 1e-3);
  EXPECT_NEAR(out[0].y, -10, 1e-3);
}

TEST(QVVectorDraw, GrahamScanWrap) {
  const std::vector<tagPOINTF> square{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {0, 0}};
  std::vector<tagPOINTF> twice(square);
  twice.insert(twice.end(), square.begin(), square.end());
  twice.push_back({5, 5});  // inside
  twice.push_back({5, 0});  // on an edge
  tagPOINTF out[32];
  const int n = QVVectorDraw::GrahamScanWrap(twice.data(), static_cast<int>(twice.size()), out);
  ASSERT_EQ(n, 5);
  // From the lowest point on screen with the largest x, closed.
  EXPECT_EQ(out[0].x, 10);
  EXPECT_EQ(out[0].y, 10);
  EXPECT_TRUE(out[4].x == out[0].x && out[4].y == out[0].y);
  for (int i = 0; i < n; ++i) EXPECT_TRUE((out[i].x == 0 || out[i].x == 10) && (out[i].y == 0 || out[i].y == 10)) << i;
  EXPECT_EQ(QVVectorDraw::GrahamScanWrap(square.data(), 2, out), 0);
}

TEST(QVVectorDraw, GetDrawPres) {
  const _VVPRESSURE pres[] = {{1, 1, 0, 0}, {3, 0.5f, 1, 100}, {5, 0.5f, 1, 200}};
  _VCURVE curve{};
  curve.presCount = 3;
  int pos = 0;
  _VVPRESSURE s{};
  QVVectorDraw::GetDrawPres(curve, nullptr, 40, pos, s);
  EXPECT_EQ(s.scale, 1);
  EXPECT_EQ(s.distance, 40);
  QVVectorDraw::GetDrawPres(curve, pres, 50, pos, s);
  EXPECT_FLOAT_EQ(s.scale, 2);
  EXPECT_FLOAT_EQ(s.flat, 0.75f);
  EXPECT_FLOAT_EQ(s.direct, 0.5f);
  EXPECT_EQ(pos, 0);
  QVVectorDraw::GetDrawPres(curve, pres, 150, pos, s);
  EXPECT_FLOAT_EQ(s.scale, 4);
  EXPECT_EQ(pos, 1);
  // At or beyond the last distance, the last sample whole.
  QVVectorDraw::GetDrawPres(curve, pres, 200, pos, s);
  EXPECT_EQ(s.scale, 5);
  EXPECT_EQ(s.distance, 200);
  EXPECT_EQ(pos, 2);
}

// An 8-bit target 40 by 20 pixels at 600 pixels per inch (8 vector units a pixel) drawn from the page's
// top left.
struct Target {
  QVTestImage img = qvTestImage(8, 40, 20, 600);
  QVVectorDataBase db;
  QVVectorDraw draw;
  Target() {
    db.Init();
    draw.Init();
    EXPECT_EQ(draw.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, &db, nullptr, nullptr), 1);
  }
  uint32_t Ink(int x, int y) const { return qvTestPixel(img.get(), x, y) >> 24 ? 255 - (qvTestPixel(img.get(), x, y) & 0xFF) : 0; }
  // The rows and columns holding ink.
  tagRECT Inked() const {
    tagRECT r{1000, 1000, -1, -1};
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x)
        if (Ink(x, y)) r = tagRECT{std::min<int>(r.left, x), std::min<int>(r.top, y), std::max<int>(r.right, x), std::max<int>(r.bottom, y)};
    return r;
  }
};

_VCURVE Straight(int x0, int x1, int y) {
  _VCURVE c{};
  c.start = {x0 * 8, y * 8};
  c.control = {(x0 + x1) * 4, y * 8};
  c.end = {x1 * 8, y * 8};
  c.length = static_cast<float>((x1 - x0) * 8);
  return c;
}

TEST(QVVectorDraw, PenHeadCurveSweepsItsHead) {
  Target t;
  tagRECT rect{};
  // A circle of radius 2 pixels from x 5 to 35 on row 10.
  ASSERT_EQ(t.draw.DrawPenHeadCurve(Straight(5, 35, 10), nullptr, Head(0, 16), 0xFF000000u, 0, rect), 1);
  const tagRECT inked = t.Inked();
  EXPECT_GE(inked.left, 2);
  EXPECT_LE(inked.left, 4);
  EXPECT_GE(inked.right, 35);
  EXPECT_LE(inked.right, 37);
  EXPECT_GE(inked.top, 7);
  EXPECT_LE(inked.bottom, 12);
  EXPECT_EQ(t.Ink(20, 10), 255u);
  // The rectangle covers what was drawn.
  EXPECT_LE(rect.left, inked.left);
  EXPECT_LE(rect.top, inked.top);
  EXPECT_GE(rect.right, inked.right);
  EXPECT_GE(rect.bottom, inked.bottom);

  // Erasing along the same line clears the middle.
  EXPECT_EQ(t.draw.DrawPenHeadCurve(Straight(10, 30, 10), nullptr, Head(0, 16), 0xFF000000u, QVVDRAW_ERASE, rect), 1);
  EXPECT_EQ(t.Ink(20, 10), 0u);
  EXPECT_EQ(t.Ink(5, 10), 255u);
}

TEST(QVVectorDraw, PressuresSetSizeAndDensity) {
  const _VVPRESSURE thin[] = {{0.5f, 1, 0, 0}, {0.5f, 1, 0, 240}};
  const _VVPRESSURE wide[] = {{2, 1, 0, 0}, {2, 1, 0, 240}};
  _VCURVE c = Straight(5, 35, 10);
  c.presCount = 2;
  {
    // The density lands in a 32-bit target's fourth byte.
    QVTestImage img = qvTestImage(32, 40, 20, 600);
    QVVectorDataBase db;
    db.Init();
    QVVectorDraw d;
    d.Init();
    ASSERT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, &db, nullptr, nullptr), 1);
    tagRECT rect{};
    ASSERT_EQ(d.DrawPenHeadCurve(c, thin, Head(0, 16), 0xFF000000u, QVVDRAW_PRES_DENSITY, rect), 1);
    d.EndDraw();
    EXPECT_EQ(qvTestPixel(img.get(), 20, 10) >> 24, 127u) << "half the density";
  }
  int height[2];
  for (int k = 0; k < 2; ++k) {
    Target t;
    tagRECT rect{};
    ASSERT_EQ(t.draw.DrawPenHeadCurve(c, k ? wide : thin, Head(0, 16), 0xFF000000u, QVVDRAW_PRES_SIZE, rect), 1);
    height[k] = t.Inked().bottom - t.Inked().top + 1;
  }
  EXPECT_LE(height[0], 3);
  EXPECT_GE(height[1], 7);
}

TEST(QVVectorDraw, PenHeadLineBetweenSamples) {
  // From (5, 10) to (35, 10) pixels; with flag 2 the density runs from the first sample's scale to the
  // second's, on a 32-bit target that keeps it.
  const _VSTROKE s0{40, 80, 0.25f, 0, 1, 0, 0, 0, 0}, s1{280, 80, 1, 0, 1, 0, 0, 0, 0};
  QVTestImage img = qvTestImage(32, 40, 20, 600);
  QVVectorDataBase db;
  db.Init();
  QVVectorDraw d;
  d.Init();
  ASSERT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, &db, nullptr, nullptr), 1);
  tagRECT rect{};
  ASSERT_EQ(d.DrawPenHeadLine(s0, s1, Head(0, 16), 0xFF000000u, QVVDRAW_PRES_DENSITY, rect), 1);
  d.EndDraw();
  const uint32_t nearStart = qvTestPixel(img.get(), 8, 10) >> 24, nearEnd = qvTestPixel(img.get(), 33, 10) >> 24;
  EXPECT_GT(nearStart, 40u);
  EXPECT_LT(nearStart, 120u);
  EXPECT_GT(nearEnd, 220u);
  EXPECT_EQ(qvTestPixel(img.get(), 20, 2) >> 24, 0u) << "ink off the line";
  EXPECT_LE(rect.left, 5);
  EXPECT_GE(rect.right, 35);
}

TEST(QVVectorDraw, FaceOfSeveralRecordsFillsItsOutline) {
  Target t;
  _VREGISTINFO info{};
  info.flg = 1;
  info.color = 0xFF000000u;
  info.penHead = Head(0, 8);
  // A square 10 to 30 by 4 to 16 pixels, as four straight records.
  const int corners[5][2] = {{10, 4}, {30, 4}, {30, 16}, {10, 16}, {10, 4}};
  std::vector<_VCURVE> curves;
  for (int i = 0; i < 4; ++i) {
    _VCURVE c{};
    c.start = {corners[i][0] * 8, corners[i][1] * 8};
    c.end = {corners[i + 1][0] * 8, corners[i + 1][1] * 8};
    c.control = {(c.start.x + c.end.x) / 2, (c.start.y + c.end.y) / 2};
    curves.push_back(c);
  }
  const int p = t.db.RegPacketFromCurve(curves.data(), 4, nullptr, info);
  ASSERT_NE(p, 0);
  tagRECT rect{};
  ASSERT_EQ(t.draw.DrawPacket(p, rect, nullptr, 0, 0), 1);
  EXPECT_EQ(t.Ink(20, 10), 255u);
  EXPECT_EQ(t.Ink(11, 5), 255u);
  EXPECT_EQ(t.Ink(5, 10), 0u);
  EXPECT_EQ(t.Ink(35, 10), 0u);
  const tagRECT inked = t.Inked();
  EXPECT_EQ(inked.top, 4);
  EXPECT_EQ(inked.bottom, 15);
}

TEST(QVVectorDraw, RefusesWithoutADatabaseOrWhileDrawing) {
  QVTestImage img = qvTestImage(8, 8, 8, 600);
  QVVectorDraw d;
  d.Init();
  ASSERT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, nullptr, nullptr, nullptr), 1);
  EXPECT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, nullptr, nullptr, nullptr), 0);
  tagRECT rect{1, 1, 1, 1};
  EXPECT_EQ(d.DrawPenHeadCurve(Straight(1, 6, 4), nullptr, Head(0, 16), 0xFF000000u, 0, rect), 0);
  EXPECT_EQ(rect.right, 0);
  // A polygon needs no database.
  const tagPOINTF square[] = {{8, 8}, {8, 48}, {48, 48}, {48, 8}, {8, 8}};
  EXPECT_EQ(d.DrawPolygon(square, 5, 0xFF000000u, 0, rect), 1);
  d.EndDraw();
  EXPECT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, nullptr, nullptr, nullptr), 1);
}

TEST(QVVectorDraw, OriginAndClipPlaceTheDrawing) {
  Target t;
  t.draw.EndDraw();
  // The target's pixel (0, 0) lies at (10, 0) page pixels at 1200 per inch: 5 target pixels.
  const tagRECT clip{0, 0, 20, 20};
  ASSERT_EQ(t.draw.BeginDraw(t.img.get(), tagPOINT{10, 0}, 600, 1200, &t.db, nullptr, &clip), 1);
  tagPOINT p;
  t.draw.PosVectorToLayer(tagPOINT{80, 80}, p);
  EXPECT_EQ(p.x, 5);
  EXPECT_EQ(p.y, 10);
  const int packet = qvAddTestStroke(t.db, 30 * 8, 10 * 8, 0);  // entirely right of the clip after the origin
  ASSERT_NE(packet, 0);
  tagRECT rect{};
  EXPECT_EQ(t.draw.DrawPacket(packet, rect, nullptr, 0, 0), 0);
  EXPECT_EQ(t.Inked().right, -1);
}

TEST(QVVectorDraw, AirbrushScattersDotsInsideItsCircle) {
  const tagPOINTF *table = QVVectorDraw::AirbrushTable();
  EXPECT_FLOAT_EQ(table[1].x, -0.52254f);
  for (int i = 0; i < 256; ++i) EXPECT_LT(std::hypot(table[i].x, table[i].y), 0.9985) << i;

  // Dots of 2 pixels within 15 pixels of (20, 20) on a 40 by 40 target; the same seed scatters the same.
  const auto spray = [](uint32_t seed, int count, int randomSize) {
    QVTestImage img = qvTestImage(8, 40, 40, 600);
    QVVectorDataBase db;
    db.Init();
    QVVectorDraw d;
    d.Init();
    d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, &db, nullptr, nullptr);
    ulSRand(seed);
    tagRECT rect{};
    const int drew = d.DrawAirbrushCircle(tagPOINT{160, 160}, 120, 8, 0xFF000000u, count, randomSize, 0, rect);
    d.EndDraw();
    std::string ink;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) ink += qvTestPixel(img.get(), x, y) >> 24 && (qvTestPixel(img.get(), x, y) & 0xFF) < 128 ? '#' : '.';
    EXPECT_EQ(drew, 1);
    EXPECT_GE(rect.left, 0);
    EXPECT_LE(rect.right, 40);
    return ink;
  };
  const std::string once = spray(7, 100, 0);
  int dots = 0;
  for (int i = 0; i < 1600; ++i)
    if (once[static_cast<size_t>(i)] == '#') {
      ++dots;
      EXPECT_LE(std::hypot(i % 40 - 20, i / 40 - 20), 17.5) << "a dot outside the circle at " << i % 40 << ", " << i / 40;
    }
  EXPECT_GT(dots, 40);
  EXPECT_EQ(spray(7, 100, 0), once);
  EXPECT_NE(spray(1000, 100, 0), once) << "the angle does not come from the generator";
  EXPECT_EQ(spray(7, 1000, 0), spray(7, 256, 0)) << "more than 256 dots";
}

// Row strings of a 1-bit image: "#" set, "." clear.
std::vector<std::string> Bits(UCVOffscreen *img) {
  std::vector<std::string> out;
  for (int y = 0; y < img->GetHeight(); ++y) {
    std::string row;
    for (int x = 0; x < img->GetWidth(); ++x) row += qvTestPixel(img, x, y) >> 24 ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

TEST(QVVectorDraw, SeedScanFill) {
  // A 1-bit ring with a gap-free wall; the fill inside it stops at the wall.
  const std::vector<std::string> ring{"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"};
  struct Case {
    const char *what;
    tagPOINT seed;
    uint32_t colour;
    int result;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"black inside the ring", {3, 2}, 0xFF000000u, 1,
       {"........", ".######.", ".######.", ".######.", ".######.", "........"}},
      {"black outside reaches round the ring", {0, 0}, 0xFF000000u, 1,
       {"########", "########", "##....##", "##....##", "########", "########"}},
      {"already the fill colour", {1, 1}, 0xFF000000u, 0, ring},
      // A 1-bit image stores a white fill as set, the wall's own colour: compared as stored, nothing is
      // filled, where the filled spans would be found again without end.
      {"white over the black wall", {1, 1}, 0xFFFFFFFFu, 0, ring},
      {"a seed outside the clip", {-1, 2}, 0xFF000000u, 0, ring},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QVTestImage img = qvTestImage(1, 8, 6, 600);
    {
      UCVOffscreenAutoLock lock(img.get(), 1);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 8; ++x)
          if (ring[y][x] == '#') {
            img->MoveCursor(x, y);
            img->FillLineRowForPolygon(x, x, 0xFF000000u, 0, nullptr, 0, nullptr, 255);
          }
    }
    QVVectorDraw d;
    d.Init();
    ASSERT_EQ(d.BeginDraw(img.get(), tagPOINT{0, 0}, 600, 600, nullptr, nullptr, nullptr), 1);
    tagRECT rect{};
    EXPECT_EQ(d.SeedScanFill(c.seed, c.colour, rect), c.result);
    d.EndDraw();
    EXPECT_EQ(Bits(img.get()), c.want);
  }
}

}  // namespace
}  // namespace qvvectordraw_test
