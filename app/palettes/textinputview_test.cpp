/*
 * Checks, with real windows under a popup parent that is never shown, that two control classes
 * come up as children of their own window class with the expected styles, class record and place,
 * and that creation without a parent ends in an exception and leaves no window.
 */
#include "app/palettes/textinputview.h"

#include <gtest/gtest.h>

#include "app/controls/basecontrolwnd.h"
#include "common/base/ucexception.h"

namespace {

TEST(ControlWindowClasses, AreChildWindowsOfTheirOwnClassWithTheStandardRecord) {
  HWND parent = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
  CTextInputViewObject view;
  const RECT at{10, 20, 110, 70};
  view.Create(parent, &at);
  CBaseControlWndObject host;
  host.Create(parent, 5, nullptr, at, 1);
  // Filled after both Create calls, because the conversion to HWND takes the handles at this
  // point.
  struct Case {
    HWND window;
    const char *className;
  } cases[] = {{view, "CTextInputView"}, {host, "CBaseControlWnd"}};
  for (const Case &c : cases) {
    ASSERT_TRUE(c.window) << c.className;
    const DWORD style = static_cast<DWORD>(GetWindowLongA(c.window, GWL_STYLE));
    EXPECT_EQ(style & (WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN), WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN);
    EXPECT_EQ(GetWindowLongA(c.window, GWL_EXSTYLE), 0);
    EXPECT_EQ(GetParent(c.window), parent);
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExA(ucwWindowModule(c.window, nullptr), c.className, &wc)) << c.className;
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS));
    EXPECT_EQ(wc.cbWndExtra, 4);
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<intptr_t>(COLOR_BTNFACE + 1)));
    RECT r;
    GetWindowRect(c.window, &r);
    // GetWindowRect answers in screen coordinates; mapped into the parent, the rectangle must be
    // the one passed to Create again, with left 10 and bottom 70.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 70);
  }
  view.Close();
  // Without a parent no child window is made: the caller keeps the object without one.
  CTextInputViewObject orphan;
  EXPECT_THROW(orphan.Create(nullptr, nullptr), UCException);
  EXPECT_FALSE(orphan.IsCreated());
  DestroyWindow(parent);
}

}  // namespace
