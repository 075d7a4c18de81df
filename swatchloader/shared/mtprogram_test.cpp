#include "swatchloader/shared/mtprogram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/string/uccodepage.h"
#include "platform/ulw/ulfile.h"
#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

namespace {

TEST(ProgramLanguage, SimplifiedChineseLocalesChooseCodePage936) {
  const struct {
    const char *locale;
    int chinese;
  } cases[] = {
      {"zh_CN.UTF-8", 1}, {"zh_SG", 1},    {"zh_CN@stroke", 1}, {"zh_TW.UTF-8", 0}, {"zh_HK", 0},
      {"zh", 0},          {"zh_CNX", 0},   {"ja_JP.UTF-8", 0},  {"C", 0},          {"", 0},
  };
  for (const auto &c : cases) EXPECT_EQ(MTIsSimplifiedChineseLocale(c.locale), c.chinese) << c.locale;
  EXPECT_EQ(MTIsSimplifiedChineseLocale(nullptr), 0);
}

struct AtCodePage936 {
  AtCodePage936() { ulSetAnsiCodePage(936); }
  ~AtCodePage936() { ulSetAnsiCodePage(932); }
};

// 素材 in GBK and in UTF-8.
constexpr const char *kGbk = "\xCB\xD8\xB2\xC4";
constexpr const char *kUtf8 = "\xE7\xB4\xA0\xE6\x9D\x90";

TEST(ProgramLanguage, AtCodePage936NarrowTextIsGbk) {
  EXPECT_FALSE(ulSetAnsiCodePage(65001)) << "only the two pages";
  EXPECT_EQ(ulGetAnsiCodePage(), 932u);
  const struct {
    unsigned char byte;
    bool lead932, lead936;
  } leads[] = {{0x81, true, true},  {0x9F, true, true},   {0xA0, false, true}, {0xCB, false, true},
               {0xE0, true, true},  {0xFD, false, true},  {0xFE, false, true}, {0x80, false, false},
               {0xFF, false, false}, {0x5C, false, false}};
  for (const auto &l : leads) EXPECT_EQ(ulIsCP932LeadByte(l.byte), l.lead932) << int(l.byte);
  {
    AtCodePage936 page;
    for (const auto &l : leads) EXPECT_EQ(ulIsCP932LeadByte(l.byte), l.lead936) << int(l.byte);
    EXPECT_EQ(ulIsDoubleByteCheckEx("\xCB\x5C", 1), 2) << "a trail byte like a separator";

    std::string text;
    ASSERT_TRUE(ucAnsiToUTF8(kGbk, text));
    EXPECT_EQ(text, kUtf8);
    ASSERT_TRUE(ucUTF8ToAnsi(kUtf8, text, nullptr));
    EXPECT_EQ(text, kGbk);
    std::string native, back;
    ASSERT_TRUE(ulPathToNative((std::string("/tmp/") + kGbk).c_str(), native));
    EXPECT_EQ(native, std::string("/tmp/") + kUtf8);
    ASSERT_TRUE(ulPathFromNative(native.c_str(), back));
    EXPECT_EQ(back, std::string("/tmp/") + kGbk);
    WCHAR wide[8] = {};
    EXPECT_EQ(MultiByteToWideChar(CP_ACP, 0, kGbk, -1, wide, 8), 3);
    EXPECT_EQ(std::u16string(wide), u"\u7D20\u6750");
    // What the main program reads: CP932 whatever the page.
    std::string cp932;
    ASSERT_TRUE(ucUTF16ToCodePage(u"\u7D20\u6750", 2, 932, cp932, nullptr));
    EXPECT_EQ(cp932, "\x91\x66\x8D\xDE");
  }
  std::string text;
  ASSERT_TRUE(ucAnsiToUTF8(kGbk, text));
  EXPECT_NE(text, kUtf8) << "back at 932 the same bytes are other characters";
}

// The pixels of a text drawn in a CJK face.
std::vector<uint32_t> DrawnText(bool narrow) {
  constexpr int kW = 64, kH = 32;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = kW;
  info.bmiHeader.biHeight = -kH;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void *bits = nullptr;
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
  LOGFONTA lf{};
  lf.lfHeight = -20;
  std::strncpy(lf.lfFaceName, "Noto Sans CJK SC", LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectA(&lf);
  HGDIOBJ oldFont = SelectObject(dc, font);
  RECT all{0, 0, kW, kH};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  if (narrow)
    TextOutA(dc, 2, 2, kGbk, 4);
  else
    TextOutW(dc, 2, 2, u"\u7D20\u6750", 2);
  const auto *p = static_cast<const uint32_t *>(bits);
  std::vector<uint32_t> out(p, p + kW * kH);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldBitmap);
  DeleteObject(font);
  DeleteObject(bitmap);
  DeleteDC(dc);
  return out;
}

TEST(ProgramLanguage, AtCodePage936AGbkTextIsDrawnAsItsCharacters) {
  const std::vector<uint32_t> wide = DrawnText(false);
  ASSERT_NE(std::count(wide.begin(), wide.end(), wide[0]), static_cast<long>(wide.size())) << "something drawn";
  AtCodePage936 page;
  EXPECT_EQ(DrawnText(true), wide);
}

}  // namespace
