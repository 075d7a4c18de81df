/*
 * Checks the clipboard calls of the Windows layer from both sides: what the program itself puts
 * and gets, and what another program would see through the winDriver calls. The tests share one
 * clipboard, so a test that changes it empties it first or replaces its contents, and leaves it
 * closed for the next. Sequence numbers are compared only for being different, not for a step of
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

// The block comes back unlocked and belongs to the caller until SetClipboardData accepts it; after
// that the clipboard owns it.
HGLOBAL Block(const void *data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(h), data, bytes);
  GlobalUnlock(h);
  return h;
}

// Opens and closes the clipboard itself, so the caller must have closed it. The text ends at its
// NUL, and a missing format gives an empty string.
std::string ReadText() {
  EXPECT_TRUE(OpenClipboard(nullptr));
  std::string out;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    out = static_cast<const char *>(GlobalLock(h));
    GlobalUnlock(h);
  }
  CloseClipboard();
  return out;
}

TEST(Clipboard, TextFormatsReadEachOther) {
  // "表" ends in 0x5C; it must come back whole through either format.
  const char cp932[] = "a\x95\x5C" "b";
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_FALSE(OpenClipboard(nullptr));  // one opener at a time
  DWORD before = GetClipboardSequenceNumber();
  ASSERT_TRUE(EmptyClipboard());
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  // sizeof counts the NUL, so five bytes go in: a, 95, 5C, b, 0.
  ASSERT_NE(SetClipboardData(CF_TEXT, Block(cp932, sizeof cp932)), nullptr);
  EXPECT_NE(GetClipboardSequenceNumber(), before);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t *>(GlobalLock(wide))), u"a\u8868b");
  GlobalUnlock(wide);
  const char16_t other[] = u"\u3042x";
  // Put without emptying first: the later text wins, and ReadText gets it converted, U+3042 as 82
  // A0.
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block(other, sizeof other)), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(ReadText(), "\x82\xa0x");
  EXPECT_EQ(ReadText(), "\x82\xa0x");  // reading does not take it away
}

TEST(Clipboard, ClosedClipboardRefusesDataAndUnknownFormats) {
  const char text[] = "x";
  HGLOBAL h = Block(text, sizeof text);
  // A refused block stays with the test, which offers it again below and frees it at the end.
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(2, h), nullptr);  // a picture format is not here
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  CloseClipboard();
  GlobalFree(h);
}

TEST(Clipboard, BitmapsGoBothWaysAndEveryChangeCounts) {
  // Another program's image and text together: both formats are there, no metafile.
  const uint32_t foreign[6] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x010203};
  DWORD before = GetClipboardSequenceNumber();
  winDriverPutForeignClipboard(foreign, 3, 2, "hi");
  EXPECT_NE(GetClipboardSequenceNumber(), before);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_BITMAP));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_METAFILEPICT));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GetClipboardData(CF_METAFILEPICT), nullptr);
  auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
  ASSERT_NE(bitmap, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObjectA(bitmap, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 3);
  EXPECT_EQ(bm.bmHeight, 2);
  BITMAPINFO info{};
  // The height of -2 asks for the top row first. With 2, read[0] would be the bottom row's
  // 0xAABBCC.
  info.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 3, -2, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
  uint32_t read[6] = {};
  ASSERT_EQ(GetDIBits(nullptr, bitmap, 0, 2, read, &info, DIB_RGB_COLORS), 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(read[i] & 0xFFFFFF, foreign[i]) << i;

  // The program's own bitmap replaces it and is what the other program reads.
  const uint32_t own[2] = {0xFF0000FF, 0xFF00FF00};
  HBITMAP put = CreateBitmap(2, 1, 1, 32, own);
  before = GetClipboardSequenceNumber();
  ASSERT_TRUE(EmptyClipboard());
  // The bitmap is the clipboard's from here on, so the test does not delete it.
  ASSERT_EQ(SetClipboardData(CF_BITMAP, put), put);
  EXPECT_NE(GetClipboardSequenceNumber(), before);
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
  CloseClipboard();
  std::vector<uint32_t> seen;
  int w = 0, h = 0;
  ASSERT_TRUE(winDriverReadClipboardImage(&seen, &w, &h));
  ASSERT_EQ(w, 2);
  ASSERT_EQ(h, 1);
  EXPECT_EQ(seen[0] & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(seen[1] & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(winDriverReadClipboardText(), "");
}

}  // namespace
