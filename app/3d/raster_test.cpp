/*
 * Checks the rasterizer by drawing on tiny targets and comparing bytes, pictures, depth cells or
 * row tables with values worked out by hand. A test usually makes a RasterTarget, sets the colour
 * and draws, then reads back through the target or the shared state. That state is one per
 * process, so settings and row marks are set up again before they matter. The span tests skip the
 * edge walkers: they write row marks and attributes themselves and call a span fill directly.
 */
#include "app/3d/raster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/3d/testsupport/rastertarget.h"
#include "platform/ulw/ulmem.h"

namespace {

// ---- state and target

TEST(RasterState, DepthAndPitch) {
  RasterTarget t(24, 4, 2);
  // An unsupported depth is refused and the one in force stays.
  EXPECT_EQ(RasterSetDepth(15), 0);
  EXPECT_EQ(RasterGetState().bits, 24);
  RasterFreeTarget();
  // Rows are padded to a multiple of 4 bytes: 3 pixels of 24 bits take 9 bytes and get 12, 5 of 8
  // bits get 8, and 3 of 16 bits take 6 and get 8. The other two cases fit exactly and must not
  // grow.
  const struct {
    int32_t bits, width, pitch;
  } cases[] = {{24, 3, 12}, {8, 5, 8}, {16, 3, 8}, {32, 3, 12}, {8, 4, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bits * 100 + c.width);
    ASSERT_EQ(RasterSetDepth(c.bits), 1);
    ASSERT_EQ(RasterCreateTarget(c.width, 2), 1);
    EXPECT_EQ(RasterGetState().pitch, c.pitch);
    EXPECT_EQ(RasterGetState().lastColumn, c.width - 1);
    RasterFreeTarget();
  }
}

TEST(RasterState, ColourFromFloats) {
  RasterInit();
  EXPECT_EQ(RasterGetState().color, 0xff000000u);
  // Half of 255 is 127.5 and must come out as 0x80, rounded up and not cut to 0x7f. Alpha goes in
  // the top byte, then red, green and blue.
  RasterSetColorRGBA(1, 0.5f, 0, 1);
  EXPECT_EQ(RasterGetState().color, 0xffff8000u);
}

TEST(RasterState, GreyTargetsTakeTheLowByte) {
  RasterTarget t(8, 5, 3);
  RasterSetColor(0x00123456);
  EXPECT_EQ(RasterGetState().value8, 0x56);
  RasterClear();
  // The row is 5 pixels wide but 8 bytes long, and on a grey target the clear fills the 3 padding
  // bytes too. Colour targets behave differently, as the padding test below shows.
  EXPECT_EQ(t.Bytes(), std::vector<uint8_t>(8 * 3, 0x56));
  RasterSetColorRGBA(0, 0, 0.5f, 1);
  EXPECT_EQ(RasterGetState().value8, 128);
  BITMAPINFO *header = nullptr;
  uint8_t *pixels = nullptr;
  ASSERT_EQ(RasterGetBitmap(&header, &pixels), 1);
  EXPECT_EQ(pixels, RasterGetState().pixels);
  EXPECT_EQ(header->bmiHeader.biBitCount, 8);
  // The colour table is a grey ramp, entry i holding i in its channels, so that an 8-bit pixel
  // shows as its own value.
  const RGBQUAD *table = header->bmiColors;
  EXPECT_EQ(table[0x56].rgbBlue, 0x56);
  EXPECT_EQ(table[0x56].rgbRed, 0x56);
  EXPECT_EQ(table[255].rgbGreen, 255);
  EXPECT_EQ(table[255].rgbReserved, 0);
}

TEST(RasterState, ClearKeepsTheRowPaddingOfColourTargets) {
  RasterTarget t(24, 3, 2);
  // Marks the whole buffer, padding included. Three 24-bit pixels use 9 of the 12 bytes in a row,
  // so the last 3 must still hold the mark after the clear.
  std::memset(RasterGetState().pixels, 0xab, 12 * 2);
  RasterSetColor(0x00112233);
  RasterClear();
  const std::vector<uint8_t> row = {0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0x33, 0x22, 0x11, 0xab, 0xab, 0xab};
  std::vector<uint8_t> both = row;
  both.insert(both.end(), row.begin(), row.end());
  EXPECT_EQ(t.Bytes(), both);
  // The depth buffer has no padding: 3 x 2 pixels make 6 cells, and the clear sets them to the far
  // value 1.
  for (int i = 0; i < 6; ++i) EXPECT_EQ(RasterGetDepthBuffer()[i], 1.0f);
}

TEST(RasterState, HeaderIsTopDown) {
  RasterTarget t(24, 640, 480);
  BITMAPINFO *header = nullptr;
  // Null is accepted for a result the caller doesn't want.
  RasterGetBitmap(&header, nullptr);
  const BITMAPINFOHEADER &h = header->bmiHeader;
  EXPECT_EQ(h.biSize, 40u);
  EXPECT_EQ(h.biWidth, 640);
  // A negative height is how a device-independent bitmap says that its top row comes first.
  EXPECT_EQ(h.biHeight, -480);
  EXPECT_EQ(h.biPlanes, 1);
  EXPECT_EQ(h.biBitCount, 24);
  EXPECT_EQ(h.biCompression, uint32_t(BI_RGB));
  EXPECT_EQ(header->bmiColors[200].rgbBlue, 0);
}

TEST(RasterState, SixteenBitTargetsTakeTheColourAs565) {
  RasterTarget t(16, 3, 2);
  RasterSetColor(0x00ff8040);
  RasterClear();
  // 255 >> 3 is 31, 128 >> 2 is 32 and 64 >> 3 is 8: red and blue keep five bits, green six.
  const uint16_t expected = (31 << 11) | (32 << 5) | 8;
  for (int32_t x = 0; x < 3; ++x) {
    uint16_t v;
    std::memcpy(&v, t.At(x, 1), 2);
    EXPECT_EQ(v, expected);
  }
}

TEST(RasterState, TargetsItCannotHoldAreRefused) {
  RasterInit();
  // The first three sizes are one row too high, one column too wide and empty. The last two would
  // fit, so it is the countdown that makes an allocation fail, at two different points; neither
  // may leave a half-made target behind.
  const struct {
    int32_t width, height, failAt;
  } cases[] = {{10, 16384, -1}, {32767, 10, -1}, {0, 10, -1}, {10, 10, 0}, {10, 10, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " fail " + std::to_string(c.failAt));
    ulSetAllocFailureCountdownForTest(c.failAt);
    EXPECT_EQ(RasterCreateTarget(c.width, c.height), 0);
    // Switched off before anything else allocates, or the failure could strike outside the call
    // under test.
    ulSetAllocFailureCountdownForTest(-1);
    EXPECT_EQ(RasterGetState().pixels, nullptr);
    EXPECT_EQ(RasterGetDepthBuffer(), nullptr);
    // Drawing without a target does nothing.
    RasterClear();
    RasterFillRect(0, 0, 5, 5, 0.5f);
    RasterDrawLine(0, 0, 0, 5, 5, 0);
    RasterDrawTriangle(0, 0, 0, 5, 0, 0, 0, 5, 0);
  }
  // The largest width and the largest height are still accepted, which pins the limits from the
  // other side.
  ASSERT_EQ(RasterCreateTarget(32766, 1), 1);
  RasterFreeTarget();
  ASSERT_EQ(RasterCreateTarget(1, 16383), 1);
  RasterFreeTarget();
}

TEST(RasterState, NullTextureSelectsTheBuiltInTexel) {
  RasterInit();
  const uint8_t texels[16] = {};
  RasterSetTexture(texels, 2, 2, 8, 16);
  // The state keeps the caller's pointer and not a copy, so the texels must outlive their use as
  // the current texture.
  EXPECT_EQ(RasterGetState().texture, texels);
  // The sizes passed along with null are ignored: the state must show the 1 x 1 texel of 32 bits
  // and not 2 x 2 of 16.
  RasterSetTexture(nullptr, 2, 2, 8, 16);
  const RasterState &s = RasterGetState();
  EXPECT_EQ(s.texture, RasterBuiltinTexel());
  EXPECT_EQ(s.textureWidth, 1);
  EXPECT_EQ(s.textureHeight, 1);
  EXPECT_EQ(s.texturePitch, 4);
  EXPECT_EQ(s.textureBits, 32);
  EXPECT_EQ(std::memcmp(s.texture, "\xff\xff\xff\xff", 4), 0);
}

// ---- rectangles and lines

TEST(RasterRect, CornersInAnyOrderAndClipping) {
  const struct {
    int32_t x0, y0, x1, y1;
    // Empty stands for the full square from 5 to 10, which is compared with the reference instead
    // of a picture.
    RasterPicture drawn;
  } cases[] = {
      {10, 10, 5, 5, {}},
      {-5, 2, -1, 8, {"......", "......", "......", "......"}},
      {-5, 2, 3, 8, {"......", "......", "####..", "####.."}},
      {7, -1, 4, 0, {"....##", "......", "......", "......"}},
      {1, 1, 1, 1, {"......", ".#....", "......", "......"}},
  };
  RasterTarget reference(8, 12, 12);
  RasterSetColor(9);
  RasterFillRect(5, 5, 10, 10, 0.5f);
  // Both corners belong to the rectangle: 5 to 10 is 6 columns and 6 rows, hence 36 pixels.
  EXPECT_EQ(reference.Count(), 36);
  const std::vector<uint8_t> square = reference.Bytes();
  // The target must go before the loop makes its own, since they share the one state. The bytes
  // were copied out above.
  RasterFreeTarget();
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
    RasterTarget t(8, c.drawn.empty() ? 12 : 6, c.drawn.empty() ? 12 : 4);
    RasterSetColor(9);
    RasterFillRect(c.x0, c.y0, c.x1, c.y1, 0.5f);
    if (c.drawn.empty())
      EXPECT_EQ(t.Bytes(), square);
    else
      EXPECT_EQ(t.Drawn(), c.drawn);
    RasterSetColor(0);
    RasterClear();
    RasterSetColor(9);
    RasterFillRectFlat(c.x0, c.y0, c.x1, c.y1);
    if (!c.drawn.empty()) {
      EXPECT_EQ(t.Drawn(), c.drawn);
    }
  }
}

