/*
 * Checks what shaped and layered windows show, where they are hit and what the screen holds
 * beneath them. A fixture puts a blue window behind a smaller one, so a point that falls through
 * the front window lands on a known handle and colour. Each test then shapes, keys or feeds pixels
 * to the front window and compares three views: the painted surface, the composed pixels from the
 * driver, and WindowFromPoint. Painting happens on UpdateWindow, so surface colours are checked
 * after that call.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/core/testsupport/msglog.h"
#include "platform/win/core/testsupport/surfacepixels.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// Keeps the alpha byte: 0 means nothing shows there, and 0xFF0000FF is opaque blue.
uint32_t shownPixel(HWND top, int x, int y) {
  WinSurfacePixels s{};
  EXPECT_TRUE(winDriverShownSurface(top, &s));
  return s.pixels[y * s.stride + x];
}

struct ShapeTest : ::testing::Test {
  MsgLog log;
  // Read when a window paints, so a test that wants another colour sets it before UpdateWindow.
  COLORREF fill = RGB(255, 0, 0);
  HWND below = nullptr;
  void SetUp() override {
    log.hook = [this](HWND h, UINT msg, WPARAM, LPARAM, LRESULT *) {
      // Only WM_PAINT is handled here; for the rest the hook returns false.
      if (msg != WM_PAINT) return false;
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r;
      GetClientRect(h, &r);
      HBRUSH b = CreateSolidBrush(h == below ? RGB(0, 0, 255) : fill);
      FillRect(dc, &r, b);
      DeleteObject(b);
      EndPaint(h, &ps);
      return true;
    };
    below = log.create("below", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200);
    // Runs after below has its handle, so the hook recognises the window and fills it blue.
    UpdateWindow(below);
  }
  // Covers screen x 40 to 99 and y 30 to 79, wholly over the blue window. SW_SHOWNA shows it
  // without activating it.
  HWND top(DWORD exStyle = 0) {
    HWND h = log.create("top", WS_POPUP, 40, 30, 60, 50, nullptr, 0, exStyle);
    ShowWindow(h, SW_SHOWNA);
    return h;
  }
};

TEST_F(ShapeTest, AWindowRegionClipsPaintingAndHitsAndIsTheWindowsOwn) {
  HWND h = top();
  // The shape is an L: a strip 20 wide down the left side, joined to the bottom ten rows.
  HRGN rgn = CreateRectRgn(0, 0, 20, 50);
  HRGN part = CreateRectRgn(20, 40, 60, 50);
  CombineRgn(rgn, rgn, part, RGN_OR);
  DeleteObject(part);
  ASSERT_TRUE(SetWindowRgn(h, rgn, TRUE));
  RECT box;
  EXPECT_EQ(GetRgnBox(rgn, &box), ERROR);  // taken over by the window
  UpdateWindow(h);
  EXPECT_EQ(surfacePixel(h, 5, 5), 0xFF0000u);
  EXPECT_EQ(surfacePixel(h, 30, 45), 0xFF0000u);
  EXPECT_EQ(surfacePixel(h, 30, 5), 0xFFFFFFu);  // never painted
  EXPECT_EQ(shownPixel(h, 5, 5), 0xFFFF0000u);
  // The surface is white at this spot, but the composed pixel is transparent because it lies
  // outside the shape.
  EXPECT_EQ(shownPixel(h, 30, 5), 0u);

  const struct {
    POINT pt;
    bool onShape;
  } hits[] = {{{45, 35}, true}, {{70, 35}, false}, {{70, 75}, true}, {{99, 79}, true}, {{100, 79}, false}};
  for (const auto &c : hits) EXPECT_EQ(WindowFromPoint(c.pt), c.onShape ? h : below) << c.pt.x << "," << c.pt.y;

  HRGN copy = CreateRectRgn(0, 0, 0, 0);
  // The L takes more than one rectangle, hence COMPLEXREGION.
  EXPECT_EQ(GetWindowRgn(h, copy), COMPLEXREGION);
  EXPECT_TRUE(PtInRegion(copy, 30, 45));
  EXPECT_FALSE(PtInRegion(copy, 30, 5));

  ASSERT_TRUE(SetWindowRgn(h, nullptr, TRUE));
  // A window without a shape has no region to copy, so the call reports ERROR.
  EXPECT_EQ(GetWindowRgn(h, copy), ERROR);
  UpdateWindow(h);
  EXPECT_EQ(surfacePixel(h, 30, 5), 0xFF0000u);
  EXPECT_EQ(WindowFromPoint(POINT{70, 35}), h);
  DeleteObject(copy);
  EXPECT_EQ(SetWindowRgn(h, reinterpret_cast<HRGN>(0x1234), TRUE), ERROR);
}

TEST_F(ShapeTest, AShapedChildIsHitOnlyWithinItsShape) {
  HWND h = top();
  HWND child = log.create("child", WS_CHILD | WS_VISIBLE, 10, 10, 20, 20, h, 1);
  // The shape is the left half of the 20 by 20 child. Client x 12 is the child's x 2, inside it;
  // client x 25 is its x 15, so the hit falls to the parent.
  SetWindowRgn(child, CreateRectRgn(0, 0, 10, 20), TRUE);
  UpdateWindow(h);
  EXPECT_EQ(WindowFromPoint(POINT{40 + 12, 30 + 12}), child);
  EXPECT_EQ(WindowFromPoint(POINT{40 + 25, 30 + 12}), h);
}

TEST_F(ShapeTest, LayeredAttributesKeyOutTheirColourAndScaleTheRest) {
  // The background has the key colour, so only what is drawn over it later can show.
  fill = RGB(255, 0, 255);
  HWND h = top(WS_EX_LAYERED);
  UpdateWindow(h);
  // Layered without its pixels yet: nothing shows and nothing is hit.
  EXPECT_EQ(shownPixel(h, 5, 5), 0u);
  EXPECT_EQ(WindowFromPoint(POINT{45, 35}), below);
  ASSERT_TRUE(SetLayeredWindowAttributes(h, RGB(255, 0, 255), 128, LWA_COLORKEY | LWA_ALPHA));
  HDC dc = GetDC(h);
  RECT r{0, 0, 10, 10};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  r = RECT{10, 0, 20, 10};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  ReleaseDC(h, dc);
  EXPECT_EQ(shownPixel(h, 30, 30), 0u);
  EXPECT_EQ(shownPixel(h, 5, 5), 0x80000000u);
  // White at alpha 128 is 255 * 128 / 255 = 128 in every byte; black above keeps only its alpha.
  EXPECT_EQ(shownPixel(h, 15, 5), 0x80808080u);
  EXPECT_EQ(WindowFromPoint(POINT{45, 35}), h);
  // Window pixel (30, 30) is keyed out and lets the hit through, while the half transparent black
  // square takes it.
  EXPECT_EQ(WindowFromPoint(POINT{70, 60}), below);
  // The screen under a keyed window is what lies beneath it.
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 3, 1);
  HGDIOBJ old = SelectObject(mem, bmp);
  // Copies screen columns 198 to 200. The blue window ends at 199, so the third pixel is desktop.
  BitBlt(mem, 0, 0, 3, 1, screen, 198, 60, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(mem, 2, 0), RGB(255, 255, 255));  // the desktop
  BitBlt(mem, 0, 0, 1, 1, screen, 70, 60, SRCCOPY);
  EXPECT_EQ(GetPixel(mem, 0, 0), RGB(0, 0, 255));
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);

  // Once keyed by its attributes the window takes no pictures; a window not layered takes neither.
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, 0};
  // Refused because of the attributes set above, before source or size matter.
  EXPECT_FALSE(UpdateLayeredWindow(h, nullptr, nullptr, nullptr, nullptr, nullptr, 0, &blend, ULW_ALPHA));
  EXPECT_FALSE(SetLayeredWindowAttributes(below, 0, 255, LWA_ALPHA));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

TEST_F(ShapeTest, ALayeredUpdateShowsPerPixelAlphaAtItsPlace) {
  HWND h = top(WS_EX_LAYERED);
  BITMAPINFO bi{};
  // A positive height of 2 makes the bitmap bottom-up, four pixels wide with 32 bits each.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 4, 2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  void *bits = nullptr;
  HBITMAP dib = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  ASSERT_TRUE(dib);
  // Bottom-up: the first row in memory is the picture's last.
  const uint32_t px[8] = {0xFF0000FFu, 0, 0x80400000u, 0xFF00FF00u, 0xFFFF0000u, 0xFFFF0000u, 0, 0};
  std::memcpy(bits, px, sizeof px);
  HDC mem = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(mem, dib);
  POINT dst{5, 6}, src{0, 0};
  SIZE size{4, 2};
  BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
  ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, &dst, &size, mem, &src, 0, &blend, ULW_ALPHA));
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 6);
  EXPECT_EQ(r.right - r.left, 4);
  // The top row comes from the second row in memory: two red pixels, then two transparent ones.
  EXPECT_EQ(shownPixel(h, 0, 0), 0xFFFF0000u);
  EXPECT_EQ(shownPixel(h, 2, 0), 0u);
  EXPECT_EQ(shownPixel(h, 0, 1), 0xFF0000FFu);
  EXPECT_EQ(shownPixel(h, 2, 1), 0x80400000u);
  EXPECT_EQ(WindowFromPoint(POINT{5, 6}), h);
  // Screen (7, 6) is picture pixel (2, 0), whose alpha is 0, so the window behind is hit.
  EXPECT_EQ(WindowFromPoint(POINT{7, 6}), below);

  // The constant alpha scales every pixel; a colour key drops its pixels whatever their alpha.
  blend.SourceConstantAlpha = 128;
  // No position or size is given, so the window keeps its place and its 4 by 2 size.
  ASSERT_TRUE(UpdateLayeredWindow(h, nullptr, nullptr, nullptr, mem, &src, RGB(0, 0, 255), &blend,
                                  ULW_ALPHA | ULW_COLORKEY));
  EXPECT_EQ(shownPixel(h, 0, 0), 0x80800000u);
  // Both bytes are scaled: 0x80 * 128 / 255 is 0x40 and 0x40 * 128 / 255 is 0x20.
  EXPECT_EQ(shownPixel(h, 2, 1), 0x40200000u);
  EXPECT_EQ(shownPixel(h, 0, 1), 0u);
  // 0x100 is none of the accepted flags, so the update is refused.
  EXPECT_FALSE(UpdateLayeredWindow(h, nullptr, nullptr, nullptr, mem, &src, 0, &blend, 0x100));
  SelectObject(mem, old);
  DeleteDC(mem);
  DeleteObject(dib);
}

}  // namespace
