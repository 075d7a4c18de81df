#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/win/windows.h"

namespace {

HGLOBAL Block(const void *data, size_t bytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes);
  std::memcpy(GlobalLock(h), data, bytes);
  GlobalUnlock(h);
  return h;
}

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
  ASSERT_NE(SetClipboardData(CF_TEXT, Block(cp932, sizeof cp932)), nullptr);
  EXPECT_NE(GetClipboardSequenceNumber(), before);
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
  HANDLE wide = GetClipboardData(CF_UNICODETEXT);
  ASSERT_NE(wide, nullptr);
  EXPECT_EQ(std::u16string(static_cast<const char16_t *>(GlobalLock(wide))), u"a\u8868b");
  GlobalUnlock(wide);
  const char16_t other[] = u"\u3042x";
  ASSERT_NE(SetClipboardData(CF_UNICODETEXT, Block(other, sizeof other)), nullptr);
  EXPECT_TRUE(CloseClipboard());
  EXPECT_FALSE(CloseClipboard());
  EXPECT_EQ(ReadText(), "\x82\xa0x");
  EXPECT_EQ(ReadText(), "\x82\xa0x");  // reading does not take it away
}

TEST(Clipboard, ClosedClipboardRefusesDataAndUnknownFormats) {
  const char text[] = "x";
  HGLOBAL h = Block(text, sizeof text);
  EXPECT_EQ(SetClipboardData(CF_TEXT, h), nullptr);
  EXPECT_EQ(GetClipboardData(CF_TEXT), nullptr);
  EXPECT_FALSE(EmptyClipboard());
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(SetClipboardData(2, h), nullptr);  // a picture format is not here
  EXPECT_FALSE(IsClipboardFormatAvailable(2));
  CloseClipboard();
  GlobalFree(h);
}

}  // namespace
