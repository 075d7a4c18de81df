/*
 * Draws small shapes, regions, paths and embossed images through GDI calls and compares the pixels
 * with the expected ones. A Canvas supplies the device context, and its picture() gives one string
 * per row, with '#' for black, '.' for white, 'r' for red and 'b' for blue. Pens and brushes made
 * through Tools are freed when the scope ends; Tools is declared after its Canvas, so it is
 * destroyed first, while the context still exists. Colours come in two byte orders: RGB() keeps
 * red in the low byte, whereas pixel() returns it in the high one, so red reads as 0xFF0000.
 */
#include <gtest/gtest.h>

#include <functional>

#include "platform/win/gdi/testsupport/canvas.h"
#include "platform/win/windows.h"

namespace {

using Picture = std::vector<std::string>;

// Owns the pens and brushes made for one device context. A selected object should leave the
// context before it is deleted, so the destructor selects a stock pen and a stock brush first and
// deletes the recorded handles afterwards.
struct Tools {
  HDC dc;
  std::vector<HGDIOBJ> made;
  explicit Tools(HDC d) : dc(d) {}
  ~Tools() {
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (HGDIOBJ o : made) DeleteObject(o);
  }
  // The handle that SelectObject returns can be dropped here, because the destructor selects stock
  // objects and does not restore earlier ones.
  void pen(int style, int width, COLORREF c) { SelectObject(dc, keep(CreatePen(style, width, c))); }
  void brush(COLORREF c) { SelectObject(dc, keep(CreateSolidBrush(c))); }
  HGDIOBJ keep(HGDIOBJ o) {
    made.push_back(o);
    return o;
  }
};

TEST(Draw, RectangleLeavesOutTheRightAndBottomEdges) {
  Canvas c(8, 6);
  Tools t(c.dc);
  t.brush(RGB(255, 0, 0));
  // The box 1,1 to 6,5 covers x 1 to 5 and y 1 to 4. The default black pen takes the outer ring of
  // that 5 by 4 area, which leaves 3 by 2 pixels for the brush.
  Rectangle(c.dc, 1, 1, 6, 5);
  EXPECT_EQ(c.picture(), (Picture{"........",  //
                                  ".#####..",  //
                                  ".#rrr#..",  //
                                  ".#rrr#..",  //
                                  ".#####..",  //
                                  "........"}));
  // Without a pen the filled area is what lay inside the frame and under its top and left edges.
  Canvas d(8, 6);
  Tools u(d.dc);
  u.brush(RGB(255, 0, 0));
  SelectObject(d.dc, GetStockObject(NULL_PEN));
  // With no pen the fill loses one more column and row at the right and bottom: x 1 to 4 and y 1
  // to 3, so 4 by 3 red pixels.
  Rectangle(d.dc, 1, 1, 6, 5);
  EXPECT_EQ(d.picture(), (Picture{"........",  //
                                  ".rrrr...",  //
                                  ".rrrr...",  //
                                  ".rrrr...",  //
                                  "........",  //
                                  "........"}));
}

TEST(Draw, LinesLeaveOutTheirLastPixel) {
  Canvas c(6, 5);
  MoveToEx(c.dc, 0, 0, nullptr);
  LineTo(c.dc, 4, 0);
  MoveToEx(c.dc, 0, 1, nullptr);
  // The diagonal sets (0,1), (1,2) and (2,3) but not its end (3,4). The current position still
  // moves to that end, so a following LineTo would start on the pixel left out here.
  LineTo(c.dc, 3, 4);
  POINT p;
  GetCurrentPositionEx(c.dc, &p);
  EXPECT_EQ(p, (POINT{3, 4}));
  // The corner (5,2) is drawn because the second segment starts there; only the end of the whole
  // polyline, (3,2), stays white.
  POINT zig[] = {{5, 0}, {5, 2}, {3, 2}};
  Polyline(c.dc, zig, 3);
  EXPECT_EQ(c.picture(), (Picture{"####.#",  //
                                  "#....#",  //
                                  ".#..##",  //
                                  "..#...",  //
                                  "......"}));
}

TEST(Draw, EllipseIsSymmetricAndFillsItsBox) {
  Canvas c(12, 9);
  Tools t(c.dc);
  t.brush(RGB(255, 0, 0));
  // The box spans x 1 to 10 and y 1 to 7. The outline touches all four sides of it, and each row
  // and column mirrors its opposite.
  Ellipse(c.dc, 1, 1, 11, 8);
  EXPECT_EQ(c.picture(), (Picture{"............",  //
                                  "...######...",  //
                                  "..#rrrrrr#..",  //
                                  ".#rrrrrrrr#.",  //
                                  ".#rrrrrrrr#.",  //
                                  ".#rrrrrrrr#.",  //
                                  "..#rrrrrr#..",  //
                                  "...######...",  //
                                  "............"}));
}

TEST(Draw, RoundRectAndWidePens) {
  Canvas c(10, 8);
  Tools t(c.dc);
  // PS_INSIDEFRAME keeps the whole width of the pen within the box. The box fills the canvas, so a
  // frame centred on the edge would lose part of its two pixels outside; here both show on every
  // side.
  t.pen(PS_INSIDEFRAME, 2, RGB(0, 0, 0));
  // The 4 by 4 corner ellipse takes just one pixel off each corner.
  RoundRect(c.dc, 0, 0, 10, 8, 4, 4);
  EXPECT_EQ(c.picture(), (Picture{".########.",  //
                                  "##########",  //
                                  "##......##",  //
                                  "##......##",  //
                                  "##......##",  //
                                  "##......##",  //
                                  "##########",  //
                                  ".########."}));
}

TEST(Draw, PolygonFillModes) {
  // Two squares in one outline, the inner one walked the same way round: ALTERNATE leaves the hole.
  POINT pts[] = {{1, 1}, {9, 1}, {9, 9}, {1, 9}, {3, 3}, {7, 3}, {7, 7}, {3, 7}};
  // PolyPolygon reads the eight points as two closed figures of four points each.
  INT counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(10, 10);
    Tools t(c.dc);
    t.brush(RGB(255, 0, 0));
    SelectObject(c.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(c.dc, mode);
    PolyPolygon(c.dc, pts, counts, 2);
    // The outer square fills 8 by 8 = 64 pixels and the inner one covers 4 by 4 = 16 of them. A
    // ray from inside the inner square crosses two edges, an even number, so ALTERNATE leaves it
    // out. Both edges run the same way and the winding number is 2, so WINDING fills it.
    EXPECT_EQ(c.count(RGB(255, 0, 0)), mode == ALTERNATE ? 64 - 16 : 64) << mode;
    EXPECT_EQ(c.pixel(5, 5), mode == ALTERNATE ? 0xFFFFFFu : 0xFF0000u);
    EXPECT_EQ(c.pixel(1, 1), 0xFF0000u);  // top and left edges are in
    EXPECT_EQ(c.pixel(9, 5), 0xFFFFFFu);  // the right edge is out
  }
  Canvas tri(6, 5);
  Tools t(tri.dc);
  t.brush(RGB(255, 0, 0));
  POINT v[] = {{0, 0}, {5, 0}, {0, 4}};
  // Polygon closes the outline itself. Each edge omits its last pixel, but the next edge starts on
  // it, so the corners (5,0) and (0,4) are both drawn.
  Polygon(tri.dc, v, 3);
  EXPECT_EQ(tri.picture(), (Picture{"######",  //
                                    "#rr.#.",  //
                                    "#r##..",  //
                                    "##....",  //
                                    "#....."}));
}

TEST(Draw, EveryRop2CodeMixesPenAndDestination) {
  const uint32_t pen = 0x0055CCF0, dst = 0x00A55A3C;  // as pixels hold them
  // The table is in code order from 1 to 16, so a code's function sits at index code - 1. For
  // R2_XORPEN, code 7, the pen 0x55CCF0 and destination 0xA55A3C give 0xF096CC.
  const std::vector<std::function<uint32_t(uint32_t, uint32_t)>> expected = {
      [](uint32_t, uint32_t) { return 0u; },                  // R2_BLACK
      [](uint32_t p, uint32_t d) { return ~(p | d); },        // R2_NOTMERGEPEN
      [](uint32_t p, uint32_t d) { return ~p & d; },          // R2_MASKNOTPEN
      [](uint32_t p, uint32_t) { return ~p; },                // R2_NOTCOPYPEN
      [](uint32_t p, uint32_t d) { return p & ~d; },          // R2_MASKPENNOT
      [](uint32_t, uint32_t d) { return ~d; },                // R2_NOT
      [](uint32_t p, uint32_t d) { return p ^ d; },           // R2_XORPEN
      [](uint32_t p, uint32_t d) { return ~(p & d); },        // R2_NOTMASKPEN
      [](uint32_t p, uint32_t d) { return p & d; },           // R2_MASKPEN
      [](uint32_t p, uint32_t d) { return ~(p ^ d); },        // R2_NOTXORPEN
      [](uint32_t, uint32_t d) { return d; },                 // R2_NOP
      [](uint32_t p, uint32_t d) { return ~p | d; },          // R2_MERGENOTPEN
      [](uint32_t p, uint32_t) { return p; },                 // R2_COPYPEN
      [](uint32_t p, uint32_t d) { return p | ~d; },          // R2_MERGEPENNOT
      [](uint32_t p, uint32_t d) { return p | d; },           // R2_MERGEPEN
      [](uint32_t, uint32_t) { return 0xFFFFFFFFu; }};        // R2_WHITE
  for (int code = R2_BLACK; code <= R2_WHITE; ++code) {
    Canvas c(4, 2, true, RGB(0xA5, 0x5A, 0x3C));
    Tools t(c.dc);
    // Pen and brush share one colour, so a single expected value holds for every pixel drawn,
    // whichever of the two covers it.
    t.pen(PS_SOLID, 1, RGB(0x55, 0xCC, 0xF0));
    t.brush(RGB(0x55, 0xCC, 0xF0));
    // SetROP2 returns the previous code, which also shows that a new context starts with
    // R2_COPYPEN.
    EXPECT_EQ(SetROP2(c.dc, code), R2_COPYPEN);
    MoveToEx(c.dc, 0, 0, nullptr);
    LineTo(c.dc, 4, 0);
    Rectangle(c.dc, 0, 1, 2, 2);  // the brush goes through the same code
    // The inverting functions set the top byte too; the mask drops it, since the comparison covers
    // only the three colour bytes.
    const uint32_t want = expected[static_cast<size_t>(code - 1)](pen, dst) & 0xFFFFFF;
    EXPECT_EQ(c.pixel(3, 0), want) << "code " << code;
    EXPECT_EQ(c.pixel(1, 1), want) << "code " << code;
    // This pixel lies beyond the rectangle and below the line, so it must keep the destination
    // colour under every code.
    EXPECT_EQ(c.pixel(3, 1), dst) << "code " << code;
  }
}

TEST(Draw, PatternBrushesTileFromTheBrushOrigin) {
  // 1-bit pattern: set bits take the background colour, clear bits the text colour.
  // Rows are padded to 16 bits; the leftmost pixel is the high bit of the first byte.
  const BYTE rows[16] = {0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0, 0x55, 0};
  // The bitmap holds only bits. The two colours are set on the context after the brush is made, so
  // they have to be looked up when the brush is used.
  HBITMAP bm = CreateBitmap(8, 8, 1, 1, rows);
  HBRUSH br = CreatePatternBrush(bm);
  Canvas c(4, 3);
  SetTextColor(c.dc, RGB(255, 0, 0));
  SetBkColor(c.dc, RGB(0, 0, 255));
  RECT r{0, 0, 4, 2};
  FillRect(c.dc, &r, br);
  // Row 2 uses the pattern byte 0xAA, as row 0 does, but the origin has moved right by one. Pixel
  // 0 now takes pattern column 7, a clear bit and so red, and pixel 1 takes column 0, a set bit
  // and so blue.
  SetBrushOrgEx(c.dc, 1, 0, nullptr);
  RECT r2{0, 2, 4, 3};
  FillRect(c.dc, &r2, br);
  EXPECT_EQ(c.picture(), (Picture{"brbr",  //
                                  "rbrb",  //
                                  "rbrb"}));
  DeleteObject(br);
  DeleteObject(bm);
}

TEST(Draw, RegionsFillFrameAndClip) {
  Canvas c(8, 6);
  HRGN a = CreateRectRgn(0, 0, 5, 4);
  HRGN b = CreateRectRgn(3, 2, 8, 6);
  // CombineRgn replaces the contents of an existing region, so the destination has to be created
  // first, even if empty.
  HRGN x = CreateRectRgn(0, 0, 0, 0);
  // The regions overlap at x 3 to 4 and y 2 to 3. XOR removes those four pixels, and what remains
  // is no single rectangle.
  EXPECT_EQ(CombineRgn(x, a, b, RGN_XOR), COMPLEXREGION);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  FillRgn(c.dc, x, red);
  EXPECT_EQ(c.picture(), (Picture{"rrrrr...",  //
                                  "rrrrr...",  //
                                  "rrr..rrr",  //
                                  "rrr..rrr",  //
                                  "...rrrrr",  //
                                  "...rrrrr"}));
  Canvas d(8, 6);
  SelectClipRgn(d.dc, b);
  HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // The frame of the first region has its right column at x 4 and its bottom row at y 3. Inside
  // the clip, which starts at (3,2), that leaves (4,2), (3,3) and (4,3).
  FrameRgn(d.dc, a, black, 1, 1);  // only the part inside the clip shows
  RECT box;
  EXPECT_EQ(GetClipBox(d.dc, &box), SIMPLEREGION);
  EXPECT_EQ(box, (RECT{3, 2, 8, 6}));
  EXPECT_EQ(d.picture(), (Picture{"........",  //
                                  "........",  //
                                  "....#...",  //
                                  "...##...",  //
                                  "........",  //
                                  "........"}));
  // The black brush is a stock object and is therefore not in this list.
  for (HGDIOBJ o : {a, b, x, static_cast<HGDIOBJ>(red)}) DeleteObject(o);
}

TEST(Draw, ViewportOriginAndSaveRestore) {
  Canvas c(6, 4);
  // The state is saved before anything changes, so the restore must undo the origin, brush, raster
  // code and clip together.
  int saved = SaveDC(c.dc);
  SetViewportOrgEx(c.dc, 2, 1, nullptr);
  HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
  SelectObject(c.dc, red);
  SetROP2(c.dc, R2_XORPEN);
  IntersectClipRect(c.dc, 0, 0, 2, 2);
  // Logical (0,0) lands on device (2,1). Black combined with white by XOR would leave white, so
  // the black pixel found there shows that the colour was stored directly.
  SetPixel(c.dc, 0, 0, RGB(0, 0, 0));  // SetPixel ignores the raster code
  EXPECT_TRUE(RestoreDC(c.dc, saved));
  EXPECT_EQ(GetROP2(c.dc), R2_COPYPEN);
  EXPECT_EQ(GetCurrentObject(c.dc, OBJ_BRUSH), GetStockObject(WHITE_BRUSH));
  POINT org;
  GetViewportOrgEx(c.dc, &org);
  EXPECT_EQ(org, (POINT{0, 0}));
  // This pixel appears only if origin and clip are both back: the old clip covered x 2 to 3 and y
  // 1 to 2, and the old origin would move the point to (7,4), off the canvas.
  SetPixel(c.dc, 5, 3, RGB(0, 0, 255));
  EXPECT_EQ(c.picture(), (Picture{"......",  //
                                  "..#...",  //
                                  "......",  //
                                  ".....b"}));
  EXPECT_EQ(GetPixel(c.dc, 2, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(c.dc, 6, 0), CLR_INVALID);
  // The brush was still selected in a saved state when deleted: it goes once released.
  EXPECT_TRUE(DeleteObject(red));
}

TEST(Draw, PathsStrokeAndFillAsTheShapesDo) {
  POINT v[] = {{1, 1}, {9, 2}, {4, 8}};
  Canvas shape(10, 10), path(10, 10);
  // A grey fill under the black outline makes a difference in either the stroke or the fill
  // visible in the picture.
  for (Canvas *c : {&shape, &path}) SelectObject(c->dc, GetStockObject(GRAY_BRUSH));
  Polygon(shape.dc, v, 3);
  BeginPath(path.dc);
  MoveToEx(path.dc, v[0].x, v[0].y, nullptr);
  LineTo(path.dc, v[1].x, v[1].y);
  LineTo(path.dc, v[2].x, v[2].y);
  // CloseFigure adds the edge from the last point back to the first, which Polygon draws by
  // itself.
  CloseFigure(path.dc);
  EXPECT_EQ(path.count(RGB(0, 0, 0)), 0);  // nothing is drawn while the path is open
  EndPath(path.dc);
  EXPECT_TRUE(StrokeAndFillPath(path.dc));
  EXPECT_EQ(shape.picture(), path.picture());
  EXPECT_FALSE(StrokePath(path.dc));  // the path was used up
  BeginPath(path.dc);
  // Between BeginPath and EndPath the polygon is recorded as a figure, not drawn, so the path can
  // be compared as a region with the same three points.
  Polygon(path.dc, v, 3);
  EndPath(path.dc);
  HRGN r = PathToRegion(path.dc);
  HRGN want = CreatePolygonRgn(v, 3, ALTERNATE);
  EXPECT_TRUE(EqualRgn(r, want));
  DeleteObject(r);
  DeleteObject(want);
}

TEST(Draw, DisabledStateEmbossesTheShape) {
  Canvas image(3, 3);  // an L of black and red on white
  for (POINT p : {POINT{0, 0}, POINT{0, 1}, POINT{0, 2}, POINT{1, 2}}) SetPixel(image.dc, p.x, p.y, RGB(0, 0, 0));
  SetPixel(image.dc, 2, 2, RGB(255, 0, 0));
  SelectObject(image.dc, image.old);  // the bitmap may be selected into one DC at a time
  Canvas c(6, 5, true, RGB(0, 0, 255));
  // Width and height of 0 take the size of the bitmap. White source pixels mark nothing, so the
  // blue ground stays visible there, and the red pixel counts as inked just like the black ones.
  EXPECT_TRUE(DrawStateA(c.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image.bitmap), 0, 1, 1, 0, 0,
                         DST_BITMAP | DSS_DISABLED));
  // '?' is the shadow grey, '.' the white highlight one pixel down and right.
  EXPECT_EQ(c.picture(), (Picture{"bbbbbb",  //
                                  "b?bbbb",  //
                                  "b?.bbb",  //
                                  "b???bb",  //
                                  "bb...b"}));
  EXPECT_EQ(c.pixel(1, 1), 0xA0A0A0u);  // the button shadow
  Canvas plain(6, 5, true, RGB(0, 0, 255));
  // Without DSS_DISABLED the bitmap is copied as it is, so its white pixels cover the blue.
  DrawStateA(plain.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(image.bitmap), 0, 1, 1, 0, 0, DST_BITMAP);
  EXPECT_EQ(plain.picture(), (Picture{"bbbbbb", "b#..bb", "b#..bb", "b##rbb", "bbbbbb"}));
  // Returns the canvas to its earlier state, with its bitmap selected and the handle that this
  // replaced kept in old.
  image.old = SelectObject(image.dc, image.bitmap);
}

TEST(Draw, DisabledTextShadowsWhereTheTextInks) {
  const char *text = "Hi&x";
  Canvas normal(40, 20), disabled(40, 20);
  RECT r{2, 2, 40, 20};
  SetBkMode(normal.dc, TRANSPARENT);
  DrawTextA(normal.dc, text, -1, &r, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_TRUE(DrawStateA(disabled.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0,
                         DST_PREFIXTEXT | DSS_DISABLED));
  int inked = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) {
      // Ink is exact black, while the embossing marks every pixel that is not white. The two agree
      // only when the text is drawn without intermediate greys.
      bool ink = normal.pixel(x, y) == 0;
      inked += ink;
      // Shadow grey has to appear at every inked pixel and nowhere else. This also depends on the
      // shadow being painted after the highlight, which would otherwise cover some of it.
      EXPECT_EQ(disabled.pixel(x, y) == (GetSysColor(COLOR_BTNSHADOW) & 0xFFFFFF), ink) << x << "," << y;
    }
  // Two blank canvases would pass the loop above, so some ink is required.
  EXPECT_GT(inked, 0);
  // As plain text the marker stays in and is drawn.
  Canvas prefix(40, 20), literal(40, 20);
  DrawStateA(prefix.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0, DST_PREFIXTEXT);
  DrawStateA(literal.dc, nullptr, nullptr, reinterpret_cast<LPARAM>(text), 0, 2, 2, 0, 0, DST_TEXT);
  // DST_PREFIXTEXT takes the '&' as a marker for the next letter, whereas DST_TEXT draws it as a
  // character.
  EXPECT_NE(prefix.picture(), literal.picture());
}

}  // namespace