TEST(RasterRect, DepthPassesOnEqual) {
  RasterTarget t(32, 4, 4, 0xff000000);
  RasterSetColor(0x11223344);
  RasterFillRect(0, 0, 1, 1, 0.5f);
  EXPECT_EQ(t.Pixel32(1, 1), 0x11223344u);  // the top byte as it is
  RasterSetColor(0x00aaaaaa);
  // The same depth again: rectangles draw on equal, so the new colour replaces the old. The fill
  // at 0.6 further down loses against 0.5 in the shared pixels and shows just around them.
  RasterFillRect(0, 0, 1, 1, 0.5f);
  EXPECT_EQ(t.Pixel32(0, 0), 0x00aaaaaau);
  RasterSetColor(0x00bbbbbb);
  RasterFillRect(0, 0, 2, 2, 0.6f);
  EXPECT_EQ(t.Pixel32(1, 1), 0x00aaaaaau);
  EXPECT_EQ(t.Pixel32(2, 2), 0x00bbbbbbu);
  EXPECT_EQ(t.Depth(1, 1), 0.5f);
  EXPECT_EQ(t.Depth(2, 1), 0.6f);
}

TEST(RasterLine, BresenhamPixels) {
  // From (9, 0) to (0, 3) the exact rows 0, 0.33, 0.67, 1 and so on round to runs of 2, 3, 3 and 2
  // pixels. The steep line from (1, 0) to (3, 3) has one pixel per row, at columns 1, 2, 2 and 3.
  // Equal ends give a single pixel.
  const struct {
    int32_t x0, y0, x1, y1;
    RasterPicture drawn;
  } cases[] = {
      {9, 0, 0, 3,
       {"........##", ".....###..", "..###.....", "##........"}},
      {0, 0, 3, 3, {"#.........", ".#........", "..#.......", "...#......"}},
      {1, 0, 3, 3, {".#........", "..#.......", "..#.......", "...#......"}},
      {4, 2, 4, 2, {"..........", "..........", "....#.....", ".........."}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.x0) + "," + std::to_string(c.y0));
    RasterTarget t(8, 10, 4);
    RasterSetColor(7);
    RasterDrawLine(c.x0, c.y0, 0.5f, c.x1, c.y1, 0.5f);
    EXPECT_EQ(t.Drawn(), c.drawn);
    RasterSetColor(0);
    RasterClear();
    RasterSetColor(7);
    RasterLineFlat(c.x0, c.y0, c.x1, c.y1);
    EXPECT_EQ(t.Drawn(), c.drawn);
  }
}

