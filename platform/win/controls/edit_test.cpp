#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"
#include "platform/win/windriver.h"

namespace {

std::vector<WPARAM> g_commands;
std::vector<UINT> g_parentClicks;

LRESULT parentProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND) g_commands.push_back(w);
  if (m == WM_LBUTTONDOWN) g_parentClicks.push_back(m);
  return DefWindowProcA(h, m, w, l);
}

struct EditTest : ::testing::Test {
  HWND parent = nullptr;
  void SetUp() override {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = parentProc;
    wc.lpszClassName = "QvEditParent";
    RegisterClassExA(&wc);
    parent = CreateWindowExA(0, "QvEditParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 100, nullptr, nullptr, nullptr,
                             nullptr);
    g_commands.clear();
    g_parentClicks.clear();
  }
  void TearDown() override {
    DestroyWindow(parent);
    UnregisterClassA("QvEditParent", nullptr);
  }
  HWND edit(DWORD style, const char *text = "") {
    return CreateWindowExA(WS_EX_CLIENTEDGE, "EDIT", text, WS_CHILD | WS_VISIBLE | style, 0, 0, 200, 22, parent,
                           reinterpret_cast<HMENU>(21), nullptr, nullptr);
  }
  static std::string text(HWND h) {
    char buf[256];
    GetWindowTextA(h, buf, sizeof buf);
    return buf;
  }
  static void pump() {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
};

TEST_F(EditTest, SelectionReplaceAndLimitKeepDoubleByteCharactersWhole) {
  HWND e = edit(ES_AUTOHSCROLL, "ab\x82\xa0" "cd");
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");
  SendMessageA(e, EM_SETSEL, 0, -1);
  DWORD a = 0, b = 0;
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 0u);
  EXPECT_EQ(b, 6u);
  SendMessageA(e, EM_SETSEL, 3, 5);  // 3 is inside the double-byte character
  SendMessageA(e, EM_GETSEL, reinterpret_cast<WPARAM>(&a), reinterpret_cast<LPARAM>(&b));
  EXPECT_EQ(a, 2u);
  SendMessageA(e, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("X"));
  EXPECT_EQ(text(e), "abXd");
  EXPECT_TRUE(SendMessageA(e, EM_GETMODIFY, 0, 0));
  EXPECT_TRUE(SendMessageA(e, EM_CANUNDO, 0, 0));
  SendMessageA(e, EM_UNDO, 0, 0);
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");

  SendMessageA(e, EM_LIMITTEXT, 7, 0);
  SendMessageA(e, EM_SETSEL, 6, 6);
  SendMessageA(e, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("\x82\xa2"));  // room for one byte only
  EXPECT_EQ(text(e), "ab\x82\xa0" "cd");
  EXPECT_EQ(g_commands.back(), MAKEWPARAM(21, EN_MAXTEXT));
  char small[4];
  GetWindowTextA(e, small, 4);  // cut before the lead byte
  EXPECT_STREQ(small, "ab");
}

TEST_F(EditTest, TypingNumbersOnlyBackspaceAndNotifications) {
  HWND e = edit(ES_NUMBER);
  SetFocus(e);
  EXPECT_EQ(g_commands.back(), MAKEWPARAM(21, EN_SETFOCUS));
  g_commands.clear();
  winInjectChars("1a2");
  pump();
  EXPECT_EQ(text(e), "12");
  EXPECT_EQ(std::count(g_commands.begin(), g_commands.end(), MAKEWPARAM(21, EN_CHANGE)), 2);

  HWND t = edit(0);
  SetFocus(t);
  winInjectChars("x\x82\xa0");
  pump();
  EXPECT_EQ(text(t), "x\x82\xa0");
  winInjectKey(VK_BACK, true);
  winInjectKey(VK_BACK, false);
  pump();
  EXPECT_EQ(text(t), "x");  // one key takes the whole double-byte character
  SendMessageA(t, EM_SETREADONLY, TRUE, 0);
  winInjectChars("y");
  pump();
  EXPECT_EQ(text(t), "x");
  UpdateWindow(parent);
}

