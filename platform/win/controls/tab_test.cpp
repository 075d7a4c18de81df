/*
 * Drives a tab control by window messages inside a short-lived parent window and checks its
 * selection, its geometry and what it tells the parent. Each test builds a Parent before the tab,
 * since the tab is created as its child. SendMessageA returns after the message is handled, so the
 * parent's list of notification codes can be compared right after a call. That list and the
 * refusal switch are static, shared by the window procedure and the test body, and every new
 * Parent resets them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/windows.h"

namespace tab_test {

namespace {

struct Parent {
  HWND hwnd;
  // Static because the window procedure is a lambda without captures and has no other way to reach
  // the test's data.
  static inline std::vector<UINT> codes;
  static inline bool refuse = false;
  Parent() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvTabParent";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_NOTIFY) {
        const auto *hdr = reinterpret_cast<const NMHDR *>(l);
        codes.push_back(hdr->code);
        // A non-zero answer to TCN_SELCHANGING forbids the change; every other code is answered
        // with 0 whatever refuse holds.
        return hdr->code == TCN_SELCHANGING && refuse;
      }
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvTabParent", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    // Drops whatever an earlier test left in the statics, so a test starts with an empty list and
    // a parent that agrees.
    codes.clear();
    refuse = false;
  }
  ~Parent() {
    // The window goes first, taking its child tab with it, because a class cannot be unregistered
    // while a window of it exists.
    DestroyWindow(hwnd);
    UnregisterClassA("QvTabParent", nullptr);
  }
};

int insert(HWND tab, int at, const char *text) {
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<char *>(text);
  return static_cast<int>(SendMessageA(tab, TCM_INSERTITEMA, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item)));
}

// A failed read gives "?" rather than an empty string, so a missing tab shows up in the joined
// comparison.
std::string textAt(HWND tab, int i) {
  char text[32] = {};
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = sizeof text;
  if (!SendMessageA(tab, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item))) return "?";
  return text;
}

TEST(TabControl, InsertsKeepTheSelectionOnItsTab) {
  Parent p;
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, p.hwnd, nullptr, nullptr,
                             nullptr);
  ASSERT_TRUE(tab);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), -1);
  EXPECT_EQ(insert(tab, 0, "one"), 0);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
  EXPECT_EQ(insert(tab, 9, "three"), 1);  // past the end: appended
  EXPECT_EQ(insert(tab, 0, "zero"), 0);
  EXPECT_EQ(insert(tab, -1, "bad"), -1);
  EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(textAt(tab, 0) + textAt(tab, 1) + textAt(tab, 2), "zeroonethree");
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);  // still "one"
  EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 2, 0), 1);
  EXPECT_EQ(SendMessageA(tab, TCM_SETCURSEL, 5, 0), -1);
  EXPECT_TRUE(p.codes.empty());  // selecting by message does not notify
  EXPECT_TRUE(SendMessageA(tab, TCM_DELETEITEM, 0, 0));
  // Tab 2, "three", was selected; with "zero" gone from the front it sits at index 1.
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  UpdateWindow(p.hwnd);
}

TEST(TabControl, DisplayAreaLiesBelowTheTabsAndAdjustsBack) {
  Parent p;
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, p.hwnd, nullptr, nullptr,
                             nullptr);
  insert(tab, 0, "page");
  RECT item{};
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&item)));
  RECT r{0, 0, 300, 200};
  SendMessageA(tab, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_GE(r.top, item.bottom);
  EXPECT_GT(r.left, 0);
  EXPECT_LT(r.bottom, 200);
  // TRUE runs the adjustment the other way, from display area to window rectangle, so it must undo
  // the FALSE call exactly.
  SendMessageA(tab, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  const RECT whole{0, 0, 300, 200};
  EXPECT_TRUE(EqualRect(&r, &whole));
}

TEST(TabControl, AClickAsksTheParentAndNotifiesTheChange) {
  Parent p;
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, p.hwnd, nullptr, nullptr,
                             nullptr);
  insert(tab, 0, "first");
  insert(tab, 1, "second");
  RECT second{};
  SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  // Three pixels inside the second tab's corner, which keeps the click off the shared edge.
  const LPARAM at = MAKELPARAM(static_cast<WORD>(second.left + 3), static_cast<WORD>(second.top + 3));
  p.refuse = true;
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 0);
  // The refused click leaves one code: the parent was asked, but no TCN_SELCHANGE followed.
  EXPECT_EQ(p.codes, std::vector<UINT>{TCN_SELCHANGING});
  p.refuse = false;
  p.codes.clear();
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(p.codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  p.codes.clear();
  SendMessageA(tab, WM_LBUTTONDOWN, MK_LBUTTON, at);  // the selected tab again: nothing
  EXPECT_TRUE(p.codes.empty());
}

}  // namespace

}  // namespace tab_test