TEST(RasterLine, DepthRunsAlongAndPassesOnEqual) {
  RasterTarget t(8, 8, 2);
  RasterSetColor(5);
  RasterDrawLine(0, 0, 0.0f, 4, 0, 1.0f);
  // Depth rises from 0 to 1 in 4 steps, 0.25 for each column.
  for (int32_t x = 0; x <= 4; ++x) EXPECT_FLOAT_EQ(t.Depth(x, 0), 0.25f * float(x));
  RasterSetColor(6);
  // At column 0 the depths are equal and at column 3 it is 0 against 0.75; both must be redrawn.
  // The third line, at 0.5, then lies behind and changes nothing.
  RasterDrawLine(0, 0, 0.0f, 4, 0, 0.0f);
  EXPECT_EQ(*t.At(0, 0), 6);
  EXPECT_EQ(*t.At(3, 0), 6);
  RasterSetColor(7);
  RasterDrawLine(0, 0, 0.5f, 4, 0, 0.5f);
  EXPECT_EQ(*t.At(2, 0), 6);
}

TEST(RasterLine, ClippingRecomputesTheCutEnd) {
  RasterTarget t(8, 10, 10);
  int32_t x0 = -4, y0 = 0, x1 = 4, y1 = 8;
  float z0 = 0, z1 = 1;
  // The left edge cuts this line half-way: 4 of its 8 columns are gone, so y moves from 0 to 4 and
  // z from 0 to 0.5. The 5 pixels counted below are the rows 4 to 8 that remain.
  ASSERT_EQ(RasterClipLine(&x0, &y0, &z0, &x1, &y1, &z1), 1);
  EXPECT_EQ(x0, 0);
  EXPECT_EQ(y0, 4);
  EXPECT_FLOAT_EQ(z0, 0.5f);
  EXPECT_EQ(x1, 4);
  EXPECT_EQ(y1, 8);
  RasterSetColor(3);
  RasterDrawLine(-4, 0, 0, 4, 8, 1);
  EXPECT_EQ(*t.At(0, 4), 3);
  EXPECT_FLOAT_EQ(t.Depth(0, 4), 0.5f);
  EXPECT_EQ(t.Count(), 5);

  // Right and bottom: from (5, 5) to (15, 20) on a 10 x 10 target.
  x0 = 5, y0 = 5, x1 = 15, y1 = 20, z0 = 0, z1 = 1;
  ASSERT_EQ(RasterClipLine(&x0, &y0, &z0, &x1, &y1, &z1), 1);
  // The last quotient is 8 / -6, which integer division cuts to -1, so 9 becomes 8.
  EXPECT_EQ(x1, 8);  // (9, 11) after the right edge, then 9 + (9 - 11) * (5 - 9) / (5 - 11) on the bottom
  EXPECT_EQ(y1, 9);

  // One line beyond each side, left, bottom, top and right. Their nearest points, -1 and 10, are
  // the first coordinates outside a target of 10.
  for (const auto &line : {std::vector<int32_t>{-9, 0, -1, 9}, {0, 10, 9, 12}, {0, -1, 9, -5}, {10, 0, 12, 9}}) {
    int32_t a = line[0], b = line[1], c = line[2], d = line[3];
    float za = 0, zb = 0;
    EXPECT_EQ(RasterClipLine(&a, &b, &za, &c, &d, &zb), 0);
  }
}