TEST_F(EditTest, TheCaretFollowsTheSelectionWhileFocused) {
  HWND e = edit(0, "abc");
  POINT p;
  EXPECT_FALSE(GetCaretPos(&p));  // no caret without the focus
  SetFocus(e);
  ASSERT_TRUE(GetCaretPos(&p));
  EXPECT_EQ(p.x, 1);
  HDC dc = GetDC(e);
  SIZE ab;
  GetTextExtentPoint32A(dc, "ab", 2, &ab);
  ReleaseDC(e, dc);
  SendMessageA(e, EM_SETSEL, 2, 2);
  GetCaretPos(&p);
  EXPECT_EQ(p.x, 1 + ab.cx);
  EXPECT_EQ(p.y, 1);
  winInjectKey(VK_LEFT, true);
  winInjectKey(VK_LEFT, false);
  pump();
  GetCaretPos(&p);
  EXPECT_LT(p.x, 1 + ab.cx);
  EXPECT_GT(p.x, 1);
  // The caret is the one inverted column: painting the edit again leaves it standing once.
  UpdateWindow(parent);
  WinSurfacePixels px{};
  ASSERT_TRUE(winDriverSurface(parent, &px));
  POINT at = p;
  ClientToScreen(e, &at);
  ScreenToClient(parent, &at);
  const uint32_t inverted = px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF;
  InvalidateRect(e, nullptr, TRUE);
  UpdateWindow(e);
  EXPECT_EQ(px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF, inverted);
  SetFocus(parent);
  EXPECT_FALSE(GetCaretPos(&p));  // gone with the focus
  EXPECT_NE(px.pixels[(at.y + 2) * px.stride + at.x] & 0xFFFFFF, inverted);
}

TEST_F(EditTest, StaticsNotifyOnlyWhenAsked) {
  HWND quiet = CreateWindowExA(0, "STATIC", "label", WS_CHILD | WS_VISIBLE, 0, 30, 100, 20, parent,
                               reinterpret_cast<HMENU>(31), nullptr, nullptr);
  HWND loud = CreateWindowExA(0, "Static", "link", WS_CHILD | WS_VISIBLE | SS_NOTIFY, 0, 60, 100, 20, parent,
                              reinterpret_cast<HMENU>(32), nullptr, nullptr);
  ASSERT_TRUE(quiet && loud);
  winInjectMouseButton(VK_LBUTTON, true, POINT{10, 35});
  winInjectMouseButton(VK_LBUTTON, false, POINT{10, 35});
  winInjectMouseButton(VK_LBUTTON, true, POINT{10, 65});
  winInjectMouseButton(VK_LBUTTON, false, POINT{10, 65});
  pump();
  EXPECT_EQ(g_parentClicks.size(), 1u);  // through the quiet label to its parent
  EXPECT_EQ(g_commands, (std::vector<WPARAM>{MAKEWPARAM(32, STN_CLICKED)}));
  UpdateWindow(parent);
}

}  // namespace

namespace {

TEST_F(EditTest, CutCopyPasteOverTheClipboardAndTheirControlKeys) {
  HWND e = edit(0, "hello world");
  SendMessageA(e, EM_SETSEL, 0, 5);
  SendMessageA(e, WM_COPY, 0, 0);
  SendMessageA(e, EM_SETSEL, 11, 11);
  SendMessageA(e, WM_PASTE, 0, 0);
  EXPECT_EQ(text(e), "hello worldhello");
  SendMessageA(e, EM_SETSEL, 5, 11);
  SendMessageA(e, WM_CUT, 0, 0);
  EXPECT_EQ(text(e), "hellohello");

  // Ctrl+C, X and V typed into a focused edit.
  HWND t = edit(0, "abc");
  SetFocus(t);
  SendMessageA(t, EM_SETSEL, 0, 1);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('X', true);
  winInjectKey('X', false);
  winInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_EQ(text(t), "bc");
  SendMessageA(t, EM_SETSEL, 2, 2);
  winInjectKey(VK_CONTROL, true);
  winInjectKey('V', true);
  winInjectKey('V', false);
  winInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_EQ(text(t), "bca");

  // A read-only edit copies but neither cuts nor pastes; a line break ends a pasted line.
  HWND r = edit(ES_READONLY, "keep");
  SendMessageA(r, EM_SETSEL, 0, 2);
  SendMessageA(r, WM_CUT, 0, 0);
  EXPECT_EQ(text(r), "keep");
  SendMessageA(r, WM_COPY, 0, 0);
  SendMessageA(r, WM_PASTE, 0, 0);
  EXPECT_EQ(text(r), "keep");
  SendMessageA(t, EM_SETSEL, 0, 0);
  SendMessageA(t, WM_PASTE, 0, 0);
  EXPECT_EQ(text(t), "kebca");
}

}  // namespace
