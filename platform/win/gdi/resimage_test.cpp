/*
 * Loads bitmaps, icons and cursors through the public calls and compares them with the raw
 * resource bytes, decoded here by small helpers independent of the loader. It covers both bitmap
 * forms, sizes under different dpi settings, drawing through the mask, and the sharing of handles.
 * The last tests turn to failure: wrong names and arguments by error code, then resources cut at
 * every length, passed straight to the internal readers.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <tuple>
#include <vector>

#include "platform/res/qvres.h"
#include "platform/ulw/ulerror.h"
#include "platform/ulw/ultext.h"
#include "platform/win/gdi/resimage_p.h"
#include "platform/win/gdi/testsupport/canvas.h"
#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The common library's resources, attached to a handle of the test's own.
struct CommonModule {
  HMODULE handle = ulGetModuleHandle(nullptr);
  // The resources can be found only while this object lives, so a test creates it before its first
  // lookup and keeps it to the end.
  CommonModule() { EXPECT_TRUE(qvResAttachModule(handle, "qvwCmn")); }
  ~CommonModule() { qvResDetachModule(handle); }
};

// Copies the resource, so a test may cut or alter it. A missing one is reported and gives an empty
// vector, which the caller has to check before indexing.
std::vector<uint8_t> bytesOf(HMODULE m, LPCSTR name, WORD type) {
  HRSRC r = qvResFind(m, name, qvResIntResource(type));
  EXPECT_NE(r, nullptr);
  if (!r) return {};
  auto *p = static_cast<const uint8_t *>(qvResLock(qvResLoad(m, r)));
  return std::vector<uint8_t>(p, p + qvResSize(m, r));
}

uint32_t dword(const std::vector<uint8_t> &b, size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

// A pixel of a bottom-up 24-bit packed bitmap, as 0x00RRGGBB.
uint32_t packedPixel(const std::vector<uint8_t> &dib, int x, int y) {
  // Assumes a 40-byte header without palette and rows padded to four bytes. At 8 by 8 a row takes
  // 24 bytes, so the top row starts at 40 + 7 * 24 = 208.
  const int w = static_cast<int>(dword(dib, 4)), h = static_cast<int>(dword(dib, 8));
  const size_t at = 40 + static_cast<size_t>(h - 1 - y) * ((w * 3 + 3) & ~3) + 3 * static_cast<size_t>(x);
  return (dib[at + 2] << 16) | (dib[at + 1] << 8) | dib[at];
}

// GetPixel answers 0x00BBGGRR; red and blue are swapped so that the value compares directly with
// packedPixel.
uint32_t pixelOf(HBITMAP bm, int x, int y) {
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ old = SelectObject(dc, bm);
  COLORREF c = GetPixel(dc, x, y);
  SelectObject(dc, old);
  DeleteDC(dc);
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

TEST(ResourceImages, PatternBitmapsLoadAsDibSectionsAndAsDeviceBitmaps) {
  CommonModule common;
  const std::vector<uint8_t> dib = bytesOf(common.handle, qvResIntResource(101), QVRES_TYPE_BITMAP);
  ASSERT_FALSE(dib.empty());

  HBITMAP section = static_cast<HBITMAP>(LoadImageA(common.handle, MAKEINTRESOURCEA(101), IMAGE_BITMAP, 0, 0,
                                                    LR_CREATEDIBSECTION | LR_DEFAULTCOLOR));
  ASSERT_TRUE(section);
  DIBSECTION ds{};
  ASSERT_EQ(GetObjectA(section, sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmWidth, 8);
  EXPECT_EQ(ds.dsBm.bmHeight, 8);
  EXPECT_EQ(ds.dsBm.bmBitsPixel, 24);
  EXPECT_GT(ds.dsBmih.biHeight, 0);  // rows stay bottom-up, as stored
  // Eight pixels of three bytes fill 24 bytes exactly, so there is no padding and all 192 bytes
  // must match.
  EXPECT_EQ(std::memcmp(ds.dsBm.bmBits, dib.data() + 40, 8 * 24), 0);

  HBITMAP device = LoadBitmapA(common.handle, MAKEINTRESOURCEA(101));
  HBITMAP doubled = static_cast<HBITMAP>(LoadImageA(common.handle, MAKEINTRESOURCEA(101), IMAGE_BITMAP, 16, 16, 0));
  ASSERT_TRUE(device);
  ASSERT_TRUE(doubled);
  BITMAP bm{};
  GetObjectA(device, sizeof bm, &bm);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  bool bothShades = false;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(pixelOf(device, x, y), packedPixel(dib, x, y)) << x << "," << y;
      EXPECT_EQ(pixelOf(section, x, y), packedPixel(dib, x, y)) << x << "," << y;
      // Doubling turns source pixel (x, y) into a 2 by 2 block, of which this is the lower right
      // one.
      EXPECT_EQ(pixelOf(doubled, 2 * x + 1, 2 * y + 1), packedPixel(dib, x, y)) << x << "," << y;
      bothShades |= packedPixel(dib, x, y) != packedPixel(dib, 0, 0);
    }
  EXPECT_TRUE(bothShades);  // the test would not see a flipped image otherwise
  for (HBITMAP b : {section, device, doubled}) DeleteObject(b);
}

// The fixture icon: a 16 and a 32 pixel image with transparent parts; the group's own size is picked.
TEST(ResourceImages, IconsComeAtTheirOwnOrTheAskedSizeAndDrawThroughTheirMask) {
  const HMODULE m = qvResGetModule();
  // GetIconInfo hands out bitmaps that the caller must delete. Width and height are packed into
  // one number: 32 by 32 gives 32032, which is 32 * 1001.
  auto sizeOf = [](HICON icon) {
    ICONINFO ii{};
    EXPECT_TRUE(GetIconInfo(icon, &ii));
    BITMAP bm{};
    GetObjectA(ii.hbmColor, sizeof bm, &bm);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return bm.bmWidth * 1000 + bm.bmHeight;
  };
  // The last two cases differ only in LR_DEFAULTSIZE: at 144 dpi the icon grows to 48 with it and
  // stays at its own 32 without it.
  struct Case {
    int cx, cy;
    UINT flags;
    int dpi;
    int size;
  } cases[] = {{0, 0, LR_DEFAULTCOLOR, 96, 32}, {16, 16, 0, 96, 16}, {20, 20, 0, 96, 20},
               {0, 0, LR_DEFAULTSIZE, 144, 48}, {0, 0, 0, 144, 32}};
  for (const Case &c : cases) {
    winDriverSetDpi(c.dpi);
    HICON icon = static_cast<HICON>(LoadImageA(m, "fixture", IMAGE_ICON, c.cx, c.cy, c.flags));
    ASSERT_TRUE(icon) << c.cx << " " << c.dpi;
    EXPECT_EQ(sizeOf(icon), c.size * 1001) << c.cx << " " << c.dpi;
    DestroyIcon(icon);
  }
  // Later checks expect the default sizes of 96 dpi, such as a 32 pixel cursor.
  winDriverSetDpi(96);

  // Drawn on a white canvas: transparent pixels keep the canvas, opaque ones show the image, top row first.
  const std::vector<uint8_t> group = bytesOf(m, "FIXTURE", QVRES_TYPE_GROUP_ICON);
  ASSERT_EQ(group.size(), 6u + 2 * 14);
  // The image id is the 16-bit value at offset 12 of the first 14-byte entry, behind the 6-byte
  // head.
  const std::vector<uint8_t> image = bytesOf(m, qvResIntResource(static_cast<WORD>(group[6 + 12] | (group[6 + 13] << 8))), QVRES_TYPE_ICON);
  // Confirms that the first entry is the 16 pixel image: header, 32-bit colour rows, then mask
  // rows of 4 bytes.
  ASSERT_EQ(image.size(), 40u + 16 * 16 * 4 + 16 * 4);
  HICON icon = static_cast<HICON>(LoadImageA(m, "FIXTURE", IMAGE_ICON, 16, 16, 0));
  Canvas canvas(16, 16);
  ASSERT_TRUE(DrawIconEx(canvas.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL));
  int clear = 0, opaque = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      const uint32_t p = dword(image, 40 + static_cast<size_t>(15 - y) * 64 + 4 * static_cast<size_t>(x));
      const uint32_t a = p >> 24;
      uint32_t want = 0;
      // Each channel is blended over white: value 100 at alpha 128 gives 50 + 127 = 177. Both
      // divisions round down, hence the tolerance of 1 below.
      for (int shift : {0, 8, 16}) want |= ((((p >> shift) & 0xFF) * a / 255) + 255 * (255 - a) / 255) << shift;
      EXPECT_NEAR(static_cast<int>(canvas.pixel(x, y) & 0xFF), static_cast<int>(want & 0xFF), 1) << x << "," << y;
      EXPECT_NEAR(static_cast<int>(canvas.pixel(x, y) >> 16), static_cast<int>(want >> 16), 1) << x << "," << y;
      clear += a == 0;
      opaque += a == 255;
    }
  // Without both kinds of pixel in the image, the comparison would not prove that the mask and the
  // picture are each used.
  EXPECT_GT(clear, 0);
  EXPECT_GT(opaque, 0);
  DestroyIcon(icon);
}

TEST(ResourceImages, SharedIconsAndCursorsAreMadeOnceAndOutliveDestroy) {
  const HMODULE m = qvResGetModule();
  HICON icon = LoadIconA(m, "FIXTURE");
  ASSERT_TRUE(icon);
  // Names that differ only in case must meet in the same shared entry.
  EXPECT_EQ(LoadIconA(m, "fixture"), icon);
  // Destroying a shared icon reports success, yet the handle must still answer GetIconInfo.
  EXPECT_TRUE(DestroyIcon(icon));
  ICONINFO ii{};
  ASSERT_TRUE(GetIconInfo(icon, &ii));
  EXPECT_TRUE(ii.fIcon);
  DeleteObject(ii.hbmColor);
  DeleteObject(ii.hbmMask);

  // The cursor is 16 pixels with its hot spot at (7, 7); the default cursor size doubles both.
  HCURSOR own = static_cast<HCURSOR>(LoadImageA(m, "FIXTURE", IMAGE_CURSOR, 0, 0, 0));
  HCURSOR cursor = LoadCursorA(m, "FIXTURE");
  ASSERT_TRUE(own);
  ASSERT_TRUE(cursor);
  EXPECT_EQ(LoadCursorA(m, "FIXTURE"), cursor);
  // The unshared cursor keeps its 16 pixels; the shared one is made at 32, which moves the hot
  // spot to 7 * 32 / 16 = 14.
  for (auto [h, hot, size] : {std::tuple{own, 7u, 16}, std::tuple{cursor, 14u, 32}}) {
    ASSERT_TRUE(GetIconInfo(h, &ii));
    EXPECT_FALSE(ii.fIcon);
    EXPECT_EQ(ii.xHotspot, hot);
    EXPECT_EQ(ii.yHotspot, hot);
    BITMAP bm{};
    GetObjectA(ii.hbmMask, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, size);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
  }
  DestroyIcon(own);

  // The system's: cursors are their ids, icons plain marks of the icon size.
  EXPECT_EQ(LoadCursorA(nullptr, IDC_SIZEWE), reinterpret_cast<HCURSOR>(static_cast<uintptr_t>(32644)));
  HICON warning = LoadIconA(nullptr, IDI_WARNING);
  ASSERT_TRUE(warning);
  // Both names stand for one id, so the second load finds the first one's icon.
  EXPECT_EQ(LoadIconA(nullptr, IDI_EXCLAMATION), warning);
  Canvas canvas(32, 32);
  DrawIcon(canvas.dc, 0, 0, warning);
  EXPECT_EQ(canvas.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // outside the mark
  // Row 28 lies near the wide base of the warning triangle, and column 16 beside its middle.
  EXPECT_NE(canvas.pixel(16, 28) & 0xFFFFFF, 0xFFFFFFu);
}

TEST(ResourceImages, MissingImagesAndBadArgumentsFail) {
  const HMODULE m = qvResGetModule();
  // "FIXTURE" exists as an icon and a cursor but not as a bitmap, so the kind has to count in the
  // lookup. Type 7 lies beyond IMAGE_CURSOR and fails before any lookup.
  struct Case {
    HINSTANCE module;
    LPCSTR name;
    UINT type;
    DWORD error;
  } cases[] = {{m, "NO_SUCH_ICON", IMAGE_ICON, 1814},
               {m, MAKEINTRESOURCEA(4242), IMAGE_BITMAP, 1814},
               {m, "FIXTURE", IMAGE_BITMAP, 1814},
               {nullptr, "FIXTURE", IMAGE_ICON, 1814},
               {nullptr, MAKEINTRESOURCEA(1), IMAGE_ICON, 1814},
               {m, nullptr, IMAGE_ICON, ERROR_INVALID_PARAMETER},
               {m, "FIXTURE", 7, ERROR_INVALID_PARAMETER}};
  for (const Case &c : cases) {
    // Cleared first, so that a code left by the previous case cannot pass for this one's.
    ulSetLastError(0);
    // An id is a small number in a pointer and must not be streamed as text; the null name counts
    // as an id here too.
    EXPECT_EQ(LoadImageA(c.module, c.name, c.type, 0, 0, 0), nullptr) << (IS_INTRESOURCE(c.name) ? "id" : c.name);
    EXPECT_EQ(ulGetLastError(), c.error) << (IS_INTRESOURCE(c.name) ? "id" : c.name);
  }
}

// Cut anywhere before its end, a resource reads as damaged and nothing is made.
TEST(ResourceImages, TruncatedImagesAreRefused) {
  CommonModule common;
  const HMODULE m = qvResGetModule();
  const std::vector<uint8_t> dib = bytesOf(common.handle, qvResIntResource(102), QVRES_TYPE_BITMAP);
  const std::vector<uint8_t> group = bytesOf(m, "FIXTURE", QVRES_TYPE_GROUP_ICON);
  const std::vector<uint8_t> cursors = bytesOf(m, "FIXTURE", QVRES_TYPE_GROUP_CURSOR);
  const std::vector<uint8_t> icon = bytesOf(m, qvResIntResource(static_cast<WORD>(group[6 + 12] | (group[6 + 13] << 8))), QVRES_TYPE_ICON);
  qvw::GroupEntry e;
  // The whole directory must be accepted first, or the refusals below would prove nothing about
  // the cuts.
  ASSERT_TRUE(qvw::pickGroupEntry(group.data(), group.size(), false, 16, 16, &e));
  EXPECT_EQ(e.width, 16);
  EXPECT_FALSE(qvw::pickGroupEntry(group.data(), group.size(), true, 16, 16, &e));  // not a cursor group
  ASSERT_TRUE(qvw::pickGroupEntry(cursors.data(), cursors.size(), true, 32, 32, &e));
  // With no 32 pixel entry on offer, the nearest one is taken rather than none.
  EXPECT_EQ(e.width, 16);
  // The parity of n switches between the section and the device form, so both meet damaged data.
  for (size_t n = 0; n < dib.size(); ++n) EXPECT_EQ(qvw::bitmapFromPackedDib(dib.data(), n, n % 2, 0, 0), nullptr) << n;
  // The longer cuts end inside the mask rows, where the colour part is complete and only
  // iconFromImage's own check can refuse.
  for (size_t n = 0; n < icon.size(); ++n)
    EXPECT_EQ(qvw::iconFromImage(icon.data(), n, true, POINT{0, 0}, 0, 0, false), nullptr) << n;
  for (size_t n = 0; n < group.size(); ++n) EXPECT_FALSE(qvw::pickGroupEntry(group.data(), n, false, 16, 16, &e)) << n;
  // A header that claims a size beyond reason is refused before anything is allocated.
  std::vector<uint8_t> huge = dib;
  // Byte 7 is the top byte of the width, which starts at offset 4.
  huge[7] = 0x40;  // width 0x40000008
  EXPECT_EQ(qvw::bitmapFromPackedDib(huge.data(), huge.size(), true, 0, 0), nullptr);
}

}  // namespace
