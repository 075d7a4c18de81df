#include "app/controls/glossrect.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/controls/ucsafedelete.h"
#include "common/window/ucgdi.h"

namespace {

// The grey of each row of a gloss face drawn into a 4-pixel-wide bitmap of the given height (-1 where a
// row is not one grey).
std::vector<int> Rows(int height, int gradientOnTop, int inverted) {
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = 4;
  bi.bmiHeader.biHeight = -(height + 2);
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bitmap);
  {
    UCGdi gdi(dc);
    gdi.RectFill(0, 0, 4, height + 2, RGB(1, 2, 3));
    DrawGlossRect(&gdi, RECT{0, 1, 4, 1 + height}, gradientOnTop, 99, inverted);
  }
  std::vector<int> rows;
  for (int y = 0; y < height + 2; ++y) {
    const COLORREF c = GetPixel(dc, 2, y);
    rows.push_back(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) ? GetRValue(c) : -1);
  }
  SelectObject(dc, old);
  DeleteDC(dc);
  DeleteObject(bitmap);
  return rows;
}

TEST(GlossRect, OnePlainHalfAndSixBands) {
  // Row 0 and the last row lie outside the face.
  EXPECT_EQ(Rows(12, 0, 0), (std::vector<int>{-1, 255, 255, 255, 255, 255, 255, 240, 241, 242, 243, 244, 245, -1}));
  EXPECT_EQ(Rows(12, 1, 0), (std::vector<int>{-1, 240, 241, 242, 243, 244, 245, 255, 255, 255, 255, 255, 255, -1}));
  EXPECT_EQ(Rows(12, 0, 1), (std::vector<int>{-1, 0, 0, 0, 0, 0, 0, 15, 14, 13, 12, 11, 10, -1}));
  // On an odd height the lower half is a row taller: seven rows over six bands.
  const std::vector<int> odd = Rows(13, 0, 0);
  EXPECT_EQ(std::vector<int>(odd.begin() + 1, odd.begin() + 7), std::vector<int>(6, 255));
  EXPECT_EQ(odd[7], 240);
  EXPECT_EQ(odd[13], 245);
  for (int y = 8; y < 14; ++y) EXPECT_GE(odd[y], odd[y - 1]) << y;
}

struct Counted {
  static inline int destroyed = 0;
  virtual ~Counted() { ++destroyed; }
};
struct Derived : Counted {
  static inline int derivedGone = 0;
  ~Derived() override { ++derivedGone; }
};

TEST(SafeDelete, DeletesOnceThroughTheVirtualDestructorAndClears) {
  Counted *none = nullptr;
  ucSafeDelete(none);
  EXPECT_EQ(Counted::destroyed, 0);
  Counted *object = new Derived;
  ucSafeDelete(object);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(Counted::destroyed, 1);
  EXPECT_EQ(Derived::derivedGone, 1);
  ucSafeDelete(object);
  EXPECT_EQ(Counted::destroyed, 1);
}

}  // namespace
