#include <gtest/gtest.h>

#include <vector>

#include "platform/win/windows.h"

namespace {

std::vector<WPARAM> g_notes;

struct Host {
  HWND hwnd;
  Host() {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpszClassName = "QvListHost";
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
      if (m == WM_COMMAND) g_notes.push_back(w);
      return DefWindowProcA(h, m, w, l);
    };
    RegisterClassExA(&wc);
    hwnd = CreateWindowExA(0, "QvListHost", "", WS_POPUP | WS_VISIBLE, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);
    g_notes.clear();
  }
  ~Host() { DestroyWindow(hwnd); }
  HWND child(const char *cls, DWORD style, int id) {
    return CreateWindowExA(0, cls, "", WS_CHILD | WS_VISIBLE | style, 10, 10, 120, 100, hwnd,
                           reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), nullptr, nullptr);
  }
};

LPARAM text(const char *s) { return reinterpret_cast<LPARAM>(s); }

TEST(ListBox, ItemsSelectionDataAndNotifications) {
  Host h;
  HWND lb = h.child("LISTBOX", LBS_NOTIFY | LBS_SORT, 7);
  ASSERT_TRUE(lb);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("pear")), 0);
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("Apple")), 0);  // sorted, case-blind
  EXPECT_EQ(SendMessageA(lb, LB_ADDSTRING, 0, text("fig")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_SETCURSEL, 9, 0), LB_ERR);  // a bad index clears the selection
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  SendMessageA(lb, LB_SETCURSEL, 2, 0);
  EXPECT_EQ(SendMessageA(lb, LB_SETITEMDATA, 1, 0x55), 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 1, 0), 0x55);
  EXPECT_EQ(SendMessageA(lb, LB_GETITEMDATA, 3, 0), LB_ERR);
  char buf[16];
  EXPECT_EQ(SendMessageA(lb, LB_GETTEXT, 2, reinterpret_cast<LPARAM>(buf)), 4);
  EXPECT_STREQ(buf, "pear");
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), text("FIG")), 1);
  EXPECT_EQ(SendMessageA(lb, LB_FINDSTRING, static_cast<WPARAM>(-1), text("pe")), 2);
  // Deleting before the selection moves it; deleting it clears it.
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 0, 0), 2);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_DELETESTRING, 1, 0), 1);
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_TRUE(g_notes.empty());  // the program's own changes send nothing
  // A click selects and notifies.
  SendMessageA(lb, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 3));
  EXPECT_EQ(SendMessageA(lb, LB_GETCURSEL, 0, 0), 0);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.back(), MAKEWPARAM(7, LBN_SELCHANGE));
  SendMessageA(lb, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessageA(lb, LB_GETCOUNT, 0, 0), 0);
}

TEST(ComboBox, DropDownListSelectionAndTheEditOfADropDown) {
  Host h;
  HWND cb = h.child("COMBOBOX", static_cast<DWORD>(CBS_DROPDOWNLIST) | WS_VSCROLL, 8);
  ASSERT_TRUE(cb);
  for (const char *s : {"Small", "Medium", "Large"}) SendMessageA(cb, CB_ADDSTRING, 0, text(s));
  EXPECT_EQ(SendMessageA(cb, CB_INSERTSTRING, 0, text("Tiny")), 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCOUNT, 0, 0), 4);
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, 2, 0), 2);
  char buf[16];
  GetWindowTextA(cb, buf, sizeof buf);
  EXPECT_STREQ(buf, "Medium");
  SendMessageA(cb, CB_SETITEMDATA, 2, 42);
  EXPECT_EQ(SendMessageA(cb, CB_GETITEMDATA, 2, 0), 42);
  EXPECT_EQ(SendMessageA(cb, CB_SETCURSEL, static_cast<WPARAM>(-1), 0), CB_ERR);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), CB_ERR);
  // The closed box is one line high; dropping it down notifies and grows it.
  RECT r;
  GetWindowRect(cb, &r);
  EXPECT_LT(r.bottom - r.top, 100);
  g_notes.clear();
  SendMessageA(cb, CB_SHOWDROPDOWN, TRUE, 0);
  EXPECT_TRUE(SendMessageA(cb, CB_GETDROPPEDSTATE, 0, 0));
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.front(), MAKEWPARAM(8, CBN_DROPDOWN));
  g_notes.clear();
  SendMessageA(cb, WM_KEYDOWN, VK_DOWN, 0);
  EXPECT_EQ(SendMessageA(cb, CB_GETCURSEL, 0, 0), 0);
  ASSERT_FALSE(g_notes.empty());
  EXPECT_EQ(g_notes.front(), MAKEWPARAM(8, CBN_SELCHANGE));

  HWND dd = h.child("COMBOBOX", CBS_DROPDOWN, 9);
  HWND edit = GetDlgItem(dd, 1001);
  ASSERT_TRUE(edit);
  SendMessageA(dd, CB_ADDSTRING, 0, text("one"));
  SendMessageA(dd, CB_SETCURSEL, 0, 0);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "one");
  SetWindowTextA(dd, "typed");
  EXPECT_EQ(GetWindowTextLengthA(dd), 5);
}

}  // namespace