TEST(RasterLine, CoordinatesBeyondTheRangeDrawNothing) {
  RasterTarget t(8, 10, 10);
  RasterSetColor(3);
  // A coordinate out of range drops the whole line, even where part of it would cross the target.
  // At exactly -32766 the line is clipped as usual and fills columns 0 to 5.
  RasterDrawLine(-40000, 5, 0, 5, 5, 0);
  RasterDrawLine(0, 0, 0, 5, 32767, 0);
  EXPECT_EQ(t.Count(), 0);
  RasterDrawLine(-32766, 5, 0, 5, 5, 0);
  EXPECT_EQ(t.Count(), 6);
}

// ---- triangles

uint32_t Blue(uint32_t b) { return b; }

TEST(RasterTriangle, VertexOrderDoesNotChangeThePixels) {
  // The three vertices lie on different rows, which this test needs: with two on one row the order
  // can change the pixels, as the exact pictures below show.
  const int32_t v[3][2] = {{2, 1}, {13, 6}, {5, 12}};
  const int perms[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
  for (int kind = 0; kind < 3; ++kind) {
    std::vector<uint8_t> first;
    for (const auto &p : perms) {
      SCOPED_TRACE(kind * 1000 + p[0] * 100 + p[1] * 10 + p[2]);
      RasterTarget t(32, 16, 16);
      RasterSetColor(0x00405060);
      const auto &a = v[p[0]], &b = v[p[1]], &c = v[p[2]];
      // The colour goes with the vertex and not with its place in the call: vertex 0 has blue 0,
      // vertex 1 has 40 and vertex 2 has 80 in whichever order they are passed.
      const uint32_t ca = Blue(40 * uint32_t(p[0])), cb = Blue(40 * uint32_t(p[1])), cc = Blue(40 * uint32_t(p[2]));
      if (kind == 0) RasterTriangleFlat(a[0], a[1], b[0], b[1], c[0], c[1]);
      if (kind == 1) RasterDrawTriangle(a[0], a[1], 0.5f, b[0], b[1], 0.5f, c[0], c[1], 0.5f);
      if (kind == 2) RasterDrawShadedTriangle(a[0], a[1], 0.5f, ca, b[0], b[1], 0.5f, cb, c[0], c[1], 0.5f, cc);
      if (first.empty())
        first = t.Bytes();
      else
        EXPECT_EQ(t.Bytes(), first);
    }
  }
}

TEST(RasterTriangle, ExactPixels) {
  // In the second case x advances by 10 div (2 + 1) = 3 to row 1, and with the right pixel left
  // out columns 0 to 2 are drawn. The two depth cases use the same three points with the last two
  // swapped, and differ on row 4.
  const struct {
    int depth;  // with the depth test
    int32_t x0, y0, x1, y1, x2, y2;
    RasterPicture drawn;
  } cases[] = {
      // Without depth: from the top vertex to the row before the bottom one, the right edge's pixel out.
      {0, 0, 0, 6, 6, 0, 6, {"........", "#.......", "##......", "###.....", "####....", "#####...", "........"}},
      // Rows step x by adx div (dy + 1) with the rest spread by the error.
      {0, 0, 0, 10, 2, 0, 2, {"................", "###.............", "................"}},
      // The order of two vertices on one row decides which way their common edge is walked.
      {1, 0, 0, 4, 4, 0, 4, {"........", "#.......", "##......", "###.....", ".###....", "........"}},
      {1, 0, 0, 0, 4, 4, 4, {"........", "#.......", "##......", "###.....", "###.....", "........"}},
      // Three vertices on one row: nothing without depth.
      {0, 1, 2, 6, 2, 4, 2, {"........", "........", "........"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.depth) + ":" + std::to_string(c.x1) + "," + std::to_string(c.y1));
    // The picture gives the target its size, so its rows must be of equal length.
    RasterTarget t(8, int32_t(c.drawn[0].size()), int32_t(c.drawn.size()));
    RasterSetColor(1);
    if (c.depth)
      RasterDrawTriangle(c.x0, c.y0, 0.5f, c.x1, c.y1, 0.5f, c.x2, c.y2, 0.5f);
    else
      RasterTriangleFlat(c.x0, c.y0, c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(t.Drawn(), c.drawn);
  }
}

TEST(RasterTriangle, LastRowOfTheTarget) {
  // A triangle reaching below the target: without depth its last row stays empty, with depth it is walked.
  RasterTarget t(8, 6, 4);
  RasterSetColor(1);
  RasterTriangleFlat(0, 0, 40, 0, 0, 40);
  EXPECT_EQ(t.Drawn(), (RasterPicture{"######", "######", "######", "......"}));
  RasterDrawTriangle(0, 0, 0.5f, 40, 0, 0.5f, 0, 40, 0.5f);
  EXPECT_EQ(t.Drawn(), (RasterPicture{"######", "######", "######", "######"}));
  // A flat lower edge is marked on its own row with depth.
  RasterSetColor(0);
  // Also puts the depth back to 1. With 0.5 left in the cells the next triangle would be at equal
  // depth and draw nothing.
  RasterClear();
  RasterSetColor(1);
  RasterDrawTriangle(1, 0, 0.5f, 4, 3, 0.5f, 1, 3, 0.5f);
  EXPECT_EQ(t.Drawn()[3], "..##..");
}

TEST(RasterTriangle, OffTargetTrianglesLeaveTheRowTablesAlone) {
  RasterTarget t(8, 8, 8);
  RasterSetColor(1);
  RasterEdgeTable &edges = RasterGetState().edges;
  // A mark that would be lost as soon as a walker, or the reset of a row before walking, touched
  // it. Ten rows are watched although the target has 8, to catch writes just past its end.
  for (int32_t y = 0; y < 10; ++y) edges.rows[y].left.x = edges.rows[y].right.x = 1234;
  RasterDrawTriangle(0, -9, 0.5f, 5, -1, 0.5f, 7, -3, 0.5f);
  RasterDrawTriangle(0, 8, 0.5f, 5, 20, 0.5f, 7, 9, 0.5f);
  RasterTriangleFlat(0, 8, 5, 20, 7, 9);
  // Two vertices are on the target here; the one at -40000 is out of range and must stop the
  // triangle before the tables are used.
  RasterDrawShadedTriangle(0, -40000, 0.5f, 0, 5, 4, 0.5f, 0, 7, 3, 0.5f, 0);
  for (int32_t y = 0; y < 10; ++y) {
    EXPECT_EQ(edges.rows[y].left.x, 1234);
    EXPECT_EQ(edges.rows[y].right.x, 1234);
  }
  EXPECT_EQ(t.Count(), 0);
}

TEST(RasterTriangle, EdgeStartingAboveTheTarget) {
  // Blue 0 at (0, -4), 200 at (0, 4) and (8, 4): row 0 lies half-way down the left edge.
  RasterTarget t(32, 10, 6);
  // Row 0 is 4 of 8 rows down, so blue is 100, or 0x64. The right edge runs from (0, -4) to (8, 4)
  // and stands at column 4 there, which the depth form still draws.
  RasterDrawShadedTriangle(0, -4, 0.5f, 0, 0, 4, 0.5f, 200, 8, 4, 0.5f, 200);
  EXPECT_EQ(t.Pixel32(0, 0), 0xff000064u);  // interpolated at row 0
  EXPECT_EQ(t.Pixel32(4, 0), 0xff000064u);
  RasterSetColor(0);
  RasterClear();
  RasterTriangleShaded(0, -4, 0, 0, 4, 200, 8, 4, 200);
  // The top byte is what tells this drawn black from the untouched 0 at column 4, where the form
  // without depth leaves the right edge out.
  EXPECT_EQ(t.Pixel32(0, 0), 0xff000000u);  // the upper vertex's colour
  EXPECT_EQ(t.Pixel32(3, 0), 0xff000000u);
  EXPECT_EQ(t.Pixel32(4, 0), 0u);
}

TEST(RasterTriangle, TheBuiltInTextureDrawsAsShaded) {
  const uint32_t c[3] = {0x80ff0000, 0x0000ff00, 0x000000ff};
  std::vector<uint8_t> shaded[2];
  for (int depth = 0; depth < 2; ++depth) {
    RasterTarget t(32, 16, 16);
    if (depth)
      RasterDrawShadedTriangle(1, 1, 0.3f, c[0], 14, 4, 0.6f, c[1], 4, 14, 0.9f, c[2]);
    else
      RasterTriangleShaded(1, 1, c[0], 14, 4, c[1], 4, 14, c[2]);
    // Kept for both forms first, so that the second loop can compare the textured fill with the
    // shaded one of the same form.
    shaded[depth] = t.Bytes();
  }
  for (int depth = 0; depth < 2; ++depth) {
    RasterTarget t(32, 16, 16);
    const uint8_t texel[4] = {1, 2, 3, 4};
    // Another texture is made current first, so null has to bring the white texel back. A white
    // texel leaves the colours unchanged whatever u and v are.
    RasterSetTexture(texel, 1, 1, 4, 32);
    RasterSetTexture(nullptr, 0, 0, 0, 0);
    if (depth)
      RasterDrawTexturedTriangle(1, 1, 0.3f, c[0], 0, 0, 14, 4, 0.6f, c[1], 1, 0, 4, 14, 0.9f, c[2], 0, 1);
    else
      RasterTriangleTextured(1, 1, c[0], 0, 0, 14, 4, c[1], 1, 0, 4, 14, c[2], 0, 1);
    EXPECT_EQ(t.Bytes(), shaded[depth]);
    // The fourth byte is 255 whatever the colours' top bytes.
    EXPECT_EQ(*(t.At(3, 3) + 3), 255);
  }
}

TEST(RasterTriangle, PixelFormsByTargetDepth) {
  const uint32_t colour = 0x80ff8040;
  const uint16_t packed = (31 << 11) | (32 << 5) | 8;
  const struct {
    int32_t bits;
    std::vector<uint8_t> flatDepth, flat, shaded;
  } cases[] = {
      {8, {0x40}, {0x40}, {0x40}},
      {16, {uint8_t(packed), uint8_t(packed >> 8)}, {uint8_t(packed), uint8_t(packed >> 8)},
       {uint8_t(packed), uint8_t(packed >> 8)}},
      {24, {0x40, 0x80, 0xff}, {0x40, 0x80, 0xff}, {0x40, 0x80, 0xff}},
      {32, {0x40, 0x80, 0xff, 0xff}, {0x40, 0x80, 0xff, 0x80}, {0x40, 0x80, 0xff, 0xff}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.bits);
    for (int form = 0; form < 3; ++form) {
      RasterTarget t(c.bits, 8, 8);
      RasterSetColor(colour);
      if (form == 0) RasterDrawTriangle(0, 0, 0.5f, 7, 0, 0.5f, 0, 7, 0.5f);
      if (form == 1) RasterTriangleFlat(0, 0, 7, 0, 0, 7);
      if (form == 2) RasterDrawShadedTriangle(0, 0, 0.5f, colour, 7, 0, 0.5f, colour, 0, 7, 0.5f, colour);
      // On 32-bit targets the forms differ in the fourth byte: flat without depth writes the
      // colour's own 0x80, the other two write 0xff.
      const std::vector<uint8_t> &want = form == 0 ? c.flatDepth : form == 1 ? c.flat : c.shaded;
      EXPECT_EQ(std::vector<uint8_t>(t.At(1, 1), t.At(1, 1) + want.size()), want) << form;
    }
  }
}

TEST(RasterTriangle, EqualDepthDoesNotDrawAgain) {
  RasterTarget t(32, 8, 8);
  RasterSetColor(0x00111111);
  RasterDrawTriangle(0, 0, 0.5f, 7, 0, 0.5f, 0, 7, 0.5f);
  // Triangles need a smaller depth, unlike rectangles and lines, which also draw on equal. So
  // 0x222222 at 0.5 is refused, 0x333333 at 0.4 gets through and 0x444444 at 0.4 is refused again.
  RasterDrawShadedTriangle(0, 0, 0.5f, 0x222222, 7, 0, 0.5f, 0x222222, 0, 7, 0.5f, 0x222222);
  RasterDrawShadedTriangle(0, 0, 0.4f, 0x333333, 7, 0, 0.4f, 0x333333, 0, 7, 0.4f, 0x333333);
  EXPECT_EQ(t.Pixel32(1, 1), 0xff333333u);
  RasterSetColor(0x00444444);
  RasterDrawTriangle(0, 0, 0.4f, 7, 0, 0.4f, 0, 7, 0.4f);
  EXPECT_EQ(t.Pixel32(1, 1), 0xff333333u);
}

// ---- spans

void SetRow(int32_t y, int32_t left, int32_t right) {
  RasterEdgeRow &r = RasterGetState().edges.rows[y];
  // Wipes the attributes left by earlier walks, so a test must call this first and set its own
  // attributes afterwards.
  r = RasterEdgeRow{};
  r.left.x = left;
  r.right.x = right;
}

TEST(RasterSpans, ClippedSpansKeepTheirInterpolation) {
  RasterTarget t(32, 16, 2);
  RasterEdgeRow &r = RasterGetState().edges.rows[0];
  // The span starts 10 columns left of the target. Its attributes must advance over the hidden
  // part: column 0 is half-way, with blue 100 and depth 0.4, and column 10 has the full 200.
  SetRow(0, -10, 10);
  r.left.b = 0;
  r.right.b = 200;
  r.left.z = 0;
  r.right.z = 0.8f;
  RasterSpansShadedDepth(0, 0);
  EXPECT_EQ(t.Pixel32(0, 0), 0xff000064u);  // t 0.5 at column 0
  EXPECT_FLOAT_EQ(t.Depth(0, 0), 0.4f);
  EXPECT_EQ(t.Pixel32(10, 0), 0xff0000c8u);
  EXPECT_EQ(t.Pixel32(11, 0), 0u);
  // A span beyond the right edge: depth reaches the last column on its line.
  SetRow(1, 0, 20);
  RasterEdgeRow &r1 = RasterGetState().edges.rows[1];
  r1.left.z = 0;
  r1.right.z = 1;
  RasterSpansFlatDepth(1, 1);
  // Column 15 of a span of 20 is at 0.75, so cutting the right end must not squeeze the slope into
  // the visible part.
  EXPECT_NEAR(t.Depth(15, 1), 0.75f, 1e-5);
  // Empty and reversed rows are skipped.
  SetRow(0, RASTER_EMPTY_LEFT, RASTER_EMPTY_RIGHT);
  // Left of 5 and right of 4 make a reversed row, while the empty marks in row 0 are the extreme
  // form of the same thing.
  SetRow(1, 5, 4);
  RasterSetColor(0);
  RasterClear();
  RasterSpansShaded(0, 1);
  RasterSpansFlat(0, 1);
  EXPECT_EQ(t.Count(), 0);
}

// A row of 8 texels whose blue byte is 10 times its column, in TEXEL_BITS, ending where its block ends.
std::vector<uint8_t> StripTexture(int32_t bits) {
  const int32_t step = bits / 8;
  std::vector<uint8_t> texels(size_t(8 * step), 0);
  // With 8 bits the bytes are 0, 10, 20 up to 70. With more, the other bytes of a texel stay 0.
  for (int32_t i = 0; i < 8; ++i) texels[size_t(i * step)] = uint8_t(10 * i);
  return texels;
}

TEST(RasterSpans, TexelCoordinatesWrap) {
  // The expected texels fit u * 8 rounded to the nearest and wrapped to 0 to 7: -0.25 gives -2 and
  // so 6, 1.3 gives 10.4 and so 2, and 0.99 gives 7.92, which rounds to 8 and wraps to 0.
  const struct {
    float u;
    uint8_t texel;
  } cases[] = {{-0.25f, 6}, {1.0f, 0}, {0.5f, 4}, {-1.0f, 0}, {1.3f, 2}, {0.99f, 0}, {-0.01f, 0}, {0.9f, 7}};
  for (int32_t bits : {8, 24, 32}) {
    const std::vector<uint8_t> texels = StripTexture(bits);
    for (const auto &c : cases) {
      SCOPED_TRACE(std::to_string(bits) + ": " + std::to_string(c.u));
      for (int depth = 0; depth < 2; ++depth) {
        RasterTarget t(24, 4, 1);
        RasterSetTexture(texels.data(), 8, 1, int32_t(texels.size()), bits);
        // Both marks on column 0 make a span of one pixel, which shows the left side's attributes
        // alone.
        SetRow(0, 0, 0);
        RasterEdgeRow &r = RasterGetState().edges.rows[0];
        // Full colour leaves the texel as it is, so the blue byte read back names the column that
        // was fetched.
        r.left.b = r.left.g = r.left.r = 255;
        r.left.u = c.u;
        if (depth)
          RasterSpansTexturedDepth(0, 0);
        else
          RasterSpansTextured(0, 0);
        EXPECT_EQ(*t.At(0, 0), 10 * c.texel) << depth;
      }
    }
  }
}

// A 2 x 2 texture in TEXEL_BITS whose rows end where the block ends, with one colour in every texel.
std::vector<uint8_t> SolidTexture(int32_t bits, uint8_t b, uint8_t g, uint8_t r) {
  const int32_t step = bits / 8;
  std::vector<uint8_t> texels(size_t(4 * step), 0);
  for (int32_t i = 0; i < 4; ++i) {
    uint8_t *p = &texels[size_t(i * step)];
    p[0] = b;
    // Texels of 8 and 16 bits take just the first value; g and r are ignored, and the second byte
    // of a 16-bit texel stays 0.
    if (step >= 3) {
      p[1] = g;
      p[2] = r;
    }
  }
  return texels;
}

TEST(RasterSpans, TexelModulation) {
  // Green 255 has the luminance (146 * 255) >> 8 = 145. A shade of 128 turns 200 into 200 * 128 /
  // 255 = 100, and 99 into 49.7, cut to 49. For the grey texel 100 under 0xffff80 the depth form
  // scales the three channels by the blue shade, giving 50 throughout, while the other scales each
  // by its own.
  const struct {
    int32_t target, texture;
    uint8_t b, g, r;  // the texel
    uint32_t colour;  // of every vertex
    int depth;
    std::vector<uint8_t> pixel;
  } cases[] = {
      // Luminance of a colour texel on grey targets, rounded with depth, truncated without.
      {8, 24, 0, 255, 0, 0xffffff, 1, {145}},
      {8, 32, 0, 255, 0, 0x0000ff, 1, {145}},
      {8, 24, 100, 255, 0, 0x808080, 0, {50}},
      // Colour texels by channel.
      {24, 24, 200, 100, 50, 0x00808080, 1, {100, 50, 25}},
      {24, 24, 200, 100, 50, 0x00808080, 0, {100, 50, 25}},
      {32, 32, 255, 255, 1, 0x00ff80ff, 1, {255, 128, 1, 255}},
      {32, 32, 3, 3, 3, 0x00ffffc0, 0, {2, 3, 3, 255}},
      // Grey texels give one byte for all three.
      {24, 8, 100, 0, 0, 0x00ffff80, 1, {50, 50, 50}},
      {24, 8, 100, 0, 0, 0x00ffff80, 0, {50, 100, 100}},
      {24, 16, 99, 0, 0, 0x00808080, 0, {49, 49, 49}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.target) + " " + std::to_string(c.texture) + " " + std::to_string(c.depth));
    const std::vector<uint8_t> texels = SolidTexture(c.texture, c.b, c.g, c.r);
    RasterTarget t(c.target, 6, 6);
    // Two texels of bits / 8 bytes make a row, hence bits / 4: 6 bytes at 24 bits, with no
    // padding.
    RasterSetTexture(texels.data(), 2, 2, c.texture / 4, c.texture);
    if (c.depth)
      RasterDrawTexturedTriangle(0, 0, 0.5f, c.colour, 0, 0, 5, 0, 0.5f, c.colour, 1, 0, 0, 5, 0.5f, c.colour, 0, 1);
    else
      RasterTriangleTextured(0, 0, c.colour, 0, 0, 5, 0, c.colour, 1, 0, 0, 5, c.colour, 0, 1);
    EXPECT_EQ(std::vector<uint8_t>(t.At(1, 1), t.At(1, 1) + c.pixel.size()), c.pixel);
  }
}

TEST(RasterSpans, TexelTable) {
  uint8_t zeros[256] = {};
  uint8_t invert[256];
  for (int i = 0; i < 256; ++i) invert[i] = uint8_t(255 - i);
  const std::vector<uint8_t> texels = SolidTexture(32, 200, 100, 0);
  // On colour targets the table maps each channel, 200 to 55, 100 to 155 and 0 to 255, and leaves
  // the fourth byte at 255. On the grey target it is applied after the luminance: 22000 >> 8 is
  // 85, which becomes 170.
  const struct {
    int32_t target;
    const uint8_t *table;
    std::vector<uint8_t> pixel;
  } cases[] = {
      {32, zeros, {0, 0, 0, 255}},
      {32, invert, {55, 155, 255, 255}},
      {8, invert, {uint8_t(255 - ((37 * 200 + 146 * 100) >> 8))}},
  };
  for (const auto &c : cases) {
    RasterTarget t(c.target, 6, 6, 0x00ffffff);
    RasterSetTexture(texels.data(), 2, 2, 8, 32);
    RasterSetTexelTable(c.table);
    RasterDrawTexturedTriangle(0, 0, 0.5f, 0xffffff, 0, 0, 5, 0, 0.5f, 0xffffff, 1, 0, 0, 5, 0.5f, 0xffffff, 0, 1);
    EXPECT_EQ(std::vector<uint8_t>(t.At(1, 1), t.At(1, 1) + c.pixel.size()), c.pixel);
  }
}

TEST(RasterSpans, TexturedFillsReadOnlyInsideTheTexture) {
  // 4 x 4 textures whose last texel ends their block.
  for (int32_t bits : {8, 16, 24, 32}) {
    SCOPED_TRACE(bits);
    const int32_t step = bits / 8;
    // Sized to the exact texel count, so that a fetch beyond the last texel leaves the vector,
    // where a memory checker can notice it. The triangles further down are drawn for this alone;
    // their pixels aren't compared.
    std::vector<uint8_t> texels(size_t(4 * 4 * step));
    for (size_t i = 0; i < texels.size(); ++i) texels[i] = uint8_t(i + 1);
    for (int depth = 0; depth < 2; ++depth) {
      RasterTarget t(32, 24, 24);
      RasterSetTexture(texels.data(), 4, 4, 4 * step, bits);
      SetRow(0, 0, 0);
      RasterEdgeRow &r = RasterGetState().edges.rows[0];
      r.left.b = r.left.g = r.left.r = 255;
      // 0.8 * 4 is 3.2, which gives column and row 3, the texel at index 15 and the last in the
      // block.
      r.left.u = r.left.v = 0.8f;  // texel (3, 3)
      if (depth)
        RasterSpansTexturedDepth(0, 0);
      else
        RasterSpansTextured(0, 0);
      EXPECT_EQ(*t.At(0, 0), texels[size_t(15 * step)]) << depth;
      // Whole triangles reach every texel.
      if (depth)
        RasterDrawTexturedTriangle(0, 0, 0.5f, 0xffffff, 0, 0, 40, 0, 0.5f, 0xffffff, 2, 0, 0, 40, 0.5f, 0xffffff, 0, 2);
      else
        RasterTriangleTextured(0, 0, 0xffffff, 0, 0, 40, 0, 0xffffff, 2, 0, 0, 40, 0xffffff, 0, 2);
    }
  }
}

}  // namespace
