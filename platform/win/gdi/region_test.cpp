/*
 * Checks three sides of GDI regions: combining and querying rectangles, turning a region into
 * RGNDATA and back, and filling a region against drawing the same shape. The first two tests need
 * no drawing surface and judge by return codes and hit tests. The last draws each shape on one
 * canvas, fills its region on a second of equal size and compares the two pictures.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/win/gdi/testsupport/canvas.h"
#include "platform/win/windows.h"

namespace {

TEST(Region, QueriesAndCombinations) {
  HRGN a = CreateRectRgn(0, 0, 10, 10);
  HRGN b = CreateRectRgn(5, 5, 15, 15);
  HRGN r = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  EXPECT_EQ(GetRgnBox(r, &box), NULLREGION);
  EXPECT_EQ(CombineRgn(r, a, b, RGN_AND), SIMPLEREGION);
  GetRgnBox(r, &box);
  EXPECT_EQ(box, (RECT{5, 5, 10, 10}));
  // Taking b out of a leaves an L of two or more rectangles, so the code changes from simple to
  // complex.
  EXPECT_EQ(CombineRgn(r, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(r, 0, 0));
  EXPECT_FALSE(PtInRegion(r, 7, 7));
  EXPECT_FALSE(PtInRegion(r, 10, 0));  // right edge is out
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(r, a));
  // Moves the copy of a from 0..10 to 5..15 on both axes, which is exactly b.
  OffsetRgn(r, 5, 5);
  EXPECT_TRUE(EqualRgn(r, b));
  // Shares just the pixel (9, 9) with a, whose last row and column are 9.
  RECT probe{9, 9, 12, 12};
  EXPECT_TRUE(RectInRegion(a, &probe));
  // RGN_COPY above takes a null second source; a mode that combines two regions does not.
  EXPECT_EQ(CombineRgn(r, a, nullptr, RGN_AND), ERROR);
  for (HRGN h : {a, b, r}) DeleteObject(h);
}

TEST(Region, RegionDataRoundTripsAndDamagedDataIsRefused) {
  HRGN a = CreateEllipticRgn(0, 0, 20, 14);
  DWORD size = GetRegionData(a, 0, nullptr);
  ASSERT_GT(size, sizeof(RGNDATAHEADER));
  std::vector<char> buf(size);
  auto *data = reinterpret_cast<RGNDATA *>(buf.data());
  // One byte short must yield 0, not a partial copy.
  EXPECT_EQ(GetRegionData(a, size - 1, data), 0u);
  EXPECT_EQ(GetRegionData(a, size, data), size);
  EXPECT_EQ(data->rdh.dwSize, 32u);
  EXPECT_EQ(data->rdh.rcBound, (RECT{0, 0, 20, 14}));
  HRGN b = ExtCreateRegion(nullptr, size, data);
  EXPECT_TRUE(EqualRgn(a, b));
  // A count beyond the bytes given, or a wrong header, makes no region.
  data->rdh.nCount += 1;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  data->rdh.nCount -= 1;
  data->rdh.iType = 2;
  EXPECT_EQ(ExtCreateRegion(nullptr, size, data), nullptr);
  EXPECT_EQ(ExtCreateRegion(nullptr, 8, data), nullptr);
  DeleteObject(a);
  DeleteObject(b);
}

TEST(Region, ShapeRegionsCoverWhatTheShapesDraw) {
  Canvas drawn(24, 16), filled(24, 16);
  SelectObject(drawn.dc, GetStockObject(BLACK_BRUSH));
  Ellipse(drawn.dc, 2, 1, 21, 15);
  HRGN e = CreateEllipticRgn(2, 1, 21, 15);
  FillRgn(filled.dc, e, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(drawn.picture(), filled.picture());
  DeleteObject(e);

  POINT star[] = {{12, 0}, {15, 15}, {2, 5}, {22, 5}, {9, 15}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas poly(24, 16), rgn(24, 16);
    SelectObject(poly.dc, GetStockObject(BLACK_BRUSH));
    // Without a pen no outline is drawn, so the picture holds the interior alone, which is what
    // the region describes.
    SelectObject(poly.dc, GetStockObject(NULL_PEN));
    SetPolyFillMode(poly.dc, mode);
    Polygon(poly.dc, star, 5);
    HRGN p = CreatePolygonRgn(star, 5, mode);
    FillRgn(rgn.dc, p, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(poly.picture(), rgn.picture());
    // The pentagram's centre is filled only when winding.
    EXPECT_EQ(PtInRegion(p, 12, 7), mode == WINDING);
    DeleteObject(p);
  }
}

}  // namespace
