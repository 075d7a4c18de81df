#include <gtest/gtest.h>

#include "platform/ulw/ultext.h"
#include "platform/win/windows.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }

HWND makeWindow() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = plainProc;
    wc.lpszClassName = "ImmTestWindow";
    RegisterClassExA(&wc);
    registered = true;
  }
  return CreateWindowExA(0, "ImmTestWindow", "", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(InputMethod, StateIsKeptPerWindowAndEndsWithIt) {
  HWND a = makeWindow(), b = makeWindow();
  HIMC ca = ImmGetContext(a), cb = ImmGetContext(b);
  ASSERT_TRUE(ca);
  ASSERT_TRUE(cb);
  EXPECT_FALSE(ImmGetOpenStatus(ca));
  DWORD mode = 99, sentence = 99;
  ASSERT_TRUE(ImmGetConversionStatus(ca, &mode, &sentence));
  EXPECT_EQ(mode, IME_CMODE_ALPHANUMERIC);

  EXPECT_TRUE(ImmSetOpenStatus(ca, TRUE));
  EXPECT_TRUE(ImmSetConversionStatus(ca, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN, 0));
  EXPECT_TRUE(ImmReleaseContext(a, ca));
  // A context taken again holds what was set; the other window's is untouched.
  ca = ImmGetContext(a);
  EXPECT_TRUE(ImmGetOpenStatus(ca));
  ImmGetConversionStatus(ca, &mode, nullptr);
  EXPECT_EQ(mode, IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE | IME_CMODE_ROMAN);
  EXPECT_FALSE(ImmGetOpenStatus(cb));
  ImmGetConversionStatus(cb, &mode, nullptr);
  EXPECT_EQ(mode, IME_CMODE_ALPHANUMERIC);

  DestroyWindow(a);
  mode = 7;
  EXPECT_FALSE(ImmGetConversionStatus(ca, &mode, nullptr));
  EXPECT_EQ(mode, 7u);
  EXPECT_FALSE(ImmSetOpenStatus(ca, TRUE));
  EXPECT_FALSE(ImmGetContext(a));
  EXPECT_FALSE(ImmGetContext(nullptr));
  DestroyWindow(b);
}

TEST(UserInterfaceLanguage, FollowsTheUtilityLibrary) {
  const WORD saved = ulGetUILanguage();
  ulSetUILanguage(LANG_ID_JAPANESE);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0411);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0411);
  ulSetUILanguage(LANG_ID_ENGLISH);
  EXPECT_EQ(GetUserDefaultUILanguage(), 0x0409);
  ulSetUILanguage(2052);
  EXPECT_EQ(GetSystemDefaultUILanguage(), 0x0409);
  ulSetUILanguage(saved);
}

}  // namespace
